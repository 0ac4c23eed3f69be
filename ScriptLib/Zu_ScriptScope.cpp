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

Zu_ScriptScope* Zu_ScriptScope::NewOwnNameScope(const Zu_XString& name, Zu_ScriptScope* outer)
{
    auto* scope = new Zu_ScriptScope();
    if (!scope)
        return nullptr;
    if (!scope->AddItem(name)) {
        delete scope;
        return nullptr;
    }
    scope->m_kind = Kind::OwnName;
    scope->SetOuter(outer);
    return scope;
}

Zu_ScriptScope* Zu_ScriptScope::NewWithObjectScope(Zu_Object* object, Zu_ScriptScope* outer)
{
    auto* scope = new Zu_ScriptScope();
    if (!scope)
        return nullptr;
    // A name no script name can be: lookups by name never find the object's slot.
    Zu_Variable* item = scope->AddItem("(with)");
    if (!item) {
        delete scope;
        return nullptr;
    }
    item->m_value.SetObjectValue(object, 0);
    scope->m_kind = Kind::WithObject;
    scope->SetOuter(outer);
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

void Zu_ScriptScope::ReleaseLink() noexcept
{
    // A function's table that only that function holds any more may close a cycle through
    // its own name scope (the function held there, the table linking back to it).
    if (m_refs == 2 && m_kind == Kind::Locals && m_outer && m_outer->m_kind == Kind::OwnName) {
        --m_refs;
        m_outer->BreakLocalCycles(0);  // may destroy this scope
        return;
    }
    Release();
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

int32_t Zu_ScriptScope::OwnTablesLinkingTo(const Zu_JFunctionObject* function,
                                           const Zu_ScriptScope* scope) noexcept
{
    int32_t count = 0;
    for (const Zu_ScriptScope* own : {function->GetMainLocals(), function->GetSetterLocals()}) {
        if (own && own != scope && own->m_outer == scope && own->m_refs == 1)
            ++count;
    }
    return count;
}

int32_t Zu_ScriptScope::RefsFrom(const Zu_JFunctionObject* function, int32_t& heldByChain) const noexcept
{
    heldByChain = 0;
    const Zu_ScriptScope* scope = function->GetScope();
    if (scope == this)
        return 1 + OwnTablesLinkingTo(function, this);
    if (!scope || scope->m_kind == Kind::Locals)
        return 0;
    // Joining scopes held only by the function (and by its own captured tables) lead on.
    for (int guard = 0; scope && scope->m_kind != Kind::Locals && guard < 256; ++guard) {
        const int32_t expected = 1 + (guard == 0 ? OwnTablesLinkingTo(function, scope) : 0);
        if (scope->m_refs != expected)
            return 0;
        if (scope->m_kind == Kind::OwnName && HeldFunction(scope->GetAt(0)->m_value) == function)
            ++heldByChain;
        if (scope->m_outer == this)
            return 1;
        scope = scope->m_outer;
    }
    return 0;
}

bool Zu_ScriptScope::BreakLocalCycles(int32_t owners) noexcept
{
    // Nothing beyond the owners holds the scope: there is no cycle to break.
    if (m_clearing || m_refs <= owners)
        return false;
    const int32_t n = GetCount();
    // Cheap test first: enough references from function values to account for the outside
    // references?
    int32_t candidates = 0;
    for (int32_t i = 0; i < n; ++i) {
        const Zu_Variable* item = GetAt(i);
        Zu_JFunctionObject* f = item ? HeldFunction(item->m_value) : nullptr;
        int32_t held = 0;
        if (!f)
            continue;
        // A function's own captured tables count here only for the scope of its own name,
        // which they commonly hold (a table of locals keeps the cheaper test).
        if (f->GetScope() == this)
            candidates += 1 + (m_kind == Kind::OwnName ? OwnTablesLinkingTo(f, this) : 0);
        else
            candidates += RefsFrom(f, held);
    }
    if (candidates == 0 || candidates < m_refs - owners)
        return false;
    // References to this scope from functions kept in its variables, each function once.
    int32_t inner = 0;
    for (int32_t i = 0; i < n; ++i) {
        const Zu_Variable* item = GetAt(i);
        Zu_JFunctionObject* f = item ? HeldFunction(item->m_value) : nullptr;
        int32_t heldByChain = 0;
        const int32_t refs = f ? RefsFrom(f, heldByChain) : 0;
        if (refs == 0)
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
        // Held only by these variables, the scopes joining it here and its own prototype's
        // "constructor".
        if (f->GetRefCount() != slots + heldByChain + (f->HasClosedPrototypePair() ? 1 : 0))
            return false;
        inner += refs;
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

bool Zu_ScriptScope::BreakJoinedCycles() noexcept
{
    // A function's own name scope, then the scopes past the joining ones, up to the first
    // table of locals.
    for (Zu_ScriptScope* scope = this; scope; scope = scope->m_outer) {
        const bool locals = scope->m_kind == Kind::Locals;
        if (scope->BreakLocalCycles(0))
            return true;  // this scope may be gone
        if (locals)
            break;
    }
    return false;
}
