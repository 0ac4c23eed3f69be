// Tests of the opcode table, the operation record, the paged operation list and the code dump.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ScriptLib/compile/Zu_ExprOpList.h"

namespace {

// ---- the opcode table ----

struct CodeCase {
    // Used as the lookup key and also compared with the code stored in the row that is found.
    int code;
    const char* name;
    // Expected precedence level. For the codes written out as numbers below it equals the lowest
    // hex digit: 0x3B3D has level 0xD and 0x3702 has level 2.
    int level;
};

class ExprOpcodeTable : public ::testing::TestWithParam<CodeCase> {};

// Reads each property twice, from the row and through the shortcut function, so the two routes
// cannot drift apart.
TEST_P(ExprOpcodeTable, NameAndLevelFollowTheCode)
{
    const CodeCase& c = GetParam();
    const Zu_ExprOpInfo* info = ZuExprOpGetInfo(c.code);
    // Must stop the test on null, because the checks that follow read through the pointer.
    ASSERT_NE(nullptr, info) << c.name;
    EXPECT_EQ(c.code, info->code);
    EXPECT_STREQ(c.name, info->name);
    EXPECT_STREQ(c.name, ZuExprOpName(c.code));
    EXPECT_EQ(c.level, info->level) << c.name;
    EXPECT_EQ(c.level, ZuExprOpLevel(c.code)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Samples, ExprOpcodeTable, ::testing::Values(
    CodeCase{ZUEXPR_OP_ADD, "ZUEXPR_OP_ADD", 0xB},
    CodeCase{0x3601, "ZUEXPR_OP_SET", 1},
    CodeCase{0x3B3D, "ZUEXPR_OP_SININC2", 0xD},
    CodeCase{0x211E, "ZUEXPR_MASK_SS_POP", 0xE},
    CodeCase{0x3810, "ZUEXPR_OP_COLON", 0},
    CodeCase{0x3702, "ZUEXPR_OP_QUESTION", 2},
    CodeCase{0x3213, "ZUEXPR_OP_OR", 3},
    CodeCase{0x3929, "ZUEXPR_OP_INSTANCEOF", 9},
    CodeCase{0x1140, "ZUEXPR_OP_NUMBER", 0},    // operands carry no level
    CodeCase{0x58C0, "ZUEXPR_RV_INCLUDE", 0},
    CodeCase{0x5F30, "ZUEXPR_RV_SYSNCHRONIZED", 0},
    CodeCase{0x5FB0, "ZUEXPR_RV_VOLATILE", 0}));

// Walks the whole table, so a row added later is checked without a sample of its own.
TEST(ExprOpcodeTableRules, EveryRowIsFoundByItsCodeAndNamedByItsClass)
{
    int count = 0;
    // The row pointer is also the loop condition: the first index past the table gives null and
    // ends the walk, with count then equal to the number of rows.
    for (int i = 0; const Zu_ExprOpInfo* row = ZuExprOpInfoAt(i); ++i, ++count) {
        // Compares addresses, not contents. If two rows shared a code, the lookup could return
        // only one of them and the other would fail here.
        EXPECT_EQ(row, ZuExprOpGetInfo(row->code)) << row->name;
        const std::string name = row->name;
        // From 0x5000 upward a name must begin with the RV prefix; rfind with position 0 matches
        // only at the start. Below that, the marker may not occur anywhere in the name.
        if (row->code >= 0x5000)
            EXPECT_EQ(0u, name.rfind("ZUEXPR_RV_", 0)) << name;
        else
            EXPECT_EQ(std::string::npos, name.find("_RV_")) << name;
        // Four classes are allowed; 0x4000 is not one of them.
        const int cls = ZuExprOpClass(row->code);
        EXPECT_TRUE(cls == 0x1000 || cls == 0x2000 || cls == 0x3000 || cls == 0x5000) << name;
    }
    // Pins the table size, so adding or removing a row means changing this number too.
    EXPECT_EQ(172, count);
    EXPECT_EQ(nullptr, ZuExprOpInfoAt(-1));
    // Zero has no row, which lets a default record with opcode 0 be told from a real operation.
    EXPECT_EQ(nullptr, ZuExprOpGetInfo(0));
    EXPECT_EQ(nullptr, ZuExprOpName(0x3300));  // a family, not a code
}

// The fixed distance lets a closing bracket be matched to its opening one by arithmetic: 0x211E,
// the closing parenthesis, belongs to 0x201E.
TEST(ExprOpcodeTableRules, ClosingBracketsAreTheOpeningCodePlus0x100)
{
    EXPECT_EQ(ZUEXPR_OP_PAREN + 0x100, ZUEXPR_MASK_SS_POP);
    EXPECT_EQ(ZUEXPR_OP_BRACKET + 0x100, ZUEXPR_OP_POPBRACKET);
    EXPECT_EQ(ZUEXPR_OP_BRACE + 0x100, ZUEXPR_OP_POPBRACE);
}

// ---- the record ----

TEST(ExprOp, IsTwentyFourBytesAndStartsEmpty)
{
    // Pins the record size; a new or wider field fails here first.
    EXPECT_EQ(24u, sizeof(Zu_ExprOp));
    Zu_ExprOp op;
    EXPECT_EQ(0, op.opcode);
    EXPECT_EQ(0, op.op_idx);
    EXPECT_EQ(0, op.op_pos);
    EXPECT_EQ(ZU_VT_EMPTY, op.op_val.GetType());
    // The shared null record must stay empty, as a value left in it would be seen by everyone who
    // reads it.
    EXPECT_EQ(ZU_VT_EMPTY, Zu_ExprOp::_ZuNullExprOp.op_val.GetType());
}

// Follows one object's reference count through copying, self-assignment and clearing, with the
// test holding a reference of its own throughout.
TEST(ExprOp, CopySharesTheValueButNotTheOwnedChildFlag)
{
    Zu_Object* object = new Zu_Object;
    object->AddRef();
    Zu_ExprOp op(ZUEXPR_RV_FUNCTION, -1, 3);
    // The second argument sets the owned-child flag, which the copy made below must not take over.
    op.op_val.SetObjectValue(object, 1);
    // One reference is the test's, the other the record's.
    EXPECT_EQ(2, object->GetRefCount());

    Zu_ExprOp copy(op);
    EXPECT_EQ(ZUEXPR_RV_FUNCTION, copy.opcode);
    EXPECT_EQ(-1, copy.op_idx);  // a signed small operand
    EXPECT_EQ(3, copy.op_pos);
    EXPECT_EQ(object, copy.op_val.ToObject());
    // Only the original keeps the flag, so an object never has two records claiming it as their
    // child.
    EXPECT_EQ(0, copy.op_val.GetOwnedChild());
    EXPECT_EQ(3, object->GetRefCount());

    // Must neither drop the value before copying it nor count it twice, so the count stays at 3.
    copy = copy;  // self-assignment changes nothing
    EXPECT_EQ(object, copy.op_val.ToObject());
    EXPECT_EQ(3, object->GetRefCount());

    copy.ClearValue();
    EXPECT_EQ(ZU_VT_EMPTY, copy.op_val.GetType());
    EXPECT_EQ(2, object->GetRefCount());
    // The flag is taken off before the clear, which then gives back the record's reference and
    // leaves the test's as the last.
    op.op_val.SetOwnedChild(0);
    op.ClearValue();
    EXPECT_EQ(1, object->GetRefCount());
    object->Release();
}

// ---- the list ----

// Counts the hooks a list's Clear calls on the objects its records hold.
class HookProbe : public Zu_Object {
public:
    // Counts OnDestroy calls, which can happen while the object is still referenced.
    int destroyed = 0;
    int parentResets = 0;
    // Counts only calls that detach the object, those with a null parent; other calls leave no
    // trace.
    void SetParentObject(const Zu_Object* parent) override
    {
        if (!parent)
            ++parentResets;
    }

protected:
    void OnDestroy() override { ++destroyed; }
};

// Sets the three integer fields only; a test that needs a value sets op_val on the record PushBack
// returns.
Zu_ExprOp MakeOp(int code, int idx, int pos)
{
    return Zu_ExprOp(code, idx, pos);
}

TEST(ExprOpList, LastIsNullWhenEmptyThenTheNewRecord)
{
    Zu_ExprOpList list;
    EXPECT_EQ(nullptr, list.Last());
    // An index of -1 asks for the last record, so an empty list has nothing to give.
    EXPECT_EQ(nullptr, list.GetSafeItem(-1));
    EXPECT_EQ(nullptr, list.GetItem(0));
    Zu_ExprOp* first = list.PushBack(MakeOp(ZUEXPR_OP_TRUE, 0, 0));
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, list.Last());
    EXPECT_EQ(1, list.GetCount());
    EXPECT_EQ(1, list.GetPageCount());
}

// Callers may keep the pointer PushBack returns, because growth adds pages and does not move the
// records already made.
TEST(ExprOpList, PagesHold256RecordsThatNeverMove)
{
    Zu_ExprOpList list;
    Zu_ExprOp* first = list.PushBack();
    for (int i = 1; i < 256; ++i)
        list.PushBack(MakeOp(ZUEXPR_RV_LINEMARK, 0, i));
    EXPECT_EQ(1, list.GetPageCount());
    Zu_ExprOp* record256 = list.PushBack(MakeOp(ZUEXPR_RV_LINEMARK, 0, 256));
    EXPECT_EQ(2, list.GetPageCount());
    EXPECT_EQ(record256, list.GetItem(256));
    // If storage were one continuous array, record 256 would directly follow record 255.
    EXPECT_NE(list.GetItem(255) + 1, record256);  // slot 0 of a page of its own
    for (int i = 257; i < 1000; ++i)
        list.PushBack(MakeOp(ZUEXPR_RV_LINEMARK, 0, i));
    // Looked up again after 1000 records on four pages; both early pointers must still match.
    EXPECT_EQ(first, list.GetItem(0));
    EXPECT_EQ(record256, list.GetItem(256));
    for (int i = 1; i < 1000; ++i)
        ASSERT_EQ(i, list.GetItem(i)->op_pos);
    // Index 1024 would be the first slot of a fifth page, and 1000 records need only four.
    EXPECT_EQ(nullptr, list.GetItem(4 * 256));  // beyond the pages made
}

TEST(ExprOpList, GetSafeItemMakesPagesButNotOperations)
{
    Zu_ExprOpList list;
    // Index 600 is slot 88 of the third page (600 = 2 * 256 + 88), so three pages are made while
    // the count stays 0.
    Zu_ExprOp* far = list.GetSafeItem(600);
    ASSERT_NE(nullptr, far);
    EXPECT_EQ(3, list.GetPageCount());
    EXPECT_EQ(0, list.GetCount());
    // The next push still fills slot 0; asking for a far record reserves room but does not move
    // the end of the list.
    EXPECT_EQ(list.GetItem(0), list.PushBack());

    Zu_ExprOpList five;
    for (int i = 0; i < 5; ++i)
        five.PushBack(MakeOp(ZUEXPR_OP_NUMBER, 0, i));
    // With five records, -1 means index 4.
    EXPECT_EQ(five.GetItem(4), five.GetSafeItem(-1));
}

TEST(ExprOpList, RefillAfterResetStartsFromDefaultRecords)
{
    Zu_ExprOpList list;
    Zu_ExprOp op = MakeOp(ZUEXPR_OP_STRING, 2, 7);
    op.op_val.Set(Zu_XString("old"));
    list.PushBack(op);
    list.PushBack(op);
    // The list has two records, so a count of 3 is refused with -1.
    EXPECT_EQ(-1, list.SetCount(3));
    EXPECT_EQ(0, list.SetCount(0));
    Zu_ExprOp* reused = list.PushBack();
    // The same slot is used again, so the checks that follow would show anything left over from
    // the "old" record.
    EXPECT_EQ(list.GetItem(0), reused);
    EXPECT_EQ(0, reused->opcode);
    EXPECT_EQ(0, reused->op_idx);
    EXPECT_EQ(0, reused->op_pos);
    EXPECT_EQ(ZU_VT_EMPTY, reused->op_val.GetType());
    // Pushing a record onto itself keeps it.
    Zu_ExprOp* next = list.GetSafeItem(1);
    // With a count of 1, slot 1 is where the next push goes. Passing that very record to PushBack
    // must not reset it before it is read, or the 42 would be lost.
    next->op_pos = 42;
    EXPECT_EQ(next, list.PushBack(next));
    EXPECT_EQ(42, next->op_pos);
}

TEST(ExprOpList, AssignmentCopiesEveryPageAndSharesValues)
{
    Zu_Object* object = new Zu_Object;
    object->AddRef();
    Zu_XString text("shared");
    {
        Zu_ExprOpList source;
        // 300 records fill one page and 44 slots of a second. Varying op_idx and op_pos makes a
        // misplaced record show up, and record 10 holds the counted object.
        for (int i = 0; i < 300; ++i) {
            Zu_ExprOp* op = source.PushBack(MakeOp(ZUEXPR_OP_STRING, i % 7, i));
            if (i == 10)
                op->op_val.SetObjectValue(object, 0);
            else
                op->op_val.Set(text);
        }
        EXPECT_EQ(2, object->GetRefCount());
        Zu_ExprOpList copy;
        // Gives the target old content, which assignment must replace and not append to; otherwise
        // the count would be 301.
        copy.PushBack(MakeOp(ZUEXPR_OP_NULL, 0, 0));
        copy = source;
        EXPECT_EQ(2, copy.GetPageCount());
        EXPECT_EQ(300, copy.GetCount());
        for (int i = 0; i < 300; ++i) {
            const Zu_ExprOp* a = source.GetItem(i);
            const Zu_ExprOp* b = copy.GetItem(i);
            ASSERT_NE(a, b);
            ASSERT_EQ(a->opcode, b->opcode);
            ASSERT_EQ(a->op_idx, b->op_idx);
            ASSERT_EQ(a->op_pos, b->op_pos);
            if (i != 10) {
                // The casts make this a comparison of addresses, so it passes only if both records
                // share one text buffer.
                ASSERT_EQ((const char*)a->op_val.m_val.strVal, (const char*)b->op_val.m_val.strVal);
            }
        }
        EXPECT_EQ(object, copy.GetItem(10)->op_val.ToObject());
        EXPECT_EQ(3, object->GetRefCount());
        // Self-assignment must not empty the list before copying from it.
        copy = copy;
        EXPECT_EQ(300, copy.GetCount());
        Zu_ExprOpList constructed(copy);
        EXPECT_EQ(300, constructed.GetCount());
        // Four references: the test, source, copy and constructed.
        EXPECT_EQ(4, object->GetRefCount());
    }
    // All three lists have been destroyed at the end of the block, and each gave its reference
    // back.
    EXPECT_EQ(1, object->GetRefCount());
    object->Release();
}

// Covers an object in the first record, one on a later page and one reached through a reference to
// another variant.
TEST(ExprOpList, ClearGivesEveryHeldObjectItsDestroyHooks)
{
    HookProbe* onFirst = new HookProbe;
    HookProbe* later = new HookProbe;
    HookProbe* byRef = new HookProbe;
    onFirst->AddRef();
    later->AddRef();
    byRef->AddRef();
    Zu_Variant target;
    target.SetObjectValue(byRef, 0);

    Zu_ExprOpList list;
    list.PushBack()->op_val.SetObjectValue(onFirst, 0);
    for (int i = 1; i < 300; ++i)
        list.PushBack(MakeOp(ZUEXPR_RV_JUMP, 0, i));
    // Index 270 is slot 14 of the second page, so a Clear that looked only at the start of each
    // page would miss it.
    list.GetItem(270)->op_val.SetObjectValue(later, 0);   // not the first record of its page
    // This record points at the variant target and not at the object, so the hooks must be reached
    // through the reference.
    list.GetItem(5)->op_val.SetReference(&target);
    list.Clear();

    EXPECT_EQ(0, list.GetCount());
    EXPECT_EQ(0, list.GetPageCount());
    EXPECT_EQ(nullptr, list.Last());
    for (HookProbe* probe : {onFirst, later, byRef}) {
        // Exactly one call each, although every probe is still alive through the test's own
        // reference.
        EXPECT_EQ(1, probe->destroyed);
        EXPECT_EQ(1, probe->parentResets);
    }
    EXPECT_EQ(1, onFirst->GetRefCount());
    EXPECT_EQ(1, later->GetRefCount());
    EXPECT_EQ(byRef, target.ToObject());  // the referenced variant keeps its object
    // The variant still holds a reference to byRef; giving it up first makes the Release below the
    // last one.
    target.Reset();
    onFirst->Release();
    later->Release();
    byRef->Release();

    // A cleared list is usable again.
    EXPECT_NE(nullptr, list.PushBack());
    EXPECT_EQ(1, list.GetCount());
}

// ---- the code dump ----

Zu_ExprOpList* s_functionBody = nullptr;

// The callback receives no context of its own, so the test passes the body through s_functionBody.
// Returning false makes the dump write "null Function".
bool ResolveProbeFunction(const Zu_ExprOp& op, Zu_ExprDumpFunction& info)
{
    if (!op.op_val.ToObject())
        return false;
    info.name = "inner";
    info.bodyName = "inner body";
    // Only a pointer is handed over, so the body must outlive the dump.
    info.body = s_functionBody;
    return true;
}

TEST(ExprDump, WritesEachOperationWithItsFields)
{
    Zu_ExprOpList body;
    body.PushBack(MakeOp(ZUEXPR_RV_RETURN, 1, 0));

    Zu_Object* function = new Zu_Object;
    function->AddRef();
    Zu_ExprOpList list;
    Zu_ExprOp* op = list.PushBack(MakeOp(ZUEXPR_OP_STRING, 0, 0));
    op->op_val.Set(Zu_XString("abc"));
    op = list.PushBack(MakeOp(ZUEXPR_OP_VAR, 1, 9));
    op->op_val.Set(Zu_XString("x"));
    op = list.PushBack(MakeOp(ZUEXPR_OP_ADD, 2, 0));
    op->op_val.Set(int32_t(2));
    list.PushBack(MakeOp(ZUEXPR_OP_TRUE, 0, 0));
    list.PushBack(MakeOp(ZUEXPR_RV_JUMP, 0, 12));
    list.PushBack(MakeOp(ZUEXPR_RV_RETURN, 1, 5));
    op = list.PushBack(MakeOp(ZUEXPR_RV_STRICT_TYPE_V, 2, 0));
    op->op_val.Set(Zu_XString("Number"));
    list.PushBack(MakeOp(ZUEXPR_MASK_SS_POP, 0, 0));
    // Without an object the resolver returns false, and the line then shows no op_pos either.
    list.PushBack(MakeOp(ZUEXPR_RV_FUNCTION, 0, 1));  // no function object
    op = list.PushBack(MakeOp(ZUEXPR_RV_FUNCTION, 0, 1));
    op->op_val.SetObjectValue(function, 0);
    // No row has this code, so the dump falls back to the number in decimal and hex (30583 and
    // 7777).
    list.PushBack(MakeOp(0x7777, 3, 4));

    // Set only around the dump call and cleared after it, since body is a local that ends with
    // this test.
    s_functionBody = &body;
    Zu_XString out;
    ZuExprDumpOps(out, "main", list, 0, ResolveProbeFunction);
    s_functionBody = nullptr;

    // Which fields appear depends on the opcode: STRING shows its value alone, JUMP its target
    // alone, ADD all three. The body of a resolved function follows its own line, indented four
    // spaces further and numbered from 0, after which the outer numbering goes on at 10.
    const char* expected =
        "    Dump Script : main\n"
        "       0: ZUEXPR_OP_STRING (op_val=abc)\n"
        "       1: ZUEXPR_OP_VAR (op_val=x), (op_idx=1)\n"
        "       2: ZUEXPR_OP_ADD (op_val=2), (op_idx=2), (op_pos=0)\n"
        "       3: ZUEXPR_OP_TRUE\n"
        "       4: ZUEXPR_RV_JUMP (op_pos=12)\n"
        "       5: ZUEXPR_RV_RETURN  (op_idx=1), (op_pos=5)\n"
        "       6: ZUEXPR_RV_STRICT_TYPE_V (op_val=Number), (op_pos=2), (op_pos=0)\n"
        "       7: ZUEXPR_MASK_SS_POP\n"
        "       8: ZUEXPR_RV_FUNCTION : null Function\n"
        "       9: ZUEXPR_RV_FUNCTION (op_pos=1) : inner\n"
        "        Dump Script : inner body\n"
        "           0: ZUEXPR_RV_RETURN  (op_idx=1), (op_pos=0)\n"
        "      10: UNKNOWN_OP(30583,7777) (op_val=undefined), (op_pos=3), (op_pos=4)\n";
    EXPECT_STREQ(expected, (const char*)out);

    // Without a resolver every function reads as null.
    Zu_XString one;
    // Record 9 does hold a function object, so the null text comes from the missing resolver. A
    // single operation is written without index or line break.
    ZuExprDumpOp(one, *list.GetItem(9), nullptr);
    EXPECT_STREQ("ZUEXPR_RV_FUNCTION : null Function", (const char*)one);
    // Clears the list first, so its reference to the function is gone before the test releases its
    // own.
    list.Clear();
    function->Release();
}

}  // namespace
