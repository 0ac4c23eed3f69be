// Tests of the masked text members: numbers and money laid out from their plain text, with and
// without a locale's conventions, exponential text and date masks.
#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <string>

#include "foundation/Zu_Locale.h"
#include "foundation/Zu_XString.h"

namespace {

// The masked members get a plain number text together with its value, and the tests compare the
// finished layout. Layout without a locale comes first, then locale rules fed from conventions
// built by hand, then currency under named locales, which switches the monetary locale and puts it
// back. Exponent and date masks follow. Output strings are reused between calls in several tests,
// so each call must replace the earlier text completely.
std::string Str(const Zu_XString& s) { return std::string(s.GetDataPtr() ? s.GetDataPtr() : "", size_t(s.GetLength())); }

// Text and value are separate because they serve different ends: the digits come from the text and
// the sign from the value, so "5" with -5 gives "-5". The five integers stand in the order in
// which SetMaskNumber takes them.
struct NumberCase {
    const char* text;
    double value;
    int groupSize, intFlag, maxFrac, minInt, minFrac;
    const char* result;
};

class MaskNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(MaskNumber, LaysOutTheDigits)
{
    const NumberCase& c = GetParam();
    // The old text must be gone afterwards, also in the cases that lay out to nothing.
    Zu_XString out("old");
    out.SetMaskNumber(Zu_XString(c.text), c.value, c.groupSize, c.intFlag, c.maxFrac, c.minInt, c.minFrac);
    EXPECT_EQ(c.result, Str(out)) << c.text;
}

// Groups are counted from the point leftwards: with size 2, 1234567 becomes 1,23,45,67. The
// minimum counts pad with zeros, so 12.5 with 4 and 3 gives 0012.500. Without a minimum a leading
// zero is dropped, which turns 0.5 into .5 and 0 into empty text. A text with an exponent passes
// through unchanged.
INSTANTIATE_TEST_SUITE_P(Zu_XString, MaskNumber, ::testing::Values(
    NumberCase{"-1234.5678", -1234.5678, 3, 1, 2, 0, 0, "-1,234.56"},  // cut, not rounded
    NumberCase{"0.5", 0.5, 3, 1, 2, 0, 0, ".5"},
    NumberCase{"0.5", 0.5, 3, 1, 2, 1, 0, "0.5"},
    NumberCase{"0", 0, 3, 1, 2, 0, 0, ""},
    NumberCase{"-0.001", -0.001, 3, 1, 2, 1, 2, "0.00"},  // reads as zero: no sign
    NumberCase{"12.5", 12.5, 0, 1, 3, 4, 3, "0012.500"},
    NumberCase{"1.5e+21", 1.5e21, 3, 1, 2, 0, 0, "1.5e+21"},
    NumberCase{"1234567.1", 1234567.1, 2, 1, 0, 0, 0, "1,23,45,67"},
    NumberCase{"1234567.25", 1234567.25, 3, 0, 2, 0, 0, ".25"},  // no integer part
    NumberCase{"1234", 1234, -3, -1, 2, 0, 0, "1234"},           // a negative group size: none
    // A text without its sign keeps all of its digits.
    NumberCase{"5", -5, 3, 1, 2, 0, 0, "-5"},
    NumberCase{"", 0, 3, 1, 2, 0, 0, ""},
    NumberCase{"7", 7, 3, 1, 2, 0, 2, "7.00"}));

TEST(Zu_XStringMask, HugeDigitCountsAreBounded)
{
    Zu_XString out;
    out.SetMaskNumber(Zu_XString("1.5"), 1.5, 3, 1, INT_MAX, INT_MAX, INT_MAX);
    // Each side is padded with 1024 zeros at most, around the digit 1, the point and the digit 5.
    EXPECT_EQ(1024 + 1 + 1 + 1 + 1024, out.GetLength());
    out.SetMaskNumber(out, 1.5, 0, 1, 1, 0, 0);  // the text may be the string itself
    // The integer part keeps its 1025 digits, and a maximum of one fraction digit leaves the point
    // and the 5.
    EXPECT_EQ(1024 + 1 + 2, out.GetLength());
    out.SetMaskExponent(Zu_XString(), 1.0 / 3.0, INT_MAX);
    // The parts are the digit 3, the point, at most 340 further digits and "e-01".
    EXPECT_EQ(1 + 1 + 340 + 4, out.GetLength());
    out.SetMaskDate(Zu_XString(std::string(5000, 'y').c_str()), 0);
    EXPECT_EQ(1024, out.GetLength());
}

TEST(Zu_XStringMask, CurrencyPutsSignAndSymbolInFront)
{
    Zu_XString out;
    // The minimum of two fraction digits adds ".00", and the symbol goes in front of the finished
    // number, so the sign stands behind it.
    out.SetMaskCurrency(Zu_XString("-5"), -5, 3, 1, 2, 1, 2, ",", ".", "$");
    EXPECT_EQ("$-5.00", Str(out));
    out.SetMaskCurrency(Zu_XString("0"), 0, 3, 1, 2, 1, 2, ",", ".", "$");
    EXPECT_EQ("$0.00", Str(out));
    out.SetMaskCurrency(Zu_XString("1234.5"), 1234.5, 3, 1, 2, 1, 2, "", ".", "\xE2\x82\xAC");
    EXPECT_EQ("\xE2\x82\xAC" "1234.50", Str(out));  // an empty separator adds nothing
    out.SetMaskCurrency(Zu_XString("0"), 0, 3, 1, 2, 0, 0, ",", ".", "$");
    EXPECT_EQ("", Str(out));  // nothing to show: no symbol either
}

// Conventions built by hand, so the layout rules are tested apart from the system's locale data.
lconv Conventions(const char* grouping, const char* sep, const char* point, char signPosn, char sepBySpace)
{
    // Starting from a copy of the current conventions gives the fields not set below usable
    // values. The strings are borrowed, so what the caller passes must outlive the use of the
    // result.
    lconv c = *zu_localeconv();
    c.grouping = const_cast<char*>(grouping);
    c.thousands_sep = const_cast<char*>(sep);
    c.decimal_point = const_cast<char*>(point);
    c.negative_sign = const_cast<char*>("-");
    c.n_sign_posn = signPosn;
    c.n_sep_by_space = sepBySpace;
    return c;
}

struct LocNumberCase {
    const char* grouping;
    const char* sep;
    char signPosn;
    char sepBySpace;
    const char* text;
    double value;
    const char* result;
};

class MaskNumberLoc : public ::testing::TestWithParam<LocNumberCase> {};

TEST_P(MaskNumberLoc, GroupsAndPlacesTheSign)
{
    const LocNumberCase& c = GetParam();
    // The decimal point is a comma throughout. The cases that use a comma as separator too have no
    // fraction, so their results stay unambiguous.
    lconv conv = Conventions(c.grouping, c.sep, ",", c.signPosn, c.sepBySpace);
    Zu_XString out;
    out.SetMaskNumberLoc(&conv, Zu_XString(c.text), c.value, 1, 1, 2, 1, 0);
    EXPECT_EQ(c.result, Str(out)) << c.text << " " << int(c.signPosn);
}

// Each grouping byte is the size of one group, starting next to the point. The sign position picks
// parentheses for 0, in front for 1 and 3, behind for 2 and 4, and no sign for CHAR_MAX. A space
// of 1 separates sign and number, as in "1,234 -", but adds nothing inside parentheses.
INSTANTIATE_TEST_SUITE_P(Zu_XString, MaskNumberLoc, ::testing::Values(
    LocNumberCase{"\3\2", ",", 1, 0, "12345678", 12345678, "123,45,678"},  // sizes 3, 2, cycling
    LocNumberCase{"\3", ".", 1, 0, "-1234.5", -1234.5, "-1.234,5"},
    LocNumberCase{"\3\x7f", ".", 1, 0, "1234567", 1234567, "1234.567"},    // 127 ends grouping
    LocNumberCase{"\xff", ".", 1, 0, "1234567", 1234567, "1234567"},
    LocNumberCase{"", ".", 1, 0, "1234567", 1234567, "1234567"},
    LocNumberCase{"\3", "\xE2\x80\xAF", 1, 0, "1234", 1234, "1\xE2\x80\xAF" "234"},  // a whole character
    LocNumberCase{"\3", ",", 0, 1, "-1234", -1234, "(1,234)"},
    LocNumberCase{"\3", ",", 2, 1, "-1234", -1234, "1,234 -"},
    LocNumberCase{"\3", ",", 4, 0, "-1234", -1234, "1,234-"},
    LocNumberCase{"\3", ",", 3, 1, "-1234", -1234, "- 1,234"},
    LocNumberCase{"\3", ",", CHAR_MAX, 0, "-1234", -1234, "1,234"},
    LocNumberCase{"\3", ",", 1, 0, "1.5e+21", 1.5e21, "1.5e+21"}));

struct LocCurrencyCase {
    const char* locale;
    int international;
    const char* text;
    double value;
    int maxFrac;
    const char* result;
};

class MaskCurrencyLoc : public ::testing::TestWithParam<LocCurrencyCase> {};

TEST_P(MaskCurrencyLoc, PlacesSymbolAndSignByTheLocale)
{
    const LocCurrencyCase& c = GetParam();
    // The name in force is asked for before the switch, since afterwards it could no longer be
    // found out.
    Zu_XString kept = zu_setlocale(ZU_LC_MONETARY, nullptr);
    zu_setlocale(ZU_LC_MONETARY, c.locale);
    Zu_XString out;
    // With null conventions the layout follows the monetary locale set just above.
    out.SetMaskCurrencyLoc(nullptr, c.international, Zu_XString(c.text), c.value, 1, 1, c.maxFrac, 1, 0,
                           nullptr, nullptr, nullptr);
    // The text is finished by now, so the locale goes back before anything else can depend on it.
    zu_setlocale(ZU_LC_MONETARY, kept);
    EXPECT_EQ(c.result, Str(out)) << c.locale << " " << c.text;
}

// The locale's two fraction digits win over the maximum of 3: 1234.5 is filled up to .50 and
// 1234.5678 is cut to .56. A maximum of 0 removes the fraction, and a number without one gets none
// added.
INSTANTIATE_TEST_SUITE_P(Zu_XString, MaskCurrencyLoc, ::testing::Values(
    LocCurrencyCase{"en_US", 0, "-1234.5", -1234.5, 3, "-$1,234.50"},
    LocCurrencyCase{"en_US", 0, "1234.5", 1234.5, 3, "$1,234.50"},
    LocCurrencyCase{"en_US", 1, "1234.5", 1234.5, 3, "USD 1,234.50"},
    LocCurrencyCase{"de_DE", 0, "-1234.5", -1234.5, 3, "-1.234,50 \xE2\x82\xAC"},
    LocCurrencyCase{"en_US", 0, "1234.5678", 1234.5678, 3, "$1,234.56"},  // the locale's digits, cut
    LocCurrencyCase{"en_US", 0, "1234.5678", 1234.5678, 0, "$1,234"},
    LocCurrencyCase{"en_US", 0, "1234", 1234, 3, "$1,234"}));             // no fraction to write

TEST(Zu_XStringMask, CurrencyWithoutSignPositionIsTheNumberAlone)
{
    lconv conv = Conventions("", "", ".", CHAR_MAX, 0);
    // CHAR_MAX marks a convention as unspecified. Conventions sets the position for negative
    // values, so the one for positive values has to be set here.
    conv.p_sign_posn = CHAR_MAX;
    conv.frac_digits = CHAR_MAX;
    conv.mon_decimal_point = const_cast<char*>(".");
    Zu_XString out;
    out.SetMaskCurrencyLoc(&conv, 0, Zu_XString("1234.5"), 1234.5, 1, 1, 3, 1, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ("1234.5", Str(out));
}

TEST(Zu_XStringMask, Exponent)
{
    Zu_XString out;
    EXPECT_EQ("1.23e+04", Str(out.SetMaskExponent(Zu_XString(), 12345.678, 2)));
    // A digit count of -1 writes as many digits as the value needs, and 0 below drops the point
    // too.
    EXPECT_EQ("1.2345678e+04", Str(out.SetMaskExponent(Zu_XString(), 12345.678, -1)));
    EXPECT_EQ("-2e-03", Str(out.SetMaskExponent(Zu_XString(), -0.002, 0)));
}

// The value counts milliseconds from the start of 1970, so 5 * 86400000 lies five days after that
// Thursday.
struct DateCase {
    const char* mask;
    double value;
    const char* result;
};

class MaskDate : public ::testing::TestWithParam<DateCase> {};

TEST_P(MaskDate, ReplacesRunsOfPatternLetters)
{
    const DateCase& c = GetParam();
    Zu_XString out;
    EXPECT_EQ(c.result, Str(out.SetMaskDate(Zu_XString(c.mask), c.value))) << c.mask;
    EXPECT_EQ(c.result, Str(out.SetMaskDateLoc(nullptr, Zu_XString(c.mask), c.value))) << c.mask;
}

// The large value is 2009-02-13 23:31:30. A run of y keeps that many trailing digits of the year,
// so yyy gives 009. Runs of three H, m or s produce nothing, and the blanks between them remain.
// Both h and H count to 23.
INSTANTIATE_TEST_SUITE_P(Zu_XString, MaskDate, ::testing::Values(
    DateCase{"yyyy-MM-dd HH:mm:ss", 0, "1970-01-01 00:00:00"},
    DateCase{"MMM d, yyyy", 0, "January 1, 1970"},
    DateCase{"dddd", 0, "Thursday"},
    DateCase{"ddd", 5 * 86400000.0, "Tuesday"},  // names are never cut short
    DateCase{"MMMMMMMMMM", 0, "000January"},
    DateCase{"yy/M/d h:m:s Q", 1234567890123.0, "09/2/13 23:31:30 Q"},
    DateCase{"yyy HHH mmm sss", 1234567890123.0, "009   "},
    DateCase{"", 0, ""}));

}  // namespace
