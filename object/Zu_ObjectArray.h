// Zu_ObjectArray: arrays of counted objects: the counted-pointer array, "ObjectArray" (reached by
// position or by the objects' names) and the name-keyed object hash array, with script members.
#pragma once

#include <cstdint>

#include "object/Zu_ArrayObject.h"
#include "object/Zu_HashArray.h"
#include "object/Zu_ObjectMap.h"
#include "object/Zu_ObjectPtr.h"
#include "platform/Zu_Platform.h"

// Counted-pointer array: capacity, count, slots. Each non-null slot holds one reference to its
// object; slots may be null. Growth by the rule of foundation/Zu_ArrayGrowth.h, new slots null.
// Objects leave the array before they are released, so a destructor that uses the array again
// finds it consistent. A bad position or a size beyond the block limit changes nothing.
class ZU_API Zu_ObjectPtrArrayBase {
public:
    ZU_POOL_NEW_DELETE

    constexpr Zu_ObjectPtrArrayBase() noexcept : m_nCapacity(0), m_nCount(0), m_pSlots(nullptr) {}
    ~Zu_ObjectPtrArrayBase() { RemoveAll(); }
    Zu_ObjectPtrArrayBase(const Zu_ObjectPtrArrayBase&) = delete;
    Zu_ObjectPtrArrayBase& operator=(const Zu_ObjectPtrArrayBase&) = delete;

    int32_t GetCount() const noexcept { return m_nCount; }
    int32_t GetCapacity() const noexcept { return m_nCapacity; }
    // The object at i, or null (null slot, or i outside [0, count)).
    Zu_Object* GetAt(int32_t i) const noexcept
    {
        return i >= 0 && i < m_nCount ? m_pSlots[i] : nullptr;
    }
    // Slot i gets object (referenced first, then the old one released; the same object changes
    // nothing). 1, or 0 for i outside [0, count).
    int32_t SetAt(int32_t i, Zu_Object* object);
    // Appends a slot holding object (null allowed); its position, or -1 when it cannot grow.
    int32_t Add(Zu_Object* object);
    // Opens a null slot at i (at or beyond count appends; below 0 opens at 0); its position, or
    // -1 when it cannot grow.
    int32_t InsertAt(int32_t i);
    // Removes n slots from i (n cut to the end): 1, or 0 for i outside [0, count) or n below 1.
    int32_t RemoveAt(int32_t i, int32_t n = 1);
    // 0 frees everything; smaller releases the slots from n on; larger adds null slots. 1, or 0
    // (unchanged) for a negative n or when it cannot grow.
    int32_t SetSize(int32_t n);
    void RemoveAll();
    // Releases every object, then copies other's slots in order (each object referenced, null
    // slots stay null). Null or this array: left empty.
    void CopyFrom(const Zu_ObjectPtrArrayBase* other);

private:
    bool Reserve(int64_t n);
    // Releases n detached slots.
    static void ReleaseSlots(Zu_Object* const* slots, int32_t n) noexcept;

    int32_t m_nCapacity;
    int32_t m_nCount;
    Zu_Object** m_pSlots;  // pool block of capacity slots; null when capacity is 0
};

// "ObjectArray": base of the typed object arrays (which add their type name and item type name).
class ZU_API Zu_ObjectArrayObject : public Zu_ArrayObjectT<Zu_ObjectPtrArrayBase, Zu_ObjectArrayObject> {
    ZU_DECLARE_OBJECT_MAP()

public:
    static const char* _TypeName() noexcept;  // "ObjectArray"
    static ZuTypeCode _TypeCode() noexcept;

    int32_t GetCount() const noexcept { return m_body.GetCount(); }
    // The object at i, or null (null slot, or i outside [0, count)).
    Zu_Object* GetAt(int32_t i) const noexcept { return m_body.GetAt(i); }

    // Objects' text forms appended to out, comma-separated ("[object Type]" for one that has
    // none); null slots add nothing but a slot before the last still adds its comma. 1.
    int ConvToString(Zu_XString& out) const override;
    int ConvToLocaleString(Zu_XString& out, const char* locale) const override;
    // Positions in order, named by their decimal text (the empty text for a null slot).
    int GetNextEnumerable(int index, Zu_XString& name, int enumerableOnly) const override;
    // Makes the child by the node's element name, runs its creation hooks and appends it;
    // -1 when no child is made or OnCreate fails, OnCreateComplete's status when negative.
    int32_t LoadChildItem(const char* id, Zu_XmlNode& node) override;
    // Each held object as a child without a name; -1 for a null node, else the first failure
    // of a child (every child is written all the same).
    int32_t SerializeXML_Contents(Zu_XmlNode* node) override;

    // Slot 122: the type name of the items; null here.
    virtual const char* GetItemTypeName() const;

    // Script members (value forms; statuses as listed in the source).
    int32_t get_length(Zu_Variant& out);
    int32_t method_get_item(const Zu_Variant* args, int count, Zu_Variant& result) override;
    int32_t method_set_item(const Zu_Variant* args, int count, Zu_Variant& result) override;
    int32_t method_clear(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_add(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_insert(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_delete(const Zu_Variant* args, int count, Zu_Variant& result);

protected:
    // Every held object gets OnDestroy and SetParentObject(null) in position order, then the
    // array is emptied. A re-entrant call (an array that holds itself) does nothing.
    void OnDestroy() override;

private:
    int ConvToLocaleStringImpl(Zu_XString& out, bool useLocale, const char* locale) const;

    // Set while the text form or OnDestroy runs: an array reached again through its own items
    // (a cycle) is not walked twice.
    mutable bool m_inText = false;
    bool m_inDestroy = false;
};

// Body of the object hash array: named counted objects, names compared byte-wise with case.
class ZU_API Zu_ObjectHashArrayBase : public Zu_HashArrayT<Zu_NamedObject> {
public:
    // AddName(name), then the item's object is replaced (the new one referenced first). The
    // position, or -1 when the item cannot be made.
    int32_t AddObject(const char* name, Zu_Object* object);
    // A new item for name holding object; the position, or -1 when the name is present (or the
    // item cannot be made).
    int32_t SetItem(const char* name, Zu_Object* object);
    // The item's name ("" for an empty name), or null outside [0, count).
    const char* GetNameAt(int32_t i) const noexcept;
    // The item's object, or null.
    Zu_Object* GetObjectAt(int32_t i) const noexcept;
};

// Name-keyed array of counted objects. It has no type name of its own ("ArrayBase"): the library
// makes only derived classes, each with its own.
class ZU_API Zu_ObjectHashArrayObject : public Zu_ArrayObject {
    ZU_DECLARE_OBJECT_MAP()

public:
    ~Zu_ObjectHashArrayObject() override;

    // Empties, then copies another object hash array's items (null, this or another class: empty).
    void FromObject(const Zu_Object* source) override;
    int GetItemCount() const override { return m_body.GetCount(); }
    int ConvToString(Zu_XString& out) const override;
    int ConvToLocaleString(Zu_XString& out, const char* locale) const override;
    // Positions in order, named by the items' names.
    int GetNextEnumerable(int index, Zu_XString& name, int enumerableOnly) const override;
    // -1 for a null id; else the child made by the node's element name is added under id
    // (-1 when id is present).
    int32_t LoadChildItem(const char* id, Zu_XmlNode& node) override;

    Zu_ObjectHashArrayBase& GetBody() noexcept { return m_body; }
    const Zu_ObjectHashArrayBase& GetBody() const noexcept { return m_body; }

    int32_t get_length(Zu_Variant& out);
    int32_t method_get_item(const Zu_Variant* args, int count, Zu_Variant& result) override;
    int32_t method_set_item(const Zu_Variant* args, int count, Zu_Variant& result) override;
    int32_t method_clear(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_add(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_delete(const Zu_Variant* args, int count, Zu_Variant& result);

protected:
    void OnDestroy() override;

    Zu_ObjectHashArrayBase m_body;

private:
    int ConvToLocaleStringImpl(Zu_XString& out, bool useLocale, const char* locale) const;

    mutable bool m_inText = false;
    bool m_inDestroy = false;
};

// Exported type identity only; the library builds no object of this class.
struct ZU_API Zu_ClassObjectBaseArrayObject {
    static const char* _TypeName() noexcept;  // "ClassObjectBaseArray"
    static ZuTypeCode _TypeCode() noexcept;
};
