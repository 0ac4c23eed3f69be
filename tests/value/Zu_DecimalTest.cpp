// Zu_DecimalTest: text in and out, the five operations with carries and rounding, special values,
// comparison, conversions, and exact checks against 128-bit integer arithmetic.
#include "value/Zu_Decimal.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "value/Zu_Variant.h"

namespace {

// The characters are copied into a std::string so that EXPECT_EQ compares contents rather than
// pointers, and the result does not depend on how long the value returned by ToString lives.
std::string Text(const Zu_Decimal& d) { return std::string((const char*)d.ToString()); }

// The length is n, not always 32: callers also ask for 31, 33 and 39. A negative n would become a
// huge size_t, and the string constructor would throw.
std::string Digits32(int n, char c) { return std::string(size_t(n), c); }

// The record, for checks of the stored form.
struct Record {
    // 0 for a finite number, otherwise ZU_DECIMAL_NAN or ZU_DECIMAL_INFINITY.
    uint16_t status;
    // 1 or -1 for non-zero numbers, 0 for zero and NaN. An infinity keeps the sign of the value
    // that overflowed.
    int16_t sign;
    // Count of four-digit groups before the decimal point. A negative count stands for zero groups
    // between the point and the first stored group: 0.00001234 is 0000 1234 after the point, so it
    // has intg -1 and the single group 1234.
    int16_t intg;
    // The significant groups, most significant first, without zero groups at either end. 123.45
    // gives 123 and 4500, because a fraction is padded on the right to four digits.
    std::vector<uint16_t> groups;
};

// Checks the whole record, not just its value, so two representations of the same number are told
// apart. The argument `what` labels the failing case.
void ExpectRecord(const Zu_Decimal& d, const Record& r, const std::string& what)
{
    const _ZUDECIMAL& v = d.GetValue();
    EXPECT_EQ(r.status, v.status) << what;
    EXPECT_EQ(r.sign, v.sign) << what;
    EXPECT_EQ(r.intg, v.intg) << what;
    // This has to be an ASSERT: with a larger total, the loop below would index past the end of
    // r.groups. It leaves this helper only; the calling test carries on with its next record.
    ASSERT_EQ(int(r.groups.size()), v.total) << what;
    // The loop runs over the full array, past v.total, so unused groups must be zero. The memcmp
    // checks in later tests need this, since they compare whole records.
    for (int k = 0; k < ZU_DECIMAL_GROUPS; ++k)
        EXPECT_EQ(k < v.total ? r.groups[size_t(k)] : 0, v.digits[k]) << what << " group " << k;
}

// Builds the decimal text by hand because std::to_string has no overload for __int128.
std::string Int128Text(__int128 v)
{
    // The digit loop below produces nothing for zero, so zero is answered here.
    if (v == 0)
        return "0";
    bool neg = v < 0;
    // Negating the lowest __int128 would overflow, so 1 is added first and given back after the
    // change to unsigned: -5 becomes -(-4) = 4, then 5.
    unsigned __int128 m = neg ? (unsigned __int128)(-(v + 1)) + 1 : (unsigned __int128)v;
    std::string s;
    while (m) {
        // Division by ten yields the lowest digit first, so each new digit goes in front.
        s.insert(s.begin(), char('0' + int(m % 10)));
        m /= 10;
    }
    return neg ? "-" + s : s;
}

}  // namespace

// ---- text ----

struct ParseCase {
    const char* text;
    // The normal form, which may differ from the input: no plus sign, no needless zeros, no
    // exponent.
    const char* printed;
};

// One test body serves the Plain, Exponent and Limits tables below; a new case needs just a row in
// one of them.
class DecimalParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(DecimalParse, ReadsAndWritesBack)
{
    const ParseCase& c = GetParam();
    Zu_Decimal d(c.text);
    EXPECT_EQ(c.printed, Text(d)) << "'" << c.text << "'";
}

// Reading stops at the first character that cannot continue the number, and what came before
// counts: "12abc" is 12 and "42 trailing" is 42. A lone point still reads as zero, while a lone
// sign, in the Limits table, is NaN.
INSTANTIATE_TEST_SUITE_P(Plain, DecimalParse, ::testing::Values(
    ParseCase{"123.45", "123.45"},
    ParseCase{"-0012", "-12"},
    ParseCase{"  +7", "7"},
    ParseCase{"\t\r\n 42 trailing", "42"},
    ParseCase{"- 3", "-3"},                       // blanks may follow the sign
    ParseCase{"0", "0"},
    ParseCase{"-0", "0"},                          // zero has no sign
    ParseCase{"0.5", "0.5"},
    ParseCase{".25", "0.25"},
    ParseCase{"5.", "5"},
    ParseCase{".", "0"},
    ParseCase{"000.000", "0"},
    ParseCase{"10000", "10000"},
    ParseCase{"100000000.00010000", "100000000.0001"},
    ParseCase{"0.00001234", "0.00001234"},
    ParseCase{"12abc", "12"}));

// An exponent that is not a multiple of four shifts digits across groups, so 32 digits can need a
// ninth group. 0.99...9e1 becomes 9 | 9999 seven times | 9990; the dropped 9990 is at least 5000,
// so it rounds up and the carry runs through to 10. In the last two rows the dropped groups are
// 1200, which rounds down, and 6200, which rounds up.
INSTANTIATE_TEST_SUITE_P(Exponent, DecimalParse, ::testing::Values(
    ParseCase{"1.5e3", "1500"},
    ParseCase{"1234e1", "12340"},
    ParseCase{"1e-4", "0.0001"},
    ParseCase{"-1.5E+2", "-150"},
    ParseCase{"123.456e-7", "0.0000123456"},
    ParseCase{"1.5e", "1.5"},                      // no exponent digits: exponent 0
    ParseCase{"1e31", "10000000000000000000000000000000"},
    ParseCase{"1e32", "Infinity"},                 // a ninth integer group
    ParseCase{"-1e40", "-Infinity"},
    ParseCase{"1e65536", "Infinity"},              // saturates rather than wrapping to 1e0
    ParseCase{"0.00000001e-99999", "0"},           // underflow
    ParseCase{"0e99999", "0"},                     // zero stays zero whatever the exponent
    // 32 significant digits scaled across a group boundary: the ninth group rounds half up.
    ParseCase{"0.99999999999999999999999999999999e1", "10"},
    ParseCase{"0.12345678901234567890123456789012e2", "12.345678901234567890123456789"},
    ParseCase{"0.12345678901234567890123456789062e2", "12.3456789012345678901234567891"}));

// The capacity is eight groups, not 32 digits: in 1.999... the digit 1 fills a whole group, which
// leaves seven groups, or 28 digits, for the fraction. Integer digits beyond 32 give an infinity
// instead of being cut. An empty string is zero, but a string of blanks is NaN.
INSTANTIATE_TEST_SUITE_P(Limits, DecimalParse, ::testing::Values(
    ParseCase{"", "0"},
    ParseCase{"abc", "NaN"},
    ParseCase{"-", "NaN"},
    ParseCase{"  ", "NaN"},
    ParseCase{"e5", "NaN"},
    ParseCase{"Infinity", "NaN"},                 // words are the variant's business
    ParseCase{"99999999999999999999999999999999", "99999999999999999999999999999999"},
    ParseCase{"999999999999999999999999999999999", "Infinity"},   // 33 integer digits
    ParseCase{"-999999999999999999999999999999999.5", "-Infinity"},
    ParseCase{"0000000000000000000000000000000000001", "1"},      // leading zeros do not count
    // Fraction digits past the eighth group are cut, not rounded.
    ParseCase{"0.1234567890123456789012345678901299", "0.12345678901234567890123456789012"},
    ParseCase{"1.99999999999999999999999999999999", "1.9999999999999999999999999999"},
    ParseCase{"12345678901234567890123456789012.9", "12345678901234567890123456789012"}));

// Pins the internal form itself, because text alone would not show a stray zero group or a wrong
// intg that happens to print correctly.
TEST(DecimalText, StoredForms)
{
    ExpectRecord(Zu_Decimal("123.45"), {0, 1, 1, {123, 4500}}, "123.45");
    ExpectRecord(Zu_Decimal("0.5"), {0, 1, 0, {5000}}, "0.5");
    ExpectRecord(Zu_Decimal("0.00001234"), {0, 1, -1, {1234}}, "0.00001234");
    // The two trailing zero groups are not stored; intg 3 alone keeps the magnitude.
    ExpectRecord(Zu_Decimal("100000000"), {0, 1, 3, {1}}, "1e8");
    ExpectRecord(Zu_Decimal("0"), {0, 0, 0, {}}, "0");
    ExpectRecord(Zu_Decimal("x"), {ZU_DECIMAL_NAN, 0, 0, {}}, "NaN");
    ExpectRecord(Zu_Decimal(Digits32(33, '1').c_str()), {ZU_DECIMAL_INFINITY, 1, 0, {}}, "33 digits");
    Zu_Decimal minInt;
    // The magnitude 2147483648 does not fit in an int32_t, so the conversion cannot simply negate
    // the argument. It splits into 21 | 4748 | 3648.
    minInt.SetInt32(INT32_MIN);
    ExpectRecord(minInt, {0, -1, 3, {21, 4748, 3648}}, "INT32_MIN");
    EXPECT_EQ("-2147483648", Text(minInt));
    Zu_Decimal max;
    max.SetMax();
    EXPECT_EQ(Digits32(32, '9'), Text(max));
}

TEST(DecimalText, TinyValuesPrintEveryZero)
{
    Zu_Decimal tiny("1e-40");
    EXPECT_EQ("0." + Digits32(39, '0') + "1", Text(tiny));
    Zu_Decimal again(Text(tiny).c_str());
    // Printing and reading back must restore the record byte for byte, including the zeroed groups
    // past total.
    EXPECT_EQ(0, std::memcmp(&tiny.GetValue(), &again.GetValue(), sizeof(_ZUDECIMAL)));
    // The smallest exponent kept; one group lower underflows to zero.
    Zu_Decimal low("1e-32767");  // the exponent saturates at 32767
    // Digit 32767 after the point lies in the 8192nd fraction group, so 8191 zero groups precede
    // it and intg is -8191, one above the minimum.
    EXPECT_EQ(ZU_DECIMAL_MIN_INTG + 1, low.GetValue().intg);
    EXPECT_EQ(size_t(2 + 32767), Text(low).size());
    // Four more decimal places move the digit down exactly one group, onto the minimum itself. The
    // next line moves it two groups and falls below, giving zero.
    EXPECT_EQ(ZU_DECIMAL_MIN_INTG, Zu_Decimal("0.0001e-32767").GetValue().intg);
    EXPECT_EQ("0", Text(Zu_Decimal("0.00000001e-32767")));
}

TEST(DecimalText, MalformedRecordsAreMadeValid)
{
    // Starts from a zeroed record, so groups that are not set below hold valid values. Each later
    // step spoils one field and repairs the one before, so that a single cause explains each
    // result.
    _ZUDECIMAL v = {};
    v.status = 0;
    v.sign = 1;
    v.intg = 1;
    v.total = 2;
    v.digits[0] = 0;
    v.digits[1] = 5000;  // a zero first group: normalised to 0.5
    ExpectRecord(Zu_Decimal(&v), {0, 1, 0, {5000}}, "leading zero group");
    // A total beyond the array must be refused before any group is read, or the copy would run
    // past digits.
    v.total = 200;
    EXPECT_EQ("NaN", Text(Zu_Decimal(&v)));
    v.total = 2;
    // A group holds four decimal digits, so 9999 is its largest value.
    v.digits[1] = 12000;
    EXPECT_EQ("NaN", Text(Zu_Decimal(&v)));
    v.digits[1] = 1;
    v.status = 7;
    EXPECT_EQ("NaN", Text(Zu_Decimal(&v)));
    v.status = ZU_DECIMAL_INFINITY;
    // An infinity without a sign is accepted and prints as positive.
    v.sign = 0;
    EXPECT_EQ("Infinity", Text(Zu_Decimal(&v)));
    // The cast picks the constructor taking a record; a bare nullptr could also match the one
    // taking text. A null record counts as zero.
    EXPECT_EQ("0", Text(Zu_Decimal(static_cast<const _ZUDECIMAL*>(nullptr))));
}

// ---- the five operations ----

enum Op { ADD, SUB, MUL, DIV, MOD };

struct OpCase {
    // Operands and result are text, so each row also passes through parsing and printing. A row's
    // digits must therefore fit the eight groups, or the operand is cut before the operation
    // starts.
    const char* a;
    Op op;
    const char* b;
    const char* result;
};

// The operations change their left operand in place, so the answer is read from x afterwards.
std::string Apply(const char* a, Op op, const char* b)
{
    Zu_Decimal x(a);
    Zu_Decimal y(b);
    switch (op) {
    case ADD: x.AddDecimal(&y); break;
    case SUB: x.SubDecimal(&y); break;
    case MUL: x.MulDecimal(&y); break;
    case DIV: x.DivDecimal(&y); break;
    case MOD: x.ModDecimal(&y); break;
    }
    return Text(x);
}

class DecimalOps : public ::testing::TestWithParam<OpCase> {};

TEST_P(DecimalOps, GivesExactRoundedResult)
{
    const OpCase& c = GetParam();
    // Indexed by Op, so the order must follow the enumerators.
    static const char* const names[] = {"+", "-", "*", "/", "%"};
    EXPECT_EQ(c.result, Apply(c.a, c.op, c.b)) << c.a << " " << names[c.op] << " " << c.b;
}

// Rounding looks at the first dropped group: 5000 or more rounds up. The 32-digit integer fills
// eight groups, so adding 0.5 drops a group of 5000 and raises the last digit, while 0.4999 drops
// 4999 and changes nothing. With 32 nines, the same round-up carries into a ninth integer group,
// which is an infinity.
INSTANTIATE_TEST_SUITE_P(Add, DecimalOps, ::testing::Values(
    OpCase{"0.1", ADD, "0.2", "0.3"},
    OpCase{"9999", ADD, "1", "10000"},
    OpCase{"99999999.9999", ADD, "0.0001", "100000000"},
    OpCase{"-5", ADD, "3", "-2"},
    OpCase{"5", ADD, "-5", "0"},
    OpCase{"-0.5", ADD, "-0.25", "-0.75"},
    OpCase{"0", ADD, "-7.5", "-7.5"},
    OpCase{"1e-40", ADD, "1e-40", "0.0000000000000000000000000000000000000002"},
    // The first dropped group rounds half up.
    OpCase{"1", ADD, "0.00000000000000000000000000005", "1.0000000000000000000000000001"},
    OpCase{"1", ADD, "0.00000000000000000000000000004999", "1"},
    OpCase{"12345678901234567890123456789012", ADD, "0.5", "12345678901234567890123456789013"},
    OpCase{"12345678901234567890123456789012", ADD, "0.4999", "12345678901234567890123456789012"},
    // An operand far below the last kept group only rounds; it never moves the last digit.
    OpCase{"1", ADD, "5e-41", "1"},
    OpCase{"1", ADD, "1e-80", "1"},
    // A carry out of the first group drops the last one, rounding it.
    OpCase{"9999.9999999999999999999999999999", ADD, "0.0000000000000000000000000001",
           "10000"},
    OpCase{"99999999999999999999999999999999", ADD, "1", "Infinity"},
    OpCase{"-99999999999999999999999999999999", ADD, "-0.5", "-Infinity"},
    OpCase{"99999999999999999999999999999999", ADD, "0.4", "99999999999999999999999999999999"}));

// Unequal signs turn a subtraction into an addition of magnitudes, and a larger right operand
// flips the sign. 1 - 6e-33 is 32 nines followed by 4, so the ninth group is 4000 and is dropped;
// with 5e-33 it is 5000 and the carry restores 1. In the row with 0.5000 0001 scaled by 1e-24, the
// dropped groups are 4999 and 9999: the first decides, so the result is not rounded up.
INSTANTIATE_TEST_SUITE_P(Sub, DecimalOps, ::testing::Values(
    OpCase{"1", SUB, "0.0001", "0.9999"},
    OpCase{"10000", SUB, "1", "9999"},
    OpCase{"100000000", SUB, "0.0001", "99999999.9999"},
    OpCase{"0.3", SUB, "0.1", "0.2"},
    OpCase{"1", SUB, "1", "0"},
    OpCase{"2", SUB, "5", "-3"},
    OpCase{"-2", SUB, "-5", "3"},
    OpCase{"-2", SUB, "5", "-7"},
    OpCase{"0", SUB, "5", "-5"},
    OpCase{"5", SUB, "0", "5"},
    OpCase{"1.2345678901234567890123456789", SUB, "1.2345678901234567890123456788",
           "0.0000000000000000000000000001"},
    OpCase{"1", SUB, "0.00000000000000000000000000000001", "0.99999999999999999999999999999999"},
    // 1 - 5e-33 and 1 - 6e-33 need a ninth group: exact borrows, then half up.
    OpCase{"1", SUB, "0.000000000000000000000000000000005", "1"},
    OpCase{"1", SUB, "0.000000000000000000000000000000006", "0.99999999999999999999999999999999"},
    OpCase{"1", SUB, "1e-80", "1"},
    OpCase{"100000000", SUB, "0.00000000000000000000000050000001",
           "99999999.999999999999999999999999"},
    OpCase{"-99999999999999999999999999999999", SUB, "1", "-Infinity"}));

// Products are rounded once, after the exact multiplication. 32 nines times 0.5 is 49...9.5; the
// dropped group 5000 rounds it to 5 followed by 31 zeros. 1e16 times 1e16 needs 33 digits and
// becomes an infinity, while 1e-40000 lies below the smallest intg and becomes zero.
INSTANTIATE_TEST_SUITE_P(Mul, DecimalOps, ::testing::Values(
    OpCase{"1.5", MUL, "2", "3"},
    OpCase{"9999", MUL, "9999", "99980001"},
    OpCase{"0.0001", MUL, "0.0001", "0.00000001"},
    OpCase{"-3", MUL, "4", "-12"},
    OpCase{"-3", MUL, "-4", "12"},
    OpCase{"0", MUL, "-4", "0"},
    OpCase{"4", MUL, "0", "0"},
    OpCase{"1234567890123456", MUL, "9876543210987654", "12193263113702171333485751812224"},
    OpCase{"99999999999999999999999999999999", MUL, "0.5", "50000000000000000000000000000000"},
    OpCase{"1.0000000000000000000000000001", MUL, "1.0000000000000000000000000001",
           "1.0000000000000000000000000002"},
    OpCase{"3.1415926535897932384626433832", MUL, "2.7182818284590452353602874713",
           "8.5397342226735670654635508692"},
    OpCase{"99999999", MUL, "99999999.5", "9999999850000000.5"},
    OpCase{"1e-20", MUL, "1e-20", "0.0000000000000000000000000000000000000001"},
    OpCase{"1e16", MUL, "1e16", "Infinity"},
    OpCase{"-1e16", MUL, "1e16", "-Infinity"},
    OpCase{"1e-20000", MUL, "1e-20000", "0"}));

// Expectations from exact rational arithmetic rounded to eight groups.
INSTANTIATE_TEST_SUITE_P(Div, DecimalOps, ::testing::Values(
    OpCase{"1", DIV, "3", "0.33333333333333333333333333333333"},
    OpCase{"2", DIV, "3", "0.66666666666666666666666666666667"},
    OpCase{"1", DIV, "7", "0.14285714285714285714285714285714"},
    OpCase{"22", DIV, "7", "3.1428571428571428571428571429"},
    OpCase{"-1", DIV, "7", "-0.14285714285714285714285714285714"},
    OpCase{"10", DIV, "-3", "-3.3333333333333333333333333333"},
    OpCase{"1", DIV, "2", "0.5"},
    OpCase{"1", DIV, "9999", "0.00010001000100010001000100010001"},
    OpCase{"1", DIV, "99999999", "0.00000001000000010000000100000001"},
    OpCase{"123456789012345678901234567890", DIV, "7", "17636684144620811271604938270"},
    OpCase{"1", DIV, "12345678901234567890123456789012",
           "0.000000000000000000000000000000081000000729000006633900060368"},
    OpCase{"99999999999999999999999999999999", DIV, "12345678901234567890123456789012",
           "8.1000000729000006633900060368"},
    OpCase{"12345678901234567890123456789012", DIV, "99999999999999999999999999999999",
           "0.12345678901234567890123456789012"},
    OpCase{"1", DIV, "0.00000000000000000000000000000007", "14285714285714285714285714285714"},
    OpCase{"0.0001", DIV, "99999999", "0.000000000001000000010000000100000001"},
    OpCase{"5", DIV, "10000.0001", "0.0004999999950000000499999995"},
    OpCase{"9999.9999999999999999999999999999", DIV, "0.9999999999999999999999999999999", "10000"},
    OpCase{"1", DIV, "1.0000000000000000000000000001", "0.9999999999999999999999999999"},
    OpCase{"100000000", DIV, "1.0000000000000000000000000001", "99999999.99999999999999999999"},
    OpCase{"31415926535897932384626433832795", DIV, "27182818284590452353602874713526",
           "1.1557273497909217179100931833"},
    OpCase{"0.5", DIV, "0.00030000000000000000000000000001", "1666.6666666666666666666666666111"},
    OpCase{"1e-20", DIV, "3", "0.0000000000000000000033333333333333333333333333333333"},
    OpCase{"7", DIV, "1e-20", "700000000000000000000"},
    OpCase{"1e-40", DIV, "1", "0.0000000000000000000000000000000000000001"},
    OpCase{"2", DIV, "0.0000000000000000000000000000000000000003", "Infinity"},
    OpCase{"0", DIV, "3", "0"}));

// The quotient is truncated toward zero, so the remainder takes the dividend's sign and ignores
// the divisor's: -7 % 2 is -1 and 7 % -2 is 1. For -123.456 % 0.01, 12345 whole steps leave
// -0.006. Remainders stay exact even when the quotient is long, as in 5.5 % 1e-20.
INSTANTIATE_TEST_SUITE_P(Mod, DecimalOps, ::testing::Values(
    OpCase{"10", MOD, "3", "1"},
    OpCase{"6", MOD, "3", "0"},
    OpCase{"-7", MOD, "2", "-1"},
    OpCase{"7", MOD, "-2", "1"},
    OpCase{"7.5", MOD, "2", "1.5"},
    OpCase{"1", MOD, "3", "1"},
    OpCase{"0", MOD, "3", "0"},
    OpCase{"0.5", MOD, "0.3", "0.2"},
    OpCase{"1e30", MOD, "7", "1"},
    OpCase{"1e-30", MOD, "7", "0.000000000000000000000000000001"},
    OpCase{"12345678901234567890.123", MOD, "0.0007", "0.0002"},
    OpCase{"99999999999999999999999999999999", MOD, "12345678901234567", "3054321164465432"},
    OpCase{"-123.456", MOD, "0.01", "-0.006"},
    OpCase{"5.5", MOD, "1e-20", "0"}));

// Infinities, NaN and zero divisors, as the script operators see them.
INSTANTIATE_TEST_SUITE_P(Special, DecimalOps, ::testing::Values(
    OpCase{"x", ADD, "1", "NaN"},
    OpCase{"1", ADD, "x", "NaN"},
    OpCase{"1e40", ADD, "-1e40", "NaN"},
    OpCase{"1e40", ADD, "1e40", "Infinity"},
    OpCase{"1e40", ADD, "5", "Infinity"},
    OpCase{"5", ADD, "-1e40", "-Infinity"},
    OpCase{"1e40", SUB, "1e40", "NaN"},
    OpCase{"1e40", SUB, "-1e40", "Infinity"},
    OpCase{"1", SUB, "1e40", "-Infinity"},
    OpCase{"1", DIV, "0", "Infinity"},
    OpCase{"-1", DIV, "0", "-Infinity"},
    OpCase{"0", DIV, "0", "NaN"},
    OpCase{"1e40", DIV, "0", "Infinity"},
    OpCase{"-1e40", DIV, "-2", "Infinity"},
    OpCase{"1e40", DIV, "1e40", "NaN"},
    OpCase{"2", DIV, "1e40", "0"},
    OpCase{"x", DIV, "0", "NaN"},
    OpCase{"0", MUL, "1e40", "NaN"},
    OpCase{"1e40", MUL, "0", "NaN"},
    OpCase{"-1e40", MUL, "-2", "Infinity"},
    OpCase{"-2", MUL, "1e40", "-Infinity"},
    OpCase{"x", MUL, "0", "NaN"},
    OpCase{"7", MOD, "0", "NaN"},
    OpCase{"0", MOD, "0", "NaN"},
    OpCase{"7", MOD, "1e40", "7"},
    OpCase{"1e40", MOD, "2", "NaN"},
    OpCase{"7", MOD, "x", "NaN"}));

// A null operand must act exactly like a zero one: adding and subtracting change nothing, dividing
// 2.5 gives an infinity, a product is zero without a sign, and a remainder is NaN.
TEST(DecimalOps, NullArgumentCountsAsZero)
{
    Zu_Decimal d("2.5");
    d.AddDecimal(nullptr);
    d.SubDecimal(nullptr);
    EXPECT_EQ("2.5", Text(d));
    d.DivDecimal(nullptr);
    EXPECT_EQ("Infinity", Text(d));
    Zu_Decimal m("-2.5");
    m.MulDecimal(nullptr);
    EXPECT_EQ("0", Text(m));
    Zu_Decimal r("3");
    r.ModDecimal(nullptr);
    EXPECT_EQ("NaN", Text(r));
}

// When the operand is the object itself, writing the result early would destroy groups still to be
// read. Each of the five operations is tried this way.
TEST(DecimalOps, OperandMayBeThis)
{
    Zu_Decimal d("1234.5678");
    d.AddDecimal(&d);
    EXPECT_EQ("2469.1356", Text(d));
    d.MulDecimal(&d);
    EXPECT_EQ("6096630.61118736", Text(d));
    Zu_Decimal q("7.25");
    q.DivDecimal(&q);
    EXPECT_EQ("1", Text(q));
    Zu_Decimal s("7.25");
    s.SubDecimal(&s);
    EXPECT_EQ("0", Text(s));
    Zu_Decimal r("7.25");
    r.ModDecimal(&r);
    EXPECT_EQ("0", Text(r));
}

TEST(DecimalOps, StoredFormsOfQuotients)
{
    Zu_Decimal third("1");
    Zu_Decimal three("3");
    third.DivDecimal(&three);
    ExpectRecord(third, {0, 1, 0, {3333, 3333, 3333, 3333, 3333, 3333, 3333, 3333}}, "1/3");
    Zu_Decimal twoThirds("2");
    twoThirds.DivDecimal(&three);
    // The ninth group of 2/3 is 6666, which rounds the eighth up to 6667; for 1/3 it is 3333 and
    // is dropped.
    ExpectRecord(twoThirds, {0, 1, 0, {6666, 6666, 6666, 6666, 6666, 6666, 6666, 6667}}, "2/3");
    // Read from text and computed, one half is one value.
    Zu_Decimal half("1");
    Zu_Decimal two("2");
    half.DivDecimal(&two);
    Zu_Decimal parsed("0.5");
    EXPECT_EQ(0, half.CompDecimal(&parsed));
    // Equal by comparison is not enough: a quotient must also lose its trailing zero groups, so
    // that it has the same bytes as the parsed value.
    EXPECT_EQ(0, std::memcmp(&half.GetValue(), &parsed.GetValue(), sizeof(_ZUDECIMAL)));
}

// The largest operands the format allows: eight-group dividends and divisors at both ends of
// the exponent range. Run under the address sanitizer, these show any write past the working
// storage of the long division.
TEST(DecimalOps, WidestDivisionsStayInBounds)
{
    // Each value serves both as dividend and as divisor. Dividing the huge ones by the tiny ones,
    // or the reverse, may leave the exponent range, so infinities and zeros are expected among the
    // quotients.
    std::vector<std::string> values = {
        Digits32(32, '9'), "1" + Digits32(31, '0'), "10000000000000000000000000000001",
        "0." + Digits32(32, '9'), "0.10000000000000000000000000000001",
        "99999999.999999999999999999999999", "0.00000000000000000000000000000001",
        "1e-32760", "9.9999999999999999999999999999999e-32700"};
    for (const std::string& a : values) {
        for (const std::string& b : values) {
            Zu_Decimal q(a.c_str());
            Zu_Decimal d(b.c_str());
            q.DivDecimal(&d);
            // The division has replaced q, so the dividend is read again from its text.
            Zu_Decimal r(a.c_str());
            r.ModDecimal(&d);
            const _ZUDECIMAL& v = q.GetValue();
            // Checked before total is used as an index below; otherwise a bad total would make the
            // test itself read out of bounds.
            ASSERT_LE(v.total, ZU_DECIMAL_GROUPS) << a << " / " << b;
            // Zero, NaN and infinities store no groups, so for them v.total - 1 would be -1.
            if (v.status == ZU_DECIMAL_FINITE && v.sign != 0) {
                EXPECT_NE(0, v.digits[0]) << a << " / " << b;
                EXPECT_NE(0, v.digits[v.total - 1]) << a << " / " << b;
            }
            // The remainder is below the divisor, with the dividend's sign.
            if (r.GetValue().status == ZU_DECIMAL_FINITE && r.GetValue().sign != 0) {
                // The sample values are positive, so the remainder and divisor can be compared
                // without taking magnitudes.
                EXPECT_LT(r.CompDecimal(&d), 0) << a << " % " << b;
            }
        }
    }
}

// ---- exact checks against 128-bit integers ----

class DecimalExact : public ::testing::Test {
protected:
    // An integer of up to `digits` decimal digits, at least 1.
    __int128 Random(int digits)
    {
        // The length is drawn first, so short numbers turn up as often as long ones. `digits` must
        // be positive, and up to 38 digits fit a signed __int128.
        int n = 1 + int(m_rng() % unsigned(digits));
        __int128 v = 0;
        for (int i = 0; i < n; ++i)
            v = v * 10 + __int128(m_rng() % 10);
        // Zero is replaced by 1, which lets callers use the result as a divisor.
        return v ? v : 1;
    }
    int Sign() { return (m_rng() & 1) ? -1 : 1; }
    // v / 10^scale as text.
    static std::string Scaled(__int128 v, int scale)
    {
        std::string s = Int128Text(v < 0 ? -v : v);
        if (scale > 0) {
            // Pads with zeros until at least one digit stands before the point: 5 with scale 3
            // becomes 0005, then 0.005.
            if (int(s.size()) <= scale)
                s.insert(0, size_t(scale + 1 - int(s.size())), '0');
            s.insert(s.size() - size_t(scale), ".");
            // Printed decimals carry no trailing fraction zeros, so the expected text must not
            // either. The point stops the loop and protects integer zeros: 1200 with scale 2 goes
            // 12.00, then "12." and finally 12.
            while (s.back() == '0')
                s.pop_back();
            if (s.back() == '.')
                s.pop_back();
        }
        return (v < 0 ? "-" : "") + s;
    }

    // A fixed seed makes a failure repeatable. The fixture is built anew for each test, so the
    // sequence does not depend on which tests ran before.
    std::mt19937_64 m_rng{20240611};
};

TEST_F(DecimalExact, SumsAndDifferencesOfAlignedValues)
{
    for (int i = 0; i < 2000; ++i) {
        // 28 digits span at most eight groups wherever the point falls.
        __int128 a = Random(27) * Sign();
        // Two values of up to 27 digits have a sum or difference of at most 28, so no rounding can
        // occur and the integer result is the exact expectation.
        __int128 b = Random(27) * Sign();
        // Both operands share one scale, so a + b and a - b on the integers have the same digits
        // as the decimal results.
        int scale = int(m_rng() % 28);
        Zu_Decimal x(Scaled(a, scale).c_str());
        Zu_Decimal y(Scaled(b, scale).c_str());
        // Works on a copy, because x is needed unchanged for the difference and the comparison.
        Zu_Decimal sum(x);
        sum.AddDecimal(&y);
        ASSERT_EQ(Scaled(a + b, scale), Text(sum)) << Scaled(a, scale) << " + " << Scaled(b, scale);
        Zu_Decimal diff(x);
        diff.SubDecimal(&y);
        ASSERT_EQ(Scaled(a - b, scale), Text(diff)) << Scaled(a, scale) << " - " << Scaled(b, scale);
        int expected = a < b ? -1 : (a > b ? 1 : 0);
        int c = x.CompDecimal(&y);
        // Reduces the answer to -1, 0 or 1, so the test relies on its sign and not on its size.
        ASSERT_EQ(expected, c > 0 ? 1 : (c < 0 ? -1 : 0)) << Scaled(a, scale) << " <> " << Scaled(b, scale);
    }
}

TEST_F(DecimalExact, ProductsQuotientsAndRemainders)
{
    for (int i = 0; i < 2000; ++i) {
        // q x d has at most 28 digits: exact in eight groups wherever the point falls.
        __int128 q = Random(14) * Sign();
        // Never zero, since Random returns at least 1 and Sign only negates.
        __int128 d = Random(14) * Sign();
        // The magnitude is below |d| and the sign is q's. With a positive d that is also the sign
        // of n; with a negative d the two differ unless r is 0, and the condition further down
        // skips the pairs that differ.
        __int128 r = (Random(14) % (d < 0 ? -d : d)) * (q < 0 ? -1 : 1);
        __int128 n = q * d;
        int qs = int(m_rng() % 8);
        int ds = int(m_rng() % 8);
        Zu_Decimal prod(Scaled(q, qs).c_str());
        Zu_Decimal dd(Scaled(d, ds).c_str());
        prod.MulDecimal(&dd);
        // The scales add up under multiplication: 1.2 * 0.03 is 12 * 3 with scale 1 + 2, giving
        // 0.036.
        ASSERT_EQ(Scaled(n, qs + ds), Text(prod)) << Scaled(q, qs) << " * " << Scaled(d, ds);
        // n / d gives back q exactly, whatever the groups of the divisor.
        Zu_Decimal quot(Scaled(n, qs + ds).c_str());
        quot.DivDecimal(&dd);
        ASSERT_EQ(Scaled(q, qs), Text(quot)) << Scaled(n, qs + ds) << " / " << Scaled(d, ds);
        // (n + r) % d is r when |r| < |d| and r has n's sign.
        if ((n >= 0) == (r >= 0) || n == 0) {
            // Numerator and divisor use the same scale, so the power of ten cancels out of the
            // quotient: with q 3, d 5, r 2 and scale 1, 1.7 % 0.5 leaves 0.2. |n + r| stays below
            // (|q| + 1) * |d|, so it still has at most 28 digits.
            Zu_Decimal num(Scaled(n + r, ds).c_str());
            Zu_Decimal div(Scaled(d, ds).c_str());
            num.ModDecimal(&div);
            ASSERT_EQ(Scaled(r, ds), Text(num)) << Scaled(n + r, ds) << " % " << Scaled(d, ds);
        }
    }
}

// ---- comparison ----

struct CompCase {
    const char* a;
    const char* b;
    // Just the sign: -1, 0 or 1, to which the test body reduces the answer.
    int sign;  // of CompDecimal(a, b)
};

class DecimalCompare : public ::testing::TestWithParam<CompCase> {};

TEST_P(DecimalCompare, OrdersValues)
{
    const CompCase& c = GetParam();
    Zu_Decimal a(c.a);
    Zu_Decimal b(c.b);
    int r = a.CompDecimal(&b);
    EXPECT_EQ(c.sign, r > 0 ? 1 : (r < 0 ? -1 : 0)) << c.a << " <> " << c.b;
}

// With an infinity on the left, its sign alone decides, so an infinity does not compare equal even
// to itself. NaN equals NaN and sorts below finite values, in either operand order. Callers must
// not use a zero result to test for equal infinities.
INSTANTIATE_TEST_SUITE_P(All, DecimalCompare, ::testing::Values(
    CompCase{"2", "10", -1},
    CompCase{"-2", "-10", 1},
    CompCase{"1", "1.5", -1},          // a longer value is larger
    CompCase{"1.5", "1", 1},
    CompCase{"0.5", "0.50", 0},
    CompCase{"0", "-0", 0},
    CompCase{"0", "0.0001", -1},
    CompCase{"-0.0001", "0", -1},
    CompCase{"100000000", "99999999.99999999999999999999999", 1},
    CompCase{"x", "x", 0},
    CompCase{"x", "-1e40", 1},           // an infinity answers first
    CompCase{"x", "0", -1},
    CompCase{"0", "x", 1},
    CompCase{"1e40", "1e40", 1},
    CompCase{"-1e40", "-1e40", -1},
    CompCase{"1e40", "99999999999999999999999999999999", 1},
    CompCase{"-1e40", "-99999999999999999999999999999999", -1}));

// x / 0 is an infinity with x's sign; NaN equals only NaN: none of them equals every value.
TEST(DecimalCompare, NoSpecialValueEqualsEverything)
{
    const char* samples[] = {"0", "1", "-1", "5", "0.5", "-12345.678", "99999999999999999999999999999999"};
    Zu_Decimal zero("0");
    // The vector holds plain pointers from new, so the loop below must delete each one.
    std::vector<Zu_Decimal*> specials;
    for (const char* dividend : {"1", "-1", "5"}) {
        Zu_Decimal* q = new Zu_Decimal(dividend);
        q->DivDecimal(&zero);
        specials.push_back(q);
    }
    specials.push_back(new Zu_Decimal("abc"));
    Zu_Decimal* unsignedInf = new Zu_Decimal();
    // An infinity with sign 0 is the case where a comparison that merely returns the sign would
    // answer "equal" to everything.
    unsignedInf->SetInfinity(0);
    specials.push_back(unsignedInf);
    for (Zu_Decimal* s : specials) {
        EXPECT_NE("0", Text(*s));
        for (const char* t : samples) {
            Zu_Decimal v(t);
            // Both operand orders are tried, because the special value has to be recognised on
            // either side. EXPECT is used rather than ASSERT, so a failure does not skip the
            // delete.
            EXPECT_NE(0, s->CompDecimal(&v)) << Text(*s) << " <> " << t;
            EXPECT_NE(0, v.CompDecimal(s)) << t << " <> " << Text(*s);
        }
        delete s;
    }
    Zu_Decimal one("1");
    one.DivDecimal(&zero);
    EXPECT_EQ("Infinity", Text(one));
    // Null stands for zero here too, and a positive infinity is above it.
    EXPECT_GT(one.CompDecimal(nullptr), 0);
}

// ---- conversions ----

TEST(DecimalConvert, ToInt32)
{
    // Fractions are cut toward zero, so -5.5 gives -5, and NaN and infinities give 0. Too large a
    // value keeps its low 32 bits: 99999999999 - 23 * 4294967296 is 1215752191.
    struct Case {
        const char* text;
        int32_t value;
    } cases[] = {
        {"123456.789", 123456}, {"-5.5", -5},       {"0.5", 0},
        {"0", 0},               {"x", 0},           {"1e40", 0},
        {"-2147483648", INT32_MIN}, {"2147483647", INT32_MAX},
        {"99999999999", int32_t(1215752191)},       // wraps in 32 bits
        {"100000000", 100000000},                   // groups not stored count as 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, Zu_Decimal(c.text).ToInt32()) << c.text;
    Zu_Decimal d;
    // The values include both sides of a group boundary, 9999 and 10000, as well as a number whose
    // two lower groups are zero and not stored.
    for (int32_t v : {0, 1, -1, 9999, 10000, -100000000, 123456789, INT32_MIN, INT32_MAX}) {
        d.SetInt32(v);
        EXPECT_EQ(v, d.ToInt32()) << v;
        EXPECT_EQ(std::to_string(v), Text(d)) << v;
    }
}

// The comparisons are exact, not within a tolerance, so the result has to be the same double the
// compiler makes from the literal. Magnitudes below the smallest double become 0.
TEST(DecimalConvert, ToDouble)
{
    EXPECT_EQ(0.1, Zu_Decimal("0.1").ToDouble());
    EXPECT_EQ(123.45, Zu_Decimal("123.45").ToDouble());
    EXPECT_EQ(-0.5, Zu_Decimal("-0.5").ToDouble());
    EXPECT_EQ(1e31, Zu_Decimal("1e31").ToDouble());
    EXPECT_EQ(1.0 / 3.0, Zu_Decimal("0.33333333333333333333333333333333").ToDouble());
    EXPECT_EQ(0.0, Zu_Decimal("1e-30000").ToDouble());
    EXPECT_EQ(0.0, Zu_Decimal("1e-400").ToDouble());
    // NaN is unequal to itself, so EXPECT_EQ could not check this.
    EXPECT_TRUE(std::isnan(Zu_Decimal("x").ToDouble()));
    EXPECT_EQ(-INFINITY, Zu_Decimal("-1e40").ToDouble());
}

TEST(DecimalConvert, SetDouble)
{
    // Doubles come out as short decimal text, not as their exact binary expansion: 0.1 gives
    // "0.1". Negative zero loses its sign, and magnitudes beyond 32 integer digits become
    // infinities.
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0.1, "0.1"},       {-2.5, "-2.5"},   {0.0, "0"},     {-0.0, "0"},
        {1e21, "1000000000000000000000"}, {1.5e-7, "0.00000015"}, {1e300, "Infinity"},
        {-1e300, "-Infinity"}, {INFINITY, "Infinity"}, {-INFINITY, "-Infinity"}, {NAN, "NaN"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, Text(Zu_Decimal(c.value))) << c.value;
    // The way back must give the identical double, at the smallest subnormal as well as for 0.1 +
    // 0.2, which takes 17 significant digits to tell apart from 0.3.
    EXPECT_EQ(5e-324, Zu_Decimal(5e-324).ToDouble());
    EXPECT_EQ(0.1 + 0.2, Zu_Decimal(0.1 + 0.2).ToDouble());
}

// ---- object ----

TEST(DecimalObject, IdentityCopiesAndSharedValues)
{
    Zu_Decimal d("1.25");
    EXPECT_STREQ("Decimal", d.GetTypeName());
    // The type code is the address of the type name, so types are told apart by pointer, while the
    // overload taking a string goes by the name.
    EXPECT_EQ(reinterpret_cast<ZuTypeCode>(Zu_Decimal::_TypeName()), Zu_Decimal::_TypeCode());
    EXPECT_TRUE(d.IsInstanceOf(Zu_Decimal::_TypeCode()));
    EXPECT_TRUE(d.IsInstanceOf(Zu_Object::_TypeCode()));
    EXPECT_TRUE(d.IsInstanceOf("Decimal"));
    EXPECT_TRUE(d.IsInstanceOf("Object"));
    EXPECT_FALSE(d.IsInstanceOf("DateTime"));
    // The cast selects the overload taking a name; a null name matches no type.
    EXPECT_FALSE(d.IsInstanceOf(static_cast<const char*>(nullptr)));

    Zu_Decimal copy;
    copy.FromObject(&d);
    EXPECT_EQ("1.25", Text(copy));
    Zu_Object plain;
    copy.FromObject(&plain);  // not a decimal: nothing
    copy.FromObject(nullptr);
    // Neither the plain object nor the null may clear or alter the value copied earlier.
    EXPECT_EQ("1.25", Text(copy));
    // The locale does not affect the text: a point is written even for German, which uses a comma.
    EXPECT_EQ("1.25", std::string((const char*)d.ToLocaleString("de_DE")));

    EXPECT_STREQ("0", (const char*)Zu_Decimal::_ZeroString);
    // Must stop the test on failure, because the next line dereferences the pointer.
    ASSERT_FALSE(Zu_Decimal::_ZeroDecimal.IsNull());
    EXPECT_EQ("0", Text(*Zu_Decimal::_ZeroDecimal));
}

TEST(DecimalObject, CountedByPointerAndVariant)
{
    Zu_Decimal* d = new Zu_Decimal("42");
    // A new object starts with no holders; the first pointer to take it raises the count to 1, and
    // the last to let go deletes it.
    EXPECT_EQ(0, d->GetRefCount());
    {
        Zu_DecimalPtr p(d);
        EXPECT_EQ(1, d->GetRefCount());
        Zu_Variant v;
        // The variant adds its own count beside p's, so either may go first.
        v.SetObjectValue(d, 1);
        EXPECT_EQ(ZU_VT_DECIMAL, v.m_type);
        EXPECT_EQ(0, v.m_owned);  // the owned-child flag is for plain objects only
        EXPECT_EQ(2, d->GetRefCount());
        // Assigning the object already held must not let the count reach zero on the way, which
        // would delete it while it is still in use.
        p = d;  // the same decimal: no change
        EXPECT_EQ(2, d->GetRefCount());
        Zu_DecimalPtr q(p);
        EXPECT_EQ(3, d->GetRefCount());
        // Release gives up q's share and empties q, so its destructor has nothing left to drop. At
        // the end of the block v goes first, then p with the last count; d must not be touched
        // after that.
        q.Release();
        EXPECT_TRUE(q.IsNull());
        EXPECT_EQ(2, d->GetRefCount());
    }
    // Both holders gone: the decimal was deleted (the sanitizer sees any leak).
}
