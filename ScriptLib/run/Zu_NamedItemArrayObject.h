// Zu_NamedItemArrayObject ("NamedItemArray"): names mapped to 32-bit values in insertion order,
// found by name through the library's hashed name index; a name keeps its first value. Script
// class objects keep their members' access levels in one. No items are open to scripts.
#pragma once

#include <cstdint>

#include "object/Zu_HashArray.h"
#include "object/Zu_ObjectPtr.h"

class ZU_API Zu_NamedItemArrayObject
    : public Zu_ArrayObjectT<Zu_HashArrayT<Zu_NamedRefItem>, Zu_NamedItemArrayObject> {
public:
    static const char* _TypeName() noexcept;  // "NamedItemArray"
    static ZuTypeCode _TypeCode() noexcept;

    // The array held by holder, made (empty) when holder holds none; null without memory.
    static Zu_NamedItemArrayObject* GetOrCreate(Zu_ObjectPtr& holder);
    // Adds name with the value -1: its position, or -1 when the name is present (a null name is
    // the empty name) or cannot be added.
    int32_t AddName(const Zu_XString& name);
    // Adds name with value to the array of holder (made on first use): the name's position, or
    // -1 when the name is present (its first value stays) or cannot be added.
    static int32_t SetItem(Zu_ObjectPtr& holder, const Zu_XString& name, int32_t value);
    // The value of name; false when absent.
    bool Lookup(const Zu_XString& name, int32_t& value) const;
    void RemoveAll() { m_body.RemoveAll(); }
};
