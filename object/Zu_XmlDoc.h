// Zu_XmlDoc: an object owning one libxml2 document (text load and save), with Zu_XmlNode and
// Zu_XmlAttr, the one-pointer cursors that walk and edit its elements and attributes.
#pragma once

#include <cstdint>

#include "foundation/Zu_Buffer.h"
#include "foundation/Zu_XString.h"
#include "object/Zu_Object.h"
#include "platform/Zu_Platform.h"

// libxml2's tree types, declared as libxml2 does so that users need not include its headers.
struct _xmlDoc;
struct _xmlNode;
struct _xmlAttr;
typedef struct _xmlDoc xmlDoc;
typedef struct _xmlNode xmlNode;
typedef struct _xmlAttr xmlAttr;

struct Zu_NamedStr;
class Zu_XStrHashArrayBase;

// Failures of the binary form's readers (a success is the number of bytes used).
constexpr int ZU_XMLBIN_E_MAGIC = -1;    // the data does not start with FE 21
constexpr int ZU_XMLBIN_E_VERSION = -2;  // a version other than 4000
constexpr int ZU_XMLBIN_E_DATA = -3;     // cut or corrupt data, or a tree nested too deep

// Results are 1/0 unless said otherwise. Texts returned by pointer belong to the tree: copy them,
// never free them; they stay valid until that part of the tree changes.
class ZU_API Zu_XmlDoc : public Zu_Object {
public:
    // No document; sets libxml2's keep-blanks default to 0 (blank-only text is dropped).
    Zu_XmlDoc();
    Zu_XmlDoc(const Zu_XmlDoc&) = delete;
    Zu_XmlDoc& operator=(const Zu_XmlDoc&) = delete;
    ~Zu_XmlDoc() override;

    // 1 while a document is held.
    int HasContent() const override;

    // Process-wide preparation of libxml2, any number of times: the first call points its memory
    // functions at the pool (unless they already are) and installs the parse-error router; every
    // call runs xmlInitParser. Must precede every other libxml2 use of the process.
    static void InitParser();
    // Empties the parse-error table, then xmlCleanupParser.
    static void CleanupParser();
    // For a host thread that ends. libxml2 frees its per-thread state itself when the thread
    // exits, so there is nothing to release here.
    static void CleanupThreadState();

    // Frees the document, then parses size bytes (below 0: up to the first zero byte). External
    // entities and DTDs are not loaded, the network is never used and libxml2's limits on entity
    // expansion stay in force. 1 when a document resulted; otherwise 0 and no document. The
    // thread's last libxml2 error is this load's own afterwards: none after a clean parse, the
    // reason of a failure ("Document is empty" for an empty text).
    // key is the parse's URL, under which the parse-error router finds the receiver of its
    // messages (Zu_XmlErrorContext::AddErrorEvent before the parse, RemoveErrorEvent after); an
    // empty key gives the parse one of its own (Zu_XmlErrorContext::NewParseKey), which no
    // receiver knows.
    int LoadXML(const char* text, int size, const Zu_XString& key = Zu_XString());
    // Binary data (IsBinary) goes to LoadBin, whose result is returned (bytes used, or a
    // negative ZU_XMLBIN_E_ code); other data as LoadXML with a key of its own.
    int Load(const Zu_Buffer& data);
    // 1 when data has at least 3 bytes and starts with FE 21.
    static int IsBinary(const Zu_Buffer& data);

    // The encoding names a character set known to libxml2; an empty one leaves libxml2's default
    // (the document's own encoding, UTF-8 when it has none). format non-zero indents.
    // Whole document with its declaration, from the first "<" of libxml2's dump. 0 without a
    // document or when libxml2 gives nothing (out unchanged); else 1 when out is not empty.
    int SaveXML(Zu_XString& out, const Zu_XString& encoding, int format) const;
    // Whole document without declaration; 0 (out unchanged) without a document or on failure.
    int SaveXML_NODECL(Zu_XString& out, const Zu_XString& encoding, int format) const;

    // Binary form (Zu_XmlBin.cpp). SaveBin replaces out by the form of the root element's tree
    // and returns its length: 0 (out empty) without a document or root, -1 (out empty) for a
    // tree the form cannot carry (more than 65535 names or attributes of a node, a name longer
    // than 65535 bytes, nesting beyond 1024 levels). Namespaces are not stored; comments,
    // the children of a node whose first child is text or CDATA, and attributes without a name
    // are left out.
    int SaveBin(Zu_Buffer& out);
    // Makes a new document with an empty root element "root", then reads the form into it: the
    // bytes used, or ZU_XMLBIN_E_MAGIC, ZU_XMLBIN_E_VERSION or ZU_XMLBIN_E_DATA (the document then
    // holds what was read before the failure). Never reads beyond size bytes.
    int LoadBin(const unsigned char* data, int size);

    // Frees the document; makes a new one, version "1.0", root element "root". 0 on failure.
    int CreateLibXml2();
    void FreeDoc();
    xmlDoc* GetDocument() const noexcept { return m_document; }
    // The root element; null without a document.
    xmlNode* GetRootNode() const;
    // The calling thread's last libxml2 error: "message [on line N]" when it names a file and a
    // line, else the message. 0 (out unchanged) when there is none.
    static int GetLastErrorMsg(Zu_XString& out);

private:
    Zu_XString m_name;        // kept for layout; no member uses it
    xmlDoc* m_document = nullptr;  // owned
};

// Cursor over the nodes of a document: owns nothing, copied freely, dangling once its document is
// freed. It normally stands on an element; after MoveToParent from the root element it stands on
// the document node. Child navigation sees element children only. Names match without regard to
// ASCII case; a null name equals the empty one and nothing else. Every member answers null or 0
// on an empty cursor and changes nothing.
class ZU_API Zu_XmlNode {
public:
    ZU_POOL_NEW_DELETE

    static const Zu_XmlNode _NullNode;

    constexpr Zu_XmlNode() noexcept : m_node(nullptr) {}
    constexpr Zu_XmlNode(xmlNode* node) noexcept : m_node(node) {}

    xmlNode* GetNode() const noexcept { return m_node; }
    bool IsEmpty() const noexcept { return m_node == nullptr; }

    // ---- navigation ----
    int IsHaveChild() const;
    int GetChildCount() const;
    // Element child number index (from 0); null beyond the last.
    xmlNode* GetChild(int index) const;
    // Element child number index among those whose name matches.
    xmlNode* GetChild(const char* name, int index) const;
    xmlNode* GetFirstChild() const;
    xmlNode* GetNext() const;
    xmlNode* GetRoot() const;
    // Parent of any kind (the document node for the root element).
    xmlNode* GetParent() const;
    // As GetChild by name, counting only children with a namespace whose URI matches href.
    xmlNode* GetNSChild(const char* name, const char* href, int index) const;
    xmlNode* GetFirstNSChild(const char* name, const char* href) const;
    xmlNode* GetNextNS(const char* name, const char* href) const;
    // Moves return 1; a move that finds no target returns 0 and leaves the cursor EMPTY.
    int MoveToChild();
    int MoveToNext();
    int MoveToPrev();
    int MoveToParent();

    // ---- attributes (of an element; other nodes have none) ----
    int IsHaveAttr(const char* name) const;
    int GetAttrCount() const;
    xmlAttr* GetFirstAttr() const;
    // Of attribute number index (from 0): name, value text, namespace URI, namespace prefix.
    const char* GetAttrID(int index) const;
    const char* GetAttrStr(int index) const;
    const char* GetAttrNS(int index) const;
    const char* GetAttrPrefix(int index) const;
    // Value text of the named attribute; null when absent or without a value node.
    const char* GetAttrStr(const char* name) const;
    const char* GetNSAttrStr(const char* name, const char* href) const;
    // Always adds a new attribute, even when one of that name exists.
    xmlAttr* AddAttrStr(const char* name, const char* value);
    xmlAttr* AddAttrItem(const Zu_NamedStr& item);
    // Replaces the value of an existing attribute, else adds one.
    xmlAttr* SetAttrStr(const char* name, const char* value);
    // 0 when absent.
    int RemoveAttribute(const char* name);
    // Of node, or of the cursor's node when node is null; 0 when there were none.
    int RemoveAllAttribute(xmlNode* node);
    void ClearAttrList();

    // ---- editing and values ----
    void SetName(const Zu_XString& name);
    xmlNode* AppendChild(const char* name);
    int AddChild(const char* name);
    int AddAndMoveToChild(const char* name);
    // Inserts before element child number index; null (nothing inserted) when there is no such
    // child, so index == GetChildCount() inserts nothing.
    xmlNode* InsertChild(int index, const char* name);
    int InsertAndMoveToChild(int index, const char* name);
    // Frees child when the cursor's node is its parent; else 0.
    int RemoveChild(xmlNode* child);
    int RemoveChild(int index);
    // Frees every child of node (or of the cursor's node); 0 when there were none. Afterwards the
    // child list is empty (first and last child null).
    int RemoveAllChild(xmlNode* node);
    void ClearChildList();
    // All attributes and all children of node (or of the cursor's node).
    void Clear(xmlNode* node);
    // 0 no value, 1 text, 2 CDATA: the first child that is a non-blank text or a CDATA section.
    int GetValueMode() const;
    // That child's content (text untrimmed), or null.
    const char* GetValue() const;
    // Mode 1: one text node becomes the only child; mode 2: one CDATA section; other modes
    // change nothing. text may point into the children being replaced.
    void SetValue(const char* text, int mode);
    // The node and its subtree, without declaration (encoding as for Zu_XmlDoc; the second form
    // "utf-8").
    int SaveXML_NODECL(Zu_XString& out, const Zu_XString& encoding, int format) const;
    int SaveXML_NODECL(Zu_XString& out, int format) const;
    // Copies name, attributes, prefixed namespace declarations and value onto target's node.
    // 0 when either cursor is empty or not on an element, or both stand on the same node.
    int CopyTo(Zu_XmlNode* target);
    // CopyTo, then element and comment children recursively. 0 as CopyTo, and when one node lies
    // inside the other.
    int CopyAllTo(Zu_XmlNode* target);

    // ---- binary form (Zu_XmlBin.cpp); node null: the cursor's node ----
    // Adds the names of node's subtree (its own, its attributes', then its children's) to
    // names; the table's size, or -1 for a subtree nested beyond 1024 levels.
    int MakeBinHeader(Zu_XStrHashArrayBase& names, const xmlNode* node) const;
    // Appends the records of node's subtree, names looked up in names (0xFFFF when absent);
    // out's new length, or -1 (out unchanged) when the subtree cannot be written.
    int SaveBin(Zu_Buffer& out, const Zu_XStrHashArrayBase& names, const xmlNode* node);
    // Replaces the attributes and children of node, an element, by the records at data: the
    // bytes used, or ZU_XMLBIN_E_DATA.
    int LoadBin(const unsigned char* data, int size, const Zu_XStrHashArrayBase& names, xmlNode* node);

private:
    xmlNode* m_node;
};
static_assert(sizeof(Zu_XmlNode) == sizeof(void*), "a node cursor is exactly one pointer");

// Cursor over the attributes of a node. Unlike the node moves, a move at the end of the list
// returns 0 and leaves the cursor where it was; an empty cursor gives 0.
class ZU_API Zu_XmlAttr {
public:
    ZU_POOL_NEW_DELETE

    constexpr Zu_XmlAttr() noexcept : m_attr(nullptr) {}
    constexpr Zu_XmlAttr(xmlAttr* attr) noexcept : m_attr(attr) {}

    xmlAttr* GetAttr() const noexcept { return m_attr; }
    bool IsEmpty() const noexcept { return m_attr == nullptr; }

    int MoveToNext();
    int MoveToPrev();

private:
    xmlAttr* m_attr;
};
static_assert(sizeof(Zu_XmlAttr) == sizeof(void*), "an attribute cursor is exactly one pointer");
