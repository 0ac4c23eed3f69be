// Zu_Time: clock_gettime for the current time, localtime_r for the zone's offset.
#include "platform/Zu_Time.h"

#include <time.h>

int64_t ZuTimeNowMs()
{
    struct timespec ts;
    if (clock_gettime(CLOCK_REALTIME, &ts) != 0)
        return 0;
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int64_t ZuTimeLocalOffsetMs(int64_t utcMs)
{
    // Floor division: the second that contains utcMs, also before 1970.
    int64_t seconds = utcMs / 1000 - (utcMs % 1000 < 0 ? 1 : 0);
    time_t t = time_t(seconds);
    if (int64_t(t) != seconds)
        return 0;
    tzset();  // follow a TZ changed since the last call
    struct tm local;
    if (!localtime_r(&t, &local))
        return 0;
    return int64_t(local.tm_gmtoff) * 1000;
}
