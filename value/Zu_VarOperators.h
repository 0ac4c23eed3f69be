// Zu_VarOperators: the script operators on variants (arithmetic, comparison by code, shifts and
// bitwise), the operand conversions they share, and two numeric routines.
#pragma once

#include <cstdint>

#include "foundation/Zu_XString.h"
#include "platform/Zu_Platform.h"
#include "value/Zu_Variant.h"

// Operation codes of Var_Cmp.
constexpr short ZU_CMP_EQ = 17;         // loose equality
constexpr short ZU_CMP_GT = 18;
constexpr short ZU_CMP_GE = 19;
constexpr short ZU_CMP_LT = 20;
constexpr short ZU_CMP_LE = 21;
constexpr short ZU_CMP_STRICT_EQ = 22;
// Operation codes of Var_Shift.
constexpr short ZU_SHIFT_LEFT = 49;
constexpr short ZU_SHIFT_RIGHT = 50;    // arithmetic: the sign bit copied in
constexpr short ZU_SHIFT_URIGHT = 51;   // logical: zeros shifted in
// Operation codes of Var_BitOp.
constexpr short ZU_BITOP_AND = 65;
constexpr short ZU_BITOP_OR = 66;
constexpr short ZU_BITOP_XOR = 67;
constexpr short ZU_BITOP_NOT = 68;      // B is ignored (pass Zu_Variant::_ZuNullVariant)

// ---- arithmetic (Zu_VarArith.cpp) ----
// Each decides by the pair of type codes and writes result whole with an Assign form (a BYREF
// result is overwritten, never written through). The result may be an operand. What has no number
// gives a DOUBLE NaN; an OBJPROP operand leaves result untouched (Sub to Mod: NaN when A is EMPTY).
// + joins texts when either side is text-like; INT32 + and - never wrap (Var_IntAdd); INT32 x
// INT32 and every division give a DOUBLE; a DECIMAL operand makes the result a new DECIMAL.
// Var_Add gives 0, or ZU_E_NOTAVAILABLE (result EMPTY) when a joined text or byte buffer cannot
// be made whole: beyond the size limit, or out of memory.
ZU_API int32_t Var_Add(const Zu_Variant& a, const Zu_Variant& b, Zu_Variant& result);
ZU_API void Var_Sub(const Zu_Variant& a, const Zu_Variant& b, Zu_Variant& result);
ZU_API void Var_Mul(const Zu_Variant& a, const Zu_Variant& b, Zu_Variant& result);
ZU_API void Var_Div(const Zu_Variant& a, const Zu_Variant& b, Zu_Variant& result);
// Truncating remainder (sign of A); x % 0 is NaN, INT32_MIN % -1 is 0.
ZU_API void Var_Mod(const Zu_Variant& a, const Zu_Variant& b, Zu_Variant& result);

// result := INT32 x + y (x - y) while the exact value fits 32 bits, else that value as a DOUBLE.
// The DOUBLE store is out of line so that the INT32 path stays one add and one branch.
[[gnu::cold, gnu::noinline]] inline void Var_AssignExact(double value, Zu_Variant& result) noexcept
{
    result.AssignDouble(value);
}

inline void Var_IntAdd(int32_t x, int32_t y, Zu_Variant& result) noexcept
{
    int32_t sum;
    if (__builtin_add_overflow(x, y, &sum)) [[unlikely]] {
        Var_AssignExact(double(x) + double(y), result);
        return;
    }
    result.AssignInt32(sum);
}

inline void Var_IntSub(int32_t x, int32_t y, Zu_Variant& result) noexcept
{
    int32_t difference;
    if (__builtin_sub_overflow(x, y, &difference)) [[unlikely]] {
        Var_AssignExact(double(x) - double(y), result);
        return;
    }
    result.AssignInt32(difference);
}

// ---- operand conversions shared by the operators (Zu_VarArith.cpp) ----
// The object's value as the operators see it: never an OBJECT (an object answering with an object
// reads as EMPTY) and never a BYREF (a BYREF answer is copied from its target). EMPTY when the
// variant holds no object.
ZU_API Zu_Variant ObjectToValue(const Zu_Variant& v);    // ConvToValue
ZU_API Zu_Variant ObjectToNumber(const Zu_Variant& v);   // ConvToNumber
// ConvToString of the object; empty when none is held.
ZU_API Zu_XString ObjectToString(const Zu_Variant& v);
// ToDouble / ToInt32 of ObjectToNumber; NaN / 0 when no object is held.
ZU_API double ObjectToDouble(const Zu_Variant& v);
ZU_API int32_t ObjectToInt32(const Zu_Variant& v);
// The only element of a one-element ARRAY, else Zu_Variant::_ZuNullVariant.
ZU_API const Zu_Variant* ArrayFirstElement(const Zu_Variant& v);
// ToInt32 of the only element of a one-element ARRAY, else 0.
ZU_API int32_t ArrayToInt32(const Zu_Variant& v);
// "function NAME() {\n\t[native code]\n}" for an OBJMETHOD (NAME: its member-map row's name).
ZU_API Zu_XString NativeFunctionText(const Zu_Variant& v);
// result := STRING first + second; shares first's block when second is empty. 0, or
// ZU_E_NOTAVAILABLE (result EMPTY) beyond the string size limit or out of memory.
ZU_API int32_t ConcatToResult(Zu_Variant& result, const Zu_XString& first, const Zu_XString& second);

// ---- numeric routines (Zu_VarArith.cpp) ----
// +1 for +infinity, -1 for -infinity, 0 for everything else (NaN included).
ZU_API int InfinitySign(double value);
// ecvt (eflag non-zero: ndigits significant digits) or fcvt (eflag 0: ndigits digits after the
// point) into buf, rounded half up on the exact decimal digits of value; *decpt the position of
// the point, *sign 1 below zero. -1 for a null or too small buffer (bufsize <= ndigits) or when
// the integer digits do not fit (buf[0] is then 0); 0 otherwise. NaN and infinities: 0, nothing
// written.
ZU_API int DoubleToDigits(double value, int ndigits, int* decpt, int* sign, int eflag, char* buf,
                          int bufsize);

// ---- comparison by operation code (Zu_VarCompare.cpp) ----
// 1 or 0. Serves Zu_Variant::Compare; rules differ from the Zu_Variant comparison operators.
ZU_API int Var_Cmp(const Zu_Variant& a, const Zu_Variant& b, short op);

// ---- bitwise and shifts (Zu_VarBitwise.cpp) ----
// The script operators. Each operand is its number (texts read as numbers, as by Var_Sub)
// truncated modulo 2^32; NaN and the infinities count 0.
// And, or, xor or not (A alone); any other op gives 0.
ZU_API int32_t Var_BitOp(const Zu_Variant& a, const Zu_Variant& b, short op);
// INT32 result, but the unsigned right shift gives a DOUBLE from 2^31; the count uses its low
// five bits; any other op gives INT32 0.
ZU_API void Var_Shift(const Zu_Variant& a, const Zu_Variant& b, Zu_Variant& result, short op);
// The same shifts with every operand type converted (texts read as integers, objects and
// one-element arrays through their number). An OBJPROP leaves result untouched.
ZU_API void Var_LShift(const Zu_Variant& a, const Zu_Variant& b, Zu_Variant& result);
ZU_API void Var_SRShift(const Zu_Variant& a, const Zu_Variant& b, Zu_Variant& result);
ZU_API void Var_URShift(const Zu_Variant& a, const Zu_Variant& b, Zu_Variant& result);
