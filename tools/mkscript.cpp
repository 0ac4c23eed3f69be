// mkscript: the sample host. Loads a script file into a module context, runs it and prints the
// result's text, or the compile or run-time failure in the form FILE(LINE): KIND 0xCODE TEXT.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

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

bool ReadScript(const char* path, std::string& text)
{
    if (std::strcmp(path, "-") == 0) {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return true;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

int main(int argc, char** argv)
{
    const bool dump = argc == 3 && std::strcmp(argv[1], "--dump") == 0;
    if (argc != 2 && !dump) {
        std::fprintf(stderr, "usage: mkscript [--dump] FILE   (\"-\" reads standard input)\n");
        return 64;
    }
    const char* path = argv[dump ? 2 : 1];
    if (dump)
        g_zuDumpOpsSwitch = true;
    std::string source;
    if (!ReadScript(path, source)) {
        std::fprintf(stderr, "mkscript: cannot read %s\n", path);
        return 66;
    }
    if (source.size() > size_t(INT32_MAX - 64)) {
        std::fprintf(stderr, "mkscript: %s is too large\n", path);
        return 66;
    }

    HostContext* context = new HostContext;
    context->AddRef();
    // The context does not own its global object: released after the context.
    Zu_JGlobalObject* global = new Zu_JGlobalObject;
    global->AddRef();
    context->SetGlobalObject(global);
    Zu_XString name(path, -1);
    int32_t status = context->LoadScript(name, Zu_XString(source.data(), int(source.size())),
                                         Zu_ScriptModule::GetTypeNo("nemvo4.0"));
    if (status != 0) {
        int line = 0;
        Zu_XString text;
        Zu_Variant error = ZuLastManagedErrorValue();
        Zu_Object* object = error.Deref().GetType() == ZU_VT_OBJECT ? error.Deref().m_val.objVal : nullptr;
        if (object && object->IsInstanceOf(Zu_ParseErrorObject::_TypeCode())) {
            auto* parseError = static_cast<Zu_ParseErrorObject*>(object);
            line = parseError->m_nLine;
            text = parseError->m_strText;
        }
        std::fprintf(stderr, "%s(%d): ParseError 0x%08X %s\n", path, line, unsigned(status),
                     (const char*)text);
        context->Release();
        global->Release();
        return 2;
    }

    Zu_Variant result;
    Zu_ScriptModule* module = context->GetScriptModule();
    if (dump) {
        Zu_XString code = module ? module->DumpCode(0) : Zu_XString();
        std::fputs(static_cast<const char*>(code) ? static_cast<const char*>(code) : "", stdout);
        context->Release();
        global->Release();
        return 0;
    }
    status = module ? module->RegisterLocalVariables(context) : int32_t(0x85000002u);
    if (status == 0)
        status = module->ExecuteScript(context, context, nullptr, nullptr, 0, result);
    if (status != 0 && status != 16) {
        if (!context->m_failed)
            context->m_kind.Set("NativeError", -1);
        std::fprintf(stderr, "%s(%d): %s 0x%08X %s\n", path, context->m_line,
                     (const char*)context->m_kind, unsigned(context->m_failed ? context->m_code : status),
                     (const char*)context->m_value);
        context->Release();
        global->Release();
        return 1;
    }
    Zu_XString text;
    if (result.Deref().GetType() == ZU_VT_EMPTY)
        text.Set("undefined", -1);
    else
        result.ToString(text);
    std::printf("%s\n", (const char*)text);
    context->Release();
    global->Release();
    return 0;
}
