// Zu_ScriptScope: counting, the outer link, and breaking the cycles between a scope and the
// functions kept in its own variables.
#include "ScriptLib/Zu_ScriptScope.h"

#include "ScriptLib/Zu_JFunctionObject.h"

Zu_ScriptScope::~Zu_ScriptScope()
{
    SetOuter(nullptr);
}

Zu_ScriptScope* Zu_ScriptScope::NewWithNamesOf(const Zu_ScriptLocalTable* source)
{
    auto* scope = new Zu_ScriptScope();
    if (!scope)
        return nullptr;
    for (int32_t i = 0, n = source ? source->GetCount() : 0; i < n; ++i) {
        if (scope->AddName(source->GetNameAt(i)) < 0) {
            delete scope;
            return nullptr;
        }
    }
    return scope;
}

void Zu_ScriptScope::Release() noexcept
{
    if (--m_refs <= 0) {
        delete this;
        return;
    }
    BreakLocalCycles(0);
}

void Zu_ScriptScope::SetOuter(Zu_ScriptScope* outer) noexcept
{
    if (outer == m_outer)
        return;
    if (outer)
        outer->AddRef();
    Zu_ScriptScope* old = m_outer;
    m_outer = outer;
    if (old)
        old->Release();
}

void Zu_ScriptScope::ClearValues() noexcept
{
    AddRef();  // a released value may hold the last outside reference
    for (int32_t i = 0, n = GetCount(); i < n; ++i) {
        if (Zu_Variable* item = GetAt(i))
            item->m_value.Reset();
    }
    Release();
}

namespace {

Zu_JFunctionObject* HeldFunction(const Zu_Variant& value) noexcept
{
    const Zu_Variant& v = value.Deref();
    return v.GetType() == ZU_VT_OBJECT ? Zu_JFunctionObject::AsJFunctionObject(v.m_val.objVal)
                                       : nullptr;
}

}  // namespace

bool Zu_ScriptScope::BreakLocalCycles(int32_t owners) noexcept
{
    // Nothing beyond the owners holds the scope: there is no cycle to break.
    if (m_clearing || m_refs <= owners)
        return false;
    const int32_t n = GetCount();
    // Cheap test first: enough function values to account for the outside references?
    int32_t candidates = 0;
    for (int32_t i = 0; i < n; ++i) {
        const Zu_Variable* item = GetAt(i);
        Zu_JFunctionObject* f = item ? HeldFunction(item->m_value) : nullptr;
        if (f && f->GetScope() == this)
            ++candidates;
    }
    if (candidates == 0 || candidates < m_refs - owners)
        return false;
    // References to this scope from functions kept in its variables, each function once.
    int32_t inner = 0;
    for (int32_t i = 0; i < n; ++i) {
        const Zu_Variable* item = GetAt(i);
        Zu_JFunctionObject* f = item ? HeldFunction(item->m_value) : nullptr;
        if (!f || f->GetScope() != this)
            continue;
        bool seen = false;
        int32_t slots = 0;
        for (int32_t j = 0; j < n; ++j) {
            const Zu_Variable* other = GetAt(j);
            if (other && HeldFunction(other->m_value) == f) {
                if (j < i)
                    seen = true;
                ++slots;
            }
        }
        if (seen)
            continue;
        // Held only by these variables, and by its own prototype's "constructor".
        if (f->GetRefCount() != slots + (f->HasClosedPrototypePair() ? 1 : 0))
            return false;
        ++inner;
        // The function's own tables still link here when a run of it was captured.
        for (Zu_ScriptScope* own : {f->GetMainLocals(), f->GetSetterLocals()}) {
            if (own && own != this && own->m_outer == this && own->m_refs == 1)
                ++inner;
        }
    }
    if (inner == 0 || m_refs != owners + inner)
        return false;
    m_clearing = true;
    AddRef();
    for (int32_t i = 0; i < n; ++i) {
        if (Zu_Variable* item = GetAt(i))
            item->m_value.Reset();
    }
    m_clearing = false;
    Release();
    return true;
}
