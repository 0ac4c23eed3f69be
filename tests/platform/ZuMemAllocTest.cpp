// Tests of the pool allocator.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/Zu_Platform.h"

TEST(ZuMemAlloc, ReallocKeepsContentsAndNullAllocates)
{
    char* p = static_cast<char*>(ZuMemRealloc(nullptr, 4));
    ASSERT_NE(nullptr, p);
    std::memcpy(p, "abc", 4);
    p = static_cast<char*>(ZuMemRealloc(p, 4096));
    ASSERT_NE(nullptr, p);
    EXPECT_STREQ("abc", p);
    ZuMemFree(p);
    ZuMemFree(nullptr);
    void* zero = ZuMemAlloc(0);
    EXPECT_NE(nullptr, zero);
    ZuMemFree(zero);
}
