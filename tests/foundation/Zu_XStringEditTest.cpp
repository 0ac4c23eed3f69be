// Tests of the search, trimming, replacement, insertion, deletion and piece members of Zu_XString.
#include <gtest/gtest.h>

#include <string>

#include "foundation/Zu_XString.h"

namespace {

// Tables of cases drive four parameterized tests: searching, trimming, editing and cutting pieces.
// Each case carries a lambda without captures that calls one member, so a single test body serves
// its whole table. The bodies build the string from an explicit byte count, run the lambda, and
// compare the returned value or the raw bytes; apart from the search test they also compare the
// null state. The trim and edit bodies work on a copy that starts out sharing its block with the
// original, then check that the original kept its bytes. The members ending in W take positions
// and counts in characters, the others in bytes.
std::string Bytes(const Zu_XString& s)
{
    // The explicit length keeps zero bytes inside the text, which a std::string built from the
    // pointer alone would cut off. A null string has length 0 and so comes out as an empty
    // std::string, which is why the tests check IsNull separately.
    return std::string(static_cast<const char*>(s), size_t(s.GetLength()));
}

Zu_XString Make(const std::string& bytes)
{
    // Passing the size keeps embedded zero bytes, as the six bytes of "ab \0cd" need. An empty
    // argument produces a null string, and the cases named "null" depend on that.
    return Zu_XString(bytes.data(), int(bytes.size()));
}

// The literal is split because a hex escape takes as many hex digits as follow, so "bc" would be
// read into \xA9. The text has 5 bytes but 4 characters: b stands at byte 3 and at character 2.
const std::string kEacute = "a\xC3\xA9" "bc";  // a, e acute, b, c

}  // namespace

// ---- search ----

namespace {
// The member under test is a plain function pointer, so the lambdas in the tables must not capture
// anything. The result is a position in the unit the called member uses, or -1.
struct SearchCase { const char* name; std::string text; int (*search)(const Zu_XString&); int result; };
}  // namespace

// Holds no state. Two tables feed the same test body, and their prefixes, Bytes and Units, tell
// the cases apart in the test names.
class XStringSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(XStringSearch, GivesPositionOrMinusOne)
{
    const SearchCase& c = GetParam();
    Zu_XString s = Make(c.text);
    // The name goes into the failure message because neither the text nor a function pointer shows
    // which member was called with which arguments.
    EXPECT_EQ(c.result, c.search(s)) << c.name;
}

// Find moves a negative start up to 0 and finds an empty part at the start itself, so 1 in "abc",
// but a null string or null part gives -1. The end given to ReverseFind is exclusive and limits
// where a match may begin, not where it stops. In "abcabc", end 4 rules out the "bc" at 4 and
// gives 1; end 2 still accepts the "bc" at 1 although it runs through byte 2; end 0 leaves no
// place to begin. An end of -1 or past the length means the whole text.
INSTANTIATE_TEST_SUITE_P(Bytes, XStringSearch, ::testing::Values(
    SearchCase{"find from 0", "abcabc", [](const Zu_XString& s) { return s.Find("bc", 0); }, 1},
    SearchCase{"find from 2", "abcabc", [](const Zu_XString& s) { return s.Find("bc", 2); }, 4},
    SearchCase{"find at length", "abcabc", [](const Zu_XString& s) { return s.Find("bc", 6); }, -1},
    SearchCase{"find negative start", "abcabc", [](const Zu_XString& s) { return s.Find("ab", -5); }, 0},
    SearchCase{"find empty part", "abc", [](const Zu_XString& s) { return s.Find("", 1); }, 1},
    SearchCase{"find null part", "abc", [](const Zu_XString& s) { return s.Find(nullptr, 0); }, -1},
    SearchCase{"find in null", "", [](const Zu_XString& s) { return s.Find("", 0); }, -1},
    SearchCase{"find wide", kEacute, [](const Zu_XString& s) { return s.Find(u'\u00E9', 0); }, 1},
    SearchCase{"find wide 0", "abc", [](const Zu_XString& s) { return s.Find(zu_wchar(0), 0); }, -1},
    SearchCase{"findi", "abcabc", [](const Zu_XString& s) { return s.Findi("BC", 0); }, 1},
    SearchCase{"findi from 2", "abcABC", [](const Zu_XString& s) { return s.Findi("bc", 2); }, 4},
    SearchCase{"reverse end -1", "abcabc", [](const Zu_XString& s) { return s.ReverseFind("bc", -1); }, 4},
    SearchCase{"reverse end 4", "abcabc", [](const Zu_XString& s) { return s.ReverseFind("bc", 4); }, 1},
    SearchCase{"reverse runs past end", "abcabc", [](const Zu_XString& s) { return s.ReverseFind("bc", 2); }, 1},
    SearchCase{"reverse end 0", "abcabc", [](const Zu_XString& s) { return s.ReverseFind("ab", 0); }, -1},
    SearchCase{"reverse past length", "abcabc", [](const Zu_XString& s) { return s.ReverseFind("c", 99); }, 5},
    SearchCase{"reverse empty part", "abc", [](const Zu_XString& s) { return s.ReverseFind(""); }, -1},
    SearchCase{"reverse part longer", "ab", [](const Zu_XString& s) { return s.ReverseFind("abc"); }, -1},
    SearchCase{"reverse wide", "a\xC3\xA9" "b\xC3\xA9", [](const Zu_XString& s) { return s.ReverseFind(u'\u00E9'); }, 4},
    SearchCase{"reverse wide none", "abc", [](const Zu_XString& s) { return s.ReverseFind(u'x'); }, -1}));

// The same search for "bc" gives character 2 from FindW and byte 3 from Find, because the accented
// letter takes two bytes. FindW does not move a negative start to 0 as Find does: -1 finds
// nothing, and neither does 4, the character count. The end of ReverseFindW is exclusive as well:
// with "a" at characters 0 and 2, end 2 gives 0 and end 3 gives 2.
INSTANTIATE_TEST_SUITE_P(Units, XStringSearch, ::testing::Values(
    SearchCase{"findW", kEacute, [](const Zu_XString& s) { return s.FindW("bc", 0); }, 2},
    SearchCase{"find bytes", kEacute, [](const Zu_XString& s) { return s.Find("bc", 0); }, 3},
    SearchCase{"findW from 1", kEacute, [](const Zu_XString& s) { return s.FindW("c", 1); }, 3},
    SearchCase{"findW no position", kEacute, [](const Zu_XString& s) { return s.FindW("c", 4); }, -1},
    SearchCase{"findW negative", kEacute, [](const Zu_XString& s) { return s.FindW("c", -1); }, -1},
    SearchCase{"findiW", kEacute, [](const Zu_XString& s) { return s.FindiW("BC", 0); }, 2},
    SearchCase{"reverseW", kEacute, [](const Zu_XString& s) { return s.ReverseFindW("bc", -1); }, 2},
    SearchCase{"reverseW end 2", "a\xC3\xA9" "ab", [](const Zu_XString& s) { return s.ReverseFindW("a", 2); }, 0},
    SearchCase{"reverseW end 3", "a\xC3\xA9" "ab", [](const Zu_XString& s) { return s.ReverseFindW("a", 3); }, 2}));

// ---- trimming ----

namespace {
// The expected bytes alone cannot tell an empty string that still owns a block from a null string,
// so the null flag states which of the two must come out.
struct TrimCase { const char* name; std::string before; void (*trim)(Zu_XString&); std::string after; bool null; };
}  // namespace

class XStringTrim : public ::testing::TestWithParam<TrimCase> {};

TEST_P(XStringTrim, CutsTheRunsAndLeavesTheCopySourceAlone)
{
    const TrimCase& c = GetParam();
    Zu_XString original = Make(c.before);
    // The copy shares the block of the original, so the trim meets a block with two owners. A trim
    // that wrote into it without unsharing first would show up in the last check.
    Zu_XString s(original);
    c.trim(s);
    EXPECT_EQ(c.after, Bytes(s)) << c.name;
    EXPECT_EQ(c.null, s.IsNull()) << c.name;
    EXPECT_EQ(c.before, Bytes(original)) << c.name;  // copy-on-write
}

// Trim without an argument cuts spaces, tabs, carriage returns and line feeds. Text trimmed down
// to nothing keeps its block, while TrimBrace leaves a null string in that case. In "  (a(b)c)  "
// TrimBrace drops the outer blanks and then one pair, so the inner parentheses stay. With argument
// 1 it takes off double quotes and turns the backslash and t into a tab. TrimRight works on the
// text in front of the first zero byte: "ab \0cd" loses the blank, the zero and what follows,
// leaving "ab". An empty or null set cuts nothing.
INSTANTIATE_TEST_SUITE_P(Cases, XStringTrim, ::testing::Values(
    TrimCase{"blanks", " \t\r\na b \n", [](Zu_XString& s) { s.Trim(); }, "a b", false},
    TrimCase{"left", "  ab  ", [](Zu_XString& s) { s.TrimLeft(); }, "ab  ", false},
    TrimCase{"right", "  ab  ", [](Zu_XString& s) { s.TrimRight(); }, "  ab", false},
    TrimCase{"all blanks keep a block", "  \t ", [](Zu_XString& s) { s.Trim(); }, "", false},
    TrimCase{"nothing to cut", "ab", [](Zu_XString& s) { s.Trim(); }, "ab", false},
    TrimCase{"null stays null", "", [](Zu_XString& s) { s.Trim(); }, "", true},
    TrimCase{"byte right", "axx", [](Zu_XString& s) { s.TrimRight('x'); }, "a", false},
    TrimCase{"byte both", "xxaxbxx", [](Zu_XString& s) { s.Trim('x'); }, "axb", false},
    TrimCase{"set", "-+a-b+-", [](Zu_XString& s) { s.Trim("+-"); }, "a-b", false},
    TrimCase{"set left", "-+a-", [](Zu_XString& s) { s.TrimLeft("+-"); }, "a-", false},
    TrimCase{"empty set", "--a", [](Zu_XString& s) { s.Trim(""); }, "--a", false},
    TrimCase{"null set", "--a", [](Zu_XString& s) { s.TrimLeft(static_cast<const char*>(nullptr)); }, "--a", false},
    TrimCase{"right stops at a zero byte", std::string("ab \0cd", 6), [](Zu_XString& s) { s.TrimRight(); }, "ab", false},
    TrimCase{"brace", "  (a(b)c)  ", [](Zu_XString& s) { s.TrimBrace(0); }, "a(b)c", false},
    TrimCase{"brace unescapes", "\"a\\tb\"", [](Zu_XString& s) { s.TrimBrace(1); }, "a\tb", false},
    TrimCase{"brace of blanks is null", "   ", [](Zu_XString& s) { s.TrimBrace(1); }, "", true},
    TrimCase{"brace of empty pair is null", "()", [](Zu_XString& s) { s.TrimBrace(0); }, "", true}));

// ---- replacing, removing, inserting, deleting ----

namespace {
// What the returned number means depends on the member. Replacing by text or character and Remove
// return the number of occurrences, Replace by range returns the number of bytes taken out, and
// the insert and delete members return the new length in bytes.
struct EditCase { const char* name; std::string before; int (*edit)(Zu_XString&); int result; std::string after; bool null; };
}  // namespace

class XStringEdit : public ::testing::TestWithParam<EditCase> {};

TEST_P(XStringEdit, ChangesOnlyTheOwnBlock)
{
    const EditCase& c = GetParam();
    Zu_XString original = Make(c.before);
    // Sharing the block here is what gives the last check its meaning: an edit in place would
    // change both strings.
    Zu_XString s(original);
    // The edit itself runs inside this check, so the checks of s below must stay behind it.
    EXPECT_EQ(c.result, c.edit(s)) << c.name;
    EXPECT_EQ(c.after, Bytes(s)) << c.name;
    EXPECT_EQ(c.null, s.IsNull()) << c.name;
    EXPECT_EQ(c.before, Bytes(original)) << c.name;
}

// The search goes on behind each match and skips inserted text: "aaaa" with "aa" to "b" gives 2
// and "bb", and "ab" with "a" to "aa" stops at "aab". Replacing everything by null text leaves an
// empty string with a block, not a null one. A range count is cut at the end, while a negative
// count returns -1. ReplaceW counts characters but returns bytes, so two characters at 1 give 3.
// Remove must match whole characters: C2 A9 and C3 A9 end in the same byte, and just the second
// goes.
INSTANTIATE_TEST_SUITE_P(Replace, XStringEdit, ::testing::Values(
    EditCase{"text grows", "abcb", [](Zu_XString& s) { return s.Replace("b", "xyz"); }, 2, "axyzcxyz", false},
    EditCase{"text shrinks", "aXXbXX", [](Zu_XString& s) { return s.Replace("XX", "y"); }, 2, "ayby", false},
    EditCase{"to nothing keeps a block", "ab", [](Zu_XString& s) { return s.Replace("ab", nullptr); }, 1, "", false},
    EditCase{"non-overlapping", "aaaa", [](Zu_XString& s) { return s.Replace("aa", "b"); }, 2, "bb", false},
    EditCase{"inserted text not searched", "ab", [](Zu_XString& s) { return s.Replace("a", "aa"); }, 1, "aab", false},
    EditCase{"no occurrence", "abc", [](Zu_XString& s) { return s.Replace("x", "y"); }, 0, "abc", false},
    EditCase{"empty from", "abc", [](Zu_XString& s) { return s.Replace("", "y"); }, 0, "abc", false},
    EditCase{"in null", "", [](Zu_XString& s) { return s.Replace("a", "b"); }, 0, "", true},
    EditCase{"wide same size", "abcb", [](Zu_XString& s) { return s.Replace(u'b', u'c'); }, 2, "accc", false},
    EditCase{"wide sizes differ", "a\xC3\xA9", [](Zu_XString& s) { return s.Replace(u'\u00E9', u'a'); }, 1, "aa", false},
    EditCase{"wide to longer", "ab", [](Zu_XString& s) { return s.Replace(u'b', u'\u20AC'); }, 1, "a\xE2\x82\xAC", false},
    EditCase{"wide equal", "ab", [](Zu_XString& s) { return s.Replace(u'b', u'b'); }, 0, "ab", false},
    EditCase{"range", "abcd", [](Zu_XString& s) { return s.Replace(1, 2, "xyz"); }, 2, "axyzd", false},
    EditCase{"range cut to end", "abcd", [](Zu_XString& s) { return s.Replace(2, 99, "x"); }, 2, "abx", false},
    EditCase{"range negative count", "abcd", [](Zu_XString& s) { return s.Replace(1, -1, "x"); }, -1, "abcd", false},
    EditCase{"range start outside", "abcd", [](Zu_XString& s) { return s.Replace(4, 1, "x"); }, 0, "abcd", false},
    EditCase{"range null text removes", "abcd", [](Zu_XString& s) { return s.Replace(1, 2, nullptr); }, 2, "ad", false},
    EditCase{"rangeW", "a\xC3\xA9" "b", [](Zu_XString& s) { return s.ReplaceW(1, 2, "x"); }, 3, "ax", false},
    EditCase{"rangeW one char", "a\xC3\xA9" "b", [](Zu_XString& s) { return s.ReplaceW(1, 1, "x"); }, 2, "axb", false},
    EditCase{"rangeW no position", "ab", [](Zu_XString& s) { return s.ReplaceW(2, 1, "x"); }, 0, "ab", false},
    EditCase{"remove", "a\xC2\xA9\xC3\xA9", [](Zu_XString& s) { return s.Remove(u'\u00E9'); }, 1, "a\xC2\xA9", false},
    EditCase{"remove bytes", "abacada", [](Zu_XString& s) { return s.Remove(u'a'); }, 4, "bcd", false},
    EditCase{"remove none", "bcd", [](Zu_XString& s) { return s.Remove(u'a'); }, 0, "bcd", false}));

// Insert moves -5 to 0 and 99 to the end, whereas InsertW appends for a negative position too. The
// length comes back even when nothing was inserted. In "insert own bytes" the source points into
// the string's own text and must still read "cd" once room is made in front, giving "cdabcd".
// Delete of the whole text leaves a null string, unlike Replace. A negative position counts as 0
// for Delete, so (-3, 1) takes the "a". DeleteW reads a count of -1 as running to the end.
INSTANTIATE_TEST_SUITE_P(InsertDelete, XStringEdit, ::testing::Values(
    EditCase{"insert past end appends", "ab", [](Zu_XString& s) { return s.Insert(99, "x"); }, 3, "abx", false},
    EditCase{"insert negative at 0", "ab", [](Zu_XString& s) { return s.Insert(-5, "x"); }, 3, "xab", false},
    EditCase{"insert n bytes", "ab", [](Zu_XString& s) { return s.Insert(1, "xyz", 2); }, 4, "axyb", false},
    EditCase{"insert null", "ab", [](Zu_XString& s) { return s.Insert(1, nullptr); }, 2, "ab", false},
    EditCase{"insert into null", "", [](Zu_XString& s) { return s.Insert(3, "x"); }, 1, "x", false},
    EditCase{"insert wide", "ab", [](Zu_XString& s) { return s.Insert(1, u'\u00E9'); }, 4, "a\xC3\xA9" "b", false},
    EditCase{"insert wide 0", "ab", [](Zu_XString& s) { return s.Insert(1, zu_wchar(0)); }, 2, "ab", false},
    EditCase{"insert itself", "ab", [](Zu_XString& s) { return s.Insert(1, s); }, 4, "aabb", false},
    EditCase{"insert own bytes", "abcd", [](Zu_XString& s) { return s.Insert(0, s.GetDataPtr() + 2, 2); }, 6, "cdabcd", false},
    EditCase{"insertW between", "a\xC3\xA9", [](Zu_XString& s) { return s.InsertW(1, "x"); }, 4, "ax\xC3\xA9", false},
    EditCase{"insertW wide", "a\xC3\xA9" "b", [](Zu_XString& s) { return s.InsertW(2, u'x'); }, 5, "a\xC3\xA9xb", false},
    EditCase{"insertW past end appends", "a\xC3\xA9", [](Zu_XString& s) { return s.InsertW(2, "x"); }, 4, "a\xC3\xA9x", false},
    EditCase{"insertW negative appends", "ab", [](Zu_XString& s) { return s.InsertW(-1, "x"); }, 3, "abx", false},
    EditCase{"insertW null string", "ab", [](Zu_XString& s) { return s.InsertW(0, Zu_XString()); }, 2, "ab", false},
    EditCase{"delete all is null", "abc", [](Zu_XString& s) { return s.Delete(0, 99); }, 0, "", true},
    EditCase{"delete one", "abc", [](Zu_XString& s) { return s.Delete(1, 1); }, 2, "ac", false},
    EditCase{"delete cut to end", "abcd", [](Zu_XString& s) { return s.Delete(2, 99); }, 2, "ab", false},
    EditCase{"delete negative pos", "abcd", [](Zu_XString& s) { return s.Delete(-3, 1); }, 3, "bcd", false},
    EditCase{"delete at length", "abc", [](Zu_XString& s) { return s.Delete(3, 1); }, 3, "abc", false},
    EditCase{"delete count 0", "abc", [](Zu_XString& s) { return s.Delete(1, 0); }, 3, "abc", false},
    EditCase{"delete in null", "", [](Zu_XString& s) { return s.Delete(0, 1); }, 0, "", true},
    EditCase{"deleteW to end", "a\xC3\xA9" "b", [](Zu_XString& s) { return s.DeleteW(1, 99); }, 1, "a", false},
    EditCase{"deleteW one char", "a\xC3\xA9" "b", [](Zu_XString& s) { return s.DeleteW(1, 1); }, 2, "ab", false},
    EditCase{"deleteW negative count", "a\xC3\xA9" "b", [](Zu_XString& s) { return s.DeleteW(1, -1); }, 1, "a", false},
    EditCase{"deleteW no position", "ab", [](Zu_XString& s) { return s.DeleteW(5, 1); }, 2, "ab", false}));

// ---- pieces ----

namespace {
// Two flags separate the three possible outcomes: a null string, a second handle on the source's
// block, and a block of its own. The combination of null and shared does not occur.
struct PieceCase { const char* name; std::string text; Zu_XString (*piece)(const Zu_XString&); std::string result; bool null; bool shared; };
}  // namespace

class XStringPiece : public ::testing::TestWithParam<PieceCase> {};

TEST_P(XStringPiece, CopiesOrSharesOrGivesNull)
{
    const PieceCase& c = GetParam();
    Zu_XString s = Make(c.text);
    Zu_XString p = c.piece(s);
    EXPECT_EQ(c.result, Bytes(p)) << c.name;
    EXPECT_EQ(c.null, p.IsNull()) << c.name;
    // Equal data pointers mean that no bytes were copied. The null test comes first because the
    // piece of a null string would otherwise compare equal to its source and count as shared.
    EXPECT_EQ(c.shared, !p.IsNull() && p.GetDataPtr() == s.GetDataPtr()) << c.name;
}

// A piece that covers the whole text shares the block, also when the count had to be cut, as in
// Mid(0, 99). A piece without bytes is null. A negative start becomes 0 and the count is not
// shortened for it: Mid(-2, 3) gives "abc", not "a". INT32_MIN as the start checks that the range
// arithmetic does not overflow. MidW(1, 2) returns three bytes, since its first character takes
// two.
INSTANTIATE_TEST_SUITE_P(Cases, XStringPiece, ::testing::Values(
    PieceCase{"mid to end", "abcd", [](const Zu_XString& s) { return s.Mid(1, -1); }, "bcd", false, false},
    PieceCase{"mid negative start", "abcd", [](const Zu_XString& s) { return s.Mid(-2, 3); }, "abc", false, false},
    PieceCase{"mid whole shares", "abcd", [](const Zu_XString& s) { return s.Mid(0, 4); }, "abcd", false, true},
    PieceCase{"mid cut shares", "abcd", [](const Zu_XString& s) { return s.Mid(0, 99); }, "abcd", false, true},
    PieceCase{"mid at length", "abcd", [](const Zu_XString& s) { return s.Mid(4, 1); }, "", true, false},
    PieceCase{"mid count 0", "abcd", [](const Zu_XString& s) { return s.Mid(0, 0); }, "", true, false},
    PieceCase{"mid extreme start", "abcd", [](const Zu_XString& s) { return s.Mid(INT32_MIN, -1); }, "abcd", false, true},
    PieceCase{"mid of null", "", [](const Zu_XString& s) { return s.Mid(0, 1); }, "", true, false},
    PieceCase{"midW", "a\xC3\xA9" "bc", [](const Zu_XString& s) { return s.MidW(1, 2); }, "\xC3\xA9" "b", false, false},
    PieceCase{"midW to end", "a\xC3\xA9" "bc", [](const Zu_XString& s) { return s.MidW(2, -1); }, "bc", false, false},
    PieceCase{"midW no position", "a\xC3\xA9", [](const Zu_XString& s) { return s.MidW(2, 1); }, "", true, false},
    PieceCase{"left", "abcd", [](const Zu_XString& s) { return s.Left(2); }, "ab", false, false},
    PieceCase{"left beyond shares", "abcd", [](const Zu_XString& s) { return s.Left(9); }, "abcd", false, true},
    PieceCase{"left 0", "abcd", [](const Zu_XString& s) { return s.Left(0); }, "", true, false},
    PieceCase{"right", "abcd", [](const Zu_XString& s) { return s.Right(3); }, "bcd", false, false},
    PieceCase{"right negative", "abcd", [](const Zu_XString& s) { return s.Right(-1); }, "", true, false},
    PieceCase{"leftW", "a\xC3\xA9", [](const Zu_XString& s) { return s.LeftW(1); }, "a", false, false},
    PieceCase{"leftW whole shares", "a\xC3\xA9", [](const Zu_XString& s) { return s.LeftW(2); }, "a\xC3\xA9", false, true},
    PieceCase{"rightW", "a\xC3\xA9", [](const Zu_XString& s) { return s.RightW(1); }, "\xC3\xA9", false, false},
    PieceCase{"rightW whole shares", "a\xC3\xA9", [](const Zu_XString& s) { return s.RightW(5); }, "a\xC3\xA9", false, true}));
