// Zu_JMathObject: the script Math object: read-only constants and the mathematical functions,
// with decimal digits for ceil, floor and round and the runtime's generator behind random.
#pragma once

#include <cstdint>

#include "ScriptLib/builtins/Zu_JObjectObject.h"
#include "foundation/Zu_XString.h"
#include "object/Zu_ObjectMap.h"
#include "platform/Zu_Platform.h"
#include "value/Zu_Variant.h"

// One instance is published as the global "Math"; it has no prototype and no constructor. The
// functions other than random ignore the object they run on.
class ZU_API Zu_JMathObject : public Zu_JObjectObject {
public:
    Zu_JMathObject() noexcept;
    ~Zu_JMathObject() override;
    Zu_JMathObject(const Zu_JMathObject&) = delete;
    Zu_JMathObject& operator=(const Zu_JMathObject&) = delete;

    static const char* _TypeName() noexcept;  // "JMathObject"
    static ZuTypeCode _TypeCode() noexcept;

    // The value random seeded the runtime's generator with; 0 until the first random call.
    int32_t GetSeed() const noexcept { return m_seed; }

    const char* GetTypeName() const override;
    int IsInstanceOf(ZuTypeCode typeCode) const override;
    int IsInstanceOf(const char* typeName) const override;
    int ConvToString(Zu_XString& out) const override;  // "[object Math]", 1

    ZU_DECLARE_OBJECT_MAP()

    // ---- constants (DOUBLE) ----
    int32_t get_E(Zu_Variant& out);
    int32_t get_LN2(Zu_Variant& out);
    int32_t get_LN10(Zu_Variant& out);
    int32_t get_LOG2E(Zu_Variant& out);
    int32_t get_LOG10E(Zu_Variant& out);
    int32_t get_PI(Zu_Variant& out);
    int32_t get_SQRT1_2(Zu_Variant& out);
    int32_t get_SQRT2(Zu_Variant& out);

    // ---- functions: a DOUBLE result, or EMPTY with fewer arguments than needed; never fail ----
    static int32_t method_abs(const Zu_Variant* args, int count, Zu_Variant& result);
    static int32_t method_acos(const Zu_Variant* args, int count, Zu_Variant& result);
    static int32_t method_asin(const Zu_Variant* args, int count, Zu_Variant& result);
    static int32_t method_atan(const Zu_Variant* args, int count, Zu_Variant& result);
    static int32_t method_atan2(const Zu_Variant* args, int count, Zu_Variant& result);
    // ceil, floor and round take an optional count of decimal digits (above 0 to count).
    static int32_t method_ceil(const Zu_Variant* args, int count, Zu_Variant& result);
    static int32_t method_cos(const Zu_Variant* args, int count, Zu_Variant& result);
    static int32_t method_exp(const Zu_Variant* args, int count, Zu_Variant& result);
    static int32_t method_floor(const Zu_Variant* args, int count, Zu_Variant& result);
    static int32_t method_log(const Zu_Variant* args, int count, Zu_Variant& result);
    static int32_t method_max(const Zu_Variant* args, int count, Zu_Variant& result);
    static int32_t method_min(const Zu_Variant* args, int count, Zu_Variant& result);
    static int32_t method_pow(const Zu_Variant* args, int count, Zu_Variant& result);
    static int32_t method_round(const Zu_Variant* args, int count, Zu_Variant& result);
    static int32_t method_sin(const Zu_Variant* args, int count, Zu_Variant& result);
    static int32_t method_sqrt(const Zu_Variant* args, int count, Zu_Variant& result);
    static int32_t method_tan(const Zu_Variant* args, int count, Zu_Variant& result);
    // rand() over 32767 (0 to 1 inclusive); the first call seeds the generator from the clock.
    int32_t method_random(const Zu_Variant* args, int count, Zu_Variant& result);

private:
    int32_t m_seed;
};
