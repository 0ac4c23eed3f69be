// Zu_HashArray: the one name-keyed container (items in insertion order, reached by position or by
// name through djb2 buckets), its item types, and the ref-item hash array objects.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "foundation/Zu_XString.h"
#include "object/Zu_ArrayObject.h"
#include "object/Zu_ObjectPtr.h"
#include "value/Zu_Variant.h"

// Header of every node; the item follows it directly and starts with its name (a Zu_XString).
struct Zu_HashNode {
    uint32_t m_hash;      // of the name, computed once
    int32_t m_pos;        // entry in the item index; -1 while the node is being created
    Zu_HashNode* m_next;  // next node of the same bucket chain

    void* GetItem() noexcept { return this + 1; }
    const void* GetItem() const noexcept { return this + 1; }
    const Zu_XString& GetName() const noexcept { return *static_cast<const Zu_XString*>(GetItem()); }
};

// How the container makes, copies and destroys the items of one item type.
struct Zu_HashItemOps {
    size_t itemSize;
    bool noCase;                                       // names compare with ASCII case folded
    void (*construct)(void* item);                     // an empty item (all fields zero/empty)
    void (*destroy)(void* item);
    void (*copy)(void* target, const void* source);    // the whole item; target is constructed
};

// The container. Invariants: entry i of the item index is a node whose position is i for every
// i below count; once the buckets are made (with the item past kJoinedItems; until then the
// few items are searched by their stored hashes) each node is in the chain of (hash mod bucket
// count); names are unique under the container's comparison; count <= capacity; the bucket
// count is never below 5.
// No lock: a caller that shares a container between threads serialises its use.
class ZU_API Zu_HashArrayBase {
public:
    ZU_POOL_NEW_DELETE

    static constexpr int32_t kMinBuckets = 5;
    // Item index entries of a joined block: most script objects have no more members.
    static constexpr int32_t kJoinedItems = 4;
    // Nodes in a joined block, for items of at most kInlineItemBytes: two keep the block of a
    // script object's table in the pool's 160-byte class (a third costs a bigger class for every
    // table, more than the block of its own it saves for tables of three).
    static constexpr int kInlineNodes = 2;
    static constexpr size_t kInlineItemBytes = 64;
    // Bytes from one node of a joined block to the next.
    static constexpr size_t NodeStride(const Zu_HashItemOps& ops) noexcept
    {
        return (sizeof(Zu_HashNode) + ops.itemSize + alignof(Zu_HashNode) - 1) &
               ~(alignof(Zu_HashNode) - 1);
    }
    // Bytes of the joined block of a container of ops's item type.
    static constexpr size_t JoinedBytes(const Zu_HashItemOps& ops) noexcept
    {
        return size_t(kJoinedItems) * sizeof(Zu_HashNode*) +
               size_t(ops.itemSize <= kInlineItemBytes ? kInlineNodes : 0) * NodeStride(ops);
    }

    // djb2 over the bytes taken as signed 8-bit values, wrapping at 32 bits; null hashes as "".
    static uint32_t HashName(const char* name) noexcept;
    // The same; len receives the bytes hashed (up to the first zero).
    static uint32_t HashName(const char* name, int32_t& len) noexcept;
    // The same over the name with ASCII letters folded to lower case.
    static uint32_t HashNameNoCase(const char* name) noexcept;

    // Inline, so that the item type's sizes fold into the fields.
    explicit Zu_HashArrayBase(const Zu_HashItemOps& ops) noexcept
        : m_ops(&ops), m_buckets(nullptr), m_items(nullptr), m_block(nullptr), m_count(0),
          m_bucketCount(kMinBuckets), m_capacity(0), m_inlineUsed(0),
          m_inlineNodes(uint8_t(ops.itemSize <= kInlineItemBytes ? kInlineNodes : 0)),
          m_nodeStride(uint8_t(NodeStride(ops))), m_flags(ops.noCase ? kNoCaseFlag : 0)
    {
    }
    ~Zu_HashArrayBase()
    {
        // Freed at once: no reference outlives the container that holds its member.
        if (m_items || m_buckets)
            RemoveAllNodes(false);
    }
    Zu_HashArrayBase(const Zu_HashArrayBase&) = delete;
    Zu_HashArrayBase& operator=(const Zu_HashArrayBase&) = delete;

    int32_t GetCount() const noexcept { return m_count; }
    int32_t GetBucketCount() const noexcept { return m_bucketCount; }
    int32_t GetCapacity() const noexcept { return m_capacity; }
    bool IsNoCase() const noexcept { return m_flags & kNoCaseFlag; }

    // The hash of name under this container's comparison.
    uint32_t Hash(const char* name) const noexcept;
    // The node named name (stored hash compared first), or null; bucket always receives
    // hash mod bucket count.
    Zu_HashNode* FindBucketNode(uint32_t hash, const char* name, int32_t& bucket) const noexcept;
    // Position of the item named name, or -1.
    int32_t FindIndex(const char* name) const noexcept;
    // The same for a name of known length; the item at hint (an earlier result for the name, maybe
    // stale or out of range) is tried first, without hashing.
    int32_t FindIndexHinted(const Zu_XString& name, int32_t hint) const noexcept
    {
        return IsNameAt(name, hint) ? hint : FindIndexUnhinted(name);
    }
    // The node named name, or null; hint as for FindIndexHinted, and it receives the position
    // of the node found.
    [[gnu::always_inline]] Zu_HashNode* FindNodeHinted(const Zu_XString& name, int32_t& hint) const noexcept
    {
        if (Zu_HashNode* node = NodeNamedAt(name, hint))
            return node;
        const int32_t pos = FindIndexUnhinted(name);
        if (pos < 0)
            return nullptr;
        hint = pos;
        return m_items[pos];
    }
    // True when the item at pos is named name (a case-sensitive container; pos may be out of
    // range). Neither hashes nor walks a chain.
    bool IsNameAt(const Zu_XString& name, int32_t pos) const noexcept { return NodeNamedAt(name, pos); }
    // The node at pos when IsNameAt(name, pos), else null.
    [[gnu::always_inline]] Zu_HashNode* NodeNamedAt(const Zu_XString& name, int32_t pos) const noexcept
    {
        return (m_flags & kNoCaseFlag) ? nullptr : CasedNodeNamedAt(name, pos);
    }
    // NodeNamedAt for a container known to be case-sensitive.
    [[gnu::always_inline]] Zu_HashNode* CasedNodeNamedAt(const Zu_XString& name,
                                                         int32_t pos) const noexcept
    {
        if (uint32_t(pos) >= uint32_t(m_count))
            return nullptr;
        Zu_HashNode* node = m_items[pos];
        const Zu_XString& stored = node->GetName();
        const char* a = stored.GetDataPtr();
        const char* b = name.GetDataPtr();
        if (a == b)
            return node;  // one shared text: a name added from the very string looked up
        const int32_t len = name.GetLength();
        if (stored.GetLength() != len)
            return nullptr;
        if (len == 0)
            return node;  // both empty, one maybe null
        int32_t i = 0;
        while (i < len && a[i] == b[i])
            ++i;
        return i == len ? node : nullptr;
    }
    // The node at pos when its name is the very text of name (a name added from the string looked
    // up), else null: no text is compared.
    [[gnu::always_inline]] Zu_HashNode* NodeSharingNameAt(const Zu_XString& name,
                                                          int32_t pos) const noexcept
    {
        if (uint32_t(pos) >= uint32_t(m_count))
            return nullptr;
        Zu_HashNode* node = m_items[pos];
        return node->GetName().GetDataPtr() == name.GetDataPtr() ? node : nullptr;
    }
    // Position of the item named name, or -1, with hash its HashName (unused where names fold
    // case): a name looked up in many containers is hashed once.
    int32_t FindIndexHashed(const Zu_XString& name, uint32_t hash) const noexcept
    {
        // A few items without buckets: an absent name (the usual case here) shows at once.
        if (!m_buckets && !(m_flags & kNoCaseFlag) && ScanHash(hash, 0) < 0)
            return -1;
        return FindIndexHashedSlow(name, hash);
    }
    // -1 when the name is present (nothing changes); else a new item carrying the name is
    // placed last and its position returned. -1 also when the item cannot be made (allocation
    // failure, or the int32 count or block limit reached).
    int32_t AddUnique(const char* name);
    // Position of the item named name, adding it when absent; -1 only when it cannot be made.
    int32_t AddName(const char* name);
    // The same; an added item shares the text of name instead of copying it.
    int32_t AddName(const Zu_XString& name);
    // The same for a name that holds no zero byte, hash its HashName (unused where names fold
    // case): a name hashed for a lookup is not hashed again to be added.
    int32_t AddNameHashed(const Zu_XString& name, uint32_t hash);
    // The same; an added item takes name's text (name left empty) instead of sharing it.
    int32_t TakeNameHashed(Zu_XString& name, uint32_t hash);
    // AddNameHashed for a name the caller has just found absent: the item is placed last
    // without a search. Its position, or -1 when it cannot be made.
    int32_t AppendAbsentHashed(const Zu_XString& name, uint32_t hash)
    {
        if (m_flags & kNoCaseFlag)
            return AddName(name);
        assert(FindIndexHashed(name, hash) < 0);
        return NewNode(hash, name, &name);
    }
    // The name at position i, or Zu_XString::_ZuNullString outside [0, count).
    const Zu_XString& GetNameAt(int32_t i) const noexcept;
    // Node at position i, or null outside [0, count).
    [[gnu::always_inline]] Zu_HashNode* GetNodeAt(int32_t i) const noexcept
    {
        return i >= 0 && i < m_count ? m_items[i] : nullptr;
    }
    // Removes n items from index (n cut to the end); later items are renumbered. 1, or 0 when
    // nothing is removed (n below 1, or index outside [0, count)). Shrinks the buckets to the
    // count when fewer than a quarter of them are used.
    int32_t RemoveAt(int32_t index, int32_t n = 1);
    // 1 when the item named name was removed, 0 when absent.
    int32_t RemoveByName(const char* name);
    // Destroys every item; count and capacity 0, bucket count 5, no tables.
    void RemoveAll();
    // The same for an owner that is letting its items go for good: the container is detached
    // before any item is destroyed (a release that reaches it finds it empty), no keep scope
    // holds the nodes, and a lent block is not lent again (items added meanwhile get their own).
    void ReleaseAll() noexcept;
    // Bucket count becomes n (5 when n is below 5); existing nodes are re-chained by their
    // stored hashes in position order. An n beyond the block limit, or an allocation failure,
    // keeps the old table and count.
    void Rehash(int32_t n);
    // Moves every item of other (same item type) into this empty container, in order, without
    // copying; other is left empty. Nothing happens when this one holds items.
    void TakeItems(Zu_HashArrayBase& other) noexcept;
    // Grows the item index to hold n items (twice the capacity, or n rounded up to a multiple
    // of 4 when that is larger). 1 when it holds n, 0 when it cannot grow.
    int32_t SetItemCapacity(int32_t n);
    // The owner lends block (JoinedBytes of the item type, aligned for a node, outliving this
    // container's items) for the joined block; the container never frees it. Only on an empty
    // container that has made no tables yet.
    void LendBlock(void* block) noexcept
    {
        if (!m_block && !m_items && !m_buckets) {
            m_block = block;
            m_flags = uint8_t(m_flags | kLentFlag);
        }
    }
    // True when the joined block in use is the lent one.
    bool UsesLentBlock() const noexcept
    {
        return (m_flags & (kLentFlag | kJoinedFlag)) == (kLentFlag | kJoinedFlag);
    }

    // While a keep scope is open on a thread, nodes removed there (RemoveAt, RemoveByName,
    // RemoveAll) give up their items at once but keep their memory, holding an empty item,
    // until the thread's outermost scope closes: a script's reference into a member it deletes
    // meanwhile stays writable. Scopes nest; closing the outermost frees the kept nodes.
    static void OpenKeepScope() noexcept;
    static void CloseKeepScope() noexcept;
    // For the owner of a lent block that frees its memory (size bytes at memory): true when a
    // keep scope holds a block lent from there; the memory is then freed (ZuMemFree) when the
    // outermost scope closes instead of now.
    static bool KeepLender(void* memory, size_t size) noexcept;

protected:
    // Empties this container, then adds a copy of each item of other (same item type) in order;
    // an item whose name is already present is skipped. Null or this container: left empty.
    void CopyFromBase(const Zu_HashArrayBase* other);
    [[gnu::always_inline]] void* GetItemPtrAt(int32_t i) const noexcept
    {
        Zu_HashNode* node = GetNodeAt(i);
        return node ? node->GetItem() : nullptr;
    }

private:
    int32_t FindIndexHashedSlow(const Zu_XString& name, uint32_t hash) const noexcept;
    int32_t FindIndexUnhinted(const Zu_XString& name) const noexcept;
    // AddNameHashed, the added item taking taken's text when given (taken is name).
    int32_t AddHashed(const Zu_XString& name, uint32_t hash, Zu_XString* taken);
    int32_t FindInChain(const Zu_XString& name, uint32_t hash) const noexcept;
    // Without buckets: the first position from from on whose node has hash, or -1.
    int32_t ScanHash(uint32_t hash, int32_t from) const noexcept
    {
        for (int32_t i = from; i < m_count; ++i) {
            if (m_items[i]->m_hash == hash)
                return i;
        }
        return -1;
    }
    bool NamesEqual(const Zu_XString& stored, const char* name) const noexcept;
    // A removed node: freed, or kept while a keep scope is open.
    void DropNode(Zu_HashNode* node) noexcept;
    // unlend: the lent block is given up (see ReleaseAll).
    void RemoveAllNodes(bool keep, bool unlend = false) noexcept;
    // Creates and places the node of a name known to be absent. The item's name shares shared's
    // text when given (its text is name), takes taken's (left empty) when that is given
    // instead, else copies name.
    int32_t NewNode(uint32_t hash, const char* name, const Zu_XString* shared = nullptr,
                    Zu_XString* taken = nullptr);
    void Unlink(Zu_HashNode* node) noexcept;
    void FreeNode(Zu_HashNode* node) noexcept;

    // The first node of an empty container: the item index and the first nodes in one block.
    bool MakeJoinedTables() noexcept;
    // The buckets of a container that has none yet, its nodes chained in.
    bool MakeBuckets() noexcept;
    // Memory for a new node: a free node of the joined block, else a block of its own.
    Zu_HashNode* AllocNode() noexcept;
    // The joined block's node number of node, or -1 for a node in a block of its own.
    int InlineSlotOf(const Zu_HashNode* node) const noexcept;

    const Zu_HashItemOps* m_ops;
    Zu_HashNode** m_buckets;  // null until the item past kJoinedItems is created
    Zu_HashNode** m_items;    // the item index; capacity entries
    // The joined block while kJoinedFlag is set: the first item index, until it outgrows it,
    // and the nodes of the first items for the container's life, so a small table is one block.
    // A node there is never freed on its own. Without the flag, the block an owner lends
    // (LendBlock) for the next joined block, or null. A lent block (kLentFlag) is never freed
    // here; it is given up when TakeItems moves it to another container or a keep scope holds it.
    void* m_block;
    int32_t m_count;
    int32_t m_bucketCount;
    int32_t m_capacity;
    uint8_t m_inlineUsed;  // bit i: node i of the joined block holds a constructed item
    uint8_t m_inlineNodes;  // nodes of a joined block (0 for large items)
    uint8_t m_nodeStride;   // bytes from one joined-block node to the next
    uint8_t m_flags;        // k*Flag
    static constexpr uint8_t kNoCaseFlag = 1;  // the item type's, kept here for the hinted lookup
    static constexpr uint8_t kLentFlag = 2;    // m_block is lent
    static constexpr uint8_t kJoinedFlag = 4;  // m_block is the joined block in use

    // The joined block in use, or null.
    void* JoinedBlock() const noexcept { return (m_flags & kJoinedFlag) ? m_block : nullptr; }
};

// True when items of type ITEM compare names without regard to ASCII case.
template <class ITEM>
constexpr bool ZuHashItemNoCase()
{
    if constexpr (requires { ITEM::kNoCaseNames; })
        return ITEM::kNoCaseNames;
    else
        return false;
}

// The container for one item type. ITEM is a standard-layout struct whose first field is
// `Zu_XString m_name`; its default constructor gives the empty item and its copy assignment the
// item copy (strings shared, variants assigned, counted pointers referenced). Its fields are
// handles and plain values: an item may be moved by copying its bytes. An item type that
// sets `static constexpr bool kNoCaseNames = true` compares names with ASCII case folded; one that
// has `static const ITEM& NullItem()` can be read by GetItemAt/GetItemByName.
template <class ITEM>
class Zu_HashArrayT : public Zu_HashArrayBase {
    static_assert(std::is_standard_layout_v<ITEM>, "an item is a standard-layout struct");
    static_assert(offsetof(ITEM, m_name) == 0, "an item starts with its name");
    static_assert(alignof(ITEM) <= alignof(Zu_HashNode), "an item directly follows its node header");

public:
    Zu_HashArrayT() noexcept : Zu_HashArrayBase(s_ops) {}

    // Item at position i, or null outside [0, count).
    [[gnu::always_inline]] ITEM* GetAt(int32_t i) const noexcept { return static_cast<ITEM*>(GetItemPtrAt(i)); }
    // Item named name, or null; hint as for FindNodeHinted.
    [[gnu::always_inline]] ITEM* FindHinted(const Zu_XString& name, int32_t& hint) const noexcept
    {
        Zu_HashNode* node = FindNodeHinted(name, hint);
        return node ? static_cast<ITEM*>(node->GetItem()) : nullptr;
    }
    // The item at pos when it is named name, else null; never hashes.
    [[gnu::always_inline]] ITEM* ItemNamedAt(const Zu_XString& name, int32_t pos) const noexcept
    {
        Zu_HashNode* node = ZuHashItemNoCase<ITEM>() ? nullptr : CasedNodeNamedAt(name, pos);
        return node ? static_cast<ITEM*>(node->GetItem()) : nullptr;
    }
    // The item at pos when its name is the very text of name, else null (NodeSharingNameAt).
    [[gnu::always_inline]] ITEM* ItemSharingNameAt(const Zu_XString& name, int32_t pos) const noexcept
    {
        Zu_HashNode* node = NodeSharingNameAt(name, pos);
        return node ? static_cast<ITEM*>(node->GetItem()) : nullptr;
    }
    // Item named name, or null.
    ITEM* Lookup(const char* name) const noexcept { return GetAt(FindIndex(name)); }
    // The item named name, added (empty, carrying the name) when absent; null when it cannot be made.
    ITEM* AddItem(const char* name) { return GetAt(AddName(name)); }
    ITEM* AddItem(const Zu_XString& name) { return GetAt(AddName(name)); }
    // A new item named name; null when the name is present or the item cannot be made.
    ITEM* AddUniqueItem(const char* name) { return GetAt(AddUnique(name)); }
    // By reference, the static empty item where nothing is found.
    const ITEM& GetItemAt(int32_t i) const noexcept
    {
        const ITEM* item = GetAt(i);
        return item ? *item : ITEM::NullItem();
    }
    const ITEM& GetItemByName(const char* name) const noexcept { return GetItemAt(FindIndex(name)); }
    // Empties, then copies other's items in order (first of equal names wins). Null or this: empty.
    void CopyFrom(const Zu_HashArrayT* other) { CopyFromBase(other); }

private:
    static void Construct(void* item) { new (item) ITEM(); }
    static void Destroy(void* item) { static_cast<ITEM*>(item)->~ITEM(); }
    static void Copy(void* target, const void* source)
    {
        *static_cast<ITEM*>(target) = *static_cast<const ITEM*>(source);
    }
    static constexpr Zu_HashItemOps s_ops = {sizeof(ITEM), ZuHashItemNoCase<ITEM>(), &Construct,
                                             &Destroy, &Copy};

public:
    // Bytes of a block an owner lends (LendBlock).
    static constexpr size_t kJoinedBytes = JoinedBytes(s_ops);
};

// ---- item types ----

// A bare name.
struct ZU_API Zu_NamedItem {
    Zu_XString m_name;

    static const Zu_NamedItem _ZuNullNamedItem;
    static const Zu_NamedItem& NullItem() noexcept { return _ZuNullNamedItem; }
};

// A name and a value text.
struct ZU_API Zu_NamedStr {
    Zu_XString m_name;
    Zu_XString m_value;

    static const Zu_NamedStr _ZuNullNamedStr;
    static const Zu_NamedStr& NullItem() noexcept { return _ZuNullNamedStr; }
};

// A named value; copying assigns the value (type and value; the target's attribute byte stays).
struct ZU_API Zu_Variable {
    Zu_XString m_name;
    Zu_Variant m_value;

    static const Zu_Variable _ZuNullVariable;
    static const Zu_Variable& NullItem() noexcept { return _ZuNullVariable; }
};

// A named counted object: the item holds one reference while its pointer is set.
struct Zu_NamedObject {
    Zu_XString m_name;
    Zu_ObjectPtr m_object;
};

// Named integer records (name tables): a value and an extra number.
struct ZU_API Zu_NamedRefItem {
    Zu_XString m_name;
    int32_t m_value = 0;
    int32_t m_extra = 0;

    static const Zu_NamedRefItem _ZuNullNamedRefItem;
    static const Zu_NamedRefItem& NullItem() noexcept { return _ZuNullNamedRefItem; }
};

// As Zu_NamedRefItem, names compared without regard to ASCII letter case.
struct ZU_API Zu_NoCaseNamedRefItem {
    Zu_XString m_name;
    int32_t m_value = 0;
    int32_t m_extra = 0;

    static constexpr bool kNoCaseNames = true;
    static const Zu_NoCaseNamedRefItem _ZuNullNoCaseNamedRefItem;
    static const Zu_NoCaseNamedRefItem& NullItem() noexcept { return _ZuNullNoCaseNamedRefItem; }
};

struct ZU_API Zu_PriorRefItem {
    Zu_XString m_name;
    int32_t m_value = 0;
    int32_t m_extra = 0;

    static const Zu_PriorRefItem _ZuNullPriorRefItem;
    static const Zu_PriorRefItem& NullItem() noexcept { return _ZuNullPriorRefItem; }
};

// A named record of four doubles (unit table).
struct ZU_API Zu_NamedFloatRefItem {
    Zu_XString m_name;
    int32_t m_extra = 0;
    double m_values[4] = {0, 0, 0, 0};

    static const Zu_NamedFloatRefItem _ZuNullNamedFloatRefItem;
    static const Zu_NamedFloatRefItem& NullItem() noexcept { return _ZuNullNamedFloatRefItem; }
};

// ---- containers of the library's item types ----

// Bare names (binary XML name table, "XStrHashArray").
class ZU_API Zu_XStrHashArrayBase : public Zu_HashArrayT<Zu_NamedItem> {};
// Name/value texts ("NamedStrArray"; attribute lists).
class ZU_API Zu_NamedStrArrayBase : public Zu_HashArrayT<Zu_NamedStr> {
public:
    // Empties, then reads the attribute list of n bytes (below 0: up to the zero; rules of
    // foundation/Zu_AttrText.h): each name, with its value or null; a repeated name keeps its
    // first value. The number of names read, repeats included; 0 for a null or empty text, and
    // 0 at an invalid escape in a quoted value (the names read before it stay).
    // Defined in Zu_NamedStrArray.cpp.
    int32_t ParseStr(const char* text, int n);
};

// ---- ref-item hash array objects ----

class ZU_API Zu_NoCaseNamedRefItemHashArrayObject
    : public Zu_ArrayObjectT<Zu_HashArrayT<Zu_NoCaseNamedRefItem>, Zu_NoCaseNamedRefItemHashArrayObject> {
public:
    static const char* _TypeName() noexcept;  // "NoCaseNamedRefItemHashArray"
    static ZuTypeCode _TypeCode() noexcept;
};

class ZU_API Zu_NamedFloatRefItemHashArrayObject
    : public Zu_ArrayObjectT<Zu_HashArrayT<Zu_NamedFloatRefItem>, Zu_NamedFloatRefItemHashArrayObject> {
public:
    static const char* _TypeName() noexcept;  // "NamedRefItemHashArray"
    static ZuTypeCode _TypeCode() noexcept;
};

// Classes whose type identity the library exports but of which it builds no object; each
// has its own type-name text, so equal texts still give distinct type codes.
struct ZU_API Zu_NamedRefItemHashArrayObject {
    static const char* _TypeName() noexcept;  // "NamedRefItemHashArray"
    static ZuTypeCode _TypeCode() noexcept;
};
struct ZU_API Zu_NamedRefItemArrayObject {
    static const char* _TypeName() noexcept;  // "NamedRefItemArray"
    static ZuTypeCode _TypeCode() noexcept;
};
struct ZU_API Zu_NamedFloatRefItemArrayObject {
    static const char* _TypeName() noexcept;  // "NamedRefItemArray"
    static ZuTypeCode _TypeCode() noexcept;
};
struct ZU_API Zu_NoCaseNamedRefItemArrayObject {
    static const char* _TypeName() noexcept;  // "NoCaseNamedRefItemArray"
    static ZuTypeCode _TypeCode() noexcept;
};
struct ZU_API Zu_PriorRefItemArrayObject {
    static const char* _TypeName() noexcept;  // "PriorRefItemArray"
    static ZuTypeCode _TypeCode() noexcept;
};
