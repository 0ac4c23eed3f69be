// Script functions as values run end to end: declarations hoisted into the context, nested
// declarations and expressions, closures over each run's own variables, object literals, new,
// instanceof, and every way out of try and with statements. Run under LeakSanitizer, the tables
// also check that the function, scope and prototype cycles these scripts build are released.
#include <gtest/gtest.h>

#include "ScriptLib/Zu_ScriptHostTestUtil.h"
#include "foundation/Zu_Status.h"

namespace {

struct ScriptCase {
    const char* source;
    int32_t status;
    const char* text;  // result text when the run succeeds
};

class ScriptCases : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ScriptCases, GiveResultOrStatus)
{
    const ScriptCase& c = GetParam();
    ScriptHost host(Hooks::Recording);
    Zu_Variant result;
    ASSERT_EQ(c.status, host.Run(c.source, result)) << c.source;
    if (c.text)
        EXPECT_EQ(c.text, TextOf(result)) << c.source;
}

INSTANTIATE_TEST_SUITE_P(Functions, ScriptCases, ::testing::Values(
    ScriptCase{"function f(a, b) { return a + b; } f(2, 3)", 0, "5"},
    ScriptCase{"var r = f(4); function f(x) { return x * 2; } r", 0, "8"},  // hoisted
    ScriptCase{"function f(a, b) { return b; } typeof f(1)", 0, "undefined"},  // too few
    ScriptCase{"function f(a) { return arguments.length; } f(1, 2, 3)", 0, "3"},  // too many
    ScriptCase{"function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); } fib(20)", 0,
               "6765"},
    ScriptCase{"var add = function (a, b) { return a + b; }; add(1, 2)", 0, "3"},
    ScriptCase{"function f() {} f.prototype.constructor === f", 0, "true"},
    ScriptCase{"function outer() { function inner(x) { return x * 2; } return inner(21); } outer()",
               0, "42"},
    ScriptCase{"function r(n) { function h() { return n; } return n ? r(n - 1) + h() : 0; } r(4)",
               0, "10"}));  // each recursive run has its own n

INSTANTIATE_TEST_SUITE_P(Closures, ScriptCases, ::testing::Values(
    // Two counters made by one function keep their own variables.
    ScriptCase{"function mk() { var n = 0; return function () { return ++n; }; }\n"
               "var a = mk(), b = mk(); a(); a(); b(); a() + ',' + b()", 0, "3,2"},
    ScriptCase{"var get = (function () { var k = 7; return function () { return k; }; })(); get()",
               0, "7"},
    // A closure that is also a variable of the scope it closes over.
    ScriptCase{"function outer() { var k = 3; function inner() { return k; } return inner; }\n"
               "var f = outer(), g = outer(); f() + g()", 0, "6"},
    ScriptCase{"function mk(x) { return function (y) { return function () { return x + y; }; }; }"
               " mk(1)(2)()", 0, "3"},
    ScriptCase{"function acc() { var s = 0; return function (v) { s += v; return s; }; }\n"
               "var f = acc(); f(1); f(2); f(3)", 0, "6"}));

INSTANTIATE_TEST_SUITE_P(Objects, ScriptCases, ::testing::Values(
    ScriptCase{"var o = {x: 1, y: {z: 2}}; o.x + o.y.z", 0, "3"},
    ScriptCase{"var o = {}; o.a = 4; o.a", 0, "4"},
    ScriptCase{"var o = {v: 5, read: function () { return this.v; }}; o.read()", 0, "5"},
    ScriptCase{"function P(x) { this.x = x; } var p = new P(3); p.x", 0, "3"},
    ScriptCase{"function P(x) { this.x = x; } P.prototype.dbl = function () { return this.x * 2; };"
               " (new P(4)).x + (new P(5)).dbl()", 0, "14"},
    ScriptCase{"function A() {} function B() {} B.prototype = new A(); var b = new B();\n"
               "(b instanceof B) + ',' + (b instanceof A) + ',' + (new A() instanceof B)", 0,
               "true,true,false"},
    ScriptCase{"new 5", ZU_E_NOCONSTRUCTOR, nullptr},
    ScriptCase{"var o = {}; new o", ZU_E_NOTCLASSORPROP, nullptr},
    ScriptCase{"1 === 0.5 * 2", 0, "true"},
    ScriptCase{"'abc'.length + 'abc'.charAt(1)", 0, "3b"},
    ScriptCase{"var a = [1, 2, 3]; a.length + ':' + a.join('-')", 0, "3:1-2-3"},
    ScriptCase{"var a = [[1, 2], , [3, [4]]]; a.length + ':' + a[0][1] + a[2][1][0] + typeof a[1]",
               0, "3:24undefined"},
    ScriptCase{"var x = 5; var a = [x, x + 1]; a[1] + [].length", 0, "6"}));

// return, break and continue run every finally part they leave; a with scope ends with its body
// and with every jump out of it.
INSTANTIATE_TEST_SUITE_P(ExitPaths, ScriptCases, ::testing::Values(
    ScriptCase{"var s = ''; for (var i = 0; i < 3; i++) { try { if (i == 1) break; s += 'a'; }"
               " finally { s += 'f'; } } s", 0, "aff"},
    ScriptCase{"var s = ''; for (var i = 0; i < 3; i++) { try { try { if (i == 1) continue;"
               " s += 'a'; } finally { s += 'f'; } } finally { s += 'g'; } } s", 0, "afgfgafg"},
    ScriptCase{"var s = ''; function f() { try { try { return 1; } finally { s += 'a'; } }"
               " finally { s += 'b'; } } f() + s", 0, "1ab"},
    // A try left by break no longer catches what is thrown after it.
    ScriptCase{"var s = ''; for (;;) { try { break; } catch (e) { s = 'stale'; } }\n"
               "try { throw 1; } catch (e) { s += 'c'; } s", 0, "c"},
    ScriptCase{"var o = {y: 1}; var n = 0; for (var i = 0; i < 3; i++) { with (o) {"
               " if (i == 1) break; n += y; } } typeof y + n", 0, "undefined1"},
    ScriptCase{"var o = {y: 5}; function f() { with (o) { return y; } } f() + typeof y", 0,
               "5undefined"}));

}  // namespace
