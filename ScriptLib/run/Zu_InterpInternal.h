// Zu_InterpInternal: what the interpreter's sources share: the state of one run and its steps,
// the outcome a step gives the dispatch loop, and the operand helpers of the operators.
#pragma once

#include <bit>
#include <cstdint>
#include <typeinfo>
#include <vector>

#include "ScriptLib/builtins/Zu_JFunctionObject.h"
#include "ScriptLib/builtins/Zu_JObjectObject.h"
#include "ScriptLib/run/Zu_ExecFrame.h"
#include "ScriptLib/run/Zu_MemberHints.h"
#include "ScriptLib/run/Zu_ScriptModule.h"
#include "ScriptLib/run/Zu_ScriptScope.h"
#include "ScriptLib/run/Zu_ScriptTypes.h"
#include "ScriptLib/run/Zu_UserClassObject.h"
#include "object/Zu_ObjectPtr.h"
#include "value/Zu_Variant.h"

class Zu_ClassObjectBase;
class Zu_JArrayObject;
class Zu_JFunctionObject;
class ZuLazyHash;
class Zu_ScriptModuleContext;

namespace zu_interp {

// What one operation asks of the loop.
enum StepOutcome { STEP_NEXT, STEP_LEAVE, STEP_FAIL, STEP_STOP };

// Zu_InterpOperators.cpp
const Zu_XString& TypeErrorKind();

// The truth rule of conditions: a STRING is true when not empty, anything else by ToBoolean.
inline bool IsTrue(const Zu_Variant& value)
{
    const Zu_Variant& v = value.Deref();
    if (v.GetType() == ZU_VT_STRING)
        return v.m_val.strVal.GetLength() > 0;
    return v.ToBoolean() != 0;
}
const Zu_XString& KindText(int which);
// typeof texts, shared so that the operator allocates nothing.
const Zu_XString& TypeofText(const Zu_Variant& value);

// slot := a copy of value (followed through BYREF) with no attribute byte: stack slots never
// take a variable's declared type.
inline void TakeValue(Zu_Variant& slot, const Zu_Variant& value)
{
    Zu_Variant copy(value.Deref());  // first: the value may live inside what slot holds
    slot.Reset();
    // The copy's reference moves into the slot.
    slot.m_type = copy.m_type;
    slot.m_val.raw = copy.m_val.raw;
    copy.m_type = 0;
    copy.m_val.raw = 0;
}

// dst := src as SetValue makes it (dst's attribute byte and flag kept), src left EMPTY: the
// reference src holds moves with it. False, both untouched, when src is a BYREF or an owned
// child, or is dst.
inline bool MoveValue(Zu_Variant& dst, Zu_Variant& src) noexcept
{
    if (src.m_type == ZU_VT_BYREF || src.m_owned || &src == &dst)
        return false;
    const uint8_t type = src.m_type;
    const uint32_t classId = src.m_classId;
    const uint64_t raw = src.m_val.raw;
    src.m_type = 0;
    src.m_attr = 0;
    src.m_classId = 0;
    src.m_val.raw = 0;
    dst.Clear();  // src no longer holds what it gave: a release here cannot reach it
    dst.m_type = type;
    dst.m_classId = classId;
    dst.m_val.raw = raw;
    return true;
}

// slot, a BYREF to a variant holding an object, := that object (counted), with no attribute
// byte or declared class. False, slot untouched, for any other slot.
inline bool HoldReferredObject(Zu_Variant& slot) noexcept
{
    if (slot.m_type != ZU_VT_BYREF)
        return false;
    const Zu_Variant& held = *slot.m_val.refVal;
    Zu_Object* const object = held.m_type == ZU_VT_OBJECT ? held.m_val.objVal : nullptr;
    if (!object)
        return false;
    object->AddRef();
    slot.m_type = ZU_VT_OBJECT;
    slot.m_attr = 0;
    slot.m_owned = 0;
    slot.m_classId = 0;
    slot.m_val.raw = 0;
    slot.m_val.objVal = object;
    return true;
}

// dst := src (followed through BYREF) when it is a number or a boolean: the copy SetValue makes
// (the attribute byte and flag of dst kept), without its general steps. False, dst untouched,
// for every other value.
inline bool SetNumberValue(Zu_Variant& dst, const Zu_Variant& src) noexcept
{
    const Zu_Variant& from = src.Deref();
    const uint8_t type = from.m_type;
    if (type != ZU_VT_INT32 && type != ZU_VT_DOUBLE && type != ZU_VT_BOOLEAN)
        return false;
    if (&from == &dst)
        return true;
    const uint64_t raw = from.m_val.raw;
    const uint32_t classId = from.m_classId;
    dst.Clear();
    dst.m_type = type;
    dst.m_classId = classId;
    dst.m_val.raw = raw;
    return true;
}

// The 32-bit operand of the shift and bitwise operators for an INT32, or a DOUBLE that truncates
// into the INT32 range (as the operators' own conversion gives it). False for every other value.
inline bool Int32Operand(const Zu_Variant& value, int32_t& out)
{
    const Zu_Variant& v = value.Deref();
    if (v.GetType() == ZU_VT_INT32) {
        out = v.m_val.intVal;
        return true;
    }
    if (v.GetType() == ZU_VT_DOUBLE && v.m_val.dblVal > -2147483649.0 && v.m_val.dblVal < 2147483648.0) {
        out = int32_t(v.m_val.dblVal);
        return true;
    }
    return false;
}

// Operands of + and the comparisons (ToPrimitiveOperand; ToRelationalOperand with the number
// hint) and of the other arithmetic, shift and bitwise operators (ToArithmeticOperand). 0, or
// the status of a script conversion that failed.
[[nodiscard]] int32_t ToPrimitiveOperand(Zu_Variant& v);
[[nodiscard]] int32_t ToRelationalOperand(Zu_Variant& v);
[[nodiscard]] int32_t ToArithmeticOperand(Zu_Variant& v);

// The operands of a binary operator converted by convert, the left one first (a null operand
// is a literal of the operation, already primitive); the first failure stops.
template <typename Convert>
[[nodiscard]] int32_t ConvertOperands(Zu_Variant* left, Zu_Variant* right, Convert convert)
{
    // Both values are read before either converts: the left one's conversion may run script
    // code that changes what a reference on the right names.
    if (left && right && right->IsByRef())
        TakeValue(*right, *right);
    if (left) {
        if (int32_t st = convert(*left); st != 0)
            return st;
    }
    return right ? convert(*right) : 0;
}

inline bool HoldsObject(const Zu_Variant& v)
{
    const Zu_Variant& d = v.Deref();
    return d.GetType() == ZU_VT_OBJECT && d.ToObject();
}

inline bool IsClassObjectValue(const Zu_Variant& v)
{
    return HoldsObject(v) && v.Deref().ToObject()->IsInstanceOf("ClassObjectBase");
}

// L instanceof R: type codes, not a walk along the prototype chain.
bool InstanceOf(const Zu_Variant& left, const Zu_Variant& right);
// L is R (R's cell flags tell a type sample).
bool IsOperator(const Zu_Variant& left, const Zu_Variant& right, uint32_t rightFlags);
// a op b for two numbers (INT32 or DOUBLE) as the variant operators give it: an INT32 sum or
// difference beyond 32 bits and every INT32 product are DOUBLEs, an INT32 remainder by 0 is NaN,
// and a NaN result is the operators' own (positive, quiet) NaN; the shifts of two Int32Operand
// values. False, out untouched, for other operands and operators.
bool NumberArith(int code, const Zu_Variant& a, const Zu_Variant& b, Zu_Variant& out);
// NumberArith, an INT32 sum, difference or remainder that stays INT32 without the call.
[[gnu::always_inline]] inline bool QuickArith(int code, const Zu_Variant& a, const Zu_Variant& b,
                                              Zu_Variant& out)
{
    if (a.GetType() == ZU_VT_INT32 && b.GetType() == ZU_VT_INT32) {
        const int32_t x = a.m_val.intVal, y = b.m_val.intVal;
        if (int32_t r; (code == ZUEXPR_OP_ADD && !__builtin_add_overflow(x, y, &r)) ||
                       (code == ZUEXPR_OP_MIN && !__builtin_sub_overflow(x, y, &r))) {
            out.AssignInt32(r);
            return true;
        }
        if (code == ZUEXPR_OP_MOD && y != 0) {
            out.AssignInt32(y == -1 ? 0 : x % y);  // INT32_MIN % -1 traps as a division
            return true;
        }
    }
    return NumberArith(code, a, b, out);
}

// a compare b for two numbers (INT32 or DOUBLE) as the comparison operators give it: the strict
// and loose equalities agree on numbers, a NaN is unequal and unordered.
inline bool NumberCompare(int code, const Zu_Variant& a, const Zu_Variant& b)
{
    if (a.GetType() == ZU_VT_INT32 && b.GetType() == ZU_VT_INT32) {
        const int32_t x = a.m_val.intVal, y = b.m_val.intVal;
        switch (code) {
        case ZUEXPR_OP_GT: return x > y;
        case ZUEXPR_OP_GTEQ: return x >= y;
        case ZUEXPR_OP_LT: return x < y;
        case ZUEXPR_OP_LTEQ: return x <= y;
        case ZUEXPR_OP_NTEQ:
        case ZUEXPR_OP_EXNTEQ: return x != y;
        default: return x == y;
        }
    }
    switch (code) {
    case ZUEXPR_OP_GT: return a > b;
    case ZUEXPR_OP_GTEQ: return a >= b;
    case ZUEXPR_OP_LT: return a < b;
    case ZUEXPR_OP_LTEQ: return a <= b;
    case ZUEXPR_OP_NTEQ:
    case ZUEXPR_OP_EXNTEQ: return !(a == b);
    default: return a == b;
    }
}

// The function a callee slot holds when it is a script function (no bound native).
inline Zu_JFunctionObject* ScriptFunctionCallee(const Zu_Variant& callee) noexcept
{
    const Zu_Variant& value = callee.Deref();
    Zu_Object* const object = value.GetType() == ZU_VT_OBJECT ? value.m_val.objVal : nullptr;
    if (!object || !ZuIsExactly<Zu_JFunctionObject>(object))
        return nullptr;
    auto* const jf = static_cast<Zu_JFunctionObject*>(object);
    const int kind = jf->Zu_JFunctionObject::GetFunctionKind();
    return kind != ZU_JFUNC_NATIVE_METHOD && kind != ZU_JFUNC_NATIVE_STATIC ? jf : nullptr;
}

// Calls jf, read from the callee slot, with no copy of the slot; running is the calling
// activation's function (null at module level); moveArgs: the argument slots are dropped when
// the call returns, and the callee may move their values (see CallHeld).
template <bool moveArgs = false>
inline int32_t CallScriptFunction(Zu_JFunctionObject* jf, const Zu_Variant& callee,
                                  Zu_Object* context, Zu_Object* callThis,
                                  Zu_JFunctionObject* running, const Zu_Variant* args,
                                  int32_t argCount, Zu_Variant& result)
{
    // The function must live until the call returns. A value slot holds it: the callee runs
    // on its own frame, and the slot goes after the call. A reference slot does not (the call
    // may rebind the variable it names) unless the function calls itself: the running
    // activation is held for its whole length.
    if (!callee.IsByRef() || jf == running)
        return jf->CallHeld<moveArgs>(context, callThis, running, args, argCount, result);
    jf->AddRef();
    const int32_t st = jf->CallHeld<moveArgs>(context, callThis, running, args, argCount, result);
    jf->Release();
    return st;
}

// Lends the context as run-base object of holder for one member access. A plain object, the
// common holder, is lent to without virtual calls.
class RunBaseLoan {
public:
    RunBaseLoan(Zu_Object* holder, Zu_Object* context)
        : m_holder(holder), m_plain(holder && ZuIsExactly<Zu_JObjectObject>(holder)), m_lent(false)
    {
        if (m_plain) {
            auto* const plain = static_cast<Zu_JObjectObject*>(m_holder);
            if (!plain->Zu_JObjectObject::GetRunBaseObject()) {
                plain->Zu_JObjectObject::SetRunBaseObject(context);
                m_lent = true;
            }
        } else if (m_holder && !m_holder->GetRunBaseObject()) {
            m_holder->SetRunBaseObject(context);
            m_lent = true;
        }
    }
    ~RunBaseLoan()
    {
        if (!m_lent)
            return;
        if (m_plain)
            static_cast<Zu_JObjectObject*>(m_holder)->Zu_JObjectObject::SetRunBaseObject(nullptr);
        else
            m_holder->SetRunBaseObject(nullptr);
    }
    RunBaseLoan(const RunBaseLoan&) = delete;
    RunBaseLoan& operator=(const RunBaseLoan&) = delete;

private:
    Zu_Object* m_holder;
    bool m_plain;
    bool m_lent;
};

// CallScriptFunction with callThis as this; owned: the calling cell counts callThis for the whole
// call, so the method's run takes no count of its this.
template <bool moveArgs = false>
inline int32_t CallScriptMethod(Zu_JFunctionObject* jf, const Zu_Variant& callee,
                                Zu_Object* context, Zu_Object* callThis, bool owned,
                                Zu_JFunctionObject* running, const Zu_Variant* args,
                                int32_t argCount, Zu_Variant& result)
{
    if (!owned)
        return CallScriptFunction<moveArgs>(jf, callee, context, callThis, running, args,
                                            argCount, result);
    Zu_Object* const outer = t_zuHeldThis;
    t_zuHeldThis = callThis;
    const int32_t st = CallScriptFunction<moveArgs>(jf, callee, context, callThis, running, args,
                                                    argCount, result);
    t_zuHeldThis = outer;
    return st;
}

// The cell of the callee slot below the call marker at slot k, or null when slot k is no call
// marker; calleeIndex := the callee's slot.
inline const Zu_RefCell* CalleeCellOf(const Zu_Variant* values, const Zu_RefCell* cells, int32_t k,
                                      int32_t& calleeIndex) noexcept
{
    if ((cells[k].flags & (ZU_REF_CALL | ZU_REF_ARRAYLIT)) != ZU_REF_CALL)
        return nullptr;
    const int32_t argCount = values[k].m_val.intVal;
    if (argCount < 0 || argCount >= k)
        return nullptr;
    calleeIndex = k - argCount - 1;
    return &cells[calleeIndex];
}

// The script function that the call marker at slot k calls when it is read by name or made as
// a value, without this (no member holder to lend the context to), or null; calleeIndex := its
// slot.
inline Zu_JFunctionObject* DirectCallee(const Zu_Variant* values, const Zu_RefCell* cells,
                                        int32_t k, const Zu_Object* context,
                                        int32_t& calleeIndex) noexcept
{
    const Zu_RefCell* callee = CalleeCellOf(values, cells, k, calleeIndex);
    if (!callee)
        return nullptr;
    const Zu_RefCell& cell = *callee;
    if (!(cell.flags & (ZU_REF_VALUE | ZU_REF_FUNCTION)) || (cell.flags & ZU_REF_METHOD) ||
        (cell.holder && cell.holder != context))
        return nullptr;
    return ScriptFunctionCallee(values[calleeIndex]);
}

// The script function that the call marker at slot k calls when it is a member read by name of
// a plain object other than the context (`o.m(x)`), or null; calleeIndex := its slot.
inline Zu_JFunctionObject* PlainMethodCallee(const Zu_Variant* values, const Zu_RefCell* cells,
                                             int32_t k, const Zu_Object* context,
                                             int32_t& calleeIndex) noexcept
{
    const Zu_RefCell* callee = CalleeCellOf(values, cells, k, calleeIndex);
    if (!callee)
        return nullptr;
    const Zu_RefCell& cell = *callee;
    if (!(cell.flags & ZU_REF_NAME) || !(cell.flags & (ZU_REF_VALUE | ZU_REF_FUNCTION)) ||
        (cell.flags & ZU_REF_METHOD) || !cell.holder || cell.holder == context ||
        !ZuIsExactly<Zu_JObjectObject>(cell.holder))
        return nullptr;
    return ScriptFunctionCallee(values[calleeIndex]);
}

// Zu_InterpLowered.cpp
// Makes list the lowered form of ops unless it is already: the flat view of the operations and
// their fast kinds, and with units their plain statements as register steps; false without memory.
bool ZuLowerOps(LoweredList*& list, const Zu_ExprOpList& ops, bool units);

// Zu_InterpMembers.cpp
// The plain store of value (copied) into object as its new member name, made where neither
// object nor its prototype chain (plain script objects only) has a member of that name: a
// constructor's first stores. False, nothing changed, for every other store.
bool ZuAddAbsentMember(Zu_JObjectObject* object, const Zu_XString& name, const Zu_Variant& value);

// Zu_InterpDeclare.cpp
// The type of a typed declaration, read from the value a type expression left.
struct DeclaredType {
    uint8_t nibble = 0;
    Zu_Variant initial;                 // the declared variable's first value
    Zu_ClassObjectBase* cls = nullptr;  // a class type (nibble 0x30)
};

// 0, or ZU_E_TYPEMISMATCH for a bad type, ZU_E_NOTAVAILABLE for an object that is no type.
int32_t ReadDeclaredType(const Zu_Variant& typeValue, uint32_t flags, DeclaredType& out);
// True when object is an instance of cls: by class names along the object's class chain for a
// script class or script instance, else by the object's derived-from test.
bool InstanceOfClass(Zu_Object* object, const Zu_ClassObjectBase* cls);
// Gives variable v the declared type: declare (the table's initial value) or keep its value and
// convert it. A class type makes an EMPTY or NULL variable a null of the class and requires an
// OBJECT variable to be an instance. 0 or the refusal's code.
int32_t ApplyDeclaredType(Zu_Variant& v, const DeclaredType& type, bool keep);

// Zu_InterpStatements.cpp
// The TRYEND that closes the try statement whose finally part starts at finallyPos.
int32_t TryEndAfter(const Zu_ExprOpList& list, int32_t finallyPos);

// True when next takes the value of the top (slot k) before any script code can run: a sign,
// or a comparison or arithmetic whose other operand is a literal or a primitive below it (an
// object there may convert by a script method first, which must see the member as it is then).
inline bool ValueReadNext(const Zu_ExprOp* next, const Zu_Variant* values, int32_t k) noexcept
{
    if (!next)
        return false;
    const int family = ZuExprOpFamily(uint16_t(next->opcode));
    if (family == 0x3A00)
        return true;
    if (family != 0x3300 && family != 0x3400)
        return false;
    if (next->op_idx & 2)
        return true;  // the literal is the other operand
    if (k < 1)
        return false;
    const uint8_t left = values[k - 1].Deref().m_type;
    return left != ZU_VT_OBJECT && left != ZU_VT_ARRAY;
}

// True when next is a strict comparison with a literal that takes the top's value as it is:
// whatever the value, nothing converts and no script code runs.
inline bool StrictLiteralNext(const Zu_ExprOp* next) noexcept
{
    if (!next)
        return false;
    const int code = uint16_t(next->opcode);
    return (code == ZUEXPR_OP_EXEQ || code == ZUEXPR_OP_EXNTEQ) &&
           (next->op_idx == 2 || next->op_idx == 6);
}

// What the steps of one run share. The dispatch loop's own state (pc, the current page, the
// stack blocks) stays in its locals, out of reach of the steps, so that it can live in
// registers; the steps read the stack blocks from the frame, which only the loop grows.
struct ScriptRun {
    Zu_ScriptModule* module;
    const Zu_ExprOpList& ops;
    Zu_Object* context;
    Zu_Object* thisObj;
    Zu_JFunctionObject* function;
    Zu_ScriptScope* locals;
    Zu_ExecFrame* frame;
    _ZUEXPR_EXECTYPE mode;
    bool watch;
    bool returned = false;  // a return ended the run: its value is the result
    bool completed = false;  // an expression statement of a module or eval gave completion
    int32_t status = 0;
    Zu_Variant scratch;
    Zu_Variant completion;
    std::vector<Zu_ObjectPtr> classes;  // the class bodies being run by the class pass
    Zu_Object* memberCaller;  // the script class whose code runs, or null: the caller of lookups
    Zu_Variant thisValue;     // this, once PushThis has pushed it
    bool thisBorrowed = false;  // thisValue holds no count: the calling slot holds this
    bool thisPlain = false;     // this is a plain script object (counted while the run holds it)
    // The context whose variables module-level names are kept under (its serial), or null.
    Zu_ScriptModuleContext* contextVars = nullptr;
    uint32_t contextSerial = 0;

    ScriptRun(Zu_ScriptModule* module_, Zu_Object* context_, Zu_Object* thisObj_,
              Zu_JFunctionObject* function_, Zu_ScriptScope* locals_, Zu_ExecFrame* frame_,
              _ZUEXPR_EXECTYPE mode_, bool watch_) noexcept
        : module(module_), ops(module_->GetOpList()), context(context_), thisObj(thisObj_),
          function(function_), locals(locals_), frame(frame_), mode(mode_), watch(watch_),
          memberCaller(function_ && function_->IsClassCode() ? ZuClassOfFunction(function_) : nullptr)
    {
    }
    ~ScriptRun()
    {
        if (thisBorrowed) {
            thisValue.m_type = 0;
            thisValue.m_val.raw = 0;
        }
    }
    ScriptRun(const ScriptRun&) = delete;
    ScriptRun& operator=(const ScriptRun&) = delete;
    // Turns the pending reference at slot k (the top) into a value in place. Negative: failure
    // (already reported); 16: stop, scratch holding the value.
    int32_t ResolveTop(int32_t k)
    {
        Zu_Variant* const values = frame->m_values;
        Zu_RefCell* const cells = frame->m_cells;
        uint32_t lowBit = cells[k].flags & 0x0001;
        int32_t low = k;
        int32_t rc = Invoke(&low, scratch);
        frame->PopTo(low);
        if (rc < 0 || rc == 16)
            return rc;
        if (!SetNumberValue(values[low], scratch) && !MoveValue(values[low], scratch))
            values[low].SetValue(scratch);
        scratch.Reset();
        frame->SetCell(low, ZU_REF_VALUE | lowBit, nullptr);
        frame->m_sp = low + 1;
        return 0;
    }
    // An operand read at once (ZU_OPIDX_READNOW): the reference at slot k becomes its value, a
    // variable held by reference a copy of it.
    StepOutcome ReadNow(int32_t k)
    {
        if (!(frame->m_cells[k].flags & (ZU_REF_VALUE | ZU_REF_NOEVAL))) {
            if (int32_t rc = ResolveTop(k); rc != 0)
                return TakeOutcome(rc);
        } else if (Zu_Variant& slot = frame->m_values[k]; slot.IsByRef()) {
            const Zu_Variant& held = slot.Deref();
            switch (held.GetType()) {
            case ZU_VT_INT32:
                slot.AssignInt32(held.m_val.intVal);
                break;
            case ZU_VT_DOUBLE:
                slot.AssignDouble(held.m_val.dblVal);
                break;
            default:
                TakeValue(slot, slot);
                break;
            }
            PlainCell(k);
        }
        return STEP_NEXT;
    }
    // The target's value of a compound assignment, read at its mark before the right operand
    // (ZU_OPIDX_READNOW): pushed above the target.
    StepOutcome PushTargetValue()
    {
        const int32_t k = frame->m_sp - 1;
        Zu_Variant old;
        if (frame->m_cells[k].flags & ZU_REF_VALUE)
            TakeValue(old, frame->m_values[k]);
        else if (StepOutcome step = LoadStep(k, old); step != STEP_NEXT)
            return step;
        frame->Push(old, ZU_REF_PLAIN, nullptr);
        return STEP_NEXT;
    }
    // The value of an expression statement that may be the run's last (ZU_OPIDX_COMPLETION):
    // the run's result unless a later statement gives another.
    void Complete(const Zu_Variant& value)
    {
        completion.SetValue(value.Deref());
        completion.SetAttribute(0);
        completed = true;
    }
    // Pushes this (not null) as a value that stores cannot change: a reference to thisValue,
    // which holds this once for the run, so that pushes and member reads through it count
    // nothing.
    void PushThis() noexcept
    {
        if (thisValue.m_type == 0) [[unlikely]] {
            if (ZuIsExactly<Zu_JObjectObject>(thisObj)) {
                thisPlain = true;
                if (thisObj == t_zuHeldThis)
                    thisBorrowed = true;
                else
                    thisObj->AddRef();
                thisValue.m_type = ZU_VT_OBJECT;
                thisValue.m_val.objVal = thisObj;
            } else {
                thisValue.SetObjectValue(thisObj, 0);
                thisValue.SetOwnedChild(0);
            }
        }
        frame->PushRef(&thisValue, ZU_REF_NOASSIGN | ZU_REF_VALUE, thisObj);
    }
    // True when slot refers to thisValue: its object is held for the run.
    bool RefersToThis(const Zu_Variant& slot) const noexcept
    {
        return slot.m_type == ZU_VT_BYREF && slot.m_val.refVal == &thisValue;
    }
    // A compound arithmetic store (+= -= *= /= %=) of a number into an untyped variable or
    // member that holds a number (T at ti, V at r or in op_val): the store Assign makes, in
    // place. False, nothing changed, for every other store.
    [[gnu::always_inline]] bool NumberCompound(const Zu_ExprOp& op, int code, bool folded,
                                               int32_t r, int32_t ti)
    {
        int arith;
        switch (code) {
        case ZUEXPR_OP_ADDSET: arith = ZUEXPR_OP_ADD; break;
        case ZUEXPR_OP_MINSET: arith = ZUEXPR_OP_MIN; break;
        case ZUEXPR_OP_MULSET: arith = ZUEXPR_OP_MUL; break;
        case ZUEXPR_OP_DIVSET: arith = ZUEXPR_OP_DIV; break;
        case ZUEXPR_OP_MODSET: arith = ZUEXPR_OP_MOD; break;
        default: return false;
        }
        constexpr uint32_t kIgnored = ZU_REF_OWNED | ZU_REF_NOEVAL;
        Zu_Variant* const values = frame->m_values;
        Zu_RefCell* const cells = frame->m_cells;
        if (ti < 0 || (cells[ti].flags & ~kIgnored) != (ZU_REF_NAME | ZU_REF_VALUE) ||
            values[ti].m_type != ZU_VT_BYREF ||
            (!folded && (cells[r].flags & (ZU_REF_PROPERTY | ZU_REF_METHOD | ZU_REF_STATIC))))
            return false;
        Zu_Variant& target = *values[ti].m_val.refVal;
        // A target read at its mark has that value above it.
        const Zu_Variant& old = (op.op_idx & ZU_OPIDX_READNOW) ? values[ti + 1].Deref() : target;
        const Zu_Variant& v = folded ? op.op_val : values[r].Deref();
        auto number = [](const Zu_Variant& x) {
            return x.m_type == ZU_VT_INT32 || x.m_type == ZU_VT_DOUBLE;
        };
        if ((target.GetAttribute() & 0xF0) || !number(target) || !number(old) || !number(v))
            return false;
        Zu_Variant n;
        if ((old.m_type == ZU_VT_INT32 && v.m_type == ZU_VT_INT32) || arith == ZUEXPR_OP_MOD) {
            QuickArith(arith, old, v, n);  // two numbers: always made
        } else {
            // NumberArith's result where a double takes part, its NaN the operators' own.
            const double x = old.m_type == ZU_VT_DOUBLE ? old.m_val.dblVal : double(old.m_val.intVal);
            const double y = v.m_type == ZU_VT_DOUBLE ? v.m_val.dblVal : double(v.m_val.intVal);
            const double d = arith == ZUEXPR_OP_ADD   ? x + y
                             : arith == ZUEXPR_OP_MIN ? x - y
                             : arith == ZUEXPR_OP_MUL ? x * y
                                                      : x / y;
            n.AssignDouble(d == d ? d : std::bit_cast<double>(uint64_t(0x7FF8000000000000ull)));
        }
        SetNumberValue(target, n);
        Finish(ti, frame->m_sp - 1);
        if (!(op.op_idx & 1)) {
            values[ti].m_type = n.m_type;
            values[ti].m_val.raw = n.m_val.raw;
            frame->SetCell(ti, ZU_REF_PLAIN, nullptr);
            frame->m_sp = ti + 1;
        } else if (op.op_idx & ZU_OPIDX_COMPLETION) {
            Complete(n);
        }
        return true;
    }
    // Makes the top a value when it is pending.
    [[gnu::always_inline]] int32_t ResolveIfPending()
    {
        Zu_RefCell* const cells = frame->m_cells;
        int32_t k = frame->m_sp - 1;
        if (k < 0 || (cells[k].flags & (ZU_REF_VALUE | ZU_REF_NOEVAL)))
            return 0;
        return ResolveTop(k);
    }
    // The slot's cell becomes a plain result (an owned holder released).
    [[gnu::always_inline]] void PlainCell(int32_t k)
    {
        Zu_RefCell* const cells = frame->m_cells;
        Zu_RefCell& cell = cells[k];
        if (cell.flags & ZU_REF_OWNED) {
            Zu_Object* holder = cell.holder;
            cell.holder = nullptr;
            Zu_Object::Release(holder);
        }
        cell.flags = ZU_REF_PLAIN;
        cell.holder = nullptr;
    }
    // Slots newSp .. hi are cleared; the stack ends at newSp.
    [[gnu::always_inline]] void Finish(int32_t newSp, int32_t hi)
    {
        for (int32_t i = hi; i >= newSp; --i)
            frame->ClearSlot(i);
        frame->m_sp = newSp;
    }
    // ZuInvokeScriptCall on this run's stack; a call of a script function read by name or made
    // as a value, without this, is made here.
    [[gnu::always_inline]] int32_t Invoke(int32_t* low, Zu_Variant& out)
    {
        Zu_Variant* const values = frame->m_values;
        Zu_RefCell* const cells = frame->m_cells;
        int32_t calleeIndex;
        Zu_JFunctionObject* const jf = DirectCallee(values, cells, *low, context, calleeIndex);
        if (!jf)
            return InvokeMember(low, out);
        const int32_t argCount = *low - calleeIndex - 1;
        *low = calleeIndex;
        out.Reset();
        // The argument slots go with the call (its callers pop them).
        const int32_t st = CallScriptFunction<true>(jf, values[calleeIndex], context, nullptr,
                                                    function,
                                                    argCount ? &values[calleeIndex + 1] : nullptr,
                                                    argCount, out);
        if (st == 0 && !ZuHasConversionFailure()) [[likely]]
            return 0;
        return ZuEndScriptCall(module, context, frame->m_line, st, values[calleeIndex], out);
    }
    // Invoke past a script function read by name or made as a value: a plain object's script
    // method (`o.m(x)`) called here with this borrowed from the calling slot, anything else by
    // ZuInvokeOtherCall.
    [[gnu::noinline]] int32_t InvokeMember(int32_t* low, Zu_Variant& out)
    {
        Zu_Variant* const values = frame->m_values;
        Zu_RefCell* const cells = frame->m_cells;
        int32_t calleeIndex;
        Zu_JFunctionObject* const jf = PlainMethodCallee(values, cells, *low, context, calleeIndex);
        if (!jf)
            return ZuInvokeOtherCall(module, context, thisObj, function, values, cells, low, out,
                                     frame->m_line);
        const int32_t argCount = *low - calleeIndex - 1;
        *low = calleeIndex;
        out.Reset();
        Zu_Object* const holder = cells[calleeIndex].holder;
        int32_t st;
        {
            const RunBaseLoan loan(holder, context);
            st = CallScriptMethod<true>(jf, values[calleeIndex], context, holder,
                                        (cells[calleeIndex].flags & ZU_REF_OWNED) != 0, function,
                                        argCount ? &values[calleeIndex + 1] : nullptr, argCount,
                                        out);
        }
        if (st == 0 && !ZuHasConversionFailure()) [[likely]]
            return 0;
        return ZuEndScriptCall(module, context, frame->m_line, st, values[calleeIndex], out);
    }
    // Loads the pending reference at slot k into out (the slot stays). 0, 16 or a status.
    int32_t LoadInto(int32_t k, Zu_Variant& out)
    {
        int32_t low = k;
        return Invoke(&low, out);
    }
    // loadInto as a step: STEP_NEXT when loaded; a stop keeps the loaded value as the result.
    StepOutcome LoadStep(int32_t k, Zu_Variant& out)
    {
        int32_t rc = LoadInto(k, out);
        if (rc == 16) {
            scratch.SetValue(out);
            status = 16;
            return STEP_STOP;
        }
        if (rc < 0) {
            status = rc;
            return STEP_FAIL;
        }
        return STEP_NEXT;
    }
    // Takes the top as a value into out (a reference resolved first) and pops it.
    int32_t TakeTop(Zu_Variant& out)
    {
        Zu_Variant* const values = frame->m_values;
        Zu_RefCell* const cells = frame->m_cells;
        int32_t k = frame->m_sp - 1;
        if (!(cells[k].flags & (ZU_REF_VALUE | ZU_REF_NOEVAL))) {
            int32_t rc = ResolveTop(k);
            if (rc != 0)
                return rc;
            k = frame->m_sp - 1;
        }
        const Zu_Variant& from = values[k].Deref();
        if (const uint8_t type = from.m_type;
            type == ZU_VT_INT32 || type == ZU_VT_DOUBLE || type == ZU_VT_BOOLEAN) {
            const uint64_t raw = from.m_val.raw;  // nothing counted to copy
            out.Reset();
            out.m_type = type;
            out.m_val.raw = raw;
        } else {
            out.Reset();
            if (MoveValue(out, values[k]))
                out.SetDeclaredClass(0);
            else
                TakeValue(out, values[k]);
        }
        frame->PopTo(k);
        return 0;
    }
    StepOutcome Leave(int32_t code)
    {
        status = code;
        return STEP_LEAVE;
    }
    StepOutcome TakeOutcome(int32_t rc)
    {
        status = rc;
        return rc == 16 ? STEP_STOP : STEP_FAIL;
    }
    // Local slot of the running function's table for this body (main or setter), or null.
    Zu_Variant* FunctionLocal(int32_t slot)
    {
        if (!function)
            return nullptr;
        if (!locals || slot < 0 || slot >= locals->GetCount())
            return nullptr;
        Zu_Variable* item = locals->GetAt(slot);
        return item ? &item->m_value : nullptr;
    }
    // Leaving try statements on the way out of a function: the innermost finally part still
    // to run takes over (pc moved there, true); records without one are dropped.
    bool FinallyBefore(int32_t& pc)
    {
        auto& tries = frame->m_tries;
        while (!tries.empty() && tries.back().finallyPos <= 0)
            tries.pop_back();
        if (tries.empty())
            return false;
        Zu_TryRecord& t = tries.back();
        t.catchPos = 0;
        frame->m_returnTry = TryEndAfter(ops, t.finallyPos);
        frame->m_exitJump = -1;
        frame->LeaveScopesFor(t.finallyPos);
        pc = t.finallyPos - 1;
        return true;
    }
    // A jump to target: every try statement it leaves is dropped, and the first of them with a
    // finally part runs it before the jump goes on.
    void ExitTo(int32_t target, int32_t& pc)
    {
        auto& tries = frame->m_tries;
        while (!tries.empty()) {
            Zu_TryRecord& t = tries.back();
            if (t.lastPos < 0)
                t.lastPos = t.finallyPos > 0 ? TryEndAfter(ops, t.finallyPos) : t.endPos;
            if (t.lastPos <= 0 || (target > t.startPos && target <= t.lastPos))
                break;  // inside this statement (or its extent unknown)
            if (t.finallyPos > 0) {
                t.catchPos = 0;
                frame->m_returnTry = t.lastPos;
                frame->m_exitJump = target;
                frame->LeaveScopesFor(t.finallyPos);
                pc = t.finallyPos - 1;
                return;
            }
            tries.pop_back();
        }
        frame->LeaveScopesFor(target);
        pc = target - 1;
    }

    // Zu_InterpMembers.cpp: members, assignment, increment, new, literals
    // The member named name of the object in slot k (the base), per the member rules of
    // PROPERTY and one-index ARRAYIDX; next: the operation after this one, or null when
    // unknown. STEP_NEXT, or STEP_FAIL with status set. The common case first, with the same
    // result: a counted plain script object, held by the slot or by the variable it refers to,
    // whose own member is named (or whose prototype holds the function a call takes). A slot
    // holding the object gives its reference to the cell instead of the cell adding one and
    // the slot dropping its own; a reference through this, which the run holds, counts nothing.
    // A number or boolean read at once (ZU_OPIDX_READNOW, or an operator or sign next, whose
    // other operand is below it or a literal) is copied into the slot, nothing counted. A name
    // that neither the object nor its chain has gets AbsentMemberOf's result (not for a
    // callee). Inlined into the member step: the hit at the hinted position under the very
    // text of name, through this or read at once, is made there; the rest out of line.
    [[gnu::always_inline]] StepOutcome MemberStep(int32_t k, const Zu_XString& name,
                                                  int16_t opIdx, const Zu_ExprOp* next)
    {
        Zu_Variant& base = frame->m_values[k];
        const bool direct = base.m_type == ZU_VT_OBJECT;
        const Zu_Variant& held = base.Deref();
        Zu_Object* const object = held.m_val.objVal;
        // this, pushed by PushThis, was checked there.
        const bool self = &held == &thisValue && !direct;
        if (self ? !thisPlain
                 : held.m_type != ZU_VT_OBJECT || (direct && base.m_owned) || !object ||
                       !ZuIsExactly<Zu_JObjectObject>(object) || object->GetRefCount() <= 0)
            return AnyMemberOf(k, name, opIdx, false, next);
        Zu_Variant* const member =
            zu_hints::OwnSharedAtHint(static_cast<const Zu_JObjectObject*>(object), name);
        if (!member) [[unlikely]] {
            bool missed = false;
            return PlainMemberPast(k, name, opIdx, missed, next)
                       ? STEP_NEXT
                       : AnyMemberOf(k, name, opIdx, missed, next);
        }
        if (!direct && opIdx != 1) {
            Zu_RefCell& cell = frame->m_cells[k];
            // Through this, a value the next operation reads at once may as well stay a
            // reference: neither counts anything.
            if (const uint8_t type = member->m_type;
                (type == ZU_VT_INT32 || type == ZU_VT_DOUBLE || type == ZU_VT_BOOLEAN) &&
                ((opIdx & ZU_OPIDX_READNOW) || (!self && ValueReadNext(next, frame->m_values, k)))) {
                const uint64_t raw = member->m_val.raw;
                base.Reset();  // a reference: nothing to release
                base.m_type = type;
                base.m_val.raw = raw;
                PlainCell(k);
                return STEP_NEXT;
            }
            if (self) {
                const uint32_t flags = ZuVariableFlags(*member, false) | (cell.flags & 0x0001);
                // base, a BYREF into the frame's stack, refers to the member instead.
                base.m_classId = 0;
                base.m_val.refVal = &member->Deref();
                if (cell.flags & ZU_REF_OWNED)
                    Zu_Object::Release(cell.holder);
                cell.holder = object;
                cell.flags = flags;
                return STEP_NEXT;
            }
        } else if (Zu_Object* const fn = member->m_val.objVal;
                   opIdx == 1 && member->m_type == ZU_VT_OBJECT && fn &&
                   ZuIsExactly<Zu_JFunctionObject>(fn) &&
                   ZuFunctionCellKind(fn) == ZU_REF_FUNCTION) {
            ReferMethod(k, object, fn, ZuVariableFlags(*member, false), direct);
            return STEP_NEXT;
        }
        ReferOwnMember(k, object, member, opIdx, next);
        return STEP_NEXT;
    }
    // The end of a member step for a call of the function fn, a member of object or of its
    // prototype (flags: its cell's): the slot holds the function, the cell the object (counted,
    // with the slot's own count when the slot held the object: direct).
    [[gnu::always_inline]] void ReferMethod(int32_t k, Zu_Object* object, Zu_Object* fn,
                                            uint32_t flags, bool direct) noexcept
    {
        Zu_Variant& base = frame->m_values[k];
        Zu_RefCell& cell = frame->m_cells[k];
        flags |= (cell.flags & 0x0001) | ZU_REF_OWNED | ZU_REF_NOEVAL;
        if (!direct)
            object->AddRef();
        fn->AddRef();
        base.m_type = ZU_VT_OBJECT;
        base.m_attr = 0;
        base.m_owned = 0;
        base.m_classId = 0;
        base.m_val.objVal = fn;
        if (cell.flags & ZU_REF_OWNED)
            Zu_Object::Release(cell.holder);
        cell.holder = object;
        cell.flags = flags;
    }
    // MemberStep, out of line.
    StepOutcome MemberOf(int32_t k, const Zu_XString& name, int16_t opIdx,
                         const Zu_ExprOp* next = nullptr);
    // MemberOf past its common case; plainMissed set when the plain object's chain lacks name.
    StepOutcome AnyMemberOf(int32_t k, const Zu_XString& name, int16_t opIdx, bool plainMissed,
                            const Zu_ExprOp* next = nullptr);
    Zu_Variant* UntypedTarget(int32_t t) const noexcept;
    bool AddsPlainMember(int32_t t, Zu_Variant& value);
    [[gnu::noinline]] bool ReferOwnMember(int32_t k, Zu_Object* object, Zu_Variant* member,
                                          int16_t opIdx, const Zu_ExprOp* next);
    [[gnu::noinline]] bool PlainMemberPast(int32_t k, const Zu_XString& name, int16_t opIdx,
                                           bool& missed, const Zu_ExprOp* next);
    [[gnu::always_inline]] inline bool ReferPlainMember(int32_t k, Zu_Object* object,
                                                        Zu_Variant* member, uint32_t flags,
                                                        int16_t opIdx, const Zu_ExprOp* next);
    inline void ReferToAbsent(int32_t k, Zu_Object* holder, bool counted, const Zu_XString& name,
                              uint32_t flags);
    bool AbsentMemberOf(int32_t k, const Zu_XString& name, ZuLazyHash& hash, bool known);
    bool ElementOf(int32_t k, int32_t index);
    bool AbsentElementOf(int32_t k, Zu_JArrayObject* array, int32_t index);
    // The common end of MemberOf and ElementOf, inlined into both (defined with them).
    [[gnu::always_inline]] inline void KeepMember(int32_t k, Zu_Object* object, bool counted, int r,
                                                  uint32_t lowBit, int16_t opIdx);
    StepOutcome Assign(const Zu_ExprOp& op, int code, bool folded, int32_t r, int32_t ti);
    StepOutcome Increment(const Zu_ExprOp& op, int code);
    StepOutcome Construct(int32_t r);
    bool NewLiteral();
    StepOutcome LiteralMember(const Zu_ExprOp& op, int code);
    StepOutcome RegExpLiteral(const Zu_Variant& literal, int32_t pc);
    // Zu_InterpDeclare.cpp: declarations, the class pass
    StepOutcome ClassDeclaration(const Zu_ExprOp& op);
    StepOutcome ClassMember(const Zu_ExprOp& op, int code);
    [[gnu::noinline]] Zu_ScriptScope* JoinedScope(Zu_ScriptScope* base, const Zu_XString* name);
    [[gnu::noinline]] StepOutcome StoreInWithScope(const Zu_XString& name, const Zu_Variant& value);
    // Zu_InterpStatements.cpp
    StepOutcome ForIn(const Zu_ExprOp& op, int32_t& pc);
    StepOutcome Statement(const Zu_ExprOp& op, int code, int32_t& pc);
};

}  // namespace zu_interp
