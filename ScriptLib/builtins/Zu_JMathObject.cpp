// Zu_JMathObject: Math constants, functions and random.
#include "ScriptLib/builtins/Zu_JMathObject.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "ScriptLib/builtins/Zu_JCheckedMethod.h"
#include "foundation/Zu_Status.h"
#include "foundation/Zu_StrUtil.h"

// Implements the script Math object as two static tables over small handlers: the property table
// leads to constant getters, the method table to functions that turn their arguments into doubles
// and store a double result. Most of the functions share three helpers, one for a plain
// one-argument call, one for rounding at a decimal position and one for the largest or smallest
// argument. Too few arguments count as success with an EMPTY result, except that max and min then
// give an infinity. Only random keeps state, a seed held in the object, so it alone is bound
// through a thunk that needs the instance. The address of the name array below doubles as the
// class's type code.
static const char s_typeNameJMathObject[] = "JMathObject";

namespace {

// The functions that need no Math object: their thunk never casts the object they run on.
template <int32_t (*Handler)(const Zu_Variant*, int, Zu_Variant&)>
int32_t PlainThunk(Zu_Object*, const Zu_Variant* args, int count, Zu_Variant& result)
{
    // Handler is a template argument, so each instantiation is a distinct plain function whose
    // address fits a method row. Arguments, result and status pass through unchanged.
    return Handler(args, count, result);
}

// Only name, argc, thunk and usage differ between rows. The handlers test count themselves and do
// not rely on argc: max has 2 in its row, yet its loop takes however many arguments arrive.
#define ZU_MATH_ROW(name, argc, thunk, usage)                                          \
    _MAP_OBJMETHOD_INFO                                                                \
    {                                                                                  \
        ZU_MAP_KIND_METHOD, name, { 1, _ZU_FUNC_ARG_INFO{}, 0, thunk, 1001, argc, 0, 0, usage } \
    }

using Fn1 = double (*)(double);

// x := the first argument; EMPTY without one.
int32_t Unary(Fn1 fn, const Zu_Variant* args, int count, Zu_Variant& result)
{
    // The test comes before args[0] is read, and Reset clears whatever the caller's variant held
    // before.
    if (!args || count < 1) {
        result.Reset();
        return ZU_S_OK;
    }
    // Domain errors show up in the value, not in the status: sqrt of -1 stores NaN and still
    // returns ZU_S_OK.
    result.AssignDouble(fn(args[0].ToDouble()));
    return ZU_S_OK;
}

// Ties go towards positive infinity: 2.5 gives floor(3.0) = 3, and -2.5 gives floor(-2.0) = -2,
// where std::round would give -3.
double RoundHalfUp(double x) { return std::floor(x + 0.5); }

// fn(x), or with a second argument d above 0, fn(x * 10^d) / 10^d.
int32_t WithDigits(Fn1 fn, const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (!args || count < 1) {
        result.Reset();
        return ZU_S_OK;
    }
    const double x = args[0].ToDouble();
    // A missing digit count becomes 0 and so takes the plain path below.
    int32_t d = count >= 2 ? args[1].ToInt32() : 0;
    // Zero and negative counts both mean rounding to a whole number. This also guarantees that d
    // is positive in the loop, where the right shift must reach 0.
    if (d <= 0) {
        result.AssignDouble(fn(x));
        return ZU_S_OK;
    }
    // Builds 10^d by repeated squaring, one pass per bit of d. For d = 5 (binary 101), m takes 10,
    // skips 100, then takes 10000, which makes 100000.
    double m = 1;
    for (double square = 10; d != 0; d >>= 1, square *= square) {
        if (d & 1)
            m *= square;
    }
    // ceil(1.234, 2) scales to about 123.4, rounds up to 124 and divides back to 1.24.
    result.AssignDouble(fn(x * m) / m);
    return ZU_S_OK;
}

// The first argument, replaced by each later one that compares strictly greater (wantGreater)
// or less; a NaN compares neither way. Without arguments: the empty bound.
int32_t Extreme(bool wantGreater, const Zu_Variant* args, int count, Zu_Variant& result)
{
    // The empty bound is the value that any ordinary number beats: negative infinity for max,
    // positive infinity for min.
    constexpr double kInf = std::numeric_limits<double>::infinity();
    if (!args || count < 1) {
        result.AssignDouble(wantGreater ? -kInf : kInf);
        return ZU_S_OK;
    }
    // The first argument is taken without a comparison, so a NaN here stays to the end, while a
    // later NaN is passed over: max(3, NaN, 5) gives 5.
    double r = args[0].ToDouble();
    for (int i = 1; i < count; ++i) {
        const double v = args[i].ToDouble();
        if (wantGreater ? v > r : v < r)
            r = v;
    }
    result.AssignDouble(r);
    return ZU_S_OK;
}

}  // namespace

// ---- construction and identity ----

Zu_JMathObject::Zu_JMathObject() noexcept : m_seed(0) {}

Zu_JMathObject::~Zu_JMathObject() = default;

const char* Zu_JMathObject::_TypeName() noexcept { return s_typeNameJMathObject; }

ZuTypeCode Zu_JMathObject::_TypeCode() noexcept
{
    // The array's address serves as an identity that no other object in the process shares, so the
    // code-based IsInstanceOf needs just one comparison.
    return reinterpret_cast<ZuTypeCode>(s_typeNameJMathObject);
}

const char* Zu_JMathObject::GetTypeName() const { return _TypeName(); }

int Zu_JMathObject::IsInstanceOf(ZuTypeCode typeCode) const
{
    // Tries the exact class first and then asks the base, so the object also answers for the types
    // its base class accepts.
    return typeCode == _TypeCode() ? 1 : Zu_JObjectObject::IsInstanceOf(typeCode);
}

int Zu_JMathObject::IsInstanceOf(const char* typeName) const
{
    // Compares text rather than addresses, so a caller's own copy of the name matches too.
    return zu_nullstrcmp(typeName, _TypeName()) == 0 ? 1 : Zu_JObjectObject::IsInstanceOf(typeName);
}

int Zu_JMathObject::ConvToString(Zu_XString& out) const
{
    out.Set("[object Math]", -1);
    return 1;
}

// ---- constants ----

#define ZU_MATH_CONSTANT(name, value)                  \
    int32_t Zu_JMathObject::get_##name(Zu_Variant& out) \
    {                                                  \
        out.AssignDouble(value);                       \
        return ZU_S_OK;                                \
    }
// Each line expands to one getter definition, so its first argument must match a get_ member
// declared in the class.
ZU_MATH_CONSTANT(E, 2.718281828459045)
ZU_MATH_CONSTANT(LN2, 0.6931471805599453)
ZU_MATH_CONSTANT(LN10, 2.302585092994046)
ZU_MATH_CONSTANT(LOG2E, 1.4426950408889634)
ZU_MATH_CONSTANT(LOG10E, 0.4342944819032518)
ZU_MATH_CONSTANT(PI, 3.141592653589793)
ZU_MATH_CONSTANT(SQRT1_2, 0.7071067811865476)
ZU_MATH_CONSTANT(SQRT2, 1.4142135623730951)
#undef ZU_MATH_CONSTANT

// ---- functions ----

int32_t Zu_JMathObject::method_abs(const Zu_Variant* a, int n, Zu_Variant& r) { return Unary(&std::fabs, a, n, r); }
// An argument outside -1 to 1 gives NaN.
int32_t Zu_JMathObject::method_acos(const Zu_Variant* a, int n, Zu_Variant& r) { return Unary(&std::acos, a, n, r); }
int32_t Zu_JMathObject::method_asin(const Zu_Variant* a, int n, Zu_Variant& r) { return Unary(&std::asin, a, n, r); }
int32_t Zu_JMathObject::method_atan(const Zu_Variant* a, int n, Zu_Variant& r) { return Unary(&std::atan, a, n, r); }
int32_t Zu_JMathObject::method_cos(const Zu_Variant* a, int n, Zu_Variant& r) { return Unary(&std::cos, a, n, r); }
int32_t Zu_JMathObject::method_exp(const Zu_Variant* a, int n, Zu_Variant& r) { return Unary(&std::exp, a, n, r); }
// Natural logarithm: 0 gives negative infinity and a negative number NaN.
int32_t Zu_JMathObject::method_log(const Zu_Variant* a, int n, Zu_Variant& r) { return Unary(&std::log, a, n, r); }
// The angle is in radians, as for cos and tan.
int32_t Zu_JMathObject::method_sin(const Zu_Variant* a, int n, Zu_Variant& r) { return Unary(&std::sin, a, n, r); }
int32_t Zu_JMathObject::method_sqrt(const Zu_Variant* a, int n, Zu_Variant& r) { return Unary(&std::sqrt, a, n, r); }
int32_t Zu_JMathObject::method_tan(const Zu_Variant* a, int n, Zu_Variant& r) { return Unary(&std::tan, a, n, r); }
int32_t Zu_JMathObject::method_ceil(const Zu_Variant* a, int n, Zu_Variant& r) { return WithDigits(&std::ceil, a, n, r); }
int32_t Zu_JMathObject::method_floor(const Zu_Variant* a, int n, Zu_Variant& r) { return WithDigits(&std::floor, a, n, r); }
int32_t Zu_JMathObject::method_round(const Zu_Variant* a, int n, Zu_Variant& r) { return WithDigits(&RoundHalfUp, a, n, r); }
int32_t Zu_JMathObject::method_max(const Zu_Variant* a, int n, Zu_Variant& r) { return Extreme(true, a, n, r); }
int32_t Zu_JMathObject::method_min(const Zu_Variant* a, int n, Zu_Variant& r) { return Extreme(false, a, n, r); }

// The order is y, then x: (1, 0) gives about 1.5708, a quarter turn.
int32_t Zu_JMathObject::method_atan2(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (!args || count < 2) {
        result.Reset();
        return ZU_S_OK;
    }
    result.AssignDouble(std::atan2(args[0].ToDouble(), args[1].ToDouble()));
    return ZU_S_OK;
}

// Base first, then exponent: (2, 10) gives 1024. An exponent of 0 gives 1 for every base.
int32_t Zu_JMathObject::method_pow(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (!args || count < 2) {
        result.Reset();
        return ZU_S_OK;
    }
    result.AssignDouble(std::pow(args[0].ToDouble(), args[1].ToDouble()));
    return ZU_S_OK;
}

int32_t Zu_JMathObject::method_random(const Zu_Variant*, int, Zu_Variant& result)
{
    // Zero doubles as the mark for "not seeded yet", so later calls carry on the sequence instead
    // of restarting it.
    if (m_seed == 0) {
        // The casts keep the low 32 bits of the clock value, whatever the width of time_t.
        m_seed = int32_t(uint32_t(uint64_t(std::time(nullptr))));
        std::srand(unsigned(m_seed));
    }
    // The generator's low 15 bits: the 0..32767 range the result is scaled from, whatever the
    // runtime's RAND_MAX.
    result.AssignDouble(double(std::rand() & 0x7FFF) / 32767.0);
    return ZU_S_OK;
}

// ---- maps ----

using Self = Zu_JMathObject;  // keeps each row on one line

// The rows share one id, so the name is what tells them apart. The null setter goes with the
// read-only flag, and ZU_MAP_END closes the table.
static const _MAP_OBJPROP_INFO s_propRows[] = {
    //           name       id   flags             getter            setter
    ZU_PROP_ROW("E",       101, ZU_PROP_READONLY, &Self::get_E,       nullptr),
    ZU_PROP_ROW("LN2",     101, ZU_PROP_READONLY, &Self::get_LN2,     nullptr),
    ZU_PROP_ROW("LN10",    101, ZU_PROP_READONLY, &Self::get_LN10,    nullptr),
    ZU_PROP_ROW("LOG2E",   101, ZU_PROP_READONLY, &Self::get_LOG2E,   nullptr),
    ZU_PROP_ROW("LOG10E",  101, ZU_PROP_READONLY, &Self::get_LOG10E,  nullptr),
    ZU_PROP_ROW("PI",      101, ZU_PROP_READONLY, &Self::get_PI,      nullptr),
    ZU_PROP_ROW("SQRT1_2", 101, ZU_PROP_READONLY, &Self::get_SQRT1_2, nullptr),
    ZU_PROP_ROW("SQRT2",   101, ZU_PROP_READONLY, &Self::get_SQRT2,   nullptr),
    ZU_MAP_END
};

// The random row differs from the rest because its handler is a non-static member that reads and
// writes m_seed. A new function that uses no instance state can take PlainThunk.
static const _MAP_OBJMETHOD_INFO s_methodRows[] = {
    //          name     argc  thunk                                     usage
    ZU_MATH_ROW("abs",    1, &PlainThunk<&Self::method_abs>,              "abs(nNumber)"),
    ZU_MATH_ROW("acos",   1, &PlainThunk<&Self::method_acos>,             "acos(nNumber)"),
    ZU_MATH_ROW("asin",   1, &PlainThunk<&Self::method_asin>,             "asin(nNumber)"),
    ZU_MATH_ROW("atan",   1, &PlainThunk<&Self::method_atan>,             "atan(nNumber)"),
    ZU_MATH_ROW("atan2",  1, &PlainThunk<&Self::method_atan2>,            "atan2(nNumber)"),
    ZU_MATH_ROW("ceil",   1, &PlainThunk<&Self::method_ceil>,             "ceil(nNumber)"),
    ZU_MATH_ROW("cos",    1, &PlainThunk<&Self::method_cos>,              "cos(nNumber)"),
    ZU_MATH_ROW("exp",    1, &PlainThunk<&Self::method_exp>,              "exp(nNumber)"),
    ZU_MATH_ROW("floor",  1, &PlainThunk<&Self::method_floor>,            "floor(nNumber)"),
    ZU_MATH_ROW("log",    1, &PlainThunk<&Self::method_log>,              "log(nNumber)"),
    ZU_MATH_ROW("max",    2, &PlainThunk<&Self::method_max>,              "max([nNumberN[, nNumberN]*])"),
    ZU_MATH_ROW("min",    2, &PlainThunk<&Self::method_min>,              "min([nNumberN[, nNumberN]*])"),
    ZU_MATH_ROW("pow",    2, &PlainThunk<&Self::method_pow>,              "pow(nBase, nExponent)"),
    ZU_MATH_ROW("random", 0, &ZuCheckedMethodInvoker<&Self::method_random>, "random()"),
    ZU_MATH_ROW("round",  1, &PlainThunk<&Self::method_round>,            "round(nNumber)"),
    ZU_MATH_ROW("sin",    1, &PlainThunk<&Self::method_sin>,              "sin(nNumber)"),
    ZU_MATH_ROW("sqrt",   1, &PlainThunk<&Self::method_sqrt>,             "sqrt(nNumber)"),
    ZU_MATH_ROW("tan",    1, &PlainThunk<&Self::method_tan>,              "tan(nNumber)"),
    ZU_MAP_END
};

#undef ZU_MATH_ROW

// Both maps name Zu_JObjectObject as their base, the same parent that the IsInstanceOf overloads
// defer to.
ZU_IMPLEMENT_PROP_MAP(Zu_JMathObject, Zu_JObjectObject, s_propRows)
ZU_IMPLEMENT_METHOD_MAP(Zu_JMathObject, Zu_JObjectObject, s_methodRows)
