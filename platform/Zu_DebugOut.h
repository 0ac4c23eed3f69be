// Zu_DebugOut: the debugger-output sink, written to stderr when enabled.
#pragma once

#include "platform/Zu_Platform.h"

// Enabled by the environment variable MARROWKIT_DEBUG (any value but "0") or by the host.
ZU_API bool ZuDebugOutEnabled();
ZU_API void ZuDebugOutEnable(bool on);
// Writes the UTF-8 text as it stands (no newline added); nothing when disabled or null.
ZU_API void ZuDebugOutWrite(const char* text);
