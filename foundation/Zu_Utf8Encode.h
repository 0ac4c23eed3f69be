// Zu_Utf8Encode: the UTF-16 -> UTF-8 loop, written once over a block step: the plain build steps
// over ASCII runs, Zu_Utf8Ssse3.cpp builds it again with a step that also encodes units below
// 0x800 by blocks, for processors with SSSE3; Zu_Utf8Avx512.cpp and Zu_Utf8Avx2.cpp have loops
// of their own for processors with AVX-512 or AVX2. Internal, with internal linkage as
// Zu_AsciiRun.
#pragma once

#include "foundation/Zu_AsciiRun.h"
#include "foundation/Zu_Utf8.h"

#if defined(__x86_64__) || defined(__i386__)
#define ZU_UTF8_X86 1
#else
#define ZU_UTF8_X86 0
#endif

namespace ZuUtf8Encode {

#if ZU_UTF8_X86
// True when the processor has SSSE3, or AVX-512 with the BW, VL and VBMI2 parts and BMI2 (each
// looked up once).
bool HasSsse3();
bool HasAvx512();
// True when the processor has AVX2, BMI1 and BMI2 (looked up once).
bool HasAvx2();
// Encode<> with two-byte units by blocks; n is 16 or more.
int EncodeSsse3(char* dst, const zu_wchar* src, int n);
// Encode<>'s results, 32 units at a time.
int EncodeAvx512(char* dst, const zu_wchar* src, int n);
// The bytes Encode<> writes for n units, 32 units at a time.
int64_t SizeAvx512(const zu_wchar* src, int n);
// Encode<>'s results and the bytes it writes, 16 units at a time.
int EncodeAvx2(char* dst, const zu_wchar* src, int n);
int64_t SizeAvx2(const zu_wchar* src, int n);
#endif

namespace {

// The 1 to 3 bytes of unit at out, no terminator; returns the byte count.
inline int EncodeUnit(zu_wchar unit, char* out)
{
    if (unit < 0x80) {
        out[0] = char(unit);
        return 1;
    }
    if (unit < 0x800) {
        out[0] = char(0xC0 | (unit >> 6));
        out[1] = char(0x80 | (unit & 0x3F));
        return 2;
    }
    out[0] = char(0xE0 | (unit >> 12));
    out[1] = char(0x80 | ((unit >> 6) & 0x3F));
    out[2] = char(0x80 | (unit & 0x3F));
    return 3;
}

// Shuffle controls, one per 8-bit mask, that pack to the front the first kept(mask, j) bytes of
// each lane j of `width` bytes; unused bytes are zero. bytes holds each control's kept total.
struct PackTables {
    alignas(16) uint8_t control[256][16];
    uint8_t bytes[256];
};

template <class Kept>
constexpr PackTables MakePackTables(int lanes, int width, Kept kept)
{
    PackTables t{};
    for (int m = 0; m < 256; ++m) {
        int out = 0;
        for (int j = 0; j < lanes; ++j) {
            for (int b = 0; b < kept(m, j); ++b)
                t.control[m][out++] = uint8_t(width * j + b);
        }
        t.bytes[m] = uint8_t(out);
        while (out < 16)
            t.control[m][out++] = 0x80;
    }
    return t;
}

// 8 byte pairs: the second byte of each is dropped where the mask bit is set.
constexpr PackTables kPairs = MakePackTables(8, 2, [](int m, int j) { return (m >> j) & 1 ? 1 : 2; });

// The step every build has: none beyond the ASCII blocks of the loop.
struct AsciiBlocks {
    static bool Encode(char*, const zu_wchar*, int&, int&) { return false; }
};

// ZuToXChars without the terminator. Blocks::Encode, taken with 16 or more units left at i,
// returns true when it encoded units from i. No byte is written past the true encoding: a
// block's 16-byte store is covered by the encoding of the units it stands on and those behind.
template <class Blocks>
int Encode(char* dst, const zu_wchar* src, int n)
{
    int written = 0;
    int i = 0;
    // The whole-block case steps by the constant, so the next block's load does not wait for
    // this block's test.
    while (n - i >= ZuAsciiRun::kBlock) {
        const int ascii = ZuAsciiRun::NarrowLead(dst + written, src + i);
        if (ascii == ZuAsciiRun::kBlock) [[likely]] {
            i += ZuAsciiRun::kBlock;
            written += ZuAsciiRun::kBlock;
            continue;
        }
        if (Blocks::Encode(dst, src, i, written))
            continue;
        i += ascii;
        written += ascii;
        written += EncodeUnit(src[i++], dst + written);
    }
    for (; i < n; ++i)
        written += EncodeUnit(src[i], dst + written);
    return written;
}

// The bytes Encode<> writes for n units (SSE2 where the target has it).
inline int64_t Size(const zu_wchar* w, int n)
{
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
        size += ZuGetWCharLen(w[i]);  // at most 7 units where SSE2 is
    return size;
}

}  // namespace
}  // namespace ZuUtf8Encode
