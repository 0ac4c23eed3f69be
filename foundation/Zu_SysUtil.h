// Zu_SysUtil: small system services: a stopwatch, debugger output, random numbers, word fill.
#pragma once

#include <cstdint>

#include "platform/Zu_Platform.h"

// A stopwatch in seconds (to the millisecond) of the system clock.
class ZU_API Zu_ElapsedTime {
public:
    ZU_POOL_NEW_DELETE

    Zu_ElapsedTime() : m_dStart(0) {}
    void SetStartTime();
    // Seconds since the start time.
    double GetElapsedTime() const;

private:
    double m_dStart;
};

extern "C" {

// A printf-style text to the debugger output (stderr when enabled, see Zu_DebugOut.h).
ZU_API void ZuDebugMsg(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The prefix "file(line): " for a following ZuDebugMsg.
ZU_API void ZuDebugMsg2(const char* file, int line);

// An integer from low to high inclusive; the generator is seeded from the clock on first use.
// low when high is below low.
ZU_API int zu_random(int low, int high);
// Stores value into count words (nothing for count below 1).
ZU_API void zu_memset32(uint32_t* target, uint32_t value, int count);
}
