// Tests of the PCRE gate: matches and captures, the UTF-8 check, and the limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Zu_Regex.h"

// ---- matches and captures ----

namespace {
struct ExecCase {
    const char* pattern;
    int compileOptions;
    std::string subject;
    int start;
    int32_t result;
    std::vector<int> offsets;  // pairs expected on a match
};
}  // namespace

class RegexExec : public ::testing::TestWithParam<ExecCase> {};

TEST_P(RegexExec, FindsMatchAndGroups)
{
    const ExecCase& c = GetParam();
    Zu_Regex re;
    ASSERT_EQ(0, re.Compile(c.pattern, c.compileOptions)) << c.pattern;
    int pairs = int(c.offsets.size() / 2);
    std::vector<int> got(c.offsets.size() + 2, 99);
    EXPECT_EQ(c.result, re.Exec(c.subject.data(), int(c.subject.size()), c.start, 0, got.data(),
                                pairs))
        << c.pattern;
    if (c.result == 1) {
        got.resize(c.offsets.size());
        EXPECT_EQ(c.offsets, got) << c.pattern;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RegexExec, ::testing::Values(
    ExecCase{"(b+)(c)", 0, "abbcd", 0, 1, {1, 4, 1, 3, 3, 4}},
    ExecCase{"b", 0, "abcb", 2, 1, {3, 4}},                   // search starts at the offset
    ExecCase{"x", 0, "abc", 0, 0, {}},                        // no match
    ExecCase{"(a)|(b)", 0, "b", 0, 1, {0, 1, -1, -1, 0, 1}},  // a group that took no part
    ExecCase{"(a)", 0, "a", 0, 1, {0, 1, 0, 1, -1, -1}},      // more pairs than groups: unset
    ExecCase{"B", ZU_REGEX_CASELESS, "abc", 0, 1, {1, 2}},
    ExecCase{"^c", ZU_REGEX_MULTILINE, "ab\nc", 0, 1, {3, 4}},
    ExecCase{".", 0, "\xC3\xA9", 0, 1, {0, 2}},               // a dot takes a whole character
    // Stored surrogate forms (a character beyond the BMP) are accepted and matched.
    ExecCase{"\xED\xB8\x80", 0, "\xED\xA0\xBD\xED\xB8\x80", 0, 1, {3, 6}},
    ExecCase{"b", 0, std::string("a\0b", 3), 0, 1, {2, 3}}));  // zero bytes are text

TEST(RegexCompile, CaptureCountAndErrors)
{
    Zu_Regex re;
    EXPECT_EQ(-1, re.GetCaptureCount());
    ASSERT_EQ(0, re.Compile("(a)(?:b)(c)", 0));
    EXPECT_EQ(2, re.GetCaptureCount());
    ASSERT_EQ(0, re.Compile("(a)(c)", ZU_REGEX_NO_AUTO_CAPTURE));
    EXPECT_EQ(0, re.GetCaptureCount());

    EXPECT_EQ(ZU_REGEX_E_PATTERN, re.Compile("a(b", 0));
    EXPECT_FALSE(re.IsCompiled());
    EXPECT_NE(0, re.GetErrorCode());
    EXPECT_EQ(3, re.GetErrorOffset());
    EXPECT_NE(nullptr, re.GetErrorMsg());
    EXPECT_EQ(ZU_REGEX_E_ARG, re.Exec("ab", -1, 0, 0, nullptr, 0));  // nothing compiled

    EXPECT_EQ(ZU_REGEX_E_BADUTF8, re.Compile("a\xC3(", 0));
    EXPECT_EQ(1, re.GetErrorOffset());
    EXPECT_NE(nullptr, re.GetErrorMsg());
    EXPECT_EQ(ZU_REGEX_E_ARG, re.Compile(nullptr, 0));

    // A later good compile clears the error values.
    ASSERT_EQ(0, re.Compile("a", 0));
    EXPECT_EQ(0, re.GetErrorCode());
    EXPECT_EQ(nullptr, re.GetErrorMsg());
}

// A copy matches as the original did, after the original is gone.
TEST(RegexCompile, CopyMatchesWithoutTheOriginal)
{
    Zu_Regex copy;
    {
        Zu_Regex re;
        ASSERT_EQ(0, re.Compile("(?<k>\\w+)=(\\d+)|\xC3\xA9", ZU_REGEX_CASELESS));
        ASSERT_EQ(0, copy.CopyFrom(re));
        EXPECT_EQ(0, copy.CopyFrom(copy));
    }
    EXPECT_EQ(2, copy.GetCaptureCount());
    int offsets[6];
    ASSERT_EQ(1, copy.Exec("  abc=42", -1, 0, 0, offsets, 3));
    EXPECT_EQ((std::vector<int>{2, 8, 2, 5, 6, 8}), std::vector<int>(offsets, offsets + 6));
    ASSERT_EQ(1, copy.Exec("x\xC3\x89", -1, 0, 0, offsets, 1));  // caseless over UTF-8
    EXPECT_EQ(1, offsets[0]);

    Zu_Regex none;
    EXPECT_EQ(ZU_REGEX_E_ARG, copy.CopyFrom(none));
    EXPECT_FALSE(copy.IsCompiled());
    EXPECT_EQ(ZU_REGEX_E_ARG, none.CopyFrom(none));
}

TEST(RegexExecArgs, RefusesBadOffsetsAndVectors)
{
    Zu_Regex re;
    ASSERT_EQ(0, re.Compile("a", 0));
    int pair[2];
    EXPECT_EQ(ZU_REGEX_E_ARG, re.Exec("abc", 3, -1, 0, pair, 1));
    EXPECT_EQ(ZU_REGEX_E_ARG, re.Exec("abc", 3, 4, 0, pair, 1));
    EXPECT_EQ(0, re.Exec("abc", 3, 3, 0, pair, 1));  // the end is a valid start
    EXPECT_EQ(ZU_REGEX_E_ARG, re.Exec("\xC3\xA9" "a", 3, 1, 0, pair, 1));  // inside a character
    EXPECT_EQ(ZU_REGEX_E_ARG, re.Exec("abc", 3, 0, 0, nullptr, 1));
    EXPECT_EQ(ZU_REGEX_E_ARG, re.Exec(nullptr, 0, 0, 0, pair, 1));
    EXPECT_EQ(1, re.Exec("abc", 3, 0, 0, nullptr, 0));  // a match without offsets
    // Not-empty: an empty match is not reported.
    ASSERT_EQ(0, re.Compile("x*", 0));
    EXPECT_EQ(1, re.Exec("ab", 2, 0, 0, pair, 1));
    EXPECT_EQ(0, re.Exec("ab", 2, 0, ZU_REGEX_NOTEMPTY, pair, 1));
}

TEST(RegexExecArgs, ManyGroupsUseAHeapVector)
{
    std::string pattern;
    for (int i = 0; i < 40; ++i)
        pattern += "(a)";
    Zu_Regex re;
    ASSERT_EQ(0, re.Compile(pattern.c_str(), 0));
    std::string subject(40, 'a');
    std::vector<int> offsets(82, 0);
    ASSERT_EQ(1, re.Exec(subject.data(), 40, 0, 0, offsets.data(), 41));
    EXPECT_EQ(39, offsets[80]);
    EXPECT_EQ(40, offsets[81]);
}

// ---- UTF-8 check ----

namespace {
struct Utf8Case { std::string bytes; int bad; };
}  // namespace

class RegexUtf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(RegexUtf8, FindsFirstMalformedSequence)
{
    const Utf8Case& c = GetParam();
    EXPECT_EQ(c.bad, ZuFindBadUtf8(c.bytes.data(), int(c.bytes.size())));
    Zu_Regex re;
    ASSERT_EQ(0, re.Compile("a", 0));
    int pair[2];
    int32_t st = re.Exec(c.bytes.data(), int(c.bytes.size()), 0, 0, pair, 1);
    if (c.bad >= 0)
        EXPECT_EQ(ZU_REGEX_E_BADUTF8, st);
    else
        EXPECT_GE(st, 0);
}

INSTANTIATE_TEST_SUITE_P(Forms, RegexUtf8, ::testing::Values(
    Utf8Case{"abc", -1},
    Utf8Case{"a\xC3\xA9\xE2\x82\xAC", -1},
    Utf8Case{"\xF0\x9F\x98\x80", -1},          // 4-byte form
    Utf8Case{"\xED\xA0\xBD\xED\xB8\x80", -1},  // stored surrogate pair
    Utf8Case{"a\xC3", 1},                      // truncated at the end
    Utf8Case{"a\xC3" "b", 1},                  // continuation missing
    Utf8Case{"ab\x80", 2},                     // stray continuation
    Utf8Case{"\xC0\xAF", 0},                   // overlong
    Utf8Case{"\xE0\x80\xAF", 0},               // overlong 3-byte
    Utf8Case{"\xF4\x90\x80\x80", 0},           // beyond U+10FFFF
    Utf8Case{"\xFF", 0},
    // Long ASCII runs, which the check steps over by blocks.
    Utf8Case{std::string(70, 'a') + "\xFF", 70},
    Utf8Case{std::string(17, 'a') + "\x80" + std::string(40, 'b'), 17},
    Utf8Case{std::string(64, 'a') + "\xC3", 64},
    Utf8Case{std::string(40, 'a') + "\xC3\xA9" + std::string(30, 'b') + "\x80", 72},
    Utf8Case{std::string(100, 'a') + "\xE2\x82\xAC" + std::string(50, 'c'), -1}));

TEST(RegexSubject, CheckedOnceAndReused)
{
    Zu_RegexSubject good("xaxa", -1);
    EXPECT_EQ(0, good.GetStatus());
    EXPECT_EQ(4, good.GetLength());
    Zu_Regex re;
    ASSERT_EQ(0, re.Compile("a", 0));
    int pair[2];
    ASSERT_EQ(1, re.Exec(good, 2, 0, pair, 1));
    EXPECT_EQ(3, pair[0]);

    Zu_RegexSubject bad("a\xE2\x82", -1);
    EXPECT_EQ(ZU_REGEX_E_BADUTF8, bad.GetStatus());
    EXPECT_EQ(1, bad.GetBadOffset());
    EXPECT_EQ(ZU_REGEX_E_BADUTF8, re.Exec(bad, 0, 0, pair, 1));
    EXPECT_EQ(ZU_REGEX_E_ARG, Zu_RegexSubject(nullptr, 0).GetStatus());
}

// ---- limits ----

TEST(RegexLimits, CatastrophicBacktrackingEndsWithStatus)
{
    Zu_Regex re;
    ASSERT_EQ(0, re.Compile("(a+)+$", 0));
    std::string subject(40, 'a');
    subject += 'b';
    int pair[2];
    EXPECT_EQ(ZU_REGEX_E_LIMIT, re.Exec(subject.data(), int(subject.size()), 0, 0, pair, 1));
}

TEST(RegexLimits, DeepRecursionEndsWithStatus)
{
    // Each nested level of the recursive group is one more frame of PCRE's matcher.
    Zu_Regex re;
    ASSERT_EQ(0, re.Compile("^(a(?1)?b)$", 0));
    const int depth = 2000000;
    std::string subject(depth, 'a');
    subject.append(depth, 'b');
    int pair[2];
    EXPECT_EQ(ZU_REGEX_E_LIMIT, re.Exec(subject.data(), int(subject.size()), 0, 0, pair, 1));
    // A modest depth still matches.
    std::string small = std::string(50, 'a') + std::string(50, 'b');
    EXPECT_EQ(1, re.Exec(small.data(), int(small.size()), 0, 0, pair, 1));
}

TEST(RegexLimits, DeepNestingPatternIsRefused)
{
    std::string pattern(100000, '(');
    pattern += 'a';
    pattern.append(100000, ')');
    Zu_Regex re;
    EXPECT_EQ(ZU_REGEX_E_PATTERN, re.Compile(pattern.c_str(), 0));
    EXPECT_NE(nullptr, re.GetErrorMsg());
}
