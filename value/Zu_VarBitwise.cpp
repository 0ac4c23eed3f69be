// Zu_VarBitwise: the bitwise operators and the three shifts on variants; every result is a
// 32-bit integer but the script's unsigned right shift, which gives a DOUBLE from 2^31.
#include <cmath>

#include "value/Zu_DateTime.h"
#include "value/Zu_Decimal.h"
#include "value/Zu_VarOperators.h"
#include "value/Zu_VarOperatorsInternal.h"

namespace {

// The shifts on 32-bit integers; the count uses its low five bits. Computed unsigned, so that
// bits shifted out of a negative value are defined.
int32_t ShiftLeft(int32_t value, int32_t count)
{
    return int32_t(uint32_t(value) << (uint32_t(count) & 31));
}

int32_t ShiftRight(int32_t value, int32_t count)
{
    return value >> (uint32_t(count) & 31);  // arithmetic: the sign bit copied in
}

int32_t ShiftRightUnsigned(int32_t value, int32_t count)
{
    return int32_t(uint32_t(value) >> (uint32_t(count) & 31));
}

enum ShiftKind { kLeft, kRight, kRightUnsigned };

int32_t Shift(ShiftKind kind, int32_t value, int32_t count)
{
    switch (kind) {
    case kLeft:
        return ShiftLeft(value, count);
    case kRight:
        return ShiftRight(value, count);
    default:
        return ShiftRightUnsigned(value, count);
    }
}

// The script operators' operand: its number (as the arithmetic operators read it, so a text is
// read as a number) truncated toward zero modulo 2^32; NaN and the infinities give 0.
int32_t ScriptOperand(const Zu_Variant& operand)
{
    const Zu_Variant& v = operand.Deref();
    if (v.m_type == ZU_VT_INT32 || v.m_type == ZU_VT_BOOLEAN)
        return zu_varop::IntOf(v);
    const double d = v.m_type == ZU_VT_DOUBLE ? v.m_val.dblVal : zu_varop::OperandNumber(v);
    if (d > -2147483649.0 && d < 2147483648.0)
        return int32_t(d);
    if (!std::isfinite(d))
        return 0;
    double low = std::fmod(std::trunc(d), 4294967296.0);  // exact, with the sign of d
    if (low < 0)
        low += 4294967296.0;
    return int32_t(uint32_t(low));
}

// Truncated toward zero; NaN, the infinities and values outside the int32 range give INT32_MIN.
int32_t DoubleOperand(double d)
{
    if (d > -2147483649.0 && d < 2147483648.0)
        return int32_t(d);
    return INT32_MIN;
}

// I(x) of the exported shifts: every type by a conversion of its own.
int32_t HostShiftOperand(const Zu_Variant& v)
{
    switch (v.m_type) {
    case ZU_VT_BOOLEAN:
    case ZU_VT_INT32:
        return v.m_val.intVal;
    case ZU_VT_DOUBLE:
        return DoubleOperand(v.m_val.dblVal);
    case ZU_VT_STRING:
        return v.m_val.strVal.ConvToInt32(0);
    case ZU_VT_OBJECT:
        return ObjectToInt32(v);
    case ZU_VT_ARRAY:
        return ArrayToInt32(v);
    case ZU_VT_DECIMAL:
        return v.m_val.objVal ? static_cast<const Zu_Decimal*>(v.m_val.objVal)->ToInt32() : 0;
    case ZU_VT_DATE:
        return v.m_val.objVal ? static_cast<const Zu_DateTime*>(v.m_val.objVal)->ToInt32ByType() : 0;
    case ZU_VT_BYREF:
        return v.m_val.refVal->ToInt32Primitive(0);
    default:
        return 0;  // EMPTY, NULL, BLOB, OBJMETHOD
    }
}

bool HasNoInteger(uint8_t type)
{
    return type == ZU_VT_EMPTY || type == ZU_VT_NULL || type == ZU_VT_BLOB || type == ZU_VT_OBJMETHOD;
}

void HostShift(ShiftKind kind, const Zu_Variant& a, const Zu_Variant& b, Zu_Variant& result)
{
    const uint8_t ta = a.m_type;
    const uint8_t tb = b.m_type;
    if (ta == ZU_VT_INT32 && tb == ZU_VT_INT32) {
        result.AssignInt32(Shift(kind, a.m_val.intVal, b.m_val.intVal));
        return;
    }
    if (zu_varop::TypeIndexOf(ta) == zu_varop::TI_OTHER || zu_varop::TypeIndexOf(tb) == zu_varop::TI_OTHER)
        return;
    if (ta == ZU_VT_OBJPROP)
        return;
    if (tb == ZU_VT_OBJPROP) {
        if (ta == ZU_VT_EMPTY || ta == ZU_VT_NULL)
            result.AssignInt32(0);
        return;
    }
    if (HasNoInteger(ta)) {
        result.AssignInt32(0);
        return;
    }
    const int32_t value = HostShiftOperand(a);
    if (HasNoInteger(tb)) {
        result.AssignInt32(value);  // a shift by nothing
        return;
    }
    result.AssignInt32(Shift(kind, value, HostShiftOperand(b)));
}

}  // namespace

int32_t Var_BitOp(const Zu_Variant& a, const Zu_Variant& b, short op)
{
    const int32_t x = ScriptOperand(a);
    if (op == ZU_BITOP_NOT)
        return ~x;
    const int32_t y = ScriptOperand(b);
    switch (op) {
    case ZU_BITOP_AND:
        return x & y;
    case ZU_BITOP_OR:
        return x | y;
    case ZU_BITOP_XOR:
        return x ^ y;
    default:
        return 0;
    }
}

void Var_Shift(const Zu_Variant& a, const Zu_Variant& b, Zu_Variant& result, short op)
{
    const int32_t value = ScriptOperand(a);
    const int32_t count = ScriptOperand(b);
    switch (op) {
    case ZU_SHIFT_LEFT:
        result.AssignInt32(ShiftLeft(value, count));
        break;
    case ZU_SHIFT_RIGHT:
        result.AssignInt32(ShiftRight(value, count));
        break;
    case ZU_SHIFT_URIGHT: {
        const uint32_t bits = uint32_t(ShiftRightUnsigned(value, count));
        if (bits > uint32_t(INT32_MAX))
            result.AssignDouble(double(bits));  // unsigned: beyond the INT32 range
        else
            result.AssignInt32(int32_t(bits));
        break;
    }
    default:
        result.AssignInt32(0);
        break;
    }
}

void Var_LShift(const Zu_Variant& a, const Zu_Variant& b, Zu_Variant& result)
{
    HostShift(kLeft, a, b, result);
}

void Var_SRShift(const Zu_Variant& a, const Zu_Variant& b, Zu_Variant& result)
{
    HostShift(kRight, a, b, result);
}

void Var_URShift(const Zu_Variant& a, const Zu_Variant& b, Zu_Variant& result)
{
    HostShift(kRightUnsigned, a, b, result);
}
