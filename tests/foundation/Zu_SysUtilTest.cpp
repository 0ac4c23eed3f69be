// Tests of the small system services: zu_random's range, zu_memset32, the stopwatch and the
// debugger output.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <thread>

#include "foundation/Zu_SysUtil.h"
#include "platform/Zu_DebugOut.h"

namespace {

// Exercises small system helpers through their visible results: the bounds of random numbers, the
// words a fill touches, a measured sleep, and the text that debug output sends to stderr. Each
// test stands alone, and the one that flips the debug switch puts it back.
TEST(SysUtil, RandomStaysInItsRange)
{
    EXPECT_EQ(5, zu_random(5, 5));
    EXPECT_EQ(9, zu_random(9, 3));  // an empty range gives its low end
    bool seen[6] = {};
    for (int i = 0; i < 2000; i++) {
        int r = zu_random(1, 6);
        ASSERT_GE(r, 1);
        ASSERT_LE(r, 6);
        seen[r - 1] = true;
    }
    for (bool s : seen)
        EXPECT_TRUE(s);
    int wide = zu_random(INT_MIN, INT_MAX);  // the span does not overflow
    EXPECT_GE(wide, INT_MIN);
}

TEST(SysUtil, MemsetAndStopwatch)
{
    uint32_t words[4] = {1, 1, 1, 1};
    zu_memset32(words, 0xDEADBEEFu, 3);
    EXPECT_EQ(0xDEADBEEFu, words[2]);
    EXPECT_EQ(1u, words[3]);
    // A negative count must write nothing, so the first word keeps its earlier value.
    zu_memset32(words, 0, -2);
    EXPECT_EQ(0xDEADBEEFu, words[0]);

    Zu_ElapsedTime watch;
    watch.SetStartTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    double elapsed = watch.GetElapsedTime();
    // The lower bound lies under the 20 ms slept to allow for coarse clocks.
    EXPECT_GE(elapsed, 0.015);
    EXPECT_LT(elapsed, 10.0);
}

TEST(SysUtil, DebugMessages)
{
    bool was = ZuDebugOutEnabled();
    ZuDebugOutEnable(true);
    testing::internal::CaptureStderr();
    // This call supplies the file and line prefix for the message that follows.
    ZuDebugMsg2("unit.cpp", 12);
    ZuDebugMsg("x=%d %s\n", 5, "ok");
    EXPECT_EQ("unit.cpp(12): x=5 ok\n", testing::internal::GetCapturedStderr());
    ZuDebugOutEnable(false);
    testing::internal::CaptureStderr();
    ZuDebugMsg("hidden");
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    ZuDebugOutEnable(was);
}

}  // namespace
