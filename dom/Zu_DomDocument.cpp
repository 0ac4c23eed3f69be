// Zu_DomDocument: the document wrapper: tree ownership, the wrapper cache, loading from bytes,
// the node factories and the search by id.
#include "dom/Zu_DomDocument.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include "foundation/Zu_CodePage.h"
#include "foundation/Zu_Status.h"
#include "foundation/Zu_StrUtil.h"
#include "value/Zu_Variant.h"

extern "C" int zu_strpatcmp(const char* pattern, const char* text)
{
    const char* p = pattern ? pattern : "";
    const char* t = text ? text : "";
    // The last star seen and the text position it was tried from: on a mismatch the star eats
    // one more byte, which gives the results of the plain recursive compare in linear space.
    const char* star = nullptr;
    const char* starText = nullptr;
    while (*t) {
        if (*p == '*') {
            star = p++;
            starText = t;
        } else if (*p == '?' || (*p && *p == *t)) {
            ++p;
            ++t;
        } else if (star) {
            p = star + 1;
            t = ++starText;
        } else {
            return 1;
        }
    }
    while (*p == '*')
        ++p;
    return *p ? 1 : 0;
}

static const char s_typeNameDomDocument[] = "DomDocument";

ZU_IMPLEMENT_TYPE_IDENTITY(Zu_DomDocument, Zu_DomNode, s_typeNameDomDocument)

namespace {

const xmlChar* X(const Zu_XString& s)
{
    return reinterpret_cast<const xmlChar*>(s.GetDataPtr() ? s.GetDataPtr() : "");
}

}  // namespace

Zu_DomDocument::Zu_DomDocument() noexcept = default;

Zu_DomDocument::Zu_DomDocument(xmlDoc* doc) { Set(doc); }

Zu_DomDocument::~Zu_DomDocument()
{
    Zu_DomDocument::Set(static_cast<xmlDoc*>(nullptr));
    SetParentObject(nullptr);
}

xmlDoc* Zu_DomDocument::GetXmlDoc() const noexcept
{
    return reinterpret_cast<xmlDoc*>(GetXmlNode());
}

void Zu_DomDocument::OnDestroy() { DetachWrappers(nullptr); }

void Zu_DomDocument::DetachWrappers(std::vector<xmlNode*, Zu_PoolAllocator<xmlNode*>>* orphans)
{
    Zu_ObjectPtr cache(m_cache.GetPtr());  // alive while the wrappers are detached
    m_cache.Clear();
    auto* array = static_cast<Zu_DomNodeArrayObject*>(cache.GetPtr());
    xmlDoc* doc = GetXmlDoc();
    for (int32_t i = 0, n = array ? array->GetCount() : 0; i < n; ++i) {
        auto* wrapper = static_cast<Zu_DomNode*>(array->GetAt(i));
        if (!wrapper)
            continue;
        xmlNode* node = wrapper->GetXmlNode();
        if (orphans && node && !node->parent && node->doc == doc &&
            node != reinterpret_cast<xmlNode*>(doc))
            orphans->push_back(node);
        wrapper->OnDestroy();
        wrapper->SetParentObject(nullptr);
    }
}

void Zu_DomDocument::FreeTree()
{
    xmlDoc* doc = GetXmlDoc();
    BindNode(nullptr);
    if (!doc)
        return;
    ZuDomInstallNodeRelease();
    doc->_private = nullptr;
    xmlFreeDoc(doc);
}

void Zu_DomDocument::Set(xmlDoc* doc)
{
    ZuDomInstallNodeRelease();
    // Nodes of the old tree that hang in no parent (removed, replaced, created, copied) are
    // freed with it: their wrappers are detached first.
    std::vector<xmlNode*, Zu_PoolAllocator<xmlNode*>> orphans;
    DetachWrappers(&orphans);
    for (xmlNode* node : orphans)
        xmlFreeNode(node);
    FreeTree();
    BindNode(reinterpret_cast<xmlNode*>(doc));
    if (doc)
        doc->_private = this;
}

Zu_DomNode* Zu_DomDocument::CreateDomNodeObject(xmlNode* node)
{
    if (!node)
        return nullptr;
    ZuDomInstallNodeRelease();
    Zu_DomNode* wrapper = nullptr;
    switch (node->type) {
    case XML_ELEMENT_NODE: wrapper = new Zu_DomElement(node); break;
    case XML_ATTRIBUTE_NODE: wrapper = new Zu_DomAttribute(reinterpret_cast<xmlAttr*>(node)); break;
    case XML_TEXT_NODE: wrapper = new Zu_DomTextNode(node); break;
    case XML_CDATA_SECTION_NODE: wrapper = new Zu_DomCDATASection(node); break;
    case XML_COMMENT_NODE: wrapper = new Zu_DomCommentNode(node); break;
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE: return nullptr;
    case XML_DOCUMENT_TYPE_NODE:
    case XML_DTD_NODE: wrapper = new Zu_DomDocumentType(reinterpret_cast<xmlDtd*>(node)); break;
    default: wrapper = new Zu_DomNode(node); break;
    }
    if (!wrapper)
        return nullptr;
    Zu_ObjectPtr hold(wrapper);
    node->_private = wrapper;
    if (m_cache.Add(wrapper) < 0)
        return nullptr;  // released with hold, which clears the node's _private field
    return wrapper;
}

Zu_DomDocument* Zu_DomDocument::LoadBuffer(const Zu_Buffer& buffer, uint32_t codePage, bool html)
{
    const unsigned char* bytes = buffer.GetBytes();
    const int length = buffer.GetLength();
    if (!bytes || length <= 0 || bytes[0] == 0)
        return nullptr;
    const char* encoding = zu_findcharset(codePage ? codePage : 65001);
    const char* text = reinterpret_cast<const char*>(bytes);
    // No URL: the messages of these loads reach no parser's handler. No entity substitution,
    // DTD loading or network access.
    xmlDoc* doc = html ? htmlReadMemory(text, length, nullptr, encoding, HTML_PARSE_NONET)
                       : xmlReadMemory(text, length, nullptr, encoding, XML_PARSE_NONET);
    Set(doc);
    return this;
}

Zu_DomDocument* Zu_DomDocument::FromXmlBuffer(Zu_Buffer buffer, uint32_t codePage)
{
    return LoadBuffer(buffer, codePage, false);
}

Zu_DomDocument* Zu_DomDocument::FromHtmlBuffer(Zu_Buffer buffer, uint32_t codePage)
{
    return LoadBuffer(buffer, codePage, true);
}

// ---- members ----

Zu_DomElement* Zu_DomDocument::GetDocumentElement() const
{
    xmlDoc* doc = GetXmlDoc();
    return doc ? Zu_DomElement::FromXmlElement(xmlDocGetRootElement(doc)) : nullptr;
}

Zu_DomDocumentType* Zu_DomDocument::GetDocType() const
{
    xmlDoc* doc = GetXmlDoc();
    xmlDtd* dtd = doc ? xmlGetIntSubset(doc) : nullptr;
    return dtd ? Zu_DomDocumentType::FromXmlDtd(dtd) : nullptr;
}

Zu_DomElement* Zu_DomDocument::CreateElement(const Zu_XString& name)
{
    xmlDoc* doc = GetXmlDoc();
    if (!doc || name.IsEmpty())
        return nullptr;
    return Zu_DomElement::FromXmlElement(xmlNewDocNode(doc, nullptr, X(name), nullptr));
}

Zu_DomAttribute* Zu_DomDocument::CreateAttribute(const Zu_XString& name)
{
    xmlDoc* doc = GetXmlDoc();
    if (!doc || name.IsEmpty())
        return nullptr;
    return Zu_DomAttribute::FromXmlAttribute(xmlNewDocProp(doc, X(name), X(Zu_XString())));
}

Zu_DomTextNode* Zu_DomDocument::CreateTextNode(const Zu_XString& text)
{
    xmlDoc* doc = GetXmlDoc();
    return doc ? Zu_DomTextNode::FromXmlTextNode(xmlNewDocText(doc, X(text))) : nullptr;
}

Zu_DomCDATASection* Zu_DomDocument::CreateCDATASection(const Zu_XString& text)
{
    xmlDoc* doc = GetXmlDoc();
    return doc ? Zu_DomCDATASection::FromXmlCDATANode(
                     xmlNewCDataBlock(doc, X(text), text.GetLength()))
               : nullptr;
}

Zu_DomCommentNode* Zu_DomDocument::CreateComment(const Zu_XString& text)
{
    xmlDoc* doc = GetXmlDoc();
    return doc ? Zu_DomCommentNode::FromXmlComment(xmlNewDocComment(doc, X(text))) : nullptr;
}

Zu_DomNode* Zu_DomDocument::CreateDocumentFragment()
{
    xmlDoc* doc = GetXmlDoc();
    return doc ? FromXmlNode(xmlNewDocFragment(doc)) : nullptr;
}

Zu_DomElement* Zu_DomDocument::GetElementById(const Zu_XString& id) const
{
    Zu_DomNode* root = GetDocumentElement();
    if (!root || id.IsEmpty())
        return nullptr;
    for (Zu_DomNode* node = root; node;) {
        xmlNode* x = node->GetXmlNode();
        if (x && x->type == XML_ELEMENT_NODE) {
            for (xmlAttr* attr = x->properties; attr; attr = attr->next) {
                if (zu_nullstricmp(reinterpret_cast<const char*>(attr->name), "id") != 0)
                    continue;
                Zu_DomAttribute* wrapper = Zu_DomAttribute::FromXmlAttribute(attr);
                if (wrapper && zu_strpatcmp(id, wrapper->GetTextContent()) == 0)
                    return static_cast<Zu_DomElement*>(node);
                break;  // only the first id attribute counts
            }
        }
        Zu_DomNode* next = node->GetFirstChild();
        for (Zu_DomNode* up = node; !next && up; up = up->GetParent())
            next = up->GetNextSibling();
        node = next;
    }
    return nullptr;
}

// ---- script members ----

int32_t Zu_DomDocument::get_doctype(Zu_Variant& out)
{
    ZuDomPutNode(out, GetDocType());
    return 0;
}

int32_t Zu_DomDocument::get_documentElement(Zu_Variant& out)
{
    ZuDomPutNode(out, GetDocumentElement());
    return 0;
}

namespace {

// One required argument: EMPTY or NULL refused (nonEmpty), or only NULL (a text, where EMPTY
// converts like any value).
int32_t OneArg(const Zu_Variant* args, int count, bool nonEmpty)
{
    int32_t st = ZuDomCheckArgs(args, count, 1, 1, nonEmpty ? 1 : 0);
    if (st == 0 && !nonEmpty && args[0].Deref().GetType() == ZU_VT_NULL)
        st = ZU_E_ARGMISSING;
    return st;
}

}  // namespace

int32_t Zu_DomDocument::method_createAttribute(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (int32_t st = OneArg(args, count, true))
        return st;
    ZuDomPutNode(result, CreateAttribute(args[0].GetString()));
    return 0;
}

int32_t Zu_DomDocument::method_createCDATASection(const Zu_Variant* args, int count,
                                                  Zu_Variant& result)
{
    if (int32_t st = OneArg(args, count, false))
        return st;
    ZuDomPutNode(result, CreateCDATASection(args[0].GetString()));
    return 0;
}

int32_t Zu_DomDocument::method_createComment(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (int32_t st = OneArg(args, count, false))
        return st;
    ZuDomPutNode(result, CreateComment(args[0].GetString()));
    return 0;
}

int32_t Zu_DomDocument::method_createDocumentFragment(const Zu_Variant* args, int count,
                                                      Zu_Variant& result)
{
    if (int32_t st = ZuDomCheckArgs(args, count, 0, 0, 0))
        return st;
    ZuDomPutNode(result, CreateDocumentFragment());
    return 0;
}

int32_t Zu_DomDocument::method_createElement(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (int32_t st = OneArg(args, count, true))
        return st;
    ZuDomPutNode(result, CreateElement(args[0].GetString()));
    return 0;
}

int32_t Zu_DomDocument::method_createTextNode(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (int32_t st = OneArg(args, count, false))
        return st;
    ZuDomPutNode(result, CreateTextNode(args[0].GetString()));
    return 0;
}

int32_t Zu_DomDocument::method_getElementById(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (int32_t st = OneArg(args, count, true))
        return st;
    ZuDomPutNode(result, GetElementById(args[0].GetString()));
    return 0;
}

namespace {

using Self = Zu_DomDocument;

const _MAP_OBJPROP_INFO s_docProps[] = {
    //              name               id   flags             getter                      setter   type            kind default
    ZU_PROP_ROW_EX("doctype",         521, ZU_PROP_READONLY, &Self::get_doctype,         nullptr, "DocumentType", 0, nullptr),
    ZU_PROP_ROW_EX("documentElement", 522, ZU_PROP_READONLY, &Self::get_documentElement, nullptr, "Element",      0, nullptr),
    ZU_MAP_END};

const _MAP_OBJMETHOD_INFO s_docMethods[] = {
    //             name                      id    argc handler                              usage
    ZU_METHOD_ROW("createAttribute",        5101, 1,   &Self::method_createAttribute,        "createAttribute(name)"),
    ZU_METHOD_ROW("createCDATASection",     5103, 1,   &Self::method_createCDATASection,     "createCDATASection(data)"),
    ZU_METHOD_ROW("createComment",          5104, 1,   &Self::method_createComment,          "createComment(data)"),
    ZU_METHOD_ROW("createDocumentFragment", 5105, 0,   &Self::method_createDocumentFragment, "createDocumentFragment()"),
    ZU_METHOD_ROW("createElement",          5106, 1,   &Self::method_createElement,          "createElement(name)"),
    ZU_METHOD_ROW("createTextNode",         5108, 1,   &Self::method_createTextNode,         "createTextNode(text)"),
    ZU_METHOD_ROW("getElementById",         5121, 1,   &Self::method_getElementById,         "getElementById(idval)"),
    ZU_MAP_END};

}  // namespace

ZU_IMPLEMENT_PROP_MAP(Zu_DomDocument, Zu_DomNode, s_docProps)
ZU_IMPLEMENT_METHOD_MAP(Zu_DomDocument, Zu_DomNode, s_docMethods)
