// Zu_ObjectArrayTest: the counted-pointer array at its edges, "ObjectArray" item access by
// position and name, text forms, teardown, the object hash array and their script statuses.
#include "object/Zu_ObjectArray.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "foundation/Zu_Status.h"
#include "object/Zu_XmlDoc.h"
#include "value/Zu_Variant.h"

namespace {

// A named object that logs its hooks and its deletion.
class Named : public Zu_Object {
public:
    // The log is borrowed and has to outlive the object, because the destructor still writes to
    // it; with a null log the hooks run silently. Passing false for hasText makes an object that
    // has a name but refuses to give a text.
    Named(const char* name, std::vector<std::string>* log = nullptr, bool hasText = true)
        : m_name(name, -1), m_log(log), m_hasText(hasText) {}
    ~Named() override { Log("deleted"); }

    const char* GetTypeName() const override { return "Named"; }
    const char* GetName() const override { return m_name; }
    // On success this replaces the content of out instead of appending. The text tests expect
    // "pre:" to survive, so an array must not hand its own half-built output straight to an item.
    int ConvToString(Zu_XString& out) const override
    {
        if (!m_hasText)
            return 0;
        out = m_name;
        return 1;
    }
    // The two cases are logged differently so that being detached shows up as "parent:null". The
    // expected logs below hold no plain "parent" entry, which also pins down that adding an object
    // to an array does not set its parent.
    void SetParentObject(const Zu_Object* parent) override { Log(parent ? "parent" : "parent:null"); }

protected:
    void OnDestroy() override { Log("OnDestroy"); }

private:
    void Log(const char* what) const
    {
        if (m_log)
            m_log->push_back(std::string(m_name) + ":" + what);
    }
    Zu_XString m_name;
    std::vector<std::string>* m_log;
    bool m_hasText;
};

// Slots: 0 "x", 1 "n", 2 null, 3 "n", 4 "1.7".
class ObjectArrayFixture : public ::testing::Test {
protected:
    // A new object starts with a count of 0, so Add makes the slot its sole owner. The pointers
    // kept in objects are borrowed: one of them dangles as soon as its slot is overwritten or
    // removed, unless the test takes its own reference first.
    void SetUp() override
    {
        for (const char* name : {"x", "n", "", "n", "1.7"}) {
            Named* object = *name ? new Named(name) : nullptr;
            array.GetBody().Add(object);
            objects.push_back(object);
        }
        replacement = new Named("new");
        // The fixture's own reference keeps this object alive when an argument value or a slot
        // lets go of it. Without it, the first temporary Zu_Variant around it would take the count
        // from 0 to 1 and back, deleting the object.
        replacement->AddRef();
    }
    // This runs before the array member is destroyed, so a slot may still refer to the object.
    // Only the fixture's reference goes here; the array's destructor drops the rest.
    void TearDown() override { replacement->Release(); }

    // Looks up the method row by its script name and calls the handler directly, so no caller
    // checks the argument count beforehand and the handler must do so itself. A missing row gives
    // -999, a status no case expects, instead of a call through null.
    int32_t Call(const char* name, std::vector<Zu_Variant> args, Zu_Variant& result)
    {
        _MAP_OBJMETHOD_INFO* row = array.FindObjMethodInfo(name);
        EXPECT_NE(nullptr, row) << name;
        return row ? row->info.handler(&array, args.data(), int(args.size()), result) : -999;
    }
    // The slot holding each object: index into objects, or "new", or "-" for null.
    std::string Slots() const
    {
        // The two objects named "n" print alike, so they can be told apart only by where they
        // stand: the untouched fixture reads "x;n;-;n;1.7;".
        std::string out;
        for (int32_t i = 0; i < array.GetBody().GetCount(); ++i) {
            Zu_Object* object = array.GetBody().GetAt(i);
            out += object ? object->GetName() : "-";
            out += ";";
        }
        return out;
    }

    Zu_ObjectArrayObject array;
    std::vector<Zu_Object*> objects;
    Named* replacement = nullptr;
};

using V = Zu_Variant;

}  // namespace

// ---- counted-pointer array ----

TEST(ObjectPtrArray, EditsAtTheEdgesKeepReferencesExact)
{
    std::vector<std::string> log;
    Named* a = new Named("a", &log);
    Named* b = new Named("b", &log);
    {
        // The inner scope makes the array's destructor run before the last check of the log, while
        // the log itself is still alive.
        Zu_ObjectPtrArrayBase slots;
        EXPECT_EQ(0, slots.Add(a));
        EXPECT_EQ(1, slots.Add(nullptr));
        EXPECT_EQ(2, slots.Add(a));  // the same object twice: two references
        EXPECT_EQ(4, slots.GetCapacity());
        EXPECT_EQ(2, a->GetRefCount());
        // InsertAt only opens a null slot and returns its index; the caller fills it afterwards.
        // The slots go from a,null,a to null,a,null,a and then null,a,null,a,null, and the fifth
        // slot takes the capacity from 4 to 8.
        EXPECT_EQ(0, slots.InsertAt(-3));  // before the first opens at 0
        EXPECT_EQ(4, slots.InsertAt(99));  // beyond the end appends
        EXPECT_EQ(8, slots.GetCapacity());
        EXPECT_EQ(nullptr, slots.GetAt(0));
        EXPECT_EQ(a, slots.GetAt(1));
        EXPECT_EQ(nullptr, slots.GetAt(-1));
        EXPECT_EQ(nullptr, slots.GetAt(5));

        EXPECT_EQ(1, slots.SetAt(4, b));
        EXPECT_EQ(1, slots.SetAt(4, b));  // already there: unchanged
        EXPECT_EQ(1, b->GetRefCount());
        // SetAt does not grow the array: with five slots, index 5 is already outside and is
        // refused with 0. The reference count of b must stay at 1 through the refusals.
        EXPECT_EQ(0, slots.SetAt(5, b));
        EXPECT_EQ(0, slots.SetAt(-1, b));

        // A start at the count, a negative start and a count of zero are all refused. The range
        // from -1 with length 2 would reach slot 0, but it is not trimmed to fit.
        EXPECT_EQ(0, slots.RemoveAt(5, 1));
        EXPECT_EQ(0, slots.RemoveAt(-1, 2));
        EXPECT_EQ(0, slots.RemoveAt(1, 0));
        // The start plus this count does not fit in an int32_t, so the length has to be cut by
        // comparing it with the slots left, 5 - 3 = 2, and not by adding first.
        EXPECT_EQ(1, slots.RemoveAt(3, INT32_MAX));  // cut to the end: a's second slot and b
        EXPECT_EQ(3, slots.GetCount());
        EXPECT_EQ(1, a->GetRefCount());
        EXPECT_EQ((std::vector<std::string>{"b:deleted"}), log);

        EXPECT_EQ(0, slots.SetSize(-1));
        // Growing fills the new slots with null, and shrinking releases what is cut off. Going
        // from 6 slots to 1 drops slot 1 and with it the last reference to a.
        EXPECT_EQ(1, slots.SetSize(6));
        EXPECT_EQ(nullptr, slots.GetAt(5));
        EXPECT_EQ(1, slots.SetSize(1));  // slot 1 held the last reference to a
        EXPECT_EQ((std::vector<std::string>{"b:deleted", "a:deleted"}), log);
        EXPECT_EQ(nullptr, slots.GetAt(0));
    }
    // Slot 0 was null when the array was destroyed, so the log must not have grown. A further
    // entry here would mean that an object was released twice.
    EXPECT_EQ((std::vector<std::string>{"b:deleted", "a:deleted"}), log);
}

// Copying starts by emptying the target, even when the source is the target itself, so a self-copy
// loses the content instead of keeping it. The separate source array holds a reference to a
// throughout, which is why a can be added again after each emptying.
TEST(ObjectPtrArray, CopyFromNullSelfAndOther)
{
    Named* a = new Named("a");
    Zu_ObjectPtrArrayBase source;
    source.Add(a);
    source.Add(nullptr);
    Zu_ObjectPtrArrayBase target;
    target.Add(a);
    target.CopyFrom(&target);
    EXPECT_EQ(0, target.GetCount());
    target.Add(a);
    target.CopyFrom(nullptr);
    EXPECT_EQ(0, target.GetCount());
    target.CopyFrom(&source);
    ASSERT_EQ(2, target.GetCount());
    EXPECT_EQ(a, target.GetAt(0));
    EXPECT_EQ(nullptr, target.GetAt(1));
    // One reference belongs to the source and one to the target. A higher count would show that an
    // earlier emptying of the target had kept its reference.
    EXPECT_EQ(2, a->GetRefCount());
}

// ---- "ObjectArray" ----

TEST_F(ObjectArrayFixture, TypeIdentityAndRows)
{
    EXPECT_STREQ("ObjectArray", array.GetTypeName());
    EXPECT_EQ(1, array.IsInstanceOf("ObjectArray"));
    EXPECT_EQ(1, array.IsInstanceOf("ArrayBase"));
    EXPECT_EQ(1, array.IsInstanceOf(Zu_ObjectArrayObject::_TypeCode()));
    EXPECT_EQ(nullptr, array.GetItemTypeName());
    EXPECT_EQ(5, array.GetItemCount());
    EXPECT_STREQ("ClassObjectBaseArray", Zu_ClassObjectBaseArrayObject::_TypeName());

    _MAP_OBJPROP_INFO* length = array.FindObjPropInfo("length");
    ASSERT_NE(nullptr, length);
    EXPECT_EQ(101, length->info.id);
    EXPECT_EQ(0, length->info.flags);
    EXPECT_EQ(nullptr, length->info.setter);
    EXPECT_STREQ("", length->info.defaultText);
    Zu_Variant out;
    EXPECT_EQ(0, length->info.getter(&array, out));
    EXPECT_EQ(ZU_VT_INT32, out.GetType());
    EXPECT_EQ(5, out.m_val.intVal);

    // get_item and set_item share the id 201, so a row is identified by its name and not by its
    // id. The argument count is not an upper limit either: get_item states 1, yet its handler also
    // accepts a second argument.
    struct RowCase { const char* name; int32_t id; int32_t argc; const char* usage; };
    for (const RowCase& c : {RowCase{"get_item", 201, 1, "get_item(idx)"},
                             RowCase{"set_item", 201, 1, "set_item(idx, value)"},
                             RowCase{"clear", 202, 0, "clear()"}, RowCase{"add", 203, 1, "add(value)"},
                             RowCase{"insert", 204, 2, "insert(idx, value)"},
                             RowCase{"delete", 205, 1, "delete(idx)"}}) {
        _MAP_OBJMETHOD_INFO* row = array.FindObjMethodInfo(c.name);
        ASSERT_NE(nullptr, row) << c.name;
        EXPECT_EQ(c.id, row->info.id) << c.name;
        EXPECT_EQ(c.argc, row->info.argCount) << c.name;
        EXPECT_STREQ(c.usage, row->info.usage) << c.name;
    }
}

// One call of get_item with its expected outcome. For a failing status the found field is null and
// must not be read.
struct GetCase {
    std::vector<Zu_Variant> args;
    int32_t status;
    const char* found;  // name of the object in the result; "" NULL; "*" a new array of both "n"
};

class ObjectArrayGetItem : public ObjectArrayFixture, public ::testing::WithParamInterface<GetCase> {};

TEST_P(ObjectArrayGetItem, ReadsByPositionOrName)
{
    const GetCase& c = GetParam();
    // Starting with an INT32 lets the test tell two outcomes apart: a failed call leaves this
    // value in place, while a successful call that finds nothing has to overwrite it with NULL.
    Zu_Variant result(int32_t(-7));
    ASSERT_EQ(c.status, Call("get_item", c.args, result));
    if (c.status != 0) {
        EXPECT_EQ(ZU_VT_INT32, result.GetType());  // untouched
        return;
    }
    // This conversion has to stay below the status check, since failing cases carry a null pointer
    // and a std::string cannot be built from one.
    const std::string found = c.found;
    if (found.empty()) {
        EXPECT_EQ(ZU_VT_NULL, result.GetType());
    } else if (found == "*") {
        ASSERT_EQ(ZU_VT_OBJECT, result.GetType());
        // This pointer is borrowed from result, which owns the new array, so it is valid only
        // while result keeps its value.
        Zu_Object* held = result.m_val.objVal;
        EXPECT_STREQ("ObjectArray", held->GetTypeName());
        EXPECT_EQ(1, held->GetRefCount());  // the result's reference only
        auto* both = static_cast<Zu_ObjectArrayObject*>(held);
        ASSERT_EQ(2, both->GetItemCount());
        EXPECT_EQ(objects[1], both->GetBody().GetAt(0));
        EXPECT_EQ(objects[3], both->GetBody().GetAt(1));
        EXPECT_EQ(2, objects[1]->GetRefCount());  // the array and the new array
    } else {
        ASSERT_EQ(ZU_VT_OBJECT, result.GetType());
        EXPECT_STREQ(c.found, result.m_val.objVal->GetName());
    }
}

// The second argument picks among the matches, counted from 0. The name "n" matches slots 1 and 3,
// so n = 1 gives slot 3 and n = 2 gives NULL. A position matches one slot at most, so with key 1
// only n = 0 finds something. A negative n is an error, whereas a negative position merely finds
// nothing.
INSTANTIATE_TEST_SUITE_P(Keys, ObjectArrayGetItem, ::testing::Values(
    GetCase{{V(1)}, 0, "n"},
    GetCase{{V("1", -1)}, 0, "n"},                  // an integral text is a position
    GetCase{{V(0)}, 0, "x"},
    GetCase{{V("x", -1)}, 0, "x"},
    GetCase{{V("n", -1)}, 0, "*"},
    GetCase{{V("none", -1)}, 0, ""},
    GetCase{{V(2)}, 0, ""},                         // null slot
    GetCase{{V(5)}, 0, ""},
    GetCase{{V(-1)}, 0, ""},
    GetCase{{V("n", -1), V(1)}, 0, "n"},
    GetCase{{V("n", -1), V(2)}, 0, ""},
    GetCase{{V("1", -1), V(7)}, 0, "n"},            // integral text: n not looked at
    GetCase{{V(1), V(0)}, 0, "n"},
    GetCase{{V(1), V(1)}, 0, ""},
    GetCase{{V(1), V(-1)}, ZU_E_BADINDEX, nullptr},
    GetCase{{V("n", -1), V(-1)}, ZU_E_BADINDEX, nullptr},
    GetCase{{}, -1, nullptr},
    GetCase{{V(1), V(0), V(0)}, -1, nullptr}));

TEST_F(ObjectArrayFixture, GetItemOfADoubleTruncatesAndHugeNumbersStayOutside)
{
    Zu_Variant key;
    key.Set(1.7);
    Zu_Variant result;
    EXPECT_EQ(0, Call("get_item", {key}, result));
    EXPECT_STREQ("n", result.m_val.objVal->GetName());
    // 4294967296.0 is 2 to the power 32: keeping just its low 32 bits would give 0 and wrongly
    // find "x". The range therefore has to be checked before the number is narrowed. -0.5 is the
    // exception in this list, because it truncates toward zero and reaches slot 0.
    for (double d : {1e300, -1e300, 4294967296.0, -0.5}) {
        key.Set(d);
        EXPECT_EQ(0, Call("get_item", {key}, result)) << d;
        if (d == -0.5)
            EXPECT_STREQ("x", result.m_val.objVal->GetName());
        else
            EXPECT_EQ(ZU_VT_NULL, result.GetType()) << d;
    }
    Zu_Variant n;
    n.Set(std::numeric_limits<double>::infinity());
    EXPECT_EQ(ZU_E_BADINDEX, Call("get_item", {V(0), n}, result));
}

// One call of set_item. The value is kept apart from the key because the replacement object does
// not exist until SetUp runs, after the case table has been built.
struct SetCase {
    std::vector<Zu_Variant> key;  // the arguments before the value
    bool objectValue;             // the value: the replacement object, else INT32 5
    int32_t status;
    const char* slots;
};

class ObjectArraySetItem : public ObjectArrayFixture, public ::testing::WithParamInterface<SetCase> {};

TEST_P(ObjectArraySetItem, WritesOneSlotOrRefuses)
{
    const SetCase& c = GetParam();
    // The value goes last, behind a key of varying length. An empty key thus makes a call with one
    // argument and a three-part key a call with four, and both are refused with -1.
    std::vector<Zu_Variant> args = c.key;
    args.push_back(c.objectValue ? Zu_Variant(replacement) : Zu_Variant(int32_t(5)));
    Zu_Variant result(int32_t(-7));
    EXPECT_EQ(c.status, Call("set_item", args, result));
    EXPECT_EQ(-7, result.m_val.intVal);  // never written
    EXPECT_EQ(c.slots, Slots());
}

static Zu_Variant Dbl(double d)
{
    Zu_Variant v;
    v.Set(d);
    return v;
}

// A lone position outside the array and a value that is not an object give -1, while a name or n
// that does not lead to exactly one slot gives ZU_E_BADSTORE. Nothing is appended in either case.
// Keys are read differently from get_item: there 1.7 truncates to slot 1, here it finds the object
// named "1.7" in slot 4.
INSTANTIATE_TEST_SUITE_P(Keys, ObjectArraySetItem, ::testing::Values(
    SetCase{{V(1)}, true, 0, "x;new;-;n;1.7;"},
    SetCase{{V(2)}, true, 0, "x;n;new;n;1.7;"},
    SetCase{{V(5)}, true, -1, "x;n;-;n;1.7;"},
    SetCase{{V(-1)}, true, -1, "x;n;-;n;1.7;"},
    SetCase{{V(1)}, false, -1, "x;n;-;n;1.7;"},
    SetCase{{V("x", -1)}, true, 0, "new;n;-;n;1.7;"},
    SetCase{{V("x", -1)}, false, -1, "x;n;-;n;1.7;"},
    SetCase{{V("n", -1)}, true, ZU_E_BADSTORE, "x;n;-;n;1.7;"},   // two objects of that name
    SetCase{{V("1", -1)}, true, ZU_E_BADSTORE, "x;n;-;n;1.7;"},   // a text looks for the name "1"
    SetCase{{Dbl(1.7)}, true, 0, "x;n;-;n;new;"},                 // not integral: the name "1.7"
    SetCase{{V("none", -1)}, true, ZU_E_BADSTORE, "x;n;-;n;1.7;"},
    SetCase{{V("n", -1), V(1)}, true, 0, "x;n;-;new;1.7;"},
    SetCase{{V("n", -1), V(0)}, false, -1, "x;n;-;n;1.7;"},
    SetCase{{V("n", -1), V(2)}, true, ZU_E_BADSTORE, "x;n;-;n;1.7;"},
    SetCase{{V(1), V(0)}, true, 0, "x;new;-;n;1.7;"},
    SetCase{{V(1), V(1)}, true, ZU_E_BADSTORE, "x;n;-;n;1.7;"},
    SetCase{{V(9), V(0)}, true, -1, "x;n;-;n;1.7;"},
    SetCase{{V(1), V(-1)}, true, ZU_E_BADINDEX, "x;n;-;n;1.7;"},
    SetCase{{}, true, -1, "x;n;-;n;1.7;"},
    SetCase{{V(1), V(0), V(0)}, true, -1, "x;n;-;n;1.7;"}));

TEST_F(ObjectArrayFixture, SetItemReferencesTheNewAndReleasesTheOld)
{
    // This extra reference keeps the old object alive after its slot is overwritten. Without it
    // the count check below would read a deleted object.
    objects[1]->AddRef();
    Zu_Variant result;
    EXPECT_EQ(0, Call("set_item", {V(1), Zu_Variant(replacement)}, result));
    EXPECT_EQ(1, objects[1]->GetRefCount());
    EXPECT_EQ(2, replacement->GetRefCount());
    EXPECT_EQ(0, Call("set_item", {V(1), Zu_Variant(replacement)}, result));  // already there
    // Storing the object already held must leave its count at 2, one for the fixture and one for
    // the slot. The argument values have given theirs back by the end of the call.
    EXPECT_EQ(2, replacement->GetRefCount());
    // The slot no longer refers to this object, so this gives up the last reference and deletes
    // it.
    objects[1]->Release();
}

struct EditCase {
    const char* name;
    std::vector<Zu_Variant> args;  // a NULL argument stands for the replacement object
    int32_t status;
    uint8_t resultType;  // ZU_VT_EMPTY: untouched
    int32_t resultValue;
    const char* slots;
};

class ObjectArrayEdit : public ObjectArrayFixture, public ::testing::WithParamInterface<EditCase> {};

TEST_P(ObjectArrayEdit, GivesStatusResultAndSlots)
{
    const EditCase& c = GetParam();
    // The parameter is const, so the placeholders are swapped in a copy. They are needed because
    // the cases are built before the fixture creates the replacement object.
    std::vector<Zu_Variant> args = c.args;
    for (Zu_Variant& arg : args) {
        if (arg.GetType() == ZU_VT_NULL)
            arg = Zu_Variant(replacement);
    }
    Zu_Variant result;
    EXPECT_EQ(c.status, Call(c.name, args, result)) << c.name;
    EXPECT_EQ(c.resultType, result.GetType()) << c.name;
    // A BOOLEAN result is read through intVal just as an INT32 is, so one expected number serves
    // both types.
    if (c.resultType != ZU_VT_EMPTY) {
        EXPECT_EQ(c.resultValue, result.m_val.intVal) << c.name;
    }
    EXPECT_EQ(c.slots, Slots()) << c.name;
}

// The type is set by hand to get a value that passes as an object but has none behind it. add and
// insert answer it with status 0, an untouched result and no new slot, unlike a number, which
// gives -1.
static Zu_Variant NullObject()
{
    Zu_Variant v;
    v.m_type = ZU_VT_OBJECT;  // an object-typed value without an object
    return v;
}

static Zu_Variant Null()
{
    Zu_Variant v;
    v.AssignNull();
    return v;
}

// Status 0 alone does not mean that something changed: deleting at 5 or -1 also gives 0, and only
// the BOOLEAN 1 reports a removal. A length that is too large is cut, so delete(3, 9) on five
// slots removes slots 3 and 4. add and insert return the index where the object landed, so insert
// at 99 gives 5.
INSTANTIATE_TEST_SUITE_P(Members, ObjectArrayEdit, ::testing::Values(
    EditCase{"add", {Null()}, 0, ZU_VT_INT32, 5, "x;n;-;n;1.7;new;"},
    EditCase{"add", {NullObject()}, 0, ZU_VT_EMPTY, 0, "x;n;-;n;1.7;"},
    EditCase{"add", {V(3)}, -1, ZU_VT_EMPTY, 0, "x;n;-;n;1.7;"},
    EditCase{"add", {}, -1, ZU_VT_EMPTY, 0, "x;n;-;n;1.7;"},
    EditCase{"insert", {V(1), Null()}, 0, ZU_VT_INT32, 1, "x;new;n;-;n;1.7;"},
    EditCase{"insert", {V(99), Null()}, 0, ZU_VT_INT32, 5, "x;n;-;n;1.7;new;"},
    EditCase{"insert", {V(-3), Null()}, 0, ZU_VT_INT32, 0, "new;x;n;-;n;1.7;"},
    EditCase{"insert", {V(1), NullObject()}, 0, ZU_VT_EMPTY, 0, "x;n;-;n;1.7;"},
    EditCase{"insert", {V(1), V(2)}, -1, ZU_VT_EMPTY, 0, "x;n;-;n;1.7;"},
    EditCase{"insert", {Null()}, -1, ZU_VT_EMPTY, 0, "x;n;-;n;1.7;"},
    EditCase{"delete", {V(1)}, 0, ZU_VT_BOOLEAN, 1, "x;-;n;1.7;"},
    EditCase{"delete", {V(5)}, 0, ZU_VT_EMPTY, 0, "x;n;-;n;1.7;"},
    EditCase{"delete", {V(-1)}, 0, ZU_VT_EMPTY, 0, "x;n;-;n;1.7;"},
    EditCase{"delete", {V(3), V(9)}, 0, ZU_VT_BOOLEAN, 1, "x;n;-;"},
    EditCase{"delete", {V(0), V(0)}, 0, ZU_VT_EMPTY, 0, "x;n;-;n;1.7;"},
    EditCase{"delete", {V(5), V(1)}, 0, ZU_VT_EMPTY, 0, "x;n;-;n;1.7;"},
    EditCase{"delete", {V(1), V(INT32_MAX)}, 0, ZU_VT_BOOLEAN, 1, "x;"},
    EditCase{"delete", {}, -1, ZU_VT_EMPTY, 0, "x;n;-;n;1.7;"},
    EditCase{"delete", {V(0), V(1), V(1)}, -1, ZU_VT_EMPTY, 0, "x;n;-;n;1.7;"},
    EditCase{"clear", {}, 0, ZU_VT_EMPTY, 0, ""}));

TEST(ObjectArrayText, AppendsTextsWithCommas)
{
    // A comma follows an object's text unless that object is in the last slot, and a null slot
    // writes nothing, not even a comma. Hence A,null,B gives "A," then "B", A,null keeps its
    // trailing comma, and null,A gives plain "A".
    struct TextCase { std::vector<const char*> slots; const char* text; };
    // "" is a null slot, "?" an object without a text form.
    for (const TextCase& c : {TextCase{{"A", "", "B"}, "pre:A,B"}, TextCase{{"A", ""}, "pre:A,"},
                              TextCase{{}, "pre:"}, TextCase{{"", "A"}, "pre:A"},
                              TextCase{{"?", "B"}, "pre:[object Named],B"}}) {
        Zu_ObjectArrayObject array;
        for (const char* name : c.slots)
            array.GetBody().Add(*name == 0 ? nullptr
                                           : *name == '?' ? new Named("q", nullptr, false)
                                                          : new Named(name));
        // The prefix shows that the array appends to the text it is given instead of replacing it.
        Zu_XString text("pre:", -1);
        EXPECT_EQ(1, array.ConvToString(text));
        EXPECT_STREQ(c.text, static_cast<const char*>(text));
        Zu_XString localeText("pre:", -1);
        EXPECT_EQ(1, array.ConvToLocaleString(localeText, "en_US"));
        EXPECT_STREQ(c.text, static_cast<const char*>(localeText));
    }
}

TEST(ObjectArrayText, AnArrayInsideItselfEnds)
{
    // The array has to be on the heap because its own slot will count a reference to it, and the
    // last release deletes it. The test's reference keeps it alive while RemoveAll drops the one
    // held by the slot.
    Zu_ObjectArrayObject* array = new Zu_ObjectArrayObject();
    array->AddRef();
    array->GetBody().Add(new Named("A"));
    array->GetBody().Add(array);  // a cycle
    Zu_XString text;
    // When the conversion meets the array again inside itself, it writes the bracketed type name
    // instead of descending. Without that stop the recursion would not end.
    EXPECT_EQ(1, array->ConvToString(text));
    EXPECT_STREQ("A,[object ObjectArray]", static_cast<const char*>(text));
    array->GetBody().RemoveAll();  // break the cycle
    array->Release();
}

// Enumeration starts from -1 and returns the next position, with the position's digits as the
// name. A null slot gives an empty name but still a valid position, so a loop has to stop on -2
// and not on an empty name.
TEST(ObjectArrayEnumeration, NamesPositionsAndEmptyForNullSlots)
{
    Zu_ObjectArrayObject array;
    array.GetBody().Add(new Named("a"));
    array.GetBody().Add(nullptr);
    Zu_XString name("stale", -1);
    EXPECT_EQ(0, array.GetNextEnumerable(-1, name, 0));
    EXPECT_STREQ("0", static_cast<const char*>(name));
    EXPECT_EQ(1, array.GetNextEnumerable(0, name, 0));
    EXPECT_TRUE(name.IsEmpty());
    // INT32_MAX is in the list because adding 1 to it would overflow, so the bound must be checked
    // before stepping on.
    for (int previous : {1, 5, -2, INT32_MIN, INT32_MAX}) {
        name.Set("stale", -1);
        EXPECT_EQ(-2, array.GetNextEnumerable(previous, name, 0)) << previous;
        EXPECT_TRUE(name.IsEmpty()) << previous;
    }
}

// OnDestroy: each object's hooks in position order, then the references go; the destructor
// alone only drops references.
class ObjectArrayTeardown : public ::testing::Test {
protected:
    // Builds an array of a, null and b, hands it to a value and resets that value. A flag of 1
    // makes the reset run the array's OnDestroy, while 0 just drops the reference. Reset comes
    // before the return so that every logging object is gone while the log still exists.
    template <class ARRAY, class ADD>
    std::vector<std::string> Run(bool viaOwnedChild, ADD add)
    {
        std::vector<std::string> log;
        ARRAY* array = new ARRAY();
        add(*array, new Named("a", &log), 0);
        add(*array, nullptr, 1);
        add(*array, new Named("b", &log), 2);
        Zu_Variant holder;
        holder.SetObjectValue(array, viaOwnedChild ? 1 : 0);
        holder.Reset();
        return log;
    }
};

TEST_F(ObjectArrayTeardown, OnDestroyRunsHooksInOrder)
{
    auto addToArray = [](Zu_ObjectArrayObject& array, Zu_Object* object, int) {
        array.GetBody().Add(object);
    };
    // Both hooks run for a and then for b before either is deleted, so a hook can still reach the
    // other objects of the array. The null slot between them is skipped without an entry.
    const std::vector<std::string> hooks = {"a:OnDestroy", "a:parent:null", "b:OnDestroy",
                                            "b:parent:null", "a:deleted", "b:deleted"};
    EXPECT_EQ(hooks, Run<Zu_ObjectArrayObject>(true, addToArray));
    EXPECT_EQ((std::vector<std::string>{"a:deleted", "b:deleted"}),
              Run<Zu_ObjectArrayObject>(false, addToArray));

    // The position doubles as the item's name here, which gives three distinct names and keeps the
    // hash array in the same order as the plain one.
    auto addToHash = [](Zu_ObjectHashArrayObject& array, Zu_Object* object, int i) {
        array.GetBody().AddObject(std::to_string(i).c_str(), object);
    };
    EXPECT_EQ(hooks, Run<Zu_ObjectHashArrayObject>(true, addToHash));
    EXPECT_EQ((std::vector<std::string>{"a:deleted", "b:deleted"}),
              Run<Zu_ObjectHashArrayObject>(false, addToHash));
}

// The array's own slot holds a reference to it, so dropping the holder's reference alone would not
// bring the count to 0. A second round of hooks would show as a repeated "a:OnDestroy" in the log.
TEST(ObjectArrayTeardownCycle, AnArrayHoldingItselfIsTornDownOnce)
{
    std::vector<std::string> log;
    Zu_ObjectArrayObject* array = new Zu_ObjectArrayObject();
    array->GetBody().Add(new Named("a", &log));
    array->GetBody().Add(array);
    Zu_Variant holder;
    holder.SetObjectValue(array, 1);
    holder.Reset();  // OnDestroy empties the array, which drops the cycle
    EXPECT_EQ((std::vector<std::string>{"a:OnDestroy", "a:parent:null", "a:deleted"}), log);
}

// The target is emptied first whatever the argument is, so null, itself and an array of another
// class all leave it empty. The source keeps a alive in the meantime.
TEST(ObjectArrayFromObject, NullSelfAndOther)
{
    Named* a = new Named("a");
    Zu_ObjectArrayObject source;
    source.GetBody().Add(a);
    Zu_ObjectArrayObject target;
    target.GetBody().Add(a);
    target.FromObject(&target);
    EXPECT_EQ(0, target.GetItemCount());
    target.GetBody().Add(a);
    target.FromObject(nullptr);
    EXPECT_EQ(0, target.GetItemCount());
    Zu_ObjectHashArrayObject otherClass;
    target.GetBody().Add(a);
    target.FromObject(&otherClass);
    EXPECT_EQ(0, target.GetItemCount());
    target.FromObject(&source);
    ASSERT_EQ(1, target.GetItemCount());
    EXPECT_EQ(a, target.GetBody().GetAt(0));
    EXPECT_EQ(2, a->GetRefCount());
}

TEST(ObjectArrayXml, NullNodeAndMissingChildFail)
{
    Zu_ObjectArrayObject array;
    EXPECT_EQ(-1, array.SerializeXML_Contents(nullptr));
    Zu_XmlNode none;
    EXPECT_EQ(-1, array.LoadChildItem("id", none));  // nothing can make the child
    Zu_ObjectHashArrayObject hash;
    EXPECT_EQ(-1, hash.LoadChildItem(nullptr, none));
    EXPECT_EQ(-1, hash.LoadChildItem("id", none));
}

// ---- object hash array ----

class ObjectHashArrayFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each item starts out with a name equal to its object's own name. After a replacement the
        // two differ, as in "b=new", which shows that the item kept its name and changed its
        // object.
        for (const char* name : {"a", "b", "c"})
            hash.GetBody().AddObject(name, new Named(name));
        replacement = new Named("new");
        replacement->AddRef();
    }
    void TearDown() override { replacement->Release(); }

    int32_t Call(const char* name, std::vector<Zu_Variant> args, Zu_Variant& result)
    {
        // args is a by-value copy, so putting the replacement in place of the NULL placeholders
        // leaves the shared case table unchanged.
        for (Zu_Variant& arg : args) {
            if (arg.GetType() == ZU_VT_NULL)
                arg = Zu_Variant(replacement);
        }
        _MAP_OBJMETHOD_INFO* row = hash.FindObjMethodInfo(name);
        EXPECT_NE(nullptr, row) << name;
        return row ? row->info.handler(&hash, args.data(), int(args.size()), result) : -999;
    }
    // name=object name for each item.
    std::string Items() const
    {
        std::string out;
        for (int32_t i = 0; i < hash.GetBody().GetCount(); ++i) {
            Zu_Object* object = hash.GetBody().GetObjectAt(i);
            out += std::string(hash.GetBody().GetNameAt(i)) + "=" + (object ? object->GetName() : "-") + ";";
        }
        return out;
    }

    Zu_ObjectHashArrayObject hash;
    Named* replacement = nullptr;
};

// SetItem only adds: a name already present gives -1. AddObject replaces the object under an
// existing name. The count of the replacement goes from 1 for the fixture to 2 with "d" and 3 with
// "b". The body also takes an empty name, which the script method add does not store.
TEST_F(ObjectHashArrayFixture, BodyOperations)
{
    Zu_ObjectHashArrayBase& body = hash.GetBody();
    EXPECT_STREQ("b", body.GetNameAt(1));
    EXPECT_EQ(nullptr, body.GetNameAt(3));
    EXPECT_EQ(nullptr, body.GetNameAt(-1));
    EXPECT_EQ(-1, body.SetItem("b", replacement));  // present: nothing changes
    EXPECT_EQ(1, replacement->GetRefCount());
    EXPECT_EQ(3, body.SetItem("d", replacement));
    EXPECT_EQ(2, replacement->GetRefCount());
    EXPECT_EQ(1, body.AddObject("b", replacement));  // replaces, keeps the position
    EXPECT_EQ(3, replacement->GetRefCount());
    EXPECT_EQ("a=a;b=new;c=c;d=new;", Items());
    EXPECT_EQ(4, body.SetItem("", nullptr));
    EXPECT_STREQ("", body.GetNameAt(4));
}

// Old and new are the same object here, so the new reference must be taken before the old one is
// released. In the other order the count would fall from 1 to 0 and the array would keep a deleted
// object.
TEST_F(ObjectHashArrayFixture, AddObjectOfTheHeldObjectKeepsIt)
{
    Zu_Object* b = hash.GetBody().GetObjectAt(1);
    ASSERT_EQ(1, b->GetRefCount());  // the array holds the only reference
    EXPECT_EQ(1, hash.GetBody().AddObject("b", b));
    EXPECT_EQ(1, b->GetRefCount());
    EXPECT_STREQ("b", b->GetName());
}

TEST_F(ObjectHashArrayFixture, TextFormAndEnumeration)
{
    EXPECT_STREQ("ArrayBase", hash.GetTypeName());
    Zu_XString text;
    EXPECT_EQ(1, hash.ConvToString(text));
    EXPECT_STREQ("a,b,c", static_cast<const char*>(text));
    // Unlike the plain array, which names items by their digits, the hash array gives the item's
    // own name: the step after 0 yields "b" and not "1".
    Zu_XString name;
    EXPECT_EQ(1, hash.GetNextEnumerable(0, name, 0));
    EXPECT_STREQ("b", static_cast<const char*>(name));
    EXPECT_EQ(-2, hash.GetNextEnumerable(2, name, 0));
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_EQ(-2, hash.GetNextEnumerable(-2, name, 0));
}

// The objects are shared and not cloned, so copying raises the count to 2. Copying from itself
// empties the copy, as with the plain array, while the original hash still holds its three items.
TEST_F(ObjectHashArrayFixture, FromObject)
{
    Zu_ObjectHashArrayObject copy;
    copy.FromObject(&hash);
    EXPECT_EQ(3, copy.GetItemCount());
    EXPECT_EQ(hash.GetBody().GetObjectAt(2), copy.GetBody().GetObjectAt(2));
    EXPECT_EQ(2, hash.GetBody().GetObjectAt(2)->GetRefCount());
    copy.FromObject(&copy);
    EXPECT_EQ(0, copy.GetItemCount());
    copy.FromObject(&hash);
    copy.FromObject(nullptr);
    EXPECT_EQ(0, copy.GetItemCount());
}

// One script call on the hash array. The result field is text so that a single field can hold
// either a number or an object's name, as resultType decides.
struct HashCase {
    const char* name;
    std::vector<Zu_Variant> args;  // a NULL argument stands for the replacement object
    int32_t status;
    uint8_t resultType;  // ZU_VT_EMPTY: untouched
    const char* result;  // INT32/BOOLEAN value as text, or the object's name
    const char* items;
};

class ObjectHashArrayCall : public ObjectHashArrayFixture,
                            public ::testing::WithParamInterface<HashCase> {};

TEST_P(ObjectHashArrayCall, GivesStatusResultAndItems)
{
    const HashCase& c = GetParam();
    Zu_Variant result;
    EXPECT_EQ(c.status, Call(c.name, c.args, result)) << c.name;
    EXPECT_EQ(c.resultType, result.GetType()) << c.name;
    if (c.resultType == ZU_VT_INT32 || c.resultType == ZU_VT_BOOLEAN) {
        EXPECT_EQ(c.result, std::to_string(result.m_val.intVal)) << c.name;
    }
    if (c.resultType == ZU_VT_OBJECT) {
        EXPECT_STREQ(c.result, result.m_val.objVal->GetName()) << c.name;
    }
    EXPECT_EQ(c.items, Items()) << c.name;
}

// The items as SetUp leaves them, used by cases that must not change anything.
constexpr const char* kAbc = "a=a;b=b;c=c;";

// set_item never creates an item: the unknown name "z" and position 3 give -1. add does create
// one, or replaces the object when the name exists, and returns its position. A number addresses
// the item at that position without renaming it, so set_item(2) gives "c=new". delete(1, 9) is cut
// to the two items left, leaving "a=a;".
INSTANTIATE_TEST_SUITE_P(Members, ObjectHashArrayCall, ::testing::Values(
    HashCase{"get_item", {V(1)}, 0, ZU_VT_OBJECT, "b", kAbc},
    HashCase{"get_item", {V("c", -1)}, 0, ZU_VT_OBJECT, "c", kAbc},
    HashCase{"get_item", {V("1", -1)}, 0, ZU_VT_NULL, "", kAbc},   // a text is a name
    HashCase{"get_item", {V(3)}, 0, ZU_VT_NULL, "", kAbc},
    HashCase{"get_item", {V(-1)}, 0, ZU_VT_NULL, "", kAbc},
    HashCase{"get_item", {}, -1, ZU_VT_EMPTY, "", kAbc},
    HashCase{"set_item", {V("b", -1), Null()}, 0, ZU_VT_EMPTY, "", "a=a;b=new;c=c;"},
    HashCase{"set_item", {V(2), Null()}, 0, ZU_VT_EMPTY, "", "a=a;b=b;c=new;"},
    HashCase{"set_item", {V("z", -1), Null()}, -1, ZU_VT_EMPTY, "", kAbc},
    HashCase{"set_item", {V(3), Null()}, -1, ZU_VT_EMPTY, "", kAbc},
    HashCase{"set_item", {V(0), V(1)}, -1, ZU_VT_EMPTY, "", kAbc},
    HashCase{"set_item", {V(0)}, -1, ZU_VT_EMPTY, "", kAbc},
    HashCase{"add", {V("b", -1), Null()}, 0, ZU_VT_INT32, "1", "a=a;b=new;c=c;"},
    HashCase{"add", {V("d", -1), Null()}, 0, ZU_VT_INT32, "3", "a=a;b=b;c=c;d=new;"},
    HashCase{"add", {V("", -1), Null()}, 0, ZU_VT_EMPTY, "", kAbc},
    HashCase{"add", {V("d", -1), NullObject()}, 0, ZU_VT_EMPTY, "", kAbc},
    HashCase{"add", {V("d", -1), V(1)}, -1, ZU_VT_EMPTY, "", kAbc},
    HashCase{"add", {Null()}, -1, ZU_VT_EMPTY, "", kAbc},
    HashCase{"delete", {V("b", -1)}, 0, ZU_VT_BOOLEAN, "1", "a=a;c=c;"},
    HashCase{"delete", {V("z", -1)}, 0, ZU_VT_EMPTY, "", kAbc},
    HashCase{"delete", {V(0)}, 0, ZU_VT_BOOLEAN, "1", "b=b;c=c;"},
    HashCase{"delete", {V(3)}, 0, ZU_VT_EMPTY, "", kAbc},
    HashCase{"delete", {V(1), V(9)}, 0, ZU_VT_BOOLEAN, "1", "a=a;"},
    HashCase{"delete", {V(1), V(0)}, 0, ZU_VT_EMPTY, "", kAbc},
    HashCase{"delete", {V(-1), V(1)}, 0, ZU_VT_EMPTY, "", kAbc},
    HashCase{"delete", {}, -1, ZU_VT_EMPTY, "", kAbc},
    HashCase{"clear", {}, 0, ZU_VT_EMPTY, "", ""}));
