// Tests of the byte-string helpers: null tolerance, trimming, padding, search, replace, brackets.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/Zu_StrUtil.h"

// ---- null and empty arguments ----

TEST(StrUtilNull, NullArgumentsGiveTheirFixedResults)
{
    char buf[8] = "xyz";
    EXPECT_EQ(0, zu_strlen_safe(nullptr));
    EXPECT_EQ(nullptr, zu_strcpy_safe(nullptr, "a"));
    EXPECT_EQ(buf, zu_strcpy_safe(buf, nullptr));
    EXPECT_STREQ("", buf);
    // The null source above has emptied buf, so it is filled again before the next call that must
    // change it.
    std::strcpy(buf, "xyz");
    EXPECT_EQ(nullptr, zu_strncpy_safe(nullptr, "a", 1));
    zu_strncpy_safe(buf, nullptr, 3);
    EXPECT_EQ(0, buf[0]);
    std::strcpy(buf, "xyz");
    EXPECT_EQ(buf, zu_strcat_safe(buf, nullptr));
    EXPECT_EQ(nullptr, zu_strcat_safe(nullptr, "a"));
    EXPECT_STREQ("xyz", buf);
    zu_memcpy_safe(nullptr, buf, 3);
    zu_memcpy_safe(buf, nullptr, 3);
    // Source and destination are the same block here, so the text must come through unchanged; the
    // calls with a null on one side must not touch buf either.
    zu_memmove_safe(buf, buf, 3);
    zu_memmove_safe(nullptr, buf, 3);
    EXPECT_STREQ("xyz", buf);
    EXPECT_EQ(buf, zu_strstr_safe(buf, nullptr));
    EXPECT_EQ(nullptr, zu_strstr_safe(nullptr, "a"));
    // A null gives 0 here, the same value as a match at the start, whereas zu_strchr_index answers
    // a null text with -1. Callers of zu_strpos cannot tell the two cases apart by the result.
    EXPECT_EQ(0, zu_strpos(nullptr, "a"));
    EXPECT_EQ(0, zu_strpos("a", nullptr));
    EXPECT_EQ(-1, zu_strchr_index(nullptr, 'a'));
    EXPECT_EQ(nullptr, zu_skipspace(nullptr, 3));
    EXPECT_EQ(0, zu_findskip(nullptr, 3));
    EXPECT_EQ(0, zu_findrskip(nullptr, 3));
    EXPECT_EQ(0, zu_ltrim(nullptr));
    EXPECT_EQ(0, zu_rtrim(nullptr));
    EXPECT_EQ(0, zu_trim(nullptr));
    EXPECT_EQ(0, zu_lpad(nullptr, '0', 5));
    EXPECT_EQ(0, zu_rpad(nullptr, '0', 5));
    EXPECT_EQ(0, zu_packstr(nullptr, "-"));
    EXPECT_EQ(nullptr, zu_right("abc", 2, nullptr));
    // This empties buf, and it stays empty for the zu_stristr checks below: an empty or null
    // search text is found at the start even of an empty text.
    EXPECT_STREQ("", zu_right(nullptr, 2, buf));
    EXPECT_EQ(nullptr, zu_substr("abc", 0, 2, nullptr));
    EXPECT_STREQ("", zu_substr(nullptr, 0, 2, buf));
    EXPECT_EQ(nullptr, zu_stristr(nullptr, "a"));
    EXPECT_EQ(buf, zu_stristr(buf, ""));
    EXPECT_EQ(buf, zu_stristr(buf, nullptr));
    zu_strrev(nullptr);
    EXPECT_EQ(0, zu_countstr(nullptr, "a"));
    EXPECT_EQ(0, zu_countstr("aaa", ""));
    EXPECT_EQ(0, zu_countstr("aaa", nullptr));
    EXPECT_EQ(nullptr, zu_replace(nullptr, "a", "b"));
    EXPECT_EQ(-1, zu_findbrace(nullptr, 0));
    EXPECT_EQ(0, zu_trimbrace(nullptr, 1));
}

// Expected results for one pair: cmp with case counted, icmp with case ignored, each given as -1,
// 0 or 1.
struct CompareCase { const char* a; const char* b; int cmp; int icmp; };

class StrUtilCompare : public ::testing::TestWithParam<CompareCase> {};

TEST_P(StrUtilCompare, NullAsEmpty)
{
    const CompareCase& c = GetParam();
    auto sign = [](int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
    // The result is compared without sign(), so zu_nullstrcmp must return exactly -1, 0 or 1; the
    // other three need only the right sign.
    EXPECT_EQ(c.cmp, zu_nullstrcmp(c.a, c.b));
    EXPECT_EQ(c.icmp, sign(zu_nullstricmp(c.a, c.b)));
    EXPECT_EQ(c.icmp, sign(zu_nullstrnicmp(c.a, c.b, 100)));
    EXPECT_EQ(c.cmp, sign(zu_safestrncmp(c.a, c.b, 100)));
}

// "abc" against "ABC" gives 1 with case counted, since 'a' is 0x61 and 'A' is 0x41, and 0 without.
// Byte 0xE9 is 233 when unsigned and sorts after 'a' (97); as a signed char it would be -23 and
// sort before it.
INSTANTIATE_TEST_SUITE_P(Pairs, StrUtilCompare, ::testing::Values(
    CompareCase{nullptr, "", 0, 0}, CompareCase{nullptr, nullptr, 0, 0},
    CompareCase{"", "a", -1, -1}, CompareCase{"a", nullptr, 1, 1},
    CompareCase{"abc", "ABC", 1, 0}, CompareCase{"abc", "abd", -1, -1},
    CompareCase{"\xE9", "a", 1, 1},  // bytes unsigned
    CompareCase{"ab", "abc", -1, -1}));

TEST(StrUtilCompare, BoundedForms)
{
    // The first five letters agree apart from case. With a bound of 7 the comparison also reaches
    // 'w' against 't' at index 6 and must differ.
    EXPECT_EQ(0, zu_nullstrnicmp("HELLO world", "hello there", 5));
    EXPECT_NE(0, zu_nullstrnicmp("HELLO world", "hello there", 7));
    EXPECT_EQ(0, zu_safestrncmp("abcX", "abcY", 3));
    EXPECT_NE(0, zu_safestrncmp("Abc", "abc", 3));
    EXPECT_EQ(0, zu_nullstrnicmp("", nullptr, 3));
}

// ---- blanks ----

TEST(StrUtilBlanks, SkipAndTrim)
{
    // Only the leading run counts: a space and a tab give 2, and the blanks behind the x are left
    // out.
    EXPECT_EQ(2, zu_findskip(" \tx   ", 6));
    EXPECT_EQ(4, zu_findrskip("    ", 4));
    EXPECT_EQ(2, zu_findrskip("ab \n", 4));
    EXPECT_EQ(0, zu_findskip("\v\fx", 3));  // vertical tab and form feed are not blanks
    const char* text = " \r\nab";
    EXPECT_EQ(text + 3, zu_skipspace(text, 5));
    // The length bounds the skip: the third character is a blank too, but with a length of 2 the
    // result stops at text + 2.
    EXPECT_EQ(text + 2, zu_skipspace(text, 2));
    EXPECT_EQ(text, zu_skipspace(text, 0));

    struct { const char* in; const char* out; int len; } cases[] = {
        {"  abc\t\n", "abc", 3}, {"    ", "", 0}, {"abc", "abc", 3}, {"", "", 0}, {"\r a b \r", "a b", 3},
    };
    for (const auto& c : cases) {
        char buf[32];
        std::strcpy(buf, c.in);
        EXPECT_EQ(c.len, zu_trim(buf)) << c.in;
        EXPECT_STREQ(c.out, buf) << c.in;
    }
    char buf[16] = "   ";
    EXPECT_EQ(0, zu_rtrim(buf));
    std::strcpy(buf, "  ab ");
    // zu_ltrim answers with minus the number of characters it took off, here two spaces, and not
    // with the new length as zu_trim does.
    EXPECT_EQ(-2, zu_ltrim(buf));
    EXPECT_STREQ("ab ", buf);
}

TEST(StrUtilPad, LeftAndRight)
{
    char buf[16] = "42";
    // The last argument is the total width, not the number of fill characters: "42" at width 5
    // gets three zeros.
    EXPECT_EQ(5, zu_lpad(buf, '0', 5));
    EXPECT_STREQ("00042", buf);
    std::strcpy(buf, "42");
    EXPECT_EQ(2, zu_lpad(buf, '0', 2));
    EXPECT_STREQ("42", buf);
    EXPECT_EQ(5, zu_rpad(buf, '.', 5));
    EXPECT_STREQ("42...", buf);
    // A width below the present length does not cut the text; the five characters stay and their
    // count is returned.
    EXPECT_EQ(5, zu_rpad(buf, '.', 3));
}

TEST(StrUtilPieces, PackRightSubstr)
{
    char buf[32] = "a b-c d";
    // Blanks go as well as the '-' passed in, which leaves the four letters. With null in its
    // place, as below, only the blanks go and the '-' stays.
    EXPECT_EQ(4, zu_packstr(buf, "-"));
    EXPECT_STREQ("abcd", buf);
    std::strcpy(buf, " x\ty- ");
    EXPECT_EQ(3, zu_packstr(buf, nullptr));
    EXPECT_STREQ("xy-", buf);

    // A start at or past the end gives an empty text, and a count that runs past the end is
    // clipped: start 3 with count 9 leaves "lo".
    struct { int start; int count; const char* out; } subs[] = {
        {1, 3, "ell"}, {5, 1, ""}, {9, 1, ""}, {1, 0, ""}, {3, 9, "lo"}, {0, 5, "hello"},
    };
    for (const auto& c : subs) {
        char dst[16];
        // The fill leaves no zero byte in dst, so a result without its own terminator would run on
        // into the Z's and fail the comparison.
        std::memset(dst, 'Z', sizeof dst);
        EXPECT_STREQ(c.out, zu_substr("hello", c.start, c.count, dst)) << c.start << "," << c.count;
    }
    char dst[16];
    EXPECT_STREQ("lo", zu_right("hello", 2, dst));
    EXPECT_STREQ("hello", zu_right("hello", 9, dst));
    EXPECT_STREQ("", zu_right("hello", 0, dst));
}

// ---- search, count, replace ----

TEST(StrUtilSearch, CaselessFindAndCount)
{
    const char* s = "HelloWorld";
    EXPECT_EQ(s + 5, zu_stristr(s, "wor"));
    EXPECT_EQ(s + 5, zu_stristr(s, "w"));
    // The 'l' at index 2 is followed by another 'l', so the search has to take up again at index 3
    // to find "lo".
    EXPECT_EQ(s + 3, zu_stristr(s, "LO"));
    EXPECT_EQ(s + 5, zu_stristr(s, "WORLD"));
    EXPECT_EQ(nullptr, zu_stristr(s, "worlds"));
    EXPECT_EQ(nullptr, zu_stristr("ab", "abc"));
    EXPECT_EQ(s + 1, zu_stristr(s, "ELLOW"));

    // Matches do not overlap: "aaaa" holds "aa" at 0 and 2, not three times, and a fifth 'a' left
    // over adds nothing.
    EXPECT_EQ(2, zu_countstr("aaaa", "aa"));
    EXPECT_EQ(2, zu_countstr("aaaaa", "aa"));
    EXPECT_EQ(0, zu_countstr("abc", "x"));
    EXPECT_EQ(3, zu_strpos("abcdef", "def"));
    EXPECT_GT(0, zu_strpos("abc", "x"));
    EXPECT_EQ(2, zu_strchr_index("abc", 'c'));
    EXPECT_EQ(-1, zu_strchr_index("abc", 'x'));

    // Despite its name, zu_strrev swaps the case of each letter in place; the order stays and the
    // digit is untouched.
    char buf[8] = "Ab1c";
    zu_strrev(buf);
    EXPECT_STREQ("aB1C", buf);
}

// Copies the text with its terminator into a block from ZuMemAlloc. zu_replace may hand back a
// different block, so its input cannot be a literal or a local array, and the result is released
// with ZuMemFree.
static char* PoolText(const char* text)
{
    size_t n = std::strlen(text) + 1;
    char* block = static_cast<char*>(ZuMemAlloc(n));
    std::memcpy(block, text, n);
    return block;
}

TEST(StrUtilReplace, ReplacesEveryOccurrence)
{
    struct { const char* in; const char* from; const char* to; const char* out; } cases[] = {
        {"aXbXc", "X", "YY", "aYYbYYc"},   // longer: the block may move
        {"aXXbXXc", "XX", "Y", "aYbYc"},   // shorter: in place
        {"aXbXc", "X", nullptr, "abc"},    // null to: removed
        {"aaaa", "aa", "b", "bb"},
        {"XXX", "X", "", ""},
        {"abc", "abc", "abc", "abc"},
        {"abc", "x", "y", "abc"},          // no occurrence: unchanged
        {"abc", "", "y", "abc"},
        {"abc", nullptr, nullptr, "abc"},
    };
    for (const auto& c : cases) {
        char* s = PoolText(c.in);
        // From here on only r is used and freed: when the text grows, s may no longer be the valid
        // block.
        char* r = zu_replace(s, c.from, c.to);
        ASSERT_NE(nullptr, r) << c.in;
        EXPECT_STREQ(c.out, r) << c.in << " " << (c.from ? c.from : "null");
        ZuMemFree(r);
    }
}

TEST(StrUtilReplace, EmptyTextIsGivenBack)
{
    // The caller replaces its pointer with the result: an empty text must not be lost.
    char* s = PoolText("");
    char* r = zu_replace(s, "a", "b");
    EXPECT_EQ(s, r);
    ZuMemFree(r);
}

// ---- brackets and quotes ----

struct BraceCase { std::string text; int pos; int close; };

class StrUtilFindBrace : public ::testing::TestWithParam<BraceCase> {};

TEST_P(StrUtilFindBrace, FindsClosingByte)
{
    const BraceCase& c = GetParam();
    EXPECT_EQ(c.close, zu_findbrace(c.text.c_str(), c.pos)) << c.text;
}

// In (a")"b) the bracket at index 3 stands inside quotes and is passed over, so the closing one is
// at 6. In [a]b] the first ']' already closes, at 2. Within quotes a backslash hides the quote
// after it, and -1 means that no closing byte was found.
INSTANTIATE_TEST_SUITE_P(Texts, StrUtilFindBrace, ::testing::Values(
    BraceCase{"(a(b)c)", 0, 6}, BraceCase{"(a\")\"b)", 0, 6}, BraceCase{"\"a\\\"b\"", 0, 5},
    BraceCase{"(abc", 0, -1}, BraceCase{"x(y)", 1, 3}, BraceCase{"abc", 0, -1},
    BraceCase{"{a[b]}", 0, 5}, BraceCase{"[a]b]", 0, 2}, BraceCase{"'a\"b'", 0, 4},
    BraceCase{"(\\)", 0, 2},            // a backslash outside quotes is ordinary
    BraceCase{"(\"a\\", 0, -1},         // backslash at the end inside quotes
    BraceCase{"\"ab\\", 0, -1},
    BraceCase{"(ab)", 9, -1}, BraceCase{"(ab)", -1, -1}));  // outside the text

struct TrimBraceCase { std::string text; int unescape; std::string out; };

class StrUtilTrimBrace : public ::testing::TestWithParam<TrimBraceCase> {};

TEST_P(StrUtilTrimBrace, StripsOnePair)
{
    const TrimBraceCase& c = GetParam();
    char buf[64];
    std::strcpy(buf, c.text.c_str());
    // The return value is the length of what is left in buf, after both the outer pair and
    // anything behind it are gone.
    EXPECT_EQ(int(c.out.size()), zu_trimbrace(buf, c.unescape)) << c.text;
    EXPECT_EQ(c.out, std::string(buf)) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Texts, StrUtilTrimBrace, ::testing::Values(
    TrimBraceCase{"  (abc)def  ", 0, "abc"}, TrimBraceCase{"(abc", 0, "abc"},
    TrimBraceCase{"\"a\\tb\"", 1, "a\tb"}, TrimBraceCase{"\"a\\tb\"", 0, "a\\tb"},
    TrimBraceCase{"'a\\'b' x", 1, "a'b"}, TrimBraceCase{"'a\\'b'", 0, "a\\"},
    TrimBraceCase{"\"n\\n\\r\\q\"", 1, "n\n\rq"}, TrimBraceCase{"\"ab\\", 1, "ab"},
    TrimBraceCase{"\"", 1, ""}, TrimBraceCase{"\"abc", 0, "abc"},
    TrimBraceCase{" plain ", 0, "plain"}, TrimBraceCase{"   ", 0, ""},
    TrimBraceCase{"{ [x] }", 0, " [x] "}));
