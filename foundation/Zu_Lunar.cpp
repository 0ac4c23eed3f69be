// Zu_Lunar: the Korean lunisolar calendar of 1921 to 2050 against the Gregorian calendar.
#include "foundation/Zu_Lunar.h"

#include <cstdio>

namespace {

// Row 0 of the four tables is this lunar year, so year - kFirstYear is the row index. Both
// conversions meet in a running day count: one adds up table lengths to reach it, the other
// subtracts them from it.
constexpr int kFirstYear = 1921;
constexpr int kYears = 130;                 // 1921 to 2050
constexpr int kLastConvertedYear = 2049;
// Counted on DayNumber's scale, so adding a 1-based lunar day gives a Gregorian day number
// directly: lunar 1921-01-01 is 701303 + 1 = 701304, which is DayNumber(1921, 2, 8).
constexpr int64_t kLunarDayZero = 701303;   // the day before lunar 1921-01-01 (1921-02-08)

// One row per lunar year, from new moons and principal solar terms in Korean time (UTC+9;
// UTC+8:30 from March 1954 to August 1961).
// Days of the year.
constexpr int16_t kYearLength[kYears] = {
    354, 384, 354, 354, 385, 354, 355, 384, 354, 383,  // 1921
    354, 355, 384, 355, 354, 384, 354, 384, 354, 354,  // 1931
    384, 355, 355, 384, 354, 354, 384, 354, 384, 354,  // 1941
    355, 384, 355, 354, 384, 354, 384, 354, 354, 384,  // 1951
    355, 354, 384, 355, 354, 383, 355, 384, 354, 355,  // 1961
    384, 354, 354, 384, 354, 384, 354, 355, 384, 355,  // 1971
    354, 384, 354, 384, 354, 354, 385, 354, 355, 384,  // 1981
    354, 354, 383, 355, 384, 355, 354, 384, 354, 354,  // 1991
    384, 354, 355, 384, 354, 385, 354, 354, 384, 354,  // 2001
    354, 384, 355, 384, 354, 355, 384, 354, 354, 384,  // 2011
    354, 355, 384, 354, 384, 355, 354, 383, 355, 354,  // 2021
    384, 355, 384, 354, 354, 384, 354, 354, 384, 355,  // 2031
    355, 384, 354, 384, 354, 354, 384, 354, 355, 384,  // 2041
};
// Bit 11 is month 1 down to bit 0 for month 12: a set bit gives 30 days, a clear bit 29.
constexpr int16_t kMonthPattern[kYears] = {
    2635, 2891, 1705, 2772, 2997, 694, 2395, 1335, 1175, 1622,  // 1921
    3658, 3749, 1705, 1461, 694, 2222, 2350, 3213, 3221, 3402,  // 1931
    3466, 2921, 1389, 603, 605, 2349, 3371, 2709, 3413, 2890,  // 1941
    2901, 1365, 1243, 603, 2135, 1323, 2715, 1685, 1706, 2794,  // 1951
    2741, 1206, 2734, 2647, 1319, 1830, 3477, 1717, 1386, 2477,  // 1961
    1245, 1198, 2638, 3405, 3365, 3417, 2900, 3434, 2394, 2395,  // 1971
    1179, 2715, 2635, 2855, 1701, 1748, 2933, 694, 2395, 1207,  // 1981
    1175, 1611, 1866, 3749, 1753, 1453, 694, 2414, 2350, 3222,  // 1991
    3733, 3402, 3493, 1877, 1388, 2747, 605, 2349, 3243, 2709,  // 2001
    2890, 2890, 2901, 1373, 1210, 2651, 1367, 1323, 2709, 2965,  // 2011
    1706, 2773, 1717, 1206, 2670, 2647, 1319, 1702, 3475, 1450,  // 2021
    2922, 2413, 1199, 1198, 2637, 3341, 3365, 3410, 3540, 2922,  // 2031
    2413, 1371, 1179, 2647, 2635, 2853, 2853, 1748, 2778, 2230,  // 2041
};
// The month after which the leap month follows (0: none), and its days.
constexpr int8_t kLeapMonth[kYears] = {
    0, 5, 0, 0, 4, 0, 0, 2, 0, 6,  // 1921
    0, 0, 5, 0, 0, 3, 0, 7, 0, 0,  // 1931
    6, 0, 0, 4, 0, 0, 2, 0, 7, 0,  // 1941
    0, 5, 0, 0, 3, 0, 8, 0, 0, 6,  // 1951
    0, 0, 4, 0, 0, 3, 0, 7, 0, 0,  // 1961
    5, 0, 0, 4, 0, 8, 0, 0, 6, 0,  // 1971
    0, 4, 0, 10, 0, 0, 6, 0, 0, 5,  // 1981
    0, 0, 3, 0, 8, 0, 0, 5, 0, 0,  // 1991
    4, 0, 0, 2, 0, 7, 0, 0, 5, 0,  // 2001
    0, 3, 0, 9, 0, 0, 5, 0, 0, 4,  // 2011
    0, 0, 2, 0, 6, 0, 0, 5, 0, 0,  // 2021
    3, 0, 11, 0, 0, 6, 0, 0, 5, 0,  // 2031
    0, 2, 0, 7, 0, 0, 5, 0, 0, 3,  // 2041
};
// The three month tables have to add up to kYearLength, since one conversion skips years by it and
// then walks the months. For 1922: seven set bits give 12 * 29 + 7 = 355, and the leap month's 29
// makes 384.
constexpr int8_t kLeapLength[kYears] = {
    0, 29, 0, 0, 29, 0, 0, 29, 0, 29,  // 1921
    0, 0, 30, 0, 0, 30, 0, 30, 0, 0,  // 1931
    30, 0, 0, 30, 0, 0, 29, 0, 29, 0,  // 1941
    0, 30, 0, 0, 30, 0, 29, 0, 0, 29,  // 1951
    0, 0, 29, 0, 0, 29, 0, 29, 0, 0,  // 1961
    29, 0, 0, 29, 0, 29, 0, 0, 30, 0,  // 1971
    0, 29, 0, 29, 0, 0, 29, 0, 0, 29,  // 1981
    0, 0, 29, 0, 29, 0, 0, 29, 0, 0,  // 1991
    29, 0, 0, 29, 0, 29, 0, 0, 29, 0,  // 2001
    0, 30, 0, 29, 0, 0, 29, 0, 0, 29,  // 2011
    0, 0, 29, 0, 29, 0, 0, 29, 0, 0,  // 2021
    29, 0, 29, 0, 0, 30, 0, 0, 29, 0,  // 2031
    0, 29, 0, 29, 0, 0, 30, 0, 0, 30,  // 2041
};

// Covers ordinary months only, with month in 1 to 12; a leap month's days come from kLeapLength.
// For 1921 the pattern is 2635: shifted by 11 it ends in a set bit, so month 1 has 30 days, and
// shifted by 10 in a clear one, so month 2 has 29.
int MonthLength(int row, int month)
{
    return (kMonthPattern[row] >> (12 - month)) & 1 ? 30 : 29;
}

// Eight decimal digits: year, month and day. False for anything shorter or not a digit.
bool ReadDate(const char* text, int& year, int& month, int& day)
{
    if (!text)
        return false;
    int v[8];
    for (int i = 0; i < 8; i++) {
        // The terminator is not a digit either, so a short text stops here and is not read past
        // its end.
        if (text[i] < '0' || text[i] > '9')
            return false;
        v[i] = text[i] - '0';
    }
    // No range is checked here; the callers test year, month and day against their own calendar.
    year = v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3];
    month = v[4] * 10 + v[5];
    day = v[6] * 10 + v[7];
    return true;
}

bool IsLeapYear(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// m indexes the table directly, so it must already be within 1 to 12.
int GregorianMonthLength(int y, int m)
{
    static const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeapYear(y) ? 29 : lengths[m - 1];
}

// Day number of a Gregorian date, 0001-01-01 being day 1.
int64_t DayNumber(int y, int m, int d)
{
    int64_t yy = y - 1;
    // Days of the yy completed years, with their leap days. For 1921: 1920 * 365 + 480 - 19 + 4 =
    // 701265, so 1 January is day 701266.
    int64_t days = yy * 365 + yy / 4 - yy / 100 + yy / 400;
    for (int i = 1; i < m; i++)
        days += GregorianMonthLength(y, i);
    return days + d;
}

void FromDayNumber(int64_t n, int& y, int& m, int& d)
{
    // Dividing by the mean year length can miss by a year near New Year. The two loops then settle
    // y so that its 1 January is at or before n and the next one is after it.
    y = int((n - 1) / 365.2425) + 1;
    while (DayNumber(y, 1, 1) > n)
        y--;
    while (DayNumber(y + 1, 1, 1) <= n)
        y++;
    // The day within the year, from 1. For n = 701304 it is 39; January takes 31, which leaves 8
    // February.
    int64_t left = n - DayNumber(y, 1, 1) + 1;
    m = 1;
    while (left > GregorianMonthLength(y, m)) {
        left -= GregorianMonthLength(y, m);
        m++;
    }
    d = int(left);
}

// The eight digits and the terminator.
void WriteDate(char* out, int y, int m, int d)
{
    // The text goes through a larger local buffer because %04d sets only a minimum width; exactly
    // nine bytes reach out.
    char text[32];
    std::snprintf(text, sizeof(text), "%04d%02d%02d", y, m, d);
    for (int i = 0; i < 9; i++)
        out[i] = text[i];
}

}  // namespace

extern "C" {

// Counts days from the start of the table to the lunar date, then turns the count into a Gregorian
// date. solar is written only on success.
int zu_lunar2solar(const char* lunar, char* solar)
{
    int year, month, day;
    if (!solar || !ReadDate(lunar, year, month, day) || year < kFirstYear || year > kLastConvertedYear)
        return -1;
    const int row = year - kFirstYear;
    // The month is the ordinary month of its number: its own length bounds the day, also in
    // a year whose leap month bears that number and is shorter.
    if (month < 1 || month > 12 || day < 1 || day > MonthLength(row, month))
        return -1;
    int64_t n = kLunarDayZero;
    for (int r = 0; r < row; r++)
        n += kYearLength[r];
    // The leap month is added only once its ordinary month has been passed. In 1922, whose leap
    // month follows month 5, a date in month 5 leaves it out and one in month 6 includes it.
    for (int m = 1; m < month; m++) {
        n += MonthLength(row, m);
        if (kLeapMonth[row] == m)
            n += kLeapLength[row];
    }
    n += day;
    int y, m, d;
    FromDayNumber(n, y, m, d);
    WriteDate(solar, y, m, d);
    return 0;
}

// Takes whole lunar years and then months off the day count until the rest falls inside one month.
// lunar is written only when the result is 0 or 1.
int zu_solar2lunar(const char* solar, char* lunar)
{
    int year, month, day;
    if (!lunar || !ReadDate(solar, year, month, day) || year < kFirstYear || year > kLastConvertedYear)
        return -1;
    // Tested after the year, so a date wrong in both respects gives -1; it also keeps month in
    // range for the length table.
    if (month < 1 || month > 12 || day < 1 || day > GregorianMonthLength(year, month))
        return -2;
    int64_t left = DayNumber(year, month, day) - kLunarDayZero;
    if (left < 1)
        return -1;  // before the table's first day
    int row = 0;
    // left counts from 1, so a year's last day equals its length and must stay in that row: day
    // 354 is still 1921, day 355 is the first of 1922.
    while (left > kYearLength[row]) {
        left -= kYearLength[row];
        if (++row >= kYears)
            return -1;
    }
    int ordinary = 1;
    int m = 1;
    for (;; m++) {
        if (m > 12)
            return -1;
        int length = MonthLength(row, m);
        if (left <= length)
            break;
        left -= length;
        // The leap month is tried right after the ordinary month of its number and before m moves
        // on, so its days are reported under the same m.
        if (kLeapMonth[row] == m) {
            if (left <= kLeapLength[row]) {
                ordinary = 0;
                break;
            }
            left -= kLeapLength[row];
        }
    }
    // The lunar year comes from the row, since days before the lunar new year belong to the
    // previous one: 1922-01-01 is day 328 of row 0, and 324 days of eleven months leave
    // 1921-12-04.
    WriteDate(lunar, kFirstYear + row, m, int(left));
    return ordinary;
}
}
