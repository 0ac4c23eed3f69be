// Zu_Utf8: the library's own UTF-8 codec (BMP only; surrogates encoded one by one).
#include "foundation/Zu_Utf8.h"

#include <cstdint>
#include <cstring>

#include "foundation/Zu_AsciiRun.h"
#include "foundation/Zu_Utf8Encode.h"

using ZuUtf8Encode::EncodeUnit;

static inline int StepOf(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    return (lead & 0xE0) == 0xC0 ? 2 : 3;
}

static inline bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

static int WideLength(const zu_wchar* w)
{
    int n = 0;
    while (w[n] != 0)
        ++n;
    return n;
}

extern "C" {

int ZuGetWCharLen(zu_wchar unit)
{
    if (unit < 0x80)
        return 1;
    return unit < 0x800 ? 2 : 3;
}

int ZuWChar2XChar(zu_wchar unit, char* out)
{
    if (!out)
        return ZuGetWCharLen(unit);
    int size = EncodeUnit(unit, out);
    out[size] = 0;
    return size;
}

int ZuToXChars(char* dst, const zu_wchar* src, int n)
{
    if (!dst)
        return 0;
    int written = 0;
    if (src && n > 0) {
#if ZU_UTF8_SSSE3
        if (n >= ZuAsciiRun::kBlock && ZuUtf8Encode::HasSsse3())
            written = ZuUtf8Encode::EncodeSsse3(dst, src, n);
        else
#endif
            written = ZuUtf8Encode::Encode<ZuUtf8Encode::AsciiBlocks>(dst, src, n);
    }
    dst[written] = 0;
    return written;
}

int ZuToWChars(zu_wchar* dst, const char* src, int n)
{
    if (!dst)
        return 0;
    if (!src) {
        dst[0] = 0;
        return 0;
    }
    if (n < 0)
        n = int(std::strlen(src));
    const unsigned char* s = reinterpret_cast<const unsigned char*>(src);
    int out = 0;
    int i = 0;
    while (i < n) {
        if (n - i >= ZuAsciiRun::kBlock && ZuAsciiRun::WidenStep(dst, s, i, out, false))
            continue;
        unsigned char b = s[i++];
        if (b < 0x80) {
            dst[out++] = b;
            continue;
        }
        if ((b & 0xE0) == 0xC0) {
            if (i < n && IsContinuation(s[i])) {
                dst[out++] = zu_wchar(((b & 0x1F) << 6) | (s[i++] & 0x3F));
                continue;
            }
        } else if ((b & 0xF0) == 0xE0) {
            if (n - i >= 2 && IsContinuation(s[i]) && IsContinuation(s[i + 1])) {
                dst[out++] = zu_wchar(((b & 0x0F) << 12) | ((s[i] & 0x3F) << 6) | (s[i + 1] & 0x3F));
                i += 2;
                continue;
            }
            // The first continuation byte passes on its own; the failing byte goes with it.
            if (i < n && IsContinuation(s[i]))
                ++i;
        } else {
            continue;  // stray continuation or 4-byte lead: nothing
        }
        if (i < n)
            ++i;  // the failing byte goes with the sequence
        dst[out++] = zu_wchar('?');
    }
    dst[out] = 0;
    return out;
}

int ZuGetXCharLen(const char* p)
{
    return p ? StepOf(static_cast<unsigned char>(*p)) : 0;
}

int ZuGetWCharRequireSize(char lead)
{
    return StepOf(static_cast<unsigned char>(lead));
}

zu_wchar ZuXChar2WChar(const char* p)
{
    if (!p)
        return 0;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(p);
    unsigned char b = s[0];
    if (b < 0x80)
        return b;
    // Stop at a terminator so a truncated sequence never reads past the text.
    unsigned next = s[1];
    if ((b & 0xE0) == 0xC0)
        return zu_wchar(((b & 0x1F) << 6) | (next & 0x3F));
    if ((b & 0xF0) == 0xE0) {
        unsigned third = next ? s[2] : 0;
        return zu_wchar(((b & 0x0F) << 12) | ((next & 0x3F) << 6) | (third & 0x3F));
    }
    return zu_wchar('?');
}

int ZuGetWCharCount(const char* s, int len)
{
    if (!s)
        return 0;
    if (len < 0)
        len = int(std::strlen(s));
    const unsigned char* u = reinterpret_cast<const unsigned char*>(s);
    int count = 0;
    for (int pos = 0; pos < len;) {
        if (u[pos] < 0x80) {
            const int ascii = ZuAsciiRun::Prefix(u + pos, len - pos);
            pos += ascii;
            count += ascii;
        } else {
            pos += StepOf(u[pos]);
            ++count;
        }
    }
    return count;
}

zu_wchar ZuGetWChar(const char* s, int len, int index)
{
    if (!s || index < 0)
        return 0;
    if (len < 1)
        len = int(std::strlen(s));
    int pos = 0;
    for (int k = 0; k < index; ++k) {
        if (pos >= len || s[pos] == 0)
            return 0;
        pos += StepOf(static_cast<unsigned char>(s[pos]));
    }
    if (pos >= len)
        return 0;
    // A sequence cut by len is read from a terminated copy: no byte at or past len is read.
    const int rest = len - pos;
    if (rest < StepOf(static_cast<unsigned char>(s[pos]))) {
        char tail[3] = {};
        std::memcpy(tail, s + pos, size_t(rest));
        return ZuXChar2WChar(tail);
    }
    return ZuXChar2WChar(s + pos);
}

int ZuGetXCharPos(const char* s, int len, int index)
{
    if (!s)
        return -1;
    if (index == 0)
        return 0;
    if (index < 0)
        return -1;
    if (len < 1)
        len = int(std::strlen(s));
    if (len < 1)
        return -1;
    int pos = 0;
    for (int k = 0; k < index; ++k) {
        if (s[pos] == 0)
            return -1;
        pos += StepOf(static_cast<unsigned char>(s[pos]));
        if (pos >= len)
            return -1;
    }
    return pos;
}

int ZuGetWCharLength(const zu_wchar* w, int n)
{
    if (!w)
        return 0;
    if (n < 0)
        n = WideLength(w);
    int64_t size = 0;
    int i = 0;
#if defined(__SSE2__)
    // Each unit is 3 bytes less one when below 0x800 and one more when below 0x80; the lanes
    // count the minus ones and are emptied before they can wrap.
    const __m128i below80 = _mm_set1_epi16(int16_t(0xFF80));
    const __m128i below800 = _mm_set1_epi16(int16_t(0xF800));
    const __m128i zero = _mm_setzero_si128();
    while (n - i >= 8) {
        __m128i lanes = zero;
        const int stop = n - i > 8 * 8192 ? i + 8 * 8192 : n - 7;
        for (; i < stop; i += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + i));
            lanes = _mm_add_epi16(lanes, _mm_cmpeq_epi16(_mm_and_si128(v, below80), zero));
            lanes = _mm_add_epi16(lanes, _mm_cmpeq_epi16(_mm_and_si128(v, below800), zero));
        }
        // -lanes summed in 32-bit pairs, then across.
        const __m128i pairs = _mm_madd_epi16(lanes, _mm_set1_epi16(-1));
        alignas(16) int32_t sums[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(sums), pairs);
        size -= int64_t(sums[0]) + sums[1] + sums[2] + sums[3];
    }
    size += int64_t(i) * 3;
#endif
    for (; i < n; ++i)
        size += ZuGetWCharLen(w[i]);
    return size > INT32_MAX ? -1 : int(size);
}
}

#if ZU_UTF8_SSSE3
bool ZuUtf8Encode::HasSsse3()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("ssse3") != 0;
    }();
    return has;
}
#endif
