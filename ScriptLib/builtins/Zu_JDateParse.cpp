// Zu_JDateParse: Date.parse's reading of a date text: a fixed sequence of regular-expression
// searches, each cutting the piece it recognises out of a working copy of the text.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "ScriptLib/builtins/Zu_JDateObject.h"
#include "foundation/Zu_Regex.h"
#include "foundation/Zu_StrUtil.h"
#include "value/Zu_DateTime.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int kPairs = 6;
constexpr int kExecOptions = ZU_REGEX_NOTEMPTY | ZU_REGEX_NEWLINE_ANY;

const char* const s_dayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday",
                                   "Thursday", "Friday", "Saturday"};
const char* const s_monthNames[12] = {"January", "February", "March",     "April",
                                      "May",     "June",     "July",      "August",
                                      "September", "October", "November", "December"};

typedef std::basic_string<char, std::char_traits<char>, Zu_PoolAllocator<char>> WorkText;

// One search result: offsets of the whole match and of groups 1 to 5 (-1 when a group took no
// part).
struct Match {
    int ofs[kPairs * 2];
    bool Took(int g) const { return ofs[2 * g] >= 0; }
    const char* Begin(const WorkText& w, int g) const { return w.data() + ofs[2 * g]; }
    int Length(int g) const { return ofs[2 * g + 1] - ofs[2 * g]; }
    std::string Text(const WorkText& w, int g) const
    {
        return Took(g) ? std::string(Begin(w, g), size_t(Length(g))) : std::string();
    }
};

// Searches work from start with pattern compiled for this one search. 1 match, 0 none; a
// negative status (step or recursion limit, malformed text) ends the parse with NaN.
int32_t Search(const char* pattern, bool caseless, const WorkText& work, int start, Match& m)
{
    Zu_Regex regex;
    int32_t status = regex.Compile(pattern, caseless ? ZU_REGEX_CASELESS : 0);
    if (status != 0)
        return status < 0 ? status : -1;
    return regex.Exec(work.data(), int(work.size()), start, kExecOptions, m.ofs, kPairs);
}

void Cut(WorkText& work, const Match& m) { work.erase(size_t(m.ofs[0]), size_t(m.Length(0))); }

// A run of decimal digits as a number, saturated to 32 bits.
int32_t Number(const char* p, int n) noexcept
{
    int64_t v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] >= '0' && p[i] <= '9')
            v = v * 10 + (p[i] - '0');
        if (v > INT32_MAX)
            return INT32_MAX;
    }
    return int32_t(v);
}

int32_t GroupNumber(const WorkText& w, const Match& m, int g)
{
    return m.Took(g) ? Number(m.Begin(w, g), m.Length(g)) : 0;
}

// True when the n bytes at word are a case-insensitive prefix of name.
bool IsPrefixOf(const char* word, int n, const char* name) noexcept
{
    return n > 0 && size_t(n) <= std::strlen(name) && zu_nullstrnicmp(word, name, unsigned(n)) == 0;
}

// The sequence of cuts; false for a text that is no date.
bool ParseFields(WorkText& work, double& out)
{
    int32_t zone = Zu_JDateObject::TimeZoneSeconds();
    bool zoneGiven = false;
    int32_t hours = 0, minutes = 0, seconds = 0, ms = 0;
    bool beforeChrist = false;
    int32_t year = 1970, month = 0, day = 1;
    Match m;
    int32_t st;

    // 1. Comments: every balanced parenthesised group, nested ones included.
    int start = 0;
    while ((st = Search("(\\((?:(?>[^()]+)|(?1))*\\))", true, work, start, m)) == 1) {
        start = m.ofs[0];
        Cut(work, m);
    }
    if (st < 0)
        return false;

    // 2. A day name is cut, never compared with the date.
    st = Search("\\b(?:Su|Mo|Tu|We|Th|Fr|Sa)[[:alpha:]]*\\b", true, work, 0, m);
    if (st < 0)
        return false;
    if (st == 1) {
        bool known = false;
        for (const char* name : s_dayNames)
            known = known || IsPrefixOf(m.Begin(work, 0), m.Length(0), name);
        if (!known)
            return false;
        Cut(work, m);
    }

    // 3. Zone: GMT or UTC, with an optional offset.
    st = Search("\\b(GMT|UTC)[ \\t]*(?:([-+])[ \\t]*(\\d+))?\\b", true, work, 0, m);
    if (st < 0)
        return false;
    if (st == 1) {
        zoneGiven = true;
        zone = m.Took(2) ? Zu_JDateObject::ParseZoneOffset(m.Text(work, 2).c_str(),
                                                           m.Text(work, 3).c_str())
                         : 0;
        Cut(work, m);
    }

    // 4. Time of day; the fraction gives milliseconds from its first three digits.
    st = Search("\\b(\\d{1,2})[ \\t]*:[ \\t]*(\\d{1,2})(?:[ \\t]*:[ \\t]*(\\d{1,2})"
                "(?:[ \\t]*\\.[ \\t]*(\\d+))?)?\\b",
                false, work, 0, m);
    if (st < 0)
        return false;
    if (st == 1) {
        hours = GroupNumber(work, m, 1);
        minutes = GroupNumber(work, m, 2);
        seconds = GroupNumber(work, m, 3);
        if (m.Took(4))
            ms = Number(m.Begin(work, 4), m.Length(4) < 3 ? m.Length(4) : 3);
        Cut(work, m);
    }

    // 5. AM or PM.
    st = Search("\\b(?:AM|PM)\\b", true, work, 0, m);
    if (st < 0)
        return false;
    if (st == 1) {
        const bool pm = (m.Begin(work, 0)[0] | 0x20) == 'p';
        if (hours == 0)
            return false;
        if (hours <= 12) {
            if (!pm && hours == 12)
                hours = 0;
            else if (pm && hours != 12)
                hours += 12;
        } else if (pm) {
            return false;
        }
        Cut(work, m);
    }

    // 6. Era.
    st = Search("\\b(?:A\\.?D\\.?|B\\.?C\\.?)\\b", true, work, 0, m);
    if (st < 0)
        return false;
    const bool era = st == 1;
    if (era) {
        beforeChrist = (m.Begin(work, 0)[0] | 0x20) == 'b';
        Cut(work, m);
    }

    // 7. Month name with its two numbers (day and year in either order); not with an era.
    if (!era) {
        st = Search("\\b(?:Ja|Fe|Ma|Ap|Ma|Ju|Au|Se|Oc|No|De)[[:alpha:]]*\\b", true, work, 0, m);
        if (st < 0)
            return false;
        if (st == 1) {
            const char* word = m.Begin(work, 0);
            const int n = m.Length(0);
            int found = -1;
            if (n == 2 && (word[0] | 0x20) == 'j' && (word[1] | 0x20) == 'u')
                found = 6;  // "Ju" alone is July
            for (int i = 0; found < 0 && i < 12; ++i) {
                if (IsPrefixOf(word, n, s_monthNames[i]))
                    found = i;
            }
            if (found < 0)
                return false;
            Cut(work, m);
            month = found;

            st = Search("\\b(\\d+)[ \\t,]+(\\d+)(?:[ \\t,]+([-+])[ \\t,]*(\\d+))?\\b", false, work,
                        0, m);
            if (st != 1)
                return false;
            if (m.Took(3)) {
                if (zoneGiven)
                    return false;
                zone = Zu_JDateObject::ParseZoneOffset(m.Text(work, 3).c_str(),
                                                       m.Text(work, 4).c_str());
            }
            const int32_t a = GroupNumber(work, m, 1);
            const int32_t b = GroupNumber(work, m, 2);
            if (a < 70) {
                if (b < 70)
                    return false;
                year = b < 100 ? b + 1900 : b;
                day = a;
            } else {
                year = a < 100 ? a + 1900 : a;
                day = b;
            }
            Cut(work, m);
        }
    }

    // 8. Numeric date, year first (taken as it stands), else 9. month first.
    st = Search("\\b(\\d{4})[ \\t]*[-/][ \\t]*(\\d{1,2})[ \\t]*[-/][ \\t]*(\\d{1,2})\\b", false,
                work, 0, m);
    if (st < 0)
        return false;
    if (st == 1) {
        year = GroupNumber(work, m, 1);
        month = GroupNumber(work, m, 2) - 1;
        day = GroupNumber(work, m, 3);
        Cut(work, m);
    } else {
        st = Search("\\b(\\d{1,2})[-/ \\t]+(\\d{1,2})[-/ \\t]+(\\d{2,4})"
                    "(?:[ \\t,]+([-+])[ \\t,]*(\\d+))?\\b",
                    false, work, 0, m);
        if (st < 0)
            return false;
        if (st == 1) {
            month = GroupNumber(work, m, 1) - 1;
            day = GroupNumber(work, m, 2);
            year = GroupNumber(work, m, 3);
            if (m.Took(4)) {
                if (zoneGiven)
                    return false;
                zone = Zu_JDateObject::ParseZoneOffset(m.Text(work, 4).c_str(),
                                                       m.Text(work, 5).c_str());
            }
            Cut(work, m);
            if (year >= 0 && year <= 99)
                year += 1900;
        }
    }

    // 11. Only blanks and commas may remain.
    if (!work.empty()) {
        st = Search("^[ \\t,]*$", false, work, 0, m);
        if (st != 1)
            return false;
    }

    // 12, 13.
    if (beforeChrist)
        year = -year;
    Zu_DateTime value(year, month, day, hours, minutes, seconds, ms);
    out = value.ToDouble() + double(zone) * 1000.0;
    return true;
}

}  // namespace

double Zu_JDateObject::ParseDateString(const Zu_XString& text)
{
    const char* p = text;
    WorkText work(p, size_t(text.GetLength()));
    double out = kNaN;
    return ParseFields(work, out) ? out : kNaN;
}

int32_t Zu_JDateObject::ParseZoneOffset(const char* sign, const char* digits)
{
    const int64_t factor = (sign && std::strcmp(sign, "+") == 0) ? -1 : 1;
    const char* d = digits ? digits : "";
    const int n = int(std::strlen(d));
    int64_t hours = 0;
    int64_t minutes = 0;
    if (n == 1) {
        hours = Number(d, 1);
    } else if (n == 2) {
        const int32_t nn = Number(d, 2);
        if (d[0] == '0' || nn < 24)
            hours = nn;
        else
            minutes = nn;
    } else if (n >= 3) {
        int skip = 0;
        if (d[0] == '0') {
            while (skip < n && d[skip] == '0')
                ++skip;
            if (skip == n)
                skip = 0;  // zeros only stay as they are
        }
        const char* rest = d + skip;
        const int left = n - skip;
        if (left > 2) {
            hours = Number(rest, left - 2);
            minutes = Number(rest + left - 2, 2);
        } else {
            minutes = Number(rest, left);
        }
    }
    const int64_t zone = factor * (hours * 3600 + minutes * 60);
    if (zone > INT32_MAX)
        return INT32_MAX;
    if (zone < INT32_MIN)
        return INT32_MIN;
    return int32_t(zone);
}
