// ZuMemAlloc: the pool allocator over the C heap.
#include "ZuMemAlloc.h"

#include <cstdlib>

extern "C" {

void* ZuMemAlloc(size_t size)
{
    return std::malloc(size ? size : 1);
}

void ZuMemFree(void* block)
{
    std::free(block);
}

void* ZuMemRealloc(void* block, size_t size)
{
    return std::realloc(block, size ? size : 1);
}

}
