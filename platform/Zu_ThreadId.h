// Zu_ThreadId: the system's number for the calling thread.
#pragma once

#include <cstdint>

#include "platform/Zu_Platform.h"

// The calling thread's id (the kernel's thread id): unique among the process's live threads.
ZU_API int32_t ZuCurrentThreadId();
