/*
 * Adds names to a hashed array and looks their values up. SetItem makes the holder's array on
 * first use, goes through AddName and then overwrites the placeholder -1, while Lookup only reads
 * and leaves value untouched on a miss.
 */
#include "ScriptLib/run/Zu_NamedItemArrayObject.h"

static const char s_typeNameNamedItemArray[] = "NamedItemArray";

const char* Zu_NamedItemArrayObject::_TypeName() noexcept { return s_typeNameNamedItemArray; }
ZuTypeCode Zu_NamedItemArrayObject::_TypeCode() noexcept
{
    return reinterpret_cast<ZuTypeCode>(s_typeNameNamedItemArray);
}

Zu_NamedItemArrayObject* Zu_NamedItemArrayObject::GetOrCreate(Zu_ObjectPtr& holder)
{
    if (!holder)
        holder.Assign(new Zu_NamedItemArrayObject());
    return static_cast<Zu_NamedItemArrayObject*>(holder.GetPtr());
}

int32_t Zu_NamedItemArrayObject::AddName(const Zu_XString& name)
{
    const int32_t i = m_body.AddUnique(name);
    if (i >= 0)
        m_body.GetAt(i)->m_value = -1;
    return i;
}

int32_t Zu_NamedItemArrayObject::SetItem(Zu_ObjectPtr& holder, const Zu_XString& name, int32_t value)
{
    Zu_NamedItemArrayObject* array = GetOrCreate(holder);
    if (!array)
        return -1;
    const int32_t i = array->AddName(name);
    // A name already present comes back as -1 and skips the store, so setting "x" to 1 and then to
    // 2 leaves 1.
    if (i >= 0)
        array->m_body.GetAt(i)->m_value = value;
    return i;
}

bool Zu_NamedItemArrayObject::Lookup(const Zu_XString& name, int32_t& value) const
{
    const Zu_NamedRefItem* item = m_body.Lookup(name);
    if (!item)
        return false;
    value = item->m_value;
    return true;
}
