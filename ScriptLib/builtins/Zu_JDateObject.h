// Zu_JDateObject: the script Date: one time value in milliseconds since 1970-01-01 00:00:00 UTC,
// its getters and setters in local time and in UTC, the text forms, the add extensions, the
// Date constructor's handler and its static functions parse and UTC.
#pragma once

#include <cstdint>

#include "ScriptLib/builtins/Zu_JFunctionObject.h"
#include "ScriptLib/builtins/Zu_JObjectObject.h"
#include "foundation/Zu_XString.h"
#include "object/Zu_ObjectMap.h"
#include "platform/Zu_Platform.h"
#include "value/Zu_DateTime.h"
#include "value/Zu_Variant.h"

// Invariants: the time value is NaN (an invalid date) or a whole number of milliseconds. Local
// time is UTC minus the runtime's fixed zone offset tz (ZuTimeZoneSeconds, seconds west of
// Greenwich), with no daylight-saving rule at any date. A value that is not finite, or lies
// beyond what Zu_DateTime reads exactly, counts as an invalid date: its fields give NaN.
class ZU_API Zu_JDateObject : public Zu_JObjectObject {
public:
    // Time value 0; re-reads the zone setting, so every new Date sees the current offset.
    Zu_JDateObject() noexcept;
    ~Zu_JDateObject() override;
    Zu_JDateObject(const Zu_JDateObject&) = delete;
    Zu_JDateObject& operator=(const Zu_JDateObject&) = delete;

    static const char* _TypeName() noexcept;  // "JDateObject"
    static ZuTypeCode _TypeCode() noexcept;
    // The object itself when it is a Date object, else null.
    static Zu_JDateObject* AsJDateObject(const Zu_Object* object) noexcept;

    const Zu_DateTime& GetDateTime() const noexcept { return m_time; }
    double GetTime() const noexcept { return m_time.ToDouble(); }
    // time := floor(ms) (NaN stays NaN), kind DATETIME.
    void SetTime(double ms) noexcept { m_time.SetDateTime(ms, 1); }
    // Value and kind of a date-time value.
    void SetDateTime(const Zu_DateTime& value) noexcept { m_time = value; }
    bool IsValid() const noexcept { return IsValidTime(m_time.ToDouble()); }

    // The zone offset tz in seconds (see the class comment).
    static int32_t TimeZoneSeconds() noexcept;
    // UTC to local (time - tz * 1000) and back (local + tz * 1000).
    static double ToLocalDateTime(double utc) noexcept;
    static double FromLocalDateTime(double local) noexcept;
    static bool IsValidTime(double ms) noexcept;

    // ---- overrides ----
    const char* GetTypeName() const override;
    int IsInstanceOf(ZuTypeCode typeCode) const override;
    int IsInstanceOf(const char* typeName) const override;
    int ConvToValue(Zu_Variant& out) const override;   // STRING of ConvToString, 1
    int ConvToNumber(Zu_Variant& out) const override;  // DOUBLE time value, 1
    // "NaN" for an invalid date, else "Thu Jan 01 1970 09:00:00 GMT+0900" (local fields).
    int ConvToString(Zu_XString& out) const override;
    // The locale's date and time of the local value ("NaN" for an invalid date); a non-empty
    // locale applies for the call.
    int ConvToLocaleString(Zu_XString& out, const char* locale) const override;

    ZU_DECLARE_METHOD_MAP()

    // ---- getters: INT32 fields, DOUBLE NaN for an invalid date ----
    int32_t method_getDate(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_getDay(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_getFullYear(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_getHours(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_getMilliseconds(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_getMinutes(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_getMonth(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_getSeconds(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_getTime(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_getTimezoneOffset(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_getUTCDate(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_getUTCDay(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_getUTCFullYear(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_getUTCHours(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_getUTCMinutes(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_getUTCMonth(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_getYear(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_valueOf(const Zu_Variant* args, int count, Zu_Variant& result);

    // ---- setters: -1 without an argument; the new time value (DOUBLE) ----
    int32_t method_setDate(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_setFullYear(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_setHours(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_setMilliseconds(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_setMinutes(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_setMonth(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_setSeconds(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_setTime(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_setUTCDate(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_setUTCFullYear(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_setUTCHours(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_setUTCMilliseconds(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_setUTCMinutes(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_setUTCMonth(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_setUTCSeconds(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_setYear(const Zu_Variant* args, int count, Zu_Variant& result);

    // ---- text forms ----
    int32_t method_toDateString(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_toGMTString(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_toLocaleDateString(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_toLocaleString(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_toLocaleTimeString(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_toTimeString(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_toFormatString(const Zu_Variant* args, int count, Zu_Variant& result);

    // ---- extensions: ZU_E_ARGREQUIRED without an argument ----
    int32_t method_addYear(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_addMonth(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_addDate(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_addHours(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_addMinutes(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_addSeconds(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_addMilliseconds(const Zu_Variant* args, int count, Zu_Variant& result);

    // ---- the constructor and its statics ----
    // Date(...) and new Date(...), run on the object whose "Date" member is the constructor:
    // ZU_E_NOCONSTRUCTOR without that member. Two arguments, or one of a type that is no date,
    // number, text or object, give the DOUBLE NaN instead of a Date.
    static int32_t method_Date(Zu_Object* self, const Zu_Variant* args, int count,
                               Zu_Variant& result);
    // Date.UTC(year, month, day[, hours[, minutes[, seconds[, ms]]]]): -1 with fewer than three
    // arguments; a year 0..99 counts from 1900.
    static int32_t method_UTC(Zu_Object* self, const Zu_Variant* args, int count,
                              Zu_Variant& result);
    // Date.parse(text): -1 without an argument; the time value or NaN (status 0).
    static int32_t method_parse(Zu_Object* self, const Zu_Variant* args, int count,
                                Zu_Variant& result);
    // The constructor's static rows (parse, UTC), ended by a row without a name.
    static const _MAP_OBJSTATIC_INFO* GetStaticRows() noexcept;

    // ---- text parsing (Zu_JDateParse.cpp) ----
    // The time value of a date text, or NaN when it does not fit the accepted forms.
    static double ParseDateString(const Zu_XString& text);
    // The zone in seconds to add to a clock value to reach UTC, for a sign ("+" is east of
    // Greenwich, so it subtracts) and a text of digits; saturated to 32 bits.
    static int32_t ParseZoneOffset(const char* sign, const char* digits);

private:
    Zu_DateTime m_time;
};
