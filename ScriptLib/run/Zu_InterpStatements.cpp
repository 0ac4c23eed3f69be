// Zu_InterpStatements: the statement operations of a run (throw, try, return, with, var,
// function declarations, for-in ...) and the try statements' extents.
#include "ScriptLib/run/Zu_InterpInternal.h"
#include "ScriptLib/builtins/Zu_JArgumentsObject.h"
#include "ScriptLib/builtins/Zu_JFunctionObject.h"
#include "ScriptLib/run/Zu_ScriptModuleContext.h"
#include "ScriptLib/run/Zu_ScriptTypes.h"
#include "foundation/Zu_Status.h"
#include "object/Zu_LastError.h"

namespace zu_interp {

// The TRYEND that closes the try statement whose finally part starts at finallyPos.
int32_t TryEndAfter(const Zu_ExprOpList& list, int32_t finallyPos)
{
    int depth = 0;
    for (int32_t i = finallyPos + 1, n = list.GetCount(); i < n; ++i) {
        const int code = uint16_t(list.GetItem(i)->opcode);
        if (code == ZUEXPR_RV_TRY)
            ++depth;
        else if (code == ZUEXPR_RV_TRYEND && depth-- == 0)
            return i;
    }
    return -1;
}

// for-in / for each: [key target,] target, cursor, object on the stack.
StepOutcome ScriptRun::ForIn(const Zu_ExprOp& op, int32_t& pc)
{
    Zu_Variant* const values = frame->m_values;
    Zu_RefCell* const cells = frame->m_cells;
    int32_t& sp = frame->m_sp;
    const int32_t items = op.op_idx == 3 ? 4 : 3;
    if (sp < items)
        return Leave(ZU_E_NOTAVAILABLE);
    if (!(cells[sp - 1].flags & (ZU_REF_VALUE | ZU_REF_NOEVAL))) {
        if (int32_t rc = ResolveTop(sp - 1); rc != 0)
            return TakeOutcome(rc);
    }
    if (!HoldsObject(values[sp - 1]))
        return Leave(ZU_E_NOTOBJECT);
    Zu_Object* object = values[sp - 1].Deref().ToObject();
    const int32_t objIndex = sp - 1, cursorIndex = sp - 2, target = sp - 3;
    const int32_t base = sp - items;
    Zu_Variant& cursor = values[cursorIndex].Deref();
    Zu_XString name;
    const int next = object->GetNextEnumerable(cursor.ToInt32(), name, 1);
    if (next <= -2) {
        frame->PopTo(base);
        pc = op.op_pos - 1;
        return STEP_NEXT;
    }
    Zu_Variant item;
    if (op.op_idx == 1) {
        item.AssignString(name);
    } else {
        Zu_Variant found;
        Zu_RefCell cell = {};
        int r = ZuResolveNameValue(context, object, name, &found, &cell);
        if (r <= 0)
            return Leave(ZU_E_UNRESOLVED);
        if (cell.flags & ZU_REF_VALUE) {
            TakeValue(item, found);
        } else {
            // Load through a spare slot above the object.
            values[sp] = found;
            frame->SetCell(sp, cell.flags, cell.holder);
            int32_t rc = LoadInto(sp, item);
            values[sp].Reset();
            frame->SetCell(sp, 0, nullptr);
            if (rc < 0 || rc == 16)
                return TakeOutcome(rc);
        }
    }
    (void)objIndex;
    // Stores through the targets; the slots above a target go first.
    frame->PopTo(target + 1);
    int32_t tsp = target;
    int32_t st = ZuAccessPropertyValue(context, values, cells, &tsp, item);
    if (st == 0 && op.op_idx == 3) {
        Zu_Variant key;
        key.AssignString(name);
        frame->PopTo(target);
        tsp = target - 1;
        st = ZuAccessPropertyValue(context, values, cells, &tsp, key);
    }
    if (st != 0)
        return Leave(st);
    // The cursor variable outlives its slot.
    cursor.AssignInt32(next);
    frame->PopTo(base);
    return STEP_NEXT;
}

// The statement operations; pc may be moved (the loop then advances it by one).
StepOutcome ScriptRun::Statement(const Zu_ExprOp& op, int code, int32_t& pc)
{
    Zu_Variant* const values = frame->m_values;
    Zu_RefCell* const cells = frame->m_cells;
    int32_t& sp = frame->m_sp;
    switch (code) {
    case ZUEXPR_RV_THROW: {
        if (sp < 1)
            return Leave(ZU_E_NOTAVAILABLE);
        Zu_Variant thrown;
        if (int32_t rc = TakeTop(thrown); rc != 0) {
            if (rc == 16)
                scratch.SetValue(values[sp - 1]);
            return TakeOutcome(rc);
        }
        ZuReportScriptError(context, module, frame->m_line, ZU_E_THROWN, KindText(1), thrown);
        status = ZU_E_THROWN;
        return STEP_FAIL;
    }
    case ZUEXPR_RV_FUNCTION: {
        // Declarations are bound before the run; an expression makes a function value.
        if (op.op_pos != 1)
            return STEP_NEXT;
        const Zu_JFunctionObject* tmpl =
            op.op_val.GetType() == ZU_VT_OBJECT
                ? Zu_JFunctionObject::AsJFunctionObject(op.op_val.m_val.objVal)
                : nullptr;
        if (!tmpl)
            return Leave(ZU_E_NOTAVAILABLE);
        // Like every operand, a function value first turns the pending reference below it
        // into a value (an argument before it, say), so that a name that does not resolve
        // fails there instead of passing on as its own text.
        if (int32_t rc = ResolveIfPending(); rc != 0)
            return TakeOutcome(rc);
        // The function sees the scopes it is made in: this run's locals, the objects of the
        // with statements around it, and, for a named function expression, its own name.
        Zu_ScriptScope* const base = function ? locals : nullptr;
        const bool ownName = op.op_idx == 1 && !tmpl->GetFunctionName().IsEmpty();
        Zu_ScriptScope* scope = base;
        if ((ownName || !frame->m_scopes.empty()) &&
            !(scope = JoinedScope(base, ownName ? &tmpl->GetFunctionName() : nullptr)))
            return Leave(ZU_E_NOTAVAILABLE);
        int32_t st = 0;
        Zu_JFunctionObject* f = Zu_JFunctionObject::Instantiate(
            *tmpl, context->GetGlobalObject(), context, scope, st);
        if (scope != base) {
            if (ownName && f)
                scope->GetAt(0)->m_value.SetObjectValue(f, 0);
            scope->Release();  // the function holds it
        }
        if (!f)
            return Leave(st);
        f->SetRunBaseObject(context);
        values[sp].SetObjectValue(f, 0);
        f->Release();
        frame->SetCell(sp++, ZU_REF_PLAIN, nullptr);
        return STEP_NEXT;
    }
    case ZUEXPR_RV_TRY: {
        Zu_TryRecord record = {0, 0, 0, pc, -1};
        if (op.op_pos > 0) {
            const Zu_ExprOp* catchOp = ops.GetItem(op.op_pos + 1);
            if (!catchOp || uint16_t(catchOp->opcode) != ZUEXPR_RV_CATCH)
                return Leave(ZU_E_NOCATCH);
            record.catchPos = op.op_pos;
            record.finallyPos = catchOp->op_pos;
            // Without a finally part, the jump past the catch part leads to TRYEND.
            const Zu_ExprOp* jump = ops.GetItem(op.op_pos - 1);
            if (record.finallyPos <= 0 && jump && uint16_t(jump->opcode) == ZUEXPR_RV_JUMP)
                record.endPos = jump->op_pos;
        } else {
            record.finallyPos = -op.op_pos;
        }
        frame->m_tries.push_back(record);
        return STEP_NEXT;
    }
    case ZUEXPR_RV_CATCH: {
        if (!frame->m_tries.empty())
            frame->m_tries.back().catchPos = 0;
        const int32_t last = ZuLastManagedError();
        const Zu_Variant& caught = ZuLastManagedErrorValue();
        const bool bindable = last == ZU_E_THROWN ||
                              (HoldsObject(caught) &&
                               caught.Deref().ToObject()->IsInstanceOf("JErrorObject"));
        if (bindable) {
            if (op.op_idx >= 0 && op.op_idx < frame->m_blockCount)
                frame->m_blockValues[op.op_idx].SetValue(caught);
            ZuSetLastManagedError(0, Zu_Variant::_ZuNullVariant);
            return STEP_NEXT;
        }
        if (last == 0)
            ZuReportScriptErrorV(context, module, frame->m_line, ZU_E_NOTAVAILABLE, KindText(2));
        const int32_t fin = frame->m_tries.empty() ? 0 : frame->m_tries.back().finallyPos;
        if (fin <= 0)
            return Leave(ZU_E_NOTAVAILABLE);
        pc = fin - 1;
        return STEP_NEXT;
    }
    case ZUEXPR_RV_FINALLY:
        if (!frame->m_tries.empty())
            frame->m_tries.pop_back();
        return STEP_NEXT;
    case ZUEXPR_RV_TRYEND: {
        if (!frame->m_tries.empty() && frame->m_tries.back().finallyPos <= 0 &&
            frame->m_tries.back().endPos == pc)
            frame->m_tries.pop_back();
        if (int32_t pending = ZuLastManagedError(); pending != 0) {
            // The finally part ran for an error no catch part took: pass it on.
            status = pending;
            return STEP_FAIL;
        }
        if (frame->m_returnTry == pc) {
            // A return or jump ran this finally part: on to the next one, or out.
            frame->m_returnTry = -1;
            const int32_t target = frame->m_exitJump;
            frame->m_exitJump = -1;
            if (target >= 0)
                ExitTo(target, pc);
            else if (!FinallyBefore(pc))
                returned = true;
        }
        return STEP_NEXT;
    }
    case ZUEXPR_RV_RETURN: {
        if (!function)
            return Leave(ZU_E_BADRETURN);
        if (frame->m_returnPoint >= 0) {
            // The return-check block converts the value and really returns.
            if (op.op_idx == 1 && sp > 0 &&
                !(cells[sp - 1].flags & (ZU_REF_VALUE | ZU_REF_NOEVAL))) {
                if (int32_t rc = ResolveTop(sp - 1); rc != 0)
                    return TakeOutcome(rc);
            }
            pc = frame->m_returnPoint;
            frame->m_returnPoint = -1;
            return STEP_NEXT;
        }
        Zu_Variant& value = frame->m_returnValue;
        value.Reset();
        if (op.op_idx == 1) {
            if (sp < 1)
                return Leave(ZU_E_NOTAVAILABLE);
            if (int32_t rc = TakeTop(value); rc != 0)
                return TakeOutcome(rc);
        } else if (op.op_idx != 0 && sp > 0) {
            return Leave(ZU_E_VOIDRETURN);
        }
        frame->PopTo(0);
        if (!FinallyBefore(pc))
            returned = true;
        return STEP_NEXT;
    }
    case ZUEXPR_RV_SWITCH: {
        if (sp < (op.op_idx == 0 ? 2 : 1))
            return Leave(ZU_E_NOTAVAILABLE);
        Zu_Variant caseValue;
        if (op.op_idx == 0) {
            if (int32_t rc = TakeTop(caseValue); rc != 0)
                return TakeOutcome(rc);
        }
        if (!(cells[sp - 1].flags & (ZU_REF_VALUE | ZU_REF_NOEVAL))) {
            if (int32_t rc = ResolveTop(sp - 1); rc != 0)
                return TakeOutcome(rc);
            cells[sp - 1].flags = ZU_REF_PLAIN;
        }
        const Zu_Variant& subject = values[sp - 1].Deref();
        bool match;
        if (op.op_idx == 2) {
            const uint8_t t = subject.GetType();
            match = (t == ZU_VT_INT32 || t == ZU_VT_DOUBLE || t == ZU_VT_DECIMAL) &&
                    subject.ToInt32() == op.op_val.ToInt32();
        } else {
            match = subject == (op.op_idx == 1 ? op.op_val.Deref() : caseValue.Deref());
        }
        if (match) {
            frame->PopTo(sp - 1);
            pc = op.op_pos - 1;
        }
        return STEP_NEXT;
    }
    case ZUEXPR_RV_VAR:
    case ZUEXPR_RV_CONST: {
        if (sp < 1)
            return Leave(ZU_E_NOTAVAILABLE);
        Zu_Variant value;
        if (int32_t rc = TakeTop(value); rc != 0)
            return TakeOutcome(rc);
        if (code == ZUEXPR_RV_VAR && !frame->m_scopes.empty()) {
            // Inside with statements the value goes to the innermost object that has the
            // name; the declaration itself stays the function's or the module's.
            if (StepOutcome step = StoreInWithScope(op.op_val.GetString(), value);
                step != STEP_LEAVE)
                return step;
            status = 0;
        }
        if (function) {
            Zu_Variant* local = FunctionLocal(op.op_pos);
            if (!local)
                return Leave(ZU_E_NOTAVAILABLE);
            if (int32_t st = CoerceToDeclaredType(*local, value); st != 0) {
                ZuReportScriptErrorV(context, module, frame->m_line, st, TypeErrorKind());
                status = st;
                return STEP_FAIL;
            }
            return STEP_NEXT;
        }
        // The context variable kept for this declaration, unless it now holds an accessor.
        if (Zu_Variable* kept = contextVars ? module->KeptContextVariable(pc, contextSerial)
                                            : nullptr;
            kept && !(ZuVariableFlags(kept->m_value, false) & ZU_REF_PROPERTY)) {
            const int32_t st = CoerceToDeclaredType(kept->m_value, value);
            return st == 0 ? STEP_NEXT : Leave(st);
        }
        const Zu_XString& name = op.op_val.m_val.strVal;
        const int32_t k = sp;
        int found = ZuResolveNameValue(context, context, name, &values[k], &cells[k]);
        if (found <= 0) {
            values[k].Reset();
            frame->SetCell(k, 0, nullptr);
            Zu_Variant text(name);
            ZuReportScriptError(context, module, frame->m_line, ZU_E_UNRESOLVED, TypeErrorKind(), text);
            status = ZU_E_UNRESOLVED;
            return STEP_FAIL;
        }
        if (!(cells[k].flags & ZU_REF_NAME) || cells[k].holder != context) {
            values[k].Reset();
            frame->SetCell(k, 0, nullptr);
            ZuReportScriptErrorV(context, module, frame->m_line, ZU_E_NOTAVAILABLE, KindText(2));
            status = ZU_E_NOTAVAILABLE;
            return STEP_FAIL;
        }
        if (contextVars && values[k].IsByRef()) {
            Zu_Variable* variable = contextVars->FindVariableEntry(name);
            if (variable && &values[k].Deref() == &variable->m_value)
                module->KeepContextVariable(pc, contextSerial, variable);
        }
        // A declaration also initialises a read-only (const) variable.
        cells[k].flags &= ~ZU_REF_READONLY;
        sp = k + 1;
        int32_t tsp = k;
        int32_t st = ZuAccessPropertyValue(context, values, cells, &tsp, value);
        frame->PopTo(k);
        return st == 0 ? STEP_NEXT : Leave(st);
    }
    case ZUEXPR_RV_LET: {
        if (op.op_pos < 0 || op.op_pos >= frame->m_blockCount)
            return Leave(ZU_E_NOTAVAILABLE);
        Zu_Variant& slot = frame->m_blockValues[op.op_pos];
        if (op.op_idx == 1) {
            if (sp < 1)
                return Leave(ZU_E_NOTAVAILABLE);
            Zu_Variant value;
            if (int32_t rc = TakeTop(value); rc != 0)
                return TakeOutcome(rc);
            if (int32_t st = CoerceToDeclaredType(slot, value); st != 0)
                return Leave(st);
        } else if (int32_t st = CoerceToDeclaredType(slot, Zu_Variant::_ZuNullVariant); st != 0) {
            return Leave(st);
        }
        return STEP_NEXT;
    }
    case ZUEXPR_RV_WITH: {
        if (sp < 1)
            return Leave(ZU_E_NOTAVAILABLE);
        Zu_Variant value;
        if (int32_t rc = TakeTop(value); rc != 0)
            return TakeOutcome(rc);
        if (!HoldsObject(value))
            return Leave(ZU_E_NOTOBJECT);
        Zu_Object* scope = value.Deref().ToObject();
        scope->AddRef();
        frame->m_scopes.push_back(scope);
        frame->m_scopeMarks.push_back(op.op_idx);
        frame->m_scopeRanges.emplace_back(pc, op.op_pos > pc ? op.op_pos : INT32_MAX);
        return STEP_NEXT;
    }
    case ZUEXPR_RV_FORIN:
        return ForIn(op, pc);
    case ZUEXPR_RV_CLASS:
        if (function || mode == ZUEXPR_EXEC_CLASSBODY)
            return Leave(ZU_E_CLASSOUTSIDEPASS);
        if (mode != ZUEXPR_EXEC_CLASSPASS) {
            pc = op.op_pos;  // the class body runs only in the class pass
            return STEP_NEXT;
        }
        return ClassDeclaration(op);
    case ZUEXPR_RV_EXTENDS:
    case ZUEXPR_RV_IMPLEMENTS:
    case ZUEXPR_RV_CLASS_VAR:
    case ZUEXPR_RV_CLASS_CONST:
    case ZUEXPR_RV_CLASS_FUNC:
    case ZUEXPR_RV_CLASS_GET:
    case ZUEXPR_RV_CLASS_SET:
    case ZUEXPR_RV_CLASS_CTOR:
        return ClassMember(op, code);
    case ZUEXPR_RV_CLASS_CREATE:
        if (mode != ZUEXPR_EXEC_CLASSBODY || classes.empty())
            return Leave(ZU_E_NOTAVAILABLE);
        classes.pop_back();
        mode = ZUEXPR_EXEC_CLASSPASS;
        return STEP_NEXT;
    case ZUEXPR_RV_DOUBLE:
    case ZUEXPR_RV_INT:
    case ZUEXPR_RV_UINT:
    case ZUEXPR_RV_DECIMAL: {
        Zu_Variant& sample = values[sp];
        if (code == ZUEXPR_RV_DOUBLE)
            sample.AssignDouble(0.0);
        else if (code == ZUEXPR_RV_DECIMAL)
            sample.SetDecimal("0");
        else
            sample.AssignInt32(0);
        sample.SetDeclaredType(ZU_DECLTYPE_PRIMITIVE);
        frame->SetCell(sp++, ZU_REF_TYPESAMPLE | ZU_REF_PLAIN, nullptr);
        return STEP_NEXT;
    }
    case ZUEXPR_RV_STRICT_TYPE_V:
    case ZUEXPR_RV_STRICT_TYPE_L: {
        const bool letDecl = code == ZUEXPR_RV_STRICT_TYPE_L;
        if (sp < 1)
            return Leave(letDecl ? ZU_E_TYPEMISMATCH : ZU_E_NOTAVAILABLE);
        // Fails with code, reported for var (V form) and left silently for let.
        auto refuse = [&](int32_t c, bool typeError) -> StepOutcome {
            if (letDecl)
                return Leave(c);
            ZuReportScriptErrorV(context, module, frame->m_line, c,
                                 typeError ? TypeErrorKind() : KindText(2));
            status = c;
            return STEP_FAIL;
        };
        if (!(cells[sp - 1].flags & (ZU_REF_VALUE | ZU_REF_NOEVAL))) {
            if (int32_t rc = ResolveTop(sp - 1); rc != 0)
                return TakeOutcome(rc);
        }
        DeclaredType type;
        const int32_t bad = ReadDeclaredType(values[sp - 1], cells[sp - 1].flags, type);
        frame->PopTo(sp - 1);
        if (bad != 0)
            return refuse(bad, bad == ZU_E_TYPEMISMATCH);
        if (letDecl && type.cls)
            return STEP_NEXT;  // a class type leaves a block variable unchanged
        Zu_Variant* target = nullptr;
        const bool keep = !letDecl && op.op_idx != 0;
        if (!letDecl && op.op_idx == 2) {
            // The pending return value below the type.
            if (sp < 1)
                return Leave(ZU_E_NOTAVAILABLE);
            if (values[sp - 1].IsByRef())
                TakeValue(values[sp - 1], values[sp - 1]);
            target = &values[sp - 1];
        } else if (function) {
            if (letDecl) {
                if (op.op_pos < 0 || op.op_pos >= frame->m_blockCount)
                    return Leave(ZU_E_NOTAVAILABLE);
                target = &frame->m_blockValues[op.op_pos];
            } else {
                target = FunctionLocal(op.op_pos);
                if (!target)
                    return Leave(ZU_E_NOTAVAILABLE);
            }
        } else {
            const Zu_XString& name = op.op_val.m_val.strVal;
            const int32_t k = sp;
            const int found = ZuResolveNameValue(context, context, name, &values[k], &cells[k]);
            const bool byRef = values[k].IsByRef() && (cells[k].flags & ZU_REF_NAME);
            if (byRef)
                target = &values[k].Deref();
            values[k].Reset();
            frame->SetCell(k, 0, nullptr);
            if (found <= 0)
                return refuse(ZU_E_NOTOBJECT, true);
            if (!byRef)
                return letDecl ? Leave(ZU_E_BADSTORE) : refuse(ZU_E_NOTAVAILABLE, false);
        }
        if (int32_t st = ApplyDeclaredType(*target, type, keep); st != 0)
            return refuse(st, true);
        return STEP_NEXT;
    }
    case ZUEXPR_RV_STRICT_TYPE_C:
        return STEP_NEXT;  // a data member's type is not applied
    case ZUEXPR_RV_TYPED_RETURN:
        frame->m_returnPoint = pc;
        pc = op.op_pos - 1;
        return STEP_NEXT;
    default:
        // Lowered or reserved codes; typed declarations and class members come with the
        // coercion and class layers.
        return Leave(ZU_E_NOTAVAILABLE);
    }
}

}  // namespace zu_interp
