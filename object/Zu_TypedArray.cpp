// Zu_TypedArray: the integer array's bulk operations, type identity of the typed arrays, handles.
#include "object/Zu_TypedArray.h"

namespace {

// Position values wrap at 32 bits rather than overflow.
inline int32_t AddWrapped(int32_t a, int32_t b)
{
    // Signed overflow is undefined in C++, so the sum is taken unsigned: 2147483647 plus 1 gives
    // -2147483648.
    return int32_t(uint32_t(a) + uint32_t(b));
}

}  // namespace

void* const Zu_TraitT<void*>::_ZuNullPVOID = nullptr;

// ---- Zu_IntArrayBase ----

int32_t Zu_IntArrayBase::RemoveDeletedValues()
{
    // Compacts in place. kept never runs ahead of i, so a write only lands on a slot already read:
    // {3, -1, 5} becomes {3, 5}. The capacity stays as it was.
    int32_t kept = 0;
    for (int32_t i = 0; i < m_nCount; ++i) {
        if (m_pItems[i] >= 0)
            m_pItems[kept++] = m_pItems[i];
    }
    m_nCount = kept;
    return kept;
}

int32_t Zu_IntArrayBase::DeleteAllValues(int32_t low, int32_t high)
{
    // Marking first and compacting once keeps this to two passes however many values match. The
    // result counts only values in the range, though the compaction also drops negatives that were
    // there before: {-1, 4, 8} with low 4 and high 5 returns 1 and leaves {8}.
    int32_t marked = 0;
    for (int32_t i = 0; i < m_nCount; ++i) {
        if (m_pItems[i] >= low && m_pItems[i] < high) {
            m_pItems[i] = -1;
            ++marked;
        }
    }
    if (marked > 0)
        RemoveDeletedValues();
    return marked;
}

int32_t Zu_IntArrayBase::CheckAllValues(int32_t v) const
{
    for (int32_t i = 0; i < m_nCount; ++i) {
        if (m_pItems[i] >= v)
            return 1;
    }
    return 0;
}

int32_t Zu_IntArrayBase::ChangeAllValues(int32_t from, int32_t delta)
{
    int32_t changed = 0;
    for (int32_t i = 0; i < m_nCount; ++i) {
        // A from below 1 takes in negative values too. With delta 2, {-1, 3} becomes {1, 5} for
        // from 0, but {-1, 5} for from 1.
        if (from < 1 || m_pItems[i] >= from) {
            m_pItems[i] = AddWrapped(m_pItems[i], delta);
            ++changed;
        }
    }
    return changed;
}

int32_t Zu_IntArrayBase::DeleteAndChangeAllValues(int32_t from, int32_t n)
{
    if (n < 0)
        return 0;
    // The end is computed in 64 bits because from + n can pass the int32 range.
    const int64_t end = int64_t(from) + n;
    int32_t deleted = 0;
    int32_t changed = 0;
    for (int32_t i = 0; i < m_nCount; ++i) {
        const int32_t v = m_pItems[i];
        if (v < from)
            continue;
        // For {1, 4, 6, 9} with from 4 and n 3 the end is 7: 4 and 6 are marked, 9 drops to 6, and
        // the compaction leaves {1, 6}. The result is 3, two deleted plus one changed.
        if (v < end) {
            m_pItems[i] = -1;
            ++deleted;
        } else {
            m_pItems[i] = v - n;  // v >= from + n, so no overflow
            ++changed;
        }
    }
    if (deleted > 0)
        RemoveDeletedValues();
    return deleted + changed;
}

void Zu_IntArrayBase::Reset(int32_t n)
{
    // When the array cannot take the new size, it keeps its old items and is not renumbered.
    if (!SetSize(n))
        return;
    for (int32_t i = 0; i < m_nCount; ++i)
        m_pItems[i] = i;
}

int32_t Zu_IntArrayBase::InsertAndChangeAllValues(int32_t v, int32_t delta)
{
    // A negative value would count as a deletion mark and vanish at the next compaction, so it is
    // refused.
    if (v < 0)
        return -1;
    int32_t pos = 0;
    // Stopping at the first value >= v gives the right place only while the list is ascending.
    while (pos < m_nCount && m_pItems[pos] < v)
        ++pos;
    // The slot is opened before anything is written, so a failure leaves the list as it was.
    // Growth may move the block, so m_pItems must be read again afterwards.
    if (InsertAt(pos) < 0)
        return -1;
    m_pItems[pos] = v;
    // Only values behind the new one shift. {0, 3, 5} with v 3 and delta 1 first becomes {0, 3, 3,
    // 5}, then {0, 3, 4, 6}, and the result is 1.
    for (int32_t i = pos + 1; i < m_nCount; ++i)
        m_pItems[i] = AddWrapped(m_pItems[i], delta);
    return pos;
}

// ---- type identity (one text array per class: the address is the code) ----

#define ZU_TYPED_ARRAY_IDENTITY(cls, var, text)                                                 \
    static const char var[] = text;                                                            \
    const char* cls::_TypeName() noexcept { return var; }                                      \
    ZuTypeCode cls::_TypeCode() noexcept { return reinterpret_cast<ZuTypeCode>(var); }

ZU_TYPED_ARRAY_IDENTITY(Zu_IntArrayObject, s_typeNameIntArray, "IntArray")
ZU_TYPED_ARRAY_IDENTITY(Zu_PVOIDArrayObject, s_typeNamePVOIDArray, "PVOIDArray")
ZU_TYPED_ARRAY_IDENTITY(Zu_XStrArrayObject, s_typeNameXStrArray, "XStrArray")
ZU_TYPED_ARRAY_IDENTITY(Zu_XStrHashArrayObject, s_typeNameXStrHashArray, "XStrHashArray")
ZU_TYPED_ARRAY_IDENTITY(Zu_NamedStrArrayObject, s_typeNameNamedStrArray, "NamedStrArray")

#undef ZU_TYPED_ARRAY_IDENTITY

// ---- handles ----

Zu_IntArrayObject* Zu_IntArray::GetObject() { return ZuMakeOnFirstUse<Zu_IntArrayObject>(m_object); }

Zu_IntArrayBase* Zu_IntArray::Body() const
{
    // Reads the holder without making an object, so lookups and removals on an unused handle
    // allocate nothing. The unchecked cast relies on GetObject being what fills m_object.
    Zu_Object* object = m_object.GetPtr();
    return object ? &static_cast<Zu_IntArrayObject*>(object)->GetBody() : nullptr;
}

int32_t Zu_IntArray::Add(int32_t v)
{
    Zu_IntArrayObject* object = GetObject();
    return object ? object->GetBody().Add(v) : -1;
}

int32_t* Zu_IntArray::GetAtPtr(int32_t i) const
{
    Zu_IntArrayBase* body = Body();
    // The pointer goes into the item block, so it must not be kept across an Add or another call
    // that grows or frees the array.
    return body ? body->GetAtPtr(i) : nullptr;
}

int32_t Zu_IntArray::Find(int32_t v) const
{
    Zu_IntArrayBase* body = Body();
    return body ? body->Find(v) : -1;
}

int32_t Zu_IntArray::RemoveAt(int32_t i, int32_t n)
{
    Zu_IntArrayBase* body = Body();
    return body ? body->RemoveAt(i, n) : 0;
}

Zu_PVOIDArrayObject* Zu_PVOIDArray::GetObject() { return ZuMakeOnFirstUse<Zu_PVOIDArrayObject>(m_object); }

Zu_PVOIDArrayBase* Zu_PVOIDArray::Body() const
{
    Zu_Object* object = m_object.GetPtr();
    return object ? &static_cast<Zu_PVOIDArrayObject*>(object)->GetBody() : nullptr;
}

int32_t Zu_PVOIDArray::Add(void* p)
{
    Zu_PVOIDArrayObject* object = GetObject();
    // Only the address is stored; the caller must keep what it points to alive for as long as it
    // is used through the array.
    return object ? object->GetBody().Add(p) : -1;
}

void** Zu_PVOIDArray::GetAtPtr(int32_t i) const
{
    Zu_PVOIDArrayBase* body = Body();
    return body ? body->GetAtPtr(i) : nullptr;
}

void* Zu_PVOIDArray::GetAt(int32_t i) const
{
    // A stored null and a missing item look the same here; GetAtPtr tells them apart, since it
    // returns a slot for the former and null for the latter.
    void** slot = GetAtPtr(i);
    return slot ? *slot : Zu_TraitT<void*>::_ZuNullPVOID;
}

int32_t Zu_PVOIDArray::Find(const void* p) const
{
    Zu_PVOIDArrayBase* body = Body();
    // The const is cast away only to fit the item type; the search compares addresses and does not
    // touch what p points to.
    return body ? body->Find(const_cast<void*>(p)) : -1;
}

int32_t Zu_PVOIDArray::RemoveAt(int32_t i, int32_t n)
{
    Zu_PVOIDArrayBase* body = Body();
    return body ? body->RemoveAt(i, n) : 0;
}

Zu_XStrArrayObject* Zu_XStrArray::GetObj() { return ZuMakeOnFirstUse<Zu_XStrArrayObject>(m_object); }

int32_t Zu_XStrArray::Add(const Zu_XString& text)
{
    Zu_XStrArrayObject* object = GetObj();
    return object ? object->GetBody().Add(text) : -1;
}

int32_t Zu_XStrArray::Parse(const char* text, int n, const char* separators, char escape,
                            int mergeSeparators, int quotes, int stripQuotes, int dropSeparators,
                            int brackets)
{
    // The object is made before the text is looked at, so the handle holds one afterwards even if
    // no string was added.
    Zu_XStrArrayObject* object = GetObj();
    return object ? object->GetBody().Parse(text, n, separators, escape, mergeSeparators, quotes,
                                            stripQuotes, dropSeparators, brackets)
                  : 0;
}

const Zu_XString& Zu_XStrArray::GetAt(int32_t i) const
{
    Zu_Object* object = m_object.GetPtr();
    return object ? static_cast<Zu_XStrArrayObject*>(object)->GetBody().GetAt(i) : Zu_XString::_ZuNullString;
}

Zu_XStrHashArrayObject* Zu_XStrHashArray::GetObj() { return ZuMakeOnFirstUse<Zu_XStrHashArrayObject>(m_object); }
