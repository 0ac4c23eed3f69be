// Zu_ScriptDebugContext: the link between the interpreter and an outside debugger: the call
// stack of the running activations, the process-wide context, and its implementation over two
// named events and a named shared-memory block.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "foundation/Zu_SharedMemory.h"
#include "foundation/Zu_XString.h"
#include "object/Zu_ObjectArray.h"
#include "object/Zu_TypeIdentity.h"
#include "platform/Zu_Platform.h"
#include "value/Zu_Variant.h"

class Zu_ExecFrame;
class Zu_JFunctionObject;
class Zu_ScriptDebugContext;
class Zu_ScriptModule;
class Zu_ScriptScope;
struct Zu_OSNamedEvent;

// Outcome of Zu_ScriptDebugContext::WaitEvent.
enum _ZU_DEBUGWAIT : int32_t {
    ZU_DEBUGWAIT_FAILED = -1,   // the wait failed or timed out
    ZU_DEBUGWAIT_NONE = 0,      // no block, or a request whose answer failed
    ZU_DEBUGWAIT_RESUME = 1,
    ZU_DEBUGWAIT_ANSWERED = 2,  // a request was answered: keep waiting
};

// The link block: offsets of the mapping's first kZuDebugBlockSize bytes (32-bit little-endian
// integers, NUL-terminated UTF-8 texts of at most kZuDebugTextMax bytes).
constexpr int32_t kZuDebugBlockSize = 1024;
constexpr int32_t kZuDebugTextMax = 383;
constexpr int32_t kZuDebugCommand = 0;       // debugger: command code
constexpr int32_t kZuDebugCommandArg = 4;    // debugger: its argument
constexpr int32_t kZuDebugCommandText = 128; // watch text; a call-stack entry's script name
constexpr int32_t kZuDebugNotify = 512;      // engine: notification code
constexpr int32_t kZuDebugNotifyArg = 516;
constexpr int32_t kZuDebugNotifyLine = 520;  // a call-stack entry's line as decimal text
constexpr int32_t kZuDebugNotifyText = 640;
constexpr int32_t kZuDebugLineField = 120;
constexpr int32_t kZuDebugTextField = 384;

// Commands (debugger to engine) and notifications (engine to debugger).
enum : int32_t {
    ZU_DEBUGCMD_RESUME = 1,
    ZU_DEBUGCMD_CALLSTACK = 2,
    ZU_DEBUGCMD_WATCH = 3,
    ZU_DEBUGCMD_ACTIVE = 6,
    ZU_DEBUGCMD_HANDSHAKE = 13,
    ZU_DEBUGCMD_CLOSE = 14,

    ZU_DEBUGNOTE_LINE = 7,
    ZU_DEBUGNOTE_ENTER = 8,
    ZU_DEBUGNOTE_LEAVE = 9,
    ZU_DEBUGNOTE_WATCH = 10,
    ZU_DEBUGNOTE_CALLSTACK = 11,
    ZU_DEBUGNOTE_ACTIVE = 12,
    ZU_DEBUGNOTE_HANDSHAKE = 13,
    ZU_DEBUGNOTE_CLOSE = 14,
};

// One running activation as the debugger sees it. The pointers are not counted: they refer
// into the live activation, which removes its entry before it ends.
class ZU_API Zu_ScriptCallStackInfo : public Zu_Object {
    ZU_DECLARE_TYPE_IDENTITY()

public:
    Zu_ScriptCallStackInfo() noexcept = default;

    Zu_XString m_strScriptName;
    int32_t m_nLine = 0;          // the module's base line, then the current line
    int32_t m_nReserved1 = -1;
    int32_t m_nReserved2 = -1;
    Zu_Variant* m_pBlockValues = nullptr;
    int32_t m_nBlockCount = 0;
    Zu_ScriptScope* m_pLocals = nullptr;    // the running function's current locals
    Zu_Object* m_pContext = nullptr;
    Zu_JFunctionObject* m_pFunction = nullptr;  // null for a module run
    Zu_Object* m_pThis = nullptr;
    Zu_ScriptModule* m_pModule = nullptr;   // the running body
    const Zu_Variant* m_pArguments = nullptr;
    int32_t m_nArgumentCount = 0;
    Zu_XString m_strCallText;     // "name(p=value, ...)"; empty for a module run
    Zu_ScriptDebugContext* m_pDebugContext = nullptr;  // the context whose stack holds it
};

// "ScriptCallStackInfoArray": the call stack, oldest entry first (one reference per entry).
class ZU_API Zu_ScriptCallStackInfoArrayObject : public Zu_ObjectArrayObject {
    ZU_DECLARE_TYPE_IDENTITY()

public:
    int32_t Add(Zu_ScriptCallStackInfo* entry) { return m_body.Add(entry); }
    int32_t RemoveAt(int32_t i) { return m_body.RemoveAt(i); }
    Zu_ScriptCallStackInfo* GetEntry(int32_t i) const noexcept
    {
        return static_cast<Zu_ScriptCallStackInfo*>(m_body.GetAt(i));
    }
    const char* GetItemTypeName() const override;  // "ScriptCallStackInfo"
};

// The interface the interpreter talks to; its own operations do nothing. One context serves
// the whole process (installed by the host, never by the library).
class ZU_API Zu_ScriptDebugContext {
public:
    ZU_POOL_NEW_DELETE

    Zu_ScriptDebugContext() noexcept = default;
    virtual ~Zu_ScriptDebugContext();
    Zu_ScriptDebugContext(const Zu_ScriptDebugContext&) = delete;
    Zu_ScriptDebugContext& operator=(const Zu_ScriptDebugContext&) = delete;

    virtual int32_t Initialize() { return 1; }
    virtual int32_t Finalize() { return 1; }
    virtual _ZU_DEBUGWAIT WaitEvent(int ms) { (void)ms; return ZU_DEBUGWAIT_NONE; }
    // Active index := -1; the newest entry's line := line. 1, or 0 without entry.
    virtual int32_t SetLastLine(int line);
    virtual void Lock() {}
    virtual void Unlock() {}
    virtual int32_t DebugGo() { return 0; }
    virtual int32_t DebugStepInto() { return 0; }
    virtual int32_t DebugStepOut() { return 0; }
    virtual int32_t GetCallStackInfo(int index) { (void)index; return 0; }
    virtual int32_t GetAutoVariableList(int index) { (void)index; return 0; }
    virtual int32_t GetWatchExpression(const Zu_XString& text, int index)
    {
        (void)text;
        (void)index;
        return 0;
    }
    // An index outside the stack selects the newest entry (-1). 1.
    virtual int32_t SetActiveCallStack(int index);
    // For std::lock_guard.
    void lock() { Lock(); }
    void unlock() { Unlock(); }

    static Zu_ScriptDebugContext* GetDebugContext() noexcept
    {
        return s_pContext.load(std::memory_order_acquire);
    }
    static void SetDebugContext(Zu_ScriptDebugContext* context) noexcept
    {
        s_pContext.store(context, std::memory_order_release);
    }

    // The selected entry (count - 1 - active index), null when the stack is empty. Under the
    // lock, as every call-stack use.
    Zu_ScriptCallStackInfo* GetActiveCallStack() const noexcept;
    int32_t GetActiveIndex() const noexcept { return m_nActiveIndex; }
    int32_t GetCallStackCount() const noexcept;
    // Entry i counted from the newest (0 = newest); null outside the stack.
    Zu_ScriptCallStackInfo* GetCallStackFromNewest(int32_t i) const noexcept;
    // Appends entry (one reference); false without memory.
    bool PushCallStack(Zu_ScriptCallStackInfo* entry);
    // Removes entry wherever it stands (entries of other threads stay); false when absent.
    bool RemoveCallStack(const Zu_ScriptCallStackInfo* entry) noexcept;

protected:
    Zu_ScriptCallStackInfoArrayObject* m_pCallStack = nullptr;  // one reference; made on first use
    int32_t m_nActiveIndex = -1;

private:
    static std::atomic<Zu_ScriptDebugContext*> s_pContext;
};

// The context over the named objects "OvEventC_" + name (command event, the debugger signals
// it), "OvEventS_" + name (notification event, the engine signals it) and the mapping
// "OvDebug_" + name. The engine creates the mapping itself and refuses one that already
// exists; texts and indexes the debugger writes are read bounded and checked. A debugger that
// stops answering leaves the scripts waiting at their next line (the wait has no limit).
class ZU_API Zu_ScriptDebugContextImpl : public Zu_ScriptDebugContext {
public:
    Zu_ScriptDebugContextImpl() noexcept = default;
    ~Zu_ScriptDebugContextImpl() override;

    // Sets the name and returns Initialize().
    int32_t InitializeNames(const Zu_XString& name);
    // The events and the mapping; 1 when the mapping is there afterwards, else 0 (empty name,
    // a mapping of that name that exists already, no events).
    int32_t Initialize() override;
    // The handshake: 1 only when the debugger echoes the drawn number within 2,000 ms.
    int32_t IsDebugEnable();
    void SetResponseEvent();
    void Lock() override { m_lock.lock(); }
    void Unlock() override { m_lock.unlock(); }
    _ZU_DEBUGWAIT WaitEvent(int ms) override;
    int32_t DebugGo() override;
    int32_t DebugStepInto() override;
    int32_t DebugStepOut() override;
    int32_t GetCallStackInfo(int index) override;
    int32_t GetAutoVariableList(int index) override;
    int32_t GetWatchExpression(const Zu_XString& text, int index) override;
    int32_t SetActiveCallStack(int index) override;
    int32_t Finalize() override;

    const Zu_XString& GetName() const noexcept { return m_strName; }
    // The link block (the mapping's view), null while the link is not open.
    char* GetBlock() const noexcept { return m_memory.GetView(); }

private:
    void Close() noexcept;
    void Notify(int32_t code, int32_t argument) noexcept;
    // Notification code 7, 8 or 9 about the newest entry; false without block or entry.
    bool AnnounceNewest(int32_t code);

    Zu_SharedMemory m_memory;
    Zu_OSNamedEvent* m_pCommandEvent = nullptr;
    Zu_OSNamedEvent* m_pNotifyEvent = nullptr;
    std::recursive_mutex m_lock;
    Zu_XString m_strName;
};

// ---- the interpreter's side (called only while a context is installed) ----
// Makes and pushes the call-stack entry of an activation on frame (for a function run its call
// text from the function's current arguments, and the step-into notice); null without memory.
// The activation passes it to ZuDebugLeaveRun.
ZU_API Zu_ScriptCallStackInfo* ZuDebugEnterRun(Zu_ScriptDebugContext* debug, Zu_ScriptModule* module,
                                               Zu_Object* context, Zu_Object* thisObj,
                                               Zu_JFunctionObject* function, bool setterRun,
                                               Zu_ScriptScope* locals, const Zu_ExecFrame* frame);
// The step-out notice for a function run, then the entry removed from the context it was
// pushed on.
ZU_API void ZuDebugLeaveRun(Zu_ScriptCallStackInfo* entry);
// A line mark of a named module outside a watch run: the line recorded, and the wait for the
// installed debugger's resume.
ZU_API void ZuDebugLineMark(const Zu_ScriptModule* module, bool watch, int32_t line);
// The same on debug, whatever the module.
ZU_API void ZuDebugLineMark(Zu_ScriptDebugContext* debug, int32_t line);
// The call text of a function activation: "get "/"set " for an accessor, the name, and each
// parameter with the text of its argument ("undefined" when none was passed).
ZU_API Zu_XString ZuDebugCallText(const Zu_JFunctionObject* function, bool setterRun,
                                  const Zu_Variant* arguments, int32_t count);
