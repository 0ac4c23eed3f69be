// Zu_TimeZone: the C runtime's fixed time-zone offset (no daylight saving), as the script Date
// reads it, and a switch of the TZ setting for hosts and tests.
#pragma once

#include <cstdint>

#include "platform/Zu_Platform.h"

extern "C" {

// Re-reads the TZ setting (tzset) and returns the offset of ZuTimeZoneSeconds.
ZU_API int32_t ZuTimeZoneRefresh();
// Seconds to add to local standard time to reach UTC (positive west of Greenwich), as the last
// tzset left it; daylight saving is never applied.
ZU_API int32_t ZuTimeZoneSeconds();
// Sets TZ to zone (null removes it, so the system zone applies) and re-reads it. Returns 1, or 0
// when the environment refused the change.
ZU_API int ZuTimeZoneSet(const char* zone);
}
