// Zu_InterpMembers: member access, assignment and compound assignment, ++ and --, new, and the
// object and regular-expression literals.
#include <cstring>
#include <limits>
#include <typeinfo>

#include "ScriptLib/run/Zu_InterpInternal.h"
#include "ScriptLib/run/Zu_MemberHints.h"
#include "ScriptLib/builtins/Zu_JArrayObject.h"
#include "ScriptLib/builtins/Zu_JFunctionObject.h"
#include "ScriptLib/builtins/Zu_JObjectObject.h"
#include "ScriptLib/builtins/Zu_JRegExpObject.h"
#include "ScriptLib/builtins/Zu_JTextUnits.h"
#include "ScriptLib/run/Zu_ScriptTypes.h"
#include "ScriptLib/run/Zu_UserClassObject.h"
#include "foundation/Zu_Status.h"
#include "object/Zu_ClassObject.h"
#include "value/Zu_VarOperators.h"
#include "value/Zu_VarOperatorsInternal.h"
#include "value/Zu_VariantArray.h"

namespace zu_interp {

namespace {

bool IsLengthName(const Zu_XString& name) noexcept
{
    return name.GetLength() == 6 && std::memcmp(name.GetDataPtr(), "length", 6) == 0;
}

// That no object along the prototype chain from proto (proto included) has a member named text,
// under Zu_JObjectObject::PrototypeSerial, with the name's hash: what a store that adds the
// member finds again when the next fresh object of a constructor takes the same name. The text
// is kept, not the name's buffer, which may be freed and its address reused.
struct AbsentMemo {
    static constexpr int32_t kText = 32;
    const Zu_JObjectObject* proto;
    uint64_t serial;
    uint32_t hash;
    int32_t length;
    char text[kText];
};
constexpr uintptr_t kAbsentMemos = 64;
thread_local AbsentMemo t_absentMemos[kAbsentMemos];

AbsentMemo& AbsentMemoAt(const Zu_XString& name) noexcept
{
    return t_absentMemos[(reinterpret_cast<uintptr_t>(&name) >> 3) % kAbsentMemos];
}

// The memo saying that the chain from object's prototype lacks name, or null.
const AbsentMemo* AbsentMemoFor(const Zu_JObjectObject* object, const Zu_XString& name) noexcept
{
    const Zu_JObjectObject* const proto = object->GetPrototype();
    const AbsentMemo& memo = AbsentMemoAt(name);
    const int32_t length = name.GetLength();
    return memo.proto == proto && proto && memo.length == length &&
                   memo.serial == Zu_JObjectObject::PrototypeSerial() &&
                   std::memcmp(memo.text, name.GetDataPtr(), size_t(length)) == 0
               ? &memo
               : nullptr;
}

// Remembers that the chain from proto lacks name (a name hashed whole, of a length kept).
void RememberAbsent(const Zu_JObjectObject* proto, const Zu_XString& name, ZuLazyHash& hash) noexcept
{
    const int32_t length = name.GetLength();
    if (length <= 0 || length > AbsentMemo::kText || !hash.Whole())
        return;
    AbsentMemo& memo = AbsentMemoAt(name);
    memo.proto = proto;
    memo.serial = Zu_JObjectObject::PrototypeSerial();
    memo.hash = hash.Get();
    memo.length = length;
    std::memcpy(memo.text, name.GetDataPtr(), size_t(length));
}

// True, and remembered, when nothing along object's prototype chain has name. The prototype's
// own members are searched here when searchProto, else the caller has searched them.
bool LearnChainLacks(const Zu_JObjectObject* object, const Zu_XString& name, ZuLazyHash& hash,
                     bool searchProto) noexcept
{
    using namespace zu_hints;
    const Zu_JObjectObject* const proto = object->GetPrototype();
    if (!proto || proto == object || ZuPlainNativeProp(object, name) ||
        (searchProto && FindOwnHashed(proto, name, hash, &s_protoHints[HintAt(name)], false)) ||
        !ZuChainLacks(proto, name, hash))
        return false;
    RememberAbsent(proto, name, hash);
    return true;
}

}  // namespace

// Looks name up as a member of the object in slot k (the base), per the member rules of
// PROPERTY and one-index ARRAYIDX. Returns STEP_NEXT or STEP_FAIL with status set.
StepOutcome ScriptRun::AnyMemberOf(int32_t k, const Zu_XString& name, int16_t opIdx,
                                   bool plainMissed, const Zu_ExprOp* next)
{
    Zu_Variant* const values = frame->m_values;
    Zu_RefCell* const cells = frame->m_cells;
    Zu_RefCell& cell = cells[k];
    Zu_Variant& base = values[k];
    // A primitive base becomes its wrapper object, which the cell then owns.
    if (const uint8_t held = base.Deref().GetType(); held != ZU_VT_OBJECT && held != ZU_VT_ARRAY) {
        // A text's length read at once needs no wrapper: its own length comes before any
        // prototype member and the wrapper would go right after the read; only whether it
        // could be made is seen.
        if (held == ZU_VT_STRING && opIdx != 1 && IsLengthName(name) &&
            ((opIdx & ZU_OPIDX_READNOW) || ValueReadNext(next, values, k)) &&
            ZuHasWrapperConstructor(context, ZU_VT_STRING)) {
            const int32_t units = ZuTextUnitCount(base.Deref().m_val.strVal);
            base.Reset();  // a reference drops nothing; an own text is released
            base.AssignInt32(units);
            PlainCell(k);
            return STEP_NEXT;
        }
        ZuBoxPrimitiveValue(context, base, name);
    }
    Zu_Object* object = base.Deref().ToObject();
    const uint8_t type = base.Deref().GetType();
    if ((type != ZU_VT_OBJECT && type != ZU_VT_ARRAY) || !object) {
        Zu_Variant text(name);
        ZuReportScriptError(context, module, frame->m_line, ZU_E_NOTOBJECT, TypeErrorKind(), text);
        status = ZU_E_NOTOBJECT;
        return STEP_FAIL;
    }
    Zu_Object* caller = memberCaller                                     ? memberCaller
                        : (cell.flags & ZU_REF_NOASSIGN) && cell.holder ? cell.holder
                                                                        : context;
    uint32_t lowBit = cell.flags & 0x0001;
    // The cell keeps a counted object alive while the slot refers to its member; an object
    // with no count is owned elsewhere (a host's own object) and is not counted here, nor is
    // this, which the run holds.
    const bool counted = object->GetRefCount() > 0 && !RefersToThis(base);
    // A slot that holds the object itself (a call's result, a chained method's this) gives its
    // count to the cell: the lookup reads the object through lent, which is then emptied.
    Zu_Variant lent;
    if (counted) {
        if (base.m_type == ZU_VT_OBJECT && !base.m_owned) {
            lent.m_type = ZU_VT_OBJECT;
            lent.m_val.objVal = object;
            base.m_type = 0;
            base.m_attr = 0;
            base.m_classId = 0;
            base.m_val.raw = 0;
            base.SetReference(&lent);
        } else {
            object->AddRef();
        }
    }
    if (cell.flags & ZU_REF_OWNED)
        Zu_Object::Release(cell.holder);
    cell.flags = 0;
    cell.holder = nullptr;
    // A callee (op_idx 1) is its function value from here on: replacing or deleting the
    // member while the arguments are evaluated does not change what is called.
    const bool callee = opIdx == 1;
    int r = ZuResolveNameValue(caller, nullptr, name, &base, &cell, callee, plainMissed);
    if (lent.m_type != 0) {
        // The count lent held is now the one this step took; a slot the lookup left on lent
        // gets its own.
        if (base.m_type == ZU_VT_BYREF && base.m_val.refVal == &lent) {
            object->AddRef();
            base.m_type = ZU_VT_OBJECT;
            base.m_val.objVal = object;
        }
        lent.m_type = 0;
        lent.m_val.raw = 0;
    }
    if (callee && (cell.flags & ZU_REF_FUNCTION) && base.IsByRef() && !HoldReferredObject(base))
        TakeValue(base, base);
    if (r == -2) {
        if (counted)
            object->Release();
        base.Reset();
        Zu_Variant text(name);
        ZuReportScriptError(context, module, frame->m_line, ZU_E_UNDEFINED, TypeErrorKind(), text);
        status = ZU_E_UNDEFINED;
        return STEP_FAIL;
    }
    if (r <= 0 || (r > 3 && r != 0x11 && r != 0x12 && r != 0x14 && (r < 0x101 || r > 0x103))) {
        base.AssignString(name);
        cell.flags = ZU_REF_NAME | ZU_REF_VOID;
        cell.holder = object;
    }
    KeepMember(k, object, counted, r, lowBit, opIdx);
    return STEP_NEXT;
}

StepOutcome ScriptRun::MemberOf(int32_t k, const Zu_XString& name, int16_t opIdx,
                               const Zu_ExprOp* next)
{
    return MemberStep(k, name, opIdx, next);
}

// The own member MemberStep found, where it does not make the reference itself.
bool ScriptRun::ReferOwnMember(int32_t k, Zu_Object* object, Zu_Variant* member, int16_t opIdx,
                               const Zu_ExprOp* next)
{
    return ReferPlainMember(k, object, member, ZuVariableFlags(*member, false), opIdx, next);
}

// MemberStep past a miss at the own hint (the object checked there).
bool ScriptRun::PlainMemberPast(int32_t k, const Zu_XString& name, int16_t opIdx, bool& missed,
                                const Zu_ExprOp* next)
{
    auto* const object = static_cast<Zu_JObjectObject*>(frame->m_values[k].Deref().m_val.objVal);
    ZuLazyHash hash(name);
    const bool callee = opIdx == 1;
    // A chain known to lack the name leaves the own members alone to search.
    const AbsentMemo* const memo = callee ? nullptr : AbsentMemoFor(object, name);
    Zu_Variant* member;
    int r;
    if (memo) {
        hash.Know(memo->hash);
        member = zu_hints::FindOwnHashed(object, name, hash,
                                         &zu_hints::s_ownHints[zu_hints::HintAt(name)], true);
        r = member ? 1 : 0;
    } else {
        r = ZuFindPlainMemberPast(object, name, member, hash);
    }
    missed = r == 0;
    uint32_t flags;
    if (r == 1) {
        flags = ZuVariableFlags(*member, false);
    } else if (r == 0x101 && callee && member->m_type == ZU_VT_OBJECT && member->m_val.objVal &&
               ZuFunctionCellKind(member->m_val.objVal) == ZU_REF_FUNCTION) {
        ReferMethod(k, object, member->m_val.objVal, ZU_REF_NAME | ZU_REF_VALUE | ZU_REF_FUNCTION,
                    frame->m_values[k].m_type == ZU_VT_OBJECT);
        return true;
    } else {
        return r == 0 && !callee && AbsentMemberOf(k, name, hash, memo != nullptr);
    }
    return ReferPlainMember(k, object, member, flags, opIdx, next);
}

// The end of MemberStep: the slot at k refers to member of object (or takes its number), the
// cell taking flags.
bool ScriptRun::ReferPlainMember(int32_t k, Zu_Object* object, Zu_Variant* member, uint32_t flags,
                                 int16_t opIdx, const Zu_ExprOp* next)
{
    Zu_Variant& base = frame->m_values[k];
    const bool direct = base.m_type == ZU_VT_OBJECT;
    const bool callee = opIdx == 1;
    Zu_RefCell& cell = frame->m_cells[k];
    const uint32_t lowBit = cell.flags & 0x0001;
    if (const uint8_t type = member->m_type;
        (type == ZU_VT_INT32 || type == ZU_VT_DOUBLE || type == ZU_VT_BOOLEAN) && !direct &&
        !callee && ((opIdx & ZU_OPIDX_READNOW) || ValueReadNext(next, frame->m_values, k))) {
        // The consumer reads it before any script code runs: nothing holds the object.
        const uint64_t raw = member->m_val.raw;
        base.Reset();  // a reference: nothing to release
        base.m_type = type;
        base.m_val.raw = raw;
        if (cell.flags & ZU_REF_OWNED)
            Zu_Object::Release(cell.holder);
        cell.holder = nullptr;
        cell.flags = ZU_REF_PLAIN;
        return true;
    }
    // The run holds this for its length: a reference through it needs no count (a method's
    // callee keeps its count, which its call lends the method's run as this). Nor does a value
    // that the next operation takes before any script code can run, converting nothing: for a
    // strict comparison with a literal, or an operator or sign on a primitive that is no number.
    // (A number here is not read at once.)
    const uint8_t type = member->Deref().m_type;
    const bool owned =
        direct || callee ||
        !(RefersToThis(base) ||
          (!(flags & ZU_REF_PROPERTY) && !(opIdx & ZU_OPIDX_READNOW) &&
           type != ZU_VT_INT32 && type != ZU_VT_DOUBLE && type != ZU_VT_BOOLEAN &&
           (StrictLiteralNext(next) || (type != ZU_VT_OBJECT && type != ZU_VT_ARRAY &&
                                        ValueReadNext(next, frame->m_values, k)))));
    if (direct) {
        base.m_type = ZU_VT_EMPTY;  // its reference is the cell's from here on
        base.m_val.raw = 0;
    } else if (owned) {
        object->AddRef();
    }
    base.SetReference(member);
    if (cell.flags & ZU_REF_OWNED)
        Zu_Object::Release(cell.holder);
    cell.holder = object;
    cell.flags = flags | (owned ? ZU_REF_OWNED : 0) | lowBit | (callee ? ZU_REF_NOEVAL : 0);
    if (!owned)
        return true;
    if (callee && (flags & ZU_REF_FUNCTION)) {
        if (!HoldReferredObject(base))
            TakeValue(base, base);
    } else if (object->GetRefCount() == 1) {
        // Only the cell holds the object: the member is kept as a value (see KeepMember).
        Zu_Variant copy(base.Deref());
        base.SetValue(copy);
        base.SetAttribute(0);
    }
    return true;
}

// Slot k becomes the reference to holder's absent member name, its low flag bit kept, flags
// added; counted: the cell holds a reference to holder, the slot's own when the slot holds it.
inline void ScriptRun::ReferToAbsent(int32_t k, Zu_Object* holder, bool counted,
                                     const Zu_XString& name, uint32_t flags)
{
    Zu_Variant& base = frame->m_values[k];
    Zu_RefCell& cell = frame->m_cells[k];
    if (counted) {
        if (base.m_type == ZU_VT_OBJECT) {
            base.m_type = ZU_VT_EMPTY;
            base.m_val.raw = 0;
        } else {
            holder->AddRef();
        }
    }
    const uint32_t lowBit = cell.flags & 0x0001;
    if (cell.flags & ZU_REF_OWNED)
        Zu_Object::Release(cell.holder);
    base.AssignString(name);
    cell.holder = holder;
    cell.flags = ZU_REF_NAME | ZU_REF_VOID | (counted ? ZU_REF_OWNED : 0) | lowBit | flags;
}

// MemberStep's result for the object that misses the name (not a callee) when nothing
// along its chain has the name either (a constructor's first stores into its fresh
// object): the slot names the member to add, the cell counting the object as KeepMember would.
// False, nothing changed, when the chain needs the full lookup. hash: of name. The prototype's
// own members were searched; known: its chain's lack of the name is remembered.
bool ScriptRun::AbsentMemberOf(int32_t k, const Zu_XString& name, ZuLazyHash& hash, bool known)
{
    Zu_Variant& base = frame->m_values[k];
    auto* const object = static_cast<Zu_JObjectObject*>(base.Deref().m_val.objVal);
    if (!known && !LearnChainLacks(object, name, hash, false))
        return false;
    // this is held by the run; any other object gets the cell's count.
    // The store that adds the member hashes the name no more.
    const bool hashed = hash.Whole();
    ReferToAbsent(k, object, !RefersToThis(base), name, hashed ? ZU_REF_HASHED : 0);
    frame->m_cells[k].hash = hash.Get();
    return true;
}

bool ZuAddAbsentMember(Zu_JObjectObject* object, const Zu_XString& name, const Zu_Variant& value)
{
    using namespace zu_hints;
    ZuLazyHash hash(name);
    if (FindOwnHashed(object, name, hash, &s_ownHints[HintAt(name)], false))
        return false;
    if (const AbsentMemo* memo = AbsentMemoFor(object, name))
        hash.Know(memo->hash);
    else if (!LearnChainLacks(object, name, hash, true) || !hash.Whole())
        return false;
    Zu_Variant copy;
    copy.SetValue(value);
    return object->AddMovedAbsentMember(name, hash.Get(), copy) == 0;
}

// a[i] on a script array that has an element at i: the element, found without the index's
// text (the name lookup of MemberOf finds this same own member first); one that lacks it:
// AbsentElementOf. False, nothing changed, in every other case.
bool ScriptRun::ElementOf(int32_t k, int32_t index)
{
    Zu_Variant& base = frame->m_values[k];
    const Zu_Variant& held = base.Deref();
    Zu_Object* object = held.GetType() == ZU_VT_OBJECT ? held.m_val.objVal : nullptr;
    if (!object || typeid(*object) != typeid(Zu_JArrayObject))
        return false;
    Zu_Variant* element = static_cast<Zu_JArrayObject*>(object)->GetElement(index);
    if (!element)
        return AbsentElementOf(k, static_cast<Zu_JArrayObject*>(object), index);
    Zu_RefCell& cell = frame->m_cells[k];
    const uint32_t lowBit = cell.flags & 0x0001;
    const bool counted = object->GetRefCount() > 0;
    if (counted)
        object->AddRef();
    if (cell.flags & ZU_REF_OWNED)
        Zu_Object::Release(cell.holder);
    cell.holder = object;
    cell.flags = ZuVariableFlags(*element, false);
    base.SetReference(element);
    KeepMember(k, object, counted, 1, lowBit, 0);
    return true;
}

namespace {
// True when no object along the chain from proto has a member named name, the text of index:
// arrays (whose members of that name are their elements) and plain script objects only.
bool IndexChainLacks(const Zu_JObjectObject* proto, int32_t index, const Zu_XString& name) noexcept
{
    ZuLazyHash hash(name);
    for (int depth = 0; proto; ++depth) {
        if (depth >= 64)
            return false;
        if (ZuIsExactly<Zu_JArrayObject>(proto)) {
            if (static_cast<const Zu_JArrayObject*>(proto)->GetElement(index, name))
                return false;
        } else if (!ZuIsExactly<Zu_JObjectObject>(proto) ||
                   zu_hints::FindOwnHashed(proto, name, hash, nullptr, false)) {
            return false;
        }
        const Zu_JObjectObject* const next = proto->GetPrototype();
        if (next == proto)
            break;
        proto = next;
    }
    return true;
}
}  // namespace

// ElementOf for an array that lacks element index: when nothing along its chain has the index
// either, the result AnyMemberOf gives for the missing name (the slot names the member to add,
// the cell counting the array), without the full lookup. False, nothing changed, otherwise.
bool ScriptRun::AbsentElementOf(int32_t k, Zu_JArrayObject* array, int32_t index)
{
    Zu_Variant& base = frame->m_values[k];
    if (base.m_type == ZU_VT_OBJECT && base.m_owned)
        return false;
    char digits[32];
    Zu_XString name;
    name.Set(digits, ZuPlainIntText(index, digits));
    if (!IndexChainLacks(array->GetPrototype(), index, name))
        return false;
    ReferToAbsent(k, array, array->GetRefCount() > 0 && !RefersToThis(base), name, 0);
    return true;
}

// The end of a member step: the slot at k found member r of object (its cell set). A
// member of an object only this slot holds is kept as a value; the cell counts the object
// it refers into.
void ScriptRun::KeepMember(int32_t k, Zu_Object* object, bool counted, int r, uint32_t lowBit, int16_t opIdx)
{
    Zu_Variant& base = frame->m_values[k];
    Zu_RefCell& cell = frame->m_cells[k];
    if (r >= 1 && r <= 3 && counted && object->GetRefCount() == 1 && base.IsByRef()) {
        Zu_Variant copy(base.Deref());
        base.SetValue(copy);
        base.SetAttribute(0);
    }
    if (counted) {
        if (cell.holder != object)
            object->Release();
        else
            cell.flags |= ZU_REF_OWNED;
    }
    cell.flags |= lowBit;
    if (opIdx == 1)
        cell.flags |= ZU_REF_NOEVAL;
}

// The variable or member the reference at slot t designates for a plain store: a writable
// reference to a value without a declared type. Null for every other target.
Zu_Variant* ScriptRun::UntypedTarget(int32_t t) const noexcept
{
    constexpr uint32_t kIgnored = ZU_REF_OWNED | ZU_REF_NOEVAL;
    Zu_Variant& slot = frame->m_values[t];
    if ((frame->m_cells[t].flags & ~kIgnored) != (ZU_REF_NAME | ZU_REF_VALUE) || !slot.IsByRef())
        return nullptr;
    Zu_Variant* target = slot.m_val.refVal;
    return target->GetAttribute() & 0xF0 ? nullptr : target;
}

// The store ZuAccessPropertyValue makes for a name the plain script object at slot t is to
// take as a new member (a constructor's first stores), value moving into it. False, nothing
// changed, for every other target and when the member cannot be made.
bool ScriptRun::AddsPlainMember(int32_t t, Zu_Variant& value)
{
    constexpr uint32_t kIgnored = ZU_REF_OWNED | ZU_REF_NOEVAL | ZU_REF_HASHED;
    const Zu_RefCell& cell = frame->m_cells[t];
    Zu_Variant& slot = frame->m_values[t];
    if ((cell.flags & ~kIgnored) != (ZU_REF_NAME | ZU_REF_VOID) ||
        slot.m_type != ZU_VT_STRING || !cell.holder || !ZuIsExactly<Zu_JObjectObject>(cell.holder))
        return false;
    auto* const object = static_cast<Zu_JObjectObject*>(cell.holder);
    // The slot is cleared next: a member added takes its name.
    if ((cell.flags & ZU_REF_HASHED)
            ? object->AddMovedMemberTakingName(slot.m_val.strVal, cell.hash, value) != 0
            : object->AddMovedMember(slot.m_val.strVal, value) != 0)
        return false;
    frame->ClearSlot(t);
    return true;
}

// Assignment and compound assignment: T at ti (a reference), V at r or in op_val.
StepOutcome ScriptRun::Assign(const Zu_ExprOp& op, int code, bool folded, int32_t r, int32_t ti)
{
    Zu_Variant* const values = frame->m_values;
    Zu_RefCell* const cells = frame->m_cells;
    const bool used = !(op.op_idx & 1);
    const Zu_Variant* v = folded ? &op.op_val : &values[r];
    if (ti < 0)
        return Leave(ZU_E_NOTAVAILABLE);
    // A plain store nobody reads into a member the object is to take (a constructor's first
    // stores), made at once: a value of its own moves from its slot into the new member; one
    // referred to is copied first (its variable keeps its own, and may sit in the table the
    // member grows).
    if (code == ZUEXPR_OP_SET && !folded && !used && !(op.op_idx & ZU_OPIDX_COMPLETION) &&
        !(cells[r].flags & (ZU_REF_PROPERTY | ZU_REF_METHOD | ZU_REF_STATIC))) {
        Zu_Variant copy;
        const bool referred = values[r].IsByRef();
        if (referred)
            copy.SetValue(values[r]);
        if (AddsPlainMember(ti, referred ? copy : values[r])) {
            frame->ClearSlot(r);
            frame->m_sp = r;
            frame->PopTo(ti);
            return STEP_NEXT;
        }
    }
    // += onto a variable, member or element holding a text, the value not read: the own text
    // grows, so that a loop of appends is linear.
    if (code == ZUEXPR_OP_ADDSET && !used && !(op.op_idx & (ZU_OPIDX_COMPLETION | ZU_OPIDX_READNOW)) &&
        (folded || !(cells[r].flags & (ZU_REF_PROPERTY | ZU_REF_METHOD | ZU_REF_STATIC)))) {
        Zu_Variant* target = UntypedTarget(ti);
        // A length read keeps a long text's table, which then follows the text as it grows.
        const int table = target && target->m_type == ZU_VT_STRING ? ZuTextUnitsLetGo(target->m_val.strVal) : -1;
        const bool appended = target && zu_varop::AppendInPlace(*target, v->Deref());
        if (table >= 0)
            ZuTextUnitsTakeBack(table, target->m_val.strVal);
        if (appended) {
            if (!folded) {
                frame->ClearSlot(r);
                frame->m_sp = r;
            }
            frame->ClearSlot(ti);
            frame->PopTo(ti);
            return STEP_NEXT;
        }
    }
    Zu_Variant old;
    if (code != ZUEXPR_OP_SET) {
        if (op.op_idx & ZU_OPIDX_READNOW) {
            TakeValue(old, values[ti + 1]);  // read at the mark, above the target
        } else if (cells[ti].flags & ZU_REF_VALUE) {
            TakeValue(old, values[ti]);
        } else {
            // A reference, or an indexed target (its item getter with the same indexes).
            if (StepOutcome step = LoadStep(ti, old); step != STEP_NEXT)
                return step;
        }
    }
    if (!folded) {
        if (used && (IsClassObjectValue(*v) ||
                     ((cells[ti].flags & ZU_REF_VALUE) && IsClassObjectValue(values[ti])))) {
            status = ZU_E_BADSTORE;
            return STEP_LEAVE;
        }
        if (cells[r].flags & (ZU_REF_PROPERTY | ZU_REF_METHOD | ZU_REF_STATIC)) {
            status = ZU_E_BADSTORE;
            return STEP_LEAVE;
        }
    }
    Zu_Variant n;
    const Zu_Variant& a0 = old;
    const Zu_Variant& b0 = v->Deref();
    // Two numbers need no operand conversion: the operator's own arithmetic.
    const int arith = code == ZUEXPR_OP_SET      ? 0
                      : code == ZUEXPR_OP_ADDSET ? ZUEXPR_OP_ADD
                      : code == ZUEXPR_OP_MINSET ? ZUEXPR_OP_MIN
                      : code == ZUEXPR_OP_MULSET ? ZUEXPR_OP_MUL
                      : code == ZUEXPR_OP_DIVSET ? ZUEXPR_OP_DIV
                      : code == ZUEXPR_OP_MODSET ? ZUEXPR_OP_MOD
                                                 : 0;
    if (arith && NumberArith(arith, a0, b0, n)) {
    } else {
        switch (code) {
        case ZUEXPR_OP_SET:
            n.SetValue(*v);
            break;
        case ZUEXPR_OP_LANDSET:
            n.SetValue(IsTrue(old) ? *v : old);
            break;
        case ZUEXPR_OP_LORSET:
            n.SetValue(IsTrue(old) ? old : *v);
            break;
        case ZUEXPR_OP_LXORSET:
            n.AssignBoolean(IsTrue(*v) != IsTrue(old));
            break;
        case ZUEXPR_OP_ADDSET:
            if (int32_t st = ConvertOperands(&old, folded ? nullptr : &values[r], ToPrimitiveOperand);
                st != 0) {
                status = st;
                return STEP_FAIL;
            }
            if (int32_t st = Var_Add(old, *v, n); st != 0) {
                // A text that cannot be made whole (size limit, memory) fails the store.
                ZuReportScriptErrorV(context, module, frame->m_line, st, KindText(2));
                status = st;
                return STEP_FAIL;
            }
            break;
        default:
            if (int32_t st = ConvertOperands(&old, folded ? nullptr : &values[r], ToArithmeticOperand);
                st != 0) {
                status = st;
                return STEP_FAIL;
            }
            switch (code) {
            case ZUEXPR_OP_MINSET: Var_Sub(old, *v, n); break;
            case ZUEXPR_OP_MULSET: Var_Mul(old, *v, n); break;
            case ZUEXPR_OP_DIVSET: Var_Div(old, *v, n); break;
            case ZUEXPR_OP_MODSET: Var_Mod(old, *v, n); break;
            case ZUEXPR_OP_ANDSET: n.AssignInt32(Var_BitOp(old, *v, ZU_BITOP_AND)); break;
            case ZUEXPR_OP_ORSET: n.AssignInt32(Var_BitOp(old, *v, ZU_BITOP_OR)); break;
            case ZUEXPR_OP_XORSET: n.AssignInt32(Var_BitOp(old, *v, ZU_BITOP_XOR)); break;
            case ZUEXPR_OP_LSHSET: Var_Shift(old, *v, n, ZU_SHIFT_LEFT); break;
            case ZUEXPR_OP_RSHSET: Var_Shift(old, *v, n, ZU_SHIFT_RIGHT); break;
            case ZUEXPR_OP_ZRSHSET: Var_Shift(old, *v, n, ZU_SHIFT_URIGHT); break;
            default:
                status = ZU_E_SYNTAX;
                return STEP_LEAVE;
            }
            break;
        }
    }
    if (!folded) {
        frame->ClearSlot(r);
        frame->m_sp = r;
    }
    // The name of an unresolved target, for the report when it cannot be created. A slot that
    // holds the name is left as it is by a failed store, so it is read only then.
    Zu_Variant targetText;
    const bool named =
        (cells[ti].flags & (ZU_REF_NAME | ZU_REF_VALUE | ZU_REF_BYNAME)) == ZU_REF_NAME;
    const bool nameKept = named && !(cells[ti].flags & (ZU_REF_CALL | ZU_REF_ARRAYLIT)) &&
                          values[ti].GetType() == ZU_VT_STRING;
    if (named && !nameKept)
        targetText.SetValue(values[ti]);
    int32_t tsp = ti;
    int32_t st = 0;
    if (Zu_Variant* target = UntypedTarget(ti); target && !(n.GetAttribute() & 0xF0)) {
        // The store ZuAccessPropertyValue makes there, in place; a value nobody reads after
        // the store moves into the variable.
        if (used || (op.op_idx & ZU_OPIDX_COMPLETION) || !MoveValue(*target, n))
            target->SetValue(n);
        frame->ClearSlot(ti);
    } else if (used || (op.op_idx & ZU_OPIDX_COMPLETION) || !AddsPlainMember(ti, n)) {
        st = ZuAccessPropertyValue(context, values, cells, &tsp, n);
    }
    if (st == 0) {
        if (used) {
            frame->PopTo(tsp + 1);
            values[tsp].SetValue(n);
            frame->SetCell(tsp, ZU_REF_PLAIN, nullptr);
            frame->m_sp = tsp + 1;
        } else {
            if (op.op_idx & ZU_OPIDX_COMPLETION)
                Complete(n);
            frame->PopTo(tsp);
        }
        return STEP_NEXT;
    }
    if (st == ZU_E_UNRESOLVED)
        ZuReportScriptError(context, module, frame->m_line, st, TypeErrorKind(),
                            nameKept ? values[ti] : targetText);
    else
        ZuReportScriptErrorV(context, module, frame->m_line, st, KindText(2));
    status = st;
    return STEP_FAIL;
}

// ++ and -- (prefix and postfix) on the top reference.
StepOutcome ScriptRun::Increment(const Zu_ExprOp& op, int code)
{
    Zu_Variant* const values = frame->m_values;
    Zu_RefCell* const cells = frame->m_cells;
    if (watch) {
        status = ZU_E_SYNTAX;
        return STEP_LEAVE;
    }
    const int32_t k = frame->m_sp - 1;
    if (k < 0) {
        status = ZU_E_NOTAVAILABLE;
        return STEP_LEAVE;
    }
    const bool up = code == ZUEXPR_OP_SININC || code == ZUEXPR_OP_SININC2;
    const bool prefix = code == ZUEXPR_OP_SININC || code == ZUEXPR_OP_SINDEC;
    const uint32_t flags = cells[k].flags;
    Zu_Variant old;
    if (!(flags & (ZU_REF_VALUE | ZU_REF_NOEVAL))) {
        if (StepOutcome step = LoadStep(k, old); step != STEP_NEXT)
            return step;
    } else {
        if (!values[k].IsByRef()) {
            status = ZU_E_BADSTORE;
            return STEP_LEAVE;
        }
        Zu_Variant& target = values[k].Deref();
        if (target.GetType() == ZU_VT_INT32 && (target.GetAttribute() & 0xF0) == 0 &&
            !(flags & (ZU_REF_READONLY | ZU_REF_NOASSIGN)) &&
            target.m_val.intVal != (up ? INT32_MAX : INT32_MIN)) {
            // An untyped INT32 variable whose new value fits: in place.
            const int32_t before = target.m_val.intVal;
            const int32_t after = up ? before + 1 : before - 1;
            target.m_val.intVal = after;
            if (op.op_idx & 1) {
                if (op.op_idx & ZU_OPIDX_COMPLETION)
                    Complete(Zu_Variant{prefix ? after : before});
                frame->PopTo(k);
            } else {
                values[k].AssignInt32(prefix ? after : before);
                PlainCell(k);
            }
            return STEP_NEXT;
        }
        TakeValue(old, target);
    }
    if (int32_t st = ToArithmeticOperand(old); st != 0) {
        status = st;
        return STEP_FAIL;
    }
    Zu_Variant next;
    const Zu_Variant one{int32_t(1)};
    if (up)
        Var_Add(old, one, next);
    else
        Var_Sub(old, one, next);
    if (next.GetType() != ZU_VT_INT32 && next.GetType() != ZU_VT_DOUBLE) {
        old.AssignDouble(std::numeric_limits<double>::quiet_NaN());
        next.AssignDouble(std::numeric_limits<double>::quiet_NaN());
    }
    int32_t tsp = k;
    int32_t st = ZuAccessPropertyValue(context, values, cells, &tsp, next);
    if (st != 0) {
        status = st;
        return STEP_LEAVE;
    }
    frame->PopTo(tsp + 1);
    if (op.op_idx & 1) {
        if (op.op_idx & ZU_OPIDX_COMPLETION)
            Complete(prefix ? next : old);
        frame->PopTo(tsp);
    } else {
        values[tsp].SetValue(prefix ? next : old);
        frame->SetCell(tsp, ZU_REF_PLAIN, nullptr);
        frame->m_sp = tsp + 1;
    }
    return STEP_NEXT;
}

// new: the constructor reference at r (or below a call marker at r).
StepOutcome ScriptRun::Construct(int32_t r)
{
    Zu_Variant* const values = frame->m_values;
    Zu_RefCell* const cells = frame->m_cells;
    int32_t c = r;
    if (cells[r].flags & ZU_REF_CALL) {
        const int32_t n = values[r].m_val.intVal;
        c = r - n - 1;
        if (n < 0 || c < 0) {
            status = ZU_E_NOTAVAILABLE;
            return STEP_LEAVE;
        }
    }
    // ctor holds the constructor until the construction ends (the slot's own reference moves
    // into it when the slot holds the function itself).
    Zu_Variant ctor;
    const uint32_t f = cells[c].flags;
    int32_t rc = 0;
    if ((f & ZU_REF_VALUE) || (c == r && (f & ZU_REF_NOEVAL))) {
        if (!MoveValue(ctor, values[c]))
            TakeValue(ctor, values[c]);
    } else
        rc = LoadInto(c, ctor);
    if (rc == 16) {
        scratch.SetValue(ctor);
        status = 16;
        return STEP_STOP;
    }
    int32_t st;
    Zu_Variant made;
    if (rc != 0) {
        st = ZU_E_NOTCLASSORPROP;  // the load reported its own failure
    } else if (!HoldsObject(ctor)) {
        st = ZU_E_NOCONSTRUCTOR;  // nothing to construct from: no object results
    } else {
        Zu_Object* object = ctor.Deref().ToObject();
        Zu_Object* const base = thisObj && thisObj->IsContext() ? thisObj : context;
        // The arguments are read in their slots, as a call reads them.
        const int32_t n = c == r ? 0 : r - c - 1;
        const Zu_Variant* argv = n > 0 ? values + c + 1 : nullptr;
        if (Zu_JFunctionObject* fn = ZuIsExactly<Zu_JFunctionObject>(object)
                                         ? static_cast<Zu_JFunctionObject*>(object)
                                         : Zu_JFunctionObject::AsJFunctionObject(object)) {
            // The argument slots go with the construction.
            st = fn->ConstructObject(base, cells[c].holder, fn, argv, n, made, true, &t_zuHeldThis,
                                     true);
            if (st == 16)
                st = 0;
        } else if (object->IsInstanceOf("ClassObjectBase")) {
            auto* cls = static_cast<Zu_ClassObjectBase*>(object);
            cls->SetBaseObject(base);
            Zu_Object* inst = cls->CreateInstanceObject();
            if (!inst) {
                st = ZU_E_NOCONSTRUCTOR;
            } else {
                made.SetObjectValue(inst, 0);
                int guard = 0;
                for (Zu_Object* part = inst; part && guard < 256; part = part->GetSuperObject(), ++guard) {
                    if (!part->IsInstanceOf(Zu_UserInstanceObject::_TypeCode()))
                        break;
                    static_cast<Zu_UserInstanceObject*>(part)->SetMostDerived(inst);
                }
                inst->SetRunBaseObject(base);
                Zu_Variant ignored;
                Zu_JFunctionObject* ctorFn = nullptr;
                st = 0;
                if (cls->IsInstanceOf(Zu_UserClassObject::_TypeCode())) {
                    st = static_cast<Zu_UserInstanceObject*>(inst)->CreateMembers();
                    ctorFn = static_cast<Zu_UserClassObject*>(cls)->GetConstructor();
                }
                if (st < 0) {
                } else if (ctorFn) {
                    st = ctorFn->CallMethod(context, inst, nullptr, argv, n, ignored);
                } else {
                    st = inst->CallMethod(Zu_XString("constructor"), argv, n, ignored);
                    if (st == -2 || st == -5)
                        st = 0;
                }
                if (st == 16)
                    st = 0;
            }
        } else {
            st = ZU_E_NOTCLASSORPROP;
        }
    }
    if (st >= 0 && made.Deref().GetType() != ZU_VT_OBJECT)
        st = ZU_E_NOCONSTRUCTOR;
    if (st >= 0) {
        Finish(c + 1, r);
        PlainCell(c);
        if (!MoveValue(values[c], made))
            values[c].SetValue(made.Deref());
        frame->m_sp = c + 1;
        return STEP_NEXT;
    }
    Finish(c, r);
    ZuReportScriptErrorV(context, module, frame->m_line, st,
                         st == ZU_E_NOTCLASSORPROP ? TypeErrorKind() : KindText(2));
    status = st;
    return STEP_FAIL;
}

// A new plain object on the literal stack (its prototype from the global "Object").
bool ScriptRun::NewLiteral()
{
    Zu_JObjectObject* object = ZuNewLiteralObject(context->GetGlobalObject());
    if (!object)
        return false;
    frame->m_literals.push_back(object);
    return true;
}

// One member of an object literal: the value on top goes into the innermost literal.
StepOutcome ScriptRun::LiteralMember(const Zu_ExprOp& op, int code)
{
    int32_t& sp = frame->m_sp;
    if (sp < 1)
        return Leave(ZU_E_NOTAVAILABLE);
    Zu_Variant value;
    if (int32_t rc = TakeTop(value); rc != 0)
        return TakeOutcome(rc);
    if (op.op_idx == 0 && !NewLiteral())
        return Leave(ZU_E_NOTAVAILABLE);
    if (frame->m_literals.empty())
        return Leave(ZU_E_NOTAVAILABLE);
    Zu_Object* object = frame->m_literals.back();
    Zu_XString converted;
    const bool text = op.op_val.GetType() == ZU_VT_STRING;
    if (!text)
        converted = op.op_val.GetString();
    const Zu_XString& name = text ? op.op_val.m_val.strVal : converted;
    Zu_JFunctionObject* f =
        value.Deref().GetType() == ZU_VT_OBJECT
            ? Zu_JFunctionObject::AsJFunctionObject(value.Deref().m_val.objVal)
            : nullptr;
    if (!f && code != ZUEXPR_OP_PROP_GET && code != ZUEXPR_OP_PROP_SET &&
        ZuIsExactly<Zu_JObjectObject>(object)) {
        // A data member: the value moves in (a repeated name takes the later value).
        if (static_cast<Zu_JObjectObject*>(object)->AddMovedMember(name, value) != 0)
            return Leave(ZU_E_NOTAVAILABLE);
        return STEP_NEXT;
    }
    if (f) {
        if (Zu_JObjectObject* owner = Zu_JObjectObject::AsJObjectObject(object))
            owner->BecomeParentOf(f);
        else
            f->SetParentObject(object);
        if (code == ZUEXPR_OP_PROP_GET) {
            f->SetFunctionKind(ZU_JFUNC_GETTER);
        } else if (code == ZUEXPR_OP_PROP_SET) {
            if (f->GetMainParams().GetCount() < 1)
                return Leave(ZU_E_ACCESSORPARAMS);
            f->SetFunctionKind(ZU_JFUNC_SETTER);
            f->MoveMainToSetter();
        }
    }
    if ((code == ZUEXPR_OP_PROP_GET || code == ZUEXPR_OP_PROP_SET) && f) {
        Zu_JObjectObject* owner = Zu_JObjectObject::AsJObjectObject(object);
        Zu_Variant* existing = owner ? owner->FindOwnMember(name) : nullptr;
        Zu_JFunctionObject* old =
            existing && existing->Deref().GetType() == ZU_VT_OBJECT
                ? Zu_JFunctionObject::AsJFunctionObject(existing->Deref().m_val.objVal)
                : nullptr;
        if (old) {
            const int oldKind = old->GetFunctionKind();
            const int newKind = f->GetFunctionKind();
            if (oldKind == ZU_JFUNC_ACCESSOR || oldKind == newKind)
                return STEP_NEXT;
            if (oldKind == ZU_JFUNC_GETTER && newKind == ZU_JFUNC_SETTER) {
                if (f->GetSetterParams().GetCount() != old->GetMainParams().GetCount() + 1)
                    return Leave(ZU_E_ACCESSORPARAMS);
                old->MergeAccessor(*f);
                return STEP_NEXT;
            }
            if (oldKind == ZU_JFUNC_SETTER && newKind == ZU_JFUNC_GETTER) {
                if (f->GetMainParams().GetCount() != 0)
                    return Leave(ZU_E_ACCESSORPARAMS);
                old->MergeAccessor(*f);
                return STEP_NEXT;
            }
        }
    }
    if (object->AddVariable(name, value, 0) != 0)
        return Leave(ZU_E_NOTAVAILABLE);
    return STEP_NEXT;
}

// A regular-expression literal at pc: a new RegExp object at every evaluation, pushed. The
// first evaluation compiles the literal and the module keeps the result, which later ones copy.
// A literal that does not compile is reported (its kind by the status, the literal as the
// value) and ends the run with the status.
StepOutcome ScriptRun::RegExpLiteral(const Zu_Variant& literal, int32_t pc)
{
    Zu_Object* global = context->GetGlobalObject();
    if (!global)
        return Leave(ZU_E_NOTAVAILABLE);
    Zu_Variant ctor;
    if (global->GetVariable(Zu_XString("RegExp"), ctor, 0) < 0)
        return Leave(ZU_E_NOCONSTRUCTOR);
    Zu_ObjectPtr re(new Zu_JRegExpObject());
    auto* regexp = static_cast<Zu_JRegExpObject*>(re.GetPtr());
    if (!regexp)
        return Leave(ZU_E_NOTAVAILABLE);
    regexp->SetPrototypeFromConstructor(ctor.Deref().ToObject());
    regexp->SetRunBaseObject(context);
    const Zu_JRegExpObject* kept = module->KeptRegExp(pc);
    if (!kept || regexp->CopyCompiled(*kept) != ZU_S_OK) {
        if (int32_t st = regexp->Parse(literal.GetString()); st < 0) {
            ZuReportScriptError(context, module, frame->m_line, st, ZuScriptErrorKind(st), literal);
            return Leave(st);
        }
        // The kept copy links to no prototype or run-base object, so it holds nothing alive.
        if (!kept) {
            Zu_ObjectPtr compiled(new Zu_JRegExpObject());
            auto* copy = static_cast<Zu_JRegExpObject*>(compiled.GetPtr());
            if (copy && copy->CopyCompiled(*regexp) == ZU_S_OK)
                module->KeepRegExp(pc, copy);
        }
    }
    frame->m_values[frame->m_sp].SetObjectValue(regexp, 0);
    frame->SetCell(frame->m_sp++, ZU_REF_PLAIN, nullptr);
    return STEP_NEXT;
}

}  // namespace zu_interp
