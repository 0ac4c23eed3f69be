// Zu_ScriptLoweredTest: statements the interpreter runs in its lowered form (numbers in locals,
// block values and module-level variables; arithmetic, bitwise, shift and compare operators;
// stores, compound stores and increments) give the results of the operations they stand for,
// where the numbers leave the INT32 range and where an operand or a scope sends a statement
// back to the operations.
#include <gtest/gtest.h>

#include <string>

#include "ScriptLib/run/Zu_ScriptHostTestUtil.h"

namespace {

// The fixture holds no state: a case is wholly in its ScriptRunCase, which gives the script
// source, the code the run must end with (0 for all the cases in these suites) and the text of the
// script's value. A new case is one more entry in a suite below and needs no code. Several scripts
// come in two forms, once inside a function and once at module level, because locals and
// module-level variables are held differently; the two NaN cases, for example, share one loop body
// and both expect 500.
class LoweredStatements : public ::testing::TestWithParam<ScriptRunCase> {};

// The cases put their statement in a loop so that it runs again after its operands have changed.
// With x = 2147483640, the first seven additions of 1 stay within INT32, the eighth gives
// 2147483648 and the tenth 2147483650, so one statement meets both kinds of number. In the same
// way x = 'a' at i == 4 leaves five more rounds that append a 1, giving a11111. A single pass
// through such a statement would test only one side of the change.
TEST_P(LoweredStatements, GiveTheResultsOfTheOperations)
{
    // Results are compared as text, so a case must make the difference it tests visible there.
    // Negative zero prints as 0, which is why those cases return 1 / z: -Infinity for -0 and
    // Infinity for 0. Conditions add distinct weights for the same reason: 21 is three rounds of 1
    // + 2 + 4, so a lost or extra branch changes the total. A typed store shows in i = i + 0.5 on
    // an int: 5.5 is cut to 5 in each round, where converting only at the end would give 6.
    ExpectScriptCase(GetParam(), Hooks::ErrorObjects);
}

// INT32 sums, differences, increments and products that leave the 32-bit range become
// DOUBLEs; quotients are DOUBLEs.
INSTANTIATE_TEST_SUITE_P(IntegerOverflowAndDoubles, LoweredStatements, ::testing::Values(
    ScriptRunCase{"function f() {\n"
                  "var x = 2147483640;\n"
                  "for (var i = 0; i < 10; i++) x = x + 1;\n"
                  "return x;\n"
                  "} f()",
                  0, "2147483650"},
    ScriptRunCase{"var x = -2147483640;\n"
                  "for (var i = 0; i < 10; i++) x = x - 1;\n"
                  "x",
                  0, "-2147483650"},
    ScriptRunCase{"function f() {\n"
                  "var x = 2147483645, y = -2147483645;\n"
                  "for (var i = 0; i < 5; i++) {\n"
                  "x++;\n"
                  "--y;\n"
                  "} return x + ',' + y;\n"
                  "} f()",
                  0, "2147483650,-2147483650"},
    ScriptRunCase{"var x = 2147483645;\n"
                  "for (var i = 0; i < 5; i++) ++x;\n"
                  "x",
                  0, "2147483650"},
    ScriptRunCase{"function f() {\n"
                  "var x = 2147483640;\n"
                  "for (var i = 0; i < 10; i++) x += 1;\n"
                  "return x;\n"
                  "} f()",
                  0, "2147483650"},
    ScriptRunCase{"function f() {\n"
                  "var p = 1;\n"
                  "for (var i = 0; i < 25; i++) p = p * 3;\n"
                  "return p;\n"
                  "} f()",
                  0, "847288609443"},
    ScriptRunCase{"function f() {\n"
                  "var q = 7;\n"
                  "for (var i = 0; i < 4; i++) q = q / 2;\n"
                  "return q;\n"
                  "} f()",
                  0, "0.4375"}));

// NaN is unordered and unequal to itself, infinities order and negate, and -0 survives negation
// and products.
INSTANTIATE_TEST_SUITE_P(NaNInfinityAndNegativeZero, LoweredStatements, ::testing::Values(
    ScriptRunCase{"function f() {\n"
                  "var n = 0, z = 0 / 0;\n"
                  "for (var i = 0; i < 5; i++) {\n"
                  "if (z < i) n = n + 1;\n"
                  "if (z >= i) n = n + 10;\n"
                  "if (z != z) n = n + 100;\n"
                  "if (z === z) n = n + 1000;\n"
                  "} return n;\n"
                  "} f()",
                  0, "500"},
    ScriptRunCase{"var n = 0, z = 0 / 0;\n"
                  "for (var i = 0; i < 5; i++) {\n"
                  "if (z < i) n = n + 1;\n"
                  "if (z >= i) n = n + 10;\n"
                  "if (z != z) n = n + 100;\n"
                  "if (z === z) n = n + 1000;\n"
                  "} n",
                  0, "500"},
    ScriptRunCase{"function f() {\n"
                  "var big = 1 / 0, n = 0;\n"
                  "for (var i = 0; i < 3; i++) {\n"
                  "if (big > 1e308) n++;\n"
                  "if (-big < i) n += 2;\n"
                  "if (big - big != 0) n += 4;\n"
                  "} return n;\n"
                  "} f()",
                  0, "21"},
    ScriptRunCase{"function f() {\n"
                  "var z = 0;\n"
                  "for (var i = 0; i < 3; i++) z = -z;\n"
                  "return 1 / z;\n"
                  "} f()",
                  0, "-Infinity"},
    ScriptRunCase{"function f() {\n"
                  "var z = 0;\n"
                  "for (var i = 0; i < 4; i++) z = -z;\n"
                  "return 1 / z;\n"
                  "} f()",
                  0, "Infinity"},
    ScriptRunCase{"function f() {\n"
                  "var z = -0.5, y = 0;\n"
                  "for (var i = 0; i < 2; i++) y = z * 0;\n"
                  "return 1 / y;\n"
                  "} f()",
                  0, "-Infinity"}));

// Remainders take the sign of the dividend and are NaN for a zero divisor; shift counts are
// taken modulo 32 (negative ones too), operands modulo 2^32.
INSTANTIATE_TEST_SUITE_P(RemainderAndShifts, LoweredStatements, ::testing::Values(
    ScriptRunCase{"function f() {\n"
                  "var s = 0;\n"
                  "for (var i = -9; i < 10; i++) s = s * 3 + i % 4;\n"
                  "return s;\n"
                  "} f()",
                  0, "-552035816"},
    ScriptRunCase{"function f() {\n"
                  "var s = 0;\n"
                  "for (var i = 1; i < 10; i++) s = s + 100 % -i + -100 % i;\n"
                  "return s;\n"
                  "} f()",
                  0, "0"},
    ScriptRunCase{"function f() {\n"
                  "var s = 0, z = 0;\n"
                  "for (var i = 0; i < 3; i++) s = s + i % z;\n"
                  "return s;\n"
                  "} f()",
                  0, "NaN"},
    ScriptRunCase{"function f() {\n"
                  "var s = 0;\n"
                  "for (var i = 0; i < 6; i++) s = s + (i + 0.5) % 2 + (-i - 0.5) % 2;\n"
                  "return s;\n"
                  "} f()",
                  0, "0"},
    ScriptRunCase{"var s = 0;\n"
                  "for (var c = 29; c < 36; c++) s = s + (1 << c);\n"
                  "s",
                  0, "-536870897"},
    ScriptRunCase{"function f() {\n"
                  "var s = 0;\n"
                  "for (var c = 29; c < 36; c++) s = s + (1 << c) + (-256 >> c) + (-256 >>> c);\n"
                  "return s;\n"
                  "} f()",
                  0, "7516191831"},
    ScriptRunCase{"function f() {\n"
                  "var s = 0;\n"
                  "for (var c = -3; c < 0; c++) s = s + (1 << c) + (-1 >>> c);\n"
                  "return s;\n"
                  "} f()",
                  0, "-536870901"},
    ScriptRunCase{"function f() {\n"
                  "var s = 0, c = 2.7;\n"
                  "for (var i = 0; i < 3; i++) s = s + (1 << c) + (4294967301 | 0) + (2147483648 & -1) + (-2.7 ^ 0);\n"
                  "return s;\n"
                  "} f()",
                  0, "-6442450923"},
    ScriptRunCase{"function f() {\n"
                  "var s = 0, b = 3000000000;\n"
                  "for (var i = 0; i < 3; i++) {\n"
                  "s = s + (b << 1);\n"
                  "s ^= b;\n"
                  "} return s;\n"
                  "} f()",
                  0, "1202856448"}));

// A variable that stops being a number, or never was one, takes the general path from that
// statement on, with the same result.
INSTANTIATE_TEST_SUITE_P(OperandsThatAreNoNumbers, LoweredStatements, ::testing::Values(
    ScriptRunCase{"function f() {\n"
                  "var x = 0;\n"
                  "for (var i = 0; i < 10; i++) {\n"
                  "x = x + 1;\n"
                  "if (i == 4) x = 'a';\n"
                  "} return x;\n"
                  "} f()",
                  0, "a11111"},
    ScriptRunCase{"var x = 0;\n"
                  "for (var i = 0; i < 10; i++) {\n"
                  "x = x + 1;\n"
                  "if (i == 4) x = 'a';\n"
                  "} x",
                  0, "a11111"},
    ScriptRunCase{"function f() {\n"
                  "var o = 5;\n"
                  "for (var i = 0; i < 4; i++) {\n"
                  "o = o + i;\n"
                  "if (i == 1) o = {valueOf: function () {\n"
                  "return 100;\n"
                  "}};\n"
                  "} return o;\n"
                  "} f()",
                  0, "105"},
    ScriptRunCase{"function f() {\n"
                  "var u = 1;\n"
                  "for (var i = 0; i < 4; i++) {\n"
                  "u = u * 2;\n"
                  "if (i == 1) u = undefined;\n"
                  "} return u;\n"
                  "} f()",
                  0, "NaN"},
    ScriptRunCase{"function f() {\n"
                  "var b = 1;\n"
                  "for (var i = 0; i < 4; i++) {\n"
                  "b = b + 1;\n"
                  "if (i == 1) b = true;\n"
                  "} return b;\n"
                  "} f()",
                  0, "3"},
    ScriptRunCase{"function f() {\n"
                  "var x = 0;\n"
                  "for (var i = 0; i < 5; i++) {\n"
                  "x += i;\n"
                  "if (i == 1) x = 'a';\n"
                  "} return x;\n"
                  "} f()",
                  0, "a234"},
    ScriptRunCase{"function f() {\n"
                  "var n = 0, lim = 5;\n"
                  "for (var i = 0; i < lim; i++) {\n"
                  "n++;\n"
                  "if (i == 2) lim = '4';\n"
                  "} return n;\n"
                  "} f()",
                  0, "4"}));

// A return of a number, or of nothing, ends the run with it; one inside a try statement runs
// the finally part, a typed function converts the value, and a value that is no number takes
// the general path.
INSTANTIATE_TEST_SUITE_P(Returns, LoweredStatements, ::testing::Values(
    ScriptRunCase{"function fib(n) {\n"
                  "if (n < 2)\n"
                  "return n;\n"
                  "return fib(n - 1) + fib(n - 2);\n"
                  "} fib(15)",
                  0, "610"},
    ScriptRunCase{"function f(n) {\n"
                  "var h = n / 2;\n"
                  "return -h * 3;\n"
                  "} f(5) + ',' + 1 / f(0)",
                  0, "-7.5,-Infinity"},
    // A return reached from an earlier lowered statement ends the run there.
    ScriptRunCase{"var log = '';\n"
                  "function f(n) {\n"
                  "var a = n * 2;\n"
                  "return a;\n"
                  "log += 'after';\n"
                  "} f(3) + f(4) + log",
                  0, "14"},
    ScriptRunCase{"function f(n) {\n"
                  "if (n > 0)\n"
                  "return;\n"
                  "return n;\n"
                  "} typeof f(1) + ',' + f(-1)",
                  0, "undefined,-1"},
    ScriptRunCase{"var log = '';\n"
                  "function f(n) {\n"
                  "try {\n"
                  "return n;\n"
                  "} finally {\n"
                  "log += 'f' + n;\n"
                  "} } f(1) + f(2) + log",
                  0, "3f1f2"},
    ScriptRunCase{"function f(n) {\n"
                  "try {\n"
                  "return n;\n"
                  "} finally {\n"
                  "return n + 10;\n"
                  "} } f(1)",
                  0, "11"},
    ScriptRunCase{"function f(n) : int {\n"
                  "var h = n / 2;\n"
                  "return h;\n"
                  "} f(7)",
                  0, "3"},
    ScriptRunCase{"function f(n) {\n"
                  "var s = n;\n"
                  "if (n == 2) s = 'two';\n"
                  "return s;\n"
                  "} var t = '';\n"
                  "for (var i = 0; i < 100; i++) t = f(i % 3);\n"
                  "f(0) + f(2) + t",
                  0, "0two0"},
    ScriptRunCase{"function f(o) {\n"
                  "for (var k in o) {\n"
                  "var n = o[k];\n"
                  "if (n > 1)\n"
                  "return n;\n"
                  "} return -1;\n"
                  "} f({a: 1, b: 2, c: 3}) + ',' + f({})",
                  0, "2,-1"},
    ScriptRunCase{"function f(o, n) {\n"
                  "with (o) {\n"
                  "return n;\n"
                  "} } f({n: 'in o'}, 1) + ',' + f({}, 2)",
                  0, "in o,2"}));

// Declared types convert what is stored.
INSTANTIATE_TEST_SUITE_P(TypedVariables, LoweredStatements, ::testing::Values(
    ScriptRunCase{"function f() {\n"
                  "var i = 0;\n"
                  "while (i < 10) {\n"
                  "i++;\n"
                  "if (i == 3) i = null;\n"
                  "if (i == 2) i = 20;\n"
                  "} return i;\n"
                  "} f()",
                  0, "20"},
    ScriptRunCase{"var i : int = 5;\n"
                  "for (var k = 0; k < 3; k++) i = i + 0.5;\n"
                  "i",
                  0, "5"},
    ScriptRunCase{"function f() {\n"
                  "var i : int = 5;\n"
                  "for (var k = 0; k < 3; k++) {\n"
                  "i += 0.5;\n"
                  "i++;\n"
                  "} return i;\n"
                  "} f()",
                  0, "8"}));

// Line marks with nothing between them (a label on a line of its own) make units of no steps.
INSTANTIATE_TEST_SUITE_P(EmptyUnits, LoweredStatements, ::testing::Values(
    ScriptRunCase{"var a = 3;\ns:\na", 0, "3"},
    ScriptRunCase{"function f() {\nvar a = 2;\nt:\n\nu:\nreturn a;\n} f()", 0, "2"}));

// With and catch scopes over a name, block variables, module-level names, and a variable a
// called function changes under the loop.
INSTANTIATE_TEST_SUITE_P(ScopesOverNames, LoweredStatements, ::testing::Values(
    ScriptRunCase{"var d : double = 1;\n"
                  "for (var k = 0; k < 3; k++) d = d + 1;\n"
                  "d",
                  0, "4"},
    ScriptRunCase{"function f() {\n"
                  "var x = 1, o = {x: 100};\n"
                  "for (var i = 0; i < 4; i++) {\n"
                  "x = x + 1;\n"
                  "if (i == 1) {\n"
                  "with (o) {\n"
                  "x = x + 1;\n"
                  "} \n"
                  "} \n"
                  "} return x + ',' + o.x;\n"
                  "} f()",
                  0, "5,101"},
    ScriptRunCase{"var x = 1, o = {x: 100};\n"
                  "for (var i = 0; i < 4; i++) {\n"
                  "with (o) {\n"
                  "x = x + i;\n"
                  "} x = x * 2;\n"
                  "} x + ',' + o.x",
                  0, "16,106"},
    ScriptRunCase{"function f() {\n"
                  "var e = 1;\n"
                  "for (var i = 0; i < 3; i++) {\n"
                  "try {\n"
                  "throw 10;\n"
                  "} catch (e) {\n"
                  "e = e + i;\n"
                  "} e = e * 2;\n"
                  "} return e;\n"
                  "} f()",
                  0, "8"},
    ScriptRunCase{"function f() {\n"
                  "var t = 0;\n"
                  "for (var i = 0; i < 5; i++) {\n"
                  "let b = i * 2;\n"
                  "b = b + 1;\n"
                  "t = t + b;\n"
                  "} return t;\n"
                  "} f()",
                  0, "25"},
    ScriptRunCase{"let t = 0;\n"
                  "for (let i = 0; i < 5; i++) {\n"
                  "t = t + i;\n"
                  "} t",
                  0, "10"},
    ScriptRunCase{"function f() {\n"
                  "var x = 3;\n"
                  "function g() {\n"
                  "x = x * 10;\n"
                  "} for (var i = 0; i < 3; i++) {\n"
                  "x = x + 1;\n"
                  "g();\n"
                  "} return x;\n"
                  "} f()",
                  0, "4110"},
    ScriptRunCase{"var n = 10, i = 0;\n"
                  "function shrink() {\n"
                  "n = n - 3;\n"
                  "} while (i < n) {\n"
                  "i = i + 1;\n"
                  "shrink();\n"
                  "} i + ',' + n",
                  0, "3,1"},
    ScriptRunCase{"function f() {\n"
                  "var n = 10, i = 0;\n"
                  "function shrink() {\n"
                  "n = 'x';\n"
                  "} while (i < n) {\n"
                  "i = i + 1;\n"
                  "if (i == 2) shrink();\n"
                  "} return i + ',' + n;\n"
                  "} f()",
                  0, "2,x"},
    ScriptRunCase{"var g = 0;\n"
                  "function f() {\n"
                  "for (var i = 0; i < 4; i++) g = g + i;\n"
                  "return g;\n"
                  "} f() + f()",
                  0, "18"}));
}  // namespace

namespace {

// A statement too long for the lowered form runs as operations, beside short ones in its loop.
TEST(LoweredStatementsLong, AStatementOfManyOperatorsGivesItsResult)
{
    // The text stops after "s = s" with no semicolon, leaving the assignment open for the terms
    // appended next. The newlines put the long sum and the short doubling on separate lines of the
    // script.
    std::string source = "var s = 0;\nfor (var i = 0; i < 3; i++) {\ns = s";
    // Each term adds one more operator to the same statement. The value is right in either form,
    // so the test cannot tell which one ran: with too few terms it would still pass while covering
    // only the lowered form. The terms 1 to 80 add up to 80 * 81 / 2 = 3240, the constant used in
    // the expected value, so the two must change together.
    for (int term = 1; term <= 80; ++term)
        source += " + " + std::to_string(term);
    // Ends the long sum and adds a short statement that reads what the sum has just stored, so a
    // value must pass correctly between the two in every round, and back again at the start of the
    // next. The lone s on the last line gives the script its value.
    source += ";\ns = s * 2;\n}\ns";
    // The three rounds written out from the inside: (0 + 3240) * 2 = 6480, then (6480 + 3240) * 2
    // = 19440, then (19440 + 3240) * 2 = 45360. Adding a round to the script's loop needs another
    // "+ 3240) * 2" here.
    const std::string expected = std::to_string(((3240 * 2 + 3240) * 2 + 3240) * 2);
    // Both strings are locals that live until the test ends, so the pointers from c_str() stay
    // valid for the whole call. Building either text inside this expression and keeping the case
    // for later would leave it dangling.
    ExpectScriptCase(ScriptRunCase{source.c_str(), 0, expected.c_str()}, Hooks::ErrorObjects);
}

// A module given new source runs its new operations, though the list has as many as before:
// what the earlier runs kept about the old list (the lowered form, the names found) is dropped.
TEST(LoweredStatementsLong, NewSourceOfTheSameLengthRunsAfresh)
{
    // One round of the test: a script and the text its value must have, the same on each run of
    // that script.
    struct Step {
        // Must parse to as many operations as the other steps' sources; the count check in the
        // loop enforces this.
        const char* source;
        // Must differ from the other steps' texts, or a result from an old list could pass for the
        // new one.
        const char* text;
    };
    // The three scripts have one shape, a declaration, an assignment with one operator and a read,
    // which keeps their operation counts equal. The name, the numbers and the operator all differ,
    // so anything kept from an earlier step shows up in the value: running the first script's work
    // in the second step would give 6 where 4 is expected.
    const Step steps[] = {
        {"var a = 2; a = a * 3; a;", "6"},
        {"var b = 7; b = b - 3; b;", "4"},
        {"var c = 1; c = c + 9; c;", "10"},
    };
    // One host serves all the steps. A new host for each would start with nothing kept from an
    // earlier run, and the test would pass without testing anything.
    ScriptHost host(Hooks::ErrorObjects);
    // Shared by all the runs; since the steps expect different texts, a value left over from the
    // step before fails the comparison.
    Zu_Variant result;
    // Runs the first script once before the loop, so that the first replacement already meets a
    // module that has been run.
    ASSERT_EQ(0, host.Run(steps[0].source, result));
    // The same module object is used through the whole loop; only its source and operation list
    // change.
    Zu_ScriptModule* module = host.ctx.GetScriptModule();
    // Taken as a plain number before the loop, because the list it describes is replaced by the
    // parse in each round.
    const int32_t count = module->GetOpList().GetCount();
    // The first round gives the module the text it has already run, so a list rebuilt from equal
    // source is covered too; the later rounds change the script.
    for (const Step& step : steps) {
        // Replaces the source in place. The steps that follow depend on each other in order: the
        // parse reads this source, registration and the run work from the parsed result.
        ASSERT_EQ(0, module->SetScriptInfo(Zu_XString("again"), Zu_XString(step.source), 0));
        // A failure here ends the test, since going on would check the results of a script that
        // was not parsed. The message carries the source because nothing else tells which step
        // failed.
        ASSERT_EQ(0, module->ParseScript(&host.ctx)) << step.source;
        // Checks the premise of the test, not the interpreter: with a different count, the change
        // of list could be noticed by its length alone. It is an EXPECT so that the results below
        // are still checked when it fails.
        EXPECT_EQ(count, module->GetOpList().GetCount()) << step.source;
        // Repeated after each parse because every script declares a name of its own: a, then b,
        // then c.
        ASSERT_EQ(0, module->RegisterLocalVariables(&host.ctx)) << step.source;
        // The first run meets whatever was kept about the old list, the second whatever the first
        // has just kept about the new one. Running twice does not change the value, because each
        // script begins by setting its variable again: the first gives 2 * 3 = 6 both times, not
        // 18.
        for (int run = 0; run < 2; ++run) {
            // Executes the module as parsed above instead of calling host.Run, which is given a
            // source text of its own; the second run therefore works on the very list the first
            // one used.
            ASSERT_EQ(0, module->ExecuteScript(&host.ctx, &host.ctx, nullptr, nullptr, 0, result))
                << step.source;
            // An EXPECT, so a wrong value in one run does not hide the outcome of the other run or
            // of the later steps.
            EXPECT_EQ(step.text, TextOf(result)) << step.source;
        }
    }
}

}  // namespace
