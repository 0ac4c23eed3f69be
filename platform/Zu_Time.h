// Zu_Time: the system clock and the local time zone, for the date-time value.
#pragma once

#include <cstdint>

#include "platform/Zu_Platform.h"

// Milliseconds since 1970-01-01 00:00:00.000 UTC of the realtime clock.
ZU_API int64_t ZuTimeNowMs();
// Offset of local wall-clock time from UTC at the UTC instant utcMs, in milliseconds (daylight
// saving included), as the C runtime's time zone (TZ) gives it; 0 when it cannot be told.
ZU_API int64_t ZuTimeLocalOffsetMs(int64_t utcMs);
