// Zu_StackSpace: the calling thread's free stack, from the thread's stack bounds (pthreads).
#include "platform/Zu_StackSpace.h"

#include <pthread.h>

#include <cstdint>

namespace {

struct StackBounds {
    uintptr_t low = 0;   // lowest usable address (the stack grows down towards it)
    uintptr_t high = 0;  // one past the highest address
};

// The bounds do not change for the life of a thread, so each thread asks once.
const StackBounds& ThreadStackBounds()
{
    thread_local StackBounds bounds;
    thread_local bool known = false;
    if (!known) {
        known = true;
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            void* addr = nullptr;
            size_t size = 0;
            if (pthread_attr_getstack(&attr, &addr, &size) == 0 && addr && size > 0) {
                size_t guard = 0;
                pthread_attr_getguardsize(&attr, &guard);
                bounds.low = reinterpret_cast<uintptr_t>(addr) + guard;
                bounds.high = reinterpret_cast<uintptr_t>(addr) + size;
            }
            pthread_attr_destroy(&attr);
        }
    }
    return bounds;
}

}  // namespace

size_t ZuStackSpaceLeft()
{
    const StackBounds& bounds = ThreadStackBounds();
    char probe = 0;
    uintptr_t here = reinterpret_cast<uintptr_t>(&probe);
    // A frame outside the bounds (an alternate signal stack, a sanitizer's fake stack) says
    // nothing about the thread's stack: report unknown.
    if (bounds.low == 0 || here <= bounds.low || here >= bounds.high)
        return 0;
    return size_t(here - bounds.low);
}

uintptr_t ZuStackFloor(uintptr_t here, size_t reserve)
{
    const StackBounds& bounds = ThreadStackBounds();
    if (bounds.low != 0 && here > bounds.low && here < bounds.high)
        return bounds.low + reserve;
    return 0;
}
