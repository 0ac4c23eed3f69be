// Zu_ClassObjectTest: class objects (access checks, instances, clones, copying, class ids), the
// inner-class registry, library load, and the script-function seam.
#include "object/Zu_ClassObject.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

#include <libxml/xmlmemory.h>

#include "foundation/Zu_Status.h"
#include "object/Zu_Invoke.h"
#include "object/Zu_LibInit.h"
#include "object/Zu_ScriptFunction.h"
#include "platform/heap/ZuMemAlloc.h"
#include "value/Zu_Variant.h"

namespace {

// An instance class with one member of each access kind and a counted class object.
class Gadget : public Zu_Object {
    // The maps declared here are supplied by the two ZU_IMPLEMENT macros below the tables.
    ZU_DECLARE_OBJECT_MAP()
public:
    // Gives back the reference to the class object, so its count falls again when an instance
    // dies.
    ~Gadget() override { SetClassObjectBase(nullptr); }
    int32_t get_size() const { return 1; }
    int32_t run() { return 2; }

    Zu_ClassObjectBase* GetClassObjectBase() const override { return m_class; }
    // Takes the new reference before dropping the old one, so setting the same object again cannot
    // bring its count to zero in between. The member is changed before Release, so it never points
    // to an object that Release has destroyed. Null just drops the current one.
    void SetClassObjectBase(const Zu_ClassObjectBase* classObject) override
    {
        Zu_ClassObjectBase* next = const_cast<Zu_ClassObjectBase*>(classObject);
        if (next)
            next->AddRef();
        Zu_ClassObjectBase* old = m_class;
        m_class = next;
        if (old)
            old->Release();
    }
    // Owns one reference whenever it is not null.
    Zu_ClassObjectBase* m_class = nullptr;
};

// One property for each access kind, with 0 as the public one. All share a getter, because the
// access test depends on the flags and not on the values.
const _MAP_OBJPROP_INFO s_gadgetProps[] = {
    ZU_TYPED_PROP_ROW("size", 1, 0, &Gadget::get_size, nullptr),
    ZU_TYPED_PROP_ROW("shield", 2, ZU_MEMBER_PROTECTED, &Gadget::get_size, nullptr),
    ZU_TYPED_PROP_ROW("core", 3, ZU_MEMBER_PRIVATE, &Gadget::get_size, nullptr),
    ZU_MAP_END};

// The same three kinds for methods; CanAccess must treat both tables alike.
const _MAP_OBJMETHOD_INFO s_gadgetMethods[] = {
    ZU_TYPED_METHOD_ROW("run", 10, &Gadget::run, "run()"),
    ZU_TYPED_METHOD_ROW_EX("tune", 11, ZU_MEMBER_PROTECTED, &Gadget::run, "tune()"),
    ZU_TYPED_METHOD_ROW_EX("reset", 12, ZU_MEMBER_PRIVATE, &Gadget::run, "reset()"),
    ZU_MAP_END};

}  // namespace

// The unnamed namespace is closed before these macros and opened again after them. Both maps name
// Zu_Object as the base.
ZU_IMPLEMENT_PROP_MAP(Gadget, Zu_Object, s_gadgetProps)
ZU_IMPLEMENT_METHOD_MAP(Gadget, Zu_Object, s_gadgetMethods)

namespace {

// The template gets the class itself and its instance class, which is how CanAccess comes to see
// Gadget's maps and CreateInstanceObject to make a Gadget. The constructor's 1 is what GetValue2
// returns on a fresh object, as the clone test shows.
class GadgetClass : public Zu_NativeClassObjectT<GadgetClass, Gadget> {
    ZU_DECLARE_CLASS_OBJECT_IDENTITY()
public:
    GadgetClass() : Zu_NativeClassObjectT("Zu_Gadget", 1) {}
};

// The type name of the class object itself, distinct from "Zu_Gadget", the name of the class it
// stands for.
const char s_typeNameGadgetClass[] = "Zu_GadgetClassObject";

// The base alone: only the clone is its own.
class BareClass : public Zu_ClassObjectBase {
public:
    Zu_ClassObjectBase* GetCloneObj() override { return nullptr; }
};

}  // namespace

ZU_IMPLEMENT_CLASS_OBJECT_IDENTITY(GadgetClass, s_typeNameGadgetClass)

namespace {

// Owns one reference to a new class object for the test's duration.
template <class T>
struct Held {
    // Made before the constructor body runs, so AddRef there finds it. Every count in the tests
    // includes this one reference. A Held must not be copied, because each copy would release the
    // same reference.
    T* p = new T();
    Held() { p->AddRef(); }
    ~Held() { p->Release(); }
    T* operator->() const { return p; }
};

TEST(ClassObject, CanAccessByRelation)
{
    struct AccessCase {
        const char* name;
        int allowed[6];  // relations -1, 0, 1, 2, 3, 4
    };
    // Relations -1, 2 and 4 reach every member, 0 and 1 only the public ones. Relation 3 separates
    // the other two kinds: it reaches "shield" but not "core". A name in neither table, or an
    // empty one, is allowed, so a result of 1 does not mean that the member exists.
    const AccessCase cases[] = {
        {"size",    {1, 1, 1, 1, 1, 1}},
        {"shield",  {1, 0, 0, 1, 1, 1}},
        {"core",    {1, 0, 0, 1, 0, 1}},
        {"run",     {1, 1, 1, 1, 1, 1}},
        {"tune",    {1, 0, 0, 1, 1, 1}},
        {"reset",   {1, 0, 0, 1, 0, 1}},
        {"absent",  {1, 1, 1, 1, 1, 1}},
        {"",        {1, 1, 1, 1, 1, 1}},
    };
    Held<GadgetClass> cls;
    // The order must match the columns of allowed.
    const int relations[] = {-1, 0, 1, 2, 3, 4};
    for (const AccessCase& c : cases) {
        for (int r = 0; r < 6; ++r) {
            EXPECT_EQ(c.allowed[r],
                      cls->CanAccess(Zu_XString(c.name, -1), ZU_OBJECT_RELATION(relations[r])))
                << c.name << " relation " << relations[r];
        }
    }
    EXPECT_EQ(1, cls->CanAccess(Zu_XString(), ZU_RELATION_OUTSIDE));  // null name: empty
    // The base class object has no instance maps: everything is allowed.
    Held<BareClass> bare;
    EXPECT_EQ(1, bare->CanAccess(Zu_XString("core", -1), ZU_RELATION_OUTSIDE));
}

TEST(ClassObject, InstancesHoldTheirClassObject)
{
    Held<GadgetClass> cls;
    Zu_Object* instance = cls->CreateInstanceObject();
    ASSERT_NE(nullptr, instance);
    EXPECT_EQ(0, instance->GetRefCount());
    EXPECT_EQ(cls.p, instance->GetClassObjectBase());
    // One reference from cls and one from the instance, even though the instance itself has none
    // yet.
    EXPECT_EQ(2, cls->GetRefCount());
    // The count goes from 0 to 1 and back, which destroys the instance; its destructor then
    // returns the class object to 1. The pointer is dead after this.
    instance->AddRef();
    instance->Release();
    EXPECT_EQ(1, cls->GetRefCount());

    Held<BareClass> bare;
    // The base knows no instance class, so it gives null here and -1 for the component.
    EXPECT_EQ(nullptr, bare->CreateInstanceObject());
    EXPECT_EQ(-1, bare->CreateComponentInstance(nullptr, nullptr, nullptr, nullptr));
}

TEST(ClassObject, CloneCopiesAllButValueTwo)
{
    Held<GadgetClass> cls;
    Held<GadgetClass> base;
    // Lives on the stack, so it takes a reference by hand that is never released; otherwise the
    // last holder's Release would try to delete it.
    Zu_Object link;
    link.AddRef();
    cls->SetBaseClassObject(base.p);
    cls->SetValue1(11);
    cls->SetValue2(22);
    cls->SetValue3(33);
    cls->SetLink1(&link);
    cls->SetLink2(&link);
    // Its own reference plus one for each of the two links.
    EXPECT_EQ(3, link.GetRefCount());

    // The clone comes without a reference; the AddRef below keeps it alive until the Release at
    // the end of this part.
    Zu_ClassObjectBase* clone = cls->GetCloneObj();
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ(0, clone->GetRefCount());
    clone->AddRef();
    EXPECT_TRUE(clone->IsInstanceOf(GadgetClass::_TypeCode()));
    EXPECT_STREQ("Zu_Gadget", clone->GetClassName());
    EXPECT_EQ(cls->GetClassName().GetDataPtr(), clone->GetClassName().GetDataPtr());  // shared text
    EXPECT_EQ(base.p, clone->GetBaseClassObject());
    // Held by base, by cls and now by the clone.
    EXPECT_EQ(3, base->GetRefCount());
    EXPECT_EQ(11, clone->GetValue1());
    EXPECT_EQ(1, clone->GetValue2());  // as its constructor set it
    EXPECT_EQ(33, clone->GetValue3());
    // The clone takes references of its own to both links: 3 + 2.
    EXPECT_EQ(5, link.GetRefCount());
    // The id is not copied, since it must lead to one class object only.
    EXPECT_NE(cls->GetClassId(), clone->GetClassId());

    // Drops the base, both links and value one, but leaves value three at 33. The counts fall to
    // what they were before the clone.
    clone->ClearData();
    EXPECT_EQ(nullptr, clone->GetBaseClassObject());
    EXPECT_EQ(nullptr, clone->GetLink1());
    EXPECT_EQ(0, clone->GetValue1());
    EXPECT_EQ(33, clone->GetValue3());
    EXPECT_EQ(2, base->GetRefCount());
    EXPECT_EQ(3, link.GetRefCount());
    clone->Release();

    // Sources that are no class object, and the object itself, change nothing.
    Zu_Object plain;
    cls->FromObject(&plain);
    cls->FromObject(nullptr);
    cls->FromObject(cls.p);
    // A copy from itself that cleared its fields first would lose this value and the base.
    EXPECT_EQ(11, cls->GetValue1());
    EXPECT_EQ(base.p, cls->GetBaseClassObject());
    // Needed before the test ends: link was declared after cls and so is destroyed before it, and
    // cls would otherwise release a link that is gone.
    cls->ClearData();
    EXPECT_EQ(1, link.GetRefCount());
}

TEST(ClassObject, IdentityAndValue)
{
    Held<GadgetClass> cls;
    EXPECT_STREQ("Zu_GadgetClassObject", cls->GetTypeName());
    // Compares pointers, not text: the static and the virtual call must give the same string.
    EXPECT_EQ(GadgetClass::_TypeName(), cls->GetTypeName());
    // A type is recognised by its own name and by those of its bases, up to "Object"; the type
    // codes below follow the same chain.
    EXPECT_EQ(1, cls->IsInstanceOf("Zu_GadgetClassObject"));
    EXPECT_EQ(1, cls->IsInstanceOf("ClassObjectBase"));
    EXPECT_EQ(1, cls->IsInstanceOf("Object"));
    EXPECT_EQ(0, cls->IsInstanceOf("Widget"));
    EXPECT_EQ(1, cls->IsInstanceOf(Zu_ClassObjectBase::_TypeCode()));
    EXPECT_EQ(1, cls->IsInstanceOf(Zu_Object::_TypeCode()));
    Held<BareClass> bare;
    EXPECT_STREQ("ClassObjectBase", bare->GetTypeName());
    // The relation runs only upward: a plain base object is no GadgetClass.
    EXPECT_EQ(0, bare->IsInstanceOf(GadgetClass::_TypeCode()));

    Zu_Variant out;
    EXPECT_EQ(1, cls->ConvToValue(out));
    EXPECT_EQ(ZU_VT_STRING, out.GetType());
    EXPECT_STREQ("Zu_Gadget", out.m_val.strVal);
}

TEST(ClassObject, ClassIdsResolveWhileAlive)
{
    // Made without Held because the test itself must drop the last reference midway.
    GadgetClass* cls = new GadgetClass();
    cls->AddRef();
    const uint32_t id = cls->GetClassId();
    EXPECT_NE(0u, id);
    EXPECT_EQ(cls, Zu_ClassObjectBase::FromClassId(id));
    Held<BareClass> other;
    EXPECT_NE(id, other->GetClassId());
    EXPECT_EQ(other.p, Zu_ClassObjectBase::FromClassId(other->GetClassId()));
    // The last reference goes here and the object with it; from now on only the saved id may be
    // used.
    cls->Release();
    EXPECT_EQ(nullptr, Zu_ClassObjectBase::FromClassId(id));  // stale id: no class
    // Zero is no valid id, so it can stand for "no class".
    EXPECT_EQ(nullptr, Zu_ClassObjectBase::FromClassId(0));
    // Removing one class object must leave the ids of the others working.
    EXPECT_EQ(other.p, Zu_ClassObjectBase::FromClassId(other->GetClassId()));
}

// ---- inner-class registry and load ----

TEST(InnerClassRegistry, NamesAndBounds)
{
    // A fourth registered class changes this count, the table below and classNames in the next
    // test.
    EXPECT_EQ(3, GetInnerClassMapCount());
    struct NameCase {
        int index;
        const char* name;
    };
    const NameCase cases[] = {
        {0, "Buffer"}, {1, "EventInfo"}, {2, "UserEvent"},
        {3, nullptr}, {-1, nullptr}, {INT_MIN, nullptr}, {INT_MAX, nullptr},
    };
    for (const NameCase& c : cases) {
        // A null name marks an index outside the registry, where both functions must return null,
        // even for negative and extreme values.
        if (c.name) {
            EXPECT_STREQ(c.name, GetInnerClassName(c.index)) << c.index;
        } else {
            EXPECT_EQ(nullptr, GetInnerClassName(c.index)) << c.index;
            EXPECT_EQ(nullptr, CreateInnerClass(c.index)) << c.index;
        }
    }
}

TEST(InnerClassRegistry, HandsOutTheHeldClassObjectWithoutReference)
{
    // Indexed by registry position, in the order of the names tested above. The loop runs to the
    // registry's count, so a new class needs an entry here or the array is read past its end.
    const char* const classNames[] = {"Zu_BufferedObject", "Zu_EventInfo", "Zu_EventObject"};
    for (int i = 0; i < GetInnerClassMapCount(); ++i) {
        Zu_ClassObjectBase* first = CreateInnerClass(i);
        ASSERT_NE(nullptr, first) << i;
        // This also relies on earlier tests having released their instances, because each live
        // instance adds one.
        EXPECT_EQ(1, first->GetRefCount()) << i;  // the library's own
        // Asking again gives the same object, not a new one, and still adds no reference.
        EXPECT_EQ(first, CreateInnerClass(i)) << i;
        EXPECT_EQ(1, first->GetRefCount()) << i;
        EXPECT_STREQ(classNames[i], first->GetClassName()) << i;
        // An instance holds its class object; the type name is the class object's name.
        Zu_Object* instance = first->CreateInstanceObject();
        ASSERT_NE(nullptr, instance) << i;
        instance->AddRef();
        EXPECT_EQ(2, first->GetRefCount()) << i;
        EXPECT_STREQ(classNames[i], instance->GetTypeName()) << i;
        instance->Release();
        EXPECT_EQ(1, first->GetRefCount()) << i;
    }
    // The callback holder's class object stands beside the registry.
    ASSERT_NE(nullptr, ZuGetFunctionObjectClass());
    EXPECT_STREQ("Zu_FunctionObject", ZuGetFunctionObjectClass()->GetClassName());
}

TEST(LibraryLoad, RanOnceAtLoad)
{
    EXPECT_TRUE(ZuIsLibraryLoaded());
    ZuLibraryLoad();  // a second load does nothing
    EXPECT_TRUE(ZuIsLibraryLoaded());
    // libxml2 allocates from the pool.
    xmlFreeFunc freeFunc = nullptr;
    xmlMallocFunc mallocFunc = nullptr;
    xmlMallocFunc atomicFunc = nullptr;
    xmlReallocFunc reallocFunc = nullptr;
    xmlStrdupFunc strdupFunc = nullptr;
    // The pointers start as null, so one that libxml2 did not fill in could not pass the
    // comparisons below.
    ASSERT_EQ(0, xmlGcMemGet(&freeFunc, &mallocFunc, &atomicFunc, &reallocFunc, &strdupFunc));
    EXPECT_EQ(&ZuMemAlloc, mallocFunc);
    EXPECT_EQ(&ZuMemFree, freeFunc);
}

TEST(LibraryLoadDeathTest, UnloadThenLoadAgain)
{
    // The statement runs in a child process, so unloading there leaves the library loaded for the
    // other tests. Checks made in the child would not reach this process as test failures; they
    // are gathered in ok and returned as the exit code, 0 for success.
    EXPECT_EXIT(
        {
            ZuLibraryUnload();
            bool ok = !ZuIsLibraryLoaded() && CreateInnerClass(0) == nullptr;
            ZuLibraryUnload();  // a second unload does nothing
            ZuLibraryLoad();
            ok = ok && ZuIsLibraryLoaded() && GetInnerClassName(0) != nullptr;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// ---- script-function seam ----

class FakeFunction : public Zu_ScriptFunction {
public:
    // Shows through its outputs what arrived: the count becomes the result, and the status tells
    // whether thisObject was given.
    int32_t CallMethod(Zu_Object* context, Zu_Object* thisObject, Zu_Object* caller,
                       const Zu_Variant* args, int count, Zu_Variant& result) override
    {
        (void)context;
        (void)caller;
        (void)args;
        result.Set(int32_t(count));
        return thisObject ? 0 : ZU_E_NOTFUNCTION;
    }
};

// Reports the name but is no function object.
class Impostor : public Zu_Object {
public:
    // A null name is turned into "" first, because building a std::string from null is undefined.
    // Other names go to the root.
    int IsInstanceOf(const char* typeName) const override
    {
        return std::string(typeName ? typeName : "") == "JFunctionObject" ? 1
                                                                         : Zu_Object::IsInstanceOf(typeName);
    }
};

TEST(ScriptFunctionSeam, FoundByTypeCodeAndCalled)
{
    FakeFunction function;
    Impostor impostor;
    EXPECT_STREQ("JFunctionObject", function.GetTypeName());
    EXPECT_EQ(1, function.IsInstanceOf("JFunctionObject"));
    EXPECT_EQ(1, function.IsInstanceOf(Zu_ScriptFunction::_TypeCode()));
    EXPECT_EQ(1, impostor.IsInstanceOf("JFunctionObject"));
    // The name check above says yes, yet the conversion refuses: it goes by type code, so a
    // matching name alone never yields a Zu_ScriptFunction pointer.
    EXPECT_EQ(nullptr, Zu_ScriptFunction::AsScriptFunction(&impostor));
    EXPECT_EQ(nullptr, Zu_ScriptFunction::AsScriptFunction(nullptr));

    // Typed as the base on purpose: FakeFunction's CallMethod would hide the call by name used at
    // the end.
    Zu_ScriptFunction* f = Zu_ScriptFunction::AsScriptFunction(&function);
    ASSERT_EQ(&function, f);
    Zu_Variant result;
    Zu_Variant args[2];
    // Any object that is not null serves as thisObject, so the impostor is enough for status 0.
    EXPECT_EQ(0, f->CallMethod(nullptr, &impostor, nullptr, args, 2, result));
    EXPECT_EQ(2, result.m_val.intVal);
    // The root's call by name is still reachable.
    EXPECT_EQ(ZU_E_NOMEMBER, f->CallMethod(Zu_XString("x", -1), nullptr, 0, result));
}

}  // namespace
