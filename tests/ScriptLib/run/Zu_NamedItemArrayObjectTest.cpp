// Zu_NamedItemArrayObject: first value kept, exact names, the bucket growth, copies and the
// array protocol (no items for scripts).
#include <gtest/gtest.h>

#include "ScriptLib/run/Zu_NamedItemArrayObject.h"
#include "object/Zu_ObjectPtr.h"

namespace {

// The cast is unchecked, so holder must already hold a named item array, which SetItem or
// GetOrCreate puts there. The raw pointer is good only while holder keeps the object.
Zu_NamedItemArrayObject* Array(Zu_ObjectPtr& holder)
{
    return static_cast<Zu_NamedItemArrayObject*>(holder.GetPtr());
}

TEST(NamedItemArray, NameKeepsItsFirstValue)
{
    Zu_ObjectPtr holder;
    // SetItem fills the empty holder itself and returns the new name's index. A refused name gives
    // -1 and uses up no index: after "a" at 0 and its refused repeat, "A" still gets 1.
    EXPECT_EQ(0, Zu_NamedItemArrayObject::SetItem(holder, Zu_XString("a"), 2));
    ASSERT_TRUE(holder);
    // The holder has the sole reference; a second one left over from creation would leak the
    // array.
    EXPECT_EQ(1, holder->GetRefCount());
    EXPECT_EQ(-1, Zu_NamedItemArrayObject::SetItem(holder, Zu_XString("a"), 1));
    EXPECT_EQ(1, Zu_NamedItemArrayObject::SetItem(holder, Zu_XString("A"), 1));  // case matters
    EXPECT_EQ(2, Zu_NamedItemArrayObject::SetItem(holder, Zu_XString(), 7));
    EXPECT_EQ(-1, Zu_NamedItemArrayObject::SetItem(holder, Zu_XString(""), 8));  // null is ""
    int32_t value = 0;
    ASSERT_TRUE(Array(holder)->Lookup(Zu_XString("a"), value));
    EXPECT_EQ(2, value);
    ASSERT_TRUE(Array(holder)->Lookup(Zu_XString(""), value));
    EXPECT_EQ(7, value);
    EXPECT_FALSE(Array(holder)->Lookup(Zu_XString("b"), value));
    // AddName continues the same numbering: "a", "A" and the empty name hold 0 to 2, so "b" gets
    // 3.
    EXPECT_EQ(3, Array(holder)->AddName(Zu_XString("b")));
    ASSERT_TRUE(Array(holder)->Lookup(Zu_XString("b"), value));
    EXPECT_EQ(-1, value);  // added by name only
    EXPECT_EQ(4, Array(holder)->GetItemCount());
}

TEST(NamedItemArray, SeventhNameRehashesTheBuckets)
{
    Zu_ObjectPtr holder;
    Zu_NamedItemArrayObject* array = Zu_NamedItemArrayObject::GetOrCreate(holder);
    ASSERT_NE(nullptr, array);
    EXPECT_EQ(array, Zu_NamedItemArrayObject::GetOrCreate(holder));
    const char* names[] = {"n0", "n1", "n2", "n3", "n4", "n5", "n6"};
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(i, array->AddName(Zu_XString(names[i])));
    // Six names in five buckets means at least one bucket is shared, and that alone does not
    // trigger growth.
    EXPECT_EQ(5, array->GetBody().GetBucketCount());
    ASSERT_EQ(6, array->AddName(Zu_XString(names[6])));
    EXPECT_EQ(11, array->GetBody().GetBucketCount());
    int32_t value = 0;
    // Names added before the growth must still be found, since each may now belong to another
    // bucket.
    for (const char* name : names)
        EXPECT_TRUE(array->Lookup(Zu_XString(name), value)) << name;
    array->RemoveAll();
    EXPECT_EQ(0, array->GetItemCount());
    // Removing everything also drops the grown table of 11 buckets back to the starting size.
    EXPECT_EQ(5, array->GetBody().GetBucketCount());
}

TEST(NamedItemArray, CopiesAndAnswersAsAnArrayWithoutItems)
{
    Zu_ObjectPtr a, b;
    Zu_NamedItemArrayObject::SetItem(a, Zu_XString("x"), 1);
    Zu_NamedItemArrayObject::SetItem(a, Zu_XString("y"), 2);
    Zu_NamedItemArrayObject::SetItem(b, Zu_XString("z"), 3);
    // The copy replaces what b held instead of merging: "z" disappears, and "y" keeps the index 1
    // it had in a.
    b->FromObject(a.GetPtr());
    int32_t value = 0;
    EXPECT_FALSE(Array(b)->Lookup(Zu_XString("z"), value));
    ASSERT_TRUE(Array(b)->Lookup(Zu_XString("y"), value));
    EXPECT_EQ(2, value);
    EXPECT_STREQ("y", static_cast<const char*>(Array(b)->GetBody().GetNameAt(1)));

    EXPECT_STREQ("NamedItemArray", a->GetTypeName());
    EXPECT_EQ(1, a->IsInstanceOf("NamedItemArray"));
    EXPECT_EQ(1, a->IsInstanceOf("ArrayBase"));
    EXPECT_EQ(1, a->IsInstanceOf(Zu_ArrayObject::_TypeCode()));
    // Index 0 is in use by "x", yet both calls refuse it with -2, so the refusal is not a range
    // check.
    Zu_Variant index(0), result;
    EXPECT_EQ(-2, Array(a)->method_get_item(&index, 1, result));
    EXPECT_EQ(-2, Array(a)->method_set_item(&index, 1, result));
}

}  // namespace
