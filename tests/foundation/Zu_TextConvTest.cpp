// Tests of the UTF-8 <-> UTF-16 conversions against their plain reference forms: every input,
// malformed ones included, gives the same units, bytes and counts, and nothing is written past
// the room each conversion is given (the encoder: nothing past its terminator).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "foundation/Zu_Utf8.h"
#include "foundation/Zu_WString.h"
#include "foundation/Zu_XString.h"
#include "tests/foundation/Zu_TextConvLoops.h"
#include "tests/foundation/Zu_TextConvReference.h"

namespace {

// The forms the decoders tell apart: valid 2/3/4-byte sequences, overlongs, surrogates written
// in UTF-8, cut and broken sequences, lone bytes from 0x80 up, and a zero byte.
const std::vector<std::string> kBytePieces = {
    "\xC3\xA9", "\xC2\x80", "\xDF\xBF", "\xE2\x82\xAC", "\xE0\xA0\x80", "\xEF\xBF\xBF",
    "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF", "\xF4\x90\x80\x80",
    "\xC0\x80", "\xC1\xBF", "\xE0\x80\x80", "\xE0\x9F\xBF", "\xF0\x80\x80\x80",
    "\xED\xA0\x80", "\xED\xBF\xBF", "\xED\xA0\xBD\xED\xB8\x80",
    "\xC3", "\xE2\x82", "\xE2", "\xF0\x9F\x98", "\xC3\x41", "\xE4\xB8\x41", "\xE4\x41",
    "\xC3\xC3\xA9", "\xE2\xE2\x82\xAC", "\x80", "\xBF", "\xC0", "\xF5", "\xF8", "\xFE", "\xFF",
    std::string(1, '\0'),
};

// Units the encoder sizes differently, and lone or paired surrogates.
const std::u16string kUnitPieces[] = {
    u"\u007f", u"\u0080", u"\u07ff", u"\u0800", u"\uffff", u"\u00e9", u"\u4e2d", u"\ufffd",
    std::u16string(1, char16_t(0xD800)), std::u16string(1, char16_t(0xDBFF)),
    std::u16string(1, char16_t(0xDC00)), std::u16string(1, char16_t(0xDFFF)),
    u"\U0001F600", std::u16string(1, u'\0'),
};

// Run lengths around the 8- and 16-byte steps of the fast paths.
const int kRunLengths[] = {0, 1, 2, 7, 8, 9, 15, 16, 17, 23, 24, 31, 32, 33, 47, 48, 49};

std::string Ascii(int n, int seed = 0)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += char(0x20 + (i * 7 + seed) % 0x60);  // 0x20..0x7F
    return s;
}

std::u16string AsciiUnits(int n, int seed = 0)
{
    std::u16string s;
    for (char c : Ascii(n, seed))
        s += char16_t(c);
    return s;
}

// Exactly n bytes of valid 1-, 2- and 3-byte sequences, in an order set by seed.
std::string Mixed(int n, int seed = 0)
{
    static const char* const kSeqs[] = {"\xE4\xB8\xAD", "\xC3\xA9", "e", "\xE0\xA4\xB9", "\xDF\xBF", "\xED\xA0\x80"};
    std::string s;
    for (int k = seed; int(s.size()) < n; ++k) {
        const char* seq = kSeqs[k % 6];
        s += int(s.size() + std::strlen(seq)) <= n ? seq : "x";
    }
    return s;
}

// Runs decode into `room` units with a guard behind them, which must stay as it was (the block
// decoders may write anywhere in their room). Returns the units in front of the count.
template <class Decode>
std::u16string Decoded(Decode decode, size_t room, const std::string& label)
{
    constexpr size_t kGuard = 64;
    std::vector<zu_wchar> units(room + kGuard, zu_wchar(0xAAAA));
    const int count = decode(units.data());
    EXPECT_TRUE(count >= 0 && size_t(count) <= room) << label;
    for (size_t k = room; k < units.size(); ++k)
        EXPECT_EQ(zu_wchar(0xAAAA), units[k]) << label << ": unit " << k << " behind the room";
    return std::u16string(units.data(), size_t(count));
}

// Decodes bytes (an exact-size copy, so a read past n is caught) by both decoders, their entry
// points and every build of their loops.
void CheckDecode(const std::string& bytes, const std::string& label)
{
    const int n = int(bytes.size());
    const std::vector<char> src(bytes.begin(), bytes.end());
    const char* text = n ? src.data() : "";
    const size_t room = size_t(n) + 1;
    std::vector<zu_wchar> ref(room);
    const int refCount = ZuTextConvRef::ToWChars(ref.data(), text, n);
    const std::u16string lenient(ref.data(), size_t(refCount));
    ASSERT_EQ(lenient + u'\0', Decoded([&](zu_wchar* dst) { return ZuToWChars(dst, text, n) + 1; }, room, label))
        << label;
    const unsigned char* bytesIn = reinterpret_cast<const unsigned char*>(text);
    for (const auto& loop : ZuTextConvLoops::Lenient()) {
        ASSERT_EQ(lenient, Decoded([&](zu_wchar* dst) { return loop.run(dst, bytesIn, n); }, size_t(n), label))
            << label << " " << loop.name;
    }

    Zu_WString w;
    w.Set(text, n);
    const std::u16string strict = n > 0 ? ZuTextConvRef::WStringSet(text, n) : std::u16string();
    ASSERT_EQ(int(strict.size()) * 2, w.GetLength()) << label;
    ASSERT_EQ(strict, std::u16string(static_cast<const zu_wchar*>(w), strict.size())) << label;
    for (const auto& loop : ZuTextConvLoops::Strict()) {
        ASSERT_EQ(strict, Decoded([&](zu_wchar* dst) { return loop.run(dst, bytesIn, n); }, size_t(n), label))
            << label << " " << loop.name;
    }
}

// Encodes units (an exact-size copy) by the encoder, the sizer and Zu_XString::Set.
void CheckEncode(const std::u16string& units, const std::string& label)
{
    const int n = int(units.size());
    const std::vector<zu_wchar> src(units.begin(), units.end());
    const zu_wchar* text = n ? src.data() : u"";
    std::vector<char> fast(size_t(n) * 3 + 1, char(0x55));
    std::vector<char> ref(fast);
    const int fastSize = ZuToXChars(fast.data(), text, n);
    const int refSize = ZuTextConvRef::ToXChars(ref.data(), text, n);
    ASSERT_EQ(refSize, fastSize) << label;
    ASSERT_EQ(ref, fast) << label;
    ASSERT_EQ(refSize, ZuGetWCharLength(text, n)) << label;
    for (const auto& size : ZuTextConvLoops::Sizers())
        ASSERT_EQ(refSize, size.run(text, n)) << label << " " << size.name;
    for (const auto& loop : ZuTextConvLoops::Encoders()) {
        std::vector<char> bytes(fast.size(), char(0x55));
        const int size = loop.run(bytes.data(), text, n);
        bytes[size_t(size)] = 0;
        ASSERT_EQ(refSize, size) << label << " " << loop.name;
        ASSERT_EQ(ref, bytes) << label << " " << loop.name;
    }
    // The exact size and its terminator are room enough.
    std::vector<char> exact(size_t(refSize) + 1);
    ASSERT_EQ(refSize, ZuToXChars(exact.data(), text, n)) << label;
    ASSERT_EQ(0, std::memcmp(exact.data(), ref.data(), exact.size())) << label;

    Zu_XString x;
    x.Set(text, n);
    ASSERT_EQ(refSize, x.GetLength()) << label;
    ASSERT_EQ(std::string(ref.data(), size_t(refSize)), std::string(static_cast<const char*>(x), size_t(x.GetLength())))
        << label;
}

TEST(TextConvDiff, AsciiRunsOfEveryLength)
{
    for (int n = 0; n <= 80; ++n) {
        CheckDecode(Ascii(n), "ascii " + std::to_string(n));
        CheckEncode(AsciiUnits(n), "ascii " + std::to_string(n));
    }
}

TEST(TextConvDiff, PiecesBetweenAsciiRuns)
{
    for (size_t p = 0; p < kBytePieces.size(); ++p) {
        for (int before = 0; before <= 35; ++before) {
            for (int after : kRunLengths) {
                const std::string bytes = Ascii(before) + kBytePieces[p] + Ascii(after, 3);
                CheckDecode(bytes, "piece " + std::to_string(p) + " at " + std::to_string(before) + "+" +
                                       std::to_string(after));
            }
        }
    }
    for (size_t p = 0; p < sizeof kUnitPieces / sizeof kUnitPieces[0]; ++p) {
        for (int before = 0; before <= 35; ++before) {
            for (int after : kRunLengths) {
                CheckEncode(AsciiUnits(before) + kUnitPieces[p] + AsciiUnits(after, 3),
                            "unit " + std::to_string(p) + " at " + std::to_string(before) + "+" +
                                std::to_string(after));
            }
        }
    }
}

TEST(TextConvDiff, PiecesAmongWideSequences)
{
    // The block decoders take whole 2- and 3-byte sequences: each piece meets them on both
    // sides, at every offset of the first block and a little past it.
    for (size_t p = 0; p < kBytePieces.size(); ++p) {
        for (int before = 0; before <= 70; ++before) {
            for (int after : {0, 1, 2, 3, 31, 32, 33, 40}) {
                CheckDecode(Mixed(before) + kBytePieces[p] + Mixed(after, before),
                            "piece " + std::to_string(p) + " after " + std::to_string(before) + " wide, " +
                                std::to_string(after) + " behind");
            }
        }
    }
}

TEST(TextConvDiff, CutAtEveryEndOfMixedText)
{
    // Each prefix ends inside or after a sequence; the fast blocks meet it at every offset.
    std::string bytes;
    for (const std::string& piece : kBytePieces)
        bytes += Ascii(int(piece.size()) * 5 % 19) + piece;
    for (size_t n = 0; n <= bytes.size(); ++n)
        CheckDecode(bytes.substr(0, n), "prefix " + std::to_string(n));

    std::u16string units;
    for (const std::u16string& piece : kUnitPieces)
        units += AsciiUnits(int(piece[0] % 23)) + piece;
    for (size_t n = 0; n <= units.size(); ++n)
        CheckEncode(units.substr(0, n), "prefix " + std::to_string(n));
}

TEST(TextConvDiff, RandomTexts)
{
    std::mt19937 rng(20261227);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    for (int round = 0; round < 3000; ++round) {
        const int len = round < 2900 ? pick(200) : 1000 + pick(3000);
        std::string bytes;
        std::u16string units;
        while (int(bytes.size()) < len) {
            const int kind = pick(10);
            if (kind < 6) {
                bytes += Ascii(1 + pick(40), round);
                units += AsciiUnits(1 + pick(40), round);
            } else if (kind < 8) {
                bytes += kBytePieces[size_t(pick(int(kBytePieces.size())))];
                units += kUnitPieces[pick(int(sizeof kUnitPieces / sizeof kUnitPieces[0]))];
            } else {
                bytes += char(0x80 + pick(0x80));  // any byte from 0x80 up, alone
                units += char16_t(0x80 + pick(0xFF80));
            }
        }
        CheckDecode(bytes, "mixed round " + std::to_string(round));
        CheckEncode(units, "mixed round " + std::to_string(round));

        std::string noise(size_t(pick(64)), '\0');
        for (char& c : noise)
            c = char(rng());
        CheckDecode(noise, "noise round " + std::to_string(round));
    }
}

TEST(TextConvDiff, TwoHighBytesInAsciiBlocks)
{
    // Accented text: one 2-byte sequence in a block of ASCII, or two high bytes that are no
    // such sequence, at every offset of a block, with blocks in front and behind.
    static const char* const kPairs[] = {"\xC3\xA9", "\xC2\x80", "\xDF\xBF", "\xC0\x80",
                                         "\xC1\xBF", "\xC3\xC3", "\xE2\x82", "\xEF\xBF",
                                         "\xF0\x9F", "\x80\x80", "\xA9\xC3", "\xC3\xFF"};
    for (size_t p = 0; p < sizeof kPairs / sizeof kPairs[0]; ++p) {
        for (int before = 0; before <= 70; ++before) {
            for (int after : {62, 63, 64, 65, 66}) {
                // The text's end just past, at or before the reach of the second pair's block.
                for (int tail : {before, 30, 31, 32}) {
                    const std::string pair = kPairs[p];
                    CheckDecode(Ascii(before) + pair + Ascii(after, 5) + pair + Ascii(tail, 3),
                                "pair " + std::to_string(p) + " at " + std::to_string(before) +
                                    "+" + std::to_string(after) + "+" + std::to_string(tail));
                }
            }
        }
    }
}

TEST(TextConvDiff, TwoByteUnitsAmongOthers)
{
    // Accented text: runs of units below 0x800 among ASCII, now and then a wider unit, so the
    // block encoder meets every mix of one- and two-byte lanes and every place a wider unit or
    // the end stops it.
    static const char16_t kEdges[] = {0x7F, 0x80, 0xFF, 0x100, 0x7FF};
    static const char16_t kWide[] = {0x800, 0x4E2D, 0xD800, 0xDFFF, 0xFFFF};
    std::mt19937 rng(7);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    for (int round = 0; round < 4000; ++round) {
        std::u16string units;
        const int len = 1 + pick(round < 3000 ? 48 : 400);
        const int wideOdds = 1 + pick(40);
        for (int k = 0; k < len; ++k) {
            const int kind = pick(8);
            if (pick(wideOdds * 8) == 0)
                units += kWide[pick(5)];
            else if (kind < 3)
                units += char16_t(0x20 + pick(0x60));
            else if (kind < 4)
                units += kEdges[pick(5)];
            else
                units += char16_t(0x80 + pick(0x780));
        }
        CheckEncode(units, "round " + std::to_string(round));
        std::vector<char> bytes(units.size() * 3 + 1);
        const int size = ZuTextConvRef::ToXChars(bytes.data(), units.data(), int(units.size()));
        CheckDecode(std::string(bytes.data(), size_t(size)), "decode round " + std::to_string(round));
    }
}

TEST(TextConvDiff, LongTextsPastTheSizersCounterLimits)
{
    // The vector sizers count in 16-bit lanes and empty them every so many blocks: ASCII takes
    // the most from a lane, and a text of over half a million units crosses every such limit.
    const int n = 600001;
    CheckEncode(std::u16string(size_t(n), u'a'), "ascii 600001");
    std::u16string mixed;
    for (int k = 0; mixed.size() < size_t(n); ++k)
        mixed += k % 5 == 0 ? u"\u00e9" : k % 17 == 0 ? u"\u4e2d" : u"a";
    CheckEncode(mixed, "mixed 600001");
}

TEST(TextConvDiff, NullsAndLengthsUpToZero)
{
    zu_wchar units[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(0, ZuToWChars(nullptr, "abc", 3));
    EXPECT_EQ(0, ZuToWChars(units, nullptr, 3));
    EXPECT_EQ(0, units[0]);
    EXPECT_EQ(3, ZuToWChars(units, "ab\xC3\xA9\0zz", -1));
    EXPECT_EQ(std::u16string(u"ab\u00e9"), std::u16string(units, 3));
    EXPECT_EQ(0, units[3]);

    char bytes[8];
    std::memset(bytes, 1, sizeof bytes);
    EXPECT_EQ(0, ZuToXChars(nullptr, u"a", 1));
    EXPECT_EQ(0, ZuToXChars(bytes, nullptr, 3));
    EXPECT_EQ(0, bytes[0]);
    EXPECT_EQ(0, ZuToXChars(bytes, u"abc", -2));
    EXPECT_EQ(3, ZuGetWCharLength(u"a\u00e9\0b", -1));
    EXPECT_EQ(0, ZuGetWCharLength(nullptr, 4));

    Zu_WString w;
    w.Set("ab\xF0\x9F\x98\x80\0zz", -1);
    EXPECT_EQ(std::u16string(u"ab\U0001F600"), std::u16string(static_cast<const zu_wchar*>(w), 4));
    EXPECT_EQ(8, w.GetLength());
    w.Set("a\0b", 3);  // ends at the zero unit
    EXPECT_EQ(2, w.GetLength());
    w.Set(std::string(1, '\0').c_str(), 1);
    EXPECT_TRUE(w.IsNull());
}

}  // namespace
