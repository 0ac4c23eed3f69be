// Member reads, writes and method calls that one operation repeats over objects whose members
// change between the runs: each run must see the members as they are then, whatever the
// operation found the time before.
#include <gtest/gtest.h>

#include "ScriptLib/builtins/Zu_JObjectObject.h"
#include "ScriptLib/run/Zu_ScriptHostTestUtil.h"
#include "foundation/Zu_Status.h"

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
                  " + g({x: 2})", 0, "172"},
    // Names made at run time (texts of their own), in small and larger tables, beside names of
    // the same length, and the empty name.
    ScriptRunCase{"function g(o) { return o.ab; } var k = 'a' + 'b'; var s = {}; s[k] = 1;"
                  " var big = {p: 0, q: 0, r: 0, t: 0, u: 0}; big[k] = 2; var n = {ac: 3, ba: 4};"
                  " var e = {}; e['' + ''] = 5; '' + g(s) + g(big) + g(n) + g({}) + e['']",
                  0, "12undefinedundefined5"}));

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
                  " for (var i = 0; i < all.length; i++) s += g(all[i]); s", 0, "ab-a"},
    // A prototype of more than a few members, and a constructor's first read and store of a
    // name that only the end of the chain has.
    ScriptRunCase{"function P() { this.a = 1; } var q = P.prototype; q.m1 = 1; q.m2 = 2; q.m3 = 3;"
                  " q.m4 = 4; q.f = function () { return this.a + this.m4; }; var p = new P();"
                  " var s = '' + p.f() + p.m2 + p.zz; Object.prototype.b = 7;"
                  " function Q() { this.b = this.b + 1; } s + new Q().b + new Q().b", 0,
                  "52undefined88"}));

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
    // The same on a call's result, which only the stack holds once the arguments have run.
    ScriptRunCase{"var keep; function mk() { return keep = {v: 'r', m: function (a, b) {"
                  " return this.v + typeof a + typeof keep; }}; } mk().m(keep.m = null, keep = 0)",
                  0, "robjectnumber"},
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

// The object a method runs on and the function it runs stay as the call found them for the
// whole run, whatever the method does to its member, its holder or the variables that held
// them; a chained call runs on what the call before it returned.
INSTANTIATE_TEST_SUITE_P(MethodRuns, MemberLookupCases, ::testing::Values(
    // The method deletes itself and drops the only variable that held its object.
    ScriptRunCase{"var o = {v: 'o', m: function () { delete o.m; o = null;"
                  " return this.v + typeof this.m; }}; o.m() + typeof o", 0, "oundefinedobject"},
    // On an object only the call's result holds, which the method changes.
    ScriptRunCase{"function mk() { return {v: 1, m: function () { this.m = null;"
                  " return this.v + typeof this.m; }}; } mk().m() + mk().m()", 0,
                  "1object1object"},
    // this passed on to a nested run by call while only the calling slot holds the object.
    ScriptRunCase{"function f(d) { return this.v + d; } function mk() { return {v: 3,"
                  " m: function () { o = null; return f.call(this, 1) + this.v; }}; }"
                  " var o = mk(); var s = '' + o.m(); s + mk().m()", 0, "77"},
    // Replaced during its own run, then called again through the holder.
    ScriptRunCase{"var q = {m: function (d) { if (d) { q.m = function () { return 'new'; };"
                  " return this.m() + d; } return 'x'; }}; q.m(1) + q.m()", 0, "new1new"},
    // Chains through another object, a number, a text, and new objects only the chain holds.
    ScriptRunCase{"var b = {v: 'b', f: function () { return this.v; }}; var a = {g: function () {"
                  " return b; }, n: function () { return 5; }, t: function () { return 'ab'; }};"
                  " function P(v) { this.v = v; } P.prototype.next = function () {"
                  " return new P(this.v + 1); }; a.g().f() + a.n().toFixed(1) +"
                  " a.t().toUpperCase().charAt(1) + new P(1).next().next().v", 0, "b5.0B3"},
    ScriptRunCase{"var o = {m: function () { return null; }}; o.m().x", ZU_E_NOTOBJECT, nullptr},
    // The prototype's method shadowed on the instance by its own run mid-loop, then uncovered.
    ScriptRunCase{"function P() { this.k = 0; } P.prototype.m = function () { if (this.k++ == 1)"
                  " this.m = function () { return 'q'; }; return 'p'; }; var p = new P();"
                  " var s = ''; for (var i = 0; i < 4; i++) { if (i == 3) delete p.m; s += p.m(); }"
                  " s", 0, "ppqp"},
    // this read by for-in, delete, eval, ++ on a member, an index and a store in a with.
    ScriptRunCase{"var o = {a: 1, b: 2, m: function () { var k, s = ''; for (k in this) s += k;"
                  " s += typeof this + delete this.a + this.a + eval('this.b') + this.b++ +"
                  " this['b']; with (this) { b = 10; } return s + this.b; }}; o.m()", 0,
                  "abmobjecttrueundefined22310"},
    // An array, a boxed number and a boxed text as this.
    ScriptRunCase{"function first() { return this[0] + this.length; } String.prototype.twice ="
                  " function () { return this + this; }; '' + first.call([7, 8]) +"
                  " (function () { return typeof this; }).call(5) + 'x'.twice().twice()", 0,
                  "9objectxxxx"},
    // this kept in a variable, compared, returned from an array, and the scope of a with.
    ScriptRunCase{"var o = {v: 2, m: function () { var t = this; o = null; with (this) {"
                  " return v * 2 + (t === this); } }}; function P() {} P.prototype.self ="
                  " function () { return [this, this][1]; }; var p = new P();"
                  " '' + o.m() + (p.self() === p) + (this === this)", 0, "5truetrue"}));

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

// Plain members of plain objects are read and written directly; every other kind of member
// met by the same operations keeps its own rules.
INSTANTIATE_TEST_SUITE_P(PlainAndOtherMembers, MemberLookupCases, ::testing::Values(
    // One store, compound store and increment over plain members and an accessor pair.
    ScriptRunCase{"function put(o, v) { o.x = v; o.x += 1; o.x++; return o.x; } var log = '';"
                  " var acc = {get x() { return this.y; }, set x(v) { log += v; this.y = v; }, y: 0};"
                  " '' + put({x: 0}, 1) + put(acc, 1) + put({x: 5}, 1) + log", 0, "333123"},
    // Stores to a member deleted, added again elsewhere, and deleted again.
    ScriptRunCase{"function inc(o) { o.n += 1; o.n++; return o.n; } var o = {n: 0, m: 0};"
                  " var s = '' + inc(o); delete o.n; o.k = 1; o.n = 10; s += inc(o); delete o.n;"
                  " s + inc(o)", 0, "212NaN"},
    // Each kind of store to a prototype's plain member makes an own member.
    ScriptRunCase{"function P() {} P.prototype.n = 5; var a = new P(), b = new P(), c = new P();"
                  " a.n += 1; b.n++; c.n = c.n * 2; '' + a.n + b.n + c.n + P.prototype.n"
                  " + a.hasOwnProperty('n') + b.hasOwnProperty('n')", 0, "66105truetrue"},
    // Names of one length that differ in the last byte, and a longer name sharing the prefix,
    // at the position another object gave the operation.
    ScriptRunCase{"function g(o) { return o.ab2; } function h(o) { o.ab2 = 'w'; return o.ab1; }"
                  " var a = {ab1: 1, ab2: 2}, b = {ab2: 3, ab1: 4}, c = {ab1: 5, ab22: 6};"
                  " '' + g(a) + g(b) + g(c) + g(a) + h(b) + b.ab2 + h(c) + c.ab22 + c.ab2", 0,
                  "23undefined24w56w"},
    // A member named by a text made at run time, and names compiled in another text (eval).
    ScriptRunCase{"var o = {}; o['to' + 'tal'] = 1; var p = {total: 2}; function g(o) {"
                  " return o.total; } var s = '' + g(o) + g(p) + o.total; o.total += 5;"
                  " s + (o.total + eval('o.total + p.total'))", 0, "12114"},
    // Members of a function and of an array, and of objects only the stack holds.
    ScriptRunCase{"function f() {} f.k = 1; f.k += 2; var a = [1, 2]; a.k = 3; a.k++;"
                  " '' + f.k + a.k + a.length", 0, "342"},
    ScriptRunCase{"var o = {x: 1}; function get() { return o; } get().x = 5; var s = '' + o.x;"
                  " get().x += 1; s += o.x; get().x++; s += o.x; s + get().x + ({y: 2}).y"
                  " + new Object().z", 0, "56772undefined"},
    // A native object's property: read like a member, refused as a store.
    ScriptRunCase{"function g(o) { return o.PI; } '' + g({PI: 1}) + (g(Math) > 3) + g({PI: 2})",
                  0, "1true2"},
    ScriptRunCase{"function put(o) { o.PI = 3; return o.PI; } put({}); put(Math)", ZU_E_READONLY,
                  nullptr}));

// Member values an operator or sign takes at once, plain member stores, and members read and
// written through this while nothing else holds the object.
INSTANTIATE_TEST_SUITE_P(ValuesTakenAtOnce, MemberLookupCases, ::testing::Values(
    // The right operand's value is read before the left one's conversion changes the member
    // and drops its object.
    ScriptRunCase{"var p = {x: 1}; var q = {valueOf: function () { p.x = 100; p = null;"
                  " return 10; }}; '' + (q + p.x) + typeof p", 0, "11object"},
    // Numbers and booleans before literals, signs, comparisons and primitives.
    ScriptRunCase{"var p = {x: 1, f: 2.5, b: true}; [1 + p.x, p.f * 2, -p.f, p.b + 1, p.x < 2,"
                  " p.x === 1, +p.b, p.x - p.f, p.b && p.x].join()", 0,
                  "2,5,-2.5,2,true,true,1,-1.5,1"},
    // The base's variable reassigned by a later operand, or by the base itself.
    ScriptRunCase{"var p = {x: 1}; function drop() { p = null; return 1; } var s = '' + (p.x + drop());"
                  " p = {x: 3}; s + ((p = {x: 4}).x * 2 + p.x)", 0, "212"},
    // A getter, a prototype's member and a missing one before an operator.
    ScriptRunCase{"function P() {} P.prototype.v = 7; var n = 0; var g = {get x() { return ++n; }},"
                  " pi = new P(); [g.x * 2, g.x + g.x, pi.v + 1, pi.w + 1, typeof (pi.w * 1)].join()",
                  0, "2,5,8,NaN,number"},
    // Compound stores of numbers at the edges of INT32, by zero and to -0, beside a text and
    // an object that converts.
    ScriptRunCase{"var o = {a: 2147483647, b: 1.5, c: 7, d: -7, e: 'x', f: 1, g: 5, h: -2147483648};"
                  " o.a += 1; o.b *= 2; o.c /= 0; o.d %= 2; o.e += 1; o.f -= {valueOf: function () {"
                  " return 3; }}; o.g %= 0; o.h -= 1; o.i = 0; o.i /= 0; var z = {m: 0}; z.m *= -1;"
                  " [o.a, o.b, o.c, o.d, o.e, o.f, o.g, o.h, o.i, 1 / z.m].join()", 0,
                  "2147483648,3,Infinity,-1,x1,-2,NaN,-2147483649,NaN,-Infinity"},
    // Stores whose right operand drops the base's variable or deletes the member.
    ScriptRunCase{"var p = {x: 1}; function drop() { p = null; return 5; } var q = p; p.x = drop();"
                  " var o = {x: 1, y: 0}; function del() { delete o.x; return 2; } o.x = del();"
                  " var r = {s: 0}; r.s = 'a'; r.s = true; r.b = r.s;"
                  " '' + q.x + typeof p + typeof o.x + o.hasOwnProperty('x') + r.s + r.b", 0,
                  "5objectundefinedfalsetruetrue"},
    // The method's object dropped by its only variable, then read, stored, deleted and added
    // again through this.
    ScriptRunCase{"var o = {v: 1, n: 3, m: function () { o = null; this.v = this.v + 1; this.v++;"
                  " this.v += 2; var s = '' + this.v * 2; delete this.v; s += typeof this.v;"
                  " this.v = 'a'; return s + this.v + (this.v === 'a') + -this.n; }}; o.m() + typeof o",
                  0, "10undefinedatrue-3object"},
    // Compound stores whose target is read before the right operand runs, which then changes
    // it (to a text, to another number); a stored value used, and a script's last value.
    ScriptRunCase{"var o = {x: 1, y: 2, z: 3}; function f() { o.x = 'a'; return 1; }"
                  " function g() { o.y = 10; return 0.5; } o.x += f(); o.y *= g();"
                  " var u = (o.z /= 2) + (o.z -= 0.5); function mk() { var c = 0;"
                  " return function (d) { c += d; return c; }; } var h = mk(); h(1);"
                  " [o.x, typeof o.x, o.y, o.z, u, h(2.5)].join()", 0, "2,number,1,1,2.5,3.5"},
    ScriptRunCase{"var o = {x: 1}; o.x += 1.5", 0, "2.5"},
    // Values a strict comparison with a literal or an operator takes through a variable's
    // object, beside a getter that drops the object's only variable before it answers.
    ScriptRunCase{"function P() {} P.prototype.v = 'p'; var n = {l: null, s: 'a', o: {}};"
                  " var pi = new P(), g = {get x() { g = null; return 1; }}, k = {get x() { k = 0;"
                  " return 'k'; }}; [n.l === null, n.o !== null, n.s === 'a', n.s + 'b', n.l + 1,"
                  " pi.v === 'p', g.x === 1, typeof g, k.x + 1, k].join()", 0,
                  "true,true,true,ab,1,true,true,object,k1,0"}));

// The context's h: a plain object with the host members ro (read-only, 2) and num (a typed
// number, 3).
void AddHostObject(ScriptHost& host)
{
    auto* o = new Zu_JObjectObject();
    o->AddRef();
    ASSERT_EQ(0, o->AddVariable(Zu_XString("ro"), Zu_Variant(int32_t(2)), ZU_ATTR_READONLY));
    ASSERT_EQ(0, o->AddVariable(Zu_XString("num"), Zu_Variant(int32_t(3)), ZU_DECLTYPE_NUMBER));
    ASSERT_EQ(0, host.ctx.AddVariable(Zu_XString("h"), Zu_Variant(o), 0));
    o->Release();
}

// Members of primitives, read by one operation before and after the wrapper's prototype or the
// global constructor it comes from changes.
INSTANTIATE_TEST_SUITE_P(PrimitiveMembers, MemberLookupCases, ::testing::Values(
    ScriptRunCase{"function f(s) { return s.length; } '' + f('abc') + f('') + f('\u00e9\u4e2d')",
                  0, "302"},
    // A text's length read by an operator, a sign and a comparison; a loop bound.
    ScriptRunCase{"function f(s) { return [s.length < 3, s.length + 1, -s.length, s.length * 2,"
                  " s.length === 3, ('x' + s).length * 2].join(); } f('abc') + '|' + f('\u00e9\u4e2d')",
                  0, "false,4,-3,6,true,8|true,3,-2,4,false,6"},
    ScriptRunCase{"var s = 'abcd'; var n = 0; for (var i = 0; i < s.length; i++) n += s.length - i;"
                  " n", 0, "10"},
    ScriptRunCase{"var s = 'xy'; s.length = 1;", ZU_E_READONLY, nullptr},
    ScriptRunCase{"var s = 'xy'; s.length++;", ZU_E_READONLY, nullptr},
    ScriptRunCase{"var s = 'abc'; s.foo = 2; '' + s.foo + s.length", 0, "undefined3"},
    // A prototype member replaced, added and deleted.
    ScriptRunCase{"function f(s) { return s.charCodeAt(1); } var r = '' + f('abc');"
                  " String.prototype.charCodeAt = function (i) { return 'c' + i + this; }; r + f('xy')",
                  0, "98c1xy"},
    ScriptRunCase{"function f(s) { return s.shout; } var r = '' + f('a'); String.prototype.shout ="
                  " function () { return 1; }; r += typeof f('a'); delete String.prototype.shout;"
                  " r + f('b')", 0, "undefinedfunctionundefined"},
    ScriptRunCase{"function f(x) { return x.toFixed(2); } var r = f(1.5) + f(2);"
                  " Number.prototype.toFixed = function () { return 'n' + this; }; r + f(3)", 0,
                  "1.502.00n3"},
    ScriptRunCase{"function f(b) { return b.toString(); } var r = f(true) + f(false);"
                  " Boolean.prototype.toString = function () { return 'B'; }; r + f(true)", 0,
                  "truefalseB"},
    // The global constructor replaced or removed: the wrapper's prototype is the one found then.
    ScriptRunCase{"function f(s) { return s.substring(1, 3); } var r = f('abcd'); String = null;"
                  " r + f('xyz')", ZU_E_NOTOBJECT, nullptr},
    ScriptRunCase{"function f(s) { return s.length; } var r = f('abcd'); String = 5; r + f('xyz')",
                  ZU_E_NOTOBJECT, nullptr},
    ScriptRunCase{"function f(s) { return s.length + 1; } var r = f('ab'); String = null; r + f('xyz')",
                  ZU_E_NOTOBJECT, nullptr},
    ScriptRunCase{"function f(x) { return x.toFixed(1); } var r = f(1.5); Number = null; r + f(2)",
                  ZU_E_NOTOBJECT, nullptr},
    ScriptRunCase{"function f(s) { return '' + s.length + typeof s.charAt; } var r = f('abcd');"
                  " String = function () {}; r + f('xyz')", 0, "4function3undefined"},
    ScriptRunCase{"function f(s) { return s.constructor === String; } var r = '' + f('a');"
                  " var S = String; String = function () {}; r + f('b') + (''.constructor === S)", 0,
                  "truetruefalse"},
    ScriptRunCase{"function f(s) { return s.length; } var r = '' + f('abcd'); delete String;"
                  " r + f('xyz')", 0, "43"},
    // Names no wrapper has.
    ScriptRunCase{"function f(x) { return x.missing; } '' + f(1) + f(true) + f('s')"
                  " + ('length' in String.prototype) + ('charAt' in String.prototype)", 0,
                  "undefinedundefinedundefinedtruetrue"}));

// A constructor's stores of names its fresh object and the prototype chain lack, made again
// after the chain or the constructor's prototype changed, and their order, values and effects.
INSTANTIATE_TEST_SUITE_P(ConstructorStores, MemberLookupCases, ::testing::Values(
    // Listing order and delete: the members stand as the stores made them.
    ScriptRunCase{"function P(a, b) { this.b = b; this.a = a; } var p = new P(1, 2), q = new P(3, 4);"
                  " delete p.b; p.b = 5; var s = ''; for (var k in p) s += k + p[k];"
                  " for (k in q) s += k + q[k]; s", 0, "a1b5b4a3"},
    // Values of every kind: undefined, null, a text, an object, a function, a number made in the
    // statement, and a number that fails to be one (the operations run that store).
    ScriptRunCase{"function P(v, f) { var u; this.u = u; this.n = null; this.v = v; this.f = f;"
                  " this.d = v * 2; } var o = {k: 1}; var p = new P(3, function () { return 7; }),"
                  " q = new P('x', o); [('u' in p), typeof p.u, p.n, p.v, p.f(), p.d, q.v, q.f.k,"
                  " q.d].join()", 0, "true,undefined,,3,7,6,x,1,NaN"},
    // The same statements on an object that has the member: a store, no second member.
    ScriptRunCase{"function P(v) { this.x = v; } var o = {x: 0}; o.init = P;"
                  " for (var i = 1; i < 4; i++) o.init(i); var n = 0; for (var k in o) n++;"
                  " '' + o.x + n", 0, "32"},
    // A setter along the chain takes the store, first or after plain adds; a prototype replaced
    // between runs, also by one that may take the freed one's place.
    ScriptRunCase{"var log = ''; function P(v) { this.x = v; } var a = [new P(1), new P(2)];"
                  " P.prototype = {set x(v) { log += v; }}; new P(3); var b = new P(4);"
                  " '' + log + a[1].x + b.hasOwnProperty('x')", 0, "342false"},
    ScriptRunCase{"var log = ''; function P(v) { this.x = v; } for (var i = 0; i < 3; i++) new P(i);"
                  " for (i = 0; i < 3; i++) { P.prototype = null; P.prototype = {set x(v) { log += v; }};"
                  " new P(i); } log", 0, "012"},
    ScriptRunCase{"var log = ''; function P(v) { this.x = v; } var mid = {}; P.prototype = mid;"
                  " new P(1); new P(2); function Q() {} Q.prototype = {set x(v) { log += v; }};"
                  " var s = new Q(); function R(v) { this.x = v; } R.prototype = s; new R(5);"
                  " new R(6); log", 0, "56"},
    // Stores of this outside a constructor's plain object: the context, a host-made wrapper.
    ScriptRunCase{"function P(v) { this.x = v; } P(4); var n = new Number(1); n.f = P; n.f(2);"
                  " '' + x + n.x", 0, "42"},
    // eval and with in the constructor.
    ScriptRunCase{"function P(v, o) { eval('v = v * 10; var w = 2'); this.x = v;"
                  " with (o) { this.y = k; this.k = k + 1; } this.w = w; }"
                  " var p = new P(3, {k: 4}), q = new P(5, {k: 6}); var s = '';"
                  " for (var n in p) s += n + p[n]; for (n in q) s += n + q[n]; s", 0,
                  "x30y4k5w2x50y6k7w2"},
    // A constructor that throws after its first store.
    ScriptRunCase{"var kept; function P(v) { this.x = v; kept = this; if (v) throw 'e'; }"
                  " try { new P(1); } catch (e) {} '' + kept.x + new P(0).x", 0, "10"}));

// Object literals: repeated names, names that are numbers or not identifiers, accessors beside
// data members, and the prototype from the global "Object" as it is at each literal.
INSTANTIATE_TEST_SUITE_P(ObjectLiterals, MemberLookupCases, ::testing::Values(
    ScriptRunCase{"var o = {a: 1, b: 2, a: 3}; var s = ''; for (var k in o) s += k + o[k]; s", 0,
                  "a3b2"},
    ScriptRunCase{"var o = {1: 'x', 'q r': 2, 2.5: 'y'}; var s = '';"
                  " for (var k in o) s += k + '=' + o[k] + ';'; s", 0, "1=x;q r=2;2.5=y;"},
    ScriptRunCase{"var o = {get a() { return 1; }, a: 2}, p = {a: 2, get a() { return 1; }};"
                  " '' + o.a + p.a", 0, "21"},
    ScriptRunCase{"function f() { return {}; } var r = typeof f().toString;"
                  " Object = function () {}; Object.prototype.z = 7; r += f().z; Object = 5;"
                  " r + typeof f().toString", 0, "function7undefined"},
    ScriptRunCase{"delete Object; var o = {a: 1}; o.a", 0, "1"}));

// The chain a constructor's earlier stores found lacking the name, changed by a host: a setter
// member it gains, or a prototype with one linked into it. The next store sees the chain as a
// store into a chain that had the setter from the start does.
TEST(MemberLookupConstructorStores, SeeChainsAHostChanged)
{
    // The store of a local, and one of a value the statement makes from a text.
    const char* const setups[] = {
        "var log = ''; var acc = {set ro(v) { log += v; }};"
        " function P(v) { this.ro = v; } var base = {}; P.prototype = base;"
        " function make(v) { var p = new P(v); return '' + p.hasOwnProperty('ro') + log; }",
        "var log = ''; var acc = {set ro(v) { log += v; }};"
        " function P(v) { this.ro = '' + v; } var base = {}; P.prototype = base;"
        " function make(v) { var p = new P(v); return '' + p.hasOwnProperty('ro') + log; }",
    };
    struct Change {
        const char* what;
        void (*apply)(Zu_JObjectObject* base, Zu_JObjectObject* acc);
    };
    const Change changes[] = {
        {"setter member", [](Zu_JObjectObject* base, Zu_JObjectObject* acc) {
             base->AddVariable(Zu_XString("ro"), *acc->FindOwnMember("ro"), 0);
         }},
        {"prototype linked", [](Zu_JObjectObject* base, Zu_JObjectObject* acc) {
             base->SetPrototype(acc);
         }},
    };
    for (const char* setup : setups) {
        for (const Change& change : changes) {
            std::string texts[2];  // the change before any store, after stores
            for (int stored = 0; stored < 2; ++stored) {
                ScriptHost host(Hooks::Recording);
                Zu_Variant result, base, acc;
                ASSERT_EQ(0, host.Run(setup, result)) << setup;
                if (stored) {
                    ASSERT_EQ(0, host.Run("make(1) + make(2)", result)) << setup;
                }
                ASSERT_EQ(0, host.ctx.GetVariable(Zu_XString("base"), base, 0));
                ASSERT_EQ(0, host.ctx.GetVariable(Zu_XString("acc"), acc, 0));
                auto* baseObject = Zu_JObjectObject::AsJObjectObject(base.Deref().ToObject());
                auto* accObject = Zu_JObjectObject::AsJObjectObject(acc.Deref().ToObject());
                ASSERT_TRUE(baseObject && accObject && accObject->FindOwnMember("ro"));
                change.apply(baseObject, accObject);
                ASSERT_EQ(0, host.Run("make(3)", result)) << setup << " " << change.what;
                texts[stored] = TextOf(result);
            }
            EXPECT_EQ("false3", texts[0]) << setup << " " << change.what;
            EXPECT_EQ(texts[0], texts[1]) << setup << " " << change.what;
        }
    }
}

// Members a host gives a plain object: a read-only one ignores stores, a typed one converts
// them, whatever plain members the same operations wrote before.
TEST(MemberLookupHostMembers, KeepTheirAttributes)
{
    ScriptHost host(Hooks::Recording);
    ASSERT_NO_FATAL_FAILURE(AddHostObject(host));
    Zu_Variant result;
    ASSERT_EQ(0, host.Run("function put(o, v) { o.ro = v; o.num = v; o.ro += 1; o.num += 1; o.ro++;"
                          " return [typeof o.ro, o.ro, typeof o.num, o.num].join(); }"
                          " put({ro: 0, num: 0}, '5') + '|' + put(h, '5')",
                          result));
    EXPECT_EQ("number,52,string,51|number,2,number,6", TextOf(result));
    EXPECT_TRUE(host.ctx.reports.empty());
}

// The same members read by operators: their values only; the members keep their attributes.
TEST(MemberLookupHostMembers, ReadByOperatorsKeepTheirAttributes)
{
    ScriptHost host(Hooks::Recording);
    ASSERT_NO_FATAL_FAILURE(AddHostObject(host));
    Zu_Variant result;
    ASSERT_EQ(0, host.Run("var s = [h.ro + 1, h.num * 2, -h.num, h.ro < h.num].join();"
                          " h.ro = 7; h.num = '8'; s + ',' + h.ro + ',' + typeof h.num",
                          result));
    EXPECT_EQ("3,6,-3,true,2,number", TextOf(result));
}

}  // namespace
