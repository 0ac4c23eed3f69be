// Zu_CycleCollector: the candidate slots, trial deletion over the candidates' graph, the sweep,
// and the per-thread worklist of deferred deletes.
#include "object/Zu_CycleCollector.h"

#include <algorithm>

#include "foundation/Zu_ArrayGrowth.h"
#include "object/Zu_Object.h"
#include "platform/heap/ZuMemAlloc.h"
#include "value/Zu_Variant.h"

namespace {

constexpr uint32_t kIndexMask = ~((1u << ZU_GC_INDEX_SHIFT) - 1u);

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

}  // namespace

ZU_HOT_TLS constinit thread_local Zu_CycleCollector* t_zuCycleCollector = nullptr;

// The nodes of one collection, each with its count less the references found inside the graph,
// reached from the entry index by an open-addressed table.
struct Zu_ReferenceTracer::Graph {
    struct Entry {
        uintptr_t handle;
        int32_t scratch;
        int32_t live;
    };
    PoolArray<Entry> entries;
    PoolArray<uintptr_t> stack;  // nodes whose references are still to be visited
    int32_t* table = nullptr;    // entry index + 1; 0 is empty
    uint32_t tableMask = 0;
    bool failed = false;         // memory ran out: the collection frees nothing

    Graph() noexcept = default;
    ~Graph() { ZuMemFree(table); }
    Graph(const Graph&) = delete;
    Graph& operator=(const Graph&) = delete;

    static uint32_t Hash(uintptr_t handle) noexcept
    {
        return uint32_t((uint64_t(handle) * 0x9E3779B97F4A7C15ull) >> 32);
    }
    int32_t Find(uintptr_t handle) const noexcept
    {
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
    bool Grow() noexcept
    {
        const uint32_t size = table ? (tableMask + 1) * 2 : 1024;
        if (size > (1u << 30))
            return false;
        auto* grown = static_cast<int32_t*>(ZuMemAlloc(sizeof(int32_t) * size));
        if (!grown)
            return false;
        std::fill(grown, grown + size, 0);
        ZuMemFree(table);
        table = grown;
        tableMask = size - 1;
        for (int32_t e = 0; e < entries.count; ++e) {
            uint32_t i = Hash(entries.items[e].handle) & tableMask;
            while (table[i] != 0)
                i = (i + 1) & tableMask;
            table[i] = e + 1;
        }
        return true;
    }
    // A new entry (the handle must be absent); -1 when memory runs out.
    int32_t Insert(uintptr_t handle, int32_t scratch) noexcept
    {
        if ((!table || uint32_t(entries.count) * 2 >= tableMask) && !Grow()) {
            failed = true;
            return -1;
        }
        if (!entries.Push(Entry{handle, scratch, 0})) {
            failed = true;
            return -1;
        }
        uint32_t i = Hash(handle) & tableMask;
        while (table[i] != 0)
            i = (i + 1) & tableMask;
        table[i] = entries.count;
        return entries.count - 1;
    }
    void Push(uintptr_t handle) noexcept
    {
        if (!stack.Push(handle))
            failed = true;
    }
};

// ---- the tracer ----

void Zu_ReferenceTracer::Visit(const Zu_Object* object) noexcept
{
    if (!object)
        return;
    const auto handle = reinterpret_cast<uintptr_t>(object);
    if (Zu_CycleCollector::Word(handle).load(std::memory_order_relaxed) & ZU_GC_TRACEABLE)
        VisitHandle(handle);
}

void Zu_ReferenceTracer::Visit(const Zu_CycleNode* node) noexcept
{
    if (node && (node->m_gc.load(std::memory_order_relaxed) & ZU_GC_TRACEABLE))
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
    int32_t e = g.Find(handle);
    if (m_marking) {
        if (e >= 0 && !g.entries.items[e].live) {
            g.entries.items[e].live = 1;
            g.Push(handle);
        }
        return;
    }
    if (e < 0) {
        e = g.Insert(handle, Zu_CycleCollector::CountOf(handle));
        if (e < 0)
            return;
        g.Push(handle);
    }
    --g.entries.items[e].scratch;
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

bool Zu_CycleCollector::TryPin(uintptr_t handle) noexcept
{
    if (IsNode(handle))
        return AsNode(handle)->TryAddCycleRef();
    std::atomic<int32_t>& count = AsObject(handle)->m_refCount;
    int32_t n = count.load(std::memory_order_relaxed);
    while (n > 0) {
        if (count.compare_exchange_weak(n, n + 1, std::memory_order_acq_rel,
                                        std::memory_order_relaxed))
            return true;
    }
    return false;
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
    const int32_t last = --m_count;
    if (index == last)
        return;
    const uintptr_t moved = m_slots[last];
    m_slots[index] = moved;
    SetSlot(Word(moved), index);
}

void Zu_CycleCollector::BecomeCandidate(uintptr_t handle, std::atomic<uint32_t>& gc) noexcept
{
    Zu_CycleCollector* c = t_zuCycleCollector;
    if (!c || c->m_closed || (c->m_count == c->m_capacity && !c->Reserve(c->m_count + 1)))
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
    if (c->m_count >= c->m_threshold)
        c->m_wanted = true;
}

bool Zu_CycleCollector::Forget(uintptr_t handle, std::atomic<uint32_t>& gc) noexcept
{
    uint32_t g = gc.load(std::memory_order_acquire);
    while (g & ZU_GC_BUFFERED) {
        const int32_t index = int32_t(g >> ZU_GC_INDEX_SHIFT);
        Zu_CycleCollector* c = t_zuCycleCollector;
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
    while (q.head < q.count)
        DeleteNow(q.items[q.head++]);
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
    if (m_count == 0)
        return 0;
    PoolArray<uintptr_t> roots, dead;
    if (!roots.Reserve(m_count) || !dead.Reserve(m_count))
        return 0;
    Current current(this);  // deletes during the sweep find their slots here
    m_collecting = true;

    // The candidates leave their slots: those another thread marked dead are deleted, the rest
    // are pinned as roots. One whose count is 0 but not yet marked is being deleted elsewhere:
    // it keeps its slot.
    int32_t kept = 0;
    for (int32_t i = 0; i < m_count; ++i) {
        const uintptr_t handle = m_slots[i];
        std::atomic<uint32_t>& gc = Word(handle);
        if (gc.load(std::memory_order_acquire) & ZU_GC_DEAD) {
            Unbuffer(gc);
            dead.items[dead.count++] = handle;
        } else if (TryPin(handle)) {
            roots.items[roots.count++] = handle;
        } else {
            m_slots[kept] = handle;
            SetSlot(gc, kept++);
        }
    }
    m_count = kept;
    for (int32_t i = 0; i < dead.count; ++i)
        DestroyDeferred(dead.items[i]);
    // Inside a delete (a context going) deletes are queued: they are done before the graph is
    // read, since a queued object still holds its references, and again after the sweep.
    DrainDeferred();

    // Trial deletion: each node's count less the references the graph holds to it. What stays
    // above 0 is held from outside; it and everything it reaches live, the rest is garbage.
    Zu_ReferenceTracer::Graph graph;
    for (int32_t i = 0; i < roots.count && !graph.failed; ++i) {
        if (graph.Insert(roots.items[i], CountOf(roots.items[i]) - 1) >= 0)
            graph.Push(roots.items[i]);
    }
    Zu_ReferenceTracer counting(graph, false);
    while (!graph.failed && graph.stack.count > 0)
        Trace(graph.stack.items[--graph.stack.count], counting);
    Zu_ReferenceTracer marking(graph, true);
    for (int32_t e = 0; e < graph.entries.count && !graph.failed; ++e) {
        Zu_ReferenceTracer::Graph::Entry& entry = graph.entries.items[e];
        if (entry.scratch <= 0 || entry.live)
            continue;
        entry.live = 1;
        graph.Push(entry.handle);
        while (!graph.failed && graph.stack.count > 0)
            Trace(graph.stack.items[--graph.stack.count], marking);
    }

    // The sweep: garbage is held, taken apart, then let go, so that each piece is deleted by
    // its last release whatever order the references are dropped in.
    int32_t freed = 0;
    bool swept = false;
    if (!graph.failed) {
        PoolArray<uintptr_t> garbage;
        if (garbage.Reserve(graph.entries.count)) {
            swept = true;
            for (int32_t e = 0; e < graph.entries.count; ++e) {
                const Zu_ReferenceTracer::Graph::Entry& entry = graph.entries.items[e];
                if (!entry.live && TryPin(entry.handle))
                    garbage.items[garbage.count++] = entry.handle;
            }
            for (int32_t i = 0; i < roots.count; ++i) {
                if (!graph.entries.items[i].live)
                    Unbuffer(Word(roots.items[i]));
            }
            for (int32_t i = 0; i < garbage.count; ++i)
                Clear(garbage.items[i]);
            for (int32_t i = 0; i < garbage.count; ++i)
                DropPin(garbage.items[i]);
            freed = garbage.count;
        }
    }
    // The live roots leave the candidates (a garbage root left before the sweep, and may be one
    // again since: its flag is its own now).
    for (int32_t i = 0; i < roots.count; ++i) {
        const uintptr_t handle = roots.items[i];
        if (!swept || graph.entries.items[i].live)
            Unbuffer(Word(handle));
        DropPin(handle);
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
    m_wanted = m_count >= m_threshold;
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
    m_capacity = 0;
    int32_t dead = 0;
    for (int32_t i = 0; i < count; ++i) {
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
