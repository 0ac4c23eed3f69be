// Zu_ScriptInterp: Zu_ScriptModule::ExecuteScript, the interpreter: one activation's entry,
// the dispatch loop over the operation list, the operand operations and the exits.
#include <cstring>

#include "ScriptLib/Zu_ExecFrame.h"
#include "ScriptLib/Zu_ScriptModule.h"
#include "foundation/Zu_Status.h"
#include "object/Zu_LastError.h"
#include "value/Zu_Variant.h"
#include "value/Zu_VariantArray.h"

namespace {

// What one operation asks of the loop.
enum StepOutcome { STEP_NEXT, STEP_LEAVE, STEP_FAIL, STEP_STOP };

// Nesting of runs on this thread (script recursion is recursion of ExecuteScript).
thread_local int32_t t_activationDepth = 0;

// Counts one run against the thread's nesting limit for as long as the guard lives. The limit is
// tested before the increment, and m_ok remembers the outcome, so a refused run takes nothing off
// the count when its guard is destroyed.
class ActivationDepth {
public:
    ActivationDepth() noexcept : m_ok(t_activationDepth < kZuMaxActivationDepth)
    {
        if (m_ok)
            ++t_activationDepth;
    }
    ~ActivationDepth()
    {
        if (m_ok)
            --t_activationDepth;
    }
    // A copy would lower the count a second time for a single increment.
    ActivationDepth(const ActivationDepth&) = delete;
    ActivationDepth& operator=(const ActivationDepth&) = delete;
    bool Ok() const noexcept { return m_ok; }

private:
    bool m_ok;
};

const Zu_XString& TypeErrorKind()
{
    // Built on first use and kept until the program ends, so callers may hold on to the reference.
    static const Zu_XString s_kind("TypeError");
    return s_kind;
}

// The truth rule of conditions: a STRING is true when not empty, anything else by ToBoolean.
bool IsTrue(const Zu_Variant& value)
{
    // A slot may hold a reference to a variable, so the test is made on the value behind it. For
    // strings the length alone counts: "0" and "false" are both true, "" is false.
    const Zu_Variant& v = value.Deref();
    if (v.GetType() == ZU_VT_STRING)
        return v.m_val.strVal.GetLength() > 0;
    return v.ToBoolean() != 0;
}

}  // namespace

// Runs the module's operation list on a frame of its own. The return is 0 when the list ran to its
// end, 16 when a call asked the run to stop (result then holds the value it left), and an error
// code otherwise. Pending references stay unevaluated on the stack until an operation needs their
// value, which is what the cells beside the values keep track of.
int32_t Zu_ScriptModule::ExecuteScript(Zu_Object* context, Zu_Object* thisObj,
                                       Zu_JFunctionObject* function, const Zu_Variant* arguments,
                                       int count, Zu_Variant& result, _ZUEXPR_EXECTYPE mode)
{
    if (!context)
        return ZU_E_NOTAVAILABLE;
    const int32_t opCount = m_opList.GetCount();
    if (opCount == 0) {
        result.Reset();
        return 0;
    }
    // Included modules run first, on the same context and into the same result, so a later one
    // overwrites what an earlier one left. A nonzero status from an include, 16 among them, ends
    // the run before this module's first operation.
    if (!function) {
        for (int32_t i = 0, n = GetIncludeCount(); i < n; ++i) {
            Zu_ScriptModule* included = GetInclude(i);
            if (!included)
                continue;
            int32_t st = included->ExecuteScript(context, thisObj, nullptr, arguments, count,
                                                 result, mode);
            if (st != 0)
                return st;
        }
    }
    // Function bodies run once the function object provides its locals and arguments.
    if (function)
        return ZU_E_NOTAVAILABLE;

    // The guard must stay a named local of this function: it covers the nested runs started from
    // the loop and gives its count back on each return below.
    ActivationDepth depth;
    if (!depth.Ok()) {
        // There is no frame yet to supply a current line, so the error is reported at the module's
        // base line.
        ZuReportScriptError(context, this, m_nBaseLine, ZU_E_STACKFULL,
                            ZuScriptErrorKind(ZU_E_STACKFULL), Zu_Variant::_ZuNullVariant);
        return ZU_E_STACKFULL;
    }
    // From here on the frame has to be handed back by ZuExecFrameRelease. That is why the loop
    // below leaves by break with status set and does not return directly.
    Zu_ExecFrame* frame = ZuExecFrameAcquire();
    if (!frame)
        return ZU_E_STACKFULL;
    if (!frame->SetBlockCount(m_nBlockSlots)) {
        ZuExecFrameRelease(frame);
        return ZU_E_STACKFULL;
    }
    // Errors raised before the first LINEMARK operation carry the base line.
    frame->m_line = m_nBaseLine;
    ZuSetLastManagedError(0, Zu_Variant::_ZuNullVariant);

    const bool moduleRun = !function || mode == ZUEXPR_EXEC_EVAL || mode == ZUEXPR_EXEC_WATCH ||
                           mode == ZUEXPR_EXEC_WATCH2;
    // In a watch run a FUNCCALL operation ends the run with ZU_E_SYNTAX.
    const bool watch = mode == ZUEXPR_EXEC_WATCH || mode == ZUEXPR_EXEC_WATCH2;
    // The object recorded as holder for names that no lookup finds: thisObj when there is one,
    // otherwise the context.
    Zu_Object* const nameHolder = thisObj ? thisObj : context;
    Zu_Variant scratch;
    // These two are cached copies of the frame's array pointers and must be read again after each
    // Grow.
    Zu_Variant* values = frame->m_values;
    Zu_RefCell* cells = frame->m_cells;
    int32_t status = 0;
    int32_t pc = 0;
    // No page has index -1, so the first pass through the loop loads one.
    int32_t pageIndex = -1;
    const Zu_ExprOp* page = nullptr;

    // Turns the pending reference at slot k (the top) into a value in place. Negative: failure
    // (already reported); 16: stop, scratch holding the value.
    auto resolveTop = [&](int32_t k) -> int32_t {
        // The low flag bit is saved here because the slot's cell is rewritten below, and the new
        // value must still carry it.
        uint32_t lowBit = cells[k].flags & 0x0001;
        // low goes in as the top slot and comes back as the slot where the result belongs.
        // Everything from there up, such as the arguments of a call, is popped before the value is
        // stored, on failure as well. If k is 6 and low comes back as 3, slots 3 to 6 are cleared,
        // the value goes into 3 and the stack pointer becomes 4.
        int32_t low = k;
        int32_t rc = ZuInvokeScriptCall(this, context, thisObj, function, values, cells, &low,
                                        scratch, frame->m_line);
        frame->PopTo(low);
        if (rc < 0 || rc == 16)
            return rc;
        values[low].SetValue(scratch);
        scratch.Reset();
        frame->SetCell(low, ZU_REF_VALUE | lowBit, nullptr);
        frame->m_sp = low + 1;
        return 0;
    };
    // Makes the top a value when it is pending.
    auto resolveIfPending = [&]() -> int32_t {
        int32_t k = frame->m_sp - 1;
        // An empty stack, a slot that is already a value and one marked ZU_REF_NOEVAL are left
        // alone. The mark is how an earlier operation keeps a reference as a reference.
        if (k < 0 || (cells[k].flags & (ZU_REF_VALUE | ZU_REF_NOEVAL)))
            return 0;
        return resolveTop(k);
    };
    // Looks name up as a member of the object in slot k (the base), per the member rules of
    // PROPERTY and one-index ARRAYIDX. Returns STEP_NEXT or STEP_FAIL with status set.
    auto memberOf = [&](int32_t k, const Zu_XString& name, int16_t opIdx) -> StepOutcome {
        // The object pointer is read before the lookup because ZuResolveNameValue writes its
        // answer into the same slot that holds the base.
        Zu_RefCell& cell = cells[k];
        Zu_Variant& base = values[k];
        Zu_Object* object = base.Deref().ToObject();
        const uint8_t type = base.Deref().GetType();
        if ((type != ZU_VT_OBJECT && type != ZU_VT_ARRAY) || !object) {
            Zu_Variant text(name);
            ZuReportScriptError(context, this, frame->m_line, ZU_E_NOTOBJECT, TypeErrorKind(), text);
            status = ZU_E_NOTOBJECT;
            return STEP_FAIL;
        }
        // A base pushed by THIS carries ZU_REF_NOASSIGN and its object as holder, so the lookup is
        // made on behalf of that object instead of the context.
        Zu_Object* caller = (cell.flags & ZU_REF_NOASSIGN) && cell.holder ? cell.holder : context;
        uint32_t lowBit = cell.flags & 0x0001;
        // The cell keeps a counted object alive while the slot refers to its member; an object
        // with no count is owned elsewhere (a host's own object) and is not counted here.
        const bool counted = object->GetRefCount() > 0;
        if (counted)
            object->AddRef();
        // The old holder may be the very object being searched. The count taken just above must
        // come first, or this release could destroy it.
        if (cell.flags & ZU_REF_OWNED)
            Zu_Object::Release(cell.holder);
        cell.flags = 0;
        cell.holder = nullptr;
        int r = ZuResolveNameValue(caller, nullptr, name, &base, &cell);
        // The lookup refused the name: the count taken above is given back and the slot emptied
        // before the error is reported.
        if (r == -2) {
            if (counted)
                object->Release();
            base.Reset();
            Zu_Variant text(name);
            ZuReportScriptError(context, this, frame->m_line, ZU_E_UNDEFINED, TypeErrorKind(), text);
            status = ZU_E_UNDEFINED;
            return STEP_FAIL;
        }
        // Results 1 to 3, 0x11, 0x12, 0x14 and 0x101 to 0x103 count as found. With anything else,
        // for example 0 or 4, the member is absent, which is no error here: the slot keeps the
        // name and the cell the object it was looked up on.
        if (r <= 0 || (r > 3 && r != 0x11 && r != 0x12 && r != 0x14 && (r < 0x101 || r > 0x103))) {
            base.AssignString(name);
            cell.flags = ZU_REF_NAME | ZU_REF_VOID;
            cell.holder = object;
        } else if (r >= 1 && r <= 3 && counted && object->GetRefCount() == 1 && base.IsByRef()) {
            // Only this slot holds the object: keep the member's value, not a reference into it.
            Zu_Variant copy(base.Deref());
            // The value goes through a copy first, because base still points into the object that
            // may be released just below.
            base.SetValue(copy);
            base.SetAttribute(0);
        }
        // The count taken above ends in one of two places: given back here, or left with the cell
        // under ZU_REF_OWNED, which tells later code to release the holder.
        if (counted) {
            if (cell.holder != object)
                object->Release();
            else
                cell.flags |= ZU_REF_OWNED;
        }
        cell.flags |= lowBit;
        if (opIdx == 1)
            cell.flags |= ZU_REF_NOEVAL;
        return STEP_NEXT;
    };

    while (pc < opCount) {
        // Keeps at least two slots free, since an indexed access can push both a key and a call
        // marker. With a capacity of 64, sp 62 still leaves slots 62 and 63, while sp 63 grows the
        // frame first.
        if (frame->m_sp >= frame->m_capacity - 1) {
            if (!frame->Grow()) {
                status = ZU_E_STACKFULL;
                break;
            }
            values = frame->m_values;
            cells = frame->m_cells;
        }
        // The page pointer is looked up again only when pc enters another page, whether by
        // stepping or by a jump. If a page held 64 operations, pc 130 would be entry 2 of page 2.
        if ((pc >> Zu_ExprOpList::kPageShift) != pageIndex) {
            pageIndex = pc >> Zu_ExprOpList::kPageShift;
            page = m_opList.GetItem(pageIndex << Zu_ExprOpList::kPageShift);
        }
        const Zu_ExprOp& op = page[pc & (Zu_ExprOpList::kPageSize - 1)];
        const int code = uint16_t(op.opcode);
        // This pass walks the list straight through: jumps are skipped like other operations, so
        // class operations inside branches are reached too.
        if (mode == ZUEXPR_EXEC_CLASSPASS && code != ZUEXPR_RV_CLASS && code != ZUEXPR_RV_LINEMARK) {
            ++pc;
            continue;
        }
        StepOutcome outcome = STEP_NEXT;
        // A reference, not a copy: PopTo and the lambdas above change the frame's stack pointer,
        // and the cases must see the new top at once.
        int32_t& sp = frame->m_sp;

        switch (ZuExprOpFamily(code)) {
        // ---- operands ----
        case 0x1100:
        case 0x1200:
        case 0x1300: {
            // Must come before resolveIfPending, which would otherwise evaluate the slot this atom
            // is placed on.
            if (code == ZUEXPR_OP_ARRAYATOM && sp > 0)
                cells[sp - 1].flags |= ZU_REF_NOEVAL;
            // A new operand is about to cover or use the top slot, and a pending reference can be
            // resolved only while it is the top. In f().x the call is run here, just before the
            // PROPERTY operation looks up x.
            if (int32_t rc = resolveIfPending(); rc != 0) {
                status = rc;
                outcome = rc == 16 ? STEP_STOP : STEP_FAIL;
                break;
            }
            switch (code) {
            case ZUEXPR_OP_TRUE:
            case ZUEXPR_OP_FALSE:
                values[sp].AssignBoolean(code == ZUEXPR_OP_TRUE);
                frame->SetCell(sp++, ZU_REF_PLAIN, nullptr);
                break;
            case ZUEXPR_OP_NULL:
                values[sp].AssignNull();
                frame->SetCell(sp++, ZU_REF_PLAIN, nullptr);
                break;
            case ZUEXPR_OP_STRING:
            case ZUEXPR_OP_NUMBER:
                frame->Push(op.op_val, ZU_REF_PLAIN, nullptr);
                break;
            case ZUEXPR_OP_REGEXP: {
                // Regular-expression objects come with the built-in RegExp.
                Zu_Object* global = context->GetGlobalObject();
                Zu_Variant ctor;
                status = !global ? ZU_E_NOTAVAILABLE
                         : global->GetVariable(Zu_XString("RegExp"), ctor, 0) < 0 ? ZU_E_NOCONSTRUCTOR
                                                                                  : ZU_E_NOTAVAILABLE;
                outcome = STEP_LEAVE;
                break;
            }
            case ZUEXPR_OP_VAR: {
                const Zu_XString& name = op.op_val.m_val.strVal;
                Zu_Variant& slot = values[sp];
                Zu_RefCell& cell = cells[sp];
                int r = -1;
                // Scopes are searched from the innermost outwards, then thisObj if it differs from
                // the context, and last the context itself. A miss clears the slot so that nothing
                // from that lookup is left in it for the next.
                for (size_t i = frame->m_scopes.size(); i-- > 0 && r <= 0;) {
                    r = ZuResolveNameValue(context, frame->m_scopes[i], name, &slot, &cell);
                    if (r <= 0 && r != -2)
                        slot.Reset();
                }
                if (r <= 0 && r != -2 && thisObj && thisObj != context) {
                    r = ZuResolveNameValue(context, thisObj, name, &slot, &cell);
                    if (r <= 0 && r != -2)
                        slot.Reset();
                }
                if (r <= 0 && r != -2) {
                    r = ZuResolveNameValue(context, context, name, &slot, &cell);
                    if (r <= 0 && r != -2)
                        slot.Reset();
                }
                if (r == -2) {
                    slot.Reset();
                    frame->SetCell(sp, 0, nullptr);
                    Zu_Variant text(name);
                    ZuReportScriptError(context, this, frame->m_line, ZU_E_UNDEFINED,
                                        TypeErrorKind(), text);
                    status = ZU_E_UNDEFINED;
                    outcome = STEP_FAIL;
                    break;
                }
                // A name found nowhere is not an error yet. It stays pending, as a name without
                // ZU_REF_VALUE, until the next operand, a conditional jump or a STACKPOP resolves
                // it. ZU_REF_NOEVAL, set below when op_idx is 1, holds off the first of these.
                if (r <= 0) {
                    slot.AssignString(name);
                    frame->SetCell(sp, ZU_REF_NAME, nameHolder);
                }
                slot.SetAttribute(0);
                if (op.op_idx == 1)
                    cells[sp].flags |= ZU_REF_NOEVAL;
                ++sp;
                break;
            }
            case ZUEXPR_OP_LOCALVAR:
            case ZUEXPR_OP_BLOCKVAR: {
                const Zu_XString& name = op.op_val.m_val.strVal;
                const int32_t n = op.op_pos;
                Zu_Variant& slot = values[sp];
                Zu_RefCell& cell = cells[sp];
                int r = -1;
                for (size_t i = frame->m_scopes.size(); i-- > 0 && r <= 0;) {
                    // For a block variable, scopes whose mark is not above its slot number are
                    // passed over. With n = 2 and marks 0 and 3, only the scope marked 3 is
                    // searched before the frame's own block slot is used.
                    if (code == ZUEXPR_OP_BLOCKVAR && frame->m_scopeMarks[i] <= n)
                        continue;
                    r = ZuResolveNameValue(context, frame->m_scopes[i], name, &slot, &cell);
                    if (r <= 0)
                        slot.Reset();
                }
                if (r > 0) {
                    slot.SetAttribute(0);
                    ++sp;
                    break;
                }
                if (code == ZUEXPR_OP_BLOCKVAR) {
                    // Block slots exist up to the count given to SetBlockCount at entry, so a
                    // number outside that range ends the run before the array is touched.
                    if (n < 0 || n >= frame->m_blockCount) {
                        status = ZU_E_NOTAVAILABLE;
                        outcome = STEP_LEAVE;
                        break;
                    }
                    frame->PushRef(&frame->m_blockValues[n], ZU_REF_NAME | ZU_REF_VALUE, nullptr);
                    break;
                }
                // Module level: locals live on the context.
                r = ZuResolveNameValue(context, context, name, &slot, &cell);
                // A local that the context does not hold yet is treated like an unknown name:
                // pending, with nameHolder as its holder.
                if (r <= 0) {
                    slot.AssignString(name);
                    frame->SetCell(sp, ZU_REF_NAME, nameHolder);
                }
                slot.SetAttribute(0);
                ++sp;
                break;
            }
            case ZUEXPR_OP_FUNCCALL: {
                if (watch) {
                    status = ZU_E_SYNTAX;
                    outcome = STEP_LEAVE;
                    break;
                }
                // op_pos is the number of arguments, and the callee lies below them. A call with 2
                // arguments therefore needs at least 3 slots in use.
                if (op.op_pos < 0 || op.op_pos >= sp) {
                    status = ZU_E_NOTAVAILABLE;
                    outcome = STEP_LEAVE;
                    break;
                }
                values[sp].AssignInt32(op.op_pos);
                frame->SetCell(sp++, ZU_REF_CALL, nullptr);
                // Normally the call is only marked here and runs when its value is needed. op_idx
                // 1 makes it run at once, and its value is not put back on the stack.
                if (op.op_idx != 1)
                    break;
                int32_t low = sp - 1;
                int32_t rc = ZuInvokeScriptCall(this, context, thisObj, function, values, cells,
                                                &low, scratch, frame->m_line);
                frame->PopTo(low);
                if (rc < 0 || rc == 16) {
                    status = rc;
                    outcome = rc == 16 ? STEP_STOP : STEP_FAIL;
                    break;
                }
                // The stack is emptied before the value goes into slot 0, because the exit code
                // takes the run's result from there.
                if (pc == opCount - 1 && moduleRun) {
                    // The last statement's call value is the run's result.
                    frame->PopTo(0);
                    values[0].SetValue(scratch);
                    frame->SetCell(0, ZU_REF_PLAIN, nullptr);
                    sp = 1;
                }
                scratch.Reset();
                break;
            }
            case ZUEXPR_OP_PROPERTY: {
                if (sp < 1) {
                    status = ZU_E_NOTAVAILABLE;
                    outcome = STEP_LEAVE;
                    break;
                }
                const Zu_XString& name = op.op_val.m_val.strVal;
                // Pending bases were resolved before the switch, so one that is still not a value
                // was marked ZU_REF_NOEVAL and has no object to search.
                if (!(cells[sp - 1].flags & ZU_REF_VALUE)) {
                    Zu_Variant text(name);
                    ZuReportScriptError(context, this, frame->m_line, ZU_E_UNRESOLVED,
                                        TypeErrorKind(), text);
                    status = ZU_E_UNRESOLVED;
                    outcome = STEP_FAIL;
                    break;
                }
                outcome = memberOf(sp - 1, name, op.op_idx);
                break;
            }
            case ZUEXPR_OP_ARRAYIDX: {
                // op_idx is a set of bits: 1 means the key is in the operation instead of on the
                // stack, 2 asks for object and key rather than the element's value, and 4 together
                // with op_pos 1 stands for a bare name. A value of 3 combines the first two.
                const bool keyInOp = op.op_idx & 1;
                const bool deleteTarget = op.op_idx & 2;
                if ((op.op_idx & 4) && op.op_pos == 1) {
                    const Zu_XString& name = op.op_val.m_val.strVal;
                    Zu_Object* found = nameHolder;
                    // The lookups only find out which scope holds the name, innermost first; the
                    // values they fetch are dropped at once. The name is then pushed with that
                    // scope as holder, or with nameHolder when no scope has it.
                    for (size_t i = frame->m_scopes.size(); i-- > 0;) {
                        Zu_RefCell probe = {0, nullptr};
                        int r = ZuResolveNameValue(context, frame->m_scopes[i], name, &values[sp], &probe);
                        values[sp].Reset();
                        if (r > 0) {
                            found = frame->m_scopes[i];
                            break;
                        }
                    }
                    values[sp].AssignString(name);
                    frame->SetCell(sp++, ZU_REF_NOEVAL | 0x0001, found);
                    break;
                }
                if (sp < (keyInOp ? 1 : 2)) {
                    status = ZU_E_NOTAVAILABLE;
                    outcome = STEP_LEAVE;
                    break;
                }
                Zu_Variant key;
                if (keyInOp) {
                    key.SetValue(op.op_val);
                } else {
                    int32_t k = sp - 1;
                    // A key marked ZU_REF_NOEVAL passed resolveIfPending untouched, but indexing
                    // needs its value, so it is resolved here.
                    if (!(cells[k].flags & ZU_REF_VALUE)) {
                        int32_t rc = resolveTop(k);
                        if (rc < 0 || rc == 16) {
                            status = rc;
                            outcome = rc == 16 ? STEP_STOP : STEP_FAIL;
                            break;
                        }
                    }
                    // The key is copied out before its slot is popped, which leaves the slot below
                    // it as the top.
                    key.SetValue(values[sp - 1]);
                    frame->PopTo(sp - 1);
                }
                const int32_t k = sp - 1;
                Zu_XString keyText = key.GetString();
                if (!(cells[k].flags & ZU_REF_VALUE)) {
                    Zu_Variant text(keyText);
                    ZuReportScriptError(context, this, frame->m_line, ZU_E_UNRESOLVED,
                                        TypeErrorKind(), text);
                    status = ZU_E_UNRESOLVED;
                    outcome = STEP_FAIL;
                    break;
                }
                // op_pos counts the indexes, and only the last one was taken off the stack. For
                // a[i, j] the stack becomes a, i, j and a marker holding 2, the same layout
                // FUNCCALL leaves, so the call runs when its value is needed.
                if (op.op_pos > 1) {
                    // a[i, j]: the base is called with the indexes.
                    frame->Push(key, ZU_REF_VALUE, nullptr);
                    values[sp].AssignInt32(op.op_pos);
                    frame->SetCell(sp++, ZU_REF_CALL, nullptr);
                    break;
                }
                const Zu_Variant& base = values[k].Deref();
                Zu_Object* object = base.ToObject();
                // On an ArrayBase object a single index is also a pending call, with one argument,
                // and its elements cannot be delete targets.
                if (base.GetType() == ZU_VT_OBJECT && object && object->IsInstanceOf("ArrayBase")) {
                    if (deleteTarget) {
                        Zu_Variant text(keyText);
                        ZuReportScriptError(context, this, frame->m_line, ZU_E_NOTOBJECT,
                                            TypeErrorKind(), text);
                        status = ZU_E_NOTOBJECT;
                        outcome = STEP_FAIL;
                        break;
                    }
                    frame->Push(key, ZU_REF_VALUE, nullptr);
                    values[sp].AssignInt32(1);
                    frame->SetCell(sp++, ZU_REF_CALL, nullptr);
                    break;
                }
                if (base.GetType() == ZU_VT_ARRAY && object) {
                    Zu_VariantArrayObject* array = static_cast<Zu_VariantArrayObject*>(object);
                    int32_t i = key.ToInt32();
                    // An index outside the array gives an empty value, not an error: with 3
                    // elements, both 3 and -1 do.
                    Zu_Variant* element = (i >= 0 && i < array->GetCount()) ? array->GetAt(i) : nullptr;
                    // An array reached through a variable outlives this slot, so its element can
                    // be referenced in place. Otherwise the slot may be all that holds the array,
                    // and the element is copied out before the slot is overwritten.
                    const bool inVariable = values[k].IsByRef();
                    if (!element) {
                        values[k].Reset();
                        frame->SetCell(k, ZU_REF_PLAIN, nullptr);
                    } else if (inVariable) {
                        values[k].SetReference(element);
                        frame->SetCell(k, ZU_REF_NAME | ZU_REF_VALUE, nullptr);
                    } else {
                        Zu_Variant copy(*element);
                        values[k].SetValue(copy);
                        values[k].SetAttribute(0);
                        frame->SetCell(k, ZU_REF_PLAIN, nullptr);
                    }
                    break;
                }
                if (base.GetType() == ZU_VT_OBJECT && object && deleteTarget) {
                    // The count is taken before ClearSlot because the slot may hold the last
                    // reference. ZU_REF_OWNED on the new cell records that it must be given back.
                    object->AddRef();
                    frame->ClearSlot(k);
                    values[k].AssignString(keyText);
                    frame->SetCell(k, ZU_REF_NOEVAL | 0x0001 | ZU_REF_OWNED, object);
                    break;
                }
                // The remaining cases follow the member rules, so a["b"] finds what a.b finds, and
                // a base that is no object is reported there.
                outcome = memberOf(k, keyText, 0);
                break;
            }
            case ZUEXPR_OP_ARRAYATOM:
                values[sp].AssignBoolean(op.op_pos != 0);
                frame->SetCell(sp++, ZU_REF_ELEMENT | ZU_REF_NOEVAL, nullptr);
                break;
            case ZUEXPR_OP_ARRAY_NEW:
                // Only the number in op_idx and the mark are pushed; no array is built at this
                // point.
                values[sp].AssignInt32(op.op_idx);
                frame->SetCell(sp++, ZU_REF_ARRAYLIT, nullptr);
                break;
            case ZUEXPR_OP_THIS:
                if (!thisObj) {
                    status = ZU_E_NOTHIS;
                    outcome = STEP_LEAVE;
                    break;
                }
                values[sp].SetObjectValue(thisObj, 0);
                values[sp].SetAttribute(0);
                values[sp].SetOwnedChild(0);
                // The holder is not counted for this cell, and ZU_REF_OWNED stays off accordingly,
                // so nothing releases thisObj on the cell's behalf.
                frame->SetCell(sp++, ZU_REF_NOASSIGN | ZU_REF_VALUE, thisObj);
                break;
            case ZUEXPR_OP_SUPER:
                // super needs a script-class instance as this.
                status = ZU_E_SUPEROUTSIDE;
                outcome = STEP_LEAVE;
                break;
            default:
                // Object literals, arguments and the reserved operand codes need the script
                // objects of the built-in layer.
                status = ZU_E_NOTAVAILABLE;
                outcome = STEP_LEAVE;
                break;
            }
            break;
        }

        // ---- brackets ----
        case 0x2000:
            break;
        case 0x2100:
            if (code != ZUEXPR_OP_POPBRACE) {
                status = ZU_E_NOTAVAILABLE;
                outcome = STEP_LEAVE;
                break;
            }
            // Only a brace whose op_idx matches the innermost mark closes a scope; other closing
            // braces leave the scopes alone. The scope is taken off both lists before its release,
            // so the frame no longer refers to it if that destroys it.
            if (!frame->m_scopeMarks.empty() && frame->m_scopeMarks.back() == op.op_idx) {
                Zu_Object* scope = frame->m_scopes.back();
                frame->m_scopes.pop_back();
                frame->m_scopeMarks.pop_back();
                Zu_Object::Release(scope);
            }
            break;

        // ---- conditional operator: its jumps did the work ----
        case 0x3700:
            break;

        // ---- statements: jumps, stack and line marks ----
        case 0x5300:
            switch (code) {
            case ZUEXPR_RV_JUMP:
                // The loop adds 1 after the switch, so a jump to 10 sets pc to 9.
                pc = op.op_pos - 1;
                break;
            case ZUEXPR_RV_JUMPZ:
            case ZUEXPR_RV_JUMPNZ: {
                if (sp < 1) {
                    status = ZU_E_NOTAVAILABLE;
                    outcome = STEP_LEAVE;
                    break;
                }
                if (!(cells[sp - 1].flags & ZU_REF_VALUE)) {
                    if (int32_t rc = resolveTop(sp - 1); rc != 0) {
                        status = rc;
                        outcome = rc == 16 ? STEP_STOP : STEP_FAIL;
                        break;
                    }
                    cells[sp - 1].flags = ZU_REF_PLAIN;
                }
                // The truth is read before the pop below, which may clear the slot.
                const bool truth = IsTrue(values[sp - 1]);
                if (truth == (code == ZUEXPR_RV_JUMPNZ))
                    pc = op.op_pos - 1;
                // The slots are dropped whether or not the jump is taken. op_idx 0 keeps the
                // tested value on the stack, and a count above the stack's depth is cut to it: 3
                // with two slots in use drops 2.
                int32_t drop = op.op_idx > 0 ? (op.op_idx > sp ? sp : op.op_idx) : 0;
                frame->PopTo(sp - drop);
                break;
            }
            case ZUEXPR_RV_STACKPOP: {
                if (sp < 1 || op.op_idx < 1) {
                    status = ZU_E_NOTAVAILABLE;
                    outcome = STEP_LEAVE;
                    break;
                }
                // The value is resolved even when it is about to be thrown away, because a pending
                // call has not run yet and its effects would be lost.
                if (!(cells[sp - 1].flags & ZU_REF_VALUE)) {
                    if (int32_t rc = resolveTop(sp - 1); rc != 0) {
                        status = rc;
                        outcome = rc == 16 ? STEP_STOP : STEP_FAIL;
                        break;
                    }
                }
                if (pc == opCount - 1 && moduleRun) {
                    // Last-value rule: the value stays, alone, at the bottom.
                    if (sp > 1) {
                        // Copied out with references followed, because PopTo(0) clears the slot it
                        // is read from. With a single slot in use the value is already at the
                        // bottom.
                        Zu_Variant last(values[sp - 1].Deref());
                        frame->PopTo(0);
                        values[0].SetValue(last);
                        frame->SetCell(0, ZU_REF_PLAIN, nullptr);
                        sp = 1;
                    }
                    break;
                }
                int32_t drop = op.op_idx > sp ? sp : op.op_idx;
                frame->PopTo(sp - drop);
                break;
            }
            // Keeps the top as a reference when the next operand is pushed over it.
            case ZUEXPR_RV_MAKEDELAY:
                if (sp > 0)
                    cells[sp - 1].flags |= ZU_REF_NOEVAL;
                break;
            case ZUEXPR_RV_LINEMARK:
                // An op_pos of 4 makes 5 the line given to later error reports and calls.
                frame->m_line = op.op_pos + 1;
                break;
            default:
                status = ZU_E_NOTAVAILABLE;
                outcome = STEP_LEAVE;
                break;
            }
            break;

        case 0x5600:
            if (code == ZUEXPR_RV_SET_MARK && sp > 0) {
                Zu_RefCell& cell = cells[sp - 1];
                // Calls and array literals are matched by their exact flags, so one that already
                // carries another flag is not marked by this test. The branch below adds
                // unresolved names and properties; plain values stay as they are.
                if (cell.flags == ZU_REF_CALL || cell.flags == ZU_REF_ARRAYLIT)
                    cell.flags |= ZU_REF_NOEVAL;
                else if (((cell.flags & ZU_REF_NAME) && !(cell.flags & ZU_REF_VALUE)) ||
                         (cell.flags & ZU_REF_PROPERTY))
                    cell.flags |= ZU_REF_NOEVAL;
                break;
            }
            status = ZU_E_NOTAVAILABLE;
            outcome = STEP_LEAVE;
            break;

        default:
            // Operators and the other statements are not in this engine yet; watch runs refuse
            // every statement outside the jump family.
            status = watch && ZuExprOpClass(code) == ZU_EXPR_CLASS_STATEMENT ? ZU_E_SYNTAX
                                                                              : ZU_E_NOTAVAILABLE;
            outcome = STEP_LEAVE;
            break;
        }

        if (outcome == STEP_NEXT) {
            ++pc;
            continue;
        }
        // Only STEP_FAIL can reach a handler; STEP_LEAVE and STEP_STOP end the run even inside a
        // try. The catch position is preferred, then the finally position, and when neither is
        // above 0 the run ends with the error.
        if (outcome == STEP_FAIL && !frame->m_tries.empty()) {
            const Zu_TryRecord& t = frame->m_tries.back();
            int32_t target = t.catchPos > 0 ? t.catchPos : t.finallyPos;
            if (target > 0) {
                frame->PopTo(0);
                // Set without the -1 that jumps use, because continue skips the increment.
                pc = target;
                continue;
            }
        }
        // The stopping call left its value in scratch. Status stays 16, so the code after the loop
        // does not overwrite the result.
        if (outcome == STEP_STOP)
            result.SetValue(scratch);
        break;
    }

    if (status == 0) {
        // The value behind slot 0 is stored before the frame is released, since the slot may refer
        // to one of the frame's own block values. A run that leaves the stack empty gives an empty
        // result.
        if (moduleRun && frame->m_sp > 0)
            result.SetValue(values[0].Deref());
        else
            result.Reset();
    }
    scratch.Reset();
    ZuExecFrameRelease(frame);
    return status;
}
