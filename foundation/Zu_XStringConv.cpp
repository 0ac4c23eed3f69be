// Zu_XString: numbers and truth values read from text, quoting, XML and URL escapes, base64
// decoding, and the regular-expression members (through Zu_Regex).
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "foundation/Zu_Buffer.h"
#include "foundation/Zu_HexDigit.h"
#include "foundation/Zu_Regex.h"
#include "foundation/Zu_StrUtil.h"
#include "foundation/Zu_Utf8.h"
#include "foundation/Zu_XString.h"
#include "platform/Zu_Locale.h"
#include "object/Zu_TypedArray.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Narrower than the isspace that skips leading blanks: vertical tab and form feed pass in front of
// a number but not behind it, because OnlyBlanks uses this test for the tail.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// True when only blanks remain from p to the end of the text.
bool OnlyBlanks(const char* p)
{
    while (IsBlank(*p))
        ++p;
    return *p == 0;
}

// Base 0 as the number texts use it: "0x" or "0X" (after blanks and a sign) gives 16, any
// other text 10, so leading zeros are decimal digits, not an octal prefix.
int NumberBase(const char* text, int base)
{
    // An explicit base is passed on untouched, so prefix detection happens only for base 0.
    if (base != 0)
        return base;
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    if (*text == '+' || *text == '-')
        ++text;
    // The second byte is read only after a '0' matched, so a one-byte text never leads past its
    // terminator. "-0x10" gives 16 here, since the sign was skipped; "010" gives 10.
    return text[0] == '0' && (text[1] == 'x' || text[1] == 'X') ? 16 : 10;
}

// strtol with a 32-bit long: out-of-range values saturate.
int32_t Strtol32(const char* text, char** end, int base)
{
    base = NumberBase(text, base);
    errno = 0;
    // Reading in 64 bits lets the clamp below see the excess: "3000000000" arrives whole and
    // returns INT32_MAX. Text beyond 64 bits is already saturated by strtoll and lands on the same
    // limits. With no digits, end equals text, which is how callers tell "nothing read" from a
    // real 0.
    long long v = std::strtoll(text, end, base);
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return int32_t(v);
}

// strtoul with a 32-bit unsigned long: a minus sign negates modulo 2^32, a magnitude
// beyond 32 bits saturates.
uint32_t Strtoul32(const char* text, char** end, int base)
{
    base = NumberBase(text, base);
    errno = 0;
    unsigned long long v = std::strtoull(text, end, base);
    // This has to come before the sign is looked at. On overflow strtoull returns its maximum even
    // for negative text, and negating that gives a magnitude of 1, which would pass the 32-bit
    // check.
    if (errno == ERANGE)
        return UINT32_MAX;
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    // strtoull negates modulo 2^64, so the magnitude is recovered before it is compared. "-1"
    // arrives as 2^64-1, has magnitude 1 and returns 4294967295; "-4294967297" has a magnitude
    // beyond 32 bits and returns UINT32_MAX.
    unsigned long long magnitude = *p == '-' ? 0ULL - v : v;
    if (magnitude > UINT32_MAX)
        return UINT32_MAX;
    return uint32_t(v);
}

// strtod limited to decimal text, as the 32-bit runtime reads it: hex
// floats, "inf" and "nan" are not numbers here (the word forms are matched separately).
double DecimalStrtod(const char* text, char** end)
{
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    if (*p == '+' || *p == '-')
        ++p;
    bool digit = *p >= '0' && *p <= '9';
    // A number needs a digit, or a point with a digit after it: ".5" is read, "." and "inf" are
    // not. Setting end to the start of the text tells the caller that nothing was read.
    if (!digit && !(*p == '.' && p[1] >= '0' && p[1] <= '9')) {
        *end = const_cast<char*>(text);
        return 0.0;
    }
    // "0x1F" counts as a 0 followed by "x1F", so callers that want the whole text reject it, while
    // a caller with prefix set accepts the 0.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        *end = const_cast<char*>(p + 1);  // just the zero
        return 0.0;
    }
    return ZuOsStrtodC(text, end);
}

// d truncated towards zero through a 64-bit integer, low 32 bits as signed; 0 when d has no
// 64-bit value (NaN, infinities, magnitudes from 2^63).
int32_t TruncLow32(double d)
{
    // Written as a negated range so that NaN, for which both comparisons are false, also returns
    // 0. Converting a value outside the int64 range would be undefined behaviour.
    if (!(d > -9223372036854775808.0 && d < 9223372036854775808.0))
        return 0;
    // The cast to int64 drops the fraction, and the unsigned steps then keep the low 32 bits:
    // 4294967297.0 gives 1, 3000000000.0 gives -1294967296 and -1.5 gives -1.
    return int32_t(uint32_t(uint64_t(int64_t(d))));
}

// "true", "false", "Infinity", "-Infinity", compared exactly over the whole text; NaN otherwise.
double WordForm(const char* text)
{
    if (std::strcmp(text, "true") == 0)
        return 1.0;
    if (std::strcmp(text, "false") == 0)
        return 0.0;
    if (std::strcmp(text, "Infinity") == 0)
        return kInf;
    if (std::strcmp(text, "-Infinity") == 0)
        return -kInf;
    return kNaN;
}

// Length 3 or more, "0" then x or X: read as a hexadecimal integer.
bool LooksPrefixed(const char* text, int len)
{
    return len >= 3 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

// Looks no further than the first digit, so "- 5abc" passes. Only spaces are skipped, on both
// sides of the sign, and ".5" fails for want of a leading digit.
bool StartsAsNumber(const char* p)
{
    while (*p == ' ')
        ++p;
    if (*p == '+' || *p == '-')
        ++p;
    while (*p == ' ')
        ++p;
    return *p >= '0' && *p <= '9';
}

// atoi over n bytes that need not be terminated: blanks, a sign, digits; saturates at the int32
// range as the runtime's conversion does.
int32_t AtoiWithin(const char* p, int n)
{
    int i = 0;
    while (i < n && std::isspace(static_cast<unsigned char>(p[i])))
        ++i;
    bool negative = false;
    if (i < n && (p[i] == '+' || p[i] == '-'))
        negative = p[i++] == '-';
    int64_t v = 0;
    for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i) {
        // Once v is past 2^31 further digits are consumed but not added, so v stays far inside 64
        // bits. The limit is one above INT32_MAX because the sign is applied later and -2147483648
        // must come out exact.
        if (v <= int64_t(INT32_MAX) + 1)
            v = v * 10 + (p[i] - '0');
    }
    if (negative)
        v = -v;
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}

// ToInt32 and ToUInt32: the integer reading when only blanks follow it, else the low 32 bits of
// the decimal reading when it ends the text (or prefix is set), else 1 for "true" and 0.
template <typename T>
T TextToInteger32(const char* text, T (*parse)(const char*, char**, int), int base, int prefix)
{
    // Tries the integer reading first, then the decimal one. "12.7" stops the first at the point,
    // so the second reads 12.7 and gives 12; "1e3" gives 1000 the same way. "12abc" gives 12 with
    // prefix set and 0 without.
    char* end = nullptr;
    T v = parse(text, &end, base);
    if (end != text && OnlyBlanks(end))
        return v;
    double d = DecimalStrtod(text, &end);
    // For the unsigned form the signed result wraps: "-1.5" truncates to -1 and becomes
    // 4294967295.
    T i = T(TruncLow32(d));
    // With prefix set the function always returns here, with 0 when no number was read, so the
    // word "true" counts as 1 only when prefix is 0.
    if (*end == 0 || prefix != 0 || (end != text && OnlyBlanks(end)))
        return i;
    return std::strcmp(text, "true") == 0 ? 1 : 0;
}

// The len bytes of text between two quote bytes; a quote inside is doubled, or with backslash
// set, a quote or backslash gets a backslash in front.
Zu_XString QuoteText(const char* text, int len, char quote, bool backslash)
{
    auto escaped = [quote, backslash](char c) { return c == quote || (backslash && c == '\\'); };
    // Counted in 64 bits, because a text made of quotes doubles and could pass the int range
    // before the capacity check. The text a"b with doubled quotes needs 2 + 3 + 1 = 6 bytes.
    int64_t size = 2 + int64_t(len);
    for (int i = 0; i < len; ++i)
        size += escaped(text[i]);
    Zu_XString result;
    // A result too large for a block comes back empty rather than cut short; a failed allocation
    // does the same.
    if (size > Zu_SharedBuffer::kMaxCapacity)
        return result;
    char* out = result.AllocDataBuffer(int(size));
    if (!out)
        return result;
    const char escape = backslash ? '\\' : quote;
    *out++ = quote;
    for (int i = 0; i < len; ++i) {
        if (escaped(text[i]))
            *out++ = escape;
        *out++ = text[i];
    }
    *out = quote;
    return result;
}

// Appends n bytes to s (an empty piece appends nothing).
void AppendPiece(Zu_XString& s, const char* bytes, int n)
{
    if (n > 0)
        s.Insert(s.GetLength(), bytes, n);
}

}  // namespace

// ---- numbers and truth values ----

int Zu_XString::IsCompatibleToInteger() const
{
    return !IsEmpty() && StartsAsNumber(m_pData) ? 1 : 0;
}

int Zu_XString::IsCompatibleToDouble() const
{
    return IsCompatibleToInteger();
}

int Zu_XString::IsCompatibleToDecimal() const
{
    return IsCompatibleToInteger();
}

int Zu_XString::IsCompatibleToDateTime() const
{
    // Only the very first byte counts: unlike the numeric tests, a leading space or sign makes
    // this 0.
    return !IsEmpty() && m_pData[0] >= '0' && m_pData[0] <= '9' ? 1 : 0;
}

int32_t Zu_XString::ToInt32(int base, int prefix) const
{
    return IsEmpty() ? 0 : TextToInteger32<int32_t>(m_pData, Strtol32, base, prefix);
}

uint32_t Zu_XString::ToUInt32(int base, int prefix) const
{
    return IsEmpty() ? 0 : TextToInteger32<uint32_t>(m_pData, Strtoul32, base, prefix);
}

double Zu_XString::ToDouble(int base, int prefix) const
{
    if (IsEmpty())
        return 0.0;
    const int len = GetLength();
    // Any base other than 0 and 10, or a "0x" start with base 0, is read as a 32-bit integer. It
    // saturates before it becomes a double, so "0xFFFFFFFF" gives 2147483647.
    bool integer = (base != 0 && base != 10) || (base == 0 && LooksPrefixed(m_pData, len));
    char* end = nullptr;
    double value = integer ? double(Strtol32(m_pData, &end, base)) : DecimalStrtod(m_pData, &end);
    bool read = end != m_pData;
    if (*end == 0 && read)
        return value;
    // With prefix set, any number at the start is enough; otherwise only blanks may follow it.
    // "12abc" gives 12 in the first case and NaN in the second.
    if (prefix == 0 ? (read && OnlyBlanks(end)) : read)
        return value;
    // The words are tried only for a full-text decimal reading. With prefix set, or in an integer
    // base, "true" gives NaN instead of 1.
    return prefix == 0 && !integer ? WordForm(m_pData) : kNaN;
}

double Zu_XString::ConvToDouble(int base) const
{
    if (IsEmpty())
        return 0.0;
    bool integer = (base != 0 && base != 10) || (base == 0 && LooksPrefixed(m_pData, GetLength()));
    char* end = nullptr;
    double value = integer ? double(Strtol32(m_pData, &end, base)) : DecimalStrtod(m_pData, &end);
    return end != m_pData && OnlyBlanks(end) ? value : kNaN;
}

// Has no decimal fallback, so "12.7" gives 0 here where ToInt32 gives 12. A result of 0 can
// therefore mean zero, empty or unreadable.
int32_t Zu_XString::ConvToInt32(int base) const
{
    if (IsEmpty())
        return 0;
    char* end = nullptr;
    int32_t v = Strtol32(m_pData, &end, base);
    return end != m_pData && OnlyBlanks(end) ? v : 0;
}

// Returns a whole number in the int32 range, an infinity or NaN. Decimals go through TruncLow32,
// so "12.9" gives 12 and "4294967296" wraps to 0; prefixed hexadecimal saturates instead.
double Zu_XString::ToIntDouble() const
{
    if (IsEmpty())
        return 0.0;
    char* end = nullptr;
    if (LooksPrefixed(m_pData, GetLength())) {
        int32_t v = Strtol32(m_pData, &end, 0);
        return end != m_pData && OnlyBlanks(end) ? double(v) : kNaN;
    }
    double d = DecimalStrtod(m_pData, &end);
    if (end != m_pData && OnlyBlanks(end))
        return double(TruncLow32(d));
    return WordForm(m_pData);
}

int Zu_XString::ToBoolean() const
{
    // The infinities must be caught before the numeric test, because ToIntDouble returns them as
    // non-zero values that would count as true.
    if (!IsEmpty() && (std::strcmp(m_pData, "false") == 0 || std::strcmp(m_pData, "Infinity") == 0 ||
                       std::strcmp(m_pData, "-Infinity") == 0))
        return 0;
    // Truth follows the truncated value, so "0.5" is 0. Text that is no number gives NaN, which is
    // unequal to 0.0, so "abc" is 1; empty text reads as 0.0 and is 0.
    return ToIntDouble() == 0.0 ? 0 : 1;
}

Zu_XString Zu_XString::FromBoolean(int b)
{
    return Zu_XString(b ? "true" : "false", -1);
}

Zu_XString Zu_XString::FromInteger(int32_t v)
{
    Zu_XString s;
    s.Set(v, nullptr);
    return s;
}

Zu_XString Zu_XString::FromDouble(double v)
{
    Zu_XString s;
    s.Set(v, nullptr);
    return s;
}

const char* Zu_XString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Formatv(format, args);
    va_end(args);
    return *this;
}

// ---- quoting ----

Zu_XString Zu_XString::SingleQuoteStr(char q) const
{
    // Every q other than the single quote selects the double quote. Inner quotes are doubled and
    // backslashes stay as they are, so it's becomes 'it''s'.
    return QuoteText(m_pData, GetLength(), q == '\'' ? '\'' : '"', false);
}

Zu_XString Zu_XString::QuoteStr(char q) const
{
    return QuoteText(m_pData, GetLength(), q == '\'' ? '\'' : '"', true);
}

namespace {

// The UTF-16 unit of backslash-u and four hexadecimal digits at s[i] (i + 5 < len), or -1.
int UnicodeEscapeAt(const char* s, int i, int len)
{
    // The length test comes first and covers all six bytes, so the digit loop needs no bound of
    // its own. The -1 cannot be mistaken for a unit, which lies in 0 to 0xFFFF.
    if (i + 5 >= len || s[i] != '\\' || s[i + 1] != 'u')
        return -1;
    int unit = 0;
    for (int k = i + 2; k < i + 6; ++k) {
        const int digit = ZuHexValue(s[k]);
        if (digit < 0)
            return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

// Writes code point cp (below 0x110000, no surrogate) as UTF-8; the byte count.
int PutCodePoint(char* out, uint32_t cp)
{
    // The caller provides room for up to four bytes; no terminator is written. Code point 0xE9
    // takes the two-byte branch and becomes 0xC3 0xA9.
    if (cp < 0x80) {
        out[0] = char(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = char(0xC0 | (cp >> 6));
        out[1] = char(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = char(0xE0 | (cp >> 12));
        out[1] = char(0x80 | ((cp >> 6) & 0x3F));
        out[2] = char(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (cp >> 18));
    out[1] = char(0x80 | ((cp >> 12) & 0x3F));
    out[2] = char(0x80 | ((cp >> 6) & 0x3F));
    out[3] = char(0x80 | (cp & 0x3F));
    return 4;
}

}  // namespace

Zu_XString Zu_XString::UnQuoteStr(bool unicodeEscapes) const
{
    // Text that does not open with a quote is returned unchanged, whereas an opened but unclosed
    // text gives an empty string further down.
    if (IsEmpty() || (m_pData[0] != '"' && m_pData[0] != '\''))
        return *this;
    const char quote = m_pData[0];
    const int len = GetLength();
    const char* s = m_pData;
    Zu_XString result;
    char* out = result.AllocDataBuffer(len);  // the text only shrinks
    if (!out)
        return Zu_XString();
    int w = 0;
    bool closed = false;
    int i = 1;
    while (i < len) {
        // The closing quote counts only in the last position, so an unescaped quote further in is
        // copied as text. When an escape swallows the last byte, i reaches len without passing
        // here and the text stays unclosed; a lone quote never enters the loop and ends the same
        // way.
        if (i == len - 1) {  // the last byte, reached as a byte of its own
            closed = s[i] == quote;
            break;
        }
        char c = s[i];
        if (c != '\\') {
            out[w++] = c;
            ++i;
            continue;
        }
        char e = s[i + 1];  // i + 1 < len here
        switch (e) {
        // A backslash before a line break joins the lines: both bytes vanish, and a carriage
        // return with its line feed counts as one break.
        case '\n': i += 2; continue;
        case '\r':
            i += 2;
            if (i < len && s[i] == '\n')
                ++i;
            continue;
        case '"': case '\'': case '\\': out[w++] = e; i += 2; continue;
        case 'a': out[w++] = 7; i += 2; continue;
        case 'b': out[w++] = 8; i += 2; continue;
        case 'f': out[w++] = 12; i += 2; continue;
        case 'n': out[w++] = 10; i += 2; continue;
        case 'r': out[w++] = 13; i += 2; continue;
        case 't': out[w++] = 9; i += 2; continue;
        case 'v': out[w++] = 11; i += 2; continue;
        default: break;
        }
        // Takes one to three octal digits: backslash-101 gives 65. Three digits can reach 511, so
        // the mask below keeps the low byte.
        if (e >= '0' && e <= '7') {
            int value = 0;
            int k = i + 1;
            for (int digits = 0; digits < 3 && k < len && s[k] >= '0' && s[k] <= '7'; ++digits, ++k)
                value = value * 8 + (s[k] - '0');
            out[w++] = char(value & 0xFF);
            i = k;
            continue;
        }
        if (e == 'u' && unicodeEscapes) {
            // A malformed escape returns -1 and falls through to the last step, which drops the
            // backslash and lets the "u" be copied as an ordinary letter.
            const int unit = UnicodeEscapeAt(s, i, len);
            if (unit >= 0) {
                // Six bytes give at most three, a pair of twelve four: the text still shrinks.
                uint32_t cp = uint32_t(unit);
                i += 6;
                // A high half needs a low half right behind it: D83D and DE00 give 0x10000 + (0x3D
                // << 10) + 0x200 = 0x1F600. When the next escape is no low half it is left in
                // place and read by itself in the next round.
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    const int low = UnicodeEscapeAt(s, i, len);
                    if (low >= 0xDC00 && low <= 0xDFFF) {
                        cp = 0x10000 + ((cp - 0xD800) << 10) + uint32_t(low - 0xDC00);
                        i += 6;
                    } else {
                        // A half on its own has no UTF-8 form and PutCodePoint must not get one,
                        // so the replacement character stands in.
                        cp = 0xFFFD;
                    }
                } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                    cp = 0xFFFD;
                }
                w += PutCodePoint(out + w, cp);
                continue;
            }
        }
        // Needs exactly two hexadecimal digits: backslash-x41 gives 65. With fewer, only the
        // backslash goes and the "x" remains in the text.
        if (e == 'x' && i + 3 < len && ZuHexValue(s[i + 2]) >= 0 && ZuHexValue(s[i + 3]) >= 0) {
            out[w++] = char(ZuHexValue(s[i + 2]) * 16 + ZuHexValue(s[i + 3]));
            i += 4;
            continue;
        }
        ++i;  // an unknown escape drops the backslash alone
    }
    if (!closed)
        return Zu_XString();
    result.GetBuffer(w, -1);
    result.UpdateLength();  // ends at the first zero byte; null when empty
    return result;
}

// ---- XML ----

namespace {

// Null means the byte is copied as it is. Tab, line breaks and space become numeric references,
// which keeps them apart from literal white space that an XML reader may normalise.
const char* XmlEntity(char c)
{
    switch (c) {
    case '\t': return "&#9;";
    case '\n': return "&#10;";
    case '\r': return "&#13;";
    case ' ': return "&#32;";
    case '"': return "&quot;";
    case '&': return "&amp;";
    case '\'': return "&apos;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    default: return nullptr;
    }
}

// size counts the name with its semicolon but without the ampersand, so the decoder steps over 1 +
// size bytes, and a name lacking the semicolon does not match.
struct NamedEntity { const char* name; int size; char c; };
const NamedEntity kNamedEntities[] = {
    {"lt;", 3, '<'}, {"gt;", 3, '>'}, {"amp;", 4, '&'}, {"quot;", 5, '"'}, {"apos;", 5, '\''},
};

}  // namespace

Zu_XString Zu_XString::EncodeXml() const
{
    const int len = GetLength();
    int64_t size = 0;
    bool any = false;
    // The first pass measures, the second writes into a block of exactly that size. Both must take
    // their decision from XmlEntity, or the writing would miss the end of the block. "a<b"
    // measures 1 + 4 + 1 = 6.
    for (int i = 0; i < len; ++i) {
        const char* entity = XmlEntity(m_pData[i]);
        size += entity ? int64_t(std::strlen(entity)) : 1;
        any = any || entity;
    }
    if (!any)
        return *this;
    Zu_XString result;
    if (size > Zu_SharedBuffer::kMaxCapacity)
        return result;
    char* out = result.AllocDataBuffer(int(size));
    if (!out)
        return result;
    for (int i = 0; i < len; ++i) {
        const char* entity = XmlEntity(m_pData[i]);
        if (entity) {
            size_t n = std::strlen(entity);
            std::memcpy(out, entity, n);
            out += n;
        } else {
            *out++ = m_pData[i];
        }
    }
    return result;
}

Zu_XString Zu_XString::DecodeXml() const
{
    if (IsEmpty() || !std::memchr(m_pData, '&', size_t(GetLength())))
        return *this;
    Zu_XString result;
    result.DecodeXml(m_pData, GetLength());
    return result;
}

int Zu_XString::DecodeXml(const char* text, int n)
{
    Zu_XString hold(*this);  // text may lie in the own block: keep it alive
    Empty();
    if (n <= 0 || !text)
        return 1;
    // Every reference is at least as long as its UTF-8 form, so n bytes suffice.
    char* out = AllocDataBuffer(n);
    if (!out)
        return 1;
    int w = 0;
    int ok = 1;
    for (int i = 0; i < n;) {
        if (text[i] != '&') {
            out[w++] = text[i++];
            continue;
        }
        bool named = false;
        for (const NamedEntity& e : kNamedEntities) {
            // n - i - 1 bytes remain behind the ampersand; checking them first keeps the
            // comparison inside text, which need not be terminated.
            if (n - i - 1 >= e.size && zu_nullstrnicmp(text + i + 1, e.name, unsigned(e.size)) == 0) {
                out[w++] = e.c;
                i += 1 + e.size;
                named = true;
                break;
            }
        }
        if (named)
            continue;
        // Reached for every ampersand that starts none of the five names. The return value is then
        // 0 even when the numeric reference below is decoded, so 1 means that named references
        // alone occurred, or none at all.
        ok = 0;
        // Finding '#' at i + 1 proves that i + 2 is at most n, so the length given to memchr
        // cannot be negative.
        const void* semi = i + 1 < n && text[i + 1] == '#'
                               ? std::memchr(text + i + 2, ';', size_t(n - i - 2))
                               : nullptr;
        if (!semi) {
            out[w++] = text[i++];  // not a reference: the "&" is copied
            continue;
        }
        const int close = int(static_cast<const char*>(semi) - text);
        unsigned value = 0;
        int at = i + 2;
        if (at < close && (text[at] == 'x' || text[at] == 'X')) {
            // Masking at each step keeps the low 16 bits, one UTF-16 unit, however many digits
            // follow, so the shift never loses track. "&#x41;" gives 0x41.
            for (++at; at < close && ZuHexValue(text[at]) >= 0; ++at)
                value = ((value << 4) | unsigned(ZuHexValue(text[at]))) & 0xFFFF;
        } else {
            // The digits end at a semicolon and not at a zero byte, hence the bounded reader. With
            // no digits at all the value is 0, which later ends the text.
            value = unsigned(AtoiWithin(text + at, close - at)) & 0xFFFF;
        }
        char form[4];
        int size = ZuWChar2XChar(zu_wchar(value), form);
        std::memcpy(out + w, form, size_t(size));
        w += size;
        i = close + 1;
    }
    GetBuffer(w, -1);
    UpdateLength();  // a reference to 0 ends the text; null when empty
    return ok;
}

// ---- URL ----

namespace {

// Tests ASCII ranges directly, so neither the locale nor bytes from 0x80 up can change what gets
// escaped.
bool IsAlnum(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool UrlKeeps(unsigned char c, int component)
{
    // strchr also finds the terminator of its list, so a zero byte enters this branch, and the
    // return turns it away.
    if (IsAlnum(c) || std::strchr("!'()*-._~", c))
        return c != 0;
    // These separators stay when a whole address is encoded (component 0) and are escaped inside a
    // component: "a&b" then becomes "a%26b".
    if (c != 0 && std::strchr("$&+,/:;=?@", c))
        return component == 0;
    return c == '#' && component == 0;
}

bool EscapeKeeps(unsigned char c)
{
    return IsAlnum(c) || (c != 0 && std::strchr("*+-./@_", c));
}

}  // namespace

Zu_XString Zu_XString::EncodeUrl(int component) const
{
    const int len = GetLength();
    const unsigned char* s = reinterpret_cast<const unsigned char*>(m_pData);
    int64_t size = 0;
    for (int i = 0; i < len; ++i)
        size += UrlKeeps(s[i], component) ? 1 : 3;
    // A byte counts as 1 or 3, so a total equal to len proves that nothing needs escaping. Bytes
    // of a UTF-8 character are escaped one by one, so a two-byte character takes six.
    if (size == len)
        return *this;
    Zu_XString result;
    if (size > Zu_SharedBuffer::kMaxCapacity)
        return result;
    char* out = result.AllocDataBuffer(int(size));
    if (!out)
        return result;
    for (int i = 0; i < len; ++i) {
        if (UrlKeeps(s[i], component)) {
            *out++ = char(s[i]);
        } else {
            *out++ = '%';
            *out++ = kZuHexDigits[s[i] >> 4];
            *out++ = kZuHexDigits[s[i] & 15];
        }
    }
    return result;
}

Zu_XString Zu_XString::EscapeUrl() const
{
    const int len = GetLength();
    const unsigned char* s = reinterpret_cast<const unsigned char*>(m_pData);
    int64_t size = 0;
    bool any = false;
    for (int i = 0; i < len;) {
        // A character outside ASCII becomes one six-byte "%u" escape, unlike EncodeUrl, which
        // escapes its bytes separately. The step over the lead byte must be the same in the
        // writing loop, or the measured size would no longer fit.
        if (s[i] >= 0x80) {
            size += 6;
            i += s[i] < 0xE0 && s[i] >= 0xC0 ? 2 : 3;
            any = true;
        } else {
            bool keep = EscapeKeeps(s[i]);
            size += keep ? 1 : 3;
            any = any || !keep;
            ++i;
        }
    }
    if (!any)
        return *this;
    Zu_XString result;
    if (size > Zu_SharedBuffer::kMaxCapacity)
        return result;
    char* out = result.AllocDataBuffer(int(size));
    if (!out)
        return result;
    char* start = out;
    for (int i = 0; i < len;) {
        unsigned char c = s[i];
        if (c >= 0x80) {
            // The value reads up to the terminator only, so a character cut by the end is safe.
            zu_wchar unit = ZuXChar2WChar(m_pData + i);
            *out++ = '%';
            *out++ = 'u';
            // Writes four digits from the highest nibble down: unit 0x20AC gives 2, 0, A, C.
            for (int shift = 12; shift >= 0; shift -= 4)
                *out++ = kZuHexDigits[(unit >> shift) & 15];
            i += c < 0xE0 && c >= 0xC0 ? 2 : 3;
        } else if (EscapeKeeps(c)) {
            *out++ = char(c);
            ++i;
        } else {
            *out++ = '%';
            *out++ = kZuHexDigits[c >> 4];
            *out++ = kZuHexDigits[c & 15];
            ++i;
        }
    }
    result.GetBuffer(int(out - start), -1);
    return result;
}

// The status of the decoding is dropped, so a caller of this form cannot tell a bad escape from a
// complete text; the other overload returns it.
Zu_XString Zu_XString::DecodeUrl(int flag) const
{
    Zu_XString result;
    result.DecodeUrl(m_pData, GetLength(), flag);
    return result;
}

int Zu_XString::DecodeUrl(const char* text, int n, int flag)
{
    (void)flag;
    Zu_XString hold(*this);  // text may lie in the own block
    Empty();
    if (n <= 0 || !text)
        return 1;
    char* out = AllocDataBuffer(n);  // every escape is longer than what it gives
    if (!out)
        return 1;
    int w = 0;
    int ok = 1;
    for (int i = 0; i < n;) {
        // Only the percent sign is special: a plus is copied as a plus and does not become a
        // space.
        if (text[i] != '%') {
            out[w++] = text[i++];
            continue;
        }
        // The "%u" form cannot clash with the two-digit form, as "u" is no hexadecimal digit. When
        // its four digits are incomplete, the test below fails too and decoding stops.
        if (i + 5 < n && text[i + 1] == 'u' && ZuHexValue(text[i + 2]) >= 0 &&
            ZuHexValue(text[i + 3]) >= 0 && ZuHexValue(text[i + 4]) >= 0 && ZuHexValue(text[i + 5]) >= 0) {
            unsigned unit = 0;
            for (int k = 2; k <= 5; ++k)
                unit = (unit << 4) | unsigned(ZuHexValue(text[i + k]));
            char form[4];
            int size = ZuWChar2XChar(zu_wchar(unit), form);
            std::memcpy(out + w, form, size_t(size));
            w += size;
            i += 6;
            continue;
        }
        // Yields raw bytes without looking at characters: "%C3%A9" puts the two bytes of one UTF-8
        // character side by side.
        if (i + 2 < n && ZuHexValue(text[i + 1]) >= 0 && ZuHexValue(text[i + 2]) >= 0) {
            out[w++] = char(ZuHexValue(text[i + 1]) * 16 + ZuHexValue(text[i + 2]));
            i += 3;
            continue;
        }
        ok = 0;  // a bad escape ends the decoding; what came before it is kept
        break;
    }
    GetBuffer(w, -1);
    // A zero byte from "%00" ends the text here, so the final length can be less than w.
    UpdateLength();
    return ok;
}

// ---- base64 ----

Zu_Buffer Zu_XString::DecodeBase64() const
{
    Zu_Buffer buffer;
    if (!IsEmpty())
        buffer.DecodeBase64(m_pData, GetLength());
    return buffer;
}

// ---- regular expressions ----

namespace {

// The error values of the last compile, per thread (a process-wide copy would be a data race).
thread_local int t_regexErrorCode = 0;
thread_local int t_regexErrorOffset = 0;
thread_local const char* t_regexErrorMsg = nullptr;

constexpr int kCompileBase = ZU_REGEX_NEWLINE_ANY;           // UTF-8 mode is the gate's own
// The replacement loop advances only by moving to the end of the last match and has no step for an
// empty one. It relies on NOTEMPTY to make progress.
constexpr int kExecBase = ZU_REGEX_NEWLINE_ANY | ZU_REGEX_NOTEMPTY;

// Match and both Replace forms run this before compiling, so the values describe the latest such
// call on the thread. A search that merely finds nothing leaves them cleared.
void ResetRegexErrors()
{
    t_regexErrorCode = 0;
    t_regexErrorOffset = 0;
    t_regexErrorMsg = nullptr;
}

void KeepCompileError(const Zu_Regex& re)
{
    t_regexErrorCode = re.GetErrorCode();
    t_regexErrorOffset = re.GetErrorOffset();
    t_regexErrorMsg = re.GetErrorMsg();
}

// A match that could not be decided: the status stands in the error values.
void KeepExecError(int32_t status)
{
    t_regexErrorCode = status;
    // An offset of -1 marks a failure during matching, which has no position in the pattern.
    t_regexErrorOffset = -1;
    switch (status) {
    case ZU_REGEX_E_BADUTF8: t_regexErrorMsg = "invalid UTF-8 text"; break;
    case ZU_REGEX_E_LIMIT: t_regexErrorMsg = "match limit reached"; break;
    case ZU_REGEX_E_ARG: t_regexErrorMsg = "bad start offset"; break;
    default: t_regexErrorMsg = "match failed"; break;
    }
}

// Compiles for Match and Replace; false (errors kept) when the pattern does not compile.
bool CompileForText(Zu_Regex& re, const char* pattern, int options, bool keepGroups)
{
    int flags = kCompileBase | options;
    // A caller who asks for groups gets plain parentheses captured even if the options say
    // otherwise. Replace does not ask, so there the option stays in force and can leave numbered
    // references empty.
    if (keepGroups)
        flags &= ~ZU_REGEX_NO_AUTO_CAPTURE;
    if (re.Compile(pattern, flags) != 0) {
        KeepCompileError(re);
        return false;
    }
    return true;
}

typedef std::vector<int, Zu_PoolAllocator<int>> OffsetVector;

// Runs the replacement loop, calling append(result, offsets, groupCount) for each match.
template <class Expand>
Zu_XString ReplaceMatches(const Zu_XString& self, const char* pattern, int options, int start,
                          int maxCount, Expand expand)
{
    ResetRegexErrors();
    Zu_Regex re;
    // A pattern that does not compile returns the whole text, even when start is above 0; the
    // error values tell this from a search without a match.
    if (!CompileForText(re, pattern, options, false))
        return self;
    const char* text = self;
    const int len = self.GetLength();
    if (start < 0)
        start = 0;
    if (start > len)
        start = len;
    const int groups = re.GetCaptureCount();
    // Two entries for each group, start and end, with the whole match as group 0. The -1 marks a
    // group that took no part.
    OffsetVector offsets(size_t(groups + 1) * 2, -1);
    Zu_RegexSubject subject(text, len);
    Zu_XString result;
    int from = start;
    int count = 0;
    for (;;) {
        int32_t st = re.Exec(subject, from, kExecBase, offsets.data(), groups + 1);
        if (st != 1) {
            // A failure after some matches does not discard them: the replaced part is kept and
            // the rest is appended unchanged, so only the error values show that the work stopped
            // early.
            if (st < 0)
                KeepExecError(st);
            break;
        }
        // Text between matches is copied first. For "a1b2", a digit pattern and "#", the pieces
        // are "a", "#", "b", "#"; with start 2 the result is "b#", because text before start is
        // left out.
        AppendPiece(result, text + from, offsets[0] - from);
        expand(result, offsets.data(), groups);
        from = offsets[1];
        ++count;
        // A maxCount below 1 sets no limit.
        if (maxCount >= 1 && count >= maxCount)
            break;
    }
    // Without a match the result still begins at start, in line with the case where something was
    // replaced.
    if (count == 0)
        return start == 0 ? self : self.Mid(start, -1);
    AppendPiece(result, text + from, len - from);
    return result;
}

}  // namespace

// Gives the match back as it is, so a Replace through this operator changes none of the matched
// text.
Zu_XString Zu_XStringReplace::operator()(const Zu_XString& match) const
{
    return match;
}

int Zu_XString::Match(const char* pattern, int options, int start, int* length,
                      Zu_IntArray* groups) const
{
    ResetRegexErrors();
    Zu_Regex re;
    if (!CompileForText(re, pattern, options, groups != nullptr))
        return -1;
    const int count = re.GetCaptureCount();
    OffsetVector offsets(size_t(count + 1) * 2, -1);
    // start goes in unclamped, unlike in Replace. A failed match and an absent one both return -1;
    // a non-zero error code tells them apart.
    int32_t st = re.Exec(*this, GetLength(), start, kExecBase, offsets.data(), count + 1);
    if (st != 1) {
        if (st < 0)
            KeepExecError(st);
        return -1;
    }
    if (length)
        *length = offsets[1] - offsets[0];
    if (groups) {
        // Pairs are appended behind whatever the array already holds. An optional group that took
        // no part adds -1 and -1, so group k is still found at 2k of the added part.
        for (int k = 0; k <= count; ++k) {
            groups->Add(offsets[2 * k]);
            groups->Add(offsets[2 * k + 1]);
        }
    }
    return offsets[0];
}

Zu_XString Zu_XString::Replace(const char* pattern, const char* replacement, int options,
                               int start, int maxCount) const
{
    // A null replacement acts as an empty one and removes the matches.
    const char* tmpl = replacement ? replacement : "";
    auto expand = [tmpl, this](Zu_XString& out, const int* offsets, int groupCount) {
        const char* text = *this;
        auto group = [&](long n) {
            // A group number beyond the pattern's count, or a group that took no part, adds
            // nothing.
            if (n >= 0 && n <= groupCount && offsets[2 * n] >= 0)
                AppendPiece(out, text + offsets[2 * n], offsets[2 * n + 1] - offsets[2 * n]);
        };
        const char* p = tmpl;
        while (*p) {
            const char* run = p;
            while (*p && *p != '\\')
                ++p;
            AppendPiece(out, run, int(p - run));
            if (!*p)
                break;
            char next = p[1];
            // Takes a single digit: backslash-12 means group 1 followed by the character 2. Group
            // 12 needs the form with braces.
            if (next >= '0' && next <= '9') {
                group(next - '0');
                p += 2;
            } else if (next == '\\') {
                AppendPiece(out, "\\", 1);
                p += 2;
            } else if (next == '{') {
                const char* q = p + 2;
                long n = 0;
                while (*q >= '0' && *q <= '9') {
                    // Stops growing after seven digits so that a long number cannot overflow,
                    // while q still runs over the remaining digits to find the brace.
                    if (n < 1000000)
                        n = n * 10 + (*q - '0');
                    ++q;
                }
                if (q > p + 2 && *q == '}') {
                    group(n);
                    p = q + 1;
                } else {
                    // Without digits and a closing brace this is no reference: the two bytes are
                    // copied and scanning goes on right behind them, so the rest appears as
                    // written.
                    AppendPiece(out, "\\{", 2);
                    p += 2;
                }
            } else {
                // A backslash at the very end steps by 1 only, since stepping by 2 would jump over
                // the terminator.
                p += next ? 2 : 1;  // an unknown escape drops itself and its byte
            }
        }
    };
    return ReplaceMatches(*this, pattern, options, start, maxCount, expand);
}

Zu_XString Zu_XString::Replace(const char* pattern, const Zu_XStringReplace& replacer, int options,
                               int start, int maxCount) const
{
    auto expand = [&replacer, this](Zu_XString& out, const int* offsets, int) {
        Zu_XString match(static_cast<const char*>(*this) + offsets[0], offsets[1] - offsets[0]);
        // What the replacer returns is inserted as it is; backslash references are not expanded in
        // it.
        out += replacer(match);
    };
    return ReplaceMatches(*this, pattern, options, start, maxCount, expand);
}

// Must be read on the thread that ran the Match or Replace, and before the next one there, which
// clears the value.
int Zu_XString::GetRegExpErrorCode()
{
    return t_regexErrorCode;
}

int Zu_XString::GetRegExpErrorOffset()
{
    return t_regexErrorOffset;
}

const char* Zu_XString::GetRegExpErrorMsg()
{
    return t_regexErrorMsg;
}
