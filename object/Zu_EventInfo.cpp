// Zu_EventInfo: event information, its named variables and script members, and its class object.
#include "object/Zu_EventInfo.h"

#include "foundation/Zu_Status.h"
#include "object/Zu_Invoke.h"
#include "value/Zu_Variant.h"

// Carries what an event tells its handlers: the event's name, its two source objects and freely
// named variables. Scripts reach the fixed data through the property rows and the variables
// through the overridden variable methods, which use the object's own list and mostly fall back to
// the base class. Enumeration joins both in one index range, rows first and variables behind them.
static const char s_typeNameEventInfo[] = "Zu_EventInfo";
static const char s_typeNameEventInfoClass[] = "Zu_EventInfoClassObject";

ZU_IMPLEMENT_TYPE_IDENTITY(Zu_EventInfo, Zu_Object, s_typeNameEventInfo)
ZU_IMPLEMENT_CLASS_OBJECT_IDENTITY(Zu_EventInfo::Zu_EventInfoClassObject, s_typeNameEventInfoClass)

Zu_EventInfo::Zu_EventInfoClassObject::Zu_EventInfoClassObject()
    : Zu_NativeClassObjectT(s_typeNameEventInfo)
{
}

namespace {

using Self = Zu_EventInfo;

// Only eventid has a setter; the two objects are set from native code through SetFromObjects.
const _MAP_OBJPROP_INFO s_propRows[] = {
    //              name                   id  flags                 getter                          setter             type kind default
    ZU_PROP_ROW_EX("eventid",              1,  0,                    &Self::get_eventid,             &Self::set_eventid, "", 6,   "0"),
    ZU_PROP_ROW_EX("fromobject",           2,  ZU_PROP_READONLY,     &Self::get_fromobject,          nullptr,           "", 100, "0"),
    ZU_PROP_ROW_EX("fromreferenceobject",  3,  ZU_PROP_READONLY,     &Self::get_fromreferenceobject, nullptr,           "", 100, "0"),
    ZU_MAP_END};

}  // namespace

ZU_IMPLEMENT_PROP_MAP(Zu_EventInfo, Zu_Object, s_propRows)

Zu_EventInfo::~Zu_EventInfo() = default;

Zu_EventInfo* Zu_EventInfo::Find(Zu_Object* object) noexcept
{
    int depth = 0;
    // The depth limit ends the walk even when the chain of super-objects runs in a circle.
    for (Zu_Object* o = object; o && depth < ZU_MAX_PARENT_DEPTH; o = o->GetSuperObject(), ++depth) {
        // The first object that reports the type ends the search, even if the cast then gives
        // null.
        if (o->IsInstanceOf(_TypeCode()))
            return dynamic_cast<Zu_EventInfo*>(o);
    }
    return nullptr;
}

void Zu_EventInfo::SetFromObjects(const Zu_Object* delegate, const Zu_Object* from)
{
    // A source-less firing with script handlers passes null for both objects.
    m_fromObject.Assign(const_cast<Zu_Object*>(delegate));
    m_fromReferenceObject.Assign(const_cast<Zu_Object*>(from));
}

// ---- script members ----

int32_t Zu_EventInfo::get_eventid(Zu_Variant& out)
{
    out.Set(m_eventId);
    return 0;
}

int32_t Zu_EventInfo::set_eventid(const Zu_Variant& value)
{
    m_eventId = value.GetString();
    return 0;
}

int32_t Zu_EventInfo::get_fromobject(Zu_Variant& out)
{
    if (!m_fromObject.IsNull())
        out.SetObject(m_fromObject.GetPtr(), 0);
    return 0;
}

int32_t Zu_EventInfo::get_fromreferenceobject(Zu_Variant& out)
{
    if (!m_fromReferenceObject.IsNull())
        out.SetObject(m_fromReferenceObject.GetPtr(), 0);
    return 0;
}

Zu_EventInfo* Zu_EventInfo::SetParam() { return this; }

// ---- named variables ----

int32_t Zu_EventInfo::GetVariable(const Zu_XString& name, Zu_Variant& out, int byRef) const
{
    const Zu_Variable* item = m_variables.Lookup(name);
    if (!item)
        return Zu_Object::GetVariable(name, out, byRef);
    // The reference points at the stored value itself, so writing through it changes the variable,
    // and it must not outlive the variable.
    if (byRef)
        out.SetReference(&item->m_value);
    else
        out.SetValue(item->m_value);
    return 0;
}

int32_t Zu_EventInfo::SetVariable(const Zu_XString& name, const Zu_Variant& value)
{
    // An unknown name is not added here; that takes AddVariable.
    Zu_Variable* item = m_variables.Lookup(name);
    if (!item)
        return Zu_Object::SetVariable(name, value);
    item->m_value = value;
    return 0;
}

int32_t Zu_EventInfo::AddVariable(const Zu_XString& name, const Zu_Variant& value, int flags)
{
    // SetValue gives the position of the new or overwritten entry; a null entry there means that
    // the value could not be stored.
    Zu_Variable* item = m_variables.GetValueAt(m_variables.SetValue(name, value));
    if (!item)
        return ZU_E_FAIL;
    // Flags of 0x0102 give attribute byte 0x02 and owned-child 1; 0x0002 gives the same byte and
    // owned-child 0.
    item->m_value.SetAttribute(uint8_t(flags & 0xFF));
    item->m_value.SetOwnedChild((flags & 0xFF00) ? 1 : 0);
    return 0;
}

int32_t Zu_EventInfo::DelVariable(const Zu_XString& name)
{
    // Only the object's own variables can be deleted; the base class is not asked.
    const Zu_Variable* item = m_variables.Lookup(name);
    if (!item)
        return ZU_E_NOMEMBER;
    // This bit comes from the low byte of the flags given to AddVariable.
    if (item->m_value.GetAttribute() & ZU_ATTR_DONTDELETE)
        return ZU_E_FAIL;
    m_variables.GetBody()->RemoveByName(name);
    return 0;
}

int Zu_EventInfo::GetObjectByName(const Zu_XString& name, Zu_Variant* holder,
                                  _InvokeFuncInfo& info, ZU_OBJECT_RELATION relation) const
{
    // Members of the base lookup win over a variable of the same name, whereas GetVariable looks
    // at the variables first.
    const int found = Zu_Object::GetObjectByName(name, holder, info, relation);
    if (found != -1)
        return found;
    const Zu_Variable* item = m_variables.Lookup(name);
    if (!item)
        return -1;
    if (holder)
        holder->SetReference(&item->m_value);
    return 1;
}

int Zu_EventInfo::GetNextEnumerable(int index, Zu_XString& name, int enumerableOnly) const
{
    if (index < -1) {
        name.Empty();
        return -2;
    }
    // Rows take the indexes below rowCount and variables those from rowCount on. With 3 rows and 2
    // named variables, index 2 gives 3, index 3 gives 4 and index 4 gives -2.
    const int rowCount = GetObjPropMapCount();
    int i = index + 1;
    for (; i < rowCount; ++i) {
        const _MAP_OBJPROP_INFO* row = GetObjPropInfo(i);
        if (!row)
            continue;
        // These flags hide rows only; variables are listed whatever enumerableOnly says.
        const int32_t hidden = ZU_PROP_DONTENUM | ZU_MEMBER_PROTECTED | ZU_MEMBER_PRIVATE;
        if (!enumerableOnly || (row->info.flags & hidden) == 0) {
            name.Set(row->name, -1);
            return i;
        }
    }
    // The row loop has left i at rowCount or above, so j starts at 0 or higher.
    for (int j = i - rowCount; j < m_variables.GetCount(); ++j) {
        const Zu_Variable& item = m_variables.GetMemberValueAt(j);
        if (!item.m_name.IsEmpty()) {
            name = item.m_name;
            return rowCount + j;
        }
    }
    name.Empty();
    return -2;
}
