// Zu_Utf8Ssse3: the UTF-16 -> UTF-8 loop with a block step for units below 0x800, the accented
// text most input is. Built with SSSE3 allowed; ZuToXChars checks ZuUtf8Encode::HasSsse3()
// first. Results are those of the plain loop on every input.
#include "foundation/Zu_Utf8Encode.h"

#if ZU_UTF8_X86

#include <tmmintrin.h>

#include <cstdint>

namespace {

// The 8 units a (all below 0x800) at dst as 8 to 16 bytes: each lane is made its two-byte form
// (or its byte), and the shuffle drops the second byte of the ASCII ones. Returns the bytes.
inline int EncodePairs(char* dst, __m128i a)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(a, _mm_set1_epi16(int16_t(0xFF80))), zero);
    const __m128i lead = _mm_or_si128(_mm_srli_epi16(a, 6), _mm_set1_epi16(0xC0));
    const __m128i first = _mm_or_si128(_mm_and_si128(ascii, a), _mm_andnot_si128(ascii, lead));
    const __m128i second = _mm_or_si128(_mm_and_si128(a, _mm_set1_epi16(0x3F)), _mm_set1_epi16(0x80));
    const __m128i pairs = _mm_or_si128(first, _mm_slli_epi16(second, 8));
    const unsigned mask = unsigned(_mm_movemask_epi8(_mm_packs_epi16(ascii, zero))) & 0xFF;
    const __m128i control = _mm_load_si128(reinterpret_cast<const __m128i*>(ZuUtf8Encode::kPairs.control[mask]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_shuffle_epi8(pairs, control));
    return ZuUtf8Encode::kPairs.bytes[mask];
}

struct PairBlocks {
    // The next 8 units when all are below 0x800. The 16-byte store is covered by the encoding of
    // those units and of the 8 or more behind them.
    static bool Encode(char* dst, const zu_wchar* src, int& i, int& written)
    {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i wide = _mm_and_si128(a, _mm_set1_epi16(int16_t(0xF800)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(wide, _mm_setzero_si128())) != 0xFFFF)
            return false;
        written += EncodePairs(dst + written, a);
        i += 8;
        return true;
    }
};

}  // namespace

int ZuUtf8Encode::EncodeSsse3(char* dst, const zu_wchar* src, int n)
{
    return Encode<PairBlocks>(dst, src, n);
}

#endif
