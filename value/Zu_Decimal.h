// Zu_Decimal: exact decimal number of eight base-10000 digit groups, a group exponent, a sign
// and a status for infinities and NaN; counted object held by DECIMAL variants.
#pragma once

#include <cstdint>

#include "foundation/Zu_XString.h"
#include "object/Zu_Object.h"
#include "platform/Zu_Platform.h"

constexpr uint16_t ZU_DECIMAL_FINITE = 0;
constexpr uint16_t ZU_DECIMAL_INFINITY = 1;
constexpr uint16_t ZU_DECIMAL_NAN = 0xFFFF;
constexpr int ZU_DECIMAL_GROUPS = 8;  // stored groups: at most 32 significant digits
constexpr int ZU_DECIMAL_MAX_INTG = 8;
// Below this group exponent a value underflows to zero; keeps intg inside 16 bits and the
// text of a tiny value bounded (about 4 x 8192 digits).
constexpr int ZU_DECIMAL_MIN_INTG = -8192;

// The value record. Finite value = sign x sum(digits[k] x 10000^(intg - 1 - k)), k < total.
// Every value the class makes is normalised: zero is all fields 0; otherwise digits[0] != 0,
// digits[total - 1] != 0, and groups at and after total are 0.
struct _ZUDECIMAL {
    uint16_t status;     // ZU_DECIMAL_FINITE, ZU_DECIMAL_INFINITY or ZU_DECIMAL_NAN
    int16_t sign;        // -1, 0 or 1
    int16_t intg;        // groups before the decimal point; 0 or negative below 1
    int16_t total;       // stored groups, 0 to 8
    uint16_t digits[ZU_DECIMAL_GROUPS];  // 0 to 9999 each, most significant first
};
static_assert(sizeof(_ZUDECIMAL) == 24, "the decimal record is 24 bytes");

class Zu_DecimalPtr;

class ZU_API Zu_Decimal : public Zu_Object {
public:
    ZU_POOL_NEW_DELETE

    // The text "0" and a shared zero decimal; never written.
    static const Zu_XString _ZeroString;
    static const Zu_DecimalPtr _ZeroDecimal;

    Zu_Decimal() noexcept;
    // Copies the record (made valid and normalised); zero for null.
    explicit Zu_Decimal(const _ZUDECIMAL* value) noexcept;
    explicit Zu_Decimal(const char* text) noexcept;
    explicit Zu_Decimal(double value) noexcept;
    Zu_Decimal(const Zu_Decimal& other) noexcept;
    Zu_Decimal& operator=(const Zu_Decimal& other) noexcept;

    static const char* _TypeName() noexcept;
    static ZuTypeCode _TypeCode() noexcept;

    const char* GetTypeName() const override;
    int IsInstanceOf(ZuTypeCode typeCode) const override;
    int IsInstanceOf(const char* typeName) const override;
    // Copies the value of a decimal object; nothing for null, this or another kind of object.
    void FromObject(const Zu_Object* source) override;

    // Text: blanks, sign, digits, '.', fraction, 'e' exponent; trailing text is ignored. An
    // empty text is zero, a text without digits NaN, more than 32 integer digits an infinity.
    // Fraction digits beyond the eighth group are cut without rounding.
    void SetString(const char* text);
    void SetInt32(int32_t value);
    // NaN, an infinity, or the value of the double's shortest round-trip text.
    void SetDouble(double value);
    void SetMax();
    // An infinity of the given sign; sign 0 gives +infinity (an unsigned infinity would compare
    // equal to everything).
    void SetInfinity(short sign);
    void SetNaN();

    // this := this op arg, rounded half up to eight groups; overflow gives an infinity,
    // underflow zero. A null argument counts as zero. x / 0 is an infinity of x's sign;
    // 0 / 0, x % 0, 0 x infinity and infinity % x are NaN; x % infinity is x.
    void AddDecimal(const Zu_Decimal* arg);
    void SubDecimal(const Zu_Decimal* arg);
    void MulDecimal(const Zu_Decimal* arg);
    void DivDecimal(const Zu_Decimal* arg);
    // Remainder of truncated division, with this value's sign.
    void ModDecimal(const Zu_Decimal* arg);

    // Negative, 0 or positive. An infinity is greater (+) or less (-) than everything, itself
    // included; NaN is less than every number and equal only to NaN. A null argument is zero.
    int CompDecimal(const Zu_Decimal* arg) const;

    // Integer part, truncated toward zero, wrapping in 32 bits; 0 for NaN and infinities.
    int32_t ToInt32() const;
    // The nearest double; NaN and the infinities give NaN and +-Infinity.
    double ToDouble() const;
    Zu_XString ToString() const;
    Zu_XString ToLocaleString(const char* locale) const;
    // The value as money by a strfmon format (zu_decfmon_l, at most 126 bytes) under the
    // conventions of locale (null: the thread's); empty when the format fails or does not fit.
    Zu_XString ToCurrencyString(const char* format, const char* locale) const;

    // The record, as the monetary formatter and the binary form read it.
    const _ZUDECIMAL& GetValue() const { return m_value; }

protected:
    // Parse helpers: the value of n integer digits; n fraction digits as a group padded right
    // ("5" is 5000); the exponent after 'e' (saturating at +-32767).
    static short _StrToInteger(const char* digits, int n);
    static short _StrToFraction(const char* digits, int n);
    static short _StrToExponent(const char* text);
    // Magnitudes of two finite values: negative, 0 or positive.
    static short _CmpDecBuff(const Zu_Decimal* a, const Zu_Decimal* b);

    int _IsZeroInteger() const;
    int _IsZeroFraction() const;
    // this := |a| op |b| for finite non-zero a and b (either may be this). Sum and difference
    // take a positive sign and need |a| > |b| for the difference; the product and quotient take
    // sign a x b, the remainder a's sign.
    void _AddDecBuff(const Zu_Decimal* a, const Zu_Decimal* b);
    void _SubDecBuff(const Zu_Decimal* a, const Zu_Decimal* b);
    void _MulDecBuff(const Zu_Decimal* a, const Zu_Decimal* b);
    void _DivDecBuff(const Zu_Decimal* a, const Zu_Decimal* b);
    void _ModDecBuff(const Zu_Decimal* a, const Zu_Decimal* b);
    // this := this x 10^n.
    void _ShiftDecBuff(int n);
    // Writes the text and a terminating zero into buffer, which holds _TextCapacity() bytes;
    // returns the length. The locale is not used.
    int _ToString(char* buffer, const char* locale) const;
    int _TextCapacity() const;

private:
    void SetZero();
    // Sets this from count groups (each 0..9999) whose first has exponent topExp
    // (value = sum g[k] x 10000^(topExp - k)): strips zero groups, rounds the ninth
    // significant group half up and applies the overflow and underflow limits.
    void _Pack(const uint32_t* groups, int count, int32_t topExp, int sign);
    // Makes an arbitrary record valid: unknown status NaN, bad groups NaN, then normalised.
    void _Sanitize();

    _ZUDECIMAL m_value;
};

// Counted pointer to a decimal: adds a reference on store, releases on overwrite and
// destruction.
class ZU_API Zu_DecimalPtr {
public:
    ZU_POOL_NEW_DELETE

    constexpr Zu_DecimalPtr() noexcept : m_pDecimal(nullptr) {}
    explicit Zu_DecimalPtr(Zu_Decimal* decimal) noexcept : m_pDecimal(decimal)
    {
        if (decimal)
            decimal->AddRef();
    }
    Zu_DecimalPtr(const Zu_DecimalPtr& other) noexcept : Zu_DecimalPtr(other.m_pDecimal) {}
    ~Zu_DecimalPtr() { Release(); }

    Zu_DecimalPtr& operator=(const Zu_DecimalPtr& other) noexcept
    {
        Assign(other.m_pDecimal);
        return *this;
    }
    Zu_DecimalPtr& operator=(Zu_Decimal* decimal) noexcept
    {
        Assign(decimal);
        return *this;
    }

    // The new decimal is referenced before the old one is released (it may own the new one).
    void Assign(Zu_Decimal* decimal) noexcept
    {
        if (decimal == m_pDecimal)
            return;
        if (decimal)
            decimal->AddRef();
        Zu_Decimal* old = m_pDecimal;
        m_pDecimal = decimal;
        if (old)
            old->Release();
    }
    void Release() noexcept
    {
        Zu_Decimal* old = m_pDecimal;
        m_pDecimal = nullptr;
        if (old)
            old->Release();
    }

    Zu_Decimal* GetPtr() const noexcept { return m_pDecimal; }
    operator Zu_Decimal*() const noexcept { return m_pDecimal; }
    Zu_Decimal* operator->() const noexcept { return m_pDecimal; }
    bool IsNull() const noexcept { return m_pDecimal == nullptr; }

private:
    Zu_Decimal* m_pDecimal;
};
static_assert(sizeof(Zu_DecimalPtr) == sizeof(void*), "a counted pointer is one pointer");
