// Zu_ScriptFunction: what the object model needs of the script engine's function object
// (type name "JFunctionObject"): a call with context, this object and arguments.
#pragma once

#include <cstdint>

#include "object/Zu_Object.h"
#include "platform/Zu_Platform.h"

class Zu_Variant;

// The script function object derives from this and owns the type name "JFunctionObject", so that
// its type code is this class's. Handlers of events and callbacks are such objects; their parent
// object (GetParentObject) is the target and context of the call.
class ZU_API Zu_ScriptFunction : public Zu_Object {
public:
    static const char* _TypeName() noexcept;  // "JFunctionObject"
    static ZuTypeCode _TypeCode() noexcept;

    const char* GetTypeName() const override;
    int IsInstanceOf(ZuTypeCode typeCode) const override;
    int IsInstanceOf(const char* typeName) const override;

    using Zu_Object::CallMethod;
    // Runs the function with thisObject (its own bound object when null) and the arguments;
    // context resolves names and receives error reports; callers of the object model pass a null
    // caller. 0 with the return value in result (EMPTY when it returns nothing), or a status.
    virtual int32_t CallMethod(Zu_Object* context, Zu_Object* thisObject, Zu_Object* caller,
                               const Zu_Variant* args, int count, Zu_Variant& result) = 0;

    // The function object that object is, or null: tested by the type code, so an object that
    // merely reports the name "JFunctionObject" is not taken for one.
    static Zu_ScriptFunction* AsScriptFunction(const Zu_Object* object) noexcept;
};
