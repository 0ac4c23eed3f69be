// Zu_ScriptModuleContext: the context a host derives from to run scripts: one loaded module, the
// global object names resolve against, the context's own named variables and the error hooks.
#pragma once

#include <cstdint>

#include "ScriptLib/run/Zu_ScriptModule.h"
#include "foundation/Zu_XString.h"
#include "object/Zu_CycleCollector.h"
#include "object/Zu_Object.h"
#include "platform/Zu_Platform.h"

class ZU_API Zu_ScriptModuleContext : public Zu_Object {
public:
    Zu_ScriptModuleContext() noexcept;
    // Releases the variables and the module (without its OnDestroy); never the global object.
    // Then the cycle collector frees what only cycles still hold and gives up its candidates.
    ~Zu_ScriptModuleContext() override;
    Zu_ScriptModuleContext(const Zu_ScriptModuleContext&) = delete;
    Zu_ScriptModuleContext& operator=(const Zu_ScriptModuleContext&) = delete;

    static const char* _TypeName() noexcept;  // "ScriptModuleContext"
    static ZuTypeCode _TypeCode() noexcept;

    const char* GetTypeName() const override;
    int IsInstanceOf(ZuTypeCode typeCode) const override;
    int IsInstanceOf(const char* typeName) const override;
    int IsContext() const override { return 1; }

    // The class's own members first; then a context variable (1, holder := BYREF to it).
    int GetObjectByName(const Zu_XString& name, Zu_Variant* holder, _InvokeFuncInfo& info,
                        ZU_OBJECT_RELATION relation) const override;
    int32_t GetVariable(const Zu_XString& name, Zu_Variant& out, int byRef) const override;
    int32_t SetVariable(const Zu_XString& name, const Zu_Variant& value) override;
    using Zu_Object::AddVariable;
    // Adds or replaces; the attribute byte becomes the low byte of flags. -1 when refused.
    int32_t AddVariable(const Zu_XString& name, const Zu_Variant& value, int flags) override;

    Zu_Object* GetGlobalObject() const override { return m_pGlobalObject; }
    // Not owned: the host keeps the global object alive while the context uses it.
    void SetGlobalObject(Zu_Object* global) noexcept { m_pGlobalObject = global; }

    // The base hooks only clear the calling thread's last managed error.
    void OnScriptErrorV(int code, const char* scriptName, int line, const Zu_XString& kind,
                        const Zu_Variant& value) override;
    void OnScriptErrorVV(int code, const char* scriptName, int line, const Zu_XString& kind,
                         const Zu_Variant& value1, const Zu_Variant& value2) override;
    void OnScriptErrorVA(int code, const char* scriptName, int line, const Zu_XString& kind,
                         const Zu_VariantArray& values) override;

    // Ends the loaded module (OnDestroy, parent null, released), then makes, fills and compiles a
    // new one against the global object field. 0, or the parse error's code (the thread's last
    // error then holds it with the parse-error object). The new module stays loaded either way.
    int32_t LoadScript(const Zu_XString& name, const Zu_XString& text, int type);

    // The loaded module (no reference added), or null.
    Zu_ScriptModule* GetScriptModule() const noexcept { return m_pModule; }
    const Zu_XString& GetScriptName() const noexcept { return m_strName; }
    // Number of context variables (0 before the first).
    int32_t GetVariableCount() const noexcept { return m_pVariables ? m_pVariables->GetCount() : 0; }
    // The context variable of that name, or null. Variables are never removed while the context
    // lives, so the entry stays valid for the context's lifetime.
    Zu_Variable* FindVariableEntry(const Zu_XString& name) const noexcept
    {
        return m_pVariables ? m_pVariables->Lookup(name) : nullptr;
    }
    // A number no other context of this process has had (never 0): names resolved against one
    // context are kept per operation under it.
    uint32_t GetSerial() const noexcept { return m_nSerial; }
    // The collector the context's scripts make candidates for (current while they run).
    Zu_CycleCollector& GetCycleCollector() noexcept { return m_collector; }

protected:
    Zu_XString m_strName;
    Zu_ScriptModule* m_pModule;         // one reference
    Zu_Object* m_pGlobalObject;         // not owned
    Zu_ScriptLocalTable* m_pVariables;  // owned; made on first use; nodes never move
    uint32_t m_nSerial;
    Zu_CycleCollector m_collector;
};
