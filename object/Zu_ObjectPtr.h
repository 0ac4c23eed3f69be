// Zu_ObjectPtr: a counted object pointer; a non-null slot holds one reference to its object.
#pragma once

#include <cstdint>

#include "object/Zu_Object.h"

class ZU_API Zu_ObjectPtr {
public:
    ZU_POOL_NEW_DELETE

    constexpr Zu_ObjectPtr() noexcept : m_pObject(nullptr) {}
    // Takes a reference of its own to object (null allowed).
    explicit Zu_ObjectPtr(Zu_Object* object) noexcept : m_pObject(object)
    {
        if (object)
            object->AddRef();
    }
    Zu_ObjectPtr(const Zu_ObjectPtr& other) noexcept : Zu_ObjectPtr(other.m_pObject) {}
    ~Zu_ObjectPtr() { Release(); }

    Zu_ObjectPtr& operator=(const Zu_ObjectPtr& other) noexcept
    {
        Assign(other.m_pObject);
        return *this;
    }
    Zu_ObjectPtr& operator=(Zu_Object* object) noexcept
    {
        Assign(object);
        return *this;
    }

    // Stores object and adds a reference to it. Meant for fresh slots; a slot that still holds
    // an object releases it afterwards rather than leaking its reference.
    void Attach(Zu_Object* object) noexcept;
    // Nothing when object is the held one; else the new object is referenced first (the old one
    // may hold its last reference), stored, and only then the old one released.
    void Assign(Zu_Object* object) noexcept;
    void Assign(const Zu_ObjectPtr& other) noexcept { Assign(other.m_pObject); }
    // Clears the slot, then releases what it held (the slot is already null if that re-enters).
    void Release() noexcept;

    Zu_Object* GetPtr() const noexcept { return m_pObject; }
    operator Zu_Object*() const noexcept { return m_pObject; }
    Zu_Object* operator->() const noexcept { return m_pObject; }
    bool IsNull() const noexcept { return m_pObject == nullptr; }

    // Item count of the held array object (its item-count slot); 0 when it holds nothing or an
    // object that is no array.
    int32_t GetCount() const;

protected:
    Zu_Object* m_pObject;
};
static_assert(sizeof(Zu_ObjectPtr) == sizeof(void*), "a counted pointer is one pointer");

// The slot's object, made (count 1, held by the slot) when the slot is empty; null only when
// the pool is exhausted. OBJECT is the class the slot is only ever given.
template <class OBJECT>
OBJECT* ZuMakeOnFirstUse(Zu_ObjectPtr& slot)
{
    if (slot.IsNull()) {
        OBJECT* object = new OBJECT();
        if (!object)
            return nullptr;
        slot.Attach(object);
    }
    return static_cast<OBJECT*>(slot.GetPtr());
}
