// Zu_XmlBin: the binary XML form of Zu_XmlDoc and Zu_XmlNode: magic FE 21, version 4000, a
// name table, then one big-endian record per node in document order (comments left out).
// Reading and writing walk the tree without recursion; both refuse trees nested deeper than
// kMaxBinDepth, so that what is written always reads back.
#include <cstring>

#include <libxml/tree.h>
#include <libxml/dict.h>

#include "foundation/Zu_ByteOrder.h"
#include "object/Zu_HashArray.h"
#include "object/Zu_XmlDoc.h"

namespace {

constexpr uint32_t kMagic = 0xFE21;
constexpr uint32_t kVersion = 4000;
constexpr uint32_t kNoName = 0xFFFF;
constexpr int32_t kMaxNames = 0xFFFF;       // indexes 0 to 0xFFFE; 0xFFFF is "no name"
constexpr uint32_t kMaxNameLength = 0xFFFF;  // a name's length field has two bytes
constexpr uint32_t kMaxAttributes = 0xFFFF;
constexpr int kMaxBinDepth = 1024;

// Record kinds, from a node's first child.
constexpr uint32_t kKindElement = 0x0030;
constexpr uint32_t kKindEmpty = 0x0031;
constexpr uint32_t kKindText = 0x0033;
constexpr uint32_t kKindCData = 0x0034;
constexpr uint32_t kKindOther = 0xFFFF;

const char* C(const xmlChar* text) { return reinterpret_cast<const char*>(text); }

// Nodes whose children and (for elements) attributes are nodes of the tree. An entity
// reference's child is its declaration, a DTD's are declarations: neither is walked.
bool HasNodeChildren(const xmlNode* node)
{
    return node->type == XML_ELEMENT_NODE || node->type == XML_DOCUMENT_NODE ||
           node->type == XML_HTML_DOCUMENT_NODE || node->type == XML_DOCUMENT_FRAG_NODE;
}

const xmlNode* FirstChild(const xmlNode* node) { return HasNodeChildren(node) ? node->children : nullptr; }

const xmlAttr* FirstAttribute(const xmlNode* node)
{
    return node->type == XML_ELEMENT_NODE ? node->properties : nullptr;
}

bool IsComment(const xmlNode* node) { return node->type == XML_COMMENT_NODE; }

// The next node of a pre-order walk of the subtree of start (children first when descend),
// or null at its end; depth follows the levels.
const xmlNode* NextInWalk(const xmlNode* start, const xmlNode* node, bool descend, int& depth,
                          bool (*skip)(const xmlNode*))
{
    if (descend) {
        for (const xmlNode* child = FirstChild(node); child; child = child->next) {
            if (!skip || !skip(child)) {
                ++depth;
                return child;
            }
        }
    }
    while (node != start) {
        for (const xmlNode* next = node->next; next; next = next->next) {
            if (!skip || !skip(next))
                return next;
        }
        node = node->parent;
        --depth;
    }
    return nullptr;
}

// Growable bytes in the pool; a write that cannot grow, or would pass the int32 range, marks
// the writer failed.
class ByteWriter {
public:
    ByteWriter() = default;
    ~ByteWriter() { ZuMemFree(m_data); }
    ByteWriter(const ByteWriter&) = delete;
    ByteWriter& operator=(const ByteWriter&) = delete;

    void Put(const void* bytes, size_t n)
    {
        if (n == 0 || !Reserve(n))
            return;
        std::memcpy(m_data + m_size, bytes, n);
        m_size += n;
    }
    void PutU16(uint32_t v)
    {
        unsigned char field[2];
        ZuPutU16(field, v);
        Put(field, 2);
    }
    // A length in the two-or-four form, then the bytes.
    void PutText(const xmlChar* text)
    {
        const size_t n = text ? std::strlen(C(text)) : 0;
        if (n > INT32_MAX) {
            m_failed = true;
            return;
        }
        unsigned char field[4];
        Put(field, size_t(ZuPutLength(field, uint32_t(n))));
        Put(text, n);
    }
    void Fail() { m_failed = true; }
    bool Failed() const { return m_failed; }
    const unsigned char* Data() const { return m_data; }
    int Size() const { return int(m_size); }

private:
    bool Reserve(size_t n)
    {
        if (m_failed)
            return false;
        if (n > size_t(INT32_MAX) - m_size) {
            m_failed = true;
            return false;
        }
        if (m_size + n <= m_capacity)
            return true;
        size_t capacity = m_capacity < 256 ? 256 : m_capacity * 2;
        while (capacity < m_size + n)
            capacity *= 2;
        void* block = ZuMemRealloc(m_data, capacity);
        if (!block) {
            m_failed = true;
            return false;
        }
        m_data = static_cast<unsigned char*>(block);
        m_capacity = capacity;
        return true;
    }

    unsigned char* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
    bool m_failed = false;
};

// Adds names to the table once each; names met again at the same address (a parsed document
// keeps each name once in its dictionary) skip the table's lookup.
class NameCollector {
public:
    explicit NameCollector(Zu_XStrHashArrayBase& names) : m_names(names) {}
    void Add(const xmlChar* name)
    {
        if (!name || !name[0])
            return;
        const xmlChar*& slot = m_seen[(reinterpret_cast<uintptr_t>(name) >> 4) % kSlots];
        if (slot == name)
            return;
        m_names.AddUnique(C(name));
        slot = name;
    }

private:
    static constexpr size_t kSlots = 64;
    Zu_XStrHashArrayBase& m_names;
    const xmlChar* m_seen[kSlots] = {};
};

// Collects the names of start's subtree: each node's own, its attributes', then its children
// of every kind. False for a tree nested deeper than the reader takes.
bool CollectNames(Zu_XStrHashArrayBase& names, const xmlNode* start)
{
    NameCollector collector(names);
    int depth = 0;
    for (const xmlNode* node = start; node; node = NextInWalk(start, node, true, depth, nullptr)) {
        if (depth > kMaxBinDepth)
            return false;
        collector.Add(node->name);
        for (const xmlAttr* attr = FirstAttribute(node); attr; attr = attr->next)
            collector.Add(attr->name);
    }
    return true;
}

// Name indexes of the table, remembered by name address: a parsed document keeps each name once
// in its dictionary, so most nodes hit.
class NameIndexes {
public:
    explicit NameIndexes(const Zu_XStrHashArrayBase& names) : m_names(names) {}
    uint32_t Of(const xmlChar* name)
    {
        if (!name || !name[0])
            return kNoName;
        Slot& slot = m_slots[(reinterpret_cast<uintptr_t>(name) >> 4) % kSlots];
        if (slot.name != name) {
            const int32_t index = m_names.FindIndex(C(name));
            slot = Slot{name, index < 0 ? kNoName : uint32_t(index)};
        }
        return slot.index;
    }

private:
    static constexpr size_t kSlots = 64;
    struct Slot {
        const xmlChar* name = nullptr;
        uint32_t index = kNoName;
    };
    const Zu_XStrHashArrayBase& m_names;
    Slot m_slots[kSlots];
};

uint32_t KindOf(const xmlNode* node)
{
    const xmlNode* first = FirstChild(node);
    if (!first)
        return kKindEmpty;
    switch (first->type) {
    case XML_ELEMENT_NODE: return kKindElement;
    case XML_TEXT_NODE: return kKindText;
    case XML_CDATA_SECTION_NODE: return kKindCData;
    default: return kKindOther;
    }
}

// The content of the first text or CDATA child, or null.
const xmlChar* ValueOf(const xmlNode* node)
{
    for (const xmlNode* child = FirstChild(node); child; child = child->next) {
        if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE)
            return child->content && child->content[0] ? child->content : nullptr;
    }
    return nullptr;
}

// Attributes with a name: those are written (the reader takes a name for every attribute).
bool HasName(const xmlAttr* attr) { return attr->name && attr->name[0]; }

bool WritesChildren(const xmlNode* node, uint32_t kind)
{
    return kind != kKindText && kind != kKindCData && FirstChild(node);
}

// The records of start's subtree, in document order.
void WriteRecords(ByteWriter& out, const Zu_XStrHashArrayBase& names, const xmlNode* start)
{
    NameIndexes indexes(names);
    int depth = 0;
    for (const xmlNode* node = start; node && !out.Failed();) {
        if (depth > kMaxBinDepth) {
            out.Fail();
            return;
        }
        const uint32_t kind = KindOf(node);
        out.PutU16(kind);
        out.PutU16(indexes.Of(node->name));
        out.PutText(ValueOf(node));
        uint32_t attributes = 0;
        for (const xmlAttr* attr = FirstAttribute(node); attr; attr = attr->next)
            attributes += HasName(attr) ? 1 : 0;
        if (attributes > kMaxAttributes) {
            out.Fail();
            return;
        }
        out.PutU16(attributes);
        for (const xmlAttr* attr = FirstAttribute(node); attr; attr = attr->next) {
            if (!HasName(attr))
                continue;
            out.PutU16(indexes.Of(attr->name));
            out.PutText(attr->children ? attr->children->content : nullptr);
        }
        const bool descend = WritesChildren(node, kind);
        uint32_t children = 0;
        if (descend) {
            for (const xmlNode* child = FirstChild(node); child; child = child->next)
                children += IsComment(child) ? 0 : 1;
        }
        unsigned char field[4];
        out.Put(field, size_t(ZuPutLength(field, children)));
        node = NextInWalk(start, node, descend && children > 0, depth, &IsComment);
    }
}

// ---- reading ----

// A bounded cursor over the stream; every read checks what is left first.
struct ByteReader {
    const unsigned char* data;
    int64_t size;
    int64_t pos;

    int64_t Left() const { return size - pos; }
    bool U16(uint32_t& v)
    {
        if (Left() < 2)
            return false;
        v = ZuGetU16(data + pos);
        pos += 2;
        return true;
    }
    bool Length(uint32_t& v)
    {
        const int taken = ZuGetLength(data + pos, Left(), v);
        pos += taken;
        return taken != 0;
    }
    // n bytes that hold no zero byte: texts of libxml2 never do.
    bool Text(uint32_t n, const unsigned char*& bytes)
    {
        if (n > Left())
            return false;
        bytes = data + pos;
        if (std::memchr(bytes, 0, n))
            return false;
        pos += n;
        return true;
    }
};

// The names of the table as the target document keeps them: interned in its dictionary when it
// has one (nodes then share them, as the text parser's do), else the table's own texts.
class TableNames {
public:
    TableNames(const Zu_XStrHashArrayBase& names, xmlDoc* doc) : m_names(names)
    {
        m_dict = doc ? doc->dict : nullptr;
        const int32_t count = names.GetCount();
        if (m_dict && count > 0) {
            m_interned = static_cast<const xmlChar**>(ZuMemAlloc(sizeof(const xmlChar*) * size_t(count)));
            for (int32_t i = 0; m_interned && i < count; ++i) {
                m_interned[i] = xmlDictLookup(m_dict, reinterpret_cast<const xmlChar*>(Text(uint32_t(i))), -1);
                if (!m_interned[i]) {
                    ZuMemFree(m_interned);
                    m_interned = nullptr;
                }
            }
        }
    }
    ~TableNames() { ZuMemFree(m_interned); }
    TableNames(const TableNames&) = delete;
    TableNames& operator=(const TableNames&) = delete;

    // The name at index, or null when the index is beyond the table.
    const xmlChar* At(uint32_t index) const
    {
        if (index >= uint32_t(m_names.GetCount()))
            return nullptr;
        return m_interned ? m_interned[index] : reinterpret_cast<const xmlChar*>(Text(index));
    }
    // A node named by name (from At); null when it cannot be made.
    xmlNode* NewNode(xmlDoc* doc, const xmlChar* name) const
    {
        // An interned name is the document's: the node takes it as it is.
        if (m_interned)
            return xmlNewDocNodeEatName(doc, nullptr, const_cast<xmlChar*>(name), nullptr);
        return xmlNewDocNode(doc, nullptr, name, nullptr);
    }
    // A text node holding n bytes; short texts are interned, as the text parser does.
    xmlNode* NewText(xmlDoc* doc, const unsigned char* bytes, uint32_t n) const
    {
        static const unsigned char s_empty[1] = {0};
        if (!m_dict || n > kInternedText)
            return xmlNewDocTextLen(doc, n > 0 ? bytes : s_empty, int(n));
        const xmlChar* interned = xmlDictLookup(m_dict, n > 0 ? bytes : s_empty, int(n));
        if (!interned)
            return nullptr;
        xmlNode* text = xmlNewDocTextLen(doc, nullptr, 0);
        if (text)
            text->content = const_cast<xmlChar*>(interned);
        return text;
    }

private:
    static constexpr uint32_t kInternedText = 7;
    const char* Text(uint32_t index) const { return m_names.GetNameAt(int32_t(index)); }

    const Zu_XStrHashArrayBase& m_names;
    xmlDict* m_dict = nullptr;
    const xmlChar** m_interned = nullptr;
};

// Appends an attribute at the end of node's list (kept in last, so that many attributes cost no
// more than a few), with the value as one text node, as xmlNewProp makes it.
bool AppendAttribute(const TableNames& names, xmlNode* node, xmlAttr*& last, const xmlChar* name,
                     const unsigned char* value, uint32_t length)
{
    xmlAttr* attr = xmlNewDocProp(node->doc, name, nullptr);
    if (!attr)
        return false;
    attr->parent = node;
    xmlNode* text = names.NewText(node->doc, value, length);
    if (!text) {
        xmlFreeProp(attr);
        return false;
    }
    text->parent = reinterpret_cast<xmlNode*>(attr);
    attr->children = attr->last = text;
    if (last) {
        last->next = attr;
        attr->prev = last;
    } else {
        node->properties = attr;
    }
    last = attr;
    return true;
}

// Reads the record at the reader's position into node (whose name the record sets); the number
// of child records that follow in children. False for a record that is cut or corrupt.
// A node made by NewChild is named already.
bool ReadRecord(ByteReader& in, const TableNames& names, xmlNode* node, bool named, uint32_t& children)
{
    uint32_t kind = 0, index = 0, length = 0;
    const unsigned char* bytes = nullptr;
    if (!in.U16(kind) || !in.U16(index))
        return false;
    if (index != kNoName) {
        const xmlChar* name = names.At(index);
        if (!name)
            return false;
        if (!named)
            xmlNodeSetName(node, name);
    }
    if (!in.Length(length) || !in.Text(length, bytes))
        return false;
    if (length > 0 && (kind == kKindText || kind == kKindCData)) {
        xmlNode* value = kind == kKindText ? names.NewText(node->doc, bytes, length)
                                           : xmlNewCDataBlock(node->doc, bytes, int(length));
        if (!value)
            return false;
        if (!xmlAddChild(node, value)) {
            xmlFreeNode(value);
            return false;
        }
    }
    uint32_t attributes = 0;
    if (!in.U16(attributes))
        return false;
    xmlAttr* last = nullptr;
    for (uint32_t i = 0; i < attributes; ++i) {
        if (!in.U16(index) || !in.Length(length) || !in.Text(length, bytes))
            return false;
        const xmlChar* name = names.At(index);
        if (!name || !AppendAttribute(names, node, last, name, bytes, length))
            return false;
    }
    return in.Length(children);
}

// A new element child of parent, named as the record at the reader's position names it
// ("noname" when it names none).
xmlNode* NewChild(const ByteReader& in, const TableNames& names, xmlNode* parent)
{
    const xmlChar* name = nullptr;
    if (in.Left() >= 4)
        name = names.At(ZuGetU16(in.data + in.pos + 2));
    xmlNode* child = name ? names.NewNode(parent->doc, name)
                          : xmlNewDocNode(parent->doc, nullptr, reinterpret_cast<const xmlChar*>("noname"), nullptr);
    if (child && !xmlAddChild(parent, child)) {
        xmlFreeNode(child);
        return nullptr;
    }
    return child;
}

struct Level {
    xmlNode* node;
    uint32_t childrenLeft;
};

// The open levels of a read: a few on the stack, more (up to kMaxBinDepth) from the pool.
class LevelStack {
public:
    LevelStack() = default;
    ~LevelStack()
    {
        if (m_levels != m_local)
            ZuMemFree(m_levels);
    }
    LevelStack(const LevelStack&) = delete;
    LevelStack& operator=(const LevelStack&) = delete;

    int Depth() const { return m_depth; }
    Level& Top() { return m_levels[m_depth - 1]; }
    void Pop() { --m_depth; }
    bool Push(const Level& level)
    {
        if (m_depth == kMaxBinDepth)
            return false;
        if (m_depth == m_capacity) {
            const int capacity = m_capacity * 4 < kMaxBinDepth ? m_capacity * 4 : kMaxBinDepth;
            void* block = ZuMemAlloc(sizeof(Level) * size_t(capacity));
            if (!block)
                return false;
            std::memcpy(block, m_levels, sizeof(Level) * size_t(m_depth));
            if (m_levels != m_local)
                ZuMemFree(m_levels);
            m_levels = static_cast<Level*>(block);
            m_capacity = capacity;
        }
        m_levels[m_depth++] = level;
        return true;
    }

private:
    static constexpr int kLocal = 32;
    Level m_local[kLocal];
    Level* m_levels = m_local;
    int m_capacity = kLocal;
    int m_depth = 0;
};

// The records of one subtree into node; the bytes used or ZU_XMLBIN_E_DATA.
int ReadTree(const unsigned char* data, int size, const Zu_XStrHashArrayBase& table, xmlNode* node)
{
    ByteReader in{data, size, 0};
    const TableNames names(table, node->doc);
    LevelStack levels;
    for (bool named = false;; named = true) {
        uint32_t children = 0;
        if (!ReadRecord(in, names, node, named, children))
            return ZU_XMLBIN_E_DATA;
        if (children > 0 && !levels.Push(Level{node, children}))
            return ZU_XMLBIN_E_DATA;  // nested too deep
        while (levels.Depth() > 0 && levels.Top().childrenLeft == 0)
            levels.Pop();
        if (levels.Depth() == 0)
            return int(in.pos);
        --levels.Top().childrenLeft;
        // Children announced and missing: the stream is cut.
        if (in.Left() <= 0 || !(node = NewChild(in, names, levels.Top().node)))
            return ZU_XMLBIN_E_DATA;
    }
}

}  // namespace

// ---- Zu_XmlNode ----

int Zu_XmlNode::MakeBinHeader(Zu_XStrHashArrayBase& names, const xmlNode* node) const
{
    const xmlNode* start = node ? node : m_node;
    if (start && !CollectNames(names, start))
        return -1;
    return names.GetCount();
}

int Zu_XmlNode::SaveBin(Zu_Buffer& out, const Zu_XStrHashArrayBase& names, const xmlNode* node)
{
    const xmlNode* start = node ? node : m_node;
    if (!start)
        return -1;
    ByteWriter records;
    WriteRecords(records, names, start);
    if (records.Failed() || int64_t(out.GetLength()) + records.Size() > INT32_MAX)
        return -1;
    const int oldLength = out.GetLength();
    out.Append(records.Data(), records.Size());
    if (out.GetLength() != oldLength + records.Size())
        return -1;
    return out.GetLength();
}

int Zu_XmlNode::LoadBin(const unsigned char* data, int size, const Zu_XStrHashArrayBase& names,
                        xmlNode* node)
{
    xmlNode* target = node ? node : m_node;
    if (!target || target->type != XML_ELEMENT_NODE || !data || size <= 0)
        return ZU_XMLBIN_E_DATA;
    RemoveAllAttribute(target);
    RemoveAllChild(target);
    return ReadTree(data, size, names, target);
}

// ---- Zu_XmlDoc ----

int Zu_XmlDoc::SaveBin(Zu_Buffer& out)
{
    out.Set(nullptr, 0);
    xmlNode* root = GetRootNode();
    if (!root)
        return 0;
    Zu_XStrHashArrayBase names;
    Zu_XmlNode cursor(root);
    const int count = cursor.MakeBinHeader(names, root);
    if (count < 0 || count > kMaxNames)
        return -1;
    ByteWriter bytes;
    bytes.PutU16(kMagic);
    bytes.PutU16(kVersion);
    bytes.PutU16(uint32_t(count));
    for (int32_t i = 0; i < count; ++i) {
        const Zu_XString& name = names.GetNameAt(i);
        if (uint32_t(name.GetLength()) > kMaxNameLength)
            return -1;
        bytes.PutU16(uint32_t(name.GetLength()));
        bytes.Put(name.GetDataPtr(), size_t(name.GetLength()));
    }
    WriteRecords(bytes, names, root);
    if (bytes.Failed())
        return -1;
    out.Set(bytes.Data(), bytes.Size());
    return out.GetLength() == bytes.Size() ? out.GetLength() : -1;
}

int Zu_XmlDoc::LoadBin(const unsigned char* data, int size)
{
    if (!CreateLibXml2())
        return ZU_XMLBIN_E_DATA;
    // Element names are interned once per document, as the text parser does.
    if (!m_document->dict)
        m_document->dict = xmlDictCreate();
    if (!data || size < 2 || ZuGetU16(data) != kMagic)
        return ZU_XMLBIN_E_MAGIC;
    if (size < 4)
        return ZU_XMLBIN_E_DATA;
    if (ZuGetU16(data + 2) != kVersion)
        return ZU_XMLBIN_E_VERSION;
    ByteReader in{data, size, 4};
    uint32_t count = 0;
    if (!in.U16(count))
        return ZU_XMLBIN_E_DATA;
    Zu_XStrHashArrayBase names;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length = 0;
        const unsigned char* bytes = nullptr;
        if (!in.U16(length) || !in.Text(length, bytes))
            return ZU_XMLBIN_E_DATA;
        // A name given twice would shift every later index: the writer never does it.
        const Zu_XString name(reinterpret_cast<const char*>(bytes), int(length));
        if (names.AddUnique(name) != int32_t(i))
            return ZU_XMLBIN_E_DATA;
    }
    if (in.Left() <= 0)
        return ZU_XMLBIN_E_DATA;
    const int used = Zu_XmlNode(GetRootNode()).LoadBin(data + in.pos, int(in.Left()), names, nullptr);
    return used < 0 ? used : int(in.pos) + used;
}
