// Zu_CycleCollector: frees reference cycles among traceable objects by trial deletion; the
// deferred-release worklist that keeps freeing a deep structure off the native stack.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/Zu_Platform.h"

class Zu_Object;
class Zu_Variant;
class Zu_CycleNode;

// The collector word of a traceable object or node: flags, and the candidate's slot above them
// (during a collection, the index of its graph entry).
constexpr uint32_t ZU_GC_TRACEABLE = 1u;  // its references can be enumerated
constexpr uint32_t ZU_GC_BUFFERED = 2u;   // a candidate of some collector
constexpr uint32_t ZU_GC_DEAD = 4u;       // its count reached 0 away from its collector
constexpr int ZU_GC_INDEX_SHIFT = 3;

// Receives the counted references one traceable object or node holds (its TraceReferences).
// References to objects the collector cannot trace are ignored, so they keep their targets alive.
class ZU_API Zu_ReferenceTracer {
public:
    void Visit(const Zu_Object* object) noexcept;
    void Visit(const Zu_CycleNode* node) noexcept;
    // The object the value owns; a BYREF owns none.
    void Visit(const Zu_Variant& value) noexcept;

private:
    friend class Zu_CycleCollector;
    struct Graph;
    explicit Zu_ReferenceTracer(Graph& graph) noexcept : m_graph(graph) {}
    void VisitHandle(uintptr_t handle) noexcept;

    Graph& m_graph;  // counts the internal references and records them as edges
};

// A counted record of the script engine that is no Zu_Object (a scope) but may close cycles.
// Its count is its own (not atomic); it frees itself through DestroyNode.
class ZU_API Zu_CycleNode {
public:
    Zu_CycleNode() noexcept = default;
    virtual ~Zu_CycleNode();
    Zu_CycleNode(const Zu_CycleNode&) = delete;
    Zu_CycleNode& operator=(const Zu_CycleNode&) = delete;

    virtual int32_t GetCycleRefCount() const noexcept = 0;
    virtual void TraceReferences(Zu_ReferenceTracer& tracer) const = 0;
    // Drops every reference TraceReferences reports (the node is garbage).
    virtual void ClearReferences() noexcept = 0;
    // One more reference when the count is above 0 (false otherwise).
    virtual bool TryAddCycleRef() noexcept = 0;
    // Drops a reference the collector took: frees at 0, never makes a candidate.
    virtual void DropCycleRef() noexcept = 0;

protected:
    // A release left count references: a candidate of the current collector unless it is one.
    void NoteRelease() noexcept
    {
        if ((m_gc.load(std::memory_order_relaxed) & (ZU_GC_TRACEABLE | ZU_GC_BUFFERED)) ==
            ZU_GC_TRACEABLE)
            BecomeCandidate();
    }
    // The last reference went: leaves the candidates and deletes through the worklist.
    void DestroyNode() noexcept;

private:
    friend class Zu_CycleCollector;
    friend class Zu_ReferenceTracer;
    void BecomeCandidate() noexcept;

    std::atomic<uint32_t> m_gc{ZU_GC_TRACEABLE};
};

class Zu_CycleCollector;
// The collector current on this thread (set by Zu_CycleCollector::Current).
extern ZU_API ZU_HOT_TLS constinit thread_local Zu_CycleCollector* t_zuCycleCollector;

// One collector per script context. Candidates are traceable objects whose count dropped but
// not to zero while the collector was current on the thread; Collect subtracts the references
// the candidates' graph holds internally, keeps what stays referenced from outside and
// everything it reaches, and frees the rest in one sweep. An object whose references cannot be
// enumerated is no node: its references stay unexplained, so whatever it reaches is kept.
// Invariant: a collector is current on one thread at a time (its context is run by one thread
// at a time); a candidate whose last reference goes elsewhere is deleted by its collector later.
class ZU_API Zu_CycleCollector {
public:
    // First collection after this many candidates; the threshold grows fourfold after a
    // collection that finds no garbage and doubles while collections find little (up to
    // kMaxThreshold), and falls back when they find much.
    static constexpr int32_t kInitialThreshold = 10000;
    static constexpr int32_t kMaxThreshold = 1 << 20;

    Zu_CycleCollector() noexcept = default;
    ~Zu_CycleCollector();  // Finish
    Zu_CycleCollector(const Zu_CycleCollector&) = delete;
    Zu_CycleCollector& operator=(const Zu_CycleCollector&) = delete;

    // Makes a collector (null: none) current on this thread for its lifetime.
    class Current {
    public:
        explicit Current(Zu_CycleCollector* collector) noexcept : m_outer(t_zuCycleCollector)
        {
            t_zuCycleCollector = collector;
        }
        ~Current() { t_zuCycleCollector = m_outer; }
        Current(const Current&) = delete;
        Current& operator=(const Current&) = delete;

    private:
        Zu_CycleCollector* m_outer;
    };
    static Zu_CycleCollector* GetCurrent() noexcept { return t_zuCycleCollector; }

    // One collection now (nothing while this collector is already collecting). The number of
    // objects and nodes freed as cycle garbage.
    int32_t Collect() noexcept;
    // Collects until a collection frees nothing, then gives up every candidate; the collector
    // takes no more. Run when its context goes.
    void Finish() noexcept;
    // A point where every live object is held by counted references (the interpreter's jumps
    // back and activations): collects when the current collector has passed its threshold.
    static void SafePoint() noexcept
    {
        Zu_CycleCollector* c = t_zuCycleCollector;
        if (c && c->m_wanted)
            c->CollectAtSafePoint();
    }

    int32_t GetCandidateCount() const noexcept { return m_count - m_holes; }
    int32_t GetThreshold() const noexcept { return m_threshold; }
    // Objects and nodes freed as cycle garbage since the collector was made.
    int64_t GetFreedCount() const noexcept { return m_freed; }

private:
    friend class Zu_ReferenceTracer;
    friend class Zu_CycleNode;
    friend class Zu_Object;

    // Most candidates one collector holds (the slot index must fit the collector word).
    static constexpr int32_t kMaxCandidates = 1 << 24;

    // Handles: a Zu_Object*, or a Zu_CycleNode* with bit 0 set; gc is the handle's word.
    // A release left the handle referenced: it joins the current collector's candidates.
    static void BecomeCandidate(uintptr_t handle, std::atomic<uint32_t>& gc) noexcept;
    // The last reference went: false when the candidate belongs to a collector that is not
    // current here (it is marked and that collector deletes it), true when it may go now.
    static bool Forget(uintptr_t handle, std::atomic<uint32_t>& gc) noexcept;
    // Deletes now, or queues the delete behind the one already running on this thread, so that
    // freeing a structure of any depth needs constant native stack.
    static void DestroyDeferred(uintptr_t handle) noexcept;
    // Deletes what is queued on this thread, and what those deletes queue.
    static void DrainDeferred() noexcept;
    static std::atomic<uint32_t>& Word(uintptr_t handle) noexcept;
    static int32_t CountOf(uintptr_t handle) noexcept;
    // One more reference when the count is above 0: the count then, else 0.
    static int32_t Pin(uintptr_t handle) noexcept;
    static void DropPin(uintptr_t handle) noexcept;
    static void Trace(uintptr_t handle, Zu_ReferenceTracer& tracer) noexcept;
    static void Clear(uintptr_t handle) noexcept;
    static void DeleteNow(uintptr_t handle) noexcept;
    // A destructor found the handle still a candidate (deleted without its last release): leaves
    // the current collector's slots if it is there.
    static void ForgetLocal(uintptr_t handle, std::atomic<uint32_t>& gc) noexcept;
    static void SetSlot(std::atomic<uint32_t>& gc, int32_t index) noexcept;
    // Garbage of the running sweep (a root, or no candidate of another collector).
    static void MarkSwept(std::atomic<uint32_t>& gc, bool root) noexcept;
    static void Unsweep(std::atomic<uint32_t>& gc) noexcept;
    static void Unbuffer(std::atomic<uint32_t>& gc) noexcept;

    void CollectAtSafePoint() noexcept;
    bool Reserve(int32_t n) noexcept;
    void RemoveAt(int32_t index) noexcept;
    // Room for one more slot: the holes closed up when they are half the slots, else growth.
    bool MakeRoom() noexcept;
    void Disown() noexcept;

    uintptr_t* m_slots = nullptr;  // pool block of m_capacity handles; 0 is a hole
    int32_t m_count = 0;           // slots in use, holes included
    int32_t m_holes = 0;
    int32_t m_capacity = 0;
    int32_t m_threshold = kInitialThreshold;
    bool m_wanted = false;      // past the threshold: collect at the next safe point
    bool m_collecting = false;
    bool m_closed = false;      // finished: takes no candidates
    int64_t m_freed = 0;
};
