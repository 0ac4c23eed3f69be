// Zu_ThreadOS: threads over pthreads, joined with a time limit or let go; never killed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Zu_Platform.h"

typedef uint32_t (*Zu_ThreadProc)(void* param);

// One started thread. The owner either joins it (ZuThreadJoin gives 0 and frees the record) or
// lets it go (ZuThreadDetach); the record lives until both the owner and the thread are done.
struct Zu_OSThread;

// Runs routine(param) on a new thread with at least stackSize bytes of stack (0: the system's
// default; small sizes are raised to a safe floor). Null when the thread cannot be made.
ZU_API Zu_OSThread* ZuThreadStart(Zu_ThreadProc routine, void* param, size_t stackSize);
// Waits for the thread to end, up to timeoutMs (below 0: without limit). 0: it ended, was
// joined and the record is gone; 1: still running (the record stays the caller's).
ZU_API int ZuThreadJoin(Zu_OSThread* thread, int timeoutMs);
// The owner lets the thread go: it runs to its end and cleans up after itself.
ZU_API void ZuThreadDetach(Zu_OSThread* thread);
// True on the thread itself (a thread cannot join itself).
ZU_API bool ZuThreadIsCurrent(const Zu_OSThread* thread);

ZU_API void ZuSleepMs(int ms);
// Seconds since 1970-01-01 UTC, to the millisecond.
ZU_API double ZuNowSeconds();
