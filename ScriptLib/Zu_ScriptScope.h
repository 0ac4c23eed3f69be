// Zu_ScriptScope: the local variables of one function activation as the functions made during
// it see them: a counted name table with a link to the scope the running function was made in.
#pragma once

#include <cstdint>

#include "ScriptLib/Zu_ScriptModule.h"
#include "platform/Zu_Platform.h"

class Zu_JFunctionObject;

// Invariants: one thread uses a scope at a time (the count is not atomic); the outer link is
// counted. A function made in an activation holds that activation's scope; when such functions
// are also stored in the scope's own variables the two refer to each other, and Release (and
// BreakLocalCycles) empties the variables once nothing outside the group holds any part of it.
class ZU_API Zu_ScriptScope : public Zu_ScriptLocalTable {
public:
    ZU_POOL_NEW_DELETE

    Zu_ScriptScope() noexcept = default;
    ~Zu_ScriptScope();
    Zu_ScriptScope(const Zu_ScriptScope&) = delete;
    Zu_ScriptScope& operator=(const Zu_ScriptScope&) = delete;

    // A new scope with the names of source (values EMPTY), or null.
    static Zu_ScriptScope* NewWithNamesOf(const Zu_ScriptLocalTable* source);
    // The scopes that join a function to the scopes it was made in, or null without memory:
    // one holding the function's own name (its value EMPTY until set), and one standing for
    // the object of a with statement (which it holds), with outer as their outer link.
    static Zu_ScriptScope* NewOwnNameScope(const Zu_XString& name, Zu_ScriptScope* outer);
    static Zu_ScriptScope* NewWithObjectScope(Zu_Object* object, Zu_ScriptScope* outer);
    // The object of a with scope, else null.
    bool IsWithScope() const noexcept { return m_kind == Kind::WithObject; }
    Zu_Object* GetWithObject() const noexcept
    {
        return IsWithScope() ? GetAt(0)->m_value.ToObject() : nullptr;
    }

    void AddRef() noexcept { ++m_refs; }
    void Release() noexcept;
    // Release by a function dropping its link to the scope it was made in: a table of locals
    // then left to its own function alone may close a cycle through that function's own name
    // scope, which is broken here.
    void ReleaseLink() noexcept;
    int32_t GetRefCount() const noexcept { return m_refs; }

    Zu_ScriptScope* GetOuter() const noexcept { return m_outer; }
    void SetOuter(Zu_ScriptScope* outer) noexcept;

    // Every value EMPTY (the names stay).
    void ClearValues() noexcept;
    // Empties the values when the only holders of this scope beyond `owners` references are
    // functions stored in its own variables that nothing else holds (directly, or through the
    // joining scopes that only such a function holds). True when it did.
    bool BreakLocalCycles(int32_t owners) noexcept;
    // BreakLocalCycles(0) on this scope, then on each outer one up to the first table of
    // locals; true when one broke (this scope may then be gone).
    bool BreakLinkedCycles() noexcept
    {
        return m_kind == Kind::Locals ? BreakLocalCycles(0) : BreakJoinedCycles();
    }

    // Next scope of a function's spare list.
    Zu_ScriptScope* m_nextSpare = nullptr;

private:
    enum class Kind : uint8_t { Locals, OwnName, WithObject };
    bool BreakJoinedCycles() noexcept;
    // The references to this scope that come from a function held here: its scope link (also
    // through joining scopes that only it holds) and its own captured tables linking here; 0
    // when it does not lead here. heldByChain := how many joining scopes hold the function.
    int32_t RefsFrom(const Zu_JFunctionObject* function, int32_t& heldByChain) const noexcept;
    // The function's own tables whose outer link is scope and that only the function holds.
    static int32_t OwnTablesLinkingTo(const Zu_JFunctionObject* function,
                                      const Zu_ScriptScope* scope) noexcept;

    int32_t m_refs = 1;
    Zu_ScriptScope* m_outer = nullptr;
    bool m_clearing = false;
    Kind m_kind = Kind::Locals;
};
