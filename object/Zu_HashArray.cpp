// Zu_HashArray: hashing, lookup, growth, rehash and removal of the name-keyed container.
#include "object/Zu_HashArray.h"

#include <cstring>

#include "foundation/Zu_ArrayGrowth.h"
#include "foundation/Zu_StrUtil.h"

namespace {

inline unsigned char FoldAscii(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// Equality with ASCII letters folded; null equal to empty. Locale-independent on purpose.
bool EqualNoCase(const char* a, const char* b)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a ? a : "");
    const unsigned char* q = reinterpret_cast<const unsigned char*>(b ? b : "");
    for (;; ++p, ++q) {
        if (FoldAscii(*p) != FoldAscii(*q))
            return false;
        if (*p == 0)
            return true;
    }
}

// A zeroed table of n node pointers, or null.
Zu_HashNode** AllocTable(int32_t n)
{
    if (n < 1 || n > ZuMaxArrayItems(sizeof(Zu_HashNode*)))
        return nullptr;
    const size_t bytes = size_t(n) * sizeof(Zu_HashNode*);
    void* block = ZuMemAlloc(bytes);
    if (block)
        std::memset(block, 0, bytes);
    return static_cast<Zu_HashNode**>(block);
}

}  // namespace

// ---- hashing ----

uint32_t Zu_HashArrayBase::HashName(const char* name) noexcept
{
    uint32_t h = 5381;
    if (name) {
        for (const char* p = name; *p; ++p)
            h = h * 33u + uint32_t(int32_t(static_cast<int8_t>(*p)));
    }
    return h;
}

uint32_t Zu_HashArrayBase::HashNameNoCase(const char* name) noexcept
{
    uint32_t h = 5381;
    if (name) {
        for (const char* p = name; *p; ++p) {
            const unsigned char folded = FoldAscii(static_cast<unsigned char>(*p));
            h = h * 33u + uint32_t(int32_t(static_cast<int8_t>(folded)));
        }
    }
    return h;
}

uint32_t Zu_HashArrayBase::Hash(const char* name) const noexcept
{
    return m_ops->noCase ? HashNameNoCase(name) : HashName(name);
}

// ---- life cycle ----

Zu_HashArrayBase::Zu_HashArrayBase(const Zu_HashItemOps& ops) noexcept
    : m_ops(&ops), m_buckets(nullptr), m_items(nullptr), m_count(0), m_bucketCount(kMinBuckets),
      m_capacity(0), m_joined(false)
{
}

Zu_HashArrayBase::~Zu_HashArrayBase()
{
    // Freed at once: no reference outlives the container that holds its member.
    RemoveAllNodes(false);
}

// ---- lookup ----

bool Zu_HashArrayBase::NamesEqual(const Zu_XString& stored, const char* name) const noexcept
{
    const char* text = stored;  // never null
    return m_ops->noCase ? EqualNoCase(text, name) : zu_nullstrcmp(text, name) == 0;
}

Zu_HashNode* Zu_HashArrayBase::FindBucketNode(uint32_t hash, const char* name,
                                              int32_t& bucket) const noexcept
{
    bucket = int32_t(hash % uint32_t(m_bucketCount));
    if (!m_buckets)
        return nullptr;
    for (Zu_HashNode* node = m_buckets[bucket]; node; node = node->m_next) {
        if (node->m_hash == hash && NamesEqual(node->GetName(), name))
            return node;
    }
    return nullptr;
}

int32_t Zu_HashArrayBase::FindIndex(const char* name) const noexcept
{
    int32_t bucket;
    const Zu_HashNode* node = FindBucketNode(Hash(name), name, bucket);
    return node ? node->m_pos : -1;
}

// Equality of a stored name (no zero byte inside) with a text of len bytes.
static bool SameName(const Zu_XString& stored, const char* text, int32_t len) noexcept
{
    if (stored.GetLength() == len)
        return std::memcmp(static_cast<const char*>(stored), text, size_t(len)) == 0;
    return std::strcmp(stored, text) == 0;  // a text with a zero byte inside compares up to it
}

inline int32_t Zu_HashArrayBase::FindInChain(const Zu_XString& name, uint32_t hash) const noexcept
{
    if (!m_buckets)
        return -1;
    const char* text = name;
    const int32_t len = name.GetLength();
    for (const Zu_HashNode* node = m_buckets[hash % uint32_t(m_bucketCount)]; node; node = node->m_next) {
        if (node->m_hash == hash && SameName(node->GetName(), text, len))
            return node->m_pos;
    }
    return -1;
}

int32_t Zu_HashArrayBase::FindIndexUnhinted(const Zu_XString& name) const noexcept
{
    return m_ops->noCase ? FindIndex(name) : FindInChain(name, HashName(name));
}

int32_t Zu_HashArrayBase::FindIndexHashed(const Zu_XString& name, uint32_t hash) const noexcept
{
    return m_ops->noCase ? FindIndex(name) : FindInChain(name, hash);
}

const Zu_XString& Zu_HashArrayBase::GetNameAt(int32_t i) const noexcept
{
    const Zu_HashNode* node = GetNodeAt(i);
    return node ? node->GetName() : Zu_XString::_ZuNullString;
}

// ---- adding ----

int32_t Zu_HashArrayBase::AddUnique(const char* name)
{
    const uint32_t hash = Hash(name);
    int32_t bucket;
    if (FindBucketNode(hash, name, bucket))
        return -1;
    return NewNode(hash, name, bucket);
}

int32_t Zu_HashArrayBase::AddName(const char* name)
{
    const uint32_t hash = Hash(name);
    int32_t bucket;
    if (const Zu_HashNode* node = FindBucketNode(hash, name, bucket))
        return node->m_pos;
    return NewNode(hash, name, bucket);
}

int32_t Zu_HashArrayBase::AddName(const Zu_XString& name)
{
    const char* text = name;
    const uint32_t hash = Hash(text);
    int32_t bucket;
    if (const Zu_HashNode* node = FindBucketNode(hash, text, bucket))
        return node->m_pos;
    // A text with a zero inside is named by what precedes the zero: that part is copied.
    const bool whole = int(std::strlen(text)) == name.GetLength();
    return NewNode(hash, text, bucket, whole ? &name : nullptr);
}

int32_t Zu_HashArrayBase::NewNode(uint32_t hash, const char* name, int32_t bucket,
                                  const Zu_XString* shared)
{
    if (m_count == INT32_MAX)
        return -1;
    // Everything that can fail comes before the node is linked, so a failure changes nothing.
    if (!m_buckets && m_capacity == 0 && m_bucketCount == kMinBuckets) {
        if (!MakeJoinedTables())
            return -1;
    } else if (!SetItemCapacity(m_count + 1)) {
        return -1;
    }
    if (!m_buckets) {
        m_buckets = AllocTable(m_bucketCount);
        if (!m_buckets)
            return -1;
    } else if (m_count > m_bucketCount) {
        const int64_t grown = int64_t(m_count) + m_bucketCount;
        Rehash(grown > INT32_MAX ? INT32_MAX : int32_t(grown));
        bucket = int32_t(hash % uint32_t(m_bucketCount));  // a failed rehash keeps the old count
    }
    Zu_HashNode* node = static_cast<Zu_HashNode*>(ZuMemAlloc(sizeof(Zu_HashNode) + m_ops->itemSize));
    if (!node)
        return -1;
    node->m_hash = hash;
    node->m_pos = -1;
    m_ops->construct(node->GetItem());
    // The item carries the name it was found absent under, so the chain invariant holds even
    // when a caller writes only the value.
    Zu_XString& itemName = *static_cast<Zu_XString*>(node->GetItem());
    if (shared)
        itemName = *shared;
    else
        itemName.Set(name, -1);
    if (name && *name && itemName.IsEmpty()) {  // the name's block could not be made
        FreeNode(node);
        return -1;
    }
    node->m_next = m_buckets[bucket];
    m_buckets[bucket] = node;

    node->m_pos = m_count;
    m_items[m_count] = node;
    return m_count++;
}

// ---- capacity and buckets ----

namespace {
// Item index entries of a joined block: most script objects have no more members.
constexpr int32_t kJoinedItems = 4;
}  // namespace

bool Zu_HashArrayBase::MakeJoinedTables() noexcept
{
    constexpr size_t entries = size_t(kJoinedItems) + size_t(kMinBuckets);
    auto* block = static_cast<Zu_HashNode**>(ZuMemAlloc(entries * sizeof(Zu_HashNode*)));
    if (!block)
        return false;
    std::memset(block + kJoinedItems, 0, size_t(kMinBuckets) * sizeof(Zu_HashNode*));
    m_items = block;
    m_capacity = kJoinedItems;
    m_buckets = block + kJoinedItems;
    m_joined = true;
    return true;
}

bool Zu_HashArrayBase::SplitBuckets() noexcept
{
    if (!m_joined)
        return true;
    Zu_HashNode** table = AllocTable(m_bucketCount);
    if (!table)
        return false;
    std::memcpy(table, m_buckets, size_t(m_bucketCount) * sizeof(Zu_HashNode*));
    m_buckets = table;
    m_joined = false;
    return true;
}

int32_t Zu_HashArrayBase::SetItemCapacity(int32_t n)
{
    if (n <= m_capacity)
        return 1;
    const int32_t capacity = ZuGrowCapacity(m_capacity, n, sizeof(Zu_HashNode*));
    if (capacity < n)
        return 0;
    Zu_HashNode** items = static_cast<Zu_HashNode**>(ZuMemAlloc(size_t(capacity) * sizeof(Zu_HashNode*)));
    if (!items)
        return 0;
    if (!SplitBuckets()) {
        ZuMemFree(items);
        return 0;
    }
    for (int32_t i = 0; i < m_count; ++i) {
        items[i] = m_items[i];
        items[i]->m_pos = i;
    }
    ZuMemFree(m_items);
    m_items = items;
    m_capacity = capacity;
    return 1;
}

void Zu_HashArrayBase::Rehash(int32_t n)
{
    if (n < kMinBuckets) {
        if (m_bucketCount == kMinBuckets)
            return;
        n = kMinBuckets;
    }
    if (n > ZuMaxArrayItems(sizeof(Zu_HashNode*)))
        return;  // a table that could never be made: keep the current one
    if (m_buckets) {
        Zu_HashNode** table = AllocTable(n);
        if (!table)
            return;
        for (int32_t i = 0; i < m_count; ++i) {
            Zu_HashNode* node = m_items[i];
            Zu_HashNode*& head = table[node->m_hash % uint32_t(n)];
            node->m_next = head;
            head = node;
        }
        if (!m_joined)
            ZuMemFree(m_buckets);  // joined buckets go with the item index's block
        m_buckets = table;
        m_joined = false;
    }
    m_bucketCount = n;
}

// ---- removal ----

void Zu_HashArrayBase::Unlink(Zu_HashNode* node) noexcept
{
    Zu_HashNode** link = &m_buckets[node->m_hash % uint32_t(m_bucketCount)];
    while (*link && *link != node)
        link = &(*link)->m_next;
    if (*link)
        *link = node->m_next;
    node->m_next = nullptr;
}

void Zu_HashArrayBase::FreeNode(Zu_HashNode* node) noexcept
{
    m_ops->destroy(node->GetItem());
    ZuMemFree(node);
}

namespace {

// Nodes kept while a keep scope is open, in blocks.
struct KeptBlock {
    static constexpr int kSize = 63;
    KeptBlock* next;
    int count;
    struct {
        Zu_HashNode* node;
        const Zu_HashItemOps* ops;
    } kept[kSize];
};

thread_local int t_keepDepth = 0;
thread_local KeptBlock* t_kept = nullptr;

}  // namespace

void Zu_HashArrayBase::OpenKeepScope() noexcept { ++t_keepDepth; }

void Zu_HashArrayBase::CloseKeepScope() noexcept
{
    if (t_keepDepth <= 0 || --t_keepDepth > 0)
        return;
    while (KeptBlock* block = t_kept) {
        t_kept = block->next;
        for (int i = 0; i < block->count; ++i) {
            block->kept[i].ops->destroy(block->kept[i].node->GetItem());
            ZuMemFree(block->kept[i].node);
        }
        ZuMemFree(block);
    }
}

void Zu_HashArrayBase::DropNode(Zu_HashNode* node) noexcept
{
    if (t_keepDepth > 0) {
        KeptBlock* block = t_kept;
        if (!block || block->count == KeptBlock::kSize) {
            block = static_cast<KeptBlock*>(ZuMemAlloc(sizeof(KeptBlock)));
            if (block) {
                block->next = t_kept;
                block->count = 0;
                t_kept = block;
            }
        }
        if (block) {
            block->kept[block->count++] = {node, m_ops};
            // The item is given up now (its value released) and left empty but valid.
            m_ops->destroy(node->GetItem());
            m_ops->construct(node->GetItem());
            return;
        }
    }
    FreeNode(node);
}

int32_t Zu_HashArrayBase::RemoveAt(int32_t index, int32_t n)
{
    if (index < 0 || index >= m_count)
        return 0;
    if (int64_t(index) + n > m_count)
        n = m_count - index;
    if (n < 1)
        return 0;

    // Unlink the run and close the gap first; the items are destroyed only once the container
    // is consistent again, since releasing a value may run code that reaches this container.
    Zu_HashNode* removed = nullptr;
    for (int32_t i = index; i < index + n; ++i) {
        Zu_HashNode* node = m_items[i];
        Unlink(node);
        node->m_next = removed;
        removed = node;
    }
    for (int32_t i = index + n; i < m_count; ++i) {
        Zu_HashNode* node = m_items[i];
        node->m_pos = i - n;
        m_items[i - n] = node;
    }
    m_count -= n;
    if (m_count < m_bucketCount / 4)
        Rehash(m_count);

    while (removed) {
        Zu_HashNode* next = removed->m_next;
        DropNode(removed);
        removed = next;
    }
    return 1;
}

int32_t Zu_HashArrayBase::RemoveByName(const char* name)
{
    const int32_t index = FindIndex(name);
    return index < 0 ? 0 : RemoveAt(index, 1);
}

void Zu_HashArrayBase::RemoveAll() { RemoveAllNodes(true); }

void Zu_HashArrayBase::RemoveAllNodes(bool keep)
{
    // Detach everything first (see RemoveAt), then destroy.
    Zu_HashNode** items = m_items;
    const int32_t count = m_count;
    if (!m_joined)
        ZuMemFree(m_buckets);
    m_joined = false;
    m_buckets = nullptr;
    m_items = nullptr;
    m_count = 0;
    m_capacity = 0;
    m_bucketCount = kMinBuckets;
    for (int32_t i = 0; i < count; ++i) {
        if (keep)
            DropNode(items[i]);
        else
            FreeNode(items[i]);
    }
    ZuMemFree(items);
}

// ---- copying ----

void Zu_HashArrayBase::TakeItems(Zu_HashArrayBase& other) noexcept
{
    if (&other == this || m_count > 0 || other.m_ops->itemSize != m_ops->itemSize)
        return;
    RemoveAllNodes(false);  // the empty tables
    m_buckets = other.m_buckets;
    m_items = other.m_items;
    m_count = other.m_count;
    m_bucketCount = other.m_bucketCount;
    m_capacity = other.m_capacity;
    m_joined = other.m_joined;
    other.m_buckets = nullptr;
    other.m_items = nullptr;
    other.m_count = 0;
    other.m_bucketCount = kMinBuckets;
    other.m_capacity = 0;
    other.m_joined = false;
}

void Zu_HashArrayBase::CopyFromBase(const Zu_HashArrayBase* other)
{
    RemoveAll();
    if (!other || other == this || other->m_ops->itemSize != m_ops->itemSize)
        return;
    for (int32_t i = 0; i < other->m_count; ++i) {
        const Zu_HashNode* source = other->m_items[i];
        const int32_t pos = AddUnique(source->GetName());
        if (pos >= 0)
            m_ops->copy(m_items[pos]->GetItem(), source->GetItem());
    }
}

// ---- item types ----

const Zu_NamedItem Zu_NamedItem::_ZuNullNamedItem{};
const Zu_NamedStr Zu_NamedStr::_ZuNullNamedStr{};
const Zu_Variable Zu_Variable::_ZuNullVariable{};
const Zu_NamedRefItem Zu_NamedRefItem::_ZuNullNamedRefItem{};
const Zu_NoCaseNamedRefItem Zu_NoCaseNamedRefItem::_ZuNullNoCaseNamedRefItem{};
const Zu_PriorRefItem Zu_PriorRefItem::_ZuNullPriorRefItem{};
const Zu_NamedFloatRefItem Zu_NamedFloatRefItem::_ZuNullNamedFloatRefItem{};

// ---- type identity of the ref-item arrays (one text array per class: the address is the code) ----

#define ZU_HASH_TYPE_IDENTITY(cls, var, text)                                                   \
    static const char var[] = text;                                                            \
    const char* cls::_TypeName() noexcept { return var; }                                      \
    ZuTypeCode cls::_TypeCode() noexcept { return reinterpret_cast<ZuTypeCode>(var); }

ZU_HASH_TYPE_IDENTITY(Zu_NoCaseNamedRefItemHashArrayObject, s_typeNameNoCaseHash, "NoCaseNamedRefItemHashArray")
ZU_HASH_TYPE_IDENTITY(Zu_NamedFloatRefItemHashArrayObject, s_typeNameFloatHash, "NamedRefItemHashArray")
ZU_HASH_TYPE_IDENTITY(Zu_NamedRefItemHashArrayObject, s_typeNameRefHash, "NamedRefItemHashArray")
ZU_HASH_TYPE_IDENTITY(Zu_NamedRefItemArrayObject, s_typeNameRefArray, "NamedRefItemArray")
ZU_HASH_TYPE_IDENTITY(Zu_NamedFloatRefItemArrayObject, s_typeNameFloatArray, "NamedRefItemArray")
ZU_HASH_TYPE_IDENTITY(Zu_NoCaseNamedRefItemArrayObject, s_typeNameNoCaseArray, "NoCaseNamedRefItemArray")
ZU_HASH_TYPE_IDENTITY(Zu_PriorRefItemArrayObject, s_typeNamePriorArray, "PriorRefItemArray")

#undef ZU_HASH_TYPE_IDENTITY
