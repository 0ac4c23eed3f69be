// Zu_DomDocument: the wrapper of one libxml2 document: it owns the tree, makes and caches the
// wrappers of its nodes, loads trees from bytes and makes new nodes for scripts.
#pragma once

#include <cstdint>
#include <vector>

#include "dom/Zu_DomNode.h"
#include "foundation/Zu_Buffer.h"

struct Zu_DomScope;

// Glob compare over bytes, case-sensitive: "*" matches any run of bytes, "?" any one byte.
// 0 when text matches pattern, else 1 (a null pattern or text counts as the empty text).
extern "C" ZU_API int zu_strpatcmp(const char* pattern, const char* text);

class ZU_API Zu_DomDocument : public Zu_DomNode {
    ZU_DECLARE_TYPE_IDENTITY()
    ZU_DECLARE_OBJECT_MAP()

public:
    Zu_DomDocument() noexcept;
    explicit Zu_DomDocument(xmlDoc* doc);
    ~Zu_DomDocument() override;

    using Zu_DomNode::Set;
    // Replaces the tree: every cached wrapper is detached and the cache released, the old tree
    // (and the nodes of it that no longer hang in it) freed; then doc, when not null, is taken.
    virtual void Set(xmlDoc* doc);
    // Makes and caches the wrapper of a node of this document; null for a null node or the
    // document node.
    virtual Zu_DomNode* CreateDomNodeObject(xmlNode* node);

    xmlDoc* GetXmlDoc() const noexcept;
    // Parses the bytes (XML, or HTML) into a new tree that replaces this one; this document, or
    // null (document unchanged) for a buffer that is empty or starts with a zero byte. Code page
    // 0 is UTF-8. External entities and the network are never loaded.
    Zu_DomDocument* FromXmlBuffer(Zu_Buffer buffer, uint32_t codePage);
    Zu_DomDocument* FromHtmlBuffer(Zu_Buffer buffer, uint32_t codePage);

    Zu_Object* GetDerivedObject() const override { return m_derived; }
    void SetDerivedObject(const Zu_Object* derived) override
    {
        m_derived = const_cast<Zu_Object*>(derived);
    }
    // Detaches every cached wrapper and releases the cache.
    void OnDestroy() override;

    // Each null without a tree.
    Zu_DomElement* GetDocumentElement() const;
    Zu_DomDocumentType* GetDocType() const;
    Zu_DomElement* CreateElement(const Zu_XString& name);
    Zu_DomAttribute* CreateAttribute(const Zu_XString& name);
    Zu_DomTextNode* CreateTextNode(const Zu_XString& text);
    Zu_DomCDATASection* CreateCDATASection(const Zu_XString& text);
    Zu_DomCommentNode* CreateComment(const Zu_XString& text);
    Zu_DomNode* CreateDocumentFragment();
    // The first element in document order whose first attribute named "id" (any case) matches
    // the glob pattern id.
    Zu_DomElement* GetElementById(const Zu_XString& id) const;

    // Searches from the document element in document order (the top-level nodes after it
    // included). Each array is new (count 0), empty without a tree; the elements of an HTML
    // document are found by lower-cased tag patterns, attribute names and paths.
    Zu_DomNodeArrayObject* GetElementsByTagName(const Zu_XString& pattern) const;
    // nsPattern is matched against the namespace prefix ("" for none).
    Zu_DomNodeArrayObject* GetElementsByTagNameNS(const Zu_XString& nsPattern,
                                                  const Zu_XString& pattern) const;
    // Elements whose attrName attribute, trimmed, matches the glob valuePattern.
    Zu_DomNodeArrayObject* GetElementsByTagAttribute(const Zu_XString& pattern,
                                                     const Zu_XString& attrName,
                                                     const Zu_XString& valuePattern) const;
    Zu_DomNodeArrayObject* GetElementsByTagAttributeNS(const Zu_XString& nsPattern,
                                                       const Zu_XString& pattern,
                                                       const Zu_XString& attrName,
                                                       const Zu_XString& valuePattern) const;
    // Elements with a text or CDATA child whose trimmed text the regular expression matches
    // (flags: "i" caseless, "m" multiline, the rest ignored). Needs a run-base object with a
    // global object; a pattern that does not compile finds nothing.
    Zu_DomNodeArrayObject* GetElementsByMatchedTagValue(const Zu_XString& pattern,
                                                        const Zu_XString& valuePattern,
                                                        const Zu_XString& flags) const;
    // XPath; a path not starting with "/" searches the whole document ("//" + path).
    Zu_DomNodeArrayObject* GetElementsByTagPath(const Zu_XString& path) const;
    // The skip-th (from 0) element matching the glob tag among the ancestors, previous or next
    // siblings of node; null without tree, node or tag.
    Zu_DomElement* FindParentElement(Zu_DomNode* node, const Zu_XString& tag, int32_t skip) const;
    Zu_DomElement* FindPrevElement(Zu_DomNode* node, const Zu_XString& tag, int32_t skip) const;
    Zu_DomElement* FindNextElement(Zu_DomNode* node, const Zu_XString& tag, int32_t skip) const;
    // The matching element child of node (null: the document element) when skip, counted down
    // at each match, was below 1; recursive counts every element child's subtree in document
    // order before its next sibling.
    Zu_DomElement* FindChildElement(Zu_DomNode* node, const Zu_XString& tag, int32_t& skip,
                                    bool recursive) const;

    // Number of wrappers made so far.
    int32_t GetCachedCount() const noexcept { return m_cache.GetCount(); }

    int32_t get_doctype(Zu_Variant& out);
    int32_t get_documentElement(Zu_Variant& out);
    int32_t method_createAttribute(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_createCDATASection(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_createComment(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_createDocumentFragment(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_createElement(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_createTextNode(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_getElementById(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_findParentElement(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_findChildElement(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_findPrevElement(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_findNextElement(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_getElementsByTagName(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_getElementsByTagNameNS(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_getElementsByMatchedTagValue(const Zu_Variant* args, int count,
                                                Zu_Variant& result);
    int32_t method_getElementsByTagAttribute(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_getElementsByTagAttributeNS(const Zu_Variant* args, int count,
                                               Zu_Variant& result);
    int32_t method_getElementsByPath(const Zu_Variant* args, int count, Zu_Variant& result);

private:
    // The document walk: from the document element, unbounded.
    Zu_DomScope SearchScope() const;
    // Detaches every cached wrapper (collecting the nodes of this tree that hang in no parent
    // into orphans when given) and releases the cache.
    void DetachWrappers(std::vector<xmlNode*, Zu_PoolAllocator<xmlNode*>>* orphans);
    // Frees the tree with the orphans collected from the cache.
    void FreeTree();
    Zu_DomDocument* LoadBuffer(const Zu_Buffer& buffer, uint32_t codePage, bool html);

    Zu_DomNodeArray m_cache;
    Zu_Object* m_derived = nullptr;  // not counted
};
