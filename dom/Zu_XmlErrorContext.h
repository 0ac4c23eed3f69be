// Zu_XmlErrorContext: routes libxml2's parse errors to the event registered under the parse's URL,
// with Zu_XmlErrorEventInfo, the error information it hands to that event.
#pragma once

#include <cstdint>

#include "foundation/Zu_XString.h"
#include "object/Zu_EventInfo.h"
#include "object/Zu_Object.h"
#include "object/Zu_ObjectPtr.h"
#include "platform/Zu_Platform.h"

struct _xmlError;

// One parse error, the event information of "onParseException": level text, libxml2's message,
// line and column, read-only to scripts.
class ZU_API Zu_XmlErrorEventInfo : public Zu_EventInfo {
    ZU_DECLARE_TYPE_IDENTITY()  // "XmlErrorEventInfo"
    ZU_DECLARE_PROP_MAP()

public:
    Zu_XmlErrorEventInfo() noexcept = default;
    Zu_XmlErrorEventInfo(const Zu_XmlErrorEventInfo&) = delete;
    Zu_XmlErrorEventInfo& operator=(const Zu_XmlErrorEventInfo&) = delete;
    ~Zu_XmlErrorEventInfo() override;

    // Fills the four fields from a libxml2 error record; a null record changes nothing.
    virtual void Set(const _xmlError* error);

    // "warning" (libxml2 level 1), "error" (2), "fatal" (3), "none" (any other level).
    const Zu_XString& GetLevel() const noexcept { return m_level; }
    // As libxml2 wrote it (usually ending in a line break).
    const Zu_XString& GetMessage() const noexcept { return m_message; }
    int32_t GetLine() const noexcept { return m_line; }
    // libxml2's int2 field, where its parser puts the column.
    int32_t GetColumn() const noexcept { return m_column; }

    int32_t get_level(Zu_Variant& out);
    int32_t get_message(Zu_Variant& out);
    int32_t get_line(Zu_Variant& out);
    int32_t get_column(Zu_Variant& out);

private:
    Zu_XString m_level;
    Zu_XString m_message;
    int32_t m_line = 0;
    int32_t m_column = 0;
};

// One entry of the parse-error table, or a copy of one: the entry holds a reference to its
// sender and event for as long as it exists, a copy for as long as the copy does.
struct ZU_API Zu_XmlErrorEntry {
    Zu_XString m_name;  // the key: the URL given to libxml2 for the parse
    Zu_ObjectPtr m_sender;
    Zu_ObjectPtr m_event;  // the event object (Zu_EventObject of the events layer)

    static const Zu_XmlErrorEntry _ZuNullXmlErrorEntry;
    static const Zu_XmlErrorEntry& NullItem() noexcept { return _ZuNullXmlErrorEntry; }
};

// The process-wide parse-error table and libxml2's structured-error callback over it.
// Keys compare byte for byte. A lock of the table's own serialises its operations. The router
// takes its own references to an entry's sender and event under the lock and fires after
// dropping it, so a handler may register or remove keys itself, and a thread that removes an
// entry while its event fires frees nothing the router still uses. Objects the table lets go
// are released after the lock is dropped.
class ZU_API Zu_XmlErrorContext {
public:
    Zu_XmlErrorContext() = delete;

    // A key no other parse of the process has: "DOMPARSER_" + the calling thread's id + "_" +
    // a process-wide counter (taken, then incremented).
    static Zu_XString NewParseKey();
    // -1 when the key is empty, the event is null or the key is present (nothing changes);
    // otherwise adds the entry (taking a reference to sender and event) and returns its index.
    static int AddErrorEvent(const Zu_XString& key, Zu_Object* sender, Zu_Object* event);
    // 1 when the key's entry was removed, 0 when absent.
    static int RemoveErrorEvent(const Zu_XString& key);
    // 1 and a copy of the key's entry in out, or 0 and out emptied.
    static int FindErrorEvent(const Zu_XString& key, Zu_XmlErrorEntry& out);
    // Removes every entry; the table is back to 5 empty buckets and stays usable.
    static void ClearErrorEvents();
    static int GetErrorEventCount();

    // libxml2's structured-error callback (the context is not used). The error's file name is
    // the key; an empty or unknown key, or an entry without sender or event (a Zu_EventObject):
    // nothing happens. Otherwise a new Zu_XmlErrorEventInfo made from the record is fired through
    // the entry's event (Zu_EventObject::FireEvent with the sender as origin), inside the libxml2
    // call that met the error.
    static void XmlStructuredErrorFunc(void* context, _xmlError* error);
    // The context passed to libxml2 with the callback: the table's address.
    static void* GetErrorTable();
};
