// Tests of events: the handler list and its script index, firing native and script handlers in
// order (results, stop mode, handlers that change the list or drop the event while it fires),
// the script members of "UserEvent", and the event information with its named variables.
#include "object/Zu_EventObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/Zu_Status.h"
#include "object/Zu_EventInfo.h"
#include "object/Zu_LastError.h"
#include "object/Zu_LibInit.h"
#include "object/Zu_ScriptFunction.h"
#include "value/Zu_Variant.h"

namespace {

std::string Str(const Zu_XString& s)
{
    const char* p = static_cast<const char*>(s);
    return p ? std::string(p) : std::string();
}

std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

// A target with native handlers that log their calls and answer a programmed result.
class Target : public Zu_Object {
public:
    int32_t OnA(const Zu_Object*, Zu_Object*) { return Log("A"); }
    int32_t OnB(const Zu_Object*, Zu_Object*) { return Log("B"); }
    int32_t Log(const char* what)
    {
        Calls().push_back(what);
        if (action)
            action();
        return answer;
    }
    int32_t answer = 1;
    std::function<void()> action;
};

const ZuEventMemberFunc kA = static_cast<ZuEventMemberFunc>(&Target::OnA);
const ZuEventMemberFunc kB = static_cast<ZuEventMemberFunc>(&Target::OnB);

// A script function: its parent is the target of its records; each call logs its name and the
// two arguments' type codes, runs the action, and answers the programmed status and value.
class Script : public Zu_ScriptFunction {
public:
    Script(const char* name, Zu_Object* parent) : m_name(name), m_parent(parent) {}
    Zu_Object* GetParentObject() const override { return m_parent; }
    int32_t CallMethod(Zu_Object* context, Zu_Object* thisObject, Zu_Object* caller,
                       const Zu_Variant* args, int count, Zu_Variant& result) override
    {
        EXPECT_EQ(m_parent, context);
        EXPECT_EQ(m_parent, thisObject);
        EXPECT_EQ(nullptr, caller);
        seen.clear();
        for (int i = 0; i < count; ++i)
            seen.push_back(args[i]);
        Calls().push_back(m_name);
        if (action)
            action();
        result = value;
        return status;
    }
    using Zu_Object::CallMethod;
    std::string m_name;
    Zu_Object* m_parent;
    int32_t status = 0;
    Zu_Variant value;
    std::vector<Zu_Variant> seen;
    std::function<void()> action;
};

class Events : public ::testing::Test {
protected:
    void SetUp() override
    {
        Calls().clear();
        m_event = new Zu_EventObject();
        m_event->AddRef();
        m_event->SetName("onThing");
        m_info = new Zu_EventInfo();
        m_info->AddRef();
        m_target = new Target();
        m_target->AddRef();
    }
    void TearDown() override
    {
        Zu_Object::Release(m_event);
        m_info->Release();
        for (Script* s : m_scripts)
            s->Release();
        m_target->Release();
    }
    Script* NewScript(const char* name)
    {
        Script* s = new Script(name, m_target);
        s->AddRef();
        m_scripts.push_back(s);
        return s;
    }
    // Positions of the script records, each checked to carry its rank as script number.
    std::vector<int32_t> Index() const
    {
        std::vector<int32_t> positions;
        for (int32_t i = 0; i < m_event->GetHandlerCount(); ++i) {
            if (m_event->GetHandler(i)->GetKind() == Zu_EventHandler::kScript) {
                EXPECT_EQ(int32_t(positions.size()), m_event->GetScriptHandlerNumber(i)) << i;
                positions.push_back(i);
            }
        }
        EXPECT_EQ(int32_t(positions.size()), m_event->GetScriptHandlerCount());
        return positions;
    }
    int32_t Call(const char* method, std::vector<Zu_Variant> args, Zu_Variant& result)
    {
        return m_event->CallMethod(Zu_XString(method), args.empty() ? nullptr : args.data(),
                                   int(args.size()), result);
    }
    Zu_Variant Value(Zu_Object* object) { return Zu_Variant(object); }

    Zu_EventObject* m_event = nullptr;
    Zu_EventInfo* m_info = nullptr;
    Target* m_target = nullptr;
    std::vector<Script*> m_scripts;
};

// ---- the list and its script index ----

TEST_F(Events, ScriptIndexFollowsInsertsAndRemovals)
{
    Target other;
    Script* s1 = NewScript("S1");
    Script* s2 = NewScript("S2");
    EXPECT_EQ(0, m_event->AddHandler(m_target, kA));
    EXPECT_EQ(1, m_event->AddHandler(m_target, s1));
    EXPECT_EQ(2, m_event->AddHandler(&other, kA));
    EXPECT_EQ(3, m_event->AddHandler(m_target, s2));
    EXPECT_EQ(3, m_event->AddHandler(m_target, s2));  // listed: rewritten in place
    EXPECT_EQ((std::vector<int32_t>{1, 3}), Index());
    EXPECT_EQ(1, m_event->HasMemberType());
    EXPECT_EQ(1, m_event->HasDispatchType());
    EXPECT_EQ(2, s2->GetRefCount());  // the record holds one reference

    Zu_Variant result;
    ASSERT_EQ(0, Call("getHandler", {Zu_Variant(1)}, result));
    EXPECT_EQ(s2, result.ToObject());

    EXPECT_EQ(1, m_event->InsertHandler(1, m_target, kB));
    EXPECT_EQ((std::vector<int32_t>{2, 4}), Index());
    EXPECT_EQ(1, m_event->RemoveHandler(m_target, kA));
    EXPECT_EQ(0, m_event->RemoveHandler(m_target, kA));
    EXPECT_EQ((std::vector<int32_t>{1, 3}), Index());

    // A native record becoming a script record and back, in place.
    EXPECT_EQ(0, m_event->SetHandler(0, m_target, NewScript("S3")));
    EXPECT_EQ((std::vector<int32_t>{0, 1, 3}), Index());
    EXPECT_EQ(1, m_event->SetHandler(1, &other, kB));
    EXPECT_EQ((std::vector<int32_t>{0, 3}), Index());
    EXPECT_EQ(1, s1->GetRefCount());  // its record is gone
    EXPECT_EQ(-1, m_event->SetHandler(9, m_target, kA));
    EXPECT_EQ(-1, m_event->SetHandler(-1, m_target, kA));
    EXPECT_EQ(-1, m_event->AddHandler(nullptr, kA));
    EXPECT_EQ(-1, m_event->AddHandler(m_target, static_cast<Zu_ScriptFunction*>(nullptr)));

    // Every record of a target replaced by one native record at the end.
    EXPECT_EQ(2, m_event->SetHandler(m_target, kA));
    EXPECT_EQ(3, m_event->GetHandlerCount());
    EXPECT_EQ((std::vector<int32_t>{}), Index());
    EXPECT_EQ(0, m_event->HasDispatchType());

    // Before the first script record.
    m_event->AddHandler(m_target, s1);
    EXPECT_EQ(1, m_event->SetHandlerBeforeScript(&other, kA));  // other's two records gone first
    EXPECT_EQ(&other, m_event->GetHandler(1)->GetTarget());
    EXPECT_EQ((std::vector<int32_t>{2}), Index());
    m_event->RemoveHandler(&other);
    m_event->RemoveHandler(m_target);
    EXPECT_EQ(0, m_event->GetHandlerCount());
}

TEST_F(Events, ScriptMethodsManageScriptHandlersByNumber)
{
    Script* f = NewScript("f");
    Script* g = NewScript("g");
    Script* h = NewScript("h");
    Zu_Variant result;
    m_event->AddHandler(m_target, kA);
    ASSERT_EQ(0, Call("addHandler", {Value(f)}, result));
    EXPECT_EQ(0, result.ToInt32());
    ASSERT_EQ(0, Call("addHandler", {Value(g)}, result));
    EXPECT_EQ(1, result.ToInt32());
    // insertHandler(0, h) goes before the first script handler and renumbers the others.
    ASSERT_EQ(0, Call("insertHandler", {Zu_Variant(0), Value(h)}, result));
    EXPECT_EQ(0, result.ToInt32());
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3}), Index());
    ASSERT_EQ(0, Call("findHandler", {Value(f)}, result));
    EXPECT_EQ(1, result.ToInt32());
    Zu_Variant length;
    ASSERT_EQ(0, m_event->GetProperty(Zu_XString("length"), length));
    EXPECT_EQ(3, length.ToInt32());

    // (number, function): script handler 2 gets another function.
    Script* k = NewScript("k");
    ASSERT_EQ(0, Call("setHandler", {Zu_Variant(2), Value(k)}, result));
    EXPECT_EQ(2, result.ToInt32());
    EXPECT_EQ(k, m_event->GetHandler(3)->GetFunction());
    ASSERT_EQ(0, Call("setHandler", {Zu_Variant(7), Value(k)}, result));
    EXPECT_EQ(-1, result.ToInt32());
    // An index at or beyond the number of records appends.
    ASSERT_EQ(0, Call("insertHandler", {Zu_Variant(9), Value(g)}, result));
    EXPECT_EQ(3, result.ToInt32());
    // removeHandler by function, then by position among all records.
    ASSERT_EQ(0, Call("removeHandler", {Value(g)}, result));
    EXPECT_EQ(1, result.ToInt32());
    ASSERT_EQ(0, Call("removeHandler", {Zu_Variant(0)}, result));
    EXPECT_EQ(1, result.ToInt32());
    ASSERT_EQ(0, Call("removeHandler", {Zu_Variant(-1)}, result));
    EXPECT_EQ(0, result.ToInt32());
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), Index());

    // copyHandler: from another event its script records, from itself nothing.
    Zu_EventObject* other = new Zu_EventObject();
    Zu_ObjectPtr holdOther(other);
    other->AddHandler(m_target, kB);
    Zu_Variant source(m_event);
    ASSERT_EQ(0, other->CallMethod(Zu_XString("copyHandler"), &source, 1, result));
    EXPECT_EQ(3, result.ToInt32());
    EXPECT_EQ(4, other->GetHandlerCount());
    ASSERT_EQ(0, Call("copyHandler", {Value(m_event)}, result));
    EXPECT_EQ(0, result.ToInt32());
    ASSERT_EQ(0, Call("copyHandler", {Value(m_target)}, result));
    EXPECT_EQ(0, result.ToInt32());

    // clear removes the script records only.
    m_event->AddHandler(m_target, kA);
    ASSERT_EQ(0, Call("clear", {}, result));
    EXPECT_EQ(3, result.ToInt32());
    EXPECT_EQ(1, m_event->GetHandlerCount());
    ASSERT_EQ(0, Call("clear", {}, result));
    EXPECT_EQ(0, result.ToInt32());
    EXPECT_EQ(1, m_event->GetHandlerCount());
}

TEST_F(Events, ScriptMethodArgumentRules)
{
    struct ArgCase {
        const char* method;
        std::vector<Zu_Variant> args;
        int32_t status;
        int32_t result;  // 99: the result is left untouched
    };
    const ArgCase cases[] = {
        {"addHandler", {}, ZU_E_ARGREQUIRED, -1},
        {"setHandler", {}, ZU_E_ARGREQUIRED, -1},
        {"insertHandler", {Zu_Variant(0)}, ZU_E_ARGREQUIRED, -1},
        {"removeHandler", {}, ZU_E_ARGREQUIRED, 0},
        {"findHandler", {}, ZU_E_ARGREQUIRED, -1},
        {"copyHandler", {}, ZU_E_ARGREQUIRED, 0},
        {"getHandler", {}, ZU_E_ARGREQUIRED, 99},
        {"addHandler", {Zu_Variant(5)}, 0, -1},
        {"addHandler", {Value(m_target)}, 0, -1},  // an object that is no function
        {"insertHandler", {Zu_Variant(-1), Value(NewScript("f"))}, 0, -1},
        {"getHandler", {Zu_Variant(0)}, 0, 99},
        {"fireEvent", {Value(m_target)}, 0, 99},  // one argument: nothing happens
        {"fireEvent", {Value(m_target), Zu_Variant(1)}, 0, -1},  // no event information
    };
    for (const ArgCase& c : cases) {
        Zu_Variant result(99);
        std::vector<Zu_Variant> args = c.args;
        EXPECT_EQ(c.status, Call(c.method, args, result)) << c.method;
        EXPECT_EQ(c.result, result.ToInt32()) << c.method;
    }
    EXPECT_EQ(0, m_event->GetHandlerCount());
}

// ---- firing ----

struct FireCase {
    const char* name;
    int stop;
    // Handlers in order: 'A' native answering 1, '0' native answering 0, 'm' native answering
    // -2; script handlers 't' true, 'f' false, 'e' EMPTY, '5' INT32 5, 'x' failing with
    // 0x85000001, 'y' failing with -2.
    const char* handlers;
    int32_t result;
    const char* called;
};

void PrintTo(const FireCase& c, std::ostream* os) { *os << c.name; }

class EventFiring : public Events, public ::testing::WithParamInterface<FireCase> {};

TEST_P(EventFiring, CallsInOrderAndCombinesResults)
{
    const FireCase& c = GetParam();
    std::vector<Target*> natives;
    std::string expectedCalls;
    int n = 0;
    for (const char* h = c.handlers; *h; ++h, ++n) {
        const std::string name(1, char('a' + n));
        if (*h == 'A' || *h == '0' || *h == 'm') {
            Target* t = new Target();
            t->AddRef();
            t->answer = *h == 'A' ? 1 : *h == '0' ? 0 : -2;
            t->action = [name] { Calls().back() = name; };
            natives.push_back(t);
            m_event->AddHandler(t, kA);
            continue;
        }
        Script* s = NewScript(name.c_str());
        switch (*h) {
        case 't': s->value.AssignBoolean(1); break;
        case 'f': s->value.AssignBoolean(0); break;
        case '5': s->value.AssignInt32(5); break;
        case 'x': s->status = ZU_E_TYPEMISMATCH; break;
        case 'y': s->status = -2; break;
        default: break;
        }
        m_event->AddHandler(m_target, s);
    }
    ZuSetLastManagedError(ZU_E_FAIL, Zu_Variant(7));
    EXPECT_EQ(c.result, m_event->FireEvent(m_target, m_info, c.stop));
    std::string called;
    for (const std::string& s : Calls())
        called += s;
    EXPECT_EQ(c.called, called);
    // A failing script handler clears the thread's last error instead of recording it.
    const bool failed = std::string(c.handlers).find_first_of("xy") < called.size();
    EXPECT_EQ(failed ? 0 : ZU_E_FAIL, ZuLastManagedError());
    ZuSetLastManagedError(0, Zu_Variant::_ZuNullVariant);
    for (Target* t : natives) {
        m_event->RemoveHandler(t);
        t->Release();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Results, EventFiring,
    ::testing::Values(
        FireCase{"NoHandlers", 0, "", 0, ""}, FireCase{"NoHandlersStop", 1, "", 1, ""},
        FireCase{"NativeResultKept", 0, "Am", 1, "ab"},
        FireCase{"NativeZeroStops", 1, "A0A", 0, "ab"},
        FireCase{"NativeZeroWithoutStop", 0, "A0", 1, "ab"},
        FireCase{"ScriptLastValue", 0, "t5", 5, "ab"},
        FireCase{"ScriptTrueIsOne", 0, "5t", 1, "ab"},
        FireCase{"ScriptEmptyIsZero", 0, "te", 0, "ab"},
        FireCase{"ScriptFailureStatus", 0, "tx", ZU_E_TYPEMISMATCH, "ab"},
        FireCase{"ScriptMinusTwoLeavesIt", 0, "5y", 5, "ab"},
        FireCase{"ScriptFalseStops", 1, "tfA", 0, "ab"},
        FireCase{"ScriptEmptyDoesNotStop", 1, "eA", 1, "ab"},
        FireCase{"MixedInOrder", 0, "A5Af", 0, "abcd"}));

TEST_F(Events, FiringSetsTheInformation)
{
    // Refused information.
    Target plain;
    EXPECT_EQ(-1, m_event->FireEvent(m_target, nullptr, 0));
    EXPECT_EQ(-1, m_event->FireEvent(m_target, &plain, 0));

    // Native handlers only: the event's name, the sources untouched.
    m_event->AddHandler(m_target, kA);
    Target* earlier = new Target();
    Zu_ObjectPtr holdEarlier(earlier);
    m_info->SetFromObjects(earlier, earlier);
    EXPECT_EQ(1, m_event->FireEvent(m_target, m_info, 0));
    EXPECT_EQ("onThing", Str(m_info->GetEventId()));
    EXPECT_EQ(earlier, m_info->GetFromObject());

    // With a script handler: the source's delegate and the source, also as the arguments.
    Script* s = NewScript("s");
    m_event->AddHandler(m_target, s);
    EXPECT_EQ(0, m_event->FireEvent(m_target, m_info, 0));
    EXPECT_EQ(m_target, m_info->GetFromObject());
    EXPECT_EQ(m_target, m_info->GetFromReferenceObject());
    ASSERT_EQ(2u, s->seen.size());
    EXPECT_EQ(m_target, s->seen[0].ToObject());
    EXPECT_EQ(m_info, s->seen[1].ToObject());
    EXPECT_EQ(0, s->seen[0].GetOwnedChild());
    // A null source: a null object value.
    EXPECT_EQ(0, m_event->FireEvent(nullptr, m_info, 0));
    EXPECT_EQ(ZU_VT_NULL, s->seen[0].GetType());
    EXPECT_EQ(nullptr, m_info->GetFromObject());

    // Information carried by a super object.
    class Wrapper : public Zu_Object {
    public:
        explicit Wrapper(Zu_Object* inner) : m_inner(inner) {}
        Zu_Object* GetSuperObject() const override { return m_inner.GetPtr(); }
        Zu_ObjectPtr m_inner;
    };
    Zu_EventInfo* inner = new Zu_EventInfo();
    Wrapper* wrapper = new Wrapper(inner);
    wrapper->AddRef();
    m_event->SetName("onWrapped");
    EXPECT_EQ(0, m_event->FireEvent(m_target, wrapper, 0));
    EXPECT_EQ("onWrapped", Str(inner->GetEventId()));
    EXPECT_EQ(wrapper, s->seen[1].ToObject());
    wrapper->Release();
}

TEST_F(Events, HandlersThatChangeTheListWhileItFires)
{
    Script* first = new Script("first", m_target);  // held by its record alone
    Script* second = NewScript("second");
    Script* late = NewScript("late");
    m_event->AddHandler(m_target, first);
    m_event->AddHandler(m_target, second);
    // The first removes itself (its function's last reference) and adds another at the end.
    first->action = [this, first, late] {
        EXPECT_EQ(1, m_event->RemoveHandler(m_target, first));
        EXPECT_EQ(1, m_event->AddHandler(m_target, late));
        EXPECT_EQ("first", first->m_name);  // still alive while it runs
    };
    EXPECT_EQ(0, m_event->FireEvent(m_target, m_info, 0));
    // The records present at the start: "second" moved into position 0, which was passed, so
    // only the record now at position 1 ("late") runs after "first".
    EXPECT_EQ((std::vector<std::string>{"first", "late"}), Calls());
    EXPECT_EQ((std::vector<int32_t>{0, 1}), Index());

    // A handler that drops the event's last reference: the event lives until the firing ends,
    // and the records after it still run.
    Calls().clear();
    m_event->AddHandler(m_target, NewScript("after"));
    Zu_EventObject* event = m_event;
    m_event = nullptr;  // the handler below drops the fixture's reference
    second->action = [event] { event->Release(); };
    EXPECT_EQ(0, event->FireEvent(m_target, m_info, 0));
    EXPECT_EQ((std::vector<std::string>{"second", "late", "after"}), Calls());
}

// ---- event information ----

TEST(EventInfo, NamedVariablesAndScriptMembers)
{
    Zu_EventInfo* info = new Zu_EventInfo();
    Zu_ObjectPtr hold(info);
    EXPECT_STREQ("Zu_EventInfo", info->GetTypeName());
    EXPECT_EQ(1, info->IsInstanceOf(Zu_EventInfo::_TypeCode()));
    EXPECT_EQ(1, info->IsInstanceOf("Object"));

    Zu_Variant out(3);
    EXPECT_EQ(ZU_E_NOVARIABLE, info->GetVariable(Zu_XString("v"), out, 0));
    EXPECT_EQ(ZU_E_NOVARIABLE, info->SetVariable(Zu_XString("v"), Zu_Variant(1)));
    EXPECT_EQ(ZU_E_NOMEMBER, info->DelVariable(Zu_XString("v")));
    EXPECT_EQ(0, info->AddVariable(Zu_XString("v"), Zu_Variant(1), 0x0102));
    const Zu_Variable* v = info->GetVariables().Lookup("v");
    ASSERT_NE(nullptr, v);
    EXPECT_EQ(0x02, v->m_value.GetAttribute());
    EXPECT_EQ(1, v->m_value.GetOwnedChild());
    EXPECT_EQ(0, info->SetVariable(Zu_XString("v"), Zu_Variant(2)));
    EXPECT_EQ(0, info->GetVariable(Zu_XString("v"), out, 0));
    EXPECT_EQ(2, out.ToInt32());
    EXPECT_EQ(0, info->GetVariable(Zu_XString("v"), out, 1));
    EXPECT_EQ(&v->m_value, &out.Deref());
    EXPECT_EQ(ZU_E_FAIL, info->DelVariable(Zu_XString("v")));  // not deletable
    EXPECT_EQ(0, info->AddVariable(Zu_XString("w"), Zu_Variant(4), 0));

    // Members first, then variables.
    Zu_Object::_InvokeFuncInfo found;
    Zu_Variant holder;
    EXPECT_EQ(ZU_MAP_KIND_PROPERTY, info->GetObjectByName(Zu_XString("eventid"), &holder, found, ZU_RELATION_OUTSIDE));
    EXPECT_EQ(1, info->GetObjectByName(Zu_XString("w"), &holder, found, ZU_RELATION_OUTSIDE));
    EXPECT_EQ(4, holder.ToInt32());
    EXPECT_EQ(-1, info->GetObjectByName(Zu_XString("z"), &holder, found, ZU_RELATION_OUTSIDE));
    std::vector<std::string> names;
    Zu_XString name;
    for (int i = info->GetNextEnumerable(-1, name, 1); i >= 0; i = info->GetNextEnumerable(i, name, 1))
        names.push_back(Str(name));
    EXPECT_EQ((std::vector<std::string>{"eventid", "fromobject", "fromreferenceobject", "v", "w"}), names);
    EXPECT_EQ(0, info->DelVariable(Zu_XString("w")));
    EXPECT_EQ(-2, info->GetNextEnumerable(-2, name, 1));

    // eventid reads and writes as text; the sources are read-only and untouched when absent.
    EXPECT_EQ(0, info->SetProperty(Zu_XString("eventid"), Zu_Variant(12)));
    Zu_Variant id;
    EXPECT_EQ(0, info->GetProperty(Zu_XString("eventid"), id));
    EXPECT_EQ("12", Str(id.GetString()));
    Zu_Variant from(5);
    EXPECT_EQ(0, info->GetProperty(Zu_XString("fromobject"), from));
    EXPECT_EQ(5, from.ToInt32());
    EXPECT_EQ(info, info->SetParam());
}

TEST(EventClasses, RegistryMakesInstancesThatHoldTheirClassObject)
{
    struct ClassCase {
        int index;
        const char* name;
        const char* classType;
        const char* instanceType;
    };
    const ClassCase cases[] = {
        {1, "Zu_EventInfo", "Zu_EventInfoClassObject", "Zu_EventInfo"},
        {2, "Zu_EventObject", "Zu_EventObjectClassObject", "Zu_EventObject"},
    };
    for (const ClassCase& c : cases) {
        Zu_ClassObjectBase* classObject = CreateInnerClass(c.index);
        ASSERT_NE(nullptr, classObject) << c.index;
        EXPECT_STREQ(c.classType, classObject->GetTypeName());
        EXPECT_EQ(1, classObject->IsInstanceOf("ClassObjectBase"));
        EXPECT_EQ(c.name, Str(classObject->GetClassName()));
        const int32_t count = classObject->GetRefCount();
        Zu_Object* instance = classObject->CreateInstanceObject();
        ASSERT_NE(nullptr, instance);
        EXPECT_EQ(0, instance->GetRefCount());
        Zu_ObjectPtr hold(instance);
        EXPECT_STREQ(c.instanceType, instance->GetTypeName());
        EXPECT_EQ(classObject, instance->GetClassObjectBase());
        EXPECT_EQ(count + 1, classObject->GetRefCount());
        Zu_ClassObjectBase* clone = classObject->GetCloneObj();
        ASSERT_NE(nullptr, clone);
        Zu_ObjectPtr holdClone(clone);
        EXPECT_STREQ(c.classType, clone->GetTypeName());
        EXPECT_EQ(c.name, Str(clone->GetClassName()));
    }
    // The event information has no methods; the event's are the class object's to check.
    EXPECT_TRUE(CreateInnerClass(1)->GetInstanceObjMethodMap().IsNull());
    EXPECT_FALSE(CreateInnerClass(2)->GetInstanceObjMethodMap().IsNull());
}

}  // namespace
