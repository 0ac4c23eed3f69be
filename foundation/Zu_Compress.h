// Zu_Compress: compressed buffers (FF AD + zlib stream, or a gzip member) and SEED over buffers.
#pragma once

#include <cstdint>
#include <zlib.h>

#include "foundation/Zu_Buffer.h"
#include "platform/Zu_Platform.h"

// Forms by the first two bytes: FF AD then a zlib stream (header kind 2), 1F 8B a gzip member
// (kind 10, its fixed header); anything else is not compressed (kind 0) and passes through
// shared. Results are 0 success and -1 failure unless said otherwise; a failed call leaves the
// target empty or holding what was produced before the failure.
// Decoding never yields more than the decode limit (the buffer's size limit unless the caller
// sets a smaller one): a stream that would is refused with -1.
// One object serves one stream at a time, on one thread at a time.
class ZU_API Zu_Compress {
public:
    ZU_POOL_NEW_DELETE

    Zu_Compress();
    ~Zu_Compress();
    Zu_Compress(const Zu_Compress&) = delete;
    Zu_Compress& operator=(const Zu_Compress&) = delete;

    // level is zlib's (-1 default, 0 to 9). A source already in either form is passed through.
    int32_t Encode(const Zu_Buffer& source, Zu_Buffer& target, int level);
    // As Encode, but only the marked form passes through: a gzip member is compressed again.
    int32_t EncodeCache(const Zu_Buffer& source, Zu_Buffer& target, int level);
    // A gzip member with the fixed 10-byte header (no name, time or flags; OS 11) and the
    // CRC-32 and length trailer. Only a gzip member passes through.
    int32_t EncodeGzip(const Zu_Buffer& source, Zu_Buffer& target, int level);

    // Whole buffer. A gzip member must have exactly the 10-byte header (its flags are not read)
    // and its full trailer, which must match.
    int32_t Decode(const Zu_Buffer& source, Zu_Buffer& target);
    // Streamed decode: DecodeInit, then DecodeData for each piece until it returns 0 (finished)
    // or -1; 1 asks for more input. Each call's target holds only what that piece yields. A gzip
    // header may carry a name and a comment but must lie wholly in the first piece; the trailer
    // may arrive split over pieces.
    int32_t DecodeInit();
    int32_t DecodeData(const unsigned char* data, int length, Zu_Buffer& target);

    // Largest decoded size accepted, in bytes (values below 0 restore the buffer's limit).
    void SetDecodeLimit(int32_t maxBytes);
    int32_t GetDecodeLimit() const { return m_nDecodeLimit; }

    // SEED in electronic-codebook mode over 16-byte blocks with the caller's 32 round-key words
    // (SeedRoundKey). The cipher text is the source rounded up to whole blocks (zero padding);
    // Decrypt takes the plain length, which the cipher text does not carry, and never reads
    // past the source. Both return 0.
    int32_t Encrypt(const uint32_t* roundKeys, const Zu_Buffer& source, Zu_Buffer& target);
    int32_t Decrypt(const uint32_t* roundKeys, const Zu_Buffer& source, Zu_Buffer& target, int length);

    // 10 for 1F 8B, 2 for FF AD, else 0 (also for null). Reads at most two bytes, the second
    // only when the first matches.
    static int GetCompHeadSize(const unsigned char* data);
    static int compress(unsigned char* dest, uLong* destLength, const unsigned char* source, uLong sourceLength);
    static int uncompress(unsigned char* dest, uLong* destLength, const unsigned char* source, uLong sourceLength);
    static uLong get_crc32(uLong crc, const unsigned char* data, int length);

private:
    int32_t EncodeStream(const Zu_Buffer& source, Zu_Buffer& target);
    int32_t InflateInit(const unsigned char* data, int length);
    void InflateEnd();

    z_stream m_stream;
    int32_t m_nHeadKind;       // -1 not known yet, 0, 2 or 10
    uint32_t m_nCrc;           // streamed gzip: CRC-32 of the output so far
    uint32_t m_nCount;         // streamed gzip: output bytes so far (mod 2^32)
    int64_t m_nTotalOut;       // streamed: output bytes so far, against the limit
    int32_t m_nDecodeLimit;
    bool m_bInflating;         // an inflate state is held
    bool m_bInTrailer;         // streamed gzip: the deflate data ended, the trailer is read
    int m_nTrailerHave;
    unsigned char m_trailer[8];
};
