// Zu_ScriptScope: the local variables of one function activation as the functions made during
// it see them: a counted name table with a link to the scope the running function was made in.
#pragma once

#include <atomic>
#include <cstdint>

#include "ScriptLib/run/Zu_ScriptModule.h"
#include "object/Zu_CycleCollector.h"
#include "platform/Zu_Platform.h"

// Invariants: one thread uses a scope at a time (the count is not atomic); the outer link is
// counted. A function made in an activation holds that activation's scope; when such functions
// are also stored in the scope's own variables the two refer to each other: the scope is a node
// of the cycle collector, so such a group goes once nothing outside it holds any part of it.
class ZU_API Zu_ScriptScope : public Zu_ScriptLocalTable, public Zu_CycleNode {
public:
    ZU_POOL_NEW_DELETE

    Zu_ScriptScope() noexcept = default;
    ~Zu_ScriptScope() override;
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
    int32_t GetRefCount() const noexcept { return m_refs; }

    Zu_ScriptScope* GetOuter() const noexcept { return m_outer; }
    void SetOuter(Zu_ScriptScope* outer) noexcept
    {
        if (outer != m_outer)
            ReplaceOuter(outer);
    }

    // Names added or removed through the scope (the only ways its names change once it is made).
    int32_t AddName(const Zu_XString& name)
    {
        NoteChange();
        return Zu_ScriptLocalTable::AddName(name);
    }
    int32_t RemoveAt(int32_t index, int32_t n = 1)
    {
        NoteChange();
        return Zu_ScriptLocalTable::RemoveAt(index, n);
    }

    // Outer-name resolutions the interpreter keeps stay valid while the chain serial stays: it
    // moves when a scope such a resolution passed (MarkKept) gains or loses a name, changes its
    // outer link or goes.
    static uint32_t ChainSerial() noexcept { return s_chainSerial.load(std::memory_order_relaxed); }
    void MarkKept() noexcept { m_kept = true; }

    // The same once a value holds something counted; a table of plain values stays as it is.
    void ReleaseHeldValues() noexcept
    {
        for (int32_t i = 0, n = GetCount(); i < n; ++i) {
            const Zu_Variable* item = GetAt(i);
            if (item && (item->m_value.GetType() & ZU_VT_OWNS_MASK)) {
                ClearValuesFrom(i);
                return;
            }
        }
    }

    // Every value EMPTY (the names stay).
    void ClearValues() noexcept
    {
        // Values holding nothing counted go without the guard of the rest.
        for (int32_t i = 0, n = GetCount(); i < n; ++i) {
            Zu_Variable* item = GetAt(i);
            if (!item)
                continue;
            if (item->m_value.GetType() & ZU_VT_OWNS_MASK) {
                ClearValuesFrom(i);
                return;
            }
            item->m_value.Reset();
        }
    }

    // ---- cycle node: the variables' objects (a with scope's object, an own name scope's
    // function) and the outer link ----
    int32_t GetCycleRefCount() const noexcept override { return m_refs; }
    void TraceReferences(Zu_ReferenceTracer& tracer) const override;
    void ClearReferences() noexcept override;
    bool TryAddCycleRef() noexcept override;
    void DropCycleRef() noexcept override;

    // Next scope of a function's spare list.
    Zu_ScriptScope* m_nextSpare = nullptr;

private:
    void NoteChange() noexcept
    {
        if (m_kept) [[unlikely]]
            s_chainSerial.fetch_add(1, std::memory_order_relaxed);
    }
    void ReplaceOuter(Zu_ScriptScope* outer) noexcept;
    // ClearValues from slot i on, this table held while released values go.
    void ClearValuesFrom(int32_t i) noexcept;

    enum class Kind : uint8_t { Locals, OwnName, WithObject };

    int32_t m_refs = 1;
    Zu_ScriptScope* m_outer = nullptr;
    Kind m_kind = Kind::Locals;
    bool m_kept = false;  // a kept resolution passed this scope

    static std::atomic<uint32_t> s_chainSerial;
};
