// Zu_ObjectTest: counting and deletion, type identity, and the root's observable defaults.
#include "object/Zu_Object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foundation/Zu_Status.h"
#include "foundation/Zu_XString.h"
#include "object/Zu_LastError.h"
#include "object/Zu_ObjectMap.h"
#include "value/Zu_Variant.h"

namespace {

// The flag it sets lives outside the object, because the object itself can no longer be asked
// anything once a release has deleted it.
class CountedObject : public Zu_Object {
public:
    explicit CountedObject(bool* deleted) : m_deleted(deleted) {}
    ~CountedObject() override { *m_deleted = true; }

private:
    // Borrowed, and written by the destructor: the bool must outlive the object.
    bool* m_deleted;
};

// Two test classes with identity accessors of their own, the derived one testing its name first.
static const char s_typeNameTestBase[] = "TestBase";
// The address of this array, not its text, serves as the type code. Each class therefore needs an
// array of its own.
static const char s_typeNameTestDerived[] = "TestDerived";

// Each IsInstanceOf tests the class's own identity and hands a miss to its base, ending at the
// root. Asking a TestDerived for "Object" fails twice here before Zu_Object answers 1.
class TestBase : public Zu_Object {
public:
    static const char* _TypeName() { return s_typeNameTestBase; }
    static ZuTypeCode _TypeCode() { return reinterpret_cast<ZuTypeCode>(s_typeNameTestBase); }
    const char* GetTypeName() const override { return _TypeName(); }
    // The code and name overloads are overridden as a pair. With only one of them, the two
    // questions could give different answers for the same class, and the other overload would be
    // hidden on this type.
    int IsInstanceOf(ZuTypeCode code) const override
    {
        return code == _TypeCode() ? 1 : Zu_Object::IsInstanceOf(code);
    }
    int IsInstanceOf(const char* name) const override
    {
        // strcmp must not be given null, so a null name is compared as "". The original pointer
        // still goes on to the root, which answers 0 for it.
        return std::strcmp(name ? name : "", _TypeName()) == 0 ? 1 : Zu_Object::IsInstanceOf(name);
    }
};

class TestDerived : public TestBase {
public:
    static const char* _TypeName() { return s_typeNameTestDerived; }
    static ZuTypeCode _TypeCode() { return reinterpret_cast<ZuTypeCode>(s_typeNameTestDerived); }
    const char* GetTypeName() const override { return _TypeName(); }
    int IsInstanceOf(ZuTypeCode code) const override
    {
        // A miss goes to TestBase, not straight to the root; otherwise a derived object would no
        // longer count as a TestBase.
        return code == _TypeCode() ? 1 : TestBase::IsInstanceOf(code);
    }
    int IsInstanceOf(const char* name) const override
    {
        return std::strcmp(name ? name : "", _TypeName()) == 0 ? 1 : TestBase::IsInstanceOf(name);
    }
};

// A configurable object: links, children, map rows and recorded calls, to observe the defaults.
class Probe : public Zu_Object {
public:
    // The links are plain pointers: no reference is taken and nothing is released, so the tests
    // can point them at objects on the stack.
    Zu_Object* parent = nullptr;
    Zu_Object* superObject = nullptr;
    Zu_Object* derived = nullptr;
    const char* name = nullptr;
    // A child may have a null id. It still counts and takes up an index, but a search by name
    // cannot find it.
    std::vector<std::pair<const char*, Zu_Object*>> children;
    // Borrowed array, which must hold at least rowCount rows for as long as the probe is asked
    // about them.
    const _MAP_OBJPROP_INFO* rows = nullptr;
    int rowCount = 0;
    const char* createsType = nullptr;
    Zu_Object* created = nullptr;
    std::vector<std::string> calls;

    Zu_Object* GetParentObject() const override { return parent; }
    void SetParentObject(const Zu_Object* p) override
    {
        calls.push_back(p ? "SetParentObject:obj" : "SetParentObject:null");
        parent = const_cast<Zu_Object*>(p);
    }
    Zu_Object* GetSuperObject() const override { return superObject; }
    Zu_Object* GetDerivedObject() const override { return derived; }
    const char* GetName() const override { return name; }
    int GetChildCount() const override { return int(children.size()); }
    const char* GetChildObjectID(int i) const override
    {
        // Null has two meanings here: an index out of range, or a child without an id. The range
        // check comes before the cast, so a negative index never turns into a huge unsigned one.
        return i >= 0 && i < GetChildCount() ? children[size_t(i)].first : nullptr;
    }
    Zu_Object* GetChildObject(const char* id) const override
    {
        // With duplicate ids the first entry wins. Null ids are passed over before strcmp sees
        // them.
        for (const auto& child : children)
            if (child.first && std::strcmp(child.first, id) == 0)
                return child.second;
        return nullptr;
    }
    int GetObjPropMapCount() const override { return rowCount; }
    _MAP_OBJPROP_INFO* GetObjPropInfo(int i) const override
    {
        // The cast only satisfies the return type. The enumeration test supplies a const array, so
        // nothing may write through this pointer.
        return i >= 0 && i < rowCount ? const_cast<_MAP_OBJPROP_INFO*>(&rows[i]) : nullptr;
    }
    Zu_Object* CreateChildObject(const char* typeName) override
    {
        // With createsType left null the probe makes nothing itself, and each request takes the
        // root's default path, which asks the parent.
        if (createsType && std::strcmp(createsType, typeName) == 0)
            return created;
        return Zu_Object::CreateChildObject(typeName);
    }
    // The record holds name, type number and flags, so an int32 named "b" reads
    // "AddVariable:b:3:0". The using declaration below keeps the shorter forms callable, since
    // this override would otherwise hide them.
    int32_t AddVariable(const Zu_XString& n, const Zu_Variant& value, int flags) override
    {
        calls.push_back(std::string("AddVariable:") + (const char*)n + ":" + std::to_string(value.GetType()) +
                        ":" + std::to_string(flags));
        return 0;
    }
    using Zu_Object::AddVariable;
    // The brackets make an option of a single space visible in the record. The 7 is a result the
    // root does not give, which shows that the short form passes it through.
    int32_t Load(const Zu_XString& text, const Zu_XString& option) override
    {
        calls.push_back(std::string("Load:") + (const char*)text + ":[" + (const char*)option + "]");
        return 7;
    }
    using Zu_Object::Load;
    // A const method cannot append to calls, so the option is reported through the output text
    // instead.
    int32_t Save(Zu_XString& out, const Zu_XString& option) const override
    {
        out.Set(option);
        return 8;
    }
    using Zu_Object::Save;
    int32_t OnDefaultMessage(int32_t id, const Zu_Variant*, int count, Zu_Variant* result) override
    {
        calls.push_back("OnDefaultMessage:" + std::to_string(id) + ":" + std::to_string(count));
        if (result)
            result->Set(int32_t(99));
        return -1;  // TranslateObjectMessage still gives 0
    }
    // Only the object is supplied; the other three arguments are null or 0.
    int32_t CallOnCreate(Zu_Object* p) { return OnCreate(p, nullptr, nullptr, 0); }
};

_MAP_OBJPROP_INFO MakeRow(const char* rowName, int32_t flags)
{
    // The braces zero whatever is not set below, so such a row carries a kind, a name and flags
    // for enumeration but no usable accessors.
    _MAP_OBJPROP_INFO row{};
    row.kind = ZU_MAP_KIND_PROPERTY;
    row.name = rowName;
    row.info.flags = flags;
    return row;
}

}  // namespace

// ---- counting ----

TEST(ObjectCounting, CreatorTakesFirstReferenceAndLastReleaseDeletes)
{
    bool deleted = false;
    CountedObject* obj = new CountedObject(&deleted);
    // Construction takes no reference. The count then runs 0, 1, 2, 1, 0, and AddRef and Release
    // both return the value after the change.
    EXPECT_EQ(0, obj->GetRefCount());
    EXPECT_EQ(1, obj->AddRef());
    EXPECT_EQ(2, obj->AddRef());
    EXPECT_EQ(1, obj->Release());
    EXPECT_FALSE(deleted);
    // After this call obj dangles, so only the outside flag may be read.
    EXPECT_EQ(0, Zu_Object::Release(obj));
    EXPECT_TRUE(deleted);
}

TEST(ObjectCounting, ReleaseOfNullAndOfUntakenObject)
{
    EXPECT_EQ(0, Zu_Object::Release(nullptr));
    bool deleted = false;
    CountedObject* obj = new CountedObject(&deleted);
    // The count goes from 0 to -1, so deletion cannot depend on reaching exactly 0.
    EXPECT_EQ(-1, obj->Release());  // nobody had taken it: deleted at once
    EXPECT_TRUE(deleted);
}

TEST(ObjectCounting, CopyOfObjectStartsAtZero)
{
    // These objects are on the stack, so the reference taken on the original is never given back:
    // a last Release would delete something that new did not make.
    Zu_Object original;
    original.AddRef();
    Zu_Object copy(original);
    // The count belongs to the instance, not to its value. A copied count of 1 would stand for a
    // holder that does not exist. Assignment follows the same rule and leaves both counts as they
    // were.
    EXPECT_EQ(0, copy.GetRefCount());
    copy = original;
    EXPECT_EQ(0, copy.GetRefCount());
    EXPECT_EQ(1, original.GetRefCount());
}

// ---- type identity ----

TEST(ObjectIdentity, RootAnswersOnlyToObject)
{
    Zu_Object root;
    EXPECT_STREQ("Object", root.GetTypeName());
    EXPECT_STREQ("Object", Zu_Object::_TypeName());
    EXPECT_EQ(reinterpret_cast<ZuTypeCode>(Zu_Object::_TypeName()), Zu_Object::_TypeCode());
    EXPECT_EQ(1, root.IsInstanceOf("Object"));
    EXPECT_EQ(1, root.IsInstanceOf(Zu_Object::_TypeCode()));
    // The cast selects the name overload explicitly. Null, empty and differently cased names all
    // miss, so the comparison is exact.
    EXPECT_EQ(0, root.IsInstanceOf(static_cast<const char*>(nullptr)));
    EXPECT_EQ(0, root.IsInstanceOf(""));
    EXPECT_EQ(0, root.IsInstanceOf("object"));
    // Another text reading "Object" passes the name test, not the code test.
    char copy[] = "Object";
    EXPECT_EQ(1, root.IsInstanceOf(static_cast<const char*>(copy)));
    EXPECT_EQ(0, root.IsInstanceOf(reinterpret_cast<ZuTypeCode>(copy)));
}

TEST(ObjectIdentity, ClassesAreInstancesOfThemselvesAndTheirBasesOnly)
{
    // The last two fields are the answers expected from a TestBase and from a TestDerived object.
    // The name and code overloads must agree on each row.
    struct IdentityCase {
        const char* name;
        ZuTypeCode code;
        int base;
        int derived;
    };
    // The "TestDerived" row shows the direction of the relation: a base object answers 0, a
    // derived one 1.
    const IdentityCase cases[] = {
        {"Object", Zu_Object::_TypeCode(), 1, 1},
        {"TestBase", TestBase::_TypeCode(), 1, 1},
        {"TestDerived", TestDerived::_TypeCode(), 0, 1},
        {"Other", reinterpret_cast<ZuTypeCode>("Other"), 0, 0},
    };
    TestBase base;
    TestDerived derived;
    for (const IdentityCase& c : cases) {
        EXPECT_EQ(c.base, base.IsInstanceOf(c.name)) << c.name;
        EXPECT_EQ(c.base, base.IsInstanceOf(c.code)) << c.name;
        EXPECT_EQ(c.derived, derived.IsInstanceOf(c.name)) << c.name;
        EXPECT_EQ(c.derived, derived.IsInstanceOf(c.code)) << c.name;
    }
    EXPECT_NE(Zu_Object::_TypeCode(), TestBase::_TypeCode());
    EXPECT_NE(TestBase::_TypeCode(), TestDerived::_TypeCode());
}

// The chain is script, middle, native. "TestDerived" matches two links away, and TestBase matches
// because each link is asked with its own class chain. IsInstanceOf does not follow these links,
// so script itself answers 0 to "TestDerived".
TEST(ObjectIdentity, IsDerivedFromWalksTheSuperObjects)
{
    TestDerived native;
    Probe middle;
    middle.superObject = &native;
    Probe script;
    script.superObject = &middle;
    EXPECT_EQ(1, script.IsDerivedFrom("TestDerived"));
    EXPECT_EQ(1, script.IsDerivedFrom(TestBase::_TypeCode()));
    EXPECT_EQ(1, script.IsDerivedFrom("Object"));
    EXPECT_EQ(0, script.IsDerivedFrom("Other"));
    EXPECT_EQ(0, script.IsInstanceOf("TestDerived"));
    Probe alone;
    EXPECT_EQ(0, alone.IsDerivedFrom(TestBase::_TypeCode()));
    EXPECT_EQ(0, alone.IsDerivedFrom("TestBase"));
}

// ---- conversions ----

TEST(ObjectDefaults, ConversionsGiveTheTypeNameText)
{
    Zu_Object root;
    TestDerived derived;
    Zu_XString text;
    EXPECT_EQ(1, root.ConvToString(text));
    EXPECT_STREQ("[object Object]", (const char*)text);
    EXPECT_EQ(1, derived.ConvToLocaleString(text, "ko_KR"));
    EXPECT_STREQ("[object TestDerived]", (const char*)text);

    // Pass 0 runs ConvToValue and pass 1 ConvToNumber. Both give the same text, so the number
    // conversion yields a string and not a number.
    for (int number = 0; number < 2; ++number) {
        Zu_Variant out;
        // The attribute and the owned flag are set beforehand to show that the conversion replaces
        // the whole variant: the read-only mark does not stop it, and both are 0 afterwards.
        out.SetAttribute(ZU_ATTR_READONLY);
        out.SetOwnedChild(1);
        EXPECT_EQ(1, number ? root.ConvToNumber(out) : root.ConvToValue(out));
        EXPECT_EQ(ZU_VT_STRING, out.GetType());
        EXPECT_STREQ("[object Object]", (const char*)out.m_val.strVal);
        EXPECT_EQ(0, out.GetAttribute());
        EXPECT_EQ(0, out.GetOwnedChild());
    }
}

// ---- named variables and members by name ----

TEST(ObjectDefaults, VariablesAreChildrenOrRefused)
{
    Zu_Object root;
    // The preset int32 shows that a failed lookup leaves the type of the output alone.
    Zu_Variant out(int32_t(5));
    EXPECT_EQ(-2, root.GetVariable(Zu_XString("x", -1), out, 0));
    EXPECT_EQ(ZU_VT_INT32, out.GetType());
    EXPECT_EQ(-2, root.SetVariable(Zu_XString("x", -1), out));
    EXPECT_EQ(-2, root.AddVariable(Zu_XString("x", -1)));
    EXPECT_EQ(-2, root.AddVariable(Zu_XString("x", -1), out));
    EXPECT_EQ(-2, root.AddVariable(Zu_XString("x", -1), out, 7));
    EXPECT_EQ(-2, root.DelVariable(Zu_XString("x", -1)));

    Probe holder;
    Zu_Object child;
    // The test's own reference keeps the count above zero. The variant raises it from 1 to 2 and
    // Reset brings it back to 1; without this line Reset would delete a stack object.
    child.AddRef();
    holder.children = {{"kid", &child}};
    EXPECT_EQ(0, holder.GetVariable(Zu_XString("kid", -1), out, 0));
    EXPECT_EQ(ZU_VT_OBJECT, out.GetType());
    EXPECT_EQ(&child, out.m_val.objVal);
    EXPECT_EQ(0, out.GetOwnedChild());
    EXPECT_EQ(2, child.GetRefCount());
    out.Reset();
    EXPECT_EQ(1, child.GetRefCount());
}

TEST(ObjectDefaults, ShortAddVariableFormsCallTheFullOne)
{
    Probe probe;
    Zu_Variant value(int32_t(1));
    probe.AddVariable(Zu_XString("a", -1));
    probe.AddVariable(Zu_XString("b", -1), value);
    // The form without a value passes an empty variant, type number 0, while the int32 shows as 3.
    // Both short forms pass flags 0.
    const std::vector<std::string> expected = {"AddVariable:a:0:0", "AddVariable:b:3:0"};
    EXPECT_EQ(expected, probe.calls);
}

TEST(ObjectDefaults, MemberAccessWithoutRows)
{
    Probe probe;
    Zu_Object child;
    child.AddRef();  // held by the test: a holder's release must not delete it
    probe.children = {{"kid", &child}};
    Zu_Object::_InvokeFuncInfo info{};
    Zu_Variant holder;
    // -1 means that neither a row nor a child has the name, while a child gives 3 and is placed in
    // the holder.
    EXPECT_EQ(-1, probe.GetObjectByName(Zu_XString("none", -1), &holder, info, ZU_RELATION_OUTSIDE));
    EXPECT_EQ(3, probe.GetObjectByName(Zu_XString("kid", -1), &holder, info, ZU_RELATION_OUTSIDE));
    EXPECT_EQ(&child, holder.m_val.objVal);
    holder.Reset();
    // The holder is optional: the result is still 3 when there is nowhere to put the object.
    EXPECT_EQ(3, probe.GetObjectByName(Zu_XString("kid", -1), nullptr, info, ZU_RELATION_TRUSTED));

    Zu_Variant out;
    // An unknown member gives -5, unlike the -2 of a refused variable. The two codes tell below
    // which path SetProperty took.
    EXPECT_EQ(-5, probe.GetProperty(Zu_XString("x", -1), out));
    EXPECT_EQ(-5, probe.CallMethod(Zu_XString("x", -1), nullptr, 0, out));
    // No row: the value becomes a variable, unless a super object owns the members.
    EXPECT_EQ(0, probe.SetProperty(Zu_XString("v", -1), Zu_Variant(int32_t(2))));
    EXPECT_EQ("AddVariable:v:3:0", probe.calls.back());
    Zu_Object root;
    // The root has no row for "v" either, so the request reaches its AddVariable and comes back
    // with that method's refusal, -2.
    EXPECT_EQ(-2, root.SetProperty(Zu_XString("v", -1), out));
    // Setting a super object changes only the outcome for an unknown name: -5, and no attempt to
    // create a variable.
    probe.superObject = &root;
    EXPECT_EQ(-5, probe.SetProperty(Zu_XString("v", -1), out));

    EXPECT_EQ(ZU_E_NOTAVAILABLE, root.InvokeGetProperty(nullptr, out));
    EXPECT_EQ(ZU_E_NOTAVAILABLE, root.InvokeSetProperty(nullptr, out));
    EXPECT_EQ(ZU_E_NOTAVAILABLE, root.InvokeMethod(nullptr, nullptr, 0, out));
}

// ---- enumeration ----

TEST(ObjectDefaults, NextEnumerableRunsOverRowsThenChildren)
{
    // Rows take indices 0 to 4. The private, protected and don't-enumerate flags each hide a row
    // from the restricted run; 0x40 does not.
    const _MAP_OBJPROP_INFO rows[] = {
        MakeRow("shown", 0),
        MakeRow("secret", ZU_MEMBER_PRIVATE),
        MakeRow("guarded", ZU_MEMBER_PROTECTED),
        MakeRow("hidden", ZU_PROP_DONTENUM),
        MakeRow("also", 0x40),
    };
    Probe probe;
    probe.rows = rows;
    probe.rowCount = 5;
    Zu_Object a, b;
    // Children continue the numbering after the five rows: "first" is 5, the one without an id is
    // 6 and "third" is 7. Index 6 is skipped in both modes, as it has no name to give.
    probe.children = {{"first", &a}, {nullptr, &b}, {"third", &b}};

    struct Step {
        int enumerableOnly;
        std::vector<std::pair<int, std::string>> seen;
    };
    const Step steps[] = {
        {1, {{0, "shown"}, {4, "also"}, {5, "first"}, {7, "third"}}},
        {0, {{0, "shown"}, {1, "secret"}, {2, "guarded"}, {3, "hidden"}, {4, "also"}, {5, "first"}, {7, "third"}}},
    };
    for (const Step& step : steps) {
        std::vector<std::pair<int, std::string>> seen;
        Zu_XString name;
        // -1 starts the run, each result is fed back in, and -2 ends it. With enumerableOnly 1 the
        // indices go -1, 0, 4, 5, 7, -2. A loop that stopped on any negative value would work too,
        // but -1 is never returned as an end mark here.
        for (int i = probe.GetNextEnumerable(-1, name, step.enumerableOnly); i != -2;
             i = probe.GetNextEnumerable(i, name, step.enumerableOnly))
            seen.emplace_back(i, (const char*)name);
        EXPECT_EQ(step.seen, seen) << step.enumerableOnly;
        // Reaching the end also clears the name, so the last name found does not linger in the
        // caller's variable.
        EXPECT_TRUE(name.IsNull());
    }

    Zu_XString name("left", -1);
    // Passing the end mark back in gives the end again; it does not restart the run.
    EXPECT_EQ(-2, probe.GetNextEnumerable(-2, name, 1));
    EXPECT_TRUE(name.IsNull());
    Zu_Object root;
    name.Set("left", -1);
    EXPECT_EQ(-2, root.GetNextEnumerable(-1, name, 1));
    EXPECT_TRUE(name.IsNull());
}

// ---- tree links and life cycle ----

TEST(ObjectDefaults, CreateChildObjectAsksTheParentChain)
{
    Zu_Object made;
    Probe top;
    top.createsType = "Widget";
    top.created = &made;
    Probe middle;
    middle.parent = &top;
    Probe leaf;
    leaf.parent = &middle;
    // Neither leaf nor middle makes a "Widget", so the request climbs two parents to top. "Gadget"
    // takes the same route, runs out of parents and gives null.
    EXPECT_EQ(&made, leaf.CreateChildObject("Widget"));
    EXPECT_EQ(nullptr, leaf.CreateChildObject("Gadget"));
    Zu_Object orphan;
    EXPECT_EQ(nullptr, orphan.CreateChildObject("Widget"));
}

TEST(ObjectDefaults, OnCreateSetsTheParent)
{
    Probe probe;
    Zu_Object parent;
    // The link is set through the virtual SetParentObject, which is why the probe both records the
    // call and holds the parent.
    EXPECT_EQ(0, probe.CallOnCreate(&parent));
    EXPECT_EQ(&parent, probe.parent);
    EXPECT_EQ("SetParentObject:obj", probe.calls.back());
}

TEST(ObjectDefaults, DelegateIsTheEndOfTheDerivedChain)
{
    Probe base;
    // Without a derived object an object is its own delegate, so the result is not null here.
    EXPECT_EQ(&base, base.GetDelegateObject());
    Probe middle, last;
    base.derived = &middle;
    middle.derived = &last;
    EXPECT_EQ(&last, base.GetDelegateObject());
    last.derived = &base;  // a cycle back to the start stops there
    EXPECT_EQ(&last, base.GetDelegateObject());
}

TEST(ObjectDefaults, CompareNameTreatsNullAsEmpty)
{
    Probe probe;
    EXPECT_EQ(0, probe.CompareName(nullptr));
    EXPECT_EQ(0, probe.CompareName(""));
    // The object's own name is the left operand: a missing name sorts before "a", and "b" after
    // it. Only the sign is checked, so callers should not count on a particular magnitude.
    EXPECT_LT(probe.CompareName("a"), 0);
    probe.name = "b";
    EXPECT_GT(probe.CompareName("a"), 0);
    EXPECT_EQ(0, probe.CompareName("b"));
    EXPECT_GT(probe.CompareName(nullptr), 0);
}

TEST(ObjectDefaults, TranslateObjectMessageAlwaysGivesZero)
{
    Probe probe;
    Zu_Variant result;
    // The probe's handler returns -1, yet 0 comes back. What the handler has to say travels in
    // result, which holds 99 afterwards.
    EXPECT_EQ(0, probe.TranslateObjectMessage(12, nullptr, 2, result));
    EXPECT_EQ("OnDefaultMessage:12:2", probe.calls.back());
    EXPECT_EQ(99, result.m_val.intVal);
    Zu_Object root;
    EXPECT_EQ(0, root.TranslateObjectMessage(12, nullptr, 0, result));
}

TEST(ObjectDefaults, LoadAndSavePassTheSpaceOption)
{
    Probe probe;
    // The short forms supply a single space as the option, not an empty text, and return whatever
    // the full form gives.
    EXPECT_EQ(7, probe.Load(Zu_XString("<x/>", -1)));
    EXPECT_EQ("Load:<x/>:[ ]", probe.calls.back());
    Zu_XString out;
    EXPECT_EQ(8, probe.Save(out));
    EXPECT_STREQ(" ", (const char*)out);

    Zu_Object root;
    // The root's Load and Save report success without touching the text, so a 0 does not prove
    // that anything was read or written.
    Zu_XString untouched("keep", -1);
    EXPECT_EQ(0, root.Load(untouched));
    EXPECT_EQ(0, root.Save(untouched));
    EXPECT_STREQ("keep", (const char*)untouched);
}

TEST(ObjectDefaults, ScriptErrorHooksRecordTheCodeWithAnEmptyValue)
{
    Zu_Object root;
    Zu_XString kind("TypeError", -1);
    Zu_Variant value(int32_t(3));
    // The constant does not fit a positive int32, so it is written unsigned and cast; the recorded
    // code is therefore compared after the same cast.
    root.OnScriptErrorV(int32_t(0x85000001u), "s.js", 4, kind, value);
    EXPECT_EQ(int32_t(0x85000001u), ZuLastManagedError());
    // The value 3 passed to the hook is not kept: the hook stores the code together with an empty
    // value.
    EXPECT_EQ(ZU_VT_EMPTY, ZuLastManagedErrorValue().GetType());
    root.OnScriptErrorVV(int32_t(0x85000116u), nullptr, 0, kind, value, value);
    EXPECT_EQ(int32_t(0x85000116u), ZuLastManagedError());
    // The last error lives outside the object, so the code is set back to 0 here and does not
    // carry over into tests run later in the process.
    ZuSetLastManagedError(0, value);
    EXPECT_EQ(0, ZuLastManagedError());
}

TEST(ObjectDefaults, UserClassObjectComesFromTheScriptEngine)
{
    Zu_Object root;
    EXPECT_EQ(nullptr, root.CreateUserClassObject("K"));
    // Static storage lets the lambda use the string without capturing it.
    static std::string s_asked;
    ZuSetUserClassFactory([](const char* className) -> Zu_ClassObjectBase* {
        s_asked = className;
        return nullptr;
    });
    // The result is null before and after the factory is set, so only the recorded class name
    // proves that it was asked.
    EXPECT_EQ(nullptr, root.CreateUserClassObject("K"));
    EXPECT_EQ("K", s_asked);
    // The factory is set for the whole process, not for this root; left in place, it would answer
    // requests from other tests.
    ZuSetUserClassFactory(nullptr);
}

TEST(ObjectDefaults, NotifyBindColumnReleasesItsColumnText)
{
    Zu_Object root;
    Zu_XString column("col", -1);
    EXPECT_EQ(0, root.NotifyBindColumn(column, nullptr, 1, 2, 3));
    // Any reference the call takes on the text must be given back before it returns, leaving the
    // caller's as the only one.
    EXPECT_EQ(1, column.GetRefCount());
    EXPECT_EQ(ZU_VT_EMPTY, root.GetBindableProperties().GetType());
}

TEST(ObjectDefaults, ConstantResults)
{
    Zu_Object root;
    Zu_Object other;
    struct ConstCase {
        const char* name;
        std::function<int()> call;
        int expected;
    };
    // The calls capture root and other by reference and run in the loop below, while both are
    // still in scope. Broadly, operations the root cannot carry out give -1 and plain queries give
    // 0, but ChkDefault and two of the reserved calls give 1.
    const ConstCase cases[] = {
        {"IsContext", [&] { return root.IsContext(); }, 0},
        {"AddChild", [&] { return root.AddChild("a", &other); }, -1},
        {"GetChildPos", [&] { return root.GetChildPos(&other); }, -1},
        {"GetChildCount", [&] { return root.GetChildCount(); }, 0},
        {"DeleteChild(index)", [&] { return int(root.DeleteChild(0)); }, -1},
        {"DeleteChild(object)", [&] { return int(root.DeleteChild(&other)); }, -1},
        {"GetTabOrder", [&] { return root.GetTabOrder(); }, -1},
        {"GetZOrder", [&] { return root.GetZOrder(); }, -1},
        {"SetTabOrder", [&] { return int(root.SetTabOrder(1)); }, -1},
        {"SetZOrder", [&] { return int(root.SetZOrder(1)); }, -1},
        {"IsShouldTerminate", [&] { return root.IsShouldTerminate(); }, 0},
        {"IsUrlLoaded", [&] { return root.IsUrlLoaded(); }, 0},
        {"IsValidBase", [&] { return root.IsValidBase(); }, 0},
        {"HasContent", [&] { return root.HasContent(); }, 0},
        {"ChkDefault", [&] { return root.ChkDefault(); }, 1},
        {"Reserved98", [&] { return root.Reserved98(1, 2); }, 1},
        {"Reserved99", [&] { return root.Reserved99(1, 2, 3, 4); }, 1},
        {"Reserved66", [&] { return int(root.Reserved66(1, 2, 3)); }, 0},
        {"OnCreateComplete", [&] { return int(root.OnCreateComplete()); }, 0},
        {"LoadPropertyItem", [&] { return int(root.LoadPropertyItem("a", "b")); }, 0},
        {"SetOverrideMethods", [&] { return int(root.SetOverrideMethods(&other)); }, 0},
        {"GetObjPropMapCount", [&] { return root.GetObjPropMapCount(); }, 0},
        {"GetObjMethodMapCount", [&] { return root.GetObjMethodMapCount(); }, 0},
        {"SerializeXML(null)", [&] { return int(root.SerializeXML(nullptr)); }, -1},
        {"SerializeXML_ChildObject(null)",
         [&] { return int(root.SerializeXML_ChildObject(nullptr, Zu_XString::_ZuNullString, &other, 0)); }, -1},
        {"ProcessMessageMap", [&] {
             // The call needs a variable to refer to, so the lambda provides a local one; its
             // final value is not checked.
             int handled = 0;
             return int(root.ProcessMessageMap(nullptr, handled));
         }, 0},
    };
    for (const ConstCase& c : cases)
        EXPECT_EQ(c.expected, c.call()) << c.name;

    EXPECT_EQ(&root, root.GetThisObject());
    EXPECT_EQ(nullptr, root.GetParentObject());
    EXPECT_EQ(nullptr, root.GetChildObject("a"));
    EXPECT_EQ(nullptr, root.GetChild(0));
    EXPECT_EQ(nullptr, root.GetChildObjectID(0));
    EXPECT_EQ(nullptr, root.GetSuperObject());
    EXPECT_EQ(nullptr, root.GetClassObjectBase());
    EXPECT_EQ(nullptr, root.GetRunBaseObject());
    EXPECT_EQ(nullptr, root.GetBindEvent());
    EXPECT_EQ(nullptr, root.GetContextObject());
    EXPECT_EQ(nullptr, root.GetDerivedObject());
    EXPECT_EQ(nullptr, root.GetGlobalObject());
    EXPECT_EQ(nullptr, root.GetCanvas());
    EXPECT_EQ(nullptr, root.GetInnerObject());
    EXPECT_EQ(nullptr, root.GetName());
    EXPECT_EQ(nullptr, root.GetObjPropInfo(0));
    EXPECT_EQ(nullptr, root.FindObjPropInfo("a"));
    EXPECT_EQ(nullptr, root.GetObjMethodInfo(0));
    EXPECT_EQ(nullptr, root.FindObjMethodInfo("a"));
    EXPECT_EQ(nullptr, root.FindObjMessageInfo(1));
    EXPECT_TRUE(root.GetObjPropMapList().IsNull());
    EXPECT_TRUE(root.GetObjMethodMapList().IsNull());
    // Addresses are compared, not contents: the virtual accessor must return the very list that
    // the static one does.
    EXPECT_EQ(&Zu_Object::GetPropertyMapList(), &root.GetObjPropMapList());
    // A context link is a plain link: no reference is taken.
    root.SetContextObject(&other);
    // The same object was also passed to AddChild, DeleteChild and others in the table above, so a
    // count of 0 shows that those left no reference behind either.
    EXPECT_EQ(0, other.GetRefCount());
}
