// Zu_ObjectPtr: reference handling of the counted object pointer.
#include "object/Zu_ObjectPtr.h"

#include "object/Zu_ArrayObject.h"

// Swaps the object in a counted slot, with Assign skipping the one already held and leaving the
// rest to Attach.
void Zu_ObjectPtr::Attach(Zu_Object* object) noexcept
{
    Zu_Object* previous = m_pObject;
    // Re-attaching the held object balances out: count 1 rises to 2 here and returns to 1 below.
    if (object)
        object->AddRef();
    m_pObject = object;
    if (previous)
        previous->Release();
}

void Zu_ObjectPtr::Assign(Zu_Object* object) noexcept
{
    if (object == m_pObject)
        return;
    Attach(object);
}

void Zu_ObjectPtr::Release() noexcept
{
    Zu_Object* previous = m_pObject;
    m_pObject = nullptr;
    if (previous)
        previous->Release();
}

int32_t Zu_ObjectPtr::GetCount() const
{
    // Casting null gives null, so an empty slot needs no separate test.
    const Zu_ArrayObject* array = dynamic_cast<const Zu_ArrayObject*>(m_pObject);
    return array ? array->GetItemCount() : 0;
}
