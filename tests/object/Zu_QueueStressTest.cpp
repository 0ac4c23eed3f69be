// A threaded stress test of the request queue: many producers, short-lived extra workers, idle
// workers leaving, and a stop while the queue is busy. Also built alone under ThreadSanitizer.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "object/Zu_QueueTestUtil.h"

namespace {

constexpr int kProducers = 8;
constexpr int kRequestsEach = 400;

struct Produced {
    std::vector<Zu_ObjectPtr> requests;
    std::vector<CountingReceiver*> receivers;
};

// Each producer adds its requests, some with a second receiver, and now and then a worker.
void Produce(TestQueueManager& manager, Produced& out, int seed)
{
    for (int i = 0; i < kRequestsEach; ++i) {
        CountingReceiver* receiver = nullptr;
        Zu_RequestObject* request = NewRequest(&receiver);
        out.requests.emplace_back(request);
        out.receivers.push_back(receiver);
        if ((i + seed) % 3 == 0) {
            CountingReceiver* second = new CountingReceiver();
            Zu_ObjectPtr hold(second);
            request->AddResponse(second);
            out.receivers.push_back(second);
        }
        manager.AddRequestObject(request);
        if (i % 10 == seed % 10)
            manager.AddQueueHandler(i % 20 == 0 ? 1 : 0);
    }
}

// Every receiver heard a start exactly when it heard one final code, and at most one of each.
void ExpectEachHeardOnce(const std::vector<Produced>& produced, bool allDone)
{
    for (const Produced& p : produced) {
        for (CountingReceiver* r : p.receivers) {
            ASSERT_LE(r->start, 1);
            ASSERT_LE(r->Finals(), 1);
            ASSERT_EQ(r->start.load(), r->Finals());
            if (allDone) {
                ASSERT_EQ(1, r->end.load());
            }
        }
    }
}

TEST(Zu_QueueStress, ProducersAndShortLivedWorkersDrainTheQueue)
{
    TestQueueManager manager;
    manager.yieldWhileProcessing = true;
    manager.SetWaitTime(2);  // idle workers beyond the last leave quickly and are added again
    manager.StartQueueHandler(4);
    manager.AddQueueHandler(0);
    std::vector<Produced> produced(kProducers);
    std::vector<std::thread> producers;
    for (int t = 0; t < kProducers; ++t)
        producers.emplace_back(Produce, std::ref(manager), std::ref(produced[t]), t);
    for (std::thread& t : producers)
        t.join();
    ASSERT_TRUE(Eventually([&] { return manager.processed == kProducers * kRequestsEach; }, 120));
    EXPECT_EQ(0, manager.StopQueueHandler());
    ExpectEachHeardOnce(produced, true);
    EXPECT_EQ(0, manager.GetHandlerCount());
    EXPECT_EQ(0, manager.requestsLost);
}

TEST(Zu_QueueStress, StopWhileBusy)
{
    std::vector<Produced> produced(kProducers);
    {
        TestQueueManager manager;
        manager.yieldWhileProcessing = true;
        manager.StartQueueHandler(6);
        for (int i = 0; i < 6; ++i)
            manager.AddQueueHandler(0);
        std::vector<std::thread> producers;
        for (int t = 0; t < kProducers; ++t)
            producers.emplace_back(Produce, std::ref(manager), std::ref(produced[t]), t);
        ASSERT_TRUE(Eventually([&] { return manager.processed > 50; }, 120));
        std::thread clearer([&] { manager.ClearQueueObjects(); });
        EXPECT_EQ(0, manager.StopQueueHandler());
        clearer.join();
        for (std::thread& t : producers)
            t.join();
        int processedAtStop = manager.processed;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(processedAtStop, manager.processed);  // nothing runs after the stop
        EXPECT_EQ(0, manager.requestsLost);  // the clear ran while workers were busy
    }
    // Requests still queued went with the manager unstarted; none was heard twice.
    ExpectEachHeardOnce(produced, false);
}

}  // namespace
