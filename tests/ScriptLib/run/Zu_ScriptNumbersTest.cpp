// Zu_ScriptNumbersTest: numbers in scripts run by a host with the built-in global object: integer
// results that leave the 32-bit range, the bitwise and shift operands and results, the truth of
// infinities and number texts with leading zeros.
#include <gtest/gtest.h>

#include "ScriptLib/run/Zu_ScriptHostTestUtil.h"
#include "foundation/Zu_Status.h"

namespace {

class ScriptNumbers : public ::testing::TestWithParam<ScriptRunCase> {};

TEST_P(ScriptNumbers, GiveResultOrStatus)
{
    ExpectScriptCase(GetParam(), Hooks::ErrorObjects);
}

// Integer +, -, ++, -- and unary minus are exact: beyond 32 bits the result is a double.
INSTANTIATE_TEST_SUITE_P(IntegerOverflow, ScriptNumbers, ::testing::Values(
    ScriptRunCase{"2147483647 + 1", 0, "2147483648"},
    ScriptRunCase{"-2147483648 - 1", 0, "-2147483649"},
    ScriptRunCase{"var m = -2147483647 - 1; m - 1", 0, "-2147483649"},
    ScriptRunCase{"var m = -2147483647 - 1; m + m", 0, "-4294967296"},
    ScriptRunCase{"var a = 2147483647; a++; a", 0, "2147483648"},
    ScriptRunCase{"var a = 2147483647; '' + a++ + ' ' + a", 0, "2147483647 2147483648"},
    ScriptRunCase{"var a = 2147483647; ++a", 0, "2147483648"},
    ScriptRunCase{"var a = -2147483647 - 1; a--; a", 0, "-2147483649"},
    ScriptRunCase{"var a = 2147483647; a++; a--; a === 2147483647", 0, "true"},
    ScriptRunCase{"var a = 2147483647; a += 1; a", 0, "2147483648"},
    ScriptRunCase{"var a = -2147483647 - 1; a -= 1; a", 0, "-2147483649"},
    ScriptRunCase{"var o = {n: 2147483647}; o.n++; o.n", 0, "2147483648"},
    ScriptRunCase{"function f(x) { x++; return x; } f(2147483647)", 0, "2147483648"},
    ScriptRunCase{"var s = 0; for (var i = 0; i < 3; i++) s += 2147483647; s", 0, "6442450941"},
    ScriptRunCase{"65536 * 65536", 0, "4294967296"},
    ScriptRunCase{"-(-2147483648)", 0, "2147483648"},
    ScriptRunCase{"var m = -2147483647 - 1; -m", 0, "2147483648"},
    ScriptRunCase{"-5 + 3", 0, "-2"},
    ScriptRunCase{"1 / -0", 0, "-Infinity"},  // the negated integer 0 is -0
    ScriptRunCase{"var z = 0; 1 / -z", 0, "-Infinity"},
    // A double remainder keeps the dividend's sign, -0 included; two integers give an integer.
    ScriptRunCase{"var z = -0; 1 / (z % 5)", 0, "-Infinity"},
    ScriptRunCase{"var z = -0; z %= 3; 1 / z", 0, "-Infinity"},
    ScriptRunCase{"function f(x) { return x % 2; } '' + 1 / f(-0) + ',' + f(-7.5) + ',' + 1 / f(0)", 0,
                  "-Infinity,-1.5,Infinity"},
    ScriptRunCase{"var s = 0; for (var i = -2; i <= 2; i++) s += 1 / (i % 1); s", 0, "Infinity"},
    ScriptRunCase{"Array(-1)", ZU_E_BADINDEX, nullptr}));  // -1 is an integer, not a length

// Operands are numbers (texts included) taken modulo 2^32; >>> gives the unsigned value.
INSTANTIATE_TEST_SUITE_P(BitwiseAndShifts, ScriptNumbers, ::testing::Values(
    ScriptRunCase{"4294967301 | 0", 0, "5"},
    ScriptRunCase{"2147483648 | 0", 0, "-2147483648"},
    ScriptRunCase{"1e10 | 0", 0, "1410065408"},
    ScriptRunCase{"(2.7 | 0) + ',' + (-2.7 | 0)", 0, "2,-2"},
    ScriptRunCase{"(NaN | 0) + (Infinity | 0) + (-Infinity | 0)", 0, "0"},
    ScriptRunCase{"1 << '2'", 0, "4"},
    ScriptRunCase{"'1' << 2", 0, "4"},
    ScriptRunCase{"'010' | 0", 0, "10"},
    ScriptRunCase{"~'5'", 0, "-6"},
    ScriptRunCase{"var x = 5; x |= '2'; x", 0, "7"},
    ScriptRunCase{"-1 >>> 0", 0, "4294967295"},
    ScriptRunCase{"-8 >>> 1", 0, "2147483644"},
    ScriptRunCase{"var h = -1; (h >>> 0).toString(16)", 0, "ffffffff"},
    ScriptRunCase{"var x = -1; x >>>= 0; x", 0, "4294967295"},
    ScriptRunCase{"(-1 >>> 0) | 0", 0, "-1"}));

// INT32 variables, and DOUBLEs that truncate into the INT32 range, take the interpreter's short
// path, which must give what the conversions give: counts modulo 32, an unsigned result beyond
// INT32 as a number; DOUBLEs beyond the range wrap modulo 2^32, NaN and infinities are 0.
INSTANTIATE_TEST_SUITE_P(BitsOnVariables, ScriptNumbers, ::testing::Values(
    ScriptRunCase{"var a = 1, b = 33; a << b", 0, "2"},
    ScriptRunCase{"var a = -8, b = -31; a >> b", 0, "-4"},
    ScriptRunCase{"var a = 1, b = 31; a << b", 0, "-2147483648"},
    ScriptRunCase{"var a = -1, b = 0; a >>> b", 0, "4294967295"},
    ScriptRunCase{"var a = -1, b = 32; (a >>> b).toString(16)", 0, "ffffffff"},
    ScriptRunCase{"var a = -16, b = 28; a >>> b", 0, "15"},
    ScriptRunCase{"var a = 12, b = 10; '' + (a & b) + ',' + (a | b) + ',' + (a ^ b)", 0, "8,14,6"},
    ScriptRunCase{"var a = -2147483647 - 1, b = -1; '' + (a ^ b) + ',' + (a >> b)", 0, "2147483647,-1"},
    ScriptRunCase{"var a = 4294967301, b = 3; '' + (a & b) + ',' + (a << b)", 0, "1,40"},
    ScriptRunCase{"var a = true, b = '3'; '' + (a | b) + ',' + (b << a)", 0, "3,6"},
    ScriptRunCase{"var a = 5.7, b = 1.9; '' + (a & 7) + ',' + (a >> b)", 0, "5,2"},
    ScriptRunCase{"var a = 6 * 7, b = 2 * 1; '' + (a << b) + ',' + (a >> b) + ',' + (a >>> b) + ',' +"
                  " (a & b) + ',' + (a | b) + ',' + (a ^ b)", 0, "168,10,10,2,42,40"},
    ScriptRunCase{"var a = -2.9, b = 1; '' + (a << b) + ',' + (a >> b) + ',' + (a >>> b) + ',' +"
                  " (a & 7) + ',' + (a | 0)", 0, "-4,-1,2147483647,6,-2"},
    ScriptRunCase{"var a = 2147483647.5, b = 2147483648; '' + (a | 0) + ',' + (b | 0) + ',' +"
                  " (b >> 1) + ',' + (b >>> 1)", 0, "2147483647,-2147483648,-1073741824,1073741824"},
    ScriptRunCase{"var a = -2147483648.7, b = -2147483649; '' + (a | 0) + ',' + (b | 0) + ',' + (b >> 0)",
                  0, "-2147483648,2147483647,2147483647"},
    ScriptRunCase{"var a = 0 * -1, b = NaN, c = Infinity; '' + (a | 1) + ',' + (b | 1) + ',' +"
                  " (c << 1) + ',' + (1 << b)", 0, "1,1,0,1"},
    ScriptRunCase{"var a = 65536 * 65536 * 3 + 5, b = 33.9; '' + (a & 255) + ',' + (1 << b) + ',' +"
                  " (a >>> b)", 0, "5,2,2"}));

// Stores and call results of numbers and booleans take a short copy; what the variable held
// before (a text, an object) goes, and a store of a variable into itself keeps it.
INSTANTIATE_TEST_SUITE_P(NumberStores, ScriptNumbers, ::testing::Values(
    ScriptRunCase{"var a = 1.5; a = a; a", 0, "1.5"},
    ScriptRunCase{"var s = 'text'; s = 5; s + 1", 0, "6"},
    ScriptRunCase{"var o = {n: 1}; var v = o; v = 2.5; '' + v + ',' + o.n", 0, "2.5,1"},
    ScriptRunCase{"var b = true; b = false; b", 0, "false"},
    ScriptRunCase{"function f(x) { return x * 2; } var r = 'old'; r = f(3.5); r", 0, "7"},
    ScriptRunCase{"function g() { return true; } var t = 0; t = g(); t === true", 0, "true"},
    ScriptRunCase{"function h() { return 'str'; } var u = 1; u = h(); u", 0, "str"}));

// % on DOUBLEs (every INT32 product is one) as fmod gives it: whole numbers take the integer
// remainder, which must keep fmod's results, the sign of a zero included.
INSTANTIATE_TEST_SUITE_P(RemainderOfDoubles, ScriptNumbers, ::testing::Values(
    ScriptRunCase{"var a = 65536 * 65536 + 5, b = 7; a % b", 0, "2"},
    ScriptRunCase{"var a = 6 * 3, b = 5; a % b", 0, "3"},
    ScriptRunCase{"var a = -7 * 2, b = 7; 1 / (a % b)", 0, "-Infinity"},
    ScriptRunCase{"var a = 0 * 5, b = 3; 1 / (a % b)", 0, "Infinity"},
    ScriptRunCase{"var a = 5.5, b = 2; a % b", 0, "1.5"},
    ScriptRunCase{"var a = 9007199254740993 * 2, b = 10; a % b", 0, "4"},
    ScriptRunCase{"var a = 7 * 3, b = -4; a % b", 0, "1"},
    ScriptRunCase{"var a = 3 * 7, b = 0.5; a % b", 0, "0"},
    ScriptRunCase{"var a = 1e300, b = 7 * 1; a % b", 0, "1"},
    ScriptRunCase{"var a = Infinity, b = 3 * 1; a % b", 0, "NaN"},
    ScriptRunCase{"var a = 2 * 3, b = Infinity; a % b", 0, "6"}));

// An operator with a literal right operand in a function: the number rules on INT32 and
// DOUBLE left operands, whatever holds the left one; every other left operand converted.
INSTANTIATE_TEST_SUITE_P(LiteralRightOperand, ScriptNumbers, ::testing::Values(
    ScriptRunCase{"function f(n) { return '' + g(n + 1) + g(n - 1) + g(n * 65536) + g(n % 0); }"
                  " function g(v) { return v + ';'; } f(2147483647) + f(-2147483647 - 1)", 0,
                  "2147483648;2147483646;140737488289792;NaN;"
                  "-2147483647;-2147483649;-140737488355328;NaN;"},
    ScriptRunCase{"function f(n) { return '' + g(n - 0.5) + g(n / 4) + g(n % 3) + g(n << 1) + g(n >>> 0); }"
                  " function g(v) { return v + ';'; } f(2.5) + f(-1)", 0,
                  "2;0.625;2.5;4;2;-1.5;-0.25;-1;-2;4294967295;"},
    ScriptRunCase{"function f(n) { return 1 / (n * 1) + ',' + 1 / (n - 0); } f(-0)", 0,
                  "-Infinity,-Infinity"},
    ScriptRunCase{"function f(n) { if (n < 2) return 'l'; if (n >= 3) return 'h'; return 'm'; }"
                  " f(1) + f(2) + f(1.5) + f(2.5) + f(3) + f(NaN) + f(-Infinity)", 0, "lmlmhml"},
    ScriptRunCase{"function f(n) { if (n === 2) return 'y'; if (n !== 3) return 'n'; return 't'; }"
                  " f(2) + f(4 / 2) + f(2.5) + f(3) + f(6 / 2) + f(NaN)", 0, "yynttn"},
    ScriptRunCase{"function f(n) { return '' + (n < 2) + (n == 2) + (n != 2) + (n > 1.5); }"
                  " f(2) + ',' + f(1.5) + ',' + f(NaN)", 0,
                  "falsetruefalsetrue,truefalsetruefalse,falsefalsetruefalse"},
    ScriptRunCase{"function f(n) { return '' + (n - 1) + (n + 1) + (n < 2) + (n == 5); }"
                  " f('5') + ',' + f(true) + ',' + f({valueOf: function () { return 7; }}) + ',' + f(null)",
                  0, "451falsetrue,02truefalse,68falsefalse,-11truefalse"},
    ScriptRunCase{"function g() { return 4; } function f(o) { return (o.x - 1) * (g() + 1) < 10; }"
                  " '' + f({x: 3}) + f({x: 2})", 0, "falsetrue"},
    ScriptRunCase{"function f(o) { var n = 1; with (o) { return n - 1; } } '' + f({n: 5}) + f({})", 0,
                  "40"},
    ScriptRunCase{"function f(n) { try { throw n; } catch (e) { return e - 1 + (e < 3); } } f(2)", 0,
                  "2"}));

INSTANTIATE_TEST_SUITE_P(TruthOfInfinities, ScriptNumbers, ::testing::Values(
    ScriptRunCase{"Boolean(Infinity)", 0, "true"},
    ScriptRunCase{"!!-Infinity", 0, "true"},
    ScriptRunCase{"var s; if (1 / 0) s = 'T'; else s = 'F'; s", 0, "T"},
    ScriptRunCase{"-Infinity ? 1 : 2", 0, "1"},
    ScriptRunCase{"new Boolean(-Infinity).valueOf()", 0, "true"},
    ScriptRunCase{"Boolean(NaN) || !!(0 / 0)", 0, "false"}));

// Leading zeros are decimal digits; only 0x marks another base.
INSTANTIATE_TEST_SUITE_P(NumberText, ScriptNumbers, ::testing::Values(
    ScriptRunCase{"Number('00.5')", 0, "0.5"},
    ScriptRunCase{"Number('007')", 0, "7"},
    ScriptRunCase{"Number('010')", 0, "10"},
    ScriptRunCase{"'08' * 1", 0, "8"},
    ScriptRunCase{"'-010' * 1", 0, "-10"},
    ScriptRunCase{"+'010'", 0, "10"},
    ScriptRunCase{"isNaN('00.5')", 0, "false"},
    ScriptRunCase{"Number('0x1F')", 0, "31"}));

}  // namespace
