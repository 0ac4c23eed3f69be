// Statement compiler with switch, try and include layouts: source -> operation list (dump
// text), slots, and the status code and line of every malformed statement.
#include <gtest/gtest.h>

#include <string>

#include "ScriptLib/compile/Zu_CompileTestUtil.h"
#include "ScriptLib/compile/Zu_ExprOpList.h"
#include "ScriptLib/builtins/Zu_JFunctionObject.h"
#include "ScriptLib/run/Zu_ScriptModule.h"
#include "foundation/Zu_Status.h"

using zu_test::Compile;
using zu_test::DumpOps;
using zu_test::LastParseError;
using zu_test::ModuleRef;

namespace {

// Compiles small statements and compares the resulting operation list, printed as text, with the
// expected one. A row's source goes through Compile into a fresh module, and DumpOps prints that
// module's list. Malformed sources take the other path: the returned status is compared, then the
// details from LastParseError. Whole scripts go through CompileScript, which also marks the
// statements whose value may be the script's last. In the expected texts operations are numbered
// from 0, and a jump's op_pos is such a number.
struct StmtCase {
    const char* source;
    const char* ops;  // the whole list
};

// Shared by the row-driven tests and by the single tests named StmtCompile below, which use
// TEST_F-free bodies with their own module.
class StmtCompile : public ::testing::TestWithParam<StmtCase> {};

TEST_P(StmtCompile, GivesOperationList)
{
    const StmtCase& c = GetParam();
    // A new module for every row, so slots, labels and operations of one source cannot reach the
    // next.
    ModuleRef module;
    // Stops here on a failed compile, since the list would then say nothing about the layout.
    ASSERT_EQ(0, Compile(*module, c.source)) << c.source;
    EXPECT_EQ(c.ops, DumpOps(module->GetOpList())) << c.source;
}

// An exit jump may point one past the last operation: the first row has operations 0 to 6 and
// leaves to 7. In a for loop the update lies before the condition. With "i < n" the start jumps
// from 2 to the condition at 6, the body ends with a jump to the update at 3, and control runs on
// into the condition. FORIN's op_idx tells the forms apart: 1 for a plain target, 2 for "for
// each", 3 for a pair. "break outer" goes to 12, behind the end of both loops.
INSTANTIATE_TEST_SUITE_P(Loops, StmtCompile, ::testing::Values(
    StmtCase{"while (i < 10) i++;",
             "LINEMARK (op_pos=0) | VAR (op_val=i), (op_idx=0) | LT (op_val=10), (op_idx=6), (op_pos=7) | "
             "VAR (op_val=i), (op_idx=0) | SININC2 (op_idx=1) | POPBRACE (op_idx=0) | JUMP (op_pos=0)"},
    StmtCase{"do x(); while (y)",
             "JUMP (op_pos=2) | JUMP (op_pos=6) | LINEMARK (op_pos=0) | VAR (op_val=x), (op_idx=1) | "
             "FUNCCALL (op_idx=1), (op_pos=0) | POPBRACE (op_idx=0) | VAR (op_val=y), (op_idx=0) | "
             "JUMPNZ (op_idx=1), (op_pos=2)"},
    StmtCase{"for (;;) {}",
             "JUMP (op_pos=2) | LINEMARK (op_pos=0) | LINEMARK (op_pos=0) | POPBRACE (op_idx=0) | JUMP (op_pos=1) | "
             "POPBRACE (op_idx=0)"},
    // the condition's line is marked before it, so its comparison is the exit jump
    StmtCase{"for (var i = 0; i < n; i++) f(i);",
             "NUMBER (op_val=0) | VAR (op_val=i), (op_idx=1), (op_pos=0) | JUMP (op_pos=6) | LINEMARK (op_pos=0) | "
             "LOCALVAR (op_val=i), (op_idx=0), (op_pos=0) | SININC2 (op_idx=1) | LINEMARK (op_pos=0) | "
             "LOCALVAR (op_val=i), (op_idx=0), (op_pos=0) | VAR (op_val=n), (op_idx=0) | "
             "LT (op_val=undefined), (op_idx=4), (op_pos=15) | "
             "VAR (op_val=f), (op_idx=1) | LOCALVAR (op_val=i), (op_idx=0), (op_pos=0) | FUNCCALL (op_idx=1), (op_pos=1) | "
             "POPBRACE (op_idx=0) | JUMP (op_pos=3) | POPBRACE (op_idx=0)"},
    // the condition is compiled aside; its && jump moves with it to after the update
    StmtCase{"for (var i = 0; i < n && ok; i++) f(i);",
             "NUMBER (op_val=0) | VAR (op_val=i), (op_idx=1), (op_pos=0) | JUMP (op_pos=6) | LINEMARK (op_pos=0) | "
             "LOCALVAR (op_val=i), (op_idx=0), (op_pos=0) | SININC2 (op_idx=1) | LINEMARK (op_pos=0) | "
             "LOCALVAR (op_val=i), (op_idx=0), (op_pos=0) | VAR (op_val=n), (op_idx=0) | "
             "LT (op_val=undefined), (op_idx=0), (op_pos=0) | JUMPZ (op_idx=0), (op_pos=13) | "
             "VAR (op_val=ok), (op_idx=0) | AND | JUMPZ (op_idx=1), (op_pos=19) | "
             "VAR (op_val=f), (op_idx=1) | LOCALVAR (op_val=i), (op_idx=0), (op_pos=0) | FUNCCALL (op_idx=1), (op_pos=1) | "
             "POPBRACE (op_idx=0) | JUMP (op_pos=3) | POPBRACE (op_idx=0)"},
    StmtCase{"for (var k in o) x;",
             "NUMBER (op_val=-1) | LET (op_val=for), (op_idx=1), (op_pos=0) | LINEMARK (op_pos=0) | "
             "LOCALVAR (op_val=k), (op_idx=0), (op_pos=0) | MAKEDELAY | BLOCKVAR (op_val=for), (op_idx=0), (op_pos=0) | "
             "VAR (op_val=o), (op_idx=0) | FORIN (op_idx=1), (op_pos=12) | VAR (op_val=x), (op_idx=0) | "
             "STACKPOP (op_idx=1) | POPBRACE (op_idx=1) | JUMP (op_pos=2) | POPBRACE (op_idx=1)"},
    StmtCase{"for each (let v in o) {}",
             "NUMBER (op_val=-1) | LET (op_val=for), (op_idx=1), (op_pos=0) | LET (op_val=v), (op_idx=0), (op_pos=1) | "
             "LINEMARK (op_pos=0) | BLOCKVAR (op_val=v), (op_idx=0), (op_pos=1) | "
             "BLOCKVAR (op_val=for), (op_idx=0), (op_pos=0) | VAR (op_val=o), (op_idx=0) | FORIN (op_idx=2), (op_pos=10) | "
             "POPBRACE (op_idx=2) | JUMP (op_pos=3) | POPBRACE (op_idx=2)"},
    StmtCase{"for ([k, v] in o) ;",
             "NUMBER (op_val=-1) | LET (op_val=for), (op_idx=1), (op_pos=0) | LINEMARK (op_pos=0) | "
             "VAR (op_val=k), (op_idx=0) | MAKEDELAY | VAR (op_val=v), (op_idx=0) | MAKEDELAY | "
             "BLOCKVAR (op_val=for), (op_idx=0), (op_pos=0) | VAR (op_val=o), (op_idx=0) | FORIN (op_idx=3), (op_pos=12) | "
             "POPBRACE (op_idx=1) | JUMP (op_pos=2) | POPBRACE (op_idx=1)"},
    StmtCase{"for (a.b in o);",
             "NUMBER (op_val=-1) | LET (op_val=for), (op_idx=1), (op_pos=0) | LINEMARK (op_pos=0) | "
             "VAR (op_val=a), (op_idx=0) | PROPERTY (op_val=b), (op_idx=0) | MAKEDELAY | "
             "BLOCKVAR (op_val=for), (op_idx=0), (op_pos=0) | VAR (op_val=o), (op_idx=0) | FORIN (op_idx=1), (op_pos=11) | "
             "POPBRACE (op_idx=1) | JUMP (op_pos=2) | POPBRACE (op_idx=1)"},
    StmtCase{"outer: for (;;) { for (;;) { break outer; } }",
             "LINEMARK (op_pos=0) | JUMP (op_pos=2) | LINEMARK (op_pos=0) | JUMP (op_pos=4) | LINEMARK (op_pos=0) | "
             "JUMP (op_pos=12) | POPBRACE (op_idx=0) | JUMP (op_pos=4) | POPBRACE (op_idx=0) | POPBRACE (op_idx=0) | "
             "JUMP (op_pos=2) | POPBRACE (op_idx=0)"},
    StmtCase{"while (a) { if (b) continue; break; }",
             "LINEMARK (op_pos=0) | VAR (op_val=a), (op_idx=0) | JUMPZ (op_idx=1), (op_pos=10) | "
             "VAR (op_val=b), (op_idx=0) | JUMPZ (op_idx=1), (op_pos=7) | JUMP (op_pos=0) | POPBRACE (op_idx=0) | "
             "JUMP (op_pos=10) | POPBRACE (op_idx=0) | JUMP (op_pos=0)"}));

// Sources on one line share one LINEMARK. In the if/else row the comparison itself is the exit
// jump to 6, where the else part starts, and the first part ends with a jump to 10 over it. A
// value known at compile time sits in op_val and adds 2 to op_idx; an unused result adds 1. So "a
// = 1" before a line break gives 3, while the last statement, with no terminator, gives 2 and
// needs a separate STACKPOP.
INSTANTIATE_TEST_SUITE_P(Conditions, StmtCompile, ::testing::Values(
    StmtCase{"if (a) while (b) c(); d();",
             "LINEMARK (op_pos=0) | VAR (op_val=a), (op_idx=0) | JUMPZ (op_idx=1), (op_pos=10) | "
             "VAR (op_val=b), (op_idx=0) | JUMPZ (op_idx=1), (op_pos=9) | VAR (op_val=c), (op_idx=1) | "
             "FUNCCALL (op_idx=1), (op_pos=0) | POPBRACE (op_idx=0) | JUMP (op_pos=3) | POPBRACE (op_idx=0) | "
             "VAR (op_val=d), (op_idx=1) | FUNCCALL (op_idx=1), (op_pos=0)"},
    StmtCase{"if (a < b) { } else x = 1;",
             "LINEMARK (op_pos=0) | VAR (op_val=a), (op_idx=0) | VAR (op_val=b), (op_idx=0) | "
             "LT (op_val=undefined), (op_idx=4), (op_pos=6) | POPBRACE (op_idx=0) | JUMP (op_pos=10) | "
             "VAR (op_val=x), (op_idx=0) | SET_MARK | SET (op_val=1), (op_idx=3) | POPBRACE (op_idx=0)"},
    StmtCase{"with (o) { x; }",
             "VAR (op_val=o), (op_idx=0) | WITH | LINEMARK (op_pos=0) | VAR (op_val=x), (op_idx=0) | "
             "STACKPOP (op_idx=1) | POPBRACE (op_idx=0)"},
    StmtCase{"a = 1\nb = 2",
             "LINEMARK (op_pos=0) | VAR (op_val=a), (op_idx=0) | SET_MARK | SET (op_val=1), (op_idx=3) | "
             "LINEMARK (op_pos=1) | VAR (op_val=b), (op_idx=0) | SET_MARK | SET (op_val=2), (op_idx=2) | "
             "STACKPOP (op_idx=1)"},
    StmtCase{"return",
             "LINEMARK (op_pos=0) | RETURN  (op_idx=0), (op_pos=0)"},
    StmtCase{"throw e;", "LINEMARK (op_pos=0) | VAR (op_val=e), (op_idx=0) | THROW"}));

// Repeating a plain var is allowed and creates no operation beyond the line mark. Slots are handed
// out in order, so "let a, b" uses 0 and 1, but a block gives its slots back: a and b in two
// sibling blocks both get 0. An initial value is pushed first and shows as op_idx 1 on the
// declaration. A function inside a block moves to the front of the list, ahead of the line mark.
INSTANTIATE_TEST_SUITE_P(Declarations, StmtCompile, ::testing::Values(
    StmtCase{"var x; var x;", "LINEMARK (op_pos=0)"},
    StmtCase{"var x : int = 5;",
             "LINEMARK (op_pos=0) | INT | STRICT_TYPE_V (op_val=x), (op_pos=0), (op_pos=0) | NUMBER (op_val=5) | "
             "VAR (op_val=x), (op_idx=1), (op_pos=0)"},
    StmtCase{"var b : boolean;", "LINEMARK (op_pos=0) | BOOLEAN | STRICT_TYPE_V (op_val=b), (op_pos=0), (op_pos=0)"},
    StmtCase{"let a, b = 2;",
             "LINEMARK (op_pos=0) | LET (op_val=a), (op_idx=0), (op_pos=0) | NUMBER (op_val=2) | "
             "LET (op_val=b), (op_idx=1), (op_pos=1)"},
    StmtCase{"const c = 1;", "LINEMARK (op_pos=0) | NUMBER (op_val=1) | CONST (op_val=c), (op_idx=1), (op_pos=0)"},
    StmtCase{"var [a, b] = [1, 2];",
             "LINEMARK (op_pos=0) | LOCALVAR (op_val=a), (op_idx=0), (op_pos=0) | ARRAYATOM (op_pos=1) | "
             "LOCALVAR (op_val=b), (op_idx=0), (op_pos=1) | ARRAYATOM (op_pos=1) | ARRAY_NEW (op_idx=2) | SET_MARK | "
             "NUMBER (op_val=1) | ARRAYATOM (op_pos=1) | NUMBER (op_val=2) | ARRAYATOM (op_pos=1) | "
             "ARRAY_NEW (op_idx=2) | SET (op_val=undefined), (op_idx=1)"},
    StmtCase{"{ let a = 1; } { let b = 2; }",
             "LINEMARK (op_pos=0) | NUMBER (op_val=1) | LET (op_val=a), (op_idx=1), (op_pos=0) | POPBRACE (op_idx=0) | "
             "NUMBER (op_val=2) | LET (op_val=b), (op_idx=1), (op_pos=0) | POPBRACE (op_idx=0)"},
    StmtCase{"{ function f() { return 1; } }",
             "FUNCTION : null Function | LINEMARK (op_pos=0) | POPBRACE (op_idx=0)"}));

// The bodies of a switch come first and the comparisons after them. In the first row operation 2
// jumps to the table at 11, a match leads to 3 or 6, and without one the value is popped and 14
// jumps to the default at 8. A case without a break runs on into the next body. A try with no
// catch part stores the index of FINALLY negated, here -5 for operation 5; with a catch part
// op_pos is the index of the LET that declares its variable.
INSTANTIATE_TEST_SUITE_P(SwitchAndTry, StmtCompile, ::testing::Values(
    StmtCase{"switch (x) { case 1: a(); break; case true: c(); default: d(); }",
             "LINEMARK (op_pos=0) | VAR (op_val=x), (op_idx=0) | JUMP (op_pos=11) | VAR (op_val=a), (op_idx=1) | "
             "FUNCCALL (op_idx=1), (op_pos=0) | JUMP (op_pos=15) | VAR (op_val=c), (op_idx=1) | "
             "FUNCCALL (op_idx=1), (op_pos=0) | VAR (op_val=d), (op_idx=1) | FUNCCALL (op_idx=1), (op_pos=0) | "
             "JUMP (op_pos=15) | SWITCH (op_val=1), (op_idx=2), (op_pos=3) | SWITCH (op_val=true), (op_idx=1), (op_pos=6) | "
             "STACKPOP (op_idx=1) | JUMP (op_pos=8)"},
    // a case expression keeps its operations in the table (its jumps moved with it)
    StmtCase{"switch (x) { case y + 1: case a || b: f(); }",
             "LINEMARK (op_pos=0) | VAR (op_val=x), (op_idx=0) | JUMP (op_pos=6) | VAR (op_val=f), (op_idx=1) | "
             "FUNCCALL (op_idx=1), (op_pos=0) | JUMP (op_pos=15) | VAR (op_val=y), (op_idx=0) | "
             "ADD (op_val=1), (op_idx=2), (op_pos=0) | SWITCH (op_val=undefined), (op_idx=0), (op_pos=3) | "
             "VAR (op_val=a), (op_idx=0) | JUMPNZ (op_idx=0), (op_pos=13) | VAR (op_val=b), (op_idx=0) | OR | "
             "SWITCH (op_val=undefined), (op_idx=0), (op_pos=3) | STACKPOP (op_idx=1)"},
    StmtCase{"switch (x) { case 'a': case 2.5: f(); }",
             "LINEMARK (op_pos=0) | VAR (op_val=x), (op_idx=0) | JUMP (op_pos=6) | VAR (op_val=f), (op_idx=1) | "
             "FUNCCALL (op_idx=1), (op_pos=0) | JUMP (op_pos=9) | SWITCH (op_val=a), (op_idx=1), (op_pos=3) | "
             "SWITCH (op_val=2.5), (op_idx=1), (op_pos=3) | STACKPOP (op_idx=1)"},
    StmtCase{"try { a(); } finally { b(); }",
             "TRY (op_pos=-5) | LINEMARK (op_pos=0) | VAR (op_val=a), (op_idx=1) | FUNCCALL (op_idx=1), (op_pos=0) | "
             "POPBRACE (op_idx=0) | FINALLY | VAR (op_val=b), (op_idx=1) | FUNCCALL (op_idx=1), (op_pos=0) | "
             "POPBRACE (op_idx=0) | TRYEND (op_idx=0)"},
    StmtCase{"try { a(); } catch (e) { b(e); }",
             "TRY (op_pos=6) | LINEMARK (op_pos=0) | VAR (op_val=a), (op_idx=1) | FUNCCALL (op_idx=1), (op_pos=0) | "
             "POPBRACE (op_idx=0) | JUMP (op_pos=12) | LET (op_val=e), (op_idx=0), (op_pos=0) | CATCH (op_idx=0) | "
             "VAR (op_val=b), (op_idx=1) | BLOCKVAR (op_val=e), (op_idx=0), (op_pos=0) | FUNCCALL (op_idx=1), (op_pos=1) | "
             "POPBRACE (op_idx=0) | TRYEND (op_idx=0)"}));

// Fields the dump does not show.
TEST(StmtCompile, TryRecordsCarryCatchAndFinallyIndexes)
{
    ModuleRef module;
    ASSERT_EQ(0, Compile(*module, "try { a(); } catch (e) { } finally { c(); }"));
    const Zu_ExprOpList& list = module->GetOpList();
    // These pointers refer to entries of the module's list, so the module has to stay alive while
    // they are used.
    const Zu_ExprOp* tryOp = list.GetItem(0);
    ASSERT_EQ(ZUEXPR_RV_TRY, tryOp->opcode);
    EXPECT_EQ(1, tryOp->op_idx);
    // The catch part is entered at the declaration of its variable, and the CATCH operation
    // follows directly after it.
    EXPECT_EQ(ZUEXPR_RV_LET, list.GetItem(tryOp->op_pos)->opcode);
    const Zu_ExprOp* catchOp = list.GetItem(tryOp->op_pos + 1);
    ASSERT_EQ(ZUEXPR_RV_CATCH, catchOp->opcode);
    // CATCH carries the way on to the finally part, so the chain is TRY to LET, then CATCH to
    // FINALLY.
    EXPECT_EQ(ZUEXPR_RV_FINALLY, list.GetItem(catchOp->op_pos)->opcode);
    // The variable e is the only block variable in this source.
    EXPECT_EQ(1, module->GetBlockSlotCount());
}

// A mark holds the base line plus the statement's line counted from 0: b stands two lines below a,
// giving 100 + 2. No mark is written for c, because it shares the line of b.
TEST(StmtCompile, LineMarksUseTheBaseLine)
{
    ModuleRef module;
    ASSERT_EQ(0, Compile(*module, "a;\n\nb; c;", 100));
    EXPECT_EQ("LINEMARK (op_pos=100) | VAR (op_val=a), (op_idx=0) | STACKPOP (op_idx=1) | LINEMARK (op_pos=102) | "
              "VAR (op_val=b), (op_idx=0) | STACKPOP (op_idx=1) | VAR (op_val=c), (op_idx=0) | STACKPOP (op_idx=1)",
              DumpOps(module->GetOpList()));
}

// One malformed source with the status it must return and the line it must report.
struct BadStmt {
    const char* source;
    int32_t status;
    int32_t line;  // 1-based, base line 0
};

// Compile must fail for these rows, and the details it leaves for LastParseError must agree with
// the returned status.
class StmtCompileError : public ::testing::TestWithParam<BadStmt> {};

TEST_P(StmtCompileError, FailsWithStatusAndLine)
{
    const BadStmt& c = GetParam();
    ModuleRef module;
    // A different status ends the test here, so the stored details are not compared for the wrong
    // failure.
    ASSERT_EQ(c.status, Compile(*module, c.source)) << c.source;
    zu_test::ParseErrorInfo error = LastParseError();
    // Asserted because the remaining fields mean nothing when no parse error was recorded.
    ASSERT_TRUE(error.found) << c.source;
    EXPECT_EQ(c.status, error.code) << c.source;
    // Error lines count from 1, while the line marks in the operation lists count from 0.
    EXPECT_EQ(c.line, error.line) << c.source;
    EXPECT_EQ("ParseError", error.kind);
    // A failed compile must not leave the module marked as parsed.
    EXPECT_EQ(0, module->IsParsed());
}

// The status depends on where the problem is met. An unterminated string that starts a statement
// is a plain syntax error, but as an operand it gives ZU_E_UNTERMSTRING. "if (a x;" misses the end
// of the expression and "if (a;" the closing parenthesis. A label on an if statement is no target
// for break, and reusing a label inside its own statement is an error. In the row with a line feed
// inside the for header, the line is that of the unexpected token, not of the loop's start.
INSTANTIATE_TEST_SUITE_P(Statements, StmtCompileError, ::testing::Values(
    BadStmt{"a = 1;\n}", ZU_E_SYNTAX, 2},
    BadStmt{"'abc", ZU_E_SYNTAX, 1},
    BadStmt{"x;\n\ny = 'abc", ZU_E_UNTERMSTRING, 3},
    BadStmt{"const x = 1; const x = 2;", ZU_E_REDECLARED, 1},
    BadStmt{"const x;", ZU_E_EXPECTASSIGN, 1},
    BadStmt{"break;", ZU_E_BADBREAK, 1},
    BadStmt{"continue;", ZU_E_BADCONTINUE, 1},
    BadStmt{"while (a) { continue b; }", ZU_E_NOLABEL, 1},
    BadStmt{"a: if (x) break a;", ZU_E_NOLABEL, 1},
    BadStmt{"a: { a: x; }", ZU_E_DUPCASE, 1},
    BadStmt{"switch (x) { case 1: let a; }", ZU_E_LETINSWITCH, 1},
    BadStmt{"else x;", ZU_E_ELSEWITHOUTIF, 1},
    BadStmt{"yield;", ZU_E_NOYIELD, 1},
    BadStmt{"import a;", ZU_E_FAIL, 1},
    BadStmt{"catch (e) {}", ZU_E_CATCHWITHOUTTRY, 1},
    BadStmt{"case 1:", ZU_E_CASEOUTSIDE, 1},
    BadStmt{"default:", ZU_E_DEFAULTOUTSIDE, 1},
    BadStmt{"if a) x;", ZU_E_EXPECTLPAREN, 1},
    BadStmt{"if (a x;", ZU_E_EXPECTSEMICOLON, 1},
    BadStmt{"if (a;", ZU_E_EXPECTRPAREN, 1},
    BadStmt{"if () x;", ZU_E_SYNTAX, 1},
    BadStmt{"do x(); y();", ZU_E_EXPECTWHILE, 1},
    BadStmt{"do x(); while (y) z();", ZU_E_EXPECTSEMICOLON, 1},
    BadStmt{"for x;", ZU_E_SYNTAX, 1},
    BadStmt{"for each x;", ZU_E_EXPECTLPAREN, 1},
    BadStmt{"for (var ;;) {}", ZU_E_EXPECTIDENT, 1},
    BadStmt{"for (a b;;) {}", ZU_E_EXPECTSEMICOLON, 1},
    BadStmt{"for (;;\n x; {}", ZU_E_EXPECTRPAREN, 2},
    BadStmt{"for ([a; in o) {}", ZU_E_EXPECTRBRACKET, 1},
    BadStmt{"for (var [,] in o) {}", ZU_E_SYNTAX, 1},
    BadStmt{"var 1;", ZU_E_EXPECTIDENT, 1},
    BadStmt{"var x y;", ZU_E_EXPECTSEMICOLON, 1},
    BadStmt{"var x : = 1;", ZU_E_BADDECLARATION, 1},
    BadStmt{"var [a] 1;", ZU_E_EXPECTASSIGN, 1},
    BadStmt{"var [a = 1;", ZU_E_EXPECTARRAYCOMMA, 1},
    BadStmt{"with (o) x;", ZU_E_EXPECTLBRACE, 1},
    BadStmt{"{ x;", ZU_E_EXPECTRBRACE, 1},
    BadStmt{"throw;", ZU_E_THROWNOVALUE, 1},
    BadStmt{"f(x));", ZU_E_SYNTAX, 1},
    BadStmt{", x;", ZU_E_SYNTAX, 1},
    BadStmt{"x;\nclass A implements I {}", ZU_E_SYNTAX, 2}));

// A switch with only a default is refused, and so is a case label with no statement after it. A
// try needs a catch or a finally part, and both need braces. For include the checks have an order:
// "include 5" reports the missing string and not the missing context, so the operand is looked at
// first, while an include after another statement fails for its place.
INSTANTIATE_TEST_SUITE_P(SwitchTryInclude, StmtCompileError, ::testing::Values(
    BadStmt{"switch (x) { default: a(); }", ZU_E_BADSWITCH, 1},
    BadStmt{"switch (x) { case 1: default: a(); default: b(); }", ZU_E_DUPDEFAULT, 1},
    BadStmt{"switch x {}", ZU_E_EXPECTLPAREN, 1},
    BadStmt{"switch (x) case 1:", ZU_E_EXPECTLBRACE, 1},
    BadStmt{"switch (x) { case : }", ZU_E_SYNTAX, 1},
    BadStmt{"switch (x) { case 1 }", ZU_E_EXPECTCOLON, 1},
    BadStmt{"switch (x) { case 1: }", ZU_E_SYNTAX, 1},
    BadStmt{"switch (x) { default }", ZU_E_SYNTAX, 1},
    BadStmt{"switch (x) { case 1: x;", ZU_E_EXPECTRBRACE, 1},
    BadStmt{"try { a(); }", ZU_E_NOCATCH, 1},
    BadStmt{"try a();", ZU_E_EXPECTLBRACE, 1},
    BadStmt{"try { a(); } catch e {}", ZU_E_EXPECTLPAREN, 1},
    BadStmt{"try { a(); } catch (1) {}", ZU_E_EXPECTIDENT, 1},
    BadStmt{"try { a(); } catch (e {}", ZU_E_EXPECTRPAREN, 1},
    BadStmt{"try {\n a();\n} finally b();", ZU_E_EXPECTLBRACE, 3},
    BadStmt{"var a;\ninclude \"b\";", ZU_E_INCLUDENOTTOP, 2},
    BadStmt{"include 5;", ZU_E_EXPECTINCLUDESTR, 1},
    BadStmt{"include \"b\";", ZU_E_INCLUDENOCONTEXT, 1}));

// A whole script's expression statements that may be the last to run keep their value
// (op_idx bit 0x10: 17 and 19 below; a pop with op_pos 1, which the dump does not show); the
// marks of those that another statement always follows are gone.
class ScriptCompletion : public ::testing::TestWithParam<StmtCase> {};

// Uses CompileScript in place of Compile; the rows otherwise have the same form as those of
// StmtCompile.
TEST_P(ScriptCompletion, KeepsTheValuesThatMayBeLast)
{
    const StmtCase& c = GetParam();
    ModuleRef module;
    ASSERT_EQ(0, zu_test::CompileScript(*module, c.source)) << c.source;
    EXPECT_EQ(c.ops, DumpOps(module->GetOpList())) << c.source;
}

// Bit 0x10 is added to the usual op_idx, so an assignment goes from 3 to 19 and a call from 1 to
// 17. In "x = 1; y = 2;" only the second carries it. A branch can leave several marks: in the
// if/else row either part may run last, so both are marked. In a loop the body's value may be the
// last one, because the condition can end the loop after it. In the final row the break jumps from
// 8 to 16, the end of the list, right after x = 1 was the latest value.
INSTANTIATE_TEST_SUITE_P(Marks, ScriptCompletion, ::testing::Values(
    StmtCase{"x = 1; y = 2;",
             "LINEMARK (op_pos=0) | VAR (op_val=x), (op_idx=0) | SET_MARK | SET (op_val=1), (op_idx=3) | "
             "VAR (op_val=y), (op_idx=0) | SET_MARK | SET (op_val=2), (op_idx=19)"},
    StmtCase{"while (a) b = 1;",
             "LINEMARK (op_pos=0) | VAR (op_val=a), (op_idx=0) | JUMPZ (op_idx=1), (op_pos=8) | "
             "VAR (op_val=b), (op_idx=0) | SET_MARK | SET (op_val=1), (op_idx=19) | POPBRACE (op_idx=0) | "
             "JUMP (op_pos=0)"},
    StmtCase{"if (a) x = 1; else f();",
             "LINEMARK (op_pos=0) | VAR (op_val=a), (op_idx=0) | JUMPZ (op_idx=1), (op_pos=8) | "
             "VAR (op_val=x), (op_idx=0) | SET_MARK | SET (op_val=1), (op_idx=19) | POPBRACE (op_idx=0) | "
             "JUMP (op_pos=11) | VAR (op_val=f), (op_idx=1) | FUNCCALL (op_idx=17), (op_pos=0) | POPBRACE (op_idx=0)"},
    // f() may fail into the empty catch part: x = 1 may be the last value
    StmtCase{"try { x = 1; f(); } catch (e) { }",
             "TRY (op_pos=9) | LINEMARK (op_pos=0) | VAR (op_val=x), (op_idx=0) | SET_MARK | "
             "SET (op_val=1), (op_idx=19) | VAR (op_val=f), (op_idx=1) | FUNCCALL (op_idx=17), (op_pos=0) | "
             "POPBRACE (op_idx=0) | JUMP (op_pos=12) | LET (op_val=e), (op_idx=0), (op_pos=0) | CATCH (op_idx=0) | "
             "POPBRACE (op_idx=0) | TRYEND (op_idx=0)"},
    // arithmetic computes nothing unused: a kept value is pushed and popped
    StmtCase{"x + 1; i++;",
             "LINEMARK (op_pos=0) | VAR (op_val=x), (op_idx=0) | ADD (op_val=1), (op_idx=2), (op_pos=0) | "
             "STACKPOP (op_idx=1) | VAR (op_val=i), (op_idx=0) | SININC2 (op_idx=17)"},
    // the break leaves after x = 1; y = 2 is always followed by x = 1
    StmtCase{"for (;;) { x = 1; if (a) break; y = 2; }",
             "JUMP (op_pos=2) | LINEMARK (op_pos=0) | LINEMARK (op_pos=0) | VAR (op_val=x), (op_idx=0) | "
             "SET_MARK | SET (op_val=1), (op_idx=19) | VAR (op_val=a), (op_idx=0) | JUMPZ (op_idx=1), (op_pos=10) | "
             "JUMP (op_pos=16) | POPBRACE (op_idx=0) | VAR (op_val=y), (op_idx=0) | SET_MARK | "
             "SET (op_val=2), (op_idx=3) | POPBRACE (op_idx=0) | JUMP (op_pos=1) | POPBRACE (op_idx=0)"}));

// The script's value comes from its own statements, so an assignment inside a function keeps
// op_idx 3 although it is the last statement of the body.
TEST(ScriptCompletion, FunctionBodiesCarryNoMarks)
{
    ModuleRef module;
    ASSERT_EQ(0, zu_test::CompileScript(*module, "function g() { x = 1; }"));
    // The function declaration is the only statement, so its operation is at index 0 and its
    // op_val holds the function object.
    const Zu_ExprOp* fn = module->GetOpList().GetItem(0);
    ASSERT_NE(nullptr, fn);
    const Zu_Variant& held = fn->op_val.Deref();
    // The variant's type is checked before objVal is read from it.
    ASSERT_EQ(ZU_VT_OBJECT, held.GetType());
    auto* function = Zu_JFunctionObject::AsJFunctionObject(held.m_val.objVal);
    ASSERT_NE(nullptr, function);
    // The body has its own operation list, with its own line mark and numbering, apart from the
    // list of the enclosing module.
    EXPECT_EQ("LINEMARK (op_pos=0) | VAR (op_val=x), (op_idx=0) | SET_MARK | SET (op_val=1), (op_idx=3)",
              DumpOps(function->GetMainBody()->GetOpList()));
}

// Nesting far beyond normal use must come back as a status and not exhaust the call stack. Several
// statement kinds are tried, since one that nests without counting its depth would be enough to
// break this.
TEST(StmtCompile, DeepStatementNestingFailsWithStatus)
{
    // Large enough that a parser going one call deeper per level, without a limit, would be likely
    // to run out of stack.
    const int depth = 100000;
    std::string ifs;
    for (int i = 0; i < depth; ++i)
        ifs += "if (a) ";
    // The if and while texts are complete statements, so only their depth can make them fail. The
    // brace and try texts are never closed; ZU_E_SYNTAX instead of ZU_E_EXPECTRBRACE shows that
    // the depth stops them before the end of the text is reached.
    const std::string cases[] = {
        ifs + "b;",
        std::string(depth, '{'),
        [&] { std::string s; for (int i = 0; i < depth; ++i) s += "while (a) "; return s + ";"; }(),
        [&] { std::string s; for (int i = 0; i < depth; ++i) s += "try { "; return s; }(),
        [&] { std::string s; for (int i = 0; i < depth; ++i) s += "switch (a) { case 1: "; return s; }(),
    };
    for (const std::string& text : cases) {
        ModuleRef module;
        // Only the first 20 characters go into the message, because the if text alone is 700,000
        // characters long.
        EXPECT_EQ(ZU_E_SYNTAX, Compile(*module, text)) << text.substr(0, 20);
    }
}

}  // namespace
