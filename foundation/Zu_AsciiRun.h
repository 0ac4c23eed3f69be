// Zu_AsciiRun: block steps over runs of ASCII for the UTF-8 <-> UTF-16 converters, 16 bytes or
// units at a time (SSE2 where the target has it, byte by byte otherwise). Internal.
// Everything here has internal linkage: files build it with SSSE3, AVX2 or AVX-512 allowed, and
// a merged copy of such a build must never be called from the others.
#pragma once

#include <cstring>

#include "platform/Zu_Platform.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ZuAsciiRun {
namespace {

constexpr int kBlock = 16;

#if defined(__SSE2__)

// Bytes below 0x80 at the start of the 16 at s (zeroStops: a zero byte also ends the run); 16
// for a whole block.
inline int LeadBytes(const unsigned char* s, bool zeroStops)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    unsigned mask = unsigned(_mm_movemask_epi8(v));
    if (zeroStops)
        mask |= unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())));
    return __builtin_ctz(mask | 0x10000u);
}

inline void Widen8(zu_wchar* dst, const unsigned char* s)
{
    const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_unpacklo_epi8(v, _mm_setzero_si128()));
}

inline void Widen4(zu_wchar* dst, const unsigned char* s)
{
    int32_t word;
    std::memcpy(&word, s, 4);
    const __m128i v = _mm_unpacklo_epi8(_mm_cvtsi32_si128(word), _mm_setzero_si128());
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), v);
}

// The 16 bytes at s as 16 units at dst.
inline void Widen16(zu_wchar* dst, const unsigned char* s)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i zero = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_unpacklo_epi8(v, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 8), _mm_unpackhi_epi8(v, zero));
}

// Narrows the 16 units at src into 16 bytes at dst (a unit above 0xFF gives a wrong byte) and
// returns how many of them, from the first, are below 0x80.
inline int NarrowLead(char* dst, const zu_wchar* src)
{
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(a, b));
    const __m128i high = _mm_set1_epi16(int16_t(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    const __m128i asciiA = _mm_cmpeq_epi16(_mm_and_si128(a, high), zero);
    const __m128i asciiB = _mm_cmpeq_epi16(_mm_and_si128(b, high), zero);
    const unsigned ascii = unsigned(_mm_movemask_epi8(_mm_packs_epi16(asciiA, asciiB)));
    return __builtin_ctz(~ascii);  // bit 16 up is set
}

#else

inline int LeadBytes(const unsigned char* s, bool zeroStops)
{
    int k = 0;
    while (k < kBlock && s[k] < 0x80 && !(zeroStops && s[k] == 0))
        ++k;
    return k;
}

inline void Widen8(zu_wchar* dst, const unsigned char* s)
{
    for (int k = 0; k < 8; ++k)
        dst[k] = s[k];
}

inline void Widen4(zu_wchar* dst, const unsigned char* s)
{
    for (int k = 0; k < 4; ++k)
        dst[k] = s[k];
}

inline void Widen16(zu_wchar* dst, const unsigned char* s)
{
    Widen8(dst, s);
    Widen8(dst + 8, s + 8);
}

inline int NarrowLead(char* dst, const zu_wchar* src)
{
    int k = 0;
    while (k < kBlock && src[k] < 0x80) {
        dst[k] = char(src[k]);
        ++k;
    }
    return k;
}

#endif

// Bytes below 0x80 at the start of the n at s; 64 bytes are tested at a time where SSE2 is there.
inline int Prefix(const unsigned char* s, int n)
{
    int pos = 0;
#if defined(__SSE2__)
    for (; n - pos >= 4 * kBlock; pos += 4 * kBlock) {
        const __m128i* p = reinterpret_cast<const __m128i*>(s + pos);
        const __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(p), _mm_loadu_si128(p + 1)),
                                         _mm_or_si128(_mm_loadu_si128(p + 2), _mm_loadu_si128(p + 3)));
        if (_mm_movemask_epi8(any) != 0)
            break;
    }
#endif
    for (; n - pos >= kBlock; pos += kBlock) {
        const int ascii = LeadBytes(s + pos, false);
        if (ascii != kBlock)
            return pos + ascii;
    }
    while (pos < n && s[pos] < 0x80)
        ++pos;
    return pos;
}

// The first k (below 16) bytes at s as units at dst; nothing at or behind dst + k is written.
inline void WidenShort(zu_wchar* dst, const unsigned char* s, int k)
{
    if (k >= 8) {
        Widen8(dst, s);
        Widen8(dst + k - 8, s + k - 8);
    } else if (k >= 4) {
        Widen4(dst, s);
        Widen4(dst + k - 4, s + k - 4);
    } else {
        for (int j = 0; j < k; ++j)
            dst[j] = s[j];
    }
}

// One step over the ASCII at s + i, with at least 16 bytes left: a whole block gives true; else
// the run in front of the first other byte (zeroStops: or zero byte) is widened, s[i] is that
// byte and false is returned. i and out advance by the units written.
inline bool WidenStep(zu_wchar* dst, const unsigned char* s, int& i, int& out, bool zeroStops)
{
    const int ascii = LeadBytes(s + i, zeroStops);
    if (ascii == kBlock) {
        // The constant step keeps the next block's load off this block's test.
        Widen16(dst + out, s + i);
        i += kBlock;
        out += kBlock;
        return true;
    }
    WidenShort(dst + out, s + i, ascii);
    i += ascii;
    out += ascii;
    return false;
}

}  // namespace
}  // namespace ZuAsciiRun
