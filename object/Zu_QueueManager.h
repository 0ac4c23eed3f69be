// Zu_QueueManager: the host's request queue: a first-in-first-out list of requests and worker
// threads that take them one at a time and hand them to the host; Zu_QueueContext, one per
// worker; and the named auto-reset events of the library.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "foundation/Zu_XString.h"
#include "object/Zu_Object.h"
#include "object/Zu_TypeIdentity.h"
#include "object/Zu_ObjectPtr.h"
#include "object/Zu_RequestObject.h"
#include "platform/Zu_SharedMemOS.h"
#include "platform/Zu_Platform.h"
#include "platform/Zu_WorkerThread.h"

class Zu_QueueManager;

// The state of one worker: its manager, its place in the context list, whether it runs one
// request only, the extra flag it was added with, and the request it holds.
class ZU_API Zu_QueueContext : public Zu_Object {
    friend class Zu_QueueManager;

public:
    Zu_QueueContext() noexcept {}
    ~Zu_QueueContext() override;

    ZU_DECLARE_TYPE_IDENTITY()  // "QueueContext"
    // Copies manager, index, thread, extra flag and the current request of another context.
    void FromObject(const Zu_Object* source) override;

    // Does nothing here; for hosts.
    virtual int32_t Stop();

    Zu_QueueManager* GetManager() const { return m_manager; }
    int GetIndex() const { return m_index; }
    int IsVolatile() const { return m_volatile; }
    void SetVolatile(int isVolatile) { m_volatile = isVolatile; }
    int GetExtra() const { return m_extra; }
    // The request being processed (for QueueManagerProcessRequest, which keeps it to the end even
    // when the queue is cleared or the worker removed meanwhile); else the one handed over, null
    // when none. Off the worker, call it under the manager's lock (as its hooks are).
    Zu_RequestObject* GetRequest() const
    {
        Zu_Object* request = m_processing.IsNull() ? m_request.GetPtr() : m_processing.GetPtr();
        return static_cast<Zu_RequestObject*>(request);
    }

private:
    Zu_QueueManager* m_manager = nullptr;  // not counted
    int m_index = -1;
    int m_volatile = 0;
    ZuOsThread m_thread;
    int m_extra = 0;
    Zu_ObjectPtr m_request;  // Zu_RequestObject; guarded by the manager's lock
    // The worker's own reference while it processes; written only by the worker, under the lock.
    Zu_ObjectPtr m_processing;
    bool m_registered = false;  // counted among the manager's workers
};

class ZU_API Zu_QueueContextArrayObject : public Zu_QueueArrayT<Zu_QueueContextArrayObject> {
public:
    static const char* _TypeName() noexcept;  // "QueueContextArray"
    static ZuTypeCode _TypeCode() noexcept;
    static const char* _ItemTypeName() noexcept { return Zu_QueueContext::_TypeName(); }
};

// Made and destroyed by the host, which derives from it. Start arms it; workers are added up
// to the handler limit (and, beyond it, extra ones that run one request); requests added go to
// the first free worker. Receivers are called on the workers, and under the manager's lock on
// the threads that remove workers or clear the queue.
// A host stops the queue before its own destructor ends: the destructor here stops workers
// that wait, but one busy in the host's code must not outlive the host's part of the object.
class ZU_API Zu_QueueManager {
public:
    ZU_POOL_NEW_DELETE

    Zu_QueueManager();
    Zu_QueueManager(const Zu_QueueManager&) = delete;
    Zu_QueueManager& operator=(const Zu_QueueManager&) = delete;
    // Stops a running queue, waits for every worker, then releases both lists.
    virtual ~Zu_QueueManager();

    // The context of a new worker, with one reference that the manager takes over.
    virtual Zu_QueueContext* QueueManagerCreateContext() = 0;
    // QueueManagerCreateContext, marked volatile.
    virtual Zu_QueueContext* CreateVolatileQueueContext();
    // Never called by the library.
    virtual int32_t QueueManagerReserved() = 0;
    // Processes the context's current request on its worker; a negative result ends the worker.
    virtual int32_t QueueManagerProcessRequest(Zu_QueueContext* context) = 0;
    // A worker that holds a request is removed or stopped. 0 by default.
    virtual int32_t QueueManagerOnContextStop(Zu_QueueContext* context);
    // A request's end, error, termination or cancellation reached a receiver. 0 by default.
    virtual int32_t QueueManagerOnRequestDone(Zu_RequestObject* request);

    // Arms the queue once (handler limit below 1): empties it, sets the limit, running 1.
    // Returns the limit (the current one when already armed); starts no thread.
    int StartQueueHandler(int limit);
    // A worker: a regular one below the limit; at the limit none (the limit is returned) unless
    // extra, which adds one that runs one request. The new worker count, or -1 when no
    // context came or the thread could not be started (nothing is left registered).
    int AddQueueHandler(int extra);
    // Waits for work for the context: 0 with a request handed over or nothing to do (stopping),
    // -2 after the wait time with an empty queue, -1 when not armed.
    int WaitRequestObject(Zu_QueueContext* context);
    // Unregisters a worker: its request (if any) terminated and dropped, its context taken off
    // the list. Returns the worker count before.
    int RemoveQueueHandler(Zu_QueueContext* context);
    // Stops all workers and waits for them; never waits on a signal that can be missed. 0.
    int StopQueueHandler();
    // Terminates and drops every queued request and every request a worker holds, and drops
    // both lists. Workers go on running. 0.
    int ClearQueueObjects();
    // Appends a request (its owner set to this manager) and wakes a worker; its position, or -1.
    int AddRequestObject(Zu_RequestObject* request);

    // Milliseconds a worker waits for work; below 1 without limit (the start).
    void SetWaitTime(int ms) { m_waitTime.store(ms, std::memory_order_relaxed); }
    int GetWaitTime() const { return m_waitTime.load(std::memory_order_relaxed); }
    // Stack of new workers (0: 4096); the system's default when that is larger.
    void SetStackSize(int bytes);
    int GetRunning() const { return m_running.load(std::memory_order_acquire); }
    int GetHandlerLimit() const;
    int GetHandlerCount() const;
    int GetRequestCount() const;

private:
    struct WorkerRecord;
    static void WorkerEntry(void* record);
    void RunWorker(Zu_QueueContext* context);
    // Joins and frees the records of workers that have ended.
    void ReapWorkers(bool all);
    void TerminateRequest(Zu_ObjectPtr& slot);

    mutable std::recursive_mutex m_lock;
    std::condition_variable_any m_wake;
    std::atomic<int> m_running{0};
    int m_reserved = 0;
    bool m_armed = false;  // the wake signal exists
    std::atomic<int> m_waitTime{-1};
    int m_handlerLimit = 0;
    int m_workerCount = 0;
    int m_stackSize = 0;
    Zu_ObjectPtr m_requests;  // Zu_RequestObjectArrayObject
    Zu_ObjectPtr m_contexts;  // Zu_QueueContextArrayObject
    Zu_XString m_name;
    std::vector<WorkerRecord*, Zu_PoolAllocator<WorkerRecord*>> m_workers;  // every thread not yet joined
};

// Closes the event held in event, then makes the auto-reset, unsignalled event of that name (or
// opens it when another holder, in this process or another, made it) and stores and returns
// it; null on failure. Events here are shared by name: a null or empty name gives null (the
// library's own unnamed wake-ups are condition variables).
ZU_API Zu_OSNamedEvent* CreateNamedAutoEvent(Zu_OSNamedEvent*& event, const char* name);
