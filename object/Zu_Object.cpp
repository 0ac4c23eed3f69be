// Zu_Object: counting, type identity and the root's default for every virtual operation.
#include "object/Zu_Object.h"

#include <atomic>

#include "foundation/Zu_Status.h"
#include "foundation/Zu_StrUtil.h"
#include "foundation/Zu_XString.h"
#include "object/Zu_ClassObject.h"
#include "object/Zu_Invoke.h"
#include "object/Zu_LastError.h"
#include "object/Zu_ObjectMap.h"
#include "value/Zu_Variant.h"

namespace {

// Gives the object model its root behaviour: most operations answer with a neutral null, 0 or
// error code, and the rest are built on other overridable accessors. Member access by name finds a
// row through FindObjPropInfo or FindObjMethodInfo, checks its form and calls its getter, setter
// or handler with this object. Type tests and message handling climb the super links, child
// creation climbs the parent links, and delegate lookup descends the derived links; at the root
// these links are null, so each walk ends at once. State shared between objects is small: the
// class factory, the empty member map, the default option and a per-thread marker for child
// creation.
std::atomic<ZuUserClassFactory> s_userClassFactory{nullptr};

}  // namespace

// The type-name text; its address is the type code, so it is an array of its own.
static const char s_typeNameObject[] = "Object";

void ZuSetUserClassFactory(ZuUserClassFactory factory)
{
    // Pairs with the acquire load in CreateUserClassObject: a thread that sees the new factory
    // also sees what was written before it was set. Storing null turns script class creation off
    // again.
    s_userClassFactory.store(factory, std::memory_order_release);
}

void Zu_Object::TraceReferences(Zu_ReferenceTracer&) const {}

int32_t Zu_Object::Release(const Zu_Object* object) noexcept
{
    // Lets a caller release a pointer without testing it first; null counts as 0 references left.
    return object ? object->Release() : 0;
}

const char* Zu_Object::_TypeName() noexcept
{
    return s_typeNameObject;
}

ZuTypeCode Zu_Object::_TypeCode() noexcept
{
    return reinterpret_cast<ZuTypeCode>(s_typeNameObject);
}

const Zu_ObjectMapPtr& Zu_Object::GetPropertyMapList() noexcept
{
    // Built on the first call and returned by reference, so it has to be static. GetMethodMapList
    // hands out this same empty map.
    static const Zu_ObjectMapPtr s_emptyMap;
    return s_emptyMap;
}

const Zu_ObjectMapPtr& Zu_Object::GetMethodMapList() noexcept
{
    return GetPropertyMapList();
}

const Zu_XString& Zu_Object::DefaultOption()
{
    static const Zu_XString s_option(" ", 1);
    return s_option;
}

// ---- type identity ----

Zu_Object::~Zu_Object()
{
    // Deleted without its last release while a cycle candidate: it leaves the slots.
    if (m_gc.load(std::memory_order_relaxed) & ZU_GC_BUFFERED)
        Zu_CycleCollector::ForgetLocal(reinterpret_cast<uintptr_t>(this), m_gc);
}

const char* Zu_Object::GetTypeName() const { return _TypeName(); }

// _TypeCode() is static and names the root's own code, so this body matches "Object" alone,
// whatever the real type of this.
int Zu_Object::IsInstanceOf(ZuTypeCode typeCode) const { return typeCode == _TypeCode() ? 1 : 0; }

int Zu_Object::IsInstanceOf(const char* typeName) const
{
    // Compares the text, whereas the overload above compares an address: an equal name stored in
    // another array matches here but not there.
    return zu_nullstrcmp(typeName, _TypeName()) == 0 ? 1 : 0;
}

int Zu_Object::IsDerivedFrom(ZuTypeCode typeCode) const
{
    // Tests this object first, then recurses along the run-time super links, not C++ inheritance.
    // The recursion relies on that chain ending in null.
    if (IsInstanceOf(typeCode))
        return 1;
    Zu_Object* superObject = GetSuperObject();
    return superObject ? superObject->IsDerivedFrom(typeCode) : 0;
}

int Zu_Object::IsDerivedFrom(const char* typeName) const
{
    if (IsInstanceOf(typeName))
        return 1;
    Zu_Object* superObject = GetSuperObject();
    return superObject ? superObject->IsDerivedFrom(typeName) : 0;
}

int Zu_Object::IsContext() const { return 0; }

void Zu_Object::FromObject(const Zu_Object*) {}

// ---- conversions ----

int Zu_Object::ConvToValue(Zu_Variant& out) const
{
    Zu_XString text;
    // out is assigned only when the conversion returns exactly 1; with any other result it keeps
    // its old content and the code is passed on.
    int converted = ConvToString(text);
    if (converted == 1)
        out.AssignString(text);
    return converted;
}

// The root has no numeric form: out receives the same string value as from ConvToValue, so a
// caller must not assume a number.
int Zu_Object::ConvToNumber(Zu_Variant& out) const { return ConvToValue(out); }

int Zu_Object::ConvToString(Zu_XString& out) const
{
    out.Set("[object ", -1);
    // Gives "[object Object]" for the root; a null or empty type name leaves "[object ]".
    const char* typeName = GetTypeName();
    if (typeName && *typeName)
        out += typeName;
    out += "]";
    return 1;
}

int Zu_Object::ConvToLocaleString(Zu_XString& out, const char*) const { return ConvToString(out); }

int Zu_Object::ConvToStream(Zu_Buffer&) const { return 0; }

// ---- members by name: the member maps, then the children ----

int Zu_Object::GetObjectByName(const Zu_XString& name, Zu_Variant* holder, _InvokeFuncInfo& info,
                               ZU_OBJECT_RELATION relation) const
{
    // The access check comes before any lookup, so a refused name leaves holder and info
    // untouched. Without a class object there is nothing to ask, and the name is looked up
    // directly.
    if (const Zu_ClassObjectBase* classObject = GetClassObjectBase()) {
        if (classObject->CanAccess(name, relation) == 0)
            return ZU_E_NOVARIABLE;
    }
    const char* text = name;  // "" for a null string
    // Properties shadow methods of the same name, and both shadow children.
    if (_MAP_OBJPROP_INFO* row = FindObjPropInfo(text)) {
        if (holder)
            holder->SetObjectValue(this, 0);
        // info points into the map row rather than at a copy, so it is usable only as long as the
        // row is. holder names the object to invoke it on.
        info.prop = &row->info;
        return ZU_MAP_KIND_PROPERTY;
    }
    if (_MAP_OBJMETHOD_INFO* row = FindObjMethodInfo(text)) {
        if (holder)
            holder->SetObjectValue(this, 0);
        info.method = &row->info;
        return ZU_MAP_KIND_METHOD;
    }
    Zu_Object* child = GetChildObject(text);
    if (!child)
        return -1;
    if (holder)
        holder->SetObjectValue(child, 0);
    // For a child, holder receives the child itself and info is not written, so the caller must
    // test the returned kind before it reads info.
    return 3;
}

int32_t Zu_Object::GetProperty(const Zu_XString& name, Zu_Variant& out) const
{
    _MAP_OBJPROP_INFO* row = FindObjPropInfo(name);
    if (!row)
        return ZU_E_NOMEMBER;
    // Visibility and enumeration flags are not looked at here; only the getter, its form and its
    // value type decide.
    const _OBJECTPROPINFO& info = row->info;
    if (!info.getter)
        return ZU_E_WRITEONLY;
    if (info.valueForm)
        return info.getter(this, out);
    if (!ZuIsPropertyValueType(info.valueType))
        return ZU_E_FAIL;  // out unchanged
    // A typed getter's own result is dropped and 0 reported, while a value-form getter above
    // returns its status to the caller.
    info.getter(this, out);
    return 0;
}

int32_t Zu_Object::SetProperty(const Zu_XString& name, const Zu_Variant& value)
{
    _MAP_OBJPROP_INFO* row = FindObjPropInfo(name);
    if (!row) {
        // No row: the super object's members are the script class's concern; else a new variable.
        if (GetSuperObject())
            return ZU_E_NOMEMBER;
        // The call passes through the three-argument AddVariable, which at the root refuses, so an
        // unknown name on a plain root object ends as ZU_E_NOVARIABLE.
        return AddVariable(name, value);
    }
    const _OBJECTPROPINFO& info = row->info;
    if (!info.setter)
        return ZU_E_FAIL;  // the read-only flag is not consulted here

    // The setter receives this copy because the "@name" form below may replace it, while the
    // caller's value is const.
    Zu_Variant copy(value);
    // Looks through a reference, so a by-reference string is also recognised. The type test below
    // comes first, since strVal may be read only when the value is a string.
    const Zu_Variant& given = value.Deref();
    if (given.GetType() == ZU_VT_STRING && (info.flags & ZU_PROP_VARREF) && info.declaredKind > 100 &&
        given.m_val.strVal.GetAt(0) == '@') {
        // "@name": the value of the variable name, found from this object up its parents; the
        // text without the "@" when nobody has it.
        Zu_XString variableName = given.m_val.strVal.Mid(1);
        // The fallback is stored before the search: for "@total" copy starts as "total", and a
        // variable of that name found on the way up replaces it.
        copy = Zu_Variant(variableName);
        ZuFindVariableUpParents(this, variableName, copy);
    }
    if (info.valueForm)
        return info.setter(this, copy);
    if (!ZuIsPropertyValueType(info.valueType))
        return ZU_E_FAIL;
    info.setter(this, copy);  // a typed setter's own result is not reported
    return 0;
}

int32_t Zu_Object::CallMethod(const Zu_XString& name, const Zu_Variant* args, int count,
                              Zu_Variant& result)
{
    _MAP_OBJMETHOD_INFO* row = FindObjMethodInfo(name);
    if (!row)
        return ZU_E_NOMEMBER;
    // InvokeMethod does the remaining checks, so a row without a handler gives ZU_E_NOTAVAILABLE,
    // while a missing row has already given ZU_E_NOMEMBER.
    return InvokeMethod(&row->info, args, count, result);
}

// ---- named variables: the root keeps none; a child of that name reads as one ----

int32_t Zu_Object::GetVariable(const Zu_XString& name, Zu_Variant& out, int) const
{
    // out is written only when a child of that name exists.
    Zu_Object* child = GetChildObject(name);
    if (!child)
        return ZU_E_NOVARIABLE;
    out.SetObjectValue(child, 0);
    return 0;
}

int32_t Zu_Object::SetVariable(const Zu_XString&, const Zu_Variant&) { return ZU_E_NOVARIABLE; }

int32_t Zu_Object::AddVariable(const Zu_XString& name)
{
    // Both short forms end in the three-argument one with 0 as the last argument, so that one
    // decides the outcome.
    return AddVariable(name, Zu_Variant::_ZuNullVariant, 0);
}

int32_t Zu_Object::AddVariable(const Zu_XString& name, const Zu_Variant& value)
{
    return AddVariable(name, value, 0);
}

int32_t Zu_Object::AddVariable(const Zu_XString&, const Zu_Variant&, int) { return ZU_E_NOVARIABLE; }

int32_t Zu_Object::DelVariable(const Zu_XString&) { return ZU_E_NOVARIABLE; }

// ---- XML load (the rest of the object-tree form is in Zu_ObjectXml.cpp) ----

int32_t Zu_Object::LoadContents(Zu_XmlNode&) { return 0; }

// ---- tree links ----

Zu_Object* Zu_Object::CreateChildObject(const char* typeName)
{
    // The ancestor that knows the type makes it; the root makes nothing itself. An ancestor
    // asked by a walk that reaches this default again answers null at once: the asking walk goes
    // on to its parents itself. So every walk is linear and a cycle of parents ends it.
    static thread_local const Zu_Object* t_asked = nullptr;
    // Without this stop each ancestor using the default would start a walk of its own: with ten
    // such ancestors that makes 1023 calls instead of 10.
    if (t_asked == this)
        return nullptr;
    // Kept because walks nest: an ancestor's own CreateChildObject may start a walk on another
    // object of this thread, and the outer marker must be back when it returns.
    const Zu_Object* outerAsked = t_asked;
    Zu_Object* child = nullptr;
    int depth = 0;
    // The test against this catches a loop through the starting object; a loop further up, such as
    // B to C to B, is ended by ZU_MAX_PARENT_DEPTH.
    for (Zu_Object* ancestor = GetParentObject(); ancestor && ancestor != this &&
                                                  depth < ZU_MAX_PARENT_DEPTH;
         ancestor = ancestor->GetParentObject(), ++depth) {
        t_asked = ancestor;
        child = ancestor->CreateChildObject(typeName);
        if (child)
            break;
    }
    t_asked = outerAsked;
    return child;
}

// The root stands outside any tree: lookups give null or 0 and changes give ZU_E_FAIL.
// SetParentObject ignores its argument without a sign, so after OnCreate a type that does not
// override it still has no parent.
Zu_Object* Zu_Object::GetParentObject() const { return nullptr; }
void Zu_Object::SetParentObject(const Zu_Object*) {}
Zu_Object* Zu_Object::GetChildObject(const char*) const { return nullptr; }
const char* Zu_Object::GetChildObjectID(int) const { return nullptr; }
int Zu_Object::AddChild(const char*, Zu_Object*) { return ZU_E_FAIL; }
Zu_Object* Zu_Object::GetChild(int) const { return nullptr; }
int Zu_Object::GetChildPos(const Zu_Object*) const { return ZU_E_FAIL; }
int Zu_Object::GetChildCount() const { return 0; }
int32_t Zu_Object::DeleteChild(int) { return ZU_E_FAIL; }
int32_t Zu_Object::DeleteChild(const Zu_Object*) { return ZU_E_FAIL; }

// ---- component hooks ----

int Zu_Object::GetTabOrder() const { return -1; }
int Zu_Object::GetZOrder() const { return -1; }
int32_t Zu_Object::SetTabOrder(int) { return ZU_E_FAIL; }
int32_t Zu_Object::SetZOrder(int) { return ZU_E_FAIL; }
Zu_Object* Zu_Object::GetCanvas() { return nullptr; }
void* Zu_Object::GetInnerObject() const { return nullptr; }
int Zu_Object::IsShouldTerminate() const { return 0; }
int Zu_Object::IsUrlLoaded() const { return 0; }
void Zu_Object::Init() {}
int Zu_Object::NotifyBindColumn(Zu_XString, Zu_Object*, int, int, int) { return 0; }
Zu_Variant Zu_Object::GetBindableProperties() { return Zu_Variant(); }

// ---- links to super, class, run-base, bind-event, context and derived objects ----

Zu_Object* Zu_Object::GetSuperObject() const { return nullptr; }
void Zu_Object::SetSuperObject(const Zu_Object*) {}
Zu_ClassObjectBase* Zu_Object::GetClassObjectBase() const { return nullptr; }
void Zu_Object::SetClassObjectBase(const Zu_ClassObjectBase*) {}
Zu_Object* Zu_Object::GetRunBaseObject() const { return nullptr; }
void Zu_Object::SetRunBaseObject(Zu_Object*) {}
Zu_BindEvent* Zu_Object::GetBindEvent() const { return nullptr; }
void Zu_Object::SetBindEvent(const Zu_BindEvent*) {}

int32_t Zu_Object::ImplementCanvas(const Zu_PVOIDArray& list)
{
    // The super object's result is dropped; the caller gets 0 whether or not there is one.
    if (Zu_Object* superObject = GetSuperObject())
        superObject->ImplementCanvas(list);
    return 0;
}

Zu_ClassObjectBase* Zu_Object::CreateUserClassObject(const char* className)
{
    // The script engine makes script class objects; without it there is none.
    ZuUserClassFactory factory = s_userClassFactory.load(std::memory_order_acquire);
    return factory ? factory(className) : nullptr;
}

Zu_Object* Zu_Object::GetThisObject() { return this; }
Zu_Object* Zu_Object::GetContextObject() const { return nullptr; }
void Zu_Object::SetContextObject(Zu_Object*) {}
int Zu_Object::IsValidBase() const { return 0; }
Zu_Object* Zu_Object::GetDerivedObject() const { return nullptr; }
void Zu_Object::SetDerivedObject(const Zu_Object*) {}
const char* Zu_Object::GetName() const { return nullptr; }
void Zu_Object::SetName(const char*) {}
int32_t Zu_Object::Reserved66(int32_t, int32_t, int32_t) { return 0; }
int Zu_Object::HasContent() const { return 0; }
int Zu_Object::Reserved68() const { return 0; }

// ---- life cycle ----

int32_t Zu_Object::OnCreate(Zu_Object* parent, Zu_XmlNode* node, const Zu_Variant*, int)
{
    // The parent is linked before the node is loaded, because CreateChildObject finds its
    // ancestors through that link. Without a node nothing is loaded and the result is 0.
    SetParentObject(parent);
    return node ? LoadObject(parent, *node) : 0;
}

void Zu_Object::OnDestroy() {}
int32_t Zu_Object::OnCreateComplete() { return 0; }
Zu_Object* Zu_Object::GetGlobalObject() const { return nullptr; }

int Zu_Object::GetNextEnumerable(int index, Zu_XString& name, int enumerableOnly) const
{
    // Callers start with -1 and pass each returned index back in. The end is -2 with an empty
    // name, and passing -2 in again stays at the end instead of starting over.
    if (index < -1) {
        name.Empty();
        return -2;
    }
    // One index space covers both lists: with 3 properties and 2 children, 0 to 2 are properties
    // and 3 to 4 children. Both counts are read anew on each call, so a member added or removed
    // between calls shifts the later indexes.
    int propCount = GetObjPropMapCount();
    int childCount = GetChildCount();
    int i = index + 1;
    for (; i < propCount; ++i) {
        const _MAP_OBJPROP_INFO* row = GetObjPropInfo(i);
        if (!row)
            continue;
        // Any one of these flags hides a property when enumerableOnly is set. Children have no
        // such filter and are listed whenever they have an id.
        const int32_t hidden = ZU_MEMBER_PROTECTED | ZU_MEMBER_PRIVATE | ZU_PROP_DONTENUM;
        if (!enumerableOnly || (row->info.flags & hidden) == 0) {
            name.Set(row->name, -1);
            return i;
        }
    }
    // Starts at 0 when the properties have just run out, or further on when index was already a
    // child: with 3 properties, index 3 gives i = 4 and j = 1.
    for (int j = i - propCount; j < childCount; ++j) {
        const char* id = GetChildObjectID(j);
        if (id) {
            name.Set(id, -1);
            return j + propCount;
        }
    }
    name.Empty();
    return -2;
}

// ---- script error hooks: the thread's last error becomes the code with an EMPTY value ----

void Zu_Object::OnScriptErrorV(int code, const char*, int, const Zu_XString&, const Zu_Variant&)
{
    // Code 0 does not store an error: it removes the thread's entry. The other arguments are not
    // kept.
    ZuSetLastManagedError(code, Zu_Variant::_ZuNullVariant);
}

void Zu_Object::OnScriptErrorVV(int code, const char*, int, const Zu_XString&, const Zu_Variant&,
                                const Zu_Variant&)
{
    ZuSetLastManagedError(code, Zu_Variant::_ZuNullVariant);
}

void Zu_Object::OnScriptErrorVA(int code, const char*, int, const Zu_XString&,
                                const Zu_VariantArray&)
{
    ZuSetLastManagedError(code, Zu_Variant::_ZuNullVariant);
}

// ---- member maps: the root's are empty; the counts follow the virtual map accessors ----

int Zu_Object::GetObjPropMapCount() const { return GetObjPropMapList().GetCount(); }
const Zu_ObjectMapPtr& Zu_Object::GetObjPropMapList() const { return GetPropertyMapList(); }
// The count follows the map list but this lookup does not, so a type that supplies a filled list
// must override the row lookups too. Otherwise its rows are counted yet come back as null, which
// GetNextEnumerable skips.
_MAP_OBJPROP_INFO* Zu_Object::GetObjPropInfo(int) const { return nullptr; }
_MAP_OBJPROP_INFO* Zu_Object::FindObjPropInfo(const char*) const { return nullptr; }
int Zu_Object::GetObjMethodMapCount() const { return GetObjMethodMapList().GetCount(); }
const Zu_ObjectMapPtr& Zu_Object::GetObjMethodMapList() const { return GetMethodMapList(); }
_MAP_OBJMETHOD_INFO* Zu_Object::GetObjMethodInfo(int) const { return nullptr; }
_MAP_OBJMETHOD_INFO* Zu_Object::FindObjMethodInfo(const char*) const { return nullptr; }
_MAP_OBJMESSAGE_INFO* Zu_Object::FindObjMessageInfo(int32_t) { return nullptr; }
int32_t Zu_Object::OnDefaultMessage(int32_t, const Zu_Variant*, int, Zu_Variant*) { return 0; }

// ---- invoke operations on a row found by name ----

int32_t Zu_Object::InvokeGetProperty(_OBJECTPROPINFO* info, Zu_Variant& out) const
{
    // Differs from GetProperty in its codes: an unsupported value type gives ZU_E_NOTAVAILABLE
    // here and ZU_E_FAIL there.
    if (!info)
        return ZU_E_NOTAVAILABLE;
    if (!info->getter)
        return ZU_E_WRITEONLY;
    if (info->valueForm)
        return info->getter(this, out);
    if (!ZuIsPropertyValueType(info->valueType))
        return ZU_E_NOTAVAILABLE;
    info->getter(this, out);
    return 0;
}

int32_t Zu_Object::InvokeSetProperty(_OBJECTPROPINFO* info, const Zu_Variant& value)
{
    if (!info)
        return ZU_E_NOTAVAILABLE;
    // Here the read-only flag does count, unlike in SetProperty, and a missing setter also reads
    // as read-only. The "@name" form is not resolved on this path: the setter gets the value as
    // given.
    if (!info->setter || (info->flags & ZU_PROP_READONLY))
        return ZU_E_READONLY;
    if (!info->valueForm)
        return ZU_E_NOTAVAILABLE;  // typed setters are reached by name only
    return info->setter(this, value);
}

int32_t Zu_Object::InvokeMethod(_OBJECTMETHODINFO* info, const Zu_Variant* args, int count,
                                Zu_Variant& result)
{
    if (!info || !info->handler)
        return ZU_E_NOTAVAILABLE;
    // With null args and a count of 3 the handler is told 0, so its loop over the arguments does
    // not run.
    if (!args || count < 0)
        count = 0;  // a handler never sees arguments that are not there
    if (info->valueForm)
        return info->handler(this, args, count, result);
    // Only typed handlers pass these two tests, on return type and on argument size in stack
    // words. Both come before the call, so a refused method has had no effect and result is
    // unchanged.
    if (!ZuIsCallableReturnType(info->signature.returnType))
        return ZU_E_NOTAVAILABLE;
    if (ZuGetCallStackSize(&info->signature) > ZU_CALLSTACK_MAX_WORDS)
        return ZU_E_FAIL;
    return info->handler(this, args, count, result);
}

int Zu_Object::Reserved90() const { return 0; }
int Zu_Object::Reserved91() const { return 0; }

int32_t Zu_Object::ProcessMessageMap(void* message, int& handled)
{
    // handled is not written here, so if nobody along the super chain sets it, the caller's
    // initial value stands.
    Zu_Object* superObject = GetSuperObject();
    return superObject ? superObject->ProcessMessageMap(message, handled) : 0;
}

int32_t Zu_Object::Reserved93(int32_t) { return 0; }
int32_t Zu_Object::Reserved94(int32_t, int32_t) { return 0; }
int32_t Zu_Object::Reserved95(int32_t, int32_t) { return 0; }
int32_t Zu_Object::Reserved96(int32_t) { return 0; }
int32_t Zu_Object::Reserved97(int32_t) { return 0; }
int Zu_Object::Reserved98(int32_t, int32_t) { return 1; }
int Zu_Object::Reserved99(int32_t, int32_t, int32_t, int32_t) { return 1; }
int32_t Zu_Object::Reserved100(int32_t, int32_t) { return 0; }
int32_t Zu_Object::Reserved101(int32_t, int32_t) { return 0; }
int32_t Zu_Object::Reserved102(int32_t, int32_t) { return 0; }
int32_t Zu_Object::Reserved103(int32_t, int32_t) { return 0; }
int32_t Zu_Object::Reserved104(int32_t, int32_t) { return 0; }
int32_t Zu_Object::SetOverrideMethods(Zu_Object*) { return 0; }
void Zu_Object::SetDefault() {}
void Zu_Object::TerminateScript() {}
int Zu_Object::ChkDefault() const { return 1; }

// ---- text load and save ----

int32_t Zu_Object::Load(const Zu_XString&, const Zu_XString&) { return 0; }
// Supplies the one-space default option and leaves the work to the two-argument form. The root's
// version ignores the text and returns 0, so 0 does not show that anything was read.
int32_t Zu_Object::Load(const Zu_XString& text) { return Load(text, DefaultOption()); }
// out keeps its old content although the result is 0.
int32_t Zu_Object::Save(Zu_XString&, const Zu_XString&) const { return 0; }
int32_t Zu_Object::Save(Zu_XString& out) const { return Save(out, DefaultOption()); }

// ---- non-virtual members ----

int Zu_Object::CompareName(const char* name) const
{
    // Follows strcmp: 0 means the names match, the reverse of IsInstanceOf, where 1 is a match.
    return zu_nullstrcmp(GetName(), name);
}

Zu_Object* Zu_Object::GetDelegateObject() const
{
    // Without derived objects the answer is this object itself, never null. For links A to B to C
    // the result is C; if C links back to A, the walk from A stops there and still gives C.
    const Zu_Object* last = this;
    int depth = 0;
    for (Zu_Object* next = GetDerivedObject(); next && next != this && depth < ZU_MAX_PARENT_DEPTH;
         next = next->GetDerivedObject(), ++depth)
        last = next;
    return const_cast<Zu_Object*>(last);
}

int32_t Zu_Object::TranslateObjectMessage(int32_t messageId, const Zu_Variant* args, int count,
                                          Zu_Variant& result)
{
    // The status of either branch is dropped, so the 0 returned does not tell whether a row was
    // found or its handler succeeded; only result can carry an answer.
    if (_MAP_OBJMESSAGE_INFO* row = FindObjMessageInfo(messageId))
        InvokeMethod(&row->method, args, count, result);
    else
        OnDefaultMessage(messageId, args, count, &result);
    return 0;
}
