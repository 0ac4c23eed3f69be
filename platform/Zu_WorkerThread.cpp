// Zu_WorkerThread: pthread_create with a stack of at least the default size, join, and the
// failure seam for tests.
#include "platform/Zu_WorkerThread.h"

#include <pthread.h>

#include <atomic>

namespace {

// Starts and joins pthreads through a handle the caller owns. ZuOsStartThread passes entry and arg
// in a heap block, which ThreadMain copies and frees before it calls entry, so the new thread
// never reads the starter's stack. The started flag guards id: joining and comparing use id only
// while it is set.
struct StartBlock {
    void (*entry)(void*);
    void* arg;
};

std::atomic<int> s_failStarts{0};

void* ThreadMain(void* p)
{
    StartBlock block = *static_cast<StartBlock*>(p);
    ZuMemFree(p);
    block.entry(block.arg);
    return nullptr;
}

}  // namespace

int ZuOsStartThread(ZuOsThread* out, size_t stackSize, void (*entry)(void*), void* arg)
{
    if (!out || !entry)
        return 0;
    out->started = false;
    int pending = s_failStarts.load();
    while (pending > 0) {
        // A failed exchange reloads pending, so concurrent starts never use up the same count:
        // with 1 left, one start fails and the rest go on.
        if (s_failStarts.compare_exchange_weak(pending, pending - 1))
            return 0;
    }
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0)
        return 0;
    size_t defaultSize = 0;
    pthread_attr_getstacksize(&attr, &defaultSize);
    if (stackSize > defaultSize && pthread_attr_setstacksize(&attr, stackSize) != 0) {
        pthread_attr_destroy(&attr);
        return 0;
    }
    StartBlock* block = static_cast<StartBlock*>(ZuMemAlloc(sizeof(StartBlock)));
    if (block)
        *block = StartBlock{entry, arg};
    pthread_t thread;
    int st = block ? pthread_create(&thread, &attr, ThreadMain, block) : -1;
    pthread_attr_destroy(&attr);
    if (st != 0) {
        // No thread took the block over, so it is still owned here; it may also be null.
        ZuMemFree(block);
        return 0;
    }
    out->id = uint64_t(thread);
    out->started = true;
    return 1;
}

void ZuOsJoinThread(ZuOsThread* thread)
{
    if (!thread || !thread->started)
        return;
    pthread_join(pthread_t(thread->id), nullptr);
    // Makes a later join of the same handle do nothing.
    thread->started = false;
}

int ZuOsIsCurrentThread(const ZuOsThread* thread)
{
    return thread && thread->started && pthread_equal(pthread_t(thread->id), pthread_self()) ? 1 : 0;
}

void ZuOsFailThreadStarts(int count)
{
    s_failStarts.store(count > 0 ? count : 0);
}
