// Zu_InterpOperators: the operand conversions of the operators, the typeof texts, instanceof,
// is and the number fast path of the arithmetic operators.
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "ScriptLib/run/Zu_InterpInternal.h"
#include "ScriptLib/builtins/Zu_JObjectObject.h"
#include "ScriptLib/run/Zu_ScriptTypes.h"
#include "ScriptLib/run/Zu_UserClassObject.h"
#include "foundation/Zu_Status.h"
#include "object/Zu_ClassObject.h"
#include "object/Zu_LastError.h"
#include "value/Zu_VarOperators.h"

namespace zu_interp {

const Zu_XString& TypeErrorKind()
{
    static const Zu_XString s_kind("TypeError");
    return s_kind;
}

const Zu_XString& KindText(int which)
{
    static const Zu_XString s_kinds[] = {Zu_XString(""), Zu_XString("ThrownError"),
                                         Zu_XString("NativeError")};
    return s_kinds[which];
}

// typeof texts, shared so that the operator allocates nothing.
const Zu_XString& TypeofText(const Zu_Variant& value)
{
    static const Zu_XString s_texts[] = {Zu_XString("boolean"), Zu_XString("number"),
                                         Zu_XString("string"),  Zu_XString("decimal"),
                                         Zu_XString("function"), Zu_XString("object"),
                                         Zu_XString("undefined")};
    const Zu_Variant& v = value.Deref();
    switch (v.GetType()) {
    case ZU_VT_BOOLEAN:
        return s_texts[0];
    case ZU_VT_INT32:
    case ZU_VT_DOUBLE:
        return s_texts[1];
    case ZU_VT_STRING:
        return s_texts[2];
    case ZU_VT_DECIMAL:
        return s_texts[3];
    case ZU_VT_OBJECT:
        return ZuScriptFunctionOf(v.ToObject()) ? s_texts[4] : s_texts[5];
    case ZU_VT_NULL:
    case ZU_VT_ARRAY:
    case ZU_VT_DATE:
        return s_texts[5];
    default:
        return s_texts[6];
    }
}

namespace {

// Operand of + and the comparisons: a BYREF by a copy of its target, an object by its value (a
// null object by NULL; a script object through its script valueOf or toString; numberHint, for
// the relational operators: the value of the number conversion, a Date's time), arrays, dates,
// buffers and handles by their text. 0, or the status of a script conversion that failed.
[[nodiscard]] int32_t PrimitiveOperand(Zu_Variant& v, bool numberHint)
{
    if (v.IsByRef())
        TakeValue(v, v);
    switch (v.GetType()) {
    case ZU_VT_OBJECT:
        if (!v.ToObject()) {
            v.AssignNull();
        } else {
            Zu_Variant answer = numberHint ? ObjectToNumber(v) : ObjectToValue(v);
            TakeValue(v, answer);
            return ZuTakeConversionFailure();
        }
        break;
    case ZU_VT_ARRAY:
    case ZU_VT_DATE:
    case ZU_VT_BLOB:
    case ZU_VT_OBJPROP:
    case ZU_VT_OBJMETHOD: {
        Zu_XString text;
        v.ToString(text);
        v.AssignString(text);
        break;
    }
    default:
        break;
    }
    return 0;
}

}  // namespace

[[nodiscard]] int32_t ToPrimitiveOperand(Zu_Variant& v)
{
    return PrimitiveOperand(v, false);
}
[[nodiscard]] int32_t ToRelationalOperand(Zu_Variant& v)
{
    return PrimitiveOperand(v, true);
}

// Operand of the other arithmetic, shift and bitwise operators: texts by their number ("true"
// and "false" are NaN), objects by their number. 0, or the status of a script conversion that
// failed.
[[nodiscard]] int32_t ToArithmeticOperand(Zu_Variant& v)
{
    if (v.IsByRef())
        TakeValue(v, v);
    if (v.GetType() == ZU_VT_STRING) {
        const Zu_XString& text = v.m_val.strVal;
        const char* p = static_cast<const char*>(text);
        if (p && (strcmp(p, "true") == 0 || strcmp(p, "false") == 0)) {
            v.AssignDouble(std::numeric_limits<double>::quiet_NaN());
        } else {
            Zu_Variant number = v.ToNumber();
            TakeValue(v, number);
        }
    } else if (v.GetType() == ZU_VT_OBJECT) {
        Zu_Variant number = ObjectToNumber(v);
        TakeValue(v, number);
        return ZuTakeConversionFailure();
    }
    return 0;
}

// L instanceof R: type codes, not a walk along the prototype chain.
bool InstanceOf(const Zu_Variant& left, const Zu_Variant& right)
{
    if (!HoldsObject(left) || !HoldsObject(right))
        return false;
    Zu_Object* l = left.Deref().ToObject();
    Zu_Object* r = right.Deref().ToObject();
    const bool scriptObject = l->IsInstanceOf("JObjectObject");
    if (scriptObject && ZuScriptFunctionOf(r)) {
        Zu_Variant proto;
        if (r->GetVariable(Zu_JObjectObject::PrototypeName(), proto, 0) < 0 || !HoldsObject(proto))
            return false;
        const Zu_JObjectObject* p = Zu_JObjectObject::AsJObjectObject(proto.Deref().ToObject());
        if (!p)
            return false;
        // The constructor's prototype somewhere on the left operand's prototype chain.
        const Zu_JObjectObject* link = Zu_JObjectObject::AsJObjectObject(l)->GetPrototype();
        for (int depth = 0; link && depth < 4096; ++depth) {
            if (link == p)
                return true;
            const Zu_JObjectObject* next = link->GetPrototype();
            if (next == link)
                break;  // Object.prototype links to itself
            link = next;
        }
        return false;
    }
    if (r->IsInstanceOf("ClassObjectBase")) {
        // A script class: the instance's class chain.
        if (r->IsInstanceOf(Zu_UserClassObject::_TypeCode()))
            return InstanceOfClass(l, static_cast<Zu_ClassObjectBase*>(r));
        if (scriptObject)
            return true;
        return l->IsInstanceOf(static_cast<const char*>(static_cast<Zu_ClassObjectBase*>(r)->GetClassName())) != 0;
    }
    return l->IsInstanceOf(ZuTypeCode(r->GetTypeName())) != 0;
}

// L is R (R's cell flags tell a type sample).
bool IsOperator(const Zu_Variant& left, const Zu_Variant& right, uint32_t rightFlags)
{
    const Zu_Variant& l = left.Deref();
    const Zu_Variant& r = right.Deref();
    if (r.GetType() == ZU_VT_OBJECT) {
        Zu_Object* ro = r.ToObject();
        if (!ro)
            return false;
        if (ro->IsInstanceOf("ClassObjectBase")) {
            Zu_Object* lo = HoldsObject(l) ? l.ToObject() : nullptr;
            Zu_ClassObjectBase* cls = lo ? lo->GetClassObjectBase() : nullptr;
            return cls && strcmp(static_cast<const char*>(cls->GetClassName()),
                                 static_cast<const char*>(static_cast<Zu_ClassObjectBase*>(ro)->GetClassName())) == 0;
        }
        if (!ZuScriptFunctionOf(ro))
            return false;
        const char* name = ro->GetName();
        name = name ? name : "";
        if (HoldsObject(l) && l.ToObject()->IsInstanceOf("JObjectObject")) {
            Zu_JObjectObject* lo = static_cast<Zu_JObjectObject*>(l.ToObject());
            Zu_JObjectObject* proto = lo->GetPrototype();
            if (!proto)
                return false;
            if (strcmp(name, "Object") == 0)
                return true;
            Zu_Variant ctor;
            if (proto->GetVariable(Zu_XString("constructor"), ctor, 0) < 0)
                return false;
            return ctor.Deref().ToObject() == ro;
        }
        if (strcmp(name, "Boolean") == 0)
            return l.GetType() == ZU_VT_BOOLEAN;
        if (strcmp(name, "Number") == 0)
            return l.GetType() == ZU_VT_INT32 || l.GetType() == ZU_VT_DOUBLE;
        if (strcmp(name, "String") == 0)
            return l.GetType() == ZU_VT_STRING;
        return false;
    }
    if (!(rightFlags & ZU_REF_TYPESAMPLE) || (r.GetAttribute() & 0xF0) != ZU_DECLTYPE_PRIMITIVE)
        return false;
    if (r.GetType() == ZU_VT_DECIMAL && HoldsObject(l) && l.ToObject()->IsInstanceOf("Decimal"))
        return true;
    return l.GetType() == r.GetType();
}

// a op b for two numbers (INT32 or DOUBLE) as the variant operators give it: an INT32 sum or
// difference beyond 32 bits and every INT32 product are DOUBLEs, an INT32 remainder by 0 is NaN,
// and a NaN result is the operators' own (positive, quiet) NaN. False, out untouched, for other
// operands and operators.
namespace {

// value << count, >> count or >>> count (count modulo 32); an unsigned result beyond INT32 is a
// DOUBLE.
void ShiftInt32(int code, int32_t value, int32_t count, Zu_Variant& out)
{
    const uint32_t shift = uint32_t(count) & 31;
    if (code == ZUEXPR_OP_LSHIFT) {
        out.AssignInt32(int32_t(uint32_t(value) << shift));
    } else if (code == ZUEXPR_OP_RSHIFT) {
        out.AssignInt32(value >> shift);
    } else {
        const uint32_t bits = uint32_t(value) >> shift;
        if (bits > uint32_t(INT32_MAX))
            out.AssignDouble(double(bits));
        else
            out.AssignInt32(int32_t(bits));
    }
}

}  // namespace

bool NumberArith(int code, const Zu_Variant& a, const Zu_Variant& b, Zu_Variant& out)
{
    constexpr double kNaN = std::bit_cast<double>(uint64_t(0x7FF8000000000000ull));
    const uint8_t ta = a.GetType();
    const uint8_t tb = b.GetType();
    if (ta == ZU_VT_INT32 && tb == ZU_VT_INT32) {
        const int32_t x = a.m_val.intVal, y = b.m_val.intVal;
        switch (code) {
        case ZUEXPR_OP_ADD:
            Var_IntAdd(x, y, out);
            return true;
        case ZUEXPR_OP_MIN:
            Var_IntSub(x, y, out);
            return true;
        case ZUEXPR_OP_MUL:
            out.AssignDouble(double(x) * double(y));
            return true;
        case ZUEXPR_OP_MOD:
            if (y == 0)
                out.AssignDouble(kNaN);
            else
                out.AssignInt32(y == -1 ? 0 : x % y);  // INT32_MIN % -1 traps as a division
            return true;
        case ZUEXPR_OP_DIV:
            break;  // as two doubles
        case ZUEXPR_OP_LSHIFT:
        case ZUEXPR_OP_RSHIFT:
        case ZUEXPR_OP_ZRSHIFT:
            ShiftInt32(code, x, y, out);
            return true;
        default:
            return false;
        }
    }
    if ((ta != ZU_VT_INT32 && ta != ZU_VT_DOUBLE) || (tb != ZU_VT_INT32 && tb != ZU_VT_DOUBLE))
        return false;
    const double x = ta == ZU_VT_DOUBLE ? a.m_val.dblVal : double(a.m_val.intVal);
    const double y = tb == ZU_VT_DOUBLE ? b.m_val.dblVal : double(b.m_val.intVal);
    double d;
    switch (code) {
    case ZUEXPR_OP_ADD: d = x + y; break;
    case ZUEXPR_OP_MIN: d = x - y; break;
    case ZUEXPR_OP_MUL: d = x * y; break;
    case ZUEXPR_OP_DIV: d = x / y; break;
    case ZUEXPR_OP_MOD:
        // Whole numbers below 2^53, x not negative (fmod keeps the sign of x, -0 included):
        // the integer remainder is fmod's exact result.
        if (!std::signbit(x) && x < 9007199254740992.0 && y > 0 && y < 9007199254740992.0 &&
            x == double(int64_t(x)) && y == double(int64_t(y)))
            d = double(uint64_t(x) % uint64_t(y));
        else
            d = std::fmod(x, y);
        break;
    case ZUEXPR_OP_LSHIFT:
    case ZUEXPR_OP_RSHIFT:
    case ZUEXPR_OP_ZRSHIFT: {
        int32_t value, count;
        if (!Int32Operand(a, value) || !Int32Operand(b, count))
            return false;
        ShiftInt32(code, value, count, out);
        return true;
    }
    default: return false;
    }
    out.AssignDouble(d == d ? d : kNaN);
    return true;
}

}  // namespace zu_interp
