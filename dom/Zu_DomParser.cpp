// Zu_DomParser: text to document, the parse's key in the parse-error table, the handler event,
// and the class object.
#include "dom/Zu_DomParser.h"

#include <libxml/HTMLparser.h>
#include <libxml/globals.h>
#include <libxml/parser.h>

#include "dom/Zu_XmlErrorContext.h"
#include "foundation/Zu_Status.h"
#include "foundation/Zu_StrUtil.h"
#include "object/Zu_ScriptFunction.h"
#include "object/Zu_XmlDoc.h"
#include "value/Zu_Variant.h"

static const char s_typeNameDomParser[] = "DomParser";
static const char s_typeNameDomParserClass[] = "Zu_DomParserClassObject";
static const char s_classNameDomParser[] = "DOMParser";

ZU_IMPLEMENT_TYPE_IDENTITY(Zu_DomParser, Zu_Object, s_typeNameDomParser)
ZU_IMPLEMENT_CLASS_OBJECT_IDENTITY(Zu_DomParser::Zu_DomParserClassObject, s_typeNameDomParserClass)

Zu_DomParser::Zu_DomParserClassObject::Zu_DomParserClassObject()
    : Zu_NativeClassObjectT(s_classNameDomParser)
{
}

Zu_DomParser::Zu_DomParser() : m_name("undefined")
{
    Zu_XmlDoc::InitParser();
    xmlKeepBlanksDefault(0);
    xmlThrDefKeepBlanksDefaultValue(0);
}

Zu_DomParser::~Zu_DomParser() = default;

Zu_DomDocument* Zu_DomParser::CreateDomDocumentObject(xmlDoc* doc)
{
    return new Zu_DomDocument(doc);
}

Zu_DomDocument* Zu_DomParser::ParseFromString(const Zu_XString& text, const Zu_XString& mimeType)
{
    if (text.IsEmpty())
        return nullptr;
    const bool html = zu_nullstricmp(mimeType, "text/html") == 0;
    if (!html && zu_nullstricmp(mimeType, "text/xml") != 0)
        return nullptr;
    // libxml2 keeps the error callback per thread: the router is installed on this one.
    xmlSetStructuredErrorFunc(Zu_XmlErrorContext::GetErrorTable(),
                              &Zu_XmlErrorContext::XmlStructuredErrorFunc);
    // The entry holds its own references to this parser and its event for the whole parse, so
    // a handler that replaces the handler frees nothing the router still uses.
    Zu_XString key;
    if (!m_event.IsNull()) {
        key = Zu_XmlErrorContext::NewParseKey();
        if (Zu_XmlErrorContext::AddErrorEvent(key, this, m_event) < 0)
            key.Empty();
    }
    const char* url = key.IsEmpty() ? nullptr : static_cast<const char*>(key);
    xmlDoc* tree = nullptr;
    if (html) {
        m_source = text;
        m_source.Replace("&nbsp;", " ");
        tree = htmlReadMemory(m_source.GetDataPtr(), m_source.GetLength(), url, "utf-8",
                              HTML_PARSE_NONET);
    } else {
        // Blank-only text dropped on every thread, whatever its default. No entity
        // substitution, DTD loading or network access; libxml2's amplification limits stay on.
        tree = xmlReadMemory(text.GetDataPtr(), text.GetLength(), url, "utf-8",
                             XML_PARSE_NONET | XML_PARSE_NOBLANKS);
        m_source = text.DecodeXml();
    }
    if (!key.IsEmpty())
        Zu_XmlErrorContext::RemoveErrorEvent(key);
    if (!tree)
        return nullptr;
    Zu_DomDocument* document = CreateDomDocumentObject(tree);
    if (!document)
        xmlFreeDoc(tree);
    return document;
}

// ---- script members ----

int32_t Zu_DomParser::get_onParseError(Zu_Variant& out)
{
    if (m_runBase && !m_event.IsNull())
        out.SetObject(m_event.GetPtr(), 0);
    return 0;
}

int32_t Zu_DomParser::set_onParseError(const Zu_Variant& value)
{
    const Zu_Variant& v = value.Deref();
    Zu_ScriptFunction* function =
        v.GetType() == ZU_VT_OBJECT ? Zu_ScriptFunction::AsScriptFunction(v.ToObject()) : nullptr;
    if (!function)
        return 0;
    m_event.Release();
    if (!m_runBase)
        return 0;
    Zu_EventObject* event = new Zu_EventObject();
    if (!event)
        return 0;
    m_event.Assign(event);
    event->SetName("onParseException");
    event->SetHandler(m_runBase, function);
    return 0;
}

int32_t Zu_DomParser::method_parseFromString(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (int32_t st = ZuDomCheckArgs(args, count, 1, 2, 1))
        return st;
    const Zu_XString mimeType = count > 1 ? args[1].GetString() : Zu_XString("text/xml");
    ZuDomPutNode(result, ParseFromString(args[0].GetString(), mimeType));
    return 0;
}

namespace {

using Self = Zu_DomParser;

const _MAP_OBJPROP_INFO s_parserProps[] = {
    ZU_PROP_ROW_EX("onParseError", 591, ZU_PROP_EVENT, &Self::get_onParseError, &Self::set_onParseError, "", 0, nullptr),
    ZU_MAP_END};

const _MAP_OBJMETHOD_INFO s_parserMethods[] = {
    ZU_METHOD_ROW("parseFromString", 5901, 2, &Self::method_parseFromString, "parseFromString(text[, minetype])"),
    ZU_MAP_END};

}  // namespace

ZU_IMPLEMENT_PROP_MAP(Zu_DomParser, Zu_Object, s_parserProps)
ZU_IMPLEMENT_METHOD_MAP(Zu_DomParser, Zu_Object, s_parserMethods)
