// Zu_ThreadOS: a counted record per thread (owner and thread each hold one reference), a
// condition variable for joins with a time limit.
#include "platform/Zu_ThreadOS.h"

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits.h>
#include <mutex>

// Runs a routine on its own pthread and lets the owner wait with a time limit, which pthread_join
// lacks. Trampoline runs the routine, sets done under the lock and drops the thread's reference;
// ZuThreadJoin or ZuThreadDetach drops the owner's. After a join that gives 0, or a detach, the
// owner must not use the record again.
struct Zu_OSThread {
    ZU_POOL_NEW_DELETE

    pthread_t id;
    Zu_ThreadProc routine;
    void* param;
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    std::atomic<int> refs{2};
};

static void Release(Zu_OSThread* t)
{
    // Acquire-release order lets the side that deletes see the other side's last writes.
    if (t->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete t;
}

static void* Trampoline(void* arg)
{
    Zu_OSThread* t = static_cast<Zu_OSThread*>(arg);
    t->routine(t->param);
    {
        std::lock_guard<std::mutex> hold(t->lock);
        t->done = true;
        t->ended.notify_all();
    }
    // The lock's scope has closed by now, because this may delete the record and its mutex.
    Release(t);
    return nullptr;
}

Zu_OSThread* ZuThreadStart(Zu_ThreadProc routine, void* param, size_t stackSize)
{
    if (!routine)
        return nullptr;
    Zu_OSThread* t = new Zu_OSThread;
    if (!t)
        return nullptr;
    t->routine = routine;
    t->param = param;
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) {
        delete t;
        return nullptr;
    }
    if (stackSize) {
        const size_t floor = size_t(PTHREAD_STACK_MIN) > 65536 ? size_t(PTHREAD_STACK_MIN) : 65536;
        // With a floor of 65536, a request for 20000 bytes gets 65536.
        pthread_attr_setstacksize(&attr, stackSize < floor ? floor : stackSize);
    }
    int rc = pthread_create(&t->id, &attr, Trampoline, t);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete t;
        return nullptr;
    }
    return t;
}

int ZuThreadJoin(Zu_OSThread* t, int timeoutMs)
{
    if (!t)
        return 0;
    if (ZuThreadIsCurrent(t))
        return 1;  // a thread never ends while it waits for itself
    {
        std::unique_lock<std::mutex> hold(t->lock);
        if (timeoutMs < 0)
            t->ended.wait(hold, [t] { return t->done; });
        else if (!t->ended.wait_for(hold, std::chrono::milliseconds(timeoutMs), [t] { return t->done; }))
            return 1;
    }
    // Waits out the thread's last steps, including its own Release, so the Release below frees the
    // record.
    pthread_join(t->id, nullptr);
    Release(t);
    return 0;
}

void ZuThreadDetach(Zu_OSThread* t)
{
    if (!t)
        return;
    pthread_detach(t->id);
    Release(t);
}

bool ZuThreadIsCurrent(const Zu_OSThread* t)
{
    return t && pthread_equal(t->id, pthread_self());
}

void ZuSleepMs(int ms)
{
    if (ms <= 0)
        return;
    // 1500 ms becomes 1 s and 500000000 ns.
    timespec ts{ms / 1000, long(ms % 1000) * 1000000L};
    // A signal cuts the sleep short and leaves the remaining time in ts, so the loop sleeps just
    // that.
    while (nanosleep(&ts, &ts) != 0) {
    }
}

double ZuNowSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec / 1000000) / 1000.0;
}
