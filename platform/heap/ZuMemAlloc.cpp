// ZuMemAlloc: the pool allocator over the C heap.
#include "ZuMemAlloc.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace {

std::atomic<size_t> s_refuseFrom{SIZE_MAX};  // requests of this size and more fail

}  // namespace

extern "C" {

void* ZuMemAlloc(size_t size)
{
    if (size >= s_refuseFrom.load(std::memory_order_relaxed))
        return nullptr;
    return std::malloc(size ? size : 1);
}

void ZuMemFree(void* block)
{
    std::free(block);
}

void* ZuMemRealloc(void* block, size_t size)
{
    if (size >= s_refuseFrom.load(std::memory_order_relaxed))
        return nullptr;
    return std::realloc(block, size ? size : 1);
}

void ZuMemRefuseFrom(size_t bytes)
{
    s_refuseFrom.store(bytes ? bytes : SIZE_MAX, std::memory_order_relaxed);
}

}
