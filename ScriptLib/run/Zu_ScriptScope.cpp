// Zu_ScriptScope: counting, the outer link, and the scope as a node of the cycle collector.
#include "ScriptLib/run/Zu_ScriptScope.h"

#include "value/Zu_Variant.h"

// Builds scopes, links them outward and decides when they go. A new scope has one reference, which
// belongs to the factory's caller, and holds a counted reference to its outer scope. Release
// destroys it at zero and otherwise calls NoteRelease, while the cycle collector works through the
// trace, clear and cycle reference methods.
std::atomic<uint32_t> Zu_ScriptScope::s_chainSerial{1};

Zu_ScriptScope::~Zu_ScriptScope()
{
    NoteChange();  // a later scope may take this one's address
    SetOuter(nullptr);
}

Zu_ScriptScope* Zu_ScriptScope::NewWithNamesOf(const Zu_ScriptLocalTable* source)
{
    auto* scope = new Zu_ScriptScope();
    if (!scope)
        return nullptr;
    // A null source gives an empty scope.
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
    // The scope's first item, so it sits in slot 0, where GetWithObject reads it.
    item->m_value.SetObjectValue(object, 0);
    scope->m_kind = Kind::WithObject;
    scope->SetOuter(outer);
    return scope;
}

void Zu_ScriptScope::Release() noexcept
{
    if (--m_refs <= 0)
        DestroyNode();
    else
        NoteRelease();
}

void Zu_ScriptScope::ReplaceOuter(Zu_ScriptScope* outer) noexcept
{
    NoteChange();
    // Taken before the old link is released. If A links to B and B holds the only reference to C,
    // moving A to C raises C to 2 and B's end drops it to 1; the other order would destroy C
    // first.
    if (outer)
        outer->AddRef();
    Zu_ScriptScope* old = m_outer;
    m_outer = outer;
    if (old)
        old->Release();
}

void Zu_ScriptScope::ClearValuesFrom(int32_t i) noexcept
{
    const int32_t n = GetCount();
    ++m_refs;  // a released value may hold the last outside reference
    for (; i < n; ++i) {
        if (Zu_Variable* item = GetAt(i))
            item->m_value.Reset();
    }
    // With a count of 1 on entry the guard makes it 2; a value that drops the outside reference
    // leaves 1, and the scope goes here, after the loop.
    Zu_ScriptScope::DropCycleRef();
}

void Zu_ScriptScope::TraceReferences(Zu_ReferenceTracer& tracer) const
{
    tracer.Visit(m_outer);
    for (int32_t i = 0, n = GetCount(); i < n; ++i)
        tracer.Visit(GetAt(i)->m_value);
}

void Zu_ScriptScope::ClearReferences() noexcept
{
    for (int32_t i = 0, n = GetCount(); i < n; ++i)
        GetAt(i)->m_value.Reset();
    SetOuter(nullptr);
}

bool Zu_ScriptScope::TryAddCycleRef() noexcept
{
    // A scope at zero is already on its way out and must not be revived.
    if (m_refs <= 0)
        return false;
    ++m_refs;
    return true;
}

void Zu_ScriptScope::DropCycleRef() noexcept
{
    if (--m_refs <= 0)
        DestroyNode();
}
