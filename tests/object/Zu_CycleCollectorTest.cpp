// Zu_CycleCollectorTest: the release worklist (deep structures on small stacks, deletion order)
// and trial deletion (cycles freed, outside holders and untraceable objects respected, releases
// on other threads, thresholds).
#include "object/Zu_CycleCollector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "Zu_SmallStackTestUtil.h"
#include "object/Zu_Object.h"
#include "object/Zu_ObjectPtr.h"
#include "value/Zu_Variant.h"

namespace {

// A traceable object with two counted links; live counts the instances.
class Link : public Zu_Object {
public:
    explicit Link(int* live) : m_live(live)
    {
        SetTraceable();
        ++*m_live;
    }
    ~Link() override { --*m_live; }
    void TraceReferences(Zu_ReferenceTracer& tracer) const override
    {
        tracer.Visit(next);
        tracer.Visit(other);
    }
    // The links are emptied before they are let go: their release may delete this object.
    void OnDestroy() override
    {
        Zu_Variant dropped[] = {next, other};
        next.Reset();
        other.Reset();
    }

    Zu_Variant next;
    Zu_Variant other;

private:
    int* m_live;
};

// An object whose references the collector cannot see.
class Holder : public Zu_Object {
public:
    Zu_Variant held;
};

// Runs a collection from its destructor, as a context's teardown does.
class Closer : public Zu_Object {
public:
    Closer(Zu_CycleCollector* collector, int32_t* freed) : m_collector(collector), m_freed(freed) {}
    ~Closer() override { *m_freed = m_collector->Collect(); }

private:
    Zu_CycleCollector* m_collector;
    int32_t* m_freed;
};

// A traceable object with any number of counted references.
class Fan : public Zu_Object {
public:
    explicit Fan(int* live) : m_live(live)
    {
        SetTraceable();
        ++*m_live;
    }
    ~Fan() override { --*m_live; }
    void TraceReferences(Zu_ReferenceTracer& tracer) const override
    {
        for (const Zu_Variant& ref : refs)
            tracer.Visit(ref);
    }
    void OnDestroy() override
    {
        std::vector<Zu_Variant> dropped;
        dropped.swap(refs);
    }
    void Add(Zu_Object* object)
    {
        refs.emplace_back();
        refs.back().SetObjectValue(object, 0);
    }

    std::vector<Zu_Variant> refs;

private:
    int* m_live;
};

// a.next := b (one more reference to b).
void LinkTo(Link* a, Zu_Object* b) { a->next.SetObjectValue(b, 0); }

// A chain of n links, each holding the one made before it; the last made is returned with one
// reference.
Link* MakeChain(int n, int* live)
{
    Link* head = nullptr;
    for (int i = 0; i < n; ++i) {
        auto* link = new Link(live);
        link->AddRef();
        if (head) {
            LinkTo(link, head);
            head->Release();
        }
        head = link;
    }
    return head;
}

}  // namespace

TEST(ReleaseWorklist, DeepChainsFreeOnASmallStack)
{
    int live = 0;
    RunOnStack(256 * 1024, [&live] {
        MakeChain(1000000, &live)->Release();
        EXPECT_EQ(0, live);
        // Through objects the collector does not trace as well: every release is queued.
        int inner = 0;
        Zu_Object* head = nullptr;
        for (int i = 0; i < 200000; ++i) {
            auto* holder = new Holder();
            holder->AddRef();
            if (head) {
                holder->held.SetObjectValue(head, 0);
                head->Release();
            }
            head = holder;
            if (i % 2 == 0) {
                auto* link = new Link(&inner);
                link->AddRef();
                LinkTo(link, head);
                head->Release();
                head = link;
            }
        }
        head->Release();
        EXPECT_EQ(0, inner);
    });
}

class CycleCollection : public ::testing::Test {
protected:
    int live = 0;
    Zu_CycleCollector collector;
};

TEST_F(CycleCollection, FreesCyclesOnlyInternalReferencesHold)
{
    Zu_CycleCollector::Current current(&collector);
    // A self cycle, a pair, and a ring of three with a tail hanging off it.
    Link* self = new Link(&live);
    self->AddRef();
    LinkTo(self, self);
    self->Release();
    Link* a = new Link(&live);
    Link* b = new Link(&live);
    a->AddRef();
    LinkTo(a, b);
    LinkTo(b, a);
    a->Release();
    Link* ring = MakeChain(3, &live);
    Link* tail = MakeChain(4, &live);
    ring->other.SetObjectValue(tail, 0);
    tail->Release();
    Link* first = ring;
    while (Link* next = static_cast<Link*>(first->next.ToObject()))
        first = next;
    LinkTo(first, ring);
    ring->Release();
    ASSERT_EQ(10, live);
    EXPECT_GT(collector.GetCandidateCount(), 0);
    EXPECT_EQ(10, collector.Collect());
    EXPECT_EQ(0, live);
    EXPECT_EQ(0, collector.GetCandidateCount());
    EXPECT_EQ(10, collector.GetFreedCount());
}

TEST_F(CycleCollection, KeepsWhatIsHeldFromOutsideAndWhatItReaches)
{
    Zu_CycleCollector::Current current(&collector);
    Link* a = new Link(&live);
    Link* b = new Link(&live);
    Zu_ObjectPtr hostHeld(b);  // the host keeps b, which the cycle reaches
    LinkTo(a, b);
    LinkTo(b, a);
    Link* kept = new Link(&live);
    kept->AddRef();
    LinkTo(kept, kept);
    kept->other.SetObjectValue(MakeChain(2, &live), 0);
    static_cast<Link*>(kept->other.ToObject())->Release();
    EXPECT_EQ(0, collector.Collect());
    EXPECT_EQ(5, live);
    EXPECT_EQ(a, b->next.ToObject());
    EXPECT_EQ(b, a->next.ToObject());
    // Once the host lets go, both cycles are garbage.
    hostHeld.Release();
    kept->Release();
    EXPECT_EQ(5, collector.Collect());
    EXPECT_EQ(0, live);
}

TEST_F(CycleCollection, AnObjectItCannotTraceKeepsEverythingItReaches)
{
    Zu_CycleCollector::Current current(&collector);
    Link* a = new Link(&live);
    auto* native = new Holder();
    a->AddRef();
    LinkTo(a, native);
    native->held.SetObjectValue(a, 0);  // a -> native -> a: the second link is not visible
    a->other.SetObjectValue(MakeChain(3, &live), 0);
    static_cast<Link*>(a->other.ToObject())->Release();
    a->Release();
    EXPECT_EQ(0, collector.Collect());
    ASSERT_EQ(4, live);
    EXPECT_EQ(native, a->next.ToObject());
    EXPECT_NE(nullptr, a->other.ToObject());
    {
        Zu_Variant last(native->held);
        native->held.Reset();  // the host breaks its own cycle
    }
    EXPECT_EQ(0, live);
}

// An object referencing one target many times, interleaved with objects that cannot be traced:
// every reference to the target is subtracted once, so the cycle is found exactly when nothing
// outside holds it.
TEST_F(CycleCollection, ManyReferencesFromOneObjectAreEachCountedOnce)
{
    Zu_CycleCollector::Current current(&collector);
    struct Case {
        int toBack;   // references fan -> back
        int natives;  // untraceable objects fan holds, between them
        bool hostHoldsBack;
        int32_t freed;
    };
    const Case cases[] = {
        {1, 0, false, 2}, {40, 0, false, 2}, {40, 0, true, 0}, {3, 40, false, 2},
        {40, 40, false, 2}, {40, 40, true, 0},
    };
    for (const Case& c : cases) {
        auto* fan = new Fan(&live);
        fan->AddRef();
        Link* back = new Link(&live);
        LinkTo(back, fan);
        Zu_ObjectPtr host(c.hostHoldsBack ? back : nullptr);
        for (int i = 0; i < std::max(c.toBack, c.natives); ++i) {
            if (i < c.natives)
                fan->Add(new Holder());
            if (i < c.toBack)
                fan->Add(back);
        }
        fan->Release();  // a candidate: fan <-> back
        EXPECT_EQ(c.freed, collector.Collect()) << c.toBack << " " << c.natives;
        EXPECT_EQ(2 - c.freed, live) << c.toBack << " " << c.natives;
        host.Release();
        collector.Collect();
        EXPECT_EQ(0, live) << c.toBack << " " << c.natives;
    }
}

// A collection run by a delete first finishes the deletes queued behind that one: a queued
// object still holds references into the candidates' graph.
TEST_F(CycleCollection, ACollectionInsideADeleteFinishesTheQueuedDeletesFirst)
{
    Zu_CycleCollector::Current current(&collector);
    Link* a = new Link(&live);
    Link* b = new Link(&live);
    a->AddRef();
    LinkTo(a, b);
    LinkTo(b, a);
    auto* native = new Holder();
    native->held.SetObjectValue(a, 0);
    a->Release();  // a candidate held by b and by native
    int32_t freed = -1;
    Link* outer = new Link(&live);
    outer->AddRef();
    outer->next.SetObjectValue(native, 0);
    outer->other.SetObjectValue(new Closer(&collector, &freed), 0);
    outer->Release();  // its members' deletes are queued, the closer's before native's
    EXPECT_EQ(2, freed);
    EXPECT_EQ(0, live);
}

TEST_F(CycleCollection, ReleasesWithoutACurrentCollectorMakeNoCandidates)
{
    Link* a = new Link(&live);
    a->AddRef();
    LinkTo(a, a);
    a->Release();
    EXPECT_EQ(0, collector.GetCandidateCount());
    EXPECT_EQ(0, collector.Collect());
    EXPECT_EQ(1, live);
    a->OnDestroy();  // what the collector would have done
    EXPECT_EQ(0, live);
}

TEST_F(CycleCollection, ACandidateReleasedOnAnotherThreadIsDeletedByItsCollector)
{
    Link* a = new Link(&live);
    Link* b = new Link(&live);
    a->AddRef();
    b->AddRef();
    LinkTo(a, b);
    {
        Zu_CycleCollector::Current current(&collector);
        b->Release();  // b: a candidate of this collector
    }
    EXPECT_EQ(1, collector.GetCandidateCount());
    std::thread([a] { a->Release(); }).join();  // frees a there; b's last reference goes too
    EXPECT_EQ(1, live);
    EXPECT_EQ(1, collector.Collect());
    EXPECT_EQ(0, live);
}

TEST_F(CycleCollection, FinishFreesTheCyclesAndGivesUpTheRest)
{
    Link* held = new Link(&live);
    Zu_ObjectPtr host(held);
    {
        auto* early = new Zu_CycleCollector();
        Zu_CycleCollector::Current current(early);
        Link* a = MakeChain(2, &live);
        static_cast<Link*>(a->next.ToObject())->next.SetObjectValue(a, 0);
        a->Release();
        LinkTo(held, held);
        held->AddRef();
        held->Release();
        delete early;  // Finish: the pair goes, held stays and is no candidate any more
    }
    EXPECT_EQ(1, live);
    held->next.Reset();
}

TEST_F(CycleCollection, TheSafePointCollectsPastTheThresholdWhichGrowsWhileLittleIsFound)
{
    Zu_CycleCollector::Current current(&collector);
    EXPECT_EQ(Zu_CycleCollector::kInitialThreshold, collector.GetThreshold());
    // Candidates that are garbage cycles (cyclic of them) and ones held from outside; a
    // collection runs at the safe point once the threshold is reached, and the next threshold
    // follows what it found.
    struct Round {
        int32_t held;
        int32_t cyclic;
        int32_t thresholdAfter;
    };
    const int32_t t = Zu_CycleCollector::kInitialThreshold;
    const Round rounds[] = {
        {t, 0, 4 * t},                // nothing found: grows fourfold
        {4 * t - 100, 100, 8 * t},    // little found: doubles
        {8 * t / 4, 8 * t * 3 / 4, 4 * t},  // much found: halves
        {0, 4 * t, 2 * t},
        {0, 2 * t, t},                // never below the initial threshold
        {0, t, t},
    };
    for (const Round& round : rounds) {
        std::vector<Zu_ObjectPtr> kept;
        for (int32_t i = 0; i < round.held; ++i) {
            Link* a = new Link(&live);
            kept.emplace_back(a);
            a->AddRef();
            a->Release();  // a candidate held from outside
        }
        for (int32_t i = 0; i < round.cyclic; ++i) {
            Link* a = new Link(&live);
            a->AddRef();
            LinkTo(a, a);
            a->Release();
        }
        EXPECT_EQ(round.held + round.cyclic, collector.GetCandidateCount());
        Zu_CycleCollector::SafePoint();
        EXPECT_EQ(0, collector.GetCandidateCount()) << round.thresholdAfter;
        EXPECT_EQ(round.held, live) << round.thresholdAfter;
        EXPECT_EQ(round.thresholdAfter, collector.GetThreshold());
        kept.clear();
        EXPECT_EQ(0, live);
    }
}

// A candidate referenced again (by a link that closes a cycle) and then let go from outside is
// garbage; one referenced again by the host lives, and so does what it reaches.
TEST_F(CycleCollection, ACandidateReferencedAgainIsJudgedByItsCountsAtTheCollection)
{
    Zu_CycleCollector::Current current(&collector);
    struct Case {
        bool hostKeeps;
        int32_t freed;
    };
    for (const Case& c : {Case{false, 2}, Case{true, 0}}) {
        Link* a = new Link(&live);
        a->AddRef();
        a->AddRef();
        a->Release();  // a candidate with one reference
        Link* b = new Link(&live);
        LinkTo(b, a);  // a referenced again
        LinkTo(a, b);
        Zu_ObjectPtr host(c.hostKeeps ? a : nullptr);
        a->Release();
        EXPECT_EQ(c.freed, collector.Collect()) << c.hostKeeps;
        EXPECT_EQ(2 - c.freed, live) << c.hostKeeps;
        host.Release();
        collector.Collect();
        EXPECT_EQ(0, live) << c.hostKeeps;
    }
}

// Candidates deleted by their last release leave the slots (the last slot's candidate moves into
// the hole); objects that never were candidates go without touching them. The cycles among the
// rest are still found.
TEST_F(CycleCollection, DeletesOfCandidatesAndOfOtherObjectsKeepTheSlotsSound)
{
    Zu_CycleCollector::Current current(&collector);
    struct Case {
        std::vector<int> dropped;  // candidates deleted, by the order they were made
    };
    const Case cases[] = {{{}}, {{0}}, {{5}}, {{9}}, {{0, 9, 4}}, {{9, 8, 7, 6, 5}}};
    for (const Case& c : cases) {
        // Ten candidates: even ones a self cycle only, odd ones held by this test.
        std::vector<Link*> made;
        for (int i = 0; i < 10; ++i) {
            Link* a = new Link(&live);
            a->AddRef();
            a->AddRef();
            if (i % 2 == 0)
                LinkTo(a, a);
            a->Release();
            if (i % 2 == 0)
                a->Release();
            made.push_back(a);
        }
        Link* plain = new Link(&live);  // never a candidate
        plain->AddRef();
        ASSERT_EQ(10, collector.GetCandidateCount());
        int32_t cycles = 5;
        for (int i : c.dropped) {
            if (i % 2 == 0) {
                made[i]->AddRef();
                made[i]->next.Reset();  // breaks the self cycle
                --cycles;
            }
            made[i]->Release();  // the last reference
            made[i] = nullptr;
        }
        EXPECT_EQ(int32_t(10 - c.dropped.size()), collector.GetCandidateCount());
        plain->Release();
        EXPECT_EQ(int32_t(10 - c.dropped.size()), collector.GetCandidateCount());
        for (int i = 1; i < 10; i += 2) {
            if (made[i])
                made[i]->Release();  // deleted; the even ones stay as cycles
        }
        EXPECT_EQ(cycles, live) << c.dropped.size();
        EXPECT_EQ(cycles, collector.Collect()) << c.dropped.size();
        EXPECT_EQ(0, live);
        EXPECT_EQ(0, collector.GetCandidateCount());
    }
}

// A cycle across two collectors: each one's collection sees the other's candidate in its graph,
// and the pair goes once both have looked.
TEST_F(CycleCollection, ACycleThroughAnotherCollectorsCandidateIsFreed)
{
    Zu_CycleCollector other;
    Link* a = new Link(&live);
    Link* b = new Link(&live);
    a->AddRef();
    b->AddRef();
    LinkTo(a, b);
    LinkTo(b, a);
    b->other.SetObjectValue(a, 0);  // a is reached twice
    {
        Zu_CycleCollector::Current current(&collector);
        a->Release();
    }
    {
        Zu_CycleCollector::Current current(&other);
        b->Release();
    }
    EXPECT_EQ(1, collector.GetCandidateCount());
    EXPECT_EQ(1, other.GetCandidateCount());
    // Both are taken apart there; a, the first's candidate, is deleted by the first.
    EXPECT_EQ(2, other.Collect());
    EXPECT_EQ(1, live);
    EXPECT_EQ(1, collector.Collect());
    EXPECT_EQ(0, live);
}

// Candidates deleted in the middle of the slots leave holes that later candidates close up; the
// cycles among them are all found however often that happened.
TEST_F(CycleCollection, SlotsLeftByDeletesAreReusedAndTheCyclesStillFound)
{
    Zu_CycleCollector::Current current(&collector);
    int32_t cycles = 0;
    for (int round = 0; round < 4; ++round) {
        std::vector<Link*> held;
        for (int i = 0; i < 3000; ++i) {
            Link* a = new Link(&live);
            a->AddRef();
            a->AddRef();
            if (i % 3 == 0) {
                LinkTo(a, a);
                a->Release();
                ++cycles;
            } else {
                held.push_back(a);
            }
            a->Release();  // a candidate
        }
        for (Link* a : held)
            a->Release();  // deleted: its slot is left empty
        EXPECT_EQ(cycles, collector.GetCandidateCount()) << round;
        EXPECT_EQ(cycles, live) << round;
    }
    EXPECT_EQ(cycles, collector.Collect());
    EXPECT_EQ(0, live);
    EXPECT_EQ(0, collector.GetCandidateCount());
}

namespace {

// A link whose first OnDestroy puts it into a holder: taken apart as garbage, it lives on.
class Reviving : public Link {
public:
    Reviving(int* live, Zu_Variant* holder) : Link(live), m_holder(holder) {}
    void OnDestroy() override
    {
        Link::OnDestroy();
        if (m_holder) {
            Zu_Variant* holder = m_holder;
            m_holder = nullptr;
            holder->SetObjectValue(this, 0);
        }
    }

private:
    Zu_Variant* m_holder;
};

}  // namespace

// Garbage its own OnDestroy kept is an ordinary object after the sweep: a cycle it closes later
// is found like any other.
TEST_F(CycleCollection, GarbageThatOutlivesTheSweepCanBeACandidateAgain)
{
    Zu_CycleCollector::Current current(&collector);
    Zu_Variant holder;
    auto* a = new Reviving(&live, &holder);
    a->AddRef();
    LinkTo(a, a);
    a->Release();
    EXPECT_EQ(1, collector.Collect());
    ASSERT_EQ(1, live);
    ASSERT_EQ(a, holder.ToObject());
    LinkTo(a, a);
    holder.Reset();
    EXPECT_EQ(1, collector.GetCandidateCount());
    EXPECT_EQ(1, collector.Collect());
    EXPECT_EQ(0, live);
}
