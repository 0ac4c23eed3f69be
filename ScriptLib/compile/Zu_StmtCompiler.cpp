// Zu_StmtCompiler: statements to operations: the statement loop and its contexts, line marks,
// labels, break and continue, declarations, if, while, do, for and for-in, return, throw, with.
// Switch, case, default, try and include are in Zu_SwitchTryCompiler.cpp.
#include <cstring>
#include <vector>

#include "ScriptLib/compile/Zu_CompileInternal.h"
#include "ScriptLib/compile/Zu_ExprOp.h"
#include "ScriptLib/compile/Zu_ParseUtil.h"
#include "ScriptLib/run/Zu_ScriptModule.h"
#include "foundation/Zu_Status.h"
#include "platform/Zu_Platform.h"
#include "value/Zu_Variant.h"

// Defined in Zu_SwitchTryCompiler.cpp.
int32_t ZuCompileSwitch(Zu_ScriptModule& module, Zu_ParseUtil& pu);
int32_t ZuCompileCase(Zu_ScriptModule& module, Zu_ParseUtil& pu);
int32_t ZuCompileDefault(Zu_ScriptModule& module, Zu_ParseUtil& pu);
int32_t ZuCompileTry(Zu_ScriptModule& module, Zu_ParseUtil& pu);
int32_t ZuCompileInclude(Zu_ScriptModule& module, Zu_Object* compileContext, Zu_ParseUtil& pu);
int32_t ZuCompileExpressionListFor(Zu_ScriptModule& module, Zu_ParseUtil& pu, bool forCase);

namespace {

typedef Zu_ParseUtil::StatementContext Context;

// True when the token just peeked stands on a later line than the last token taken.
bool OnLaterLine(const Zu_ParseUtil& pu) { return pu.m_nLine > pu.m_nTakenLine; }

// The kinds whose body is exactly one statement. CompileStatements looks at the innermost open
// context with this test after a statement ends, and returns to CompileBody when it holds. With,
// switch, try and plain blocks are left out because their own braces delimit them, so the
// statement loop keeps going inside them.
bool IsBodyKind(int kind)
{
    return kind == ZUEXPR_RV_IF || kind == ZUEXPR_RV_ELSE || kind == ZUEXPR_RV_DO ||
           kind == ZUEXPR_RV_WHILE || kind == ZUEXPR_RV_FOR;
}

// The statements that have a continue target. CompileBreak also accepts a switch, and a plain
// block when a label names it.
bool IsLoopKind(int kind) { return kind == ZUEXPR_RV_DO || kind == ZUEXPR_RV_WHILE || kind == ZUEXPR_RV_FOR; }

// Linear search of the labels written before one statement. The list is empty for an unlabelled
// statement and for the context CompileIf pushes for else, so neither can match.
bool HasLabel(const Context* context, const Zu_XString& label)
{
    for (int32_t i = 0; i < context->labels.GetCount(); ++i) {
        if (zu_nullstrcmp(context->labels.GetAt(i), label) == 0)
            return true;
    }
    return false;
}

// A conditional jump for the condition just compiled: a comparison becomes the jump itself,
// anything else gets a JUMPZ. The index of the jump.
int32_t EmitConditionJump(Zu_ParseUtil& pu)
{
    // The jump is taken when the condition is false. Its target, op_pos, is not known yet, so the
    // caller keeps the returned index and fills op_pos once the end of the body has been emitted.
    Zu_ExprOp* last = pu.m_pList->Last();
    if (last && ZuExprOpFamily(last->opcode) == 0x3300) {
        // Bit 4 of op_idx marks a comparison that jumps by itself, with op_pos as the target.
        // ZuKeepLastCompletions tests the same bit to find the second path out of a comparison.
        last->op_idx = int16_t(last->op_idx | 4);
        return ZuListCount(pu) - 1;
    }
    ZuEmitOp(pu, ZUEXPR_RV_JUMPZ, 1, 0);
    return ZuListCount(pu) - 1;
}

// True for the operation that ends an expression statement and keeps its completion value.
bool IsCompletionMark(const Zu_ExprOp& op)
{
    // A pop carries its mark in op_pos, while calls and the two other families carry it as a bit
    // of op_idx. MarkCompletionValue sets both forms and ZuKeepLastCompletions clears both, so the
    // three must agree on the encoding.
    if (op.opcode == ZUEXPR_RV_STACKPOP)
        return op.op_pos == 1;
    const int family = ZuExprOpFamily(op.opcode);
    return (op.opcode == ZUEXPR_OP_FUNCCALL || family == 0x3600 || family == 0x3B00) &&
           (op.op_idx & ZU_OPIDX_COMPLETION);
}

// After DiscardExpressionValue for the expression statement whose operations start at before:
// in a module or eval text the operation that drops the value keeps it as the completion value.
void MarkCompletionValue(Zu_ParseUtil& pu, int32_t before)
{
    if (!pu.m_nCompletion || ZuListCount(pu) <= before)
        return;  // an empty statement, or one of a function body
    Zu_ExprOp* op = pu.m_pList->Last();
    if (!op)
        return;
    const int family = ZuExprOpFamily(op->opcode);
    if (op->opcode == ZUEXPR_RV_STACKPOP) {
        op->op_pos = 1;
    } else if (!(op->op_idx & 1)) {
        // Bit 0 of op_idx says that the operation's value is dropped. Without it there is no
        // dropped value here to keep, so the operation stays unmarked.
        return;
    } else if (op->opcode == ZUEXPR_OP_FUNCCALL || family == 0x3600 || family == 0x3B00) {
        op->op_idx = int16_t(op->op_idx | ZU_OPIDX_COMPLETION);
    } else if (family == 0x3400 || family == 0x3A00) {
        // Arithmetic and signs compute nothing when unused: the value goes on the stack and
        // a pop keeps it (such statements are rare where speed counts).
        op->op_idx = int16_t(op->op_idx & ~1);
        // The pop is emitted already marked: the last argument goes to op_pos, and 1 there is what
        // IsCompletionMark looks for. Bit 0 must be cleared first, or the pop would find no value
        // on the stack.
        ZuEmitOp(pu, ZUEXPR_RV_STACKPOP, 1, 1);
    }
}

// "(" condition ")" of if and while; the jump index in jump.
int32_t CompileCondition(Zu_ScriptModule& module, Zu_ParseUtil& pu, int32_t& jump)
{
    int32_t status = ZuCompileParenList(module, pu);
    if (status != 0)
        return status;
    jump = EmitConditionJump(pu);
    return 0;
}

}  // namespace

// Takes the next token only when it is tok. On a mismatch the position stays at the unexpected
// token and code is returned; a failure of the tokeniser itself is returned in place of code.
int32_t ZuExpect(Zu_ParseUtil& pu, int tok, int32_t code)
{
    int len = 0;
    int found = ZuPeek(pu, len);
    if (found < 0)
        return found;
    if (found != tok)
        return code;
    ZuTakeToken(pu, len);
    return 0;
}

// Compiles one expression that has to yield a value. Emptiness is seen from the operation count:
// for "var a = ;" nothing is emitted, the count equals before, and the result is ZU_E_SYNTAX.
int32_t ZuCompileValue(Zu_ScriptModule& module, Zu_ParseUtil& pu)
{
    const int32_t before = ZuListCount(pu);
    int32_t status = module.CompileExpression(pu, 0);
    if (status != 0)
        return status;
    return ZuListCount(pu) == before ? ZU_E_SYNTAX : 0;
}

// An expression list up to and with ")" (the "(" is taken); it must emit something.
static int32_t CompileListToParen(Zu_ScriptModule& module, Zu_ParseUtil& pu)
{
    const int32_t before = ZuListCount(pu);
    int32_t status = module.CompileExpressionList(pu);
    if (status != 0)
        return status;
    // The expression list reports its ending token in m_nLastToken but leaves it in the text,
    // which is why the ")" is checked here and only then taken below, as one byte.
    if (pu.m_nLastToken != ZUEXPR_MASK_SS_POP)
        return ZU_E_EXPECTRPAREN;
    if (ZuListCount(pu) == before)
        return ZU_E_SYNTAX;  // an empty list would leave the test without a value
    ZuTakeToken(pu, 1);
    return 0;
}

int32_t ZuCompileParenList(Zu_ScriptModule& module, Zu_ParseUtil& pu)
{
    int32_t status = ZuExpect(pu, ZUEXPR_OP_PAREN, ZU_E_EXPECTLPAREN);
    if (status != 0)
        return status;
    return CompileListToParen(module, pu);
}

// The body of if, else, do, while and for: exactly one statement.
static int32_t CompileBody(Zu_ScriptModule& module, Zu_ParseUtil& pu, int32_t braceCode)
{
    // The first token is peeked before the statement is compiled, because it decides afterwards
    // how the body must have ended. Peeking does not take it, so CompileStatements meets the same
    // token again.
    int len = 0;
    int tok = ZuPeek(pu, len);
    if (tok < 0)
        return tok;
    int32_t status = module.CompileStatements(nullptr, pu);
    if (status != 0)
        return status;
    // For a braced body CompileStatements sets m_nLastToken to POPBRACE when it closes the block,
    // and CompileBlock has already emitted the closing operation. A body without braces gets its
    // POPBRACE here, carrying the present number of block names.
    if (tok == ZUEXPR_OP_BRACE) {
        if (pu.m_nLastToken != ZUEXPR_OP_POPBRACE)
            return braceCode;
    } else {
        ZuEmitOp(pu, ZUEXPR_OP_POPBRACE, pu.m_blockNames.GetCount(), 0);
    }
    return 0;
}

void Zu_ScriptModule::EmitLineMark(Zu_ParseUtil& pu)
{
    if (pu.m_nLine == pu.m_nMarkedLine)
        return;
    ZuEmitOp(pu, ZUEXPR_RV_LINEMARK, 0, m_nBaseLine + pu.m_nLine);
    pu.m_nMarkedLine = pu.m_nLine;
}

int32_t Zu_ScriptModule::CompileExpressionList(Zu_ParseUtil& pu)
{
    return ZuCompileExpressionListFor(*this, pu, false);
}

// forCase: the list is a case expression, whose ":" the caller takes; otherwise an expression
// ending at ":" is a label.
int32_t ZuCompileExpressionListFor(Zu_ScriptModule& module, Zu_ParseUtil& pu, bool forCase)
{
    // At the end of the text nothing is emitted and the last token becomes 0. Callers that need a
    // value, such as CompileListToParen and CompileThrow, find this out by comparing operation
    // counts.
    if (!pu.m_pSource || pu.m_nPos >= pu.m_nLength) {
        pu.m_nLastToken = 0;
        return 0;
    }
    const int32_t before = ZuListCount(pu);
    int32_t status = module.CompileExpression(pu, 0);
    if (status != 0)
        return status;
    bool sawComma = false;
    int32_t itemBefore = before;
    while (pu.m_nLastToken == ZUEXPR_RV_COMMA) {
        // An item that emitted nothing is an error as soon as a comma follows it, as in ", a". The
        // check after the next item catches "a,,b" and a trailing comma.
        if (ZuListCount(pu) == itemBefore)
            return ZU_E_SYNTAX;
        // The value of an item before a comma is dropped before the next item is compiled, so that
        // a list of any length leaves one value at most. This relies on the item's last operation
        // still being the last of the list.
        Zu_ScriptModule::DiscardExpressionValue(pu);
        ZuTakeToken(pu, 1);
        sawComma = true;
        itemBefore = ZuListCount(pu);
        status = module.CompileExpression(pu, 0);
        if (status != 0)
            return status;
        if (ZuListCount(pu) == itemBefore)
            return ZU_E_SYNTAX;
    }
    if (pu.m_nLastToken != ZUEXPR_OP_COLON)
        return 0;
    if (sawComma)
        return ZU_E_SYNTAX;
    if (forCase)
        return 0;
    Zu_ExprOp* last = pu.m_pList->Last();
    // A label must have compiled to exactly one plain VAR operation. With before at 7 the count
    // has to be 8 and operation 7 has to be the name; any longer expression or other opcode in
    // front of ":" is ZU_E_SYNTAX.
    if (ZuListCount(pu) != before + 1 || !last || last->opcode != ZUEXPR_OP_VAR || last->op_idx != 0)
        return ZU_E_SYNTAX;
    Zu_XString label = last->op_val.GetString();
    // The open contexts are searched outermost first for the same label. A label may be used again
    // after its statement has closed, since the context and its labels are gone by then.
    for (int32_t i = 0; i < pu.GetContextCount(); ++i) {
        if (HasLabel(pu.GetContext(i), label))
            return ZU_E_DUPCASE;
    }
    // Labels pile up as long as nothing is emitted between them. In "a: b: while (x)" on one line
    // both labels are met at the same operation index, so the loop receives both. A different
    // index means the earlier labels belonged to something else, and they are dropped.
    if (pu.m_nPendingLabelPos != before) {
        pu.m_pendingLabels.RemoveAll();
    }
    pu.m_nPendingLabelPos = before;
    pu.m_pendingLabels.Add(label);
    // The name was compiled as an expression; cutting the list back to before removes its
    // operation, so a label costs nothing at run time. The ":" is still in the text for the
    // statement loop to take.
    pu.m_pList->SetCount(before);
    return 0;
}

// ---- declarations ----

namespace {

// A [ ... ] = value declarator; the "[" is at the position. The SET closes it.
int32_t CompilePatternDeclarator(Zu_ScriptModule& module, Zu_ParseUtil& pu, bool isVar)
{
    // The second argument is 1 for var and 2 for let. The "]" is reported in m_nLastToken and has
    // already been taken on return, since "=" is expected next.
    int32_t status = module.CompileExpression(pu, isVar ? 1 : 2);
    if (status != 0)
        return status;
    if (pu.m_nLastToken != ZUEXPR_OP_POPBRACKET)
        return ZU_E_EXPECTRBRACKET;
    status = ZuExpect(pu, ZUEXPR_OP_SET, ZU_E_EXPECTASSIGN);
    if (status != 0)
        return status;
    // The operations come in the order pattern, SET_MARK, value, SET. The mark has to be emitted
    // before the value is compiled, as it lies between the targets and the value.
    ZuEmitOp(pu, ZUEXPR_RV_SET_MARK, 0, 0);
    status = ZuCompileValue(module, pu);
    if (status != 0)
        return status;
    ZuEmitOp(pu, ZUEXPR_OP_SET, 1, 0);
    return 0;
}

// ": type" of a declared name, emitted as code; the ":" of len bytes is at the position. False
// when the type does not compile or is empty.
bool CompileTypeAnnotation(Zu_ScriptModule& module, Zu_ParseUtil& pu, int len, int code, int32_t slot,
                           const Zu_XString& name)
{
    ZuTakeToken(pu, len);
    const int32_t before = ZuListCount(pu);
    // The negated SET code makes the type expression end at "=", which is left in the text: in
    // "let x: T = v" the caller peeks for that "=" next. A type that emits no operation counts as
    // a bad declaration.
    if (module.CompileExpression(pu, -ZUEXPR_OP_SET) != 0 || ZuListCount(pu) == before)
        return false;
    // The type's value comes first and this operation follows it with the slot and the name. The
    // code passed in tells whether slot counts locals or block names.
    ZuEmitOp(pu, code, 0, slot)->op_val.AssignString(name);
    return true;
}

// var and let: the keyword is at the position.
int32_t CompileVarLet(Zu_ScriptModule& module, Zu_ParseUtil& pu, int keyword, int keywordLen)
{
    const bool isVar = keyword == ZUEXPR_RV_VAR;
    Context* top = pu.TopContext();
    // Only the innermost context is tested. A let directly among the cases of a switch is refused,
    // while one inside braces within a case has the block as its innermost context and is
    // accepted.
    if (!isVar && top && top->kind == ZUEXPR_RV_SWITCH)
        return ZU_E_LETINSWITCH;
    module.EmitLineMark(pu);
    ZuTakeToken(pu, keywordLen);
    for (;;) {
        int len = 0;
        int tok = ZuPeek(pu, len);
        if (tok < 0)
            return tok;
        if (tok == ZUEXPR_OP_BRACKET) {
            int32_t status = CompilePatternDeclarator(module, pu, isVar);
            if (status != 0)
                return status;
            // After a pattern the declaration has to go on with a comma or end with a semicolon.
            // The test reads m_nLastToken, left by the value just compiled, and so takes one byte
            // without peeking again.
            if (pu.m_nLastToken == ZUEXPR_RV_COMMA) {
                ZuTakeToken(pu, 1);
                continue;
            }
            if (pu.m_nLastToken == ZUEXPR_RV_SEMICOL) {
                ZuTakeToken(pu, 1);
                return 0;
            }
            return ZU_E_EXPECTSEMICOLON;
        }
        if (tok != ZUEXPR_OP_VAR)
            return ZU_E_EXPECTIDENT;
        Zu_XString name = ZuNameText(pu, len);
        ZuTakeToken(pu, len);
        // A var goes into the module's local table; a let is appended to the open block names and
        // its index there is its slot, so with two names open it gets slot 2. The name is entered
        // before its type and initialiser are compiled.
        int32_t slot = isVar ? module.DeclareLocal(name, 0) : pu.m_blockNames.Add(name);
        if (slot < 0)
            return ZU_E_NOTAVAILABLE;

        tok = ZuPeek(pu, len);
        if (tok < 0)
            return tok;
        if (tok == ZUEXPR_OP_COLON) {
            const int typeCode = isVar ? ZUEXPR_RV_STRICT_TYPE_V : ZUEXPR_RV_STRICT_TYPE_L;
            if (!CompileTypeAnnotation(module, pu, len, typeCode, slot, name))
                return ZU_E_BADDECLARATION;
            tok = ZuPeek(pu, len);
            if (tok < 0)
                return tok;
        }
        if (tok == ZUEXPR_OP_SET) {
            ZuTakeToken(pu, len);
            int32_t status = ZuCompileValue(module, pu);
            if (status != 0)
                return status;
            // An op_idx of 1 says that the value just compiled is the initial value. The name
            // travels with the slot in op_val.
            ZuEmitOp(pu, isVar ? ZUEXPR_RV_VAR : ZUEXPR_RV_LET, 1, slot)->op_val.AssignString(name);
            tok = ZuPeek(pu, len);
            if (tok < 0)
                return tok;
            if (tok == ZUEXPR_RV_COMMA) {
                ZuTakeToken(pu, len);
                continue;
            }
            if (tok == ZUEXPR_RV_SEMICOL)
                ZuTakeToken(pu, len);
            return 0;  // a line break or a token the declarator does not take ends it
        }
        // A let without a value still emits its operation, with op_idx 0. A var without a value
        // emits nothing, because entering it in the local table was enough.
        if (!isVar)
            ZuEmitOp(pu, ZUEXPR_RV_LET, 0, slot)->op_val.AssignString(name);
        if (tok == ZUEXPR_RV_COMMA) {
            ZuTakeToken(pu, len);
            continue;
        }
        if (tok == ZUEXPR_RV_SEMICOL) {
            ZuTakeToken(pu, len);
            return 0;
        }
        // The end of the text or a token on a later line ends the declaration without a semicolon.
        // "var a b" on one line is ZU_E_EXPECTSEMICOLON.
        if (tok == 0 || OnLaterLine(pu))
            return 0;
        return ZU_E_EXPECTSEMICOLON;
    }
}

int32_t CompileConst(Zu_ScriptModule& module, Zu_ParseUtil& pu, int keywordLen)
{
    module.EmitLineMark(pu);
    ZuTakeToken(pu, keywordLen);
    for (;;) {
        int len = 0;
        int tok = ZuPeek(pu, len);
        if (tok < 0)
            return tok;
        if (tok != ZUEXPR_OP_VAR)
            return ZU_E_EXPECTIDENT;
        Zu_XString name = ZuNameText(pu, len);
        const Zu_ScriptLocalTable* locals = module.GetLocalTable();
        // A const may not take a name already in the local table, where CompileVarLet makes no
        // such test for var. The check stands before the name is taken and declared; afterwards
        // the name would always find itself.
        if (locals && locals->FindIndex(name) >= 0)
            return ZU_E_REDECLARED;  // the record carries the name
        ZuTakeToken(pu, len);
        int32_t slot = module.DeclareLocal(name, 4);
        if (slot < 0)
            return ZU_E_NOTAVAILABLE;
        tok = ZuPeek(pu, len);
        if (tok < 0)
            return tok;
        if (tok == ZUEXPR_OP_COLON) {
            if (!CompileTypeAnnotation(module, pu, len, ZUEXPR_RV_STRICT_TYPE_V, slot, name))
                return ZU_E_BADDECLARATION;
            tok = ZuPeek(pu, len);
            if (tok < 0)
                return tok;
        }
        // A const without an initial value is an error, so its operation is emitted with op_idx 1
        // in every case, unlike let.
        if (tok != ZUEXPR_OP_SET)
            return ZU_E_EXPECTASSIGN;
        ZuTakeToken(pu, len);
        int32_t status = ZuCompileValue(module, pu);
        if (status != 0)
            return status;
        ZuEmitOp(pu, ZUEXPR_RV_CONST, 1, slot)->op_val.AssignString(name);
        tok = ZuPeek(pu, len);
        if (tok < 0)
            return tok;
        if (tok == ZUEXPR_RV_COMMA) {
            ZuTakeToken(pu, len);
            continue;
        }
        if (tok == ZUEXPR_RV_SEMICOL)
            ZuTakeToken(pu, len);
        return 0;
    }
}

// ---- if, while, do ----

int32_t CompileIf(Zu_ScriptModule& module, Zu_ParseUtil& pu, int keywordLen)
{
    // The condition jump is emitted first and its target filled in later. With the jump at 5 and
    // the body at 6 to 8, no else gives target 9. With an else, a JUMP goes to 9, the condition
    // jump targets 10, and an else body at 10 to 12 makes the JUMP at 9 target 13.
    module.EmitLineMark(pu);
    ZuTakeToken(pu, keywordLen);
    int32_t jump = 0;
    int32_t status = CompileCondition(module, pu, jump);
    if (status != 0)
        return status;
    status = CompileBody(module, pu, ZU_E_EXPECTRBRACE);
    if (status != 0)
        return status;
    int len = 0;
    int tok = ZuPeek(pu, len);
    if (tok < 0)
        return tok;
    if (tok != ZUEXPR_RV_ELSE) {
        ZuOpAt(pu, jump)->op_pos = ZuListCount(pu);
        return 0;
    }
    const int32_t jumpEnd = ZuListCount(pu);
    ZuEmitOp(pu, ZUEXPR_RV_JUMP, 0, 0);
    ZuOpAt(pu, jump)->op_pos = ZuListCount(pu);
    ZuTakeToken(pu, len);
    // The else body gets a context of its own so that the statement loop stops after one statement
    // and can tell else from if. It is pushed and popped here, not by the loop. Block names opened
    // directly in the body stay until the enclosing if context closes.
    Context* elseContext = pu.PushContext(ZUEXPR_RV_ELSE);
    if (!elseContext)
        return ZU_E_NOTAVAILABLE;
    elseContext->savedBlockCount = pu.m_blockNames.GetCount();
    status = CompileBody(module, pu, ZU_E_EXPECTRBRACE);
    pu.PopContext();
    if (status != 0)
        return status;
    ZuOpAt(pu, jumpEnd)->op_pos = ZuListCount(pu);
    return 0;
}

int32_t CompileWhile(Zu_ScriptModule& module, Zu_ParseUtil& pu, int keywordLen)
{
    // The start is noted before the line mark, so a mark emitted here lies inside the loop and
    // runs on each pass. It is also the continue target, and must be set before the body is
    // compiled because a continue copies it at once.
    const int32_t loopStart = ZuListCount(pu);
    pu.TopContext()->continueTarget = loopStart;
    module.EmitLineMark(pu);
    ZuTakeToken(pu, keywordLen);
    int32_t jump = 0;
    int32_t status = CompileCondition(module, pu, jump);
    if (status != 0)
        return status;
    status = CompileBody(module, pu, ZU_E_EXPECTRBRACE);
    if (status != 0)
        return status;
    ZuEmitOp(pu, ZUEXPR_RV_JUMP, 0, loopStart);
    // The exit target is taken after the backward JUMP, so a false condition lands on the
    // operation following the loop. The statement loop sends the breaks of this context to the
    // same index.
    ZuOpAt(pu, jump)->op_pos = ZuListCount(pu);
    return 0;
}

int32_t CompileDo(Zu_ScriptModule& module, Zu_ParseUtil& pu, int keywordLen)
{
    const int32_t start = ZuListCount(pu);
    // The condition of a do comes after its body, so its index is unknown when a continue is
    // compiled. Two jumps at the start solve this: with start at 10, operation 10 enters the body
    // at 12, and 11 is the fixed continue target, whose own target is filled in when the body is
    // finished.
    ZuEmitOp(pu, ZUEXPR_RV_JUMP, 0, start + 2);
    ZuEmitOp(pu, ZUEXPR_RV_JUMP, 0, 0);
    pu.TopContext()->continueTarget = start + 1;
    ZuTakeToken(pu, keywordLen);
    int32_t status = CompileBody(module, pu, ZU_E_EXPECTRBRACE);
    if (status != 0)
        return status;
    ZuOpAt(pu, start + 1)->op_pos = ZuListCount(pu);
    status = ZuExpect(pu, ZUEXPR_RV_WHILE, ZU_E_EXPECTWHILE);
    if (status != 0)
        return status;
    status = ZuCompileParenList(module, pu);
    if (status != 0)
        return status;
    // This jump goes back to the body when the condition is true, so EmitConditionJump, whose jump
    // leaves on a false condition, cannot be used here.
    ZuEmitOp(pu, ZUEXPR_RV_JUMPNZ, 1, start + 2);
    int len = 0;
    int tok = ZuPeek(pu, len);
    if (tok < 0)
        return tok;
    if (tok == ZUEXPR_RV_SEMICOL)
        ZuTakeToken(pu, len);
    else if (tok != 0 && !OnLaterLine(pu))
        return ZU_E_EXPECTSEMICOLON;
    return 0;
}

// ---- for ----

// Looks ahead from just after "(" (nothing emitted, the position restored): true for the for-in
// forms, an optional var/let, then a name (with members) or a [ ... ] group, then "in".
int32_t IsForIn(Zu_ParseUtil& pu, bool& forIn)
{
    // The three fields that reading tokens moves are saved together; restoring the position
    // without the lines would put later line marks and same-line tests wrong.
    const int32_t pos = pu.m_nPos, line = pu.m_nLine, taken = pu.m_nTakenLine;
    forIn = false;
    int32_t status = 0;
    int len = 0;
    int tok = ZuPeek(pu, len);
    if (tok == ZUEXPR_RV_VAR || tok == ZUEXPR_RV_LET) {
        ZuTakeToken(pu, len);
        tok = ZuPeek(pu, len);
    }
    if (tok == ZUEXPR_OP_VAR) {
        ZuTakeToken(pu, len);
        tok = ZuPeek(pu, len);
        while (tok == ZUEXPR_OP_DOT) {  // for (target.member in o)
            ZuTakeToken(pu, len);
            tok = ZuPeek(pu, len);
            if (tok != ZUEXPR_OP_VAR)
                break;
            ZuTakeToken(pu, len);
            tok = ZuPeek(pu, len);
        }
        forIn = tok == ZUEXPR_OP_IN;
    } else if (tok == ZUEXPR_OP_BRACKET) {
        // Brackets are counted to find the one that closes the group: for "[[a], b]" depth goes 1,
        // 2, 1, 0, and the token after the last bracket decides. A semicolon or the end of the
        // text inside the group is an error.
        int depth = 0;
        for (;;) {
            tok = ZuPeek(pu, len);
            if (tok < 0) {
                status = tok;
                break;
            }
            if (tok == 0 || tok == ZUEXPR_RV_SEMICOL) {
                status = ZU_E_EXPECTRBRACKET;
                break;
            }
            ZuTakeToken(pu, len);
            if (tok == ZUEXPR_OP_BRACKET) {
                ++depth;
            } else if (tok == ZUEXPR_OP_POPBRACKET && --depth == 0) {
                forIn = ZuPeek(pu, len) == ZUEXPR_OP_IN;
                break;
            }
        }
    }
    // On failure the position is left at the offending token, so the error is reported there. A
    // tokeniser failure outside a bracket group keeps status 0: the position is restored and the
    // compiler proper meets the same failure again.
    if (status == 0) {
        pu.m_nPos = pos;
        pu.m_nLine = line;
        pu.m_nTakenLine = taken;
    }
    return status;
}

int32_t CompileClassicFor(Zu_ScriptModule& module, Zu_ParseUtil& pu)
{
    int len = 0;
    int tok = ZuPeek(pu, len);
    if (tok < 0)
        return tok;
    int32_t status = 0;
    if (tok == ZUEXPR_RV_SEMICOL) {
        ZuTakeToken(pu, len);
    } else if (tok == ZUEXPR_RV_VAR || tok == ZUEXPR_RV_LET) {
        const bool isVar = tok == ZUEXPR_RV_VAR;
        ZuTakeToken(pu, len);
        tok = ZuPeek(pu, len);
        if (tok == ZUEXPR_RV_SEMICOL)
            return ZU_E_EXPECTIDENT;
        for (;;) {
            // Declarators of a for header are handled much as in CompileVarLet, but a line break
            // does not end them: each must be followed by a comma or by the semicolon that closes
            // the first part.
            tok = ZuPeek(pu, len);
            if (tok < 0)
                return tok;
            if (tok == ZUEXPR_OP_BRACKET) {
                status = CompilePatternDeclarator(module, pu, isVar);
                if (status != 0)
                    return status;
            } else if (tok == ZUEXPR_OP_VAR) {
                Zu_XString name = ZuNameText(pu, len);
                ZuTakeToken(pu, len);
                int32_t slot = isVar ? module.DeclareLocal(name, 0) : pu.m_blockNames.Add(name);
                if (slot < 0)
                    return ZU_E_NOTAVAILABLE;
                tok = ZuPeek(pu, len);
                if (tok < 0)
                    return tok;
                if (tok == ZUEXPR_OP_SET) {
                    ZuTakeToken(pu, len);
                    status = ZuCompileValue(module, pu);
                    if (status != 0)
                        return status;
                    ZuEmitOp(pu, isVar ? ZUEXPR_RV_VAR : ZUEXPR_RV_LET, 1, slot)->op_val.AssignString(name);
                } else if (!isVar) {
                    ZuEmitOp(pu, ZUEXPR_RV_LET, 0, slot)->op_val.AssignString(name);
                }
            } else {
                return ZU_E_EXPECTIDENT;
            }
            tok = ZuPeek(pu, len);
            if (tok < 0)
                return tok;
            if (tok == ZUEXPR_RV_COMMA) {
                ZuTakeToken(pu, len);
                continue;
            }
            if (tok != ZUEXPR_RV_SEMICOL)
                return ZU_E_EXPECTSEMICOLON;
            ZuTakeToken(pu, len);
            break;
        }
    } else {
        status = module.CompileExpressionList(pu);
        if (status != 0)
            return status;
        if (pu.m_nLastToken != ZUEXPR_RV_SEMICOL)
            return ZU_E_EXPECTSEMICOLON;
        Zu_ScriptModule::DiscardExpressionValue(pu);
        ZuTakeToken(pu, 1);
    }

    // The layout is first part, JUMP, update, condition, body, JUMP to update. With this JUMP at
    // 3, an update at 4 to 5 and a line mark at 6, the JUMP targets 6. If the condition ends at 9
    // and the body at 13, the JUMP back is 14 and the exit target is 15.
    const int32_t jumpToCondition = ZuListCount(pu);
    ZuEmitOp(pu, ZUEXPR_RV_JUMP, 0, 0);

    // The condition runs after the update, so it is compiled aside and copied there.
    Zu_ExprOpList condition;
    Zu_ExprOpList* target = pu.m_pList;
    // Everything that emits does so through m_pList, so pointing it at the local list diverts the
    // condition there. It must be set back before the status is tested: a return in between would
    // leave the record pointing at a list that has been destroyed.
    pu.m_pList = &condition;
    ZuPeek(pu, len);  // to the condition's first token, for its line
    const int32_t conditionLine = pu.m_nLine;
    status = module.CompileExpressionList(pu);
    pu.m_pList = target;
    if (status != 0)
        return status;
    if (pu.m_nLastToken != ZUEXPR_RV_SEMICOL)
        return ZU_E_EXPECTSEMICOLON;
    ZuTakeToken(pu, 1);

    const int32_t update = ZuListCount(pu);
    // A continue runs the update before the condition. The target can be set this late because the
    // body, where a continue may stand, is compiled further down.
    pu.TopContext()->continueTarget = update;
    module.EmitLineMark(pu);
    const int32_t before = ZuListCount(pu);
    status = module.CompileExpressionList(pu);
    if (status != 0)
        return status;
    if (pu.m_nLastToken != ZUEXPR_MASK_SS_POP)
        return ZU_E_EXPECTRPAREN;
    // An empty update emits nothing. Discarding then would act on an operation that belongs to
    // something before it.
    if (ZuListCount(pu) != before)
        Zu_ScriptModule::DiscardExpressionValue(pu);
    ZuTakeToken(pu, 1);

    // Both the first entry and the update reach the condition: its line is marked there, and
    // the body sees that line as the one marked.
    ZuOpAt(pu, jumpToCondition)->op_pos = ZuListCount(pu);
    // Emitted directly, because EmitLineMark would skip a line already marked. The mark made
    // before the update is not on the path of the first entry, so it cannot stand in for this one.
    ZuEmitOp(pu, ZUEXPR_RV_LINEMARK, 0, module.GetBaseLine() + conditionLine);
    pu.m_nMarkedLine = conditionLine;
    // Operation indices inside the condition count from 0 of its own list, so they have to be
    // shifted while it is appended: a target of 2 in a condition appended at index 7 must become
    // 9.
    ZuAppendRelocated(pu, condition);
    int32_t exitJump = -1;
    // An empty condition, as in "for (;;)", has no value to test, so no exit jump is emitted and
    // exitJump stays -1. Such a loop is left by a break or another jump out.
    if (condition.GetCount() > 0)
        exitJump = EmitConditionJump(pu);
    status = CompileBody(module, pu, ZU_E_EXPECTRPAREN);
    if (status != 0)
        return status;
    ZuEmitOp(pu, ZUEXPR_RV_JUMP, 0, update);
    if (exitJump >= 0)
        ZuOpAt(pu, exitJump)->op_pos = ZuListCount(pu);
    ZuEmitOp(pu, ZUEXPR_OP_POPBRACE, pu.m_blockNames.GetCount(), 0);
    return 0;
}

// A declared name of a for-in header: its slot and whether it is a block name.
struct ForInName {
    // Empty when the pattern leaves this place out, as the first one in "[, v]".
    Zu_XString name;
    // -1 until DeclareForInName has entered the name.
    int32_t slot = -1;
};

int32_t DeclareForInName(Zu_ScriptModule& module, Zu_ParseUtil& pu, bool isVar, ForInName& out)
{
    if (isVar) {
        out.slot = module.DeclareLocal(out.name, 0);
    } else {
        out.slot = pu.m_blockNames.Add(out.name);
        // The let operation is emitted here, ahead of the loop head, so it runs once and not on
        // each pass. A var needs no operation of its own.
        if (out.slot >= 0)
            ZuEmitOp(pu, ZUEXPR_RV_LET, 0, out.slot)->op_val.AssignString(out.name);
    }
    return out.slot < 0 ? ZU_E_NOTAVAILABLE : 0;
}

void EmitDeclaredName(Zu_ParseUtil& pu, bool isVar, const ForInName& n)
{
    ZuEmitOp(pu, isVar ? ZUEXPR_OP_LOCALVAR : ZUEXPR_OP_BLOCKVAR, 0, n.slot)->op_val.AssignString(n.name);
}

int32_t CompileForIn(Zu_ScriptModule& module, Zu_ParseUtil& pu, bool each)
{
    // "for" is a keyword to the tokeniser, so no script name can collide with this entry. Nested
    // loops each add their own entry and address it by slot, so sharing the spelling does no harm.
    static const Zu_XString s_cursorName("for", 3);
    const int32_t cursor = pu.m_blockNames.Add(s_cursorName);
    if (cursor < 0)
        return ZU_E_NOTAVAILABLE;
    // The cursor starts at -1. These two operations stand before the loop head, so neither the
    // jump back nor a continue resets it.
    ZuEmitOp(pu, ZUEXPR_OP_NUMBER, 0, 0)->op_val.AssignInt32(-1);
    ZuEmitOp(pu, ZUEXPR_RV_LET, 1, cursor)->op_val.AssignString(s_cursorName);

    int len = 0;
    int tok = ZuPeek(pu, len);
    if (tok < 0)
        return tok;
    bool declared = false, isVar = false;
    if (tok == ZUEXPR_RV_VAR || tok == ZUEXPR_RV_LET) {
        declared = true;
        isVar = tok == ZUEXPR_RV_VAR;
        ZuTakeToken(pu, len);
        tok = ZuPeek(pu, len);
        if (tok < 0)
            return tok;
    }
    // Declarations come before the loop head; a pattern's names are read here.
    ForInName key, value;
    bool pattern = tok == ZUEXPR_OP_BRACKET;
    int32_t status = 0;
    if (declared && pattern) {
        // Either place of a declared pattern may be empty, as in "[k]" or "[, v]", but not both.
        // The names are only collected here and entered after the closing bracket has been seen.
        ZuTakeToken(pu, len);
        tok = ZuPeek(pu, len);
        if (tok == ZUEXPR_OP_VAR) {
            key.name = ZuNameText(pu, len);
            ZuTakeToken(pu, len);
            tok = ZuPeek(pu, len);
        }
        if (tok == ZUEXPR_RV_COMMA) {
            ZuTakeToken(pu, len);
            tok = ZuPeek(pu, len);
            if (tok == ZUEXPR_OP_VAR) {
                value.name = ZuNameText(pu, len);
                ZuTakeToken(pu, len);
                tok = ZuPeek(pu, len);
            }
        }
        if (tok < 0)
            return tok;
        if (tok != ZUEXPR_OP_POPBRACKET)
            return ZU_E_EXPECTRBRACKET;
        ZuTakeToken(pu, len);
        if (key.name.IsEmpty() && value.name.IsEmpty())
            return ZU_E_SYNTAX;
        if (!key.name.IsEmpty() && (status = DeclareForInName(module, pu, isVar, key)) != 0)
            return status;
        if (!value.name.IsEmpty() && (status = DeclareForInName(module, pu, isVar, value)) != 0)
            return status;
    } else if (declared) {
        if (tok != ZUEXPR_OP_VAR)
            return ZU_E_EXPECTIDENT;
        // The name token is not taken here. In the plain form the code below compiles it as an
        // expression up to "in", by which time it is declared; in the each form it is emitted by
        // slot and then taken.
        key.name = ZuNameText(pu, len);
        if ((status = DeclareForInName(module, pu, isVar, key)) != 0)
            return status;
    }

    // From here on the operations are repeated: line mark, targets, cursor, the list after "in",
    // FORIN and the body. Declarations had to be emitted before this point, and the expression
    // after "in" is run again on each pass.
    const int32_t head = ZuListCount(pu);
    pu.TopContext()->continueTarget = head;
    module.EmitLineMark(pu);
    // A bit set telling FORIN which targets it finds: 1 for the first place, 2 for the second. The
    // plain form uses 1 and the each form 2.
    int kind = 1;
    if (each) {
        tok = ZuPeek(pu, len);
        if (tok < 0)
            return tok;
        if (tok != ZUEXPR_OP_VAR || pattern)
            return ZU_E_EXPECTIDENT;
        kind = 2;
        if (declared) {
            EmitDeclaredName(pu, isVar, key);
            ZuTakeToken(pu, len);
        } else {
            status = module.CompileExpression(pu, -ZUEXPR_OP_IN);
            if (status != 0)
                return status;
            ZuEmitOp(pu, ZUEXPR_RV_MAKEDELAY, 0, 0);
        }
    } else if (pattern && declared) {
        // The bits follow the places that are filled: "[k]" gives 1, "[, v]" gives 2 and "[k, v]"
        // gives 3. Targets are emitted in that same order.
        kind = (key.name.IsEmpty() ? 0 : 1) + (value.name.IsEmpty() ? 0 : 2);
        if (!key.name.IsEmpty())
            EmitDeclaredName(pu, isVar, key);
        if (!value.name.IsEmpty())
            EmitDeclaredName(pu, isVar, value);
    } else if (pattern) {
        ZuTakeToken(pu, 1);  // "["
        kind = 0;
        int32_t before = ZuListCount(pu);
        status = module.CompileExpression(pu, 0);
        if (status != 0)
            return status;
        // An omitted element emits nothing, which leaves its bit clear. When both are omitted kind
        // remains 0 and the header is refused below.
        if (ZuListCount(pu) != before) {
            ZuEmitOp(pu, ZUEXPR_RV_MAKEDELAY, 0, 0);
            kind |= 1;
        }
        if (pu.m_nLastToken == ZUEXPR_RV_COMMA) {
            ZuTakeToken(pu, 1);
            before = ZuListCount(pu);
            status = module.CompileExpression(pu, 0);
            if (status != 0)
                return status;
            if (ZuListCount(pu) != before) {
                ZuEmitOp(pu, ZUEXPR_RV_MAKEDELAY, 0, 0);
                kind |= 2;
            }
        }
        if (pu.m_nLastToken != ZUEXPR_OP_POPBRACKET)
            return ZU_E_EXPECTRBRACKET;
        ZuTakeToken(pu, 1);
        if (kind == 0)
            return ZU_E_SYNTAX;
    } else {
        const int32_t before = ZuListCount(pu);
        status = module.CompileExpression(pu, -ZUEXPR_OP_IN);
        if (status != 0)
            return status;
        if (ZuListCount(pu) == before)
            return ZU_E_SYNTAX;
        ZuEmitOp(pu, ZUEXPR_RV_MAKEDELAY, 0, 0);
    }

    // In the each form this is where a missing "in" is detected, because CompileFor sends such a
    // header here whatever the lookahead found.
    status = ZuExpect(pu, ZUEXPR_OP_IN, ZU_E_SYNTAX);
    if (status != 0)
        return status;
    // The operations before FORIN come in a fixed order: the targets, the cursor, then the list.
    // The kind it carries has to match the number of targets emitted ahead of the cursor.
    ZuEmitOp(pu, ZUEXPR_OP_BLOCKVAR, 0, cursor)->op_val.AssignString(s_cursorName);
    status = CompileListToParen(module, pu);
    if (status != 0)
        return status;
    const int32_t forIn = ZuListCount(pu);
    ZuEmitOp(pu, ZUEXPR_RV_FORIN, kind, 0);
    status = CompileBody(module, pu, ZU_E_EXPECTRPAREN);
    if (status != 0)
        return status;
    ZuEmitOp(pu, ZUEXPR_RV_JUMP, 0, head);
    // The exit target is known only after the JUMP back to the head. It points at the POPBRACE
    // emitted next, so leaving the loop normally passes through it.
    ZuOpAt(pu, forIn)->op_pos = ZuListCount(pu);
    ZuEmitOp(pu, ZUEXPR_OP_POPBRACE, pu.m_blockNames.GetCount(), 0);
    return 0;
}

int32_t CompileFor(Zu_ScriptModule& module, Zu_ParseUtil& pu, int keywordLen)
{
    ZuTakeToken(pu, keywordLen);
    int len = 0;
    int tok = ZuPeek(pu, len);
    if (tok < 0)
        return tok;
    bool each = false;
    if (tok == ZUEXPR_RV_EACH) {
        each = true;
        ZuTakeToken(pu, len);
        tok = ZuPeek(pu, len);
        if (tok < 0)
            return tok;
        if (tok != ZUEXPR_OP_PAREN)
            return ZU_E_EXPECTLPAREN;
    } else if (tok != ZUEXPR_OP_PAREN) {
        return ZU_E_SYNTAX;
    }
    ZuTakeToken(pu, len);
    bool forIn = false;
    int32_t status = IsForIn(pu, forIn);
    if (status != 0)
        return status;
    // With each, the for-in compiler is chosen even if the lookahead found no "in", so the error
    // comes from there. Without it, a header that does not look like for-in is treated as the
    // three-part form.
    if (forIn || each)
        return CompileForIn(module, pu, each);
    return CompileClassicFor(module, pu);
}

// ---- jumps out ----

// The optional label after break or continue and the end of the statement.
int32_t ReadJumpLabel(Zu_ParseUtil& pu, Zu_XString& label)
{
    int len = 0;
    int tok = ZuPeek(pu, len);
    if (tok < 0)
        return tok;
    // A label counts only on the keyword's own line. "break" followed by "foo()" on the next line
    // is an unlabelled break and a new statement, since the name token is then on a later line and
    // is left untaken.
    if (tok == ZUEXPR_OP_VAR && !OnLaterLine(pu)) {
        label = ZuNameText(pu, len);
        ZuTakeToken(pu, len);
        tok = ZuPeek(pu, len);
        if (tok < 0)
            return tok;
        if (tok == ZUEXPR_RV_SEMICOL)
            ZuTakeToken(pu, len);
        else if (tok != 0 && !OnLaterLine(pu))
            return ZU_E_EXPECTSEMICOLON;
        return 0;
    }
    if (tok == ZUEXPR_RV_SEMICOL)
        ZuTakeToken(pu, len);
    else if (tok != 0 && !OnLaterLine(pu))
        return ZU_E_SYNTAX;
    return 0;
}

int32_t CompileContinue(Zu_ScriptModule& module, Zu_ParseUtil& pu, int keywordLen)
{
    module.EmitLineMark(pu);
    ZuTakeToken(pu, keywordLen);
    Zu_XString label;
    int32_t status = ReadJumpLabel(pu, label);
    if (status != 0)
        return status;
    // Remembers whether a loop was passed, to choose the error: ZU_E_BADCONTINUE when there is
    // none at all, ZU_E_NOLABEL when loops exist but none bears the label.
    bool anyLoop = false;
    for (int32_t i = pu.GetContextCount() - 1; i >= 0; --i) {
        Context* context = pu.GetContext(i);
        // Contexts that are not loops are stepped over, so a continue inside a switch or a
        // labelled block reaches the loop around it.
        if (!IsLoopKind(context->kind))
            continue;
        anyLoop = true;
        if (label.IsEmpty() || HasLabel(context, label)) {
            ZuEmitOp(pu, ZUEXPR_RV_JUMP, 0, context->continueTarget);
            return 0;
        }
    }
    return anyLoop ? ZU_E_NOLABEL : ZU_E_BADCONTINUE;
}

int32_t CompileBreak(Zu_ScriptModule& module, Zu_ParseUtil& pu, int keywordLen)
{
    module.EmitLineMark(pu);
    ZuTakeToken(pu, keywordLen);
    Zu_XString label;
    int32_t status = ReadJumpLabel(pu, label);
    if (status != 0)
        return status;
    for (int32_t i = pu.GetContextCount() - 1; i >= 0; --i) {
        Context* context = pu.GetContext(i);
        const int kind = context->kind;
        bool target;
        // Without a label the innermost loop or switch is the target. With one, a plain block
        // qualifies too, but an if, with or try does not, even if the label stands before it.
        if (label.IsEmpty())
            target = IsLoopKind(kind) || kind == ZUEXPR_RV_SWITCH;
        else
            target = (IsLoopKind(kind) || kind == ZUEXPR_RV_SWITCH || kind == ZUEXPR_OP_BRACE) &&
                     HasLabel(context, label);
        if (target) {
            const int32_t jump = ZuListCount(pu);
            ZuEmitOp(pu, ZUEXPR_RV_JUMP, 0, 0);
            // The end of the statement is unknown here, so the JUMP keeps target 0 and its index
            // is recorded in the context. CompileStatements fills in the target when that context
            // closes.
            if (context->breakJumps.Add(jump) < 0)
                return ZU_E_NOTAVAILABLE;
            return 0;
        }
    }
    return !label.IsEmpty() && pu.GetContextCount() > 0 ? ZU_E_NOLABEL : ZU_E_BADBREAK;
}

// ---- return, throw, with, blocks, functions ----

int32_t CompileReturn(Zu_ScriptModule& module, Zu_ParseUtil& pu, int keywordLen)
{
    module.EmitLineMark(pu);
    ZuTakeToken(pu, keywordLen);
    const int32_t before = ZuListCount(pu);
    int32_t status = module.CompileExpressionList(pu);
    if (status != 0)
        return status;
    // Whether there is a value is judged by whether any operation was emitted; it becomes op_idx 1
    // or 0 of the RETURN.
    const bool hasValue = ZuListCount(pu) != before;
    int len = 0;
    int tok = ZuPeek(pu, len);
    if (tok == ZUEXPR_RV_SEMICOL)
        ZuTakeToken(pu, len);
    ZuEmitOp(pu, ZUEXPR_RV_RETURN, hasValue ? 1 : 0, 0);
    return 0;
}

int32_t CompileThrow(Zu_ScriptModule& module, Zu_ParseUtil& pu, int keywordLen)
{
    module.EmitLineMark(pu);
    ZuTakeToken(pu, keywordLen);
    const int32_t before = ZuListCount(pu);
    int32_t status = module.CompileExpressionList(pu);
    if (status != 0)
        return status;
    if (ZuListCount(pu) == before)
        return ZU_E_THROWNOVALUE;
    int len = 0;
    if (ZuPeek(pu, len) == ZUEXPR_RV_SEMICOL)
        ZuTakeToken(pu, len);  // as return does: an else may follow the statement
    ZuEmitOp(pu, ZUEXPR_RV_THROW, 0, 0);
    return 0;
}

}  // namespace

// "{" statements "}" for blocks, with, switch and try bodies: the "{" is at the position.
int32_t ZuCompileBracedBody(Zu_ScriptModule& module, Zu_ParseUtil& pu, int32_t openCode, int32_t closeCode)
{
    // The statements inside return with "}" as the last token but still in the text, and the final
    // ZuExpect takes it. The end of the text or a tokeniser failure shows as another last token
    // and gives closeCode. The statements receive a null compile context, so an include inside
    // braces does too.
    int32_t status = ZuExpect(pu, ZUEXPR_OP_BRACE, openCode);
    if (status != 0)
        return status;
    status = module.CompileStatements(nullptr, pu);
    if (status != 0)
        return status;
    if (pu.m_nLastToken != ZUEXPR_OP_POPBRACE)
        return closeCode;
    return ZuExpect(pu, ZUEXPR_OP_POPBRACE, closeCode);
}

namespace {

int32_t CompileWith(Zu_ScriptModule& module, Zu_ParseUtil& pu, int keywordLen)
{
    ZuTakeToken(pu, keywordLen);
    int32_t status = ZuCompileParenList(module, pu);
    if (status != 0)
        return status;
    // WITH carries the block-variable count it shadows and the index of the closing brace
    // that ends its scope.
    const int blocks = pu.TopContext()->savedBlockCount;
    const int32_t withPos = ZuListCount(pu);
    if (!ZuEmitOp(pu, ZUEXPR_RV_WITH, blocks, 0))
        return ZU_E_NOTAVAILABLE;
    status = ZuCompileBracedBody(module, pu, ZU_E_EXPECTLBRACE, ZU_E_EXPECTRBRACE);
    if (status != 0)
        return status;
    if (!ZuEmitOp(pu, ZUEXPR_OP_POPBRACE, blocks, 0))
        return ZU_E_NOTAVAILABLE;
    // The target is the index of the POPBRACE itself, not the one after it: with WITH at 4 and a
    // body at 5 to 7, the brace is 8 and op_pos becomes 8. The operation is looked up by index
    // because the list has grown since it was emitted.
    pu.m_pList->GetItem(withPos)->op_pos = ZuListCount(pu) - 1;
    return 0;
}

int32_t CompileBlock(Zu_ScriptModule& module, Zu_ParseUtil& pu)
{
    int32_t status = ZuCompileBracedBody(module, pu, ZU_E_EXPECTLBRACE, ZU_E_EXPECTRBRACE);
    if (status != 0)
        return status;
    // Carries the count of block names from before the block: if two were open and the block
    // declared three, the operation says 2. The names are removed from the record later, when the
    // statement loop closes the context.
    ZuEmitOp(pu, ZUEXPR_OP_POPBRACE, pu.TopContext()->savedBlockCount, 0);
    return 0;
}

// function [get|set] name(...) {...} as a statement.
int32_t CompileFunctionStatement(Zu_ScriptModule& module, Zu_ParseUtil& pu, int keywordLen)
{
    ZuTakeToken(pu, keywordLen);
    int len = 0;
    int tok = ZuPeek(pu, len);
    if (tok < 0)
        return tok;
    int mode = 0;
    if (tok == ZUEXPR_OP_VAR) {
        int accessor = 0, nextLen = 0;
        // A name such as get may be an accessor word or the function's own name, and the token
        // after it decides: "function get x(" gives mode 2, while "function get(" declares a
        // function called get and keeps mode 0.
        const int next = ZuAccessorWord(pu, ZuTokenText(pu, len), len, accessor, nextLen);
        if (next < 0)
            return next;
        if (accessor && next == ZUEXPR_OP_VAR)
            mode = accessor + 1;  // 2 getter, 3 setter
        else if (accessor && next != ZUEXPR_OP_PAREN)
            return ZU_E_EXPECTIDENT;
    }
    return module.CompileFunction(pu, mode);
}

// [final] class ...: the keyword is at the position. The class compiler learns from the last
// token whether final preceded.
int32_t CompileClassStatement(Zu_ScriptModule& module, Zu_ParseUtil& pu, int keyword, int keywordLen)
{
    ZuTakeToken(pu, keywordLen);
    if (keyword == ZUEXPR_RV_FINAL) {
        int len = 0;
        int tok = ZuPeek(pu, len);
        if (tok < 0)
            return tok;
        if (tok != ZUEXPR_RV_CLASS)
            return ZU_E_EXPECTSEMICOLON;  // final alone is a reserved word like the others
        ZuTakeToken(pu, len);
    }
    // Set after the tokens are taken and before CompileClassBody, which reads it: FINAL when the
    // statement began with final, CLASS otherwise.
    pu.m_nLastToken = keyword;
    module.EmitLineMark(pu);
    return module.CompileClassBody(pu);
}

}  // namespace

// ---- the statement loop ----

int32_t Zu_ScriptModule::CompileStatements(Zu_Object* compileContext, Zu_ParseUtil& pu)
{
    if (!pu.m_pSource || pu.m_nPos >= pu.m_nLength) {
        pu.m_nLastToken = 0;
        return 0;
    }
    // Nested bodies and blocks enter this method again, so the depth of the source becomes the
    // depth of the native stack. The guard refuses a text nested too deeply with ZU_E_SYNTAX.
    Zu_CompileDepth depth;
    if (!depth.Ok())
        return ZU_E_SYNTAX;
    struct SlotCount {  // the block slots a run reserves cover every name opened here
        Zu_ScriptModule& module;
        Zu_ParseUtil& pu;
        // Runs on every return from here on, failures included, and only ever raises the module's
        // slot count.
        ~SlotCount()
        {
            int32_t& slots = Zu_CompileAccess::BlockSlots(module);
            if (pu.m_blockNames.GetCount() > slots)
                slots = pu.m_blockNames.GetCount();
        }
    } slotCount{*this, pu};

    for (;;) {
        int len = 0;
        const int tok = pu.NextToken(&len);
        // The end of the text and a tokeniser failure both return 0. The failure code is kept in
        // m_nLastToken, so a caller has to look there before it takes a 0 for success.
        if (tok <= 0) {
            pu.m_nLastToken = tok;
            return 0;
        }
        bool pushed = false;
        if (tok == ZUEXPR_OP_BRACE || tok == ZUEXPR_RV_WITH || tok == ZUEXPR_RV_DO || tok == ZUEXPR_RV_WHILE ||
            tok == ZUEXPR_RV_FOR || tok == ZUEXPR_RV_SWITCH || tok == ZUEXPR_RV_IF || tok == ZUEXPR_RV_TRY) {
            Context* context = pu.PushContext(tok);
            if (!context)
                return ZU_E_NOTAVAILABLE;
            context->savedBlockCount = pu.m_blockNames.GetCount();
            // Pending labels belong to this statement only if nothing was emitted after them. They
            // are cleared in either case, so they cannot pass to a statement further inside.
            if (pu.m_nPendingLabelPos == ZuListCount(pu))
                context->labels.CopyFrom(&pu.m_pendingLabels);
            pu.m_nPendingLabelPos = -1;
            pu.m_pendingLabels.RemoveAll();
            pushed = true;
        }

        int32_t status = 0;
        bool endsBody = true;  // a simple statement that is a whole body
        switch (tok) {
        case ZUEXPR_OP_BRACE:
            status = CompileBlock(*this, pu);
            break;
        case ZUEXPR_RV_WITH:
            status = CompileWith(*this, pu, len);
            break;
        case ZUEXPR_RV_DO:
            status = CompileDo(*this, pu, len);
            break;
        case ZUEXPR_RV_WHILE:
            status = CompileWhile(*this, pu, len);
            break;
        case ZUEXPR_RV_FOR:
            status = CompileFor(*this, pu, len);
            break;
        case ZUEXPR_RV_SWITCH:
            status = ZuCompileSwitch(*this, pu);
            break;
        case ZUEXPR_RV_IF:
            status = CompileIf(*this, pu, len);
            break;
        case ZUEXPR_RV_TRY:
            status = ZuCompileTry(*this, pu);
            break;
        case ZUEXPR_RV_SEMICOL:
            ZuTakeToken(pu, len);
            break;
        case ZUEXPR_RV_VAR:
        case ZUEXPR_RV_LET:
            status = CompileVarLet(*this, pu, tok, len);
            break;
        case ZUEXPR_RV_CONST:
            status = CompileConst(*this, pu, len);
            break;
        case ZUEXPR_RV_CONTINUE:
            status = CompileContinue(*this, pu, len);
            break;
        case ZUEXPR_RV_BREAK:
            status = CompileBreak(*this, pu, len);
            break;
        case ZUEXPR_RV_RETURN:
            status = CompileReturn(*this, pu, len);
            break;
        case ZUEXPR_RV_THROW:
            status = CompileThrow(*this, pu, len);
            break;
        case ZUEXPR_RV_FUNCTION:
            status = CompileFunctionStatement(*this, pu, len);
            break;
        case ZUEXPR_RV_CLASS:
        // Class and final share a path; tok is handed on so that the two can be told apart.
        case ZUEXPR_RV_FINAL:
            status = CompileClassStatement(*this, pu, tok, len);
            endsBody = false;  // a class declaration is no one-statement body
            break;
        case ZUEXPR_RV_CASE:
            status = ZuCompileCase(*this, pu);
            endsBody = false;
            break;
        case ZUEXPR_RV_DEFAULT:
            status = ZuCompileDefault(*this, pu);
            endsBody = false;
            break;
        case ZUEXPR_RV_INCLUDE:
            status = ZuCompileInclude(*this, compileContext, pu);
            break;
        case ZUEXPR_RV_YIELD:
            return ZU_E_NOYIELD;
        case ZUEXPR_RV_EACH:
        case ZUEXPR_RV_COMMA:
            return ZU_E_SYNTAX;
        case ZUEXPR_RV_ELSE:
            // Recorded as the last token before failing, so whoever receives the error can see
            // that an else was the cause.
            pu.m_nLastToken = ZUEXPR_RV_ELSE;
            return ZU_E_ELSEWITHOUTIF;
        case ZUEXPR_RV_CATCH:
        case ZUEXPR_RV_FINALLY:
            return ZU_E_CATCHWITHOUTTRY;
        case ZUEXPR_RV_IMPORT:
        case ZUEXPR_RV_PACKAGE:
            return ZU_E_FAIL;
        default: {
            // An expression statement.
            if (tok == ZUEXPR_OP_VAR && len == 5 && std::memcmp(pu.m_pSource + pu.m_nPos, "yield", 5) == 0)
                return ZU_E_NOYIELD;
            EmitLineMark(pu);
            // Counted after the line mark, so that MarkCompletionValue compares against the
            // expression's own operations and takes an empty expression for what it is.
            const int32_t before = ZuListCount(pu);
            status = ZuCompileExpressionListFor(*this, pu, false);
            if (status != 0)
                return status;
            const int last = pu.m_nLastToken;
            if (last == ZUEXPR_RV_SEMICOL) {
                // The order matters: discarding settles which operation drops the value, and
                // marking then changes that last operation.
                DiscardExpressionValue(pu);
                MarkCompletionValue(pu, before);
                ZuTakeToken(pu, 1);
            } else if (last == 0) {
                // At the end of the text the value is dropped by an explicit pop, emitted with
                // op_pos 0 and raised to 1 by the next call when completion values are wanted. The
                // loop then goes round once more and returns on token 0.
                ZuEmitOp(pu, ZUEXPR_RV_STACKPOP, 1, 0);
                MarkCompletionValue(pu, before);
                endsBody = false;
            } else if (last == ZUEXPR_OP_POPBRACE) {
                DiscardExpressionValue(pu);
                MarkCompletionValue(pu, before);
                // The "}" is not taken: it belongs to ZuCompileBracedBody, which checks this token
                // and then consumes it.
                pu.m_nLastToken = ZUEXPR_OP_POPBRACE;
                return 0;
            } else if (last == ZUEXPR_MASK_SS_POP || last == ZUEXPR_OP_POPBRACKET) {
                return ZU_E_SYNTAX;
            } else if (last == ZUEXPR_OP_COLON) {
                // The labelled statement is still to come, so the label alone must not end a body:
                // in "if (x) a: while (y) z();" the loop is the body.
                ZuTakeToken(pu, 1);  // a label
                endsBody = false;
            } else {
                // Another token, such as the first of the next line, ended the expression. It
                // stays in the text and begins the next statement.
                DiscardExpressionValue(pu);
                MarkCompletionValue(pu, before);
            }
            break;
        }
        }
        if (status != 0)
            return status;

        if (pushed) {
            Context* context = pu.TopContext();
            // All breaks of this statement go to the operation that will follow it: a break at 7
            // in a statement that ends before index 12 gets target 12.
            const int32_t end = ZuListCount(pu);
            for (int32_t i = 0; i < context->breakJumps.GetCount(); ++i)
                ZuOpAt(pu, context->breakJumps.GetAt(i))->op_pos = end;
            int32_t& slots = Zu_CompileAccess::BlockSlots(*this);
            // The maximum is taken before the names are removed, since the count seen when this
            // method returns may be lower. A block opening three names above two others needs five
            // slots, although only two remain afterwards.
            if (pu.m_blockNames.GetCount() > slots)
                slots = pu.m_blockNames.GetCount();
            const int32_t saved = context->savedBlockCount;
            context->closedCount = pu.m_blockNames.GetCount() - saved;
            if (context->closedCount > 0)
                pu.m_blockNames.RemoveAt(saved, context->closedCount);
            // Copied because PopContext frees the context; nothing may be read through that
            // pointer afterwards.
            const int kind = context->kind;
            pu.PopContext();
            Context* outer = pu.TopContext();
            // A block closed inside a statement that takes it as its body (not inside the
            // braces of a block, switch, try or with, whose own "}" ends them) ends that body.
            if (kind == ZUEXPR_OP_BRACE && outer && IsBodyKind(outer->kind)) {
                pu.m_nLastToken = ZUEXPR_OP_POPBRACE;
                return 0;
            }
            // A compound statement that was itself the body ends it as well: in "if (a) while (b)
            // c();" the finished loop returns control to the if.
            if (outer && IsBodyKind(outer->kind)) {
                if (outer->kind == ZUEXPR_RV_ELSE) {
                    int nextLen = 0;
                    int next = pu.NextToken(&nextLen);
                    pu.m_nLastToken = next < 0 ? 0 : next;
                }
                return 0;
            }
        } else if (endsBody) {
            Context* outer = pu.TopContext();
            if (outer && IsBodyKind(outer->kind)) {
                // A simple statement that is the whole body reports a semicolon as its end,
                // whether one was written or a line break ended it.
                pu.m_nLastToken = ZUEXPR_RV_SEMICOL;
                return 0;
            }
        }
    }
}

// ---- completion values ----

void ZuKeepLastCompletions(Zu_ExprOpList& list)
{
    // Clears the marks whose value is sure to be replaced by a later marked statement. In "1; 2;",
    // as NUMBER, pop, NUMBER, pop, the last pop keeps its mark because the end follows it. The
    // first loses its mark, since the run from index 2 cannot end without passing the pop at 3.
    const int32_t n = list.GetCount();
    bool anyMark = false;
    for (int32_t i = 0; i < n && !anyMark; ++i)
        anyMark = IsCompletionMark(*list.GetItem(i));
    if (!anyMark)
        return;
    // The try statements: a failure of an operation inside one may go on at its handlers.
    struct TryRegion {
        int32_t from, to, catchPos, finallyPos;
    };
    std::vector<TryRegion, Zu_PoolAllocator<TryRegion>> tries;
    for (int32_t i = 0; i < n; ++i) {
        const Zu_ExprOp& op = *list.GetItem(i);
        if (op.opcode != ZUEXPR_RV_TRY)
            continue;
        // The region starts after the TRY and reaches the end of the list unless handlers bound
        // it. A positive op_pos is the catch position, with the CATCH operation one further on
        // holding the finally position; otherwise the negated op_pos is the finally position, and
        // 0 means none.
        TryRegion t{i + 1, n, 0, 0};
        if (op.op_pos > 0) {
            t.catchPos = op.op_pos;
            const Zu_ExprOp* catchOp = list.GetItem(op.op_pos + 1);
            t.finallyPos = catchOp && catchOp->opcode == ZUEXPR_RV_CATCH ? catchOp->op_pos : 0;
        } else {
            t.finallyPos = -op.op_pos;
        }
        // The region lasts until the later handler, so a catch body is covered by the finally that
        // follows it. With TRY at 3, catch position 10 and finally position 15, it covers 4 to 14.
        const int32_t last = t.catchPos > t.finallyPos ? t.catchPos : t.finallyPos;
        if (last > i && last <= n)
            t.to = last;
        tries.push_back(t);
    }
    // ends[i]: from operation i (n: the end of the list) the run can end normally without a
    // further marked statement completing. Grown to a fixed point; anything not understood
    // counts as free, which only keeps more values than needed.
    std::vector<uint8_t, Zu_PoolAllocator<uint8_t>> ends(size_t(n) + 1, 0);
    ends[size_t(n)] = 1;
    // A negative target counts as able to end, and one beyond the list counts as its end, so a
    // lookup stays within the n + 1 entries.
    auto at = [&](int32_t target) -> uint8_t {
        return target < 0 ? 1 : ends[size_t(target > n ? n : target)];
    };
    // Entries change only from 0 to 1, so the rounds must come to an end. Going backwards settles
    // straight code and forward jumps in one round; jumps back to a loop start may need further
    // ones.
    for (bool changed = true; changed;) {
        changed = false;
        for (int32_t i = n - 1; i >= 0; --i) {
            if (ends[size_t(i)])
                continue;
            const Zu_ExprOp& op = *list.GetItem(i);
            const int code = op.opcode;
            uint8_t f = 0;
            for (const TryRegion& t : tries) {
                // Tested before the mark is looked at, because a marked operation can fail before
                // it completes, and the run then goes on at a handler without the value.
                if (i >= t.from && i < t.to && ((t.catchPos > 0 && at(t.catchPos)) ||
                                                (t.finallyPos > 0 && at(t.finallyPos))))
                    f = 1;
            }
            // A marked operation stays 0 here: a run that passes it has completed a marked
            // statement, so values from before it are not needed along this path.
            if (!f && !IsCompletionMark(op)) {
                switch (code) {
                case ZUEXPR_RV_JUMP:
                    f = at(op.op_pos);
                    break;
                case ZUEXPR_RV_JUMPZ:
                case ZUEXPR_RV_JUMPNZ:
                case ZUEXPR_RV_FORIN:
                case ZUEXPR_RV_SWITCH:
                    f = at(i + 1) || at(op.op_pos);
                    break;
                case ZUEXPR_RV_CATCH:
                    f = at(i + 1) || (op.op_pos > 0 && at(op.op_pos));
                    break;
                case ZUEXPR_RV_CLASS:
                    // The second successor is the operation after op_pos, where the jumps above go
                    // to op_pos itself.
                    f = at(i + 1) || at(op.op_pos + 1);
                    break;
                case ZUEXPR_RV_TRYEND:
                    f = 1;  // a pending jump or return goes on from here
                    break;
                default:
                    // An ordinary operation continues with the next one. A comparison with bit 4
                    // set, as EmitConditionJump leaves it, may also go to op_pos.
                    f = at(i + 1) ||
                        (ZuExprOpFamily(code) == 0x3300 && (op.op_idx & 4) && at(op.op_pos));
                    break;
                }
            }
            if (f) {
                ends[size_t(i)] = 1;
                changed = true;
            }
        }
    }
    for (int32_t i = 0; i < n; ++i) {
        Zu_ExprOp& op = *list.GetItem(i);
        // The question is what can happen after the operation, hence i + 1; for the last operation
        // that is the entry n, which is 1, so a mark there stays.
        if (!IsCompletionMark(op) || ends[size_t(i) + 1])
            continue;
        if (op.opcode == ZUEXPR_RV_STACKPOP)
            op.op_pos = 0;
        else
            op.op_idx = int16_t(op.op_idx & ~ZU_OPIDX_COMPLETION);
    }
}
