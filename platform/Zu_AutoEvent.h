// Zu_AutoEvent: auto-reset events: a signal wakes one waiter, or is kept for the next wait.
// Events are process-local; events made with the same name are one event.
#pragma once

#include "platform/Zu_Platform.h"

typedef struct ZuOsEvent* ZuOsEventHandle;

extern "C" {
// An unsignalled event; with a name, the live event of that name when there is one. Null when
// no memory is left.
ZU_API ZuOsEventHandle ZuOsCreateAutoEvent(const char* name);
// Releases the handle; the event goes with its last handle. Null is ignored.
ZU_API void ZuOsCloseEvent(ZuOsEventHandle event);
// 1 signalled, 0 for null.
ZU_API int ZuOsSetEvent(ZuOsEventHandle event);
// Waits up to ms milliseconds (below 0: without limit) and consumes the signal: 1 signalled,
// 0 timed out, -1 for null.
ZU_API int ZuOsWaitEvent(ZuOsEventHandle event, int ms);
}
