// Zu_Decimal: text, comparison and the five operations on base-10000 digit groups. Every
// operation forms its exact result in a wide buffer and rounds it once (_Pack).
#include "value/Zu_Decimal.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "foundation/Zu_Monetary.h"
#include "foundation/Zu_StrUtil.h"
#include "platform/heap/ZuMemAlloc.h"

// The type-name text; its address is the type code.
static const char s_typeNameDecimal[] = "Decimal";

const Zu_XString Zu_Decimal::_ZeroString("0", 1);
const Zu_DecimalPtr Zu_Decimal::_ZeroDecimal(new Zu_Decimal());

namespace {

constexpr uint32_t kBase = 10000;
constexpr uint16_t kPow10[5] = {1, 10, 100, 1000, 10000};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

const _ZUDECIMAL kZeroValue = {};

bool IsZeroValue(const _ZUDECIMAL& v) { return v.status == ZU_DECIMAL_FINITE && v.sign == 0; }

// Four digits of group g.
char* PutGroup4(char* out, uint32_t g)
{
    out[0] = char('0' + g / 1000);
    out[1] = char('0' + g / 100 % 10);
    out[2] = char('0' + g / 10 % 10);
    out[3] = char('0' + g % 10);
    return out + 4;
}

// Group g without leading zeros (g > 0).
char* PutGroup(char* out, uint32_t g)
{
    char tmp[4];
    int n = 0;
    do {
        tmp[n++] = char('0' + g % 10);
        g /= 10;
    } while (g);
    while (n)
        *out++ = tmp[--n];
    return out;
}

// Long division of the stored groups: the remainder r (nb + 1 groups, r[0] most significant)
// of a divisor b of nb groups. One step brings in the next dividend group and gives one
// quotient group; the working storage is exactly nb + 1 groups for any divisor.
class LongDivider {
public:
    LongDivider(const uint16_t* b, int nb) : m_b(b), m_nb(nb) { std::memset(m_r, 0, sizeof m_r); }

    uint32_t Step(uint32_t next)
    {
        for (int i = 0; i < m_nb; ++i)
            m_r[i] = m_r[i + 1];
        m_r[m_nb] = next;
        // Estimate from the top three groups of r over the top two of b (r < 10000 b).
        uint64_t top = uint64_t(m_r[0]) * 100000000u + uint64_t(m_r[1]) * kBase +
                       (m_nb >= 2 ? uint64_t(m_r[2]) : 0);
        uint64_t lead = uint64_t(m_b[0]) * kBase + (m_nb >= 2 ? m_b[1] : 0);
        uint64_t q = top / lead;
        if (q > kBase - 1)
            q = kBase - 1;
        if (q)
            SubMul(int64_t(q));
        while (m_r[0] < 0) {  // estimate too large
            AddBack();
            --q;
        }
        while (NotBelowDivisor()) {  // estimate too small
            SubMul(1);
            ++q;
        }
        return uint32_t(q);
    }

    // The remainder, nb groups (the top slot is 0 after every step).
    const int64_t* Remainder() const { return m_r + 1; }
    bool RemainderIsZero() const
    {
        for (int i = 0; i <= m_nb; ++i)
            if (m_r[i])
                return false;
        return true;
    }

private:
    void SubMul(int64_t q)
    {
        int64_t carry = 0;
        for (int i = m_nb; i >= 1; --i) {
            int64_t v = m_r[i] - q * m_b[i - 1] + carry;
            carry = v >= 0 ? v / kBase : -((-v + kBase - 1) / kBase);
            m_r[i] = v - carry * kBase;
        }
        m_r[0] += carry;
    }
    void AddBack()
    {
        int64_t carry = 0;
        for (int i = m_nb; i >= 1; --i) {
            int64_t v = m_r[i] + m_b[i - 1] + carry;
            carry = v / kBase;
            m_r[i] = v % kBase;
        }
        m_r[0] += carry;
    }
    bool NotBelowDivisor() const
    {
        if (m_r[0] > 0)
            return true;
        for (int i = 0; i < m_nb; ++i)
            if (m_r[i + 1] != m_b[i])
                return m_r[i + 1] > m_b[i];
        return true;
    }

    const uint16_t* m_b;
    int m_nb;
    int64_t m_r[ZU_DECIMAL_GROUPS + 1];
};

}  // namespace

// ---- construction and identity ----

Zu_Decimal::Zu_Decimal() noexcept : m_value() {}

Zu_Decimal::Zu_Decimal(const _ZUDECIMAL* value) noexcept : m_value()
{
    if (value) {
        m_value = *value;
        _Sanitize();
    }
}

Zu_Decimal::Zu_Decimal(const char* text) noexcept : m_value() { SetString(text); }

Zu_Decimal::Zu_Decimal(double value) noexcept : m_value() { SetDouble(value); }

Zu_Decimal::Zu_Decimal(const Zu_Decimal& other) noexcept : Zu_Object(), m_value(other.m_value) {}

Zu_Decimal& Zu_Decimal::operator=(const Zu_Decimal& other) noexcept
{
    m_value = other.m_value;
    return *this;
}

const char* Zu_Decimal::_TypeName() noexcept { return s_typeNameDecimal; }

ZuTypeCode Zu_Decimal::_TypeCode() noexcept { return reinterpret_cast<ZuTypeCode>(s_typeNameDecimal); }

const char* Zu_Decimal::GetTypeName() const { return _TypeName(); }

int Zu_Decimal::IsInstanceOf(ZuTypeCode typeCode) const
{
    return typeCode == _TypeCode() ? 1 : Zu_Object::IsInstanceOf(typeCode);
}

int Zu_Decimal::IsInstanceOf(const char* typeName) const
{
    return zu_nullstrcmp(typeName, _TypeName()) == 0 ? 1 : Zu_Object::IsInstanceOf(typeName);
}

void Zu_Decimal::FromObject(const Zu_Object* source)
{
    if (!source || source == this || !source->IsInstanceOf(_TypeCode()))
        return;
    m_value = static_cast<const Zu_Decimal*>(source)->m_value;
}

// ---- setters ----

void Zu_Decimal::SetZero() { m_value = kZeroValue; }

void Zu_Decimal::SetNaN()
{
    m_value = kZeroValue;
    m_value.status = ZU_DECIMAL_NAN;
}

void Zu_Decimal::SetInfinity(short sign)
{
    m_value = kZeroValue;
    m_value.status = ZU_DECIMAL_INFINITY;
    m_value.sign = sign < 0 ? -1 : 1;
}

void Zu_Decimal::SetMax()
{
    m_value.status = ZU_DECIMAL_FINITE;
    m_value.sign = 1;
    m_value.intg = ZU_DECIMAL_MAX_INTG;
    m_value.total = ZU_DECIMAL_GROUPS;
    for (uint16_t& g : m_value.digits)
        g = kBase - 1;
}

void Zu_Decimal::SetInt32(int32_t value)
{
    if (value == 0) {
        SetZero();
        return;
    }
    uint32_t mag = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
    uint32_t groups[3] = {mag / 100000000u, mag / kBase % kBase, mag % kBase};
    _Pack(groups, 3, 2, value < 0 ? -1 : 1);
}

void Zu_Decimal::SetDouble(double value)
{
    if (std::isnan(value)) {
        SetNaN();
        return;
    }
    if (std::isinf(value)) {
        SetInfinity(value < 0 ? -1 : 1);
        return;
    }
    Zu_XString text;
    text.Set(value, nullptr);
    SetString(text);
}

short Zu_Decimal::_StrToInteger(const char* digits, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i)
        v = v * 10 + (digits[i] - '0');
    return short(v);
}

short Zu_Decimal::_StrToFraction(const char* digits, int n)
{
    return short(_StrToInteger(digits, n) * kPow10[4 - n]);
}

short Zu_Decimal::_StrToExponent(const char* text)
{
    int sign = 1;
    if (*text == '+')
        ++text;
    else if (*text == '-') {
        sign = -1;
        ++text;
    }
    int v = 0;
    for (; IsDigit(*text); ++text) {
        v = v * 10 + (*text - '0');
        if (v > 32767)
            v = 32767;  // saturate: a huge exponent must not wrap to a small one
    }
    return short(sign * v);
}

void Zu_Decimal::SetString(const char* text)
{
    SetZero();
    if (!text || !*text)
        return;
    const char* p = text;
    while (IsBlank(*p))
        ++p;
    int sign = 1;
    if (*p == '-') {
        sign = -1;
        ++p;
    }
    if (*p == '+')
        ++p;
    while (IsBlank(*p))
        ++p;
    while (*p == '0' && IsDigit(p[1]))
        ++p;
    if (!IsDigit(*p) && *p != '.') {
        SetNaN();
        return;
    }

    const char* intStart = p;
    while (IsDigit(*p))
        ++p;
    int n = int(p - intStart < 64 ? p - intStart : 64);
    if (n >= 33) {
        SetInfinity(short(sign));
        return;
    }
    if (n == 1 && *intStart == '0')
        n = 0;  // a lone 0 stores no group: the first stored group is never 0

    uint32_t groups[ZU_DECIMAL_GROUPS];
    int count = 0;
    const char* d = intStart;
    if (n % 4)
        groups[count++] = uint32_t(_StrToInteger(d, n % 4));
    for (int i = n % 4; i < n; i += 4)
        groups[count++] = uint32_t(_StrToInteger(d + i, 4));
    int32_t topExp = count - 1;

    if (*p == '.') {
        ++p;
        const char* frac = p;
        while (IsDigit(*p))
            ++p;
        if (count < ZU_DECIMAL_MAX_INTG) {
            const char* f = frac;
            if (count == 0) {
                // Leading zero groups of a value below 1 lower the exponent instead.
                while (p - f >= 4 && std::memcmp(f, "0000", 4) == 0) {
                    if (topExp >= ZU_DECIMAL_MIN_INTG - 2)
                        --topExp;
                    f += 4;
                }
            }
            while (count < ZU_DECIMAL_GROUPS && f < p) {
                int k = p - f >= 4 ? 4 : int(p - f);
                groups[count++] = uint32_t(k == 4 ? _StrToInteger(f, 4) : _StrToFraction(f, k));
                f += k;
            }
        }
    }
    _Pack(groups, count, topExp, sign);

    if (*p == 'e' || *p == 'E') {
        short exponent = _StrToExponent(p + 1);
        if (exponent)
            _ShiftDecBuff(exponent);
    }
}

// ---- normal form ----

void Zu_Decimal::_Pack(const uint32_t* groups, int count, int32_t topExp, int sign)
{
    int lead = 0;
    while (lead < count && groups[lead] == 0)
        ++lead;
    if (lead == count || sign == 0) {
        SetZero();
        return;
    }
    int64_t exp = int64_t(topExp) - lead;  // exponent of the leading group
    uint32_t out[ZU_DECIMAL_GROUPS] = {};
    int n = count - lead < ZU_DECIMAL_GROUPS ? count - lead : ZU_DECIMAL_GROUPS;
    for (int k = 0; k < n; ++k)
        out[k] = groups[lead + k];
    // The first dropped group rounds half up, carrying toward the first group.
    if (count - lead > ZU_DECIMAL_GROUPS && groups[lead + ZU_DECIMAL_GROUPS] >= kBase / 2) {
        int k = ZU_DECIMAL_GROUPS - 1;
        while (k >= 0 && ++out[k] == kBase)
            out[k--] = 0;
        if (k < 0) {  // every group was 9999: the value gains a leading group 1
            out[0] = 1;
            ++exp;
        }
    }
    int64_t intg = exp + 1;
    if (intg > ZU_DECIMAL_MAX_INTG) {
        SetInfinity(short(sign));
        return;
    }
    if (intg < ZU_DECIMAL_MIN_INTG) {
        SetZero();
        return;
    }
    while (n > 0 && out[n - 1] == 0)
        --n;
    m_value = kZeroValue;
    m_value.status = ZU_DECIMAL_FINITE;
    m_value.sign = int16_t(sign < 0 ? -1 : 1);
    m_value.intg = int16_t(intg);
    m_value.total = int16_t(n);
    for (int k = 0; k < n; ++k)
        m_value.digits[k] = uint16_t(out[k]);
}

void Zu_Decimal::_Sanitize()
{
    _ZUDECIMAL& v = m_value;
    if (v.status == ZU_DECIMAL_NAN) {
        SetNaN();
        return;
    }
    if (v.status == ZU_DECIMAL_INFINITY) {
        SetInfinity(v.sign);
        return;
    }
    if (v.status != ZU_DECIMAL_FINITE || v.total < 0 || v.total > ZU_DECIMAL_GROUPS ||
        v.intg > ZU_DECIMAL_MAX_INTG) {
        SetNaN();
        return;
    }
    uint32_t groups[ZU_DECIMAL_GROUPS];
    for (int k = 0; k < v.total; ++k) {
        if (v.digits[k] >= kBase) {
            SetNaN();
            return;
        }
        groups[k] = v.digits[k];
    }
    _Pack(groups, v.total, int32_t(v.intg) - 1, v.sign);
}

void Zu_Decimal::_ShiftDecBuff(int n)
{
    if (n == 0 || m_value.status != ZU_DECIMAL_FINITE || m_value.sign == 0)
        return;
    int q = n >= 0 ? n / 4 : -((-n + 3) / 4);
    int r = n - 4 * q;
    int32_t topExp = int32_t(m_value.intg) - 1 + q;
    int total = m_value.total;
    uint32_t groups[ZU_DECIMAL_GROUPS + 1];
    if (r == 0) {
        for (int k = 0; k < total; ++k)
            groups[k] = m_value.digits[k];
        _Pack(groups, total, topExp, m_value.sign);
        return;
    }
    // Times 10^r: each group keeps its low 4 - r digits and takes the next group's high r.
    uint32_t high = kPow10[4 - r];
    uint32_t low = kPow10[r];
    const uint16_t* g = m_value.digits;
    groups[0] = g[0] / high;
    for (int k = 0; k < total; ++k)
        groups[k + 1] = (g[k] % high) * low + (k + 1 < total ? g[k + 1] / high : 0);
    _Pack(groups, total + 1, topExp + 1, m_value.sign);
}

// ---- comparison ----

short Zu_Decimal::_CmpDecBuff(const Zu_Decimal* a, const Zu_Decimal* b)
{
    const _ZUDECIMAL& x = a->m_value;
    const _ZUDECIMAL& y = b->m_value;
    if (x.intg != y.intg)
        return short(x.intg > y.intg ? 1 : -1);
    int n = x.total > y.total ? x.total : y.total;  // over both: a longer value is larger
    for (int k = 0; k < n; ++k) {
        int gx = k < x.total ? x.digits[k] : 0;
        int gy = k < y.total ? y.digits[k] : 0;
        if (gx != gy)
            return short(gx - gy);
    }
    return 0;
}

int Zu_Decimal::CompDecimal(const Zu_Decimal* arg) const
{
    static const Zu_Decimal s_zero;
    const Zu_Decimal* b = arg ? arg : &s_zero;
    const _ZUDECIMAL& x = m_value;
    const _ZUDECIMAL& y = b->m_value;
    if (x.status == ZU_DECIMAL_INFINITY)
        return x.sign < 0 ? -1 : 1;
    if (y.status == ZU_DECIMAL_INFINITY)
        return y.sign < 0 ? 1 : -1;
    if (x.status == ZU_DECIMAL_NAN)
        return y.status == ZU_DECIMAL_NAN ? 0 : -1;
    if (y.status == ZU_DECIMAL_NAN)
        return 1;
    if (x.sign == 0 && y.sign == 0)
        return 0;
    if (x.sign == y.sign) {
        int c = _CmpDecBuff(this, b);
        return c == 0 ? 0 : (c > 0 ? x.sign : -x.sign);
    }
    return x.sign - y.sign;
}

// ---- conversions ----

int32_t Zu_Decimal::ToInt32() const
{
    const _ZUDECIMAL& v = m_value;
    if (v.status != ZU_DECIMAL_FINITE || v.sign == 0 || v.intg <= 0)
        return 0;
    uint32_t acc = 0;  // wraps, as the 32-bit integer part of a larger value does
    for (int k = 0; k < v.intg; ++k)
        acc = acc * kBase + (k < v.total ? v.digits[k] : 0u);
    return int32_t(v.sign < 0 ? 0u - acc : acc);
}

double Zu_Decimal::ToDouble() const
{
    const _ZUDECIMAL& v = m_value;
    if (v.status == ZU_DECIMAL_NAN)
        return std::numeric_limits<double>::quiet_NaN();
    if (v.status == ZU_DECIMAL_INFINITY)
        return v.sign < 0 ? -std::numeric_limits<double>::infinity()
                          : std::numeric_limits<double>::infinity();
    if (v.sign == 0)
        return 0.0;
    // Digits and a decimal exponent, read back correctly rounded and locale-free.
    char text[64];
    char* out = text;
    for (int k = 0; k < v.total; ++k)
        out = PutGroup4(out, v.digits[k]);
    *out++ = 'e';
    auto res = std::to_chars(out, text + sizeof text, 4 * (int(v.intg) - int(v.total)));
    double d = 0.0;
    auto parsed = std::from_chars(text, res.ptr, d);
    if (parsed.ec == std::errc::result_out_of_range)
        d = 0.0;  // below the smallest double
    return v.sign < 0 ? -d : d;
}

int Zu_Decimal::_IsZeroInteger() const
{
    const _ZUDECIMAL& v = m_value;
    if (v.status != ZU_DECIMAL_FINITE || v.sign == 0 || v.intg < 1)
        return 1;
    for (int k = 0; k < v.intg && k < v.total; ++k)
        if (v.digits[k])
            return 0;
    return 1;
}

int Zu_Decimal::_IsZeroFraction() const
{
    const _ZUDECIMAL& v = m_value;
    if (v.intg >= v.total)
        return 1;
    for (int k = v.intg > 0 ? v.intg : 0; k < v.total; ++k)
        if (v.digits[k])
            return 0;
    return 1;
}

int Zu_Decimal::_TextCapacity() const
{
    int intg = m_value.intg < 0 ? -int(m_value.intg) : int(m_value.intg);
    return 43 + 4 * intg;
}

int Zu_Decimal::_ToString(char* buffer, const char* locale) const
{
    (void)locale;
    const _ZUDECIMAL& v = m_value;
    char* out = buffer;
    if (v.sign < 0)
        *out++ = '-';
    if (v.status == ZU_DECIMAL_INFINITY || v.status == ZU_DECIMAL_NAN) {
        const char* word = v.status == ZU_DECIMAL_NAN ? "NaN" : "Infinity";
        size_t len = std::strlen(word);
        std::memcpy(out, word, len);
        out += len;
    } else if (v.sign == 0) {
        *out++ = '0';
    } else {
        if (_IsZeroInteger()) {
            *out++ = '0';
        } else {
            out = PutGroup(out, v.digits[0]);
            for (int k = 1; k < v.intg; ++k)
                out = PutGroup4(out, k < v.total ? v.digits[k] : 0u);
        }
        if (!_IsZeroFraction()) {
            *out++ = '.';
            for (int k = v.intg; k < v.total; ++k)
                out = PutGroup4(out, k < 0 ? 0u : v.digits[k]);
            while (out[-1] == '0')
                --out;
        }
    }
    *out = 0;
    return int(out - buffer);
}

Zu_XString Zu_Decimal::ToString() const
{
    Zu_XString text;
    char local[80];
    int capacity = _TextCapacity();
    char* buffer = capacity <= int(sizeof local) ? local : static_cast<char*>(ZuMemAlloc(size_t(capacity)));
    if (!buffer)
        return text;
    int len = _ToString(buffer, nullptr);
    text.Set(buffer, len);
    if (buffer != local)
        ZuMemFree(buffer);
    return text;
}

Zu_XString Zu_Decimal::ToLocaleString(const char* locale) const
{
    (void)locale;
    return ToString();
}

Zu_XString Zu_Decimal::ToCurrencyString(const char* format, const char* locale) const
{
    char buffer[127];
    int len = zu_decfmon_l(buffer, sizeof buffer, locale, format, m_value);
    return len > 0 ? Zu_XString(buffer, len) : Zu_XString();
}

// ---- magnitude operations ----

namespace {

// Both operands laid on one window of groups: index 0 and 1 take carries, the operand with
// more integer groups starts at index 2. Groups of the other operand that fall past the end
// only mark `sticky`: they lie well below the ninth significant group of any result.
constexpr int kWindow = 22;

struct Window {
    int64_t g[kWindow] = {};
    bool sticky = false;
};

void Lay(Window& w, const _ZUDECIMAL& v, int32_t topExp)
{
    int32_t first = topExp - (int32_t(v.intg) - 1);  // index of v's first group
    for (int k = 0; k < v.total; ++k) {
        int64_t idx = int64_t(first) + k;
        if (idx < kWindow)
            w.g[idx] = v.digits[k];
        else if (v.digits[k])
            w.sticky = true;
    }
}

}  // namespace

void Zu_Decimal::_AddDecBuff(const Zu_Decimal* a, const Zu_Decimal* b)
{
    const _ZUDECIMAL x = a->m_value;
    const _ZUDECIMAL y = b->m_value;
    int32_t topExp = (x.intg > y.intg ? x.intg : y.intg) + 1;  // exponent of index 0
    Window wx, wy;
    Lay(wx, x, topExp);
    Lay(wy, y, topExp);
    uint32_t sum[kWindow];
    int64_t carry = 0;
    for (int i = kWindow - 1; i >= 0; --i) {
        int64_t s = wx.g[i] + wy.g[i] + carry;
        carry = s >= kBase ? 1 : 0;
        sum[i] = uint32_t(s - carry * kBase);
    }
    _Pack(sum, kWindow, topExp, x.sign ? x.sign : 1);
}

void Zu_Decimal::_SubDecBuff(const Zu_Decimal* a, const Zu_Decimal* b)
{
    const _ZUDECIMAL x = a->m_value;
    const _ZUDECIMAL y = b->m_value;
    int32_t topExp = (x.intg > y.intg ? x.intg : y.intg) + 1;
    Window wx, wy;
    Lay(wx, x, topExp);
    Lay(wy, y, topExp);
    // What b has past the window lowers the difference by less than one unit of the last
    // index: taking one unit off keeps every group above it exact.
    if (wy.sticky)
        wy.g[kWindow - 1] += 1;
    uint32_t diff[kWindow];
    int64_t borrow = 0;
    for (int i = kWindow - 1; i >= 0; --i) {
        int64_t d = wx.g[i] - wy.g[i] - borrow;
        borrow = d < 0 ? 1 : 0;
        diff[i] = uint32_t(d + borrow * kBase);
    }
    _Pack(diff, kWindow, topExp, x.sign ? x.sign : 1);
}

void Zu_Decimal::_MulDecBuff(const Zu_Decimal* a, const Zu_Decimal* b)
{
    const _ZUDECIMAL x = a->m_value;
    const _ZUDECIMAL y = b->m_value;
    // The exact product: x.total + y.total groups, the last one the units of the product
    // of the two group strings.
    uint64_t acc[2 * ZU_DECIMAL_GROUPS] = {};
    int n = x.total + y.total;
    for (int i = 0; i < x.total; ++i)
        for (int j = 0; j < y.total; ++j)
            acc[i + j + 1] += uint64_t(x.digits[i]) * y.digits[j];
    uint32_t prod[2 * ZU_DECIMAL_GROUPS];
    uint64_t carry = 0;
    for (int i = n - 1; i >= 0; --i) {
        uint64_t s = acc[i] + carry;
        prod[i] = uint32_t(s % kBase);
        carry = s / kBase;
    }
    int32_t topExp = int32_t(x.intg) + int32_t(y.intg) - 1;
    _Pack(prod, n, topExp, x.sign * y.sign);
}

void Zu_Decimal::_DivDecBuff(const Zu_Decimal* a, const Zu_Decimal* b)
{
    const _ZUDECIMAL x = a->m_value;
    const _ZUDECIMAL y = b->m_value;
    if (y.total == 0) {  // no divisor groups: only a zero, which the callers sort out first
        SetInfinity(short(x.sign * (y.sign ? y.sign : 1)));
        return;
    }
    LongDivider div(y.digits, y.total);
    // Nine significant quotient groups (eight kept, one to round); the first non-zero one
    // comes at the latest at step y.total.
    uint32_t quot[2 * ZU_DECIMAL_GROUPS + 2];
    int steps = 0;
    int first = -1;
    while (steps < int(sizeof quot / sizeof quot[0])) {
        uint32_t next = steps < x.total ? x.digits[steps] : 0u;
        uint32_t q = div.Step(next);
        quot[steps] = q;
        if (first < 0 && q)
            first = steps;
        ++steps;
        if (first >= 0 && steps - first > ZU_DECIMAL_GROUPS)
            break;
        if (steps >= x.total && div.RemainderIsZero() && first >= 0)
            break;  // exact: the rest is zeros
    }
    int32_t topExp = int32_t(x.intg) - int32_t(y.intg) + y.total - 1;
    _Pack(quot, steps, topExp, x.sign * y.sign);
}

void Zu_Decimal::_ModDecBuff(const Zu_Decimal* a, const Zu_Decimal* b)
{
    const _ZUDECIMAL x = a->m_value;
    const _ZUDECIMAL y = b->m_value;
    if (y.total == 0) {
        SetNaN();
        return;
    }
    // Integer quotient groups run to the step whose unit is b's last group.
    int32_t lastStep = int32_t(x.intg) - int32_t(y.intg) + y.total - 1;
    if (lastStep < 0) {  // |a| lies wholly below b's last group: the remainder is a
        m_value = x;
        return;
    }
    LongDivider div(y.digits, y.total);
    for (int32_t t = 0; t <= lastStep; ++t)
        div.Step(t < x.total ? x.digits[t] : 0u);
    // Remainder groups, then the groups of a below the last step.
    uint32_t rem[2 * ZU_DECIMAL_GROUPS];
    int n = 0;
    const int64_t* r = div.Remainder();
    for (int i = 0; i < y.total; ++i)
        rem[n++] = uint32_t(r[i]);
    for (int32_t t = lastStep + 1; t < x.total; ++t)
        rem[n++] = x.digits[t];
    _Pack(rem, n, int32_t(y.intg) - 1, x.sign);
}

// ---- the five operations ----

void Zu_Decimal::AddDecimal(const Zu_Decimal* arg)
{
    const _ZUDECIMAL& y = arg ? arg->m_value : kZeroValue;
    _ZUDECIMAL& x = m_value;
    if (IsZeroValue(y) || x.status == ZU_DECIMAL_NAN)
        return;
    if (x.status == ZU_DECIMAL_INFINITY) {
        if (y.status == ZU_DECIMAL_NAN || (y.status == ZU_DECIMAL_INFINITY && y.sign != x.sign))
            SetNaN();
        return;
    }
    if (y.status == ZU_DECIMAL_NAN) {
        SetNaN();
        return;
    }
    if (y.status == ZU_DECIMAL_INFINITY) {
        SetInfinity(y.sign);
        return;
    }
    if (x.sign == 0) {
        x = y;
        return;
    }
    if (x.sign == y.sign) {
        _AddDecBuff(this, arg);
        return;
    }
    int c = _CmpDecBuff(this, arg);
    if (c == 0)
        SetZero();
    else if (c > 0)
        _SubDecBuff(this, arg);
    else
        _SubDecBuff(arg, this);  // takes b's sign
}

void Zu_Decimal::SubDecimal(const Zu_Decimal* arg)
{
    if (!arg || IsZeroValue(arg->m_value) || m_value.status == ZU_DECIMAL_NAN)
        return;
    // this - b is this + (-b); NaN has sign 0, so negation keeps it.
    Zu_Decimal negated(*arg);
    negated.m_value.sign = int16_t(-negated.m_value.sign);
    AddDecimal(&negated);
}

void Zu_Decimal::MulDecimal(const Zu_Decimal* arg)
{
    const _ZUDECIMAL& y = arg ? arg->m_value : kZeroValue;
    _ZUDECIMAL& x = m_value;
    if (x.status == ZU_DECIMAL_NAN)
        return;
    if (x.status == ZU_DECIMAL_INFINITY) {
        if (y.status == ZU_DECIMAL_NAN || IsZeroValue(y))
            SetNaN();
        else
            x.sign = int16_t(x.sign * (y.sign < 0 ? -1 : 1));
        return;
    }
    if (y.status == ZU_DECIMAL_NAN) {
        SetNaN();
        return;
    }
    if (y.status == ZU_DECIMAL_INFINITY) {
        if (x.sign == 0)
            SetNaN();  // 0 x infinity has no value
        else
            SetInfinity(short(x.sign * (y.sign < 0 ? -1 : 1)));
        return;
    }
    if (x.sign == 0)
        return;
    if (y.sign == 0) {
        SetZero();
        return;
    }
    _MulDecBuff(this, arg);
}

void Zu_Decimal::DivDecimal(const Zu_Decimal* arg)
{
    const _ZUDECIMAL& y = arg ? arg->m_value : kZeroValue;
    _ZUDECIMAL& x = m_value;
    if (x.status == ZU_DECIMAL_NAN)
        return;
    if (x.status == ZU_DECIMAL_INFINITY) {
        if (y.status == ZU_DECIMAL_NAN || y.status == ZU_DECIMAL_INFINITY)
            SetNaN();
        else
            x.sign = int16_t(x.sign * (y.sign < 0 ? -1 : 1));
        return;
    }
    if (y.status == ZU_DECIMAL_NAN) {
        SetNaN();
        return;
    }
    if (y.status == ZU_DECIMAL_INFINITY) {
        SetZero();
        return;
    }
    if (y.sign == 0) {
        // x / 0 is an infinity of x's sign; 0 / 0 has no value.
        if (x.sign == 0)
            SetNaN();
        else
            SetInfinity(x.sign);
        return;
    }
    if (x.sign == 0)
        return;
    _DivDecBuff(this, arg);
}

void Zu_Decimal::ModDecimal(const Zu_Decimal* arg)
{
    const _ZUDECIMAL& y = arg ? arg->m_value : kZeroValue;
    _ZUDECIMAL& x = m_value;
    if (x.status == ZU_DECIMAL_NAN)
        return;
    if (x.status == ZU_DECIMAL_INFINITY || y.status == ZU_DECIMAL_NAN || IsZeroValue(y)) {
        SetNaN();  // infinity % b, a % NaN and a % 0 have no value
        return;
    }
    if (y.status == ZU_DECIMAL_INFINITY || x.sign == 0)
        return;  // a % infinity is a; 0 % b is 0
    _ModDecBuff(this, arg);
}
