// Zu_StackSpace: how much of the calling thread's stack is still free below the caller.
#pragma once

#include <cstddef>

#include "platform/Zu_Platform.h"

// Bytes between the caller's frame and the low end of the calling thread's stack; 0 when the
// system cannot tell (callers then fall back to a conservative budget of their own).
ZU_API size_t ZuStackSpaceLeft();
