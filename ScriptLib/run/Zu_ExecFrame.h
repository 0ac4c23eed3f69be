// Zu_ExecFrame: the activation record of one interpreter run (value stack with its reference
// cells, try records, with-scopes, literal stack, block values), the reference-cell flags, and
// the load, call and name-resolution steps the interpreter loop calls (not exported).
#pragma once

#include <atomic>
#include <cstdint>
#include <typeinfo>
#include <vector>

#include "ScriptLib/builtins/Zu_JFunctionObject.h"
#include "ScriptLib/run/Zu_ScriptModule.h"
#include "object/Zu_ScriptFunction.h"
#include "foundation/Zu_XString.h"
#include "object/Zu_Object.h"
#include "platform/Zu_Platform.h"
#include "value/Zu_Variant.h"

class Zu_ScriptCallStackInfo;

// Reference-cell flags: what a value-stack slot stands for.
constexpr uint32_t ZU_REF_READONLY = 0x0003;   // a store through it does nothing
constexpr uint32_t ZU_REF_VALUE = 0x0004;      // the slot holds the value (or a BYREF to it)
constexpr uint32_t ZU_REF_NOEVAL = 0x0008;     // left as it is by the resolve-top step
constexpr uint32_t ZU_REF_NAME = 0x0010;
constexpr uint32_t ZU_REF_PROPERTY = 0x0020;
constexpr uint32_t ZU_REF_METHOD = 0x0040;
constexpr uint32_t ZU_REF_STATIC = 0x0080;
constexpr uint32_t ZU_REF_CALL = 0x0100;       // call marker: INT32 n, callee n+1 slots lower
constexpr uint32_t ZU_REF_ELEMENT = 0x0200;
constexpr uint32_t ZU_REF_ARRAYLIT = 0x0400;
constexpr uint32_t ZU_REF_VOID = 0x0800;       // loads as EMPTY
constexpr uint32_t ZU_REF_NOASSIGN = 0x1000;   // this, super
constexpr uint32_t ZU_REF_BYNAME = 0x2000;
constexpr uint32_t ZU_REF_FUNCTION = 0x4000;
constexpr uint32_t ZU_REF_OWNED = 0x8000;      // the cell holds one reference to its holder
constexpr uint32_t ZU_REF_TYPESAMPLE = 0x10000;
constexpr uint32_t ZU_REF_HASHED = 0x20000;    // hash holds the hash of the name in the slot
// A plain value pushed by an operation: a value, and stores through it do nothing.
constexpr uint32_t ZU_REF_PLAIN = ZU_REF_VALUE | 0x0001;

struct Zu_RefCell {
    uint32_t flags;
    uint32_t hash;      // read only with ZU_REF_HASHED
    Zu_Object* holder;  // counted only with ZU_REF_OWNED
};

// Bounds of one thread's interpreter: value-stack slots per run, nested runs.
constexpr int32_t kZuStackInitial = 256;
constexpr int32_t kZuStackGrowth = 256;
constexpr int32_t kZuStackLimit = 0xFF00;
// Script recursion is native recursion of ExecuteScript: a run fails with ZU_E_STACKFULL
// instead of starting when less than the reserve of the thread's stack is left (the native
// code between two runs and below the last one lives in it), or when the runs would use more
// than kZuRunStackMost below the thread's first run (each level also holds about 8 KB of heap,
// and a stack without a limit would otherwise let a runaway recursion take all memory).
// Where the thread's stack bounds are unknown, runs may use kZuRunStackUnknown.
#if defined(__SANITIZE_ADDRESS__)
#define ZU_RUN_STACK_INSTRUMENTED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZU_RUN_STACK_INSTRUMENTED 1
#endif
#endif
#if defined(ZU_RUN_STACK_INSTRUMENTED)
constexpr size_t kZuRunStackReserve = 128 * 1024;  // instrumented frames are several times larger
#else
constexpr size_t kZuRunStackReserve = 64 * 1024;
#endif
constexpr size_t kZuRunStackMost = 16 * 1024 * 1024;
constexpr size_t kZuRunStackUnknown = 256 * 1024;

struct Zu_TryRecord {
    int32_t catchPos;    // 0 once the catch part has begun (or without one)
    int32_t finallyPos;  // 0 without a finally part
    int32_t endPos;      // the statement's TRYEND when it has no finally part, else 0
    int32_t startPos;    // the TRY operation
    int32_t lastPos;     // the statement's TRYEND; -1 until a jump needs it
};

class Zu_ExecFrame {
public:
    ZU_POOL_NEW_DELETE

    Zu_ExecFrame() noexcept;
    ~Zu_ExecFrame();
    Zu_ExecFrame(const Zu_ExecFrame&) = delete;
    Zu_ExecFrame& operator=(const Zu_ExecFrame&) = delete;

    // Both blocks made (kZuStackInitial slots); false when the pool cannot give them.
    bool Init() noexcept;
    // Grows both blocks by kZuStackGrowth zeroed slots; false at kZuStackLimit or without memory.
    bool Grow() noexcept;
    // Block values 0 .. count-1 EMPTY (stable addresses for the run); false without memory.
    bool SetBlockCount(int32_t count) noexcept
    {
        if (count <= 0) [[likely]]
            return true;
        if (count > m_blockCapacity)
            return GrowBlock(count);
        m_blockCount = count;
        return true;
    }
    // Back to the state of a fresh record: every list empty, stack shrunk to its first size.
    void Reset() noexcept
    {
        // A run that ended with its stack and lists empty (the usual end) leaves only the fields.
        // One test of all of them, without a branch per list.
        const uintptr_t used = Used(m_literals) | Used(m_scopes) | Used(m_scopeMarks) |
                               Used(m_scopeRanges) | Used(m_tries) | uint32_t(m_sp) |
                               uint32_t(m_blockCount) | m_returnValue.GetType();
        if (used == 0 && m_capacity <= kZuStackInitial) [[likely]] {
            m_returnPoint = -1;
            m_returnTry = -1;
            m_exitJump = -1;
            m_line = 0;
            m_returnValue.Reset();
            return;
        }
        ResetAll();
    }

    // Pushes a copy of value (a BYREF followed to its target) with its cell. Slots never take a
    // variable's attribute byte: a declared-type nibble would make the value refuse conversions.
    [[gnu::always_inline]] void Push(const Zu_Variant& value, uint32_t flags, Zu_Object* holder) noexcept
    {
        m_values[m_sp].SetValue(value);
        SetCell(m_sp++, flags, holder);
    }
    // Pushes a BYREF to target.
    [[gnu::always_inline]] void PushRef(Zu_Variant* target, uint32_t flags, Zu_Object* holder) noexcept
    {
        m_values[m_sp].SetReference(&target->Deref());
        SetCell(m_sp++, flags, holder);
    }
    void SetCell(int32_t i, uint32_t flags, Zu_Object* holder) noexcept
    {
        m_cells[i].flags = flags;
        m_cells[i].holder = holder;
    }
    // Clears slot i and its cell (an owned holder released).
    [[gnu::always_inline]] void ClearSlot(int32_t i) noexcept
    {
        m_values[i].Reset();
        Zu_RefCell& cell = m_cells[i];
        if (cell.flags & ZU_REF_OWNED) {
            Zu_Object* holder = cell.holder;
            cell.holder = nullptr;
            cell.flags = 0;
            Zu_Object::Release(holder);
        }
        cell.flags = 0;
        cell.holder = nullptr;
    }
    // Pops down to newSp slots.
    void PopTo(int32_t newSp) noexcept
    {
        while (m_sp > newSp)
            ClearSlot(--m_sp);
    }

    typedef std::vector<Zu_Object*, Zu_PoolAllocator<Zu_Object*>> ObjectList;

    Zu_Variant* m_values;
    Zu_RefCell* m_cells;
    int32_t m_capacity;
    int32_t m_sp;
    ObjectList m_literals;       // objects under construction by object literals (counted)
    ObjectList m_scopes;         // with-scope objects, innermost last (counted)
    std::vector<int32_t, Zu_PoolAllocator<int32_t>> m_scopeMarks;
    // Per with-scope: its WITH operation and the closing brace that ends it.
    std::vector<std::pair<int32_t, int32_t>, Zu_PoolAllocator<std::pair<int32_t, int32_t>>> m_scopeRanges;
    // Drops the with-scopes whose statement does not contain the operation at pc.
    void LeaveScopesFor(int32_t pc) noexcept;
    std::vector<Zu_TryRecord, Zu_PoolAllocator<Zu_TryRecord>> m_tries;
    Zu_Variant* m_blockValues;   // m_blockCount values, stable while the run lasts
    int32_t m_blockCount;
    int32_t m_blockCapacity;
    int32_t m_returnPoint;
    int32_t m_line;
    // A return or jump waiting for a finally part: the TRYEND of that try statement (-1 none),
    // the jump's target (-1 for a return), and the return's value.
    int32_t m_returnTry;
    int32_t m_exitJump;
    Zu_Variant m_returnValue;
    Zu_ExecFrame* m_pNext;       // free-list link
    Zu_ScriptCallStackInfo* m_pDebugEntry = nullptr;  // while an installed debugger follows the run

private:
    // 0 for an empty list.
    template <class List>
    static uintptr_t Used(const List& list) noexcept
    {
        return reinterpret_cast<uintptr_t>(list.data()) ^
               reinterpret_cast<uintptr_t>(list.data() + list.size());
    }
    bool GrowBlock(int32_t count) noexcept;
    void ResetAll() noexcept;
};

// The calling thread's spare records (plain thread-local fields, read without the thread's
// destructor registration; the guard that frees them at thread exit is registered with the
// thread's first new record).
struct Zu_ExecFramePool {
    Zu_ExecFrame* head;
    int count;
};
extern ZU_HOT_TLS constinit thread_local Zu_ExecFramePool t_zuExecFramePool;
constexpr int kZuMaxPooledFrames = 16;
// A new record; null without memory.
Zu_ExecFrame* ZuExecFrameMake() noexcept;
// ZuExecFrameRelease of a record with a debugger entry or a full pool.
void ZuExecFrameReleaseSlow(Zu_ExecFrame* frame) noexcept;

// The function test of every resolved name and callee: the engine's own function class is
// answered without a hierarchy walk, a host's function class by the full test.
Zu_ScriptFunction* ZuScriptFunctionOf(const Zu_Object* object) noexcept;
// True for a host collection (an "ArrayBase" instance), whose item getter and setter serve
// indexed reads and stores; the script objects most values hold are answered by exact type.
bool ZuIsCollection(const Zu_Object* object) noexcept;
// True when object's dynamic type is T, told by the type record's address: the classes asked
// about have their record in this library. False may also mean that the record is a copy;
// callers then take their general path.
template <class T>
inline bool ZuIsExactly(const Zu_Object* object) noexcept
{
    return &typeid(*object) == &typeid(T);
}
// ZuFunctionCellKind past the script functions and plain objects.
uint32_t ZuOtherFunctionCellKind(const Zu_Object* object) noexcept;
// What a held object makes of a name's cell: 0 for no function, ZU_REF_FUNCTION for a function,
// ZU_REF_PROPERTY for a getter, setter or getter-and-setter function.
[[gnu::always_inline]] inline uint32_t ZuFunctionCellKind(const Zu_Object* object) noexcept
{
    // The classes most names hold are answered by their exact type.
    if (ZuIsExactly<Zu_JFunctionObject>(object)) {
        const int kind =
            static_cast<const Zu_JFunctionObject*>(object)->Zu_JFunctionObject::GetFunctionKind();
        return kind >= ZU_JFUNC_GETTER ? ZU_REF_PROPERTY : ZU_REF_FUNCTION;
    }
    if (ZuIsExactly<Zu_JObjectObject>(object))
        return 0;
    return ZuOtherFunctionCellKind(object);
}
// The cell flags of a name found as a variable holding stored: a value reference, a function
// reference when it holds a function, an accessor member (read and written through the
// accessor) when it holds one, read-only when readOnly or its attribute says so.
[[gnu::always_inline]] inline uint32_t ZuVariableFlags(const Zu_Variant& stored, bool readOnly) noexcept
{
    uint32_t flags = ZU_REF_NAME | ZU_REF_VALUE;
    if (Zu_Object* held = stored.ToObject()) {
        if (const uint32_t kind = ZuFunctionCellKind(held))
            flags = kind == ZU_REF_PROPERTY ? (ZU_REF_NAME | ZU_REF_PROPERTY) : (flags | kind);
    }
    if (readOnly || (stored.GetAttribute() & ZU_ATTR_READONLY))
        flags |= ZU_REF_READONLY;
    return flags;
}

// The cell flags of a function local holding stored: a value reference, read-only (and no
// longer a name) for a constant.
[[gnu::always_inline]] inline uint32_t ZuLocalFlags(const Zu_Variant& stored) noexcept
{
    return (stored.GetAttribute() & ZU_ATTR_READONLY) ? ZU_REF_READONLY | ZU_REF_VALUE
                                                      : ZU_REF_NAME | ZU_REF_VALUE;
}

// While a method call runs whose calling slot counts the holder: that holder, the call's this
// (else what an enclosing call set, or null). A run with it as this takes no count of its own.
extern ZU_HOT_TLS constinit thread_local Zu_Object* t_zuHeldThis;

// One record for a run of the calling thread (from its free list, or new); null without memory.
inline Zu_ExecFrame* ZuExecFrameAcquire() noexcept
{
    Zu_ExecFramePool& pool = t_zuExecFramePool;
    if (Zu_ExecFrame* frame = pool.head) [[likely]] {
        pool.head = frame->m_pNext;
        frame->m_pNext = nullptr;
        --pool.count;
        return frame;
    }
    return ZuExecFrameMake();
}
// Takes the run's debugger call-stack entry out (after the step-out notice), resets the
// record and returns it to the calling thread's free list (or frees it).
inline void ZuExecFrameRelease(Zu_ExecFrame* frame) noexcept
{
    if (!frame)
        return;
    Zu_ExecFramePool& pool = t_zuExecFramePool;
    if (frame->m_pDebugEntry || pool.count >= kZuMaxPooledFrames) [[unlikely]] {
        ZuExecFrameReleaseSlow(frame);
        return;
    }
    frame->Reset();
    frame->m_pNext = pool.head;
    pool.head = frame;
    ++pool.count;
}

// Resolves name in owner (or, owner null, in the object value holds) on behalf of caller: fills
// value and cell and returns the member lookup's answer (positive: found; -2 access denied).
// A callee's plain function found up a prototype chain is given as a function reference.
// plainMissed: ZuFindPlainMember has just found nothing in the plain script object searched,
// which is not asked again.
int ZuResolveNameValue(Zu_Object* caller, Zu_Object* owner, const Zu_XString& name,
                       Zu_Variant* value, Zu_RefCell* cell, bool callee = false,
                       bool plainMissed = false);

// One name looked up in the scopes a function was made in, innermost first: hashed once, and
// the position where the same operation found it before tried first in each scope.
class Zu_OuterNameLookup {
public:
    explicit Zu_OuterNameLookup(const Zu_XString& name) noexcept;
    Zu_OuterNameLookup(const Zu_OuterNameLookup&) = delete;
    Zu_OuterNameLookup& operator=(const Zu_OuterNameLookup&) = delete;
    // The variable in scope, or null.
    Zu_Variable* In(const Zu_ScriptLocalTable& scope) noexcept;

private:
    const Zu_XString& m_name;
    std::atomic<int32_t>& m_slot;
    int32_t m_hint;
    uint32_t m_hash = 0;
    bool m_hashed = false;
};

// Load or call of the reference at values[*sp] (a call marker makes it a call): result receives
// the value, *sp the lowest slot consumed. 0, 16 (stop) or a status; failures are reported to
// the context first.
int32_t ZuInvokeScriptCall(Zu_ScriptModule* module, Zu_Object* context, Zu_Object* thisObj,
                           Zu_JFunctionObject* function, Zu_Variant* values, Zu_RefCell* cells,
                           int32_t* sp, Zu_Variant& result, int32_t line);
// ZuInvokeScriptCall for a load, or a call that DirectCallee does not take.
int32_t ZuInvokeOtherCall(Zu_ScriptModule* module, Zu_Object* context, Zu_Object* thisObj,
                          Zu_JFunctionObject* function, Zu_Variant* values, Zu_RefCell* cells,
                          int32_t* sp, Zu_Variant& result, int32_t line);
// The end ZuInvokeScriptCall gives a call of callee made elsewhere with status st: a conversion
// failure left pending taken into it, a failure reported. 0, 16 or a status.
int32_t ZuEndScriptCall(Zu_ScriptModule* module, Zu_Object* context, int32_t line, int32_t st,
                        const Zu_Variant& callee, Zu_Variant& result);

// eval(text) called from caller (the running module): compiles the text against the caller's
// local names and runs it on the calling activation; result receives the text's value. 0, 16 or
// a status (not reported).
int32_t ZuRunEval(Zu_ScriptModule* caller, Zu_Object* context, Zu_Object* thisObj,
                  Zu_JFunctionObject* function, const Zu_Variant* args, int32_t count,
                  int32_t line, Zu_Variant& result);

// Store of newValue through the reference at values[*sp] (a call marker: an indexed target
// below it). 0 stored or silently ignored (read-only), else a status; on success the reference
// slot is cleared and *sp designates it. Variables keep their attribute byte.
int32_t ZuAccessPropertyValue(Zu_Object* context, Zu_Variant* values, Zu_RefCell* cells,
                              int32_t* sp, const Zu_Variant& newValue);

// The kind text of a failure code: "TypeError", "RangeError", "RegExpError", "Error",
// "NativeError" or "Warning".
const Zu_XString& ZuScriptErrorKind(int32_t code);
// Reports (code, kind, value, line) to the context through OnScriptErrorVV, only while the
// calling thread has no last error.
void ZuReportScriptError(Zu_Object* context, const Zu_ScriptModule* module, int32_t line,
                         int32_t code, const Zu_XString& kind, const Zu_Variant& value);
// The same through OnScriptErrorV with the INT32 line as the only value.
void ZuReportScriptErrorV(Zu_Object* context, const Zu_ScriptModule* module, int32_t line,
                          int32_t code, const Zu_XString& kind);
