// Tests of counted pointers, the integer array's position-list operations, the typed array
// objects and their handles.
#include "object/Zu_TypedArray.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <vector>

namespace {

// Checks reference counting first, then the raw array bodies, the counted objects that wrap them,
// and last the handles that share those objects. Operations on position lists run from a table of
// before and after values, and the object tests repeat for five array classes, with Fill putting
// two items into whichever class is under test. Values copies an array into a vector so that whole
// contents compare at once; on an emptied array GetData is null with a count of 0, which gives an
// empty vector.
std::vector<int32_t> Values(const Zu_IntArrayBase& array)
{
    return std::vector<int32_t>(array.GetData(), array.GetData() + array.GetCount());
}

// Empties the array first, which also frees its block, so that the result holds just the listed
// values whatever was there before.
void Load(Zu_IntArrayBase& array, std::initializer_list<int32_t> values)
{
    array.SetSize(0);
    for (int32_t v : values)
        array.Add(v);
}

// Counts its deletions; may hold a reference to another object.
class Tracked : public Zu_Object {
public:
    // Keeps a pointer to the test's counter, which must outlive the object because the destructor
    // writes through it.
    explicit Tracked(int* deleted) : m_deleted(deleted) {}
    ~Tracked() override { ++*m_deleted; }
    // Released after the destructor body has run, so an owner is counted as deleted before the
    // object it holds loses this reference.
    Zu_ObjectPtr m_held;

private:
    int* m_deleted;
};

// ---- counted pointer ----

TEST(ObjectPtr, CountsReferencesAndDeletesWithTheLastHolder)
{
    int deleted = 0;
    Tracked* a = new Tracked(&deleted);
    {
        Zu_ObjectPtr p;
        // The object is at 1 from here on. Copying or assigning the pointer adds a reference and
        // Release drops one; at the end of the block r and p take the count from 2 to 0, which
        // deletes the object once.
        p.Attach(a);
        EXPECT_EQ(1, a->GetRefCount());
        p.Assign(a);  // storing the held object again changes nothing
        p = p;
        EXPECT_EQ(1, a->GetRefCount());
        Zu_ObjectPtr q(p);
        EXPECT_EQ(2, a->GetRefCount());
        q.Release();
        EXPECT_TRUE(q.IsNull());
        EXPECT_EQ(1, a->GetRefCount());
        Zu_ObjectPtr r;
        r = p;
        EXPECT_EQ(2, a->GetRefCount());
    }
    EXPECT_EQ(1, deleted);
}

// The trace: inner starts at 1, held by owner. Assign raises it to 2, then releases owner, whose
// deletion drops inner back to 1, now held by p. In the opposite order inner would reach 0 and be
// deleted before p could take it.
TEST(ObjectPtr, AssignReferencesTheNewObjectBeforeReleasingTheOld)
{
    int deleted = 0;
    Tracked* owner = new Tracked(&deleted);
    Tracked* inner = new Tracked(&deleted);
    owner->m_held.Attach(inner);  // the owner holds inner's only reference
    Zu_ObjectPtr p(owner);
    p.Assign(inner);  // releasing owner drops a reference of inner: it must survive
    EXPECT_EQ(1, deleted);
    EXPECT_EQ(1, inner->GetRefCount());
    EXPECT_EQ(inner, p.GetPtr());
    p.Release();
    EXPECT_EQ(2, deleted);
}

// Attach releases what the pointer held before, so the second call deletes the first object, and
// attaching null empties the pointer and deletes the second.
TEST(ObjectPtr, AttachOnAHeldSlotDoesNotLeak)
{
    int deleted = 0;
    Zu_ObjectPtr p;
    p.Attach(new Tracked(&deleted));
    p.Attach(new Tracked(&deleted));
    EXPECT_EQ(1, deleted);
    p.Attach(nullptr);
    EXPECT_EQ(2, deleted);
}

// A null pointer and an object that is not an array both give 0, so a result of 0 does not show
// that an array is there.
TEST(ObjectPtr, GetCountReadsArraysOnly)
{
    Zu_ObjectPtr p;
    EXPECT_EQ(0, p.GetCount());
    p = new Zu_Object();
    EXPECT_EQ(0, p.GetCount());
    Zu_IntArrayObject* ints = new Zu_IntArrayObject();
    ints->GetBody().SetSize(3);
    p = ints;
    EXPECT_EQ(3, p.GetCount());
}

// ---- integer array: position lists ----

enum class IntOp { InsertAndChange, DeleteAndChange, DeleteAll, Change, Check };

// One row of the table. The meaning of a and b depends on the operation: value and shift for the
// insert, start and length of a run for the delete with shift, lower and upper bound for the plain
// delete, and first affected value and amount for the change. The check uses a and ignores b.
struct IntOpCase {
    const char* label;
    std::vector<int32_t> before;
    IntOp op;
    int32_t a;
    int32_t b;
    // The insert returns the new value's index, or -1 for a refused value. The delete with shift
    // counts removed and shifted values together.
    int32_t result;
    std::vector<int32_t> after;
};

// Lets the test framework print a failing row by its label instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const IntOpCase& c) { return out << c.label; }

class IntArrayOps : public ::testing::TestWithParam<IntOpCase> {};

// Compares the return value and the contents, since an operation could change the right values and
// still report the wrong number.
TEST_P(IntArrayOps, KeepPositionListsInStep)
{
    const IntOpCase& c = GetParam();
    Zu_IntArrayBase array;
    for (int32_t v : c.before)
        array.Add(v);
    int32_t result = 0;
    switch (c.op) {
    case IntOp::InsertAndChange: result = array.InsertAndChangeAllValues(c.a, c.b); break;
    case IntOp::DeleteAndChange: result = array.DeleteAndChangeAllValues(c.a, c.b); break;
    case IntOp::DeleteAll: result = array.DeleteAllValues(c.a, c.b); break;
    case IntOp::Change: result = array.ChangeAllValues(c.a, c.b); break;
    case IntOp::Check: result = array.CheckAllValues(c.a); break;
    }
    EXPECT_EQ(c.result, result) << c.label;
    EXPECT_EQ(c.after, Values(array)) << c.label;
}

// In "delete and shift" the run starts at 2 and is 2 long: 2 and 3 go, 6 moves down to 4, and the
// result is 3 for two removals and one shift. In "insert shifts later" 5 lands at index 1 and the
// 7 behind it becomes 8. In "run end beyond int32" start plus length is 2147483648, one more than
// int32_t holds, so the end of the run has to be worked out in a wider type.
INSTANTIATE_TEST_SUITE_P(Table, IntArrayOps, ::testing::Values(
    IntOpCase{"insert at end", {1, 3}, IntOp::InsertAndChange, 5, 1, 2, {1, 3, 5}},
    IntOpCase{"insert shifts later", {1, 7}, IntOp::InsertAndChange, 5, 1, 1, {1, 5, 8}},
    IntOpCase{"insert equal goes first", {1, 5}, IntOp::InsertAndChange, 5, 0, 1, {1, 5, 5}},
    IntOpCase{"insert negative", {1}, IntOp::InsertAndChange, -1, 1, -1, {1}},
    IntOpCase{"insert into empty", {}, IntOp::InsertAndChange, 0, 1, 0, {0}},
    IntOpCase{"delete and shift", {0, 2, 3, 6}, IntOp::DeleteAndChange, 2, 2, 3, {0, 4}},
    IntOpCase{"shift only", {0, 5}, IntOp::DeleteAndChange, 1, 2, 1, {0, 3}},
    IntOpCase{"negative run", {0, 5}, IntOp::DeleteAndChange, 1, -2, 0, {0, 5}},
    IntOpCase{"run end beyond int32", {0, INT32_MAX}, IntOp::DeleteAndChange, 1, INT32_MAX, 1, {0}},
    IntOpCase{"delete in range", {1, 3, 5}, IntOp::DeleteAll, 3, 4, 1, {1, 5}},
    IntOpCase{"delete none", {1, 3, 5}, IntOp::DeleteAll, 6, 9, 0, {1, 3, 5}},
    IntOpCase{"change from 0 includes 0", {0, 2}, IntOp::Change, 0, 1, 2, {1, 3}},
    IntOpCase{"change from 2", {0, 2, 4}, IntOp::Change, 2, -1, 2, {0, 1, 3}},
    IntOpCase{"change wraps, never traps", {INT32_MAX}, IntOp::Change, 1, 1, 1, {INT32_MIN}},
    IntOpCase{"check empty", {}, IntOp::Check, 0, 0, 0, {}},
    IntOpCase{"check found", {1, 4}, IntOp::Check, 4, 0, 1, {1, 4}},
    IntOpCase{"check none", {1, 4}, IntOp::Check, 5, 0, 0, {1, 4}}));

// A value of -1 marks an entry as deleted. RemoveDeletedValues closes the gaps and returns how
// many values remain, here 2 of 3, not how many it removed.
TEST(IntArray, ResetSetSizeAndRemoveDeleted)
{
    Zu_IntArrayBase array;
    array.Reset(3);
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), Values(array));
    *array.GetAtPtr(1) = -1;
    EXPECT_EQ(2, array.RemoveDeletedValues());
    EXPECT_EQ((std::vector<int32_t>{0, 2}), Values(array));
    EXPECT_EQ(1, array.SetSize(5));
    // Growing fills with zeros, also in the third slot, which was in use before the removal.
    EXPECT_EQ((std::vector<int32_t>{0, 2, 0, 0, 0}), Values(array));
    EXPECT_EQ(1, array.SetSize(0));
    EXPECT_EQ(0, array.GetCapacity());
    EXPECT_EQ(nullptr, array.GetData());
}

// The copy replaces the target's contents, so the seven old values must not show through. A count
// of -1 means up to the end: from index 2 of 5 that is 3 values.
TEST(IntArray, CopyRangeClipsStartAndCount)
{
    Zu_IntArrayBase other;
    Load(other, {10, 11, 12, 13, 14});
    Zu_IntArrayBase array;
    Load(array, {7, 7, 7, 7, 7, 7, 7});
    EXPECT_EQ(3, array.CopyRange(&other, 2, -1));
    EXPECT_EQ((std::vector<int32_t>{12, 13, 14}), Values(array));
    // A negative start becomes 0 without shortening the count, so -4 with a count of 2 still
    // copies two values.
    EXPECT_EQ(2, array.CopyRange(&other, -4, 2));
    EXPECT_EQ((std::vector<int32_t>{10, 11}), Values(array));
    EXPECT_EQ(1, array.CopyRange(&other, 4, 9));
    // A start beyond the end copies nothing but still empties the target, as the count below
    // shows.
    EXPECT_EQ(0, array.CopyRange(&other, 9, 1));
    EXPECT_EQ(0, array.GetCount());
    EXPECT_EQ(0, array.CopyRange(nullptr, 0, -1));
    EXPECT_EQ(2, other.CopyRange(&other, 3, -1));  // from itself: the tail moves to the front
    EXPECT_EQ((std::vector<int32_t>{13, 14}), Values(other));
}

// ---- growth and bad sizes ----

TEST(IntArray, GrowsToTwiceOrTheRequestRoundedToFour)
{
    struct Step {
        int32_t size;
        int32_t capacity;
    };
    // The new capacity is the larger of twice the old one and the request rounded up to a multiple
    // of 4. For 70 the old 32 gives 64 and the rounding 72, so 72 wins; for 73 doubling gives 144
    // against 76. A request that fits, such as 4, leaves the capacity alone.
    static const Step steps[] = {{1, 4}, {4, 4}, {5, 8}, {9, 16}, {17, 32}, {70, 72}, {73, 144}};
    Zu_IntArrayBase array;
    for (const Step& step : steps) {
        ASSERT_EQ(1, array.SetSize(step.size));
        EXPECT_EQ(step.capacity, array.GetCapacity()) << step.size;
    }
    Zu_IntArrayBase added;
    std::vector<int32_t> capacities;
    for (int i = 0; i < 17; ++i) {
        added.Add(i);
        // Records a capacity when it changes, so the list shows the steps of growth by single
        // appends: new blocks at the 1st, 5th, 9th and 17th value.
        if (capacities.empty() || capacities.back() != added.GetCapacity())
            capacities.push_back(added.GetCapacity());
    }
    EXPECT_EQ((std::vector<int32_t>{4, 8, 16, 32}), capacities);
}

TEST(IntArray, BadIndexesAndSizesChangeNothing)
{
    Zu_IntArrayBase array;
    Load(array, {1, 2, 3});
    EXPECT_EQ(-1, array.InsertAt(-1));
    EXPECT_EQ(3, array.InsertAt(99));  // beyond the count: appends
    EXPECT_EQ(0, array.RemoveAt(-1, 1));
    // The append above made the count 4, so index 4 is the first one outside. An index equal to
    // the count is refused here, though InsertAt accepts one beyond it.
    EXPECT_EQ(0, array.RemoveAt(4, 1));
    EXPECT_EQ(0, array.RemoveAt(0, 0));
    // The run is cut at the end of the array. Adding index and length directly would overflow,
    // since 1 + INT32_MAX does not fit in int32_t.
    EXPECT_EQ(1, array.RemoveAt(1, INT32_MAX));
    EXPECT_EQ((std::vector<int32_t>{1}), Values(array));
    EXPECT_EQ(nullptr, array.GetAtPtr(-1));
    EXPECT_EQ(nullptr, array.GetAtPtr(1));
    EXPECT_EQ(0, array.GetAt(INT32_MIN));
    EXPECT_EQ(0, array.SetSize(-1));
    EXPECT_EQ(0, array.SetSize(INT32_MAX));  // INT32_MAX * 4 bytes: beyond the block limit
    EXPECT_EQ((std::vector<int32_t>{1}), Values(array));

    Zu_PVOIDArrayBase pointers;
    // INT32_MAX / 8 + 1 is 268435456; at 8 bytes a pointer that makes 2147483648 bytes, one more
    // than INT32_MAX. The request is refused with no block taken, so the capacity stays 0.
    EXPECT_EQ(0, pointers.SetSize(INT32_MAX / 8 + 1));
    EXPECT_EQ(0, pointers.GetCapacity());
}

// ---- string array body ----

TEST(XStrArrayBase, SlotsShareStringsAndReleaseThem)
{
    // The reference count of text tells how many slots share it: 1 alone, 2 after the first Add, 3
    // after the copy from slot 0. Removing slot 0 brings it to 2, and cutting the array to one
    // entry releases the other slot, back to 1.
    Zu_XString text("shared");
    Zu_XStrArrayBase array;
    EXPECT_EQ(0, array.Add(text));
    EXPECT_EQ(1, array.Add(Zu_XString("b")));
    EXPECT_EQ(2, text.GetRefCount());
    EXPECT_EQ(2, array.Add(array.GetAt(0)));  // from its own slot while the slots may move
    EXPECT_EQ(3, text.GetRefCount());
    EXPECT_EQ(1, array.SetSize(6));
    EXPECT_TRUE(array.GetAt(5).IsNull());
    // Outside the array GetAt returns a reference to one shared null string, compared here by
    // address, so callers get a valid reference for a bad index too.
    EXPECT_EQ(&Zu_XString::_ZuNullString, &array.GetAt(6));
    EXPECT_EQ(&Zu_XString::_ZuNullString, &array.GetAt(-1));
    EXPECT_EQ(1, array.RemoveAt(0, 1));
    EXPECT_STREQ("b", array.GetAt(0));
    EXPECT_EQ(2, text.GetRefCount());
    EXPECT_EQ(1, array.SetSize(1));
    EXPECT_EQ(1, text.GetRefCount());
    EXPECT_EQ(0, array.RemoveAt(-1, 1));
    EXPECT_EQ(0, array.SetSize(-3));
    EXPECT_EQ(1, array.SetSize(0));
    EXPECT_EQ(0, array.GetCapacity());
}

// ---- array objects ----

template <class OBJECT>
void Fill(OBJECT& object);
// Each version of Fill adds exactly two items, a number the tests below rely on.
template <>
void Fill(Zu_IntArrayObject& object) { object.GetBody().Add(4); object.GetBody().Add(5); }
// The array stores bare addresses, and a null pointer counts as an item like any other.
template <>
void Fill(Zu_PVOIDArrayObject& object) { object.GetBody().Add(&object); object.GetBody().Add(nullptr); }
template <>
void Fill(Zu_XStrArrayObject& object) { object.GetBody().Add("x"); object.GetBody().Add("y"); }
template <>
void Fill(Zu_XStrHashArrayObject& object) { object.GetBody().AddName("x"); object.GetBody().AddName("y"); }
template <>
void Fill(Zu_NamedStrArrayObject& object)
{
    object.GetBody().AddItem("x")->m_value.Set("1");
    object.GetBody().AddItem("y");
}

template <class OBJECT>
class TypedArrayObject : public ::testing::Test {};

using ObjectTypes = ::testing::Types<Zu_IntArrayObject, Zu_PVOIDArrayObject, Zu_XStrArrayObject,
                                     Zu_XStrHashArrayObject, Zu_NamedStrArrayObject>;
// Runs each TYPED_TEST of this suite once per listed class, with TypeParam standing for that
// class.
TYPED_TEST_SUITE(TypedArrayObject, ObjectTypes);

TYPED_TEST(TypedArrayObject, TypeIdentityAndArrayProtocol)
{
    TypeParam* object = new TypeParam();
    // A new object has no references. The counted pointer in the next step becomes its owner and
    // deletes it at the end of the test.
    EXPECT_EQ(0, object->GetRefCount());
    Zu_ObjectPtr hold(object);
    const char* typeName = TypeParam::_TypeName();
    EXPECT_STREQ(typeName, object->GetTypeName());
    EXPECT_EQ(1, object->IsInstanceOf(typeName));
    EXPECT_EQ(1, object->IsInstanceOf("ArrayBase"));
    EXPECT_EQ(1, object->IsInstanceOf("Object"));
    EXPECT_EQ(0, object->IsInstanceOf("NoSuchArray"));
    EXPECT_EQ(1, object->IsInstanceOf(TypeParam::_TypeCode()));
    // The code just past that of the array base belongs to neither the object's class nor its
    // bases, so the lookup by code has to say no.
    EXPECT_EQ(0, object->IsInstanceOf(Zu_ArrayObject::_TypeCode() + 1));
    EXPECT_EQ(1, object->IsArrayObject());
    Zu_Variant result;
    EXPECT_EQ(-2, object->method_get_item(nullptr, 0, result));
    Fill(*object);
    EXPECT_EQ(2, object->GetItemCount());
    EXPECT_EQ(2, hold.GetCount());
}

// FromObject empties the target before it copies, so null, an object of another class and even the
// target itself leave it empty. The objects live on the stack and must not be given to a counted
// pointer, which would delete them.
TYPED_TEST(TypedArrayObject, FromObjectCopiesOrLeavesEmpty)
{
    TypeParam source;
    Fill(source);
    TypeParam target;
    target.FromObject(&source);
    EXPECT_EQ(2, target.GetItemCount());
    target.FromObject(&target);
    EXPECT_EQ(0, target.GetItemCount());
    // Refilled so that the null case starts from two items; otherwise an empty result would prove
    // nothing.
    target.FromObject(&source);
    target.FromObject(nullptr);
    EXPECT_EQ(0, target.GetItemCount());
    Zu_IntArrayObject ints;
    Fill(ints);
    Zu_XStrArrayObject strings;
    Fill(strings);
    target.FromObject(&source);
    // Picks a source of a class other than the one under test: the integer array, or the string
    // array when the integer array itself is tested. The cast gives both branches a common pointer
    // type.
    target.FromObject(std::is_same_v<TypeParam, Zu_IntArrayObject> ? static_cast<Zu_Object*>(&strings)
                                                                   : &ints);
    EXPECT_EQ(0, target.GetItemCount());  // another class: emptied, not misread
}

TEST(TypedArrayObject, TypeNamesAndCodes)
{
    EXPECT_STREQ("IntArray", Zu_IntArrayObject::_TypeName());
    EXPECT_STREQ("PVOIDArray", Zu_PVOIDArrayObject::_TypeName());
    EXPECT_STREQ("XStrArray", Zu_XStrArrayObject::_TypeName());
    EXPECT_STREQ("XStrHashArray", Zu_XStrHashArrayObject::_TypeName());
    EXPECT_STREQ("NamedStrArray", Zu_NamedStrArrayObject::_TypeName());
    // The type code is the address of the type name as a number, so _TypeName must return the same
    // pointer on each call.
    EXPECT_EQ(reinterpret_cast<ZuTypeCode>(Zu_IntArrayObject::_TypeName()), Zu_IntArrayObject::_TypeCode());
    EXPECT_EQ(nullptr, Zu_TraitT<void*>::_ZuNullPVOID);
}

TEST(TypedArrayObject, CopiedItemsShareStringsAndNames)
{
    Zu_NamedStrArrayObject source;
    Fill(source);
    Zu_NamedStrArrayObject target;
    target.FromObject(&source);
    EXPECT_STREQ("1", target.GetBody().Lookup("x")->m_value);
    // Equal data pointers show that the copy shares the name's characters instead of duplicating
    // them. The lookups by name work on the copy as well, and y keeps its index 1.
    EXPECT_EQ(source.GetBody().GetNameAt(0).GetDataPtr(), target.GetBody().GetNameAt(0).GetDataPtr());
    EXPECT_EQ(1, target.GetBody().FindIndex("y"));
}

// ---- handles ----

TEST(ArrayHandles, MakeTheObjectOnFirstUseAndShareItOnCopy)
{
    // An unused handle answers reads as an empty array would: count 0, no element pointer, nothing
    // found, nothing removed.
    Zu_IntArray ints;
    EXPECT_EQ(0, ints.GetCount());
    EXPECT_EQ(nullptr, ints.GetAtPtr(0));
    EXPECT_EQ(-1, ints.Find(3));
    EXPECT_EQ(0, ints.RemoveAt(0, 1));
    EXPECT_EQ(0, ints.Add(3));
    EXPECT_EQ(1, ints.Add(4));
    Zu_IntArrayObject* object = ints.GetObject();
    // The handle itself holds the single reference to the object that its first Add filled.
    EXPECT_EQ(1, object->GetRefCount());
    {
        Zu_IntArray copy(ints);
        EXPECT_EQ(object, copy.GetObject());
        EXPECT_EQ(2, object->GetRefCount());
        // Both handles point to one object, so the value added through the copy stays in ints
        // after the copy is gone. Copying a handle does not give an independent array.
        copy.Add(5);
    }
    EXPECT_EQ(1, object->GetRefCount());
    EXPECT_EQ(3, ints.GetCount());
    EXPECT_EQ(1, ints.Find(4));
    EXPECT_EQ(5, *ints.GetAtPtr(2));
    EXPECT_EQ(0, ints.RemoveAt(-1, 1));
    // The array holds 3, 4 and 5, so index 3 is already outside. Removing two from index 0 then
    // leaves just the 5.
    EXPECT_EQ(0, ints.RemoveAt(3, 1));
    EXPECT_EQ(1, ints.RemoveAt(0, 2));
    EXPECT_EQ(1, ints.GetCount());
}

TEST(ArrayHandles, StringNameAndPointerHandles)
{
    Zu_XStrArray strings;
    EXPECT_EQ(&Zu_XString::_ZuNullString, &strings.GetAt(0));
    EXPECT_EQ(0, strings.GetCount());
    EXPECT_EQ(0, strings.Add("a"));
    EXPECT_STREQ("a", strings.GetAt(0));
    EXPECT_EQ(&Zu_XString::_ZuNullString, &strings.GetAt(1));
    EXPECT_EQ(1, strings.GetCount());

    Zu_XStrHashArray names;
    EXPECT_EQ(0, names.GetCount());
    // GetObj supplies the object behind the handle, whose empty hash array already has 5 buckets.
    EXPECT_EQ(5, names.GetObj()->GetBody().GetBucketCount());
    names.GetObj()->GetBody().AddName("n");
    EXPECT_EQ(1, names.GetCount());

    // Serves only as a distinct address to store and find; its value is never read.
    int slot = 0;
    Zu_PVOIDArray pointers;
    EXPECT_EQ(nullptr, pointers.GetAt(0));
    EXPECT_EQ(-1, pointers.Find(&slot));
    EXPECT_EQ(0, pointers.Add(&slot));
    EXPECT_EQ(&slot, pointers.GetAt(0));
    EXPECT_EQ(nullptr, pointers.GetAt(1));
    EXPECT_EQ(0, pointers.Find(&slot));
    EXPECT_EQ(1, pointers.GetCount());
    // The copy shares the object, so removing the entry through shared empties pointers as well.
    Zu_PVOIDArray shared = pointers;
    EXPECT_EQ(1, shared.RemoveAt(0, 1));
    EXPECT_EQ(0, pointers.GetCount());
}

}  // namespace
