// Tests of Zu_Thread: starting, waiting, stopping without killing, detached threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "foundation/Zu_Thread.h"

namespace {

// A routine's shared state: it counts its runs and, when told to, waits for a release.
struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    bool hold = false, released = false;
    int runs = 0, ended = 0;
    void* lastParam = nullptr;

    static uint32_t Routine(void* param)
    {
        Gate* g = static_cast<Gate*>(param);
        std::unique_lock<std::mutex> l(g->lock);
        g->lastParam = param;
        g->runs++;
        g->changed.notify_all();
        g->changed.wait(l, [g] { return !g->hold || g->released; });
        g->ended++;
        g->changed.notify_all();
        return 7;
    }
    void Release()
    {
        std::lock_guard<std::mutex> l(lock);
        released = true;
        changed.notify_all();
    }
    // Threads that were let go are waited for through the gate's lock.
    bool WaitEnded(int n)
    {
        std::unique_lock<std::mutex> l(lock);
        return changed.wait_for(l, std::chrono::seconds(10), [&] { return ended >= n; });
    }
    bool WaitRuns(int n)
    {
        std::unique_lock<std::mutex> l(lock);
        return changed.wait_for(l, std::chrono::seconds(10), [&] { return runs >= n; });
    }
};

TEST(Thread, StartAndWait)
{
    Gate g;
    Zu_Thread t;
    ASSERT_EQ(0, t.CreateThread(&Gate::Routine, &g, 2048, 0, 0));  // a tiny stack is raised
    EXPECT_EQ(1u, t.IsStarted());
    EXPECT_TRUE(t.HasThread());
    EXPECT_EQ(0, t.WaitThread());
    EXPECT_EQ(1, g.runs);
    EXPECT_FALSE(t.HasThread());
    EXPECT_EQ(-1, t.WaitThread());  // none held
}

TEST(Thread, RefusalsAndStoredRoutine)
{
    Zu_Thread t;
    EXPECT_EQ(-1, t.CreateThread(nullptr, nullptr, 0, 0, 0));
    EXPECT_EQ(Zu_Thread::kErrorInvalid, t.GetError());
    EXPECT_EQ(-1, t.BeginThread(0, 0));  // no routine stored yet
    EXPECT_EQ(-1, t.SetThreadFunc(nullptr, nullptr));
    EXPECT_EQ(-1, t.SuspendThread());
    EXPECT_EQ(Zu_Thread::kErrorNotSupported, t.GetError());
    EXPECT_EQ(-1, t.ResumeThread());

    Gate g;
    ASSERT_EQ(0, t.SetThreadFunc(&Gate::Routine, &g));
    ASSERT_EQ(0, t.SetThreadFunc(&Gate::Routine, nullptr));  // a null parameter keeps the stored one
    ASSERT_EQ(0, t.BeginThread(0, 0));
    EXPECT_EQ(0, t.WaitThread());
    EXPECT_EQ(&g, g.lastParam);
}

TEST(Thread, StopWaitsOrLetsGo)
{
    Gate quick;
    Zu_Thread a;
    ASSERT_EQ(0, a.CreateThread(&Gate::Routine, &quick, 0, 0, 0));
    EXPECT_EQ(0, a.StopThread(-1));  // waits until it ends
    EXPECT_EQ(1, quick.runs);
    EXPECT_FALSE(a.HasThread());

    Gate held;
    held.hold = true;
    Zu_Thread b;
    ASSERT_EQ(0, b.CreateThread(&Gate::Routine, &held, 0, 0, 0));
    ASSERT_TRUE(held.WaitRuns(1));
    auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(0, b.StopThread(30));  // not ended in time: let go, never killed
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    EXPECT_FALSE(b.HasThread());
    held.Release();  // the thread ends by itself and cleans up
    EXPECT_TRUE(held.WaitEnded(1));
    EXPECT_EQ(0, b.TerminateThread());
}

TEST(Thread, DetachedAndReplacedThreads)
{
    Gate g;
    g.hold = true;
    {
        Zu_Thread t;
        ASSERT_EQ(0, t.CreateThread(&Gate::Routine, &g, 0, 0, 1));
        EXPECT_FALSE(t.HasThread());
        ASSERT_EQ(0, t.CreateThread(&Gate::Routine, &g, 0, 0, 0));
        ASSERT_EQ(0, t.CreateThread(&Gate::Routine, &g, 0, 0, 0));  // the held one is let go
        ASSERT_TRUE(g.WaitRuns(3));
    }  // the object goes; its thread keeps running
    g.Release();  // the threads end on their own and clean up
    EXPECT_TRUE(g.WaitEnded(3));
}

}  // namespace
