// Zu_FunctionCompiler: function definitions. Each definition becomes a function object whose
// body is a module of its own, compiled at once from the text between the braces with absolute
// line numbers; the enclosing list receives one ZUEXPR_RV_FUNCTION record holding the object,
// and a named declaration (modes 0, 2, 3) becomes a local of the enclosing module.
#include "ScriptLib/Zu_CompileInternal.h"
#include "ScriptLib/Zu_ExprOp.h"
#include "ScriptLib/Zu_JFunctionObject.h"
#include "ScriptLib/Zu_ParseUtil.h"
#include "ScriptLib/Zu_ScriptModule.h"
#include "foundation/Zu_Status.h"
#include "object/Zu_ObjectPtr.h"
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

namespace {

// Compiles a declared type into body's list (the record's target list meanwhile), the position
// moving on in the record's text. 0 with count := the operations the type produced, or a failure.
int32_t CompileTypeInto(Zu_ScriptModule& body, Zu_ParseUtil& pu, int stop, int32_t& count)
{
    Zu_ExprOpList* outer = pu.m_pList;
    pu.m_pList = &body.GetOpList();
    const int32_t before = pu.m_pList->GetCount();
    int32_t status = body.CompileExpression(pu, stop);
    count = pu.m_pList->GetCount() - before;
    pu.m_pList = outer;
    return status;
}

// Appends an operation to body's list.
Zu_ExprOp* EmitInto(Zu_ScriptModule& body, Zu_ParseUtil& pu, int code, int idx, int32_t pos)
{
    Zu_ExprOpList* outer = pu.m_pList;
    pu.m_pList = &body.GetOpList();
    Zu_ExprOp* op = ZuEmitOp(pu, code, idx, pos);
    pu.m_pList = outer;
    return op;
}

// The parameter list after "(": names, optional types (into body's list), up to and with ")".
int32_t CompileParameters(Zu_ScriptModule& body, Zu_JFunctionObject& function, Zu_ParseUtil& pu)
{
    int len = 0;
    bool afterComma = false;
    for (;;) {
        int tok = pu.NextToken(&len);
        if (tok < 0)
            return tok;
        if (tok == ZUEXPR_MASK_SS_POP) {
            if (afterComma)
                return ZU_E_SYNTAX;  // a trailing comma
            ZuTakeToken(pu, len);
            return 0;
        }
        if (tok != ZUEXPR_OP_VAR)
            return ZU_E_EXPECTIDENT;
        Zu_XString name;
        name.Set(pu.m_pSource + pu.m_nPos, len);
        ZuTakeToken(pu, len);
        const int32_t index = function.GetMainParams().GetCount();
        tok = pu.NextToken(&len);
        if (tok < 0)
            return tok;
        if (tok == ZUEXPR_OP_COLON) {
            ZuTakeToken(pu, len);
            int32_t produced = 0;
            if (CompileTypeInto(body, pu, -ZUEXPR_OP_SET, produced) != 0 || produced == 0)
                return ZU_E_BADDECLARATION;
            EmitInto(body, pu, ZUEXPR_RV_STRICT_TYPE_V, 1, index)->op_val.AssignString(name);
            tok = pu.NextToken(&len);
            if (tok < 0)
                return tok;
        }
        if (function.GetMainParams().Add(name) < 0 || body.DeclareLocal(name, 0) < 0)
            return ZU_E_NOTAVAILABLE;
        if (tok == ZUEXPR_RV_COMMA) {
            ZuTakeToken(pu, len);
            afterComma = true;
            continue;
        }
        if (tok == ZUEXPR_MASK_SS_POP) {
            ZuTakeToken(pu, len);
            return 0;
        }
        return ZU_E_EXPECTCOMMA;
    }
}

// ": type" or ": void" after the parameter list: the check block at the start of body's list.
int32_t CompileTypedReturn(Zu_ScriptModule& body, Zu_ParseUtil& pu)
{
    Zu_ExprOpList& list = body.GetOpList();
    const int32_t typedReturn = list.GetCount();
    EmitInto(body, pu, ZUEXPR_RV_TYPED_RETURN, 0, 0);
    int32_t produced = 0;
    if (CompileTypeInto(body, pu, -ZUEXPR_OP_BRACE, produced) != 0)
        return ZU_E_BADDECLARATION;
    if (pu.m_nLastToken == ZUEXPR_RV_VOID && produced == 0) {
        EmitInto(body, pu, ZUEXPR_RV_RETURN, -1, 0);
    } else if (produced == 0) {
        return ZU_E_BADDECLARATION;
    } else {
        EmitInto(body, pu, ZUEXPR_RV_STRICT_TYPE_V, 2, 0);
        EmitInto(body, pu, ZUEXPR_RV_RETURN, 1, 0);
    }
    if (Zu_ExprOp* op = list.GetItem(typedReturn))
        op->op_pos = list.GetCount();
    return 0;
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
    ZuTakeToken(pu, len);

    Zu_JFunctionObject* function = new Zu_JFunctionObject();
    Zu_ObjectPtr keepFunction(function);
    Zu_ScriptModule* body = new Zu_ScriptModule();
    Zu_ObjectPtr keepBody(body);
    function->SetFunctionName(name);
    function->SetMainBody(body);
    body->SetScriptInfo(m_strName, nullptr, 0, m_nBaseLine, m_nScriptType);
    ZuEmitOp(pu, ZUEXPR_RV_FUNCTION, 0, mode)->op_val.SetObjectValue(function, 0);

    int32_t status = CompileParameters(*body, *function, pu);
    if (status != 0)
        return status;
    tok = pu.NextToken(&len);
    if (tok < 0)
        return tok;
    if (tok == ZUEXPR_OP_COLON) {
        ZuTakeToken(pu, len);
        status = CompileTypedReturn(*body, pu);
        if (status != 0)
            return status;
        tok = pu.NextToken(&len);
        if (tok < 0)
            return tok;
    }
    if (tok != ZUEXPR_OP_BRACE)
        return ZU_E_EXPECTLBRACE;
    const int32_t openLine = pu.m_nLine;
    ZuTakeToken(pu, len);
    const int32_t bodyStart = pu.m_nPos;
    status = ScanBalanced(pu, ZUEXPR_OP_BRACE);
    if (status != 0)
        return status;
    const int32_t bodyEnd = pu.m_nPos;  // at the closing "}"
    const int32_t closeLine = pu.m_nLine;

    // Lines of the body are lines of the whole script: its text starts on the line of "{".
    body->SetScriptInfo(m_strName, pu.m_pSource + bodyStart, bodyEnd - bodyStart,
                        m_nBaseLine + openLine, m_nScriptType);
    body->SetBodyEndLine(m_nBaseLine + closeLine);
    status = body->ParseSource(nullptr, pu.m_nSuperState, 1);
    if (status != 0)
        return status;

    if (mode != 1 && !name.IsEmpty()) {
        if (mode == 2) {
            function->SetFunctionKind(ZU_JFUNC_GETTER);
        } else if (mode == 3) {
            function->SetFunctionKind(ZU_JFUNC_SETTER);
            function->MoveMainToSetter();
        }
        if (DeclareLocalFunction(*this, function, 0) < 0)
            return ZU_E_NOTAVAILABLE;
    }
    tok = pu.NextToken(&len);
    ZuTakeToken(pu, len);  // "}"
    pu.m_nLastToken = ZUEXPR_OP_POPBRACE;
    return 0;
}

int32_t DeclareLocalFunction(Zu_ScriptModule& module, Zu_JFunctionObject* function, uint8_t attr)
{
    if (!function)
        return -1;
    const Zu_XString& name = function->GetFunctionName();
    const Zu_ScriptLocalTable* table = module.GetLocalTable();
    const int32_t existing = table ? table->FindIndex(name) : -1;
    const int32_t slot = existing >= 0 ? existing : module.DeclareLocal(name, attr);
    // The module owns its table; the compiler writes the value of a slot it has declared.
    Zu_Variable* item = slot >= 0 ? const_cast<Zu_ScriptLocalTable*>(module.GetLocalTable())->GetAt(slot)
                                  : nullptr;
    if (!item)
        return -1;
    if (existing >= 0) {
        Zu_JFunctionObject* held = Zu_JFunctionObject::AsJFunctionObject(item->m_value.ToObject());
        const int newKind = function->GetFunctionKind();
        if (held && held != function) {
            const int heldKind = held->GetFunctionKind();
            if ((heldKind == ZU_JFUNC_GETTER && newKind == ZU_JFUNC_SETTER) ||
                (heldKind == ZU_JFUNC_SETTER && newKind == ZU_JFUNC_GETTER)) {
                held->MergeAccessor(*function);
                return slot;
            }
        }
    }
    item->m_value.SetObjectValue(function, 0);
    item->m_value.SetAttribute(attr);
    return slot;
}
