// Zu_Utf8Encode: the UTF-16 -> UTF-8 loop, written once over a block step: the plain build steps
// over ASCII runs, Zu_Utf8Ssse3.cpp builds it again with a step that also encodes units below
// 0x800 by blocks, for processors with SSSE3. Internal, with internal linkage as Zu_AsciiRun.
#pragma once

#include "foundation/Zu_AsciiRun.h"

#if defined(__x86_64__) || defined(__i386__)
#define ZU_UTF8_SSSE3 1
#else
#define ZU_UTF8_SSSE3 0
#endif

namespace ZuUtf8Encode {

#if ZU_UTF8_SSSE3
// True when the processor has SSSE3 (looked up once).
bool HasSsse3();
// Encode<> with two-byte units by blocks; n is 16 or more.
int EncodeSsse3(char* dst, const zu_wchar* src, int n);
#endif

namespace {

// The 1 to 3 bytes of unit at out, no terminator; returns the byte count.
inline int EncodeUnit(zu_wchar unit, char* out)
{
    if (unit < 0x80) {
        out[0] = char(unit);
        return 1;
    }
    if (unit < 0x800) {
        out[0] = char(0xC0 | (unit >> 6));
        out[1] = char(0x80 | (unit & 0x3F));
        return 2;
    }
    out[0] = char(0xE0 | (unit >> 12));
    out[1] = char(0x80 | ((unit >> 6) & 0x3F));
    out[2] = char(0x80 | (unit & 0x3F));
    return 3;
}

// The step every build has: none beyond the ASCII blocks of the loop.
struct AsciiBlocks {
    static bool Encode(char*, const zu_wchar*, int&, int&) { return false; }
};

// ZuToXChars without the terminator. Blocks::Encode, taken with 16 or more units left at i,
// returns true when it encoded units from i. No byte is written past the true encoding: a
// block's 16-byte store is covered by the encoding of the units it stands on and those behind.
template <class Blocks>
int Encode(char* dst, const zu_wchar* src, int n)
{
    int written = 0;
    int i = 0;
    // The whole-block case steps by the constant, so the next block's load does not wait for
    // this block's test.
    while (n - i >= ZuAsciiRun::kBlock) {
        const int ascii = ZuAsciiRun::NarrowLead(dst + written, src + i);
        if (ascii == ZuAsciiRun::kBlock) [[likely]] {
            i += ZuAsciiRun::kBlock;
            written += ZuAsciiRun::kBlock;
            continue;
        }
        if (Blocks::Encode(dst, src, i, written))
            continue;
        i += ascii;
        written += ascii;
        written += EncodeUnit(src[i++], dst + written);
    }
    for (; i < n; ++i)
        written += EncodeUnit(src[i], dst + written);
    return written;
}

}  // namespace
}  // namespace ZuUtf8Encode
