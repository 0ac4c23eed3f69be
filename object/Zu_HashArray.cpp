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

// ---- the joined block: item index entries, node slots, buckets ----

constexpr int32_t kJoinedItems = Zu_HashArrayBase::kJoinedItems;
constexpr int kInlineNodes = Zu_HashArrayBase::kInlineNodes;
constexpr size_t kInlineItemBytes = Zu_HashArrayBase::kInlineItemBytes;
static_assert(kInlineNodes <= 8, "one bit per node slot");
static_assert(sizeof(Zu_HashNode) + kInlineItemBytes <= 255, "a node stride fits a byte");

constexpr size_t kInlineNodesAt = size_t(kJoinedItems) * sizeof(Zu_HashNode*);

inline size_t NodeStride(const Zu_HashItemOps& ops) { return Zu_HashArrayBase::NodeStride(ops); }

inline Zu_HashNode* InlineNode(void* block, size_t stride, int slot)
{
    return reinterpret_cast<Zu_HashNode*>(static_cast<char*>(block) + kInlineNodesAt +
                                          size_t(slot) * stride);
}

// The node number of node among the slots nodes of block (stride bytes apart), or -1.
inline int InlineSlotIn(const void* block, size_t stride, int slots, const Zu_HashNode* node)
{
    uintptr_t offset = reinterpret_cast<uintptr_t>(node) -
                       (reinterpret_cast<uintptr_t>(block) + kInlineNodesAt);
    if (!block || offset >= size_t(slots) * stride)
        return -1;
    int slot = 0;
    for (; offset >= stride; offset -= stride)
        ++slot;
    return slot;
}

// Destroys the items of the node slots in used, then frees the block unless it is lent.
void FreeJoinedBlock(void* block, const Zu_HashItemOps& ops, uint32_t used, bool lent) noexcept
{
    const size_t stride = NodeStride(ops);
    for (int slot = 0; used; ++slot, used >>= 1) {
        if (used & 1)
            ops.destroy(InlineNode(block, stride, slot)->GetItem());
    }
    if (!lent)
        ZuMemFree(block);
}

}  // namespace

// ---- hashing ----

// HashName of a text that is not null; len receives its length.
static inline uint32_t HashMeasured(const char* text, int32_t& len) noexcept
{
    uint32_t h = 5381;
    int32_t n = 0;  // not len: a store through text could reach it, so it would be kept in memory
    for (; text[n]; ++n)
        h = h * 33u + uint32_t(int32_t(static_cast<int8_t>(text[n])));
    len = n;
    return h;
}

uint32_t Zu_HashArrayBase::HashName(const char* name) noexcept
{
    int32_t len;
    return name ? HashMeasured(name, len) : 5381;
}

uint32_t Zu_HashArrayBase::HashName(const char* name, int32_t& len) noexcept
{
    len = 0;
    return name ? HashMeasured(name, len) : 5381;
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
    if (!m_buckets) {
        for (int32_t i = ScanHash(hash, 0); i >= 0; i = ScanHash(hash, i + 1)) {
            if (NamesEqual(m_items[i]->GetName(), name))
                return m_items[i];
        }
        return nullptr;
    }
    for (Zu_HashNode* node = m_buckets[bucket]; node; node = node->m_next) {
        if (node->m_hash == hash && NamesEqual(node->GetName(), name))
            return node;
    }
    return nullptr;
}

int32_t Zu_HashArrayBase::FindIndex(const char* name) const noexcept
{
    if (!m_buckets && !m_ops->noCase) {
        // A few items: names compare sooner than the name hashes.
        const char* text = name ? name : "";
        for (int32_t i = 0; i < m_count; ++i) {
            const Zu_XString& stored = m_items[i]->GetName();
            const char* a = stored;
            const int32_t n = stored.GetLength();
            int32_t k = 0;
            while (k < n && a[k] == text[k])
                ++k;
            if (k == n && text[n] == 0)
                return i;
        }
        return -1;
    }
    int32_t bucket;
    const Zu_HashNode* node = FindBucketNode(Hash(name), name, bucket);
    return node ? node->m_pos : -1;
}

// Equality of a stored name (no zero byte inside) with a text of len bytes.
[[gnu::noinline]] static bool SameName(const Zu_XString& stored, const char* text, int32_t len) noexcept
{
    if (stored.GetLength() == len)
        return std::memcmp(static_cast<const char*>(stored), text, size_t(len)) == 0;
    return std::strcmp(stored, text) == 0;  // a text with a zero byte inside compares up to it
}

inline int32_t Zu_HashArrayBase::FindInChain(const Zu_XString& name, uint32_t hash) const noexcept
{
    if (!m_buckets) {
        for (int32_t i = ScanHash(hash, 0); i >= 0; i = ScanHash(hash, i + 1)) {
            if (SameName(m_items[i]->GetName(), name, name.GetLength()))
                return i;
        }
        return -1;
    }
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
    if (m_ops->noCase)
        return FindIndex(name);
    if (m_buckets)
        return FindInChain(name, HashName(name));
    // A few items: names compare sooner than the name hashes. As SameName, a text with a zero
    // byte inside is named by what precedes the zero.
    const char* text = name;
    const int32_t len = name.GetLength();
    for (int32_t i = 0; i < m_count; ++i) {
        const Zu_XString& stored = m_items[i]->GetName();
        const char* a = stored;
        if (a == text)
            return i;
        const int32_t n = stored.GetLength();
        if (n > len || (n < len && text[n] != 0))
            continue;
        int32_t k = 0;
        while (k < n && a[k] == text[k])
            ++k;
        if (k == n)
            return i;
    }
    return -1;
}

int32_t Zu_HashArrayBase::FindIndexHashedSlow(const Zu_XString& name, uint32_t hash) const noexcept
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
    return NewNode(hash, name);
}

int32_t Zu_HashArrayBase::AddName(const char* name)
{
    const uint32_t hash = Hash(name);
    int32_t bucket;
    if (const Zu_HashNode* node = FindBucketNode(hash, name, bucket))
        return node->m_pos;
    return NewNode(hash, name);
}

int32_t Zu_HashArrayBase::AddName(const Zu_XString& name)
{
    const char* text = name;
    int32_t len;
    uint32_t hash;
    if (m_ops->noCase) {
        hash = HashNameNoCase(text);
        len = int32_t(std::strlen(text));
    } else {
        hash = HashMeasured(text, len);
    }
    int32_t bucket;
    if (const Zu_HashNode* node = FindBucketNode(hash, text, bucket))
        return node->m_pos;
    // A text with a zero inside is named by what precedes the zero: that part is copied.
    const bool whole = len == name.GetLength();
    return NewNode(hash, text, whole ? &name : nullptr);
}

int32_t Zu_HashArrayBase::AddNameHashed(const Zu_XString& name, uint32_t hash)
{
    return AddHashed(name, hash, nullptr);
}

int32_t Zu_HashArrayBase::TakeNameHashed(Zu_XString& name, uint32_t hash)
{
    return AddHashed(name, hash, &name);
}

int32_t Zu_HashArrayBase::AddHashed(const Zu_XString& name, uint32_t hash, Zu_XString* taken)
{
    if (m_ops->noCase)
        return AddName(name);
    const char* text = name;
    int32_t bucket;
    if (!m_buckets) {
        // A few items: most names added are absent, which their stored hashes tell at once.
        const int32_t pos = ScanHash(hash, 0) < 0 ? -1 : FindInChain(name, hash);
        if (pos >= 0)
            return pos;
    } else if (const Zu_HashNode* node = FindBucketNode(hash, text, bucket)) {
        return node->m_pos;
    }
    return NewNode(hash, text, taken ? nullptr : &name, taken);
}

int32_t Zu_HashArrayBase::NewNode(uint32_t hash, const char* name, const Zu_XString* shared,
                                  Zu_XString* taken)
{
    if (m_count == INT32_MAX)
        return -1;
    // Everything that can fail comes before the node is linked, so a failure changes nothing.
    if (m_count < m_capacity && (m_buckets ? m_count <= m_bucketCount : m_count < kJoinedItems)) {
        // Room in the item index and no rehash due: the tables stay as they are.
    } else if (!m_items && m_capacity == 0 && m_bucketCount == kMinBuckets) {
        if (!MakeJoinedTables())
            return -1;
    } else if (!SetItemCapacity(m_count + 1)) {
        return -1;
    }
    if (!m_buckets) {
        // A table of a few items is searched by their stored hashes: buckets come with the
        // item past them.
        if (m_count >= kJoinedItems && !MakeBuckets())
            return -1;
    } else if (m_count > m_bucketCount) {
        const int64_t grown = int64_t(m_count) + m_bucketCount;
        Rehash(grown > INT32_MAX ? INT32_MAX : int32_t(grown));
    }
    Zu_HashNode* node = AllocNode();
    if (!node)
        return -1;
    node->m_hash = hash;
    node->m_pos = -1;
    m_ops->construct(node->GetItem());
    // The item carries the name it was found absent under, so the chain invariant holds even
    // when a caller writes only the value.
    Zu_XString& itemName = *static_cast<Zu_XString*>(node->GetItem());
    const bool handle = shared || taken;
    if (taken)
        itemName = static_cast<Zu_XString&&>(*taken);  // the text name points at, now the item's
    else if (shared)
        itemName = *shared;
    else
        itemName.Set(name, -1);
    if (!handle && name && *name && itemName.IsEmpty()) {  // the name's block could not be made
        FreeNode(node);
        return -1;
    }
    if (m_buckets) {
        Zu_HashNode*& head = m_buckets[hash % uint32_t(m_bucketCount)];
        node->m_next = head;
        head = node;
    } else {
        node->m_next = nullptr;
    }

    node->m_pos = m_count;
    m_items[m_count] = node;
    return m_count++;
}

// ---- capacity and buckets ----

bool Zu_HashArrayBase::MakeJoinedTables() noexcept
{
    void* block = (m_flags & kLentFlag) ? m_block
                                        : ZuMemAlloc(kInlineNodesAt + size_t(m_inlineNodes) * m_nodeStride);
    if (!block)
        return false;
    m_block = block;
    m_flags = uint8_t(m_flags | kJoinedFlag);
    m_inlineUsed = 0;
    m_items = static_cast<Zu_HashNode**>(block);
    m_capacity = kJoinedItems;
    return true;
}

bool Zu_HashArrayBase::MakeBuckets() noexcept
{
    Zu_HashNode** table = AllocTable(m_bucketCount);
    if (!table)
        return false;
    for (int32_t i = 0; i < m_count; ++i) {
        Zu_HashNode* node = m_items[i];
        Zu_HashNode*& head = table[node->m_hash % uint32_t(m_bucketCount)];
        node->m_next = head;
        head = node;
    }
    m_buckets = table;
    return true;
}

inline Zu_HashNode* Zu_HashArrayBase::AllocNode() noexcept
{
    const uint32_t free = ~uint32_t(m_inlineUsed) & ((1u << m_inlineNodes) - 1);
    if ((m_flags & kJoinedFlag) && free) {
        const int slot = __builtin_ctz(free);
        m_inlineUsed = uint8_t(m_inlineUsed | (1u << slot));
        return InlineNode(m_block, m_nodeStride, slot);
    }
    return static_cast<Zu_HashNode*>(ZuMemAlloc(sizeof(Zu_HashNode) + m_ops->itemSize));
}

int Zu_HashArrayBase::InlineSlotOf(const Zu_HashNode* node) const noexcept
{
    return InlineSlotIn(JoinedBlock(), m_nodeStride, m_inlineNodes, node);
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
    for (int32_t i = 0; i < m_count; ++i) {
        items[i] = m_items[i];
        items[i]->m_pos = i;
    }
    if (m_items != JoinedBlock())
        ZuMemFree(m_items);  // the joined block stays: it holds nodes and maybe the buckets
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
        ZuMemFree(m_buckets);
        m_buckets = table;
    }
    m_bucketCount = n;
}

// ---- removal ----

void Zu_HashArrayBase::Unlink(Zu_HashNode* node) noexcept
{
    if (!m_buckets)
        return;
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
    const int slot = InlineSlotOf(node);
    if (slot >= 0)
        m_inlineUsed = uint8_t(m_inlineUsed & ~(1u << slot));
    else
        ZuMemFree(node);
}

namespace {

// Nodes kept while a keep scope is open, in blocks. An entry is a node of its own (used 0) or
// a joined block whose node slots in used hold items; a lent joined block is not freed.
struct KeptBlock {
    static constexpr int kSize = 63;
    KeptBlock* next;
    int count;
    struct {
        void* memory;
        const Zu_HashItemOps* ops;
        uint32_t used;
        bool lent;
        void* lender;  // of a lent block: the memory it is lent from, once that is freed
    } kept[kSize];
};

thread_local int t_keepDepth = 0;
thread_local KeptBlock* t_kept = nullptr;
ZU_HOT_TLS thread_local int t_lentKept = 0;  // kept lent blocks whose lender still lives

// Adds an entry to the thread's kept list; false when no memory is left for it.
bool Keep(void* memory, const Zu_HashItemOps& ops, uint32_t used, bool lent = false) noexcept
{
    KeptBlock* block = t_kept;
    if (!block || block->count == KeptBlock::kSize) {
        block = static_cast<KeptBlock*>(ZuMemAlloc(sizeof(KeptBlock)));
        if (!block)
            return false;
        block->next = t_kept;
        block->count = 0;
        t_kept = block;
    }
    block->kept[block->count++] = {memory, &ops, used, lent, nullptr};
    if (lent)
        ++t_lentKept;
    return true;
}

// A joined block the container gives up: kept while a keep scope is open and a node slot
// still holds an (empty) item a reference may reach, else freed (a lent one only emptied).
// True when it was kept.
bool ReleaseJoinedBlock(void* block, const Zu_HashItemOps& ops, uint32_t used, bool lent) noexcept
{
    if (used && t_keepDepth > 0 && Keep(block, ops, used, lent))
        return true;
    FreeJoinedBlock(block, ops, used, lent);
    return false;
}

}  // namespace

void Zu_HashArrayBase::OpenKeepScope() noexcept { ++t_keepDepth; }

void Zu_HashArrayBase::CloseKeepScope() noexcept
{
    if (t_keepDepth <= 0 || --t_keepDepth > 0)
        return;
    while (KeptBlock* block = t_kept) {
        t_kept = block->next;
        for (int i = 0; i < block->count; ++i) {
            const auto& kept = block->kept[i];
            if (kept.used) {
                FreeJoinedBlock(kept.memory, *kept.ops, kept.used, kept.lent);
                if (kept.lender)
                    ZuMemFree(kept.lender);
                continue;
            }
            kept.ops->destroy(static_cast<Zu_HashNode*>(kept.memory)->GetItem());
            ZuMemFree(kept.memory);
        }
        ZuMemFree(block);
    }
    t_lentKept = 0;
}

bool Zu_HashArrayBase::KeepLender(void* memory, size_t size) noexcept
{
    if (t_lentKept <= 0)
        return false;
    const uintptr_t start = reinterpret_cast<uintptr_t>(memory);
    for (KeptBlock* block = t_kept; block; block = block->next) {
        for (int i = 0; i < block->count; ++i) {
            auto& kept = block->kept[i];
            if (kept.lent && !kept.lender &&
                reinterpret_cast<uintptr_t>(kept.memory) - start < size) {
                kept.lender = memory;
                --t_lentKept;
                return true;
            }
        }
    }
    return false;
}

void Zu_HashArrayBase::DropNode(Zu_HashNode* node) noexcept
{
    if (t_keepDepth > 0 && Keep(node, *m_ops, 0)) {
        // The item is given up now (its value released) and left empty but valid.
        m_ops->destroy(node->GetItem());
        m_ops->construct(node->GetItem());
        return;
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
    // Items of joined-block nodes move out first, as that code may free the block: inside a
    // keep scope such a node stays, empty, until the block goes; else its slot is free again.
    const Zu_HashItemOps& ops = *m_ops;
    alignas(16) unsigned char moved[kInlineNodes][kInlineItemBytes];
    int movedCount = 0;
    Zu_HashNode* removed = nullptr;
    for (int32_t i = index; i < index + n; ++i) {
        Zu_HashNode* node = m_items[i];
        Unlink(node);
        const int slot = InlineSlotOf(node);
        if (slot < 0) {
            node->m_next = removed;
            removed = node;
            continue;
        }
        std::memcpy(moved[movedCount++], node->GetItem(), ops.itemSize);
        if (t_keepDepth > 0)
            ops.construct(node->GetItem());
        else
            m_inlineUsed = uint8_t(m_inlineUsed & ~(1u << slot));
    }
    for (int32_t i = index + n; i < m_count; ++i) {
        Zu_HashNode* node = m_items[i];
        node->m_pos = i - n;
        m_items[i - n] = node;
    }
    m_count -= n;
    if (m_count < m_bucketCount / 4)
        Rehash(m_count);

    for (int i = 0; i < movedCount; ++i)
        ops.destroy(moved[i]);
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

void Zu_HashArrayBase::ReleaseAll() noexcept
{
    void* block = JoinedBlock();
    if (!block || m_items != block || m_buckets) {
        RemoveAllNodes(false, true);
        return;
    }
    // A small table in its joined block (most script objects): detached as RemoveAllNodes does,
    // then one pass that destroys each item and frees the nodes of their own; the block goes last.
    Zu_HashNode* const* items = m_items;
    const int32_t count = m_count;
    const bool lent = (m_flags & kLentFlag) != 0;
    const uintptr_t first = reinterpret_cast<uintptr_t>(block) + kInlineNodesAt;
    const uintptr_t span = uintptr_t(m_inlineNodes) * m_nodeStride;
    m_block = nullptr;
    m_flags = uint8_t(m_flags & kNoCaseFlag);
    m_inlineUsed = 0;
    m_items = nullptr;
    m_count = 0;
    m_capacity = 0;
    m_bucketCount = kMinBuckets;
    void (*const destroy)(void*) = m_ops->destroy;
    for (int32_t i = 0; i < count; ++i) {
        Zu_HashNode* node = items[i];
        destroy(node->GetItem());
        if (reinterpret_cast<uintptr_t>(node) - first >= span)
            ZuMemFree(node);
    }
    if (!lent)
        ZuMemFree(block);
}

void Zu_HashArrayBase::RemoveAllNodes(bool keep, bool unlend) noexcept
{
    // Detach everything first (see RemoveAt), then destroy.
    Zu_HashNode** items = m_items;
    const int32_t count = m_count;
    void* block = JoinedBlock();
    const bool lent = (m_flags & kLentFlag) != 0;
    uint32_t used = m_inlineUsed;
    if (m_buckets)
        ZuMemFree(m_buckets);
    if (lent && !unlend) {
        m_flags = uint8_t(m_flags & ~kJoinedFlag);  // the lent block waits for the next items
    } else {
        m_block = nullptr;
        m_flags = uint8_t(m_flags & kNoCaseFlag);
    }
    m_inlineUsed = 0;
    m_buckets = nullptr;
    m_items = nullptr;
    m_count = 0;
    m_capacity = 0;
    m_bucketCount = kMinBuckets;
    const bool keepInline = keep && t_keepDepth > 0;
    // The joined block's nodes: an address range, slot 0 or 1.
    static_assert(kInlineNodes <= 2, "a joined-block node is in slot 0 or 1");
    const uintptr_t first = reinterpret_cast<uintptr_t>(block) + kInlineNodesAt;
    const uintptr_t span = block ? uintptr_t(m_inlineNodes) * m_nodeStride : 0;
    for (int32_t i = 0; i < count; ++i) {
        Zu_HashNode* node = items[i];
        const uintptr_t offset = reinterpret_cast<uintptr_t>(node) - first;
        if (offset >= span) {
            if (keep)
                DropNode(node);
            else
                FreeNode(node);
            continue;
        }
        // A node of the detached joined block: no per-node free.
        m_ops->destroy(node->GetItem());
        if (keepInline)
            m_ops->construct(node->GetItem());
        else
            used &= ~(1u << (offset >= m_nodeStride ? 1 : 0));
    }
    if (items != block)
        ZuMemFree(items);
    // A lent block a keep scope holds is not made again: the next one comes from the pool.
    if (block && ReleaseJoinedBlock(block, *m_ops, used, lent) && lent && m_block == block &&
        !(m_flags & kJoinedFlag)) {
        m_block = nullptr;
        m_flags = uint8_t(m_flags & kNoCaseFlag);
    }
}

// ---- copying ----

void Zu_HashArrayBase::TakeItems(Zu_HashArrayBase& other) noexcept
{
    if (&other == this || m_count > 0 || other.m_ops->itemSize != m_ops->itemSize)
        return;
    if (m_items || m_buckets || JoinedBlock())
        RemoveAllNodes(false);  // the empty tables
    m_buckets = other.m_buckets;
    m_items = other.m_items;
    m_count = other.m_count;
    m_bucketCount = other.m_bucketCount;
    m_capacity = other.m_capacity;
    m_inlineUsed = other.m_inlineUsed;
    if (other.m_flags & kJoinedFlag) {
        // The joined block goes with its items; a lender's next block comes from the pool.
        m_block = other.m_block;
        m_flags = uint8_t((m_flags & kNoCaseFlag) | (other.m_flags & (kLentFlag | kJoinedFlag)));
        other.m_block = nullptr;
        other.m_flags = uint8_t(other.m_flags & kNoCaseFlag);
    }
    other.m_buckets = nullptr;
    other.m_items = nullptr;
    other.m_count = 0;
    other.m_bucketCount = kMinBuckets;
    other.m_capacity = 0;
    other.m_inlineUsed = 0;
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
