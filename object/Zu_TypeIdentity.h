// Zu_TypeIdentity: the type-identity members every script-visible class declares (its static
// name and code, GetTypeName and the two IsInstanceOf tests, which defer to the base class).
#pragma once

#include "foundation/Zu_StrUtil.h"
#include "object/Zu_Object.h"

// In the class body.
#define ZU_DECLARE_TYPE_IDENTITY()                                  \
public:                                                             \
    static const char* _TypeName() noexcept;                        \
    static ZuTypeCode _TypeCode() noexcept;                         \
    const char* GetTypeName() const override;                       \
    int IsInstanceOf(ZuTypeCode typeCode) const override;           \
    int IsInstanceOf(const char* typeName) const override;

// In the class's source; typeNameArray is the class's own static type-name text, base its
// direct base class.
#define ZU_IMPLEMENT_TYPE_IDENTITY(cls, base, typeNameArray)                                \
    const char* cls::_TypeName() noexcept { return typeNameArray; }                         \
    ZuTypeCode cls::_TypeCode() noexcept { return reinterpret_cast<ZuTypeCode>(typeNameArray); } \
    const char* cls::GetTypeName() const { return typeNameArray; }                          \
    int cls::IsInstanceOf(ZuTypeCode typeCode) const                                        \
    {                                                                                       \
        return typeCode == _TypeCode() ? 1 : base::IsInstanceOf(typeCode);                  \
    }                                                                                       \
    int cls::IsInstanceOf(const char* typeName) const                                       \
    {                                                                                       \
        return zu_nullstrcmp(typeName, typeNameArray) == 0 ? 1 : base::IsInstanceOf(typeName); \
    }
