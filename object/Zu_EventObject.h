// Zu_EventObject: a named, ordered list of native and script handlers fired with an event
// information ("UserEvent" to scripts), its handler records and their array, and its class object.
#pragma once

#include <cstdint>

#include "foundation/Zu_XString.h"
#include "object/Zu_ClassObject.h"
#include "object/Zu_Object.h"
#include "object/Zu_ObjectMap.h"
#include "object/Zu_ObjectPtr.h"
#include "object/Zu_TypeIdentity.h"
#include "object/Zu_TypedArray.h"
#include "platform/Zu_Platform.h"

class Zu_ScriptFunction;

// A native handler: a member function of the target, called with the firing object and the
// event information.
typedef int32_t (Zu_Object::*ZuEventMemberFunc)(const Zu_Object* from, Zu_Object* info);

// One handler. Kind 1 holds a member function, kind 2 a script function (one counted reference,
// taken and dropped with the record), kind 0 nothing. The target is not counted: an object
// removes its handlers before it goes.
class ZU_API Zu_EventHandler {
public:
    ZU_POOL_NEW_DELETE

    static constexpr int32_t kEmpty = 0;
    static constexpr int32_t kMember = 1;
    static constexpr int32_t kScript = 2;

    static const Zu_EventHandler _ZuNullHandler;

    Zu_EventHandler() noexcept = default;
    Zu_EventHandler(Zu_Object* target, ZuEventMemberFunc member) noexcept;
    Zu_EventHandler(Zu_Object* target, Zu_ScriptFunction* function) noexcept;
    Zu_EventHandler(const Zu_EventHandler& other) noexcept;
    Zu_EventHandler& operator=(const Zu_EventHandler& other) noexcept;
    ~Zu_EventHandler();

    int32_t GetKind() const noexcept { return m_kind; }
    Zu_Object* GetTarget() const noexcept { return m_target; }
    ZuEventMemberFunc GetMember() const noexcept { return m_member; }
    Zu_ScriptFunction* GetFunction() const noexcept { return m_function; }
    // A record that can be called: a target and a handler of its kind.
    bool IsCallable() const noexcept;

private:
    int32_t m_kind = kEmpty;
    Zu_Object* m_target = nullptr;
    ZuEventMemberFunc m_member = nullptr;
    Zu_ScriptFunction* m_function = nullptr;
};

// Growable array of handler records (growth of foundation/Zu_ArrayGrowth.h; new records empty).
class ZU_API Zu_EventHandlerArrayBase {
public:
    ZU_POOL_NEW_DELETE

    Zu_EventHandlerArrayBase() noexcept = default;
    ~Zu_EventHandlerArrayBase() { RemoveAll(); }
    Zu_EventHandlerArrayBase(const Zu_EventHandlerArrayBase&) = delete;
    Zu_EventHandlerArrayBase& operator=(const Zu_EventHandlerArrayBase&) = delete;

    int32_t GetCount() const noexcept { return m_count; }
    int32_t GetCapacity() const noexcept { return m_capacity; }
    // Record i, or null outside [0, count).
    Zu_EventHandler* GetAt(int32_t i) const noexcept
    {
        return i >= 0 && i < m_count ? m_records + i : nullptr;
    }
    // Position of the first native (script) record of that target and handler, or -1.
    int32_t FindHandler(const Zu_Object* target, ZuEventMemberFunc member) const noexcept;
    int32_t FindHandler(const Zu_Object* target, const Zu_ScriptFunction* function) const noexcept;
    // Position of the first record of target at or after start (negative: 0), or -1.
    int32_t FindHandledIndex(int32_t start, const Zu_Object* target) const noexcept;
    // Opens an empty record at i (at or beyond the count: appends); its position, or -1 when
    // the array cannot grow (or i is negative).
    int32_t InsertAt(int32_t i);
    // Removes n records from i (n cut to the end): 1, or 0 for n below 1 or i outside [0, count).
    int32_t RemoveAt(int32_t i, int32_t n = 1);
    void RemoveAll() noexcept;

private:
    int32_t m_capacity = 0;
    int32_t m_count = 0;
    Zu_EventHandler* m_records = nullptr;  // a pool block
};

// The event. Invariant: the script index holds, in ascending order, exactly the positions of the
// kind-2 records; a script handler's number is its entry number there. Names its type
// "Zu_EventObject", the name of its class object.
class ZU_API Zu_EventObject : public Zu_Object {
    ZU_DECLARE_TYPE_IDENTITY()
    ZU_DECLARE_OBJECT_MAP()
    ZU_DECLARE_CLASS_OBJECT_LINK()

public:
    class Zu_EventObjectClassObject;

    Zu_EventObject() noexcept = default;
    Zu_EventObject(const Zu_EventObject&) = delete;
    Zu_EventObject& operator=(const Zu_EventObject&) = delete;
    ~Zu_EventObject() override;

    // The empty text when unset.
    const char* GetName() const override;
    void SetName(const char* name) override;

    // ---- native interface: add, insert and set give -1 for a null target or handler ----
    int32_t GetHandlerCount() const noexcept { return m_handlers.GetCount(); }
    const Zu_EventHandler* GetHandler(int32_t i) const noexcept { return m_handlers.GetAt(i); }
    // 1 when some record is native (script), else 0.
    int HasMemberType() const noexcept;
    int HasDispatchType() const noexcept;
    // Number of script records.
    int32_t GetScriptHandlerCount() const { return m_scriptIndex.GetCount(); }
    // The script-handler number of the record at pos, or -1.
    int32_t GetScriptHandlerNumber(int32_t pos) const;

    // A record already listed is rewritten in place; else a new one is appended. Its position.
    int32_t AddHandler(Zu_Object* target, ZuEventMemberFunc member);
    int32_t AddHandler(Zu_Object* target, Zu_ScriptFunction* function);
    // As AddHandler, a new record going to i (negative: 0; at or beyond the count: appended).
    int32_t InsertHandler(int32_t i, Zu_Object* target, ZuEventMemberFunc member);
    int32_t InsertHandler(int32_t i, Zu_Object* target, Zu_ScriptFunction* function);
    // The record at i (within [0, count), else -1) becomes this handler; i. A record already
    // listed changes nothing: its position.
    int32_t SetHandler(int32_t i, Zu_Object* target, ZuEventMemberFunc member);
    int32_t SetHandler(int32_t i, Zu_Object* target, Zu_ScriptFunction* function);
    // Every record of target removed, then this one appended; its position.
    int32_t SetHandler(Zu_Object* target, ZuEventMemberFunc member);
    int32_t SetHandler(Zu_Object* target, Zu_ScriptFunction* function);
    // Every record of target removed, then a native record placed before the first script
    // record (appended when there is none); its position.
    int32_t SetHandlerBeforeScript(Zu_Object* target, ZuEventMemberFunc member);
    // 1 when the record was removed, 0 when not found.
    int32_t RemoveHandler(Zu_Object* target, ZuEventMemberFunc member);
    int32_t RemoveHandler(Zu_Object* target, Zu_ScriptFunction* function);
    int32_t RemoveHandlerByIndex(int32_t i);
    // Every record of target.
    void RemoveHandler(Zu_Object* target);
    // This event's script records give way to copies of other's (this event itself included);
    // the number of records afterwards.
    int32_t CopyScriptHandler(const Zu_EventObject* other);
    // Removes every script record; the number removed.
    int32_t RemoveScriptHandlers();

    // -1 when target, member or info is null or info is no event information; else the
    // handler's result.
    static int32_t CallMemberHandler(Zu_Object* target, ZuEventMemberFunc member,
                                     const Zu_Object* from, Zu_Object* info);
    // -1 for a null target or function; else the function's call with target as context and
    // this object and no caller.
    static int32_t InvokeScriptHandler(Zu_Object* target, Zu_ScriptFunction* function,
                                       const Zu_Variant* args, int count, Zu_Variant& result);

    // Calls the handlers in order with from and info; -1 when info is missing or no event
    // information. The records present at the start are called, each as it stands when its
    // turn comes (a handler may add, remove or replace records); the event (when counted) and
    // info are held until the firing ends, so info given with count 0 is released at the end.
    // With stopOnFalse, a native 0 or a script false ends it with 0; else the result is the
    // last handler's value or failure status (0 and -2 leave it).
    int32_t FireEvent(const Zu_Object* from, Zu_Object* info, int stopOnFalse) const;

    // ---- script members ----
    int32_t get_name(Zu_Variant& out);
    int32_t set_name(const Zu_Variant& value);
    int32_t get_length(Zu_Variant& out);
    int32_t method_fireEvent(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_addHandler(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_setHandler(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_insertHandler(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_removeHandler(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_findHandler(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_copyHandler(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_getHandler(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_clear(const Zu_Variant* args, int count, Zu_Variant& result);

private:
    // The native and script forms of the operations above.
    template <class HANDLER>
    int32_t AddOrInsert(int32_t i, Zu_Object* target, HANDLER handler);
    template <class HANDLER>
    int32_t SetAtUnlessListed(int32_t i, Zu_Object* target, HANDLER handler);
    template <class HANDLER>
    int32_t ReplaceTarget(Zu_Object* target, HANDLER handler);
    template <class HANDLER>
    int32_t RemoveListed(Zu_Object* target, HANDLER handler);
    // Writes record at a position known to exist.
    void Store(int32_t pos, const Zu_EventHandler& record);
    Zu_IntArrayBase* ScriptIndex();  // made on first use; null when it cannot be
    void RebuildScriptIndex();
    int32_t Append(const Zu_EventHandler& record);
    int32_t Insert(int32_t i, const Zu_EventHandler& record);
    int32_t Remove(int32_t pos);
    int32_t SetAt(int32_t i, const Zu_EventHandler& record);
    int32_t ScriptNumberResult(int32_t pos, Zu_Variant& result) const;

    Zu_XString m_name;
    Zu_EventHandlerArrayBase m_handlers;
    Zu_IntArray m_scriptIndex;
};

class ZU_API Zu_EventObject::Zu_EventObjectClassObject
    : public Zu_NativeClassObjectT<Zu_EventObjectClassObject, Zu_EventObject> {
    ZU_DECLARE_CLASS_OBJECT_IDENTITY()

public:
    // Named "Zu_EventObject".
    Zu_EventObjectClassObject();
};

// Type names the library exports without building objects of these classes.
struct ZU_API Zu_EventObjectArrayObject {
    static const char* _TypeName() noexcept;  // "EventObjectArray"
    static ZuTypeCode _TypeCode() noexcept;
};
class ZU_API Zu_BindEvent {
public:
    static const char* _TypeName() noexcept;  // "BindEvent"
    static ZuTypeCode _TypeCode() noexcept;
};
