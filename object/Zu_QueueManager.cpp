// Zu_QueueManager: workers wait on a condition whose test includes the stop, so no wake-up can be
// missed; every started thread is kept until it is joined, and each holds its own reference to
// its context; a worker that times out decides to leave and unregisters under one lock.
#include "object/Zu_QueueManager.h"

#include <chrono>

#include "foundation/Zu_StrUtil.h"

// Queued requests pass to worker threads in arrival order, all under one recursive lock. A request
// goes from the queue list into a context's m_request, then into m_processing while the host's
// code handles it outside the lock. The queue must be started before workers can wait for work;
// starting also empties it, so requests are added afterwards. m_running goes from 0 to 1 at the
// start and to -1 at the stop, and workers poll it between steps. Thread records live apart from
// the context list, so clearing or removing contexts does not lose a thread that still has to be
// joined.
static const char s_typeNameQueueContext[] = "QueueContext";
static const char s_typeNameQueueContextArray[] = "QueueContextArray";

// ---- Zu_QueueContext ----

ZU_IMPLEMENT_TYPE_IDENTITY(Zu_QueueContext, Zu_Object, s_typeNameQueueContext)

// Nothing else can reach a context whose last reference went, so its request is dropped
// without the manager's lock (the manager may be gone by then).
Zu_QueueContext::~Zu_QueueContext()
{
    m_request.Release();
}

void Zu_QueueContext::FromObject(const Zu_Object* source)
{
    if (!source || source == this || !source->IsInstanceOf(_TypeCode()))
        return;
    const Zu_QueueContext* other = static_cast<const Zu_QueueContext*>(source);
    // The volatile flag and m_registered are not copied. A copy is therefore not counted as a
    // worker, and removing it does not lower the worker count.
    m_manager = other->m_manager;
    m_index = other->m_index;
    m_thread = other->m_thread;
    m_extra = other->m_extra;
    m_request.Assign(other->m_request);
}

int32_t Zu_QueueContext::Stop() { return 0; }

const char* Zu_QueueContextArrayObject::_TypeName() noexcept { return s_typeNameQueueContextArray; }
ZuTypeCode Zu_QueueContextArrayObject::_TypeCode() noexcept
{
    // The type code is the address of the name array, so types are told apart by address and not
    // by text. The name must stay a single static object.
    return reinterpret_cast<ZuTypeCode>(s_typeNameQueueContextArray);
}

// ---- Zu_QueueManager ----

struct Zu_QueueManager::WorkerRecord {
    ZU_POOL_NEW_DELETE

    Zu_QueueManager* manager;
    Zu_QueueContext* context;  // the thread's reference, released once the thread is joined
    ZuOsThread thread;
    // WorkerEntry stores this with release order and ReapWorkers reads it with acquire order, so a
    // record seen as done is no longer used by its thread.
    std::atomic<bool> done{false};
};

namespace {

// The cast is unchecked, so the slot must hold an object array or null. The result is not counted:
// use it while holding the manager's lock.
Zu_ObjectArrayObject* ListOf(const Zu_ObjectPtr& slot)
{
    return static_cast<Zu_ObjectArrayObject*>(slot.GetPtr());
}

// Compares pointers and returns the first match, or -1 when the list is null or lacks the object.
// Callers look positions up afresh because removals shift later entries.
int32_t PositionOf(const Zu_ObjectArrayObject* list, const Zu_Object* object)
{
    for (int32_t i = 0; list && i < list->GetCount(); ++i) {
        if (list->GetAt(i) == object)
            return i;
    }
    return -1;
}

}  // namespace

Zu_QueueManager::Zu_QueueManager() {}

Zu_QueueManager::~Zu_QueueManager()
{
    // Stopping joins workers without the lock held; the reaping after it covers a queue that was
    // not running, and the lists are taken apart once the joins are over.
    if (m_running.load() == 1)
        StopQueueHandler();
    ReapWorkers(true);  // workers added before the start or after the stop end by themselves
    Zu_ObjectPtr requests, contexts;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        // Requests and contexts the host still holds must not reach this manager any more.
        for (Zu_ObjectArrayObject* list : {ListOf(m_requests), ListOf(m_contexts)}) {
            for (int32_t i = 0; list && i < list->GetCount(); ++i) {
                Zu_Object* object = list->GetAt(i);
                if (!object)
                    continue;
                if (object->IsInstanceOf(Zu_RequestObject::_TypeCode()))
                    static_cast<Zu_RequestObject*>(object)->SetOwner(nullptr);
                else if (object->IsInstanceOf(Zu_QueueContext::_TypeCode()))
                    static_cast<Zu_QueueContext*>(object)->m_manager = nullptr;
            }
        }
        // The locals take over the lists, so their last references go at the end of the destructor
        // body: after the lock is released, but while m_lock still exists.
        requests.Assign(m_requests);
        contexts.Assign(m_contexts);
        m_requests.Release();
        m_contexts.Release();
    }
    m_name.Empty();
}

Zu_QueueContext* Zu_QueueManager::CreateVolatileQueueContext()
{
    Zu_QueueContext* context = QueueManagerCreateContext();
    if (context)
        context->m_volatile = 1;
    return context;
}

int32_t Zu_QueueManager::QueueManagerOnContextStop(Zu_QueueContext*) { return 0; }
int32_t Zu_QueueManager::QueueManagerOnRequestDone(Zu_RequestObject*) { return 0; }

void Zu_QueueManager::SetStackSize(int bytes)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // Zero and negative sizes are both stored as 0, which the next AddQueueHandler turns into
    // 4096. Threads already started keep their stack.
    m_stackSize = bytes > 0 ? bytes : 0;
}

int Zu_QueueManager::GetHandlerLimit() const
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_handlerLimit;
}

int Zu_QueueManager::GetHandlerCount() const
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // Includes workers running a single request beyond the limit, so the count can exceed the
    // limit.
    return m_workerCount;
}

int Zu_QueueManager::GetRequestCount() const
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    const Zu_ObjectArrayObject* list = ListOf(m_requests);
    // Counts waiting requests. One handed to a worker has already left the list.
    return list ? list->GetCount() : 0;
}

int Zu_QueueManager::StartQueueHandler(int limit)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // With a limit of 4 in force, a second call with 8 changes nothing and returns 4. A limit
    // below 1 does not pass this test, so a later call can still set one.
    if (m_handlerLimit >= 1)
        return m_handlerLimit;
    m_armed = true;
    // Requests added before the start are terminated and dropped here.
    ClearQueueObjects();
    m_handlerLimit = limit;
    m_running.store(1, std::memory_order_release);
    return limit;
}

int Zu_QueueManager::AddRequestObject(Zu_RequestObject* request)
{
    if (!request)
        return -1;
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    Zu_RequestObjectArrayObject* list = ZuMakeOnFirstUse<Zu_RequestObjectArrayObject>(m_requests);
    if (!list)
        return -1;
    // The owner is set before the request enters the list, and the lock is held throughout, so a
    // worker cannot take a request without its owner.
    request->SetOwner(this);
    int32_t pos = list->GetBody().Add(request);
    if (pos >= 0)
        m_wake.notify_one();
    return pos;
}

void Zu_QueueManager::WorkerEntry(void* record)
{
    WorkerRecord* worker = static_cast<WorkerRecord*>(record);
    // The manager must outlive this call. The destructor ensures it by joining the threads before
    // the members go.
    worker->manager->RunWorker(worker->context);
    worker->done.store(true, std::memory_order_release);  // the last touch of the record
}

int Zu_QueueManager::AddQueueHandler(int extra)
{
    // Joins workers that have already ended, before the lock is taken, so that records do not pile
    // up as workers come and go.
    ReapWorkers(false);
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // With limit 2 and two workers, extra 0 adds nothing and returns 2, while extra 1 adds a third
    // worker. Before the start the limit is 0, so a call without extra returns 0.
    if (m_workerCount >= m_handlerLimit && extra == 0)
        return m_handlerLimit;
    if (m_stackSize == 0)
        m_stackSize = 4096;
    Zu_QueueContext* context = QueueManagerCreateContext();
    if (!context)
        return -1;
    Zu_ObjectPtr owned(context);
    // A context created with one reference has two once `owned` holds it, and this brings it back
    // to one. One created with none is left alone.
    if (context->GetRefCount() > 1)
        context->Release();  // the creation reference, taken over by `owned`
    Zu_QueueContextArrayObject* list = ZuMakeOnFirstUse<Zu_QueueContextArrayObject>(m_contexts);
    WorkerRecord* worker = list ? new WorkerRecord() : nullptr;
    int32_t pos = worker ? list->GetBody().Add(context) : -1;
    if (pos < 0) {
        delete worker;
        return -1;
    }
    // Being volatile depends on the count and not on extra: with limit 2 and one worker, extra 1
    // still gives a regular worker.
    context->m_volatile = m_workerCount >= m_handlerLimit ? 1 : 0;
    context->m_manager = this;
    // The index is the position at the time of adding and is not updated when earlier contexts
    // leave. RunWorker reads it without the lock, so it must be set before the thread starts.
    context->m_index = pos;
    context->m_extra = extra;
    context->m_registered = true;
    ++m_workerCount;
    worker->manager = this;
    worker->context = context;
    context->AddRef();  // the thread's own
    if (!ZuOsStartThread(&worker->thread, size_t(m_stackSize), WorkerEntry, worker)) {
        // Nothing of the failed start stays: no phantom worker is counted.
        --m_workerCount;
        context->m_registered = false;
        list->GetBody().RemoveAt(PositionOf(list, context));
        context->Release();
        delete worker;
        return -1;
    }
    // The new thread may already run, but it needs the lock to wait or unregister. It thus finds
    // the thread handle and its entry in m_workers complete.
    context->m_thread = worker->thread;
    m_workers.push_back(worker);
    return m_workerCount;
}

// The caller must not already hold m_lock: the wait gives up one level of the recursive lock, and
// with another level held no other thread could add work or stop the queue.
int Zu_QueueManager::WaitRequestObject(Zu_QueueContext* context)
{
    std::unique_lock<std::recursive_mutex> hold(m_lock);
    if (!m_armed || !context)
        return -1;
    auto workOrStop = [this] {
        const Zu_ObjectArrayObject* list = ListOf(m_requests);
        return m_running.load(std::memory_order_acquire) < 0 || (list && list->GetCount() > 0);
    };
    int waitTime = GetWaitTime();
    bool timedOut = false;
    if (waitTime < 1)
        m_wake.wait(hold, workOrStop);
    else
        timedOut = !m_wake.wait_for(hold, std::chrono::milliseconds(waitTime), workOrStop);
    if (m_running.load(std::memory_order_acquire) < 0)
        return 0;  // stopping: nothing is handed out
    Zu_ObjectArrayObject* list = ListOf(m_requests);
    if (!list || list->GetCount() == 0)
        return timedOut ? -2 : 0;
    context->m_request.Assign(list->GetAt(0));
    list->GetBody().RemoveAt(0);
    // Passes the wake-up on while requests remain, so another waiting worker can take the next
    // one.
    if (list->GetCount() > 0)
        m_wake.notify_one();
    return 0;
}

void Zu_QueueManager::RunWorker(Zu_QueueContext* context)
{
    if (context->m_index < 0)
        return;
    while (m_running.load(std::memory_order_acquire) >= 0) {
        int r = WaitRequestObject(context);
        // StopQueueHandler resets the registration and the count after the join, so the worker
        // leaves them alone here.
        if (m_running.load(std::memory_order_acquire) == -1)
            return;  // the stop path unregisters
        if (r == -2) {
            std::lock_guard<std::recursive_mutex> hold(m_lock);
            // The count is tested and lowered under one lock. If two workers time out together,
            // the first takes the count from 2 to 1, and the second sees 1 and stays.
            if (m_workerCount > 1) {
                RemoveQueueHandler(context);
                return;
            }
            continue;  // the last worker keeps waiting
        }
        if (r < 0)
            break;
        // Termination may drop the handed-over slot at any time; processing uses its own reference.
        Zu_Object* request;
        {
            std::lock_guard<std::recursive_mutex> hold(m_lock);
            context->m_processing = context->m_request;
            request = context->m_processing.GetPtr();
        }
        // The slot is empty if the queue was cleared since the hand-over. The worker then waits
        // again, and a volatile one has not used up its single request.
        if (request) {
            static_cast<Zu_RequestObject*>(request)->FireResponse(ZU_RESPONSE_START, nullptr);
            r = QueueManagerProcessRequest(context);
            Zu_ObjectPtr done;  // released after the lock
            {
                std::lock_guard<std::recursive_mutex> hold(m_lock);
                context->m_request.Release();
                done.Assign(context->m_processing);
                context->m_processing.Release();
            }
            // A negative result or the end of a volatile worker's request leads to the removal
            // below the loop. The request's references are already dropped, so it is not
            // terminated there.
            if (r < 0)
                break;
            if (context->m_volatile)
                break;
        }
    }
    RemoveQueueHandler(context);
}

// Both callers hold the manager's lock, so receivers run under it; as it is recursive, they may
// call back into the manager on the same thread. A request that has not started is marked
// terminated without a receiver call.
void Zu_QueueManager::TerminateRequest(Zu_ObjectPtr& slot)
{
    Zu_Object* object = slot.GetPtr();
    if (object && object->IsInstanceOf(Zu_RequestObject::_TypeCode()))
        static_cast<Zu_RequestObject*>(object)->FireResponse(ZU_RESPONSE_TERMINATE, nullptr);
    slot.Release();
}

int Zu_QueueManager::RemoveQueueHandler(Zu_QueueContext* context)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!context)
        return m_workerCount;
    Zu_ObjectArrayObject* list = ListOf(m_contexts);
    int32_t pos = m_handlerLimit >= 0 ? PositionOf(list, context) : -1;
    bool found = pos >= 0 && context->m_thread.started;
    // The hook comes before the termination, so the host can still read the request from the
    // context.
    if (found && !context->m_request.IsNull())
        QueueManagerOnContextStop(context);
    if (!context->m_request.IsNull())
        TerminateRequest(context->m_request);
    if (found) {
        Zu_ObjectPtr keep(context);  // released after the list lets go
        list->GetBody().RemoveAt(PositionOf(list, context));
    }
    int before = m_workerCount;
    // The flag makes repeated removals count once. It does not depend on the list, so a worker
    // whose context was dropped by ClearQueueObjects is still subtracted. With three workers the
    // call returns 3 and leaves 2.
    if (context->m_registered) {
        context->m_registered = false;
        --m_workerCount;
    }
    return before;
}

int Zu_QueueManager::StopQueueHandler()
{
    std::vector<WorkerRecord*, Zu_PoolAllocator<WorkerRecord*>> workers;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        // Stored under the lock, so a worker cannot test the old value, miss the notification and
        // then sleep.
        m_running.store(-1, std::memory_order_release);
        Zu_ObjectArrayObject* list = ListOf(m_contexts);
        for (int32_t i = 0; list && i < list->GetCount(); ++i) {
            Zu_QueueContext* context = static_cast<Zu_QueueContext*>(list->GetAt(i));
            if (context && context->m_registered && !context->m_request.IsNull())
                QueueManagerOnContextStop(context);
        }
        // The records move to a local list so that the joins run without the lock, which workers
        // need in order to leave.
        workers.swap(m_workers);
        m_wake.notify_all();
    }
    // Every thread started and not yet joined, wherever its context went; never this one.
    std::vector<WorkerRecord*, Zu_PoolAllocator<WorkerRecord*>> self;
    for (WorkerRecord* worker : workers) {
        // The host may stop the queue from inside its processing code. That thread cannot join
        // itself, so its record goes back to m_workers for a later reap.
        if (ZuOsIsCurrentThread(&worker->thread)) {
            self.push_back(worker);
            continue;
        }
        ZuOsJoinThread(&worker->thread);
        {
            std::lock_guard<std::recursive_mutex> hold(m_lock);
            worker->context->m_registered = false;
        }
        worker->context->Release();
        delete worker;
    }
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    for (WorkerRecord* worker : self)
        m_workers.push_back(worker);
    // Gives 0 when called from outside and 1 when called on a worker, which is still registered
    // and subtracts itself when its loop ends.
    m_workerCount = int(self.size());
    return 0;
}

void Zu_QueueManager::ReapWorkers(bool all)
{
    std::vector<WorkerRecord*, Zu_PoolAllocator<WorkerRecord*>> ended;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        for (size_t i = 0; i < m_workers.size();) {
            WorkerRecord* worker = m_workers[i];
            // With all set, records are taken even if their threads still run, and the join below
            // waits for them. The calling thread's own record stays in the list.
            bool take = (all || worker->done.load(std::memory_order_acquire)) &&
                        !ZuOsIsCurrentThread(&worker->thread);
            if (take) {
                ended.push_back(worker);
                m_workers.erase(m_workers.begin() + long(i));
            } else {
                ++i;
            }
        }
    }
    for (WorkerRecord* worker : ended) {
        ZuOsJoinThread(&worker->thread);
        worker->context->Release();
        delete worker;
    }
}

int Zu_QueueManager::ClearQueueObjects()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    Zu_ObjectArrayObject* requests = ListOf(m_requests);
    // Runs from the newest request to the oldest: with three queued, positions 2, 1, 0. The local
    // pointer holds the request while its receivers run.
    for (int32_t i = requests ? requests->GetCount() - 1 : -1; i >= 0; --i) {
        Zu_ObjectPtr request(requests->GetAt(i));
        TerminateRequest(request);
    }
    Zu_ObjectPtr droppedRequests;
    // The member is emptied before the list's last reference goes, so host code run by that
    // release finds no queued requests.
    droppedRequests.Assign(m_requests);
    m_requests.Release();
    Zu_ObjectArrayObject* contexts = ListOf(m_contexts);
    for (int32_t i = 0; contexts && i < contexts->GetCount(); ++i) {
        Zu_QueueContext* context = static_cast<Zu_QueueContext*>(contexts->GetAt(i));
        // Empties the hand-over slot. A worker already processing keeps its m_processing reference
        // until its host code returns.
        if (context && !context->m_request.IsNull())
            TerminateRequest(context->m_request);
    }
    Zu_ObjectPtr droppedContexts;
    droppedContexts.Assign(m_contexts);
    m_contexts.Release();
    return 0;
}

Zu_OSNamedEvent* CreateNamedAutoEvent(Zu_OSNamedEvent*& event, const char* name)
{
    if (event) {
        // The old handle is closed first and the variable cleared, so an empty name or a failed
        // open leaves null and not a closed handle.
        ZuNamedEventClose(event);
        event = nullptr;
    }
    if (name && *name)
        event = ZuNamedEventOpen(name, nullptr);
    return event;
}
