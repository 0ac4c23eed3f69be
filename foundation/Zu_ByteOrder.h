// Zu_ByteOrder: big-endian integers of the binary forms (values, named variables, binary XML)
// and their two-or-four length field: below 0x8000 two bytes, else four with bit 31 set.
#pragma once

#include <cstdint>

constexpr uint32_t kZuShortLengthLimit = 0x8000;

inline void ZuPutU16(unsigned char* p, uint32_t v) noexcept
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

inline void ZuPutU32(unsigned char* p, uint32_t v) noexcept
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

inline uint32_t ZuGetU16(const unsigned char* p) noexcept { return uint32_t(p[0]) << 8 | p[1]; }

inline uint32_t ZuGetU32(const unsigned char* p) noexcept
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Writes n (below 2^31) in the two-or-four form at p, which has room for four bytes; the bytes
// written.
inline int ZuPutLength(unsigned char* p, uint32_t n) noexcept
{
    if (n < kZuShortLengthLimit) {
        ZuPutU16(p, n);
        return 2;
    }
    ZuPutU32(p, n | 0x80000000u);
    return 4;
}

// Reads the two-or-four form at p, of which avail bytes may be read: the bytes taken (2 or 4)
// with the number in n, or 0 when the field is cut.
inline int ZuGetLength(const unsigned char* p, int64_t avail, uint32_t& n) noexcept
{
    if (avail < 2)
        return 0;
    if (!(p[0] & 0x80)) {
        n = ZuGetU16(p);
        return 2;
    }
    if (avail < 4)
        return 0;
    n = ZuGetU32(p) & 0x7FFFFFFFu;
    return 4;
}
