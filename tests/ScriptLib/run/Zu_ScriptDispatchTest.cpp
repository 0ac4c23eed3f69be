// Zu_ScriptDispatchTest: the interpreter's fast steps for its most common operations and the
// general steps they leave to: a failing call whose value an operator, condition, store or
// statement takes, strict and mixed comparisons, number edges, names a with scope or eval may
// hold, a value stack that grows mid-run, and the lines errors report.
#include <gtest/gtest.h>

#include <string>

#include "ScriptLib/run/Zu_ScriptHostTestUtil.h"
#include "foundation/Zu_Status.h"

namespace {

class ScriptDispatch : public ::testing::TestWithParam<ScriptRunCase> {};

TEST_P(ScriptDispatch, GivesResultOrStatus)
{
    ExpectScriptCase(GetParam(), Hooks::ErrorObjects);
}

// A call that throws, its value taken by each kind of operation; the catch part takes over.
INSTANTIATE_TEST_SUITE_P(FailingCalls, ScriptDispatch, ::testing::Values(
    ScriptRunCase{"function f() { throw 'x'; }\n"
                  "var r; try { r = 1 + f(); } catch (e) { r = 'caught ' + e; } r",
                  0, "caught x"},
    ScriptRunCase{"function f() { throw 'x'; }\n"
                  "var r = 0; try { r = 2 < f(); } catch (e) { r = 'cmp ' + e; } r",
                  0, "cmp x"},
    ScriptRunCase{"function f() { throw 'x'; }\n"
                  "var r = 0; try { if (f()) r = 1; } catch (e) { r = 'if ' + e; } r",
                  0, "if x"},
    ScriptRunCase{"function f() { throw 'x'; }\n"
                  "var r = 0; try { f(); r = 1; } catch (e) { r = 'stmt ' + e; } r",
                  0, "stmt x"},
    ScriptRunCase{"function f() { throw 'x'; }\n"
                  "var r = 0; try { r = f(); } catch (e) { r = 'set ' + e; } r",
                  0, "set x"},
    ScriptRunCase{"function f() { throw 'x'; }\n"
                  "function g(n) { try { return n + f(); } catch (e) { return 'in ' + e + n; } }\n"
                  "g(4)",
                  0, "in x4"},
    ScriptRunCase{"function f() { throw 'x'; }\n"
                  "var o = {n: 1}, r = [];\n"
                  "try { r.push(f().v); } catch (e) { r.push('read ' + e); }\n"
                  "try { o.n += f(); } catch (e) { r.push('add ' + e); }\n"
                  "try { o.n = f(); } catch (e) { r.push('set ' + e); }\n"
                  "r.push(o.n); r.join()",
                  0, "read x,add x,set x,1"},
    ScriptRunCase{"function f() { throw 'x'; } 1 + f();", ZU_E_THROWN, nullptr},
    ScriptRunCase{"function f(n) { return n * 2; } var r = 1 + f(3) + f(4); r", 0, "15"},
    ScriptRunCase{"function f(n) { return n; } var r = 0; if (f(0)) r = 1; else r = f(2) < f(3); r",
                  0, "true"}));

// Comparisons and arithmetic past the INT32 case: the general steps give the value.
INSTANTIATE_TEST_SUITE_P(Operands, ScriptDispatch, ::testing::Values(
    ScriptRunCase{"var o = {}; [null === null, 1 === '1', 'a' !== 'a', 1 === 1.5 - 0.5, o === o,"
                  " o === {}, undefined === null, 0/0 === 0/0, 'a' === 'a'].join()",
                  0, "true,false,false,true,true,false,false,false,true"},
    ScriptRunCase{"var a = 2, b = '10';\n"
                  "[a < b, a == '2', a != 2, 'b' > 'a', null == undefined].join()",
                  0, "true,true,false,true,true"},
    ScriptRunCase{"var a = 1, s = '2', t = true; [a + s, s * s, t + a, a - 'x', a / 2].join()",
                  0, "12,4,2,NaN,0.5"},
    ScriptRunCase{"var o = {valueOf: function () { return 5; }}; var a = 1; a + o", 0, "6"},
    ScriptRunCase{"var m = 2147483647, n = 1; [m + n, m + 1, -m - 2, -m - n - n].join()",
                  0, "2147483648,2147483648,-2147483649,-2147483649"},
    ScriptRunCase{"function f(m, n) { return [m + n, m - -n, m + 1].join(); } f(2147483647, 1)",
                  0, "2147483648,2147483648,2147483648"},
    ScriptRunCase{"function f(a, b) { var r = 0; r = a % b; var s = 0; s += a % b; s %= 1000;\n"
                  "  return [r, s, a % b].join(); }\n"
                  "var m = -2147483648;\n"
                  "[f(7, 3), f(-7, 3), f(7, -3), f(5, 0), f(m, -1), m % -1, 7 % 0, 9 % 4].join(';')",
                  0, "1,1,1;-1,-1,-1;1,1,1;NaN,NaN,NaN;0,0,0;0;NaN;1"},
    ScriptRunCase{"var x = null, s = 'a', o = {};\n"
                  "[x === null, x !== null, s === x, s === 'a', o !== null, o === undefined].join()",
                  0, "true,false,false,true,true,false"},
    ScriptRunCase{"function g() { return {v: 3}; } var o = {n: 1};\n"
                  "o.n++; ++o.n; o.n += g().v; o.n -= 1; [o.n, g().v, o.n ? 'y' : 'n'].join()",
                  0, "5,3,y"}));

// Names: a with scope or a name an eval added comes before the variable a name found before.
INSTANTIATE_TEST_SUITE_P(Names, ScriptDispatch, ::testing::Values(
    ScriptRunCase{"var v = 1, r = [];\n"
                  "for (var i = 0; i < 2; i++) { r.push(v); with ({v: 2}) { r.push(v); } }\n"
                  "r.join()",
                  0, "1,2,1,2"},
    ScriptRunCase{"var z = 1; function h(k) { if (k) eval('var z = 3'); return z + 1; }\n"
                  "[h(0), h(1), h(0)].join()",
                  0, "2,4,2"},
    ScriptRunCase{"function h() { var w = 1; with ({w: 5}) { return w; } } h()", 0, "5"}));

// Argument values a call made for itself pass into the parameters; a variable passed, the
// arguments past the parameters and the arrays of apply and of a sort stay the caller's.
INSTANTIATE_TEST_SUITE_P(Arguments, ScriptDispatch, ::testing::Values(
    ScriptRunCase{"function mk(n) { return {n: n}; } function f(a, b) { return a.n + b.n; }\n"
                  "var o = {m: function (a) { return a.n * 10; }};\n"
                  "[f(mk(1), mk(2)), o.m(mk(3)), f(mk('a'), {n: 'b'})].join()",
                  0, "3,30,ab"},
    ScriptRunCase{"var o = {n: 1}; function f(a) { a.n = 2; a = null; return o.n; }\n"
                  "[f(o), o === null, o.n].join()",
                  0, "2,false,2"},
    ScriptRunCase{"function f(a) { a = 7; return [a, arguments[0], arguments[1].n,\n"
                  "  arguments[2], arguments.length].join(); }\n"
                  "f({n: 0}, {n: 5}, 'x' + 'y')",
                  0, "7,7,5,xy,3"},
    ScriptRunCase{"function T(l, r) { this.l = l; this.r = r; }\n"
                  "function mk(d) { return d ? new T(mk(d - 1), mk(d - 1)) : new T(null, null); }\n"
                  "function count(t) { return t === null ? 0 : 1 + count(t.l) + count(t.r); }\n"
                  "var t = mk(3); [count(t), count(t.l), t.l.r.l.l === null].join()",
                  0, "15,7,true"},
    ScriptRunCase{"var arr = [{n: 1}, {n: 2}]; function f(a, b) { return a.n + b.n; }\n"
                  "[f.apply(null, arr), f.call(null, arr[1], arr[0]), arr[0].n, arr[1].n].join()",
                  0, "3,3,1,2"},
    ScriptRunCase{"var a = [{v: 3}, {v: 1}, {v: 2}];\n"
                  "a.sort(function (x, y) { x = null; return 0; });\n"
                  "a.sort(function (x, y) { return x.v - y.v; });\n"
                  "[a[0].v, a[1].v, a[2].v].join()",
                  0, "1,2,3"},
    ScriptRunCase{"function id(s) { return s; } var s = 'ab' + 'c'; id(s + 'd') + id(s) + s",
                  0, "abcdabcabc"}));

// Calls with more arguments than the value stack's first size: it grows while the run goes on,
// at module level and in a function.
TEST(ScriptDispatchStack, GrowsForAWideCall)
{
    std::string ones, names;
    for (int i = 0; i < 600; ++i) {
        ones += i ? ",1" : "1";
        names += i ? ",a" : "a";
    }
    const std::string source = "function f() { return arguments.length; }\n"
                               "function g(a) { return f(" + names + "); }\n"
                               "f(" + ones + ") + g(1)";
    ExpectScriptCase(ScriptRunCase{source.c_str(), 0, "1200"}, Hooks::ErrorObjects);
}

// An error after fast steps reports the line of its own statement.
TEST(ScriptDispatchLines, ErrorsReportTheirStatementsLine)
{
    const struct {
        const char* source;
        int line;
    } cases[] = {
        {"var a = 1;\nvar b = a + 1;\nmissing;", 3},
        {"function f(n) {\n  var k = n + 1;\n  return k + nothing;\n}\nvar r = 0;\nr = f(1);", 3},
        {"var i = 0;\nwhile (i < 3)\n  i++;\nvar s = i + 1;\nnone();", 5},
    };
    for (const auto& c : cases) {
        ScriptHost host(Hooks::Recording);
        Zu_Variant result;
        EXPECT_NE(0, host.Run(c.source, result)) << c.source;
        ASSERT_FALSE(host.ctx.reports.empty()) << c.source;
        EXPECT_EQ(c.line, host.ctx.reports[0].line) << c.source;
    }
}

}  // namespace
