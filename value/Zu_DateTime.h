// Zu_DateTime: counted date-time value: milliseconds on a zone-less proleptic Gregorian clock
// (1970-01-01 00:00:00.000 is 0) and a kind (date, time of day, or both). Months count from 0.
#pragma once

#include <cstdint>

#include "foundation/Zu_XString.h"
#include "object/Zu_Object.h"
#include "platform/Zu_Platform.h"
#include "value/Zu_DateTimeSpan.h"

class Zu_DateTimePtr;

// Kinds: they select how a value converts, prints and combines, never what it means.
constexpr int32_t ZU_DT_DATE = 0;
constexpr int32_t ZU_DT_TIME = 1;
constexpr int32_t ZU_DT_DATETIME = 2;

// Field getters read every value whose floor lies in the signed 64-bit millisecond range
// (about 292 million years either side of 1970) exactly; NaN, the infinities and values beyond
// that range read as 1970-01-01 00:00:00.000. Comparisons and arithmetic use the double itself.
class ZU_API Zu_DateTime : public Zu_Object {
public:
    ZU_POOL_NEW_DELETE

    // A date-time of value 0.0 and kind DATETIME with one reference, from load to unload.
    static const Zu_DateTimePtr _ZeroDataTime;

    static const char* _TypeName() noexcept;
    static ZuTypeCode _TypeCode() noexcept;

    // Days from 1970-01-01 to (year, month, day). Months outside 0..11 carry into the year and
    // days outside the month into the months around it: month -1 is December of the year before,
    // day 0 the last day of the month before.
    static int64_t DaysFromCivil(int year, int month, int day) noexcept;
    // Days in the month (29 for February of a leap year); a month outside 0..11 carries into the
    // year as in DaysFromCivil.
    static int GetMonthDay(int year, int month) noexcept;

    // Every constructor leaves the count at 0; the first holder adds the reference.
    Zu_DateTime() noexcept : m_value(0.0), m_kind(ZU_DT_DATETIME) {}
    // A null other gives the default value.
    explicit Zu_DateTime(const Zu_DateTime* other) noexcept;
    explicit Zu_DateTime(int64_t seconds) noexcept;
    Zu_DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond) noexcept;
    Zu_DateTime(int year, int month, int day) noexcept;
    Zu_DateTime(int hour, int minute, int second, int millisecond) noexcept;
    // Copies value and kind; the reference count stays with each object.
    Zu_DateTime(const Zu_DateTime& other) noexcept
        : Zu_Object(other), m_value(other.m_value), m_kind(other.m_kind)
    {
    }
    ~Zu_DateTime() override;

    // Virtual operations that differ from the root's.
    const char* GetTypeName() const override;
    int IsInstanceOf(ZuTypeCode typeCode) const override;
    int IsInstanceOf(const char* typeName) const override;
    // Copies value and kind of another date-time; nothing for null, this object or another class.
    void FromObject(const Zu_Object* source) override;

    // Field setters. Hours and smaller fields are not checked: they simply add.
    void SetDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond) noexcept;
    void SetDate(int year, int month, int day) noexcept;
    // Counted from 0000-01-01 00:00:00.000, so the date fields read 1 January of year 0.
    void SetTime(int hour, int minute, int second, int millisecond) noexcept;
    // value in milliseconds: from 1970 when fromEpoch is non-zero, else from 0000-01-01.
    void SetDateTime(double value, int fromEpoch) noexcept;
    void SetTime(double value, int fromEpoch) noexcept;
    // days (the fraction of a day is kept): from 1970 when fromEpoch is non-zero, else from 0000-01-01.
    void SetDate(double days, int fromEpoch) noexcept;
    // Seconds since 1970 (not cut to the day).
    void SetDateTime(int64_t seconds) noexcept;
    void SetDate(int64_t seconds) noexcept;
    void SetTime(int64_t seconds) noexcept;
    // Canonical digit text: "yyyymmddhhmmssSSS" (SetDateTime), "yyyymmdd" (SetDate),
    // "hhmmssSSS" (SetTime); missing or out-of-range fields read as their defaults.
    void SetDateTime(const char* text);
    void SetDate(const char* text);
    void SetTime(const char* text);

    // Seconds since 1970; the kind stays.
    Zu_DateTime& operator=(int64_t seconds) noexcept;
    // Value and kind; the reference count stays.
    Zu_DateTime& operator=(const Zu_DateTime& other) noexcept;
    // Value and kind of other; nothing for null or this object.
    void CopyValue(const Zu_DateTime* other) noexcept;

    // Field getters (see the class comment for the range they read).
    int GetYear() const noexcept;
    int GetMonth() const noexcept;         // 0 to 11
    int GetDay() const noexcept;           // 1 to 31
    int GetHour() const noexcept;
    int GetMinute() const noexcept;
    int GetSecond() const noexcept;
    int GetMilliSeconds() const noexcept;
    int GetDayOfWeek() const noexcept;     // 0 Sunday to 6 Saturday
    int GetDayOfYear() const noexcept;     // 0 for 1 January
    double ToDouble() const noexcept { return m_value; }
    int32_t GetKind() const noexcept { return m_kind; }
    // "DATE", "TIME", "DATETIME", or "" for any other kind.
    const char* GetTypeString() const noexcept;

    // Conversions by kind: DATE counts days since 1970, TIME and DATETIME milliseconds.
    double ToDoubleByType() const noexcept;
    // The low 32 bits of the count truncated toward zero; NaN, infinities and counts of 2^63 or
    // more in magnitude give 0.
    int32_t ToInt32ByType() const noexcept;
    uint32_t ToUInt32ByType() const noexcept;
    int ToBooleanByType() const noexcept;

    // On the values only; a NaN value makes ==, < and > give 0 and !=, <=, >= give 1.
    int operator==(const Zu_DateTime& other) const noexcept { return m_value == other.m_value; }
    int operator!=(const Zu_DateTime& other) const noexcept { return !(m_value == other.m_value); }
    int operator<(const Zu_DateTime& other) const noexcept { return m_value < other.m_value; }
    int operator>(const Zu_DateTime& other) const noexcept { return m_value > other.m_value; }
    int operator<=(const Zu_DateTime& other) const noexcept { return !(m_value > other.m_value); }
    int operator>=(const Zu_DateTime& other) const noexcept { return !(m_value < other.m_value); }
    // 0 equal, 1 greater, else -1 (NaN and null included).
    int Compare(const Zu_DateTime* other) const noexcept;

    // With a span: whole seconds (the milliseconds are dropped); the result is a DATETIME.
    Zu_DateTime operator+(const Zu_DateTimeSpan& span) const noexcept;
    Zu_DateTime operator-(const Zu_DateTimeSpan& span) const noexcept;
    Zu_DateTime& operator+=(const Zu_DateTimeSpan& span) noexcept;
    Zu_DateTime& operator-=(const Zu_DateTimeSpan& span) noexcept;
    // Seconds between the two values, truncated toward zero and saturated to 32 bits; NaN gives 0.
    Zu_DateTimeSpan operator-(const Zu_DateTime& other) const noexcept;

    // With another date-time: this one changes, its kind stays; null changes nothing.
    // Division and remainder by a zero value give 0 of kind DATE.
    void AddDateTime(const Zu_DateTime* other) noexcept;
    void SubDateTime(const Zu_DateTime* other) noexcept;
    void MulDateTime(const Zu_DateTime* other) noexcept;
    void DivDateTime(const Zu_DateTime* other) noexcept;
    // TIME and DATETIME: the remainder in milliseconds, floor(fmod(v, o)).
    void ModDateTime(const Zu_DateTime* other) noexcept;

    // The current UTC date and time, and the current local wall-clock time, as DATETIMEs.
    static Zu_DateTime GetTickCount();
    static Zu_DateTime GetCurrentLocalTime();

    // Text. A null or empty format gives the canonical "yyyymmddhhmmssSSS"; otherwise the
    // runtime's wcsftime codes in the current locale, with %Y always at least four digits.
    // Values before 0000-01-01 print as 0000-01-01 00:00:00.000 (the canonical milliseconds
    // excepted). A result longer than 127 UTF-16 units is cut there.
    Zu_XString ToString(const char* format) const;
    // DATE "yyyymmdd", TIME "hhmmssSSS", otherwise the canonical date-and-time text.
    Zu_XString ToStringByType() const;
    // ToString(format) with the character-type and time categories switched to the locale code
    // (as zu_setlocale switches them) for the call; the calling thread's locale is put back
    // afterwards and other threads never see the switch. A null locale formats in the current one.
    Zu_XString ToLocaleString(const char* format, const char* locale) const;
    // The name of the weekday (0 Sunday to 6 Saturday; other numbers count on modulo 7) in the
    // locale, as ToLocaleString gives it: full ("%A") when longName is non-zero, else "%a".
    static Zu_XString GetWeekString(int weekday, int longName, const char* locale);

private:
    // Day number and millisecond of the day of the value; false (and day 0, 0 ms) outside the
    // readable range.
    bool SplitValue(int64_t& day, int32_t& msOfDay) const noexcept;
    int64_t DayNumber() const noexcept;
    int32_t MsOfDay() const noexcept;

    double m_value;
    int32_t m_kind;
};

// Counted pointer to a date-time: null, or holding one reference (as Zu_ObjectPtr does).
class ZU_API Zu_DateTimePtr {
public:
    ZU_POOL_NEW_DELETE

    constexpr Zu_DateTimePtr() noexcept : m_pDateTime(nullptr) {}
    // Takes a reference of its own to a non-null object.
    explicit Zu_DateTimePtr(Zu_DateTime* object) noexcept : m_pDateTime(nullptr) { Attach(object); }
    Zu_DateTimePtr(const Zu_DateTimePtr& other) noexcept : m_pDateTime(nullptr) { Attach(other.m_pDateTime); }
    ~Zu_DateTimePtr() { Release(); }

    Zu_DateTimePtr& operator=(const Zu_DateTimePtr& other) noexcept
    {
        Assign(other.m_pDateTime);
        return *this;
    }
    Zu_DateTimePtr& operator=(Zu_DateTime* object) noexcept
    {
        Assign(object);
        return *this;
    }

    // Stores object with a reference, without releasing what the slot held (for fresh slots).
    void Attach(Zu_DateTime* object) noexcept
    {
        m_pDateTime = object;
        if (object)
            object->AddRef();
    }
    // Releases the held object and holds object instead; the same pointer changes nothing.
    void Assign(Zu_DateTime* object) noexcept
    {
        if (object == m_pDateTime)
            return;
        if (object)
            object->AddRef();  // first: object may live only through what this slot holds
        Zu_DateTime* old = m_pDateTime;
        m_pDateTime = object;
        if (old)
            old->Release();
    }
    void Assign(const Zu_DateTimePtr& other) noexcept { Assign(other.m_pDateTime); }
    // Clears the slot, then releases what it held.
    void Release() noexcept
    {
        Zu_DateTime* old = m_pDateTime;
        m_pDateTime = nullptr;
        if (old)
            old->Release();
    }

    Zu_DateTime* GetPtr() const noexcept { return m_pDateTime; }
    operator Zu_DateTime*() const noexcept { return m_pDateTime; }
    Zu_DateTime* operator->() const noexcept { return m_pDateTime; }
    bool IsNull() const noexcept { return m_pDateTime == nullptr; }

private:
    Zu_DateTime* m_pDateTime;
};
static_assert(sizeof(Zu_DateTimePtr) == sizeof(void*), "a counted pointer is one pointer");
