// Zu_DebugOut: the debugger-output sink over stderr.
#include "platform/Zu_DebugOut.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// -1 until the environment has been read.
std::atomic<int> s_enabled{-1};

}  // namespace

bool ZuDebugOutEnabled()
{
    // Relaxed order is enough because the flag guards no other data.
    int on = s_enabled.load(std::memory_order_relaxed);
    if (on < 0) {
        const char* env = std::getenv("MARROWKIT_DEBUG");
        on = (env && *env && std::strcmp(env, "0") != 0) ? 1 : 0;
        // The swap succeeds only while the value is still -1. If ZuDebugOutEnable stores a value
        // after the load above, that value stays and is returned in place of the environment's.
        int expected = -1;
        if (!s_enabled.compare_exchange_strong(expected, on))
            on = expected;
    }
    return on != 0;
}

void ZuDebugOutEnable(bool on)
{
    s_enabled.store(on ? 1 : 0, std::memory_order_relaxed);
}

void ZuDebugOutWrite(const char* text)
{
    if (!text || !ZuDebugOutEnabled())
        return;
    std::fputs(text, stderr);
    std::fflush(stderr);
}
