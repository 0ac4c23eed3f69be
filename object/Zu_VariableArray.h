// Zu_VariableArray: named values in insertion order (Zu_VariableArrayBase), the counted object
// that holds them ("VariableArray"), the handle that makes it on first use, and their big-endian
// binary form.
#pragma once

#include <cstdint>

#include "foundation/Zu_Buffer.h"
#include "object/Zu_ArrayObject.h"
#include "object/Zu_HashArray.h"
#include "object/Zu_ObjectPtr.h"
#include "platform/Zu_Platform.h"

// Names compare byte for byte, with case.
class ZU_API Zu_VariableArrayBase : public Zu_HashArrayT<Zu_Variable> {
public:
    // Magic of the optional header of the binary form.
    static constexpr uint32_t kMagic = 0xFE10;
    // Longest name and most items the binary form can carry.
    static constexpr int32_t kMaxNameLength = 0x7FFF;
    static constexpr int32_t kMaxItems = 0xFFFF;

    using Zu_HashArrayT<Zu_Variable>::AddItem;

    // The item named name, or null.
    Zu_Variable* FindValue(const char* name) const noexcept { return Lookup(name); }
    // The item named name, or Zu_Variable::_ZuNullVariable.
    const Zu_Variable& GetValueByName(const char* name) const noexcept { return GetItemByName(name); }
    // A new item named as item, holding a copy of its value: its position, or -1 when the name is
    // present (the item there keeps its value) or cannot be added.
    int32_t AddItem(const Zu_Variable& item);

    // Appends the binary form (with the header FE 10, type's low 16 bits and the body length
    // when header is non-zero) and returns out's length. An item with an empty name is written as
    // a zero name length without its value. -1, with out unchanged, when a name is longer than
    // kMaxNameLength, there are more than kMaxItems items, a value cannot be written or out
    // would pass the int32 range.
    int Save(Zu_Buffer& out, int header, int type) const;
    // Empties the array, then reads the items of the form at data (size bytes; the body ends
    // where its header says). Returns the bytes used, header included; 0 for no data or a bad
    // header (short, wrong magic, a length beyond the data); -1 for a body cut inside the count,
    // a name length or a name; the value reader's negative result for a value that does not
    // read. Items read before a failure stay. A name already present keeps its first value; an
    // item whose name is empty (or starts with a zero byte) is read but not added.
    int Load(const unsigned char* data, int size, int header);
};

class ZU_API Zu_VariableArrayObject
    : public Zu_ArrayObjectT<Zu_VariableArrayBase, Zu_VariableArrayObject> {
    friend class Zu_VariableArray;  // runs the destroy hook for its holder

public:
    static const char* _TypeName() noexcept;  // "VariableArray"
    static ZuTypeCode _TypeCode() noexcept;
};

// Handle of one Zu_VariableArrayObject, made on first need; copies share it.
class ZU_API Zu_VariableArray {
public:
    ZU_POOL_NEW_DELETE

    // The object, made empty (five buckets) when there is none; null only when the pool is
    // exhausted.
    Zu_VariableArrayObject* GetObject();
    // The body, or null while no object exists.
    Zu_VariableArrayBase* GetBody() const noexcept;
    // The item named name, or null (also without an object).
    Zu_Variable* Lookup(const char* name) const;
    // Finds or adds name and writes value through to it (Zu_Variant::Set: the stored attribute
    // byte stays). A value that already holds what the item holds changes nothing, so an owned
    // child stored again is neither destroyed nor released. The position, or -1.
    int32_t SetValue(const char* name, const Zu_Variant& value);
    // The item at i, or null (no object, i outside [0, count)).
    Zu_Variable* GetValueAt(int32_t i) const;
    // The item at i, or Zu_Variable::_ZuNullVariable.
    const Zu_Variable& GetMemberValueAt(int32_t i) const;
    // The object's destroy hook, then its parent link cleared; nothing without an object.
    void OnDestroy();
    int32_t GetCount() const { return m_object.GetCount(); }

private:
    Zu_ObjectPtr m_object;  // only ever a Zu_VariableArrayObject made here
};
