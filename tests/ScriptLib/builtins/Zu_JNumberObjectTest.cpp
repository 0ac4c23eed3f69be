// Tests of the Number wrapper: the formatting methods' texts and range errors, conversions,
// the constructor's statics and Object(x) of numbers, through C++ calls and scripts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "ScriptLib/builtins/Zu_JFunctionObject.h"
#include "ScriptLib/builtins/Zu_JGlobalObject.h"
#include "ScriptLib/builtins/Zu_JNumberObject.h"
#include "ScriptLib/run/Zu_ScriptHostTestUtil.h"
#include "foundation/Zu_Status.h"
#include "object/Zu_ObjectPtr.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// The smallest INT32 stands for "no argument", so a FormatCase cannot test that value itself as a
// digit count.
constexpr int32_t kNoArg = std::numeric_limits<int32_t>::min();

// One method call on a Number object holding x, with one INT32 argument unless kNoArg.
struct FormatCase {
    double x;
    const char* method;
    int32_t arg;
    int32_t status;
    const char* text;  // the STRING result when status is 0
};

// gtest prints a failing parameter through this operator: the row {2.5, "toFixed", 0} shows as
// 2.5.toFixed(0), and a row with kNoArg shows empty brackets.
std::ostream& operator<<(std::ostream& os, const FormatCase& c)
{
    return os << c.x << "." << c.method << "(" << (c.arg == kNoArg ? std::string() : std::to_string(c.arg)) << ")";
}

class NumberFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(NumberFormat, GivesTextOrRangeError)
{
    const FormatCase& c = GetParam();
    Zu_Variant value;
    // AssignDouble makes the wrapped value a DOUBLE even for whole numbers such as 12345, which
    // the type check at the end of the test relies on.
    value.AssignDouble(c.x);
    auto* number = new Zu_JNumberObject(value);
    // keep holds the object until the test returns, so a failing ASSERT can leave early without a
    // delete.
    Zu_ObjectPtr keep(number);
    Zu_Variant arg(c.arg);
    Zu_Variant result;
    // A preset number makes both outcomes visible: success has to replace it with a STRING, and a
    // range error has to leave -7777 in place.
    result.Set(int32_t(-7777));
    const int32_t st = number->CallMethod(Zu_XString(c.method), c.arg == kNoArg ? nullptr : &arg,
                                          c.arg == kNoArg ? 0 : 1, result);
    ASSERT_EQ(c.status, st);
    if (c.status == 0) {
        ASSERT_EQ(ZU_VT_STRING, result.GetType());
        EXPECT_EQ(std::string(c.text), TextOf(result));
    } else {
        EXPECT_EQ(-7777, result.ToInt32());  // untouched on failure
    }
    // The bits are compared because == would call NaN different from itself and would take -0.0
    // for 0.0. The type is tested first, since dblVal has a meaning only while the variant is a
    // DOUBLE.
    EXPECT_TRUE(number->GetNumber().GetType() == ZU_VT_DOUBLE &&
                std::memcmp(&number->GetNumber().m_val.dblVal, &c.x, sizeof c.x) == 0)
        << "the object is never changed";
}

// Digit counts from 0 to 20 are accepted. Rounding goes away from zero, so -1.5 gives -2. A
// magnitude of 1e21 is still written out in full, while 1e22 takes the exponent form and ignores
// the digit count. The count is checked before the value: NaN with 2 digits gives "NaN", but NaN
// with 21 is a range error.
INSTANTIATE_TEST_SUITE_P(ToFixed, NumberFormat, ::testing::Values(
    FormatCase{2.5, "toFixed", 0, 0, "3"},  // half-up on the decimal text
    FormatCase{1.2, "toFixed", 0, 0, "1"},
    FormatCase{0.125, "toFixed", 2, 0, "0.13"},
    FormatCase{1.005, "toFixed", 2, 0, "1.01"},  // shortest digits 1005, not the binary 1.00499...
    FormatCase{-1.5, "toFixed", 0, 0, "-2"},
    FormatCase{123.456, "toFixed", kNoArg, 0, "123"},
    FormatCase{0.5, "toFixed", 3, 0, "0.500"},
    FormatCase{1e21, "toFixed", 2, 0, "1000000000000000000000.00"},
    FormatCase{1e22, "toFixed", 2, 0, "1e+22"},
    FormatCase{-1e22, "toFixed", 2, 0, "-1e+22"},
    FormatCase{kInf, "toFixed", 2, 0, "Infinity"},
    FormatCase{-kInf, "toFixed", 2, 0, "-Infinity"},
    FormatCase{kNaN, "toFixed", 2, 0, "NaN"},
    FormatCase{1.0, "toFixed", 20, 0, "1.00000000000000000000"},
    FormatCase{1.0, "toFixed", 21, ZU_E_DIGITSRANGE, nullptr},
    FormatCase{1.0, "toFixed", -1, ZU_E_DIGITSRANGE, nullptr},
    FormatCase{kNaN, "toFixed", 21, ZU_E_DIGITSRANGE, nullptr}));

// The argument counts digits after the point: -12345 has the digits 1.2345, and 2 keeps 1.23. In
// 9.96 with one digit, rounding gives 10.0, which is written again as 1.0 with the exponent raised
// from 0 to 1. Zero loses its sign. ECMAScript gives 1e+4 for 12345 with 0 digits, so these texts
// cannot be checked against another engine.
INSTANTIATE_TEST_SUITE_P(ToExponential, NumberFormat, ::testing::Values(
    FormatCase{12345, "toExponential", kNoArg, 0, "1.2345e+4"},
    FormatCase{12345, "toExponential", 0, 0, "1.2345e+4"},  // 0 asks for the value's digits
    FormatCase{12345, "toExponential", 1, 0, "1.2e+4"},
    FormatCase{12000, "toExponential", kNoArg, 0, "1.2000e+4"},  // every integer digit
    FormatCase{0.5, "toExponential", kNoArg, 0, "5e-1"},
    FormatCase{1.5, "toExponential", kNoArg, 0, "1.5e+0"},  // no digit of the value is lost
    FormatCase{0.00125, "toExponential", kNoArg, 0, "1.25e-3"},
    FormatCase{-12345, "toExponential", 2, 0, "-1.23e+4"},
    FormatCase{1.25, "toExponential", 1, 0, "1.3e+0"},
    FormatCase{9.96, "toExponential", 1, 0, "1.0e+1"},  // the carry raises the exponent
    FormatCase{1.5, "toExponential", 3, 0, "1.500e+0"},
    FormatCase{0.0, "toExponential", kNoArg, 0, "0e+0"},
    FormatCase{-0.0, "toExponential", 2, 0, "0.00e+0"},
    FormatCase{kNaN, "toExponential", 2, 0, "NaN"},
    FormatCase{-kInf, "toExponential", 2, 0, "-Infinity"},
    FormatCase{1.0, "toExponential", 21, ZU_E_DIGITSRANGE, nullptr}));

// The argument p counts significant digits, from 1 to 21. The exponent e is taken after rounding,
// and the exponent form is used when e reaches p: 1200 with p = 2 has e = 3, and 99.99 rounds to
// 100, so e = 2 also reaches p. 123.9 with p = 3 has e = 2 and stays plain. For small values the
// change lies between e = -5, written out as 0.000010, and e = -6, written as 1.0e-6.
INSTANTIATE_TEST_SUITE_P(ToPrecision, NumberFormat, ::testing::Values(
    FormatCase{123.456, "toPrecision", kNoArg, 0, "123.456"},
    FormatCase{123.456, "toPrecision", 4, 0, "123.5"},
    FormatCase{123.456, "toPrecision", 3, 0, "123"},
    FormatCase{123.9, "toPrecision", 3, 0, "124"},
    FormatCase{0.000001, "toPrecision", 2, 0, "1.0e-6"},
    FormatCase{0.00001, "toPrecision", 2, 0, "0.000010"},
    FormatCase{123, "toPrecision", 5, 0, "123.00"},
    FormatCase{1200, "toPrecision", 2, 0, "1.2e+3"},
    FormatCase{99.99, "toPrecision", 2, 0, "1.0e+2"},  // rounded first: never three digits
    FormatCase{12.99, "toPrecision", 3, 0, "13.0"},
    FormatCase{0.0999, "toPrecision", 2, 0, "0.10"},
    FormatCase{-1.5, "toPrecision", 1, 0, "-2"},
    FormatCase{0.0, "toPrecision", 3, 0, "0.00"},
    FormatCase{1e20, "toPrecision", kNoArg, 0, "100000000000000000000"},
    FormatCase{1e21, "toPrecision", kNoArg, 0, "1.000000000000000000000e+21"},  // p := e, 22
    FormatCase{kInf, "toPrecision", 3, 0, "Infinity"},
    FormatCase{1.0, "toPrecision", 0, ZU_E_DIGITSRANGE, nullptr},
    FormatCase{1.0, "toPrecision", 22, ZU_E_DIGITSRANGE, nullptr}));

// The two locale methods differ on infinity: toLocaleString turns it into "NaN", while
// toFixedLocaleString keeps "Infinity" and also keeps the digit limit of toFixed. None of these
// rows expects the text of a finite number.
INSTANTIATE_TEST_SUITE_P(LocaleForms, NumberFormat, ::testing::Values(
    FormatCase{kInf, "toLocaleString", kNoArg, 0, "NaN"},
    FormatCase{kNaN, "toLocaleString", kNoArg, 0, "NaN"},
    FormatCase{kInf, "toFixedLocaleString", 2, 0, "Infinity"},
    FormatCase{1.0, "toFixedLocaleString", 21, ZU_E_DIGITSRANGE, nullptr}));

TEST(NumberObject, HoldsItsNumberAndConvertsIt)
{
    // Without an argument the object holds an INT32 zero, not a DOUBLE one, so code that reads
    // dblVal must look at the type first.
    Zu_JNumberObject zero;
    EXPECT_EQ(ZU_VT_INT32, zero.GetNumber().GetType());
    EXPECT_EQ(0, zero.GetNumber().ToInt32());
    EXPECT_STREQ("JNumberObject", zero.GetTypeName());
    EXPECT_EQ(1, zero.IsInstanceOf("JNumberObject"));
    EXPECT_EQ(1, zero.IsInstanceOf("JObjectObject"));

    // An INT32 is stored with its type, while a string or an empty variant is converted to a
    // DOUBLE. ConvToValue has to hand out that same stored type, not the type that was given.
    struct {
        Zu_Variant given;
        uint8_t type;
        const char* text;
    } cases[] = {
        {Zu_Variant(int32_t(42)), ZU_VT_INT32, "42"},
        {Zu_Variant(Zu_XString("2.5")), ZU_VT_DOUBLE, "2.5"},  // not a number: stored as its double
        {Zu_Variant(), ZU_VT_DOUBLE, "NaN"},
    };
    for (auto& c : cases) {
        Zu_JNumberObject n(c.given);
        EXPECT_EQ(c.type, n.GetNumber().GetType()) << c.text;
        Zu_XString text;
        EXPECT_EQ(1, n.ConvToString(text));
        EXPECT_STREQ(c.text, text);
        Zu_Variant v;
        EXPECT_EQ(1, n.ConvToValue(v));
        EXPECT_EQ(c.type, v.GetType());
    }

    // Negative zero separates the two conversions: its text is a plain "0", while valueOf returns
    // the stored double with its sign. signbit is needed because -0.0 == 0.0 is true.
    Zu_Variant minusZero;
    minusZero.AssignDouble(-0.0);
    Zu_JNumberObject n(minusZero);
    Zu_XString text;
    n.ConvToString(text);
    EXPECT_STREQ("0", text);
    Zu_Variant result;
    ASSERT_EQ(0, n.CallMethod(Zu_XString("valueOf"), nullptr, 0, result));
    ASSERT_EQ(ZU_VT_DOUBLE, result.GetType());
    EXPECT_TRUE(std::signbit(result.m_val.dblVal));
}

TEST(NumberObject, MethodMapHoldsItsOwnSixRows)
{
    Zu_JNumberObject n;
    const char* names[] = {"toExponential", "toFixed", "toPrecision", "toLocaleString", "valueOf",
                           "toFixedLocaleString"};
    // The count covers the rows of this class alone; the six rows of its base class are not added.
    // The order matters too, as each row is read by index and its id must be 1001 plus that index.
    // These ids overlap the base class's 1002 to 1007, so an id names a method only together with
    // its class.
    ASSERT_EQ(6, n.GetObjMethodMapCount());
    for (int i = 0; i < 6; ++i) {
        EXPECT_STREQ(names[i], n.GetObjMethodInfo(i)->name);
        EXPECT_EQ(1001 + i, n.GetObjMethodInfo(i)->info.id);
    }
}

// Scripts: new Number(x) through the bound constructor, the prototype's methods, the statics.
struct ScriptCase {
    // The text of the script's last value is compared only when status is 0.
    const char* source;
    int32_t status;
    const char* text;
};

std::ostream& operator<<(std::ostream& os, const ScriptCase& c) { return os << c.source; }

class NumberScript : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(NumberScript, GivesTextOrStatus)
{
    const ScriptCase& c = GetParam();
    // Each row runs in a host of its own, so the variable n declared by one script cannot be seen
    // by the next.
    ScriptHost host(Hooks::Base);
    Zu_Variant result;
    ASSERT_EQ(c.status, host.Run(c.source, result)) << c.source;
    if (c.status == 0) {
        EXPECT_EQ(std::string(c.text), TextOf(result)) << c.source;
    }
}

// The arithmetic rows show that a wrapper is reduced to its number first: new Number(5) + 1 is 6,
// not the joined text "51". The string '12' is already converted by the constructor, so doubling
// it gives 24. Number(7) is called without new and must still take part in the sum as a number.
INSTANTIATE_TEST_SUITE_P(Scripts, NumberScript, ::testing::Values(
    ScriptCase{"typeof new Number(5)", 0, "object"},
    ScriptCase{"new Number(5) + 1", 0, "6"},
    ScriptCase{"new Number('12') * 2", 0, "24"},
    ScriptCase{"new Number() + 0", 0, "0"},
    ScriptCase{"var n = new Number(2.5); n == 2.5", 0, "true"},
    ScriptCase{"var n = new Number(7); n.constructor == Number", 0, "true"},
    ScriptCase{"Number(7) + 1", 0, "8"},
    ScriptCase{"Number.MAX_VALUE", 0, "1.7976931348623157e+308"},
    ScriptCase{"Number.MIN_VALUE", 0, "5e-324"},
    ScriptCase{"Number.NaN", 0, "NaN"},
    ScriptCase{"Number.NEGATIVE_INFINITY", 0, "-Infinity"},
    ScriptCase{"Number.POSITIVE_INFINITY", 0, "Infinity"}));

// The prototype's bound functions called as a script call makes them: this := the object.
struct BoundCase {
    // The argument count is a field of its own here, so no INT32 value has to be set aside to mean
    // "no argument".
    double x;
    const char* method;
    int argc;  // 0 or 1
    int32_t arg;
    int32_t status;
    const char* text;
};

std::ostream& operator<<(std::ostream& os, const BoundCase& c) { return os << c.x << "." << c.method; }

class NumberBound : public ::testing::TestWithParam<BoundCase> {
protected:
    // Members are initialised in the order of their declaration, so global must stay declared
    // above keep, which is built from it. gtest makes a new fixture for each row, so each one gets
    // a fresh global object.
    NumberBound() : global(new Zu_JGlobalObject()), keep(global) {}
    Zu_JGlobalObject* global;
    Zu_ObjectPtr keep;
};

TEST_P(NumberBound, RunsOnTheNumberObject)
{
    const BoundCase& c = GetParam();
    Zu_Variant x;
    x.AssignDouble(c.x);
    Zu_Variant made;
    // The wrapper is made by the global Object function, so it comes with the prototype the method
    // is looked up on. made holds the reference, and number below is only a borrowed pointer into
    // it.
    ASSERT_EQ(0, global->CallMethod(Zu_XString("Object"), &x, 1, made));  // as new Number(x)
    auto* number = Zu_JNumberObject::AsJNumberObject(made.ToObject());
    ASSERT_NE(nullptr, number);
    Zu_Variant member;
    ASSERT_EQ(0, number->GetVariable(Zu_XString(c.method), member, 0)) << "found along the chain";
    auto* fn = Zu_JFunctionObject::AsJFunctionObject(member.ToObject());
    ASSERT_NE(nullptr, fn);
    // The address of arg is passed even when argc is 0, so the called function has to go by the
    // count and not by the pointer.
    Zu_Variant arg(c.arg);
    Zu_Variant result;
    ASSERT_EQ(c.status, fn->CallMethod(global, number, nullptr, &arg, c.argc, result));
    if (c.status == 0) {
        EXPECT_EQ(std::string(c.text), TextOf(result));
    }
}

// Radix rows trace by multiplying the fraction: 0.75 * 36 = 27, the digit r, and 35.5 gives z for
// 35 and i for 0.5 * 36 = 18. A radix outside 2 to 36 is answered with ZU_E_REGEXPREPEAT, whatever
// that name suggests. toString is not one of Number's own six rows, so these cases also run a
// function inherited from the object class.
INSTANTIATE_TEST_SUITE_P(Prototype, NumberBound, ::testing::Values(
    BoundCase{255, "toString", 1, 16, 0, "ff"},
    BoundCase{-255, "toString", 1, 2, 0, "-11111111"},
    BoundCase{0.5, "toString", 1, 2, 0, "0.1"},
    BoundCase{0.75, "toString", 1, 36, 0, "0.r"},
    BoundCase{35.5, "toString", 1, 36, 0, "z.i"},
    BoundCase{-0.0, "toString", 1, 2, 0, "0"},
    BoundCase{std::numeric_limits<double>::quiet_NaN(), "toString", 1, 16, 0, "NaN"},
    BoundCase{2.5, "toString", 0, 0, 0, "2.5"},
    BoundCase{255, "toString", 1, 37, ZU_E_REGEXPREPEAT, nullptr},
    BoundCase{255, "toString", 1, 1, ZU_E_REGEXPREPEAT, nullptr},
    BoundCase{2.5, "toFixed", 1, 0, 0, "3"},
    BoundCase{1, "toFixed", 1, 21, ZU_E_DIGITSRANGE, nullptr},
    BoundCase{123.456, "toPrecision", 1, 4, 0, "123.5"},
    BoundCase{12345, "toExponential", 0, 0, 0, "1.2345e+4"},
    BoundCase{5, "valueOf", 0, 0, 0, "5"}));

// This test shares the parameterised fixture but has no parameter, so GetParam must not be called
// in it.
TEST_F(NumberBound, RefusesAnotherThisObject)
{
    Zu_Variant number(int32_t(1));
    Zu_Variant made;
    ASSERT_EQ(0, global->CallMethod(Zu_XString("Object"), &number, 1, made));
    Zu_Variant member;
    ASSERT_EQ(0, made.ToObject()->GetVariable(Zu_XString("toFixed"), member, 0));
    auto* fn = Zu_JFunctionObject::AsJFunctionObject(member.ToObject());
    ASSERT_NE(nullptr, fn);
    // A function taken from a Number wrapper is called with a plain object as its this. It has to
    // check the type of that object before reading a number out of it.
    Zu_JObjectObject* plain = new Zu_JObjectObject();
    Zu_ObjectPtr plainKeep(plain);
    Zu_Variant arg(int32_t(2));
    Zu_Variant result;
    EXPECT_EQ(ZU_E_NOTFUNCTION, fn->CallMethod(global, plain, nullptr, &arg, 1, result));
    // The result started out EMPTY, so this shows that the refused call wrote no value.
    EXPECT_EQ(ZU_VT_EMPTY, result.GetType());
}

TEST(NumberSetUp, StaticsAndPrototype)
{
    Zu_JGlobalObject* global = new Zu_JGlobalObject();
    Zu_ObjectPtr keep(global);
    Zu_JObjectObject* number = Zu_JObjectObject::AsJObjectObject(global->FindOwnMember("Number")->ToObject());
    ASSERT_NE(nullptr, number);
    const char* statics[] = {"MAX_VALUE", "MIN_VALUE", "NaN", "NEGATIVE_INFINITY", "POSITIVE_INFINITY"};
    // The constants are compared bit by bit, in the order of the names above. NaN needs this,
    // since it equals nothing, and the comparison also fixes which of the many NaN patterns is
    // stored.
    const uint64_t bits[] = {0x7FEFFFFFFFFFFFFFull, 0x0000000000000001ull, 0x7FF8000000000000ull,
                             0xFFF0000000000000ull, 0x7FF0000000000000ull};
    for (int i = 0; i < 5; ++i) {
        const Zu_Variant* v = number->FindOwnMember(statics[i]);
        ASSERT_NE(nullptr, v) << statics[i];
        EXPECT_EQ(0x07, v->GetAttribute()) << statics[i];
        ASSERT_EQ(ZU_VT_DOUBLE, v->GetType());
        uint64_t got;
        std::memcpy(&got, &v->m_val.dblVal, sizeof got);
        EXPECT_EQ(bits[i], got) << statics[i];
    }
    // The statics come before the prototype link.
    EXPECT_STREQ("MAX_VALUE", number->PeekMemberAt(0)->m_name);

    // The prototype is a Number object itself and holds 0, so it is cast to that class and not
    // treated as a plain object.
    auto* proto = Zu_JNumberObject::AsJNumberObject(number->FindOwnMember("prototype")->ToObject());
    ASSERT_NE(nullptr, proto);
    EXPECT_EQ(0, proto->GetNumber().ToInt32());
    for (const char* name : {"toExponential", "toFixed", "toPrecision", "toLocaleString", "valueOf",
                             "toFixedLocaleString"}) {
        const Zu_Variant* m = proto->FindOwnMember(name);
        ASSERT_NE(nullptr, m) << name;
        EXPECT_EQ(0x01, m->GetAttribute()) << name;
    }
    // Copied from Object.prototype and not replaced: still enumerable.
    ASSERT_NE(nullptr, proto->FindOwnMember("toString"));
    EXPECT_EQ(0x00, proto->FindOwnMember("toString")->GetAttribute());
}

// Object(x) of a number or boolean value: the wrapper, with its prototype from the constructor.
TEST(ObjectOfPrimitive, GivesTheWrapper)
{
    Zu_JGlobalObject* global = new Zu_JGlobalObject();
    Zu_ObjectPtr keep(global);
    struct {
        Zu_Variant given;
        const char* type;
        const char* ctor;
        const char* text;
    } cases[] = {
        {Zu_Variant(int32_t(5)), "JNumberObject", "Number", "5"},
        {Zu_Variant(), "JObjectObject", "Object", "[object Object]"},
    };
    // The second row is a placeholder up to here. Its value becomes the DOUBLE 2.5 first, and the
    // row is then rebuilt around that value, so these two steps cannot change places.
    cases[1].given.AssignDouble(2.5);
    cases[1] = {cases[1].given, "JNumberObject", "Number", "2.5"};
    Zu_Variant yes;
    yes.AssignBoolean(1);
    Zu_Variant no;
    no.AssignBoolean(0);
    struct {
        Zu_Variant given;
        const char* type;
        const char* ctor;
        const char* text;
    } bools[] = {{yes, "JBooleanObject", "Boolean", "true"}, {no, "JBooleanObject", "Boolean", "false"}};
    // The fields are passed one by one because cases and bools have two different unnamed types. A
    // failing ASSERT returns from the lambda only, so the remaining rows still run.
    auto check = [&](const Zu_Variant& given, const char* type, const char* ctor, const char* text) {
        Zu_Variant result;
        ASSERT_EQ(0, global->CallMethod(Zu_XString("Object"), &given, 1, result)) << text;
        Zu_JObjectObject* o = Zu_JObjectObject::AsJObjectObject(result.ToObject());
        ASSERT_NE(nullptr, o) << text;
        EXPECT_STREQ(type, o->GetTypeName());
        Zu_Variant proto;
        global->FindOwnMember(ctor)->ToObject()->GetVariable(Zu_XString("prototype"), proto, 0);
        // Pointers are compared: the wrapper must link the very object its constructor holds as
        // "prototype", not an equal copy.
        EXPECT_EQ(proto.ToObject(), o->GetPrototype()) << text;
        Zu_XString s;
        o->ConvToString(s);
        EXPECT_STREQ(text, s);
    };
    for (auto& c : cases)
        check(c.given, c.type, c.ctor, c.text);
    for (auto& c : bools)
        check(c.given, c.type, c.ctor, c.text);
}

}  // namespace
