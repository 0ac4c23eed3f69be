// Zu_Compress: the marked zlib form and gzip members over zlib, streamed decoding, SEED over
// whole buffers.
#include "foundation/Zu_Compress.h"

#include <cstring>
#include <initializer_list>

#include "foundation/Zu_Seed.h"

namespace {

constexpr int kChunk = 8096;  // least output window of a zlib call
constexpr unsigned char kGzipHeader[10] = {0x1F, 0x8B, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0B};

inline uint32_t LoadLE32(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline void StoreLE32(unsigned char* p, uint32_t v)
{
    p[0] = (unsigned char)v;
    p[1] = (unsigned char)(v >> 8);
    p[2] = (unsigned char)(v >> 16);
    p[3] = (unsigned char)(v >> 24);
}

// The target's bytes written in place: zlib writes straight into the block's free tail, which
// grows geometrically, so large outputs are copied a bounded number of times and each zlib call
// gets as much room as there is (small windows make inflate copy its history on every call).
// The target never holds more than limit bytes; a stream that wants more is refused.
class Output {
public:
    Output(Zu_Buffer& target, int64_t limit) : m_target(target), m_length(target.GetLength()), m_limit(limit) {}

    // A window of at least kChunk bytes where the limit allows (one byte past the limit, so that
    // an overflowing stream shows itself); null when the limit is passed or the pool refuses.
    unsigned char* Room(int& size)
    {
        int64_t cap = m_limit < Zu_SharedBuffer::kMaxCapacity ? m_limit + 1 : Zu_SharedBuffer::kMaxCapacity;
        int64_t allowed = cap - m_length;
        if (allowed < 1)
            return nullptr;
        int64_t capacity = m_target.GetDataCapacity();
        if (capacity - m_length < kChunk) {
            int64_t grown = capacity * 2 > m_length + kChunk ? capacity * 2 : m_length + kChunk;
            if (grown < 4 * kChunk)
                grown = 4 * kChunk;
            if (grown > Zu_SharedBuffer::kMaxCapacity)
                grown = Zu_SharedBuffer::kMaxCapacity;
            capacity = grown;
        }
        int64_t room = capacity - m_length;
        size = int(room < allowed ? room : allowed);
        if (size < 1)
            return nullptr;
        char* data = m_target.GetBuffer(m_length + size, int(capacity));
        return data ? reinterpret_cast<unsigned char*>(data) + m_length : nullptr;
    }
    // n bytes of the last window were written; false when that passes the limit.
    bool Commit(int n)
    {
        m_length += n;
        if (m_length == 0)
            m_target.Empty();
        else
            m_target.GetBuffer(m_length, -1);
        return m_length <= m_limit;
    }
    int Length() const { return m_length; }
    // Room for about n bytes from the start, so that a large output grows in few steps; only
    // capacity, never beyond the limit.
    void Reserve(int64_t n)
    {
        if (n > m_limit + 1)
            n = m_limit + 1;
        if (n > Zu_SharedBuffer::kMaxCapacity)
            n = Zu_SharedBuffer::kMaxCapacity;
        if (n <= m_target.GetDataCapacity())
            return;
        if (m_target.IsNull() && !m_target.AllocDataBuffer(0))
            return;
        m_target.GetBuffer(m_length, int(n));
    }

private:
    Zu_Buffer& m_target;
    int m_length;
    int64_t m_limit;
};

}  // namespace

Zu_Compress::Zu_Compress()
    : m_nHeadKind(-1), m_nCrc(0), m_nCount(0), m_nTotalOut(0),
      m_nDecodeLimit(Zu_SharedBuffer::kMaxCapacity), m_bInflating(false), m_bInTrailer(false),
      m_nTrailerHave(0)
{
    std::memset(&m_stream, 0, sizeof(m_stream));
    std::memset(m_trailer, 0, sizeof(m_trailer));
}

Zu_Compress::~Zu_Compress()
{
    InflateEnd();
}

void Zu_Compress::SetDecodeLimit(int32_t maxBytes)
{
    m_nDecodeLimit = maxBytes < 0 ? Zu_SharedBuffer::kMaxCapacity : maxBytes;
}

int Zu_Compress::GetCompHeadSize(const unsigned char* data)
{
    if (!data)
        return 0;
    if (data[0] == 0x1F && data[1] == 0x8B)
        return 10;
    if (data[0] == 0xFF && data[1] == 0xAD)
        return 2;
    return 0;
}

// ---- encoding ----

int32_t Zu_Compress::EncodeStream(const Zu_Buffer& source, Zu_Buffer& target)
{
    const unsigned char* data = source.GetBytes();
    const int total = source.GetLength();
    Output out(target, Zu_SharedBuffer::kMaxCapacity);
    int pos = 0;
    for (;;) {
        int slice = total - pos;  // the whole input, then the finishing pass
        bool finish = slice == 0;  // after the last slice, one pass with no input
        m_stream.next_in = const_cast<Bytef*>(data + pos);
        m_stream.avail_in = uInt(slice);
        pos += slice;
        do {
            int size = 0;
            unsigned char* room = out.Room(size);
            if (!room) {
                deflateEnd(&m_stream);
                return -1;
            }
            m_stream.next_out = room;
            m_stream.avail_out = uInt(size);
            int rc = deflate(&m_stream, finish ? Z_FINISH : Z_NO_FLUSH);
            out.Commit(size - int(m_stream.avail_out));
            if (rc == Z_STREAM_ERROR) {
                deflateEnd(&m_stream);
                return -1;
            }
        } while (m_stream.avail_out == 0);
        if (finish)
            break;
    }
    deflateEnd(&m_stream);
    return 0;
}

int32_t Zu_Compress::Encode(const Zu_Buffer& source, Zu_Buffer& target, int level)
{
    int kind = source.GetLength() >= 2 ? GetCompHeadSize(source.GetBytes()) : 0;
    if (kind != 0) {
        target = source;
        return 0;
    }
    return EncodeCache(source, target, level);
}

int32_t Zu_Compress::EncodeCache(const Zu_Buffer& source, Zu_Buffer& target, int level)
{
    if (source.GetLength() >= 2 && GetCompHeadSize(source.GetBytes()) == 2) {
        target = source;
        return 0;
    }
    InflateEnd();
    target.Empty();
    static const unsigned char marker[2] = {0xFF, 0xAD};
    target.Append(marker, 2);
    std::memset(&m_stream, 0, sizeof(m_stream));
    if (target.GetLength() != 2 || deflateInit(&m_stream, level) != Z_OK)
        return -1;
    return EncodeStream(source, target);
}

int32_t Zu_Compress::EncodeGzip(const Zu_Buffer& source, Zu_Buffer& target, int level)
{
    if (source.GetLength() >= 2 && GetCompHeadSize(source.GetBytes()) == 10) {
        target = source;
        return 0;
    }
    InflateEnd();
    target.Empty();
    std::memset(&m_stream, 0, sizeof(m_stream));
    if (deflateInit2(&m_stream, level, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return -1;
    target.Set(kGzipHeader, 10);
    if (target.GetLength() != 10) {
        deflateEnd(&m_stream);
        return -1;
    }
    if (EncodeStream(source, target) != 0)
        return -1;
    unsigned char trailer[8];
    StoreLE32(trailer, uint32_t(get_crc32(0, source.GetBytes(), source.GetLength())));
    StoreLE32(trailer + 4, uint32_t(source.GetLength()));
    int before = target.GetLength();
    target.Append(trailer, 8);
    return target.GetLength() == before + 8 ? 0 : -1;
}

// ---- decoding ----

int32_t Zu_Compress::InflateInit(const unsigned char* data, int length)
{
    InflateEnd();
    std::memset(&m_stream, 0, sizeof(m_stream));
    int windowBits = -15;
    if (m_nHeadKind == 2) {
        // The window field of the zlib header plus 8, kept within zlib's range so that a
        // crafted byte cannot switch inflate into another format; inflate checks the header.
        windowBits = length > 2 ? ((int(data[2]) - 8) >> 4) + 8 : 15;
        if (windowBits < 8)
            windowBits = 8;
        if (windowBits > 15)
            windowBits = 15;
    }
    if (inflateInit2(&m_stream, windowBits) != Z_OK)
        return -1;
    m_bInflating = true;
    return 0;
}

void Zu_Compress::InflateEnd()
{
    if (m_bInflating) {
        inflateEnd(&m_stream);
        m_bInflating = false;
    }
}

int32_t Zu_Compress::Decode(const Zu_Buffer& source, Zu_Buffer& target)
{
    const unsigned char* data = source.GetBytes();
    const int total = source.GetLength();
    m_nHeadKind = total >= 2 ? GetCompHeadSize(data) : 0;
    if (m_nHeadKind == 0) {
        target = source;
        return 0;
    }
    target.Empty();
    if (InflateInit(data, total) != 0)
        return -1;
    const bool gzip = m_nHeadKind == 10;
    Output out(target, m_nDecodeLimit);
    out.Reserve(int64_t(total) * 4);  // a guess: deflate often shrinks text to a third or a quarter
    uint32_t crc = 0;
    int pos = m_nHeadKind;
    bool ended = false, outputFull = false;
    while (pos < total || outputFull) {
        int slice = total - pos;
        int size = 0;
        unsigned char* room = out.Room(size);
        if (!room)
            break;
        m_stream.next_in = const_cast<Bytef*>(data + pos);
        m_stream.avail_in = uInt(slice);
        m_stream.next_out = room;
        m_stream.avail_out = uInt(size);
        int rc = inflate(&m_stream, Z_SYNC_FLUSH);
        int produced = size - int(m_stream.avail_out);
        int consumed = slice - int(m_stream.avail_in);
        if (gzip)
            crc = uint32_t(crc32(crc, room, uInt(produced)));
        pos += consumed;
        if (!out.Commit(produced))
            break;
        if (rc == Z_STREAM_END) {
            ended = true;
            break;
        }
        if (rc != Z_OK && rc != Z_BUF_ERROR)
            break;  // stream, data, memory or dictionary error
        if (produced == 0 && consumed == 0)
            break;  // no progress: the input ends inside the stream
        outputFull = m_stream.avail_out == 0;
    }
    InflateEnd();
    if (!ended)
        return -1;
    if (gzip) {
        // The trailer must be there whole and match: a cut or altered member is no success.
        if (total - pos < 8 || LoadLE32(data + pos) != crc ||
            LoadLE32(data + pos + 4) != uint32_t(out.Length()))
            return -1;
    }
    return 0;
}

int32_t Zu_Compress::DecodeInit()
{
    InflateEnd();
    m_nHeadKind = -1;
    m_nCrc = 0;
    m_nCount = 0;
    m_nTotalOut = 0;
    m_bInTrailer = false;
    m_nTrailerHave = 0;
    std::memset(&m_stream, 0, sizeof(m_stream));
    return 1;
}

// Length of a gzip header at the front of n bytes: the fixed part, a name and a comment.
// -1 when it does not end within them or carries fields that are not honoured (extra field,
// header CRC, reserved bits).
static int GzipHeaderLength(const unsigned char* data, int n)
{
    if (n < 10)
        return -1;
    unsigned char flags = data[3];
    if (flags & 0xE6)
        return -1;
    int pos = 10;
    for (unsigned char field : {0x08, 0x10}) {
        if (!(flags & field))
            continue;
        const void* zero = pos < n ? std::memchr(data + pos, 0, size_t(n - pos)) : nullptr;
        if (!zero)
            return -1;
        pos = int(static_cast<const unsigned char*>(zero) - data) + 1;
    }
    return pos;
}

int32_t Zu_Compress::DecodeData(const unsigned char* data, int length, Zu_Buffer& target)
{
    if (!data || length < 0)
        length = 0;
    int pos = 0;
    if (m_nHeadKind == -1) {
        target.Empty();
        if (length == 0)
            return 1;
        if (length == 1)
            m_nHeadKind = (data[0] == 0x1F || data[0] == 0xFF) ? -1 : 0;
        else
            m_nHeadKind = GetCompHeadSize(data);
        if (m_nHeadKind == -1)
            return -1;  // a header must lie wholly in the first piece
        if (m_nHeadKind == 10) {
            pos = GzipHeaderLength(data, length);
        } else if (m_nHeadKind == 2) {
            pos = 2;
        }
        if (pos < 0 || (m_nHeadKind != 0 && InflateInit(data, length) != 0)) {
            m_nHeadKind = -1;
            return -1;
        }
    }
    if (m_nHeadKind == 0) {
        target.Set(data, length);
        return 0;
    }
    target.Empty();
    const bool gzip = m_nHeadKind == 10;
    if (!m_bInflating && !m_bInTrailer)
        return -1;  // the stream has finished or failed: DecodeInit starts a new one

    if (m_bInflating) {
        Output out(target, int64_t(m_nDecodeLimit) - m_nTotalOut);
        bool ended = false, outputFull = false;
        while (pos < length || outputFull) {
            int slice = length - pos;
            int size = 0;
            unsigned char* room = out.Room(size);
            if (!room) {
                InflateEnd();
                return -1;
            }
            m_stream.next_in = const_cast<Bytef*>(data + pos);
            m_stream.avail_in = uInt(slice);
            m_stream.next_out = room;
            m_stream.avail_out = uInt(size);
            int rc = inflate(&m_stream, Z_SYNC_FLUSH);
            int produced = size - int(m_stream.avail_out);
            pos += slice - int(m_stream.avail_in);
            if (gzip) {
                m_nCrc = uint32_t(crc32(m_nCrc, room, uInt(produced)));
                m_nCount += uint32_t(produced);
            }
            m_nTotalOut += produced;
            if (!out.Commit(produced) || (rc != Z_OK && rc != Z_BUF_ERROR && rc != Z_STREAM_END)) {
                InflateEnd();
                return -1;
            }
            if (rc == Z_STREAM_END) {
                ended = true;
                break;
            }
            if (produced == 0 && slice == int(m_stream.avail_in))
                break;  // no progress: wait for more input
            outputFull = m_stream.avail_out == 0;
        }
        if (!ended)
            return 1;
        InflateEnd();
        if (!gzip)
            return 0;
        m_bInTrailer = true;
        m_nTrailerHave = 0;
    }

    // The gzip trailer, gathered over as many pieces as it takes.
    int take = length - pos < 8 - m_nTrailerHave ? length - pos : 8 - m_nTrailerHave;
    if (take > 0) {
        std::memcpy(m_trailer + m_nTrailerHave, data + pos, size_t(take));
        m_nTrailerHave += take;
    }
    if (m_nTrailerHave < 8)
        return 1;
    m_bInTrailer = false;
    return LoadLE32(m_trailer) == m_nCrc && LoadLE32(m_trailer + 4) == m_nCount ? 0 : -1;
}

// ---- SEED over buffers ----

int32_t Zu_Compress::Encrypt(const uint32_t* roundKeys, const Zu_Buffer& source, Zu_Buffer& target)
{
    Zu_Buffer plain(source);  // the source may be the target
    target.Empty();
    const int n = plain.GetLength();
    if (n == 0)
        return 0;
    int64_t padded = (int64_t(n) + 15) / 16 * 16;
    if (padded > Zu_SharedBuffer::kMaxCapacity)
        return -1;
    unsigned char* out = reinterpret_cast<unsigned char*>(target.AllocDataBuffer(int(padded)));
    if (!out)
        return -1;
    std::memcpy(out, plain.GetBytes(), size_t(n));
    std::memset(out + n, 0, size_t(padded - n));
    for (int64_t i = 0; i < padded; i += 16)
        SeedEncrypt(out + i, roundKeys);
    return 0;
}

int32_t Zu_Compress::Decrypt(const uint32_t* roundKeys, const Zu_Buffer& source, Zu_Buffer& target, int length)
{
    Zu_Buffer cipher(source);
    target.Empty();
    // Only whole blocks of the source are read, however long the caller says the plain text is.
    const int whole = cipher.GetLength() / 16 * 16;
    if (length > whole)
        length = whole;
    if (length <= 0)
        return 0;
    const int blocks = (length + 15) / 16 * 16;
    unsigned char* out = reinterpret_cast<unsigned char*>(target.AllocDataBuffer(blocks));
    if (!out)
        return -1;
    std::memcpy(out, cipher.GetBytes(), size_t(blocks));
    for (int i = 0; i < blocks; i += 16)
        SeedDecrypt(out + i, roundKeys);
    target.GetBuffer(length, -1);
    return 0;
}

// ---- zlib's own calls ----

int Zu_Compress::compress(unsigned char* dest, uLong* destLength, const unsigned char* source, uLong sourceLength)
{
    return ::compress(dest, destLength, source, sourceLength);
}

int Zu_Compress::uncompress(unsigned char* dest, uLong* destLength, const unsigned char* source, uLong sourceLength)
{
    return ::uncompress(dest, destLength, source, sourceLength);
}

uLong Zu_Compress::get_crc32(uLong crc, const unsigned char* data, int length)
{
    if (!data || length < 1)
        return crc;
    return ::crc32(crc, data, uInt(length));
}
