// Zu_LastError: the calling thread's last managed error, a code and a value per thread.
#pragma once

#include <cstdint>

#include "platform/Zu_Platform.h"
#include "value/Zu_Variant.h"

// Each thread has its own entry, gone when the thread ends: no thread ever reads another's, and a
// new thread starts without one. Releasing a replaced value may re-enter these functions.

// Code 0 removes the calling thread's entry (value ignored); any other code stores the code
// and a copy of value (a BYREF resolved to its target) for the calling thread.
ZU_API void ZuSetLastManagedError(int32_t code, const Zu_Variant& value);
// The calling thread's code; 0 without an entry.
ZU_API int32_t ZuLastManagedError();
// A copy of the calling thread's value; EMPTY without an entry.
ZU_API Zu_Variant ZuLastManagedErrorValue();

// The calling thread's entry, null without one.
struct Zu_LastErrorEntry;
extern ZU_HOT_TLS constinit thread_local Zu_LastErrorEntry* t_zuLastError;
// ZuSetLastManagedError(0, ...), with no call when the thread has no entry.
inline void ZuClearLastManagedError()
{
    if (t_zuLastError)
        ZuSetLastManagedError(0, Zu_Variant::_ZuNullVariant);
}
