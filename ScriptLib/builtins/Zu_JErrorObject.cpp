// Zu_JErrorObject: the Error value's properties and the Error constructor's handler.
#include "ScriptLib/builtins/Zu_JErrorObject.h"

#include "foundation/Zu_Status.h"
#include "foundation/Zu_StrUtil.h"
#include "object/Zu_ObjectPtr.h"

// The address of this array is the class's type code (see _TypeCode), so all comparisons must go
// through this one array; another array with the same text would be a different type. Lookups by
// name compare the characters instead.
static const char s_typeNameJErrorObject[] = "JErrorObject";

// ---- construction and identity ----

Zu_JErrorObject::Zu_JErrorObject() noexcept : m_number(0) {}

Zu_JErrorObject::Zu_JErrorObject(const Zu_Object* scope, const char* constructorName)
    : m_number(0)
{
    if (!scope)
        return;
    // A null constructorName is looked up as the empty string. Any status of 0 or more counts as
    // an answer here, while method_Error accepts exactly 0.
    Zu_Variant constructor;
    if (scope->GetVariable(Zu_XString(constructorName ? constructorName : ""), constructor, 0) >= 0)
        SetPrototypeFromConstructor(constructor.Deref().ToObject());
}

Zu_JErrorObject::~Zu_JErrorObject() = default;

const char* Zu_JErrorObject::_TypeName() noexcept { return s_typeNameJErrorObject; }

ZuTypeCode Zu_JErrorObject::_TypeCode() noexcept
{
    return reinterpret_cast<ZuTypeCode>(s_typeNameJErrorObject);
}

// The virtual type test comes first and the dynamic_cast then confirms the C++ class, so an object
// that merely answers to the code still gives null. The const is cast away: the caller gets a
// writable pointer to the object it passed in.
Zu_JErrorObject* Zu_JErrorObject::AsJErrorObject(const Zu_Object* object) noexcept
{
    if (!object || !object->IsInstanceOf(_TypeCode()))
        return nullptr;
    return dynamic_cast<Zu_JErrorObject*>(const_cast<Zu_Object*>(object));
}

const char* Zu_JErrorObject::GetTypeName() const { return _TypeName(); }

int Zu_JErrorObject::IsInstanceOf(ZuTypeCode typeCode) const
{
    return typeCode == _TypeCode() ? 1 : Zu_JObjectObject::IsInstanceOf(typeCode);
}

int Zu_JErrorObject::IsInstanceOf(const char* typeName) const
{
    return zu_nullstrcmp(typeName, _TypeName()) == 0 ? 1 : Zu_JObjectObject::IsInstanceOf(typeName);
}

int Zu_JErrorObject::ConvToString(Zu_XString& out) const
{
    // The text is fixed; name, message and number do not appear in it.
    out.Set("[object Error]", -1);
    return 1;
}

// ---- properties ----

int32_t Zu_JErrorObject::get_description(Zu_Variant& out)
{
    out.AssignString(m_description);
    return ZU_S_OK;
}

int32_t Zu_JErrorObject::set_description(const Zu_Variant& value)
{
    m_description = value.GetString();
    return ZU_S_OK;
}

int32_t Zu_JErrorObject::get_message(Zu_Variant& out)
{
    out.AssignString(m_message);
    return ZU_S_OK;
}

int32_t Zu_JErrorObject::set_message(const Zu_Variant& value)
{
    // Message and description are independent after construction: writing one leaves the other as
    // it was.
    m_message = value.GetString();
    return ZU_S_OK;
}

int32_t Zu_JErrorObject::get_name(Zu_Variant& out)
{
    out.AssignString(m_name);
    return ZU_S_OK;
}

int32_t Zu_JErrorObject::set_name(const Zu_Variant& value)
{
    m_name = value.GetString();
    return ZU_S_OK;
}

int32_t Zu_JErrorObject::get_number(Zu_Variant& out)
{
    out.AssignInt32(m_number);
    return ZU_S_OK;
}

int32_t Zu_JErrorObject::set_number(const Zu_Variant& value)
{
    m_number = value.ToInt32();
    return ZU_S_OK;
}

using Self = Zu_JErrorObject;  // keeps each row on one line

static const _MAP_OBJPROP_INFO s_propRows[] = {
    //           name           id   flags  getter                  setter
    ZU_PROP_ROW("description", 101, 0,     &Self::get_description, &Self::set_description),
    ZU_PROP_ROW("message",     102, 0,     &Self::get_message,     &Self::set_message),
    ZU_PROP_ROW("name",        103, 0,     &Self::get_name,        &Self::set_name),
    ZU_PROP_ROW("number",      104, 0,     &Self::get_number,      &Self::set_number),
    ZU_MAP_END
};

ZU_IMPLEMENT_PROP_MAP(Zu_JErrorObject, Zu_JObjectObject, s_propRows)

// ---- the constructor ----

int32_t Zu_JErrorObject::method_Error(Zu_Object* self, const Zu_Variant* args, int count,
                                      Zu_Variant& result)
{
    // From here on a positive count implies a readable args, which the args[0] and args[1] reads
    // below rely on.
    if (!args || count < 0)
        count = 0;
    Zu_Variant constructor;
    // The lookup comes before the arguments are examined, so even handing back an existing Error
    // fails when the constructor is missing.
    if (!self || self->GetVariable(Zu_XString("Error"), constructor, 0) != 0 ||
        !constructor.Deref().ToObject())
        return ZU_E_NOCONSTRUCTOR;
    // Only a lone Error is handed back. With a second argument a new object is made, and the first
    // argument supplies its number.
    if (count == 1) {
        Zu_Object* given = args[0].Deref().ToObject();
        if (AsJErrorObject(given)) {
            result.SetObject(given, 0);
            return ZU_S_OK;
        }
    }
    auto* error = new Zu_JErrorObject();
    Zu_ObjectPtr keep(error);
    if (!error)
        return ZU_E_NOTAVAILABLE;
    error->SetPrototypeFromConstructor(constructor.Deref().ToObject());
    if (count >= 1)
        error->m_name.Set("Error", -1);
    // Error("disk full") gives number 0 and "disk full" as message and description. Error(7) gives
    // number 7 and empty texts. Error(7, "disk full") takes the second branch for the number and
    // the block below for both texts.
    if (count == 1 && args[0].Deref().GetType() == ZU_VT_STRING) {
        error->m_message = args[0].Deref().m_val.strVal;  // a lone text is the message
        error->m_description = error->m_message;
    } else if (count >= 1) {
        error->m_number = args[0].ToInt32();
    }
    if (count >= 2) {
        error->m_message = args[1].GetString();
        error->m_description = error->m_message;
    }
    result.SetObject(error, 0);
    return ZU_S_OK;
}
