// Tests of the global-function handlers: tables of arguments and results per function.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "ScriptLib/builtins/Zu_JGlobalFunctions.h"
#include "foundation/Zu_Status.h"
#include "foundation/Zu_XString.h"
#include "object/Zu_Object.h"
#include "value/Zu_Variant.h"

namespace {

using Handler = int32_t (*)(const Zu_Variant*, int, Zu_Variant&);
using G = Zu_JGlobalFunctions;

// NaN compares unequal to itself, so an expected kNaN can't be matched with EXPECT_EQ; ExpectValue
// tests for it with isnan.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A value of a table: its kind and payload. Untouched marks "result not written".
struct Val {
    // Untouched has a meaning only as an expected value. Make has no case for it, so as an
    // argument it would become the same default variant as Empty.
    enum Kind { Untouched, Empty, Null, Bool, Int, Dbl, Str } kind;
    // Carries Bool as 0 or 1, Int and Dbl alike. A double holds every int32 exactly, so the casts
    // back in Make and ExpectValue lose nothing, even for INT32_MIN.
    double number;
    // Borrowed, not copied, so the characters must live until the row has been run. Literals do; a
    // temporary std::string inside the RunCases argument also does, because it is destroyed at the
    // end of that full expression.
    const char* text;
};
Val S(const char* text) { return {Val::Str, 0, text}; }
Val I(int32_t n) { return {Val::Int, double(n), nullptr}; }
Val D(double d) { return {Val::Dbl, d, nullptr}; }
Val B(bool b) { return {Val::Bool, b ? 1.0 : 0.0, nullptr}; }
// Plays the part of undefined when used as an argument, which differs from passing no argument:
// Number() expects 0, while Number with kEmpty expects NaN.
const Val kEmpty{Val::Empty, 0, nullptr};
const Val kNull{Val::Null, 0, nullptr};
const Val kUntouched{Val::Untouched, 0, nullptr};

// Turns a table entry into a handler argument. Empty falls to the default branch and keeps the
// variant as constructed, so a new Kind needs its own case here or it silently arrives as an empty
// argument.
Zu_Variant Make(const Val& v)
{
    Zu_Variant out;
    switch (v.kind) {
    case Val::Null: out.SetNULL(); break;
    case Val::Bool: out.SetBoolean(v.number != 0); break;
    case Val::Int: out.Set(int32_t(v.number)); break;
    case Val::Dbl: out.Set(v.number); break;
    case Val::Str: out.SetStr(v.text, -1); break;
    default: break;
    }
    return out;
}

// Gives failure messages both type and text, since an INT32 5 and a string 5 would otherwise print
// alike. The streamed part of a gtest macro is evaluated only when the check fails, so passing
// rows don't pay for the conversion.
std::string Describe(const Zu_Variant& v)
{
    Zu_XString text;
    v.ToString(text);
    return std::string(v.GetTypeString()) + " " + static_cast<const char*>(text);
}

// Calls fn on args with the result preset to INT32 -7777, so an untouched result shows.
struct Outcome {
    int32_t status;
    Zu_Variant result;
};
// Runs one handler and keeps status and result together, so that a failing handler can be checked
// for both its error code and for having left the result alone.
Outcome Call(Handler fn, const std::vector<Zu_Variant>& args)
{
    Outcome out;
    // The preset must be a value that no table expects as a real answer; otherwise a handler that
    // forgot to write its result could pass.
    out.result.Set(int32_t(-7777));
    // With no arguments the handler gets a null pointer and a count of 0, so it must look at the
    // count before it reads args[0]. The "no argument" rows depend on this.
    out.status = fn(args.empty() ? nullptr : args.data(), int(args.size()), out.result);
    return out;
}

// Checks the type strictly and then the payload, with no conversion between kinds. The ASSERT
// macros return from this function only, so after a mismatch the caller goes on to its next row or
// check.
void ExpectValue(const Zu_Variant& got, const Val& want, const std::string& label)
{
    // Looks through a reference, so a result that refers to another variant is judged by the value
    // it leads to.
    const Zu_Variant& v = got.Deref();
    switch (want.kind) {
    case Val::Untouched:
        // Type and number are tested together, because a handler that wrote some other INT32 would
        // pass a check of the type alone.
        EXPECT_TRUE(v.GetType() == ZU_VT_INT32 && v.ToInt32() == -7777) << label << ": " << Describe(v);
        break;
    case Val::Empty:
        EXPECT_EQ(v.GetType(), ZU_VT_EMPTY) << label;
        break;
    case Val::Null:
        EXPECT_EQ(v.GetType(), ZU_VT_NULL) << label;
        break;
    case Val::Bool:
        // ASSERT rather than EXPECT: with the wrong type the payload check below would say nothing
        // useful.
        ASSERT_EQ(v.GetType(), ZU_VT_BOOLEAN) << label << ": " << Describe(v);
        EXPECT_EQ(v.ToBoolean(), want.number != 0 ? 1 : 0) << label;
        break;
    case Val::Int:
        ASSERT_EQ(v.GetType(), ZU_VT_INT32) << label << ": " << Describe(v);
        EXPECT_EQ(v.ToInt32(), int32_t(want.number)) << label;
        break;
    case Val::Dbl: {
        ASSERT_EQ(v.GetType(), ZU_VT_DOUBLE) << label << ": " << Describe(v);
        double d = v.ToDouble();
        if (std::isnan(want.number)) {
            EXPECT_TRUE(std::isnan(d)) << label << ": " << d;
        } else {
            // Exact equality with no tolerance, so text such as 12.34 has to be read to the very
            // same double that the compiler makes of the literal.
            EXPECT_EQ(d, want.number) << label;
            // Needed because 0.0 == -0.0 holds. For parseFloat("-0") a result of +0.0 would pass
            // the line above and fail here.
            EXPECT_EQ(std::signbit(d), std::signbit(want.number)) << label << ": sign of zero";
        }
        break;
    }
    case Val::Str:
        ASSERT_EQ(v.GetType(), ZU_VT_STRING) << label << ": " << Describe(v);
        // Reads the stored string directly, which is why the type must have been confirmed first.
        // STREQ compares the characters, not the pointers.
        EXPECT_STREQ(static_cast<const char*>(v.m_val.strVal), want.text) << label;
        break;
    }
}

struct Case {
    const char* label;
    Handler fn;
    std::vector<Val> args;
    Val expected;
    // Rows that leave out the status expect success; failing rows name their code and normally
    // pair it with kUntouched.
    int32_t status = ZU_S_OK;
};

// Builds fresh arguments and a fresh result for each row, so rows can't influence one another and
// may be reordered. The label is the only thing that identifies a row in the output, so keep it
// telling.
void RunCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        std::vector<Zu_Variant> args;
        for (const Val& a : c.args)
            args.push_back(Make(a));
        Outcome out = Call(c.fn, args);
        // EXPECT lets the result be checked even when the status is wrong, so one run shows both.
        EXPECT_EQ(out.status, c.status) << c.label;
        ExpectValue(out.result, c.expected, c.label);
    }
}

// An object with a chosen primitive value and text, optionally claiming to be a String object.
class ValueObject : public Zu_Object {
public:
    // Keeps the text pointer without copying it, so the caller's characters must outlive the
    // object. Value and text are independent and may disagree on purpose, which lets a test see
    // which conversion a handler used.
    ValueObject(const Zu_Variant& value, const char* text, bool isString)
        : m_value(value), m_text(text), m_isString(isString) {}
    int ConvToValue(Zu_Variant& out) const override
    {
        out.SetValue(m_value);
        return 1;
    }
    // Hands out a double even if the stored value is an INT32: a held 7 comes out as 7.0. A
    // handler whose test expects an INT32 must therefore narrow it or take the value from
    // ConvToValue.
    int ConvToNumber(Zu_Variant& out) const override
    {
        out.Set(m_value.ToDouble());
        return 1;
    }
    int ConvToString(Zu_XString& out) const override
    {
        out.Set(m_text, -1);
        return 1;
    }
    int IsInstanceOf(const char* name) const override
    {
        // The claim covers this one class name. Other names, and a null name, go on to the base
        // class, so the object still answers for what it really is.
        if (m_isString && name && std::strcmp(name, "JStringObject") == 0)
            return 1;
        return Zu_Object::IsInstanceOf(name);
    }

private:
    Zu_Variant m_value;
    const char* m_text;
    bool m_isString;
};

Zu_Variant ObjectArg(const Zu_Variant& value, const char* text, bool isString = false)
{
    Zu_Variant arg;
    arg.SetObject(new ValueObject(value, text, isString), 0);
    return arg;
}

}  // namespace

// Pins a result type that depends on the outcome: INT32 when digits were read, a double NaN when
// none were or the radix is unusable, and INT32 0 for a call without arguments.
TEST(Zu_JGlobalFunctionsTest, ParseInt)
{
    // Reading stops at the first character that is no digit of the radix: "1012" in radix 2 uses
    // 101 and gives 5. "Zz" in radix 36 gives 35 * 36 + 35 = 1295. A double radix is truncated, so
    // 16.9 acts as 16 and "ff" gives 15 * 16 + 15 = 255. Signs may repeat and each minus flips the
    // result, so "--5" is 5 and "-+5" is -5. Values outside int32 saturate with the final sign,
    // which is why two minuses before a huge number give INT32_MAX.
    RunCases({
        {"no argument", G::method_parseInt, {}, I(0)},
        {"hex prefix", G::method_parseInt, {S("0x1F")}, I(31)},
        {"upper-case prefix", G::method_parseInt, {S("0X1F")}, I(31)},
        {"blanks, sign, prefix", G::method_parseInt, {S("  -0x1F")}, I(-31)},
        {"prefix in radix 16", G::method_parseInt, {S("0x1F"), I(16)}, I(31)},
        {"no prefix in radix 10", G::method_parseInt, {S("0x1F"), I(10)}, I(0)},
        {"leading zero is decimal", G::method_parseInt, {S("08")}, I(8)},
        {"trailing text", G::method_parseInt, {S(" -12px")}, I(-12)},
        {"tab and line feed", G::method_parseInt, {S("\t\n 7")}, I(7)},
        {"radix 2", G::method_parseInt, {S("1012"), I(2)}, I(5)},
        {"no digit of radix 2", G::method_parseInt, {S("2"), I(2)}, D(kNaN)},
        {"radix 36", G::method_parseInt, {S("z"), I(36)}, I(35)},
        {"radix 36 upper case", G::method_parseInt, {S("Zz"), I(36)}, I(35 * 36 + 35)},
        {"radix 37", G::method_parseInt, {S("12"), I(37)}, D(kNaN)},
        {"radix 1", G::method_parseInt, {S("1"), I(1)}, D(kNaN)},
        {"radix -5", G::method_parseInt, {S("1"), I(-5)}, D(kNaN)},
        {"radix 0 is absent", G::method_parseInt, {S("0x10"), I(0)}, I(16)},
        {"radix undefined is absent", G::method_parseInt, {S("12"), kEmpty}, I(12)},
        {"radix as double", G::method_parseInt, {S("ff"), D(16.9)}, I(255)},
        {"empty text", G::method_parseInt, {S("")}, D(kNaN)},
        {"blanks only", G::method_parseInt, {S("  \t")}, D(kNaN)},
        {"prefix without digits", G::method_parseInt, {S("0x")}, D(kNaN)},
        {"letters", G::method_parseInt, {S("abc")}, D(kNaN)},
        {"saturates up", G::method_parseInt, {S("99999999999")}, I(INT32_MAX)},
        {"saturates down", G::method_parseInt, {S("-99999999999")}, I(INT32_MIN)},
        {"int32 minimum kept", G::method_parseInt, {S("-2147483648")}, I(INT32_MIN)},
        {"int32 maximum", G::method_parseInt, {S("2147483647")}, I(INT32_MAX)},
        {"second sign", G::method_parseInt, {S("--5")}, I(5)},
        {"mixed signs", G::method_parseInt, {S("-+5")}, I(-5)},
        {"two negative saturating", G::method_parseInt, {S("--99999999999")}, I(INT32_MAX)},
        {"number argument", G::method_parseInt, {D(15.9)}, I(15)},
        {"exponent text stops", G::method_parseInt, {S("1e3")}, I(1)},
        {"undefined", G::method_parseInt, {kEmpty}, D(kNaN)},
    });
}

// Unlike parseInt, the result is a double in all rows, also for the INT32 argument 42. Rows such
// as "inf", "nan" and "0x10" would come out differently if the text went straight to strtod, which
// accepts those forms.
TEST(Zu_JGlobalFunctionsTest, ParseFloat)
{
    // The longest valid prefix counts, and an exponent without digits is not part of it: "1e+x"
    // gives 1. Range errors are ordinary results: "-12.5e399" is -1.25e400, beyond the largest
    // double, and gives -Infinity, while "-0.001e-400" is too small for a double and gives zero
    // with its minus sign kept.
    RunCases({
        {"no argument", G::method_parseFloat, {}, D(kNaN)},
        {"fraction, exponent, rest", G::method_parseFloat, {S(".5e3abc")}, D(500)},
        {"exponent and rest", G::method_parseFloat, {S("3.5e2xyz")}, D(350)},
        {"blanks and plus", G::method_parseFloat, {S(" \t+1.5")}, D(1.5)},
        {"minus fraction", G::method_parseFloat, {S("-.5")}, D(-0.5)},
        {"negative zero", G::method_parseFloat, {S("-0")}, D(-0.0)},
        {"trailing point", G::method_parseFloat, {S("5.")}, D(5)},
        {"second point stops", G::method_parseFloat, {S("12.34.56")}, D(12.34)},
        {"comma stops", G::method_parseFloat, {S("1,5")}, D(1)},
        {"exponent without digits", G::method_parseFloat, {S("1e")}, D(1)},
        {"exponent sign without digits", G::method_parseFloat, {S("1e+x")}, D(1)},
        {"hex is decimal zero", G::method_parseFloat, {S("0x10")}, D(0)},
        {"Infinity", G::method_parseFloat, {S("Infinity")}, D(kInf)},
        {"-Infinity and rest", G::method_parseFloat, {S(" -Infinityx")}, D(-kInf)},
        {"inf is no number", G::method_parseFloat, {S("inf")}, D(kNaN)},
        {"nan is no number", G::method_parseFloat, {S("nan")}, D(kNaN)},
        {"overflow", G::method_parseFloat, {S("1e400")}, D(kInf)},
        {"overflow negative", G::method_parseFloat, {S("-12.5e399")}, D(-kInf)},
        {"overflow by digits", G::method_parseFloat, {S(std::string(400, '9').c_str())}, D(kInf)},
        {"underflow", G::method_parseFloat, {S("1e-400")}, D(0)},
        {"underflow negative", G::method_parseFloat, {S("-0.001e-400")}, D(-0.0)},
        {"point only", G::method_parseFloat, {S(".")}, D(kNaN)},
        {"letters", G::method_parseFloat, {S("abc")}, D(kNaN)},
        {"empty", G::method_parseFloat, {S("")}, D(kNaN)},
        {"integer argument", G::method_parseFloat, {I(42)}, D(42)},
        {"radix ignored", G::method_parseFloat, {S("10"), I(16)}, D(10)},
    });
}

// The number reading must not follow the C locale's decimal point.
TEST(Zu_JGlobalFunctionsTest, ParseFloatIgnoresLocale)
{
    // The same locale is spelled differently from system to system, so several names are tried and
    // the first one installed is used.
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"};
    // Copied into a std::string because a later setlocale call may overwrite the buffer that the
    // returned pointer refers to.
    std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    const char* set = nullptr;
    for (const char* name : names) {
        if ((set = std::setlocale(LC_NUMERIC, name)) != nullptr)
            break;
    }
    // A failed setlocale returns null and changes nothing, so there is no locale to restore before
    // skipping.
    if (!set)
        GTEST_SKIP() << "no locale with a decimal comma installed";
    // Both calls run while the comma locale is active, and the checks wait until it has been
    // restored. The locale is process-wide, so leaving it set would affect later tests.
    Outcome point = Call(G::method_parseFloat, {Make(S("1.5"))});
    Outcome comma = Call(G::method_parseFloat, {Make(S("1,5"))});
    std::setlocale(LC_NUMERIC, saved.c_str());
    // A reader that followed the locale would give the opposite answers: 1 for "1.5", stopping at
    // the point, and 1.5 for "1,5".
    ExpectValue(point.result, D(1.5), "point");
    ExpectValue(comma.result, D(1), "comma");
}

TEST(Zu_JGlobalFunctionsTest, NumberTests)
{
    struct Row {
        const char* label;
        std::vector<Val> args;
        // The expected answers of isNaN, isFinite and isInt for the same input. They must fit
        // together: nan excludes the other two, and integer implies finite.
        bool nan, finite, integer;
    };
    // Infinity is the case where isNaN and isFinite are both false, so neither can be written as
    // the negation of the other. The boolean true counts as the integer 1, but the text "true" is
    // not a number; null counts as an integer, undefined does not.
    const std::vector<Row> rows = {
        {"no argument", {}, true, false, false},
        {"text true", {S("true")}, true, false, false},
        {"text false", {S("false")}, true, false, false},
        {"integer text", {S("12")}, false, true, true},
        {"text with blanks", {S(" 7 ")}, false, true, true},
        {"fraction text", {S("2.5")}, false, true, false},
        {"fraction", {D(2.5)}, false, true, false},
        {"letters", {S("abc")}, true, false, false},
        {"empty text", {S("")}, false, true, true},
        {"null", {kNull}, false, true, true},
        {"undefined", {kEmpty}, true, false, false},
        {"boolean", {B(true)}, false, true, true},
        {"infinity", {D(kInf)}, false, false, false},
        {"Infinity text", {S("Infinity")}, false, false, false},
        {"NaN", {D(kNaN)}, true, false, false},
        {"integer", {I(-3)}, false, true, true},
    };
    for (const Row& r : rows) {
        std::vector<Val> args = r.args;
        RunCases({
            {r.label, G::method_isNaN, args, B(r.nan)},
            {r.label, G::method_isFinite, args, B(r.finite)},
            {r.label, G::method_isInt, args, B(r.integer)},
        });
    }
}

TEST(Zu_JGlobalFunctionsTest, NumberTestsOnObjects)
{
    // An object whose value is NaN (as an invalid date) is not a number; one holding "true" is
    // tested as the text.
    Zu_Variant nanValue;
    nanValue.Set(kNaN);
    Zu_Variant trueText;
    trueText.SetStr("true", -1);
    Zu_Variant seven;
    seven.Set(int32_t(7));
    ExpectValue(Call(G::method_isNaN, {ObjectArg(nanValue, "NaN")}).result, B(true), "NaN object");
    ExpectValue(Call(G::method_isNaN, {ObjectArg(trueText, "true")}).result, B(true), "true object");
    ExpectValue(Call(G::method_isFinite, {ObjectArg(seven, "7")}).result, B(true), "7 object");
    ExpectValue(Call(G::method_isInt, {ObjectArg(seven, "7")}).result, B(true), "7 object");
}

// Failure here means two things at once: status ZU_E_BADURI and a result that was never written. A
// handler must therefore finish checking the text before it stores anything.
TEST(Zu_JGlobalFunctionsTest, UriCoding)
{
    // Text with a surrogate pair (U+1F600) as the library stores it: two 3-byte units.
    const char* pair = "\xED\xA0\xBD\xED\xB8\x80";
    // The pair D83D DE00 stands for 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, so it is encoded as
    // the four bytes F0 9F 98 80 and decoded back to two 3-byte units. An unpaired surrogate is an
    // error, but a stray byte 80 is just escaped. When decoding, the bytes of a character must all
    // be escapes, so "%C3" before a raw A9 fails. F4 90 80 80 would be 0x110000, just past the
    // last code point 0x10FFFF.
    RunCases({
        {"encodeURI none", G::method_encodeURI, {}, kEmpty},
        {"encodeURI keeps reserved", G::method_encodeURI, {S("a b#c")}, S("a%20b#c")},
        {"encodeURI URL", G::method_encodeURI, {S("http://x.y/a?b=c&d=$e@f;g,h+i")},
         S("http://x.y/a?b=c&d=$e@f;g,h+i")},
        {"encodeURI percent", G::method_encodeURI, {S("100%")}, S("100%25")},
        {"component escapes reserved", G::method_encodeURIComponent, {S("a b#c")}, S("a%20b%23c")},
        {"component reserved", G::method_encodeURIComponent, {S("/?:@&=+$,#")},
         S("%2F%3F%3A%40%26%3D%2B%24%2C%23")},
        {"component marks", G::method_encodeURIComponent, {S("Az09!'()*-._~")}, S("Az09!'()*-._~")},
        {"two-byte character", G::method_encodeURIComponent, {S("\xC3\xA9")}, S("%C3%A9")},
        {"three-byte character", G::method_encodeURIComponent, {S("\xE2\x82\xAC")}, S("%E2%82%AC")},
        {"surrogate pair", G::method_encodeURIComponent, {S(pair)}, S("%F0%9F%98%80")},
        {"lone high surrogate", G::method_encodeURIComponent, {S("a\xED\xA0\x80")}, kUntouched,
         ZU_E_BADURI},
        {"high surrogate then text", G::method_encodeURI, {S("\xED\xA0\x80x")}, kUntouched, ZU_E_BADURI},
        {"lone low surrogate", G::method_encodeURIComponent, {S("\xED\xB0\x80")}, kUntouched,
         ZU_E_BADURI},
        {"reversed pair", G::method_encodeURIComponent, {S("\xED\xB8\x80\xED\xA0\xBD")}, kUntouched,
         ZU_E_BADURI},
        {"stray byte kept as escape", G::method_encodeURIComponent, {S("a\x80z")}, S("a%80z")},
        {"number argument", G::method_encodeURIComponent, {D(1.5)}, S("1.5")},

        {"decodeURI none", G::method_decodeURI, {}, kEmpty},
        {"unit and byte escapes", G::method_decodeURI, {S("%41%u0042")}, S("AB")},
        {"reserved decoded", G::method_decodeURI, {S("%2F%23")}, S("/#")},
        {"lower-case digits", G::method_decodeURIComponent, {S("%c3%a9%u00e9")}, S("\xC3\xA9\xC3\xA9")},
        {"UTF-8 bytes", G::method_decodeURIComponent, {S("%E2%82%AC")}, S("\xE2\x82\xAC")},
        {"4-byte form to pair", G::method_decodeURIComponent, {S("%F0%9F%98%80")}, S(pair)},
        {"plain text", G::method_decodeURI, {S("abc")}, S("abc")},
        {"zero ends the text", G::method_decodeURI, {S("a%00b")}, S("a")},
        {"zero unit ends the text", G::method_decodeURI, {S("a%u0000b")}, S("a")},
        {"bad digits", G::method_decodeURI, {S("%zz")}, kUntouched, ZU_E_BADURI},
        {"percent at end", G::method_decodeURI, {S("ab%")}, kUntouched, ZU_E_BADURI},
        {"one digit at end", G::method_decodeURI, {S("ab%4")}, kUntouched, ZU_E_BADURI},
        {"short unit escape", G::method_decodeURI, {S("%u12")}, kUntouched, ZU_E_BADURI},
        {"lead byte alone", G::method_decodeURIComponent, {S("%C3")}, kUntouched, ZU_E_BADURI},
        {"lead byte then ASCII", G::method_decodeURIComponent, {S("%C3%28")}, kUntouched, ZU_E_BADURI},
        {"lead then raw byte", G::method_decodeURIComponent, {S("%C3\xA9")}, kUntouched, ZU_E_BADURI},
        {"continuation alone", G::method_decodeURIComponent, {S("%A9")}, kUntouched, ZU_E_BADURI},
        {"invalid byte", G::method_decodeURIComponent, {S("%FF")}, kUntouched, ZU_E_BADURI},
        {"overlong form", G::method_decodeURIComponent, {S("%E0%80%80")}, kUntouched, ZU_E_BADURI},
        {"overlong 2-byte", G::method_decodeURIComponent, {S("%C0%80")}, kUntouched, ZU_E_BADURI},
        {"surrogate in UTF-8", G::method_decodeURIComponent, {S("%ED%A0%80")}, kUntouched, ZU_E_BADURI},
        {"beyond Unicode", G::method_decodeURIComponent, {S("%F4%90%80%80")}, kUntouched, ZU_E_BADURI},
    });
}

TEST(Zu_JGlobalFunctionsTest, UriRoundTrip)
{
    // Mixes reserved characters with two-byte, three-byte and surrogate-pair text, so one string
    // passes through the different encoding paths.
    const char* text = "a b/c?d=\xC3\xA9&\xE2\x82\xAC#\xED\xA0\xBD\xED\xB8\x80~";
    // decodeURIComponent can undo both encoders: encodeURI leaves characters such as / and ? as
    // they are, and the decoder copies plain characters through.
    for (Handler encode : {G::method_encodeURI, G::method_encodeURIComponent}) {
        Outcome encoded = Call(encode, {Make(S(text))});
        // Stops the test here, since otherwise the preset number would be passed on to the decoder
        // and cause a second, misleading failure.
        ASSERT_EQ(encoded.status, ZU_S_OK);
        Outcome decoded = Call(G::method_decodeURIComponent, {encoded.result});
        ASSERT_EQ(decoded.status, ZU_S_OK);
        ExpectValue(decoded.result, S(text), "round trip");
    }
    // escape writes UTF-16 units as %uXXXX instead of UTF-8 bytes, so it is paired with unescape.
    // The surrogate pair travels as two separate escapes.
    Outcome escaped = Call(G::method_escape, {Make(S(text))});
    Outcome unescaped = Call(G::method_unescape, {escaped.result});
    ExpectValue(unescaped.result, S(text), "escape round trip");
}

TEST(Zu_JGlobalFunctionsTest, EscapeAndUnescape)
{
    // unescape never reports an error in these rows: one malformed escape makes it return the
    // whole text unchanged, so "%u00E9%zz" keeps even its valid first part. Byte escapes that form
    // UTF-8 are joined, so "%C3%A9" is one character; a lone "%E9" is taken as the Latin-1 code E9
    // and stored as C3 A9. Without an argument escape gives an empty variant, but unescape gives a
    // string.
    RunCases({
        {"escape none", G::method_escape, {}, kEmpty},
        {"escape two-byte", G::method_escape, {S("\xC3\xA9")}, S("%u00E9")},
        {"escape three-byte", G::method_escape, {S("\xE2\x82\xAC")}, S("%u20AC")},
        {"escape space", G::method_escape, {S("a b")}, S("a%20b")},
        {"escape keeps", G::method_escape, {S("Az09@*+-./_")}, S("Az09@*+-./_")},
        {"escape marks", G::method_escape, {S("!~#%")}, S("%21%7E%23%25")},
        {"escape pair", G::method_escape, {S("\xED\xA0\xBD\xED\xB8\x80")}, S("%uD83D%uDE00")},
        {"escape 4-byte form", G::method_escape, {S("\xF0\x9F\x98\x80")}, S("%uD83D%uDE00")},

        {"unescape none", G::method_unescape, {}, S("")},
        {"unescape unit", G::method_unescape, {S("%u00E9")}, S("\xC3\xA9")},
        {"unescape lower-case unit", G::method_unescape, {S("%u20ac")}, S("\xE2\x82\xAC")},
        {"unescape mixed", G::method_unescape, {S("%41%u0042c")}, S("ABc")},
        {"unescape UTF-8 bytes", G::method_unescape, {S("%C3%A9")}, S("\xC3\xA9")},
        {"unescape Latin-1 byte", G::method_unescape, {S("%E9t%E9")}, S("\xC3\xA9t\xC3\xA9")},
        {"unescape malformed: unchanged", G::method_unescape, {S("%u00E9%zz")}, S("%u00E9%zz")},
        {"unescape percent at end", G::method_unescape, {S("100%")}, S("100%")},
        {"unescape zero ends", G::method_unescape, {S("ab%00cd")}, S("ab")},
    });
}

TEST(Zu_JGlobalFunctionsTest, PrimitiveConversions)
{
    // Boolean looks at the text itself and not its meaning, so 'false' and '0' are true. Number
    // returns an INT32 when the value fits one and a double otherwise; "-0" must stay a double
    // because an integer has no negative zero. Unlike parseFloat, Number rejects trailing text:
    // '12px' is NaN.
    RunCases({
        {"Boolean()", G::method_Boolean, {}, B(false)},
        {"Boolean('')", G::method_Boolean, {S("")}, B(false)},
        {"Boolean('false')", G::method_Boolean, {S("false")}, B(true)},
        {"Boolean('0')", G::method_Boolean, {S("0")}, B(true)},
        {"Boolean(0)", G::method_Boolean, {I(0)}, B(false)},
        {"Boolean(2)", G::method_Boolean, {I(2)}, B(true)},
        {"Boolean(NaN)", G::method_Boolean, {D(kNaN)}, B(false)},
        {"Boolean(undefined)", G::method_Boolean, {kEmpty}, B(false)},
        {"Boolean(null)", G::method_Boolean, {kNull}, B(false)},

        {"Number()", G::method_Number, {}, I(0)},
        {"Number('true')", G::method_Number, {S("true")}, D(kNaN)},
        {"Number('false')", G::method_Number, {S("false")}, D(kNaN)},
        {"Number('12')", G::method_Number, {S("12")}, I(12)},
        {"Number(' 12 ')", G::method_Number, {S(" 12 ")}, I(12)},
        {"Number('1.5')", G::method_Number, {S("1.5")}, D(1.5)},
        {"Number('-0')", G::method_Number, {S("-0")}, D(-0.0)},
        {"Number('12px')", G::method_Number, {S("12px")}, D(kNaN)},
        {"Number('')", G::method_Number, {S("")}, I(0)},
        {"Number('Infinity')", G::method_Number, {S("Infinity")}, D(kInf)},
        {"Number(undefined)", G::method_Number, {kEmpty}, D(kNaN)},
        {"Number(null)", G::method_Number, {kNull}, I(0)},
        {"Number(true)", G::method_Number, {B(true)}, I(1)},
        {"Number(2.5)", G::method_Number, {D(2.5)}, D(2.5)},

        {"String()", G::method_String, {}, S("")},
        {"String(1.5)", G::method_String, {D(1.5)}, S("1.5")},
        {"String(undefined)", G::method_String, {kEmpty}, S("undefined")},
        {"String(null)", G::method_String, {kNull}, S("null")},
        {"String(false)", G::method_String, {B(false)}, S("false")},
    });
}

TEST(Zu_JGlobalFunctionsTest, BooleanOfObjects)
{
    Zu_Variant falseValue;
    falseValue.SetBoolean(0);
    Zu_Variant emptyText;
    emptyText.SetStr("", 0);
    // A Boolean object holding false is still an object: true. An object whose value is the
    // empty text is false.
    ExpectValue(Call(G::method_Boolean, {ObjectArg(falseValue, "false")}).result, B(true), "false object");
    ExpectValue(Call(G::method_Boolean, {ObjectArg(emptyText, "")}).result, B(false), "empty text object");
    Zu_Variant five;
    five.Set(int32_t(5));
    // The object's ConvToNumber yields the double 5.0, yet an INT32 is expected, the same type as
    // for a plain integer argument.
    ExpectValue(Call(G::method_Number, {ObjectArg(five, "5")}).result, I(5), "Number of object");
    // The text "five" differs from the value 5 on purpose: a String built from the value would
    // give "5" and fail.
    ExpectValue(Call(G::method_String, {ObjectArg(five, "five")}).result, S("five"), "String of object");
}

TEST(Zu_JGlobalFunctionsTest, CharacterTests)
{
    // An INT32 argument is a character code, not a number to print: 48 is '0' and passes
    // isNumeric, while 5 is a control code and fails. The code is cut to 16 bits, so 0x10041
    // becomes 0x41, the letter A. A double or boolean is not taken as a code. For text, one
    // character outside the class makes the answer false.
    RunCases({
        {"no argument", G::method_isAlpha, {}, B(false)},
        {"code of '0'", G::method_isNumeric, {I(48)}, B(true)},
        {"code 5", G::method_isNumeric, {I(5)}, B(false)},
        {"code 0", G::method_isNumeric, {I(0)}, B(false)},
        {"double 48", G::method_isNumeric, {D(48)}, B(false)},
        {"boolean", G::method_isNumeric, {B(true)}, B(false)},
        {"code masked to 16 bits", G::method_isAlpha, {I(0x10041)}, B(true)},
        {"digits", G::method_isNumeric, {S("0123456789")}, B(true)},
        {"digits and point", G::method_isNumeric, {S("1.5")}, B(false)},
        {"letters", G::method_isAlpha, {S("azAZ")}, B(true)},
        {"non-ASCII letter", G::method_isAlpha, {S("\xC3\xA9")}, B(false)},
        {"alphanumeric", G::method_isAlphaNumeric, {S("a1Z9")}, B(true)},
        {"alphanumeric with dash", G::method_isAlphaNumeric, {S("a-1")}, B(false)},
        {"lower", G::method_isLower, {S("abz")}, B(true)},
        {"lower with upper", G::method_isLower, {S("aB")}, B(false)},
        {"upper", G::method_isUpper, {S("AB")}, B(true)},
        {"upper with digit", G::method_isUpper, {S("A1")}, B(false)},
        {"space set", G::method_isSpace, {S(" \t\r\n")}, B(true)},
        {"vertical tab", G::method_isSpace, {S("\v")}, B(false)},
        {"empty text", G::method_isSpace, {S("")}, B(false)},
    });
    // The held value is empty, so a true answer can come only from the object's text.
    Zu_Variant none;
    ExpectValue(Call(G::method_isUpper, {ObjectArg(none, "AB", true)}).result, B(true), "String object");
    // Same value and text as above without the String claim, which shows that IsInstanceOf decides
    // whether the text is looked at.
    ExpectValue(Call(G::method_isUpper, {ObjectArg(none, "AB", false)}).result, B(false), "other object");
}

TEST(Zu_JGlobalFunctionsTest, QuotingAndEval)
{
    // wrapQuote puts a backslash before inner quotes and backslashes, and stripQuote undoes this
    // for a quoted text but returns an unquoted one as it is. stripQuote without an argument gives
    // two quote characters, just as wrapQuote does. eval reports success without writing a result.
    RunCases({
        {"wrapQuote()", G::method_wrapQuote, {}, S("\"\"")},
        {"wrapQuote quote", G::method_wrapQuote, {S("a\"b")}, S("\"a\\\"b\"")},
        {"wrapQuote backslash", G::method_wrapQuote, {S("a\\b")}, S("\"a\\\\b\"")},
        {"wrapQuote number", G::method_wrapQuote, {I(5)}, S("\"5\"")},
        {"stripQuote()", G::method_stripQuote, {}, S("\"\"")},
        {"stripQuote escaped", G::method_stripQuote, {S("\"a\\\"b\"")}, S("a\"b")},
        {"stripQuote single", G::method_stripQuote, {S("'x'")}, S("x")},
        {"stripQuote unquoted", G::method_stripQuote, {S("abc")}, S("abc")},
        {"stripQuote unclosed", G::method_stripQuote, {S("\"abc")}, S("")},
        {"eval does nothing", G::method_eval, {S("1+1")}, kUntouched},
    });
}

TEST(Zu_JGlobalFunctionsTest, ArgumentsByReference)
{
    // A BYREF argument is read through, and a BYREF result is written through.
    Zu_Variant target;
    // The leading blank separates the two handlers: parseInt skips it, while encodeURIComponent
    // has to keep it as %20.
    target.SetStr(" 42px", -1);
    Zu_Variant ref;
    ref.SetReference(&target);
    Zu_Variant slot;
    Zu_Variant result;
    // The handlers are called directly below because Call always supplies a plain INT32 as result.
    // The slot is declared before the variant that refers to it, so it is destroyed after it.
    result.SetReference(&slot);
    EXPECT_EQ(G::method_parseInt(&ref, 1, result), ZU_S_OK);
    ExpectValue(slot, I(42), "parseInt through BYREF");
    EXPECT_EQ(G::method_encodeURIComponent(&ref, 1, result), ZU_S_OK);
    // The same result variant is used again, so this also shows that the first call wrote into the
    // slot and left the reference in place.
    ExpectValue(slot, S("%2042px"), "encode through BYREF");
}
