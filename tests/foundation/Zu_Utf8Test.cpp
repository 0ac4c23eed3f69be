// Tests of the UTF-8 codec: stepping, decoding, encoding and character positions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/Zu_Utf8.h"

namespace {
// Checks the codec through tables that pair UTF-8 bytes with UTF-16 units. Whole runs are decoded
// and encoded, single characters are sized and converted, and characters are found by index in a
// walk from the start of the text. The expected values pin a lenient codec: broken input gives '?'
// or nothing instead of an error, each surrogate is stored as its own three bytes, and size, step
// and value must agree for the same lead byte.
typedef std::u16string Units;
}

struct DecodeCase { const char* name; std::string bytes; int n; Units units; };

class Utf8Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8Decode, ToWChars)
{
    const DecodeCase& c = GetParam();
    // The 0xAAAA fill makes the terminator check mean something, since a zero can only be there if
    // the decoder wrote it. No case yields more units than bytes, so two extra slots leave room
    // for the terminator.
    std::vector<zu_wchar> out(c.bytes.size() + 2, zu_wchar(0xAAAA));
    int written = ZuToWChars(out.data(), c.bytes.c_str(), c.n);
    EXPECT_EQ(int(c.units.size()), written) << c.name;
    EXPECT_EQ(c.units, Units(out.data(), size_t(written > 0 ? written : 0))) << c.name;
    EXPECT_EQ(0, out[size_t(written)]) << c.name << ": terminated";
}

// A failed sequence swallows the byte that broke it: E4 41 42 gives '?' for E4 41 and goes on at
// 42, while E4 B8 41 gives a single '?' for all three bytes. Stray continuation bytes and
// four-byte sequences yield no unit at all.
INSTANTIATE_TEST_SUITE_P(Runs, Utf8Decode, ::testing::Values(
    DecodeCase{"mixed", "a\xC3\xA9\xE2\x82\xAC", 6, u"a\u00e9\u20ac"},
    DecodeCase{"whole text", "a\xC3\xA9", -1, u"a\u00e9"},
    DecodeCase{"third byte fails", "\xE4\xB8\x41", 3, u"?"},     // 41 consumed with the sequence
    DecodeCase{"second byte fails", "\xE4\x41\x42", 3, u"?B"},
    DecodeCase{"two-byte fails", "\xC3\x41z", 3, u"?z"},
    DecodeCase{"four-byte vanishes", "\xF0\x9F\x98\x80", 4, u""},
    DecodeCase{"stray continuation", "\x80" "a\xBF", 3, u"a"},
    DecodeCase{"truncated by length", "a\xE2\x82\xAC", 3, u"a?"},
    DecodeCase{"stored surrogates", "\xED\xA0\xBD\xED\xB8\x80", 6, u"\U0001F600"},
    DecodeCase{"zero byte in range", std::string("a\0b", 3), 3, Units(u"a\0b", 3)},
    DecodeCase{"length 0", "abc", 0, u""}));

TEST(Utf8Encode, ToXChars)
{
    struct { Units units; int n; std::string bytes; } cases[] = {
        {u"a\u00e9\u20ac", 3, "a\xC3\xA9\xE2\x82\xAC"},
        {u"\U0001F600", 2, "\xED\xA0\xBD\xED\xB8\x80"},  // each surrogate on its own
        {Units(u"a\0b", 3), 3, std::string("a\0b", 3)},
        {u"\u07ff\u0800", 2, "\xDF\xBF\xE0\xA0\x80"},
        {u"abc", 0, ""},
        {u"abc", -1, ""},  // below 1: only the terminator
    };
    for (const auto& c : cases) {
        char out[32];
        // A nonzero fill shows that the terminator at out[written] was really stored, also when
        // nothing else is written.
        std::memset(out, 0x55, sizeof out);
        int written = ZuToXChars(out, c.units.data(), c.n);
        EXPECT_EQ(c.bytes, std::string(out, size_t(written)));
        EXPECT_EQ(0, out[written]);
        // The two functions read a negative n differently: the encoder writes only a terminator,
        // the length function measures up to the zero unit. The sizes are therefore compared only
        // for n above 0.
        EXPECT_EQ(int(c.bytes.size()), c.n > 0 ? ZuGetWCharLength(c.units.data(), c.n) : 0);
    }
    EXPECT_EQ(0, ZuToXChars(nullptr, u"a", 1));
    EXPECT_EQ(6, ZuGetWCharLength(u"a\u00e9\u20ac", -1));
    EXPECT_EQ(0, ZuGetWCharLength(nullptr, 3));
}

TEST(Utf8Step, SizeByLeadByte)
{
    // Each row supplies as many bytes as its lead steps over. C3 A9 gives (3 << 6) | 0x29 = 0xE9,
    // and the overlong C0 80 is accepted as 0. Stray continuation bytes and leads from F0 up step
    // 3 and read as '?'.
    struct { unsigned char lead; int size; zu_wchar value; const char* rest; } cases[] = {
        {0x00, 1, 0, ""}, {0x41, 1, u'A', ""}, {0x7F, 1, 0x7F, ""},
        {0x80, 3, u'?', "\x80\x80"}, {0xBF, 3, u'?', "\x80\x80"},
        {0xC3, 2, 0xE9, "\xA9"}, {0xDF, 2, 0x7FF, "\xBF"}, {0xC0, 2, 0, "\x80"},
        {0xE2, 3, 0x20AC, "\x82\xAC"}, {0xEF, 3, 0xFFFF, "\xBF\xBF"},
        {0xF0, 3, u'?', "\x9F\x98"}, {0xFF, 3, u'?', "\xBF\xBF"},
    };
    for (const auto& c : cases) {
        // Building from a count keeps a zero lead byte in the string, which a C string literal
        // would lose.
        std::string text = std::string(1, char(c.lead)) + c.rest;
        EXPECT_EQ(c.size, ZuGetWCharRequireSize(char(c.lead))) << int(c.lead);
        EXPECT_EQ(c.size, ZuGetXCharLen(text.c_str())) << int(c.lead);
        EXPECT_EQ(c.value, ZuXChar2WChar(text.c_str())) << int(c.lead);
    }
    EXPECT_EQ(0, ZuGetXCharLen(nullptr));
    EXPECT_EQ(0, ZuXChar2WChar(nullptr));
    // A sequence cut by the terminator never reads behind it.
    const char cut[] = {char(0xE2), 0};
    // Only the lead's low four bits count here: 2 << 12 = 0x2000, and the missing continuation
    // bytes add zero bits.
    EXPECT_EQ(0x2000, ZuXChar2WChar(cut));
}

TEST(Utf8Step, UnitSizes)
{
    // The rows sit on both sides of the size limits, 0x7F/0x80 and 0x7FF/0x800.
    struct { zu_wchar unit; int size; const char* bytes; } cases[] = {
        {0, 1, ""}, {0x7F, 1, "\x7F"}, {0x80, 2, "\xC2\x80"}, {0x7FF, 2, "\xDF\xBF"},
        {0x800, 3, "\xE0\xA0\x80"}, {0xD800, 3, "\xED\xA0\x80"}, {0xFFFF, 3, "\xEF\xBF\xBF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.size, ZuGetWCharLen(c.unit));
        // With a null output only the size is returned, so a caller can measure before writing.
        EXPECT_EQ(c.size, ZuWChar2XChar(c.unit, nullptr));
        char out[4] = {1, 1, 1, 1};
        EXPECT_EQ(c.size, ZuWChar2XChar(c.unit, out));
        // Unit 0 encodes to a zero byte that the table's C string cannot show, so both sides are
        // made empty for it.
        EXPECT_EQ(std::string(c.bytes, size_t(c.unit ? c.size : 0)), std::string(out, c.unit ? size_t(c.size) : 0));
        EXPECT_EQ(0, out[c.size]);
    }
}

// Counting, reading and locating characters over one text each.
struct WalkCase { const char* name; std::string bytes; int len; int count; std::vector<int> pos; Units units; };

class Utf8Walk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(Utf8Walk, CountPositionValue)
{
    const WalkCase& c = GetParam();
    const char* s = c.bytes.c_str();
    EXPECT_EQ(c.count, ZuGetWCharCount(s, c.len)) << c.name;
    for (size_t i = 0; i < c.pos.size(); ++i) {
        EXPECT_EQ(c.pos[i], ZuGetXCharPos(s, c.len, int(i))) << c.name << " position " << i;
        // The position lists run past the last character, where the value must read as 0.
        zu_wchar expect = i < c.units.size() ? c.units[i] : 0;
        EXPECT_EQ(expect, ZuGetWChar(s, c.len, int(i))) << c.name << " value " << i;
    }
    EXPECT_EQ(-1, ZuGetXCharPos(s, c.len, -1)) << c.name;
    EXPECT_EQ(0, ZuGetWChar(s, c.len, -1)) << c.name;
}

// Counting and locating differ at a zero byte: "a\0b" with length 3 counts three characters, but
// the walk to a position stops at the zero, so index 2 gives -1.
INSTANTIATE_TEST_SUITE_P(Texts, Utf8Walk, ::testing::Values(
    // Position of the character behind the last one is -1 (k equal to the count).
    WalkCase{"ascii", "ab", 2, 2, {0, 1, -1, -1}, u"ab"},
    WalkCase{"whole text", "ab", -1, 2, {0, 1, -1}, u"ab"},
    WalkCase{"mixed", "a\xC3\xA9\xE2\x82\xAC", 6, 3, {0, 1, 3, -1}, u"a\u00e9\u20ac"},
    // The 4-byte lead steps 3 and lands on its last byte, which steps 3 again.
    WalkCase{"four-byte", "\xF0\x9F\x98\x80", 4, 2, {0, 3, -1}, u"??"},
    WalkCase{"four-byte then text", "\xF0\x9F\x98\x80" "abc", 7, 3, {0, 3, 6, -1}, u"??c"},
    // The step passes len, but no byte from len on is read: the cut sequence reads as ended.
    WalkCase{"last step passes length", "\xC3\xA9", 1, 1, {0, -1}, Units(u"\u00c0")},
    WalkCase{"zero byte first", std::string("a\0b", 3), 3, 3, {0, 1, -1}, Units(u"a\0", 2)},
    WalkCase{"empty", "", 0, 0, {0, -1}, u""}));

// A text that ends inside a sequence, in a block of exactly len bytes: reading its last
// character stays inside the block.
TEST(Utf8Walk, SequenceCutByLengthInExactBlock)
{
    // Missing continuation bytes add zero bits: E2 82 gives (2 << 12) | (2 << 6) = 0x2080, and C3
    // alone gives 3 << 6 = 0xC0.
    struct { const char* bytes; int len; int index; zu_wchar unit; } cases[] = {
        {"\xC3", 1, 0, 0xC0},
        {"\xE2\x82", 2, 0, 0x2080},
        {"\xE2", 1, 0, 0x2000},
        {"a\xF0\x9F\x98\x80", 5, 2, u'?'},  // the 4-byte sequence's last byte steps 3 again
        {"h\xC3\xA9llo \xE4\xB8\xAD\xF0\x9F\x98\x80", 14, 8, u'?'},
    };
    for (const auto& c : cases) {
        // The vector holds exactly len bytes and no terminator, so a read past len would leave the
        // block, where a memory checker can report it.
        std::vector<char> block(c.bytes, c.bytes + c.len);
        EXPECT_EQ(c.unit, ZuGetWChar(block.data(), c.len, c.index)) << c.bytes;
    }
}

TEST(Utf8Walk, NullText)
{
    EXPECT_EQ(0, ZuGetWCharCount(nullptr, 3));
    EXPECT_EQ(-1, ZuGetXCharPos(nullptr, 3, 0));
    EXPECT_EQ(0, ZuGetWChar(nullptr, 3, 0));
    EXPECT_EQ(0, ZuGetWChar("ab", -1, 5));
}
