// Tests of the Boolean wrapper: conversions, valueOf, the prototype's six bound methods and
// new Boolean(x) in scripts.
#include <gtest/gtest.h>

#include <string>

#include "ScriptLib/builtins/Zu_JBooleanObject.h"
#include "ScriptLib/builtins/Zu_JFunctionObject.h"
#include "ScriptLib/builtins/Zu_JGlobalObject.h"
#include "ScriptLib/run/Zu_ScriptHostTestUtil.h"
#include "foundation/Zu_Status.h"
#include "object/Zu_ObjectPtr.h"

namespace {

// Each row goes through the three conversions and then valueOf, so one table pins down that they
// agree. The row with -5 shows that the truth of the value counts and not its size: it reads as
// boolean 1, number 1 and "true".
TEST(BooleanObject, ConvertsByItsValue)
{
    struct {
        int value;
        int boolean;
        int32_t number;
        const char* text;
    } cases[] = {{0, 0, 0, "false"}, {1, 1, 1, "true"}, {-5, 1, 1, "true"}};
    for (const auto& c : cases) {
        Zu_JBooleanObject b(c.value);
        Zu_Variant v;
        // The conversions return 1 on success, while CallMethod below returns 0 for success, so
        // the two kinds of check must not be mixed up.
        EXPECT_EQ(1, b.ConvToValue(v));
        ASSERT_EQ(ZU_VT_BOOLEAN, v.GetType()) << c.text;
        EXPECT_EQ(c.boolean, v.ToBoolean()) << c.text;
        EXPECT_EQ(1, b.ConvToNumber(v));
        ASSERT_EQ(ZU_VT_INT32, v.GetType()) << c.text;
        EXPECT_EQ(c.number, v.ToInt32()) << c.text;
        Zu_XString text;
        EXPECT_EQ(1, b.ConvToString(text));
        EXPECT_STREQ(c.text, text);
        Zu_Variant result;
        ASSERT_EQ(0, b.CallMethod(Zu_XString("valueOf"), nullptr, 0, result));
        ASSERT_EQ(ZU_VT_BOOLEAN, result.GetType());
        EXPECT_EQ(c.boolean, result.ToBoolean());
    }
    // Without an argument the wrapper holds false. It answers to its own type name, to that of its
    // base and to its type code.
    Zu_JBooleanObject fresh;
    EXPECT_EQ(0, fresh.GetBoolean());
    EXPECT_EQ(1, fresh.IsInstanceOf("JBooleanObject"));
    EXPECT_EQ(1, fresh.IsInstanceOf("JObjectObject"));
    EXPECT_EQ(1, fresh.IsInstanceOf(Zu_JBooleanObject::_TypeCode()));
}

TEST(BooleanObject, MapIsValueOfThenObjectPrototypeRows)
{
    Zu_JBooleanObject b;
    const char* names[] = {"valueOf", "isPrototypeOf", "hasOwnProperty", "propertyIsEnumerable",
                           "toLocaleString", "toString"};
    // The count is asserted first because the loop reads rows 0 to 5 and dereferences each one.
    ASSERT_EQ(6, b.GetObjMethodMapCount());
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(names[i], b.GetObjMethodInfo(i)->name);
    EXPECT_EQ(1007, b.GetObjMethodInfo(0)->info.id);

    // Boolean.prototype: false, all six bound and hidden.
    Zu_JGlobalObject* global = new Zu_JGlobalObject();
    // The test works with raw pointers into the global object from here on, so this holder must
    // outlive p and fn.
    Zu_ObjectPtr keep(global);
    Zu_Variant proto;
    ASSERT_EQ(0, global->FindOwnMember("Boolean")->ToObject()->GetVariable(Zu_XString("prototype"), proto, 0));
    auto* p = Zu_JBooleanObject::AsJBooleanObject(proto.ToObject());
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(0, p->GetBoolean());
    for (const char* name : names) {
        const Zu_Variant* m = p->FindOwnMember(name);
        ASSERT_NE(nullptr, m) << name;
        EXPECT_EQ(0x01, m->GetAttribute()) << name;
        auto* fn = Zu_JFunctionObject::AsJFunctionObject(m->ToObject());
        ASSERT_NE(nullptr, fn) << name;
        EXPECT_EQ(ZU_JFUNC_NATIVE_METHOD, fn->GetFunctionKind());
    }

    // The bound valueOf on a Boolean object, and refused on another object.
    auto* fn = Zu_JFunctionObject::AsJFunctionObject(p->FindOwnMember("valueOf")->ToObject());
    Zu_JBooleanObject* yes = new Zu_JBooleanObject(1);
    Zu_ObjectPtr yesKeep(yes);
    Zu_Variant result;
    // The second argument is the object the method runs on. The function came from the prototype,
    // which holds false, so "true" shows that the value is read from yes.
    ASSERT_EQ(0, fn->CallMethod(global, yes, nullptr, nullptr, 0, result));
    EXPECT_EQ("true", TextOf(result));
    Zu_JObjectObject* plain = new Zu_JObjectObject();
    Zu_ObjectPtr plainKeep(plain);
    EXPECT_EQ(ZU_E_NOTFUNCTION, fn->CallMethod(global, plain, nullptr, nullptr, 0, result));
}

// One script with the status its run must give. The text is compared when that status is 0.
struct ScriptCase {
    const char* source;
    int32_t status;
    const char* text;
};

// Lets gtest print a failing case as its script source.
std::ostream& operator<<(std::ostream& os, const ScriptCase& c) { return os << c.source; }

class BooleanScript : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(BooleanScript, GivesTextOrStatus)
{
    const ScriptCase& c = GetParam();
    // Each case gets a host of its own, so a variable such as b does not carry over from one
    // script to the next.
    ScriptHost host(Hooks::Base);
    Zu_Variant result;
    ASSERT_EQ(c.status, host.Run(c.source, result)) << c.source;
    if (c.status == 0) {
        EXPECT_EQ(std::string(c.text), TextOf(result)) << c.source;
    }
}

// The wrapper's truth and its value are different things: as a condition the object is true even
// around false, while == compares the value inside. The string 'false' has characters in it, so it
// converts to true.
INSTANTIATE_TEST_SUITE_P(Scripts, BooleanScript, ::testing::Values(
    ScriptCase{"typeof new Boolean(false)", 0, "object"},
    ScriptCase{"new Boolean(false) ? 1 : 2", 0, "1"},  // an object is true
    ScriptCase{"var b = new Boolean(''); b == false", 0, "true"},
    ScriptCase{"var b = new Boolean('false'); b == true", 0, "true"},
    ScriptCase{"var b = new Boolean(); b.constructor == Boolean", 0, "true"},
    ScriptCase{"Boolean(new Boolean(false))", 0, "true"}));

}  // namespace
