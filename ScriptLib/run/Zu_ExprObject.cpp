/*
 * Keeps host-supplied variables in one array beside a global object, and runs expression text
 * against both. Name lookups combine that array with the base class's members, while stores by
 * SetVariable reach the array alone, so a name must be added before it can be set.
 * GetDecendantProperty builds a throwaway script module for each call, so nothing compiled is kept
 * between calls.
 */
#include "ScriptLib/run/Zu_ExprObject.h"

#include "ScriptLib/builtins/Zu_JGlobalObject.h"
#include "ScriptLib/run/Zu_ScriptModule.h"
#include "object/Zu_ObjectPtr.h"

static const char s_typeNameExprObject[] = "ExprObject";

ZU_IMPLEMENT_TYPE_IDENTITY(Zu_ExprObject, Zu_Object, s_typeNameExprObject)

Zu_ExprObject::Zu_ExprObject() : m_global(new Zu_JGlobalObject())
{
    if (m_global)
        m_global->AddRef();
}

Zu_ExprObject::~Zu_ExprObject()
{
    m_variables.OnDestroy();
    if (m_global) {
        Zu_JGlobalObject* global = m_global;
        // Cleared before the release, so GetGlobalObject gives null during the teardown instead of
        // an object on its way out.
        m_global = nullptr;
        global->SetParentObject(nullptr);
        global->Release();
    }
    m_runBase = nullptr;
}

Zu_Object* Zu_ExprObject::GetGlobalObject() const { return m_global; }

int Zu_ExprObject::GetObjectByName(const Zu_XString& name, Zu_Variant* holder, _InvokeFuncInfo& info,
                                   ZU_OBJECT_RELATION relation) const
{
    const int found = Zu_Object::GetObjectByName(name, holder, info, relation);
    // Only -1 means not found; any other result of the base lookup, even a different negative one,
    // ends the search here.
    if (found != -1)
        return found;
    Zu_Variable* variable = m_variables.Lookup(name);
    if (!variable)
        return -1;
    if (holder)
        holder->SetReference(&variable->m_value);
    return 1;
}

int32_t Zu_ExprObject::GetVariable(const Zu_XString& name, Zu_Variant& out, int byRef) const
{
    Zu_Variable* variable = m_variables.Lookup(name);
    // The reverse of GetObjectByName's order: here a variable hides a base member of the same
    // name.
    if (!variable)
        return Zu_Object::GetVariable(name, out, byRef);
    if (byRef)
        out.SetReference(&variable->m_value);
    else
        out.SetValue(variable->m_value);
    return 0;
}

int32_t Zu_ExprObject::SetVariable(const Zu_XString& name, const Zu_Variant& value)
{
    Zu_Variable* variable = m_variables.Lookup(name);
    if (!variable)
        return -1;
    variable->m_value.Set(value);
    return 0;
}

int32_t Zu_ExprObject::AddVariable(const Zu_XString& name, const Zu_Variant& value, int flags)
{
    const int32_t i = m_variables.SetValue(name, Zu_Variant());
    Zu_Variable* variable = i < 0 ? nullptr : m_variables.GetValueAt(i);
    if (!variable)
        return -1;
    variable->m_value.SetValue(value.Deref());
    variable->m_value.SetAttribute(uint8_t(flags & 0xFF));
    // Owned only if an object was stored: flags 0x0103 give attribute byte 0x03 and owned 1 for an
    // object, but owned 0 for a number.
    variable->m_value.SetOwnedChild((flags & 0xFF00) && variable->m_value.GetType() == ZU_VT_OBJECT ? 1 : 0);
    return 0;
}

int32_t Zu_ExprObject::AddProperty(const Zu_XString& name, Zu_Object* object)
{
    return AddVariable(name, Zu_Variant(object), 0);
}

int32_t GetDecendantProperty(Zu_ExprObject* expr, const char* text, Zu_Variant* result)
{
    if (!expr || !result)
        return -1;
    Zu_ObjectPtr module(new Zu_ScriptModule());
    if (!module)
        return -1;
    auto* m = static_cast<Zu_ScriptModule*>(module.GetPtr());
    int32_t st = m->SetScriptInfo(Zu_XString("GetDecendantProperty"), Zu_XString(text ? text : ""), 0);
    if (st == 0)
        st = m->ParseScript(nullptr);
    if (st != 0) {
        m->OnDestroy();
        return st;
    }
    Zu_Variant value;
    st = m->ExecuteScript(expr, expr, nullptr, nullptr, 0, value);
    m->OnDestroy();
    // A failed run also leaves result as the caller had it.
    if (st == 0)
        result->SetValue(value.Deref());
    return st;
}
