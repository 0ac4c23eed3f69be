// Zu_SysUtil: stopwatch, debugger output, zu_random and zu_memset32.
#include "foundation/Zu_SysUtil.h"

#include <cstdarg>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "foundation/Zu_XString.h"
#include "platform/Zu_DebugOut.h"
#include "platform/Zu_ThreadOS.h"

// Measures seconds as the difference between two clock readings, writes debug text only while
// debug output is enabled, and draws random numbers from the C library's generator.
void Zu_ElapsedTime::SetStartTime()
{
    m_dStart = ZuNowSeconds();
}

double Zu_ElapsedTime::GetElapsedTime() const
{
    return ZuNowSeconds() - m_dStart;
}

extern "C" {

void ZuDebugMsg(const char* format, ...)
{
    if (!format || !ZuDebugOutEnabled())
        return;
    va_list args;
    va_start(args, format);
    Zu_XString text;
    ZuDebugOutWrite(text.Formatv(format, args));
    va_end(args);
}

void ZuDebugMsg2(const char* file, int line)
{
    if (!ZuDebugOutEnabled())
        return;
    Zu_XString text;
    text.Format("%s(%d): ", file ? file : "", line);
    ZuDebugOutWrite(text);
}

int zu_random(int low, int high)
{
    static std::once_flag seeded;
    // Seeding happens a single time even when several threads arrive together.
    std::call_once(seeded, [] { std::srand(unsigned(std::time(nullptr))); });
    // The 64-bit span covers the full int range without overflow. From 3 to 5 it is 3, so a draw
    // of 7 gives 3 + 7 % 3 = 4.
    int64_t span = int64_t(high) - low + 1;
    if (span <= 0)
        return low;
    return int(low + int64_t(std::rand()) % span);
}

void zu_memset32(uint32_t* target, uint32_t value, int count)
{
    if (!target)
        return;
    for (int i = 0; i < count; i++)
        target[i] = value;
}
}
