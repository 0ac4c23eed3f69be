// Zu_DomParser: parses XML or HTML text into a Zu_DomDocument and hands the parse's warnings
// and errors to its "onParseException" event, synchronously, inside the parse; its class object.
#pragma once

#include <cstdint>

#include "dom/Zu_DomDocument.h"
#include "object/Zu_ClassObject.h"
#include "object/Zu_EventObject.h"

class ZU_API Zu_DomParser : public Zu_Object {
    ZU_DECLARE_TYPE_IDENTITY()
    ZU_DECLARE_OBJECT_MAP()
    ZU_DECLARE_CLASS_OBJECT_LINK()

public:
    class Zu_DomParserClassObject;

    // Prepares libxml2 (Zu_XmlDoc::InitParser) and makes whitespace-only text nodes dropped
    // from every later XML parse.
    Zu_DomParser();
    Zu_DomParser(const Zu_DomParser&) = delete;
    Zu_DomParser& operator=(const Zu_DomParser&) = delete;
    ~Zu_DomParser() override;

    // A new document (count 0), or null for an empty text, a MIME type other than "text/xml"
    // and "text/html" (any case) or a text libxml2 cannot parse at all. With a handler, each
    // message of the parse fires "onParseException" before this returns. External entities,
    // DTDs and the network are never loaded; entity expansion stays within libxml2's limits.
    Zu_DomDocument* ParseFromString(const Zu_XString& text, const Zu_XString& mimeType);

    // The text of the last parse (for XML with its entity references decoded).
    const Zu_XString& GetSource() const noexcept { return m_source; }
    Zu_EventObject* GetEvent() const noexcept
    {
        return static_cast<Zu_EventObject*>(m_event.GetPtr());
    }

    const char* GetName() const override { return m_name; }
    void SetName(const char* name) override { m_name.Set(name, -1); }
    Zu_Object* GetRunBaseObject() const override { return m_runBase; }
    void SetRunBaseObject(Zu_Object* runBase) override { m_runBase = runBase; }
    Zu_Object* GetDerivedObject() const override { return m_derived; }
    void SetDerivedObject(const Zu_Object* derived) override
    {
        m_derived = const_cast<Zu_Object*>(derived);
    }

    // The handler's event, when there are a run-base object and an event; else out unchanged.
    int32_t get_onParseError(Zu_Variant& out);
    // A function value replaces the event by one holding that function, handled in the run-base
    // object's context (without a run-base object: no handler); any other value is ignored.
    int32_t set_onParseError(const Zu_Variant& value);
    int32_t method_parseFromString(const Zu_Variant* args, int count, Zu_Variant& result);

protected:
    // The document wrapper taking a parsed tree; a host may make its own subclass.
    virtual Zu_DomDocument* CreateDomDocumentObject(xmlDoc* doc);

private:
    Zu_XString m_name;
    Zu_XString m_source;
    Zu_ObjectPtr m_event;
    Zu_Object* m_runBase = nullptr;  // not counted
    Zu_Object* m_derived = nullptr;  // not counted
};

class ZU_API Zu_DomParser::Zu_DomParserClassObject
    : public Zu_NativeClassObjectT<Zu_DomParserClassObject, Zu_DomParser> {
    ZU_DECLARE_CLASS_OBJECT_IDENTITY()

public:
    // Named "DOMParser".
    Zu_DomParserClassObject();
};
