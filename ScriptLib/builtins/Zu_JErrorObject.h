// Zu_JErrorObject: the script Error value: a script object with the native properties number,
// name, message and description, and the handler of the Error constructor.
#pragma once

#include <cstdint>

#include "ScriptLib/builtins/Zu_JObjectObject.h"
#include "foundation/Zu_XString.h"
#include "object/Zu_ObjectMap.h"
#include "platform/Zu_Platform.h"
#include "value/Zu_Variant.h"

// The catch protocol recognises the object by its type name "JErrorObject". It has no method
// map of its own: Error.prototype binds the script object's six methods.
class ZU_API Zu_JErrorObject : public Zu_JObjectObject {
public:
    Zu_JErrorObject() noexcept;  // number 0, empty texts, no prototype
    // The same; the prototype comes from scope's variable constructorName when scope is given
    // and answers for it (a failing lookup leaves the object without prototype).
    Zu_JErrorObject(const Zu_Object* scope, const char* constructorName);
    ~Zu_JErrorObject() override;
    Zu_JErrorObject(const Zu_JErrorObject&) = delete;
    Zu_JErrorObject& operator=(const Zu_JErrorObject&) = delete;

    static const char* _TypeName() noexcept;  // "JErrorObject"
    static ZuTypeCode _TypeCode() noexcept;
    // The object itself when it is an Error object, else null.
    static Zu_JErrorObject* AsJErrorObject(const Zu_Object* object) noexcept;

    int32_t GetNumber() const noexcept { return m_number; }
    const Zu_XString& GetErrorName() const noexcept { return m_name; }
    const Zu_XString& GetMessage() const noexcept { return m_message; }
    const Zu_XString& GetDescription() const noexcept { return m_description; }
    void SetNumber(int32_t number) noexcept { m_number = number; }
    void SetErrorName(const Zu_XString& name) { m_name = name; }
    void SetMessage(const Zu_XString& message) { m_message = message; }
    void SetDescription(const Zu_XString& description) { m_description = description; }

    const char* GetTypeName() const override;
    int IsInstanceOf(ZuTypeCode typeCode) const override;
    int IsInstanceOf(const char* typeName) const override;
    int ConvToString(Zu_XString& out) const override;  // "[object Error]", 1

    ZU_DECLARE_PROP_MAP()

    // ---- properties: readable and writable, always 0 ----
    int32_t get_description(Zu_Variant& out);
    int32_t set_description(const Zu_Variant& value);  // the value's text
    int32_t get_message(Zu_Variant& out);
    int32_t set_message(const Zu_Variant& value);
    int32_t get_name(Zu_Variant& out);
    int32_t set_name(const Zu_Variant& value);
    int32_t get_number(Zu_Variant& out);  // INT32
    int32_t set_number(const Zu_Variant& value);  // the value's ToInt32

    // Error(...), the handler behind Error(...) and new Error(...); self is the object it runs on,
    // whose member "Error" is the constructor. One Error argument is returned itself; otherwise
    // a new Error named "Error" with number := the first argument, message and description :=
    // the second's text (no argument: number 0, empty name). ZU_E_NOCONSTRUCTOR without the
    // constructor, result untouched.
    static int32_t method_Error(Zu_Object* self, const Zu_Variant* args, int count,
                                Zu_Variant& result);

private:
    int32_t m_number;
    Zu_XString m_name;
    Zu_XString m_message;
    Zu_XString m_description;
};
