// Zu_InterpLowered: the lowered form of an operation list, the faster form the interpreter runs
// plain statements in: register steps whose operands name a local slot, a context variable, a
// block value, a constant or a temporary directly; with it the list's flat view and the fast
// kinds the dispatch loop jumps by.
#pragma once

#include <cstdint>
#include <vector>

#include "value/Zu_Variant.h"

class Zu_ExprOp;

namespace zu_interp {

constexpr int kTemps = 8;  // the deepest operand stack a lowered statement may use

// K_THIS and K_MEMBER (a member of this named by the operation at pc) are only ever a store's
// target.
enum OperandKind : uint8_t { K_LOCAL, K_CONTEXT, K_BLOCK, K_CONST, K_TEMP, K_THIS, K_MEMBER };

struct Operand {
    OperandKind kind;
    int32_t index;  // slot, block value, constant or temporary
    int32_t pc;     // the operation that names the variable: its name-cache entry
};

enum StepKind : uint8_t {
    S_ARITH,     // temp := a code b (NumberArith)
    S_BITS,      // temp := a code b on two 32-bit operands
    S_NEGATE,    // temp := -a or +a
    S_COMPARE,   // to target unless a code b
    S_STORE,     // a := b
    S_COMPOUND,  // a := a code b
    S_INCREMENT, // a := a + 1 or a - 1 (code ADD or MIN)
    S_JUMP,      // to target
    S_RETURN,    // the run returns a (code 1) or nothing (code 0)
    S_ADD_MEMBER,  // member a of this := b, a member neither this nor its chain has yet
};

struct Step {
    StepKind kind;
    uint8_t temp;
    int16_t code;
    int32_t target;
    Operand a;
    Operand b;
};

// One statement: its steps, and where the run goes on after it.
struct Unit {
    int32_t first;  // index of the first step
    int32_t count;
    int32_t next;   // the operation the run goes on at after the statement
    int32_t end;    // the operation after the statement's last one
    int32_t line;   // the line its mark sets, or -1
    uint32_t runs;
    uint32_t fails;
};

// What the dispatch loop does with an operation before its general steps: the common case of the
// hottest operations, tested and run directly (F_GENERIC: the general steps only).
enum FastKind : uint8_t {
    F_GENERIC,
    F_LINEMARK,       // a line mark where no statement is lowered
    F_LINEMARK_UNIT,  // a line mark that starts a lowered statement
    F_LOCALVAR,       // a local slot, not read at once
    F_CONSTANT,       // a number or text literal
    F_VAR,            // a bare name, not read at once
    F_FUNCCALL,       // a call marker
    F_FOLDED,         // FoldedNumberStep's operations
    F_JUMP,
    F_CONDJUMP,       // a jump on the top's truth
    F_STACKPOP,       // drops the top slots of a statement whose value is not kept
    F_THIS,
    F_SETMARK,        // a target mark that pushes nothing
    F_ARITH,          // an arithmetic or shift operator on the two top slots, its value used
    F_COMPARE,        // a comparison of the two top slots
    F_ASSIGN,         // an assignment operator
    F_RETURN,         // return with a value
    F_PROPERTY,       // a member read by name, not read at once
    F_INCREMENT,
    F_NOTHING,        // an opening bracket or a conditional operator: its jumps do the work
    F_POPBRACE,
    kFastKinds
};

struct LoweredList {
    int32_t opCount = 0;
    bool unitsMade = false;
    std::vector<const Zu_ExprOp*> opAt;  // per operation: its record (pages never move)
    std::vector<uint8_t> kinds;           // per operation: its FastKind
    std::vector<int32_t> unitAt;  // per operation: the statement that starts there, or -1
    std::vector<Unit> units;
    std::vector<Step> steps;
    std::vector<Zu_Variant> constants;
    Zu_Variant temps[kTemps];  // numbers only; a statement makes no call, so no run nests
};

// The statement lowered at pc, or -1.
inline int32_t LoweredUnitAt(const LoweredList& list, int32_t pc) noexcept
{
    return pc >= 0 && pc < list.opCount ? list.unitAt[size_t(pc)] : -1;
}

}  // namespace zu_interp
