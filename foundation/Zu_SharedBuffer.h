// Zu_SharedBuffer: the counted block under every string and byte buffer, and its one-pointer handle.
#pragma once

#include <cstdint>

#include "platform/Zu_Platform.h"

// Block layout: count, length, capacity (int32 each), then capacity data bytes and two terminator
// bytes. Handles point at the data, so the header sits 12, 8 and 4 bytes in front of it.
// Invariant of an attached block: data[length] and data[length + 1] are zero.
struct ZU_API Zu_SharedBuffer {
    int32_t m_nRefCount;  // handles sharing the block; 0 while not yet attached
    int32_t m_nLength;    // bytes in use
    int32_t m_nCapacity;  // bytes of data space, a step of the ladder

    // Largest capacity the ladder gives; larger requests fail.
    static constexpr int32_t kMaxCapacity = INT32_MAX - 17;  // 65536 * 32768 - 18
    // Bytes of a block beyond its capacity: the header and the two terminator bytes.
    static constexpr int32_t kOverhead = 14;

    char* GetData() { return reinterpret_cast<char*>(this + 1); }
    const char* GetData() const { return reinterpret_cast<const char*>(this + 1); }
    static Zu_SharedBuffer* FromData(const void* data)
    {
        return data ? reinterpret_cast<Zu_SharedBuffer*>(const_cast<char*>(static_cast<const char*>(data))) - 1
                    : nullptr;
    }

    // Capacity step for a size n (sizes of 6 and below give 6); -1 when n exceeds kMaxCapacity.
    static int32_t GetLadderCapacity(int64_t n);

    // New block: count 0, length len, capacity for max(len, cap); data not written.
    // Null when the size is out of range (negative len or above kMaxCapacity) or the pool is exhausted.
    static Zu_SharedBuffer* AllocSharedBuffer(int len, int cap);
    // Null block: AllocSharedBuffer. len within the capacity: the block itself, unchanged. Otherwise a
    // new block holding the old length bytes; the old block loses one reference. On failure null is
    // returned and the old block is left as it was.
    static Zu_SharedBuffer* ReallocSharedBuffer(Zu_SharedBuffer* block, int len, int cap);
    // New block holding the first min(len, old length) bytes; the old block is not touched.
    static Zu_SharedBuffer* DupSharedBuffer(Zu_SharedBuffer* block, int len, int cap);

    // Atomic count operations. Release frees the block when the count falls below 1.
    static void AddRef(Zu_SharedBuffer* block) noexcept
    {
        if (block)
            __atomic_add_fetch(&block->m_nRefCount, 1, __ATOMIC_RELAXED);
    }
    static void Release(Zu_SharedBuffer* block) noexcept
    {
        if (block && __atomic_sub_fetch(&block->m_nRefCount, 1, __ATOMIC_ACQ_REL) < 1)
            Free(block);
    }
    static int32_t GetRefCount(const Zu_SharedBuffer* block);
    // Returns the block to the pool.
    static void Free(Zu_SharedBuffer* block);
};
static_assert(sizeof(Zu_SharedBuffer) == 12, "the block header is three 32-bit words");

// Handle: one pointer to the data of an attached block, or null (empty). Copies share the block;
// a member that writes goes through GetSafeDataBuffer, which unshares first.
class ZU_API Zu_SharedBufferObj {
public:
    ZU_POOL_NEW_DELETE

    constexpr Zu_SharedBufferObj() noexcept : m_pData(nullptr) {}
    Zu_SharedBufferObj(const Zu_SharedBufferObj& other) noexcept : m_pData(other.m_pData)
    {
        if (m_pData)
            Zu_SharedBuffer::AddRef(GetSharedBuffer());
    }
    // Takes other's block; other is left null.
    Zu_SharedBufferObj(Zu_SharedBufferObj&& other) noexcept : m_pData(other.m_pData) { other.m_pData = nullptr; }
    ~Zu_SharedBufferObj() { Empty(); }
    Zu_SharedBufferObj& operator=(const Zu_SharedBufferObj& other) noexcept
    {
        // The same block (or both null): nothing to count.
        if (m_pData == other.m_pData)
            return *this;
        // Take the new reference before letting the old block go: `other` may be owned by it.
        char* incoming = other.m_pData;
        if (incoming)
            Zu_SharedBuffer::AddRef(Zu_SharedBuffer::FromData(incoming));
        char* old = m_pData;
        m_pData = incoming;
        if (old)
            Zu_SharedBuffer::Release(Zu_SharedBuffer::FromData(old));
        return *this;
    }

    Zu_SharedBufferObj& operator=(Zu_SharedBufferObj&& other) noexcept
    {
        if (this == &other)
            return *this;
        char* old = m_pData;
        m_pData = other.m_pData;
        other.m_pData = nullptr;
        if (old)
            Zu_SharedBuffer::Release(Zu_SharedBuffer::FromData(old));
        return *this;
    }

    // Releases the block (freed when the count falls below 1) and leaves null.
    void Empty() noexcept
    {
        char* old = m_pData;
        if (!old)
            return;
        m_pData = nullptr;
        Zu_SharedBuffer::Release(Zu_SharedBuffer::FromData(old));
    }

    // The block made private, of length len (negative: the current length) and capacity at least
    // max(len, cap); null when the handle stays null or the size is out of range.
    char* GetBuffer(int len = -1, int cap = -1);
    // Releases the own block and attaches a fresh one of length n with the terminator written;
    // the n data bytes are for the caller. Null (handle left null) when n is out of range.
    char* AllocDataBuffer(int n);

    // Header access through the data pointer (0 when null).
    char* GetDataPtr() const { return m_pData; }
    Zu_SharedBuffer* GetSharedBuffer() const { return Zu_SharedBuffer::FromData(m_pData); }
    int32_t GetDataLength() const { return m_pData ? GetSharedBuffer()->m_nLength : 0; }
    int32_t GetDataCapacity() const { return m_pData ? GetSharedBuffer()->m_nCapacity : 0; }
    int32_t GetRefCount() const { return m_pData ? Zu_SharedBuffer::GetRefCount(GetSharedBuffer()) : 0; }
    bool IsNull() const { return m_pData == nullptr; }

protected:
    // The single gate for writers: makes the block private with length len and capacity at least
    // max(len, cap) (negative len: current length; negative cap: len), writes the two zero bytes at
    // data[len] and returns the data. The bytes from the old length to len are for the caller.
    // A null handle with len below 1 stays null. On failure (size out of range, pool exhausted)
    // null is returned and the handle is unchanged.
    char* GetSafeDataBuffer(int len, int cap);
    // Replaces the data by n raw bytes; the source may lie inside the own data, and a null source
    // gives n zero bytes. n below 1 empties. False on failure, the handle unchanged.
    bool SetBytes(const void* bytes, int n);
    // Appends n raw bytes (n > 0); the source may lie inside the own data. False on failure
    // (length would pass the int32 range), the handle unchanged.
    bool AppendBytes(const void* bytes, int n);
    // Appends a text of n bytes (n below 0: up to the first zero); nothing for n 0, a null text or
    // a zero first byte.
    void AppendText(const char* text, int n);
    // Byte i of the data; 0 out of range.
    char GetByteAt(int i) const { return (i >= 0 && i < GetDataLength()) ? m_pData[i] : 0; }
    // Byte i becomes c, the block made private first; nothing out of range.
    void SetByteAt(int i, char c);
    // True when p lies inside the own block (data, slack or terminator).
    bool PointsInto(const void* p) const;
    // Byte length of a text argument: n when not negative, else up to the first zero (0 for a null
    // text); -1 when that passes kMaxCapacity.
    static int ByteLength(const char* text, int n);
    // Takes a block whose count the caller already raised (or a fresh one, count set to 1 here
    // when 0), releasing the own block first.
    void AttachBlock(Zu_SharedBuffer* block);

    char* m_pData;
};
static_assert(sizeof(Zu_SharedBufferObj) == sizeof(void*), "a handle is exactly one pointer");
