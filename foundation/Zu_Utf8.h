// Zu_Utf8: the library's own UTF-8 codec, restricted to the Basic Multilingual Plane.
// An XChar is one UTF-8 encoded character (1 to 3 bytes), a WChar one UTF-16 unit.
#pragma once

#include "platform/Zu_Platform.h"

// Stepping rule shared by every function here: a lead byte below 0x80 covers 1 byte, 0xC0..0xDF
// covers 2, every other byte (continuations and 0xF0..0xFF included) covers 3. Surrogate units
// are encoded one by one, so a 4-byte sequence has no meaning: it steps as two 3-byte characters.
extern "C" {

// Encodes n units into dst and terminates it; n below 1 writes only the terminator. No byte past
// the terminator is written, so room for ZuGetWCharLength(src, n) + 1 bytes is enough (3n + 1
// always is). Returns the bytes written, terminator excluded; 0 for a null dst or src.
ZU_API int ZuToXChars(char* dst, const zu_wchar* src, int n);
// Decodes n bytes (below 0: up to the first zero) into dst (room for n + 1 units) and terminates
// it; units behind the terminator, within that room, may be overwritten. A malformed or
// truncated 2/3-byte sequence gives '?' (the failing byte is consumed with it); stray
// continuation bytes and bytes from 0xF0 up give nothing. Returns the units written.
ZU_API int ZuToWChars(zu_wchar* dst, const char* src, int n);
// Bytes of the character at p by its lead byte; 0 for null.
ZU_API int ZuGetXCharLen(const char* p);
// Bytes of the character that begins with lead.
ZU_API int ZuGetWCharRequireSize(char lead);
// UTF-8 bytes of one unit: 1, 2 or 3.
ZU_API int ZuGetWCharLen(zu_wchar unit);
// Writes the 1 to 3 bytes of unit and a zero byte to out (when not null); returns the byte count.
ZU_API int ZuWChar2XChar(zu_wchar unit, char* out);
// The unit of the character at p, continuation bytes not checked; '?' for a byte that leads
// nothing. Bytes behind a zero byte are never read. 0 for null.
ZU_API zu_wchar ZuXChar2WChar(const char* p);
// Characters in the first len bytes (below 0: up to the first zero); a last step may pass len.
ZU_API int ZuGetWCharCount(const char* s, int len);
// Character index of s (len below 1: up to the first zero); 0 when out of range, when a zero
// byte comes first, or for null s.
ZU_API zu_wchar ZuGetWChar(const char* s, int len, int index);
// Byte offset of character index (len below 1: up to the first zero); index 0 gives 0 always.
// -1 when s is null, a zero byte comes first, or the offset would not be below len.
ZU_API int ZuGetXCharPos(const char* s, int len, int index);
// UTF-8 bytes needed for n units (below 0: up to the first zero unit); 0 for null, -1 when the
// size would pass the int32 range.
ZU_API int ZuGetWCharLength(const zu_wchar* w, int n);
}
