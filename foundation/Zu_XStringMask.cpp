// Zu_XString masked text: numbers laid out from their plain text with digit counts and grouping,
// with a currency symbol and the locale's sign placement, in exponential form, and date-times
// through masks of pattern letters.
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/Zu_FirstChar.h"
#include "foundation/Zu_Locale.h"
#include "foundation/Zu_XString.h"
#include "value/Zu_DateTime.h"

namespace {

using PoolString = std::basic_string<char, std::char_traits<char>, Zu_PoolAllocator<char>>;

// Digit counts beyond these add nothing but zeros; they bound what a caller's numbers can ask for.
constexpr int kMaxPad = 1024;
constexpr int kMaxExponentDigits = 340;
constexpr int kMaxRun = 1024;

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// The first character of a mark, whole, so a separator such as U+202F stays one character.
PoolString FirstMark(const char* mark)
{
    return PoolString(mark ? mark : "", ZuFirstCharBytes(mark));
}

// How the integer digits are grouped: one size repeated, sizes from the right in turn (cycling;
// a size 0 ends grouping), or none.
struct Grouping {
    int evenSize = 0;  // > 0: a separator after each digit with a multiple of it to its right
    int sizes[10] = {};
    int sizeCount = 0;

    // The mask members without a locale: one size (0 or negative: none).
    static Grouping Even(int size)
    {
        Grouping g;
        g.evenSize = size > 0 ? size : 0;
        return g;
    }
    // The grouping bytes read as the decimal digits of one number: a byte 127 ends them and adds
    // a 0 digit, 0xFF counts as -1. Below 10 it is one size; above, its digits are the sizes.
    static Grouping FromLconv(const char* bytes)
    {
        Grouping g;
        int64_t number = 0;
        for (int i = 0; bytes && bytes[i] && i < 8; ++i) {
            unsigned char b = static_cast<unsigned char>(bytes[i]);
            if (b == 127) {
                number *= 10;
                break;
            }
            number = number * 10 + (b == 0xFF ? -1 : int(b));
        }
        if (number <= 0)
            return g;
        if (number < 10) {
            g.evenSize = int(number);
            return g;
        }
        char digits[24];
        int n = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(number));
        for (int i = 0; i < n && g.sizeCount < 10; ++i)
            g.sizes[g.sizeCount++] = digits[i] - '0';
        return g;
    }
};

// Writes n integer digits with sep placed by the grouping.
void PutGrouped(PoolString& out, const char* digits, int n, const Grouping& g, const PoolString& sep)
{
    if (sep.empty() || (g.evenSize == 0 && g.sizeCount == 0)) {
        out.append(digits, size_t(n));
        return;
    }
    if (g.evenSize > 0) {
        for (int i = 0; i < n; ++i) {
            out += digits[i];
            int right = n - 1 - i;
            if (right > 0 && right % g.evenSize == 0)
                out += sep;
        }
        return;
    }
    // Cut points from the right, then written left to right.
    int cuts[64];
    int cutCount = 0;
    int pos = n;
    for (int k = 0; cutCount < 64; k = (k + 1) % g.sizeCount) {
        int size = g.sizes[k];
        if (size == 0 || pos - size <= 0)
            break;
        pos -= size;
        cuts[cutCount++] = pos;
    }
    int from = 0;
    for (int c = cutCount - 1; c >= 0; --c) {
        out.append(digits + from, size_t(cuts[c] - from));
        out += sep;
        from = cuts[c];
    }
    out.append(digits + from, size_t(n - from));
}

// The plain decimal text of a number taken apart: a leading '-' is never a digit.
struct NumberText {
    const char* intDigits;
    int intCount;
    const char* fracDigits;
    int fracCount;

    explicit NumberText(const Zu_XString& text)
    {
        const char* s = text.GetDataPtr() ? text.GetDataPtr() : "";
        int len = text.GetLength();
        int start = len > 0 && s[0] == '-' ? 1 : 0;
        const char* point = static_cast<const char*>(std::memchr(s + start, '.', size_t(len - start)));
        int p = point ? int(point - s) : len;
        intDigits = s + start;
        intCount = p - start;
        fracDigits = point ? point + 1 : s + len;
        fracCount = point ? len - p - 1 : 0;
    }
};

struct Layout {
    Grouping grouping;
    PoolString separator;
    PoolString decimalPoint;
};

// The integer part by the shared rules: written when intFlag is above 0 or -1, left out when
// minInt is 0 and the value's integer part is 0; minInt's leading zeros take no separators.
void PutInteger(PoolString& out, const NumberText& t, double value, int intFlag, int minInt,
                const Layout& layout)
{
    if (!(intFlag > 0 || intFlag == -1))
        return;
    if (minInt == 0 && std::fabs(value) < 1.0)
        return;
    int padInt = Clamp(minInt - t.intCount, 0, kMaxPad);
    out.append(size_t(padInt), '0');
    PutGrouped(out, t.intDigits, t.intCount, layout.grouping, layout.separator);
}

// The fraction by the shared rules: only with maxFrac above 0 and a digit to copy or zeros to add.
void PutFraction(PoolString& out, const NumberText& t, int maxFrac, int minFrac, const PoolString& point)
{
    int copied = maxFrac > 0 ? (maxFrac < t.fracCount ? maxFrac : t.fracCount) : 0;
    int padFrac = Clamp(minFrac - t.fracCount, 0, kMaxPad);
    if (maxFrac <= 0 || (copied == 0 && padFrac == 0))
        return;
    out += point;
    out.append(t.fracDigits, size_t(copied));
    out.append(size_t(padFrac), '0');
}

PoolString LayOut(const Zu_XString& text, double value, int intFlag, int maxFrac, int minInt,
                  int minFrac, const Layout& layout)
{
    PoolString out;
    if (int64_t(minInt) + minFrac == 0 && value == 0)
        return out;
    NumberText t(text);
    PutInteger(out, t, value, intFlag, minInt, layout);
    PutFraction(out, t, maxFrac, minFrac, layout.decimalPoint);
    return out;
}

bool HasNonZeroDigit(const PoolString& s)
{
    for (char c : s) {
        if (c >= '1' && c <= '9')
            return true;
    }
    return false;
}

bool HasExponent(const Zu_XString& text) { return text.Find('e') >= 0; }

const char* OrEmpty(const char* s) { return s ? s : ""; }

// lconv numbers: CHAR_MAX (and anything negative) when unspecified.
int Member(char c) { return static_cast<signed char>(c); }

// ---- dates ----

const char* const s_monthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                      "July",    "August",   "September", "October", "November", "December"};
const char* const s_dayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// As printf's "%0<width>d".
void PutNumber(PoolString& out, int value, int width)
{
    char digits[16];
    int n = std::snprintf(digits, sizeof digits, "%d", value);
    const char* d = digits;
    if (value < 0) {
        out += '-';
        ++d;
        --n;
        --width;
    }
    if (width > n)
        out.append(size_t(width - n), '0');
    out.append(d, size_t(n));
}

// As the "%0<width>s" of the mask rules: a shorter name is padded on the left with '0'.
void PutName(PoolString& out, const char* name, int width, char pad)
{
    int n = int(std::strlen(name));
    if (width > n)
        out.append(size_t(width - n), pad);
    out += name;
}

}  // namespace

Zu_XString& Zu_XString::SetMaskNumber(const Zu_XString& text, double value, int groupSize, int intFlag,
                                      int maxFrac, int minInt, int minFrac)
{
    if (HasExponent(text))
        return *this = Zu_XString(text);
    Layout layout{Grouping::Even(groupSize), ",", "."};
    PoolString out = LayOut(text, value, intFlag, maxFrac, minInt, minFrac, layout);
    if (value < 0 && HasNonZeroDigit(out))
        out.insert(out.begin(), '-');
    Set(out.data(), int(out.size()));
    return *this;
}

Zu_XString& Zu_XString::SetMaskCurrency(const Zu_XString& text, double value, int groupSize, int intFlag,
                                        int maxFrac, int minInt, int minFrac, const char* thousandsSep,
                                        const char* decimalPoint, const char* currencySymbol)
{
    zu_setlocale(ZU_LC_MONETARY, nullptr);
    const lconv* lc = zu_localeconv();
    Layout layout{Grouping::Even(groupSize), FirstMark(thousandsSep ? thousandsSep : lc->mon_thousands_sep),
                  FirstMark(decimalPoint ? decimalPoint : lc->mon_decimal_point)};
    PoolString out = LayOut(text, value, intFlag, maxFrac, minInt, minFrac, layout);
    if (!out.empty()) {
        if (value < 0)
            out.insert(out.begin(), '-');
        out.insert(0, OrEmpty(currencySymbol ? currencySymbol : lc->currency_symbol));
    }
    Set(out.data(), int(out.size()));
    return *this;
}

Zu_XString& Zu_XString::SetMaskNumberLoc(const lconv* conv, const Zu_XString& text, double value, int groupFlag,
                                         int intFlag, int maxFrac, int minInt, int minFrac)
{
    if (HasExponent(text))
        return *this = Zu_XString(text);
    if (!conv)
        conv = zu_localeconv();
    Layout layout{groupFlag ? Grouping::FromLconv(conv->grouping) : Grouping(), FirstMark(conv->thousands_sep),
                  FirstMark(conv->decimal_point)};
    PoolString out = LayOut(text, value, intFlag, maxFrac, minInt, minFrac, layout);
    if (value < 0 && !out.empty()) {
        const char* sign = OrEmpty(conv->negative_sign);
        const char* blank = Member(conv->n_sep_by_space) != 0 ? " " : "";
        switch (Member(conv->n_sign_posn)) {
        case 0:
            out = "(" + out + ")";
            break;
        case 1:
        case 3:
            out = PoolString(sign) + blank + out;
            break;
        case 2:
        case 4:
            out = out + blank + sign;
            break;
        default:
            break;
        }
    }
    Set(out.data(), int(out.size()));
    return *this;
}

Zu_XString& Zu_XString::SetMaskCurrencyLoc(const lconv* conv, int international, const Zu_XString& text,
                                           double value, int groupFlag, int intFlag, int maxFrac, int minInt,
                                           int minFrac, const char*, const char*, const char*)
{
    if (HasExponent(text))
        return *this = Zu_XString(text);
    if (!conv)
        conv = zu_localeconv();
    bool negative = value < 0;
    PoolString symbol = OrEmpty(international ? conv->int_curr_symbol : conv->currency_symbol);
    PoolString sign = OrEmpty(negative ? conv->negative_sign : conv->positive_sign);
    int signPosn = Member(negative ? conv->n_sign_posn : conv->p_sign_posn);
    int csPrecedes = Member(negative ? conv->n_cs_precedes : conv->p_cs_precedes);
    int sepBySpace = Member(negative ? conv->n_sep_by_space : conv->p_sep_by_space);
    PoolString blank = sepBySpace != 0 && !international ? " " : "";

    Layout layout{groupFlag ? Grouping::FromLconv(conv->mon_grouping) : Grouping(),
                  FirstMark(conv->mon_thousands_sep), FirstMark(conv->mon_decimal_point)};
    PoolString number;
    if (!(int64_t(minInt) + minFrac == 0 && value == 0)) {
        NumberText t(text);
        PutInteger(number, t, value, intFlag, minInt, layout);
        int fd = Member(international ? conv->int_frac_digits : conv->frac_digits);
        int copied = maxFrac > 0 ? (maxFrac < t.fracCount ? maxFrac : t.fracCount) : 0;
        int padFrac = Clamp(minFrac - t.fracCount, 0, kMaxPad);
        bool written = maxFrac > 0 && (copied > 0 || padFrac > 0);
        // The locale decides the fraction's length, unless it leaves it unspecified.
        if (written && maxFrac > minFrac && fd >= 0 && fd != 127) {
            number += layout.decimalPoint;
            int have = fd < t.fracCount ? fd : t.fracCount;
            number.append(t.fracDigits, size_t(have));
            number.append(size_t(fd - have), '0');
        } else {
            PutFraction(number, t, maxFrac, minFrac, layout.decimalPoint);
        }
    }
    PoolString out;
    if (!number.empty()) {
        const PoolString& n = number;
        if (csPrecedes == 0) {
            switch (signPosn) {
            case 0: out = negative ? "(" + n + blank + symbol + ")" : n + blank + symbol; break;
            case 1: out = sign + n + blank + symbol; break;
            case 2: case 4: out = n + blank + symbol + sign; break;
            case 3: out = n + blank + sign + symbol; break;
            default: out = n; break;
            }
        } else {
            switch (signPosn) {
            case 0: out = negative ? "(" + symbol + blank + n + ")" : symbol + blank + n; break;
            case 1: case 3: out = sign + symbol + blank + n; break;
            case 2: out = symbol + blank + n + sign; break;
            case 4: out = symbol + blank + sign + n; break;
            default: out = n; break;
            }
        }
    }
    Set(out.data(), int(out.size()));
    return *this;
}

Zu_XString& Zu_XString::SetMaskExponent(const Zu_XString&, double value, int digits)
{
    if (digits < 0)
        digits = 7;
    digits = Clamp(digits, 0, kMaxExponentDigits);
    char buf[kMaxExponentDigits + 32];
    int n = std::snprintf(buf, sizeof buf, "%.*e", digits, value);
    Set(buf, n > 0 ? (n < int(sizeof buf) ? n : int(sizeof buf) - 1) : 0);
    return *this;
}

Zu_XString& Zu_XString::SetMaskDate(const Zu_XString& mask, double value)
{
    Zu_DateTime date;
    date.SetDate(value / 86400000.0, 1);
    const char* m = mask.GetDataPtr() ? mask.GetDataPtr() : "";
    int len = mask.GetLength();
    PoolString out;
    for (int i = 0; i < len;) {
        char c = m[i];
        if (c == 0 || !std::strchr("yMdHhms", c)) {
            if (c != 0)
                out += c;
            ++i;
            continue;
        }
        int n = 1;
        while (i + n < len && m[i + n] == c)
            ++n;
        i += n;
        int width = n > kMaxRun ? kMaxRun : n;
        switch (c) {
        case 'y': {
            int year = date.GetYear();
            if (n == 1)
                PutNumber(out, year, 0);
            else if (n == 2)
                PutNumber(out, year % 100, 2);
            else if (n == 3)
                PutNumber(out, year % 1000, 3);
            else
                PutNumber(out, year, width);
            break;
        }
        case 'M':
            if (n <= 2)
                PutNumber(out, date.GetMonth() + 1, n == 2 ? 2 : 0);
            else
                PutName(out, s_monthNames[date.GetMonth()], width, '0');
            break;
        case 'd':
            if (n <= 2)
                PutNumber(out, date.GetDay(), n == 2 ? 2 : 0);
            else
                PutName(out, s_dayNames[date.GetDayOfWeek()], n == 3 ? 3 : 0, ' ');
            break;
        default: {
            int field = c == 'm' ? date.GetMinute() : c == 's' ? date.GetSecond() : date.GetHour();
            if (n <= 2)
                PutNumber(out, field, n == 2 ? 2 : 0);
            break;
        }
        }
    }
    Set(out.data(), int(out.size()));
    return *this;
}

Zu_XString& Zu_XString::SetMaskDateLoc(const lconv*, const Zu_XString& mask, double value)
{
    return SetMaskDate(mask, value);
}
