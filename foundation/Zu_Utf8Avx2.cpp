// Zu_Utf8Avx2: the UTF-8 <-> UTF-16 loops with AVX2 block steps: 32 bytes of 1-, 2- and 3-byte
// sequences decoded at a time, 16 units encoded. Built with AVX2 (and BMI2) allowed; the callers
// check ZuUtf8Encode::HasAvx2() first. Results are those of the plain loops on every input. The
// encoder writes nothing past the true output; the decoders may write units behind it, within
// their room.
#include "foundation/Zu_Utf8Decode.h"
#include "foundation/Zu_Utf8Encode.h"

#if ZU_UTF8_X86

#include <immintrin.h>

#include <array>
#include <cstdint>

namespace {

constexpr int kBytes = 32;  // bytes a step reads

// The 16-bit lanes of 8 named by a mask, packed to the front.
constexpr ZuUtf8Encode::PackTables kLanes =
    ZuUtf8Encode::MakePackTables(8, 2, [](int m, int j) { return (m >> j) & 1 ? 2 : 0; });

// 32 bytes of lanes of c, loaded from memory: GCC otherwise builds each splat again inside the
// loops.
template <class T, T c>
struct Splat {
    alignas(32) static constexpr auto lanes = [] {
        std::array<T, 32 / sizeof(T)> a{};
        a.fill(c);
        return a;
    }();
};

template <class T, T c>
inline __m256i Lanes()
{
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(Splat<T, c>::lanes.data()));
}

// Two 16-byte shuffle controls as one, low for the low half.
inline __m256i Controls(const uint8_t* high, const uint8_t* low)
{
    return _mm256_set_m128i(_mm_load_si128(reinterpret_cast<const __m128i*>(high)),
                            _mm_load_si128(reinterpret_cast<const __m128i*>(low)));
}

// The low half of v at dst and the high half lowBytes on, over what the low half has past them.
inline void StoreHalves(void* dst, __m256i v, int lowBytes)
{
    char* bytes = static_cast<char*>(dst);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), _mm256_castsi256_si128(v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + lowBytes), _mm256_extracti128_si256(v, 1));
}

inline unsigned Mask(__m256i bytes) { return unsigned(_mm256_movemask_epi8(bytes)); }

// Masks of the 32 bytes of v from b up, b from 0x80; high masks those from 0x80 up (the signed
// compare also takes the ASCII ones).
template <int b>
inline unsigned From(__m256i v, unsigned high)
{
    return Mask(_mm256_cmpgt_epi8(v, Lanes<int8_t, int8_t(b - 1)>())) & high;
}

// Bit k (7 down to 4) of each of the 32 bytes of v: a 16-bit shift moves it to the byte's top.
template <int k>
inline unsigned Bit(__m256i v)
{
    return Mask(_mm256_slli_epi16(v, 7 - k));
}

// The 32 bytes at s as units, each decoded as the last byte of a sequence, in two vectors of
// 16: an ASCII byte as itself; a continuation with the byte before it, and where that is a
// continuation too, with the 3-byte lead before both. A 2-byte lead's bit 5 is clear, so taking
// its low 6 bits takes its 5. The bytes are built as low and high halves, then interleaved.
// Lanes that end no sequence hold anything. s - 2 and s - 1 are read, only for lanes whose
// continuations show the block holds those bytes' sequence.
inline void EndUnits(const unsigned char* s, __m256i v, __m256i& units0, __m256i& units1)
{
    const __m256i p1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s - 1));
    const __m256i p2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s - 2));
    const __m256i cont0 = _mm256_cmpgt_epi8(Lanes<int8_t, -64>(), v);  // 0x80 to 0xBF, as signed bytes
    const __m256i cont1 = _mm256_cmpgt_epi8(Lanes<int8_t, -64>(), p1);
    // The 16-bit shifts move bits across the bytes of a lane; the masks drop them.
    const __m256i lowBits = _mm256_and_si256(_mm256_slli_epi16(p1, 6), Lanes<int8_t, -64>());
    const __m256i low = _mm256_or_si256(_mm256_and_si256(v, Lanes<int8_t, 0x7F>()), _mm256_and_si256(cont0, lowBits));
    const __m256i lead = _mm256_and_si256(cont1, _mm256_and_si256(_mm256_slli_epi16(p2, 4), Lanes<int8_t, -16>()));
    const __m256i high = _mm256_and_si256(
        cont0, _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi16(p1, 2), Lanes<int8_t, 0x0F>()), lead));
    // Units 0-15 take the first 8 bytes of each 128-bit half once the quarters are reordered.
    const __m256i lo = _mm256_permute4x64_epi64(low, 0xD8), hi = _mm256_permute4x64_epi64(high, 0xD8);
    units0 = _mm256_unpacklo_epi8(lo, hi);
    units1 = _mm256_unpackhi_epi8(lo, hi);
}

// The lanes of units named by the 16 bits of keep, packed at dst; returns their count. Two
// 8-unit stores are made whatever the count.
inline int PutUnits(zu_wchar* dst, __m256i units, unsigned keep)
{
    const __m256i control = Controls(kLanes.control[(keep >> 8) & 0xFF], kLanes.control[keep & 0xFF]);
    const int low = __builtin_popcount(keep & 0xFF);
    StoreHalves(dst, _mm256_shuffle_epi8(units, control), low * 2);
    return low + __builtin_popcount(keep & 0xFF00);
}

// The units of the sequences of the block v at s that end at the bytes of ends, at dst.
// Returns the units written: at most 32, which the loops' room holds, as they write no more
// units than they read bytes.
inline int PutBlock(zu_wchar* dst, const unsigned char* s, __m256i v, unsigned ends)
{
    __m256i units0, units1;
    EndUnits(s, v, units0, units1);
    const int count = PutUnits(dst, units0, ends & 0xFFFF);
    return count + PutUnits(dst + count, units1, ends >> 16);
}

// The decoding step: the 32 bytes at s + i as far as they are whole sequences the loop would
// decode as they stand (strict: no zero byte, no overlong form). True when the step took the
// whole block or stopped only at a sequence the block's end cuts (the next step takes it);
// false when s[i] is a byte the loop must decode.
template <bool strict>
struct SequenceBlocks {
    static constexpr int kMin = ZuUtf8Decode::AsciiBlocks<strict>::kMin;  // fewer than 32: ASCII runs

    // Bytes the strict loop refuses where the block would take them: zero, the overlong leads
    // 0xC0 and 0xC1, and 0xE0 before a byte below 0xA0.
    static unsigned Refused(__m256i v, unsigned high, unsigned from2, unsigned zero)
    {
        if (!strict)
            return 0;
        unsigned refused = zero | (from2 & ~From<0xC2>(v, high));
        if (const unsigned e0 = Mask(_mm256_cmpeq_epi8(v, Lanes<int8_t, int8_t(0xE0)>()))) [[unlikely]]
            refused |= e0 & ~(From<0xA0>(v, high) >> 1);
        return refused;
    }

    // Takes blocks while 32 bytes are left and each is whole or cut only at its end.
    static bool Step(zu_wchar* dst, const unsigned char* s, int& i, int& out, int left)
    {
        // The units of a sequence are made from the bytes in front of its last one.
        if (left < kBytes || i < 2)
            return ZuUtf8Decode::AsciiBlocks<strict>::Step(dst, s, i, out, left);
        const int last = i + left - kBytes;  // the last block starts here or before
        const int lastOne = last - kBytes;  // OneSequence reads and writes up to 32 past the block
        do {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
            const unsigned high = Mask(v);
            const unsigned zero = strict ? Mask(_mm256_cmpeq_epi8(v, _mm256_setzero_si256())) : 0;
            if ((high | zero) == 0) {
                const __m256i lo = _mm256_cvtepu8_epi16(_mm256_castsi256_si128(v));
                const __m256i hi = _mm256_cvtepu8_epi16(_mm256_extracti128_si256(v, 1));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + out), lo);
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + out + 16), hi);
                i += kBytes;
                out += kBytes;
                continue;
            }
            if (zero == 0 && i <= lastOne && OneSequence(dst + out, s + i, high)) {
                i += kBytes;
                out += kBytes - 1;
                continue;
            }
            const unsigned from2 = high & Bit<6>(v), from3 = from2 & Bit<5>(v), from4 = from3 & Bit<4>(v);
            const unsigned cont = high & ~from2;
            // Whole sequences: each continuation is one a lead wants and each byte a lead wants
            // is one. Wants shifted past the end belong to the sequence the end cuts.
            const unsigned wants = (from2 << 1) | (from3 << 2);
            if ((from4 | Refused(v, high, from2, zero) | (cont ^ wants)) != 0) [[unlikely]] {
                const Taken taken = Partial(dst + out, s + i, v, zero);
                i += taken.bytes;
                out += taken.units;
                return false;
            }
            // A sequence ends in front of each byte that is no continuation.
            const unsigned ends = ~(cont >> 1);
            if (((from2 >> 31) | (from3 >> 30)) == 0) [[likely]] {
                out += PutBlock(dst + out, s + i, v, ends);
                i += kBytes;
                continue;
            }
            const int take = 31 - __builtin_clz(from2);  // the last lead is the cut one
            out += PutBlock(dst + out, s + i, v, _bzhi_u32(ends, unsigned(take)));
            i += take;
        } while (i <= last);
        return true;
    }

    // A block of ASCII around one 2-byte sequence (accented text), as the loop would decode it:
    // the block widened, then the bytes behind the sequence widened one unit further down, over
    // it. Reads and writes up to 32 bytes or units past the block.
    static bool OneSequence(zu_wchar* dst, const unsigned char* s, unsigned high)
    {
        const int k = __builtin_ctz(high);
        if ((high >> k) != 3)
            return false;
        const unsigned lead = s[k], next = s[k + 1];
        if (lead < (strict ? 0xC2u : 0xC0u) || lead >= 0xE0 || (next & 0xC0) != 0x80)
            return false;
        const auto widen = [](zu_wchar* to, const unsigned char* from) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(to),
                                _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from))));
        };
        widen(dst, s);
        widen(dst + 16, s + 16);
        widen(dst + k + 1, s + k + 2);
        widen(dst + k + 17, s + k + 18);
        dst[k] = zu_wchar(((lead & 0x1F) << 6) | (next & 0x3F));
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
    [[gnu::noinline]] static Taken Partial(zu_wchar* dst, const unsigned char* s, __m256i v, unsigned zero)
    {
        const unsigned high = Mask(v);
        const unsigned from2 = high & Bit<6>(v), from3 = from2 & Bit<5>(v), from4 = from3 & Bit<4>(v);
        const unsigned cont = high & ~from2;
        const unsigned refused = Refused(v, high, from2, zero);
        const unsigned lead2 = from2 & ~from3 & ~refused, lead3 = from3 & ~from4 & ~refused;
        const unsigned second = (lead2 | lead3) << 1, third = lead3 << 2;  // wants past the end are lost
        const unsigned stop = refused | from4 | (cont & ~(second | third)) | ((second & ~cont) >> 1) |
                              ((third & ~cont) >> 2);
        const int take = stop != 0 ? __builtin_ctz(stop) : 0;  // none found: all to the loop
        const unsigned ends = ~high | (lead2 << 1) | (lead3 << 2);
        return {take, PutBlock(dst, s, v, _bzhi_u32(ends, unsigned(take)))};
    }
};

// 4 32-bit lanes of 1 to 3 bytes each, indexed by the lanes of two bytes or more (bits 0-3) and
// of three (bits 4-7).
constexpr ZuUtf8Encode::PackTables kTriples =
    ZuUtf8Encode::MakePackTables(4, 4, [](int m, int j) { return 1 + ((m >> j) & 1) + ((m >> (j + 4)) & 1); });

constexpr int kUnits = 16;  // units an encoding step reads

// The 8 units of a (any) encoded at dst, in two groups of 4 32-bit lanes of 1 to 3 bytes. Each
// group stores 16 bytes.
inline int EncodeAny(char* dst, __m128i a)
{
    const __m256i u = _mm256_cvtepu16_epi32(a);
    const __m256i two = _mm256_cmpgt_epi32(u, Lanes<int32_t, 0x7F>());
    const __m256i three = _mm256_cmpgt_epi32(u, Lanes<int32_t, 0x7FF>());
    const __m256i low6 = Lanes<int32_t, 0x3F>(), mark = Lanes<int32_t, 0x80>();
    const __m256i last = _mm256_or_si256(_mm256_and_si256(u, low6), mark);
    const __m256i middle = _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(u, 6), low6), mark);
    // 1 byte: u; 2: lead | last << 8; 3: lead | middle << 8 | last << 16.
    const __m256i lanes2 =
        _mm256_or_si256(_mm256_or_si256(_mm256_srli_epi32(u, 6), Lanes<int32_t, 0xC0>()), _mm256_slli_epi32(last, 8));
    const __m256i lanes3 = _mm256_or_si256(_mm256_or_si256(_mm256_srli_epi32(u, 12), Lanes<int32_t, 0xE0>()),
                                           _mm256_or_si256(_mm256_slli_epi32(middle, 8), _mm256_slli_epi32(last, 16)));
    const __m256i lanes = _mm256_blendv_epi8(_mm256_blendv_epi8(u, lanes2, two), lanes3, three);
    const unsigned twos = unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(two)));
    const unsigned threes = unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(three)));
    const unsigned key0 = (twos & 0xF) | ((threes & 0xF) << 4), key1 = (twos >> 4) | (threes & 0xF0);
    const __m256i packed = _mm256_shuffle_epi8(lanes, Controls(kTriples.control[key1], kTriples.control[key0]));
    StoreHalves(dst, packed, kTriples.bytes[key0]);
    return kTriples.bytes[key0] + kTriples.bytes[key1];
}

// The 16 units of a encoded at dst. Up to 12 bytes are stored past their encoding.
inline int EncodeStep(char* dst, __m256i a)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i from80 = Lanes<int16_t, int16_t(0xFF80)>();
    if (_mm256_testz_si256(a, from80)) {
        const __m128i bytes = _mm_packus_epi16(_mm256_castsi256_si128(a), _mm256_extracti128_si256(a, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), bytes);
        return kUnits;
    }
    if (!_mm256_testz_si256(a, Lanes<int16_t, int16_t(0xF800)>())) [[unlikely]] {
        const int count = EncodeAny(dst, _mm256_castsi256_si128(a));
        return count + EncodeAny(dst + count, _mm256_extracti128_si256(a, 1));
    }
    // All below 0x800: each 16-bit lane as its 2 bytes, or its 1 where the shuffle drops the
    // second byte of the ASCII ones.
    const __m256i ascii = _mm256_cmpeq_epi16(_mm256_and_si256(a, from80), zero);
    const __m256i lead = _mm256_or_si256(_mm256_srli_epi16(a, 6), Lanes<int16_t, 0xC0>());
    const __m256i first = _mm256_blendv_epi8(lead, a, ascii);
    const __m256i second = _mm256_or_si256(_mm256_and_si256(a, Lanes<int16_t, 0x3F>()), Lanes<int16_t, 0x80>());
    const __m256i pairs = _mm256_or_si256(first, _mm256_slli_epi16(second, 8));
    // One mask bit per unit: the packs keep each half's 8 lanes in its low 8 bytes.
    const unsigned mask = unsigned(_mm256_movemask_epi8(_mm256_packs_epi16(ascii, zero)));
    const unsigned m0 = mask & 0xFF, m1 = (mask >> 16) & 0xFF;
    const auto& table = ZuUtf8Encode::kPairs;
    StoreHalves(dst, _mm256_shuffle_epi8(pairs, Controls(table.control[m1], table.control[m0])), table.bytes[m0]);
    return table.bytes[m0] + table.bytes[m1];
}

}  // namespace

int ZuUtf8Decode::LenientAvx2(zu_wchar* dst, const unsigned char* s, int n)
{
    return Lenient<SequenceBlocks<false>>(dst, s, n);
}

int ZuUtf8Decode::StrictAvx2(zu_wchar* dst, const unsigned char* s, int n)
{
    return Strict<SequenceBlocks<true>>(dst, s, n);
}

int ZuUtf8Encode::EncodeAvx2(char* dst, const zu_wchar* src, int n)
{
    int written = 0;
    int i = 0;
    // The 16 units or more behind a step encode to 16 bytes or more, over the tail of its stores.
    for (; n - i >= 2 * kUnits; i += kUnits)
        written += EncodeStep(dst + written, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i)));
    return written + Encode<AsciiBlocks>(dst + written, src + i, n - i);
}

int64_t ZuUtf8Encode::SizeAvx2(const zu_wchar* src, int n)
{
    int64_t size = 0;
    int i = 0;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i from80 = Lanes<int16_t, int16_t(0xFF80)>(), from800 = Lanes<int16_t, int16_t(0xF800)>();
    // As Size: each unit is 3 bytes less one when below 0x800 and one more when below 0x80. A
    // step takes at most 2 from a lane, so 16384 steps cannot wrap it.
    while (n - i >= kUnits) {
        __m256i lanes = zero;
        const int stop = n - i > kUnits * 16384 ? i + kUnits * 16384 : n - (kUnits - 1);
        for (; i < stop; i += kUnits) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
            lanes = _mm256_add_epi16(lanes, _mm256_cmpeq_epi16(_mm256_and_si256(v, from80), zero));
            lanes = _mm256_add_epi16(lanes, _mm256_cmpeq_epi16(_mm256_and_si256(v, from800), zero));
        }
        const __m256i pairs = _mm256_madd_epi16(lanes, Lanes<int16_t, -1>());
        __m128i sum = _mm_add_epi32(_mm256_castsi256_si128(pairs), _mm256_extracti128_si256(pairs, 1));
        sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0x4E));
        sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0xB1));
        size -= _mm_cvtsi128_si32(sum);
    }
    return size + int64_t(i) * 3 + Size(src + i, n - i);
}

#endif
