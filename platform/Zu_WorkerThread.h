// Zu_WorkerThread: joinable threads for the library's worker pools, over pthreads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Zu_Platform.h"

// A started thread; joined exactly once.
struct ZuOsThread {
    uint64_t id = 0;
    bool started = false;
};

extern "C" {
// Starts entry(arg) on a new thread with at least stackSize bytes of stack (a smaller request
// than the system's default gets the default: hosts' code runs on these threads). 1 started,
// 0 when the system refused (out is then not started).
ZU_API int ZuOsStartThread(ZuOsThread* out, size_t stackSize, void (*entry)(void*), void* arg);
// Waits for the thread to end; nothing for one never started.
ZU_API void ZuOsJoinThread(ZuOsThread* thread);
// 1 when called on that thread.
ZU_API int ZuOsIsCurrentThread(const ZuOsThread* thread);
// For tests: the next count starts fail as if the system had refused them.
ZU_API void ZuOsFailThreadStarts(int count);
}
