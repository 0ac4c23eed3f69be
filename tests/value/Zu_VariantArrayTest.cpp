// Zu_VariantArrayTest: block growth and edits at the edges, copies and sharing, the handle, the
// variant's array setters and the script members with their statuses.
#include "value/Zu_VariantArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Zu_ArrayGrowth.h"

namespace {

// Counts its deletions so that tests can see references dropped.
class Probe : public Zu_Object {
public:
    explicit Probe(int* deleted) : m_deleted(deleted) {}
    ~Probe() override { ++*m_deleted; }

private:
    // Borrowed, not owned: the counter has to outlive the probe, so the tests declare it outside
    // the scope that drops the last reference.
    int* m_deleted;
};

// An array of the given INT32 values.
void Fill(Zu_VariantArrayBase& block, std::initializer_list<int32_t> values)
{
    for (int32_t v : values)
        block.Add(Zu_Variant(v));
}

// Flattens the elements to plain ints for comparison. Every type but EMPTY is read through intVal
// unchecked, so use it only on INT32 elements, and keep -99 out of the test data because it stands
// for EMPTY here.
std::vector<int32_t> Values(const Zu_VariantArrayBase& block)
{
    std::vector<int32_t> out;
    for (int32_t i = 0; i < block.GetCount(); ++i)
        out.push_back(block.GetAt(i)->GetType() == ZU_VT_EMPTY ? -99 : block.GetAt(i)->m_val.intVal);
    return out;
}

// A script call of one member through the class's method map.
int32_t Call(Zu_VariantArrayObject& array, const char* name, std::vector<Zu_Variant> args,
             Zu_Variant& result)
{
    // The lookup goes by script name, so a misspelt name in a test shows up as a null row.
    // ASSERT_NE can't be used in a function that returns a value, hence the explicit return of
    // -999, which matches neither status the cases expect (0 or -1).
    _MAP_OBJMETHOD_INFO* row = array.FindObjMethodInfo(name);
    EXPECT_NE(nullptr, row) << name;
    if (!row)
        return -999;
    // The handler gets the real argument count and decides itself whether it suits; for an empty
    // list data() may be null, with a count of 0.
    return row->info.handler(&array, args.data(), int(args.size()), result);
}

}  // namespace

// ---- block ----

TEST(VariantArrayBlock, GrowthFollowsTheRule)
{
    Zu_VariantArrayBase block;
    // An unused block has no capacity. The first Add brings it to 4, elements two to four fit in
    // that, and the fifth moves it to 8.
    EXPECT_EQ(0, block.GetCapacity());
    EXPECT_EQ(0, block.Add(Zu_Variant(1)));
    EXPECT_EQ(4, block.GetCapacity());
    Fill(block, {2, 3, 4});
    EXPECT_EQ(4, block.GetCapacity());
    EXPECT_EQ(4, block.Add(Zu_Variant(5)));
    EXPECT_EQ(8, block.GetCapacity());

    struct SizeCase { int32_t n; int32_t capacity; };
    for (const SizeCase& c : {SizeCase{5, 8}, SizeCase{9, 12}, SizeCase{1, 4}, SizeCase{4, 4}}) {
        // A new block for each case, so that the capacity follows from the requested size alone
        // and not from earlier growth. In these cases it is the size rounded up to a multiple of
        // four: 5 gives 8, 9 gives 12, while 4 stays 4.
        Zu_VariantArrayBase sized;
        EXPECT_EQ(1, sized.SetSize(c.n)) << c.n;
        EXPECT_EQ(c.capacity, sized.GetCapacity()) << c.n;
        EXPECT_EQ(c.n, sized.GetCount()) << c.n;
        for (int32_t i = 0; i < c.n; ++i)
            EXPECT_EQ(ZU_VT_EMPTY, sized.GetAt(i)->GetType());
    }
}

TEST(VariantArrayBlock, RefusesSizesItCannotHold)
{
    Zu_VariantArrayBase block;
    Fill(block, {1, 2});
    // A refused size returns 0 and must leave count and elements as they were. All three refusals
    // run on the same block, so the single comparison at the end covers each of them.
    EXPECT_EQ(0, block.SetSize(-1));
    EXPECT_EQ(0, block.SetSize(ZuMaxArrayItems(sizeof(Zu_Variant)) + 1));
    EXPECT_EQ(0, block.SetSize(INT32_MAX));
    EXPECT_EQ((std::vector<int32_t>{1, 2}), Values(block));
}

TEST(VariantArrayBlock, GetAtOutsideTheElementsIsNull)
{
    Zu_VariantArrayBase block;
    EXPECT_EQ(nullptr, block.GetAt(0));
    Fill(block, {1, 2, 3});
    // With three elements the capacity is 4, so index 3 lies inside the allocated block but is not
    // an element. The bound is therefore the count, not the capacity.
    for (int32_t i : {-1, 3, 4, INT32_MIN, INT32_MAX})
        EXPECT_EQ(nullptr, block.GetAt(i)) << i;
    EXPECT_NE(nullptr, block.GetAt(2));
}

struct InsertCase {
    int32_t index;
    // The index InsertAt returns, which differs from the requested one when that was out of range.
    int32_t opened;
    std::vector<int32_t> after;  // -99: the opened EMPTY element
};

class VariantArrayInsert : public ::testing::TestWithParam<InsertCase> {};

TEST_P(VariantArrayInsert, OpensOneEmptyElement)
{
    const InsertCase& c = GetParam();
    Zu_VariantArrayBase block;
    Fill(block, {10, 11, 12});
    // The index is clamped to 0..count, so callers must store at the returned position and not at
    // the one they asked for: with three elements a request for 10 opens position 3.
    EXPECT_EQ(c.opened, block.InsertAt(c.index)) << c.index;
    EXPECT_EQ(c.after, Values(block)) << c.index;
}

INSTANTIATE_TEST_SUITE_P(Edges, VariantArrayInsert, ::testing::Values(
    InsertCase{0, 0, {-99, 10, 11, 12}},
    InsertCase{1, 1, {10, -99, 11, 12}},
    InsertCase{3, 3, {10, 11, 12, -99}},
    InsertCase{10, 3, {10, 11, 12, -99}},          // beyond the end appends
    InsertCase{INT32_MAX, 3, {10, 11, 12, -99}},
    InsertCase{-1, 0, {-99, 10, 11, 12}},          // before the first opens at 0
    InsertCase{INT32_MIN, 0, {-99, 10, 11, 12}}));

struct RemoveCase {
    int32_t index;
    int32_t n;
    // A status, not a number of elements: removing from index 1 with n = 5 takes two elements and
    // still returns 1.
    int32_t removed;
    std::vector<int32_t> after;
};

class VariantArrayRemove : public ::testing::TestWithParam<RemoveCase> {};

TEST_P(VariantArrayRemove, RemovesWithinTheElementsOnly)
{
    const RemoveCase& c = GetParam();
    Zu_VariantArrayBase block;
    Fill(block, {10, 11, 12});
    EXPECT_EQ(c.removed, block.RemoveAt(c.index, c.n)) << c.index << "," << c.n;
    EXPECT_EQ(c.after, Values(block)) << c.index << "," << c.n;
}

// The two ends are treated differently. A count that runs past the end is cut, but a negative
// index is refused and not clamped as InsertAt does: index -1 with n = 2 leaves element 0 in
// place. A count of zero or less removes nothing and returns 0.
INSTANTIATE_TEST_SUITE_P(Edges, VariantArrayRemove, ::testing::Values(
    RemoveCase{0, 1, 1, {11, 12}},
    RemoveCase{2, 1, 1, {10, 11}},
    RemoveCase{1, 5, 1, {10}},                     // cut to the end
    RemoveCase{0, 3, 1, {}},
    RemoveCase{1, INT32_MAX, 1, {10}},             // i + n beyond int32
    RemoveCase{3, 1, 0, {10, 11, 12}},
    RemoveCase{1, 0, 0, {10, 11, 12}},
    RemoveCase{1, -2, 0, {10, 11, 12}},
    RemoveCase{-1, 2, 0, {10, 11, 12}},
    RemoveCase{INT32_MIN, INT32_MAX, 0, {10, 11, 12}}));

TEST(VariantArrayBlock, TruncateAndRemoveAll)
{
    Zu_VariantArrayBase block;
    Fill(block, {1, 2, 3, 4, 5});
    // A size above the count is accepted but does not grow the array; the call can only shorten
    // it.
    EXPECT_EQ(1, block.Truncate(7));
    EXPECT_EQ(5, block.GetCount());
    EXPECT_EQ(1, block.Truncate(2));
    EXPECT_EQ((std::vector<int32_t>{1, 2}), Values(block));
    EXPECT_EQ(8, block.GetCapacity());  // truncating keeps the block
    // A negative size counts as zero and empties the array.
    EXPECT_EQ(1, block.Truncate(-3));
    EXPECT_EQ(0, block.GetCount());
    Fill(block, {1});
    EXPECT_EQ(1, block.RemoveAll());
    // Unlike Truncate, RemoveAll also gives up the block, so the capacity drops to 0.
    EXPECT_EQ(0, block.GetCapacity());
    EXPECT_EQ(nullptr, block.GetAt(0));
}

TEST(VariantArrayBlock, ElementsKeepTheirReferencesAcrossMovesAndRelease)
{
    int deleted = 0;
    Zu_XString text("shared", -1);
    {
        Zu_VariantArrayBase block;
        Probe* probe = new Probe(&deleted);
        block.Add(Zu_Variant(probe));
        block.Add(Zu_Variant(text));
        // The temporary variant is gone by now, so the block holds the only reference to the
        // probe. The text has two, one from the local string and one from the element.
        EXPECT_EQ(1, probe->GetRefCount());
        EXPECT_EQ(2, text.GetRefCount());
        for (int i = 0; i < 20; ++i)
            block.InsertAt(0);  // grows and shifts as bytes
        // Moving elements must neither take nor drop references. An extra one would keep the probe
        // alive for good, a missing one would delete it while the block still points to it.
        EXPECT_EQ(1, probe->GetRefCount());
        EXPECT_EQ(2, text.GetRefCount());
        // Twenty insertions at 0 pushed the probe from position 0 to 20; removing the twenty
        // opened elements brings it back to 0.
        EXPECT_EQ(probe, block.GetAt(20)->m_val.objVal);
        EXPECT_EQ(1, block.RemoveAt(0, 20));
        EXPECT_EQ(1, probe->GetRefCount());
        // Drops the last reference, so the probe pointer must not be used after this line.
        block.RemoveAt(0, 1);
        EXPECT_EQ(1, deleted);
    }
    EXPECT_EQ(1, text.GetRefCount());  // the destructor released the last element
}

TEST(VariantArrayBlock, AddOfItsOwnElementSurvivesGrowth)
{
    Zu_VariantArrayBase block;
    block.Add(Zu_Variant("first", -1));
    Fill(block, {2, 3, 4});
    // The test only means something if the block is full here: with room to spare, the next Add
    // would not have to move it.
    ASSERT_EQ(4, block.GetCapacity());
    EXPECT_EQ(4, block.Add(*block.GetAt(0)));  // the block moves while the value is read
    EXPECT_STREQ("first", static_cast<const char*>(block.GetAt(4)->m_val.strVal));
    EXPECT_EQ(2, block.GetAt(0)->m_val.strVal.GetRefCount());  // both elements share the text
}

TEST(VariantArrayBlock, AddResolvesAReference)
{
    Zu_Variant target(7);
    Zu_Variant ref;
    ref.SetReference(&target);
    Zu_VariantArrayBase block;
    block.Add(ref);
    // The element holds the value 7 itself, not a BYREF to target, so it does not depend on how
    // long target lives.
    EXPECT_EQ(ZU_VT_INT32, block.GetAt(0)->GetType());
    EXPECT_EQ(7, block.GetAt(0)->m_val.intVal);
}

struct CopyCase {
    int32_t start;
    // -1 means up to the end of the source.
    int32_t n;
    // The number of elements copied, which is also what CopyRange returns; 0 when the range is
    // empty.
    int32_t copied;
    std::vector<int32_t> after;
};

class VariantArrayCopyRange : public ::testing::TestWithParam<CopyCase> {};

TEST_P(VariantArrayCopyRange, CopiesWithinTheSource)
{
    const CopyCase& c = GetParam();
    Zu_VariantArrayBase source;
    Fill(source, {10, 11, 12, 13});
    // An empty, a short and a long target must all end up with the same elements, because the old
    // content is replaced and not appended to. This holds for an empty range too: it leaves the
    // target empty. The fill values 0, -1, -2 and so on do not occur in the source, so a leftover
    // would show.
    for (int32_t targetSize : {0, 2, 6}) {
        Zu_VariantArrayBase target;
        for (int32_t i = 0; i < targetSize; ++i)
            target.Add(Zu_Variant(-i));
        EXPECT_EQ(c.copied, target.CopyRange(source, c.start, c.n)) << c.start << "," << c.n;
        EXPECT_EQ(c.after, Values(target)) << c.start << "," << c.n << " from " << targetSize;
    }
    // The source itself as the source: the range is read before anything is released.
    EXPECT_EQ(c.copied, source.CopyRange(source, c.start, c.n));
    // The self copy has to come after the loop, since it cuts the source down to the copied range.
    EXPECT_EQ(c.after, Values(source));
}

// A start below zero moves to 0 without shortening the count: start -5 with n = 2 still copies two
// elements, 10 and 11. The last case has a start and a count whose sum does not fit in int32.
INSTANTIATE_TEST_SUITE_P(Edges, VariantArrayCopyRange, ::testing::Values(
    CopyCase{0, -1, 4, {10, 11, 12, 13}},
    CopyCase{1, 2, 2, {11, 12}},
    CopyCase{2, 10, 2, {12, 13}},                  // cut to the source's end
    CopyCase{3, -1, 1, {13}},
    CopyCase{4, -1, 0, {}},
    CopyCase{9, 2, 0, {}},                         // start beyond the end
    CopyCase{-5, 2, 2, {10, 11}},                  // start before the first
    CopyCase{1, 0, 0, {}},
    CopyCase{INT32_MAX, INT32_MAX, 0, {}}));

// ---- object and FromObject ----

TEST(VariantArrayObject, TypeIdentity)
{
    Zu_VariantArrayObject array;
    EXPECT_STREQ("VariantArray", array.GetTypeName());
    // The name check accepts the class itself and its bases up to Object, but not another array
    // class; the type code check accepts the own and the base code alike.
    EXPECT_EQ(1, array.IsInstanceOf("VariantArray"));
    EXPECT_EQ(1, array.IsInstanceOf("ArrayBase"));
    EXPECT_EQ(1, array.IsInstanceOf("Object"));
    EXPECT_EQ(0, array.IsInstanceOf("ObjectArray"));
    EXPECT_EQ(1, array.IsInstanceOf(Zu_VariantArrayObject::_TypeCode()));
    EXPECT_EQ(1, array.IsInstanceOf(Zu_ArrayObject::_TypeCode()));
    EXPECT_EQ(1, array.IsArrayObject());
}

TEST(VariantArrayObject, FromObjectNullSelfAndOther)
{
    Zu_VariantArrayObject a;
    Zu_VariantArrayObject b;
    b.GetBody().Add(Zu_Variant("text", -1));
    b.GetBody().Add(Zu_Variant(5));

    Fill(a.GetBody(), {1, 2});
    a.FromObject(nullptr);
    EXPECT_EQ(0, a.GetCount());
    Fill(a.GetBody(), {1, 2});
    // Passing the array itself empties it, just as null does. This differs from CopyRange, which
    // keeps the requested range when source and target are the same.
    a.FromObject(&a);
    EXPECT_EQ(0, a.GetCount());
    Fill(a.GetBody(), {1, 2, 3});
    a.FromObject(&b);
    // Stops the test here on a wrong count, because the lines below dereference the elements.
    ASSERT_EQ(2, a.GetCount());
    // Strings are shared, not copied.
    EXPECT_EQ(static_cast<const char*>(b.GetAt(0)->m_val.strVal),
              static_cast<const char*>(a.GetAt(0)->m_val.strVal));
    EXPECT_EQ(5, a.GetAt(1)->m_val.intVal);
    EXPECT_EQ(2, b.GetCount());
}

TEST(VariantArrayObject, EnumeratesPositions)
{
    Zu_VariantArrayObject array;
    Fill(array.GetBody(), {1, 2});
    Zu_XString name;
    // The caller passes in the previous position, starting from -1, and gets the next one back
    // with its decimal name. Two elements give 0, then 1, then -2 for the end, which cannot be
    // confused with the start value -1.
    EXPECT_EQ(0, array.GetNextEnumerable(-1, name, 0));
    EXPECT_STREQ("0", static_cast<const char*>(name));
    EXPECT_EQ(1, array.GetNextEnumerable(0, name, 0));
    EXPECT_STREQ("1", static_cast<const char*>(name));
    EXPECT_EQ(-2, array.GetNextEnumerable(1, name, 0));
    // At the end the name is cleared, so the last one does not linger.
    EXPECT_TRUE(name.IsEmpty());
    // Positions that no enumeration produces also end it. INT32_MAX matters because adding one to
    // it would overflow.
    EXPECT_EQ(-2, array.GetNextEnumerable(-5, name, 0));
    EXPECT_EQ(-2, array.GetNextEnumerable(INT32_MAX, name, 0));
}

// ---- handle and variant ----

TEST(VariantArrayHandle, MakesItsObjectOnFirstUse)
{
    Zu_VariantArray unused;
    EXPECT_EQ(nullptr, unused.GetAt(0));
    // Checked after GetAt to show that reading from an unused handle creates no object.
    EXPECT_EQ(nullptr, unused.GetHeldObject());
    EXPECT_EQ(0, unused.GetCount());

    Zu_VariantArray handle;
    // Reserve creates real EMPTY elements and returns the count; it does not merely set capacity
    // aside. That is why the Add further down lands at index 3 and not at 0.
    EXPECT_EQ(3, handle.Reserve(3));
    ASSERT_NE(nullptr, handle.GetHeldObject());
    EXPECT_EQ(1, handle.GetHeldObject()->GetRefCount());
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(ZU_VT_EMPTY, handle.GetAt(i)->GetType());
    EXPECT_EQ(3, handle.Reserve(2));  // never shrinks
    EXPECT_EQ(3, handle.Add(Zu_Variant(9)));

    Zu_VariantArray copy = handle;  // copies share the object
    EXPECT_EQ(handle.GetHeldObject(), copy.GetHeldObject());
    EXPECT_EQ(2, handle.GetHeldObject()->GetRefCount());

    Zu_VariantArray added;
    EXPECT_EQ(0, added.Add(Zu_Variant(1)));
    EXPECT_EQ(1, added.GetCount());
}

TEST(VariantArrayHandle, VariantHoldsTheArray)
{
    Zu_VariantArray handle;
    handle.Add(Zu_Variant(1));
    // A borrowed pointer that adds no reference. It stays valid for the whole test because handle
    // outlives the inner scope.
    Zu_VariantArrayObject* object = handle.GetHeldObject();
    {
        Zu_Variant v;
        v.SetAttribute(ZU_ATTR_READONLY);
        v.Set(handle);
        EXPECT_EQ(ZU_VT_ARRAY, v.GetType());
        EXPECT_EQ(ZU_ATTR_READONLY, v.GetAttribute());  // write-through keeps the attribute
        EXPECT_EQ(object, v.m_val.objVal);
        EXPECT_EQ(2, object->GetRefCount());
        v.Set(handle);  // already held: nothing changes
        EXPECT_EQ(2, object->GetRefCount());

        Zu_Variant target;
        Zu_Variant ref;
        ref.SetReference(&target);
        ref.Set(handle);  // through the reference
        EXPECT_EQ(ZU_VT_BYREF, ref.GetType());
        EXPECT_EQ(ZU_VT_ARRAY, target.GetType());
        // The references come from handle, v and target. The BYREF variant takes none of its own.
        EXPECT_EQ(3, object->GetRefCount());

        Zu_Variant assigned;
        assigned.SetAttribute(ZU_ATTR_READONLY);
        assigned.AssignArray(handle);
        // AssignArray replaces the whole variant, attribute included, whereas Set above kept
        // READONLY.
        EXPECT_EQ(0, assigned.GetAttribute());
        EXPECT_EQ(4, object->GetRefCount());

        // An object stored by SetObjectValue is recognised by its type code.
        Zu_Variant raw;
        raw.SetObjectValue(object, 1);
        EXPECT_EQ(ZU_VT_ARRAY, raw.GetType());
        EXPECT_EQ(0, raw.GetOwnedChild());
    }
    // The variants of the inner scope have given back what they took, and only the handle's
    // reference is left.
    EXPECT_EQ(1, object->GetRefCount());

    Zu_VariantArray empty;
    Zu_Variant v;
    v.Set(empty);  // the type is stored even without an object
    EXPECT_EQ(ZU_VT_ARRAY, v.GetType());
    // A type of ARRAY therefore does not guarantee an object; code that tests the type still has
    // to check the pointer.
    EXPECT_EQ(nullptr, v.m_val.objVal);
}

TEST(VariantArrayHandle, LastReferenceDeletesTheArrayAndItsElements)
{
    int deleted = 0;
    {
        Zu_VariantArray handle;
        handle.Add(Zu_Variant(new Probe(&deleted)));
        Zu_Variant v;
        // Three holders share the array: handle, v and other. Only when the last of them goes is
        // the array deleted, and with it the element that holds the probe. A count of exactly 1
        // also rules out a second deletion.
        v.Set(handle);
        Zu_VariantArray other = handle;
        (void)other;
    }
    EXPECT_EQ(1, deleted);
}

// ---- script members ----

TEST(VariantArrayScript, MapRows)
{
    Zu_VariantArrayObject array;
    _MAP_OBJPROP_INFO* length = array.FindObjPropInfo("length");
    ASSERT_NE(nullptr, length);
    EXPECT_EQ(101, length->info.id);
    EXPECT_NE(nullptr, length->info.getter);
    EXPECT_EQ(nullptr, length->info.setter);  // read-only: assignment is refused

    struct RowCase { const char* name; int32_t id; int32_t argc; const char* usage; };
    // Listed in map order, since the loop compares by index. The argc column is not the number of
    // arguments the handlers insist on: set_item carries 0 and insert 1, yet both return -1 when
    // called with a single argument.
    const RowCase rows[] = {
        {"get_item", 1, 0, "get_item(idx)"}, {"set_item", 1, 0, "set_item(idx, value)"},
        {"clear", 1, 0, "clear()"},          {"add", 1, 1, "add(value)"},
        {"insert", 2, 1, "insert(idx, value)"}, {"delete", 1, 1, "delete(idx)"},
    };
    // Has to match before the loop, which indexes rows with the same counter.
    ASSERT_EQ(6, array.GetObjMethodMapCount());
    for (int i = 0; i < 6; ++i) {
        _MAP_OBJMETHOD_INFO* row = array.GetObjMethodInfo(i);
        ASSERT_NE(nullptr, row);
        EXPECT_STREQ(rows[i].name, row->name);
        EXPECT_EQ(rows[i].id, row->info.id) << rows[i].name;
        EXPECT_EQ(rows[i].argc, row->info.argCount) << rows[i].name;
        EXPECT_STREQ(rows[i].usage, row->info.usage) << rows[i].name;
        EXPECT_EQ(0, row->info.accessFlags) << rows[i].name;
    }
    EXPECT_EQ(nullptr, array.GetObjMethodInfo(6));
    EXPECT_EQ(nullptr, array.GetObjMethodInfo(-1));
    EXPECT_EQ(nullptr, array.FindObjMethodInfo("nothing"));

    Fill(array.GetBody(), {1, 2, 3});
    Zu_Variant out;
    // The getter reports success as 0 and delivers the length through out.
    EXPECT_EQ(0, length->info.getter(&array, out));
    EXPECT_EQ(ZU_VT_INT32, out.GetType());
    EXPECT_EQ(3, out.m_val.intVal);
}

// A derived array that replaces get_item: the map row reaches it through the virtual slot.
class CountingArray : public Zu_VariantArrayObject {
public:
    int32_t method_get_item(const Zu_Variant*, int, Zu_Variant& result) override
    {
        // 77 cannot come from the array, which is empty in the test, so seeing it proves that the
        // override ran.
        result.Set(int32_t(77));
        return 0;
    }
};

TEST(VariantArrayScript, ItemAccessGoesThroughTheVirtualSlots)
{
    CountingArray array;
    Zu_Variant result;
    // CountingArray declares no method map of its own, so this is the inherited row. Its handler
    // must call method_get_item virtually; a call bound to the base class would bypass the
    // override.
    _MAP_OBJMETHOD_INFO* row = array.FindObjMethodInfo("get_item");
    ASSERT_NE(nullptr, row);
    Zu_Variant arg(0);
    EXPECT_EQ(0, row->info.handler(&array, &arg, 1, result));
    EXPECT_EQ(77, result.m_val.intVal);
}

struct ScriptCase {
    const char* name;
    std::vector<Zu_Variant> args;
    int32_t status;
    uint8_t resultType;    // ZU_VT_NULL: the result stays as it was (a marker NULL)
    int32_t resultValue;
    std::vector<int32_t> after;
};

class VariantArrayScriptCall : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(VariantArrayScriptCall, GivesStatusResultAndElements)
{
    const ScriptCase& c = GetParam();
    Zu_VariantArrayObject array;
    Fill(array.GetBody(), {10, 11, 12});
    Zu_Variant result;
    result.AssignNull();  // marker: a handler that leaves the result keeps it NULL
    EXPECT_EQ(c.status, Call(array, c.name, c.args, result)) << c.name;
    EXPECT_EQ(c.resultType, result.GetType()) << c.name;
    // Both types are compared through intVal; for the others only the type is checked.
    if (c.resultType == ZU_VT_INT32 || c.resultType == ZU_VT_BOOLEAN) {
        EXPECT_EQ(c.resultValue, result.m_val.intVal) << c.name;
    }
    // Compared on failures as well: a call refused with -1 must leave the elements untouched.
    EXPECT_EQ(c.after, Values(array.GetBody())) << c.name;
}

using V = Zu_Variant;

// Only a wrong number of arguments gives -1; an index outside the elements is still status 0.
// There get_item yields EMPTY, set_item does nothing, even at index 3 where it could append, and
// delete yields false. Insert clamps its index and returns the real one. Delete takes an optional
// count, 1 by default, so (1, 5) removes 11 and 12. Clear ignores its arguments, and a string
// index such as "2" is converted.
INSTANTIATE_TEST_SUITE_P(Members, VariantArrayScriptCall, ::testing::Values(
    ScriptCase{"get_item", {V(1)}, 0, ZU_VT_INT32, 11, {10, 11, 12}},
    ScriptCase{"get_item", {V("2", -1)}, 0, ZU_VT_INT32, 12, {10, 11, 12}},
    ScriptCase{"get_item", {V(5)}, 0, ZU_VT_EMPTY, 0, {10, 11, 12}},
    ScriptCase{"get_item", {V(-1)}, 0, ZU_VT_EMPTY, 0, {10, 11, 12}},
    ScriptCase{"get_item", {}, -1, ZU_VT_NULL, 0, {10, 11, 12}},
    ScriptCase{"get_item", {V(1), V(2)}, -1, ZU_VT_NULL, 0, {10, 11, 12}},
    ScriptCase{"set_item", {V(0), V(7)}, 0, ZU_VT_NULL, 0, {7, 11, 12}},
    ScriptCase{"set_item", {V(3), V(7)}, 0, ZU_VT_NULL, 0, {10, 11, 12}},
    ScriptCase{"set_item", {V(-1), V(7)}, 0, ZU_VT_NULL, 0, {10, 11, 12}},
    ScriptCase{"set_item", {V(0)}, -1, ZU_VT_NULL, 0, {10, 11, 12}},
    ScriptCase{"clear", {}, 0, ZU_VT_NULL, 0, {}},
    ScriptCase{"clear", {V(1), V(2)}, 0, ZU_VT_NULL, 0, {}},
    ScriptCase{"add", {V(13)}, 0, ZU_VT_INT32, 3, {10, 11, 12, 13}},
    ScriptCase{"add", {}, -1, ZU_VT_NULL, 0, {10, 11, 12}},
    ScriptCase{"add", {V(1), V(2)}, -1, ZU_VT_NULL, 0, {10, 11, 12}},
    ScriptCase{"insert", {V(10), V(9)}, 0, ZU_VT_INT32, 3, {10, 11, 12, 9}},
    ScriptCase{"insert", {V(1), V(9)}, 0, ZU_VT_INT32, 1, {10, 9, 11, 12}},
    ScriptCase{"insert", {V(0), V(9)}, 0, ZU_VT_INT32, 0, {9, 10, 11, 12}},
    ScriptCase{"insert", {V(-4), V(9)}, 0, ZU_VT_INT32, 0, {9, 10, 11, 12}},
    ScriptCase{"insert", {V(1)}, -1, ZU_VT_NULL, 0, {10, 11, 12}},
    ScriptCase{"delete", {V(1), V(5)}, 0, ZU_VT_BOOLEAN, 1, {10}},
    ScriptCase{"delete", {V(1)}, 0, ZU_VT_BOOLEAN, 1, {10, 12}},
    ScriptCase{"delete", {V(3)}, 0, ZU_VT_BOOLEAN, 0, {10, 11, 12}},
    ScriptCase{"delete", {V(-1)}, 0, ZU_VT_BOOLEAN, 0, {10, 11, 12}},
    ScriptCase{"delete", {V(0), V(0)}, 0, ZU_VT_BOOLEAN, 0, {10, 11, 12}},
    ScriptCase{"delete", {V(0), V(INT32_MAX)}, 0, ZU_VT_BOOLEAN, 1, {}},
    ScriptCase{"delete", {}, -1, ZU_VT_NULL, 0, {10, 11, 12}},
    ScriptCase{"delete", {V(0), V(1), V(2)}, -1, ZU_VT_NULL, 0, {10, 11, 12}}));

TEST(VariantArrayScript, ItemsAreCopiesThroughReferences)
{
    Zu_VariantArrayObject array;
    Fill(array.GetBody(), {10, 11});
    Zu_Variant target(42);
    Zu_Variant ref;
    ref.SetReference(&target);
    Zu_Variant result;
    EXPECT_EQ(0, Call(array, "set_item", {V(0), ref}, result));
    // The reference was resolved on the way in: the element is a plain INT32 and no longer follows
    // target.
    EXPECT_EQ(ZU_VT_INT32, array.GetAt(0)->GetType());
    EXPECT_EQ(42, array.GetAt(0)->m_val.intVal);
    // insert of an element of the array itself: the value is read before the block moves.
    Fill(array.GetBody(), {12, 13});
    // The array now holds 42, 11, 12, 13 and is full, so the insertion has to move the block.
    ASSERT_EQ(4, array.GetBody().GetCapacity());
    Zu_Variant element;
    // Refers straight to the slot that holds 13. Inserting at 0 relocates and shifts that slot, so
    // a value read afterwards would come from a stale address. Read in time, 13 appears both at
    // the front and at the end.
    element.SetReference(array.GetAt(3));
    EXPECT_EQ(0, Call(array, "insert", {V(0), element}, result));
    EXPECT_EQ((std::vector<int32_t>{13, 42, 11, 12, 13}), Values(array.GetBody()));
}
