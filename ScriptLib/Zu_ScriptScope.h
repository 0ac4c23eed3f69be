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

    void AddRef() noexcept { ++m_refs; }
    void Release() noexcept;
    int32_t GetRefCount() const noexcept { return m_refs; }

    Zu_ScriptScope* GetOuter() const noexcept { return m_outer; }
    void SetOuter(Zu_ScriptScope* outer) noexcept;

    // Every value EMPTY (the names stay).
    void ClearValues() noexcept;
    // Empties the values when the only holders of this scope beyond `owners` references are
    // functions stored in its own variables that nothing else holds. True when it did.
    bool BreakLocalCycles(int32_t owners) noexcept;

    // Next scope of a function's spare list.
    Zu_ScriptScope* m_nextSpare = nullptr;

private:
    int32_t m_refs = 1;
    Zu_ScriptScope* m_outer = nullptr;
    bool m_clearing = false;
};
