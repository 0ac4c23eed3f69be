// Zu_VarArith: + - * / % on variants by the pair of type codes, the operand conversions the
// operators share, the infinity test and the ecvt/fcvt digit generator.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "foundation/Zu_Status.h"
#include "object/Zu_ObjectMap.h"
#include "value/Zu_DateTime.h"
#include "value/Zu_Decimal.h"
#include "value/Zu_VarOperators.h"
#include "value/Zu_VarOperatorsInternal.h"
#include "value/Zu_VariantArray.h"

using namespace zu_varop;

namespace {

Zu_Decimal* DecimalOf(const Zu_Variant& v)
{
    return static_cast<Zu_Decimal*>(v.m_val.objVal);
}

Zu_DateTime* DateOf(const Zu_Variant& v)
{
    return static_cast<Zu_DateTime*>(v.m_val.objVal);
}

// Truncating remainder for y != 0; INT32_MIN % -1 (which traps as a division) is 0.
int32_t IntRemainder(int32_t x, int32_t y)
{
    return y == -1 ? 0 : x % y;
}

// The answer of an object's conversion as the operators use it: a BYREF answer is copied from its
// target, an OBJECT answer reads as EMPTY (applying the operator again would never end).
Zu_Variant Settled(const Zu_Variant& answer)
{
    // SetValue leaves the owned-child flag 0: dropping a copy of an owned slot's object must not
    // destroy the child.
    Zu_Variant value;
    value.SetValue(answer);
    if (value.m_type == ZU_VT_OBJECT)
        value.Reset();
    return value;
}

// A new decimal (count 0) holding v's value: a copy of a DECIMAL's decimal (NaN when it holds
// none), zero for NULL, a STRING through the text constructor, anything else through the double
// constructor. Null when the pool is exhausted.
Zu_Decimal* NewDecimalFrom(const Zu_Variant& v)
{
    switch (v.m_type) {
    case ZU_VT_DECIMAL: {
        if (v.m_val.objVal)
            return new Zu_Decimal(*DecimalOf(v));
        Zu_Decimal* nan = new Zu_Decimal();
        if (nan)
            nan->SetNaN();
        return nan;
    }
    case ZU_VT_NULL:
        return new Zu_Decimal();
    case ZU_VT_STRING:
        return new Zu_Decimal(static_cast<const char*>(v.m_val.strVal));
    default:
        return new Zu_Decimal(OperandNumber(v));
    }
}

enum ArithOp { kAdd, kSub, kMul, kDiv, kMod };

// result := A op B in decimal arithmetic on a new decimal; neither operand's decimal changes.
// Without memory the result is a DECIMAL that holds no decimal.
void DecimalResult(ArithOp op, const Zu_Variant& a, const Zu_Variant& b, Zu_Variant& result)
{
    Zu_DecimalPtr acc(NewDecimalFrom(a));
    Zu_DecimalPtr made;
    const Zu_Decimal* arg = nullptr;
    if (b.m_type == ZU_VT_DECIMAL && b.m_val.objVal) {
        arg = DecimalOf(b);
    } else {
        made = NewDecimalFrom(b);
        arg = made;
    }
    if (acc.IsNull() || !arg) {
        result.AssignDecimal(nullptr);
        return;
    }
    switch (op) {
    case kAdd:
        acc->AddDecimal(arg);
        break;
    case kSub:
        acc->SubDecimal(arg);
        break;
    case kMul:
        acc->MulDecimal(arg);
        break;
    case kDiv:
        acc->DivDecimal(arg);
        break;
    case kMod:
        acc->ModDecimal(arg);
        break;
    }
    result.AssignDecimal(acc);
}

double DoubleOp(ArithOp op, double x, double y)
{
    switch (op) {
    case kAdd:
        return x + y;
    case kSub:
        return x - y;
    case kMul:
        return x * y;
    case kDiv:
        return x / y;
    default:
        return std::fmod(x, y);
    }
}

void StoreNaN(Zu_Variant& result)
{
    result.AssignDouble(kNaN);
}

void StoreDouble(Zu_Variant& result, double d)
{
    result.AssignDouble(Canon(d));
}

// ---- Var_Add ----

// Cells of the + table (row A, column B).
enum AddCell : uint8_t {
    kAddUntouched,
    kAddNaN,
    kAddText,       // text of A followed by text of B
    kAddBytes,      // two byte buffers joined
    kAddValue,      // OBJECT operands replaced by their value, then again
    kAddInt,        // INT32 sum, a DOUBLE beyond 32 bits
    kAddDouble,     // DOUBLE sum
    kAddDecimal,    // DECIMAL sum
    kAddZero,       // NULL + NULL: INT32 0
    kAddIntB,       // NULL + BOOLEAN or INT32: INT32 B
    kAddIntA,       // BOOLEAN or INT32 + NULL: INT32 A
    kAddDoubleB,    // NULL + DOUBLE: B
    kAddDoubleA,    // DOUBLE + NULL: A
    kAddCopyB,      // NULL + DECIMAL: a copy of B
    kAddCopyA,      // DECIMAL + NULL: a copy of A
    kAddNumberB,    // NULL + DATE: DOUBLE number of B
};

#define U kAddUntouched
#define N kAddNaN
#define S kAddText
#define V kAddValue
#define I kAddInt
#define D kAddDouble
#define M kAddDecimal
// Columns: EMPTY NULL BOOLEAN INT32 DOUBLE OBJPROP OBJMETHOD STRING BLOB OBJECT ARRAY DECIMAL DATE
const uint8_t kAddTable[kTableTypes][kTableTypes] = {
    /* EMPTY     */ {N, N, N, N, N, U, S, S, S, V, S, N, N},
    /* NULL      */ {N, kAddZero, kAddIntB, kAddIntB, kAddDoubleB, U, S, S, S, V, S, kAddCopyB, kAddNumberB},
    /* BOOLEAN   */ {N, kAddIntA, I, I, D, U, S, S, S, V, S, M, S},
    /* INT32     */ {N, kAddIntA, I, I, D, U, S, S, S, V, S, M, S},
    /* DOUBLE    */ {N, kAddDoubleA, D, D, D, U, S, S, S, V, S, M, S},
    /* OBJPROP   */ {U, U, U, U, U, U, U, U, U, U, U, U, U},
    /* OBJMETHOD */ {S, S, S, S, S, U, S, S, S, S, S, S, S},
    /* STRING    */ {S, S, S, S, S, U, S, S, S, S, S, S, S},
    /* BLOB      */ {S, S, S, S, S, U, S, S, kAddBytes, S, S, S, S},
    /* OBJECT    */ {V, V, V, V, V, U, S, S, S, V, S, V, S},
    /* ARRAY     */ {S, S, S, S, S, U, S, S, S, S, S, S, S},
    /* DECIMAL   */ {N, kAddCopyA, M, M, M, U, S, S, S, V, S, M, S},
    /* DATE      */ {S, S, S, S, S, U, S, S, S, S, S, S, S},
};
#undef U
#undef N
#undef S
#undef V
#undef I
#undef D
#undef M

double PlainNumber(const Zu_Variant& v)
{
    return v.m_type == ZU_VT_DOUBLE ? v.m_val.dblVal : double(IntOf(v));
}

// A join that cannot be made whole (beyond the size limit, out of memory): EMPTY, never a cut one.
int32_t JoinFailed(Zu_Variant& result)
{
    result.Reset();
    return ZU_E_NOTAVAILABLE;
}

int32_t JoinBytes(const Zu_Variant& a, const Zu_Variant& b, Zu_Variant& result)
{
    const Zu_Buffer& first = a.m_val.blobVal;
    const Zu_Buffer& second = b.m_val.blobVal;
    const int64_t total = int64_t(first.GetLength()) + second.GetLength();
    if (total > Zu_SharedBuffer::kMaxCapacity)
        return JoinFailed(result);
    Zu_Buffer joined(first);
    joined.Append(second.GetBytes(), second.GetLength());
    if (joined.GetLength() != total)
        return JoinFailed(result);
    result.AssignBlob(joined);
    return 0;
}

int32_t AddImpl(const Zu_Variant& a, const Zu_Variant& b, Zu_Variant& result)
{
    const uint8_t ta = a.m_type;
    const uint8_t tb = b.m_type;
    if (ta == ZU_VT_INT32 && tb == ZU_VT_INT32) {
        Var_IntAdd(a.m_val.intVal, b.m_val.intVal, result);
        return 0;
    }
    if (ta == ZU_VT_DOUBLE && tb == ZU_VT_DOUBLE) {
        StoreDouble(result, a.m_val.dblVal + b.m_val.dblVal);
        return 0;
    }
    if (ta == ZU_VT_OBJPROP)
        return 0;
    // A BYREF's target is never a BYREF and an object's value is neither a BYREF nor an OBJECT,
    // so each step below removes one of them and the recursion stays shallow.
    if (ta == ZU_VT_BYREF) {
        if (tb == ZU_VT_OBJECT) {
            Zu_Variant value = ObjectToValue(b);
            return AddImpl(a, value, result);
        }
        return AddImpl(*a.m_val.refVal, b.Deref(), result);
    }
    if (tb == ZU_VT_BYREF)
        return AddImpl(a, *b.m_val.refVal, result);
    const int ia = TypeIndexOf(ta);
    const int ib = TypeIndexOf(tb);
    if (ia >= kTableTypes || ib >= kTableTypes)
        return 0;
    switch (kAddTable[ia][ib]) {
    case kAddUntouched:
        break;
    case kAddNaN:
        StoreNaN(result);
        break;
    case kAddText: {
        TextPiece second, first;  // B's text is produced before A's
        if (!MakeTextPiece(b, second) || !MakeTextPiece(a, first))
            return JoinFailed(result);
        return ConcatPieces(result, first, second) ? 0 : ZU_E_NOTAVAILABLE;
    }
    case kAddBytes:
        return JoinBytes(a, b, result);
    case kAddValue:
        if (tb == ZU_VT_OBJECT) {
            Zu_Variant valueB = ObjectToValue(b);
            if (ta == ZU_VT_OBJECT) {
                Zu_Variant valueA = ObjectToValue(a);
                return AddImpl(valueA, valueB, result);
            }
            return AddImpl(a, valueB, result);
        } else {
            Zu_Variant valueA = ObjectToValue(a);
            return AddImpl(valueA, b, result);
        }
    case kAddInt:
        Var_IntAdd(IntOf(a), IntOf(b), result);
        break;
    case kAddDouble:
        StoreDouble(result, PlainNumber(a) + PlainNumber(b));
        break;
    case kAddDecimal:
        DecimalResult(kAdd, a, b, result);
        break;
    case kAddZero:
        result.AssignInt32(0);
        break;
    case kAddIntB:
        result.AssignInt32(IntOf(b));
        break;
    case kAddIntA:
        result.AssignInt32(IntOf(a));
        break;
    case kAddDoubleB:
        StoreDouble(result, b.m_val.dblVal);
        break;
    case kAddDoubleA:
        StoreDouble(result, a.m_val.dblVal);
        break;
    case kAddCopyB:
        result.AssignDecimal(Zu_DecimalPtr(NewDecimalFrom(b)));
        break;
    case kAddCopyA:
        result.AssignDecimal(Zu_DecimalPtr(NewDecimalFrom(a)));
        break;
    case kAddNumberB:
        StoreDouble(result, OperandNumber(b));
        break;
    }
    return 0;
}

// ---- Var_Sub, Var_Mul, Var_Div, Var_Mod ----

bool HasNoNumber(uint8_t type)
{
    return type == ZU_VT_EMPTY || type == ZU_VT_BLOB || type == ZU_VT_OBJMETHOD;
}

bool IsIntLike(uint8_t type)
{
    return type == ZU_VT_BOOLEAN || type == ZU_VT_INT32;
}

void IntPair(ArithOp op, int32_t x, int32_t y, bool exactProduct, Zu_Variant& result)
{
    switch (op) {
    case kAdd:
        Var_IntAdd(x, y, result);
        break;
    case kSub:
        Var_IntSub(x, y, result);
        break;
    case kMul:
        // INT32 x INT32 is a DOUBLE; with a boolean side the product is 0 or the other side.
        if (exactProduct)
            result.AssignInt32(x * y);
        else
            result.AssignDouble(double(x) * double(y));
        break;
    case kDiv:
        StoreDouble(result, double(x) / double(y));
        break;
    case kMod:
        if (y == 0)
            StoreNaN(result);
        else
            result.AssignInt32(IntRemainder(x, y));
        break;
    }
}

void ArithImpl(ArithOp op, const Zu_Variant& a, const Zu_Variant& b, Zu_Variant& result, int depth);

// Rule for a NULL on one side or both (after BYREFs).
void NullPair(ArithOp op, const Zu_Variant& a, const Zu_Variant& b, Zu_Variant& result)
{
    const uint8_t ta = a.m_type;
    const uint8_t tb = b.m_type;
    const bool divides = op == kDiv || op == kMod;
    if (ta == ZU_VT_NULL && tb == ZU_VT_NULL) {
        if (divides)
            StoreNaN(result);
        else
            result.AssignInt32(0);
        return;
    }
    if (ta == ZU_VT_NULL) {
        switch (tb) {
        case ZU_VT_BOOLEAN:
        case ZU_VT_INT32: {
            const int32_t y = IntOf(b);
            if (op == kSub)
                Var_IntSub(0, y, result);
            else if (divides && y == 0)
                StoreNaN(result);
            else
                result.AssignInt32(0);
            break;
        }
        case ZU_VT_DATE:
            StoreDouble(result, op == kSub ? -OperandNumber(b) : 0.0);
            break;
        case ZU_VT_DECIMAL:
            DecimalResult(op, a, b, result);  // a new zero op B
            break;
        default:  // DOUBLE, STRING, OBJECT, ARRAY
            StoreDouble(result, op == kSub ? -OperandNumber(b) : DoubleOp(op, 0.0, OperandNumber(b)));
            break;
        }
        return;
    }
    // B is NULL: nothing divides by it.
    if (divides) {
        StoreNaN(result);
        return;
    }
    switch (ta) {
    case ZU_VT_BOOLEAN:
    case ZU_VT_INT32:
        result.AssignInt32(op == kSub ? IntOf(a) : 0);
        break;
    case ZU_VT_DOUBLE:
        StoreDouble(result, op == kSub ? a.m_val.dblVal : 0.0);
        break;
    case ZU_VT_DATE:
        StoreDouble(result, op == kSub ? OperandNumber(a) : 0.0);
        break;
    case ZU_VT_DECIMAL:
        if (op == kSub)
            result.AssignDecimal(Zu_DecimalPtr(NewDecimalFrom(a)));
        else
            DecimalResult(op, a, b, result);  // a copy of A times a new zero
        break;
    default: {  // STRING, OBJECT, ARRAY
        const double x = OperandNumber(a);
        StoreDouble(result, op == kSub ? x : x * 0.0);
        break;
    }
    }
}

// Rule for a BYREF on one side or both (EMPTY, BLOB and OBJMETHOD already gave NaN).
void ByRefPair(ArithOp op, const Zu_Variant& a, const Zu_Variant& b, Zu_Variant& result, int depth)
{
    const uint8_t ta = a.m_type;
    const uint8_t tb = b.m_type;
    if (ta == ZU_VT_BYREF && tb == ZU_VT_BYREF) {
        ArithImpl(op, *a.m_val.refVal, *b.m_val.refVal, result, depth);
        return;
    }
    if (ta == ZU_VT_BYREF) {
        const Zu_Variant& target = *a.m_val.refVal;
        switch (tb) {
        case ZU_VT_NULL:
            if (op == kDiv || op == kMod)
                StoreNaN(result);
            else
                ArithImpl(op, target, b, result, depth);
            break;
        case ZU_VT_STRING:
        case ZU_VT_DATE:
            if (op == kMul || op == kDiv) {
                Zu_Variant number;
                number.AssignDouble(OperandNumber(b));
                ArithImpl(op, target, number, result, depth);
            } else {
                ArithImpl(op, target, b, result, depth);
            }
            break;
        case ZU_VT_OBJECT: {
            Zu_Variant number = ObjectToNumber(b);
            ArithImpl(op, a, number, result, depth);
            break;
        }
        case ZU_VT_ARRAY:
            ArithImpl(op, target, *ArrayFirstElement(b), result, depth);
            break;
        default:  // BOOLEAN, INT32, DOUBLE, DECIMAL
            ArithImpl(op, target, b, result, depth);
            break;
        }
        return;
    }
    const Zu_Variant& target = *b.m_val.refVal;
    switch (ta) {
    case ZU_VT_OBJECT: {
        Zu_Variant number = ObjectToNumber(a);
        ArithImpl(op, number, b, result, depth);
        break;
    }
    case ZU_VT_ARRAY:
        ArithImpl(op, *ArrayFirstElement(a), target, result, depth);
        break;
    default:  // NULL, BOOLEAN, INT32, DOUBLE, STRING, DECIMAL, DATE
        ArithImpl(op, a, target, result, depth);
        break;
    }
}

void ArithImpl(ArithOp op, const Zu_Variant& a, const Zu_Variant& b, Zu_Variant& result, int depth)
{
    const uint8_t ta = a.m_type;
    const uint8_t tb = b.m_type;
    if (ta == ZU_VT_INT32 && tb == ZU_VT_INT32) {
        IntPair(op, a.m_val.intVal, b.m_val.intVal, false, result);
        return;
    }
    if (ta == ZU_VT_DOUBLE && tb == ZU_VT_DOUBLE) {
        StoreDouble(result, DoubleOp(op, a.m_val.dblVal, b.m_val.dblVal));
        return;
    }
    if (TypeIndexOf(ta) == TI_OTHER || TypeIndexOf(tb) == TI_OTHER)
        return;
    if (ta == ZU_VT_OBJPROP)
        return;
    if (tb == ZU_VT_OBJPROP) {
        if (ta == ZU_VT_EMPTY)
            StoreNaN(result);
        return;
    }
    if (HasNoNumber(ta) || HasNoNumber(tb) || depth > kMaxRedispatch) {
        StoreNaN(result);
        return;
    }
    if (ta == ZU_VT_BYREF || tb == ZU_VT_BYREF) {
        ByRefPair(op, a, b, result, depth + 1);
        return;
    }
    if (ta == ZU_VT_NULL || tb == ZU_VT_NULL) {
        NullPair(op, a, b, result);
        return;
    }
    if (IsIntLike(ta) && IsIntLike(tb)) {
        IntPair(op, IntOf(a), IntOf(b), true, result);
        return;
    }
    if (ta == ZU_VT_DECIMAL || tb == ZU_VT_DECIMAL) {
        DecimalResult(op, a, b, result);
        return;
    }
    const double x = OperandNumber(a);
    // A date beside an object or an array counts milliseconds whatever its kind.
    const double y = tb == ZU_VT_DATE && (ta == ZU_VT_OBJECT || ta == ZU_VT_ARRAY)
                         ? DateMilliseconds(b)
                         : OperandNumber(b);
    StoreDouble(result, DoubleOp(op, x, y));
}

}  // namespace

// ---- shared with the other operator sources ----

double zu_varop::OperandNumber(const Zu_Variant& v)
{
    switch (v.m_type) {
    case ZU_VT_NULL:
        return 0.0;
    case ZU_VT_BOOLEAN:
        return v.m_val.intVal != 0 ? 1.0 : 0.0;
    case ZU_VT_INT32:
        return double(v.m_val.intVal);
    case ZU_VT_DOUBLE:
        return v.m_val.dblVal;
    case ZU_VT_STRING:
        return v.m_val.strVal.ConvToDouble(0);
    case ZU_VT_OBJECT:
        return ObjectToDouble(v);
    case ZU_VT_ARRAY:
        return v.ArrayToDouble();
    case ZU_VT_DECIMAL:
        return v.m_val.objVal ? DecimalOf(v)->ToDouble() : kNaN;
    case ZU_VT_DATE:
        return v.m_val.objVal ? DateOf(v)->ToDoubleByType() : kNaN;
    default:
        return kNaN;
    }
}

double zu_varop::DateMilliseconds(const Zu_Variant& v)
{
    return v.m_val.objVal ? DateOf(v)->ToDouble() : kNaN;
}

namespace {

// An integer's digits, in the piece's own room.
void IntegerPiece(int32_t value, zu_varop::TextPiece& piece)
{
    const std::to_chars_result r = std::to_chars(piece.digits, piece.digits + sizeof piece.digits - 1, value);
    *r.ptr = 0;  // every piece's data is zero-terminated
    piece.data = piece.digits;
    piece.len = int(r.ptr - piece.digits);
}

}  // namespace

bool zu_varop::MakeTextPiece(const Zu_Variant& v, TextPiece& piece)
{
    auto fixed = [&piece](const char* text, int len) {
        piece.data = text;
        piece.len = len;
    };
    auto use = [&piece](const Zu_XString& text) {
        piece.str = &text;
        piece.data = text;
        piece.len = text.GetLength();
    };
    switch (v.m_type) {
    case ZU_VT_EMPTY:
        fixed("undefined", 9);
        break;
    case ZU_VT_NULL:
        fixed("null", 4);
        break;
    case ZU_VT_BOOLEAN:
        if (v.m_val.intVal != 0)
            fixed("true", 4);
        else
            fixed("false", 5);
        break;
    case ZU_VT_INT32:
        IntegerPiece(v.m_val.intVal, piece);
        break;
    case ZU_VT_DOUBLE:
        // A whole number in the int32 range (-0 included) has FromDouble's text, its integer's.
        if (const double d = v.m_val.dblVal; d >= -2147483648.0 && d <= 2147483647.0 && d == double(int32_t(d))) {
            IntegerPiece(int32_t(d), piece);
            break;
        }
        piece.made = Zu_XString::FromDouble(v.m_val.dblVal);
        use(piece.made);
        return piece.len > 0;  // a number's text is never empty
    case ZU_VT_OBJMETHOD:
        piece.made = NativeFunctionText(v);
        use(piece.made);
        break;
    case ZU_VT_STRING:
        use(v.m_val.strVal);
        break;
    case ZU_VT_BLOB:
        fixed("[object Binary]", 15);
        break;
    case ZU_VT_OBJECT:
        piece.made = ObjectToString(v);
        use(piece.made);
        break;
    case ZU_VT_ARRAY:
        // ArrayToString only reads; it is not declared const.
        piece.made = const_cast<Zu_Variant&>(v).ArrayToString();
        use(piece.made);
        break;
    case ZU_VT_DECIMAL:
        if (v.m_val.objVal)
            piece.made = DecimalOf(v)->ToString();
        use(piece.made);
        break;
    case ZU_VT_DATE:
        if (v.m_val.objVal)
            piece.made = DateOf(v)->ToStringByType();
        use(piece.made);
        break;
    default:
        break;
    }
    return true;
}

bool zu_varop::ConcatPieces(Zu_Variant& result, const TextPiece& first, const TextPiece& second)
{
    // An empty side lets the result share the other side's block.
    if (second.len == 0 && first.str) {
        result.AssignString(*first.str);
        return true;
    }
    if (first.len == 0 && second.str) {
        result.AssignString(*second.str);
        return true;
    }
    const int64_t total = int64_t(first.len) + second.len;
    // A left text the result alone holds grows in place when its block has room (a + b + c).
    if (result.m_type == ZU_VT_STRING && first.str == &result.m_val.strVal) {
        Zu_XString& left = result.m_val.strVal;
        // Sole owner with room: the block stays, so second's bytes stay where they are.
        const bool room = left.GetRefCount() == 1 && total <= left.GetDataCapacity();
        if (char* out = room ? left.GetBuffer(int(total)) : nullptr) {
            std::memcpy(out + first.len, second.data, size_t(second.len));
            return true;
        }
    }
    Zu_XString joined;
    if (total > 0) {
        char* out = total <= Zu_SharedBuffer::kMaxCapacity ? joined.AllocDataBuffer(int(total)) : nullptr;
        if (!out) {
            JoinFailed(result);
            return false;
        }
        std::memcpy(out, first.data, size_t(first.len));
        std::memcpy(out + first.len, second.data, size_t(second.len));
    }
    result.AssignString(joined);
    return true;
}

bool zu_varop::AppendInPlace(Zu_Variant& target, const Zu_Variant& b)
{
    if (target.m_type != ZU_VT_STRING || target.m_classId != 0)
        return false;
    switch (b.m_type) {
    case ZU_VT_STRING:
    case ZU_VT_INT32:
    case ZU_VT_DOUBLE:
    case ZU_VT_BOOLEAN:
    case ZU_VT_NULL:
    case ZU_VT_EMPTY:
        break;
    default:
        return false;
    }
    TextPiece piece;
    if (!MakeTextPiece(b, piece))
        return false;
    Zu_XString& left = target.m_val.strVal;
    const int len = left.GetLength();
    if (piece.len == 0)
        return true;
    if (len == 0 && piece.str) {
        left = *piece.str;  // as ConcatPieces: the result shares the other side's block
        return true;
    }
    // The string's own append: in place when it may, else a block with room; unchanged when
    // it fails (and when the piece starts with a zero byte, which it does not take).
    if (piece.str)
        left += *piece.str;
    else
        left += piece.data;
    return left.GetLength() == int64_t(len) + piece.len;
}

// ---- operand conversions ----

Zu_Variant ObjectToValue(const Zu_Variant& v)
{
    Zu_Variant answer;
    if (v.m_type == ZU_VT_OBJECT && v.m_val.objVal)
        v.m_val.objVal->ConvToValue(answer);
    return Settled(answer);
}

Zu_Variant ObjectToNumber(const Zu_Variant& v)
{
    Zu_Variant answer;
    if (v.m_type == ZU_VT_OBJECT && v.m_val.objVal)
        v.m_val.objVal->ConvToNumber(answer);
    return Settled(answer);
}

Zu_XString ObjectToString(const Zu_Variant& v)
{
    Zu_XString text;
    if (v.m_type == ZU_VT_OBJECT && v.m_val.objVal)
        v.m_val.objVal->ConvToString(text);
    return text;
}

double ObjectToDouble(const Zu_Variant& v)
{
    if (v.m_type != ZU_VT_OBJECT || !v.m_val.objVal)
        return kNaN;
    return ObjectToNumber(v).ToDouble(0, 0);
}

int32_t ObjectToInt32(const Zu_Variant& v)
{
    return ObjectToNumber(v).ToInt32(0, 0);
}

const Zu_Variant* ArrayFirstElement(const Zu_Variant& v)
{
    if (v.m_type == ZU_VT_ARRAY && v.m_val.objVal) {
        const Zu_VariantArrayObject* array = static_cast<const Zu_VariantArrayObject*>(v.m_val.objVal);
        if (array->GetCount() == 1)
            return array->GetAt(0);
    }
    return &Zu_Variant::_ZuNullVariant;
}

int32_t ArrayToInt32(const Zu_Variant& v)
{
    if (v.m_type != ZU_VT_ARRAY || !v.m_val.objVal)
        return 0;
    const Zu_VariantArrayObject* array = static_cast<const Zu_VariantArrayObject*>(v.m_val.objVal);
    return array->GetCount() == 1 ? array->GetAt(0)->ToInt32(0, 0) : 0;
}

Zu_XString NativeFunctionText(const Zu_Variant& v)
{
    const char* name = nullptr;
    if (v.m_type == ZU_VT_OBJMETHOD) {
        const _MAP_OBJMETHOD_INFO* row = ZuMethodRowOf(v.m_val.funcInfo.method);
        name = row ? row->name : nullptr;
    }
    Zu_XString text("function ", 9);
    if (name)
        text += name;
    text += "() {\n\t[native code]\n}";
    return text;
}

int32_t ConcatToResult(Zu_Variant& result, const Zu_XString& first, const Zu_XString& second)
{
    TextPiece a, b;
    a.str = &first;
    a.data = first;
    a.len = first.GetLength();
    b.str = &second;
    b.data = second;
    b.len = second.GetLength();
    return ConcatPieces(result, a, b) ? 0 : ZU_E_NOTAVAILABLE;
}

// ---- the operators ----

int32_t Var_Add(const Zu_Variant& a, const Zu_Variant& b, Zu_Variant& result)
{
    return AddImpl(a, b, result);
}

void Var_Sub(const Zu_Variant& a, const Zu_Variant& b, Zu_Variant& result)
{
    ArithImpl(kSub, a, b, result, 0);
}

void Var_Mul(const Zu_Variant& a, const Zu_Variant& b, Zu_Variant& result)
{
    ArithImpl(kMul, a, b, result, 0);
}

void Var_Div(const Zu_Variant& a, const Zu_Variant& b, Zu_Variant& result)
{
    ArithImpl(kDiv, a, b, result, 0);
}

void Var_Mod(const Zu_Variant& a, const Zu_Variant& b, Zu_Variant& result)
{
    ArithImpl(kMod, a, b, result, 0);
}

// ---- numeric routines ----

int InfinitySign(double value)
{
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    if ((bits & 0x7FFFFFFFFFFFFFFFull) != 0x7FF0000000000000ull)
        return 0;
    return (bits >> 63) ? -1 : 1;
}

namespace {

// Every significant digit of a finite, positive double, most significant first, and the position
// of the decimal point (digits before it; zero or negative below 1). A double m x 2^e (m odd)
// has exactly max(0, -e) digits after the point, so fixed notation at that precision is exact.
struct ExactDigits {
    char digits[1120];
    int count = 0;
    int point = 0;

    explicit ExactDigits(double v)
    {
        int exponent = 0;
        const double fraction = std::frexp(v, &exponent);
        const uint64_t mantissa = uint64_t(std::ldexp(fraction, 53));
        const int lowBit = exponent - 53 + std::countr_zero(mantissa);
        const int precision = lowBit < 0 ? -lowBit : 0;
        std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, v,
                                               std::chars_format::fixed, precision);
        const char* end = r.ptr;
        const char* dot = std::find(static_cast<const char*>(digits), end, '.');
        const char* p = digits;
        while (p < dot && *p == '0')
            ++p;
        point = int(dot - p);
        int n = 0;
        if (p == dot && dot < end) {  // below 1: count the zeros after the point
            const char* q = dot + 1;
            while (q < end && *q == '0')
                ++q;
            point = -int(q - dot - 1);
            for (; q < end; ++q)
                digits[n++] = *q;
        } else {
            for (; p < end; ++p) {
                if (*p != '.')
                    digits[n++] = *p;  // moving left over text already read
            }
        }
        count = n;
    }
    char At(int i) const { return i < count ? digits[i] : '0'; }
};

}  // namespace

int DoubleToDigits(double value, int ndigits, int* decpt, int* sign, int eflag, char* buf,
                   int bufsize)
{
    int decptScratch = 0;
    int signScratch = 0;
    if (!decpt)
        decpt = &decptScratch;
    if (!sign)
        sign = &signScratch;
    if (!buf || bufsize < 1 || bufsize <= ndigits)
        return -1;
    if (!std::isfinite(value))
        return 0;
    if (ndigits >= bufsize - 1)
        ndigits = bufsize - 2;
    *sign = value < 0.0 ? 1 : 0;
    const double magnitude = std::fabs(value);
    // The digits are the exact decimal expansion of the double, so that digits far past the 15th
    // are right; the buffer rules below are the classic generator's.
    const ExactDigits exact(magnitude > 0.0 ? magnitude : 1.0);
    int point = 0;      // position of the decimal point in buf
    int written = 0;    // digits already in buf
    if (magnitude >= 1.0) {
        point = exact.point;  // number of integer digits
        if (point > bufsize) {
            buf[0] = 0;
            return -1;
        }
        for (int i = 0; i < point; ++i)
            buf[i] = exact.At(i);
        written = point;
    } else if (magnitude > 0.0) {
        point = exact.point;  // minus the zeros after the point
    }
    // Fraction digits continue the significant digits: index i of buf is significant digit i.
    const int64_t last64 = int64_t(ndigits) + (eflag == 0 ? point : 0);
    *decpt = point;
    if (last64 < 0) {
        buf[0] = 0;
        return 0;
    }
    int last = last64 >= bufsize ? bufsize - 1 : int(last64);
    for (int i = written; i <= last && i < bufsize; ++i)
        buf[i] = magnitude == 0.0 ? '0' : exact.At(i);
    if (last == bufsize - 1) {
        buf[last] = 0;
        return 0;
    }
    // Round half up on the digit at last, carrying to the left.
    int pos = last;
    buf[pos] = char(buf[pos] + 5);
    while (buf[pos] > '9') {
        buf[pos] = '0';
        if (pos > 0) {
            ++buf[--pos];
        } else {
            buf[pos] = '1';
            ++*decpt;
            if (eflag == 0) {
                if (last > 0)
                    buf[last] = '0';
                ++last;
            }
        }
    }
    buf[last] = 0;
    return 0;
}
