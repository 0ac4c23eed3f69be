// Tests of the script Date: fields and setters in a fixed zone, the text forms, the extensions,
// the constructor, Date.UTC and Date.parse, through C++ calls and through scripts.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "ScriptLib/builtins/Zu_JDateObject.h"
#include "ScriptLib/builtins/Zu_JGlobalObject.h"
#include "ScriptLib/run/Zu_ScriptHostTestUtil.h"
#include "foundation/Zu_Status.h"
#include "object/Zu_ObjectPtr.h"
#include "platform/Zu_TimeZone.h"
#include "value/Zu_DateTime.h"
#include "value/Zu_Variant.h"

namespace {

// Switches TZ for the test and puts the machine's setting back afterwards.
class ZoneScope {
public:
    explicit ZoneScope(const char* zone)
    {
        // The pointer from getenv may stop being valid once the environment changes, so the text
        // is copied into m_old before the new zone is set. m_had keeps "was not set" apart from
        // "was set to an empty text".
        const char* old = std::getenv("TZ");
        m_had = old != nullptr;
        if (old)
            m_old = old;
        ZuTimeZoneSet(zone);
    }
    // A null zone stands for a TZ that was not set before the test.
    ~ZoneScope() { ZuTimeZoneSet(m_had ? m_old.c_str() : nullptr); }
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

private:
    bool m_had = false;
    std::string m_old;
};

// Nine hours east of Greenwich, no daylight saving: tz = -32400.
constexpr const char* kTokyo = "JST-9";
// Milliseconds, the unit of the time values throughout these tests.
constexpr double kHour = 3600000.0;

// A Date of time value ms, held for the test.
Zu_ObjectPtr MakeDate(double ms)
{
    auto* date = new Zu_JDateObject();
    Zu_ObjectPtr keep(date);
    date->SetTime(ms);
    return keep;
}

// Gives a borrowed pointer, so the holder p must stay alive while it is used.
Zu_JDateObject* DateOf(const Zu_ObjectPtr& p) { return Zu_JDateObject::AsJDateObject(p.GetPtr()); }

struct CallOutcome {
    int32_t status;
    Zu_Variant result;
};

// Calls a method by name without running a script, and hands back both the status and the result
// for checking.
CallOutcome Call(Zu_Object* object, const char* method, const std::vector<Zu_Variant>& args)
{
    CallOutcome out;
    // A marker put in before the call. A test that still finds -7777 afterwards knows that the
    // method did not write a result.
    out.result.Set(int32_t(-7777));
    // A call without arguments passes a null pointer with count 0, so the methods must look at the
    // count before they read an argument.
    out.status = object->CallMethod(Zu_XString(method), args.empty() ? nullptr : args.data(),
                                    int(args.size()), out.result);
    return out;
}

Zu_Variant Str(const char* text)
{
    Zu_Variant v;
    v.SetStr(text, -1);
    return v;
}

Zu_Variant Dbl(double d)
{
    Zu_Variant v;
    v.Set(d);
    return v;
}

// ---- scripts, in a zone nine hours east ----

struct ScriptCase {
    const char* source;
    int32_t status;
    const char* text;
};

// Members are built in the order of declaration and destroyed in reverse, so the zone is set
// before the host exists and put back after the host is gone. Keep zone above host.
class DateScript : public ::testing::TestWithParam<ScriptCase> {
protected:
    ZoneScope zone{kTokyo};
    ScriptHost host{Hooks::Base};
};

TEST_P(DateScript, GivesTextOrStatus)
{
    const ScriptCase& c = GetParam();
    Zu_Variant result;
    // A wrong status stops the case here, because the result of a failed run has no text worth
    // comparing.
    ASSERT_EQ(c.status, host.Run(c.source, result)) << c.source;
    if (c.status == 0) {
        EXPECT_EQ(c.text, TextOf(result)) << c.source;
    }
}

// Date called as a function runs the same handler as new Date and gives the Date itself.
INSTANTIATE_TEST_SUITE_P(Fields, DateScript, ::testing::Values(
    ScriptCase{"new Date(2020, 0, 31).getDate()", 0, "31"},
    ScriptCase{"Date(2020, 0, 31).getMonth()", 0, "0"},
    ScriptCase{"Date(2020, 0, 31).getDay()", 0, "5"},  // a Friday
    ScriptCase{"Date(2020, 0, 31).getUTCDate()", 0, "30"},  // 15:00 UTC the day before
    ScriptCase{"Date(2010, 0, 15, 10, 20, 30, 400).getMilliseconds()", 0, "400"},
    ScriptCase{"Date(2010, 0, 15, 10, 20).getHours() + ':' + Date(2010, 0, 15, 10, 20).getMinutes()", 0, "10:20"},
    ScriptCase{"Date(0).getHours() + ' ' + Date(0).getUTCHours()", 0, "9 0"},
    ScriptCase{"Date(0).getTimezoneOffset()", 0, "-540"},
    ScriptCase{"Date(99, 5, 1).getFullYear()", 0, "1999"},  // years 0..99 count from 1900
    ScriptCase{"Date(1999, 5, 1).getYear()", 0, "99"},
    ScriptCase{"Date(2000, 5, 1).getYear()", 0, "2000"},
    ScriptCase{"Date(1.9).getTime()", 0, "1"},  // floored
    ScriptCase{"Date(-1).getUTCFullYear()", 0, "1969"},
    ScriptCase{"Date(1900, 0, 1).getDay()", 0, "1"},  // a Monday
    ScriptCase{"Date(Date.UTC(1600, 1, 29)).getUTCDate()", 0, "29"},  // a leap year before 1970
    ScriptCase{"Date(Date.UTC(3000, 0, 1)).getUTCDay()", 0, "3"},
    ScriptCase{"Date(2038, 0, 20).getFullYear()", 0, "2038"},
    ScriptCase{"Date(275000, 11, 31).getFullYear()", 0, "275000"},
    ScriptCase{"Date(5).valueOf() === 5", 0, "true"},
    ScriptCase{"Date(0) - 0", 0, "0"}));

// A setter answers the new time value, which a new Date reads back.
INSTANTIATE_TEST_SUITE_P(Setters, DateScript, ::testing::Values(
    ScriptCase{"Date(Date(2000, 2, 15).setMonth(12)).getFullYear()", 0, "2001"},
    ScriptCase{"Date(Date(2000, 2, 15).setDate(0)).getDate()", 0, "29"},
    ScriptCase{"Date(0).setTime(1.5)", 0, "1.5"},
    ScriptCase{"Date(0).setMilliseconds(1234)", 0, "1234"}));

// Each extension answers a time value, which the outer Date turns back into fields. One month
// after 31 January 2000 is cut to 29 February instead of running into March. Going back 3000 years
// from 2000 would reach a negative year, which is refused with NaN.
INSTANTIATE_TEST_SUITE_P(Extensions, DateScript, ::testing::Values(
    ScriptCase{"Date(Date(2000, 0, 31).addMonth(1)).getDate()", 0, "29"},
    ScriptCase{"Date(2000, 1, 29).addYear(-3000)", 0, "NaN"},
    ScriptCase{"Date(Date(2000, 0, 1).addDate(30000)).getFullYear()", 0, "2082"}));  // beyond a 32-bit count of seconds

// The forms differ in small ways that scripts can depend on: toString pads the day to "01", while
// toDateString and toUTCString write "1", and the UTC form puts the day before the month. The 1969
// row has a negative time value, so it checks the fields below zero as well.
INSTANTIATE_TEST_SUITE_P(Texts, DateScript, ::testing::Values(
    ScriptCase{"Date(0).toString()", 0, "Thu Jan 01 1970 09:00:00 GMT+0900"},
    ScriptCase{"new Date(0) + ''", 0, "Thu Jan 01 1970 09:00:00 GMT+0900"},
    ScriptCase{"Date(0).toUTCString()", 0, "Thu 1 Jan 1970 00:00:00 GMT"},
    ScriptCase{"Date(0).toGMTString()", 0, "Thu 1 Jan 1970 00:00:00 GMT"},
    ScriptCase{"Date(0).toDateString()", 0, "Thu Jan 1 1970"},
    ScriptCase{"Date(0).toTimeString()", 0, "09:00:00 GMT+0900"},
    ScriptCase{"Date(1969, 11, 31, 23, 59, 59).toString()", 0, "Wed Dec 31 1969 23:59:59 GMT+0900"},
    ScriptCase{"Date(2100, 6, 4).toDateString()", 0, "Sun Jul 4 2100"},
    ScriptCase{"Date(0).toFormatString('%Y-%m-%d %H:%M:%S')", 0, "1970-01-01 09:00:00"},
    ScriptCase{"Date(2000, 0, 5).toFormatString('%#d/%#m')", 0, "5/1"}));

// NaN passes through getters, text forms, setters and extensions without raising an error. A
// setter with a usable argument does not revive the date: setFullYear(2000) on NaN still answers
// NaN.
INSTANTIATE_TEST_SUITE_P(InvalidDates, DateScript, ::testing::Values(
    ScriptCase{"Date(NaN).getDate()", 0, "NaN"},
    ScriptCase{"Date(NaN).getTime()", 0, "NaN"},
    ScriptCase{"Date(NaN).toUTCString()", 0, "NaN"},
    ScriptCase{"Date(NaN).toString()", 0, "NaN"},
    ScriptCase{"Date(NaN).toFormatString('%Y')", 0, "NaN"},
    ScriptCase{"Date(NaN).setDate(3)", 0, "NaN"},
    ScriptCase{"Date(NaN).setFullYear(2000)", 0, "NaN"},
    ScriptCase{"Date(NaN).addDate(1)", 0, "NaN"},
    ScriptCase{"Date('no date').getTime()", 0, "NaN"},
    ScriptCase{"Date(1e300).getFullYear()", 0, "NaN"}));  // beyond what the fields can read

// Year and month alone make day 1 of that month, local midnight.
INSTANTIATE_TEST_SUITE_P(YearAndMonth, DateScript, ::testing::Values(
    ScriptCase{"new Date(2016, 6).getMonth()", 0, "6"},
    ScriptCase{"new Date(2016, 6).getDate() + ' ' + new Date(2016, 6).getHours()", 0, "1 0"},
    ScriptCase{"Date(99, 0).getFullYear()", 0, "1999"},
    ScriptCase{"new Date(2016, 12).getFullYear() + '-' + new Date(2016, 12).getMonth()", 0, "2017-0"},
    ScriptCase{"new Date(2016, 6) instanceof Date", 0, "true"},
    ScriptCase{"new Date(2016, 6).getTime() === new Date(2016, 6, 1).getTime()", 0, "true"}));

// Date.UTC ignores the zone and counts months from 0, so (2000, 1, 29) is 29 February. The row
// with all seven fields adds up as 3600000 + 2 * 60000 + 3 * 1000 + 4 = 3723004. Text without a
// zone is local, which puts 'Dec 25, 1995' nine hours before UTC midnight. Date() and Date(null)
// take the current time, so they are compared with a moment in 2017 as a lower bound.
INSTANTIATE_TEST_SUITE_P(Statics, DateScript, ::testing::Values(
    ScriptCase{"Date.UTC(2000, 1, 29)", 0, "951782400000"},
    ScriptCase{"Date.UTC(99, 0, 1)", 0, "915148800000"},
    ScriptCase{"Date.UTC(2100, 0, 1)", 0, "4102444800000"},
    ScriptCase{"Date.UTC(1970, 0, 1, 1, 2, 3, 4)", 0, "3723004"},
    ScriptCase{"Date.UTC.length", 0, "3"},
    ScriptCase{"Date.parse('Mon, 25 Dec 1995 13:30:00 GMT')", 0, "819898200000"},
    ScriptCase{"Date('Dec 25, 1995').getTime()", 0, "819817200000"},
    ScriptCase{"Date(Date(5)).getTime()", 0, "5"},
    ScriptCase{"Date(2010, 0, 15).getDate()", 0, "15"},
    ScriptCase{"Date().getTime() > 1500000000000", 0, "true"},
    ScriptCase{"Date(null).getTime() > 1500000000000", 0, "true"}));

// A failing native call is reported to the context with its own status and ends the run.
TEST(DateScriptFailure, MissingArgumentsAreReported)
{
    ZoneScope zone(kTokyo);
    // A status of 0 in this table does not mean success. It means that the reported code is left
    // unchecked, while the run must still fail and report once.
    const struct {
        const char* source;
        int32_t status;
    } cases[] = {
        {"Date.UTC(2000, 0)", 0},  // -1: the engine picks the reported code
        {"Date.parse()", 0},
        {"Date(0).setMonth()", 0},
        {"Date(0).addDate()", ZU_E_ARGREQUIRED},
        {"Date(0).toFormatString()", ZU_E_ARGREQUIRED},
    };
    for (const auto& c : cases) {
        // A new host for each script starts with no reports, which is what makes the count of
        // exactly one below meaningful.
        ScriptHost host(Hooks::Base);
        Zu_Variant result;
        EXPECT_NE(0, host.Run(c.source, result)) << c.source;
        // Must be an ASSERT, because reports[0] is read next.
        ASSERT_EQ(1u, host.ctx.reports.size()) << c.source;
        if (c.status != 0) {
            EXPECT_EQ(c.status, host.ctx.reports[0].code) << c.source;
        }
    }
}

// ---- Date.parse ----

struct ParseCase {
    const char* text;
    double value;  // NaN: not a date
};

// Text without a zone is read on the local clock, so the expected values hold only while this zone
// is set.
class DateParse : public ::testing::TestWithParam<ParseCase> {
protected:
    ZoneScope zone{kTokyo};
};

TEST_P(DateParse, GivesTimeValueOrNaN)
{
    const ParseCase& c = GetParam();
    // Calls the parser directly, without the constructor or a script in between.
    const double got = Zu_JDateObject::ParseDateString(Zu_XString(c.text));
    // NaN does not compare equal to itself, so the refused texts need a check of their own.
    if (std::isnan(c.value)) {
        EXPECT_TRUE(std::isnan(got)) << "'" << c.text << "' gave " << got;
    } else {
        EXPECT_EQ(c.value, got) << "'" << c.text << "'";
    }
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Added to a local clock reading to get the UTC time value: 10:00 local is 36000000 ms into the
// day, and minus 32400000 leaves 3600000, which is 01:00 UTC.
constexpr double kZone = -9 * kHour;  // local clock to UTC

// Missing parts default to 1 January 1970, local midnight, so "12:00 AM" gives just kZone. Month
// names match by prefix, and "Ju" means July while "Jun" means June. "1/2/03" is month, day, year
// and lands on 2 January 1903, and "Jan 5 99" is in 1999. The digits after the seconds are a count
// of milliseconds and not a fraction: ".5" adds 5 ms, giving 37230005 - 32400000 = 4830005, and of
// ".123456" the first three digits count.
INSTANTIATE_TEST_SUITE_P(Forms, DateParse, ::testing::Values(
    ParseCase{"Mon, 25 Dec 1995 13:30:00 GMT", 819898200000.0},
    ParseCase{"Dec 25, 1995", 819817200000.0},
    ParseCase{"1995/12/25 10:00 GMT+0900", 819853200000.0},
    ParseCase{"12/25/1995 10:00 +0900", 819853200000.0},
    ParseCase{"1995/12/25 10:00 GMT+9", 819853200000.0},
    ParseCase{"1995/12/25 01:00 GMT+0", 819853200000.0},
    ParseCase{"1995/12/25 01:00 utc", 819853200000.0},
    ParseCase{"Jan 1 2000 00:00 GMT-0030", 946686600000.0},
    ParseCase{"12:00 AM", kZone},
    ParseCase{"12:30 PM", 12.5 * kHour + kZone},
    ParseCase{"1:05 pm", 13 * kHour + 5 * 60000.0 + kZone},
    ParseCase{"13:00 AM", 13 * kHour + kZone},
    ParseCase{"Ju 4 2000", 962636400000.0},
    ParseCase{"Jun 4 2000", 960044400000.0},
    ParseCase{"march 1 2000", 951836400000.0},
    ParseCase{"Jan 5 99", 915462000000.0},
    ParseCase{"Jan 1999 5", 915462000000.0},
    ParseCase{"1/2/03", -2114326800000.0},
    ParseCase{"Sat (holiday (long)) 2000/1/1", 946652400000.0},
    ParseCase{"Thursday, 2000-1-1", 946652400000.0},  // the day name is not checked
    ParseCase{"", kZone},
    ParseCase{" ,\t", kZone},
    ParseCase{"10:20:30.5", 4830005.0},
    ParseCase{"10:20:30.123456", 37230123.0 + kZone},
    ParseCase{"2100/1/1 GMT", 4102444800000.0},
    ParseCase{"1900/1/1 GMT", -2208988800000.0}));

// Several of these sit right beside an accepted form. "13:00 PM" is refused although "13:00 AM" is
// read as 13:00, and the year 69 after a month name is refused although 99 is taken. A name must
// match as far as it is written, so "Jux" and "Mox" fail, and so does "Sundays" with a letter too
// many. Text left over after the known parts refuses the whole string.
INSTANTIATE_TEST_SUITE_P(Refused, DateParse, ::testing::Values(
    ParseCase{"AM", kNaN},
    ParseCase{"13:00 PM", kNaN},
    ParseCase{"Jan 5 69", kNaN},
    ParseCase{"Jan 1 2000 AD", kNaN},  // no month names beside an era
    ParseCase{"Jux 4 2000", kNaN},
    ParseCase{"Mox 2000/1/1", kNaN},
    ParseCase{"Sundays 2000/1/1", kNaN},
    ParseCase{"Jan", kNaN},            // a month name needs two numbers
    ParseCase{"2000/1/1 x", kNaN},
    ParseCase{"2000/1/1 2000/1/2", kNaN},  // a second date stays in the text
    ParseCase{"Jan 1 2000 +0100 GMT", kNaN},  // a second zone
    ParseCase{"(unclosed 2000/1/1", kNaN}));

TEST(DateParseEra, BeforeChristNegatesTheYear)
{
    ZoneScope zone(kTokyo);
    Zu_DateTime expected(-2000, 0, 1, 0, 0, 0, 0);
    EXPECT_EQ(expected.ToDouble() + kZone,
              Zu_JDateObject::ParseDateString(Zu_XString("2000/1/1 BC")));
}

// Deep nesting hits the matcher's limits and gives NaN instead of exhausting the stack.
TEST(DateParseLimits, DeepCommentNestingIsRefused)
{
    // The brackets are balanced, so NaN here comes from the depth and not from an unclosed comment
    // as in the table above. Shallow nesting, such as "(holiday (long))", is accepted.
    std::string text(100000, '(');
    text.append(100000, ')');
    EXPECT_TRUE(std::isnan(Zu_JDateObject::ParseDateString(Zu_XString(text.c_str()))));
}

// The parts of a zone such as +0900, with sign and digits split as the parser passes them, and the
// seconds to add to local time to reach UTC. East of Greenwich is therefore negative.
struct ZoneCase {
    const char* sign;
    const char* digits;
    int32_t seconds;
};

class ZoneOffset : public ::testing::TestWithParam<ZoneCase> {};

// No ZoneScope is needed, because the offset comes from the digits alone.
TEST_P(ZoneOffset, GivesSecondsToUtc)
{
    const ZoneCase& c = GetParam();
    EXPECT_EQ(c.seconds, Zu_JDateObject::ParseZoneOffset(c.sign, c.digits))
        << c.sign << c.digits;
}

// The number of digits decides how they are read. One digit is hours, so "9" is 9 * 3600 = 32400.
// Two digits are hours below 24, and "30" becomes 30 * 60 = 1800. Four digits are hours and
// minutes: "0530" is 5 * 3600 + 30 * 60 = 19800. Too many digits end at the int32_t limit instead
// of wrapping round to a small offset.
INSTANTIATE_TEST_SUITE_P(Digits, ZoneOffset, ::testing::Values(
    ZoneCase{"+", "", 0},
    ZoneCase{"+", "9", -32400},
    ZoneCase{"-", "5", 18000},
    ZoneCase{"+", "09", -32400},
    ZoneCase{"+", "12", -43200},
    ZoneCase{"+", "30", -1800},      // 24 or more: minutes
    ZoneCase{"+", "0900", -32400},
    ZoneCase{"-", "0030", 1800},
    ZoneCase{"+", "0530", -19800},
    ZoneCase{"+", "1030", -37800},
    ZoneCase{"+", "000", 0},
    ZoneCase{"-", "009", 540},       // zeros dropped, two digits left: minutes
    ZoneCase{"+", "99999999999999", INT32_MIN}));  // saturated

// ---- C++ calls: zone forms, arguments and the constructor ----

TEST(DateZone, TextFormsFollowTheZone)
{
    // The same time value 0 is written in three zones. In the half-hour zone the clock shows the
    // full shift, 05:30, while the suffix carries the hours alone. The zone west of Greenwich also
    // moves the date back to 31 December.
    const struct {
        const char* zone;
        const char* text;
        const char* time;
    } cases[] = {
        {"UTC0", "Thu Jan 01 1970 00:00:00 GMT", "00:00:00 GMT"},
        {"IST-5:30", "Thu Jan 01 1970 05:30:00 GMT+0500", "05:30:00 GMT+0500"},  // whole hours
        {"EST5", "Wed Dec 31 1969 19:00:00 GMT-0500", "19:00:00 GMT-0500"},
    };
    for (const auto& c : cases) {
        // Set before the date is made and its text is taken, and put back at the end of each
        // round, so that the next row starts from the machine's own zone.
        ZoneScope zone(c.zone);
        Zu_ObjectPtr date = MakeDate(0);
        Zu_XString text;
        date->ConvToString(text);
        EXPECT_STREQ(c.text, text) << c.zone;
        CallOutcome time = Call(date.GetPtr(), "toTimeString", {});
        EXPECT_EQ(c.time, TextOf(time.result)) << c.zone;
    }
}

// The digits are year, month, day, hours, minutes, seconds and milliseconds without separators: 4
// + 5 * 2 + 3 = 17 characters.
TEST(DateZone, CanonicalFormatInUtc)
{
    // With UTC0 the local and the UTC clock agree, so the expected digits are the same whichever
    // of the two is read.
    ZoneScope zone("UTC0");
    Zu_ObjectPtr date = MakeDate(0);
    CallOutcome out = Call(date.GetPtr(), "toFormatString", {Str("")});
    EXPECT_EQ(0, out.status);
    EXPECT_EQ("19700101000000000", TextOf(out.result));
}

// Fields not given to the constructor are 0 even in a zone of part of an hour.
TEST(DateZone, ConstructorFieldsInHalfHourZone)
{
    // 10:00 local is 04:30 UTC here. Minutes filled in on the wrong clock would show up as 30
    // instead of 0.
    ZoneScope zone("IST-5:30");
    ScriptHost host(Hooks::Base);
    Zu_Variant result;
    ASSERT_EQ(0, host.Run("Date(2010, 0, 15, 10).getHours() + ':' + Date(2010, 0, 15, 10).getMinutes()",
                          result));
    EXPECT_EQ("10:0", TextOf(result));
}

// The two groups fail differently: the set methods answer ZU_E_FAIL, while the add methods and
// toFormatString answer ZU_E_ARGREQUIRED. In both cases the result and the date stay as they were.
TEST(DateCalls, MissingArgumentStatuses)
{
    ZoneScope zone(kTokyo);
    // One date serves the whole table, so the check after the loop covers every refused call at
    // once.
    Zu_ObjectPtr date = MakeDate(0);
    const struct {
        const char* method;
        int32_t status;
    } cases[] = {
        {"setDate", ZU_E_FAIL},        {"setFullYear", ZU_E_FAIL},
        {"setHours", ZU_E_FAIL},       {"setMilliseconds", ZU_E_FAIL},
        {"setMinutes", ZU_E_FAIL},     {"setMonth", ZU_E_FAIL},
        {"setSeconds", ZU_E_FAIL},     {"setTime", ZU_E_FAIL},
        {"setUTCDate", ZU_E_FAIL},     {"setUTCFullYear", ZU_E_FAIL},
        {"setUTCHours", ZU_E_FAIL},    {"setUTCMilliseconds", ZU_E_FAIL},
        {"setUTCMinutes", ZU_E_FAIL},  {"setUTCMonth", ZU_E_FAIL},
        {"setUTCSeconds", ZU_E_FAIL},  {"setYear", ZU_E_FAIL},
        {"addYear", ZU_E_ARGREQUIRED}, {"addMonth", ZU_E_ARGREQUIRED},
        {"addDate", ZU_E_ARGREQUIRED}, {"addHours", ZU_E_ARGREQUIRED},
        {"addMinutes", ZU_E_ARGREQUIRED}, {"addSeconds", ZU_E_ARGREQUIRED},
        {"addMilliseconds", ZU_E_ARGREQUIRED}, {"toFormatString", ZU_E_ARGREQUIRED},
    };
    for (const auto& c : cases) {
        CallOutcome out = Call(date.GetPtr(), c.method, {});
        EXPECT_EQ(c.status, out.status) << c.method;
        // The marker that Call stored before calling is still there.
        EXPECT_EQ(-7777, out.result.ToInt32()) << c.method << ": result untouched";
    }
    EXPECT_EQ(0.0, DateOf(date)->GetTime());
}

// A bound method handed another object as this refuses to run on it.
TEST(DateCalls, MethodOnAnotherObjectIsATypeError)
{
    Zu_ObjectPtr date = MakeDate(0);
    _MAP_OBJMETHOD_INFO* row = date->FindObjMethodInfo("setTime");
    ASSERT_NE(nullptr, row);
    // An object of the base class, which has no time value for setTime to work on.
    Zu_ObjectPtr plain(new Zu_JObjectObject());
    Zu_Variant arg = Dbl(5);
    Zu_Variant result;
    // The row comes from the Date's own map, so the method is known and just the object is wrong.
    // The refusal must come before anything is written, which is why result is still empty
    // afterwards.
    EXPECT_EQ(ZU_E_NOTFUNCTION, plain->InvokeMethod(&row->info, &arg, 1, result));
    EXPECT_EQ(ZU_VT_EMPTY, result.GetType());
}

// Pins the size of the map and a sample of its ids and argument counts. A change to the map that
// moves an id or alters the number of rows shows up here.
TEST(DateCalls, MethodMapRows)
{
    Zu_ObjectPtr date = MakeDate(0);
    ASSERT_EQ(51, date->GetObjMethodMapCount());
    const struct {
        const char* name;
        int32_t id;
        int32_t argc;
    } cases[] = {{"getDate", 1001, 0},    {"getYear", 1020, 0},         {"setDate", 1022, 1},
                 {"setUTCSeconds", 1039, 1}, {"valueOf", 1048, 0},      {"addYear", 1050, 1},
                 {"toFormatString", 1057, 1}, {"toLocaleString", 1044, 0}};
    for (const auto& c : cases) {
        _MAP_OBJMETHOD_INFO* row = date->FindObjMethodInfo(c.name);
        // Stops before row is dereferenced if the name is not in the map.
        ASSERT_NE(nullptr, row) << c.name;
        EXPECT_EQ(c.id, row->info.id) << c.name;
        EXPECT_EQ(c.argc, row->info.argCount) << c.name;
    }
    EXPECT_EQ(nullptr, date->FindObjMethodInfo("toString"));  // from Object.prototype's copy
    EXPECT_TRUE(date->IsInstanceOf("JDateObject"));
    EXPECT_TRUE(date->IsInstanceOf("JObjectObject"));
    EXPECT_FALSE(date->IsInstanceOf("JNumberObject"));

    // The table ends with a row whose name is null, so code that walks it can stop there without a
    // count. The 3 for UTC is the value scripts see as Date.UTC.length.
    const _MAP_OBJSTATIC_INFO* rows = Zu_JDateObject::GetStaticRows();
    EXPECT_STREQ("parse", rows[0].name);
    EXPECT_EQ(1u, rows[0].argCount);
    EXPECT_STREQ("UTC", rows[1].name);
    EXPECT_EQ(3u, rows[1].argCount);
    EXPECT_EQ(nullptr, rows[2].name);
}

// ---- setters and extensions: local fields before and after one call ----

struct Local {
    // Months count from 0, as in scripts, so {2000, 1, 29} is 29 February.
    int y, m, d, h, mi, s, ms;
};

double At(const Local& l)
{
    Zu_DateTime dt(l.y, l.m, l.d, l.h, l.mi, l.s, l.ms);
    return Zu_JDateObject::FromLocalDateTime(dt.ToDouble());
}

// One call on one date. The table holds fields and not time values because the parameters are
// built outside the fixture's zone; the test body converts them while that zone is set.
struct StepCase {
    const char* method;
    Local start;
    std::vector<double> args;
    // Not read when refused is true, so those rows fill it with zeros.
    Local expected;
    bool refused;  // result NaN, the date unchanged
};

class DateStep : public ::testing::TestWithParam<StepCase> {
protected:
    ZoneScope zone{kTokyo};
};

TEST_P(DateStep, MovesTheDate)
{
    const StepCase& c = GetParam();
    // At runs inside the test body, after the fixture has set the zone.
    Zu_ObjectPtr date = MakeDate(At(c.start));
    std::vector<Zu_Variant> args;
    for (double a : c.args)
        args.push_back(Dbl(a));
    CallOutcome out = Call(date.GetPtr(), c.method, args);
    // A refused step still returns status 0; the refusal shows in the result, which is NaN.
    ASSERT_EQ(0, out.status) << c.method;
    ASSERT_EQ(ZU_VT_DOUBLE, out.result.GetType()) << c.method;
    // Time value and result are checked separately. After a normal step both equal the expected
    // time, and after a refused one the date keeps its start value while the result is NaN.
    const double want = c.refused ? At(c.start) : At(c.expected);
    EXPECT_EQ(want, DateOf(date)->GetTime()) << c.method;
    if (c.refused) {
        EXPECT_TRUE(std::isnan(out.result.ToDouble())) << c.method;
    } else {
        EXPECT_EQ(want, out.result.ToDouble()) << c.method;
    }
}

// Fields out of range carry over into the next larger one: 25 hours and 61 minutes from 15 January
// make 02:01 on the 16th, and 30 February 2000 becomes 1 March. Arguments beyond the known fields
// are ignored, as with the 99 given to setHours. setYear counts 99 from 1900, whereas setFullYear
// takes 50 as the year 50. setFullYear to 2001 from 29 February rolls on to 1 March, unlike
// addYear.
INSTANTIATE_TEST_SUITE_P(LocalSetters, DateStep, ::testing::Values(
    StepCase{"setMonth", {2000, 2, 15, 0, 0, 0, 0}, {12}, {2001, 0, 15, 0, 0, 0, 0}, false},
    StepCase{"setMonth", {2000, 2, 15, 0, 0, 0, 0}, {-1}, {1999, 11, 15, 0, 0, 0, 0}, false},
    StepCase{"setMonth", {2000, 0, 15, 0, 0, 0, 0}, {1, 30}, {2000, 2, 1, 0, 0, 0, 0}, false},
    StepCase{"setDate", {2000, 2, 15, 0, 0, 0, 0}, {0}, {2000, 1, 29, 0, 0, 0, 0}, false},
    StepCase{"setDate", {2000, 0, 15, 0, 0, 0, 0}, {32}, {2000, 1, 1, 0, 0, 0, 0}, false},
    StepCase{"setHours", {2000, 0, 15, 7, 8, 9, 10}, {25, 61}, {2000, 0, 16, 2, 1, 9, 10}, false},
    StepCase{"setHours", {2000, 0, 15, 7, 8, 9, 10}, {1, 2, 3, 4, 99}, {2000, 0, 15, 1, 2, 3, 4}, false},
    StepCase{"setMinutes", {2000, 0, 15, 7, 8, 9, 10}, {-1}, {2000, 0, 15, 6, 59, 9, 10}, false},
    StepCase{"setSeconds", {1970, 0, 1, 9, 0, 0, 0}, {75, 5}, {1970, 0, 1, 9, 1, 15, 5}, false},
    StepCase{"setMilliseconds", {1970, 0, 1, 9, 0, 0, 0}, {1234}, {1970, 0, 1, 9, 0, 1, 234}, false},
    StepCase{"setYear", {2000, 0, 15, 0, 0, 0, 0}, {99}, {1999, 0, 15, 0, 0, 0, 0}, false},
    StepCase{"setYear", {2000, 0, 15, 0, 0, 0, 0}, {2005}, {2005, 0, 15, 0, 0, 0, 0}, false},
    StepCase{"setYear", {2000, 0, 15, 0, 0, 0, 0}, {-5}, {-5, 0, 15, 0, 0, 0, 0}, false},
    StepCase{"setFullYear", {2000, 0, 15, 0, 0, 0, 0}, {50, 1, 3}, {50, 1, 3, 0, 0, 0, 0}, false},
    StepCase{"setFullYear", {2000, 1, 29, 0, 0, 0, 0}, {2001}, {2001, 2, 1, 0, 0, 0, 0}, false}));

// In a zone nine hours east, 1970-01-01 09:00 local is 00:00 UTC.
INSTANTIATE_TEST_SUITE_P(UtcSetters, DateStep, ::testing::Values(
    StepCase{"setUTCHours", {1970, 0, 1, 9, 0, 0, 0}, {23}, {1970, 0, 2, 8, 0, 0, 0}, false},
    StepCase{"setUTCDate", {1970, 0, 1, 8, 0, 0, 0}, {5}, {1969, 11, 6, 8, 0, 0, 0}, false},  // UTC 31 Dec 23:00
    StepCase{"setUTCMonth", {1970, 0, 1, 9, 0, 0, 0}, {13, 2}, {1971, 1, 2, 9, 0, 0, 0}, false},
    StepCase{"setUTCFullYear", {1970, 0, 1, 9, 0, 0, 0}, {1960}, {1960, 0, 1, 9, 0, 0, 0}, false},
    StepCase{"setUTCMinutes", {1970, 0, 1, 9, 0, 0, 0}, {90, 1, 2}, {1970, 0, 1, 10, 30, 1, 2}, false},
    StepCase{"setUTCSeconds", {1970, 0, 1, 9, 0, 0, 0}, {-1}, {1970, 0, 1, 8, 59, 59, 0}, false},
    StepCase{"setUTCMilliseconds", {1970, 0, 1, 9, 0, 0, 0}, {-1}, {1970, 0, 1, 8, 59, 59, 999}, false}));

// Adding months or years keeps the day if the target month has it and otherwise takes that month's
// last day: 30 November 2000 plus 15 months is 28 February 2002. The smaller units are plain sums
// and may cross a month or a year. The addSeconds row starting in 2038 begins at 2147483647
// seconds UTC, so one more day goes past the signed 32-bit range.
INSTANTIATE_TEST_SUITE_P(Extensions, DateStep, ::testing::Values(
    StepCase{"addMonth", {2000, 0, 31, 10, 0, 0, 0}, {1}, {2000, 1, 29, 10, 0, 0, 0}, false},
    StepCase{"addMonth", {2000, 0, 31, 0, 0, 0, 0}, {-13}, {1998, 11, 31, 0, 0, 0, 0}, false},
    StepCase{"addMonth", {2000, 0, 31, 0, 0, 0, 0}, {-12}, {1999, 0, 31, 0, 0, 0, 0}, false},
    StepCase{"addMonth", {2000, 0, 31, 0, 0, 0, 0}, {-1}, {1999, 11, 31, 0, 0, 0, 0}, false},
    StepCase{"addMonth", {2000, 10, 30, 0, 0, 0, 0}, {15}, {2002, 1, 28, 0, 0, 0, 0}, false},
    StepCase{"addMonth", {1, 0, 1, 0, 0, 0, 0}, {-13}, {0, 0, 0, 0, 0, 0, 0}, true},
    StepCase{"addYear", {2000, 1, 29, 0, 0, 0, 0}, {1}, {2001, 1, 28, 0, 0, 0, 0}, false},
    StepCase{"addYear", {2000, 1, 29, 10, 0, 0, 0}, {-3000}, {0, 0, 0, 0, 0, 0, 0}, true},
    StepCase{"addYear", {1960, 5, 1, 0, 0, 0, 0}, {100}, {2060, 5, 1, 0, 0, 0, 0}, false},
    StepCase{"addDate", {2000, 0, 1, 0, 0, 0, 0}, {30000}, {2082, 1, 19, 0, 0, 0, 0}, false},
    StepCase{"addDate", {2000, 0, 1, 0, 0, 0, 0}, {-1}, {1999, 11, 31, 0, 0, 0, 0}, false},
    StepCase{"addHours", {1970, 0, 1, 9, 0, 0, 0}, {-10}, {1969, 11, 31, 23, 0, 0, 0}, false},
    StepCase{"addMinutes", {1970, 0, 1, 9, 0, 0, 0}, {90}, {1970, 0, 1, 10, 30, 0, 0}, false},
    StepCase{"addSeconds", {2038, 0, 19, 12, 14, 7, 0}, {86400}, {2038, 0, 20, 12, 14, 7, 0}, false},
    StepCase{"addSeconds", {1970, 0, 1, 0, 0, 0, 0}, {2147483647.0}, {2038, 0, 19, 3, 14, 7, 0}, false},
    StepCase{"addMilliseconds", {1970, 0, 1, 9, 0, 0, 0}, {1500}, {1970, 0, 1, 9, 0, 1, 500}, false}));

// Calls the static handlers directly with a null object, which shows that they need no Date to
// work on.
TEST(DateStatics, UtcAndParseByCall)
{
    ZoneScope zone(kTokyo);
    Zu_Variant result;
    result.Set(int32_t(-7777));
    // Year and month are enough for the constructor but not for UTC, which needs at least three
    // arguments.
    std::vector<Zu_Variant> two = {Dbl(2000), Dbl(0)};
    EXPECT_EQ(ZU_E_FAIL, Zu_JDateObject::method_UTC(nullptr, two.data(), 2, result));
    EXPECT_EQ(ZU_E_FAIL, Zu_JDateObject::method_parse(nullptr, nullptr, 0, result));
    // Both failed calls left the marker in place.
    EXPECT_EQ(-7777, result.ToInt32());

    std::vector<Zu_Variant> three = {Dbl(1969), Dbl(11), Dbl(31)};
    ASSERT_EQ(0, Zu_JDateObject::method_UTC(nullptr, three.data(), 3, result));
    EXPECT_EQ(ZU_VT_DOUBLE, result.GetType());
    // Exactly one day before the epoch. A result shifted by nine hours would mean that the local
    // zone had leaked into UTC.
    EXPECT_EQ(-86400000.0, result.ToDouble());

    // Text that is no date is not an error: the status is 0 and the result is NaN. A missing
    // argument, as above, is a failure.
    Zu_Variant text = Str("Jux 4 2000");
    ASSERT_EQ(0, Zu_JDateObject::method_parse(nullptr, &text, 1, result));
    EXPECT_EQ(ZU_VT_DOUBLE, result.GetType());
    EXPECT_TRUE(std::isnan(result.ToDouble()));
}

// Drives the handler behind both Date(...) and new Date(...) with argument kinds that the script
// tables do not build.
TEST(DateConstructor, ArgumentKinds)
{
    ZoneScope zone(kTokyo);
    ScriptHost host(Hooks::Base);
    Zu_Object* global = host.global;

    // Without a "Date" member the constructor is missing.
    Zu_ObjectPtr plain(new Zu_JObjectObject());
    Zu_Variant result;
    EXPECT_EQ(ZU_E_NOCONSTRUCTOR, Zu_JDateObject::method_Date(plain.GetPtr(), nullptr, 0, result));

    // A boolean gives the number NaN itself as the result and not a Date holding NaN, hence the
    // check for ZU_VT_DOUBLE.
    Zu_Variant boolean;
    boolean.SetBoolean(1);
    ASSERT_EQ(0, Zu_JDateObject::method_Date(global, &boolean, 1, result));
    EXPECT_EQ(ZU_VT_DOUBLE, result.GetType());
    EXPECT_TRUE(std::isnan(result.ToDouble()));

    // A DATE value gives its milliseconds.
    Zu_Variant dateValue;
    dateValue.SetDateTime(2000, 0, 1, 0, 0, 0, 0);
    ASSERT_EQ(0, Zu_JDateObject::method_Date(global, &dateValue, 1, result));
    Zu_JDateObject* made = Zu_JDateObject::AsJDateObject(result.ToObject());
    ASSERT_NE(nullptr, made);
    // This is midnight UTC on 1 January 2000, although the zone is nine hours east: a DATE value
    // is taken over without a zone shift.
    EXPECT_EQ(946684800000.0, made->GetTime());

    // An object that is no Date is read as its text.
    Zu_Variant text = Str("2000/1/1 GMT");
    ASSERT_EQ(0, Zu_JDateObject::method_Date(global, &text, 1, result));
    // Fetched anew because the call has overwritten result, the value that the earlier pointer
    // came from.
    made = Zu_JDateObject::AsJDateObject(result.ToObject());
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(946684800000.0, made->GetTime());

    // The new Date's prototype is Date.prototype.
    Zu_Variant ctor;
    ASSERT_EQ(0, global->GetVariable(Zu_XString("Date"), ctor, 0));
    Zu_Variant proto;
    ASSERT_EQ(0, ctor.ToObject()->GetVariable(Zu_XString("prototype"), proto, 0));
    // Compares the pointers, so an equal copy of the prototype would not pass.
    EXPECT_EQ(proto.ToObject(), made->GetPrototype());
    EXPECT_NE(nullptr, Zu_JDateObject::AsJDateObject(proto.ToObject()));
}

TEST(DateLocale, LocaleFormsKeepTheThreadLocale)
{
    ZoneScope zone(kTokyo);
    // Called with null, setlocale changes nothing and returns the current name. The name is copied
    // into a string because a later setlocale call may overwrite the returned text.
    const std::string before = std::setlocale(LC_TIME, nullptr);
    Zu_ObjectPtr date = MakeDate(0);
    for (const char* method : {"toLocaleString", "toLocaleDateString", "toLocaleTimeString"}) {
        CallOutcome plain = Call(date.GetPtr(), method, {});
        EXPECT_EQ(0, plain.status) << method;
        EXPECT_EQ(ZU_VT_STRING, plain.result.GetType()) << method;
        // The wording depends on the locale of the machine, so the text is required to be
        // non-empty and nothing more.
        EXPECT_FALSE(TextOf(plain.result).empty()) << method;
        CallOutcome named = Call(date.GetPtr(), method, {Str("en_US")});
        EXPECT_EQ(0, named.status) << method;
        EXPECT_FALSE(TextOf(named.result).empty()) << method;
        // Checked after the call with a locale name, which is the one that could leave LC_TIME
        // switched for the code that runs next.
        EXPECT_EQ(before, std::setlocale(LC_TIME, nullptr)) << method;
    }
    CallOutcome full = Call(date.GetPtr(), "toLocaleString", {});
    // Looks for parts of the text because their order varies. 09:00:00 shows that the local clock
    // is used, since UTC would give 00:00:00.
    EXPECT_NE(std::string::npos, TextOf(full.result).find("1970"));
    EXPECT_NE(std::string::npos, TextOf(full.result).find("09:00:00"));

    Zu_ObjectPtr invalid = MakeDate(kNaN);
    CallOutcome nan = Call(invalid.GetPtr(), "toLocaleString", {});
    EXPECT_EQ(ZU_VT_STRING, nan.result.GetType());
    EXPECT_EQ("NaN", TextOf(nan.result));
    nan = Call(invalid.GetPtr(), "toLocaleDateString", {});
    // The two methods differ on an invalid date: toLocaleString answers the string "NaN", whereas
    // toLocaleDateString answers the number NaN.
    EXPECT_EQ(ZU_VT_DOUBLE, nan.result.GetType());
}

TEST(DateCalls, SetTimeAndGettersOnValues)
{
    ZoneScope zone(kTokyo);
    Zu_ObjectPtr date = MakeDate(0);
    // 146000 days before the epoch. Since 400 calendar years have 146097 days, this lands 97 days
    // after 1 January 1570, on 8 April of that year.
    CallOutcome set = Call(date.GetPtr(), "setTime", {Dbl(-86400000.0 * 365 * 400)});
    EXPECT_EQ(0, set.status);
    CallOutcome year = Call(date.GetPtr(), "getUTCFullYear", {});
    // A field comes back as a 32-bit integer, while the time value below has to be a double, as
    // -12614400000000 does not fit into 32 bits.
    EXPECT_EQ(ZU_VT_INT32, year.result.GetType());
    EXPECT_EQ(1570, year.result.ToInt32());  // 400 years of 365 days miss 97 leap days
    CallOutcome value = Call(date.GetPtr(), "valueOf", {});
    EXPECT_EQ(ZU_VT_DOUBLE, value.result.GetType());
    EXPECT_EQ(-86400000.0 * 365 * 400, value.result.ToDouble());
}

}  // namespace

namespace {

// The global set-up: Date.prototype is a Date, and parse and UTC are static functions on the
// constructor, hidden, not owned, linked to Function.prototype.
TEST(DateGlobal, ConstructorCarriesTheStatics)
{
    // The host builds the global object that is examined here. No zone is set because the test
    // reads no local fields.
    ScriptHost host(Hooks::Base);
    Zu_JObjectObject* date = Zu_JObjectObject::AsJObjectObject(
        host.global->FindOwnMember("Date")->ToObject());
    ASSERT_NE(nullptr, date);
    Zu_JObjectObject* function = Zu_JObjectObject::AsJObjectObject(
        host.global->FindOwnMember("Function")->ToObject());
    ASSERT_NE(nullptr, function);
    // The prototype that parse and UTC must share, looked up once for the comparison in the loop.
    Zu_Variant* functionProto = function->FindOwnMember("prototype");
    ASSERT_NE(nullptr, functionProto);
    for (const char* name : {"parse", "UTC"}) {
        const Zu_Variant* member = date->FindOwnMember(name);
        ASSERT_NE(nullptr, member) << name;
        EXPECT_EQ(ZU_ATTR_DONTENUM, member->GetAttribute()) << name;
        // The member refers to the function without owning it, so it must not be counted on to
        // keep the function alive.
        EXPECT_EQ(0, member->GetOwnedChild()) << name;
        Zu_JFunctionObject* f = Zu_JFunctionObject::AsJFunctionObject(member->ToObject());
        ASSERT_NE(nullptr, f) << name;
        // A static runs without a Date as its object, unlike the prototype's methods, which refuse
        // an object of another kind.
        EXPECT_EQ(ZU_JFUNC_NATIVE_STATIC, f->GetFunctionKind()) << name;
        EXPECT_EQ(functionProto->ToObject(), f->GetPrototype()) << name;
    }
    const Zu_Variant* proto = date->FindOwnMember("prototype");
    ASSERT_NE(nullptr, proto);
    Zu_JDateObject* dateProto = Zu_JDateObject::AsJDateObject(proto->ToObject());
    ASSERT_NE(nullptr, dateProto);
    // The prototype is a Date in its own right and stands at the epoch.
    EXPECT_EQ(0.0, dateProto->GetTime());
    const Zu_Variant* getDate = dateProto->FindOwnMember("getDate");
    ASSERT_NE(nullptr, getDate);
    // Hidden from enumeration like the statics, so a for-in loop over a Date does not list its
    // methods.
    EXPECT_EQ(ZU_ATTR_DONTENUM, getDate->GetAttribute());
    EXPECT_NE(nullptr, dateProto->FindOwnMember("toString"));  // Object.prototype's copy
}

}  // namespace
