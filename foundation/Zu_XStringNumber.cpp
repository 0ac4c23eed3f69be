// Zu_XString number text: printf-style formatting, integers, the script's number-to-text form of
// doubles, fixed-point text, and the digit helpers of the fixed-point members.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/Zu_Dtoa.h"
#include "foundation/Zu_Locale.h"
#include "foundation/Zu_XString.h"

namespace {

// Bounded writer over a stack buffer; a write that would not fit sets `full` and is dropped.
struct TextOut {
    char* begin;
    char* p;
    char* end;  // one before the buffer's last byte, kept for the terminator
    bool full = false;

    TextOut(char* buf, size_t size) : begin(buf), p(buf), end(buf + size - 1) {}
    void Put(const char* s, size_t n)
    {
        if (full || n > size_t(end - p)) {
            full = true;
            return;
        }
        std::memcpy(p, s, n);
        p += n;
    }
    void Put(const char* s) { Put(s, std::strlen(s)); }
    void Put(char c) { Put(&c, 1); }
    void Zeros(int n)
    {
        for (int i = 0; i < n; ++i)
            Put('0');
    }
    int Length() const { return int(p - begin); }
};

// The marks of one locale, copied out of the conventions record.
struct Marks {
    char decimalPoint[8] = ".";
    char thousandsSep[8] = "";
    char grouping[8] = "";
    char negativeSign[8] = "-";
};

// Copies a mark up to its end, a byte 127 or the field size.
void CopyMark(char* dst, size_t size, const char* src)
{
    size_t n = 0;
    if (src) {
        while (n + 1 < size && src[n] && src[n] != '\x7f') {
            dst[n] = src[n];
            ++n;
        }
    }
    dst[n] = 0;
}

// Reads the marks of locale with the numeric category switched to it, then puts the category
// back to the code it had. cIsDefault: "C" and "POSIX" (and null) mean the user's default,
// which leaves the conventions record as it is.
Marks ReadMarks(const char* locale, bool cIsDefault)
{
    Zu_XString kept = zu_setlocale(ZU_LC_NUMERIC, nullptr);
    bool toDefault = !locale || (cIsDefault && (std::strcmp(locale, "C") == 0 ||
                                                std::strcmp(locale, "POSIX") == 0));
    zu_setlocale(ZU_LC_NUMERIC, toDefault ? "" : locale);
    const lconv* lc = zu_localeconv();
    Marks m;
    CopyMark(m.decimalPoint, sizeof m.decimalPoint, lc->decimal_point);
    CopyMark(m.thousandsSep, sizeof m.thousandsSep, lc->thousands_sep);
    // Grouping bytes are sizes, not text: copied up to the zero only.
    size_t g = 0;
    for (; lc->grouping && lc->grouping[g] && g + 1 < sizeof m.grouping; ++g)
        m.grouping[g] = lc->grouping[g];
    m.grouping[g] = 0;
    // An empty negative sign (the default conventions) would drop the sign of the value.
    if (lc->negative_sign && lc->negative_sign[0])
        CopyMark(m.negativeSign, sizeof m.negativeSign, lc->negative_sign);
    zu_setlocale(ZU_LC_NUMERIC, kept);
    return m;
}

// Integer digits with the separator after each digit that has a multiple of g digits to its
// right (one group size, repeated); g of 0 or below: none.
void PutEvenGroups(TextOut& out, const char* digits, int n, int g, const char* sep)
{
    size_t sepLen = std::strlen(sep);
    for (int i = 0; i < n; ++i) {
        out.Put(digits[i]);
        int right = n - 1 - i;
        if (g > 0 && sepLen && right > 0 && right % g == 0)
            out.Put(sep, sepLen);
    }
}

// Integer digits grouped by an lconv grouping string: sizes from the right in turn, the end of
// the string repeating the last size, a byte 127 or a negative byte ending the grouping.
void PutLconvGroups(TextOut& out, const char* digits, int n, const char* grouping, const char* sep)
{
    signed char first = static_cast<signed char>(grouping[0]);
    size_t sepLen = std::strlen(sep);
    if (first < 1 || first > 126 || sepLen == 0 || n <= first) {
        out.Put(digits, size_t(n));
        return;
    }
    int cuts[64];  // positions from the left where a separator goes, right to left
    int cutCount = 0;
    int pos = n;
    int size = 0;
    const char* g = grouping;
    while (cutCount < 64) {
        signed char b = static_cast<signed char>(*g);
        if (b != 0) {
            if (b == 127 || b < 0)
                break;
            size = b;
            ++g;
        }
        if (pos - size <= 0)
            break;
        pos -= size;
        cuts[cutCount++] = pos;
    }
    int from = 0;
    for (int c = cutCount - 1; c >= 0; --c) {
        out.Put(digits + from, size_t(cuts[c] - from));
        out.Put(sep, sepLen);
        from = cuts[c];
    }
    out.Put(digits + from, size_t(n - from));
}

// 17 significant digits of |v| (finite, non-zero) into digits[0..16], locale-independent.
void SeventeenDigits(double v, char* digits, int* decpt)
{
    char sci[40];
    std::to_chars_result r = std::to_chars(sci, sci + sizeof sci - 1, std::fabs(v),
                                           std::chars_format::scientific, 16);
    *r.ptr = 0;
    int n = 0;
    const char* p = sci;
    for (; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9' && n < 17)
            digits[n++] = *p;
    }
    while (n < 17)
        digits[n++] = '0';
    digits[17] = 0;
    *decpt = (*p == 'e' ? std::atoi(p + 1) : 0) + 1;
}

// True when 0.digits x 10^decpt reads back to v (locale-independent parsing).
bool NamesValue(const char* digits, int decpt, double v)
{
    char text[48];
    int len = std::snprintf(text, sizeof text, "0.%se%d", digits, decpt);
    if (len <= 0 || len >= int(sizeof text))
        return false;
    double back = 0;
    std::from_chars_result r = std::from_chars(text, text + len, back);
    return r.ec == std::errc() && back == v;
}

}  // namespace

// ---- printf-style formatting ----

const char* Zu_XString::Formatv(const char* format, va_list args)
{
    if (!format) {
        Set("", 0);
        return m_pData;
    }
    va_list measure;
    va_copy(measure, args);
    int len = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (len <= 0)
        len = 1023;
    if (len > Zu_SharedBuffer::kMaxCapacity)
        return m_pData;
    char* buf = static_cast<char*>(ZuMemAlloc(size_t(len) + 1));
    if (!buf)
        return m_pData;
    va_list format2;
    va_copy(format2, args);
    int written = std::vsnprintf(buf, size_t(len) + 1, format, format2);
    va_end(format2);
    if (written < 0)
        written = 0;
    if (written > len)
        written = len;
    buf[written] = 0;
    Set(buf, written);
    ZuMemFree(buf);
    return m_pData;
}

// ---- integers ----

Zu_XString& Zu_XString::Set(int32_t value, const char* locale)
{
    char digits[16];
    int64_t magnitude = value < 0 ? -int64_t(value) : int64_t(value);
    std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, magnitude);
    int n = int(r.ptr - digits);

    char text[128];
    TextOut out(text, sizeof text);
    if (!locale) {
        if (value < 0)
            out.Put('-');
        out.Put(digits, size_t(n));
    } else {
        Marks m = ReadMarks(locale, true);
        if (value < 0)
            out.Put(m.negativeSign);
        PutEvenGroups(out, digits, n, static_cast<signed char>(m.grouping[0]), m.thousandsSep);
    }
    return Set(text, out.Length());
}

Zu_XString& Zu_XString::Set(uint32_t value)
{
    char text[16];
    std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
    return Set(text, int(r.ptr - text));
}

// ---- doubles ----

Zu_XString& Zu_XString::Set(double value, const char* locale)
{
    if (std::isnan(value))
        return Set("NaN", 3);
    if (std::isinf(value))
        return value > 0 ? Set("Infinity", 8) : Set("-Infinity", 9);
    if (value == 0)
        return Set("0", 1);
    // An integral value in the int32 range has its integer digits, ungrouped without a locale.
    if (!locale && value >= -2147483648.0 && value <= 2147483647.0 && value == double(int32_t(value))) {
        char plain[32];
        return Set(plain, ZuPlainIntText(int32_t(value), plain));
    }

    int k = 0, sign = 0;
    char* digits = zu_dtoa(value, 0, &k, &sign);
    if (!digits) {
        char plain[32];  // no block for the digits: the plain form needs none
        return Set(plain, ZuPlainDoubleText(value, plain));
    }
    int n = int(std::strlen(digits));

    Marks m;
    if (locale)
        m = ReadMarks(locale, false);
    else
        m.grouping[0] = 0;  // plain text is never grouped

    char text[384];
    TextOut out(text, sizeof text);
    if (value < 0)
        out.Put('-');
    if (n == 0) {
        out.Put('0');
    } else if (k < -4 || k > 21) {
        out.Put(digits[0]);
        if (n > 1) {
            out.Put(m.decimalPoint);
            out.Put(digits + 1, size_t(n - 1));
        }
        char exponent[16];
        int len = std::snprintf(exponent, sizeof exponent, "e%+d", k - 1);
        out.Put(exponent, size_t(len));
    } else if (k > n) {
        char whole[24];
        std::memcpy(whole, digits, size_t(n));
        std::memset(whole + n, '0', size_t(k - n));
        PutLconvGroups(out, whole, k, m.grouping, m.thousandsSep);
    } else if (k > 0) {
        PutLconvGroups(out, digits, k, m.grouping, m.thousandsSep);
        if (k < n) {
            out.Put(m.decimalPoint);
            out.Put(digits + k, size_t(n - k));
        }
    } else {
        out.Put('0');
        out.Put(m.decimalPoint);
        out.Zeros(-k);
        out.Put(digits, size_t(n));
    }
    zu_freedtoa(digits);
    return Set(text, out.Length());
}

// ---- fixed-point ----

// The fixed-point text of v with f fraction digits, rounded half up on its decimal digits.
// marks null: plain "." and "-", no grouping.
static int FixedText(double v, int f, const Marks* marks, char* text, size_t size)
{
    char digits[349];
    int k = 0, sign = 0;
    int n = DoubleToShortDigits(digits, sizeof digits, v, &k, &sign);
    if (n == 0 || digits[0] == 0)
        n = 0;

    // The digits as a whole part and a fraction, before rounding.
    char whole[32];
    int wholeLen = 0;
    char frac[400];
    int fracLen = 0;
    if (n == 0) {
        whole[wholeLen++] = '0';
    } else if (k > n) {
        std::memcpy(whole, digits, size_t(n));
        std::memset(whole + n, '0', size_t(k - n));
        wholeLen = k;
    } else if (k < 1) {
        whole[wholeLen++] = '0';
        std::memset(frac, '0', size_t(-k));
        std::memcpy(frac - k, digits, size_t(n));
        fracLen = n - k;
    } else {
        std::memcpy(whole, digits, size_t(k));
        wholeLen = k;
        std::memcpy(frac, digits + k, size_t(n - k));
        fracLen = n - k;
    }

    bool carry = false;
    if (fracLen < f) {
        std::memset(frac + fracLen, '0', size_t(f - fracLen));
        fracLen = f;
    } else if (fracLen > f) {
        bool roundUp = frac[f] >= '5';
        fracLen = f;
        if (roundUp) {
            // Whole part and kept fraction as one digit run; the carry walks through both.
            char run[64];
            std::memcpy(run, whole, size_t(wholeLen));
            std::memcpy(run + wholeLen, frac, size_t(fracLen));
            run[wholeLen + fracLen] = 0;
            carry = RoundUpDigits(run, wholeLen + fracLen - 1) != 0;
            std::memcpy(whole, run, size_t(wholeLen));
            std::memcpy(frac, run + wholeLen, size_t(fracLen));
        }
    }
    if (carry) {
        std::memmove(whole + 1, whole, size_t(wholeLen));
        whole[0] = '1';
        ++wholeLen;
    }

    TextOut out(text, size);
    if (sign)
        out.Put(marks ? marks->negativeSign : "-");
    if (marks)
        PutEvenGroups(out, whole, wholeLen, static_cast<signed char>(marks->grouping[0]),
                      marks->thousandsSep);
    else
        out.Put(whole, size_t(wholeLen));
    if (fracLen > 0) {
        out.Put(marks ? marks->decimalPoint : ".");
        out.Put(frac, size_t(fracLen));
    }
    *out.p = 0;
    return out.Length();
}

// The fixed texts that need no digits; false when v is finite and below 1e22 in magnitude.
static bool FixedSpecial(Zu_XString& s, double v)
{
    if (std::isnan(v))
        s.Set("NaN", 3);
    else if (std::isinf(v))
        s.Set(v > 0 ? "Infinity" : "-Infinity", -1);
    else if (v >= 1e22 || v <= -1e22)
        s.Set(v, static_cast<const char*>(nullptr));
    else
        return false;
    return true;
}

Zu_XString& Zu_XString::SetMaskFixed(double value, int fractionDigits)
{
    Set("", 0);
    if (fractionDigits < 0 || fractionDigits > 20 || FixedSpecial(*this, value))
        return *this;
    char text[448];
    int len = FixedText(value, fractionDigits, nullptr, text, sizeof text);
    return Set(text, len);
}

Zu_XString& Zu_XString::SetMaskFixedLocale(double value, int fractionDigits, const char* locale)
{
    Set("", 0);
    if (fractionDigits < 0 || fractionDigits > 20 || FixedSpecial(*this, value))
        return *this;
    Marks m = ReadMarks(locale, true);
    char text[448];
    int len = FixedText(value, fractionDigits, &m, text, sizeof text);
    return Set(text, len);
}

// ---- digit helpers ----

extern "C" int DoubleToShortDigits(char* buf, int size, double v, int* decpt, int* sign)
{
    if (!buf || !decpt || !sign || size < 18 || !std::isfinite(v))
        return 0;
    if (v == 0) {
        std::memset(buf, 0, size_t(size));
        *decpt = 1;
        *sign = 0;
        return 1;
    }
    *sign = std::signbit(v) ? 1 : 0;
    SeventeenDigits(v, buf, decpt);
    int t = (buf[15] - '0') * 10 + (buf[16] - '0');
    int count = 17;
    if (t != 0) {
        // Spacing of the neighbouring doubles in units of the 17th digit, from the next double
        // away from zero (towards zero at the largest finite magnitude, whose next one is infinite).
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        bool last = (bits & 0x7fffffffffffffffULL) == 0x7fefffffffffffffULL;
        bits = last ? bits - 1 : bits + 1;
        double neighbour;
        std::memcpy(&neighbour, &bits, sizeof neighbour);
        char other[18];
        int otherDecpt = 0;
        SeventeenDigits(neighbour, other, &otherDecpt);
        int t2 = (other[15] - '0') * 10 + (other[16] - '0');
        int d = last ? t - t2 : t2 - t;
        if (d < 0)
            d += 100;
        if (t < d)
            t += 100;
        int h = t / 10, r = t % 10, half = d / 2;
        bool roundUp = false, cut = false;
        if (d < 10) {
            if (r > 5 && 10 - r <= half)
                roundUp = true;
            else if (r < 5 && r <= half)
                cut = true;
        } else if (h == 9) {
            roundUp = 10 - r <= half;
            cut = !roundUp;
        } else {
            roundUp = r > half;
            cut = !roundUp;
        }
        if (roundUp || cut) {
            char shorter[18];
            std::memcpy(shorter, buf, 16);
            shorter[16] = 0;
            int shorterDecpt = *decpt;
            if (roundUp && RoundUpDigits(shorter, 15)) {
                shorter[0] = '1';
                std::memset(shorter + 1, '0', 15);
                ++shorterDecpt;
            }
            // The spacing estimate is coarse: 16 digits that name another double keep the 17.
            if (NamesValue(shorter, shorterDecpt, std::fabs(v))) {
                std::memcpy(buf, shorter, 17);
                *decpt = shorterDecpt;
                count = 16;
            }
        }
    }
    while (count > 1 && buf[count - 1] == '0')
        --count;
    buf[count] = 0;
    return count;
}

extern "C" int RoundUpDigits(char* digits, int pos)
{
    if (!digits || pos < 0)
        return 1;
    for (int i = pos; i >= 0; --i) {
        char c = digits[i];
        if (c >= '0' && c <= '8') {
            digits[i] = char(c + 1);
            return 0;
        }
        if (c == '9')
            digits[i] = '0';
    }
    return 1;
}
