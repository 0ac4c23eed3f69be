// Zu_JNumberObject: conversions of the Number wrapper and the number-formatting methods.
#include "ScriptLib/builtins/Zu_JNumberObject.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "ScriptLib/builtins/Zu_JCheckedMethod.h"
#include "foundation/Zu_Dtoa.h"
#include "foundation/Zu_Status.h"
#include "foundation/Zu_StrUtil.h"

static const char s_typeNameJNumberObject[] = "JNumberObject";

namespace {

// The shortest round-trip digits of a finite x: |x| = 0.d1..dc x 10^e. Room for 17 digits and
// the zeros a rounding to 21 digits pads with.
struct Digits {
    char d[32];
    int c;
    int e;
};

bool ShortDigits(double x, Digits& out) noexcept
{
    if (x == 0) {
        std::strcpy(out.d, "0");
        out.c = 1;
        out.e = 1;
        return true;
    }
    int decpt = 0;
    int sign = 0;
    char* s = zu_dtoa(x, 0, &decpt, &sign);
    if (!s)
        return false;
    const size_t n = std::strlen(s);
    const bool ok = n > 0 && n < sizeof out.d;
    if (ok) {
        std::memcpy(out.d, s, n + 1);
        out.c = int(n);
        out.e = decpt;
    }
    zu_freedtoa(s);
    return ok;
}

// Cuts the digits to n (1 or more), half up on the first dropped digit; a carry out of the first
// digit makes them 1 followed by zeros and raises e.
void RoundTo(Digits& dg, int n) noexcept
{
    if (dg.c <= n)
        return;
    const bool up = dg.d[n] >= '5';
    dg.d[n] = 0;
    dg.c = n;
    if (up && RoundUpDigits(dg.d, n - 1)) {
        dg.d[0] = '1';
        std::memset(dg.d + 1, '0', size_t(n - 1));
        ++dg.e;
    }
}

// NaN and the infinities: out := their text, true.
bool SpecialText(double x, Zu_XString& out)
{
    if (std::isnan(x))
        out.Set("NaN", -1);
    else if (std::isinf(x))
        out.Set(x > 0 ? "Infinity" : "-Infinity", -1);
    else
        return false;
    return true;
}

void AppendZeros(Zu_XString& out, int n)
{
    for (; n > 0; --n)
        out += '0';
}

// d1, "." and the following digits padded with zeros to f fraction digits (no point for f 0),
// "e" and the signed exponent e - 1.
void PutExponential(const Digits& dg, bool negative, int f, Zu_XString& out)
{
    out.Set("", 0);
    if (negative)
        out += '-';
    out += dg.d[0];
    if (f > 0) {
        out += '.';
        out += dg.d + 1;
        AppendZeros(out, f - (dg.c - 1));
    }
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "e%+d", dg.e - 1);
    out += exponent;
}

int32_t DigitsArgument(const Zu_Variant* args, int count, int index, int32_t absent)
{
    return args && count > index ? args[index].ToInt32() : absent;
}

Zu_XString TextArgument(const Zu_Variant* args, int count, int index)
{
    return args && count > index ? args[index].GetString() : Zu_XString();
}

}  // namespace

// ---- construction and identity ----

Zu_JNumberObject::Zu_JNumberObject() noexcept { m_value.AssignInt32(0); }

Zu_JNumberObject::Zu_JNumberObject(const Zu_Variant& value) { SetNumber(value); }

Zu_JNumberObject::~Zu_JNumberObject() = default;

const char* Zu_JNumberObject::_TypeName() noexcept { return s_typeNameJNumberObject; }

ZuTypeCode Zu_JNumberObject::_TypeCode() noexcept
{
    return reinterpret_cast<ZuTypeCode>(s_typeNameJNumberObject);
}

Zu_JNumberObject* Zu_JNumberObject::AsJNumberObject(const Zu_Object* object) noexcept
{
    if (!object || !object->IsInstanceOf(_TypeCode()))
        return nullptr;
    return dynamic_cast<Zu_JNumberObject*>(const_cast<Zu_Object*>(object));
}

void Zu_JNumberObject::SetNumber(const Zu_Variant& value)
{
    const Zu_Variant& v = value.Deref();
    const uint8_t type = v.GetType();
    if (type == ZU_VT_INT32 || type == ZU_VT_DOUBLE || type == ZU_VT_DECIMAL) {
        Zu_Variant copy(v);  // v may be this object's own value
        m_value.Reset();
        m_value.SetValue(copy);
    } else {
        m_value.AssignDouble(v.ToDouble());
    }
}

const char* Zu_JNumberObject::GetTypeName() const { return _TypeName(); }

int Zu_JNumberObject::IsInstanceOf(ZuTypeCode typeCode) const
{
    return typeCode == _TypeCode() ? 1 : Zu_JObjectObject::IsInstanceOf(typeCode);
}

int Zu_JNumberObject::IsInstanceOf(const char* typeName) const
{
    return zu_nullstrcmp(typeName, _TypeName()) == 0 ? 1 : Zu_JObjectObject::IsInstanceOf(typeName);
}

// ---- conversions ----

int Zu_JNumberObject::ConvToValue(Zu_Variant& out) const
{
    out.Reset();
    out.SetValue(m_value);
    return 1;
}

int Zu_JNumberObject::ConvToNumber(Zu_Variant& out) const { return ConvToValue(out); }

int Zu_JNumberObject::ConvToString(Zu_XString& out) const
{
    out.Set("", 0);
    m_value.ToString(out);
    return 1;
}

int Zu_JNumberObject::ConvToLocaleString(Zu_XString& out, const char* locale) const
{
    if (!std::isfinite(m_value.ToDouble())) {
        out.Set("NaN", -1);
        return 1;
    }
    out.Set("", 0);
    m_value.ToLocaleString(out, locale);
    return 1;
}

// ---- formatting ----

int32_t Zu_JNumberObject::FormatExponential(double x, int32_t f, Zu_XString& out)
{
    if (f < 0 || f > 20)
        return ZU_E_DIGITSRANGE;
    if (SpecialText(x, out))
        return ZU_S_OK;
    Digits dg;
    if (!ShortDigits(x, dg))
        return ZU_E_FAIL;
    // No fraction digits asked for: as many as keep every digit of the value, and for a
    // magnitude of 1 or more at least those of its integer part.
    if (f == 0)
        f = dg.e - 1 > dg.c - 1 ? dg.e - 1 : dg.c - 1;
    if (f + 1 < dg.c)
        RoundTo(dg, f + 1);
    PutExponential(dg, x < 0, f, out);
    return ZU_S_OK;
}

int32_t Zu_JNumberObject::FormatFixed(double x, int32_t f, const char* locale, Zu_XString& out)
{
    if (f < 0 || f > 20)
        return ZU_E_DIGITSRANGE;
    if (SpecialText(x, out))
        return ZU_S_OK;
    if (x > -1e22 && x < 1e22) {
        if (locale)
            out.SetMaskFixedLocale(x, f, locale);
        else
            out.SetMaskFixed(x, f);
        return ZU_S_OK;
    }
    char text[40];
    out.Set(text, ZuPlainDoubleText(x, text));
    return ZU_S_OK;
}

int32_t Zu_JNumberObject::FormatPrecision(double x, int32_t p, Zu_XString& out)
{
    if (p < 0 || p > 21)
        return ZU_E_DIGITSRANGE;
    if (SpecialText(x, out))
        return ZU_S_OK;
    Digits dg;
    if (!ShortDigits(x, dg))
        return ZU_E_FAIL;
    if (p == 0)
        p = dg.e > dg.c ? dg.e : dg.c;
    // Rounded before the form is chosen, so a carry (9.99 to two digits) is written with the
    // exponent it gives and never with a digit more than asked for.
    RoundTo(dg, p);
    const int c = dg.c;
    const int e = dg.e;
    if (e < -4 || e > 21 || e > p) {
        PutExponential(dg, x < 0, p - 1, out);
        return ZU_S_OK;
    }
    out.Set("", 0);
    if (x < 0)
        out += '-';
    bool point = false;
    if (e < 1) {
        out += "0.";
        point = true;
        AppendZeros(out, -e);
        out += dg.d;
    } else {
        const int whole = c < e ? c : e;
        for (int i = 0; i < whole; ++i)
            out += dg.d[i];
        AppendZeros(out, e - c);
        if (c > e) {
            out += '.';
            point = true;
            out += dg.d + e;
        }
    }
    if (c < p) {
        if (!point && p > e)
            out += '.';
        AppendZeros(out, p - (e > c ? e : c));
    }
    return ZU_S_OK;
}

// ---- Number.prototype ----

using Self = Zu_JNumberObject;  // keeps each row on one line

static const _MAP_OBJMETHOD_INFO s_methodRows[] = {
    //                     name                   id    argc  handler                           usage
    ZU_CHECKED_METHOD_ROW("toExponential",       1001, 1,    &Self::method_toExponential,       "toExponential([nFractionDigits])"),
    ZU_CHECKED_METHOD_ROW("toFixed",             1002, 1,    &Self::method_toFixed,             "toFixed([nFractionDigits])"),
    ZU_CHECKED_METHOD_ROW("toPrecision",         1003, 1,    &Self::method_toPrecision,         "toPrecision([nPrecision])"),
    ZU_CHECKED_METHOD_ROW("toLocaleString",      1004, 1,    &Self::method_toLocaleString,      "toLocaleString([locale])"),
    ZU_CHECKED_METHOD_ROW("valueOf",             1005, 0,    &Self::method_valueOf,             "valueOf()"),
    ZU_CHECKED_METHOD_ROW("toFixedLocaleString", 1006, 1,    &Self::method_toFixedLocaleString, "toFixedLocaleString([nFractionDigits[, locale]])"),
    ZU_MAP_END
};

// Over the root's empty map: the class's own six rows only.
ZU_IMPLEMENT_METHOD_MAP(Zu_JNumberObject, Zu_Object, s_methodRows)

int32_t Zu_JNumberObject::method_toExponential(const Zu_Variant* args, int count,
                                               Zu_Variant& result)
{
    Zu_XString text;
    int32_t status = FormatExponential(m_value.ToDouble(), DigitsArgument(args, count, 0, 0), text);
    if (status == ZU_S_OK)
        result.AssignString(text);
    return status;
}

int32_t Zu_JNumberObject::method_toFixed(const Zu_Variant* args, int count, Zu_Variant& result)
{
    Zu_XString text;
    int32_t status =
        FormatFixed(m_value.ToDouble(), DigitsArgument(args, count, 0, 0), nullptr, text);
    if (status == ZU_S_OK)
        result.AssignString(text);
    return status;
}

int32_t Zu_JNumberObject::method_toPrecision(const Zu_Variant* args, int count,
                                             Zu_Variant& result)
{
    // Without an argument the precision is the value's own; an explicit 0 is out of range.
    int32_t p = 0;
    if (args && count >= 1) {
        p = args[0].ToInt32();
        if (p < 1 || p > 21)
            return ZU_E_DIGITSRANGE;
    }
    Zu_XString text;
    int32_t status = FormatPrecision(m_value.ToDouble(), p, text);
    if (status == ZU_S_OK)
        result.AssignString(text);
    return status;
}

int32_t Zu_JNumberObject::method_toLocaleString(const Zu_Variant* args, int count,
                                                Zu_Variant& result)
{
    Zu_XString locale = TextArgument(args, count, 0);
    Zu_XString text;
    ConvToLocaleString(text, locale);
    result.AssignString(text);
    return ZU_S_OK;
}

int32_t Zu_JNumberObject::method_valueOf(const Zu_Variant*, int, Zu_Variant& result)
{
    ConvToValue(result);
    return ZU_S_OK;
}

int32_t Zu_JNumberObject::method_toFixedLocaleString(const Zu_Variant* args, int count,
                                                     Zu_Variant& result)
{
    const int32_t f = DigitsArgument(args, count, 0, 0);
    Zu_XString locale = TextArgument(args, count, 1);
    Zu_XString text;
    int32_t status = FormatFixed(m_value.ToDouble(), f, locale, text);
    if (status == ZU_S_OK)
        result.AssignString(text);
    return status;
}
