// Zu_TypedArray: arrays of fixed item type (integers, untyped pointers, strings, names, name/value
// strings) as array objects, and the handles that make them on first use.
#pragma once

#include <cstdint>
#include <cstring>

#include "foundation/Zu_ArrayGrowth.h"
#include "foundation/Zu_XStrArrayBase.h"
#include "object/Zu_ArrayObject.h"
#include "object/Zu_HashArray.h"
#include "object/Zu_ObjectPtr.h"

// Exported null items of the plain arrays.
template <class T>
struct Zu_TraitT;
template <>
struct ZU_API Zu_TraitT<void*> {
    static void* const _ZuNullPVOID;
};

// Body of the integer and pointer arrays: capacity, count, items (a pool block). Growth by the
// rule of foundation/Zu_ArrayGrowth.h; new items are zero. Positions and counts are int32;
// a bad position or a size beyond the block limit changes nothing.
template <class T>
class Zu_PodArrayT {
public:
    ZU_POOL_NEW_DELETE

    Zu_PodArrayT() noexcept : m_nCapacity(0), m_nCount(0), m_pItems(nullptr) {}
    ~Zu_PodArrayT() { ZuMemFree(m_pItems); }
    Zu_PodArrayT(const Zu_PodArrayT&) = delete;
    Zu_PodArrayT& operator=(const Zu_PodArrayT&) = delete;

    int32_t GetCount() const noexcept { return m_nCount; }
    int32_t GetCapacity() const noexcept { return m_nCapacity; }
    const T* GetData() const noexcept { return m_pItems; }
    // Item i, or null outside [0, count).
    T* GetAtPtr(int32_t i) const noexcept { return i >= 0 && i < m_nCount ? m_pItems + i : nullptr; }
    // Item i, or zero outside [0, count).
    T GetAt(int32_t i) const noexcept { return i >= 0 && i < m_nCount ? m_pItems[i] : T(); }
    // Position of the first item equal to v, or -1.
    int32_t Find(T v) const noexcept
    {
        for (int32_t i = 0; i < m_nCount; ++i) {
            if (m_pItems[i] == v)
                return i;
        }
        return -1;
    }

    // 0: frees the items; smaller: cuts the count; larger: grows with zero items. 1, or 0
    // (unchanged) for a negative n or when the array cannot grow.
    int32_t SetSize(int32_t n)
    {
        if (n < 0)
            return 0;
        if (n == 0) {
            RemoveAll();
            return 1;
        }
        if (n > m_nCount) {
            if (!Reserve(n))
                return 0;
            std::memset(static_cast<void*>(m_pItems + m_nCount), 0, size_t(n - m_nCount) * sizeof(T));
        }
        m_nCount = n;
        return 1;
    }
    // Opens a zero item at i (i at or beyond count appends); its position, or -1 for a negative
    // i or when the array cannot grow.
    int32_t InsertAt(int32_t i)
    {
        if (i < 0 || !Reserve(int64_t(m_nCount) + 1))
            return -1;
        if (i > m_nCount)
            i = m_nCount;
        std::memmove(static_cast<void*>(m_pItems + i + 1), static_cast<const void*>(m_pItems + i),
                     size_t(m_nCount - i) * sizeof(T));
        m_pItems[i] = T();
        ++m_nCount;
        return i;
    }
    // Appends v; its position, or -1.
    int32_t Add(T v)
    {
        const int32_t i = InsertAt(m_nCount);
        if (i >= 0)
            m_pItems[i] = v;
        return i;
    }
    // Removes n items from i (n cut to the end): 1, or 0 for n below 1 or i outside [0, count).
    int32_t RemoveAt(int32_t i, int32_t n = 1)
    {
        if (i < 0 || i >= m_nCount)
            return 0;
        if (int64_t(i) + n > m_nCount)
            n = m_nCount - i;
        if (n < 1)
            return 0;
        std::memmove(static_cast<void*>(m_pItems + i), static_cast<const void*>(m_pItems + i + n),
                     size_t(m_nCount - i - n) * sizeof(T));
        m_nCount -= n;
        return 1;
    }
    void RemoveAll() noexcept
    {
        ZuMemFree(m_pItems);
        m_pItems = nullptr;
        m_nCapacity = 0;
        m_nCount = 0;
    }
    // This array becomes exactly other's n items from start (n below 0: to the end); start is
    // clipped to [0, other's count] and n to what follows it; other may be this array. Returns
    // n, or -1 (unchanged) when the array cannot grow. A null other gives an empty array.
    int32_t CopyRange(const Zu_PodArrayT* other, int32_t start, int32_t n)
    {
        const int32_t otherCount = other ? other->m_nCount : 0;
        if (start < 0)
            start = 0;
        if (start > otherCount)
            start = otherCount;
        if (n < 0 || n > otherCount - start)
            n = otherCount - start;
        if (n > 0) {
            if (!Reserve(n))
                return -1;
            std::memmove(static_cast<void*>(m_pItems), static_cast<const void*>(other->m_pItems + start),
                         size_t(n) * sizeof(T));
        }
        m_nCount = n;
        return n;
    }
    // Empties, then copies other's items in order. Null or this array: left empty.
    void CopyFrom(const Zu_PodArrayT* other)
    {
        RemoveAll();
        if (other && other != this)
            CopyRange(other, 0, -1);
    }

protected:
    bool Reserve(int64_t n)
    {
        if (n <= m_nCapacity)
            return true;
        const int32_t capacity = ZuGrowCapacity(m_nCapacity, n, sizeof(T));
        if (capacity < n)
            return false;
        void* block = ZuMemRealloc(m_pItems, size_t(capacity) * sizeof(T));
        if (!block)
            return false;
        m_pItems = static_cast<T*>(block);
        m_nCapacity = capacity;
        return true;
    }

    int32_t m_nCapacity;
    int32_t m_nCount;
    T* m_pItems;
};

// Integers, with the bulk operations that keep a list of ascending positions into another list
// in step with that list: -1 marks a value being deleted inside them.
class ZU_API Zu_IntArrayBase : public Zu_PodArrayT<int32_t> {
public:
    // Removes every negative value, keeping the order; the new count.
    int32_t RemoveDeletedValues();
    // Values v with low <= v < high become -1; when any did, every negative value is removed.
    // The number marked.
    int32_t DeleteAllValues(int32_t low, int32_t high);
    // 1 when some value is >= v, else 0.
    int32_t CheckAllValues(int32_t v) const;
    // from below 1: delta is added to every value; else to every value >= from. Number changed.
    int32_t ChangeAllValues(int32_t from, int32_t delta);
    // Values >= from: those below from + n become -1 (then removed), the others drop by n.
    // Number deleted plus changed; 0 for a negative n.
    int32_t DeleteAndChangeAllValues(int32_t from, int32_t n);
    // SetSize(n), then item i = i.
    void Reset(int32_t n);
    // v below 0: -1. Else v goes before the first value >= v (last when none) and delta is added
    // to every value after it; the position used, or -1 when the array cannot grow.
    int32_t InsertAndChangeAllValues(int32_t v, int32_t delta);
};

class ZU_API Zu_PVOIDArrayBase : public Zu_PodArrayT<void*> {};

// ---- array objects: type name, then "ArrayBase", then the root ----

class ZU_API Zu_IntArrayObject : public Zu_ArrayObjectT<Zu_IntArrayBase, Zu_IntArrayObject> {
public:
    static const char* _TypeName() noexcept;  // "IntArray"
    static ZuTypeCode _TypeCode() noexcept;
};

// Pointers are not owned.
class ZU_API Zu_PVOIDArrayObject : public Zu_ArrayObjectT<Zu_PVOIDArrayBase, Zu_PVOIDArrayObject> {
public:
    static const char* _TypeName() noexcept;  // "PVOIDArray"
    static ZuTypeCode _TypeCode() noexcept;
};

class ZU_API Zu_XStrArrayObject : public Zu_ArrayObjectT<Zu_XStrArrayBase, Zu_XStrArrayObject> {
public:
    static const char* _TypeName() noexcept;  // "XStrArray"
    static ZuTypeCode _TypeCode() noexcept;
};

class ZU_API Zu_XStrHashArrayObject
    : public Zu_ArrayObjectT<Zu_XStrHashArrayBase, Zu_XStrHashArrayObject> {
public:
    static const char* _TypeName() noexcept;  // "XStrHashArray"
    static ZuTypeCode _TypeCode() noexcept;
};

class ZU_API Zu_NamedStrArrayObject
    : public Zu_ArrayObjectT<Zu_NamedStrArrayBase, Zu_NamedStrArrayObject> {
public:
    static const char* _TypeName() noexcept;  // "NamedStrArray"
    static ZuTypeCode _TypeCode() noexcept;
};

// ---- handles: each makes its object on first use and owns one reference; copies share it ----

class ZU_API Zu_IntArray {
public:
    ZU_POOL_NEW_DELETE

    // The object, made on first use; null only when the pool is exhausted.
    Zu_IntArrayObject* GetObject();
    // Appends v (making the object if needed); its position, or -1.
    int32_t Add(int32_t v);
    // Item i, or null without an object or outside [0, count).
    int32_t* GetAtPtr(int32_t i) const;
    // Position of the first item equal to v, or -1 (also without an object).
    int32_t Find(int32_t v) const;
    // RemoveAt of the body: 1, or 0 without an object or for i outside [0, count).
    int32_t RemoveAt(int32_t i, int32_t n = 1);
    int32_t GetCount() const { return m_object.GetCount(); }

private:
    Zu_IntArrayBase* Body() const;
    Zu_ObjectPtr m_object;  // only ever a Zu_IntArrayObject made here
};

class ZU_API Zu_PVOIDArray {
public:
    ZU_POOL_NEW_DELETE

    Zu_PVOIDArrayObject* GetObject();
    int32_t Add(void* p);
    void** GetAtPtr(int32_t i) const;
    // Item i, or null without an object or outside [0, count).
    void* GetAt(int32_t i) const;
    int32_t Find(const void* p) const;
    int32_t RemoveAt(int32_t i, int32_t n = 1);
    int32_t GetCount() const { return m_object.GetCount(); }

private:
    Zu_PVOIDArrayBase* Body() const;
    Zu_ObjectPtr m_object;  // only ever a Zu_PVOIDArrayObject made here
};

class ZU_API Zu_XStrArray {
public:
    ZU_POOL_NEW_DELETE

    Zu_XStrArrayObject* GetObj();
    // Appends text (making the object if needed); its position, or -1.
    int32_t Add(const Zu_XString& text);
    // Zu_XStrArrayBase::Parse into the object (made if needed); the count, 0 when it cannot be made.
    int32_t Parse(const char* text, int n, const char* separators, char escape, int mergeSeparators,
                  int quotes, int stripQuotes, int dropSeparators, int brackets);
    // The string at i, or Zu_XString::_ZuNullString without an object or outside [0, count).
    const Zu_XString& GetAt(int32_t i) const;
    int32_t GetCount() const { return m_object.GetCount(); }

private:
    Zu_ObjectPtr m_object;  // only ever a Zu_XStrArrayObject made here
};

class ZU_API Zu_XStrHashArray {
public:
    ZU_POOL_NEW_DELETE

    // The object (five buckets when new), made on first use.
    Zu_XStrHashArrayObject* GetObj();
    int32_t GetCount() const { return m_object.GetCount(); }

private:
    Zu_ObjectPtr m_object;  // only ever a Zu_XStrHashArrayObject made here
};
