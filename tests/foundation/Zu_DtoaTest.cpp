// Tests of the shortest-digit conversion and the big-endian double bytes.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Zu_Dtoa.h"

namespace {

// The value is 0.digits x 10^decpt, negated when sign is 1. For 123.456 the digits are "123456"
// and decpt is 3.
struct DtoaResult {
    std::string digits;
    int decpt = 0;
    int sign = 0;
};

DtoaResult Convert(double d)
{
    DtoaResult r;
    // Neither start value can come from a conversion, so an output that zu_dtoa fails to write
    // shows up in the comparisons.
    r.decpt = -12345;
    r.sign = -1;
    char* s = zu_dtoa(d, 0, &r.decpt, &r.sign);
    EXPECT_NE(nullptr, s);
    if (s)
        r.digits = s;
    // The digits have been copied by now. The string must not be used once it is released, since a
    // later conversion may get the same block.
    zu_freedtoa(s);
    return r;
}

// Reads 0.digits x 10^decpt back with the C library's correctly rounded parser.
double ReadBack(const std::string& digits, int decpt, int sign)
{
    // Digits "25" with decpt 1 and sign 1 become "-0.25e1", which reads back as -2.5.
    std::string text = (sign ? "-0." : "0.") + digits + "e" + std::to_string(decpt);
    return std::strtod(text.c_str(), nullptr);
}

bool SameBits(double a, double b)
{
    // Comparing bits tells -0.0 from 0.0 and lets a NaN equal itself. The == operator does
    // neither.
    return std::memcmp(&a, &b, sizeof(double)) == 0;
}

double FromBits(uint64_t bits)
{
    double d;
    std::memcpy(&d, &bits, sizeof(d));
    return d;
}

// Digit string d1..dn of an n-digit decimal, plus `delta` units in its last place
// ("999" + 1 becomes "1000", so the caller adjusts the exponent by the length change).
std::string AddLastPlace(std::string digits, int delta)
{
    int i = static_cast<int>(digits.size()) - 1;
    if (delta > 0) {
        // Trailing nines turn to zeros while the carry moves left: "1299" plus 1 becomes "1300".
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        if (i < 0)
            return "1" + digits;
        ++digits[i];
    } else {
        // The borrow is the mirror image: "1300" minus 1 becomes "1299". A string of zeros only
        // has nothing to borrow from and gives an empty result, which the caller skips.
        while (i >= 0 && digits[i] == '0')
            digits[i--] = '9';
        if (i < 0)
            return "";
        --digits[i];
    }
    return digits;
}

// True when some decimal of `count` significant digits reads back to |d|: the nearest ones
// below and above |d| are the correctly rounded one and its neighbour in the last place.
bool ShorterRoundTrips(double d, int count)
{
    // A one-digit result cannot be shortened, so the callers may pass 0 here.
    if (count < 1)
        return false;
    double a = std::fabs(d);
    char text[64];
    // The format puts one digit before the point, so count - 1 decimals make count digits in all:
    // 123.456 with count 3 prints "1.23e+02".
    std::snprintf(text, sizeof(text), "%.*e", count - 1, a);
    std::string digits;
    const char* p = text;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits += *p;
    // p stands on the 'e', and atoi accepts the sign that follows it.
    int exponent = std::atoi(p + 1);
    for (int delta = -1; delta <= 1; ++delta) {
        std::string cand = delta ? AddLastPlace(digits, delta) : digits;
        if (cand.empty() || cand[0] == '0')
            continue;
        int shift = static_cast<int>(cand.size()) - static_cast<int>(digits.size());
        // printf puts the point after the first digit and ReadBack puts it before, hence the + 1:
        // "1.23e+02" is 0.123 x 10^3. When "999" grows to "1000", shift adds one more.
        if (ReadBack(cand, exponent + 1 + shift, 0) == a)
            return true;
    }
    return false;
}

}  // namespace

struct DtoaCase {
    double value;
    const char* digits;
    int decpt;
    int sign;
};

// GoogleTest finds this function through the argument's namespace, so it must stay in the same one
// as DtoaCase. Seventeen digits are enough to tell any two doubles apart.
void PrintTo(const DtoaCase& c, std::ostream* os)
{
    char text[40];
    std::snprintf(text, sizeof(text), "%.17g", c.value);
    *os << text;
}

class DtoaSamples : public ::testing::TestWithParam<DtoaCase> {};

TEST_P(DtoaSamples, GivesDigitsPointAndSign)
{
    const DtoaCase& c = GetParam();
    DtoaResult r = Convert(c.value);
    EXPECT_EQ(c.digits, r.digits) << c.value;
    EXPECT_EQ(c.decpt, r.decpt) << c.value;
    EXPECT_EQ(c.sign, r.sign) << c.value;
}

// Zero is given as "0" with decpt 1, and its sign is still reported. The last row is three times
// the smallest subnormal, about 1.5e-323, so "15" with decpt -322.
INSTANTIATE_TEST_SUITE_P(Values, DtoaSamples, ::testing::Values(
    DtoaCase{0.1, "1", 0, 0},
    DtoaCase{100.0, "1", 3, 0},                 // trailing zeros go to decpt
    DtoaCase{-2.5, "25", 1, 1},
    DtoaCase{5e-324, "5", -323, 0},             // smallest subnormal
    DtoaCase{DBL_MAX, "17976931348623157", 309, 0},
    DtoaCase{DBL_MIN, "22250738585072014", -307, 0},
    DtoaCase{0.0, "0", 1, 0},
    DtoaCase{-0.0, "0", 1, 1},
    DtoaCase{1.0, "1", 1, 0},
    DtoaCase{0.3, "3", 0, 0},
    DtoaCase{0.1 + 0.2, "30000000000000004", 0, 0},
    DtoaCase{1.0 / 3.0, "3333333333333333", 0, 0},
    DtoaCase{123.456, "123456", 3, 0},
    DtoaCase{1e21, "1", 22, 0},
    DtoaCase{1e-6, "1", -5, 0},
    DtoaCase{1e23, "1", 24, 0},                 // the double nearest 1e23 is below it
    DtoaCase{9007199254740992.0, "9007199254740992", 16, 0},
    DtoaCase{-1e-300, "1", -299, 1},
    DtoaCase{4.9406564584124654e-324 * 3, "15", -322, 0}));

// Infinity and NaN return words instead of digits, with decpt 9999 as the sign that no exponent
// applies.
INSTANTIATE_TEST_SUITE_P(Special, DtoaSamples, ::testing::Values(
    DtoaCase{std::numeric_limits<double>::infinity(), "Infinity", 9999, 0},
    DtoaCase{-std::numeric_limits<double>::infinity(), "Infinity", 9999, 1},
    DtoaCase{std::numeric_limits<double>::quiet_NaN(), "NaN", 9999, 0},
    DtoaCase{-std::numeric_limits<double>::quiet_NaN(), "NaN", 9999, 1}));

// Every finite double of a fixed-seed sample over all bit patterns: the digits read back to
// the same double, and no decimal with one digit fewer does.
TEST(Dtoa, RandomSampleIsShortestRoundTrip)
{
    // The C++ standard fixes this generator's sequence, so a failing value comes up again on every
    // platform.
    std::mt19937_64 gen(0x5eed1234u);
    int checked = 0;
    for (int i = 0; i < 200000; ++i) {
        double d = FromBits(gen());
        if (!std::isfinite(d))
            continue;
        DtoaResult r = Convert(d);
        ASSERT_FALSE(r.digits.empty()) << d;
        // Seventeen significant digits always suffice to identify a double, so a longer result
        // cannot be the shortest.
        ASSERT_LE(r.digits.size(), 17u) << d;
        ASSERT_NE('0', r.digits.front()) << d;
        ASSERT_NE('0', r.digits.back()) << d;
        ASSERT_EQ(std::signbit(d) ? 1 : 0, r.sign) << d;
        ASSERT_TRUE(SameBits(d, ReadBack(r.digits, r.decpt, r.sign)))
            << d << " gave " << r.digits << " e" << r.decpt;
        // Testing one digit fewer covers all shorter lengths, since a still shorter decimal can be
        // padded with zeros to this length.
        ASSERT_FALSE(ShorterRoundTrips(d, static_cast<int>(r.digits.size()) - 1))
            << d << " gave " << r.digits;
        ++checked;
    }
    // About one pattern in 2048 is an infinity or a NaN, roughly 100 of the 200000. The bound
    // makes the test fail if far more values were skipped.
    EXPECT_GT(checked, 190000);
}

// Powers of two have a narrower gap below them than above: the shortest digits may lie above.
TEST(Dtoa, PowersOfTwoAreShortestRoundTrip)
{
    // The range runs from the smallest subnormal, 2^-1074, to the largest power of two a double
    // can hold. ldexp gives each one exactly.
    for (int e = -1074; e <= 1023; ++e) {
        double d = std::ldexp(1.0, e);
        DtoaResult r = Convert(d);
        ASSERT_TRUE(SameBits(d, ReadBack(r.digits, r.decpt, 0))) << e;
        ASSERT_FALSE(ShorterRoundTrips(d, static_cast<int>(r.digits.size()) - 1)) << e;
    }
}

TEST(Dtoa, NullOutputsAreNotWritten)
{
    char* s = zu_dtoa(-2.5, 3, nullptr, nullptr);
    ASSERT_NE(nullptr, s);
    EXPECT_STREQ("25", s);
    zu_freedtoa(s);
    zu_freedtoa(nullptr);
}

TEST(Dtoa, FreedStringIsReusedAndDoubleFreeIgnored)
{
    int decpt, sign;
    char* first = zu_dtoa(1.5, 0, &decpt, &sign);
    ASSERT_NE(nullptr, first);
    zu_freedtoa(first);
    // Nothing else converts between the release and this call, so the pool must hand out the very
    // block just returned.
    char* again = zu_dtoa(2.25, 0, &decpt, &sign);
    EXPECT_EQ(first, again);
    EXPECT_STREQ("225", again);

    // Releasing twice must not hand one block to two later conversions.
    zu_freedtoa(again);
    zu_freedtoa(again);
    // If the second release had put the block in the pool twice, a and b would share it and "75"
    // would overwrite "5".
    char* a = zu_dtoa(0.5, 0, &decpt, &sign);
    char* b = zu_dtoa(0.75, 0, &decpt, &sign);
    EXPECT_NE(a, b);
    EXPECT_STREQ("5", a);
    EXPECT_STREQ("75", b);
    zu_freedtoa(a);
    zu_freedtoa(b);
}

// Many strings alive at once, beyond the private pool, each intact until freed.
TEST(Dtoa, ManyLiveStringsStayDistinct)
{
    std::vector<char*> live;
    std::set<char*> seen;
    for (int i = 0; i < 500; ++i) {
        int decpt, sign;
        char* s = zu_dtoa(i + 0.5, 0, &decpt, &sign);
        ASSERT_NE(nullptr, s);
        // insert reports false for an address already in the set, which would mean that two live
        // strings share a block.
        EXPECT_TRUE(seen.insert(s).second) << i;
        live.push_back(s);
    }
    for (int i = 0; i < 500; ++i) {
        // i + 0.5 has the digits of i followed by 5, so 12.5 gives "125". For 0.5 the leading zero
        // is not a digit of the result, hence the exception.
        std::string want = std::to_string(i) + "5";
        if (i == 0)
            want = "5";
        EXPECT_EQ(want, live[i]) << i;
        zu_freedtoa(live[i]);
    }
}

TEST(Dtoa, ConcurrentConversionsKeepTheirOwnStrings)
{
    // Each worker keeps eight strings alive in a ring. A string is checked eight rounds after its
    // conversion, just before its release, so damage done by another thread in the meantime is
    // counted.
    auto work = [](uint64_t seed, int* failures) {
        std::mt19937_64 gen(seed);
        char* held[8] = {};
        double heldValue[8] = {};
        int heldSign[8] = {}, heldDecpt[8] = {};
        for (int i = 0; i < 20000; ++i) {
            int slot = i % 8;
            if (held[slot]) {
                if (!SameBits(heldValue[slot], ReadBack(held[slot], heldDecpt[slot], heldSign[slot])))
                    ++*failures;
                zu_freedtoa(held[slot]);
            }
            double d = FromBits(gen());
            // The words for infinity and NaN cannot be read back by ReadBack, so such patterns are
            // replaced by 1.0.
            if (!std::isfinite(d))
                d = 1.0;
            heldValue[slot] = d;
            held[slot] = zu_dtoa(d, 0, &heldDecpt[slot], &heldSign[slot]);
        }
        for (char* s : held)
            zu_freedtoa(s);
    };
    int failures[4] = {};
    std::vector<std::thread> threads;
    // Each thread has its own seed and its own counter, so the test needs no lock. The counters
    // are read only after every thread has been joined.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(work, 1000 + t, &failures[t]);
    for (std::thread& t : threads)
        t.join();
    for (int f : failures)
        EXPECT_EQ(0, f);
}

// The bytes stand in the order they are written, with sign and exponent first: -2.5 begins C0 04
// on any machine.
struct ByteCase {
    double value;
    unsigned char bytes[8];
};

void PrintTo(const ByteCase& c, std::ostream* os)
{
    char text[40];
    std::snprintf(text, sizeof(text), "%.17g", c.value);
    *os << text;
}

class DoubleBytes : public ::testing::TestWithParam<ByteCase> {};

TEST_P(DoubleBytes, WritesBigEndianAndReadsBack)
{
    const ByteCase& c = GetParam();
    char out[8];
    zu_dtobyte(c.value, out);
    EXPECT_EQ(0, std::memcmp(c.bytes, out, 8)) << c.value;
    // Reads from the expected bytes, not from out, so an error made alike in both directions
    // cannot cancel itself.
    EXPECT_TRUE(SameBits(c.value, zu_bytetod(reinterpret_cast<const char*>(c.bytes)))) << c.value;
}

INSTANTIATE_TEST_SUITE_P(Values, DoubleBytes, ::testing::Values(
    ByteCase{1.0, {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}},
    ByteCase{-0.0, {0x80, 0, 0, 0, 0, 0, 0, 0}},
    ByteCase{0.0, {0, 0, 0, 0, 0, 0, 0, 0}},
    ByteCase{-2.5, {0xC0, 0x04, 0, 0, 0, 0, 0, 0}},
    ByteCase{5e-324, {0, 0, 0, 0, 0, 0, 0, 0x01}},
    ByteCase{DBL_MAX, {0x7F, 0xEF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    ByteCase{std::numeric_limits<double>::infinity(), {0x7F, 0xF0, 0, 0, 0, 0, 0, 0}},
    ByteCase{-std::numeric_limits<double>::infinity(), {0xFF, 0xF0, 0, 0, 0, 0, 0, 0}},
    ByteCase{std::numeric_limits<double>::quiet_NaN(), {0x7F, 0xF8, 0, 0, 0, 0, 0, 0}}));

TEST(DoubleBytes, EveryBitPatternSurvivesTheRoundTrip)
{
    std::mt19937_64 gen(77);
    for (int i = 0; i < 10000; ++i) {
        uint64_t bits = gen();
        double d = FromBits(bits);
        char out[8];
        zu_dtobyte(d, out);
        // The round trip alone would also pass with the bytes in reverse order. Checking that the
        // top byte comes first fixes the direction.
        EXPECT_EQ(static_cast<unsigned char>(bits >> 56), static_cast<unsigned char>(out[0]));
        double back = zu_bytetod(out);
        ASSERT_TRUE(SameBits(d, back)) << std::hex << bits;
    }
}

TEST(DoubleBytes, NullPointersAreHarmless)
{
    // A null target must be ignored, and a null source reads as positive zero, which SameBits
    // tells apart from -0.0.
    zu_dtobyte(1.0, nullptr);
    EXPECT_TRUE(SameBits(0.0, zu_bytetod(nullptr)));
}
