// Zu_XStrArrayBase: slot management of the string array.
#include "foundation/Zu_XStrArrayBase.h"

#include <cstring>
#include <new>

#include "foundation/Zu_ArrayGrowth.h"

void XStringArrayDestruct(Zu_XString* slots, int n)
{
    if (!slots)
        return;
    for (int i = 0; i < n; ++i)
        slots[i].Empty();
}

bool Zu_XStrArrayBase::Reserve(int64_t n)
{
    if (n <= m_nCapacity)
        return true;
    const int32_t capacity = ZuGrowCapacity(m_nCapacity, n, sizeof(Zu_XString));
    if (capacity < n)
        return false;
    void* block = ZuMemAlloc(size_t(capacity) * sizeof(Zu_XString));
    if (!block)
        return false;
    // A handle is one pointer and moves as bytes; the unused slots start null.
    Zu_XString* items = static_cast<Zu_XString*>(block);
    if (m_nCount > 0)
        std::memcpy(static_cast<void*>(items), static_cast<const void*>(m_pItems),
                    size_t(m_nCount) * sizeof(Zu_XString));
    for (int32_t i = m_nCount; i < capacity; ++i)
        new (items + i) Zu_XString();
    ZuMemFree(m_pItems);
    m_pItems = items;
    m_nCapacity = capacity;
    return true;
}

int32_t Zu_XStrArrayBase::Add(const Zu_XString& s)
{
    // s may live in a slot of this array: share it before the slots move.
    Zu_XString copy(s);
    if (!Reserve(int64_t(m_nCount) + 1))
        return -1;
    m_pItems[m_nCount] = copy;
    return m_nCount++;
}

int32_t Zu_XStrArrayBase::RemoveAt(int32_t i, int32_t n)
{
    if (i < 0 || i >= m_nCount)
        return 0;
    if (int64_t(i) + n > m_nCount)
        n = m_nCount - i;
    if (n < 1)
        return 0;
    // Releasing a string runs no outside code, so it may happen in place.
    XStringArrayDestruct(m_pItems + i, n);
    std::memmove(static_cast<void*>(m_pItems + i), static_cast<const void*>(m_pItems + i + n),
                 size_t(m_nCount - i - n) * sizeof(Zu_XString));
    m_nCount -= n;
    for (int32_t k = m_nCount; k < m_nCount + n; ++k)
        new (m_pItems + k) Zu_XString();
    return 1;
}

void Zu_XStrArrayBase::RemoveAll()
{
    Zu_XString* items = m_pItems;
    const int32_t capacity = m_nCapacity;
    m_pItems = nullptr;
    m_nCapacity = 0;
    m_nCount = 0;
    XStringArrayDestruct(items, capacity);
    ZuMemFree(items);
}

int32_t Zu_XStrArrayBase::SetSize(int32_t n)
{
    if (n < 0)
        return 0;
    if (n == 0) {
        RemoveAll();
        return 1;
    }
    if (n < m_nCount) {
        const int32_t oldCount = m_nCount;
        m_nCount = n;
        XStringArrayDestruct(m_pItems + n, oldCount - n);
        return 1;
    }
    if (!Reserve(n))
        return 0;
    m_nCount = n;  // slots beyond the old count are null already
    return 1;
}

void Zu_XStrArrayBase::CopyFrom(const Zu_XStrArrayBase* other)
{
    RemoveAll();
    if (!other || other == this || other->m_nCount == 0)
        return;
    if (!Reserve(other->m_nCount))
        return;
    for (int32_t i = 0; i < other->m_nCount; ++i)
        m_pItems[i] = other->m_pItems[i];
    m_nCount = other->m_nCount;
}
