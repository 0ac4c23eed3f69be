// Zu_VarOperatorsInternal: what the operator sources share: the NaN they store, the compact type
// index their pair tables use, and the number and text of an operand.
#pragma once

#include <bit>
#include <cstdint>

#include "foundation/Zu_XString.h"
#include "value/Zu_Variant.h"

namespace zu_varop {

// The NaN every operator stores: quiet, positive, only the highest fraction bit set. Results of
// arithmetic that come out NaN are replaced by it (the FPU's own NaN has the sign bit set).
inline constexpr double kNaN = std::bit_cast<double>(uint64_t(0x7FF8000000000000ull));

inline double Canon(double d) noexcept
{
    return d == d ? d : kNaN;
}

// Rows and columns of the pair tables: one per type code, then BYREF and everything unknown.
enum TypeIndex : uint8_t {
    TI_EMPTY,
    TI_NULL,
    TI_BOOLEAN,
    TI_INT32,
    TI_DOUBLE,
    TI_OBJPROP,
    TI_OBJMETHOD,
    TI_STRING,
    TI_BLOB,
    TI_OBJECT,
    TI_ARRAY,
    TI_DECIMAL,
    TI_DATE,
    TI_BYREF,
    TI_OTHER,
};
constexpr int kTableTypes = 13;  // TI_EMPTY to TI_DATE

struct TypeIndexTable {
    uint8_t index[256];
    constexpr TypeIndexTable() : index()
    {
        for (uint8_t& i : index)
            i = TI_OTHER;
        index[ZU_VT_EMPTY] = TI_EMPTY;
        index[ZU_VT_NULL] = TI_NULL;
        index[ZU_VT_BOOLEAN] = TI_BOOLEAN;
        index[ZU_VT_INT32] = TI_INT32;
        index[ZU_VT_DOUBLE] = TI_DOUBLE;
        index[ZU_VT_OBJPROP] = TI_OBJPROP;
        index[ZU_VT_OBJMETHOD] = TI_OBJMETHOD;
        index[ZU_VT_BYREF] = TI_BYREF;
        index[ZU_VT_STRING] = TI_STRING;
        index[ZU_VT_BLOB] = TI_BLOB;
        index[ZU_VT_OBJECT] = TI_OBJECT;
        index[ZU_VT_ARRAY] = TI_ARRAY;
        index[ZU_VT_DECIMAL] = TI_DECIMAL;
        index[ZU_VT_DATE] = TI_DATE;
    }
};
inline constexpr TypeIndexTable kTypeIndex;

inline int TypeIndexOf(uint8_t type) noexcept
{
    return kTypeIndex.index[type];
}

// A rule that converts an operand and applies the operator again runs at most this deep: arrays
// may hold BYREFs whose targets hold the array again.
constexpr int kMaxRedispatch = 16;

// BOOLEAN as 0 or 1, INT32 as itself (the caller knows the type is one of them).
inline int32_t IntOf(const Zu_Variant& v) noexcept
{
    return v.m_type == ZU_VT_BOOLEAN ? (v.m_val.intVal != 0 ? 1 : 0) : v.m_val.intVal;
}

// The number of an operand: NULL 0, BOOLEAN 0 or 1, INT32, DOUBLE, STRING read strictly,
// OBJECT through ConvToNumber, ARRAY its only element, DECIMAL its double, DATE by its kind
// (days for DATE, milliseconds otherwise); NaN for everything else and for empty holders.
double OperandNumber(const Zu_Variant& v);
// The milliseconds of a DATE whatever its kind; NaN without a date.
double DateMilliseconds(const Zu_Variant& v);

// Text of an operand, avoiding copies: a string operand (or a text made for it) is referenced,
// fixed words and integers need no block. data is always zero-terminated.
struct TextPiece {
    const Zu_XString* str = nullptr;  // a string holding exactly the text, when there is one
    const char* data = "";
    int len = 0;
    Zu_XString made;
    char digits[16];

    TextPiece() = default;
    TextPiece(const TextPiece&) = delete;
    TextPiece& operator=(const TextPiece&) = delete;
};
// EMPTY "undefined", NULL "null", BOOLEAN "true"/"false", INT32 and DOUBLE their number text,
// OBJMETHOD its function text, STRING itself, BLOB "[object Binary]", OBJECT ConvToString,
// ARRAY its joined elements, DECIMAL and DATE their text; nothing for the rest. False when a
// number's text could not be made (out of memory).
bool MakeTextPiece(const Zu_Variant& v, TextPiece& piece);
// result := STRING first followed by second; false (result EMPTY) when the joined text cannot
// be made: beyond the size limit, or out of memory.
bool ConcatPieces(Zu_Variant& result, const TextPiece& first, const TextPiece& second);
// target := target + b for a STRING target and a b whose text needs no conversion call (STRING,
// INT32, DOUBLE, BOOLEAN, NULL, EMPTY): target's own text grows by Zu_XString's append, so that
// a run of appends copies each byte a bounded number of times. False, target unchanged, for any
// other operands and when the text cannot be made.
bool AppendInPlace(Zu_Variant& target, const Zu_Variant& b);

}  // namespace zu_varop
