// Zu_DateTime text: the canonical digit forms, their setters, and strftime-style formatting.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <cwchar>

#include "foundation/Zu_Locale.h"
#include "foundation/Zu_WString.h"
#include "value/Zu_DateTime.h"

static constexpr double kYear0Ms = -719528.0 * 86400000.0;  // 0000-01-01 00:00:00.000

namespace {

// One field of n bytes, read as the string conversion reads a decimal integer (a field that is
// not a number reads as 0).
int32_t ReadField(const char* text, int n) { return Zu_XString(text, n).ToInt32(10, 0); }

// The field at pos when the text holds it whole and lies in [low, high], else fallback.
int32_t FieldOr(const char* text, int len, int pos, int n, int32_t low, int32_t high, int32_t fallback)
{
    if (len < pos + n)
        return fallback;
    int32_t v = ReadField(text + pos, n);
    return (v >= low && v <= high) ? v : fallback;
}

int SafeLength(const char* text)
{
    if (!text)
        return 0;
    size_t n = std::strlen(text);
    return n > 0x7FFFFFF0u ? 0x7FFFFFF0 : int(n);
}

}  // namespace

// ---- text setters ----

void Zu_DateTime::SetDateTime(const char* text)
{
    int len = SafeLength(text);
    // A field is read only when the text holds every field before it, so the lengths suffice.
    int year = FieldOr(text, len, 0, 4, 0, 9999, 0);
    int month = FieldOr(text, len, 4, 2, 1, 12, 1);
    int day = FieldOr(text, len, 6, 2, 1, 31, 1);
    int hour = FieldOr(text, len, 8, 2, 0, 23, 0);
    int minute = FieldOr(text, len, 10, 2, 0, 59, 0);
    int second = FieldOr(text, len, 12, 2, 0, 59, 0);
    int ms = FieldOr(text, len, 14, 3, 0, INT32_MAX, 0);
    SetDateTime(year, month - 1, day, hour, minute, second, ms);
}

void Zu_DateTime::SetDate(const char* text)
{
    int len = SafeLength(text);
    int year = FieldOr(text, len, 0, 4, 0, 9999, 0);
    int month = FieldOr(text, len, 4, 2, 1, 12, 1);
    int day = FieldOr(text, len, 6, 2, 1, 31, 1);
    SetDate(year, month - 1, day);
}

void Zu_DateTime::SetTime(const char* text)
{
    int len = SafeLength(text);
    int hour = FieldOr(text, len, 0, 2, 0, 23, 0);
    int minute = FieldOr(text, len, 2, 2, 0, 59, 0);
    int second = FieldOr(text, len, 4, 2, 0, 59, 0);
    int ms = FieldOr(text, len, 6, 3, 0, INT32_MAX, 0);
    SetTime(hour, minute, second, ms);
}

// ---- formatting ----

namespace {

// The fields that print: those of the value raised to 0000-01-01 when it lies before it.
struct PrintFields {
    int year, month, day, hour, minute, second, dayOfWeek, dayOfYear;
    unsigned ms;  // of the value itself, not raised
};

PrintFields FieldsForPrint(const Zu_DateTime& dt)
{
    Zu_DateTime shown(&dt);
    if (dt.ToDouble() < kYear0Ms)
        shown.SetDateTime(kYear0Ms, 1);
    PrintFields f;
    f.year = shown.GetYear();
    f.month = shown.GetMonth();
    f.day = shown.GetDay();
    f.hour = shown.GetHour();
    f.minute = shown.GetMinute();
    f.second = shown.GetSecond();
    f.dayOfWeek = shown.GetDayOfWeek();
    f.dayOfYear = shown.GetDayOfYear();
    f.ms = unsigned(dt.GetMilliSeconds());
    return f;
}

// Years print with at least four digits (the runtime's %Y does not pad year 0 to "0000").
// Expands %Y and %F (as year-%m-%d) in the format, keeps "%%" pairs, passes the rest on.
Zu_XString ExpandYear(const char* format, int year)
{
    char digits[24];
    std::snprintf(digits, sizeof digits, "%04d", year);
    Zu_XString out;
    const char* run = format;  // start of the bytes not yet copied
    for (const char* p = format; *p; p++) {
        if (*p != '%' || !p[1])
            continue;
        if (p[1] == 'Y' || p[1] == 'F') {
            if (p > run)
                out += Zu_XString(run, int(p - run));
            out += digits;
            if (p[1] == 'F')
                out += "-%m-%d";
            run = p + 2;
        }
        p++;  // the code's letter, "%%" included, is never a start
    }
    if (run == format)
        return Zu_XString(format);
    if (*run)
        out += run;
    return out;
}

// The UTF-16 result is cut after this many units (the formatter's 128-unit buffer).
constexpr int kMaxResultUnits = 127;

}  // namespace

Zu_XString Zu_DateTime::ToString(const char* format) const
{
    PrintFields f = FieldsForPrint(*this);
    if (!format || !*format) {
        char text[64];
        std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d%03u", f.year, f.month + 1, f.day, f.hour,
                      f.minute, f.second, f.ms);
        return Zu_XString(text);
    }

    // UTF-8 -> UTF-16 -> the runtime's wide characters (surrogate pairs joined).
    Zu_WString units(ExpandYear(format, f.year));
    const zu_wchar* u = units;
    int count = zu_wcslen_safe(u);
    if (count == 0)
        return Zu_XString();
    wchar_t* wideFormat = static_cast<wchar_t*>(ZuMemAlloc((size_t(count) + 1) * sizeof(wchar_t)));
    if (!wideFormat)
        return Zu_XString();
    int w = 0;
    for (int i = 0; i < count; i++) {
        uint32_t c = u[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < count && u[i + 1] >= 0xDC00 && u[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(u[i + 1]) - 0xDC00);
            i++;
        }
        wideFormat[w++] = wchar_t(c);
    }
    wideFormat[w] = 0;

    struct tm broken;
    std::memset(&broken, 0, sizeof broken);
    broken.tm_year = f.year - 1900;  // |year| < 3e8: no overflow
    broken.tm_mon = f.month;
    broken.tm_mday = f.day;
    broken.tm_hour = f.hour;
    broken.tm_min = f.minute;
    broken.tm_sec = f.second;
    broken.tm_wday = f.dayOfWeek;
    broken.tm_yday = f.dayOfYear;
    broken.tm_isdst = 0;

    // Room for any reasonable expansion; a result that still does not fit gives the empty text.
    size_t capacity = 256 + size_t(w) * 32;
    if (capacity > (size_t(1) << 22))
        capacity = size_t(1) << 22;
    wchar_t* wideOut = static_cast<wchar_t*>(ZuMemAlloc(capacity * sizeof(wchar_t)));
    size_t produced = wideOut ? std::wcsftime(wideOut, capacity, wideFormat, &broken) : 0;
    ZuMemFree(wideFormat);

    zu_wchar result[kMaxResultUnits + 1];
    int n = 0;
    for (size_t i = 0; i < produced; i++) {
        uint32_t c = uint32_t(wideOut[i]);
        if (c == 0)
            break;
        if (c > 0x10FFFF)
            c = '?';
        if (c >= 0x10000) {
            if (n + 2 > kMaxResultUnits)
                break;
            c -= 0x10000;
            result[n++] = zu_wchar(0xD800 + (c >> 10));
            result[n++] = zu_wchar(0xDC00 + (c & 0x3FF));
        } else {
            if (n + 1 > kMaxResultUnits)
                break;
            result[n++] = zu_wchar(c);
        }
    }
    ZuMemFree(wideOut);
    result[n] = 0;
    return n ? Zu_XString(result, n) : Zu_XString();
}

Zu_XString Zu_DateTime::ToStringByType() const
{
    PrintFields f = FieldsForPrint(*this);
    char text[64];
    switch (GetKind()) {
    case ZU_DT_DATE:
        std::snprintf(text, sizeof text, "%04d%02d%02d", f.year, f.month + 1, f.day);
        return Zu_XString(text);
    case ZU_DT_TIME:
        std::snprintf(text, sizeof text, "%02d%02d%02d%03u", f.hour, f.minute, f.second, f.ms);
        return Zu_XString(text);
    default:
        return ToString(nullptr);
    }
}

Zu_XString Zu_DateTime::ToLocaleString(const char* format, const char* locale) const
{
    if (!locale)
        return ToString(format);
    // Only this thread switches, and it gets back exactly what it had, not the user's default.
    ZuOsThreadLocaleState saved;
    ZuOsSaveThreadLocale(&saved);
    zu_setlocale(ZU_LC_CTYPE, locale);
    zu_setlocale(ZU_LC_TIME, locale);
    Zu_XString text = ToString(format);
    ZuOsRestoreThreadLocale(&saved);
    return text;
}

Zu_XString Zu_DateTime::GetWeekString(int weekday, int longName, const char* locale)
{
    Zu_DateTime day = GetTickCount();
    // Reduced first, so that the day offset stays within a week whatever the number.
    int wanted = ((weekday % 7) + 7) % 7;
    int today = day.GetDayOfWeek();
    if (wanted != today)
        day += Zu_DateTimeSpan(wanted - today, 0, 0, 0);
    return day.ToLocaleString(longName ? "%A" : "%a", locale);
}
