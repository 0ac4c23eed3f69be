// Zu_JArgumentsObject: the `arguments` object of a running script function: index names alias
// the caller's argument values in place; "length" and "callee" are native properties.
#pragma once

#include <cstdint>

#include "ScriptLib/builtins/Zu_JObjectObject.h"
#include "ScriptLib/run/Zu_ScriptModule.h"
#include "foundation/Zu_XString.h"
#include "object/Zu_ObjectMap.h"
#include "platform/Zu_Platform.h"
#include "value/Zu_Variant.h"

class Zu_JFunctionObject;

// Invariants: the argument array and the callee are plain links owned by the running call; both
// are null and the count 0 outside a call (the activation record clears them when it is reset,
// so a script that kept the object sees no index names afterwards). The prototype link stays
// null. Index names are names whose ToIntDouble is finite and in [0, count); every other name,
// including an index outside the call's range, is an ordinary own member.
class ZU_API Zu_JArgumentsObject : public Zu_JObjectObject {
public:
    Zu_JArgumentsObject() noexcept;
    // Bound at once to a call (see SetCallArguments).
    Zu_JArgumentsObject(Zu_Variant* args, int32_t count, Zu_JFunctionObject* callee) noexcept;
    ~Zu_JArgumentsObject() override;
    Zu_JArgumentsObject(const Zu_JArgumentsObject&) = delete;
    Zu_JArgumentsObject& operator=(const Zu_JArgumentsObject&) = delete;

    static const char* _TypeName() noexcept;  // "JArgumentsObject"
    static ZuTypeCode _TypeCode() noexcept;
    // The object itself when it is an arguments object (type test by code), else null.
    static Zu_JArgumentsObject* AsJArgumentsObject(const Zu_Object* object) noexcept;

    // ---- the call (the interpreter's activation sets and clears these) ----
    // Binds the object to a call: args is the caller's array (not owned; writes through index
    // names replace its values), count the number passed, callee the running function. A null
    // array or a negative count binds no arguments.
    void SetCallArguments(Zu_Variant* args, int32_t count, Zu_JFunctionObject* callee) noexcept;
    // Back to the state outside a call: no arguments, count 0, callee null. Own members stay.
    void ClearCallArguments() noexcept;
    // Indexes below count stand for the running body's parameter variables (slots 0..count-1
    // of locals, not owned), so that a parameter and its index name are one value. Cleared
    // with the call's arguments.
    void SetParameterSlots(Zu_ScriptLocalTable* locals, int32_t count) noexcept
    {
        m_params = locals;
        m_paramCount = locals ? count : 0;
    }
    Zu_Variant* GetArguments() const noexcept { return m_args; }
    int32_t GetArgumentCount() const noexcept { return m_count; }
    Zu_JFunctionObject* GetCallee() const noexcept { return m_callee; }
    // The index name stands for: 0..count-1, or -1 when name is no index name of this call.
    int32_t IndexOfName(const Zu_XString& name) const noexcept;
    // The value at index (a parameter's variable, else the caller's value; a BYREF slot is not
    // followed), or null outside [0, count).
    Zu_Variant* GetArgumentAt(int32_t index) const noexcept;

    // ---- overrides ----
    const char* GetTypeName() const override;
    int IsInstanceOf(ZuTypeCode typeCode) const override;
    int IsInstanceOf(const char* typeName) const override;
    // Own members and the properties first (as a script object); then an index name gives 1 with
    // holder := reference to the caller's value; -1 otherwise.
    int GetObjectByName(const Zu_XString& name, Zu_Variant* holder, _InvokeFuncInfo& info,
                        ZU_OBJECT_RELATION relation) const override;
    // Own members first; then an index name gives a copy of (or, byRef non-zero, a reference to)
    // the caller's value. -1 otherwise.
    int32_t GetVariable(const Zu_XString& name, Zu_Variant& out, int byRef) const override;
    // An index name replaces the caller's value; any other name makes or overwrites an own member
    // (attribute byte 0). 0, or -1 when the member table refuses the name.
    int32_t SetVariable(const Zu_XString& name, const Zu_Variant& value) override;
    // SetVariable(name, EMPTY): nothing is removed, the count stays.
    int32_t DelVariable(const Zu_XString& name) override;

    ZU_DECLARE_PROP_MAP()

    // ---- script members ----
    int32_t prop_length(Zu_Variant& out);  // the count, INT32
    int32_t prop_callee(Zu_Variant& out);  // the callee (not an owned child), NULL outside a call
    int32_t prop_ignore(const Zu_Variant& value);  // writes are accepted and ignored

private:
    Zu_Variant* m_args;            // the caller's array; not owned
    int32_t m_count;
    Zu_JFunctionObject* m_callee;  // not counted
    Zu_ScriptLocalTable* m_params = nullptr;  // not owned
    int32_t m_paramCount = 0;
};
