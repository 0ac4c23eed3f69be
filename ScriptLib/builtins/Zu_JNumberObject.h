// Zu_JNumberObject: the wrapper object of a script number and the number-formatting methods of
// Number.prototype (toExponential, toFixed, toPrecision and the locale forms).
#pragma once

#include <cstdint>

#include "ScriptLib/builtins/Zu_JObjectObject.h"
#include "foundation/Zu_XString.h"
#include "object/Zu_ObjectMap.h"
#include "platform/Zu_Platform.h"
#include "value/Zu_Variant.h"

// Invariants: the value is INT32, DOUBLE or DECIMAL; the methods never change it. The method map
// holds the class's own rows only (toString comes from the copy of Object.prototype's members).
class ZU_API Zu_JNumberObject : public Zu_JObjectObject {
public:
    Zu_JNumberObject() noexcept;  // INT32 0
    // Holds value's number (see SetNumber).
    explicit Zu_JNumberObject(const Zu_Variant& value);
    ~Zu_JNumberObject() override;
    Zu_JNumberObject(const Zu_JNumberObject&) = delete;
    Zu_JNumberObject& operator=(const Zu_JNumberObject&) = delete;

    static const char* _TypeName() noexcept;  // "JNumberObject"
    static ZuTypeCode _TypeCode() noexcept;
    // The object itself when it is a Number object, else null.
    static Zu_JNumberObject* AsJNumberObject(const Zu_Object* object) noexcept;

    const Zu_Variant& GetNumber() const noexcept { return m_value; }
    // An INT32, DOUBLE or DECIMAL value (a BYREF followed) is copied; anything else is stored as
    // the DOUBLE of its ToDouble.
    void SetNumber(const Zu_Variant& value);

    const char* GetTypeName() const override;
    int IsInstanceOf(ZuTypeCode typeCode) const override;
    int IsInstanceOf(const char* typeName) const override;
    int ConvToValue(Zu_Variant& out) const override;   // a copy of the value, 1
    int ConvToNumber(Zu_Variant& out) const override;  // the same
    int ConvToString(Zu_XString& out) const override;  // the value's text, 1
    // A finite value as the locale's number text; NaN and both infinities give "NaN".
    int ConvToLocaleString(Zu_XString& out, const char* locale) const override;

    ZU_DECLARE_METHOD_MAP()

    // Digits or precision outside their range give ZU_E_DIGITSRANGE with result untouched.
    int32_t method_toExponential(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_toFixed(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_toPrecision(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_toLocaleString(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_valueOf(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_toFixedLocaleString(const Zu_Variant* args, int count, Zu_Variant& result);

    // The texts of the methods for a double (also for hosts); status 0 or ZU_E_DIGITSRANGE
    // (out untouched). toExponential and toFixed take 0..20 fraction digits; toPrecision 1..21
    // significant digits, or precision 0 for "as many as the value has".
    static int32_t FormatExponential(double x, int32_t fractionDigits, Zu_XString& out);
    static int32_t FormatFixed(double x, int32_t fractionDigits, const char* locale,
                               Zu_XString& out);
    static int32_t FormatPrecision(double x, int32_t precision, Zu_XString& out);

private:
    Zu_Variant m_value;
};
