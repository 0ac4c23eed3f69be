// Zu_ScriptSyntaxTest: everyday script forms run through the host as the sample host runs them:
// regular-expression literals, statement bodies, calls in array literals, unicode escapes,
// number literals, the run's result and the order operands are evaluated in. Each row gives
// the result text, or the failure status and the line it is reported at.
#include <gtest/gtest.h>

#include <string>

#include "ScriptLib/compile/Zu_CompileTestUtil.h"
#include "ScriptLib/run/Zu_ScriptHostTestUtil.h"
#include "foundation/Zu_Status.h"

namespace {

struct SyntaxCase {
    const char* source;
    int32_t status;
    const char* text;  // the result's text (status 0)
    int32_t line;      // the line of the failure (status not 0); 0: not checked
};

// The line a failed run was reported at, or the line of the parse error of a failed load.
int32_t FailureLine(const ScriptHost& host)
{
    zu_test::ParseErrorInfo parse = zu_test::LastParseError();
    if (parse.found)
        return parse.line;
    return host.ctx.reports.empty() ? -1 : host.ctx.reports.back().line;
}

void ExpectSyntaxCase(const SyntaxCase& c)
{
    ScriptHost host(Hooks::ErrorObjects);
    Zu_Variant result;
    const int32_t status = host.Run(c.source, result);
    ASSERT_EQ(c.status, status) << c.source;
    if (status == 0) {
        EXPECT_EQ(c.text, result.Deref().GetType() == ZU_VT_EMPTY ? "undefined" : TextOf(result))
            << c.source;
    } else if (c.line != 0) {
        EXPECT_EQ(c.line, FailureLine(host)) << c.source;
    }
}

class ScriptSyntax : public ::testing::TestWithParam<SyntaxCase> {};

TEST_P(ScriptSyntax, GivesResultOrFailureLine)
{
    ExpectSyntaxCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(RegExpLiterals, ScriptSyntax, ::testing::Values(
    SyntaxCase{"/a/.test(\"a\")", 0, "true", 0},
    SyntaxCase{"\"abc\".replace(/b/g, \"x\")", 0, "axc", 0},
    SyntaxCase{"/a(b)c/.exec(\"xabcx\")[1]", 0, "b", 0},
    SyntaxCase{"\"a1b2\".match(/\\d/g).length", 0, "2", 0},
    SyntaxCase{"String(/a/gi) + (/a/ instanceof RegExp)", 0, "/a/igtrue", 0},
    SyntaxCase{"var r = /x/; r === /x/", 0, "false", 0},            // a new object each time
    SyntaxCase{"/=a/.test(\"=a\")", 0, "true", 0},                  // "/=" opens a literal too
    SyntaxCase{"var x = 8; x /= 2; x / 2 / 1", 0, "2", 0},
    SyntaxCase{"var o = {a: /x/g}; o.a.global", 0, "true", 0},
    // in a function body, whose text is scanned before it compiles
    SyntaxCase{"function f(s) { return /[(]/.test(s) } f(\"(\")", 0, "true", 0},
    SyntaxCase{"function f(s) { if (s) return /\"/.test(s); } f(\"\\\"\")", 0, "true", 0},
    SyntaxCase{"function f(i) { var x = i++ / 2\nreturn x / 1 } f(4)", 0, "2", 0},
    SyntaxCase{"function f(s) { switch (s) { case 1: return /x/.test(\"x\") } } f(1)", 0, "true", 0},
    // a literal that does not compile fails at its own line with the RegExp status
    SyntaxCase{"var x = 1;\n/(/", ZU_E_REGEXPPAREN, nullptr, 2},
    SyntaxCase{"/[a/", ZU_E_REGEXPBRACKET, nullptr, 1},
    SyntaxCase{"var r = 1;\n\nr = /a/q", ZU_E_REGEXPSYNTAX, nullptr, 3},
    SyntaxCase{"/a\n/", ZU_E_REGEXPSYNTAX, nullptr, 1}));          // a line feed: no literal

INSTANTIATE_TEST_SUITE_P(StatementBodies, ScriptSyntax, ::testing::Values(
    SyntaxCase{"var c = 0; if (c) throw 1; else c = 5; c", 0, "5", 0},
    SyntaxCase{"var r; try { if (1) throw 2; else r = 3; } catch (e) { r = e; } r", 0, "2", 0},
    SyntaxCase{"var c = 1;\nif (c) throw 1; else c = 5;", ZU_E_THROWN, nullptr, 2}));

INSTANTIATE_TEST_SUITE_P(CallsInArrayLiterals, ScriptSyntax, ::testing::Values(
    SyntaxCase{"function g() { return 8 } [g()]", 0, "8", 0},
    SyntaxCase{"var o = {f: function () { return 1 }}; [1, o.f()]", 0, "1,1", 0},
    SyntaxCase{"function g() { return 8 } [[g(), 2], g()].length", 0, "2", 0},
    SyntaxCase{"function g() { return 8 } var c = true; [c ? g() : 1, ,g()]", 0, "8,,8", 0},
    SyntaxCase{"var n = 0; function g() { return ++n } [g(), g(), g()]", 0, "1,2,3", 0}));

INSTANTIATE_TEST_SUITE_P(UnicodeEscapes, ScriptSyntax, ::testing::Values(
    SyntaxCase{"\"\\u20ac\" === \"\xE2\x82\xAC\"", 0, "true", 0},
    SyntaxCase{"'\\u0041\\u00e9'", 0, "A\xC3\xA9", 0},
    SyntaxCase{"\"\\uD83D\\uDE00\" === \"\xF0\x9F\x98\x80\"", 0, "true", 0},  // one character
    SyntaxCase{"escape(\"\\uD83D\\uDE00\")", 0, "%uD83D%uDE00", 0},
    SyntaxCase{"\"\\uDE00\\uD83D\" === \"\xEF\xBF\xBD\xEF\xBF\xBD\"", 0, "true", 0},  // lone: U+FFFD
    SyntaxCase{"\"\\u12x\\u\"", 0, "u12xu", 0},                      // malformed: the backslash goes
    SyntaxCase{"\"a\\\\u0041\"", 0, "a\\u0041", 0},                  // an escaped backslash
    SyntaxCase{"var \\u0061 = 1; a", 0, "1", 0},
    SyntaxCase{"var a\\u0062 = 2; ab + \\u0061\\u0062", 0, "4", 0},
    SyntaxCase{"var o = {\\u0061: 3, \"\\u0062\": 4}; o.a + o.b + o.\\u0061", 0, "10", 0},
    SyntaxCase{"var\n\\u0031 = 1", ZU_E_INVALIDCHAR, nullptr, 2},    // no name character
    SyntaxCase{"var a\\u0020b = 1", ZU_E_INVALIDCHAR, nullptr, 1},
    SyntaxCase{"var a\\u0000 = 1", ZU_E_INVALIDCHAR, nullptr, 1}));

INSTANTIATE_TEST_SUITE_P(NumberLiterals, ScriptSyntax, ::testing::Values(
    SyntaxCase{"0xFFFFFFFF", 0, "4294967295", 0},
    SyntaxCase{"0x80000000", 0, "2147483648", 0},
    SyntaxCase{"0x80000000 + 1", 0, "2147483649", 0},
    SyntaxCase{"0x10000000000000000 === 18446744073709551616", 0, "true", 0},
    SyntaxCase{"037777777777", 0, "4294967295", 0}));

// The run's result is the value of the last expression statement that ran; eval's too.
INSTANTIATE_TEST_SUITE_P(CompletionValues, ScriptSyntax, ::testing::Values(
    SyntaxCase{"1 + 1;", 0, "2", 0},
    SyntaxCase{"var x = 2; x * 3;", 0, "6", 0},
    SyntaxCase{"var x = 2; \"a=\" + x;", 0, "a=2", 0},
    SyntaxCase{"var x = 1; -x;", 0, "-1", 0},
    SyntaxCase{"var x; x = 5;", 0, "5", 0},
    SyntaxCase{"var x = 4; x++;", 0, "4", 0},
    SyntaxCase{"var x = 4; x += 2;", 0, "6", 0},
    SyntaxCase{"function f() { return 7 } f();", 0, "7", 0},
    SyntaxCase{"1; var y = 2;", 0, "1", 0},                     // a declaration gives no value
    SyntaxCase{"1; function g() { return 2 }", 0, "1", 0},
    SyntaxCase{"var x = 1; x = 2; x = 3;", 0, "3", 0},
    SyntaxCase{"5; if (false) 6;", 0, "5", 0},
    SyntaxCase{"if (true) 3; else 4;", 0, "3", 0},
    SyntaxCase{"if (false) 3; else 4;", 0, "4", 0},
    SyntaxCase{"var i = 0; while (i < 3) i++;", 0, "2", 0},
    SyntaxCase{"var r = 0; for (var i = 0; i < 3; i++) { r += i; }", 0, "3", 0},
    SyntaxCase{"var i = 0; do { i += 2; } while (i < 5);", 0, "6", 0},
    SyntaxCase{"var i = 0; while (true) { if (i > 2) break; i++; 9; }", 0, "9", 0},
    SyntaxCase{"var i = 0; while (true) { i++; if (i > 2) break; 9; }", 0, "2", 0},
    SyntaxCase{"var n = 0; 1; for (var k in {a: 1, b: 2}) n++;", 0, "1", 0},
    SyntaxCase{"var x = 2; switch (x) { case 1: 10; break; case 2: 20; break; }", 0, "20", 0},
    SyntaxCase{"try { 1; null.x; } catch (e) { }", 0, "1", 0},
    SyntaxCase{"try { 1; } finally { 2; }", 0, "2", 0},
    SyntaxCase{"var o = {}; 1; with (o) { }", 0, "1", 0},
    SyntaxCase{"var x = 1;", 0, "undefined", 0},
    SyntaxCase{"eval(\"var q = 1; q + 1;\")", 0, "2", 0},
    SyntaxCase{"eval(\"if (true) 3; else 4\")", 0, "3", 0},
    SyntaxCase{"eval(\"var i = 0; while (i < 4) i++;\")", 0, "3", 0},
    SyntaxCase{"eval(\"1;;\")", 0, "1", 0},
    SyntaxCase{"eval(\"var z = 3\")", 0, "undefined", 0},
    SyntaxCase{"function f() { return eval(\"var a = 5; a * 2;\") } f()", 0, "10", 0},
    SyntaxCase{"function f() { 1 + 1; } f()", 0, "undefined", 0}));  // a body has no result

// Operands are evaluated left to right: a later operand that stores, increments or calls does
// not change the value an earlier one read.
INSTANTIATE_TEST_SUITE_P(OperandOrder, ScriptSyntax, ::testing::Values(
    SyntaxCase{"var x = 0; x + (x = 1)", 0, "1", 0},
    SyntaxCase{"var x = 2; x * (x = 3) + \",\" + x", 0, "6,3", 0},
    SyntaxCase{"var x = 0; (x = 1) + x", 0, "2", 0},
    SyntaxCase{"var x = 1; x < (x = 5)", 0, "true", 0},
    SyntaxCase{"var x = 1; x == (x = 2)", 0, "false", 0},
    SyntaxCase{"var x = 1; x & (x = 3)", 0, "1", 0},
    SyntaxCase{"var x = 1; x ^^ (x = 0)", 0, "true", 0},
    SyntaxCase{"var x = 8; x >> (x = 1)", 0, "4", 0},
    SyntaxCase{"var x = \"a\"; x + (x = \"b\")", 0, "ab", 0},
    SyntaxCase{"var x = 1; x + x++", 0, "2", 0},
    SyntaxCase{"var x = 1; x + ++x", 0, "3", 0},
    SyntaxCase{"var x = 0; function g() { x = 9; return 1 } x + g()", 0, "1", 0},
    SyntaxCase{"var o = {a: 1}; o.a + (o.a = 2)", 0, "3", 0},
    SyntaxCase{"var a = [1]; a[0] + (a[0] = 2)", 0, "3", 0},
    SyntaxCase{"var i = 0, a = [5, 6]; a[i] + a[i = 1]", 0, "11", 0},
    SyntaxCase{"var c = true, x = 1; (c ? x : 0) + (x = 5)", 0, "6", 0},
    SyntaxCase{"var x = 1; (x || 0) + (x = 5)", 0, "6", 0},
    SyntaxCase{"var x; x + (x = 1)", 0, "NaN", 0},
    SyntaxCase{"function f() { var x = 0; return x + (x = 1) } f()", 0, "1", 0},  // locals too
    SyntaxCase{"function f() { let x = 0; return x + (x = 1) } f()", 0, "1", 0},
    SyntaxCase{"nosuch + (nosuch = 1)", ZU_E_UNRESOLVED, nullptr, 1},  // read before the store
    // compound assignments read the target before the right operand
    SyntaxCase{"var x = 1; x += (x = 5); x", 0, "6", 0},
    SyntaxCase{"var x = 1; x -= (x = 5); x", 0, "-4", 0},
    SyntaxCase{"var x = 2; x *= x++; x", 0, "4", 0},
    SyntaxCase{"var o = {a: 1}; o.a += (o.a = 5); o.a", 0, "6", 0},
    SyntaxCase{"var a = [1]; a[0] += (a[0] = 5); a[0]", 0, "6", 0},
    SyntaxCase{"var s = \"a\"; function g() { s = \"z\"; return \"b\" } s += g(); s", 0, "ab", 0},
    SyntaxCase{"var x = 5; x += 1; x", 0, "6", 0},
    // arguments in their order
    SyntaxCase{"function f(a, b) { return a + \",\" + b } var x = 0; f(x, x = 1)", 0, "0,1", 0},
    SyntaxCase{"function f(a, b, c) { return a + b + c } var x = 1; f(x, x++, x)", 0, "4", 0}));

// Storing into something that is no reference fails to compile: 0x85000107, the code of an
// invalid store target, which the compiler already gives for an assignment to super.
INSTANTIATE_TEST_SUITE_P(StoreTargets, ScriptSyntax, ::testing::Values(
    SyntaxCase{"var x = 1;\nx++ = 1", ZU_E_BADSTORE, nullptr, 2},
    SyntaxCase{"1 = 2", ZU_E_BADSTORE, nullptr, 1},
    SyntaxCase{"function f() {}\n\nf() = 3", ZU_E_BADSTORE, nullptr, 3},
    SyntaxCase{"++1", ZU_E_BADSTORE, nullptr, 1},
    SyntaxCase{"var a = 1, b = 2; (a + b) = 1", ZU_E_BADSTORE, nullptr, 1},
    SyntaxCase{"1 += 2", ZU_E_BADSTORE, nullptr, 1},
    SyntaxCase{"var x; x = 1 = 2", ZU_E_BADSTORE, nullptr, 1},
    SyntaxCase{"var x = 1; x++ ++", ZU_E_BADSTORE, nullptr, 1},
    SyntaxCase{"var x = 1; ++x++", ZU_E_BADSTORE, nullptr, 1},
    SyntaxCase{"var x = 1; -x = 2", ZU_E_BADSTORE, nullptr, 1},
    SyntaxCase{"\"a\"--", ZU_E_BADSTORE, nullptr, 1},
    SyntaxCase{"var c, x, y; (c ? x : y) = 1", ZU_E_BADSTORE, nullptr, 1},
    SyntaxCase{"function F() {} new F = 1", ZU_E_BADSTORE, nullptr, 1},
    SyntaxCase{"[1] += 1", ZU_E_BADSTORE, nullptr, 1},
    SyntaxCase{"this = 1", ZU_E_ASSIGNTHIS, nullptr, 1},
    // references stay targets; a postfix ++ binds before a prefix operator
    SyntaxCase{"var x; (x) = 3; x", 0, "3", 0},
    SyntaxCase{"var o = {a: 1}; o.a++; ++o[\"a\"]; o.a += 1; o.a", 0, "4", 0},
    SyntaxCase{"var x = 1; var y = -x++; y + \",\" + x", 0, "-1,2", 0},
    SyntaxCase{"var x = 1; !x++ + \",\" + x", 0, "false,2", 0},
    SyntaxCase{"var c = 0, x, y; c ? x : y = 2; y", 0, "2", 0}));

}  // namespace
