// eval end to end: the calling activation's variables read and written, declarations landing in
// the function run (or the context) that called eval and in no other run, functions declared by
// an eval text closing over the caller's variables, line numbers of failures inside the text,
// and run-time failures caught as Error objects.
#include <gtest/gtest.h>

#include "ScriptLib/run/Zu_ScriptHostTestUtil.h"
#include "foundation/Zu_Status.h"

namespace {

typedef ScriptRunCase EvalCase;

class EvalCases : public ::testing::TestWithParam<EvalCase> {};

TEST_P(EvalCases, GiveResultOrStatus)
{
    ExpectScriptCase(GetParam(), Hooks::ErrorObjects);
}

INSTANTIATE_TEST_SUITE_P(Scope, EvalCases, ::testing::Values(
    EvalCase{"eval('1 + 2')", 0, "3"},
    EvalCase{"typeof eval()", 0, "undefined"},
    EvalCase{"function f() { var x = 5; return eval('x * 2'); } f()", 0, "10"},
    EvalCase{"function m(a) { eval('a = a + 1'); return a; } m(4)", 0, "5"},
    EvalCase{"function f() { return eval('arguments.length'); } f(1, 2)", 0, "2"},
    EvalCase{"var o = {v: 3, m: function () { return eval('this.v'); }}; o.m()", 0, "3"},
    EvalCase{"eval('var z = 4'); z + 1", 0, "5"},
    EvalCase{"eval('function h(a) { return a + 1; }'); h(1)", 0, "2"},
    // A var of an eval text is the calling run's own: not the context's, not a later run's.
    EvalCase{"function k() { eval('var w = 1'); return typeof w; } k() + ',' + typeof w", 0,
             "number,undefined"},
    EvalCase{"function f(first) { if (first) eval('var t = 1'); return typeof t; }"
             " f(true) + ',' + f(false)", 0, "number,undefined"},
    EvalCase{"function r(n) { eval('var v' + n + ' = n'); return n ? r(n - 1) + eval('v' + n) : 0; }"
             " r(5)", 0, "15"},
    // Functions declared by the text close over the caller's run and outlive the eval.
    EvalCase{"function c() { var n = 0; eval('function inc() { return ++n; }'); inc(); inc();"
             " return n; } c()", 0, "2"},
    EvalCase{"function mk() { eval('function g() { return 9; }'); return g; } mk()()", 0, "9"},
    EvalCase{"function f() { function g() { return 1; } eval('function g() { return 2; }');"
             " return g(); } f() + ',' + f()", 0, "2,2"},
    EvalCase{"function f() { var x = 1; eval('let y = 2; x = x + y'); return x; } f()", 0, "3"},
    EvalCase{"eval('eval(\"7\")')", 0, "7"},
    EvalCase{"var e = eval; e('2 * 3')", 0, "6"}));  // eval under another name

INSTANTIATE_TEST_SUITE_P(Failures, EvalCases, ::testing::Values(
    EvalCase{"eval('1 +')", ZU_E_SYNTAX, nullptr},
    EvalCase{"eval('class A {}')", ZU_E_NOCONSTRUCTOR, nullptr},  // no class in an eval text
    EvalCase{"var r; try { eval('1 +'); } catch (e) { r = e.name + ' ' + e.number; } r", 0,
             "NativeError -2063597562"},  // 0x85000006
    EvalCase{"var r; try { eval('nothing'); } catch (e) { r = e.name + ':' + e.message; } r", 0,
             "TypeError:nothing"},
    EvalCase{"var r; try { undefinedName; } catch (e) { r = e instanceof Error; } r", 0,
             "true"},
    // A text that declares a function and then fails leaves the caller's own function alone,
    // in this run and in later ones.
    EvalCase{"function f() { function g() { return 1; } try { eval('function g() { return 2; } +'); }"
             " catch (e) {} return g(); } f() + ',' + f()", 0, "1,1"}));

TEST(Eval, FailureInsideTheTextReportsTheScriptLine)
{
    ScriptHost host(Hooks::Recording);
    Zu_Variant result;
    ASSERT_EQ(ZU_E_UNRESOLVED, host.Run("var a = 1;\n\neval('1;\\nundefinedName')", result));
    ASSERT_FALSE(host.ctx.reports.empty());
    EXPECT_EQ(4, host.ctx.reports.back().line);
    EXPECT_EQ("undefinedName", host.ctx.reports.back().value);
}

TEST(Eval, DeclarationsOutliveALaterLoad)
{
    ScriptHost host(Hooks::Recording);
    Zu_Variant result;
    ASSERT_EQ(0, host.Run("eval('var z = 4; function g() { return z; }'); g()", result));
    EXPECT_EQ("4", TextOf(result));
    // The next script replaces the module the text was compiled against.
    Zu_Variant again;
    ASSERT_EQ(0, host.Run("typeof g == 'function' ? g() + z : 'gone'", again));
    EXPECT_EQ("8", TextOf(again));
}

}  // namespace
