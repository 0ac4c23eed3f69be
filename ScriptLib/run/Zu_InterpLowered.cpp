// Zu_InterpLowered: the lowered form of an operation list. Plain statements (numbers in
// variables, arithmetic, bitwise and shift operators, stores, increments, compare-and-jump and
// jumps) become register steps whose operands name a local slot, a context variable, a block
// value, a constant or a temporary directly; the interpreter runs them from a line mark on
// instead of the operations, and runs the operations where a statement does not fit.
#include <cstring>
#include <new>
#include <vector>

#include "ScriptLib/run/Zu_InterpLowered.h"
#include "ScriptLib/run/Zu_InterpInternal.h"
#include "ScriptLib/run/Zu_ScriptDebugContext.h"
#include "ScriptLib/run/Zu_ScriptModule.h"
#include "ScriptLib/run/Zu_ScriptScope.h"
#include "object/Zu_CycleCollector.h"
#include "value/Zu_Variant.h"

namespace zu_interp {

namespace {

constexpr int32_t kLongestUnit = 64;  // operations

// The operator a compound assignment applies, or 0.
int CompoundCode(int code)
{
    switch (code) {
    case ZUEXPR_OP_ADDSET: return ZUEXPR_OP_ADD;
    case ZUEXPR_OP_MINSET: return ZUEXPR_OP_MIN;
    case ZUEXPR_OP_MULSET: return ZUEXPR_OP_MUL;
    case ZUEXPR_OP_DIVSET: return ZUEXPR_OP_DIV;
    case ZUEXPR_OP_MODSET: return ZUEXPR_OP_MOD;
    case ZUEXPR_OP_ANDSET: return ZUEXPR_OP_BAND;
    case ZUEXPR_OP_ORSET: return ZUEXPR_OP_BOR;
    case ZUEXPR_OP_XORSET: return ZUEXPR_OP_BXOR;
    case ZUEXPR_OP_LSHSET: return ZUEXPR_OP_LSHIFT;
    case ZUEXPR_OP_RSHSET: return ZUEXPR_OP_RSHIFT;
    case ZUEXPR_OP_ZRSHSET: return ZUEXPR_OP_ZRSHIFT;
    default: return 0;
    }
}

bool IsArithCode(int code)
{
    return code == ZUEXPR_OP_ADD || code == ZUEXPR_OP_MIN || code == ZUEXPR_OP_MUL ||
           code == ZUEXPR_OP_DIV || code == ZUEXPR_OP_MOD || code == ZUEXPR_OP_LSHIFT ||
           code == ZUEXPR_OP_RSHIFT || code == ZUEXPR_OP_ZRSHIFT;
}

bool IsBitsCode(int code)
{
    return code == ZUEXPR_OP_BAND || code == ZUEXPR_OP_BOR || code == ZUEXPR_OP_BXOR;
}

bool IsCompareCode(int code)
{
    return code == ZUEXPR_OP_GT || code == ZUEXPR_OP_GTEQ || code == ZUEXPR_OP_LT ||
           code == ZUEXPR_OP_LTEQ || code == ZUEXPR_OP_EQ || code == ZUEXPR_OP_NTEQ ||
           code == ZUEXPR_OP_EXEQ || code == ZUEXPR_OP_EXNTEQ;
}

// x code y for a bitwise operator (IsBitsCode).
int32_t BitsResult(int code, int32_t x, int32_t y)
{
    return code == ZUEXPR_OP_BAND ? x & y : code == ZUEXPR_OP_BOR ? x | y : x ^ y;
}

bool IsNumber(const Zu_Variant& v)
{
    return v.GetType() == ZU_VT_INT32 || v.GetType() == ZU_VT_DOUBLE;
}

bool IsVariable(const Operand& o)
{
    return o.kind == K_LOCAL || o.kind == K_CONTEXT || o.kind == K_BLOCK;
}

// An operand a step may read: no store target of this.
bool IsReadable(const Operand& o)
{
    return o.kind != K_THIS && o.kind != K_MEMBER;
}

// S_ADD_MEMBER's store into self, the run's this, of the member op names.
[[gnu::noinline]] bool AddThisMember(Zu_Object* self, const Zu_ExprOp& op, const Zu_Variant& value)
{
    return self && ZuIsExactly<Zu_JObjectObject>(self) && self->GetRefCount() > 0 &&
           ZuAddAbsentMember(static_cast<Zu_JObjectObject*>(self), op.op_val.m_val.strVal, value);
}

}  // namespace

void ZuFreeLowered(LoweredList* list) noexcept
{
    delete list;
}

namespace {

// The statement that starts at pc, or false. A statement is stack-neutral: it starts and ends
// with the value stack as it found it, so it runs the same wherever it is entered.
bool LowerUnit(const Zu_ExprOpList& ops, int32_t pc, LoweredList& out, Unit& unit)
{
    const int32_t opCount = ops.GetCount();
    Operand stack[kTemps];
    int depth = 0;
    unit = Unit{int32_t(out.steps.size()), 0, -1, -1, -1, 0, 0};
    const size_t firstConstant = out.constants.size();
    auto fail = [&]() {
        out.steps.resize(size_t(unit.first));
        out.constants.resize(firstConstant);
        return false;
    };
    auto constant = [&](const Zu_Variant& v) {
        out.constants.push_back(v);
        return Operand{K_CONST, int32_t(out.constants.size() - 1), -1};
    };
    auto push = [&](Operand o) {
        if (depth >= kTemps)
            return false;
        stack[depth++] = o;
        return true;
    };
    auto toTemp = [&](Step step) {
        step.temp = uint8_t(depth);
        out.steps.push_back(step);
        stack[depth++] = Operand{K_TEMP, step.temp, -1};
    };
    // Longer statements stay with the operations, which keeps the lowering linear in the list.
    const int32_t last = opCount - pc > kLongestUnit ? pc + kLongestUnit : opCount;
    for (int32_t i = pc; i < last; ++i) {
        const Zu_ExprOp& op = *ops.GetItem(i);
        const int code = uint16_t(op.opcode);
        const bool folded = (op.op_idx & 2) != 0;
        if (code == ZUEXPR_RV_LINEMARK) {
            if (i > pc) {
                if (depth != 0)
                    return fail();
                unit.next = i;
                unit.end = i;
                break;
            }
            unit.line = op.op_pos + 1;
            continue;
        }
        if (code == ZUEXPR_OP_POPBRACE) {
            // A nop outside with statements, the only scopes that run checks for.
            if (depth != 0 || op.op_idx != 0)
                return fail();
            continue;
        }
        if (code == ZUEXPR_RV_JUMP) {
            if (depth != 0)
                return fail();
            out.steps.push_back(Step{S_JUMP, 0, 0, op.op_pos, {}, {}});
            unit.next = op.op_pos;
            unit.end = i + 1;
            break;
        }
        if (code == ZUEXPR_RV_RETURN) {
            // `return;` or the return of a number operand.
            if (op.op_idx != depth || depth > 1 || (depth && !IsReadable(stack[0])))
                return fail();
            out.steps.push_back(Step{S_RETURN, 0, int16_t(depth), 0, depth ? stack[0] : Operand{}, {}});
            depth = 0;
            unit.next = unit.end = i + 1;
            break;
        }
        if (code == ZUEXPR_OP_NUMBER) {
            if (!IsNumber(op.op_val) || !push(constant(op.op_val)))
                return fail();
            continue;
        }
        if (code == ZUEXPR_OP_LOCALVAR || code == ZUEXPR_OP_BLOCKVAR || code == ZUEXPR_OP_VAR) {
            if (op.op_idx & ~(1 | ZU_OPIDX_READNOW))
                return fail();
            const OperandKind kind = code == ZUEXPR_OP_LOCALVAR ? K_LOCAL
                                     : code == ZUEXPR_OP_BLOCKVAR ? K_BLOCK : K_CONTEXT;
            if (!push(Operand{kind, op.op_pos, i}))
                return fail();
            continue;
        }
        if (code == ZUEXPR_OP_THIS) {
            if (op.op_idx != 0 || !push(Operand{K_THIS, 0, i}))
                return fail();
            continue;
        }
        if (code == ZUEXPR_OP_PROPERTY) {
            // this.name as a store's target (checked there).
            if (op.op_idx != 0 || depth < 1 || stack[depth - 1].kind != K_THIS ||
                op.op_val.GetType() != ZU_VT_STRING)
                return fail();
            stack[depth - 1] = Operand{K_MEMBER, 0, i};
            continue;
        }
        if (code == ZUEXPR_RV_SET_MARK) {
            if (op.op_idx != 1 && depth >= 1 && stack[depth - 1].kind == K_MEMBER)
                continue;
            // The target's value read at its mark is the target's value at the store: nothing
            // before the store changes it.
            if (depth < 1 || !IsVariable(stack[depth - 1]))
                return fail();
            if (op.op_idx == 1 && !push(stack[depth - 1]))
                return fail();
            continue;
        }
        if (IsArithCode(code) || IsBitsCode(code) || IsCompareCode(code)) {
            const bool fused = IsCompareCode(code) && (op.op_idx & 4);
            if ((op.op_idx & 1) || (IsCompareCode(code) && !fused))
                return fail();  // an unused value, or a truth value that is no number
            if (depth < (folded ? 1 : 2))
                return fail();
            if (folded && !IsNumber(op.op_val))
                return fail();
            const Operand b = folded ? constant(op.op_val) : stack[--depth];
            const Operand a = stack[--depth];
            if (!IsReadable(a) || !IsReadable(b))
                return fail();
            if (fused) {
                if (depth != 0)
                    return fail();
                out.steps.push_back(Step{S_COMPARE, 0, int16_t(code), op.op_pos, a, b});
                unit.next = unit.end = i + 1;
                break;
            }
            toTemp(Step{IsBitsCode(code) ? S_BITS : S_ARITH, 0, int16_t(code), 0, a, b});
            continue;
        }
        if (code == ZUEXPR_OP_SINNEG || code == ZUEXPR_OP_SINPOS) {
            if ((op.op_idx & 1) || depth < 1 || !IsReadable(stack[depth - 1]))
                return fail();
            const Operand a = stack[--depth];
            toTemp(Step{S_NEGATE, 0, int16_t(code), 0, a, {}});
            continue;
        }
        if (code == ZUEXPR_OP_SET || CompoundCode(code)) {
            // A statement's store whose value is not used: the statement ends.
            if ((op.op_idx & (1 | ZU_OPIDX_COMPLETION)) != 1)
                return fail();
            if (depth < (folded ? 1 : 2))
                return fail();
            if (folded && !IsNumber(op.op_val))
                return fail();
            const Operand value = folded ? constant(op.op_val) : stack[--depth];
            if (!IsReadable(value))
                return fail();
            if (code == ZUEXPR_OP_SET && depth == 1 && stack[0].kind == K_MEMBER) {
                // A local's value, a number or a number made here (no context variable,
                // which may be a property).
                if (value.kind != K_LOCAL && value.kind != K_CONST && value.kind != K_TEMP)
                    return fail();
                out.steps.push_back(Step{S_ADD_MEMBER, 0, 0, 0, stack[--depth], value});
                unit.next = unit.end = i + 1;
                break;
            }
            if (code != ZUEXPR_OP_SET && (op.op_idx & ZU_OPIDX_READNOW)) {
                if (depth < 1)
                    return fail();
                --depth;  // the value read at the mark
            }
            if (depth != 1 || !IsVariable(stack[0]))
                return fail();
            const Operand target = stack[--depth];
            if (code == ZUEXPR_OP_SET)
                out.steps.push_back(Step{S_STORE, 0, 0, 0, target, value});
            else
                out.steps.push_back(Step{S_COMPOUND, 0, int16_t(CompoundCode(code)), 0, target, value});
            unit.next = unit.end = i + 1;
            break;
        }
        if (code == ZUEXPR_OP_SININC || code == ZUEXPR_OP_SININC2 || code == ZUEXPR_OP_SINDEC ||
            code == ZUEXPR_OP_SINDEC2) {
            if (op.op_idx != 1 || depth != 1 || !IsVariable(stack[0]))
                return fail();
            const bool up = code == ZUEXPR_OP_SININC || code == ZUEXPR_OP_SININC2;
            out.steps.push_back(Step{S_INCREMENT, 0, int16_t(up ? ZUEXPR_OP_ADD : ZUEXPR_OP_MIN), 0,
                                     stack[0], {}});
            depth = 0;
            unit.next = unit.end = i + 1;
            break;
        }
        return fail();
    }
    if (unit.next < 0 || (unit.line < 0 && out.steps.size() == size_t(unit.first)))
        return fail();  // the list ended inside the statement, or nothing to run
    unit.count = int32_t(out.steps.size()) - unit.first;
    return true;
}

}  // namespace

namespace {

// The fast kind of op (a line mark's unit aside).
uint8_t FastKindOf(const Zu_ExprOp& op)
{
    const int code = uint16_t(op.opcode);
    const bool readNow = (op.op_idx & ZU_OPIDX_READNOW) != 0;
    switch (code) {
    case ZUEXPR_RV_LINEMARK: return F_LINEMARK;
    case ZUEXPR_OP_LOCALVAR: return readNow ? F_GENERIC : F_LOCALVAR;
    case ZUEXPR_OP_VAR: return readNow ? F_GENERIC : F_VAR;
    case ZUEXPR_OP_NUMBER:
    case ZUEXPR_OP_STRING: return F_CONSTANT;
    case ZUEXPR_OP_FUNCCALL: return (op.op_idx & 1) ? F_GENERIC : F_FUNCCALL;
    case ZUEXPR_RV_JUMP: return F_JUMP;
    case ZUEXPR_RV_JUMPZ:
    case ZUEXPR_RV_JUMPNZ: return F_CONDJUMP;
    case ZUEXPR_RV_STACKPOP: return op.op_idx >= 1 && op.op_pos != 1 ? F_STACKPOP : F_GENERIC;
    case ZUEXPR_OP_THIS: return F_THIS;
    case ZUEXPR_RV_SET_MARK: return op.op_idx != 1 ? F_SETMARK : F_GENERIC;
    case ZUEXPR_RV_RETURN: return op.op_idx == 1 ? F_RETURN : F_GENERIC;
    case ZUEXPR_OP_PROPERTY: return readNow ? F_GENERIC : F_PROPERTY;
    case ZUEXPR_OP_POPBRACE: return F_POPBRACE;
    default: break;
    }
    const int family = ZuExprOpFamily(uint16_t(code));
    if ((family == 0x3300 || family == 0x3400) && (op.op_idx == 2 || op.op_idx == 6))
        return F_FOLDED;
    if (family == 0x3300 && !(op.op_idx & 2))
        return F_COMPARE;
    if (family == 0x3400 && !(op.op_idx & 3))
        return F_ARITH;
    if (family == 0x3600)
        return F_ASSIGN;
    if (family == 0x3B00)
        return F_INCREMENT;
    if (family == 0x2000 || family == 0x3700)
        return F_NOTHING;
    return F_GENERIC;
}

}  // namespace

bool ZuLowerOps(LoweredList*& slot, const Zu_ExprOpList& ops, bool units)
{
    const int32_t opCount = ops.GetCount();
    if (slot && slot->opCount == opCount && (slot->unitsMade || !units)) [[likely]]
        return true;
    if (!slot || slot->opCount != opCount) {
        delete slot;
        slot = nullptr;
        LoweredList* list = new (std::nothrow) LoweredList;
        if (!list)
            return false;
        list->opCount = opCount;
        list->opAt.resize(size_t(opCount));
        list->kinds.resize(size_t(opCount));
        list->unitAt.assign(size_t(opCount), -1);
        for (int32_t pc = 0; pc < opCount; ++pc) {
            const Zu_ExprOp* op = ops.GetItem(pc);
            list->opAt[size_t(pc)] = op;
            list->kinds[size_t(pc)] = FastKindOf(*op);
        }
        slot = list;
    }
    if (!units)
        return true;
    LoweredList* const list = slot;
    list->unitsMade = true;
    for (int32_t pc = 0; pc < opCount;) {
        Unit unit;
        if (!LowerUnit(ops, pc, *list, unit)) {
            ++pc;
            continue;
        }
        list->unitAt[size_t(pc)] = int32_t(list->units.size());
        if (list->kinds[size_t(pc)] == F_LINEMARK)
            list->kinds[size_t(pc)] = F_LINEMARK_UNIT;
        list->units.push_back(unit);
        pc = unit.end > pc ? unit.end : pc + 1;
    }
    return true;
}

}  // namespace zu_interp

using namespace zu_interp;

int32_t Zu_ScriptModule::RunLowered(int32_t pc, LoweredState& state)
{
    LoweredList& list = *m_pLowered;
    Zu_ExecFrame* const frame = state.frame;
    Zu_ScriptScope* const locals = state.locals;
    Zu_Variant* const temps = list.temps;

    // The variable an operand names, followed through BYREF; null when the plain list must find it.
    // The first local slots, found once per run of statements: the table's nodes never move,
    // and no statement calls anything that could change the table.
    constexpr int32_t kKnownLocals = 16;
    Zu_Variant* known[kKnownLocals];
    uint32_t knownMask = 0;  // bit n: known[n] is set
    // A bare name of a function made in a scope: what it found there when it last looked, else
    // the context variable when nothing nearer has it; null when the plain list must find it.
    // Out of line, which keeps the loop of the other operands as tight as without it.
    auto outerOperand = [&state, locals](int32_t at) __attribute__((noinline)) -> Zu_Variant* {
        // Kept outer names hold unless an eval added names to the run's own table.
        if (!state.outerCache || (locals && locals->GetCount() > state.bodyLocalCount))
            return nullptr;
        const OuterCacheEntry& outer = state.outerCache[at];
        if (outer.scope != state.outerScope || outer.serial != Zu_ScriptScope::ChainSerial())
            return nullptr;
        Zu_Variable* found = outer.variable;
        if (!found) {
            const NameCacheEntry* entry = state.outerThenContext ? &state.nameCache[at] : nullptr;
            if (!entry || entry->serial != state.contextSerial)
                return nullptr;
            found = entry->variable;
        }
        return &found->m_value.Deref();
    };
    auto variable = [&](const Operand& o) __attribute__((always_inline)) -> Zu_Variant* {
        if (o.kind == K_LOCAL && locals) {
            const bool cached = o.index >= 0 && o.index < kKnownLocals;
            if (cached && (knownMask >> o.index) & 1)
                return known[o.index];
            Zu_Variable* item = o.index >= 0 && o.index < locals->GetCount() ? locals->GetAt(o.index)
                                                                            : nullptr;
            Zu_Variant* v = item ? &item->m_value.Deref() : nullptr;
            if (cached && v) {
                known[o.index] = v;
                knownMask |= 1u << o.index;
            }
            return v;
        }
        if (o.kind == K_BLOCK)
            return o.index >= 0 && o.index < frame->m_blockCount
                       ? &frame->m_blockValues[o.index].Deref()
                       : nullptr;
        if (o.kind == K_CONTEXT && !state.contextNames)
            return outerOperand(o.pc);
        const NameCacheEntry* entry = state.nameCache ? &state.nameCache[o.pc] : nullptr;
        if (!entry || entry->serial != state.contextSerial)
            return nullptr;
        return &entry->variable->m_value.Deref();
    };
    // A number operand, or null.
    auto number = [&](const Operand& o) __attribute__((always_inline)) -> const Zu_Variant* {
        const Zu_Variant* v = o.kind == K_CONST   ? &list.constants[size_t(o.index)]
                              : o.kind == K_TEMP ? &temps[o.index]
                                                 : variable(o);
        return v && IsNumber(*v) ? v : nullptr;
    };
    // The variable a store may write as the plain store would: untyped, writable, not a
    // property function.
    auto storeTarget = [&](const Operand& o) __attribute__((always_inline)) -> Zu_Variant* {
        Zu_Variant* v = variable(o);
        if (!v || (v->GetAttribute() & (0xF0 | ZU_ATTR_READONLY)))
            return nullptr;
        if (o.kind != K_LOCAL || !locals) {
            if (ZuVariableFlags(*v, false) != (ZU_REF_NAME | ZU_REF_VALUE))
                return nullptr;
        }
        return v;
    };

    for (;;) {
        const int32_t u = LoweredUnitAt(list, pc);
        if (u < 0) {
            // A line mark the plain list would take next, unless a debugger wants it, is taken
            // here: its line set, the plain statement after it run from the list.
            if (pc >= 0 && pc < list.opCount && pc != state.plainAt &&
                list.kinds[size_t(pc)] == F_LINEMARK &&
                !Zu_ScriptDebugContext::GetDebugContext()) {
                frame->m_line = list.opAt[size_t(pc)]->op_pos + 1;
                state.plainAt = -1;
                return pc + 1;
            }
            return pc;
        }
        Unit& unit = list.units[size_t(u)];
        if (unit.line >= 0)
            frame->m_line = unit.line;
        ++unit.runs;
        int32_t next = unit.next;
        bool ok = true;
        const Step* step = list.steps.data() + unit.first;  // none when the unit is empty
        for (int32_t s = 0; s < unit.count && ok; ++s, ++step) {
            switch (step->kind) {
            case S_ARITH: {
                const Zu_Variant* a = number(step->a);
                const Zu_Variant* b = a ? number(step->b) : nullptr;
                ok = b && QuickArith(step->code, *a, *b, temps[step->temp]);
                break;
            }
            case S_BITS: {
                const Zu_Variant* a = number(step->a);
                const Zu_Variant* b = a ? number(step->b) : nullptr;
                int32_t x, y;
                ok = b && Int32Operand(*a, x) && Int32Operand(*b, y);
                if (ok)
                    temps[step->temp].AssignInt32(BitsResult(step->code, x, y));
                break;
            }
            case S_NEGATE: {
                const Zu_Variant* a = number(step->a);
                if (!(ok = a != nullptr))
                    break;
                if (step->code == ZUEXPR_OP_SINNEG && a->GetType() == ZU_VT_INT32 &&
                    a->m_val.intVal != 0 && a->m_val.intVal != INT32_MIN) {
                    temps[step->temp].AssignInt32(-a->m_val.intVal);
                } else {
                    const double d = a->ToDouble();
                    temps[step->temp].AssignDouble(step->code == ZUEXPR_OP_SINNEG ? -d : d);
                }
                break;
            }
            case S_COMPARE: {
                const Zu_Variant* a = number(step->a);
                const Zu_Variant* b = a ? number(step->b) : nullptr;
                if (!(ok = b != nullptr))
                    break;
                if (!NumberCompare(step->code, *a, *b))
                    next = step->target;
                break;
            }
            case S_STORE: {
                const Zu_Variant* value = number(step->b);
                Zu_Variant* target = value ? storeTarget(step->a) : nullptr;
                if ((ok = target != nullptr))
                    SetNumberValue(*target, *value);
                break;
            }
            case S_COMPOUND: {
                Zu_Variant* target = storeTarget(step->a);
                const Zu_Variant* value = target ? number(step->b) : nullptr;
                ok = value && IsNumber(*target);
                if (!ok)
                    break;
                Zu_Variant& result = temps[0];
                if (IsBitsCode(step->code)) {
                    int32_t x, y;
                    if (!(ok = Int32Operand(*target, x) && Int32Operand(*value, y)))
                        break;
                    result.AssignInt32(BitsResult(step->code, x, y));
                } else if (!(ok = QuickArith(step->code, *target, *value, result))) {
                    break;
                }
                SetNumberValue(*target, result);
                break;
            }
            case S_INCREMENT: {
                Zu_Variant* target = storeTarget(step->a);
                if (!(ok = target && IsNumber(*target)))
                    break;
                const bool up = step->code == ZUEXPR_OP_ADD;
                if (target->GetType() == ZU_VT_INT32 &&
                    target->m_val.intVal != (up ? INT32_MAX : INT32_MIN)) {
                    target->m_val.intVal += up ? 1 : -1;
                    break;
                }
                static const Zu_Variant one{int32_t(1)};
                Zu_Variant& result = temps[0];
                ok = NumberArith(step->code, *target, one, result);
                if (ok)
                    SetNumberValue(*target, result);
                break;
            }
            case S_ADD_MEMBER: {
                const Zu_Variant* value = step->b.kind == K_LOCAL ? variable(step->b)
                                                                  : number(step->b);
                ok = value && AddThisMember(state.thisObj, *list.opAt[size_t(step->a.pc)], *value);
                break;
            }
            case S_JUMP:
                ok = frame->m_tries.empty();
                break;
            case S_RETURN: [[unlikely]] {
                // Without a try statement or a return-check block around it, the run ends.
                const Zu_Variant* value = step->code ? number(step->a) : nullptr;
                ok = (value || !step->code) && state.function && frame->m_tries.empty() &&
                     frame->m_returnPoint < 0;
                if (!ok)
                    break;
                Zu_Variant& returned = frame->m_returnValue;
                returned.Reset();
                if (value)
                    SetNumberValue(returned, *value);
                frame->PopTo(0);
                state.returned = true;
                return pc;
            }
            }
        }
        if (!ok) {
            // Nothing was stored: a statement's only store is its last step.
            if (++unit.fails >= 64 && unit.fails * 4 > unit.runs) {
                list.unitAt[size_t(pc)] = -1;  // mostly falls back: the plain list runs it
                if (list.kinds[size_t(pc)] == F_LINEMARK_UNIT)
                    list.kinds[size_t(pc)] = F_LINEMARK;
            }
            state.plainAt = pc;
            return pc;
        }
        if (next <= pc) {
            // A loop's way back; a debugger installed meanwhile sees the next iteration.
            Zu_CycleCollector::SafePoint();
            if (Zu_ScriptDebugContext::GetDebugContext()) [[unlikely]]
                return next;
        }
        pc = next;
    }
}
