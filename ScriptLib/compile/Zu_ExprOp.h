// Zu_ExprOp: the operation codes of the script engine and the 24-byte operation record.
// Codes, names, binding levels, dump formats and keywords all come from Zu_ExprOpcodes.def.
#pragma once

#include <cstdint>

#include "platform/Zu_Platform.h"
#include "value/Zu_Variant.h"

// Fields the code dump writes for an operation: bits 1 op_val, 2 op_idx, 4 op_pos, or one of the
// forms with a text of their own.
enum ZU_DUMP_FORMAT : uint8_t {
    ZU_DUMP_NONE = 0,
    ZU_DUMP_VAL = 1,
    ZU_DUMP_IDX = 2,
    ZU_DUMP_VAL_IDX = 3,
    ZU_DUMP_POS = 4,
    ZU_DUMP_VAL_POS = 5,
    ZU_DUMP_IDX_POS = 6,
    ZU_DUMP_VAL_IDX_POS = 7,
    ZU_DUMP_RETURN = 0x10,    // "NAME  (op_idx=..), (op_pos=..)": two blanks
    ZU_DUMP_STRICT_V = 0x20,  // op_val, op_idx, op_pos, the last two both shown as op_pos
    ZU_DUMP_FUNCTION = 0x40,  // op_pos and the function's name, then its body
};

#define ZU_NO_KEYWORD nullptr

// Every operation code; ZUEXPR_OP_ below 0x5000, ZUEXPR_RV_ from 0x5000.
enum ZU_EXPR_OPCODE : int16_t {
#define ZU_EXPR_OP(kind, name, value, level, dump, keyword) ZUEXPR_##kind##_##name = value,
#include "ScriptLib/compile/Zu_ExprOpcodes.def"
};

// One row of the opcode table.
struct Zu_ExprOpInfo {
    uint16_t code;
    uint8_t level;       // binding level (classes 0x2000 and 0x3000), else 0
    uint8_t dump;        // ZU_DUMP_FORMAT
    const char* name;    // "ZUEXPR_OP_ADD"
    const char* keyword; // the word read as this code, or null
};

constexpr int ZU_EXPR_OPCODE_COUNT = 0
#define ZU_EXPR_OP(kind, name, value, level, dump, keyword) +1
#include "ScriptLib/compile/Zu_ExprOpcodes.def"
    ;
static_assert(ZU_EXPR_OPCODE_COUNT == 172, "the engine has 172 operation codes");

// Code classes (code AND 0xF000).
constexpr int ZU_EXPR_CLASS_OPERAND = 0x1000;
constexpr int ZU_EXPR_CLASS_BRACKET = 0x2000;
constexpr int ZU_EXPR_CLASS_OPERATOR = 0x3000;
constexpr int ZU_EXPR_CLASS_STATEMENT = 0x5000;

constexpr int ZuExprOpClass(int code) { return code & 0xF000; }
constexpr int ZuExprOpFamily(int code) { return code & 0xFF00; }
// Binding level of a bracket or operator (a higher level binds tighter); 0 for other codes.
constexpr int ZuExprOpLevel(int code)
{
    return (ZuExprOpClass(code) == ZU_EXPR_CLASS_BRACKET || ZuExprOpClass(code) == ZU_EXPR_CLASS_OPERATOR)
               ? (code & 0xF)
               : 0;
}

extern "C" {
// The table row of a code, or null for a code that is not in the table.
ZU_API const Zu_ExprOpInfo* ZuExprOpGetInfo(int code);
// "ZUEXPR_OP_ADD", ...; null for an unknown code.
ZU_API const char* ZuExprOpName(int code);
// Row i of the table (0 .. ZU_EXPR_OPCODE_COUNT - 1, in table order), null outside.
ZU_API const Zu_ExprOpInfo* ZuExprOpInfoAt(int index);
}

// One operation: code, small operand, position operand and value operand (24 bytes).
// op_idx is signed: a typed void return carries -1 there.
class ZU_API Zu_ExprOp {
public:
    ZU_POOL_NEW_DELETE

    int16_t opcode;
    int16_t op_idx;      // count, index or flag bits, by code
    int32_t op_pos;      // jump target, source line, slot number or kind
    Zu_Variant op_val;   // name, literal, regular-expression source or function object

    static const Zu_ExprOp _ZuNullExprOp;

    constexpr Zu_ExprOp() noexcept : opcode(0), op_idx(0), op_pos(0) {}
    Zu_ExprOp(int code, int idx, int32_t pos) noexcept
        : opcode(int16_t(code)), op_idx(int16_t(idx)), op_pos(pos) {}
    Zu_ExprOp(const Zu_ExprOp& other) noexcept;
    // The three numbers and op_val as a value (a held text, buffer or object gains a reference;
    // its attribute byte is copied, never the owned-child flag). Self-assignment does nothing.
    Zu_ExprOp& operator=(const Zu_ExprOp& other) noexcept;
    ~Zu_ExprOp() = default;

    // Releases what op_val holds and zeroes it; the numbers stay.
    void ClearValue() noexcept { op_val.Reset(); }
    // Back to the default state: code 0, op_idx 0, op_pos 0, EMPTY op_val.
    void Reset() noexcept
    {
        opcode = 0;
        op_idx = 0;
        op_pos = 0;
        op_val.Reset();
    }
};

static_assert(sizeof(Zu_ExprOp) == 24, "an operation record is 24 bytes");

// op_idx bit of the operation that ends an expression statement of a module or eval text (an
// assignment, increment or call whose result is not used, bit 1): its value becomes the run's
// completion value, the result of the run when no later statement gives one. A
// ZUEXPR_RV_STACKPOP that ends such a statement carries op_pos 1 instead.
constexpr int16_t ZU_OPIDX_COMPLETION = 0x10;

// op_idx bit that keeps operands in their left-to-right order when a later operand may change
// them. On a name, member or index operation (the left operand of a binary operator, or an
// argument, with a later one that stores, increments or calls): the value is read at once, a
// copy instead of a reference. On a compound assignment: the target's value was read at its
// ZUEXPR_RV_SET_MARK (which then carries op_idx 1 and pushes it) and lies above the target.
constexpr int16_t ZU_OPIDX_READNOW = 0x20;
