// Zu_ScriptRegister: hoisting a module's declarations into the object it runs against.
#include "ScriptLib/Zu_ScriptModule.h"

#include "foundation/Zu_Status.h"
#include "object/Zu_ClassObject.h"
#include "object/Zu_ScriptFunction.h"
#include "value/Zu_Variant.h"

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
    if (!target->GetGlobalObject())
        return ZU_E_NOTAVAILABLE;
    const int32_t count = GetLocalCount();
    for (int32_t i = 0; i < count; ++i) {
        const Zu_Variable* entry = m_pLocals->GetAt(i);
        if (!entry)
            continue;
        const Zu_Variant& value = entry->m_value;
        const int flags = value.GetAttribute() | ZU_ATTR_DONTENUM | ZU_ATTR_DONTDELETE;
        const Zu_Variant& held = value.Deref();
        if (held.GetType() == ZU_VT_OBJECT && held.m_val.objVal &&
            held.m_val.objVal->IsInstanceOf(Zu_ScriptFunction::_TypeCode())) {
            // A declared function needs its own copy bound to the target, made by the function
            // object; until that exists the declaration cannot be hoisted.
            return ZU_E_NOTAVAILABLE;
        }
        if (value.GetAttribute() & 0x08) {  // a class name
            Zu_ClassObjectBase* classObject = target->CreateUserClassObject(entry->m_name);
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
