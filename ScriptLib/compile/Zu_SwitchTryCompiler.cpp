// Zu_SwitchTryCompiler: switch (case table collected aside, emitted after the body), case and
// default, try/catch/finally records, and compile-time include through the host.
#include "ScriptLib/compile/Zu_CompileInternal.h"
#include "ScriptLib/compile/Zu_ExprOp.h"
#include "ScriptLib/compile/Zu_ParseUtil.h"
#include "ScriptLib/run/Zu_ScriptModule.h"
#include "foundation/Zu_Status.h"
#include "value/Zu_Variant.h"

int32_t ZuCompileExpressionListFor(Zu_ScriptModule& module, Zu_ParseUtil& pu, bool forCase);
int32_t ZuCompileBracedBody(Zu_ScriptModule& module, Zu_ParseUtil& pu, int32_t openCode, int32_t closeCode);

namespace {

typedef Zu_ParseUtil::StatementContext Context;

// Points the record at another target list for its lifetime.
class TargetSwitch {
public:
    TargetSwitch(Zu_ParseUtil& pu, Zu_ExprOpList* list) : m_pu(pu), m_saved(pu.m_pList) { pu.m_pList = list; }
    ~TargetSwitch() { m_pu.m_pList = m_saved; }
    TargetSwitch(const TargetSwitch&) = delete;
    TargetSwitch& operator=(const TargetSwitch&) = delete;

private:
    Zu_ParseUtil& m_pu;
    Zu_ExprOpList* m_saved;
};

}  // namespace

void ZuAppendRelocated(Zu_ParseUtil& pu, const Zu_ExprOpList& list)
{
    const int32_t offset = ZuListCount(pu);
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        Zu_ExprOp* op = pu.m_pList->PushBack(list.GetItem(i));
        if (!op) {
            ZuEmitOp(pu, 0, 0, 0);  // records the exhausted pool
            return;
        }
        // Jumps inside the aside list (&&, ||, ?:) target its own indexes.
        const int code = op->opcode;
        if (code == ZUEXPR_RV_JUMP || code == ZUEXPR_RV_JUMPZ || code == ZUEXPR_RV_JUMPNZ ||
            code == ZUEXPR_OP_QUESTION)
            op->op_pos += offset;
    }
}

// ---- switch ----

int32_t ZuCompileSwitch(Zu_ScriptModule& module, Zu_ParseUtil& pu)
{
    module.EmitLineMark(pu);
    int len = 0;
    ZuPeek(pu, len);
    ZuTakeToken(pu, len);
    int32_t status = ZuCompileParenList(module, pu);
    if (status != 0)
        return status;
    const int32_t jumpToTable = ZuListCount(pu);
    ZuEmitOp(pu, ZUEXPR_RV_JUMP, 0, 0);
    status = ZuCompileBracedBody(module, pu, ZU_E_EXPECTLBRACE, ZU_E_EXPECTRBRACE);
    if (status != 0)
        return status;
    const int32_t jumpToEnd = ZuListCount(pu);
    ZuEmitOp(pu, ZUEXPR_RV_JUMP, 0, 0);
    ZuOpAt(pu, jumpToTable)->op_pos = ZuListCount(pu);
    Context* context = pu.TopContext();
    if (context->caseList.GetCount() == 0)
        return ZU_E_BADSWITCH;
    // The case tests' own jumps move with them; their SWITCH targets are body indexes already.
    ZuAppendRelocated(pu, context->caseList);
    ZuEmitOp(pu, ZUEXPR_RV_STACKPOP, 1, 0);
    if (context->defaultTarget != 0)
        ZuEmitOp(pu, ZUEXPR_RV_JUMP, 0, context->defaultTarget);
    ZuOpAt(pu, jumpToEnd)->op_pos = ZuListCount(pu);
    return 0;
}

int32_t ZuCompileCase(Zu_ScriptModule& module, Zu_ParseUtil& pu)
{
    Context* context = pu.TopContext();
    if (!context || context->kind != ZUEXPR_RV_SWITCH)
        return ZU_E_CASEOUTSIDE;
    const int32_t bodyIndex = ZuListCount(pu);
    TargetSwitch toCases(pu, &context->caseList);
    module.EmitLineMark(pu);
    int len = 0;
    ZuPeek(pu, len);
    ZuTakeToken(pu, len);
    const int32_t before = ZuListCount(pu);
    int32_t status = ZuCompileExpressionListFor(module, pu, true);
    if (status != 0)
        return status;
    if (ZuListCount(pu) == before)
        return ZU_E_SYNTAX;
    if (pu.m_nLastToken != ZUEXPR_OP_COLON)
        return ZU_E_EXPECTCOLON;
    ZuTakeToken(pu, 1);
    int tok = ZuPeek(pu, len);
    if (tok < 0)
        return tok;
    if (tok == ZUEXPR_OP_POPBRACE)
        return ZU_E_SYNTAX;
    Zu_ExprOp* last = pu.m_pList->Last();
    if (last && ZuIsLiteralOp(last->opcode)) {
        const bool intCase = last->opcode == ZUEXPR_OP_NUMBER && last->op_val.GetType() == ZU_VT_INT32;
        last->opcode = ZUEXPR_RV_SWITCH;
        last->op_idx = intCase ? 2 : 1;
        last->op_pos = bodyIndex;
    } else {
        ZuEmitOp(pu, ZUEXPR_RV_SWITCH, 0, bodyIndex);
    }
    return 0;
}

int32_t ZuCompileDefault(Zu_ScriptModule& module, Zu_ParseUtil& pu)
{
    Context* context = pu.TopContext();
    if (!context || context->kind != ZUEXPR_RV_SWITCH)
        return ZU_E_DEFAULTOUTSIDE;
    module.EmitLineMark(pu);
    int len = 0;
    ZuPeek(pu, len);
    ZuTakeToken(pu, len);
    int32_t status = ZuExpect(pu, ZUEXPR_OP_COLON, ZU_E_SYNTAX);
    if (status != 0)
        return status;
    int tok = ZuPeek(pu, len);
    if (tok < 0)
        return tok;
    if (tok == ZUEXPR_OP_POPBRACE)
        return ZU_E_SYNTAX;
    if (context->defaultTarget != 0)
        return ZU_E_DUPDEFAULT;
    context->defaultTarget = ZuListCount(pu);
    return 0;
}

// ---- try ----

int32_t ZuCompileTry(Zu_ScriptModule& module, Zu_ParseUtil& pu)
{
    int len = 0;
    ZuPeek(pu, len);
    ZuTakeToken(pu, len);
    const int32_t saved = pu.TopContext()->savedBlockCount;
    const int32_t tryIndex = ZuListCount(pu);
    ZuEmitOp(pu, ZUEXPR_RV_TRY, 0, 0);
    int32_t status = ZuCompileBracedBody(module, pu, ZU_E_EXPECTLBRACE, ZU_E_EXPECTRBRACE);
    if (status != 0)
        return status;
    ZuEmitOp(pu, ZUEXPR_OP_POPBRACE, saved, 0);

    int tok = ZuPeek(pu, len);
    if (tok < 0)
        return tok;
    const bool hasCatch = tok == ZUEXPR_RV_CATCH;
    int32_t catchIndex = -1;
    if (hasCatch) {
        ZuTakeToken(pu, len);
        status = ZuExpect(pu, ZUEXPR_OP_PAREN, ZU_E_EXPECTLPAREN);
        if (status != 0)
            return status;
        tok = ZuPeek(pu, len);
        if (tok < 0)
            return tok;
        if (tok != ZUEXPR_OP_VAR)
            return ZU_E_EXPECTIDENT;
        Zu_XString name = ZuNameText(pu, len);
        ZuTakeToken(pu, len);
        const int32_t slot = pu.m_blockNames.Add(name);
        if (slot < 0)
            return ZU_E_NOTAVAILABLE;
        const int32_t jumpOver = ZuListCount(pu);
        ZuEmitOp(pu, ZUEXPR_RV_JUMP, 0, 0);
        ZuOpAt(pu, tryIndex)->op_pos = ZuListCount(pu);
        ZuEmitOp(pu, ZUEXPR_RV_LET, 0, slot)->op_val.AssignString(name);
        catchIndex = ZuListCount(pu);
        ZuEmitOp(pu, ZUEXPR_RV_CATCH, slot, 0)->op_val.AssignString(name);
        status = ZuExpect(pu, ZUEXPR_MASK_SS_POP, ZU_E_EXPECTRPAREN);
        if (status != 0)
            return status;
        status = ZuCompileBracedBody(module, pu, ZU_E_EXPECTLBRACE, ZU_E_EXPECTRBRACE);
        if (status != 0)
            return status;
        ZuEmitOp(pu, ZUEXPR_OP_POPBRACE, saved, 0);
        ZuOpAt(pu, jumpOver)->op_pos = ZuListCount(pu);
    } else {
        ZuOpAt(pu, tryIndex)->op_pos = -ZuListCount(pu);  // where FINALLY will stand
    }

    tok = ZuPeek(pu, len);
    if (tok < 0)
        return tok;
    if (tok == ZUEXPR_RV_FINALLY) {
        ZuOpAt(pu, tryIndex)->op_idx = 1;
        if (catchIndex >= 0)
            ZuOpAt(pu, catchIndex)->op_pos = ZuListCount(pu);
        ZuTakeToken(pu, len);
        ZuEmitOp(pu, ZUEXPR_RV_FINALLY, 1, 0);
        status = ZuCompileBracedBody(module, pu, ZU_E_EXPECTLBRACE, ZU_E_EXPECTRBRACE);
        if (status != 0)
            return status;
        ZuEmitOp(pu, ZUEXPR_OP_POPBRACE, saved, 0);
    } else if (!hasCatch) {
        return ZU_E_NOCATCH;
    }
    ZuEmitOp(pu, ZUEXPR_RV_TRYEND, 0, 0);
    return 0;
}

// ---- include ----

namespace {

// True when target is root or a module of root's include tree.
bool TreeHolds(const Zu_ScriptModule* root, const Zu_ScriptModule* target, int depth)
{
    if (root == target)
        return true;
    if (depth > kZuMaxCompileDepth)
        return true;  // deeper than any compile could build: refuse
    for (int32_t i = 0; i < root->GetIncludeCount(); ++i) {
        const Zu_ScriptModule* child = root->GetInclude(i);
        if (child && TreeHolds(child, target, depth + 1))
            return true;
    }
    return false;
}

// Refusal of an include that would close a cycle or gave no module: recorded here, since the
// parse driver records nothing for ZU_E_INCLUDEFAILED.
int32_t RefuseInclude(Zu_ScriptModule& module, Zu_ParseUtil& pu)
{
    ZuRecordParseError(module, pu, ZU_E_INCLUDEFAILED);
    return ZU_E_INCLUDEFAILED;
}

// True when a module of this name is the includer or one of the modules above it: including it
// again would compile the chain without end.
bool ClosesCycle(const Zu_ScriptModule& module, const Zu_XString& name)
{
    return module.IsIncludedBy(name) != 0;
}

// Compiles an included module below module; a failed compile leaves the included module's own
// parse error as the thread's last error.
int32_t CompileIncluded(Zu_ScriptModule& module, Zu_Object* compileContext, Zu_ScriptModule* included)
{
    included->SetIncludingModule(&module);
    if (included->ParseScript(compileContext) != 0) {
        included->SetIncludingModule(nullptr);
        return ZU_E_INCLUDEFAILED;
    }
    return Zu_CompileAccess::AddInclude(module, included) ? 0 : ZU_E_NOTAVAILABLE;
}

// A module answered by the host: attached unchanged when compiled, compiled here when it holds
// only its name and source. Its own name is tested like a path: a module already below is
// attached once, one above (or the includer itself) is refused.
int32_t IncludeModule(Zu_ScriptModule& module, Zu_Object* compileContext, Zu_ParseUtil& pu,
                      Zu_ScriptModule* included)
{
    const Zu_XString& name = included->GetModuleName();
    if (included != &module && !included->IsParsed() && !name.IsEmpty()) {
        if (ClosesCycle(module, name))
            return RefuseInclude(module, pu);
        if (module.IsIncluded(name))
            return 0;
        return CompileIncluded(module, compileContext, included);
    }
    // A module that is (or holds) an includer would make the include tree a cycle.
    for (const Zu_ScriptModule* m = &module; m; m = m->GetIncludingModule()) {
        if (TreeHolds(included, m, 0))
            return RefuseInclude(module, pu);
    }
    return Zu_CompileAccess::AddInclude(module, included) ? 0 : ZU_E_NOTAVAILABLE;
}

}  // namespace

int32_t ZuCompileInclude(Zu_ScriptModule& module, Zu_Object* compileContext, Zu_ParseUtil& pu)
{
    pu.m_nMarkedLine = pu.m_nLine;
    int len = 0;
    ZuPeek(pu, len);
    ZuTakeToken(pu, len);
    int tok = ZuPeek(pu, len);
    if (tok < 0)
        return tok;
    if (tok != ZUEXPR_OP_STRING)
        return ZU_E_EXPECTINCLUDESTR;
    if (ZuListCount(pu) > 0)
        return ZU_E_INCLUDENOTTOP;
    if (!compileContext)
        return ZU_E_INCLUDENOCONTEXT;
    Zu_XString path = Zu_XString(pu.m_pSource + pu.m_nPos, len).UnQuoteStr();
    if (path.IsEmpty())
        return ZU_E_INCLUDENOCONTEXT;

    // A path on the chain of including modules (the includer's own name among them) would
    // include itself again forever.
    if (ClosesCycle(module, path))
        return RefuseInclude(module, pu);
    if (!module.IsIncluded(path)) {
        static const Zu_XString s_method("includeScript", -1);
        Zu_Variant args[2];
        args[0].AssignString(path);
        args[1].AssignString(module.GetModuleName());
        Zu_Variant result;
        int32_t status = compileContext->CallMethod(s_method, args, 2, result);
        if (status != 0) {
            Zu_Object* global = compileContext->GetGlobalObject();
            result.Reset();
            status = global ? global->CallMethod(s_method, args, 2, result) : ZU_E_FAIL;
            if (status != 0) {
                ZuRecordParseError(module, pu, ZU_E_INCLUDENOCONTEXT, path);
                return ZU_E_INCLUDENOCONTEXT;
            }
        }
        const Zu_Variant& value = result.Deref();
        if (value.GetType() & ZU_VT_COUNTED_OBJECT) {
            Zu_Object* object = value.m_val.objVal;
            if (!object || !object->IsInstanceOf(Zu_ScriptModule::_TypeCode()))
                return RefuseInclude(module, pu);
            status = IncludeModule(module, compileContext, pu, static_cast<Zu_ScriptModule*>(object));
        } else {
            Zu_XString text;
            value.ToString(text);
            Zu_ScriptModule* included = new Zu_ScriptModule();
            included->AddRef();
            included->SetScriptInfo(path, text, module.GetScriptType());
            status = CompileIncluded(module, compileContext, included);
            included->Release();
        }
        if (status != 0)
            return status;
    }
    ZuTakeToken(pu, len);
    tok = ZuPeek(pu, len);
    if (tok < 0)
        return tok;
    if (tok == ZUEXPR_RV_SEMICOL)
        ZuTakeToken(pu, len);
    else if (tok != 0 && pu.m_nLine == pu.m_nTakenLine)
        return ZU_E_EXPECTSEMICOLON;
    return 0;
}
