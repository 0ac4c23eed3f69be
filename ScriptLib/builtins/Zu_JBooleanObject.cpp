// Zu_JBooleanObject: conversions and valueOf of the Boolean wrapper.
#include "ScriptLib/builtins/Zu_JBooleanObject.h"

#include "ScriptLib/builtins/Zu_JCheckedMethod.h"
#include "foundation/Zu_Status.h"
#include "foundation/Zu_StrUtil.h"

// Gives a script boolean an object form whose conversions all derive from one stored integer,
// where 0 is false and any other value is true. Each conversion reduces that integer again, so the
// raw number never reaches a script. The script's valueOf runs through a class-checked row into
// ConvToValue, and type tests try this class before falling back to the script object.
static const char s_typeNameJBooleanObject[] = "JBooleanObject";

Zu_JBooleanObject::Zu_JBooleanObject() noexcept : m_value(0) {}

Zu_JBooleanObject::Zu_JBooleanObject(int value) noexcept : m_value(value) {}

Zu_JBooleanObject::~Zu_JBooleanObject() = default;

const char* Zu_JBooleanObject::_TypeName() noexcept { return s_typeNameJBooleanObject; }

ZuTypeCode Zu_JBooleanObject::_TypeCode() noexcept
{
    // The address of the name array is the type code, so codes compare by identity and the array
    // must stay a single object.
    return reinterpret_cast<ZuTypeCode>(s_typeNameJBooleanObject);
}

Zu_JBooleanObject* Zu_JBooleanObject::AsJBooleanObject(const Zu_Object* object) noexcept
{
    if (!object || !object->IsInstanceOf(_TypeCode()))
        return nullptr;
    // The cast follows the code test and removes const, so a caller with a const object gets a
    // writable one.
    return dynamic_cast<Zu_JBooleanObject*>(const_cast<Zu_Object*>(object));
}

const char* Zu_JBooleanObject::GetTypeName() const { return _TypeName(); }

int Zu_JBooleanObject::IsInstanceOf(ZuTypeCode typeCode) const
{
    return typeCode == _TypeCode() ? 1 : Zu_JObjectObject::IsInstanceOf(typeCode);
}

int Zu_JBooleanObject::IsInstanceOf(const char* typeName) const
{
    return zu_nullstrcmp(typeName, _TypeName()) == 0 ? 1 : Zu_JObjectObject::IsInstanceOf(typeName);
}

int Zu_JBooleanObject::ConvToValue(Zu_Variant& out) const
{
    out.AssignBoolean(m_value ? 1 : 0);
    return 1;
}

int Zu_JBooleanObject::ConvToNumber(Zu_Variant& out) const
{
    out.AssignInt32(m_value ? 1 : 0);
    return 1;
}

int Zu_JBooleanObject::ConvToString(Zu_XString& out) const
{
    out.Set(m_value ? "true" : "false", -1);
    return 1;
}

// ---- Boolean.prototype ----

using Self = Zu_JBooleanObject;  // keeps each row on one line

static const _MAP_OBJMETHOD_INFO s_methodRows[] = {
    //                     name       id    argc  handler               usage
    ZU_CHECKED_METHOD_ROW("valueOf", 1007, 0,    &Self::method_valueOf, "valueOf()"),
    ZU_MAP_END
};

// Merged with the script object's map: its rows other than valueOf follow this one.
ZU_IMPLEMENT_METHOD_MAP(Zu_JBooleanObject, Zu_JObjectObject, s_methodRows)

int32_t Zu_JBooleanObject::method_valueOf(const Zu_Variant*, int, Zu_Variant& result)
{
    // ConvToValue always returns 1, so its result needs no test here.
    ConvToValue(result);
    return ZU_S_OK;
}
