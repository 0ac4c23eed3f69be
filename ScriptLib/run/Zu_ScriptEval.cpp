// Zu_ScriptEval: eval texts compiled against the calling module's local names and run on the
// calling activation's variables.
#include <vector>

#include "ScriptLib/compile/Zu_CompileInternal.h"
#include "ScriptLib/run/Zu_ExecFrame.h"
#include "ScriptLib/builtins/Zu_JFunctionObject.h"
#include "ScriptLib/run/Zu_ScriptScope.h"
#include "foundation/Zu_Status.h"
#include "object/Zu_LastError.h"

void Zu_ScriptModule::SetEvalSource(const Zu_XString& text, int baseLine, int type)
{
    m_strName.Set("eval", -1);
    m_strSource = text;
    m_nBaseLine = baseLine;
    m_nScriptType = type;
    m_nParsed = 0;
    m_nBadIntake = 0;
    DropRunCaches();
}

namespace {

const Zu_JFunctionObject* HeldTemplate(const Zu_Variant& value) noexcept
{
    const Zu_Variant& held = value.Deref();
    return held.GetType() == ZU_VT_OBJECT ? Zu_JFunctionObject::AsJFunctionObject(held.m_val.objVal)
                                          : nullptr;
}

// Binds a name the eval text declared into the calling activation: the function's current
// local table (function values closing over it), or the scope object at module level. A
// function declaration replaces what the name held; a var leaves an existing variable alone.
int32_t BindDeclared(Zu_Object* scope, Zu_ScriptScope* locals, int32_t slot, const Zu_XString& name,
                     const Zu_Variant& declared)
{
    const Zu_JFunctionObject* tmpl = HeldTemplate(declared);
    Zu_JFunctionObject* f = nullptr;
    if (tmpl) {
        int32_t st = 0;
        f = Zu_JFunctionObject::Instantiate(*tmpl, scope->GetGlobalObject(), scope, locals, st);
        if (!f)
            return st ? st : ZU_E_NOTAVAILABLE;
    }
    int32_t st = 0;
    if (locals) {
        Zu_Variable* item = slot < locals->GetCount() ? locals->GetAt(slot) : nullptr;
        if (!item)
            item = locals->GetAt(locals->AddName(name));
        if (!item) {
            st = ZU_E_NOTAVAILABLE;
        } else if (f) {
            item->m_value.SetObjectValue(f, 0);
        }
    } else {
        const int flags = (declared.GetAttribute() & 0x0F) | ZU_ATTR_DONTENUM | ZU_ATTR_DONTDELETE;
        Zu_Variant existing;
        const bool exists = scope->GetVariable(name, existing, 0) >= 0;
        if (f) {
            f->SetRunBaseObject(scope);
            Zu_Variant value(static_cast<Zu_Object*>(f));
            st = exists ? scope->SetVariable(name, value) : scope->AddVariable(name, value, flags);
        } else if (!exists) {
            st = scope->AddVariable(name, Zu_Variant(), flags);
        }
        if (st > 0)
            st = 0;
    }
    if (f)
        f->Release();
    return st;
}

}  // namespace

int32_t Zu_ScriptModule::CompileForContext(Zu_ScriptModule* caller, Zu_Object* scope,
                                           Zu_JFunctionObject* function, int declare)
{
    if (m_nParsed == 1 || !caller || !scope)
        return 0;
    // Slots are those of the body (or module) the eval runs in, also for an eval inside an eval.
    while (caller->m_pEvalCaller)
        caller = caller->m_pEvalCaller;
    m_pEvalCaller = caller;
    Zu_ScriptScope* locals = nullptr;
    if (function) {
        locals = function->LocalsSlot(function->GetSetterBody() == caller);
        if (!locals)
            return ZU_E_NOTAVAILABLE;
    }
    caller->m_plainCall = 0;  // the caller's table changes while the eval compiles
    caller->m_lateLocalNames = 0;
    if (!caller->m_pLocals)
        caller->m_pLocals = new Zu_ScriptLocalTable();
    Zu_ScriptLocalTable& table = *caller->m_pLocals;

    // The caller's table gets the names earlier evals of this activation added, so their slots
    // compile as the activation holds them; everything added is taken out again below, so the
    // compiled module is left as it was.
    const int32_t own = table.GetCount();
    struct Held {
        const Zu_JFunctionObject* function;
        uint8_t attr;
    };
    std::vector<Held, Zu_PoolAllocator<Held>> before(own);
    for (int32_t i = 0; i < own; ++i) {
        const Zu_Variant& value = table.GetItemAt(i).m_value;
        before[i] = Held{HeldTemplate(value), value.GetAttribute()};
    }
    for (int32_t i = own, n = locals ? locals->GetCount() : own; i < n; ++i) {
        if (table.AddName(locals->GetNameAt(i)) < 0) {
            table.RemoveAt(own, table.GetCount() - own);
            return ZU_E_NOTAVAILABLE;
        }
    }
    const int32_t known = table.GetCount();

    const int32_t savedBase = caller->m_nBaseLine;
    const int32_t savedBlocks = caller->m_nBlockSlots;
    caller->m_nBaseLine = m_nBaseLine;
    int32_t status;
    {
        if (Zu_CompileDepth::Current() == 0) {
            Zu_CompileDepth::s_records = 0;
            Zu_CompileDepth::s_outOfMemory = false;
            Zu_CompileDepth::s_stackShort = false;
        }
        Zu_CompileDepth depth;
        Zu_ParseUtil pu;
        pu.Attach(m_strSource, m_strSource.GetLength(), &m_opList, 0);
        pu.m_nEvalFlag = 1;
        pu.m_nCompletion = 1;  // the last expression statement that runs gives eval's value
        status = !depth.Ok() ? ZU_E_SYNTAX : caller->CompileStatements(nullptr, pu);
        if (status == 0 && pu.m_nLastToken != 0)
            status = ZU_E_SYNTAX;
        if (Zu_CompileDepth::s_outOfMemory)
            status = ZU_E_NOTAVAILABLE;
        if (status == 0) {
            ZuKeepLastCompletions(m_opList);
            m_nParsed = 1;
            m_nUsesEval = pu.m_nUsesEval;
            m_nUsesArguments = pu.m_nUsesArguments;
        }
    }
    caller->m_nBaseLine = savedBase;
    m_nBlockSlots = caller->m_nBlockSlots;  // this run's own block values
    caller->m_nBlockSlots = savedBlocks;

    // Declarations move into the activation: functions the text redeclared over the caller's
    // own names, then the names it added. The caller's own entries get their values back
    // whether or not the text compiled: a function declared before a failure would otherwise
    // stay in the compiled module for its later runs.
    for (int32_t i = 0; i < own; ++i) {
        Zu_Variable* entry = table.GetAt(i);
        const Zu_JFunctionObject* now = entry ? HeldTemplate(entry->m_value) : nullptr;
        if (!now || now == before[i].function)
            continue;
        Zu_Variant declared(entry->m_value);
        if (!declare && status == 0)
            status = ZU_E_SYNTAX;
        if (before[i].function)
            entry->m_value.SetObjectValue(const_cast<Zu_JFunctionObject*>(before[i].function), 0);
        else
            entry->m_value.Reset();
        entry->m_value.SetAttribute(before[i].attr);
        if (status == 0)
            status = BindDeclared(scope, locals, i, entry->m_name, declared);
    }
    if (!declare && status == 0 && table.GetCount() > known)
        status = ZU_E_SYNTAX;
    for (int32_t i = known, n = table.GetCount(); status == 0 && i < n; ++i) {
        const Zu_Variable& entry = table.GetItemAt(i);
        status = BindDeclared(scope, locals, i, entry.m_name, entry.m_value);
    }
    table.RemoveAt(own, table.GetCount() - own);
    if (m_nParsed == 1)
        m_strSource = Zu_XString();
    return status;
}

int32_t ZuRunEval(Zu_ScriptModule* caller, Zu_Object* context, Zu_Object* thisObj,
                  Zu_JFunctionObject* function, const Zu_Variant* args, int32_t count,
                  int32_t line, Zu_Variant& result)
{
    result.Reset();
    if (!caller || !context)
        return ZU_E_NOTAVAILABLE;
    Zu_XString text;
    if (args && count > 0)
        args[0].Deref().ToString(text);
    if (text.IsEmpty())
        return 0;
    Zu_ScriptModule* module = new Zu_ScriptModule();
    if (!module)
        return ZU_E_NOTAVAILABLE;
    module->AddRef();
    module->SetEvalSource(text, line - 1, caller->GetScriptType());
    // Functions the text declares are made on the context, and at module level its
    // declarations go where module-level names are found: the context too.
    int32_t status = module->CompileForContext(caller, context, function);
    if (status != 0 && Zu_CompileDepth::s_stackShort) {
        // Out of stack, not a fault of the text: fails as a run that cannot start does.
        ZuSetLastManagedError(0, Zu_Variant::_ZuNullVariant);
        status = ZU_E_STACKFULL;
    }
    if (status == 0)
        status = module->ExecuteScript(context, thisObj ? thisObj : context, function, nullptr, -1,
                                       result, ZUEXPR_EXEC_EVAL);
    module->OnDestroy();
    module->Release();
    return status;
}
