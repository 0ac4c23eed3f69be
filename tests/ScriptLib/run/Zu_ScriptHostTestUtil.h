// Zu_ScriptHostTestUtil: a script host for interpreter tests: a context with the built-in global
// object that records every error report, and keeps or clears the reported error as a host's
// hooks would.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptLib/builtins/Zu_JErrorObject.h"
#include "ScriptLib/builtins/Zu_JGlobalObject.h"
#include "ScriptLib/run/Zu_ScriptModule.h"
#include "ScriptLib/run/Zu_ScriptModuleContext.h"
#include "foundation/Zu_Status.h"
#include "object/Zu_LastError.h"
#include "value/Zu_Variant.h"
#include "value/Zu_VariantArray.h"

inline std::string TextOf(const Zu_Variant& v)
{
    Zu_XString text;
    v.Deref().ToString(text);
    const char* p = static_cast<const char*>(text);
    return p ? std::string(p) : std::string();
}

struct ReportRecord {
    int code;
    std::string script;
    int line;
    std::string kind;
    std::string value;  // the first value's text
    int values;         // 1 (V form), 2 (VV form), minus the value count (VA form)
    int lineValue;      // the INT32 line passed as the last value
};

// What the hooks make of a report: the base context's (clear the last error), the root's
// (record the code with an EMPTY value), a host's that records the code and the value, or one
// that records a thrown value as it is and any other failure as an Error object (as mkscript).
enum class Hooks { Base, Root, Recording, ErrorObjects };

class ReportingContext : public Zu_ScriptModuleContext {
public:
    explicit ReportingContext(Hooks hooks) : m_hooks(hooks) { AddRef(); }

    void OnScriptErrorV(int code, const char* name, int line, const Zu_XString& kind,
                        const Zu_Variant& value) override
    {
        reports.push_back({code, name ? name : "", line, Text(kind), TextOf(value), 1,
                           value.Deref().ToInt32()});
        Keep(code, Zu_Variant::_ZuNullVariant);
    }
    void OnScriptErrorVV(int code, const char* name, int line, const Zu_XString& kind,
                         const Zu_Variant& value1, const Zu_Variant& value2) override
    {
        reports.push_back({code, name ? name : "", line, Text(kind), TextOf(value1), 2,
                           value2.Deref().ToInt32()});
        Keep(code, value1);
    }

    void OnScriptErrorVA(int code, const char* name, int line, const Zu_XString& kind,
                         const Zu_VariantArray& values) override
    {
        const Zu_Variant* first = values.GetAt(0);
        reports.push_back({code, name ? name : "", line, Text(kind),
                           first ? TextOf(*first) : std::string(), -values.GetCount(), 0});
        Keep(code, Zu_Variant::_ZuNullVariant);
    }

    std::vector<ReportRecord> reports;

private:
    static std::string Text(const Zu_XString& s)
    {
        const char* p = static_cast<const char*>(s);
        return p ? std::string(p) : std::string();
    }
    void Keep(int code, const Zu_Variant& value)
    {
        if (code == 0 || m_hooks == Hooks::Base)
            ZuSetLastManagedError(0, Zu_Variant::_ZuNullVariant);  // forget the failure
        else if (m_hooks == Hooks::Root)
            ZuSetLastManagedError(code, Zu_Variant::_ZuNullVariant);
        else if (m_hooks == Hooks::ErrorObjects && code != ZU_E_THROWN)
            KeepErrorObject(code);
        else
            ZuSetLastManagedError(code, value);
    }
    void KeepErrorObject(int code)
    {
        const ReportRecord& r = reports.back();
        Zu_Variant error;
        if (Zu_JErrorObject* e = Zu_ScriptModule::CreateErrorObject(
                this, code, Zu_XString(r.kind.c_str()), Zu_XString(r.values == 2 ? r.value.c_str() : "")))
            error.SetObjectValue(e, 0);
        ZuSetLastManagedError(code, error);
    }
    Hooks m_hooks;
};

// One context with the global object; Run loads a source, hoists its declarations into the
// context and runs it at module level.
class ScriptHost {
public:
    explicit ScriptHost(Hooks hooks) : global(new Zu_JGlobalObject()), ctx(hooks)
    {
        global->AddRef();
        ctx.SetGlobalObject(global);
    }
    ~ScriptHost()
    {
        ctx.LoadScript(Zu_XString("done"), Zu_XString(""), 0);
        ZuSetLastManagedError(0, Zu_Variant::_ZuNullVariant);
        global->Release();
    }
    ScriptHost(const ScriptHost&) = delete;
    ScriptHost& operator=(const ScriptHost&) = delete;

    // classPass: the class pass runs before the module, as a host does for script classes.
    int32_t Run(const char* source, Zu_Variant& result, bool classPass = false)
    {
        int32_t st = ctx.LoadScript(Zu_XString("test"), Zu_XString(source), 0);
        if (st != 0)
            return st;
        st = ctx.GetScriptModule()->RegisterLocalVariables(&ctx);
        if (st != 0)
            return st;
        if (classPass && (st = ctx.GetScriptModule()->ExecuteClassScript(&ctx)) != 0)
            return st;
        return ctx.GetScriptModule()->ExecuteScript(&ctx, &ctx, nullptr, nullptr, 0, result);
    }

    Zu_JGlobalObject* global;
    ReportingContext ctx;
};

// One row of a script table: the source, the run's status and, when it succeeds and text is
// given, the result's text.
struct ScriptRunCase {
    const char* source;
    int32_t status;
    const char* text;
};

inline void ExpectScriptCase(const ScriptRunCase& c, Hooks hooks, bool classPass = false)
{
    ScriptHost host(hooks);
    Zu_Variant result;
    ASSERT_EQ(c.status, host.Run(c.source, result, classPass)) << c.source;
    if (c.text) {
        EXPECT_EQ(c.text, TextOf(result)) << c.source;
    }
}
