// Script functions as values run end to end: declarations hoisted into the context, nested
// declarations and expressions, closures over each run's own variables, object literals, new,
// instanceof, every way out of try and with statements, accessors, named function expressions,
// functions made in with statements, and caller. Run under LeakSanitizer, the tables also check
// that the function, scope and prototype cycles these scripts build are released.
#include <gtest/gtest.h>

#include "ScriptLib/run/Zu_ScriptHostTestUtil.h"
#include "foundation/Zu_Status.h"

namespace {

class ScriptCases : public ::testing::TestWithParam<ScriptRunCase> {};

TEST_P(ScriptCases, GiveResultOrStatus)
{
    ExpectScriptCase(GetParam(), Hooks::Recording);
}

INSTANTIATE_TEST_SUITE_P(Functions, ScriptCases, ::testing::Values(
    ScriptRunCase{"function f(a, b) { return a + b; } f(2, 3)", 0, "5"},
    ScriptRunCase{"var r = f(4); function f(x) { return x * 2; } r", 0, "8"},  // hoisted
    ScriptRunCase{"function f(a, b) { return b; } typeof f(1)", 0, "undefined"},  // too few
    ScriptRunCase{"function f(a) { return arguments.length; } f(1, 2, 3)", 0, "3"},  // too many
    ScriptRunCase{"function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); } fib(20)", 0,
               "6765"},
    ScriptRunCase{"var add = function (a, b) { return a + b; }; add(1, 2)", 0, "3"},
    ScriptRunCase{"function f() {} f.prototype.constructor === f", 0, "true"},
    ScriptRunCase{"function outer() { function inner(x) { return x * 2; } return inner(21); } outer()",
               0, "42"},
    ScriptRunCase{"function r(n) { function h() { return n; } return n ? r(n - 1) + h() : 0; } r(4)",
               0, "10"}));  // each recursive run has its own n

// A function's own names used before their declaration: the bare name is its local, both for
// a nested function (made ready when the run starts) and for a var (still undefined), also in a
// function made in another, on repeated and recursive runs, and after an eval added a name.
INSTANTIATE_TEST_SUITE_P(UsesBeforeDeclaration, ScriptCases, ::testing::Values(
    ScriptRunCase{"function t() { return g(); function g() { return 5; } } t() + t()", 0, "10"},
    ScriptRunCase{"function t() { return typeof g; function g() {} } t()", 0, "function"},
    ScriptRunCase{"var x = 1; function t() { x = 7; var x; return x; } t() + ',' + x", 0, "7,1"},
    ScriptRunCase{"var x = 1; function t() { var r = typeof x; var x = 2; return r; } t()", 0,
                  "undefined"},
    ScriptRunCase{"function f(n) { if (n) return h(n - 1) + f(n - 1); function h(k) { return k * 10; }"
                  " return 0; } f(3)", 0, "30"},
    ScriptRunCase{"function o() { var v = 'outer'; function i() { v = 'inner'; var v; return v; }"
                  " var r = i(); return r + v; } o()", 0, "innerouter"},
    ScriptRunCase{"function o() { function i() { return y; } var y = 3; return i(); } o()", 0, "3"},
    ScriptRunCase{"function f() { eval('var z = 1'); return z; } f() + f()", 0, "2"}));

// A parameter and its index name in arguments are one value; indexes past the passed count
// are own members; a kept arguments object is detached from the finished call.
INSTANTIATE_TEST_SUITE_P(Arguments, ScriptCases, ::testing::Values(
    ScriptRunCase{"function h(x) { arguments[0] = 9; return x; } h(1)", 0, "9"},
    ScriptRunCase{"function h(x) { x = 7; return arguments[0]; } h(1)", 0, "7"},
    ScriptRunCase{"function h(x, y) { arguments[1] = 3; return typeof y + arguments.length; } h(1)",
                  0, "undefined1"},
    ScriptRunCase{"function h(x) { return arguments[1] + arguments.length; } h(1, 2)", 0, "4"},
    ScriptRunCase{"function h(x) { return arguments; } var a = h(1); a.length", 0, "0"},
    ScriptRunCase{"function h(n) { return n ? arguments[0] + h(n - 1) : 0; } h(3)", 0, "6"},
    // The outer run's arguments made only after inner runs made and dropped theirs.
    ScriptRunCase{"function h(n) { var r = n ? h(n - 1) : 0; return r + arguments[0] + arguments.length; }"
                  " h(3)", 0, "10"},
    ScriptRunCase{"function g() { return f.arguments[0] + f.arguments.length; }"
                  " function f(x) { return g(); } f(7, 8)", 0, "9"},
    ScriptRunCase{"function f(n) { if (n) { var inner = f(n - 1); return inner + f.arguments[0]; }"
                  " return f.arguments[0] + 100; } f(2)", 0, "103"},
    // A nested function's later run makes closures on its own table, seeing the outer names.
    ScriptRunCase{"function mk(b) { return function (x) { var k = x * 2; return function () { return b + k; }; }; }"
                  " var f = mk(1); var a = f(1), c = f(2); a() + ',' + c() + ',' + a()", 0, "3,5,3"},
    ScriptRunCase{"function mk(x) { return function () { return x; }; } var f = mk(5); f()", 0,
                  "5"}));  // a captured parameter keeps its value after the call

// What a call hands over and back: the callee held while it runs, values moved out of the
// callee's run, parameters bound, runs left by a throw, calls made by natives.
INSTANTIATE_TEST_SUITE_P(CallPaths, ScriptCases, ::testing::Values(
    // The callee drops the name it was called through, also while it recurses.
    ScriptRunCase{"var f = function () { f = null; return 3; }; f() + '|' + f", 0, "3|null"},
    ScriptRunCase{"var f = function (n) { f = null; return n < 1 ? 0 : 1 + g(n - 1); }, g = f;"
                  " g(3) + '|' + f", 0, "3|null"},
    // A function calling itself by name while the deepest call rebinds the name: every
    // running call stays valid, and a call after the rebinding reaches the new value.
    ScriptRunCase{"var f = function (n) { if (n === 0) { f = 7; return 0; } return 1 + f(n - 1); };"
                  " f(3) + '|' + f", 0, "3|7"},
    ScriptRunCase{"function f(n) { if (n === 1) f = function () { return 100; };"
                  " return n < 1 ? 0 : n + f(n - 1); } f(3) + '|' + f(0)", 0, "106|100"},
    ScriptRunCase{"function f(n) { f = 4; return n; } f(1) + '|' + f", 0, "1|4"},
    ScriptRunCase{"function b() { b = null; return 2; } function a() { return b(); } a() + '|' + b",
                  0, "2|null"},
    // One call operation meeting another function each time round, at module level and in a
    // function whose read of the name is kept per operation.
    ScriptRunCase{"var s = ''; function a() { return 'a'; } function b() { return 'b'; } var f = a;"
                  " for (var i = 0; i < 3; i++) { s += f(); f = b; } s", 0, "abb"},
    ScriptRunCase{"function t() { return f(); } var f = function () { return 'a'; }; var r = t();"
                  " f = function () { return 'b'; }; r + t()", 0, "ab"},
    ScriptRunCase{"function t() { return f(); } var f = function () { return 1; }; t(); f = 5; t()",
                  ZU_E_NOTFUNCTION, nullptr},
    ScriptRunCase{"function f(n) { return n < 1 ? 0 : 1 + f(n - 1); } var g = f; f = null; g(3)",
                  ZU_E_NOTFUNCTION, nullptr},
    // Returned objects: a new one per call, a local's value, an argument, this along a chain.
    ScriptRunCase{"function f() { return {v: 4}; } f().v + f().v", 0, "8"},
    ScriptRunCase{"function f() { var o = {v: 2}; return o; } var y = f(); y.v = 5; y.v + f().v",
                  0, "7"},
    ScriptRunCase{"var y = {}; function f(a) { return a; } f(y) === y", 0, "true"},
    ScriptRunCase{"var s = {t: 1, add: function (v) { this.t += v; return this; }};"
                  " s.add(2).add(3) === s ? s.t : -1", 0, "6"},
    ScriptRunCase{"var y = [1, 2]; y.m = function () { return this.length + (this === y ? 10 : 0) +"
                  " this.length; }; y.m()", 0, "14"},
    // A plain object's method: this is the holder, also while the method recurses, rebinds
    // itself, drops the holder's last name or is called on a temporary; a throw passes out.
    ScriptRunCase{"var o = {n: 2, m: function (k) { return this === o && k ? this.n + this.m(k - 1) : 0; }};"
                  " o.m(3)", 0, "6"},
    ScriptRunCase{"var o = {m: function () { o.m = null; return 1; }}; o.m() + '|' + o.m", 0,
                  "1|null"},
    ScriptRunCase{"var o = {v: 4, m: function () { o = null; return this.v; }}; o.m() + '|' + o", 0,
                  "4|null"},
    ScriptRunCase{"function mk(v) { return {v: v, m: function () { return this.v; }}; } mk(5).m()",
                  0, "5"},
    ScriptRunCase{"var o = {m: function () { throw 'x' + this.q; }, q: 1}, r;"
                  " try { o.m(); } catch (e) { r = e; } r + '|' + o.m.length", 0, "x1|0"},
    // A parameter holding a text or an object is the argument's value as well.
    ScriptRunCase{"function f(a, b) { arguments[0] += 'c'; return a + b.length; } f('ab', [1])", 0,
                  "abc1"},
    // A throw through nested runs leaves every level callable again.
    ScriptRunCase{"var s = 1, y; function f(n) { if (n < 1 && s) throw 'deep'; return n < 1 ? 0 :"
                  " n + f(n - 1); } try { f(4); } catch (e) { y = e; } s = 0; y + '|' + f(4)", 0,
                  "deep|10"},
    // A native calling back into a script function that recurses.
    ScriptRunCase{"function g(n) { return n < 1 ? 0 : 1 + g(n - 1); }"
                  " [3, 1, 2].sort(function (a, b) { return g(a) - g(b); }).join()", 0, "1,2,3"},
    // Later calls of a body that has run before: a name an eval added to an earlier run's
    // table (also the outer level of a recursion) is gone, a table a closure of an earlier
    // run keeps is not reused, the arguments and the unpassed parameters are each call's own.
    ScriptRunCase{"function f(s) { if (s) eval(s); return typeof w; }"
                  " f() + f('var w = 1') + f() + f()", 0,
                  "undefinednumberundefinedundefined"},
    ScriptRunCase{"function f(n, s) { if (s) eval(s); var r = typeof w;"
                  " return n ? r + f(n - 1) : r; } f(1) + '|' + f(1, 'var w = 1') + '|' + f(1)", 0,
                  "undefinedundefined|numberundefined|undefinedundefined"},
    ScriptRunCase{"function f(x) { var k = x; if (x == 3) return function () { k += 10; return k; };"
                  " return k; } var s = '' + f(1) + f(2); var g = f(3); s + f(4) + f(5) + g() + g()",
                  0, "12451323"},
    ScriptRunCase{"function f(n) { var k; if (n > 0) k = function () { return n; };"
                  " return n ? f(n - 1) + k() : 0; } var s = ''; for (var i = 0; i < 3; i++) s += f(3);"
                  " s", 0, "666"},
    ScriptRunCase{"function mk() { var c = 0; return function (k) { c++; if (k) return function ()"
                  " { return c + k; }; return c; }; } var f = mk(); f(); f(); var g = f(10); f();"
                  " '' + g() + ',' + f() + ',' + g()", 0, "14,5,15"},
    ScriptRunCase{"function h(x, y) { var v; v = typeof y + arguments.length; y = x; return v; }"
                  " h(1) + h(1, 2) + h() + h(5, 6, 7)", 0,
                  "undefined1number2undefined0number3"}));

// Module-level names are kept per operation once found among the context's variables: a
// nearer scope met by the same operation later still comes first.
INSTANTIATE_TEST_SUITE_P(ModuleNames, ScriptCases, ::testing::Values(
    ScriptRunCase{"var x = 1; function g(o) { with (o) { return x; } } '' + g({}) + g({x: 5}) + g({})",
                  0, "151"},
    ScriptRunCase{"var x = 1; function f(x) { return x; } function h() { return x; }"
                  " '' + h() + f(7) + h()", 0, "171"},
    ScriptRunCase{"var n = 0; function inc() { n = n + 1; } for (var i = 0; i < 3; i++) inc(); n", 0,
                  "3"},
    ScriptRunCase{"var s = ''; for (var i = 0; i < 2; i++) { s += typeof later; eval('var later = 1'); } s",
                  0, "undefinednumber"},
    // Declarations storing into a kept variable: one met again, one an eval made first, one
    // inside a with object that has the name, a function replaced by a declared value.
    ScriptRunCase{"var p = 1; for (var i = 0; i < 3; i++) { var p = p + i; } p", 0, "4"},
    ScriptRunCase{"var s = ''; for (var i = 0; i < 3; i++) { if (i == 1) eval('var w = 5');"
                  " var w = typeof w + i; s += w + ';'; } s", 0, "undefined0;number1;string2;"},
    ScriptRunCase{"var s = ''; for (var i = 0; i < 3; i++) { var o = {q: 7};"
                  " with (i == 1 ? o : {}) { var q = i; } s += q + '' + o.q; } s", 0, "070127"},
    ScriptRunCase{"var r = ''; function f() { return 9; } for (var i = 0; i < 3; i++) { r += f();"
                  " var f = function () { return i; }; } r", 0, "912"},
    ScriptRunCase{"const c = 1; var s = ''; for (var i = 0; i < 2; i++) { c = 5; s += c; } s", 0,
                  "11"},
    // In a function: a local an eval adds, a catch variable, a with object, the scope of an
    // outer function that gains the name, and this, each met after the name was kept.
    ScriptRunCase{"var x = 1; function h(v) { var s = ''; for (var i = 0; i < 3; i++) {"
                  " if (i == 1) eval(v); s += x; } return s; } h('var x = 4') + h('x = 2') + x",
                  0, "1441222"},
    ScriptRunCase{"var e = 1; function c() { var s = ''; for (var i = 0; i < 2; i++) {"
                  " try { if (i) throw 5; s += e; } catch (e) { s += e; } } return s + e; } c()",
                  0, "151"},
    ScriptRunCase{"var x = 1; function w(o) { var s = ''; for (var i = 0; i < 3; i++) {"
                  " with (i == 1 ? o : {}) { s += x; } } return s; } w({x: 5})", 0, "151"},
    ScriptRunCase{"var x = 1; function o() { function i() { return x; } var a = i();"
                  " eval('var x = 2'); return a + i(); } o()", 0, "3"},
    ScriptRunCase{"var x = 1; var o = {x: 9, m: function () { return x; }};"
                  " function g() { return x; } '' + g() + o.m() + g()", 0, "191"}));

// Names of the global object's members are kept per operation too: a member replaced, a
// context variable of the name declared or made later, and every nearer scope still win.
INSTANTIATE_TEST_SUITE_P(GlobalNames, ScriptCases, ::testing::Values(
    ScriptRunCase{"var s = ''; for (var i = 0; i < 3; i++) { s += typeof Math.floor;"
                  " if (i == 1) Math = {floor: 1}; } s", 0, "functionfunctionnumber"},
    ScriptRunCase{"var s = ''; for (var i = 0; i < 4; i++) { s += typeof parseInt;"
                  " if (i == 1) s += delete parseInt; if (i == 2) parseInt = 5; } s", 0,
                  "functionfunctionfalsefunctionnumber"},
    ScriptRunCase{"var s = ''; for (var i = 0; i < 3; i++) { s += String(i);"
                  " for (var k = 0; k < 40; k++) eval('g' + i + '_' + k + ' = k'); } s + g2_39", 0,
                  "01239"},
    ScriptRunCase{"var s = ''; for (var i = 0; i < 3; i++) { s += typeof String;"
                  " if (i == 1) eval('var String = 5'); } s", 0, "functionfunctionnumber"},
    ScriptRunCase{"var s = ''; function f() { return Math.floor(2.5); } s += f(); s += f();"
                  " eval('var Math = {floor: function () { return \"m\"; }}'); s + f()", 0, "22m"},
    // In a function: a with object, a local an eval adds, a catch variable, the scope of an
    // outer function that gains the name, and this, each met after the name was kept.
    ScriptRunCase{"function w(o) { var s = ''; for (var i = 0; i < 3; i++) {"
                  " with (i == 1 ? o : {}) { s += String(i); } } return s; }"
                  " w({String: function (v) { return 'w'; }})", 0, "0w2"},
    ScriptRunCase{"function h() { var s = ''; for (var i = 0; i < 3; i++) { if (i == 1)"
                  " eval('var String = function () { return \"e\"; }'); s += String(i); }"
                  " return s; } h() + String(7)", 0, "0ee7"},
    ScriptRunCase{"function c() { var s = ''; for (var i = 0; i < 3; i++) { try { if (i == 1)"
                  " throw {floor: function () { return 'c'; }}; s += Math.floor(i); }"
                  " catch (Math) { s += Math.floor(i); } } return s; } c()", 0, "0c2"},
    ScriptRunCase{"function o() { function i() { return String(1); } var a = i();"
                  " eval('var String = function () { return \"x\"; }'); return a + i(); }"
                  " o() + String(2)", 0, "1x2"},
    ScriptRunCase{"function g() { return String(1); } var o = {String: function () { return 't'; },"
                  " m: function () { return String(1); }}; '' + g() + o.m() + g()", 0, "1t1"}));

// A global object whose own lookup answers "Flip" with its member and with another value in
// turn: each read must ask it again, as no member found through it may be kept.
class FlippingGlobal : public Zu_JGlobalObject {
public:
    FlippingGlobal() { AddVariable(Zu_XString("Flip"), Zu_Variant(int32_t(1)), 0); }
    int GetObjectByName(const Zu_XString& name, Zu_Variant* holder, _InvokeFuncInfo& info,
                        ZU_OBJECT_RELATION relation) const override
    {
        if (zu_nullstrcmp(name, "Flip") == 0 && (m_reads++ & 1)) {
            holder->SetReference(&m_other);
            return 1;
        }
        return Zu_JGlobalObject::GetObjectByName(name, holder, info, relation);
    }

private:
    mutable int m_reads = 0;
    mutable Zu_Variant m_other{int32_t(2)};
};

TEST(GlobalNameCache, KeepsNoMemberFoundThroughAnotherLookup)
{
    FlippingGlobal* global = new FlippingGlobal();
    global->AddRef();
    {
        ScriptHost host(Hooks::Recording);
        host.ctx.SetGlobalObject(global);
        Zu_Variant result;
        ASSERT_EQ(0, host.Run("var s = ''; for (var i = 0; i < 4; i++) s += Flip; s", result));
        EXPECT_EQ("1212", TextOf(result));
        host.ctx.SetGlobalObject(host.global);
    }
    global->Release();
}

INSTANTIATE_TEST_SUITE_P(Closures, ScriptCases, ::testing::Values(
    // Two counters made by one function keep their own variables.
    ScriptRunCase{"function mk() { var n = 0; return function () { return ++n; }; }\n"
               "var a = mk(), b = mk(); a(); a(); b(); a() + ',' + b()", 0, "3,2"},
    ScriptRunCase{"var get = (function () { var k = 7; return function () { return k; }; })(); get()",
               0, "7"},
    // A closure that is also a variable of the scope it closes over.
    ScriptRunCase{"function outer() { var k = 3; function inner() { return k; } return inner; }\n"
               "var f = outer(), g = outer(); f() + g()", 0, "6"},
    ScriptRunCase{"function mk(x) { return function (y) { return function () { return x + y; }; }; }"
               " mk(1)(2)()", 0, "3"},
    ScriptRunCase{"function acc() { var s = 0; return function (v) { s += v; return s; }; }\n"
               "var f = acc(); f(1); f(2); f(3)", 0, "6"}));

// A closure's outer variables, each read and written over several calls (so that later calls
// take what the earlier ones found), against whatever changes what a name stands for meanwhile:
// names an eval adds in the maker or in the closure's run, with objects in between or in the
// run, the maker's table reused or recursive, tables shared or outliving their maker, typed
// and const variables, block declarations, names shadowed later, this before the context.
INSTANTIATE_TEST_SUITE_P(OuterVariables, ScriptCases, ::testing::Values(
    ScriptRunCase{"var x = 1; function mk() { var f = function () { return x + 1; };"
                  " var g = function () { x += 10; return x; }; var a = f() + f() + g();"
                  " eval('var x = 100'); return a + ',' + f() + f() + ',' + g() + ',' + x; }"
                  " mk() + ',' + x", 0, "15,101101,110,110,11"},
    ScriptRunCase{"var x = 'g'; function mk() { var f = function () { return x; };"
                  " var a = f() + f(); eval('var x = \"o\"'); return a + f() + f(); } mk()", 0,
                  "ggoo"},
    ScriptRunCase{"function mk() { return function () { return typeof later; }; } var f = mk();"
                  " var r = f() + f(); eval('var later = 1'); r + f() + f()", 0,
                  "undefinedundefinednumbernumber"},
    // An eval's names last for the run that added them.
    ScriptRunCase{"function mk() { var n = 1; return function (e) { n += 1; if (e) eval('var n = 50');"
                  " n += 1; return n; }; } var f = mk(); '' + f() + ',' + f() + ',' + f(1) + ',' + f()",
                  0, "3,5,51,8"},
    ScriptRunCase{"var o = {}; var z = 1; var f; with (o) { f = function () { z = z + 1; return z; } }"
                  " f(); f(); o.z = 10; f() + ',' + z", 0, "11,3"},
    ScriptRunCase{"function mk(o) { with (o) { return function () { v = v + 1; return v; }; } }"
                  " var o = {v: 1}; var f = mk(o); f(); f(); f() + ',' + o.v", 0, "4,4"},
    ScriptRunCase{"function mk() { var n = 1; return function (o) { var r = n; with (o) { r += n; }"
                  " return r + n; }; } var f = mk(); '' + f({}) + f({n: 5}) + f({})", 0, "373"},
    ScriptRunCase{"function mk() { var n = 1; return function (o) { with (o) { n = n + 1; } return n; }; }"
                  " var f = mk(); var o = {}; '' + f(o) + f(o) + f({n: 7}) + f(o)", 0, "2334"},
    ScriptRunCase{"function mk() { var e = 1; try { throw 5; } catch (e) {"
                  " var f = function () { e = e + 1; return e; }; } return f; } var f = mk(); f();"
                  " f() + ',' + f()", 0, "3,4"},
    ScriptRunCase{"function mk(k) { var n = 0; return function () { n += k; return n; }; } var s = '';"
                  " for (var i = 1; i < 5; i++) { var c = mk(i); c(); c(); s += c() + ','; } s", 0,
                  "3,6,9,12,"},
    ScriptRunCase{"function mk() { var n = 0; return [function () { n += 1; return n; },"
                  " function () { n *= 10; return n; }]; } var p = mk(); var q = mk(); p[0](); p[1]();"
                  " q[0](); p[0](); '' + p[1]() + ',' + q[1]()", 0, "110,10"},
    ScriptRunCase{"var total = 0; function mk(s) { return function () { total = (total + s) % 7;"
                  " return total; }; } var a = mk(3), b = mk(5);"
                  " for (var i = 0; i < 10; i++) { a(); b(); } total + ',' + a()", 0, "3,6"},
    ScriptRunCase{"function a() { var x = 1; return function () { var y = 2; return function () {"
                  " x += 1; y += 10; return x + y; }; }; } var mkb = a(); var c1 = mkb(), c2 = mkb();"
                  " c1(); c1(); c2(); '' + c1() + ',' + c2() + ',' + mkb()()", 0, "37,28,19"},
    ScriptRunCase{"function mk(d) { var v = d * 10; var f = function () { v += 1; return v; };"
                  " if (d > 0) { var inner = mk(d - 1); f(); return inner + '|' + f(); }"
                  " return f() + ',' + f(); } mk(3)", 0, "1,2|12|22|32"},
    ScriptRunCase{"function mk() { var t = 0; var f = function (n) { var k = n; t += k;"
                  " return n ? f(n - 1) + k : t; }; return f; } var g = mk(); g(3) + ',' + g(3)", 0,
                  "12,18"},
    ScriptRunCase{"function mk() { var k = 0; return function g(n) { k += 1; return n ? g(n - 1) : k; }; }"
                  " var f = mk(); f(2) + ',' + f(2)", 0, "3,6"},
    ScriptRunCase{"function mk(a) { return function () { a += 1; return a + arguments.length; }; }"
                  " var f = mk(1); f(); f(); '' + f() + ',' + f(1, 2)", 0, "4,7"},
    ScriptRunCase{"function mk(a) { var f = function () { a += 1; return a; }; f(); f();"
                  " return arguments[0] + ',' + a; } mk(1)", 0, "3,3"},
    ScriptRunCase{"function mk() { var h = function () { return 4; }; return function () { var r = h();"
                  " h = function () { return 7; }; return r; }; } var f = mk(); '' + f() + f() + f()", 0,
                  "477"},
    ScriptRunCase{"function mk() { var n : Number = 0; return function (v) { n = v; return typeof n + n; }; }"
                  " var f = mk(); f(1); f(2) + ',' + f('3')", 0, "number2,number3"},
    ScriptRunCase{"function mk() { var n : String = 'a'; return function () { n += 1; return n; }; }"
                  " var f = mk(); f(); f(); typeof f() + f()", 0, "stringa1111"},
    ScriptRunCase{"function mk() { const c = 3; return function () { c += 1; return c; }; } var f = mk();"
                  " f() + ',' + f() + ',' + f()", 0, "4,5,6"},
    ScriptRunCase{"function mk() { var n = 1; return function () { { let n = 5; n += 1; } n += 1;"
                  " return n; }; } var f = mk(); f(); f()", 0, "3"},
    ScriptRunCase{"function mk() { var n = 1; var g; { let k = 10; g = function () { n += 1; return n; }; }"
                  " return g; } var f = mk(); f(); f() + 1", 0, "4"},
    ScriptRunCase{"var n = 1; function mk() { var f = function () { return n; }; var r = '' + f() + f();"
                  " var n = 5; return r + f() + f(); } mk()", 0, "undefinedundefined55"},
    ScriptRunCase{"var x = 1; function mk() { return function () { return x; }; } var f = mk();"
                  " var r = '' + f() + f(); var o = {x: 9, m: f}; r + o.m()", 0, "119"}));

INSTANTIATE_TEST_SUITE_P(Objects, ScriptCases, ::testing::Values(
    ScriptRunCase{"var o = {x: 1, y: {z: 2}}; o.x + o.y.z", 0, "3"},
    ScriptRunCase{"var o = {}; o.a = 4; o.a", 0, "4"},
    ScriptRunCase{"var o = {v: 5, read: function () { return this.v; }}; o.read()", 0, "5"},
    ScriptRunCase{"function P(x) { this.x = x; } var p = new P(3); p.x", 0, "3"},
    ScriptRunCase{"function P(x) { this.x = x; } P.prototype.dbl = function () { return this.x * 2; };"
               " (new P(4)).x + (new P(5)).dbl()", 0, "14"},
    ScriptRunCase{"function A() {} function B() {} B.prototype = new A(); var b = new B();\n"
               "(b instanceof B) + ',' + (b instanceof A) + ',' + (new A() instanceof B)", 0,
               "true,true,false"},
    ScriptRunCase{"new 5", ZU_E_NOCONSTRUCTOR, nullptr},
    ScriptRunCase{"var o = {}; new o", ZU_E_NOTCLASSORPROP, nullptr},
    ScriptRunCase{"1 === 0.5 * 2", 0, "true"},
    ScriptRunCase{"'abc'.length + 'abc'.charAt(1)", 0, "3b"},
    ScriptRunCase{"var a = [1, 2, 3]; a.length + ':' + a.join('-')", 0, "3:1-2-3"},
    ScriptRunCase{"var a = [[1, 2], , [3, [4]]]; a.length + ':' + a[0][1] + a[2][1][0] + typeof a[1]",
               0, "3:24undefined"},
    ScriptRunCase{"var x = 5; var a = [x, x + 1]; a[1] + [].length", 0, "6"}));

// new passes copies of its arguments: a constructor that changes a parameter leaves the caller's
// variable alone; few and many arguments alike.
INSTANTIATE_TEST_SUITE_P(ConstructorArguments, ScriptCases, ::testing::Values(
    ScriptRunCase{"function P(a, b) { this.s = a + b; } var x = 1, y = 2; var p = new P(x, y);\n"
               "x = 5; p.s + ',' + x", 0, "3,5"},
    ScriptRunCase{"function S(a) { a = 'changed'; this.a = arguments[0]; } var v = 'kept';\n"
               "var s = new S(v); s.a + ',' + v", 0, "changed,kept"},
    ScriptRunCase{"function T() { this.n = arguments.length; } new T().n", 0, "0"},
    ScriptRunCase{"function R() { this.n = arguments.length; this.last = arguments[7]; }\n"
               "var r = new R(1, 2, 3, 4, 5, 6, 7, 'eight'); r.n + ',' + r.last", 0, "8,eight"},
    ScriptRunCase{"function Q() { var t = 0; for (var i = 0; i < arguments.length; i++)\n"
               "t += arguments[i]; this.n = arguments.length; this.t = t; }\n"
               "var q = new Q(1, 2, 3, 4, 5, 6, 7, 8, 9, 10); q.n + ',' + q.t", 0, "10,55"},
    ScriptRunCase{"function U(o) { this.o = o; } var obj = {k: 1}; var u = new U(obj); obj.k = 2; u.o.k",
               0, "2"}));

// return, break and continue run every finally part they leave; a with scope ends with its body
// and with every jump out of it.
INSTANTIATE_TEST_SUITE_P(ExitPaths, ScriptCases, ::testing::Values(
    ScriptRunCase{"var s = ''; for (var i = 0; i < 3; i++) { try { if (i == 1) break; s += 'a'; }"
               " finally { s += 'f'; } } s", 0, "aff"},
    ScriptRunCase{"var s = ''; for (var i = 0; i < 3; i++) { try { try { if (i == 1) continue;"
               " s += 'a'; } finally { s += 'f'; } } finally { s += 'g'; } } s", 0, "afgfgafg"},
    ScriptRunCase{"var s = ''; function f() { try { try { return 1; } finally { s += 'a'; } }"
               " finally { s += 'b'; } } f() + s", 0, "1ab"},
    // A try left by break no longer catches what is thrown after it.
    ScriptRunCase{"var s = ''; for (;;) { try { break; } catch (e) { s = 'stale'; } }\n"
               "try { throw 1; } catch (e) { s += 'c'; } s", 0, "c"},
    ScriptRunCase{"var o = {y: 1}; var n = 0; for (var i = 0; i < 3; i++) { with (o) {"
               " if (i == 1) break; n += y; } } typeof y + n", 0, "undefined1"},
    ScriptRunCase{"var o = {y: 5}; function f() { with (o) { return y; } } f() + typeof y", 0,
               "5undefined"}));

// The same through the hooks of the sample host (failures caught as Error objects).
class HostCases : public ::testing::TestWithParam<ScriptRunCase> {};

TEST_P(HostCases, GiveResultOrStatus)
{
    ExpectScriptCase(GetParam(), Hooks::ErrorObjects);
}

// Getters and setters of object literals run on reads and writes, their own or inherited ones,
// with the object read as this; a getter alone refuses a write and keeps the accessor.
INSTANTIATE_TEST_SUITE_P(Accessors, HostCases, ::testing::Values(
    ScriptRunCase{"var o = {get x() { return 5 }}; o.x", 0, "5"},
    ScriptRunCase{"var log = ''; var o = {get x() { return this.v }, set x(n) { log += n;"
                  " this.v = n * 2 }}; o.x = 3; log + ',' + o.x + ',' + typeof o.x", 0, "3,6,number"},
    ScriptRunCase{"var o = {v: 1, get x() { return this.v }, set x(n) { this.v = n }};"
                  " o.x += 4; o.x++; ++o.x; o.v", 0, "7"},
    ScriptRunCase{"function C() { this.v = 2 } C.prototype = {get d() { return this.v * 2 },"
                  " set d(n) { this.v = n + 100 }}; var c = new C(); var b = c.d; c.d = 5;"
                  " b + ',' + c.v + ',' + c.hasOwnProperty('d')", 0, "4,105,false"},
    ScriptRunCase{"var g = {get only() { return 7 }}; g.only = 8", ZU_E_READONLY, nullptr},
    ScriptRunCase{"var g = {get only() { return 7 }}; var r; try { g.only = 8 } catch (e) {"
                  " r = e.number == -2063597292 } r + ',' + g.only", 0, "true,7"},  // 0x85000114
    ScriptRunCase{"var w = {set x(n) {}}; w.x", ZU_E_WRITEONLY, nullptr},
    ScriptRunCase{"var o = {v: 4, get x() { return this.v + 1 }, set x(n) { this.v = n }};"
                  " var r; with (o) { r = x; x = 9 } r + ',' + o.v", 0, "5,9"},
    ScriptRunCase{"var p = {get f() { return function (a) { return 'c' + a } }}; p.f(2)", 0, "c2"},
    ScriptRunCase{"var o = {get x() { return 1 }, y: 2}; var k = ''; for (var n in o) k += n;"
                  " delete o.x; k + typeof o.x", 0, "xyundefined"}));

// A named function expression sees its own name in its body and in the functions made there,
// under the body's own names; outside it the name is not bound.
INSTANTIATE_TEST_SUITE_P(NamedFunctionExpressions, HostCases, ::testing::Values(
    ScriptRunCase{"var f = function g(n) { return n ? g(n - 1) : 'done' }; f(2)", 0, "done"},
    ScriptRunCase{"var f = function g() {}; typeof g", 0, "undefined"},
    ScriptRunCase{"function h() { var f = function g(n) { return n ? g(n - 1) + n : 0 };"
                  " return f(4) + typeof g } h()", 0, "10undefined"},
    ScriptRunCase{"var k = (function g() { return function () { return g } })(); typeof k()", 0,
                  "function"},
    ScriptRunCase{"var g = 5; var m = function g() { return typeof g }; m() + g", 0, "function5"},
    ScriptRunCase{"var f = function g() { var g = 3; return g }; f()", 0, "3"},
    ScriptRunCase{"var f = function g(g) { return g }; f(8)", 0, "8"},
    ScriptRunCase{"(function fact(n) { return n <= 1 ? 1 : n * fact(n - 1) })(5)", 0, "120"}));

// A var inside with statements assigns to the with object that has the name; a function made in
// a with body looks names up in its objects when it runs.
INSTANTIATE_TEST_SUITE_P(WithScopes, HostCases, ::testing::Values(
    ScriptRunCase{"var o = {a: 1}; with (o) { var a = 2 } o.a + ',' + a", 0, "2,undefined"},
    ScriptRunCase{"function f() { var p = {b: 1}; with (p) { var b = 3, c = 4 }"
                  " return p.b + ',' + typeof b + ',' + c } f()", 0, "3,undefined,4"},
    ScriptRunCase{"var o = {v: 1}; var f; with (o) { f = function () { return v } } o.v = 7; f()",
                  0, "7"},
    ScriptRunCase{"function h() { var s = {w: 2}; var w = 'local'; var k;"
                  " with (s) { k = function () { return w } } s.w = 9; return k() } h()", 0, "9"},
    ScriptRunCase{"var n = {x: 1}; var m = {y: 2}; var mk; with (n) { with (m) {"
                  " mk = function () { return x + y } } } n.x = 10; m.y = 20; mk()", 0, "30"},
    ScriptRunCase{"var o = {}; var z = 'outer'; var f; with (o) { f = function () { return z } }"
                  " var r = f(); o.z = 'inner'; r + ',' + f()", 0, "outer,inner"},
    ScriptRunCase{"var o = {v: 2}; var f; with (o) { f = function (v) { return v } } f(5)", 0, "5"},
    ScriptRunCase{"function h() { var o = {v: 1}; var k; with (o) { k = function () {"
                  " var z = 2; return function () { return v + z } } } return k()() } h()", 0, "3"}));

// caller is the calling function while a call runs, null at module level and after the call.
INSTANTIATE_TEST_SUITE_P(Caller, HostCases, ::testing::Values(
    ScriptRunCase{"function g() { return g.caller } function f() { return g() } f() === f", 0,
                  "true"},
    ScriptRunCase{"function g() { return g.caller } g() === null", 0, "true"},
    ScriptRunCase{"function f(n) { if (n) f(n - 1); return f.caller }"
                  " function h() { return f(2) === h } h()", 0, "true"},
    ScriptRunCase{"function g() { return g.caller } var o = {m: function () { return g() === o.m }};"
                  " o.m()", 0, "true"},
    ScriptRunCase{"function g() { return 1 } function f() { return g() } f(); g.caller === null", 0,
                  "true"}));

TEST(ScriptRecursion, EndlessRecursionFailsWithAStatusAtTheBody)
{
    ScriptHost host(Hooks::Recording);
    Zu_Variant result;
    EXPECT_EQ(ZU_E_STACKFULL, host.Run("var n = 0;\nfunction r() { ++n; return r(); }\nr()", result));
    ASSERT_FALSE(host.ctx.reports.empty());
    EXPECT_EQ(int(ZU_E_STACKFULL), host.ctx.reports[0].code);
    EXPECT_EQ(2, host.ctx.reports[0].line);
    EXPECT_EQ("r", host.ctx.reports[0].value);
    EXPECT_EQ(1u, host.ctx.reports.size());  // the outer calls do not report it again
}

}  // namespace
