// Zu_DomNode: node wrappers, their lookups, navigation, names, values, source and edits; the
// node array and the named node map.
#include "dom/Zu_DomNode.h"

#include <cstring>
#include <mutex>

#include <libxml/HTMLtree.h>
#include <libxml/globals.h>
#include <libxml/tree.h>

#include "dom/Zu_DomDocument.h"
#include "foundation/Zu_HexDigit.h"
#include "foundation/Zu_Status.h"
#include "value/Zu_Variant.h"

// ---- shared helpers ----

namespace {

// The pointer belongs to s and is meant for use within one libxml2 call; it must not be stored in
// a node.
const xmlChar* X(const Zu_XString& s) { return reinterpret_cast<const xmlChar*>(s.GetDataPtr() ? s.GetDataPtr() : ""); }

// Copies a text libxml2 allocated, then frees it.
Zu_XString TakeXmlText(xmlChar* text)
{
    Zu_XString out;
    if (text) {
        out.Set(reinterpret_cast<const char*>(text), -1);
        xmlFree(text);
    }
    return out;
}

// The tree or its dictionary keeps owning the text, so it is copied and not freed, the opposite of
// TakeXmlText.
Zu_XString CopyXmlText(const xmlChar* text)
{
    Zu_XString out;
    if (text)
        out.Set(reinterpret_cast<const char*>(text), -1);
    return out;
}

// URI escapes %XX decoded in place of their three bytes, except %00, which stays as written so
// that no zero byte cuts the text.
Zu_XString UnescapeUri(const char* text, size_t length)
{
    std::vector<char, Zu_PoolAllocator<char>> out;
    // Decoding shortens the text or leaves it as long as it was, so this one reservation is
    // enough.
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        // Both digits must lie inside the text: a "%4" at the very end is copied as it stands,
        // without reading past length.
        if (text[i] == '%' && i + 2 < length) {
            const int hi = ZuHexValue(static_cast<unsigned char>(text[i + 1]));
            const int lo = ZuHexValue(static_cast<unsigned char>(text[i + 2]));
            // A negative value marks a character that is no hex digit, so "50% off" stays
            // unchanged. %41 gives 4 * 16 + 1 = 65, the letter A.
            if (hi >= 0 && lo >= 0 && (hi | lo) != 0) {
                out.push_back(char(hi * 16 + lo));
                // Skips the two digits; the loop's own step skips the percent sign. What was
                // decoded is not read again, so %2541 becomes "%41" and not "A".
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    Zu_XString result;
    // An empty vector may have a null data pointer, so the result simply stays empty.
    if (!out.empty())
        result.Set(out.data(), int(out.size()));
    return result;
}

// libxml2 marks HTML documents with a type of their own; a test for XML_DOCUMENT_NODE alone would
// miss them.
bool IsDocumentType(int type) { return type == XML_DOCUMENT_NODE || type == XML_HTML_DOCUMENT_NODE; }

// Whether node is ancestor or the node itself.
bool IsSelfOrAncestor(const xmlNode* node, const xmlNode* of)
{
    // Guards the edits against cycles: a node put below itself would make the tree a ring, and
    // walks along parent or children would not end.
    for (const xmlNode* n = of; n; n = n->parent)
        if (n == node)
            return true;
    return false;
}

// Attributes are left out although libxml2 stores their value as child nodes; those are written
// through SetNodeValue and SetTextContent.
bool CanHoldChildren(const xmlNode* node)
{
    return node->type == XML_ELEMENT_NODE || node->type == XML_DOCUMENT_FRAG_NODE ||
           IsDocumentType(node->type);
}

// A declaration of the document type: its DTD's tables hold it and free it, so unlinked or
// moved it would be freed twice, or freed as a plain node that loses part of it.
bool IsDeclaration(int type)
{
    return type == XML_ELEMENT_DECL || type == XML_ATTRIBUTE_DECL || type == XML_ENTITY_DECL;
}

// The document type or one of its declarations: neither moves, and neither is a place that
// another node takes or goes beside. (The document keeps its type by pointer as well.)
bool IsDtdPart(int type) { return type == XML_DTD_NODE || IsDeclaration(type); }

// A node that may be placed among the children of another node of its document.
bool CanBeChild(const xmlNode* node, const xmlNode* place)
{
    // place is the new parent in AppendChild and the neighbour in InsertBefore and ReplaceChild.
    // Null on either side gives false, so callers must run this test before those that read the
    // node, as they do.
    return node && place && node->doc == place->doc && !IsDocumentType(node->type) &&
           node->type != XML_ATTRIBUTE_NODE && node->type != XML_NAMESPACE_DECL &&
           place->type != XML_ATTRIBUTE_NODE && place->type != XML_NAMESPACE_DECL &&
           !IsDtdPart(node->type) && !IsDtdPart(place->type);
}

// libxml2 calls this for a node it is about to free. The wrapper may outlive the node, so its
// pointer is cleared; from then on its methods see no node and give empty results instead of
// reading freed memory.
void NodeReleased(xmlNode* node)
{
    if (node && node->_private) {
        static_cast<Zu_DomNode*>(node->_private)->ForgetNode();
        node->_private = nullptr;
    }
}

// Per thread, because libxml2 keeps its deregister callback per thread as well.
thread_local bool t_releaseInstalled = false;

// Deref looks through a variant that refers to another one. Just the type counts here, not the
// text inside.
bool IsNullOrEmptyArg(const Zu_Variant& value)
{
    const uint8_t type = value.Deref().GetType();
    return type == ZU_VT_EMPTY || type == ZU_VT_NULL;
}

}  // namespace

// The order of the tests decides which error a script sees: too few arguments first, then a
// forbidden NULL, then too many. With a NULL first argument and one argument too many, the status
// is ZU_E_ARGMISSING. Bit i of nonEmpty stands for args[i].
int32_t ZuDomCheckArgs(const Zu_Variant* args, int count, int required, int maximum,
                       unsigned nonEmpty)
{
    if (count < required)
        return ZU_E_ARGMISSING;
    for (int i = 0; i < count && i < 32; ++i)
        if ((nonEmpty >> i) & 1u && IsNullOrEmptyArg(args[i]))
            return ZU_E_ARGMISSING;
    if (count > maximum)
        return ZU_E_TOOMANYARGS;
    return 0;
}

// node is written in both cases and is null on failure. Any kind of node passes; methods that need
// one kind test it themselves.
int32_t ZuDomNodeArg(const Zu_Variant& value, Zu_DomNode*& node)
{
    Zu_Object* object = value.ToObject();
    node = object && object->IsInstanceOf(Zu_DomNode::_TypeCode()) ? static_cast<Zu_DomNode*>(object)
                                                                   : nullptr;
    return node ? 0 : ZU_E_TYPEMISMATCH;
}

// Turns a null result of the native methods into script NULL, so "not found" and "refused" reach
// the script as a value and not as an error.
void ZuDomPutNode(Zu_Variant& out, const Zu_Object* node)
{
    if (node)
        out.SetObject(node, 0);
    else
        out.SetNULL();
}

// Has to run before any libxml2 call that may free nodes, on the thread making that call. Repeated
// calls cost one flag test, so the edits simply call it each time.
void ZuDomInstallNodeRelease()
{
    if (t_releaseInstalled)
        return;
    t_releaseInstalled = true;
    xmlDeregisterNodeDefault(&NodeReleased);
    static std::once_flag once;
    // The call above covers the current thread. This one sets the default that later threads start
    // with, and once per process is enough.
    std::call_once(once, [] { xmlThrDefDeregisterNodeDefault(&NodeReleased); });
}

// ---- type identities ----

static const char s_typeNameDomNode[] = "DomNode";
static const char s_typeNameDomContentNode[] = "DomContentNode";
static const char s_typeNameDomCommentNode[] = "DomCommentNode";
static const char s_typeNameDomTextNode[] = "DomTextNode";
static const char s_typeNameDomCDATASection[] = "DomCDATASection";
static const char s_typeNameDomElement[] = "DomElement";
static const char s_typeNameDomAttribute[] = "DomAttribut";
static const char s_typeNameDomDocumentType[] = "DomDocumentType";
static const char s_typeNameDomNodeArray[] = "DomNodeArrayObject";
static const char s_typeNameDomNamedNodeMap[] = "DomNamedNodeMap";
static const char s_typeNameDomParseException[] = "DomParseException";
static const char s_typeNameDomAttributeArray[] = "DomAttributeArray";

// Each type is tied to its base class and to its name array. IsInstanceOf, on which the lookups
// below rely, works from these identities.
ZU_IMPLEMENT_TYPE_IDENTITY(Zu_DomNode, Zu_Object, s_typeNameDomNode)
ZU_IMPLEMENT_TYPE_IDENTITY(Zu_DomContentNode, Zu_DomNode, s_typeNameDomContentNode)
ZU_IMPLEMENT_TYPE_IDENTITY(Zu_DomCommentNode, Zu_DomContentNode, s_typeNameDomCommentNode)
ZU_IMPLEMENT_TYPE_IDENTITY(Zu_DomTextNode, Zu_DomContentNode, s_typeNameDomTextNode)
ZU_IMPLEMENT_TYPE_IDENTITY(Zu_DomCDATASection, Zu_DomContentNode, s_typeNameDomCDATASection)
ZU_IMPLEMENT_TYPE_IDENTITY(Zu_DomElement, Zu_DomNode, s_typeNameDomElement)
ZU_IMPLEMENT_TYPE_IDENTITY(Zu_DomAttribute, Zu_DomNode, s_typeNameDomAttribute)
ZU_IMPLEMENT_TYPE_IDENTITY(Zu_DomDocumentType, Zu_DomNode, s_typeNameDomDocumentType)
ZU_IMPLEMENT_TYPE_IDENTITY(Zu_DomNodeArrayObject, Zu_ObjectArrayObject, s_typeNameDomNodeArray)
ZU_IMPLEMENT_TYPE_IDENTITY(Zu_DomNamedNodeMap, Zu_Object, s_typeNameDomNamedNodeMap)

const char* Zu_DomParseException::_TypeName() noexcept { return s_typeNameDomParseException; }
// The type code is the address of the name array, not its text. That is why the names are static
// arrays: each has an address of its own, the same for the life of the process but not from one
// run to the next.
ZuTypeCode Zu_DomParseException::_TypeCode() noexcept
{
    return reinterpret_cast<ZuTypeCode>(s_typeNameDomParseException);
}
const char* Zu_DomAttributeArrayObject::_TypeName() noexcept { return s_typeNameDomAttributeArray; }
ZuTypeCode Zu_DomAttributeArrayObject::_TypeCode() noexcept
{
    return reinterpret_cast<ZuTypeCode>(s_typeNameDomAttributeArray);
}

// ---- binding and lookup ----

Zu_DomNode::~Zu_DomNode()
{
    // In a destructor the call could not reach a derived class anyway; the qualified name makes
    // that plain. It cuts the link from the node, which may live on in the tree.
    Zu_DomNode::OnDestroy();
    SetParentObject(nullptr);
}

// Ties wrapper and node together in both directions: m_node leads to the node and _private back to
// the wrapper, where Lookup finds it. The owner is found through the document's own _private and
// stays null if the document has no wrapper of the right class.
void Zu_DomNode::Set(xmlNode* node)
{
    m_node = node;
    m_owner = nullptr;
    if (!node)
        return;
    node->_private = this;
    if (node->doc && node->doc->_private) {
        auto* owner = static_cast<Zu_DomNode*>(node->doc->_private);
        if (owner->IsInstanceOf(Zu_DomDocument::_TypeCode()))
            m_owner = static_cast<Zu_DomDocument*>(owner);
    }
}

// Clears the wrapper's side alone; NodeReleased, which calls it, clears _private.
void Zu_DomNode::ForgetNode() noexcept
{
    m_node = nullptr;
    m_owner = nullptr;
}

void Zu_DomNode::OnDestroy()
{
    // Also without an owner: a node must never point at a wrapper that is gone.
    if (m_node && m_node->_private == this)
        m_node->_private = nullptr;
    m_node = nullptr;
    m_owner = nullptr;
}

namespace {

// The wrapper of node when it is of the class code; made by the document wrapper when the
// node has none.
Zu_DomNode* Lookup(xmlNode* node, ZuTypeCode code)
{
    // A node has one wrapper at a time, so two lookups of the same node give the same object while
    // that wrapper lives. Null comes back for no node, for a wrapper of another class and for a
    // document that has no wrapper to make one.
    if (!node)
        return nullptr;
    if (node->_private) {
        // _private is a void pointer that Set filled with a Zu_DomNode*, so it must be cast back
        // to exactly that type before any downcast.
        auto* wrapper = static_cast<Zu_DomNode*>(node->_private);
        return wrapper->IsInstanceOf(code) ? wrapper : nullptr;
    }
    // A node without a wrapped document cannot get a wrapper, since the document's wrapper is what
    // creates them.
    if (!node->doc || !node->doc->_private)
        return nullptr;
    auto* owner = static_cast<Zu_DomNode*>(node->doc->_private);
    if (!owner->IsInstanceOf(Zu_DomDocument::_TypeCode()))
        return nullptr;
    return static_cast<Zu_DomDocument*>(owner)->CreateDomNodeObject(node);
}

template <class T>
T* TypedLookup(xmlNode* node)
{
    // Asks for any node class first and tests for T afterwards, so the class test covers a wrapper
    // that was created just now as well as one that existed.
    Zu_DomNode* found = Lookup(node, Zu_DomNode::_TypeCode());
    return found && found->IsInstanceOf(T::_TypeCode()) ? static_cast<T*>(found) : nullptr;
}

}  // namespace

Zu_DomNode* Zu_DomNode::FromXmlNode(xmlNode* node) { return Lookup(node, _TypeCode()); }

// This and the typed lookups below give null for a node of another kind, so callers can pass a
// node without testing its type first.
Zu_DomCommentNode* Zu_DomCommentNode::FromXmlComment(xmlNode* node)
{
    return TypedLookup<Zu_DomCommentNode>(node);
}
Zu_DomTextNode* Zu_DomTextNode::FromXmlTextNode(xmlNode* node)
{
    return TypedLookup<Zu_DomTextNode>(node);
}
Zu_DomCDATASection* Zu_DomCDATASection::FromXmlCDATANode(xmlNode* node)
{
    return TypedLookup<Zu_DomCDATASection>(node);
}
Zu_DomElement* Zu_DomElement::FromXmlElement(xmlNode* node)
{
    return TypedLookup<Zu_DomElement>(node);
}
Zu_DomAttribute* Zu_DomAttribute::FromXmlAttribute(xmlAttr* attr)
{
    // xmlAttr begins with the same fields as xmlNode, up to and including doc, which are the ones
    // the lookup reads.
    return TypedLookup<Zu_DomAttribute>(reinterpret_cast<xmlNode*>(attr));
}
Zu_DomDocumentType* Zu_DomDocumentType::FromXmlDtd(xmlDtd* dtd)
{
    return TypedLookup<Zu_DomDocumentType>(reinterpret_cast<xmlNode*>(dtd));
}

// The same shared leading fields let the base class bind an attribute or a DTD.
void Zu_DomAttribute::Set(xmlAttr* attr) { Zu_DomNode::Set(reinterpret_cast<xmlNode*>(attr)); }
void Zu_DomDocumentType::Set(xmlDtd* dtd) { Zu_DomNode::Set(reinterpret_cast<xmlNode*>(dtd)); }

// ---- navigation, names and values ----

Zu_DomNode* Zu_DomNode::GetParent() const { return m_node ? FromXmlNode(m_node->parent) : nullptr; }
// Wrappers are made on demand during navigation, so walking a tree creates them step by step. A
// missing neighbour is null and passes through the lookup as null.
Zu_DomNode* Zu_DomNode::GetFirstChild() const { return m_node ? FromXmlNode(m_node->children) : nullptr; }
Zu_DomNode* Zu_DomNode::GetLastChild() const
{
    return m_node && m_node->children ? FromXmlNode(xmlGetLastChild(m_node)) : nullptr;
}
Zu_DomNode* Zu_DomNode::GetNextSibling() const { return m_node ? FromXmlNode(m_node->next) : nullptr; }
Zu_DomNode* Zu_DomNode::GetPrevSibling() const { return m_node ? FromXmlNode(m_node->prev) : nullptr; }
// A libxml2 document has itself as its doc, so calling this on a document gives that document, not
// null.
Zu_DomNode* Zu_DomNode::GetOwnerDocument() const
{
    return m_node ? FromXmlNode(reinterpret_cast<xmlNode*>(m_node->doc)) : nullptr;
}

// Appends to the array and goes one level deep. A namespace declaration is refused because its
// struct has no children field.
void Zu_DomNode::GetChildNodeList(xmlNode* node, Zu_DomNodeArrayObject* array)
{
    if (!node || !array || node->type == XML_NAMESPACE_DECL)
        return;
    for (xmlNode* child = node->children; child; child = child->next)
        array->Add(FromXmlNode(child));
}

// The array is a snapshot: later edits of the tree do not change it, which lets a caller remove
// children while going through it. A leaf or a lost node gives an empty array.
Zu_DomNodeArrayObject* Zu_DomNode::GetChilds() const
{
    Zu_DomNodeArrayObject* array = new Zu_DomNodeArrayObject();
    if (array)
        GetChildNodeList(m_node, array);
    return array;
}

// Scripts compare these texts, so spelling counts: "#Comment" has a capital C and "#document
// fragment" a space. Elements and attributes fall to the default and give their local name,
// without prefix.
Zu_XString Zu_DomNode::GetNodeName() const
{
    if (!m_node)
        return Zu_XString();
    switch (m_node->type) {
    case XML_TEXT_NODE: return Zu_XString("#text");
    case XML_CDATA_SECTION_NODE: return Zu_XString("#cdata-section");
    case XML_COMMENT_NODE: return Zu_XString("#Comment");
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE: return Zu_XString("#document");
    case XML_DOCUMENT_FRAG_NODE: return Zu_XString("#document fragment");
    default: return CopyXmlText(m_node->name);
    }
}

// Elements, documents and fragments have no value and give an empty string; their text comes from
// GetTextContent.
Zu_XString Zu_DomNode::GetNodeValue() const
{
    if (!m_node)
        return Zu_XString();
    switch (m_node->type) {
    case XML_ATTRIBUTE_NODE:
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_PI_NODE:
    case XML_COMMENT_NODE: return TakeXmlText(xmlNodeGetContent(m_node));
    default: return Zu_XString();
    }
}

// The text is taken literally: for text-like nodes libxml2 stores it as given, so "a & b" needs no
// escaping, unlike in SetTextContent. Types without a value are left as they are.
void Zu_DomNode::SetNodeValue(const Zu_XString& text)
{
    if (!m_node)
        return;
    ZuDomInstallNodeRelease();
    switch (m_node->type) {
    case XML_ATTRIBUTE_NODE:
        // An empty value has no text node: the first text written gets one, else it is lost.
        if (m_node->children) {
            // The value of an attribute lives in a child text node, so that node is written and
            // not the attribute itself.
            xmlNodeSetContent(m_node->children, X(text));
        } else if (!text.IsEmpty()) {
            // Writing an empty text to an empty attribute needs no node, so nothing is done. If
            // the allocation fails the attribute stays empty.
            if (xmlNode* value = xmlNewDocText(m_node->doc, X(text)))
                xmlAddChild(m_node, value);
        }
        break;
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_PI_NODE:
    case XML_COMMENT_NODE: xmlNodeSetContent(m_node, X(text)); break;
    default: break;
    }
}

// HTML documents report the same number as XML ones, 9 instead of libxml2's 13. A lost node gives
// 0, which is no node type.
int Zu_DomNode::GetNodeType() const
{
    if (!m_node)
        return 0;
    return m_node->type == XML_HTML_DOCUMENT_NODE ? XML_DOCUMENT_NODE : int(m_node->type);
}

// The path is an XPath with positions where they are needed, such as /list/item[2]. It describes
// the place at this moment and goes stale when siblings are added or removed.
Zu_XString Zu_DomNode::GetNodePath() const
{
    return m_node ? TakeXmlText(xmlGetNodePath(m_node)) : Zu_XString();
}

// Joins the text of the whole subtree without markup: for <p>a<b>c</b></p> it gives "ac".
Zu_XString Zu_DomNode::GetTextContent() const
{
    return m_node ? TakeXmlText(xmlNodeGetContent(m_node)) : Zu_XString();
}

void Zu_DomNode::SetTextContent(const Zu_XString& text)
{
    // libxml2 would free the children of the document type, and an entity reference's child,
    // the entity's declaration, which their DTD frees again.
    if (!m_node || IsDocumentType(m_node->type) || IsDtdPart(m_node->type) ||
        m_node->type == XML_ENTITY_REF_NODE)
        return;
    // The old children of an element are freed by the call below, and scripts may hold wrappers of
    // them.
    ZuDomInstallNodeRelease();
    // For elements, attributes and fragments libxml2 reads the text as markup with entity
    // references; the text is plain, so its special characters are escaped first.
    const bool markup = m_node->type == XML_ELEMENT_NODE || m_node->type == XML_ATTRIBUTE_NODE ||
                        m_node->type == XML_DOCUMENT_FRAG_NODE;
    // For example "a<b & c" is passed as "a&lt;b &amp; c" and read back into the original text.
    // Unescaped, the ampersand would be taken as the start of an entity reference.
    xmlChar* escaped = markup ? xmlEncodeSpecialChars(m_node->doc, X(text)) : nullptr;
    xmlNodeSetContent(m_node, escaped ? escaped : X(text));
    // libxml2 has made its own copy of the content by now, so the escaped text is still ours to
    // free.
    if (escaped)
        xmlFree(escaped);
}

// Dumps the node with its own tags, then decodes the URI escapes and passes the text through
// DecodeXml. The result is meant for reading and can differ from the serialized form.
Zu_XString Zu_DomNode::GetNodeSource() const
{
    if (!m_node || !m_node->doc)
        return Zu_XString();
    xmlBuffer* buffer = xmlBufferCreate();
    if (!buffer)
        return Zu_XString();
    // The two serializers differ: an empty br element is written as <br> for HTML and as <br/> for
    // XML.
    if (m_node->doc->type == XML_HTML_DOCUMENT_NODE)
        htmlNodeDump(buffer, m_node->doc, m_node);
    else
        xmlNodeDump(buffer, m_node->doc, m_node, 0, 1);
    // The content belongs to the buffer, so the text has to be built from it before xmlBufferFree.
    const char* content = reinterpret_cast<const char*>(xmlBufferContent(buffer));
    Zu_XString text = UnescapeUri(content ? content : "", size_t(xmlBufferLength(buffer)));
    xmlBufferFree(buffer);
    return text.DecodeXml();
}

// The inner source: the children's sources joined, without the node's own tags. For
// <p>a<b>c</b></p> that is "a<b>c</b>", where GetNodeSource gives the p as well. For a document
// the two are the same.
Zu_XString Zu_DomNode::GetSourceContent() const
{
    if (!m_node || !m_node->doc)
        return Zu_XString();
    if (IsDocumentType(m_node->type))
        return GetNodeSource();
    Zu_XString out;
    for (xmlNode* child = m_node->children; child; child = child->next)
        if (Zu_DomNode* wrapper = FromXmlNode(child))
            out += wrapper->GetNodeSource();
    return out;
}

namespace {

// Elements and attributes keep ns at the same offset. In a document or a DTD those bytes are
// another field, so reading ns there would give a wild pointer.
bool HasNamespaceField(const xmlNode* node)
{
    return node && (node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE);
}

}  // namespace

Zu_XString Zu_DomNode::GetNamespaceURI() const
{
    return HasNamespaceField(m_node) && m_node->ns ? CopyXmlText(m_node->ns->href) : Zu_XString();
}

// A default namespace has no prefix, so an empty result does not mean that the node has no
// namespace; GetNamespaceURI tells.
Zu_XString Zu_DomNode::GetNamespacePrefix() const
{
    return HasNamespaceField(m_node) && m_node->ns ? CopyXmlText(m_node->ns->prefix) : Zu_XString();
}

// Switches the node to a declaration already in scope and does not create one. For a URI that
// nobody declares above the node, nothing changes.
void Zu_DomNode::SetNamespaceURI(const Zu_XString& uri)
{
    if (!HasNamespaceField(m_node) || !m_node->doc)
        return;
    if (xmlNs* ns = xmlSearchNsByHref(m_node->doc, m_node, X(uri)))
        xmlSetNs(m_node, ns);
}

// Prefix and URI come from the same xmlNs, so choosing another prefix also gives the node the URI
// declared for it. An unknown prefix changes nothing.
void Zu_DomNode::SetNamespacePrefix(const Zu_XString& prefix)
{
    if (!HasNamespaceField(m_node) || !m_node->doc)
        return;
    if (xmlNs* ns = xmlSearchNs(m_node->doc, m_node, X(prefix)))
        xmlSetNs(m_node, ns);
}

// Looks from this node up through its ancestors, and the nearest declaration of the prefix wins.
// Nothing found gives an empty string.
Zu_XString Zu_DomNode::LookupNamespaceURI(const Zu_XString& prefix) const
{
    if (!HasNamespaceField(m_node) || !m_node->doc || prefix.IsEmpty())
        return Zu_XString();
    xmlNs* ns = xmlSearchNs(m_node->doc, m_node, X(prefix));
    return ns ? CopyXmlText(ns->href) : Zu_XString();
}

// An empty result has two meanings: the URI is not declared, or it is the default namespace, which
// has no prefix.
Zu_XString Zu_DomNode::LookupPrefix(const Zu_XString& uri) const
{
    if (!HasNamespaceField(m_node) || !m_node->doc || uri.IsEmpty())
        return Zu_XString();
    xmlNs* ns = xmlSearchNsByHref(m_node->doc, m_node, X(uri));
    return ns ? CopyXmlText(ns->prefix) : Zu_XString();
}

int32_t Zu_DomNode::GetLineNumber() const { return m_node ? int32_t(xmlGetLineNo(m_node)) : -1; }

// Namespace declarations are kept apart from properties, so an element with nothing but an xmlns
// counts as having no attributes.
int Zu_DomNode::HasAttributes() const
{
    return m_node && m_node->type == XML_ELEMENT_NODE && m_node->properties ? 1 : 0;
}

// True also for an attribute with a value, because libxml2 keeps the value as a child text node.
int Zu_DomNode::HasChildNodes() const
{
    return m_node && m_node->type != XML_NAMESPACE_DECL && m_node->children ? 1 : 0;
}

// ---- edits ----

Zu_DomNode* Zu_DomNode::AppendChild(Zu_DomNode* child)
{
    xmlNode* node = child ? child->m_node : nullptr;
    // CanBeChild comes before the last two tests because it also rules out a null node. Moving a
    // node into its own subtree is refused here too.
    if (!m_node || !CanBeChild(node, m_node) || !CanHoldChildren(m_node) ||
        IsSelfOrAncestor(node, m_node))
        return nullptr;
    ZuDomInstallNodeRelease();
    // Takes the node out of its former place first, so that two child lists cannot both hold it.
    xmlUnlinkNode(node);
    xmlNode* added = xmlAddChild(m_node, node);
    // If the last child is a text node, libxml2 appends a new text to it, frees the given node and
    // returns the old one. The hook has then emptied child's wrapper, so null is returned although
    // the text is now in the tree.
    return added == node ? child : nullptr;
}

// The place comes from refNode: the new node goes into the list where refNode stands. A null
// refNode is refused; to add at the end, use AppendChild.
Zu_DomNode* Zu_DomNode::InsertBefore(Zu_DomNode* newNode, Zu_DomNode* refNode)
{
    xmlNode* node = newNode ? newNode->m_node : nullptr;
    xmlNode* ref = refNode ? refNode->m_node : nullptr;
    // node equal to ref is caught by the ancestor test, which starts at ref itself. A ref without
    // a parent is allowed, hence the test of ref->parent before its type.
    if (!m_node || !ref || !CanBeChild(node, ref) || IsSelfOrAncestor(node, ref) ||
        (ref->parent && !CanHoldChildren(ref->parent)))
        return nullptr;
    ZuDomInstallNodeRelease();
    // libxml2 unlinks node from its old place itself. A text set beside another text is merged
    // into it and freed, so the wrapper returned can be that of the neighbour and not newNode.
    return FromXmlNode(xmlAddPrevSibling(ref, node));
}

// Returns the old node, unlinked but not freed, so it can be inserted elsewhere. If it has no
// parent there is no place to take, and libxml2 gives null.
Zu_DomNode* Zu_DomNode::ReplaceChild(Zu_DomNode* newNode, Zu_DomNode* oldNode)
{
    xmlNode* node = newNode ? newNode->m_node : nullptr;
    xmlNode* old = oldNode ? oldNode->m_node : nullptr;
    if (!m_node || !old || !CanBeChild(node, old) || IsSelfOrAncestor(node, old))
        return nullptr;
    ZuDomInstallNodeRelease();
    return FromXmlNode(xmlReplaceNode(old, node));
}

// Unlinks without freeing, so the node can be added again later. It is returned even when its type
// is refused and it stays where it is. RemoveAttributeNode uses this for attributes too.
Zu_DomNode* Zu_DomNode::RemoveChild(Zu_DomNode* node)
{
    if (!m_node || !node)
        return nullptr;
    // The document type itself may be unlinked, since libxml2 then also clears the document's
    // pointer to it. Its declarations may not, as the DTD's tables hold them.
    if (node->m_node && !IsDocumentType(node->m_node->type) && !IsDeclaration(node->m_node->type))
        xmlUnlinkNode(node->m_node);
    return node;
}

// The copy belongs to the same document but has no parent; it shows up in the tree when it is
// inserted.
Zu_DomNode* Zu_DomNode::CloneNode(int deep)
{
    if (!m_node || !m_node->doc || IsDocumentType(m_node->type) ||
        m_node->type == XML_NAMESPACE_DECL)
        return nullptr;
    // Mode 1 copies the whole subtree, mode 2 the node with its attributes and namespaces. A
    // shallow clone of <a x="1"><b/></a> is therefore <a x="1"/>.
    xmlNode* copy = xmlDocCopyNode(m_node, m_node->doc, deep ? 1 : 2);
    if (!copy)
        return nullptr;
    Zu_DomNode* wrapper = FromXmlNode(copy);
    if (!wrapper)
        xmlFreeNode(copy);  // no wrapper to free it with the document
    return wrapper;
}

// ---- script members ----

int32_t Zu_DomNode::get_childNodes(Zu_Variant& out)
{
    // Each read builds a new array, so a loop should keep it in a variable and not read childNodes
    // again for each item.
    ZuDomPutNode(out, GetChilds());
    return 0;
}
int32_t Zu_DomNode::get_firstChild(Zu_Variant& out)
{
    ZuDomPutNode(out, GetFirstChild());
    return 0;
}
int32_t Zu_DomNode::get_lastChild(Zu_Variant& out)
{
    ZuDomPutNode(out, GetLastChild());
    return 0;
}
int32_t Zu_DomNode::get_namespaceURI(Zu_Variant& out)
{
    out.Set(GetNamespaceURI());
    return 0;
}
// The status is 0 even when the URI is not in scope and the node stays as it was.
int32_t Zu_DomNode::set_namespaceURI(const Zu_Variant& value)
{
    SetNamespaceURI(value.GetString());
    return 0;
}
int32_t Zu_DomNode::get_nextSibling(Zu_Variant& out)
{
    ZuDomPutNode(out, GetNextSibling());
    return 0;
}
int32_t Zu_DomNode::get_nodeName(Zu_Variant& out)
{
    out.Set(GetNodeName());
    return 0;
}
int32_t Zu_DomNode::get_nodePath(Zu_Variant& out)
{
    out.Set(GetNodePath());
    return 0;
}
int32_t Zu_DomNode::get_nodeType(Zu_Variant& out)
{
    out.Set(int32_t(GetNodeType()));
    return 0;
}
int32_t Zu_DomNode::get_nodeValue(Zu_Variant& out)
{
    out.Set(GetNodeValue());
    return 0;
}
int32_t Zu_DomNode::set_nodeValue(const Zu_Variant& value)
{
    SetNodeValue(value.GetString());
    return 0;
}
// For the document node this is the document itself, as in GetOwnerDocument.
int32_t Zu_DomNode::get_ownerDocument(Zu_Variant& out)
{
    ZuDomPutNode(out, GetOwnerDocument());
    return 0;
}
int32_t Zu_DomNode::get_parentNode(Zu_Variant& out)
{
    ZuDomPutNode(out, GetParent());
    return 0;
}
int32_t Zu_DomNode::get_prefix(Zu_Variant& out)
{
    out.Set(GetNamespacePrefix());
    return 0;
}
// A new prefix can change namespaceURI as well, since both are read from one declaration.
int32_t Zu_DomNode::set_prefix(const Zu_Variant& value)
{
    SetNamespacePrefix(value.GetString());
    return 0;
}
int32_t Zu_DomNode::get_previousSibling(Zu_Variant& out)
{
    ZuDomPutNode(out, GetPrevSibling());
    return 0;
}
int32_t Zu_DomNode::get_textContent(Zu_Variant& out)
{
    out.Set(GetTextContent());
    return 0;
}
int32_t Zu_DomNode::set_textContent(const Zu_Variant& value)
{
    SetTextContent(value.GetString());
    return 0;
}
// The inner markup; source below also includes the node's own tags.
int32_t Zu_DomNode::get_sourceContent(Zu_Variant& out)
{
    out.Set(GetSourceContent());
    return 0;
}
int32_t Zu_DomNode::get_source(Zu_Variant& out)
{
    out.Set(GetNodeSource());
    return 0;
}

namespace {

// The argument rule with node arguments: nodeArgs bits name the arguments that must be nodes.
int32_t NodeArgs(const Zu_Variant* args, int count, int n, unsigned nodeArgs, Zu_DomNode** nodes)
{
    // Bits 0 to n-1 are set, so no argument may be NULL: for n = 2 the mask is (1 << 2) - 1 = 3.
    int32_t st = ZuDomCheckArgs(args, count, n, n, (1u << n) - 1);
    // Stops at the first argument that is no node. nodes needs room for n entries, and those
    // without a bit in nodeArgs are left as the caller set them.
    for (int i = 0; st == 0 && i < n; ++i)
        if ((nodeArgs >> i) & 1u)
            st = ZuDomNodeArg(args[i], nodes[i]);
    return st;
}

}  // namespace

// A refused move gives NULL with status 0. An error status means that the argument itself was
// missing or no node.
int32_t Zu_DomNode::method_appendChild(const Zu_Variant* args, int count, Zu_Variant& result)
{
    Zu_DomNode* nodes[1] = {};
    if (int32_t st = NodeArgs(args, count, 1, 1, nodes))
        return st;
    ZuDomPutNode(result, AppendChild(nodes[0]));
    return 0;
}

// The argument is required: there is no default for deep or shallow.
int32_t Zu_DomNode::method_cloneNode(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (int32_t st = ZuDomCheckArgs(args, count, 1, 1, 1))
        return st;
    ZuDomPutNode(result, CloneNode(args[0].Deref().ToBoolean()));
    return 0;
}

// With a maximum of 0, an argument passed by mistake gives ZU_E_TOOMANYARGS.
int32_t Zu_DomNode::method_hasAttributes(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (int32_t st = ZuDomCheckArgs(args, count, 0, 0, 0))
        return st;
    result.SetBoolean(HasAttributes());
    return 0;
}

int32_t Zu_DomNode::method_hasChildNodes(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (int32_t st = ZuDomCheckArgs(args, count, 0, 0, 0))
        return st;
    result.SetBoolean(HasChildNodes());
    return 0;
}

// nodeArgs 3 marks both arguments as nodes, the new one first. NULL as the reference is an error
// here and does not mean "at the end".
int32_t Zu_DomNode::method_insertBefore(const Zu_Variant* args, int count, Zu_Variant& result)
{
    Zu_DomNode* nodes[2] = {};
    if (int32_t st = NodeArgs(args, count, 2, 3, nodes))
        return st;
    ZuDomPutNode(result, InsertBefore(nodes[0], nodes[1]));
    return 0;
}

int32_t Zu_DomNode::method_lookupNamespaceURI(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (int32_t st = ZuDomCheckArgs(args, count, 1, 1, 1))
        return st;
    result.Set(LookupNamespaceURI(args[0].GetString()));
    return 0;
}

int32_t Zu_DomNode::method_lookupPrefix(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (int32_t st = ZuDomCheckArgs(args, count, 1, 1, 1))
        return st;
    result.Set(LookupPrefix(args[0].GetString()));
    return 0;
}

int32_t Zu_DomNode::method_removeChild(const Zu_Variant* args, int count, Zu_Variant& result)
{
    Zu_DomNode* nodes[1] = {};
    if (int32_t st = NodeArgs(args, count, 1, 1, nodes))
        return st;
    ZuDomPutNode(result, RemoveChild(nodes[0]));
    return 0;
}

// On success the result is the node that was replaced, not the new one.
int32_t Zu_DomNode::method_replaceChild(const Zu_Variant* args, int count, Zu_Variant& result)
{
    Zu_DomNode* nodes[2] = {};
    if (int32_t st = NodeArgs(args, count, 2, 3, nodes))
        return st;
    ZuDomPutNode(result, ReplaceChild(nodes[0], nodes[1]));
    return 0;
}

namespace {

using Self = Zu_DomNode;

// The four writable rows, with flags 0 and a setter, are namespaceURI, nodeValue, prefix and
// textContent. Flag and setter must change together.
const _MAP_OBJPROP_INFO s_nodeProps[] = {
    //              name               id   flags             getter                      setter                   type        kind default
    ZU_PROP_ROW_EX("childNodes",      501, ZU_PROP_READONLY, &Self::get_childNodes,      nullptr,                 "NodeList", 0, nullptr),
    ZU_PROP_ROW_EX("firstChild",      502, ZU_PROP_READONLY, &Self::get_firstChild,      nullptr,                 "Node",     0, nullptr),
    ZU_PROP_ROW_EX("lastChild",       503, ZU_PROP_READONLY, &Self::get_lastChild,       nullptr,                 "Node",     0, nullptr),
    ZU_PROP_ROW_EX("namespaceURI",    504, 0,                &Self::get_namespaceURI,    &Self::set_namespaceURI, "String",   0, nullptr),
    ZU_PROP_ROW_EX("nextSibling",     505, ZU_PROP_READONLY, &Self::get_nextSibling,     nullptr,                 "Node",     0, nullptr),
    ZU_PROP_ROW_EX("nodeName",        506, ZU_PROP_READONLY, &Self::get_nodeName,        nullptr,                 "String",   0, nullptr),
    ZU_PROP_ROW_EX("nodePath",        507, ZU_PROP_READONLY, &Self::get_nodePath,        nullptr,                 "String",   0, nullptr),
    ZU_PROP_ROW_EX("nodeType",        508, ZU_PROP_READONLY, &Self::get_nodeType,        nullptr,                 "Number",   0, nullptr),
    ZU_PROP_ROW_EX("nodeValue",       509, 0,                &Self::get_nodeValue,       &Self::set_nodeValue,    "String",   0, nullptr),
    ZU_PROP_ROW_EX("ownerDocument",   510, ZU_PROP_READONLY, &Self::get_ownerDocument,   nullptr,                 "Document", 0, nullptr),
    ZU_PROP_ROW_EX("parentNode",      511, ZU_PROP_READONLY, &Self::get_parentNode,      nullptr,                 "Node",     0, nullptr),
    ZU_PROP_ROW_EX("prefix",          512, 0,                &Self::get_prefix,          &Self::set_prefix,       "String",   0, nullptr),
    ZU_PROP_ROW_EX("previousSibling", 513, ZU_PROP_READONLY, &Self::get_previousSibling, nullptr,                 "Node",     0, nullptr),
    ZU_PROP_ROW_EX("textContent",     514, 0,                &Self::get_textContent,     &Self::set_textContent,  "String",   0, nullptr),
    ZU_PROP_ROW_EX("sourceContent",   515, ZU_PROP_READONLY, &Self::get_sourceContent,   nullptr,                 "String",   0, nullptr),
    ZU_PROP_ROW_EX("source",          516, ZU_PROP_READONLY, &Self::get_source,          nullptr,                 "String",   0, nullptr),
    ZU_MAP_END};

// argc must match the count that the handler checks: hasAttributes and hasChildNodes take none,
// insertBefore and replaceChild take two.
const _MAP_OBJMETHOD_INFO s_nodeMethods[] = {
    //             name                  id    argc handler                          usage
    ZU_METHOD_ROW("appendChild",        5001, 1,   &Self::method_appendChild,        "appendChild(newNode)"),
    ZU_METHOD_ROW("cloneNode",          5002, 1,   &Self::method_cloneNode,          "cloneNode(include_all)"),
    ZU_METHOD_ROW("hasAttributes",      5003, 0,   &Self::method_hasAttributes,      "hasAttributes()"),
    ZU_METHOD_ROW("hasChildNodes",      5004, 0,   &Self::method_hasChildNodes,      "hasChildNodes()"),
    ZU_METHOD_ROW("insertBefore",       5005, 2,   &Self::method_insertBefore,       "insertBefore(newChild,refChild)"),
    ZU_METHOD_ROW("lookupNamespaceURI", 5006, 1,   &Self::method_lookupNamespaceURI, "lookupNamespaceURI(prefix)"),
    ZU_METHOD_ROW("lookupPrefix",       5007, 1,   &Self::method_lookupPrefix,       "lookupPrefix(URI)"),
    ZU_METHOD_ROW("removeChild",        5008, 1,   &Self::method_removeChild,        "removeChild(node)"),
    ZU_METHOD_ROW("replaceChild",       5009, 2,   &Self::method_replaceChild,       "replaceChild(newNode,oldNode)"),
    ZU_MAP_END};

}  // namespace

ZU_IMPLEMENT_PROP_MAP(Zu_DomNode, Zu_Object, s_nodeProps)
ZU_IMPLEMENT_METHOD_MAP(Zu_DomNode, Zu_Object, s_nodeMethods)

// ---- node arrays ----

const char* Zu_DomNodeArrayObject::GetItemTypeName() const { return s_typeNameDomNode; }

// Creates the array object with the first node, so an array that received none has a null pointer;
// getElementsByPath relies on that. Gives -1 if no array could be made, else the result of the
// array's own Add.
int32_t Zu_DomNodeArray::Add(Zu_DomNode* node)
{
    if (m_array.IsNull()) {
        Zu_DomNodeArrayObject* array = new Zu_DomNodeArrayObject();
        if (!array)
            return -1;
        m_array.Assign(array);
    }
    return GetPtr()->Add(node);
}

// ---- named node map ----

Zu_DomNamedNodeMap::~Zu_DomNamedNodeMap()
{
    Zu_DomNamedNodeMap::OnDestroy();
    SetParentObject(nullptr);
}

void Zu_DomNamedNodeMap::OnDestroy()
{
    decltype(m_entries) entries;
    // Releasing a node may run code that comes back to this map; it then finds it empty and not
    // half released. The entries go when the local leaves scope, after m_removed.
    entries.swap(m_entries);  // released after the map is empty
    m_removed.Release();
}

namespace {

// Byte order, so case counts; on an equal start the shorter name comes first: "id" against "ids"
// gives 2 - 3 = -1. With n = 0 memcmp is skipped, as an empty string may have no data pointer.
int CompareNames(const Zu_XString& a, const Zu_XString& b)
{
    const int la = a.GetLength();
    const int lb = b.GetLength();
    const int n = la < lb ? la : lb;
    const int c = n ? std::memcmp(a.GetDataPtr(), b.GetDataPtr(), size_t(n)) : 0;
    return c ? c : la - lb;
}

}  // namespace

// Binary search for the first entry not less than name; it needs m_entries sorted by CompareNames.
// The returned position is the match or the place to insert. With class, id, style, "id" gives 1
// and found; "href" gives 1 and not found, so it would go before id.
size_t Zu_DomNamedNodeMap::Find(const Zu_XString& name, bool& found) const noexcept
{
    size_t lo = 0;
    size_t hi = m_entries.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (CompareNames(m_entries[mid].first, name) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    found = lo < m_entries.size() && CompareNames(m_entries[lo].first, name) == 0;
    return lo;
}

// The index follows the sorted names, not the order of the attributes in the source. Inserting or
// removing an entry shifts the indexes after it.
Zu_DomNode* Zu_DomNamedNodeMap::GetItem(int32_t index) const noexcept
{
    if (index < 0 || index >= GetSize())
        return nullptr;
    // The map keeps its reference; the caller gets a plain pointer.
    return static_cast<Zu_DomNode*>(m_entries[size_t(index)].second.GetPtr());
}

Zu_DomNode* Zu_DomNamedNodeMap::GetNamedItem(const Zu_XString& name) const noexcept
{
    if (name.IsEmpty() || m_entries.empty())
        return nullptr;
    bool found = false;
    const size_t at = Find(name, found);
    return found ? static_cast<Zu_DomNode*>(m_entries[at].second.GetPtr()) : nullptr;
}

// Files the node under the given name, which need not be the node's own. Just the map changes: no
// element gets the attribute by this.
Zu_DomNode* Zu_DomNamedNodeMap::SetNamedItem(const Zu_XString& name, Zu_DomNode* node)
{
    if (name.IsEmpty() || !node)
        return nullptr;
    bool found = false;
    const size_t at = Find(name, found);
    // Replacing in place keeps names unique, and inserting at the position from Find keeps the
    // order that its binary search needs.
    if (found)
        m_entries[at].second.Assign(node);
    else
        m_entries.insert(m_entries.begin() + ptrdiff_t(at), Entry(name, Zu_ObjectPtr(node)));
    return node;
}

// The returned pointer stays valid because m_removed holds the node, until the next removal or
// OnDestroy. The node itself is not taken out of its element.
Zu_DomNode* Zu_DomNamedNodeMap::RemoveNamedItem(const Zu_XString& name)
{
    if (name.IsEmpty() || m_entries.empty())
        return nullptr;
    bool found = false;
    const size_t at = Find(name, found);
    if (!found)
        return nullptr;
    // Takes a reference of its own before the erase, which drops the entry's reference and might
    // otherwise destroy the node.
    Zu_ObjectPtr removed(m_entries[at].second);
    m_entries.erase(m_entries.begin() + ptrdiff_t(at));
    m_removed.Assign(removed);
    return static_cast<Zu_DomNode*>(m_removed.GetPtr());
}

int32_t Zu_DomNamedNodeMap::get_length(Zu_Variant& out)
{
    out.Set(GetSize());
    return 0;
}

// An index out of range gives NULL and no error, so a script can count up until it meets NULL.
int32_t Zu_DomNamedNodeMap::method_get_item(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (int32_t st = ZuDomCheckArgs(args, count, 1, 1, 1))
        return st;
    ZuDomPutNode(result, GetItem(args[0].Deref().ToInt32()));
    return 0;
}

int32_t Zu_DomNamedNodeMap::method_getNamedItem(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (int32_t st = ZuDomCheckArgs(args, count, 1, 1, 1))
        return st;
    ZuDomPutNode(result, GetNamedItem(args[0].GetString()));
    return 0;
}

// The node is the second argument, so args[1] is read, after the count check. Mask 3 forbids NULL
// for both name and node.
int32_t Zu_DomNamedNodeMap::method_setNamedItem(const Zu_Variant* args, int count, Zu_Variant& result)
{
    Zu_DomNode* node = nullptr;
    int32_t st = ZuDomCheckArgs(args, count, 2, 2, 3);
    if (st == 0)
        st = ZuDomNodeArg(args[1], node);
    if (st)
        return st;
    ZuDomPutNode(result, SetNamedItem(args[0].GetString(), node));
    return 0;
}

// NULL means that the name was not in the map; otherwise the result is the node just removed.
int32_t Zu_DomNamedNodeMap::method_removeNamedItem(const Zu_Variant* args, int count,
                                                   Zu_Variant& result)
{
    if (int32_t st = ZuDomCheckArgs(args, count, 1, 1, 1))
        return st;
    ZuDomPutNode(result, RemoveNamedItem(args[0].GetString()));
    return 0;
}

namespace {

using Map = Zu_DomNamedNodeMap;

const _MAP_OBJPROP_INFO s_mapProps[] = {
    ZU_PROP_ROW_EX("length", 521, ZU_PROP_READONLY, &Map::get_length, nullptr, "Number", 0, nullptr),
    ZU_MAP_END};

// Items are reached through get_item(index) or by name. Each argc equals the count that its
// handler requires.
const _MAP_OBJMETHOD_INFO s_mapMethods[] = {
    //             name               id    argc handler                       usage
    ZU_METHOD_ROW("get_item",        5201, 1,   &Map::method_get_item,        "get_item(index)"),
    ZU_METHOD_ROW("getNamedItem",    5202, 1,   &Map::method_getNamedItem,    "getNamedItem(nodeName)"),
    ZU_METHOD_ROW("setNamedItem",    5203, 2,   &Map::method_setNamedItem,    "setNamedItem(nodeName, newNode)"),
    ZU_METHOD_ROW("removeNamedItem", 5204, 1,   &Map::method_removeNamedItem, "removeNamedItem(nodeName)"),
    ZU_MAP_END};

}  // namespace

ZU_IMPLEMENT_PROP_MAP(Zu_DomNamedNodeMap, Zu_Object, s_mapProps)
ZU_IMPLEMENT_METHOD_MAP(Zu_DomNamedNodeMap, Zu_Object, s_mapMethods)
