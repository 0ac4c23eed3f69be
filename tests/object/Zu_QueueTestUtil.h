// A host for the request queue's tests: counting receivers, a manager whose processing reports
// progress and end (optionally held at a gate), and a bounded wait for a condition.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "object/Zu_QueueManager.h"
#include "object/Zu_RequestObject.h"

class CountingReceiver : public Zu_ResponseObject {
public:
    int32_t OnStartResponse() override
    {
        ++start;
        return 0;
    }
    int32_t OnProcess(Zu_ResponseItem*) override
    {
        ++process;
        return 0;
    }
    int32_t OnEndResponse(Zu_ResponseItem*) override
    {
        ++end;
        return 1;
    }
    int32_t OnTerminate() override
    {
        ++terminate;
        return 0;
    }
    int32_t OnCancel() override
    {
        ++cancel;
        return 0;
    }
    int32_t OnError(Zu_ResponseItem*) override
    {
        ++error;
        return 0;
    }
    int32_t OnTimeout() override
    {
        ++timeout;
        return 0;
    }

    int Finals() const { return end + terminate + cancel + error; }

    std::atomic<int> start{0}, process{0}, end{0}, terminate{0}, cancel{0}, error{0}, timeout{0};
};

// Holds processing until opened.
class Gate {
public:
    void Open()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_open = true;
        m_cv.notify_all();
    }
    void Pass()
    {
        std::unique_lock<std::mutex> hold(m_lock);
        ++m_waiting;
        m_cv.notify_all();
        m_cv.wait(hold, [this] { return m_open; });
    }
    // True once n callers wait at the gate (or have passed it), within a few seconds.
    bool WaitForWaiting(int n)
    {
        std::unique_lock<std::mutex> hold(m_lock);
        return m_cv.wait_for(hold, std::chrono::seconds(20), [&] { return m_waiting >= n; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_open = false;
    int m_waiting = 0;
};

class TestQueueManager : public Zu_QueueManager {
public:
    ~TestQueueManager() override { StopQueueHandler(); }

    Zu_QueueContext* QueueManagerCreateContext() override
    {
        Zu_QueueContext* context = new Zu_QueueContext();
        if (context)
            context->AddRef();
        return context;
    }
    int32_t QueueManagerReserved() override { return 0; }
    int32_t QueueManagerProcessRequest(Zu_QueueContext* context) override
    {
        Zu_RequestObject* request = context->GetRequest();
        Zu_ResponseItem* item = new Zu_ResponseItem();
        Zu_ObjectPtr hold(item);
        request->FireResponse(ZU_RESPONSE_PROCESS, item);
        if (gate)
            gate->Pass();
        if (yieldWhileProcessing)
            std::this_thread::yield();
        // Whatever happened to the queue meanwhile, the context keeps its request to the end.
        if (context->GetRequest() != request)
            ++requestsLost;
        request->FireResponse(ZU_RESPONSE_END, item);
        ++processed;
        return failProcessing ? -1 : 0;
    }
    int32_t QueueManagerOnContextStop(Zu_QueueContext*) override
    {
        ++contextStops;
        return 0;
    }
    int32_t QueueManagerOnRequestDone(Zu_RequestObject*) override
    {
        ++requestsDone;
        return 0;
    }

    Gate* gate = nullptr;
    bool yieldWhileProcessing = false;
    bool failProcessing = false;
    std::atomic<int> processed{0}, contextStops{0}, requestsDone{0}, requestsLost{0};
};

// A request with a fresh counting receiver as its main receiver.
inline Zu_RequestObject* NewRequest(CountingReceiver** receiver)
{
    Zu_RequestObject* request = new Zu_RequestObject();
    CountingReceiver* r = new CountingReceiver();
    request->SetReceiver(r);
    if (receiver)
        *receiver = r;
    return request;
}

// Polls until test() holds; false after the time limit.
inline bool Eventually(const std::function<bool()>& test, int seconds = 20)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!test()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
