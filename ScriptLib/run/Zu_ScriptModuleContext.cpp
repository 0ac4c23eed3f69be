// Zu_ScriptModuleContext: module loading, context variables and the base error hooks.
#include "ScriptLib/run/Zu_ScriptModuleContext.h"

#include <atomic>

#include "foundation/Zu_Status.h"
#include "foundation/Zu_StrUtil.h"
#include "object/Zu_LastError.h"
#include "value/Zu_Variant.h"

// The type-name text; its address is the type code.
static const char s_typeNameScriptModuleContext[] = "ScriptModuleContext";

namespace {
// Holds the last serial handed out, so the first context gets 1. Relaxed order is enough because
// only the uniqueness of each number matters; no other data is published through it.
std::atomic<uint32_t> g_contextSerials{0};
}

Zu_ScriptModuleContext::Zu_ScriptModuleContext() noexcept
    : m_pModule(nullptr), m_pGlobalObject(nullptr), m_pVariables(nullptr),
      m_nSerial(g_contextSerials.fetch_add(1, std::memory_order_relaxed) + 1)
{
    // When the counter stands at 0xFFFFFFFF, the draw above wraps to 0 and this second draw gives
    // 1, which keeps 0 from ever being a context's serial.
    if (m_nSerial == 0)  // after 2^32 contexts
        m_nSerial = g_contextSerials.fetch_add(1, std::memory_order_relaxed) + 1;
}

Zu_ScriptModuleContext::~Zu_ScriptModuleContext()
{
    // Made current before anything is released, so that objects dropped by the variables and the
    // module become candidates of this context's own collector.
    Zu_CycleCollector::Current collecting(&m_collector);
    if (m_pVariables) {
        // The field is cleared before the delete: a lookup made while the values are being
        // destroyed then finds no table instead of one half torn down.
        Zu_ScriptLocalTable* variables = m_pVariables;
        m_pVariables = nullptr;
        delete variables;
    }
    if (m_pModule) {
        Zu_ScriptModule* module = m_pModule;
        m_pModule = nullptr;
        module->Release();
    }
    // Must follow both releases, since only then are the remaining objects held by nothing but
    // their cycles. The global object pointer stays readable until this is done.
    m_collector.Finish();
    m_pGlobalObject = nullptr;
}

const char* Zu_ScriptModuleContext::_TypeName() noexcept { return s_typeNameScriptModuleContext; }

ZuTypeCode Zu_ScriptModuleContext::_TypeCode() noexcept
{
    return reinterpret_cast<ZuTypeCode>(s_typeNameScriptModuleContext);
}

const char* Zu_ScriptModuleContext::GetTypeName() const { return _TypeName(); }

int Zu_ScriptModuleContext::IsInstanceOf(ZuTypeCode typeCode) const
{
    return typeCode == _TypeCode() ? 1 : Zu_Object::IsInstanceOf(typeCode);
}

int Zu_ScriptModuleContext::IsInstanceOf(const char* typeName) const
{
    return zu_nullstrcmp(typeName, _TypeName()) == 0 ? 1 : Zu_Object::IsInstanceOf(typeName);
}

int Zu_ScriptModuleContext::GetObjectByName(const Zu_XString& name, Zu_Variant* holder,
                                            _InvokeFuncInfo& info,
                                            ZU_OBJECT_RELATION relation) const
{
    // Only -1, not found, goes on to the variables; a refusal such as -2 is returned as it is, so
    // a variable cannot stand in for a member the caller may not reach.
    int found = Zu_Object::GetObjectByName(name, holder, info, relation);
    if (found != -1 || !m_pVariables)
        return found;
    Zu_Variable* variable = m_pVariables->Lookup(name);
    if (!variable)
        return found;
    if (holder)
        holder->SetReference(&variable->m_value);
    return 1;
}

// Searches in the opposite order to GetObjectByName: a context variable hides a base member of the
// same name. With byRef the result points into the table entry, so later stores show through it.
int32_t Zu_ScriptModuleContext::GetVariable(const Zu_XString& name, Zu_Variant& out,
                                            int byRef) const
{
    Zu_Variable* variable = m_pVariables ? m_pVariables->Lookup(name) : nullptr;
    if (!variable)
        return Zu_Object::GetVariable(name, out, byRef);
    if (byRef)
        out.SetReference(&variable->m_value);
    else
        out.SetValue(variable->m_value);
    return 0;
}

int32_t Zu_ScriptModuleContext::SetVariable(const Zu_XString& name, const Zu_Variant& value)
{
    Zu_Variable* variable = m_pVariables ? m_pVariables->Lookup(name) : nullptr;
    if (!variable)
        return Zu_Object::SetVariable(name, value);
    variable->m_value.Set(value);
    return 0;
}

int32_t Zu_ScriptModuleContext::AddVariable(const Zu_XString& name, const Zu_Variant& value,
                                            int flags)
{
    if (!m_pVariables) {
        m_pVariables = new Zu_ScriptLocalTable();
        if (!m_pVariables)
            return -1;
    }
    Zu_Variable* variable = m_pVariables->AddItem(name);
    if (!variable)
        return -1;
    // A value that refers to the variable itself must not end up pointing at itself.
    if (&value.Deref() != &variable->m_value)
        variable->m_value.SetValue(value);
    // Done even when the copy was skipped, so adding a variable to itself changes just its
    // attribute: flags 0x108 stores 0x08.
    variable->m_value.SetAttribute(uint8_t(flags & 0xFF));
    return 0;
}

void Zu_ScriptModuleContext::OnScriptErrorV(int, const char*, int, const Zu_XString&,
                                            const Zu_Variant&)
{
    // ZuReportScriptError and ReportCallFailure stay silent while the thread has a managed error,
    // so a derived hook that leaves one set suppresses later reports.
    ZuSetLastManagedError(0, Zu_Variant::_ZuNullVariant);
}

void Zu_ScriptModuleContext::OnScriptErrorVV(int, const char*, int, const Zu_XString&,
                                             const Zu_Variant&, const Zu_Variant&)
{
    ZuSetLastManagedError(0, Zu_Variant::_ZuNullVariant);
}

void Zu_ScriptModuleContext::OnScriptErrorVA(int, const char*, int, const Zu_XString&,
                                             const Zu_VariantArray&)
{
    ZuSetLastManagedError(0, Zu_Variant::_ZuNullVariant);
}

// Compiles but does not run the script. Context variables survive the change of module.
int32_t Zu_ScriptModuleContext::LoadScript(const Zu_XString& name, const Zu_XString& text,
                                           int type)
{
    Zu_CycleCollector::Current collecting(&m_collector);  // what the old module held goes here
    if (m_pModule) {
        Zu_ScriptModule* old = m_pModule;
        m_pModule = nullptr;
        old->OnDestroy();
        old->SetParentObject(nullptr);
        old->Release();
    }
    m_strName = name;
    Zu_ScriptModule* module = new Zu_ScriptModule();
    if (!module)
        return ZU_E_FAIL;
    module->AddRef();
    // Stored before the parse, so the module can be reached through the context even when
    // compiling fails.
    m_pModule = module;
    module->SetScriptInfo(name, text, type);  // its status is not looked at: the parse reports
    module->SetContextObject(this);
    return module->ParseScript(m_pGlobalObject);
}
