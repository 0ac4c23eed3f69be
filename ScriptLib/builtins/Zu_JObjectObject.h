// Zu_JObjectObject: the plain script object: named members in insertion order, a counted
// prototype link, an uncounted run-base object and the native methods of Object.prototype.
#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/Zu_XString.h"
#include "object/Zu_HashArray.h"
#include "object/Zu_Object.h"
#include "object/Zu_ObjectMap.h"
#include "object/Zu_ScriptFunction.h"
#include "platform/Zu_Platform.h"
#include "value/Zu_Variant.h"

// The kinds of a function object (type "JFunctionObject").
enum ZU_JFUNCTION_KIND : int32_t {
    ZU_JFUNC_SCRIPT = 0,
    ZU_JFUNC_NATIVE_METHOD = 1,
    ZU_JFUNC_NATIVE_STATIC = 2,
    ZU_JFUNC_GETTER = 3,
    ZU_JFUNC_SETTER = 4,
    ZU_JFUNC_ACCESSOR = 5,  // getter and setter pair
};

// The member table: {name, value} items in insertion order; the attribute byte of each stored
// value holds its ZU_MEMBER_ATTR flags.
typedef Zu_HashArrayT<Zu_Variable> Zu_JMemberTable;

// Invariants: the prototype link holds a Zu_JObjectObject or null, may be a self-link (Object
// .prototype) but never closes a longer cycle; every chain walk stops at a null link, a self-link
// or kMaxChainDepth levels. The run-base object is a plain link owned elsewhere.
// Derives from the object model's function seam so that the function object (a script object)
// is reached by Zu_ScriptFunction::AsScriptFunction; a plain script object answers the type
// test with its own codes only, so the seam never takes it for a function.
class ZU_API Zu_JObjectObject : public Zu_ScriptFunction {
public:
    // Deepest prototype chain any walk follows; links that would exceed it are refused.
    static constexpr int kMaxChainDepth = 1024;

    Zu_JObjectObject() noexcept;
    ~Zu_JObjectObject() override;
    // Only an object made by new lends its table a block of its own memory; that memory stays
    // while a keep scope holds the block.
    static void* operator new(size_t size) noexcept;
    static void* operator new(size_t, void* where) noexcept { return where; }
    static void operator delete(void* p, size_t size) noexcept;
    static void operator delete(void*, void*) noexcept {}
    Zu_JObjectObject(const Zu_JObjectObject&) = delete;
    Zu_JObjectObject& operator=(const Zu_JObjectObject&) = delete;

    static const char* _TypeName() noexcept;  // "JObjectObject"
    static ZuTypeCode _TypeCode() noexcept;
    // The cached member names "constructor" and "prototype".
    static const Zu_XString& ConstructorName();
    static const Zu_XString& PrototypeName();

    // The object itself when it is a Zu_JObjectObject (type test by code), else null.
    static Zu_JObjectObject* AsJObjectObject(const Zu_Object* object) noexcept;

    // ---- overrides of the root ----
    const char* GetTypeName() const override;
    int IsInstanceOf(ZuTypeCode typeCode) const override;
    int IsInstanceOf(const char* typeName) const override;
    // Inside a script run, an own or inherited script valueOf or toString gives the value:
    // valueOf first for ConvToValue (and so ConvToNumber), toString first for ConvToString; a
    // result that is still an object, or no script method, leaves the native conversion (the
    // text form, "[object Object]"). 0 with out empty when the script method failed (the thread
    // keeps the failure for the engine, ZuSetConversionFailure).
    int ConvToValue(Zu_Variant& out) const override;
    int ConvToString(Zu_XString& out) const override;
    // 1 own member (holder := reference to it); 0x11 native property (holder := this object);
    // 0x101 member further up the prototype chain (holder := reference to it); 0x11 from a
    // prototype's class; -1 not found.
    int GetObjectByName(const Zu_XString& name, Zu_Variant* holder, _InvokeFuncInfo& info,
                        ZU_OBJECT_RELATION relation) const override;
    // Own members first (getter and setter members are called), else the class's properties.
    int32_t GetProperty(const Zu_XString& name, Zu_Variant& out) const override;
    int32_t SetProperty(const Zu_XString& name, const Zu_Variant& value) override;
    // An own member holding a function is called with this object as this; -5 for another own
    // member; otherwise the class's native methods.
    using Zu_Object::CallMethod;
    int32_t CallMethod(const Zu_XString& name, const Zu_Variant* args, int count,
                       Zu_Variant& result) override;
    // Along the prototype chain; byRef non-zero gives a BYREF to the stored value. -1 not found.
    int32_t GetVariable(const Zu_XString& name, Zu_Variant& out, int byRef) const override;
    // Writes an own member, or shadows a member of the chain with a new own one; -1 otherwise.
    int32_t SetVariable(const Zu_XString& name, const Zu_Variant& value) override;
    // Find-or-add an own member; attribute byte := flags & 0xFF; flags & 0xFF00 == 0xFF00 makes a
    // stored object an owned child. -1 when the table refuses the name.
    using Zu_Object::AddVariable;
    int32_t AddVariable(const Zu_XString& name, const Zu_Variant& value, int flags) override;
    // This class's AddVariable(name, value, 0) for a value nobody reads afterwards: value (no
    // BYREF, no owned child) moves into the member and is left EMPTY. hash, when given: the
    // name's Zu_HashArrayBase::HashName, the name holding no zero byte.
    int32_t AddMovedMember(const Zu_XString& name, Zu_Variant& value,
                           const uint32_t* hash = nullptr);
    // The same with hash given; a member added takes name's text, name left empty.
    int32_t AddMovedMemberTakingName(Zu_XString& name, uint32_t hash, Zu_Variant& value);
    // AddMovedMember with hash given for a name the caller has just found among neither the
    // own members nor the pending ones: the member is added without a search.
    int32_t AddMovedAbsentMember(const Zu_XString& name, uint32_t hash, Zu_Variant& value);
    // 0 removed; -5 no such own member; -1 refused (ZU_ATTR_DONTDELETE).
    int32_t DelVariable(const Zu_XString& name) override;
    Zu_Object* GetRunBaseObject() const override { return m_runBase; }
    void SetRunBaseObject(Zu_Object* runBase) override { m_runBase = runBase; }
    // Releases the prototype link and the member table; the object stays usable, empty.
    void OnDestroy() override;
    // The prototype link and every object a member holds (what OnDestroy drops).
    void TraceReferences(Zu_ReferenceTracer& tracer) const override;
    // for-in order: own members, the prototype's members, then the deeper chain's.
    int GetNextEnumerable(int previous, Zu_XString& name, int enumerableOnly) const override;

    ZU_DECLARE_METHOD_MAP()

    // ---- function members: the function object (type "JFunctionObject") overrides these ----
    // Its ZU_JFUNCTION_KIND; -1 for an object that is no function.
    virtual int GetFunctionKind() const;
    // Calls the function (the getter of an accessor); ZU_E_NOMEMBER here.
    int32_t CallMethod(Zu_Object* context, Zu_Object* thisObject, Zu_Object* caller,
                       const Zu_Variant* args, int count, Zu_Variant& result) override;
    // Calls the setter body; ZU_E_NOMEMBER here.
    virtual int32_t CallMethod2(Zu_Object* context, Zu_Object* thisObject, Zu_Object* caller,
                                const Zu_Variant* args, int count, Zu_Variant& result);

    // ---- prototype link and members ----
    Zu_JObjectObject* GetPrototype() const noexcept { return m_prototype; }
    // A number that changes whenever an object some object links as its prototype gains a
    // member, is linked to another prototype or is freed: what was found missing along a chain
    // of such objects stays missing while it holds.
    static uint64_t PrototypeSerial() noexcept
    {
        return s_prototypeSerial.load(std::memory_order_relaxed);
    }
    // Links proto (null clears; this object gives the self-link). -1, link unchanged, when proto
    // would close a cycle or lengthen the chain beyond kMaxChainDepth.
    int32_t SetPrototype(Zu_JObjectObject* proto) noexcept;
    // The link becomes constructor's "prototype" member when that is a script object, else null.
    int32_t SetPrototypeFromConstructor(const Zu_Object* constructor);
    // The same; hint is the table position of a function constructor's "prototype" tried first
    // and receives the position found.
    int32_t SetPrototypeFromConstructor(const Zu_Object* constructor, int32_t& hint);
    // The same for a constructor whose member reads are this class's own (not overridden):
    // its own member is read directly.
    int32_t SetPrototypeFromPlainConstructor(const Zu_JObjectObject* constructor);
    // Own member "constructor" := constructor (not an owned child), attribute ZU_ATTR_DONTENUM.
    int32_t DefineConstructorMember(const Zu_Object* constructor);
    // child's parent link becomes this object (a literal's method). The link is not counted:
    // when this object is freed, the members that still name it as parent are left without one.
    void BecomeParentOf(Zu_Object* child) noexcept;

    // The members of the table (an array's dense elements are kept outside it).
    int32_t GetMemberCount() const noexcept;
    // The member at a position, or null (no table, or position outside [0, count)); never makes
    // the table.
    Zu_Variable* PeekMemberAt(int32_t pos) const noexcept;
    // The stored value of an own member (a slot member first), or null.
    Zu_Variant* FindOwnMember(const char* name) const noexcept;
    // The same; hint is a table position tried first and receives the position found.
    Zu_Variant* FindOwnMember(const Zu_XString& name, int32_t& hint) const noexcept
    {
        if (m_pendingMembers || m_slotMembers || !m_members)
            return FindOwnMemberSlow(name, hint);
        Zu_Variable* member = m_members->FindHinted(name, hint);
        return member ? &member->m_value : nullptr;
    }
    Zu_Variant* FindOwnMember(const Zu_XString& name) const noexcept
    {
        int32_t hint = -1;
        return FindOwnMember(name, hint);
    }
    // The same, tried first at the position slot holds, which then holds where name was found.
    // Slots are only hints, so threads share them.
    [[gnu::always_inline]] Zu_Variant* FindOwnMember(const Zu_XString& name,
                                                     std::atomic<int32_t>& slot) const noexcept
    {
        int32_t hint = slot.load(std::memory_order_relaxed);
        const int32_t tried = hint;
        Zu_Variant* member = FindOwnMember(name, hint);
        if (member && hint != tried)
            slot.store(hint, std::memory_order_relaxed);
        return member;
    }
    // The member table while it holds every own member (none pending, no slot members), else
    // null (also before the first member).
    const Zu_JMemberTable* GetPlainTable() const noexcept
    {
        return m_pendingMembers || m_slotMembers ? nullptr : m_members;
    }
    // The table, made on first use; null only when no memory is left.
    Zu_JMemberTable* GetMemberTable();
    // True while members that a subclass makes on first use are still pending (the member table
    // is then untouched). The pending member is a function value's "prototype": a lookup of that
    // name, and every other member access above, makes them first.
    bool HasPendingMembers() const noexcept { return m_pendingMembers; }

    // ---- Object.prototype methods ----
    int32_t method_isPrototypeOf(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_hasOwnProperty(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_propertyIsEnumerable(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_toLocaleString(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_toString(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_valueOf(const Zu_Variant* args, int count, Zu_Variant& result);

    // ES ToPrimitive through the script valueOf and toString of this object's chain (toString
    // first when stringHint): 1 with out the primitive; 0 when the native conversion applies
    // (outside script runs too); -1 when a script method failed.
    int ScriptPrimitive(bool stringHint, Zu_Variant& out) const;

    // toString([radix]) over object's ConvToValue, shared by the built-ins: a radix outside 2..36
    // leaves result EMPTY and returns 0x8500011B.
    static int32_t ToStringRadix(const Zu_Object* object, const Zu_Variant* args, int count,
                                 Zu_Variant& result);
    // The digits of x in radix 2..36 (integer part, then a bounded fraction).
    static Zu_XString FormatRadix(double x, int radix);

protected:
    // Own members a subclass keeps outside the table in numbered slots (an array's dense
    // elements), reached only while SetSlotMembers(true) was called. Every listing gives them
    // first, slot by slot, then the table's members.
    void SetSlotMembers(bool on) noexcept { m_slotMembers = on; }
    // The number of slots, empty ones included.
    virtual int32_t GetSlotCount() const noexcept { return 0; }
    // The value in slot pos (name := its member name), or null for an empty slot.
    virtual const Zu_Variant* PeekSlot(int32_t pos, Zu_XString& name) const;
    // The value of the slot member named name, or null.
    virtual Zu_Variant* FindSlotMember(const char* name) const noexcept;
    // The stored value of a table member, or null.
    Zu_Variant* FindTableMember(const char* name) const noexcept;
    // stored := value as AddVariable stores it (attribute byte, owned child by flags).
    static void StoreAdded(Zu_Variant& stored, const Zu_Variant& value, int flags);

    // Marks members as made on first use: the next member access calls MakePendingMembers.
    void SetPendingMembers(bool pending) noexcept { m_pendingMembers = pending; }
    // Makes the pending members (the flag is already cleared when this runs).
    virtual void MakePendingMembers() {}

private:
    // AddMovedMember's store into member (null: the table refused the name).
    static int32_t MoveIntoMember(Zu_Variable* member, Zu_Variant& value);
    Zu_Variant* FindOwnMemberSlow(const Zu_XString& name, int32_t& hint) const noexcept;
    // Releases both fields, the fields nulled before anything is released (a release may
    // re-enter this object).
    void ReleaseMembers() noexcept;
    // Listing positions: the slots, then the table's members.
    int32_t GetListedCount() const noexcept;
    const Zu_Variant* PeekListed(int32_t pos, Zu_XString& name) const;
    // A change PrototypeSerial reports, when this object serves as a prototype.
    void ChainChanged() noexcept
    {
        if (m_prototypeOf)
            s_prototypeSerial.fetch_add(1, std::memory_order_relaxed);
    }
    void EnsureMembers() const
    {
        if (m_pendingMembers) {
            m_pendingMembers = false;
            const_cast<Zu_JObjectObject*>(this)->MakePendingMembers();
        }
    }

    static std::atomic<uint64_t> s_prototypeSerial;

    Zu_JMemberTable* m_members;     // m_table once the first member is written, else null
    Zu_JMemberTable m_table;        // the member table, in the object to save a block
    Zu_JObjectObject* m_prototype;  // one reference, unless it is the self-link
    Zu_Object* m_runBase;           // not counted
    mutable bool m_pendingMembers = false;
    bool m_parentOfMembers = false;  // BecomeParentOf was called
    bool m_slotMembers = false;      // a subclass keeps members in slots
    bool m_prototypeOf = false;      // some object has linked this one as its prototype
    // Lent to m_table for its first block: a small object is one allocation.
    alignas(Zu_HashNode) unsigned char m_tableBlock[Zu_JMemberTable::kJoinedBytes];
};
