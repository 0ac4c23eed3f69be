// Zu_SharedMemOS: named shared memory and named auto-reset events over POSIX objects, readable
// and writable by the owning user only (mode 0600).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Zu_Platform.h"

// Win32-style error numbers the callers keep.
constexpr uint32_t ZU_ERROR_ALREADY_EXISTS = 183;

// A mapped view of a named object. Names are the caller's texts; a byte that POSIX names may
// not carry ('/', control bytes) is replaced by '_'.
struct Zu_OSSharedMem {
    int fd = -1;
    void* view = nullptr;
    size_t length = 0;
    bool created = false;  // this handle made the object: it removes the name when closed
    char name[256] = {};
};

// Creates the object of `length` bytes, or, when it exists and attachExisting, opens it (grown to
// `length` when smaller). 0, or a Win32-style error (ZU_ERROR_ALREADY_EXISTS when it exists and
// may not be attached, else the system's error mapped).
ZU_API uint32_t ZuSharedMemCreate(Zu_OSSharedMem& mem, const char* name, size_t length, bool attachExisting);
// Opens an existing object and maps it whole. 0 or an error (2 when there is none).
ZU_API uint32_t ZuSharedMemOpen(Zu_OSSharedMem& mem, const char* name);
// Writes the view back (msync). 0 or an error.
ZU_API uint32_t ZuSharedMemFlush(Zu_OSSharedMem& mem);
// Unmaps and closes; the creator also removes the name (handles already open keep the memory).
ZU_API void ZuSharedMemClose(Zu_OSSharedMem& mem);

// An auto-reset event shared by name between processes: Set wakes one waiter (or the next
// wait), several Sets before a wait count once.
struct Zu_OSNamedEvent;
// Creates the event, or opens it when it exists; null on failure (error in *error when given).
ZU_API Zu_OSNamedEvent* ZuNamedEventOpen(const char* name, uint32_t* error);
ZU_API void ZuNamedEventSet(Zu_OSNamedEvent* event);
// 0 signalled, 1 timed out (timeoutMs below 0: no limit), -1 failure.
ZU_API int ZuNamedEventWait(Zu_OSNamedEvent* event, int timeoutMs);
// Closes; the handle that made the event also removes its name.
ZU_API void ZuNamedEventClose(Zu_OSNamedEvent* event);
