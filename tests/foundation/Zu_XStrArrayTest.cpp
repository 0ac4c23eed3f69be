// Tests of the string array's text members (Parse, Split, Match, MergeAll, RemoveDupList) and of
// attribute-list reading (ZuGetNamedValue, Zu_NamedStrArrayBase::ParseStr).
#include "foundation/Zu_XStrArrayBase.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "foundation/Zu_AttrText.h"
#include "object/Zu_HashArray.h"
#include "object/Zu_TypedArray.h"

namespace {

using Items = std::vector<std::string>;

// Copies each item by its stored length, so bytes behind an embedded zero still take part in the
// comparison.
Items ItemsOf(const Zu_XStrArrayBase& array)
{
    Items items;
    for (int32_t i = 0; i < array.GetCount(); ++i) {
        const Zu_XString& s = array.GetAt(i);
        // A null item has no data pointer, and std::string must not be built from a null pointer,
        // so it is read as an empty string.
        items.emplace_back(s.GetDataPtr() ? s.GetDataPtr() : "", size_t(s.GetLength()));
    }
    return items;
}

// Replaces the array's content. Passing the length keeps embedded zero bytes, as the "a\0b" items
// of the duplicate test need.
void Load(Zu_XStrArrayBase& array, const Items& items)
{
    array.RemoveAll();
    for (const std::string& s : items)
        array.Add(Zu_XString(s.data(), int(s.size())));
}

// An empty list and a list of one empty item both show as "[]". A comparison of shown text
// therefore needs a check of the count beside it.
std::string Show(const Items& items)
{
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i)
        out += (i ? "|" : "") + items[i];
    return out + "]";
}

// ---- Parse ----

struct ParseCase {
    // The second suite below uses this as the test name, so it must be unique there and made of
    // letters and digits only.
    const char* name;
    const char* text;
    int n;
    const char* separators;
    char escape;
    // Without drop or merge a separator stays as the first byte of the item after it. With drop it
    // is removed; with merge it is removed too and a run of separators cuts only once. Quotes
    // makes quoted text hide separators, strip takes the quotes off, and brackets makes bracketed
    // text hide separators.
    int merge, quotes, strip, drop, brackets;
    Items items;
};

// GoogleTest prints a parameter through this operator, so a failure names the case instead of
// dumping its bytes.
std::ostream& operator<<(std::ostream& os, const ParseCase& c) { return os << c.name; }

class XStrArrayParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(XStrArrayParse, SplitsIntoItems)
{
    const ParseCase& c = GetParam();
    Zu_XStrArrayBase array;
    Load(array, {"stale", "items"});  // Parse empties the array first
    const int32_t count = array.Parse(c.text, c.n, c.separators, c.escape, c.merge, c.quotes, c.strip,
                                      c.drop, c.brackets);
    // The returned count and the array's content are checked separately, since either could be
    // wrong alone.
    EXPECT_EQ(int32_t(c.items.size()), count);
    EXPECT_EQ(Show(c.items), Show(ItemsOf(array)));
}

// Kept separators open the next item: "a.b..c" becomes "a", ".b", ".", ".c". A leading run still
// yields one empty item when merging, but a trailing dropped separator yields none. A zero byte
// ends only its item: in "ab\0c,d" the rest up to the comma is lost and "d" is still read. A
// carriage return goes only together with a dropped line feed separator, and not when merging.
INSTANTIATE_TEST_SUITE_P(
    Separators, XStrArrayParse,
    ::testing::Values(
        ParseCase{"KeepSeparators", "a.b..c", -1, ".", 0, 0, 0, 0, 0, 0, {"a", ".b", ".", ".c"}},
        ParseCase{"Merge", "a.b..c", -1, ".", 0, 1, 0, 0, 0, 0, {"a", "b", "c"}},
        ParseCase{"Drop", "a.b..c", -1, ".", 0, 0, 0, 0, 1, 0, {"a", "b", "", "c"}},
        ParseCase{"MergeLeading", ",,a", -1, ",", 0, 1, 0, 0, 0, 0, {"", "a"}},
        ParseCase{"MergeTrailing", "a,,", -1, ",", 0, 1, 0, 0, 0, 0, {"a"}},
        ParseCase{"TrailingDropped", "a,", -1, ",", 0, 0, 0, 0, 1, 0, {"a"}},
        ParseCase{"TrailingKept", "a,", -1, ",", 0, 0, 0, 0, 0, 0, {"a", ","}},
        ParseCase{"SeveralSeparators", "a;b,c", -1, ",;", 0, 0, 0, 0, 1, 0, {"a", "b", "c"}},
        ParseCase{"NullSeparators", "a.b", -1, nullptr, 0, 0, 0, 0, 1, 0, {"a.b"}},
        ParseCase{"CountedText", "a,b,c", 3, ",", 0, 0, 0, 0, 1, 0, {"a", "b"}},
        ParseCase{"ItemEndsAtZero", "ab\0c,d", 6, ",", 0, 0, 0, 0, 1, 0, {"ab", "d"}},
        ParseCase{"CarriageReturnDroppedWithLineFeed", "a\r\nb", -1, "\n", 0, 0, 0, 0, 1, 0, {"a", "b"}},
        ParseCase{"CarriageReturnKeptOtherwise", "a\r\nb", -1, ",", 0, 0, 0, 0, 1, 0, {"a\r\nb"}},
        ParseCase{"CarriageReturnKeptWhenMerging", "a\r\nb", -1, "\n", 0, 1, 0, 0, 1, 0, {"a\r", "b"}},
        ParseCase{"EmptyText", "", -1, ",", 0, 0, 0, 0, 0, 0, {}},
        ParseCase{"NullText", nullptr, -1, ",", 0, 0, 0, 0, 0, 0, {}},
        ParseCase{"ZeroLength", "a,b", 0, ",", 0, 0, 0, 0, 0, 0, {}}));

// An escape outside quotes is removed but protects nothing, so "a\,b" still splits. Inside quotes
// it is decoded; when the quotes are kept, the backslash stays too, in front of the already
// decoded byte. The first closing bracket ends a bracketed run whatever was opened inside:
// "(a(b),c),d" splits after "(a(b)". Inside brackets, quotes and escapes are plain text.
INSTANTIATE_TEST_SUITE_P(
    QuotesEscapesBrackets, XStrArrayParse,
    ::testing::Values(
        ParseCase{"QuotedSeparator", "x,\"a,b\",y", -1, ",", '\\', 0, 1, 1, 1, 0, {"x", "a,b", "y"}},
        ParseCase{"QuotesKept", "x,'a,b'", -1, ",", '\\', 0, 1, 0, 1, 0, {"x", "'a,b'"}},
        ParseCase{"QuotesOff", "x,\"a,b\"", -1, ",", '\\', 0, 0, 0, 1, 0, {"x", "\"a", "b\""}},
        ParseCase{"QuotedEscapeStripped", "\"a\\nb\"", -1, ",", '\\', 0, 1, 1, 1, 0, {"a\nb"}},
        ParseCase{"QuotedEscapesDecoded", "\"\\r\\t\\q\\\"\"", -1, ",", '\\', 0, 1, 1, 1, 0,
                  {"\r\tq\""}},
        ParseCase{"QuotedEscapeKeptWithQuotes", "\"a\\nb\"", -1, ",", '\\', 0, 1, 0, 1, 0,
                  {"\"a\\\nb\""}},
        ParseCase{"OtherQuoteInsideQuotes", "\"it's\",b", -1, ",", 0, 0, 1, 1, 1, 0, {"it's", "b"}},
        ParseCase{"UnclosedQuote", "a,\"b,c", -1, ",", 0, 0, 1, 1, 1, 0, {"a", "b,c"}},
        ParseCase{"StrippedEmptyQuotes", "\"\"", -1, ",", 0, 0, 1, 1, 1, 0, {""}},
        ParseCase{"StrippedEmptyQuotesLast", "a,''", -1, ",", 0, 0, 1, 1, 1, 0, {"a", ""}},
        ParseCase{"EscapeDroppedOutsideQuotes", "a\\b,c", -1, ",", '\\', 0, 1, 1, 1, 0, {"ab", "c"}},
        ParseCase{"EscapeDoesNotHideSeparator", "a\\,b", -1, ",", '\\', 0, 0, 0, 1, 0, {"a", "b"}},
        ParseCase{"ExtensionList", "txt;/xml", -1, ";", '/', 1, 1, 1, 1, 0, {"txt", "xml"}},
        ParseCase{"Brackets", "f(a,b),g", -1, ",", 0, 0, 0, 0, 1, 1, {"f(a,b)", "g"}},
        ParseCase{"BracketsHideQuotesAndEscapes", "[a\"\\b,]c,{x}", -1, ",", '\\', 0, 1, 1, 1, 1,
                  {"[a\"\\b,]c", "{x}"}},
        ParseCase{"BracketsDoNotNest", "(a(b),c),d", -1, ",", 0, 0, 0, 0, 1, 1, {"(a(b)", "c)", "d"}},
        ParseCase{"BracketsOff", "f(a,b)", -1, ",", 0, 0, 0, 0, 1, 0, {"f(a", "b)"}},
        ParseCase{"UnclosedBracket", "(a,b", -1, ",", 0, 0, 0, 0, 1, 1, {"(a,b"}}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(XStrArrayHandle, ParseMakesTheObject)
{
    // The handle starts without an array of its own making, and Parse must work on it without any
    // call before.
    Zu_XStrArray list;
    EXPECT_EQ(3, list.Parse("a.b.c", -1, ".", 0, 0, 0, 0, 1, 0));
    EXPECT_EQ(3, list.GetCount());
    EXPECT_STREQ("c", list.GetAt(2));
    Zu_XStrArray copy = list;  // shares the object
    EXPECT_EQ(1, copy.Parse("x", -1, ".", 0, 0, 0, 0, 1, 0));
    // Parsing through one handle does not unshare the array. The other handle sees the new single
    // item, so code that needs the old list must copy its items first.
    EXPECT_EQ(1, list.GetCount());
}

// ---- Split and Match ----

struct RegexCase {
    // Becomes part of the test name, so it must be unique in the suite and hold only letters and
    // digits.
    const char* name;
    bool match;  // Match, else Split
    const char* text;
    int n;
    const char* pattern;
    // The options are bits: 1 ignores case, 2 lets "^" match at each line, 4 lets "." match a line
    // end, 8 allows spaces and comments in the pattern. The start is a byte offset, not a
    // character index. A maxCount of 0 means no limit; otherwise it limits matches, so Split can
    // return one piece more than it says.
    int options, start, maxCount;
    Items items;
};

std::ostream& operator<<(std::ostream& os, const RegexCase& c) { return os << c.name; }

class XStrArrayRegex : public ::testing::TestWithParam<RegexCase> {};

TEST_P(XStrArrayRegex, CollectsPiecesOrMatches)
{
    const RegexCase& c = GetParam();
    Zu_XStrArrayBase array;
    // An old item shows that a successful call replaces the content, also when nothing matches.
    Load(array, {"stale"});
    const int32_t count = c.match ? array.Match(c.text, c.n, c.pattern, c.options, c.start, c.maxCount)
                                  : array.Split(c.text, c.n, c.pattern, c.options, c.start, c.maxCount);
    EXPECT_EQ(int32_t(c.items.size()), count);
    EXPECT_EQ(Show(c.items), Show(ItemsOf(array)));
}

// Split returns the text between matches, so "1a1" gives an empty piece at both ends and a text
// without a match comes back whole. Text before the start offset is not returned: "a1b22c" from 2
// gives "b" and "c". A start equal to the length is valid and gives one empty piece. Empty matches
// neither cut nor get reported, so ",*" cuts "a,b" only at the comma.
INSTANTIATE_TEST_SUITE_P(
    Patterns, XStrArrayRegex,
    ::testing::Values(
        RegexCase{"Split", false, "a1b22c", -1, "[0-9]+", 0, 0, 0, {"a", "b", "c"}},
        RegexCase{"SplitMaxOne", false, "a1b22c", -1, "[0-9]+", 0, 0, 1, {"a", "b22c"}},
        RegexCase{"SplitMaxAboveMatches", false, "a1b", -1, "[0-9]+", 0, 0, 5, {"a", "b"}},
        RegexCase{"SplitFromStart", false, "a1b22c", -1, "[0-9]+", 0, 2, 0, {"b", "c"}},
        RegexCase{"SplitStartAtEnd", false, "a1", -1, "[0-9]", 0, 2, 0, {""}},
        RegexCase{"SplitNoMatch", false, "abc", -1, "[0-9]", 0, 0, 0, {"abc"}},
        RegexCase{"SplitMatchAtEdges", false, "1a1", -1, "[0-9]", 0, 0, 0, {"", "a", ""}},
        RegexCase{"SplitEmptyText", false, "", -1, "x", 0, 0, 0, {""}},
        RegexCase{"SplitNullText", false, nullptr, -1, "x", 0, 0, 0, {""}},
        RegexCase{"SplitCountedText", false, "a1b2c", 3, "[0-9]", 0, 0, 0, {"a", "b"}},
        RegexCase{"EmptyMatchesSkipped", false, "a,b", -1, ",*", 0, 0, 0, {"a", "b"}},
        RegexCase{"Utf8Text", false, "\xea\xb0\x80" "1\xeb\x82\x98", -1, "[0-9]", 0, 0, 0,
                  {"\xea\xb0\x80", "\xeb\x82\x98"}},
        RegexCase{"CaseSensitive", false, "aXbxc", -1, "x", 0, 0, 0, {"aXb", "c"}},
        RegexCase{"Caseless", false, "aXbxc", -1, "x", 1, 0, 0, {"a", "b", "c"}},
        RegexCase{"Extended", false, "a1b", -1, " [0-9] # digit", 8, 0, 0, {"a", "b"}},
        RegexCase{"NoCaptureNeeded", false, "a12b", -1, "(1)(2)", 0, 0, 0, {"a", "b"}},
        RegexCase{"Match", true, "a1b22c", -1, "[0-9]+", 0, 0, 0, {"1", "22"}},
        RegexCase{"MatchMaxOne", true, "a1b22c", -1, "[0-9]+", 0, 0, 1, {"1"}},
        RegexCase{"MatchNone", true, "abc", -1, "[0-9]+", 0, 0, 0, {}},
        RegexCase{"MatchEmptyPatternNeverReported", true, "abc", -1, "x*", 0, 0, 0, {}},
        RegexCase{"MultiLineOff", true, "a\nb", -1, "^.", 0, 0, 0, {"a"}},
        RegexCase{"MultiLine", true, "a\nb", -1, "^.", 2, 0, 0, {"a", "b"}},
        RegexCase{"AnyNewline", true, "a\r\nb", -1, "^.", 2, 0, 0, {"a", "b"}},
        RegexCase{"DotAllOff", true, "a\nb", -1, "a.b", 0, 0, 0, {}},
        RegexCase{"DotAll", true, "a\nb", -1, "a.b", 4, 0, 0, {"a\nb"}}),
    [](const ::testing::TestParamInfo<RegexCase>& info) { return std::string(info.param.name); });

// Input the patterns cannot answer for leaves the array as it was, so a caller can tell it from
// a text without matches.
TEST(XStrArrayRegexErrors, RefusedInputLeavesArrayUntouched)
{
    struct Case {
        const char* name;
        const char* text;
        const char* pattern;
        int start;
    };
    // The start must lie within the text and on a character boundary: 4 is past the three bytes of
    // "a1b", and 1 falls inside a three-byte character. The byte FF cannot occur in UTF-8, so that
    // text is refused before any search.
    const Case cases[] = {
        {"BadPattern", "a1b", "(", 0},
        {"NullPattern", "a1b", nullptr, 0},
        {"BadUtf8", "a\xff" "1b", "[0-9]", 0},
        {"NegativeStart", "a1b", "[0-9]", -1},
        {"StartPastEnd", "a1b", "[0-9]", 4},
        {"StartInsideCharacter", "\xea\xb0\x80" "1", "[0-9]", 1},
    };
    for (const Case& c : cases) {
        for (bool match : {false, true}) {
            Zu_XStrArrayBase array;
            Load(array, {"kept"});
            const int32_t count = match ? array.Match(c.text, -1, c.pattern, 0, c.start, 0)
                                        : array.Split(c.text, -1, c.pattern, 0, c.start, 0);
            EXPECT_EQ(0, count) << c.name << (match ? " Match" : " Split");
            // The return value 0 is the same as for a text without matches. Only the untouched
            // item tells the two apart.
            EXPECT_EQ("[kept]", Show(ItemsOf(array))) << c.name;
        }
    }
}

// "x" matches at once, then (a+)+ can divide the 40 letters in 2^39 ways before "$" fails at the
// "b", which exhausts the matcher's limit. Unlike refused input, this failure comes after work has
// begun, so the array ends up empty and the old content is gone.
TEST(XStrArrayRegexErrors, LimitEmptiesInsteadOfPartialList)
{
    // A first match, then a search that runs into the step limit.
    std::string text = "x" + std::string(40, 'a') + "b";
    for (bool match : {false, true}) {
        Zu_XStrArrayBase array;
        Load(array, {"stale"});
        const int32_t count = match ? array.Match(text.c_str(), -1, "x|(a+)+$", 0, 0, 0)
                                    : array.Split(text.c_str(), -1, "x|(a+)+$", 0, 0, 0);
        EXPECT_EQ(0, count);
        // The "x" found before the limit must not remain, or a caller would take a partial list
        // for a full one.
        EXPECT_EQ(0, array.GetCount());
    }
}

// ---- MergeAll and RemoveDupList ----

TEST(XStrArrayMerge, EachItemFollowedBySeparator)
{
    struct Case {
        Items items;
        int reverse;
        const char* separator;
        const char* merged;
    };
    // The separator follows every item, the last one included, so two items give two separators.
    // Reversing changes the order of the items, not the bytes inside them: "ab", "cd", "e" with
    // "--" gives "e--cd--ab--".
    const Case cases[] = {
        {{"a", "b"}, 0, ",", "a,b,"},
        {{"a", "b"}, 1, ",", "b,a,"},
        {{"a", "b"}, 0, nullptr, "ab"},
        {{"a", "b"}, 0, "", "ab"},
        {{"a", "", "b"}, 0, ", ", "a, , b, "},  // a null item adds nothing, its separator stays
        {{"ab", "cd", "e"}, 1, "--", "e--cd--ab--"},
        {{}, 0, ",", ""},
    };
    for (const Case& c : cases) {
        Zu_XStrArrayBase array;
        Load(array, c.items);
        Zu_XString merged = array.MergeAll(c.reverse, c.separator);
        EXPECT_STREQ(c.merged, merged) << Show(c.items) << " reverse " << c.reverse;
        // The string comparison stops at the first zero byte, so the stored length is checked on
        // its own.
        EXPECT_EQ(int(std::string(c.merged).size()), merged.GetLength());
    }
    Zu_XStrArrayBase empty;
    // With no items there is nothing to follow, so even a given separator leaves the result a null
    // string.
    EXPECT_TRUE(empty.MergeAll(0, ",").IsNull());
}

TEST(XStrArrayRemoveDup, KeepsFirstOfEach)
{
    struct Case {
        Items items;
        Items kept;
    };
    // Items are equal only if all their bytes are, over the full length: "a\0b" and "a\0c" both
    // stay although they agree up to the zero. Case and trailing spaces count as differences.
    const Case cases[] = {
        {{"a", "b", "a", "c", "b"}, {"a", "b", "c"}},
        {{"", "x", "", "x"}, {"", "x"}},  // null and empty items are equal
        {{"a", "A", "a "}, {"a", "A", "a "}},
        {{std::string("a\0b", 3), std::string("a\0c", 3), std::string("a\0b", 3)},
         {std::string("a\0b", 3), std::string("a\0c", 3)}},
        {{"only"}, {"only"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        Zu_XStrArrayBase array;
        Load(array, c.items);
        // The return value is the number of items left, not the number removed.
        EXPECT_EQ(int32_t(c.kept.size()), array.RemoveDupList()) << Show(c.items);
        EXPECT_EQ(Show(c.kept), Show(ItemsOf(array)));
    }
}

TEST(XStrArrayRemoveDup, ManyItemsKeepOrderAndShareBlocks)
{
    Zu_XStrArrayBase array;
    Zu_XString names[10];
    // Names run backwards, from "n9" to "n0", so index order and sorted order differ.
    for (int i = 0; i < 10; ++i)
        names[i].Set(("n" + std::to_string(9 - i)).c_str());
    // Since 7 and 10 share no factor, the first ten steps visit every name once, in the order 0,
    // 7, 4, 1, 8, 5, 2, 9, 6, 3. After that the cycle repeats, so each name is added 100 times and
    // the expected result is exactly this first-seen order.
    for (int i = 0; i < 1000; ++i)
        array.Add(names[(i * 7) % 10]);
    ASSERT_EQ(10, array.RemoveDupList());
    for (int i = 0; i < 10; ++i) {
        EXPECT_STREQ(names[(i * 7) % 10], array.GetAt(i)) << i;
        // One reference belongs to names and one to the item kept in the array. A higher count
        // would mean that removed duplicates still hold the block.
        EXPECT_EQ(2, names[(i * 7) % 10].GetRefCount()) << i;  // duplicates were released
    }
    array.RemoveAll();
    // Clearing the array gives back its last reference, so names is the sole owner again.
    EXPECT_EQ(1, names[0].GetRefCount());
}

// ---- ZuGetNamedValue ----

struct NamedValueCase {
    const char* text;
    int n;
    const char* name;
    // 1 if the name was found, even without a value; 0 if it is missing or its value holds a bad
    // escape. The value is null in both of the last two and also for a bare name, so only the
    // result tells them apart.
    int32_t result;
    const char* value;  // null: the value must be the null string
};

std::ostream& operator<<(std::ostream& os, const NamedValueCase& c)
{
    // Streaming a null char pointer is not allowed, so null text and null names are printed as a
    // word.
    return os << "text <" << (c.text ? c.text : "(null)") << "> name <" << (c.name ? c.name : "(null)")
              << ">";
}

class NamedValue : public ::testing::TestWithParam<NamedValueCase> {};

TEST_P(NamedValue, FindsAndDecodes)
{
    const NamedValueCase& c = GetParam();
    // The old value must not survive a failed lookup: the cases with result 0 expect a null
    // string.
    Zu_XString value("stale");
    EXPECT_EQ(c.result, ZuGetNamedValue(c.text, c.name, value, c.n));
    if (c.value)
        EXPECT_STREQ(c.value, value);
    else
        EXPECT_TRUE(value.IsNull()) << (const char*)value;
}

// Holds the three ways to write a value: in double quotes, in single quotes and bare.
const char kList[] = "id=\"x1\" name='a b' size=10";

// Quoted values are stepped over whole, escapes included: in the "t=" case the escaped quote does
// not close the value, so size=6 is still text and the answer is 7. An unclosed quote swallows the
// rest of the list, which hides the "a" behind it. A bare value ends at a quote, and a length that
// cuts off the value still finds the name.
INSTANTIATE_TEST_SUITE_P(
    Lookup, NamedValue,
    ::testing::Values(
        NamedValueCase{kList, -1, "name", 1, "a b"},
        NamedValueCase{kList, -1, "size", 1, "10"},
        NamedValueCase{kList, -1, "id", 1, "x1"},
        NamedValueCase{kList, -1, "Name", 0, nullptr},  // the first byte must match exactly
        NamedValueCase{kList, -1, "NAME", 0, nullptr},
        NamedValueCase{kList, -1, "nAME", 1, "a b"},  // the rest in any case
        NamedValueCase{kList, -1, "missing", 0, nullptr},
        NamedValueCase{kList, -1, "x1", 0, nullptr},  // values are not names
        NamedValueCase{kList, -1, "nam", 0, nullptr},
        NamedValueCase{"flag other=1", -1, "flag", 1, nullptr},
        NamedValueCase{"flag other=1", -1, "other", 1, "1"},
        NamedValueCase{"a b", -1, "b", 1, nullptr},  // the last name of the list
        NamedValueCase{"ab=1 a=2", -1, "a", 1, "2"},
        NamedValueCase{"t=\"size=5 \\\" size=6\" size=7", -1, "size", 1, "7"},
        NamedValueCase{"a = 1", -1, "a", 1, "1"},
        NamedValueCase{"\ta=\r\n'x'", -1, "a", 1, "x"},
        NamedValueCase{"a=\"\"", -1, "a", 1, nullptr},
        NamedValueCase{"a=", -1, "a", 1, nullptr},
        NamedValueCase{"a=x\"y\"", -1, "a", 1, "x"},
        NamedValueCase{"a=1 b=2", 3, "b", 0, nullptr},
        NamedValueCase{"a=1 b=2", 2, "a", 1, nullptr},
        NamedValueCase{"a=1\0b=2", 7, "b", 0, nullptr},  // the list ends at a zero byte
        NamedValueCase{"\"x\" a=1", -1, "a", 1, "1"},    // a stray quote is stepped over
        NamedValueCase{"'x a=1", -1, "a", 0, nullptr},
        NamedValueCase{"", -1, "a", 0, nullptr},
        NamedValueCase{nullptr, -1, "a", 0, nullptr},
        NamedValueCase{"a=1", -1, "", 0, nullptr},
        NamedValueCase{"a=1", -1, nullptr, 0, nullptr}));

// A hex escape needs two hex digits and an octal one three, up to 377: \101 and \x41 are both 'A',
// while \400 is 256 and fails, as do \12 and \18. Since 8 is no octal digit, \8 is just '8', like
// other unknown escapes. Entities match in any case, inside and outside quotes, but need their
// semicolon; unknown ones stay as written.
INSTANTIATE_TEST_SUITE_P(
    Decoding, NamedValue,
    ::testing::Values(
        NamedValueCase{"v=a&lt;b", -1, "v", 1, "a<b"},
        NamedValueCase{"v=\"a&amp;\" w=2", -1, "v", 1, "a&"},
        NamedValueCase{"v=&LT;&Gt;&quot;&apos;&amp;", -1, "v", 1, "<>\"'&"},
        NamedValueCase{"v=&foo;&lt", -1, "v", 1, "&foo;&lt"},
        NamedValueCase{"v='&quot;' w=1", -1, "v", 1, "\""},
        NamedValueCase{"v=\"\\x4g\"", -1, "v", 0, nullptr},
        NamedValueCase{"v=\"\\x4\"", -1, "v", 0, nullptr},
        NamedValueCase{"v=\"\\400\"", -1, "v", 0, nullptr},
        NamedValueCase{"v=\"\\12\"", -1, "v", 0, nullptr},
        NamedValueCase{"v=\"\\18\"", -1, "v", 0, nullptr},
        NamedValueCase{"v=\"a\\tb\\\"c\\\\d\\101\\x41\\x4a\\q\\'\"", -1, "v", 1, "a\tb\"c\\dAAJq'"},
        NamedValueCase{"v='\\a\\b\\f\\n\\r\\v\\8'", -1, "v", 1, "\a\b\f\n\r\v8"},
        NamedValueCase{"v=\"a\\000b\"", -1, "v", 1, "a"},  // the value ends at a decoded zero
        NamedValueCase{"v=\\x41", -1, "v", 1, "\\x41"},     // no escapes outside quotes
        NamedValueCase{"v=\"abc", -1, "v", 1, "abc"},
        NamedValueCase{"v=\"abc\\", -1, "v", 1, "abc"},
        NamedValueCase{"v='a\"b'", -1, "v", 1, "a\"b"}));

TEST(NamedValueLong, ValueLongerThanAnyScratch)
{
    const std::string longValue(5000, 'q');
    const std::string text = "a=1 big=\"" + longValue + "&lt;\" z=2";
    Zu_XString value;
    ASSERT_EQ(1, ZuGetNamedValue(text.c_str(), "big", value, -1));
    // The entity comes after 5000 plain bytes, so the comparison shows both that nothing was cut
    // and that decoding still works at the end.
    EXPECT_EQ(longValue + "<", std::string(value));
    const std::string longName(300, 'n');
    const std::string text2 = longName + "=v";
    ASSERT_EQ(1, ZuGetNamedValue(text2.c_str(), longName.c_str(), value, -1));
    EXPECT_STREQ("v", value);
}

// ---- ParseStr ----

struct ParseStrCase {
    const char* text;
    int n;
    // Counts the entries read, repeated names included, so it can exceed the number stored. A bad
    // escape makes it 0 even when entries before it were stored.
    int32_t result;
    std::vector<std::pair<std::string, const char*>> entries;  // value null: the null string
};

std::ostream& operator<<(std::ostream& os, const ParseStrCase& c)
{
    return os << "<" << (c.text ? c.text : "(null)") << ">";
}

class ParseStr : public ::testing::TestWithParam<ParseStrCase> {};

TEST_P(ParseStr, ReadsTheList)
{
    const ParseStrCase& c = GetParam();
    Zu_NamedStrArrayBase array;
    // The old item must be gone afterwards, also for null text and for a length of 0.
    array.AddItem("stale")->m_value.Set("x");  // ParseStr empties the array first
    EXPECT_EQ(c.result, array.ParseStr(c.text, c.n));
    // Must stop the test on a mismatch, because the loop uses the array's index to read the
    // expected entries.
    ASSERT_EQ(int32_t(c.entries.size()), array.GetCount());
    for (int32_t i = 0; i < array.GetCount(); ++i) {
        const Zu_NamedStr* item = array.GetAt(i);
        EXPECT_STREQ(c.entries[size_t(i)].first.c_str(), item->m_name) << i;
        if (c.entries[size_t(i)].second)
            EXPECT_STREQ(c.entries[size_t(i)].second, item->m_value) << i;
        else
            EXPECT_TRUE(item->m_value.IsNull()) << i << ": " << (const char*)item->m_value;
    }
    // Checked after every list, the empty ones too: emptying the array must leave it with at least
    // the minimum number of buckets.
    EXPECT_GE(array.GetBucketCount(), Zu_HashArrayBase::kMinBuckets);
}

// The first value of a repeated name wins: "a=1 b c='x y' a=2" returns 4 but stores three entries,
// and "a" stays "1". Names that differ in case are separate entries here, while ZuGetNamedValue
// ignores case after the first byte.
INSTANTIATE_TEST_SUITE_P(
    Lists, ParseStr,
    ::testing::Values(
        ParseStrCase{"a=1 b c='x y' a=2", -1, 4, {{"a", "1"}, {"b", nullptr}, {"c", "x y"}}},
        ParseStrCase{"A=1 a=2", -1, 2, {{"A", "1"}, {"a", "2"}}},  // names keep their case
        ParseStrCase{" a = \"q\\\"uote\"\tb='&amp;&LT;' ", -1, 2, {{"a", "q\"uote"}, {"b", "&<"}}},
        ParseStrCase{"a=x&gt;y b", -1, 2, {{"a", "x>y"}, {"b", nullptr}}},
        ParseStrCase{"a=\"\" b=", -1, 2, {{"a", nullptr}, {"b", nullptr}}},
        ParseStrCase{"a=\"x y", -1, 1, {{"a", "x y"}}},
        ParseStrCase{"a=x\"y\" b=1", -1, 2, {{"a", "x"}, {"b", "1"}}},
        ParseStrCase{"a=1", 2, 1, {{"a", nullptr}}},
        ParseStrCase{"a=1\0b=2", 7, 1, {{"a", "1"}}},
        ParseStrCase{"", -1, 0, {}},
        ParseStrCase{nullptr, -1, 0, {}},
        ParseStrCase{"a=1 b=2", 0, 0, {}}));

// A result of 0 does not mean an empty array: the entries read before a bad escape remain. \477 is
// 319, too large for a byte, while \9 is no octal escape and gives "9". Stray pieces such as a
// quoted run or "=2" are skipped without being counted, and a backslash outside quotes is an
// ordinary part of a name.
INSTANTIATE_TEST_SUITE_P(
    BadInput, ParseStr,
    ::testing::Values(
        ParseStrCase{"b=1 a=\"\\x4g\" c=2", -1, 0, {{"b", "1"}}},   // entries before the bad escape stay
        ParseStrCase{"a='\\9' b=\"\\477\"", -1, 0, {{"a", "9"}}},
        ParseStrCase{"\"x y\" a=1", -1, 1, {{"a", "1"}}},           // a stray quoted run is skipped
        ParseStrCase{"a=1 'b", -1, 1, {{"a", "1"}}},
        ParseStrCase{"a=1 =2 b", -1, 2, {{"a", "1"}, {"b", nullptr}}},  // a stray "=" names nothing
        ParseStrCase{"=", -1, 0, {}},
        ParseStrCase{"a\\=1", -1, 1, {{"a\\", "1"}}}));

TEST(ParseStrLong, NamesAndValuesOfAnyLength)
{
    const std::string name(200, 'n');
    const std::string value(3000, 'v');
    const std::string text = name + "='" + value + "' " + name + "=2 x=" + value;
    Zu_NamedStrArrayBase array;
    // Three entries are read, but the long name occurs twice, so two are stored. The lookup below
    // must then find the first value of 3000 bytes, not "2".
    EXPECT_EQ(3, array.ParseStr(text.c_str(), -1));
    ASSERT_EQ(2, array.GetCount());
    EXPECT_EQ(value, std::string(array.GetItemByName(name.c_str()).m_value));
    EXPECT_EQ(value, std::string(array.GetItemByName("x").m_value));
}

}  // namespace
