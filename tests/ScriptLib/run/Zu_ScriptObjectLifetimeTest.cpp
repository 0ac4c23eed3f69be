// Objects scripts make with `new` and literals: the prototype link a constructor gives, member
// tables that grow, lose members and take them again, and objects that only a running frame
// holds while collections run around them.
#include <gtest/gtest.h>

#include "ScriptLib/run/Zu_ScriptHostTestUtil.h"
#include "foundation/Zu_Status.h"

// Enough garbage cycles to pass the collector's first threshold several times.
#define ZU_CHURN "for (var i = 0; i < 30000; i++) { var t = {}; t.t = t; }"

class ScriptObjectLifetime : public ::testing::TestWithParam<ScriptRunCase> {};

TEST_P(ScriptObjectLifetime, GivesTheResult)
{
    ExpectScriptCase(GetParam(), Hooks::Base);
}

// Objects made by `new` take their constructor's prototype.
INSTANTIATE_TEST_SUITE_P(PrototypeLinks, ScriptObjectLifetime, ::testing::Values(
    ScriptRunCase{"function F() {} F.prototype.v = 3; new F().v", 0, "3"},
    ScriptRunCase{"function F() {} F.prototype = {v: 4}; new F().v", 0, "4"},
    // A prototype that is no object links nothing; one deleted is looked for along the chain.
    ScriptRunCase{"function F() {} F.prototype = 5; var f = new F(); [typeof f.v, typeof f.toString].join()",
                  0, "undefined,undefined"},
    ScriptRunCase{"function F() {} delete F.prototype; var f = new F(); [typeof f.toString, f instanceof F].join()",
                  0, "undefined,false"},
    // Constructors that keep "prototype" at different positions, used in turn.
    ScriptRunCase{"function F() {} function G() {} G.a = 1; G.b = 2; G.prototype.k = 'g'; F.prototype.k = 'f';\n"
                  "var s = ''; for (var i = 0; i < 2; i++) s += new F().k + new G().k;\n"
                  "delete F.prototype; F.c = 3; F.prototype = {k: 'h'}; s + new F().k + new G().k + new F().k",
                  0, "fgfghgh"},
    // A replaced prototype stays whole for the instances and names that still hold it.
    ScriptRunCase{"function F() {} F.prototype.v = 3; var a = new F(); var p = F.prototype;\n"
                  "F.prototype = {v: 4}; [a.v, p.v, p.constructor === F, new F().v].join()", 0, "3,3,true,4"},
    ScriptRunCase{"var P = {v: 1}; function F() {} F.prototype = P; var a = new F();\n"
                  "F.prototype = {}; delete F.prototype; [P.v, a.v].join()", 0, "1,1"},
    // Prototypes of other kinds of script object.
    ScriptRunCase{"function F() {} F.prototype = [7]; new F()[0]", 0, "7"},
    ScriptRunCase{"function G() {} G.w = 6; function F() {} F.prototype = G; new F().w", 0, "6"},
    ScriptRunCase{"function F() {} F.prototype = new String('s'); typeof new F().charAt", 0, "function"},
    ScriptRunCase{"function F() { this.a = 1; } F.prototype = new F(); F.prototype.b = 2; var f = new F();\n"
                  "[f.a, f.b, f instanceof F].join()", 0, "1,2,true"}));

// The result of `new`: the fresh object unless the constructor returns an object of its own;
// a constructor that drops the last other reference to itself, or replaces its prototype,
// while it runs; arguments read where the call left them, however many there are.
INSTANTIATE_TEST_SUITE_P(Construction, ScriptObjectLifetime, ::testing::Values(
    ScriptRunCase{"function A() { this.a = 1; return {b: 2}; } function B() { this.a = 1; return 'p'; }\n"
                  "function C() { this.a = 1; return function () { return 3; }; }\n"
                  "function D() { this.a = 1; return this; } function E() { this.a = 1; return [5]; }\n"
                  "[new A().b, typeof new A().a, new B().a, new C()(), new D().a, new E()[0]].join()",
                  0, "2,undefined,1,3,1,5"},
    ScriptRunCase{"function E() { E = null; this.a = 4; } var o = {F: function () { delete o.F; this.v = 5; }};\n"
                  "var G = function () { G = 0; this.x = 6; };\n"
                  "[new E().a, E === null, new o.F().v, typeof o.F, new G().x, G].join()", 0,
                  "4,true,5,undefined,6,0"},
    ScriptRunCase{"function K() { K.prototype = {k: 2}; } K.prototype.k = 1; var a = new K(), b = new K();\n"
                  "var p = K.prototype; K.prototype = 'none'; var c = new K();\n"
                  "[a.k, b.k, c.k, b instanceof K, a instanceof K, p.isPrototypeOf(c)].join()",
                  0, "1,2,,false,false,false"},
    ScriptRunCase{"function H(a, b) { a = 5; this.s = a + b + arguments[1]; } var x = 1, y = 2;\n"
                  "var m = {v: 1}; function I(a) { m.v = 9; this.a = a; this.b = arguments[0]; }\n"
                  "var i = new I(m.v); [new H(x, y).s, x, i.a, i.b, m.v].join()", 0, "9,1,1,1,9"},
    ScriptRunCase{"var q = {v: 7, w: 1}; function P(a) { delete q.v; q.z = 1; q = null; this.a = arguments[0] + a; }\n"
                  "function J(a, b, c, d, e, f, g, h, i, j) { this.s = a + b + c + d + e + f + g + h + i + j; }\n"
                  "[new P(q.v).a, new J(1, 2, 3, 4, 5, 6, 7, 8, 9, 10).s, new J().s].join()", 0, "14,55,NaN"},
    ScriptRunCase{"var N = 3; new N()", ZU_E_NOCONSTRUCTOR, nullptr}));

// Members in the object's own first block and past it: deleted, re-added, grown and shrunk in
// turn keep insertion order; a member deleted while a reference into it is still pending, and
// the object dropped meanwhile, leaves the reference writable.
INSTANTIATE_TEST_SUITE_P(MemberPlaces, ScriptObjectLifetime, ::testing::Values(
    ScriptRunCase{"var o = {a: 1, b: 2}; delete o.a; o.c = 3; o.a = 4; delete o.b; o.b = 5;\n"
                  "var s = ''; for (var k in o) s += k + o[k]; s", 0, "c3a4b5"},
    ScriptRunCase{"function T(l) { this.l = l; this.r = 1; } var t = new T(2); t.x = 3; t.y = 4;\n"
                  "delete t.l; delete t.x; delete t.y; t.z = 5; t.l = 6; t.w = 7;\n"
                  "var s = ''; for (var k in t) s += k + t[k]; s", 0, "r1z5l6w7"},
    ScriptRunCase{"var o = {u: 0, v: 1}; function f() { delete o.v; o = null; return 3; }\n"
                  "o.v = f(); o", 0, "null"},
    ScriptRunCase{"var o = {v: 1}; function f() { delete o.v; return 2; } o.v = f();\n"
                  "[typeof o.v, o.v].join()", 0, "undefined,"}));

// A constructor left by a throw: the throw reaches the caller's catch, the fresh object goes.
TEST(ScriptObjectLifetimeThrow, ConstructorLeftByAThrow)
{
    ExpectScriptCase(ScriptRunCase{"function M(v) { this.a = v; if (v) throw 'thrown' + v; }\n"
                                   "var r = ''; for (var i = 0; i < 3; i++) try { r += new M(i).a; } catch (e) { r += e; } r",
                                   0, "0thrown1thrown2"},
                     Hooks::Recording);
}

// Member tables keep names and insertion order through growth and deletes; a name with a zero
// inside is named by what precedes the zero.
INSTANTIATE_TEST_SUITE_P(MemberTables, ScriptObjectLifetime, ::testing::Values(
    ScriptRunCase{"var o = {}; for (var i = 0; i < 40; i++) o['k' + i] = i;\n"
                  "for (var i = 0; i < 40; i += 3) delete o['k' + i]; o.k0 = 'again';\n"
                  "var s = ''; for (var k in o) s += k + ','; s + o.k0 + o.k38",
                  0, "k1,k2,k4,k5,k7,k8,k10,k11,k13,k14,k16,k17,k19,k20,k22,k23,k25,k26,k28,k29,k31,k32,"
                     "k34,k35,k37,k38,k0,again38"},
    ScriptRunCase{"function P(x, y) { this.x = x; this.y = y; } var a = new P(1, 2), b = new P(3, 4);\n"
                  "delete a.x; a.x = 5; b.z = 6; var s = ''; for (var k in a) s += k; for (var k in b) s += k;\n"
                  "s + a.x + a.y + b.x + b.z", 0, "yxxyz5236"},
    ScriptRunCase{"var o = {}; o['a\\0b'] = 1; o.a = 2; o['c\\0'] = 3; var n = 0; for (var k in o) n++;\n"
                  "[n, o.a, o['a\\0b'], o.c].join()", 0, "2,2,2,3"},
    // Objects of one to six members, around the size a small table holds in one block: the last
    // and the first member deleted and stored again go last, in the order stored.
    ScriptRunCase{"function P(n) { for (var i = 0; i < n; i++) this['m' + i] = i; } var out = [];\n"
                  "for (var n = 1; n <= 6; n++) { var a = new P(n); delete a['m' + (n - 1)]; a.z = 'z';\n"
                  "  a['m' + (n - 1)] = 'b'; delete a.m0; a.m0 = 'f'; var s = [];\n"
                  "  for (var k in a) s.push(k + a[k]); out.push(s.join()); }\n"
                  "out.join(' ')",
                  0, "zz,m0f zz,m1b,m0f m11,zz,m2b,m0f m11,m22,zz,m3b,m0f m11,m22,m33,zz,m4b,m0f "
                     "m11,m22,m33,m44,zz,m5b,m0f"},
    // A member read at one place while its object grows past that size and loses members.
    ScriptRunCase{"function r(o) { return o.a + '/' + o.c + '/' + o.g; } function M() { this.a = 1; this.b = 2; this.c = 3; }\n"
                  "var out = []; for (var i = 0; i < 2; i++) { var o = new M(); out.push(r(o));\n"
                  "  o.d = 4; o.e = 5; o.f = 6; o.g = 7; out.push(r(o)); delete o.a; delete o.b; out.push(r(o));\n"
                  "  o.a = 'A'; out.push(r(o)); var s = ''; for (var k in o) s += k; out.push(s); }\n"
                  "out.join(' ')",
                  0, "1/3/undefined 1/3/7 undefined/3/7 A/3/7 cdefga 1/3/undefined 1/3/7 undefined/3/7 A/3/7 cdefga"},
    // A compound store whose right side deletes its target (and stores more members): the store
    // lands in the deleted member, which stays deleted; the object keeps working.
    ScriptRunCase{"var o = {x: 1, y: 2}; function kill() { delete o.x; return 5; } o.x += kill();\n"
                  "var p = {a: 1, b: 2, c: 3, d: 4};\n"
                  "function grow() { delete p.c; p.e = 6; p.f = 7; p.c = 'new'; return 10; } p.c += grow();\n"
                  "var s = ''; for (var k in p) s += k; [typeof o.x, o.y, s, p.e, p.f, p.c].join()",
                  0, "undefined,2,abdefc,6,7,new"}));

// A constructor's first stores into its fresh object: a plain name becomes an own member, in
// the order stored, however many there are; a name the prototype chain holds as an accessor or
// a getter alone goes to it instead; a data member up the chain is shadowed, not written.
INSTANTIATE_TEST_SUITE_P(FirstStores, ScriptObjectLifetime, ::testing::Values(
    ScriptRunCase{"function T(l, r) { this.left = l; this.right = r; } var t = new T(1, null);\n"
                  "var s = ''; for (var k in t) s += k + ','; s + t.left + t.hasOwnProperty('right')",
                  0, "left,right,1true"},
    ScriptRunCase{"var log = ''; function P(v) { this.x = v; this.y = 2; }\n"
                  "P.prototype = {set x(v) { log += v; }, get x() { return 'g'; }}; var p = new P(7);\n"
                  "[log, p.x, p.hasOwnProperty('x'), p.y].join()", 0, "7,g,false,2"},
    ScriptRunCase{"function Base() {} Base.prototype = {get x() { return 'g'; }};\n"
                  "function P() { this.x = 1; } P.prototype = new Base(); new P().x", ZU_E_READONLY, nullptr},
    ScriptRunCase{"function P() { this.v = 5; } P.prototype.v = 1; var p = new P();\n"
                  "[p.v, P.prototype.v, p.hasOwnProperty('v')].join()", 0, "5,1,true"},
    // Members deeper in the chain, an array on it, names Object.prototype has.
    ScriptRunCase{"Object.prototype.z = 1; function B() {} B.prototype = [7, 8];\n"
                  "function P() { this.z = 2; this[0] = 9; this.q = 3; } P.prototype = new B(); var p = new P();\n"
                  "var r = [p.z, Object.prototype.z, p[0], p[1], p.q, typeof B.prototype.q].join();\n"
                  "delete Object.prototype.z; r", 0, "2,1,9,8,3,undefined"},
    ScriptRunCase{"function P() { this.toString = function () { return 't'; }; this.hasOwnProperty = 4; }\n"
                  "var p = new P(); [String(p), p.hasOwnProperty, typeof new P().valueOf].join()",
                  0, "t,4,function"},
    ScriptRunCase{"function P() { for (var i = 0; i < 12; i++) this['m' + (11 - i)] = i; this.last = 'z'; }\n"
                  "var a = new P(), b = new P(); delete a.m5; a.m5 = 'again'; var s = '';\n"
                  "for (var k in a) s += k + ','; s + a.m0 + b.m5 + b.last",
                  0, "m11,m10,m9,m8,m7,m6,m4,m3,m2,m1,m0,last,m5,116z"},
    ScriptRunCase{"function P() { this.a = 1; this.b = 2; delete this.a; this.c = 3; this.a = 4; }\n"
                  "var p = new P(); var s = ''; for (var k in p) s += k; s + p.a + p.b + p.c", 0, "bca423"},
    // Names an object lacks, on objects other than this: held by a variable, by a call's
    // result only, by a member; read as well as stored.
    ScriptRunCase{"function P() {} var p = new P(); p.z = 1; var o = {i: new P()}; o.i.w = 2;\n"
                  "function mk() { return o.i; } mk().v = 3; new P().u = 4; (function () { return {}; })().t = 5;\n"
                  "[p.z, o.i.w, o.i.v, typeof p.none, typeof mk().none, P.prototype.hasOwnProperty('v')].join()",
                  0, "1,2,3,undefined,undefined,false"},
    // A stored value another name still holds; a name the value's own expression adds first; a
    // store whose value is read on.
    ScriptRunCase{"var o = {k: 1}; function setB(t, v) { t.b = v; return o; }\n"
                  "function P(v) { this.a = o; this.b = setB(this, v); this.c = this.d = v; }\n"
                  "var p = new P(o); o.k = 2; var s = ''; for (var n in p) s += n;\n"
                  "[s, p.a.k, p.b === o, p.c === o, p.d.k, o.k].join()", 0, "abdc,2,true,true,2,2"},
    // Values of every kind into new members while the table grows: a text, one read from a
    // member of the same table, an object made there and one another member holds, an argument
    // changed after the store.
    ScriptRunCase{"function P(v) { for (var i = 0; i < 7; i++) this['m' + i] = i; this.a = 'x' + v;\n"
                  "  this.b = this.a; this.c = {n: v}; this.d = v; v = 0; this.e = this.c; this.f = v; }\n"
                  "var p = new P(3), q = new P(4); p.c.n = 9; var s = ''; for (var k in q) s += k;\n"
                  "[s, p.a, p.b, p.c.n, p.d, p.e.n, p.f, q.c.n, q.e === q.c, q.m6].join()", 0,
                  "m0m1m2m3m4m5m6abcdef,x3,x3,9,3,9,0,4,true,6"}));

// The same stores in a script class's constructor: a declared member is written, a new name added.
TEST(ScriptObjectLifetimeClass, ConstructorStoresIntoTheInstance)
{
    ExpectScriptCase(ScriptRunCase{"class C { var a = 1; function C(v) { this.b = v; this.a = v + 1; } }\n"
                                   "var c = new C(5); var d = new C(1); [c.a, c.b, d.a, d.b].join()",
                                   0, "6,5,2,1"},
                     Hooks::Base, true);
}

// What only locals, arguments, value-stack temporaries or a constructor's `this` hold lives
// through the collections that run meanwhile, cycles inside it included.
INSTANTIATE_TEST_SUITE_P(HeldByFrames, ScriptObjectLifetime, ::testing::Values(
    ScriptRunCase{"function f() { var o = {a: {b: 2}}; o.a.self = o.a; " ZU_CHURN "\n"
                  "return o.a.b + o.a.self.b; } f()", 0, "4"},
    ScriptRunCase{"function churn() { " ZU_CHURN " return 1; } function add(x, y) { return x.v + y; }\n"
                  "add({v: 41}, churn())", 0, "42"},
    ScriptRunCase{"function N() { this.x = 5; this.me = this; " ZU_CHURN " this.y = this.me.x; }\n"
                  "var n = new N(); n.x + n.y", 0, "10"},
    ScriptRunCase{"function g(o) { " ZU_CHURN " return arguments[0].v; } g({v: 'kept'})", 0, "kept"},
    // Trees made and walked while a long-lived one (with a cycle) stays.
    ScriptRunCase{"function T(l, r) { this.l = l; this.r = r; }\n"
                  "function mk(d) { return d ? new T(mk(d - 1), mk(d - 1)) : new T(null, null); }\n"
                  "function ck(n) { return n.l ? 1 + ck(n.l) + ck(n.r) : 1; }\n"
                  "var keep = mk(12); keep.l.up = keep; var s = 0;\n"
                  "for (var i = 0; i < 8; i++) s += ck(mk(10)); s + ck(keep)", 0, "24567"}));
