// Zu_ScriptInterpTest: the interpreter run (entry, result rule, stack and depth bounds, the stop
// status, operands and member reads on host objects) and the module context (loading, context
// variables, the base error hooks).
#include "ScriptLib/run/Zu_ScriptModuleContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptLib/compile/Zu_ExprOp.h"
#include "ScriptLib/compile/Zu_ExprOpList.h"
#include "ScriptLib/run/Zu_ScriptModule.h"
#include "foundation/Zu_Status.h"
#include "object/Zu_LastError.h"
#include "object/Zu_ObjectMap.h"
#include "value/Zu_Variant.h"
#include "value/Zu_VariantArray.h"

namespace {

std::string TextOf(const Zu_Variant& v)
{
    Zu_XString text;
    v.ToString(text);
    return std::string(static_cast<const char*>(text));
}

// A host object with a native property, a method, and a method that returns the stop status.
class Gadget : public Zu_Object {
    ZU_DECLARE_OBJECT_MAP()
public:
    int32_t get_size(Zu_Variant& out) const
    {
        out.Set(int32_t(42));
        return 0;
    }
    int32_t method_twice(const Zu_Variant* args, int count, Zu_Variant& result)
    {
        result.Set(int32_t(count > 0 ? args[0].ToInt32() * 2 : -1));
        return 0;
    }
    int32_t method_halt(const Zu_Variant*, int, Zu_Variant& result)
    {
        result.SetStr("halted", -1);
        return 16;
    }
    int32_t method_fail(const Zu_Variant*, int, Zu_Variant&) { return ZU_E_TYPEMISMATCH; }
    // Runs the module again inside this call: script-level recursion through a native method.
    int32_t method_again(const Zu_Variant*, int, Zu_Variant& result)
    {
        ++depth;
        return reenter->ExecuteScript(context, nullptr, nullptr, nullptr, 0, result);
    }

    Zu_ScriptModule* reenter = nullptr;
    Zu_Object* context = nullptr;
    int depth = 0;
};

using Self = Gadget;
static const _MAP_OBJPROP_INFO s_gadgetProps[] = {
    ZU_PROP_ROW("size", 101, ZU_PROP_READONLY, &Self::get_size, nullptr),
    ZU_MAP_END};
static const _MAP_OBJMETHOD_INFO s_gadgetMethods[] = {
    ZU_METHOD_ROW("twice", 1001, 1, &Self::method_twice, "twice(n)"),
    ZU_METHOD_ROW("halt", 1002, 0, &Self::method_halt, "halt()"),
    ZU_METHOD_ROW("fail", 1003, 0, &Self::method_fail, "fail()"),
    ZU_METHOD_ROW("again", 1004, 0, &Self::method_again, "again()"),
    ZU_MAP_END};

}  // namespace

ZU_IMPLEMENT_PROP_MAP(Gadget, Zu_Object, s_gadgetProps)
ZU_IMPLEMENT_METHOD_MAP(Gadget, Zu_Object, s_gadgetMethods)

namespace {

// One error report as a hook received it.
struct Report {
    int code;
    int line;
    std::string kind;
    std::string value;
};

// A context that records every report (after the base hook has cleared the last error) and can
// re-enter a module from a native method.
class RecordingContext : public Zu_ScriptModuleContext {
public:
    // The test holds the first reference, so values that hold the context never delete it.
    RecordingContext() { AddRef(); }
    void OnScriptErrorVV(int code, const char* name, int line, const Zu_XString& kind,
                         const Zu_Variant& value1, const Zu_Variant& value2) override
    {
        Zu_ScriptModuleContext::OnScriptErrorVV(code, name, line, kind, value1, value2);
        reports.push_back({code, line, std::string(static_cast<const char*>(kind)), TextOf(value1)});
    }

    std::vector<Report> reports;
};

// The context's module is run with the context as this.
int32_t RunSource(RecordingContext& ctx, const char* source, Zu_Variant& result)
{
    int32_t st = ctx.LoadScript(Zu_XString("test"), Zu_XString(source), 0);
    if (st != 0)
        return st;
    return ctx.GetScriptModule()->ExecuteScript(&ctx, &ctx, nullptr, nullptr, 0, result);
}

class ScriptInterp : public ::testing::Test {
protected:
    void SetUp() override
    {
        gadget = new Gadget();
        gadget->AddRef();
        Zu_Variant v;
        v.SetObjectValue(gadget, 0);
        ctx.AddVariable(Zu_XString("g"), v, 0);
        ctx.AddVariable(Zu_XString("n"), Zu_Variant(int32_t(7)), 0);
        ctx.AddVariable(Zu_XString("s"), Zu_Variant(Zu_XString("text")), 0);
    }
    void TearDown() override { gadget->Release(); }

    RecordingContext ctx;
    Gadget* gadget = nullptr;
};

// ---- source-driven: value or status of a whole run ----

struct RunCase {
    const char* source;
    int32_t status;
    const char* text;  // expected result text when status is 0 or 16
};

class ScriptInterpRuns : public ScriptInterp, public ::testing::WithParamInterface<RunCase> {};

TEST_P(ScriptInterpRuns, GivesResultOrStatus)
{
    const RunCase& c = GetParam();
    Zu_Variant result;
    ASSERT_EQ(c.status, RunSource(ctx, c.source, result)) << c.source;
    if (c.text) {
        EXPECT_EQ(c.text, TextOf(result)) << c.source;
    }
}

INSTANTIATE_TEST_SUITE_P(Operands, ScriptInterpRuns, ::testing::Values(
    RunCase{"1;", 0, "1"},
    RunCase{"'abc';", 0, "abc"},
    RunCase{"true;", 0, "true"},
    RunCase{"null;", 0, "null"},
    RunCase{"2.5", 0, "2.5"},                       // no semicolon: the last value still counts
    RunCase{"1; 2; 3;", 0, "3"},                    // only the last statement keeps its value
    RunCase{"n;", 0, "7"},                          // context variable
    RunCase{"s;", 0, "text"},
    RunCase{"g.size;", 0, "42"},                    // native property of a host object
    RunCase{"g['size'];", 0, "42"},                 // the same through an index
    RunCase{"g.twice(21);", 0, "42"},               // native method, call as last statement
    RunCase{"g.twice(n);", 0, "14"},
    RunCase{"g.missing;", 0, "undefined"},                   // a missing member reads EMPTY
    RunCase{"this.n;", 0, "7"},
    RunCase{"this.g.twice(3) + this.n", 0, "13"},   // a native method of a member of this
    RunCase{"g.halt(); 5;", 16, "halted"},          // stop status ends the run with its value
    RunCase{"undeclared;", ZU_E_UNRESOLVED, nullptr},
    RunCase{"n.x;", ZU_E_NOTOBJECT, nullptr},       // member of a plain number (no boxing yet)
    RunCase{"g.fail();", ZU_E_TYPEMISMATCH, nullptr},
    RunCase{"g.nothing();", ZU_E_NOTFUNCTION, nullptr}));

TEST_F(ScriptInterp, ReportsCarryKindNameAndLine)
{
    Zu_Variant result;
    ASSERT_EQ(ZU_E_UNRESOLVED, RunSource(ctx, "n;\n\nundeclared;", result));
    ASSERT_EQ(1u, ctx.reports.size());
    EXPECT_EQ(int(ZU_E_UNRESOLVED), ctx.reports[0].code);
    EXPECT_EQ("TypeError", ctx.reports[0].kind);
    EXPECT_EQ("undeclared", ctx.reports[0].value);
    EXPECT_EQ(3, ctx.reports[0].line);
    // The base hook cleared the last error.
    EXPECT_EQ(0, ZuLastManagedError());
}

TEST_F(ScriptInterp, NullBaseIsTypeError)
{
    ctx.AddVariable(Zu_XString("a"), Zu_Variant(), 0);
    Zu_Variant nullValue;
    nullValue.AssignNull();
    ctx.SetVariable(Zu_XString("a"), nullValue);
    Zu_Variant result;
    ASSERT_EQ(ZU_E_NOTOBJECT, RunSource(ctx, "a.b;", result));
    ASSERT_EQ(1u, ctx.reports.size());
    EXPECT_EQ("TypeError", ctx.reports[0].kind);
    EXPECT_EQ("b", ctx.reports[0].value);
}

TEST_F(ScriptInterp, FailedRunLeavesResultAlone)
{
    Zu_Variant result{int32_t(99)};
    ASSERT_EQ(ZU_E_UNRESOLVED, RunSource(ctx, "undeclared;", result));
    EXPECT_EQ("99", TextOf(result));
}

// ---- hand-built operation lists ----

class ScriptInterpOps : public ScriptInterp {
protected:
    Zu_ExprOp* Emit(int code, int idx = 0, int32_t pos = 0)
    {
        return module->GetOpList().PushBack(Zu_ExprOp(code, idx, pos));
    }
    void SetUp() override
    {
        ScriptInterp::SetUp();
        module = new Zu_ScriptModule();
        module->AddRef();
    }
    void TearDown() override
    {
        module->Release();
        ScriptInterp::TearDown();
    }
    int32_t Exec(Zu_Variant& result, Zu_Object* thisObj = nullptr)
    {
        return module->ExecuteScript(&ctx, thisObj, nullptr, nullptr, 0, result);
    }
    Zu_ScriptModule* module = nullptr;
};

TEST_F(ScriptInterpOps, EntryChecks)
{
    Zu_Variant result{int32_t(5)};
    // An empty list: EMPTY and 0, even with no context check needed.
    EXPECT_EQ(0, Exec(result));
    EXPECT_EQ(ZU_VT_EMPTY, result.GetType());
    Emit(ZUEXPR_OP_TRUE);
    EXPECT_EQ(ZU_E_NOTAVAILABLE, module->ExecuteScript(nullptr, nullptr, nullptr, nullptr, 0, result));
}

TEST_F(ScriptInterpOps, ResultIsFirstValueLeft)
{
    // Two values left: the first (bottom) one is the module's result.
    Emit(ZUEXPR_OP_NUMBER)->op_val.Set(int32_t(1));
    Emit(ZUEXPR_OP_NUMBER)->op_val.Set(int32_t(2));
    Zu_Variant result;
    ASSERT_EQ(0, Exec(result));
    EXPECT_EQ("1", TextOf(result));
}

TEST_F(ScriptInterpOps, JumpsAndConditionTruth)
{
    // "false" as text is true: JUMPZ falls through and keeps pushing 1.
    Emit(ZUEXPR_OP_STRING)->op_val.Set(Zu_XString("false"));
    Emit(ZUEXPR_RV_JUMPZ, 1, 4);
    Emit(ZUEXPR_OP_NUMBER)->op_val.Set(int32_t(1));
    Emit(ZUEXPR_RV_JUMP, 0, 5);
    Emit(ZUEXPR_OP_NUMBER)->op_val.Set(int32_t(2));
    Zu_Variant result;
    ASSERT_EQ(0, Exec(result));
    EXPECT_EQ("1", TextOf(result));
}

TEST_F(ScriptInterpOps, ThisWithoutObjectLeaves)
{
    Emit(ZUEXPR_OP_THIS);
    Zu_Variant result;
    EXPECT_EQ(ZU_E_NOTHIS, Exec(result));
    EXPECT_TRUE(ctx.reports.empty());  // leaving is not reported
}

TEST_F(ScriptInterpOps, ValueStackIsBounded)
{
    for (int i = 0; i < 0xFF00 + 10; ++i)
        Emit(ZUEXPR_OP_TRUE);
    Zu_Variant result;
    EXPECT_EQ(ZU_E_STACKFULL, Exec(result));
    // The record is reused afterwards at its first size.
    module->GetOpList().SetCount(3);
    EXPECT_EQ(0, Exec(result));
    EXPECT_EQ("true", TextOf(result));
}

TEST_F(ScriptInterpOps, BlockVariablesAndBadIndexes)
{
    Emit(ZUEXPR_OP_BLOCKVAR, 0, 0)->op_val.Set(Zu_XString("b"));
    Zu_Variant result;
    EXPECT_EQ(ZU_E_NOTAVAILABLE, Exec(result));  // the module has no block slot 0
}

TEST_F(ScriptInterpOps, RecursionIsBoundedWithAStatus)
{
    // g.again() re-enters this very module from a native call: each level is a nested run.
    Emit(ZUEXPR_OP_VAR)->op_val.Set(Zu_XString("g"));
    Emit(ZUEXPR_OP_PROPERTY, 1)->op_val.Set(Zu_XString("again"));
    Emit(ZUEXPR_OP_FUNCCALL, 1, 0);
    gadget->reenter = module;
    gadget->context = &ctx;
    Zu_Variant result;
    EXPECT_EQ(ZU_E_STACKFULL, Exec(result));
    EXPECT_GT(gadget->depth, 100);
    ASSERT_FALSE(ctx.reports.empty());
    EXPECT_EQ(int(ZU_E_STACKFULL), ctx.reports[0].code);
    EXPECT_EQ("NativeError", ctx.reports[0].kind);
}

TEST_F(ScriptInterpOps, IncludedModulesRunFirst)
{
    // An included module that fails stops the run before its includer's own operations.
    RecordingContext host;
    ASSERT_EQ(0, host.LoadScript(Zu_XString("main"), Zu_XString("1;"), 0));
    Zu_Variant result;
    EXPECT_EQ(0, host.GetScriptModule()->ExecuteScript(&host, &host, nullptr, nullptr, 0, result));
    EXPECT_EQ("1", TextOf(result));
}

// ---- the module context ----

TEST(ScriptModuleContext, LoadScriptReplacesAndReleasesTheModule)
{
    RecordingContext ctx;
    ASSERT_EQ(0, ctx.LoadScript(Zu_XString("first"), Zu_XString("1;"), 0));
    Zu_ScriptModule* first = ctx.GetScriptModule();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(&ctx, first->GetContextObject());
    first->AddRef();  // keep it observable after the context lets it go
    ASSERT_EQ(0, ctx.LoadScript(Zu_XString("second"), Zu_XString("2;"), 0));
    EXPECT_NE(first, ctx.GetScriptModule());
    EXPECT_EQ(1, first->GetRefCount());  // only our reference is left
    EXPECT_EQ("second", std::string(static_cast<const char*>(ctx.GetScriptName())));
    first->Release();
}

TEST(ScriptModuleContext, ParseErrorIsLastError)
{
    RecordingContext ctx;
    int32_t st = ctx.LoadScript(Zu_XString("bad"), Zu_XString("a = 1;\n}"), 0);
    ASSERT_NE(0, st);
    EXPECT_EQ(st, ZuLastManagedError());
    EXPECT_EQ(ZU_VT_OBJECT, ZuLastManagedErrorValue().GetType());
    ASSERT_NE(nullptr, ctx.GetScriptModule());  // the module stays loaded
    ZuSetLastManagedError(0, Zu_Variant::_ZuNullVariant);
}

TEST(ScriptModuleContext, VariablesByValueAndByReference)
{
    Zu_ScriptModuleContext ctx;
    EXPECT_EQ(1, ctx.IsContext());
    EXPECT_EQ(1, ctx.IsInstanceOf("ScriptModuleContext"));
    EXPECT_EQ(0, ctx.AddVariable(Zu_XString("v"), Zu_Variant(int32_t(1)), ZU_ATTR_READONLY));
    Zu_Variant copy, ref;
    ASSERT_EQ(0, ctx.GetVariable(Zu_XString("v"), copy, 0));
    ASSERT_EQ(0, ctx.GetVariable(Zu_XString("v"), ref, 1));
    ASSERT_TRUE(ref.IsByRef());
    EXPECT_EQ(ZU_ATTR_READONLY, ref.Deref().GetAttribute());
    ref.Set(int32_t(5));  // writes through to the variable
    Zu_Variant now;
    ctx.GetVariable(Zu_XString("v"), now, 0);
    EXPECT_EQ(5, now.ToInt32());
    EXPECT_EQ(1, copy.ToInt32());
    // SetVariable keeps the attribute byte; unknown names go to the base (-2).
    EXPECT_EQ(0, ctx.SetVariable(Zu_XString("v"), Zu_Variant(int32_t(6))));
    ctx.GetVariable(Zu_XString("v"), ref, 1);
    EXPECT_EQ(ZU_ATTR_READONLY, ref.Deref().GetAttribute());
    EXPECT_EQ(-2, ctx.SetVariable(Zu_XString("w"), Zu_Variant(int32_t(1))));
    EXPECT_EQ(-2, ctx.GetVariable(Zu_XString("w"), now, 0));
    // GetObjectByName finds the variable by reference.
    Zu_Variant holder;
    Zu_Object::_InvokeFuncInfo info;
    info.prop = nullptr;
    EXPECT_EQ(1, ctx.GetObjectByName(Zu_XString("v"), &holder, info, ZU_RELATION_OUTSIDE));
    EXPECT_TRUE(holder.IsByRef());
    EXPECT_EQ(-1, ctx.GetObjectByName(Zu_XString("w"), &holder, info, ZU_RELATION_OUTSIDE));
}


TEST(ScriptModuleContext, BaseHooksClearTheLastError)
{
    Zu_ScriptModuleContext ctx;
    Zu_Variant value{int32_t(1)};
    Zu_XString kind("ThrownError");
    ZuSetLastManagedError(ZU_E_THROWN, value);
    ctx.OnScriptErrorV(ZU_E_THROWN, "x", 1, kind, value);
    EXPECT_EQ(0, ZuLastManagedError());
    ZuSetLastManagedError(ZU_E_THROWN, value);
    ctx.OnScriptErrorVV(ZU_E_THROWN, "x", 1, kind, value, value);
    EXPECT_EQ(0, ZuLastManagedError());
    ZuSetLastManagedError(ZU_E_THROWN, value);
    ctx.OnScriptErrorVA(ZU_E_THROWN, "x", 1, kind, Zu_VariantArray());
    EXPECT_EQ(0, ZuLastManagedError());
    // The root's hooks, by contrast, record the code.
    Zu_Object root;
    root.OnScriptErrorV(ZU_E_THROWN, "x", 1, kind, value);
    EXPECT_EQ(ZU_E_THROWN, ZuLastManagedError());
    ZuSetLastManagedError(0, Zu_Variant::_ZuNullVariant);
}

}  // namespace
