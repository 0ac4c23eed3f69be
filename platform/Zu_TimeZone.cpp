// Zu_TimeZone: tzset and glibc's `timezone` for the fixed offset; setenv for the TZ switch.
#include "platform/Zu_TimeZone.h"

#include <stdlib.h>
#include <time.h>

int32_t ZuTimeZoneRefresh()
{
    tzset();
    return ZuTimeZoneSeconds();
}

int32_t ZuTimeZoneSeconds()
{
    // Real zones lie within a day of UTC; anything else is clamped rather than truncated.
    long seconds = timezone;
    if (seconds > 86400)
        seconds = 86400;
    if (seconds < -86400)
        seconds = -86400;
    return int32_t(seconds);
}

int ZuTimeZoneSet(const char* zone)
{
    const int rc = zone ? setenv("TZ", zone, 1) : unsetenv("TZ");
    tzset();
    return rc == 0 ? 1 : 0;
}
