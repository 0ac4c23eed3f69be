// Zu_ScriptDebugContext: the call stack, the link over named events and shared memory, and the
// interpreter's entry, exit and line hooks.
#include "ScriptLib/run/Zu_ScriptDebugContext.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "ScriptLib/builtins/Zu_JArrayObject.h"
#include "ScriptLib/builtins/Zu_JFunctionObject.h"
#include "ScriptLib/run/Zu_ExecFrame.h"
#include "ScriptLib/run/Zu_ScriptModule.h"
#include "foundation/Zu_Status.h"
#include "foundation/Zu_SysUtil.h"
#include "object/Zu_LastError.h"
#include "platform/Zu_SharedMemOS.h"

static const char s_typeNameCallStackInfo[] = "ScriptCallStackInfo";
static const char s_typeNameCallStackInfoArray[] = "ScriptCallStackInfoArray";

ZU_IMPLEMENT_TYPE_IDENTITY(Zu_ScriptCallStackInfo, Zu_Object, s_typeNameCallStackInfo)
ZU_IMPLEMENT_TYPE_IDENTITY(Zu_ScriptCallStackInfoArrayObject, Zu_ObjectArrayObject,
                           s_typeNameCallStackInfoArray)

const char* Zu_ScriptCallStackInfoArrayObject::GetItemTypeName() const
{
    return s_typeNameCallStackInfo;
}

// ---- the interface ----

std::atomic<Zu_ScriptDebugContext*> Zu_ScriptDebugContext::s_pContext{nullptr};

Zu_ScriptDebugContext::~Zu_ScriptDebugContext()
{
    // Gives back the reference PushCallStack took when it made the list.
    Zu_Object::Release(m_pCallStack);
}

int32_t Zu_ScriptDebugContext::GetCallStackCount() const noexcept
{
    return m_pCallStack ? m_pCallStack->GetCount() : 0;
}

Zu_ScriptCallStackInfo* Zu_ScriptDebugContext::GetCallStackFromNewest(int32_t i) const noexcept
{
    const int32_t count = GetCallStackCount();
    // New entries go to the end of the list, so the index is turned round: with 3 entries, 0 reads
    // position 2 and 2 reads position 0. Any index outside the list gives null.
    return i >= 0 && i < count ? m_pCallStack->GetEntry(count - 1 - i) : nullptr;
}

Zu_ScriptCallStackInfo* Zu_ScriptDebugContext::GetActiveCallStack() const noexcept
{
    return GetCallStackFromNewest(m_nActiveIndex < 0 ? 0 : m_nActiveIndex);
}

int32_t Zu_ScriptDebugContext::SetLastLine(int line)
{
    // A new line drops the debugger's earlier selection, so watches at this stop run in the newest
    // entry until another one is chosen.
    m_nActiveIndex = -1;
    Zu_ScriptCallStackInfo* newest = GetCallStackFromNewest(0);
    if (!newest)
        return 0;
    newest->m_nLine = line;
    return 1;
}

int32_t Zu_ScriptDebugContext::SetActiveCallStack(int index)
{
    // -1 means "follow the newest entry". With 2 entries, index 1 selects the older one and index
    // 2 falls back to -1; both count as handled.
    m_nActiveIndex = index < 0 || index >= GetCallStackCount() ? -1 : index;
    return 1;
}

bool Zu_ScriptDebugContext::PushCallStack(Zu_ScriptCallStackInfo* entry)
{
    if (!m_pCallStack) {
        m_pCallStack = new Zu_ScriptCallStackInfoArrayObject();
        if (!m_pCallStack)
            return false;
        // The list is made at the first push and kept, even when it empties again, until the
        // destructor releases it.
        m_pCallStack->AddRef();
    }
    return m_pCallStack->Add(entry) >= 0;
}

bool Zu_ScriptDebugContext::RemoveCallStack(const Zu_ScriptCallStackInfo* entry) noexcept
{
    // Threads interleave on the one list: an activation's entry is the newest of its own
    // thread, not necessarily of the list.
    for (int32_t i = GetCallStackCount() - 1; i >= 0; --i) {
        if (m_pCallStack->GetEntry(i) == entry) {
            m_pCallStack->RemoveAt(i);
            // The selection counts from the newest entry, so it can fall off the end when the list
            // shrinks: with 3 entries and 2 selected, one removal leaves 2 entries and resets it
            // to -1.
            if (m_nActiveIndex >= GetCallStackCount())
                m_nActiveIndex = -1;
            return true;
        }
    }
    return false;
}

// ---- the link ----

namespace {

constexpr int kHandshakeWaitMs = 2000;
constexpr int kWaitSliceMs = 1000;
constexpr int kClosePauseMs = 300;

int32_t ReadInt(const char* block, int32_t offset) noexcept
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(block + offset);
    // Put together byte by byte, lowest first, so the block's layout depends neither on the host's
    // byte order nor on the alignment of offset.
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

void WriteInt(char* block, int32_t offset, int32_t value) noexcept
{
    unsigned char* p = reinterpret_cast<unsigned char*>(block + offset);
    const uint32_t v = uint32_t(value);
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// Writes text into a field of fieldSize bytes, cut to the field (at a character boundary) and
// terminated.
void WriteText(char* block, int32_t offset, int32_t fieldSize, const char* text, int32_t length) noexcept
{
    int32_t n = length < 0 ? 0 : length;
    // One byte of the field is kept for the terminator, and kZuDebugTextMax caps longer fields
    // further.
    const int32_t most = fieldSize - 1 < kZuDebugTextMax ? fieldSize - 1 : kZuDebugTextMax;
    if (n > most) {
        n = most;
        // text[n] is the first byte left out. While it is a UTF-8 continuation byte the cut lies
        // inside a character, so n steps back to that character's lead byte: three ASCII letters
        // and a 3-byte character cut at 4 leave just the letters.
        while (n > 0 && (uint8_t(text[n]) & 0xC0) == 0x80)
            --n;
    }
    if (n > 0)
        std::memcpy(block + offset, text, size_t(n));
    block[offset + n] = 0;
}

void WriteText(char* block, int32_t offset, const Zu_XString& text) noexcept
{
    WriteText(block, offset, kZuDebugTextField, text, text.GetLength());
}

// The debugger's text at offset: read up to its terminator or the field's end, whichever
// comes first.
Zu_XString ReadText(const char* block, int32_t offset) noexcept
{
    const char* text = block + offset;
    const size_t n = strnlen(text, size_t(kZuDebugTextMax));
    return Zu_XString(text, int(n));
}

Zu_XString LinkObjectName(const char* prefix, const Zu_XString& name)
{
    Zu_XString full(prefix);
    full += name;
    return full;
}

// Evaluates a watch text in the active entry of debug: compiled against the names of the
// entry's running body (a text that declares anything is refused), run in watch mode. The
// thread's last error is left as it was. 0 or a status; -1 without an entry.
int32_t EvaluateWatch(Zu_ScriptDebugContext& debug, const Zu_XString& text, Zu_Variant& value)
{
    // The thread stopped in ZuDebugLineMark already holds this lock when a watch command arrives,
    // and ExecuteGetWatchScript takes it once more, so the lock has to be re-entrant.
    std::lock_guard<Zu_ScriptDebugContext> locked(debug);
    const Zu_ScriptCallStackInfo* entry = debug.GetActiveCallStack();
    if (!entry || !entry->m_pModule || !entry->m_pContext)
        return -1;
    Zu_ScriptModule* module = new Zu_ScriptModule();
    if (!module)
        return ZU_E_NOTAVAILABLE;
    module->AddRef();
    // Saved before compiling because a failed compile records its own error; the running script
    // must not find a watch's error as its own.
    const int32_t savedCode = ZuLastManagedError();
    const Zu_Variant savedValue = ZuLastManagedErrorValue();
    module->SetEvalSource(text, entry->m_nLine - 1, entry->m_pModule->GetScriptType());
    // An entry without locals is compiled as code outside any function, which matches the run:
    // ExecuteGetWatchScript swaps locals in only when the entry has both.
    Zu_JFunctionObject* function = entry->m_pLocals ? entry->m_pFunction : nullptr;
    int32_t status = module->CompileForContext(entry->m_pModule, entry->m_pContext, function, 0);
    if (status == 0)
        status = module->ExecuteGetWatchScript(value);
    ZuSetLastManagedError(savedCode, savedValue);
    module->Release();
    return status;
}

}  // namespace

int32_t Zu_ScriptModule::ExecuteGetWatchScript(Zu_Variant& result)
{
    Zu_ScriptDebugContext* debug = Zu_ScriptDebugContext::GetDebugContext();
    if (!debug)
        return -1;
    std::lock_guard<Zu_ScriptDebugContext> locked(*debug);
    const Zu_ScriptCallStackInfo* entry = debug->GetActiveCallStack();
    if (!entry || !entry->m_pContext)
        return -1;
    // The run reads the function's current locals: those of the selected activation while it
    // lasts (a recursive function's outer levels hold tables of their own).
    Zu_JFunctionObject* function = entry->m_pFunction;
    Zu_ScriptScope** slot = nullptr;
    Zu_ScriptScope* current = nullptr;
    if (function && entry->m_pLocals) {
        // A function keeps separate locals for its setter body. The setter's slot is taken when
        // that body is the module this text was compiled for, or this module itself when it has no
        // such caller.
        slot = &function->LocalsSlot(function->GetSetterBody() == (m_pEvalCaller ? m_pEvalCaller : this));
        current = *slot;
        *slot = entry->m_pLocals;
    }
    const int32_t savedCode = ZuLastManagedError();
    const Zu_Variant savedValue = ZuLastManagedErrorValue();
    // The run gets no arguments of its own, and the mode tells a watch inside a function from one
    // at module level.
    const int32_t status = ExecuteScript(entry->m_pContext, entry->m_pThis, function, nullptr, 0,
                                         result, function ? ZUEXPR_EXEC_WATCH2 : ZUEXPR_EXEC_WATCH);
    ZuSetLastManagedError(savedCode, savedValue);
    // The slot must go back before the lock is released, whatever the status, or the resumed
    // function would go on with the locals of the selected activation.
    if (slot)
        *slot = current;
    return status;
}

Zu_ScriptDebugContextImpl::~Zu_ScriptDebugContextImpl()
{
    Close();
}

void Zu_ScriptDebugContextImpl::Close() noexcept
{
    ZuNamedEventClose(m_pCommandEvent);
    ZuNamedEventClose(m_pNotifyEvent);
    // Cleared so that a second Close, such as the destructor's after Finalize, does not close the
    // same handles again.
    m_pCommandEvent = nullptr;
    m_pNotifyEvent = nullptr;
    m_memory.Close();
}

int32_t Zu_ScriptDebugContextImpl::InitializeNames(const Zu_XString& name)
{
    m_strName = name;
    return Initialize();
}

int32_t Zu_ScriptDebugContextImpl::Initialize()
{
    if (m_strName.IsEmpty())
        return 0;
    // Initializing again drops the earlier link first, so no handle is lost when the name changes.
    Close();
    // The engine waits on the "C" event and sets the "S" event. For the name "demo" the three
    // objects are OvEventC_demo, OvEventS_demo and OvDebug_demo, and the debugger has to use the
    // same names.
    m_pCommandEvent = ZuNamedEventOpen(LinkObjectName("OvEventC_", m_strName), nullptr);
    m_pNotifyEvent = ZuNamedEventOpen(LinkObjectName("OvEventS_", m_strName), nullptr);
    // Only a mapping this engine made is trusted: one left by another party may be of any size.
    if (!m_pCommandEvent || !m_pNotifyEvent ||
        m_memory.Create(LinkObjectName("OvDebug_", m_strName), 'w', kZuDebugBlockSize, 0) != 0 ||
        !m_memory.IsCreated() || m_memory.GetSize() != kZuDebugBlockSize) {
        // All or nothing: an event that did open is closed again, so a failed start leaves no
        // half-made link behind.
        Close();
        return 0;
    }
    return 1;
}

void Zu_ScriptDebugContextImpl::SetResponseEvent()
{
    ZuNamedEventSet(m_pNotifyEvent);
}

void Zu_ScriptDebugContextImpl::Notify(int32_t code, int32_t argument) noexcept
{
    // Callers check the block first. Only the two numbers are written here; the event is set
    // separately, after any texts, so the debugger wakes to a complete message.
    char* block = GetBlock();
    WriteInt(block, kZuDebugNotify, code);
    WriteInt(block, kZuDebugNotifyArg, argument);
}

int32_t Zu_ScriptDebugContextImpl::IsDebugEnable()
{
    char* block = GetBlock();
    if (!block)
        return 0;
    // The debugger proves it is present by sending this number back: if 1234 is drawn, only a
    // handshake command with argument 1234 counts.
    const int32_t drawn = zu_random(0, 32000);
    Notify(ZU_DEBUGNOTE_HANDSHAKE, drawn);
    // The command fields are cleared before the signal, so a command left from earlier cannot pass
    // for the answer.
    WriteInt(block, kZuDebugCommand, 0);
    WriteInt(block, kZuDebugCommandArg, 0);
    SetResponseEvent();
    if (WaitEvent(kHandshakeWaitMs) != ZU_DEBUGWAIT_RESUME)
        return 0;
    // WaitEvent reports resume and close commands with the same result as a handshake, so the
    // command itself is checked again.
    return ReadInt(block, kZuDebugCommand) == ZU_DEBUGCMD_HANDSHAKE &&
                   ReadInt(block, kZuDebugCommandArg) == drawn
               ? 1
               : 0;
}

// Takes one command from the debugger and answers it. A positive ms bounds the wait; zero or less
// waits without limit. The result steers the callers: resume lets the script go on, answered means
// another command may follow, and failed or none ends the waiting.
_ZU_DEBUGWAIT Zu_ScriptDebugContextImpl::WaitEvent(int ms)
{
    char* block = GetBlock();
    if (!block)
        return ZU_DEBUGWAIT_NONE;
    if (ms > 0) {
        // A timeout is a failure here, unlike in the unlimited wait below.
        if (!m_pCommandEvent || ZuNamedEventWait(m_pCommandEvent, ms) != 0)
            return ZU_DEBUGWAIT_FAILED;
    } else if (m_pCommandEvent) {
        int rc;
        // A result of 1 is a slice that ran out, so the wait starts again; 0 is the event, and any
        // other result ends the wait as a failure.
        while ((rc = ZuNamedEventWait(m_pCommandEvent, kWaitSliceMs)) == 1) {
        }
        if (rc != 0)
            return ZU_DEBUGWAIT_FAILED;
    }
    const int32_t argument = ReadInt(block, kZuDebugCommandArg);
    int32_t answered;
    switch (ReadInt(block, kZuDebugCommand)) {
    case ZU_DEBUGCMD_RESUME:
    case ZU_DEBUGCMD_HANDSHAKE:
    case ZU_DEBUGCMD_CLOSE:
        return ZU_DEBUGWAIT_RESUME;
    case ZU_DEBUGCMD_CALLSTACK:
        answered = GetCallStackInfo(argument);
        break;
    case ZU_DEBUGCMD_WATCH:
        answered = GetWatchExpression(ReadText(block, kZuDebugCommandText), argument);
        break;
    case ZU_DEBUGCMD_ACTIVE:
        answered = SetActiveCallStack(argument);
        break;
    default:
        // An unknown command counts as answered, so the loop in ZuDebugLineMark keeps the script
        // stopped.
        return ZU_DEBUGWAIT_ANSWERED;  // ignored
    }
    return answered == 1 ? ZU_DEBUGWAIT_ANSWERED : ZU_DEBUGWAIT_NONE;
}

bool Zu_ScriptDebugContextImpl::AnnounceNewest(int32_t code)
{
    char* block = GetBlock();
    if (!block)
        return false;
    // Each stop starts from the newest entry, whatever was selected at the last one.
    m_nActiveIndex = -1;
    const Zu_ScriptCallStackInfo* newest = GetCallStackFromNewest(0);
    if (!newest)
        return false;
    Notify(code, newest->m_nLine);
    WriteText(block, kZuDebugNotifyText, newest->m_strScriptName);
    // Set last, once the code, line and script name are all in the block.
    SetResponseEvent();
    return true;
}

int32_t Zu_ScriptDebugContextImpl::DebugGo()
{
    // Only announces the line and does not wait; ZuDebugLineMark does the waiting, so that it can
    // serve several commands during one stop.
    return AnnounceNewest(ZU_DEBUGNOTE_LINE) ? 1 : 0;
}

int32_t Zu_ScriptDebugContextImpl::DebugStepInto()
{
    if (!AnnounceNewest(ZU_DEBUGNOTE_ENTER))
        return 0;
    return WaitEvent(0) == ZU_DEBUGWAIT_RESUME ? 1 : 0;
}

int32_t Zu_ScriptDebugContextImpl::DebugStepOut()
{
    if (!AnnounceNewest(ZU_DEBUGNOTE_LEAVE))
        return 0;
    return WaitEvent(0) == ZU_DEBUGWAIT_RESUME ? 1 : 0;
}

int32_t Zu_ScriptDebugContextImpl::GetCallStackInfo(int index)
{
    char* block = GetBlock();
    if (!block || index < 0)
        return 0;
    Notify(ZU_DEBUGNOTE_CALLSTACK, index);
    if (const Zu_ScriptCallStackInfo* entry = GetCallStackFromNewest(index)) {
        // Sixteen bytes hold any 32-bit line number: at most 11 characters with the sign, and the
        // terminator.
        char line[16];
        const int n = std::snprintf(line, sizeof(line), "%d", int(entry->m_nLine));
        WriteText(block, kZuDebugNotifyText, entry->m_strCallText);
        // An answer has three texts, so the script name goes into the field that otherwise carries
        // the debugger's command text and overwrites what was there.
        WriteText(block, kZuDebugCommandText, entry->m_strScriptName);
        WriteText(block, kZuDebugNotifyLine, kZuDebugLineField, line, n);
    } else {
        // An index past the oldest entry is still answered, with three empty texts: with 2
        // entries, indexes 0 and 1 give entries and 2 gives none.
        block[kZuDebugNotifyText] = 0;
        block[kZuDebugCommandText] = 0;
        block[kZuDebugNotifyLine] = 0;
    }
    SetResponseEvent();
    return 1;
}

int32_t Zu_ScriptDebugContextImpl::SetActiveCallStack(int index)
{
    if (!GetBlock())
        return 0;
    Zu_ScriptDebugContext::SetActiveCallStack(index);
    // Sends the index actually in force, so the debugger gets -1 back when its choice was out of
    // range.
    Notify(ZU_DEBUGNOTE_ACTIVE, m_nActiveIndex);
    SetResponseEvent();
    return 1;
}

int32_t Zu_ScriptDebugContextImpl::GetAutoVariableList(int)
{
    return 1;
}

int32_t Zu_ScriptDebugContextImpl::GetWatchExpression(const Zu_XString& text, int index)
{
    char* block = GetBlock();
    if (!block)
        return 0;
    Zu_Variant value;
    // The text is compiled and run anew for each request, so listing the members of a value runs
    // it once per index, side effects included.
    const int32_t status = EvaluateWatch(*this, text, value);
    const Zu_Variant& held = value.Deref();
    Zu_Object* object = held.GetType() == ZU_VT_OBJECT ? held.m_val.objVal : nullptr;
    const Zu_JArrayObject* array = Zu_JArrayObject::AsJArrayObject(object);
    Zu_XString answer;
    int32_t argument = -1;
    if (index < 0) {
        // A negative index asks for the value itself, and the argument tells its kind: -2 an
        // array, -3 another object, -4 a failed evaluation, -1 a plain value. For [5,6], index -1
        // answers -2 with the array's text.
        argument = array ? -2 : object ? -3 : status != 0 ? -4 : -1;
        if (status == 0)
            held.ToString(answer);
    } else if (array) {
        // An index asks for a member's name, not its value: for [5,6], index 1 answers 1 with the
        // text "1", while index 2 answers -1 with an empty text.
        if (index < array->GetLength()) {
            argument = index;
            answer.Set(int32_t(index));
        }
    } else if (object) {
        argument = index;
        Zu_XString name;
        // Enumeration continues from the position before index. -2 marks the end, and the answer
        // is then an empty name with the argument still equal to index.
        if (object->GetNextEnumerable(index - 1, name, 0) != -2)
            answer = name;
    }
    Notify(ZU_DEBUGNOTE_WATCH, argument);
    WriteText(block, kZuDebugNotifyText, answer);
    SetResponseEvent();
    return 1;
}

int32_t Zu_ScriptDebugContextImpl::Finalize()
{
    char* block = GetBlock();
    if (!block)
        return 0;
    Notify(ZU_DEBUGNOTE_CLOSE, 0);
    // The close command is also put in the command field, where WaitEvent reads it as a resume.
    WriteInt(block, kZuDebugCommand, ZU_DEBUGCMD_CLOSE);
    SetResponseEvent();
    // Gives the debugger time to read the closing message before the events and the block go away.
    std::this_thread::sleep_for(std::chrono::milliseconds(kClosePauseMs));
    Close();
    return 1;
}

// ---- the interpreter's side ----

Zu_XString ZuDebugCallText(const Zu_JFunctionObject* function, bool setterRun,
                           const Zu_Variant* arguments, int32_t count)
{
    Zu_XString text;
    // Kinds 3 to 5 get a "get " or "set " prefix, chosen by which body runs.
    const int kind = function->GetFunctionKind();
    if (kind >= 3 && kind <= 5)
        text += setterRun ? "set " : "get ";
    text += function->GetFunctionName();
    text += '(';
    const Zu_XStrArrayBase& params = setterRun ? function->GetSetterParams() : function->GetMainParams();
    for (int32_t i = 0, n = params.GetCount(); i < n; ++i) {
        if (i > 0)
            text += ", ";
        text += params.GetAt(i);
        text += '=';
        // Parameters without an argument show as undefined, and arguments beyond the named
        // parameters are left out: f(a, b) called with 1 gives "f(a=1, b=undefined)".
        if (arguments && i < count) {
            Zu_XString value;
            arguments[i].Deref().ToString(value);
            text += value;
        } else {
            text += "undefined";
        }
    }
    text += ')';
    return text;
}

Zu_ScriptCallStackInfo* ZuDebugEnterRun(Zu_ScriptDebugContext* debug, Zu_ScriptModule* module,
                                        Zu_Object* context, Zu_Object* thisObj,
                                        Zu_JFunctionObject* function, bool setterRun,
                                        Zu_ScriptScope* locals, const Zu_ExecFrame* frame)
{
    const Zu_Variant* arguments = nullptr;
    int32_t count = 0;
    if (function) {
        arguments = function->GetCallArguments().values;
        count = function->GetCallArguments().count;
    }
    Zu_ScriptCallStackInfo* entry = new Zu_ScriptCallStackInfo();
    if (!entry)
        return nullptr;
    entry->AddRef();
    entry->m_strScriptName = module->GetModuleName();
    // The base line stands in until the first line mark sets the real one.
    entry->m_nLine = module->GetBaseLine();
    entry->m_pBlockValues = frame->m_blockValues;
    entry->m_nBlockCount = frame->m_blockCount;
    entry->m_pLocals = locals;
    entry->m_pContext = context;
    entry->m_pFunction = function;
    entry->m_pThis = thisObj;
    entry->m_pModule = module;
    entry->m_pArguments = arguments;
    entry->m_nArgumentCount = count < 0 ? 0 : count;
    entry->m_pDebugContext = debug;
    // This text is never empty for a function, as it holds at least the parentheses;
    // ZuDebugLeaveRun relies on that to tell functions from module bodies.
    if (function)
        entry->m_strCallText = ZuDebugCallText(function, setterRun, arguments, count);
    // Held across the push and the wait for the debugger, so other threads reaching these hooks
    // stand still meanwhile.
    debug->Lock();
    const bool pushed = debug->PushCallStack(entry);
    if (pushed && function)
        debug->DebugStepInto();
    debug->Unlock();
    entry->Release();  // the list holds it
    // Null means nothing was pushed, and ZuDebugLeaveRun must then not be called, since it reads
    // the entry at once.
    return pushed ? entry : nullptr;
}

void ZuDebugLeaveRun(Zu_ScriptCallStackInfo* entry)
{
    // Read before the removal below, which may free the entry. Using the entry's own context takes
    // it off the list it was pushed to.
    Zu_ScriptDebugContext* debug = entry->m_pDebugContext;
    debug->Lock();
    // Announced while the entry is still listed, because the message takes its line and script
    // name from the list.
    if (!entry->m_strCallText.IsEmpty())
        debug->DebugStepOut();
    debug->RemoveCallStack(entry);
    debug->Unlock();
}

void ZuDebugLineMark(const Zu_ScriptModule* module, bool watch, int32_t line)
{
    Zu_ScriptDebugContext* debug = Zu_ScriptDebugContext::GetDebugContext();
    // Watch runs are left out, since a stop inside one would wait for the debugger that is waiting
    // for its answer. Modules without a name are skipped too.
    if (debug && !watch && !module->GetModuleName().IsEmpty())
        ZuDebugLineMark(debug, line);
}

void ZuDebugLineMark(Zu_ScriptDebugContext* debug, int32_t line)
{
    debug->Lock();
    // Stored before DebugGo, which sends the newest entry's line.
    debug->SetLastLine(line);
    if (debug->DebugGo() != 0) {
        // The script stays here while the debugger looks at the stack, selects entries or
        // evaluates watches. A resume, a failed wait or a command that could not be answered lets
        // it run on.
        while (debug->WaitEvent(0) == ZU_DEBUGWAIT_ANSWERED) {
        }
    }
    debug->Unlock();
}
