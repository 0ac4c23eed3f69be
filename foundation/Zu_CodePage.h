// Zu_CodePage: the process-wide locale code page and identifier, code-page and locale-tag tables,
// and conversion between UTF-16 and code pages (65001 through the library's own UTF-8 codec).
#pragma once

#include "platform/Zu_Platform.h"

extern "C" {

// Locale code page; 0 means not yet known and reads as the platform's ANSI code page (1252).
// Returns the previous stored value (possibly 0).
ZU_API uint32_t ZuSetLocaleCP(uint32_t codePage);
ZU_API uint32_t ZuGetLocaleCP(void);
// Locale identifier; 0 means derive it from the locale code page on the next read.
ZU_API uint32_t ZuSetLCID(uint32_t lcid);
ZU_API uint32_t ZuGetLCID(void);

// Windows locale identifier for a code page; 1024 when it has none.
ZU_API uint32_t ZuCPtoLCID(uint32_t codePage);
// Tag of the locale identifier ("ko-KR"; some rows are empty); "en" when absent.
ZU_API const char* ZuLCIDToLang(uint32_t lcid);
// Identifier of the first row whose tag equals tag, or extends it by '-' (case ignored);
// null reads as empty. 1024 when none.
ZU_API uint32_t ZuLangToLCID(const char* tag);

// Code page of an encoding name (case ignored); 0 for null, empty or unknown names.
ZU_API uint32_t zu_findcodepage(const char* name);
// Charset name of a code page; "ASCII" when absent.
ZU_API const char* zu_findcharset(uint32_t codePage);
// The ANSI or UTF-8 code page that stands for codePage; 1252 by default.
ZU_API uint32_t zu_activecodepage(uint32_t codePage);

// UTF-16 -> code page (0: the locale code page). srcLen below 0: up to the zero unit. Returns the
// bytes written and writes a zero byte at dst[result], so dst holds dstSize + 1 bytes. A null dst
// only measures. 0 on failure: unknown code page, no input, or output beyond dstSize; dst then
// reads as empty. Characters the code page lacks become '?'.
ZU_API int ZuToAscii(char* dst, int dstSize, const zu_wchar* src, int srcLen, uint32_t codePage);
// Code page -> UTF-16, same shape in units: dst holds dstLen + 1 units.
ZU_API int ZuToUnicode(zu_wchar* dst, int dstLen, const char* src, int srcLen, uint32_t codePage);
// Recodes len bytes (below 0: up to the zero byte) from srcCp to dstCp. dst must hold
// len / 2 + len + 2 bytes; a longer result fails. Returns the bytes written, 0 on failure (dst empty).
ZU_API int32_t Zu_ConvCodePage(char* dst, const char* src, int len, uint32_t srcCp, uint32_t dstCp);
}
