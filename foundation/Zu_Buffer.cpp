// Zu_Buffer: byte editing, byte-order marks, base64 and hexadecimal text.
#include "foundation/Zu_Buffer.h"

#include <cstring>

#include "foundation/Zu_AString.h"
#include "foundation/Zu_CodePage.h"
#include "foundation/Zu_HexDigit.h"
#include "foundation/Zu_WString.h"

// Edits a byte block and converts it to and from text, base64 and hexadecimal digits. Edits work
// out the new length in 64 bits, ask the base class for a writable block and then move or fill
// bytes; when the size is too large or no block is given, they return without writing. The
// encoders and decoders compute the exact output size first and fill one allocation. Byte-order
// marks steer ToString and are set or removed by SetBOM. The decoders keep a second reference to
// the old content, since their input may lie inside it.
Zu_Buffer Zu_Buffer::_ZuNullBuffer;

// The index is the 6-bit value, from 0 for A to 63 for the slash. Base64Value is the inverse and
// has to change together with it.
static const char s_base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// U+FEFF written as UTF-8 here and as little-endian UTF-16 below. The first bytes differ, so one
// mark cannot be taken for the other.
static const unsigned char s_utf8Mark[3] = {0xEF, 0xBB, 0xBF};
static const unsigned char s_utf16Mark[2] = {0xFF, 0xFE};

// Value of a base64 character, -1 for any byte outside the alphabet.
static int Base64Value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Writes the bytes of one group of four values, as many as size still asks for.
static void PutBase64Group(const int* group, unsigned char* out, int64_t& written, int64_t size)
{
    // Four 6-bit values make three bytes, and the casts drop the bits above 8. TWFu gives 19, 22,
    // 5, 46: 76 + 1 = 77 (M), 353 cut to 97 (a), 366 cut to 110 (n).
    unsigned char bytes[3] = {
        static_cast<unsigned char>((group[0] << 2) | (group[1] >> 4)),
        static_cast<unsigned char>((group[1] << 4) | (group[2] >> 2)),
        static_cast<unsigned char>((group[2] << 6) | group[3]),
    };
    for (int k = 0; k < 3 && written < size; ++k)
        out[written++] = bytes[k];
}

static bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Length of a text argument: n below 0 means up to the zero byte, kept within the int32 range.
static int TextLength(const char* text, int n)
{
    // A length given by the caller is taken as it is, even when a zero byte comes sooner. With n
    // below 0 the text must not be null.
    if (n >= 0)
        return n;
    size_t len = std::strlen(text);
    return len > size_t(INT32_MAX) ? INT32_MAX : int(len);
}

Zu_Buffer::Zu_Buffer(const unsigned char* data, int n)
{
    Set(data, n);
}

unsigned char Zu_Buffer::GetAt(int i) const
{
    // The cast keeps bytes from 0x80 up positive: 0xFF reads as 255, not -1.
    return static_cast<unsigned char>(GetByteAt(i));
}

void Zu_Buffer::SetAt(int i, unsigned char b)
{
    SetByteAt(i, char(b));
}

const Zu_Buffer& Zu_Buffer::Set(const unsigned char* data, int n)
{
    SetBytes(data, n);
    return *this;
}

// Null data with n above 0 appends n zero bytes.
Zu_Buffer& Zu_Buffer::Append(const unsigned char* data, int n)
{
    if (n < 1)
        return *this;
    if (data) {
        AppendBytes(data, n);
        return *this;
    }
    int old = GetLength();
    // Added in 64 bits, since two large int lengths could overflow. A result that is too long
    // leaves the content unchanged.
    if (int64_t(old) + n > Zu_SharedBuffer::kMaxCapacity)
        return *this;
    char* dst = GetSafeDataBuffer(old + n, old + n);
    if (dst)
        std::memset(dst + old, 0, size_t(n));
    return *this;
}

// A position outside the content is moved to the nearer end, and null data inserts zero bytes.
Zu_Buffer& Zu_Buffer::Insert(int pos, const unsigned char* data, int n)
{
    if (n < 1)
        return *this;
    int old = GetLength();
    if (int64_t(old) + n > Zu_SharedBuffer::kMaxCapacity)
        return *this;
    if (pos < 0)
        pos = 0;
    if (pos > old)
        pos = old;
    // Inserted bytes from the own block are copied out first: the bytes move under them.
    Zu_Buffer copied;
    if (PointsInto(data)) {
        copied.Set(data, n);
        // A shorter copy means it could not be made; nothing has been changed yet.
        if (copied.GetLength() != n)
            return *this;
        data = copied.GetBytes();
    }
    char* dst = GetSafeDataBuffer(old + n, old + n);
    if (!dst)
        return *this;
    // The tail moves before the gap is filled, and its ranges may overlap. With 4 bytes, pos 1 and
    // n 2, the 3 bytes from index 1 move to index 3, leaving 1 and 2 free.
    std::memmove(dst + pos + n, dst + pos, size_t(old - pos));
    if (data)
        std::memcpy(dst + pos, data, size_t(n));
    else
        std::memset(dst + pos, 0, size_t(n));
    return *this;
}

// Gives the number of bytes removed. The count is cut at the end: of 10 bytes, pos 7 and count 5
// remove 3. A negative pos becomes 0 without shortening the count.
int Zu_Buffer::Delete(int pos, int count)
{
    int len = GetLength();
    if (len == 0)
        return 0;
    if (pos < 0)
        pos = 0;
    if (count > len - pos)
        count = len - pos;
    // Nothing to remove: the count goes back as it stands and may be negative, so a result below 1
    // means that no byte was removed.
    if (count < 1 || pos >= len)
        return count;
    // Gets a block of its own before bytes move, so that other buffers sharing the old one keep
    // their content.
    char* data = GetSafeDataBuffer(len, -1);
    if (!data)
        return 0;
    std::memmove(data + pos, data + pos + count, size_t(len - pos - count));
    GetSafeDataBuffer(len - count, -1);  // sole owner now: sets the length in place
    return count;
}

unsigned int Zu_Buffer::CheckBOM() const
{
    int len = GetLength();
    if (len >= 3 && std::memcmp(m_pData, s_utf8Mark, 3) == 0)
        return 65001;
    if (len >= 2 && std::memcmp(m_pData, s_utf16Mark, 2) == 0)
        return 1200;
    return 0;
}

// Changes only the mark; the bytes behind it are not converted. A code page other than 65001 and
// 1200 just removes a mark that is there.
void Zu_Buffer::SetBOM(unsigned int codePage)
{
    unsigned int found = CheckBOM();
    if (codePage == 65001) {
        if (found == 1200)
            Delete(0, 2);
        // Asked again rather than taken from found, because removing the other mark may have
        // uncovered this one: FF FE EF BB BF needs no insertion after its first two bytes go.
        if (CheckBOM() != 65001)
            Insert(0, s_utf8Mark, 3);
    } else if (codePage == 1200) {
        if (found == 65001)
            Delete(0, 3);
        if (CheckBOM() != 1200)
            Insert(0, s_utf16Mark, 2);
    } else if (found == 65001) {
        Delete(0, 3);
    } else if (found == 1200) {
        Delete(0, 2);
    }
}

// Adds no byte-order mark; that is left to SetBOM.
Zu_Buffer& Zu_Buffer::AppendStr(const Zu_XString& s, unsigned int codePage)
{
    int len = s.GetLength();
    if (len == 0)
        return *this;
    if (codePage == 65001) {
        Append(reinterpret_cast<const unsigned char*>(s.GetDataPtr()), len);
    } else if (codePage == 1200) {
        Zu_WString wide(s.GetDataPtr(), len);
        Append(reinterpret_cast<const unsigned char*>(wide.GetDataPtr()), wide.GetLength());
    } else {
        Zu_AString converted = s.ConvertCodePageTo(codePage);
        Append(reinterpret_cast<const unsigned char*>(converted.GetDataPtr()), converted.GetLength());
    }
    return *this;
}

// UTF-16LE bytes as text up to the first zero unit; an odd last byte is dropped.
static Zu_XString Utf16Text(const unsigned char* bytes, int len)
{
    Zu_XString text;
    int units = len / 2;
    if (units == 0)
        return text;
    zu_wchar* wide = static_cast<zu_wchar*>(ZuMemAlloc((size_t(units) + 1) * sizeof(zu_wchar)));
    if (!wide)
        return text;
    // Put together low byte first, so 41 00 gives 0x0041 whatever the byte order of the machine or
    // the alignment of the input.
    for (int i = 0; i < units; ++i)
        wide[i] = zu_wchar(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    // The extra unit allocated above; Set with -1 reads up to it.
    wide[units] = 0;
    text.Set(wide, -1);
    ZuMemFree(wide);
    return text;
}

Zu_XString Zu_Buffer::ToString(unsigned int codePage) const
{
    int len = GetLength();
    const unsigned char* bytes = GetBytes();
    if (len == 0)
        return Zu_XString();
    unsigned int found = CheckBOM();
    // Bytes taken as the text itself, without conversion.
    auto asUtf8 = [](const unsigned char* p, int n) { return Zu_XString(reinterpret_cast<const char*>(p), n); };
    auto converted = [](unsigned int cp, const unsigned char* p, int n) {
        Zu_XString text;
        text.Set(cp, reinterpret_cast<const char*>(p), n);
        return text;
    };

    // Both automatic modes follow a mark first. They differ only in the last fallback: 0 converts
    // from the locale's code page, kAutoCodePage takes the bytes as UTF-8.
    if (codePage == kAutoCodePage || codePage == 0) {
        if (found == 65001)
            return asUtf8(bytes + 3, len - 3);
        if (found == 1200)
            return Utf16Text(bytes + 2, len - 2);
        // Without a mark, a first byte from 0x80 up followed by a zero byte looks like UTF-16.
        if (len >= 2 && bytes[0] >= 0x80 && bytes[1] == 0)
            return Utf16Text(bytes, len);
        return codePage == 0 ? converted(ZuGetLocaleCP(), bytes, len) : asUtf8(bytes, len);
    }
    // With a code page named by the caller, only the matching mark is skipped; the other one is
    // treated as content.
    if (codePage == 65001)
        return found == 65001 ? asUtf8(bytes + 3, len - 3) : asUtf8(bytes, len);
    if (codePage == 1200)
        return found == 1200 ? Utf16Text(bytes + 2, len - 2) : Utf16Text(bytes, len);
    return converted(codePage, bytes, len);
}

Zu_XString Zu_Buffer::EncodeBase64() const
{
    Zu_XString result;
    int len = GetLength();
    if (len == 0)
        return result;
    // Each started group of 3 bytes takes 4 characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    // Calculated in 64 bits because the result may exceed an int.
    int64_t size = (int64_t(len) + 2) / 3 * 4;
    if (size > Zu_SharedBuffer::kMaxCapacity)
        return result;
    char* out = result.AllocDataBuffer(int(size));
    if (!out)
        return result;
    const unsigned char* in = GetBytes();
    int i = 0;
    for (; i + 3 <= len; i += 3) {
        unsigned b0 = in[i], b1 = in[i + 1], b2 = in[i + 2];
        *out++ = s_base64Alphabet[b0 >> 2];
        *out++ = s_base64Alphabet[((b0 & 3) << 4) | (b1 >> 4)];
        *out++ = s_base64Alphabet[((b1 & 15) << 2) | (b2 >> 6)];
        *out++ = s_base64Alphabet[b2 & 63];
    }
    int rest = len - i;
    // One byte left gives two characters and two equals signs, two bytes give three and one. A
    // single M (77) gives 19 and 16, so TQ==.
    if (rest > 0) {
        unsigned b0 = in[i], b1 = rest > 1 ? in[i + 1] : 0;
        *out++ = s_base64Alphabet[b0 >> 2];
        *out++ = s_base64Alphabet[((b0 & 3) << 4) | (b1 >> 4)];
        *out++ = rest > 1 ? s_base64Alphabet[(b1 & 15) << 2] : '=';
        *out++ = '=';
    }
    return result;
}

const Zu_Buffer& Zu_Buffer::DecodeBase64(const char* text, int n)
{
    if (!text || n == 0) {
        Empty();
        return *this;
    }
    _DecodeBase64(text, TextLength(text, n));
    return *this;
}

// Two passes over the same range: the first counts alphabet characters to size the block, the
// second decodes them. Other bytes, such as line breaks and equals signs, are skipped wherever
// they stand.
void Zu_Buffer::_DecodeBase64(const char* text, int n)
{
    Zu_Buffer hold(*this);  // text may lie in the own block, which is released here
    Empty();
    if (!text || n < 1)
        return;
    int start = 0;
    while (start < n && IsBlank(text[start]))
        ++start;
    // The scan stops at n or at the text's zero byte, whichever comes first.
    int end = start;
    int64_t v = 0;
    for (; end < n && text[end] != 0; ++end) {
        if (Base64Value(static_cast<unsigned char>(text[end])) >= 0)
            ++v;
    }
    // A rest of 2 characters carries 1 byte and a rest of 3 carries 2; a single one is too little
    // for a byte and is dropped. Six characters give 3 + 1 = 4 bytes, and TQ== counts as two and
    // gives 1.
    int64_t size = v / 4 * 3 + (v % 4 == 2 ? 1 : 0) + (v % 4 == 3 ? 2 : 0);
    if (size == 0)
        return;
    unsigned char* out = reinterpret_cast<unsigned char*>(AllocDataBuffer(int(size)));
    if (!out)
        return;
    // Characters four at a time; a last group of 2 or 3 gives the 1 or 2 bytes still owed.
    int64_t written = 0;
    int group[4] = {0, 0, 0, 0};
    int have = 0;
    for (int i = start; i < end && written < size; ++i) {
        int value = Base64Value(static_cast<unsigned char>(text[i]));
        if (value < 0)
            continue;
        group[have++] = value;
        if (have == 4) {
            PutBase64Group(group, out, written, size);
            have = 0;
        }
    }
    if (have > 0 && written < size) {
        for (int k = have; k < 4; ++k)
            group[k] = 0;
        PutBase64Group(group, out, written, size);
    }
}

Zu_XString Zu_Buffer::EncodeHexString() const
{
    Zu_XString result;
    int len = GetLength();
    if (len == 0)
        return result;
    // Two digits for each byte, high half first; doubled in 64 bits so that a long buffer cannot
    // overflow the size.
    int64_t size = int64_t(len) * 2;
    if (size > Zu_SharedBuffer::kMaxCapacity)
        return result;
    char* out = result.AllocDataBuffer(int(size));
    if (!out)
        return result;
    const unsigned char* in = GetBytes();
    for (int i = 0; i < len; ++i) {
        *out++ = kZuHexDigits[in[i] >> 4];
        *out++ = kZuHexDigits[in[i] & 15];
    }
    return result;
}

const Zu_Buffer& Zu_Buffer::DecodeHexString(const char* text, int n)
{
    Zu_Buffer hold(*this);  // text may lie in the own block, which is released here
    Empty();
    if (!text || n == 0)
        return *this;
    n = TextLength(text, n);
    int start = 0;
    // Only blanks in front are skipped; a blank between digits ends the decoding.
    while (start < n && IsBlank(text[start]))
        ++start;
    int m = n - start;
    if (m < 1)
        return *this;
    // Count the whole pairs first, so the buffer is sized once to exactly the bytes decoded.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text + start);
    int pairs = 0;
    // Stops at the first pair that is not two hexadecimal digits, and an odd last digit is
    // dropped: 4A6 counts one pair. What was valid up to there is still decoded.
    while (pairs < m / 2 && ZuHexValue(p[2 * pairs]) >= 0 && ZuHexValue(p[2 * pairs + 1]) >= 0)
        ++pairs;
    if (pairs == 0)
        return *this;
    unsigned char* out = reinterpret_cast<unsigned char*>(AllocDataBuffer(pairs));
    if (!out)
        return *this;
    // For 4A this is (4 << 4) | 10 = 74. The count above has checked both digits, so neither value
    // is negative here.
    for (int i = 0; i < pairs; ++i)
        out[i] = static_cast<unsigned char>((ZuHexValue(p[2 * i]) << 4) | ZuHexValue(p[2 * i + 1]));
    return *this;
}
