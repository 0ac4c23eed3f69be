// Tests of the callback holder: the result rules of its calls for native and script callbacks,
// in both modes, its script members, and a callback whose function is released elsewhere or
// that clears its own holder while it runs.
#include "object/Zu_FunctionObject.h"

#include <gtest/gtest.h>

#include <functional>

#include "foundation/Zu_Status.h"
#include "object/Zu_LastError.h"
#include "object/Zu_LibInit.h"
#include "object/Zu_ObjectPtr.h"
#include "object/Zu_ScriptFunction.h"
#include "value/Zu_Variant.h"

namespace {

// Native receiver for the callbacks. It records what it was called with and returns whatever
// answer the test has set, so the holder's mapping of that answer can be checked separately from
// the call itself.
class Target : public Zu_Object {
public:
    int32_t One(Zu_Object* object)
    {
        seen1 = object;
        ++calls;
        return answer;
    }
    int32_t Two(Zu_Object* object1, Zu_Object* object2)
    {
        seen1 = object1;
        seen2 = object2;
        ++calls;
        return answer;
    }
    int32_t answer = 1;
    int calls = 0;
    Zu_Object* seen1 = nullptr;
    Zu_Object* seen2 = nullptr;
};

// The casts turn pointers to Target members into the holder's general callback types. Calling
// through them is valid only on an object that really is a Target, so the object given to
// SetMemberHandler has to be one.
const ZuCallbackFuncA1 kOne = static_cast<ZuCallbackFuncA1>(&Target::One);
const ZuCallbackFuncA2 kTwo = static_cast<ZuCallbackFuncA2>(&Target::Two);

class Script : public Zu_ScriptFunction {
public:
    explicit Script(Zu_Object* parent) : m_parent(parent) {}
    Zu_Object* GetParentObject() const override { return m_parent; }
    using Zu_Object::CallMethod;
    // The action runs before value and status are read. If the action drops the last outside
    // references, these later reads still need this object alive, which is what the self-clearing
    // test relies on.
    int32_t CallMethod(Zu_Object* context, Zu_Object* thisObject, Zu_Object*, const Zu_Variant* args,
                       int count, Zu_Variant& result) override
    {
        this->context = context;
        this->thisObject = thisObject;
        argCount = count;
        first = count > 0 ? args[0].ToObject() : nullptr;
        if (action)
            action();
        result = value;
        return status;
    }
    Zu_Object* m_parent;
    Zu_Object* context = nullptr;
    Zu_Object* thisObject = nullptr;
    Zu_Object* first = nullptr;
    // Starts at -1 so that a function never called differs from one called with no arguments.
    int argCount = -1;
    int32_t status = 0;
    Zu_Variant value;
    std::function<void()> action;
};

class Callback : public ::testing::Test {
protected:
    // New objects start with a count of zero, so each gets one reference here that belongs to the
    // fixture.
    void SetUp() override
    {
        m_holder = new Zu_FunctionObject();
        m_holder->AddRef();
        m_script = new Script(m_target);
        m_script->AddRef();
    }
    // A test may hand off the holder and leave m_holder null, hence the static Release; m_script
    // must stay set. The target and argument are members, so they outlive both releases.
    void TearDown() override
    {
        Zu_Object::Release(m_holder);
        m_script->Release();
    }
    // Returns the status of the member call itself; the callback's own outcome arrives separately
    // in result.
    int32_t Call(const char* method, std::vector<Zu_Variant> args, Zu_Variant& result)
    {
        return m_holder->CallMethod(Zu_XString(method), args.empty() ? nullptr : args.data(),
                                    int(args.size()), result);
    }

    // Objects passed as arguments are counted by the argument values: heap objects only.
    Zu_ObjectPtr m_holdTarget{new Target()};
    Zu_ObjectPtr m_holdArgument{new Target()};
    // Members are initialised in declaration order, so the holding pointers must stay declared
    // above these plain ones.
    Target* m_target = static_cast<Target*>(m_holdTarget.GetPtr());
    Target* m_argument = static_cast<Target*>(m_holdArgument.GetPtr());
    Zu_FunctionObject* m_holder = nullptr;
    Script* m_script = nullptr;
};

struct ScriptCase {
    int stop;
    int32_t status;
    int value;  // -1: EMPTY, else BOOLEAN 0/1 for 0/1, INT32 for others
    int32_t result;
};

// With stop 1 only a successful boolean false gives -1; an empty value, true or a failure gives 1.
// With stop 0 the value comes back as an integer, empty as 0. Failure -2 then gives 0 despite the
// value 5, while ZU_E_TYPEMISMATCH is passed through.
TEST_F(Callback, ScriptResultRules)
{
    const ScriptCase cases[] = {
        {1, 0, 0, -1},      // false stops
        {1, 0, -1, 1},      // nothing does not
        {1, 0, 1, 1},
        {1, ZU_E_TYPEMISMATCH, 0, 1},
        {0, 0, 5, 5},
        {0, 0, 1, 1},
        {0, 0, -1, 0},
        {0, -2, 5, 0},
        {0, ZU_E_TYPEMISMATCH, 5, ZU_E_TYPEMISMATCH},
    };
    ASSERT_EQ(0, m_holder->SetScriptHandler(m_target, m_script));
    for (const ScriptCase& c : cases) {
        m_script->status = c.status;
        if (c.value < 0)
            m_script->value.Reset();
        else if (c.value <= 1)
            m_script->value.AssignBoolean(c.value);
        else
            m_script->value.AssignInt32(c.value);
        // Seeded with a nonzero code so that a success leaving it alone and a failure resetting it
        // to 0 can be told apart.
        ZuSetLastManagedError(ZU_E_FAIL, Zu_Variant::_ZuNullVariant);
        EXPECT_EQ(c.result, m_holder->CallMethod_A1(m_argument, c.stop)) << c.stop << " " << c.status;
        // A failed call clears the thread's last error.
        EXPECT_EQ(c.status != 0 ? 0 : ZU_E_FAIL, ZuLastManagedError());
        EXPECT_EQ(m_target, m_script->context);
        EXPECT_EQ(m_target, m_script->thisObject);
        EXPECT_EQ(m_argument, m_script->first);
        EXPECT_EQ(1, m_script->argCount);
    }
    // The last error belongs to the thread, so it is reset before it can reach later checks.
    ZuSetLastManagedError(0, Zu_Variant::_ZuNullVariant);

    m_script->status = 0;
    m_script->value.AssignInt32(3);
    EXPECT_EQ(3, m_holder->CallMethod_A2(m_argument, nullptr, 0));
    // A null second object still counts as an argument.
    EXPECT_EQ(2, m_script->argCount);
    // The invoke forms take this object as given.
    Zu_ObjectPtr other(new Target());
    EXPECT_EQ(3, m_holder->InvokeScriptHandler_A1(other, nullptr, 0));
    EXPECT_EQ(other.GetPtr(), m_script->thisObject);
    EXPECT_EQ(m_target, m_script->context);
    EXPECT_EQ(-1, m_holder->CallMemberHandler_A1(nullptr, 0));  // not its kind
}

TEST_F(Callback, NativeResultRulesAndKinds)
{
    struct NativeCase {
        int stop;
        int32_t answer;
        int32_t result;
    };
    // With stop 1 the answer is reduced to -1 for zero and 1 otherwise, so 7 gives 1. With stop 0
    // it is returned as it is, except that -2 becomes 0; -1 stays -1.
    const NativeCase cases[] = {{1, 0, -1}, {1, 7, 1}, {0, 7, 7}, {0, 0, 0}, {0, -2, 0}, {0, -1, -1}};
    ASSERT_EQ(0, m_holder->SetMemberHandler(m_target, kOne));
    for (const NativeCase& c : cases) {
        m_target->answer = c.answer;
        EXPECT_EQ(c.result, m_holder->CallMethod_A1(m_argument, c.stop)) << c.answer;
        EXPECT_EQ(c.result, m_holder->CallMemberHandler_A1(m_argument, c.stop)) << c.answer;
    }
    EXPECT_EQ(m_argument, m_target->seen1);
    // A kind-1 callback called with two objects: the start, nothing called.
    const int calls = m_target->calls;
    // On a mismatch the general call returns its mode, 0 or 1, whereas the direct forms below
    // return -1.
    EXPECT_EQ(0, m_holder->CallMethod_A2(m_argument, m_argument, 0));
    EXPECT_EQ(1, m_holder->CallMethod_A2(m_argument, m_argument, 1));
    EXPECT_EQ(-1, m_holder->CallMemberHandler_A2(m_argument, m_argument, 0));
    EXPECT_EQ(-1, m_holder->InvokeScriptHandler_A1(nullptr, m_argument, 0));
    EXPECT_EQ(calls, m_target->calls);

    ASSERT_EQ(0, m_holder->SetMemberHandler(m_target, kTwo));
    m_target->answer = 4;
    EXPECT_EQ(4, m_holder->CallMethod_A2(m_argument, m_target, 0));
    EXPECT_EQ(m_target, m_target->seen2);
    // The answer is still 4, so the 0 shows that the two-object callback was not run.
    EXPECT_EQ(0, m_holder->CallMethod_A1(m_argument, 0));

    // Empty: -1 in both modes.
    m_holder->ClearHandler();
    EXPECT_EQ(-1, m_holder->CallMethod_A1(m_argument, 0));
    EXPECT_EQ(-1, m_holder->CallMethod_A2(m_argument, m_argument, 1));
    EXPECT_EQ(ZU_E_FAIL, m_holder->SetScriptHandler(m_target, nullptr));
    EXPECT_EQ(nullptr, m_holder->GetHandler());
}

TEST_F(Callback, ScriptMembers)
{
    // 99 is a marker: finding it afterwards means the member did not write the result.
    Zu_Variant result(99);
    EXPECT_EQ(ZU_E_FAIL, Call("setHandler", {}, result));
    EXPECT_EQ(-1, result.ToInt32());
    result = Zu_Variant(99);
    // An argument that is not a function is refused through the result, -1, while the call itself
    // succeeds; a missing argument fails the call too.
    EXPECT_EQ(0, Call("setHandler", {Zu_Variant(3)}, result));
    EXPECT_EQ(-1, result.ToInt32());
    EXPECT_EQ(0, Call("setHandler", {Zu_Variant(m_script)}, result));
    EXPECT_EQ(0, result.ToInt32());
    EXPECT_EQ(m_target, m_holder->GetHandler()->GetTarget());  // the function's parent

    m_script->value.AssignBoolean(0);
    // The last argument is the mode and those before it are the objects, so two arguments make a
    // one-object call and three a two-object call.
    EXPECT_EQ(0, Call("callMethod", {Zu_Variant(m_argument), Zu_Variant(1)}, result));
    EXPECT_EQ(-1, result.ToInt32());
    m_script->value.AssignInt32(5);
    EXPECT_EQ(0, Call("callMethod", {Zu_Variant(m_argument), Zu_Variant(m_argument), Zu_Variant(0)}, result));
    EXPECT_EQ(5, result.ToInt32());
    EXPECT_EQ(2, m_script->argCount);
    result = Zu_Variant(99);
    EXPECT_EQ(0, Call("callMethod", {Zu_Variant(m_argument)}, result));
    EXPECT_EQ(99, result.ToInt32());  // another count: not written

    EXPECT_EQ(0, Call("clearHandler", {}, result));
    EXPECT_EQ(99, result.ToInt32());
    EXPECT_EQ(0, Call("callMethod", {Zu_Variant(m_argument), Zu_Variant(0)}, result));
    EXPECT_EQ(-1, result.ToInt32());
}

TEST_F(Callback, HoldsItsFunctionAndSurvivesItsOwnClearing)
{
    ASSERT_EQ(0, m_holder->SetScriptHandler(m_target, m_script));
    // One reference is the fixture's and one the holder's.
    EXPECT_EQ(2, m_script->GetRefCount());
    // Released everywhere else, the function is the holder's.
    Script* script = m_script;
    // A fresh script takes the fixture's place so that TearDown has its own reference to release.
    m_script = new Script(m_target);
    m_script->AddRef();
    script->Release();
    script->value.AssignInt32(8);
    // While it runs it clears the holder and drops the holder's last reference.
    Zu_FunctionObject* holder = m_holder;
    // The action below releases this reference, so TearDown must not release it again.
    m_holder = nullptr;
    // The captures are plain pointers and keep nothing alive. After both calls in the action, only
    // references taken by the running call can preserve the function, and the final 8 is read from
    // it after the action returns.
    script->action = [holder, script] {
        holder->ClearHandler();
        holder->Release();
        EXPECT_EQ(8, script->value.ToInt32());  // still alive
    };
    EXPECT_EQ(8, holder->CallMethod_A1(m_argument, 0));
}

TEST(CallbackClass, MadeByItsClassObject)
{
    Zu_ClassObjectBase* classObject = ZuGetFunctionObjectClass();
    ASSERT_NE(nullptr, classObject);
    EXPECT_STREQ("Zu_FunctionObjectClassObject", classObject->GetTypeName());
    Zu_Object* instance = classObject->CreateInstanceObject();
    ASSERT_NE(nullptr, instance);
    Zu_ObjectPtr hold(instance);
    EXPECT_STREQ("Zu_FunctionObject", instance->GetTypeName());
    EXPECT_EQ(1, instance->IsInstanceOf(Zu_FunctionObject::_TypeCode()));
    EXPECT_EQ(classObject, instance->GetClassObjectBase());
    EXPECT_STREQ("", instance->GetName());
    EXPECT_TRUE(classObject->GetInstanceObjPropertyMap().IsNull());
    // The count matches the three members used by script above: setHandler, callMethod and
    // clearHandler.
    EXPECT_EQ(3, classObject->GetInstanceObjMethodMap().GetCount());
}

}  // namespace
