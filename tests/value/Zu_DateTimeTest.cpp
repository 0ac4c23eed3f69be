// Zu_DateTimeTest: calendar arithmetic, field getters over the whole readable range, kinds,
// comparisons, arithmetic, the canonical text forms and the time span.
#include "value/Zu_DateTime.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "value/Zu_Variant.h"

namespace {

// NaN is unequal even to itself, so results expected to be NaN are checked with std::isnan further
// down, while infinities can be compared with EXPECT_EQ.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Field values exactly as the getters return them: month runs from 0 to 11 while day starts at 1,
// so 1970-01-01 is held as {1970, 0, 1, ...}.
struct Fields {
    int year, month, day, hour, minute, second, ms;
};

Fields FieldsOf(const Zu_DateTime& dt)
{
    return {dt.GetYear(), dt.GetMonth(), dt.GetDay(), dt.GetHour(), dt.GetMinute(), dt.GetSecond(),
            dt.GetMilliSeconds()};
}

// Joins the fields without padding and leaves the month zero-based, so the last millisecond before
// the epoch shows as "1969-11-31 23:59:59.999". The expected strings in the range test depend on
// this form, which differs from the canonical text of ToString.
std::string Show(const Fields& f)
{
    return std::to_string(f.year) + "-" + std::to_string(f.month) + "-" + std::to_string(f.day) + " " +
           std::to_string(f.hour) + ":" + std::to_string(f.minute) + ":" + std::to_string(f.second) + "." +
           std::to_string(f.ms);
}

// Builds a DATETIME from a millisecond count. The second argument 1 makes the count start at 1970,
// whereas 0 would start it at year 0. The setter stores whole milliseconds, rounding down, but
// lets NaN and infinities through, so edge values can be injected here.
Zu_DateTime AtMs(double ms)
{
    Zu_DateTime dt;
    dt.SetDateTime(ms, 1);
    return dt;
}

// The day carry as stepping month by month: the reference for the closed form.
int64_t SteppedDays(int year, int month, int day)
{
    int64_t y = year;
    int m = month;
    // The month is brought into 0..11 before any day is carried, because the loops below look up
    // the length of month m and move on from it one month at a time.
    while (m >= 12) { m -= 12; y++; }
    while (m < 0) { m += 12; y--; }
    int64_t d = day;
    // Going back, the month is stepped first and the length of the month just entered is added.
    // For 2010, month 2, day -59: February gives -31, January gives 0, December 2009 gives 31, so
    // the result is 31 December 2009.
    while (d < 1) {
        if (--m < 0) { m = 11; y--; }
        d += Zu_DateTime::GetMonthDay(int(y), m);
    }
    // Going forward, the length of the current month is taken off before leaving it. For 2010,
    // month 1, day 31: 31 exceeds 28, so 3 days remain in month 2, which is 3 March.
    while (d > Zu_DateTime::GetMonthDay(int(y), m)) {
        d -= Zu_DateTime::GetMonthDay(int(y), m);
        if (++m > 11) { m = 0; y++; }
    }
    // DaysFromCivil is called here only with a month in range and day 1. The reference is
    // therefore independent of its carrying but not of its base day numbers, which the
    // DateTimeCivil table fixes separately.
    return Zu_DateTime::DaysFromCivil(int(y), m, 1) + d - 1;
}

}  // namespace

// ---- the calendar: dates <-> day numbers ----

struct CivilCase {
    // Months count from 0 and days from 1. dayOfWeek is 0 for Sunday, so the epoch, a Thursday,
    // has 4, and dayOfYear is 0 on 1 January.
    int year, month, day;
    int64_t days;       // since 1970-01-01
    int dayOfWeek;
    int dayOfYear;
};

class DateTimeCivil : public ::testing::TestWithParam<CivilCase> {};

// Checks each row in both directions: the fields must give the listed day number, and a date built
// from them must read back as the same fields, weekday and day of the year. The stored value is
// the day number times 86400000 ms, with no time of day.
TEST_P(DateTimeCivil, DayNumberAndFieldsAgree)
{
    const CivilCase& c = GetParam();
    std::string name = std::to_string(c.year) + "/" + std::to_string(c.month) + "/" + std::to_string(c.day);
    EXPECT_EQ(c.days, Zu_DateTime::DaysFromCivil(c.year, c.month, c.day)) << name;

    Zu_DateTime dt(c.year, c.month, c.day);
    EXPECT_EQ(double(c.days) * 86400000.0, dt.ToDouble()) << name;
    Fields f = FieldsOf(dt);
    EXPECT_EQ(c.year, f.year) << name;
    EXPECT_EQ(c.month, f.month) << name;
    EXPECT_EQ(c.day, f.day) << name;
    EXPECT_EQ(0, f.hour + f.minute + f.second + f.ms) << name;
    EXPECT_EQ(c.dayOfWeek, dt.GetDayOfWeek()) << name;
    EXPECT_EQ(c.dayOfYear, dt.GetDayOfYear()) << name;

    // The last millisecond of the day before reads as the day before.
    Zu_DateTime before = AtMs(dt.ToDouble() - 1);
    // This needs division that rounds down. In the 1970-01-01 row the value is -1 ms, which must
    // land on day -1 at 23:59:59.999; rounding toward zero would leave it on day 0.
    EXPECT_EQ(c.days - 1, Zu_DateTime::DaysFromCivil(before.GetYear(), before.GetMonth(), before.GetDay()))
        << name;
    EXPECT_EQ(23, before.GetHour()) << name;
    EXPECT_EQ(999, before.GetMilliSeconds()) << name;
}

// Rows can be worked out by hand. For 29 February 2000, 30 years of 365 days plus 7 leap days make
// 10957, and 59 more days reach 11016. Its weekday is (11016 + 4) mod 7 = 2, a Tuesday, the 4
// being the weekday of day 0. Negative day numbers need a non-negative remainder for the same rule
// to hold.
INSTANTIATE_TEST_SUITE_P(Dates, DateTimeCivil, ::testing::Values(
    CivilCase{1970, 0, 1, 0, 4, 0},
    CivilCase{1969, 11, 31, -1, 3, 364},
    CivilCase{1969, 0, 1, -365, 3, 0},
    CivilCase{2000, 1, 29, 11016, 2, 59},        // 2000 is divisible by 400: leap
    CivilCase{2000, 2, 1, 11017, 3, 60},
    CivilCase{1900, 1, 28, -25509, 3, 58},       // 1900 is divisible by 100 only: common
    CivilCase{1900, 2, 1, -25508, 4, 59},
    CivilCase{1600, 0, 1, -135140, 6, 0},
    CivilCase{1600, 1, 29, -135081, 2, 59},
    CivilCase{2010, 4, 4, 14733, 2, 123},
    CivilCase{2038, 0, 19, 24855, 2, 18},
    CivilCase{2100, 2, 1, 47541, 1, 59},
    CivilCase{1, 0, 1, -719162, 1, 0},
    CivilCase{9999, 11, 31, 2932896, 5, 364},
    CivilCase{0, 0, 1, -719528, 6, 0},           // year 0 is a leap year
    CivilCase{0, 1, 29, -719469, 2, 59},
    CivilCase{0, 11, 31, -719163, 0, 365},
    CivilCase{-1, 0, 1, -719893, 5, 0},          // common
    CivilCase{-4, 1, 29, -720930, 4, 59},        // -4 is a leap year
    CivilCase{-400, 0, 1, -865625, 6, 0},
    CivilCase{275760, 8, 13, 100000000, 6, 256}, // far dates, either side
    CivilCase{-271821, 3, 20, -100000000, 2, 109}));

// Years divisible by 4 are leap, except those divisible by 100 but not by 400. The same rule
// continues through zero and negative years, so -100 is common and -400 is leap.
TEST(DateTimeCalendar, MonthLengthsFollowTheLeapRule)
{
    EXPECT_EQ(28, Zu_DateTime::GetMonthDay(1900, 1));
    EXPECT_EQ(29, Zu_DateTime::GetMonthDay(2000, 1));
    EXPECT_EQ(29, Zu_DateTime::GetMonthDay(-4, 1));
    EXPECT_EQ(28, Zu_DateTime::GetMonthDay(-100, 1));
    EXPECT_EQ(29, Zu_DateTime::GetMonthDay(-400, 1));
    EXPECT_EQ(31, Zu_DateTime::GetMonthDay(2010, 11));
    EXPECT_EQ(30, Zu_DateTime::GetMonthDay(2010, 10));
    // Months outside 0..11 carry into the year: month 13 of 1999 is February 2000.
    EXPECT_EQ(29, Zu_DateTime::GetMonthDay(1999, 13));
    EXPECT_EQ(31, Zu_DateTime::GetMonthDay(2000, -1));
    // INT_MIN equals 12 * -178956971 + 4, so the month resolves to May, with 31 days whatever the
    // year. The year carry goes below the int range and must not overflow on the way.
    EXPECT_EQ(31, Zu_DateTime::GetMonthDay(INT_MIN, INT_MIN));
}

struct CarryCase {
    int year, month, day;
    int wantYear, wantMonth, wantDay;
};

// Month carries round down: -13 is -2 * 12 + 11, so month -13 of 2010 is December 2008. The days
// are then counted from the start of the resolved month, so day 0 is the last day of the month
// before, and 2010 with day 366 becomes 1 January 2011.
TEST(DateTimeCalendar, MonthAndDayCarryBothWays)
{
    const CarryCase cases[] = {
        {2010, 13, 1, 2011, 1, 1},
        {2010, 12, 1, 2011, 0, 1},
        {2010, -1, 31, 2009, 11, 31},
        {2010, -12, 1, 2009, 0, 1},
        {2010, -13, 1, 2008, 11, 1},
        {2010, -24, 1, 2008, 0, 1},
        {2010, 0, 0, 2009, 11, 31},
        {2010, 0, 32, 2010, 1, 1},
        {2010, 1, 31, 2010, 2, 3},          // 2010-02-31 is 3 March
        {2012, 1, 30, 2012, 2, 1},          // leap February
        {2010, 2, -59, 2009, 11, 31},       // back over February and January
        {2010, 0, 366, 2011, 0, 1},
        {2010, 0, -364, 2009, 0, 1},
        {1970, 0, 1 + 146097, 2370, 0, 1},  // one 400-year cycle
    };
    for (const CarryCase& c : cases) {
        Zu_DateTime dt;
        dt.SetDate(c.year, c.month, c.day);
        Fields f = FieldsOf(dt);
        std::string name = std::to_string(c.year) + "/" + std::to_string(c.month) + "/" + std::to_string(c.day);
        EXPECT_EQ(c.wantYear, f.year) << name;
        EXPECT_EQ(c.wantMonth, f.month) << name;
        EXPECT_EQ(c.wantDay, f.day) << name;
    }
}

TEST(DateTimeCalendar, ClosedFormMatchesMonthByMonthCarry)
{
    // The years mix leap, common and century years on both sides of zero. Months reach up to three
    // years away and days more than two, so both carries cross year ends and leap days in
    // combination, not just singly.
    for (int year : {-401, -4, 0, 1899, 1900, 1970, 2000, 2011}) {
        for (int month = -30; month <= 30; month += 7) {
            for (int day = -800; day <= 800; day += 37) {
                EXPECT_EQ(SteppedDays(year, month, day), Zu_DateTime::DaysFromCivil(year, month, day))
                    << year << "/" << month << "/" << day;
            }
        }
    }
}

TEST(DateTimeCalendar, ExtremeFieldsNeitherLoopNorOverflow)
{
    // Closed form: the carries cost nothing however far they reach.
    EXPECT_EQ(Zu_DateTime::DaysFromCivil(2010, 0, 1) + int64_t(INT_MAX) - 1,
              Zu_DateTime::DaysFromCivil(2010, 0, INT_MAX));
    // Day d lies d - 1 days after the first of its month, hence the -1 in the expected value. The
    // int64_t cast is needed because INT_MIN minus 1 does not fit in an int.
    EXPECT_EQ(Zu_DateTime::DaysFromCivil(1970, 0, 1) + int64_t(INT_MIN) - 1,
              Zu_DateTime::DaysFromCivil(1970, 0, INT_MIN));
    // Month carries beyond the int range of years are kept in 64 bits.
    EXPECT_EQ(Zu_DateTime::DaysFromCivil(INT_MAX, 0, 1) + 365,
              Zu_DateTime::DaysFromCivil(INT_MAX, 12, 1));  // INT_MAX is not a leap year
    // Only the order is checked here: a carry that wrapped around would put the result on the
    // wrong side of the plain first of January.
    EXPECT_LT(Zu_DateTime::DaysFromCivil(INT_MIN, INT_MIN, INT_MIN), Zu_DateTime::DaysFromCivil(INT_MIN, 0, 1));
    EXPECT_GT(Zu_DateTime::DaysFromCivil(INT_MAX, INT_MAX, INT_MAX), Zu_DateTime::DaysFromCivil(INT_MAX, 0, 1));

    Zu_DateTime dt;
    // INT_MAX years alone come to more than 2^63 milliseconds, so the stored double is finite but
    // outside what the getters can convert to a 64-bit count.
    dt.SetDateTime(INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX);
    EXPECT_TRUE(std::isfinite(dt.ToDouble()));
    EXPECT_EQ(1970, dt.GetYear());  // beyond the readable range: the getters read the epoch
}

TEST(DateTimeCalendar, GettersInvertTheSettersAcrossTheRange)
{
    // Whole days over the whole readable range (+-292 million years) are exact doubles.
    for (int64_t day = -106751991167; day <= 106751991166; day += 1234567891) {
        // 86400000 is 84375 * 1024, and day * 84375 stays within 2^53 for these bounds, so the
        // product is exact although it comes close to 2^63. That is why only whole days are tried
        // over the full range.
        Zu_DateTime dt = AtMs(double(day) * 86400000.0);
        // The month and day bounds are fatal checks because the lines after them use these fields
        // to rebuild the day number, and a bad field would only produce misleading failures there.
        ASSERT_GE(dt.GetMonth(), 0) << day;
        ASSERT_LE(dt.GetMonth(), 11) << day;
        ASSERT_GE(dt.GetDay(), 1) << day;
        ASSERT_LE(dt.GetDay(), Zu_DateTime::GetMonthDay(dt.GetYear(), dt.GetMonth())) << day;
        EXPECT_EQ(day, Zu_DateTime::DaysFromCivil(dt.GetYear(), dt.GetMonth(), dt.GetDay())) << day;
        EXPECT_EQ(day - Zu_DateTime::DaysFromCivil(dt.GetYear(), 0, 1), dt.GetDayOfYear()) << day;
        EXPECT_EQ(0, dt.GetHour() + dt.GetMinute() + dt.GetSecond() + dt.GetMilliSeconds()) << day;
    }
    // Times of day where every millisecond is exact (below 2^53 ms).
    for (int64_t day = -104000000; day <= 104000000; day += 1234567) {
        // 2^53 ms is a little over 104249991 days, so these bounds leave room for the time of day.
        // The offset is added to the start of the day even for negative days, so 12:34:56.789 is
        // expected on both sides of 1970.
        Zu_DateTime dt = AtMs(double(day) * 86400000.0 + 45296789);  // 12:34:56.789
        Zu_DateTime back(dt.GetYear(), dt.GetMonth(), dt.GetDay(), dt.GetHour(), dt.GetMinute(), dt.GetSecond(),
                         dt.GetMilliSeconds());
        EXPECT_EQ(dt.ToDouble(), back.ToDouble()) << day;
        EXPECT_EQ(45296789, ((dt.GetHour() * 60 + dt.GetMinute()) * 60 + dt.GetSecond()) * 1000 +
                                dt.GetMilliSeconds())
            << day;
    }
}

// ---- values the getters cannot read, and the ends of the readable range ----

struct EdgeValueCase {
    // The readable values are from -2^63 up to but not including 2^63. Doubles just below 2^63 are
    // 1024 apart, so the last readable one is 2^63 - 1024. Values outside, and NaN, read as the
    // epoch, whose weekday is 4.
    double value;
    const char* fields;  // Show() of the getters
    int dayOfWeek;
};

TEST(DateTimeRange, NonFiniteAndHugeValuesReadAsTheEpoch)
{
    const EdgeValueCase cases[] = {
        {-1, "1969-11-31 23:59:59.999", 3},
        {kNaN, "1970-0-1 0:0:0.0", 4},
        {kInf, "1970-0-1 0:0:0.0", 4},
        {-kInf, "1970-0-1 0:0:0.0", 4},
        {1e300, "1970-0-1 0:0:0.0", 4},
        {-1e300, "1970-0-1 0:0:0.0", 4},
        {9223372036854775808.0, "1970-0-1 0:0:0.0", 4},  // 2^63: just outside
        {9223372036854774784.0, "292278994-7-17 7:12:54.784", 0},  // largest double below 2^63
        {-9223372036854775808.0, "-292275055-4-16 16:47:4.192", 0},  // -2^63: just inside
        {8.64e15, "275760-8-13 0:0:0.0", 6},
        {-8.64e15, "-271821-3-20 0:0:0.0", 2},
    };
    for (const EdgeValueCase& c : cases) {
        Zu_DateTime dt = AtMs(c.value);
        EXPECT_EQ(c.fields, Show(FieldsOf(dt))) << c.value;
        EXPECT_EQ(c.dayOfWeek, dt.GetDayOfWeek()) << c.value;
        EXPECT_GE(dt.GetDayOfYear(), 0) << c.value;
    }
}

TEST(DateTimeRange, SettersKeepNaNAndInfinitiesWithoutUndefinedConversions)
{
    Zu_DateTime dt;
    dt.SetDate(kNaN, 1);
    EXPECT_TRUE(std::isnan(dt.ToDouble()));
    EXPECT_TRUE(std::isnan(dt.ToDoubleByType()));
    EXPECT_EQ(0, dt.ToInt32ByType());
    dt.SetTime(kInf, 0);
    EXPECT_EQ(kInf, dt.ToDouble());
    EXPECT_EQ(0, dt.ToInt32ByType());
    EXPECT_EQ(0u, dt.ToUInt32ByType());
    EXPECT_EQ(0, dt.GetHour());
    dt.SetDateTime(-1e300, 1);
    EXPECT_EQ(0, dt.ToInt32ByType());
    // Text and getters treat this value differently: the getters read anything outside their range
    // as 1970, while ToString first lifts values before year 0 to 0000-01-01. NaN has no order to
    // lift by and prints as the epoch.
    EXPECT_EQ("00000101000000000", std::string(dt.ToString(nullptr)));  // raised to year 0
    dt.SetDateTime(kNaN, 1);
    EXPECT_EQ("19700101000000000", std::string(dt.ToString(nullptr)));
    EXPECT_EQ("1970", std::string(dt.ToString("%Y")));

    // Span arithmetic and differences keep to defined conversions too.
    Zu_DateTime sum = dt + Zu_DateTimeSpan(0, 0, 0, 5);
    EXPECT_TRUE(std::isnan(sum.ToDouble()));
    // dt still holds NaN here. A NaN difference becomes a span of 0 seconds, and differences too
    // large for the span's 32-bit count stop at INT32_MAX or INT32_MIN. This limiting applies to
    // differences of date-times; spans built from fields wrap instead.
    EXPECT_EQ(0, (dt - Zu_DateTime()).GetTotalSeconds());
    EXPECT_EQ(INT32_MAX, (AtMs(1e300) - Zu_DateTime()).GetTotalSeconds());
    EXPECT_EQ(INT32_MIN, (AtMs(-kInf) - Zu_DateTime()).GetTotalSeconds());
}

// ---- constructors, kinds and conversions by kind ----

TEST(DateTimeKinds, ConstructorsAndSettersSetValueAndKind)
{
    struct KindCase {
        const char* name;
        Zu_DateTime dt;
        double value;
        const char* kind;
    };
    Zu_DateTime source(2010, 4, 4);
    // The argument types select the meaning. One int64_t counts seconds, three ints are a date,
    // four ints a time of day and seven ints both. A time of day is stored on day -719528, the
    // first day of year 0, so 10:30 is that day's midnight plus 37800000 ms and is a large
    // negative number.
    const KindCase cases[] = {
        {"default", Zu_DateTime(), 0.0, "DATETIME"},
        {"seconds", Zu_DateTime(int64_t(86401)), 86401000.0, "DATETIME"},
        {"fields", Zu_DateTime(1970, 0, 2, 1, 2, 3, 4), 86400000.0 + 3723004.0, "DATETIME"},
        {"date", Zu_DateTime(1969, 0, 1), -31536000000.0, "DATE"},
        {"time", Zu_DateTime(10, 30, 0, 0), -719528 * 86400000.0 + 37800000.0, "TIME"},
        {"copy of pointer", Zu_DateTime(&source), 14733 * 86400000.0, "DATE"},
        {"null pointer", Zu_DateTime(static_cast<const Zu_DateTime*>(nullptr)), 0.0, "DATETIME"},
    };
    for (const KindCase& c : cases) {
        EXPECT_EQ(c.value, c.dt.ToDouble()) << c.name;
        EXPECT_STREQ(c.kind, c.dt.GetTypeString()) << c.name;
        // A new or copied date-time starts with a count of 0. The count rises only when a holder
        // takes a reference, so objects on the stack can be used without one.
        EXPECT_EQ(0, c.dt.GetRefCount()) << c.name;
    }

    Zu_DateTime dt;
    dt.SetTime(10, 30, 0, 0);
    EXPECT_EQ(10, dt.GetHour());
    EXPECT_EQ(30, dt.GetMinute());
    EXPECT_EQ(0, dt.GetYear());  // a time of day lives on 0000-01-01
    // The unit depends on the setter and the argument type: a double is milliseconds for SetTime
    // and SetDateTime but days for SetDate, while an int64_t is seconds. The second argument of
    // the double forms picks the origin, 0 for year 0 and 1 for 1970.
    dt.SetTime(36000000.0, 0);   // counted from year 0
    EXPECT_EQ(10, dt.GetHour());
    EXPECT_EQ(0, dt.GetYear());
    EXPECT_STREQ("TIME", dt.GetTypeString());
    dt.SetDate(1.5, 1);          // the fraction of a day is kept
    EXPECT_EQ(129600000.0, dt.ToDouble());
    EXPECT_EQ(12, dt.GetHour());
    EXPECT_STREQ("DATE", dt.GetTypeString());
    dt.SetDate(0.0, 0);
    EXPECT_EQ(0, dt.GetYear());
    dt.SetDateTime(12.7, 1);     // setters store whole milliseconds
    EXPECT_EQ(12.0, dt.ToDouble());
    // Rounding goes down, not toward zero, so -0.5 becomes -1. Getters and text then see the same
    // whole millisecond on either side of 1970.
    dt.SetDateTime(-0.5, 1);
    EXPECT_EQ(-1.0, dt.ToDouble());
    dt.SetTime(int64_t(-1));
    EXPECT_EQ(-1000.0, dt.ToDouble());
    EXPECT_STREQ("TIME", dt.GetTypeString());
    dt = int64_t(2);             // the kind stays
    EXPECT_EQ(2000.0, dt.ToDouble());
    EXPECT_STREQ("TIME", dt.GetTypeString());
}

TEST(DateTimeKinds, ConversionsDependOnTheKind)
{
    // A DATE converts to a count of days since 1970 and a DATETIME to milliseconds, so the same
    // moment yields 1 or 86400000 depending on its kind. Code that changes the kind therefore
    // changes these results too.
    Zu_DateTime date(1970, 0, 2);
    EXPECT_EQ(1.0, date.ToDoubleByType());
    EXPECT_EQ(1, date.ToInt32ByType());
    EXPECT_EQ(1, date.ToBooleanByType());
    Zu_DateTime epochDate(1970, 0, 1);
    EXPECT_EQ(0, epochDate.ToBooleanByType());
    Zu_DateTime beforeDate(1969, 11, 31);
    EXPECT_EQ(-1, beforeDate.ToInt32ByType());
    EXPECT_EQ(4294967295u, beforeDate.ToUInt32ByType());

    Zu_DateTime stamp(1970, 0, 2, 0, 0, 0, 5);
    EXPECT_EQ(86400005.0, stamp.ToDoubleByType());
    EXPECT_EQ(86400005, stamp.ToInt32ByType());
    EXPECT_EQ(1, stamp.ToBooleanByType());
    EXPECT_EQ(0, Zu_DateTime().ToBooleanByType());
    Zu_DateTime far(int64_t(5000000000));  // 5e12 ms: the low 32 bits of the count
    // 5000000000000 is 1164 * 2^32 + 658067456, so 658067456 is expected: the count is cut to its
    // low 32 bits, unlike the values beyond 64 bits above, which give 0.
    EXPECT_EQ(uint32_t(uint64_t(5000000000000)), far.ToUInt32ByType());

    Zu_DateTime midnight(0, 0, 0, 0);
    // For a TIME, truth depends on the time of day alone. The stored value here is far from zero
    // because it sits in year 0, yet midnight is false.
    EXPECT_EQ(0, midnight.ToBooleanByType());
    Zu_DateTime laterMidnight(2010, 4, 4);
    laterMidnight.SetTime(int64_t(14733) * 86400);  // TIME at 00:00 of another day
    EXPECT_EQ(0, laterMidnight.ToBooleanByType());
    Zu_DateTime noon(12, 0, 0, 0);
    EXPECT_EQ(1, noon.ToBooleanByType());
}

// ---- identity, copies and the static zero ----

TEST(DateTimeObject, IdentityCopiesAndTheZeroStatic)
{
    Zu_DateTime dt(2010, 4, 4);
    EXPECT_STREQ("DateTime", dt.GetTypeName());
    EXPECT_EQ(1, dt.IsInstanceOf(Zu_DateTime::_TypeCode()));
    EXPECT_EQ(1, dt.IsInstanceOf("DateTime"));
    EXPECT_EQ(1, dt.IsInstanceOf("Object"));
    EXPECT_EQ(0, dt.IsInstanceOf("Decimal"));

    Zu_DateTime target(int64_t(7));
    target.FromObject(&dt);
    EXPECT_EQ(dt.ToDouble(), target.ToDouble());
    EXPECT_STREQ("DATE", target.GetTypeString());
    Zu_Object plain;
    // The value and kind are set to something different from both dt and a fresh object, so that a
    // FromObject call which wrongly copied or reset anything would show up below.
    target.SetTime(int64_t(3));
    target.FromObject(&plain);  // not a date-time: nothing is read from it
    target.FromObject(nullptr);
    EXPECT_EQ(3000.0, target.ToDouble());
    EXPECT_STREQ("TIME", target.GetTypeString());

    Zu_DateTime* counted = new Zu_DateTime(1, 2, 3, 4);
    counted->AddRef();
    *counted = dt;  // value and kind, not the count
    // The source has a count of 0. If assignment copied it, the reference held here would be lost
    // and the Release at the end would no longer match the AddRef.
    EXPECT_EQ(1, counted->GetRefCount());
    EXPECT_STREQ("DATE", counted->GetTypeString());
    counted->CopyValue(nullptr);
    EXPECT_EQ(dt.ToDouble(), counted->ToDouble());
    counted->Release();

    ASSERT_FALSE(Zu_DateTime::_ZeroDataTime.IsNull());
    EXPECT_EQ(0.0, Zu_DateTime::_ZeroDataTime->ToDouble());
    EXPECT_STREQ("DATETIME", Zu_DateTime::_ZeroDataTime->GetTypeString());
    EXPECT_GE(Zu_DateTime::_ZeroDataTime->GetRefCount(), 1);
}

TEST(DateTimeObject, CountedPointerAndVariantHoldOneReferenceEach)
{
    // A raw new starts at count 0 and the holders in the block take it over: two pointers and a
    // variant raise it to 3, and releasing b leaves 2. Leaving the block drops the last reference,
    // so dt must not be used after it.
    Zu_DateTime* dt = new Zu_DateTime(2010, 4, 4);
    {
        Zu_DateTimePtr a(dt);
        Zu_DateTimePtr b(a);
        EXPECT_EQ(2, dt->GetRefCount());
        b.Assign(dt);  // the same object again changes nothing
        EXPECT_EQ(2, dt->GetRefCount());
        Zu_Variant v;
        v.SetObjectValue(dt, 1);
        EXPECT_EQ(ZU_VT_DATE, v.GetType());  // recognised by its type code
        EXPECT_EQ(0, v.GetOwnedChild());
        EXPECT_EQ(3, dt->GetRefCount());
        b.Release();
        EXPECT_TRUE(b.IsNull());
        EXPECT_EQ(2, dt->GetRefCount());
    }
    // The variant and both pointers are gone: the date-time was deleted (ASan checks it).
}

// ---- comparisons ----

TEST(DateTimeCompare, OnValuesOnlyWithNaNUnordered)
{
    Zu_DateTime a(int64_t(5));
    Zu_DateTime b(int64_t(7));
    Zu_DateTime sameAsA(1970, 0, 1);
    sameAsA.SetDate(int64_t(5));  // value 5000 ms, kind DATE
    Zu_DateTime nan = AtMs(kNaN);

    EXPECT_EQ(1, a <= b);
    EXPECT_EQ(0, a > b);
    EXPECT_EQ(1, a < b);
    EXPECT_EQ(0, a >= b);
    EXPECT_EQ(1, a == sameAsA);  // kinds are not compared
    EXPECT_EQ(0, a.Compare(&sameAsA));
    EXPECT_EQ(-1, a.Compare(&b));
    EXPECT_EQ(1, b.Compare(&a));

    // With NaN, == < and > give 0 while != <= and >= give 1, so <= and >= act as the negations of
    // > and <. This differs from plain double comparison, where <= and >= with NaN are false.
    EXPECT_EQ(0, nan == nan);
    EXPECT_EQ(0, nan < a);
    EXPECT_EQ(0, nan > a);
    EXPECT_EQ(1, nan != nan);
    EXPECT_EQ(1, nan <= a);
    EXPECT_EQ(1, nan >= a);
    // Compare reports -1 in both directions when a NaN is involved, so it does not define an order
    // over such values. Code that sorts with it has to keep NaN out.
    EXPECT_EQ(-1, nan.Compare(&a));
    EXPECT_EQ(-1, a.Compare(&nan));
}

// ---- arithmetic ----

TEST(DateTimeArithmetic, SpansMoveWholeSecondsAndDropMilliseconds)
{
    // The date-time is cut to whole seconds before the span is added: 999 ms becomes 0 s, and one
    // second later is exactly 1000 ms rather than 1999.
    Zu_DateTime t(1970, 0, 1, 0, 0, 0, 999);
    Zu_DateTime later = t + Zu_DateTimeSpan(0, 0, 0, 1);
    EXPECT_EQ(1000.0, later.ToDouble());
    EXPECT_STREQ("DATETIME", later.GetTypeString());

    Zu_DateTime before = AtMs(-1500);  // truncation toward zero: -1 s, then -1 s more
    EXPECT_EQ(-2000.0, (before - Zu_DateTimeSpan(0, 0, 0, 1)).ToDouble());

    Zu_DateTime date(2010, 4, 4);
    // Adding a span turns a DATE into a DATETIME, since the result can carry a time of day: 26
    // hours after 4 May is 5 May 02:00. Taking off two days then keeps the 02:00.
    date += Zu_DateTimeSpan(1, 2, 0, 0);
    EXPECT_STREQ("DATETIME", date.GetTypeString());
    EXPECT_EQ(5, date.GetDay());
    EXPECT_EQ(2, date.GetHour());
    date -= Zu_DateTimeSpan(2, 0, 0, 0);
    EXPECT_EQ(3, date.GetDay());

    // The most negative span subtracts as much as it says.
    Zu_DateTimeSpan most;
    most = INT32_MIN;
    // The opposite of INT32_MIN does not fit in 32 bits, so the subtraction has to work in a wider
    // type to arrive at +2147483648 seconds.
    EXPECT_EQ(2147483648000.0, (Zu_DateTime() - most).ToDouble());

    Zu_DateTime a(2010, 4, 4, 13, 7, 9, 45);
    Zu_DateTime b(2010, 4, 3, 13, 7, 8, 0);
    EXPECT_EQ(86401, (a - b).GetTotalSeconds());
    // The 45 ms do not count in either direction. Rounding the negative difference down would give
    // -86402, and a - b and b - a would no longer be opposites.
    EXPECT_EQ(-86401, (b - a).GetTotalSeconds());
}

// One row applies a member function to a date-time of the given kind. Values are milliseconds
// whatever the kind, and the other operand is a plain DATETIME, so the rows show that the result
// keeps the kind of the left side.
struct OperationCase {
    const char* name;
    int32_t kind;      // this date-time's kind
    double value;      // this value
    double other;      // the other's value
    void (Zu_DateTime::*operation)(const Zu_DateTime*) noexcept;
    double want;
    const char* wantKind;
};

TEST(DateTimeArithmetic, OperationsWithAnotherDateTime)
{
    const double day = 86400000.0;
    // Division gives a whole number, so 7 by 2 is 3. A zero divisor does not trap for division or
    // remainder: the value becomes 0 and the kind becomes DATE, even where it was DATETIME or TIME
    // before.
    const OperationCase cases[] = {
        {"add datetime", ZU_DT_DATETIME, 1000, 2500, &Zu_DateTime::AddDateTime, 3500, "DATETIME"},
        {"add date", ZU_DT_DATE, 2 * day, 3 * day, &Zu_DateTime::AddDateTime, 5 * day, "DATE"},
        {"sub time", ZU_DT_TIME, 1000, 2500, &Zu_DateTime::SubDateTime, -1500, "TIME"},
        {"mul datetime", ZU_DT_DATETIME, 3, 4, &Zu_DateTime::MulDateTime, 12, "DATETIME"},
        {"div datetime", ZU_DT_DATETIME, 7, 2, &Zu_DateTime::DivDateTime, 3, "DATETIME"},
        {"div by zero", ZU_DT_DATETIME, 7, 0, &Zu_DateTime::DivDateTime, 0, "DATE"},
        {"div date by zero", ZU_DT_DATE, day, 0, &Zu_DateTime::DivDateTime, 0, "DATE"},
        {"mod date", ZU_DT_DATE, 7 * day, 3 * day, &Zu_DateTime::ModDateTime, day, "DATE"},
        {"mod datetime", ZU_DT_DATETIME, 7500, 2000, &Zu_DateTime::ModDateTime, 1500, "DATETIME"},
        {"mod by zero", ZU_DT_TIME, 7500, 0, &Zu_DateTime::ModDateTime, 0, "DATE"},
    };
    for (const OperationCase& c : cases) {
        Zu_DateTime dt = AtMs(c.value);
        // SetDate and SetTime are called for the kind they set. SetDate counts in days, so the
        // milliseconds are divided by the length of a day to end up at the same stored value.
        if (c.kind == ZU_DT_DATE)
            dt.SetDate(c.value / day, 1);
        else if (c.kind == ZU_DT_TIME)
            dt.SetTime(c.value, 1);
        Zu_DateTime other = AtMs(c.other);
        (dt.*c.operation)(&other);
        EXPECT_EQ(c.want, dt.ToDouble()) << c.name;
        EXPECT_STREQ(c.wantKind, dt.GetTypeString()) << c.name;
        (dt.*c.operation)(nullptr);  // null changes nothing
        EXPECT_EQ(c.want, dt.ToDouble()) << c.name;
    }
}

// ---- current time ----

TEST(DateTimeClock, LocalTimeFollowsTheZone)
{
    const char* saved = std::getenv("TZ");
    // The text is copied because setenv may invalidate the pointer getenv returned. The pointer
    // itself is still tested for null later, so a variable that was unset is removed again instead
    // of being left empty.
    std::string savedTz = saved ? saved : "";
    // In this POSIX form the sign is the reverse of the usual notation: -3 means local time is UTC
    // plus 3 hours, so local minus utc is expected near +10800000 ms.
    setenv("TZ", "XST-3", 1);  // three hours east of UTC, no daylight saving
    Zu_DateTime utc = Zu_DateTime::GetTickCount();
    Zu_DateTime local = Zu_DateTime::GetCurrentLocalTime();
    if (saved)
        setenv("TZ", savedTz.c_str(), 1);
    else
        unsetenv("TZ");

    EXPECT_STREQ("DATETIME", utc.GetTypeString());
    EXPECT_GT(utc.GetYear(), 2000);
    double offset = local.ToDouble() - utc.ToDouble();
    EXPECT_NEAR(3 * 3600000.0, offset, 60000.0);  // the two readings are moments apart
}

// ---- canonical text ----

struct TextCase {
    const char* text;
    const char* want;  // canonical date-and-time text of the result
};

class DateTimeSetDateTimeText : public ::testing::TestWithParam<TextCase> {};

TEST_P(DateTimeSetDateTimeText, ReadsTheFields)
{
    Zu_DateTime dt;
    dt.SetDateTime(GetParam().text);
    EXPECT_EQ(GetParam().want, std::string(dt.ToString(nullptr))) << GetParam().text;
    EXPECT_STREQ("DATETIME", dt.GetTypeString());
}

// Fields have fixed widths: four digits for the year, two each for month to second, three for
// milliseconds. A missing or out-of-range field takes its lowest value. In the last row, 9e9 keeps
// 410065408 ms, which is 4 days 17:54:25.408; added to 4 May 13:07:09 it gives 9 May 07:01:34.408.
INSTANTIATE_TEST_SUITE_P(Fields, DateTimeSetDateTimeText, ::testing::Values(
    TextCase{"20100504130709045", "20100504130709045"},
    TextCase{"2010050413070904", "20100504130709000"},      // 16 bytes: no millisecond yet
    TextCase{"201005041307090451234", "20100504130709045"}, // bytes past the fields are ignored
    TextCase{"", "00000101000000000"},
    TextCase{nullptr, "00000101000000000"},
    TextCase{"2010", "20100101000000000"},
    TextCase{"20100231", "20100303000000000"},              // day carries into March
    TextCase{"20101399", "20100101000000000"},              // month 13 and day 99 out of range
    TextCase{"2010050425616199", "20100504000000000"},      // hour 25, minute 61, second 61
    TextCase{"abcd0504", "00000504000000000"},              // not a number: 0
    TextCase{"1e3 0504", "10000504000000000"},              // read as a double
    TextCase{"9e990504", "00000504000000000"},              // 9e99 is out of range
    TextCase{"true0504", "00010504000000000"},              // the word form reads as 1
    TextCase{"20100504130709inf", "20100504130709000"},     // no undefined conversion
    TextCase{"20100504130709nan", "20100504130709000"},
    TextCase{"201005041307099e9", "20100509070134408"}));   // 9e9 keeps its low 32 bits

TEST(DateTimeText, DateAndTimeSetters)
{
    // ToStringByType prints only the part the kind stands for: eight digits for a DATE, nine for a
    // TIME. Two-character fields may hold a blank, so "12 5" reads as 12:05, while the lone fifth
    // digit of "23595" is an incomplete second and counts as 0.
    struct SetterCase {
        const char* text;
        const char* want;  // ToStringByType
    };
    const SetterCase dates[] = {
        {"20100504", "20100504"}, {"2010", "20100101"}, {"", "00000101"},
        {"20101399", "20100101"}, {"20100231", "20100303"}, {"00000229", "00000229"},
        {"1999123", "19991201"},  // 7 bytes: the day is missing
    };
    for (const SetterCase& c : dates) {
        Zu_DateTime dt;
        dt.SetDate(c.text);
        EXPECT_STREQ("DATE", dt.GetTypeString()) << c.text;
        EXPECT_EQ(c.want, std::string(dt.ToStringByType())) << c.text;
    }
    const SetterCase times[] = {
        {"090503007", "090503007"}, {"2561", "000000000"}, {"2359", "235900000"},
        {"23595", "235900000"},     {"", "000000000"},     {"12 5", "120500000"},
    };
    for (const SetterCase& c : times) {
        Zu_DateTime dt;
        dt.SetTime(c.text);
        EXPECT_STREQ("TIME", dt.GetTypeString()) << c.text;
        EXPECT_EQ(0, dt.GetYear()) << c.text;
        EXPECT_EQ(c.want, std::string(dt.ToStringByType())) << c.text;
    }
}

TEST(DateTimeText, FormatsAndYearPadding)
{
    Zu_DateTime dt(2010, 4, 4, 13, 7, 9, 45);
    EXPECT_EQ("20100504130709045", std::string(dt.ToString(nullptr)));
    EXPECT_EQ("20100504130709045", std::string(dt.ToString("")));
    EXPECT_EQ("20100504130709045", std::string(dt.ToStringByType()));
    EXPECT_EQ("13:07", std::string(dt.ToString("%H:%M")));
    // %j counts days from 1, so 4 May prints as 124 where GetDayOfYear gives 123.
    EXPECT_EQ("2010-05-04 124", std::string(dt.ToString("%F %j")));
    // The doubled percent sign must be consumed as a pair. Otherwise the Y after it would be taken
    // for a year field, and the first part would print as a year instead of the literal %Y.
    EXPECT_EQ("%Y=2010 %", std::string(dt.ToString("%%Y=%Y %")));
    EXPECT_EQ("x", std::string(dt.ToString("x")));

    Zu_DateTime year0(0, 0, 1);
    EXPECT_EQ("00000101", std::string(year0.ToStringByType()));
    EXPECT_EQ("0000", std::string(year0.ToString("%Y")));
    EXPECT_EQ("0000-01-01", std::string(year0.ToString("%F")));
    Zu_DateTime year5(5, 11, 31);
    EXPECT_EQ("0005/12/31", std::string(year5.ToString("%Y/%m/%d")));
    Zu_DateTime year12345(12345, 0, 1);
    // The padding to four digits is a minimum, so a longer year is printed in full. It shifts the
    // fields after it, which fixed-width reading cannot undo; the round trip below therefore ends
    // with year 9999.
    EXPECT_EQ("123450101", std::string(year12345.ToStringByType()));

    // Before year 0 the fields print as 0000-01-01 00:00:00; the canonical milliseconds stay.
    Zu_DateTime early(-5, 6, 7, 8, 9, 10, 11);
    EXPECT_EQ("00000101000000011", std::string(early.ToString(nullptr)));
    EXPECT_EQ("0000 00", std::string(early.ToString("%Y %H")));

    Zu_DateTime time(9, 5, 3, 7);
    EXPECT_EQ("090503007", std::string(time.ToStringByType()));

    // Non-ASCII literal text survives the wide round trip; a long result is cut at 127 units.
    EXPECT_EQ("\xEB\x85\x84 2010", std::string(dt.ToString("\xEB\x85\x84 %Y")));
    std::string longFormat(200, 'a');
    Zu_XString cut = dt.ToString(longFormat.c_str());
    EXPECT_EQ(127, cut.GetLength());
}

TEST(DateTimeText, CanonicalTextRoundTrips)
{
    // Every value from 0000-01-01 to 9999-12-31 survives its canonical text.
    const double first = -719528 * 86400000.0;
    const double last = 2932896 * 86400000.0 + 86399999.0;
    // The step is about 90 days plus a fraction of a day, so the date and the time of day both
    // vary from one value to the next. The values are whole numbers far below 2^53, so repeated
    // adding stays exact and the results can be compared for equality.
    for (double v = first; v <= last; v += 7777777777.0 + 0.0) {
        Zu_DateTime dt = AtMs(v);
        Zu_XString text = dt.ToString(nullptr);
        // Fatal checks are used in this loop so that a defect stops at the first value concerned
        // rather than being reported for tens of thousands of them.
        ASSERT_EQ(17, text.GetLength()) << v;
        Zu_DateTime back;
        back.SetDateTime(text);
        ASSERT_EQ(v, back.ToDouble()) << text;
        Zu_DateTime date(dt.GetYear(), dt.GetMonth(), dt.GetDay());
        Zu_DateTime dateBack;
        dateBack.SetDate(date.ToStringByType());
        ASSERT_EQ(date.ToDouble(), dateBack.ToDouble()) << text;
    }
}

// ---- time span ----

TEST(DateTimeSpan, PartsTruncateTowardZero)
{
    struct SpanCase {
        int32_t seconds;
        int days, hours, minutes, secs, totalHours, totalMinutes;
    };
    // The parts share the sign of the count and add up to it again. -90061 is -(86400 + 3600 + 60
    // + 1), so each part is -1. INT32_MIN is -24855 days with -11648 seconds left, which are -3
    // hours, -14 minutes and -8 seconds.
    const SpanCase cases[] = {
        {93784, 1, 2, 3, 4, 26, 1563},
        {-90061, -1, -1, -1, -1, -25, -1501},
        {59, 0, 0, 0, 59, 0, 0},
        {INT32_MIN, -24855, -3, -14, -8, -596523, -35791394},
    };
    for (const SpanCase& c : cases) {
        Zu_DateTimeSpan s;
        s = c.seconds;
        // GetTotalDays and GetDays agree because no unit is larger than a day. For hours and
        // minutes the totals include the larger units: 93784 seconds are 26 hours in total but 2
        // hours beyond the full day.
        EXPECT_EQ(c.days, s.GetTotalDays()) << c.seconds;
        EXPECT_EQ(c.days, s.GetDays()) << c.seconds;
        EXPECT_EQ(c.hours, s.GetHours()) << c.seconds;
        EXPECT_EQ(c.minutes, s.GetMinutes()) << c.seconds;
        EXPECT_EQ(c.secs, s.GetSeconds()) << c.seconds;
        EXPECT_EQ(c.totalHours, s.GetTotalHours()) << c.seconds;
        EXPECT_EQ(c.totalMinutes, s.GetTotalMinutes()) << c.seconds;
        EXPECT_EQ(c.seconds, s.GetTotalSeconds()) << c.seconds;
    }
}

TEST(DateTimeSpan, FieldsOperatorsAndWrapping)
{
    EXPECT_EQ(0, Zu_DateTimeSpan().GetTotalSeconds());
    EXPECT_EQ(93784, Zu_DateTimeSpan(1, 2, 3, 4).GetTotalSeconds());
    EXPECT_EQ(-90061, Zu_DateTimeSpan(-1, -1, -1, -1).GetTotalSeconds());
    Zu_DateTimeSpan s;
    s.SetDateTimeSpan(0, 0, 1, 30);
    EXPECT_EQ(90, s.GetTotalSeconds());
    // Beyond 32 bits the count wraps as 32-bit arithmetic would, without undefined behaviour.
    EXPECT_EQ(int32_t(uint32_t(uint64_t(int64_t(INT_MAX) * 86400))), Zu_DateTimeSpan(INT_MAX, 0, 0, 0).GetTotalSeconds());

    Zu_DateTimeSpan a(0, 0, 0, 5), b(0, 0, 0, 7);
    EXPECT_EQ(1, a <= b);
    EXPECT_EQ(0, a >= b);
    EXPECT_EQ(1, a < b);
    EXPECT_EQ(0, a > b);
    EXPECT_EQ(0, a == b);
    EXPECT_EQ(1, a != b);
    EXPECT_EQ(12, (a + b).GetTotalSeconds());
    EXPECT_EQ(-2, (a - b).GetTotalSeconds());
    EXPECT_EQ(-5, (-a).GetTotalSeconds());
    a += b;
    EXPECT_EQ(12, a.GetTotalSeconds());
    // Subtracting b twice takes the sum of 12 past zero to -2, which shows that compound
    // assignment works on the changed span and that spans may be negative.
    a -= b;
    a -= b;
    EXPECT_EQ(-2, a.GetTotalSeconds());

    Zu_DateTimeSpan most;
    most = INT32_MAX;
    // Span arithmetic stays in 32 bits and wraps, so one second past the largest count is the
    // smallest. The opposite of INT32_MIN is for the same reason INT32_MIN itself, unlike
    // subtracting that span from a date-time, which gives the full amount.
    EXPECT_EQ(INT32_MIN, (most + Zu_DateTimeSpan(0, 0, 0, 1)).GetTotalSeconds());
    most = INT32_MIN;
    EXPECT_EQ(INT32_MIN, (-most).GetTotalSeconds());
}
