// Zu_ScriptRegister: hoisting a module's declarations into the object it runs against.
#include "ScriptLib/run/Zu_UserClassObject.h"
#include "ScriptLib/run/Zu_ScriptModule.h"

#include "foundation/Zu_Status.h"
#include "object/Zu_ClassObject.h"
#include "ScriptLib/builtins/Zu_JFunctionObject.h"
#include "object/Zu_ScriptFunction.h"
#include "value/Zu_Variant.h"

// Copies a module's declarations into target, included modules first and recursively, so a
// module's own entries are added after those it includes. Functions are instantiated anew for
// target, class names get a class object that target makes, and other values are handed over as
// they stand. The first nonzero status ends the walk, and what was added before it stays on
// target.
int32_t Zu_ScriptModule::RegisterLocalVariables(Zu_Object* target)
{
    if (!target)
        return ZU_E_NOTAVAILABLE;
    for (int32_t i = 0; i < GetIncludeCount(); ++i) {
        Zu_ScriptModule* include = GetInclude(i);
        if (!include)
            continue;
        int32_t st = include->RegisterLocalVariables(target);
        if (st != 0)
            return st;
    }
    // Comes after the includes, so even a module without locals fails when target has no global
    // object.
    if (!target->GetGlobalObject())
        return ZU_E_NOTAVAILABLE;
    const int32_t count = GetLocalCount();
    for (int32_t i = 0; i < count; ++i) {
        const Zu_Variable* entry = m_pLocals->GetAt(i);
        if (!entry)
            continue;
        const Zu_Variant& value = entry->m_value;
        const int flags = value.GetAttribute() | ZU_ATTR_DONTENUM | ZU_ATTR_DONTDELETE;
        // The type is judged behind a BYREF, while flags come from the slot's own attribute byte.
        const Zu_Variant& held = value.Deref();
        if (const Zu_JFunctionObject* tmpl = held.GetType() == ZU_VT_OBJECT
                                                 ? Zu_JFunctionObject::AsJFunctionObject(held.m_val.objVal)
                                                 : nullptr) {
            // Each target gets its own copy of a declared function, bound to the target.
            int32_t st = 0;
            Zu_JFunctionObject* f =
                Zu_JFunctionObject::Instantiate(*tmpl, target->GetGlobalObject(), target, nullptr, st);
            if (!f)
                return st;
            f->SetRunBaseObject(target);
            st = target->AddVariable(entry->m_name, Zu_Variant(static_cast<Zu_Object*>(f)), flags);
            // Given up before st is looked at, so a failed AddVariable does not leak this
            // reference.
            f->Release();
            if (st != 0)
                return st;
            continue;
        }
        if (value.GetAttribute() & 0x08) {  // a class name
            // The static initialiser runs once, at the first class name met and before
            // CreateUserClassObject.
            static const bool s_factory = (Zu_UserClassObject::Register(), true);
            (void)s_factory;
            Zu_ClassObjectBase* classObject = target->CreateUserClassObject(entry->m_name);
            // Skips only this name, whereas a failed AddVariable ends the registration.
            if (!classObject)
                continue;
            Zu_Variant holder(static_cast<Zu_Object*>(classObject));
            int32_t st = target->AddVariable(entry->m_name, holder, flags);
            if (st != 0)
                return st;
            continue;
        }
        int32_t st = target->AddVariable(entry->m_name, value, flags);
        if (st != 0)
            return st;
    }
    return 0;
}
