// Zu_JBooleanObject: the wrapper object of a script boolean (new Boolean(x), Object(true), the
// boxing of a boolean whose property is read).
#pragma once

#include <cstdint>

#include "ScriptLib/builtins/Zu_JObjectObject.h"
#include "foundation/Zu_XString.h"
#include "object/Zu_ObjectMap.h"
#include "platform/Zu_Platform.h"
#include "value/Zu_Variant.h"

// The method map is valueOf followed by Object.prototype's other five rows, so Boolean
// .prototype binds all six.
class ZU_API Zu_JBooleanObject : public Zu_JObjectObject {
public:
    Zu_JBooleanObject() noexcept;  // false
    explicit Zu_JBooleanObject(int value) noexcept;
    ~Zu_JBooleanObject() override;
    Zu_JBooleanObject(const Zu_JBooleanObject&) = delete;
    Zu_JBooleanObject& operator=(const Zu_JBooleanObject&) = delete;

    static const char* _TypeName() noexcept;  // "JBooleanObject"
    static ZuTypeCode _TypeCode() noexcept;
    // The object itself when it is a Boolean object, else null.
    static Zu_JBooleanObject* AsJBooleanObject(const Zu_Object* object) noexcept;

    // 0 false, any other value true.
    int GetBoolean() const noexcept { return m_value; }
    void SetBoolean(int value) noexcept { m_value = value; }

    const char* GetTypeName() const override;
    int IsInstanceOf(ZuTypeCode typeCode) const override;
    int IsInstanceOf(const char* typeName) const override;
    int ConvToValue(Zu_Variant& out) const override;     // BOOLEAN, 1
    int ConvToNumber(Zu_Variant& out) const override;    // INT32 1 or 0, 1
    int ConvToString(Zu_XString& out) const override;    // "true" or "false", 1

    ZU_DECLARE_METHOD_MAP()

    int32_t method_valueOf(const Zu_Variant* args, int count, Zu_Variant& result);

private:
    int32_t m_value;
};
