// Script objects converted to primitives through their own or inherited script valueOf and
// toString: by the operators (valueOf first; toString first for text), by the built-ins that
// take their text, the fall-back to the native conversion, the order of the conversions, and
// failures of the script methods reaching the script's catch or ending the run.
#include <gtest/gtest.h>

#include "ScriptLib/run/Zu_ScriptHostTestUtil.h"
#include "foundation/Zu_Status.h"

namespace {

class ConversionCases : public ::testing::TestWithParam<ScriptRunCase> {};

TEST_P(ConversionCases, GiveResultOrStatus)
{
    ExpectScriptCase(GetParam(), Hooks::ErrorObjects);
}

INSTANTIATE_TEST_SUITE_P(Operators, ConversionCases, ::testing::Values(
    ScriptRunCase{"var p = {valueOf: function () { return 1 }}; p + 1", 0, "2"},
    ScriptRunCase{"var p = {valueOf: function () { return 1 }};"
                  " (p * 2) + ',' + (p < 2) + ',' + (p == 1) + ',' + (-p) + ',' + (p | 4)", 0,
                  "2,true,true,-1,5"},
    ScriptRunCase{"var p = {valueOf: function () { return 10 }}; p += 5;"
                  " var q = {valueOf: function () { return 3 }}; q++; p + ',' + q", 0, "15,4"},
    // + and == take valueOf first, the text conversions toString first.
    ScriptRunCase{"var o = {toString: function () { return 'T' }, valueOf: function () { return 42 }};"
                  " (o + '') + ',' + String(o)", 0, "42,T"},
    // A Date converts to its text for + and to its time for the other operators.
    ScriptRunCase{"var d = new Date(0); typeof (d + 1) + ',' + (d - 0) + ',' + (d < 1)", 0,
                  "string,0,true"},
    // The left operand first; a value that is not used still converts.
    ScriptRunCase{"var log = ''; var a = {valueOf: function () { log += 'a'; return 1 }};"
                  " var b = {valueOf: function () { log += 'b'; return 2 }}; a + b; a < b; log", 0,
                  "abab"},
    ScriptRunCase{"var n = 0; var o = {valueOf: function () { n++; return 1 }}; o + 1; -o; n", 0,
                  "2"},
    // Both operands' values are taken before the left one converts: a conversion that changes
    // the variable or member on the right does not change the operand already read.
    ScriptRunCase{"var p = {x: 10}; var q = {valueOf: function () { p.x = 100; return 1 }};"
                  " var a = q + p.x; p.x = 10; var b = q * p.x; p.x = 10; var c = q < p.x;"
                  " p.x = 10; var d = q == p.x; a + ',' + b + ',' + c + ',' + d", 0,
                  "11,10,true,false"},
    ScriptRunCase{"var y = 10; var o = {valueOf: function () { y = 5; return 2 }};"
                  " var a = o * y; y = 10; var b = o + y; y = 10; var c = o - y; y = 10;"
                  " var d = o >= y; a + ',' + b + ',' + c + ',' + d", 0, "20,12,-8,false"},
    ScriptRunCase{"var y = 10; var o = {valueOf: function () { y = 5; return 2 }};"
                  " var t = o; t += y; y = 10; var u = o; u *= y; t + ',' + u", 0, "12,20"},
    // A text's += reads the old text before the operand converts.
    ScriptRunCase{"var s = 'p'; s += {toString: function () { s = 'changed'; return 'O' }}; s", 0, "pO"},
    ScriptRunCase{"function f() { var y = 10; var o = {valueOf: function () { y = 5; return 2 }};"
                  " var a = o * y; y = 10; return a + ',' + (o + y); } f()", 0, "20,12"}));

INSTANTIATE_TEST_SUITE_P(Texts, ConversionCases, ::testing::Values(
    ScriptRunCase{"String({toString: function () { return 'P' }})", 0, "P"},
    ScriptRunCase{"function Point(x, y) { this.x = x; this.y = y }\n"
                  "Point.prototype.toString = function () { return '(' + this.x + ',' + this.y + ')' };\n"
                  "'' + new Point(1, 2) + ',' + (new Point(3, 4) + '') + [new Point(5, 6), 7].join('|')",
                  0, "(1,2),(3,4)(5,6)|7"},
    ScriptRunCase{"var k = {}; k[{toString: function () { return 'key' }}] = 5; k.key", 0, "5"},
    // Without a script toString the text is the native one; a script method giving an object
    // leaves the native conversion; Object.prototype.toString ignores a script valueOf.
    ScriptRunCase{"[1, {valueOf: function () { return 2 }}].join(',')", 0, "1,[object Object]"},
    ScriptRunCase{"({valueOf: function () { return {} }}) + ''", 0, "[object Object]"},
    ScriptRunCase{"({valueOf: function () { return 1 }}).toString()", 0, "[object Object]"}));

INSTANTIATE_TEST_SUITE_P(Failures, ConversionCases, ::testing::Values(
    // A conversion calling itself is bounded like every script call.
    ScriptRunCase{"var o = {toString: function () { return '' + this }}; '' + o", ZU_E_STACKFULL,
                  nullptr},
    ScriptRunCase{"var o = {toString: function () { return String(this) }}; String(o)",
                  ZU_E_STACKFULL, nullptr},
    ScriptRunCase{"var o = {valueOf: function () { throw 1 }}; o * 2", ZU_E_THROWN, nullptr},
    ScriptRunCase{"var o = {valueOf: function () { throw 'boom' }}; var r;"
                  " try { o + 1 } catch (e) { r = e } r", 0, "boom"},
    ScriptRunCase{"var o = {valueOf: function () { return nosuch }}; var r;"
                  " try { o - 1 } catch (e) { r = e.name + ':' + e.message } r", 0, "TypeError:nosuch"},
    ScriptRunCase{"var o = {valueOf: function () { throw 5 }}; function f() { return o + 1 }"
                  " var r; try { f() } catch (e) { r = e } r", 0, "5"},
    // Through the built-ins that take the text.
    ScriptRunCase{"var o = {toString: function () { throw 'b2' }}; var r;"
                  " try { String(o) } catch (e) { r = e } r", 0, "b2"},
    ScriptRunCase{"var o = {toString: function () { throw 'b3' }}; var r;"
                  " try { [o, o].join(',') } catch (e) { r = e } r", 0, "b3"},
    ScriptRunCase{"var o = {toString: function () { throw 'b4' }}; String(o)", ZU_E_THROWN,
                  nullptr}));

}  // namespace
