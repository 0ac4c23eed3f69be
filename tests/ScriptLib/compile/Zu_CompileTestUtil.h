// Helpers of the compiler tests: compile a text into a module and render its operations.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ScriptLib/compile/Zu_ExprOpList.h"
#include "ScriptLib/run/Zu_ParseErrorObject.h"
#include "ScriptLib/run/Zu_ScriptModule.h"
#include "object/Zu_LastError.h"
#include "value/Zu_Variant.h"

namespace zu_test {

// The dump text of every operation, "ZUEXPR_OP_"/"ZUEXPR_RV_" left off, joined by " | ".
inline std::string DumpOps(const Zu_ExprOpList& list, int from = 0)
{
    std::string out;
    for (int32_t i = from; i < list.GetCount(); ++i) {
        Zu_XString text;
        ZuExprDumpOp(text, *list.GetItem(i), nullptr);
        std::string line = static_cast<const char*>(text);
        for (const char* prefix : {"ZUEXPR_OP_", "ZUEXPR_RV_", "ZUEXPR_"}) {
            const std::string p(prefix);
            if (line.compare(0, p.size(), p) == 0) {
                line.erase(0, p.size());
                break;
            }
        }
        if (!out.empty())
            out += " | ";
        out += line;
    }
    return out;
}

// A counted module holding one reference for the test's scope.
class ModuleRef {
public:
    ModuleRef() : m_module(new Zu_ScriptModule()) { m_module->AddRef(); }
    ~ModuleRef() { m_module->Release(); }
    ModuleRef(const ModuleRef&) = delete;
    ModuleRef& operator=(const ModuleRef&) = delete;
    Zu_ScriptModule* operator->() const { return m_module; }
    Zu_ScriptModule& operator*() const { return *m_module; }
    Zu_ScriptModule* get() const { return m_module; }

private:
    Zu_ScriptModule* m_module;
};

// Compiles source (base line baseLine) as the compiler lays out any text, a function body's
// included: ParseSource, without the completion marks ParseScript gives a whole script's last
// statements (CompileScript). The status.
inline int32_t Compile(Zu_ScriptModule& module, const std::string& source, int baseLine = 0,
                       Zu_Object* context = nullptr)
{
    ZuSetLastManagedError(0, Zu_Variant::_ZuNullVariant);
    module.SetScriptInfo(Zu_XString("test.js"), source.data(), int(source.size()), baseLine, 0);
    return module.ParseSource(context, -2, 0);
}

// Compiles source as a whole script (ParseScript); the status.
inline int32_t CompileScript(Zu_ScriptModule& module, const std::string& source)
{
    ZuSetLastManagedError(0, Zu_Variant::_ZuNullVariant);
    module.SetScriptInfo(Zu_XString("test.js"), source.data(), int(source.size()), 0, 0);
    return module.ParseScript(nullptr);
}

// The fields of the thread's last parse error; found false when the last error holds none.
struct ParseErrorInfo {
    bool found = false;
    std::string name, kind, text;
    int32_t line = 0;
    int32_t code = 0;
};

inline ParseErrorInfo LastParseError()
{
    ParseErrorInfo info;
    Zu_Variant value = ZuLastManagedErrorValue();
    const Zu_Variant& v = value.Deref();
    if (!(v.GetType() & ZU_VT_COUNTED_OBJECT) || !v.m_val.objVal ||
        !v.m_val.objVal->IsInstanceOf(Zu_ParseErrorObject::_TypeCode()))
        return info;
    const Zu_ParseErrorObject* error = static_cast<const Zu_ParseErrorObject*>(v.m_val.objVal);
    info.found = true;
    info.name = static_cast<const char*>(error->m_strName);
    info.kind = static_cast<const char*>(error->m_strKind);
    info.text = static_cast<const char*>(error->m_strText);
    info.line = error->m_nLine;
    info.code = error->m_nCode;
    return info;
}

// One row of an operation table: a statement and its operations after the leading line mark.
struct OpsCase {
    const char* source;
    const char* ops;
};

// Compiles c.source and expects its operations (after the line mark) to dump as c.ops.
inline void ExpectOps(const OpsCase& c)
{
    ModuleRef module;
    ASSERT_EQ(0, Compile(*module, c.source)) << c.source;
    const Zu_ExprOpList& list = module->GetOpList();
    ASSERT_GT(list.GetCount(), 0) << c.source;
    EXPECT_EQ(ZUEXPR_RV_LINEMARK, list.GetItem(0)->opcode) << c.source;
    EXPECT_EQ(c.ops, DumpOps(list, 1)) << c.source;
}

}  // namespace zu_test
