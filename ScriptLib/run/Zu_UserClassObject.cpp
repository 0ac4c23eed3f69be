/*
 * Runs classes declared in script: a class object holds statics, access levels and member
 * templates, and an instance is a chain of parts linked from the most derived class down through
 * m_super. CreateInstanceObject builds the chain without members. CreateMembers then fills the
 * script parts from their classes' templates, so SetRunBaseObject has to come first, because the
 * templates are instantiated against the global object found through the run base. Instance
 * lookups try the part's own table, then Zu_Object, then the super part. Links down the chain and
 * to the class are counted, while links back up are plain pointers that OnDestroy has to clear.
 */
#include "ScriptLib/run/Zu_UserClassObject.h"

#include <typeinfo>

#include "ScriptLib/builtins/Zu_JFunctionObject.h"
#include "ScriptLib/run/Zu_NamedItemArrayObject.h"
#include "foundation/Zu_Status.h"

static const char s_typeNameUserClassObject[] = "UserClassObject";
static const char s_typeNameUserInstanceObject[] = "UserInstanceObject";

ZU_IMPLEMENT_TYPE_IDENTITY(Zu_UserClassObject, Zu_ClassObjectBase, s_typeNameUserClassObject)
ZU_IMPLEMENT_TYPE_IDENTITY(Zu_UserInstanceObject, Zu_Object, s_typeNameUserInstanceObject)

namespace {

// Chains longer than this are refused as cyclic.
constexpr int kMaxChain = 256;

// Looks through a reference first, so a member that refers to a function counts as one. Anything
// that is not an object gives null.
Zu_JFunctionObject* FunctionIn(const Zu_Variant& v)
{
    const Zu_Variant& held = v.Deref();
    return held.GetType() == ZU_VT_OBJECT ? Zu_JFunctionObject::AsJFunctionObject(held.m_val.objVal)
                                          : nullptr;
}

// Removes name from table unless it is not deletable: 0, -1 or -5.
int32_t DeleteMember(Zu_VariableArray& table, const Zu_XString& name)
{
    const Zu_Variable* member = table.Lookup(name);
    if (!member)
        return ZU_E_NOMEMBER;
    // A protected member is reported as ZU_E_FAIL and a missing one as ZU_E_NOMEMBER, so callers
    // can tell the two apart.
    if (member->m_value.GetAttribute() & ZU_ATTR_DONTDELETE)
        return ZU_E_FAIL;
    Zu_VariableArrayBase* body = table.GetBody();
    return body && body->RemoveByName(name) == 1 ? 0 : ZU_E_FAIL;
}

// The first object along the GetGlobalObject links from start that has "Function", or null.
Zu_Object* GlobalWithFunction(const Zu_Object* start)
{
    // The walk begins at start's global object; start itself is not probed.
    static const Zu_XString s_function("Function");
    Zu_Object* g = start->GetGlobalObject();
    for (int guard = 0; g && guard < kMaxChain; ++guard) {
        Zu_Variant probe;
        if (g->GetVariable(s_function, probe, 0) == 0)
            return g;
        Zu_Object* next = g->GetGlobalObject();
        // A global object that names itself as its own global is the root, so the walk ends there
        // instead of spinning until the guard runs out.
        if (next == g)
            break;
        g = next;
    }
    return nullptr;
}

// Reports the values of table when its holder alone holds the table (copies share one).
void TraceTable(const Zu_VariableArray& table, Zu_ReferenceTracer& tracer)
{
    const Zu_VariableArrayBase* body = table.GetBody();
    // A count above 1 means another table uses the same body. If both holders reported it, one
    // reference per value would be counted twice.
    if (!body || const_cast<Zu_VariableArray&>(table).GetObject()->GetRefCount() != 1)
        return;
    for (int32_t i = 0; i < body->GetCount(); ++i)
        tracer.Visit(body->GetAt(i)->m_value);
}

}  // namespace

// ---- class object ----

Zu_UserClassObject::Zu_UserClassObject(const char* className) : Zu_ClassObjectBase(className)
{
    SetTraceable();
}

void Zu_UserClassObject::TraceReferences(Zu_ReferenceTracer& tracer) const
{
    // The access table and the interface names are left out: they hold levels and text, not links
    // to script objects.
    tracer.Visit(m_ctor.GetPtr());
    TraceTable(m_statics, tracer);
    TraceTable(m_instanceMembers, tracer);
    tracer.Visit(GetBaseClassObject());
    tracer.Visit(GetLink1());
    tracer.Visit(GetLink2());
}

void Zu_UserClassObject::OnDestroy()
{
    // Functions can outlive the class when script still holds them, and their parent link is not
    // counted. It must be cleared while m_ctor and m_statics can still be read, so this comes
    // before the releases below.
    ForgetOwnFunction(m_ctor.GetPtr());
    for (int32_t i = 0; i < m_statics.GetCount(); ++i)
        if (const Zu_Variable* item = m_statics.GetValueAt(i))
            ForgetOwnFunction(FunctionIn(item->m_value));
    m_ctor.Release();
    m_statics.OnDestroy();
    m_instanceMembers.OnDestroy();
    ClearData();
}

Zu_UserClassObject::~Zu_UserClassObject() { Zu_UserClassObject::OnDestroy(); }

void Zu_UserClassObject::Register()
{
    ZuSetUserClassFactory([](const char* className) -> Zu_ClassObjectBase* {
        return new Zu_UserClassObject(className);
    });
}

Zu_JFunctionObject* Zu_UserClassObject::GetConstructor() const noexcept
{
    return static_cast<Zu_JFunctionObject*>(m_ctor.GetPtr());
}

// The first constructor stays; a second call changes nothing. The parent link set here is what
// ZuClassOfFunction follows back to the class. A null ctor leaves the slot free, so a later call
// can still fill it.
int32_t Zu_UserClassObject::SetConstructor(Zu_JFunctionObject* ctor)
{
    if (m_ctor)
        return ZU_E_DUPCONSTRUCTOR;
    m_ctor.Assign(ctor);
    if (ctor) {
        ctor->SetParentObject(this);
        ctor->SetClassCode(true);
    }
    return 0;
}

void Zu_UserClassObject::ForgetOwnFunction(Zu_Object* function) const
{
    // A class filled by FromObject shares the constructor of its source, whose parent remains the
    // source. The comparison keeps a dying copy from cutting that link.
    if (function && function->GetParentObject() == this)
        function->SetParentObject(nullptr);
}

// There are two routes to the class: a constructor or static function has the class object as its
// parent, while a member function made by CreateMembers has the instance part, which then leads to
// its class. The types are compared exactly, so the casts match the real object. A part that has
// already dropped its class gives null.
Zu_UserClassObject* ZuClassOfFunction(const Zu_Object* function)
{
    Zu_Object* parent = function ? function->GetParentObject() : nullptr;
    if (!parent)
        return nullptr;
    if (typeid(*parent) == typeid(Zu_UserClassObject))
        return static_cast<Zu_UserClassObject*>(parent);
    if (typeid(*parent) != typeid(Zu_UserInstanceObject))
        return nullptr;
    Zu_ClassObjectBase* cls = parent->GetClassObjectBase();
    return cls && typeid(*cls) == typeid(Zu_UserClassObject) ? static_cast<Zu_UserClassObject*>(cls)
                                                              : nullptr;
}

void Zu_UserClassObject::AddInterfaceName(const Zu_XString& name)
{
    Zu_Variant text;
    text.AssignString(name);
    m_interfaces.Add(text);
}

void Zu_UserClassObject::SetAccessLevel(const Zu_XString& name, int32_t level)
{
    Zu_NamedItemArrayObject::SetItem(m_access, name, level);
}

void Zu_UserClassObject::FromObject(const Zu_Object* source)
{
    Zu_ClassObjectBase::FromObject(source);
    // The type test must come before the cast below. A source of another kind contributes just
    // what the base class copied.
    if (!source || source == this || !source->IsInstanceOf(_TypeCode()))
        return;
    const auto* other = static_cast<const Zu_UserClassObject*>(source);
    m_flags = other->m_flags;
    // The constructor is shared with the source and its parent link is not moved, so
    // ZuClassOfFunction still answers with the source class.
    m_ctor.Assign(other->m_ctor);
    m_interfaces = other->m_interfaces;
    m_access.Assign(other->m_access);
    m_instanceMembers = other->m_instanceMembers;
    for (int32_t i = 0; i < other->m_statics.GetCount(); ++i) {
        const Zu_Variable* item = other->m_statics.GetValueAt(i);
        // A static this class already has wins over the one in source. The attribute is set
        // separately after the value, so that a member marked ZU_ATTR_DONTDELETE in the source is
        // equally protected here.
        if (item && !m_statics.Lookup(item->m_name))
            if (m_statics.SetValue(item->m_name, item->m_value) >= 0)
                m_statics.Lookup(item->m_name)->m_value.SetAttribute(item->m_value.GetAttribute());
    }
}

// Answers 1 for allowed and 0 for refused. A name without an entry is public. For a protected
// name, ZU_RELATION_INSIDE and ZU_RELATION_DERIVED give 1; for a private name, ZU_RELATION_INSIDE
// gives 1 and ZU_RELATION_DERIVED gives 0.
int Zu_UserClassObject::CanAccess(const Zu_XString& name, ZU_OBJECT_RELATION relation) const
{
    const auto* levels = static_cast<const Zu_NamedItemArrayObject*>(m_access.GetPtr());
    int32_t level = 0;
    if (!levels || !levels->Lookup(name, level))
        return 1;
    if ((level != ZU_ACCESS_PROTECTED && level != ZU_ACCESS_PRIVATE) || relation < 0 || relation > 3)
        return 1;
    if (relation == ZU_RELATION_INSIDE)
        return 1;
    if (relation == ZU_RELATION_DERIVED)
        return level == ZU_ACCESS_PROTECTED ? 1 : 0;
    return 0;
}

Zu_ClassObjectBase* Zu_UserClassObject::GetCloneObj()
{
    auto* copy = new Zu_UserClassObject(GetClassName());
    if (copy)
        copy->FromObject(this);
    return copy;
}

// Recurses through the base classes, one part per class: for C derived from B derived from A, the
// result is part C with super B, whose super is A. The parts have no members until CreateMembers
// runs.
Zu_Object* Zu_UserClassObject::CreateInstanceObject() const
{
    auto* inst = new Zu_UserInstanceObject();
    if (!inst)
        return nullptr;
    inst->SetClassObjectBase(this);
    if (Zu_ClassObjectBase* base = GetBaseClassObject()) {
        Zu_Object* super = base->CreateInstanceObject();
        if (!super) {
            // Nobody else refers to the new part yet, so it can be deleted directly; its
            // destructor gives back the reference to the class.
            delete inst;
            return nullptr;
        }
        inst->SetSuperObject(super);
    }
    return inst;
}

int Zu_UserClassObject::GetObjectByName(const Zu_XString& name, Zu_Variant* holder,
                                        _InvokeFuncInfo& info, ZU_OBJECT_RELATION relation) const
{
    // A static found here but refused by CanAccess ends the search, so the base class is not asked
    // for the same name. With a null holder the call just tests whether the name exists.
    if (const Zu_Variable* member = m_statics.Lookup(name)) {
        if (CanAccess(name, relation) == 0)
            return ZU_E_NOVARIABLE;
        // The holder refers to the table's own value, so writing through it changes the static
        // itself.
        if (holder)
            holder->SetReference(&member->m_value);
        return 1;
    }
    return Zu_ClassObjectBase::GetObjectByName(name, holder, info, relation);
}

int32_t Zu_UserClassObject::CallMethod(const Zu_XString& name, const Zu_Variant* args, int count,
                                       Zu_Variant& result)
{
    const Zu_Variable* member = m_statics.Lookup(name);
    if (!member)
        return Zu_ClassObjectBase::CallMethod(name, args, count, result);
    const Zu_Variant& held = member->m_value.Deref();
    Zu_Object* object = held.GetType() == ZU_VT_OBJECT ? held.m_val.objVal : nullptr;
    // A static holding a script function is refused here. Other objects are called themselves,
    // under the null string as method name.
    if (!object || Zu_JFunctionObject::AsJFunctionObject(object))
        return ZU_E_FAIL;
    // The call may run code that replaces this static, which could drop the last reference to the
    // object while it is still executing.
    Zu_ObjectPtr keep(object);
    return object->CallMethod(Zu_XString::_ZuNullString, args, count, result);
}

int32_t Zu_UserClassObject::GetVariable(const Zu_XString& name, Zu_Variant& out, int byRef) const
{
    const Zu_Variable* member = m_statics.Lookup(name);
    if (!member)
        return ZU_E_FAIL;
    if (byRef)
        out.SetReference(&member->m_value);
    else
        out.SetValue(member->m_value);
    return 0;
}

int32_t Zu_UserClassObject::SetVariable(const Zu_XString& name, const Zu_Variant& value)
{
    Zu_Variable* member = m_statics.Lookup(name);
    if (!member)
        return ZU_E_FAIL;
    member->m_value.Set(value);
    return 0;
}

// The low byte of flags becomes the attribute and needs bit 0 or 1 set; a high byte of 0xFF also
// marks an object value as an owned child. So 0xFF02 stores attribute 2 and marks the child, 0x01
// stores attribute 1 alone, and 0xFF00 fails before the table is touched.
int32_t Zu_UserClassObject::AddVariable(const Zu_XString& name, const Zu_Variant& value, int flags)
{
    if (!(flags & 0x03))
        return ZU_E_FAIL;
    if (m_statics.SetValue(name, value) < 0)
        return ZU_E_FAIL;
    Zu_Variant& stored = m_statics.Lookup(name)->m_value;
    stored.SetAttribute(uint8_t(flags & 0xFF));
    if ((flags & 0xFF00) == 0xFF00 && stored.GetType() == ZU_VT_OBJECT)
        stored.SetOwnedChild(1);
    return 0;
}

int32_t Zu_UserClassObject::DelVariable(const Zu_XString& name) { return DeleteMember(m_statics, name); }

// ---- instance part ----

Zu_UserInstanceObject::~Zu_UserInstanceObject() { OnDestroy(); }

// The run base, most-derived, derived and linked pointers are not reported, because this part
// holds no reference to them.
void Zu_UserInstanceObject::TraceReferences(Zu_ReferenceTracer& tracer) const
{
    tracer.Visit(m_class.GetPtr());
    tracer.Visit(m_super.GetPtr());
    TraceTable(m_members, tracer);
}

void Zu_UserInstanceObject::OnDestroy()
{
    // The links that outlive this part must not point at it: the base parts' link to the
    // outermost part, and the parent of the member functions it made.
    int guard = 0;
    // Base parts may stay alive after this one if something else holds them. The type test is
    // needed before the cast, since a native part in the chain has no m_mostDerived, and a link to
    // some other part is left as it is.
    for (Zu_Object* part = m_super.GetPtr(); part && guard < kMaxChain; part = part->GetSuperObject(), ++guard)
        if (typeid(*part) == typeid(Zu_UserInstanceObject) &&
            static_cast<Zu_UserInstanceObject*>(part)->m_mostDerived == this)
            static_cast<Zu_UserInstanceObject*>(part)->m_mostDerived = nullptr;
    // Has to run before m_members is emptied, since the functions are found through the table.
    for (int32_t i = 0; i < m_members.GetCount(); ++i)
        if (const Zu_Variable* item = m_members.GetValueAt(i))
            if (Zu_JFunctionObject* f = FunctionIn(item->m_value); f && f->GetParentObject() == this)
                f->SetParentObject(nullptr);
    if (m_super) {
        // The back link is cleared before the release, because the release may destroy the super
        // part.
        m_super->SetDerivedObject(nullptr);
        m_super.Release();
    }
    m_class.Release();
    m_runBase = nullptr;
    m_mostDerived = nullptr;
    m_linked = nullptr;
    m_bindEvent = nullptr;
    m_members.OnDestroy();
}

// Gives member functions the whole object as their target. A method found in part A of the chain
// C, B, A runs on C once SetMostDerived has named C, so it sees the members C overrides.
Zu_Object* Zu_UserInstanceObject::Self() const
{
    return m_mostDerived ? m_mostDerived : const_cast<Zu_UserInstanceObject*>(this);
}

const Zu_Variant* Zu_UserInstanceObject::FindOwn(const Zu_XString& name) const
{
    const Zu_Variable* member = m_members.Lookup(name);
    return member ? &member->m_value : nullptr;
}

int Zu_UserInstanceObject::ConvToValue(Zu_Variant& out) const
{
    const Zu_ClassObjectBase* cls = GetClassObjectBase();
    if (!cls)
        return 0;
    out.AssignString(cls->GetClassName());
    return 1;
}

int Zu_UserInstanceObject::ConvToString(Zu_XString& out) const
{
    const Zu_ClassObjectBase* cls = GetClassObjectBase();
    if (!cls)
        return Zu_Object::ConvToString(out);
    out = cls->GetClassName();
    return 1;
}

Zu_ClassObjectBase* Zu_UserInstanceObject::GetClassObjectBase() const
{
    return static_cast<Zu_ClassObjectBase*>(m_class.GetPtr());
}

void Zu_UserInstanceObject::SetClassObjectBase(const Zu_ClassObjectBase* classObject)
{
    m_class.Assign(const_cast<Zu_ClassObjectBase*>(classObject));
}

void Zu_UserInstanceObject::SetSuperObject(const Zu_Object* superObject)
{
    // The link down is counted and the link back up is a plain pointer, so the two parts do not
    // keep each other alive.
    m_super.Assign(const_cast<Zu_Object*>(superObject));
    if (m_super)
        m_super->SetDerivedObject(this);
}

void Zu_UserInstanceObject::SetDerivedObject(const Zu_Object* derived)
{
    m_derived = const_cast<Zu_Object*>(derived);
}

void Zu_UserInstanceObject::SetRunBaseObject(Zu_Object* runBase)
{
    // GetGlobalObject returns this pointer, so passing it down the chain lets CreateMembers find
    // the script globals from the base parts too.
    m_runBase = runBase;
    if (m_super)
        m_super->SetRunBaseObject(runBase);
}

// Walks from this part towards the base and fills the script parts it meets. A failed
// instantiation stops the walk with its status, and members added before that point remain.
int32_t Zu_UserInstanceObject::CreateMembers()
{
    int guard = 0;
    for (Zu_Object* part = this; part && guard < kMaxChain; part = part->GetSuperObject(), ++guard) {
        // The first part that is not a script instance ends the walk; native parts bring their own
        // members.
        if (!part->IsInstanceOf(_TypeCode()))
            break;
        auto* inst = static_cast<Zu_UserInstanceObject*>(part);
        Zu_ClassObjectBase* base = inst->GetClassObjectBase();
        // A part without a script class has no templates, but the walk still goes on to its super
        // part.
        if (!base || !base->IsInstanceOf(Zu_UserClassObject::_TypeCode()))
            continue;
        const Zu_VariableArray& templates = static_cast<Zu_UserClassObject*>(base)->GetInstanceMembers();
        Zu_Object* global = GlobalWithFunction(inst);
        if (!global)
            return 0;  // no script globals: the part stays without members
        for (int32_t i = 0; i < templates.GetCount(); ++i) {
            const Zu_Variable* entry = templates.GetValueAt(i);
            if (!entry)
                continue;
            // Function templates are instantiated anew for this part, so the function's parent can
            // be this very part. Other values are stored straight from the template.
            if (const Zu_JFunctionObject* tmpl = FunctionIn(entry->m_value)) {
                int32_t st = 0;
                Zu_JFunctionObject* f = Zu_JFunctionObject::Instantiate(*tmpl, global, inst, nullptr, st);
                if (!f)
                    return st;
                f->SetRunBaseObject(m_runBase);
                f->SetClassCode(true);
                // Flags of 0 clear the attribute, except that AddVariable carries over
                // ZU_ATTR_READONLY from the template's value in the other branch.
                inst->AddVariable(entry->m_name, Zu_Variant(static_cast<Zu_Object*>(f)), 0);
                // The table now holds its own reference, so the one from Instantiate is given
                // back.
                f->Release();
            } else {
                inst->AddVariable(entry->m_name, entry->m_value, 0);
            }
        }
        if (Zu_Object* super = inst->GetSuperObject())
            super->SetOverrideMethods(inst);  // a native base learns which part overrides it
    }
    return 0;
}

int Zu_UserInstanceObject::GetObjectByName(const Zu_XString& name, Zu_Variant* holder,
                                           _InvokeFuncInfo& info, ZU_OBJECT_RELATION relation) const
{
    // Checked before the lookup, so a name this class restricts is refused even when the value
    // would be found further down the chain.
    if (const Zu_ClassObjectBase* cls = GetClassObjectBase())
        if (cls->CanAccess(name, relation) == 0)
            return ZU_E_NOVARIABLE;
    if (const Zu_Variant* member = FindOwn(name)) {
        if (holder)
            holder->SetReference(member);
        return 1;
    }
    int r = Zu_Object::GetObjectByName(name, holder, info, relation);
    if (r == -1 && m_super) {
        // Code inside this class counts as derived code for the base part: it reaches the base's
        // protected names but not its private ones. Other relations pass unchanged.
        const ZU_OBJECT_RELATION up = relation == ZU_RELATION_INSIDE ? ZU_RELATION_DERIVED : relation;
        r = m_super->GetObjectByName(name, holder, info, up);
        // For these two results the holder becomes the direct super part, even if the name was
        // found deeper. In the chain C, B, A a hit in A leaves C's caller with B, which forwards
        // property access to A.
        if ((r == 0x11 || r == 0x12) && holder)
            holder->SetObjectValue(m_super.GetPtr(), 0);
    }
    return r;
}

// A getter or accessor in the part's own table is run and its result returned, even when it fails;
// the super part is not tried then. Other functions come back as plain values.
int32_t Zu_UserInstanceObject::GetProperty(const Zu_XString& name, Zu_Variant& out) const
{
    if (const Zu_Variant* member = FindOwn(name)) {
        Zu_JFunctionObject* f = FunctionIn(*member);
        const int kind = f ? f->GetFunctionKind() : -1;
        if (kind == ZU_JFUNC_GETTER || kind == ZU_JFUNC_ACCESSOR) {
            // Holds the function during its own call, since the getter may remove or replace the
            // member that stores it.
            Zu_ObjectPtr keep(f);
            return f->CallMethod(m_runBase, Self(), nullptr, nullptr, 0, out);
        }
        out.SetValue(*member);
        return 0;
    }
    const int32_t r = Zu_Object::GetProperty(name, out);
    if (r == 0 || !m_super)
        return r;
    return m_super->GetProperty(name, out);
}

int32_t Zu_UserInstanceObject::SetProperty(const Zu_XString& name, const Zu_Variant& value)
{
    if (const Zu_Variable* entry = m_members.Lookup(name)) {
        Zu_Variant& member = const_cast<Zu_Variant&>(entry->m_value);
        Zu_JFunctionObject* f = FunctionIn(member);
        const int kind = f ? f->GetFunctionKind() : -1;
        if (kind == ZU_JFUNC_SETTER || kind == ZU_JFUNC_ACCESSOR) {
            Zu_ObjectPtr keep(f);
            // The setter gets a local variant, so assigning to its parameter does not touch the
            // caller's value. Whatever it returns ends in scratch and is dropped.
            Zu_Variant argument;
            argument.SetValue(value);
            Zu_Variant scratch;
            return f->CallMethod2(m_runBase, Self(), nullptr, &argument, 1, scratch);
        }
        member.Set(value);
        return 0;
    }
    const int32_t r = Zu_Object::SetProperty(name, value);
    if (r == 0 || !m_super)
        return r;
    return m_super->SetProperty(name, value);
}

int32_t Zu_UserInstanceObject::CallMethod(const Zu_XString& name, const Zu_Variant* args, int count,
                                          Zu_Variant& result)
{
    if (const Zu_Variant* member = FindOwn(name)) {
        Zu_JFunctionObject* f = FunctionIn(*member);
        // An own member that is not callable hides a method of the same name in the super part, so
        // the call fails here.
        if (!f)
            return ZU_E_FAIL;
        Zu_ObjectPtr keep(f);
        return f->CallMethod(m_runBase, Self(), nullptr, args, count, result);
    }
    const int32_t r = Zu_Object::CallMethod(name, args, count, result);
    if (r == 0 || !m_super)
        return r;
    return m_super->CallMethod(name, args, count, result);
}

// Reads the stored value itself: unlike GetProperty, a getter is handed out and not run.
int32_t Zu_UserInstanceObject::GetVariable(const Zu_XString& name, Zu_Variant& out, int byRef) const
{
    if (const Zu_Variant* member = FindOwn(name)) {
        if (byRef)
            out.SetReference(member);
        else
            out.SetValue(*member);
        return 0;
    }
    const int32_t r = Zu_Object::GetVariable(name, out, byRef);
    if (r == 0 || !m_super)
        return r;
    return m_super->GetVariable(name, out, byRef);
}

int32_t Zu_UserInstanceObject::SetVariable(const Zu_XString& name, const Zu_Variant& value)
{
    if (Zu_Variable* member = m_members.Lookup(name)) {
        member->m_value.Set(value);
        return 0;
    }
    const int32_t r = Zu_Object::SetVariable(name, value);
    if (r == 0 || !m_super)
        return r;
    return m_super->SetVariable(name, value);
}

// Unlike the class object's version this accepts flags of 0, which CreateMembers relies on. Adding
// an existing name resets its value first. With flags 0 and a read-only value the stored attribute
// is ZU_ATTR_READONLY alone.
int32_t Zu_UserInstanceObject::AddVariable(const Zu_XString& name, const Zu_Variant& value, int flags)
{
    if (m_members.SetValue(name, Zu_Variant()) < 0)
        return ZU_E_FAIL;
    Zu_Variant& stored = m_members.Lookup(name)->m_value;
    stored.SetValue(value);
    uint8_t attr = uint8_t(flags & 0xFF);
    if (value.GetAttribute() & ZU_ATTR_READONLY)
        attr |= ZU_ATTR_READONLY;
    stored.SetAttribute(attr);
    stored.SetOwnedChild((flags & 0xFF00) == 0xFF00 && stored.GetType() == ZU_VT_OBJECT ? 1 : 0);
    return 0;
}

int32_t Zu_UserInstanceObject::DelVariable(const Zu_XString& name) { return DeleteMember(m_members, name); }

// Indexes run over three ranges: n own members, then c child slots, then the super part's own
// numbering shifted by n + c. Callers start with -1 and pass back the last result; -2 marks the
// end and stays -2. Adding or removing members between calls shifts the positions.
int Zu_UserInstanceObject::GetNextEnumerable(int index, Zu_XString& name, int enumerableOnly) const
{
    if (index <= -2) {
        name = Zu_XString();
        return -2;
    }
    const int n = m_members.GetCount();
    for (int i = index + 1; i < n; ++i) {
        const Zu_Variable* item = m_members.GetValueAt(i);
        if (item && !(item->m_value.GetAttribute() & ZU_ATTR_DONTENUM)) {
            name = item->m_name;
            return i;
        }
    }
    const int c = GetChildCount();
    // Starting no lower than n keeps i - n from going negative when index still lies among the
    // members.
    for (int i = index + 1 > n ? index + 1 : n; i < n + c; ++i) {
        if (GetChild(i - n)) {
            name.Set(GetChildObjectID(i - n), -1);
            return i;
        }
    }
    if (m_super) {
        // Translates index into the super part's numbering. With n = 2 and c = 1, index 2 gives
        // -1, which starts the super part; its result 0 returns as 3, and index 3 then gives 0
        // again.
        const int prev = (index > n + c - 1 ? index : n + c - 1) - n - c;
        const int r = m_super->GetNextEnumerable(prev, name, enumerableOnly);
        if (r >= 0)
            return r + n + c;
    }
    name = Zu_XString();
    return -2;
}

int Zu_UserInstanceObject::NotifyBindColumn(Zu_XString column, Zu_Object* source, int arg1, int arg2,
                                            int arg3)
{
    if (m_super)
        return m_super->NotifyBindColumn(column, source, arg1, arg2, arg3);
    return Zu_Object::NotifyBindColumn(column, source, arg1, arg2, arg3);
}

Zu_Variant Zu_UserInstanceObject::GetBindableProperties()
{
    return m_super ? m_super->GetBindableProperties() : Zu_Object::GetBindableProperties();
}

Zu_BindEvent* Zu_UserInstanceObject::GetBindEvent() const
{
    return m_super ? m_super->GetBindEvent() : const_cast<Zu_BindEvent*>(m_bindEvent);
}

void Zu_UserInstanceObject::SetBindEvent(const Zu_BindEvent* bindEvent)
{
    // The event is stored in the part that has no super, and GetBindEvent reads it there, so an
    // event set before a super part is attached is no longer found.
    if (m_super)
        m_super->SetBindEvent(bindEvent);
    else
        m_bindEvent = bindEvent;
}

int32_t Zu_UserInstanceObject::SetOverrideMethods(Zu_Object* source)
{
    // Script parts pass source on down the chain; one without a super part has nothing to inform
    // and reports success.
    return m_super ? m_super->SetOverrideMethods(source) : 0;
}

const char* Zu_UserInstanceObject::GetName() const
{
    static const Zu_XString s_name("name");
    Zu_Variant value;
    if (GetProperty(s_name, value) != 0)
        return nullptr;
    Zu_XString text;
    value.Deref().ToString(text);
    // The text is kept in the object because the returned pointer must outlive the local
    // variables.
    m_nameText = text;
    const char* p = m_nameText;
    return p ? p : "";
}

void Zu_UserInstanceObject::SetName(const char* name)
{
    static const Zu_XString s_name("name");
    Zu_Variant text;
    text.AssignString(Zu_XString(name ? name : ""));
    // Goes through SetProperty, so a script setter called "name" runs. A null name is stored as
    // empty text, and the status is dropped.
    SetProperty(s_name, text);
}
