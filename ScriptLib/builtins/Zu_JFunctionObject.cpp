// Zu_JFunctionObject: kinds, calls (compile on first call, native bindings, setters), `new`,
// apply and call, copies, text form and the class's member maps.
#include "ScriptLib/builtins/Zu_JFunctionObject.h"

#include "ScriptLib/builtins/Zu_JArgumentsObject.h"

#include <cstdio>
#include <limits>
#include <typeinfo>

#include "ScriptLib/compile/Zu_CompileInternal.h"
#include "ScriptLib/builtins/Zu_JGlobalObject.h"
#include "ScriptLib/run/Zu_ParseErrorObject.h"
#include "foundation/Zu_Status.h"
#include "foundation/Zu_StrUtil.h"
#include "object/Zu_LastError.h"
#include "object/Zu_ObjectPtr.h"
#include "value/Zu_VariantArray.h"

namespace {

// Parse codes whose report carries the offending text as a second value.
bool ReportsText(int32_t code) noexcept
{
    return code == ZU_E_PARSETEXT || code == ZU_E_UNDEFINED || code == ZU_E_NOTOBJECT ||
           code == ZU_E_UNRESOLVED || code == ZU_E_REDECLARED;
}

const Zu_XString& TypeErrorText()
{
    // Built on first use and shared afterwards, so callers must not keep it past program exit.
    static const Zu_XString s_text("TypeError");
    return s_text;
}

// A fresh scope with one EMPTY member per local name of body; null without a body or memory.
Zu_ScriptScope* BuildLocals(const Zu_ScriptModule* body)
{
    return body ? Zu_ScriptScope::NewWithNamesOf(body->GetLocalTable()) : nullptr;
}

Zu_ScriptScope* CopyLocals(const Zu_ScriptScope* source)
{
    if (!source)
        return nullptr;
    auto* scope = new Zu_ScriptScope();
    if (scope)
        scope->CopyFrom(source);
    return scope;
}

void DropLocals(Zu_ScriptScope*& scope) noexcept
{
    // The slot is cleared before the release, so code that runs during the release finds null and
    // not a scope that is going away.
    Zu_ScriptScope* old = scope;
    scope = nullptr;
    if (old)
        old->Release();
}

}  // namespace

// ---- construction and identity ----

const Zu_JFunctionObject::CallArguments Zu_JFunctionObject::kNoCall{nullptr, -1, nullptr, nullptr,
                                                                    0, nullptr};

Zu_JFunctionObject::Zu_JFunctionObject() noexcept
    : m_nKind(ZU_JFUNC_SCRIPT),
      m_pMainBody(nullptr),
      m_pMainLocals(nullptr),
      m_pSetterBody(nullptr),
      m_pSetterLocals(nullptr),
      m_pBound(nullptr),
      m_pParent(nullptr),
      m_pEnclosing(nullptr),
      m_nRunning(0),
      m_pCaller(nullptr),
      m_pArguments(nullptr),
      m_pScope(nullptr),
      m_pSpare(nullptr)
{
}

Zu_JFunctionObject::~Zu_JFunctionObject()
{
    // The order matters: ReleaseBodies may put bodies on the retired list when a run is still
    // counted, and the second call then frees them.
    ReleaseBodies();
    ReleaseRetiredBodies();
}

// Takes over the caller's reference to body. While m_nRunning is not 0 the body may be the one
// being executed, so it is parked on a list linked through m_pNextRetired and not released. A
// function that replaces its own body in mid-call therefore keeps running on valid code.
void Zu_JFunctionObject::RetireBody(Zu_ScriptModule* body) noexcept
{
    if (!body)
        return;
    if (m_nRunning != 0) {
        body->m_pNextRetired = m_pRetired;
        m_pRetired = body;
        return;
    }
    body->Release();
}

void Zu_JFunctionObject::ReleaseRetiredBodies() noexcept
{
    while (Zu_ScriptModule* body = m_pRetired) {
        // The body is unlinked before its release, so the list is consistent if the release leads
        // back here.
        m_pRetired = body->m_pNextRetired;
        body->m_pNextRetired = nullptr;
        body->Release();
    }
}

// Used by OnDestroy, by the destructor and before a native binding. Each slot is emptied as it is
// released, so a second call finds nothing left to do. A prototype object still waiting for
// MakePendingMembers is dropped too, and the pending flag goes with it so that a later member
// access does not try to build from it.
void Zu_JFunctionObject::ReleaseBodies() noexcept
{
    if (Zu_JObjectObject* pending = m_pPendingObjectProto) {
        m_pPendingObjectProto = nullptr;
        SetPendingMembers(false);
        pending->Release();
    }
    // Each body: its teardown, its parent link, then the reference.
    for (Zu_ScriptModule** slot : {&m_pMainBody, &m_pSetterBody}) {
        Zu_ScriptModule* old = *slot;
        *slot = nullptr;
        if (!old)
            continue;
        old->OnDestroy();
        // Bodies are shared by reference between functions (see FromObject), so this one may
        // outlive the function; its link back must not go on naming this object.
        old->SetParentObject(nullptr);
        RetireBody(old);
    }
    DropLocals(m_pMainLocals);
    DropLocals(m_pSetterLocals);
    DropLocals(m_pScope);
    while (Zu_ScriptScope* spare = m_pSpare) {
        // The next link is read before the release, since the spare may be gone afterwards.
        m_pSpare = spare->m_nextSpare;
        spare->Release();
    }
}

Zu_JFunctionObject* Zu_JFunctionObject::AsJFunctionObject(const Zu_Object* object) noexcept
{
    if (!object)
        return nullptr;
    // Calls ask this for every callee: the exact class is answered without a hierarchy walk.
    if (typeid(*object) == typeid(Zu_JFunctionObject))
        return static_cast<Zu_JFunctionObject*>(const_cast<Zu_Object*>(object));
    // This class answers to the type identity of Zu_ScriptFunction, not to one of its own. An
    // object that gives that answer without being a Zu_JFunctionObject is sorted out by the
    // dynamic_cast.
    if (!object->IsInstanceOf(Zu_ScriptFunction::_TypeCode()))
        return nullptr;
    return dynamic_cast<Zu_JFunctionObject*>(const_cast<Zu_Object*>(object));
}

const char* Zu_JFunctionObject::GetTypeName() const { return Zu_ScriptFunction::_TypeName(); }

int Zu_JFunctionObject::IsInstanceOf(ZuTypeCode typeCode) const
{
    return typeCode == Zu_ScriptFunction::_TypeCode() ? 1 : Zu_JObjectObject::IsInstanceOf(typeCode);
}

int Zu_JFunctionObject::IsInstanceOf(const char* typeName) const
{
    return zu_nullstrcmp(typeName, Zu_ScriptFunction::_TypeName()) == 0
               ? 1
               : Zu_JObjectObject::IsInstanceOf(typeName);
}

// Makes this function a copy of another: bodies are shared with an added reference, while
// parameter lists and local scopes are copied. The running count and the current call's arguments
// are not taken over. A source that is no function is ignored. Copying onto itself must stop
// early, because DropLocals would release the very scope that is to be copied next.
void Zu_JFunctionObject::FromObject(const Zu_Object* source)
{
    const Zu_JFunctionObject* other = AsJFunctionObject(source);
    if (!other || other == this)
        return;
    m_nKind = other->m_nKind;
    m_strName = other->m_strName;
    // Sharing a body also changes its parent: SetMainBody points it at this function, so the body
    // names whichever function took it last.
    SetMainBody(other->m_pMainBody);
    SetSetterBody(other->m_pSetterBody);
    m_mainParams.CopyFrom(&other->m_mainParams);
    m_setterParams.CopyFrom(&other->m_setterParams);
    DropLocals(m_pMainLocals);
    m_pMainLocals = CopyLocals(other->m_pMainLocals);
    DropLocals(m_pSetterLocals);
    m_pSetterLocals = CopyLocals(other->m_pSetterLocals);
    m_pBound = other->m_pBound;
    m_pParent = other->m_pParent;
    m_pEnclosing = other->m_pEnclosing;
    SetScope(other->m_pScope);
    m_pCaller = other->m_pCaller;
    SetPrototype(other->GetPrototype());
}

int Zu_JFunctionObject::ConvToValue(Zu_Variant& out) const
{
    out.SetObjectValue(this, 0);
    return 1;
}

int Zu_JFunctionObject::ConvToNumber(Zu_Variant& out) const
{
    out.Set(std::numeric_limits<double>::quiet_NaN());
    return 1;
}

// A script function add with parameters a and b gives "function add(a,b) {[script code]}"; the
// source text is not reproduced. All other kinds, accessors and setters included, take the native
// form with empty parentheses. A script function without a body gives an empty string.
int Zu_JFunctionObject::ConvToString(Zu_XString& out) const
{
    if (m_nKind != ZU_JFUNC_SCRIPT) {
        out.Set("function ", -1);
        out += m_strName;
        out += "() {\n\t[native code]\n}";
        return 1;
    }
    if (!m_pMainBody) {
        out = Zu_XString();
        return 1;
    }
    out.Set("function ", -1);
    out += m_strName;
    out += "(";
    for (int32_t i = 0; i < m_mainParams.GetCount(); ++i) {
        if (i > 0)
            out += ",";
        out += m_mainParams.GetAt(i);
    }
    out += ") {[script code]}";
    return 1;
}

int Zu_JFunctionObject::GetObjectByName(const Zu_XString& name, Zu_Variant* holder,
                                        _InvokeFuncInfo& info, ZU_OBJECT_RELATION relation) const
{
    // Outside a call there is no argument list, so the name is reported as not found, although the
    // property map has a row for it. During a call the base lookup finds that row.
    if (!m_pArguments && zu_nullstrcmp(name, "arguments") == 0)
        return -1;
    return Zu_JObjectObject::GetObjectByName(name, holder, info, relation);
}

void Zu_JFunctionObject::OnDestroy()
{
    ReleaseBodies();
    Zu_JObjectObject::OnDestroy();
}

// ---- fields ----

void Zu_JFunctionObject::SetMainBody(Zu_ScriptModule* body)
{
    // Replaces the body alone. Parameters and locals still belong to the old body, so a caller
    // must replace them as well, as FromObject and MergeAccessor do.
    if (body == m_pMainBody)
        return;
    if (body) {
        body->AddRef();
        body->SetParentObject(this);
    }
    Zu_ScriptModule* old = m_pMainBody;
    m_pMainBody = body;
    // The old body is retired and not simply released, because the call that triggered the
    // replacement may be running in it.
    RetireBody(old);
}

void Zu_JFunctionObject::SetSetterBody(Zu_ScriptModule* body)
{
    if (body == m_pSetterBody)
        return;
    if (body) {
        body->AddRef();
        body->SetParentObject(this);
    }
    Zu_ScriptModule* old = m_pSetterBody;
    m_pSetterBody = body;
    RetireBody(old);
}

void Zu_JFunctionObject::MoveMainToSetter()
{
    // The setter slot takes its own reference before the main slot gives its up, so the body
    // survives the move.
    SetSetterBody(m_pMainBody);
    SetMainBody(nullptr);
    m_setterParams.CopyFrom(&m_mainParams);
    m_mainParams.RemoveAll();
    DropLocals(m_pSetterLocals);
    // The scope changes slots together with its reference; no count is touched, which is why the
    // main slot must be set to null right after.
    m_pSetterLocals = m_pMainLocals;
    m_pMainLocals = nullptr;
}

// Takes over just the halves that other has. Merging a setter-only function into one with a getter
// leaves the getter in place and yields an accessor with both; when both have a setter, other's
// wins. Merging with itself must stop early, since the locals are dropped before they are copied.
void Zu_JFunctionObject::MergeAccessor(Zu_JFunctionObject& other)
{
    if (&other == this)
        return;
    if (other.m_pSetterBody) {
        SetSetterBody(other.m_pSetterBody);
        m_setterParams.CopyFrom(&other.m_setterParams);
        DropLocals(m_pSetterLocals);
        m_pSetterLocals = CopyLocals(other.m_pSetterLocals);
    }
    if (other.m_pMainBody) {
        SetMainBody(other.m_pMainBody);
        m_mainParams.CopyFrom(&other.m_mainParams);
        DropLocals(m_pMainLocals);
        m_pMainLocals = CopyLocals(other.m_pMainLocals);
    }
    m_nKind = ZU_JFUNC_ACCESSOR;
}

// The row is kept by pointer, so it must live as long as the function does. A null row is refused
// before anything is released, which leaves the previous binding intact.
int32_t Zu_JFunctionObject::BindNativeMethod(const _MAP_OBJMETHOD_INFO* row)
{
    if (!row)
        return ZU_E_NOTAVAILABLE;
    ReleaseBodies();
    m_nKind = ZU_JFUNC_NATIVE_METHOD;
    m_strName.Set(row->name ? row->name : "", -1);
    m_pBound = row;
    return 0;
}

int32_t Zu_JFunctionObject::BindStaticFunction(const _MAP_OBJSTATIC_INFO* row)
{
    if (!row)
        return ZU_E_NOTAVAILABLE;
    ReleaseBodies();
    m_nKind = ZU_JFUNC_NATIVE_STATIC;
    m_strName.Set(row->name ? row->name : "", -1);
    // m_pBound carries no type of its own; m_nKind tells which row type it is cast back to. The
    // two must change together, as they do here and in BindNativeMethod.
    m_pBound = row;
    return 0;
}

// Replaces one local scope with a fresh one: 1 is the main body's, 2 the setter's, and other
// values do nothing. Without a body or memory the slot stays null, which CallBody later takes as a
// sign to try again.
void Zu_JFunctionObject::MakeExecutionContext(int which)
{
    if (which == 1) {
        DropLocals(m_pMainLocals);
        m_pMainLocals = BuildLocals(m_pMainBody);
    } else if (which == 2) {
        DropLocals(m_pSetterLocals);
        m_pSetterLocals = BuildLocals(m_pSetterBody);
    }
}

// ---- calls ----

int32_t Zu_JFunctionObject::CompileBody(Zu_Object* context, Zu_ScriptModule* body,
                                        int32_t reportLine, int& compiled)
{
    // Tells the caller whether this very call did the parsing. A body parsed earlier returns 0
    // with compiled still 0.
    compiled = 0;
    if (body->IsParsed())
        return 0;
    int32_t status = body->ParseSource(nullptr, -2, 0);
    if (status == 0) {
        compiled = 1;
        return 0;
    }
    if (Zu_CompileDepth::s_stackShort) {
        // Out of stack, not a fault of the text: reported by the call, as a run that cannot
        // start is.
        ZuSetLastManagedError(0, Zu_Variant::_ZuNullVariant);
        return ZU_E_STACKFULL;
    }
    // Without a context nothing can be reported; the caller gets the status, and the last error
    // stays set.
    if (!context)
        return status;
    // The recorded error is more specific than the parser's status, so it wins when present. It
    // decides what is reported, while the function still returns status.
    const int32_t code = ZuLastManagedError() ? ZuLastManagedError() : status;
    Zu_Variant value = ZuLastManagedErrorValue();
    const Zu_Variant& held = value.Deref();
    Zu_Object* object = held.ToObject();
    // A parse error object supplies its own name and line for the report. With no such object, the
    // report falls back to kReportPath and the fixed reportLine.
    if (object && object->IsInstanceOf(Zu_ParseErrorObject::_TypeCode())) {
        const Zu_ParseErrorObject* error = static_cast<const Zu_ParseErrorObject*>(object);
        Zu_Variant line;
        line.Set(error->m_nLine);
        const char* name = error->m_strName;
        if (ReportsText(code)) {
            Zu_Variant text;
            text.Set(error->m_strText);
            context->OnScriptErrorVV(code, name ? name : "", error->m_nLine, TypeErrorText(), line,
                                     text);
        } else {
            context->OnScriptErrorV(code, name ? name : "", error->m_nLine, TypeErrorText(), line);
        }
    } else {
        Zu_Variant zero;
        zero.Set(int32_t(0));
        context->OnScriptErrorV(code, kReportPath, reportLine, Zu_XString(), zero);
    }
    return status;
}

template <bool moveArgs>
inline int32_t Zu_JFunctionObject::CallBody(Zu_ScriptModule* body, int32_t reportLine,
                                            bool hasLocals, int contextKind, Zu_Object* context,
                                            Zu_Object* thisObject, Zu_Object* caller,
                                            const Zu_Variant* args, int count, Zu_Variant& result,
                                            bool held)
{
    // Calling a function without a body is not an error: it succeeds and yields an empty result.
    if (!body) {
        result.Reset();
        return 0;
    }
    // Two cases lead here: a body not parsed yet, and a parsed one whose locals are missing. In
    // the second, CompileBody returns at once and just the scope is built. Later calls skip the
    // block.
    if (!body->IsParsed() || !hasLocals) [[unlikely]] {
        int compiled = 0;
        int32_t status = CompileBody(context, body, reportLine, compiled);
        if (status != 0)
            return status;
        // A scope made before parsing, as Instantiate does, was built from the name table as it
        // stood then, so a body compiled just now needs a new one.
        if (compiled || !hasLocals)
            MakeExecutionContext(contextKind);
    }
    return RunBody<moveArgs>(body, context, thisObject, caller, args, count, result, held);
}

// Picks the path by kind. A native method runs on thisObject through its row, a static function is
// called directly, and the other kinds run the main body, where a null thisObject is replaced by
// m_pParent. The context, the caller, held and moveArgs matter on that last path alone.
template <bool moveArgs>
inline int32_t Zu_JFunctionObject::Call(Zu_Object* context, Zu_Object* thisObject,
                                        Zu_Object* caller, const Zu_Variant* args, int count,
                                        Zu_Variant& result, bool held)
{
    if (!args || count < 0)
        count = 0;
    // After these two steps args is null exactly when count is 0, whatever the caller passed.
    if (count == 0)
        args = nullptr;
    if (m_nKind == ZU_JFUNC_NATIVE_METHOD) {
        // A native method needs a real object to run on, so there is no fallback to m_pParent
        // here.
        if (!thisObject)
            return ZU_E_NOTFUNCTION;
        const _MAP_OBJMETHOD_INFO* row = static_cast<const _MAP_OBJMETHOD_INFO*>(m_pBound);
        if (!row)
            return ZU_E_NOTFUNCTION;
        return thisObject->InvokeMethod(const_cast<_OBJECTMETHODINFO*>(&row->info), args, count,
                                        result);
    }
    if (m_nKind == ZU_JFUNC_NATIVE_STATIC) {
        const _MAP_OBJSTATIC_INFO* row = static_cast<const _MAP_OBJSTATIC_INFO*>(m_pBound);
        if (!row || !row->function)
            return ZU_E_NOTFUNCTION;
        return row->function(thisObject, args, count, result);
    }
    // No main body: Function.prototype, a setter-only accessor.
    return CallBody<moveArgs>(m_pMainBody, kMainReportLine, m_pMainLocals != nullptr, 1, context,
                              thisObject ? thisObject : m_pParent, caller, args, count, result,
                              held);
}

int32_t Zu_JFunctionObject::CallMethod(Zu_Object* context, Zu_Object* thisObject,
                                       Zu_Object* caller, const Zu_Variant* args, int count,
                                       Zu_Variant& result)
{
    return Call<false>(context, thisObject, caller, args, count, result, false);
}

int32_t Zu_JFunctionObject::CallHeldGeneral(Zu_Object* context, Zu_Object* thisObject,
                                            Zu_Object* caller, const Zu_Variant* args, int count,
                                            Zu_Variant& result)
{
    return Call<false>(context, thisObject, caller, args, count, result, true);
}

// Runs the setter half. Kinds that can have no setter are refused as read-only, but an accessor
// without a setter body succeeds and does nothing, because CallBody accepts a null body. A null
// thisObject becomes the context here, not m_pParent as in Call.
int32_t Zu_JFunctionObject::CallMethod2(Zu_Object* context, Zu_Object* thisObject,
                                        Zu_Object* caller, const Zu_Variant* args, int count,
                                        Zu_Variant& result)
{
    if (m_nKind != ZU_JFUNC_SETTER && m_nKind != ZU_JFUNC_ACCESSOR)
        return ZU_E_READONLY;
    if (!args || count < 0)
        count = 0;
    if (count == 0)
        args = nullptr;
    return CallBody<false>(m_pSetterBody, kSetterReportLine, m_pSetterLocals != nullptr, 2, context,
                           thisObject ? thisObject : context, caller, args, count, result, false);
}

int32_t Zu_JFunctionObject::ConstructObject(Zu_Object* context, Zu_Object* thisObject,
                                            Zu_Object* caller, const Zu_Variant* args, int count,
                                            Zu_Variant& result, bool held,
                                            Zu_Object** heldThis, bool moveArgs)
{
    Zu_Object* global = context ? context->GetGlobalObject() : nullptr;
    if (!global)
        return ZU_E_NOTAVAILABLE;
    if (m_nKind == ZU_JFUNC_NATIVE_METHOD) {
        int32_t status = CallMethod(context, thisObject, caller, args, count, result);
        if (status != 0)
            return status;
        // The call below reads its argument and writes its answer in the same step, so the
        // argument is a separate copy of result.
        Zu_Variant value(result);
        return global->CallMethod(Zu_XString("Object"), &value, 1, result);
    }
    if (m_nKind == ZU_JFUNC_NATIVE_STATIC)
        return ZU_E_NOTAVAILABLE;
    Zu_JObjectObject* created = new Zu_JObjectObject();
    if (!created)
        return ZU_E_NOTAVAILABLE;
    // The one reference made here goes to result, or is dropped when the constructor gives an
    // object of its own or fails.
    created->AddFirstRef();
    created->SetPrototypeFromPlainConstructor(this);  // no override of member reads here
    // Shows the new object in the caller's slot just while the constructor runs. The former value
    // is put back on success and on failure alike, so nested constructions do not lose the outer
    // object.
    Zu_Object* const outer = heldThis ? *heldThis : nullptr;
    if (heldThis)
        *heldThis = created;
    int32_t status = moveArgs ? Call<true>(context, created, caller, args, count, result, held)
                              : Call<false>(context, created, caller, args, count, result, held);
    if (heldThis)
        *heldThis = outer;
    // A constructor that returns a script object replaces the created one: with "return other",
    // new F() yields other. A returned number, or nothing, leads on to the created object. On
    // failure the created object is dropped and result stays as the call left it.
    if (status != 0 || Zu_JObjectObject::AsJObjectObject(result.Deref().ToObject())) {
        created->Release();
        return status;
    }
    // The reset gives up what the constructor returned before the fields are overwritten. The
    // pointer is then stored directly, so the reference made by AddFirstRef passes to result
    // without another count.
    result.Reset();
    result.m_type = ZU_VT_OBJECT;  // a plain script object: neither array, decimal nor date
    result.m_val.objVal = created;
    return 0;
}

// ---- script members ----

int32_t Zu_JFunctionObject::prop_length(Zu_Variant& out)
{
    // For script code this is the number of declared parameters, so f(a,b) gives 2. A bound native
    // has no parameter list, and the count comes from its row.
    int32_t length = m_mainParams.GetCount();
    if (m_nKind == ZU_JFUNC_NATIVE_METHOD && m_pBound)
        length = static_cast<const _MAP_OBJMETHOD_INFO*>(m_pBound)->info.argCount;
    else if (m_nKind == ZU_JFUNC_NATIVE_STATIC && m_pBound)
        length = int32_t(static_cast<const _MAP_OBJSTATIC_INFO*>(m_pBound)->argCount);
    out.Set(length);
    return 0;
}

int32_t Zu_JFunctionObject::prop_caller(Zu_Variant& out)
{
    out.SetObjectValue(m_pCaller, 0);
    return 0;
}

int32_t Zu_JFunctionObject::prop_arguments(Zu_Variant& out)
{
    if (Zu_Object* arguments = GetArgumentsObject())
        out.SetObjectValue(arguments, 0);
    else
        out.Reset();
    return 0;
}

// The arguments object is made when first asked for, so calls that never read it do not pay for
// it. It is stored in the call record, and repeated reads within one call give the same object.
// The record owns the reference taken here until DetachArguments gives it back.
Zu_Object* Zu_JFunctionObject::GetArgumentsObject() noexcept
{
    CallArguments* const call = m_pArguments;
    if (!call || call->object)
        return call ? call->object : nullptr;
    auto* arguments = new Zu_JArgumentsObject();
    if (!arguments)
        return nullptr;
    arguments->AddRef();
    arguments->SetCallArguments(call->values, call->count, this);
    arguments->SetParameterSlots(call->params, call->bound);
    call->object = arguments;
    return arguments;
}

// Needs a current call whose arguments object exists; both pointers are used unchecked. A script
// may keep the object after the call, so it is first cut off from the call's values and then
// released.
void Zu_JFunctionObject::DetachArguments() noexcept
{
    Zu_Object* object = m_pArguments->object;
    m_pArguments->object = nullptr;
    static_cast<Zu_JArgumentsObject*>(object)->SetCallArguments(nullptr, 0, nullptr);
    object->Release();
}

// Shared setter of length, caller and arguments: an assignment succeeds and has no effect.
int32_t Zu_JFunctionObject::prop_ignore(const Zu_Variant&) { return 0; }

// Turns the first argument of apply and call into a this object. Objects pass through unchanged.
// Boolean, integer, double and string values are boxed. Other values, and a failed boxing, give an
// empty pointer, and Call then uses m_pParent for script code.
Zu_ObjectPtr Zu_JFunctionObject::ThisFromValue(Zu_Object* base, const Zu_Variant& value)
{
    const Zu_Variant& v = value.Deref();
    if (Zu_Object* object = v.ToObject())
        return Zu_ObjectPtr(object);
    const int type = v.GetType();
    if (type != ZU_VT_BOOLEAN && type != ZU_VT_INT32 && type != ZU_VT_DOUBLE &&
        type != ZU_VT_STRING)
        return Zu_ObjectPtr();
    // A primitive this becomes its wrapper object through the global "Object".
    Zu_Object* global = base->GetGlobalObject();
    if (!global)
        return Zu_ObjectPtr();
    Zu_Variant argument(v);
    Zu_Variant boxed;
    if (global->CallMethod(Zu_XString("Object"), &argument, 1, boxed) != 0)
        return Zu_ObjectPtr();
    return Zu_ObjectPtr(boxed.Deref().ToObject());
}

// Without arguments the run's base object serves as this. The second argument may be a native
// array or a JArrayObject; anything else, such as a plain object, fails with ZU_E_NOTAVAILABLE
// before the function is called.
int32_t Zu_JFunctionObject::method_apply(const Zu_Variant* args, int count, Zu_Variant& result)
{
    Zu_Object* base = GetRunBaseObject();
    if (!base)
        return ZU_E_NOTAVAILABLE;
    if (!args || count < 1)
        return CallMethod(base, base, nullptr, nullptr, 0, result);
    Zu_ObjectPtr thisObject = ThisFromValue(base, args[0]);
    if (count < 2)
        return CallMethod(base, thisObject, nullptr, nullptr, 0, result);
    const Zu_Variant& list = args[1].Deref();
    if (list.GetType() == ZU_VT_ARRAY) {
        const Zu_VariantArrayObject* array = static_cast<const Zu_VariantArrayObject*>(list.ToObject());
        const int32_t n = array ? array->GetCount() : 0;
        // The native array's own storage is passed on without a copy, unlike the
        // element-by-element path below.
        return CallMethod(base, thisObject, nullptr, n > 0 ? array->GetAt(0) : nullptr, n, result);
    }
    Zu_Object* object = list.ToObject();
    if (!object || !object->IsInstanceOf("JArrayObject"))
        return ZU_E_NOTAVAILABLE;
    Zu_Variant lengthValue;
    object->GetProperty(Zu_XString("length"), lengthValue);
    // The length is an ordinary script value, so a negative one is treated as 0.
    int32_t n = lengthValue.ToInt32();
    if (n < 0)
        n = 0;
    Zu_VariantArray elements;
    if (n > 0 && elements.Reserve(n) < n)
        return ZU_E_NOTAVAILABLE;
    for (int32_t i = 0; i < n; ++i) {
        // The largest index, 2147483647, takes ten digits and a terminator, so 16 bytes are
        // enough.
        char index[16];
        std::snprintf(index, sizeof(index), "%d", int(i));
        Zu_Variant element;
        // A missing index leaves its reserved slot alone and still counts: an array of length 3
        // with a hole at index 1 passes three arguments.
        if (object->GetVariable(Zu_XString(index), element, 0) >= 0)
            elements.GetAt(i)->SetValue(element.Deref());
    }
    return CallMethod(base, thisObject, nullptr, n > 0 ? elements.GetAt(0) : nullptr, n, result);
}

int32_t Zu_JFunctionObject::method_call(const Zu_Variant* args, int count, Zu_Variant& result)
{
    Zu_Object* base = GetRunBaseObject();
    if (!base)
        return ZU_E_NOTAVAILABLE;
    if (!args || count < 1)
        return CallMethod(base, base, nullptr, nullptr, 0, result);
    Zu_ObjectPtr thisObject = ThisFromValue(base, args[0]);
    // For f.call(o, 1, 2) count is 3, so the function receives args + 1 and a count of 2. With o
    // alone it receives null and 0. The caller passed on is this function, while method_apply
    // passes null.
    return CallMethod(base, thisObject, this, count > 1 ? args + 1 : nullptr, count - 1, result);
}

// ---- member maps ----

typedef Zu_JFunctionObject Self;

static const _MAP_OBJPROP_INFO s_propRows[] = {
    ZU_PROP_ROW("length",    101, ZU_PROP_DONTENUM | ZU_PROP_NOSAVE_20, &Self::prop_length,    &Self::prop_ignore),
    ZU_PROP_ROW("caller",    102, ZU_PROP_DONTENUM | ZU_PROP_NOSAVE_20, &Self::prop_caller,    &Self::prop_ignore),
    ZU_PROP_ROW("arguments", 103, ZU_PROP_DONTENUM | ZU_PROP_NOSAVE_20, &Self::prop_arguments, &Self::prop_ignore),
    ZU_MAP_END
};

// Just apply and call have handlers in this class; the other three rows bind the handlers of the
// base class.
static const _MAP_OBJMETHOD_INFO s_methodRows[] = {
    ZU_METHOD_ROW("apply",          1001, 1, &Self::method_apply,                     "apply([objThis[,objArgArray]])"),
    ZU_METHOD_ROW("call",           1002, 1, &Self::method_call,                      "call([objThis([, varArgN])*)"),
    ZU_METHOD_ROW("toLocaleString", 1003, 0, &Zu_JObjectObject::method_toLocaleString, "toLocaleString([locale])"),
    ZU_METHOD_ROW("toString",       1004, 0, &Zu_JObjectObject::method_toString,       "toString([nRadix])"),
    ZU_METHOD_ROW("valueOf",        1005, 0, &Zu_JObjectObject::method_valueOf,        "valueOf()"),
    ZU_MAP_END
};

ZU_IMPLEMENT_PROP_MAP(Zu_JFunctionObject, Zu_JObjectObject, s_propRows)
ZU_IMPLEMENT_METHOD_MAP(Zu_JFunctionObject, Zu_JObjectObject, s_methodRows)

bool ZuFunctionDumpResolver(const Zu_ExprOp& op, Zu_ExprDumpFunction& info)
{
    const Zu_JFunctionObject* function = Zu_JFunctionObject::AsJFunctionObject(op.op_val.ToObject());
    if (!function)
        return false;
    // Position 3 selects the setter half and any other position the main one. The operation list
    // is handed out by address, so info.body is valid no longer than the module is. For an operand
    // that is no function, info stays untouched.
    const Zu_ScriptModule* body = op.op_pos == 3 ? function->GetSetterBody() : function->GetMainBody();
    info.name = function->GetFunctionName();
    info.bodyName = body ? static_cast<const char*>(body->GetModuleName()) : nullptr;
    info.body = body ? &body->GetOpList() : nullptr;
    return true;
}

// ---- scopes ----

void Zu_JFunctionObject::SetScope(Zu_ScriptScope* scope) noexcept
{
    if (scope == m_pScope)
        return;
    // The new scope is counted before the old one is released, so a scope that is held alive by
    // the old one survives the switch.
    if (scope)
        scope->AddRef();
    Zu_ScriptScope* old = m_pScope;
    m_pScope = scope;
    if (old)
        old->Release();
}

// Reports the scopes and the waiting prototype source, each of which this object holds by a
// counted reference. m_pParent, m_pEnclosing and m_pCaller are copied without a count elsewhere
// and are not visited.
void Zu_JFunctionObject::TraceReferences(Zu_ReferenceTracer& tracer) const
{
    Zu_JObjectObject::TraceReferences(tracer);
    tracer.Visit(m_pPendingObjectProto);
    tracer.Visit(m_pScope);
    tracer.Visit(m_pMainLocals);
    tracer.Visit(m_pSetterLocals);
}

// ---- function values from compiled templates ----

void Zu_JFunctionObject::MakePendingMembers()
{
    // Copies of Object.prototype's members, "constructor" this function (so that
    // f.prototype.constructor === f).
    Zu_JObjectObject* source = m_pPendingObjectProto;
    // Cleared before any member is added, so a nested request does not start from the same source
    // again. The local pointer now owns the reference and gives it up at the end.
    m_pPendingObjectProto = nullptr;
    if (auto* proto = new Zu_JObjectObject()) {
        Zu_ObjectPtr keep(proto);
        Zu_JGlobalObject::CopyObjectPrototype(source, proto);
        proto->DefineConstructorMember(this);
        AddVariable(PrototypeName(), Zu_Variant(proto), 0);
    }
    if (source)
        source->Release();
}

// Makes a new function value from a compiled template. The body is shared, while the scope, parent
// and locals are the new value's own, so two values from one template do not share local slots.
Zu_JFunctionObject* Zu_JFunctionObject::Instantiate(const Zu_JFunctionObject& tmpl,
                                                    Zu_Object* global, Zu_Object* parent,
                                                    Zu_ScriptScope* scope, int32_t& status)
{
    // Set to failure first, so the early returns below need not set it.
    status = ZU_E_NOTAVAILABLE;
    if (!global)
        return nullptr;
    static const Zu_XString s_function("Function"), s_object("Object");
    Zu_Variant functionCtor, objectCtor, objectProto;
    if (global->GetVariable(s_function, functionCtor, 0) != 0 ||
        global->GetVariable(s_object, objectCtor, 0) != 0)
        return nullptr;
    Zu_Object* objectCtorObject = objectCtor.Deref().ToObject();
    if (!objectCtorObject)
        return nullptr;
    // This lookup may fail without stopping the work; the function then simply has no source
    // object waiting for its "prototype".
    objectCtorObject->GetVariable(PrototypeName(), objectProto, 0);

    auto* f = new Zu_JFunctionObject();
    Zu_ObjectPtr keepF(f);
    if (!f)
        return nullptr;
    // Must come before the setters below: it copies the template's parent, enclosing function,
    // scope and locals, which are then replaced one by one.
    f->FromObject(&tmpl);
    f->SetParentObject(parent);
    f->SetEnclosingFunction(nullptr);
    f->SetScope(scope);
    // A setter has just the second scope, an accessor gets both, and the other kinds get the
    // first.
    if (f->m_nKind != ZU_JFUNC_SETTER)
        f->MakeExecutionContext(1);
    if (f->m_nKind == ZU_JFUNC_SETTER || f->m_nKind == ZU_JFUNC_ACCESSOR)
        f->MakeExecutionContext(2);
    // The new function's "prototype" is made when its members are first used (most function
    // values never need one).
    if (Zu_JObjectObject* source = AsJObjectObject(objectProto.Deref().ToObject())) {
        // This reference keeps the source alive until MakePendingMembers uses it or ReleaseBodies
        // drops it.
        source->AddRef();
        f->m_pPendingObjectProto = source;
    }
    f->SetPendingMembers(true);
    // This is the object the function itself inherits from, taken from "Function"; it is separate
    // from the "prototype" member that is built later. It replaces the one copied from the
    // template.
    f->SetPrototypeFromConstructor(functionCtor.Deref().ToObject());
    status = 0;
    f->AddRef();  // handed to the caller with one reference
    return f;
}
