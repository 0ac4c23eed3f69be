// Where a new expression ends (its own argument list, then member access on the new object), and
// object-literal member names: get and set as plain names, accessors, numbers, strings, keywords.
#include <gtest/gtest.h>

#include <string>

#include "ScriptLib/compile/Zu_CompileTestUtil.h"
#include "ScriptLib/compile/Zu_ExprOpList.h"
#include "ScriptLib/run/Zu_ScriptHostTestUtil.h"
#include "ScriptLib/run/Zu_ScriptModule.h"
#include "foundation/Zu_Status.h"

using zu_test::Compile;
using zu_test::DumpOps;
using zu_test::ModuleRef;

namespace {

using zu_test::OpsCase;

// Separate from the general expression fixture, so the new and object-key tables can be run on
// their own.
class MemberCompile : public ::testing::TestWithParam<OpsCase> {};

TEST_P(MemberCompile, GivesOperationList)
{
    // Uses the same comparison as the general expression tests, so both suites read op_idx and
    // op_pos in the same way.
    zu_test::ExpectOps(GetParam());
}

// The first argument list after new belongs to it, and NEW directly follows that FUNCCALL. In "new
// X(1)(2);" the call with 1 has op_idx 0 because NEW uses its result; MAKEDELAY then prepares the
// new object as a callee, and the call with 2 has op_idx 1 because the statement drops its result.
// With two news, the inner one takes the first list and the outer one the second. "new X;" has no
// FUNCCALL at all, and X keeps op_idx 0.
INSTANTIATE_TEST_SUITE_P(New, MemberCompile, ::testing::Values(
    // NEW follows its own call; the member and the second call apply to the new object
    OpsCase{"new X(a).m();",
            "VAR (op_val=X), (op_idx=1) | VAR (op_val=a), (op_idx=0) | FUNCCALL (op_idx=0), (op_pos=1) | NEW | "
            "PROPERTY (op_val=m), (op_idx=1) | FUNCCALL (op_idx=1), (op_pos=0)"},
    OpsCase{"new a.b.C(1).d;",
            "VAR (op_val=a), (op_idx=0) | PROPERTY (op_val=b), (op_idx=0) | PROPERTY (op_val=C), (op_idx=1) | "
            "NUMBER (op_val=1) | FUNCCALL (op_idx=0), (op_pos=1) | NEW | PROPERTY (op_val=d), (op_idx=0) | "
            "STACKPOP (op_idx=1)"},
    OpsCase{"new new F()();",
            "VAR (op_val=F), (op_idx=1) | FUNCCALL (op_idx=0), (op_pos=0) | NEW | MAKEDELAY | "
            "FUNCCALL (op_idx=0), (op_pos=0) | NEW | STACKPOP (op_idx=1)"},
    OpsCase{"new (f())();",
            "VAR (op_val=f), (op_idx=1) | FUNCCALL (op_idx=0), (op_pos=0) | MAKEDELAY | "
            "FUNCCALL (op_idx=0), (op_pos=0) | NEW | STACKPOP (op_idx=1)"},
    OpsCase{"new X()[0];",
            "VAR (op_val=X), (op_idx=1) | FUNCCALL (op_idx=0), (op_pos=0) | NEW | "
            "ARRAYIDX (op_val=0), (op_idx=1), (op_pos=1) | STACKPOP (op_idx=1)"},
    OpsCase{"new X(1)(2);",
            "VAR (op_val=X), (op_idx=1) | NUMBER (op_val=1) | FUNCCALL (op_idx=0), (op_pos=1) | NEW | MAKEDELAY | "
            "NUMBER (op_val=2) | FUNCCALL (op_idx=1), (op_pos=1)"},
    // without arguments new takes the whole member expression
    OpsCase{"new X;", "VAR (op_val=X), (op_idx=0) | NEW | STACKPOP (op_idx=1)"},
    OpsCase{"x = new a.B + 1;",
            "VAR (op_val=x), (op_idx=0) | SET_MARK | VAR (op_val=a), (op_idx=0) | PROPERTY (op_val=B), (op_idx=0) | "
            "NEW | ADD (op_val=1), (op_idx=2), (op_pos=0) | SET (op_val=undefined), (op_idx=1)"},
    OpsCase{"!new X().m;",
            "VAR (op_val=X), (op_idx=1) | FUNCCALL (op_idx=0), (op_pos=0) | NEW | PROPERTY (op_val=m), (op_idx=0) | "
            "NOT | STACKPOP (op_idx=1)"},
    // an argument's own new stays inside the argument
    OpsCase{"new X(new Y(1).z);",
            "VAR (op_val=X), (op_idx=1) | VAR (op_val=Y), (op_idx=1) | NUMBER (op_val=1) | "
            "FUNCCALL (op_idx=0), (op_pos=1) | NEW | PROPERTY (op_val=z), (op_idx=0) | "
            "FUNCCALL (op_idx=0), (op_pos=1) | NEW | STACKPOP (op_idx=1)"}));

// The word get or set starts an accessor only when a name follows; before a colon it is an
// ordinary PROP_VAR key. A getter and a setter for the same x stay two members, with op_idx 0 and
// 1. A number key keeps its spelling, so 1.50 is not shortened to 1.5.
INSTANTIATE_TEST_SUITE_P(ObjectKeys, MemberCompile, ::testing::Values(
    OpsCase{"x = {get: 1, set: 2};",
            "VAR (op_val=x), (op_idx=0) | SET_MARK | NUMBER (op_val=1) | PROP_VAR (op_val=get), (op_idx=0) | "
            "NUMBER (op_val=2) | PROP_VAR (op_val=set), (op_idx=1) | OBJ_NEW | SET (op_val=undefined), (op_idx=1)"},
    OpsCase{"x = {get x() { return 1; }, set x(v) {}};",
            "VAR (op_val=x), (op_idx=0) | SET_MARK | FUNCTION : null Function | PROP_GET (op_val=x), (op_idx=0) | "
            "FUNCTION : null Function | PROP_SET (op_val=x), (op_idx=1) | OBJ_NEW | SET (op_val=undefined), (op_idx=1)"},
    OpsCase{"x = {1.50: 1, 'a b': 2, uint: 3};",
            "VAR (op_val=x), (op_idx=0) | SET_MARK | NUMBER (op_val=1) | PROP_NUM (op_val=1.50), (op_idx=0) | "
            "NUMBER (op_val=2) | PROP_STR (op_val=a b), (op_idx=1) | NUMBER (op_val=3) | "
            "PROP_VAR (op_val=uint), (op_idx=2) | OBJ_NEW | SET (op_val=undefined), (op_idx=1)"}));

// A source that must be refused, with the one status accepted for it.
struct BadCase {
    const char* source;
    int32_t status;
};

// Holds refused sources only; those that compile are checked by dump text or by running them.
class MemberCompileError : public ::testing::TestWithParam<BadCase> {};

TEST_P(MemberCompileError, RefusesWithCode)
{
    const BadCase& c = GetParam();
    ModuleRef module;
    // Compares the exact status, so a source refused for another reason also fails, and the
    // message names it.
    EXPECT_EQ(c.status, Compile(*module, c.source)) << c.source;
}

// After get or set a name is still possible, so "{get}" and "{set, a: 1}" report a missing
// identifier, while "{a 1}" reports a missing colon. An accessor name must be an identifier: the
// string in "{get 'a'() {}}" is refused, although a string is a valid plain key.
INSTANTIATE_TEST_SUITE_P(ObjectKeys, MemberCompileError, ::testing::Values(
    BadCase{"x = {get};", ZU_E_EXPECTIDENT},  // no shorthand members
    BadCase{"x = {set, a: 1};", ZU_E_EXPECTIDENT},
    BadCase{"x = {get 'a'() {}};", ZU_E_EXPECTIDENT},
    BadCase{"x = {if: 1};", ZU_E_BADNUMBER},  // 0x8500001a: a keyword is no member name
    BadCase{"x = {-1: 1};", ZU_E_BADNUMBER},
    BadCase{"x = {a 1};", ZU_E_EXPECTCOLON},
    BadCase{"x = {get: 1; b: 2};", ZU_E_EXPECTRBRACE},
    BadCase{"x = {get: };", ZU_E_SYNTAX}));

// Holds a script, the status of running it and the text of its result; a null text leaves the
// result unchecked.
struct RunCase {
    const char* source;
    int32_t status;
    const char* text;
};

// Runs the code as well as compiling it, which shows that the operation order checked above gives
// the right values.
class MemberRuns : public ::testing::TestWithParam<RunCase> {};

TEST_P(MemberRuns, GiveResultOrStatus)
{
    const RunCase& c = GetParam();
    // Built anew for each case, as several sources define their own X, F or G.
    ScriptHost host(Hooks::Recording);
    Zu_Variant result;
    // Stops the case on a wrong status, so the result is read only after the expected outcome.
    ASSERT_EQ(c.status, host.Run(c.source, result)) << c.source;
    if (c.text) {
        EXPECT_EQ(c.text, TextOf(result)) << c.source;
    }
}

// The result is the value of the last expression, which is why the sources end without a
// semicolon. In "new X(3).m()" the object gets a = 3 before m runs, giving 6. In "new new
// F().G().g" the inner new makes an F, G is found through its prototype, and the outer new
// constructs it, so g is 1.
INSTANTIATE_TEST_SUITE_P(New, MemberRuns, ::testing::Values(
    RunCase{"function X(a) { this.a = a; } X.prototype.m = function () { return this.a * 2; };"
            " new X(3).m()", 0, "6"},
    RunCase{"function X(a) { this.a = a; } new X(4).a", 0, "4"},
    RunCase{"function X() { this.v = [7, 8]; } new X().v[1]", 0, "8"},
    RunCase{"var ns = {}; ns.C = function (n) { this.n = n; }; new ns.C(5).n", 0, "5"},
    RunCase{"function X() { this.k = 2; } var o = new X; o.k", 0, "2"},
    // new on the object a constructor made: F's instance carries a constructor G
    RunCase{"function G() { this.g = 'g'; } function F() { return G; } new (F())().g", 0, "g"},
    RunCase{"function G() { this.g = 1; } function F() {} F.prototype.G = G; new new F().G().g", 0, "1"},
    RunCase{"function X() {} X.prototype.t = function () { return this instanceof X; }; new X().t()", 0,
            "true"}));

// Shows that get and set work as data members, as a member holding a function and as short
// methods: get() gives 5 and set(1) returns its argument, so the sum is 6.
INSTANTIATE_TEST_SUITE_P(ObjectKeys, MemberRuns, ::testing::Values(
    RunCase{"var o = {get: 1, set: 2}; o.get + o.set", 0, "3"},
    RunCase{"var o = {get: function () { return 1; }}; o.get()", 0, "1"},
    RunCase{"var o = {get() { return 5; }, set(v) { return v; }}; o.get() + o.set(1)", 0, "6"},
    RunCase{"var o = {'a b': 1, 7: 2}; o['a b'] + o[7]", 0, "3"}));

}  // namespace
