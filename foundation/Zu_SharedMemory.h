// Zu_SharedMemory: named shared memory with a header of two 32-bit words (the data size and
// the bytes in use) in front of the data.
#pragma once

#include <cstdint>

#include "foundation/Zu_Buffer.h"
#include "platform/Zu_Platform.h"
#include "platform/Zu_SharedMemOS.h"

// The memory is the owning user's only. It carries no lock between processes: those that
// share it take turns by means of their own (named events). One thread at a time uses an
// object. A name disappears when the object that created it closes; handles already open keep
// their memory.
class ZU_API Zu_SharedMemory {
public:
    ZU_POOL_NEW_DELETE

    Zu_SharedMemory() : m_nSize(0), m_nError(0), m_nCreated(0) {}
    ~Zu_SharedMemory() { Close(); }
    Zu_SharedMemory(const Zu_SharedMemory&) = delete;
    Zu_SharedMemory& operator=(const Zu_SharedMemory&) = delete;

    // Makes a mapping of size + 8 bytes and writes size into header word 0. An existing name is
    // attached when attachExisting is 1, else -1 with error 183. 0 or -1 (error kept).
    int32_t Create(const char* name, char mode, int32_t size, int32_t attachExisting);
    // Attaches an existing mapping; its size is header word 0, trusted only as far as the
    // mapping reaches. 0 or -1.
    int32_t Open(const char* name, char mode);
    // The bytes in use (header word 1, cut to the data area). 0, or -1 when not open.
    int32_t Read(Zu_Buffer& data);
    // Stores count bytes (null data: only the count) and flushes; -1 when not open or when
    // count is negative or exceeds size - 8.
    int32_t Write(const char* data, int32_t count);
    int32_t Flush();
    // Unmaps and closes; 0.
    int32_t Close();
    // Does nothing; 0.
    int32_t Remove() { return 0; }

    uint32_t GetError() const { return m_nError; }
    int32_t GetSize() const { return m_nSize; }
    int32_t IsCreated() const { return m_nCreated; }
    // The whole view, header first; null when not open.
    char* GetView() const { return static_cast<char*>(m_mem.view); }

private:
    Zu_OSSharedMem m_mem;
    int32_t m_nSize;
    uint32_t m_nError;
    int32_t m_nCreated;
};
