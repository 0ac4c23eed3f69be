// Tests of the start bytes read from a pattern, and of searches that skip to them: every result
// must be PCRE's own from the caller's start.
#include <gtest/gtest.h>
#include <pcre.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/Zu_Regex.h"
#include "foundation/Zu_RegexStart.h"

namespace {

struct StartCase {
    const char* pattern;
    int options;
    const char* bytes;  // the set, in any order; null when none is known
};

std::string SetBytes(const ZuRegexStartSet& set)
{
    std::string out;
    for (int b = 1; b < 256; ++b) {
        if (set.Has(static_cast<unsigned char>(b)))
            out += char(b);
    }
    return out;
}

std::string Sorted(std::string s)
{
    std::sort(s.begin(), s.end(), [](char a, char b) {
        return static_cast<unsigned char>(a) < static_cast<unsigned char>(b);
    });
    return s;
}

}  // namespace

class RegexStartSet : public ::testing::TestWithParam<StartCase> {};

TEST_P(RegexStartSet, ReadsTheFirstItemOrNothing)
{
    const StartCase& c = GetParam();
    ZuRegexStartSet set{};
    const bool found = ZuRegexFindStartSet(c.pattern, c.options | PCRE_UTF8, &set);
    if (!c.bytes) {
        EXPECT_FALSE(found) << c.pattern << " gave \"" << SetBytes(set) << '"';
        return;
    }
    ASSERT_TRUE(found) << c.pattern;
    EXPECT_EQ(Sorted(c.bytes), SetBytes(set)) << c.pattern;
}

INSTANTIATE_TEST_SUITE_P(Patterns, RegexStartSet, ::testing::Values(
    StartCase{"[;\n]+", 0, ";\n"},
    StartCase{"value=(\\d+)", 0, "v"},
    StartCase{"\\d+x", 0, "0123456789"},
    StartCase{"\\w", 0, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz"},
    StartCase{"[a-c_\\d]", 0, "abc_0123456789"},
    StartCase{"[]a]", 0, "]a"},                  // a ']' first is a literal
    StartCase{"[\\]\\-.]x", 0, "]-."},
    StartCase{"[a-]", 0, "a-"},
    StartCase{"[\\t\\r\\n\\f]", 0, "\t\r\n\f"},
    StartCase{"\xC3\xA9t\xC3\xA9", 0, "\xC3"},  // a non-ASCII literal: its lead byte
    StartCase{"[\xC3\xA9\xE2\x82\xAC]", 0, "\xC3\xE2"},
    StartCase{"a{2}b", 0, "a"},
    StartCase{"a+?", 0, "a"},
    StartCase{"x(?:a|b)", 0, nullptr},          // any '|' outside a class: no set
    StartCase{"a|b", 0, nullptr},
    StartCase{"[|]x", 0, "|"},                  // ...but one inside a class is a literal
    StartCase{"a*b", 0, nullptr},
    StartCase{"a?b", 0, nullptr},
    StartCase{"a{0,2}b", 0, nullptr},
    StartCase{"a{,2}b", 0, nullptr},
    StartCase{"^a", 0, nullptr},
    StartCase{".a", 0, nullptr},
    StartCase{"(a)", 0, nullptr},
    StartCase{"[^a]", 0, nullptr},
    StartCase{"\\bword", 0, nullptr},
    StartCase{"\\sx", 0, nullptr},
    StartCase{"\\1a", 0, nullptr},
    StartCase{"\\x41", 0, nullptr},
    StartCase{"[[:digit:]]", 0, nullptr},
    StartCase{"[a-\\d]", 0, nullptr},
    StartCase{"[\xC3\xA9-\xC3\xBF]", 0, nullptr},  // a non-ASCII range
    // Readings that would miss an alternative.
    StartCase{"a\\Q|\\E", 0, nullptr},
    StartCase{"a\\E*", 0, nullptr},          // PCRE drops the \E: the item is optional
    StartCase{"a\\c[|b", 0, nullptr},
    StartCase{"a(?#[)|b", 0, nullptr},
    StartCase{"a(?x)#[\n|b", 0, nullptr},
    StartCase{"a(*ACCEPT)", 0, nullptr},
    StartCase{"a(?=b)(?!c)(?<=a)(?<!d)", 0, "a"},
    // Options: caseless only without letters; extended or unknown ones give none.
    StartCase{"a", PCRE_CASELESS, nullptr},
    StartCase{"\\w", PCRE_CASELESS, nullptr},
    StartCase{"\xC3\xA9", PCRE_CASELESS, nullptr},
    StartCase{"[;,]", PCRE_CASELESS, ";,"},
    StartCase{"[;,]", PCRE_EXTENDED, nullptr},
    StartCase{"[;,]", PCRE_UCP, nullptr},
    StartCase{"[;,]", PCRE_AUTO_CALLOUT, nullptr},
    StartCase{"[;,]", PCRE_MULTILINE | PCRE_DOTALL | PCRE_NEWLINE_ANY, ";,"}));

// ---- searches that skip ----

namespace {

// PCRE's answer from the caller's start, over a checked subject: 1 with the pairs, 0, or the
// raw negative code.
int RawExec(const pcre* code, const std::string& text, int start, int options,
            std::vector<int>& pairs)
{
    std::vector<int> vector(3 * pairs.size() / 2 + 30, -1);
    const int rc = pcre_exec(code, nullptr, text.data(), int(text.size()), start,
                             options | PCRE_NO_UTF8_CHECK, vector.data(), int(vector.size()));
    if (rc < 0)
        return rc == PCRE_ERROR_NOMATCH ? 0 : rc;
    for (size_t k = 0; k < pairs.size(); ++k)
        pairs[k] = int(k / 2) < (rc == 0 ? int(pairs.size() / 2) : rc) ? vector[k] : -1;
    return 1;
}

}  // namespace

TEST(RegexStartSkip, SameAsPcreFromEveryStart)
{
    static const struct {
        const char* pattern;
        int options;
    } kPatterns[] = {
        {"[;\n]+", 0},
        {"value=(\\d+)", 0},
        {"\\d+", 0},
        {"\\w(x)?", 0},
        {"[;,]\\s*", PCRE_CASELESS},
        {"\xC3\xA9(.)", 0},
        {"[\xC3\xA9\xE2\x82\xAC]+", 0},
        {"[]a]{2}", 0},
        {";$", PCRE_MULTILINE | PCRE_NEWLINE_ANY},
        {";(?=a)", 0},
        {"a|;", 0},  // no set: the plain search
    };
    static const char* const kSubjects[] = {
        "",
        ";",
        "item1 value=42;\nitem2 value=7;\n\n;",
        "abc;;\n;x,  Y;a",
        "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC\xC3\xA9" "a",
        "no start bytes here",
        "]a]]aa",
        "x;\r\ny;\n",
        "\xED\xA0\xBD\xED\xB8\x80;a",  // a stored surrogate pair
    };
    static const int kExecOptions[] = {0, PCRE_NOTEMPTY, PCRE_ANCHORED, PCRE_NOTBOL,
                                       PCRE_NO_START_OPTIMIZE};
    for (const auto& p : kPatterns) {
        const int compileOptions = p.options | PCRE_UTF8 | PCRE_NO_UTF8_CHECK;
        const char* error = nullptr;
        int errorOffset = 0;
        pcre* raw = pcre_compile(p.pattern, compileOptions, &error, &errorOffset, nullptr);
        ASSERT_NE(nullptr, raw) << p.pattern;
        Zu_Regex re;
        ASSERT_EQ(0, re.Compile(p.pattern, p.options)) << p.pattern;
        const int pairCount = re.GetCaptureCount() + 1;
        for (const char* s : kSubjects) {
            const std::string text(s);
            Zu_RegexSubject subject(text.data(), int(text.size()));
            ASSERT_EQ(0, subject.GetStatus());
            for (int start = 0; start <= int(text.size()); ++start) {
                if ((static_cast<unsigned char>(text[size_t(start)]) & 0xC0) == 0x80)
                    continue;  // inside a character
                for (int options : kExecOptions) {
                    std::vector<int> want(size_t(2 * pairCount), -1);
                    std::vector<int> got(size_t(2 * pairCount), -1);
                    const int wantRc = RawExec(raw, text, start, options, want);
                    const int gotRc = re.Exec(subject, start, options, got.data(), pairCount);
                    ASSERT_EQ(wantRc, gotRc) << p.pattern << " on \"" << text << "\" from "
                                             << start << " with options " << options;
                    if (gotRc == 1) {
                        EXPECT_EQ(want, got)
                            << p.pattern << " on \"" << text << "\" from " << start;
                    }
                }
            }
        }
        pcre_free(raw);
    }
}

TEST(RegexStartSkip, ANewPatternKeepsNothingOfTheOldSet)
{
    // A set left from the earlier pattern would skip the ';' where the new one matches.
    const std::string text = "b;";
    int pair[2] = {-1, -1};
    Zu_Regex alternatives;
    ASSERT_EQ(0, alternatives.Compile("a|;", 0));
    Zu_Regex re;
    ASSERT_EQ(0, re.Compile("x", 0));
    ASSERT_EQ(0, re.CopyFrom(alternatives));
    ASSERT_EQ(1, re.Exec(text.data(), int(text.size()), 0, 0, pair, 1));
    EXPECT_EQ(1, pair[0]);
    ASSERT_EQ(0, re.Compile("x", 0));
    ASSERT_EQ(0, re.Compile("a|;", 0));
    ASSERT_EQ(1, re.Exec(text.data(), int(text.size()), 0, 0, pair, 1));
    EXPECT_EQ(1, pair[0]);
    // A copy of a pattern with a set searches as the original does.
    ASSERT_EQ(0, alternatives.Compile("[;\n]+", 0));
    ASSERT_EQ(0, re.CopyFrom(alternatives));
    alternatives.Free();
    ASSERT_EQ(1, re.Exec(text.data(), int(text.size()), 0, 0, pair, 1));
    EXPECT_EQ(1, pair[0]);
    EXPECT_EQ(2, pair[1]);
}
