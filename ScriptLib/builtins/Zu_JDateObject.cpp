// Zu_JDateObject: fields, setters, text forms and extensions of the script Date, the Date
// constructor's handler and Date.UTC. Date.parse is in Zu_JDateParse.cpp.
#include "ScriptLib/builtins/Zu_JDateObject.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "ScriptLib/builtins/Zu_JCheckedMethod.h"
#include "foundation/Zu_Status.h"
#include "foundation/Zu_StrUtil.h"
#include "object/Zu_ObjectPtr.h"
#include "platform/Zu_TimeZone.h"

// Implements the script Date over one time value in UTC milliseconds. Field getters and setters
// share a path: the value is shifted to local time when needed, split by FieldsOf into seven
// fields, read or changed there, and for setters rebuilt by TimeOf, shifted back and stored with
// SetTime. Text forms print from the same fields or go through FormatLocal. One zone offset serves
// whatever date is being converted. method_Date builds instances with the prototype of the "Date"
// member found on the calling object, and the instance methods are reached through rows that check
// the object's class first.
static const char s_typeNameJDateObject[] = "JDateObject";

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Zu_DateTime reads fields exactly only while the floor of the value fits 64 bits.
constexpr double kMaxReadableMs = 9.2e18;

// Indexed by Fields::dayOfWeek, so 0 is Sunday. These English names are used by the fixed text
// forms whatever the locale is.
const char* const s_dayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
// Indexed by the month field, which counts from 0: 0 is Jan and 11 is Dec.
const char* const s_monthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The seven fields in the order the setters' arguments run (year first), and the weekday.
enum { kYear, kMonth, kDay, kHour, kMinute, kSecond, kMs, kFieldCount };
// The array form lets a setter write consecutive arguments from any starting field. dayOfWeek is
// output only: TimeOf ignores it, so after a field changes it is stale until FieldsOf runs again.
struct Fields {
    int f[kFieldCount];
    int dayOfWeek;
};

// Splits ms exactly as given, without a zone shift: the caller passes a shifted value for local
// fields and the plain one for UTC. Callers test validity first, because the fields are exact only
// within kMaxReadableMs.
Fields FieldsOf(double ms) noexcept
{
    Zu_DateTime dt;
    dt.SetDateTime(ms, 1);
    Fields out;
    out.f[kYear] = dt.GetYear();
    out.f[kMonth] = dt.GetMonth();
    out.f[kDay] = dt.GetDay();
    out.f[kHour] = dt.GetHour();
    out.f[kMinute] = dt.GetMinute();
    out.f[kSecond] = dt.GetSecond();
    out.f[kMs] = dt.GetMilliSeconds();
    out.dayOfWeek = dt.GetDayOfWeek();
    return out;
}

// Months and days run over into the next unit in both directions.
double TimeOf(const Fields& v) noexcept
{
    // Fields may be outside their usual range here, since the setters store arguments unchecked.
    // Month 12 of 2023 becomes January 2024, and day 0 becomes the last day of the month before.
    // The weekday plays no part.
    Zu_DateTime dt(v.f[kYear], v.f[kMonth], v.f[kDay], v.f[kHour], v.f[kMinute], v.f[kSecond],
                   v.f[kMs]);
    return dt.ToDouble();
}

// A Date year argument: 0..99 count from 1900, every other year stays.
int32_t FullYear(int32_t year) noexcept { return (year >= 0 && year <= 99) ? year + 1900 : year; }

// A null args counts as no arguments whatever count says, so args[0] can be read once this returns
// true.
bool HasArgs(const Zu_Variant* args, int count) noexcept { return args && count >= 1; }

// Zone hours for the text forms: whole hours only, truncated toward zero.
int ZoneHours(int32_t tz) noexcept { return -tz / 3600; }

// The runtime's "#" flag of a strftime code: the locale's long forms (%#c, %#x, %#X) have no
// own code here and take the plain ones; on a numeric code it drops leading zeros, which the
// "-" flag does here; on any other code it is dropped.
Zu_XString TranslateFormat(const Zu_XString& format)
{
    const char* p = format;
    const int n = format.GetLength();
    Zu_XString out;
    int run = 0;  // start of the bytes not yet copied
    // A flagged code takes three bytes, '%', '#' and a letter, so the scan stops two bytes before
    // the end. A trailing "%#" is therefore copied as it stands.
    for (int i = 0; i + 2 < n; ++i) {
        if (p[i] != '%')
            continue;
        // A literal percent is skipped as a pair. Without this the second '%' of "%%#d" would be
        // taken for the start of a flagged code.
        if (p[i + 1] == '%') {
            ++i;
            continue;
        }
        if (p[i + 1] != '#')
            continue;
        // For "%#d/%m" this copies "%", the switch adds "-", and the next run starts at "d", which
        // gives "%-d/%m". For "%#x" nothing is added and the result is "%x". The '#' is dropped
        // because no run includes it.
        out += Zu_XString(p + run, i + 1 - run);  // up to and with the '%'
        switch (p[i + 2]) {
        case 'd': case 'H': case 'I': case 'j': case 'm': case 'M':
        case 'S': case 'U': case 'w': case 'W': case 'y': case 'Y':
            out += '-';
            break;
        default:
            break;
        }
        run = i + 2;  // the code letter starts the next run
        ++i;
    }
    // A match sets run to at least 2, so 0 means that no flag was found and the format can go back
    // unchanged.
    if (run == 0)
        return format;
    out += Zu_XString(p + run, n - run);
    return out;
}

// The local value formatted with format; locale null keeps the thread's locale, "" selects the
// user's default for the call.
Zu_XString FormatLocal(double time, const Zu_XString& format, const char* locale)
{
    // time is the UTC value and the shift to local time happens here, so a caller must not shift
    // it beforehand. Validity is the caller's job too.
    Zu_DateTime local;
    local.SetDateTime(Zu_JDateObject::ToLocalDateTime(time), 1);
    Zu_XString translated = TranslateFormat(format);
    return local.ToLocaleString(translated, locale);
}

// A missing argument gives an empty text, which the callers treat in two ways: toLocaleDateString
// and toLocaleTimeString pass it on as the user's default, while toLocaleString and toFormatString
// turn it into null to keep the thread's locale.
Zu_XString LocaleArgument(const Zu_Variant* args, int count, int index)
{
    return (args && count > index) ? args[index].GetString() : Zu_XString();
}

// An invalid date is reported as a value, not as an error: callers set this result and still
// return ZU_S_OK.
void SetNaN(Zu_Variant& result) noexcept { result.AssignDouble(kNaN); }

}  // namespace

// ---- construction and identity ----

Zu_JDateObject::Zu_JDateObject() noexcept { ZuTimeZoneRefresh(); }

Zu_JDateObject::~Zu_JDateObject() = default;

const char* Zu_JDateObject::_TypeName() noexcept { return s_typeNameJDateObject; }

ZuTypeCode Zu_JDateObject::_TypeCode() noexcept
{
    // The code is the address of the name array, so two classes can never share one.
    return reinterpret_cast<ZuTypeCode>(s_typeNameJDateObject);
}

// Null is accepted, so method_Date can hand over the pointer of an object variant without testing
// it.
Zu_JDateObject* Zu_JDateObject::AsJDateObject(const Zu_Object* object) noexcept
{
    if (!object || !object->IsInstanceOf(_TypeCode()))
        return nullptr;
    return dynamic_cast<Zu_JDateObject*>(const_cast<Zu_Object*>(object));
}

const char* Zu_JDateObject::GetTypeName() const { return _TypeName(); }

int Zu_JDateObject::IsInstanceOf(ZuTypeCode typeCode) const
{
    // The own code is tried first and the script object's chain after it, so a date also answers
    // to its base types.
    return typeCode == _TypeCode() ? 1 : Zu_JObjectObject::IsInstanceOf(typeCode);
}

int Zu_JDateObject::IsInstanceOf(const char* typeName) const
{
    return zu_nullstrcmp(typeName, _TypeName()) == 0 ? 1 : Zu_JObjectObject::IsInstanceOf(typeName);
}

// ---- zone ----

int32_t Zu_JDateObject::TimeZoneSeconds() noexcept { return ZuTimeZoneSeconds(); }

// The offset counts seconds west of UTC, hence the subtraction. One hour east of UTC it is -3600,
// so 3600000 ms are added and the local clock reads one hour later.
double Zu_JDateObject::ToLocalDateTime(double utc) noexcept
{
    return utc - double(TimeZoneSeconds()) * 1000.0;
}

// Adds back what ToLocalDateTime took off. Each function reads the offset when it is called, so
// the pair gives the starting value back only if the offset is the same both times.
double Zu_JDateObject::FromLocalDateTime(double local) noexcept
{
    return local + double(TimeZoneSeconds()) * 1000.0;
}

bool Zu_JDateObject::IsValidTime(double ms) noexcept
{
    // NaN and the infinities fail the first test. The bound lies a little under the 64-bit limit
    // of about 9.22e18, which leaves room for the zone shift applied after this check.
    return std::isfinite(ms) && std::fabs(ms) < kMaxReadableMs;
}

// ---- conversions ----

int Zu_JDateObject::ConvToValue(Zu_Variant& out) const
{
    // The plain value of a date is its text, not its number; valueOf and ConvToNumber are the ways
    // to the milliseconds.
    Zu_XString text;
    ConvToString(text);
    out.Reset();
    out.AssignString(text);
    return 1;
}

int Zu_JDateObject::ConvToNumber(Zu_Variant& out) const
{
    out.Reset();
    // No validity test here: NaN or a value beyond the readable range goes out just as GetTime
    // gives it.
    out.AssignDouble(GetTime());
    return 1;
}

int Zu_JDateObject::ConvToString(Zu_XString& out) const
{
    // Fields of an invalid value would be meaningless and are used below as indexes into the name
    // tables, so this test has to come first.
    if (!IsValid()) {
        out.Set("NaN", -1);
        return 1;
    }
    const int32_t tz = TimeZoneSeconds();
    // The value is shifted before it is split, so the weekday and the date are the local ones,
    // which may differ from the UTC ones near midnight.
    const Fields v = FieldsOf(ToLocalDateTime(GetTime()));
    // The suffix is a sign, two digits of hours and a literal "00": an offset of -3600 gives
    // "GMT+0100", and 0 gives plain "GMT". The day is padded to two digits, as in "Thu Jan 01 1970
    // 01:00:00 GMT+0100".
    char text[96];
    if (tz != 0)
        std::snprintf(text, sizeof text, "%s %s %02d %d %02d:%02d:%02d GMT%+03d00",
                      s_dayNames[v.dayOfWeek], s_monthNames[v.f[kMonth]], v.f[kDay], v.f[kYear],
                      v.f[kHour], v.f[kMinute], v.f[kSecond], ZoneHours(tz));
    else
        std::snprintf(text, sizeof text, "%s %s %02d %d %02d:%02d:%02d GMT",
                      s_dayNames[v.dayOfWeek], s_monthNames[v.f[kMonth]], v.f[kDay], v.f[kYear],
                      v.f[kHour], v.f[kMinute], v.f[kSecond]);
    out.Set(text, -1);
    return 1;
}

int Zu_JDateObject::ConvToLocaleString(Zu_XString& out, const char* locale) const
{
    if (!IsValid()) {
        out.Set("NaN", -1);
        return 1;
    }
    // An empty locale is turned into null and so keeps the thread's locale. TranslateFormat
    // reduces "%#c" to "%c" before the text is made.
    out = FormatLocal(GetTime(), Zu_XString("%#c"), (locale && *locale) ? locale : nullptr);
    return 1;
}

// ---- method map ----

using Self = Zu_JDateObject;  // keeps each row on one line

// Some rows share a handler: getUTCMilliseconds and getUTCSeconds run the handlers of
// getMilliseconds and getSeconds, and toUTCString runs that of toGMTString. The argc column is 0
// even where the usage text shows an optional locale, so handlers test count themselves.
static const _MAP_OBJMETHOD_INFO s_methodRows[] = {
    //                     name                  id    argc  handler                          usage
    ZU_CHECKED_METHOD_ROW("getDate",             1001, 0, &Self::method_getDate,             "getDate()"),
    ZU_CHECKED_METHOD_ROW("getDay",              1002, 0, &Self::method_getDay,              "getDay()"),
    ZU_CHECKED_METHOD_ROW("getFullYear",         1003, 0, &Self::method_getFullYear,         "getFullYear()"),
    ZU_CHECKED_METHOD_ROW("getHours",            1004, 0, &Self::method_getHours,            "getHours()"),
    ZU_CHECKED_METHOD_ROW("getMilliseconds",     1005, 0, &Self::method_getMilliseconds,     "getMilliseconds()"),
    ZU_CHECKED_METHOD_ROW("getMinutes",          1006, 0, &Self::method_getMinutes,          "getMinutes()"),
    ZU_CHECKED_METHOD_ROW("getMonth",            1007, 0, &Self::method_getMonth,            "getMonth()"),
    ZU_CHECKED_METHOD_ROW("getSeconds",          1008, 0, &Self::method_getSeconds,          "getSeconds()"),
    ZU_CHECKED_METHOD_ROW("getTime",             1009, 0, &Self::method_getTime,             "getTime()"),
    ZU_CHECKED_METHOD_ROW("getTimezoneOffset",   1010, 0, &Self::method_getTimezoneOffset,   "getTimezoneOffset()"),
    ZU_CHECKED_METHOD_ROW("getUTCDate",          1011, 0, &Self::method_getUTCDate,          "getUTCDate()"),
    ZU_CHECKED_METHOD_ROW("getUTCDay",           1012, 0, &Self::method_getUTCDay,           "getUTCDay()"),
    ZU_CHECKED_METHOD_ROW("getUTCFullYear",      1013, 0, &Self::method_getUTCFullYear,      "getUTCFullYear()"),
    ZU_CHECKED_METHOD_ROW("getUTCHours",         1014, 0, &Self::method_getUTCHours,         "getUTCHours()"),
    ZU_CHECKED_METHOD_ROW("getUTCMilliseconds",  1015, 0, &Self::method_getMilliseconds,     "getUTCMilliseconds()"),
    ZU_CHECKED_METHOD_ROW("getUTCMinutes",       1016, 0, &Self::method_getUTCMinutes,       "getUTCMinutes()"),
    ZU_CHECKED_METHOD_ROW("getUTCMonth",         1017, 0, &Self::method_getUTCMonth,         "getUTCMonth()"),
    ZU_CHECKED_METHOD_ROW("getUTCSeconds",       1018, 0, &Self::method_getSeconds,          "getUTCSeconds()"),
    ZU_CHECKED_METHOD_ROW("getYear",             1020, 0, &Self::method_getYear,             "getYear()"),
    ZU_CHECKED_METHOD_ROW("setDate",             1022, 1, &Self::method_setDate,             "setDate(nDate)"),
    ZU_CHECKED_METHOD_ROW("setFullYear",         1024, 1, &Self::method_setFullYear,         "setFullYear(nYear[, nMonth[, nDate]])"),
    ZU_CHECKED_METHOD_ROW("setHours",            1025, 1, &Self::method_setHours,            "setHours(nHours[, nMinutes[, nSeconds[, nMs]]])"),
    ZU_CHECKED_METHOD_ROW("setMilliseconds",     1026, 1, &Self::method_setMilliseconds,     "setMilliseconds(nMS)"),
    ZU_CHECKED_METHOD_ROW("setMinutes",          1027, 1, &Self::method_setMinutes,          "setMinutes(nMinutes[, nSeconds[, nMs]])"),
    ZU_CHECKED_METHOD_ROW("setMonth",            1028, 1, &Self::method_setMonth,            "setMonth(nMonth[, nDate])"),
    ZU_CHECKED_METHOD_ROW("setSeconds",          1029, 1, &Self::method_setSeconds,          "setSeconds(nSeconds[, nMsi])"),
    ZU_CHECKED_METHOD_ROW("setTime",             1030, 1, &Self::method_setTime,             "setTime(nMs)"),
    ZU_CHECKED_METHOD_ROW("setUTCDate",          1032, 1, &Self::method_setUTCDate,          "setUTCDate(nDate)"),
    ZU_CHECKED_METHOD_ROW("setUTCFullYear",      1034, 1, &Self::method_setUTCFullYear,      "setUTCFullYear(nYears[, nMonths[, nDate]])"),
    ZU_CHECKED_METHOD_ROW("setUTCHours",         1035, 1, &Self::method_setUTCHours,         "setUTCHours(nHours[, nMinutes[, nSeconds[, nMs]]])"),
    ZU_CHECKED_METHOD_ROW("setUTCMilliseconds",  1036, 1, &Self::method_setUTCMilliseconds,  "setUTCMilliseconds(nMs)"),
    ZU_CHECKED_METHOD_ROW("setUTCMinutes",       1037, 1, &Self::method_setUTCMinutes,       "setUTCMinutes(nMinutes[, nSeconds[, nMs]])"),
    ZU_CHECKED_METHOD_ROW("setUTCMonth",         1038, 1, &Self::method_setUTCMonth,         "setUTCMonth(nMonth[, nDate])"),
    ZU_CHECKED_METHOD_ROW("setUTCSeconds",       1039, 1, &Self::method_setUTCSeconds,       "setUTCSeconds(nSeconds[, nMs])"),
    ZU_CHECKED_METHOD_ROW("setYear",             1040, 1, &Self::method_setYear,             "setYear(nYears)"),
    ZU_CHECKED_METHOD_ROW("toDateString",        1041, 0, &Self::method_toDateString,        "toDateString()"),
    ZU_CHECKED_METHOD_ROW("toGMTString",         1042, 0, &Self::method_toGMTString,         "toGMTString()"),
    ZU_CHECKED_METHOD_ROW("toLocaleDateString",  1043, 0, &Self::method_toLocaleDateString,  "toLocaleDateString([locale])"),
    ZU_CHECKED_METHOD_ROW("toLocaleString",      1044, 0, &Self::method_toLocaleString,      "toLocaleString([locale])"),
    ZU_CHECKED_METHOD_ROW("toLocaleTimeString",  1045, 0, &Self::method_toLocaleTimeString,  "toLocaleTimeString([locale])"),
    ZU_CHECKED_METHOD_ROW("toTimeString",        1046, 0, &Self::method_toTimeString,        "toTimeString()"),
    ZU_CHECKED_METHOD_ROW("toUTCString",         1047, 0, &Self::method_toGMTString,         "toUTCString()"),
    ZU_CHECKED_METHOD_ROW("valueOf",             1048, 0, &Self::method_valueOf,             "valueOf()"),
    ZU_CHECKED_METHOD_ROW("addYear",             1050, 1, &Self::method_addYear,             "addYear(interval)"),
    ZU_CHECKED_METHOD_ROW("addMonth",            1051, 1, &Self::method_addMonth,            "addMonth(interval)"),
    ZU_CHECKED_METHOD_ROW("addDate",             1052, 1, &Self::method_addDate,             "addDate(interval)"),
    ZU_CHECKED_METHOD_ROW("addHours",            1053, 1, &Self::method_addHours,            "addHours(interval)"),
    ZU_CHECKED_METHOD_ROW("addMinutes",          1054, 1, &Self::method_addMinutes,          "addMinutes(interval)"),
    ZU_CHECKED_METHOD_ROW("addSeconds",          1055, 1, &Self::method_addSeconds,          "addSeconds(interval)"),
    ZU_CHECKED_METHOD_ROW("addMilliseconds",     1056, 1, &Self::method_addMilliseconds,     "addMilliseconds(interval)"),
    ZU_CHECKED_METHOD_ROW("toFormatString",      1057, 1, &Self::method_toFormatString,      "toFormatString(format)"),
    ZU_MAP_END
};

// Over the root's empty map: the class's own rows only (toString comes from the copy of
// Object.prototype's members).
ZU_IMPLEMENT_METHOD_MAP(Zu_JDateObject, Zu_Object, s_methodRows)

static const _MAP_OBJSTATIC_INFO s_staticRows[] = {
    {ZU_MAP_KIND_STATIC, "parse", &Zu_JDateObject::method_parse, 1, "parse(dateVal)"},
    {ZU_MAP_KIND_STATIC, "UTC", &Zu_JDateObject::method_UTC, 3,
     "UTC(year, month, day[, hours[, minutes[, seconds[, ms]]]])"},
    {0, nullptr, nullptr, 0, nullptr},
};

// These rows belong to the constructor rather than to instances. The table ends with a zeroed row,
// which has to stay last.
const _MAP_OBJSTATIC_INFO* Zu_JDateObject::GetStaticRows() noexcept { return s_staticRows; }

// ---- getters ----

namespace {

// One field of the local (local true) or UTC value as INT32; DOUBLE NaN for an invalid date.
int32_t GetField(const Zu_JDateObject& date, bool local, int field, Zu_Variant& result)
{
    if (!date.IsValid()) {
        SetNaN(result);
        return ZU_S_OK;
    }
    // The shift is made on a copy; reading a field leaves the date unchanged.
    const double t = local ? Zu_JDateObject::ToLocalDateTime(date.GetTime()) : date.GetTime();
    const Fields v = FieldsOf(t);
    result.AssignInt32(field < 0 ? v.dayOfWeek : v.f[field]);
    return ZU_S_OK;
}

// Negative, so it cannot be mistaken for an index into Fields::f; GetField tests for a field below
// 0. The weekday is kept out of the array because no setter can write it.
constexpr int kDayOfWeek = -1;

}  // namespace

int32_t Zu_JDateObject::method_getDate(const Zu_Variant*, int, Zu_Variant& result)
{
    return GetField(*this, true, kDay, result);
}

int32_t Zu_JDateObject::method_getDay(const Zu_Variant*, int, Zu_Variant& result)
{
    // The weekday runs from 0 for Sunday to 6 for Saturday, as in s_dayNames.
    return GetField(*this, true, kDayOfWeek, result);
}

int32_t Zu_JDateObject::method_getFullYear(const Zu_Variant*, int, Zu_Variant& result)
{
    return GetField(*this, true, kYear, result);
}

int32_t Zu_JDateObject::method_getHours(const Zu_Variant*, int, Zu_Variant& result)
{
    return GetField(*this, true, kHour, result);
}

// Milliseconds and seconds read the time value itself; the UTC twins share these handlers.
int32_t Zu_JDateObject::method_getMilliseconds(const Zu_Variant*, int, Zu_Variant& result)
{
    return GetField(*this, false, kMs, result);
}

int32_t Zu_JDateObject::method_getMinutes(const Zu_Variant*, int, Zu_Variant& result)
{
    return GetField(*this, true, kMinute, result);
}

int32_t Zu_JDateObject::method_getMonth(const Zu_Variant*, int, Zu_Variant& result)
{
    // Months count from 0, so January gives 0. setMonth and the constructor take the same
    // numbering.
    return GetField(*this, true, kMonth, result);
}

int32_t Zu_JDateObject::method_getSeconds(const Zu_Variant*, int, Zu_Variant& result)
{
    // An offset of whole minutes does not change the second, so the UTC value can be read without
    // a shift.
    return GetField(*this, false, kSecond, result);
}

int32_t Zu_JDateObject::method_getTime(const Zu_Variant*, int, Zu_Variant& result)
{
    // The value goes out without a validity test and always as a DOUBLE, unlike the field getters,
    // which give INT32.
    result.AssignDouble(GetTime());
    return ZU_S_OK;
}

int32_t Zu_JDateObject::method_valueOf(const Zu_Variant* args, int count, Zu_Variant& result)
{
    // Gives the number, whereas ConvToValue gives the text, so an explicit valueOf() differs from
    // the object's own conversion.
    return method_getTime(args, count, result);
}

int32_t Zu_JDateObject::method_getTimezoneOffset(const Zu_Variant*, int, Zu_Variant& result)
{
    // Seconds to minutes, positive west of UTC: one hour east gives -60. The date itself is not
    // consulted, so an invalid date gives the same answer.
    result.AssignInt32(TimeZoneSeconds() / 60);
    return ZU_S_OK;
}

int32_t Zu_JDateObject::method_getUTCDate(const Zu_Variant*, int, Zu_Variant& result)
{
    return GetField(*this, false, kDay, result);
}

int32_t Zu_JDateObject::method_getUTCDay(const Zu_Variant*, int, Zu_Variant& result)
{
    return GetField(*this, false, kDayOfWeek, result);
}

int32_t Zu_JDateObject::method_getUTCFullYear(const Zu_Variant*, int, Zu_Variant& result)
{
    return GetField(*this, false, kYear, result);
}

int32_t Zu_JDateObject::method_getUTCHours(const Zu_Variant*, int, Zu_Variant& result)
{
    return GetField(*this, false, kHour, result);
}

int32_t Zu_JDateObject::method_getUTCMinutes(const Zu_Variant*, int, Zu_Variant& result)
{
    return GetField(*this, false, kMinute, result);
}

int32_t Zu_JDateObject::method_getUTCMonth(const Zu_Variant*, int, Zu_Variant& result)
{
    return GetField(*this, false, kMonth, result);
}

int32_t Zu_JDateObject::method_getYear(const Zu_Variant*, int, Zu_Variant& result)
{
    const int32_t status = GetField(*this, true, kYear, result);
    // GetField leaves a DOUBLE NaN for an invalid date; the type test keeps that result out of the
    // year arithmetic.
    if (result.GetType() == ZU_VT_INT32) {
        const int32_t year = result.ToInt32();
        // Only years of the 1900s are shortened: 1999 gives 99, while 2000 gives 2000 and 1899
        // gives 1899.
        if (year >= 1900 && year <= 1999)
            result.AssignInt32(year - 1900);
    }
    return status;
}

// ---- setters ----

namespace {

// Replaces the fields from first on with up to maxArgs arguments (in field order) in the local
// (local true) or UTC fields, builds the value back and stores it. fullYear applies the Date
// year rule to the first argument.
int32_t SetFields(Zu_JDateObject& date, bool local, int first, int maxArgs, bool fullYear,
                  const Zu_Variant* args, int count, Zu_Variant& result)
{
    // With no argument the call fails, and neither the date nor result is touched.
    if (!HasArgs(args, count))
        return ZU_E_FAIL;
    // A field cannot be replaced when there are no valid fields to start from, so the date stays
    // invalid. setTime is the script method that can make it valid again.
    if (!date.IsValid()) {
        SetNaN(result);
        return ZU_S_OK;
    }
    const double t = date.GetTime();
    // The same local flag governs this split and the shift back below. If the two disagreed, each
    // call would move the date by the zone offset.
    Fields v = FieldsOf(local ? Zu_JDateObject::ToLocalDateTime(t) : t);
    // Arguments beyond maxArgs are ignored, and fields without an argument keep their value:
    // setHours(10, 30) writes hour and minute and leaves seconds and milliseconds. first + maxArgs
    // must not exceed kFieldCount, or the loop would write past the array.
    const int n = count < maxArgs ? count : maxArgs;
    for (int i = 0; i < n; ++i)
        v.f[first + i] = args[i].ToInt32();
    // Meant for calls that start at kYear, as setYear does: setYear(99) gives 1999, while
    // setFullYear(99) gives the year 99. With another first field it would also rewrite a stored
    // year such as 50 to 1950.
    if (fullYear)
        v.f[kYear] = FullYear(v.f[kYear]);
    // Rebuilt once, after all arguments are in place, so a day too large for the new month runs
    // over: setMonth(1) on 31 January 2023 gives 3 March. addMonth cuts the day instead.
    const double after = TimeOf(v);
    date.SetTime(local ? Zu_JDateObject::FromLocalDateTime(after) : after);
    // Read back from the date, so the script sees the value that is really stored.
    result.AssignDouble(date.GetTime());
    return ZU_S_OK;
}

}  // namespace

int32_t Zu_JDateObject::method_setDate(const Zu_Variant* args, int count, Zu_Variant& result)
{
    return SetFields(*this, true, kDay, 1, false, args, count, result);
}

int32_t Zu_JDateObject::method_setFullYear(const Zu_Variant* args, int count, Zu_Variant& result)
{
    // Year, month and day can be given in one call, which avoids passing through a date that does
    // not exist between two separate calls.
    return SetFields(*this, true, kYear, 3, false, args, count, result);
}

int32_t Zu_JDateObject::method_setHours(const Zu_Variant* args, int count, Zu_Variant& result)
{
    // Starts at the hour and takes up to four arguments, which reaches the last field, the
    // milliseconds.
    return SetFields(*this, true, kHour, 4, false, args, count, result);
}

int32_t Zu_JDateObject::method_setMilliseconds(const Zu_Variant* args, int count,
                                               Zu_Variant& result)
{
    return SetFields(*this, true, kMs, 1, false, args, count, result);
}

int32_t Zu_JDateObject::method_setMinutes(const Zu_Variant* args, int count, Zu_Variant& result)
{
    return SetFields(*this, true, kMinute, 3, false, args, count, result);
}

int32_t Zu_JDateObject::method_setMonth(const Zu_Variant* args, int count, Zu_Variant& result)
{
    return SetFields(*this, true, kMonth, 2, false, args, count, result);
}

int32_t Zu_JDateObject::method_setSeconds(const Zu_Variant* args, int count, Zu_Variant& result)
{
    return SetFields(*this, true, kSecond, 2, false, args, count, result);
}

int32_t Zu_JDateObject::method_setYear(const Zu_Variant* args, int count, Zu_Variant& result)
{
    return SetFields(*this, true, kYear, 1, true, args, count, result);
}

int32_t Zu_JDateObject::method_setTime(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (!HasArgs(args, count))
        return ZU_E_FAIL;
    // The number is taken as UTC milliseconds without a range test. NaN makes the date invalid,
    // and a valid number revives an invalid one, since the old value is never looked at.
    const double ms = args[0].ToDouble();
    SetTime(ms);
    result.AssignDouble(ms);
    return ZU_S_OK;
}

int32_t Zu_JDateObject::method_setUTCDate(const Zu_Variant* args, int count, Zu_Variant& result)
{
    // The UTC setters pass false for local, so the fields are those of the stored value and no
    // zone offset enters in either direction.
    return SetFields(*this, false, kDay, 1, false, args, count, result);
}

int32_t Zu_JDateObject::method_setUTCFullYear(const Zu_Variant* args, int count,
                                              Zu_Variant& result)
{
    return SetFields(*this, false, kYear, 3, false, args, count, result);
}

int32_t Zu_JDateObject::method_setUTCHours(const Zu_Variant* args, int count, Zu_Variant& result)
{
    return SetFields(*this, false, kHour, 4, false, args, count, result);
}

int32_t Zu_JDateObject::method_setUTCMilliseconds(const Zu_Variant* args, int count,
                                                  Zu_Variant& result)
{
    return SetFields(*this, false, kMs, 1, false, args, count, result);
}

int32_t Zu_JDateObject::method_setUTCMinutes(const Zu_Variant* args, int count,
                                             Zu_Variant& result)
{
    return SetFields(*this, false, kMinute, 3, false, args, count, result);
}

int32_t Zu_JDateObject::method_setUTCMonth(const Zu_Variant* args, int count, Zu_Variant& result)
{
    return SetFields(*this, false, kMonth, 2, false, args, count, result);
}

int32_t Zu_JDateObject::method_setUTCSeconds(const Zu_Variant* args, int count,
                                             Zu_Variant& result)
{
    return SetFields(*this, false, kSecond, 2, false, args, count, result);
}

// ---- text forms ----

int32_t Zu_JDateObject::method_toDateString(const Zu_Variant*, int, Zu_Variant& result)
{
    // The result is the number NaN here, not a text. ConvToString, toLocaleString and
    // toFormatString give the text "NaN" in the same case.
    if (!IsValid()) {
        SetNaN(result);
        return ZU_S_OK;
    }
    const Fields v = FieldsOf(ToLocalDateTime(GetTime()));
    char text[64];
    // The day is not padded, so this gives "Thu Jan 1 1970" where ConvToString has "Thu Jan 01
    // 1970".
    std::snprintf(text, sizeof text, "%s %s %d %d", s_dayNames[v.dayOfWeek],
                  s_monthNames[v.f[kMonth]], v.f[kDay], v.f[kYear]);
    result.AssignString(Zu_XString(text));
    return ZU_S_OK;
}

int32_t Zu_JDateObject::method_toTimeString(const Zu_Variant*, int, Zu_Variant& result)
{
    if (!IsValid()) {
        SetNaN(result);
        return ZU_S_OK;
    }
    const int32_t tz = TimeZoneSeconds();
    const Fields v = FieldsOf(ToLocalDateTime(GetTime()));
    char text[64];
    // The zone suffix follows the same rule as in ConvToString; keep the two alike, or the time
    // part would differ between the text forms.
    if (tz != 0)
        std::snprintf(text, sizeof text, "%02d:%02d:%02d GMT%+03d00", v.f[kHour], v.f[kMinute],
                      v.f[kSecond], ZoneHours(tz));
    else
        std::snprintf(text, sizeof text, "%02d:%02d:%02d GMT", v.f[kHour], v.f[kMinute],
                      v.f[kSecond]);
    result.AssignString(Zu_XString(text));
    return ZU_S_OK;
}

// toUTCString and toGMTString.
int32_t Zu_JDateObject::method_toGMTString(const Zu_Variant*, int, Zu_Variant& result)
{
    if (!IsValid()) {
        SetNaN(result);
        return ZU_S_OK;
    }
    // The stored value is split without a shift, so the fields match the fixed "GMT" suffix.
    const Fields v = FieldsOf(GetTime());
    char text[80];
    // The day stands before the month, unpadded and without a comma, as in "Thu 1 Jan 1970
    // 00:00:00 GMT".
    std::snprintf(text, sizeof text, "%s %d %s %d %02d:%02d:%02d GMT", s_dayNames[v.dayOfWeek],
                  v.f[kDay], s_monthNames[v.f[kMonth]], v.f[kYear], v.f[kHour], v.f[kMinute],
                  v.f[kSecond]);
    result.AssignString(Zu_XString(text));
    return ZU_S_OK;
}

int32_t Zu_JDateObject::method_toLocaleString(const Zu_Variant* args, int count,
                                              Zu_Variant& result)
{
    Zu_XString locale = LocaleArgument(args, count, 0);
    Zu_XString text;
    // No validity test is needed here, because ConvToLocaleString writes the text "NaN" itself.
    // The result is therefore always a text.
    ConvToLocaleString(text, locale);
    result.AssignString(text);
    return ZU_S_OK;
}

// The locale switch always runs: no locale means the user's default.
int32_t Zu_JDateObject::method_toLocaleDateString(const Zu_Variant* args, int count,
                                                  Zu_Variant& result)
{
    if (!IsValid()) {
        SetNaN(result);
        return ZU_S_OK;
    }
    Zu_XString locale = LocaleArgument(args, count, 0);
    // TranslateFormat reduces "%#x" to "%x", the locale's date alone. The empty locale is passed
    // on as it is, not turned into null as in ConvToLocaleString.
    result.AssignString(FormatLocal(GetTime(), Zu_XString("%#x"), locale));
    return ZU_S_OK;
}

int32_t Zu_JDateObject::method_toLocaleTimeString(const Zu_Variant* args, int count,
                                                  Zu_Variant& result)
{
    if (!IsValid()) {
        SetNaN(result);
        return ZU_S_OK;
    }
    Zu_XString locale = LocaleArgument(args, count, 0);
    // "%#X" becomes "%X", the locale's time alone; the locale is handled as in toLocaleDateString.
    result.AssignString(FormatLocal(GetTime(), Zu_XString("%#X"), locale));
    return ZU_S_OK;
}

int32_t Zu_JDateObject::method_toFormatString(const Zu_Variant* args, int count,
                                              Zu_Variant& result)
{
    // The argument is checked before the date, so a call without a format fails even when the date
    // is invalid.
    if (!HasArgs(args, count))
        return ZU_E_ARGREQUIRED;
    if (!IsValid()) {
        result.AssignString(Zu_XString("NaN"));
        return ZU_S_OK;
    }
    Zu_XString format = args[0].GetString();
    Zu_XString locale = LocaleArgument(args, count, 1);
    // The second argument is an optional locale. Without it null is passed, which keeps the
    // thread's locale. named points into locale, so that string has to live until the call below
    // is done.
    const char* named = locale.GetLength() ? static_cast<const char*>(locale) : nullptr;
    result.AssignString(FormatLocal(GetTime(), format, named));
    return ZU_S_OK;
}

// ---- extensions ----

namespace {

// Adds n units of unitMs. The sum is taken in double, not in the 32-bit count of seconds of a
// span, so an interval beyond that count neither wraps nor is cut.
int32_t AddUnits(Zu_JDateObject& date, double unitMs, const Zu_Variant* args, int count,
                 Zu_Variant& result)
{
    // The extensions report a missing argument as ZU_E_ARGREQUIRED, where the standard setters
    // return ZU_E_FAIL.
    if (!HasArgs(args, count))
        return ZU_E_ARGREQUIRED;
    if (!date.IsValid()) {
        SetNaN(result);
        return ZU_S_OK;
    }
    // The interval is read as a 32-bit integer and widened before the multiplication: addDate(30)
    // adds 2592000000 ms, which is already more than 32 bits with a sign can hold. No zone shift
    // is needed, because a fixed length of time is added to the UTC value.
    date.SetTime(date.GetTime() + double(args[0].ToInt32()) * unitMs);
    result.AssignDouble(date.GetTime());
    return ZU_S_OK;
}

// addYear and addMonth: the new year and month, the day cut to the days of that month, the time
// of day kept. A year below 0 (or beyond 32 bits) gives NaN and leaves the date unchanged.
int32_t AddCalendar(Zu_JDateObject& date, bool months, const Zu_Variant* args, int count,
                    Zu_Variant& result)
{
    if (!HasArgs(args, count))
        return ZU_E_ARGREQUIRED;
    if (!date.IsValid()) {
        SetNaN(result);
        return ZU_S_OK;
    }
    // The calendar arithmetic runs on local fields, so the day that is kept or cut is the one the
    // user sees.
    Fields v = FieldsOf(Zu_JDateObject::ToLocalDateTime(date.GetTime()));
    // Held in 64 bits, so adding any 32-bit interval to the year or month cannot overflow.
    const int64_t n = args[0].ToInt32();
    int64_t year = v.f[kYear];
    int64_t month = v.f[kMonth];
    if (!months) {
        year += n;
    } else {
        int64_t m = month + n;
        if (m > 11) {
            // November (10) plus 3 gives 13: one year is carried and month 1, February, remains.
            year += m / 12;
            m %= 12;
        } else if (m < 0) {
            // Division truncates toward zero, so negative months need their own formula. January
            // minus 1 gives m = -1, which is one year back and month 11, December. January minus
            // 13 gives m = -13, which is two years back and again month 11, while m = -12 gives
            // one year back and month 0.
            year += (m + 1) / 12 - 1;
            m = 11 - ((-1 - m) % 12);
        }
        month = m;
    }
    // Tested on the 64-bit year, before the cast below could lose bits. The month needs no test,
    // as it is within 0..11 by now.
    if (year < 0 || year > INT32_MAX) {
        SetNaN(result);
        return ZU_S_OK;
    }
    v.f[kYear] = int(year);
    v.f[kMonth] = int(month);
    // Asked for the new year and month, so leap years count: 31 January plus one month gives 29
    // February in 2024 and 28 February in 2023, and 29 February 2024 plus one year gives 28
    // February 2025. Without the cut TimeOf would run over into March.
    const int monthDays = Zu_DateTime::GetMonthDay(v.f[kYear], v.f[kMonth]);
    if (v.f[kDay] > monthDays)
        v.f[kDay] = monthDays;
    date.SetTime(Zu_JDateObject::FromLocalDateTime(TimeOf(v)));
    result.AssignDouble(date.GetTime());
    return ZU_S_OK;
}

}  // namespace

int32_t Zu_JDateObject::method_addYear(const Zu_Variant* args, int count, Zu_Variant& result)
{
    return AddCalendar(*this, false, args, count, result);
}

int32_t Zu_JDateObject::method_addMonth(const Zu_Variant* args, int count, Zu_Variant& result)
{
    return AddCalendar(*this, true, args, count, result);
}

int32_t Zu_JDateObject::method_addDate(const Zu_Variant* args, int count, Zu_Variant& result)
{
    // A day is a fixed 24 hours of milliseconds here, unlike the month and year steps, which work
    // on calendar fields.
    return AddUnits(*this, 86400000.0, args, count, result);
}

int32_t Zu_JDateObject::method_addHours(const Zu_Variant* args, int count, Zu_Variant& result)
{
    return AddUnits(*this, 3600000.0, args, count, result);
}

int32_t Zu_JDateObject::method_addMinutes(const Zu_Variant* args, int count, Zu_Variant& result)
{
    return AddUnits(*this, 60000.0, args, count, result);
}

int32_t Zu_JDateObject::method_addSeconds(const Zu_Variant* args, int count, Zu_Variant& result)
{
    return AddUnits(*this, 1000.0, args, count, result);
}

int32_t Zu_JDateObject::method_addMilliseconds(const Zu_Variant* args, int count,
                                               Zu_Variant& result)
{
    return AddUnits(*this, 1.0, args, count, result);
}

// ---- constructor and statics ----

int32_t Zu_JDateObject::method_Date(Zu_Object* self, const Zu_Variant* args, int count,
                                    Zu_Variant& result)
{
    // With null args the count drops to 0, so the branches below can rely on count alone before
    // they index args.
    if (!args || count < 0)
        count = 0;
    // The constructor is looked up before anything is created, so a missing "Date" member leaves
    // result untouched. The variant also keeps the constructor at hand until its prototype has
    // been taken.
    Zu_Variant constructor;
    if (!self || self->GetVariable(Zu_XString("Date"), constructor, 0) != 0 ||
        constructor.Deref().GetType() != ZU_VT_OBJECT || !constructor.Deref().m_val.objVal)
        return ZU_E_NOCONSTRUCTOR;

    // This first pass settles the arguments that need no new object; the types that break out of
    // the switch are converted by the second switch, after the object exists.
    if (count == 1) {
        const Zu_Variant& x = args[0].Deref();
        switch (x.GetType()) {
        case ZU_VT_EMPTY:
        case ZU_VT_NULL:
        case ZU_VT_INT32:
        case ZU_VT_DOUBLE:
        case ZU_VT_DECIMAL:
        case ZU_VT_STRING:
        case ZU_VT_DATE:
            break;
        case ZU_VT_OBJECT:
            // A Date argument is returned as the same object, not a copy, so a later setter call
            // through either name is seen through both. Other objects go on and are read as text.
            if (AsJDateObject(x.m_val.objVal)) {
                Zu_ObjectPtr same(x.m_val.objVal);  // x may be result itself
                result.SetObject(same.GetPtr(), 0);
                return ZU_S_OK;
            }
            break;
        default:
            // A type not listed above gives the plain number NaN, not a Date object.
            SetNaN(result);
            return ZU_S_OK;
        }
    }

    auto* date = new Zu_JDateObject();
    // Holds the new object while it is being set up, until result takes it over at the end.
    Zu_ObjectPtr keep(date);
    if (!date)
        return ZU_E_NOTAVAILABLE;
    date->SetPrototypeFromConstructor(constructor.Deref().m_val.objVal);

    if (count == 0) {
        date->SetDateTime(Zu_DateTime::GetTickCount());
    } else if (count == 1) {
        const Zu_Variant& x = args[0].Deref();
        switch (x.GetType()) {
        case ZU_VT_EMPTY:
        case ZU_VT_NULL:
            // One EMPTY or NULL argument means the current time, just like a call without
            // arguments.
            date->SetDateTime(Zu_DateTime::GetTickCount());
            break;
        case ZU_VT_INT32:
        case ZU_VT_DOUBLE:
        case ZU_VT_DECIMAL:
            // A number is taken as UTC milliseconds, so no zone shift is applied, unlike the
            // fields of the branch for several arguments.
            date->SetTime(x.ToDouble());
            break;
        case ZU_VT_DATE:
            // The cast checks the object behind the variant; when it is not a Zu_DateTime, the
            // date keeps the value it was constructed with.
            if (const Zu_DateTime* dt = dynamic_cast<const Zu_DateTime*>(x.m_val.objVal))
                date->SetDateTime(*dt);
            break;
        default:  // a text, or an object read as its text
            // The same parser serves Date.parse, so both read a given text alike.
            date->SetTime(ParseDateString(x.GetString()));
            break;
        }
    } else {
        // Year and month, then the day (1 when not given) and the time of day; the time fields
        // not given are 0, so a zone of part of an hour does not leak minutes of local midnight
        // into the result.
        Fields v = {{0, 0, 1, 0, 0, 0, 0}, 0};
        // Arguments after the seventh are ignored. A call with (99, 0) fills year 99 and month 0
        // and keeps day 1 and time 0, and after the year rule this is local midnight of 1 January
        // 1999.
        const int n = count < kFieldCount ? count : int(kFieldCount);
        for (int i = 0; i < n; ++i)
            v.f[i] = args[i].ToInt32();
        v.f[kYear] = FullYear(v.f[kYear]);
        // The arguments are local time, so the rebuilt value is shifted to UTC before it is
        // stored.
        date->SetTime(FromLocalDateTime(TimeOf(v)));
    }
    // Written last, because an argument may be result itself and is read up to this point.
    result.SetObject(date, 0);
    return ZU_S_OK;
}

int32_t Zu_JDateObject::method_UTC(Zu_Object*, const Zu_Variant* args, int count,
                                   Zu_Variant& result)
{
    // Year, month and day are all required here, while the constructor accepts a year and month
    // alone.
    if (!args || count < 3)
        return ZU_E_FAIL;
    Fields v = {{0, 0, 1, 0, 0, 0, 0}, 0};
    const int n = count < kFieldCount ? count : int(kFieldCount);
    for (int i = 0; i < n; ++i)
        v.f[i] = args[i].ToInt32();
    // The year rule of the constructor applies here too, so UTC(70, 0, 1) and UTC(1970, 0, 1) give
    // the same number.
    v.f[kYear] = FullYear(v.f[kYear]);
    // The fields are already UTC, so there is no zone shift, and the answer is a number rather
    // than a Date object.
    result.AssignDouble(TimeOf(v));
    return ZU_S_OK;
}

int32_t Zu_JDateObject::method_parse(Zu_Object*, const Zu_Variant* args, int count,
                                     Zu_Variant& result)
{
    if (!HasArgs(args, count))
        return ZU_E_FAIL;
    // Gives the milliseconds as a DOUBLE; no Date object is made.
    result.AssignDouble(ParseDateString(args[0].GetString()));
    return ZU_S_OK;
}
