// Zu_ThreadId: the calling thread's id, from the kernel (gettid).
#include "platform/Zu_ThreadId.h"

#include <unistd.h>

int32_t ZuCurrentThreadId()
{
    thread_local const int32_t id = int32_t(gettid());
    return id;
}
