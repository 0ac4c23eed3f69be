// Zu_FunctionObject: a holder of one callback, a native member function of a target taking one
// or two objects or a script function, called with the result rules of events; its class object.
#pragma once

#include <cstdint>

#include "foundation/Zu_XString.h"
#include "object/Zu_ClassObject.h"
#include "object/Zu_Object.h"
#include "object/Zu_ObjectMap.h"
#include "object/Zu_TypeIdentity.h"
#include "platform/Zu_Platform.h"

class Zu_ScriptFunction;

typedef int32_t (Zu_Object::*ZuCallbackFuncA1)(Zu_Object* object);
typedef int32_t (Zu_Object::*ZuCallbackFuncA2)(Zu_Object* object1, Zu_Object* object2);

// The callback. The target is not counted (it is often the holder's owner); a script function is,
// for as long as the record holds it.
class ZU_API Zu_FunctionHandler {
public:
    ZU_POOL_NEW_DELETE

    static constexpr int32_t kMemberA1 = 1;
    static constexpr int32_t kMemberA2 = 2;
    static constexpr int32_t kScript = 3;

    static const Zu_FunctionHandler _ZuNullHandler;

    Zu_FunctionHandler() noexcept = default;
    Zu_FunctionHandler(Zu_Object* target, ZuCallbackFuncA1 member) noexcept;
    Zu_FunctionHandler(Zu_Object* target, ZuCallbackFuncA2 member) noexcept;
    Zu_FunctionHandler(Zu_Object* target, Zu_ScriptFunction* function) noexcept;
    Zu_FunctionHandler(const Zu_FunctionHandler&) = delete;
    Zu_FunctionHandler& operator=(const Zu_FunctionHandler&) = delete;
    ~Zu_FunctionHandler();

    int32_t GetKind() const noexcept { return m_kind; }
    Zu_Object* GetTarget() const noexcept { return m_target; }
    ZuCallbackFuncA1 GetMemberA1() const noexcept { return m_memberA1; }
    ZuCallbackFuncA2 GetMemberA2() const noexcept { return m_memberA2; }
    Zu_ScriptFunction* GetFunction() const noexcept { return m_function; }
    // A target and a handler of its kind.
    bool IsCallable() const noexcept;

private:
    int32_t m_kind = 0;
    Zu_Object* m_target = nullptr;
    ZuCallbackFuncA1 m_memberA1 = nullptr;
    ZuCallbackFuncA2 m_memberA2 = nullptr;
    Zu_ScriptFunction* m_function = nullptr;
};

// Result rules of every call: stop non-zero starts at 1, else 0. No callback, or one of a kind
// the call does not take, gives -1 (CallMethod_A1/_A2 give the start for a native kind of the
// other arity). A native result r: with stop, 0 gives -1 and anything else 1; without, r unless
// it is 0 or -2 (then 0). A script status s and value v: s non-zero clears the thread's last
// error; with stop, a v that is not EMPTY and false gives -1, anything else 1; without, v as an
// integer when s is 0, 0 when s is -2, else s. The holder (when counted) and the function are
// held while the callback runs, so it may clear or replace the holder's callback.
class ZU_API Zu_FunctionObject : public Zu_Object {
    ZU_DECLARE_TYPE_IDENTITY()
    ZU_DECLARE_METHOD_MAP()
    ZU_DECLARE_CLASS_OBJECT_LINK()

public:
    // Its instances have no properties of their own: the property map is the root's.
    class Zu_FunctionObjectClassObject;

    Zu_FunctionObject() noexcept = default;
    Zu_FunctionObject(const Zu_FunctionObject&) = delete;
    Zu_FunctionObject& operator=(const Zu_FunctionObject&) = delete;
    ~Zu_FunctionObject() override;

    // The empty text when unset.
    const char* GetName() const override;
    void SetName(const char* name) override;

    // Installing: the current callback goes first. A null target or handler leaves the holder
    // empty and gives -1; else 0.
    int32_t SetScriptHandler(Zu_Object* target, Zu_ScriptFunction* function);
    int32_t SetMemberHandler(Zu_Object* target, ZuCallbackFuncA1 member);
    int32_t SetMemberHandler(Zu_Object* target, ZuCallbackFuncA2 member);
    void ClearHandler();
    const Zu_FunctionHandler* GetHandler() const noexcept { return m_handler; }

    // Kind 1 only: the target's member function with object.
    int32_t CallMemberHandler_A1(Zu_Object* object, int stop) const;
    // Kind 2 only.
    int32_t CallMemberHandler_A2(Zu_Object* object1, Zu_Object* object2, int stop) const;
    // Kind 3 only: the function with the target as context and thisObject as this.
    int32_t InvokeScriptHandler_A1(Zu_Object* thisObject, Zu_Object* object, int stop);
    int32_t InvokeScriptHandler_A2(Zu_Object* thisObject, Zu_Object* object1, Zu_Object* object2,
                                   int stop);
    // Kind 1 (A1) or 2 (A2) natively, kind 3 with the target as context and this.
    int32_t CallMethod_A1(Zu_Object* object, int stop) const;
    int32_t CallMethod_A2(Zu_Object* object1, Zu_Object* object2, int stop) const;

    // ---- script members ----
    int32_t method_callMethod(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_setHandler(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_clearHandler(const Zu_Variant* args, int count, Zu_Variant& result);

private:
    int32_t CallScript(Zu_Object* thisObject, Zu_Object* object1, Zu_Object* object2, int argCount,
                       int stop) const;
    int32_t Install(Zu_FunctionHandler* handler);

    Zu_FunctionHandler* m_handler = nullptr;  // owned
    Zu_XString m_name;
};

class ZU_API Zu_FunctionObject::Zu_FunctionObjectClassObject
    : public Zu_NativeClassObjectT<Zu_FunctionObjectClassObject, Zu_FunctionObject> {
    ZU_DECLARE_CLASS_OBJECT_IDENTITY()

public:
    // Named "Zu_FunctionObject".
    Zu_FunctionObjectClassObject();
};

// A type name the library exports without building objects of the class.
struct ZU_API Zu_FunctionObjectArrayObject {
    static const char* _TypeName() noexcept;  // "FunctionObjectArray"
    static ZuTypeCode _TypeCode() noexcept;
};
