// Zu_FirstChar: the first character of a locale's mark (a separator, a decimal point), whole.
#pragma once

#include <cstddef>

// Bytes of the first UTF-8 character of mark, its continuation bytes included (stopping at a
// zero); 0 for null, the empty text or a byte 127, which means no mark.
inline size_t ZuFirstCharBytes(const char* mark)
{
    if (!mark || !*mark || *mark == '\x7f')
        return 0;
    unsigned char lead = static_cast<unsigned char>(mark[0]);
    size_t n = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    size_t len = 1;
    while (len < n && (static_cast<unsigned char>(mark[len]) & 0xC0) == 0x80)
        ++len;
    return len;
}
