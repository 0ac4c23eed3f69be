// Zu_SysError: the system's message text for an error number (errno values).
#pragma once

#include <cstddef>

#include "platform/Zu_Platform.h"

// Writes the system's text for `error` into buf (UTF-8, zero-terminated, cut to fit) and returns
// its length; 0 (buf empty) when the system has no text of its own for that number.
ZU_API size_t ZuSysErrorText(int error, char* buf, size_t size);
