// Tests of the UTF-16 string: units, sharing, appending and the UTF-8 road in both directions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/Zu_WString.h"
#include "foundation/Zu_XString.h"
#include "Zu_SharedBufferCheck.h"

namespace {

// The units as spaced hex quads, so a failure shows what the string holds.
std::string Units(const Zu_WString& w)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (int i = 0; i < w.GetLength() / 2; ++i) {
        if (i)
            out += ' ';
        unsigned u = w.GetAt(i);
        for (int shift = 12; shift >= 0; shift -= 4)
            out += digits[(u >> shift) & 15];
    }
    return out;
}

// Exposes the protected append for tests.
class TestWString : public Zu_WString {
public:
    using Zu_WString::Zu_WString;
    using Zu_WString::ConcatInPlace;
};

TEST(WStringConstruct, RepeatedUnit)
{
    Zu_WString w(u'x', 3);
    EXPECT_EQ(6, w.GetLength());
    EXPECT_EQ(u'x', w.GetAt(2));
    EXPECT_EQ(0, w.GetAt(3));
    EXPECT_EQ(0, w.GetAt(-1));
    ExpectTerminated(w);
    EXPECT_TRUE(Zu_WString(u'x', 0).IsNull());
    EXPECT_TRUE(Zu_WString(zu_wchar(0), 5).IsNull());
    EXPECT_TRUE(Zu_WString::_ZuNullString.IsNull());
    EXPECT_EQ(0, static_cast<const zu_wchar*>(Zu_WString())[0]);  // never a null pointer
}

TEST(WStringLength, SafeLengthOfUnits)
{
    EXPECT_EQ(0, zu_wcslen_safe(nullptr));
    EXPECT_EQ(0, zu_wcslen_safe(u""));
    EXPECT_EQ(3, zu_wcslen_safe(u"abc"));
    EXPECT_EQ(1, zu_wcslen_safe(u"a\0b"));
}

struct SetCase { const char16_t* text; int n; const char* units; };

class WStringSetUnits : public ::testing::TestWithParam<SetCase> {};

TEST_P(WStringSetUnits, CopiesUnitsUpToLength)
{
    const SetCase& c = GetParam();
    Zu_WString w(u'q', 2);
    w.Set(c.text, c.n);
    EXPECT_EQ(c.units, Units(w)) << "n=" << c.n;
    ExpectTerminated(w);
}

INSTANTIATE_TEST_SUITE_P(Lengths, WStringSetUnits, ::testing::Values(
    SetCase{u"abc", -1, "0061 0062 0063"},
    SetCase{u"abc", 2, "0061 0062"},
    SetCase{u"a\0c", 3, "0061 0000 0063"},  // an explicit length keeps zero units
    SetCase{u"a\0c", -1, "0061"},
    SetCase{u"abc", 0, ""},
    SetCase{u"", -1, ""},
    SetCase{nullptr, -1, ""}));

TEST(WStringCopyOnWrite, WritersUnshareFirst)
{
    struct Writer { const char* name; void (*write)(TestWString&); const char* after; };
    const Writer writers[] = {
        {"SetAt", [](TestWString& w) { w.SetAt(1, u'z'); }, "0061 007A"},
        {"Set", [](TestWString& w) { w.Set(u"q", -1); }, "0071"},
        {"Concat", [](TestWString& w) { w.ConcatInPlace(u"c", -1); }, "0061 0062 0063"},
        {"SetUtf8", [](TestWString& w) { w.Set("x", -1); }, "0078"},
    };
    for (const Writer& wr : writers) {
        TestWString original;
        original.Set(u"ab", -1);
        TestWString copy(original);
        ASSERT_EQ(2, original.GetRefCount());
        wr.write(copy);
        EXPECT_EQ("0061 0062", Units(original)) << wr.name;
        EXPECT_EQ(wr.after, Units(copy)) << wr.name;
        EXPECT_EQ(1, original.GetRefCount()) << wr.name;
    }
}

TEST(WStringAccess, SetAtOutOfRangeWritesNothing)
{
    Zu_WString w(u'a', 2);
    w.SetAt(2, u'z');
    w.SetAt(-1, u'z');
    EXPECT_EQ("0061 0061", Units(w));
    Zu_WString empty;
    empty.SetAt(0, u'z');
    EXPECT_TRUE(empty.IsNull());
}

TEST(WStringConcat, AppendsUnitsAndItself)
{
    TestWString w;
    w.ConcatInPlace(u"ab", -1);  // a null string gets a fresh block
    EXPECT_EQ("0061 0062", Units(w));
    w.ConcatInPlace(u"cd", 1);
    EXPECT_EQ("0061 0062 0063", Units(w));
    w.ConcatInPlace(u"", -1);
    w.ConcatInPlace(nullptr, 3);
    w.ConcatInPlace(u"x", 0);
    EXPECT_EQ("0061 0062 0063", Units(w));
    // Capacity 6 bytes holds 3 units: appending itself must move the block and still read it.
    w.ConcatInPlace(w, -1);
    EXPECT_EQ("0061 0062 0063 0061 0062 0063", Units(w));
    ExpectTerminated(w);
}

TEST(WStringUpdateLength, EndsAtFirstZeroUnit)
{
    Zu_WString w(u'a', 4);
    zu_wchar* units = reinterpret_cast<zu_wchar*>(w.GetBuffer(-1, -1));
    units[2] = 0;
    EXPECT_EQ(4, w.UpdateLength());
    EXPECT_EQ("0061 0061", Units(w));
    ExpectTerminated(w);
    units = reinterpret_cast<zu_wchar*>(w.GetBuffer(-1, -1));
    units[0] = 0;
    EXPECT_EQ(0, w.UpdateLength());
    EXPECT_TRUE(w.IsNull());
}

struct Utf8Case { const char* utf8; int n; const char* units; };

class WStringSetUtf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(WStringSetUtf8, DecodesWithSurrogatePairs)
{
    const Utf8Case& c = GetParam();
    Zu_WString w;
    w.Set(c.utf8, c.n);
    EXPECT_EQ(c.units, Units(w)) << (c.utf8 ? c.utf8 : "(null)") << " n=" << c.n;
    ExpectTerminated(w);
}

INSTANTIATE_TEST_SUITE_P(Texts, WStringSetUtf8, ::testing::Values(
    Utf8Case{"a\xC3\xA9\xE2\x82\xAC", -1, "0061 00E9 20AC"},
    Utf8Case{"\xF0\x9F\x98\x80", -1, "D83D DE00"},              // four bytes: a surrogate pair
    Utf8Case{"\xED\xA0\xBD\xED\xB8\x80", -1, "D83D DE00"},     // the pair as the string stores it
    Utf8Case{"\xF4\x8F\xBF\xBF", -1, "DBFF DFFF"},
    Utf8Case{"\xE4\xB8\x41", -1, "FFFD 0041"},                    // a broken sequence, then its byte
    Utf8Case{"\xC0\xAF", -1, "FFFD FFFD"},                         // overlong forms are refused
    Utf8Case{"\xE0\x80\xAF", -1, "FFFD FFFD FFFD"},
    Utf8Case{"\xF4\x90\x80\x80", -1, "FFFD FFFD FFFD FFFD"},     // above U+10FFFF
    Utf8Case{"\xF0\x9F\x98", -1, "FFFD"},                         // cut short at the end
    Utf8Case{"\xBF", -1, "FFFD"},
    Utf8Case{"ab\0cd", 5, "0061 0062"},                            // the text ends at a zero unit
    Utf8Case{"\0ab", 3, ""},
    Utf8Case{"abc", 0, ""},
    Utf8Case{nullptr, -1, ""},
    Utf8Case{nullptr, 3, ""}));

// UTF-16 to UTF-8 and back keeps every unit, the pair included.
TEST(WStringRoundTrip, ThroughXString)
{
    const zu_wchar units[] = {0x41, 0xE9, 0x20AC, 0xD83D, 0xDE00, 0xFFFF, 0};
    Zu_WString wide;
    wide.Set(units, -1);
    Zu_XString text(static_cast<const zu_wchar*>(wide), -1);
    EXPECT_EQ("41 C3 A9 E2 82 AC ED A0 BD ED B8 80 EF BF BF", Hex(text));
    Zu_WString back(text, text.GetLength());
    EXPECT_EQ(Units(wide), Units(back));
}

// Sizes past the int32 range leave the string as it was instead of wrapping.
TEST(WStringOverflow, HugeCountsFailCleanly)
{
    EXPECT_TRUE(Zu_WString(u'x', INT32_MAX / 2 + 1).IsNull());
    TestWString w;
    w.Set(u"ab", -1);
    w.ConcatInPlace(u"cd", INT32_MAX / 2 + 1);
    EXPECT_EQ("0061 0062", Units(w));
}

}  // namespace
