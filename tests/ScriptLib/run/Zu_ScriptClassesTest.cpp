// Script classes run after the class pass: member access by level (public, protected, private)
// from the class's own code, from a derived or base class's code and from outside, for instance
// and static members; typed data members.
#include <gtest/gtest.h>

#include "ScriptLib/run/Zu_ScriptHostTestUtil.h"
#include "foundation/Zu_Status.h"

namespace {

class ClassAccess : public ::testing::TestWithParam<ScriptRunCase> {};

TEST_P(ClassAccess, FollowsTheMemberLevels)
{
    ExpectScriptCase(GetParam(), Hooks::ErrorObjects, true);
}

// A base class with one member of each level, and a derived class.
#define ACCESS_CLASSES                                                                          \
    "class A { var pub = 1; protected var prot = 2; private var priv = 3;"                    \
    " function own() { return this.pub + this.prot + this.priv; }"                             \
    " function bare() { return pub + prot + priv; }"                                           \
    " function other(a) { return a.priv; } function readMine() { return this.mine; }"          \
    " function get sum() { return this.priv * 10; }"                                           \
    " function A() { this.priv = this.priv + 1; } }"                                           \
    " class B extends A { private var mine = 7;"                                               \
    " function B() { super(); }"                                                               \
    " function prot2() { return this.prot * 2; } function priv2() { return this.priv; }"       \
    " function superPriv() { return super.priv; } } "

INSTANTIATE_TEST_SUITE_P(InstanceMembers, ClassAccess, ::testing::Values(
    // The class's own code sees every member, on its own instances and on derived ones; the
    // constructor runs as the class's code too.
    ScriptRunCase{ACCESS_CLASSES "new A().own()", 0, "7"},
    ScriptRunCase{ACCESS_CLASSES "new A().bare()", 0, "7"},
    ScriptRunCase{ACCESS_CLASSES "new B().own()", 0, "7"},
    ScriptRunCase{ACCESS_CLASSES "new B().bare()", 0, "7"},
    ScriptRunCase{ACCESS_CLASSES "new B().sum", 0, "40"},
    ScriptRunCase{ACCESS_CLASSES "new A().other(new B())", 0, "4"},
    // A derived class's code: protected yes, the base's private no.
    ScriptRunCase{ACCESS_CLASSES "new B().prot2()", 0, "4"},
    ScriptRunCase{ACCESS_CLASSES "new B().priv2()", ZU_E_UNDEFINED, nullptr},
    ScriptRunCase{ACCESS_CLASSES "new B().superPriv()", ZU_E_UNDEFINED, nullptr},
    // A base class's code does not see a derived class's private member.
    ScriptRunCase{ACCESS_CLASSES "new B().readMine()", ZU_E_UNDEFINED, nullptr},
    // Outside: public only, also for a plain function run with the instance as this.
    ScriptRunCase{ACCESS_CLASSES "new B().pub", 0, "1"},
    ScriptRunCase{ACCESS_CLASSES "new A().prot", ZU_E_UNDEFINED, nullptr},
    ScriptRunCase{ACCESS_CLASSES "new A().priv", ZU_E_UNDEFINED, nullptr},
    ScriptRunCase{ACCESS_CLASSES "new B().mine", ZU_E_UNDEFINED, nullptr},
    ScriptRunCase{ACCESS_CLASSES "function peek() { return this.priv; } peek.call(new A())",
                  ZU_E_UNDEFINED, nullptr},
    ScriptRunCase{ACCESS_CLASSES "var a = new A(); a.peek = function () { return this.prot; }; a.peek()",
                  ZU_E_UNDEFINED, nullptr}));

// Methods that return this or another instance, called in a chain.
#define CHAIN_CLASSES                                                                           \
    "class C { private var n = 1; function inc() { this.n = this.n + 1; return this; }"       \
    " function get() { return this.n; } function other() { return new D(this.n); } }"         \
    " class D { private var m = 0; function D(v) { this.m = v * 10; }"                         \
    " function get() { return this.m; } } "

INSTANTIATE_TEST_SUITE_P(ChainedCalls, ClassAccess, ::testing::Values(
    ScriptRunCase{CHAIN_CLASSES "new C().inc().inc().get()", 0, "3"},
    ScriptRunCase{CHAIN_CLASSES "new C().inc().other().get()", 0, "20"},
    ScriptRunCase{CHAIN_CLASSES "var c = new C(); c.inc().inc() === c", 0, "true"},
    // The private member stays closed to code outside the class on a chained result.
    ScriptRunCase{CHAIN_CLASSES "new C().inc().n", ZU_E_UNDEFINED, nullptr},
    ScriptRunCase{CHAIN_CLASSES "new C().other().m", ZU_E_UNDEFINED, nullptr}));

#define STATIC_CLASSES                                                                          \
    "class S { static var pub = 1; protected static var prot = 2; private static var priv = 3;" \
    " static function all() { return S.pub + S.prot + S.priv; }"                               \
    " function fromInstance() { return S.priv; } }"                                            \
    " class T extends S { static function prot2() { return S.prot * 2; }"                      \
    " static function priv2() { return S.priv; } } "

INSTANTIATE_TEST_SUITE_P(StaticMembers, ClassAccess, ::testing::Values(
    ScriptRunCase{STATIC_CLASSES "S.all()", 0, "6"},
    ScriptRunCase{STATIC_CLASSES "new S().fromInstance()", 0, "3"},
    ScriptRunCase{STATIC_CLASSES "T.prot2()", 0, "4"},
    ScriptRunCase{STATIC_CLASSES "T.priv2()", ZU_E_UNDEFINED, nullptr},
    ScriptRunCase{STATIC_CLASSES "S.pub", 0, "1"},
    ScriptRunCase{STATIC_CLASSES "S.prot", ZU_E_UNDEFINED, nullptr},
    ScriptRunCase{STATIC_CLASSES "S.priv", ZU_E_UNDEFINED, nullptr}));

class ClassMembers : public ::testing::TestWithParam<ScriptRunCase> {};

TEST_P(ClassMembers, GiveResultOrStatus)
{
    ExpectScriptCase(GetParam(), Hooks::ErrorObjects, true);
}

// A data member's type is read in the class pass but not applied to its value.
INSTANTIATE_TEST_SUITE_P(TypedFields, ClassMembers, ::testing::Values(
    ScriptRunCase{"class A { var n : int = 1; var s : String; var d : Number = 2.5;"
                  " static var k : int = 4; const c = 3; }"
                  " var a = new A(); [a.n, typeof a.s, a.d + a.c, A.k]", 0, "1,undefined,5.5,4"},
    ScriptRunCase{"class A { var n : int = '7'; } typeof new A().n", 0, "string"},
    ScriptRunCase{"class A { var n : int = 1; } class B extends A { var m : int = 2; }"
                  " var b = new B(); b.n + b.m", 0, "3"},
    ScriptRunCase{"class A { var n : Missing = 1; } 0", ZU_E_UNRESOLVED, nullptr}));

// The class pass: nothing to do without classes; a final base is reported and the pass goes on.
INSTANTIATE_TEST_SUITE_P(ClassPass, ClassMembers, ::testing::Values(
    ScriptRunCase{"var x = 1; function f() { return x; } f() + 1", 0, "2"},
    ScriptRunCase{"final class A { var a = 1; } class B extends A { var n = 2; }"
                  " var b = new B(); [b.n, typeof b.a, b instanceof A]", 0, "2,undefined,false"}));

}  // namespace
