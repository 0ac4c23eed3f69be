// Zu_JGlobalFunctions: URI and escape coding, parseInt/parseFloat, the number and character
// tests, quoting and the primitive conversions of the global object.
#include "ScriptLib/builtins/Zu_JGlobalFunctions.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "foundation/Zu_HexDigit.h"
#include "foundation/Zu_SharedBuffer.h"
#include "foundation/Zu_Status.h"
#include "foundation/Zu_Utf8.h"
#include "foundation/Zu_XString.h"
#include "object/Zu_Object.h"
#include "value/Zu_Variant.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

bool HasArg(const Zu_Variant* args, int count)
{
    return args && count >= 1;
}

Zu_XString ArgText(const Zu_Variant& arg)
{
    Zu_XString text;
    arg.ToString(text);
    return text;
}

// The value of an argument: a copy, or an object's primitive value.
Zu_Variant ValueOf(const Zu_Variant& arg)
{
    const Zu_Variant& a = arg.Deref();
    Zu_Variant value;
    if (a.GetType() == ZU_VT_OBJECT && a.ToObject()) {
        a.ToObject()->ConvToValue(value);
        return value;
    }
    value.SetValue(a);
    return value;
}

// A STRING value equal to "true" or "false": no number to these functions.
bool IsTruthWord(const Zu_Variant& value)
{
    if (value.GetType() != ZU_VT_STRING)
        return false;
    const char* text = value.m_val.strVal;
    return std::strcmp(text, "true") == 0 || std::strcmp(text, "false") == 0;
}

bool IsAsciiSpace(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');  // the runtime's isspace in the C locale
}

bool IsAsciiAlpha(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsAsciiDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// ---- UTF-8 reading ----

bool IsContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// Bytes of the well-formed character at s[i] (1 to 4) with its code point, or 0 for a byte that
// starts no well-formed character. Surrogate code points in 3-byte form are accepted: the
// library stores UTF-16 units one by one.
int ReadChar(const unsigned char* s, int len, int i, uint32_t& cp)
{
    unsigned char c = s[i];
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    int need = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (need == 0 || len - i < need)
        return 0;
    cp = c & (0xFF >> (need + 1));
    for (int k = 1; k < need; ++k) {
        if (!IsContinuation(s[i + k]))
            return 0;
        cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    if ((need == 3 && cp < 0x800) || (need == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
        return 0;  // overlong or beyond Unicode
    return need;
}

bool IsHighSurrogate(uint32_t cp)
{
    return cp >= 0xD800 && cp <= 0xDBFF;
}

bool IsLowSurrogate(uint32_t cp)
{
    return cp >= 0xDC00 && cp <= 0xDFFF;
}

// Writes the UTF-8 bytes of a code point up to 0x10FFFF into out; returns the count.
int PutUtf8(uint32_t cp, unsigned char* out)
{
    if (cp < 0x80) {
        out[0] = static_cast<unsigned char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
        out[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
        out[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<unsigned char>(0xF0 | (cp >> 18));
    out[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    return 4;
}

// The form the library stores: a code point beyond the BMP as two 3-byte surrogate units.
int PutStored(uint32_t cp, unsigned char* out)
{
    if (cp < 0x10000)
        return PutUtf8(cp, out);
    cp -= 0x10000;
    int n = PutUtf8(0xD800 | (cp >> 10), out);
    return n + PutUtf8(0xDC00 | (cp & 0x3FF), out + n);
}

// ---- output of the two-pass coders ----

// Counts the bytes a coder writes, then writes them into a string of exactly that size.
class TextSink {
public:
    void Put(unsigned char c)
    {
        if (m_out)
            m_out[m_size] = static_cast<char>(c);
        ++m_size;
    }
    void PutEscape(unsigned char byte)
    {
        Put('%');
        Put(static_cast<unsigned char>(kZuHexDigits[byte >> 4]));
        Put(static_cast<unsigned char>(kZuHexDigits[byte & 15]));
    }
    void PutUnitEscape(uint32_t unit)
    {
        Put('%');
        Put('u');
        for (int shift = 12; shift >= 0; shift -= 4)
            Put(static_cast<unsigned char>(kZuHexDigits[(unit >> shift) & 15]));
    }
    int64_t Size() const { return m_size; }
    // Second pass: false when the size passes the block limit or no memory is left.
    bool Begin(Zu_XString& text)
    {
        if (m_size > Zu_SharedBuffer::kMaxCapacity)
            return false;
        if (m_size == 0) {
            text.Empty();
            return true;
        }
        m_out = text.AllocDataBuffer(int(m_size));
        m_size = 0;
        return m_out != nullptr;
    }
    bool Writing() const { return m_out != nullptr; }

private:
    char* m_out = nullptr;
    int64_t m_size = 0;
};

// ---- encodeURI, encodeURIComponent, escape ----

bool UriKeeps(unsigned char c, bool component)
{
    if (IsAsciiAlpha(c) || IsAsciiDigit(c) || std::strchr("!'()*-._~", c))
        return c != 0;
    return !component && c != 0 && std::strchr("$&+,/:;=?@#", c);
}

// One pass of URI encoding. Characters become the escapes of their UTF-8 bytes, a surrogate
// pair those of its 4-byte form; an unpaired surrogate fails. A byte that starts no character
// is escaped on its own, so nothing is lost.
int32_t EncodeUriPass(const Zu_XString& text, bool component, TextSink& sink)
{
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text.GetDataPtr());
    const int len = text.GetLength();
    for (int i = 0; i < len;) {
        uint32_t cp = 0;
        int n = ReadChar(s, len, i, cp);
        if (n == 0) {
            sink.PutEscape(s[i++]);
            continue;
        }
        if (n == 1) {
            if (UriKeeps(s[i], component))
                sink.Put(s[i]);
            else
                sink.PutEscape(s[i]);
            ++i;
            continue;
        }
        if (IsLowSurrogate(cp))
            return ZU_E_BADURI;
        if (IsHighSurrogate(cp)) {
            uint32_t low = 0;
            if (i + n >= len || ReadChar(s, len, i + n, low) != 3 || !IsLowSurrogate(low))
                return ZU_E_BADURI;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            n += 3;
        }
        unsigned char bytes[4];
        int size = PutUtf8(cp, bytes);
        for (int k = 0; k < size; ++k)
            sink.PutEscape(bytes[k]);
        i += n;
    }
    return ZU_S_OK;
}

bool EscapeKeeps(unsigned char c)
{
    return IsAsciiAlpha(c) || IsAsciiDigit(c) || (c != 0 && std::strchr("@*+-./_", c));
}

// One pass of escape: ASCII as %XX, every other character as %uXXXX of its UTF-16 unit(s).
void EscapePass(const Zu_XString& text, TextSink& sink)
{
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text.GetDataPtr());
    const int len = text.GetLength();
    for (int i = 0; i < len;) {
        uint32_t cp = 0;
        int n = ReadChar(s, len, i, cp);
        if (n == 1) {
            if (EscapeKeeps(s[i]))
                sink.Put(s[i]);
            else
                sink.PutEscape(s[i]);
        } else if (n == 0) {
            sink.PutEscape(s[i]);  // a stray byte, kept as a byte escape
            n = 1;
        } else if (cp >= 0x10000) {
            cp -= 0x10000;
            sink.PutUnitEscape(0xD800 | (cp >> 10));
            sink.PutUnitEscape(0xDC00 | (cp & 0x3FF));
        } else {
            sink.PutUnitEscape(cp);
        }
        i += n;
    }
}

// ---- decoding ----

// The byte spelled by "%XX" at s[i], or -1.
int EscapedByte(const unsigned char* s, int len, int i)
{
    if (i + 2 >= len || s[i] != '%')
        return -1;
    int hi = ZuHexValue(s[i + 1]);
    int lo = ZuHexValue(s[i + 2]);
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

// Decodes %uXXXX and %XX escapes; byte escapes of a character beyond ASCII must spell its
// UTF-8 form in full (a 4-byte form becomes a surrogate pair). lenient (unescape): a byte
// escape that spells no UTF-8 character is the unit U+00XX instead. The text ends at the first
// zero. ZU_E_BADURI for a "%" without its digits, or, when strict, a bad UTF-8 form.
int32_t DecodeUri(const Zu_XString& text, bool lenient, Zu_XString& decoded)
{
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text.GetDataPtr());
    const int len = text.GetLength();
    Zu_XString out;
    unsigned char* w = nullptr;
    if (len > 0) {
        // Every escape is at least as long as what it gives.
        w = reinterpret_cast<unsigned char*>(out.AllocDataBuffer(len));
        if (!w)
            return ZU_E_FAIL;
    }
    int size = 0;
    for (int i = 0; i < len;) {
        unsigned char c = s[i];
        if (c == 0)
            break;
        if (c != '%') {
            w[size++] = c;
            ++i;
            continue;
        }
        if (i + 5 < len && s[i + 1] == 'u' && ZuHexValue(s[i + 2]) >= 0 && ZuHexValue(s[i + 3]) >= 0 &&
            ZuHexValue(s[i + 4]) >= 0 && ZuHexValue(s[i + 5]) >= 0) {
            uint32_t unit = 0;
            for (int k = 2; k <= 5; ++k)
                unit = (unit << 4) | uint32_t(ZuHexValue(s[i + k]));
            if (unit == 0)
                break;
            size += PutUtf8(unit, w + size);
            i += 6;
            continue;
        }
        int lead = EscapedByte(s, len, i);
        if (lead < 0)
            return ZU_E_BADURI;
        if (lead == 0)
            break;
        if (lead < 0x80) {
            w[size++] = static_cast<unsigned char>(lead);
            i += 3;
            continue;
        }
        // Gather the escaped bytes of one UTF-8 form and check it.
        unsigned char bytes[4] = {static_cast<unsigned char>(lead), 0, 0, 0};
        int need = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
        bool ok = need > 0;
        for (int k = 1; ok && k < need; ++k) {
            int b = EscapedByte(s, len, i + 3 * k);
            ok = b >= 0 && IsContinuation(static_cast<unsigned char>(b));
            bytes[k] = static_cast<unsigned char>(b);
        }
        uint32_t cp = 0;
        if (ok) {
            ok = ReadChar(bytes, need, 0, cp) == need && !IsHighSurrogate(cp) && !IsLowSurrogate(cp);
        }
        if (!ok) {
            if (!lenient)
                return ZU_E_BADURI;
            size += PutUtf8(uint32_t(lead), w + size);  // 2 bytes for 3 read
            i += 3;
            continue;
        }
        size += PutStored(cp, w + size);  // 6 bytes at most for 12 read
        i += 3 * need;
    }
    if (size == 0)
        out.Empty();
    else
        out.GetBuffer(size, -1);
    decoded = out;
    return ZU_S_OK;
}

// ---- number reading (no C locale involved) ----

// parseFloat's reading of the longest decimal prefix; NaN when there is none.
double ReadFloatPrefix(const char* text, int len)
{
    int i = 0;
    while (i < len && IsAsciiSpace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < len && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (len - i >= 8 && std::memcmp(text + i, "Infinity", 8) == 0)
        return negative ? -kInf : kInf;
    const int start = i;
    int firstNonZero = -1;  // index of the first non-zero digit
    int pointAt = -1;
    int digits = 0;
    for (; i < len; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (IsAsciiDigit(c)) {
            if (c != '0' && firstNonZero < 0)
                firstNonZero = i;
            ++digits;
        } else if (c == '.' && pointAt < 0) {
            pointAt = i;
        } else {
            break;
        }
    }
    if (digits == 0)
        return kNaN;
    if (pointAt < 0)
        pointAt = i;
    int mantissaEnd = i;
    int64_t exponent = 0;
    if (i < len && (text[i] == 'e' || text[i] == 'E')) {
        int j = i + 1;
        bool expNegative = false;
        if (j < len && (text[j] == '+' || text[j] == '-'))
            expNegative = text[j++] == '-';
        if (j < len && IsAsciiDigit(static_cast<unsigned char>(text[j]))) {
            for (; j < len && IsAsciiDigit(static_cast<unsigned char>(text[j])); ++j) {
                if (exponent < 1000000)
                    exponent = exponent * 10 + (text[j] - '0');
            }
            if (expNegative)
                exponent = -exponent;
            mantissaEnd = j;
        }
    }
    double value = 0.0;
    std::from_chars_result read = std::from_chars(text + start, text + mantissaEnd, value,
                                                  std::chars_format::general);
    if (read.ec == std::errc::result_out_of_range) {
        // Decimal exponent of the leading digit decides between overflow and underflow.
        int64_t lead = firstNonZero < pointAt ? pointAt - firstNonZero - 1 : pointAt - firstNonZero;
        value = lead + exponent > 0 ? kInf : 0.0;
    } else if (read.ec != std::errc()) {
        return kNaN;
    }
    return negative ? -value : value;
}

int DigitValue(unsigned char c)
{
    if (IsAsciiDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 99;
}

// ---- character tests ----

typedef bool (*ByteTest)(unsigned char c);

int32_t CharTest(const Zu_Variant* args, int count, Zu_Variant& result, ByteTest test)
{
    result.SetBoolean(0);
    if (!HasArg(args, count))
        return ZU_S_OK;
    const Zu_Variant& arg = args[0].Deref();
    Zu_XString text;
    switch (arg.GetType()) {
    case ZU_VT_STRING:
        text = arg.m_val.strVal;
        break;
    case ZU_VT_INT32:
        text.Set(zu_wchar(arg.m_val.intVal & 0xFFFF));
        break;
    case ZU_VT_OBJECT:
        if (arg.IsInstanceOf("JStringObject"))
            arg.ToString(text);
        break;
    default:
        return ZU_S_OK;
    }
    const int len = text.GetLength();
    if (len == 0)
        return ZU_S_OK;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text.GetDataPtr());
    for (int i = 0; i < len; ++i) {
        if (!test(s[i]))
            return ZU_S_OK;
    }
    result.SetBoolean(1);
    return ZU_S_OK;
}

bool ByteIsAlpha(unsigned char c) { return IsAsciiAlpha(c); }
bool ByteIsNumeric(unsigned char c) { return IsAsciiDigit(c); }
bool ByteIsAlphaNumeric(unsigned char c) { return IsAsciiAlpha(c) || IsAsciiDigit(c); }
bool ByteIsLower(unsigned char c) { return c >= 'a' && c <= 'z'; }
bool ByteIsUpper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
bool ByteIsSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The number test shared by isFinite and isInt; false for the truth words and no argument.
bool FiniteValue(const Zu_Variant* args, int count, double& number)
{
    if (!HasArg(args, count))
        return false;
    Zu_Variant value = ValueOf(args[0]);
    if (IsTruthWord(value))
        return false;
    number = value.ToDouble(0, 0);
    return std::isfinite(number);
}

}  // namespace

// ---- URI and escape coding ----

int32_t Zu_JGlobalFunctions::method_decodeURI(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (!HasArg(args, count)) {
        result.Set(Zu_Variant::_ZuNullVariant);
        return ZU_S_OK;
    }
    Zu_XString decoded;
    int32_t status = DecodeUri(ArgText(args[0]), false, decoded);
    if (status != ZU_S_OK)
        return status;
    result.Set(decoded);
    return ZU_S_OK;
}

int32_t Zu_JGlobalFunctions::method_decodeURIComponent(const Zu_Variant* args, int count,
                                                       Zu_Variant& result)
{
    return method_decodeURI(args, count, result);  // reserved characters are decoded too
}

namespace {

int32_t EncodeUri(const Zu_Variant* args, int count, Zu_Variant& result, bool component)
{
    if (!HasArg(args, count)) {
        result.Set(Zu_Variant::_ZuNullVariant);
        return ZU_S_OK;
    }
    Zu_XString text = ArgText(args[0]);
    TextSink sink;
    int32_t status = EncodeUriPass(text, component, sink);
    if (status != ZU_S_OK)
        return status;
    if (sink.Size() == text.GetLength()) {
        result.Set(text);  // nothing escaped
        return ZU_S_OK;
    }
    Zu_XString encoded;
    if (!sink.Begin(encoded))
        return ZU_E_FAIL;
    EncodeUriPass(text, component, sink);
    result.Set(encoded);
    return ZU_S_OK;
}

}  // namespace

int32_t Zu_JGlobalFunctions::method_encodeURI(const Zu_Variant* args, int count, Zu_Variant& result)
{
    return EncodeUri(args, count, result, false);
}

int32_t Zu_JGlobalFunctions::method_encodeURIComponent(const Zu_Variant* args, int count,
                                                       Zu_Variant& result)
{
    return EncodeUri(args, count, result, true);
}

int32_t Zu_JGlobalFunctions::method_escape(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (!HasArg(args, count)) {
        result.Set(Zu_Variant::_ZuNullVariant);
        return ZU_S_OK;
    }
    Zu_XString text = ArgText(args[0]);
    TextSink sink;
    EscapePass(text, sink);
    Zu_XString escaped;
    if (!sink.Begin(escaped))
        return ZU_E_FAIL;
    EscapePass(text, sink);
    result.Set(escaped);
    return ZU_S_OK;
}

int32_t Zu_JGlobalFunctions::method_unescape(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (!HasArg(args, count)) {
        result.Set(Zu_XString::_ZuNullString);
        return ZU_S_OK;
    }
    Zu_XString text = ArgText(args[0]);
    Zu_XString decoded;
    int32_t status = DecodeUri(text, true, decoded);
    if (status == ZU_E_FAIL)
        return status;
    result.Set(status == ZU_S_OK ? decoded : text);  // a malformed escape: the text unchanged
    return ZU_S_OK;
}

int32_t Zu_JGlobalFunctions::method_eval(const Zu_Variant*, int, Zu_Variant&)
{
    return ZU_S_OK;
}

// ---- numbers ----

int32_t Zu_JGlobalFunctions::method_isFinite(const Zu_Variant* args, int count, Zu_Variant& result)
{
    double number = 0.0;
    result.SetBoolean(FiniteValue(args, count, number) ? 1 : 0);
    return ZU_S_OK;
}

int32_t Zu_JGlobalFunctions::method_isInt(const Zu_Variant* args, int count, Zu_Variant& result)
{
    double number = 0.0;
    result.SetBoolean(FiniteValue(args, count, number) && number == std::floor(number) ? 1 : 0);
    return ZU_S_OK;
}

int32_t Zu_JGlobalFunctions::method_isNaN(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (!HasArg(args, count)) {
        result.SetBoolean(1);
        return ZU_S_OK;
    }
    Zu_Variant value = ValueOf(args[0]);
    bool nan = IsTruthWord(value) || value.GetType() == ZU_VT_EMPTY || std::isnan(value.ToDouble(0, 0));
    result.SetBoolean(nan ? 1 : 0);
    return ZU_S_OK;
}

int32_t Zu_JGlobalFunctions::method_parseFloat(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (!HasArg(args, count)) {
        result.Set(kNaN);
        return ZU_S_OK;
    }
    Zu_XString text = ArgText(args[0]);
    result.Set(text.IsEmpty() ? kNaN : ReadFloatPrefix(text.GetDataPtr(), text.GetLength()));
    return ZU_S_OK;
}

int32_t Zu_JGlobalFunctions::method_parseInt(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (!HasArg(args, count)) {
        result.Set(int32_t(0));
        return ZU_S_OK;
    }
    Zu_XString text = ArgText(args[0]);
    const char* s = text;
    int len = text.GetLength();
    int i = 0;
    while (i < len && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n'))
        ++i;
    if (i >= len) {
        result.Set(kNaN);
        return ZU_S_OK;
    }
    int sign = 1;
    if (s[i] == '-' || s[i] == '+')
        sign = s[i++] == '-' ? -1 : 1;

    int32_t radix = count >= 2 ? args[1].ToInt32(0, 0) : 0;
    bool prefixAllowed = radix == 0 || radix == 16;
    if (radix == 0)
        radix = 10;
    if (radix < 2 || radix > 36) {
        result.Set(kNaN);
        return ZU_S_OK;
    }
    if (prefixAllowed && len - i >= 2 && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        i += 2;
        radix = 16;
    }

    // As the runtime's strtol reads the rest: white space, one more sign, in base 16 an
    // optional "0x" before a digit, then digits of either case.
    while (i < len && IsAsciiSpace(static_cast<unsigned char>(s[i])))
        ++i;
    if (i < len && (s[i] == '-' || s[i] == '+'))
        sign = s[i++] == '-' ? -sign : sign;
    if (radix == 16 && len - i >= 3 && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X') &&
        DigitValue(static_cast<unsigned char>(s[i + 2])) < 16)
        i += 2;
    int64_t magnitude = 0;
    int digits = 0;
    for (; i < len; ++i) {
        int d = DigitValue(static_cast<unsigned char>(s[i]));
        if (d >= radix)
            break;
        ++digits;
        if (magnitude <= int64_t(INT32_MAX) + 1)  // past that every value saturates alike
            magnitude = magnitude * radix + d;
    }
    if (digits == 0) {
        result.Set(kNaN);
        return ZU_S_OK;
    }
    // Both signs applied before saturating, so "-2147483648" keeps its value.
    int64_t value = sign * magnitude;
    result.Set(int32_t(value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : value));
    return ZU_S_OK;
}

// ---- primitive conversions ----

int32_t Zu_JGlobalFunctions::method_Boolean(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (!HasArg(args, count)) {
        result.SetBoolean(0);
        return ZU_S_OK;
    }
    Zu_Variant value = ValueOf(args[0]);
    if (value.GetType() == ZU_VT_STRING)
        result.SetBoolean(value.m_val.strVal.IsEmpty() ? 0 : 1);
    else
        result.SetBoolean(args[0].ToBoolean());
    return ZU_S_OK;
}

int32_t Zu_JGlobalFunctions::method_Number(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (!HasArg(args, count)) {
        result.Set(int32_t(0));
        return ZU_S_OK;
    }
    Zu_Variant value = ValueOf(args[0]);
    if (value.GetType() == ZU_VT_EMPTY || IsTruthWord(value)) {
        result.Set(kNaN);
        return ZU_S_OK;
    }
    if (value.GetType() == ZU_VT_STRING) {
        // The text reading with its word forms ("Infinity"); integral values as INT32.
        double number = value.ToDouble(0, 0);
        if (std::isfinite(number) && number == std::floor(number) && number >= INT32_MIN &&
            number <= INT32_MAX && !(number == 0.0 && std::signbit(number)))
            result.Set(int32_t(number));
        else
            result.Set(number);
        return ZU_S_OK;
    }
    Zu_Variant number = value.ToNumber();
    if (number.GetType() == ZU_VT_EMPTY)
        result.Set(kNaN);
    else
        result.Set(number);
    return ZU_S_OK;
}

int32_t Zu_JGlobalFunctions::method_String(const Zu_Variant* args, int count, Zu_Variant& result)
{
    result.Set(HasArg(args, count) ? ArgText(args[0]) : Zu_XString::_ZuNullString);
    return ZU_S_OK;
}

// ---- character tests ----

int32_t Zu_JGlobalFunctions::method_isAlpha(const Zu_Variant* args, int count, Zu_Variant& result)
{
    return CharTest(args, count, result, ByteIsAlpha);
}

int32_t Zu_JGlobalFunctions::method_isNumeric(const Zu_Variant* args, int count, Zu_Variant& result)
{
    return CharTest(args, count, result, ByteIsNumeric);
}

int32_t Zu_JGlobalFunctions::method_isAlphaNumeric(const Zu_Variant* args, int count,
                                                   Zu_Variant& result)
{
    return CharTest(args, count, result, ByteIsAlphaNumeric);
}

int32_t Zu_JGlobalFunctions::method_isLower(const Zu_Variant* args, int count, Zu_Variant& result)
{
    return CharTest(args, count, result, ByteIsLower);
}

int32_t Zu_JGlobalFunctions::method_isUpper(const Zu_Variant* args, int count, Zu_Variant& result)
{
    return CharTest(args, count, result, ByteIsUpper);
}

int32_t Zu_JGlobalFunctions::method_isSpace(const Zu_Variant* args, int count, Zu_Variant& result)
{
    return CharTest(args, count, result, ByteIsSpace);
}

// ---- quoting ----

int32_t Zu_JGlobalFunctions::method_wrapQuote(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (!HasArg(args, count)) {
        result.SetStr("\"\"", 2);
        return ZU_S_OK;
    }
    result.Set(ArgText(args[0]).QuoteStr('"'));
    return ZU_S_OK;
}

int32_t Zu_JGlobalFunctions::method_stripQuote(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (!HasArg(args, count)) {
        result.SetStr("\"\"", 2);
        return ZU_S_OK;
    }
    result.Set(ArgText(args[0]).UnQuoteStr());
    return ZU_S_OK;
}
