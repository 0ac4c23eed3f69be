// Zu_ScriptInterp: Zu_ScriptModule::ExecuteScript, the interpreter: one activation's entry,
// the dispatch loop over the operation list, the operand operations and the exits.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <typeinfo>

#include "ScriptLib/run/Zu_InterpInternal.h"
#include "ScriptLib/run/Zu_InterpLowered.h"
#include "ScriptLib/run/Zu_ScriptDebugContext.h"
#include "ScriptLib/builtins/Zu_JArgumentsObject.h"
#include "ScriptLib/builtins/Zu_JArrayObject.h"
#include "ScriptLib/builtins/Zu_JFunctionObject.h"
#include "ScriptLib/builtins/Zu_JGlobalObject.h"
#include "ScriptLib/builtins/Zu_JObjectObject.h"
#include "ScriptLib/builtins/Zu_JRegExpObject.h"
#include "ScriptLib/run/Zu_ScriptModule.h"
#include "ScriptLib/run/Zu_ScriptModuleContext.h"
#include "ScriptLib/run/Zu_ScriptScope.h"
#include "ScriptLib/run/Zu_ScriptTypes.h"
#include "ScriptLib/run/Zu_UserClassObject.h"
#include "foundation/Zu_Status.h"
#include "object/Zu_ClassObject.h"
#include "object/Zu_CycleCollector.h"
#include "object/Zu_HashArray.h"
#include "object/Zu_LastError.h"
#include "object/Zu_ObjectPtr.h"
#include "object/Zu_ScriptFunction.h"
#include "platform/Zu_StackSpace.h"
#include "platform/heap/ZuMemAlloc.h"
#include "value/Zu_VarOperators.h"
#include "value/Zu_Variant.h"
#include "value/Zu_VariantArray.h"

using namespace zu_interp;

namespace {

// Lowest frame address at which a run may start on this thread; the maximum until the thread's
// first run asks for its stack bounds.
ZU_HOT_TLS thread_local uintptr_t t_stackFloor = UINTPTR_MAX;

// True when a run starting in the caller's frame would leave less than the reserve free.
// Script recursion, and every native path back into a run, nests ExecuteScript, so this one
// compare bounds all of them.
inline bool StackExhausted() noexcept
{
    const uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (here >= t_stackFloor) [[likely]]
        return false;
    if (t_stackFloor != UINTPTR_MAX)
        return true;
    const uintptr_t bound = ZuStackFloor(here, kZuRunStackReserve);
    const size_t span = bound ? kZuRunStackMost : kZuRunStackUnknown;
    t_stackFloor = std::max(bound, here > span ? here - span : uintptr_t(0));
    return here < t_stackFloor;
}

// The context of the innermost run on this thread, for conversions that call script code, and
// the same object as a module context (null when it is none).
ZU_HOT_TLS thread_local Zu_Object* t_runContext = nullptr;
ZU_HOT_TLS thread_local Zu_ScriptModuleContext* t_runModuleContext = nullptr;

class RunContextMark {
public:
    explicit RunContextMark(Zu_Object* context) noexcept
        : m_outer(t_runContext), m_same(context == m_outer)
    {
        // A run nested in one on the same context (every script call) keeps the outer run's
        // marks: the object is alive and of the same class while the outer run lasts.
        if (m_same) [[likely]]
            return;
        m_outerModuleContext = t_runModuleContext;
        if (!m_outer) {
            (void)ZuTakeConversionFailure();  // nothing of an earlier outermost run is pending
            // References into members stay writable when a script deletes the member.
            Zu_HashArrayBase::OpenKeepScope();
        }
        t_runModuleContext =
            context->IsContext() && context->IsInstanceOf(Zu_ScriptModuleContext::_TypeCode())
                ? static_cast<Zu_ScriptModuleContext*>(context)
                : nullptr;
        t_runContext = context;
    }
    ~RunContextMark()
    {
        if (m_same) [[likely]]
            return;
        t_runContext = m_outer;
        t_runModuleContext = m_outerModuleContext;
        if (!m_outer)
            Zu_HashArrayBase::CloseKeepScope();
    }
    RunContextMark(const RunContextMark&) = delete;
    RunContextMark& operator=(const RunContextMark&) = delete;

    // The run's context as a module context, or null.
    static Zu_ScriptModuleContext* ModuleContext() noexcept { return t_runModuleContext; }

private:
    Zu_Object* m_outer;
    bool m_same;
    Zu_ScriptModuleContext* m_outerModuleContext;  // set when not m_same
};

// Operand operations that may carry ZU_OPIDX_READNOW.
bool IsReadNowOperand(int code)
{
    return code == ZUEXPR_OP_VAR || code == ZUEXPR_OP_LOCALVAR || code == ZUEXPR_OP_BLOCKVAR ||
           code == ZUEXPR_OP_ARGUMENTS || code == ZUEXPR_OP_PROPERTY || code == ZUEXPR_OP_ARRAYIDX;
}

// A name looked up in the object of a with scope that a function was made in: the lookup's
// answer, the slot reset when it did not find the name.
[[gnu::noinline]] int ResolveInWithScope(Zu_Object* context, const Zu_ScriptScope* scope,
                                         const Zu_XString& name, Zu_Variant& slot, Zu_RefCell& cell)
{
    const int r = ZuResolveNameValue(context, scope->GetWithObject(), name, &slot, &cell);
    if (r <= 0 && r != -2)
        slot.Reset();
    return r;
}

bool IsNumberKind(uint8_t type) noexcept
{
    return type == ZU_VT_INT32 || type == ZU_VT_DOUBLE || type == ZU_VT_DECIMAL;
}

// ===: numbers by value whatever their internal kind; other values need the same kind.
bool StrictEqual(const Zu_Variant& a, const Zu_Variant& b)
{
    if (IsNumberKind(a.GetType()) && IsNumberKind(b.GetType()))
        return a == b;
    return a.GetType() == b.GetType() && a == b;
}

// The element index a key names: an INT32 at least 0, or a DOUBLE holding such an integer.
bool ArrayIndexOf(const Zu_Variant& key, int32_t& index)
{
    const Zu_Variant& k = key.Deref();
    if (k.GetType() == ZU_VT_INT32) {
        index = k.m_val.intVal;
        return index >= 0;
    }
    if (k.GetType() == ZU_VT_DOUBLE) {
        const double d = k.m_val.dblVal;
        if (d >= 0 && d <= double(INT32_MAX) && d == std::trunc(d)) {
            index = int32_t(d);
            return true;
        }
    }
    return false;
}

// The cases of the dispatch loop, by the family byte of an operation: one dense jump table
// without a range test.
enum LoopGroup : uint8_t {
    G_OTHER,
    G_OPERAND,
    G_OPEN,
    G_CLOSE,
    G_CONDITIONAL,
    G_JUMP,
    G_MARK,
    G_OPERATOR,
    G_SIGN,
    G_INCREMENT,
    G_STATEMENT,
    G_CLASSPASS,
};

constexpr std::array<uint8_t, 256> MakeLoopGroups()
{
    std::array<uint8_t, 256> groups{};
    for (int family : {0x11, 0x12, 0x13})
        groups[family] = G_OPERAND;
    for (int family : {0x32, 0x33, 0x34, 0x35, 0x36, 0x39})
        groups[family] = G_OPERATOR;
    for (int family : {0x50, 0x52, 0x58, 0x5F})
        groups[family] = G_STATEMENT;
    groups[0x20] = G_OPEN;
    groups[0x21] = G_CLOSE;
    groups[0x37] = G_CONDITIONAL;
    groups[0x53] = G_JUMP;
    groups[0x56] = G_MARK;
    groups[0x3A] = G_SIGN;
    groups[0x3B] = G_INCREMENT;
    return groups;
}

constexpr std::array<uint8_t, 256> kLoopGroups = MakeLoopGroups();

// The class pass: every operation in the group that passes over all but its own.
constexpr std::array<uint8_t, 256> MakeClassPassGroups()
{
    std::array<uint8_t, 256> groups{};
    for (uint8_t& group : groups)
        group = G_CLASSPASS;
    return groups;
}

constexpr std::array<uint8_t, 256> kClassPassGroups = MakeClassPassGroups();

inline const uint8_t* LoopGroupsFor(_ZUEXPR_EXECTYPE mode) noexcept
{
    return mode == ZUEXPR_EXEC_CLASSPASS ? kClassPassGroups.data() : kLoopGroups.data();
}

bool IsNumberValue(const Zu_Variant& v) noexcept
{
    return v.GetType() == ZU_VT_INT32 || v.GetType() == ZU_VT_DOUBLE;
}

// Operations FoldedNumberStep may take: a comparison, shift or arithmetic with a literal right
// operand whose value is used or decides a jump.
inline bool IsFoldedNumberStep(const Zu_ExprOp& op) noexcept
{
    const int family = ZuExprOpFamily(uint16_t(op.opcode));
    return (family == 0x3300 || family == 0x3400) && (op.op_idx == 2 || op.op_idx == 6);
}

// Such an operation on value, when value and the literal are both numbers or it is a strict
// comparison: 1 when out (value's slot) received the result, 2 for a compare-and-jump that goes
// on, -1 for one that takes its jump; 0 (out untouched) when the operation needs the general
// steps.
[[gnu::always_inline]] inline int32_t FoldedNumberStep(const Zu_ExprOp& op, const Zu_Variant& value,
                                                       Zu_Variant& out)
{
    const int code = uint16_t(op.opcode);
    const Zu_Variant& literal = op.op_val;
    if (!IsNumberValue(value) || !IsNumberValue(literal)) {
        if (code != ZUEXPR_OP_EXEQ && code != ZUEXPR_OP_EXNTEQ)
            return 0;
        // A strict comparison converts nothing.
        const bool truth = StrictEqual(value, literal) == (code == ZUEXPR_OP_EXEQ);
        if (op.op_idx == 6)
            return truth ? 2 : -1;
        out.AssignBoolean(truth);
        return 1;
    }
    if (ZuExprOpFamily(code) == 0x3400)
        return op.op_idx == 2 && QuickArith(code, value, literal, out) ? 1 : 0;
    if (op.op_idx == 6)
        return NumberCompare(code, value, literal) ? 2 : -1;
    out.AssignBoolean(NumberCompare(code, value, literal));
    return 1;
}

}  // namespace

Zu_Object* ZuScriptRunContext() noexcept { return t_runContext; }

bool Zu_ScriptModule::NamesLocalLate() const noexcept
{
    if (m_lateLocalNames == 0) {
        m_lateLocalNames = 1;
        for (int32_t i = 0, n = m_pLocals ? m_opList.GetCount() : 0; i < n; ++i) {
            const Zu_ExprOp* op = m_opList.GetItem(i);
            if (op && op->opcode == ZUEXPR_OP_VAR && op->op_val.GetType() == ZU_VT_STRING &&
                m_pLocals->Lookup(op->op_val.m_val.strVal)) {
                m_lateLocalNames = 2;
                break;
            }
        }
    }
    return m_lateLocalNames == 2;
}

bool Zu_ScriptModule::PlainCallHolds() const noexcept
{
    const int32_t opCount = m_opList.GetCount();
    if (opCount == 0 || m_pEvalCaller || !m_pLowered || m_pLowered->opCount != opCount ||
        !m_pLowered->unitsMade || m_nNameCacheSize != opCount || NamesLocalLate())
        return false;
    for (int32_t i = 0, n = GetLocalCount(); i < n; ++i) {
        const Zu_Variable* init = m_pLocals->GetAt(i);
        const Zu_Variant* value = init ? &init->m_value : nullptr;
        if (value && value->GetType() == ZU_VT_OBJECT &&
            Zu_JFunctionObject::AsJFunctionObject(value->m_val.objVal))
            return false;  // a nested declaration, made anew by each run
    }
    return true;
}

int32_t Zu_ScriptModule::ExecuteClassScript(Zu_Object* context)
{
    Zu_Variant scratch;
    return ExecuteScript(context, nullptr, nullptr, nullptr, 0, scratch, ZUEXPR_EXEC_CLASSPASS);
}

int32_t Zu_ScriptModule::ExecuteScript(Zu_Object* context, Zu_Object* thisObj,
                                       Zu_JFunctionObject* function, const Zu_Variant* arguments,
                                       int count, Zu_Variant& result, _ZUEXPR_EXECTYPE mode)
{
    return Execute(context, thisObj, function, arguments, count, result, mode, false);
}

int32_t Zu_ScriptModule::ExecuteMovingArguments(Zu_Object* context, Zu_Object* thisObj,
                                                Zu_JFunctionObject* function,
                                                Zu_Variant* arguments, int count,
                                                Zu_Variant& result)
{
    // Its callers run a function's main body with a count of at least 0.
    if (m_plainCall == 1 && context && function->GetSetterBody() != this &&
        function->GetMainLocals() && !Zu_ScriptDebugContext::GetDebugContext()) [[likely]]
        return RunActivation<true>(context, thisObj, function, arguments, count, result,
                                   ZUEXPR_EXEC_NORMAL, true);
    return Execute(context, thisObj, function, arguments, count, result, ZUEXPR_EXEC_NORMAL,
                   true);
}

inline int32_t Zu_ScriptModule::Execute(Zu_Object* context, Zu_Object* thisObj,
                                        Zu_JFunctionObject* function, const Zu_Variant* arguments,
                                        int count, Zu_Variant& result, _ZUEXPR_EXECTYPE mode,
                                        bool moveArguments)
{
    if (!context)
        return ZU_E_NOTAVAILABLE;
    // The plain entry: the main body of a function called in normal mode, its caches ready
    // (m_plainCall), no debugger installed. Its activation binds the parameters and starts the
    // run without the tests of the other runs.
    if (m_plainCall == 1 && function && mode == ZUEXPR_EXEC_NORMAL && count >= 0 &&
        function->GetSetterBody() != this && function->GetMainLocals() &&
        !Zu_ScriptDebugContext::GetDebugContext()) [[likely]]
        return RunActivation<true>(context, thisObj, function, arguments, count, result, mode,
                                   moveArguments);
    return RunActivation<false>(context, thisObj, function, arguments, count, result, mode);
}

template <bool plain>
int32_t Zu_ScriptModule::RunActivation(Zu_Object* context, Zu_Object* thisObj,
                                       Zu_JFunctionObject* function, const Zu_Variant* arguments,
                                       int count, Zu_Variant& result, _ZUEXPR_EXECTYPE mode,
                                       bool moveArguments)
{
    if (plain) {
        // What ExecuteScript found, for the compiler.
        mode = ZUEXPR_EXEC_NORMAL;
        if (!function || count < 0)
            __builtin_unreachable();
    }
    RunContextMark runContext(context);
    const int32_t opCount = m_opList.GetCount();
    Zu_ScriptModuleContext* const moduleContext = RunContextMark::ModuleContext();
    if (!plain) {
        if (opCount == 0) {
            result.Reset();
            return 0;
        }
        if (!function) {
            for (int32_t i = 0, n = GetIncludeCount(); i < n; ++i) {
                Zu_ScriptModule* included = GetInclude(i);
                if (!included)
                    continue;
                int32_t st = included->ExecuteScript(context, thisObj, nullptr, arguments, count,
                                                     result, mode);
                if (st != 0)
                    return st;
            }
        }
        // A watch of a function's activation runs in the second watch mode, on the locals the
        // debugger's entry lends the function for the run.
        if (function && mode == ZUEXPR_EXEC_WATCH)
            return ZU_E_NOTAVAILABLE;
    }
    const bool watchRun = !plain && (mode == ZUEXPR_EXEC_WATCH || mode == ZUEXPR_EXEC_WATCH2);

    // Candidates for the cycle collector go to the context's collector while its scripts run;
    // an activation's entry is a point where it may collect.
    Zu_CycleCollector::Current collecting(moduleContext ? &moduleContext->GetCycleCollector()
                                                        : Zu_CycleCollector::GetCurrent());
    if (StackExhausted()) [[unlikely]] {
        // Reported at the body's first line (the run that overflows has not marked one yet),
        // with the name of the function it would have run.
        Zu_Variant name;
        if (function)
            name.AssignString(function->GetFunctionName());
        ZuReportScriptError(context, this, m_nBaseLine + 1, ZU_E_STACKFULL,
                            ZuScriptErrorKind(ZU_E_STACKFULL), name);
        return ZU_E_STACKFULL;
    }
    Zu_CycleCollector::SafePoint();
    Zu_ExecFrame* frame = ZuExecFrameAcquire();
    if (!frame)
        return ZU_E_STACKFULL;
    if (!frame->SetBlockCount(m_nBlockSlots)) {
        ZuExecFrameRelease(frame);
        return ZU_E_STACKFULL;
    }
    frame->m_line = m_nBaseLine;

    // Function activation: the body's local table (a fresh one when the function is already
    // running or a function made by an earlier run still holds the table), the parameters
    // bound, nested declarations made, the running mark and the arguments object set until
    // the run ends. An eval run shares the running function's current locals and binds nothing.
    int32_t status = 0;
    Zu_ScriptScope* locals = nullptr;
    Zu_ScriptScope* freshLocals = nullptr;  // this run's table, exchanged into the function
    Zu_ScriptScope* savedLocals = nullptr;  // the table it replaced
    Zu_ScriptScope** localsSlot = nullptr;  // the function's slot of this body's table
    Zu_JFunctionObject::CallArguments call;  // this run's arguments while inCall
    bool inCall = false;
    bool marked = false;
    bool setterRun = false;
    int32_t ownLocals = 0;  // of the plain entry
    if (plain) [[likely]] {
        // The main body's table, a fresh one when the function is running or a function made
        // by an earlier run holds it; the parameters bound, the other locals as the body's
        // table starts them (none of them a nested declaration).
        Zu_ScriptScope*& slot = function->LocalsSlot(false);
        localsSlot = &slot;
        locals = slot;
        const bool running = function->GetRunningMark() != 0;
        if (running || locals->GetRefCount() > 1) {
            freshLocals = function->TakeSpareScope();
            if (!freshLocals)
                freshLocals = Zu_ScriptScope::NewWithNamesOf(locals);
            if (!freshLocals) {
                ZuExecFrameRelease(frame);
                return ZU_E_STACKFULL;
            }
            savedLocals = locals;
            slot = freshLocals;
            locals = freshLocals;
        }
        if (!running) {
            function->SetRunningMark(1);
            marked = true;
        }
        locals->SetOuter(function->GetScope());
        const int32_t own = ownLocals = GetLocalCount();
        if (locals->GetCount() > own)
            locals->RemoveAt(own, locals->GetCount() - own);
        if (!arguments)
            count = 0;
        const int32_t bound = std::min<int32_t>(count, function->GetMainParams().GetCount());
        call.values = const_cast<Zu_Variant*>(arguments);
        call.count = count;
        call.object = nullptr;
        call.params = locals;
        call.bound = bound;
        function->EnterCall(call);
        inCall = true;
        for (int32_t i = 0, n = locals->GetCount(); i < n; ++i) {
            Zu_Variable* item = locals->GetAt(i);
            if (!item)
                continue;
            if (i < bound) {
                // A moved value takes no count: the caller's slot, dropped after the call,
                // held it. A reference slot (the caller's variable) is copied.
                if (!SetNumberValue(item->m_value, arguments[i]) &&
                    !(moveArguments &&
                      MoveValue(item->m_value, const_cast<Zu_Variant&>(arguments[i]))))
                    item->m_value.SetValue(arguments[i].Deref());
                continue;
            }
            const Zu_Variable* init = m_pLocals->GetAt(i);
            if (init && init->m_value.GetType() != ZU_VT_EMPTY)
                item->m_value.SetValue(init->m_value);
            else
                item->m_value.Reset();
            item->m_value.SetAttribute(init ? init->m_value.GetAttribute() : 0);
        }
    } else if (function) {
        setterRun = function->GetSetterBody() == (m_pEvalCaller ? m_pEvalCaller : this);
        Zu_ScriptScope*& slot = function->LocalsSlot(setterRun);
        localsSlot = &slot;
        locals = slot;
        if (mode < ZUEXPR_EXEC_EVAL) {  // eval and watch runs use the current locals
            if (locals && (function->GetRunningMark() != 0 || locals->GetRefCount() > 1)) {
                freshLocals = function->TakeSpareScope();
                if (!freshLocals)
                    freshLocals = Zu_ScriptScope::NewWithNamesOf(locals);
                if (!freshLocals) {
                    ZuExecFrameRelease(frame);
                    return ZU_E_STACKFULL;
                }
                savedLocals = slot;
                slot = freshLocals;
                locals = freshLocals;
            }
            if (function->GetRunningMark() == 0) {
                function->SetRunningMark(1);
                marked = true;
            }
            if (locals) {
                locals->SetOuter(function->GetScope());
                // Names an eval of an earlier run added end with that run.
                if (const int32_t own = GetLocalCount(); locals->GetCount() > own)
                    locals->RemoveAt(own, locals->GetCount() - own);
            }
            if (count >= 0) {
                if (!arguments)
                    count = 0;
                const Zu_XStrArrayBase& params =
                    setterRun ? function->GetSetterParams() : function->GetMainParams();
                const int32_t bound = std::min<int32_t>(count, params.GetCount());
                call.values = const_cast<Zu_Variant*>(arguments);
                call.count = count;
                call.object = nullptr;
                call.params = locals;
                call.bound = locals ? bound : 0;
                function->EnterCall(call);
                inCall = true;
                const Zu_ScriptLocalTable* inits = m_pLocals;
                for (int32_t i = 0, n = locals ? locals->GetCount() : 0; i < n; ++i) {
                    Zu_Variable* item = locals->GetAt(i);
                    if (!item)
                        continue;
                    if (i < bound) {
                        if (!SetNumberValue(item->m_value, arguments[i]))
                            item->m_value.SetValue(arguments[i].Deref());
                        continue;
                    }
                    const Zu_Variable* init = inits ? inits->GetAt(i) : nullptr;
                    const Zu_Variant* initValue = init ? &init->m_value : nullptr;
                    const Zu_JFunctionObject* tmpl =
                        initValue && initValue->GetType() == ZU_VT_OBJECT
                            ? Zu_JFunctionObject::AsJFunctionObject(initValue->m_val.objVal)
                            : nullptr;
                    if (tmpl) {
                        // A nested declaration: this run's own function value.
                        int32_t st = 0;
                        Zu_JFunctionObject* f = Zu_JFunctionObject::Instantiate(
                            *tmpl, context->GetGlobalObject(), context, locals, st);
                        if (!f) {
                            status = st;
                            break;
                        }
                        item->m_value.SetObjectValue(f, 0);
                        f->Release();
                    } else if (initValue && initValue->GetType() != ZU_VT_EMPTY) {
                        item->m_value.SetValue(*initValue);
                    } else {
                        item->m_value.Reset();
                    }
                    item->m_value.SetAttribute(initValue ? initValue->GetAttribute() : 0);
                }
            }
        }
    }
    // Undoes the activation: marks cleared, the outer arguments object and locals back. A
    // table that functions made in this run still hold goes to them (the cycle collector
    // frees such a group once nothing else holds it).
    auto endActivation = [&]() __attribute__((always_inline)) {
        if (inCall) {
            function->LeaveCall(call);
            inCall = false;
        }
        if (marked)
            function->SetRunningMark(0);
        if (freshLocals) {
            *localsSlot = savedLocals;
            function->GiveSpareScope(freshLocals);
            freshLocals = nullptr;
        } else if (marked && locals && *localsSlot == locals && locals->GetRefCount() == 1) {
            // The outermost run's own table, which no function made in the run holds: its
            // counted values go now rather than at the next run (they may be large graphs).
            locals->ReleaseHeldValues();
        }
        // The function's own table keeps its outer link, the function's scope (which the
        // function holds anyway), for the next run.
    };
    // The flat view of the operations the loop runs, with the lowered form of a normal run's
    // plain statements; both made at the first run that needs them.
    const bool normalRun = mode == ZUEXPR_EXEC_NORMAL;
    if (status == 0 && !plain &&
        !((m_pLowered && m_pLowered->opCount == opCount && (m_pLowered->unitsMade || !normalRun)) ||
          ZuLowerOps(m_pLowered, m_opList, normalRun)))
        status = ZU_E_STACKFULL;
    if (status != 0) {
        ZuExecFrameRelease(frame);
        endActivation();
        return status;
    }
    ZuClearLastManagedError();
    // An installed debugger sees the activation from here to its end.
    if (!plain) {
        if (Zu_ScriptDebugContext* debug = Zu_ScriptDebugContext::GetDebugContext(); debug && !watchRun) [[unlikely]]
            frame->m_pDebugEntry = ZuDebugEnterRun(debug, this, context, thisObj, function,
                                                   setterRun, locals, frame);
    }

    // Names of the run's table past this count are searched by name (and keep the caches
    // away): those an eval added, or all of them when a bare name uses one before its
    // declaration.
    int32_t bodyLocalCount =
        plain ? ownLocals : (m_pEvalCaller ? m_pEvalCaller : this)->GetLocalCount();
    if (!plain && function && !m_pEvalCaller && NamesLocalLate())
        bodyLocalCount = 0;
    // Module-level names found among the context's variables are kept per operation, so a
    // later run of the operation skips the member maps and the hash lookup.
    Zu_ScriptModuleContext* const contextVars = mode == ZUEXPR_EXEC_NORMAL ? moduleContext : nullptr;
    if (!plain && contextVars) {
        if (m_nNameCacheSize != opCount) {
            ZuMemFree(m_pNameCache);
            m_pNameCache = static_cast<NameCacheEntry*>(ZuMemAlloc(sizeof(NameCacheEntry) * size_t(opCount)));
            m_nNameCacheSize = m_pNameCache ? opCount : 0;
            if (m_pNameCache)
                std::memset(m_pNameCache, 0, sizeof(NameCacheEntry) * size_t(opCount));
        }
        // With both caches made, whether later calls may take the plain entry.
        if (function && m_plainCall == 0)
            m_plainCall = PlainCallHolds() ? 1 : 2;
    }
    NameCacheEntry* const nameCache = contextVars ? m_pNameCache : nullptr;
    const uint32_t contextSerial = contextVars ? contextVars->GetSerial() : 0;
    const bool moduleRun = !plain && (!function || mode == ZUEXPR_EXEC_EVAL ||
                                      mode == ZUEXPR_EXEC_WATCH || mode == ZUEXPR_EXEC_WATCH2);
    const bool watch = watchRun;
    Zu_Object* const nameHolder = thisObj ? thisObj : context;
    // Bare names of this run end on the context unless a scope the function was made in, or
    // this, has them first.
    const bool thisIsContext = !thisObj || thisObj == context;
    const bool contextNames = nameCache && thisIsContext && (!function || !function->GetScope());
    // A function made in a scope keeps, per operation, what a bare name found in the scopes.
    const Zu_ScriptScope* const outerScope = normalRun && function ? function->GetScope() : nullptr;
    if (outerScope && m_nOuterCacheSize != opCount) [[unlikely]] {
        ZuMemFree(m_pOuterCache);
        m_pOuterCache = static_cast<OuterCacheEntry*>(ZuMemAlloc(sizeof(OuterCacheEntry) * size_t(opCount)));
        m_nOuterCacheSize = m_pOuterCache ? opCount : 0;
        if (m_pOuterCache)
            std::memset(m_pOuterCache, 0, sizeof(OuterCacheEntry) * size_t(opCount));
    }
    ScriptRun run(this, context, thisObj, function, locals, frame, mode, watch);
    // slot and cell := a reference to the context variable a name-cache entry keeps.
    auto refToCached = [context](const NameCacheEntry& entry, Zu_Variant& slot, Zu_RefCell& cell)
        __attribute__((always_inline)) {
        const uint32_t flags = ZuVariableFlags(entry.variable->m_value, false);
        slot.SetReference(&entry.variable->m_value);
        cell.flags = flags;
        cell.holder = context;
    };
    run.contextVars = nameCache ? contextVars : nullptr;
    run.contextSerial = contextSerial;
    // The global object's member an entry keeps for name, while nothing the search on the
    // context tries first can have the name: no context variable added since (variables are
    // never removed), no parent, no child of that name, the same global object. The member is
    // found again by its kept position, so a deleted or re-added member is seen. Null otherwise.
    auto keptGlobal = [context, contextVars, contextSerial](NameCacheEntry& entry,
                                                            const Zu_XString& name)
        __attribute__((always_inline)) -> Zu_Variant* {
        if (entry.globalSerial != contextSerial ||
            entry.variableCount != contextVars->GetVariableCount() ||
            context->GetGlobalObject() != entry.global || context->GetParentObject() ||
            context->GetChildObject(name))
            return nullptr;
        const auto* const global = static_cast<Zu_JGlobalObject*>(entry.global);
        if (const Zu_JMemberTable* table = global->GetPlainTable())
            if (Zu_Variable* member = table->ItemNamedAt(name, entry.hint)) [[likely]]
                return &member->m_value;
        return global->FindOwnMember(name, entry.hint);
    };
    // Resolves a bare name on the context (the last step of every name search) for the
    // operation at pc, through its cached variable or global member when it has one.
    auto resolveOnContext = [context, contextVars, nameCache, contextSerial, refToCached,
                             keptGlobal](const Zu_XString& name, Zu_Variant& slot,
                                         Zu_RefCell& cell, int32_t pc) -> int {
        NameCacheEntry* entry = nameCache ? &nameCache[pc] : nullptr;
        if (entry && entry->serial == contextSerial) {
            refToCached(*entry, slot, cell);
            return 1;
        }
        if (entry) {
            if (Zu_Variant* member = keptGlobal(*entry, name)) {
                cell.flags = ZuVariableFlags(*member, false);
                cell.holder = entry->global;
                slot.SetReference(member);
                return 1;
            }
        }
        const int r = ZuResolveNameValue(context, context, name, &slot, &cell);
        if (!entry || r != 1 || !slot.IsByRef())
            return r;
        if (cell.holder == context) {
            Zu_Variable* variable = contextVars->FindVariableEntry(name);
            if (variable && &slot.Deref() == &variable->m_value) {
                entry->serial = contextSerial;
                entry->variable = variable;
            }
        } else if (Zu_Object* global = cell.holder;
                   global && global == context->GetGlobalObject() &&
                   global->IsInstanceOf(Zu_JGlobalObject::_TypeCode()) &&
                   static_cast<Zu_JGlobalObject*>(global)->HasOwnNameLookup() &&
                   !context->GetParentObject()) {
            // Found on the global object past the context's own lookup.
            int32_t hint = -1;
            if (static_cast<Zu_JGlobalObject*>(global)->FindOwnMember(name, hint) == &slot.Deref())
                *entry = NameCacheEntry{0, nullptr, contextSerial,
                                        contextVars->GetVariableCount(), global, hint};
        }
        return r;
    };

    // Plain statements of a normal run go through the lowered form.
    const bool lowered = normalRun && !m_pLowered->units.empty();
    LoweredState lowering{locals, frame, nameCache, contextSerial,
                          !plain && nameCache && !function && thisIsContext,
                          outerScope ? m_pOuterCache : nullptr, outerScope,
                          nameCache && thisIsContext, bodyLocalCount, -1,
                          plain || function != nullptr};
    lowering.thisObj = thisObj;

    Zu_Variant* values = frame->m_values;
    Zu_RefCell* cells = frame->m_cells;
    bool returnTaken = false;  // result holds the returned value
    const uint8_t* groups = LoopGroupsFor(mode);
    const Zu_ExprOp* const* const opAt = m_pLowered->opAt.data();
    const uint8_t* const kinds = m_pLowered->kinds.data();
    // The entries of the fast steps, in FastKind order; runs other than normal ones take the
    // general steps only.
    static const void* const kFastSteps[] = {
        &&general,    &&lineMark,   &&lineMarkUnit, &&localVar,  &&constant,     &&bareName,
        &&callMarker, &&foldedStep, &&plainJump,    &&truthJump, &&dropValue,    &&pushThis,
        &&targetMark, &&arithmetic, &&comparison,   &&assignment, &&returnValue,  &&property,
        &&increment,  &&nextStep,   &&closingBrace};
    static_assert(std::size(kFastSteps) == kFastKinds, "an entry for every fast kind");
    static const void* const kGeneralSteps[kFastKinds] = {
        &&general, &&general, &&general, &&general, &&general, &&general, &&general,
        &&general, &&general, &&general, &&general, &&general, &&general, &&general,
        &&general, &&general, &&general, &&general, &&general, &&general, &&general};
    const void* const* steps = plain || normalRun ? kFastSteps : kGeneralSteps;
    // Pushes stored, the context variable or global member a bare name found, holder its
    // holder.
    auto pushContextName = [&](const Zu_ExprOp& o, Zu_Variant* stored, Zu_Object* holder)
        __attribute__((always_inline)) {
        Zu_Variant& slot = values[frame->m_sp];
        const uint32_t flags = ZuVariableFlags(*stored, false);
        slot.Clear();  // SetReference to the variable, written in place
        slot.m_type = ZU_VT_BYREF;
        slot.m_attr = 0;
        slot.m_classId = 0;
        slot.m_val.refVal = &stored->Deref();
        frame->SetCell(frame->m_sp++, o.op_idx == 1 ? flags | ZU_REF_NOEVAL : flags, holder);
    };
    // The context variable, else the global member, the name cache keeps for the bare name at
    // pc (pushed), or false.
    auto pushKeptName = [&](const Zu_ExprOp& o, int32_t at) __attribute__((always_inline)) {
        NameCacheEntry& entry = nameCache[at];
        if (entry.serial == contextSerial) [[likely]] {
            pushContextName(o, &entry.variable->m_value, context);
            return true;
        }
        if (o.op_val.GetType() != ZU_VT_STRING)
            return false;
        Zu_Variant* member = keptGlobal(entry, o.op_val.m_val.strVal);
        if (!member)
            return false;
        pushContextName(o, member, entry.global);
        return true;
    };
    // Pushes the context's name the bare name at pc found, when nothing nearer can hold the
    // name now: no with or catch scope on the frame, no name an eval added to the run's table,
    // and the function made outside every other scope. False, nothing pushed, otherwise.
    auto pushCachedName = [&](const Zu_ExprOp& o, int32_t at) __attribute__((always_inline)) {
        if (!(contextNames && frame->m_scopes.empty() &&
              !(locals && locals->GetCount() > bodyLocalCount)))
            return false;
        return pushKeptName(o, at);
    };
    // The same for a function made in a scope, by what the name found there when the bare name
    // at pc last looked (its variable, else the context's name when nothing nearer has it).
    auto pushOuterName = [&](const Zu_ExprOp& o, int32_t at) __attribute__((always_inline)) {
        const OuterCacheEntry* entry = lowering.outerCache ? &lowering.outerCache[at] : nullptr;
        if (!(entry && entry->scope == outerScope && entry->serial == Zu_ScriptScope::ChainSerial() &&
              frame->m_scopes.empty() && !(locals && locals->GetCount() > bodyLocalCount)))
            return false;
        if (Zu_Variable* item = entry->variable) {
            frame->PushRef(&item->m_value,
                           o.op_idx == 1 ? ZU_REF_NAME | ZU_REF_VALUE | ZU_REF_NOEVAL
                                         : ZU_REF_NAME | ZU_REF_VALUE,
                           nullptr);
            return true;
        }
        return lowering.outerThenContext && pushKeptName(o, at);
    };
    // A number and a literal (`n - 1`, `n < 2`) on the top value: the value, or the jump, at
    // once (next the operation to go on at). False, nothing changed, when it needs the general
    // steps.
    auto foldedNumber = [&](const Zu_ExprOp& o, int32_t& next) __attribute__((always_inline)) {
        const int32_t top = frame->m_sp - 1;
        if (top < 0 || !(cells[top].flags & ZU_REF_VALUE))
            return false;
        Zu_Variant& slot = values[top];
        const int32_t step = FoldedNumberStep(o, slot.Deref(), slot);
        if (step == 0)
            return false;
        if (step == 1)
            run.PlainCell(top);
        else
            run.Finish(top, top);
        if (step == -1)
            next = o.op_pos;
        return true;
    };
    // `variable = value;` (target at li, value at r) with an untyped variable (or a plain member,
    // its holder counted until the slots are cleared) and a number, boolean or text: the store
    // Assign would make, without its general steps. False, nothing stored, for any other store.
    auto plainStore = [&](const Zu_ExprOp& o, int32_t li, int32_t r)
        __attribute__((always_inline)) {
        if (!(uint16_t(o.opcode) == ZUEXPR_OP_SET && (o.op_idx & (3 | ZU_OPIDX_COMPLETION)) == 1 &&
              (cells[li].flags & ~ZU_REF_OWNED) == (ZU_REF_NAME | ZU_REF_VALUE) &&
              values[li].IsByRef() &&
              !(cells[r].flags & (ZU_REF_PROPERTY | ZU_REF_METHOD | ZU_REF_STATIC))))
            return false;
        Zu_Variant& target = values[li].Deref();
        const uint8_t type = values[r].Deref().GetType();
        if ((target.GetAttribute() & 0xF0) != 0 ||
            !(type == ZU_VT_INT32 || type == ZU_VT_DOUBLE || type == ZU_VT_BOOLEAN ||
              type == ZU_VT_STRING))
            return false;
        if (!SetNumberValue(target, values[r]))
            target.SetValue(values[r]);
        run.Finish(li, r);
        return true;
    };
    // The target mark on a cell: a call, a literal, a pending name or a property stays a target.
    auto markTarget = [](Zu_RefCell& cell) __attribute__((always_inline)) {
        if (cell.flags == ZU_REF_CALL || cell.flags == ZU_REF_ARRAYLIT)
            cell.flags |= ZU_REF_NOEVAL;
        else if (((cell.flags & ZU_REF_NAME) && !(cell.flags & ZU_REF_VALUE)) ||
                 (cell.flags & ZU_REF_PROPERTY))
            cell.flags |= ZU_REF_NOEVAL;
    };
    int32_t pc = 0;
    StepOutcome outcome = STEP_NEXT;  // of the operation at pc

// The step of the operation at pc: each fast step ends with its own jump to the next one.
#define ZU_DISPATCH()           \
    do {                        \
        if (pc >= opCount)      \
            goto loopEnd;       \
        goto *steps[kinds[pc]]; \
    } while (0)

// Makes the pending reference on top a value, as the general steps would; a failure ends the
// step.
#define ZU_RESOLVE_PENDING(done)                                                  \
    do {                                                                          \
        if (const int32_t k = frame->m_sp - 1; k >= 0 && !(cells[k].flags & (done))) \
            if (const int32_t rc = run.ResolveTop(k); rc != 0) {                 \
                outcome = run.TakeOutcome(rc);                                    \
                goto stepEnded;                                                   \
            }                                                                     \
    } while (0)

// An operand's start, as the general steps make it: room for two slots (else the general steps
// grow the stack), then a pending reference on top resolved.
#define ZU_OPERAND_READY()                               \
    do {                                                 \
        if (frame->m_sp >= frame->m_capacity - 1)        \
            goto general;                                \
        ZU_RESOLVE_PENDING(ZU_REF_VALUE | ZU_REF_NOEVAL); \
    } while (0)

// The outcome of a step's general part: the next operation, or the end of the step.
#define ZU_NEXT_AFTER(step)           \
    do {                              \
        outcome = (step);             \
        if (outcome != STEP_NEXT)     \
            goto stepEnded;           \
        ++pc;                         \
        ZU_DISPATCH();                \
    } while (0)

// An operator's start, as the general steps make it: an operand, its pending reference resolved.
#define ZU_OPERATOR_READY()                              \
    do {                                                 \
        if (frame->m_sp < 1)                             \
            goto general;                                \
        ZU_RESOLVE_PENDING(ZU_REF_VALUE | ZU_REF_NOEVAL); \
    } while (0)

    while (pc < opCount) {
        goto *steps[kinds[pc]];

    // ---- fast steps: the common case of the hottest operations, else the general steps ----
    lineMark:
        if (!Zu_ScriptDebugContext::GetDebugContext()) [[likely]] {
            lowering.plainAt = -1;
            frame->m_line = opAt[pc]->op_pos + 1;
            ++pc;
            ZU_DISPATCH();
        }
        goto general;
    lineMarkUnit:
        if (!Zu_ScriptDebugContext::GetDebugContext() && lowered) [[likely]] {
            if (pc != lowering.plainAt && frame->m_scopes.empty() && frame->m_scopeRanges.empty()) {
                const int32_t next = RunLowered(pc, lowering);
                if (lowering.returned) {
                    run.returned = true;  // a lowered return ended the run
                    goto loopEnd;
                }
                if (next != pc) {
                    pc = next;
                    ZU_DISPATCH();
                }
            }
            lowering.plainAt = -1;
            frame->m_line = opAt[pc]->op_pos + 1;
            ++pc;
            ZU_DISPATCH();
        }
        goto general;
    localVar:
        ZU_OPERAND_READY();
        if (frame->m_scopes.empty()) {
            if (locals) {
                if (Zu_Variable* item = locals->GetAt(opAt[pc]->op_pos)) [[likely]] {
                    frame->PushRef(&item->m_value, ZuLocalFlags(item->m_value), nullptr);
                    ++pc;
                    ZU_DISPATCH();
                }
            } else if (nameCache && nameCache[pc].serial == contextSerial) {
                // Module level: the context's variable the name cache keeps for the operation.
                Zu_Variant& slot = values[frame->m_sp];
                refToCached(nameCache[pc], slot, cells[frame->m_sp]);
                slot.SetAttribute(0);
                ++frame->m_sp;
                ++pc;
                ZU_DISPATCH();
            }
        }
        goto general;
    constant:
        ZU_OPERAND_READY();
        frame->Push(opAt[pc]->op_val, ZU_REF_PLAIN, nullptr);
        ++pc;
        ZU_DISPATCH();
    bareName:
        ZU_OPERAND_READY();
        if (pushCachedName(*opAt[pc], pc) || pushOuterName(*opAt[pc], pc)) {
            ++pc;
            ZU_DISPATCH();
        }
        goto general;
    callMarker:
        ZU_OPERAND_READY();
        if (const int32_t callee = opAt[pc]->op_pos; callee >= 0 && callee < frame->m_sp) {
            values[frame->m_sp].AssignInt32(callee);
            frame->SetCell(frame->m_sp++, ZU_REF_CALL, nullptr);
            ++pc;
            ZU_DISPATCH();
        }
        goto general;
    foldedStep:
        if (int32_t next = pc + 1; foldedNumber(*opAt[pc], next)) {
            pc = next;
            ZU_DISPATCH();
        }
        goto general;
    plainJump:
        if (frame->m_tries.empty() && frame->m_scopeRanges.empty()) {
            const int32_t target = opAt[pc]->op_pos;
            if (target <= pc)
                Zu_CycleCollector::SafePoint();  // a loop's way back
            pc = target;
            ZU_DISPATCH();
        }
        goto general;
    truthJump:
        if (frame->m_sp > 0) {
            if (!(cells[frame->m_sp - 1].flags & ZU_REF_VALUE)) {
                ZU_RESOLVE_PENDING(ZU_REF_VALUE);
                cells[frame->m_sp - 1].flags = ZU_REF_PLAIN;
            }
            const int32_t top = frame->m_sp - 1;
            const Zu_ExprOp& o = *opAt[pc];
            const int32_t drop = o.op_idx > 0 ? (o.op_idx > top + 1 ? top + 1 : o.op_idx) : 0;
            const bool jumps = IsTrue(values[top]) == (uint16_t(o.opcode) == ZUEXPR_RV_JUMPNZ);
            frame->PopTo(top + 1 - drop);
            if (jumps) {
                if (o.op_pos <= pc)
                    Zu_CycleCollector::SafePoint();
                pc = o.op_pos;
            } else {
                ++pc;
            }
            ZU_DISPATCH();
        }
        goto general;
    dropValue:
        if (frame->m_sp > 0 && !(pc == opCount - 1 && moduleRun)) {
            ZU_RESOLVE_PENDING(ZU_REF_VALUE);
            const int32_t top = frame->m_sp - 1;
            const int32_t count = opAt[pc]->op_idx;
            frame->PopTo(count > top + 1 ? 0 : top + 1 - count);
            ++pc;
            ZU_DISPATCH();
        }
        goto general;
    pushThis:
        ZU_OPERAND_READY();
        if (thisObj) {
            run.PushThis();
            ++pc;
            ZU_DISPATCH();
        }
        goto general;
    arithmetic:
        ZU_OPERATOR_READY();
        if (const int32_t r = frame->m_sp - 1; r >= 1 && (cells[r].flags & ZU_REF_VALUE)) {
            // Two numbers need no operand conversion.
            Zu_Variant& left = values[r - 1];
            if (QuickArith(uint16_t(opAt[pc]->opcode), left.Deref(), values[r].Deref(), left)) {
                run.PlainCell(r - 1);
                run.Finish(r, r);
                ++pc;
                ZU_DISPATCH();
            }
        }
        goto general;
    comparison:
        ZU_OPERATOR_READY();
        if (const int32_t r = frame->m_sp - 1; r >= 1 && (cells[r].flags & ZU_REF_VALUE)) {
            const Zu_Variant& a = values[r - 1].Deref();
            const Zu_Variant& b = values[r].Deref();
            const Zu_ExprOp& o = *opAt[pc];
            const int code = uint16_t(o.opcode);
            const bool numbers = a.GetType() == ZU_VT_INT32 && b.GetType() == ZU_VT_INT32;
            if (numbers || code == ZUEXPR_OP_EXEQ || code == ZUEXPR_OP_EXNTEQ) {
                // Two INT32 values, or a strict comparison: no operand conversion.
                const bool truth = numbers                  ? NumberCompare(code, a, b)
                                   : code == ZUEXPR_OP_EXEQ ? StrictEqual(a, b)
                                                            : !StrictEqual(a, b);
                if (o.op_idx & 4) {
                    // Compare and jump: nothing pushed.
                    run.Finish(r - 1, r);
                    pc = truth ? pc + 1 : o.op_pos;
                } else {
                    values[r - 1].AssignBoolean(truth);
                    run.PlainCell(r - 1);
                    run.Finish(r, r);
                    ++pc;
                }
                ZU_DISPATCH();
            }
        }
        goto general;
    assignment:
        if (frame->m_sp >= frame->m_capacity - 1)
            goto general;
        ZU_OPERATOR_READY();
        {
            const Zu_ExprOp& o = *opAt[pc];
            const bool folded = (o.op_idx & 2) != 0;
            const int32_t r = frame->m_sp - 1;
            const int32_t li = folded ? r : r - 1;
            if (li < 0)
                goto general;
            if (plainStore(o, li, r)) {
                ++pc;
                ZU_DISPATCH();
            }
            // A target read at its mark has that value between itself and the right operand.
            const int32_t ti = (o.op_idx & ZU_OPIDX_READNOW) ? li - 1 : li;
            if (run.NumberCompound(o, uint16_t(o.opcode), folded, r, ti)) {
                ++pc;
                ZU_DISPATCH();
            }
            ZU_NEXT_AFTER(run.Assign(o, uint16_t(o.opcode), folded, r, ti));
        }
    returnValue:
        // Outside try statements and return checks: the top is the run's value, a plain run's
        // taken straight into result (TakeTop fails before it writes).
        if (function && frame->m_sp > 0 && frame->m_returnPoint < 0 && frame->m_tries.empty()) {
            if (const int32_t rc = run.TakeTop(plain ? result : frame->m_returnValue); rc != 0) {
                outcome = run.TakeOutcome(rc);
                goto stepEnded;
            }
            frame->PopTo(0);
            run.returned = true;
            returnTaken = plain;
            goto loopEnd;
        }
        goto general;
    property:
        ZU_OPERAND_READY();
        if (const int32_t k = frame->m_sp - 1; k >= 0 && (cells[k].flags & ZU_REF_VALUE)) {
            const Zu_ExprOp& o = *opAt[pc];
            const Zu_ExprOp* const next = pc + 1 < opCount ? opAt[pc + 1] : nullptr;
            ZU_NEXT_AFTER(run.MemberStep(k, o.op_val.m_val.strVal, o.op_idx, next));
        }
        goto general;
    increment:
        if (frame->m_sp >= frame->m_capacity - 1)
            goto general;
        {
            const Zu_ExprOp& o = *opAt[pc];
            ZU_NEXT_AFTER(run.Increment(o, uint16_t(o.opcode)));
        }
    nextStep:
        ++pc;
        ZU_DISPATCH();
    closingBrace:
        if (frame->m_scopeRanges.empty()) {
            ++pc;
            ZU_DISPATCH();
        }
        goto general;
    targetMark:
        if (frame->m_sp > 0) {
            markTarget(cells[frame->m_sp - 1]);
            ++pc;
            ZU_DISPATCH();
        }
        goto general;

    general:
        if (frame->m_sp >= frame->m_capacity - 1) {
            if (!frame->Grow()) {
                run.status = ZU_E_STACKFULL;
                break;
            }
            values = frame->m_values;
            cells = frame->m_cells;
        }
        const Zu_ExprOp& op = *opAt[pc];
        const int code = uint16_t(op.opcode);
        outcome = STEP_NEXT;
        int32_t& sp = frame->m_sp;

        switch (groups[code >> 8]) {  // by the family (ZuExprOpFamily), its high byte
        case G_CLASSPASS:
            // The class pass runs the class declarations and the line marks only.
            if (code == ZUEXPR_RV_CLASS)
                goto statement;
            if (code == ZUEXPR_RV_LINEMARK)
                goto jump;
            ++pc;
            continue;

        // ---- operands ----
        case G_OPERAND: {
            if (code == ZUEXPR_OP_ARRAYATOM && sp > 0) {
                // A pattern's element (1) stays a target; a call's value (2) is loaded below;
                // any other element of a literal (3) is read where it stands.
                if (op.op_pos < 2) {
                    cells[sp - 1].flags |= ZU_REF_NOEVAL;
                } else if (op.op_pos == 3) {
                    if (outcome = run.ReadNow(sp - 1); outcome != STEP_NEXT)
                        break;
                }
            }
            if (int32_t rc = run.ResolveIfPending(); rc != 0) {
                run.status = rc;
                outcome = rc == 16 ? STEP_STOP : STEP_FAIL;
                break;
            }
            switch (code) {
            case ZUEXPR_OP_TRUE:
            case ZUEXPR_OP_FALSE:
                values[sp].AssignBoolean(code == ZUEXPR_OP_TRUE);
                frame->SetCell(sp++, ZU_REF_PLAIN, nullptr);
                break;
            case ZUEXPR_OP_NULL:
                values[sp].AssignNull();
                frame->SetCell(sp++, ZU_REF_PLAIN, nullptr);
                break;
            case ZUEXPR_OP_STRING:
            case ZUEXPR_OP_NUMBER:
                frame->Push(op.op_val, ZU_REF_PLAIN, nullptr);
                break;
            case ZUEXPR_OP_REGEXP:
                outcome = run.RegExpLiteral(op.op_val, pc);
                break;
            case ZUEXPR_OP_VAR: {
                Zu_Variant& slot = values[sp];
                Zu_RefCell& cell = cells[sp];
                // A name this operation found among the context's variables.
                if (pushCachedName(op, pc))
                    break;
                const Zu_XString& name = op.op_val.m_val.strVal;
                int r = -1;
                for (size_t i = frame->m_scopes.size(); i-- > 0 && r <= 0;) {
                    r = ZuResolveNameValue(context, frame->m_scopes[i], name, &slot, &cell);
                    if (r <= 0 && r != -2)
                        slot.Reset();
                }
                if (r <= 0 && r != -2 && function) {
                    // Names an eval added to this run's table, then the scopes the running
                    // function was made in, innermost first.
                    Zu_Variable* item = locals && locals->GetCount() > bodyLocalCount
                                            ? locals->Lookup(name)
                                            : nullptr;
                    Zu_OuterNameLookup outer(name);
                    // What the scopes give is kept unless a with scope's object has a say.
                    OuterCacheEntry* const outerCache = outerScope ? m_pOuterCache : nullptr;
                    bool keep = outerCache && !item;
                    for (Zu_ScriptScope* sc = function->GetScope(); sc && !item; sc = sc->GetOuter()) {
                        if (sc->IsWithScope()) [[unlikely]] {
                            keep = false;
                            r = ResolveInWithScope(context, sc, name, slot, cell);
                            if (r > 0 || r == -2)
                                break;
                            continue;
                        }
                        if (keep)
                            sc->MarkKept();
                        item = outer.In(*sc);
                    }
                    if (keep)
                        outerCache[pc] = OuterCacheEntry{outerScope, item, Zu_ScriptScope::ChainSerial()};
                    if (item) {
                        frame->PushRef(&item->m_value, ZU_REF_NAME | ZU_REF_VALUE, nullptr);
                        if (op.op_idx == 1)
                            cells[sp - 1].flags |= ZU_REF_NOEVAL;
                        break;
                    }
                }
                if (r <= 0 && r != -2 && thisObj && thisObj != context) {
                    r = ZuResolveNameValue(run.memberCaller ? run.memberCaller : context, thisObj,
                                           name, &slot, &cell);
                    if (r <= 0 && r != -2)
                        slot.Reset();
                }
                if (r <= 0 && r != -2) {
                    r = resolveOnContext(name, slot, cell, pc);
                    if (r <= 0 && r != -2)
                        slot.Reset();
                }
                if (r == -2) {
                    slot.Reset();
                    frame->SetCell(sp, 0, nullptr);
                    Zu_Variant text(name);
                    ZuReportScriptError(context, this, frame->m_line, ZU_E_UNDEFINED,
                                        TypeErrorKind(), text);
                    run.status = ZU_E_UNDEFINED;
                    outcome = STEP_FAIL;
                    break;
                }
                if (r <= 0) {
                    slot.AssignString(name);
                    frame->SetCell(sp, ZU_REF_NAME, nameHolder);
                }
                slot.SetAttribute(0);
                if (op.op_idx == 1)
                    cells[sp].flags |= ZU_REF_NOEVAL;
                ++sp;
                break;
            }
            case ZUEXPR_OP_LOCALVAR:
            case ZUEXPR_OP_BLOCKVAR: {
                const int32_t n = op.op_pos;
                if ((locals || code == ZUEXPR_OP_BLOCKVAR) && frame->m_scopes.empty()) [[likely]] {
                    // No with scope can hold the name: the slot itself.
                    Zu_Variant* target = nullptr;
                    if (code == ZUEXPR_OP_LOCALVAR) {
                        Zu_Variable* item = locals->GetAt(n);
                        target = item ? &item->m_value : nullptr;
                    } else if (n >= 0 && n < frame->m_blockCount) {
                        target = &frame->m_blockValues[n];
                    }
                    if (target) {
                        frame->PushRef(target,
                                       code == ZUEXPR_OP_LOCALVAR ? ZuLocalFlags(*target)
                                                                 : ZU_REF_NAME | ZU_REF_VALUE,
                                       nullptr);
                        break;
                    }
                }
                const Zu_XString& name = op.op_val.m_val.strVal;
                Zu_Variant& slot = values[sp];
                Zu_RefCell& cell = cells[sp];
                int r = -1;
                for (size_t i = frame->m_scopes.size(); i-- > 0 && r <= 0;) {
                    if (code == ZUEXPR_OP_BLOCKVAR && frame->m_scopeMarks[i] <= n)
                        continue;
                    r = ZuResolveNameValue(context, frame->m_scopes[i], name, &slot, &cell);
                    if (r <= 0)
                        slot.Reset();
                }
                if (r > 0) {
                    slot.SetAttribute(0);
                    ++sp;
                    break;
                }
                if (code == ZUEXPR_OP_BLOCKVAR) {
                    if (n < 0 || n >= frame->m_blockCount) {
                        run.status = ZU_E_NOTAVAILABLE;
                        outcome = STEP_LEAVE;
                        break;
                    }
                    frame->PushRef(&frame->m_blockValues[n], ZU_REF_NAME | ZU_REF_VALUE, nullptr);
                    break;
                }
                if (locals) {
                    Zu_Variable* item = n >= 0 && n < locals->GetCount() ? locals->GetAt(n)
                                                                        : nullptr;
                    if (!item) {
                        run.status = ZU_E_NOTAVAILABLE;
                        outcome = STEP_LEAVE;
                        break;
                    }
                    frame->PushRef(&item->m_value, ZuLocalFlags(item->m_value), nullptr);
                    break;
                }
                // Module level: locals live on the context.
                r = resolveOnContext(name, slot, cell, pc);
                if (r <= 0) {
                    slot.AssignString(name);
                    frame->SetCell(sp, ZU_REF_NAME, nameHolder);
                }
                slot.SetAttribute(0);
                ++sp;
                break;
            }
            case ZUEXPR_OP_FUNCCALL: {
                if (watch) {
                    run.status = ZU_E_SYNTAX;
                    outcome = STEP_LEAVE;
                    break;
                }
                if (op.op_pos < 0 || op.op_pos >= sp) {
                    run.status = ZU_E_NOTAVAILABLE;
                    outcome = STEP_LEAVE;
                    break;
                }
                values[sp].AssignInt32(op.op_pos);
                frame->SetCell(sp++, ZU_REF_CALL, nullptr);
                if (!(op.op_idx & 1))
                    break;
                int32_t low = sp - 1;
                int32_t rc = run.Invoke(&low, run.scratch);
                frame->PopTo(low);
                if (rc < 0 || rc == 16) {
                    run.status = rc;
                    outcome = rc == 16 ? STEP_STOP : STEP_FAIL;
                    break;
                }
                if (pc == opCount - 1 && moduleRun) {
                    // The last statement's call value is the run's result.
                    frame->PopTo(0);
                    values[0].SetValue(run.scratch);
                    frame->SetCell(0, ZU_REF_PLAIN, nullptr);
                    sp = 1;
                }
                if (op.op_idx & ZU_OPIDX_COMPLETION)
                    run.Complete(run.scratch);
                run.scratch.Reset();
                break;
            }
            case ZUEXPR_OP_PROPERTY: {
                if (sp < 1) {
                    run.status = ZU_E_NOTAVAILABLE;
                    outcome = STEP_LEAVE;
                    break;
                }
                const Zu_XString& name = op.op_val.m_val.strVal;
                if (!(cells[sp - 1].flags & ZU_REF_VALUE)) {
                    Zu_Variant text(name);
                    ZuReportScriptError(context, this, frame->m_line, ZU_E_UNRESOLVED,
                                        TypeErrorKind(), text);
                    run.status = ZU_E_UNRESOLVED;
                    outcome = STEP_FAIL;
                    break;
                }
                // The next operation, for a read its operator takes at once.
                outcome = run.MemberOf(sp - 1, name, op.op_idx, pc + 1 < opCount ? opAt[pc + 1] : nullptr);
                break;
            }
            case ZUEXPR_OP_ARRAYIDX: {
                const bool keyInOp = op.op_idx & 1;
                const bool deleteTarget = op.op_idx & 2;
                if ((op.op_idx & 4) && op.op_pos == 1) {
                    const Zu_XString& name = op.op_val.m_val.strVal;
                    Zu_Object* found = nameHolder;
                    for (size_t i = frame->m_scopes.size(); i-- > 0;) {
                        Zu_RefCell probe = {};
                        int r = ZuResolveNameValue(context, frame->m_scopes[i], name, &values[sp], &probe);
                        values[sp].Reset();
                        if (r > 0) {
                            found = frame->m_scopes[i];
                            break;
                        }
                    }
                    values[sp].AssignString(name);
                    frame->SetCell(sp++, ZU_REF_NOEVAL | 0x0001, found);
                    break;
                }
                if (sp < (keyInOp ? 1 : 2)) {
                    run.status = ZU_E_NOTAVAILABLE;
                    outcome = STEP_LEAVE;
                    break;
                }
                Zu_Variant key;
                if (keyInOp) {
                    key.SetValue(op.op_val);
                } else {
                    int32_t k = sp - 1;
                    if (!(cells[k].flags & ZU_REF_VALUE)) {
                        int32_t rc = run.ResolveTop(k);
                        if (rc < 0 || rc == 16) {
                            run.status = rc;
                            outcome = rc == 16 ? STEP_STOP : STEP_FAIL;
                            break;
                        }
                    }
                    key.SetValue(values[sp - 1]);
                    frame->PopTo(sp - 1);
                }
                const int32_t k = sp - 1;
                if (int32_t index; op.op_pos <= 1 && !deleteTarget &&
                                   (cells[k].flags & ZU_REF_VALUE) && ArrayIndexOf(key, index) &&
                                   run.ElementOf(k, index))
                    break;
                Zu_XString keyText = key.GetString();
                if (!(cells[k].flags & ZU_REF_VALUE)) {
                    Zu_Variant text(keyText);
                    ZuReportScriptError(context, this, frame->m_line, ZU_E_UNRESOLVED,
                                        TypeErrorKind(), text);
                    run.status = ZU_E_UNRESOLVED;
                    outcome = STEP_FAIL;
                    break;
                }
                if (op.op_pos > 1) {
                    // a[i, j]: the base is called with the indexes.
                    frame->Push(key, ZU_REF_VALUE, nullptr);
                    values[sp].AssignInt32(op.op_pos);
                    frame->SetCell(sp++, ZU_REF_CALL, nullptr);
                    break;
                }
                const Zu_Variant& base = values[k].Deref();
                Zu_Object* object = base.ToObject();
                if (base.GetType() == ZU_VT_OBJECT && ZuIsCollection(object)) {
                    if (deleteTarget) {
                        Zu_Variant text(keyText);
                        ZuReportScriptError(context, this, frame->m_line, ZU_E_NOTOBJECT,
                                            TypeErrorKind(), text);
                        run.status = ZU_E_NOTOBJECT;
                        outcome = STEP_FAIL;
                        break;
                    }
                    frame->Push(key, ZU_REF_VALUE, nullptr);
                    values[sp].AssignInt32(1);
                    frame->SetCell(sp++, ZU_REF_CALL, nullptr);
                    break;
                }
                if (base.GetType() == ZU_VT_ARRAY && object) {
                    Zu_VariantArrayObject* array = static_cast<Zu_VariantArrayObject*>(object);
                    int32_t i = key.ToInt32();
                    Zu_Variant* element = (i >= 0 && i < array->GetCount()) ? array->GetAt(i) : nullptr;
                    const bool inVariable = values[k].IsByRef();
                    if (!element) {
                        values[k].Reset();
                        frame->SetCell(k, ZU_REF_PLAIN, nullptr);
                    } else if (inVariable) {
                        values[k].SetReference(element);
                        frame->SetCell(k, ZU_REF_NAME | ZU_REF_VALUE, nullptr);
                    } else {
                        Zu_Variant copy(*element);
                        values[k].SetValue(copy);
                        values[k].SetAttribute(0);
                        frame->SetCell(k, ZU_REF_PLAIN, nullptr);
                    }
                    break;
                }
                if (base.GetType() == ZU_VT_OBJECT && object && deleteTarget) {
                    object->AddRef();
                    frame->ClearSlot(k);
                    values[k].AssignString(keyText);
                    frame->SetCell(k, ZU_REF_NOEVAL | 0x0001 | ZU_REF_OWNED, object);
                    break;
                }
                outcome = run.MemberOf(k, keyText, 0);
                break;
            }
            case ZUEXPR_OP_ARRAYATOM:
                values[sp].AssignBoolean(op.op_pos != 0);
                frame->SetCell(sp++, ZU_REF_ELEMENT | ZU_REF_NOEVAL, nullptr);
                break;
            case ZUEXPR_OP_ARRAY_NEW:
                values[sp].AssignInt32(op.op_idx);
                frame->SetCell(sp++, ZU_REF_ARRAYLIT, nullptr);
                break;
            case ZUEXPR_OP_THIS:
                if (!thisObj) {
                    run.status = ZU_E_NOTHIS;
                    outcome = STEP_LEAVE;
                    break;
                }
                run.PushThis();
                break;
            case ZUEXPR_OP_SUPER: {
                // super(...) in a constructor: the base constructor on the base part; otherwise
                // the base part, its members reached with this as holder.
                Zu_Object* part = thisObj && thisObj->IsInstanceOf(Zu_UserInstanceObject::_TypeCode())
                                      ? thisObj->GetSuperObject()
                                      : nullptr;
                if (!part) {
                    run.status = ZU_E_SUPEROUTSIDE;
                    outcome = STEP_LEAVE;
                    break;
                }
                Zu_XString self;
                thisObj->ConvToString(self);
                if (function && zu_nullstrcmp(static_cast<const char*>(self),
                                                static_cast<const char*>(function->GetFunctionName())) == 0) {
                    Zu_ClassObjectBase* baseClass = part->GetClassObjectBase();
                    Zu_JFunctionObject* ctor =
                        part->IsInstanceOf(Zu_UserInstanceObject::_TypeCode()) && baseClass &&
                                baseClass->IsInstanceOf(Zu_UserClassObject::_TypeCode())
                            ? static_cast<Zu_UserClassObject*>(baseClass)->GetConstructor()
                            : nullptr;
                    if (!ctor) {
                        run.status = part->IsInstanceOf(Zu_UserInstanceObject::_TypeCode())
                                         ? ZU_E_NOTCLASSORPROP
                                         : ZU_E_SUPEROUTSIDE;
                        outcome = STEP_LEAVE;
                        break;
                    }
                    values[sp].SetObjectValue(ctor, 0);
                    values[sp].SetAttribute(0);
                    frame->SetCell(sp++, ZU_REF_NAME | ZU_REF_VALUE, part);  // called with part as this
                } else {
                    values[sp].SetObjectValue(part, 0);
                    values[sp].SetAttribute(0);
                    frame->SetCell(sp++, ZU_REF_NOASSIGN | ZU_REF_VALUE, thisObj);
                }
                break;
            }
            case ZUEXPR_OP_ARGUMENTS: {
                Zu_Object* args = function ? function->GetArgumentsObject() : nullptr;
                if (args)
                    values[sp].SetObjectValue(args, 0);
                else
                    values[sp].Reset();
                frame->SetCell(sp++, args ? ZU_REF_NAME | ZU_REF_VALUE : ZU_REF_PLAIN, nameHolder);
                break;
            }
            case ZUEXPR_OP_PROP_NUM:
            case ZUEXPR_OP_PROP_STR:
            case ZUEXPR_OP_PROP_VAR:
            case ZUEXPR_OP_PROP_GET:
            case ZUEXPR_OP_PROP_SET:
                outcome = run.LiteralMember(op, code);
                break;
            case ZUEXPR_OP_OBJ_NEW: {
                if (op.op_idx == 0) {
                    if (!run.NewLiteral()) {
                        run.status = ZU_E_NOTAVAILABLE;
                        outcome = STEP_LEAVE;
                        break;
                    }
                }
                if (frame->m_literals.empty()) {
                    run.status = ZU_E_NOTAVAILABLE;
                    outcome = STEP_LEAVE;
                    break;
                }
                Zu_Object* object = frame->m_literals.back();
                frame->m_literals.pop_back();
                values[sp].SetObjectValue(object, 0);
                object->Release();  // the literal stack's reference
                frame->SetCell(sp++, ZU_REF_PLAIN, nullptr);
                break;
            }
            default:
                // The reserved operand codes.
                run.status = ZU_E_NOTAVAILABLE;
                outcome = STEP_LEAVE;
                break;
            }
            if (op.op_idx & ZU_OPIDX_READNOW) [[unlikely]] {
                if (outcome == STEP_NEXT && IsReadNowOperand(code))
                    outcome = run.ReadNow(sp - 1);  // a later operand may change what it refers to
            }
            break;
        }

        // ---- brackets ----
        case G_OPEN:
            break;
        case G_CLOSE:
            if (code != ZUEXPR_OP_POPBRACE) {
                run.status = ZU_E_NOTAVAILABLE;
                outcome = STEP_LEAVE;
                break;
            }
            // The closing brace of a with statement ends its scope.
            if (!frame->m_scopeRanges.empty() && frame->m_scopeRanges.back().second == pc)
                frame->LeaveScopesFor(pc + 1);
            break;

        // ---- conditional operator: its jumps did the work ----
        case G_CONDITIONAL:
            break;

        // ---- statements: jumps, stack and line marks ----
        case G_JUMP:
        jump:
            switch (code) {
            case ZUEXPR_RV_JUMP:
                if (op.op_pos <= pc)
                    Zu_CycleCollector::SafePoint();  // a loop's way back
                if (frame->m_tries.empty() && frame->m_scopeRanges.empty())
                    pc = op.op_pos - 1;
                else
                {
                    int32_t next = pc;  // pc itself stays out of memory
                    run.ExitTo(op.op_pos, next);
                    pc = next;
                }
                break;
            case ZUEXPR_RV_JUMPZ:
            case ZUEXPR_RV_JUMPNZ: {
                if (sp < 1) {
                    run.status = ZU_E_NOTAVAILABLE;
                    outcome = STEP_LEAVE;
                    break;
                }
                if (!(cells[sp - 1].flags & ZU_REF_VALUE)) {
                    if (int32_t rc = run.ResolveTop(sp - 1); rc != 0) {
                        run.status = rc;
                        outcome = rc == 16 ? STEP_STOP : STEP_FAIL;
                        break;
                    }
                    cells[sp - 1].flags = ZU_REF_PLAIN;
                }
                const bool truth = IsTrue(values[sp - 1]);
                if (truth == (code == ZUEXPR_RV_JUMPNZ)) {
                    if (op.op_pos <= pc)
                        Zu_CycleCollector::SafePoint();
                    pc = op.op_pos - 1;
                }
                int32_t drop = op.op_idx > 0 ? (op.op_idx > sp ? sp : op.op_idx) : 0;
                frame->PopTo(sp - drop);
                break;
            }
            case ZUEXPR_RV_STACKPOP: {
                if (sp < 1 || op.op_idx < 1) {
                    run.status = ZU_E_NOTAVAILABLE;
                    outcome = STEP_LEAVE;
                    break;
                }
                if (!(cells[sp - 1].flags & ZU_REF_VALUE)) {
                    if (int32_t rc = run.ResolveTop(sp - 1); rc != 0) {
                        run.status = rc;
                        outcome = rc == 16 ? STEP_STOP : STEP_FAIL;
                        break;
                    }
                }
                if (op.op_pos == 1)
                    run.Complete(values[sp - 1]);
                if (pc == opCount - 1 && moduleRun) {
                    // Last-value rule: the value stays, alone, at the bottom.
                    if (sp > 1) {
                        Zu_Variant last(values[sp - 1].Deref());
                        frame->PopTo(0);
                        values[0].SetValue(last);
                        frame->SetCell(0, ZU_REF_PLAIN, nullptr);
                        sp = 1;
                    }
                    break;
                }
                int32_t drop = op.op_idx > sp ? sp : op.op_idx;
                frame->PopTo(sp - drop);
                break;
            }
            case ZUEXPR_RV_MAKEDELAY:
                if (sp > 0)
                    cells[sp - 1].flags |= ZU_REF_NOEVAL;
                break;
            case ZUEXPR_RV_LINEMARK:
                if (Zu_ScriptDebugContext::GetDebugContext()) [[unlikely]] {
                    ZuDebugLineMark(this, watch, op.op_pos + 1);
                } else if (lowered) {
                    if (pc != lowering.plainAt && LoweredUnitAt(*m_pLowered, pc) >= 0 &&
                        frame->m_scopes.empty() && frame->m_scopeRanges.empty()) {
                        const int32_t next = RunLowered(pc, lowering);
                        if (lowering.returned) {
                            run.returned = true;
                            outcome = STEP_LEAVE;
                            break;
                        }
                        if (next != pc) {
                            pc = next - 1;
                            break;
                        }
                    }
                    lowering.plainAt = -1;
                }
                frame->m_line = op.op_pos + 1;
                break;
            default:
                run.status = ZU_E_NOTAVAILABLE;
                outcome = STEP_LEAVE;
                break;
            }
            break;

        case G_MARK:
            if (code == ZUEXPR_RV_SET_MARK && sp > 0) {
                markTarget(cells[sp - 1]);
                if (op.op_idx == 1)
                    outcome = run.PushTargetValue();
                break;
            }
            run.status = ZU_E_NOTAVAILABLE;
            outcome = STEP_LEAVE;
            break;

        // ---- operators on the top slots (prepared: R made a value unless NOEVAL) ----
        case G_OPERATOR: {
            if (int32_t next = pc + 1; IsFoldedNumberStep(op) && foldedNumber(op, next)) {
                pc = next - 1;
                break;
            }
            const bool folded = (op.op_idx & 2) != 0;
            if (code == ZUEXPR_OP_BNOT && folded) {
                // ~literal: a new slot.
                values[sp].AssignInt32(Var_BitOp(op.op_val, Zu_Variant::_ZuNullVariant, ZU_BITOP_NOT));
                frame->SetCell(sp++, ZU_REF_PLAIN, nullptr);
                break;
            }
            if (sp < 1) {
                run.status = ZU_E_NOTAVAILABLE;
                outcome = STEP_LEAVE;
                break;
            }
            if (code != ZUEXPR_OP_NEW && code != ZUEXPR_OP_TYPEOF &&
                !(cells[sp - 1].flags & (ZU_REF_VALUE | ZU_REF_NOEVAL))) {
                if (int32_t rc = run.ResolveTop(sp - 1); rc != 0) {
                    run.status = rc;
                    outcome = rc == 16 ? STEP_STOP : STEP_FAIL;
                    break;
                }
            }
            const int32_t r = sp - 1;            // R: right operand, or the only one
            const int32_t li = folded ? r : r - 1;  // L: left operand (folded: R itself)
            const int family = ZuExprOpFamily(code);
            const bool binary = family == 0x3300 || family == 0x3400 || family == 0x3600 ||
                                code == ZUEXPR_OP_XOR || code == ZUEXPR_OP_OR ||
                                code == ZUEXPR_OP_AND || code == ZUEXPR_OP_BAND ||
                                code == ZUEXPR_OP_BOR || code == ZUEXPR_OP_BXOR ||
                                code == ZUEXPR_OP_INSTANCEOF || code == ZUEXPR_OP_IN ||
                                code == ZUEXPR_OP_IS;
            if (binary && li < 0) {
                run.status = ZU_E_NOTAVAILABLE;
                outcome = STEP_LEAVE;
                break;
            }
            const Zu_Variant& right = folded ? op.op_val : values[r];

            if (family == 0x3300) {
                const Zu_Variant& a0 = values[li].Deref();
                const Zu_Variant& b0 = right.Deref();
                bool truth;
                if (a0.GetType() == ZU_VT_INT32 && b0.GetType() == ZU_VT_INT32) {
                    truth = NumberCompare(code, a0, b0);
                } else {
                    const bool strict = code == ZUEXPR_OP_EXEQ || code == ZUEXPR_OP_EXNTEQ;
                    const bool equality = strict || code == ZUEXPR_OP_EQ || code == ZUEXPR_OP_NTEQ;
                    int32_t st = 0;
                    if (strict) {
                        // No conversion: kinds and values as they are.
                    } else if (!equality) {
                        st = folded ? ToRelationalOperand(values[r])
                                    : ConvertOperands(&values[li], &values[r], ToRelationalOperand);
                    } else if (folded) {
                        st = ToPrimitiveOperand(values[r]);
                    } else if (!(a0.GetType() == ZU_VT_OBJECT && b0.GetType() == ZU_VT_OBJECT)) {
                        // Two objects are equal when they are one object.
                        st = ConvertOperands(&values[li], &values[r], ToPrimitiveOperand);
                    }
                    if (st != 0) {
                        run.status = st;
                        outcome = STEP_FAIL;
                        break;
                    }
                    const Zu_Variant& a = values[li].Deref();
                    const Zu_Variant& b = folded ? op.op_val.Deref() : values[r].Deref();
                    switch (code) {
                    case ZUEXPR_OP_GT: truth = a > b; break;
                    case ZUEXPR_OP_GTEQ: truth = a >= b; break;
                    case ZUEXPR_OP_LT: truth = a < b; break;
                    case ZUEXPR_OP_LTEQ: truth = a <= b; break;
                    case ZUEXPR_OP_NTEQ: truth = !(a == b); break;
                    case ZUEXPR_OP_EXEQ: truth = StrictEqual(a, b); break;
                    case ZUEXPR_OP_EXNTEQ: truth = !StrictEqual(a, b); break;
                    default: truth = a == b; break;
                    }
                }
                if (op.op_idx & 4) {
                    // Compare and jump: nothing pushed.
                    run.Finish(li, r);
                    if (!truth)
                        pc = op.op_pos - 1;
                    break;
                }
                values[li].AssignBoolean(truth);
                run.PlainCell(li);
                run.Finish(li + 1, r);
                break;
            }

            if (family == 0x3400) {
                // A value that is not used is not computed, unless an operand is an object,
                // whose conversion may run script code.
                const bool unused = (op.op_idx & 1) != 0;
                if (unused && !HoldsObject(values[li]) && (folded || !HoldsObject(values[r]))) {
                    run.Finish(li, r);
                    break;
                }
                Zu_Variant& left = values[li];
                // Two numbers need no operand conversion.
                if (!NumberArith(code, left.Deref(), right.Deref(), left)) {
                    const bool add = code == ZUEXPR_OP_ADD || code == ZUEXPR_OP_ADDSTR;
                    // Folded: the right operand is the operation's literal (R is the left one).
                    Zu_Variant* const rightSlot = folded ? nullptr : &values[r];
                    if (int32_t st = add ? ConvertOperands(&left, rightSlot, ToPrimitiveOperand)
                                         : ConvertOperands(&left, rightSlot, ToArithmeticOperand);
                        st != 0) {
                        run.status = st;
                        outcome = STEP_FAIL;
                        break;
                    }
                    const Zu_Variant& b = folded ? op.op_val : values[r];
                    int32_t st = 0;
                    switch (code) {
                    case ZUEXPR_OP_LSHIFT: Var_Shift(left, b, left, ZU_SHIFT_LEFT); break;
                    case ZUEXPR_OP_RSHIFT: Var_Shift(left, b, left, ZU_SHIFT_RIGHT); break;
                    case ZUEXPR_OP_ZRSHIFT: Var_Shift(left, b, left, ZU_SHIFT_URIGHT); break;
                    case ZUEXPR_OP_MIN: Var_Sub(left, b, left); break;
                    case ZUEXPR_OP_MUL: Var_Mul(left, b, left); break;
                    case ZUEXPR_OP_DIV: Var_Div(left, b, left); break;
                    case ZUEXPR_OP_MOD: Var_Mod(left, b, left); break;
                    default: st = Var_Add(left, b, left); break;
                    }
                    if (st != 0) {
                        // A text that cannot be made whole (size limit, memory).
                        ZuReportScriptErrorV(context, this, frame->m_line, st, KindText(2));
                        run.status = st;
                        outcome = STEP_FAIL;
                        break;
                    }
                }
                if (unused) {
                    run.Finish(li, r);
                    break;
                }
                run.PlainCell(li);
                run.Finish(li + 1, r);
                break;
            }

            if (family == 0x3500) {
                short kind = code == ZUEXPR_OP_BAND ? ZU_BITOP_AND
                             : code == ZUEXPR_OP_BOR ? ZU_BITOP_OR
                             : code == ZUEXPR_OP_BXOR ? ZU_BITOP_XOR : ZU_BITOP_NOT;
                if (int32_t x, y; kind != ZU_BITOP_NOT && Int32Operand(values[li], x) &&
                                  Int32Operand(right, y)) {
                    // Two numbers in the INT32 range need no operand conversion.
                    values[li].AssignInt32(kind == ZU_BITOP_AND ? x & y
                                           : kind == ZU_BITOP_OR ? x | y : x ^ y);
                    run.PlainCell(li);
                    run.Finish(li + 1, r);
                    break;
                }
                if (int32_t st = kind == ZU_BITOP_NOT || folded
                                     ? ToArithmeticOperand(values[r])
                                     : ConvertOperands(&values[li], &values[r], ToArithmeticOperand);
                    st != 0) {
                    run.status = st;
                    outcome = STEP_FAIL;
                    break;
                }
                if (kind == ZU_BITOP_NOT) {
                    values[r].AssignInt32(Var_BitOp(values[r], Zu_Variant::_ZuNullVariant, kind));
                    run.PlainCell(r);
                    break;
                }
                const int32_t bits = Var_BitOp(values[li], folded ? op.op_val : values[r], kind);
                values[li].AssignInt32(bits);
                run.PlainCell(li);
                run.Finish(li + 1, r);
                break;
            }

            if (family == 0x3600) {
                if (plainStore(op, li, r))
                    break;
                // A target read at its mark has that value between itself and the right operand.
                outcome = run.Assign(op, code, folded, r, (op.op_idx & ZU_OPIDX_READNOW) ? li - 1 : li);
                break;
            }

            if (family == 0x3200) {
                if (code == ZUEXPR_OP_NOT) {
                    values[r].AssignBoolean(!IsTrue(values[r]));
                    run.PlainCell(r);
                    break;
                }
                if (code == ZUEXPR_OP_XOR) {
                    values[li].AssignBoolean(IsTrue(values[li]) != IsTrue(values[r]));
                } else {
                    // The jumps before R did the short circuit: R is the value.
                    TakeValue(values[li], values[r]);
                }
                run.PlainCell(li);
                run.Finish(li + 1, r);
                break;
            }

            // family 0x3900
            switch (code) {
            case ZUEXPR_OP_TYPEOF: {
                int32_t k = r;
                if (!(cells[k].flags & (ZU_REF_VALUE | ZU_REF_NOEVAL))) {
                    int32_t low = k;
                    Zu_Variant name(values[k]);
                    int32_t rc = ZuInvokeScriptCall(this, context, thisObj, function, values,
                                                    cells, &low, run.scratch, frame->m_line);
                    frame->PopTo(low);
                    if (rc == ZU_E_UNRESOLVED) {
                        // Not an error: the host is told to forget the report of the lookup.
                        Zu_Variant zero{int32_t(0)};
                        context->OnScriptErrorV(0, GetName(), frame->m_line, KindText(0), zero);
                        run.scratch.Reset();
                    } else if (rc < 0 || rc == 16) {
                        run.status = rc;
                        outcome = rc == 16 ? STEP_STOP : STEP_FAIL;
                        break;
                    }
                    k = low;
                    values[k].AssignString(TypeofText(run.scratch));
                    run.scratch.Reset();
                } else {
                    values[k].AssignString(TypeofText(values[k]));
                }
                run.PlainCell(k);
                sp = k + 1;
                break;
            }
            case ZUEXPR_OP_VOID:
                values[r].Reset();
                run.PlainCell(r);
                break;
            case ZUEXPR_OP_INSTANCEOF:
            case ZUEXPR_OP_IN:
            case ZUEXPR_OP_IS: {
                bool truth;
                if (code == ZUEXPR_OP_INSTANCEOF) {
                    truth = InstanceOf(values[li], values[r]);
                } else if (code == ZUEXPR_OP_IS) {
                    truth = IsOperator(values[li], values[r], cells[r].flags);
                } else {
                    truth = false;
                    if (HoldsObject(values[r])) {
                        Zu_XString name;
                        values[li].Deref().ToString(name);
                        Zu_Variant probe;
                        Zu_Object::_InvokeFuncInfo row;
                        row.prop = nullptr;
                        truth = values[r].Deref().ToObject()->GetObjectByName(
                                    name, &probe, row, ZU_RELATION_OUTSIDE) > 0;
                    }
                }
                values[li].AssignBoolean(truth);
                run.PlainCell(li);
                run.Finish(li + 1, r);
                break;
            }
            case ZUEXPR_OP_DELETE: {
                bool truth = false;
                Zu_Object* holder = cells[r].holder;
                if (holder && (cells[r].flags & ZU_REF_NOEVAL) &&
                    values[r].GetType() == ZU_VT_STRING) {
                    Zu_XString name = values[r].m_val.strVal;
                    Zu_Variant found;
                    Zu_RefCell cell = {};
                    int res = ZuResolveNameValue(context, holder, name, &found, &cell);
                    if ((res == 1 || res == 3 || res == 0x101 || res == 0x103) &&
                        !(cell.flags & ZU_REF_READONLY) &&
                        !(found.Deref().GetAttribute() & ZU_ATTR_DONTDELETE)) {
                        // Only the object's own member goes; an inherited one counts as done.
                        Zu_Object* owner = cell.holder;
                        found.Reset();
                        int32_t d = owner == holder || res >= 0x101 ? holder->DelVariable(name) : 0;
                        truth = d == 0 || d == ZU_E_NOMEMBER;
                    }
                }
                frame->ClearSlot(r);
                values[r].AssignBoolean(truth);
                frame->SetCell(r, ZU_REF_PLAIN, nullptr);
                break;
            }
            case ZUEXPR_OP_NEW:
                outcome = run.Construct(r);
                break;
            default:
                run.status = ZU_E_SYNTAX;
                outcome = STEP_LEAVE;
                break;
            }
            break;
        }

        // ---- unary sign ----
        case G_SIGN: {
            if (sp < 1) {
                run.status = ZU_E_NOTAVAILABLE;
                outcome = STEP_LEAVE;
                break;
            }
            if (!(cells[sp - 1].flags & (ZU_REF_VALUE | ZU_REF_NOEVAL))) {
                if (int32_t rc = run.ResolveTop(sp - 1); rc != 0) {
                    run.status = rc;
                    outcome = rc == 16 ? STEP_STOP : STEP_FAIL;
                    break;
                }
            }
            const int32_t k = sp - 1;
            if (values[k].Deref().GetType() == ZU_VT_OBJECT) {
                // Even when the value is not used: the conversion may run script code.
                if (int32_t st = ToArithmeticOperand(values[k]); st != 0) {
                    run.status = st;
                    outcome = STEP_FAIL;
                    break;
                }
            }
            if (op.op_idx & 1) {
                frame->PopTo(k);
                break;
            }
            const Zu_Variant& operand = values[k].Deref();
            if (code == ZUEXPR_OP_SINNEG && operand.GetType() == ZU_VT_INT32 &&
                operand.m_val.intVal != 0 && operand.m_val.intVal != INT32_MIN) {
                values[k].AssignInt32(-operand.m_val.intVal);  // exact; -0 and 2^31 need a DOUBLE
            } else {
                double d = operand.ToDouble();
                values[k].AssignDouble(code == ZUEXPR_OP_SINNEG ? -d : d);
            }
            run.PlainCell(k);
            break;
        }

        // ---- increment and decrement ----
        case G_INCREMENT:
            outcome = run.Increment(op, code);
            break;

        // ---- statements ----
        case G_STATEMENT:
        statement:
            if (code == ZUEXPR_RV_RETURN && op.op_idx == 1 && sp > 0 && function && !watch &&
                frame->m_returnPoint < 0 && frame->m_tries.empty() &&
                (cells[sp - 1].flags & (ZU_REF_VALUE | ZU_REF_NOEVAL))) {
                // The return of a number outside try statements: its bits end the run.
                const Zu_Variant& value = values[sp - 1].Deref();
                if (const uint8_t type = value.m_type;
                    type == ZU_VT_INT32 || type == ZU_VT_DOUBLE || type == ZU_VT_BOOLEAN) {
                    Zu_Variant& returned = frame->m_returnValue;
                    const uint64_t raw = value.m_val.raw;
                    returned.Reset();
                    returned.m_type = type;
                    returned.m_val.raw = raw;
                    frame->PopTo(0);
                    run.returned = true;
                    outcome = STEP_LEAVE;
                    break;
                }
            }
            if (watch) {
                run.status = ZU_E_SYNTAX;
                outcome = STEP_LEAVE;
                break;
            }
            {
                int32_t next = pc;  // pc itself stays out of memory
                outcome = run.Statement(op, code, next);
                pc = next;
                mode = run.mode;  // the class pass enters and leaves class bodies
                groups = LoopGroupsFor(mode);
                steps = mode == ZUEXPR_EXEC_NORMAL ? kFastSteps : kGeneralSteps;
            }
            if (outcome == STEP_NEXT && run.returned)
                outcome = STEP_LEAVE;  // a return ended the run
            break;

        case G_OTHER:
            // Operators and the other statements are not in this engine yet; watch runs refuse
            // every statement outside the jump family.
            run.status = watch && ZuExprOpClass(code) == ZU_EXPR_CLASS_STATEMENT ? ZU_E_SYNTAX
                                                                              : ZU_E_NOTAVAILABLE;
            outcome = STEP_LEAVE;
            break;
        default:
            __builtin_unreachable();  // every group has its case
        }

        if (outcome == STEP_NEXT) {
            ++pc;
            ZU_DISPATCH();
        }
        goto stepEnded;
    }
    goto loopEnd;
stepEnded:
    // An operation that did not go on.
    if (outcome == STEP_FAIL) {
        // A try statement whose catch part is running, without a finally part, passes the
        // error on to the enclosing one.
        auto& tries = frame->m_tries;
        while (!tries.empty() && tries.back().catchPos <= 0 && tries.back().finallyPos <= 0)
            tries.pop_back();
    }
    if (outcome == STEP_FAIL && !frame->m_tries.empty()) {
        const Zu_TryRecord& t = frame->m_tries.back();
        int32_t target = t.catchPos > 0 ? t.catchPos : t.finallyPos;
        if (target > 0) {
            // The catch or finally part takes over; the error is what the hooks recorded.
            frame->PopTo(0);
            frame->m_returnTry = -1;
            frame->m_exitJump = -1;
            frame->LeaveScopesFor(target);
            run.status = 0;
            pc = target;
            ZU_DISPATCH();
        }
    }
    if (outcome == STEP_STOP)
        result.SetValue(run.scratch);
loopEnd:
#undef ZU_NEXT_AFTER
#undef ZU_OPERATOR_READY
#undef ZU_OPERAND_READY
#undef ZU_RESOLVE_PENDING
#undef ZU_DISPATCH

    if (run.returned && run.status == 0) {
        if (!returnTaken && !MoveValue(result, frame->m_returnValue))
            result.SetValue(frame->m_returnValue);
        result.SetAttribute(0);
    } else if (run.status == 0) {
        if (run.completed)
            result.SetValue(run.completion);
        else if (moduleRun && frame->m_sp > 0)
            result.SetValue(values[0].Deref());
        else
            result.Reset();
    }
    // A script conversion that failed where no operation took its status fails the run; it
    // ends with the run in any case.
    if (ZuHasConversionFailure()) {
        const int32_t pending = ZuTakeConversionFailure();
        if (run.status == 0) {
            run.status = pending;
            result.Reset();
        }
    }
    run.scratch.Reset();
    ZuExecFrameRelease(frame);
    endActivation();
    return run.status;
}
