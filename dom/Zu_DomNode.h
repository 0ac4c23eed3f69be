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

// Base of the character-data classes; never made by the document.
class ZU_API Zu_DomContentNode : public Zu_DomNode {
    ZU_DECLARE_TYPE_IDENTITY()

public:
    using Zu_DomNode::Zu_DomNode;
};

class ZU_API Zu_DomCommentNode : public Zu_DomContentNode {
    ZU_DECLARE_TYPE_IDENTITY()

public:
    using Zu_DomContentNode::Zu_DomContentNode;
    // The wrapper of a comment node (a wrapper of another kind: null).
    static Zu_DomCommentNode* FromXmlComment(xmlNode* node);
};

class ZU_API Zu_DomTextNode : public Zu_DomContentNode {
    ZU_DECLARE_TYPE_IDENTITY()

public:
    using Zu_DomContentNode::Zu_DomContentNode;
    static Zu_DomTextNode* FromXmlTextNode(xmlNode* node);
};

class ZU_API Zu_DomCDATASection : public Zu_DomContentNode {
    ZU_DECLARE_TYPE_IDENTITY()

public:
    using Zu_DomContentNode::Zu_DomContentNode;
    static Zu_DomCDATASection* FromXmlCDATANode(xmlNode* node);
};

class ZU_API Zu_DomElement : public Zu_DomNode {
    ZU_DECLARE_TYPE_IDENTITY()

public:
    using Zu_DomNode::Zu_DomNode;
    static Zu_DomElement* FromXmlElement(xmlNode* node);
};

// Type name "DomAttribut".
class ZU_API Zu_DomAttribute : public Zu_DomNode {
    ZU_DECLARE_TYPE_IDENTITY()

public:
    Zu_DomAttribute() noexcept = default;
    explicit Zu_DomAttribute(xmlAttr* attr) { Set(attr); }
    using Zu_DomNode::Set;
    virtual void Set(xmlAttr* attr);
    static Zu_DomAttribute* FromXmlAttribute(xmlAttr* attr);
};

class ZU_API Zu_DomDocumentType : public Zu_DomNode {
    ZU_DECLARE_TYPE_IDENTITY()

public:
    Zu_DomDocumentType() noexcept = default;
    explicit Zu_DomDocumentType(xmlDtd* dtd) { Set(dtd); }
    using Zu_DomNode::Set;
    virtual void Set(xmlDtd* dtd);
    static Zu_DomDocumentType* FromXmlDtd(xmlDtd* dtd);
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
