// Tests of Zu_JFunctionObject (kinds, calls, compile on first call) and of function compilation.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ScriptLib/compile/Zu_ExprOpList.h"
#include "ScriptLib/builtins/Zu_JFunctionObject.h"
#include "ScriptLib/run/Zu_ScriptModule.h"
#include "ScriptLib/compile/Zu_CompileTestUtil.h"
#include "foundation/Zu_Status.h"
#include "object/Zu_LastError.h"
#include "object/Zu_ObjectMap.h"
#include "object/Zu_ObjectPtr.h"
#include "value/Zu_VariantArray.h"

using zu_test::Compile;
using zu_test::DumpOps;
using zu_test::ModuleRef;

namespace {

// A host class with one native method row: twice(x) gives 2 * x.
class HostObject : public Zu_Object {
public:
    // Counts the calls that really arrive, so a test can tell a refused call from one that ran.
    int calls = 0;
    // Only the first argument is used; a call without arguments gives -1.
    int32_t method_twice(const Zu_Variant* args, int count, Zu_Variant& result)
    {
        ++calls;
        result.Set(int32_t(count > 0 ? 2 * args[0].ToInt32() : -1));
        return 0;
    }
    ZU_DECLARE_METHOD_MAP()
};

// The row declares two arguments although the method reads one. The declared count is what the
// function object reports as its length.
const _MAP_OBJMETHOD_INFO s_hostRows[] = {
    ZU_METHOD_ROW("twice", 1, 2, &HostObject::method_twice, "twice(x, y)"),
    ZU_MAP_END,
};
ZU_IMPLEMENT_METHOD_MAP(HostObject, Zu_Object, s_hostRows)

// A static function that records what it was given.
struct StaticRecord {
    // A plain static function has no object to keep state in, so its record is global. Tests
    // assign an empty record before a call to drop what earlier tests left behind.
    int calls = 0;
    Zu_Object* self = nullptr;
    std::vector<int32_t> args;
};
StaticRecord g_static;

// The argument list is cleared on entry and holds the latest call only, while the call counter
// keeps adding up. The result is the number of arguments received.
int32_t RecordStatic(Zu_Object* self, const Zu_Variant* args, int count, Zu_Variant& result)
{
    ++g_static.calls;
    g_static.self = self;
    g_static.args.clear();
    for (int i = 0; i < count; ++i)
        g_static.args.push_back(args[i].ToInt32());
    result.Set(int32_t(count));
    return 0;
}

// The declared count of 3 differs from the number of arguments the tests pass, which keeps length
// and actual count apart.
const _MAP_OBJSTATIC_INFO s_staticRow = {ZU_MAP_KIND_STATIC, "UTC", &RecordStatic, 3,
                                         "UTC(year, month, day)"};

// A context that records its error reports.
class RecordingContext : public Zu_Object {
public:
    // The values field tells which of the two overrides made the report: 1 for a single value, 2
    // for a pair. value2 stays empty in the first case.
    struct Report {
        int code;
        std::string script, kind;
        int line;
        int values;
        int32_t value1;
        std::string value2;
    };
    std::vector<Report> reports;
    void OnScriptErrorV(int code, const char* script, int line, const Zu_XString& kind,
                        const Zu_Variant& value) override
    {
        // A null script name is stored as an empty text, since a std::string must not be built
        // from a null pointer.
        reports.push_back({code, script ? script : "", static_cast<const char*>(kind), line, 1,
                           value.ToInt32(), ""});
    }
    void OnScriptErrorVV(int code, const char* script, int line, const Zu_XString& kind,
                         const Zu_Variant& value1, const Zu_Variant& value2) override
    {
        Zu_XString text;
        value2.ToString(text);
        reports.push_back({code, script ? script : "", static_cast<const char*>(kind), line, 2,
                           value1.ToInt32(), static_cast<const char*>(text)});
    }
};

// A counted function object for a test's scope.
struct FunctionRef {
    // The order of these two members matters: keep is initialised from fn, and members are
    // initialised in the order of their declaration.
    Zu_JFunctionObject* fn = new Zu_JFunctionObject();
    Zu_ObjectPtr keep{fn};
    Zu_JFunctionObject* operator->() const { return fn; }
};

// The function object held by local `name` of module, or null.
Zu_JFunctionObject* LocalFunction(const Zu_ScriptModule& module, const char* name)
{
    // Both a module without a local table and an unknown name end in null, so callers assert on
    // the result before using it.
    const Zu_ScriptLocalTable* table = module.GetLocalTable();
    const Zu_Variable* item = table ? table->Lookup(name) : nullptr;
    return item ? Zu_JFunctionObject::AsJFunctionObject(item->m_value.ToObject()) : nullptr;
}

// The return value of the conversion is ignored, so an object that yields no text reads as an
// empty string.
std::string Text(const Zu_Object& object)
{
    Zu_XString text;
    object.ConvToString(text);
    return static_cast<const char*>(text);
}

}  // namespace

// ---- native kinds ----

TEST(JFunctionObject, NativeMethodCallsTheRowOnThisAndNeedsOne)
{
    FunctionRef f;
    // Only the address of the row is passed, and the rows are static, so they outlast the function
    // object.
    ASSERT_EQ(0, f->BindNativeMethod(&s_hostRows[0]));
    EXPECT_EQ(ZU_JFUNC_NATIVE_METHOD, f->GetFunctionKind());
    EXPECT_EQ("twice", std::string(f->GetFunctionName()));
    HostObject host;
    // The host lives on the stack, so it takes a reference of its own. Without it, a counted
    // holder letting go could bring the count to zero on an object that was never allocated.
    host.AddRef();
    Zu_Variant arg(int32_t(21)), result;
    EXPECT_EQ(0, f->CallMethod(nullptr, &host, nullptr, &arg, 1, result));
    EXPECT_EQ(42, result.ToInt32());
    // A native method needs an object to run on. The call count of 1 below shows that this refused
    // call did not reach the method.
    EXPECT_EQ(ZU_E_NOTFUNCTION, f->CallMethod(nullptr, nullptr, nullptr, &arg, 1, result));
    EXPECT_EQ(1, host.calls);
    Zu_Variant length;
    EXPECT_EQ(0, f->GetProperty(Zu_XString("length"), length));
    EXPECT_EQ(2, length.ToInt32());  // the row's argument count
    EXPECT_EQ("function twice() {\n\t[native code]\n}", Text(*f.fn));
    EXPECT_EQ(ZU_E_NOTAVAILABLE, f->BindNativeMethod(nullptr));
}

TEST(JFunctionObject, StaticFunctionRunsWithoutThisAndReportsItsLength)
{
    FunctionRef f;
    ASSERT_EQ(0, f->BindStaticFunction(&s_staticRow));
    Zu_Variant args[2] = {Zu_Variant(int32_t(1)), Zu_Variant(int32_t(2))}, result;
    g_static = {};
    EXPECT_EQ(0, f->CallMethod(nullptr, nullptr, nullptr, args, 2, result));
    EXPECT_EQ(2, result.ToInt32());
    // The missing this object is handed on as null, and the function still runs.
    EXPECT_EQ(nullptr, g_static.self);
    Zu_Variant length;
    f->GetProperty(Zu_XString("length"), length);
    // The length comes from the row and is 3, although the call above passed 2 arguments.
    EXPECT_EQ(3, length.ToInt32());
    // Construction of a static native is refused, as is any construction without a global.
    RecordingContext context;
    context.AddRef();
    EXPECT_EQ(ZU_E_NOTAVAILABLE, f->ConstructObject(&context, nullptr, nullptr, args, 2, result));
}

TEST(JFunctionObject, ApplyAndCallPassThisAndArguments)
{
    FunctionRef f;
    // A static function suits this test because it records both the object and the arguments it
    // was given.
    f->BindStaticFunction(&s_staticRow);
    HostObject self;
    self.AddRef();
    Zu_Variant result;
    // Without a run-base object neither runs.
    EXPECT_EQ(ZU_E_NOTAVAILABLE, f->method_call(nullptr, 0, result));
    RecordingContext base;
    base.AddRef();
    // From here on apply and call can run. The base also stands in as this when the caller names
    // no object.
    f->SetRunBaseObject(&base);

    Zu_VariantArray list;
    list.Add(Zu_Variant(int32_t(7)));
    list.Add(Zu_Variant(int32_t(8)));
    Zu_Variant applyArgs[2];
    // The first argument of apply becomes this, and the second is the list to spread.
    applyArgs[0].SetObjectValue(&self, 0);
    applyArgs[1].Set(list);
    g_static = {};
    EXPECT_EQ(0, f->method_apply(applyArgs, 2, result));
    EXPECT_EQ(&self, g_static.self);
    // The array arrives as two separate arguments, 7 and 8, not as one array value.
    EXPECT_EQ((std::vector<int32_t>{7, 8}), g_static.args);

    // A second argument that is not an array is refused; the text is not passed on as a single
    // argument.
    applyArgs[1].Set(Zu_XString("x"));
    EXPECT_EQ(ZU_E_NOTAVAILABLE, f->method_apply(applyArgs, 2, result));

    EXPECT_EQ(0, f->method_apply(nullptr, 0, result));
    EXPECT_EQ(&base, g_static.self);  // no argument: the run-base object is this

    Zu_Variant callArgs[3];
    callArgs[0].SetObjectValue(&self, 0);
    callArgs[1].Set(int32_t(1));
    callArgs[2].Set(int32_t(2));
    // call takes its arguments in line: the first of the three is this, and the other two are
    // passed on, giving {1, 2}.
    EXPECT_EQ(0, f->method_call(callArgs, 3, result));
    EXPECT_EQ(&self, g_static.self);
    EXPECT_EQ((std::vector<int32_t>{1, 2}), g_static.args);
}

// ---- accessors, text form, copies ----

TEST(JFunctionObject, SetterCallsNeedASetterAndMissingBodiesRunAsEmpty)
{
    FunctionRef f;
    // The result starts at 5, so that finding it empty later proves the call cleared it.
    Zu_Variant result(int32_t(5));
    // CallMethod2 is the setter path. A new function object is not of a setter kind, so the write
    // is refused as read-only.
    EXPECT_EQ(ZU_E_READONLY, f->CallMethod2(nullptr, nullptr, nullptr, nullptr, 0, result));
    EXPECT_EQ(0, f->CallMethod(nullptr, nullptr, nullptr, nullptr, 0, result));  // no body
    EXPECT_EQ(ZU_VT_EMPTY, result.GetType());
    f->SetFunctionKind(ZU_JFUNC_SETTER);
    result.Set(int32_t(5));
    EXPECT_EQ(0, f->CallMethod(nullptr, nullptr, nullptr, nullptr, 0, result));  // setter only
    EXPECT_EQ(ZU_VT_EMPTY, result.GetType());
    // The kind alone decides: the setter path now succeeds although no setter body has been
    // attached.
    EXPECT_EQ(0, f->CallMethod2(nullptr, nullptr, nullptr, nullptr, 0, result));
}

TEST(JFunctionObject, TextValueAndIgnoredWrites)
{
    ModuleRef module;
    ASSERT_EQ(0, Compile(*module, "function f(a, b) { return a + b; }"));
    Zu_JFunctionObject* f = LocalFunction(*module, "f");
    ASSERT_NE(nullptr, f);
    // The parameters are joined by a comma without the space of the source, and a fixed mark
    // replaces the body, so this text cannot be compiled again.
    EXPECT_EQ("function f(a,b) {[script code]}", Text(*f));
    FunctionRef empty;
    EXPECT_EQ("", Text(*empty.fn));  // a script function without a body

    Zu_Variant number;
    EXPECT_EQ(1, f->ConvToNumber(number));
    // The conversion reports success and yields NaN. NaN does not equal itself, so the stored
    // double is tested with isnan and not by comparison.
    EXPECT_TRUE(std::isnan(number.m_val.dblVal));
    Zu_Variant length;
    // The write reports success but has no effect: length stays 2, the number of parameters of f.
    EXPECT_EQ(0, f->SetProperty(Zu_XString("length"), Zu_Variant(int32_t(7))));
    f->GetProperty(Zu_XString("length"), length);
    EXPECT_EQ(2, length.ToInt32());
    Zu_Variant caller;
    f->GetProperty(Zu_XString("caller"), caller);
    // No call is running, so there is no caller; for the same reason the arguments lookup below
    // gives -1.
    EXPECT_EQ(nullptr, caller.ToObject());
    Zu_Object::_InvokeFuncInfo info{};
    EXPECT_EQ(-1, f->GetObjectByName(Zu_XString("arguments"), nullptr, info, ZU_OBJECT_RELATION(0)));
    EXPECT_EQ(1, f->IsInstanceOf("JFunctionObject"));
    EXPECT_EQ(1, f->IsInstanceOf("JObjectObject"));
    EXPECT_EQ(f, Zu_ScriptFunction::AsScriptFunction(f));
}

TEST(JFunctionObject, FromObjectCopiesTheFunctionNotItsMembers)
{
    ModuleRef module;
    ASSERT_EQ(0, Compile(*module, "function g(x) { return x; }"));
    Zu_JFunctionObject* g = LocalFunction(*module, "g");
    ASSERT_NE(nullptr, g);
    // A member of the object itself, added so that the test can show it is left behind.
    g->AddVariable(Zu_XString("extra"), Zu_Variant(int32_t(1)), 0);
    FunctionRef copy;
    copy->FromObject(g);
    // The copy shares the body module with the source instead of cloning it, so a change to that
    // body is seen by both functions.
    EXPECT_EQ(g->GetMainBody(), copy->GetMainBody());
    EXPECT_EQ(1, copy->GetMainParams().GetCount());
    EXPECT_EQ("g", std::string(copy->GetFunctionName()));
    EXPECT_EQ(nullptr, copy->FindOwnMember("extra"));
    // The copy can build its locals from what it took over: the one parameter x gives one local.
    copy->MakeExecutionContext(1);
    ASSERT_NE(nullptr, copy->GetMainLocals());
    EXPECT_EQ(1, copy->GetMainLocals()->GetCount());
    // A source that is not a function leaves the target with what it had copied before.
    copy->FromObject(module.get());  // not a function: nothing
    EXPECT_EQ("g", std::string(copy->GetFunctionName()));
}

// ---- compile on first call ----

TEST(JFunctionObject, FirstCallCompilesAndReportsErrorsWithAbsoluteLines)
{
    FunctionRef f;
    Zu_ScriptModule* body = new Zu_ScriptModule();
    Zu_ObjectPtr keepBody(body);
    const char text[] = "\n  var = ;\n";  // the error is on the body's line 1
    // The length leaves out the terminating zero of the array. The 40 is the base line of the text
    // within its whole script.
    body->SetScriptInfo(Zu_XString("lib.js"), text, int(sizeof(text) - 1), 40, 0);
    f->SetMainBody(body);
    RecordingContext context;
    context.AddRef();
    // A failed compile is not remembered as done. The body stays unparsed, so the second call
    // compiles again and adds a second report.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The last error is cleared first, so each attempt starts without the one left by an
        // earlier failure.
        ZuSetLastManagedError(0, Zu_Variant::_ZuNullVariant);
        Zu_Variant result;
        const int32_t status = f->CallMethod(&context, nullptr, nullptr, nullptr, 0, result);
        EXPECT_LT(status, 0);
        ASSERT_EQ(size_t(attempt + 1), context.reports.size());  // the next call tries again
        const RecordingContext::Report& r = context.reports.back();
        // The report carries the same code that the call returns.
        EXPECT_EQ(status, r.code);
        EXPECT_EQ("lib.js", r.script);
        EXPECT_EQ("TypeError", r.kind);
        EXPECT_EQ(42, r.line);  // base 40 + line 1 + 1
        // The line is also passed as the first value of the report, next to its own line argument.
        EXPECT_EQ(42, r.value1);
        EXPECT_FALSE(body->IsParsed());
    }
    // Without a context the code comes back unreported.
    Zu_Variant result;
    ZuSetLastManagedError(0, Zu_Variant::_ZuNullVariant);
    EXPECT_LT(f->CallMethod(nullptr, nullptr, nullptr, nullptr, 0, result), 0);
    // The count is still the 2 of the loop, so the call without a context added nothing.
    EXPECT_EQ(2u, context.reports.size());
}

TEST(JFunctionObject, CompiledBodyReturnsItsValue)
{
    ModuleRef module;
    ASSERT_EQ(0, Compile(*module, "function add(a, b) { return a + b; }"));
    Zu_JFunctionObject* add = LocalFunction(*module, "add");
    ASSERT_NE(nullptr, add);
    RecordingContext context;
    context.AddRef();
    Zu_Variant args[2] = {Zu_Variant(int32_t(2)), Zu_Variant(int32_t(3))}, result;
    // The context serves both as the context and as this. The arguments 2 and 3 fill a and b, and
    // the returned sum 5 arrives in result.
    const int32_t status = add->CallMethod(&context, &context, nullptr, args, 2, result);
    EXPECT_EQ(0, status);
    EXPECT_EQ(5, result.ToInt32());
    EXPECT_EQ(nullptr, add->GetCaller());  // cleared after the call
}

// ---- function compilation ----

TEST(FunctionCompiler, DeclarationBecomesALocalWithItsBodyModule)
{
    ModuleRef module;
    ASSERT_EQ(0, Compile(*module, "function f(a, b) { return a + b; }"));
    const Zu_ExprOpList& list = module->GetOpList();
    ASSERT_GE(list.GetCount(), 1);
    Zu_XString dump;
    // The declaration is the first op of the module, so the function exists before later
    // statements run. The resolver supplies the name f for the dump.
    ZuExprDumpOp(dump, *list.GetItem(0), &ZuFunctionDumpResolver);
    EXPECT_EQ("ZUEXPR_RV_FUNCTION (op_pos=0) : f", std::string(dump));
    Zu_JFunctionObject* f = LocalFunction(*module, "f");
    ASSERT_NE(nullptr, f);
    // The op and the local refer to one and the same function object.
    EXPECT_EQ(f, list.GetItem(0)->op_val.ToObject());
    EXPECT_EQ(ZU_JFUNC_SCRIPT, f->GetFunctionKind());
    Zu_ScriptModule* body = f->GetMainBody();
    ASSERT_NE(nullptr, body);
    // Compiling the outer script has compiled this body too, so a first call finds it ready.
    EXPECT_EQ(1, body->IsParsed());
    EXPECT_EQ("test.js", std::string(body->GetModuleName()));
    ASSERT_NE(nullptr, body->GetLocalTable());
    // Parameters take the first local slots in the order of declaration, a at 0 and b at 1.
    EXPECT_EQ(0, body->GetLocalTable()->FindIndex("a"));
    EXPECT_EQ(1, body->GetLocalTable()->FindIndex("b"));
    EXPECT_NE(std::string::npos, DumpOps(body->GetOpList()).find("RETURN"));

    Zu_XString full;
    ZuExprDumpOps(full, "test.js", list, 0, &ZuFunctionDumpResolver);
    EXPECT_NE(std::string::npos, std::string(full).find("    Dump Script : test.js\n"));
}

// The ops that check typed parameters come first, then the typed return with its type, then the
// statements. Here a takes items 0 and 1, the return type items 2 to 4, and the return itself is
// item 5. The untyped b adds no op.
TEST(FunctionCompiler, TypedParametersAndReturnLeadTheBody)
{
    ModuleRef module;
    ASSERT_EQ(0, Compile(*module, "function f(a: int, b) : int { return a; }"));
    Zu_JFunctionObject* f = LocalFunction(*module, "f");
    ASSERT_NE(nullptr, f);
    const Zu_ExprOpList& body = f->GetMainBody()->GetOpList();
    ASSERT_GE(body.GetCount(), 6);
    EXPECT_EQ(ZUEXPR_RV_INT, body.GetItem(0)->opcode);
    const Zu_ExprOp* check = body.GetItem(1);
    EXPECT_EQ(ZUEXPR_RV_STRICT_TYPE_V, check->opcode);
    // The same opcode checks parameters and return values, and op_idx tells them apart: 1 here for
    // the parameter, 2 below for the return. For the parameter, op_pos is its slot, 0 for a.
    EXPECT_EQ(1, check->op_idx);
    EXPECT_EQ(0, check->op_pos);
    EXPECT_EQ(ZUEXPR_RV_TYPED_RETURN, body.GetItem(2)->opcode);
    // The position is one past the return op: 6 after item 5 here, and 2 after item 1 in the void
    // function below.
    EXPECT_EQ(6, body.GetItem(2)->op_pos);
    EXPECT_EQ(ZUEXPR_RV_INT, body.GetItem(3)->opcode);
    EXPECT_EQ(ZUEXPR_RV_STRICT_TYPE_V, body.GetItem(4)->opcode);
    EXPECT_EQ(2, body.GetItem(4)->op_idx);
    EXPECT_EQ(ZUEXPR_RV_RETURN, body.GetItem(5)->opcode);
    // op_idx is 1 for a return with a value and -1 for a bare return.
    EXPECT_EQ(1, body.GetItem(5)->op_idx);

    ModuleRef v;
    ASSERT_EQ(0, Compile(*v, "function g() : void { return; }"));
    const Zu_ExprOpList& gBody = LocalFunction(*v, "g")->GetMainBody()->GetOpList();
    // A void return type needs no type op and no check, so the return follows directly at item 1.
    ASSERT_GE(gBody.GetCount(), 2);
    EXPECT_EQ(ZUEXPR_RV_TYPED_RETURN, gBody.GetItem(0)->opcode);
    EXPECT_EQ(2, gBody.GetItem(0)->op_pos);
    EXPECT_EQ(ZUEXPR_RV_RETURN, gBody.GetItem(1)->opcode);
    EXPECT_EQ(-1, gBody.GetItem(1)->op_idx);
}

TEST(FunctionCompiler, GetterAndSetterOfOneNameMerge)
{
    ModuleRef module;
    // The third function is itself named get. A parenthesis right after the word makes it a name
    // and not the start of a getter.
    ASSERT_EQ(0, Compile(*module, "function get x() { return 1; }\nfunction set x(v) { }\n"
                                  "function get() { }"));
    Zu_JFunctionObject* x = LocalFunction(*module, "x");
    ASSERT_NE(nullptr, x);
    // The two definitions end up in one function object under x, with a body for each direction
    // and a separate parameter list for the setter.
    EXPECT_EQ(ZU_JFUNC_ACCESSOR, x->GetFunctionKind());
    EXPECT_NE(nullptr, x->GetMainBody());
    EXPECT_NE(nullptr, x->GetSetterBody());
    EXPECT_EQ(1, x->GetSetterParams().GetCount());
    Zu_JFunctionObject* get = LocalFunction(*module, "get");
    ASSERT_NE(nullptr, get);
    EXPECT_EQ(ZU_JFUNC_SCRIPT, get->GetFunctionKind());
    EXPECT_EQ(3, module->GetOpList().GetItem(1)->op_pos);  // the setter's record
}

TEST(FunctionCompiler, BodyLinesAreLinesOfTheWholeScript)
{
    std::string text;
    for (int i = 0; i < 12; ++i)
        text += "\n";
    text += "function f() {\n  function g() {\n  }\n}\n";  // f's brace on line 12, g's on 13
    // The second base shows that it is added once at each depth: g starts at 113, not at 213.
    for (int base : {0, 100}) {
        ModuleRef module;
        ASSERT_EQ(0, Compile(*module, text, base));
        Zu_JFunctionObject* f = LocalFunction(*module, "f");
        ASSERT_NE(nullptr, f);
        EXPECT_EQ(base + 12, f->GetMainBody()->GetBaseLine());
        EXPECT_EQ(base + 15, f->GetMainBody()->GetBodyEndLine());
        Zu_JFunctionObject* g = LocalFunction(*f->GetMainBody(), "g");
        ASSERT_NE(nullptr, g);
        // The nested body gives its line within the whole script, not relative to the body of f.
        EXPECT_EQ(base + 13, g->GetMainBody()->GetBaseLine());
    }
    // A parse error inside a nested body reports its absolute line.
    ModuleRef bad;
    EXPECT_NE(0, Compile(*bad, "\nfunction f() {\n  function g() {\n\n    var = 1;\n  }\n}", 10));
    // Read right after the failed compile, since it describes the latest error. Reported lines
    // count from 1, unlike the base lines above, hence the extra 1.
    zu_test::ParseErrorInfo error = zu_test::LastParseError();
    ASSERT_TRUE(error.found);
    EXPECT_EQ(15, error.line);  // base 10 + line 4 + 1
}

TEST(FunctionCompiler, BodyScanPassesStringsAndRegularExpressions)
{
    ModuleRef module;
    // A scan that merely counted braces would end the body at the one in the string or in the
    // regular expression. Finding y afterwards shows that the outer script resumes behind the real
    // closing brace.
    ASSERT_EQ(0, Compile(*module, "function f() { var s = '}'; var r = /}/; return s; }\nvar y = 1;"));
    EXPECT_NE(nullptr, LocalFunction(*module, "f"));
    EXPECT_GE(module->GetLocalTable()->FindIndex("y"), 0);
}

TEST(FunctionCompiler, MalformedDefinitionsFail)
{
    struct Case {
        const char* text;
        int32_t code;
    };
    // Each kind of mistake has its own code. An unclosed parenthesis, bracket and brace inside the
    // body are told apart too. Those three codes have the top bit set and are cast, because the
    // unsigned constants do not fit an int32 otherwise.
    const Case cases[] = {
        {"function f(a,) {}", ZU_E_SYNTAX},
        {"function f a", ZU_E_EXPECTLPAREN},
        {"function f(1) {}", ZU_E_EXPECTIDENT},
        {"function f(a b) {}", ZU_E_EXPECTCOMMA},
        {"function f() x", ZU_E_EXPECTLBRACE},
        {"function f() { (]", int32_t(0x8500000au)},
        {"function f() { [ }", int32_t(0x8500000bu)},
        {"function f() { ", int32_t(0x8500000du)},
        {"function f(a : ) {}", ZU_E_BADDECLARATION},
    };
    for (const Case& c : cases) {
        // A fresh module for each text keeps a failed compile from affecting the next case.
        ModuleRef module;
        EXPECT_EQ(c.code, Compile(*module, c.text)) << c.text;
    }
}
