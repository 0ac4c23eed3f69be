// Tests of the script Array: length and element members, the Array.prototype methods through the
// class's method map, the Array constructor function, array-literal creation, and scripts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ScriptLib/builtins/Zu_JArrayObject.h"
#include "ScriptLib/builtins/Zu_JFunctionObject.h"
#include "ScriptLib/builtins/Zu_JGlobalObject.h"
#include "ScriptLib/run/Zu_ScriptHostTestUtil.h"
#include "foundation/Zu_Status.h"
#include "foundation/Zu_XString.h"
#include "object/Zu_ObjectPtr.h"
#include "value/Zu_Variant.h"
#include "value/Zu_VariantArray.h"

namespace {

// ---- element lists written as text ----
// Items are separated by commas: nothing is a hole, "~" EMPTY, "null" NULL, 'text' a STRING,
// "d2.5" a DOUBLE, other text an INT32.

struct Item {
    // Set when nothing stands between two commas, which is not the same as "~". Make writes no
    // member for a hole, while "~" becomes a member whose value is EMPTY, so "1,,3" has two
    // members and "1,~,3" has three. The value beside a set hole stays at its default.
    bool hole;
    Zu_Variant value;
};

// Each pass cuts one token, turns it into an Item by its first characters, and then either stops
// at the end of the text or steps over one comma. A null or empty list gives no items at all, so
// "" means an empty array and an array of one lone hole cannot be written in this form.
std::vector<Item> ParseItems(const char* list)
{
    std::vector<Item> items;
    if (!list || !*list)
        return items;
    std::string s(list);
    size_t i = 0;
    for (;;) {
        std::string token;
        // A quoted token runs to its closing quote rather than to the next comma, so a text may
        // hold a comma: the list "','" is a single STRING of one comma. There is no escape, so the
        // text itself cannot hold a quote, and the closing quote must be present.
        if (i < s.size() && s[i] == '\'') {
            size_t close = s.find('\'', i + 1);
            token = s.substr(i, close - i + 1);
            i = close + 1;
        } else {
            size_t comma = s.find(',', i);
            token = s.substr(i, comma == std::string::npos ? std::string::npos : comma - i);
            i = comma == std::string::npos ? s.size() : comma;
        }
        Item item{false, Zu_Variant()};
        // The order of these tests matters little except that the exact words come before the
        // number branch: whatever is left over goes to std::stol, which throws on text that is not
        // a number. The 'd' branch drops its first letter before std::stod reads the rest, so
        // "d2.5" gives the DOUBLE 2.5.
        if (token.empty())
            item.hole = true;
        else if (token == "~")
            ;  // EMPTY
        else if (token == "null")
            item.value.SetNULL();
        else if (token[0] == '\'')
            item.value.SetStr(token.substr(1, token.size() - 2).c_str(), -1);
        else if (token[0] == 'd')
            item.value.Set(std::stod(token.substr(1)));
        else
            item.value.Set(int32_t(std::stol(token)));
        items.push_back(item);
        // The end test comes before the step over the comma so that a trailing comma still earns
        // one more pass. For "1," the first pass stops at index 1, the step moves to 2, and the
        // second pass reads an empty token there, giving the trailing hole.
        if (i >= s.size())
            break;
        ++i;  // the comma
    }
    return items;
}

// An argument list has no holes, so the hole mark is dropped and such an item is passed as EMPTY,
// the same as "~".
std::vector<Zu_Variant> ParseArgs(const char* list)
{
    std::vector<Zu_Variant> args;
    for (const Item& item : ParseItems(list))
        args.push_back(item.value);
    return args;
}

// Writes a value back in the form ParseItems reads, looking through a BYREF first. The quotes and
// the "d" keep apart values whose plain text is equal: INT32 1, STRING '1' and DOUBLE 1 show as 1,
// '1' and d1, which lets the sort cases see whether ties kept their order.
std::string ValueText(const Zu_Variant& value)
{
    const Zu_Variant& v = value.Deref();
    switch (v.GetType()) {
    case ZU_VT_EMPTY: return "~";
    case ZU_VT_NULL: return "null";
    case ZU_VT_STRING: return "'" + TextOf(v) + "'";
    case ZU_VT_DOUBLE: return "d" + TextOf(v);
    default: return TextOf(v);
    }
}

// The elements 0..length-1 in the list form above; "+n" marks n members that are no element
// below length (so stray members show).
std::string Dump(const Zu_JArrayObject* array)
{
    std::string out;
    int present = 0;
    // The comma is written for every position after the first, whether or not an element is there,
    // so a hole shows as nothing between commas: length 3 with elements 0 and 2 gives "1,,3".
    for (int32_t k = 0; k < array->GetLength(); ++k) {
        if (k > 0)
            out += ",";
        if (const Zu_Variant* element = array->GetElement(k)) {
            out += ValueText(*element);
            ++present;
        }
    }
    // Own members beyond the elements counted above are either named members or indexes at or past
    // length. An array of length 1 that also has a member "x" would give "1 +1", so an unexpected
    // leftover fails the comparison instead of passing unseen.
    if (array->GetOwnMemberCount() != present)
        out += " +" + std::to_string(array->GetOwnMemberCount() - present);
    return out;
}

// A method result: EMPTY, "this", "[elements]" for a new array, else the value's list form.
std::string ResultText(const Zu_Variant& result, const Zu_JArrayObject* self)
{
    const Zu_Variant& v = result.Deref();
    if (v.GetType() == ZU_VT_OBJECT) {
        // Identity is tested before the array type, because the array itself would otherwise be
        // dumped like a new one and the cases for reverse, sort and valueOf could not tell "the
        // same object" from "an equal copy".
        if (v.m_val.objVal == self)
            return "this";
        if (const Zu_JArrayObject* array = Zu_JArrayObject::AsJArrayObject(v.m_val.objVal))
            return "[" + Dump(array) + "]";
    }
    return ValueText(v);
}

// Each test gets its own global object, and so its own Array constructor and prototype, which
// means nothing a test adds there reaches the next one. The fixture holds one reference from
// construction to destruction; the arrays a test keeps in local pointers are let go before that,
// when the test body ends.
class ArrayTest : public ::testing::Test {
protected:
    ArrayTest() : global(new Zu_JGlobalObject()) { global->AddRef(); }
    ~ArrayTest() override { global->Release(); }

    // An array of the global "Array" constructor holding items.
    Zu_ObjectPtr Make(const char* list)
    {
        // The status starts at a value the call has to overwrite, so the check for 0 below also
        // proves that success was reported and not just left alone.
        int32_t status = -7;
        Zu_JArrayObject* array = Zu_JArrayObject::NewFromConstructorOf(global, status);
        Zu_ObjectPtr keep(array);
        EXPECT_EQ(0, status);
        const std::vector<Item> items = ParseItems(list);
        // Holes are skipped, but their positions still count: the SetElement for a later item
        // raises length past them. For "1,,3" only positions 0 and 2 are written and length
        // becomes 3. A hole at the very end has no later write to do this, so it needs the step
        // below.
        for (size_t k = 0; k < items.size(); ++k) {
            if (!items[k].hole)
                array->SetElement(int32_t(k), items[k].value);
        }
        if (!items.empty() && items.back().hole) {  // a trailing hole: length without a member
            // Adding the last position raises length and deleting it leaves length alone, which is
            // the rule checked in OneAndTwoArgumentFormsAddThroughTheFullForm. For "1," member "1"
            // is added and removed, leaving length 2 with one member.
            const Zu_XString last(std::to_string(items.size() - 1).c_str());
            array->AddVariable(last);
            array->DelVariable(last);
        }
        return keep;
    }
    static Zu_JArrayObject* A(const Zu_ObjectPtr& p)
    {
        return Zu_JArrayObject::AsJArrayObject(p.GetPtr());
    }
    // Walks own members only, from the global object to "Array" to "prototype", and gives null as
    // soon as one link is missing, so callers assert the result before they use it. The pointer
    // carries no reference of its own; the global object keeps the prototype alive.
    Zu_JObjectObject* ArrayPrototype()
    {
        const Zu_Variant* ctor = global->FindOwnMember("Array");
        Zu_JObjectObject* c = ctor ? Zu_JObjectObject::AsJObjectObject(ctor->ToObject()) : nullptr;
        const Zu_Variant* proto = c ? c->FindOwnMember("prototype") : nullptr;
        return proto ? Zu_JObjectObject::AsJObjectObject(proto->ToObject()) : nullptr;
    }

    Zu_JGlobalObject* global;
};

// ---- length follows the member names ----

struct NameCase {
    const char* initial;
    const char* name;
    int32_t length;
};

class ArrayAddVariable : public ArrayTest, public ::testing::WithParamInterface<NameCase> {};

// The name is read as a number, and length becomes that number plus one when it is a whole number
// from 0 up and the result is larger than the present length. "1e3" reads as 1000 and gives 1001,
// while "2.5", "-1" and "x" leave length as it was.
TEST_P(ArrayAddVariable, LengthFollowsTheNumberOfTheName)
{
    const NameCase& c = GetParam();
    Zu_ObjectPtr a = Make(c.initial);
    Zu_Variant value(int32_t(1));
    ASSERT_EQ(0, A(a)->AddVariable(Zu_XString(c.name), value, 0));
    EXPECT_EQ(c.length, A(a)->GetLength()) << "name '" << c.name << "'";
    // The member is stored under its given name in every case, including names that do not move
    // length, such as "x" or "2147483647".
    EXPECT_NE(nullptr, A(a)->FindOwnMember(c.name));
}

// The last two rows sit on both sides of the limit: 2147483646 + 1 is the largest int32 value, and
// one index further would overflow it, so there length stays 0. The row "1,2,3,4,5" with "2"
// replaces an existing element and shows that length does not shrink to 3.
INSTANTIATE_TEST_SUITE_P(Names, ArrayAddVariable, ::testing::Values(
    NameCase{"", "5", 6},                      // holes 0..4
    NameCase{"", "x", 0},
    NameCase{"", "1.0", 2},
    NameCase{"", "0x1", 2},
    NameCase{"", "1e3", 1001},
    NameCase{"", "", 1},                       // the empty name counts as index 0
    NameCase{"", "true", 2},
    NameCase{"", "false", 1},
    NameCase{"", "-1", 0},
    NameCase{"", "2.5", 0},
    NameCase{"1,2,3,4,5", "2", 5},             // below length: unchanged
    NameCase{"", "2147483646", 2147483647},
    NameCase{"", "2147483647", 0}              // its length would pass the int32 range
));

// The one-argument form adds an EMPTY member, not a hole, which is why position 2 shows as "~".
// The names "2" and "4" raise length to 3 and then 5, leaving positions 0, 1 and 3 as holes, hence
// ",,~,,9".
TEST_F(ArrayTest, OneAndTwoArgumentFormsAddThroughTheFullForm)
{
    Zu_ObjectPtr a = Make("");
    ASSERT_EQ(0, A(a)->AddVariable(Zu_XString("2")));
    ASSERT_EQ(0, A(a)->AddVariable(Zu_XString("4"), Zu_Variant(int32_t(9))));
    EXPECT_EQ(",,~,,9", Dump(A(a)));
    // Deleting a member leaves length as it is.
    EXPECT_EQ(0, A(a)->DelVariable(Zu_XString("4")));
    EXPECT_EQ(5, A(a)->GetLength());
}

// ---- the length property ----

struct LengthCase {
    const char* initial;
    int32_t length;
    int32_t status;
    const char* after;
};

class ArrayLength : public ArrayTest, public ::testing::WithParamInterface<LengthCase> {};

// A refused write has to leave the elements as they were, so the dump is compared whatever the
// status. The read afterwards checks that length is handed out as an INT32 after a refusal as
// well.
TEST_P(ArrayLength, WriteDeletesOrAddsMembers)
{
    const LengthCase& c = GetParam();
    Zu_ObjectPtr a = Make(c.initial);
    EXPECT_EQ(c.status, A(a)->SetProperty(Zu_XString("length"), Zu_Variant(c.length)));
    EXPECT_EQ(c.after, Dump(A(a)));
    Zu_Variant read;
    ASSERT_EQ(0, A(a)->GetProperty(Zu_XString("length"), read));
    EXPECT_EQ(ZU_VT_INT32, read.GetType());
}

// Growing through length makes a real EMPTY member for each new position: "1,,3" set to 5 adds
// members 3 and 4, while the old hole at 1 is not filled. Because of that cost a length above
// kMaxFilledLength is refused with ZU_E_BADINDEX, and so is a negative one.
INSTANTIATE_TEST_SUITE_P(Writes, ArrayLength, ::testing::Values(
    LengthCase{"1,2,3", 2, 0, "1,2"},
    LengthCase{"1,2,3", 0, 0, ""},
    LengthCase{"1,,3", 5, 0, "1,,3,~,~"},    // new positions get EMPTY members; holes stay
    LengthCase{"1,2,3", -1, ZU_E_BADINDEX, "1,2,3"},
    LengthCase{"1", Zu_JArrayObject::kMaxFilledLength + 1, ZU_E_BADINDEX, "1"}
));

// SetElement may place an element at a far index, leaving the positions between as holes, so
// length is 2000000001 with just two elements. Shrinking to 1 must go by the members present,
// since stepping through two billion positions would take far too long. "07" reads as the number 7
// but is not how index 7 is written, so it survives as a named member.
TEST_F(ArrayTest, ShrinkingASparseArrayRemovesOnlyItsElements)
{
    Zu_ObjectPtr a = Make("1");
    ASSERT_EQ(0, A(a)->SetElement(2000000000, Zu_Variant(int32_t(2))));
    ASSERT_EQ(0, A(a)->AddVariable(Zu_XString("name"), Zu_Variant(int32_t(3)), 0));
    ASSERT_EQ(0, A(a)->AddVariable(Zu_XString("07"), Zu_Variant(int32_t(4)), 0));
    EXPECT_EQ(2000000001, A(a)->GetLength());
    ASSERT_EQ(0, A(a)->SetLength(1));
    EXPECT_EQ(1, A(a)->GetLength());
    EXPECT_NE(nullptr, A(a)->GetElement(0));
    EXPECT_EQ(nullptr, A(a)->GetElement(2000000000));
    EXPECT_NE(nullptr, A(a)->FindOwnMember("name"));  // no element names
    EXPECT_NE(nullptr, A(a)->FindOwnMember("07"));
}

// ---- text form and join ----

TEST_F(ArrayTest, TextFormJoinsWithCommasAndBreaksCycles)
{
    Zu_XString text;
    Zu_ObjectPtr a = Make("null,1,~,,'x'");
    // ConvToString answers 1 on success, unlike Join and the other calls here that answer 0. NULL,
    // EMPTY and a hole each contribute an empty text, so null,1,~,hole,'x' joins to ",1,,,x".
    ASSERT_EQ(1, A(a)->ConvToString(text));
    EXPECT_STREQ(",1,,,x", text);

    Zu_ObjectPtr inner = Make("2,3");
    Zu_ObjectPtr outer = Make("1");
    A(outer)->SetElement(1, Zu_Variant(inner.GetPtr()));
    A(outer)->SetElement(2, Zu_Variant(outer.GetPtr()));  // contains itself
    ASSERT_EQ(1, A(outer)->ConvToString(text));
    // The inner array is expanded in place to "2,3", while the outer array, met again during its
    // own conversion, contributes an empty text. Without such a stop the conversion would call
    // itself without end.
    EXPECT_STREQ("1,2,3,", text);
    // The element holds a reference to the array that contains it, so the count could not reach
    // zero when the local pointers go. Emptying the array breaks that loop.
    A(outer)->SetLength(0);  // drops the self-reference
}

// Mixes INT32 and STRING elements so that both ways of making text are used while the result
// grows: the expected text begins "0--s1--s2--3". The comparison takes the length from GetLength,
// so it covers the whole result and not just the part before a first zero byte.
TEST_F(ArrayTest, JoinOfManyElementsKeepsEveryText)
{
    Zu_ObjectPtr a = Make("");
    std::string expected;
    for (int32_t k = 0; k < 20000; ++k) {
        Zu_Variant v;
        if (k % 3 == 0)
            v.Set(k);
        else
            v.SetStr(("s" + std::to_string(k)).c_str(), -1);
        ASSERT_EQ(0, A(a)->SetElement(k, v));
        expected += (k ? "--" : "") + (k % 3 == 0 ? std::to_string(k) : "s" + std::to_string(k));
    }
    Zu_XString text;
    ASSERT_EQ(0, A(a)->Join(Zu_XString("--"), text));
    EXPECT_EQ(expected, std::string(static_cast<const char*>(text), size_t(text.GetLength())));
}

// ---- the methods through the method map ----

struct MethodCase {
    const char* initial;
    const char* method;
    const char* args;  // list form; "" none
    int32_t status;
    const char* result;
    // Compared for failing calls too, so each row with an error status also states that the method
    // left the elements untouched.
    const char* after;
};

// GoogleTest prints a parameter through this operator, so a failing row shows as the call it
// makes, such as [1,2].push(3), instead of as raw bytes.
std::ostream& operator<<(std::ostream& os, const MethodCase& c)
{
    return os << "[" << c.initial << "]." << c.method << "(" << c.args << ")";
}

class ArrayMethod : public ArrayTest, public ::testing::WithParamInterface<MethodCase> {};

TEST_P(ArrayMethod, GivesResultAndElements)
{
    const MethodCase& c = GetParam();
    Zu_ObjectPtr a = Make(c.initial);
    std::vector<Zu_Variant> args = ParseArgs(c.args);
    Zu_Variant result;
    // A marker that no method gives. Rows that fail expect "-7777", which shows that the result
    // was left alone, while push without an argument expects "~", which shows that EMPTY was
    // written over the marker.
    result.Set(int32_t(-7777));
    const int32_t st = A(a)->CallMethod(Zu_XString(c.method), args.empty() ? nullptr : args.data(),
                                        int(args.size()), result);
    EXPECT_EQ(c.status, st);
    if (c.result) {
        EXPECT_EQ(c.result, ResultText(result, A(a)));
    }
    EXPECT_EQ(c.after, Dump(A(a)));
    // Applies to rows whose result is an array; numbers and texts skip it. When the result is the
    // array itself the check holds trivially, so its worth lies in slice, splice and concat, whose
    // new arrays must inherit the same methods as the source.
    if (const Zu_JArrayObject* made = Zu_JArrayObject::AsJArrayObject(result.ToObject())) {
        EXPECT_EQ(A(a)->GetPrototype(), made->GetPrototype());  // new arrays share the prototype
    }
}

// push answers the new length, and a pushed EMPTY is a member: "1," has length 2, so pushing "~"
// gives 3 and the dump "1,,~" with the hole kept at 1. pop shortens the array by one even when the
// last position is a hole.
INSTANTIATE_TEST_SUITE_P(PushPop, ArrayMethod, ::testing::Values(
    MethodCase{"", "push", "1,'a'", 0, "2", "1,'a'"},
    MethodCase{"1,", "push", "~", 0, "3", "1,,~"},
    MethodCase{"1", "push", "", 0, "~", "1"},           // no argument: EMPTY, nothing changes
    MethodCase{"1,2", "pop", "", 0, "2", "1"},
    MethodCase{"1,", "pop", "", 0, "~", "1"},           // a hole pops as EMPTY
    MethodCase{"", "pop", "", 0, "~", ""}
));

// Holes travel with the elements: shifting "1,,3" brings the hole to position 0 and gives ",3".
// unshift keeps the order of its arguments and answers the new length, here 3 + 2 = 5.
INSTANTIATE_TEST_SUITE_P(ShiftUnshift, ArrayMethod, ::testing::Values(
    MethodCase{"1,,3", "shift", "", 0, "1", ",3"},
    MethodCase{",2", "shift", "", 0, "~", "2"},
    MethodCase{"", "shift", "", 0, "~", ""},
    MethodCase{"1,,3", "unshift", "7,8", 0, "5", "7,8,1,,3"},
    MethodCase{"1", "unshift", "", 0, "~", "1"}
));

// Positions are mirrored as they are, so a hole moves as well: in "1,,3,4" it goes from 1 to 2.
// With an odd length the middle element stays where it is.
INSTANTIATE_TEST_SUITE_P(Reverse, ArrayMethod, ::testing::Values(
    MethodCase{"1,,3,4", "reverse", "", 0, "this", "4,3,,1"},
    MethodCase{"1,2,3", "reverse", "", 0, "this", "3,2,1"},
    MethodCase{"", "reverse", "", 0, "this", ""}
));

// Negative positions count from the end and are then held within 0 and length. With length 3, -1
// becomes 2, and the pair -10,-1 becomes 0 and 2, giving [1,2]. An end before the start gives an
// empty array rather than an error, but a call with no argument fails.
INSTANTIATE_TEST_SUITE_P(Slice, ArrayMethod, ::testing::Values(
    MethodCase{"1,2,3", "slice", "1", 0, "[2,3]", "1,2,3"},
    MethodCase{"1,2,3", "slice", "-1", 0, "[3]", "1,2,3"},
    MethodCase{"1,2,3", "slice", "0,10", 0, "[1,2,3]", "1,2,3"},
    MethodCase{"1,2,", "slice", "1", 0, "[2,]", "1,2,"},   // trailing holes count in length
    MethodCase{"1,2,3", "slice", "2,1", 0, "[]", "1,2,3"},
    MethodCase{"1,2,3", "slice", "-10,-1", 0, "[1,2]", "1,2,3"},
    MethodCase{"1,2,3", "slice", "", ZU_E_FAIL, "-7777", "1,2,3"}
));

// The removed stretch is returned, holes included, and the rest moves to fit what is inserted. On
// 1,2,3,4,5 the call (1,2,'a') takes out 2 and 3, puts 'a' at 1 and moves 4 and 5 down by one. A
// count past the end is cut to what remains, a negative count acts as 0, and a call without a
// count fails.
INSTANTIATE_TEST_SUITE_P(Splice, ArrayMethod, ::testing::Values(
    MethodCase{"1,2,3", "splice", "1,10", 0, "[2,3]", "1"},
    MethodCase{"1,2,3,4,5", "splice", "1,2,'a'", 0, "[2,3]", "1,'a',4,5"},
    MethodCase{"1,2,3", "splice", "1,0,'a','b'", 0, "[]", "1,'a','b',2,3"},
    MethodCase{"1,,3,4", "splice", "0,1,'x','y','z'", 0, "[1]", "'x','y','z',,3,4"},
    MethodCase{"1,,3,4", "splice", "0,2", 0, "[1,]", "3,4"},
    MethodCase{"1,2,3", "splice", "-1,1", 0, "[3]", "1,2"},
    MethodCase{"1,2,3", "splice", "1,-5,'a'", 0, "[]", "1,'a',2,3"},
    MethodCase{"1,2", "splice", "1", ZU_E_FAIL, "-7777", "1,2"}
));

// NULL, EMPTY and holes join as empty texts, and a missing separator means a comma. concat with no
// argument answers EMPTY rather than a copy, whereas with arguments it copies the source with its
// holes in place.
INSTANTIATE_TEST_SUITE_P(JoinConcat, ArrayMethod, ::testing::Values(
    MethodCase{"1,,3", "join", "'-'", 0, "'1--3'", "1,,3"},
    MethodCase{"null,1", "join", "','", 0, "',1'", "null,1"},
    MethodCase{"~,1,d2.5", "join", "'+'", 0, "'+1+2.5'", "~,1,d2.5"},
    MethodCase{"1,2", "join", "", 0, "'1,2'", "1,2"},
    MethodCase{"1,2", "concat", "", 0, "~", "1,2"},
    MethodCase{"1,,3", "concat", "4,'x'", 0, "[1,,3,4,'x']", "1,,3"},
    MethodCase{"1,2", "toString", "", 0, "'1,2'", "1,2"},
    MethodCase{"1,2", "valueOf", "", 0, "this", "1,2"}
));

// Elements are ordered by their text, so "10" comes before "9". In the second row "null" sorts
// before "undefined", and the hole stays ahead of the EMPTY element because it came first in the
// input. The argument 5 is refused before the elements or the result are changed.
INSTANTIATE_TEST_SUITE_P(SortByText, ArrayMethod, ::testing::Values(
    MethodCase{"10,9,1", "sort", "", 0, "this", "1,10,9"},
    // A hole and an EMPTY element both sort as "undefined"; ties keep their order.
    MethodCase{"'b',,'a',~,null", "sort", "", 0, "this", "'a','b',null,,~"},
    MethodCase{"'b','a','b'", "sort", "", 0, "this", "'a','b','b'"},
    MethodCase{"1,'1',d1,10,'10'", "sort", "", 0, "this", "1,'1',d1,10,'10'"},
    MethodCase{"2,1", "sort", "5", ZU_E_FAIL, "-7777", "2,1"}   // not a function
));

TEST_F(ArrayTest, ConcatSpreadsArraysAndVariantArrays)
{
    Zu_ObjectPtr a = Make("1");
    Zu_ObjectPtr other = Make("2,,4");
    Zu_ObjectPtr trailing = Make("5,");
    Zu_VariantArray list;
    list.Add(Zu_Variant(int32_t(6)));
    list.Add(Zu_Variant());
    Zu_Variant items;
    items.Set(list);
    // The pieces land one after another: 1 at position 0, then 2, a hole and 4 at 1 to 3, then 6
    // and EMPTY at 4 and 5, then 5 at 6. The trailing hole would be position 7, so length ends at
    // 7; slice differs here, as it does count trailing holes.
    const Zu_Variant args[] = {Zu_Variant(other.GetPtr()), items, Zu_Variant(trailing.GetPtr())};
    Zu_Variant result;
    ASSERT_EQ(0, A(a)->CallMethod(Zu_XString("concat"), args, 3, result));
    // The last contributor's trailing hole does not count: length follows the writes.
    EXPECT_EQ("[1,2,,4,6,~,5]", ResultText(result, A(a)));
}

// ---- sort with a comparator (a native static function, so no script body is needed) ----

struct Comparator {
    int calls = 0;
    int failAt = 0;  // the call that fails; 0 none
};
// The comparator is a plain function with no object to keep its state in, so the count and the
// failure point live here. Each sort case sets both afresh before it calls sort.
Comparator g_comparator;

// The count goes up before the test, so failAt 1 means the first call, and the value 0 can match
// no call. An EMPTY argument converts to NaN, which makes the difference NaN as well, and the sort
// takes that as "keep the order".
int32_t Subtract(Zu_Object*, const Zu_Variant* args, int count, Zu_Variant& result)
{
    ++g_comparator.calls;
    if (count != 2 || g_comparator.calls == g_comparator.failAt)
        return ZU_E_FAIL;
    result.Set(args[0].ToDouble() - args[1].ToDouble());
    return 0;
}
const _MAP_OBJSTATIC_INFO s_subtractRow = {ZU_MAP_KIND_STATIC, "subtract", &Subtract, 2,
                                           "subtract(a, b)"};

struct SortCase {
    const char* initial;
    int failAt;
    bool runBase;
    int32_t status;
    const char* after;
    // Pins the number of comparisons, so a different sorting scheme fails these rows even if its
    // order is right. A change to the algorithm must update these counts knowingly.
    int calls;
};

class ArraySortFunction : public ArrayTest, public ::testing::WithParamInterface<SortCase> {};

TEST_P(ArraySortFunction, SelectsByTheComparatorsSign)
{
    const SortCase& c = GetParam();
    Zu_ObjectPtr a = Make(c.initial);
    // A comparator needs a run-base object to be called on. Leaving it out gives the row in which
    // sort fails with zero comparator calls.
    if (c.runBase)
        A(a)->SetRunBaseObject(global);
    auto* f = new Zu_JFunctionObject();
    Zu_ObjectPtr keep(f);
    ASSERT_EQ(0, f->BindStaticFunction(&s_subtractRow));
    g_comparator = Comparator{0, c.failAt};
    const Zu_Variant arg(f);
    Zu_Variant result;
    EXPECT_EQ(c.status, A(a)->CallMethod(Zu_XString("sort"), &arg, 1, result));
    EXPECT_EQ(c.after, Dump(A(a)));
    EXPECT_EQ(c.calls, g_comparator.calls);
}

// Eight elements already in order cost 7 comparisons. In the failing row the third and last
// comparison of "3,2,1" returns an error, yet the array still reads "3,2,1", so the order is put
// into the array only after all comparisons have succeeded.
INSTANTIATE_TEST_SUITE_P(Comparator, ArraySortFunction, ::testing::Values(
    SortCase{"10,9,1", 0, true, 0, "1,9,10", 3},
    SortCase{"5,4,3,2,1", 0, true, 0, "1,2,3,4,5", 8},
    SortCase{"1,2,3,4,5,6,7,8", 0, true, 0, "1,2,3,4,5,6,7,8", 7},  // runs in order: no merge
    SortCase{"3,2,1", 3, true, ZU_E_FAIL, "3,2,1", 3},          // a failed sort leaves the array
    SortCase{"3,,1", 0, true, 0, "3,,1", 2},                    // a hole passes as EMPTY (NaN)
    SortCase{"2,1", 0, false, ZU_E_FAIL, "2,1", 0}              // no run-base object
));

// ---- a method bound to Array.prototype called on another object ----

TEST_F(ArrayTest, BoundMethodRefusesAnObjectThatIsNoArray)
{
    Zu_JObjectObject* proto = ArrayPrototype();
    ASSERT_NE(nullptr, proto);
    const Zu_Variant* member = proto->FindOwnMember("join");
    Zu_JFunctionObject* join = member ? Zu_JFunctionObject::AsJFunctionObject(member->ToObject()) : nullptr;
    ASSERT_NE(nullptr, join);
    auto* plain = new Zu_JObjectObject();
    Zu_ObjectPtr keep(plain);
    Zu_Variant result;
    // The refusal depends on the object the method is called for and not on the function: the same
    // join works below once it is given a real array. The result is not checked here, only the
    // status.
    EXPECT_EQ(ZU_E_NOTFUNCTION, join->CallMethod(global, plain, nullptr, nullptr, 0, result));
    Zu_ObjectPtr a = Make("1,2");
    const Zu_Variant dash("-", -1);
    EXPECT_EQ(0, join->CallMethod(global, A(a), nullptr, &dash, 1, result));
    EXPECT_EQ("1-2", TextOf(result));
}

// ---- the built-in world ----

struct RowCase {
    const char* name;
    int32_t id;
    int32_t argc;
    const char* usage;
};
// Rows are compared by position as well as by content, so a method added to the class's map needs
// its row at the same place here. The usage texts are matched letter for letter, including any
// unusual spelling.
const RowCase kRows[] = {
    {"concat", 1001, 1, "concat([varItemN[, varItemN]*])"},
    {"join", 1003, 1, "join(strSeparator)"},
    {"pop", 1004, 0, "pop()"},
    {"push", 1005, 1, "push([varItemN[, varItemN]*])"},
    {"reverse", 1006, 0, "reverse()"},
    {"shift", 1007, 0, "shift()"},
    {"slice", 1008, 2, "slice(nStart[, nEnd])"},
    {"sort", 1009, 1, "sort([objSortFunction])"},
    {"splice", 1010, 2, "splice(nStart, nSeleteCount, [varItemN[, varItemN]*])"},
    {"toLocaleString", 1011, 0, "toLocaleString([locale])"},
    {"toString", 1012, 0, "toString([nRadix])"},
    {"unshift", 1013, 1, "unshift([varItemN[, varItemN]*])"},
    {"valueOf", 1014, 0, "valueOf()"},
};

TEST_F(ArrayTest, PrototypeHoldsTheBoundMethodsAndTheObjectCopies)
{
    Zu_JObjectObject* proto = ArrayPrototype();
    // The prototype is itself an array, and its length stays 0 although it holds all the bound
    // methods, because their names are not index names.
    ASSERT_NE(nullptr, Zu_JArrayObject::AsJArrayObject(proto));
    EXPECT_EQ(0, Zu_JArrayObject::AsJArrayObject(proto)->GetLength());
    ASSERT_EQ(int(std::size(kRows)), proto->GetObjMethodMapCount());
    for (int i = 0; i < int(std::size(kRows)); ++i) {
        const RowCase& c = kRows[i];
        SCOPED_TRACE(c.name);
        const _MAP_OBJMETHOD_INFO* row = proto->GetObjMethodInfo(i);
        ASSERT_NE(nullptr, row);
        EXPECT_STREQ(c.name, row->name);
        EXPECT_EQ(c.id, row->info.id);
        EXPECT_EQ(c.argc, row->info.argCount);
        EXPECT_STREQ(c.usage, row->info.usage);
        const Zu_Variant* member = proto->FindOwnMember(c.name);
        ASSERT_NE(nullptr, member);
        // Hidden from enumeration and holding its function as an owned child, in contrast to the
        // copied hasOwnProperty below, whose attribute is 0.
        EXPECT_EQ(ZU_ATTR_DONTENUM, member->GetAttribute());
        EXPECT_EQ(1, member->GetOwnedChild());
    }
    // Object.prototype's methods that Array does not replace stay enumerable copies.
    const Zu_Variant* copied = proto->FindOwnMember("hasOwnProperty");
    ASSERT_NE(nullptr, copied);
    EXPECT_EQ(0, copied->GetAttribute());
    // Links: Array.prototype.constructor is Array; Array.prototype -> Object.prototype.
    const Zu_Variant* ctor = proto->FindOwnMember("constructor");
    ASSERT_NE(nullptr, ctor);
    EXPECT_EQ(global->FindOwnMember("Array")->ToObject(), ctor->ToObject());
    ASSERT_NE(nullptr, proto->GetPrototype());
    // Object.prototype is its own prototype, so the chain ends in an object that links to itself
    // and not in null. Code that walks the chain has to stop when the next object equals the
    // present one.
    EXPECT_EQ(proto->GetPrototype(), proto->GetPrototype()->GetPrototype());  // Object.prototype
    // The length property: a row of the class, found by name.
    EXPECT_NE(nullptr, proto->FindObjPropInfo("length"));
    EXPECT_EQ(1, proto->IsInstanceOf("JArrayObject"));
    EXPECT_EQ(1, proto->IsInstanceOf("JObjectObject"));
    EXPECT_EQ(0, proto->IsInstanceOf("ArrayBase"));
}

TEST_F(ArrayTest, ForInListsOwnMembersOnly)
{
    Zu_ObjectPtr a = Make("1,,3");
    std::string names;
    Zu_XString name;
    // The walk starts from -1, hands each position back to get the next, and ends on a negative
    // one. The hole at 1 is not listed, and neither is the enumerable hasOwnProperty on
    // Array.prototype, so the walk covers the object's own members.
    for (int pos = A(a)->GetNextEnumerable(-1, name, 1); pos >= 0;
         pos = A(a)->GetNextEnumerable(pos, name, 1))
        names += std::string(static_cast<const char*>(name)) + ";";
    EXPECT_EQ("0;2;", names);
}

// Everything goes, the named member "x" as well as the old elements, before the list is copied in.
// An EMPTY item in the list becomes a member and not a hole, hence "7,~".
TEST_F(ArrayTest, FromVariantListReplacesEveryMember)
{
    Zu_ObjectPtr a = Make("1,2,3");
    A(a)->AddVariable(Zu_XString("x"), Zu_Variant(int32_t(1)), 0);
    Zu_VariantArray list;
    list.Add(Zu_Variant(int32_t(7)));
    list.Add(Zu_Variant());
    ASSERT_EQ(0, A(a)->FromVariantList(list));
    EXPECT_EQ("7,~", Dump(A(a)));
    EXPECT_EQ(nullptr, A(a)->FindOwnMember("x"));
}

// Called directly while the local pointer still holds the array, so the object can be inspected
// afterwards: elements, length and the prototype link are all gone.
TEST_F(ArrayTest, OnDestroyEmptiesTheArray)
{
    Zu_ObjectPtr a = Make("1,2");
    A(a)->OnDestroy();
    EXPECT_EQ(0, A(a)->GetLength());
    EXPECT_EQ(0, A(a)->GetOwnMemberCount());
    EXPECT_EQ(nullptr, A(a)->GetPrototype());
}

// ---- the constructor function ----

struct CtorCase {
    const char* args;
    int32_t status;
    const char* after;
};

class ArrayConstructor : public ArrayTest, public ::testing::WithParamInterface<CtorCase> {};

// Calls Array as a plain function of the global object, without "new", and still gets a new array
// linked to Array.prototype. For a failing row the expected text is null, so the test returns
// before it would be used.
TEST_P(ArrayConstructor, BuildsFromItsArguments)
{
    const CtorCase& c = GetParam();
    std::vector<Zu_Variant> args = ParseArgs(c.args);
    Zu_Variant result;
    const int32_t st = global->CallMethod(Zu_XString("Array"), args.empty() ? nullptr : args.data(),
                                          int(args.size()), result);
    EXPECT_EQ(c.status, st);
    const Zu_JArrayObject* array = Zu_JArrayObject::AsJArrayObject(result.ToObject());
    if (c.status != 0) {
        EXPECT_EQ(nullptr, array);
        return;
    }
    ASSERT_NE(nullptr, array);
    EXPECT_EQ(c.after, Dump(array));
    EXPECT_EQ(ArrayPrototype(), array->GetPrototype());
}

// A single INT32 is taken as the length and filled with EMPTY members, so "3" gives three members
// and not three holes. A single DOUBLE, or more than one argument, is taken as elements, so "3,4"
// gives an array of two.
INSTANTIATE_TEST_SUITE_P(Arguments, ArrayConstructor, ::testing::Values(
    CtorCase{"", 0, ""},
    CtorCase{"3", 0, "~,~,~"},
    CtorCase{"0", 0, ""},
    CtorCase{"-1", ZU_E_BADINDEX, nullptr},
    CtorCase{"d2.5", 0, "d2.5"},                 // one DOUBLE is one element
    CtorCase{"'a','b'", 0, "'a','b'"},
    CtorCase{"3,4", 0, "3,4"}
));

TEST_F(ArrayTest, ConstructorTakesTheItemsOfOneVariantArray)
{
    Zu_VariantArray list;
    list.Add(Zu_Variant(int32_t(5)));
    list.Add(Zu_Variant("x", -1));
    Zu_Variant arg;
    arg.Set(list);
    Zu_Variant result;
    ASSERT_EQ(0, global->CallMethod(Zu_XString("Array"), &arg, 1, result));
    const Zu_JArrayObject* array = Zu_JArrayObject::AsJArrayObject(result.ToObject());
    ASSERT_NE(nullptr, array);
    EXPECT_EQ("5,'x'", Dump(array));
}

// The prototype for the new array comes from the "Array" member of the object the function is
// called on. An object without that member, or no object at all, gives ZU_E_NOCONSTRUCTOR, and the
// result stays EMPTY.
TEST_F(ArrayTest, ConstructorWithoutArrayMemberFails)
{
    auto* plain = new Zu_JObjectObject();
    Zu_ObjectPtr keep(plain);
    Zu_Variant result;
    EXPECT_EQ(ZU_E_NOCONSTRUCTOR, Zu_JArrayObject::method_Array(plain, nullptr, 0, result));
    EXPECT_EQ(ZU_VT_EMPTY, result.GetType());
    EXPECT_EQ(ZU_E_NOCONSTRUCTOR, Zu_JArrayObject::method_Array(nullptr, nullptr, 0, result));
}

// ---- array literals ----

TEST_F(ArrayTest, LiteralArrayTakesTheGlobalArrayPrototype)
{
    // The same context goes through three states in order: no global object, a global object
    // without an "Array" member, and a full one. The first gives ZU_E_NOTAVAILABLE, as a null
    // context does, and the second gives ZU_E_NOCONSTRUCTOR.
    ReportingContext ctx(Hooks::Base);
    int32_t status = -7;
    EXPECT_EQ(nullptr, ZuNewArrayFromGlobal(&ctx, status));  // no global object yet
    EXPECT_EQ(ZU_E_NOTAVAILABLE, status);
    EXPECT_EQ(nullptr, ZuNewArrayFromGlobal(nullptr, status));
    EXPECT_EQ(ZU_E_NOTAVAILABLE, status);

    auto* bare = new Zu_JObjectObject();
    Zu_ObjectPtr keepBare(bare);
    ctx.SetGlobalObject(bare);
    EXPECT_EQ(nullptr, ZuNewArrayFromGlobal(&ctx, status));
    EXPECT_EQ(ZU_E_NOCONSTRUCTOR, status);

    ctx.SetGlobalObject(global);
    Zu_JArrayObject* array = ZuNewArrayFromGlobal(&ctx, status);
    Zu_ObjectPtr keep(array);
    ASSERT_NE(nullptr, array);
    EXPECT_EQ(0, status);
    EXPECT_EQ(1, array->GetRefCount());  // unreferenced until the caller took it
    EXPECT_EQ(ArrayPrototype(), array->GetPrototype());
    ctx.SetGlobalObject(nullptr);
}

// ---- scripts ----

struct ScriptCase {
    const char* source;
    int32_t status;
    const char* text;
};

class ArrayScript : public ::testing::TestWithParam<ScriptCase> {};

// Each row runs in a host of its own, so variables do not carry over from row to row. The expected
// text is null where an error is expected, which is why it is read only when the status is 0.
TEST_P(ArrayScript, GivesTextOrStatus)
{
    const ScriptCase& c = GetParam();
    ScriptHost host(Hooks::Base);
    Zu_Variant result;
    EXPECT_EQ(c.status, host.Run(c.source, result)) << c.source;
    if (c.status == 0) {
        EXPECT_EQ(c.text, TextOf(result)) << c.source;
    }
}

INSTANTIATE_TEST_SUITE_P(Members, ArrayScript, ::testing::Values(
    ScriptCase{"var a = new Array(3); a.length", 0, "3"},
    ScriptCase{"var a = new Array(); a['5'] = 1; a.length", 0, "6"},
    ScriptCase{"var a = new Array(); a['x'] = 1; a.length", 0, "0"},
    ScriptCase{"var a = new Array(1, 2, 3); a[1]", 0, "2"},
    ScriptCase{"var a = new Array(1, 2, 3); a.length = -1", ZU_E_BADINDEX, nullptr},
    ScriptCase{"var a = new Array(1, 2, 3); a.length = 5; a", 0, "1,2,3,,"},
    ScriptCase{"var a = new Array(null, 1); a + ''", 0, ",1"},
    ScriptCase{"var a = Array(2.5); a.length", 0, "1"},
    ScriptCase{"var a = new Array(1, 2); var s = ''; for (var k in a) s += k; s", 0, "01"},
    ScriptCase{"var a = new Array(1, 2); a.constructor == Array", 0, "true"}
));

// Index reads and writes by number, by integral double and by text reach the same elements;
// holes, negative and fractional indexes are names like any other.
INSTANTIATE_TEST_SUITE_P(Indexes, ArrayScript, ::testing::Values(
    ScriptCase{"var a = [5, 6, 7]; a[1] + a[1.0] + a['1']", 0, "18"},
    ScriptCase{"var a = [5, 6, 7]; a[2] = 9; a[2.0] += 1; a.join(',')", 0, "5,6,10"},
    ScriptCase{"var a = [5, , 7]; typeof a[1] + ',' + a.length", 0, "undefined,3"},
    ScriptCase{"var a = [5]; a[-1] = 3; a[0.5] = 4; a[-1] + a[0.5] + a.length", 0, "8"},
    ScriptCase{"var a = [[1, 2], [3, 4]]; a[1][0] = a[0][1] * 10; a[1].join(',')", 0, "20,4"},
    ScriptCase{"function f() { return [1, 2, 3]; } f()[2]", 0, "3"},
    ScriptCase{"var a = [1, 2]; var s = 0; for (var i = 0; i < a.length; i++) { a[i] *= 2; s += a[i]; } s",
               0, "6"}
));

// The same refusal can carry a different status here than in a direct call: sort(5) gives
// ZU_E_FAIL through CallMethod but reaches the script's caller as ZU_E_NOTAVAILABLE. Calling join
// on a plain object gives ZU_E_NOTFUNCTION both ways.
INSTANTIATE_TEST_SUITE_P(Methods, ArrayScript, ::testing::Values(
    ScriptCase{"var a = new Array(); a.push(1); a.push(2); a.join('-')", 0, "1-2"},
    ScriptCase{"var a = new Array(1, 2, 3); a.length = 2; a.join(',')", 0, "1,2"},
    ScriptCase{"var a = new Array(10, 9, 1); a.sort(); a.join(',')", 0, "1,10,9"},
    ScriptCase{"var a = new Array(1, 2, 3); var r = a.splice(1, 10); r.join(',') + '|' + a.join(',')", 0, "2,3|1"},
    ScriptCase{"var a = new Array(1, 2, 3); var b = a.slice(-1); b.join(',') + '|' + b.length", 0, "3|1"},
    ScriptCase{"var a = new Array(1, 2); var b = new Array(3, 4); a.concat(b, 5).join(',')", 0, "1,2,3,4,5"},
    ScriptCase{"var a = new Array(1, 2); a.concat()", 0, "undefined"},
    ScriptCase{"var a = new Array(1, 2); a.push()", 0, "undefined"},
    ScriptCase{"var a = new Array(null, 1); a.toString()", 0, ",1"},
    ScriptCase{"var a = new Array(1, 2, 3); a.reverse(); a.join(',')", 0, "3,2,1"},
    ScriptCase{"var a = new Array(1, 2, 3); a.shift() + '|' + a.join(',')", 0, "1|2,3"},
    ScriptCase{"var a = new Array(1, 2); a.unshift(0) + '|' + a.join(',')", 0, "3|0,1,2"},
    ScriptCase{"var a = new Array(1, 2); a.pop() + '|' + a.length", 0, "2|1"},
    ScriptCase{"var a = new Array(1, 2); a.join()", 0, "1,2"},
    ScriptCase{"[1, null, 3].join(undefined)", 0, "1,,3"},
    ScriptCase{"var a = new Array(1, 2); a.sort(5)", ZU_E_NOTAVAILABLE, nullptr},
    ScriptCase{"var a = new Array(1); var o = new Object(); o.j = a.join; o.j(',')", ZU_E_NOTFUNCTION, nullptr}
));

// Sorting is stable and never loses an element, whatever the comparator does; what the
// comparator throws reaches the script.
class ArraySortScript : public ::testing::TestWithParam<ScriptRunCase> {};

TEST_P(ArraySortScript, GivesTextOrStatus)
{
    ExpectScriptCase(GetParam(), Hooks::ErrorObjects);
}

// In the first row 50 items share the keys 0, 1 and 2. Key 0 has the 17 items 0, 3, ... 48, so
// a[16].i is 48 and a[17].i is 1, and any tie out of order would add to the text before the bar.
// The large rows multiply by 7919 modulo 200003, which gives 200000 different values in scattered
// order; their products stay within the int32 range.
INSTANTIATE_TEST_SUITE_P(Sort, ArraySortScript, ::testing::Values(
    ScriptRunCase{"var a = []; for (var i = 0; i < 50; i++) a.push({k: i % 3, i: i});"
               "a.sort(function (x, y) { return x.k - y.k; });"
               "var s = ''; for (var i = 1; i < 50; i++) if (a[i - 1].k == a[i].k && a[i - 1].i > a[i].i) s += i;"
               "s + '|' + a[0].i + ',' + a[16].i + ',' + a[17].i + ',' + a[49].i", 0, "|0,48,1,47"},
    ScriptRunCase{"var a = [3, 'b', 1, 'a', 2]; var r;"
               "try { a.sort(function (x, y) { if (typeof x != typeof y) throw 'mixed'; return x < y ? -1 : 1; }); }"
               "catch (e) { r = e; } r + '|' + a.join(',')", 0, "mixed|3,b,1,a,2"},
    ScriptRunCase{"var a = []; for (var i = 0; i < 300; i++) a.push(i); var n = 0;"
               "a.sort(function (x, y) { n++; return n % 3 - 1; });"
               "var seen = []; var k = 0; for (var i = 0; i < a.length; i++) if (!seen[a[i]]) { seen[a[i]] = 1; k++; }"
               "k + ',' + a.length", 0, "300,300"},
    // The answer counts as its int32 conversion: only a value that converts above 0 moves x
    // after y (a fraction below 1 or a NaN keeps the order, a number past the int32 range
    // converts to its lowest value).
    ScriptRunCase{"var r = [0.5, 0.999, -0.5, 1, 1.5, -3, 0 / 0, 4294967297, 2147483648, '2', '0.5', true, null];"
               "var s = ''; for (var i = 0; i < r.length; i++) { var v = r[i];"
               "s += [2, 1].sort(function (x, y) { return v; }).join('') + ';'; } s", 0,
               "21;21;21;12;12;21;21;21;21;12;21;12;21;"},
    // By text: bytes compared unsigned, long texts past a shared head, a prefix first, numbers
    // by their digits, a hole as "undefined".
    ScriptRunCase{"var a = ['abcdefghij2', 'abcdefghij10', 'abcdefghi', '', '\\u00e9', 'z', -5, -10, 5, 'abcdefghij',"
               "'abcdefghijk', 'Z', 2147483647, -2147483648, 0.5, , 'abcdefghij10x']; a.sort(); a.join('|')", 0,
               "|-10|-2147483648|-5|0.5|2147483647|5|Z|abcdefghi|abcdefghij|abcdefghij10|abcdefghij10x|abcdefghij2|abcdefghijk||z|\xc3\xa9"},
    ScriptRunCase{"var a = [5, 4, 3, 2, 1]; var c = 0;"
               "a.sort(function (x, y) { if (c++ == 0) a[0] = 7; return x - y; }); a.join(',')", 0, "1,2,3,4,7"},
    ScriptRunCase{"var a = [5, 4, 3, 2, 1]; a.sort(function (x, y) { a.length = 0; return x - y; });"
               "a.length + '|' + a.join(',')", 0, "0|"},
    ScriptRunCase{"var a = [2, 1, 3]; a.sort(function (x, y) { a.push(x); return x - y; });"
               "a.slice(0, 3).join(',') + '|' + (a.length > 3)", 0, "1,2,3|true"},
    ScriptRunCase{"var a = []; for (var i = 0; i < 200000; i++) a.push((i * 7919) % 200003);"
               "a.sort(); var bad = 0; for (var i = 1; i < a.length; i++) if ('' + a[i - 1] > '' + a[i]) bad++;"
               "bad + ',' + a.length + ',' + a[0] + ',' + a[199999]", 0, "0,200000,0,99999"},
    ScriptRunCase{"var a = []; for (var i = 0; i < 200000; i++) a.push((i * 7919) % 200003);"
               "a.sort(function (x, y) { return y - x; }); var bad = 0;"
               "for (var i = 1; i < a.length; i++) if (a[i - 1] < a[i]) bad++;"
               "bad + ',' + a.length + ',' + a[0] + ',' + a[199999]", 0, "0,200000,200002,0"}
));

// What scripts observe of elements, however they are stored: for-in order (insertion order,
// elements and named members alike), member names, holes, length, delete, `in` and
// hasOwnProperty, an array as a prototype, references held across growth.
class ArrayMemberScript : public ::testing::TestWithParam<ScriptRunCase> {};

TEST_P(ArrayMemberScript, GivesText)
{
    const ScriptRunCase& c = GetParam();
    // Puts the helper keys() in front of every row; it lists the for-in names in the order met,
    // each followed by a semicolon. The joined text is held in a local because ScriptRunCase takes
    // a bare pointer, which must stay valid through the call.
    const std::string source = std::string(
        "function keys(o) { var s = ''; for (var k in o) s += k + ';'; return s; } ") + c.source;
    ExpectScriptCase(ScriptRunCase{source.c_str(), c.status, c.text}, Hooks::ErrorObjects);
}

// Names are listed in the order their members were made, so the order tells how a method moved
// things. [1,2,3] after shift keeps members 0 and 1; unshift(0, 9) then moves from the end, making
// 3 before 2, hence "0;1;3;2;". A deleted and rewritten element goes to the back. A gap in a
// literal is a member holding undefined, so (1 in a) is true, while a deleted element is really
// absent.
INSTANTIATE_TEST_SUITE_P(Storage, ArrayMemberScript, ::testing::Values(
    ScriptRunCase{"var a = [1, 2, 3]; a.x = 4; keys(a)",
                  0, "0;1;2;x;"},
    ScriptRunCase{"var a = []; a.x = 1; a[0] = 5; a[1] = 6; keys(a) + a.length",
                  0, "x;0;1;2"},
    ScriptRunCase{"var a = []; a[2] = 1; a[1] = 1; a[0] = 1; keys(a) + a.length",
                  0, "2;1;0;3"},
    ScriptRunCase{"var a = [1, 2, 3]; delete a[1]; var h = keys(a); a[1] = 9; h + '|' + keys(a) + '|' + a.join(',') + '|' + a.length",
                  0, "0;2;|0;2;1;|1,9,3|3"},
    ScriptRunCase{"var a = [1, 2, 3]; delete a[2]; a.push(4); keys(a) + '|' + a.join(',') + '|' + a.length",
                  0, "0;1;3;|1,2,,4|4"},
    ScriptRunCase{"var a = [1, 2, 3]; a.pop(); a.push(7); keys(a) + '|' + a.join(',')",
                  0, "0;1;2;|1,2,7"},
    ScriptRunCase{"var a = [1, , 3]; (1 in a) + ',' + a.hasOwnProperty(1) + ',' + a.hasOwnProperty('0') + ',' + (0 in a) + ',' + (3 in a) + ',' + a.propertyIsEnumerable(2)",
                  0, "true,true,true,true,false,true"},
    ScriptRunCase{"var a = [1, 2, 3, 4]; a.length = 1; a[2] = 5; keys(a) + '|' + a.join(',') + '|' + a.length",
                  0, "0;2;|1,,5|3"},
    ScriptRunCase{"var a = [5]; (a['0'] === a[0]) + ',' + a['00'] + ',' + a[' 0'] + ',' + a['0.0'] + ',' + a[0.0]",
                  0, "true,undefined,undefined,undefined,5"},
    ScriptRunCase{"var a = []; a[100000] = 1; a[5] = 2; a.length + '|' + keys(a)",
                  0, "100001|100000;5;"},
    ScriptRunCase{"var a = new Array(3); keys(a) + '|' + a.length + '|' + (1 in a) + '|' + typeof a[1]",
                  0, "0;1;2;|3|true|undefined"},
    ScriptRunCase{"var a = [1, 2]; var d = delete a[0]; d + ',' + a.hasOwnProperty(0) + ',' + a.length + ',' + a.join(',') + ',' + (delete a[7]) + ',' + (delete a.length)",
                  0, "true,false,2,,2,false,false"},
    ScriptRunCase{"function F() {} F.prototype = [7, 8]; var f = new F(); keys(f) + '|' + f[1] + '|' + f.hasOwnProperty(1) + '|' + f.length",
                  0, "0;1;|8|false|2"},
    ScriptRunCase{"var a = [1, 2, 3]; a.shift(); a.unshift(0, 9); keys(a) + '|' + a.join(',')",
                  0, "0;1;3;2;|0,9,2,3"},
    ScriptRunCase{"var a = [1, , 3, , 5]; a.reverse(); keys(a) + '|' + a.join(',') + '|' + a.length",
                  0, "0;1;2;3;4;|5,,3,,1|5"},
    ScriptRunCase{"var a = [3, 1, 2]; a.sort(); a.splice(1, 1, 'x', 'y'); keys(a) + '|' + a.join(',')",
                  0, "0;1;2;3;|1,x,y,3"},
    ScriptRunCase{"var a = [1, 2]; a['1.0'] = 3; a['5'] = 6; keys(a) + '|' + a.length + '|' + a[1]",
                  0, "0;1;1.0;5;|6|2"},
    ScriptRunCase{"var a = [1, 2, 3]; var s = ''; for (var k in a) { s += k; if (k == '0') { delete a[1]; a.push(4); } } s + '|' + keys(a)",
                  0, "023|0;2;3;"},
    ScriptRunCase{"var a = [1, 2, 3]; var b = a; a.length = 0; b.push(5); a.join(',') + '|' + a.length + '|' + b[0]",
                  0, "5|1|5"},
    ScriptRunCase{"var a = []; for (var i = 0; i < 20; i++) a.push(i); a.length = 3; for (var i = 0; i < 5; i++) a.push(i * 10); a.join(',')",
                  0, "0,1,2,0,10,20,30,40"},
    ScriptRunCase{"var a = [[1, 2], [3]]; a[0][1] += a[1][0]; a[1][5] = a[0].pop(); a.join(';') + '|' + a[1].length",
                  0, "1;3,,,,,5|6"},
    ScriptRunCase{"var o = {}; var a = [o, o]; a[0].v = 1; a[2] = a; (a[1].v) + ',' + (a[2][2][0] === o) + ',' + a.length",
                  0, "1,true,3"},
    ScriptRunCase{"var a = [1, 2, 3]; function f() { for (var i = 0; i < 100; i++) a.push(i); return 5; } a[1] = f(); a[0] += f(); a.length + \",\" + a[0] + \",\" + a[1] + \",\" + a[202]",
                  0, "203,6,5,99"},
    ScriptRunCase{"var a = [0]; for (var i = 1; i < 40; i++) { a[i] = a[i - 1] + (a.length > 20 ? a.pop() : i); } a.join(',')",
                  0, "0,1,3,6,10,15,21,28,36,45,55,66,78,91,105,120,136,153,171,190,,,,,,,,,,,,,,,,,,,,110100480"},
    // A missing element: the chain's member of that name when a prototype has one (an array
    // prototype's element, Object.prototype's member), else undefined; a store adds the own
    // element in every case, through a variable, this, or a base that is the array itself.
    ScriptRunCase{"var a = [1]; Array.prototype[3] = 'p'; Object.prototype[5] = 'o'; var r = a[3] + ',' + a[5] + ',' + a[4];"
                  "a[3] = 7; a[5] = 8; r += '|' + a[3] + ',' + a[5] + ',' + [][3] + ',' + a.hasOwnProperty(4) + '|' + keys(a);"
                  "delete Array.prototype[3]; delete Object.prototype[5]; r + '|' + [][3] + ',' + [][5]",
                  0, "p,o,undefined|7,8,p,false|0;3;5;|undefined,undefined"},
    ScriptRunCase{"Array.prototype.fill = function (n) { for (var i = 0; i < n; i++) this[i] = i * 2; return this[n]; };"
                  "var a = []; var r = a.fill(3); function g() { return a; } g()[3] = 9; [5, 6][7] = 1;"
                  "delete Array.prototype.fill; r + '|' + a.join(',') + '|' + [5, 6][7] + '|' + keys(a)",
                  0, "undefined|0,2,4,9|undefined|0;1;2;3;"},
    ScriptRunCase{"var a = []; var s = ''; for (var i = 0; i < 5; i++) { s += a[i] + ';'; a[i] = i; } a.x = 1; a[5] = 5; s + '|' + keys(a) + '|' + a.length",
                  0, "undefined;undefined;undefined;undefined;undefined;|0;1;2;3;4;x;5;|6"},
    // A join growing through many short pieces and a few long ones keeps every byte.
    ScriptRunCase{"var a = []; for (var i = 0; i < 3000; i++) a.push(i % 7 == 0 ? 'abcdefghijklmnopq' + i : i * 1.5);"
                  "var t = a.join('--'); var u = a.join(); t.length + ':' + u.length + ':' + t.substring(0, 40) + ':' + u.substring(u.length - 30)",
                  0, "27069:24070:abcdefghijklmnopq0--1.5--3--4.5--6--7.5-:klmnopq2996,4495.5,4497,4498.5"},
    // A reference made before the element went still writes somewhere safe.
    ScriptRunCase{"var a = []; for (var i = 0; i < 100; i++) a.push(i); function f() { a.length = 0; return 1; }"
                  "a[50] = f(); a[60] += f(); a.length + ',' + a[50]", 0, "61,undefined"},
    ScriptRunCase{"var a = []; for (var i = 0; i < 100; i++) a.push(i); function f() { delete a[50]; delete a[60]; return 1; }"
                  "a[50] = f(); a[60] += f(); a.length + ',' + a[50] + ',' + a[60]", 0, "100,undefined,NaN"},
    // Numbers join and sort by their text form, integral doubles included.
    ScriptRunCase{"var a = [3 / 1, 2.5, -0, 1e21, -2147483648 * 1, 2147483647 * 1, 2147483648 * 1, -2147483649 * 1, 0.1 * 3, 1 / 0, 0 / 0, -7 / 1];"
                  "var b = a.slice(0); b.sort(); a.join(',') + '|' + b.join(',')",
                  0, "3,2.5,0,1e+21,-2147483648,2147483647,2147483648,-2147483649,0.30000000000000004,Infinity,NaN,-7|"
                     "-2147483648,-2147483649,-7,0,0.30000000000000004,1e+21,2.5,2147483647,2147483648,3,Infinity,NaN"}
));

}  // namespace
