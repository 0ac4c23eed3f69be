// Expression compiler: source -> operation list (dump text), precedence, folding, jumps,
// literals, name slots, and the status codes of malformed expressions.
#include <gtest/gtest.h>

#include <string>

#include "ScriptLib/compile/Zu_ExprOpList.h"
#include "ScriptLib/run/Zu_ScriptModule.h"
#include "ScriptLib/compile/Zu_CompileTestUtil.h"
#include "foundation/Zu_Status.h"

using zu_test::Compile;
using zu_test::DumpOps;
using zu_test::ModuleRef;

namespace {

// Pairs a source with the dump text expected for it. The member tests use the same pair type, so a
// change to it reaches both suites.
typedef zu_test::OpsCase ExprCase;

// Empty on purpose: the tables instantiated on this fixture differ only in their data and all run
// through the one test body that follows.
class ExprCompile : public ::testing::TestWithParam<ExprCase> {};

TEST_P(ExprCompile, GivesOperationList)
{
    // Compiling, dumping and comparing are left to the shared helper, so a new case needs only a
    // source and its text in one of the tables.
    zu_test::ExpectOps(GetParam());
}

// A literal right operand is absorbed by its operator, which then adds 2 to op_idx; arithmetic and
// assignment add 1 when the statement drops their result. So "x++ + 1;" ends in ADD with op_idx 3
// (2 + 1) and needs no STACKPOP, while "x == 1;" gives EQ with op_idx 2 and an explicit STACKPOP
// after it. A literal on the left is not absorbed: "5 - x;" pushes NUMBER first and MIN keeps an
// undefined op_val.
INSTANTIATE_TEST_SUITE_P(Precedence, ExprCompile, ::testing::Values(
    ExprCase{"a = b + c * 2;",
             "VAR (op_val=a), (op_idx=0) | SET_MARK | VAR (op_val=b), (op_idx=0) | VAR (op_val=c), (op_idx=0) | "
             "MUL (op_val=2), (op_idx=2), (op_pos=0) | ADD (op_val=undefined), (op_idx=0), (op_pos=0) | "
             "SET (op_val=undefined), (op_idx=1)"},
    // equal levels reduce left to right
    ExprCase{"a - b - c;",
             "VAR (op_val=a), (op_idx=0) | VAR (op_val=b), (op_idx=0) | MIN (op_val=undefined), (op_idx=0), (op_pos=0) | "
             "VAR (op_val=c), (op_idx=0) | MIN (op_val=undefined), (op_idx=1), (op_pos=0)"},
    // assignments group to the right; the inner one absorbs the literal
    ExprCase{"a = b = 5;",
             "VAR (op_val=a), (op_idx=0) | SET_MARK | VAR (op_val=b), (op_idx=0) | SET_MARK | "
             "SET (op_val=5), (op_idx=2) | SET (op_val=undefined), (op_idx=1)"},
    ExprCase{"5 - x;",
             "NUMBER (op_val=5) | VAR (op_val=x), (op_idx=0) | MIN (op_val=undefined), (op_idx=1), (op_pos=0)"},
    ExprCase{"x++ + 1;",
             "VAR (op_val=x), (op_idx=0) | SININC2 (op_idx=0) | ADD (op_val=1), (op_idx=3), (op_pos=0)"},
    ExprCase{"~5;", "BNOT (op_val=5), (op_idx=2) | STACKPOP (op_idx=1)"},
    ExprCase{"typeof x.y;", "VAR (op_val=x), (op_idx=0) | PROPERTY (op_val=y), (op_idx=0) | TYPEOF | STACKPOP (op_idx=1)"},
    ExprCase{"-a.b;", "VAR (op_val=a), (op_idx=0) | PROPERTY (op_val=b), (op_idx=0) | SINNEG (op_pos=0)"},
    // consecutive prefix operators each wait for the operand
    ExprCase{"!!a;", "VAR (op_val=a), (op_idx=0) | NOT | NOT | STACKPOP (op_idx=1)"},
    ExprCase{"-a * b;",
             "VAR (op_val=a), (op_idx=0) | SINNEG (op_pos=0) | VAR (op_val=b), (op_idx=0) | "
             "MUL (op_val=undefined), (op_idx=1), (op_pos=0)"},
    ExprCase{"a.b.c = 1;",
             "VAR (op_val=a), (op_idx=0) | PROPERTY (op_val=b), (op_idx=0) | PROPERTY (op_val=c), (op_idx=0) | "
             "SET_MARK | SET (op_val=1), (op_idx=3)"},
    ExprCase{"x == 1;", "VAR (op_val=x), (op_idx=0) | EQ (op_val=1), (op_idx=2), (op_pos=0) | STACKPOP (op_idx=1)"}));

// Jump targets are absolute list indexes, and the first operation shown has index 1. In "a && b ||
// c;" JUMPZ is at 2 and goes to 5, the JUMPNZ behind AND, so a false a still gets tested for the
// ||; that JUMPNZ goes to 8, the STACKPOP, past c and OR. An operation added ahead of a target
// therefore shifts the expected op_pos. For calls, the callee's last name has op_idx 1 and
// FUNCCALL holds the argument count in op_pos; MAKEDELAY stands before a call whose callee is
// itself a call result.
INSTANTIATE_TEST_SUITE_P(JumpsAndCalls, ExprCompile, ::testing::Values(
    ExprCase{"a && b || c;",
             "VAR (op_val=a), (op_idx=0) | JUMPZ (op_idx=0), (op_pos=5) | VAR (op_val=b), (op_idx=0) | AND | "
             "JUMPNZ (op_idx=0), (op_pos=8) | VAR (op_val=c), (op_idx=0) | OR | STACKPOP (op_idx=1)"},
    // the jump lands on the pop, so neither path leaves a value
    ExprCase{"a && f();",
             "VAR (op_val=a), (op_idx=0) | JUMPZ (op_idx=0), (op_pos=6) | VAR (op_val=f), (op_idx=1) | "
             "FUNCCALL (op_idx=0), (op_pos=0) | AND | STACKPOP (op_idx=1)"},
    ExprCase{"x ? 1 : 2;",
             "VAR (op_val=x), (op_idx=0) | JUMPZ (op_idx=1), (op_pos=5) | NUMBER (op_val=1) | JUMP (op_pos=6) | "
             "NUMBER (op_val=2) | QUESTION | STACKPOP (op_idx=1)"},
    ExprCase{"x = c ? 1 : 2;",
             "VAR (op_val=x), (op_idx=0) | SET_MARK | VAR (op_val=c), (op_idx=0) | JUMPZ (op_idx=1), (op_pos=7) | "
             "NUMBER (op_val=1) | JUMP (op_pos=8) | NUMBER (op_val=2) | QUESTION | SET (op_val=undefined), (op_idx=1)"},
    // the false branch runs to the end: the assignment is inside it
    ExprCase{"c ? a : b = 1;",
             "VAR (op_val=c), (op_idx=0) | JUMPZ (op_idx=1), (op_pos=5) | VAR (op_val=a), (op_idx=0) | "
             "JUMP (op_pos=8) | VAR (op_val=b), (op_idx=0) | SET_MARK | SET (op_val=1), (op_idx=2) | QUESTION | "
             "STACKPOP (op_idx=1)"},
    ExprCase{"o.f(1, 2);",
             "VAR (op_val=o), (op_idx=0) | PROPERTY (op_val=f), (op_idx=1) | NUMBER (op_val=1) | NUMBER (op_val=2) | "
             "FUNCCALL (op_idx=1), (op_pos=2)"},
    ExprCase{"f();", "VAR (op_val=f), (op_idx=1) | FUNCCALL (op_idx=1), (op_pos=0)"},
    ExprCase{"new F(a);",
             "VAR (op_val=F), (op_idx=1) | VAR (op_val=a), (op_idx=0) | FUNCCALL (op_idx=0), (op_pos=1) | NEW | "
             "STACKPOP (op_idx=1)"},
    ExprCase{"f()();",
             "VAR (op_val=f), (op_idx=1) | FUNCCALL (op_idx=0), (op_pos=0) | MAKEDELAY | FUNCCALL (op_idx=1), (op_pos=0)"},
    // a parenthesis on the next line still calls
    ExprCase{"a\n(b);",
             "VAR (op_val=a), (op_idx=1) | VAR (op_val=b), (op_idx=0) | FUNCCALL (op_idx=1), (op_pos=1)"},
    ExprCase{"delete o.p;",
             "VAR (op_val=o), (op_idx=0) | ARRAYIDX (op_val=p), (op_idx=3), (op_pos=1) | DELETE | STACKPOP (op_idx=1)"},
    ExprCase{"delete x;", "ARRAYIDX (op_val=x), (op_idx=7), (op_pos=1) | DELETE | STACKPOP (op_idx=1)"},
    ExprCase{"a[1] = b[i, j];",
             "VAR (op_val=a), (op_idx=0) | ARRAYIDX (op_val=1), (op_idx=1), (op_pos=1) | SET_MARK | "
             "VAR (op_val=b), (op_idx=0) | VAR (op_val=i), (op_idx=0) | VAR (op_val=j), (op_idx=0) | "
             "ARRAYIDX (op_val=undefined), (op_idx=0), (op_pos=2) | SET (op_val=undefined), (op_idx=1)"}));

// A trailing comma counts in an array but not in an object: "[1,]" gives a second ARRAYATOM with
// op_pos 0 and ARRAY_NEW with 2, whereas "{a: 1, b: 2,}" gives just two members. Each member's
// value comes before its PROP operation, whose op_idx is the member's position from 0. Two
// literals are not added at compile time: 1.5 + 0x10 pushes 1.5 and lets ADD absorb the converted
// 16.
INSTANTIATE_TEST_SUITE_P(Literals, ExprCompile, ::testing::Values(
    ExprCase{"x = [1,];",
             "VAR (op_val=x), (op_idx=0) | SET_MARK | NUMBER (op_val=1) | ARRAYATOM (op_pos=1) | ARRAYATOM (op_pos=0) | "
             "ARRAY_NEW (op_idx=2) | SET (op_val=undefined), (op_idx=1)"},
    ExprCase{"x = [];", "VAR (op_val=x), (op_idx=0) | SET_MARK | ARRAY_NEW (op_idx=0) | SET (op_val=undefined), (op_idx=1)"},
    ExprCase{"x = {a: 1, b: 2,};",
             "VAR (op_val=x), (op_idx=0) | SET_MARK | NUMBER (op_val=1) | PROP_VAR (op_val=a), (op_idx=0) | "
             "NUMBER (op_val=2) | PROP_VAR (op_val=b), (op_idx=1) | OBJ_NEW | SET (op_val=undefined), (op_idx=1)"},
    ExprCase{"x = {'s': true, 7: null};",
             "VAR (op_val=x), (op_idx=0) | SET_MARK | TRUE | PROP_STR (op_val=s), (op_idx=0) | NULL | "
             "PROP_NUM (op_val=7), (op_idx=1) | OBJ_NEW | SET (op_val=undefined), (op_idx=1)"},
    ExprCase{"x = /a+/g;",
             "VAR (op_val=x), (op_idx=0) | SET_MARK | REGEXP (op_val=/a+/g) | SET (op_val=undefined), (op_idx=1)"},
    ExprCase{"s = 'it\\'s';", "VAR (op_val=s), (op_idx=0) | SET_MARK | SET (op_val=it's), (op_idx=3)"},
    ExprCase{"x = 1.5 + 0x10;",
             "VAR (op_val=x), (op_idx=0) | SET_MARK | NUMBER (op_val=1.5) | ADD (op_val=16), (op_idx=2), (op_pos=0) | "
             "SET (op_val=undefined), (op_idx=1)"},
    ExprCase{"eval(arguments);",
             "VAR (op_val=eval), (op_idx=1) | ARGUMENTS | FUNCCALL (op_idx=1), (op_pos=1)"}));

// An operand that a later one may change is read at once (op_idx bit 0x20); a compound
// assignment whose right operand may change its target reads the target at its mark.
INSTANTIATE_TEST_SUITE_P(OperandOrder, ExprCompile, ::testing::Values(
    ExprCase{"x + (x = 1);",
             "VAR (op_val=x), (op_idx=32) | VAR (op_val=x), (op_idx=0) | SET_MARK | SET (op_val=1), (op_idx=2) | "
             "ADD (op_val=undefined), (op_idx=1), (op_pos=0)"},
    ExprCase{"x + y * 2;",  // nothing to the right changes x
             "VAR (op_val=x), (op_idx=0) | VAR (op_val=y), (op_idx=0) | MUL (op_val=2), (op_idx=2), (op_pos=0) | "
             "ADD (op_val=undefined), (op_idx=1), (op_pos=0)"},
    ExprCase{"i < a.length;",
             "VAR (op_val=i), (op_idx=32) | VAR (op_val=a), (op_idx=0) | PROPERTY (op_val=length), (op_idx=0) | "
             "LT (op_val=undefined), (op_idx=0), (op_pos=0) | STACKPOP (op_idx=1)"},
    ExprCase{"(c ? x : y) - f();",
             "VAR (op_val=c), (op_idx=0) | JUMPZ (op_idx=1), (op_pos=5) | VAR (op_val=x), (op_idx=32) | JUMP (op_pos=6) | "
             "VAR (op_val=y), (op_idx=32) | QUESTION | VAR (op_val=f), (op_idx=1) | "
             "FUNCCALL (op_idx=0), (op_pos=0) | MIN (op_val=undefined), (op_idx=1), (op_pos=0)"},
    ExprCase{"x += f();",
             "VAR (op_val=x), (op_idx=0) | SET_MARK | VAR (op_val=f), (op_idx=1) | FUNCCALL (op_idx=0), (op_pos=0) | "
             "ADDSET (op_val=undefined), (op_idx=33)"},
    ExprCase{"x += y;",
             "VAR (op_val=x), (op_idx=0) | SET_MARK | VAR (op_val=y), (op_idx=0) | ADDSET (op_val=undefined), (op_idx=1)"},
    ExprCase{"f(x, x++);",
             "VAR (op_val=f), (op_idx=1) | VAR (op_val=x), (op_idx=32) | VAR (op_val=x), (op_idx=0) | SININC2 (op_idx=0) | "
             "FUNCCALL (op_idx=1), (op_pos=2)"}));

// Covers the three ways a name is resolved in one statement: v goes to a local slot, b to a block
// slot, and the undeclared g stays a VAR looked up by name.
TEST(ExprCompile, NamesResolveToBlockAndLocalSlots)
{
    ModuleRef module;
    // The dump is worth comparing only after a successful compile, so a nonzero status ends the
    // test here.
    ASSERT_EQ(0, Compile(*module, "var v; let b; v = b + g;"));
    EXPECT_EQ(1, module->GetLocalCount());
    EXPECT_EQ(1, module->GetBlockSlotCount());  // a top-level let still needs its slot
    // Locals and block variables are numbered separately, so v and b both have op_idx 0. The let
    // leaves a LET operation in the list, while the var without a value leaves none.
    EXPECT_EQ("LET (op_val=b), (op_idx=0), (op_pos=0) | LOCALVAR (op_val=v), (op_idx=0), (op_pos=0) | SET_MARK | "
              "BLOCKVAR (op_val=b), (op_idx=0), (op_pos=0) | VAR (op_val=g), (op_idx=0) | "
              "ADD (op_val=undefined), (op_idx=0), (op_pos=0) | SET (op_val=undefined), (op_idx=1)",
              DumpOps(module->GetOpList(), 1));
}

// Two modules are compared, so the flags are shown to be raised by the names eval and arguments
// and not by calls or member access in general.
TEST(ExprCompile, EvalAndArgumentsSetTheModuleFlags)
{
    ModuleRef plain, flagged;
    // Has a member call with an argument but neither special name, so both flags must stay 0.
    ASSERT_EQ(0, Compile(*plain, "o.x(y);"));
    EXPECT_EQ(0, plain->UsesEval());
    EXPECT_EQ(0, plain->UsesArguments());
    // One source raises both flags: eval as the callee, arguments as an indexed object within its
    // argument.
    ASSERT_EQ(0, Compile(*flagged, "eval(arguments[0]);"));
    EXPECT_EQ(1, flagged->UsesEval());
    EXPECT_EQ(1, flagged->UsesArguments());
}

TEST(ExprCompile, LongOperatorChainsDoNotOverflow)
{
    // 40 chained assignments and 40 prefix operators: far more than 16 pending operators.
    std::string chain = "a0";
    // Builds "a0 = a1 = ... = a40". Assignment groups to the right, so none of the 40 can be
    // reduced before the last name has been read and all of them are pending together.
    for (int i = 1; i <= 40; ++i)
        chain += " = a" + std::to_string(i);
    ModuleRef module;
    ASSERT_EQ(0, Compile(*module, chain + ";"));
    // Comes to 122. No STACKPOP is counted, because the outermost SET drops the result itself.
    EXPECT_EQ(1 + 41 + 40 + 40, module->GetOpList().GetCount());  // mark, names, marks, sets
    ModuleRef prefix;
    ASSERT_EQ(0, Compile(*prefix, std::string(40, '!') + "x;"));
    // Comes to 43: the leading mark, the name x, 40 NOT operations and the STACKPOP, which is
    // needed here because NOT leaves its result behind.
    EXPECT_EQ(1 + 1 + 40 + 1, prefix->GetOpList().GetCount());
}

// One malformed source and the exact status it must give, so a different error code fails the case
// just as a successful compile does.
struct BadExpr {
    const char* source;
    int32_t status;
};

// Kept apart from ExprCompile because its parameter is a status and not a dump text.
class ExprCompileError : public ::testing::TestWithParam<BadExpr> {};

TEST_P(ExprCompileError, FailsWithStatus)
{
    const BadExpr& c = GetParam();
    // A fresh module for each case keeps a failed compile from affecting the next source.
    ModuleRef module;
    // The source is added to the failure message, since the case number alone would not tell which
    // expression gave the wrong code.
    EXPECT_EQ(c.status, Compile(*module, c.source)) << c.source;
}

// The code depends on where parsing stops, not just on what is missing. After a complete argument
// "f(a;" wants a comma, but "f(a,);" has already promised another operand and is a plain syntax
// error. A missing bracket is EXPECTRBRACKET in the index "a[1;", yet "[1;]" reports
// EXPECTARRAYCOMMA. In "12ab" the number ends at 12, so ab reads as a second expression and the
// semicolon is what is missed.
INSTANTIATE_TEST_SUITE_P(Codes, ExprCompileError, ::testing::Values(
    BadExpr{"f(a,);", ZU_E_SYNTAX},
    BadExpr{"f(,a);", ZU_E_SYNTAX},
    BadExpr{"x = ();", ZU_E_SYNTAX},
    BadExpr{"x = (a;", ZU_E_EXPECTRPAREN},
    BadExpr{"x = (a b);", ZU_E_SYNTAX},  // any error inside parentheses
    BadExpr{"x = a +;", ZU_E_SYNTAX},
    BadExpr{"x = a +", ZU_E_SYNTAX},
    BadExpr{"x = = 1;", ZU_E_SYNTAX},
    BadExpr{"x = 1[0];", ZU_E_SYNTAX},
    BadExpr{"x = {get 1};", ZU_E_EXPECTIDENT},
    BadExpr{"x = o. delete;", ZU_E_EXPECTIDENT},  // a keyword only with a blank after the dot
    BadExpr{"o.eval;", ZU_E_BADEVAL},
    BadExpr{"x = 1 y = 2;", ZU_E_EXPECTSEMICOLON},
    BadExpr{"x = a {", ZU_E_EXPECTSEMICOLON},
    BadExpr{"x = a !b;", ZU_E_EXPECTSEMICOLON},
    BadExpr{"x = byte;", ZU_E_EXPECTSEMICOLON},
    BadExpr{"x = c ? a;", ZU_E_EXPECTCOLON},
    BadExpr{"x = c ? : b;", ZU_E_SYNTAX},
    BadExpr{"x = {a 1};", ZU_E_EXPECTCOLON},
    BadExpr{"x = {a: 1;};", ZU_E_EXPECTRBRACE},
    BadExpr{"x = {(a): 1};", ZU_E_BADNUMBER},
    BadExpr{"x = a[1;", ZU_E_EXPECTRBRACKET},
    BadExpr{"f(a;", ZU_E_EXPECTCOMMA},
    BadExpr{"x = [1;];", ZU_E_EXPECTARRAYCOMMA},
    BadExpr{"[,", ZU_E_EXPECTRBRACKET},  // the text ends after a comma
    BadExpr{"var a = [0, ", ZU_E_EXPECTRBRACKET},
    BadExpr{"this = 1;", ZU_E_ASSIGNTHIS},
    BadExpr{"super.x;", ZU_E_NOSUPERCLASS},
    BadExpr{"x = /ab\n/;", ZU_E_REGEXPSYNTAX},
    BadExpr{"x = 'abc", ZU_E_UNTERMSTRING},
    BadExpr{"x = 12ab;", ZU_E_EXPECTSEMICOLON}));

// Nesting far beyond any real script has to come back as a status; running out of stack would take
// down the whole test program.
TEST(ExprCompile, DeepNestingFailsWithStatus)
{
    const int depth = 100000;
    // The first source is well formed, with as many closing as opening parentheses, so depth is
    // the reason for it to fail. The array and object sources are never closed.
    const struct {
        std::string text;
        int32_t status;
    } cases[] = {
        {std::string(depth, '(') + "a" + std::string(depth, ')') + ";", ZU_E_SYNTAX},
        {"x = " + std::string(depth, '['), ZU_E_SYNTAX},
        {"x = " + std::string(depth, '{'), ZU_E_SYNTAX},
        {std::string(depth, 'f') + "(" , ZU_E_SYNTAX},
    };
    // Taken by reference because the texts are large; the parenthesised one alone has 200002
    // characters.
    for (const auto& c : cases) {
        ModuleRef module;
        EXPECT_NE(0, Compile(*module, c.text));
    }
    // Opens 100000 calls inside one another and closes none, so each argument list is still
    // pending when the next one starts.
    std::string calls = "x = ";
    for (int i = 0; i < depth; ++i)
        calls += "f(";
    ModuleRef module;
    EXPECT_EQ(ZU_E_SYNTAX, Compile(*module, calls));
    // The false branch of a conditional runs to the end of the expression, so every "a ? b : "
    // nests the rest one level deeper. With 25000 of them and a final c the source is well formed,
    // and the expected ZU_E_SYNTAX comes from depth alone.
    std::string conditional = "x = ";
    for (int i = 0; i < depth / 4; ++i)
        conditional += "a ? b : ";
    ModuleRef cond;
    EXPECT_EQ(ZU_E_SYNTAX, Compile(*cond, conditional + "c;"));
}

}  // namespace
