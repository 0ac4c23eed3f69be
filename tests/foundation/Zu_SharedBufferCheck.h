// Zu_SharedBufferCheck: what the string and buffer tests check on any block handle.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "foundation/Zu_SharedBuffer.h"

// The data bytes as spaced hex pairs, so a failure shows what the block holds.
inline std::string Hex(const Zu_SharedBufferObj& b)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(b.GetDataPtr());
    for (int i = 0; i < b.GetDataLength(); ++i) {
        if (i)
            out += ' ';
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
    return out;
}

// Every attached block keeps two zero bytes behind its data.
inline void ExpectTerminated(const Zu_SharedBufferObj& b)
{
    if (b.IsNull())
        return;
    const char* p = b.GetDataPtr();
    EXPECT_EQ(0, p[b.GetDataLength()]);
    EXPECT_EQ(0, p[b.GetDataLength() + 1]);
}
