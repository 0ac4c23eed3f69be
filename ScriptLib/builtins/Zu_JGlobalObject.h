// Zu_JGlobalObject: the script global object: undefined, NaN and Infinity, one bound function
// object per global function, and the built-in constructors with their prototypes.
#pragma once

#include <cstdint>
#include <typeinfo>

#include "ScriptLib/builtins/Zu_JObjectObject.h"
#include "foundation/Zu_XString.h"
#include "object/Zu_ObjectMap.h"
#include "platform/Zu_Platform.h"
#include "value/Zu_Variant.h"

// Invariants: the prototype link stays null; member lookups, reads and writes by name see own
// members only; CallMethod reaches the class's method map only, so a native global function
// stays callable by hosts after a script has replaced its member. Constructor and prototype
// refer to each other; the prototype is the constructor's owned child, so OnDestroy of the
// owning member table takes the cycles apart.
class ZU_API Zu_JGlobalObject : public Zu_JObjectObject {
public:
    // Builds every member; a missing constructor only ends the built-in set-up early.
    Zu_JGlobalObject();
    ~Zu_JGlobalObject() override;
    Zu_JGlobalObject(const Zu_JGlobalObject&) = delete;
    Zu_JGlobalObject& operator=(const Zu_JGlobalObject&) = delete;

    static const char* _TypeName() noexcept;  // "JGlobalObject"
    static ZuTypeCode _TypeCode() noexcept;

    const char* GetTypeName() const override;
    int IsInstanceOf(ZuTypeCode typeCode) const override;
    int IsInstanceOf(const char* typeName) const override;
    // True when GetObjectByName and GetVariable are this class's own: a name then resolves to
    // the own member of that name or to nothing, and the interpreter may read or keep the member
    // itself. A subclass keeps the lookups as they are only when it says so with
    // SetOwnNameLookup(true).
    bool HasOwnNameLookup() const noexcept
    {
        return m_ownNameLookup || &typeid(*this) == &typeid(Zu_JGlobalObject);
    }
    // Own member: holder := reference to it, 1; otherwise -1.
    int GetObjectByName(const Zu_XString& name, Zu_Variant* holder, _InvokeFuncInfo& info,
                        ZU_OBJECT_RELATION relation) const override;
    // Own members only: copy (or BYREF when byRef), 0; -1 when absent.
    int32_t GetVariable(const Zu_XString& name, Zu_Variant& out, int byRef) const override;
    // An existing own member takes type and value (attribute byte kept), 0; -1 when absent.
    int32_t SetVariable(const Zu_XString& name, const Zu_Variant& value) override;
    // The global method map's row of that name, called on this object; -5 without one.
    using Zu_JObjectObject::CallMethod;
    int32_t CallMethod(const Zu_XString& name, const Zu_Variant* args, int count,
                       Zu_Variant& result) override;

    ZU_DECLARE_METHOD_MAP()

    // The constructors, prototypes and statics of the built-in classes in their fixed order:
    // 1 when every step ran, 0 when it stopped at a missing member table or constructor.
    int InitBuiltinObjects();
    // Binds the methods of prototype's class into prototype (bound function objects, not
    // enumerable, owned children) and links constructor and prototype both ways. 0, or -1 when
    // either is null or a member cannot be stored.
    int32_t BindNativeMethods(Zu_Object* constructor, Zu_JObjectObject* prototype);

    // ---- handlers of the constructors called as functions; self is the object the handler
    // runs on, whose members name the constructors ----
    // Object(x): a script object stays itself; no argument, a non-script object or a value
    // without a wrapper class gives a new plain object; a boolean or number gives its Boolean or
    // Number wrapper. Text values need their wrapper class, and an ARRAY value the Array
    // constructor: ZU_E_NOTAVAILABLE (result untouched) while those are not built in.
    static int32_t method_Object(Zu_Object* self, const Zu_Variant* args, int count,
                                 Zu_Variant& result);
    // Function(p1, ..., pn, body): a function "anonymous" whose body compiles on its first call.
    // ZU_E_BADPARAMNAME for a parameter name that is empty or not of ASCII letters, digits and
    // "_"; ZU_E_NOTAVAILABLE when self has no "Function" or "Object" member.
    static int32_t method_Function(Zu_Object* self, const Zu_Variant* args, int count,
                                   Zu_Variant& result);

    // Appends copies of Object.prototype's members to prototype (attribute byte and owned-child
    // flag 0).
    static void CopyObjectPrototype(Zu_JObjectObject* objectPrototype,
                                    Zu_JObjectObject* prototype);

protected:
    void SetOwnNameLookup(bool own) noexcept { m_ownNameLookup = own; }

private:
    // One built-in class: prototype (taken over; null fails) gets copies of Object.prototype's
    // members and its class's bound methods, and is linked with the global constructor name.
    // 1, or 0 when the constructor or the prototype is missing.
    int InitBuiltinClass(const char* name, Zu_JObjectObject* prototype);
    // The own member named name holding a Zu_Object, or null.
    Zu_Object* FindConstructor(const char* name) const;

    bool m_ownNameLookup = false;  // a subclass that keeps GetObjectByName as it is
};
