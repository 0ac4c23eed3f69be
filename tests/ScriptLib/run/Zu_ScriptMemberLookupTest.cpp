// Member reads, writes and method calls that one operation repeats over objects whose members
// change between the runs: each run must see the members as they are then, whatever the
// operation found the time before.
#include <gtest/gtest.h>

#include "ScriptLib/run/Zu_ScriptHostTestUtil.h"

namespace {

class MemberLookupCases : public ::testing::TestWithParam<ScriptRunCase> {};

TEST_P(MemberLookupCases, SeeTheMembersOfTheirRun)
{
    ExpectScriptCase(GetParam(), Hooks::Recording);
}

// Own members deleted, added again at another position, or moved by a rehash.
INSTANTIATE_TEST_SUITE_P(OwnMembers, MemberLookupCases, ::testing::Values(
    ScriptRunCase{"var o = {a: 1, b: 2}; function g() { return o.b; } var s = '' + g();"
                  " delete o.a; s += g(); o.a = 3; s += g(); delete o.b; s += g(); o.b = 5;"
                  " s + g() + o.a", 0, "222undefined53"},
    ScriptRunCase{"var o = {k: 1}; function g() { return o.k; } var s = '' + g();"
                  " for (var i = 0; i < 100; i++) o['m' + i] = i; s += g(); delete o.k; s += g();"
                  " o.k = 9; s += g(); for (i = 0; i < 60; i++) delete o['m' + i]; s + g() + o.m70",
                  0, "11undefined9970"},
    ScriptRunCase{"function set(o, v) { o.w = v; } function get(o) { return o.w; }"
                  " var a = {}, b = {p: 0, q: 0}, c = {w: 0}; set(a, 1); set(b, 2); set(c, 3);"
                  " '' + get(a) + get(b) + get(c) + get({}) + b.p + b.q", 0, "123undefined00"},
    // One operation over objects of different shapes, the name at a different position each.
    ScriptRunCase{"function g(o) { return o.z; } var all = [{z: 1}, {a: 0, z: 2}, {b: 0, c: 0, z: 3},"
                  " {y: 0}, {z: 4, y: 0}]; var s = ''; for (var i = 0; i < all.length; i++)"
                  " s += g(all[i]); s", 0, "123undefined4"},
    // A getter in place of a plain member read before, and a plain member after it.
    ScriptRunCase{"function g(o) { return o.x; } '' + g({x: 1}) + g({get x() { return 7; }})"
                  " + g({x: 2})", 0, "172"}));

// Members and methods of the prototype, shadowed on the instance or changed on the prototype.
INSTANTIATE_TEST_SUITE_P(PrototypeMembers, MemberLookupCases, ::testing::Values(
    ScriptRunCase{"function P() {} P.prototype.v = 1; var p = new P(); function g() { return p.v; }"
                  " var s = '' + g(); p.v = 2; s += g(); delete p.v; s += g(); P.prototype.v = 3;"
                  " s += g(); delete P.prototype.v; s + g()", 0, "1213undefined"},
    ScriptRunCase{"function P() {} P.prototype.m = function () { return 1; }; var p = new P();"
                  " function g(o) { return o.m(); } var s = '' + g(p);"
                  " P.prototype.m = function () { return 2; }; s += g(p);"
                  " p.m = function () { return 3; }; s += g(p); delete p.m; s + g(p)", 0, "1232"},
    // A store through a prototype's plain member shadows it; the prototype keeps its value.
    ScriptRunCase{"function P() {} P.prototype.n = 1; function inc(o) { o.n = o.n + 1; }"
                  " var p = new P(), q = new P(); inc(p); inc(p); inc(q); '' + p.n + q.n + P.prototype.n",
                  0, "321"},
    // Accessors up the chain run with the instance as this.
    ScriptRunCase{"function P(y) { this.y = y; } P.prototype = {get x() { return this.y * 2; },"
                  " set x(v) { this.y = v; }}; function g(o) { return o.x; } var p = new P(4),"
                  " q = new P(5); var s = '' + g(p) + g(q); p.x = 1; s + g(p) + g(q) + q.y", 0,
                  "8102105"},
    // Different prototypes through one operation, one of them lacking the method.
    ScriptRunCase{"function A() {} A.prototype.f = function () { return 'a'; };"
                  " function B() {} B.prototype.k = 0; B.prototype.f = function () { return 'b'; };"
                  " function g(o) { return typeof o.f == 'function' ? o.f() : '-'; }"
                  " var all = [new A(), new B(), {}, new A()]; var s = '';"
                  " for (var i = 0; i < all.length; i++) s += g(all[i]); s", 0, "ab-a"}));

// A method call takes the method and its this as the member read found them, before the
// arguments run: replacing or deleting the member, or the base's variable, in the arguments
// changes nothing for this call.
INSTANTIATE_TEST_SUITE_P(MethodCalls, MemberLookupCases, ::testing::Values(
    ScriptRunCase{"function P(v) { this.v = v; } function m(a) { return this.v + typeof a; }"
                  " P.prototype.m = m; var p = new P('p'); var s = p.m(P.prototype.m = null);"
                  " P.prototype.m = m; s += p.m(delete P.prototype.m); P.prototype.m = m;"
                  " s += p.m(p.m = function () { return 'own'; }); s + p.m()", 0,
                  "pobjectpbooleanpfunctionown"},
    ScriptRunCase{"var f = function (a) { return this.v + typeof a; }; var o = {v: 'o', m: f};"
                  " var s = o.m(o.m = 5); o.m = f; s += o.m(delete o.m); o.m = f;"
                  " s + o.m(o = null)", 0, "onumberobooleanoobject"},
    // Found two prototypes up, or on Object.prototype (a native), with the instance as this.
    ScriptRunCase{"function A() {} A.prototype.who = function () { return this.n; };"
                  " function B() { this.n = 'b'; } B.prototype = new A(); var b = new B();"
                  " b.who() + b.hasOwnProperty('n') + b.hasOwnProperty('who')", 0, "btruefalse"},
    // A getter on the prototype runs once; the function it gives is called on the instance.
    ScriptRunCase{"var n = 0; function P() { this.k = 2; } P.prototype = {get m() { n++;"
                  " return function (a) { return this.k + a; }; }}; var p = new P();"
                  " '' + p.m(n) + n", 0, "31"},
    // A member that is no function fails the call as before, however it was found.
    ScriptRunCase{"function P() {} P.prototype.m = 5; new P().m()", ZU_E_NOTFUNCTION, nullptr}));

// Names resolved in scopes: a later var made by eval, and with statements over changing objects.
INSTANTIATE_TEST_SUITE_P(Scopes, MemberLookupCases, ::testing::Values(
    ScriptRunCase{"function mk() { var c = 1; return function (e) { if (e) eval('var c = 5');"
                  " return c; }; } var f = mk(); '' + f(0) + f(1) + f(0)", 0, "151"},
    ScriptRunCase{"var c = 1; function mk() { return function (e) { if (e) eval('var c = 5');"
                  " return c; }; } var f = mk(); '' + f(0) + f(1) + f(0) + c", 0, "1511"},
    ScriptRunCase{"var o = {v: 1}; function g() { var v = 0; with (o) { return v; } }"
                  " var s = '' + g(); delete o.v; s += g(); o.v = 2; s + g()", 0, "102"},
    ScriptRunCase{"function P() {} P.prototype.v = 'p'; var v = 'g'; function g(o) { with (o) {"
                  " return v; } } '' + g(new P()) + g({}) + g({v: 'o'})", 0, "pgo"}));

}  // namespace
