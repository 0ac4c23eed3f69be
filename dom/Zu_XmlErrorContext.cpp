// Zu_XmlErrorContext: the parse-error table, libxml2's structured-error router and the
// parse-error information it fires.
#include "dom/Zu_XmlErrorContext.h"

#include <atomic>
#include <mutex>
#include <vector>

#include <libxml/xmlerror.h>

#include "foundation/Zu_StrUtil.h"
#include "object/Zu_EventObject.h"
#include "object/Zu_HashArray.h"
#include "object/Zu_ObjectMap.h"
#include "platform/Zu_ThreadId.h"
#include "value/Zu_Variant.h"

// Maps parse keys to a sender and an event, and turns libxml2 error records into events fired
// through the matching entry. A key is registered with AddErrorEvent before the parse and has to
// reach libxml2 as the document's URL, since the callback finds the entry by the record's file
// name; RemoveErrorEvent ends the registration. One non-recursive mutex guards the table, so code
// that may call back into it, such as a handler or a destructor, must not run while the mutex is
// held.
const Zu_XmlErrorEntry Zu_XmlErrorEntry::_ZuNullXmlErrorEntry;

// ---- Zu_XmlErrorEventInfo ----

static const char s_typeNameXmlErrorEventInfo[] = "XmlErrorEventInfo";

Zu_XmlErrorEventInfo::~Zu_XmlErrorEventInfo() = default;

ZU_IMPLEMENT_TYPE_IDENTITY(Zu_XmlErrorEventInfo, Zu_EventInfo, s_typeNameXmlErrorEventInfo)

int32_t Zu_XmlErrorEventInfo::get_level(Zu_Variant& out)
{
    out.Set(m_level);
    return 0;
}

int32_t Zu_XmlErrorEventInfo::get_message(Zu_Variant& out)
{
    out.Set(m_message);
    return 0;
}

int32_t Zu_XmlErrorEventInfo::get_line(Zu_Variant& out)
{
    out.Set(m_line);
    return 0;
}

int32_t Zu_XmlErrorEventInfo::get_column(Zu_Variant& out)
{
    out.Set(m_column);
    return 0;
}

namespace {

using Info = Zu_XmlErrorEventInfo;

// A new property needs a row here besides its getter. The type text follows what the getter
// stores: String for the two text fields, Number for the two int32 ones.
const _MAP_OBJPROP_INFO s_errorInfoProps[] = {
    //              name       id  flags             getter              setter   type      kind default
    ZU_PROP_ROW_EX("level",   11, ZU_PROP_READONLY, &Info::get_level,   nullptr, "String", 0,   nullptr),
    ZU_PROP_ROW_EX("message", 12, ZU_PROP_READONLY, &Info::get_message, nullptr, "String", 0,   nullptr),
    ZU_PROP_ROW_EX("line",    13, ZU_PROP_READONLY, &Info::get_line,    nullptr, "Number", 0,   nullptr),
    ZU_PROP_ROW_EX("column",  14, ZU_PROP_READONLY, &Info::get_column,  nullptr, "Number", 0,   nullptr),
    ZU_MAP_END};

}  // namespace

ZU_IMPLEMENT_PROP_MAP(Zu_XmlErrorEventInfo, Zu_EventInfo, s_errorInfoProps)

void Zu_XmlErrorEventInfo::Set(const _xmlError* error)
{
    if (!error)
        return;
    switch (error->level) {
    case XML_ERR_WARNING: m_level.Set("warning"); break;
    case XML_ERR_ERROR: m_level.Set("error"); break;
    case XML_ERR_FATAL: m_level.Set("fatal"); break;
    default: m_level.Set("none"); break;
    }
    m_message.Set(error->message);
    m_line = error->line;
    m_column = error->int2;
}

// ---- the table ----

namespace {

typedef Zu_HashArrayT<Zu_XmlErrorEntry> ErrorTable;

// Made on first use, so a static initialiser elsewhere may register or parse before this
// file's statics would otherwise exist.
ErrorTable& Table()
{
    static ErrorTable table;
    return table;
}

std::mutex& TableLock()
{
    static std::mutex lock;
    return lock;
}

// Atomic, because NewParseKey runs without the table lock.
std::atomic<uint32_t> s_keyCounter{0};

typedef std::vector<Zu_ObjectPtr, Zu_PoolAllocator<Zu_ObjectPtr>> HeldObjects;

// Keeps an entry's objects alive past its removal, so that they are released once the lock is
// dropped (a release may run a destructor that uses the table).
void HoldReferences(const Zu_XmlErrorEntry& entry, HeldObjects& held)
{
    held.push_back(entry.m_sender);
    held.push_back(entry.m_event);
}

}  // namespace

Zu_XString Zu_XmlErrorContext::NewParseKey()
{
    Zu_XString key;
    // The counter is shared by all threads: if thread 7 takes the first key and thread 9 the
    // second, they get DOMPARSER_7_0 and DOMPARSER_9_1.
    key.Format("DOMPARSER_%d_%d", int(ZuCurrentThreadId()), int(s_keyCounter.fetch_add(1)));
    return key;
}

int Zu_XmlErrorContext::AddErrorEvent(const Zu_XString& key, Zu_Object* sender, Zu_Object* event)
{
    if (key.IsEmpty() || !event)
        return -1;
    std::lock_guard<std::mutex> hold(TableLock());
    // A key already present yields an index for which GetAt gives null, so the check below also
    // keeps a duplicate from overwriting the first registration.
    int32_t index = Table().AddUnique(key);
    Zu_XmlErrorEntry* entry = Table().GetAt(index);
    if (!entry)
        return -1;
    entry->m_sender = sender;
    entry->m_event = event;
    return index;
}

int Zu_XmlErrorContext::RemoveErrorEvent(const Zu_XString& key)
{
    // Must stay declared before the lock guard: locals are destroyed in reverse order, so the
    // mutex is free by the time these references go.
    HeldObjects held;  // released after the lock
    std::lock_guard<std::mutex> hold(TableLock());
    Zu_XmlErrorEntry* entry = Table().Lookup(key);
    if (!entry)
        return 0;
    // Has to come before the removal, which ends the entry that the pointer refers to.
    HoldReferences(*entry, held);
    return Table().RemoveByName(key);
}

int Zu_XmlErrorContext::FindErrorEvent(const Zu_XString& key, Zu_XmlErrorEntry& out)
{
    // Stays empty when the key is absent, so the assignment after the block clears out in that
    // case too.
    Zu_XmlErrorEntry found;
    bool present = false;
    {
        std::lock_guard<std::mutex> hold(TableLock());
        if (const Zu_XmlErrorEntry* entry = Table().Lookup(key)) {
            found = *entry;
            present = true;
        }
    }
    out = found;  // what out held is released outside the lock
    return present ? 1 : 0;
}

void Zu_XmlErrorContext::ClearErrorEvents()
{
    HeldObjects held;  // released after the lock
    std::lock_guard<std::mutex> hold(TableLock());
    // Two slots per entry, sender and event: 3 entries reserve 6, and the loop then never regrows
    // the vector.
    held.reserve(size_t(Table().GetCount()) * 2);
    for (int32_t i = 0, n = Table().GetCount(); i < n; ++i)
        HoldReferences(*Table().GetAt(i), held);
    Table().RemoveAll();
}

int Zu_XmlErrorContext::GetErrorEventCount()
{
    std::lock_guard<std::mutex> hold(TableLock());
    return Table().GetCount();
}

// Only the address is taken, so no lock is needed.
void* Zu_XmlErrorContext::GetErrorTable() { return &Table(); }

void Zu_XmlErrorContext::XmlStructuredErrorFunc(void*, _xmlError* error)
{
    if (!error || !error->file || !error->file[0])
        return;
    Zu_ObjectPtr sender;
    Zu_ObjectPtr event;
    {
        std::lock_guard<std::mutex> hold(TableLock());
        const Zu_XmlErrorEntry* entry = Table().Lookup(error->file);
        // AddErrorEvent accepts a null sender, but an entry without one stays silent here.
        if (!entry || entry->m_sender.IsNull() || entry->m_event.IsNull())
            return;
        sender = entry->m_sender;
        event = entry->m_event;
    }
    Zu_Object* eventObject = event.GetPtr();
    // AddErrorEvent takes any object as the event; its type is first checked here, and one of
    // another type drops the error.
    auto* fired = eventObject->IsInstanceOf(Zu_EventObject::_TypeCode())
                      ? dynamic_cast<Zu_EventObject*>(eventObject)
                      : nullptr;
    if (!fired)
        return;
    Zu_XmlErrorEventInfo* info = new Zu_XmlErrorEventInfo();
    if (!info)
        return;
    // Our own reference spans the FireEvent call, so a handler that takes and drops one cannot
    // free info before Release below.
    info->AddRef();
    info->Set(error);
    fired->FireEvent(sender, info, 0);
    info->Release();
}
