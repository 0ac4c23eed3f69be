// Zu_Utf8Decode: the two UTF-8 -> UTF-16 loops, written once over a block step: ZuToWChars's
// lenient one and Zu_WString's strict one. The plain build steps over ASCII runs;
// Zu_Utf8Avx512.cpp and Zu_Utf8Avx2.cpp build them again with a step that also takes whole 2-
// and 3-byte sequences, for processors with AVX-512 or AVX2. Internal, with internal linkage as
// Zu_AsciiRun.
#pragma once

#include "foundation/Zu_AsciiRun.h"
#include "foundation/Zu_Utf8Encode.h"

namespace ZuUtf8Decode {

#if ZU_UTF8_X86
// The loops below with ZuUtf8Avx512's step; only where ZuUtf8Encode::HasAvx512().
int LenientAvx512(zu_wchar* dst, const unsigned char* s, int n);
int StrictAvx512(zu_wchar* dst, const unsigned char* s, int n);
// The loops below with Zu_Utf8Avx2's step; only where ZuUtf8Encode::HasAvx2().
int LenientAvx2(zu_wchar* dst, const unsigned char* s, int n);
int StrictAvx2(zu_wchar* dst, const unsigned char* s, int n);
#endif

namespace {

// The step every build has: ASCII runs, 16 bytes at a time. Step, taken with left (kMin or
// more) bytes at i, returns true to be taken again; false when s[i] is a byte the loop must
// decode. Strict steps also stop at a zero byte. A step may leave scratch units behind its new
// out, never at or past dst + n.
template <bool strict>
struct AsciiBlocks {
    static constexpr int kMin = ZuAsciiRun::kBlock;
    static bool Step(zu_wchar* dst, const unsigned char* s, int& i, int& out, int /*left*/)
    {
        return ZuAsciiRun::WidenStep(dst, s, i, out, strict);
    }
};

inline bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// ZuToWChars without the terminator: a malformed or cut 2/3-byte sequence gives '?' (the failing
// byte goes with it), stray continuations and bytes from 0xF0 up give nothing. dst holds n
// units. Neither loop writes more units than it reads bytes, which the block steps rely on.
template <class Blocks>
int Lenient(zu_wchar* dst, const unsigned char* s, int n)
{
    int out = 0;
    int i = 0;
    while (i < n) {
        if (n - i >= Blocks::kMin && Blocks::Step(dst, s, i, out, n - i))
            continue;
        unsigned char b = s[i++];
        if (b < 0x80) {
            dst[out++] = b;
            continue;
        }
        if ((b & 0xE0) == 0xC0) {
            if (i < n && IsContinuation(s[i])) {
                dst[out++] = zu_wchar(((b & 0x1F) << 6) | (s[i++] & 0x3F));
                continue;
            }
        } else if ((b & 0xF0) == 0xE0) {
            if (n - i >= 2 && IsContinuation(s[i]) && IsContinuation(s[i + 1])) {
                dst[out++] = zu_wchar(((b & 0x0F) << 12) | ((s[i] & 0x3F) << 6) | (s[i + 1] & 0x3F));
                i += 2;
                continue;
            }
            // The first continuation byte passes on its own; the failing byte goes with it.
            if (i < n && IsContinuation(s[i]))
                ++i;
        } else {
            continue;  // stray continuation or 4-byte lead: nothing
        }
        if (i < n)
            ++i;  // the failing byte goes with the sequence
        dst[out++] = zu_wchar('?');
    }
    return out;
}

// UTF-8 to UTF-16 on the code-page road: a four-byte sequence becomes a surrogate pair, and a
// surrogate stored as its own three-byte sequence (the form Zu_XString keeps) comes back as that
// unit, so a pair survives the trip through UTF-8. A malformed sequence gives one U+FFFD for its
// longest valid beginning (or for the one bad byte). Stops at a zero byte, the only source of a
// zero unit. dst holds n units, any of which may be written; returns the units decoded.
template <class Blocks>
int Strict(zu_wchar* dst, const unsigned char* s, int n)
{
    int out = 0;
    int i = 0;
    while (i < n) {
        if (n - i >= Blocks::kMin && Blocks::Step(dst, s, i, out, n - i))
            continue;
        unsigned b = s[i];
        if (b < 0x80) {
            if (b == 0)
                break;
            dst[out++] = zu_wchar(b);
            ++i;
            continue;
        }
        // Whole two- and three-byte sequences, the accents and CJK of most text, go straight.
        if (b >= 0xC2 && b <= 0xDF && i + 1 < n && (s[i + 1] & 0xC0) == 0x80) {
            dst[out++] = zu_wchar(((b & 0x1F) << 6) | (s[i + 1] & 0x3F));
            i += 2;
            continue;
        }
        if (b >= 0xE1 && b <= 0xEF && i + 2 < n && (s[i + 1] & 0xC0) == 0x80 && (s[i + 2] & 0xC0) == 0x80) {
            dst[out++] = zu_wchar(((b & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F));
            i += 3;
            continue;
        }
        int more = 0;
        unsigned low = 0x80, high = 0xBF;  // allowed range of the second byte
        uint32_t cp = 0;
        if (b >= 0xC2 && b <= 0xDF) {
            more = 1, cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            more = 2, cp = b & 0x0F;
            if (b == 0xE0)
                low = 0xA0;  // no overlong forms
        } else if (b >= 0xF0 && b <= 0xF4) {
            more = 3, cp = b & 0x07;
            if (b == 0xF0)
                low = 0x90;
            if (b == 0xF4)
                high = 0x8F;  // nothing above U+10FFFF
        }
        int used = 1;
        bool ok = more > 0;
        for (int k = 1; ok && k <= more; ++k) {
            unsigned c = i + k < n ? s[i + k] : 0;
            unsigned lo = k == 1 ? low : 0x80, hi = k == 1 ? high : 0xBF;
            if (c < lo || c > hi) {
                ok = false;
            } else {
                cp = (cp << 6) | (c & 0x3F);
                ++used;
            }
        }
        i += used;
        if (!ok) {
            dst[out++] = 0xFFFD;
        } else if (cp >= 0x10000) {
            cp -= 0x10000;
            dst[out++] = zu_wchar(0xD800 | (cp >> 10));
            dst[out++] = zu_wchar(0xDC00 | (cp & 0x3FF));
        } else {
            dst[out++] = zu_wchar(cp);
        }
    }
    return out;
}

}  // namespace
}  // namespace ZuUtf8Decode
