// Zu_SmallStackTestUtil: runs a test body on a thread with a small stack, as a host's worker
// thread has, so that a fault using native stack per level of nesting shows there.
#pragma once

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>
#include <functional>

// Runs body on a new thread with a stack of the given size.
inline void RunOnStack(size_t bytes, const std::function<void()>& body)
{
    pthread_attr_t attr;
    ASSERT_EQ(0, pthread_attr_init(&attr));
    ASSERT_EQ(0, pthread_attr_setstacksize(&attr, bytes));
    pthread_t thread;
    auto start = [](void* arg) -> void* {
        (*static_cast<const std::function<void()>*>(arg))();
        return nullptr;
    };
    ASSERT_EQ(0, pthread_create(&thread, &attr, start, const_cast<std::function<void()>*>(&body)));
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}
