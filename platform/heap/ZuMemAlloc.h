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
}
