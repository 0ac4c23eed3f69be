// Zu_XmlDoc, Zu_XmlNode, Zu_XmlAttr: the XML document layer over libxml2.
#include "object/Zu_XmlDoc.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlmemory.h>
#include <libxml/xmlsave.h>

#include "dom/Zu_XmlErrorContext.h"
#include "foundation/Zu_StrUtil.h"
#include "object/Zu_HashArray.h"

namespace {

// xmlChar is an unsigned char, so X and C only change the pointer type and convert no text. What
// goes to libxml2 through X must already be UTF-8, and what comes back through C is UTF-8 too.
const xmlChar* X(const char* text) { return reinterpret_cast<const xmlChar*>(text); }
const char* C(const xmlChar* text) { return reinterpret_cast<const char*>(text); }

// libxml2's string duplication, allocating through the hooks installed with it.
char* PoolStrdup(const char* text) { return reinterpret_cast<char*>(xmlStrdup(X(text))); }

// An empty encoding text leaves libxml2's default: libxml2 knows no encoding named "".
const char* EncodingName(const Zu_XString& encoding)
{
    return encoding.IsEmpty() ? nullptr : static_cast<const char*>(encoding);
}

// Name match: ASCII case ignored, null equal to empty.
bool NamesMatch(const xmlChar* a, const char* b) { return zu_nullstricmp(C(a), b) == 0; }

bool IsElement(const xmlNode* node) { return node && node->type == XML_ELEMENT_NODE; }

// Only element nodes carry properties, ns and nsDef: a document node's struct has other fields
// at those places.
xmlNode* ElementOrNull(xmlNode* node) { return IsElement(node) ? node : nullptr; }

// The node passed in counts as well, so a caller that steps onward passes node->next. Passing the
// node itself would return the same element again and a loop over siblings would not advance.
xmlNode* FirstElement(xmlNode* node)
{
    while (node && node->type != XML_ELEMENT_NODE)
        node = node->next;
    return node;
}

xmlNode* PrevElement(xmlNode* node)
{
    while (node && node->type != XML_ELEMENT_NODE)
        node = node->prev;
    return node;
}

// A node without a namespace matches no href, not even a null or empty one. The callers pass only
// nodes found by FirstElement, which matters because ns is an element's field.
bool HasNamespace(const xmlNode* node, const char* href)
{
    return node->ns && NamesMatch(node->ns->href, href);
}

// The real attribute of that name. xmlHasProp may also answer with an attribute declaration
// of the DTD (a defaulted attribute), which is no part of the node.
xmlAttr* FindAttribute(const xmlNode* node, const char* name)
{
    if (!IsElement(node) || !name)
        return nullptr;
    // xmlHasProp compares names exactly, with case, whereas the child lookups go through
    // NamesMatch and ignore ASCII case.
    xmlAttr* attr = xmlHasProp(node, X(name));
    return attr && attr->type == XML_ATTRIBUTE_NODE ? attr : nullptr;
}

xmlAttr* AttributeAt(const xmlNode* node, int index)
{
    if (!IsElement(node) || index < 0)
        return nullptr;
    xmlAttr* attr = node->properties;
    // An index past the end runs attr to null, which is then the answer. Each call walks from the
    // head of the list, so a loop over many attributes is cheaper along attr->next than by index.
    for (; attr && index > 0; --index)
        attr = attr->next;
    return attr;
}

const char* ValueText(const xmlAttr* attr)
{
    // The text belongs to the tree: it must not be freed, and it ends with the attribute's value
    // node. An attribute that has no value node gives null, not an empty text.
    return attr && attr->children ? C(attr->children->content) : nullptr;
}

bool IsBlank(const xmlChar* text)
{
    // Null and empty content count as blank. Only the four whitespace characters of XML are
    // skipped, so a no-break space makes a text non-blank.
    if (!text)
        return true;
    for (; *text; ++text) {
        if (*text != ' ' && *text != '\t' && *text != '\r' && *text != '\n')
            return false;
    }
    return true;
}

// The child that gives a node its value: the first non-blank text or CDATA section.
const xmlNode* ValueChild(const xmlNode* node, int& mode)
{
    mode = 0;
    for (const xmlNode* child = node ? node->children : nullptr; child; child = child->next) {
        if (child->type == XML_TEXT_NODE && !IsBlank(child->content)) {
            mode = 1;
            return child;
        }
        // A CDATA section counts even when it is blank or empty. In a node holding two spaces
        // followed by an empty CDATA section, the spaces are passed over and the section is chosen
        // with mode 2.
        if (child->type == XML_CDATA_SECTION_NODE) {
            mode = 2;
            return child;
        }
    }
    return nullptr;
}

// Frees children of every kind, not just elements, and returns 1 only when there was something to
// free. Pointers to those nodes or their texts are dead afterwards.
int FreeChildren(xmlNode* node)
{
    if (!node || !node->children)
        return 0;
    // Unlinked one by one: a document node's children may include its DTD, which xmlUnlinkNode
    // detaches from the document before it is freed.
    while (xmlNode* child = node->children) {
        // Unlinking moves node->children on to the next sibling, which is what ends the loop.
        // Freeing without unlinking would leave node->children on freed memory.
        xmlUnlinkNode(child);
        xmlFreeNode(child);
    }
    node->children = nullptr;
    node->last = nullptr;
    return 1;
}

// One text (mode 1) or CDATA (mode 2) node holding text, for doc; null for another mode.
xmlNode* NewValueNode(xmlDoc* doc, const char* text, int mode)
{
    if (!text)
        text = "";
    if (mode == 1)
        return xmlNewDocText(doc, X(text));
    if (mode == 2) {
        size_t len = std::strlen(text);
        // xmlNewCDataBlock takes an int length, so a longer text yields null instead of a
        // truncated length. ReplaceChildrenBy then leaves the old children alone.
        return len <= size_t(INT_MAX) ? xmlNewCDataBlock(doc, X(text), int(len)) : nullptr;
    }
    return nullptr;
}

// node's children become the one value node (which is freed when it cannot be added).
void ReplaceChildrenBy(xmlNode* node, xmlNode* value)
{
    // A null value comes from an unknown mode or a failed allocation. Returning before
    // FreeChildren keeps the node's present content in those cases.
    if (!value)
        return;
    FreeChildren(node);
    // On success the tree owns value; on failure it is still ours to free. The old children are
    // gone by now, so there is no neighbouring text for xmlAddChild to merge a text node into.
    if (!xmlAddChild(node, value))
        xmlFreeNode(value);
}

// "prefix:name" when ns has a prefix, else name.
Zu_XString QualifiedName(const xmlNs* ns, const xmlChar* name)
{
    // For example, prefix "p" and name "item" give "p:item", while a null ns or an empty prefix
    // gives "item".
    Zu_XString text;
    if (ns && ns->prefix && ns->prefix[0]) {
        text.Set(C(ns->prefix));
        text += ":";
    }
    text += C(name);
    return text;
}

bool IsInside(const xmlNode* node, const xmlNode* ancestor)
{
    // A node counts as inside itself, so CopyAllTo's two tests also catch source and target being
    // the same node. A null ancestor gives false, since the walk ends before comparing with null.
    for (; node; node = node->parent) {
        if (node == ancestor)
            return true;
    }
    return false;
}

// CopyTo on two distinct element nodes.
void CopyNode(const xmlNode* source, xmlNode* target)
{
    // The prefix is written into the name text itself, and no ns link is set on the target here.
    // The copy therefore shows "p:item" as its name instead of name "item" with a separate
    // namespace.
    xmlNodeSetName(target, X(QualifiedName(source->ns, source->name)));
    for (const xmlAttr* attr = source->properties; attr; attr = attr->next) {
        if (attr->children)
            xmlNewProp(target, X(QualifiedName(attr->ns, attr->name)), attr->children->content);
    }
    for (const xmlNs* ns = source->nsDef; ns; ns = ns->next) {
        // Only prefixed declarations are copied: xmlns:p="b" goes over, a default xmlns="a" does
        // not.
        if (ns->prefix && ns->href)
            xmlNewNs(target, ns->href, ns->prefix);
    }
    int mode = 0;
    const xmlNode* value = ValueChild(source, mode);
    // When the source has a value, all of the target's children are replaced by that one node;
    // without a value they stay. CopyAllTo relies on this running before it appends child
    // elements, which would otherwise be freed here.
    if (value)
        ReplaceChildrenBy(target, NewValueNode(target->doc, C(value->content), mode));
}

// Saves the whole document when doc is given, otherwise the subtree of node. Returns 1 on success;
// on failure it returns 0 and out keeps what it held.
int SaveToBuffer(const xmlNode* node, xmlDoc* doc, Zu_XString& out, const char* encoding, int format)
{
    xmlBufferPtr buffer = xmlBufferCreate();
    if (!buffer)
        return 0;
    int result = 0;
    int options = XML_SAVE_NO_DECL | (format ? XML_SAVE_FORMAT : 0);
    if (xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer, encoding, options)) {
        long written = doc ? xmlSaveDoc(save, doc) : xmlSaveTree(save, const_cast<xmlNode*>(node));
        // Closing flushes the output still pending in the save context, so the buffer is read only
        // after it. An error can also surface first at this point, hence the check of both
        // results.
        int closed = xmlSaveClose(save);
        if (written >= 0 && closed >= 0) {
            out.Set(C(xmlBufferContent(buffer)), xmlBufferLength(buffer));
            result = 1;
        }
    }
    xmlBufferFree(buffer);
    return result;
}

// Records a load that never reached libxml2's parser as the calling thread's last libxml2 error,
// with the parser's own text for the code.
void RecordLoadFailure(int code)
{
    xmlError record = {};
    record.domain = XML_FROM_PARSER;
    record.code = code;
    record.level = XML_ERR_FATAL;
    record.message = const_cast<char*>(code == XML_ERR_DOCUMENT_EMPTY
                                           ? "Document is empty\n"
                                           : "Memory allocation failed : document too large\n");
    // xmlCopyError duplicates the strings of the record, so the literal behind the const_cast is
    // neither modified nor freed. File and line stay zero, which makes GetLastErrorMsg return the
    // message without a line suffix.
    xmlCopyError(&record, &xmlLastError);
}

}  // namespace

// ---- Zu_XmlDoc ----

Zu_XmlDoc::Zu_XmlDoc() { xmlKeepBlanksDefault(0); }

Zu_XmlDoc::~Zu_XmlDoc() { FreeDoc(); }

int Zu_XmlDoc::HasContent() const { return m_document ? 1 : 0; }

void Zu_XmlDoc::InitParser()
{
    static std::once_flag once;
    std::call_once(once, [] {
        xmlFreeFunc freeFunc = nullptr;
        xmlMallocFunc mallocFunc = nullptr;
        xmlMallocFunc atomicFunc = nullptr;
        xmlReallocFunc reallocFunc = nullptr;
        xmlStrdupFunc strdupFunc = nullptr;
        xmlGcMemGet(&freeFunc, &mallocFunc, &atomicFunc, &reallocFunc, &strdupFunc);
        // The hooks must be in place before libxml2 allocates anything, or a block from the old
        // allocator would later reach ZuMemFree. That is why xmlInitParser comes after this block.
        // The second ZuMemAlloc serves libxml2's pointer-free blocks.
        if (mallocFunc != &ZuMemAlloc)
            xmlGcMemSetup(&ZuMemFree, &ZuMemAlloc, &ZuMemAlloc, &ZuMemRealloc, &PoolStrdup);
        // Installed even when the pool was already in place, so that no parse error goes unrouted.
        void* table = Zu_XmlErrorContext::GetErrorTable();
        xmlSetStructuredErrorFunc(table, &Zu_XmlErrorContext::XmlStructuredErrorFunc);
        // libxml2 keeps the callback per thread: threads started later take this default.
        xmlThrDefSetStructuredErrorFunc(table, &Zu_XmlErrorContext::XmlStructuredErrorFunc);
    });
    // Outside the once block, so that a call after CleanupParser initialises the parser again.
    // While it is initialised, xmlInitParser returns at once.
    xmlInitParser();
}

// xmlCleanupParser releases state shared by the whole process, so this belongs at the point where
// no thread uses libxml2 any more.
void Zu_XmlDoc::CleanupParser()
{
    Zu_XmlErrorContext::ClearErrorEvents();
    xmlCleanupParser();
}

void Zu_XmlDoc::CleanupThreadState() {}

int Zu_XmlDoc::LoadXML(const char* text, int size, const Zu_XString& key)
{
    // The old document goes first, so after a failed load the object is empty and does not keep
    // its former content.
    FreeDoc();
    xmlResetLastError();  // what the thread's last error says afterwards is about this load
    // A negative size means that text ends at its zero byte: size -1 with "<a/>" gives length 4. A
    // size of zero or more is taken as it is.
    size_t length = size >= 0 ? size_t(size) : text ? std::strlen(text) : 0;
    if (!text || length == 0 || length > size_t(INT_MAX)) {
        // libxml2 parses nothing here and records nothing: the load records its own failure,
        // so that no earlier parse's message stands for it.
        RecordLoadFailure(length == 0 || !text ? XML_ERR_DOCUMENT_EMPTY : XML_ERR_NO_MEMORY);
        return 0;
    }
    // The key is passed as the document's URL, which libxml2 reports as the file of a parse error.
    // That ties an error to its load and is the file that GetLastErrorMsg tests.
    const Zu_XString url = key.IsEmpty() ? Zu_XmlErrorContext::NewParseKey() : key;
    // No XML_PARSE_NOENT, DTDLOAD or DTDVALID: external entities and DTDs stay unloaded; no
    // XML_PARSE_HUGE: the entity-amplification and depth limits stay on.
    m_document = xmlReadMemory(text, int(length), url, nullptr, XML_PARSE_NONET);
    return m_document ? 1 : 0;
}

int Zu_XmlDoc::Load(const Zu_Buffer& data)
{
    // LoadBin answers with the number of bytes it used or an error code, LoadXML with 1 or 0. A
    // successful Load therefore does not always return 1.
    if (IsBinary(data))
        return LoadBin(data.GetBytes(), data.GetLength());
    return LoadXML(reinterpret_cast<const char*>(data.GetBytes()), data.GetLength());
}

int Zu_XmlDoc::IsBinary(const Zu_Buffer& data)
{
    const unsigned char* bytes = data.GetBytes();
    // No XML text in UTF-8 can start with the byte FE, and big-endian UTF-16 starts with FE FF, so
    // these two bytes do not take such texts away from the parser. The length is tested first,
    // which keeps both reads within the data.
    return data.GetLength() >= 3 && bytes[0] == 0xFE && bytes[1] == 0x21 ? 1 : 0;
}

int Zu_XmlDoc::SaveXML(Zu_XString& out, const Zu_XString& encoding, int format) const
{
    if (!m_document)
        return 0;
    xmlChar* dumped = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(m_document, &dumped, &size, EncodingName(encoding), format ? 1 : 0);
    if (!dumped)
        return 0;
    int skipped = 0;
    // Drops whatever precedes the first '<', such as a byte order mark. With 2 such bytes in a
    // dump of 100, out receives the 98 bytes from offset 2.
    while (skipped < size && dumped[skipped] != '<')
        ++skipped;
    int result = 0;
    if (skipped < size) {
        out.Set(C(dumped) + skipped, size - skipped);
        result = out.IsEmpty() ? 0 : 1;
    }
    // libxml2 allocated the dump through its own hooks, so it must go back through xmlFree.
    xmlFree(dumped);
    return result;
}

int Zu_XmlDoc::SaveXML_NODECL(Zu_XString& out, const Zu_XString& encoding, int format) const
{
    if (!m_document)
        return 0;
    return SaveToBuffer(nullptr, m_document, out, EncodingName(encoding), format);
}

// Replaces any present document by one with a single empty element, "root". LoadBin builds on that
// element: it needs an element node to read into, and the first record then renames it.
int Zu_XmlDoc::CreateLibXml2()
{
    FreeDoc();
    xmlDoc* doc = xmlNewDoc(X("1.0"));
    if (!doc)
        return 0;
    xmlNode* root = xmlNewNode(nullptr, X("root"));
    if (!root) {
        // root could not be made, so doc is still held only here. m_document is set once both
        // exist, which means a failure leaves the object empty.
        xmlFreeDoc(doc);
        return 0;
    }
    xmlDocSetRootElement(doc, root);
    m_document = doc;
    return 1;
}

// Frees every node of the document, so each xmlNode pointer, Zu_XmlNode cursor and value text
// taken from it is dead afterwards. Clearing the pointer makes a second call harmless.
void Zu_XmlDoc::FreeDoc()
{
    if (m_document) {
        xmlFreeDoc(m_document);
        m_document = nullptr;
    }
}

xmlNode* Zu_XmlDoc::GetRootNode() const { return m_document ? xmlDocGetRootElement(m_document) : nullptr; }

int Zu_XmlDoc::GetLastErrorMsg(Zu_XString& out)
{
    // libxml2 keeps the last error per thread, so this must be called on the thread that did the
    // load.
    const xmlError* error = xmlGetLastError();
    if (!error)
        return 0;
    const char* message = error->message ? error->message : "";
    if (error->file && error->file[0] && error->line > 0) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, " [on line %d]", error->line);
        Zu_XString text(message);
        text += suffix;
        out = text;
    } else {
        out.Set(message);
    }
    return 1;
}

// ---- Zu_XmlNode: navigation ----

const Zu_XmlNode Zu_XmlNode::_NullNode;

int Zu_XmlNode::IsHaveChild() const { return GetFirstChild() ? 1 : 0; }

int Zu_XmlNode::GetChildCount() const
{
    int count = 0;
    for (xmlNode* child = GetFirstChild(); child; child = FirstElement(child->next))
        ++count;
    return count;
}

// The index counts element children only. With the children text, b, comment, c, index 0 is b,
// index 1 is c and index 2 gives null.
xmlNode* Zu_XmlNode::GetChild(int index) const
{
    if (index < 0)
        return nullptr;
    xmlNode* child = GetFirstChild();
    for (; child && index > 0; --index)
        child = FirstElement(child->next);
    return child;
}

xmlNode* Zu_XmlNode::GetChild(const char* name, int index) const
{
    if (index < 0)
        return nullptr;
    for (xmlNode* child = GetFirstChild(); child; child = FirstElement(child->next)) {
        // The order of the two tests matters: index is counted down only on a name match. For the
        // children a, b, a with name "a" and index 1, the first a lowers index to 0, b leaves it,
        // and the second a is returned.
        if (NamesMatch(child->name, name) && index-- == 0)
            return child;
    }
    return nullptr;
}

xmlNode* Zu_XmlNode::GetFirstChild() const { return m_node ? FirstElement(m_node->children) : nullptr; }

xmlNode* Zu_XmlNode::GetNext() const { return m_node ? FirstElement(m_node->next) : nullptr; }

xmlNode* Zu_XmlNode::GetRoot() const { return m_node && m_node->doc ? xmlDocGetRootElement(m_node->doc) : nullptr; }

// The parent of the root element is the document node, not an element. This is how a cursor can
// come to stand on a node without attributes, and why the attribute methods check the type first.
xmlNode* Zu_XmlNode::GetParent() const { return m_node ? m_node->parent : nullptr; }

xmlNode* Zu_XmlNode::GetNSChild(const char* name, const char* href, int index) const
{
    if (index < 0)
        return nullptr;
    for (xmlNode* child = GetFirstChild(); child; child = FirstElement(child->next)) {
        // index goes down only when both namespace and name match, so it counts among the matching
        // children alone.
        if (HasNamespace(child, href) && NamesMatch(child->name, name) && index-- == 0)
            return child;
    }
    return nullptr;
}

xmlNode* Zu_XmlNode::GetFirstNSChild(const char* name, const char* href) const
{
    return GetNSChild(name, href, 0);
}

xmlNode* Zu_XmlNode::GetNextNS(const char* name, const char* href) const
{
    // The search starts behind the current node, so repeated calls advance only if the caller
    // moves the cursor to each result.
    for (xmlNode* next = GetNext(); next; next = FirstElement(next->next)) {
        if (HasNamespace(next, href) && NamesMatch(next->name, name))
            return next;
    }
    return nullptr;
}

int Zu_XmlNode::MoveToChild()
{
    // The cursor moves even when there is no child: it then becomes null and the old position is
    // lost. MoveToNext, MoveToPrev and MoveToParent behave the same, so a caller that wants to
    // come back must keep the node.
    m_node = GetFirstChild();
    return m_node ? 1 : 0;
}

int Zu_XmlNode::MoveToNext()
{
    m_node = GetNext();
    return m_node ? 1 : 0;
}

int Zu_XmlNode::MoveToPrev()
{
    m_node = m_node ? PrevElement(m_node->prev) : nullptr;
    return m_node ? 1 : 0;
}

int Zu_XmlNode::MoveToParent()
{
    // From the root element this still succeeds and lands on the document node; the next call
    // gives null and 0.
    m_node = GetParent();
    return m_node ? 1 : 0;
}

// ---- Zu_XmlNode: attributes ----

int Zu_XmlNode::IsHaveAttr(const char* name) const
{
    return IsElement(m_node) && name && xmlHasProp(m_node, X(name)) ? 1 : 0;
}

int Zu_XmlNode::GetAttrCount() const
{
    int count = 0;
    for (xmlAttr* attr = GetFirstAttr(); attr; attr = attr->next)
        ++count;
    return count;
}

xmlAttr* Zu_XmlNode::GetFirstAttr() const { return IsElement(m_node) ? m_node->properties : nullptr; }

const char* Zu_XmlNode::GetAttrID(int index) const
{
    xmlAttr* attr = AttributeAt(m_node, index);
    return attr ? C(attr->name) : nullptr;
}

const char* Zu_XmlNode::GetAttrStr(int index) const { return ValueText(AttributeAt(m_node, index)); }

const char* Zu_XmlNode::GetAttrNS(int index) const
{
    xmlAttr* attr = AttributeAt(m_node, index);
    return attr && attr->ns ? C(attr->ns->href) : nullptr;
}

const char* Zu_XmlNode::GetAttrPrefix(int index) const
{
    xmlAttr* attr = AttributeAt(m_node, index);
    return attr && attr->ns ? C(attr->ns->prefix) : nullptr;
}

const char* Zu_XmlNode::GetAttrStr(const char* name) const { return ValueText(FindAttribute(m_node, name)); }

const char* Zu_XmlNode::GetNSAttrStr(const char* name, const char* href) const
{
    if (!IsElement(m_node) || !name)
        return nullptr;
    // xmlHasNsProp compares name and href exactly, unlike the child lookups by namespace. A null
    // href asks for an attribute without a namespace.
    xmlAttr* attr = xmlHasNsProp(m_node, X(name), X(href));
    return attr && attr->type == XML_ATTRIBUTE_NODE ? ValueText(attr) : nullptr;
}

xmlAttr* Zu_XmlNode::AddAttrStr(const char* name, const char* value)
{
    // xmlNewProp appends without searching for the name, so adding a name twice makes two
    // attributes. SetAttrStr is the one that looks first.
    return IsElement(m_node) && name ? xmlNewProp(m_node, X(name), X(value)) : nullptr;
}

xmlAttr* Zu_XmlNode::AddAttrItem(const Zu_NamedStr& item)
{
    return AddAttrStr(item.m_name, item.m_value);
}

xmlAttr* Zu_XmlNode::SetAttrStr(const char* name, const char* value)
{
    if (!IsElement(m_node) || !name)
        return nullptr;
    // FindAttribute ignores defaults declared in the DTD, so setting such a name goes to
    // xmlNewProp below and gives the node an attribute of its own.
    if (FindAttribute(m_node, name))
        return xmlSetProp(m_node, X(name), X(value));
    return xmlNewProp(m_node, X(name), X(value));
}

int Zu_XmlNode::RemoveAttribute(const char* name)
{
    xmlAttr* attr = FindAttribute(m_node, name);
    // xmlRemoveProp both unlinks and frees the attribute, so an xmlAttr pointer or value text
    // still held for it is dead afterwards.
    return attr && xmlRemoveProp(attr) == 0 ? 1 : 0;
}

int Zu_XmlNode::RemoveAllAttribute(xmlNode* node)
{
    xmlNode* target = ElementOrNull(node ? node : m_node);
    if (!target || !target->properties)
        return 0;
    xmlFreePropList(target->properties);
    // xmlFreePropList frees the attributes but does not touch the node's head pointer. Without
    // this line the node would keep pointing at freed memory.
    target->properties = nullptr;
    return 1;
}

void Zu_XmlNode::ClearAttrList() { RemoveAllAttribute(nullptr); }

// ---- Zu_XmlNode: editing and values ----

void Zu_XmlNode::SetName(const Zu_XString& name)
{
    if (m_node)
        xmlNodeSetName(m_node, X(name));
}

xmlNode* Zu_XmlNode::AppendChild(const char* name)
{
    // With a null namespace argument, xmlNewChild lets the new element inherit the parent's
    // namespace. InsertChild makes its element with xmlNewNode, which gives it none.
    return m_node && name ? xmlNewChild(m_node, nullptr, X(name), nullptr) : nullptr;
}

int Zu_XmlNode::AddChild(const char* name) { return AppendChild(name) ? 1 : 0; }

int Zu_XmlNode::AddAndMoveToChild(const char* name)
{
    xmlNode* child = AppendChild(name);
    if (!child)
        return 0;
    // Reached only when the child exists, so unlike MoveToChild a failure leaves the cursor where
    // it was.
    m_node = child;
    return 1;
}

xmlNode* Zu_XmlNode::InsertChild(int index, const char* name)
{
    // The index must name an existing element child. With two of them, 0 and 1 work, while 2
    // returns null; adding at the end is AppendChild's work.
    xmlNode* before = GetChild(index);
    if (!before || !name)
        return nullptr;
    xmlNode* child = xmlNewNode(nullptr, X(name));
    if (!child)
        return nullptr;
    // Until it is linked, child belongs to this method and must be freed on failure; afterwards
    // the tree owns it.
    if (!xmlAddPrevSibling(before, child)) {
        xmlFreeNode(child);
        return nullptr;
    }
    return child;
}

int Zu_XmlNode::InsertAndMoveToChild(int index, const char* name)
{
    xmlNode* child = InsertChild(index, name);
    if (!child)
        return 0;
    m_node = child;
    return 1;
}

int Zu_XmlNode::RemoveChild(xmlNode* child)
{
    // The parent test limits removal to direct children of the current node, so a node from deeper
    // down or from another tree is refused, not freed.
    if (!m_node || !child || child->parent != m_node)
        return 0;
    xmlUnlinkNode(child);
    xmlFreeNode(child);
    return 1;
}

int Zu_XmlNode::RemoveChild(int index) { return RemoveChild(GetChild(index)); }

int Zu_XmlNode::RemoveAllChild(xmlNode* node) { return FreeChildren(node ? node : m_node); }

void Zu_XmlNode::ClearChildList() { FreeChildren(m_node); }

void Zu_XmlNode::Clear(xmlNode* node)
{
    xmlNode* target = node ? node : m_node;
    // Attributes and children go, while the node itself, its name and its namespace declarations
    // stay.
    RemoveAllAttribute(target);
    FreeChildren(target);
}

int Zu_XmlNode::GetValueMode() const
{
    int mode = 0;
    ValueChild(m_node, mode);
    return mode;
}

const char* Zu_XmlNode::GetValue() const
{
    int mode = 0;
    // Only the first value child is read and its blanks are not trimmed: for the children "x",
    // element, "y" the value is "x". The pointer is valid until that child is freed, for instance
    // by SetValue.
    const xmlNode* child = ValueChild(m_node, mode);
    return child ? C(child->content) : nullptr;
}

void Zu_XmlNode::SetValue(const char* text, int mode)
{
    // Only elements take a value: a document node's children are its prolog and root element.
    // The new node is made first, since text may lie in a child about to be freed.
    if (IsElement(m_node))
        ReplaceChildrenBy(m_node, NewValueNode(m_node->doc, text, mode));
}

int Zu_XmlNode::SaveXML_NODECL(Zu_XString& out, const Zu_XString& encoding, int format) const
{
    if (!m_node)
        return 0;
    return SaveToBuffer(m_node, nullptr, out, EncodingName(encoding), format);
}

int Zu_XmlNode::SaveXML_NODECL(Zu_XString& out, int format) const
{
    if (!m_node)
        return 0;
    return SaveToBuffer(m_node, nullptr, out, "utf-8", format);
}

int Zu_XmlNode::CopyTo(Zu_XmlNode* target)
{
    xmlNode* to = target ? target->m_node : nullptr;
    // Onto itself the attribute copy would feed on its own additions and the value step would
    // free the text it is copying.
    if (!IsElement(m_node) || !IsElement(to) || to == m_node)
        return 0;
    CopyNode(m_node, to);
    return 1;
}

int Zu_XmlNode::CopyAllTo(Zu_XmlNode* target)
{
    xmlNode* to = target ? target->m_node : nullptr;
    // A target inside the source would be copied into itself without end; a source inside the
    // target is freed by the target's value step.
    if (!to || IsInside(to, m_node) || IsInside(m_node, to))
        return 0;
    // CopyTo comes first because its value step may free the target's children. It also refuses
    // nodes that are not elements, so the walk below starts from two elements.
    if (CopyTo(target) != 1)
        return 0;
    // Depth-first without recursion: (source, copy) descend and climb together.
    xmlNode* const sourceTop = m_node;
    xmlNode* source = sourceTop;
    xmlNode* copy = to;
    xmlNode* child = source->children;
    // Throughout the loop, copy is the counterpart of source, and child is the next child of
    // source to handle. For a source with children b (holding c) and d, the pairs go a, b, c, back
    // up to b and a, then d, and the walk ends on reaching a with no child left.
    for (;;) {
        if (!child) {
            if (source == sourceTop)
                break;
            // The sibling must be taken before source climbs, or the place in the parent's list
            // would be lost. source and copy then climb together, one level each.
            child = source->next;
            source = source->parent;
            copy = copy->parent;
            continue;
        }
        if (child->type == XML_ELEMENT_NODE) {
            // The plain name is only a start: CopyNode then sets the qualified name, attributes,
            // declarations and value.
            xmlNode* made = xmlNewChild(copy, nullptr, child->name, nullptr);
            if (made) {
                CopyNode(child, made);
                source = child;
                copy = made;
                child = source->children;
                continue;
            }
        } else if (child->type == XML_COMMENT_NODE) {
            xmlNode* comment = xmlNewDocComment(copy->doc, child->content);
            if (comment && !xmlAddChild(copy, comment))
                xmlFreeNode(comment);
        }
        // Text and CDATA children are passed over here, because CopyNode has already placed the
        // node's one value. Children element, "x" thus become "x", element in the copy, and a
        // second text is not carried over.
        child = child->next;
    }
    return 1;
}

// ---- Zu_XmlAttr ----

int Zu_XmlAttr::MoveToNext()
{
    // At the last attribute the cursor stays and 0 is returned, unlike the moves of Zu_XmlNode,
    // which end on null. MoveToPrev keeps to the same rule at the first attribute.
    if (!m_attr || !m_attr->next)
        return 0;
    m_attr = m_attr->next;
    return 1;
}

int Zu_XmlAttr::MoveToPrev()
{
    if (!m_attr || !m_attr->prev)
        return 0;
    m_attr = m_attr->prev;
    return 1;
}
