// Zu_StrUtil: null-tolerant helpers over zero-terminated byte strings.
// Bytes, not characters: case rules are the runtime's tolower/toupper in the current locale.
#pragma once

#include "platform/Zu_Platform.h"

extern "C" {

// ---- null-tolerant wrappers and comparisons (null reads as the empty text) ----
ZU_API int zu_strlen_safe(const char* s);
// -1, 0 or 1 by unsigned bytes; the empty (or null) text is the smallest.
ZU_API int zu_nullstrcmp(const char* a, const char* b);
// Case ignored; the sign alone is meaningful for two non-empty texts.
ZU_API int zu_nullstricmp(const char* a, const char* b);
ZU_API int zu_nullstrnicmp(const char* a, const char* b, unsigned n);
// Case counts, at most n bytes.
ZU_API int zu_safestrncmp(const char* a, const char* b, unsigned n);
// dst null: null. src null: dst becomes "". Returns dst.
ZU_API char* zu_strcpy_safe(char* dst, const char* src);
// As strncpy: no zero is added when src has n bytes or more. src null: dst[0] := 0.
ZU_API char* zu_strncpy_safe(char* dst, const char* src, unsigned n);
ZU_API char* zu_strcat_safe(char* dst, const char* src);
// Nothing when either pointer is null or n is not above 0.
ZU_API void zu_memcpy_safe(void* dst, const void* src, int n);
ZU_API void zu_memmove_safe(void* dst, const void* src, int n);
// Either null: s.
ZU_API char* zu_strstr_safe(char* s, const char* part);
// Offset of part in s; 0 when either is null; -1 when part does not occur.
ZU_API int zu_strpos(const char* s, const char* part);
// Offset of the first byte c; -1 when s is null or c does not occur.
ZU_API int zu_strchr_index(const char* s, char c);

// ---- blanks: space, tab, line feed, carriage return ----
ZU_API char* zu_skipspace(const char* s, int n);
ZU_API int zu_findskip(const char* s, int n);
ZU_API int zu_findrskip(const char* s, int n);
// Moves the text left over its leading blanks; returns start - first kept byte (0 or negative).
ZU_API int zu_ltrim(char* s);
ZU_API int zu_rtrim(char* s);
ZU_API int zu_trim(char* s);

// ---- padding, packing, pieces (the caller supplies room) ----
ZU_API int zu_lpad(char* s, char c, int width);
ZU_API int zu_rpad(char* s, char c, int width);
ZU_API int zu_packstr(char* s, const char* remove);
ZU_API char* zu_right(const char* s, int n, char* dst);
ZU_API char* zu_substr(const char* s, int start, int count, char* dst);

// ---- search, count, replace ----
ZU_API char* zu_stristr(const char* s, const char* part);
// Swaps the case of the ASCII letters in place (it does not reverse the text).
ZU_API void zu_strrev(char* s);
ZU_API int zu_countstr(const char* s, const char* part);
// Replaces every occurrence of from by to (null: by nothing). s must be a pool block: the
// result may be a moved block, and the caller replaces its pointer with it.
ZU_API char* zu_replace(char* s, const char* from, const char* to);

// ---- brackets and quotes: () {} [] and "" '' ----
ZU_API int zu_findbrace(const char* s, int pos);
ZU_API int zu_trimbrace(char* s, int unescape);
}
