// Script class objects and instance chains through the object interface: access by relation,
// lookups passed up the chain, and the links that belong to the last part (bind event) or to
// each part (linked object, name).
#include <gtest/gtest.h>

#include "ScriptLib/run/Zu_UserClassObject.h"
#include "foundation/Zu_Status.h"
#include "object/Zu_EventObject.h"
#include "object/Zu_ObjectPtr.h"

namespace {

// Class A with a public, a protected and a private member; B extends A with a private member.
class ClassChain : public ::testing::Test {
protected:
    void SetUp() override
    {
        a.Assign(new Zu_UserClassObject("A"));
        b.Assign(new Zu_UserClassObject("B"));
        for (const char* name : {"pub", "prot", "priv"})
            A()->GetInstanceMembers().SetValue(Zu_XString(name), Zu_Variant(1));
        A()->SetAccessLevel(Zu_XString("prot"), ZU_ACCESS_PROTECTED);
        A()->SetAccessLevel(Zu_XString("priv"), ZU_ACCESS_PRIVATE);
        B()->GetInstanceMembers().SetValue(Zu_XString("mine"), Zu_Variant(2));
        B()->SetAccessLevel(Zu_XString("mine"), ZU_ACCESS_PRIVATE);
        B()->SetBaseClassObject(A());
        instance.Assign(B()->CreateInstanceObject());
        ASSERT_TRUE(instance);
        // Members straight from the templates (no script globals to make functions with).
        for (Zu_Object* part = instance.GetPtr(); part; part = part->GetSuperObject()) {
            auto* cls = static_cast<Zu_UserClassObject*>(part->GetClassObjectBase());
            const Zu_VariableArray& templates = cls->GetInstanceMembers();
            for (int32_t i = 0; i < templates.GetCount(); ++i)
                part->AddVariable(templates.GetValueAt(i)->m_name, templates.GetValueAt(i)->m_value, 0);
        }
    }
    Zu_UserClassObject* A() { return static_cast<Zu_UserClassObject*>(a.GetPtr()); }
    Zu_UserClassObject* B() { return static_cast<Zu_UserClassObject*>(b.GetPtr()); }
    int Find(const char* name, ZU_OBJECT_RELATION relation)
    {
        Zu_Variant holder;
        Zu_Object::_InvokeFuncInfo info;
        info.prop = nullptr;
        return instance->GetObjectByName(Zu_XString(name), &holder, info, relation);
    }

    Zu_ObjectPtr a, b, instance;
};

TEST_F(ClassChain, AccessFollowsTheRelation)
{
    struct Row {
        const char* name;
        int outside, inside, derived, trusted;
    };
    // From part 0 inside means B's code: A's part is then asked as derived.
    const Row rows[] = {
        {"pub", 1, 1, 1, 1},
        {"prot", ZU_E_NOVARIABLE, 1, 1, 1},
        {"priv", ZU_E_NOVARIABLE, ZU_E_NOVARIABLE, ZU_E_NOVARIABLE, 1},
        {"mine", ZU_E_NOVARIABLE, 1, ZU_E_NOVARIABLE, 1},
        {"none", -1, -1, -1, -1},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.outside, Find(r.name, ZU_RELATION_OUTSIDE)) << r.name;
        EXPECT_EQ(r.outside, Find(r.name, ZU_RELATION_EXTERNAL)) << r.name;
        EXPECT_EQ(r.inside, Find(r.name, ZU_RELATION_INSIDE)) << r.name;
        EXPECT_EQ(r.derived, Find(r.name, ZU_RELATION_DERIVED)) << r.name;
        EXPECT_EQ(r.trusted, Find(r.name, ZU_RELATION_TRUSTED)) << r.name;
    }
    // A's own part from inside sees its private member.
    Zu_Variant holder;
    Zu_Object::_InvokeFuncInfo info;
    info.prop = nullptr;
    EXPECT_EQ(1, instance->GetSuperObject()->GetObjectByName(Zu_XString("priv"), &holder, info,
                                                              ZU_RELATION_INSIDE));
}

TEST_F(ClassChain, StaticMembersFollowTheRelation)
{
    ASSERT_EQ(0, A()->AddVariable(Zu_XString("s"), Zu_Variant(3), 0x03));
    A()->SetAccessLevel(Zu_XString("s"), ZU_ACCESS_PRIVATE);
    Zu_Variant holder;
    Zu_Object::_InvokeFuncInfo info;
    info.prop = nullptr;
    EXPECT_EQ(1, A()->GetObjectByName(Zu_XString("s"), &holder, info, ZU_RELATION_INSIDE));
    EXPECT_EQ(ZU_E_NOVARIABLE, A()->GetObjectByName(Zu_XString("s"), &holder, info, ZU_RELATION_DERIVED));
    EXPECT_EQ(ZU_E_NOVARIABLE, A()->GetObjectByName(Zu_XString("s"), &holder, info, ZU_RELATION_OUTSIDE));
}

TEST_F(ClassChain, BindEventLivesOnTheLastPart)
{
    Zu_BindEvent event;
    EXPECT_EQ(nullptr, instance->GetBindEvent());
    instance->SetBindEvent(&event);
    EXPECT_EQ(&event, instance->GetBindEvent());
    EXPECT_EQ(&event, instance->GetSuperObject()->GetBindEvent());
    instance->SetBindEvent(nullptr);
    EXPECT_EQ(nullptr, instance->GetSuperObject()->GetBindEvent());
}

TEST_F(ClassChain, LinkedObjectAndNameArePerPart)
{
    Zu_ObjectPtr other(new Zu_Object());
    instance->SetContextObject(other.GetPtr());
    EXPECT_EQ(other.GetPtr(), instance->GetContextObject());
    EXPECT_EQ(nullptr, instance->GetSuperObject()->GetContextObject());

    EXPECT_EQ(nullptr, instance->GetName());  // no "name" property
    instance->SetName("box");
    EXPECT_STREQ("box", instance->GetName());
    Zu_Variant name;
    ASSERT_EQ(0, instance->GetProperty(Zu_XString("name"), name));
    EXPECT_EQ(ZU_VT_STRING, name.Deref().GetType());
}

}  // namespace
