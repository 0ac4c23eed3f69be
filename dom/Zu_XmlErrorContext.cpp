// Zu_XmlErrorContext: the parse-error table, libxml2's structured-error router and the
// parse-error information it fires.
#include "dom/Zu_XmlErrorContext.h"

#include <atomic>
#include <mutex>

#include <libxml/xmlerror.h>

#include "foundation/Zu_StrUtil.h"
#include "object/Zu_HashArray.h"

const Zu_XmlErrorEntry Zu_XmlErrorEntry::_ZuNullXmlErrorEntry;

// ---- Zu_XmlErrorEventInfo ----

static const char s_typeNameXmlErrorEventInfo[] = "XmlErrorEventInfo";

Zu_XmlErrorEventInfo::~Zu_XmlErrorEventInfo() = default;

const char* Zu_XmlErrorEventInfo::_TypeName() noexcept { return s_typeNameXmlErrorEventInfo; }

ZuTypeCode Zu_XmlErrorEventInfo::_TypeCode() noexcept
{
    return reinterpret_cast<ZuTypeCode>(s_typeNameXmlErrorEventInfo);
}

const char* Zu_XmlErrorEventInfo::GetTypeName() const { return _TypeName(); }

int Zu_XmlErrorEventInfo::IsInstanceOf(ZuTypeCode typeCode) const
{
    return typeCode == _TypeCode() ? 1 : Zu_Object::IsInstanceOf(typeCode);
}

int Zu_XmlErrorEventInfo::IsInstanceOf(const char* typeName) const
{
    return zu_nullstrcmp(typeName, _TypeName()) == 0 ? 1 : Zu_Object::IsInstanceOf(typeName);
}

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

std::atomic<Zu_XmlErrorContext::FireFunc> s_fireFunc{nullptr};

}  // namespace

int Zu_XmlErrorContext::AddErrorEvent(const Zu_XString& key, Zu_Object* sender, Zu_EventObject* event)
{
    if (key.IsEmpty() || !event)
        return -1;
    std::lock_guard<std::mutex> hold(TableLock());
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
    std::lock_guard<std::mutex> hold(TableLock());
    return Table().RemoveByName(key);
}

Zu_XmlErrorEntry* Zu_XmlErrorContext::FindErrorEvent(const Zu_XString& key)
{
    std::lock_guard<std::mutex> hold(TableLock());
    return Table().Lookup(key);
}

void Zu_XmlErrorContext::ClearErrorEvents()
{
    std::lock_guard<std::mutex> hold(TableLock());
    Table().RemoveAll();
}

int Zu_XmlErrorContext::GetErrorEventCount()
{
    std::lock_guard<std::mutex> hold(TableLock());
    return Table().GetCount();
}

void* Zu_XmlErrorContext::GetErrorTable() { return &Table(); }

void Zu_XmlErrorContext::SetFireFunc(FireFunc fire) { s_fireFunc.store(fire); }

void Zu_XmlErrorContext::XmlStructuredErrorFunc(void*, _xmlError* error)
{
    if (!error || !error->file || !error->file[0])
        return;
    Zu_Object* sender = nullptr;
    Zu_EventObject* event = nullptr;
    {
        std::lock_guard<std::mutex> hold(TableLock());
        const Zu_XmlErrorEntry* entry = Table().Lookup(error->file);
        if (!entry)
            return;
        sender = entry->m_sender;
        event = entry->m_event;
    }
    FireFunc fire = s_fireFunc.load();
    if (!sender || !event || !fire)
        return;
    Zu_XmlErrorEventInfo* info = new Zu_XmlErrorEventInfo();
    if (!info)
        return;
    info->AddRef();
    info->Set(error);
    fire(event, sender, info);
    info->Release();
}
