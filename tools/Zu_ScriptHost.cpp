// Zu_ScriptHost: the sample host's context and its run of one script.
#include "tools/Zu_ScriptHost.h"

#include <cstdio>

#include "ScriptLib/Zu_JErrorObject.h"
#include "ScriptLib/Zu_JGlobalObject.h"
#include "ScriptLib/Zu_ParseErrorObject.h"
#include "ScriptLib/Zu_ScriptDump.h"
#include "ScriptLib/Zu_ScriptModule.h"
#include "ScriptLib/Zu_ScriptModuleContext.h"
#include "foundation/Zu_Status.h"
#include "object/Zu_LastError.h"
#include "value/Zu_Variant.h"

namespace {

// Records every run-time failure the engine reports and keeps it as the thread's last error:
// a thrown value as it is, any other failure as an Error object (number, kind as its name, the
// reported text as its message), so that a catch part binds both; the last report is what an
// uncaught failure prints.
class HostContext : public Zu_ScriptModuleContext {
public:
    void OnScriptErrorV(int code, const char*, int line, const Zu_XString& kind,
                        const Zu_Variant& value) override
    {
        Record(code, line, kind, value, false);
    }
    void OnScriptErrorVV(int code, const char*, int line, const Zu_XString& kind,
                         const Zu_Variant& value1, const Zu_Variant&) override
    {
        Record(code, line, kind, value1, true);
    }

    bool m_failed = false;
    int m_code = 0;
    int m_line = 0;
    Zu_XString m_kind;
    Zu_XString m_value;

private:
    void Record(int code, int line, const Zu_XString& kind, const Zu_Variant& value, bool text)
    {
        m_failed = true;
        m_code = code;
        m_line = line;
        m_kind = kind;
        value.ToString(m_value);
        if (code == ZU_E_THROWN) {
            ZuSetLastManagedError(code, value);
            return;
        }
        Zu_JErrorObject* error =
            Zu_ScriptModule::CreateErrorObject(this, code, kind, text ? m_value : Zu_XString());
        Zu_Variant kept;
        if (error)
            kept.SetObjectValue(error, 0);
        ZuSetLastManagedError(code, kept);
    }
};

std::string Text(const Zu_XString& s)
{
    const char* p = static_cast<const char*>(s);
    return p ? std::string(p) : std::string();
}

std::string FailureLine(const char* name, int line, const char* kind, int32_t code,
                        const std::string& text)
{
    char head[64];
    std::snprintf(head, sizeof head, "(%d): ", line);
    char codeText[16];
    std::snprintf(codeText, sizeof codeText, " 0x%08X ", unsigned(code));
    return std::string(name) + head + kind + codeText + text + "\n";
}

Zu_HostRun Run(HostContext* context, const char* name, const std::string& source, bool dump)
{
    Zu_HostRun run;
    int32_t status = context->LoadScript(Zu_XString(name, -1),
                                         Zu_XString(source.data(), int(source.size())),
                                         Zu_ScriptModule::GetTypeNo("nemvo4.0"));
    if (status != 0) {
        int line = 0;
        std::string text;
        Zu_Variant error = ZuLastManagedErrorValue();
        Zu_Object* object =
            error.Deref().GetType() == ZU_VT_OBJECT ? error.Deref().m_val.objVal : nullptr;
        if (object && object->IsInstanceOf(Zu_ParseErrorObject::_TypeCode())) {
            auto* parseError = static_cast<Zu_ParseErrorObject*>(object);
            line = parseError->m_nLine;
            text = Text(parseError->m_strText);
        }
        run.exitCode = 2;
        run.err = FailureLine(name, line, "ParseError", status, text);
        return run;
    }

    Zu_ScriptModule* module = context->GetScriptModule();
    if (dump) {
        if (module)
            run.out = Text(module->DumpCode(0));
        return run;
    }
    Zu_Variant result;
    status = module ? module->RegisterLocalVariables(context) : int32_t(0x85000002u);
    if (status == 0)
        status = module->ExecuteScript(context, context, nullptr, nullptr, 0, result);
    if (status != 0 && status != 16) {
        run.exitCode = 1;
        run.err = FailureLine(name, context->m_line,
                              context->m_failed ? (const char*)context->m_kind : "NativeError",
                              context->m_failed ? context->m_code : status,
                              Text(context->m_value));
        return run;
    }
    Zu_XString text;
    if (result.Deref().GetType() == ZU_VT_EMPTY)
        text.Set("undefined", -1);
    else
        result.ToString(text);
    run.out = Text(text) + "\n";
    return run;
}

}  // namespace

Zu_HostRun ZuHostRunScript(const char* name, const std::string& source, bool dump)
{
    const bool dumpWas = g_zuDumpOpsSwitch;
    if (dump)
        g_zuDumpOpsSwitch = true;
    HostContext* context = new HostContext;
    context->AddRef();
    // The context does not own its global object: released after the context.
    Zu_JGlobalObject* global = new Zu_JGlobalObject;
    global->AddRef();
    context->SetGlobalObject(global);
    Zu_HostRun run = Run(context, name, source, dump);
    context->Release();
    global->Release();
    ZuSetLastManagedError(0, Zu_Variant::_ZuNullVariant);
    g_zuDumpOpsSwitch = dumpWas;
    return run;
}
