// Tests of the ANSI string and of the code-page road between UTF-8, UTF-16 and a code page.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/Zu_AString.h"
#include "foundation/Zu_CodePage.h"
#include "foundation/Zu_WString.h"
#include "foundation/Zu_XString.h"
#include "Zu_SharedBufferCheck.h"

namespace {

class TestAString : public Zu_AString {
public:
    using Zu_AString::Zu_AString;
    using Zu_AString::ConcatInPlace;
};

// Pins the locale code page for a test and puts back what was stored.
class LocaleCodePage {
public:
    explicit LocaleCodePage(uint32_t cp) : m_saved(ZuSetLocaleCP(cp)) {}
    ~LocaleCodePage() { ZuSetLocaleCP(m_saved); }

private:
    uint32_t m_saved;
};

TEST(AStringConstruct, RepeatedByte)
{
    Zu_AString a('a', 3);
    EXPECT_STREQ("aaa", a);
    EXPECT_EQ(3, a.GetLength());
    ExpectTerminated(a);
    EXPECT_TRUE(Zu_AString('a', 0).IsNull());
    EXPECT_TRUE(Zu_AString(char(0), 4).IsNull());
    EXPECT_TRUE(Zu_AString::_ZuNullString.IsNull());
    EXPECT_STREQ("", Zu_AString());
    EXPECT_TRUE(Zu_AString('a', INT32_MAX).IsNull());  // past the largest block: nothing made
}

TEST(AStringAccess, BytesInRangeOnly)
{
    Zu_AString a;
    a.Set("ab", -1);
    EXPECT_EQ('b', a.GetAt(1));
    EXPECT_EQ(0, a.GetAt(2));
    EXPECT_EQ(0, a.GetAt(-1));
    a.SetAt(2, 'x');
    a.SetAt(-1, 'x');
    EXPECT_STREQ("ab", a);
    a.SetAt(0, 'z');
    EXPECT_STREQ("zb", a);
}

TEST(AStringSet, BytesAsTheyAre)
{
    Zu_AString a;
    a.Set("\xE9\xFF", -1);  // not UTF-8: kept as bytes
    EXPECT_EQ("E9 FF", Hex(a));
    a.Set("abc", 0);
    EXPECT_TRUE(a.IsNull());
    a.Set("abc", 2);
    EXPECT_STREQ("ab", a);
    a.Set(nullptr, -1);
    EXPECT_TRUE(a.IsNull());
    a.Set("abcd", -1);
    a.Set(static_cast<const char*>(a) + 1, 2);  // a source inside the own text
    EXPECT_STREQ("bc", a);
}

TEST(AStringCopyOnWrite, WritersUnshareFirst)
{
    struct Writer { const char* name; void (*write)(TestAString&); const char* after; };
    const Writer writers[] = {
        {"SetAt", [](TestAString& a) { a.SetAt(0, 'z'); }, "zb"},
        {"Set", [](TestAString& a) { a.Set("q", -1); }, "q"},
        {"Concat", [](TestAString& a) { a.ConcatInPlace("cd", 1); }, "abc"},
        {"SetCodePage", [](TestAString& a) { a.Set(1252u, "\xC3\xA9", -1); }, "\xE9"},
    };
    for (const Writer& w : writers) {
        TestAString original;
        original.Set("ab", -1);
        TestAString copy(original);
        w.write(copy);
        EXPECT_STREQ("ab", original) << w.name;
        EXPECT_STREQ(w.after, copy) << w.name;
        EXPECT_EQ(1, original.GetRefCount()) << w.name;
    }
}

TEST(AStringConcat, AppendsBytesAndItself)
{
    TestAString a;
    a.ConcatInPlace("abcd", -1);
    a.ConcatInPlace("", -1);
    a.ConcatInPlace(nullptr, 2);
    a.ConcatInPlace("x", 0);
    EXPECT_STREQ("abcd", a);
    a.ConcatInPlace(a, a.GetLength());  // capacity 6: the block moves while its text is read
    EXPECT_STREQ("abcdabcd", a);
    ExpectTerminated(a);
}

// UTF-8 text to a code page: Zu_XString::ConvertCodePageTo and Zu_AString::Set(codePage, ...).
struct ToCodePageCase { const char* utf8; int n; unsigned int codePage; const char* bytes; };

class ToCodePage : public ::testing::TestWithParam<ToCodePageCase> {};

TEST_P(ToCodePage, ConvertsThroughUtf16)
{
    const ToCodePageCase& c = GetParam();
    Zu_XString text(c.utf8, c.n);
    Zu_AString converted = text.ConvertCodePageTo(c.codePage);
    EXPECT_EQ(c.bytes, Hex(converted)) << c.utf8 << " -> " << c.codePage;
    ExpectTerminated(converted);

    Zu_AString direct(c.codePage, c.utf8, c.n);
    EXPECT_EQ(c.bytes, Hex(direct)) << c.utf8 << " -> " << c.codePage;
}

INSTANTIATE_TEST_SUITE_P(CodePages, ToCodePage, ::testing::Values(
    ToCodePageCase{"a\xC3\xA9", -1, 1252, "61 E9"},
    ToCodePageCase{"\xE2\x82\xAC", -1, 1252, "80"},                 // euro sign
    ToCodePageCase{"\xE4\xB8\x80", -1, 1252, "3F"},                 // not in the code page
    ToCodePageCase{"\xEA\xB0\x80", -1, 949, "B0 A1"},               // two bytes a character
    ToCodePageCase{"\xE6\x97\xA5", -1, 932, "93 FA"},
    ToCodePageCase{"a\xC3\xA9", -1, 65001, "61 C3 A9"},
    ToCodePageCase{"\xFF\xFE", -1, 65001, "FF FE"},                 // 65001 keeps the bytes
    ToCodePageCase{"a\xC3\xA9", -1, 12345, ""},                     // unknown code page
    ToCodePageCase{"", -1, 1252, ""}));

// Text in a code page to UTF-8: Zu_XString::Set(codePage, ...).
struct FromCodePageCase { const char* bytes; int n; unsigned int codePage; const char* utf8; };

class FromCodePage : public ::testing::TestWithParam<FromCodePageCase> {};

TEST_P(FromCodePage, ConvertsThroughUtf16)
{
    const FromCodePageCase& c = GetParam();
    Zu_XString text;
    text.Set(c.codePage, c.bytes, c.n);
    EXPECT_EQ(c.utf8, Hex(text)) << c.codePage;
    ExpectTerminated(text);
}

INSTANTIATE_TEST_SUITE_P(CodePages, FromCodePage, ::testing::Values(
    FromCodePageCase{"a\xE9", 2, 1252, "61 C3 A9"},
    FromCodePageCase{"a\xE9" "b", 2, 1252, "61 C3 A9"},
    FromCodePageCase{"\xB0\xA1", -1, 949, "EA B0 80"},
    FromCodePageCase{"\xF0\x9F\x98\x80", -1, 65001, "ED A0 BD ED B8 80"},  // a pair, unit by unit
    FromCodePageCase{"a\xE9", 0, 1252, ""},
    FromCodePageCase{nullptr, -1, 1252, ""},
    FromCodePageCase{"a\xE9", 2, 12345, ""}));                    // unknown code page: empty

TEST(CodePageLocale, ZeroMeansLocaleCodePage)
{
    LocaleCodePage pinned(949);
    Zu_XString text;
    text.Set(0u, "\xB0\xA1", -1);
    EXPECT_EQ("EA B0 80", Hex(text));
    EXPECT_EQ("B0 A1", Hex(text.ConvertCodePageTo(0)));
}

TEST(XStringConvertCodePageFrom, KeepsUtf8BytesOrConverts)
{
    Zu_XString text;
    EXPECT_EQ(3, text.ConvertCodePageFrom("\xFF\x41\xC3", 3, 65001));  // invalid UTF-8 kept
    EXPECT_EQ("FF 41 C3", Hex(text));
    EXPECT_EQ(3, text.ConvertCodePageFrom("a\xE9\0b", -1, 1252));      // up to the zero
    EXPECT_EQ("61 C3 A9", Hex(text));
    EXPECT_EQ(0, text.ConvertCodePageFrom(nullptr, 3, 1252));
    EXPECT_TRUE(text.IsNull());
}

TEST(AStringConvertCodePageFrom, RecodesBetweenCodePages)
{
    Zu_AString a;
    EXPECT_EQ(3, a.ConvertCodePageFrom(949, "\xB0\xA1z", 3, 949));  // same code page: copied
    EXPECT_EQ("B0 A1 7A", Hex(a));
    EXPECT_EQ(1, a.ConvertCodePageFrom(1252, "\xC3\xA9", 2, 65001));
    EXPECT_EQ("E9", Hex(a));
    EXPECT_EQ(2, a.ConvertCodePageFrom(65001, "\xE9", 1, 1252));
    EXPECT_EQ("C3 A9", Hex(a));
    EXPECT_EQ(2, a.ConvertCodePageFrom(949, "\xE2\x82\xAC", -1, 65001));
    EXPECT_EQ("A2 E6", Hex(a));
    EXPECT_EQ(0, a.ConvertCodePageFrom(949, nullptr, 3, 1252));
    EXPECT_TRUE(a.IsNull());
}

// A character outside the Basic Multilingual Plane lives in a Zu_XString as two 3-byte
// sequences; every road keeps the pair.
TEST(CodePageSurrogates, PairSurvivesEveryRoad)
{
    const char* stored = "\xED\xA0\xBD\xED\xB8\x80";  // U+1F600 as D83D DE00, unit by unit
    Zu_WString wide("\xF0\x9F\x98\x80", -1);
    ASSERT_EQ(4, wide.GetLength());
    EXPECT_EQ(0xD83D, wide.GetAt(0));
    EXPECT_EQ(0xDE00, wide.GetAt(1));

    Zu_XString text(static_cast<const zu_wchar*>(wide), -1);
    EXPECT_EQ("ED A0 BD ED B8 80", Hex(text));

    Zu_WString back(stored, -1);  // the stored form reads back as the same pair
    EXPECT_EQ(0xD83D, back.GetAt(0));
    EXPECT_EQ(0xDE00, back.GetAt(1));
    EXPECT_EQ(4, back.GetLength());

    EXPECT_EQ("ED A0 BD ED B8 80", Hex(text.ConvertCodePageTo(65001)));
    // A code page without the character gives '?' and no stray bytes.
    Zu_AString ansi = text.ConvertCodePageTo(1252);
    ASSERT_FALSE(ansi.IsEmpty());
    for (int i = 0; i < ansi.GetLength(); ++i)
        EXPECT_EQ('?', ansi.GetAt(i));
}

}  // namespace
