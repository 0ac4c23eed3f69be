// Zu_VarOperatorsTest: the arithmetic, comparison, bitwise and shift operators across type pairs,
// results written whole, conversions that loop, and the digit generator.
#include "value/Zu_VarOperators.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "object/Zu_ObjectMap.h"
#include "value/Zu_DateTime.h"
#include "value/Zu_Decimal.h"
#include "value/Zu_VarOperatorsInternal.h"
#include "value/Zu_VariantArray.h"

namespace {

// An object with a fixed primitive value (ConvToValue and ConvToNumber) and the text "[obj]".
class ValueObject : public Zu_Object {
public:
    explicit ValueObject(const Zu_Variant& value) : m_value(value) {}
    int ConvToValue(Zu_Variant& out) const override
    {
        out.SetValue(m_value);
        return 1;
    }
    // Both hooks give the same variant, so the number of an object built on the STRING "5" is
    // still a STRING. ObjGtStr relies on this: "5" > "10" is decided as texts and is true, while
    // kObj5 hands out an INT32 and the same comparison runs on numbers.
    int ConvToNumber(Zu_Variant& out) const override { return ConvToValue(out); }
    int ConvToString(Zu_XString& out) const override
    {
        // The text differs from the value on purpose, so a row can tell which conversion the
        // operator asked for. With kObj5, adding "x" must give "[obj]x"; "5x" would mean that the
        // value was joined.
        out.Set("[obj]", -1);
        return 1;
    }

private:
    Zu_Variant m_value;
};

// An object whose value is the object itself: operators must not loop on it.
class SelfObject : public Zu_Object {
public:
    int ConvToValue(Zu_Variant& out) const override
    {
        // Each conversion yields the same object again, so code that converts until it reaches a
        // primitive would not end. The SelfObj rows expect the operators to give up and answer
        // NaN.
        out.SetObjectValue(this, 0);
        return 1;
    }
};

// A child that counts the OnDestroy calls its owner's slot makes.
class Child : public Zu_Object {
public:
    // Public so that the ownership test can read it. The test holds its own reference to the
    // child, which keeps the counter readable after the owner is gone.
    int destroyed = 0;

protected:
    // Only counts. The test compares the number before and after the owner's release, to tell a
    // conversion that wrongly drops the child from the owner's own cleanup.
    void OnDestroy() override { ++destroyed; }
};

// An object whose value is a BYREF to a slot that owns a child.
class OwnerObject : public Zu_Object {
public:
    // The 1 makes the slot the child's owner, so letting go of the slot calls the child's
    // OnDestroy. The other helpers here pass 0.
    explicit OwnerObject(Child* child) { m_slot.SetObjectValue(child, 1); }
    int ConvToValue(Zu_Variant& out) const override
    {
        // The reference points into this object, so it is good only while the object lives. The
        // slot itself is not copied, since a copy that also counted as the owner could destroy the
        // child when it goes away.
        out.SetReference(&m_slot);
        return 1;
    }

private:
    Zu_Variant m_slot;
};

// Both rows below point at this one function. MethodEqOther therefore shows that two method values
// with the same function but different rows are not equal.
int32_t DummyMethod(Zu_Object*, const Zu_Variant*, int, Zu_Variant&) { return 0; }
// The rows have static lifetime because a method value keeps the address of the row's info. A row
// on the stack would leave the variant pointing at dead memory once its maker returned.
_MAP_OBJMETHOD_INFO s_fooRow = {ZU_MAP_KIND_METHOD, "foo", {1, {}, 0, &DummyMethod, 1, 0, 0, 0, "foo()"}};
_MAP_OBJMETHOD_INFO s_barRow = {ZU_MAP_KIND_METHOD, "bar", {1, {}, 0, &DummyMethod, 2, 0, 0, 0, "bar()"}};
// The exact text of a method value, newline and tab included. MethodPlusEmptyStr obtains it by
// adding "", and MethodEqItsText compares the method with it.
const char* const kFooText = "function foo() {\n\t[native code]\n}";

void SetMethod(Zu_Variant& v, _MAP_OBJMETHOD_INFO& row)
{
    Zu_Object::_InvokeFuncInfo info;
    // Stores the address of the row's info and not a copy, so the row passed in must outlive every
    // variant made from it.
    info.method = &row.info;
    v.SetObjMethodValue(info);
}

void SetArray(Zu_Variant& v, std::initializer_list<Zu_Variant> items)
{
    Zu_VariantArray array;
    array.GetArrayObject();
    for (const Zu_Variant& item : items)
        array.Add(item);
    // The local array handle goes away on return, so v has to keep the array object alive by
    // itself. CyclicArrayAndReferenceEnds depends on that when it reaches the elements through v's
    // own objVal.
    v.AssignArray(array);
}

void SetObject(Zu_Variant& v, Zu_Object* object)
{
    // The makers pass a fresh object and keep no pointer to it, so from here on the variant is
    // what holds the object.
    v.SetObjectValue(object, 0);
}

// Targets of the BYREF operands.
Zu_Variant& IntTarget()
{
    // Static, because the BYREF made by kRefInt5 is used after its maker has returned. One target
    // serves every row, so an operator that wrote through the reference would change the 5 that
    // later rows expect.
    static Zu_Variant target(5);
    return target;
}

Zu_Variant& StringTarget()
{
    // A STRING and not a number, so a row shows whether the type behind the reference is
    // respected: 1 + ref gives the text "14", while "2" * ref gives the number 8.
    static Zu_Variant target(Zu_XString("4", 1));
    return target;
}

// A plain function pointer keeps the tables cheap to copy and free of live variants. Each test
// builds its own operands when it runs, so no object, array or text block is shared between rows
// except the two static BYREF targets.
typedef void (*Maker)(Zu_Variant&);
// The lambda has no capture, which is what lets it convert to Maker, so the expression may use
// only v, globals and constants. Commas in it must stand inside parentheses; braces alone do not
// protect them from the preprocessor. Several statements may be given, separated by semicolons, as
// kNoObject does.
#define MK(expr) [](Zu_Variant& v) { expr; }

const Maker kEmpty = MK(v.Reset());
const Maker kNull = MK(v.AssignNull());
const Maker kTrue = MK(v.AssignBoolean(1));
const Maker kFalse = MK(v.AssignBoolean(0));
// Written as bits to get the positive quiet NaN with no payload, which is the same pattern
// CheckResult demands of a NaN result.
const Maker kNaNValue = MK(v.AssignDouble(std::bit_cast<double>(uint64_t(0x7FF8000000000000ull))));
// A property value with no method behind it. Most rows expect the operators to leave the result
// alone when they meet it, but EmptyMinusProp gives NaN because the EMPTY on the left settles the
// answer first.
const Maker kProp = MK(v.SetObjPropValue(Zu_Object::_InvokeFuncInfo{}));
const Maker kFoo = MK(SetMethod(v, s_fooRow));
// The length is given, so the blob is two raw bytes. Adding two blobs joins their bytes, but next
// to a text a blob reads as "[object Binary]" whatever it contains.
const Maker kBlobAB = MK(v.SetBinary(reinterpret_cast<const unsigned char*>("ab"), 2));
const Maker kBlobCD = MK(v.SetBinary(reinterpret_cast<const unsigned char*>("cd"), 2));
const Maker kObj5 = MK(SetObject(v, new ValueObject(Zu_Variant(5))));
const Maker kObj0 = MK(SetObject(v, new ValueObject(Zu_Variant(0))));
// Its value is text, so arithmetic has to convert twice, from object to "5" and from "5" to 5.
// ObjTimesObj multiplies it by kObj5 and expects the DOUBLE 25.
const Maker kObjText5 = MK(SetObject(v, new ValueObject(Zu_Variant("5", 1))));
// The order matters: AssignNull would set the type back if it came second. The result is an OBJECT
// variant without an object, which joins as an empty text ("x" stays "x") and counts as NaN in a
// sum.
const Maker kNoObject = MK(v.AssignNull(); v.m_type = ZU_VT_OBJECT);  // typed null
const Maker kArr12 = MK(SetArray(v, {Zu_Variant(1), Zu_Variant(2)}));
const Maker kArr7 = MK(SetArray(v, {Zu_Variant(7)}));
const Maker kArr3 = MK(SetArray(v, {Zu_Variant(3)}));
// Decimals are made from text so that the value is exactly one tenth. DecPlusDec can then demand
// "0.3", which the sum of the doubles 0.1 and 0.2 does not give.
const Maker kDec01 = MK(v.SetDecimalValue("0.1"));
const Maker kDec02 = MK(v.SetDecimalValue("0.2"));
const Maker kDec7 = MK(v.SetDecimalValue("7"));
// The month counts from 0, so this is 3 January and its text is "19700103". As a number the date
// is 2, the days since 1 January 1970, except in ObjMinusDate, where the same date counts as 2 *
// 86400000 = 172800000.
const Maker kDate3 = MK(v.SetDate(1970, 0, 3));  // kind DATE: 2 days
const Maker kDate2 = MK(v.SetDate(1970, 0, 2));  // 1 day
const Maker kRefInt5 = MK(v.SetReference(&IntTarget()));
const Maker kRefStr4 = MK(v.SetReference(&StringTarget()));
// The argument is pasted into the lambda body, so it must be a constant expression and not a local
// variable. These one-letter macros stand after the includes; defined earlier, they would rewrite
// any header that uses the same letter as a name.
#define I(n) MK(v.AssignInt32(n))
#define D(x) MK(v.AssignDouble(x))
// With -1 the length comes from the terminator, so this macro cannot make a text with a zero byte
// inside. Tests that need one pass an explicit length.
#define S(text) MK(v.SetStrValue(text, -1))

// What a result must be: its type and its text (GetString); a result left untouched keeps the
// STRING "untouched" it started with.
struct Expect {
    // Checked apart from the text, because the INT32 12, the DOUBLE 12 and the STRING "12" all
    // print the same.
    uint8_t type;
    const char* text;
};
// The test recognises this expectation by comparing both type and text, so no row may use
// "untouched" as a genuine result.
const Expect kUntouched = {ZU_VT_STRING, "untouched"};
// The text "NaN" together with the DOUBLE type also makes CheckResult compare the bits of the
// value.
const Expect kNaN = {ZU_VT_DOUBLE, "NaN"};
Expect Int(const char* t) { return {ZU_VT_INT32, t}; }
Expect Dbl(const char* t) { return {ZU_VT_DOUBLE, t}; }
Expect Str(const char* t) { return {ZU_VT_STRING, t}; }
Expect Dec(const char* t) { return {ZU_VT_DECIMAL, t}; }

// The return type has to match exactly, so Var_Sub, Var_Mul, Var_Div and Var_Mod go into the table
// directly, while Var_Add, which returns a status, needs the wrapper below.
typedef void (*BinaryOp)(const Zu_Variant&, const Zu_Variant&, Zu_Variant&);
// Var_Add with its status checked: every row of the table makes its text.
void Add(const Zu_Variant& a, const Zu_Variant& b, Zu_Variant& result)
{
    // The status is 0 even in rows that produce no sum, such as PropPlusInt, whose result stays as
    // it was. A zero status therefore does not prove that a result was written.
    EXPECT_EQ(0, Var_Add(a, b, result));
}

struct OpCase {
    const char* name;
    BinaryOp op;
    Maker a;
    Maker b;
    Expect want;
};

// GoogleTest finds this overload by argument type when it prints a parameter. Without it the
// struct would be shown as raw bytes, with pointer values that may change from run to run.
void PrintTo(const OpCase& c, std::ostream* os) { *os << c.name; }

// A failed ASSERT leaves only this helper and not the test that called it, so checks after the
// call still run. ASSERT also needs the function to return void.
void CheckResult(const Expect& want, const Zu_Variant& result, const char* name)
{
    ASSERT_EQ(want.type, result.GetType()) << name << ": " << (const char*)result.GetString();
    EXPECT_STREQ(want.text, result.GetString()) << name;
    // The test marks the result READONLY before the operator runs. Finding 0 here proves that the
    // operator replaced the whole variant, attribute included, and not just its type and value.
    EXPECT_EQ(0, result.GetAttribute()) << name;
    if (want.type == ZU_VT_DOUBLE && std::strcmp(want.text, "NaN") == 0) {
        // NaN never equals itself, so the bits are compared. They also pin down the sign: on x86
        // an invalid operation such as infinity minus infinity yields a NaN with the sign bit set,
        // and a result that passed it on unchanged would fail here.
        EXPECT_EQ(0x7FF8000000000000ull, std::bit_cast<uint64_t>(result.m_val.dblVal)) << name;
    }
}

// One empty fixture serves both tables below; the first argument of each instantiation becomes the
// prefix of its test names.
class Operators : public ::testing::TestWithParam<OpCase> {};

TEST_P(Operators, GiveTheTypeAndValueOfTheirPair)
{
    const OpCase& c = GetParam();
    Zu_Variant a, b, result;
    c.a(a);
    c.b(b);
    // The starting value is a text with an attribute, so a skipped write, a write of the value
    // alone and a full write can all be told apart afterwards.
    result.SetStrValue("untouched", -1);
    result.SetAttribute(ZU_ATTR_READONLY);
    // Taken before the call, because the operator receives the originals and the checks at the end
    // need something to compare them with.
    Zu_Variant aBefore(a), bBefore(b);
    c.op(a, b, result);
    if (c.want.type == kUntouched.type && std::strcmp(c.want.text, kUntouched.text) == 0) {
        // For an untouched result the attribute must have survived as well. An operator that
        // cleared the variant and then put the old text back would be caught by the next check.
        EXPECT_STREQ("untouched", result.GetString()) << c.name;
        EXPECT_EQ(ZU_ATTR_READONLY, result.GetAttribute()) << c.name;
    } else {
        CheckResult(c.want, result, c.name);
    }
    // Operands never change.
    EXPECT_EQ(aBefore.GetType(), a.GetType()) << c.name;
    EXPECT_STREQ(aBefore.GetString(), a.GetString()) << c.name;
    EXPECT_STREQ(bBefore.GetString(), b.GetString()) << c.name;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Add, Operators, ::testing::Values(
    OpCase{"StrPlusInt",       Add,     S("1"),   I(2),      Str("12")},
    OpCase{"IntPlusStr",       Add,     I(1),     S("2"),    Str("12")},
    OpCase{"TruePlusStr",      Add,     kTrue,    S("x"),    Str("truex")},
    OpCase{"NullPlusStr",      Add,     kNull,    S("x"),    Str("nullx")},
    OpCase{"EmptyPlusStr",     Add,     kEmpty,   S("x"),    Str("undefinedx")},
    OpCase{"DoublePlusStr",    Add,     D(1.5),   S("x"),    Str("1.5x")},
    // Whole doubles in the int32 range print their integer; -0 prints "0"; past the range, digits.
    OpCase{"WholeDoublePlusStr", Add,   D(21.0),  S("x"),    Str("21x")},
    OpCase{"StrPlusMinusZero", Add,     S("x"),   D(-0.0),   Str("x0")},
    OpCase{"StrPlusDoubleIntMin", Add,  S("x"),   D(-2147483648.0), Str("x-2147483648")},
    OpCase{"StrPlusDoubleIntMax", Add,  S("x"),   D(2147483647.0),  Str("x2147483647")},
    OpCase{"StrPlusDoublePastInt", Add, S("x"),   D(2147483648.0),  Str("x2147483648")},
    OpCase{"StrPlusDoubleBelowInt", Add, S("x"),  D(-2147483649.0), Str("x-2147483649")},
    OpCase{"StrPlusBigDouble", Add,     S("x"),   D(1e21),   Str("x1e+21")},
    OpCase{"StrPlusStr",       Add,     S("ab"),  S("cd"),   Str("abcd")},
    OpCase{"IntPlusTrue",      Add,     I(1),     kTrue,     Int("2")},
    OpCase{"TruePlusTrue",     Add,     kTrue,    kTrue,     Int("2")},
    OpCase{"NullPlusInt",      Add,     kNull,    I(5),      Int("5")},
    OpCase{"NullPlusNull",     Add,     kNull,    kNull,     Int("0")},
    OpCase{"IntPlusNull",      Add,     I(4),     kNull,     Int("4")},
    OpCase{"EmptyPlusInt",     Add,     kEmpty,   I(1),      kNaN},
    OpCase{"IntPlusEmpty",     Add,     I(1),     kEmpty,    kNaN},
    // INT32 sums never wrap: an exact sum beyond 32 bits is a DOUBLE.
    OpCase{"IntMaxPlusOne",    Add,     I(2147483647), I(1), Dbl("2147483648")},
    OpCase{"IntMinPlusIntMin", Add,     I(-2147483647 - 1), I(-2147483647 - 1), Dbl("-4294967296")},
    OpCase{"IntMinPlusIntMax", Add,     I(-2147483647 - 1), I(2147483647), Int("-1")},
    OpCase{"IntMaxPlusMinusOne", Add,     I(2147483647), I(-1), Int("2147483646")},
    OpCase{"IntMaxPlusTrue",   Add,     I(2147483647), kTrue, Dbl("2147483648")},
    OpCase{"TruePlusIntMax",   Add,     kTrue,    I(2147483647), Dbl("2147483648")},
    OpCase{"DoublePlusInt",    Add,     D(1.5),   I(1),      Dbl("2.5")},
    OpCase{"NullPlusDouble",   Add,     kNull,    D(1.5),    Dbl("1.5")},
    OpCase{"InfMinusInf",      Add,     D(1.0 / 0.0), D(-1.0 / 0.0), kNaN},
    OpCase{"BlobPlusBlob",     Add,     kBlobAB,  kBlobCD,   {ZU_VT_BLOB, "[object Binary]"}},
    OpCase{"BlobPlusStr",      Add,     kBlobAB,  S("s"),    Str("[object Binary]s")},
    OpCase{"ArrayPlusStr",     Add,     kArr12,   S("x"),    Str("1,2x")},
    OpCase{"ArrayPlusInt",     Add,     kArr7,    I(1),      Str("71")},
    OpCase{"DecPlusDec",       Add,     kDec01,   kDec02,    Dec("0.3")},
    OpCase{"IntPlusDec",       Add,     I(1),     kDec01,    Dec("1.1")},
    OpCase{"NullPlusDec",      Add,     kNull,    kDec02,    Dec("0.2")},
    OpCase{"DecPlusEmpty",     Add,     kDec02,   kEmpty,    kNaN},
    OpCase{"ObjPlusInt",       Add,     kObj5,    I(1),      Int("6")},
    OpCase{"ObjPlusStr",       Add,     kObj5,    S("x"),    Str("[obj]x")},  // its text, not its value
    OpCase{"ObjPlusObj",       Add,     kObj5,    kObj5,     Int("10")},
    OpCase{"NoObjectPlusStr",  Add,     kNoObject, S("x"),   Str("x")},
    OpCase{"NoObjectPlusInt",  Add,     kNoObject, I(1),     kNaN},
    OpCase{"MethodPlusEmptyStr", Add,     kFoo,   S(""),     Str(kFooText)},
    OpCase{"NullPlusDate",     Add,     kNull,    kDate3,    Dbl("2")},
    OpCase{"DatePlusNull",     Add,     kDate3,   kNull,     Str("19700103null")},
    OpCase{"EmptyPlusDate",    Add,     kEmpty,   kDate3,    kNaN},
    OpCase{"IntPlusDate",      Add,     I(1),     kDate3,    Str("119700103")},
    OpCase{"RefPlusInt",       Add,     kRefInt5, I(1),      Int("6")},
    OpCase{"IntPlusRef",       Add,     I(1),     kRefStr4,  Str("14")},
    OpCase{"RefPlusObj",       Add,     kRefInt5, kObj5,     Int("10")},
    OpCase{"PropPlusInt",      Add,     kProp,    I(1),      kUntouched},
    OpCase{"IntPlusProp",      Add,     I(1),     kProp,     kUntouched},
    OpCase{"SelfObjPlusInt",   Add,     MK(SetObject(v, new SelfObject)), I(1), kNaN}));

// NULL counts 0 and true counts 1, and with an INT32 they keep the result INT32 while it fits: 0 -
// 2147483647 stays INT32, but 0 - (-2147483648) becomes a DOUBLE. Two INT32 factors give a DOUBLE
// even for 3 * 4. INT32_MIN % -1 must be answered as 0 without dividing, since that division
// overflows in C++. The minimum is spelled -2147483647 - 1 because 2147483648 does not fit an int.
INSTANTIATE_TEST_SUITE_P(SubMulDivMod, Operators, ::testing::Values(
    OpCase{"StrMinusInt",      Var_Sub, S("5"),   I(2),      Dbl("3")},
    OpCase{"IntMinusInt",      Var_Sub, I(5),     I(2),      Int("3")},
    OpCase{"NullMinusInt",     Var_Sub, kNull,    I(3),      Int("-3")},
    // INT32 differences never wrap either.
    OpCase{"IntMinMinusOne",   Var_Sub, I(-2147483647 - 1), I(1), Dbl("-2147483649")},
    OpCase{"IntMaxMinusIntMin", Var_Sub, I(2147483647), I(-2147483647 - 1), Dbl("4294967295")},
    OpCase{"IntMinMinusIntMin", Var_Sub, I(-2147483647 - 1), I(-2147483647 - 1), Int("0")},
    OpCase{"MinusOneMinusIntMax", Var_Sub, I(-1), I(2147483647), Int("-2147483648")},
    OpCase{"NullMinusIntMin",  Var_Sub, kNull,    I(-2147483647 - 1), Dbl("2147483648")},
    OpCase{"NullMinusIntMax",  Var_Sub, kNull,    I(2147483647), Int("-2147483647")},
    OpCase{"IntMinusTrue",     Var_Sub, I(-2147483647 - 1), kTrue, Dbl("-2147483649")},
    OpCase{"TrueMinusIntMin",  Var_Sub, kTrue,    I(-2147483647 - 1), Dbl("2147483649")},
    OpCase{"NullMinusNull",    Var_Sub, kNull,    kNull,     Int("0")},
    OpCase{"NullMinusStr",     Var_Sub, kNull,    S("2.5"),  Dbl("-2.5")},
    OpCase{"StrMinusNull",     Var_Sub, S("2.5"), kNull,     Dbl("2.5")},
    OpCase{"BadStrMinusInt",   Var_Sub, S("abc"), I(1),      kNaN},
    OpCase{"EmptyMinusProp",   Var_Sub, kEmpty,   kProp,     kNaN},
    OpCase{"IntMinusProp",     Var_Sub, I(1),     kProp,     kUntouched},
    OpCase{"PropMinusEmpty",   Var_Sub, kProp,    kEmpty,    kUntouched},
    OpCase{"BlobMinusRef",     Var_Sub, kBlobAB,  kRefInt5,  kNaN},
    OpCase{"MethodTimesInt",   Var_Mul, kFoo,     I(2),      kNaN},
    OpCase{"IntTimesInt",      Var_Mul, I(3),     I(4),      Dbl("12")},  // always a DOUBLE
    OpCase{"IntTimesIntBig",   Var_Mul, I(65536), I(65536),  Dbl("4294967296")},
    OpCase{"TrueTimesInt",     Var_Mul, kTrue,    I(4),      Int("4")},
    OpCase{"IntTimesTrue",     Var_Mul, I(4),     kTrue,     Int("4")},
    OpCase{"IntTimesFalse",    Var_Mul, I(4),     kFalse,    Int("0")},
    OpCase{"NullTimesInt",     Var_Mul, kNull,    I(9),      Int("0")},
    OpCase{"DoubleTimesNull",  Var_Mul, D(2.5),   kNull,     Dbl("0")},
    OpCase{"OneDivZero",       Var_Div, I(1),     I(0),      Dbl("Infinity")},
    OpCase{"MinusOneDivZero",  Var_Div, I(-1),    I(0),      Dbl("-Infinity")},
    OpCase{"ZeroDivZero",      Var_Div, I(0),     I(0),      kNaN},
    OpCase{"SixDivThree",      Var_Div, I(6),     I(3),      Dbl("2")},
    OpCase{"DoubleDivNull",    Var_Div, D(4.0),   kNull,     kNaN},
    OpCase{"IntDivNull",       Var_Div, I(4),     kNull,     kNaN},
    OpCase{"NullDivZero",      Var_Div, kNull,    I(0),      kNaN},
    OpCase{"NullDivFive",      Var_Div, kNull,    I(5),      Int("0")},
    OpCase{"NullDivStr",       Var_Div, kNull,    S("4"),    Dbl("0")},
    OpCase{"RefDivNull",       Var_Div, kRefInt5, kNull,     kNaN},
    OpCase{"RefMinusNull",     Var_Sub, kRefInt5, kNull,     Int("5")},
    OpCase{"RefTimesStr",      Var_Mul, kRefInt5, S("2"),    Dbl("10")},
    OpCase{"StrTimesRef",      Var_Mul, S("2"),   kRefStr4,  Dbl("8")},
    OpCase{"RefDivArray",      Var_Div, kRefInt5, kArr12,    kNaN},  // two elements: no number
    OpCase{"RefMinusArray",    Var_Sub, kRefInt5, kArr3,     Int("2")},
    OpCase{"ArrayMinusRef",    Var_Sub, kArr7,    kRefInt5,  Int("2")},
    OpCase{"ObjMinusRef",      Var_Sub, kObj5,    kRefInt5,  Int("0")},
    OpCase{"SevenModZero",     Var_Mod, I(7),     I(0),      kNaN},
    OpCase{"SevenModThree",    Var_Mod, I(7),     I(3),      Int("1")},
    OpCase{"MinusSevenModThree", Var_Mod, I(-7),  I(3),      Int("-1")},
    OpCase{"SevenModMinusTwo", Var_Mod, I(7),     I(-2),     Int("1")},
    OpCase{"IntMinModMinusOne", Var_Mod, I(-2147483647 - 1), I(-1), Int("0")},
    OpCase{"DoubleMod",        Var_Mod, D(7.5),   I(2),      Dbl("1.5")},
    OpCase{"DoubleModZero",    Var_Mod, D(7.5),   D(0.0),    kNaN},
    OpCase{"InfMod",           Var_Mod, D(1.0 / 0.0), I(2),  kNaN},
    OpCase{"ModInf",           Var_Mod, D(3.0),   D(1.0 / 0.0), Dbl("3")},
    OpCase{"TrueModFalse",     Var_Mod, kTrue,    kFalse,    kNaN},
    OpCase{"NullModInt",       Var_Mod, kNull,    I(3),      Int("0")},
    OpCase{"DateMinusInt",     Var_Sub, kDate3,   I(1),      Dbl("1")},  // days for kind DATE
    OpCase{"ObjMinusDate",     Var_Sub, kObj0,    kDate3,    Dbl("-172800000")},  // milliseconds
    OpCase{"NullMinusDate",    Var_Sub, kNull,    kDate3,    Dbl("-2")},
    OpCase{"NullDivDate",      Var_Div, kNull,    kDate3,    Dbl("0")},
    OpCase{"DateDivNull",      Var_Div, kDate3,   kNull,     kNaN},
    OpCase{"DecMinusDec",      Var_Sub, kDec02,   kDec01,    Dec("0.1")},
    OpCase{"DecMinusInt",      Var_Sub, kDec01,   I(1),      Dec("-0.9")},
    OpCase{"IntMinusDec",      Var_Sub, I(1),     kDec01,    Dec("0.9")},
    OpCase{"StrTimesDec",      Var_Mul, S("3"),   kDec01,    Dec("0.3")},
    OpCase{"DecDivInt",        Var_Div, kDec7,    I(2),      Dec("3.5")},
    OpCase{"DecModInt",        Var_Mod, kDec7,    I(2),      Dec("1")},
    OpCase{"NullMinusDec",     Var_Sub, kNull,    kDec01,    Dec("-0.1")},
    OpCase{"DecMinusNull",     Var_Sub, kDec01,   kNull,     Dec("0.1")},
    OpCase{"DecDivNull",       Var_Div, kDec01,   kNull,     kNaN},
    OpCase{"ObjTimesObj",      Var_Mul, kObj5,    kObjText5, Dbl("25")},
    OpCase{"SelfObjMinusInt",  Var_Sub, MK(SetObject(v, new SelfObject)), I(1), kNaN}));
// clang-format on

// ---- results are written whole, whatever aliasing ----

TEST(OperatorResult, MayBeAnOperand)
{
    Zu_Variant s("ab", 2);
    // The result is both operands at once, so everything must be read before the result is
    // cleared. Clearing first would add two empty values.
    Var_Add(s, s, s);
    EXPECT_STREQ("abab", s.GetString());

    Zu_Variant d;
    d.SetDecimalValue("0.5");
    // The sum is 1 and prints without a fraction. As the result is also both operands, the new
    // decimal has to be complete before the old one is let go.
    Var_Add(d, d, d);
    EXPECT_STREQ("1", d.GetString());

    Zu_Variant blob;
    blob.SetBinary(reinterpret_cast<const unsigned char*>("xy"), 2);
    Var_Add(blob, blob, blob);
    // Stops the test on another type, because blobVal is meaningful only while the variant is a
    // BLOB.
    ASSERT_EQ(ZU_VT_BLOB, blob.GetType());
    EXPECT_EQ(0, std::memcmp("xyxy", blob.m_val.blobVal.GetBytes(), 4));
    EXPECT_EQ(4, blob.m_val.blobVal.GetLength());
}

// A text result that is its own left operand may grow in place; any other holder of the
// block, or the target of a reference, keeps its text.
TEST(OperatorResult, TextGrowsInPlaceOnlyWhenUnshared)
{
    // The explicit length keeps the zero byte in the middle. An append that measured the text up
    // to its terminator would see only "a" and lose the rest.
    Zu_Variant s("a\0c", 3);
    // Remembered so that growth in place can be told from a copy: the same address afterwards
    // means that the same block was used. The text grows from 3 to 6 bytes, which has to fit the
    // room the block already has.
    const char* block = s.m_val.strVal.GetDataPtr();
    ASSERT_EQ(0, Var_Add(s, s, s));  // its own bytes appended, room left in the block
    EXPECT_EQ(block, s.m_val.strVal.GetDataPtr());
    ASSERT_EQ(6, s.m_val.strVal.GetLength());
    // Seven bytes are compared, the six of the text and its terminator, so an append that forgot
    // to end the text again fails.
    EXPECT_EQ(0, std::memcmp("a\0ca\0c", s.m_val.strVal.GetDataPtr(), 7));

    Zu_Variant shared("ab", 2);  // room in the block, but a second holder
    Zu_Variant other(shared);
    // A precondition of the test. If copying did not share the block, the checks below would pass
    // without showing anything about shared text.
    ASSERT_EQ(2, shared.m_val.strVal.GetRefCount());
    // The result is the left operand, the case in which growing in place is tempting. With a
    // second holder the operator has to build a new block, or other would change along with
    // shared.
    ASSERT_EQ(0, Var_Add(shared, Zu_Variant("xy", 2), shared));
    EXPECT_STREQ("abxy", shared.GetString());
    EXPECT_STREQ("ab", other.GetString());
    EXPECT_EQ(2, other.m_val.strVal.GetLength());

    Zu_Variant target("ab", 2);
    Zu_Variant ref;
    ref.SetReference(&target);
    // The reference is both left operand and result. Its text is read from the target, then the
    // variant stops being a reference and holds "abc" itself, so the target keeps "ab".
    ASSERT_EQ(0, Var_Add(ref, Zu_Variant("c", 1), ref));
    EXPECT_STREQ("abc", ref.GetString());
    EXPECT_STREQ("ab", target.GetString());
}

// A text's own append gives Var_Add's text for every operand it takes; it refuses the
// others (their conversion may call out), leaving the target as it was.
TEST(AppendInPlace, GivesTheJoinedTextOrRefuses)
{
    // The operands that turn into text without calling an object: texts, also an empty one, an
    // INT32, DOUBLEs in plain and exponent form, NaN, a boolean, NULL and EMPTY.
    const Maker takes[] = {MK(v.AssignString(Zu_XString("xy", 2))), MK(v.AssignString(Zu_XString())),
                           MK(v.AssignInt32(-7)), MK(v.AssignDouble(1.5)), MK(v.AssignDouble(1e21)),
                           kNaNValue, kTrue, kNull, kEmpty};
    for (const Maker make : takes) {
        Zu_Variant b;
        make(b);
        // The empty start matters because the target must stay a STRING even then: "" with -7
        // appended is the text "-7" and not a number.
        for (const char* start : {"ab", ""}) {
            Zu_Variant target(start, int(std::strlen(start))), joined;
            // The expected text has to be made first, because the append below changes the target.
            // Var_Add writes to a separate variant here, so the target still holds its starting
            // text.
            ASSERT_EQ(0, Var_Add(target, b, joined));
            ASSERT_TRUE(zu_varop::AppendInPlace(target, b)) << joined.GetString();
            EXPECT_EQ(ZU_VT_STRING, target.GetType());
            EXPECT_STREQ(joined.GetString(), target.GetString());
        }
    }
    Zu_Variant target("ab", 2), object;
    kObj5(object);
    // An object is refused although it has a text, since getting that text runs the object's own
    // conversion. The caller must then take the general path through Var_Add.
    EXPECT_FALSE(zu_varop::AppendInPlace(target, object));
    Zu_Variant number(5);
    // The left side has to be a text already. A number is not converted, even though the operand
    // to append is acceptable.
    EXPECT_FALSE(zu_varop::AppendInPlace(number, Zu_Variant("x", 1)));
    // A refusal must come before any change, so that the caller can still do the whole addition
    // with the original operands.
    EXPECT_STREQ("ab", target.GetString());
    EXPECT_EQ(5, number.m_val.intVal);
}

// Another holder of the block keeps its text; a text appended to itself is read before it moves.
TEST(AppendInPlace, LeavesOtherHoldersAlone)
{
    Zu_Variant s("ab", 2);
    // The copy shares the block of s, so the append has to give s a block of its own before
    // writing.
    Zu_Variant other(s);
    ASSERT_TRUE(zu_varop::AppendInPlace(s, Zu_Variant("c", 1)));
    EXPECT_STREQ("abc", s.GetString());
    EXPECT_STREQ("ab", other.GetString());
    // Each round doubles the length: 3, 6, 12, 24, 48. Source and target are the same text, so if
    // a round needs a larger block, the old bytes have to be copied before the old block is let
    // go.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(zu_varop::AppendInPlace(s, s));
    EXPECT_EQ(48, s.m_val.strVal.GetLength());
    EXPECT_EQ(0, std::memcmp("abcabcabc", s.GetString(), 9));
}

TEST(OperatorResult, OverwritesAByRefInsteadOfItsTarget)
{
    Zu_Variant target(7);
    Zu_Variant result;
    // The result starts as a reference to target. An operator that followed it when writing would
    // put the 3 into target, which must still be 7 at the end.
    result.SetReference(&target);
    Var_Sub(Zu_Variant(5), Zu_Variant(2), result);
    EXPECT_EQ(ZU_VT_INT32, result.GetType());
    EXPECT_EQ(3, result.m_val.intVal);
    EXPECT_EQ(7, target.m_val.intVal);
}

TEST(OperatorResult, DecimalOperandsKeepTheirValues)
{
    Zu_Variant a, b, result;
    a.SetDecimalValue("0.1");
    b.SetDecimalValue("0.2");
    Var_Add(a, b, result);
    // The result already holds the decimal of the sum, 0.3. The product has to replace it and must
    // not be computed into an object that an operand still uses.
    Var_Mul(a, b, result);
    EXPECT_STREQ("0.02", result.GetString());
    EXPECT_STREQ("0.1", a.GetString());
    EXPECT_STREQ("0.2", b.GetString());
    // The variants hold pointers to decimal objects, so equal pointers would mean that a later
    // change to the result also changes a.
    EXPECT_NE(a.m_val.objVal, result.m_val.objVal);
    // One holder means that the result took over the new decimal without leaving an extra
    // reference behind, which would keep the object from being freed.
    EXPECT_EQ(1, result.m_val.objVal->GetRefCount());
}

TEST(OperatorResult, EmptySecondTextSharesTheFirstBlock)
{
    Zu_XString first("abc", 3);
    Zu_Variant result;
    ConcatToResult(result, first, Zu_XString());
    // With nothing to append, the result takes a reference to the first block and does not copy
    // the text, which the equal addresses show.
    EXPECT_EQ(first.GetDataPtr(), result.m_val.strVal.GetDataPtr());
    // The result now shares the block of first, so appending "d" must build a new block. Writing
    // into the shared one would turn first into "abcd" as well.
    ConcatToResult(result, first, Zu_XString("d", 1));
    EXPECT_STREQ("abcd", result.GetString());
    EXPECT_NE(first.GetDataPtr(), result.m_val.strVal.GetDataPtr());
}

TEST(OperatorResult, ValueOfAnOwnedSlotLeavesTheChildAlone)
{
    Child* child = new Child;
    // Keeps the child alive past the owner's end. Without this reference the last check of the
    // counter could read freed memory.
    child->AddRef();
    Zu_Variant owner, one(1), result;
    SetObject(owner, new OwnerObject(child));
    Var_Add(owner, one, result);  // the value is an object: read as EMPTY
    EXPECT_EQ(ZU_VT_DOUBLE, result.GetType());
    // The first call leaves a DOUBLE NaN in the result, and the second must write its own. Both
    // read the owner's value, so a conversion that copied the slot's ownership would have
    // destroyed the child by the time the counter is checked.
    Var_Sub(owner, one, result);
    EXPECT_FALSE(result == result);  // a DOUBLE NaN
    EXPECT_EQ(0, child->destroyed);
    // Drops the last use of the owner object. Its slot goes with it and makes the single OnDestroy
    // call expected below.
    owner.Reset();
    EXPECT_EQ(1, child->destroyed);  // the owner's own slot still destroys it
    // Gives back the reference taken at the start of the test.
    child->Release();
}

// An array whose only element is a BYREF to the variant holding the array: every rule that
// follows elements and targets goes round; the operators must stop.
TEST(OperatorResult, CyclicArrayAndReferenceEnds)
{
    // The array needs one element to begin with; its 1 only holds the place until the reference is
    // put there.
    Zu_Variant holder;
    SetArray(holder, {Zu_Variant(1)});
    // The pointer goes straight to the element inside the array. It stays usable to the end of the
    // test because nothing is added to the array after this.
    Zu_Variant* element = static_cast<Zu_VariantArrayObject*>(holder.m_val.objVal)->GetAt(0);
    // Closes the loop: holder leads to the array, the array to its element, and the element back
    // to holder.
    element->SetReference(&holder);
    Zu_Variant ref, result;
    ref.SetReference(&holder);
    // Uses the loop from both entrances, directly on the left and through a second reference on
    // the right. What counts is that the call returns with a DOUBLE.
    Var_Sub(holder, ref, result);
    EXPECT_EQ(ZU_VT_DOUBLE, result.GetType());
    // True because both sides are the same array object, so the elements need not be visited. Two
    // separate arrays with equal items are not equal, as TwoArraysSameItems shows.
    EXPECT_TRUE(holder == holder);
    EXPECT_FALSE(holder < ref);
    element->Reset();  // break the cycle so the array is freed
}

// ---- comparisons ----

enum CmpOp { kEq, kLt, kGt, kLe, kGe };

struct CmpCase {
    const char* name;
    Maker a;
    Maker b;
    CmpOp op;
    bool want;
};

void PrintTo(const CmpCase& c, std::ostream* os) { *os << c.name; }

class Comparisons : public ::testing::TestWithParam<CmpCase> {};

TEST_P(Comparisons, AnswerByTheirPair)
{
    const CmpCase& c = GetParam();
    Zu_Variant a, b;
    c.a(a);
    c.b(b);
    bool got = false;
    // Each operator is called by itself because none can be derived from another. With NaN all of
    // them answer false, so a <= b is not the opposite of a > b, and NULL <= NULL is false
    // although NULL == NULL rows of the other table go by different rules.
    switch (c.op) {
    case kEq: got = a == b; break;
    case kLt: got = a < b; break;
    case kGt: got = a > b; break;
    case kLe: got = a <= b; break;
    case kGe: got = a >= b; break;
    }
    EXPECT_EQ(c.want, got) << c.name;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Equality, Comparisons, ::testing::Values(
    CmpCase{"NullEqEmpty",      kNull,   kEmpty,   kEq, true},
    CmpCase{"NullEqZero",       kNull,   I(0),     kEq, false},
    CmpCase{"NullEqEmptyStr",   kNull,   S(""),    kEq, false},
    CmpCase{"EmptyEqFalse",     kEmpty,  kFalse,   kEq, false},
    CmpCase{"NullEqNoObject",   kNull,   kNoObject, kEq, false},
    CmpCase{"OneEqStrOne",      I(1),    S("1"),   kEq, true},
    CmpCase{"OneEqStrOnePoint", I(1),    S("1.0"), kEq, true},
    CmpCase{"StrEqStr",         S("abc"), S("abc"), kEq, true},
    CmpCase{"CaseMatters",      S("a"),  S("A"),   kEq, false},
    CmpCase{"OneEqTrue",        I(1),    kTrue,    kEq, true},
    CmpCase{"TwoEqTrue",        I(2),    kTrue,    kEq, false},
    CmpCase{"IntEqDouble",      I(2),    D(2.0),   kEq, true},
    CmpCase{"NaNEqNaN",         kNaNValue, kNaNValue, kEq, false},
    CmpCase{"TwoObjectsSameValue", kObj5, kObj5,   kEq, false},
    CmpCase{"ObjEqInt",         kObj5,   I(5),     kEq, true},
    CmpCase{"ObjEqStr",         kObj5,   S("5"),   kEq, true},
    CmpCase{"IntEqObj",         I(5),    kObj5,    kEq, true},
    CmpCase{"ArrayEqInt",       kArr7,   I(7),     kEq, true},
    CmpCase{"ArrayEqDec",       kArr7,   kDec7,    kEq, true},
    CmpCase{"ArrayEqStr",       kArr12,  S("1,2"), kEq, true},
    CmpCase{"TwoArraysSameItems", kArr12, kArr12,  kEq, false},
    CmpCase{"BlobEqBlobSame",   kBlobAB, kBlobAB,  kEq, true},
    CmpCase{"BlobEqBlobOther",  kBlobAB, kBlobCD,  kEq, false},
    CmpCase{"BlobEqLonger",     kBlobAB, MK(v.SetBinary(reinterpret_cast<const unsigned char*>("abc"), 3)), kEq, false},
    CmpCase{"BlobEqItsText",    kBlobAB, S("[object Binary]"), kEq, true},
    CmpCase{"MethodEqSame",     kFoo,    kFoo,     kEq, true},
    CmpCase{"MethodEqOther",    kFoo,    MK(SetMethod(v, s_barRow)), kEq, false},
    CmpCase{"MethodEqItsText",  kFoo,    S(kFooText), kEq, true},
    CmpCase{"DateEqItsText",    kDate3,  S("19700103"), kEq, true},
    CmpCase{"DateEqNumber",     kDate3,  I(2),     kEq, false},
    CmpCase{"DateEqDate",       kDate3,  kDate3,   kEq, true},
    CmpCase{"DecEqDec",         kDec01,  MK(v.SetDecimalValue("0.10")), kEq, true},
    CmpCase{"DecEqDouble",      kDec01,  D(0.1),   kEq, true},
    CmpCase{"RefEqInt",         kRefInt5, I(5),    kEq, true},
    CmpCase{"IntEqRef",         I(4),    kRefStr4, kEq, true},
    CmpCase{"PropEqProp",       kProp,   kProp,    kEq, false}));

// Two texts compare byte by byte, so "10" comes before "9" because '1' is less than '9'; one
// number among the operands makes both numbers, and 10 < 9 is false. NULL counts 0 against a
// number, yet NULL against NULL is false for <, <= and >=. Blobs have no order: <= holds and <
// does not, whatever their bytes.
INSTANTIATE_TEST_SUITE_P(Order, Comparisons, ::testing::Values(
    CmpCase{"NaNLtOne",         kNaNValue, I(1),   kLt, false},
    CmpCase{"NaNGtOne",         kNaNValue, I(1),   kGt, false},
    CmpCase{"NaNLeNaN",         kNaNValue, kNaNValue, kLe, false},
    CmpCase{"NaNGeNaN",         kNaNValue, kNaNValue, kGe, false},
    CmpCase{"StrTenLtStrNine",  S("10"), S("9"),   kLt, true},   // texts
    CmpCase{"StrTenLtNine",     S("10"), I(9),     kLt, false},  // numbers
    CmpCase{"NullLtOne",        kNull,   I(1),     kLt, true},
    CmpCase{"NullLtNull",       kNull,   kNull,    kLt, false},
    CmpCase{"NullLeNull",       kNull,   kNull,    kLe, false},
    CmpCase{"NullGeNull",       kNull,   kNull,    kGe, false},
    CmpCase{"EmptyLtOne",       kEmpty,  I(1),     kLt, false},
    CmpCase{"AbcLtAbd",         S("abc"), S("abd"), kLt, true},
    CmpCase{"EmptyStrLtA",      S(""),   S("a"),   kLt, true},
    CmpCase{"BytesUnsigned",    S("a"),  S("\xC3\xA9"), kLt, true},  // UTF-8 bytes above 0x7F
    CmpCase{"BlobLeBlob",       kBlobAB, kBlobCD,  kLe, true},
    CmpCase{"BlobLtBlob",       kBlobAB, kBlobCD,  kLt, false},
    CmpCase{"BlobLtNumber",     kBlobAB, I(1),     kLt, false},
    CmpCase{"DateLtTwo",        kDate2,  I(2),     kLt, true},
    CmpCase{"DateGtHalf",       kDate2,  D(0.5),   kGt, true},
    CmpCase{"TrueGtFalse",      kTrue,   kFalse,   kGt, true},
    CmpCase{"IntMinLtIntMax",   I(-2147483647 - 1), I(2147483647), kLt, true},
    CmpCase{"DecLtDec",         kDec01,  kDec02,   kLt, true},
    CmpCase{"DecGeInt",         kDec7,   I(7),     kGe, true},
    CmpCase{"ObjGtStr",         kObjText5, S("10"), kGt, true},  // its number is the text "5"
    CmpCase{"ObjNumberGtStr",   kObj5,   S("10"),  kGt, false}, // 5 and 10 as numbers
    CmpCase{"ObjLtInt",         kObj5,   I(6),     kLt, true},
    CmpCase{"ArrayLtInt",       kArr3,   I(4),     kLt, true},
    CmpCase{"RefLtInt",         kRefInt5, I(6),    kLt, true},
    CmpCase{"IntLtRef",         I(3),    kRefStr4, kLt, true},
    CmpCase{"StrLtRef",         S("5"),  kRefStr4, kLt, false},  // texts "5" and "4"
    CmpCase{"PropLtInt",        kProp,   I(1),     kLt, false}));
// clang-format on

struct VarCmpCase {
    const char* name;
    Maker a;
    Maker b;
    // The rows use 17 for equal, 18 for greater, 19 for greater or equal, 20 for less, 21 for less
    // or equal and 22 for strict equality. Other codes, such as 23 and 30, answer 0 even for equal
    // operands.
    short op;
    int want;
};

void PrintTo(const VarCmpCase& c, std::ostream* os) { *os << c.name; }

class VarCmp : public ::testing::TestWithParam<VarCmpCase> {};

TEST_P(VarCmp, AnswersOneOrZero)
{
    const VarCmpCase& c = GetParam();
    Zu_Variant a, b;
    c.a(a);
    c.b(b);
    // Var_Cmp does not always agree with the operators above: NULL < 1 is true there, but code 20
    // gives 0 for the same pair. Strict equality also wants the same type, so the INT32 1 and the
    // DOUBLE 1 give 0 with code 22 and 1 with code 17.
    EXPECT_EQ(c.want, Var_Cmp(a, b, c.op)) << c.name;
}

TEST(VariantCompare, GivesZeroMinusOneOrOne)
{
    // The answer is 0 for equal, -1 for less and 1 for whatever remains, so 1 does not prove that
    // a is greater. Code that sorts with Compare has to deal with NaN itself.
    const struct { Maker a, b; int want; } cases[] = {
        {S("b"), S("a"), 1},
        {I(1), I(2), -1},
        {kNull, kEmpty, 0},
        {I(2), D(2.0), 0},
        {kNaNValue, I(1), 1},  // unordered: neither equal nor less
    };
    for (const auto& c : cases) {
        Zu_Variant a, b;
        c.a(a);
        c.b(b);
        EXPECT_EQ(c.want, a.Compare(b));
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Codes, VarCmp, ::testing::Values(
    VarCmpCase{"StrictIntDouble",  I(1),    D(1.0),   22, 0},
    VarCmpCase{"LooseIntDouble",   I(1),    D(1.0),   17, 1},
    VarCmpCase{"NullGtEmpty",      kNull,   kEmpty,   18, 1},
    VarCmpCase{"SameArrayTwice",   kArr7,   kArr7,    17, 0},
    VarCmpCase{"IntLtInt",         I(1),    I(2),     20, 1},
    VarCmpCase{"IntUnknownOp",     I(1),    I(1),     23, 0},
    VarCmpCase{"StrictNullNoObj",  kNull,   kNoObject, 22, 1},
    VarCmpCase{"StrictNullEmpty",  kNull,   kEmpty,   22, 0},
    VarCmpCase{"NullLtInt",        kNull,   I(1),     20, 0},
    VarCmpCase{"NaNEqNaN",         kNaNValue, kNaNValue, 17, 0},
    VarCmpCase{"StrGtStr",         S("b"),  S("a"),   18, 1},
    VarCmpCase{"StrEqNumber",      S("2"),  I(2),     17, 1},
    VarCmpCase{"DecGeStr",         kDec7,   S("7"),   19, 1},
    VarCmpCase{"DecLtDouble",      kDec01,  D(0.2),   20, 1},
    VarCmpCase{"BlobTextLeStr",    kBlobAB, S("[object Binary]"), 21, 1},
    VarCmpCase{"DateEqDate",       kDate3,  kDate3,   17, 1},
    VarCmpCase{"RefEqInt",         kRefInt5, I(5),    17, 1},
    VarCmpCase{"TextUnknownOp",    S("a"),  I(1),     30, 0}));
// clang-format on

// ---- bitwise and shifts ----

struct ShiftCase {
    const char* name;
    void (*op)(const Zu_Variant&, const Zu_Variant&, Zu_Variant&);
    Maker a;
    Maker b;
    // A double holds each signed and unsigned 32-bit integer exactly, so one field can carry both
    // INT32_MIN and 4294967295.
    double want;  // an INT32 when it fits in 32 bits, else a DOUBLE
};

void PrintTo(const ShiftCase& c, std::ostream* os) { *os << c.name; }

// Var_Shift takes the kind of shift as a fourth argument; these wrappers fix it so that the script
// shifts fit the same table column as the three-argument host shifts.
void ScriptShl(const Zu_Variant& a, const Zu_Variant& b, Zu_Variant& r) { Var_Shift(a, b, r, ZU_SHIFT_LEFT); }
void ScriptSar(const Zu_Variant& a, const Zu_Variant& b, Zu_Variant& r) { Var_Shift(a, b, r, ZU_SHIFT_RIGHT); }
void ScriptShr(const Zu_Variant& a, const Zu_Variant& b, Zu_Variant& r) { Var_Shift(a, b, r, ZU_SHIFT_URIGHT); }
// 52 is not one of the shift codes used above. The BadOp row expects the INT32 0, so an unknown
// code still writes a result.
void ScriptBadShift(const Zu_Variant& a, const Zu_Variant& b, Zu_Variant& r) { Var_Shift(a, b, r, 52); }

class Shifts : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(Shifts, GiveTheShiftedInteger)
{
    const ShiftCase& c = GetParam();
    Zu_Variant a, b, result;
    c.a(a);
    c.b(b);
    // Many rows expect 0. Starting from a text makes sure that such a row passes because 0 was
    // written and not because the variant held it already.
    result.SetStrValue("untouched", -1);
    c.op(a, b, result);
    // The value alone decides the type expected. -8 >>> 1 is 2147483644, which fits and must be an
    // INT32, while -1 >>> 0 is 4294967295, which does not fit and must be a DOUBLE.
    if (c.want >= INT32_MIN && c.want <= INT32_MAX) {
        ASSERT_EQ(ZU_VT_INT32, result.GetType()) << c.name;
        // The cast is exact, because the branch has checked the range and the expected values are
        // whole numbers.
        EXPECT_EQ(int32_t(c.want), result.m_val.intVal) << c.name;
    } else {
        ASSERT_EQ(ZU_VT_DOUBLE, result.GetType()) << c.name;
        EXPECT_EQ(c.want, result.m_val.dblVal) << c.name;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Counts, Shifts, ::testing::Values(
    ShiftCase{"OneShl31",        ScriptShl, I(1),  I(31),  INT32_MIN},
    ShiftCase{"OneShl32",        ScriptShl, I(1),  I(32),  1},          // count 32 masks to 0
    ShiftCase{"OneShl33",        ScriptShl, I(1),  I(33),  2},
    ShiftCase{"OneShlMinus1",    ScriptShl, I(1),  I(-1),  INT32_MIN},  // -1 & 31 is 31
    ShiftCase{"MinusOneShl4",    ScriptShl, I(-1), I(4),   -16},
    ShiftCase{"MinusEightSar1",  ScriptSar, I(-8), I(1),   -4},
    ShiftCase{"MinusOneSar31",   ScriptSar, I(-1), I(31),  -1},
    ShiftCase{"MinusEightShr1",  ScriptShr, I(-8), I(1),   2147483644},
    ShiftCase{"FiveShr0",        ScriptShr, I(5),  I(0),   5},
    ShiftCase{"MinusOneShr31",   ScriptShr, I(-1), I(31),  1},
    ShiftCase{"BadOp",           ScriptBadShift, I(1), I(1), 0},
    // The unsigned shift gives its unsigned value: a DOUBLE from 2^31.
    ShiftCase{"MinusOneShr0",    ScriptShr, I(-1), I(0),   4294967295.0},
    ShiftCase{"MinusOneShr32",   ScriptShr, I(-1), I(32),  4294967295.0},
    ShiftCase{"IntMinShr0",      ScriptShr, I(INT32_MIN), I(0), 2147483648.0},
    ShiftCase{"IntMaxShr0",      ScriptShr, I(INT32_MAX), I(0), 2147483647},
    // Operands are numbers modulo 2^32; NaN and the infinities count 0.
    ShiftCase{"DoubleShl",       ScriptShl, D(8.0), I(1),  16},
    ShiftCase{"FractionShl",     ScriptShl, D(-8.9), I(1), -16},
    ShiftCase{"NaNShl",          ScriptShl, kNaNValue, I(1), 0},
    ShiftCase{"InfShl",          ScriptShl, D(1.0 / 0.0), I(1), 0},
    ShiftCase{"TwoPow32Shl",     ScriptShl, D(4294967296.0), I(0), 0},
    ShiftCase{"TwoPow32And5Shl", ScriptShl, D(4294967301.0), I(0), 5},
    ShiftCase{"TwoPow31Shl",     ScriptShl, D(2147483648.0), I(0), INT32_MIN},
    ShiftCase{"BelowIntMinShl",  ScriptShl, D(-2147483649.0), I(0), 2147483647},
    ShiftCase{"TwoPow32Shr",     ScriptShr, D(4294967295.0), I(0), 4294967295.0},
    ShiftCase{"BigCountShl",     ScriptShl, I(1),  D(4294967297.0), 2},  // count 1 modulo 2^32
    ShiftCase{"StrShl",          ScriptShl, S("8"), I(1),  16},         // texts read as numbers
    ShiftCase{"ShlStr",          ScriptShl, I(1),  S("2"),  4},
    ShiftCase{"LeadingZeroStrShl", ScriptShl, S("010"), I(0), 10},
    ShiftCase{"HexStrShl",       ScriptShl, S("0x10"), I(0), 16},
    ShiftCase{"WordStrShl",      ScriptShl, S("true"), I(0), 0},
    ShiftCase{"NullShl",         ScriptShl, kNull, I(1),   0},
    ShiftCase{"EmptyShl",        ScriptShl, kEmpty, I(1),  0},
    ShiftCase{"TrueShl",         ScriptShl, kTrue, I(3),   8},
    ShiftCase{"ArrayShl",        ScriptShl, kArr3, I(1),   6},
    ShiftCase{"ObjShl",          ScriptShl, kObj5, I(1),   10},
    ShiftCase{"RefShl",          ScriptShl, kRefInt5, I(1), 10},
    ShiftCase{"RefStrShl",       ScriptShl, kRefStr4, I(1), 8},
    ShiftCase{"DecShl",          ScriptShl, kDec7, I(1),   14},
    ShiftCase{"DateShl",         ScriptShl, kDate3, I(1),  4},          // 2 days
    // The exported host shifts keep their own conversions and INT32 results.
    ShiftCase{"HostStrShl",      Var_LShift, S("8"), I(1),  16},
    ShiftCase{"HostDoubleShl",   Var_LShift, D(8.9), I(1),  16},
    ShiftCase{"HostNegDoubleShl", Var_LShift, D(-8.9), I(1), -16},
    ShiftCase{"HostNaNShl",      Var_LShift, kNaNValue, I(0), INT32_MIN},
    ShiftCase{"HostHugeShl",     Var_LShift, D(1e300), I(0), INT32_MIN},
    ShiftCase{"HostTrueShlArr",  Var_LShift, kTrue, kArr3,  8},
    ShiftCase{"HostTrueShlArr2", Var_LShift, kTrue, kArr12, 1},        // no number: shift by 0
    ShiftCase{"HostNullShl",     Var_LShift, kNull, I(5),   0},
    ShiftCase{"HostIntShlNull",  Var_LShift, I(7),  kNull,  7},
    ShiftCase{"HostObjShl",      Var_LShift, kObj5, I(1),   10},
    ShiftCase{"HostRefShl",      Var_LShift, kRefStr4, I(1), 8},
    ShiftCase{"HostDateShl",     Var_LShift, kDate3, I(1),  4},
    ShiftCase{"HostEmptyShlProp", Var_LShift, kEmpty, kProp, 0},
    ShiftCase{"HostMinusOneShr0", Var_URShift, I(-1), I(0), -1},
    ShiftCase{"HostMinusOneShr28", Var_URShift, I(-1), I(28), 15},
    ShiftCase{"HostMinusOneShr36", Var_URShift, I(-1), I(36), 268435455},
    ShiftCase{"HostSar",         Var_SRShift, I(-16), S("2"), -4}));
// clang-format on

TEST(Shifts, PropertyOperandLeavesResult)
{
    Zu_Variant prop, one(1), result("untouched", -1);
    kProp(prop);
    // The property is tried on the left here and on the right in the next call, with the same
    // result variant, so a write by either call shows. HostEmptyShlProp differs: with EMPTY on the
    // left the shift gives 0.
    Var_LShift(prop, one, result);
    Var_URShift(one, prop, result);
    EXPECT_STREQ("untouched", result.GetString());
}

struct BitCase {
    const char* name;
    Maker a;
    Maker b;
    // The NOT rows use only the left operand and pass kNull as the second.
    short op;
    int32_t want;
};

void PrintTo(const BitCase& c, std::ostream* os) { *os << c.name; }

class BitOps : public ::testing::TestWithParam<BitCase> {};

TEST_P(BitOps, CombineTheOperandsModulo2Pow32)
{
    const BitCase& c = GetParam();
    Zu_Variant a, b;
    c.a(a);
    c.b(b);
    // The result comes back as a plain int32_t, so there is no result variant to check. Operands
    // lose their fraction toward zero and are then taken modulo 2^32: 4294967301 - 4294967296
    // gives 5, 2^31 becomes INT32_MIN, and -1.9 becomes -1.
    EXPECT_EQ(c.want, Var_BitOp(a, b, c.op)) << c.name;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Operands, BitOps, ::testing::Values(
    BitCase{"And",            I(6), I(3), ZU_BITOP_AND, 2},
    BitCase{"Or",             I(6), I(3), ZU_BITOP_OR,  7},
    BitCase{"Xor",            I(6), I(3), ZU_BITOP_XOR, 5},
    BitCase{"Not",            I(6), kNull, ZU_BITOP_NOT, -7},
    BitCase{"UnknownOp",      I(6), I(3), 70, 0},
    BitCase{"TwoPow32And5",   D(4294967301.0), I(0), ZU_BITOP_OR, 5},
    BitCase{"TwoPow31",       D(2147483648.0), I(0), ZU_BITOP_OR, INT32_MIN},
    BitCase{"MinusTwoPow32",  D(-4294967297.0), I(0), ZU_BITOP_OR, -1},
    BitCase{"Huge",           D(1e300), I(0), ZU_BITOP_OR, 0},           // a multiple of 2^32
    BitCase{"Fraction",       D(-1.9), I(0), ZU_BITOP_OR, -1},
    BitCase{"NaN",            kNaNValue, I(-1), ZU_BITOP_AND, 0},
    BitCase{"Inf",            D(1.0 / 0.0), I(-1), ZU_BITOP_AND, 0},
    BitCase{"MinusInf",       D(-1.0 / 0.0), I(-1), ZU_BITOP_AND, 0},
    BitCase{"NotTwoPow32",    D(4294967296.0), kNull, ZU_BITOP_NOT, -1},
    BitCase{"Text",           S("12"), I(6), ZU_BITOP_AND, 4},
    BitCase{"TextFraction",   S("2.5"), I(0), ZU_BITOP_OR, 2},
    BitCase{"TextBig",        S("4294967301"), I(0), ZU_BITOP_OR, 5},
    BitCase{"TextLeadingZero", S("010"), I(0), ZU_BITOP_OR, 10},
    BitCase{"TextWord",       S("true"), I(0), ZU_BITOP_OR, 0},
    BitCase{"TextNotANumber", S("abc"), I(-1), ZU_BITOP_AND, 0},
    BitCase{"True",           kTrue, I(2), ZU_BITOP_OR, 3},
    BitCase{"Empty",          kEmpty, I(2), ZU_BITOP_OR, 2},
    BitCase{"Array",          kArr7, I(0), ZU_BITOP_OR, 7},
    BitCase{"Object",         kObj5, I(2), ZU_BITOP_OR, 7},
    BitCase{"RefText",        kRefStr4, I(1), ZU_BITOP_OR, 5},
    BitCase{"Decimal",        kDec7, I(8), ZU_BITOP_OR, 15}));
// clang-format on

// ---- numeric routines ----

TEST(InfinitySign, TellsTheInfinities)
{
    EXPECT_EQ(1, InfinitySign(1.0 / 0.0));
    EXPECT_EQ(-1, InfinitySign(-1.0 / 0.0));
    // This NaN has the sign bit set and the same all-ones exponent as an infinity. Only its
    // mantissa bits set it apart, so a test of sign and exponent alone would answer -1.
    EXPECT_EQ(0, InfinitySign(std::bit_cast<double>(uint64_t(0xFFF8000000000000ull))));
    // The largest finite double, one step below infinity, must not count as infinite.
    EXPECT_EQ(0, InfinitySign(1.7976931348623157e308));
    EXPECT_EQ(0, InfinitySign(-0.0));
}

struct DigitsCase {
    double value;
    // With eflag 1 this is the number of significant digits, with eflag 0 the number of digits
    // after the point. So 123.456 with 5 and eflag 1 gives "12346", and 9.5 with 0 and eflag 0
    // rounds to "10", one digit more than the whole part had.
    int ndigits;
    int eflag;
    // The size told to the function, terminator included. It has to exceed ndigits, or the call
    // fails; 6 for 5 digits is accepted, but only 4 digits come out, "1500".
    int bufsize;
    int status;
    // A null pointer means that only the status is checked, for rows whose digits are not part of
    // the rule being tested.
    const char* digits;
    // Where the point stands, counted from the start of the digits: "12346" with 3 is 123.46, and
    // "12" with -2 is 0.0012. A carry moves it, so 9.5 cut to one digit is "1" with 2, which is
    // 10.
    int decpt;
    // 1 for a negative value. Negative zero gives 0, so the sign of a zero is not reported.
    int sign;
};

class DoubleDigits : public ::testing::TestWithParam<DigitsCase> {};

TEST_P(DoubleDigits, FollowTheCvtRules)
{
    const DigitsCase& c = GetParam();
    char buf[400];
    // Filled with a letter that no result contains, so a digit or terminator that was not written
    // shows up in the comparison.
    std::memset(buf, 'z', sizeof buf);
    // Impossible values mark outputs that were not written. The 1e300 row uses this: on that
    // failure decpt must still be -999, while the sign has been set to 0 and the text is empty.
    int decpt = -999, sign = -999;
    // Checked before the call, because a row that claimed more than the real buffer would let the
    // function write past its end.
    ASSERT_LE(c.bufsize, int(sizeof buf));
    EXPECT_EQ(c.status, DoubleToDigits(c.value, c.ndigits, &decpt, &sign, c.eflag, buf, c.bufsize))
        << c.value;
    if (c.digits) {
        EXPECT_STREQ(c.digits, buf) << c.value;
        EXPECT_EQ(c.decpt, decpt) << c.value;
        EXPECT_EQ(c.sign, sign) << c.value;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, DoubleDigits, ::testing::Values(
    DigitsCase{123.456,   5, 1, 32, 0, "12346", 3, 0},
    DigitsCase{-0.00123,  2, 0, 32, 0, "", -2, 1},
    DigitsCase{-0.00123,  4, 0, 32, 0, "12", -2, 1},
    DigitsCase{0.1,      17, 1, 32, 0, "10000000000000001", 0, 0},   // exact digits past the 15th
    DigitsCase{1e23,     17, 1, 32, 0, "99999999999999992", 23, 0},
    DigitsCase{5e-324,   17, 1, 32, 0, "49406564584124654", -323, 0},
    DigitsCase{9.5,       1, 1, 32, 0, "1", 2, 0},                   // carry off the front
    DigitsCase{9.5,       0, 0, 32, 0, "10", 2, 0},                  // fcvt grows one digit
    DigitsCase{0.125,     2, 0, 32, 0, "13", 0, 0},                  // half up
    DigitsCase{12345.0,   2, 1, 32, 0, "12", 5, 0},
    DigitsCase{0.0,       3, 1, 32, 0, "000", 0, 0},
    DigitsCase{-0.0,      3, 1, 32, 0, "000", 0, 0},
    DigitsCase{1e300,    17, 1, 32, -1, "", -999, 0},                // integer digits do not fit
    DigitsCase{1.5,      40, 1, 32, -1, nullptr, 0, 0},              // bufsize <= ndigits
    DigitsCase{1.5,       5, 1, 6, 0, "1500", 1, 0},                 // ndigits cut to bufsize - 2
    DigitsCase{123.96,    3, 0, 5, 0, "1239", 3, 0},                 // ends on the last byte: no rounding
    DigitsCase{1.0 / 0.0, 5, 1, 32, 0, nullptr, 0, 0}));
// clang-format on

TEST(DoubleDigits, RefusesAMissingBuffer)
{
    int decpt = 0, sign = 0;
    // A null buffer is refused even though the size is valid, and the call must return -1 without
    // writing any digit.
    EXPECT_EQ(-1, DoubleToDigits(1.0, 1, &decpt, &sign, 1, nullptr, 32));
    char buf[4];
    // The opposite case, a real buffer with size 0, where there is no room even for the
    // terminator.
    EXPECT_EQ(-1, DoubleToDigits(1.0, 1, &decpt, &sign, 1, buf, 0));
}

}  // namespace
