// Zu_VarCompare: the script comparisons of variants (==, <, >, <=, >=) by the pair of type codes,
// and Var_Cmp, the comparator by operation code behind Zu_Variant::Compare.
#include <cstring>

#include "foundation/Zu_StrUtil.h"
#include "value/Zu_DateTime.h"
#include "value/Zu_Decimal.h"
#include "value/Zu_VarOperators.h"
#include "value/Zu_VarOperatorsInternal.h"

using namespace zu_varop;

namespace {

// Comparisons run under two separate sets of rules. The four ordering operators go through
// OrderImpl and == goes through EqualImpl; both try the common same-type pairs first, then replace
// a BYREF by its target or an OBJECT by its value or number and compare again. Var_Cmp removes
// BYREFs once and applies its own type rules without re-entering, and Compare asks it for equality
// and then for less-than. The families can disagree: NULL <= NULL is false as an operator but 1
// from Var_Cmp. Nothing is kept between calls.
const Zu_Decimal* DecimalOf(const Zu_Variant& v)
{
    return static_cast<const Zu_Decimal*>(v.m_val.objVal);
}

// Sign of the comparison of two DECIMAL variants; one that holds no decimal counts as NaN.
int CompareDecimals(const Zu_Variant& a, const Zu_Variant& b)
{
    Zu_Decimal nan;  // never referenced: lives only for this call
    nan.SetNaN();
    const Zu_Decimal* x = a.m_val.objVal ? DecimalOf(a) : &nan;
    const Zu_Decimal* y = b.m_val.objVal ? DecimalOf(b) : &nan;
    return x->CompDecimal(y);
}

// The pieces may point into the operands' own strings, so they must not outlive a and b. Their
// data is zero-terminated, which lets it go to the comparison without a length.
int CompareTexts(const Zu_Variant& a, const Zu_Variant& b)
{
    TextPiece first, second;
    MakeTextPiece(a, first);
    MakeTextPiece(b, second);
    return zu_nullstrcmp(first.data, second.data);
}

// ---- operator== ----

enum EqualCell : uint8_t {
    kEqFalse,
    kEqTrue,
    kEqWords,    // the same integer, handle or object
    kEqNumbers,
    kEqTexts,
    kEqValue,    // the OBJECT side replaced by its value, then again
    kEqBytes,
    kEqDecimals,
};

// One-letter names keep the table readable and are undefined right after it. Rows and columns must
// follow the order of TypeIndex, because TypeIndexOf supplies both subscripts. The table is
// symmetric, so swapping the operands picks the same rule: INT32 beside STRING is N from either
// side. A changed cell needs its mirror changed too.
#define F kEqFalse
#define T kEqTrue
#define W kEqWords
#define N kEqNumbers
#define S kEqTexts
#define P kEqValue
// Columns: EMPTY NULL BOOLEAN INT32 DOUBLE OBJPROP OBJMETHOD STRING BLOB OBJECT ARRAY DECIMAL DATE
const uint8_t kEqualTable[kTableTypes][kTableTypes] = {
    /* EMPTY     */ {T, T, F, F, F, F, F, F, F, F, F, F, F},
    /* NULL      */ {T, T, F, F, F, F, F, F, F, F, F, F, F},
    /* BOOLEAN   */ {F, F, W, W, N, F, F, N, F, P, N, N, F},
    /* INT32     */ {F, F, W, W, N, F, F, N, F, P, N, N, F},
    /* DOUBLE    */ {F, F, N, N, N, F, F, N, F, P, N, N, F},
    /* OBJPROP   */ {F, F, F, F, F, F, F, F, F, F, F, F, F},
    /* OBJMETHOD */ {F, F, F, F, F, F, W, S, F, F, F, F, F},
    /* STRING    */ {F, F, N, N, N, F, S, S, S, P, S, N, S},
    /* BLOB      */ {F, F, F, F, F, F, F, S, kEqBytes, F, F, F, F},
    /* OBJECT    */ {F, F, P, P, P, F, F, P, F, W, F, P, P},
    /* ARRAY     */ {F, F, N, N, N, F, F, S, F, F, W, N, F},
    /* DECIMAL   */ {F, F, N, N, N, F, F, N, F, P, N, kEqDecimals, F},
    /* DATE      */ {F, F, F, F, F, F, F, S, F, P, F, F, N},
};
#undef F
#undef T
#undef W
#undef N
#undef S
#undef P

// Reached only for W cells, which pair BOOLEAN and INT32 in any mix or two values of one type. The
// type of a alone therefore tells which payload member both sides use.
bool SameWords(const Zu_Variant& a, const Zu_Variant& b)
{
    switch (a.m_type) {
    case ZU_VT_BOOLEAN:
    case ZU_VT_INT32:
        return a.m_val.intVal == b.m_val.intVal;  // raw words: a boolean 1 equals the integer 1
    case ZU_VT_OBJMETHOD:
        return a.m_val.funcInfo.method == b.m_val.funcInfo.method;
    // Identity, not content: two arrays with equal elements differ, while two OBJECTs that hold no
    // object are equal.
    default:  // OBJECT, ARRAY
        return a.m_val.objVal == b.m_val.objVal;
    }
}

bool SameBytes(const Zu_Variant& a, const Zu_Variant& b)
{
    const Zu_Buffer& x = a.m_val.blobVal;
    const Zu_Buffer& y = b.m_val.blobVal;
    const int n = x.GetLength();
    // Two empty buffers are equal without memcmp, so it never receives the pointers of an empty
    // buffer.
    return n == y.GetLength() && (n == 0 || std::memcmp(x.GetBytes(), y.GetBytes(), size_t(n)) == 0);
}

bool EqualImpl(const Zu_Variant& a, const Zu_Variant& b)
{
    const uint8_t ta = a.m_type;
    const uint8_t tb = b.m_type;
    if (ta == ZU_VT_INT32 && tb == ZU_VT_INT32)
        return a.m_val.intVal == b.m_val.intVal;
    // IEEE equality: a NaN is unequal even to itself.
    if (ta == ZU_VT_DOUBLE && tb == ZU_VT_DOUBLE)
        return a.m_val.dblVal == b.m_val.dblVal;
    if (ta == ZU_VT_STRING && tb == ZU_VT_STRING)
        return zu_nullstrcmp(a.m_val.strVal, b.m_val.strVal) == 0;
    // Tested before the BYREF step, and again on re-entry for a target that is an OBJPROP: such a
    // value equals nothing, itself included.
    if (ta == ZU_VT_OBJPROP || tb == ZU_VT_OBJPROP)
        return false;
    // A BYREF's target is never a BYREF, and an object's value is neither a BYREF nor an
    // OBJECT: every step below removes one of them.
    if (ta == ZU_VT_BYREF || tb == ZU_VT_BYREF)
        return EqualImpl(a.Deref(), b.Deref());
    const int ia = TypeIndexOf(ta);
    const int ib = TypeIndexOf(tb);
    // BYREF is gone by now, so this catches unknown type codes, whose index lies outside the 13 by
    // 13 table.
    if (ia >= kTableTypes || ib >= kTableTypes)
        return false;
    switch (kEqualTable[ia][ib]) {
    case kEqTrue:
        return true;
    case kEqWords:
        return SameWords(a, b);
    case kEqNumbers:
        // A side that has no number gives NaN, which makes the pair unequal. A DECIMAL beside
        // another numeric type is compared as a double here, so digits beyond a double's precision
        // do not count.
        return OperandNumber(a) == OperandNumber(b);
    case kEqTexts:
        return CompareTexts(a, b) == 0;
    case kEqValue:
        // Exactly one side is an OBJECT here, since two of them fall under kEqWords. With an
        // object whose value is INT32 5 beside the STRING "5", the second pass finds INT32 beside
        // STRING, compares 5 with 5 and gives true. The local variant keeps the value alive during
        // that pass.
        if (ta == ZU_VT_OBJECT) {
            Zu_Variant value = ObjectToValue(a);
            return EqualImpl(value, b);
        } else {
            Zu_Variant value = ObjectToValue(b);
            return EqualImpl(a, value);
        }
    case kEqBytes:
        return SameBytes(a, b);
    case kEqDecimals:
        return CompareDecimals(a, b) == 0;
    default:
        return false;
    }
}

// ---- operator< and the other three ----

enum Order { kLess, kGreater, kLessEqual, kGreaterEqual };

// Kept apart from TestSign because of NaN: all four tests are then false, whereas a sign built
// from x < y and x > y would come out 0 and make <= and >= true.
bool TestNumbers(Order order, double x, double y)
{
    switch (order) {
    case kLess:
        return x < y;
    case kGreater:
        return x > y;
    case kLessEqual:
        return x <= y;
    default:
        return x >= y;
    }
}

bool TestSign(Order order, int sign)
{
    switch (order) {
    case kLess:
        return sign < 0;
    case kGreater:
        return sign > 0;
    case kLessEqual:
        return sign <= 0;
    default:
        return sign >= 0;
    }
}

bool IsNumberLike(uint8_t type)
{
    return type == ZU_VT_NULL || type == ZU_VT_BOOLEAN || type == ZU_VT_INT32 || type == ZU_VT_DOUBLE ||
           type == ZU_VT_DECIMAL || type == ZU_VT_DATE;
}

// ARRAY is listed here and in HasNumberBesideNumber: its partner decides whether it is read as
// text or as a number.
bool IsTextLike(uint8_t type)
{
    return type == ZU_VT_STRING || type == ZU_VT_BLOB || type == ZU_VT_OBJMETHOD || type == ZU_VT_ARRAY;
}

// BLOB and OBJMETHOD are left out, so beside a number they have no order and OrderImpl ends in
// false.
bool HasNumberBesideNumber(uint8_t type)
{
    return type == ZU_VT_STRING || type == ZU_VT_ARRAY || type == ZU_VT_OBJECT;
}

bool IsSmallInt(uint8_t type)
{
    return type == ZU_VT_NULL || type == ZU_VT_BOOLEAN || type == ZU_VT_INT32;
}

// NULL is answered without reading its payload, which IntOf would return as it stands.
int32_t SmallIntOf(const Zu_Variant& v)
{
    return v.m_type == ZU_VT_NULL ? 0 : IntOf(v);
}

bool OrderImpl(Order order, const Zu_Variant& a, const Zu_Variant& b)
{
    const uint8_t ta = a.m_type;
    const uint8_t tb = b.m_type;
    // The sign comes from two comparisons, not a subtraction, which could overflow: INT32_MIN
    // beside 1 gives -1. The second comparison supplies 1 or 0.
    if (ta == ZU_VT_INT32 && tb == ZU_VT_INT32)
        return TestSign(order, a.m_val.intVal < b.m_val.intVal ? -1 : a.m_val.intVal > b.m_val.intVal);
    if (ta == ZU_VT_DOUBLE && tb == ZU_VT_DOUBLE)
        return TestNumbers(order, a.m_val.dblVal, b.m_val.dblVal);
    if (ta == ZU_VT_STRING && tb == ZU_VT_STRING)
        return TestSign(order, zu_nullstrcmp(a.m_val.strVal, b.m_val.strVal));
    // BYREF has its own index and passes this test; its target is checked when the function is
    // entered again.
    if (TypeIndexOf(ta) == TI_OTHER || TypeIndexOf(tb) == TI_OTHER)
        return false;
    if (ta == ZU_VT_EMPTY || tb == ZU_VT_EMPTY || ta == ZU_VT_OBJPROP || tb == ZU_VT_OBJPROP)
        return false;
    // As for ==, each re-comparison removes a BYREF or an OBJECT, so it ends.
    if (ta == ZU_VT_BYREF) {
        if (tb == ZU_VT_OBJECT) {
            // The object's number is taken before the type of A's target is known, so the object
            // takes part as a number even beside a text.
            Zu_Variant number = ObjectToNumber(b);
            return OrderImpl(order, *a.m_val.refVal, number);
        }
        return OrderImpl(order, *a.m_val.refVal, b.Deref());
    }
    if (tb == ZU_VT_BYREF) {
        // Beside a number-like A the target is read as a double at once, so the NULL, small
        // integer and DECIMAL rules further down do not apply to this pair.
        if (IsNumberLike(ta))
            return TestNumbers(order, OperandNumber(a), b.ToDoublePrimitive(0));
        if (IsTextLike(ta))
            return OrderImpl(order, a, *b.m_val.refVal);
        Zu_Variant number = ObjectToNumber(a);  // A is an OBJECT
        return OrderImpl(order, number, b);
    }
    // Must come before the small integer rule, which reads NULL as 0 and would make NULL <= NULL
    // true. NULL beside a number does count as 0: NULL < 1 holds.
    if (ta == ZU_VT_NULL && tb == ZU_VT_NULL)
        return false;
    if (IsSmallInt(ta) && IsSmallInt(tb)) {
        const int32_t x = SmallIntOf(a);
        const int32_t y = SmallIntOf(b);
        return TestSign(order, x < y ? -1 : x > y);
    }
    // Ahead of the general number rule, which would reduce both decimals to doubles and lose
    // digits.
    if (ta == ZU_VT_DECIMAL && tb == ZU_VT_DECIMAL)
        return TestSign(order, CompareDecimals(a, b));
    const bool numberA = IsNumberLike(ta);
    const bool numberB = IsNumberLike(tb);
    // A STRING is read as a number only beside a number-like type; two STRINGs were already
    // compared as texts above. An OBJECT beside a number is settled here through OperandNumber,
    // without re-entry.
    if ((numberA && (numberB || HasNumberBesideNumber(tb))) || (numberB && HasNumberBesideNumber(ta)))
        return TestNumbers(order, OperandNumber(a), OperandNumber(b));
    if (IsTextLike(ta) && IsTextLike(tb))
        return TestSign(order, CompareTexts(a, b));
    if (ta == ZU_VT_OBJECT || tb == ZU_VT_OBJECT) {
        // Beside a text, or two objects: their numbers, then again.
        Zu_Variant numberB2 = tb == ZU_VT_OBJECT ? ObjectToNumber(b) : Zu_Variant();
        Zu_Variant numberA2 = ta == ZU_VT_OBJECT ? ObjectToNumber(a) : Zu_Variant();
        return OrderImpl(order, ta == ZU_VT_OBJECT ? numberA2 : a, tb == ZU_VT_OBJECT ? numberB2 : b);
    }
    return false;  // a byte buffer or a native method beside a number
}

// ---- Var_Cmp ----

bool TestCode(short op, int sign)
{
    // Strict and loose equality read the sign alike; the difference between them is settled
    // earlier, in Var_Cmp.
    switch (op) {
    case ZU_CMP_EQ:
    case ZU_CMP_STRICT_EQ:
        return sign == 0;
    case ZU_CMP_GT:
        return sign > 0;
    case ZU_CMP_GE:
        return sign >= 0;
    case ZU_CMP_LT:
        return sign < 0;
    case ZU_CMP_LE:
        return sign <= 0;
    default:
        return false;
    }
}

// Takes the doubles themselves so that a NaN fails every code, equality included.
bool TestCodeNumbers(short op, double x, double y)
{
    switch (op) {
    case ZU_CMP_EQ:
    case ZU_CMP_STRICT_EQ:
        return x == y;
    case ZU_CMP_GT:
        return x > y;
    case ZU_CMP_GE:
        return x >= y;
    case ZU_CMP_LT:
        return x < y;
    case ZU_CMP_LE:
        return x <= y;
    default:
        return false;
    }
}

// Narrower than IsNumberLike: NULL is dealt with earlier in Var_Cmp, and a DATE is ordered there
// by its text.
bool IsNumericType(uint8_t type)
{
    return type == ZU_VT_BOOLEAN || type == ZU_VT_INT32 || type == ZU_VT_DOUBLE || type == ZU_VT_DECIMAL;
}

bool IsNothing(uint8_t type)
{
    return type == ZU_VT_EMPTY || type == ZU_VT_NULL;
}

// Equality of two values of the same type code.
bool SameTypeEqual(const Zu_Variant& x, const Zu_Variant& y)
{
    switch (x.m_type) {
    case ZU_VT_EMPTY:
    case ZU_VT_NULL:
        return true;
    case ZU_VT_BOOLEAN:
    case ZU_VT_INT32:
        return x.m_val.intVal == y.m_val.intVal;
    case ZU_VT_OBJECT:
        return x.m_val.objVal == y.m_val.objVal;
    case ZU_VT_DOUBLE:
        return x.m_val.dblVal == y.m_val.dblVal;
    case ZU_VT_STRING:
        return zu_nullstrcmp(x.m_val.strVal, y.m_val.strVal) == 0;
    case ZU_VT_DECIMAL:
        return CompareDecimals(x, y) == 0;
    case ZU_VT_DATE: {
        const Zu_DateTime* dx = static_cast<const Zu_DateTime*>(x.m_val.objVal);
        const Zu_DateTime* dy = static_cast<const Zu_DateTime*>(y.m_val.objVal);
        // Without both dates there is nothing to compare: two missing dates are equal, one missing
        // date is not.
        if (!dx || !dy)
            return dx == dy;
        return dx->Compare(dy) == 0;
    }
    default:
        return false;  // OBJMETHOD, OBJPROP, BLOB, ARRAY: never equal here, even to themselves
    }
}

// The typed null that Zu_Variant::SetNULL leaves in a variant declared as an object.
bool IsNullObject(const Zu_Variant& v)
{
    return v.m_type == ZU_VT_OBJECT && !v.m_val.objVal;
}

}  // namespace

// ---- the members and Var_Cmp ----

bool Zu_Variant::operator==(const Zu_Variant& other) const
{
    return EqualImpl(*this, other);
}

bool Zu_Variant::operator<(const Zu_Variant& other) const
{
    return OrderImpl(kLess, *this, other);
}

bool Zu_Variant::operator>(const Zu_Variant& other) const
{
    return OrderImpl(kGreater, *this, other);
}

// Passed as its own order, not as the negation of >: for a NaN or a pair without order both must
// be false, and a negation would turn one of them true.
bool Zu_Variant::operator<=(const Zu_Variant& other) const
{
    return OrderImpl(kLessEqual, *this, other);
}

bool Zu_Variant::operator>=(const Zu_Variant& other) const
{
    return OrderImpl(kGreaterEqual, *this, other);
}

int Var_Cmp(const Zu_Variant& a, const Zu_Variant& b, short op)
{
    const Zu_Variant& x = a.Deref();
    const Zu_Variant& y = b.Deref();
    const uint8_t tx = x.m_type;
    const uint8_t ty = y.m_type;
    if (tx == ZU_VT_INT32 && ty == ZU_VT_INT32) {
        const int32_t i = x.m_val.intVal;
        const int32_t j = y.m_val.intVal;
        return TestCode(op, i < j ? -1 : i > j) ? 1 : 0;
    }
    // Loose equality of two values of one type follows the strict rule, so it never reaches the
    // text comparison below; two equal ARRAYs therefore give 0.
    if (op == ZU_CMP_STRICT_EQ || (op == ZU_CMP_EQ && tx == ty)) {
        if (tx == ty)
            return SameTypeEqual(x, y) ? 1 : 0;
        // Strict equality across types: only null beside an OBJECT that holds no object.
        return (tx == ZU_VT_NULL && IsNullObject(y)) || (ty == ZU_VT_NULL && IsNullObject(x)) ? 1 : 0;
    }
    const bool nothingX = IsNothing(tx);
    const bool nothingY = IsNothing(ty);
    if (nothingX && nothingY)
        return 1;  // for every code, the ordering ones included
    if (nothingX || nothingY)
        return 0;
    // Relies on the codes from ZU_CMP_EQ to ZU_CMP_LE being consecutive, 17 to 21. Strict
    // equality, 22, has already returned.
    if (op < ZU_CMP_EQ || op > ZU_CMP_LE)
        return 0;
    const bool numericX = IsNumericType(tx);
    const bool numericY = IsNumericType(ty);
    if ((numericX && (numericY || ty == ZU_VT_STRING)) || (numericY && tx == ZU_VT_STRING)) {
        // One DECIMAL turns both sides into decimals, so the comparison is not limited to double
        // precision. If either side yields none, the answer is 0 for every code.
        if (tx == ZU_VT_DECIMAL || ty == ZU_VT_DECIMAL) {
            // ToDecimal only reads a variant (a DECIMAL gives its own decimal); it is not const.
            Zu_DecimalPtr dx = const_cast<Zu_Variant&>(x).ToDecimal();
            Zu_DecimalPtr dy = const_cast<Zu_Variant&>(y).ToDecimal();
            if (dx.IsNull() || dy.IsNull())
                return 0;
            return TestCode(op, dx->CompDecimal(dy)) ? 1 : 0;
        }
        return TestCodeNumbers(op, x.ToDouble(0, 0), y.ToDouble(0, 0)) ? 1 : 0;
    }
    // Everything left is compared as text: the ordering of two STRINGs, and objects, arrays or
    // dates beside any type other than EMPTY and NULL. The two locals own the texts while they are
    // compared.
    const Zu_XString textX = x.GetString();
    const Zu_XString textY = y.GetString();
    return TestCode(op, zu_nullstrcmp(textX, textY)) ? 1 : 0;
}

int Zu_Variant::Compare(const Zu_Variant& other) const
{
    // Equality has to be asked first: for two NULLs the less-than code also answers 1, and the
    // result would be -1.
    if (Var_Cmp(*this, other, ZU_CMP_EQ))
        return 0;
    // A result of 1 means neither equal nor less, not necessarily greater: NULL beside 5 gives 1
    // whichever of them is on the left.
    return Var_Cmp(*this, other, ZU_CMP_LT) ? -1 : 1;
}
