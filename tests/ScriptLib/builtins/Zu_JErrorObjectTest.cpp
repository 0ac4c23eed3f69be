// Tests of the Error object: its fields and native properties, the scope constructor, the
// Error constructor's handler and new Error(...) in scripts.
#include <gtest/gtest.h>

#include <string>

#include "ScriptLib/builtins/Zu_JErrorObject.h"
#include "ScriptLib/builtins/Zu_JGlobalObject.h"
#include "ScriptLib/run/Zu_ScriptHostTestUtil.h"
#include "foundation/Zu_Status.h"
#include "object/Zu_ObjectPtr.h"

namespace {

// A default-constructed error has no scope to look in, so it has no prototype. Its fields still
// read as 0 and empty texts.
TEST(ErrorObject, StartsEmptyAndReadsAsErrorText)
{
    Zu_JErrorObject e;
    EXPECT_EQ(0, e.GetNumber());
    EXPECT_TRUE(e.GetErrorName().IsEmpty() && e.GetMessage().IsEmpty() && e.GetDescription().IsEmpty());
    Zu_XString text;
    EXPECT_EQ(1, e.ConvToString(text));
    // The text form is a fixed tag that does not depend on the message. ConvToString returns 1
    // when it has produced text, so 1 is success here, unlike the 0 of the property calls.
    EXPECT_STREQ("[object Error]", text);
    EXPECT_STREQ("JErrorObject", e.GetTypeName());
    EXPECT_EQ(1, e.IsInstanceOf("JErrorObject"));
    EXPECT_EQ(1, e.IsInstanceOf("JObjectObject"));
    EXPECT_EQ(nullptr, e.GetPrototype());
}

// Property writes by name and what a read gives back.
struct PropCase {
    const char* name;
    Zu_Variant value;
    uint8_t type;
    const char* read;
};

// Each case writes through the generic property path of a fresh error and reads back the same way.
// The field decides the stored type: number turns its input into an int32, the other three turn
// theirs into text.
TEST(ErrorObject, PropertiesStoreTextAndInt32)
{
    Zu_JObjectObject* other = new Zu_JObjectObject();
    // Holds the object for the whole test, since the case table below refers to it.
    Zu_ObjectPtr otherKeep(other);
    Zu_Variant three9;
    // The two doubles pin down truncation toward zero: 3.9 gives 3, where rounding would give 4,
    // and -2.5 gives -2, where a floor would give -3.
    three9.AssignDouble(3.9);
    Zu_Variant minus;
    minus.AssignDouble(-2.5);
    const PropCase cases[] = {
        {"number", three9, ZU_VT_INT32, "3"},
        {"number", minus, ZU_VT_INT32, "-2"},
        {"number", Zu_Variant(Zu_XString("12")), ZU_VT_INT32, "12"},
        {"message", Zu_Variant(other), ZU_VT_STRING, "[object Object]"},
        {"message", Zu_Variant(int32_t(7)), ZU_VT_STRING, "7"},
        {"name", Zu_Variant(Zu_XString("TypeError")), ZU_VT_STRING, "TypeError"},
        {"description", Zu_Variant(Zu_XString("bad")), ZU_VT_STRING, "bad"},
    };
    for (const PropCase& c : cases) {
        Zu_JErrorObject e;
        ASSERT_EQ(0, e.SetProperty(Zu_XString(c.name), c.value)) << c.name;
        Zu_Variant out;
        ASSERT_EQ(0, e.GetProperty(Zu_XString(c.name), out)) << c.name;
        // The type is checked apart from the text, because an int32 3 and a string "3" would read
        // the same through TextOf.
        EXPECT_EQ(c.type, out.GetType()) << c.name;
        EXPECT_EQ(std::string(c.read), TextOf(out)) << c.name;
        EXPECT_EQ(0, e.GetMemberCount()) << "a native property, not a member";
    }
    Zu_JErrorObject e;
    ASSERT_EQ(4, e.GetObjPropMapCount());
    const char* names[] = {"description", "message", "name", "number"};
    // The map is in alphabetical order with ids counting up from 101, so description is 101 and
    // number is 104. A property inserted between them shifts the ids that follow and must be
    // reflected here.
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(names[i], e.GetObjPropInfo(i)->name);
        EXPECT_EQ(101 + i, e.GetObjPropInfo(i)->info.id);
    }
}

TEST(ErrorObject, ScopeConstructorTakesThePrototype)
{
    Zu_JGlobalObject* global = new Zu_JGlobalObject();
    Zu_ObjectPtr keep(global);
    Zu_Variant proto;
    // Reads the expected prototype by hand, from the global's own Error member. It is an ASSERT
    // because the comparisons below mean nothing without it.
    ASSERT_EQ(0, global->FindOwnMember("Error")->ToObject()->GetVariable(Zu_XString("prototype"), proto, 0));

    Zu_JErrorObject* linked = new Zu_JErrorObject(global, "Error");
    Zu_ObjectPtr linkedKeep(linked);
    EXPECT_EQ(proto.ToObject(), linked->GetPrototype());
    EXPECT_NE(nullptr, Zu_JErrorObject::AsJErrorObject(proto.ToObject()));
    Zu_Variant method;
    // The error has no hasOwnProperty of its own; the lookup reaches it through the prototype. The
    // same lookup on the unlinked object below fails.
    EXPECT_EQ(0, linked->GetVariable(Zu_XString("hasOwnProperty"), method, 0));

    // A failing lookup leaves the object without prototype, still working.
    Zu_JErrorObject* lone = new Zu_JErrorObject(global, "NoSuchError");
    Zu_ObjectPtr loneKeep(lone);
    EXPECT_EQ(nullptr, lone->GetPrototype());
    EXPECT_NE(0, lone->GetVariable(Zu_XString("hasOwnProperty"), method, 0));
    // A null scope is accepted and gives an unlinked error, just as an unknown constructor name
    // does.
    Zu_JErrorObject* none = new Zu_JErrorObject(nullptr, "Error");
    Zu_ObjectPtr noneKeep(none);
    EXPECT_EQ(nullptr, none->GetPrototype());
    ASSERT_EQ(0, lone->SetProperty(Zu_XString("number"), Zu_Variant(int32_t(9))));
    EXPECT_EQ(9, lone->GetNumber());
}

// The handler is called directly, with the global as the object that supplies the constructor. The
// table covers how the argument count and the type of a lone argument choose between number and
// message.
TEST(ErrorConstructor, HandlerFillsTheFields)
{
    Zu_JGlobalObject* global = new Zu_JGlobalObject();
    Zu_ObjectPtr keep(global);
    Zu_Variant args[2] = {Zu_Variant(int32_t(5)), Zu_Variant(Zu_XString("bad"))};
    Zu_Variant texts[2] = {Zu_Variant(Zu_XString("oops")), Zu_Variant(Zu_XString("more"))};
    Zu_Variant digits(Zu_XString("5"));
    Zu_Variant textRef;
    // The reference points into texts, so that array has to outlive it. The handler must look
    // through the reference before it decides whether the argument is a text.
    textRef.SetReference(&texts[0]);
    // With no arguments even the name stays empty; from one argument on it is "Error". In the last
    // row "oops" is taken as the number and gives 0, while "more" becomes the message.
    struct {
        const Zu_Variant* args;
        int count;
        int32_t number;
        const char* name;
        const char* message;
    } cases[] = {
        {nullptr, 0, 0, "", ""},
        {args, 1, 5, "Error", ""},
        {args, 2, 5, "Error", "bad"},
        {texts, 1, 0, "Error", "oops"},     // a lone text is the message
        {&digits, 1, 0, "Error", "5"},      // a text, even of digits
        {&textRef, 1, 0, "Error", "oops"},  // through a reference
        {texts, 2, 0, "Error", "more"},     // two arguments: the first is the number
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " argument(s), message " + c.message);
        Zu_Variant result;
        ASSERT_EQ(0, Zu_JErrorObject::method_Error(global, c.args, c.count, result));
        Zu_JErrorObject* e = Zu_JErrorObject::AsJErrorObject(result.ToObject());
        ASSERT_NE(nullptr, e);
        EXPECT_EQ(c.number, e->GetNumber());
        EXPECT_STREQ(c.name, e->GetErrorName());
        EXPECT_STREQ(c.message, e->GetMessage());
        // The description is filled with the same text as the message, so one expected value
        // serves both.
        EXPECT_STREQ(c.message, e->GetDescription());
        EXPECT_NE(nullptr, e->GetPrototype());
    }
    // One Error argument is returned itself.
    Zu_JErrorObject* given = new Zu_JErrorObject();
    Zu_ObjectPtr givenKeep(given);
    Zu_Variant arg(given);
    Zu_Variant result;
    ASSERT_EQ(0, Zu_JErrorObject::method_Error(global, &arg, 1, result));
    // Comparing the pointers shows that no copy is made.
    EXPECT_EQ(given, result.ToObject());

    // No constructor on the object it runs on.
    Zu_JObjectObject* plain = new Zu_JObjectObject();
    Zu_ObjectPtr plainKeep(plain);
    // The preset -7 shows that a refused call leaves the result as it was.
    Zu_Variant untouched(int32_t(-7));
    EXPECT_EQ(ZU_E_NOCONSTRUCTOR, Zu_JErrorObject::method_Error(plain, args, 2, untouched));
    EXPECT_EQ(-7, untouched.ToInt32());
    EXPECT_EQ(ZU_E_NOCONSTRUCTOR, Zu_JErrorObject::method_Error(nullptr, args, 2, untouched));
}

// The text is compared only when the expected status is 0.
struct ScriptCase {
    const char* source;
    int32_t status;
    const char* text;
};

// Lets the test framework print a failing parameter as its script source.
std::ostream& operator<<(std::ostream& os, const ScriptCase& c) { return os << c.source; }

class ErrorScript : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ErrorScript, GivesTextOrStatus)
{
    const ScriptCase& c = GetParam();
    // Each script gets its own host, so the variable e of one case cannot leak into the next.
    ScriptHost host(Hooks::Base);
    Zu_Variant result;
    ASSERT_EQ(c.status, host.Run(c.source, result)) << c.source;
    if (c.status == 0) {
        EXPECT_EQ(std::string(c.text), TextOf(result)) << c.source;
    }
}

// The brackets in some scripts make an empty text visible: new Error(5) gives "[]5". Adding the
// fields in turn checks several at once, as in "oops0Error" from message, number 0 and name. Calls
// without new are expected to behave like those with it.
INSTANTIATE_TEST_SUITE_P(Scripts, ErrorScript, ::testing::Values(
    ScriptCase{"var e = new Error(5, 'x'); e.description", 0, "x"},
    ScriptCase{"new Error('oops').message", 0, "oops"},
    ScriptCase{"var e = new Error('oops'); e.description + e.number + e.name", 0, "oops0Error"},
    ScriptCase{"var e = Error('oops'); e.message", 0, "oops"},
    ScriptCase{"var e = new Error(5); '[' + e.message + ']' + e.number", 0, "[]5"},
    ScriptCase{"var e = new Error(5, 'x'); e.message + e.number + e.name", 0, "x5Error"},
    ScriptCase{"var e = Error(5, 'bad'); e.number", 0, "5"},
    ScriptCase{"var e = new Error(); '[' + e.name + ']' + e.number", 0, "[]0"},
    ScriptCase{"var e = new Error(); e + ''", 0, "[object Error]"},
    ScriptCase{"var e = new Error(); e.number = 3.9; e.number", 0, "3"},
    ScriptCase{"var e = new Error(); e.message = new Error(); e.message", 0, "[object Error]"},
    ScriptCase{"var e = new Error(1); var f = new Error(e); f == e", 0, "true"},
    ScriptCase{"var e = new Error(); e.constructor == Error", 0, "true"},
    ScriptCase{"typeof new Error(2)", 0, "object"}));

}  // namespace
