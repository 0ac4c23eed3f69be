// Zu_ScriptHost: the sample host's context and its run of one script.
#include "tools/Zu_ScriptHost.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <vector>

#include "ScriptLib/builtins/Zu_JErrorObject.h"
#include "ScriptLib/builtins/Zu_JGlobalObject.h"
#include "ScriptLib/run/Zu_ParseErrorObject.h"
#include "ScriptLib/compile/Zu_ScriptDump.h"
#include "ScriptLib/run/Zu_ScriptModule.h"
#include "ScriptLib/run/Zu_ScriptModuleContext.h"
#include "dom/Zu_DomParser.h"
#include "foundation/Zu_File.h"
#include "foundation/Zu_Status.h"
#include "foundation/Zu_StrUtil.h"
#include "object/Zu_ClassObject.h"
#include "object/Zu_LastError.h"
#include "object/Zu_LibInit.h"
#include "value/Zu_Variant.h"

namespace {

std::string Text(const Zu_XString& s)
{
    const char* p = static_cast<const char*>(s);
    return p ? std::string(p) : std::string();
}

// The global object of the host: the built-ins, and the answer to "includeScript". A relative
// path is read from the directory of the including script (the current directory for standard
// input), an absolute one as given; the answer is a module named by that file's path, left for
// the compiler to compile below its includer.
//
// It also answers the names of the library's inner classes ("Buffer", "EventInfo", "UserEvent")
// with their class objects, and "DOMParser" with the DOM parser's, so that scripts make
// instances of them with new.
class HostGlobal : public Zu_JGlobalObject {
public:
    HostGlobal()
    {
        SetOwnNameLookup(true);  // its names are the global object's own members
        for (int i = 0; i < GetInnerClassMapCount(); ++i) {
            if (Zu_ClassObjectBase* classObject = CreateInnerClass(i))
                AddVariable(Zu_XString(GetInnerClassName(i)), Zu_Variant(classObject), ZU_ATTR_DONTENUM);
        }
        AddVariable(Zu_XString("DOMParser"),
                    Zu_Variant(new Zu_DomParser::Zu_DomParserClassObject()), ZU_ATTR_DONTENUM);
    }

    using Zu_JGlobalObject::CallMethod;
    int32_t CallMethod(const Zu_XString& name, const Zu_Variant* args, int count,
                       Zu_Variant& result) override
    {
        if (count != 2 || zu_nullstrcmp(name, "includeScript") != 0)
            return Zu_JGlobalObject::CallMethod(name, args, count, result);
        std::string file = IncludedFile(Text(args[0].GetString()), Text(args[1].GetString()));
        std::string text;
        if (!ZuHostReadScript(file.c_str(), text))
            return ZU_E_FAIL;
        Zu_ScriptModule* module = new Zu_ScriptModule();
        module->SetScriptInfo(Zu_XString(file.c_str(), int(file.size())),
                              Zu_XString(text.data(), int(text.size())),
                              Zu_ScriptModule::GetTypeNo("nemvo4.0"));
        result.SetObjectValue(module, 0);
        return 0;
    }

private:
    // The path joined to the includer's directory, without "." parts and with ".." folded
    // where a name precedes it, so that one file is one module name.
    static std::string IncludedFile(const std::string& path, const std::string& includer)
    {
        std::string joined = path;
        if (path.empty() || path[0] != '/') {
            const size_t slash = includer == "-" ? std::string::npos : includer.rfind('/');
            joined = (slash == std::string::npos ? std::string() : includer.substr(0, slash + 1)) + path;
        }
        std::vector<std::string> parts;
        size_t start = 0;
        while (start <= joined.size()) {
            size_t end = joined.find('/', start);
            if (end == std::string::npos)
                end = joined.size();
            std::string part = joined.substr(start, end - start);
            if (part == ".." && !parts.empty() && parts.back() != ".." && !parts.back().empty())
                parts.pop_back();
            else if (part != "." && (!part.empty() || parts.empty()))
                parts.push_back(part);
            start = end + 1;
        }
        std::string normal;
        for (size_t i = 0; i < parts.size(); ++i)
            normal += (i ? "/" : "") + parts[i];
        return normal;
    }
};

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
        std::string where = name;
        std::string text;
        Zu_Variant error = ZuLastManagedErrorValue();
        Zu_Object* object =
            error.Deref().GetType() == ZU_VT_OBJECT ? error.Deref().m_val.objVal : nullptr;
        if (object && object->IsInstanceOf(Zu_ParseErrorObject::_TypeCode())) {
            auto* parseError = static_cast<Zu_ParseErrorObject*>(object);
            line = parseError->m_nLine;
            text = Text(parseError->m_strText);
            if (!parseError->m_strName.IsEmpty())
                where = Text(parseError->m_strName);  // an included file's own error
            status = parseError->m_nCode;
        }
        run.exitCode = 2;
        run.err = FailureLine(where.c_str(), line, "ParseError", status, text);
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
        status = module->ExecuteClassScript(context);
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

bool ZuHostReadScript(const char* path, std::string& text)
{
    if (std::strcmp(path, "-") == 0) {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
            text.erase(0, 3);  // a UTF-8 byte-order mark
        return text.size() <= size_t(INT32_MAX - 64);
    }
    // The library's whole-file reader: UTF-8, its byte-order mark dropped.
    Zu_XString source;
    if (Zu_File::ReadFile(path, source, 65001) < 0)
        return false;
    text.assign(source.GetDataPtr() ? source.GetDataPtr() : "", size_t(source.GetLength()));
    return text.size() <= size_t(INT32_MAX - 64);
}

Zu_HostRun ZuHostRunScript(const char* name, const std::string& source, bool dump)
{
    const bool dumpWas = g_zuDumpOpsSwitch;
    if (dump)
        g_zuDumpOpsSwitch = true;
    HostContext* context = new HostContext;
    context->AddRef();
    // The context does not own its global object: released after the context.
    Zu_JGlobalObject* global = new HostGlobal;
    global->AddRef();
    context->SetGlobalObject(global);
    Zu_HostRun run = Run(context, name, source, dump);
    context->Release();
    global->Release();
    ZuSetLastManagedError(0, Zu_Variant::_ZuNullVariant);
    g_zuDumpOpsSwitch = dumpWas;
    return run;
}
