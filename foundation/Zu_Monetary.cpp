// Zu_Monetary: amounts as digit strings (a double's shortest digits, a decimal's own), rounded
// half up on the digits, laid out by a parsed conversion and the conventions record, and
// written only where the caller's buffer has room.
#include "foundation/Zu_Monetary.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "foundation/Zu_Dtoa.h"
#include "foundation/Zu_FirstChar.h"
#include "foundation/Zu_Locale.h"

namespace {

using PoolString = std::basic_string<char, std::char_traits<char>, Zu_PoolAllocator<char>>;

// Bounds the numbers read from a format and the fraction digits produced, which limits how much
// text one conversion can ask for. It also keeps ReadNumber's multiplication far from overflowing.
constexpr int kMaxField = 4096;

// An amount without its sign: integer digits ("0" for none) and fraction digits.
struct Amount {
    // Kept apart from the digits, so rounding works on the magnitude: a half moves away from zero
    // for both signs.
    bool negative = false;
    PoolString intDigits;
    PoolString fracDigits;

    // Rounds half up to r fraction digits (a carry reaches the integer part), then pads to r.
    void Round(int r)
    {
        if (int(fracDigits.size()) > r) {
            // The first dropped digit decides alone, and it has to be read before resize removes
            // it.
            bool up = fracDigits[size_t(r)] >= '5';
            fracDigits.resize(size_t(r));
            // The calls run in order and stop at the first that absorbs the carry. 9.995 to two
            // digits: "99" becomes "00", "9" becomes "0", and the inserted '1' gives 10.00. With r
            // = 0 the fraction is empty, so the carry goes straight to the integer part.
            if (up && !CarryInto(fracDigits) && !CarryInto(intDigits))
                intDigits.insert(intDigits.begin(), '1');
        }
        fracDigits.append(size_t(r) - fracDigits.size(), '0');
    }

private:
    // Adds one at the last digit; false when the carry runs off the front.
    static bool CarryInto(PoolString& digits)
    {
        // A 9 turns to 0 and passes the carry left; any other digit takes it and ends the loop. An
        // empty string takes nothing and gives false.
        for (size_t i = digits.size(); i-- > 0;) {
            if (digits[i] != '9') {
                ++digits[i];
                return true;
            }
            digits[i] = '0';
        }
        return false;
    }
};

// Splits the shortest digit string at the decimal point position decpt. Since those digits are
// what gets rounded, 1.005 to two places gives 1.01, although the binary value lies slightly below
// it. Infinities and NaN are refused.
bool AmountOfDouble(double value, Amount& out)
{
    if (!std::isfinite(value))
        return false;
    // Negative zero does not compare below zero, so it is laid out as a positive amount.
    out.negative = value < 0;
    int decpt = 0, sign = 0;
    char* digits = zu_dtoa(std::fabs(value), 0, &decpt, &sign);
    if (!digits)
        return false;
    // Copied first, because the buffer from zu_dtoa is released on the next line.
    PoolString d(digits);
    zu_freedtoa(digits);
    if (d == "0") {
        out.intDigits = "0";
    } else if (decpt <= 0) {
        // The value is below 1, and -decpt zeros stand between the point and the first digit: 0.05
        // has digits "5" and decpt -1, which gives "0" and "05".
        out.intDigits = "0";
        out.fracDigits.assign(size_t(-decpt), '0');
        out.fracDigits += d;
    } else if (size_t(decpt) >= d.size()) {
        // A whole number whose trailing zeros the shortest digits omit: 1500 has digits "15" and
        // decpt 4, so two zeros are appended.
        out.intDigits = d;
        out.intDigits.append(size_t(decpt) - d.size(), '0');
    } else {
        // The point falls inside the digits: 12.5 has digits "125" and decpt 2, which gives "12"
        // and "5".
        out.intDigits = d.substr(0, size_t(decpt));
        out.fracDigits = d.substr(size_t(decpt));
    }
    return true;
}

// Takes the amount from the decimal's own text without going through a double, so no digit is
// changed before Round. Values that are not finite are refused.
bool AmountOfDecimal(const _ZUDECIMAL& value, Amount& out)
{
    Zu_Decimal decimal(&value);
    if (decimal.GetValue().status != ZU_DECIMAL_FINITE)
        return false;
    Zu_XString text = decimal.ToString();
    const char* s = text.GetDataPtr() ? text.GetDataPtr() : "0";
    out.negative = *s == '-';
    if (out.negative)
        ++s;
    const char* point = std::strchr(s, '.');
    out.intDigits.assign(s, point ? size_t(point - s) : std::strlen(s));
    // A text that starts with the point still needs one integer digit.
    if (out.intDigits.empty())
        out.intDigits = "0";
    if (point)
        out.fracDigits = point + 1;
    return true;
}

// The first character of a mark, whole; a no-break space becomes a blank.
PoolString FirstChar(const char* mark)
{
    PoolString c(mark ? mark : "", ZuFirstCharBytes(mark));
    // The two spellings are the UTF-8 bytes and the single byte used by code pages such as
    // Latin-1.
    if (c == "\xC2\xA0" || c == "\xA0")
        return " ";
    return c;
}

// Plain char may be signed or unsigned by platform. Through signed char an unspecified CHAR_MAX
// reads as 127 or -1, which is why callers test for 127 and for negative values.
int Member(char c) { return static_cast<signed char>(c); }

// Separators the grouping puts among n integer digits: sizes from the right, the end of the
// string repeating the last size, 127 or a negative size ending it.
int SeparatorCount(int n, const char* grouping)
{
    int count = 0;
    int pos = n;
    int size = 0;
    for (const char* g = grouping; count < kMaxField;) {
        // At the terminator b is 0 and g stays put, so the last size is used again. Seven digits
        // with the single size 3 cut at 4 and 1, giving two separators.
        int b = g ? Member(*g) : 0;
        if (b != 0) {
            if (b == 127 || b < 0)
                break;
            size = b;
            ++g;
        }
        // A cut at position 0 would put a separator before the first digit, so six digits in
        // threes get one separator. A null or empty grouping ends here with size still 0.
        if (size <= 0 || pos - size <= 0)
            break;
        pos -= size;
        ++count;
    }
    return count;
}

// Repeats SeparatorCount's walk to place the cuts, because sizes run from the right while the text
// is written from the left. "1234567" in threes gets marks at 4 and 1 and becomes "1,234,567".
void PutGrouped(PoolString& out, const PoolString& digits, const char* grouping, const PoolString& sep)
{
    int n = int(digits.size());
    int cuts = SeparatorCount(n, grouping);
    if (cuts == 0 || sep.empty()) {
        out += digits;
        return;
    }
    // Positions from the left where a separator goes, found right to left.
    PoolString marks(size_t(n), '\0');
    int pos = n;
    int size = 0;
    const char* g = grouping;
    for (int c = 0; c < cuts; ++c) {
        // Needs no test for an ending size or a null grouping: cuts counts only the separators
        // found before either would stop the walk.
        int b = Member(*g);
        if (b != 0) {
            size = b;
            ++g;
        }
        pos -= size;
        marks[size_t(pos)] = 1;
    }
    for (int i = 0; i < n; ++i) {
        if (marks[size_t(i)])
            out += sep;
        out += digits[size_t(i)];
    }
}

// The layout rules for one sign. csPrecedes is reduced to 1 (symbol before the digits) or 0.
// signPosn 0 means parentheses, 1 sign first, 2 sign last, 3 sign just before the symbol, 4 just
// after it.
struct Side {
    int csPrecedes;
    int sepBySpace;
    int signPosn;
    PoolString sign;
};

// Formats one amount into text by the parsed conversion and the conventions.
bool FormatAmount(Amount& amount, const _ZU_MON_CONV_INFO& conv, const lconv& lc, PoolString& text)
{
    const int32_t flags = conv.flags;
    const bool international = (flags & ZU_MON_INTERNATIONAL) != 0;
    const bool negative = amount.negative;

    PoolString symbol = international ? (lc.int_curr_symbol ? lc.int_curr_symbol : "")
                                      : (lc.currency_symbol ? lc.currency_symbol : "");
    char symbolBlank = ' ';
    if (international && symbol.size() >= 4 && symbol[3] != 0)
        symbolBlank = symbol[3];

    int leftPrec = conv.leftPrec < 0 ? 0 : conv.leftPrec;
    int rightPrec = conv.rightPrec;
    // A precision absent from the conversion comes from the record, and from 2 when the record
    // leaves it unspecified.
    if (rightPrec < 0) {
        rightPrec = Member(international ? lc.int_frac_digits : lc.frac_digits);
        if (rightPrec == 127 || rightPrec < 0)
            rightPrec = 2;
    }
    // ParseConversion already limits its numbers, but zu_dbltomon and zu_dectomon take a
    // conversion straight from their caller.
    if (rightPrec > kMaxField)
        return false;

    // An empty monetary mark falls back to the numeric one, here and for the thousands separator.
    PoolString point = FirstChar(lc.mon_decimal_point && *lc.mon_decimal_point ? lc.mon_decimal_point
                                                                                : lc.decimal_point);
    PoolString sep = FirstChar(lc.mon_thousands_sep && *lc.mon_thousands_sep ? lc.mon_thousands_sep
                                                                              : lc.thousands_sep);

    auto sideOf = [&](bool neg) {
        Side s;
        s.csPrecedes = Member(neg ? lc.n_cs_precedes : lc.p_cs_precedes) == 1 ? 1 : 0;
        s.sepBySpace = Member(neg ? lc.n_sep_by_space : lc.p_sep_by_space);
        if (s.sepBySpace == 127)
            s.sepBySpace = 0;
        s.signPosn = Member(neg ? lc.n_sign_posn : lc.p_sign_posn);
        // Position 0 stands for both requested parentheses and an unspecified position. The sign
        // string is then not written, and only a negative amount gets the brackets.
        if ((flags & ZU_MON_PARENS) || s.signPosn == 127)
            s.signPosn = 0;
        // An empty sign from the record is kept; "-" stands in only for a null one.
        s.sign = neg ? (lc.negative_sign ? lc.negative_sign : "-") : (lc.positive_sign ? lc.positive_sign : "");
        return s;
    };
    Side own = sideOf(negative);
    // The layout of the opposite sign is needed only to compare prefix lengths below.
    Side other = sideOf(!negative);

    // Blanks that line positive and negative amounts up.
    int alignBlanks = 0;
    if (leftPrec > 0) {
        auto prefix = [&](const Side& s) {
            int n = own.csPrecedes == 1 ? int(symbol.size()) + (s.sepBySpace != 0 ? 1 : 0) : 0;
            if (s.signPosn == 1 || (s.signPosn >= 3 && s.csPrecedes == 1))
                n += int(s.sign.size());
            return n;
        };
        int ownLen = prefix(own), otherLen = prefix(other);
        // The side with the shorter prefix gets the difference as blanks. With "$" in front, "-"
        // as negative sign and an empty positive one, the prefixes are 2 and 1, so a positive
        // amount starts with one blank.
        if (ownLen <= otherLen)
            alignBlanks = otherLen - ownLen;
    }

    const char* grouping = lc.mon_grouping;
    bool grouped = (flags & ZU_MON_GROUP) && grouping && Member(grouping[0]) >= 1 &&
                   Member(grouping[0]) <= 126 && !sep.empty();
    // The left precision counts digits, so the separators a full field would hold are added. With
    // #5 in threes it becomes 6, and "1,234" is padded to the width of "12,345".
    if (grouped)
        leftPrec += SeparatorCount(leftPrec, grouping);

    // Must come before grouping, since a carry can add a digit that needs a separator: 999.995 to
    // two places becomes 1,000.00.
    amount.Round(rightPrec);
    PoolString digits;
    if (grouped)
        PutGrouped(digits, amount.intDigits, grouping, sep);
    else
        digits = amount.intDigits;
    // The fill goes between a leading symbol and the digits. Digits beyond the left precision are
    // kept, not cut.
    if (int(digits.size()) < leftPrec)
        digits.insert(digits.begin(), size_t(leftPrec) - digits.size(), char(conv.fill & 0xFF));
    // With no fraction digits the decimal point is left out too.
    if (rightPrec > 0) {
        digits += point;
        digits += amount.fracDigits;
    }

    const bool showSymbol = (flags & ZU_MON_SYMBOL) != 0;
    PoolString out(size_t(alignBlanks), ' ');
    if (own.signPosn == 0 && negative)
        out += '(';
    // The pieces are appended in their final order, so each sign position has its own place in the
    // two branches, for a symbol before or after the digits.
    if (own.csPrecedes == 1) {
        if (own.signPosn == 1 || own.signPosn == 3)
            out += own.sign;
        if (showSymbol) {
            out += symbol;
            if (own.signPosn == 4) {
                out += own.sign;
                if (own.sepBySpace == 1)
                    out += ' ';
            } else if (own.sepBySpace == 1) {
                out += symbolBlank;
            }
        }
    } else if (own.signPosn == 1) {
        out += own.sign;
    }
    out += digits;
    if (own.csPrecedes == 0) {
        // The blank goes before the sign, so that sign and symbol stay together, as in "1.00 -$";
        // the symbol's own blank is skipped below for this position.
        if (own.signPosn == 3) {
            if (own.sepBySpace == 1)
                out += ' ';
            out += own.sign;
        }
        if (showSymbol) {
            if (own.sepBySpace == 1 && own.signPosn != 3)
                out += symbolBlank;
            out += symbol;
            if (own.signPosn == 4)
                out += own.sign;
        }
    }
    if (own.signPosn == 2)
        out += own.sign;
    else if (own.signPosn == 0 && negative)
        out += ')';

    // The width is a minimum measured in bytes; longer text stays whole, and -1 for no width adds
    // nothing.
    if (conv.width > int(out.size())) {
        size_t pad = size_t(conv.width) - out.size();
        if (flags & ZU_MON_LEFT)
            out.append(pad, ' ');
        else
            out.insert(out.begin(), pad, ' ');
    }
    text = out;
    return true;
}

// The three -1 values mean not given: no minimum width, no left precision, and fraction digits
// from the record.
const _ZU_MON_CONV_INFO kDefaultConv = {0xFF, ' ', -1, -1, -1};

// Copies text into buf when it fits in size bytes; its length, or -1.
int PutAmount(char* buf, unsigned size, const PoolString& text)
{
    // Text may fill the buffer exactly, since no terminator is added here; text that does not fit
    // leaves buf untouched.
    if (!buf || text.size() > size)
        return -1;
    std::memcpy(buf, text.data(), text.size());
    return int(text.size());
}

// One amount by conv (null: every flag) under lc (null: the thread's record), not terminated.
int PutOneAmount(char* buf, unsigned size, Amount& amount, const _ZU_MON_CONV_INFO* conv, const lconv* lc)
{
    PoolString text;
    if (!FormatAmount(amount, conv ? *conv : kDefaultConv, lc ? *lc : *zu_localeconv(), text))
        return -1;
    return PutAmount(buf, size, text);
}

// Digits of a field; -1 with none, -2 beyond kMaxField.
int ReadNumber(const char*& p)
{
    if (*p < '0' || *p > '9')
        return -1;
    int v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p - '0');
        ++p;
        // Checked after each digit, so v never exceeds 40969 before the function gives up. 4096 is
        // accepted and 4097 is not.
        if (v > kMaxField)
            return -2;
    }
    return v;
}

// Parses the conversion after a '%'; false for a bad one.
bool ParseConversion(const char*& p, _ZU_MON_CONV_INFO& conv)
{
    // Defaults for a bare conversion; the flags that follow switch bits on or off, and -1 marks
    // each number as not given.
    conv = {ZU_MON_GROUP | ZU_MON_LOCALESIGN | ZU_MON_SYMBOL, ' ', -1, -1, -1};
    bool plus = false, paren = false;
    // Flags come in any order and may repeat, and the first other character ends them. "=*#6.2n"
    // sets fill '*', left precision 6 and right precision 2, so 1234.5 grouped in threes gives the
    // digits "**1,234.50".
    for (;; ++p) {
        char c = *p;
        if (c == '=') {
            // A '=' at the end of the format has no fill character, and stepping on would pass the
            // terminator.
            if (!p[1])
                return false;
            conv.fill = static_cast<unsigned char>(*++p);
        } else if (c == '^') {
            conv.flags &= ~ZU_MON_GROUP;
        } else if (c == '+') {
            // '+' and '(' exclude each other, so each refuses when the other has been seen,
            // whichever came first.
            if (paren)
                return false;
            plus = true;
            conv.flags |= ZU_MON_LOCALESIGN;
        } else if (c == '(') {
            if (plus)
                return false;
            paren = true;
            conv.flags |= ZU_MON_PARENS;
        } else if (c == '!') {
            conv.flags &= ~ZU_MON_SYMBOL;
        } else if (c == '-') {
            conv.flags |= ZU_MON_LEFT;
        } else {
            break;
        }
    }
    int width = ReadNumber(p);
    // The width is optional, so -1 is kept as none. After '#' or '.' a number is required, and
    // there both negative results fail.
    if (width == -2)
        return false;
    conv.width = width;
    if (*p == '#') {
        ++p;
        conv.leftPrec = ReadNumber(p);
        if (conv.leftPrec < 0)
            return false;
    }
    if (*p == '.') {
        ++p;
        conv.rightPrec = ReadNumber(p);
        if (conv.rightPrec < 0)
            return false;
    }
    if (*p == 'i')
        conv.flags |= ZU_MON_INTERNATIONAL;
    else if (*p != 'n')
        return false;
    ++p;
    return true;
}

// The format walk; next(amount) gives the amount of each conversion.
template <class NEXT>
int Walk(char* buf, unsigned size, const char* format, const lconv& lc, NEXT next)
{
    if (!buf || !format)
        return -1;
    unsigned pos = 0;
    for (const char* p = format; *p;) {
        // "%%" writes one '%' and moves two characters; ordinary text is copied byte by byte.
        if (*p != '%' || p[1] == '%') {
            if (pos >= size)
                return -1;
            buf[pos++] = *p;
            p += *p == '%' ? 2 : 1;
            continue;
        }
        ++p;
        _ZU_MON_CONV_INFO conv;
        // Fresh for each conversion, because formatting rounds the digits in place.
        Amount amount;
        PoolString text;
        // The order matters: the amount is fetched only after the conversion has parsed, so each
        // valid conversion takes exactly one argument, in format order.
        if (!ParseConversion(p, conv) || !next(amount) || !FormatAmount(amount, conv, lc, text))
            return -1;
        int n = PutAmount(buf + pos, size - pos, text);
        if (n < 0)
            return -1;
        pos += unsigned(n);
    }
    // The terminator needs a byte of its own, so text that fills the buffer exactly still fails.
    // After a failure buf may hold the part written so far, without a terminator.
    if (pos >= size)
        return -1;
    buf[pos] = 0;
    return int(pos);
}

// With a code the result refers to scratch, so the caller must keep scratch alive while it
// formats. The thread's locale is not switched.
const lconv& ConvOf(const char* locale, lconv& scratch)
{
    if (!locale)
        return *zu_localeconv();
    ZuLocaleConvOf(locale, &scratch);
    return scratch;
}

}  // namespace

int zu_vstrfmon(char* buf, unsigned size, const char* format, va_list args)
{
    va_list copy;
    // The walk takes its arguments from a copy, which leaves the caller's list where it was.
    va_copy(copy, args);
    int n = Walk(buf, size, format, *zu_localeconv(), [&copy](Amount& a) {
        return AmountOfDouble(va_arg(copy, double), a);
    });
    va_end(copy);
    return n;
}

int zu_strfmon(char* buf, unsigned size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = zu_vstrfmon(buf, size, format, args);
    va_end(args);
    return n;
}

int zu_strfmon_l(char* buf, unsigned size, const char* locale, const char* format, ...)
{
    lconv scratch;
    const lconv& lc = ConvOf(locale, scratch);
    va_list args;
    va_start(args, format);
    // args is captured by reference so that each va_arg moves the same list forward.
    int n = Walk(buf, size, format, lc, [&args](Amount& a) { return AmountOfDouble(va_arg(args, double), a); });
    va_end(args);
    return n;
}

int zu_decfmon(char* buf, unsigned size, const char* format, _ZUDECIMAL value)
{
    return zu_decfmon_l(buf, size, nullptr, format, value);
}

int zu_decfmon_l(char* buf, unsigned size, const char* locale, const char* format, _ZUDECIMAL value)
{
    lconv scratch;
    const lconv& lc = ConvOf(locale, scratch);
    // Every conversion in the format prints this same value, each with its own layout.
    return Walk(buf, size, format, lc, [&value](Amount& a) { return AmountOfDecimal(value, a); });
}

int zu_dbltomon(char* buf, unsigned size, double value, const _ZU_MON_CONV_INFO* conv, const lconv* lc)
{
    Amount amount;
    return AmountOfDouble(value, amount) ? PutOneAmount(buf, size, amount, conv, lc) : -1;
}

int zu_dectomon(char* buf, unsigned size, _ZUDECIMAL value, const _ZU_MON_CONV_INFO* conv, const lconv* lc)
{
    Amount amount;
    return AmountOfDecimal(value, amount) ? PutOneAmount(buf, size, amount, conv, lc) : -1;
}

// Raises x to n by repeated squaring: n = 13 is binary 1101, so x, x^4 and x^8 are multiplied. n =
// 0 gives 1 for any x.
double zu_pow10i(double x, int n)
{
    // Negated as unsigned, because the magnitude of the smallest int does not fit in an int.
    unsigned long long e = n < 0 ? 0ull - (unsigned long long)(long long)n : (unsigned long long)n;
    double result = 1.0;
    for (double base = x; e; e >>= 1, base *= base) {
        if (e & 1)
            result *= base;
    }
    return n < 0 ? 1.0 / result : result;
}
