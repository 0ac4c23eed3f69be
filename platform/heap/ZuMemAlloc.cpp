// ZuMemAlloc: the pool allocator over the C heap. Small blocks come from size classes carved
// out of large chunks and are recycled through per-thread free lists (a thread's surplus, and
// everything a thread holds when it ends, goes to a shared depot); larger blocks come from the
// C heap. Every block has a header that names its class. Under AddressSanitizer every block
// comes from the C heap, so that its leak and use-after-free checks see each block.
#include "ZuMemAlloc.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZU_HEAP_PLAIN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZU_HEAP_PLAIN 1
#endif

namespace {

std::atomic<size_t> s_refuseFrom{SIZE_MAX};  // requests of this size and more fail

}  // namespace

#if defined(ZU_HEAP_PLAIN)

extern "C" {

void* ZuMemAlloc(size_t size)
{
    if (size >= s_refuseFrom.load(std::memory_order_relaxed))
        return nullptr;
    return std::malloc(size ? size : 1);
}

void ZuMemFree(void* block) { std::free(block); }

void* ZuMemRealloc(void* block, size_t size)
{
    if (size >= s_refuseFrom.load(std::memory_order_relaxed))
        return nullptr;
    return std::realloc(block, size ? size : 1);
}

}

#else

namespace {

// The header before every block; the block stays aligned as the C heap aligns.
struct alignas(16) Header {
    uint32_t sizeClass;   // 0: a C heap block; else class index + 1
    int32_t batchCount;   // the first block of a depot batch: the blocks in it
    Header* batchNext;    // the first block of a depot batch: the next batch
};
static_assert(sizeof(Header) == 16, "a block header keeps 16-byte alignment");

// A free block's first word links the list of its class.
struct FreeBlock {
    FreeBlock* next;
};

inline Header* HeaderOf(void* block) { return static_cast<Header*>(block) - 1; }
inline void* BlockOf(Header* h) { return h + 1; }

// Block sizes of the classes: steps of 16 up to 256, then of 64 up to 512, then of 128.
constexpr uint32_t kClassSizes[] = {16,  32,  48,  64,  80,  96,  112, 128, 144, 160, 176, 192,
                                    208, 224, 240, 256, 320, 384, 448, 512, 640, 768, 896, 1024};
constexpr int kClassCount = int(sizeof(kClassSizes) / sizeof(kClassSizes[0]));
constexpr size_t kMaxSmall = 1024;
constexpr size_t kChunkBytes = 64 * 1024;
// Bytes of one class a thread keeps in its active list, and again in its spare list.
constexpr int32_t kMaxLocalBytes = 128 * 1024;

// Class index of a size up to kMaxSmall, from its count of 16-byte units; the longest list a
// thread keeps of each class.
struct ClassTable {
    uint8_t index[kMaxSmall / 16 + 1];
    int32_t limit[kClassCount];
    constexpr ClassTable() : index(), limit()
    {
        for (int c = 0; c < kClassCount; ++c)
            limit[c] = kMaxLocalBytes / int32_t(kClassSizes[c]);
        int c = 0;
        for (size_t units = 0; units <= kMaxSmall / 16; ++units) {
            while (kClassSizes[c] < units * 16)
                ++c;
            index[units] = uint8_t(c);
        }
    }
};
constexpr ClassTable kClassTable;

inline int ClassOf(size_t size) { return kClassTable.index[(size + 15) / 16]; }

struct LocalList {
    FreeBlock* head;
    int32_t count;
};

// Per class, the active list blocks come from and go to, and a spare full list: a full active
// list becomes the spare (the old spare goes to the depot), an empty one takes the spare, so
// that neither a free nor an allocation ever walks a list, and a thread going back and forth
// around a full list reaches the depot once per list length at most.
// A thread's lists start out looking full, so that its first free of each class takes the slow
// path, which registers the flush at thread end.
struct ThreadLists {
    LocalList list[kClassCount];
    LocalList spare[kClassCount];
    constexpr ThreadLists() : list(), spare()
    {
        for (LocalList& l : list)
            l = {nullptr, INT32_MAX};
        for (LocalList& l : spare)
            l = {nullptr, 0};
    }
};

// Plain thread-local values: usable while other thread-local objects are destroyed.
constinit __attribute__((tls_model("initial-exec"))) thread_local ThreadLists t_threadLists;
__attribute__((tls_model("initial-exec"))) thread_local bool t_ended = false;

// Shared: batches of free blocks per class, and every chunk ever carved (never given back).
constinit std::mutex s_depotLock;
constinit Header* s_depot[kClassCount] = {};
constinit void* s_chunks = nullptr;

// Moves count blocks starting at head (a null-terminated list) to the depot as one batch.
void DepotPut(int c, FreeBlock* head, int32_t count)
{
    Header* first = HeaderOf(head);
    first->batchCount = count;
    std::lock_guard<std::mutex> lock(s_depotLock);
    first->batchNext = s_depot[c];
    s_depot[c] = first;
}

void FlushThread();

// Gives the thread's lists to the depot when the thread ends; later calls on the thread go
// through the depot block by block.
struct ThreadEnd {
    ~ThreadEnd() { FlushThread(); }
};
thread_local ThreadEnd t_threadEnd;

void FlushThread()
{
    t_ended = true;
    for (int c = 0; c < kClassCount; ++c) {
        LocalList& list = t_threadLists.list[c];
        if (list.head)
            DepotPut(c, list.head, list.count);
        list = {nullptr, INT32_MAX};  // every later call takes the slow path
        LocalList& spare = t_threadLists.spare[c];
        if (spare.head)
            DepotPut(c, spare.head, spare.count);
        spare = {nullptr, 0};
    }
}

// Per class, the part of its newest chunk not carved into blocks yet (under the depot lock).
struct CarveRange {
    char* next;
    char* end;
};
constinit CarveRange s_carve[kClassCount] = {};

// Bytes of blocks one refill carves: a chunk is carved as it is used, so that memory a class
// never reaches is never touched.
constexpr size_t kCarveBytes = 4096;

// Blocks of class c into the thread's empty list: a depot batch, or blocks carved from the
// class's chunk (a new chunk when it has none left). False when the C heap is exhausted.
bool Refill(int c)
{
    LocalList& list = t_threadLists.list[c];
    const size_t stride = sizeof(Header) + kClassSizes[c];
    char* first;
    size_t n;
    {
        std::lock_guard<std::mutex> lock(s_depotLock);
        if (Header* batch = s_depot[c]) {
            s_depot[c] = batch->batchNext;
            list.head = static_cast<FreeBlock*>(BlockOf(batch));
            list.count = batch->batchCount;
            return true;
        }
        CarveRange& range = s_carve[c];
        if (size_t(range.end - range.next) < stride) {
            char* chunk = static_cast<char*>(std::malloc(kChunkBytes));
            if (!chunk)
                return false;
            // The chunk's first 16 bytes link the chunks; blocks follow.
            *reinterpret_cast<void**>(chunk) = s_chunks;
            s_chunks = chunk;
            range = {chunk + 16, chunk + 16 + (kChunkBytes - 16) / stride * stride};
        }
        const size_t left = size_t(range.end - range.next) / stride;
        n = kCarveBytes / stride;
        n = n < 1 ? 1 : n > left ? left : n;
        first = range.next;
        range.next += n * stride;
    }
    FreeBlock* head = nullptr;
    for (size_t i = n; i-- > 0;) {
        Header* h = reinterpret_cast<Header*>(first + i * stride);
        h->sizeClass = uint32_t(c + 1);
        auto* block = static_cast<FreeBlock*>(BlockOf(h));
        block->next = head;
        head = block;
    }
    list.head = head;
    list.count = int32_t(n);
    return true;
}

// The slow paths: the thread is ending, or its list of the class is empty or too long.
__attribute__((noinline)) void* AllocSlow(int c)
{
    if (t_ended) {  // the thread is ending: one block at a time through the depot
        std::lock_guard<std::mutex> lock(s_depotLock);
        if (Header* batch = s_depot[c]) {
            auto* block = static_cast<FreeBlock*>(BlockOf(batch));
            if (batch->batchCount > 1) {
                Header* rest = HeaderOf(block->next);
                rest->batchCount = batch->batchCount - 1;
                rest->batchNext = batch->batchNext;
                s_depot[c] = rest;
            } else {
                s_depot[c] = batch->batchNext;
            }
            return block;
        }
        // Nothing free: a block of its own from the C heap.
        Header* h = static_cast<Header*>(std::malloc(sizeof(Header) + kClassSizes[c]));
        if (!h)
            return nullptr;
        h->sizeClass = uint32_t(c + 1);
        return BlockOf(h);
    }
    (void)&t_threadEnd;  // registers the thread's flush
    LocalList& list = t_threadLists.list[c];
    LocalList& spare = t_threadLists.spare[c];
    if (spare.head) {
        list = spare;
        spare = {nullptr, 0};
    } else if (!Refill(c)) {
        return nullptr;
    }
    FreeBlock* block = list.head;
    list.head = block->next;
    --list.count;
    return block;
}

__attribute__((noinline)) void FreeSlow(void* block, int c)
{
    auto* free = static_cast<FreeBlock*>(block);
    if (t_ended) {
        free->next = nullptr;
        DepotPut(c, free, 1);
        return;
    }
    (void)&t_threadEnd;  // registers the thread's flush
    LocalList& list = t_threadLists.list[c];
    if (list.head) {  // full: it becomes the spare, the old spare goes to the depot
        LocalList& spare = t_threadLists.spare[c];
        if (spare.head)
            DepotPut(c, spare.head, spare.count);
        spare = list;
    }
    free->next = nullptr;
    list = {free, 1};
}

inline void* AllocSmall(int c)
{
    LocalList& list = t_threadLists.list[c];
    FreeBlock* block = list.head;
    if (__builtin_expect(!block, 0))  // also whenever the thread is ending
        return AllocSlow(c);
    FreeBlock* next = block->next;
    list.head = next;
    --list.count;
    // The next allocation of the class reads that block's link: a list of blocks freed long
    // ago lies in memory no cache holds.
    __builtin_prefetch(next);
    return block;
}

inline void FreeSmall(void* block, int c)
{
    LocalList& list = t_threadLists.list[c];
    if (__builtin_expect(list.count >= kClassTable.limit[c], 0)) {  // also when the thread is ending
        FreeSlow(block, c);
        return;
    }
    auto* free = static_cast<FreeBlock*>(block);
    free->next = list.head;
    list.head = free;
    ++list.count;
}

void* AllocLarge(size_t size)
{
    if (size > SIZE_MAX - sizeof(Header))
        return nullptr;
    Header* h = static_cast<Header*>(std::malloc(sizeof(Header) + size));
    if (!h)
        return nullptr;
    h->sizeClass = 0;
    return BlockOf(h);
}

}  // namespace

extern "C" {

void* ZuMemAlloc(size_t size)
{
    if (size >= s_refuseFrom.load(std::memory_order_relaxed))
        return nullptr;
    return size <= kMaxSmall ? AllocSmall(ClassOf(size)) : AllocLarge(size);
}

void ZuMemFree(void* block)
{
    if (!block)
        return;
    Header* h = HeaderOf(block);
    if (h->sizeClass)
        FreeSmall(block, int(h->sizeClass - 1));
    else
        std::free(h);
}

void* ZuMemRealloc(void* block, size_t size)
{
    if (size >= s_refuseFrom.load(std::memory_order_relaxed))
        return nullptr;
    if (!block)
        return ZuMemAlloc(size);
    Header* h = HeaderOf(block);
    if (!h->sizeClass) {
        if (size > kMaxSmall) {
            if (size > SIZE_MAX - sizeof(Header))
                return nullptr;
            Header* grown = static_cast<Header*>(std::realloc(h, sizeof(Header) + size));
            return grown ? BlockOf(grown) : nullptr;
        }
        void* small = AllocSmall(ClassOf(size));
        if (!small)
            return nullptr;
        std::memcpy(small, block, size);  // a C heap block holds more than kMaxSmall bytes
        std::free(h);
        return small;
    }
    const size_t capacity = kClassSizes[h->sizeClass - 1];
    if (size <= capacity)
        return block;
    void* moved = ZuMemAlloc(size);
    if (!moved)
        return nullptr;
    std::memcpy(moved, block, size < capacity ? size : capacity);
    FreeSmall(block, int(h->sizeClass - 1));
    return moved;
}

}

#endif

extern "C" void ZuMemRefuseFrom(size_t bytes)
{
    s_refuseFrom.store(bytes ? bytes : SIZE_MAX, std::memory_order_relaxed);
}
