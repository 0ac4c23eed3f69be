// Zu_FunctionCompiler: function definitions. Each definition becomes a function object whose
// body is a module of its own, compiled at once from the text between the braces with absolute
// line numbers; the enclosing list receives one ZUEXPR_RV_FUNCTION record holding the object,
// and a named declaration (modes 0, 2, 3) becomes a local of the enclosing module.
#include "ScriptLib/compile/Zu_CompileInternal.h"
#include "ScriptLib/compile/Zu_ExprOp.h"
#include "ScriptLib/builtins/Zu_JFunctionObject.h"
#include "ScriptLib/compile/Zu_ParseUtil.h"
#include "ScriptLib/run/Zu_ScriptModule.h"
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
// which is left at the position. Strings are single tokens; a "/" or "/=" where an operand may
// start is a regular-expression literal and skipped whole.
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
        } else if ((tok == ZUEXPR_OP_DIV || tok == ZUEXPR_OP_DIVSET) &&
                   (prev == ZUEXPR_OP_PAREN || prev == ZUEXPR_OP_BRACKET || prev == ZUEXPR_OP_BRACE ||
                    (ZuIsOperatorToken(prev) && prev != ZUEXPR_OP_SININC && prev != ZUEXPR_OP_SINDEC) ||
                    ZuExprOpClass(prev) == ZU_EXPR_CLASS_STATEMENT)) {
            // After an operator (not ++ or --, which may end an operand), an opening bracket or
            // a keyword (return, case, throw, a "," or ";" ...) an operand starts: the "/"
            // opens a literal.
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
        name = ZuNameText(pu, len);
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
        name = ZuNameText(pu, len);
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

// get and set before a name or a parameter list.
int ZuAccessorWord(Zu_ParseUtil& pu, const char* name, int len, int& accessor, int& nextLen)
{
    nextLen = 0;
    accessor = zu_nullstrcmp(name, "get") == 0 ? 1 : zu_nullstrcmp(name, "set") == 0 ? 2 : 0;
    if (!accessor)
        return 0;
    const int32_t pos = pu.m_nPos, line = pu.m_nLine;
    ZuTakeToken(pu, len);
    const int next = ZuPeek(pu, nextLen);
    if (next == ZUEXPR_OP_PAREN) {
        pu.m_nPos = pos;
        pu.m_nLine = line;
    }
    return next;
}

// ---- class declarations ----

namespace {

// var or const member; the keyword of keywordLen bytes is at the position.
int32_t CompileClassData(Zu_ScriptModule& module, Zu_ParseUtil& pu, bool isConst, int keywordLen, int access,
                         const Zu_XString& className)
{
    ZuTakeToken(pu, keywordLen);
    int len = 0;
    int tok = ZuPeek(pu, len);
    if (tok < 0)
        return tok;
    if (tok != ZUEXPR_OP_VAR)
        return ZU_E_EXPECTIDENT;
    const Zu_XString name = ZuNameText(pu, len);
    if (zu_nullstrcmp(name, className) == 0)
        return ZU_E_DUPMEMBER;  // the class name belongs to the constructor
    const int32_t nameLine = pu.m_nLine;
    ZuTakeToken(pu, len);
    tok = ZuPeek(pu, len);
    if (tok < 0)
        return tok;
    if (isConst && tok != ZUEXPR_OP_SET)
        return ZU_E_SYNTAX;
    if (tok == ZUEXPR_OP_COLON) {
        ZuTakeToken(pu, len);
        const int32_t before = ZuListCount(pu);
        if (module.CompileExpression(pu, -ZUEXPR_OP_SET) != 0 || ZuListCount(pu) == before)
            return ZU_E_BADDECLARATION;
        ZuEmitOp(pu, ZUEXPR_RV_STRICT_TYPE_C, 0, 0)->op_val.AssignString(name);
        tok = ZuPeek(pu, len);
        if (tok < 0)
            return tok;
    }
    const int code = isConst ? ZUEXPR_RV_CLASS_CONST : ZUEXPR_RV_CLASS_VAR;
    if (tok == ZUEXPR_OP_SET) {
        ZuTakeToken(pu, len);
        // The member operation takes its value from the stack: an empty value is refused.
        int32_t status = ZuCompileValue(module, pu);
        if (status != 0)
            return status;
        if (pu.m_nLastToken == ZUEXPR_RV_SEMICOL)
            ZuTakeToken(pu, 1);
        ZuEmitOp(pu, code, 1, access)->op_val.AssignString(name);
        return 0;
    }
    if (tok == ZUEXPR_RV_SEMICOL)
        ZuTakeToken(pu, len);
    else if (tok != 0 && pu.m_nLine == nameLine)
        return ZU_E_EXPECTSEMICOLON;
    ZuEmitOp(pu, code, 0, access)->op_val.AssignString(name);
    return 0;
}

// function member (method, accessor or constructor); the keyword is at the position.
int32_t CompileClassMethod(Zu_ScriptModule& module, Zu_ParseUtil& pu, int keywordLen, int access,
                           const Zu_XString& className)
{
    ZuTakeToken(pu, keywordLen);
    int len = 0;
    int tok = ZuPeek(pu, len);
    if (tok < 0)
        return tok;
    if (tok != ZUEXPR_OP_VAR)
        return ZU_E_EXPECTIDENT;
    Zu_XString name = ZuNameText(pu, len);
    int code = ZUEXPR_RV_CLASS_FUNC;
    int accessor = 0, nextLen = 0;
    const int next = ZuAccessorWord(pu, name, len, accessor, nextLen);
    if (next < 0)
        return next;
    if (accessor && next == ZUEXPR_OP_VAR) {
        name = ZuNameText(pu, nextLen);  // the accessor is compiled from its name on
        code = accessor == 1 ? ZUEXPR_RV_CLASS_GET : ZUEXPR_RV_CLASS_SET;
    } else if (accessor && next != ZUEXPR_OP_PAREN) {
        return ZU_E_EXPECTIDENT;
    }
    if (code == ZUEXPR_RV_CLASS_FUNC && zu_nullstrcmp(name, className) == 0)
        code = ZUEXPR_RV_CLASS_CTOR;

    const int32_t saved = pu.m_nSuperState;
    pu.m_nSuperState = code == ZUEXPR_RV_CLASS_CTOR ? 0 : -1;
    const int32_t before = ZuListCount(pu);
    int32_t status = module.CompileFunction(pu, 1);
    pu.m_nSuperState = saved;
    if (status != 0)
        return status;
    if (ZuListCount(pu) == before)
        return ZU_E_SYNTAX;
    ZuEmitOp(pu, code, 1, access)->op_val.AssignString(name);
    return 0;
}

}  // namespace

int32_t Zu_ScriptModule::CompileClassBody(Zu_ParseUtil& pu)
{
    if (pu.m_nEvalFlag)
        return ZU_E_NOCONSTRUCTOR;  // 0x85000004: an eval text declares no class
    const int modifier = pu.m_nLastToken == ZUEXPR_RV_FINAL ? 1 : 0;
    int len = 0;
    int tok = ZuPeek(pu, len);
    if (tok < 0)
        return tok;
    if (tok != ZUEXPR_OP_VAR)
        return ZU_E_EXPECTIDENT;
    const Zu_XString className = ZuNameText(pu, len);
    ZuTakeToken(pu, len);
    const int32_t classPos = ZuListCount(pu);
    ZuEmitOp(pu, ZUEXPR_RV_CLASS, modifier, 0)->op_val.AssignString(className);

    tok = ZuPeek(pu, len);
    if (tok < 0)
        return tok;
    if (tok == ZUEXPR_RV_EXTENDS) {
        ZuTakeToken(pu, len);
        tok = ZuPeek(pu, len);
        if (tok < 0)
            return tok;
        if (tok != ZUEXPR_OP_VAR)
            return ZU_E_EXPECTIDENT;
        ZuEmitOp(pu, ZUEXPR_RV_EXTENDS, 0, 0)->op_val.AssignString(ZuNameText(pu, len));
        ZuTakeToken(pu, len);
        tok = ZuPeek(pu, len);
        if (tok < 0)
            return tok;
    }
    if (tok != ZUEXPR_OP_BRACE)
        return ZU_E_SYNTAX;
    ZuTakeToken(pu, len);

    for (;;) {
        tok = ZuPeek(pu, len);
        if (tok < 0)
            return tok;
        int access = 0;
        bool modified = false;
        if (tok == ZUEXPR_RV_PUBLIC || tok == ZUEXPR_RV_PROTECTED || tok == ZUEXPR_RV_PRIVATE) {
            access = tok == ZUEXPR_RV_PRIVATE ? 3 : tok == ZUEXPR_RV_PROTECTED ? 1 : 0;
            modified = true;
            ZuTakeToken(pu, len);
            tok = ZuPeek(pu, len);
            if (tok < 0)
                return tok;
        }
        if (tok == ZUEXPR_RV_STATIC) {
            access |= 4;
            modified = true;
            ZuTakeToken(pu, len);
            tok = ZuPeek(pu, len);
            if (tok < 0)
                return tok;
        }
        int32_t status = 0;
        if (tok == ZUEXPR_RV_VAR || tok == ZUEXPR_RV_CONST || tok == ZUEXPR_RV_FUNCTION)
            EmitLineMark(pu);  // the class pass reports a member's failure at its line
        if (tok == ZUEXPR_RV_VAR || tok == ZUEXPR_RV_CONST) {
            status = CompileClassData(*this, pu, tok == ZUEXPR_RV_CONST, len, access, className);
        } else if (tok == ZUEXPR_RV_FUNCTION) {
            status = CompileClassMethod(*this, pu, len, access, className);
        } else if (modified) {
            return ZU_E_SYNTAX;  // a modifier must lead to a member
        } else if (tok == ZUEXPR_RV_SEMICOL) {
            ZuTakeToken(pu, len);
        } else if (tok == ZUEXPR_OP_POPBRACE) {
            ZuTakeToken(pu, len);
            ZuOpAt(pu, classPos)->op_pos = ZuListCount(pu);
            ZuEmitOp(pu, ZUEXPR_RV_CLASS_CREATE, 0, 0);
            if (DeclareLocal(className, 8) < 0)
                return ZU_E_NOTAVAILABLE;
            pu.m_nLastToken = ZUEXPR_OP_POPBRACE;
            return 0;
        } else {
            return ZU_E_SYNTAX;
        }
        if (status != 0)
            return status;
    }
}
