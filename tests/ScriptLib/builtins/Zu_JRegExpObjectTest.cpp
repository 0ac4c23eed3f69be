// Tests of the RegExp object: compile statuses, flags, the text form, exec and test state and
// the RegExp constructor's statics.
#include <gtest/gtest.h>

#include <string>

#include "ScriptLib/builtins/Zu_JRegExpObject.h"
#include "ScriptLib/run/Zu_ScriptHostTestUtil.h"
#include "foundation/Zu_Status.h"
#include "object/Zu_ObjectPtr.h"

namespace {

// Drives the RegExp object from C++ through Compile, Parse and CallMethod, and from whole scripts
// in the parameterized suite at the end. Make binds a new object to the fixture's host, Exec calls
// one of its methods with a single text argument, and Member and Static turn what was found into
// text for comparison. An object keeps its pattern and search position between calls, and a
// successful exec also writes the RegExp constructor's statics on the host, so the order of calls
// inside a test matters. The host is a fixture member, so one test's statics do not reach the
// next.
class RegExpTest : public ::testing::Test {
protected:
    ScriptHost host{Hooks::Base};

    // Returns a pointer the caller does not own: held keeps the object alive, and the next Make
    // puts another object in its place. A pointer from an earlier Make must not be used after
    // that, which is why the table loops ask for a new one in every round.
    Zu_JRegExpObject* Make()
    {
        auto* re = new Zu_JRegExpObject();
        held = re;
        re->SetRunBaseObject(&host.ctx);
        return re;
    }
    int32_t Exec(Zu_JRegExpObject* re, const char* method, const char* subject, Zu_Variant& out)
    {
        Zu_Variant arg;
        arg.SetStr(subject, -1);
        return re->CallMethod(Zu_XString(method), &arg, 1, out);
    }
    std::string Member(Zu_Object* object, const char* name)
    {
        Zu_Variant v;
        if (!object || object->GetVariable(Zu_XString(name), v, 0) != 0)
            return "<none>";
        return TextOf(v);
    }
    // Reads through the constructor found on the global object, so it sees what the last
    // successful match left there, whichever RegExp object ran it.
    std::string Static(const char* name)
    {
        Zu_Variant ctor;
        host.global->GetVariable(Zu_XString("RegExp"), ctor, 0);
        return Member(ctor.Deref().ToObject(), name);
    }

    // Declared after host and therefore destroyed before it, so the object is let go while the
    // context it was bound to still exists.
    Zu_ObjectPtr held;
};

// Flags are accepted in any order with blanks around them, but the text form writes them in the
// order i, g, m: "mgi" comes back as "/a/igm". A repeated, upper-case or unknown letter is a
// syntax status. The last row has a UTF-8 lead byte without its continuation byte, and expects the
// syntax status, not the parenthesis one that "(a" gives.
TEST_F(RegExpTest, CompileStatusesAndFlags)
{
    const struct {
        const char* pattern;
        const char* flags;  // null: one argument
        int32_t status;
        const char* text;   // text form after the call
    } cases[] = {
        {"a", "gi", 0, "/a/ig"},
        {"x", nullptr, 0, "/x/"},
        {"a", " g ", 0, "/a/g"},
        {"a", "mgi", 0, "/a/igm"},
        {"a", "gg", ZU_E_REGEXPSYNTAX, ""},
        {"a", "G", ZU_E_REGEXPSYNTAX, ""},
        {"a", "x", ZU_E_REGEXPSYNTAX, ""},
        {"a{2,1}", nullptr, ZU_E_REGEXPREPEAT, ""},
        {"[a", nullptr, ZU_E_REGEXPBRACKET, ""},
        {"(a", nullptr, ZU_E_REGEXPPAREN, ""},
        {"*", nullptr, ZU_E_REGEXPSYNTAX, ""},
        {"[z-a]", nullptr, ZU_E_REGEXPCLASS, ""},
        {"\xC3(", nullptr, ZU_E_REGEXPSYNTAX, ""},
    };
    for (const auto& c : cases) {
        Zu_JRegExpObject* re = Make();
        // Compile takes the flags by pointer and null means that none were given, so the text is
        // built in both cases but its address is passed only when the row has flags.
        Zu_XString flags(c.flags ? c.flags : "");
        EXPECT_EQ(c.status, re->Compile(Zu_XString(c.pattern), c.flags ? &flags : nullptr))
            << c.pattern;
        if (c.status == 0) {
            Zu_XString text;
            re->ConvToString(text);
            EXPECT_STREQ(c.text, text) << c.pattern;
            // -1 marks an object that has been compiled but not yet searched with.
            EXPECT_EQ(-1, re->GetNextStart());
        }
    }
}

// The first compile succeeds on purpose. When "[a" then fails, the earlier "a" must be gone too,
// so exec on "a" reports that nothing is available instead of matching with the old pattern.
TEST_F(RegExpTest, ABadPatternLeavesNothingToExec)
{
    Zu_JRegExpObject* re = Make();
    ASSERT_EQ(0, re->Compile(Zu_XString("a"), nullptr));
    ASSERT_EQ(ZU_E_REGEXPBRACKET, re->Compile(Zu_XString("[a"), nullptr));
    Zu_Variant out;
    EXPECT_EQ(ZU_E_NOTAVAILABLE, Exec(re, "exec", "a", out));
    // A bad flag keeps the old pattern in force.
    ASSERT_EQ(0, re->Compile(Zu_XString("b"), nullptr));
    Zu_XString flags("q");
    ASSERT_EQ(ZU_E_REGEXPSYNTAX, re->Compile(Zu_XString("c"), &flags));
    ASSERT_EQ(0, Exec(re, "test", "b", out));
    EXPECT_EQ("true", TextOf(out));
    // A usable pattern is in force here, so this status comes from the missing argument alone.
    EXPECT_EQ(ZU_E_SYNTAX, re->CallMethod(Zu_XString("exec"), nullptr, 0, out));
}

// In "/a/b/g" the last slash is the one before g, which leaves "a/b" as the source and "g" as the
// flags. A lone "/" is refused because one slash cannot both open and close the literal.
TEST_F(RegExpTest, ParseSplitsAtTheLastSlash)
{
    Zu_JRegExpObject* re = Make();
    EXPECT_EQ(ZU_E_REGEXPSYNTAX, re->Parse(Zu_XString("abc")));
    EXPECT_EQ(ZU_E_REGEXPSYNTAX, re->Parse(Zu_XString("/")));
    ASSERT_EQ(0, re->Parse(Zu_XString("/a/b/g")));
    EXPECT_STREQ("a/b", re->GetSource());
    EXPECT_EQ(1, re->GetGlobal());
}

// One object serves all four calls, since the search position lives in it. In "aXbX" the first
// match is at 1, the next search begins at 2 and finds 3, the one from 4 finds nothing and gives
// null, and that failure sets the position back, so the fourth call finds 1 again.
TEST_F(RegExpTest, GlobalExecAdvancesAndStartsOver)
{
    Zu_JRegExpObject* re = Make();
    ASSERT_EQ(0, re->Parse(Zu_XString("/X/g")));
    const char* want[] = {"1", "3", "null", "1"};
    for (const char* w : want) {
        Zu_Variant m;
        ASSERT_EQ(0, Exec(re, "exec", "aXbX", m));
        EXPECT_EQ(w, m.Deref().GetType() == ZU_VT_OBJECT ? Member(m.Deref().ToObject(), "index")
                                                         : TextOf(m));
    }
}

// "x\xC3\xA9" is three bytes but two UTF-16 units. The object's own lastIndex is the byte offset 3
// where the next search starts, while the result array and the constructor's static report 2
// units. After a failed search the object's lastIndex is 0.
TEST_F(RegExpTest, PositionsAreBytesInsideAndUnitsOutside)
{
    Zu_JRegExpObject* re = Make();
    ASSERT_EQ(0, re->Parse(Zu_XString("/\xC3\xA9/g")));
    Zu_Variant m;
    ASSERT_EQ(0, Exec(re, "exec", "x\xC3\xA9", m));
    Zu_Variant lastIndex;
    ASSERT_EQ(0, re->GetProperty(Zu_XString("lastIndex"), lastIndex));
    EXPECT_EQ(3, lastIndex.ToInt32());
    EXPECT_EQ("2", Member(m.Deref().ToObject(), "lastIndex"));
    EXPECT_EQ("1", Member(m.Deref().ToObject(), "index"));
    EXPECT_EQ("2", Static("lastIndex"));
    ASSERT_EQ(0, Exec(re, "exec", "zzz", m));
    ASSERT_EQ(0, re->GetProperty(Zu_XString("lastIndex"), lastIndex));
    EXPECT_EQ(0, lastIndex.ToInt32());
}

// a* could match nothing at offset 0 of either subject, yet such a match is passed over: "bbb" has
// no result at all, and "baa" gives "aa" at index 1.
TEST_F(RegExpTest, MatchesAreNeverEmpty)
{
    Zu_JRegExpObject* re = Make();
    ASSERT_EQ(0, re->Parse(Zu_XString("/a*/")));
    Zu_Variant out;
    ASSERT_EQ(0, Exec(re, "test", "bbb", out));
    EXPECT_EQ("false", TextOf(out));
    ASSERT_EQ(0, Exec(re, "exec", "baa", out));
    EXPECT_EQ("1", Member(out.Deref().ToObject(), "index"));
    EXPECT_EQ("aa", Member(out.Deref().ToObject(), "0"));
}

// \s must take in U+00A0, stored as the bytes C2 A0, outside and inside a bracket set. The later
// rows guard the reading of the pattern: in \\s the backslash is itself escaped, so plain text is
// meant; a ] placed first in a set is a member; and the ] that ends [:alpha:] does not end the set
// around it.
TEST_F(RegExpTest, BlankClassCoversTheNoBreakSpace)
{
    const struct {
        const char* literal;
        const char* subject;
        const char* result;
    } cases[] = {
        {"/\\s/", "a\xC2\xA0" "b", "true"},
        {"/\\S/", "\xC2\xA0", "false"},
        {"/[\\s,]+/", "a \xC2\xA0,b", "true"},
        {"/^[^\\s]+$/", "ab", "true"},
        {"/\\\\s/", "\\s", "true"},
        {"/[]\\s]/", "]", "true"},
        {"/[[:alpha:]\\s]x/", " x", "true"},
    };
    for (const auto& c : cases) {
        Zu_JRegExpObject* re = Make();
        ASSERT_EQ(0, re->Parse(Zu_XString(c.literal))) << c.literal;
        Zu_Variant out;
        ASSERT_EQ(0, Exec(re, "test", c.subject, out)) << c.literal;
        EXPECT_EQ(c.result, TextOf(out)) << c.literal;
    }
}

// Before any match the static index is -1 and $0 does not exist. On "xbz" the alternative (b)
// matches, so group 1 reads as empty text, group 2 and lastParen are "b", and the contexts are
// what stands on either side of the match.
TEST_F(RegExpTest, ExecFillsArrayAndStatics)
{
    EXPECT_EQ("-1", Static("index"));
    EXPECT_EQ("", Static("lastMatch"));
    EXPECT_EQ("<none>", Static("$0"));
    Zu_JRegExpObject* re = Make();
    ASSERT_EQ(0, re->Parse(Zu_XString("/(a)|(b)/")));
    Zu_Variant m;
    ASSERT_EQ(0, Exec(re, "exec", "xbz", m));
    Zu_Object* array = m.Deref().ToObject();
    EXPECT_EQ("", Member(array, "1"));
    EXPECT_EQ("b", Member(array, "2"));
    EXPECT_EQ("xbz", Member(array, "input"));
    EXPECT_EQ("<none>", Member(array, "lastIndex"));  // not global
    EXPECT_EQ("b", Static("lastParen"));
    EXPECT_EQ("x", Static("leftContext"));
    EXPECT_EQ("z", Static("rightContext"));
    EXPECT_EQ("b", Static("$0"));
    EXPECT_EQ("b", Static("$2"));
    // A failed search leaves the statics alone.
    ASSERT_EQ(0, Exec(re, "exec", "qqq", m));
    EXPECT_EQ(ZU_VT_NULL, m.GetType());
    EXPECT_EQ("xbz", Static("input"));
}

// Passes a number directly, because the Exec helper can only send text: 21 is searched as "21",
// where /1/ matches.
TEST_F(RegExpTest, TestSearchesTheTextOfItsArgument)
{
    Zu_JRegExpObject* re = Make();
    ASSERT_EQ(0, re->Parse(Zu_XString("/1/")));
    Zu_Variant arg;
    arg.Set(int32_t(21));
    Zu_Variant out;
    ASSERT_EQ(0, re->CallMethod(Zu_XString("test"), &arg, 1, out));
    EXPECT_EQ("true", TextOf(out));
}

// Called as a function, RegExp makes an object from pattern text but hands back the same object
// when given one. With no arguments the text form is "////": a source of two slashes between the
// two delimiters.
TEST_F(RegExpTest, ConstructorFunction)
{
    Zu_Variant args[2];
    args[0].SetStr("a+", -1);
    args[1].SetStr("g", -1);
    Zu_Variant out;
    ASSERT_EQ(0, host.global->CallMethod(Zu_XString("RegExp"), args, 2, out));
    Zu_Object* made = out.Deref().ToObject();
    ASSERT_TRUE(Zu_JRegExpObject::AsJRegExpObject(made));
    Zu_Variant same;
    ASSERT_EQ(0, host.global->CallMethod(Zu_XString("RegExp"), &out, 1, same));
    EXPECT_EQ(made, same.Deref().ToObject());
    ASSERT_EQ(0, host.global->CallMethod(Zu_XString("RegExp"), nullptr, 0, out));
    Zu_XString text;
    out.Deref().ToObject()->ConvToString(text);
    EXPECT_STREQ("////", text);
    args[0].SetStr("(", -1);
    // out still holds the object of the call before, so the null found in it afterwards shows that
    // a failing call clears its result.
    EXPECT_EQ(ZU_E_REGEXPPAREN, host.global->CallMethod(Zu_XString("RegExp"), args, 1, out));
    EXPECT_EQ(ZU_VT_NULL, out.GetType());
}

// Undefined flags are no flags; any other flags value is read as its text.
class RegExpScript : public ::testing::TestWithParam<ScriptRunCase> {};

// These rows run as script text with error object hooks, unlike the fixture above, which calls
// members on a host with the base hooks. A row with a failure status carries a null text.
TEST_P(RegExpScript, GivesResultOrStatus)
{
    ExpectScriptCase(GetParam(), Hooks::ErrorObjects);
}

// The last two rows mark the limit of the rule: the string 'undefined' and the value null are both
// read as flag text, and letters such as n are not flags. Recompiling with undefined also drops
// the g that was set before, giving "/b/".
INSTANTIATE_TEST_SUITE_P(UndefinedFlags, RegExpScript, ::testing::Values(
    ScriptRunCase{"new RegExp('a', undefined).test('xa')", 0, "true"},
    ScriptRunCase{"new RegExp('a', undefined) + ''", 0, "/a/"},
    ScriptRunCase{"var f; RegExp('a', f).global", 0, "false"},
    ScriptRunCase{"var r = new RegExp('b', 'g'); RegExp(r, undefined) === r", 0, "true"},
    ScriptRunCase{"var r = new RegExp('a', 'g'); r.compile('b', undefined); r + ''", 0, "/b/"},
    ScriptRunCase{"new RegExp('a', 'undefined')", ZU_E_REGEXPSYNTAX, nullptr},
    ScriptRunCase{"new RegExp('a', null)", ZU_E_REGEXPSYNTAX, nullptr}));

// A literal makes a new object at every evaluation, also once its compiled form is kept: each
// has its own match state, and compiling one again changes neither the others nor later ones.
INSTANTIATE_TEST_SUITE_P(LiteralEvaluations, RegExpScript, ::testing::Values(
    ScriptRunCase{"var a = []; for (var i = 0; i < 3; i++) a.push(/x/g); "
                  "(a[0] !== a[1]) + ',' + (a[1] !== a[2])", 0, "true,true"},
    ScriptRunCase{"var s = ''; for (var i = 0; i < 3; i++) { var r = /o/g; "
                  "s += r.test('foo') + ':' + r.lastIndex + ' '; } s", 0, "true:2 true:2 true:2 "},
    ScriptRunCase{"function f(t) { var r = /a(b+)/gi; r.exec(t); return r.exec(t)[1]; } "
                  "f('ab aBB') + f('ab aBBB') + f('AB ab')", 0, "BBBBBb"},
    ScriptRunCase{"var s = ''; for (var i = 0; i < 3; i++) { var r = /a/m; s += r + ' '; "
                  "r.compile('b', 'g'); s += r + ' '; } s", 0, "/a/m /b/g /a/m /b/g /a/m /b/g "},
    ScriptRunCase{"var r; for (var i = 0; i < 2; i++) r = /\\s(\\d)/; "
                  "r.exec('a\u00a07')[1] + r.source", 0, "7\\s(\\d)"},
    ScriptRunCase{"for (var i = 0; i < 2; i++) /(/.test('x')", ZU_E_REGEXPPAREN, nullptr}));

}  // namespace
