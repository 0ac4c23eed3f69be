// Zu_VariantTest: ownership, write-through, owned-child release and the null forms of the variant.
#include "value/Zu_Variant.h"
#include "value/Zu_DateTime.h"
#include "value/Zu_Decimal.h"
#include "value/Zu_VariantArray.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Records the hooks that the release of an owned child runs, and its own deletion.
class HookObject : public Zu_Object {
public:
    // Both pointers are borrowed, so the log and the flag must outlive the object. The log is
    // written in the hooks and the flag in the destructor, which can run as late as the end of a
    // variant's scope.
    explicit HookObject(std::vector<std::string>* log, bool* deleted = nullptr)
        : m_log(log), m_deleted(deleted) {}
    // Lets a test see the deletion itself. After it the object's count can no longer be read.
    ~HookObject() override
    {
        if (m_deleted)
            *m_deleted = true;
    }
    // The count is recorded at the moment of the call, so an entry ending in count1 proves that
    // the releasing slot had not yet given up its reference.
    void SetParentObject(const Zu_Object* parent) override
    {
        m_log->push_back(std::string("SetParentObject:") + (parent ? "obj" : "null") +
                         ":count" + std::to_string(GetRefCount()));
    }

protected:
    void OnDestroy() override { m_log->push_back("OnDestroy:count" + std::to_string(GetRefCount())); }

private:
    std::vector<std::string>* m_log;
    bool* m_deleted;
};

// An object that answers to a kind's type name, as the array, decimal and date classes do.
class KindObject : public HookObject {
public:
    // The name is kept as a pointer and not copied, so it must be a literal or other text that
    // outlives the object.
    KindObject(const char* kindName, std::vector<std::string>* log) : HookObject(log), m_kind(kindName) {}
    int IsInstanceOf(const char* typeName) const override
    {
        // A null name is compared as an empty text, because strcmp must not be given null. A name
        // that doesn't match goes on to the base class.
        return std::strcmp(typeName ? typeName : "", m_kind) == 0 ? 1 : Zu_Object::IsInstanceOf(typeName);
    }
    // Arrays, date-times and decimals are recognised by their type code.
    int IsInstanceOf(ZuTypeCode typeCode) const override
    {
        // The kind text and the type code must both match, so an object made as "Decimal" doesn't
        // answer to the date code. An unlisted kind such as "Other" falls through to the base
        // class and stays a plain object.
        if (std::strcmp(m_kind, "DateTime") == 0 && typeCode == Zu_DateTime::_TypeCode())
            return 1;
        if (std::strcmp(m_kind, "Decimal") == 0 && typeCode == Zu_Decimal::_TypeCode())
            return 1;
        if (std::strcmp(m_kind, "VariantArray") == 0 && typeCode == Zu_VariantArrayObject::_TypeCode())
            return 1;
        return Zu_Object::IsInstanceOf(typeCode);
    }
    using Zu_Object::IsInstanceOf;

private:
    const char* m_kind;
};

int32_t BlockCount(const Zu_XString& s) { return s.GetRefCount(); }

}  // namespace

TEST(VariantRecord, LayoutAndEmpty)
{
    Zu_Variant v;
    unsigned char zero[16] = {};
    // The comparison is bytewise over 16 bytes, so it covers attribute, flag, class and value
    // together, and the record may not be shorter than that.
    EXPECT_EQ(0, std::memcmp(&v, zero, sizeof zero));
    EXPECT_EQ(0, std::memcmp(&Zu_Variant::_ZuNullVariant, zero, sizeof zero));
    EXPECT_EQ(ZU_VT_EMPTY, Zu_Variant::_ZuNullVariant.GetType());

    Zu_Variant i(int32_t(-7));
    EXPECT_EQ(ZU_VT_INT32, i.GetType());
    EXPECT_EQ(-7, i.m_val.intVal);
    Zu_Variant s("abc", -1);
    EXPECT_EQ(ZU_VT_STRING, s.GetType());
    EXPECT_STREQ("abc", (const char*)s.m_val.strVal);
    // The cast picks the object constructor for a bare null. A null object is stored as the null
    // type, not as an object with an empty pointer.
    Zu_Variant n(static_cast<Zu_Object*>(nullptr));
    EXPECT_EQ(ZU_VT_NULL, n.GetType());
}

// ---- ownership: counts of a held object and a text block after each writer ----

struct OwnershipCase {
    // Shown in failure messages. The generated test names use the index instead, since gtest
    // accepts no spaces or brackets in them.
    const char* name;
    // Called with a variant that already holds the first object under flag 0, so each case also
    // tests the release of the old value.
    std::function<void(Zu_Variant& v, Zu_Object* other, const Zu_XString& text)> write;
    uint8_t type;
    // The test keeps one reference to each object and to the text. A 1 here therefore means that
    // the variant let go, and a 2 that it still holds on.
    int32_t heldCount;   // the object the variant held before, after the write
    int32_t otherCount;  // a second object, after the write
    int32_t textCount;   // the text block, after the write
};

class VariantOwnership : public ::testing::TestWithParam<OwnershipCase> {};

TEST_P(VariantOwnership, CountsAfterWrite)
{
    const OwnershipCase& c = GetParam();
    std::vector<std::string> log;
    bool heldDeleted = false, otherDeleted = false;
    HookObject* held = new HookObject(&log, &heldDeleted);
    HookObject* other = new HookObject(&log, &otherDeleted);
    // A new object starts at count 0. This reference makes it 1 and keeps the object alive when
    // the variant drops it, so that its count can still be read.
    held->AddRef();
    other->AddRef();
    Zu_XString text("abc", -1);
    {
        Zu_Variant v;
        v.SetObjectValue(held, 0);
        // The expected counts of all the cases build on this 2, one reference from the test and
        // one from the variant, so the test stops here if it is wrong.
        ASSERT_EQ(2, held->GetRefCount());
        // The counts are read inside this scope, because the destructor of v would give its
        // references back and hide what the writer did.
        c.write(v, other, text);
        EXPECT_EQ(c.type, v.GetType()) << c.name;
        EXPECT_EQ(c.heldCount, held->GetRefCount()) << c.name;
        EXPECT_EQ(c.otherCount, other->GetRefCount()) << c.name;
        EXPECT_EQ(c.textCount, BlockCount(text)) << c.name;
    }
    // Destroying the variant gives back whatever it still held.
    EXPECT_EQ(1, held->GetRefCount()) << c.name;
    EXPECT_EQ(1, other->GetRefCount()) << c.name;
    EXPECT_EQ(1, BlockCount(text)) << c.name;
    EXPECT_TRUE(log.empty()) << c.name;  // flag 0: no child hooks
    // The last reference goes here, from 1 to 0. A reference leaked by the writer would leave the
    // object alive and its deleted flag false.
    held->Release();
    other->Release();
    EXPECT_TRUE(heldDeleted && otherDeleted) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Writers, VariantOwnership,
    ::testing::Values(
        OwnershipCase{"Set(int32)", [](Zu_Variant& v, Zu_Object*, const Zu_XString&) { v.Set(int32_t(5)); },
                      ZU_VT_INT32, 1, 1, 1},
        OwnershipCase{"Set(text)", [](Zu_Variant& v, Zu_Object*, const Zu_XString& t) { v.Set(t); },
                      ZU_VT_STRING, 1, 1, 2},
        OwnershipCase{"AssignString", [](Zu_Variant& v, Zu_Object*, const Zu_XString& t) { v.AssignString(t); },
                      ZU_VT_STRING, 1, 1, 2},
        OwnershipCase{"SetStrValue copies", [](Zu_Variant& v, Zu_Object*, const Zu_XString& t) { v.SetStrValue(t, -1); },
                      ZU_VT_STRING, 1, 1, 1},
        OwnershipCase{"SetValue(text variant)",
                      [](Zu_Variant& v, Zu_Object*, const Zu_XString& t) {
                          // The block goes from 1 to 2 with src and to 3 with v, then back to 2
                          // when src dies at the end of the lambda.
                          Zu_Variant src(t);
                          v.SetValue(src);
                      },
                      ZU_VT_STRING, 1, 1, 2},
        OwnershipCase{"SetObjectValue(same)", [](Zu_Variant& v, Zu_Object*, const Zu_XString&) {
                          // The variant is handed the object it already holds. The count stays at
                          // 2, and flag 1 isn't taken over, or the release at the end of the scope
                          // would put hooks into the log.
                          v.SetObjectValue(v.m_val.objVal, 1);
                      },
                      ZU_VT_OBJECT, 2, 1, 1},
        OwnershipCase{"SetObjectValue(other)", [](Zu_Variant& v, Zu_Object* o, const Zu_XString&) { v.SetObjectValue(o, 0); },
                      ZU_VT_OBJECT, 1, 2, 1},
        OwnershipCase{"SetObject(null)", [](Zu_Variant& v, Zu_Object*, const Zu_XString&) { v.SetObject(nullptr, 0); },
                      ZU_VT_NULL, 1, 1, 1},
        OwnershipCase{"operator= object", [](Zu_Variant& v, Zu_Object* o, const Zu_XString&) { v = Zu_Variant(o); },
                      ZU_VT_OBJECT, 1, 2, 1},
        OwnershipCase{"SetReference", [](Zu_Variant& v, Zu_Object*, const Zu_XString&) {
                          // Static because v keeps the address of the target after the lambda has
                          // returned. A local variable would leave v pointing at a dead one.
                          static Zu_Variant target;
                          v.SetReference(&target);
                      },
                      ZU_VT_BYREF, 1, 1, 1},
        OwnershipCase{"Reset", [](Zu_Variant& v, Zu_Object*, const Zu_XString&) { v.Reset(); },
                      ZU_VT_EMPTY, 1, 1, 1},
        OwnershipCase{"Clear keeps the type", [](Zu_Variant& v, Zu_Object*, const Zu_XString&) { v.Clear(); },
                      ZU_VT_OBJECT, 1, 1, 1},
        OwnershipCase{"SetNULL", [](Zu_Variant& v, Zu_Object*, const Zu_XString&) { v.SetNULL(); },
                      ZU_VT_NULL, 1, 1, 1},
        OwnershipCase{"SetValue(copy of the same object)",
                      [](Zu_Variant& v, Zu_Object*, const Zu_XString&) {
                          // The copy lifts the count from 2 to 3. SetValue finds the same object
                          // and leaves it, and the dying copy brings it back to 2.
                          Zu_Variant copy(v);
                          v.SetValue(copy);
                      },
                      ZU_VT_OBJECT, 2, 1, 1},
        OwnershipCase{"moved copy of the same object",
                      [](Zu_Variant& v, Zu_Object*, const Zu_XString&) {
                          // As with the plain copy, the count is 3 before the move and must be 2
                          // after it: the reference held by the copy is given back exactly once.
                          Zu_Variant copy(v);
                          v = static_cast<Zu_Variant&&>(copy);
                      },
                      ZU_VT_OBJECT, 2, 1, 1},
        OwnershipCase{"moved text variant",
                      [](Zu_Variant& v, Zu_Object*, const Zu_XString& t) {
                          Zu_Variant src(t);
                          v = static_cast<Zu_Variant&&>(src);
                      },
                      ZU_VT_STRING, 1, 1, 2},
        OwnershipCase{"moved BYREF copies its target",
                      [](Zu_Variant& v, Zu_Object* o, const Zu_XString&) {
                          // Moving the reference must fetch the value behind it, since target dies
                          // with the lambda. The second object goes from 2 to 3 with v and back to
                          // 2 when target is destroyed.
                          Zu_Variant target(o);
                          Zu_Variant ref;
                          ref.SetReference(&target);
                          v = static_cast<Zu_Variant&&>(ref);
                      },
                      ZU_VT_OBJECT, 1, 2, 1},
        OwnershipCase{"move-constructed then assigned",
                      [](Zu_Variant& v, Zu_Object* o, const Zu_XString&) {
                          // The move from first to second leaves the count at 2. The assignment
                          // makes it 3, and the end of the lambda returns it to 2, with first
                          // having nothing left to release.
                          Zu_Variant first(o);
                          Zu_Variant second(static_cast<Zu_Variant&&>(first));
                          v = second;
                      },
                      ZU_VT_OBJECT, 1, 2, 1},
        OwnershipCase{"copy then overwrite copy",
                      [](Zu_Variant& v, Zu_Object* o, const Zu_XString&) {
                          // The first object climbs to 3 with the copy, falls to 2 when the copy
                          // is overwritten and to 1 when v is. The second goes to 2, then 3, and
                          // ends at 2 without the copy.
                          Zu_Variant copy(v);
                          copy.SetObjectValue(o, 0);
                          v = copy;
                      },
                      ZU_VT_OBJECT, 1, 2, 1}),
    [](const ::testing::TestParamInfo<OwnershipCase>& info) { return "case" + std::to_string(info.index); });

TEST(VariantOwnership, SelfAssignmentChangesNothing)
{
    std::vector<std::string> log;
    HookObject* obj = new HookObject(&log);
    // The variant has the sole reference. A writer that released the old value before looking at
    // the source would delete the object in any of the four self-assignments below.
    Zu_Variant v(obj);
    ASSERT_EQ(1, obj->GetRefCount());
    // The second name gives the writers a source at the same address as the destination.
    Zu_Variant& alias = v;
    v = alias;
    v.Set(alias);
    Zu_Variant ref;
    ref.SetReference(&v);
    v.SetValue(ref);  // a BYREF that targets v itself
    v.Set(ref);
    EXPECT_EQ(ZU_VT_OBJECT, v.GetType());
    EXPECT_EQ(1, obj->GetRefCount());

    // A variant's own text assigned to it again survives the release step.
    Zu_Variant s("own text", -1);
    s.AssignString(s.m_val.strVal);
    s.Set(s.m_val.strVal);
    // The source pointer lies inside the block that is being replaced, so the characters must stay
    // readable until the new value is in place.
    s.SetStrValue(s.m_val.strVal, -1);
    EXPECT_STREQ("own text", (const char*)s.m_val.strVal);
    EXPECT_EQ(1, s.m_val.strVal.GetRefCount());
}

namespace {
// An object that keeps a value of its own, so that a source can live inside what a slot holds.
class ValueHolder : public Zu_Object {
public:
    // Destroyed together with its holder, so a reference to it turns invalid as soon as the last
    // reference to the holder goes.
    Zu_Variant m_inner;
};
}  // namespace

TEST(VariantOwnership, SourceInsideTheHeldObjectOutlivesTheRelease)
{
    struct InsideCase {
        const char* name;
        std::function<void(Zu_Variant& slot, Zu_Variant& inner)> write;
    };
    const InsideCase cases[] = {
        {"SetValue", [](Zu_Variant& slot, Zu_Variant& inner) { slot.SetValue(inner); }},
        {"operator=", [](Zu_Variant& slot, Zu_Variant& inner) { slot = inner; }},
        {"through a reference", [](Zu_Variant& slot, Zu_Variant& inner) {
             // Here the source is one step further away: the reference must be resolved to inner
             // and the value secured before the slot lets the holder go.
             Zu_Variant ref;
             ref.SetReference(&inner);
             slot.Set(ref);
         }},
    };
    for (const InsideCase& c : cases) {
        std::vector<std::string> log;
        bool deleted = false;
        HookObject* payload = new HookObject(&log, &deleted);
        ValueHolder* holder = new ValueHolder;
        holder->m_inner.SetObjectValue(payload, 0);
        // A second field to check after the write. It shows that the record was read before inner
        // was destroyed, not just the object pointer.
        holder->m_inner.SetDeclaredClass(9);
        Zu_Variant slot(holder);  // the only reference: the write frees holder and inner
        // The payload goes from 1 to 2 when the slot takes it, then back to 1 as the freed holder
        // destroys inner. From here on holder is a dangling pointer and must not be used.
        c.write(slot, holder->m_inner);
        EXPECT_EQ(ZU_VT_OBJECT, slot.GetType()) << c.name;
        EXPECT_EQ(payload, slot.m_val.objVal) << c.name;
        EXPECT_EQ(9u, slot.GetDeclaredClass()) << c.name;
        EXPECT_EQ(1, payload->GetRefCount()) << c.name;
        // The slot has the last reference to the payload, so a reset must delete it. If it
        // survived, the write would have counted it once too often.
        slot.Reset();
        EXPECT_TRUE(deleted) << c.name;
    }
}

TEST(VariantOwnership, MoveLeavesTheSourceEmptyButCopiesAnOwningSlot)
{
    std::vector<std::string> log;
    HookObject* obj = new HookObject(&log);
    obj->AddRef();
    {
        Zu_Variant source;
        source.SetAttribute(ZU_ATTR_READONLY);
        source.SetObjectValue(obj, 0);
        source.SetDeclaredClass(7);
        // A move construction hands over the reference as it is, so the count stays at 2.
        // Attribute and declared class travel along, and the source is left with an empty type and
        // a null pointer.
        Zu_Variant moved(static_cast<Zu_Variant&&>(source));
        EXPECT_EQ(ZU_VT_EMPTY, source.GetType());
        EXPECT_EQ(nullptr, source.m_val.objVal);
        EXPECT_EQ(ZU_VT_OBJECT, moved.GetType());
        EXPECT_EQ(ZU_ATTR_READONLY, moved.GetAttribute());
        EXPECT_EQ(7u, moved.GetDeclaredClass());
        EXPECT_EQ(2, obj->GetRefCount());

        // An owning slot keeps its child: moving from it copies.
        Zu_Variant owner;
        owner.SetObjectValue(obj, 1);
        // The owner makes the count 3, this copy 4 and the assignment below 5. Stealing the object
        // would take the child from the slot responsible for tearing it down.
        Zu_Variant fromOwner(static_cast<Zu_Variant&&>(owner));
        Zu_Variant assigned;
        assigned = static_cast<Zu_Variant&&>(owner);
        EXPECT_EQ(ZU_VT_OBJECT, owner.GetType());
        EXPECT_EQ(1, owner.GetOwnedChild());
        EXPECT_EQ(0, fromOwner.GetOwnedChild());
        EXPECT_EQ(5, obj->GetRefCount());
        EXPECT_TRUE(log.empty());
        // With the flag cleared, the slot gives the object back as a plain reference at the end of
        // the scope, while others may still hold it.
        owner.SetOwnedChild(0);
    }
    EXPECT_EQ(1, obj->GetRefCount());
    obj->Release();
}

// ---- write-through setters: the target gets the value, both keep their attribute bytes ----

struct WriteThroughCase {
    const char* name;
    // Run twice for each case, once on a reference and once directly on a variable, so it must not
    // depend on which of the two it gets.
    std::function<void(Zu_Variant& v)> write;
    uint8_t type;
};

class VariantWriteThrough : public ::testing::TestWithParam<WriteThroughCase> {};

TEST_P(VariantWriteThrough, WritesTargetAndKeepsAttribute)
{
    const WriteThroughCase& c = GetParam();
    Zu_Variant target("old", -1);
    // The attribute byte holds a member flag and a declared type at once, and a write must leave
    // both parts alone. The null case relies on the number type here, which gives a plain null.
    target.SetAttribute(ZU_ATTR_READONLY | ZU_DECLTYPE_NUMBER);
    Zu_Variant ref;
    // Set to something other than the target's attribute, so that a byte copied from one variable
    // to the other would show up.
    ref.SetAttribute(ZU_ATTR_DONTENUM);
    ref.SetReference(&target);
    c.write(ref);
    EXPECT_EQ(ZU_VT_BYREF, ref.GetType()) << c.name;
    // The type alone would not prove that the reference is intact. It must also still point at the
    // same variable.
    EXPECT_EQ(&target, ref.m_val.refVal) << c.name;
    EXPECT_EQ(ZU_ATTR_DONTENUM, ref.GetAttribute()) << c.name;
    EXPECT_EQ(c.type, target.GetType()) << c.name;
    EXPECT_EQ(ZU_ATTR_READONLY | ZU_DECLTYPE_NUMBER, target.GetAttribute()) << c.name;

    // Directly on a variable the attribute byte stays as well.
    Zu_Variant direct("old", -1);
    direct.SetAttribute(ZU_ATTR_READONLY);
    c.write(direct);
    EXPECT_EQ(c.type, direct.GetType()) << c.name;
    EXPECT_EQ(ZU_ATTR_READONLY, direct.GetAttribute()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Setters, VariantWriteThrough,
    ::testing::Values(
        WriteThroughCase{"Set(int32)", [](Zu_Variant& v) { v.Set(int32_t(5)); }, ZU_VT_INT32},
        WriteThroughCase{"Set(uint32)", [](Zu_Variant& v) { v.Set(uint32_t(5)); }, ZU_VT_INT32},
        WriteThroughCase{"Set(double)", [](Zu_Variant& v) { v.Set(2.5); }, ZU_VT_DOUBLE},
        WriteThroughCase{"SetBoolean", [](Zu_Variant& v) { v.SetBoolean(1); }, ZU_VT_BOOLEAN},
        WriteThroughCase{"Set(text)", [](Zu_Variant& v) { v.Set(Zu_XString("x", -1)); }, ZU_VT_STRING},
        WriteThroughCase{"SetStr", [](Zu_Variant& v) { v.SetStr("xy", 1); }, ZU_VT_STRING},
        WriteThroughCase{"SetBinary", [](Zu_Variant& v) {
                             const unsigned char bytes[] = {1, 0, 2};
                             v.SetBinary(bytes, 3);
                         }, ZU_VT_BLOB},
        WriteThroughCase{"Set(variant)", [](Zu_Variant& v) { v.Set(Zu_Variant(int32_t(9))); }, ZU_VT_INT32},
        WriteThroughCase{"SetNULL", [](Zu_Variant& v) { v.SetNULL(); }, ZU_VT_NULL},
        WriteThroughCase{"SetObjProp", [](Zu_Variant& v) { v.SetObjProp(Zu_Object::_InvokeFuncInfo{}); },
                         ZU_VT_OBJPROP},
        WriteThroughCase{"SetObjMethod", [](Zu_Variant& v) { v.SetObjMethod(Zu_Object::_InvokeFuncInfo{}); },
                         ZU_VT_OBJMETHOD}),
    [](const ::testing::TestParamInfo<WriteThroughCase>& info) { return "case" + std::to_string(info.index); });

// Unlike the setters above, these forms replace the whole record. Attribute, owned flag and
// declared class are all set to nonzero values first and must come back as 0, whatever type is
// written.
TEST(VariantWriters, RawAndAssignFormsClearAttributeAndFlag)
{
    struct RawCase {
        const char* name;
        std::function<void(Zu_Variant&)> write;
    };
    const RawCase cases[] = {
        {"SetStrValue", [](Zu_Variant& v) { v.SetStrValue("5", -1); }},
        {"AssignInt32", [](Zu_Variant& v) { v.AssignInt32(5); }},
        {"AssignDouble", [](Zu_Variant& v) { v.AssignDouble(5.0); }},
        {"AssignBoolean", [](Zu_Variant& v) { v.AssignBoolean(1); }},
        {"AssignNull", [](Zu_Variant& v) { v.AssignNull(); }},
        {"AssignString", [](Zu_Variant& v) { v.AssignString(Zu_XString("a", -1)); }},
        {"SetObjPropValue", [](Zu_Variant& v) { v.SetObjPropValue(Zu_Object::_InvokeFuncInfo{}); }},
    };
    for (const RawCase& c : cases) {
        Zu_Variant v("old", -1);
        v.SetAttribute(ZU_ATTR_READONLY);
        // The flag can be set while the slot holds text. It is a property of the slot and doesn't
        // depend on an object being there.
        v.SetOwnedChild(1);
        v.SetDeclaredClass(77);
        c.write(v);
        EXPECT_EQ(0, v.GetAttribute()) << c.name;
        EXPECT_EQ(0, v.GetOwnedChild()) << c.name;
        EXPECT_EQ(0u, v.GetDeclaredClass()) << c.name;
    }
}

TEST(VariantWriters, AssignFormsNeverWriteThroughReference)
{
    Zu_Variant target(int32_t(1));
    Zu_Variant ref;
    ref.SetReference(&target);
    // The reference itself turns into the integer 2 and the target keeps its 1. With Set the 2
    // would have gone to the target.
    ref.AssignInt32(2);
    EXPECT_EQ(ZU_VT_INT32, ref.GetType());
    EXPECT_EQ(2, ref.m_val.intVal);
    EXPECT_EQ(1, target.m_val.intVal);
}

TEST(VariantWriters, UnsignedKeepsTheBits)
{
    Zu_Variant v;
    // There is no unsigned type in the record: 4294967295 has all 32 bits set and reads back as
    // -1. A reader that wants the unsigned value must convert it back.
    v.Set(uint32_t(4294967295u));
    EXPECT_EQ(ZU_VT_INT32, v.GetType());
    EXPECT_EQ(-1, v.m_val.intVal);
}

TEST(VariantWriters, CopyConstructorCopiesAttributeButNeverTheOwnedFlag)
{
    std::vector<std::string> log;
    HookObject* obj = new HookObject(&log);
    obj->AddRef();
    {
        Zu_Variant v;
        v.SetAttribute(ZU_ATTR_READONLY | ZU_DECLTYPE_OBJECT);
        v.SetObjectValue(obj, 1);
        v.SetDeclaredClass(12);
        // The constructor copies attribute and declared class, but gives the copy flag 0. The
        // count is then 3: the test, v and the copy.
        Zu_Variant copy(v);
        EXPECT_EQ(v.GetAttribute(), copy.GetAttribute());
        EXPECT_EQ(0, copy.GetOwnedChild());  // a dying copy must not tear the child down
        EXPECT_EQ(12u, copy.GetDeclaredClass());
        EXPECT_EQ(3, obj->GetRefCount());

        Zu_Variant assigned;
        // Assignment, unlike copy construction, leaves the destination's own attribute in place,
        // here 0. The count rises to 4.
        assigned = v;
        EXPECT_EQ(0, assigned.GetAttribute());
        EXPECT_EQ(0, assigned.GetOwnedChild());
        EXPECT_EQ(4, obj->GetRefCount());
        copy.Set(int32_t(0));  // drops its reference only
        EXPECT_TRUE(log.empty());
        v.SetOwnedChild(0);
    }
    EXPECT_EQ(1, obj->GetRefCount());
    obj->Release();
}

TEST(VariantReference, NeverTargetsReferenceOrItself)
{
    Zu_Variant target(int32_t(3));
    Zu_Variant first;
    first.SetReference(&target);
    Zu_Variant second;
    // Resolving the source first keeps references one step deep, so a reader never has to follow a
    // chain.
    second.SetReference(&first);  // takes first's target
    EXPECT_EQ(&target, second.m_val.refVal);
    // The left side is itself a reference, yet it is replaced and not written through: second
    // becomes the integer 3.
    second.SetValue(first);  // SetValue of a BYREF copies its target's value
    EXPECT_EQ(ZU_VT_INT32, second.GetType());
    EXPECT_EQ(3, second.m_val.intVal);

    Zu_Variant self(int32_t(4));
    // A refused call leaves the old value as it was, so self is still an integer. The same holds
    // for the null target below.
    self.SetReference(&self);  // refused: would loop every reader
    EXPECT_EQ(ZU_VT_INT32, self.GetType());
    Zu_Variant viaRef;
    viaRef.SetReference(&self);
    self.SetReference(&viaRef);  // resolves to self: refused too
    EXPECT_EQ(ZU_VT_INT32, self.GetType());
    self.SetReference(nullptr);
    EXPECT_EQ(ZU_VT_INT32, self.GetType());
}

TEST(VariantReference, OwnReferentAndChains)
{
    std::vector<std::string> log;
    HookObject* obj = new HookObject(&log);
    {
        Zu_Variant target(obj);
        Zu_Variant ref;
        ref.SetReference(&target);
        target.SetValue(ref);  // its own value through the reference: nothing changes
        target = ref;
        EXPECT_EQ(ZU_VT_OBJECT, target.GetType());
        EXPECT_EQ(1, obj->GetRefCount());

        Zu_Variant chained;
        chained.SetReference(&ref);  // one step: the target itself
        ASSERT_EQ(&target, chained.m_val.refVal);
        Zu_Variant copy;
        // The copy takes the object and not the reference, so the count goes from 1 to 2.
        copy = chained;  // the value behind the chain
        EXPECT_EQ(ZU_VT_OBJECT, copy.GetType());
        EXPECT_EQ(2, obj->GetRefCount());
        // The target drops its object for the integer, and the count falls back to 1. The copy
        // made above is the remaining holder.
        chained.Set(int32_t(5));  // writes through to the target
        EXPECT_EQ(ZU_VT_INT32, target.GetType());
        EXPECT_EQ(1, obj->GetRefCount());

        ref.SetValue(copy);  // a raw setter replaces the reference itself
        EXPECT_EQ(ZU_VT_OBJECT, ref.GetType());
        EXPECT_EQ(ZU_VT_INT32, target.GetType());
        EXPECT_EQ(2, obj->GetRefCount());
    }
    // The object has been deleted by now, but no slot owned it as a child, so neither hook has
    // run.
    EXPECT_TRUE(log.empty());
}

TEST(VariantReference, SetObjectThroughReferenceStoresFlagZero)
{
    std::vector<std::string> log;
    HookObject* obj = new HookObject(&log);
    obj->AddRef();
    {
        Zu_Variant target;
        target.SetAttribute(ZU_ATTR_DONTDELETE);
        Zu_Variant ref;
        ref.SetReference(&target);
        // Flag 1 is passed but not stored when the write goes through a reference. The target gets
        // 0 and later releases the object without hooks.
        ref.SetObject(obj, 1);
        EXPECT_EQ(ZU_VT_OBJECT, target.GetType());
        EXPECT_EQ(0, target.GetOwnedChild());
        EXPECT_EQ(ZU_ATTR_DONTDELETE, target.GetAttribute());
        EXPECT_EQ(ZU_VT_BYREF, ref.GetType());
    }
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(1, obj->GetRefCount());
    obj->Release();
}

// ---- owned children ----

TEST(VariantOwnedChild, ReleaseRunsOnDestroyThenClearsParentWhileAlive)
{
    std::vector<std::string> log;
    bool deleted = false;
    HookObject* child = new HookObject(&log, &deleted);
    {
        Zu_Variant slot;
        // The value 0x101 has more than its low byte set. Its low byte is 0x01, so the stored flag
        // reads 1.
        slot.SetObjectValue(child, 0x101);  // low byte of the flag
        EXPECT_EQ(1, slot.GetOwnedChild());
        slot.Set(int32_t(1));  // releases as a child, then clears the flag
        EXPECT_EQ(0, slot.GetOwnedChild());
    }
    EXPECT_TRUE(deleted);
    // The order matters as well as the counts: OnDestroy comes before the parent is cleared, and
    // the slot's reference is dropped after both, which then deletes the child.
    const std::vector<std::string> expected = {"OnDestroy:count1", "SetParentObject:null:count1"};
    EXPECT_EQ(expected, log);
}

TEST(VariantOwnedChild, FlagStaysWithSlotAcrossSetValue)
{
    std::vector<std::string> log;
    HookObject* child = new HookObject(&log);
    HookObject* next = new HookObject(&log);
    Zu_Variant slot;
    slot.SetObjectValue(child, 1);
    // The temporary gives its reference back at the end of the statement, leaving next at count 1.
    // That is why its OnDestroy entry below reads count1.
    slot.SetValue(Zu_Variant(next));  // child released as owned; flag kept for next
    EXPECT_EQ(1, slot.GetOwnedChild());
    EXPECT_EQ(2u, log.size());
    slot.Clear();
    EXPECT_EQ(4u, log.size());  // next released as owned too
    // Entries 0 and 1 belong to child, so entry 2 is the first one written for next.
    EXPECT_EQ("OnDestroy:count1", log[2]);
}

TEST(VariantOwnedChild, FlagNeverEmptiesSharedArraysDecimalsOrDates)
{
    for (const char* kind : {"VariantArray", "Decimal", "DateTime"}) {
        std::vector<std::string> log;
        HookObject* child = new HookObject(&log);
        KindObject* shared = new KindObject(kind, &log);
        // This reference stands for the other holder. The count is 2 while the slot holds the
        // object as well, and 1 again after the reset.
        shared->AddRef();  // held elsewhere too
        Zu_Variant slot;
        slot.SetObjectValue(child, 1);
        slot.SetValue(Zu_Variant(shared));  // the child goes with its hooks
        EXPECT_EQ(2u, log.size()) << kind;
        // The two entries of child are removed, so anything found in the log later must come from
        // the shared object.
        log.clear();
        EXPECT_EQ(1, slot.GetOwnedChild()) << kind;  // the flag belongs to the slot
        // The slot's flag is still 1 here, yet no hook runs. The release looks at the kind of the
        // value too, because tearing down a shared array, decimal or date would empty it for its
        // other holders.
        slot.Reset();
        EXPECT_TRUE(log.empty()) << kind;
        EXPECT_EQ(1, shared->GetRefCount()) << kind;
        shared->Release();
    }
}

TEST(VariantOwnedChild, KindObjectsGetTheirTypeAndIgnoreTheFlag)
{
    struct KindCase {
        const char* kind;
        uint8_t type;
    };
    // "Other" is the counterexample: it matches no kind, stays a plain object and is the one case
    // that keeps flag 1.
    for (const KindCase& c : {KindCase{"VariantArray", ZU_VT_ARRAY}, KindCase{"Decimal", ZU_VT_DECIMAL},
                              KindCase{"DateTime", ZU_VT_DATE}, KindCase{"Other", ZU_VT_OBJECT}}) {
        std::vector<std::string> log;
        KindObject* obj = new KindObject(c.kind, &log);
        Zu_Variant v;
        v.SetObjectValue(obj, 1);
        EXPECT_EQ(c.type, v.GetType()) << c.kind;
        EXPECT_EQ(c.type == ZU_VT_OBJECT ? 1 : 0, v.GetOwnedChild()) << c.kind;
        v.SetOwnedChild(0);
    }
}

TEST(VariantOwnedChild, SameObjectAgainChangesNothing)
{
    // A copy of the very object an owning slot holds leaves the child and the flag alone.
    {
        // Declared before the slot so that it outlives it: the slot still owns the child at the
        // end of this block, and the hooks write here.
        std::vector<std::string> log;
        HookObject* child = new HookObject(&log);
        Zu_Variant slot;
        slot.SetObjectValue(child, 1);
        Zu_Variant copy(slot);
        slot.SetValue(copy);
        slot = copy;
        // The temporary makes this a move from a third reference to the same object. The count
        // must still settle at 2, one for the slot and one for the copy.
        slot = Zu_Variant(copy);
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(1, slot.GetOwnedChild());
        EXPECT_EQ(2, child->GetRefCount());
    }

    std::vector<std::string> log;
    HookObject* obj = new HookObject(&log);
    Zu_Variant v;
    v.SetObjectValue(obj, 0);
    // The object is already held, so the call returns the flag unchanged at 0 and not at the 1
    // passed in.
    v.SetObjectValue(obj, 1);
    EXPECT_EQ(0, v.GetOwnedChild());
    EXPECT_EQ(1, obj->GetRefCount());
}

// ---- SetNULL honours the declared type ----

TEST(VariantNull, DeclaredTypeChoosesTheNull)
{
    struct NullCase {
        uint8_t attr;
        uint8_t type;
        uint32_t classId;
    };
    // A variable declared as object or function becomes an object with a null pointer, and only
    // the object type keeps its class 42. Number and no declared type give the null type with
    // class 0.
    const NullCase cases[] = {
        {ZU_DECLTYPE_OBJECT | ZU_ATTR_READONLY, ZU_VT_OBJECT, 42},
        {ZU_DECLTYPE_FUNCTION, ZU_VT_OBJECT, 0},
        {ZU_DECLTYPE_NUMBER, ZU_VT_NULL, 0},
        {ZU_DECLTYPE_NONE, ZU_VT_NULL, 0},
    };
    for (const NullCase& c : cases) {
        std::vector<std::string> log;
        HookObject* obj = new HookObject(&log);
        Zu_Variant v;
        v.SetAttribute(c.attr);
        v.SetObjectValue(obj, 1);
        v.SetDeclaredClass(42);
        v.SetNULL();
        EXPECT_EQ(c.type, v.GetType()) << int(c.attr);
        // The pointer is null in both forms, so code that finds the object type must still test
        // the pointer before using it.
        EXPECT_EQ(nullptr, v.m_val.objVal) << int(c.attr);
        EXPECT_EQ(c.classId, v.GetDeclaredClass()) << int(c.attr);
        // The cast makes the message print a number, since a stream would show a uint8_t as a
        // character.
        EXPECT_EQ(c.attr, v.GetAttribute()) << int(c.attr);
        EXPECT_EQ(0, v.GetOwnedChild()) << int(c.attr);
        EXPECT_EQ(2u, log.size()) << int(c.attr);  // the owned object went as a child
    }
}

TEST(VariantWriters, DeclaredTypeKeepsMemberFlags)
{
    Zu_Variant v;
    v.SetAttribute(ZU_ATTR_READONLY | ZU_ATTR_DONTENUM);
    // Replaces the declared type inside the attribute byte and leaves the member flags beside it,
    // where SetAttribute would overwrite the whole byte.
    v.SetDeclaredType(ZU_DECLTYPE_OBJECT);
    EXPECT_EQ(ZU_DECLTYPE_OBJECT | ZU_ATTR_READONLY | ZU_ATTR_DONTENUM, v.GetAttribute());
}

TEST(VariantOwnership, BlobSharesTheBlock)
{
    Zu_Buffer bytes;
    std::memcpy(bytes.AllocDataBuffer(3), "xyz", 3);
    {
        Zu_Variant v;
        // The buffer is shared and not copied: the count is 2 with v and 3 with the copy below.
        v.SetBinary(bytes);
        EXPECT_EQ(ZU_VT_BLOB, v.GetType());
        EXPECT_EQ(2, bytes.GetRefCount());
        Zu_Variant copy(v);
        EXPECT_EQ(3, bytes.GetRefCount());
        // The source is the field being replaced. The count must come out at 3 again, neither
        // raised by a second reference nor lowered by an early release.
        copy.AssignBlob(copy.m_val.blobVal);  // its own buffer again
        EXPECT_EQ(3, bytes.GetRefCount());
        v.Set(int32_t(1));
        EXPECT_EQ(2, bytes.GetRefCount());
    }
    EXPECT_EQ(1, bytes.GetRefCount());
}

TEST(VariantWriters, BinaryCopiesItsBytes)
{
    unsigned char bytes[] = {0x61, 0x00, 0x62};
    Zu_Variant v;
    v.SetBinary(bytes, 3);
    // Changing the source after the call shows that the variant has bytes of its own.
    bytes[0] = 0x7A;
    ASSERT_EQ(ZU_VT_BLOB, v.GetType());
    ASSERT_EQ(3, v.m_val.blobVal.GetDataLength());
    // The zero in the middle would end a text comparison after the first byte, so length and bytes
    // are checked separately.
    EXPECT_EQ(0, std::memcmp("a\0b", v.m_val.blobVal.GetDataPtr(), 3));
    // A length of 0 still yields a blob, but one with a null buffer. A null pointer with a
    // negative length ends the same way.
    v.SetBinary(bytes, 0);
    EXPECT_EQ(ZU_VT_BLOB, v.GetType());
    EXPECT_TRUE(v.m_val.blobVal.IsNull());
    v.SetBinary(nullptr, -4);
    EXPECT_TRUE(v.m_val.blobVal.IsNull());
}
