// Tests of hoisting a module's declarations into the context before a module-level run.
#include <gtest/gtest.h>

#include "ScriptLib/builtins/Zu_JObjectObject.h"
#include "ScriptLib/run/Zu_ScriptModule.h"
#include "ScriptLib/run/Zu_ScriptModuleContext.h"
#include "foundation/Zu_Status.h"
#include "object/Zu_LastError.h"
#include "value/Zu_Variant.h"

namespace {

// Holds one reference each to a fresh context and a fresh global object per test. The two aren't
// connected here: a test that needs the global object calls SetGlobalObject itself, which leaves
// the other free to check a context without one.
class ScriptRegister : public ::testing::Test {
protected:
    void SetUp() override
    {
        context = new Zu_ScriptModuleContext;
        context->AddRef();
        global = new Zu_JObjectObject;
        global->AddRef();
    }
    void TearDown() override
    {
        context->Release();
        global->Release();
        // The last error outlives the fixture's objects, so it is cleared here to keep one test's
        // failure from showing up in the next.
        ZuSetLastManagedError(0, Zu_Variant::_ZuNullVariant);
    }
    int32_t Load(const char* source)
    {
        return context->LoadScript(Zu_XString("test"), Zu_XString(source), 0);
    }

    Zu_ScriptModuleContext* context = nullptr;
    Zu_JObjectObject* global = nullptr;
};

}  // namespace

TEST_F(ScriptRegister, VariablesBecomeHiddenUndeletableContextVariables)
{
    context->SetGlobalObject(global);
    ASSERT_EQ(0, Load("var x; var y = 2; y = y + 40; y"));
    Zu_ScriptModule* module = context->GetScriptModule();
    ASSERT_EQ(0, module->RegisterLocalVariables(context));
    EXPECT_EQ(2, context->GetVariableCount());

    Zu_Variant x;
    ASSERT_EQ(0, context->GetVariable(Zu_XString("x"), x, 1));
    // Registration has declared x but no script code has run yet, so x exists with an empty value.
    EXPECT_EQ(ZU_VT_EMPTY, x.Deref().GetType());
    EXPECT_EQ(ZU_ATTR_DONTENUM | ZU_ATTR_DONTDELETE,
              x.Deref().GetAttribute() & (ZU_ATTR_DONTENUM | ZU_ATTR_DONTDELETE));

    Zu_Variant result;
    // The run starts from the variables registered above: y becomes 2, then 2 + 40, and the last
    // expression statement gives 42.
    ASSERT_EQ(0, module->ExecuteScript(context, context, nullptr, nullptr, 0, result));
    EXPECT_EQ(ZU_VT_INT32, result.Deref().GetType());
    EXPECT_EQ(42, result.Deref().m_val.intVal);

    // Registering again replaces the variables instead of adding more.
    ASSERT_EQ(0, module->RegisterLocalVariables(context));
    EXPECT_EQ(2, context->GetVariableCount());
}

TEST_F(ScriptRegister, NeedsATargetWithAGlobalObject)
{
    ASSERT_EQ(0, Load("var x;"));
    Zu_ScriptModule* module = context->GetScriptModule();
    // A null target and a context without a global object give the same status. The count of 0
    // below shows that the refusal comes before x is added.
    EXPECT_EQ(ZU_E_NOTAVAILABLE, module->RegisterLocalVariables(nullptr));
    EXPECT_EQ(ZU_E_NOTAVAILABLE, module->RegisterLocalVariables(context));
    EXPECT_EQ(0, context->GetVariableCount());
}
