// Zu_ScriptRefs: the activation record and its per-thread pool, name resolution into reference
// cells, the load and call of a pending reference, and the run-time error report.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <typeinfo>

#include "ScriptLib/run/Zu_ExecFrame.h"
#include "ScriptLib/run/Zu_InterpInternal.h"
#include "ScriptLib/run/Zu_MemberHints.h"
#include "ScriptLib/run/Zu_ScriptDebugContext.h"
#include "ScriptLib/builtins/Zu_JArrayObject.h"
#include "ScriptLib/builtins/Zu_JFunctionObject.h"
#include "ScriptLib/run/Zu_ScriptTypes.h"
#include "ScriptLib/run/Zu_UserClassObject.h"
#include "foundation/Zu_Status.h"
#include "object/Zu_ArrayObject.h"
#include "object/Zu_ClassObject.h"
#include "object/Zu_ErrorInfo.h"
#include "object/Zu_LastError.h"
#include "object/Zu_ObjectMap.h"
#include "object/Zu_ObjectPtr.h"
#include "object/Zu_ScriptFunction.h"
#include "platform/heap/ZuMemAlloc.h"
#include "value/Zu_VariantArray.h"

using zu_interp::CallScriptFunction;
using zu_interp::DirectCallee;
using zu_interp::RunBaseLoan;
using zu_interp::CallScriptMethod;
using zu_interp::ScriptFunctionCallee;

// ---- activation record ----

Zu_ExecFrame::Zu_ExecFrame() noexcept
    : m_values(nullptr),
      m_cells(nullptr),
      m_capacity(0),
      m_sp(0),
      m_blockValues(nullptr),
      m_blockCount(0),
      m_blockCapacity(0),
      m_returnPoint(-1),
      m_line(0),
      m_returnTry(-1),
      m_exitJump(-1),
      m_pNext(nullptr)
{
}

Zu_ExecFrame::~Zu_ExecFrame()
{
    Reset();
    for (int32_t i = 0; i < m_capacity; ++i)
        m_values[i].~Zu_Variant();
    ZuMemFree(m_values);
    ZuMemFree(m_cells);
    ZuMemFree(m_blockValues);
}

// A block of n zeroed records: the zero pattern is an EMPTY variant and an empty cell.
static void* ZeroBlock(size_t n, size_t size) noexcept
{
    void* p = ZuMemAlloc(n * size);
    if (p)
        memset(p, 0, n * size);
    return p;
}

bool Zu_ExecFrame::Init() noexcept
{
    m_values = static_cast<Zu_Variant*>(ZeroBlock(kZuStackInitial, sizeof(Zu_Variant)));
    m_cells = static_cast<Zu_RefCell*>(ZeroBlock(kZuStackInitial, sizeof(Zu_RefCell)));
    if (!m_values || !m_cells)
        return false;
    m_capacity = kZuStackInitial;
    return true;
}

bool Zu_ExecFrame::Grow() noexcept
{
    if (m_capacity >= kZuStackLimit)
        return false;
    int32_t capacity = m_capacity + kZuStackGrowth;
    // Slots are trivially relocatable, so the blocks move as bytes.
    void* values = ZuMemRealloc(m_values, size_t(capacity) * sizeof(Zu_Variant));
    if (!values)
        return false;
    m_values = static_cast<Zu_Variant*>(values);
    memset(static_cast<void*>(m_values + m_capacity), 0, kZuStackGrowth * sizeof(Zu_Variant));
    void* cells = ZuMemRealloc(m_cells, size_t(capacity) * sizeof(Zu_RefCell));
    if (!cells) {
        return false;  // the values block is larger than the count says: harmless
    }
    m_cells = static_cast<Zu_RefCell*>(cells);
    memset(static_cast<void*>(m_cells + m_capacity), 0, kZuStackGrowth * sizeof(Zu_RefCell));
    m_capacity = capacity;
    return true;
}

bool Zu_ExecFrame::GrowBlock(int32_t count) noexcept
{
    for (int32_t i = 0; i < m_blockCount; ++i)
        m_blockValues[i].Reset();
    ZuMemFree(m_blockValues);
    m_blockCount = 0;
    m_blockCapacity = 0;
    m_blockValues = static_cast<Zu_Variant*>(ZeroBlock(size_t(count), sizeof(Zu_Variant)));
    if (!m_blockValues)
        return false;
    m_blockCapacity = count;
    m_blockCount = count;
    return true;
}

void Zu_ExecFrame::LeaveScopesFor(int32_t pc) noexcept
{
    while (!m_scopeRanges.empty() &&
           (pc <= m_scopeRanges.back().first || pc > m_scopeRanges.back().second)) {
        Zu_Object* scope = m_scopes.back();
        m_scopes.pop_back();
        m_scopeMarks.pop_back();
        m_scopeRanges.pop_back();
        Zu_Object::Release(scope);
    }
}

void Zu_ExecFrame::ResetAll() noexcept
{
    PopTo(0);
    for (Zu_Object* object : m_literals)
        Zu_Object::Release(object);
    m_literals.clear();
    for (Zu_Object* object : m_scopes)
        Zu_Object::Release(object);
    m_scopes.clear();
    m_scopeMarks.clear();
    m_scopeRanges.clear();
    m_tries.clear();
    for (int32_t i = 0; i < m_blockCount; ++i)
        m_blockValues[i].Reset();
    m_blockCount = 0;
    m_returnPoint = -1;
    m_line = 0;
    m_returnTry = -1;
    m_exitJump = -1;
    m_returnValue.Reset();
    if (m_capacity > kZuStackInitial) {
        void* values = ZuMemRealloc(m_values, kZuStackInitial * sizeof(Zu_Variant));
        void* cells = ZuMemRealloc(m_cells, kZuStackInitial * sizeof(Zu_RefCell));
        if (values)
            m_values = static_cast<Zu_Variant*>(values);
        if (cells)
            m_cells = static_cast<Zu_RefCell*>(cells);
        if (values && cells)
            m_capacity = kZuStackInitial;
    }
}

// ---- per-thread pool: runs on one thread reuse records, with no lock ----

ZU_HOT_TLS constinit thread_local Zu_ExecFramePool t_zuExecFramePool = {nullptr, 0};

namespace {
struct FramePoolGuard {
    ~FramePoolGuard()
    {
        Zu_ExecFramePool& pool = t_zuExecFramePool;
        while (Zu_ExecFrame* frame = pool.head) {
            pool.head = frame->m_pNext;
            --pool.count;
            delete frame;
        }
    }
};
thread_local FramePoolGuard t_framePoolGuard;
}  // namespace

Zu_ExecFrame* ZuExecFrameMake() noexcept
{
    (void)&t_framePoolGuard;  // registers the exit destructor of this thread
    Zu_ExecFrame* frame = new Zu_ExecFrame();
    if (frame && !frame->Init()) {
        delete frame;
        frame = nullptr;
    }
    return frame;
}

void ZuExecFrameReleaseSlow(Zu_ExecFrame* frame) noexcept
{
    if (frame->m_pDebugEntry) {
        ZuDebugLeaveRun(frame->m_pDebugEntry);
        frame->m_pDebugEntry = nullptr;
    }
    frame->Reset();
    Zu_ExecFramePool& pool = t_zuExecFramePool;
    if (pool.count >= kZuMaxPooledFrames) {
        delete frame;
        return;
    }
    frame->m_pNext = pool.head;
    pool.head = frame;
    ++pool.count;
}

// ---- error reports ----

const Zu_XString& ZuScriptErrorKind(int32_t code)
{
    static const Zu_XString s_type("TypeError");
    static const Zu_XString s_range("RangeError");
    static const Zu_XString s_regexp("RegExpError");
    static const Zu_XString s_error("Error");
    static const Zu_XString s_native("NativeError");
    static const Zu_XString s_warning("Warning");
    uint32_t u = uint32_t(code);
    if (code >= 0)
        return s_warning;
    if (u == 0x85000102u || u == 0x85000108u || u == 0x85000115u)
        return s_type;
    if (u >= 0x8500010Au && u <= 0x8500010Du)
        return s_range;
    if (u >= 0x85000117u && u <= 0x8500011Au)
        return s_regexp;
    if (u == 0x8500011Cu)
        return s_error;
    return s_native;
}

void ZuReportScriptError(Zu_Object* context, const Zu_ScriptModule* module, int32_t line,
                         int32_t code, const Zu_XString& kind, const Zu_Variant& value)
{
    if (!context || ZuLastManagedError() != 0)
        return;
    Zu_Variant lineValue{int32_t(line)};
    context->OnScriptErrorVV(code, module ? module->GetName() : "", line, kind, value, lineValue);
}

void ZuReportScriptErrorV(Zu_Object* context, const Zu_ScriptModule* module, int32_t line,
                          int32_t code, const Zu_XString& kind)
{
    if (!context || ZuLastManagedError() != 0)
        return;
    Zu_Variant lineValue{int32_t(line)};
    context->OnScriptErrorV(code, module ? module->GetName() : "", line, kind, lineValue);
}

// ---- name resolution ----

// True when object is superObj or further down superObj's chain of base parts.
static bool OnSuperChain(const Zu_Object* object, const Zu_Object* start)
{
    int guard = 0;
    for (const Zu_Object* p = start; p && guard < 256; p = p->GetSuperObject(), ++guard)
        if (p == object)
            return true;
    return false;
}

// Whether a caller is a class object; the script objects and contexts that make most lookups
// are answered without the type walk.
static bool IsClassObject(const Zu_Object* caller)
{
    if (ZuIsExactly<Zu_JObjectObject>(caller) || ZuIsExactly<Zu_JFunctionObject>(caller) ||
        caller->IsContext())
        return false;
    return caller->IsInstanceOf(Zu_ClassObjectBase::_TypeCode()) != 0;
}

// True when base is cls's base class object or one further up.
static bool IsBaseClassOf(const Zu_Object* base, const Zu_ClassObjectBase* cls)
{
    int guard = 0;
    for (const Zu_ClassObjectBase* c = cls->GetBaseClassObject(); c && guard < 256;
         c = c->GetBaseClassObject(), ++guard)
        if (c == base)
            return true;
    return false;
}

// The relation of the code of class callerClass to searched (of class searchedClass, or a class
// object when that is null). A class's code sees its own members on every object with a part
// made for the class, and the non-private members of the classes above and below it. When the
// class's part is a base part of searched, *ownPart is set to it: the lookup from searched runs
// as derived, and a name refused there is asked of *ownPart from inside.
static ZU_OBJECT_RELATION ClassRelation(const Zu_ClassObjectBase* callerClass, Zu_Object* searched,
                                        const Zu_ClassObjectBase* searchedClass,
                                        ZU_OBJECT_RELATION outside, Zu_Object** ownPart)
{
    if (!searchedClass) {
        if (searched == callerClass)
            return ZU_RELATION_INSIDE;
        return IsBaseClassOf(searched, callerClass) ? ZU_RELATION_DERIVED : outside;
    }
    int guard = 0;
    for (Zu_Object* p = searched; p && guard < 256; p = p->GetSuperObject(), ++guard) {
        if (p->GetClassObjectBase() == callerClass) {
            if (p == searched)
                return ZU_RELATION_INSIDE;
            *ownPart = p;
            return ZU_RELATION_DERIVED;
        }
    }
    return IsBaseClassOf(searchedClass, callerClass) ? ZU_RELATION_DERIVED : outside;
}

static bool IsScriptClass(const Zu_ClassObjectBase* cls)
{
    return typeid(*cls) == typeid(Zu_UserClassObject);
}

// The same for any object, as one compare of the type_info's address (the class's type_info is
// the library's own, made once with its virtual table), so contexts pay no name compare.
static bool IsUserClassObject(const Zu_Object* object)
{
    return ZuIsExactly<Zu_UserClassObject>(object);
}

// The relation of caller to searched (owner: the object searched by name, or null when the
// object comes from the value); *ownPart as ClassRelation sets it.
[[gnu::noinline]] static ZU_OBJECT_RELATION CallerRelation(Zu_Object* caller, Zu_Object* owner,
                                                           Zu_Object* searched, Zu_Object** ownPart)
{
    const ZU_OBJECT_RELATION outside = owner ? ZU_RELATION_OUTSIDE : ZU_RELATION_EXTERNAL;
    Zu_ClassObjectBase* searchedClass = searched->GetClassObjectBase();
    if (!caller)
        return outside;
    // Names on an object without a class (a context, a scope) have no levels, except the
    // static members of a script class object, which its own code searches as this.
    if (!searchedClass && owner && (caller != searched || !IsUserClassObject(searched)))
        return outside;
    if (IsClassObject(caller))
        return ClassRelation(static_cast<Zu_ClassObjectBase*>(caller), searched, searchedClass, outside,
                             ownPart);
    if (!searchedClass)
        return outside;
    // An object asks on its own behalf from inside; a script instance's members are open only
    // to its classes' code, which asks as its class.
    if (caller == searched)
        return IsScriptClass(searchedClass) ? outside : ZU_RELATION_INSIDE;
    if (OnSuperChain(searched, caller->GetSuperObject()) ||
        (!owner && OnSuperChain(searchedClass, caller->GetSuperObject())))
        return ZU_RELATION_DERIVED;
    return outside;
}

namespace zu_hints {
std::atomic<int32_t> s_ownHints[kMemberHints];
std::atomic<int32_t> s_protoHints[kMemberHints];
std::atomic<int32_t> s_scopeHints[kMemberHints];
}  // namespace zu_hints

bool ZuChainLacks(const Zu_JObjectObject* proto, const Zu_XString& name, ZuLazyHash& hash) noexcept
{
    if (!ZuIsExactly<Zu_JObjectObject>(proto) || ZuPlainNativeProp(proto, name))
        return false;
    int depth = 0;
    for (const Zu_JObjectObject* link = proto->GetPrototype(); link && link != proto;
         proto = link, link = link->GetPrototype()) {
        if (!ZuIsExactly<Zu_JObjectObject>(link) || ++depth >= 64 || ZuPlainNativeProp(link, name) ||
            zu_hints::FindOwnHashed(link, name, hash, nullptr, false))
            return false;
    }
    return true;
}

static int ResolveIn(Zu_Object* caller, Zu_Object* owner, const Zu_XString& name,
                     Zu_Variant* value, Zu_RefCell* cell, int depth, bool callee,
                     bool plainMissed = false)
{
    Zu_Object* searched = owner ? owner : value->Deref().ToObject();
    if (!searched)
        return -1;
    int r = 0;
    Zu_Object::_InvokeFuncInfo row;
    row.prop = nullptr;
    // A member of a plain script object or of its prototype, the most common lookups, is what
    // the full lookup below finds first; it is taken directly.
    const bool plain = ZuIsExactly<Zu_JObjectObject>(searched);
    if (plain) {
        const auto* const object = static_cast<Zu_JObjectObject*>(searched);
        Zu_Variant* member = nullptr;
        cell->holder = searched;
        if (!plainMissed)
            r = ZuFindPlainMember(object, name, member);
        if (r == 1) {
            cell->flags = ZuVariableFlags(*member, false);
            value->SetReference(member);
            return 1;
        }
        if (r) {
            value->SetReference(member);
        } else if (const Zu_JObjectObject* proto = object->GetPrototype();
                   proto && proto != object && !object->FindObjPropInfo(name) &&
                   ZuChainLacks(proto, name)) {
            r = -1;  // what the full lookup gives (a fresh object's first stores)
        }
    }
    if (!r) {
        Zu_Object* ownPart = nullptr;
        // A plain script object has no class: every caller sees it from outside.
        const ZU_OBJECT_RELATION relation =
            plain ? (owner ? ZU_RELATION_OUTSIDE : ZU_RELATION_EXTERNAL)
                  : CallerRelation(caller, owner, searched, &ownPart);
        cell->holder = searched;
        r = searched->GetObjectByName(name, value, row, relation);
        if (r == -2 && ownPart) {
            const int own = ownPart->GetObjectByName(name, value, row, ZU_RELATION_INSIDE);
            if (own > 0)
                r = own;
        }
    }
    switch (r) {
    case -2:
        return -2;
    case 1:
    case 2:
    case 3:
        cell->flags = ZuVariableFlags(value->Deref(), r == 2);
        return r;
    case 0x11:
    case 0x12: {
        Zu_Object* memberOwner = value->Deref().ToObject();
        cell->holder = memberOwner ? memberOwner : searched;
        if (r == 0x11 && row.prop) {
            cell->flags = ZU_REF_PROPERTY;
            value->SetObjPropValue(row);
        } else if (r == 0x12 && row.method) {
            cell->flags = ZU_REF_METHOD;
            value->SetObjMethodValue(row);
        } else {
            cell->flags = (r == 0x11 ? ZU_REF_PROPERTY : ZU_REF_METHOD) | ZU_REF_BYNAME;
            value->AssignString(name);
        }
        return r;
    }
    case 0x14:
        return r;
    case 0x101:
    case 0x102:
    case 0x103:
        // An accessor up the chain is read and written through its functions, this object as
        // their this; the slot keeps the reference to the prototype's member.
        if (value->IsByRef()) {
            Zu_Object* held = value->Deref().ToObject();
            const uint32_t kind = held ? ZuFunctionCellKind(held) : 0;
            if (kind == ZU_REF_PROPERTY) {
                cell->flags = ZU_REF_NAME | ZU_REF_PROPERTY | (r == 0x102 ? ZU_REF_READONLY : 0);
                return r;
            }
            // A method about to be called: the call takes the function found here, this
            // object as its this.
            if (callee && kind == ZU_REF_FUNCTION) {
                cell->flags = ZU_REF_NAME | ZU_REF_VALUE | ZU_REF_FUNCTION;
                return r;
            }
        }
        cell->flags = r == 0x102 ? (ZU_REF_BYNAME | ZU_REF_NAME | ZU_REF_READONLY)
                                 : (ZU_REF_BYNAME | ZU_REF_NAME);
        value->AssignString(name);
        return r;
    default:
        break;
    }
    if (!owner || depth >= 64)
        return r;
    value->Reset();
    if (Zu_Object* parent = owner->GetParentObject())
        return ResolveIn(caller, parent, name, value, cell, depth + 1, callee);
    Zu_Object* global = owner->GetGlobalObject();
    if (global && global != owner)
        return ResolveIn(caller, global, name, value, cell, depth + 1, callee);
    return r;
}

Zu_OuterNameLookup::Zu_OuterNameLookup(const Zu_XString& name) noexcept
    : m_name(name), m_slot(zu_hints::s_scopeHints[zu_hints::HintAt(name)]),
      m_hint(m_slot.load(std::memory_order_relaxed))
{
}

Zu_Variable* Zu_OuterNameLookup::In(const Zu_ScriptLocalTable& scope) noexcept
{
    if (scope.IsNameAt(m_name, m_hint))
        return scope.GetAt(m_hint);
    if (!m_hashed) {
        m_hash = Zu_HashArrayBase::HashName(m_name);
        m_hashed = true;
    }
    const int32_t pos = scope.FindIndexHashed(m_name, m_hash);
    if (pos < 0)
        return nullptr;
    m_hint = pos;
    m_slot.store(pos, std::memory_order_relaxed);
    return scope.GetAt(pos);
}

int ZuResolveNameValue(Zu_Object* caller, Zu_Object* owner, const Zu_XString& name,
                       Zu_Variant* value, Zu_RefCell* cell, bool callee, bool plainMissed)
{
    return ResolveIn(caller, owner, name, value, cell, 0, callee, plainMissed);
}

// ---- load and call ----

// The value of the reference in slot k (not a call marker).
static int32_t LoadSlot(Zu_Object* context, Zu_Variant& slot, const Zu_RefCell& cell,
                        Zu_Variant& result)
{
    uint32_t flags = cell.flags;
    if (flags & (ZU_REF_METHOD | ZU_REF_STATIC)) {
        Zu_XString text;
        slot.ToString(text);
        result.AssignString(text);
        return 0;
    }
    if (flags & ZU_REF_PROPERTY) {
        if (!cell.holder)
            return ZU_E_NOTOBJECT;
        RunBaseLoan loan(cell.holder, context);
        int32_t st;
        if (flags & ZU_REF_BYNAME) {
            result.Reset();
            Zu_XString name = slot.GetString();
            st = cell.holder->GetProperty(name, result);
            if (st == -2 || st == -5)
                st = 0;
        } else if (flags & ZU_REF_NAME) {
            // An accessor member: its getter runs with the holder as this.
            Zu_JFunctionObject* fn = Zu_JFunctionObject::AsJFunctionObject(slot.Deref().ToObject());
            if (!fn)
                return ZU_E_NOTFUNCTION;
            if (fn->GetFunctionKind() == ZU_JFUNC_SETTER)
                return ZU_E_WRITEONLY;
            Zu_ObjectPtr keep(fn);  // the getter may overwrite its own member
            result.Reset();
            st = fn->CallMethod(context, cell.holder, nullptr, nullptr, 0, result);
        } else if (slot.GetType() == ZU_VT_OBJPROP) {
            result.Reset();
            st = cell.holder->InvokeGetProperty(slot.m_val.funcInfo.prop, result);
        } else {
            st = ZU_E_NOTPROPERTY;
        }
        return st;
    }
    if ((flags & (ZU_REF_NAME | ZU_REF_BYNAME)) == (ZU_REF_NAME | ZU_REF_BYNAME)) {
        if (!cell.holder)
            return ZU_E_NOTOBJECT;
        RunBaseLoan loan(cell.holder, context);
        Zu_XString name = slot.GetString();
        result.Reset();
        int32_t st = cell.holder->GetVariable(name, result, 0);
        return st < 0 ? 0 : st;  // a member that vanished reads as EMPTY
    }
    if (flags & ZU_REF_VOID) {
        result.Reset();
        return 0;
    }
    if (flags & ZU_REF_VALUE) {
        result.SetValue(slot);
        return 0;
    }
    if (flags & ZU_REF_ARRAYLIT)
        return ZU_E_NOTAVAILABLE;  // array literals are built by the array object's layer
    return ZU_E_UNRESOLVED;  // an unresolved name
}

using ZuSlotList = std::vector<int32_t, Zu_PoolAllocator<int32_t>>;

// The lowest slot of the array literal (or pattern) whose ARRAYLIT slot is k: its n markers lie
// below, each present one above its element, nested literals walked whole. When given, slots
// receives each element's slot (-1 for a hole), from the last element to the first.
static int32_t CollectElementMarkers(const Zu_Variant* values, const Zu_RefCell* cells, int32_t k,
                                     int depth, ZuSlotList* slots)
{
    if (depth > 256)
        return ZU_E_STACKFULL;
    const int32_t n = values[k].m_val.intVal;
    int32_t j = k - 1;
    for (int32_t c = 0; c < n; ++c) {
        if (j < 0 || !(cells[j].flags & ZU_REF_ELEMENT))
            return ZU_E_NOTAVAILABLE;
        if (!values[j].Deref().ToBoolean()) {
            if (slots)
                slots->push_back(-1);
            --j;
            continue;
        }
        const int32_t v = j - 1;
        if (v < 0)
            return ZU_E_NOTAVAILABLE;
        if (slots)
            slots->push_back(v);
        int32_t elementLow = v;
        if ((cells[v].flags & ZU_REF_ARRAYLIT) && !(cells[v].flags & ZU_REF_VALUE)) {
            elementLow = CollectElementMarkers(values, cells, v, depth + 1, nullptr);
            if (elementLow < 0)
                return elementLow;
        }
        j = elementLow - 1;
    }
    return j + 1;
}

// An array literal whose ARRAYLIT slot is k, built into result (nested literals first); *low
// becomes the literal's lowest slot.
static int32_t BuildArrayLiteral(Zu_Object* context, Zu_Variant* values, Zu_RefCell* cells,
                                 int32_t k, int32_t* low, Zu_Variant& result, int depth)
{
    ZuSlotList slots;
    const int32_t lowest = CollectElementMarkers(values, cells, k, depth, &slots);
    if (lowest < 0)
        return lowest;
    *low = lowest < k ? lowest : k;
    int32_t st = 0;
    Zu_JArrayObject* array = ZuNewArrayFromGlobal(context, st);
    if (!array)
        return st ? st : ZU_E_NOTAVAILABLE;
    Zu_ObjectPtr keep(array);
    for (size_t i = slots.size(), index = 0; i-- > 0; ++index) {
        char name[24];
        std::snprintf(name, sizeof name, "%zu", index);
        int32_t slot = slots[i];
        if (slot < 0) {
            array->AddVariable(Zu_XString(name));
            continue;
        }
        Zu_Variant value;
        if ((cells[slot].flags & ZU_REF_ARRAYLIT) && !(cells[slot].flags & ZU_REF_VALUE)) {
            int32_t nestedLow = slot;
            st = BuildArrayLiteral(context, values, cells, slot, &nestedLow, value, depth + 1);
        } else if (cells[slot].flags & ZU_REF_VALUE) {
            value.SetValue(values[slot].Deref());
        } else {
            st = LoadSlot(context, values[slot], cells[slot], value);
        }
        if (st < 0 || st == 16)
            return st;
        value.SetAttribute(0);
        array->AddVariable(Zu_XString(name), value);
    }
    result.SetObjectValue(array, 0);
    return 0;
}

Zu_ScriptFunction* ZuScriptFunctionOf(const Zu_Object* object) noexcept
{
    if (!object)
        return nullptr;
    // The classes most names hold are answered by their exact type.
    if (ZuIsExactly<Zu_JFunctionObject>(object))
        return static_cast<Zu_JFunctionObject*>(const_cast<Zu_Object*>(object));
    if (ZuIsExactly<Zu_JObjectObject>(object) || ZuIsExactly<Zu_JArrayObject>(object))
        return nullptr;
    return Zu_ScriptFunction::AsScriptFunction(object);
}

uint32_t ZuOtherFunctionCellKind(const Zu_Object* object) noexcept
{
    int kind;
    if (ZuIsExactly<Zu_JArrayObject>(object) || !Zu_ScriptFunction::AsScriptFunction(object))
        return 0;
    if (const Zu_JFunctionObject* jf = Zu_JFunctionObject::AsJFunctionObject(object))
        kind = jf->GetFunctionKind();
    else
        return ZU_REF_FUNCTION;  // a host's function class
    return kind >= ZU_JFUNC_GETTER ? ZU_REF_PROPERTY : ZU_REF_FUNCTION;
}

bool ZuIsCollection(const Zu_Object* object) noexcept
{
    if (!object)
        return false;
    if (ZuIsExactly<Zu_JObjectObject>(object) || ZuIsExactly<Zu_JArrayObject>(object) ||
        ZuIsExactly<Zu_JFunctionObject>(object))
        return false;
    return object->IsInstanceOf(Zu_ArrayObject::_TypeCode()) != 0;
}

namespace {
// Where a call is made: what an eval needs of the calling code.
struct CallSite {
    Zu_ScriptModule* module;
    Zu_Object* thisObj;
    Zu_JFunctionObject* function;
    int32_t line;
};

bool IsEvalName(const Zu_XString& name) noexcept
{
    const char* text = name;
    return text && std::strcmp(text, "eval") == 0;
}

}  // namespace

// The load or call itself; failures are not reported here.
static int32_t InvokeUnreported(Zu_Object* context, Zu_Variant* values, Zu_RefCell* cells,
                                int32_t* sp, Zu_Variant& result, const CallSite& site)
{
    int32_t k = *sp;
    if ((cells[k].flags & ZU_REF_ARRAYLIT) && !(cells[k].flags & ZU_REF_CALL))
        return BuildArrayLiteral(context, values, cells, k, sp, result, 0);
    if (!(cells[k].flags & ZU_REF_CALL))
        return LoadSlot(context, values[k], cells[k], result);

    int32_t argCount = values[k].m_val.intVal;
    int32_t calleeIndex = k - argCount - 1;
    if (argCount < 0 || calleeIndex < 0)
        return ZU_E_NOTAVAILABLE;
    *sp = calleeIndex;
    Zu_Variant& callee = values[calleeIndex];
    const Zu_RefCell& cell = cells[calleeIndex];
    const Zu_Variant* args = argCount ? &values[calleeIndex + 1] : nullptr;
    Zu_Object* holder = cell.holder;
    int32_t st;
    result.Reset();
    // A holder without a run-base object runs on the context while the call lasts, so that
    // natives calling back into script (a sort comparator) find it.
    RunBaseLoan loan(holder != context ? holder : nullptr, context);
    const bool method = (cell.flags & ZU_REF_METHOD) && holder;
    if (!method && (cell.flags & (ZU_REF_VALUE | ZU_REF_FUNCTION))) {
        if (Zu_JFunctionObject* const jf = ScriptFunctionCallee(callee)) {
            Zu_Object* callThis = (cell.flags & ZU_REF_NAME) && holder != context ? holder : nullptr;
            return CallScriptMethod(jf, callee, context, callThis,
                                    callThis && (cell.flags & ZU_REF_OWNED), site.function, args,
                                    argCount, result);
        }
    }
    if (method) {
        if ((cell.flags & ZU_REF_BYNAME) && IsEvalName(callee.GetString())) {
            st = ZuRunEval(site.module, context, site.thisObj, site.function, args, argCount,
                           site.line, result);
        } else if (cell.flags & ZU_REF_BYNAME) {
            st = holder->CallMethod(callee.GetString(), args, argCount, result);
        } else if (callee.GetType() == ZU_VT_OBJMETHOD) {
            st = holder->InvokeMethod(callee.m_val.funcInfo.method, args, argCount, result);
        } else {
            st = ZU_E_NOTFUNCTION;
        }
    } else {
        Zu_Variant target;
        if (cell.flags & (ZU_REF_VALUE | ZU_REF_FUNCTION)) {
            target.SetValue(callee);
            st = 0;
        } else if (cell.flags & ZU_REF_CALL) {
            // f(a)(b): the callee is a delayed call, made first; its slots go with this call's.
            int32_t low = calleeIndex;
            st = InvokeUnreported(context, values, cells, &low, target, site);
            *sp = low;
            if (st < 0 || st == 16)
                return st;
        } else {
            st = LoadSlot(context, callee, cell, target);
            if (st < 0 || st == 16)
                return st;
        }
        Zu_Object* const callee = target.Deref().ToObject();
        Zu_JFunctionObject* const jf = Zu_JFunctionObject::AsJFunctionObject(callee);
        Zu_ScriptFunction* fn = jf ? jf : Zu_ScriptFunction::AsScriptFunction(callee);
        Zu_Object* collection = target.Deref().GetType() == ZU_VT_OBJECT ? target.ToObject() : nullptr;
        if (!fn && ZuIsCollection(collection)) {
            // a(i, j) and a[i] on a host collection: its item getter.
            collection->AddRef();
            st = static_cast<Zu_ArrayObject*>(collection)->method_get_item(args, argCount, result);
            collection->Release();
            return st == -2 ? ZU_E_NOTUSABLEOBJECT : st;
        }
        if (!fn)
            return ZU_E_NOTFUNCTION;
        const bool native = jf && (jf->GetFunctionKind() == ZU_JFUNC_NATIVE_METHOD ||
                                   jf->GetFunctionKind() == ZU_JFUNC_NATIVE_STATIC);
        if (native && IsEvalName(jf->GetFunctionName()))
            return ZuRunEval(site.module, context, site.thisObj, site.function, args, argCount,
                             site.line, result);
        // A member's function runs with its holder as this; a bare function with its own.
        Zu_Object* callThis = (cell.flags & ZU_REF_NAME) && holder != context ? holder : nullptr;
        // A bare call of a bound native function (a global function stored in a variable)
        // runs it on the global object, whose members its handler reads.
        if (!callThis && context && native && jf->GetFunctionKind() == ZU_JFUNC_NATIVE_METHOD)
            callThis = context->GetGlobalObject();
        // The running function (null at module level) is the callee's caller; target holds
        // the callee until the call returns.
        st = jf ? jf->CallHeld(context, callThis, site.function, args, argCount, result)
                : fn->CallMethod(context, callThis, site.function, args, argCount, result);
    }
    return st;
}

// Reports a failed load or call (status neither 0 nor 16) to the context, only while the thread
// has no last error, and gives the status the caller sees: -1 is 0x85000002; an engine status
// is reported (the VV form with the callee's text for the name failures) and a warning becomes
// 0; an error value left in result is reported with its parameters; other statuses pass
// unreported.
static int32_t ReportCallFailure(Zu_Object* context, const Zu_ScriptModule* module, int32_t line,
                                 int32_t st, const Zu_Variant& callee, Zu_Variant& result)
{
    if (st == 0 || st == 16)
        return st;
    if (st == -1)
        st = ZU_E_NOTAVAILABLE;
    if (!context || ZuLastManagedError() != 0)
        return st;
    const Zu_XString& kind = ZuScriptErrorKind(st);
    const char* name = module ? module->GetName() : "";
    const uint32_t u = uint32_t(st);
    Zu_Variant lineValue{int32_t(line)};
    if ((u >= 0x85000001u && u <= 0x85FFFFFFu) || (u >= 0x05000001u && u <= 0x05FFFFFFu)) {
        if (u == 0x85000024u || u == 0x85000026u || u == 0x85000106u || u == 0x85000108u ||
            u == 0x85000124u || u == 0x85000126u || u == 0x8500012Bu) {
            Zu_Variant text;
            const Zu_Variant& c = callee.Deref();
            if (Zu_JFunctionObject* fn = Zu_JFunctionObject::AsJFunctionObject(
                    c.GetType() == ZU_VT_OBJECT ? c.ToObject() : nullptr))
                text.AssignString(fn->GetFunctionName());
            else if (c.GetType() == ZU_VT_OBJMETHOD && c.m_val.funcInfo.method)
                text.AssignString(Zu_XString(ZuMethodRowOf(c.m_val.funcInfo.method)->name));
            else if (c.GetType() == ZU_VT_OBJPROP && c.m_val.funcInfo.prop)
                text.AssignString(Zu_XString(ZuPropRowOf(c.m_val.funcInfo.prop)->name));
            else
                text.AssignString(c.GetString());
            context->OnScriptErrorVV(st, name, line, kind, text, lineValue);
        } else {
            context->OnScriptErrorV(st, name, line, kind, lineValue);
        }
        return st > 0 ? 0 : st;
    }
    const Zu_Variant& r = result.Deref();
    Zu_Object* held = r.GetType() == ZU_VT_OBJECT ? r.ToObject() : nullptr;
    if (held && held->IsInstanceOf(Zu_ErrorInfo::_TypeName())) {
        Zu_ErrorInfo* info = static_cast<Zu_ErrorInfo*>(held);
        info->AddRef();
        Zu_VariantArray params;
        for (int i = 0; i < info->GetParamCount(); ++i)
            params.Add(info->GetParam(i));
        context->OnScriptErrorVA(st, name, line, kind, params);
        if (st > 0) {
            Zu_Variant value(info->GetValue());
            result.Reset();
            result.SetValue(value);
            st = 0;
        } else {
            result.Reset();
        }
        info->Release();
        return st;
    }
    if (st < 0 && !held)
        result.Reset();
    // A positive status of a host member counts as success with its result.
    return st > 0 ? 0 : st;
}

ZU_HOT_TLS constinit thread_local Zu_Object* t_zuHeldThis = nullptr;

ZU_HOT_TLS constinit thread_local int32_t t_zuConversionFailure = 0;

void ZuSetConversionFailure(int32_t status) noexcept
{
    if (t_zuConversionFailure == 0)
        t_zuConversionFailure = status;
}

int32_t ZuTakeConversionFailure() noexcept
{
    const int32_t status = t_zuConversionFailure;
    t_zuConversionFailure = 0;
    return status;
}


int32_t ZuEndScriptCall(Zu_ScriptModule* module, Zu_Object* context, int32_t line, int32_t st,
                        const Zu_Variant& callee, Zu_Variant& result)
{
    // A native that converted a script object whose valueOf or toString failed fails with it.
    if (t_zuConversionFailure != 0) [[unlikely]] {
        const int32_t pending = ZuTakeConversionFailure();
        if (st == 0) {
            st = pending;
            result.Reset();
        }
    }
    if (st == 0 || st == 16)
        return st;
    return ReportCallFailure(context, module, line, st, callee, result);
}

int32_t ZuInvokeScriptCall(Zu_ScriptModule* module, Zu_Object* context, Zu_Object* thisObj,
                           Zu_JFunctionObject* function, Zu_Variant* values, Zu_RefCell* cells,
                           int32_t* sp, Zu_Variant& result, int32_t line)
{
    int32_t calleeIndex;
    if (Zu_JFunctionObject* const jf = DirectCallee(values, cells, *sp, context, calleeIndex)) {
        const int32_t argCount = *sp - calleeIndex - 1;
        *sp = calleeIndex;
        result.Reset();
        const int32_t st =
            CallScriptFunction(jf, values[calleeIndex], context, nullptr, function,
                               argCount ? &values[calleeIndex + 1] : nullptr, argCount, result);
        return ZuEndScriptCall(module, context, line, st, values[*sp], result);
    }
    return ZuInvokeOtherCall(module, context, thisObj, function, values, cells, sp, result, line);
}

int32_t ZuInvokeOtherCall(Zu_ScriptModule* module, Zu_Object* context, Zu_Object* thisObj,
                          Zu_JFunctionObject* function, Zu_Variant* values, Zu_RefCell* cells,
                          int32_t* sp, Zu_Variant& result, int32_t line)
{
    const CallSite site{module, thisObj, function, line};
    const int32_t st = InvokeUnreported(context, values, cells, sp, result, site);
    return ZuEndScriptCall(module, context, line, st, values[*sp], result);
}

// ---- store ----

// The collection of an indexed store target: the current value of a property or member, or
// the target's own value. 0 with out set, or a status.
static int32_t IndexedCollection(Zu_Object* context, Zu_Variant& slot, const Zu_RefCell& cell,
                                 Zu_Variant& out)
{
    const uint32_t flags = cell.flags;
    if (flags & ZU_REF_PROPERTY) {
        if (!cell.holder)
            return ZU_E_NOTOBJECT;
        RunBaseLoan loan(cell.holder, context);
        int32_t st = 0;
        if (flags & ZU_REF_BYNAME) {
            st = cell.holder->GetProperty(slot.GetString(), out);
            if (st == -2 || st == -5)
                st = 0;
        } else if (flags & ZU_REF_NAME) {
            out.SetValue(slot.Deref());  // an accessor member: its function object
        } else if (slot.GetType() == ZU_VT_OBJPROP) {
            st = cell.holder->InvokeGetProperty(slot.m_val.funcInfo.prop, out);
        } else {
            st = ZU_E_NOTPROPERTY;
        }
        return st < 0 ? st : 0;
    }
    if ((flags & (ZU_REF_NAME | ZU_REF_BYNAME)) == (ZU_REF_NAME | ZU_REF_BYNAME)) {
        if (!cell.holder)
            return ZU_E_NOTOBJECT;
        RunBaseLoan loan(cell.holder, context);
        int32_t st = cell.holder->GetVariable(slot.GetString(), out, 0);
        return st < 0 ? 0 : st;
    }
    out.SetValue(slot.Deref());
    return 0;
}

// a(i, j) = v: the target's collection gets the n indexes and the value through its item
// setter; the n+2 slots (target, indexes, marker) are cleared.
static int32_t StoreIndexed(Zu_Object* context, Zu_Variant* values, Zu_RefCell* cells,
                            int32_t* sp, const Zu_Variant& newValue)
{
    const int32_t marker = *sp;
    const int32_t n = values[marker].m_val.intVal;
    const int32_t t = marker - n - 1;
    if (n < 0 || t < 0)
        return ZU_E_NOTAVAILABLE;
    Zu_Variant collection;
    int32_t st = IndexedCollection(context, values[t], cells[t], collection);
    if (st != 0)
        return st;
    const Zu_Variant& c = collection.Deref();
    if (c.GetType() != ZU_VT_OBJECT)
        return ZU_E_CALLEENOTOBJECT;
    Zu_Object* object = c.m_val.objVal;
    if (!object)
        return ZU_E_NOTUSABLEOBJECT;
    if (Zu_JFunctionObject::AsJFunctionObject(object))
        return ZU_E_CALLEENOTOBJECT;
    if (!ZuIsCollection(object))
        return ZU_E_NOTUSABLEOBJECT;
    // The value goes where the marker was, after the indexes.
    Zu_Variant value(newValue.Deref());
    values[marker].Reset();
    values[marker].SetValue(value);
    for (int32_t i = t + 1; i < marker; ++i) {
        if (values[i].IsByRef()) {
            Zu_Variant copy(values[i].Deref());
            values[i].Reset();
            values[i].SetValue(copy);
        }
    }
    Zu_Variant ignored;
    object->AddRef();
    st = static_cast<Zu_ArrayObject*>(object)->method_set_item(&values[t + 1], n + 1, ignored);
    object->Release();
    if (st == -2)
        return ZU_E_NOTUSABLEOBJECT;
    if (st < 0)
        return st;
    for (int32_t i = marker; i >= t; --i) {
        values[i].Reset();
        Zu_RefCell& cell = cells[i];
        if (cell.flags & ZU_REF_OWNED)
            Zu_Object::Release(cell.holder);
        cell.flags = 0;
        cell.holder = nullptr;
    }
    *sp = t;
    return 0;
}

// An array pattern ([a, , b] = v) whose ARRAYLIT slot is *sp: element k takes member "k" of an
// object (EMPTY when it has none) or item k of a variant array (elements past its count are left
// alone). Each element is stored as any target, nested patterns included; the first failure is
// returned. *sp becomes the pattern's lowest slot.
static int32_t StoreArrayPattern(Zu_Object* context, Zu_Variant* values, Zu_RefCell* cells,
                                 int32_t* sp, const Zu_Variant& newValue, int depth)
{
    if (values[*sp].m_val.intVal < 1)
        return ZU_E_BADINDEX;
    const Zu_Variant& source = newValue.Deref();
    Zu_Object* object = source.ToObject();
    if (!object)
        return ZU_E_BADSTORE;
    ZuSlotList slots;
    const int32_t low = CollectElementMarkers(values, cells, *sp, depth, &slots);
    if (low < 0)
        return low;
    const bool variantArray = source.GetType() == ZU_VT_ARRAY;
    Zu_ObjectPtr keep(object);
    for (size_t i = slots.size(), index = 0; i-- > 0; ++index) {
        int32_t target = slots[i];
        if (target < 0)
            continue;
        Zu_Variant item;
        if (variantArray) {
            const auto* array = static_cast<Zu_VariantArrayObject*>(object);
            if (int32_t(index) >= array->GetCount())
                continue;
            item.SetValue(array->GetAt(int32_t(index))->Deref());
        } else {
            char name[24];
            std::snprintf(name, sizeof name, "%zu", index);
            RunBaseLoan loan(object, context);
            if (object->GetVariable(Zu_XString(name), item, 0) < 0)
                item.Reset();
        }
        item.SetAttribute(0);
        const bool nested = (cells[target].flags & ZU_REF_ARRAYLIT) &&
                            !(cells[target].flags & ZU_REF_VALUE);
        const int32_t st =
            nested ? StoreArrayPattern(context, values, cells, &target, item, depth + 1)
                   : ZuAccessPropertyValue(context, values, cells, &target, item);
        if (st != 0)
            return st;
    }
    *sp = low;
    return 0;
}

int32_t ZuAccessPropertyValue(Zu_Object* context, Zu_Variant* values, Zu_RefCell* cells,
                              int32_t* sp, const Zu_Variant& newValue)
{
    int32_t k = *sp;
    if (k < 0)
        return ZU_E_NOTAVAILABLE;
    if (cells[k].flags & ZU_REF_CALL)
        return StoreIndexed(context, values, cells, sp, newValue);
    if (cells[k].flags & ZU_REF_ARRAYLIT)
        return StoreArrayPattern(context, values, cells, sp, newValue, 0);
    Zu_Variant& slot = values[k];
    Zu_RefCell& cell = cells[k];
    const uint32_t flags = cell.flags;
    if (flags & ZU_REF_NOASSIGN)
        return ZU_E_BADSTORE;
    int32_t st = 0;
    if (flags & ZU_REF_READONLY) {
        st = 0;  // a store through a read-only reference does nothing
    } else if (flags & ZU_REF_PROPERTY) {
        Zu_Object* holder = cell.holder;
        if (!holder)
            return ZU_E_NOTOBJECT;
        RunBaseLoan loan(holder, context);
        if (flags & ZU_REF_BYNAME) {
            st = holder->SetProperty(slot.GetString(), newValue);
        } else if (flags & ZU_REF_NAME) {
            // An accessor member: its setter runs with the holder as this; a getter alone
            // refuses the value (the accessor stays).
            Zu_JFunctionObject* fn = Zu_JFunctionObject::AsJFunctionObject(slot.Deref().ToObject());
            if (!fn)
                return ZU_E_NOTFUNCTION;
            Zu_ObjectPtr keep(fn);
            Zu_Variant argument(newValue.Deref());
            argument.SetAttribute(0);
            Zu_Variant ignored;
            st = fn->CallMethod2(context, holder, fn, &argument, 1, ignored);
        } else if (slot.GetType() == ZU_VT_OBJPROP && slot.m_val.funcInfo.prop) {
            const Zu_Object::_OBJECTPROPINFO* row = slot.m_val.funcInfo.prop;
            if ((row->flags & (0x40 | 0x200)) || !row->setter)
                return ZU_E_READONLY;
            st = holder->InvokeSetProperty(slot.m_val.funcInfo.prop, newValue);
        } else {
            return ZU_E_NOTPROPERTY;
        }
        if (st > 0)
            st = 0;
    } else if (flags & ZU_REF_NAME) {
        if (flags & ZU_REF_VALUE) {
            if (!slot.IsByRef())
                return ZU_E_BADSTORE;
            // The variable keeps its attribute byte; a typed one converts or refuses the value.
            st = CoerceToDeclaredType(slot.Deref(), newValue);
            if (st != 0)
                return st;
        } else if (flags & ZU_REF_BYNAME) {
            if (!cell.holder)
                return ZU_E_NOTOBJECT;
            RunBaseLoan loan(cell.holder, context);
            st = cell.holder->SetVariable(slot.GetString(), newValue.Deref());
            if (st > 0)
                st = 0;
        } else {
            Zu_Object* holder = cell.holder ? cell.holder : context;
            // The slot holds the name (read in place: nothing writes the slot meanwhile).
            const Zu_XString name =
                slot.GetType() == ZU_VT_STRING ? Zu_XString() : slot.GetString();
            if (!holder || holder->AddVariable(slot.GetType() == ZU_VT_STRING ? slot.m_val.strVal
                                                                               : name,
                                               newValue.Deref(), 0) < 0)
                return ZU_E_UNRESOLVED;
        }
    } else {
        return ZU_E_NOTAVAILABLE;
    }
    if (st < 0)
        return st;
    // The slot is cleared (an owned holder released) and stays designated.
    slot.Reset();
    if (cell.flags & ZU_REF_OWNED) {
        Zu_Object* holder = cell.holder;
        cell.flags = 0;
        cell.holder = nullptr;
        Zu_Object::Release(holder);
    }
    cell.flags = 0;
    cell.holder = nullptr;
    return 0;
}
