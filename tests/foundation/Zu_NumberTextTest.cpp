// Tests of the number text of Zu_XString: plain and locale forms, fixed-point text, digit helpers.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <thread>

#include "foundation/Zu_Locale.h"
#include "foundation/Zu_XString.h"

namespace {

// Checks how numbers become text in Zu_XString, from plain and fixed-point forms to the grouped
// forms of a locale, along with the digit helpers DoubleToShortDigits and RoundUpDigits. Tables
// pair a value with its exact text, while the random tests parse the text back and demand the same
// double. Tests that need a system locale first probe for it and skip when it is not installed.
// Formatting with a locale touches per-thread locale state, so the last tests check that the
// setting is restored and that two threads do not disturb each other.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Copies by the stored length and not up to a terminator, so a wrong length or a stray zero byte
// inside the text makes a comparison fail.
std::string Text(const Zu_XString& s)
{
    return std::string(static_cast<const char*>(s), size_t(s.GetLength()));
}

// The system lacks the locale when its conventions cannot be read.
bool HasLocale(const char* code)
{
    if (std::strcmp(code, "C") == 0)
        return true;  // no row: the default conventions, always there
    _ZU_LOCALE_FORMAT f;
    return ZuOsReadLocaleFormat(code, &f) != 0;
}

// GTEST_SKIP returns from the function it stands in, so this must be used directly in a test body
// and before any work that needs cleaning up. It is a bare if without braces: an else written
// after it would attach to it.
#define REQUIRE_LOCALE(code)                                                          \
    if (!HasLocale(code))                                                             \
    GTEST_SKIP() << "system locale " << (code) << " is not installed (locales-all)"

// ---- doubles without a locale ----

struct DoubleCase {
    double value;
    const char* text;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// DoubleCase. Without it a failing case would be listed as raw bytes.
void PrintTo(const DoubleCase& c, std::ostream* os)
{
    *os << c.text;
}

class PlainDoubleText : public ::testing::TestWithParam<DoubleCase> {};

TEST_P(PlainDoubleText, GivesScriptNumberText)
{
    const DoubleCase& c = GetParam();
    Zu_XString s;
    // A null locale asks for plain text: '.' as the decimal mark and no grouping. The cast gives
    // the null the pointer type of a locale name.
    s.Set(c.value, static_cast<const char*>(nullptr));
    EXPECT_EQ(c.text, Text(s)) << c.value;
}

// Here k is the exponent when the digits are read as 0.ddd: 1e20 is 0.1e21, so k is 21, and
// 0.00001 is 0.1e-4, so k is -4. Fixed notation holds from -4 to 21. Negative zero loses its sign,
// but small negative values such as -0.000123 keep theirs.
INSTANTIATE_TEST_SUITE_P(Samples, PlainDoubleText, ::testing::Values(
    DoubleCase{1e21, "1e+21"},                       // k = 22: exponential
    DoubleCase{1e20, "100000000000000000000"},       // k = 21: still fixed
    DoubleCase{123456789012345680000.0, "123456789012345680000"},
    DoubleCase{0.00001, "0.00001"},                  // k = -4: fixed
    DoubleCase{0.000001, "1e-6"},                    // k = -5: exponential
    DoubleCase{1.5e-7, "1.5e-7"},
    DoubleCase{-0.0, "0"},
    DoubleCase{0.0, "0"},
    DoubleCase{kNaN, "NaN"},
    DoubleCase{kInf, "Infinity"},
    DoubleCase{-kInf, "-Infinity"},
    DoubleCase{1234567.891, "1234567.891"},
    DoubleCase{0.1, "0.1"},
    DoubleCase{-2.5, "-2.5"},
    DoubleCase{100.0, "100"},
    DoubleCase{-7.0, "-7"},                          // integral in the int32 range
    DoubleCase{2147483647.0, "2147483647"},
    DoubleCase{-2147483648.0, "-2147483648"},
    DoubleCase{2147483648.0, "2147483648"},          // just outside it
    DoubleCase{-2147483649.0, "-2147483649"},
    DoubleCase{2147483646.5, "2147483646.5"},
    DoubleCase{-0.000123, "-0.000123"},
    DoubleCase{5e-324, "5e-324"},
    DoubleCase{DBL_MAX, "1.7976931348623157e+308"},
    DoubleCase{-1.25e+30, "-1.25e+30"}));

// The text reads back to the same double and matches the independent plain form.
TEST(PlainDoubleTextRoundTrip, RandomBitPatterns)
{
    // The fixed seed makes a failure repeat with the same values on each run.
    std::mt19937_64 rng(20240601);
    for (int i = 0; i < 20000; ++i) {
        // Random bits spread the values over the whole exponent range, which evenly drawn numbers
        // would not do.
        uint64_t bits = rng();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        // Infinities and NaNs also come out of random bits. A NaN is not equal even to itself, so
        // it could not pass the comparison below.
        if (!std::isfinite(v))
            continue;
        Zu_XString s;
        s.Set(v, static_cast<const char*>(nullptr));
        std::string text = Text(s);
        ASSERT_EQ(v, std::strtod(text.c_str(), nullptr)) << text;
        // With at most 17 digits the longest forms take 24 characters, as in
        // "-1.7976931348623157e+308", so 32 bytes leave room for the terminator.
        char plain[32];
        ZuPlainDoubleText(v, plain);
        ASSERT_EQ(std::string(plain), text);
    }
}

TEST(PlainDoubleTextRoundTrip, AppendUsesTheSameText)
{
    Zu_XString s("x=");
    s += 1e21;
    s += 7;
    // This is "1e+21" followed by the separately appended integer 7, not an exponent of 217.
    EXPECT_EQ("x=1e+217", Text(s));
}

// ---- integers and printf formatting ----

TEST(IntegerText, PlainForms)
{
    Zu_XString s;
    // The cast selects the integer form; a bare 0 could also convert to a null pointer.
    EXPECT_EQ("0", Text(s.Set(int32_t(0))));
    // The smallest int32 has no positive counterpart in 32 bits, so code that simply negates it
    // would overflow.
    EXPECT_EQ("-2147483648", Text(s.Set(INT32_MIN)));
    EXPECT_EQ("2147483647", Text(s.Set(INT32_MAX, static_cast<const char*>(nullptr))));
    // This value has all 32 bits set and would read as -1 if it were taken as signed.
    EXPECT_EQ("4294967295", Text(s.Set(uint32_t(4294967295u))));
    EXPECT_EQ("0", Text(s.Set(uint32_t(0))));
}

// Turns variable arguments into the va_list that Formatv takes and passes its pointer on, so that
// tests can see the null given for an empty result.
const char* Format(Zu_XString& s, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const char* data = s.Formatv(format, args);
    va_end(args);
    return data;
}

TEST(Formatv, FormatsAndMeasures)
{
    Zu_XString s;
    EXPECT_STREQ("7-ab-2.50", Format(s, "%d-%s-%.2f", 7, "ab", 2.5));
    // Longer than the fallback size: the text is measured, not cut at 1023.
    Format(s, "%3000d", 1);
    EXPECT_EQ(3000, s.GetLength());
    // The number is right-aligned, so its only digit is the last character. Finding it there
    // proves that the tail was kept.
    EXPECT_EQ('1', s.GetAt(2999));
    // An empty result empties the string and gives null.
    EXPECT_EQ(nullptr, Format(s, "%s", ""));
    EXPECT_TRUE(s.IsEmpty());
    // Puts text in first, so that the emptying done by a null format can be seen.
    s.Set("keep");
    EXPECT_EQ(nullptr, Format(s, nullptr));
    EXPECT_TRUE(s.IsEmpty());
}

// ---- fixed-point ----

struct FixedCase {
    double value;
    int digits;
    const char* text;
};

void PrintTo(const FixedCase& c, std::ostream* os)
{
    *os << c.digits << " digits, " << c.text;
}

class FixedText : public ::testing::TestWithParam<FixedCase> {};

TEST_P(FixedText, RoundsHalfUpOnDecimalDigits)
{
    const FixedCase& c = GetParam();
    // The old text must be replaced even when the digit count is refused, where the result is an
    // empty string.
    Zu_XString s("old");
    s.SetMaskFixed(c.value, c.digits);
    EXPECT_EQ(c.text, Text(s)) << c.value << " with " << c.digits;
}

// Digit counts from 0 to 20 are accepted, while -1 and 21 give an empty string. The double nearest
// 1.005 lies slightly below it, so exact binary rounding would give 1.00; working on the short
// digits 1005 gives 1.01. A negative value that rounds to nothing keeps its sign, as -0.0001 gives
// "-0.00", but negative zero does not.
INSTANTIATE_TEST_SUITE_P(Samples, FixedText, ::testing::Values(
    FixedCase{2.5, 0, "3"},
    FixedCase{2.4, 0, "2"},
    FixedCase{9.6, 0, "10"},              // carry off the front
    FixedCase{-9.6, 0, "-10"},            // the '1' goes after the sign
    FixedCase{0, 2, "0.00"},
    FixedCase{-0.0, 1, "0.0"},
    FixedCase{1e22, 2, "1e+22"},
    FixedCase{-1e22, 0, "-1e+22"},
    FixedCase{1.5, 21, ""},
    FixedCase{1.5, -1, ""},
    FixedCase{kNaN, 2, "NaN"},
    FixedCase{kInf, 2, "Infinity"},
    FixedCase{-kInf, 0, "-Infinity"},
    FixedCase{0.5, 0, "1"},
    FixedCase{-0.5, 0, "-1"},
    FixedCase{1.005, 2, "1.01"},          // the short digits are 1005: decimal rounding
    FixedCase{99.995, 2, "100.00"},
    FixedCase{123.456, 5, "123.45600"},
    FixedCase{0.000001, 3, "0.000"},
    FixedCase{-0.0001, 2, "-0.00"},
    FixedCase{1e-7, 10, "0.0000001000"},
    FixedCase{1e21, 1, "1000000000000000000000.0"},
    FixedCase{0.1, 20, "0.10000000000000001000"},  // 17 digits where 16 do not name it
    FixedCase{12345.6789, 0, "12346"}));

// ---- digit helpers ----

TEST(DoubleToShortDigits, EdgeArguments)
{
    char buf[32];
    // Neither starting value is a valid answer for zero, so the checks below prove that both were
    // written.
    int k = -7, sign = -7;
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(1, DoubleToShortDigits(buf, 32, 0.0, &k, &sign));
    // This is the zero byte, not the character '0'. One digit is reported although none can be
    // read as text, so a caller has to treat zero separately.
    EXPECT_EQ(0, buf[0]);
    EXPECT_EQ(0, buf[31]);
    EXPECT_EQ(1, k);
    EXPECT_EQ(0, sign);
    // The size is refused although 1.5 has only two digits: a double can need 17 digits, which
    // with a terminator makes 18 bytes.
    EXPECT_EQ(0, DoubleToShortDigits(buf, 17, 1.5, &k, &sign));
    EXPECT_EQ(0, DoubleToShortDigits(nullptr, 32, 1.5, &k, &sign));
    EXPECT_EQ(0, DoubleToShortDigits(buf, 32, 1.5, nullptr, &sign));
    EXPECT_EQ(0, DoubleToShortDigits(buf, 32, 1.5, &k, nullptr));
    EXPECT_EQ(0, DoubleToShortDigits(buf, 32, kInf, &k, &sign));
    EXPECT_EQ(0, DoubleToShortDigits(buf, 32, kNaN, &k, &sign));
}

TEST(DoubleToShortDigits, SamplesAndLargest)
{
    char buf[32];
    int k = 0, sign = 0;
    EXPECT_EQ(2, DoubleToShortDigits(buf, 32, -2.5, &k, &sign));
    EXPECT_STREQ("25", buf);
    // The digits stand after an implied "0.", so 25 with k = 1 means 0.25 times 10, and the minus
    // is reported only through sign.
    EXPECT_EQ(1, k);
    EXPECT_EQ(1, sign);
    EXPECT_EQ(4, DoubleToShortDigits(buf, 32, 1.005, &k, &sign));
    EXPECT_STREQ("1005", buf);
    // The next double of the largest is infinite: its lower neighbour gives the spacing.
    int n = DoubleToShortDigits(buf, 32, DBL_MAX, &k, &sign);
    EXPECT_GE(n, 16);
    EXPECT_EQ(309, k);
    // Reading the digits as 0.ddd with exponent 309 rebuilds the value in the same form in which k
    // is given.
    EXPECT_EQ(DBL_MAX, std::strtod((std::string("0.") + buf + "e309").c_str(), nullptr));
}

// 16 or 17 digits that still name the double.
TEST(DoubleToShortDigits, RandomRoundTrip)
{
    std::mt19937_64 rng(77);
    char buf[32];
    for (int i = 0; i < 20000; ++i) {
        uint64_t bits = rng();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        // Zero is left out because its buffer holds no digit characters to parse back.
        if (!std::isfinite(v) || v == 0)
            continue;
        int k = 0, sign = 0;
        int n = DoubleToShortDigits(buf, 32, v, &k, &sign);
        ASSERT_GE(n, 1);
        ASSERT_LE(n, 17);
        ASSERT_EQ(size_t(n), std::strlen(buf));
        // Rebuilds the number from its three parts: -2.5 with digits "25", k = 1 and sign = 1
        // becomes "-0.25e1".
        std::string text = std::string(sign ? "-0." : "0.") + buf + "e" + std::to_string(k);
        ASSERT_EQ(v, std::strtod(text.c_str(), nullptr)) << text;
    }
}

struct RoundUpCase {
    const char* before;
    int pos;
    const char* after;
    int carry;
};

TEST(RoundUpDigits, CarriesOverDigitsAndPassesMarks)
{
    // Adding starts at pos and moves left: in "129" the 9 turns to 0 and the 2 to 3. A return of 1
    // means that the carry left the front, so the caller still has to put in a leading '1'. With
    // pos -1 there is no digit to raise and the carry comes straight back.
    const RoundUpCase cases[] = {
        {"-9.9", 3, "-0.0", 1},    // carry off the front, sign and point passed over
        {"129", 2, "130", 0},
        {"1,999", 4, "2,000", 0},  // separator passed over
        {"8", 0, "9", 0},
        {"999", 1, "009", 1},      // digits right of pos untouched
        {"45", -1, "45", 1},
    };
    for (const RoundUpCase& c : cases) {
        char buf[16];
        // The digits are changed in place, so each case works on a writable copy and not on the
        // string literal.
        std::strcpy(buf, c.before);
        EXPECT_EQ(c.carry, RoundUpDigits(buf, c.pos)) << c.before;
        EXPECT_STREQ(c.after, buf) << c.before;
    }
}

// ---- locale forms ----

struct LocaleCase {
    const char* locale;
    double value;
    const char* text;
};

void PrintTo(const LocaleCase& c, std::ostream* os)
{
    *os << c.locale << " " << c.value;
}

class LocaleDoubleText : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleDoubleText, GroupsWithTheLocaleMarks)
{
    const LocaleCase& c = GetParam();
    // The check runs per case, so a missing locale skips only its own rows.
    REQUIRE_LOCALE(c.locale);
    Zu_XString s;
    s.Set(c.value, c.locale);
    EXPECT_EQ(c.text, Text(s)) << c.locale << " " << c.value;
}

// Only the integer part is grouped, counted from the right: en_IN splits 12345678 into 678, 45, 23
// and 1. Exponential text gets the decimal mark but no grouping. Separators can take several
// bytes. Their literals are split because a hex escape has no length limit and would swallow the
// digits that follow.
INSTANTIATE_TEST_SUITE_P(Samples, LocaleDoubleText, ::testing::Values(
    LocaleCase{"en_US", 1234567.891, "1,234,567.891"},
    LocaleCase{"en_US", 123.0, "123"},                       // not longer than one group
    LocaleCase{"en_US", -1234.5, "-1,234.5"},
    LocaleCase{"de_DE", 1234567.891, "1.234.567,891"},
    LocaleCase{"de_DE", 0.5, "0,5"},
    LocaleCase{"de_DE", 1.5e-7, "1,5e-7"},
    LocaleCase{"de_DE", 1e21, "1e+21"},
    LocaleCase{"en_IN", 12345678.0, "1,23,45,678"},          // 3, then 2 repeated
    LocaleCase{"ko_KR", 1234567.5, "1,234,567.5"},
    LocaleCase{"ja_JP", 1e20, "100,000,000,000,000,000,000"}, // one size, repeated
    LocaleCase{"fr_FR", 1234567.891, "1\xE2\x80\xAF" "234\xE2\x80\xAF" "567,891"},  // whole separator
    LocaleCase{"de_CH", 1234567.25, "1\xE2\x80\x99" "234\xE2\x80\x99" "567.25"},
    LocaleCase{"ar_SA", 1234567.5, "1234567.5"},             // no grouping
    LocaleCase{"C", 1234.5, "1234.5"}));

TEST(LocaleIntegerText, FirstGroupSizeOnly)
{
    REQUIRE_LOCALE("en_US");
    REQUIRE_LOCALE("en_IN");
    Zu_XString s;
    EXPECT_EQ("1,234,567", Text(s.Set(int32_t(1234567), "en_US")));
    EXPECT_EQ("-1,234,567", Text(s.Set(int32_t(-1234567), "en_US")));
    EXPECT_EQ("-2,147,483,648", Text(s.Set(INT32_MIN, "en_US")));
    EXPECT_EQ("999", Text(s.Set(int32_t(999), "en_US")));
    // The integer form repeats the first group size, 3, where the double form of the same number
    // gives "1,23,45,678" for this locale.
    EXPECT_EQ("12,345,678", Text(s.Set(int32_t(12345678), "en_IN")));
}

TEST(LocaleIntegerText, UnknownAndPortableLocales)
{
    Zu_XString s;
    // No row: the default conventions, no grouping; the sign is kept.
    EXPECT_EQ("-5", Text(s.Set(int32_t(-5), "xx_XX")));
    EXPECT_EQ("1234567", Text(s.Set(int32_t(1234567), "xx_XX")));
    REQUIRE_LOCALE("de_DE");
    // "C" keeps the conventions record as the last switch left it.
    zu_setlocale(ZU_LC_NUMERIC, "de_DE");
    // The German point shows up under the name "C", so this result depends on the switch made just
    // above.
    EXPECT_EQ("1.234", Text(s.Set(int32_t(1234), "C")));
}

TEST(LocaleFixedText, MarksGroupingAndCarry)
{
    REQUIRE_LOCALE("en_US");
    REQUIRE_LOCALE("de_DE");
    Zu_XString s;
    EXPECT_EQ("1,234,567.89", Text(s.SetMaskFixedLocale(1234567.891, 2, "en_US")));
    EXPECT_EQ("1.234.567,89", Text(s.SetMaskFixedLocale(1234567.891, 2, "de_DE")));
    EXPECT_EQ("0,50", Text(s.SetMaskFixedLocale(0.5, 2, "de_DE")));
    // The carry adds a digit before grouping: "1,000,000", not "1000,000".
    EXPECT_EQ("-1,000,000", Text(s.SetMaskFixedLocale(-999999.5, 0, "en_US")));
    EXPECT_EQ("-5.00", Text(s.SetMaskFixedLocale(-5, 2, "xx_XX")));
    // The limit of 20 fraction digits holds for the locale form too, again with an empty result.
    EXPECT_EQ("", Text(s.SetMaskFixedLocale(1, 21, "en_US")));
}

// The numeric category ends in the user's default, whatever the formatting locale was.
TEST(LocaleNumberText, RestoresTheUserDefault)
{
    REQUIRE_LOCALE("de_DE");
    // Read before any formatting, since it is what the final comparison is measured against.
    Zu_XString before = zu_setlocale(ZU_LC_NUMERIC, nullptr);
    Zu_XString s;
    s.Set(1.5, "de_DE");
    EXPECT_EQ("1,5", Text(s));
    EXPECT_EQ(Text(before), Text(zu_setlocale(ZU_LC_NUMERIC, nullptr)));
}

// Locale state is per thread: two threads formatting with different locales do not mix marks.
TEST(LocaleNumberText, ThreadsKeepTheirOwnLocale)
{
    // Both checks come before the thread starts: a skip returns at once, and destroying a thread
    // that has not been joined ends the program.
    REQUIRE_LOCALE("de_DE");
    REQUIRE_LOCALE("en_US");
    // A plain bool is enough because the worker alone writes it and the main thread reads it only
    // after the join.
    bool otherOk = true;
    std::thread other([&otherOk] {
        Zu_XString s;
        for (int i = 0; i < 300; ++i)
            otherOk = otherOk && Text(s.Set(1234.5, "de_DE")) == "1.234,5";
    });
    bool mainOk = true;
    Zu_XString s;
    // Repeated so that the two threads have a chance to overlap. After the first mismatch the &&
    // stops further formatting, and the flag stays false.
    for (int i = 0; i < 300; ++i)
        mainOk = mainOk && Text(s.Set(1234.5, "en_US")) == "1,234.5";
    other.join();
    EXPECT_TRUE(mainOk);
    EXPECT_TRUE(otherOk);
}

}  // namespace
