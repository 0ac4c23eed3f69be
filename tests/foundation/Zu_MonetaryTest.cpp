// Tests of the strfmon conversion for doubles and decimals: the conversion grammar, alignment,
// grouping, rounding, the locale's placements, and buffers never overrun.
#include "foundation/Zu_Monetary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "foundation/Zu_Locale.h"
#include "value/Zu_Decimal.h"

namespace {

// Runs doubles and decimals through the monetary formatter and compares the whole text it gives,
// with "(failed)" standing for a negative return. The parameterized cases go through Fmon, which
// names the locale per call, and most decimal cases through Decfmon. Later tests call the
// formatter directly: with short buffers filled with 'X' so that stray writes show, under a
// switched thread locale, and with a conversion already parsed. The locale test changes state that
// outlives it, so it saves the setting first and restores it before comparing.
std::string Fmon(const char* locale, const char* format, double value)
{
    char buf[256];
    int n = zu_strfmon_l(buf, sizeof buf, locale, format, value);
    // The string is built from the returned count, not up to the terminator, so a count that
    // disagrees with the text fails the comparison. The sign is tested before the cast because a
    // negative count would become a huge size.
    return n < 0 ? "(failed)" : std::string(buf, size_t(n));
}

std::string Decfmon(const char* locale, const char* format, const char* decimal)
{
    char buf[256];
    // The amount arrives as text and never passes through a double, so 1234.565 stays an exact tie
    // for the rounding.
    Zu_Decimal d(decimal);
    int n = zu_decfmon_l(buf, sizeof buf, locale, format, d.GetValue());
    return n < 0 ? "(failed)" : std::string(buf, size_t(n));
}

struct MonCase {
    const char* locale;
    const char* format;
    double value;
    const char* text;
};

class Strfmon : public ::testing::TestWithParam<MonCase> {};

TEST_P(Strfmon, FormatsTheAmount)
{
    const MonCase& c = GetParam();
    // Fmon returns a std::string, so this compares characters and not pointers.
    EXPECT_EQ(c.text, Fmon(c.locale, c.format, c.value)) << c.format << " " << c.value;
}

// Widths count the whole text: "$1.50" has 5 characters, so %11n puts 6 blanks before it. A left
// precision counts digits: #5 with 12.5 leaves 3 places to fill, or 4 when grouping is on, because
// 12,345 would need a separator too. Rounding can carry into a new digit, as 0.999 gives "$1.00".
INSTANTIATE_TEST_SUITE_P(Zu_Monetary, Strfmon, ::testing::Values(
    MonCase{"en_US", "%n", 1234.567, "$1,234.57"},
    MonCase{"en_US", "%n", -1234.567, "-$1,234.57"},
    MonCase{"en_US", "%i", 1234.567, "USD 1,234.57"},
    MonCase{"en_US", "%(n", -1234.567, "($1,234.57)"},
    MonCase{"en_US", "%!n", 1234.567, "1,234.57"},
    MonCase{"en_US", "%^n", 1234.567, "$1234.57"},
    MonCase{"en_US", "%11n", 1.5, "      $1.50"},
    MonCase{"en_US", "%-11n|", 1.5, "$1.50      |"},
    MonCase{"en_US", "%^#5n", 12.5, " $   12.50"},  // one blank lines it up with the negative
    MonCase{"en_US", "%^#5n", -12.5, "-$   12.50"},
    MonCase{"en_US", "%=*^#5n", 12.5, " $***12.50"},
    MonCase{"en_US", "%#5n", 12.5, " $    12.50"},  // the left precision grows by a separator
    MonCase{"en_US", "%.0n", 2.5, "$3"},
    MonCase{"en_US", "%n", 0.999, "$1.00"},
    MonCase{"en_US", "%n", 0, "$0.00"},
    MonCase{"en_US", "100%% = %n", 1, "100% = $1.00"},
    // Beyond 32 bits and beyond nine fraction digits the digits stay right.
    MonCase{"en_US", "%.1n", 2147483648.5, "$2,147,483,648.5"},
    MonCase{"en_US", "%n", 1e20, "$100,000,000,000,000,000,000.00"},
    MonCase{"en_US", "%.15n", 0.1, "$0.100000000000000"},
    MonCase{"de_DE", "%n", -1234.5, "-1.234,50 \xE2\x82\xAC"},
    // Bad conversions and amounts.
    MonCase{"en_US", "%+(n", 1, "(failed)"},
    MonCase{"en_US", "%(+n", 1, "(failed)"},
    MonCase{"en_US", "%#n", 1, "(failed)"},
    MonCase{"en_US", "%.n", 1, "(failed)"},
    MonCase{"en_US", "%q", 1, "(failed)"},
    MonCase{"en_US", "%=", 1, "(failed)"},
    MonCase{"en_US", "%99999n", 1, "(failed)"},
    MonCase{"en_US", "%n", NAN, "(failed)"},
    MonCase{"en_US", "%n", INFINITY, "(failed)"}));

TEST(Zu_Monetary, DecimalsUseTheirOwnDigits)
{
    // One decimal serves the whole format, so both conversions print the same 123.
    EXPECT_EQ("$123.00 $123.00", Decfmon("en_US", "%n %n", "123"));
    EXPECT_EQ("$0.00", Decfmon("en_US", "%n", "0"));
    EXPECT_EQ("$1,234.57", Decfmon("en_US", "%n", "1234.565"));  // half up, exactly
    // Half up goes by magnitude: -0.005 moves away from zero to -0.01.
    EXPECT_EQ("-$0.01", Decfmon("en_US", "%n", "-0.005"));
    EXPECT_EQ("$1,000,000,000,000,000,000,000,000,000,000.00", Decfmon("en_US", "%n", "1e30"));
    EXPECT_EQ("$12.3400", Decfmon("en_US", "%.4n", "12.34"));
    EXPECT_EQ("(failed)", Decfmon("en_US", "%n", "NaN"));
    EXPECT_EQ("(failed)", Decfmon("en_US", "%n", "1e40"));  // an infinity

    Zu_Decimal d("1234.5");
    // The member takes the format first and the locale second, the reverse of the functions above,
    // and reports failure as an empty string.
    EXPECT_EQ("$1,234.50", std::string(d.ToCurrencyString("%n", "en_US")));
    EXPECT_EQ("1.234,50 \xE2\x82\xAC", std::string(d.ToCurrencyString("%n", "de_DE")));
    EXPECT_EQ("", std::string(d.ToCurrencyString("%200n", "en_US")));  // more than the 126 bytes
    EXPECT_EQ("", std::string(d.ToCurrencyString("%q", "en_US")));
}

TEST(Zu_Monetary, NothingIsWrittenPastTheBuffer)
{
    char buf[32];
    std::memset(buf, 'X', sizeof buf);
    EXPECT_EQ(-1, zu_strfmon_l(buf, 5, "en_US", "%n", 1234.5));
    EXPECT_EQ(-1, zu_strfmon_l(buf, 9, "en_US", "%n", 1234.5));  // no room for the terminator
    // "$1,234.50" has 9 characters, so 10 bytes are the least that fit. The return value leaves
    // out the terminator.
    EXPECT_EQ(9, zu_strfmon_l(buf, 10, "en_US", "%n", 1234.5));
    EXPECT_STREQ("$1,234.50", buf);
    // The two refused calls above had smaller limits, so this loop covers them as well.
    for (size_t i = 10; i < sizeof buf; ++i)
        EXPECT_EQ('X', buf[i]) << i;
    // Literal text obeys the limit too: four characters do not fit in three bytes.
    EXPECT_EQ(-1, zu_strfmon_l(buf, 3, "en_US", "abcd", 0.0));
    EXPECT_EQ('X', buf[10]);
    EXPECT_EQ(-1, zu_strfmon_l(nullptr, 10, "en_US", "%n", 1.0));
    EXPECT_EQ(-1, zu_strfmon_l(buf, 10, "en_US", nullptr, 1.0));
}

TEST(Zu_Monetary, TheThreadsConventionsStayAsTheyWere)
{
    Zu_XString kept = zu_setlocale(ZU_LC_MONETARY, nullptr);
    zu_setlocale(ZU_LC_MONETARY, "de_DE");
    EXPECT_EQ("$1.00", Fmon("en_US", "%n", 1));
    // The call above used en_US, yet the thread still sees the euro sign of de_DE.
    EXPECT_STREQ("\xE2\x82\xAC", zu_localeconv()->currency_symbol);
    char buf[64];
    // Without a locale argument the thread's conventions apply, and here each conversion takes its
    // own amount.
    int n = zu_strfmon(buf, sizeof buf, "%n|%n", 1.5, -2.0);
    Zu_Decimal d("7");
    char dec[64];
    int m = zu_decfmon(dec, sizeof dec, "%!n", d.GetValue());
    zu_setlocale(ZU_LC_MONETARY, kept);
    // A failed call gives a negative count, replaced by zero so that the cast cannot ask for a
    // huge string.
    EXPECT_EQ("1,50 \xE2\x82\xAC|-2,00 \xE2\x82\xAC", std::string(buf, size_t(n > 0 ? n : 0)));
    EXPECT_EQ("7,00", std::string(dec, size_t(m > 0 ? m : 0)));
}

TEST(Zu_Monetary, OneAmountWithAParsedConversion)
{
    lconv lc;
    ZuLocaleConvOf("en_US", &lc);
    char buf[32];
    std::memset(buf, 'X', sizeof buf);
    // Asks for '0' as fill, six digits on the left and one fraction digit. -1234.56 rounds to
    // 1234.6, is filled to 001234.6 and grouped to 001,234.6; with sign and symbol that makes 11
    // characters.
    _ZU_MON_CONV_INFO conv = {ZU_MON_GROUP | ZU_MON_SYMBOL, '0', -1, 6, 1};
    EXPECT_EQ(11, zu_dbltomon(buf, sizeof buf, -1234.56, &conv, &lc));
    EXPECT_EQ("-$001,234.6", std::string(buf, 11));
    EXPECT_EQ('X', buf[11]);  // not terminated
    EXPECT_EQ(8, zu_dbltomon(buf, sizeof buf, 1.5, nullptr, &lc));  // every flag: international
    EXPECT_EQ("USD 1.50", std::string(buf, 8));
    EXPECT_EQ(-1, zu_dbltomon(buf, 4, 1.5, nullptr, &lc));
    Zu_Decimal d("-3.25");
    EXPECT_EQ(10, zu_dectomon(buf, sizeof buf, d.GetValue(), nullptr, &lc));  // with parentheses
    EXPECT_EQ("(USD 3.25)", std::string(buf, 10));
    // The base is the first argument: 10 cubed is 1000, and 2 to the power -2 is 0.25.
    EXPECT_DOUBLE_EQ(1000.0, zu_pow10i(10, 3));
    EXPECT_DOUBLE_EQ(0.25, zu_pow10i(2, -2));
    EXPECT_DOUBLE_EQ(1.0, zu_pow10i(10, 0));
}

}  // namespace
