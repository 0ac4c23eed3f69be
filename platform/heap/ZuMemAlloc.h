// ZuMemAlloc: the pool allocator every block, object and container node comes from.
// Its own shared library; the system library depends on nothing but these three calls.
#pragma once

#include <cstddef>

#if defined(__GNUC__)
#define ZU_HEAP_API __attribute__((visibility("default")))
#else
#define ZU_HEAP_API
#endif

extern "C" {
// A block of at least `size` bytes (a zero size still gives a unique block); null when exhausted.
ZU_HEAP_API void* ZuMemAlloc(size_t size);
// Releases a block of ZuMemAlloc/ZuMemRealloc; null is ignored.
ZU_HEAP_API void ZuMemFree(void* block);
// Resizes, keeping the contents up to the smaller size; a null block allocates.
ZU_HEAP_API void* ZuMemRealloc(void* block, size_t size);
// For tests of what runs out of memory: from now on a request of at least `bytes` bytes fails
// as an exhausted pool would (ZuMemAlloc and ZuMemRealloc give null); 0 lifts the limit.
ZU_HEAP_API void ZuMemRefuseFrom(size_t bytes);
}
