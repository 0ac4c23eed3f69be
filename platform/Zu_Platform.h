// Zu_Platform: the fixed-width types of the library's interfaces and the pool-allocation helpers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "heap/ZuMemAlloc.h"

#if defined(__GNUC__)
#define ZU_API __attribute__((visibility("default")))
#else
#define ZU_API
#endif

// One UTF-16 code unit.
typedef char16_t zu_wchar;

// Class-level operator new/delete routed to the pool, for every class the library allocates.
// The allocation functions are noexcept: an exhausted pool makes `new` yield null, never throw.
// Thread-local variables on the interpreter's hot paths: the initial-exec model reads them
// without a call into the dynamic linker (the library is loaded with the program, or early
// enough for the small static block these few need).
#define ZU_HOT_TLS __attribute__((tls_model("initial-exec")))

#define ZU_POOL_NEW_DELETE                                                              \
    static void* operator new(size_t size) noexcept { return ZuMemAlloc(size); }       \
    static void* operator new[](size_t size) noexcept { return ZuMemAlloc(size); }     \
    static void* operator new(size_t, void* where) noexcept { return where; }          \
    static void operator delete(void* p) noexcept { ZuMemFree(p); }                    \
    static void operator delete[](void* p) noexcept { ZuMemFree(p); }                  \
    static void operator delete(void*, void*) noexcept {}

// Standard-container allocator over the pool.
template <class T>
struct Zu_PoolAllocator {
    typedef T value_type;
    Zu_PoolAllocator() noexcept = default;
    template <class U>
    Zu_PoolAllocator(const Zu_PoolAllocator<U>&) noexcept {}
    T* allocate(size_t n)
    {
        if (n > SIZE_MAX / sizeof(T))
            throw std::bad_alloc();
        void* p = ZuMemAlloc(n * sizeof(T));
        if (!p)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) noexcept { ZuMemFree(p); }
    template <class U>
    bool operator==(const Zu_PoolAllocator<U>&) const noexcept { return true; }
};
