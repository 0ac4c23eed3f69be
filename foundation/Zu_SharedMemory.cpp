// Zu_SharedMemory: the header rules over the platform's named mapping.
#include "foundation/Zu_SharedMemory.h"

#include <cstring>

namespace {

// Keeps two 32-bit words in front of the data of a named mapping: word 0 is the data size, word 1
// the bytes in use. Create and Open drop whatever mapping the object held, map the new one and
// settle m_nSize, which then bounds Read and Write. Write stores the count and the bytes and
// flushes; Read takes the count back from the mapping, where another process may have changed it.
// Data starts at byte 8 of the view.
uint32_t HeaderWord(const Zu_OSSharedMem& mem, int i)
{
    uint32_t w;
    std::memcpy(&w, static_cast<const char*>(mem.view) + 4 * i, 4);
    return w;
}

void SetHeaderWord(Zu_OSSharedMem& mem, int i, uint32_t w)
{
    std::memcpy(static_cast<char*>(mem.view) + 4 * i, &w, 4);
}

}  // namespace

int32_t Zu_SharedMemory::Create(const char* name, char, int32_t size, int32_t attachExisting)
{
    Close();
    if (size < 0) {
        m_nError = 87;
        return -1;
    }
    uint32_t error = ZuSharedMemCreate(m_mem, name, size_t(size) + 8, attachExisting == 1);
    if (error) {
        m_nError = error;
        return -1;
    }
    m_nSize = size;
    m_nCreated = attachExisting == 0 ? 1 : 0;
    SetHeaderWord(m_mem, 0, uint32_t(size));
    return 0;
}

int32_t Zu_SharedMemory::Open(const char* name, char)
{
    Close();
    uint32_t error = ZuSharedMemOpen(m_mem, name);
    // A mapping too short for both words is refused before any header read, and closed again
    // below.
    if (!error && m_mem.length < 8)
        error = 87;
    if (error) {
        ZuSharedMemClose(m_mem);
        m_nError = error;
        return -1;
    }
    // The peer's size word is believed only as far as the mapping reaches.
    uint32_t size = HeaderWord(m_mem, 0);
    // With a 4096-byte mapping room is 4088, so a size word of 10000 gives 4088. The upper cut
    // keeps the int32 cast from going negative.
    uint32_t room = uint32_t(m_mem.length - 8 > 0x7FFFFFFF ? 0x7FFFFFFF : m_mem.length - 8);
    m_nSize = int32_t(size < room ? size : room);
    m_nCreated = 0;
    return 0;
}

int32_t Zu_SharedMemory::Read(Zu_Buffer& data)
{
    if (!m_mem.view)
        return -1;
    uint32_t used = HeaderWord(m_mem, 1);
    if (used > uint32_t(m_nSize))
        used = uint32_t(m_nSize);
    data.Set(reinterpret_cast<const unsigned char*>(GetView() + 8), int(used));
    return 0;
}

int32_t Zu_SharedMemory::Write(const char* data, int32_t count)
{
    if (!m_mem.view || count < 0 || count > m_nSize - 8)
        return -1;
    SetHeaderWord(m_mem, 1, uint32_t(count));
    if (data && count > 0)
        std::memcpy(GetView() + 8, data, size_t(count));
    return Flush();
}

int32_t Zu_SharedMemory::Flush()
{
    uint32_t error = ZuSharedMemFlush(m_mem);
    if (error) {
        m_nError = error;
        return -1;
    }
    return 0;
}

int32_t Zu_SharedMemory::Close()
{
    ZuSharedMemClose(m_mem);
    m_nSize = 0;
    m_nCreated = 0;
    return 0;
}
