// Zu_ScriptFunction: type identity of the script function object.
#include "object/Zu_ScriptFunction.h"

#include "foundation/Zu_StrUtil.h"

// Gives script function objects their runtime identity and a checked downcast. The address of this
// array is the type code and its text the type name; both tests try this class first, then defer
// to Zu_Object.
static const char s_typeNameJFunctionObject[] = "JFunctionObject";

const char* Zu_ScriptFunction::_TypeName() noexcept { return s_typeNameJFunctionObject; }

ZuTypeCode Zu_ScriptFunction::_TypeCode() noexcept
{
    return reinterpret_cast<ZuTypeCode>(s_typeNameJFunctionObject);
}

const char* Zu_ScriptFunction::GetTypeName() const { return _TypeName(); }

int Zu_ScriptFunction::IsInstanceOf(ZuTypeCode typeCode) const
{
    return typeCode == _TypeCode() ? 1 : Zu_Object::IsInstanceOf(typeCode);
}

int Zu_ScriptFunction::IsInstanceOf(const char* typeName) const
{
    return zu_nullstrcmp(typeName, _TypeName()) == 0 ? 1 : Zu_Object::IsInstanceOf(typeName);
}

Zu_ScriptFunction* Zu_ScriptFunction::AsScriptFunction(const Zu_Object* object) noexcept
{
    if (!object || !object->IsInstanceOf(_TypeCode()))
        return nullptr;
    // A matching code alone is not enough: dynamic_cast yields null if the C++ type differs.
    return dynamic_cast<Zu_ScriptFunction*>(const_cast<Zu_Object*>(object));
}
