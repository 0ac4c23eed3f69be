// Zu_ScriptTypes: declared-type coercion of typed script variables and boxing of primitives.
#include "ScriptLib/run/Zu_ScriptTypes.h"

#include "ScriptLib/builtins/Zu_JBooleanObject.h"
#include "ScriptLib/builtins/Zu_JErrorObject.h"
#include "ScriptLib/builtins/Zu_JGlobalObject.h"
#include "ScriptLib/builtins/Zu_JNumberObject.h"
#include "ScriptLib/builtins/Zu_JStringObject.h"
#include "ScriptLib/run/Zu_ScriptModule.h"
#include "object/Zu_ObjectPtr.h"

#include <atomic>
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

namespace {

// Wrapper kinds: 0 Boolean, 1 String, 2 Number; -1 for no primitive.
int WrapperKind(uint8_t type) noexcept
{
    switch (type) {
    case ZU_VT_BOOLEAN:
        return 0;
    case ZU_VT_STRING:
        return 1;
    case ZU_VT_INT32:
    case ZU_VT_DOUBLE:
    case ZU_VT_DECIMAL:
        return 2;
    default:
        return -1;
    }
}

// The constructor kind of the plain objects literals make, after the wrapper kinds.
constexpr int kObjectKind = 3;

// Table positions of the wrapper constructors (and "Object") on the global object and of their
// "prototype", per kind: tried first, checked by name, so a replaced or removed member is still
// seen (only hints, so threads share them).
std::atomic<int32_t> s_ctorHints[4] = {-1, -1, -1, -1}, s_protoHints[4] = {-1, -1, -1, -1};

// The constructor of a kind's wrapper on global when it is an object, else null; keep holds it
// where the global's own member does not. With kTellsFound, found receives whether global has
// the name at all.
template <bool kTellsFound = false>
const Zu_Object* WrapperConstructor(Zu_Object* global, int kind, Zu_Variant& keep,
                                    bool* found = nullptr)
{
    // Made once: a member of a primitive and an object literal are hot paths.
    static const Zu_XString kNames[4] = {Zu_XString("Boolean"), Zu_XString("String"),
                                         Zu_XString("Number"), Zu_XString("Object")};
    const Zu_XString& ctorName = kNames[kind];
    if (!global->IsInstanceOf(Zu_JGlobalObject::_TypeCode()) ||
        !static_cast<Zu_JGlobalObject*>(global)->HasOwnNameLookup()) {
        const int32_t rc = global->GetVariable(ctorName, keep, 0);
        if constexpr (kTellsFound)
            *found = rc == 0;
        return rc < 0 ? nullptr : HeldObject(keep.Deref());
    }
    // The library's global keeps its variables as its own members: read in place.
    int32_t hint = s_ctorHints[kind].load(std::memory_order_relaxed);
    const int32_t tried = hint;
    const Zu_Variant* member = static_cast<Zu_JGlobalObject*>(global)->FindOwnMember(ctorName, hint);
    if (hint != tried)
        s_ctorHints[kind].store(hint, std::memory_order_relaxed);
    if constexpr (kTellsFound)
        *found = member != nullptr;
    return member ? HeldObject(member->Deref()) : nullptr;
}

// object's prototype := the "prototype" of ctor, a kind's constructor.
void LinkKindPrototype(Zu_JObjectObject* object, const Zu_Object* ctor, int kind)
{
    int32_t protoHint = s_protoHints[kind].load(std::memory_order_relaxed);
    const int32_t protoTried = protoHint;
    object->SetPrototypeFromConstructor(ctor, protoHint);
    if (protoHint != protoTried)
        s_protoHints[kind].store(protoHint, std::memory_order_relaxed);
}

}  // namespace

bool ZuHasWrapperConstructor(Zu_Object* context, uint8_t type)
{
    const int kind = WrapperKind(type);
    Zu_Object* global = context && kind >= 0 ? context->GetGlobalObject() : nullptr;
    Zu_Variant keep;
    return global && WrapperConstructor(global, kind, keep);
}

int ZuBoxPrimitiveValue(Zu_Object* context, Zu_Variant& value, const Zu_XString& name)
{
    (void)name;
    const Zu_Variant& v = value.Deref();
    const uint8_t type = v.GetType();
    if (type == ZU_VT_OBJECT || type == ZU_VT_ARRAY)
        return v.m_val.objVal && v.m_val.objVal->GetRefCount() == 1 ? 1 : 0;
    const int kind = WrapperKind(type);
    Zu_Object* global = context && kind >= 0 ? context->GetGlobalObject() : nullptr;
    if (!global)
        return 0;
    Zu_Variant keep;
    const Zu_Object* ctor = WrapperConstructor(global, kind, keep);
    if (!ctor)
        return 0;
    Zu_JObjectObject* wrapper;
    switch (kind) {
    case 0:
        wrapper = new Zu_JBooleanObject(v.ToBoolean() ? 1 : 0);
        break;
    case 1:
        wrapper = new Zu_JStringObject(v.m_val.strVal);
        break;
    default:
        wrapper = new Zu_JNumberObject(v);
        break;
    }
    if (!wrapper)
        return 0;
    Zu_ObjectPtr keepWrapper(wrapper);
    LinkKindPrototype(wrapper, ctor, kind);
    value.SetObjectValue(wrapper, 0);
    value.SetAttribute(0);
    return 1;
}

Zu_JObjectObject* ZuNewLiteralObject(Zu_Object* global)
{
    bool found = false;
    Zu_Variant keep;
    const Zu_Object* ctor = global ? WrapperConstructor<true>(global, kObjectKind, keep, &found) : nullptr;
    if (!found)
        return nullptr;
    auto* object = new Zu_JObjectObject();
    if (!object)
        return nullptr;
    object->AddFirstRef();
    LinkKindPrototype(object, ctor, kObjectKind);
    return object;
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
