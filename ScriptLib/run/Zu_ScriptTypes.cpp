// Zu_ScriptTypes: declared-type coercion of typed script variables and boxing of primitives.
#include "ScriptLib/run/Zu_ScriptTypes.h"

#include "ScriptLib/builtins/Zu_JBooleanObject.h"
#include "ScriptLib/builtins/Zu_JErrorObject.h"
#include "ScriptLib/builtins/Zu_JNumberObject.h"
#include "ScriptLib/builtins/Zu_JStringObject.h"
#include "ScriptLib/run/Zu_ScriptModule.h"
#include "object/Zu_ObjectPtr.h"

#include <cmath>
#include <cstring>

#include "ScriptLib/builtins/Zu_JFunctionObject.h"
#include "foundation/Zu_Status.h"
#include "object/Zu_ClassObject.h"
#include "value/Zu_Decimal.h"

namespace {

// The object a variant holds (OBJECT, ARRAY, DECIMAL, DATE), or null.
Zu_Object* HeldObject(const Zu_Variant& v)
{
    return (v.GetType() & ZU_VT_COUNTED_OBJECT) ? v.m_val.objVal : nullptr;
}

bool IsNullObject(const Zu_Variant& v)
{
    return v.GetType() == ZU_VT_NULL || (v.GetType() == ZU_VT_OBJECT && !v.m_val.objVal);
}

// True when object's class, or one of its base classes, has the declared class's name.
bool OfDeclaredClass(Zu_Object* object, const Zu_ClassObjectBase* declared)
{
    const char* want = static_cast<const char*>(declared->GetClassName());
    int guard = 0;
    for (const Zu_ClassObjectBase* c = object->GetClassObjectBase(); c && guard < 256;
         c = c->GetBaseClassObject(), ++guard) {
        const char* have = static_cast<const char*>(c->GetClassName());
        if (have && want && strcmp(have, want) == 0)
            return true;
    }
    return false;
}

int32_t CoercePrimitive(Zu_Variant& target, const Zu_Variant& src)
{
    Zu_Object* held = HeldObject(src);
    switch (target.GetType()) {
    case ZU_VT_BOOLEAN:
        target.SetBoolean(src.GetType() == ZU_VT_STRING ? src.m_val.strVal.GetLength() > 0
                                                        : src.ToBoolean() != 0);
        return 0;
    case ZU_VT_INT32: {
        const double d = src.ToDouble();
        if (!std::isfinite(d))
            return ZU_E_NOTFINITE;
        target.Set(src.ToInt32());
        return 0;
    }
    case ZU_VT_DOUBLE:
        if (held && !held->IsInstanceOf("Decimal") && !held->IsInstanceOf("JNumberObject"))
            return ZU_E_NOTFINITE;
        target.Set(src.ToDouble());
        return 0;
    case ZU_VT_STRING: {
        if (held && !held->IsInstanceOf("JStringObject"))
            return ZU_E_NOTFINITE;
        Zu_XString text;
        src.ToString(text);
        target.Set(text);
        return 0;
    }
    case ZU_VT_DECIMAL: {
        if (held && !held->IsInstanceOf("Decimal") && !held->IsInstanceOf("JNumberObject"))
            return ZU_E_NOTFINITE;
        Zu_Variant copy(src);
        Zu_DecimalPtr decimal = copy.ToDecimal();
        target.Set(decimal.GetPtr());
        return 0;
    }
    default:
        return ZU_E_BADDECLARATION;
    }
}

}  // namespace

int32_t CoerceToDeclaredType(Zu_Variant& targetIn, const Zu_Variant& source)
{
    if (source.GetAttribute() & 0xF0)
        return -1;
    Zu_Variant& target = targetIn.Deref();
    const Zu_Variant& src = source.Deref();
    if (&target == &src)
        return 0;
    switch (target.GetAttribute() & 0xF0) {
    case ZU_DECLTYPE_NONE:
        target.SetValue(src);
        return 0;
    case ZU_DECLTYPE_PRIMITIVE:
        return CoercePrimitive(target, src);
    case ZU_DECLTYPE_NUMBER:
        target.Set(src.ToDouble());
        return 0;
    case ZU_DECLTYPE_OBJECT: {
        if (IsNullObject(src)) {
            target.SetNULL();
            return 0;
        }
        if (src.GetType() != ZU_VT_OBJECT)
            return ZU_E_TYPEMISMATCH;
        // A stale class id resolves to no class: any object is taken.
        const uint32_t classId = target.GetDeclaredClass();
        Zu_ClassObjectBase* declared = classId ? Zu_ClassObjectBase::FromClassId(classId) : nullptr;
        if (declared && !OfDeclaredClass(src.m_val.objVal, declared))
            return ZU_E_TYPEMISMATCH;
        target.SetValue(src);
        target.SetDeclaredClass(declared ? classId : 0);
        return 0;
    }
    case ZU_DECLTYPE_FUNCTION:
        if (IsNullObject(src)) {
            target.SetNULL();
            return 0;
        }
        if (src.GetType() != ZU_VT_OBJECT || !Zu_JFunctionObject::AsJFunctionObject(src.m_val.objVal))
            return ZU_E_TYPEMISMATCH;
        target.SetValue(src);
        return 0;
    default:
        return 0;  // an unknown declared type stores nothing
    }
}

int ZuBoxPrimitiveValue(Zu_Object* context, Zu_Variant& value, const Zu_XString& name)
{
    (void)name;
    const Zu_Variant& v = value.Deref();
    switch (v.GetType()) {
    case ZU_VT_OBJECT:
    case ZU_VT_ARRAY:
        return v.m_val.objVal && v.m_val.objVal->GetRefCount() == 1 ? 1 : 0;
    case ZU_VT_BOOLEAN:
    case ZU_VT_INT32:
    case ZU_VT_DOUBLE:
    case ZU_VT_DECIMAL:
    case ZU_VT_STRING:
        break;
    default:
        return 0;
    }
    Zu_Object* global = context ? context->GetGlobalObject() : nullptr;
    if (!global)
        return 0;
    // Made once: a member of a primitive is a hot path.
    static const Zu_XString kBoolean("Boolean"), kString("String"), kNumber("Number");
    const Zu_XString& ctorName = v.GetType() == ZU_VT_BOOLEAN  ? kBoolean
                                 : v.GetType() == ZU_VT_STRING ? kString
                                                               : kNumber;
    Zu_Variant ctor;
    if (global->GetVariable(ctorName, ctor, 0) < 0 || !HeldObject(ctor.Deref()))
        return 0;
    Zu_JObjectObject* wrapper;
    switch (v.GetType()) {
    case ZU_VT_BOOLEAN:
        wrapper = new Zu_JBooleanObject(v.ToBoolean() ? 1 : 0);
        break;
    case ZU_VT_STRING:
        wrapper = new Zu_JStringObject(v.m_val.strVal);
        break;
    default:
        wrapper = new Zu_JNumberObject(v);
        break;
    }
    if (!wrapper)
        return 0;
    Zu_ObjectPtr keep(wrapper);
    wrapper->SetPrototypeFromConstructor(HeldObject(ctor.Deref()));
    value.SetObjectValue(wrapper, 0);
    value.SetAttribute(0);
    return 1;
}

Zu_JErrorObject* Zu_ScriptModule::CreateErrorObject(Zu_Object* scope, int32_t code,
                                                    const Zu_XString& name,
                                                    const Zu_XString& message)
{
    Zu_Object* global = scope ? scope->GetGlobalObject() : nullptr;
    Zu_Variant constructor;
    if (!global || global->GetVariable(Zu_XString("Error"), constructor, 0) < 0)
        return nullptr;
    Zu_JErrorObject* error = new Zu_JErrorObject();
    if (!error)
        return nullptr;
    error->SetPrototypeFromConstructor(constructor.Deref().ToObject());
    error->SetNumber(code);
    error->SetErrorName(name);
    error->SetMessage(message);
    error->SetDescription(message);
    return error;
}
