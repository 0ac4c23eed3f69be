// Zu_VariantArray: the variant array: its element block (Zu_VariantArrayBase), the script-visible
// array object ("VariantArray") and the handle that makes the object on first use.
#pragma once

#include <cstdint>

#include "object/Zu_ArrayObject.h"
#include "object/Zu_ObjectMap.h"
#include "object/Zu_ObjectPtr.h"
#include "platform/Zu_Platform.h"
#include "value/Zu_Variant.h"

// A growable block of variants. Elements 0 to count - 1 are live and own what they hold; records
// from count to capacity - 1 own nothing and are never read. Records move as plain bytes (the
// variant is trivially relocatable), so growing and shifting neither add nor drop references.
// Indexes and counts are int32: a bad index or a size beyond the block limit changes nothing.
class ZU_API Zu_VariantArrayBase {
public:
    ZU_POOL_NEW_DELETE

    constexpr Zu_VariantArrayBase() noexcept : m_nCapacity(0), m_nCount(0), m_pData(nullptr) {}
    ~Zu_VariantArrayBase() { FreeElements(); }
    Zu_VariantArrayBase(const Zu_VariantArrayBase&) = delete;
    Zu_VariantArrayBase& operator=(const Zu_VariantArrayBase&) = delete;

    int32_t GetCount() const noexcept { return m_nCount; }
    int32_t GetCapacity() const noexcept { return m_nCapacity; }
    // Element i, or null outside [0, count).
    Zu_Variant* GetAt(int32_t i) const noexcept
    {
        return i >= 0 && i < m_nCount ? m_pData + i : nullptr;
    }

    // Grows to n elements, the new ones EMPTY; an n below the count truncates. 1, or 0 (nothing
    // changed) for a negative n or when the block cannot grow.
    int32_t SetSize(int32_t n);
    // Appends a copy of value (a BYREF gives its target's content; value may be an element of
    // this block). The new index, or -1 when the block cannot grow.
    int32_t Add(const Zu_Variant& value);
    // Opens one EMPTY element at i, moving the later ones up; i at or beyond the count appends,
    // a negative i opens at 0. The index opened, or -1 when the block cannot grow.
    int32_t InsertAt(int32_t i);
    // Removes n elements from i, n cut to the end. 1, or 0 when nothing is removed (i outside
    // [0, count), or n below 1).
    int32_t RemoveAt(int32_t i, int32_t n = 1);
    // Releases every element and frees the block; capacity and count 0. 1.
    int32_t RemoveAll();
    // Releases the elements from n on; nothing when n >= count (a negative n empties). 1.
    int32_t Truncate(int32_t n);
    // This block becomes a copy of n elements of source from start (n below 0: to the source's
    // end; start clipped to [0, source count], n to what follows it; source may be this block).
    // The number copied, or -1 (unchanged) when the block cannot grow.
    int32_t CopyRange(const Zu_VariantArrayBase& source, int32_t start, int32_t n);
    // Empties, then copies other's elements. Null or this block: left empty.
    void CopyFrom(const Zu_VariantArrayBase* other);
    // Releases every element and frees the block, leaving the fields as they were (destructor).
    void FreeElements() noexcept;

private:
    // Room for n elements by the growth rule; false when n is beyond the block limit or no
    // memory can be had.
    bool Reserve(int64_t n);
    // Releases the records of a block that no longer belongs to this array.
    static void ReleaseRecords(Zu_Variant* records, int32_t n) noexcept;

    int32_t m_nCapacity;
    int32_t m_nCount;
    Zu_Variant* m_pData;  // pool block of capacity records; null when capacity is 0
};

// "VariantArray": the object an ARRAY value holds. Made with count 0; its creator (usually a
// Zu_VariantArray handle) takes the first reference.
class ZU_API Zu_VariantArrayObject
    : public Zu_ArrayObjectT<Zu_VariantArrayBase, Zu_VariantArrayObject> {
    ZU_DECLARE_OBJECT_MAP()

public:
    static const char* _TypeName() noexcept;  // "VariantArray"
    static ZuTypeCode _TypeCode() noexcept;

    // Element i, or null outside [0, count).
    Zu_Variant* GetAt(int32_t i) const noexcept { return m_body.GetAt(i); }
    int32_t GetCount() const noexcept { return m_body.GetCount(); }

    // Script members. Indexes are the first argument's ToInt32(0, 0); every handler returns 0,
    // or -1 (result unchanged) for an argument count it does not accept.
    int32_t get_length(Zu_Variant& out);  // INT32 element count
    // get_item(idx): a copy of the element, EMPTY for an index outside the elements.
    int32_t method_get_item(const Zu_Variant* args, int count, Zu_Variant& result) override;
    // set_item(idx, value): the element gets a copy of value; nothing outside the elements.
    int32_t method_set_item(const Zu_Variant* args, int count, Zu_Variant& result) override;
    // clear(...): empties the array, whatever the arguments.
    int32_t method_clear(const Zu_Variant* args, int count, Zu_Variant& result);
    // add(value): INT32 index of the appended copy.
    int32_t method_add(const Zu_Variant* args, int count, Zu_Variant& result);
    // insert(idx, value): INT32 index used (at or beyond the end appends; below 0 inserts at 0).
    int32_t method_insert(const Zu_Variant* args, int count, Zu_Variant& result);
    // delete(idx) or delete(idx, n): BOOLEAN, 1 when something was removed.
    int32_t method_delete(const Zu_Variant* args, int count, Zu_Variant& result);
};

// Handle of a variant array: null until the first operation that needs the object, then one
// reference to it. Copies share the object.
class ZU_API Zu_VariantArray {
public:
    ZU_POOL_NEW_DELETE

    // The object, made empty when the handle is null; null only when the pool is exhausted.
    Zu_VariantArrayObject* GetArrayObject();
    // The object held, or null; never makes one.
    Zu_VariantArrayObject* GetHeldObject() const noexcept
    {
        return static_cast<Zu_VariantArrayObject*>(m_object.GetPtr());
    }
    // Makes the object if needed and grows it to n elements when n exceeds the count; the
    // element count afterwards (0 when the object cannot be made).
    int32_t Reserve(int32_t n);
    // Element i, or null when the handle is null or i is outside [0, count).
    Zu_Variant* GetAt(int32_t i) const noexcept;
    // Makes the object if needed, then appends a copy of value; its index, or -1.
    int32_t Add(const Zu_Variant& value);
    // Element count; 0 for a null handle.
    int32_t GetCount() const noexcept;

private:
    Zu_ObjectPtr m_object;  // only ever a Zu_VariantArrayObject
};
