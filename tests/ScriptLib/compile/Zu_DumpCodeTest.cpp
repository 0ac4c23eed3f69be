// The module code dump: the process-wide switch, the module header and one line per operation,
// and function bodies nested one level deeper (main or setter body).
#include <gtest/gtest.h>

#include <string>

#include "ScriptLib/compile/Zu_CompileTestUtil.h"
#include "ScriptLib/builtins/Zu_JFunctionObject.h"
#include "ScriptLib/compile/Zu_ScriptDump.h"
#include "ScriptLib/run/Zu_ScriptModule.h"

using zu_test::Compile;
using zu_test::ModuleRef;

namespace {

// Turns the switch on for one test and always leaves it off again.
class DumpCodeTest : public ::testing::Test {
protected:
    // The switch is one global for the whole process, so each test that expects dump text needs it
    // on before its first DumpCode call.
    void SetUp() override { g_zuDumpOpsSwitch = true; }
    // Runs even when an ASSERT leaves the test body early, so a failed test can't leave the switch
    // on for the tests that follow in the same process.
    void TearDown() override { g_zuDumpOpsSwitch = false; }
};

// Every line of text with four more leading blanks.
std::string Indented(const std::string& text)
{
    // Expects every line, the last included, to end in a newline, as the dump texts here do. For
    // "a\nb\n" the first pass finds end 1, copies two characters and goes on at 2; the second
    // takes "b\n" and start reaches the size, 4. Empty text gives empty text.
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        // The + 1 takes the newline along with its line, so nothing has to be put back between
        // lines.
        out += "    " + text.substr(start, end - start + 1);
        start = end + 1;
    }
    return out;
}

// A statement and the whole text DumpCode(0) must give for it, header line included.
struct DumpCase {
    const char* source;
    const char* dump;
};

// Jump targets in op_pos are indexes into the same list, so adding or dropping an operation shifts
// them too. In the if case JUMPZ goes to 8, the first operation of the else branch, and the JUMP
// at 7 goes to 12, one past the end. In the switch case the bodies come first: the JUMP at 2 skips
// to the test at 11, which leads to 3 on a match, or else the JUMP at 13 leads to the default body
// at 7. A literal right operand sits in op_val with no NUMBER of its own, as the 2 of 1 + 2 does.
const DumpCase kDumpCases[] = {
    {"a = 1 + 2;",
     "    Dump Script : test.js\n"
     "       0: ZUEXPR_RV_LINEMARK (op_pos=0)\n"
     "       1: ZUEXPR_OP_VAR (op_val=a), (op_idx=0)\n"
     "       2: ZUEXPR_RV_SET_MARK\n"
     "       3: ZUEXPR_OP_NUMBER (op_val=1)\n"
     "       4: ZUEXPR_OP_ADD (op_val=2), (op_idx=2), (op_pos=0)\n"
     "       5: ZUEXPR_OP_SET (op_val=undefined), (op_idx=1)\n"},
    {"if (a) b = 1; else b = 2;",
     "    Dump Script : test.js\n"
     "       0: ZUEXPR_RV_LINEMARK (op_pos=0)\n"
     "       1: ZUEXPR_OP_VAR (op_val=a), (op_idx=0)\n"
     "       2: ZUEXPR_RV_JUMPZ (op_idx=1), (op_pos=8)\n"
     "       3: ZUEXPR_OP_VAR (op_val=b), (op_idx=0)\n"
     "       4: ZUEXPR_RV_SET_MARK\n"
     "       5: ZUEXPR_OP_SET (op_val=1), (op_idx=3)\n"
     "       6: ZUEXPR_OP_POPBRACE (op_idx=0)\n"
     "       7: ZUEXPR_RV_JUMP (op_pos=12)\n"
     "       8: ZUEXPR_OP_VAR (op_val=b), (op_idx=0)\n"
     "       9: ZUEXPR_RV_SET_MARK\n"
     "      10: ZUEXPR_OP_SET (op_val=2), (op_idx=3)\n"
     "      11: ZUEXPR_OP_POPBRACE (op_idx=0)\n"},
    {"while (i < 3) i++;",
     "    Dump Script : test.js\n"
     "       0: ZUEXPR_RV_LINEMARK (op_pos=0)\n"
     "       1: ZUEXPR_OP_VAR (op_val=i), (op_idx=0)\n"
     "       2: ZUEXPR_OP_LT (op_val=3), (op_idx=6), (op_pos=7)\n"
     "       3: ZUEXPR_OP_VAR (op_val=i), (op_idx=0)\n"
     "       4: ZUEXPR_OP_SININC2 (op_idx=1)\n"
     "       5: ZUEXPR_OP_POPBRACE (op_idx=0)\n"
     "       6: ZUEXPR_RV_JUMP (op_pos=0)\n"},
    {"switch (x) { case 1: y = 1; break; default: y = 2; }",
     "    Dump Script : test.js\n"
     "       0: ZUEXPR_RV_LINEMARK (op_pos=0)\n"
     "       1: ZUEXPR_OP_VAR (op_val=x), (op_idx=0)\n"
     "       2: ZUEXPR_RV_JUMP (op_pos=11)\n"
     "       3: ZUEXPR_OP_VAR (op_val=y), (op_idx=0)\n"
     "       4: ZUEXPR_RV_SET_MARK\n"
     "       5: ZUEXPR_OP_SET (op_val=1), (op_idx=3)\n"
     "       6: ZUEXPR_RV_JUMP (op_pos=14)\n"
     "       7: ZUEXPR_OP_VAR (op_val=y), (op_idx=0)\n"
     "       8: ZUEXPR_RV_SET_MARK\n"
     "       9: ZUEXPR_OP_SET (op_val=2), (op_idx=3)\n"
     "      10: ZUEXPR_RV_JUMP (op_pos=14)\n"
     "      11: ZUEXPR_RV_SWITCH (op_val=1), (op_idx=2), (op_pos=3)\n"
     "      12: ZUEXPR_RV_STACKPOP (op_idx=1)\n"
     "      13: ZUEXPR_RV_JUMP (op_pos=7)\n"},
    {"try { a(); } catch (e) { b = e; } finally { c = 1; }",
     "    Dump Script : test.js\n"
     "       0: ZUEXPR_RV_TRY (op_pos=6)\n"
     "       1: ZUEXPR_RV_LINEMARK (op_pos=0)\n"
     "       2: ZUEXPR_OP_VAR (op_val=a), (op_idx=1)\n"
     "       3: ZUEXPR_OP_FUNCCALL (op_idx=1), (op_pos=0)\n"
     "       4: ZUEXPR_OP_POPBRACE (op_idx=0)\n"
     "       5: ZUEXPR_RV_JUMP (op_pos=13)\n"
     "       6: ZUEXPR_RV_LET (op_val=e), (op_idx=0), (op_pos=0)\n"
     "       7: ZUEXPR_RV_CATCH (op_idx=0)\n"
     "       8: ZUEXPR_OP_VAR (op_val=b), (op_idx=0)\n"
     "       9: ZUEXPR_RV_SET_MARK\n"
     "      10: ZUEXPR_OP_BLOCKVAR (op_val=e), (op_idx=0), (op_pos=0)\n"
     "      11: ZUEXPR_OP_SET (op_val=undefined), (op_idx=1)\n"
     "      12: ZUEXPR_OP_POPBRACE (op_idx=0)\n"
     "      13: ZUEXPR_RV_FINALLY\n"
     "      14: ZUEXPR_OP_VAR (op_val=c), (op_idx=0)\n"
     "      15: ZUEXPR_RV_SET_MARK\n"
     "      16: ZUEXPR_OP_SET (op_val=1), (op_idx=3)\n"
     "      17: ZUEXPR_OP_POPBRACE (op_idx=0)\n"
     "      18: ZUEXPR_RV_TRYEND (op_idx=0)\n"},
};

TEST_F(DumpCodeTest, CompiledStatementsDumpOneLinePerOperation)
{
    for (const DumpCase& c : kDumpCases) {
        // A fresh module for each case, so its list holds nothing from the case before.
        ModuleRef module;
        // Compile names the script test.js, which is where the name in each expected header comes
        // from.
        ASSERT_EQ(0, Compile(*module, c.source)) << c.source;
        EXPECT_EQ(c.dump, std::string(module->DumpCode(0))) << c.source;
        // each level adds four blanks to every line
        EXPECT_EQ(Indented(c.dump), std::string(module->DumpCode(1))) << c.source;
    }
}

TEST_F(DumpCodeTest, SwitchOffGivesEmptyText)
{
    ModuleRef module;
    ASSERT_EQ(0, Compile(*module, "a = 1 + 2;"));
    // Shows that this module does have text to dump; without it the empty results below would
    // prove nothing.
    ASSERT_NE("", std::string(module->DumpCode(0)));
    // No new compile follows: the switch is looked at when DumpCode runs, not when the operations
    // are made.
    g_zuDumpOpsSwitch = false;
    EXPECT_EQ("", std::string(module->DumpCode(0)));
    // the static switches and the list form never dump
    Zu_ScriptModule::SetDumpOpsOn();
    // Still empty after SetDumpOpsOn, because the global is still false.
    EXPECT_EQ("", std::string(module->DumpCode(0)));
    g_zuDumpOpsSwitch = true;
    Zu_ScriptModule::SetDumpOpsOff();
    // The reverse check: with the global true, SetDumpOpsOff does not silence the dump.
    EXPECT_NE("", std::string(module->DumpCode(0)));
    // The list passed here has operations and the switch is on, so the empty text comes from this
    // overload itself.
    EXPECT_EQ("", std::string(Zu_ScriptModule::DumpCode(&module->GetOpList())));
    EXPECT_EQ("", std::string(Zu_ScriptModule::DumpCode(nullptr)));
}

TEST_F(DumpCodeTest, EmptyModuleDumpsItsHeaderOnly)
{
    ModuleRef module;
    // An empty source adds no operation, not even a line mark.
    ASSERT_EQ(0, Compile(*module, ""));
    EXPECT_EQ("    Dump Script : test.js\n", std::string(module->DumpCode(0)));
}

// op_pos 3 dumps the setter body, any other op_pos the main body; a record without a function
// object reads as "null Function" and dumps no body.
TEST_F(DumpCodeTest, FunctionRecordsNestTheirBodies)
{
    // Declared before the function object is made, so both bodies outlive the cleanup at the end
    // of the test.
    ModuleRef mainBody, setterBody, outer;
    ASSERT_EQ(0, Compile(*mainBody, "a = 1 + 2;"));
    ASSERT_EQ(0, Compile(*setterBody, "x;"));
    // outer is never compiled; it only gets a name for its header, and its operations are pushed
    // by hand below.
    outer->SetScriptInfo(Zu_XString("outer.js"), Zu_XString(""), 0);

    Zu_JFunctionObject* function = new Zu_JFunctionObject();
    // The test's own reference, given back by the Release at the end.
    function->AddRef();
    function->SetFunctionName(Zu_XString("g"));
    function->SetMainBody(mainBody.get());
    function->SetSetterBody(setterBody.get());

    Zu_ExprOpList& list = outer->GetOpList();
    // op is taken anew from each PushBack and filled in before the next one.
    Zu_ExprOp* op = list.PushBack();
    op->opcode = ZUEXPR_RV_FUNCTION;
    op->op_pos = 1;
    op->op_val.SetObjectValue(function, 0);
    op = list.PushBack();
    op->opcode = ZUEXPR_RV_FUNCTION;
    op->op_pos = 3;
    // Both records hold the same function, so op_pos alone decides which body is dumped.
    op->op_val.SetObjectValue(function, 0);
    op = list.PushBack();
    op->opcode = ZUEXPR_RV_FUNCTION;  // EMPTY op_val
    op = list.PushBack();
    op->opcode = ZUEXPR_OP_THIS;

    // Dumped at level 1, outer's header has 8 blanks and each body's header, one level deeper, 12.
    // Outer's own numbering goes on after a nested body: record 1 follows operation 5 of the first
    // one.
    EXPECT_EQ("        Dump Script : outer.js\n"
              "           0: ZUEXPR_RV_FUNCTION (op_pos=1) : g\n"
              "            Dump Script : test.js\n"
              "               0: ZUEXPR_RV_LINEMARK (op_pos=0)\n"
              "               1: ZUEXPR_OP_VAR (op_val=a), (op_idx=0)\n"
              "               2: ZUEXPR_RV_SET_MARK\n"
              "               3: ZUEXPR_OP_NUMBER (op_val=1)\n"
              "               4: ZUEXPR_OP_ADD (op_val=2), (op_idx=2), (op_pos=0)\n"
              "               5: ZUEXPR_OP_SET (op_val=undefined), (op_idx=1)\n"
              "           1: ZUEXPR_RV_FUNCTION (op_pos=3) : g\n"
              "            Dump Script : test.js\n"
              "               0: ZUEXPR_RV_LINEMARK (op_pos=0)\n"
              "               1: ZUEXPR_OP_VAR (op_val=x), (op_idx=0)\n"
              "               2: ZUEXPR_RV_STACKPOP (op_idx=1)\n"
              "           2: ZUEXPR_RV_FUNCTION : null Function\n"
              "           3: ZUEXPR_OP_THIS\n",
              std::string(outer->DumpCode(1)));

    // The records go first, while the test's reference still holds the function; Release comes
    // last because OnDestroy still needs the object.
    list.Clear();
    function->OnDestroy();
    function->Release();
}

// A compiled function declaration dumps its body after its own line.
TEST_F(DumpCodeTest, CompiledFunctionDumpsItsBody)
{
    ModuleRef module;
    ASSERT_EQ(0, Compile(*module, "function f(p) { return p + 1; }"));
    const std::string dump(module->DumpCode(0));
    // A find result of 0 means the dump begins with this text: the function's own line, then its
    // body's header one level deeper.
    EXPECT_EQ(0u, dump.find("    Dump Script : test.js\n"
                            "       0: ZUEXPR_RV_FUNCTION (op_pos=0) : f\n"
                            "        Dump Script : test.js\n"))
        << dump;
    // Checks one line of the body by its index and indent; the literal 1 is carried in op_val.
    EXPECT_NE(std::string::npos, dump.find("           2: ZUEXPR_OP_ADD (op_val=1), (op_idx=2), (op_pos=0)\n"))
        << dump;
}

}  // namespace
