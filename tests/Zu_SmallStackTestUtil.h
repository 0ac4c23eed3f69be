// Zu_SmallStackTestUtil: runs a test body on a thread with a small stack, as a host's worker
// thread has, so that a fault using native stack per level crashes there.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>

// Runs body on a new thread of stackBytes; false when the thread cannot be made.
inline bool RunOnSmallStack(size_t stackBytes, const std::function<void()>& body)
{
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0)
        return false;
    pthread_attr_setstacksize(&attr, stackBytes);
    pthread_t thread;
    auto run = [](void* arg) -> void* {
        (*static_cast<const std::function<void()>*>(arg))();
        return nullptr;
    };
    const bool made = pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&body)) == 0;
    pthread_attr_destroy(&attr);
    if (made)
        pthread_join(thread, nullptr);
    return made;
}
