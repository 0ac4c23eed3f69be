// Zu_ExprObject and GetDecendantProperty: a host's objects and variables read by path, the
// built-ins through the owned global object, parse and run failures, and the variable rules.
#include <gtest/gtest.h>

#include "ScriptLib/builtins/Zu_JObjectObject.h"
#include "ScriptLib/run/Zu_ExprObject.h"
#include "ScriptLib/run/Zu_ScriptHostTestUtil.h"
#include "foundation/Zu_Status.h"
#include "object/Zu_LastError.h"
#include "object/Zu_ObjectPtr.h"

namespace {

class ExprObject : public ::testing::Test {
protected:
    ExprObject() : held(new Zu_ExprObject()), expr(*static_cast<Zu_ExprObject*>(held.GetPtr()))
    {
        // x: {y: 5, z: {w: "deep"}}
        Zu_ObjectPtr x(new Zu_JObjectObject()), z(new Zu_JObjectObject());
        z->AddVariable(Zu_XString("w"), Zu_Variant(Zu_XString("deep")), 0);
        x->AddVariable(Zu_XString("y"), Zu_Variant(5), 0);
        x->AddVariable(Zu_XString("z"), Zu_Variant(z.GetPtr()), 0);
        EXPECT_EQ(0, expr.AddProperty(Zu_XString("x"), x.GetPtr()));
    }
    ~ExprObject() override { ZuSetLastManagedError(0, Zu_Variant::_ZuNullVariant); }

    Zu_ObjectPtr held;
    Zu_ExprObject& expr;
};

TEST_F(ExprObject, EvaluatesTextsAgainstItsObjects)
{
    struct Row {
        const char* text;
        const char* value;
    };
    const Row rows[] = {
        {"x.y", "5"},
        {"x.z.w", "deep"},
        {"x.y * 2 + 1", "11"},
        {"Math.PI", "3.141592653589793"},
        {"typeof x.none", "undefined"},
        {"[x.y, x.z.w.length].join('-')", "5-4"},
    };
    for (const Row& r : rows) {
        Zu_Variant result;
        ASSERT_EQ(0, GetDecendantProperty(&expr, r.text, &result)) << r.text;
        EXPECT_EQ(r.value, TextOf(result)) << r.text;
    }
    Zu_Variant result;
    ASSERT_EQ(0, GetDecendantProperty(&expr, "x.y", &result));
    EXPECT_EQ(ZU_VT_INT32, result.Deref().GetType());
}

TEST_F(ExprObject, FailuresLeaveTheResultAlone)
{
    Zu_Variant result(7);
    EXPECT_EQ(-1, GetDecendantProperty(nullptr, "1", &result));
    const int32_t st = GetDecendantProperty(&expr, "x.(", &result);
    EXPECT_NE(0, st);
    EXPECT_EQ(st, ZuLastManagedError());  // the parse error is the thread's last error
    EXPECT_EQ(7, result.Deref().ToInt32());
    EXPECT_EQ(ZU_E_NOTOBJECT, GetDecendantProperty(&expr, "x.none.deeper", &result));
    EXPECT_EQ(7, result.Deref().ToInt32());
}

TEST_F(ExprObject, VariablesFollowTheirRules)
{
    EXPECT_EQ(-1, expr.SetVariable(Zu_XString("never"), Zu_Variant(1)));
    EXPECT_EQ(0, expr.AddVariable(Zu_XString("n"), Zu_Variant(1), 0x04));
    EXPECT_EQ(0, expr.AddVariable(Zu_XString("n"), Zu_Variant(2), 0x01));
    Zu_Variant n;
    ASSERT_EQ(0, expr.GetVariable(Zu_XString("n"), n, 1));
    EXPECT_EQ(2, n.Deref().ToInt32());
    EXPECT_EQ(0x01, n.Deref().GetAttribute());  // replaced with its attributes
    EXPECT_EQ(0, expr.SetVariable(Zu_XString("n"), Zu_Variant(3)));

    // A text that assigns to a new name makes a variable of the expression object.
    Zu_Variant result;
    ASSERT_EQ(0, GetDecendantProperty(&expr, "made = n + x.y", &result));
    Zu_Variant made;
    ASSERT_EQ(0, expr.GetVariable(Zu_XString("made"), made, 0));
    EXPECT_EQ(8, made.ToInt32());
    EXPECT_EQ(expr.GetGlobalObject(), expr.GetGlobalObject());
    EXPECT_STREQ("ExprObject", expr.GetTypeName());
}

}  // namespace
