// Zu_SharedBuffer: counted blocks, the capacity ladder, and the copy-on-write gate of the handles.
#include "foundation/Zu_SharedBuffer.h"

#include <algorithm>
#include <cstring>
#include <iterator>

// Steps below 32768: each block (capacity + 14) is 4 bytes short of a power of two, except 48
// whose block of 62 bytes is kept as the next step after 30.
static constexpr int32_t s_ladder[] = {6, 14, 30, 48, 110, 238, 494, 1006, 2030, 4078, 8174, 16366, 32750};
static constexpr int32_t kLadderTop = s_ladder[std::size(s_ladder) - 1];  // steps of 32768 beyond

int32_t Zu_SharedBuffer::GetLadderCapacity(int64_t n)
{
    if (n > kMaxCapacity)
        return -1;
    for (int32_t step : s_ladder) {
        if (n <= step)
            return step;
    }
    // Beyond kLadderTop: the smallest k * 32768 - 18 that holds n.
    return int32_t(((n + 32785) & ~int64_t(32767)) - 18);
}

static Zu_SharedBuffer* NewBlock(int len, int cap)
{
    if (len < 0)
        len = 0;
    int32_t capacity = Zu_SharedBuffer::GetLadderCapacity(len > cap ? len : cap);
    if (capacity < 0)
        return nullptr;
    void* memory = ZuMemAlloc(size_t(capacity) + Zu_SharedBuffer::kOverhead);
    if (!memory)
        return nullptr;
    Zu_SharedBuffer* block = static_cast<Zu_SharedBuffer*>(memory);
    block->m_nRefCount = 0;
    block->m_nLength = len;
    block->m_nCapacity = capacity;
    return block;
}

Zu_SharedBuffer* Zu_SharedBuffer::AllocSharedBuffer(int len, int cap)
{
    return NewBlock(len, cap);
}

Zu_SharedBuffer* Zu_SharedBuffer::ReallocSharedBuffer(Zu_SharedBuffer* block, int len, int cap)
{
    if (!block)
        return NewBlock(len, cap);
    if (len <= block->m_nCapacity)
        return block;
    Zu_SharedBuffer* grown = NewBlock(len, cap);
    if (!grown)
        return nullptr;
    std::memcpy(grown->GetData(), block->GetData(), size_t(block->m_nLength));
    Release(block);
    return grown;
}

Zu_SharedBuffer* Zu_SharedBuffer::DupSharedBuffer(Zu_SharedBuffer* block, int len, int cap)
{
    if (!block)
        return nullptr;
    Zu_SharedBuffer* copy = NewBlock(len, cap);
    if (!copy)
        return nullptr;
    int32_t keep = copy->m_nLength < block->m_nLength ? copy->m_nLength : block->m_nLength;
    std::memcpy(copy->GetData(), block->GetData(), size_t(keep));
    return copy;
}

int32_t Zu_SharedBuffer::GetRefCount(const Zu_SharedBuffer* block)
{
    return block ? __atomic_load_n(&block->m_nRefCount, __ATOMIC_ACQUIRE) : 0;
}

void Zu_SharedBuffer::Free(Zu_SharedBuffer* block)
{
    ZuMemFree(block);
}

// ---- handle ----

static inline void Terminate(Zu_SharedBuffer* block)
{
    char* data = block->GetData();
    data[block->m_nLength] = 0;
    data[block->m_nLength + 1] = 0;
}

void Zu_SharedBufferObj::AttachBlock(Zu_SharedBuffer* block)
{
    if (block && Zu_SharedBuffer::GetRefCount(block) == 0)
        block->m_nRefCount = 1;  // not yet visible to any other handle
    Zu_SharedBuffer* old = GetSharedBuffer();
    m_pData = block ? block->GetData() : nullptr;
    Zu_SharedBuffer::Release(old);
}

char* Zu_SharedBufferObj::GetSafeDataBuffer(int len, int cap)
{
    Zu_SharedBuffer* block = GetSharedBuffer();
    if (len < 0)
        len = block ? block->m_nLength : 0;
    if (cap < 0)
        cap = len;
    int need = len > cap ? len : cap;
    if (need > Zu_SharedBuffer::kMaxCapacity)
        return nullptr;

    if (!block) {
        if (len < 1)
            return nullptr;
        Zu_SharedBuffer* fresh = NewBlock(len, cap);
        if (!fresh)
            return nullptr;
        fresh->m_nRefCount = 1;
        Terminate(fresh);
        m_pData = fresh->GetData();
        return m_pData;
    }

    if (Zu_SharedBuffer::GetRefCount(block) <= 1) {
        if (need <= block->m_nCapacity) {
            block->m_nLength = len;
            Terminate(block);
            return m_pData;
        }
        Zu_SharedBuffer* grown = NewBlock(len, need);
        if (!grown)
            return nullptr;
        std::memcpy(grown->GetData(), block->GetData(), size_t(block->m_nLength));
        grown->m_nRefCount = 1;
        Terminate(grown);
        m_pData = grown->GetData();
        Zu_SharedBuffer::Release(block);
        return m_pData;
    }

    Zu_SharedBuffer* copy = Zu_SharedBuffer::DupSharedBuffer(block, len, cap);
    if (!copy)
        return nullptr;
    copy->m_nRefCount = 1;
    Terminate(copy);
    m_pData = copy->GetData();
    Zu_SharedBuffer::Release(block);
    return m_pData;
}

char* Zu_SharedBufferObj::GetBuffer(int len, int cap)
{
    if (len < 0)
        len = GetDataLength();
    if (cap < len)
        cap = len;
    return GetSafeDataBuffer(len, cap);
}

char* Zu_SharedBufferObj::AllocDataBuffer(int n)
{
    if (n < 0)
        return nullptr;
    Zu_SharedBuffer* fresh = NewBlock(n, n);
    if (!fresh)
        return nullptr;
    __atomic_store_n(&fresh->m_nRefCount, 1, __ATOMIC_RELEASE);
    Terminate(fresh);
    // The old block goes only after the new one exists, so a caller may still copy from it.
    Zu_SharedBuffer* old = GetSharedBuffer();
    m_pData = fresh->GetData();
    Zu_SharedBuffer::Release(old);
    return m_pData;
}

bool Zu_SharedBufferObj::AppendBytes(const void* bytes, int n)
{
    if (!bytes || n <= 0)
        return true;
    Zu_SharedBuffer* block = GetSharedBuffer();
    if (!block) {
        char* data = AllocDataBuffer(n);
        if (!data)
            return false;
        std::memcpy(data, bytes, size_t(n));
        return true;
    }
    int32_t old = block->m_nLength;
    int64_t total = int64_t(old) + n;
    if (total > Zu_SharedBuffer::kMaxCapacity)
        return false;
    // A source inside the own block must outlive the move: hold a reference while copying,
    // unless the text grows in place (sole owner, room left).
    bool inPlace = Zu_SharedBuffer::GetRefCount(block) <= 1 && total <= block->m_nCapacity;
    Zu_SharedBuffer* keep = nullptr;
    if (!inPlace && PointsInto(bytes)) {
        keep = block;
        Zu_SharedBuffer::AddRef(keep);
    }
    // Past the ladder's doubling steps a new block gets half as much room again, so that a run
    // of appends copies each byte a bounded number of times.
    const int64_t room = inPlace || total <= kLadderTop ? total : total + total / 2;
    char* data = GetSafeDataBuffer(int(total), int(std::min<int64_t>(room, Zu_SharedBuffer::kMaxCapacity)));
    if (!data && room > total)
        data = GetSafeDataBuffer(int(total), int(total));  // no memory for the room: no room
    if (data)
        std::memmove(data + old, bytes, size_t(n));
    Zu_SharedBuffer::Release(keep);
    return data != nullptr;
}

bool Zu_SharedBufferObj::SetBytes(const void* bytes, int n)
{
    if (n < 1) {
        Empty();
        return true;
    }
    // A source inside the own block stays alive through the unshare (the hold forces a copy).
    Zu_SharedBufferObj hold;
    if (PointsInto(bytes))
        hold = *this;
    char* data = GetSafeDataBuffer(n, n);
    if (!data)
        return false;
    if (bytes)
        std::memmove(data, bytes, size_t(n));
    else
        std::memset(data, 0, size_t(n));  // sized but nothing to copy: no stale bytes
    return true;
}

void Zu_SharedBufferObj::AppendText(const char* text, int n)
{
    if (n == 0 || !text || text[0] == 0)
        return;
    n = ByteLength(text, n);
    if (n > 0)
        AppendBytes(text, n);
}

void Zu_SharedBufferObj::SetByteAt(int i, char c)
{
    int len = GetDataLength();
    if (i < 0 || i >= len)
        return;
    char* data = GetSafeDataBuffer(len, -1);
    if (data)
        data[i] = c;
}

bool Zu_SharedBufferObj::PointsInto(const void* p) const
{
    if (!m_pData || !p)
        return false;
    const char* q = static_cast<const char*>(p);
    return q >= m_pData && q < m_pData + GetSharedBuffer()->m_nCapacity + 2;
}

int Zu_SharedBufferObj::ByteLength(const char* text, int n)
{
    if (n >= 0)
        return n;
    if (!text)
        return 0;
    size_t len = std::strlen(text);
    return len > size_t(Zu_SharedBuffer::kMaxCapacity) ? -1 : int(len);
}
