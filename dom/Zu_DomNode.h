// Zu_DomNode: the script-visible wrapper of one libxml2 node and its node classes, the node
// array, the named node map, and the argument rule the DOM's script methods share.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/Zu_XString.h"
#include "object/Zu_Object.h"
#include "object/Zu_ObjectArray.h"
#include "object/Zu_ObjectMap.h"
#include "object/Zu_ObjectPtr.h"
#include "object/Zu_TypeIdentity.h"
#include "platform/Zu_Platform.h"

struct _xmlNode;
struct _xmlAttr;
struct _xmlDtd;
struct _xmlDoc;
typedef struct _xmlNode xmlNode;
typedef struct _xmlAttr xmlAttr;
typedef struct _xmlDtd xmlDtd;
typedef struct _xmlDoc xmlDoc;

class Zu_DomDocument;
class Zu_DomNodeArrayObject;

// ---- the argument rule of every DOM script method ----

// Fewer than required arguments, or an argument whose bit is set in nonEmpty (bit 0 the first)
// EMPTY or NULL: ZU_E_ARGMISSING; more than maximum: ZU_E_TOOMANYARGS; else 0.
ZU_API int32_t ZuDomCheckArgs(const Zu_Variant* args, int count, int required, int maximum,
                              unsigned nonEmpty);
// The node wrapper value holds, in node; 0, or ZU_E_TYPEMISMATCH when it holds none.
ZU_API int32_t ZuDomNodeArg(const Zu_Variant& value, class Zu_DomNode*& node);
// The wrapper as an object value, or NULL.
ZU_API void ZuDomPutNode(Zu_Variant& out, const Zu_Object* node);

// Makes libxml2 tell the DOM of every node it frees, on the calling thread and on threads
// started later, so that no wrapper keeps a freed node.
ZU_API void ZuDomInstallNodeRelease();

// A node wrapper. A libxml2 node has at most one, found through the node's _private field; the
// document's wrapper makes them (CreateDomNodeObject) and holds them in its cache. A wrapper
// whose node was freed or whose document is gone is an empty shell: no node, every member
// answers as for a missing node.
class ZU_API Zu_DomNode : public Zu_Object {
    ZU_DECLARE_TYPE_IDENTITY()
    ZU_DECLARE_OBJECT_MAP()

public:
    Zu_DomNode() noexcept = default;
    explicit Zu_DomNode(xmlNode* node) { Set(node); }
    Zu_DomNode(const Zu_DomNode&) = delete;
    Zu_DomNode& operator=(const Zu_DomNode&) = delete;
    ~Zu_DomNode() override;

    // Binds the node: stores it, writes this wrapper into its _private field and takes the
    // wrapper of its document as owner.
    virtual void Set(xmlNode* node);

    // The node's wrapper, made on first use by its document's wrapper; null for a null node, a
    // node of a tree without document wrapper, or an existing wrapper of another kind.
    static Zu_DomNode* FromXmlNode(xmlNode* node);

    xmlNode* GetXmlNode() const noexcept { return m_node; }
    Zu_DomDocument* GetOwnerDocumentObject() const noexcept { return m_owner; }
    // Called when libxml2 frees the node: the wrapper becomes an empty shell.
    void ForgetNode() noexcept;

    Zu_Object* GetRunBaseObject() const override { return m_runBase; }
    void SetRunBaseObject(Zu_Object* runBase) override { m_runBase = runBase; }
    const char* GetName() const override { return m_name; }
    void SetName(const char* name) override { m_name.Set(name, -1); }
    // Clears the node's _private field (for a wrapper with node and owner), then both fields.
    void OnDestroy() override;

    // ---- for hosts and the other DOM classes ----
    Zu_DomNode* GetParent() const;
    Zu_DomNode* GetFirstChild() const;
    Zu_DomNode* GetLastChild() const;
    Zu_DomNode* GetNextSibling() const;
    Zu_DomNode* GetPrevSibling() const;
    Zu_DomNode* GetOwnerDocument() const;
    // A new array (count 0) of the children's wrappers.
    Zu_DomNodeArrayObject* GetChilds() const;
    Zu_XString GetNodeName() const;
    Zu_XString GetNodeValue() const;
    void SetNodeValue(const Zu_XString& text);
    // 13 (HTML document) is reported as 9; 0 without a node.
    int GetNodeType() const;
    Zu_XString GetNodePath() const;
    Zu_XString GetTextContent() const;
    void SetTextContent(const Zu_XString& text);
    Zu_XString GetNodeSource() const;
    Zu_XString GetSourceContent() const;
    Zu_XString GetNamespaceURI() const;
    void SetNamespaceURI(const Zu_XString& uri);
    Zu_XString GetNamespacePrefix() const;
    void SetNamespacePrefix(const Zu_XString& prefix);
    Zu_XString LookupNamespaceURI(const Zu_XString& prefix) const;
    Zu_XString LookupPrefix(const Zu_XString& uri) const;
    int32_t GetLineNumber() const;
    int HasAttributes() const;
    int HasChildNodes() const;

    // Edits. Refused (null, nothing changes): a node without node, a child of another document,
    // a document or attribute node as child, a child that is the target or one of its
    // ancestors (a cycle), a parent that cannot hold children. A node that is linked elsewhere
    // is unlinked first. Null also when libxml2 merged a text child into a neighbour and freed
    // it (its wrapper is then an empty shell).
    Zu_DomNode* AppendChild(Zu_DomNode* child);
    Zu_DomNode* InsertBefore(Zu_DomNode* newNode, Zu_DomNode* refNode);
    Zu_DomNode* ReplaceChild(Zu_DomNode* newNode, Zu_DomNode* oldNode);
    Zu_DomNode* RemoveChild(Zu_DomNode* node);
    // The copy, unlinked, in the same document; null for the document node itself.
    Zu_DomNode* CloneNode(int deep);

    // ---- script members ----
    int32_t get_childNodes(Zu_Variant& out);
    int32_t get_firstChild(Zu_Variant& out);
    int32_t get_lastChild(Zu_Variant& out);
    int32_t get_namespaceURI(Zu_Variant& out);
    int32_t set_namespaceURI(const Zu_Variant& value);
    int32_t get_nextSibling(Zu_Variant& out);
    int32_t get_nodeName(Zu_Variant& out);
    int32_t get_nodePath(Zu_Variant& out);
    int32_t get_nodeType(Zu_Variant& out);
    int32_t get_nodeValue(Zu_Variant& out);
    int32_t set_nodeValue(const Zu_Variant& value);
    int32_t get_ownerDocument(Zu_Variant& out);
    int32_t get_parentNode(Zu_Variant& out);
    int32_t get_prefix(Zu_Variant& out);
    int32_t set_prefix(const Zu_Variant& value);
    int32_t get_previousSibling(Zu_Variant& out);
    int32_t get_textContent(Zu_Variant& out);
    int32_t set_textContent(const Zu_Variant& value);
    int32_t get_sourceContent(Zu_Variant& out);
    int32_t get_source(Zu_Variant& out);
    int32_t method_appendChild(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_cloneNode(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_hasAttributes(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_hasChildNodes(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_insertBefore(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_lookupNamespaceURI(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_lookupPrefix(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_removeChild(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_replaceChild(const Zu_Variant* args, int count, Zu_Variant& result);

protected:
    // Appends the wrapper of each child of node to array.
    static void GetChildNodeList(xmlNode* node, Zu_DomNodeArrayObject* array);
    // Binds without touching an owner (the document wrapper has none).
    void BindNode(xmlNode* node) noexcept { m_node = node; }
    void SetOwner(Zu_DomDocument* owner) noexcept { m_owner = owner; }

private:
    Zu_XString m_name;
    xmlNode* m_node = nullptr;
    Zu_DomDocument* m_owner = nullptr;  // not counted
    Zu_Object* m_runBase = nullptr;     // not counted
};

class Zu_DomNamedNodeMap;
class Zu_DomNodeArray;
class Zu_DomElement;

// Base of the character-data classes; never made by the document. Offsets and counts are bytes
// of the UTF-8 content; an edit whose start or end falls inside a character is refused (-1), so
// the content stays well-formed UTF-8.
class ZU_API Zu_DomContentNode : public Zu_DomNode {
    ZU_DECLARE_TYPE_IDENTITY()
    ZU_DECLARE_PROP_MAP()

public:
    using Zu_DomNode::Zu_DomNode;

    Zu_XString GetContentData() const { return GetNodeValue(); }
    // -1 without a node, else 0.
    int32_t SetContentData(const Zu_XString& text);
    int32_t GetContentLength() const { return GetContentData().GetLength(); }
    // 0, or -1 without change: no node, a node that holds no character data, an empty text, an
    // offset outside the content (0 <= offset < length), a count below 1 (a count past the end
    // is cut), a start or end inside a character. DeleteData on a node of another type gives 0.
    int32_t AppendData(const Zu_XString& text);
    int32_t DeleteData(int32_t offset, int32_t count);
    int32_t InsertData(int32_t offset, const Zu_XString& text);
    int32_t ReplaceData(int32_t offset, int32_t count, const Zu_XString& text);
    // The bytes asked for, under the same rules; the empty text otherwise.
    Zu_XString SubStringData(int32_t offset, int32_t count) const;
    // The new unlinked node holding the content from offset on, or null; this base gives null,
    // so comments cannot split.
    virtual Zu_DomContentNode* SplitText(int32_t offset);
    // The script method splitText.
    virtual int32_t method_splitText(const Zu_Variant* args, int count, Zu_Variant& result);

    int32_t get_data(Zu_Variant& out);
    int32_t set_data(const Zu_Variant& value);
    int32_t get_length(Zu_Variant& out);
    int32_t method_appendData(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_deleteData(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_insertData(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_replaceData(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_substringData(const Zu_Variant* args, int count, Zu_Variant& result);

    // For SplitText: the content from offset on, or false when the cut is refused.
    bool TakeTail(int32_t offset, Zu_XString& tail) const;
};

class ZU_API Zu_DomCommentNode : public Zu_DomContentNode {
    ZU_DECLARE_TYPE_IDENTITY()
    ZU_DECLARE_METHOD_MAP()

public:
    using Zu_DomContentNode::Zu_DomContentNode;
    // The wrapper of a comment node (a wrapper of another kind: null).
    static Zu_DomCommentNode* FromXmlComment(xmlNode* node);
};

class ZU_API Zu_DomTextNode : public Zu_DomContentNode {
    ZU_DECLARE_TYPE_IDENTITY()
    ZU_DECLARE_METHOD_MAP()

public:
    using Zu_DomContentNode::Zu_DomContentNode;
    static Zu_DomTextNode* FromXmlTextNode(xmlNode* node);
    Zu_DomContentNode* SplitText(int32_t offset) override;
};

class ZU_API Zu_DomCDATASection : public Zu_DomContentNode {
    ZU_DECLARE_TYPE_IDENTITY()
    ZU_DECLARE_METHOD_MAP()

public:
    using Zu_DomContentNode::Zu_DomContentNode;
    static Zu_DomCDATASection* FromXmlCDATANode(xmlNode* node);
    Zu_DomContentNode* SplitText(int32_t offset) override;
};

// An element: tag name, attributes and the searches below it. In HTML documents the attribute
// names, tag patterns and paths given are lower-cased first (the HTML parser stores names in
// lower case); namespaces and values never are.
class ZU_API Zu_DomElement : public Zu_DomNode {
    ZU_DECLARE_TYPE_IDENTITY()
    ZU_DECLARE_OBJECT_MAP()

public:
    using Zu_DomNode::Zu_DomNode;
    static Zu_DomElement* FromXmlElement(xmlNode* node);

    Zu_XString GetTagName() const;
    // A new map (count 0) of the attributes by name; never null.
    Zu_DomNamedNodeMap* GetAttributes() const;
    // The value, the empty text when absent. An empty namespace means no namespace.
    Zu_XString GetAttribute(const Zu_XString& name) const;
    Zu_XString GetAttributeNS(const Zu_XString& ns, const Zu_XString& name) const;
    class Zu_DomAttribute* GetAttributeNode(const Zu_XString& name) const;
    class Zu_DomAttribute* GetAttributeNodeNS(const Zu_XString& ns, const Zu_XString& name) const;
    int HasAttribute(const Zu_XString& name) const;
    int HasAttributeNS(const Zu_XString& ns, const Zu_XString& name) const;
    // Creates or replaces; nothing without a node or with an empty name. SetAttributeNS uses a
    // namespace declared in scope, else sets a plain attribute.
    void SetAttribute(const Zu_XString& name, const Zu_XString& value);
    void SetAttributeNS(const Zu_XString& ns, const Zu_XString& name, const Zu_XString& value);
    // Unlinks the attribute (it stays alive, without owner element).
    void RemoveAttribute(const Zu_XString& name);
    void RemoveAttributeNS(const Zu_XString& ns, const Zu_XString& name);
    // Moves the attribute onto this element, after its first attribute; an attribute of the
    // same name and namespace is freed (its wrapper becomes an empty shell). Null for a node
    // that is no attribute or belongs to another document.
    class Zu_DomAttribute* SetAttributeNode(class Zu_DomAttribute* attribute);
    // Unlinks the node from whatever holds it; the node itself, or null without node or argument.
    Zu_DomNode* RemoveAttributeNode(Zu_DomNode* attribute);

    // Searches of the subtree, the element itself included (by id: below the element only).
    // Each array is new (count 0), empty without a node.
    Zu_DomElement* GetElementById(const Zu_XString& id) const;
    Zu_DomNodeArrayObject* GetElementsByTagName(const Zu_XString& pattern) const;
    Zu_DomNodeArrayObject* GetElementsByTagNameNS(const Zu_XString& nsPattern,
                                                  const Zu_XString& pattern) const;
    Zu_DomNodeArrayObject* GetElementsByTagAttribute(const Zu_XString& pattern,
                                                     const Zu_XString& attrName,
                                                     const Zu_XString& valuePattern) const;
    Zu_DomNodeArrayObject* GetElementsByTagAttributeNS(const Zu_XString& nsPattern,
                                                       const Zu_XString& pattern,
                                                       const Zu_XString& attrName,
                                                       const Zu_XString& valuePattern) const;
    Zu_DomNodeArrayObject* GetElementsByMatchedTagValue(const Zu_XString& pattern,
                                                        const Zu_XString& valuePattern,
                                                        const Zu_XString& flags) const;
    // XPath; a path not starting with "/" is relative to this element. Null without a node or
    // with an empty path.
    Zu_DomNodeArrayObject* GetElementsByTagPath(const Zu_XString& path) const;

    int32_t get_attributes(Zu_Variant& out);
    int32_t get_tagName(Zu_Variant& out);
    int32_t method_getAttribute(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_getAttributeNS(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_getAttributeNode(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_getAttributeNodeNS(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_getElementById(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_getElementsByTagName(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_getElementsByTagNameNS(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_getElementsByMatchedTagValue(const Zu_Variant* args, int count,
                                                Zu_Variant& result);
    int32_t method_getElementsByTagAttribute(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_getElementsByTagAttributeNS(const Zu_Variant* args, int count,
                                               Zu_Variant& result);
    int32_t method_getElementsByPath(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_hasAttribute(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_hasAttributeNS(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_removeAttribute(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_removeAttributeNS(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_removeAttributeNode(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_setAttribute(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_setAttributeNS(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_setAttributeNode(const Zu_Variant* args, int count, Zu_Variant& result);

protected:
    // Appends what the path finds to out; the number found (0 also when evaluation failed).
    int32_t GetElementsByPath(const Zu_XString& path, Zu_DomNodeArray& out) const;
    // Attribute tests by glob: an attribute whose name matches (and whose value matches).
    int HasMatchedAttributeName(const Zu_XString& namePattern) const;
    int HasMatchedAttributeValue(const Zu_XString& namePattern,
                                 const Zu_XString& valuePattern) const;
    class Zu_DomAttribute* GetMatchedAttribute(const Zu_XString& namePattern) const;
    // conditions: "tag name[=value] ...": 1 when every attribute item after the first holds.
    int HasMatchedAttribute(const Zu_XString& conditions) const;
};

// Type name "DomAttribut".
class ZU_API Zu_DomAttribute : public Zu_DomNode {
    ZU_DECLARE_TYPE_IDENTITY()
    ZU_DECLARE_PROP_MAP()

public:
    Zu_DomAttribute() noexcept = default;
    explicit Zu_DomAttribute(xmlAttr* attr) { Set(attr); }
    using Zu_DomNode::Set;
    virtual void Set(xmlAttr* attr);
    static Zu_DomAttribute* FromXmlAttribute(xmlAttr* attr);

    Zu_XString GetAttributeName() const;
    Zu_XString GetAttributeValue() const { return GetTextContent(); }
    void SetAttributeValue(const Zu_XString& text) { SetNodeValue(text); }
    // The nearest element above the attribute, or null.
    Zu_DomElement* GetOwnerElement() const;

    int32_t get_name(Zu_Variant& out);
    int32_t get_ownerElement(Zu_Variant& out);
    int32_t get_value(Zu_Variant& out);
    int32_t set_value(const Zu_Variant& value);
};

class ZU_API Zu_DomDocumentType : public Zu_DomNode {
    ZU_DECLARE_TYPE_IDENTITY()
    ZU_DECLARE_PROP_MAP()

public:
    Zu_DomDocumentType() noexcept = default;
    explicit Zu_DomDocumentType(xmlDtd* dtd) { Set(dtd); }
    using Zu_DomNode::Set;
    virtual void Set(xmlDtd* dtd);
    static Zu_DomDocumentType* FromXmlDtd(xmlDtd* dtd);

    Zu_XString GetDocTypeName() const;
    Zu_XString GetSystemId() const;
    // Always null: entities are not published.
    Zu_DomNamedNodeMap* GetEntities() const { return nullptr; }

    int32_t get_entities(Zu_Variant& out);
    int32_t get_name(Zu_Variant& out);
    int32_t get_systemId(Zu_Variant& out);
};

// An array of node wrappers (each held with one reference): child lists, search results and
// the document's wrapper cache.
class ZU_API Zu_DomNodeArrayObject : public Zu_ObjectArrayObject {
    ZU_DECLARE_TYPE_IDENTITY()

public:
    int32_t Add(Zu_Object* node) { return m_body.Add(node); }
    // "DomNode".
    const char* GetItemTypeName() const override;
};

// Counted holder of one node array, made by the first Add.
class ZU_API Zu_DomNodeArray {
public:
    Zu_DomNodeArray() noexcept = default;
    Zu_DomNodeArray(const Zu_DomNodeArray&) = delete;
    Zu_DomNodeArray& operator=(const Zu_DomNodeArray&) = delete;

    Zu_DomNodeArrayObject* GetPtr() const noexcept
    {
        return static_cast<Zu_DomNodeArrayObject*>(m_array.GetPtr());
    }
    int32_t GetCount() const noexcept { return m_array.IsNull() ? 0 : GetPtr()->GetCount(); }
    // Appends node (referenced); its position, or -1.
    int32_t Add(Zu_DomNode* node);
    void Clear() noexcept { m_array.Release(); }

private:
    Zu_ObjectPtr m_array;
};

// A name-keyed snapshot of node wrappers, in the names' byte order. Each entry holds a
// reference to its wrapper, so a map kept past its document hands out empty shells only.
class ZU_API Zu_DomNamedNodeMap : public Zu_Object {
    ZU_DECLARE_TYPE_IDENTITY()
    ZU_DECLARE_OBJECT_MAP()

public:
    Zu_DomNamedNodeMap() noexcept = default;
    Zu_DomNamedNodeMap(const Zu_DomNamedNodeMap&) = delete;
    Zu_DomNamedNodeMap& operator=(const Zu_DomNamedNodeMap&) = delete;
    ~Zu_DomNamedNodeMap() override;

    int32_t GetSize() const noexcept { return int32_t(m_entries.size()); }
    // The entry at index in name order, or null.
    Zu_DomNode* GetItem(int32_t index) const noexcept;
    Zu_DomNode* GetNamedItem(const Zu_XString& name) const noexcept;
    // Stores node under name (replacing the entry of that name); node, or null for an empty
    // name or a null node.
    Zu_DomNode* SetNamedItem(const Zu_XString& name, Zu_DomNode* node);
    // Removes the entry; the node it held (still alive while the caller's value holds it), or
    // null. The returned node is kept until the next change of the map.
    Zu_DomNode* RemoveNamedItem(const Zu_XString& name);
    // Empties the map.
    void OnDestroy() override;

    int32_t get_length(Zu_Variant& out);
    int32_t method_get_item(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_getNamedItem(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_setNamedItem(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_removeNamedItem(const Zu_Variant* args, int count, Zu_Variant& result);

private:
    typedef std::pair<Zu_XString, Zu_ObjectPtr> Entry;
    // Position of name, or of where it would go; found tells which.
    size_t Find(const Zu_XString& name, bool& found) const noexcept;

    std::vector<Entry, Zu_PoolAllocator<Entry>> m_entries;
    Zu_ObjectPtr m_removed;  // the last removed node, alive until the next change
};

// Type names without a class behind them.
struct ZU_API Zu_DomParseException {
    static const char* _TypeName() noexcept;  // "DomParseException"
    static ZuTypeCode _TypeCode() noexcept;
};
struct ZU_API Zu_DomAttributeArrayObject {
    static const char* _TypeName() noexcept;  // "DomAttributeArray"
    static ZuTypeCode _TypeCode() noexcept;
};
