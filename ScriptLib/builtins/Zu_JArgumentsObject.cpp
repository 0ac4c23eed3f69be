// Zu_JArgumentsObject: index names over the caller's argument array, length and callee.
#include "ScriptLib/builtins/Zu_JArgumentsObject.h"

#include <cmath>

#include "ScriptLib/builtins/Zu_JFunctionObject.h"
#include "foundation/Zu_Status.h"
#include "foundation/Zu_StrUtil.h"

// Lets a running script function reach its call's arguments by index name, without copying them.
// The activation binds the caller's array and callee, may then attach the body's parameter
// variables, and clears all of these links when the call ends. Reads try own members and native
// properties before turning the name into an index and the index into a slot, while writes try the
// index first. Both paths end in the same slot lookup, so a write through an index name is what
// the parameter or caller's value then holds.
static const char s_typeNameJArgumentsObject[] = "JArgumentsObject";

// ---- construction and identity ----

Zu_JArgumentsObject::Zu_JArgumentsObject() noexcept
    : m_args(nullptr), m_count(0), m_callee(nullptr)
{
}

Zu_JArgumentsObject::Zu_JArgumentsObject(Zu_Variant* args, int32_t count,
                                         Zu_JFunctionObject* callee) noexcept
    : Zu_JArgumentsObject()
{
    SetCallArguments(args, count, callee);
}

// Nothing to release: the array, the callee and the parameter table are borrowed from the running
// call.
Zu_JArgumentsObject::~Zu_JArgumentsObject() {}

const char* Zu_JArgumentsObject::_TypeName() noexcept { return s_typeNameJArgumentsObject; }

ZuTypeCode Zu_JArgumentsObject::_TypeCode() noexcept
{
    // The address of the name array is the code, so the test by code is a pointer comparison,
    // while the overload taking a name compares characters.
    return reinterpret_cast<ZuTypeCode>(s_typeNameJArgumentsObject);
}

Zu_JArgumentsObject* Zu_JArgumentsObject::AsJArgumentsObject(const Zu_Object* object) noexcept
{
    if (!object || !object->IsInstanceOf(_TypeCode()))
        return nullptr;
    return dynamic_cast<Zu_JArgumentsObject*>(const_cast<Zu_Object*>(object));
}

const char* Zu_JArgumentsObject::GetTypeName() const { return _TypeName(); }

int Zu_JArgumentsObject::IsInstanceOf(ZuTypeCode typeCode) const
{
    return typeCode == _TypeCode() ? 1 : Zu_JObjectObject::IsInstanceOf(typeCode);
}

int Zu_JArgumentsObject::IsInstanceOf(const char* typeName) const
{
    return zu_nullstrcmp(typeName, _TypeName()) == 0 ? 1 : Zu_JObjectObject::IsInstanceOf(typeName);
}

// ---- the call ----

void Zu_JArgumentsObject::SetCallArguments(Zu_Variant* args, int32_t count,
                                           Zu_JFunctionObject* callee) noexcept
{
    // A null array or a count of zero or less becomes null and 0 together, so a positive m_count
    // guarantees an array to index.
    const bool bound = args && count > 0;
    m_args = bound ? args : nullptr;
    m_count = bound ? count : 0;
    m_callee = callee;
    // Drops slots left from an earlier call; parameter slots must therefore be attached after
    // this, not before.
    SetParameterSlots(nullptr, 0);
}

void Zu_JArgumentsObject::ClearCallArguments() noexcept
{
    m_args = nullptr;
    m_count = 0;
    m_callee = nullptr;
    SetParameterSlots(nullptr, 0);
}

int32_t Zu_JArgumentsObject::IndexOfName(const Zu_XString& name) const noexcept
{
    if (m_count <= 0)
        return -1;
    // ToIntDouble truncates to 32 bits and knows the words "true" and "false", so '1.7', 'true'
    // and '' are index names too.
    const double number = name.ToIntDouble();
    // NaN would pass both range comparisons, so it is refused first. With two arguments, '1.7'
    // becomes 1 and is accepted, while '2' gives -1.
    if (!std::isfinite(number) || number < 0 || number >= double(m_count))
        return -1;
    return int32_t(number);
}

Zu_Variant* Zu_JArgumentsObject::GetArgumentAt(int32_t index) const noexcept
{
    if (index < 0 || index >= m_count)
        return nullptr;
    // With three arguments passed and two parameter slots, indexes 0 and 1 use the variables and 2
    // the caller's array. A parameter that received no argument was already refused by the count
    // test above.
    if (index < m_paramCount) {
        if (Zu_Variable* param = m_params->GetAt(index))
            return &param->m_value;
    }
    return &m_args[index];
}

// ---- named variables ----

int32_t Zu_JArgumentsObject::GetVariable(const Zu_XString& name, Zu_Variant& out,
                                         int byRef) const
{
    if (Zu_JObjectObject::GetVariable(name, out, byRef) == 0)
        return ZU_S_OK;
    // A name that is no index arrives as -1, which the slot lookup answers with null.
    const Zu_Variant* slot = GetArgumentAt(IndexOfName(name));
    if (!slot)
        return ZU_E_FAIL;
    if (byRef)
        out.SetReference(slot);
    else
        out.SetValue(*slot);
    return ZU_S_OK;
}

int32_t Zu_JArgumentsObject::SetVariable(const Zu_XString& name, const Zu_Variant& value)
{
    Zu_Variant* slot = GetArgumentAt(IndexOfName(name));
    if (!slot)
        return AddVariable(name, value, 0);
    // Written where a parameter's BYREF points, so the parameter sees the new value.
    slot->Set(value);
    // A BYREF slot still holds only its reference, so its own flag is left as it was.
    if (!slot->IsByRef())
        slot->SetOwnedChild(0);
    return ZU_S_OK;
}

int32_t Zu_JArgumentsObject::DelVariable(const Zu_XString& name)
{
    return SetVariable(name, Zu_Variant());
}

int Zu_JArgumentsObject::GetObjectByName(const Zu_XString& name, Zu_Variant* holder,
                                         _InvokeFuncInfo& info, ZU_OBJECT_RELATION relation) const
{
    const int found = Zu_JObjectObject::GetObjectByName(name, holder, info, relation);
    if (found > 0)
        return found;
    const Zu_Variant* slot = GetArgumentAt(IndexOfName(name));
    if (!slot)
        return -1;
    if (holder)
        holder->SetReference(slot);
    return 1;
}

// ---- script members ----

int32_t Zu_JArgumentsObject::prop_length(Zu_Variant& out)
{
    // Counts the arguments passed, not the parameters declared.
    out.AssignInt32(m_count);
    return ZU_S_OK;
}

int32_t Zu_JArgumentsObject::prop_callee(Zu_Variant& out)
{
    out.SetObjectValue(m_callee, 0);  // null gives NULL
    out.SetOwnedChild(0);
    return ZU_S_OK;
}

// Reporting success lets a script assign to length or callee without an error, and the binding
// stays unchanged.
int32_t Zu_JArgumentsObject::prop_ignore(const Zu_Variant&) { return ZU_S_OK; }

using Self = Zu_JArgumentsObject;  // keeps each row on one line

// No ZU_PROP_DONTENUM: name resolution refuses a property row that carries it.
static const _MAP_OBJPROP_INFO s_propRows[] = {
    //           name      id   flags  getter              setter
    ZU_PROP_ROW("length", 102, 0,     &Self::prop_length, &Self::prop_ignore),
    ZU_PROP_ROW("callee", 102, 0,     &Self::prop_callee, &Self::prop_ignore),
    ZU_MAP_END
};

ZU_IMPLEMENT_PROP_MAP(Zu_JArgumentsObject, Zu_JObjectObject, s_propRows)
