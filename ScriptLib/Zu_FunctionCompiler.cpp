// Zu_FunctionCompiler: function definitions. Until function objects exist the definition is
// checked for balanced brackets and skipped, leaving one ZUEXPR_RV_FUNCTION record (op_pos the
// mode, EMPTY op_val); a named declaration (modes 0, 2, 3) still becomes a local.
#include "ScriptLib/Zu_CompileInternal.h"
#include "ScriptLib/Zu_ExprOp.h"
#include "ScriptLib/Zu_ParseUtil.h"
#include "ScriptLib/Zu_ScriptModule.h"
#include "foundation/Zu_Status.h"
#include "object/Zu_TypedArray.h"

namespace {

int32_t CodeOfOpen(int open)
{
    return open == ZUEXPR_OP_PAREN ? ZU_E_EXPECTRPAREN
           : open == ZUEXPR_OP_BRACKET ? ZU_E_EXPECTRBRACKET
                                       : ZU_E_EXPECTRBRACE;
}

// From just after the opening bracket open, reads tokens until the bracket that closes it,
// which is left at the position. Strings are single tokens; a "/" where an operand may start
// is a regular-expression literal and skipped whole.
int32_t ScanBalanced(Zu_ParseUtil& pu, int open)
{
    Zu_IntArrayBase stack;
    if (stack.Add(open) < 0)
        return ZU_E_NOTAVAILABLE;
    int prev = open;
    for (;;) {
        const int top = stack.GetAt(stack.GetCount() - 1);
        int len = 0;
        int tok = pu.NextToken(&len);
        if (tok < 0)
            return tok;
        if (tok == 0)
            return CodeOfOpen(top);
        if (tok == ZUEXPR_OP_PAREN || tok == ZUEXPR_OP_BRACKET || tok == ZUEXPR_OP_BRACE) {
            if (stack.Add(tok) < 0)
                return ZU_E_NOTAVAILABLE;
        } else if (tok == ZUEXPR_MASK_SS_POP || tok == ZUEXPR_OP_POPBRACKET || tok == ZUEXPR_OP_POPBRACE) {
            if (tok != top + 0x100)
                return CodeOfOpen(top);
            if (stack.GetCount() == 1)
                return 0;
            stack.RemoveAt(stack.GetCount() - 1);
        } else if (tok == ZUEXPR_OP_DIV &&
                   (prev == ZUEXPR_OP_PAREN || prev == ZUEXPR_OP_BRACKET || prev == ZUEXPR_OP_BRACE ||
                    ZuIsOperatorToken(prev) || prev == ZUEXPR_RV_COMMA || prev == ZUEXPR_RV_SEMICOL)) {
            len = Zu_ParseUtil::FindRegExpEnd(pu.m_pSource + pu.m_nPos, pu.GetValidLength() - pu.m_nPos);
            if (len < 0)
                return ZU_E_REGEXPSYNTAX;
            if (pu.m_nPos + len >= pu.GetValidLength() && pu.GetValidLength() < pu.m_nLength) {
                pu.m_nPos = pu.GetValidLength();
                return ZU_E_INVALIDCHAR;
            }
            tok = ZUEXPR_OP_REGEXP;
        } else if (tok > 0x52FF && ZuExprOpClass(tok) == ZU_EXPR_CLASS_STATEMENT &&
                   (top == ZUEXPR_OP_PAREN || top == ZUEXPR_OP_BRACKET)) {
            return CodeOfOpen(top);
        }
        ZuTakeToken(pu, len);
        prev = tok;
    }
}

}  // namespace

int32_t Zu_ScriptModule::CompileFunction(Zu_ParseUtil& pu, int mode)
{
    int len = 0;
    int tok = pu.NextToken(&len);
    if (tok < 0)
        return tok;
    Zu_XString name;
    if (tok == ZUEXPR_OP_VAR) {
        name.Set(pu.m_pSource + pu.m_nPos, len);
        ZuTakeToken(pu, len);
        tok = pu.NextToken(&len);
        if (tok < 0)
            return tok;
    }
    if (tok != ZUEXPR_OP_PAREN)
        return ZU_E_EXPECTLPAREN;
    ZuEmitOp(pu, ZUEXPR_RV_FUNCTION, 0, mode);
    ZuTakeToken(pu, len);
    int32_t status = ScanBalanced(pu, ZUEXPR_OP_PAREN);
    if (status != 0)
        return status;
    tok = pu.NextToken(&len);
    ZuTakeToken(pu, len);  // ")"
    tok = pu.NextToken(&len);
    if (tok < 0)
        return tok;
    if (tok == ZUEXPR_OP_COLON) {  // a typed return: its words up to the body
        ZuTakeToken(pu, len);
        for (;;) {
            tok = pu.NextToken(&len);
            if (tok < 0)
                return tok;
            if (tok == 0 || tok == ZUEXPR_OP_BRACE)
                break;
            ZuTakeToken(pu, len);
        }
    }
    if (tok != ZUEXPR_OP_BRACE)
        return ZU_E_EXPECTLBRACE;
    ZuTakeToken(pu, len);
    status = ScanBalanced(pu, ZUEXPR_OP_BRACE);
    if (status != 0)
        return status;
    if (mode != 1 && !name.IsEmpty() && DeclareLocal(name, 0) < 0)
        return ZU_E_NOTAVAILABLE;
    tok = pu.NextToken(&len);
    ZuTakeToken(pu, len);  // "}"
    pu.m_nLastToken = ZUEXPR_OP_POPBRACE;
    return 0;
}
