// Zu_CycleCollector: the candidate slots, trial deletion over the candidates' graph, the sweep,
// and the per-thread worklist of deferred deletes.
#include "object/Zu_CycleCollector.h"

#include <algorithm>
#include <cstdint>

#include "foundation/Zu_ArrayGrowth.h"
#include "object/Zu_Object.h"
#include "platform/heap/ZuMemAlloc.h"
#include "value/Zu_Variant.h"

namespace {

constexpr uint32_t kIndexMask = ~((1u << ZU_GC_INDEX_SHIFT) - 1u);
// The index of garbage the running sweep takes apart: its releases make it no candidate, and its
// last one deletes it. No slot or graph entry has this index.
constexpr uint32_t kSweptIndex = kIndexMask >> ZU_GC_INDEX_SHIFT;

// Handles queued behind the delete running on this thread, deleted first in first out (a
// container's items go in their order); items[head, count) are waiting.
struct DeferredQueue {
    uintptr_t* items;
    int32_t head;
    int32_t count;
    int32_t capacity;
};

// Plain values: readable while other thread-local objects are being destroyed.
ZU_HOT_TLS thread_local bool t_releasing = false;
ZU_HOT_TLS thread_local bool t_exiting = false;
ZU_HOT_TLS thread_local DeferredQueue t_deferred = {nullptr, 0, 0, 0};

// A queue longer than this is given back once it drains.
constexpr int32_t kKeptQueueCapacity = 4096;

// Frees the thread's queue at thread exit; deletes after that run at once.
struct ExitGuard {
    ~ExitGuard()
    {
        t_exiting = true;
        ZuMemFree(t_deferred.items);
        t_deferred = {nullptr, 0, 0, 0};
    }
};
thread_local ExitGuard t_exitGuard;

// A pool block of capacity items of itemSize bytes grown to hold need items by the library's
// growth rule; false (unchanged) when it cannot.
bool GrowBlock(void*& items, int32_t& capacity, int64_t need, size_t itemSize) noexcept
{
    if (need <= capacity)
        return true;
    const int32_t grown = ZuGrowCapacity(capacity, std::max<int64_t>(need, 64), itemSize);
    if (grown < need)
        return false;
    void* block = ZuMemRealloc(items, itemSize * size_t(grown));
    if (!block)
        return false;
    items = block;
    capacity = grown;
    return true;
}

template <class T>
bool GrowItems(T*& items, int32_t& capacity, int64_t need) noexcept
{
    void* block = items;
    const bool grown = GrowBlock(block, capacity, need, sizeof(T));
    items = static_cast<T*>(block);
    return grown;
}

bool PushDeferred(uintptr_t handle) noexcept
{
    DeferredQueue& q = t_deferred;
    if (q.count == q.capacity && q.head > 0) {
        std::copy(q.items + q.head, q.items + q.count, q.items);
        q.count -= q.head;
        q.head = 0;
    }
    if (q.count == q.capacity) {
        if (t_exiting)
            return false;
        (void)&t_exitGuard;  // registers the exit destructor of this thread
        if (!GrowItems(q.items, q.capacity, int64_t(q.count) + 1))
            return false;
    }
    q.items[q.count++] = handle;
    return true;
}

// Growable plain arrays of the collection, from the pool.
template <class T>
struct PoolArray {
    T* items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

    PoolArray() noexcept = default;
    ~PoolArray() { ZuMemFree(items); }
    PoolArray(const PoolArray&) = delete;
    PoolArray& operator=(const PoolArray&) = delete;

    bool Reserve(int32_t n) noexcept { return GrowItems(items, capacity, n); }
    bool Push(const T& item) noexcept
    {
        if (count == capacity && !Reserve(count + 1))
            return false;
        items[count++] = item;
        return true;
    }
};

inline bool IsNode(uintptr_t handle) noexcept { return (handle & 1u) != 0; }

inline Zu_Object* AsObject(uintptr_t handle) noexcept
{
    return reinterpret_cast<Zu_Object*>(handle);
}

inline Zu_CycleNode* AsNode(uintptr_t handle) noexcept
{
    return reinterpret_cast<Zu_CycleNode*>(handle & ~uintptr_t(1));
}

// The passes of a collection touch many scattered objects once each: each asks for the object
// a few steps ahead of the one it works on, so that the loads overlap.
constexpr int32_t kAhead = 16;

inline void Prefetch(uintptr_t handle) noexcept
{
    __builtin_prefetch(reinterpret_cast<const void*>(handle & ~uintptr_t(1)), 1);
}

// Tracing reads further into an object (a script object keeps its first members inside it).
inline void PrefetchBody(uintptr_t handle) noexcept
{
    const char* p = reinterpret_cast<const char*>(handle & ~uintptr_t(1));
    __builtin_prefetch(p);
    __builtin_prefetch(p + 64);
    __builtin_prefetch(p + 128);
    __builtin_prefetch(p + 192);
}

}  // namespace

ZU_HOT_TLS constinit thread_local Zu_CycleCollector* t_zuCycleCollector = nullptr;

// The nodes of one collection, each with its count less the references found inside the graph.
// A node's collector word names its entry (a root's slot index is set to its entry index, other
// nodes get the index written when they enter); the entry's handle confirms it, so a stale index
// is harmless. Another collector's candidate keeps its slot index: its entry is found by an
// open-addressed table. Counting records each node's references as entry indices (its edges),
// so that spreading liveness reads no object again. A reference is first only queued (its target
// prefetched, its edge reserved) and read some references later, so that the loads of scattered
// targets overlap.
struct Zu_ReferenceTracer::Graph {
    // Entries are traced in their order, so an entry's edges end where the next one's begin.
    struct Entry {
        uintptr_t handle;
        int32_t scratch;    // kLive once liveness reached it
        int32_t edgeBegin;  // edges[edgeBegin, next entry's edgeBegin): the entries it references
    };
    static constexpr int32_t kLive = INT32_MIN;
    PoolArray<Entry> entries;
    PoolArray<int32_t> edges;  // entry indices; -1 for a reference the collector cannot trace
    PoolArray<int32_t> stack;  // live entries whose references are still to be followed
    int32_t* table = nullptr;  // entry index + 1; 0 is empty
    uint32_t tableMask = 0;
    int32_t tableCount = 0;
    bool failed = false;       // memory ran out: the collection frees nothing
    // References visited but not yet read: the target's handle and its reserved edge (-1 until
    // read, and for a target that cannot be traced).
    static constexpr uint32_t kQueued = 16;
    uintptr_t queuedHandle[kQueued];
    int32_t queuedEdge[kQueued];
    uint32_t queuedHead = 0;
    uint32_t queuedCount = 0;

    Graph() noexcept = default;
    ~Graph() { ZuMemFree(table); }
    Graph(const Graph&) = delete;
    Graph& operator=(const Graph&) = delete;

    static uint32_t Hash(uintptr_t handle) noexcept
    {
        return uint32_t((uint64_t(handle) * 0x9E3779B97F4A7C15ull) >> 32);
    }
    int32_t Find(uintptr_t handle, uint32_t word) const noexcept
    {
        const uint32_t e = word >> ZU_GC_INDEX_SHIFT;
        if (e < uint32_t(entries.count) && entries.items[e].handle == handle)
            return int32_t(e);
        if (!table)
            return -1;
        for (uint32_t i = Hash(handle) & tableMask;; i = (i + 1) & tableMask) {
            const int32_t slot = table[i];
            if (slot == 0)
                return -1;
            if (entries.items[slot - 1].handle == handle)
                return slot - 1;
        }
    }
    void Place(int32_t e) noexcept
    {
        uint32_t i = Hash(entries.items[e].handle) & tableMask;
        while (table[i] != 0)
            i = (i + 1) & tableMask;
        table[i] = e + 1;
    }
    // Makes entry e findable by the table.
    bool Index(int32_t e) noexcept
    {
        if (!table || uint32_t(tableCount) * 2 >= tableMask) {
            const uint32_t size = table ? (tableMask + 1) * 2 : 256;
            auto* grown = size <= (1u << 30)
                              ? static_cast<int32_t*>(ZuMemAlloc(sizeof(int32_t) * size))
                              : nullptr;
            if (!grown)
                return false;
            std::fill(grown, grown + size, 0);
            int32_t* old = table;
            const uint32_t oldSize = table ? tableMask + 1 : 0;
            table = grown;
            tableMask = size - 1;
            for (uint32_t i = 0; i < oldSize; ++i) {
                if (old[i] != 0)
                    Place(old[i] - 1);
            }
            ZuMemFree(old);
        }
        Place(e);
        ++tableCount;
        return true;
    }
    // A new entry, queued to be traced; -1 when memory runs out.
    int32_t Add(uintptr_t handle, int32_t scratch) noexcept
    {
        if (entries.count >= int32_t(kSweptIndex) ||
            !entries.Push(Entry{handle, scratch, 0})) {
            failed = true;
            return -1;
        }
        return entries.count - 1;
    }
    void ReadQueued() noexcept;
    bool IsLive(int32_t e) const noexcept { return entries.items[e].scratch == kLive; }
    int32_t EdgeEnd(int32_t e) const noexcept
    {
        return e + 1 < entries.count ? entries.items[e + 1].edgeBegin : edges.count;
    }
};

// ---- the tracer ----

void Zu_ReferenceTracer::Visit(const Zu_Object* object) noexcept
{
    if (object)
        VisitHandle(reinterpret_cast<uintptr_t>(object));
}

void Zu_ReferenceTracer::Visit(const Zu_CycleNode* node) noexcept
{
    if (node)
        VisitHandle(reinterpret_cast<uintptr_t>(node) | 1u);
}

void Zu_ReferenceTracer::Visit(const Zu_Variant& value) noexcept
{
    if (value.GetType() & ZU_VT_COUNTED_OBJECT)
        Visit(value.m_val.objVal);
}

void Zu_ReferenceTracer::VisitHandle(uintptr_t handle) noexcept
{
    Graph& g = m_graph;
    if (g.failed)
        return;
    if (g.queuedCount == Graph::kQueued)
        g.ReadQueued();
    if (!g.edges.Push(-1)) {
        g.failed = true;
        return;
    }
    Prefetch(handle);
    const uint32_t q = (g.queuedHead + g.queuedCount++) % Graph::kQueued;
    g.queuedHandle[q] = handle;
    g.queuedEdge[q] = g.edges.count - 1;
}

// The oldest queued reference: an edge to its target's entry (one made when it has none), and
// one reference less for the target to explain.
void Zu_ReferenceTracer::Graph::ReadQueued() noexcept
{
    const uintptr_t handle = queuedHandle[queuedHead];
    const int32_t edge = queuedEdge[queuedHead];
    queuedHead = (queuedHead + 1) % kQueued;
    --queuedCount;
    if (failed)
        return;
    std::atomic<uint32_t>& gc = Zu_CycleCollector::Word(handle);
    uint32_t word = gc.load(std::memory_order_relaxed);
    if (!(word & ZU_GC_TRACEABLE))
        return;
    int32_t e = Find(handle, word);
    if (e < 0) {
        e = Add(handle, Zu_CycleCollector::CountOf(handle));
        if (e < 0)
            return;
        // The index goes into the word of a node that is no candidate (whose index bits are
        // free); a candidate's slot index stays, and the table finds it.
        bool named = false;
        while (!named && !(word & ZU_GC_BUFFERED)) {
            named = gc.compare_exchange_weak(
                word, (word & ~kIndexMask) | (uint32_t(e) << ZU_GC_INDEX_SHIFT),
                std::memory_order_relaxed, std::memory_order_relaxed);
        }
        if (!named && !Index(e)) {
            failed = true;
            return;
        }
    }
    edges.items[edge] = e;
    --entries.items[e].scratch;
}

// ---- nodes ----

Zu_CycleNode::~Zu_CycleNode()
{
    if (m_gc.load(std::memory_order_relaxed) & ZU_GC_BUFFERED)
        Zu_CycleCollector::ForgetLocal(reinterpret_cast<uintptr_t>(this) | 1u, m_gc);
}

void Zu_CycleNode::BecomeCandidate() noexcept
{
    Zu_CycleCollector::BecomeCandidate(reinterpret_cast<uintptr_t>(this) | 1u, m_gc);
}

void Zu_CycleNode::DestroyNode() noexcept
{
    const uintptr_t handle = reinterpret_cast<uintptr_t>(this) | 1u;
    if ((m_gc.load(std::memory_order_relaxed) & ZU_GC_BUFFERED) &&
        !Zu_CycleCollector::Forget(handle, m_gc))
        return;
    Zu_CycleCollector::DestroyDeferred(handle);
}

// ---- the object root's side ----

void Zu_Object::Destroy() const noexcept
{
    const auto handle = reinterpret_cast<uintptr_t>(this);
    if ((m_gc.load(std::memory_order_relaxed) & ZU_GC_BUFFERED) &&
        !Zu_CycleCollector::Forget(handle, m_gc))
        return;
    Zu_CycleCollector::DestroyDeferred(handle);
}

int32_t Zu_Object::ReleaseTraceable() const noexcept
{
    if (m_refCount.load(std::memory_order_relaxed) > 1)
        Zu_CycleCollector::BecomeCandidate(reinterpret_cast<uintptr_t>(this), m_gc);
    const int32_t count = m_refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count <= 0)
        Destroy();
    return count;
}

// ---- handle operations ----

std::atomic<uint32_t>& Zu_CycleCollector::Word(uintptr_t handle) noexcept
{
    return IsNode(handle) ? AsNode(handle)->m_gc : AsObject(handle)->m_gc;
}

int32_t Zu_CycleCollector::CountOf(uintptr_t handle) noexcept
{
    if (IsNode(handle))
        return AsNode(handle)->GetCycleRefCount();
    return AsObject(handle)->m_refCount.load(std::memory_order_acquire);
}

int32_t Zu_CycleCollector::Pin(uintptr_t handle) noexcept
{
    if (IsNode(handle)) {
        Zu_CycleNode* node = AsNode(handle);
        return node->TryAddCycleRef() ? node->GetCycleRefCount() : 0;
    }
    std::atomic<int32_t>& count = AsObject(handle)->m_refCount;
    int32_t n = count.load(std::memory_order_relaxed);
    while (n > 0) {
        if (count.compare_exchange_weak(n, n + 1, std::memory_order_acq_rel,
                                        std::memory_order_relaxed))
            return n + 1;
    }
    return 0;
}

void Zu_CycleCollector::DropPin(uintptr_t handle) noexcept
{
    if (IsNode(handle)) {
        AsNode(handle)->DropCycleRef();
        return;
    }
    const Zu_Object* object = AsObject(handle);
    if (object->m_refCount.fetch_sub(1, std::memory_order_acq_rel) - 1 <= 0)
        object->Destroy();
}

void Zu_CycleCollector::Trace(uintptr_t handle, Zu_ReferenceTracer& tracer) noexcept
{
    if (IsNode(handle))
        AsNode(handle)->TraceReferences(tracer);
    else
        AsObject(handle)->TraceReferences(tracer);
}

void Zu_CycleCollector::Clear(uintptr_t handle) noexcept
{
    if (IsNode(handle))
        AsNode(handle)->ClearReferences();
    else
        AsObject(handle)->OnDestroy();
}

void Zu_CycleCollector::DeleteNow(uintptr_t handle) noexcept
{
    if (IsNode(handle))
        delete AsNode(handle);
    else
        delete AsObject(handle);
}

void Zu_CycleCollector::SetSlot(std::atomic<uint32_t>& gc, int32_t index) noexcept
{
    // A release elsewhere may set the dead flag at the same time: the flags are kept.
    uint32_t g = gc.load(std::memory_order_relaxed);
    while (!gc.compare_exchange_weak(g, (g & ~kIndexMask) | (uint32_t(index) << ZU_GC_INDEX_SHIFT),
                                     std::memory_order_acq_rel, std::memory_order_relaxed)) {
    }
}

void Zu_CycleCollector::MarkSwept(std::atomic<uint32_t>& gc, bool root) noexcept
{
    // Another collector's candidate keeps its slot (that collector deletes it).
    uint32_t g = gc.load(std::memory_order_relaxed);
    while ((root || !(g & ZU_GC_BUFFERED)) &&
           !gc.compare_exchange_weak(
               g, (g & ZU_GC_TRACEABLE) | ZU_GC_BUFFERED | (kSweptIndex << ZU_GC_INDEX_SHIFT),
               std::memory_order_acq_rel, std::memory_order_relaxed)) {
    }
}

void Zu_CycleCollector::Unsweep(std::atomic<uint32_t>& gc) noexcept
{
    uint32_t g = gc.load(std::memory_order_relaxed);
    while ((g & ZU_GC_BUFFERED) && (g >> ZU_GC_INDEX_SHIFT) == kSweptIndex &&
           !gc.compare_exchange_weak(g, g & ZU_GC_TRACEABLE, std::memory_order_acq_rel,
                                     std::memory_order_relaxed)) {
    }
}

void Zu_CycleCollector::Unbuffer(std::atomic<uint32_t>& gc) noexcept
{
    uint32_t g = gc.load(std::memory_order_relaxed);
    while (!gc.compare_exchange_weak(g, g & ZU_GC_TRACEABLE, std::memory_order_acq_rel,
                                     std::memory_order_relaxed)) {
    }
}

// ---- candidates ----

bool Zu_CycleCollector::Reserve(int32_t n) noexcept
{
    return n <= kMaxCandidates && GrowItems(m_slots, m_capacity, n);
}

inline void Zu_CycleCollector::RemoveAt(int32_t index) noexcept
{
    // A hole, so that no other candidate is touched; trailing holes go at once, so the last
    // slot is never one.
    m_slots[index] = 0;
    if (index + 1 < m_count) {
        ++m_holes;
        return;
    }
    --m_count;
    while (m_count > 0 && m_slots[m_count - 1] == 0) {
        --m_count;
        --m_holes;
    }
}

bool Zu_CycleCollector::MakeRoom() noexcept
{
    if (m_holes == 0 || m_holes * 2 < m_count)
        return Reserve(m_count + 1);
    int32_t kept = 0;
    for (int32_t i = 0; i < m_count; ++i) {
        const uintptr_t handle = m_slots[i];
        if (!handle)
            continue;
        if (kept != i) {
            m_slots[kept] = handle;
            SetSlot(Word(handle), kept);
        }
        ++kept;
    }
    m_count = kept;
    m_holes = 0;
    return true;
}

void Zu_CycleCollector::BecomeCandidate(uintptr_t handle, std::atomic<uint32_t>& gc) noexcept
{
    Zu_CycleCollector* c = t_zuCycleCollector;
    if (!c || c->m_closed || (c->m_count == c->m_capacity && !c->MakeRoom()))
        return;
    const int32_t index = c->m_count;
    const uint32_t word = ZU_GC_TRACEABLE | ZU_GC_BUFFERED | (uint32_t(index) << ZU_GC_INDEX_SHIFT);
    uint32_t g = gc.load(std::memory_order_relaxed);
    do {
        if ((g & (ZU_GC_TRACEABLE | ZU_GC_BUFFERED)) != ZU_GC_TRACEABLE)
            return;  // another thread made it a candidate first
    } while (!gc.compare_exchange_weak(g, word, std::memory_order_acq_rel,
                                       std::memory_order_relaxed));
    c->m_slots[c->m_count++] = handle;
    if (c->m_count - c->m_holes >= c->m_threshold)
        c->m_wanted = true;
}

bool Zu_CycleCollector::Forget(uintptr_t handle, std::atomic<uint32_t>& gc) noexcept
{
    uint32_t g = gc.load(std::memory_order_acquire);
    while (g & ZU_GC_BUFFERED) {
        const int32_t index = int32_t(g >> ZU_GC_INDEX_SHIFT);
        Zu_CycleCollector* c = t_zuCycleCollector;
        if (uint32_t(index) == kSweptIndex) {
            gc.store(g & ZU_GC_TRACEABLE, std::memory_order_relaxed);
            return true;
        }
        if (c && index < c->m_count && c->m_slots[index] == handle) {
            gc.store(g & ZU_GC_TRACEABLE, std::memory_order_relaxed);
            c->RemoveAt(index);
            return true;
        }
        // Another collector's candidate: it deletes the object when it next looks at it.
        if (gc.compare_exchange_weak(g, g | ZU_GC_DEAD, std::memory_order_acq_rel,
                                     std::memory_order_acquire))
            return false;
    }
    return true;
}

void Zu_CycleCollector::ForgetLocal(uintptr_t handle, std::atomic<uint32_t>& gc) noexcept
{
    const uint32_t g = gc.load(std::memory_order_acquire);
    const int32_t index = int32_t(g >> ZU_GC_INDEX_SHIFT);
    Zu_CycleCollector* c = t_zuCycleCollector;
    if ((g & ZU_GC_BUFFERED) && c && index < c->m_count && c->m_slots[index] == handle) {
        gc.store(g & ZU_GC_TRACEABLE, std::memory_order_relaxed);
        c->RemoveAt(index);
    }
}

void Zu_CycleCollector::DrainDeferred() noexcept
{
    DeferredQueue& q = t_deferred;
    while (q.head < q.count) {
        if (q.head + kAhead < q.count)  // a delete reads all of its object
            PrefetchBody(q.items[q.head + kAhead]);
        DeleteNow(q.items[q.head++]);
    }
    q.head = 0;
    q.count = 0;
}

void Zu_CycleCollector::DestroyDeferred(uintptr_t handle) noexcept
{
    if (t_releasing) {
        if (!PushDeferred(handle))
            DeleteNow(handle);  // no room to queue: freed at once
        return;
    }
    t_releasing = true;
    DeleteNow(handle);
    DrainDeferred();
    t_releasing = false;
    DeferredQueue& q = t_deferred;
    if (q.capacity > kKeptQueueCapacity) {
        ZuMemFree(q.items);
        q = {nullptr, 0, 0, 0};
    }
}

// ---- collections ----

void Zu_CycleCollector::CollectAtSafePoint() noexcept
{
    if (!t_releasing)
        Collect();
}

int32_t Zu_CycleCollector::Collect() noexcept
{
    if (m_collecting)
        return 0;
    m_wanted = false;
    if (m_count == 0)  // else the last slot holds a candidate
        return 0;
    Current current(this);  // deletes during the sweep find their slots here
    // Inside a delete (a context going) deletes are queued: they are done before the counts are
    // read, since a queued object still holds its references, and again after the sweep.
    if (t_deferred.head < t_deferred.count) {
        m_collecting = true;
        DrainDeferred();
        m_collecting = false;
    }
    PoolArray<uintptr_t> roots, dead;
    PoolArray<int32_t> counts;  // each root's count, its pin included
    if (m_count == 0 || !roots.Reserve(m_count) || !dead.Reserve(m_count) ||
        !counts.Reserve(m_count))
        return 0;
    m_collecting = true;

    // The candidates leave their slots: those another thread marked dead are deleted, the rest
    // are pinned as roots. One whose count is 0 but not yet marked is being deleted elsewhere:
    // it keeps its slot.
    int32_t kept = 0;
    for (int32_t i = 0; i < m_count; ++i) {
        if (i + kAhead < m_count)
            Prefetch(m_slots[i + kAhead]);
        const uintptr_t handle = m_slots[i];
        if (!handle)
            continue;
        std::atomic<uint32_t>& gc = Word(handle);
        if (gc.load(std::memory_order_acquire) & ZU_GC_DEAD) {
            Unbuffer(gc);
            dead.items[dead.count++] = handle;
        } else if (const int32_t n = Pin(handle)) {
            if (roots.count != i)  // the slot index is the root's graph entry from here on
                SetSlot(gc, roots.count);
            counts.items[roots.count] = n;
            roots.items[roots.count++] = handle;
        } else {
            m_slots[kept] = handle;
            SetSlot(gc, kept++);
        }
    }
    m_count = kept;
    m_holes = 0;
    // The deletes of the dead (queued inside a delete) may drop references to roots: their
    // counts are read again then.
    if (dead.count > 0) {
        for (int32_t i = 0; i < dead.count; ++i)
            DestroyDeferred(dead.items[i]);
        DrainDeferred();
        for (int32_t i = 0; i < roots.count; ++i)
            counts.items[i] = CountOf(roots.items[i]);
    }

    // Trial deletion: each node's count less the references the graph holds to it. What stays
    // above 0 is held from outside; it and everything it reaches live, the rest is garbage.
    Zu_ReferenceTracer::Graph graph;
    for (int32_t i = 0; i < roots.count && !graph.failed; ++i)
        graph.Add(roots.items[i], counts.items[i] - 1);
    Zu_ReferenceTracer counting(graph);
    for (int32_t e = 0; !graph.failed;) {
        if (e == graph.entries.count) {
            if (graph.queuedCount == 0)
                break;
            graph.ReadQueued();  // may add entries
            continue;
        }
        if (e + kAhead < graph.entries.count)
            PrefetchBody(graph.entries.items[e + kAhead].handle);
        graph.entries.items[e].edgeBegin = graph.edges.count;
        Trace(graph.entries.items[e].handle, counting);
        ++e;
    }
    if (!graph.stack.Reserve(graph.entries.count))
        graph.failed = true;
    for (int32_t root = 0; root < graph.entries.count && !graph.failed; ++root) {
        Zu_ReferenceTracer::Graph::Entry* entries = graph.entries.items;
        if (entries[root].scratch <= 0)  // explained inside the graph, or already live
            continue;
        entries[root].scratch = Zu_ReferenceTracer::Graph::kLive;
        graph.stack.items[graph.stack.count++] = root;  // the stack holds every entry at most once
        while (graph.stack.count > 0) {
            const int32_t from = graph.stack.items[--graph.stack.count];
            for (int32_t k = entries[from].edgeBegin, end = graph.EdgeEnd(from); k < end; ++k) {
                const int32_t to = graph.edges.items[k];
                if (to >= 0 && !graph.IsLive(to)) {
                    entries[to].scratch = Zu_ReferenceTracer::Graph::kLive;
                    graph.stack.items[graph.stack.count++] = to;
                }
            }
        }
    }

    // The sweep: garbage is held (a root by its pin), taken apart, then let go, so that each
    // piece is deleted by its last release whatever order the references are dropped in.
    int32_t freed = 0;
    bool swept = false;
    if (!graph.failed) {
        PoolArray<uintptr_t> garbage;
        if (garbage.Reserve(graph.entries.count)) {
            swept = true;
            for (int32_t e = 0; e < graph.entries.count; ++e) {
                if (e + kAhead < graph.entries.count && !graph.IsLive(e + kAhead))
                    Prefetch(graph.entries.items[e + kAhead].handle);
                const Zu_ReferenceTracer::Graph::Entry& entry = graph.entries.items[e];
                if (graph.IsLive(e) || (e >= roots.count && !Pin(entry.handle)))
                    continue;
                MarkSwept(Word(entry.handle), e < roots.count);
                garbage.items[garbage.count++] = entry.handle;
            }
            for (int32_t i = 0; i < garbage.count; ++i) {
                if (i + kAhead < garbage.count)
                    Prefetch(garbage.items[i + kAhead]);
                Clear(garbage.items[i]);
            }
            for (int32_t i = 0; i < garbage.count; ++i) {
                if (i + kAhead < garbage.count)
                    Prefetch(garbage.items[i + kAhead]);
                // One its own OnDestroy left held is an ordinary object again.
                if (CountOf(garbage.items[i]) > 1)
                    Unsweep(Word(garbage.items[i]));
                DropPin(garbage.items[i]);
            }
            freed = garbage.count;
        }
    }
    // The live roots leave the candidates.
    for (int32_t i = 0; i < roots.count; ++i) {
        if (swept && !graph.IsLive(i))
            continue;
        if (i + kAhead < roots.count)
            Prefetch(roots.items[i + kAhead]);
        Unbuffer(Word(roots.items[i]));
        DropPin(roots.items[i]);
    }
    DrainDeferred();

    m_freed += freed;
    if (freed == 0 && dead.count == 0)
        m_threshold = std::min(kMaxThreshold, m_threshold * 4);
    else if (freed * 4 < roots.count)
        m_threshold = std::min(kMaxThreshold, m_threshold * 2);
    else if (freed * 2 > roots.count)
        m_threshold = std::max(kInitialThreshold, m_threshold / 2);
    m_collecting = false;
    m_wanted = GetCandidateCount() >= m_threshold;
    return freed + dead.count;
}

void Zu_CycleCollector::Finish() noexcept
{
    if (m_closed || m_collecting)
        return;
    Current current(this);
    while (Collect() > 0) {
    }
    m_closed = true;
    Disown();
}

void Zu_CycleCollector::Disown() noexcept
{
    // Every candidate leaves; one marked dead meanwhile is deleted here.
    uintptr_t* slots = m_slots;
    const int32_t count = m_count;
    m_slots = nullptr;
    m_count = 0;
    m_holes = 0;
    m_capacity = 0;
    int32_t dead = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (!slots[i])
            continue;
        std::atomic<uint32_t>& gc = Word(slots[i]);
        uint32_t g = gc.load(std::memory_order_relaxed);
        while (!gc.compare_exchange_weak(g, g & ZU_GC_TRACEABLE, std::memory_order_acq_rel,
                                         std::memory_order_relaxed)) {
        }
        if (g & ZU_GC_DEAD)
            slots[dead++] = slots[i];
    }
    for (int32_t i = 0; i < dead; ++i)
        DestroyDeferred(slots[i]);
    ZuMemFree(slots);
}

Zu_CycleCollector::~Zu_CycleCollector()
{
    Finish();
    ZuMemFree(m_slots);
}
