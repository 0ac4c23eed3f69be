// Zu_TextConvReference: plain one-unit-at-a-time forms of the UTF-8 <-> UTF-16 conversions, the
// yardstick the fast library routines are compared against (tests and the fuzz target).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/Zu_Platform.h"

namespace ZuTextConvRef {

// Converts between UTF-8 and UTF-16 one unit or sequence at a time, so that results can be checked
// by reading. Encoding takes each unit by itself: WCharLen sets the size and WCharToXChar writes
// the bytes, so a surrogate pair becomes two three-byte sequences. Decoding comes in two forms
// that treat bad input differently: ToWChars drops or replaces it with '?', while WStringDecode
// writes U+FFFD and also builds surrogate pairs. The functions keep no state, and the caller
// provides the room, except in WStringSet.
inline int WCharLen(zu_wchar unit)
{
    if (unit < 0x80)
        return 1;
    return unit < 0x800 ? 2 : 3;
}

inline int WCharToXChar(zu_wchar unit, char* out)
{
    int size = WCharLen(unit);
    if (size == 1) {
        out[0] = char(unit);
    } else if (size == 2) {
        out[0] = char(0xC0 | (unit >> 6));
        out[1] = char(0x80 | (unit & 0x3F));
    } else {
        out[0] = char(0xE0 | (unit >> 12));
        out[1] = char(0x80 | ((unit >> 6) & 0x3F));
        out[2] = char(0x80 | (unit & 0x3F));
    }
    // The terminator needs a byte beyond the sequence; in ToXChars the next unit overwrites it.
    out[size] = 0;
    return size;
}

// ZuToXChars: dst holds 3n + 1 bytes.
inline int ToXChars(char* dst, const zu_wchar* src, int n)
{
    if (!dst)
        return 0;
    int written = 0;
    if (src) {
        for (int i = 0; i < n; ++i)
            written += WCharToXChar(src[i], dst + written);
    }
    dst[written] = 0;
    return written;
}

// ZuGetWCharLength.
inline int WCharLength(const zu_wchar* w, int n)
{
    if (!w)
        return 0;
    if (n < 0) {
        n = 0;
        while (w[n] != 0)
            ++n;
    }
    int64_t size = 0;
    for (int i = 0; i < n; ++i)
        size += WCharLen(w[i]);
    // The sum is kept in 64 bits because three bytes a unit can pass the int range; such a size is
    // reported as -1.
    return size > INT32_MAX ? -1 : int(size);
}

// ZuToWChars: dst holds n + 1 units.
inline int ToWChars(zu_wchar* dst, const char* src, int n)
{
    if (!dst)
        return 0;
    if (!src) {
        dst[0] = 0;
        return 0;
    }
    if (n < 0)
        n = int(std::strlen(src));
    const unsigned char* s = reinterpret_cast<const unsigned char*>(src);
    int out = 0;
    int i = 0;
    while (i < n) {
        unsigned char b = s[i++];
        if (b < 0x80) {
            dst[out++] = b;
            continue;
        }
        int more;
        zu_wchar unit;
        if ((b & 0xE0) == 0xC0) {
            more = 1;
            unit = zu_wchar(b & 0x1F);
        } else if ((b & 0xF0) == 0xE0) {
            more = 2;
            unit = zu_wchar(b & 0x0F);
        } else {
            // Lone continuation bytes and leads from 0xF0 up leave no unit at all, so a four-byte
            // sequence vanishes byte by byte.
            continue;
        }
        bool ok = true;
        for (int k = 0; k < more; ++k) {
            if (i >= n || (s[i] & 0xC0) != 0x80) {
                ok = false;
                // The byte that breaks a sequence is swallowed with it: E4 41 gives a single '?'
                // and the 'A' is lost.
                if (i < n)
                    ++i;
                break;
            }
            unit = zu_wchar((unit << 6) | (s[i++] & 0x3F));
        }
        dst[out++] = ok ? unit : zu_wchar('?');
    }
    dst[out] = 0;
    return out;
}

// The decoder behind Zu_WString::Set(const char*, n): four-byte sequences become pairs, one
// U+FFFD per malformed part. dst holds n units; returns the units written.
inline int WStringDecode(zu_wchar* dst, const unsigned char* s, int n)
{
    int out = 0;
    int i = 0;
    while (i < n) {
        unsigned b = s[i];
        if (b < 0x80) {
            dst[out++] = zu_wchar(b);
            ++i;
            continue;
        }
        int more = 0;
        // Narrower limits for the second byte shut out overlong forms after E0 and F0 and values
        // above U+10FFFF after F4. ED has no such limit, so surrogates written in three bytes are
        // kept as units.
        unsigned low = 0x80, high = 0xBF;
        uint32_t cp = 0;
        if (b >= 0xC2 && b <= 0xDF) {
            more = 1, cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            more = 2, cp = b & 0x0F;
            if (b == 0xE0)
                low = 0xA0;
        } else if (b >= 0xF0 && b <= 0xF4) {
            more = 3, cp = b & 0x07;
            if (b == 0xF0)
                low = 0x90;
            if (b == 0xF4)
                high = 0x8F;
        }
        int used = 1;
        bool ok = more > 0;
        for (int k = 1; ok && k <= more; ++k) {
            // Past the end a 0 stands in, which is no continuation byte, so a cut sequence fails
            // like a broken one.
            unsigned c = i + k < n ? s[i + k] : 0;
            unsigned lo = k == 1 ? low : 0x80, hi = k == 1 ? high : 0xBF;
            if (c < lo || c > hi) {
                ok = false;
            } else {
                cp = (cp << 6) | (c & 0x3F);
                ++used;
            }
        }
        // The offending byte is not counted in used and is read again as a new start: E4 41 gives
        // U+FFFD and then 'A'.
        i += used;
        if (!ok) {
            dst[out++] = 0xFFFD;
        } else if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper bits give 0xD83D and lower ten bits 0xDE00.
            cp -= 0x10000;
            dst[out++] = zu_wchar(0xD800 | (cp >> 10));
            dst[out++] = zu_wchar(0xDC00 | (cp & 0x3FF));
        } else {
            dst[out++] = zu_wchar(cp);
        }
    }
    return out;
}

// The units Zu_WString::Set(text, n) keeps for n > 0 bytes: the decoded text up to its first
// zero unit.
inline std::u16string WStringSet(const char* text, int n)
{
    // One unit per byte is enough, since even a four-byte sequence yields just two.
    std::u16string units(size_t(n), u'\0');
    int count = WStringDecode(&units[0], reinterpret_cast<const unsigned char*>(text), n);
    int end = 0;
    while (end < count && units[size_t(end)] != 0)
        ++end;
    units.resize(size_t(end));
    return units;
}

}  // namespace ZuTextConvRef
