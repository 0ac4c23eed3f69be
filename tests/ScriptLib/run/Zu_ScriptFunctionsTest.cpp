// Zu_ScriptFunctionsTest: script functions run from source: parameters bound by copy, locals,
// return values, arguments, recursion on fresh locals, and the state a run leaves behind.
#include <gtest/gtest.h>

#include <string>

#include "ScriptLib/builtins/Zu_JFunctionObject.h"
#include "ScriptLib/builtins/Zu_JGlobalObject.h"
#include "ScriptLib/run/Zu_ScriptModule.h"
#include "ScriptLib/run/Zu_ScriptModuleContext.h"
#include "foundation/Zu_Status.h"
#include "object/Zu_LastError.h"
#include "object/Zu_ObjectMap.h"
#include "value/Zu_Variant.h"

namespace {

std::string TextOf(const Zu_Variant& v)
{
    Zu_XString text;
    v.Deref().ToString(text);
    return std::string(static_cast<const char*>(text), size_t(text.GetLength()));
}

class ScriptFunctions : public ::testing::Test {
protected:
    ScriptFunctions() : global(new Zu_JGlobalObject()), ctx(new Zu_ScriptModuleContext())
    {
        global->AddRef();
        ctx->AddRef();
        ctx->SetGlobalObject(global);
        for (const char* name : {"f", "g", "s", "y"})
            ctx->AddVariable(Zu_XString(name), Zu_Variant(), 0);
    }
    ~ScriptFunctions() override
    {
        // A function made by Function and its prototype refer to each other: break the cycle.
        for (const char* name : {"f", "g"}) {
            Zu_Variant held;
            ctx->GetVariable(Zu_XString(name), held, 0);
            if (auto* fn = Zu_JFunctionObject::AsJFunctionObject(held.Deref().ToObject()))
                fn->OnDestroy();
        }
        ctx->Release();
        global->Release();
        ZuSetLastManagedError(0, Zu_Variant::_ZuNullVariant);
    }
    int32_t Run(const char* source, Zu_Variant& result)
    {
        int32_t st = ctx->LoadScript(Zu_XString("test"), Zu_XString(source), 0);
        if (st != 0)
            return st;
        return ctx->GetScriptModule()->ExecuteScript(ctx, ctx, nullptr, nullptr, 0, result);
    }

    Zu_JGlobalObject* global;
    Zu_ScriptModuleContext* ctx;
};

struct FunctionCase {
    const char* source;
    int32_t status;
    const char* text;  // result text when the run succeeds
};

class ScriptFunctionsTable : public ScriptFunctions,
                             public ::testing::WithParamInterface<FunctionCase> {};

TEST_P(ScriptFunctionsTable, GivesResultOrStatus)
{
    const FunctionCase& c = GetParam();
    Zu_Variant result;
    ASSERT_EQ(c.status, Run(c.source, result)) << c.source;
    if (c.text) {
        EXPECT_EQ(c.text, TextOf(result)) << c.source;
    }
}

INSTANTIATE_TEST_SUITE_P(Calls, ScriptFunctionsTable, ::testing::Values(
    FunctionCase{"(f = Function('a', 'b', 'return a+b'))(2, 3)", 0, "5"},
    FunctionCase{"f = Function('n', 'return n < 2 ? n : n * 2'); f(5)", 0, "10"},
    FunctionCase{"(f = Function('n', 'var t = n * 2; return t + 1'))(4)", 0, "9"},
    FunctionCase{"(f = Function('a', 'b', 'return typeof b'))(1)", 0, "undefined"},  // missing: EMPTY
    FunctionCase{"(f = Function('a', 'return a'))(7, 8, 9)", 0, "7"},
    FunctionCase{"y = 1; (f = Function('a', 'a = 5; return a'))(y) + y", 0, "6"},  // a copy, not y
    FunctionCase{"typeof (f = Function('a', 'a + 1'))(1)", 0, "undefined"},      // no return: EMPTY
    FunctionCase{"(f = Function('throw 4'))()", ZU_E_THROWN, nullptr}));

INSTANTIATE_TEST_SUITE_P(Recursion, ScriptFunctionsTable, ::testing::Values(
    FunctionCase{"f = Function('n', 'return n < 2 ? 1 : n * f(n - 1)'); f(5)", 0, "120"},
    // Each nested run has its own locals: the outer t survives the inner runs.
    FunctionCase{"f = Function('n', 'var t = n * 10; if (n > 0) f(n - 1); return t'); f(3)", 0,
                 "30"},
    // The running mark is cleared at the end: a second call binds its arguments again.
    FunctionCase{"f = Function('n', 'return n < 1 ? 0 : n + f(n - 1)'); f(3) + f(4)", 0, "16"},
    FunctionCase{"(f = Function('a', 'b', 'return a * b'))((g = Function('n', 'return n + 1'))(2), 5)", 0,
                 "15"}));

TEST_F(ScriptFunctions, RunLeavesNoArgumentsObjectOrMark)
{
    Zu_Variant result;
    ASSERT_EQ(0, Run("f = Function('n', 'return n < 1 ? 0 : f(n - 1)'); f(3); f", result));
    Zu_JFunctionObject* f = Zu_JFunctionObject::AsJFunctionObject(result.Deref().ToObject());
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(0, f->GetRunningMark());
    EXPECT_EQ(nullptr, f->GetArgumentsObject());
}

// A run that fails inside the function clears its marks too: the next call binds afresh.
TEST_F(ScriptFunctions, FailedRunLeavesTheFunctionCallable)
{
    Zu_Variant result;
    ASSERT_EQ(ZU_E_THROWN, Run("f = Function('n', 'if (n) throw n; return n + 2'); f(4)", result));
    ZuSetLastManagedError(0, Zu_Variant::_ZuNullVariant);
    ASSERT_EQ(0, Run("f(0) + '|' + typeof f", result));
    EXPECT_EQ("2|function", TextOf(result));
    ASSERT_EQ(0, Run("f", result));
    Zu_JFunctionObject* f = Zu_JFunctionObject::AsJFunctionObject(result.Deref().ToObject());
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(0, f->GetRunningMark());
    EXPECT_EQ(nullptr, f->GetArgumentsObject());
}

// A host whose swap() gives the context's f the main body of its g while f runs, and records
// how many references the body f ran keeps just after.
class BodySwapper : public Zu_Object {
public:
    explicit BodySwapper(Zu_ScriptModuleContext* context) : m_context(context) {}
    int32_t replacedCount = 0;
    int32_t method_swap(const Zu_Variant*, int, Zu_Variant& result)
    {
        result.Reset();
        Zu_JFunctionObject* f = Function("f");
        Zu_JFunctionObject* g = Function("g");
        if (!f || !g)
            return ZU_E_NOTAVAILABLE;
        Zu_ScriptModule* old = f->GetMainBody();
        f->SetMainBody(g->GetMainBody());
        replacedCount = old->GetRefCount();  // a body freed here fails under the sanitizer
        return 0;
    }
    ZU_DECLARE_METHOD_MAP()

private:
    Zu_JFunctionObject* Function(const char* name)
    {
        Zu_Variant held;
        m_context->GetVariable(Zu_XString(name), held, 0);
        return Zu_JFunctionObject::AsJFunctionObject(held.Deref().ToObject());
    }
    Zu_ScriptModuleContext* m_context;
};

const _MAP_OBJMETHOD_INFO s_swapperRows[] = {
    ZU_METHOD_ROW("swap", 0, 0, &BodySwapper::method_swap, "swap()"),
    ZU_MAP_END,
};
ZU_IMPLEMENT_METHOD_MAP(BodySwapper, Zu_Object, s_swapperRows)

// A function's body replaced in the innermost of three runs: each level goes on in the body it
// started (which then only the function held), and the next call runs the new one.
TEST_F(ScriptFunctions, BodyReplacedDuringItsRunLastsUntilTheRunsEnd)
{
    auto* swapper = new BodySwapper(ctx);
    Zu_Variant holder;
    holder.SetObjectValue(swapper, 0);
    ctx->AddVariable(Zu_XString("h"), holder, 0);
    Zu_Variant result;
    ASSERT_EQ(0, Run("f = Function('n', 'if (n > 0) f(n - 1); else h.swap(); return n * 10');"
                     "g = Function('n', 'return -n');"
                     "f(2) + '|' + f(2) + '|' + g(3)",
                     result));
    EXPECT_EQ("20|-2|-3", TextOf(result));
    EXPECT_GE(swapper->replacedCount, 1);
    ASSERT_EQ(0, Run("f", result));
    Zu_JFunctionObject* f = Zu_JFunctionObject::AsJFunctionObject(result.Deref().ToObject());
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(0, f->GetRunningMark());
}

}  // namespace
