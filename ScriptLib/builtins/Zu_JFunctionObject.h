// Zu_JFunctionObject: the script function value: a compiled script body, a bound native method
// or static function, or a getter, setter or getter-and-setter accessor. Bodies compile on their
// first call and run by re-entering the interpreter.
#pragma once

#include <cstdint>

#include "ScriptLib/builtins/Zu_JObjectObject.h"
#include "ScriptLib/run/Zu_ScriptModule.h"
#include "ScriptLib/run/Zu_ScriptScope.h"
#include "foundation/Zu_XStrArrayBase.h"
#include "foundation/Zu_XString.h"
#include "object/Zu_ObjectMap.h"
#include "object/Zu_ObjectPtr.h"
#include "platform/Zu_Platform.h"
#include "value/Zu_Variant.h"

// A native static function: this object (may be null), arguments, count, result.
typedef int32_t (*ZuStaticFunction)(Zu_Object* self, const Zu_Variant* args, int count,
                                    Zu_Variant& result);

// Row of a static-function table (String.fromCharCode, Date.parse, Date.UTC).
struct _MAP_OBJSTATIC_INFO {
    uint32_t kind;        // ZU_MAP_KIND_STATIC
    const char* name;
    ZuStaticFunction function;
    uint32_t argCount;    // reported as the bound function's length
    const char* usage;
};
constexpr uint32_t ZU_MAP_KIND_STATIC = 21;

// Invariants: kinds 1 and 2 hold a bound row and no bodies; kind 4 holds only the setter body;
// the body modules' parent link is this object (cleared by OnDestroy, which breaks the cycle
// through the modules' operation lists). Parent, enclosing function, caller and arguments object
// are plain links owned elsewhere. One function object is not run by two threads at once.
class ZU_API Zu_JFunctionObject : public Zu_JObjectObject {
public:
    Zu_JFunctionObject() noexcept;
    ~Zu_JFunctionObject() override;
    Zu_JFunctionObject(const Zu_JFunctionObject&) = delete;
    Zu_JFunctionObject& operator=(const Zu_JFunctionObject&) = delete;

    // The function object that object is (type test by code), else null.
    static Zu_JFunctionObject* AsJFunctionObject(const Zu_Object* object) noexcept;

    // ---- identity and conversions ----
    const char* GetTypeName() const override;
    int IsInstanceOf(ZuTypeCode typeCode) const override;
    int IsInstanceOf(const char* typeName) const override;
    // Copies kind, name, bodies, parameter lists, local tables, bound entry and the links from
    // another function object; nothing for any other source. Members are not copied.
    void FromObject(const Zu_Object* source) override;
    int ConvToValue(Zu_Variant& out) const override;   // the object itself, 1
    int ConvToNumber(Zu_Variant& out) const override;  // NaN, 1
    int ConvToString(Zu_XString& out) const override;
    // "arguments" outside a call is not found (-1); otherwise as a script object.
    int GetObjectByName(const Zu_XString& name, Zu_Variant* holder, _InvokeFuncInfo& info,
                        ZU_OBJECT_RELATION relation) const override;
    Zu_Object* GetParentObject() const override { return m_pParent; }
    void SetParentObject(const Zu_Object* parent) override
    {
        m_pParent = const_cast<Zu_Object*>(parent);
    }
    // Tears down both bodies (OnDestroy, parent link, release) and the local tables, then the
    // script object's members and prototype link. Parameter lists stay until destruction.
    void OnDestroy() override;

    ZU_DECLARE_OBJECT_MAP()

    // ---- calls ----
    int GetFunctionKind() const override { return m_nKind; }
    using Zu_JObjectObject::CallMethod;
    // Calls the function: kind 1 the bound method on thisObject (0x85000102 without one), kind 2
    // the static function, other kinds the main body (compiled on first use; a compile failure
    // is reported to context and returned). A function without a main body gives EMPTY and 0.
    int32_t CallMethod(Zu_Object* context, Zu_Object* thisObject, Zu_Object* caller,
                       const Zu_Variant* args, int count, Zu_Variant& result) override;
    // CallMethod for a caller that holds a reference to this function until the call returns.
    // moveArgs: args are the caller's temporaries, dropped when the call returns; a plain run
    // of the body may move them into its parameters (see ExecuteMovingArguments).
    template <bool moveArgs = false>
    inline int32_t CallHeld(Zu_Object* context, Zu_Object* thisObject, Zu_Object* caller,
                            const Zu_Variant* args, int count, Zu_Variant& result);
    // Calls the setter body (kinds 4 and 5; 0x85000114 otherwise).
    int32_t CallMethod2(Zu_Object* context, Zu_Object* thisObject, Zu_Object* caller,
                        const Zu_Variant* args, int count, Zu_Variant& result) override;
    // The `new` operation on this function; held and moveArgs as for CallHeld. heldThis, when
    // given, is where the caller marks a this that the run need not count: it names the fresh
    // object, which this call holds, while the constructor runs.
    int32_t ConstructObject(Zu_Object* context, Zu_Object* thisObject, Zu_Object* caller,
                            const Zu_Variant* args, int count, Zu_Variant& result,
                            bool held = false, Zu_Object** heldThis = nullptr,
                            bool moveArgs = false);

    // ---- set-up ----
    // Kind 1 (method row) or 2 (static row): bodies released, name := the row's name. 0, or
    // ZU_E_NOTAVAILABLE for a null row.
    int32_t BindNativeMethod(const _MAP_OBJMETHOD_INFO* row);
    int32_t BindStaticFunction(const _MAP_OBJSTATIC_INFO* row);
    // which 1: the main locals rebuilt, one EMPTY member per local name of the main body; which
    // 2: the same for the setter body; other values do nothing.
    void MakeExecutionContext(int which);

    // A function value made from the compiled template tmpl: a copy whose parent link is
    // parent and whose names see scope (null at module level), with its execution contexts
    // made, a new "prototype" holding copies of Object.prototype's members and "constructor"
    // the new function, and its prototype link from global's "Function". Returned with one
    // reference for the caller; null with ZU_E_NOTAVAILABLE when global or its "Function" or
    // "Object" constructor is missing or memory runs out.
    static Zu_JFunctionObject* Instantiate(const Zu_JFunctionObject& tmpl, Zu_Object* global,
                                           Zu_Object* parent, Zu_ScriptScope* scope,
                                           int32_t& status);

    // ---- fields (the compiler and the interpreter fill them) ----
    void SetFunctionKind(int kind) noexcept { m_nKind = kind; }
    const Zu_XString& GetFunctionName() const noexcept { return m_strName; }
    void SetFunctionName(const Zu_XString& name) { m_strName = name; }
    Zu_ScriptModule* GetMainBody() const noexcept { return m_pMainBody; }
    Zu_ScriptModule* GetSetterBody() const noexcept { return m_pSetterBody; }
    // Takes one reference to body (null releases); the body's parent link becomes this object.
    void SetMainBody(Zu_ScriptModule* body);
    void SetSetterBody(Zu_ScriptModule* body);
    Zu_XStrArrayBase& GetMainParams() noexcept { return m_mainParams; }
    const Zu_XStrArrayBase& GetMainParams() const noexcept { return m_mainParams; }
    Zu_XStrArrayBase& GetSetterParams() noexcept { return m_setterParams; }
    const Zu_XStrArrayBase& GetSetterParams() const noexcept { return m_setterParams; }
    // The local tables of the outermost running activation (null until MakeExecutionContext).
    Zu_ScriptScope* GetMainLocals() const noexcept { return m_pMainLocals; }
    Zu_ScriptScope* GetSetterLocals() const noexcept { return m_pSetterLocals; }
    // The slot holding the current table of a body, exchanged by a recursive activation.
    Zu_ScriptScope*& LocalsSlot(bool setter) noexcept
    {
        return setter ? m_pSetterLocals : m_pMainLocals;
    }
    // The scope this function was made in (the locals of the activation that made it), whose
    // names its bodies see; null for a function made at module level. One reference.
    Zu_ScriptScope* GetScope() const noexcept { return m_pScope; }
    void SetScope(Zu_ScriptScope* scope) noexcept;
    // Spare tables for recursive activations: taken (null when there is none) and given back
    // (kept when no function made during the activation holds it, values emptied).
    Zu_ScriptScope* TakeSpareScope() noexcept
    {
        Zu_ScriptScope* spare = m_pSpare;
        if (spare) {
            m_pSpare = spare->m_nextSpare;
            spare->m_nextSpare = nullptr;
        }
        return spare;
    }
    void GiveSpareScope(Zu_ScriptScope* scope) noexcept
    {
        if (!scope)
            return;
        if (scope->GetRefCount() != 1) {
            scope->Release();  // a function made during the activation keeps it
            return;
        }
        scope->ClearValues();
        scope->SetOuter(nullptr);
        scope->m_nextSpare = m_pSpare;
        m_pSpare = scope;
    }
    // The script object's references, the scopes and the pending prototype source (what
    // OnDestroy drops; bodies are modules, which the collector does not trace).
    void TraceReferences(Zu_ReferenceTracer& tracer) const override;

protected:
    // A function value's "prototype" object, made when a member is first used.
    void MakePendingMembers() override;

public:
    // Moves the main body, parameters and locals into the setter fields (a setter definition).
    void MoveMainToSetter();
    // Takes other's setter fields (merge of a getter with a new setter) or main fields (merge of
    // a setter with a new getter) into this object's empty ones; kind becomes 5.
    void MergeAccessor(Zu_JFunctionObject& other);
    const void* GetBoundEntry() const noexcept { return m_pBound; }
    Zu_JFunctionObject* GetEnclosingFunction() const noexcept { return m_pEnclosing; }
    void SetEnclosingFunction(Zu_JFunctionObject* function) noexcept { m_pEnclosing = function; }
    int32_t GetRunningMark() const noexcept { return m_nRunning; }
    void SetRunningMark(int32_t mark) noexcept { m_nRunning = mark; }
    // Set on the members, constructors and static functions of script classes, whose parent is
    // their class part or class object.
    bool IsClassCode() const noexcept { return m_classCode; }
    void SetClassCode(bool classCode) noexcept { m_classCode = classCode; }
    Zu_Object* GetCaller() const noexcept { return m_pCaller; }
    // The arguments object of the current call, made on first use (null outside a call or
    // without memory); it is detached from the call when the call ends.
    Zu_Object* GetArgumentsObject() noexcept;
    // A call's arguments as the activation records them, kept in the activation's own frame
    // while it runs; count < 0 outside a call.
    struct CallArguments {
        Zu_Variant* values;
        int32_t count;
        Zu_Object* object;        // one reference once made
        Zu_ScriptScope* params;   // the run's locals: slots 0..bound-1 are the parameters
        int32_t bound;
        CallArguments* outer;     // the call it nests in (set by EnterCall)
    };
    // call (the activation's record, alive until LeaveCall) becomes the current call; the
    // outer call's stays linked from it.
    void EnterCall(CallArguments& call) noexcept
    {
        call.outer = m_pArguments;
        m_pArguments = &call;
    }
    // Ends the current call (an arguments object made for it is detached and released) and
    // makes the outer call current again.
    void LeaveCall(CallArguments& call) noexcept
    {
        if (call.object) [[unlikely]]
            DetachArguments();
        m_pArguments = call.outer;
    }
    // The running call's arguments (count < 0 outside a call).
    const CallArguments& GetCallArguments() const noexcept
    {
        return m_pArguments ? *m_pArguments : kNoCall;
    }

    // ---- script members ----
    int32_t prop_length(Zu_Variant& out);
    int32_t prop_caller(Zu_Variant& out);
    int32_t prop_arguments(Zu_Variant& out);
    int32_t prop_ignore(const Zu_Variant& value);  // writes are accepted and ignored
    int32_t method_apply(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_call(const Zu_Variant* args, int count, Zu_Variant& result);

    // Source path and lines named in compile-failure reports without a parse-error object.
    static constexpr const char* kReportPath = "ScriptLib/Zu_JFunctionObject";
    static constexpr int32_t kMainReportLine = 190;
    static constexpr int32_t kSetterReportLine = 243;

private:
    // Compiles body when it is not yet compiled; a failure is reported to context (reportLine
    // when the thread's last error holds no parse error) and returned. compiled := 1 when this
    // call compiled it.
    static int32_t CompileBody(Zu_Object* context, Zu_ScriptModule* body, int32_t reportLine,
                               int& compiled);
    // Runs body with the caller field set around the call; held: the caller keeps a reference
    // to this function until the call returns; moveArgs as for CallHeld.
    template <bool moveArgs>
    inline int32_t RunBody(Zu_ScriptModule* body, Zu_Object* context, Zu_Object* thisObject,
                           Zu_Object* caller, const Zu_Variant* args, int count,
                           Zu_Variant& result, bool held);
    // CallHeld past its common case (a script function whose main body is compiled).
    int32_t CallHeldGeneral(Zu_Object* context, Zu_Object* thisObject, Zu_Object* caller,
                            const Zu_Variant* args, int count, Zu_Variant& result);
    // CallMethod and CallHeld.
    template <bool moveArgs>
    inline int32_t Call(Zu_Object* context, Zu_Object* thisObject, Zu_Object* caller,
                        const Zu_Variant* args, int count, Zu_Variant& result, bool held);
    // One body of a call: EMPTY when there is none, else compiled on first use (its execution
    // context made by MakeExecutionContext(contextKind)) and run.
    template <bool moveArgs>
    inline int32_t CallBody(Zu_ScriptModule* body, int32_t reportLine, bool hasLocals,
                            int contextKind, Zu_Object* context, Zu_Object* thisObject,
                            Zu_Object* caller, const Zu_Variant* args, int count,
                            Zu_Variant& result, bool held);
    // this of apply and call from a value: its object, a primitive boxed by the global "Object".
    Zu_ObjectPtr ThisFromValue(Zu_Object* base, const Zu_Variant& value);
    void ReleaseBodies() noexcept;
    // Drops the function's reference to a body it no longer uses: kept on the retired list
    // while the function runs (a run does not count its body), released otherwise.
    void RetireBody(Zu_ScriptModule* body) noexcept;
    void ReleaseRetiredBodies() noexcept;
    // The current call's arguments object detached from the call and released.
    void DetachArguments() noexcept;

    int32_t m_nKind;
    Zu_XString m_strName;
    Zu_ScriptModule* m_pMainBody;         // one reference
    Zu_XStrArrayBase m_mainParams;
    Zu_ScriptScope* m_pMainLocals;        // one reference
    Zu_ScriptModule* m_pSetterBody;       // one reference
    Zu_XStrArrayBase m_setterParams;
    Zu_ScriptScope* m_pSetterLocals;      // one reference
    const void* m_pBound;                 // static row (kinds 1 and 2)
    Zu_Object* m_pParent;                 // not counted
    Zu_JFunctionObject* m_pEnclosing;     // not counted
    int32_t m_nRunning;
    Zu_Object* m_pCaller;                 // not counted; set during a call
    CallArguments* m_pArguments;          // the running call's (null outside a call)
    static const CallArguments kNoCall;
    Zu_ScriptScope* m_pScope;             // one reference
    Zu_ScriptScope* m_pSpare;             // spare tables, one reference each
    Zu_ScriptModule* m_pRetired = nullptr;  // bodies replaced during a run, one reference each
    Zu_JObjectObject* m_pPendingObjectProto = nullptr;  // one reference while members are pending
    bool m_classCode = false;
};

template <bool moveArgs>
inline int32_t Zu_JFunctionObject::RunBody(Zu_ScriptModule* body, Zu_Object* context,
                                           Zu_Object* thisObject, Zu_Object* caller,
                                           const Zu_Variant* args, int count,
                                           Zu_Variant& result, bool held)
{
    // The body may drop the last outside reference to this (unless the caller holds one). The
    // body itself is held by this function: a body replaced while the function runs waits on
    // the retired list until the outermost run ends.
    if (!held)
        AddRef();
    // A nested call of this function gives the outer call's caller back when it returns.
    Zu_Object* const outerCaller = m_pCaller;
    m_pCaller = caller;
    int32_t status;
    if constexpr (moveArgs)
        status = body->ExecuteMovingArguments(context, thisObject, this,
                                              const_cast<Zu_Variant*>(args), count, result);
    else
        status = body->ExecuteScript(context, thisObject, this, args, count, result,
                                     ZUEXPR_EXEC_NORMAL);
    m_pCaller = outerCaller;
    if (m_pRetired && m_nRunning == 0) [[unlikely]]
        ReleaseRetiredBodies();
    if (!held)
        Release();
    return status;
}

template <bool moveArgs>
inline int32_t Zu_JFunctionObject::CallHeld(Zu_Object* context, Zu_Object* thisObject,
                                            Zu_Object* caller, const Zu_Variant* args, int count,
                                            Zu_Variant& result)
{
    // A script function whose main body is compiled and has its locals runs it at once.
    if (m_nKind != ZU_JFUNC_NATIVE_METHOD && m_nKind != ZU_JFUNC_NATIVE_STATIC && m_pMainLocals &&
        m_pMainBody && m_pMainBody->IsParsed()) [[likely]] {
        if (!args || count <= 0) {
            args = nullptr;
            count = 0;
        }
        return RunBody<moveArgs>(m_pMainBody, context, thisObject ? thisObject : m_pParent,
                                 caller, args, count, result, true);
    }
    return CallHeldGeneral(context, thisObject, caller, args, count, result);
}

// Registers function under its name in module's local-name table: a getter meeting a setter of
// the same name (or the reverse) merges into the existing object (kind 5); otherwise the slot's
// value becomes function with attribute attr. The slot, or -1.
ZU_API int32_t DeclareLocalFunction(Zu_ScriptModule& module, Zu_JFunctionObject* function,
                                    uint8_t attr);

// The code dump's view of a ZUEXPR_RV_FUNCTION record (op_pos 3: the setter body).
ZU_API bool ZuFunctionDumpResolver(const Zu_ExprOp& op, Zu_ExprDumpFunction& info);
