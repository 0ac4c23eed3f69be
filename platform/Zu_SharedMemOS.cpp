// Zu_SharedMemOS: shm_open/mmap and sem_open with owner-only permissions.
#include "platform/Zu_SharedMemOS.h"

#include <errno.h>
#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

namespace {

// Backs named memory blocks and named events with POSIX shared memory objects and semaphores. Both
// kinds first turn the caller's text into a POSIX name, then try an exclusive create, so the
// handle learns whether it made the object or found it. That created flag later decides whether
// closing also removes the name. Memory goes through open, size and map in that order, and a
// failure after the open is undone by the close function. Events use a semaphore whose count is
// taken by a successful wait.
constexpr mode_t kOwnerOnly = 0600;

// "/" + the name, with the bytes a POSIX name may not hold replaced; false when it is empty
// or too long.
bool PosixName(const char* name, const char* prefix, char* out, size_t size)
{
    if (!name || !*name)
        return false;
    size_t n = std::strlen(name), p = std::strlen(prefix);
    // The first test keeps room for the slash and the final zero, the second caps the whole name
    // at 250 bytes. With the "ev." prefix that leaves 246 bytes for the caller's text.
    if (n + p + 2 > size || n + p + 1 > 250)
        return false;
    out[0] = '/';
    std::memcpy(out + 1, prefix, p);
    for (size_t i = 0; i < n; i++) {
        // Unsigned, so that UTF-8 bytes of 0x80 and up do not compare as below 0x20 where char is
        // signed. With prefix "ev." the name "a/b" becomes "/ev.a_b".
        unsigned char c = (unsigned char)name[i];
        out[1 + p + i] = (c == '/' || c < 0x20) ? '_' : char(c);
    }
    out[1 + p + n] = 0;
    return true;
}

// errno to the Win32 numbers the wrappers keep.
uint32_t Win32Error(int e)
{
    switch (e) {
    case ENOENT: return 2;
    case EACCES: case EPERM: return 5;
    case EEXIST: return ZU_ERROR_ALREADY_EXISTS;
    case ENOMEM: case ENOSPC: return 8;
    case EINVAL: case ENAMETOOLONG: return 87;
    case EMFILE: case ENFILE: return 4;
    // An unlisted errno is shifted by 10000, so it cannot be mistaken for one of the small numbers
    // above: errno 5 gives 10005.
    default: return e ? uint32_t(e) + 10000u : 31;  // 31: a device error in general
    }
}

// On failure mem.view and mem.length keep their values and mem.fd stays open, so the caller has to
// close it.
uint32_t MapWhole(Zu_OSSharedMem& mem, size_t length)
{
    void* view = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, mem.fd, 0);
    if (view == MAP_FAILED)
        return Win32Error(errno);
    mem.view = view;
    mem.length = length;
    return 0;
}

}  // namespace

uint32_t ZuSharedMemCreate(Zu_OSSharedMem& mem, const char* name, size_t length, bool attachExisting)
{
    // Releases what mem held before, so mem must be initialised, and name must not point into
    // mem.name, which this clears.
    ZuSharedMemClose(mem);
    if (length == 0 || !PosixName(name, "", mem.name, sizeof(mem.name)))
        return 87;
    // O_EXCL makes the create fail when the object exists; that is how created is known for
    // certain.
    int fd = shm_open(mem.name, O_RDWR | O_CREAT | O_EXCL, kOwnerOnly);
    bool created = fd >= 0;
    if (!created) {
        if (errno != EEXIST)
            return Win32Error(errno);
        if (!attachExisting)
            return ZU_ERROR_ALREADY_EXISTS;
        fd = shm_open(mem.name, O_RDWR, kOwnerOnly);
        if (fd < 0)
            return Win32Error(errno);
    }
    // Stored before the size is checked, so that the close on a later error finds the descriptor
    // and, for a new object, removes its name too.
    mem.fd = fd;
    mem.created = created;
    struct stat st;
    uint32_t error = 0;
    if (fstat(fd, &st) != 0)
        error = Win32Error(errno);
    else if (size_t(st.st_size) < length && ftruncate(fd, off_t(length)) != 0)
        error = Win32Error(errno);
    // st was read before any growth, hence the larger of the two sizes. A 4096-byte object asked
    // for 8192 is grown and mapped at 8192; an 8192-byte object asked for 4096 is mapped whole.
    if (!error)
        error = MapWhole(mem, size_t(st.st_size) > length ? size_t(st.st_size) : length);
    if (error)
        ZuSharedMemClose(mem);
    return error;
}

uint32_t ZuSharedMemOpen(Zu_OSSharedMem& mem, const char* name)
{
    ZuSharedMemClose(mem);
    if (!PosixName(name, "", mem.name, sizeof(mem.name)))
        return 87;
    mem.fd = shm_open(mem.name, O_RDWR, kOwnerOnly);
    if (mem.fd < 0)
        return Win32Error(errno);
    struct stat st;
    // An empty object gives 87, since mmap refuses a length of zero. A size of 0 can be seen while
    // the creator is still between shm_open and ftruncate.
    uint32_t error = fstat(mem.fd, &st) != 0 ? Win32Error(errno) : st.st_size <= 0 ? 87 : 0;
    if (!error)
        error = MapWhole(mem, size_t(st.st_size));
    if (error)
        ZuSharedMemClose(mem);
    return error;
}

uint32_t ZuSharedMemFlush(Zu_OSSharedMem& mem)
{
    if (!mem.view)
        return 6;  // an invalid handle
    return msync(mem.view, mem.length, MS_SYNC) == 0 ? 0 : Win32Error(errno);
}

void ZuSharedMemClose(Zu_OSSharedMem& mem)
{
    if (mem.view)
        munmap(mem.view, mem.length);
    if (mem.fd >= 0)
        close(mem.fd);
    // After a failed open the name may be filled in while created is false, so another owner's
    // object is not unlinked.
    if (mem.created && mem.name[0])
        shm_unlink(mem.name);
    // Back to the defaults, so a second close finds nothing to release.
    mem = Zu_OSSharedMem();
}

// ---- named events ----

struct Zu_OSNamedEvent {
    ZU_POOL_NEW_DELETE

    sem_t* sem;
    bool created;
    char name[256];
};

Zu_OSNamedEvent* ZuNamedEventOpen(const char* name, uint32_t* error)
{
    char posixName[256];
    if (!PosixName(name, "ev.", posixName, sizeof(posixName))) {
        if (error)
            *error = 87;
        return nullptr;
    }
    bool created = true;
    // The count starts at 0, so a new event is not signalled.
    sem_t* sem = sem_open(posixName, O_CREAT | O_EXCL, kOwnerOnly, 0);
    if (sem == SEM_FAILED && errno == EEXIST) {
        created = false;
        sem = sem_open(posixName, 0);
    }
    if (sem == SEM_FAILED) {
        if (error)
            *error = Win32Error(errno);
        return nullptr;
    }
    Zu_OSNamedEvent* event = new Zu_OSNamedEvent;
    // The pool's operator new yields null instead of throwing, so the semaphore must be given back
    // here, and its name too if this call made it.
    if (!event) {
        sem_close(sem);
        if (created)
            sem_unlink(posixName);
        if (error)
            *error = 8;
        return nullptr;
    }
    event->sem = sem;
    event->created = created;
    std::memcpy(event->name, posixName, sizeof(posixName));
    if (error)
        *error = 0;
    return event;
}

void ZuNamedEventSet(Zu_OSNamedEvent* event)
{
    if (!event)
        return;
    int value = 0;
    // Auto-reset: a signalled event stays signalled once, however often it is set.
    if (sem_getvalue(event->sem, &value) == 0 && value > 0)
        return;
    sem_post(event->sem);
}

int ZuNamedEventWait(Zu_OSNamedEvent* event, int timeoutMs)
{
    if (!event)
        return -1;
    int rc;
    if (timeoutMs < 0) {
        while ((rc = sem_wait(event->sem)) != 0 && errno == EINTR) {
        }
    } else {
        timespec deadline;
        // sem_timedwait takes an absolute time on the realtime clock, so a wait resumed after a
        // signal keeps its original end.
        clock_gettime(CLOCK_REALTIME, &deadline);
        deadline.tv_sec += timeoutMs / 1000;
        deadline.tv_nsec += long(timeoutMs % 1000) * 1000000L;
        // Nanoseconds must stay below one second or the wait is rejected. 2500 ms added at 10.7 s
        // gives 12 s and 1200000000 ns, carried to 13 s and 200000000 ns.
        if (deadline.tv_nsec >= 1000000000L) {
            deadline.tv_sec++;
            deadline.tv_nsec -= 1000000000L;
        }
        while ((rc = sem_timedwait(event->sem, &deadline)) != 0 && errno == EINTR) {
        }
        if (rc != 0 && errno == ETIMEDOUT)
            return 1;
    }
    return rc == 0 ? 0 : -1;
}

void ZuNamedEventClose(Zu_OSNamedEvent* event)
{
    if (!event)
        return;
    // Unlinking removes only the name; other processes that have the semaphore open go on using
    // it. The name is stored in event, so delete comes last.
    sem_close(event->sem);
    if (event->created)
        sem_unlink(event->name);
    delete event;
}
