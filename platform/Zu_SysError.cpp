// Zu_SysError: strerror_r (GNU form) behind one call; glibc's "Unknown error N" counts as none.
#include "platform/Zu_SysError.h"

#include <cstdio>
#include <cstring>
#include <string.h>

size_t ZuSysErrorText(int error, char* buf, size_t size)
{
    if (!buf || size == 0)
        return 0;
    buf[0] = 0;
    char scratch[256];
    // The GNU form may return a static text instead of filling scratch.
    const char* text = strerror_r(error, scratch, sizeof scratch);
    if (!text || !*text)
        return 0;
    char unknown[64];
    std::snprintf(unknown, sizeof unknown, "Unknown error %d", error);
    if (std::strcmp(text, unknown) == 0)
        return 0;
    size_t len = std::strlen(text);
    if (len >= size)
        len = size - 1;
    std::memcpy(buf, text, len);
    buf[len] = 0;
    return len;
}
