// Zu_ExprCompiler: the single-pass operator-stack compiler from expression tokens to postfix
// operations: name resolution to block and local slots, literal folding, && || ?: as jumps,
// calls, indexes, array and object literals.
#include <cstring>
#include <vector>

#include "ScriptLib/compile/Zu_CompileInternal.h"
#include "ScriptLib/compile/Zu_ExprOp.h"
#include "ScriptLib/compile/Zu_ParseUtil.h"
#include "ScriptLib/run/Zu_ScriptModule.h"
#include "foundation/Zu_Status.h"
#include "object/Zu_TypedArray.h"
#include "platform/Zu_StackSpace.h"
#include "value/Zu_Variant.h"

thread_local int Zu_CompileDepth::s_depth = 0;
thread_local int Zu_CompileDepth::s_records = 0;
thread_local bool Zu_CompileDepth::s_outOfMemory = false;
thread_local bool Zu_CompileDepth::s_stackShort = false;

bool Zu_CompileDepth::Enter() noexcept
{
    if (s_depth >= kZuMaxCompileDepth)
        return false;
    // Nested compiles (function bodies, includes) share the thread's stack: keep a margin.
    size_t left = ZuStackSpaceLeft();
    if (left != 0 && left < 128 * 1024) {
        s_stackShort = true;
        return false;
    }
    ++s_depth;
    return true;
}

namespace {

thread_local Zu_ExprOp s_sinkOp;  // written instead of a record the pool could not give

// One pending operator and the operation count when it was met.
struct OpEntry {
    int32_t op;
    int32_t count;
};
typedef Zu_PodArrayT<OpEntry> OpStack;

bool IsClosingToken(int tok)
{
    return tok == ZUEXPR_MASK_SS_POP || tok == ZUEXPR_OP_POPBRACKET || tok == ZUEXPR_OP_POPBRACE;
}

bool IsTerminator(int tok)
{
    return IsClosingToken(tok) || tok == ZUEXPR_RV_SEMICOL || tok == ZUEXPR_RV_COMMA ||
           tok == ZUEXPR_OP_COLON;
}

// Operators that only ever stand before their operand.
bool IsUnaryOnly(int tok)
{
    return tok == ZUEXPR_OP_NOT || tok == ZUEXPR_OP_BNOT || tok == ZUEXPR_OP_NEW ||
           tok == ZUEXPR_OP_DELETE || tok == ZUEXPR_OP_VOID || tok == ZUEXPR_OP_TYPEOF;
}

bool IsFoldingFamily(int code)
{
    int family = ZuExprOpFamily(code);
    return family == 0x3300 || family == 0x3400 || family == 0x3500 || family == 0x3600;
}

int32_t ReduceOperators(Zu_ParseUtil& pu, OpStack& stack, int level);

}  // namespace

// ---- shared with the statement compiler ----

Zu_ExprOp* ZuEmitOp(Zu_ParseUtil& pu, int code, int idx, int32_t pos)
{
    Zu_ExprOp* op = pu.m_pList->PushBack();
    if (!op) {
        Zu_CompileDepth::s_outOfMemory = true;
        op = &s_sinkOp;
        op->op_val.Reset();
    }
    op->opcode = int16_t(code);
    op->op_idx = int16_t(idx);
    op->op_pos = pos;
    return op;
}

void ZuTakeToken(Zu_ParseUtil& pu, int len)
{
    pu.m_nPos += len;
    pu.m_nTakenLine = pu.m_nLine;
}

Zu_ExprOp* ZuOpAt(Zu_ParseUtil& pu, int32_t index)
{
    Zu_ExprOp* op = pu.m_pList->GetItem(index);
    return op ? op : &s_sinkOp;
}

namespace {

// True when the operation that ends an operand can be stored into: a name, a member, an index,
// an indexed target written as a call with its indexes (a(i, j) = v on a collection) and, for
// a plain assignment, an array pattern.
bool IsStoreTarget(const Zu_ExprOp* last, bool plainSet)
{
    if (!last)
        return false;
    switch (last->opcode) {
    case ZUEXPR_OP_VAR:
    case ZUEXPR_OP_LOCALVAR:
    case ZUEXPR_OP_BLOCKVAR:
    case ZUEXPR_OP_PROPERTY:
    case ZUEXPR_OP_ARGUMENTS:
        return true;
    case ZUEXPR_OP_ARRAYIDX:
        return !(last->op_idx & 2);
    case ZUEXPR_OP_FUNCCALL:
        return last->op_pos > 0;
    case ZUEXPR_OP_ARRAY_NEW:
        return plainSet;
    default:
        return false;
    }
}

// True when running operations [from, to) may change a variable or member the operands before
// them refer to: a store, an increment, a call, a construction, a delete, or a member or index
// read (a getter may run).
bool MayChangeOperands(Zu_ParseUtil& pu, int32_t from, int32_t to)
{
    for (int32_t i = from; i < to; ++i) {
        const Zu_ExprOp* op = pu.m_pList->GetItem(i);
        if (!op)
            return true;
        const int code = op->opcode;
        const int family = ZuExprOpFamily(code);
        if (family == 0x3600 || family == 0x3B00 || code == ZUEXPR_OP_FUNCCALL || code == ZUEXPR_OP_NEW ||
            code == ZUEXPR_OP_DELETE || code == ZUEXPR_OP_PROPERTY || code == ZUEXPR_OP_ARRAYIDX)
            return true;
    }
    return false;
}

// Binary operators that take the value of both operands.
bool IsValueBinary(int op)
{
    const int family = ZuExprOpFamily(op);
    return family == 0x3300 || family == 0x3400 || (family == 0x3500 && op != ZUEXPR_OP_BNOT) ||
           op == ZUEXPR_OP_XOR || op == ZUEXPR_OP_INSTANCEOF || op == ZUEXPR_OP_IN || op == ZUEXPR_OP_IS;
}

// The operand whose value the operation at index leaves is read at once (ZU_OPIDX_READNOW):
// a name, member or index; through a conditional its branches, through && and || the operand
// the jump may leave.
void ReadOperandNow(Zu_ParseUtil& pu, int32_t index, int depth)
{
    Zu_ExprOp* op = index >= 0 && depth < 64 ? pu.m_pList->GetItem(index) : nullptr;
    if (!op)
        return;
    switch (op->opcode) {
    case ZUEXPR_OP_VAR:
    case ZUEXPR_OP_LOCALVAR:
    case ZUEXPR_OP_BLOCKVAR:
    case ZUEXPR_OP_ARGUMENTS:
    case ZUEXPR_OP_PROPERTY:
    case ZUEXPR_OP_ARRAYIDX:
        op->op_idx = int16_t(op->op_idx | ZU_OPIDX_READNOW);
        break;
    case ZUEXPR_OP_QUESTION:
        ReadOperandNow(pu, op->op_pos - 1, depth + 1);  // the true branch ends at its jump
        ReadOperandNow(pu, index - 1, depth + 1);
        break;
    case ZUEXPR_OP_AND:
    case ZUEXPR_OP_OR:
        for (int32_t j = index - 1; j >= 0; --j) {
            const Zu_ExprOp* jump = pu.m_pList->GetItem(j);
            if (jump && (jump->opcode == ZUEXPR_RV_JUMPZ || jump->opcode == ZUEXPR_RV_JUMPNZ) &&
                jump->op_idx == 0 && jump->op_pos == index + 1) {
                ReadOperandNow(pu, j - 1, depth + 1);
                break;
            }
        }
        break;
    default:
        break;
    }
}

// Emits one stacked operator (folding, delete references, the && and || jump targets). A prefix
// ++ or -- of something that cannot be stored into is ZU_E_BADSTORE. The left operand of a
// binary operator, and the target's value of a compound assignment, are read before a right
// operand that may change them.
int32_t EmitOperator(Zu_ParseUtil& pu, const OpEntry& entry)
{
    const int op = entry.op;
    Zu_ExprOp* last = pu.m_pList->Last();
    if ((op == ZUEXPR_OP_SININC || op == ZUEXPR_OP_SINDEC) && !IsStoreTarget(last, false))
        return ZU_E_BADSTORE;
    if (IsFoldingFamily(op) && last && ZuIsLiteralOp(last->opcode)) {
        last->opcode = int16_t(op);
        last->op_idx = 2;
        last->op_pos = 0;
        return 0;
    }
    if (op == ZUEXPR_OP_QUESTION)
        return 0;  // its operation was written with the conditional
    if (op == ZUEXPR_OP_DELETE && last) {
        if (last->opcode == ZUEXPR_OP_VAR) {
            last->opcode = ZUEXPR_OP_ARRAYIDX;
            last->op_idx = int16_t(last->op_idx | 7);
            last->op_pos = 1;
        } else if (last->opcode == ZUEXPR_OP_PROPERTY) {
            last->opcode = ZUEXPR_OP_ARRAYIDX;
            last->op_idx = int16_t(last->op_idx | 3);
            last->op_pos = 1;
        } else if (last->opcode == ZUEXPR_OP_ARRAYIDX) {
            last->op_idx = int16_t(last->op_idx | 2);
        }
    }
    const int32_t count = ZuListCount(pu);
    bool readTargetFirst = false;
    if (IsValueBinary(op)) {
        if (entry.count > 0 && MayChangeOperands(pu, entry.count, count))
            ReadOperandNow(pu, entry.count - 1, 0);
    } else if (ZuIsAssignOp(op) && op != ZUEXPR_OP_SET) {
        Zu_ExprOp* mark = ZuOpAt(pu, entry.count);
        if (mark->opcode == ZUEXPR_RV_SET_MARK && MayChangeOperands(pu, entry.count + 1, count)) {
            mark->op_idx = 1;
            readTargetFirst = true;
        }
    }
    ZuEmitOp(pu, op, readTargetFirst ? ZU_OPIDX_READNOW : 0, 0);
    if (op == ZUEXPR_OP_AND || op == ZUEXPR_OP_OR)
        ZuOpAt(pu, entry.count)->op_pos = ZuListCount(pu);
    return 0;
}

// Pops and emits the stacked operators that bind at least as tightly as level; a stacked
// assignment waits for the end of the expression (level -1 empties the stack). 0 or the
// failure of an operator.
int32_t ReduceOperators(Zu_ParseUtil& pu, OpStack& stack, int level)
{
    while (stack.GetCount() > 0) {
        const OpEntry top = *stack.GetAtPtr(stack.GetCount() - 1);
        const int topLevel = ZuExprOpLevel(top.op);
        if (topLevel == 1 && level >= 0)
            break;
        if (topLevel < level)
            break;
        stack.RemoveAt(stack.GetCount() - 1);
        if (int32_t status = EmitOperator(pu, top); status != 0)
            return status;
    }
    return 0;
}

// Ends the expression at tok (not taken): pending operators are emitted.
int32_t EndExpression(Zu_ParseUtil& pu, OpStack& stack, int tok)
{
    if (int32_t status = ReduceOperators(pu, stack, -1); status != 0)
        return status;
    pu.m_nLastToken = tok;
    return 0;
}

// The slot of name among the open block names, newest first; -1 when none.
int32_t FindBlockName(const Zu_ParseUtil& pu, const Zu_XString& name)
{
    for (int32_t i = pu.m_blockNames.GetCount() - 1; i >= 0; --i) {
        if (zu_nullstrcmp(pu.m_blockNames.GetAt(i), name) == 0)
            return i;
    }
    return -1;
}

}  // namespace

// ---- identifiers and literals ----

namespace {

int32_t CompileIdentifier(Zu_ScriptModule& module, Zu_ParseUtil& pu, const Zu_XString& name, int mode)
{
    int32_t slot = FindBlockName(pu, name);
    if (slot >= 0) {
        ZuEmitOp(pu, ZUEXPR_OP_BLOCKVAR, 0, slot)->op_val.AssignString(name);
        return 0;
    }
    const Zu_ScriptLocalTable* locals = module.GetLocalTable();
    slot = locals ? locals->FindIndex(name) : -1;
    if (slot >= 0) {
        ZuEmitOp(pu, ZUEXPR_OP_LOCALVAR, 0, slot)->op_val.AssignString(name);
        return 0;
    }
    if (zu_nullstrcmp(name, "eval") == 0) {
        pu.m_nUsesEval = 1;
    } else if (zu_nullstrcmp(name, "arguments") == 0) {
        pu.m_nUsesArguments = 1;
        ZuEmitOp(pu, ZUEXPR_OP_ARGUMENTS, 0, 0)->op_val.AssignString(name);
        return 0;
    }
    if (mode == 1) {
        slot = module.DeclareLocal(name, 0);
        if (slot < 0)
            return ZU_E_NOTAVAILABLE;
        ZuEmitOp(pu, ZUEXPR_OP_LOCALVAR, 0, slot)->op_val.AssignString(name);
    } else if (mode == 2) {
        slot = pu.m_blockNames.Add(name);
        if (slot < 0)
            return ZU_E_NOTAVAILABLE;
        ZuEmitOp(pu, ZUEXPR_RV_LET, 0, slot)->op_val.AssignString(name);
        ZuEmitOp(pu, ZUEXPR_OP_BLOCKVAR, 0, slot)->op_val.AssignString(name);
    } else {
        ZuEmitOp(pu, ZUEXPR_OP_VAR, 0, 0)->op_val.AssignString(name);
    }
    return 0;
}

// A literal token at the position (taken).
void CompileLiteral(Zu_ParseUtil& pu, int tok, int len)
{
    Zu_ExprOp* op = ZuEmitOp(pu, tok, 0, 0);
    switch (tok) {
    case ZUEXPR_OP_TRUE:
        op->op_val.AssignBoolean(1);
        break;
    case ZUEXPR_OP_FALSE:
        op->op_val.AssignBoolean(0);
        break;
    case ZUEXPR_OP_NULL:
        op->op_val.AssignNull();
        break;
    case ZUEXPR_OP_STRING:
        op->op_val.AssignString(ZuTokenText(pu, len).UnQuoteStr(true));
        break;
    default:  // ZUEXPR_OP_NUMBER
        pu.GetNumberValue(op->op_val);
        break;
    }
    ZuTakeToken(pu, len);
}

// A regular-expression literal from the "/" at the position.
int32_t CompileRegExp(Zu_ParseUtil& pu)
{
    const int32_t valid = pu.GetValidLength();
    int len = Zu_ParseUtil::FindRegExpEnd(pu.m_pSource + pu.m_nPos, valid - pu.m_nPos);
    if (len < 0)
        return ZU_E_REGEXPSYNTAX;
    if (pu.m_nPos + len >= valid && valid < pu.m_nLength) {
        pu.m_nPos = valid;  // the literal runs into a malformed byte
        return ZU_E_INVALIDCHAR;
    }
    ZuEmitOp(pu, ZUEXPR_OP_REGEXP, 0, 0)->op_val.AssignString(ZuTokenText(pu, len));
    ZuTakeToken(pu, len);
    return 0;
}

bool IsTypeWordOperand(int tok)
{
    return tok == ZUEXPR_RV_BOOLEAN || tok == ZUEXPR_RV_DOUBLE || tok == ZUEXPR_RV_INT ||
           tok == ZUEXPR_RV_UINT || tok == ZUEXPR_RV_DECIMAL || tok == ZUEXPR_RV_STRING;
}

bool IsRejectedTypeWord(int tok)
{
    return tok == ZUEXPR_RV_BYTE || tok == ZUEXPR_RV_CHAR || tok == ZUEXPR_RV_ENUM ||
           tok == ZUEXPR_RV_FLOAT || tok == ZUEXPR_RV_VOID;
}

}  // namespace

// ---- brackets ----

namespace {

// ( expression ) where an operand is expected; the "(" is taken.
int32_t CompileParenthesised(Zu_ScriptModule& module, Zu_ParseUtil& pu)
{
    const int32_t before = ZuListCount(pu);
    int32_t status = module.CompileExpression(pu, 0);
    if (status != 0 || ZuListCount(pu) == before)
        return ZU_E_SYNTAX;
    if (pu.m_nLastToken != ZUEXPR_MASK_SS_POP)
        return ZU_E_EXPECTRPAREN;
    ZuTakeToken(pu, 1);
    return 0;
}

// Comma-separated values up to and with the token close (else code); their number in count,
// the list size before the last value in lastStart. A value that a later one may change is read
// at once, so that the values keep their order.
int32_t CompileValueList(Zu_ScriptModule& module, Zu_ParseUtil& pu, int close, int32_t code, int32_t& count,
                         int32_t& lastStart)
{
    Zu_IntArrayBase starts;
    for (;;) {
        lastStart = ZuListCount(pu);
        if (starts.Add(lastStart) < 0)
            return ZU_E_NOTAVAILABLE;
        int32_t status = ZuCompileValue(module, pu);
        if (status != 0)
            return status;
        ++count;
        if (pu.m_nLastToken == ZUEXPR_RV_COMMA) {
            ZuTakeToken(pu, 1);
            continue;
        }
        if (pu.m_nLastToken != close)
            return code;
        ZuTakeToken(pu, 1);
        break;
    }
    int32_t end = ZuListCount(pu);
    bool changes = false;
    for (int32_t i = starts.GetCount() - 1; i >= 0; --i) {
        const int32_t start = starts.GetAt(i);
        if (changes)
            ReadOperandNow(pu, end - 1, 0);
        changes = changes || MayChangeOperands(pu, start, end);
        end = start;
    }
    return 0;
}

// The argument list of a call; the "(" is taken.
int32_t CompileArguments(Zu_ScriptModule& module, Zu_ParseUtil& pu, int32_t& argCount)
{
    argCount = 0;
    int len = 0;
    int tok = pu.NextToken(&len);
    if (tok < 0)
        return tok;
    if (tok == ZUEXPR_MASK_SS_POP) {
        ZuTakeToken(pu, len);
        return 0;
    }
    int32_t lastStart = 0;
    return CompileValueList(module, pu, ZUEXPR_MASK_SS_POP, ZU_E_EXPECTCOMMA, argCount, lastStart);
}

// The indexes of a[...]; the "[" is taken.
int32_t CompileIndex(Zu_ScriptModule& module, Zu_ParseUtil& pu)
{
    int32_t indexCount = 0;
    int32_t before = 0;
    int32_t status =
        CompileValueList(module, pu, ZUEXPR_OP_POPBRACKET, ZU_E_EXPECTRBRACKET, indexCount, before);
    if (status != 0)
        return status;
    Zu_ExprOp* last = pu.m_pList->Last();
    if (indexCount == 1 && ZuListCount(pu) == before + 1 && last &&
        (last->opcode == ZUEXPR_OP_NUMBER || last->opcode == ZUEXPR_OP_STRING)) {
        last->opcode = ZUEXPR_OP_ARRAYIDX;
        last->op_idx = 1;
        last->op_pos = 1;
    } else {
        ZuEmitOp(pu, ZUEXPR_OP_ARRAYIDX, 0, indexCount);
    }
    return 0;
}

// The array literal whose operations begin at start has just been compiled; atoms are its own
// element markers. Followed by "=" or "in" it is a pattern: its elements, nested literals' too,
// stay assignment targets (op_pos 1). Otherwise each element that leaves a reference is read
// where it stands (op_pos 3), so that a later element's side effects cannot change what an
// earlier one read.
static void MarkArrayElementLoads(Zu_ParseUtil& pu, int32_t start, const std::vector<int32_t>& atoms)
{
    int len = 0;
    const int next = ZuPeek(pu, len);
    if (next == ZUEXPR_OP_SET || next == ZUEXPR_OP_IN) {
        for (int32_t i = start, end = ZuListCount(pu); i < end; ++i) {
            Zu_ExprOp* op = pu.m_pList->GetItem(i);
            if (op->opcode == ZUEXPR_OP_ARRAYATOM && op->op_pos == 3)
                op->op_pos = 1;
        }
        return;
    }
    for (int32_t i : atoms) {
        Zu_ExprOp* op = pu.m_pList->GetItem(i);
        if (op->op_pos != 1)
            continue;
        switch (pu.m_pList->GetItem(i - 1)->opcode) {  // elements that leave a reference
        case ZUEXPR_OP_VAR:
        case ZUEXPR_OP_LOCALVAR:
        case ZUEXPR_OP_BLOCKVAR:
        case ZUEXPR_OP_ARGUMENTS:
        case ZUEXPR_OP_PROPERTY:
        case ZUEXPR_OP_ARRAYIDX:
            op->op_pos = 3;
            break;
        default:
            break;
        }
    }
}

// An array literal (or a declaration pattern); the "[" is taken.
int32_t CompileArrayLiteral(Zu_ScriptModule& module, Zu_ParseUtil& pu, int stop)
{
    const int elementStop = stop >= 1 && stop <= 3 ? stop + 4 : (stop >= 5 && stop <= 7 ? stop : 0);
    const int32_t start = ZuListCount(pu);
    std::vector<int32_t> atoms;
    int len = 0;
    int tok = pu.NextToken(&len);
    if (tok < 0)
        return tok;
    int32_t count = 0;
    if (tok == ZUEXPR_OP_POPBRACKET) {
        ZuTakeToken(pu, len);
    } else {
        for (;;) {
            const int32_t before = ZuListCount(pu);
            int32_t status = module.CompileExpression(pu, elementStop);
            if (status != 0)
                return status;
            // At the end of the text the last token stays the comma just taken: stop there.
            if (ZuListCount(pu) == before && pu.m_nPos >= pu.m_nLength)
                return ZU_E_EXPECTRBRACKET;
            // An element that ends in a call (or a conditional, whose branch may) is a value
            // (op_pos 2): the call runs now. Any other stays unloaded until the array is made,
            // so that a pattern's elements remain assignment targets.
            int32_t present = ZuListCount(pu) != before ? 1 : 0;
            if (const Zu_ExprOp* last = pu.m_pList->Last(); present && last &&
                (last->opcode == ZUEXPR_OP_FUNCCALL || last->opcode == ZUEXPR_OP_QUESTION))
                present = 2;
            atoms.push_back(ZuListCount(pu));
            ZuEmitOp(pu, ZUEXPR_OP_ARRAYATOM, count, present);
            ++count;
            if (pu.m_nLastToken == ZUEXPR_RV_COMMA) {
                ZuTakeToken(pu, 1);
                continue;
            }
            if (pu.m_nLastToken != ZUEXPR_OP_POPBRACKET)
                return ZU_E_EXPECTARRAYCOMMA;
            ZuTakeToken(pu, 1);
            break;
        }
    }
    ZuEmitOp(pu, ZUEXPR_OP_ARRAY_NEW, count, 0);
    if (elementStop == 0)
        MarkArrayElementLoads(pu, start, atoms);
    return 0;
}

// An object literal; the "{" is taken.
int32_t CompileObjectLiteral(Zu_ScriptModule& module, Zu_ParseUtil& pu)
{
    int32_t count = 0;
    for (;;) {
        int len = 0;
        int tok = pu.NextToken(&len);
        if (tok < 0)
            return tok;
        if (tok == ZUEXPR_OP_POPBRACE) {
            ZuTakeToken(pu, len);
            break;
        }
        Zu_XString name;
        int memberOp = 0;
        bool isFunction = false;
        if (tok == ZUEXPR_OP_NUMBER) {
            name = ZuTokenText(pu, len);
            memberOp = ZUEXPR_OP_PROP_NUM;
            ZuTakeToken(pu, len);
        } else if (tok == ZUEXPR_OP_STRING) {
            name = ZuTokenText(pu, len).UnQuoteStr(true);
            memberOp = ZUEXPR_OP_PROP_STR;
            ZuTakeToken(pu, len);
        } else if (tok == ZUEXPR_OP_VAR) {
            name = ZuNameText(pu, len);
            memberOp = ZUEXPR_OP_PROP_VAR;
            int accessor = 0, nextLen = 0;
            const int next = ZuAccessorWord(pu, name, len, accessor, nextLen);
            if (next < 0)
                return next;
            if (!accessor) {
                ZuTakeToken(pu, len);
            } else if (next == ZUEXPR_OP_PAREN) {
                isFunction = true;  // a method named get or set: compiled from its name on
            } else if (next == ZUEXPR_OP_VAR) {
                name = ZuNameText(pu, nextLen);
                memberOp = accessor == 1 ? ZUEXPR_OP_PROP_GET : ZUEXPR_OP_PROP_SET;
                isFunction = true;
            } else if (next != ZUEXPR_OP_COLON) {
                return ZU_E_EXPECTIDENT;  // "get: value" and "set: value" are plain members
            }
        } else {
            return ZU_E_BADNUMBER;
        }

        if (isFunction) {
            int32_t status = module.CompileFunction(pu, 1);
            if (status != 0)
                return status;
            tok = pu.NextToken(&len);
            if (tok < 0)
                return tok;
        } else {
            tok = pu.NextToken(&len);
            if (tok < 0)
                return tok;
            if (tok != ZUEXPR_OP_COLON)
                return ZU_E_EXPECTCOLON;
            ZuTakeToken(pu, len);
            int32_t status = ZuCompileValue(module, pu);
            if (status != 0)
                return status;
            tok = pu.m_nLastToken;
            len = 1;
        }
        ZuEmitOp(pu, memberOp, count, 0)->op_val.AssignString(pu.ShareName(name));
        ++count;
        if (tok == ZUEXPR_RV_COMMA) {
            ZuTakeToken(pu, len);
            continue;
        }
        if (tok != ZUEXPR_OP_POPBRACE)
            return ZU_E_EXPECTRBRACE;
        ZuTakeToken(pu, len);
        break;
    }
    ZuEmitOp(pu, ZUEXPR_OP_OBJ_NEW, count, 0);
    return 0;
}

// The branches of a conditional; the "?" is taken and stacked. The false branch runs to the
// end of the whole expression, whose last token it sets.
int32_t CompileConditional(Zu_ScriptModule& module, Zu_ParseUtil& pu)
{
    const int32_t jumpFalse = ZuListCount(pu);
    ZuEmitOp(pu, 0, 0, 0);
    int32_t status = ZuCompileValue(module, pu);
    if (status != 0)
        return status;
    if (pu.m_nLastToken != ZUEXPR_OP_COLON)
        return ZU_E_EXPECTCOLON;
    const int32_t jumpEnd = ZuListCount(pu);
    Zu_ExprOp* jz = ZuOpAt(pu, jumpFalse);
    jz->opcode = ZUEXPR_RV_JUMPZ;
    jz->op_idx = 1;
    jz->op_pos = jumpEnd + 1;
    ZuEmitOp(pu, 0, 0, 0);
    ZuTakeToken(pu, 1);
    status = ZuCompileValue(module, pu);
    if (status != 0)
        return status;
    Zu_ExprOp* jump = ZuOpAt(pu, jumpEnd);
    jump->opcode = ZUEXPR_RV_JUMP;
    jump->op_pos = ZuListCount(pu);
    ZuEmitOp(pu, ZUEXPR_OP_QUESTION, 0, jumpEnd);
    return 0;
}

}  // namespace

// ---- the expression ----

int32_t Zu_ScriptModule::CompileExpression(Zu_ParseUtil& pu, int stop)
{
    if (!pu.m_pSource || pu.m_nPos >= pu.m_nLength)
        return 0;
    Zu_CompileDepth depth;
    if (!depth.Ok())
        return ZU_E_SYNTAX;

    const int declMode = stop >= 1 && stop <= 3 ? stop : (stop >= 5 && stop <= 7 ? stop - 4 : 0);
    OpStack stack;
    int prev = 0;
    for (;;) {
        int len = 0;
        const int tok = pu.NextToken(&len);
        if (tok < 0)
            return tok;
        const bool expectOperand = prev == 0 || ZuIsOperatorToken(prev);

        if (stop == -ZUEXPR_OP_BRACE) {
            if (tok == ZUEXPR_OP_VOID) {
                ZuTakeToken(pu, len);
                return EndExpression(pu, stack, ZUEXPR_RV_VOID);
            }
            if (tok == ZUEXPR_OP_BRACE && !expectOperand)
                return EndExpression(pu, stack, tok);
        }
        if (tok == 0) {
            if (prev != 0 && expectOperand)
                return ZU_E_SYNTAX;
            return EndExpression(pu, stack, 0);
        }
        if (IsTerminator(tok)) {
            if (prev != 0 && expectOperand)
                return ZU_E_SYNTAX;
            return EndExpression(pu, stack, tok);
        }

        if (expectOperand) {
            int32_t status = 0;
            int next = tok;
            switch (tok) {
            case ZUEXPR_OP_TRUE:
            case ZUEXPR_OP_FALSE:
            case ZUEXPR_OP_NULL:
            case ZUEXPR_OP_STRING:
            case ZUEXPR_OP_NUMBER:
                CompileLiteral(pu, tok, len);
                break;
            case ZUEXPR_OP_VAR: {
                Zu_XString name = ZuNameText(pu, len);
                ZuTakeToken(pu, len);
                status = CompileIdentifier(*this, pu, name, declMode);
                break;
            }
            case ZUEXPR_OP_THIS:
                ZuEmitOp(pu, ZUEXPR_OP_THIS, 0, 0);
                ZuTakeToken(pu, len);
                break;
            case ZUEXPR_OP_SUPER:
                if (pu.m_nSuperState == -2)
                    return ZU_E_NOSUPERCLASS;
                if (pu.m_nSuperState >= 1)
                    return ZU_E_SUPEROUTSIDE;
                if (pu.m_nSuperState == 0)
                    pu.m_nSuperState = 1;
                ZuEmitOp(pu, ZUEXPR_OP_SUPER, 0, 0);
                ZuTakeToken(pu, len);
                break;
            case ZUEXPR_RV_FUNCTION: {
                ZuTakeToken(pu, len);
                const int32_t at = ZuListCount(pu);
                status = CompileFunction(pu, 1);
                // op_idx 1: a function expression, whose name (when it has one) its body sees.
                if (status == 0)
                    ZuOpAt(pu, at)->op_idx = 1;
                next = ZUEXPR_OP_POPBRACE;
                break;
            }
            case ZUEXPR_OP_DIV:
            case ZUEXPR_OP_DIVSET:  // a literal whose pattern begins with "="
                status = CompileRegExp(pu);
                next = ZUEXPR_OP_REGEXP;
                break;
            case ZUEXPR_OP_PAREN:
                ZuTakeToken(pu, len);
                status = CompileParenthesised(*this, pu);
                next = ZUEXPR_MASK_SS_POP;
                break;
            case ZUEXPR_OP_BRACKET:
                ZuTakeToken(pu, len);
                status = CompileArrayLiteral(*this, pu, stop);
                if (status == 0 && declMode != 0 && stop <= 3)
                    return EndExpression(pu, stack, ZUEXPR_OP_POPBRACKET);
                next = ZUEXPR_OP_POPBRACKET;
                break;
            case ZUEXPR_OP_BRACE:
                ZuTakeToken(pu, len);
                status = CompileObjectLiteral(*this, pu);
                next = ZUEXPR_OP_POPBRACE;
                break;
            case ZUEXPR_OP_ADD:
            case ZUEXPR_OP_MIN:
            case ZUEXPR_OP_NOT:
            case ZUEXPR_OP_BNOT:
            case ZUEXPR_OP_SININC:
            case ZUEXPR_OP_SINDEC:
            case ZUEXPR_OP_NEW:
            case ZUEXPR_OP_DELETE:
            case ZUEXPR_OP_VOID:
            case ZUEXPR_OP_TYPEOF: {
                // A prefix operator waits for its operand: nothing stacked before it is reduced.
                next = tok == ZUEXPR_OP_ADD ? ZUEXPR_OP_SINPOS : tok == ZUEXPR_OP_MIN ? ZUEXPR_OP_SINNEG : tok;
                if (stack.Add(OpEntry{next, ZuListCount(pu)}) < 0)
                    return ZU_E_NOTAVAILABLE;
                ZuTakeToken(pu, len);
                break;
            }
            default:
                if (IsTypeWordOperand(tok)) {
                    ZuEmitOp(pu, tok, 0, 0)->op_val.AssignString(ZuTokenText(pu, len));
                    ZuTakeToken(pu, len);
                    break;
                }
                if (IsRejectedTypeWord(tok))
                    return ZU_E_EXPECTSEMICOLON;
                if (ZuIsOperatorToken(tok))
                    return ZU_E_SYNTAX;
                return ZU_E_EXPECTSEMICOLON;
            }
            if (status != 0)
                return status;
            prev = next;
            continue;
        }

        // An operand has just been completed.
        if (tok == ZUEXPR_OP_PAREN) {
            if (prev == ZUEXPR_OP_SUPER && pu.m_nSuperState < 0)
                return ZU_E_BADSUPER;
            Zu_ExprOp* last = pu.m_pList->Last();
            if (last && (last->opcode == ZUEXPR_OP_VAR || last->opcode == ZUEXPR_OP_PROPERTY))
                last->op_idx = 1;
            else
                ZuEmitOp(pu, ZUEXPR_RV_MAKEDELAY, 0, 0);
            ZuTakeToken(pu, len);
            int32_t argCount = 0;
            int32_t status = CompileArguments(*this, pu, argCount);
            if (status != 0)
                return status;
            ZuEmitOp(pu, ZUEXPR_OP_FUNCCALL, 0, argCount);
            // A pending new takes this argument list as its own: new X(a).m() constructs X
            // first, and a later call, index or member applies to the new object.
            if (stack.GetCount() > 0 && stack.GetAtPtr(stack.GetCount() - 1)->op == ZUEXPR_OP_NEW) {
                const OpEntry entry = *stack.GetAtPtr(stack.GetCount() - 1);
                stack.RemoveAt(stack.GetCount() - 1);
                if (int32_t status = EmitOperator(pu, entry); status != 0)
                    return status;
            }
            prev = ZUEXPR_MASK_SS_POP;
            continue;
        }
        if (tok == ZUEXPR_OP_BRACKET) {
            if (prev != ZUEXPR_OP_VAR && !IsClosingToken(prev) && prev != ZUEXPR_OP_THIS &&
                prev != ZUEXPR_OP_SUPER)
                return ZU_E_SYNTAX;
            ZuTakeToken(pu, len);
            int32_t status = CompileIndex(*this, pu);
            if (status != 0)
                return status;
            prev = ZUEXPR_OP_POPBRACKET;
            continue;
        }
        if (!ZuIsOperatorToken(tok) || IsUnaryOnly(tok)) {
            // Another operand (or a "{", a keyword, a prefix-only operator): on a later line it
            // starts the next statement.
            if (pu.m_nLine > pu.m_nTakenLine)
                return EndExpression(pu, stack, tok);
            return ZU_E_EXPECTSEMICOLON;
        }

        int op = tok;
        if (op == ZUEXPR_OP_SININC)
            op = ZUEXPR_OP_SININC2;
        else if (op == ZUEXPR_OP_SINDEC)
            op = ZUEXPR_OP_SINDEC2;
        const bool postfix = op == ZUEXPR_OP_SININC2 || op == ZUEXPR_OP_SINDEC2;
        if (postfix) {
            // Binds to the operand just completed, before a prefix operator waiting for it
            // (-x++ is -(x++)); the operand must be a store target.
            const OpEntry* top = stack.GetCount() > 0 ? stack.GetAtPtr(stack.GetCount() - 1) : nullptr;
            if ((top && (top->op == ZUEXPR_OP_SININC2 || top->op == ZUEXPR_OP_SINDEC2)) ||
                !IsStoreTarget(pu.m_pList->Last(), false))
                return ZU_E_BADSTORE;
        } else if (stack.GetCount() > 0) {
            if (int32_t status = ReduceOperators(pu, stack, ZuExprOpLevel(op)); status != 0)
                return status;
        }
        if (stop < 0 && op == -stop)
            return EndExpression(pu, stack, tok);
        if (op == ZUEXPR_OP_DOT) {
            if (prev == ZUEXPR_OP_SUPER && pu.m_nSuperState == 1)
                return ZU_E_BADSUPER;
            ZuTakeToken(pu, len);
            int nameLen = 0;
            int nameTok = pu.NextToken(&nameLen);
            if (nameTok < 0)
                return nameTok;
            if (nameTok != ZUEXPR_OP_VAR)
                return ZU_E_EXPECTIDENT;
            Zu_XString name = ZuNameText(pu, nameLen);
            if (zu_nullstrcmp(name, "eval") == 0)
                return ZU_E_BADEVAL;
            ZuEmitOp(pu, ZUEXPR_OP_PROPERTY, 0, 0)->op_val.AssignString(pu.ShareName(name));
            ZuTakeToken(pu, nameLen);
            prev = ZUEXPR_OP_VAR;
            continue;
        }
        if (ZuIsAssignOp(op)) {
            if (prev == ZUEXPR_OP_THIS)
                return ZU_E_ASSIGNTHIS;
            if (prev == ZUEXPR_OP_SUPER || !IsStoreTarget(pu.m_pList->Last(), op == ZUEXPR_OP_SET))
                return ZU_E_BADSTORE;
        }
        if (stack.Add(OpEntry{op, ZuListCount(pu)}) < 0)
            return ZU_E_NOTAVAILABLE;
        ZuTakeToken(pu, len);
        if (op == ZUEXPR_OP_QUESTION) {
            int32_t status = CompileConditional(*this, pu);
            if (status != 0)
                return status;
            return EndExpression(pu, stack, pu.m_nLastToken);
        }
        if (op == ZUEXPR_OP_AND)
            ZuEmitOp(pu, ZUEXPR_RV_JUMPZ, 0, 0);
        else if (op == ZUEXPR_OP_OR)
            ZuEmitOp(pu, ZUEXPR_RV_JUMPNZ, 0, 0);
        else if (ZuIsAssignOp(op))
            ZuEmitOp(pu, ZUEXPR_RV_SET_MARK, 0, 0);
        if (!postfix)
            prev = op;  // after a postfix operator the operand before it stays the previous token
    }
}

void Zu_ScriptModule::DiscardExpressionValue(Zu_ParseUtil& pu)
{
    Zu_ExprOpList& list = *pu.m_pList;
    for (int32_t i = list.GetCount() - 1; i >= 0; --i) {
        Zu_ExprOp* op = list.GetItem(i);
        if (!op || op->opcode == ZUEXPR_RV_LINEMARK)
            continue;
        const int code = op->opcode;
        const int family = ZuExprOpFamily(code);
        if (code == ZUEXPR_OP_FUNCCALL || family == 0x3400 || family == 0x3600 || family == 0x3A00 ||
            family == 0x3B00) {
            op->op_idx = int16_t(op->op_idx | 1);
        } else if (family == 0x3300) {
            if (!(op->op_idx & 4))
                ZuEmitOp(pu, ZUEXPR_RV_STACKPOP, 1, 0);
        } else if (family == 0x3200 || family == 0x3500 || family == 0x3700 || family == 0x3900 ||
                   ZuExprOpClass(code) == ZU_EXPR_CLASS_OPERAND) {
            ZuEmitOp(pu, ZUEXPR_RV_STACKPOP, 1, 0);
        } else if (code == ZUEXPR_RV_FUNCTION && op->op_pos == 1) {
            ZuEmitOp(pu, ZUEXPR_RV_STACKPOP, 1, 0);
        }
        return;
    }
}
