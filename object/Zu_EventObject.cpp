// Zu_EventObject: handler records, their array, the event's native interface, its firing and
// its script members, and its class object.
#include "object/Zu_EventObject.h"

#include <cstring>
#include <new>

#include "foundation/Zu_ArrayGrowth.h"
#include "foundation/Zu_Status.h"
#include "object/Zu_EventInfo.h"
#include "object/Zu_LastError.h"
#include "object/Zu_ScriptFunction.h"
#include "value/Zu_Variant.h"

// Keeps an ordered list of handlers, each a target object with a native member function or a
// script function, and calls them in turn when the event fires. Beside the list, m_scriptIndex
// holds the ascending list positions of the script records, and the handler numbers given back to
// scripts are places in that index. A change to the list must therefore be matched in the index,
// which Insert, Remove and SetAt do for single records. The native and script overloads share
// templates that end in these methods.
static const char s_typeNameEventObject[] = "Zu_EventObject";
static const char s_typeNameEventObjectClass[] = "Zu_EventObjectClassObject";
static const char s_typeNameEventObjectArray[] = "EventObjectArray";
static const char s_typeNameBindEvent[] = "BindEvent";

ZU_IMPLEMENT_TYPE_IDENTITY(Zu_EventObject, Zu_Object, s_typeNameEventObject)
ZU_IMPLEMENT_CLASS_OBJECT_IDENTITY(Zu_EventObject::Zu_EventObjectClassObject,
                                   s_typeNameEventObjectClass)

Zu_EventObject::Zu_EventObjectClassObject::Zu_EventObjectClassObject()
    : Zu_NativeClassObjectT(s_typeNameEventObject)
{
}

const char* Zu_EventObjectArrayObject::_TypeName() noexcept { return s_typeNameEventObjectArray; }
ZuTypeCode Zu_EventObjectArrayObject::_TypeCode() noexcept
{
    // The address of the name serves as the type code, so each type needs an array of its own.
    return reinterpret_cast<ZuTypeCode>(s_typeNameEventObjectArray);
}
const char* Zu_BindEvent::_TypeName() noexcept { return s_typeNameBindEvent; }
ZuTypeCode Zu_BindEvent::_TypeCode() noexcept
{
    return reinterpret_cast<ZuTypeCode>(s_typeNameBindEvent);
}

// ---- Zu_EventHandler ----

const Zu_EventHandler Zu_EventHandler::_ZuNullHandler;

Zu_EventHandler::Zu_EventHandler(Zu_Object* target, ZuEventMemberFunc member) noexcept
    : m_kind(kMember), m_target(target), m_member(member)
{
}

Zu_EventHandler::Zu_EventHandler(Zu_Object* target, Zu_ScriptFunction* function) noexcept
    : m_kind(kScript), m_target(target), m_function(function)
{
    // A script record owns one reference to its function, given back by the destructor or by
    // assignment. A null function is accepted but leaves the record not callable.
    if (function)
        function->AddRef();
}

Zu_EventHandler::Zu_EventHandler(const Zu_EventHandler& other) noexcept
    : m_kind(other.m_kind), m_target(other.m_target), m_member(other.m_member),
      m_function(other.m_function)
{
    if (m_function)
        m_function->AddRef();
}

Zu_EventHandler& Zu_EventHandler::operator=(const Zu_EventHandler& other) noexcept
{
    Zu_ScriptFunction* old = m_function;
    if (other.m_function)
        other.m_function->AddRef();  // first: the old function may hold the only reference
    m_kind = other.m_kind;
    m_target = other.m_target;
    m_member = other.m_member;
    m_function = other.m_function;
    // Released last, when the record is already complete, because destroying the function may run
    // code that looks at this record. Self-assignment comes out even: one reference added, one
    // released.
    if (old)
        old->Release();
    return *this;
}

Zu_EventHandler::~Zu_EventHandler()
{
    if (Zu_ScriptFunction* function = m_function) {
        // Cleared before the release, so code run by the release no longer finds the function
        // here.
        m_function = nullptr;
        function->Release();
    }
}

bool Zu_EventHandler::IsCallable() const noexcept
{
    if (!m_target)
        return false;
    // A kind other than the two is not callable either.
    return m_kind == kMember ? m_member != nullptr : m_kind == kScript && m_function;
}

// ---- Zu_EventHandlerArrayBase ----

int32_t Zu_EventHandlerArrayBase::FindHandler(const Zu_Object* target,
                                              ZuEventMemberFunc member) const noexcept
{
    for (int32_t i = 0; i < m_count; ++i) {
        const Zu_EventHandler& r = m_records[i];
        // Target and member must both match, so one object can be listed with several members.
        if (r.GetKind() == Zu_EventHandler::kMember && r.GetTarget() == target && r.GetMember() == member)
            return i;
    }
    return -1;
}

int32_t Zu_EventHandlerArrayBase::FindHandler(const Zu_Object* target,
                                              const Zu_ScriptFunction* function) const noexcept
{
    for (int32_t i = 0; i < m_count; ++i) {
        // Functions are compared by address: two function objects with the same body are different
        // handlers.
        const Zu_EventHandler& r = m_records[i];
        if (r.GetKind() == Zu_EventHandler::kScript && r.GetTarget() == target &&
            r.GetFunction() == function)
            return i;
    }
    return -1;
}

int32_t Zu_EventHandlerArrayBase::FindHandledIndex(int32_t start, const Zu_Object* target) const noexcept
{
    // Matches records of both kinds. The start position lets a caller go on from where it has just
    // removed a record.
    for (int32_t i = start < 0 ? 0 : start; i < m_count; ++i) {
        if (m_records[i].GetTarget() == target)
            return i;
    }
    return -1;
}

int32_t Zu_EventHandlerArrayBase::InsertAt(int32_t i)
{
    if (i < 0)
        return -1;
    // A position past the end appends.
    if (i > m_count)
        i = m_count;
    if (m_count == m_capacity) {
        // The sum is made in 64 bits so that it cannot overflow; a capacity that did not grow
        // counts as failure.
        const int32_t capacity = ZuGrowCapacity(m_capacity, int64_t(m_count) + 1, sizeof(Zu_EventHandler));
        if (capacity <= m_count)
            return -1;
        void* block = ZuMemRealloc(m_records, size_t(capacity) * sizeof(Zu_EventHandler));
        if (!block)
            return -1;
        // Taken over only on success: after a failed reallocation the old block is still valid and
        // the list unchanged.
        m_records = static_cast<Zu_EventHandler*>(block);
        m_capacity = capacity;
    }
    // Records hold no pointer into themselves: they move as bytes.
    std::memmove(static_cast<void*>(m_records + i + 1), static_cast<const void*>(m_records + i),
                 size_t(m_count - i) * sizeof(Zu_EventHandler));
    // After the move slot i still holds the bytes of the record now at i + 1. Constructing over
    // them releases nothing; an assignment would release a function that the moved record still
    // owns.
    new (m_records + i) Zu_EventHandler();
    ++m_count;
    return i;
}

int32_t Zu_EventHandlerArrayBase::RemoveAt(int32_t i, int32_t n)
{
    if (i < 0 || i >= m_count)
        return 0;
    // The count is cut to the end of the list: with 4 records, i = 3 and n = 5 remove one.
    if (int64_t(i) + n > m_count)
        n = m_count - i;
    if (n < 1)
        return 0;
    // Moved out first: a released function may re-enter this array.
    Zu_EventHandler* removed = static_cast<Zu_EventHandler*>(ZuMemAlloc(size_t(n) * sizeof(Zu_EventHandler)));
    // Without memory for the temporary block nothing is removed and the answer is 0.
    if (!removed)
        return 0;
    // Copying the bytes hands the references over to the temporary block, so no function is
    // counted up or down here.
    std::memcpy(static_cast<void*>(removed), static_cast<const void*>(m_records + i),
                size_t(n) * sizeof(Zu_EventHandler));
    std::memmove(static_cast<void*>(m_records + i), static_cast<const void*>(m_records + i + n),
                 size_t(m_count - i - n) * sizeof(Zu_EventHandler));
    // The list is closed up and its count correct before the first destructor runs, so re-entering
    // code sees a consistent array.
    m_count -= n;
    for (int32_t k = 0; k < n; ++k)
        removed[k].~Zu_EventHandler();
    ZuMemFree(removed);
    return 1;
}

void Zu_EventHandlerArrayBase::RemoveAll() noexcept
{
    // The block is detached first: code run by a released function sees an empty array, and what
    // it adds goes into a new block.
    Zu_EventHandler* records = m_records;
    const int32_t count = m_count;
    m_records = nullptr;
    m_count = 0;
    m_capacity = 0;
    for (int32_t k = 0; k < count; ++k)
        records[k].~Zu_EventHandler();
    ZuMemFree(records);
}

// ---- Zu_EventObject: records and the script index ----

Zu_EventObject::~Zu_EventObject() = default;

const char* Zu_EventObject::GetName() const
{
    const char* name = m_name;
    return name ? name : "";
}

void Zu_EventObject::SetName(const char* name) { m_name.Set(name, -1); }

int Zu_EventObject::HasMemberType() const noexcept
{
    for (int32_t i = 0; i < m_handlers.GetCount(); ++i) {
        if (m_handlers.GetAt(i)->GetKind() == Zu_EventHandler::kMember)
            return 1;
    }
    return 0;
}

// Answered from the index without a scan of the list.
int Zu_EventObject::HasDispatchType() const noexcept { return m_scriptIndex.GetCount() > 0 ? 1 : 0; }

int32_t Zu_EventObject::GetScriptHandlerNumber(int32_t pos) const
{
    // Turns a list position into a script number: with script records at positions 1 and 3,
    // position 3 is number 1. A failed operation's -1 passes through as -1.
    return pos < 0 ? -1 : m_scriptIndex.Find(pos);
}

Zu_IntArrayBase* Zu_EventObject::ScriptIndex()
{
    Zu_IntArrayObject* object = m_scriptIndex.GetObject();
    return object ? &object->GetBody() : nullptr;
}

void Zu_EventObject::RebuildScriptIndex()
{
    // Starts afresh and adds in list order, which keeps the index ascending.
    m_scriptIndex = Zu_IntArray();
    for (int32_t i = 0; i < m_handlers.GetCount(); ++i) {
        if (m_handlers.GetAt(i)->GetKind() == Zu_EventHandler::kScript)
            m_scriptIndex.Add(i);
    }
}

void Zu_EventObject::Store(int32_t pos, const Zu_EventHandler& record)
{
    *m_handlers.GetAt(pos) = record;
}

int32_t Zu_EventObject::Append(const Zu_EventHandler& record)
{
    return Insert(m_handlers.GetCount(), record);
}

int32_t Zu_EventObject::Insert(int32_t i, const Zu_EventHandler& record)
{
    if (i < 0)
        i = 0;
    Zu_IntArrayBase* index = nullptr;
    // The index is fetched before the list is touched, so a failure here leaves both unchanged.
    if (record.GetKind() == Zu_EventHandler::kScript && !(index = ScriptIndex()))
        return -1;
    const int32_t pos = m_handlers.InsertAt(i);
    if (pos < 0)
        return -1;
    Store(pos, record);
    if (index) {
        // The index takes in the new position and moves the later ones up: a script record
        // inserted at 1 turns {1, 3} into {1, 2, 4}. If that fails, the list insertion is undone.
        if (index->InsertAndChangeAllValues(pos, 1) < 0) {
            m_handlers.RemoveAt(pos);
            return -1;
        }
    } else if (Zu_IntArrayObject* object = m_scriptIndex.GetCount() ? m_scriptIndex.GetObject() : nullptr) {
        // A member record is not entered itself but still pushes script records back: inserted at
        // 1, it turns {1, 3} into {2, 4}.
        object->GetBody().ChangeAllValues(pos, 1);
    }
    return pos;
}

int32_t Zu_EventObject::Remove(int32_t pos)
{
    if (!m_handlers.RemoveAt(pos))
        return 0;
    // Needed for member records too, since the script records behind them move down: removing
    // position 0 turns {1, 3} into {0, 2}.
    if (m_scriptIndex.GetCount() > 0)
        ScriptIndex()->DeleteAndChangeAllValues(pos, 1);
    return 1;
}

int32_t Zu_EventObject::SetAt(int32_t i, const Zu_EventHandler& record)
{
    Zu_EventHandler* at = m_handlers.GetAt(i);
    if (!at)
        return -1;
    const bool wasScript = at->GetKind() == Zu_EventHandler::kScript;
    const bool isScript = record.GetKind() == Zu_EventHandler::kScript;
    // No record moves, so the index only gains or loses position i, with a shift of 0. The gain
    // comes before the store, so a failure leaves the old record in place.
    if (isScript && !wasScript) {
        Zu_IntArrayBase* index = ScriptIndex();
        if (!index || index->InsertAndChangeAllValues(i, 0) < 0)
            return -1;
    } else if (wasScript && !isScript) {
        ScriptIndex()->DeleteAllValues(i, i + 1);
    }
    Store(i, record);
    return i;
}

// ---- Zu_EventObject: native interface ----
// Each operation has a native and a script form; both go through one template of the two
// handler types.

template <class HANDLER>
int32_t Zu_EventObject::AddOrInsert(int32_t i, Zu_Object* target, HANDLER handler)
{
    if (!target || !handler)
        return -1;
    // A listed pair keeps its place and i is ignored, so adding the same handler twice does not
    // make it run twice.
    const int32_t pos = m_handlers.FindHandler(target, handler);
    if (pos >= 0) {
        Store(pos, Zu_EventHandler(target, handler));
        return pos;
    }
    return Insert(i, Zu_EventHandler(target, handler));
}

// Overwrites the record at i, but a pair listed elsewhere wins: if it stands at 0, a call for
// position 2 returns 0 and leaves record 2 alone.
template <class HANDLER>
int32_t Zu_EventObject::SetAtUnlessListed(int32_t i, Zu_Object* target, HANDLER handler)
{
    if (!target || !handler)
        return -1;
    const int32_t pos = m_handlers.FindHandler(target, handler);
    return pos >= 0 ? pos : SetAt(i, Zu_EventHandler(target, handler));
}

// Drops the target's records of both kinds and appends the new one, so the target moves to the end
// of the call order. The caller needs its own reference to a script function, because the removal
// may release the one held by the list.
template <class HANDLER>
int32_t Zu_EventObject::ReplaceTarget(Zu_Object* target, HANDLER handler)
{
    if (!target || !handler)
        return -1;
    RemoveHandler(target);
    return Append(Zu_EventHandler(target, handler));
}

template <class HANDLER>
int32_t Zu_EventObject::RemoveListed(Zu_Object* target, HANDLER handler)
{
    const int32_t pos = m_handlers.FindHandler(target, handler);
    return pos >= 0 ? Remove(pos) : 0;
}

int32_t Zu_EventObject::AddHandler(Zu_Object* target, ZuEventMemberFunc member)
{
    // The count as position means the end of the list.
    return AddOrInsert(m_handlers.GetCount(), target, member);
}

int32_t Zu_EventObject::AddHandler(Zu_Object* target, Zu_ScriptFunction* function)
{
    return AddOrInsert(m_handlers.GetCount(), target, function);
}

int32_t Zu_EventObject::InsertHandler(int32_t i, Zu_Object* target, ZuEventMemberFunc member)
{
    // A negative i becomes 0 and one past the end appends, unless the pair is already listed.
    return AddOrInsert(i, target, member);
}

int32_t Zu_EventObject::InsertHandler(int32_t i, Zu_Object* target, Zu_ScriptFunction* function)
{
    return AddOrInsert(i, target, function);
}

int32_t Zu_EventObject::SetHandler(int32_t i, Zu_Object* target, ZuEventMemberFunc member)
{
    return SetAtUnlessListed(i, target, member);
}

int32_t Zu_EventObject::SetHandler(int32_t i, Zu_Object* target, Zu_ScriptFunction* function)
{
    return SetAtUnlessListed(i, target, function);
}

int32_t Zu_EventObject::SetHandler(Zu_Object* target, ZuEventMemberFunc member)
{
    return ReplaceTarget(target, member);
}

int32_t Zu_EventObject::SetHandler(Zu_Object* target, Zu_ScriptFunction* function)
{
    return ReplaceTarget(target, function);
}

int32_t Zu_EventObject::SetHandlerBeforeScript(Zu_Object* target, ZuEventMemberFunc member)
{
    if (!target || !member)
        return -1;
    RemoveHandler(target);
    // Read after the removal, which can shift the script records. With member, script, member the
    // new record goes to position 1, ahead of the script; without scripts it goes to the end.
    const int32_t* first = m_scriptIndex.GetAtPtr(0);
    return Insert(first ? *first : m_handlers.GetCount(), Zu_EventHandler(target, member));
}

int32_t Zu_EventObject::RemoveHandler(Zu_Object* target, ZuEventMemberFunc member)
{
    return RemoveListed(target, member);
}

int32_t Zu_EventObject::RemoveHandler(Zu_Object* target, Zu_ScriptFunction* function)
{
    return RemoveListed(target, function);
}

// Here i is a position in the whole list, members included, and not a script number.
int32_t Zu_EventObject::RemoveHandlerByIndex(int32_t i) { return i < 0 ? 0 : Remove(i); }

void Zu_EventObject::RemoveHandler(Zu_Object* target)
{
    int32_t pos = m_handlers.FindHandledIndex(0, target);
    if (pos < 0)
        return;
    // The search goes on at the same position, because the next record has moved into it.
    for (; pos >= 0; pos = m_handlers.FindHandledIndex(pos, target))
        m_handlers.RemoveAt(pos);
    // The loop bypasses Remove, so the index is made anew once at the end.
    RebuildScriptIndex();
}

int32_t Zu_EventObject::RemoveScriptHandlers()
{
    const int32_t removed = m_scriptIndex.GetCount();
    // Back to front, so the positions still to come stay right: with {1, 3}, removing position 1
    // first would move the other record to 2.
    for (int32_t k = removed - 1; k >= 0; --k)
        m_handlers.RemoveAt(*m_scriptIndex.GetAtPtr(k));
    m_scriptIndex = Zu_IntArray();
    return removed;
}

int32_t Zu_EventObject::CopyScriptHandler(const Zu_EventObject* other)
{
    if (!other)
        return m_handlers.GetCount();
    // Copies first: other may be this event.
    Zu_EventHandlerArrayBase copies;
    for (int32_t i = 0; i < other->m_handlers.GetCount(); ++i) {
        const Zu_EventHandler* r = other->m_handlers.GetAt(i);
        if (r->GetKind() == Zu_EventHandler::kScript) {
            const int32_t at = copies.InsertAt(copies.GetCount());
            if (at >= 0)
                *copies.GetAt(at) = *r;
        }
    }
    // The event's own script handlers are replaced and not merged; its member handlers stay, and
    // the copies follow them in the order of other.
    RemoveScriptHandlers();
    for (int32_t i = 0; i < copies.GetCount(); ++i)
        Append(*copies.GetAt(i));
    // Counts records of both kinds, unlike the number that method_copyHandler gives to scripts.
    return m_handlers.GetCount();
}

int32_t Zu_EventObject::CallMemberHandler(Zu_Object* target, ZuEventMemberFunc member,
                                          const Zu_Object* from, Zu_Object* info)
{
    if (!target || !member || !info || !info->IsDerivedFrom(Zu_EventInfo::_TypeCode()))
        return -1;
    // The handler's own result is passed on, so -1 may come from it as well as from the check
    // above.
    return (target->*member)(from, info);
}

int32_t Zu_EventObject::InvokeScriptHandler(Zu_Object* target, Zu_ScriptFunction* function,
                                            const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (!target || !function)
        return -1;
    return function->CallMethod(target, target, nullptr, args, count, result);
}

// ---- firing ----

int32_t Zu_EventObject::FireEvent(const Zu_Object* from, Zu_Object* info, int stopOnFalse) const
{
    // The answer when no handler sets another one.
    int32_t result = stopOnFalse ? 1 : 0;
    if (!info || !info->IsDerivedFrom(Zu_EventInfo::_TypeCode()))
        return -1;
    // A handler may drop the last other reference to the event or to info, or replace the
    // record it runs from: both stay alive, and each record is called from a counted copy.
    Zu_ObjectPtr holdInfo(info);
    // An event with a count of 0 is not reference-counted by its owner; holding it would destroy
    // it when the count fell back to 0.
    Zu_ObjectPtr holdEvent(GetRefCount() > 0 ? const_cast<Zu_EventObject*>(this) : nullptr);
    Zu_Object* delegate = from ? from->GetDelegateObject() : nullptr;
    if (Zu_EventInfo* eventInfo = Zu_EventInfo::Find(info)) {
        // Each firing overwrites the event name in info, so a reused info names the event fired
        // last.
        eventInfo->SetEventId(m_name);
        // The source objects are set only when there are script handlers; otherwise info keeps
        // what it held.
        if (HasDispatchType())
            eventInfo->SetFromObjects(delegate, from);
    }
    Zu_Variant args[2];  // made when the first script record is called
    bool argsMade = false;
    // Taken once, so records appended by a handler wait for the next firing. If the list shrinks
    // meanwhile, the null check below covers the missing positions.
    const int32_t n = m_handlers.GetCount();
    for (int32_t i = 0; i < n; ++i) {
        const Zu_EventHandler* at = m_handlers.GetAt(i);
        if (!at || !at->IsCallable())
            continue;
        const Zu_EventHandler record(*at);
        if (record.GetKind() == Zu_EventHandler::kMember) {
            const int32_t r = (record.GetTarget()->*record.GetMember())(from, info);
            if (stopOnFalse && r == 0)
                return 0;
            // 0 and -2 leave the earlier result standing: without stopOnFalse, members returning
            // 5, 0 and -2 give 5.
            if (r != 0 && r != -2)
                result = r;
            continue;
        }
        if (!argsMade) {
            args[0].SetObjectValue(delegate, 0);  // a null object value without a source
            args[1].SetObjectValue(info, 0);
            argsMade = true;
        }
        // Made new for each call, so one handler's return value cannot pass for that of the next.
        Zu_Variant value;
        const int32_t st =
            record.GetFunction()->CallMethod(record.GetTarget(), record.GetTarget(), nullptr, args, 2, value);
        // A failing script handler does not end the firing: the last managed error is set to code
        // 0 with an empty value and the loop goes on.
        if (st != 0)
            ZuSetLastManagedError(0, Zu_Variant::_ZuNullVariant);
        // Only a returned value that converts to false stops the firing; a function that returns
        // nothing lets it go on.
        if (stopOnFalse && st == 0 && value.Deref().GetType() != ZU_VT_EMPTY && !value.ToBoolean())
            return 0;
        // Unlike a member's 0, a script's 0 replaces the result: a member returning 5 followed by
        // a script returning 0 gives 0. A failure status takes its place too, except -2.
        if (st == 0)
            result = value.ToInt32();
        else if (st != -2)
            result = st;
    }
    return result;
}

// ---- script members ----

namespace {

using Self = Zu_EventObject;

const _MAP_OBJPROP_INFO s_propRows[] = {
    //              name      id  flags                                 getter           setter          type kind default
    ZU_PROP_ROW_EX("name",    1,  ZU_PROP_NOSAVE_20,                    &Self::get_name,   &Self::set_name, "", 1,   "0"),
    ZU_PROP_ROW_EX("length",  2,  ZU_PROP_NOSAVE_20 | ZU_PROP_READONLY, &Self::get_length, nullptr,         "", 0,   "0"),
    ZU_MAP_END};

// Some handlers take more than the argc given here: fireEvent accepts a third argument, the stop
// flag, and setHandler also takes a number and a function.
const _MAP_OBJMETHOD_INFO s_methodRows[] = {
    //             name             id  argc  handler                      usage
    ZU_METHOD_ROW("fireEvent",      1,  2,    &Self::method_fireEvent,     "fireEvent(obj,obj)"),
    ZU_METHOD_ROW("addHandler",     2,  1,    &Self::method_addHandler,    "addHandler(funcObj)"),
    ZU_METHOD_ROW("setHandler",     3,  1,    &Self::method_setHandler,    "setHandler(funcObj)"),
    ZU_METHOD_ROW("insertHandler",  4,  2,    &Self::method_insertHandler, "insertHandler(nIndex,funcObj)"),
    ZU_METHOD_ROW("removeHandler",  5,  1,    &Self::method_removeHandler, "removeHandler(index | funcObj)"),
    ZU_METHOD_ROW("findHandler",    6,  1,    &Self::method_findHandler,   "findHandler(funcObj)"),
    ZU_METHOD_ROW("copyHandler",    8,  1,    &Self::method_copyHandler,   "copyHandler(eventObj)"),
    ZU_METHOD_ROW("getHandler",     9,  1,    &Self::method_getHandler,    "getHandler(index)"),
    ZU_METHOD_ROW("clear",          10, 0,    &Self::method_clear,         "claer()"),
    ZU_MAP_END};

// The script function a value holds, or null.
Zu_ScriptFunction* FunctionOf(const Zu_Variant& value)
{
    return Zu_ScriptFunction::AsScriptFunction(value.ToObject());
}

bool HoldsObject(const Zu_Variant& value)
{
    // References are resolved first, and arrays count as objects. This tells the two call forms of
    // setHandler apart.
    const uint8_t type = value.Deref().GetType();
    return type == ZU_VT_OBJECT || type == ZU_VT_ARRAY;
}

// A method of one function argument: the result becomes the script-handler number of the record
// that op gives for (the function's parent, the function); it is left for an argument that is no
// function.
template <class OP>
int32_t ByFunction(const Zu_EventObject& event, const Zu_Variant& arg, Zu_Variant& result, OP op)
{
    // The operation runs before the number is looked up, so the number fits the changed list: a
    // function appended at position 2 behind two members is number 0.
    if (Zu_ScriptFunction* function = FunctionOf(arg))
        result.Set(event.GetScriptHandlerNumber(op(function->GetParentObject(), function)));
    return 0;
}

}  // namespace

ZU_IMPLEMENT_PROP_MAP(Zu_EventObject, Zu_Object, s_propRows)
ZU_IMPLEMENT_METHOD_MAP(Zu_EventObject, Zu_Object, s_methodRows)

int32_t Zu_EventObject::ScriptNumberResult(int32_t pos, Zu_Variant& result) const
{
    result.Set(GetScriptHandlerNumber(pos));
    return 0;
}

int32_t Zu_EventObject::get_name(Zu_Variant& out)
{
    out.Set(m_name);
    return 0;
}

int32_t Zu_EventObject::set_name(const Zu_Variant& value)
{
    m_name = value.GetString();
    return 0;
}

int32_t Zu_EventObject::get_length(Zu_Variant& out)
{
    // Counts script handlers only; native ones do not show.
    out.Set(int32_t(m_scriptIndex.GetCount()));
    return 0;
}

int32_t Zu_EventObject::method_fireEvent(const Zu_Variant* args, int count, Zu_Variant& result)
{
    // Another argument count is no error: nothing is fired and the result stays as it was.
    if (count != 2 && count != 3)
        return 0;
    const int stop = count == 3 ? args[2].ToBoolean() : 0;
    result.Set(FireEvent(args[0].ToObject(), args[1].ToObject(), stop));
    return 0;
}

int32_t Zu_EventObject::method_addHandler(const Zu_Variant* args, int count, Zu_Variant& result)
{
    // Set first, so -1 is the answer for a missing argument or one that is no function.
    result.Set(int32_t(-1));
    if (count < 1)
        return ZU_E_ARGREQUIRED;
    return ByFunction(*this, args[0], result,
                      [this](Zu_Object* target, Zu_ScriptFunction* f) { return AddHandler(target, f); });
}

int32_t Zu_EventObject::method_setHandler(const Zu_Variant* args, int count, Zu_Variant& result)
{
    result.Set(int32_t(-1));
    if (count < 1)
        return ZU_E_ARGREQUIRED;
    // With a function alone, all handlers of its parent object give way to it.
    if (HoldsObject(args[0])) {
        return ByFunction(*this, args[0], result,
                          [this](Zu_Object* target, Zu_ScriptFunction* f) { return SetHandler(target, f); });
    }
    // (number, function): the record of that script handler gets the function.
    const int32_t k = args[0].ToInt32();
    Zu_ScriptFunction* function = count >= 2 ? FunctionOf(args[1]) : nullptr;
    // The script number becomes a list position: with script records at 1 and 3, number 1 means
    // record 3.
    const int32_t* pos = k >= 0 ? m_scriptIndex.GetAtPtr(k) : nullptr;
    if (!pos || !function)
        return 0;
    return ScriptNumberResult(SetHandler(*pos, function->GetParentObject(), function), result);
}

int32_t Zu_EventObject::method_insertHandler(const Zu_Variant* args, int count, Zu_Variant& result)
{
    result.Set(int32_t(-1));
    if (count < 2)
        return ZU_E_ARGREQUIRED;
    const int32_t k = args[0].ToInt32();
    Zu_ScriptFunction* function = FunctionOf(args[1]);
    if (k < 0 || !function)
        return 0;
    Zu_Object* target = function->GetParentObject();
    if (k >= m_handlers.GetCount())
        return ScriptNumberResult(AddHandler(target, function), result);
    // The new record takes the place of script handler k, which moves behind it: with script
    // records at 1 and 3, k = 1 inserts at position 3.
    if (const int32_t* pos = m_scriptIndex.GetAtPtr(k))
        return ScriptNumberResult(InsertHandler(*pos, target, function), result);
    return 0;
}

int32_t Zu_EventObject::method_removeHandler(const Zu_Variant* args, int count, Zu_Variant& result)
{
    result.Set(int32_t(0));
    if (count < 1)
        return ZU_E_ARGREQUIRED;
    if (Zu_ScriptFunction* function = FunctionOf(args[0]))
        result.Set(RemoveHandler(function->GetParentObject(), function));
    else
        result.Set(RemoveHandlerByIndex(args[0].ToInt32()));
    return 0;
}

int32_t Zu_EventObject::method_findHandler(const Zu_Variant* args, int count, Zu_Variant& result)
{
    result.Set(int32_t(-1));
    if (count < 1)
        return ZU_E_ARGREQUIRED;
    return ByFunction(*this, args[0], result, [this](Zu_Object* target, Zu_ScriptFunction* f) {
        // A pure lookup; ByFunction turns the position found into the script number.
        return m_handlers.FindHandler(target, f);
    });
}

int32_t Zu_EventObject::method_copyHandler(const Zu_Variant* args, int count, Zu_Variant& result)
{
    result.Set(int32_t(0));
    if (count < 1)
        return ZU_E_ARGREQUIRED;
    Zu_Object* object = args[0].ToObject();
    // This event itself or an object of another type changes nothing and gives 0.
    if (!object || object == this || !object->IsInstanceOf(_TypeCode()))
        return 0;
    const auto* other = dynamic_cast<const Zu_EventObject*>(object);
    if (!other)
        return 0;
    CopyScriptHandler(other);
    result.Set(int32_t(m_scriptIndex.GetCount()));
    return 0;
}

int32_t Zu_EventObject::method_getHandler(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (count < 1)
        return ZU_E_ARGREQUIRED;
    const int32_t k = args[0].ToInt32();
    const int32_t* pos = k >= 0 ? m_scriptIndex.GetAtPtr(k) : nullptr;
    // A number without a handler leaves the result untouched, and the status is still 0.
    if (pos)
        result.SetObject(m_handlers.GetAt(*pos)->GetFunction(), 0);
    return 0;
}

int32_t Zu_EventObject::method_clear(const Zu_Variant*, int, Zu_Variant& result)
{
    // Gives the number of script handlers removed; native handlers stay.
    result.Set(RemoveScriptHandlers());
    return 0;
}
