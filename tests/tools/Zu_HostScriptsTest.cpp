// Everyday scripts through the sample host: what mkscript prints for each.
#include <gtest/gtest.h>

#include "tools/Zu_ScriptHost.h"

namespace {

// One row: a whole script and the outcome it must have. Nothing is put around the source, so line
// numbers in an expected failure count from the row's own first line.
struct HostCase {
    const char* source;
    int exitCode;       // 0 result, 1 uncaught failure, 2 compile error
    const char* printed;  // standard output for a result, the failure line otherwise
};

class EverydayScripts : public ::testing::TestWithParam<HostCase> {};

// Each row gets its own call of the host under the name t.js, the name that failure lines begin
// with.
TEST_P(EverydayScripts, PrintWhatMkscriptPrints)
{
    const HostCase& c = GetParam();
    Zu_HostRun run = ZuHostRunScript("t.js", c.source);
    EXPECT_EQ(c.exitCode, run.exitCode) << c.source << "\n" << run.out << run.err;
    // Only the stream that belongs to the expected outcome is compared, to the last character, so
    // the final newline is part of each expected text.
    EXPECT_EQ(c.printed, c.exitCode == 0 ? run.out : run.err) << c.source;
}

// A slash opens a literal only where an operand may start. In the last row it follows an operand,
// so / d / is two divisions: 6 / 2 / 1 is 3.
INSTANTIATE_TEST_SUITE_P(RegExpLiterals, EverydayScripts, ::testing::Values(
    HostCase{"/a/.test(\"a\")", 0, "true\n"},
    HostCase{"\"abc\".replace(/b/g, \"x\")", 0, "axc\n"},
    HostCase{"/a(b)c/.exec(\"xabcx\")[1]", 0, "b\n"},
    HostCase{"\"a1b2\".match(/\\d/g).length", 0, "2\n"},
    HostCase{"var n = 6, d = 2; n / d / 1", 0, "3\n"}));

INSTANTIATE_TEST_SUITE_P(Accessors, EverydayScripts, ::testing::Values(
    HostCase{"var o = {get x() { return 5 }}; o.x", 0, "5\n"},
    HostCase{"var s; var o = {set x(v) { s = v * 2 }}; o.x = 3; s", 0, "6\n"}));

// The printed result is the value of the last expression statement, and a var statement
// contributes none. eval hands back the value of its text in the same way, even from inside an if.
INSTANTIATE_TEST_SUITE_P(CompletionValues, EverydayScripts, ::testing::Values(
    HostCase{"1 + 1;", 0, "2\n"},
    HostCase{"var x = 2; x * 3;", 0, "6\n"},
    HostCase{"var x = 2; \"a=\" + x;", 0, "a=2\n"},
    HostCase{"eval(\"var q = 1; q + 1;\")", 0, "2\n"},
    HostCase{"eval(\"if (true) 3; else 4\")", 0, "3\n"}));

// A throw inside a catch block leaves that try statement and reaches the enclosing one, so r gets
// b, not a.
INSTANTIATE_TEST_SUITE_P(ControlFlow, EverydayScripts, ::testing::Values(
    HostCase{"var r; try { try { throw \"a\"; } catch (e) { throw \"b\"; } } catch (e2) { r = e2; } r",
             0, "b\n"},
    HostCase{"var c = 0; if (c) throw 1; else c = 5; c", 0, "5\n"}));

INSTANTIATE_TEST_SUITE_P(Names, EverydayScripts, ::testing::Values(
    HostCase{"var f = function g(n) { return n ? g(n - 1) : \"done\" }; f(2)", 0, "done\n"},
    HostCase{"function f(a, b) { return typeof a }\nf(NoSuchName, function () {})", 1,
             "t.js(2): TypeError 0x85000108 NoSuchName\n"},
    HostCase{"var o = {a: 1}; with (o) { var a = 2 } o.a", 0, "2\n"},
    HostCase{"function g() { return g.caller } function f() { return g() } f() === f", 0, "true\n"},
    HostCase{"function g() { return 8 } [g()]", 0, "8\n"},
    HostCase{"var o = {f: function () { return 1 }}; [1, o.f()]", 0, "1,1\n"}));

// An operand's value is fixed when it is read, left to right, and later side effects do not reach
// back: x + (x = 1) is 0 + 1, and x += (x = 5) is 1 + 5.
INSTANTIATE_TEST_SUITE_P(Order, EverydayScripts, ::testing::Values(
    HostCase{"var o = {n: 1}; [o.n, o.n++, o.n].join('|')", 0, "1|1|2\n"},
    HostCase{"var o = {n: 1}; function f() { return o.n++ } [o.n, f(), o.n].join('|')", 0, "1|1|2\n"},
    HostCase{"var x = 1; [[x, x++], [x]].join(';')", 0, "1,1;2\n"},
    HostCase{"var a = [1]; [a[0], a[0] = 5, a[0]].join()", 0, "1,5,5\n"},
    HostCase{"var x = 0; x + (x = 1)", 0, "1\n"},
    HostCase{"var x = 1; x += (x = 5); x", 0, "6\n"}));

// A store whose right side deletes its own target (the store is lost with the member).
INSTANTIATE_TEST_SUITE_P(DeletedTargets, EverydayScripts, ::testing::Values(
    HostCase{"var o = {x: 1}; function f() { delete o.x; return 1 } o.x = f(); typeof o.x", 0,
             "undefined\n"},
    HostCase{"var o = {x: 1}; function f() { delete o.x; return 1 } o.x += f(); typeof o.x", 0,
             "undefined\n"},
    HostCase{"var a = []; a[5] = 1; function f() { a.length = 0; return 1 } a[5] = f(); a.length", 0,
             "0\n"},
    HostCase{"var o = {x: 1}; with (o) { x = (function () { delete o.x; return 3 })() } typeof o.x",
             0, "undefined\n"},
    HostCase{"var o = {}; for (var i = 0; i < 1000; i++) { o['k' + i] = i; delete o['k' + i] } 1", 0,
             "1\n"}));

// The right side is complete before the first store, so the swap gives a = 2, b = 1 and prints 21.
// Missing elements become undefined and an object without them is accepted, but a number fails.
// The whole expression yields the right-hand array: 2 + 7 + 8 is 17. In for-in the pattern
// receives key and value.
INSTANTIATE_TEST_SUITE_P(ArrayPatterns, EverydayScripts, ::testing::Values(
    HostCase{"var a = 1, b = 2; [a, b] = [b, a]; a * 10 + b", 0, "21\n"},
    HostCase{"var a, b; [a, , b] = [1, 2, 3]; a * 10 + b", 0, "13\n"},
    HostCase{"var a, b, c; [[a, b], c] = [[1, 2], 3]; a + b + c", 0, "6\n"},
    HostCase{"var o = {}, v = [0, 0]; [o.x, v[1]] = [5, 6]; o.x + v[1]", 0, "11\n"},
    HostCase{"var a, b; [a, b] = {}; typeof a", 0, "undefined\n"},
    HostCase{"var a, b; [a, b] = [1]; typeof b", 0, "undefined\n"},
    HostCase{"var [a, b] = [1, 2]; a * 10 + b", 0, "12\n"},
    HostCase{"var r = ([p, q] = [7, 8]); r.length + p + q", 0, "17\n"},
    HostCase{"var a; [a] = 5", 1, "t.js(1): NativeError 0x85000107 1\n"},
    HostCase{"var s = ''; for ([k, v] in {x: 1}) s += k + v; s", 0, "x1\n"}));

INSTANTIATE_TEST_SUITE_P(Literals, EverydayScripts, ::testing::Values(
    HostCase{"\"\\u20ac\"", 0, "\xe2\x82\xac\n"},
    HostCase{"var \\u0061 = 1; a", 0, "1\n"},
    HostCase{"0xFFFFFFFF", 0, "4294967295\n"},
    HostCase{"0x80000000", 0, "2147483648\n"}));

// Addition uses valueOf where the object defines it, String() uses toString, and a toString found
// on the prototype serves as well as an own one.
INSTANTIATE_TEST_SUITE_P(ToPrimitive, EverydayScripts, ::testing::Values(
    HostCase{"var p = {valueOf: function () { return 1 }}; p + 1", 0, "2\n"},
    HostCase{"String({toString: function () { return \"P\" }})", 0, "P\n"},
    HostCase{"function Point() {} Point.prototype.toString = function () { return \"pt\" };\n\"\" + new Point()",
             0, "pt\n"}));

INSTANTIATE_TEST_SUITE_P(Texts, EverydayScripts, ::testing::Values(
    HostCase{"var w = \"quick\"; w.charAt(0).toUpperCase() + w.substring(1)", 0, "Quick\n"},
    HostCase{"[\"a\", \"b\"].join() + \"|\" + [1, 2].join(\" \")", 0, "a,b|1 2\n"}));

// Arithmetic leaves the 32-bit range without wrapping, while bit operators reduce to 32 bits:
// 4294967301 is 2^32 + 5, so | 0 gives 5. Only >>> yields an unsigned result. Leading zeros in
// text do not mean octal: 0.5 + 7 + 8 is 15.5.
INSTANTIATE_TEST_SUITE_P(Numbers, EverydayScripts, ::testing::Values(
    HostCase{"2147483647 + 1", 0, "2147483648\n"},
    HostCase{"var a = 2147483647; a++; a", 0, "2147483648\n"},
    HostCase{"-2147483648 - 1", 0, "-2147483649\n"},
    HostCase{"-(-2147483648)", 0, "2147483648\n"},
    HostCase{"4294967301 | 0", 0, "5\n"},
    HostCase{"2147483648 | 0", 0, "-2147483648\n"},
    HostCase{"1 << \"2\"", 0, "4\n"},
    HostCase{"-1 >>> 0", 0, "4294967295\n"},
    HostCase{"(-1 >>> 0).toString(16)", 0, "ffffffff\n"},
    HostCase{"Boolean(Infinity) && !!-Infinity", 0, "true\n"},
    HostCase{"var r = 0; if (1/0) r = 1; r", 0, "1\n"},
    HostCase{"Number(\"00.5\") + Number(\"007\") + \"08\" * 1", 0, "15.5\n"},
    HostCase{"var e = new Error(\"oops\"); e.message + e.description + e.number", 0, "oopsoops0\n"},
    HostCase{"new Date(2016, 6).getMonth()", 0, "6\n"},
    HostCase{"new RegExp(\"a\", undefined).test(\"a\")", 0, "true\n"}));

// In the first row new B(2) passes 3 to A's constructor through super. Private access depends on
// the class whose method runs, not on the object: get, defined in A, reads p on a B instance (1 +
// 1), while g, defined in B, fails on the same kind of object, though f may read the protected q.
// Each instance has its own function objects, so a.f === b.f is false.
INSTANTIATE_TEST_SUITE_P(ScriptClasses, EverydayScripts, ::testing::Values(
    HostCase{"class A { var n = 1; function A(v) { this.n = v; } function value() { return this.n; } }"
             " class B extends A { function B(v) { super(v + 1); } } new B(2).value()", 0, "3\n"},
    HostCase{"class A { var n = 1; } new A().n", 0, "1\n"},
    HostCase{"class A { var n = 4; } class B extends A { } new B().n", 0, "4\n"},
    HostCase{"class A {} class B extends A {} class C {} var b = new B();"
             " [b instanceof A, b instanceof B, b instanceof C, new A() instanceof B]",
             0, "true,true,false,false\n"},
    HostCase{"var v = 9; class A { var v = 1; function f(v) { return v; } } new A().f(3)", 0, "3\n"},
    HostCase{"class A { var x = 2; function get y() { return this.x * 10; } } new A().y", 0, "20\n"},
    HostCase{"class A { var x = 2; function get y() { return this.x; } function set y(v) { this.x = v; } }"
             " var a = new A(); a.y = 8; [a.y, a.x]", 0, "8,8\n"},
    HostCase{"class A { function m() { return 1; } } class B extends A {"
             " function m() { return super.m() + 1; } } new B().m()", 0, "2\n"},
    HostCase{"class A { static var s = 5; static function f() { return A.s + 1; } } A.f()", 0, "6\n"},
    HostCase{"class A { function f() { return 1; } } var a = new A(), b = new A(); a.f === b.f", 0,
             "false\n"},
    HostCase{"class A { private var p = 1; } new A().p", 1, "t.js(1): TypeError 0x85000026 p\n"},
    HostCase{"class A { private var p = 1; function get() { return p + this.p; } }"
             " class B extends A { } new B().get()", 0, "2\n"},
    HostCase{"class A { protected var q = 3; private var p = 1; }"
             " class B extends A { function f() { return this.q; } function g() { return this.p; } }"
             " var b = new B(); b.f(); b.g()", 1, "t.js(1): TypeError 0x85000026 p\n"},
    HostCase{"class A { private static var s = 4; static function f() { return A.s; } } A.f() + \",\" + A.f()",
             0, "4,4\n"},
    HostCase{"class A { function A() {} } new A() + \"\"", 0, "A\n"},
    // the class pass reports a member's failure at the member's line
    HostCase{"var x = 1;\nclass A {\n  var n : int = 1;\n  var m : Nope = 2;\n}\nnew A().n", 1,
             "t.js(4): TypeError 0x85000108 Nope\n"}));

}  // namespace
