// Zu_InterpDeclare: declarations in a run: declared types, var in with statements, the scopes
// of a function made now, and the class pass over class bodies.
#include "ScriptLib/run/Zu_InterpInternal.h"
#include "ScriptLib/builtins/Zu_JFunctionObject.h"
#include "ScriptLib/run/Zu_ScriptTypes.h"
#include "ScriptLib/run/Zu_UserClassObject.h"
#include "foundation/Zu_Status.h"
#include "object/Zu_ClassObject.h"

namespace zu_interp {

// 0, or ZU_E_TYPEMISMATCH for a bad type, ZU_E_NOTAVAILABLE for an object that is no type.
int32_t ReadDeclaredType(const Zu_Variant& typeValue, uint32_t flags, DeclaredType& out)
{
    const Zu_Variant& t = typeValue.Deref();
    if (t.GetType() == ZU_VT_OBJECT && t.ToObject()) {
        Zu_Object* object = t.ToObject();
        if (object->IsInstanceOf("ClassObjectBase")) {
            out.cls = static_cast<Zu_ClassObjectBase*>(object);
            out.nibble = ZU_DECLTYPE_OBJECT;
            return 0;
        }
        Zu_JFunctionObject* ctor = Zu_JFunctionObject::AsJFunctionObject(object);
        if (!ctor)
            return ZU_E_NOTAVAILABLE;
        const char* name = static_cast<const char*>(ctor->GetFunctionName());
        name = name ? name : "";
        if (strcmp(name, "Boolean") == 0) {
            out.initial.AssignBoolean(0);
            out.nibble = ZU_DECLTYPE_PRIMITIVE;
        } else if (strcmp(name, "Number") == 0) {
            out.initial.AssignInt32(0);
            out.nibble = ZU_DECLTYPE_NUMBER;
        } else if (strcmp(name, "Object") == 0) {
            out.initial.AssignNull();
            out.nibble = ZU_DECLTYPE_OBJECT;
        } else if (strcmp(name, "String") == 0) {
            out.initial.AssignString(Zu_XString(""));
            out.nibble = ZU_DECLTYPE_PRIMITIVE;
        } else if (strcmp(name, "Function") == 0) {
            out.initial.AssignNull();
            out.nibble = ZU_DECLTYPE_FUNCTION;
        } else {
            return ZU_E_TYPEMISMATCH;
        }
        return 0;
    }
    if (!(flags & ZU_REF_TYPESAMPLE) || (t.GetAttribute() & 0xF0) != ZU_DECLTYPE_PRIMITIVE)
        return ZU_E_TYPEMISMATCH;
    TakeValue(out.initial, t);
    out.nibble = ZU_DECLTYPE_PRIMITIVE;
    return 0;
}

namespace {

// target := value with declared type nibble and class id; target's member flags stay.
void SetTyped(Zu_Variant& target, const Zu_Variant& value, uint8_t nibble, uint32_t classId)
{
    const uint8_t low = target.GetAttribute() & 0x0F;
    target.Reset();
    target.SetValue(value.Deref());
    target.SetAttribute(uint8_t(low | (nibble & 0xF0)));
    target.SetDeclaredClass(classId);
}

}  // namespace

// True when object is an instance of cls: by class names along the object's class chain for a
// script class or script instance, else by the object's derived-from test.
bool InstanceOfClass(Zu_Object* object, const Zu_ClassObjectBase* cls)
{
    const char* want = static_cast<const char*>(cls->GetClassName());
    if (!want)
        return false;
    if (cls->IsInstanceOf("UserClassObject") || object->IsInstanceOf("UserInstanceObject")) {
        int guard = 0;
        for (Zu_Object* part = object; part && guard < 256; part = part->GetSuperObject(), ++guard) {
            for (const Zu_ClassObjectBase* c = part->GetClassObjectBase(); c && guard < 256;
                 c = c->GetBaseClassObject(), ++guard) {
                const char* have = static_cast<const char*>(c->GetClassName());
                if (have && strcmp(have, want) == 0)
                    return true;
            }
        }
        return false;
    }
    return object->IsInstanceOf(want) != 0;
}

// Gives variable v the declared type: declare (the table's initial value) or keep its value and
// convert it. A class type makes an EMPTY or NULL variable a null of the class and requires an
// OBJECT variable to be an instance. 0 or the refusal's code.
int32_t ApplyDeclaredType(Zu_Variant& v, const DeclaredType& type, bool keep)
{
    if (type.cls) {
        const uint8_t t = v.GetType();
        if (t == ZU_VT_EMPTY || t == ZU_VT_NULL || (t == ZU_VT_OBJECT && !v.ToObject())) {
            Zu_Variant none;
            none.AssignNull();
            SetTyped(v, none, ZU_DECLTYPE_OBJECT, type.cls->GetClassId());
            v.SetNULL();
            return 0;
        }
        if (t != ZU_VT_OBJECT || !InstanceOfClass(v.ToObject(), type.cls))
            return ZU_E_TYPEMISMATCH;
        Zu_Variant copy;
        TakeValue(copy, v);
        SetTyped(v, copy, ZU_DECLTYPE_OBJECT, type.cls->GetClassId());
        return 0;
    }
    if (!keep) {
        SetTyped(v, type.initial, type.nibble, 0);
        return 0;
    }
    Zu_Variant current;
    TakeValue(current, v);
    const uint8_t t = current.GetType();
    if (type.nibble == ZU_DECLTYPE_PRIMITIVE) {
        // Converted to the declared primitive type: the table's value takes the current one.
        Zu_Variant converted;
        SetTyped(converted, type.initial, type.nibble, 0);
        if (t != ZU_VT_EMPTY && t != ZU_VT_NULL) {
            if (int32_t st = CoerceToDeclaredType(converted, current); st != 0)
                return st;
        }
        SetTyped(v, converted, type.nibble, 0);
        return 0;
    }
    Zu_Variant typed;
    SetTyped(typed, Zu_Variant::_ZuNullVariant, type.nibble, 0);
    if (int32_t st = CoerceToDeclaredType(typed, current); st != 0)
        return st;
    SetTyped(v, typed, type.nibble, 0);
    return 0;
}

// ZUEXPR_RV_CLASS in the class pass: the class object registered under the name starts
// receiving its body.
StepOutcome ScriptRun::ClassDeclaration(const Zu_ExprOp& op)
{
    const Zu_XString& name = op.op_val.m_val.strVal;
    Zu_Variant held;
    if (context->GetVariable(name, held, 0) != 0)
        return Leave(ZU_E_NOTAVAILABLE);
    if (!HoldsObject(held))
        return Leave(ZU_E_NOTOBJECT);
    Zu_Object* object = held.Deref().ToObject();
    if (object->IsInstanceOf(Zu_UserClassObject::_TypeCode())) {
        auto* cls = static_cast<Zu_UserClassObject*>(object);
        if (op.op_idx == 1)
            cls->SetClassFlags(ZU_CLASS_FINAL);
        classes.emplace_back(cls);
        mode = ZUEXPR_EXEC_CLASSBODY;
        return STEP_NEXT;
    }
    if (object->IsInstanceOf(Zu_ClassObjectBase::_TypeCode())) {
        Zu_Variant text(name);
        ZuReportScriptError(context, module, frame->m_line, ZU_E_BUILTINCLASS, TypeErrorKind(), text);
        return Leave(ZU_E_NOYIELD);
    }
    return Leave(ZU_E_NOTOBJECT);
}

// The operations of a class body: base, interfaces and members of the class being declared.
StepOutcome ScriptRun::ClassMember(const Zu_ExprOp& op, int code)
{
    Zu_Variant value;
    if (code != ZUEXPR_RV_EXTENDS && code != ZUEXPR_RV_IMPLEMENTS && op.op_idx > 0) {
        if (frame->m_sp < 1)
            return Leave(ZU_E_NOTAVAILABLE);
        if (int32_t rc = TakeTop(value); rc != 0)
            return TakeOutcome(rc);
    }
    Zu_Object* top = classes.empty() ? nullptr : classes.back().GetPtr();
    if (!top || !top->IsInstanceOf(Zu_UserClassObject::_TypeCode()))
        return Leave(ZU_E_NOTAVAILABLE);
    auto* cls = static_cast<Zu_UserClassObject*>(top);
    const Zu_XString& name = op.op_val.m_val.strVal;
    if (code == ZUEXPR_RV_IMPLEMENTS) {
        cls->AddInterfaceName(name);
        return STEP_NEXT;
    }
    if (code == ZUEXPR_RV_EXTENDS) {
        Zu_Variant base;
        Zu_RefCell cell{};
        if (ZuResolveNameValue(context, context, name, &base, &cell) <= 0 || !HoldsObject(base)) {
            base.Reset();
            if (context->GetVariable(name, base, 0) != 0)
                return Leave(ZU_E_BADDECLARATION);
        }
        Zu_Object* object = HoldsObject(base) ? base.Deref().ToObject() : nullptr;
        if (!object || !object->IsInstanceOf(Zu_ClassObjectBase::_TypeCode()))
            return Leave(ZU_E_NOTAVAILABLE);
        auto* baseClass = static_cast<Zu_ClassObjectBase*>(object);
        if (object->IsInstanceOf(Zu_UserClassObject::_TypeCode()) &&
            (static_cast<Zu_UserClassObject*>(object)->GetClassFlags() & ZU_CLASS_FINAL)) {
            Zu_Variant text(baseClass->GetClassName());
            ZuReportScriptError(context, module, frame->m_line, ZU_E_EXTENDSFINAL, TypeErrorKind(), text);
            return STEP_NEXT;
        }
        cls->SetBaseClassObject(baseClass);
        return STEP_NEXT;
    }
    Zu_JFunctionObject* fn = HoldsObject(value) ? Zu_JFunctionObject::AsJFunctionObject(value.Deref().ToObject())
                                                : nullptr;
    if (code == ZUEXPR_RV_CLASS_CTOR && fn) {
        if (cls->SetConstructor(fn) != 0)
            return Leave(ZU_E_DUPCONSTRUCTOR);
        return STEP_NEXT;
    }
    const bool isStatic = (op.op_pos & 4) != 0;
    Zu_VariableArray& table = isStatic ? cls->GetStaticMembers() : cls->GetInstanceMembers();
    Zu_Variable* existing = table.Lookup(name);
    if ((code == ZUEXPR_RV_CLASS_GET || code == ZUEXPR_RV_CLASS_SET) && fn) {
        const bool getter = code == ZUEXPR_RV_CLASS_GET;
        if (!getter)
            fn->MoveMainToSetter();
        fn->SetFunctionKind(getter ? ZU_JFUNC_GETTER : ZU_JFUNC_SETTER);
        Zu_JFunctionObject* other =
            existing && HoldsObject(existing->m_value)
                ? Zu_JFunctionObject::AsJFunctionObject(existing->m_value.Deref().ToObject())
                : nullptr;
        const int want = getter ? ZU_JFUNC_SETTER : ZU_JFUNC_GETTER;
        if (other && other->GetFunctionKind() == want) {
            const bool fits = getter ? fn->GetMainParams().GetCount() + 1 == other->GetSetterParams().GetCount()
                                     : fn->GetSetterParams().GetCount() == other->GetMainParams().GetCount() + 1;
            if (!fits) {
                Zu_Variant text(name);
                ZuReportScriptError(context, module, frame->m_line, ZU_E_ACCESSORPARAMS,
                                    TypeErrorKind(), text);
                status = ZU_E_ACCESSORPARAMS;
                return STEP_FAIL;
            }
            other->MergeAccessor(*fn);
            return STEP_NEXT;
        }
    }
    if (existing)
        return STEP_NEXT;  // the first definition stays
    const int attrs = code == ZUEXPR_RV_CLASS_VAR ? 0x03 : code == ZUEXPR_RV_CLASS_CONST ? 0x07 : 0x0B;
    if (isStatic && fn) {
        fn->SetParentObject(cls);  // its code runs as the class's (access to its members)
        fn->SetClassCode(true);
    }
    if (isStatic) {
        if (cls->AddVariable(name, value, attrs) != 0)
            return Leave(ZU_E_NOTAVAILABLE);
    } else {
        if (table.SetValue(name, value.Deref()) < 0)
            return Leave(ZU_E_NOTAVAILABLE);
        table.Lookup(name)->m_value.SetAttribute(uint8_t(attrs));
    }
    if ((op.op_pos & 3) == 3)
        cls->SetAccessLevel(name, ZU_ACCESS_PRIVATE);
    else if (op.op_pos & 1)
        cls->SetAccessLevel(name, ZU_ACCESS_PROTECTED);
    return STEP_NEXT;
}

// The scopes that join a function made now to base: one per with statement around it,
// then, given a name, the scope of the function's own name (its value still EMPTY). One
// reference for the caller; null without memory.
Zu_ScriptScope* ScriptRun::JoinedScope(Zu_ScriptScope* base, const Zu_XString* name)
{
    Zu_ScriptScope* scope = base;
    if (scope)
        scope->AddRef();
    for (Zu_Object* object : frame->m_scopes) {
        Zu_ScriptScope* joined = Zu_ScriptScope::NewWithObjectScope(object, scope);
        if (scope)
            scope->Release();
        if (!(scope = joined))
            return nullptr;
    }
    if (name) {
        Zu_ScriptScope* joined = Zu_ScriptScope::NewOwnNameScope(*name, scope);
        if (scope)
            scope->Release();
        scope = joined;
    }
    return scope;
}

// The value of `var name = value` inside with statements: stored into the innermost with
// object that has the name (STEP_NEXT, or STEP_FAIL after a report); STEP_LEAVE with status
// 0 when none has it.
StepOutcome ScriptRun::StoreInWithScope(const Zu_XString& name, const Zu_Variant& value)
{
    Zu_Variant* const values = frame->m_values;
    Zu_RefCell* const cells = frame->m_cells;
    const int32_t k = frame->m_sp;
    for (size_t i = frame->m_scopes.size(); i-- > 0;) {
        const int r = ZuResolveNameValue(context, frame->m_scopes[i], name, &values[k], &cells[k]);
        if (r <= 0) {
            frame->ClearSlot(k);
            continue;
        }
        frame->m_sp = k + 1;
        int32_t tsp = k;
        const int32_t st = ZuAccessPropertyValue(context, values, cells, &tsp, value);
        frame->PopTo(k);
        if (st == 0)
            return STEP_NEXT;
        ZuReportScriptErrorV(context, module, frame->m_line, st, KindText(2));
        status = st;
        return STEP_FAIL;
    }
    status = 0;
    return STEP_LEAVE;
}

}  // namespace zu_interp
