// Zu_Utf8Avx512: the UTF-8 <-> UTF-16 loops with AVX-512 block steps: 64 bytes of 1-, 2- and
// 3-byte sequences decoded at a time, 32 units below 0x800 (or 16 of any kind) encoded. Built
// with AVX-512 (BW, VL, VBMI2) allowed; the callers check ZuUtf8Encode::HasAvx512() first.
// Results are those of the plain loops on every input. The encoder writes nothing past the
// true output; the decoders may write units behind it, within their room.
#include "foundation/Zu_Utf8Decode.h"

#if ZU_UTF8_X86

// GCC 12's AVX-512 intrinsics begin from a self-initialised vector and warn at every use.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#include <cstdint>

namespace {

constexpr int kBytes = 64;  // bytes a decoding step reads
constexpr int kUnits = 32;  // units an encoding step reads

// Masks of the 64 bytes of v at or above b.
inline uint64_t AtLeast(__m512i v, int b) { return _mm512_cmpge_epu8_mask(v, _mm512_set1_epi8(char(b))); }

// The units of 32 bytes (b, as 16-bit lanes) whose lanes begin a sequence: lead2 and lead3 mark
// the 2- and 3-byte leads, next and next2 hold the bytes one and two lanes on. A 2-byte unit
// takes its bits 6-10 from the lead and the rest from the next byte (a continuation, 0x80 up to
// 0xBF, whose bits 6 and 7 fall in the lead's part); a 3-byte one is that shifted by 6 (the
// lead's fifth bit leaves the lane) with bits 0-5 from the byte after.
inline __m512i Units(__m512i b, __m512i next, __m512i next2, uint32_t lead2, uint32_t lead3)
{
    constexpr int kSelect = 0xE4;  // ternary logic: c ? a : b, bit by bit
    const __m512i two = _mm512_ternarylogic_epi32(_mm512_slli_epi16(b, 6), next, _mm512_set1_epi16(0x07C0), kSelect);
    const __m512i three = _mm512_ternarylogic_epi32(next2, _mm512_slli_epi16(two, 6), _mm512_set1_epi16(0x003F), kSelect);
    return _mm512_mask_mov_epi16(_mm512_mask_mov_epi16(b, lead2, two), lead3, three);
}

// The lanes of units in keep, packed at dst; returns their count. All 32 lanes are stored: a
// masked store is twice as slow once the output leaves the cache.
inline int PutUnits(zu_wchar* dst, __m512i units, uint32_t keep)
{
    _mm512_storeu_si512(dst, _mm512_maskz_compress_epi16(keep, units));
    return __builtin_popcount(keep);
}

// The units of a block's sequences that begin at the bytes in keep, packed at dst; lo and hi
// are the block's halves as 16-bit lanes, from2 and from3 its bytes from 0xC0 and 0xE0 up.
// Returns the units written. Up to 64 units at dst are stored: the loops write no more units
// than they read bytes, so a block at byte i writes below i + 64, within the n units of room.
inline int PutBlock(zu_wchar* dst, __m512i lo, __m512i hi, uint64_t from2, uint64_t from3, uint64_t keep)
{
    const __m512i up1 = _mm512_set_epi16(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15,
                                          14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
    const __m512i up2 = _mm512_add_epi16(up1, _mm512_set1_epi16(1));
    const uint64_t lead2 = from2 & ~from3;
    // The high half's lanes past its end take its own first lanes: they are never kept.
    const __m512i units0 = Units(lo, _mm512_permutex2var_epi16(lo, up1, hi), _mm512_permutex2var_epi16(lo, up2, hi),
                                 uint32_t(lead2), uint32_t(from3));
    const __m512i units1 = Units(hi, _mm512_permutexvar_epi16(up1, hi), _mm512_permutexvar_epi16(up2, hi),
                                 uint32_t(lead2 >> 32), uint32_t(from3 >> 32));
    const int count = PutUnits(dst, units0, uint32_t(keep));
    return count + PutUnits(dst + count, units1, uint32_t(keep >> 32));
}

// The decoding step: the 64 bytes at s + i as far as they are whole sequences the loop would
// decode as they stand (strict: no zero byte, no overlong form). True when the step took the
// whole block or stopped only at a sequence the block's end cuts (the next step takes it);
// false when s[i] is a byte the loop must decode.
template <bool strict>
struct SequenceBlocks {
    static constexpr int kMin = ZuUtf8Decode::AsciiBlocks<strict>::kMin;  // fewer than 64: ASCII runs

    // Bytes the strict loop refuses where the block would take them: zero, the overlong leads
    // 0xC0 and 0xC1, and 0xE0 before a byte below 0xA0.
    static uint64_t Refused(__m512i v, uint64_t from2)
    {
        if (!strict)
            return 0;
        uint64_t refused = _mm512_testn_epi8_mask(v, v) | (from2 & ~AtLeast(v, 0xC2));
        if (const uint64_t e0 = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(char(0xE0)))) [[unlikely]]
            refused |= e0 & ~(AtLeast(v, 0xA0) >> 1);
        return refused;
    }

    static bool Step(zu_wchar* dst, const unsigned char* s, int& i, int& out, int left)
    {
        if (left < kBytes)
            return ZuUtf8Decode::AsciiBlocks<strict>::Step(dst, s, i, out, left);
        const __m512i v = _mm512_loadu_si512(s + i);
        const __m512i lo = _mm512_cvtepu8_epi16(_mm512_castsi512_si256(v));
        const __m512i hi = _mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(v, 1));
        const uint64_t high = _mm512_movepi8_mask(v);
        if ((strict ? high | _mm512_testn_epi8_mask(v, v) : high) == 0) {
            _mm512_storeu_si512(dst + out, lo);
            _mm512_storeu_si512(dst + out + 32, hi);
            i += kBytes;
            out += kBytes;
            return true;
        }
        const uint64_t cont = _mm512_cmplt_epi8_mask(v, _mm512_set1_epi8(char(0xC0)));  // signed
        const uint64_t from2 = AtLeast(v, 0xC0), from3 = AtLeast(v, 0xE0);
        // Whole sequences: each continuation is one a lead wants and each byte a lead wants is
        // one. Wants shifted past the end belong to the sequence the end cuts.
        if ((AtLeast(v, 0xF0) | Refused(v, from2) | (cont ^ ((from2 << 1) | (from3 << 2)))) != 0) [[unlikely]] {
            const Taken taken = Partial(dst + out, v, lo, hi);
            i += taken.bytes;
            out += taken.units;
            return false;
        }
        // The whole block steps by the constant, so the next block's load does not wait for
        // this block's masks.
        if (((from2 >> 63) | (from3 >> 62)) == 0) [[likely]] {
            out += PutBlock(dst + out, lo, hi, from2, from3, ~cont);
            i += kBytes;
            return true;
        }
        const int take = 63 - __builtin_clzll(from2);  // the last lead is the cut one
        out += PutBlock(dst + out, lo, hi, from2, from3, ~cont & _bzhi_u64(~uint64_t(0), unsigned(take)));
        i += take;
        return true;
    }

    // A block with a fault: the whole sequences in front of its first byte that is none are
    // decoded at dst, and the loop decodes that byte. A sequence the block's end cuts runs to
    // that end, so the fault comes before it. Returned by value, so that the loop's counters
    // stay in registers.
    struct Taken {
        int bytes;
        int units;
    };
    [[gnu::noinline]] static Taken Partial(zu_wchar* dst, __m512i v, __m512i lo, __m512i hi)
    {
        const uint64_t cont = _mm512_cmplt_epi8_mask(v, _mm512_set1_epi8(char(0xC0)));
        const uint64_t from2 = AtLeast(v, 0xC0), from3 = AtLeast(v, 0xE0), from4 = AtLeast(v, 0xF0);
        const uint64_t refused = Refused(v, from2);
        const uint64_t lead2 = from2 & ~from3 & ~refused, lead3 = from3 & ~from4 & ~refused;
        const uint64_t second = (lead2 | lead3) << 1, third = lead3 << 2;  // wants past the end are lost
        const uint64_t stop = refused | from4 | (cont & ~(second | third)) | ((second & ~cont) >> 1) |
                              ((third & ~cont) >> 2);
        const int take = stop != 0 ? __builtin_ctzll(stop) : 0;  // none found: all to the loop
        return {take, PutBlock(dst, lo, hi, from2, from3, ~cont & _bzhi_u64(~uint64_t(0), unsigned(take)))};
    }
};

// The bytes of lanes in keep, packed at dst; returns their count. Exact stores write only those;
// the others write 64 bytes, faster once the output leaves the cache.
template <bool exact>
inline int PutBytes(char* dst, uint64_t keep, __m512i lanes)
{
    const int count = __builtin_popcountll(keep);
    if (exact)
        _mm512_mask_storeu_epi8(dst, _bzhi_u64(~uint64_t(0), unsigned(count)), _mm512_maskz_compress_epi8(keep, lanes));
    else
        _mm512_storeu_si512(dst, _mm512_maskz_compress_epi8(keep, lanes));
    return count;
}

// The 16 units of a (any) encoded at dst, each in a 32-bit lane of 1 to 3 bytes.
template <bool exact>
inline int EncodeAny(char* dst, __m256i a)
{
    const __m512i u = _mm512_cvtepu16_epi32(a);
    const __mmask16 two = _mm512_cmpge_epu32_mask(u, _mm512_set1_epi32(0x80));
    const __mmask16 three = _mm512_cmpge_epu32_mask(u, _mm512_set1_epi32(0x800));
    const __m512i low6 = _mm512_set1_epi32(0x3F), mark = _mm512_set1_epi32(0x80);
    const __m512i last = _mm512_or_si512(_mm512_and_si512(u, low6), mark);
    const __m512i middle = _mm512_or_si512(_mm512_and_si512(_mm512_srli_epi32(u, 6), low6), mark);
    // 1 byte: u; 2: lead | last << 8; 3: lead | middle << 8 | last << 16.
    __m512i lanes = _mm512_mask_mov_epi32(
        u, two, _mm512_or_si512(_mm512_or_si512(_mm512_srli_epi32(u, 6), _mm512_set1_epi32(0xC0)), _mm512_slli_epi32(last, 8)));
    lanes = _mm512_mask_mov_epi32(
        lanes, three,
        _mm512_or_si512(_mm512_or_si512(_mm512_or_si512(_mm512_srli_epi32(u, 12), _mm512_set1_epi32(0xE0)),
                                        _mm512_slli_epi32(middle, 8)),
                        _mm512_slli_epi32(last, 16)));
    // Bytes kept per lane: bit 0 always, bit 1 from two, bit 2 from three.
    const uint64_t keep = 0x1111111111111111 | _pdep_u64(two, 0x2222222222222222) |
                          _pdep_u64(three, 0x4444444444444444);
    return PutBytes<exact>(dst, keep, lanes);
}

// The 32 units of a (all below 0x800) encoded at dst, each in a 16-bit lane of 1 or 2 bytes.
template <bool exact>
inline int EncodeNarrow(char* dst, __m512i a, uint32_t two)
{
    const __m512i lead = _mm512_or_si512(_mm512_srli_epi16(a, 6), _mm512_set1_epi16(0xC0));
    const __m512i last = _mm512_or_si512(_mm512_and_si512(a, _mm512_set1_epi16(0x3F)), _mm512_set1_epi16(0x80));
    const __m512i lanes = _mm512_mask_mov_epi16(a, two, _mm512_or_si512(lead, _mm512_slli_epi16(last, 8)));
    return PutBytes<exact>(dst, 0x5555555555555555 | _pdep_u64(two, 0xAAAAAAAAAAAAAAAA), lanes);
}

// The 32 units of a encoded at dst.
template <bool exact>
inline int EncodeStep(char* dst, __m512i a)
{
    const uint32_t two = _mm512_cmpge_epu16_mask(a, _mm512_set1_epi16(0x80));
    if (two == 0) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), _mm512_cvtepi16_epi8(a));
        return kUnits;
    }
    if (_mm512_cmpge_epu16_mask(a, _mm512_set1_epi16(0x800)) == 0) [[likely]]
        return EncodeNarrow<exact>(dst, a, two);
    const int count = EncodeAny<exact>(dst, _mm512_castsi512_si256(a));
    return count + EncodeAny<exact>(dst + count, _mm512_extracti64x4_epi64(a, 1));
}

}  // namespace

int ZuUtf8Decode::LenientAvx512(zu_wchar* dst, const unsigned char* s, int n)
{
    return Lenient<SequenceBlocks<false>>(dst, s, n);
}

int ZuUtf8Decode::StrictAvx512(zu_wchar* dst, const unsigned char* s, int n)
{
    return Strict<SequenceBlocks<true>>(dst, s, n);
}

int ZuUtf8Encode::EncodeAvx512(char* dst, const zu_wchar* src, int n)
{
    int written = 0;
    int i = 0;
    // 64 units or more behind a step encode to 64 bytes or more, over the tail of its stores.
    for (; n - i >= kUnits + 64; i += kUnits)
        written += EncodeStep<false>(dst + written, _mm512_loadu_si512(src + i));
    for (; n - i >= kUnits; i += kUnits)
        written += EncodeStep<true>(dst + written, _mm512_loadu_si512(src + i));
    return written + Encode<AsciiBlocks>(dst + written, src + i, n - i);
}

int64_t ZuUtf8Encode::SizeAvx512(const zu_wchar* src, int n)
{
    int64_t size = 0;
    int i = 0;
    for (; n - i >= kUnits; i += kUnits) {
        const __m512i a = _mm512_loadu_si512(src + i);
        size += kUnits + __builtin_popcount(_mm512_cmpge_epu16_mask(a, _mm512_set1_epi16(0x80))) +
                __builtin_popcount(_mm512_cmpge_epu16_mask(a, _mm512_set1_epi16(0x800)));
    }
    return size + Size(src + i, n - i);
}

#endif
