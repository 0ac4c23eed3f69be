// Zu_ParseErrorObject: type identity of the parse-error value.
#include "ScriptLib/run/Zu_ParseErrorObject.h"

#include "foundation/Zu_StrUtil.h"

// The type-name text; its address is the type code.
static const char s_typeNameParseError[] = "ParseErrorObject";

Zu_ParseErrorObject::~Zu_ParseErrorObject() {}

const char* Zu_ParseErrorObject::_TypeName() noexcept { return s_typeNameParseError; }

ZuTypeCode Zu_ParseErrorObject::_TypeCode() noexcept
{
    return reinterpret_cast<ZuTypeCode>(s_typeNameParseError);
}

const char* Zu_ParseErrorObject::GetTypeName() const { return _TypeName(); }

int Zu_ParseErrorObject::IsInstanceOf(ZuTypeCode typeCode) const
{
    return typeCode == _TypeCode() ? 1 : Zu_Object::IsInstanceOf(typeCode);
}

int Zu_ParseErrorObject::IsInstanceOf(const char* typeName) const
{
    return zu_nullstrcmp(typeName, _TypeName()) == 0 ? 1 : Zu_Object::IsInstanceOf(typeName);
}
