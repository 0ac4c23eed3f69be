// Class declarations: the CLASS ... CLASS_CREATE operations, member access flags, methods and
// accessors as mode-1 functions, the class name as a local, the refusals of malformed bodies,
// and what a normal run does with a declaration.
#include <gtest/gtest.h>

#include <string>

#include "ScriptLib/compile/Zu_CompileTestUtil.h"
#include "ScriptLib/compile/Zu_ExprOp.h"
#include "ScriptLib/builtins/Zu_JFunctionObject.h"
#include "ScriptLib/compile/Zu_ParseUtil.h"
#include "ScriptLib/run/Zu_ScriptHostTestUtil.h"
#include "ScriptLib/run/Zu_ScriptModule.h"
#include "foundation/Zu_Status.h"

using zu_test::Compile;
using zu_test::LastParseError;
using zu_test::ModuleRef;

namespace {

// Each operation as NAME[op_idx,op_pos,value]: the value is the text of op_val, the function's
// name for ZUEXPR_RV_FUNCTION, nothing when EMPTY. Line marks are left out.
std::string Fields(const Zu_ExprOpList& list)
{
    std::string out;
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        const Zu_ExprOp& op = *list.GetItem(i);
        if (op.opcode == ZUEXPR_RV_LINEMARK)
            continue;
        std::string value;
        if (op.opcode == ZUEXPR_RV_FUNCTION) {
            const Zu_JFunctionObject* fn = Zu_JFunctionObject::AsJFunctionObject(op.op_val.Deref().ToObject());
            value = fn ? static_cast<const char*>(fn->GetFunctionName()) : "?";
        } else if (op.op_val.GetType() != ZU_VT_EMPTY) {
            value = TextOf(op.op_val);
        }
        if (!out.empty())
            out += " ";
        std::string name = ZuExprOpName(uint16_t(op.opcode));
        for (const char* prefix : {"ZUEXPR_OP_", "ZUEXPR_RV_"}) {
            if (name.compare(0, std::string(prefix).size(), prefix) == 0)
                name.erase(0, std::string(prefix).size());
        }
        out += name + "[" + std::to_string(op.op_idx) + "," + std::to_string(op.op_pos) + "," + value + "]";
    }
    return out;
}

struct ClassCase {
    const char* source;
    const char* ops;
};

class ClassCompile : public ::testing::TestWithParam<ClassCase> {};

TEST_P(ClassCompile, GivesClassOperations)
{
    const ClassCase& c = GetParam();
    ModuleRef module;
    ASSERT_EQ(0, Compile(*module, c.source)) << c.source;
    EXPECT_EQ(c.ops, Fields(module->GetOpList())) << c.source;
}

INSTANTIATE_TEST_SUITE_P(Members, ClassCompile, ::testing::Values(
    ClassCase{"class A extends B { private static var n = 1; function A() { super(); }"
              " function get v() { return 1; } }",
              "CLASS[0,9,A] EXTENDS[0,0,B] NUMBER[0,0,1] CLASS_VAR[1,7,n] FUNCTION[0,1,A] CLASS_CTOR[1,0,A] "
              "FUNCTION[0,1,v] CLASS_GET[1,0,v] CLASS_CREATE[0,0,]"},
    ClassCase{"final class F {}", "CLASS[1,2,F] CLASS_CREATE[0,0,]"},
    ClassCase{"class A { var n : int = 1; }",
              "CLASS[0,6,A] INT[0,0,int] STRICT_TYPE_C[0,0,n] NUMBER[0,0,1] CLASS_VAR[1,0,n] CLASS_CREATE[0,0,]"},
    // without a value: op_idx 0; a line break ends the member as a ";" does (the CLASS op_pos
    // counts the line marks: the declaration's and one per member on a new line)
    ClassCase{"class A { var a; protected var b\n public static const c = 'x' }",
              "CLASS[0,7,A] CLASS_VAR[0,0,a] CLASS_VAR[0,1,b] STRING[0,0,x] CLASS_CONST[1,4,c] CLASS_CREATE[0,0,]"},
    ClassCase{"class A { var t : String; }", "CLASS[0,5,A] VAR[0,0,String] STRICT_TYPE_C[0,0,t] CLASS_VAR[0,0,t] CLASS_CREATE[0,0,]"},
    // get and set before "(" name methods; before a name they make accessors
    ClassCase{"class A { function get() {} function set(v) {} function get x() {} function set x(v) {} }",
              "CLASS[0,10,A] FUNCTION[0,1,get] CLASS_FUNC[1,0,get] FUNCTION[0,1,set] CLASS_FUNC[1,0,set] "
              "FUNCTION[0,1,x] CLASS_GET[1,0,x] FUNCTION[0,1,x] CLASS_SET[1,0,x] CLASS_CREATE[0,0,]"},
    ClassCase{"class A { ; private function m() { super.m(); }; protected static function s() {} ; }",
              "CLASS[0,6,A] FUNCTION[0,1,m] CLASS_FUNC[1,3,m] FUNCTION[0,1,s] CLASS_FUNC[1,5,s] CLASS_CREATE[0,0,]"},
    // an accessor named like the class stays an accessor
    ClassCase{"class A { function get A() { return 1; } }",
              "CLASS[0,4,A] FUNCTION[0,1,A] CLASS_GET[1,0,A] CLASS_CREATE[0,0,]"},
    // statements around the declaration keep their own operations (op_pos counts the line mark)
    ClassCase{"x = 1; class A {} y = 2;",
              "VAR[0,0,x] SET_MARK[0,0,] SET[3,0,1] CLASS[0,5,A] CLASS_CREATE[0,0,] VAR[0,0,y] SET_MARK[0,0,] SET[3,0,2]"}));

TEST(ClassCompile, DeclaresTheClassNameAndCompilesMethodBodies)
{
    ModuleRef module;
    ASSERT_EQ(0, Compile(*module, "class A { var n = 1;\n function A(a) { this.n = a; } function m() { return n; } }"));
    const Zu_ScriptLocalTable* locals = module->GetLocalTable();
    ASSERT_NE(nullptr, locals);
    ASSERT_EQ(1, locals->GetCount());  // neither members nor methods become module locals
    EXPECT_STREQ("A", static_cast<const char*>(locals->GetAt(0)->m_name));
    EXPECT_EQ(8, locals->GetAt(0)->m_value.GetAttribute());

    const Zu_ExprOpList& list = module->GetOpList();
    const Zu_ExprOp* ctor = nullptr;
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        if (list.GetItem(i)->opcode == ZUEXPR_RV_FUNCTION) {
            ctor = list.GetItem(i);
            break;
        }
    }
    ASSERT_NE(nullptr, ctor);
    const Zu_JFunctionObject* fn = Zu_JFunctionObject::AsJFunctionObject(ctor->op_val.Deref().ToObject());
    ASSERT_NE(nullptr, fn);
    ASSERT_NE(nullptr, fn->GetMainBody());
    EXPECT_EQ(1, fn->GetMainBody()->IsParsed());
    EXPECT_EQ(1, fn->GetMainBody()->GetBaseLine());  // the body's "{" is on line 1
}

struct BadClass {
    const char* source;
    int32_t status;
};

class ClassCompileError : public ::testing::TestWithParam<BadClass> {};

TEST_P(ClassCompileError, RefusesWithCode)
{
    const BadClass& c = GetParam();
    ModuleRef module;
    EXPECT_EQ(c.status, Compile(*module, c.source)) << c.source;
    EXPECT_EQ(c.status, LastParseError().code) << c.source;
    EXPECT_EQ(0, module->IsParsed()) << c.source;
}

INSTANTIATE_TEST_SUITE_P(Header, ClassCompileError, ::testing::Values(
    BadClass{"class A implements I {}", ZU_E_SYNTAX},
    BadClass{"class 1 {}", ZU_E_EXPECTIDENT},
    BadClass{"class if {}", ZU_E_EXPECTIDENT},
    BadClass{"class A extends {}", ZU_E_EXPECTIDENT},
    BadClass{"class A extends 'B' {}", ZU_E_EXPECTIDENT},
    BadClass{"class A var x;", ZU_E_SYNTAX},
    BadClass{"final function f() {}", ZU_E_EXPECTSEMICOLON},
    BadClass{"class A {", ZU_E_SYNTAX}));

INSTANTIATE_TEST_SUITE_P(Body, ClassCompileError, ::testing::Values(
    BadClass{"class A { const c; }", ZU_E_SYNTAX},
    BadClass{"class A { const c : int = 1; }", ZU_E_SYNTAX},  // a type is for var members only
    BadClass{"class A { var A; }", ZU_E_DUPMEMBER},
    BadClass{"class A { const A = 1; }", ZU_E_DUPMEMBER},
    BadClass{"class A { static public var x; }", ZU_E_SYNTAX},
    BadClass{"class A { private ; }", ZU_E_SYNTAX},
    BadClass{"class A { public }", ZU_E_SYNTAX},
    BadClass{"class A { x = 1; }", ZU_E_SYNTAX},
    BadClass{"class A { var 1; }", ZU_E_EXPECTIDENT},
    BadClass{"class A { var x y; }", ZU_E_EXPECTSEMICOLON},
    BadClass{"class A { var x }", ZU_E_EXPECTSEMICOLON},
    BadClass{"class A { var x = ; }", ZU_E_SYNTAX},  // the member would take a value never pushed
    BadClass{"class A { var x : = 1; }", ZU_E_BADDECLARATION},
    BadClass{"class A { var x : ; }", ZU_E_BADDECLARATION},
    BadClass{"class A { var x, y; }", ZU_E_EXPECTSEMICOLON},
    BadClass{"class A { function 1() {} }", ZU_E_EXPECTIDENT},
    BadClass{"class A { function get 1() {} }", ZU_E_EXPECTIDENT},
    BadClass{"class A { function m {} }", ZU_E_EXPECTLPAREN},
    BadClass{"class A { function m() { ( } }", ZU_E_EXPECTRPAREN}));

// super: a call only in the constructor, and only once; members only outside it.
INSTANTIATE_TEST_SUITE_P(Super, ClassCompileError, ::testing::Values(
    BadClass{"class A { function m() { super(); } }", ZU_E_BADSUPER},
    BadClass{"class A { function A() { super(); super(); } }", ZU_E_SUPEROUTSIDE},
    BadClass{"class A { function A() { super.m(); } }", ZU_E_BADSUPER},
    BadClass{"class A { function m() {} } super.m();", ZU_E_NOSUPERCLASS},
    BadClass{"class A { var v = super.x; }", ZU_E_NOSUPERCLASS},
    BadClass{"function f() { super.m(); }", ZU_E_NOSUPERCLASS}));

TEST(ClassCompile, IsRefusedInAnEvalCompile)
{
    const char text[] = "class A {}";
    ModuleRef module;
    Zu_ParseUtil pu;
    pu.Attach(text, int(sizeof text - 1), &module->GetOpList(), 0);
    pu.m_nEvalFlag = 1;
    EXPECT_EQ(ZU_E_NOCONSTRUCTOR, module->CompileStatements(nullptr, pu));  // 0x85000004
    EXPECT_EQ(0, module->GetLocalCount());

    Zu_ParseUtil plain;
    plain.Attach(text, int(sizeof text - 1), &module->GetOpList(), 0);
    EXPECT_EQ(0, module->CompileStatements(nullptr, plain));
    EXPECT_EQ(1, module->GetLocalCount());
}

// A normal run passes over a module-level declaration; inside a function it leaves when met.
struct ClassRun {
    const char* source;
    int32_t status;
    const char* text;
};

class ClassRuns : public ::testing::TestWithParam<ClassRun> {};

TEST_P(ClassRuns, GiveResultOrStatus)
{
    const ClassRun& c = GetParam();
    ScriptHost host(Hooks::Recording);
    Zu_Variant result;
    ASSERT_EQ(c.status, host.Run(c.source, result)) << c.source;
    if (c.text) {
        EXPECT_EQ(c.text, TextOf(result)) << c.source;
    }
}

INSTANTIATE_TEST_SUITE_P(Declarations, ClassRuns, ::testing::Values(
    ClassRun{"class A { var x = 1; } 5", 0, "5"},
    ClassRun{"var s = 'a'; class A { var x = s = 'b'; function m() { s = 'c'; } } s", 0, "a"},
    ClassRun{"var s = 1; final class F extends G { static var n = 2; }\n s + 1", 0, "2"},
    ClassRun{"function f() { return 1; class A {} } f()", 0, "1"},  // never reached
    ClassRun{"function f() { class A { var x; } return 1; } f()", ZU_E_CLASSOUTSIDEPASS, nullptr}));

}  // namespace
