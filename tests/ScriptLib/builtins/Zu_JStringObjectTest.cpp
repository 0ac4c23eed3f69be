// Tests of the String wrapper's members, called on wrappers made for a script context.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ScriptLib/builtins/Zu_JRegExpObject.h"
#include "ScriptLib/builtins/Zu_JStringObject.h"
#include "ScriptLib/builtins/Zu_JTextUnits.h"
#include "ScriptLib/run/Zu_ScriptHostTestUtil.h"
#include "foundation/Zu_Status.h"
#include "foundation/Zu_Utf8.h"
#include "object/Zu_ObjectPtr.h"

namespace {

// A value of a table: text, number or a RegExp made from pattern and flags ("/p/f").
struct Arg {
    // Decides which of the two fields below counts: number for Int, text for the other two kinds.
    // For RegExp the text is a whole literal with its slashes and flags.
    enum Kind { Text, Int, RegExp } kind;
    const char* text;
    int32_t number;
};
// Keeps the pointer and copies no characters. The tables are built before the tests run, so the
// text must be a string literal or something else that lives as long.
Arg T(const char* s) { return {Arg::Text, s, 0}; }
Arg N(int32_t n) { return {Arg::Int, nullptr, n}; }
Arg R(const char* literal) { return {Arg::RegExp, literal, 0}; }

struct StringCase {
    const char* text;
    const char* method;
    std::vector<Arg> args;
    int32_t status;
    // Compared only when status is 0; rows that expect a failure put "" here.
    const char* want;  // the result's text
};

// Serves both the TEST_P tables and the TEST_F tests below. GetParam belongs to the former alone,
// since a TEST_F has no parameter and gtest stops the run when one is asked for.
class StringMembers : public ::testing::TestWithParam<StringCase> {
protected:
    ScriptHost host{Hooks::Base};

    Zu_ObjectPtr MakeString(const char* text)
    {
        Zu_JStringObject* s = Zu_JStringObject::Create(host.global, Zu_XString(text));
        Zu_ObjectPtr keep(s);
        // Create hands over a reference of its own and keep has taken a second one, so this drops
        // the first and leaves the returned pointer as owner. Releasing before keep took hold
        // could destroy the object.
        s->Release();
        s->SetRunBaseObject(&host.ctx);
        return keep;
    }
    Zu_Variant MakeArg(const Arg& a)
    {
        Zu_Variant v;
        if (a.kind == Arg::Text) {
            v.SetStr(a.text, -1);
        } else if (a.kind == Arg::Int) {
            v.Set(a.number);
        } else {
            auto* re = new Zu_JRegExpObject();
            // Holds the new object while it is parsed and until v refers to it; on return this
            // hold ends and v carries the object.
            Zu_ObjectPtr keep(re);
            // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and cannot be
            // used in a function that returns one.
            EXPECT_EQ(0, re->Parse(Zu_XString(a.text))) << a.text;
            v.SetObject(re, 0);
        }
        return v;
    }
    // Returns the method's status unchecked, so the same helper serves rows that expect failure.
    // The converted values live in the vector until the call has returned.
    int32_t Call(Zu_Object* object, const char* method, const std::vector<Arg>& args,
                 Zu_Variant& result)
    {
        std::vector<Zu_Variant> values;
        for (const Arg& a : args)
            values.push_back(MakeArg(a));
        // data() of an empty vector may or may not be null, so a call without arguments passes
        // null explicitly.
        return object->CallMethod(Zu_XString(method), values.empty() ? nullptr : values.data(),
                                  int(values.size()), result);
    }
};

// The status is asserted first, so the result is read only after a call that ended as the row
// says. The label, such as 'abc'.charAt, tells which row failed.
TEST_P(StringMembers, GiveResultOrStatus)
{
    const StringCase& c = GetParam();
    Zu_ObjectPtr s = MakeString(c.text);
    Zu_Variant result;
    const std::string label = std::string("'") + c.text + "'." + c.method;
    ASSERT_EQ(c.status, Call(s, c.method, c.args, result)) << label;
    if (c.status == 0) {
        EXPECT_EQ(c.want, TextOf(result)) << label;
    }
}

// "\xC3\xA9" is é (two bytes, one unit); "\xED\xA0\xBD\xED\xB8\x80" a surrogate pair as the
// library stores it (two units).
INSTANTIATE_TEST_SUITE_P(Positions, StringMembers, ::testing::Values(
    StringCase{"abc", "charAt", {N(1)}, 0, "b"},
    StringCase{"abc", "charAt", {N(5)}, 0, ""},
    StringCase{"abc", "charAt", {N(-1)}, 0, "a"},
    StringCase{"abc", "charCodeAt", {N(5)}, 0, "NaN"},
    StringCase{"abc", "charCodeAt", {N(-1)}, 0, "0"},
    StringCase{"abc", "charCodeAt", {N(3)}, 0, "NaN"},
    StringCase{"", "charCodeAt", {N(0)}, 0, "NaN"},
    StringCase{"\xE2" "ab", "charCodeAt", {N(1)}, 0, "NaN"},
    StringCase{"h\xC3\xA9llo", "charAt", {N(2)}, 0, "l"},
    StringCase{"h\xC3\xA9llo", "charCodeAt", {N(1)}, 0, "233"},
    StringCase{"h\xC3\xA9llo", "indexOf", {T("l")}, 0, "2"},
    StringCase{"h\xC3\xA9llo", "lastIndexOf", {T("l")}, 0, "3"},
    StringCase{"h\xC3\xA9llo", "substring", {N(1), N(3)}, 0, "\xC3\xA9l"},
    StringCase{"a\xED\xA0\xBD\xED\xB8\x80" "b", "charCodeAt", {N(2)}, 0, "56832"},
    StringCase{"a\xED\xA0\xBD\xED\xB8\x80" "b", "indexOf", {T("b")}, 0, "3"},
    StringCase{"a\xED\xA0\xBD\xED\xB8\x80" "b", "slice", {N(-1)}, 0, "b"},
    StringCase{"abcabc", "indexOf", {T("c"), N(3)}, 0, "5"},
    StringCase{"abc", "indexOf", {T("z")}, 0, "-1"},
    StringCase{"abc", "indexOf", {}, 0, "-1"},
    StringCase{"abc", "lastIndexOf", {T("c"), N(-5)}, 0, "2"},
    StringCase{"abcabc", "lastIndexOf", {T("b"), N(3)}, 0, "1"},
    StringCase{"abcdef", "slice", {N(-2)}, 0, "ef"},
    StringCase{"abcdef", "slice", {}, 0, ""},
    StringCase{"abcdef", "slice", {N(4), N(1)}, 0, ""},
    StringCase{"abcdef", "substring", {N(4)}, 0, "ef"},
    StringCase{"abcdef", "substring", {N(-2), N(99)}, 0, "abcdef"},
    StringCase{"abcdef", "substring", {}, 0, "abcdef"},
    StringCase{"abcdef", "substring", {N(4), N(1)}, 0, "bcd"},
    StringCase{"abcdef", "substr", {N(-3)}, 0, "abcdef"},
    StringCase{"abcdef", "substr", {N(2), N(2)}, 0, "cd"},
    StringCase{"abcdef", "substr", {N(2), N(0)}, 0, ""},
    StringCase{"abcdef", "substr", {N(-2147483647 - 1)}, 0, "abcdef"}));

// Some results are particular to this library. localeCompare without an argument tells whether the
// text is empty. Case changes touch ASCII letters only, so \xC3\xA9 stays as it is. Padding
// repeats just the first character of the pad text and counts units: "7" to width 3 with
// "\xC3\xA9x" gains two \xC3\xA9. A width of 2147483647 with a two-byte character would need about
// 4 GB, more than a 32-bit signed length can hold, and gives a status instead.
INSTANTIATE_TEST_SUITE_P(Texts, StringMembers, ::testing::Values(
    StringCase{"b", "localeCompare", {T("a")}, 0, "1"},
    StringCase{"a", "localeCompare", {T("b")}, 0, "-1"},
    StringCase{"", "localeCompare", {}, 0, "true"},
    StringCase{"x", "localeCompare", {}, 0, "false"},
    StringCase{"a\xC3\xA9Z", "toUpperCase", {}, 0, "A\xC3\xA9Z"},
    StringCase{"a\xC3\x89Z", "toLowerCase", {}, 0, "a\xC3\x89z"},
    StringCase{"7", "padLeft", {N(3), T("0")}, 0, "007"},
    StringCase{"7", "padRight", {N(3), T("\xC3\xA9x")}, 0, "7\xC3\xA9\xC3\xA9"},
    StringCase{"7", "padLeft", {N(1), T("0")}, 0, "7"},
    StringCase{"7", "padLeft", {N(3), T("")}, 0, "7"},
    StringCase{"7", "padLeft", {N(3)}, ZU_E_ARGREQUIRED, ""},
    StringCase{"7", "padLeft", {N(2147483647), T("\xC3\xA9")}, ZU_E_NOTAVAILABLE, ""},
    StringCase{"xxhixx", "trim", {T("x")}, 0, "hi"},
    StringCase{" \thi \r\n", "trim", {}, 0, "hi"},
    StringCase{" hi ", "trimLeft", {}, 0, "hi "},
    StringCase{"xhix", "trimRight", {T("x")}, 0, "xhi"},
    StringCase{"abc", "toString", {N(16)}, 0, "abc"},
    StringCase{"abc", "valueOf", {}, 0, "abc"}));

// A text pattern of replace is taken literally, changes every occurrence and leaves $& in the
// replacement alone; a RegExp changes the first match unless it has g, and expands the $ forms. A
// number without a group stays as written: for (a)|(z) matching "a", "[$1$2$3]" becomes "[a$3]",
// with $2 empty because its group took no part. search and match compile a text argument as a
// pattern, hence the bracket and parenthesis statuses. split leaves captured groups out of its
// pieces.
INSTANTIATE_TEST_SUITE_P(Patterns, StringMembers, ::testing::Values(
    StringCase{"aaa", "replace", {T("a"), T("b")}, 0, "bbb"},
    StringCase{"a", "replace", {T("a"), T("$&")}, 0, "$&"},
    StringCase{"abc", "replace", {T(""), T("x")}, 0, "abc"},
    StringCase{"abc", "replace", {T("b")}, ZU_E_FAIL, ""},
    StringCase{"abc", "replace", {R("/b/"), T("[$&|$`|$']")}, 0, "a[b|a|c]c"},
    StringCase{"abc", "replace", {R("/b/"), T("$$|$12|$x|$0|$")}, 0, "a$||$x|$0|$c"},
    StringCase{"aXbX", "replace", {R("/X/"), T("-")}, 0, "a-bX"},
    StringCase{"aXbX", "replace", {R("/X/g"), T("-")}, 0, "a-b-"},
    StringCase{"john smith", "replace", {R("/(\\w+)\\s(\\w+)/"), T("$2, $1")}, 0, "smith, john"},
    StringCase{"ab", "replace", {R("/(a)|(z)/g"), T("[$1$2$3]")}, 0, "[a$3]b"},
    StringCase{"h\xC3\xA9h\xC3\xA9", "replace", {R("/\xC3\xA9/g"), T("<$`>")}, 0,
               "h<h>h<h\xC3\xA9h>"},
    StringCase{"abc", "search", {T("c")}, 0, "2"},
    StringCase{"abc", "search", {R("/z/")}, 0, "-1"},
    StringCase{"\xC3\xA9" "abc", "search", {R("/b/")}, 0, "2"},
    StringCase{"abc", "search", {T("(a")}, ZU_E_REGEXPPAREN, ""},
    StringCase{"abc", "search", {}, ZU_E_FAIL, ""},
    StringCase{"abc", "match", {T("[a")}, ZU_E_REGEXPBRACKET, ""},
    StringCase{"abc", "match", {R("/z/g")}, 0, "null"},
    StringCase{"abab", "match", {R("/b/g")}, 0, "b,b"},
    StringCase{"abab", "match", {T("(a)b")}, 0, "ab,a"},
    StringCase{"a,b,,c", "split", {T(",")}, 0, "a,b,,c"},
    StringCase{"a,b,,c", "split", {T(","), N(2)}, 0, "a,b"},
    StringCase{"a,b,,c", "split", {T(","), N(0)}, 0, ""},
    StringCase{"aXbXc", "split", {R("/X/")}, 0, "a,b,c"},
    StringCase{"aXbXc", "split", {R("/(X)/")}, 0, "a,b,c"},
    StringCase{"aXbXc", "split", {R("/X/"), N(2)}, 0, "a,b"},
    StringCase{"a\xC3\xA9" "b\xC3\xA9", "split", {R("/\xC3\xA9/")}, 0, "a,b,"}));

// An empty array and an array of one empty text both read as "", so the joined text used in the
// tables cannot tell them apart and the length is checked here. Splitting "abc" at "" gives one
// empty element, a limit of 0 gives none, and a match at the very end adds an empty last piece:
// "aXbX" has three.
TEST_F(StringMembers, SplitGivesArraysOfTheRightShape)
{
    struct {
        const char* text;
        std::vector<Arg> args;
        int length;
        const char* first;
    } cases[] = {
        {"a,b,,c", {T(",")}, 4, "a"},
        {"abc", {T("")}, 1, ""},
        {"abc", {}, 1, "abc"},
        {"a,b", {T(","), N(0)}, 0, ""},
        {"aXbX", {R("/X/g")}, 3, "a"},
    };
    for (const auto& c : cases) {
        Zu_ObjectPtr s = MakeString(c.text);
        Zu_Variant result;
        ASSERT_EQ(0, Call(s, "split", c.args, result)) << c.text;
        Zu_Object* array = result.Deref().ToObject();
        ASSERT_TRUE(array && array->IsInstanceOf("JArrayObject")) << c.text;
        Zu_Variant length;
        ASSERT_EQ(0, array->GetProperty(Zu_XString("length"), length));
        EXPECT_EQ(c.length, length.ToInt32()) << c.text;
        Zu_Variant first;
        // A limit of 0 leaves no element 0 to fetch.
        if (c.length > 0) {
            ASSERT_EQ(0, array->GetVariable(Zu_XString("0"), first, 0));
            EXPECT_EQ(c.first, TextOf(first)) << c.text;
        }
    }
}

// concat appends to the wrapper and returns that wrapper, so the pointers are compared as well as
// the text: "ab" with "x" and 1 becomes "abx1".
TEST_F(StringMembers, ConcatChangesTheObjectItself)
{
    Zu_ObjectPtr s = MakeString("ab");
    Zu_Variant result;
    ASSERT_EQ(0, Call(s, "concat", {T("x"), N(1)}, result));
    EXPECT_EQ(s.GetPtr(), result.Deref().ToObject());
    EXPECT_EQ("abx1", TextOf(result));
    Zu_Variant none;
    // A value put in beforehand, so that finding the result empty shows that concat without
    // arguments clears it and does not merely leave it alone.
    none.Set(int32_t(7));
    ASSERT_EQ(0, Call(s, "concat", {}, none));
    EXPECT_EQ(ZU_VT_EMPTY, none.GetType());
}

// Separates units from bytes: the third text has 6 bytes and 5 units, the last 8 bytes and 4
// units, because a surrogate pair is stored as two three-byte sequences and counts twice.
TEST_F(StringMembers, LengthCountsUtf16Units)
{
    const struct {
        const char* text;
        int32_t length;
    } cases[] = {{"", 0}, {"abc", 3}, {"h\xC3\xA9llo", 5}, {"a\xED\xA0\xBD\xED\xB8\x80" "b", 4}};
    for (const auto& c : cases) {
        Zu_ObjectPtr s = MakeString(c.text);
        Zu_Variant length;
        ASSERT_EQ(0, s->GetProperty(Zu_XString("length"), length));
        EXPECT_EQ(c.length, length.ToInt32()) << c.text;
    }
}

// Takes the function from its static table row and calls it with a null first argument, since no
// wrapper is involved.
TEST_F(StringMembers, FromCharCodeStopsAtZero)
{
    const _MAP_OBJSTATIC_INFO* row = Zu_JStringObject::GetFromCharCodeRow();
    ASSERT_STREQ("fromCharCode", row->name);
    Zu_Variant args[3];
    args[0].Set(int32_t(72));
    // 0x100E9 cut to 16 bits is 0xE9, which is stored as C3 A9. The zero after it adds nothing to
    // the expected text.
    args[1].Set(int32_t(0x10000 + 0xE9));  // only the low 16 bits count
    args[2].Set(int32_t(0));
    Zu_Variant result;
    ASSERT_EQ(0, row->function(nullptr, args, 3, result));
    EXPECT_EQ("H\xC3\xA9", TextOf(result));
}

// Members run from scripts, where a replacement function is script code.
class StringScripts : public ::testing::TestWithParam<ScriptRunCase> {};

// Two kinds of table use this. In the replace rows a counter shows where a throw stops the work:
// 'bbb' has three matches, yet n is 1. The growing texts have results that can be worked out: 400
// rounds add 134 euro signs and 266 times 'ab' to one 'x', so the length is 1 + 134 + 532 = 667,
// and the last round, i = 399, adds the euro sign found at 666.
TEST_P(StringScripts, GiveResultOrStatus)
{
    ExpectScriptCase(GetParam(), Hooks::ErrorObjects);
}

// A replacement function that fails ends the replace with its failure, which a catch part sees.
INSTANTIATE_TEST_SUITE_P(ReplaceFunction, StringScripts, ::testing::Values(
    ScriptRunCase{"'a1b2'.replace(new RegExp('[0-9]', 'g'), function (m) { return '<' + m + '>'; })",
                  0, "a<1>b<2>"},
    ScriptRunCase{"var r = 'none'; try { r = 'abc'.replace(new RegExp('b'), function () { throw 'no'; }); }"
                  " catch (e) { r = 'caught ' + e; } r", 0, "caught no"},
    ScriptRunCase{"var n = 0; try { 'bbb'.replace(new RegExp('b', 'g'), function () { n++; throw 1; }); }"
                  " catch (e) {} n", 0, "1"},
    ScriptRunCase{"'abc'.replace(new RegExp('b'), function () { return undefinedName; })",
                  ZU_E_UNRESOLVED, nullptr}));

// Long texts grown by += while their length and units are read: positions stay the text's own.
INSTANTIATE_TEST_SUITE_P(GrowingTexts, StringScripts, ::testing::Values(
    ScriptRunCase{"var s = ''; while (s.length < 3000) s += '\xC3\xA9-';"
                  " s.length + ':' + s.charCodeAt(2998) + ':' + s.indexOf('-', 2990)", 0, "3000:233:2991"},
    ScriptRunCase{"var s = 'x', n = 0;"
                  " for (var i = 0; i < 400; i++) { s += i % 3 ? 'ab' : '\xE2\x82\xAC'; n += s.charCodeAt(s.length - 1); }"
                  " s.length + ':' + n + ':' + s.substring(397, 402) + ':' + s.lastIndexOf('\xE2\x82\xAC')", 0,
                  "667:1146844:abab\xE2\x82\xAC:666"}));

// Unit starts of a text by a plain walk of the step rule.
std::vector<int> UnitStarts(const Zu_XString& text)
{
    std::vector<int> starts;
    const char* s = text.GetDataPtr();
    // The step depends on the first byte of a sequence alone, so the bytes after it are not
    // examined. A sequence cut off at the end of the text still counts as one unit, and the step
    // past the end finishes the loop. For \xC3\xA9 followed by a, the starts are 0 and 2.
    for (int pos = 0; pos < text.GetLength(); pos += ZuGetWCharRequireSize(s[pos]))
        starts.push_back(pos);
    return starts;
}

// Every unit and every byte offset of text mapped through the tables, against the plain walk.
void ExpectUnitsAgree(const Zu_XString& text, const char* label)
{
    SCOPED_TRACE(label);
    const std::vector<int> starts = UnitStarts(text);
    const int units = int(starts.size());
    const int len = text.GetLength();
    // The loops below index starts by unit, so a wrong count ends the check here. An ASSERT leaves
    // this helper only; the calling test goes on.
    ASSERT_EQ(units, ZuTextUnitCount(text));
    for (int i = 0; i < units; ++i)
        ASSERT_EQ(starts[size_t(i)], ZuTextUnitToByte(text, i)) << "unit " << i;
    // The index just past the last unit is a valid position, the end of the text; one more is out
    // of range and gives -1.
    EXPECT_EQ(len, ZuTextUnitToByte(text, units));
    EXPECT_EQ(-1, ZuTextUnitToByte(text, units + 1));
    // For \xC3\xA9 followed by a, offsets 0 to 3 must give 0, 1, 1, 2: an offset inside a sequence
    // counts the unit it lies in as already begun.
    int below = 0;  // units beginning below the offset
    for (int b = 0; b <= len; ++b) {
        ASSERT_EQ(below, ZuTextByteToUnit(text, b)) << "byte " << b;
        // Raised after the comparison, because a unit that starts exactly at b is not below b. The
        // bound matters once the last unit has been counted, when starts has no further entry.
        if (below < units && starts[size_t(below)] == b)
            ++below;
    }
    // Offsets beyond the end are held to the unit count, unlike unit indexes beyond it, which give
    // -1.
    EXPECT_EQ(units, ZuTextByteToUnit(text, len + 5));
}

// A long text: n bytes of 'a' with the given sequences set in at their byte offsets.
Zu_XString LongText(int n, std::vector<std::pair<int, const char*>> inserts)
{
    std::string s(size_t(n), 'a');
    // Replaces as many bytes as the sequence has, so the length stays n and the later offsets stay
    // right. The sequences must not overlap or run past the end, where replace would lengthen the
    // text, or throw if the offset itself lies outside.
    for (const auto& [at, bytes] : inserts)
        s.replace(size_t(at), std::char_traits<char>::length(bytes), bytes);
    return Zu_XString(s.c_str());
}

struct UnitTextCase {
    const char* label;
    Zu_XString text;
};

// Builds new texts at every call, so a caller that needs the same texts over several rounds must
// keep the vector.
std::vector<UnitTextCase> UnitTextCases()
{
    std::string mixed;
    // The tests run in order and the first that fits wins: 0 and 65 give the two-byte character
    // although 13 divides them too, 13 gives the three-byte one and 29 the four-byte one.
    for (int i = 0; i < 3000; ++i)
        mixed += (i % 5 == 0) ? "\xC3\xA9" : (i % 13 == 0 ? "\xE2\x82\xAC" : (i % 29 == 0 ? "\xF0\x9F\x98\x80" : "b"));
    std::string dense;
    for (int i = 0; i < 400; ++i)
        dense += "\xE4\xB8\xAD\xC3\xA9\xF0\x9F\x98\x80";
    // The "bad UTF-8" row mixes stray continuation bytes, a byte no sequence can contain,
    // sequences cut short and a lead byte as the very last byte; the tables must follow the plain
    // walk there too. In the "2-byte at checkpoints" row, unit 63 begins at byte 64 and unit 64 at
    // byte 66.
    return {
        {"all ASCII", LongText(5000, {})},
        // Unit 63/64 and 127/128 sit at checkpoints; bytes 15/16 and 31/32 at block edges.
        {"2-byte at checkpoints", LongText(4000, {{62, "\xC3\xA9"}, {64, "\xC3\xA9"}, {127, "\xC2\x80"}, {1000, "\xDF\xBF"}})},
        {"3-byte at block edges", LongText(4000, {{15, "\xE2\x82\xAC"}, {32, "\xEF\xBF\xBF"}, {200, "\xE4\xB8\xAD"}})},
        {"4-byte sequences", LongText(4000, {{63, "\xF0\x9F\x98\x80"}, {300, "\xF4\x8F\xBF\xBF"}, {3990, "\xF0\x9F\x98\x80"}})},
        {"bad UTF-8", LongText(4000, {{16, "\x80\x80"}, {64, "\xFF"}, {100, "\xC3"}, {130, "\xE2\x82"}, {3999, "\xE2"}})},
        {"late non-ASCII", LongText(4000, {{3998, "\xC3\xA9"}})},
        {"mixed", Zu_XString(mixed.c_str())},
        {"no ASCII", Zu_XString(dense.c_str())},
    };
}

TEST(TextUnits, MapEveryUnitAndByteOfLongTexts)
{
    for (const UnitTextCase& c : UnitTextCases())
        ExpectUnitsAgree(c.text, c.label);
}

// More texts than the per-thread tables in turn: each answer is its own text's.
TEST(TextUnits, AlternatingTextsKeepTheirOwnPositions)
{
    // Kept for all rounds, so the texts exist side by side and none can take over the storage of
    // another.
    const std::vector<UnitTextCase> cases = UnitTextCases();
    // From the second round on, a text is asked about again after seven others have been used in
    // between.
    for (int round = 0; round < 3; ++round) {
        for (const UnitTextCase& c : cases) {
            SCOPED_TRACE(c.label);
            const std::vector<int> starts = UnitStarts(c.text);
            ASSERT_EQ(int(starts.size()), ZuTextUnitCount(c.text));
            // Starting at the round number shifts the samples: 0, 97, 194 in the first round, then
            // 1, 98, 195, so later rounds ask for other units.
            for (size_t i = size_t(round); i < starts.size(); i += 97) {
                ASSERT_EQ(starts[i], ZuTextUnitToByte(c.text, int(i)));
                ASSERT_EQ(int(i), ZuTextByteToUnit(c.text, starts[i]));
            }
        }
    }
}

// A text written after its table was built, and a new text in the place of a dropped one.
TEST(TextUnits, WrittenTextsAreNotDescribedByAnOldTable)
{
    Zu_XString text = LongText(1000, {});
    Zu_XString other = text;
    // Builds the table before the text changes; without this call nothing old could be left to
    // answer wrongly.
    ASSERT_EQ(1000, ZuTextUnitCount(text));
    // Adds 5 bytes but 2 units, giving 1005 bytes and 1002 units, while other must still answer
    // for its 1000.
    text += "\xC3\xA9\xE2\x82\xAC";
    ExpectUnitsAgree(text, "appended");
    ExpectUnitsAgree(other, "other holder");
    EXPECT_EQ(1000, other.GetLength());

    char* bytes = text.GetBuffer();
    ASSERT_NE(nullptr, bytes);
    // Two single-byte units become one sequence: the byte length stays 1005 and the units fall to
    // 1001, so an unchanged length does not prove that a table still fits.
    bytes[10] = '\xC3';
    bytes[11] = '\xA9';
    ExpectUnitsAgree(text, "written in place");

    // Each text is dropped at the end of its round and the next has the same 1200 bytes of length,
    // so it may well get the same storage. The place of the sequence moves by 7, and the count
    // switches between 1199 and 1198 units.
    for (int round = 0; round < 8; ++round) {
        Zu_XString fresh = LongText(1200, {{round * 7, round % 2 ? "\xE2\x82\xAC" : "\xC3\xA9"}});
        ExpectUnitsAgree(fresh, "fresh text of one length");
    }
}

// A text grown piece by piece with its table let go and taken back around each append: the
// extended table must answer as a new one would, also where a piece cuts a sequence.
TEST(TextUnits, TablesFollowATextThatGrows)
{
    for (const UnitTextCase& c : UnitTextCases()) {
        SCOPED_TRACE(c.label);
        const char* bytes = c.text.GetDataPtr();
        const int len = c.text.GetLength();
        Zu_XString grown(bytes, 300);
        // Asking for the count also builds the table that the first ZuTextUnitsLetGo hands out.
        ASSERT_EQ(int(UnitStarts(grown).size()), ZuTextUnitCount(grown));
        for (int at = 300; at < len; at += 333) {
            // The table is identified by a number from 0 up, which must be given back with the
            // grown text after the append.
            const int table = ZuTextUnitsLetGo(grown);
            ASSERT_GE(table, 0) << at;
            ASSERT_EQ(1, grown.GetRefCount()) << at;  // the append may stay in the block
            // The last piece is shorter: a text of 4000 bytes has 37 left at offset 3963.
            grown += Zu_XString(bytes + at, std::min(333, len - at));
            ZuTextUnitsTakeBack(table, grown);
            // The full comparison visits every byte, so it runs at one append in three: 300, 1299,
            // 2298 and so on, as 999 is three steps of 333.
            if (at % 999 == 300)
                ExpectUnitsAgree(grown, "part grown");
        }
        ASSERT_EQ(len, grown.GetLength());
        ExpectUnitsAgree(grown, "grown whole");
    }
    // No table stands for this text, so the answer is -1 and not a table number.
    EXPECT_EQ(-1, ZuTextUnitsLetGo(Zu_XString("short")));
}

// Long texts: positions come from a checkpoint table; they must agree with a plain walk.
TEST(TextUnits, AgreeWithTheStepRuleOnLongTexts)
{
    std::string s;
    for (int i = 0; i < 3000; ++i)
        s += (i % 7 == 0) ? "\xC3\xA9" : (i % 11 == 0 ? "\xE2\x82\xAC" : "a");
    const Zu_XString text(s.c_str());
    // The expected values come from the text class's own unit functions here, not from UnitStarts,
    // which gives a second and independent reference.
    const int units = text.GetLengthW();
    ASSERT_EQ(units, ZuTextUnitCount(text));
    // Counts down from the end position, so the first sample is the index just past the last unit,
    // for which the text's byte length is the expected offset.
    for (int i = units; i >= 0; i -= 37) {
        const int pos = ZuTextUnitToByte(text, i);
        EXPECT_EQ(i == units ? text.GetLength() : ZuGetXCharPos(text, text.GetLength(), i), pos);
        EXPECT_EQ(i, ZuTextByteToUnit(text, pos));
    }
    EXPECT_EQ(-1, ZuTextUnitToByte(text, units + 1));
    Zu_XString part;
    // Takes 50 units from unit 100 on, and the bytes copied must equal those of the text's own
    // MidW.
    ASSERT_TRUE(ZuTextMidUnits(text, 100, 50, part));
    EXPECT_EQ(text.MidW(100, 50).Compare(part), 0);
}

}  // namespace
