// Zu_DateTime: the proleptic Gregorian calendar in closed form, the value's setters, getters,
// conversions by kind, comparisons and arithmetic.
#include "value/Zu_DateTime.h"

#include <cmath>

#include "foundation/Zu_StrUtil.h"
#include "platform/Zu_Time.h"

// The type-name text; its address is the type code, so it is an array of its own.
static const char s_typeNameDateTime[] = "DateTime";

// Integer form for splitting a value into day and time; the double form below serves the setters,
// where a year near the int limit gives about 7.8e11 days and a millisecond product beyond int64.
static constexpr int64_t kMsPerDay = 86400000;
static constexpr double kMsPerDayD = 86400000.0;
// Days from 0000-01-01 to 1970-01-01 (the origin of TIME values counted from year 0).
static constexpr int64_t kDaysYear0 = -719528;
// 2^63: the bound of the signed 64-bit millisecond range that the getters read.
static constexpr double kTwo63 = 9223372036854775808.0;

const Zu_DateTimePtr Zu_DateTime::_ZeroDataTime(new Zu_DateTime());

namespace {

// C++ division truncates toward zero, so the quotient is lowered by one when there is a remainder
// and the signs differ: FloorDiv(-1, 400) is -1, not 0. Instants before 1970 and years before 0
// depend on this.
int64_t FloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Days from 1970-01-01 to day d (any integer, 1 = the first) of month m (0..11) of year y.
// Linear in d, so a day outside the month carries through the months around it exactly as
// stepping month by month would. Eras of 400 years keep every intermediate within int64.
int64_t DaysFromYmd(int64_t y, int m, int64_t d)
{
    // Starting the year in March puts the leap day at its very end, so no month offset depends on
    // whether the year is leap.
    int64_t yy = y - (m < 2 ? 1 : 0);                  // years counted from March
    int64_t era = FloorDiv(yy, 400);
    int64_t yoe = yy - era * 400;                       // 0..399
    int64_t mp = (m + 10) % 12;                         // March 0 .. February 11
    // (153 * mp + 2) / 5 is the number of days before month mp, counted from March: 0, 31, 61 and
    // so on. The day is added unchecked, which is what lets it carry.
    int64_t doy = (153 * mp + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era has 400 * 365 + 97 = 146097 days, and 719468 moves the origin from 0000-03-01 to
    // 1970-01-01. For 1970-01-01 itself, era 4 gives 584388 and doe is 135080, which sum to
    // 719468, so the result is 0.
    return era * 146097 + doe - 719468;
}

struct Civil {
    int64_t year;
    int month;  // 0..11
    int day;    // 1..31
};

// Inverse of DaysFromYmd for day numbers well inside int64 (the getters pass |z| < 1.1e11).
Civil CivilFromDays(int64_t z)
{
    z += 719468;
    int64_t era = FloorDiv(z, 146097);
    int64_t doe = z - era * 146097;                                          // 0..146096
    // Takes the leap days out of doe before dividing by 365, so the last day of a leap year stays
    // in its year: doe 1460 gives 1459 / 365 = 3, and doy is then 365, which is 29 February.
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;    // 0..399
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);                  // 0..365
    int64_t mp = (5 * doy + 2) / 153;                                        // 0..11
    Civil c;
    c.day = int(doy - (153 * mp + 2) / 5 + 1);
    c.month = int(mp < 10 ? mp + 2 : mp - 10);
    // January and February close the March-based year, so they belong to the next calendar year.
    c.year = yoe + era * 400 + (c.month < 2 ? 1 : 0);
    return c;
}

bool IsLeap(int64_t y)
{
    return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
}

// Low 32 bits of x truncated toward zero to 64 bits; 0 for NaN, infinities and |x| >= 2^63.
uint32_t LowBits32(double x)
{
    // Written as a negated less-than so that NaN, which fails every comparison, is caught too;
    // converting such a value to int64 would be undefined.
    if (!(std::fabs(x) < kTwo63))
        return 0;
    // Going through int64 keeps negative input defined and wraps modulo 2^32: -1.5 becomes -1 and
    // then 0xFFFFFFFF.
    return uint32_t(uint64_t(int64_t(x)));
}

}  // namespace

// ---- type identity ----

const char* Zu_DateTime::_TypeName() noexcept { return s_typeNameDateTime; }

ZuTypeCode Zu_DateTime::_TypeCode() noexcept { return reinterpret_cast<ZuTypeCode>(s_typeNameDateTime); }

Zu_DateTime::~Zu_DateTime() {}

const char* Zu_DateTime::GetTypeName() const { return _TypeName(); }

int Zu_DateTime::IsInstanceOf(ZuTypeCode typeCode) const
{
    // Compares the address of the type-name array, while the overload below compares the text;
    // both pass a mismatch on to the base class.
    return typeCode == _TypeCode() ? 1 : Zu_Object::IsInstanceOf(typeCode);
}

int Zu_DateTime::IsInstanceOf(const char* typeName) const
{
    return zu_nullstrcmp(typeName, _TypeName()) == 0 ? 1 : Zu_Object::IsInstanceOf(typeName);
}

void Zu_DateTime::FromObject(const Zu_Object* source)
{
    // Only a date-time can be read as one; anything else leaves this value alone.
    if (!source || source == this || !source->IsInstanceOf(_TypeCode()))
        return;
    const Zu_DateTime* other = static_cast<const Zu_DateTime*>(source);
    m_value = other->m_value;
    m_kind = other->m_kind;
}

// ---- calendar ----

int64_t Zu_DateTime::DaysFromCivil(int year, int month, int day) noexcept
{
    // Months count from 0 and may lie outside 0..11: month 12 is January of the next year, and
    // month -1 gives year - 1 and month 11.
    int64_t y = int64_t(year) + FloorDiv(month, 12);
    int m = int(month - FloorDiv(month, 12) * 12);
    return DaysFromYmd(y, m, day);
}

int Zu_DateTime::GetMonthDay(int year, int month) noexcept
{
    static const int s_monthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is folded first, so the leap test sees the year it lands in: (2023, 13) is
    // February 2024 and gives 29.
    int64_t y = int64_t(year) + FloorDiv(month, 12);
    int m = int(month - FloorDiv(month, 12) * 12);
    return (m == 1 && IsLeap(y)) ? 29 : s_monthDays[m];
}

// ---- constructors and setters ----

Zu_DateTime::Zu_DateTime(const Zu_DateTime* other) noexcept
    : m_value(other ? other->m_value : 0.0), m_kind(other ? other->m_kind : ZU_DT_DATETIME)
{
}

// m_value counts milliseconds from 1970-01-01, so a count of seconds is scaled by 1000.
Zu_DateTime::Zu_DateTime(int64_t seconds) noexcept : m_value(double(seconds) * 1000.0), m_kind(ZU_DT_DATETIME) {}

Zu_DateTime::Zu_DateTime(int year, int month, int day, int hour, int minute, int second,
                         int millisecond) noexcept
{
    SetDateTime(year, month, day, hour, minute, second, millisecond);
}

Zu_DateTime::Zu_DateTime(int year, int month, int day) noexcept { SetDate(year, month, day); }

Zu_DateTime::Zu_DateTime(int hour, int minute, int second, int millisecond) noexcept
{
    SetTime(hour, minute, second, millisecond);
}

void Zu_DateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second,
                              int millisecond) noexcept
{
    // The double factors keep large fields from overflowing int, and fields out of range simply
    // carry: hour 25 is 01:00 on the following day.
    double v = double(DaysFromCivil(year, month, day)) * kMsPerDayD + hour * 3600000.0 + minute * 60000.0 +
               second * 1000.0 + millisecond;
    m_value = std::floor(v);
    m_kind = ZU_DT_DATETIME;
}

void Zu_DateTime::SetDate(int year, int month, int day) noexcept
{
    m_value = std::floor(double(DaysFromCivil(year, month, day)) * kMsPerDayD);
    m_kind = ZU_DT_DATE;
}

void Zu_DateTime::SetTime(int hour, int minute, int second, int millisecond) noexcept
{
    // A time built from fields sits on 0000-01-01, so 01:00 is stored as -62167219200000 +
    // 3600000. MsOfDay still reads 3600000 from it.
    double v = double(kDaysYear0) * kMsPerDayD + hour * 3600000.0 + minute * 60000.0 + second * 1000.0 +
               millisecond;
    m_value = std::floor(v);
    m_kind = ZU_DT_TIME;
}

void Zu_DateTime::SetDateTime(double value, int fromEpoch) noexcept
{
    // With fromEpoch zero, the value counts milliseconds from 0000-01-01 and is shifted to the
    // 1970 origin.
    m_value = fromEpoch ? std::floor(value) : std::floor(value + double(kDaysYear0) * kMsPerDayD);
    m_kind = ZU_DT_DATETIME;
}

void Zu_DateTime::SetTime(double value, int fromEpoch) noexcept
{
    SetDateTime(value, fromEpoch);
    // Must follow SetDateTime, which sets the kind to DATETIME.
    m_kind = ZU_DT_TIME;
}

void Zu_DateTime::SetDate(double days, int fromEpoch) noexcept
{
    // Rounds down to a millisecond, not to a day, so a fraction survives as a time of day: 1.5
    // days from the epoch is stored as 129600000.
    m_value = fromEpoch ? std::floor(days * kMsPerDayD) : std::floor((days + double(kDaysYear0)) * kMsPerDayD);
    m_kind = ZU_DT_DATE;
}

void Zu_DateTime::SetDateTime(int64_t seconds) noexcept
{
    m_value = double(seconds) * 1000.0;
    m_kind = ZU_DT_DATETIME;
}

void Zu_DateTime::SetDate(int64_t seconds) noexcept
{
    m_value = double(seconds) * 1000.0;
    m_kind = ZU_DT_DATE;
}

void Zu_DateTime::SetTime(int64_t seconds) noexcept
{
    // Counts from 1970, unlike the field form of SetTime, which places the time on 0000-01-01.
    m_value = double(seconds) * 1000.0;
    m_kind = ZU_DT_TIME;
}

// Replaces only the instant; the kind stays what it was.
Zu_DateTime& Zu_DateTime::operator=(int64_t seconds) noexcept
{
    m_value = double(seconds) * 1000.0;
    return *this;
}

Zu_DateTime& Zu_DateTime::operator=(const Zu_DateTime& other) noexcept
{
    // Copies value and kind only; the Zu_Object base part is not assigned.
    CopyValue(&other);
    return *this;
}

void Zu_DateTime::CopyValue(const Zu_DateTime* other) noexcept
{
    if (!other || other == this)
        return;
    m_value = other->m_value;
    m_kind = other->m_kind;
}

// ---- getters ----

bool Zu_DateTime::SplitValue(int64_t& day, int32_t& msOfDay) const noexcept
{
    double v = m_value;
    // -2^63 is a valid int64 and is accepted, 2^63 is not; the test has to come before the cast
    // below.
    if (!(v >= -kTwo63 && v < kTwo63)) {  // NaN fails both tests
        day = 0;
        msOfDay = 0;
        return false;
    }
    int64_t t = int64_t(std::floor(v));
    day = FloorDiv(t, kMsPerDay);
    int64_t ms = t % kMsPerDay;  // not t - day * kMsPerDay: that overflows at -2^63
    // The remainder takes the sign of t, so a negative one is moved up by a day to match the
    // floored day: t = -1 gives day -1 and 86399999 ms.
    msOfDay = int32_t(ms < 0 ? ms + kMsPerDay : ms);
    return true;
}

int64_t Zu_DateTime::DayNumber() const noexcept
{
    int64_t day;
    int32_t ms;
    // The result can be ignored because a failed split sets both outputs to 0; an unreadable value
    // therefore reads as 1970-01-01 00:00.
    SplitValue(day, ms);
    return day;
}

int32_t Zu_DateTime::MsOfDay() const noexcept
{
    int64_t day;
    int32_t ms;
    SplitValue(day, ms);
    return ms;
}

// Within the readable range the year lies inside +-3e8, so it fits int.
int Zu_DateTime::GetYear() const noexcept { return int(CivilFromDays(DayNumber()).year); }

// Counts from 0, as the setters do, while GetDay counts from 1.
int Zu_DateTime::GetMonth() const noexcept { return CivilFromDays(DayNumber()).month; }

int Zu_DateTime::GetDay() const noexcept { return CivilFromDays(DayNumber()).day; }

// MsOfDay is never negative, so this and the next three getters need only plain division, also
// before 1970.
int Zu_DateTime::GetHour() const noexcept { return MsOfDay() / 3600000; }

int Zu_DateTime::GetMinute() const noexcept { return MsOfDay() / 60000 % 60; }

int Zu_DateTime::GetSecond() const noexcept { return MsOfDay() / 1000 % 60; }

int Zu_DateTime::GetMilliSeconds() const noexcept { return MsOfDay() % 1000; }

int Zu_DateTime::GetDayOfWeek() const noexcept
{
    // Day 0 was a Thursday, hence the 4 with Sunday as 0. Day -5 gives -1, corrected to 6, a
    // Saturday.
    int64_t w = (DayNumber() + 4) % 7;
    return int(w < 0 ? w + 7 : w);
}

int Zu_DateTime::GetDayOfYear() const noexcept
{
    int64_t day = DayNumber();
    // Counts from 0: 1 January gives 0, and 31 December of a leap year gives 365.
    return int(day - DaysFromYmd(CivilFromDays(day).year, 0, 1));
}

const char* Zu_DateTime::GetTypeString() const noexcept
{
    switch (m_kind) {
    case ZU_DT_DATE:
        return "DATE";
    case ZU_DT_TIME:
        return "TIME";
    case ZU_DT_DATETIME:
        return "DATETIME";
    default:
        return "";
    }
}

// ---- conversions by kind ----

double Zu_DateTime::ToDoubleByType() const noexcept
{
    switch (m_kind) {
    case ZU_DT_DATE:
        // A DATE converts to whole days, rounded down, so one millisecond before the epoch is day
        // -1; the other two kinds convert to milliseconds.
        return std::floor(m_value / kMsPerDayD);
    case ZU_DT_TIME:
    case ZU_DT_DATETIME:
        return m_value;
    default:
        return 0.0;
    }
}

uint32_t Zu_DateTime::ToUInt32ByType() const noexcept
{
    switch (m_kind) {
    case ZU_DT_DATE:
    case ZU_DT_TIME:
    case ZU_DT_DATETIME:
        // Millisecond counts soon outgrow 32 bits and wrap: 4294967296 ms, under 50 days, gives 0.
        return LowBits32(ToDoubleByType());
    default:
        return 0;
    }
}

int32_t Zu_DateTime::ToInt32ByType() const noexcept { return int32_t(ToUInt32ByType()); }

int Zu_DateTime::ToBooleanByType() const noexcept
{
    switch (m_kind) {
    case ZU_DT_DATE:
        return ToDoubleByType() != 0.0 ? 1 : 0;
    case ZU_DT_TIME:
        // Tests the time of day alone, since a TIME at midnight on 0000-01-01 has a nonzero
        // m_value but must still read as false.
        return MsOfDay() != 0 ? 1 : 0;
    case ZU_DT_DATETIME:
        return m_value != 0.0 ? 1 : 0;
    default:
        return 0;
    }
}

int Zu_DateTime::Compare(const Zu_DateTime* other) const noexcept
{
    if (!other)
        return -1;
    // Only the instants are compared, so a DATE and a DATETIME at the same millisecond are equal.
    // If either value is NaN, both tests fail and the answer is -1.
    if (m_value == other->m_value)
        return 0;
    return m_value > other->m_value ? 1 : -1;
}

// ---- arithmetic with spans ----

// (t ± seconds) × 1000 with t the value in whole seconds, truncated toward zero.
static double ShiftBySeconds(double v, int64_t seconds)
{
    // The bound keeps the cast to int64 defined. Milliseconds are dropped before the shift: 1999
    // plus one second gives (1 + 1) * 1000 = 2000.
    if (std::fabs(v) < kTwo63)
        return (double(int64_t(v) / 1000) + double(seconds)) * 1000.0;
    return v + double(seconds) * 1000.0;  // NaN and infinities stay as they are
}

Zu_DateTime Zu_DateTime::operator+(const Zu_DateTimeSpan& span) const noexcept
{
    Zu_DateTime result;
    // Only the value is set; the kind stays as the default constructor left it, and += and -= take
    // over that kind as well.
    result.m_value = ShiftBySeconds(m_value, span.GetTotalSeconds());
    return result;
}

Zu_DateTime Zu_DateTime::operator-(const Zu_DateTimeSpan& span) const noexcept
{
    Zu_DateTime result;
    // Widened before the sign change, since the lowest 32-bit count has no positive counterpart at
    // its own width.
    result.m_value = ShiftBySeconds(m_value, -int64_t(span.GetTotalSeconds()));
    return result;
}

Zu_DateTime& Zu_DateTime::operator+=(const Zu_DateTimeSpan& span) noexcept
{
    Zu_DateTime result = *this + span;
    m_value = result.m_value;
    m_kind = result.m_kind;
    return *this;
}

Zu_DateTime& Zu_DateTime::operator-=(const Zu_DateTimeSpan& span) noexcept
{
    Zu_DateTime result = *this - span;
    m_value = result.m_value;
    m_kind = result.m_kind;
    return *this;
}

Zu_DateTimeSpan Zu_DateTime::operator-(const Zu_DateTime& other) const noexcept
{
    // Part seconds are dropped toward zero: a difference of 1999 ms gives 1 and -1999 ms gives -1.
    double seconds = std::trunc((m_value - other.m_value) / 1000.0);
    int32_t count = 0;
    // The limits are tested before the cast, which would be undefined outside int32. NaN fails all
    // three tests, the last because it differs from itself, and leaves the count at 0.
    if (seconds >= 2147483647.0)
        count = INT32_MAX;
    else if (seconds <= -2147483648.0)
        count = INT32_MIN;
    else if (seconds == seconds)
        count = int32_t(seconds);
    Zu_DateTimeSpan span;
    span = count;
    return span;
}

// ---- arithmetic with another date-time ----

static bool IsKnownKind(int32_t kind) { return kind >= ZU_DT_DATE && kind <= ZU_DT_DATETIME; }

void Zu_DateTime::AddDateTime(const Zu_DateTime* other) noexcept
{
    // A null operand or an unknown kind leaves the value untouched, here and in the four
    // operations below. Otherwise the raw millisecond values are combined, whatever the kind of
    // the operand.
    if (!other || !IsKnownKind(m_kind))
        return;
    double v = m_value, o = other->m_value;
    m_value = m_kind == ZU_DT_DATE ? std::floor((v + o) / kMsPerDayD * kMsPerDayD) : std::floor(v + o);
}

void Zu_DateTime::SubDateTime(const Zu_DateTime* other) noexcept
{
    if (!other || !IsKnownKind(m_kind))
        return;
    double v = m_value, o = other->m_value;
    m_value = m_kind == ZU_DT_DATE ? std::floor((v - o) / kMsPerDayD * kMsPerDayD) : std::floor(v - o);
}

void Zu_DateTime::MulDateTime(const Zu_DateTime* other) noexcept
{
    if (!other || !IsKnownKind(m_kind))
        return;
    double v = m_value, o = other->m_value;
    m_value = m_kind == ZU_DT_DATE ? std::floor((o * v) / kMsPerDayD * kMsPerDayD) : std::floor(o * v);
}

void Zu_DateTime::DivDateTime(const Zu_DateTime* other) noexcept
{
    if (!other || !IsKnownKind(m_kind))
        return;
    double v = m_value, o = other->m_value;
    // A zero divisor gives value 0 with kind DATE, whatever the kind was, so no infinity or NaN is
    // stored.
    if (o == 0.0) {
        m_value = 0.0;
        m_kind = ZU_DT_DATE;
        return;
    }
    m_value = m_kind == ZU_DT_DATE ? std::floor(v / o / kMsPerDayD * kMsPerDayD) : std::floor(v / o);
}

void Zu_DateTime::ModDateTime(const Zu_DateTime* other) noexcept
{
    if (!other || !IsKnownKind(m_kind))
        return;
    double v = m_value, o = other->m_value;
    if (o == 0.0) {
        m_value = 0.0;
        m_kind = ZU_DT_DATE;
        return;
    }
    // A DATE takes the remainder in days: 5 days modulo 3 days leaves 2 days, stored as 172800000.
    // With fmod the result has the sign of the dividend.
    if (m_kind == ZU_DT_DATE)
        m_value = std::floor(std::fmod(v / kMsPerDayD, o / kMsPerDayD) * kMsPerDayD);
    else
        m_value = std::floor(std::fmod(v, o));
}

// ---- current time ----

Zu_DateTime Zu_DateTime::GetTickCount()
{
    // The field constructor over the UTC breakdown gives exactly the epoch milliseconds.
    Zu_DateTime now;
    // Wall-clock time in UTC; a double holds present-day millisecond counts exactly.
    now.m_value = double(ZuTimeNowMs());
    return now;
}

Zu_DateTime Zu_DateTime::GetCurrentLocalTime()
{
    int64_t utc = ZuTimeNowMs();
    Zu_DateTime now;
    // The offset is asked for the same instant that was read, so both come from one clock reading.
    // The getters then return local fields, and the value is no longer a UTC count.
    now.m_value = double(utc + ZuTimeLocalOffsetMs(utc));
    return now;
}
