// Zu_StackSpace: how much of the calling thread's stack is still free below the caller.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Zu_Platform.h"

// Bytes between the caller's frame and the low end of the calling thread's stack; 0 when the
// system cannot tell (callers then fall back to a conservative budget of their own).
ZU_API size_t ZuStackSpaceLeft();

// The address reserve bytes above the low end of the calling thread's stack: a frame below it
// leaves less than reserve free. 0 when the system cannot tell the bounds, or here (an address
// in the caller's frame) lies outside them.
ZU_API uintptr_t ZuStackFloor(uintptr_t here, size_t reserve);
