// Zu_VariantConvTest: every kind through every conversion, the decimal and date-time
// conversions, text of arrays and members, type names, and the text and object setters.
#include "value/Zu_Variant.h"
#include "object/Zu_ClassObject.h"
#include "object/Zu_ObjectMap.h"
#include "value/Zu_DateTime.h"
#include "value/Zu_Decimal.h"
#include "value/Zu_VariantArray.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// An object whose value (for ConvToValue and ConvToNumber) is fixed when made; without one it
// gives none. Its text is "[obj]".
class ValueObject : public Zu_Object {
public:
    // With m_has false the conversions return 0 and leave their output alone, which is how an
    // object says that it has no value.
    ValueObject() : m_has(false) {}
    explicit ValueObject(const Zu_Variant& value) : m_value(value), m_has(true) {}
    int ConvToValue(Zu_Variant& out) const override
    {
        if (!m_has)
            return 0;
        out.SetValue(m_value);
        return 1;
    }
    // Forwards to ConvToValue, so it makes no difference to a test which of the two a conversion
    // asks.
    int ConvToNumber(Zu_Variant& out) const override { return ConvToValue(out); }
    int ConvToString(Zu_XString& out) const override
    {
        out.Set("[obj]", -1);
        return 1;
    }
    // Differs from the ConvToString text so that a test can tell which of the two was called.
    int ConvToLocaleString(Zu_XString& out, const char*) const override
    {
        out.Set("[obj-locale]", -1);
        return 1;
    }

private:
    Zu_Variant m_value;
    // Needed next to m_value because an EMPTY value that was given and no value at all would look
    // the same.
    bool m_has;
};

// An object whose value is the object itself: converting it must end.
class SelfObject : public Zu_Object {
public:
    // Each call hands back an OBJECT again, so a converter that keeps asking until it gets a
    // primitive would never finish without a limit of its own.
    int ConvToValue(Zu_Variant& out) const override
    {
        out.SetObjectValue(this, 0);
        return 1;
    }
};

// These two only give the rows below a function address; the expected texts are built from the
// names in the rows.
int32_t DummyMethod(Zu_Object*, const Zu_Variant*, int, Zu_Variant&) { return 0; }
int32_t DummyGetter(const Zu_Object*, Zu_Variant&) { return 0; }

// Static because the variants are given the address of the info part, so the rows must outlive
// every variant that refers to them.
_MAP_OBJMETHOD_INFO s_methodRow = {ZU_MAP_KIND_METHOD, "add", {1, {}, 0, &DummyMethod, 1, 1, 0, 0, "add(value)"}};
_MAP_OBJPROP_INFO s_propRow = {ZU_MAP_KIND_PROPERTY, "length", {1, 0, &DummyGetter, nullptr, 101, 0, 0, 0, "", 0, nullptr, nullptr, 0, nullptr, 0}};

// Equal doubles, -0.0 told from 0.0 and any NaN equal to NaN.
bool SameDouble(double a, double b)
{
    // NaN is dealt with first: == is false for two NaNs, and comparing bits would tell apart NaNs
    // that differ only in sign or payload.
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    // Comparing bits catches a lost sign on zero, which == would accept. The MinusZero case relies
    // on this.
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

std::string Text(const Zu_Variant& v)
{
    // The marker text makes it visible when ToString leaves its output alone, as it does for a
    // variant whose decimal or date is absent.
    Zu_XString out("<kept>", -1);
    v.ToString(out);
    return std::string(static_cast<const char*>(out));
}

void MakeArray(Zu_Variant& v, std::initializer_list<Zu_Variant> items)
{
    Zu_VariantArray array;
    // Called for its effect: the array gets its array object even when no item follows. That is
    // what separates NoElements, which is compatible with a string, from NoArrayObject, which is
    // not.
    array.GetArrayObject();
    for (const Zu_Variant& item : items)
        array.Add(item);
    v.Set(array);
}

Zu_Variant Str(const char* text)
{
    // With -1 the length is found from the terminating zero.
    return Zu_Variant(text, -1);
}

Zu_Variant Dbl(double d)
{
    Zu_Variant v;
    v.AssignDouble(d);
    return v;
}

// ---- one table: every kind, every conversion ----

struct ConvCase {
    const char* name;
    // Fills v. The second variant belongs to the test and lives as long as v does, so a case may
    // make v refer to it.
    void (*make)(Zu_Variant& v, Zu_Variant& target);
    int boolean;
    int32_t int32;
    uint32_t uint32;
    double dbl;
    double intDouble;
    uint8_t numberType;
    const char* numberText;
    const char* text;        // "<kept>": out left unchanged
    // One expectation serves the integer, double and decimal tests, which must agree for every
    // row.
    int compatNumber;
    int compatDate;
    int compatString;
    const char* typeName;
    const char* datasetName;
};

// Keeps failure messages to the case name; without it GoogleTest would dump the struct as bytes.
void PrintTo(const ConvCase& c, std::ostream* os) { *os << c.name; }

// Test names from the cases' own names.
template <class T>
std::string CaseName(const ::testing::TestParamInfo<T>& info)
{
    // Works for any case struct with a name member. The names must be unique within a suite and
    // free of blanks and punctuation.
    return info.param.name;
}

class VariantConversions : public ::testing::TestWithParam<ConvCase> {};

// Runs every conversion on the variant itself and then most of them again through a reference to
// it. None of the calls may change v, since later checks reuse the same variant.
TEST_P(VariantConversions, GiveThePartsResult)
{
    const ConvCase& c = GetParam();
    Zu_Variant target;
    Zu_Variant v;
    c.make(v, target);
    EXPECT_EQ(c.boolean, v.ToBoolean());
    EXPECT_EQ(c.int32, v.ToInt32(0, 0));
    EXPECT_EQ(c.uint32, v.ToUInt32(0, 0));
    // A predicate is used because EXPECT_EQ would fail on NaN and would let 0.0 pass for -0.0.
    EXPECT_PRED2(SameDouble, c.dbl, v.ToDouble(0, 0));
    EXPECT_PRED2(SameDouble, c.intDouble, v.ToIntDouble());
    Zu_Variant number = v.ToNumber();
    // The type is checked as well as the text, because "2" could come from an INT32 or from a
    // DOUBLE.
    EXPECT_EQ(c.numberType, number.GetType());
    EXPECT_EQ(c.numberText, Text(number));
    EXPECT_EQ(c.text, Text(v));
    EXPECT_EQ(c.compatNumber, v.IsCompatibleToInteger());
    EXPECT_EQ(c.compatNumber, v.IsCompatibleToDouble());
    EXPECT_EQ(c.compatNumber, v.IsCompatibleToDecimal());
    EXPECT_EQ(c.compatDate, v.IsCompatibleToDateTime());
    EXPECT_EQ(c.compatString, v.IsCompatibleToString());
    EXPECT_STREQ(c.typeName, v.GetTypeString());
    EXPECT_STREQ(c.datasetName, v.GetDatasetTypeString());
    // A reference converts as its target.
    if (v.GetType() != ZU_VT_BYREF) {
        // The type names are left out of this second pass, as a reference answers BYREF instead of
        // its target's name. Rows that are references themselves skip the pass, so a reference to
        // a reference is not covered here.
        Zu_Variant ref;
        ref.SetReference(&v);
        EXPECT_EQ(c.boolean, ref.ToBoolean());
        EXPECT_EQ(c.int32, ref.ToInt32(0, 0));
        EXPECT_EQ(c.uint32, ref.ToUInt32(0, 0));
        EXPECT_PRED2(SameDouble, c.dbl, ref.ToDouble(0, 0));
        EXPECT_PRED2(SameDouble, c.intDouble, ref.ToIntDouble());
        EXPECT_EQ(c.numberText, Text(ref.ToNumber()));
        EXPECT_EQ(c.text, Text(ref));
        EXPECT_EQ(c.compatNumber, ref.IsCompatibleToInteger());
        EXPECT_EQ(c.compatString, ref.IsCompatibleToString());
    }
}

constexpr uint8_t E = ZU_VT_EMPTY, I = ZU_VT_INT32, D = ZU_VT_DOUBLE, DEC = ZU_VT_DECIMAL;
// Takes variable arguments because statements such as MakeArray(v, {a, b}) contain commas that the
// preprocessor would treat as separators.
#define MAKE(...) [](Zu_Variant& v, Zu_Variant& target) { (void)target; __VA_ARGS__; }

// EMPTY and NULL differ in arithmetic: EMPTY gives NaN and stays EMPTY in ToNumber, while NULL
// gives 0 and becomes an INT32. Both still give 0.0 from ToIntDouble. A negative integer wraps in
// the unsigned form, so -7 becomes 4294967296 - 7 = 4294967289.
INSTANTIATE_TEST_SUITE_P(
    Primitives, VariantConversions,
    ::testing::Values(
        //       name          make                                bool int32 uint32 double intDouble numType numText text  compat:num date str  type  dataset
        ConvCase{"Empty", MAKE(v.Reset()), 0, 0, 0, kNaN, 0.0, E, "undefined", "undefined", 0, 0, 0, "EMPTY", "STRING"},
        ConvCase{"Null", MAKE(v.AssignNull()), 0, 0, 0, 0.0, 0.0, I, "0", "null", 0, 0, 0, "NULL", "STRING"},
        ConvCase{"True", MAKE(v.SetBoolean(1)), 1, 1, 1, 1.0, 1.0, I, "1", "true", 1, 1, 1, "BOOLEAN", "STRING"},
        ConvCase{"False", MAKE(v.SetBoolean(0)), 0, 0, 0, 0.0, 0.0, I, "0", "false", 1, 1, 1, "BOOLEAN", "STRING"},
        // a boolean keeps the integer it was given; only ToIntDouble folds it to 1.0
        ConvCase{"BooleanTwo", MAKE(v.SetBoolean(2)), 1, 2, 2, 2.0, 1.0, I, "2", "true", 1, 1, 1, "BOOLEAN", "STRING"},
        ConvCase{"Int", MAKE(v.Set(int32_t(-7))), 1, -7, 4294967289u, -7.0, -7.0, I, "-7", "-7", 1, 1, 1, "INT32", "INT"},
        ConvCase{"IntZero", MAKE(v.Set(int32_t(0))), 0, 0, 0, 0.0, 0.0, I, "0", "0", 1, 1, 1, "INT32", "INT"}),
    CaseName<ConvCase>);

// Conversion to an integer cuts toward zero, so 2147483647.9 still fits as 2147483647. For
// 4294967296.5 the cut value is 2 to the power 32, whose low 32 bits are 0, while the signed form
// falls back to INT32_MIN. NaN and the infinities give 0 in both forms instead. A negative zero
// keeps its sign as a number but prints as "0".
INSTANTIATE_TEST_SUITE_P(
    Doubles, VariantConversions,
    ::testing::Values(
        ConvCase{"Fraction", MAKE(v.Set(2.75)), 1, 2, 2, 2.75, 2.75, D, "2.75", "2.75", 1, 1, 1, "DOUBLE", "FLOAT"},
        ConvCase{"NegativeFraction", MAKE(v.Set(-1.5)), 1, -1, 4294967295u, -1.5, -1.5, D, "-1.5", "-1.5", 1, 1, 1, "DOUBLE", "FLOAT"},
        ConvCase{"Int32Max", MAKE(v.Set(2147483647.9)), 1, 2147483647, 2147483647u, 2147483647.9, 2147483647.9, D, "2147483647.9", "2147483647.9", 1, 1, 1, "DOUBLE", "FLOAT"},
        ConvCase{"Int32MinEdge", MAKE(v.Set(-2147483648.9)), 1, INT32_MIN, 2147483648u, -2147483648.9, -2147483648.9, D, "-2147483648.9", "-2147483648.9", 1, 1, 1, "DOUBLE", "FLOAT"},
        // outside the int32 range: INT32_MIN; unsigned: the low 32 bits of the 64-bit truncation
        ConvCase{"TwoPow31", MAKE(v.Set(2147483648.0)), 1, INT32_MIN, 2147483648u, 2147483648.0, 2147483648.0, D, "2147483648", "2147483648", 1, 1, 1, "DOUBLE", "FLOAT"},
        ConvCase{"TwoPow32Half", MAKE(v.Set(4294967296.5)), 1, INT32_MIN, 0, 4294967296.5, 4294967296.5, D, "4294967296.5", "4294967296.5", 1, 1, 1, "DOUBLE", "FLOAT"},
        ConvCase{"Huge", MAKE(v.Set(1e300)), 1, INT32_MIN, 0, 1e300, 1e300, D, "1e+300", "1e+300", 1, 1, 1, "DOUBLE", "FLOAT"},
        ConvCase{"HugeNegative", MAKE(v.Set(-1e19)), 1, INT32_MIN, 0, -1e19, -1e19, D, "-10000000000000000000", "-10000000000000000000", 1, 1, 1, "DOUBLE", "FLOAT"},
        ConvCase{"NaN", MAKE(v.Set(kNaN)), 0, 0, 0, kNaN, kNaN, D, "NaN", "NaN", 0, 0, 1, "DOUBLE", "FLOAT"},
        // an infinity is true, NaN false
        ConvCase{"Infinity", MAKE(v.Set(kInf)), 1, 0, 0, kInf, kInf, D, "Infinity", "Infinity", 0, 0, 1, "DOUBLE", "FLOAT"},
        ConvCase{"MinusInfinity", MAKE(v.Set(-kInf)), 1, 0, 0, -kInf, -kInf, D, "-Infinity", "-Infinity", 0, 0, 1, "DOUBLE", "FLOAT"},
        ConvCase{"MinusZero", MAKE(v.Set(-0.0)), 0, 0, 0, -0.0, -0.0, D, "0", "0", 1, 1, 1, "DOUBLE", "FLOAT"}),
    CaseName<ConvCase>);

// Text goes through the integer in ToIntDouble, so "2.5" loses its fraction there although a
// DOUBLE keeps it. "3000000000" is clamped to INT32_MAX by ToInt32, whereas ToIntDouble wraps it:
// 3000000000 - 4294967296 = -1294967296. Empty text converts to 0 yet does not count as compatible
// with a number. A leading blank is accepted for a number but not for a date.
INSTANTIATE_TEST_SUITE_P(
    Strings, VariantConversions,
    ::testing::Values(
        ConvCase{"Integral", MAKE(v = Str("2.0")), 1, 2, 2, 2.0, 2.0, I, "2", "2.0", 1, 1, 1, "STRING", "STRING"},
        ConvCase{"Fraction", MAKE(v = Str("2.5")), 1, 2, 2, 2.5, 2.0, D, "2.5", "2.5", 1, 1, 1, "STRING", "STRING"},
        ConvCase{"NotANumber", MAKE(v = Str("abc")), 1, 0, 0, kNaN, kNaN, D, "NaN", "abc", 0, 0, 1, "STRING", "STRING"},
        ConvCase{"BeyondInt32", MAKE(v = Str("3000000000")), 1, INT32_MAX, 2147483647u, 3e9, -1294967296.0, D, "3000000000", "3000000000", 1, 1, 1, "STRING", "STRING"},
        ConvCase{"Hex", MAKE(v = Str("0x1A")), 1, 26, 26, 26.0, 26.0, I, "26", "0x1A", 1, 1, 1, "STRING", "STRING"},
        // the word forms count for the general conversions, not for ToNumber
        ConvCase{"WordTrue", MAKE(v = Str("true")), 1, 1, 1, 1.0, 1.0, D, "NaN", "true", 0, 0, 1, "STRING", "STRING"},
        ConvCase{"WordFalse", MAKE(v = Str("false")), 0, 0, 0, 0.0, 0.0, D, "NaN", "false", 0, 0, 1, "STRING", "STRING"},
        ConvCase{"Empty", MAKE(v = Str("")), 0, 0, 0, 0.0, 0.0, I, "0", "", 0, 0, 1, "STRING", "STRING"},
        ConvCase{"BlankThenYear", MAKE(v = Str(" 2010")), 1, 2010, 2010, 2010.0, 2010.0, I, "2010", " 2010", 1, 0, 1, "STRING", "STRING"}),
    CaseName<ConvCase>);

INSTANTIATE_TEST_SUITE_P(
    Members, VariantConversions,
    ::testing::Values(
        ConvCase{"Property", MAKE(v.SetObjPropValue(Zu_Object::_InvokeFuncInfo{.prop = &s_propRow.info})), 0, 0, 0, kNaN, 0.0, D, "NaN", "function length() {\n\t[native code]\n}", 0, 0, 0, "UNKNOWN", "STRING"},
        ConvCase{"Method", MAKE(Zu_Object::_InvokeFuncInfo info; info.method = &s_methodRow.info; v.SetObjMethodValue(info)), 0, 0, 0, kNaN, 0.0, D, "NaN", "function add() {\n\t[native code]\n}", 0, 0, 0, "UNKNOWN", "STRING"},
        ConvCase{"ByRef", MAKE(target.Set(int32_t(5)); v.SetReference(&target)), 1, 5, 5, 5.0, 5.0, I, "5", "5", 1, 1, 1, "BYREF", "STRING"}),
    CaseName<ConvCase>);

// The bytes are the characters "12" and still do not convert to 12: blob content is not read as
// text. Only the length matters, making a non-empty blob true and compatible with a string.
INSTANTIATE_TEST_SUITE_P(
    Blobs, VariantConversions,
    ::testing::Values(
        ConvCase{"NoBytes", MAKE(v.SetBinary(nullptr, 0)), 0, 0, 0, kNaN, 0.0, D, "NaN", "[object Binary]", 0, 0, 0, "BLOB", "BLOB"},
        ConvCase{"Bytes", MAKE(const unsigned char b[] = {'1', '2'}; v.SetBinary(b, 2)), 1, 0, 0, kNaN, 0.0, D, "NaN", "[object Binary]", 0, 0, 1, "BLOB", "BLOB"}),
    CaseName<ConvCase>);

// Numbers come from the object's value and text from its own ConvToString, so GivesText yields
// -1.5 but prints "[obj]". Its value is a STRING, hence -1.0 from ToIntDouble, as for plain text.
// A held object is true even when it gives no value; a typed null is false.
INSTANTIATE_TEST_SUITE_P(
    Objects, VariantConversions,
    ::testing::Values(
        ConvCase{"GivesInt", MAKE(v.SetObjectValue(new ValueObject(Zu_Variant(int32_t(42))), 0)), 1, 42, 42, 42.0, 42.0, I, "42", "[obj]", 1, 1, 1, "OBJECT", "STRING"},
        ConvCase{"GivesText", MAKE(v.SetObjectValue(new ValueObject(Str("-1.5")), 0)), 1, -1, 4294967295u, -1.5, -1.0, D, "-1.5", "[obj]", 1, 0, 1, "OBJECT", "STRING"},
        // no value: ToInt32 and ToDouble convert the still EMPTY temporary
        ConvCase{"GivesNothing", MAKE(v.SetObjectValue(new ValueObject(), 0)), 1, 0, 0, kNaN, kNaN, D, "NaN", "[obj]", 0, 0, 1, "OBJECT", "STRING"},
        ConvCase{"TypedNull", MAKE(v.SetDeclaredType(ZU_DECLTYPE_OBJECT); v.SetNULL()), 0, 0, 0, kNaN, kNaN, D, "NaN", "null", 0, 0, 0, "OBJECT", "STRING"},
        // a value that leads back to its object ends as EMPTY at the nesting limit
        ConvCase{"ValueIsItself", MAKE(v.SetObjectValue(new SelfObject(), 0)), 1, 0, 0, kNaN, kNaN, D, "NaN", "[object Object]", 0, 0, 1, "OBJECT", "STRING"}),
    CaseName<ConvCase>);

INSTANTIATE_TEST_SUITE_P(
    Arrays, VariantConversions,
    ::testing::Values(
        ConvCase{"NoElements", MAKE(MakeArray(v, {})), 1, 0, 0, kNaN, 0.0, D, "NaN", "", 0, 0, 1, "ARRAY", "STRING"},
        ConvCase{"OneText", MAKE(MakeArray(v, {Str("7")})), 1, 7, 7, 7.0, 0.0, I, "7", "7", 1, 1, 1, "ARRAY", "STRING"},
        ConvCase{"OneFraction", MAKE(MakeArray(v, {Dbl(-2.5)})), 1, -2, 4294967294u, -2.5, 0.0, D, "-2.5", "-2.5", 1, 1, 1, "ARRAY", "STRING"},
        ConvCase{"TwoElements", MAKE(MakeArray(v, {Zu_Variant(int32_t(1)), Zu_Variant(int32_t(2))})), 1, 0, 0, kNaN, 0.0, D, "NaN", "1,2", 0, 0, 1, "ARRAY", "STRING"},
        ConvCase{"EmptyAndNullAddNothing", MAKE(Zu_Variant null; null.AssignNull(); MakeArray(v, {Zu_Variant(int32_t(1)), Zu_Variant(), Str("a"), null})), 1, 0, 0, kNaN, 0.0, D, "NaN", "1,,a,", 0, 0, 1, "ARRAY", "STRING"},
        ConvCase{"NoArrayObject", MAKE(v.Set(Zu_VariantArray())), 1, 0, 0, kNaN, 0.0, D, "NaN", "", 0, 0, 0, "ARRAY", "STRING"}),
    CaseName<ConvCase>);

// ToNumber leaves a decimal as it is and does not turn it into a double, even for NaN and
// infinity. Integers are cut toward zero: -3.9 gives -3, and unsigned 4294967293. An absent
// decimal converts like NaN, but ToString writes nothing at all.
INSTANTIATE_TEST_SUITE_P(
    Decimals, VariantConversions,
    ::testing::Values(
        ConvCase{"Fraction", MAKE(v.SetDecimalValue("12.5")), 1, 12, 12, 12.5, 12.5, DEC, "12.5", "12.5", 1, 1, 1, "DECIMAL", "BIGDECIMAL"},
        ConvCase{"Negative", MAKE(v.SetDecimalValue("-3.9")), 1, -3, 4294967293u, -3.9, -3.9, DEC, "-3.9", "-3.9", 1, 1, 1, "DECIMAL", "BIGDECIMAL"},
        ConvCase{"Zero", MAKE(v.SetDecimalValue("0")), 0, 0, 0, 0.0, 0.0, DEC, "0", "0", 1, 1, 1, "DECIMAL", "BIGDECIMAL"},
        ConvCase{"NaN", MAKE(v.SetDecimalValue("x")), 0, 0, 0, kNaN, kNaN, DEC, "NaN", "NaN", 0, 0, 1, "DECIMAL", "BIGDECIMAL"},
        ConvCase{"Infinity", MAKE(v.SetDecimalValue("Infinity")), 1, 0, 0, kInf, kInf, DEC, "Infinity", "Infinity", 0, 0, 1, "DECIMAL", "BIGDECIMAL"},
        ConvCase{"NoDecimal", MAKE(v.Set(static_cast<const Zu_Decimal*>(nullptr))), 0, 0, 0, kNaN, kNaN, DEC, "<kept>", "<kept>", 0, 0, 0, "DECIMAL", "BIGDECIMAL"}),
    CaseName<ConvCase>);

// The number depends on the kind. A date-time and a time count milliseconds, so 129600000 is one
// and a half days and prints as noon on 2 January 1970. The Date row is set from 5 * 86400000
// milliseconds but converts to 5.
INSTANTIATE_TEST_SUITE_P(
    Dates, VariantConversions,
    ::testing::Values(
        ConvCase{"DateTime", MAKE(v.SetDateTime(129600000.0)), 1, 129600000, 129600000u, 129600000.0, 129600000.0, D, "129600000", "19700102120000000", 1, 1, 1, "DATE", "DATETIME"},
        // a DATE counts days
        ConvCase{"Date", MAKE(v.SetDate(5 * 86400000.0)), 1, 5, 5, 5.0, 5.0, D, "5", "19700106", 1, 1, 1, "DATE", "DATE"},
        ConvCase{"Time", MAKE(v.SetTime(3723004.0)), 1, 3723004, 3723004u, 3723004.0, 3723004.0, D, "3723004", "010203004", 1, 1, 1, "DATE", "TIME"},
        ConvCase{"NoDateTime", MAKE(v.SetDate(static_cast<const Zu_DateTime*>(nullptr))), 0, 0, 0, kNaN, kNaN, D, "NaN", "<kept>", 0, 0, 0, "DATE", "DATETIME"}),
    CaseName<ConvCase>);

#undef MAKE

// SameDouble accepts any NaN, so the tables cannot notice a changed sign or payload. This test
// pins the exact bits.
TEST(VariantConversions, NaNIsThePositiveQuietNaN)
{
    Zu_Variant empty;
    EXPECT_EQ(0x7FF8000000000000ull, std::bit_cast<uint64_t>(empty.ToDouble(0, 0)));
    Zu_Variant blob;
    blob.SetBinary(nullptr, 0);
    EXPECT_EQ(0x7FF8000000000000ull, std::bit_cast<uint64_t>(blob.ToNumber().ToDouble(0, 0)));
}

TEST(VariantConversions, ToNumberCopiesTheRecordButNotTheOwnedFlag)
{
    Zu_Variant v;
    v.Set(int32_t(9));
    // The read-only flag and the declared type share one attribute word, and both must reach the
    // result.
    v.SetAttribute(ZU_ATTR_READONLY | ZU_DECLTYPE_NUMBER);
    v.SetOwnedChild(1);
    Zu_Variant number = v.ToNumber();
    EXPECT_EQ(ZU_VT_INT32, number.GetType());
    EXPECT_EQ(ZU_ATTR_READONLY | ZU_DECLTYPE_NUMBER, number.GetAttribute());
    EXPECT_EQ(0, number.GetOwnedChild());  // a copy never owns
}

TEST(VariantConversions, ArrayHoldingItselfEnds)
{
    Zu_VariantArray array;
    Zu_Variant v;
    // Must come before v.Set: v would otherwise take an array that has no array object yet, and
    // the element added afterwards would not be seen through v.
    array.GetArrayObject();
    v.Set(array);
    // From here on the array's only element is the array itself. Since a one-element array
    // converts like its element, the numeric conversions below would follow it forever without a
    // limit.
    array.Add(v);
    EXPECT_EQ("", Text(v));
    EXPECT_EQ(0, v.ToInt32(0, 0));
    EXPECT_TRUE(std::isnan(v.ToDouble(0, 0)));
    EXPECT_EQ(0, v.IsCompatibleToInteger());
    Zu_Variant none;
    array.GetArrayObject()->method_clear(nullptr, 0, none);  // breaks the cycle
}

TEST(VariantConversions, PrimitiveFormsReadTextStrictly)
{
    struct Case {
        const char* text;
        int32_t int32;
        double dbl;
    } cases[] = {
        {"12", 12, 12.0},
        {"true", 0, kNaN},   // no word forms
        {"12abc", 0, kNaN},  // not wholly a number
        {"", 0, 0.0},
    };
    for (const Case& c : cases) {
        Zu_Variant v = Str(c.text);
        Zu_Variant ref;
        // The same results are expected through a reference, so the strict reading must be applied
        // to the target as well.
        ref.SetReference(&v);
        EXPECT_EQ(c.int32, v.ToInt32Primitive(0)) << c.text;
        EXPECT_PRED2(SameDouble, c.dbl, v.ToDoublePrimitive(0)) << c.text;
        EXPECT_EQ(c.int32, ref.ToInt32Primitive(0)) << c.text;
        EXPECT_PRED2(SameDouble, c.dbl, ref.ToDoublePrimitive(0)) << c.text;
    }
    Zu_Variant d;
    d.Set(1e300);
    // Out of range gives INT32_MIN, the same rule as in ToInt32, while the NaN below gives 0.
    EXPECT_EQ(INT32_MIN, d.ToInt32Primitive(0));
    d.Set(kNaN);
    EXPECT_EQ(0, d.ToInt32Primitive(0));
}

// ---- decimal and date-time conversions ----

struct DecimalCase {
    const char* name;
    void (*make)(Zu_Variant& v);
    const char* text;
};

void PrintTo(const DecimalCase& c, std::ostream* os) { *os << c.name; }

class VariantToDecimal : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(VariantToDecimal, MakesTheDecimal)
{
    Zu_Variant v;
    GetParam().make(v);
    Zu_DecimalPtr decimal = v.ToDecimal();
    // A decimal is expected for every row, even where nothing can be converted; failure shows as
    // the value NaN and not as a null pointer.
    ASSERT_FALSE(decimal.IsNull());
    EXPECT_STREQ(GetParam().text, static_cast<const char*>(decimal->ToString()));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, VariantToDecimal,
    ::testing::Values(
        DecimalCase{"Empty", [](Zu_Variant& v) { v.Reset(); }, "NaN"},
        DecimalCase{"Null", [](Zu_Variant& v) { v.AssignNull(); }, "0"},
        DecimalCase{"Boolean", [](Zu_Variant& v) { v.SetBoolean(1); }, "1"},
        DecimalCase{"Int", [](Zu_Variant& v) { v.Set(int32_t(-40)); }, "-40"},
        DecimalCase{"Double", [](Zu_Variant& v) { v.Set(0.125); }, "0.125"},
        DecimalCase{"String", [](Zu_Variant& v) { v = Str("123.456"); }, "123.456"},
        DecimalCase{"EmptyString", [](Zu_Variant& v) { v = Str(""); }, "0"},
        DecimalCase{"Object", [](Zu_Variant& v) { v.SetObjectValue(new ValueObject(Str("7.5")), 0); }, "7.5"},
        DecimalCase{"ObjectWithoutValue", [](Zu_Variant& v) { v.SetObjectValue(new ValueObject(), 0); }, "NaN"},
        DecimalCase{"Date", [](Zu_Variant& v) { v.SetDate(3 * 86400000.0); }, "3"},
        DecimalCase{"Blob", [](Zu_Variant& v) { v.SetBinary(nullptr, 0); }, "NaN"},
        DecimalCase{"Array", [](Zu_Variant& v) { MakeArray(v, {Zu_Variant(int32_t(1))}); }, "NaN"},
        DecimalCase{"NoDecimal", [](Zu_Variant& v) { v.Set(static_cast<const Zu_Decimal*>(nullptr)); }, "NaN"}),
    CaseName<DecimalCase>);

TEST(VariantToDecimal, DecimalVariantSharesItsDecimal)
{
    Zu_Variant v;
    v.SetDecimalValue("2");
    Zu_Variant ref;
    ref.SetReference(&v);
    Zu_DecimalPtr decimal = ref.ToDecimal();
    // The pointer is the one stored in the variant, reached through the reference, and not a copy.
    EXPECT_EQ(static_cast<Zu_Object*>(decimal.GetPtr()), v.m_val.objVal);
    // Changing the returned decimal therefore changes the variant. A caller that wants to compute
    // with the result must make its own copy first.
    decimal->SetInt32(5);
    EXPECT_EQ(5, v.ToInt32(0, 0));
}

struct DateCase {
    const char* name;
    void (*make)(Zu_Variant& v);
    const char* dateTime;  // ToDateTime: ToStringByType, kind
    int32_t dateTimeKind;
    // Text of the ToDate result. It has eight digits when a DATE kind is made and seventeen when
    // the conversion falls back to a date-time.
    const char* date;
    // Text of the ToTime result: nine digits for a time of day, or seventeen for the same
    // fallback.
    const char* time;
};

void PrintTo(const DateCase& c, std::ostream* os) { *os << c.name; }

class VariantToDateTime : public ::testing::TestWithParam<DateCase> {};

TEST_P(VariantToDateTime, MakesTheDateTime)
{
    const DateCase& c = GetParam();
    Zu_Variant v;
    c.make(v);
    Zu_DateTimePtr dateTime = v.ToDateTime();
    Zu_DateTimePtr date = v.ToDate();
    Zu_DateTimePtr time = v.ToTime();
    // All three conversions must return an object for each row, including EMPTY, NULL and blobs,
    // since the lines below dereference them.
    ASSERT_FALSE(dateTime.IsNull() || date.IsNull() || time.IsNull());
    EXPECT_STREQ(c.dateTime, static_cast<const char*>(dateTime->ToStringByType()));
    EXPECT_EQ(c.dateTimeKind, dateTime->GetKind());
    EXPECT_STREQ(c.date, static_cast<const char*>(date->ToStringByType()));
    EXPECT_STREQ(c.time, static_cast<const char*>(time->ToStringByType()));
}

// The integer 5 is five milliseconds for ToDateTime and ToTime but five days for ToDate, hence
// 19700106; 1.5 is cut to 1 in both units. ToTime reads the text "20240229" from the left as hour
// 20, minute 24, second 02. Kinds that cannot be converted give the start of 1970 as a full
// date-time from all three calls, and a boolean is among them although ToDecimal reads it as 1.
INSTANTIATE_TEST_SUITE_P(
    Kinds, VariantToDateTime,
    ::testing::Values(
        // numbers count milliseconds, and days for ToDate
        DateCase{"Int", [](Zu_Variant& v) { v.Set(int32_t(5)); }, "19700101000000005", ZU_DT_DATETIME, "19700106", "000000005"},
        DateCase{"IntOne", [](Zu_Variant& v) { v.Set(int32_t(1)); }, "19700101000000001", ZU_DT_DATETIME, "19700102", "000000001"},
        DateCase{"Double", [](Zu_Variant& v) { v.Set(1.5); }, "19700101000000001", ZU_DT_DATETIME, "19700102", "000000001"},
        DateCase{"Decimal", [](Zu_Variant& v) { v.SetDecimalValue("2"); }, "19700101000000002", ZU_DT_DATETIME, "19700103", "000000002"},
        DateCase{"String", [](Zu_Variant& v) { v = Str("20240229"); }, "20240229000000000", ZU_DT_DATETIME, "20240229", "202402000"},
        DateCase{"Object", [](Zu_Variant& v) { v.SetObjectValue(new ValueObject(Zu_Variant(int32_t(2))), 0); }, "19700101000000002", ZU_DT_DATETIME, "19700103", "000000002"},
        DateCase{"Empty", [](Zu_Variant& v) { v.Reset(); }, "19700101000000000", ZU_DT_DATETIME, "19700101000000000", "19700101000000000"},
        DateCase{"Null", [](Zu_Variant& v) { v.AssignNull(); }, "19700101000000000", ZU_DT_DATETIME, "19700101000000000", "19700101000000000"},
        DateCase{"Boolean", [](Zu_Variant& v) { v.SetBoolean(1); }, "19700101000000000", ZU_DT_DATETIME, "19700101000000000", "19700101000000000"},
        DateCase{"Blob", [](Zu_Variant& v) { v.SetBinary(nullptr, 0); }, "19700101000000000", ZU_DT_DATETIME, "19700101000000000", "19700101000000000"}),
    CaseName<DateCase>);

// A variant that already holds a date is not converted. ToDate on a time returns that very object,
// so a caller who needs a certain kind has to check it.
TEST(VariantToDateTime, DateVariantGivesItsOwnObjectWhateverTheKind)
{
    Zu_Variant v;
    v.SetTime(1000.0);
    Zu_DateTimePtr date = v.ToDate();
    EXPECT_EQ(static_cast<Zu_Object*>(date.GetPtr()), v.m_val.objVal);
    EXPECT_EQ(ZU_DT_TIME, date->GetKind());
}

// ---- text ----

TEST(VariantText, LocaleFormsAndGetString)
{
    Zu_Variant object;
    object.SetObjectValue(new ValueObject(), 0);
    Zu_XString out;
    object.ToLocaleString(out, nullptr);
    EXPECT_STREQ("[obj-locale]", static_cast<const char*>(out));
    Zu_Variant array;
    // Every element uses its own locale form. The EMPTY one adds nothing, although an EMPTY
    // variant on its own gives "undefined" below.
    MakeArray(array, {Zu_Variant(int32_t(1234)), object, Zu_Variant()});
    array.ToLocaleString(out, nullptr);
    EXPECT_STREQ("1234,[obj-locale],", static_cast<const char*>(out));
    Zu_Variant empty;
    empty.ToLocaleString(out, nullptr);
    EXPECT_STREQ("undefined", static_cast<const char*>(out));
    Zu_Variant noDecimal;
    noDecimal.Set(static_cast<const Zu_Decimal*>(nullptr));
    // Known content in the output shows that an absent decimal leaves it alone instead of clearing
    // it.
    out.Set("kept", -1);
    noDecimal.ToLocaleString(out, nullptr);
    EXPECT_STREQ("kept", static_cast<const char*>(out));
    EXPECT_STREQ("1234,[obj],undefined", static_cast<const char*>(Zu_Variant(Str("1234,[obj],undefined")).GetString()));
}

TEST(VariantText, ArrayToStringOnlyReadsArrays)
{
    Zu_Variant array;
    MakeArray(array, {Zu_Variant(int32_t(1)), Zu_Variant(), Str("a")});
    EXPECT_STREQ("1,,a", static_cast<const char*>(array.ArrayToString()));
    Zu_Variant text = Str("not an array");
    // A variant of another kind is not converted to its own text here; the result is simply empty,
    // and ArrayToDouble answers NaN.
    EXPECT_STREQ("", static_cast<const char*>(text.ArrayToString()));
    EXPECT_TRUE(std::isnan(text.ArrayToDouble()));
}

// ---- objects and type tests ----

class NamedClassObject : public Zu_ClassObjectBase {
public:
    explicit NamedClassObject(const char* name) : Zu_ClassObjectBase(name) {}
    // No test here makes a clone, so null is enough.
    Zu_ClassObjectBase* GetCloneObj() override { return nullptr; }
};

TEST(VariantTypeTests, ToObjectAndInstanceOf)
{
    Zu_Variant object;
    ValueObject* held = new ValueObject();
    object.SetObjectValue(held, 0);
    Zu_Variant ref;
    ref.SetReference(&object);
    // The type questions and ToObject look through the reference to the object behind it.
    EXPECT_EQ(held, ref.ToObject());
    EXPECT_EQ(1, ref.IsInstanceOf("Object"));
    EXPECT_EQ(1, ref.IsInstanceOf(Zu_Object::_TypeCode()));
    EXPECT_EQ(0, ref.IsInstanceOf("Decimal"));
    // IsDerivedFrom answers 0 for the very type that IsInstanceOf accepts, by name as well as by
    // type code.
    EXPECT_EQ(0, ref.IsDerivedFrom("Object"));
    EXPECT_EQ(0, ref.IsDerivedFrom(Zu_Object::_TypeCode()));

    Zu_Variant decimal;
    decimal.SetDecimalValue("1");
    // A decimal also sits in objVal, yet ToObject does not hand it out, whereas an array does give
    // its array object.
    EXPECT_EQ(nullptr, decimal.ToObject());
    EXPECT_EQ(0, decimal.IsInstanceOf("Decimal"));  // only OBJECT answers
    Zu_Variant array;
    MakeArray(array, {});
    EXPECT_NE(nullptr, array.ToObject());
}

TEST(VariantTypeTests, TypedNullAnswersFromItsDeclaredClass)
{
    NamedClassObject* base = new NamedClassObject("Shape");
    NamedClassObject* derived = new NamedClassObject("Circle");
    // The test takes a reference of its own on each class object, so both stay alive until the
    // Release calls below.
    base->AddRef();
    derived->AddRef();
    derived->SetBaseClassObject(base);
    Zu_Variant v;
    v.SetDeclaredType(ZU_DECLTYPE_OBJECT);
    // A null has no object to ask, so the answer has to come from the class id stored with the
    // declaration, followed by that class's base classes.
    v.SetDeclaredClass(derived->GetClassId());
    v.SetNULL();
    EXPECT_EQ(1, v.IsInstanceOf("Circle"));
    EXPECT_EQ(1, v.IsInstanceOf("Shape"));
    EXPECT_EQ(0, v.IsInstanceOf("Square"));
    // A type code is compared by address and not by its letters. The pointer to the base class's
    // own name matches, while the literal "Shape" in the next check has the same letters at
    // another address.
    EXPECT_EQ(1, v.IsInstanceOf(reinterpret_cast<ZuTypeCode>(static_cast<const char*>(base->GetClassName()))));
    EXPECT_EQ(0, v.IsInstanceOf(reinterpret_cast<ZuTypeCode>("Shape")));
    EXPECT_EQ(0, v.ToBoolean());
    // The id is saved while the class object still exists, as it cannot be read after the release.
    uint32_t staleId = derived->GetClassId();
    derived->Release();
    base->Release();
    Zu_Variant stale;
    stale.SetDeclaredType(ZU_DECLTYPE_OBJECT);
    stale.SetDeclaredClass(staleId);
    stale.SetNULL();
    // An id whose class object has been released must answer 0 rather than reach the old object.
    EXPECT_EQ(0, stale.IsInstanceOf("Circle"));
}

// Names match without regard to case but only as a whole, so "INT32X" is unknown. An unknown or
// null name gives 0 as a type number and 21, the string type, as a dataset number. The dataset
// names INT, FLOAT and BIGDECIMAL are not recognised here, so the result of GetDatasetTypeString
// cannot simply be fed back into GetDatasetTypeNo.
TEST(VariantTypeTests, TypeNumbers)
{
    struct Case {
        const char* name;
        int typeNo;
        int datasetNo;
    } cases[] = {
        {"INTEGER", 3, 3}, {"int32", 3, 3},     {"UInt32", 3, 3},    {"DECIMAL", 40, 40},
        {"double", 4, 4},  {"STRING", 21, 21},  {"date", 41, 41},    {"TIME", 0, 41},
        {"DATETIME", 0, 41}, {"BLOB", 26, 26}, {"array", 39, 21},   {"BYREF", 15, 21},
        {"boolean", 2, 21}, {"NULL", 1, 21},    {"object", 38, 21},  {"EMPTY", 0, 21},
        {"UNKNOWN", 0, 21}, {"", 0, 21},        {nullptr, 0, 21},    {"INT", 0, 21},
        {"FLOAT", 0, 21},  {"BIGDECIMAL", 0, 21}, {"INT32X", 0, 21},
    };
    for (const Case& c : cases) {
        // The message replaces a null name, because streaming a null character pointer is not
        // allowed.
        EXPECT_EQ(c.typeNo, Zu_Variant::GetTypeNo(c.name)) << (c.name ? c.name : "null");
        EXPECT_EQ(c.datasetNo, Zu_Variant::GetDatasetTypeNo(c.name)) << (c.name ? c.name : "null");
    }
}

// ---- text and object setters ----

struct TextSetterCase {
    const char* text;
    // Compared with the stored integer itself. Text is reduced to 0 or 1, so "2" stores 1, whereas
    // SetBoolean(2) keeps the 2.
    int boolean;
    int32_t int32;
    double dbl;
};

// The words are matched with their case, so "TRUE" is not a number. "Infinity" is true but gives
// the integer 0, and "0.5" is false although its double is not zero. Null behaves like empty text
// and gives zero in each form.
TEST(VariantTextSetters, ParseTheText)
{
    const TextSetterCase cases[] = {
        {nullptr, 0, 0, 0.0}, {"", 0, 0, 0.0},         {"true", 1, 1, 1.0},
        {"TRUE", 0, 0, kNaN}, {"false", 0, 0, 0.0},    {"0", 0, 0, 0.0},
        {"abc", 0, 0, kNaN},  {"2", 1, 2, 2.0},        {"-1", 1, -1, -1.0},
        {"0.5", 0, 0, 0.5},   {"Infinity", 1, 0, kInf}, {"12.75", 1, 12, 12.75},
    };
    for (const TextSetterCase& c : cases) {
        const char* name = c.text ? c.text : "null";
        // One variant goes through all three setters, so each of them also has to replace the type
        // left by the one before.
        Zu_Variant v;
        v.SetBooleanValue(c.text);
        EXPECT_EQ(ZU_VT_BOOLEAN, v.GetType()) << name;
        EXPECT_EQ(c.boolean, v.m_val.intVal) << name;
        v.SetInt32Value(c.text);
        EXPECT_EQ(ZU_VT_INT32, v.GetType()) << name;
        EXPECT_EQ(c.int32, v.m_val.intVal) << name;
        v.SetDoubleValue(c.text);
        EXPECT_EQ(ZU_VT_DOUBLE, v.GetType()) << name;
        EXPECT_PRED2(SameDouble, c.dbl, v.m_val.dblVal) << name;
    }
}

// Setters such as SetInt32 follow the reference and change only the target's value and type.
// SetInt32Value starts the variant over, attribute included. A write-through setter does not
// refuse a target marked read-only.
TEST(VariantTextSetters, RawFormsClearTheAttributeWriteThroughFormsKeepIt)
{
    Zu_Variant target = Str("x");
    target.SetAttribute(ZU_ATTR_READONLY);
    Zu_Variant ref;
    ref.SetReference(&target);
    ref.SetInt32("5");
    EXPECT_EQ(ZU_VT_BYREF, ref.GetType());
    EXPECT_EQ(5, target.ToInt32(0, 0));
    EXPECT_EQ(ZU_ATTR_READONLY, target.GetAttribute());
    ref.SetDouble("2.5");
    EXPECT_EQ(2.5, target.m_val.dblVal);
    ref.SetBoolean("true");
    EXPECT_EQ(ZU_VT_BOOLEAN, target.GetType());
    ref.SetDecimal("1.25");
    EXPECT_EQ(ZU_VT_DECIMAL, target.GetType());
    EXPECT_EQ(ZU_ATTR_READONLY, target.GetAttribute());
    target.SetInt32Value("5");
    EXPECT_EQ(0, target.GetAttribute());
}

TEST(VariantTextSetters, TextInsideTheHeldString)
{
    Zu_Variant v = Str("42");
    // The argument points into the string that the setter is about to replace, so the text has to
    // be parsed before the old value is released.
    v.SetInt32Value(static_cast<const char*>(v.m_val.strVal));
    EXPECT_EQ(42, v.ToInt32(0, 0));
    v = Str("3.5");
    v.SetDecimalValue(static_cast<const char*>(v.m_val.strVal));
    EXPECT_EQ(3.5, v.ToDouble(0, 0));
}

// Besides the text this checks the stored status and sign. Zero and NaN both have sign 0, so the
// status is what tells them apart.
TEST(VariantTextSetters, DecimalWords)
{
    const struct {
        const char* text;
        const char* result;
        uint16_t status;
        int16_t sign;
    } cases[] = {
        {"true", "1", ZU_DECIMAL_FINITE, 1},
        {"false", "0", ZU_DECIMAL_FINITE, 0},
        {"Infinity", "Infinity", ZU_DECIMAL_INFINITY, 1},
        {"-Infinity", "-Infinity", ZU_DECIMAL_INFINITY, -1},
        {"x", "NaN", ZU_DECIMAL_NAN, 0},
        {nullptr, "0", ZU_DECIMAL_FINITE, 0},
    };
    for (const auto& c : cases) {
        Zu_Variant v;
        v.SetDecimalValue(c.text);
        ASSERT_EQ(ZU_VT_DECIMAL, v.GetType());
        const Zu_Decimal* d = static_cast<const Zu_Decimal*>(v.m_val.objVal);
        EXPECT_EQ(c.status, d->GetValue().status) << c.result;
        EXPECT_EQ(c.sign, d->GetValue().sign) << c.result;
        EXPECT_EQ(c.result, Text(v));
    }
}

TEST(VariantObjectSetters, DecimalAndDateHoldOneReference)
{
    Zu_Decimal* decimal = new Zu_Decimal("4.5");
    Zu_Variant v;
    v.Set(decimal);
    // The variant's reference is the only one, so the decimal is released together with the
    // variant and the test must not delete it.
    EXPECT_EQ(1, decimal->GetRefCount());
    v.Set(decimal);  // already held: nothing
    EXPECT_EQ(1, decimal->GetRefCount());
    // AssignDecimal follows the same rule: setting the object already held must neither add a
    // reference nor release it in between, which would destroy it.
    v.AssignDecimal(decimal);
    EXPECT_EQ(1, decimal->GetRefCount());

    Zu_DateTime* date = new Zu_DateTime();
    Zu_Variant slot;
    slot.SetOwnedChild(1);
    slot.SetAttribute(ZU_ATTR_DONTENUM);
    slot.Set(date);  // by SetValue: attribute and flag stay
    EXPECT_EQ(ZU_VT_DATE, slot.GetType());
    EXPECT_EQ(1, date->GetRefCount());
    EXPECT_EQ(ZU_ATTR_DONTENUM, slot.GetAttribute());
    EXPECT_EQ(1, slot.GetOwnedChild());
    slot.SetDate(date);  // already held: nothing
    EXPECT_EQ(1, date->GetRefCount());
    Zu_Variant other;
    other.SetTime(date);
    // Two variants now share one date-time object, and each holds a reference to it.
    EXPECT_EQ(2, date->GetRefCount());
    EXPECT_EQ(ZU_DT_DATETIME, date->GetKind());  // the kind is not touched
}

// All setters go through the reference, so the target changes while ref stays a BYREF and the
// target keeps its attribute.
TEST(VariantObjectSetters, DateSettersMakeANewDateTime)
{
    Zu_Variant target;
    target.SetAttribute(ZU_ATTR_READONLY);
    Zu_Variant ref;
    ref.SetReference(&target);
    // Months count from 0: 1 is February here, and the 0 passed to SetDateTime below is January.
    ref.SetDate(2024, 1, 29);
    EXPECT_EQ("20240229", Text(target));
    EXPECT_EQ(ZU_ATTR_READONLY, target.GetAttribute());
    ref.SetTime(1, 2, 3, 4);
    EXPECT_EQ("010203004", Text(target));
    ref.SetDateTime(2000, 0, 1, 12, 30, 0, 5);
    EXPECT_EQ("20000101123000005", Text(target));
    ref.SetDate(Zu_XString("19991231", -1));
    EXPECT_EQ("19991231", Text(target));
    ref.SetTime(Zu_XString("235959999", -1));
    EXPECT_EQ("235959999", Text(target));
    ref.SetDateTime(Zu_XString("20100102030405006", -1));
    EXPECT_EQ("20100102030405006", Text(target));
    // The setter takes milliseconds even for a date, so 86400000 is one day after the start of
    // 1970. This is the opposite of ToDate, which reads a number as days.
    ref.SetDate(86400000.0);
    EXPECT_EQ("19700102", Text(target));
    // 61000 milliseconds are one minute and one second.
    ref.SetTime(61000.0);
    EXPECT_EQ("000101000", Text(target));
    ref.SetDateTime(1.0);
    EXPECT_EQ("19700101000000001", Text(target));
    EXPECT_EQ(ZU_VT_BYREF, ref.GetType());
}

}  // namespace
