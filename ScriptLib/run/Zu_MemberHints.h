// Zu_MemberHints: the member table positions where operations last found their names, and the
// hinted lookup of a plain script object's members through them.
#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>

#include "ScriptLib/builtins/Zu_JObjectObject.h"
#include "foundation/Zu_XString.h"
#include "value/Zu_Variant.h"

namespace zu_hints {
// Positions by the address of the name (an operation's operand, so objects of one shape meet
// the same position): own members, prototype members and scope names apart. Only ever a
// hint, so threads share the tables.
constexpr uintptr_t kMemberHints = 256;
extern std::atomic<int32_t> s_ownHints[kMemberHints];
extern std::atomic<int32_t> s_protoHints[kMemberHints];
extern std::atomic<int32_t> s_scopeHints[kMemberHints];

inline uintptr_t HintAt(const Zu_XString& name) noexcept
{
    return (reinterpret_cast<uintptr_t>(&name) >> 3) % kMemberHints;
}

// Inlined: every member step runs it, most of them once.
[[gnu::always_inline]] inline Zu_Variant* FindHinted(const Zu_JObjectObject* object,
                                                     const Zu_XString& name,
                                                     std::atomic<int32_t>& slot) noexcept
{
    return object->FindOwnMember(name, slot);
}
}  // namespace zu_hints

// A name's hash (Zu_HashArrayBase::HashName), computed on first use: the lookups of one member
// step hash its name once, whichever of them needs it first.
class ZuLazyHash {
public:
    explicit ZuLazyHash(const Zu_XString& name) noexcept : m_name(name) {}
    uint32_t Get() noexcept
    {
        if (!m_known) {
            m_value = Zu_HashArrayBase::HashName(m_name, m_hashed);
            m_known = true;
        }
        return m_value;
    }
    // The hash already known for a name that holds no zero byte.
    void Know(uint32_t value) noexcept
    {
        m_value = value;
        m_hashed = m_name.GetLength();
        m_known = true;
    }
    // True when the name holds no zero byte (the hash covers all of it).
    bool Whole() noexcept
    {
        Get();
        return m_hashed == m_name.GetLength();
    }

private:
    const Zu_XString& m_name;
    uint32_t m_value = 0;
    int32_t m_hashed = 0;
    bool m_known = false;
};

// FindObjPropInfo of a plain script object (of exactly that class), found without the call.
inline bool ZuPlainNativeProp(const Zu_JObjectObject*, const char*) noexcept
{
    // The class and its bases up to Zu_Object do not override it; Zu_Object's answers null.
    static_assert(std::is_same_v<decltype(&Zu_JObjectObject::FindObjPropInfo),
                                 decltype(&Zu_Object::FindObjPropInfo)>);
    return false;
}

namespace zu_hints {
// The own member of object at the position slot holds when it is named name, else null (also
// where the table is not all of its members): no hashing, the name's text pointer compared first.
[[gnu::always_inline]] inline Zu_Variant* OwnAtHint(const Zu_JObjectObject* object,
                                                    const Zu_XString& name,
                                                    const std::atomic<int32_t>& slot) noexcept
{
    const Zu_JMemberTable* table = object->GetPlainTable();
    if (!table)
        return nullptr;
    Zu_Variable* item = table->ItemNamedAt(name, slot.load(std::memory_order_relaxed));
    return item ? &item->m_value : nullptr;
}

// OwnAtHint's common hit alone: the member at the hinted position when its name is the very text
// of name (no text compared), else null.
[[gnu::always_inline]] inline Zu_Variant* OwnSharedAtHint(const Zu_JObjectObject* object,
                                                         const Zu_XString& name) noexcept
{
    const Zu_JMemberTable* table = object->GetPlainTable();
    if (!table)
        return nullptr;
    Zu_Variable* item =
        table->ItemSharingNameAt(name, s_ownHints[HintAt(name)].load(std::memory_order_relaxed));
    return item ? &item->m_value : nullptr;
}

// The own member of object named name, or null: the position slot holds first (unless tried is
// set, the caller having tried it), then the table (a small one name by name, else by the name's
// hash), slot receiving the position found. No slot: the table alone.
[[gnu::always_inline]] inline Zu_Variant* FindOwnHashed(const Zu_JObjectObject* object,
                                                        const Zu_XString& name, ZuLazyHash& hash,
                                                        std::atomic<int32_t>* slot,
                                                        bool tried) noexcept
{
    const Zu_JMemberTable* table = object->GetPlainTable();
    if (!table) {
        // Members pending or in slots, or none yet: the object's own lookup.
        int32_t hint = slot ? slot->load(std::memory_order_relaxed) : -1;
        const int32_t before = hint;
        Zu_Variant* member = object->FindOwnMember(name, hint);
        if (member && slot && hint != before)
            slot->store(hint, std::memory_order_relaxed);
        return member;
    }
    if (slot && !tried) {
        if (Zu_Variable* item = table->ItemNamedAt(name, slot->load(std::memory_order_relaxed)))
            return &item->m_value;
    }
    const int32_t count = table->GetCount();
    if (count <= Zu_HashArrayBase::kJoinedItems) {
        // A few names compare sooner than the name hashes.
        for (int32_t i = 0; i < count; ++i) {
            if (Zu_Variable* item = table->ItemNamedAt(name, i)) {
                if (slot)
                    slot->store(i, std::memory_order_relaxed);
                return &item->m_value;
            }
        }
        return nullptr;
    }
    const int32_t pos = table->FindIndexHashed(name, hash.Get());
    if (pos < 0)
        return nullptr;
    if (slot)
        slot->store(pos, std::memory_order_relaxed);
    return &table->GetAt(pos)->m_value;
}
}  // namespace zu_hints

// True when no object of the chain after proto (whose own members lack name) has name, the chain
// being plain script objects only: the full lookup of name would find nothing.
bool ZuChainLacks(const Zu_JObjectObject* proto, const Zu_XString& name, ZuLazyHash& hash) noexcept;
inline bool ZuChainLacks(const Zu_JObjectObject* proto, const Zu_XString& name) noexcept
{
    ZuLazyHash hash(name);
    return ZuChainLacks(proto, name, hash);
}

// ZuFindPlainMember past a miss at the own hint: the own table, then the prototype.
[[gnu::always_inline]] inline int ZuFindPlainMemberPast(const Zu_JObjectObject* object,
                                                      const Zu_XString& name, Zu_Variant*& member,
                                                      ZuLazyHash& hash) noexcept
{
    using namespace zu_hints;
    const uintptr_t at = HintAt(name);
    if ((member = FindOwnHashed(object, name, hash, &s_ownHints[at], true)))
        return 1;
    const Zu_JObjectObject* proto = object->GetPrototype();
    if (proto && proto != object && !ZuPlainNativeProp(object, name)) {
        if ((member = FindOwnHashed(proto, name, hash, &s_protoHints[at], false)))
            return 0x101;
    }
    return 0;
}


// The member named name of a plain script object (of exactly that class): 1 an own member,
// 0x101 a member of its prototype (no own member or native property has the name), member
// receiving it; 0 neither, member null.
inline int ZuFindPlainMember(const Zu_JObjectObject* object, const Zu_XString& name,
                             Zu_Variant*& member) noexcept
{
    using namespace zu_hints;
    if ((member = OwnAtHint(object, name, s_ownHints[HintAt(name)])))
        return 1;
    ZuLazyHash hash(name);
    return ZuFindPlainMemberPast(object, name, member, hash);
}
