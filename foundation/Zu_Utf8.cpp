// Zu_Utf8: the library's own UTF-8 codec (BMP only; surrogates encoded one by one).
#include "foundation/Zu_Utf8.h"

#include <cstdint>
#include <cstring>

#include "foundation/Zu_AsciiRun.h"
#include "foundation/Zu_Utf8Decode.h"
#include "foundation/Zu_Utf8Encode.h"

using ZuUtf8Encode::EncodeUnit;

// Judges by the lead byte alone: 0xC3 gives 2 and 0xE2 gives 3, but so do a stray 0x80 and 0xF0.
// The step can therefore lead past the end of a text, and callers must compare the new position
// with the length before they read there.
static inline int StepOf(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    return (lead & 0xE0) == 0xC0 ? 2 : 3;
}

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
    // A null out only asks for the size. Otherwise out needs room for 4 bytes, the longest
    // encoding and its zero.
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
#if ZU_UTF8_X86
        // The tests run from the widest instruction set down to a loop that needs none, so the
        // order decides which path a processor with several of them takes. The SSSE3 path is also
        // skipped for inputs shorter than one ASCII block.
        if (ZuUtf8Encode::HasAvx512())
            written = ZuUtf8Encode::EncodeAvx512(dst, src, n);
        else if (ZuUtf8Encode::HasAvx2())
            written = ZuUtf8Encode::EncodeAvx2(dst, src, n);
        else if (n >= ZuAsciiRun::kBlock && ZuUtf8Encode::HasSsse3())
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
    // Only a negative n measures the text. Here 0 means no bytes, while ZuGetWChar and
    // ZuGetXCharPos take 0 as up to the terminator.
    if (n < 0)
        n = int(std::strlen(src));
    const unsigned char* s = reinterpret_cast<const unsigned char*>(src);
    int out;
#if ZU_UTF8_X86
    if (ZuUtf8Encode::HasAvx512())
        out = ZuUtf8Decode::LenientAvx512(dst, s, n);
    else if (ZuUtf8Encode::HasAvx2())
        out = ZuUtf8Decode::LenientAvx2(dst, s, n);
    else
#endif
        out = ZuUtf8Decode::Lenient<ZuUtf8Decode::AsciiBlocks<false>>(dst, s, n);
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
    // 0xC3 0xA9 gives (0x03 << 6) | 0x29 = 0xE9.
    if ((b & 0xE0) == 0xC0)
        return zu_wchar(((b & 0x1F) << 6) | (next & 0x3F));
    if ((b & 0xF0) == 0xE0) {
        // The third byte is read only when the second is not the terminator. 0xE2 0x82 0xAC gives
        // 0x2000 | 0x80 | 0x2C = 0x20AC.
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
            // ASCII runs are taken in one go, since bytes and characters are equal in number
            // there. For 0x61 0xC3 0xA9 the run adds 1 and the 2-byte step adds 1, giving 2.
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
        // The position is tested before the byte is read, because the previous step may have
        // passed len.
        if (pos >= len || s[pos] == 0)
            return 0;
        pos += StepOf(static_cast<unsigned char>(s[pos]));
    }
    if (pos >= len)
        return 0;
    // A sequence cut by len is read from a terminated copy: no byte at or past len is read.
    const int rest = len - pos;
    if (rest < StepOf(static_cast<unsigned char>(s[pos]))) {
        // At most 2 bytes are copied, so a zero always remains to stop the decoder. With 0xE2 0x82
        // left before len, the missing third byte counts as 0 and the result is 0x2080.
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
        // Testing after each step keeps the next read below len and refuses an offset equal to it:
        // in "abc" with len 3, index 2 gives 2 and index 3 gives -1.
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
    // The sum is 64-bit because 3 bytes a unit can pass the int range: 800000000 such units need
    // 2400000000 bytes, which is reported as -1.
    int64_t size;
#if ZU_UTF8_X86
    if (ZuUtf8Encode::HasAvx512())
        size = ZuUtf8Encode::SizeAvx512(w, n);
    else if (ZuUtf8Encode::HasAvx2())
        size = ZuUtf8Encode::SizeAvx2(w, n);
    else
#endif
        size = ZuUtf8Encode::Size(w, n);
    return size > INT32_MAX ? -1 : int(size);
}
}

#if ZU_UTF8_X86
bool ZuUtf8Encode::HasSsse3()
{
    // The processor is asked once, on the first call; later calls return the stored answer.
    // Initialising the CPU data first makes the query valid even during static start-up.
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("ssse3") != 0;
    }();
    return has;
}

bool ZuUtf8Encode::HasAvx2()
{
    static const bool has = [] {
        __builtin_cpu_init();
        // The AVX2 loops also use BMI2 and population-count instructions, so AVX2 alone is not
        // enough to choose them.
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
               __builtin_cpu_supports("popcnt");
    }();
    return has;
}

bool ZuUtf8Encode::HasAvx512()
{
    static const bool has = [] {
        __builtin_cpu_init();
        // All five features are required together. A processor that lacks one of them can still
        // pass HasAvx2, which the callers ask next.
        return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
               __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi2") &&
               __builtin_cpu_supports("popcnt");
    }();
    return has;
}
#endif
