// Zu_DomDocument: the document wrapper: tree ownership, the wrapper cache, loading from bytes,
// the node factories and the search by id.
#include "dom/Zu_DomDocument.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include "dom/Zu_DomSearch.h"
#include "foundation/Zu_CodePage.h"
#include "foundation/Zu_Status.h"
#include "foundation/Zu_StrUtil.h"
#include "value/Zu_Variant.h"

static const char s_typeNameDomDocument[] = "DomDocument";

ZU_IMPLEMENT_TYPE_IDENTITY(Zu_DomDocument, Zu_DomNode, s_typeNameDomDocument)

namespace {

// Gives libxml2 a non-null pointer even when the string has no buffer. The pointer belongs to s
// and must not be used after s is gone.
const xmlChar* X(const Zu_XString& s)
{
    return reinterpret_cast<const xmlChar*>(s.GetDataPtr() ? s.GetDataPtr() : "");
}

}  // namespace

Zu_DomDocument::Zu_DomDocument() noexcept = default;

// Starts from an unbound document, so Set finds nothing to free and only takes ownership of doc.
Zu_DomDocument::Zu_DomDocument(xmlDoc* doc) { Set(doc); }

Zu_DomDocument::~Zu_DomDocument()
{
    // The cast picks the xmlDoc overload among those brought in from Zu_DomNode. Setting null
    // detaches the wrappers and frees the tree while m_cache still exists.
    Zu_DomDocument::Set(static_cast<xmlDoc*>(nullptr));
    SetParentObject(nullptr);
}

// The tree has no field of its own: it is held as the bound node of the base class. The cast works
// because xmlDoc begins with the same fields as xmlNode.
xmlDoc* Zu_DomDocument::GetXmlDoc() const noexcept
{
    return reinterpret_cast<xmlDoc*>(GetXmlNode());
}

// Only the wrappers go here. The tree stays bound until the next Set or the destructor.
void Zu_DomDocument::OnDestroy() { DetachWrappers(nullptr); }

void Zu_DomDocument::DetachWrappers(std::vector<xmlNode*, Zu_PoolAllocator<xmlNode*>>* orphans)
{
    Zu_ObjectPtr cache(m_cache.GetPtr());  // alive while the wrappers are detached
    // Emptied before the loop, so that code run by a wrapper's OnDestroy finds no half-detached
    // cache here.
    m_cache.Clear();
    auto* array = static_cast<Zu_DomNodeArrayObject*>(cache.GetPtr());
    xmlDoc* doc = GetXmlDoc();
    for (int32_t i = 0, n = array ? array->GetCount() : 0; i < n; ++i) {
        auto* wrapper = static_cast<Zu_DomNode*>(array->GetAt(i));
        if (!wrapper)
            continue;
        xmlNode* node = wrapper->GetXmlNode();
        // A node without a parent is the root of a loose subtree, and xmlFreeDoc would not reach
        // it. Nodes inside such a subtree have a parent and are skipped, since they are freed with
        // their root. The last test is needed because an xmlDoc has no parent and its doc field
        // points to itself. Nodes are only collected here: freeing one now could leave a later
        // wrapper in the loop pointing at freed memory.
        if (orphans && node && !node->parent && node->doc == doc &&
            node != reinterpret_cast<xmlNode*>(doc))
            orphans->push_back(node);
        // Comes after the node was examined, as the wrapper is being cut off from it here.
        wrapper->OnDestroy();
        wrapper->SetParentObject(nullptr);
    }
}

// Frees the bound tree alone. Loose nodes must be gone by then, because freeing a node looks at
// its document for the string dictionary.
void Zu_DomDocument::FreeTree()
{
    xmlDoc* doc = GetXmlDoc();
    // The pointer was fetched first because GetXmlDoc reads this binding. Unbinding before the
    // free keeps this wrapper from ever pointing at a freed document.
    BindNode(nullptr);
    if (!doc)
        return;
    ZuDomInstallNodeRelease();
    // xmlFreeDoc can run a deregistration callback on the document, which then finds no wrapper in
    // this field.
    doc->_private = nullptr;
    xmlFreeDoc(doc);
}

// The order matters: wrappers are detached, then loose nodes freed, then the tree, then doc is
// bound. Ownership of doc passes to this object. It must not be the tree already held, because
// that one is freed before doc is bound.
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
    // The way back from libxml2: from a node of this tree, node->doc->_private leads to this
    // wrapper.
    if (doc)
        doc->_private = this;
}

// Makes a new wrapper at every call and overwrites node->_private without looking for an earlier
// one, so a caller that wants the existing wrapper has to check that field first.
Zu_DomNode* Zu_DomDocument::CreateDomNodeObject(xmlNode* node)
{
    if (!node)
        return nullptr;
    ZuDomInstallNodeRelease();
    Zu_DomNode* wrapper = nullptr;
    switch (node->type) {
    case XML_ELEMENT_NODE: wrapper = new Zu_DomElement(node); break;
    // Attributes and DTDs have their own structs, but these start with the same fields as xmlNode,
    // so reading type and writing _private through node works for them too.
    case XML_ATTRIBUTE_NODE: wrapper = new Zu_DomAttribute(reinterpret_cast<xmlAttr*>(node)); break;
    case XML_TEXT_NODE: wrapper = new Zu_DomTextNode(node); break;
    case XML_CDATA_SECTION_NODE: wrapper = new Zu_DomCDATASection(node); break;
    case XML_COMMENT_NODE: wrapper = new Zu_DomCommentNode(node); break;
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE: return nullptr;
    case XML_DOCUMENT_TYPE_NODE:
    case XML_DTD_NODE: wrapper = new Zu_DomDocumentType(reinterpret_cast<xmlDtd*>(node)); break;
    // Kinds without a class of their own, such as processing instructions and document fragments,
    // get the plain node wrapper.
    default: wrapper = new Zu_DomNode(node); break;
    }
    if (!wrapper)
        return nullptr;
    // Keeps the wrapper alive while it is added. Afterwards the cache's reference remains, so the
    // returned pointer is not an owning one and is valid only as long as something else holds the
    // wrapper.
    Zu_ObjectPtr hold(wrapper);
    node->_private = wrapper;
    if (m_cache.Add(wrapper) < 0)
        return nullptr;  // released with hold, which clears the node's _private field
    return wrapper;
}

// A refused buffer returns null before Set is reached, so the old tree stays. Once parsing is
// tried, the old tree goes in either case: if the parser returns no document, Set receives null
// and this document is returned without a tree.
Zu_DomDocument* Zu_DomDocument::LoadBuffer(const Zu_Buffer& buffer, uint32_t codePage, bool html)
{
    const unsigned char* bytes = buffer.GetBytes();
    const int length = buffer.GetLength();
    // Looks at the first byte only. UTF-16 big-endian text starting with "<" has the bytes 00 3C
    // and is refused whatever the code page.
    if (!bytes || length <= 0 || bytes[0] == 0)
        return nullptr;
    // An encoding name passed to libxml2 takes precedence over the one declared in the bytes.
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
    // A tree may have no element at the top; the null from xmlDocGetRootElement is then what gets
    // wrapped.
    return doc ? Zu_DomElement::FromXmlElement(xmlDocGetRootElement(doc)) : nullptr;
}

Zu_DomDocumentType* Zu_DomDocument::GetDocType() const
{
    xmlDoc* doc = GetXmlDoc();
    // Only the internal subset is looked up, so a document without one answers null.
    xmlDtd* dtd = doc ? xmlGetIntSubset(doc) : nullptr;
    return dtd ? Zu_DomDocumentType::FromXmlDtd(dtd) : nullptr;
}

// The new element belongs to the document but hangs in no parent. Until a script inserts it, it is
// one of the loose nodes that Set finds through the cache and frees.
Zu_DomElement* Zu_DomDocument::CreateElement(const Zu_XString& name)
{
    xmlDoc* doc = GetXmlDoc();
    if (!doc || name.IsEmpty())
        return nullptr;
    // No namespace is given and the name is not split: "a:b" becomes an element whose whole name
    // is "a:b".
    return Zu_DomElement::FromXmlElement(xmlNewDocNode(doc, nullptr, X(name), nullptr));
}

Zu_DomAttribute* Zu_DomDocument::CreateAttribute(const Zu_XString& name)
{
    xmlDoc* doc = GetXmlDoc();
    if (!doc || name.IsEmpty())
        return nullptr;
    // The empty string is a temporary that lives to the end of this statement, long enough for
    // libxml2 to copy the value.
    return Zu_DomAttribute::FromXmlAttribute(xmlNewDocProp(doc, X(name), X(Zu_XString())));
}

Zu_DomTextNode* Zu_DomDocument::CreateTextNode(const Zu_XString& text)
{
    xmlDoc* doc = GetXmlDoc();
    // The text is stored as it is: "&amp;" stays five characters and is not read as an entity.
    return doc ? Zu_DomTextNode::FromXmlTextNode(xmlNewDocText(doc, X(text))) : nullptr;
}

Zu_DomCDATASection* Zu_DomDocument::CreateCDATASection(const Zu_XString& text)
{
    xmlDoc* doc = GetXmlDoc();
    // The length is passed along, whereas the text and comment factories stop at the first zero
    // byte.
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
    // Answered before any search, so an empty id is never used as a pattern.
    if (id.IsEmpty())
        return nullptr;
    return Zu_DomElement::FromXmlElement(ZuDomFindById(SearchScope(), id));
}

// ---- searches ----

Zu_DomScope Zu_DomDocument::SearchScope() const
{
    xmlDoc* doc = GetXmlDoc();
    Zu_DomScope scope;
    // Without a tree the start is null. The id, tag, attribute and value searches all begin here,
    // and so does FindChildElement when it is given no node.
    scope.start = doc ? xmlDocGetRootElement(doc) : nullptr;
    return scope;
}

Zu_DomNodeArrayObject* Zu_DomDocument::GetElementsByTagName(const Zu_XString& pattern) const
{
    // The null prefix pattern leaves namespaces out of the comparison. That differs from an empty
    // pattern, which asks for elements without a prefix.
    return ZuDomByTagName(SearchScope(), nullptr, pattern);
}

Zu_DomNodeArrayObject* Zu_DomDocument::GetElementsByTagNameNS(const Zu_XString& nsPattern,
                                                              const Zu_XString& pattern) const
{
    return ZuDomByTagName(SearchScope(), &nsPattern, pattern);
}

Zu_DomNodeArrayObject* Zu_DomDocument::GetElementsByTagAttribute(
    const Zu_XString& pattern, const Zu_XString& attrName, const Zu_XString& valuePattern) const
{
    return ZuDomByTagAttribute(SearchScope(), nullptr, pattern, attrName, valuePattern);
}

Zu_DomNodeArrayObject* Zu_DomDocument::GetElementsByTagAttributeNS(
    const Zu_XString& nsPattern, const Zu_XString& pattern, const Zu_XString& attrName,
    const Zu_XString& valuePattern) const
{
    return ZuDomByTagAttribute(SearchScope(), &nsPattern, pattern, attrName, valuePattern);
}

Zu_DomNodeArrayObject* Zu_DomDocument::GetElementsByMatchedTagValue(
    const Zu_XString& pattern, const Zu_XString& valuePattern, const Zu_XString& flags) const
{
    // The run-base object goes along because the regular expression needs a script environment;
    // the glob searches do without.
    return ZuDomByMatchedTagValue(SearchScope(), GetRunBaseObject(), pattern, valuePattern, flags);
}

Zu_DomNodeArrayObject* Zu_DomDocument::GetElementsByTagPath(const Zu_XString& path) const
{
    Zu_DomNodeArrayObject* array = new Zu_DomNodeArrayObject();
    Zu_DomNodeList found;
    // Starts at the document node itself and not at the root element as SearchScope does, so a
    // path beginning with "/" is resolved from the top of the document.
    ZuDomByPath(GetXmlNode(), path, found);
    for (Zu_DomNode* node : found)
        array->Add(node);
    // No hits give an empty array, not null.
    return array;
}

namespace {

// The node a find starts from: one of this document's tree.
xmlNode* FindStart(const xmlDoc* doc, const Zu_DomNode* node)
{
    xmlNode* x = node ? node->GetXmlNode() : nullptr;
    // Refuses a wrapper that has lost its node and one bound to another document. Only the owning
    // document is compared, so a node removed from the tree but not yet freed still passes, as
    // does the document's own node.
    return doc && x && x->doc == doc ? x : nullptr;
}

}  // namespace

Zu_DomElement* Zu_DomDocument::FindParentElement(Zu_DomNode* node, const Zu_XString& tag,
                                                 int32_t skip) const
{
    // A node refused by FindStart becomes a null start, as if no node had been given; the previous
    // and next searches work the same way.
    return Zu_DomElement::FromXmlElement(
        ZuDomFindOnAxis(FindStart(GetXmlDoc(), node), Zu_DomAxis::Parent, tag, skip));
}

Zu_DomElement* Zu_DomDocument::FindPrevElement(Zu_DomNode* node, const Zu_XString& tag,
                                               int32_t skip) const
{
    return Zu_DomElement::FromXmlElement(
        ZuDomFindOnAxis(FindStart(GetXmlDoc(), node), Zu_DomAxis::Prev, tag, skip));
}

Zu_DomElement* Zu_DomDocument::FindNextElement(Zu_DomNode* node, const Zu_XString& tag,
                                               int32_t skip) const
{
    return Zu_DomElement::FromXmlElement(
        ZuDomFindOnAxis(FindStart(GetXmlDoc(), node), Zu_DomAxis::Next, tag, skip));
}

Zu_DomElement* Zu_DomDocument::FindChildElement(Zu_DomNode* node, const Zu_XString& tag,
                                                int32_t& skip, bool recursive) const
{
    xmlDoc* doc = GetXmlDoc();
    // No node means the root element, but a node from another document gives a null start and does
    // not fall back to the root. skip is counted down at each match: with skip 1 the first match
    // lowers it to 0 and the second is returned, while 0 or a negative value returns the first.
    xmlNode* from = node ? FindStart(doc, node) : SearchScope().start;
    return Zu_DomElement::FromXmlElement(ZuDomFindChild(from, tag, skip, recursive));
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
    // Dereferenced first, so a reference to a NULL value is refused like NULL itself.
    if (st == 0 && !nonEmpty && args[0].Deref().GetType() == ZU_VT_NULL)
        st = ZU_E_ARGMISSING;
    return st;
}

}  // namespace

int32_t Zu_DomDocument::method_createAttribute(const Zu_Variant* args, int count, Zu_Variant& result)
{
    // A name is required, so EMPTY is refused here, while the factories taking a text let it
    // through and convert it.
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
    // An id that is not found is no error: the null goes into the result and the status is 0. The
    // other node lookups report the same way.
    ZuDomPutNode(result, GetElementById(args[0].GetString()));
    return 0;
}

namespace {

// The node argument of a find: any value that is not a node counts as no node.
Zu_DomNode* FindNodeArg(const Zu_Variant& value)
{
    // Starts as null because the status of the call below is not looked at.
    Zu_DomNode* node = nullptr;
    ZuDomNodeArg(value, node);
    return node;
}

// ZuDomArgGiven is asked first so that args[index] is not read past count. A missing skip is 0,
// which asks for the first match. Negative values are passed on unchanged.
int32_t OptionalSkip(const Zu_Variant* args, int count, int index)
{
    return ZuDomArgGiven(args, count, index) ? args[index].Deref().ToInt32() : 0;
}

}  // namespace

int32_t Zu_DomDocument::method_findParentElement(const Zu_Variant* args, int count,
                                                 Zu_Variant& result)
{
    if (int32_t st = ZuDomCheckArgs(args, count, 2, 3, 2))
        return st;
    // A first argument that is not a node arrives as null and finds nothing; only findChildElement
    // replaces it with the root element.
    ZuDomPutNode(result, FindParentElement(FindNodeArg(args[0]), args[1].GetString(),
                                           OptionalSkip(args, count, 2)));
    return 0;
}

int32_t Zu_DomDocument::method_findPrevElement(const Zu_Variant* args, int count,
                                               Zu_Variant& result)
{
    if (int32_t st = ZuDomCheckArgs(args, count, 2, 3, 2))
        return st;
    ZuDomPutNode(result, FindPrevElement(FindNodeArg(args[0]), args[1].GetString(),
                                         OptionalSkip(args, count, 2)));
    return 0;
}

int32_t Zu_DomDocument::method_findNextElement(const Zu_Variant* args, int count,
                                               Zu_Variant& result)
{
    if (int32_t st = ZuDomCheckArgs(args, count, 2, 3, 2))
        return st;
    ZuDomPutNode(result, FindNextElement(FindNodeArg(args[0]), args[1].GetString(),
                                         OptionalSkip(args, count, 2)));
    return 0;
}

int32_t Zu_DomDocument::method_findChildElement(const Zu_Variant* args, int count,
                                                Zu_Variant& result)
{
    if (int32_t st = ZuDomCheckArgs(args, count, 2, 4, 2))
        return st;
    // A local variable because FindChildElement counts it down through the reference. What is left
    // of it is discarded, so the script's own variable does not change.
    int32_t skip = OptionalSkip(args, count, 2);
    // Read by position: to ask for a recursive search, a script has to fill the skip place as
    // well.
    const bool recursive = ZuDomArgGiven(args, count, 3) && args[3].Deref().ToBoolean();
    ZuDomPutNode(result, FindChildElement(FindNodeArg(args[0]), args[1].GetString(), skip, recursive));
    return 0;
}

int32_t Zu_DomDocument::method_getElementsByTagName(const Zu_Variant* args, int count,
                                                    Zu_Variant& result)
{
    if (int32_t st = ZuDomCheckArgs(args, count, 1, 1, 1))
        return st;
    ZuDomPutNode(result, GetElementsByTagName(args[0].GetString()));
    return 0;
}

int32_t Zu_DomDocument::method_getElementsByTagNameNS(const Zu_Variant* args, int count,
                                                      Zu_Variant& result)
{
    if (int32_t st = ZuDomCheckArgs(args, count, 2, 2, 2))
        return st;
    ZuDomPutNode(result, GetElementsByTagNameNS(args[0].GetString(), args[1].GetString()));
    return 0;
}

int32_t Zu_DomDocument::method_getElementsByMatchedTagValue(const Zu_Variant* args, int count,
                                                            Zu_Variant& result)
{
    if (int32_t st = ZuDomCheckArgs(args, count, 2, 3, 3))
        return st;
    // Neither "i" nor "m" is in the default, so matching is case-sensitive and not multiline
    // unless flags are passed. The test is on the count alone: a third argument that is passed but
    // NULL goes through GetString and does not get the default.
    const Zu_XString flags = count > 2 ? args[2].GetString() : Zu_XString("g");
    ZuDomPutNode(result, GetElementsByMatchedTagValue(args[0].GetString(), args[1].GetString(), flags));
    return 0;
}

int32_t Zu_DomDocument::method_getElementsByTagAttribute(const Zu_Variant* args, int count,
                                                         Zu_Variant& result)
{
    if (int32_t st = ZuDomCheckArgs(args, count, 3, 3, 3))
        return st;
    ZuDomPutNode(result, GetElementsByTagAttribute(args[0].GetString(), args[1].GetString(),
                                                   args[2].GetString()));
    return 0;
}

int32_t Zu_DomDocument::method_getElementsByTagAttributeNS(const Zu_Variant* args, int count,
                                                           Zu_Variant& result)
{
    if (int32_t st = ZuDomCheckArgs(args, count, 4, 4, 6))
        return st;
    ZuDomPutNode(result, GetElementsByTagAttributeNS(args[0].GetString(), args[1].GetString(),
                                                     args[2].GetString(), args[3].GetString()));
    return 0;
}

int32_t Zu_DomDocument::method_getElementsByPath(const Zu_Variant* args, int count,
                                                 Zu_Variant& result)
{
    if (int32_t st = ZuDomCheckArgs(args, count, 1, 1, 1))
        return st;
    // Returns a new array at each call, so a script that keeps one does not see later changes of
    // the tree in it.
    ZuDomPutNode(result, GetElementsByTagPath(args[0].GetString()));
    return 0;
}

namespace {

using Self = Zu_DomDocument;

// Both rows are read-only and therefore have no setter; a script changes the root through the node
// methods.
const _MAP_OBJPROP_INFO s_docProps[] = {
    //              name               id   flags             getter                      setter   type            kind default
    ZU_PROP_ROW_EX("doctype",         521, ZU_PROP_READONLY, &Self::get_doctype,         nullptr, "DocumentType", 0, nullptr),
    ZU_PROP_ROW_EX("documentElement", 522, ZU_PROP_READONLY, &Self::get_documentElement, nullptr, "Element",      0, nullptr),
    ZU_MAP_END};

// The argc column holds the required arguments, the same number each handler passes to
// ZuDomCheckArgs as its lower bound; optional ones appear only in the usage text. findChildElement
// has 2 here and accepts up to 4. Change the row and the handler together.
const _MAP_OBJMETHOD_INFO s_docMethods[] = {
    //             name                      id    argc handler                              usage
    ZU_METHOD_ROW("createAttribute",        5101, 1,   &Self::method_createAttribute,        "createAttribute(name)"),
    ZU_METHOD_ROW("createCDATASection",     5103, 1,   &Self::method_createCDATASection,     "createCDATASection(data)"),
    ZU_METHOD_ROW("createComment",          5104, 1,   &Self::method_createComment,          "createComment(data)"),
    ZU_METHOD_ROW("createDocumentFragment", 5105, 0,   &Self::method_createDocumentFragment, "createDocumentFragment()"),
    ZU_METHOD_ROW("createElement",          5106, 1,   &Self::method_createElement,          "createElement(name)"),
    ZU_METHOD_ROW("createTextNode",         5108, 1,   &Self::method_createTextNode,         "createTextNode(text)"),
    ZU_METHOD_ROW("findParentElement",      5111, 2,   &Self::method_findParentElement,      "findParentElement(node, tag[, skip])"),
    ZU_METHOD_ROW("findChildElement",       5112, 2,   &Self::method_findChildElement,       "findChildElement(node, tag[[, skip], recursively])"),
    ZU_METHOD_ROW("findPrevElement",        5113, 2,   &Self::method_findPrevElement,        "findPrevElement(node, tag[, skip])"),
    ZU_METHOD_ROW("findNextElement",        5114, 2,   &Self::method_findNextElement,        "findNextElement(node, tag[, skip])"),
    ZU_METHOD_ROW("getElementById",         5121, 1,   &Self::method_getElementById,         "getElementById(idval)"),
    ZU_METHOD_ROW("getElementsByTagName",   5122, 1,   &Self::method_getElementsByTagName,   "getElementsByTagName(name)"),
    ZU_METHOD_ROW("getElementsByTagNameNS", 5123, 2,   &Self::method_getElementsByTagNameNS, "getElementsByTagNameNS(ns, name)"),
    ZU_METHOD_ROW("getElementsByMatchedTagValue", 5124, 2, &Self::method_getElementsByMatchedTagValue, "getElementsByMatchedTagValue(name, valuePattern[, patternFlags])"),
    ZU_METHOD_ROW("getElementsByTagAttribute",    5125, 3, &Self::method_getElementsByTagAttribute,    "getElementsByTagAttribute(name, attrid, attrvalue)"),
    ZU_METHOD_ROW("getElementsByTagAttributeNS",  5126, 4, &Self::method_getElementsByTagAttributeNS,  "getElementsByTagAttributeNS(ns, name, attrid, attrvalue)"),
    ZU_METHOD_ROW("getElementsByPath",      5127, 1,   &Self::method_getElementsByPath,      "getElementsByPath(path)"),
    ZU_MAP_END};

}  // namespace

// Zu_DomNode is named as the parent of both maps, which links these tables to the members a
// document shares with other nodes.
ZU_IMPLEMENT_PROP_MAP(Zu_DomDocument, Zu_DomNode, s_docProps)
ZU_IMPLEMENT_METHOD_MAP(Zu_DomDocument, Zu_DomNode, s_docMethods)
