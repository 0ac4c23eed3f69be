// Zu_JObjectObject: member table, prototype chain walks, for-in order and Object.prototype.
#include "ScriptLib/builtins/Zu_JObjectObject.h"

#include <atomic>
#include <cmath>
#include <typeinfo>
#include <utility>

#include "ScriptLib/builtins/Zu_JFunctionObject.h"
#include "ScriptLib/run/Zu_ScriptTypes.h"
#include "foundation/Zu_Status.h"
#include "foundation/Zu_StrUtil.h"
#include "object/Zu_ObjectPtr.h"
#include "object/Zu_ScriptFunction.h"

static const char s_typeNameJObjectObject[] = "JObjectObject";
static const char s_typeNameJArrayObject[] = "JArrayObject";

namespace {

// Depth of the chain walks running on this thread. A walk recurses through each prototype's own
// override, so the bound must live outside any one object.
ZU_HOT_TLS thread_local int t_chainDepth = 0;

struct ChainStep {
    bool ok;
    ChainStep() noexcept : ok(t_chainDepth < Zu_JObjectObject::kMaxChainDepth) { ++t_chainDepth; }
    ~ChainStep() { --t_chainDepth; }
};

// The next object of a walk, or null at a null link or a self-link.
inline Zu_JObjectObject* NextLink(const Zu_JObjectObject* object) noexcept
{
    Zu_JObjectObject* proto = object->GetPrototype();
    return proto == object ? nullptr : proto;
}

// Kinds of what a member holds, beyond ZU_JFUNCTION_KIND.
constexpr int kNotFunction = -2;
constexpr int kUnknownKind = -1;  // a function object that does not tell its kind

// The kind of function a member holds (a BYREF is followed); function := the script object of
// a function whose kind is known, else null.
int FunctionKindOf(const Zu_Variant& member, Zu_JObjectObject*& function) noexcept
{
    function = nullptr;
    Zu_Object* object = member.Deref().ToObject();
    if (!object || !object->IsInstanceOf(Zu_ScriptFunction::_TypeCode()))
        return kNotFunction;
    Zu_JObjectObject* script = Zu_JObjectObject::AsJObjectObject(object);
    int kind = script ? script->GetFunctionKind() : kUnknownKind;
    if (kind < 0)
        return kUnknownKind;
    function = script;
    return kind;
}

// Conversions running with script methods turned off: the native parts of a conversion (the
// text form a ConvToValue falls back to, Object.prototype.toString) never call script code.
ZU_HOT_TLS thread_local int t_nativeConversions = 0;

struct NativeConversions {
    NativeConversions() noexcept { ++t_nativeConversions; }
    ~NativeConversions() { --t_nativeConversions; }
    NativeConversions(const NativeConversions&) = delete;
    NativeConversions& operator=(const NativeConversions&) = delete;
};

// What a conversion does with the member a chain holds under valueOf or toString.
enum class ConvMethod { None, Script, Native };

ConvMethod ConversionMethodOf(const Zu_JObjectObject* object, const Zu_XString& name,
                              Zu_JObjectObject*& function)
{
    function = nullptr;
    Zu_Variant member;
    if (object->GetVariable(name, member, 1) != 0)
        return ConvMethod::None;
    Zu_JObjectObject* held = Zu_JObjectObject::AsJObjectObject(member.Deref().ToObject());
    const int kind = held ? held->GetFunctionKind() : -1;
    if (kind == ZU_JFUNC_SCRIPT) {
        function = held;
        return ConvMethod::Script;
    }
    return kind == ZU_JFUNC_NATIVE_METHOD || kind == ZU_JFUNC_NATIVE_STATIC ? ConvMethod::Native
                                                                           : ConvMethod::None;
}

bool IsPrimitive(const Zu_Variant& value) noexcept
{
    const Zu_Variant& v = value.Deref();
    return v.GetType() != ZU_VT_ARRAY && (v.GetType() != ZU_VT_OBJECT || !v.m_val.objVal);
}

// A value store into an existing member: written through a BYREF member, attribute byte kept.
// A plainly stored value is never an owned child, whatever the member held before.
void StoreMember(Zu_Variant& member, const Zu_Variant& value) noexcept
{
    member.Set(value);
    if (!member.IsByRef())
        member.SetOwnedChild(0);
}

}  // namespace

// ---- construction and identity ----

namespace {
// The memory the class's operator new gave last, until the constructor has seen it.
ZU_HOT_TLS thread_local void* t_newMemory = nullptr;
ZU_HOT_TLS thread_local size_t t_newSize = 0;
}  // namespace

Zu_JObjectObject::Zu_JObjectObject() noexcept
    : m_members(nullptr), m_prototype(nullptr), m_runBase(nullptr)
{
    SetTraceable();
    const uintptr_t at = reinterpret_cast<uintptr_t>(this) - reinterpret_cast<uintptr_t>(t_newMemory);
    if (t_newMemory && at < t_newSize)
        m_table.LendBlock(m_tableBlock);
    t_newMemory = nullptr;
}

void* Zu_JObjectObject::operator new(size_t size) noexcept
{
    void* memory = ZuMemAlloc(size);
    t_newMemory = memory;
    t_newSize = size;
    return memory;
}

void Zu_JObjectObject::operator delete(void* p, size_t size) noexcept
{
    if (!Zu_HashArrayBase::KeepLender(p, size))
        ZuMemFree(p);
}

std::atomic<uint64_t> Zu_JObjectObject::s_prototypeSerial{1};

Zu_JObjectObject::~Zu_JObjectObject()
{
    ChainChanged();  // another object may come to live at this address
    ReleaseMembers();
}

const char* Zu_JObjectObject::_TypeName() noexcept { return s_typeNameJObjectObject; }

ZuTypeCode Zu_JObjectObject::_TypeCode() noexcept
{
    return reinterpret_cast<ZuTypeCode>(s_typeNameJObjectObject);
}

const Zu_XString& Zu_JObjectObject::ConstructorName()
{
    static const Zu_XString s_name("constructor");
    return s_name;
}

const Zu_XString& Zu_JObjectObject::PrototypeName()
{
    static const Zu_XString s_name("prototype");
    return s_name;
}

Zu_JObjectObject* Zu_JObjectObject::AsJObjectObject(const Zu_Object* object) noexcept
{
    if (!object)
        return nullptr;
    // A plain script object (most are) needs no search of its class tree.
    if (typeid(*object) == typeid(Zu_JObjectObject))
        return static_cast<Zu_JObjectObject*>(const_cast<Zu_Object*>(object));
    if (!object->IsInstanceOf(_TypeCode()))
        return nullptr;
    return dynamic_cast<Zu_JObjectObject*>(const_cast<Zu_Object*>(object));
}

const char* Zu_JObjectObject::GetTypeName() const { return _TypeName(); }

int Zu_JObjectObject::IsInstanceOf(ZuTypeCode typeCode) const
{
    return typeCode == _TypeCode() ? 1 : Zu_Object::IsInstanceOf(typeCode);
}

int Zu_JObjectObject::IsInstanceOf(const char* typeName) const
{
    return zu_nullstrcmp(typeName, _TypeName()) == 0 ? 1 : Zu_Object::IsInstanceOf(typeName);
}

int Zu_JObjectObject::ScriptPrimitive(bool stringHint, Zu_Variant& out) const
{
    if (t_nativeConversions > 0)
        return 0;
    Zu_Object* context = ZuScriptRunContext();
    if (!context)
        return 0;
    static const Zu_XString s_valueOf("valueOf"), s_toString("toString");
    const Zu_XString* names[2] = {&s_valueOf, &s_toString};
    if (stringHint)
        std::swap(names[0], names[1]);
    Zu_JObjectObject* functions[2];
    const ConvMethod methods[2] = {ConversionMethodOf(this, *names[0], functions[0]),
                                   ConversionMethodOf(this, *names[1], functions[1])};
    if (methods[0] != ConvMethod::Script && methods[1] != ConvMethod::Script)
        return 0;  // nothing script code defines: the native conversion, unchanged
    if (ZuHasConversionFailure())
        return -1;  // an earlier conversion failed: no more script code until it is taken
    for (int i = 0; i < 2; ++i) {
        if (methods[i] == ConvMethod::Native) {
            // The native valueOf gives the object itself; the native toString is the native
            // conversion.
            if (names[i] == &s_toString)
                return 0;
            continue;
        }
        if (methods[i] != ConvMethod::Script)
            continue;
        Zu_ObjectPtr keepFunction(functions[i]);
        Zu_ObjectPtr keepSelf(const_cast<Zu_JObjectObject*>(this));
        Zu_Variant result;
        int32_t st = functions[i]->CallMethod(context, const_cast<Zu_JObjectObject*>(this), nullptr,
                                              nullptr, 0, result);
        if (st != 0 && st != 16) {
            ZuSetConversionFailure(st);
            return -1;
        }
        if (IsPrimitive(result)) {
            out.SetValue(result.Deref());
            out.SetAttribute(0);
            return 1;
        }
    }
    return 0;
}

int Zu_JObjectObject::ConvToValue(Zu_Variant& out) const
{
    const int r = ScriptPrimitive(false, out);
    if (r != 0) {
        if (r < 0)
            out.Reset();
        return r > 0 ? 1 : 0;
    }
    NativeConversions native;
    return Zu_Object::ConvToValue(out);
}

int Zu_JObjectObject::ConvToString(Zu_XString& out) const
{
    Zu_Variant value;
    const int r = ScriptPrimitive(true, value);
    if (r > 0) {
        value.ToString(out);
        return 1;
    }
    if (r < 0) {
        out.Empty();
        return 0;
    }
    out.Set("[object Object]", -1);
    return 1;
}

// ---- fields ----

void Zu_JObjectObject::ReleaseMembers() noexcept
{
    Zu_JObjectObject* proto = m_prototype;
    m_prototype = nullptr;
    if (!m_members) {
        if (proto && proto != this)
            proto->Release();
        return;
    }
    m_members = nullptr;
    // A member that names this object as its parent (a literal's method, which may live on
    // elsewhere) is left without a parent rather than with a link to a freed object.
    for (int32_t i = 0, n = m_parentOfMembers ? m_table.GetCount() : 0; i < n; ++i) {
        const Zu_Variant& value = m_table.GetAt(i)->m_value;
        if (value.GetType() == ZU_VT_OBJECT && value.m_val.objVal &&
            value.m_val.objVal->GetParentObject() == this)
            value.m_val.objVal->SetParentObject(nullptr);
    }
    // The table is detached before its items go: a release that re-enters finds it empty.
    m_table.ReleaseAll();
    if (proto && proto != this)
        proto->Release();
}

void Zu_JObjectObject::OnDestroy() { ReleaseMembers(); }

int32_t Zu_JObjectObject::SetPrototype(Zu_JObjectObject* proto) noexcept
{
    if (proto == m_prototype)
        return ZU_S_OK;
    if (proto && proto != this) {
        // The new chain must neither come back to this object nor run past the depth bound.
        int depth = 1;
        for (const Zu_JObjectObject* link = proto; link; link = NextLink(link), ++depth) {
            if (link == this || depth >= kMaxChainDepth)
                return ZU_E_FAIL;
        }
        proto->AddRef();
    }
    if (proto)
        proto->m_prototypeOf = true;
    ChainChanged();
    Zu_JObjectObject* old = m_prototype;
    m_prototype = proto;
    if (old && old != this)
        old->Release();
    return ZU_S_OK;
}

int32_t Zu_JObjectObject::SetPrototypeFromConstructor(const Zu_Object* constructor)
{
    int32_t hint = -1;
    return SetPrototypeFromConstructor(constructor, hint);
}

int32_t Zu_JObjectObject::SetPrototypeFromConstructor(const Zu_Object* constructor, int32_t& hint)
{
    // A function object's own member is what its lookup gives first; read in place, no copy
    // (the member keeps proto alive until it is linked).
    if (constructor && typeid(*constructor) == typeid(Zu_JFunctionObject)) {
        const auto* function = static_cast<const Zu_JObjectObject*>(constructor);
        if (const Zu_Variant* member = function->FindOwnMember(PrototypeName(), hint)) {
            const Zu_Object* proto = member->Deref().ToObject();
            // A prototype of this object's own class (a wrapper's) needs no class search.
            if (proto && typeid(*proto) == typeid(*this))
                return SetPrototype(static_cast<Zu_JObjectObject*>(const_cast<Zu_Object*>(proto)));
            return SetPrototype(AsJObjectObject(proto));
        }
    }
    Zu_JObjectObject* proto = nullptr;
    Zu_Variant value;
    if (constructor && constructor->GetVariable(PrototypeName(), value, 0) == 0)
        proto = AsJObjectObject(value.ToObject());
    return SetPrototype(proto);  // value keeps proto alive until it is linked
}

int32_t Zu_JObjectObject::SetPrototypeFromPlainConstructor(const Zu_JObjectObject* constructor)
{
    // The constructor's own member, as its chain would give it first; functions made alike keep
    // it at one position, tried first (only a hint, so threads share it).
    static std::atomic<int32_t> s_hint{-1};
    const int32_t tried = s_hint.load(std::memory_order_relaxed);
    int32_t hint = tried;
    const Zu_Variant* member = constructor ? constructor->FindOwnMember(PrototypeName(), hint) : nullptr;
    if (member && hint != tried)
        s_hint.store(hint, std::memory_order_relaxed);
    if (!member)
        return SetPrototypeFromConstructor(static_cast<const Zu_Object*>(constructor));
    return SetPrototype(AsJObjectObject(member->Deref().ToObject()));
}

int32_t Zu_JObjectObject::DefineConstructorMember(const Zu_Object* constructor)
{
    Zu_JMemberTable* table = GetMemberTable();
    Zu_Variable* member = table ? table->AddItem(ConstructorName()) : nullptr;
    if (!member)
        return ZU_E_FAIL;
    member->m_value.SetObjectValue(constructor, 0);
    member->m_value.SetAttribute(ZU_ATTR_DONTENUM);
    return ZU_S_OK;
}

void Zu_JObjectObject::BecomeParentOf(Zu_Object* child) noexcept
{
    m_parentOfMembers = true;
    child->SetParentObject(this);
}

void Zu_JObjectObject::TraceReferences(Zu_ReferenceTracer& tracer) const
{
    if (m_prototype != this)
        tracer.Visit(m_prototype);
    for (int32_t i = 0, n = m_members ? m_members->GetCount() : 0; i < n; ++i)
        tracer.Visit(m_members->GetAt(i)->m_value);
}

Zu_JMemberTable* Zu_JObjectObject::GetMemberTable()
{
    // Every member is added through the table this gives.
    ChainChanged();
    EnsureMembers();
    if (!m_members)
        m_members = &m_table;
    return m_members;
}

int32_t Zu_JObjectObject::GetMemberCount() const noexcept
{
    EnsureMembers();
    return m_members ? m_members->GetCount() : 0;
}

Zu_Variable* Zu_JObjectObject::PeekMemberAt(int32_t pos) const noexcept
{
    EnsureMembers();
    return m_members ? m_members->GetAt(pos) : nullptr;
}

Zu_Variant* Zu_JObjectObject::FindOwnMember(const char* name) const noexcept
{
    // The pending member is a function's "prototype": other names are not made for a lookup.
    if (m_pendingMembers && zu_nullstrcmp(name, PrototypeName()) == 0)
        EnsureMembers();
    if (m_slotMembers) {
        if (Zu_Variant* member = FindSlotMember(name))
            return member;
    }
    return FindTableMember(name);
}

Zu_Variant* Zu_JObjectObject::FindOwnMemberSlow(const Zu_XString& name, int32_t& hint) const noexcept
{
    if (m_pendingMembers && name.GetLength() == PrototypeName().GetLength())
        return FindOwnMember(static_cast<const char*>(name));
    if (m_slotMembers) {
        if (Zu_Variant* member = FindSlotMember(name))
            return member;
    }
    if (!m_members)
        return nullptr;
    Zu_Variable* member = m_members->FindHinted(name, hint);
    return member ? &member->m_value : nullptr;
}

Zu_Variant* Zu_JObjectObject::FindTableMember(const char* name) const noexcept
{
    if (!m_members)
        return nullptr;
    Zu_Variable* member = m_members->Lookup(name ? name : "");
    return member ? &member->m_value : nullptr;
}

const Zu_Variant* Zu_JObjectObject::PeekSlot(int32_t, Zu_XString&) const { return nullptr; }

Zu_Variant* Zu_JObjectObject::FindSlotMember(const char*) const noexcept { return nullptr; }

int32_t Zu_JObjectObject::GetListedCount() const noexcept
{
    return (m_slotMembers ? GetSlotCount() : 0) + GetMemberCount();
}

const Zu_Variant* Zu_JObjectObject::PeekListed(int32_t pos, Zu_XString& name) const
{
    const int32_t slots = m_slotMembers ? GetSlotCount() : 0;
    if (pos < slots)
        return PeekSlot(pos, name);
    const Zu_Variable* member = PeekMemberAt(pos - slots);
    if (!member)
        return nullptr;
    name = member->m_name;
    return &member->m_value;
}

// ---- named variables ----

int32_t Zu_JObjectObject::GetVariable(const Zu_XString& name, Zu_Variant& out, int byRef) const
{
    ChainStep step;
    if (!step.ok)
        return ZU_E_FAIL;
    const Zu_Variant* member = FindOwnMember(name);
    Zu_JObjectObject* proto = NextLink(this);
    if (!member && proto)
        member = proto->FindOwnMember(name);
    if (member) {
        if (byRef)
            out.SetReference(member);
        else
            out.SetValue(*member);
        return ZU_S_OK;
    }
    return proto ? proto->GetVariable(name, out, byRef) : ZU_E_FAIL;
}

int32_t Zu_JObjectObject::SetVariable(const Zu_XString& name, const Zu_Variant& value)
{
    if (Zu_Variant* member = FindOwnMember(name)) {
        StoreMember(*member, value);
        return ZU_S_OK;
    }
    Zu_JObjectObject* proto = NextLink(this);
    if (!proto)
        return ZU_E_FAIL;
    if (!proto->FindOwnMember(name)) {
        Zu_Variant scratch;
        if (proto->GetVariable(name, scratch, 0) != 0)
            return ZU_E_FAIL;  // a name no object of the chain has is not created
    }
    return AddVariable(name, value, 0);
}

int32_t Zu_JObjectObject::AddVariable(const Zu_XString& name, const Zu_Variant& value, int flags)
{
    Zu_JMemberTable* table = GetMemberTable();
    Zu_Variable* member = table ? table->AddItem(name) : nullptr;
    if (!member)
        return ZU_E_FAIL;
    StoreAdded(member->m_value, value, flags);
    return ZU_S_OK;
}

inline int32_t Zu_JObjectObject::MoveIntoMember(Zu_Variable* member, Zu_Variant& value)
{
    if (!member)
        return ZU_E_FAIL;
    Zu_Variant& stored = member->m_value;
    // A new member (EMPTY, nothing to release) takes the value's words and its reference.
    if (stored.m_type != ZU_VT_EMPTY || value.IsByRef() || value.GetOwnedChild()) {
        StoreAdded(stored, value, 0);
        return ZU_S_OK;
    }
    stored.m_type = value.m_type;
    stored.m_classId = value.m_classId;
    stored.m_val.raw = value.m_val.raw;
    stored.SetAttribute(0);
    stored.SetOwnedChild(0);
    value.m_type = ZU_VT_EMPTY;
    value.m_classId = 0;
    value.m_val.raw = 0;
    return ZU_S_OK;
}

int32_t Zu_JObjectObject::AddMovedMember(const Zu_XString& name, Zu_Variant& value,
                                         const uint32_t* hash)
{
    Zu_JMemberTable* table = GetMemberTable();
    if (!table)
        return ZU_E_FAIL;
    return MoveIntoMember(table->GetAt(hash ? table->AddNameHashed(name, *hash) : table->AddName(name)),
                          value);
}

int32_t Zu_JObjectObject::AddMovedMemberTakingName(Zu_XString& name, uint32_t hash,
                                                   Zu_Variant& value)
{
    Zu_JMemberTable* table = GetMemberTable();
    return table ? MoveIntoMember(table->GetAt(table->TakeNameHashed(name, hash)), value)
                 : ZU_E_FAIL;
}

int32_t Zu_JObjectObject::AddMovedAbsentMember(const Zu_XString& name, uint32_t hash,
                                               Zu_Variant& value)
{
    Zu_JMemberTable* table = GetMemberTable();
    return table ? MoveIntoMember(table->GetAt(table->AppendAbsentHashed(name, hash)), value)
                 : ZU_E_FAIL;
}

void Zu_JObjectObject::StoreAdded(Zu_Variant& stored, const Zu_Variant& value, int flags)
{
    stored.SetValue(value);  // releases the old value by its own owned-child flag
    stored.SetAttribute(uint8_t(flags & 0xFF));
    const bool owned = (flags & 0xFF00) == 0xFF00 && stored.GetType() == ZU_VT_OBJECT &&
                       stored.m_val.objVal != nullptr;
    stored.SetOwnedChild(owned ? 1 : 0);
}

int32_t Zu_JObjectObject::DelVariable(const Zu_XString& name)
{
    const Zu_Variant* member = FindOwnMember(name);
    if (!member)
        return ZU_E_NOMEMBER;
    if (member->GetAttribute() & ZU_ATTR_DONTDELETE)
        return ZU_E_FAIL;
    return m_members && m_members->RemoveByName(name) == 1 ? ZU_S_OK : ZU_E_FAIL;
}

// ---- members by name ----

namespace {

// Table positions where GetObjectByName last found a name, own and on the prototype, by the
// address of the name (a compiled operation's operand): a method a prototype holds is found
// again without hashing its name. Only hints, so threads share them.
std::atomic<int32_t> s_nameHints[256][2];

std::atomic<int32_t>* NameHints(const Zu_XString& name) noexcept
{
    return s_nameHints[(reinterpret_cast<uintptr_t>(&name) >> 3) % 256];
}

}  // namespace

int Zu_JObjectObject::GetObjectByName(const Zu_XString& name, Zu_Variant* holder,
                                      _InvokeFuncInfo& info, ZU_OBJECT_RELATION relation) const
{
    ChainStep step;
    if (!step.ok)
        return -1;
    std::atomic<int32_t>* const hints = NameHints(name);
    if (const Zu_Variant* member = FindOwnMember(name, hints[0])) {
        if (holder)
            holder->SetReference(member);
        return 1;
    }
    if (_MAP_OBJPROP_INFO* row = FindObjPropInfo(name)) {
        if (holder)
            holder->SetObjectValue(this, 0);
        info.prop = &row->info;
        return ZU_MAP_KIND_PROPERTY;
    }
    Zu_JObjectObject* proto = NextLink(this);
    if (!proto)
        return -1;
    if (const Zu_Variant* member = proto->FindOwnMember(name, hints[1])) {
        if (holder)
            holder->SetReference(member);
        return 0x101;
    }
    // A variable found deeper in the chain is still a prototype member to this object: a store
    // through it must shadow, never write the prototype's value.
    int found = proto->GetObjectByName(name, holder, info, relation);
    return found >= 1 && found <= 3 ? 0x100 + found : found;
}

int32_t Zu_JObjectObject::GetProperty(const Zu_XString& name, Zu_Variant& out) const
{
    const Zu_Variant* member = FindOwnMember(name);
    if (!member)
        return Zu_Object::GetProperty(name, out);
    Zu_JObjectObject* function;
    const int kind = FunctionKindOf(*member, function);
    if (kind == kNotFunction) {
        out.SetValue(*member);
        return ZU_S_OK;
    }
    if (kind != ZU_JFUNC_GETTER && kind != ZU_JFUNC_ACCESSOR)
        return ZU_E_FAIL;  // an ordinary function is no value of a property read
    Zu_ObjectPtr keep(function);  // the getter may overwrite its own member
    Zu_Object* self = const_cast<Zu_JObjectObject*>(this);
    return function->CallMethod(self, nullptr, nullptr, nullptr, 0, out) == 0 ? ZU_S_OK : ZU_E_FAIL;
}

int32_t Zu_JObjectObject::SetProperty(const Zu_XString& name, const Zu_Variant& value)
{
    Zu_Variant* member = FindOwnMember(name);
    if (!member)
        return Zu_Object::SetProperty(name, value);
    Zu_JObjectObject* function;
    const int kind = FunctionKindOf(*member, function);
    if (kind == kNotFunction) {
        StoreMember(*member, value);
        return ZU_S_OK;
    }
    if (kind != ZU_JFUNC_SETTER && kind != ZU_JFUNC_ACCESSOR)
        return ZU_E_FAIL;
    Zu_ObjectPtr keep(function);
    Zu_Variant argument;  // a copy that never claims an owned child of value
    argument.SetValue(value);
    Zu_Variant scratch;
    return function->CallMethod2(this, nullptr, nullptr, &argument, 1, scratch) == 0 ? ZU_S_OK
                                                                                    : ZU_E_FAIL;
}

int32_t Zu_JObjectObject::CallMethod(const Zu_XString& name, const Zu_Variant* args, int count,
                                     Zu_Variant& result)
{
    const Zu_Variant* member = FindOwnMember(name);
    if (!member)
        return Zu_Object::CallMethod(name, args, count, result);
    // Exactly an OBJECT: a BYREF member is not followed here.
    if (member->GetType() != ZU_VT_OBJECT || !member->m_val.objVal)
        return ZU_E_NOMEMBER;
    Zu_Object* object = member->m_val.objVal;
    if (!object->IsInstanceOf(Zu_ScriptFunction::_TypeCode()))
        return ZU_E_NOMEMBER;
    if (!args || count < 1) {
        args = nullptr;
        count = 0;
    }
    Zu_ObjectPtr keep(object);  // the call may overwrite the member that holds it
    Zu_JObjectObject* script = AsJObjectObject(object);
    if (script && script->GetFunctionKind() >= 0)
        return script->CallMethod(this, this, nullptr, args, count, result);
    if (Zu_ScriptFunction* function = Zu_ScriptFunction::AsScriptFunction(object))
        return function->CallMethod(this, this, nullptr, args, count, result);
    return ZU_E_NOMEMBER;
}

// ---- function members: a plain object is none ----

int Zu_JObjectObject::GetFunctionKind() const { return -1; }

int32_t Zu_JObjectObject::CallMethod(Zu_Object*, Zu_Object*, Zu_Object*, const Zu_Variant*, int,
                                     Zu_Variant&)
{
    return ZU_E_NOMEMBER;
}

int32_t Zu_JObjectObject::CallMethod2(Zu_Object*, Zu_Object*, Zu_Object*, const Zu_Variant*, int,
                                      Zu_Variant&)
{
    return ZU_E_NOMEMBER;
}

// ---- enumeration ----

int Zu_JObjectObject::GetNextEnumerable(int previous, Zu_XString& name, int enumerableOnly) const
{
    ChainStep step;
    if (previous <= -2 || !step.ok) {
        name.Empty();
        return -2;
    }
    const int first = previous + 1;
    const int ownCount = GetListedCount();
    for (int pos = first; pos < ownCount; ++pos) {
        const Zu_Variant* member = PeekListed(pos, name);
        if (member && !(member->GetAttribute() & ZU_ATTR_DONTENUM))
            return pos;
    }
    Zu_JObjectObject* proto = NextLink(this);
    if (!proto || IsInstanceOf(s_typeNameJArrayObject)) {  // arrays list no inherited members
        name.Empty();
        return -2;
    }
    const int protoCount = proto->GetListedCount();
    const int base = ownCount + protoCount;
    int k = previous - base;
    if (first < base) {
        for (int pos = first > ownCount ? first - ownCount : 0; pos < protoCount; ++pos) {
            const Zu_Variant* member = proto->PeekListed(pos, name);
            if (!member || (member->GetAttribute() & ZU_ATTR_DONTENUM) ||
                FindObjMethodInfo(name) || FindOwnMember(name))
                continue;
            return ownCount + pos;
        }
        k = -1;  // as if the prototype's last member had been returned
    }
    // The deeper chain, through the prototype's own enumeration; position base + r stands for
    // its position r. Names the prototype itself holds were listed above.
    for (;;) {
        int r = proto->GetNextEnumerable(k, name, enumerableOnly);
        if (r < 0) {
            name.Empty();
            return -2;
        }
        if (!proto->FindOwnMember(name))
            return r + base;
        k = r;
    }
}

// ---- Object.prototype ----

using Self = Zu_JObjectObject;  // keeps each row on one line

static const _MAP_OBJMETHOD_INFO s_methodRows[] = {
    //             name                    id    argc  handler                              usage
    ZU_METHOD_ROW("isPrototypeOf",        1002, 1,    &Self::method_isPrototypeOf,        "isPrototypeOf(objObject2)"),
    ZU_METHOD_ROW("hasOwnProperty",       1003, 1,    &Self::method_hasOwnProperty,       "hasOwnProperty(strProName)"),
    ZU_METHOD_ROW("propertyIsEnumerable", 1004, 1,    &Self::method_propertyIsEnumerable, "propertyIsEnumerable(strProName)"),
    ZU_METHOD_ROW("toLocaleString",       1005, 0,    &Self::method_toLocaleString,       "toLocaleString([locale])"),
    ZU_METHOD_ROW("toString",             1006, 0,    &Self::method_toString,             "toString([nRadix])"),
    ZU_METHOD_ROW("valueOf",              1007, 0,    &Self::method_valueOf,              "valueOf()"),
    ZU_MAP_END
};

ZU_IMPLEMENT_METHOD_MAP(Zu_JObjectObject, Zu_Object, s_methodRows)

int32_t Zu_JObjectObject::method_isPrototypeOf(const Zu_Variant* args, int count,
                                               Zu_Variant& result)
{
    if (!args || count < 1)
        return ZU_E_FAIL;
    int found = 0;
    const Zu_JObjectObject* object = AsJObjectObject(args[0].ToObject());
    for (int depth = 0; object && depth < kMaxChainDepth; ++depth) {
        Zu_JObjectObject* link = AsJObjectObject(object->GetPrototype());
        if (!link || link == object)
            break;
        if (link == this) {
            found = 1;
            break;
        }
        object = link;
    }
    result.AssignBoolean(found);
    return ZU_S_OK;
}

int32_t Zu_JObjectObject::method_hasOwnProperty(const Zu_Variant* args, int count,
                                                Zu_Variant& result)
{
    if (!args || count < 1)
        return ZU_E_FAIL;
    Zu_XString name = args[0].GetString();
    result.AssignBoolean(FindOwnMember(name) || FindObjPropInfo(name) ? 1 : 0);
    return ZU_S_OK;
}

int32_t Zu_JObjectObject::method_propertyIsEnumerable(const Zu_Variant* args, int count,
                                                      Zu_Variant& result)
{
    if (!args || count < 1)
        return ZU_E_FAIL;
    Zu_XString name = args[0].GetString();
    const Zu_Variant* member = FindOwnMember(name);
    result.AssignBoolean(member && !(member->GetAttribute() & ZU_ATTR_DONTENUM) ? 1 : 0);
    return ZU_S_OK;
}

int32_t Zu_JObjectObject::method_toLocaleString(const Zu_Variant* args, int count,
                                                Zu_Variant& result)
{
    Zu_Variant value;
    ConvToValue(value);
    Zu_XString locale;
    if (args && count >= 1)
        locale = args[0].GetString();
    Zu_XString text;
    value.ToLocaleString(text, locale);
    result.AssignString(text);
    return ZU_S_OK;
}

int32_t Zu_JObjectObject::method_toString(const Zu_Variant* args, int count, Zu_Variant& result)
{
    NativeConversions native;  // Object.prototype.toString itself: no script valueOf
    return ToStringRadix(this, args, count, result);
}

int32_t Zu_JObjectObject::method_valueOf(const Zu_Variant*, int, Zu_Variant& result)
{
    result.SetObjectValue(this, 0);
    return ZU_S_OK;
}

int32_t Zu_JObjectObject::ToStringRadix(const Zu_Object* object, const Zu_Variant* args, int count,
                                        Zu_Variant& result)
{
    Zu_Variant value;
    if (object)
        object->ConvToValue(value);
    const uint8_t type = value.Deref().GetType();
    Zu_XString text = value.GetString();
    if ((type != ZU_VT_INT32 && type != ZU_VT_DOUBLE && type != ZU_VT_DECIMAL) || !args ||
        count < 1) {
        result.AssignString(text);
        return ZU_S_OK;
    }
    const int32_t radix = args[0].ToInt32(0, 0);
    if (radix < 2 || radix > 36) {
        result.Reset();
        return ZU_E_REGEXPREPEAT;
    }
    const double x = text.ToDouble(0, 0);
    if (std::isinf(x))
        text.Set(x > 0 ? "Infinity" : "-Infinity", -1);
    else if (!std::isnan(x) && radix != 10)
        text = FormatRadix(x, radix);
    result.AssignString(text);
    return ZU_S_OK;
}

Zu_XString Zu_JObjectObject::FormatRadix(double x, int radix)
{
    static const char s_digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    // The longest integer part is 1024 binary digits; the fraction stops below half an ulp of
    // the value (0.1 in radix 3 never ends by itself) and never passes 1100 digits.
    constexpr int kMaxFractionDigits = 1100;
    char intDigits[1100];
    if (radix < 2 || radix > 36 || !std::isfinite(x))
        return Zu_XString();
    if (x == 0)
        return Zu_XString("0");
    const bool negative = x < 0;
    if (negative)
        x = -x;

    int n = 0;
    for (double q = std::floor(x); q != 0 && n < int(sizeof intDigits);) {
        double d = std::fmod(q, radix);
        intDigits[n++] = s_digits[int(d)];
        q = (q - d) / radix;
    }
    Zu_XString text;
    if (negative)
        text += '-';
    if (n == 0 && (negative || x != std::floor(x)))
        text += '0';
    while (n > 0)
        text += intDigits[--n];

    double f = x - std::floor(x);
    if (f != 0) {
        text += '.';
        const double halfUlp = (std::nextafter(x, INFINITY) - x) / 2;
        double weight = 1;  // radix^-digits written so far
        for (int written = 0; f != 0 && written < kMaxFractionDigits; ++written) {
            f *= radix;
            double d = std::floor(f);
            text += s_digits[int(d)];
            f -= d;
            weight /= radix;
            if (f * weight <= halfUlp)
                break;
        }
    }
    return text;
}
