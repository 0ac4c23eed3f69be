// Zu_EnumInfo and Zu_UnitInfo over the ref-item hash array objects.
#include "foundation/Zu_EnumInfo.h"

#include <cstdarg>

#include "object/Zu_HashArray.h"

namespace {

// Builds name tables from variadic lists and looks entries up in them, one class giving integers
// by name, the other a few doubles. Each constructor creates its table object at the first usable
// name and fills it; after that the lookups only read it. The two helpers at the top turn the
// untyped object pointer into the typed array body, and a null body, meaning nothing was entered,
// sends a lookup to its default result.
Zu_HashArrayT<Zu_NoCaseNamedRefItem>* EnumBody(const Zu_ObjectPtr& table)
{
    Zu_Object* object = table.GetPtr();
    return object ? &static_cast<Zu_NoCaseNamedRefItemHashArrayObject*>(object)->GetBody() : nullptr;
}

Zu_HashArrayT<Zu_NamedFloatRefItem>* UnitBody(const Zu_ObjectPtr& table)
{
    Zu_Object* object = table.GetPtr();
    return object ? &static_cast<Zu_NamedFloatRefItemHashArrayObject*>(object)->GetBody() : nullptr;
}

}  // namespace

Zu_EnumInfo::Zu_EnumInfo(int count, ...)
{
    va_list args;
    va_start(args, count);
    for (int i = 0; i < count; ++i) {
        const char* name = va_arg(args, const char*);
        int value = va_arg(args, int);
        int extra = va_arg(args, int);
        // The whole group is read before this test, because skipping a name without its numbers
        // would shift the later arguments.
        if (!name || !name[0])
            continue;
        if (m_table.IsNull())
            m_table = new Zu_NoCaseNamedRefItemHashArrayObject();
        Zu_HashArrayT<Zu_NoCaseNamedRefItem>* body = EnumBody(m_table);
        if (!body)
            break;  // the pool gave no table: the rest cannot be entered either
        // A name already present gives no item, so the first entry keeps its values.
        if (Zu_NoCaseNamedRefItem* item = body->AddUniqueItem(name)) {
            item->m_value = value;
            item->m_extra = extra;
        }
    }
    va_end(args);
}

Zu_EnumInfo::~Zu_EnumInfo() {}

int Zu_EnumInfo::ConvToValue(const char* name, int defaultValue) const
{
    Zu_HashArrayT<Zu_NoCaseNamedRefItem>* body = EnumBody(m_table);
    if (!body || !name || !name[0])
        return defaultValue;
    const Zu_NoCaseNamedRefItem* item = body->Lookup(name);
    return item ? item->m_value : defaultValue;
}

// Scans in table order, so of two names with one value the first is given: "nb_NO", 1044 listed
// before "nn_NO", 1044 gives nb_NO.
const Zu_XString& Zu_EnumInfo::ConvToName(int value) const
{
    Zu_HashArrayT<Zu_NoCaseNamedRefItem>* body = EnumBody(m_table);
    if (!body)
        return Zu_XString::_ZuNullString;
    for (int32_t i = 0; i < body->GetCount(); ++i) {
        const Zu_NoCaseNamedRefItem* item = body->GetAt(i);
        if (item->m_value == value)
            return item->m_name;
    }
    return Zu_XString::_ZuNullString;
}

Zu_UnitInfo::Zu_UnitInfo(int count, ...)
{
    va_list args;
    va_start(args, count);
    for (int i = 0; i < count; ++i) {
        const char* name = va_arg(args, const char*);
        // The list must spell these as floating-point: 1 in place of 1.0 would be read with the
        // wrong type, which is undefined.
        double first = va_arg(args, double);
        double second = va_arg(args, double);
        double third = va_arg(args, double);
        int extra = va_arg(args, int);
        if (!name || !name[0])
            continue;
        if (m_table.IsNull())
            m_table = new Zu_NamedFloatRefItemHashArrayObject();
        Zu_HashArrayT<Zu_NamedFloatRefItem>* body = UnitBody(m_table);
        if (!body)
            break;
        if (Zu_NamedFloatRefItem* item = body->AddUniqueItem(name)) {
            item->m_extra = extra;
            item->m_values[0] = first;
            item->m_values[1] = second;
            item->m_values[2] = third;
            item->m_values[3] = 0.0;
        }
    }
    va_end(args);
}

Zu_UnitInfo::~Zu_UnitInfo() {}

float Zu_UnitInfo::ConvToValue(const char* name, int kind, float defaultValue) const
{
    Zu_HashArrayT<Zu_NamedFloatRefItem>* body = UnitBody(m_table);
    // Kind 3 passes the check because the constructor fills that slot with 0.0.
    if (!body || kind < 0 || kind > 3)
        return defaultValue;
    const Zu_NamedFloatRefItem* item = body->Lookup(name ? name : "");
    return item ? float(item->m_values[kind]) : defaultValue;
}
