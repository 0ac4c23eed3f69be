// Zu_FunctionObject: the callback record, the holder's calls and script members, its class
// object.
#include "object/Zu_FunctionObject.h"

#include "foundation/Zu_Status.h"
#include "object/Zu_LastError.h"
#include "object/Zu_ObjectPtr.h"
#include "object/Zu_ScriptFunction.h"
#include "value/Zu_Variant.h"

// Keeps at most one callback record and turns what the callback returns into one integer result.
// The three setters build a record and pass it to Install, which empties the holder before it
// accepts the new one. Calls first check the record and its kind, then run the native member and
// map its result through NativeResult, or go through CallScript. The script members are thin
// wrappers over the same setters and calls, so both routes share m_handler.
static const char s_typeNameFunctionObject[] = "Zu_FunctionObject";
static const char s_typeNameFunctionObjectClass[] = "Zu_FunctionObjectClassObject";
static const char s_typeNameFunctionObjectArray[] = "FunctionObjectArray";

ZU_IMPLEMENT_TYPE_IDENTITY(Zu_FunctionObject, Zu_Object, s_typeNameFunctionObject)
ZU_IMPLEMENT_CLASS_OBJECT_IDENTITY(Zu_FunctionObject::Zu_FunctionObjectClassObject,
                                   s_typeNameFunctionObjectClass)

Zu_FunctionObject::Zu_FunctionObjectClassObject::Zu_FunctionObjectClassObject()
    : Zu_NativeClassObjectT(s_typeNameFunctionObject)
{
}

const char* Zu_FunctionObjectArrayObject::_TypeName() noexcept { return s_typeNameFunctionObjectArray; }
ZuTypeCode Zu_FunctionObjectArrayObject::_TypeCode() noexcept
{
    // The address of the name array is the code, not its text, so the array must stay a single
    // static object.
    return reinterpret_cast<ZuTypeCode>(s_typeNameFunctionObjectArray);
}

// ---- Zu_FunctionHandler ----

const Zu_FunctionHandler Zu_FunctionHandler::_ZuNullHandler;

Zu_FunctionHandler::Zu_FunctionHandler(Zu_Object* target, ZuCallbackFuncA1 member) noexcept
    : m_kind(kMemberA1), m_target(target), m_memberA1(member)
{
}

Zu_FunctionHandler::Zu_FunctionHandler(Zu_Object* target, ZuCallbackFuncA2 member) noexcept
    : m_kind(kMemberA2), m_target(target), m_memberA2(member)
{
}

Zu_FunctionHandler::Zu_FunctionHandler(Zu_Object* target, Zu_ScriptFunction* function) noexcept
    : m_kind(kScript), m_target(target), m_function(function)
{
    // This reference belongs to the record and is given back by the destructor. A null function is
    // accepted here and refused later by IsCallable.
    if (function)
        function->AddRef();
}

Zu_FunctionHandler::~Zu_FunctionHandler()
{
    if (Zu_ScriptFunction* function = m_function) {
        // Cleared before Release, so code that runs during the release finds no function in this
        // record.
        m_function = nullptr;
        function->Release();
    }
}

// A default record has no target and kind 0, so it is not callable.
bool Zu_FunctionHandler::IsCallable() const noexcept
{
    if (!m_target)
        return false;
    switch (m_kind) {
    case kMemberA1: return m_memberA1 != nullptr;
    case kMemberA2: return m_memberA2 != nullptr;
    case kScript: return m_function != nullptr;
    default: return false;
    }
}

// ---- installing ----

Zu_FunctionObject::~Zu_FunctionObject() { ClearHandler(); }

const char* Zu_FunctionObject::GetName() const
{
    const char* name = m_name;
    return name ? name : "";
}

void Zu_FunctionObject::SetName(const char* name) { m_name.Set(name, -1); }

void Zu_FunctionObject::ClearHandler()
{
    Zu_FunctionHandler* old = m_handler;
    m_handler = nullptr;  // cleared first: releasing the function may call back in
    // Deleting null does nothing, so an empty holder needs no check here or in the callers.
    delete old;
}

// Takes ownership of handler whatever the outcome: a refused record is deleted, which also returns
// its function reference. The previous callback is gone even when the new one is refused.
int32_t Zu_FunctionObject::Install(Zu_FunctionHandler* handler)
{
    ClearHandler();
    if (!handler)
        return ZU_E_FAIL;
    if (!handler->IsCallable()) {
        delete handler;
        return ZU_E_FAIL;
    }
    m_handler = handler;
    return 0;
}

int32_t Zu_FunctionObject::SetScriptHandler(Zu_Object* target, Zu_ScriptFunction* function)
{
    // The new record counts the function before Install releases the old one, so installing the
    // same function again never drops its last reference.
    return Install(new Zu_FunctionHandler(target, function));
}

int32_t Zu_FunctionObject::SetMemberHandler(Zu_Object* target, ZuCallbackFuncA1 member)
{
    return Install(new Zu_FunctionHandler(target, member));
}

int32_t Zu_FunctionObject::SetMemberHandler(Zu_Object* target, ZuCallbackFuncA2 member)
{
    return Install(new Zu_FunctionHandler(target, member));
}

// ---- calls ----

namespace {

// For example, r = 5 gives 1 with stop and 5 without; r = 0 gives -1 and 0; r = -2 gives 1 and 0.
int32_t NativeResult(int32_t r, int stop)
{
    if (stop)
        return r == 0 ? -1 : 1;
    return r == 0 || r == -2 ? 0 : r;
}

}  // namespace

int32_t Zu_FunctionObject::CallScript(Zu_Object* thisObject, Zu_Object* object1, Zu_Object* object2,
                                      int argCount, int stop) const
{
    // The callback may clear or replace this record, or drop the holder: both stay until it ends.
    Zu_ObjectPtr holdSelf(GetRefCount() > 0 ? const_cast<Zu_FunctionObject*>(this) : nullptr);
    // The caller has already checked for a callable script record. Function and target are copied
    // out now because the callback may delete m_handler; after the call only locals are used.
    Zu_ScriptFunction* function = m_handler->GetFunction();
    Zu_ObjectPtr holdFunction(function);
    Zu_Object* target = m_handler->GetTarget();
    // Both slots are filled, but argCount tells the function how many to take; the one-object
    // calls pass null for the second.
    Zu_Variant args[2];
    args[0].SetObjectValue(object1, 0);
    args[1].SetObjectValue(object2, 0);
    Zu_Variant value;
    const int32_t st = function->CallMethod(target, thisObject, nullptr, args, argCount, value);
    if (st != 0)
        ZuSetLastManagedError(0, Zu_Variant::_ZuNullVariant);
    // A script returning false gives -1, while one that returns nothing, or fails with any status,
    // gives 1.
    if (stop)
        return st == 0 && value.Deref().GetType() != ZU_VT_EMPTY && !value.ToBoolean() ? -1 : 1;
    // The script's own value passes through unmapped; unlike a native result, only a status of -2
    // is turned into 0.
    if (st == 0)
        return value.ToInt32();
    return st == -2 ? 0 : st;
}

int32_t Zu_FunctionObject::CallMemberHandler_A1(Zu_Object* object, int stop) const
{
    // Only the member pointer matching the kind is set, so the kind must be checked before it is
    // used.
    if (!m_handler || !m_handler->IsCallable() || m_handler->GetKind() != Zu_FunctionHandler::kMemberA1)
        return -1;
    // No hold is taken as in CallScript, since nothing of the holder is read once the member
    // returns.
    return NativeResult((m_handler->GetTarget()->*m_handler->GetMemberA1())(object), stop);
}

int32_t Zu_FunctionObject::CallMemberHandler_A2(Zu_Object* object1, Zu_Object* object2, int stop) const
{
    if (!m_handler || !m_handler->IsCallable() || m_handler->GetKind() != Zu_FunctionHandler::kMemberA2)
        return -1;
    return NativeResult((m_handler->GetTarget()->*m_handler->GetMemberA2())(object1, object2), stop);
}

int32_t Zu_FunctionObject::InvokeScriptHandler_A1(Zu_Object* thisObject, Zu_Object* object, int stop)
{
    if (!m_handler || !m_handler->IsCallable() || m_handler->GetKind() != Zu_FunctionHandler::kScript)
        return -1;
    return CallScript(thisObject, object, nullptr, 1, stop);
}

int32_t Zu_FunctionObject::InvokeScriptHandler_A2(Zu_Object* thisObject, Zu_Object* object1,
                                                  Zu_Object* object2, int stop)
{
    if (!m_handler || !m_handler->IsCallable() || m_handler->GetKind() != Zu_FunctionHandler::kScript)
        return -1;
    return CallScript(thisObject, object1, object2, 2, stop);
}

int32_t Zu_FunctionObject::CallMethod_A1(Zu_Object* object, int stop) const
{
    // With stop set, -1 can mean either that nothing callable is installed or that the callback
    // returned 0 or false.
    if (!m_handler || !m_handler->IsCallable())
        return -1;
    switch (m_handler->GetKind()) {
    case Zu_FunctionHandler::kMemberA1: return CallMemberHandler_A1(object, stop);
    case Zu_FunctionHandler::kScript: return CallScript(m_handler->GetTarget(), object, nullptr, 1, stop);
    // The two-object member is not called.
    default: return stop ? 1 : 0;
    }
}

int32_t Zu_FunctionObject::CallMethod_A2(Zu_Object* object1, Zu_Object* object2, int stop) const
{
    if (!m_handler || !m_handler->IsCallable())
        return -1;
    switch (m_handler->GetKind()) {
    case Zu_FunctionHandler::kMemberA2: return CallMemberHandler_A2(object1, object2, stop);
    case Zu_FunctionHandler::kScript:
        return CallScript(m_handler->GetTarget(), object1, object2, 2, stop);
    default: return stop ? 1 : 0;
    }
}

// ---- script members ----

namespace {

using Self = Zu_FunctionObject;

// The table stands outside the class, so the handlers it points to must be public. Ids are written
// out, so the order of rows does not set them.
const _MAP_OBJMETHOD_INFO s_methodRows[] = {
    //             name            id  argc  handler                     usage
    ZU_METHOD_ROW("callMethod",    1,  2,    &Self::method_callMethod,   "callMethod(obj, bStop)\ncallMethod(obj1, obj2, bStop)"),
    ZU_METHOD_ROW("setHandler",    3,  1,    &Self::method_setHandler,   "setHandler(funcObj)"),
    ZU_METHOD_ROW("clearHandler",  4,  1,    &Self::method_clearHandler, "clearHandler()"),
    ZU_MAP_END};

}  // namespace

ZU_IMPLEMENT_METHOD_MAP(Zu_FunctionObject, Zu_Object, s_methodRows)

int32_t Zu_FunctionObject::method_callMethod(const Zu_Variant* args, int count, Zu_Variant& result)
{
    // The count picks the form, and the last argument is the stop flag. Any other count calls
    // nothing and leaves result untouched.
    if (count == 2)
        result.Set(CallMethod_A1(args[0].ToObject(), args[1].ToBoolean()));
    else if (count == 3)
        result.Set(CallMethod_A2(args[0].ToObject(), args[1].ToObject(), args[2].ToBoolean()));
    // The callback's outcome travels in result, so even -1 there is not reported as a failed
    // script call.
    return 0;
}

int32_t Zu_FunctionObject::method_setHandler(const Zu_Variant* args, int count, Zu_Variant& result)
{
    // Set beforehand, so an argument that yields no function leaves -1 with status 0 and keeps the
    // current callback.
    result.Set(int32_t(-1));
    if (count < 1)
        return ZU_E_FAIL;
    Zu_ScriptFunction* function = Zu_ScriptFunction::AsScriptFunction(args[0].ToObject());
    // The function's parent becomes the target. Without a parent Install refuses the record, and
    // the previous callback is already cleared.
    if (function)
        result.Set(SetScriptHandler(function->GetParentObject(), function));
    return 0;
}

int32_t Zu_FunctionObject::method_clearHandler(const Zu_Variant*, int, Zu_Variant&)
{
    ClearHandler();
    return 0;
}
