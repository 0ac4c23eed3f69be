// Tests of the request queue: delivery of response codes to receivers, the manager's limits,
// workers that end after one request, time out or fail to start, stopping and clearing, and the
// named auto-reset events.
#include "object/Zu_QueueManager.h"

#include <gtest/gtest.h>

#include <future>

#include "object/Zu_QueueTestUtil.h"

namespace {

// Fires codes at request objects by hand and reads what their counting receivers heard, then does
// the same through a manager whose worker threads fire the codes. A Receivers value holds the
// counted request and borrows plain pointers to its receivers, which stay valid while the request
// lives; a test that reads them after dropping the request first takes references of its own. What
// worker threads do is awaited through Eventually or a gate before it is compared. A gate is
// declared before the manager that uses it, because destruction runs in reverse order and the
// manager's destructor still waits for its workers.
struct Receivers {
    Zu_ObjectPtr request;
    CountingReceiver* main = nullptr;
    CountingReceiver* extra[2] = {};
};

// SetMultiple has to come before AddResponse, since a request whose multiple is 0 refuses further
// receivers with -1. The extras argument may be at most 2, the size of the extra array.
Receivers MakeRequest(int multiple, int extras, Zu_QueueManager* owner)
{
    Receivers r;
    Zu_RequestObject* request = NewRequest(&r.main);
    r.request.Assign(request);
    request->SetMultiple(multiple);
    request->SetOwner(owner);
    for (int i = 0; i < extras; ++i) {
        r.extra[i] = new CountingReceiver();
        // This reference carries the new receiver through the call; afterwards the request's own
        // reference keeps r.extra[i] valid. If the request refused the receiver, hold would be its
        // last holder and delete it at the end of the pass.
        Zu_ObjectPtr hold(r.extra[i]);
        request->AddResponse(r.extra[i]);
    }
    return r;
}

Zu_RequestObject* Req(const Receivers& r) { return static_cast<Zu_RequestObject*>(r.request.GetPtr()); }

// A code fired in state 0 that is not the start is still recorded as the state, though no receiver
// hears it and its item is not stored. That recorded state is what makes the later start go
// unheard.
TEST(Zu_RequestObject, ProgressBeforeStartDeliversNothingAndBlocksTheStart)
{
    Receivers r = MakeRequest(1, 0, nullptr);
    Zu_ResponseItem* item = new Zu_ResponseItem();
    Zu_ObjectPtr hold(item);
    EXPECT_EQ(0, Req(r)->FireResponse(ZU_RESPONSE_PROCESS, item));
    EXPECT_EQ(ZU_RESPONSE_PROCESS, Req(r)->GetState());
    EXPECT_EQ(0, r.main->process);
    EXPECT_EQ(0, r.main->GetItemCount());
    Req(r)->FireResponse(ZU_RESPONSE_START, nullptr);
    EXPECT_EQ(0, r.main->start);  // the state was not 0
}

TEST(Zu_RequestObject, EndReachesEveryReceiverWithTheItemAndTheDoneHook)
{
    TestQueueManager owner;
    // The owner is declared before the request, so it is destroyed after it; a request destroyed
    // while in progress still calls the owner's done hook.
    Receivers r = MakeRequest(1, 2, &owner);
    Zu_ResponseItem* item = new Zu_ResponseItem();
    Zu_ObjectPtr hold(item);
    Req(r)->FireResponse(ZU_RESPONSE_START, nullptr);
    EXPECT_EQ(1, Req(r)->FireResponse(ZU_RESPONSE_END, item));  // the last receiver's result
    for (CountingReceiver* receiver : {r.main, r.extra[0], r.extra[1]}) {
        EXPECT_EQ(1, receiver->start);
        EXPECT_EQ(1, receiver->end);
        // One item, not two: the start carried no item, so the end is the first code that stores
        // one.
        ASSERT_EQ(1, receiver->GetItemCount());
        EXPECT_EQ(item, receiver->GetItem(0).GetPtr());
    }
    // The done hook runs once per receiver, not once per request: one main receiver and two extras
    // give 3.
    EXPECT_EQ(3, owner.requestsDone);
    EXPECT_EQ(ZU_RESPONSE_END, item->GetCode());
    EXPECT_EQ(ZU_RESPONSE_END, Req(r)->GetState());
}

TEST(Zu_RequestObject, WithoutMultipleOnlyTheMainReceiverHearsAndNothingIsStored)
{
    Receivers r = MakeRequest(0, 0, nullptr);
    CountingReceiver* other = new CountingReceiver();
    Zu_ObjectPtr hold(other);
    // With multiple 0 the receiver is refused, so hold remains its one owner and keeps it alive
    // for the check of its start count below.
    EXPECT_EQ(-1, Req(r)->AddResponse(other));
    Zu_ResponseItem* item = new Zu_ResponseItem();
    Zu_ObjectPtr itemHold(item);
    Req(r)->FireResponse(ZU_RESPONSE_START, nullptr);
    Req(r)->FireResponse(ZU_RESPONSE_PROCESS, item);
    EXPECT_EQ(1, r.main->process);
    EXPECT_EQ(0, r.main->GetItemCount());
    EXPECT_EQ(0, other->start);
}

// A timeout is not a final code: the receiver is told, but no item is stored, the done hook stays
// silent, and a later code can still replace the state.
TEST(Zu_RequestObject, TimeoutAndOtherCodes)
{
    TestQueueManager owner;
    Receivers r = MakeRequest(1, 0, &owner);
    Zu_ResponseItem* item = new Zu_ResponseItem();
    Zu_ObjectPtr hold(item);
    Req(r)->FireResponse(ZU_RESPONSE_START, nullptr);
    Req(r)->FireResponse(ZU_RESPONSE_TIMEOUT, item);
    EXPECT_EQ(1, r.main->timeout);
    EXPECT_EQ(0, r.main->GetItemCount());
    EXPECT_EQ(0, owner.requestsDone);
    EXPECT_EQ(ZU_RESPONSE_TIMEOUT, Req(r)->GetState());
    Req(r)->FireResponse(7, item);  // unknown: nothing, but it becomes the state
    EXPECT_EQ(7, Req(r)->GetState());

    Receivers lone;
    lone.request.Assign(new Zu_RequestObject());  // no main receiver: nothing is delivered
    EXPECT_EQ(0, Req(lone)->FireResponse(ZU_RESPONSE_START, nullptr));
    EXPECT_EQ(ZU_RESPONSE_START, Req(lone)->GetState());
}

// Once the terminate is recorded, later codes are neither delivered nor taken over as the state,
// so a receiver can rely on one final call.
TEST(Zu_RequestObject, AFinalCodeIsHeardOnce)
{
    TestQueueManager owner;
    Receivers r = MakeRequest(1, 1, &owner);
    Req(r)->FireResponse(ZU_RESPONSE_START, nullptr);
    Req(r)->FireResponse(ZU_RESPONSE_TERMINATE, nullptr);
    Req(r)->FireResponse(ZU_RESPONSE_END, nullptr);
    Req(r)->FireResponse(ZU_RESPONSE_PROCESS, nullptr);
    EXPECT_EQ(ZU_RESPONSE_TERMINATE, Req(r)->GetState());
    CountingReceiver* main = r.main;
    // The request holds the main receiver, so without this extra reference the release below would
    // delete it before its counters are read.
    Zu_ObjectPtr keep(main);
    r.request.Release();  // destroyed in a final state: no cancel
    EXPECT_EQ(1, main->terminate);
    EXPECT_EQ(0, main->end);
    EXPECT_EQ(0, main->cancel);
    // Both calls come from the terminate, one for the main receiver and one for the extra. The
    // ignored end and the destruction add none.
    EXPECT_EQ(2, owner.requestsDone);
}

// The destructor of a request in a started, unfinished state stands in for the missing final code:
// main and extra receiver each hear a cancel, and the done hook runs for both, giving 2.
TEST(Zu_RequestObject, DestroyedWhileInProgressCancels)
{
    TestQueueManager owner;
    Receivers r = MakeRequest(1, 1, &owner);
    Zu_ObjectPtr keepMain(r.main), keepExtra(r.extra[0]);
    Req(r)->FireResponse(ZU_RESPONSE_START, nullptr);
    Req(r)->FireResponse(ZU_RESPONSE_PROCESS, nullptr);
    r.request.Release();
    EXPECT_EQ(1, r.main->cancel);
    EXPECT_EQ(1, r.extra[0]->cancel);
    EXPECT_EQ(2, owner.requestsDone);
}

TEST(Zu_RequestObject, CopiesAndSharedItems)
{
    Receivers r = MakeRequest(1, 1, nullptr);
    Req(r)->SetTag(5);
    Req(r)->FireResponse(ZU_RESPONSE_START, nullptr);
    Zu_ObjectPtr copy(new Zu_RequestObject());
    // The copy takes over tag, state and receivers. It points at the same receivers but keeps a
    // state of its own, so ending the copy leaves the original free to deliver its own end to the
    // same main receiver.
    copy->FromObject(Req(r));
    Zu_RequestObject* c = static_cast<Zu_RequestObject*>(copy.GetPtr());
    EXPECT_EQ(5, c->GetTag());
    EXPECT_EQ(ZU_RESPONSE_START, c->GetState());
    EXPECT_EQ(r.main, c->GetReceiver().GetPtr());
    EXPECT_EQ(1, c->GetAdditionalCount());
    c->FireResponse(ZU_RESPONSE_END, nullptr);
    EXPECT_EQ(1, r.main->end);
    Req(r)->FireResponse(ZU_RESPONSE_END, nullptr);  // the original is still in progress
    EXPECT_EQ(2, r.main->end);

    CountingReceiver* sharer = new CountingReceiver();
    Zu_ObjectPtr hold(sharer);
    Zu_ResponseItem* item = new Zu_ResponseItem();
    Zu_ObjectPtr itemHold(item);
    // The ends above carried no item, so this is the first one in the main receiver's store.
    r.main->AddResponse(item);
    // After FromObject the two receivers use one common item store: the item added through sharer
    // raises the main receiver's count from 1 to 2.
    sharer->FromObject(r.main);
    EXPECT_EQ(1, sharer->GetItemCount());
    sharer->AddResponse(item);
    EXPECT_EQ(2, r.main->GetItemCount());
    EXPECT_TRUE(Req(r)->IsInstanceOf("RequestObject"));
    EXPECT_TRUE(sharer->IsInstanceOf("ResponseObject"));
}

// The first start fixes the limit at 2, and later calls return that value whatever they pass.
// AddQueueHandler returns the number of workers after the call, so a repeated 2 means that no
// worker was added.
TEST(Zu_QueueManager, LimitsOfStartAndWorkers)
{
    TestQueueManager manager;
    EXPECT_EQ(2, manager.StartQueueHandler(2));
    EXPECT_EQ(2, manager.StartQueueHandler(5));
    EXPECT_EQ(1, manager.AddQueueHandler(0));
    EXPECT_EQ(2, manager.AddQueueHandler(0));
    EXPECT_EQ(2, manager.AddQueueHandler(0));  // at the limit: nothing added
    // A nonzero argument asks for a worker outside the limit, which is why the count can reach 3
    // with a limit of 2.
    EXPECT_EQ(3, manager.AddQueueHandler(1));  // an extra worker
    EXPECT_EQ(3, manager.GetHandlerCount());
    EXPECT_EQ(0, manager.StopQueueHandler());
    EXPECT_EQ(0, manager.GetHandlerCount());
    EXPECT_EQ(-1, manager.GetRunning());
    EXPECT_EQ(2, manager.StartQueueHandler(1));  // the limit stays after a stop
}

TEST(Zu_QueueManager, WorkersProcessRequestsInOrderOfArrival)
{
    TestQueueManager manager;
    manager.StartQueueHandler(3);
    Receivers r[20];
    for (Receivers& one : r) {
        one = MakeRequest(1, 0, nullptr);
        // The requests are queued before a worker exists, so they must wait in the queue. Adding
        // one also sets its owner, which MakeRequest left null here.
        EXPECT_GE(manager.AddRequestObject(Req(one)), 0);
        EXPECT_EQ(&manager, Req(one)->GetOwner());
    }
    for (int i = 0; i < 3; ++i)
        manager.AddQueueHandler(0);
    // The test manager raises processed after firing the end, so at 20 the receivers' counters and
    // the done hook's calls are complete and can be compared without a further wait.
    ASSERT_TRUE(Eventually([&] { return manager.processed == 20; }));
    for (Receivers& one : r) {
        EXPECT_EQ(1, one.main->start);
        EXPECT_EQ(1, one.main->process);
        EXPECT_EQ(1, one.main->end);
        EXPECT_EQ(2, one.main->GetItemCount());  // stored at the progress and again at the end
    }
    EXPECT_EQ(20, manager.requestsDone);
    EXPECT_EQ(0, manager.GetRequestCount());
    EXPECT_EQ(3, manager.GetHandlerCount());  // regular workers wait on without a time limit
}

TEST(Zu_QueueManager, AnExtraWorkerRunsOneRequest)
{
    TestQueueManager manager;
    // A limit of 0 allows no regular worker, so the extra one is alone with the two requests. It
    // takes the first, leaves, and the second stays queued without having started.
    manager.StartQueueHandler(0);
    EXPECT_EQ(1, manager.AddQueueHandler(1));
    Receivers a = MakeRequest(1, 0, nullptr), b = MakeRequest(1, 0, nullptr);
    manager.AddRequestObject(Req(a));
    manager.AddRequestObject(Req(b));
    // Waits for the worker to leave rather than for processed, because processed rises before the
    // worker has gone.
    ASSERT_TRUE(Eventually([&] { return manager.GetHandlerCount() == 0; }));
    EXPECT_EQ(1, manager.processed);
    EXPECT_EQ(1, manager.GetRequestCount());
    EXPECT_EQ(1, a.main->end);
    EXPECT_EQ(0, b.main->start);
}

TEST(Zu_QueueManager, IdleWorkersBeyondTheLastOneLeave)
{
    TestQueueManager manager;
    // Set before the workers are added, so that their waits have a limit from the start; without
    // one, idle workers would stay and the count would not fall to 1.
    manager.SetWaitTime(20);
    manager.StartQueueHandler(2);
    manager.AddQueueHandler(0);
    manager.AddQueueHandler(0);
    ASSERT_TRUE(Eventually([&] { return manager.GetHandlerCount() == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(1, manager.GetHandlerCount());  // the last one keeps waiting
    // The count alone does not show that the remaining worker still serves the queue, so one more
    // request has to reach its end.
    Receivers r = MakeRequest(1, 0, nullptr);
    manager.AddRequestObject(Req(r));
    ASSERT_TRUE(Eventually([&] { return r.main->end == 1; }));
}

TEST(Zu_QueueManager, AFailedThreadStartIsAFailureAndLeavesNoWorker)
{
    TestQueueManager manager;
    manager.StartQueueHandler(2);
    // Makes the next thread start fail. The failed worker must be taken out of the count again: if
    // it still counted, the first retry would return 2 instead of 1 and the second would already
    // meet the limit.
    ZuOsFailThreadStarts(1);
    EXPECT_EQ(-1, manager.AddQueueHandler(0));
    EXPECT_EQ(0, manager.GetHandlerCount());
    EXPECT_EQ(1, manager.AddQueueHandler(0));
    EXPECT_EQ(2, manager.AddQueueHandler(0));
    // Switches the forced failures off, so that none carries over into a later test.
    ZuOsFailThreadStarts(0);
}

TEST(Zu_QueueManager, StopEndsWaitingAndBusyWorkers)
{
    Gate gate;
    TestQueueManager manager;
    // The gate is a plain pointer that workers read, so it is set before the first of them starts.
    manager.gate = &gate;
    manager.StartQueueHandler(4);
    for (int i = 0; i < 4; ++i)
        manager.AddQueueHandler(0);
    Receivers busy = MakeRequest(1, 0, nullptr), queued = MakeRequest(1, 0, nullptr);
    manager.AddRequestObject(Req(busy));
    // Makes sure that one worker is inside processing before the stop begins; the other three are
    // left waiting for requests.
    ASSERT_TRUE(gate.WaitForWaiting(1));
    // The stop waits for the busy worker; the host hears of it through the stop hook.
    std::future<int> stopped = std::async(std::launch::async, [&] { return manager.StopQueueHandler(); });
    ASSERT_TRUE(Eventually([&] { return manager.contextStops == 1; }));
    // The stop hook has run, yet the call has not returned: StopQueueHandler keeps waiting while
    // the busy worker is held at the closed gate.
    EXPECT_EQ(std::future_status::timeout, stopped.wait_for(std::chrono::milliseconds(50)));
    gate.Open();
    ASSERT_EQ(std::future_status::ready, stopped.wait_for(std::chrono::seconds(20)));
    EXPECT_EQ(0, stopped.get());
    EXPECT_EQ(1, busy.main->end);
    // The manager still accepts the request, but no worker is left to start it.
    manager.AddRequestObject(Req(queued));  // nothing runs after the stop
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(0, queued.main->start);
    EXPECT_EQ(0, manager.GetHandlerCount());
}

TEST(Zu_QueueManager, ClearingTerminatesHeldRequests)
{
    Gate gate;
    TestQueueManager manager;
    manager.gate = &gate;
    // With a limit of one worker, the second request is sure to stay queued while the first is
    // held at the gate.
    manager.StartQueueHandler(1);
    manager.AddQueueHandler(0);
    Receivers held = MakeRequest(1, 0, nullptr), queued = MakeRequest(1, 0, nullptr);
    manager.AddRequestObject(Req(held));
    ASSERT_TRUE(gate.WaitForWaiting(1));
    manager.AddRequestObject(Req(queued));
    EXPECT_EQ(0, manager.ClearQueueObjects());
    // The held request had started and reported progress, so its receiver hears the terminate. The
    // queued one, still in state 0, merely takes the code as its state.
    EXPECT_EQ(1, held.main->terminate);
    EXPECT_EQ(0, queued.main->terminate);  // never started: nothing to terminate
    EXPECT_EQ(ZU_RESPONSE_TERMINATE, Req(queued)->GetState());
    EXPECT_EQ(0, manager.GetRequestCount());
    gate.Open();
    ASSERT_TRUE(Eventually([&] { return manager.processed == 1; }));
    EXPECT_EQ(0, held.main->end);  // the end after the termination is not heard
    // The context must keep its request through the clear, because the worker goes on using it
    // when the gate opens; requestsLost would count a change.
    EXPECT_EQ(0, manager.requestsLost);
    // The worker runs on without its context in the list, and still counts.
    EXPECT_EQ(1, manager.GetHandlerCount());
    Receivers later = MakeRequest(1, 0, nullptr);
    manager.AddRequestObject(Req(later));
    ASSERT_TRUE(Eventually([&] { return later.main->end == 1; }));
}

// Plays the worker by hand, with a context but no thread, so that each step between queue and
// context can be checked by its return value.
TEST(Zu_QueueManager, RemovingAWorkerTerminatesItsRequest)
{
    TestQueueManager manager;
    manager.StartQueueHandler(1);
    Zu_ObjectPtr context(manager.QueueManagerCreateContext());
    // The factory returns the context with one reference already taken, and the counted pointer
    // adds its own. The arrow calls Release on the context itself, which drops the factory's
    // reference and leaves the pointer as sole owner.
    context->Release();
    Receivers r = MakeRequest(1, 0, nullptr);
    manager.AddRequestObject(Req(r));
    // The request has to be started, or removing the worker would have no receiver to tell.
    Req(r)->FireResponse(ZU_RESPONSE_START, nullptr);
    Zu_QueueContext* c = static_cast<Zu_QueueContext*>(context.GetPtr());
    EXPECT_EQ(-1, manager.WaitRequestObject(nullptr));
    EXPECT_EQ(0, manager.WaitRequestObject(c));
    EXPECT_EQ(Req(r), c->GetRequest());
    EXPECT_EQ(0, manager.RemoveQueueHandler(c));  // not a registered worker: the count stays
    EXPECT_EQ(1, r.main->terminate);
    EXPECT_EQ(nullptr, c->GetRequest());
    // The queue is empty by now. With a time limit the wait gives up with -2, which callers can
    // tell apart from the -1 for a null context or a manager that was not started.
    manager.SetWaitTime(10);
    EXPECT_EQ(-2, manager.WaitRequestObject(c));

    TestQueueManager unarmed;
    EXPECT_EQ(-1, unarmed.WaitRequestObject(c));
}

// The request is declared outside the block, so its receiver can be read after the manager is
// gone. TestQueueManager stops the workers in its own destructor, while its overrides still exist;
// once that part is destroyed, a worker's virtual call would no longer reach them.
TEST(Zu_QueueManager, TheDestructorStopsItsWorkers)
{
    Receivers r = MakeRequest(1, 0, nullptr);
    {
        TestQueueManager manager;
        manager.StartQueueHandler(3);
        for (int i = 0; i < 3; ++i)
            manager.AddQueueHandler(0);
        manager.AddQueueHandler(1);
        manager.AddRequestObject(Req(r));
        ASSERT_TRUE(Eventually([&] { return r.main->end == 1; }));
    }  // waiting workers: the destructor must not hang or leave them running
    EXPECT_EQ(1, r.main->end);
    EXPECT_EQ(0, r.main->cancel);
}

// The test manager fires the end before it returns -1, so the receiver is served normally and the
// failure shows in the worker leaving. No wait time is set, so idleness cannot be what ended it.
TEST(Zu_QueueManager, FailingProcessingEndsTheWorker)
{
    TestQueueManager manager;
    // A plain bool that the worker reads, so it must be set before the worker starts.
    manager.failProcessing = true;
    manager.StartQueueHandler(1);
    manager.AddQueueHandler(0);
    Receivers r = MakeRequest(1, 0, nullptr);
    manager.AddRequestObject(Req(r));
    ASSERT_TRUE(Eventually([&] { return manager.GetHandlerCount() == 0; }));
    EXPECT_EQ(1, r.main->end);
}

// Both handles opened under one name lead to the same event: a signal set through b is taken by a
// wait on a. A wait returns 0 when it took a signal and 1 when it ran out of time.
TEST(Zu_QueueManager, NamedAutoEventsAreSharedByName)
{
    Zu_OSNamedEvent *a = nullptr, *b = nullptr, *c = nullptr;
    ASSERT_NE(nullptr, CreateNamedAutoEvent(a, "ZuQueueTestEvent"));
    ASSERT_NE(nullptr, CreateNamedAutoEvent(b, "ZuQueueTestEvent"));
    EXPECT_EQ(nullptr, CreateNamedAutoEvent(c, nullptr));
    EXPECT_EQ(1, ZuNamedEventWait(a, 0));  // not signalled
    ZuNamedEventSet(b);
    EXPECT_EQ(0, ZuNamedEventWait(a, 0));
    EXPECT_EQ(1, ZuNamedEventWait(a, 0));  // auto-reset: one signal, one wait
    // The order of the two threads does not matter: a signal set before the wait begins stays
    // until the wait takes it. The lambda copies b, so the variable can be reused after the join.
    std::thread setter([b] { ZuNamedEventSet(b); });
    EXPECT_EQ(0, ZuNamedEventWait(a, -1));
    setter.join();
    ASSERT_NE(nullptr, CreateNamedAutoEvent(b, "ZuQueueTestEvent2"));  // the old handle is closed first
    EXPECT_EQ(nullptr, CreateNamedAutoEvent(b, ""));
    // The failed call has also closed the previous handle and cleared the variable, so a is the
    // one handle left to close.
    EXPECT_EQ(nullptr, b);
    ZuNamedEventClose(a);
}

}  // namespace
