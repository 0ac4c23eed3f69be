// Zu_MemberHints: the member table positions where operations last found their names, and the
// hinted lookup of a plain script object's members through them.
#pragma once

#include <atomic>
#include <cstdint>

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
    int32_t hint = slot.load(std::memory_order_relaxed);
    const int32_t tried = hint;
    Zu_Variant* member = object->FindOwnMember(name, hint);
    if (member && hint != tried)
        slot.store(hint, std::memory_order_relaxed);
    return member;
}
}  // namespace zu_hints

// True when no object of the chain after proto (whose own members lack name) has name, the chain
// being plain script objects only: the full lookup of name would find nothing.
bool ZuChainLacks(const Zu_JObjectObject* proto, const Zu_XString& name) noexcept;

// The member named name of a plain script object (of exactly that class): 1 an own member,
// 0x101 a member of its prototype (no own member or native property has the name), member
// receiving it; 0 neither, member null.
inline int ZuFindPlainMember(const Zu_JObjectObject* object, const Zu_XString& name,
                             Zu_Variant*& member) noexcept
{
    using namespace zu_hints;
    const uintptr_t at = HintAt(name);
    if ((member = FindHinted(object, name, s_ownHints[at])))
        return 1;
    const Zu_JObjectObject* proto = object->GetPrototype();
    if (proto && proto != object && !object->FindObjPropInfo(name)) {
        if ((member = FindHinted(proto, name, s_protoHints[at])))
            return 0x101;
    }
    return 0;
}
