// Tests of the code-page tables, the locale words and the code-page conversions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/Zu_CodePage.h"

namespace {

// Checks the code-page functions from outside: lookups between names, locales and code pages, the
// two stored locale words, and conversion between bytes and UTF-16 units. Most tests loop over a
// table of rows or take one row as a parameter, so a new case is usually one more row. The
// converters return a count without the terminating zero, 0 on failure, and the needed size when
// given a null destination with size 0. Tests that change the locale words run in a fixture that
// puts the old values back.
typedef std::basic_string<zu_wchar> WString;

// The loop variable is unsigned so that bytes above 0x7F give a valid index: 0xE9 becomes
// digits[14] and digits[9], "E9 ". The trailing blank does no harm because both sides of a
// comparison pass through here. A char pointer argument turns into a string that ends at its first
// zero byte.
std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
        out += ' ';
    }
    return out;
}

// ---- tables ----

TEST(Zu_CodePageTables, NamesToCodePages)
{
    // The whole name has to match: "utf" and "utf-8 " with its trailing blank give 0, the same
    // answer as an empty, null or unknown name.
    struct Case { const char* name; uint32_t codePage; };
    const Case cases[] = {
        {"UTF-8", 65001},       {"utf_16", 1200},      {"", 0},                {nullptr, 0},
        {"KS_C_5601-1987", 949}, {"Shift_JIS", 932},    {"Latin1", 1252},       {"iso-5022-kr", 50225},
        {"iso-2022-kr", 0},     {"hz-gb-2312", 52936}, {"ISO-8859-8-I", 38598}, {"x-unknown", 0},
        {"utf-8 ", 0},          {"utf", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.codePage, zu_findcodepage(c.name)) << (c.name ? c.name : "(null)");
}

// Code pages without an entry, such as 12000, give "ASCII" rather than null. The mapping cannot be
// reversed, since 51932 and 20932 share "euc-jp".
TEST(Zu_CodePageTables, CodePagesToCharsets)
{
    struct Case { uint32_t codePage; const char* charset; };
    const Case cases[] = {
        {1252, "iso-8859-1"}, {12000, "ASCII"},      {0, "ASCII"},     {50225, "iso-2022-kr"},
        {51932, "euc-jp"},    {20932, "euc-jp"},     {949, "euc-kr"},  {65001, "utf-8"},
        {720, "dos-720"},     {52936, "hz-gb-2312"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.charset, zu_findcharset(c.codePage)) << c.codePage;
}

TEST(Zu_CodePageTables, LocaleTags)
{
    // Letter case does not matter ("EN", "es-es_TRADNL"). A null or empty tag gives 1109, while a
    // tag that is not found gives 1024, so callers can tell the two apart.
    struct TagCase { const char* tag; uint32_t lcid; };
    const TagCase tags[] = {
        {"EN", 1033},       {"zh", 4},           {"es-ES", 1024},  {"es-es_TRADNL", 1034},
        {"sr-Cyrl", 3098},  {"ko-kr", 1042},     {"cy", 1106},     {nullptr, 1109},
        {"", 1109},         {"en-U", 1024},      {"x", 1024},      {"abcdefghijklmnopqrstuvwxyz", 1024},
    };
    for (const TagCase& c : tags)
        EXPECT_EQ(c.lcid, ZuLangToLCID(c.tag)) << (c.tag ? c.tag : "(null)");

    // An id can have an empty tag (2066), which differs from the "en" given for ids such as 9999
    // and 0. The two directions are not inverse: 3082 gives "es-ES_tradnl", but that tag leads to
    // 1034.
    struct IdCase { uint32_t lcid; const char* tag; };
    const IdCase ids[] = {
        {2066, ""}, {9999, "en"}, {0, "en"}, {1042, "ko-KR"}, {1106, "cy-GB"}, {1078, "af-ZA"},
        {1130, "yo-NG"}, {3082, "es-ES_tradnl"},
    };
    for (const IdCase& c : ids)
        EXPECT_STREQ(c.tag, ZuLCIDToLang(c.lcid)) << c.lcid;
}

TEST(Zu_CodePageTables, CodePageMappings)
{
    // The two answers are independent: 51949 has only the neutral locale 1024, yet its active code
    // page is 949. The unknown 12345 falls back to 1024 and 1252.
    struct Case { uint32_t codePage; uint32_t lcid; uint32_t active; };
    const Case cases[] = {
        {949, 1042, 949},   {850, 1024, 1252},   {862, 1024, 1256},  {1201, 1024, 65001},
        {1252, 1033, 1252}, {1257, 2087, 1257},  {28598, 1024, 1255}, {51949, 1024, 949},
        {20866, 1024, 1251}, {12345, 1024, 1252},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.lcid, ZuCPtoLCID(c.codePage)) << c.codePage;
        EXPECT_EQ(c.active, zu_activecodepage(c.codePage)) << c.codePage;
    }
}

// ---- locale words ----

class Zu_LocaleWords : public ::testing::Test {
protected:
    // Each setter returns the value it replaces, so one call both saves the old word and clears
    // it. Zero means not set, which makes the next read work out a default.
    void SetUp() override
    {
        m_codePage = ZuSetLocaleCP(0);
        m_lcid = ZuSetLCID(0);
    }
    // Runs even after a failed ASSERT. Without it a code page such as 949 would stay behind and
    // change what code page 0 means to later tests.
    void TearDown() override
    {
        ZuSetLocaleCP(m_codePage);
        ZuSetLCID(m_lcid);
    }
    uint32_t m_codePage = 0;
    uint32_t m_lcid = 0;
};

TEST_F(Zu_LocaleWords, FirstReadStoresAndDerives)
{
    EXPECT_EQ(1252u, ZuGetLocaleCP());
    // Returns 1252 and not 0 because the read before it stored the default.
    EXPECT_EQ(1252u, ZuSetLocaleCP(949));
    EXPECT_EQ(1042u, ZuGetLCID());  // derived from 949 on first read
    ZuSetLocaleCP(850);
    EXPECT_EQ(1042u, ZuGetLCID());  // stored: not derived again
    // Clearing the word makes the next read derive again, now from 850, which gives 1024. That
    // value is stored too, as the following setter shows by returning it.
    EXPECT_EQ(1042u, ZuSetLCID(0));
    EXPECT_EQ(1024u, ZuGetLCID());
    EXPECT_EQ(1024u, ZuSetLCID(1041));
    EXPECT_EQ(1041u, ZuGetLCID());
}

TEST_F(Zu_LocaleWords, CodePageZeroIsTheLocaleCodePage)
{
    ZuSetLocaleCP(949);
    zu_wchar wide[8];
    // The size passed is 7 for an array of 8, because the terminating zero is written beyond the
    // stated size.
    ASSERT_EQ(2, ZuToUnicode(wide, 7, "\xC7\xD1\xB1\xDB", 4, 0));
    EXPECT_EQ(WString(u"\uD55C\uAE00"), WString(wide));
    char bytes[8];
    ASSERT_EQ(4, ZuToAscii(bytes, 7, u"\uD55C\uAE00", -1, 0));
    EXPECT_STREQ("\xC7\xD1\xB1\xDB", bytes);
}

// ---- conversions ----

struct ConvCase {
    // Rows must convert without loss in both directions, and lengths are measured up to the first
    // zero, so neither text may contain one.
    uint32_t codePage;
    const char* bytes;
    const char16_t* text;
};

class Zu_CodePageRoundTrip : public ::testing::TestWithParam<ConvCase> {};

TEST_P(Zu_CodePageRoundTrip, BothWaysAndSizes)
{
    const ConvCase& c = GetParam();
    const std::string bytes(c.bytes);
    const WString text(c.text);
    const int byteCount = int(bytes.size());
    const int unitCount = int(text.size());

    EXPECT_EQ(unitCount, ZuToUnicode(nullptr, 0, c.bytes, byteCount, c.codePage));
    zu_wchar wide[64];
    // A nonzero mark goes where the terminator belongs, so the later check proves that the
    // conversion wrote the zero. The array therefore needs one slot more than the size passed.
    wide[unitCount] = 0xFFFF;
    ASSERT_EQ(unitCount, ZuToUnicode(wide, unitCount, c.bytes, byteCount, c.codePage));
    EXPECT_EQ(text, WString(wide, size_t(unitCount)));
    EXPECT_EQ(0, wide[unitCount]);

    EXPECT_EQ(byteCount, ZuToAscii(nullptr, 0, c.text, unitCount, c.codePage));
    char narrow[64];
    narrow[byteCount] = 'x';
    ASSERT_EQ(byteCount, ZuToAscii(narrow, byteCount, c.text, unitCount, c.codePage));
    EXPECT_EQ(Hex(bytes), Hex(std::string(narrow, size_t(byteCount))));
    EXPECT_EQ(0, narrow[byteCount]);

    // One short of the exact size fails and leaves an empty text.
    EXPECT_EQ(0, ZuToUnicode(wide, unitCount - 1, c.bytes, byteCount, c.codePage));
    // With a single unit the size passed above is 0, which leaves the destination untouched, so
    // wide[0] still holds the earlier result, 0x4E2D in the 936 row.
    if (unitCount > 1) {
        EXPECT_EQ(0, wide[0]);
    }
    EXPECT_EQ(0, ZuToAscii(narrow, byteCount - 1, c.text, unitCount, c.codePage));
    if (byteCount > 1) {
        EXPECT_EQ(0, narrow[0]);
    }
}

INSTANTIATE_TEST_SUITE_P(CodePages, Zu_CodePageRoundTrip, ::testing::Values(
    ConvCase{949, "A\xC7\xD1\xB1\xDB", u"A\uD55C\uAE00"},              // Korean
    ConvCase{1252, "\x80\xE9z", u"\u20AC\u00E9z"},
    ConvCase{1252, "\x81\x9D", u"\u0081\u009D"},                       // undefined bytes pass through
    ConvCase{932, "\x93\xFA\x96\x7B\xB1", u"\u65E5\u672C\uFF71"},      // with half-width katakana
    ConvCase{936, "\xD6\xD0", u"\u4E2D"},
    ConvCase{1251, "\xDF", u"\u042F"},
    ConvCase{50220, "\x1B$BF|\x1B(B", u"\u65E5"},                      // shift state flushed at the end
    ConvCase{65001, "\xC3\xA9\xE2\x82\xAC", u"\u00E9\u20AC"},
    ConvCase{65001, "\xED\xA0\xBD\xED\xB8\x80", u"\U0001F600"}));      // surrogates one by one

// These rows go one way only, since a '?' cannot lead back to the character it replaced.
struct LossCase {
    uint32_t codePage;
    const char16_t* text;
    const char* bytes;
};

class Zu_CodePageUnmappable : public ::testing::TestWithParam<LossCase> {};

TEST_P(Zu_CodePageUnmappable, BecomesQuestionMark)
{
    const LossCase& c = GetParam();
    const std::string expected(c.bytes);
    EXPECT_EQ(int(expected.size()), ZuToAscii(nullptr, 0, c.text, -1, c.codePage));
    char narrow[64];
    ASSERT_EQ(int(expected.size()), ZuToAscii(narrow, 63, c.text, -1, c.codePage));
    EXPECT_EQ(Hex(expected), Hex(narrow));
}

INSTANTIATE_TEST_SUITE_P(CodePages, Zu_CodePageUnmappable, ::testing::Values(
    LossCase{1252, u"a\u03A9b", "a?b"},
    LossCase{1252, u"a\U0001F600b", "a?b"},                            // one '?' per character
    LossCase{1252, u"a\xD800" u"b\xDC00", "a?b?"},                     // broken surrogates
    LossCase{1252, u"a\xD800", "a?"},                                  // cut off at the end
    LossCase{949, u"\u0E01\uD55C", "?\xC7\xD1"},
    LossCase{50220, u"\u65E5\u2603\u65E5", "\x1B$BF|\x1B(B?\x1B$BF|\x1B(B"}));  // '?' in ASCII mode

TEST(Zu_CodePageConversion, UndecodableBytes)
{
    struct Case { uint32_t codePage; const char* bytes; const char16_t* text; };
    // Some literals are split, as in "A\xFF" "B", because a hex escape takes every hex digit that
    // follows and would swallow the B.
    const Case cases[] = {
        {949, "A\xFF" "B", u"A?B"},
        {949, "A\xC7", u"A?"},                                         // cut off at the end
        {932, "\xA0z", u"?z"},
        {65001, "\xE4\xB8\x41", u"?"},                                 // the library's codec
        {65001, "a\xF0\x9F\x98\x80", u"a"},                            // 4-byte sequence dropped
    };
    for (const Case& c : cases) {
        zu_wchar wide[16];
        int n = ZuToUnicode(wide, 15, c.bytes, -1, c.codePage);
        EXPECT_EQ(WString(c.text), WString(wide, size_t(n > 0 ? n : 0))) << Hex(c.bytes);
        // Sizing must count replaced and dropped characters just as writing does, or a buffer
        // allocated from it would not fit.
        EXPECT_EQ(n, ZuToUnicode(nullptr, 0, c.bytes, -1, c.codePage)) << Hex(c.bytes);
    }
}

TEST(Zu_CodePageConversion, FailuresGiveZeroAndEmptyText)
{
    char narrow[16];
    zu_wchar wide[16];
    const uint32_t unserved[] = {720, 52936, 1200, 1201, 12345};
    for (uint32_t cp : unserved) {
        // Filling the buffer first makes the empty text checked below the work of the failed call.
        memcpy(narrow, "junk", 5);
        EXPECT_EQ(0, ZuToAscii(narrow, 15, u"abc", 3, cp)) << cp;
        EXPECT_EQ(0, narrow[0]) << cp;
        EXPECT_EQ(0, ZuToUnicode(wide, 15, "abc", 3, cp)) << cp;
        EXPECT_EQ(0, ZuToAscii(nullptr, 0, u"abc", 3, cp)) << cp;
    }
    memcpy(narrow, "junk", 5);
    EXPECT_EQ(0, ZuToAscii(narrow, 0, u"abc", 3, 1252));  // no room: nothing touched
    EXPECT_EQ('j', narrow[0]);
    EXPECT_EQ(0, ZuToAscii(narrow, -1, u"abc", 3, 1252));
    EXPECT_EQ(0, ZuToAscii(narrow, 15, nullptr, 3, 1252));
    EXPECT_EQ(0, ZuToAscii(narrow, 15, u"abc", 0, 1252));
    EXPECT_EQ(0, narrow[0]);
    EXPECT_EQ(0, ZuToUnicode(wide, 15, nullptr, -1, 1252));
    EXPECT_EQ(0, ZuToUnicode(wide, 15, "", -1, 65001));
    EXPECT_EQ(0, ZuToUnicode(wide, 0, "abc", 3, 65001));
}

// The zero ends the text and is not counted: 3, although the literals go on with "def".
TEST(Zu_CodePageConversion, NegativeLengthStopsAtZero)
{
    char narrow[16];
    EXPECT_EQ(3, ZuToAscii(narrow, 15, u"abc\0def", -1, 1252));
    EXPECT_STREQ("abc", narrow);
    zu_wchar wide[16];
    EXPECT_EQ(3, ZuToUnicode(wide, 15, "abc\0def", -1, 65001));
    EXPECT_EQ(WString(u"abc"), WString(wide));
}

TEST(Zu_CodePageConversion, Utf8DestinationSmallerThanWorstCase)
{
    // Exact fits below the codec's 3n + 1 and n + 1 worst cases.
    char narrow[5];
    // Three units could need 3 * 3 + 1 = 10 bytes, but this text takes 4 plus the zero, exactly
    // the array. A size of 3 must fail rather than cut the last character.
    EXPECT_EQ(4, ZuToAscii(narrow, 4, u"ab\u00E9", 3, 65001));
    EXPECT_EQ(Hex("ab\xC3\xA9"), Hex(narrow));
    EXPECT_EQ(0, ZuToAscii(narrow, 3, u"ab\u00E9", 3, 65001));
    zu_wchar wide[3];
    EXPECT_EQ(2, ZuToUnicode(wide, 2, "\xC3\xA9\xC3\xA9", 4, 65001));
    EXPECT_EQ(WString(u"\u00E9\u00E9"), WString(wide));
    EXPECT_EQ(0, ZuToUnicode(wide, 1, "\xC3\xA9\xC3\xA9", 4, 65001));
}

TEST(Zu_CodePageConversion, ConvCodePage)
{
    // No destination size is passed; the result is limited by the source length to len / 2 + len +
    // 1 bytes. Two bytes of 0xE9 allow 1 + 2 + 1 = 4 and need 4; a single 0x80 allows 0 + 1 + 1 =
    // 2 and needs 3, so it gives 0.
    struct Case { const char* src; int len; uint32_t srcCp; uint32_t dstCp; int32_t result; const char* dst; };
    const Case cases[] = {
        {"\xC7\xD1\xB1\xDB", -1, 949, 65001, 6, "\xED\x95\x9C\xEA\xB8\x80"},
        {"\xED\x95\x9C\xEA\xB8\x80", -1, 65001, 949, 4, "\xC7\xD1\xB1\xDB"},
        {"\x93\xFA\x96\x7B", 4, 932, 949, 4, "\xEC\xED\xDC\xE2"},
        {"\xE9\xE9", -1, 1252, 65001, 4, "\xC3\xA9\xC3\xA9"},          // exactly len / 2 + len + 1
        {"\x80", -1, 1252, 65001, 0, ""},                              // 3 bytes do not fit in 2
        {"abc", 2, 1252, 949, 2, "ab"},
        {"", -1, 1252, 65001, 0, ""},
        {"abc", -1, 720, 65001, 0, ""},
        {"abc", -1, 1252, 52936, 0, ""},
    };
    for (const Case& c : cases) {
        char dst[32];
        // Rows with result 0 expect an empty text, so the failed call has to overwrite this
        // filling.
        memcpy(dst, "junk", 5);
        EXPECT_EQ(c.result, Zu_ConvCodePage(dst, c.src, c.len, c.srcCp, c.dstCp)) << Hex(c.src);
        EXPECT_EQ(Hex(c.dst), Hex(dst)) << Hex(c.src);
    }
    char dst[8];
    // Here a null destination is a failure, not a request for the size as in the other two
    // converters.
    EXPECT_EQ(0, Zu_ConvCodePage(nullptr, "abc", -1, 1252, 1252));
    EXPECT_EQ(0, Zu_ConvCodePage(dst, nullptr, -1, 1252, 1252));
}

}  // namespace
