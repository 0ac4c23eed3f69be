// Zu_XmlSniff: finding the XML declaration of a text and reading its encoding, without a parser.
#pragma once

#include <cstdint>

#include "foundation/Zu_XString.h"
#include "platform/Zu_Platform.h"

// Offset of the '<' in front of the first occurrence of tag (at or after a search position
// below limit) that a '<' precedes; occurrences are sought up to the text's zero byte. -1 when
// none is found while the position stays below limit, -2 for a null argument or limit below 1.
ZU_API int ZuXml_FindTag(const char* tag, const char* text, int limit);
// The functions below read at most length bytes of text (and stop at a zero byte).
// 1 when ZuXml_FindTag("?xml", text, min(length, 20)) finds "<?xml" (the occurrence itself
// may lie further on, within the length).
ZU_API int ZuXml_IsXML(const char* text, int length);
// 1 with the encoding named by an XML declaration in charset (emptied first); 0 (charset
// untouched) when no declaration names one.
ZU_API int ZuXml_GetCharSet(const char* text, int length, Zu_XString& charset);
// The code page of the declared encoding (0 for a name the library does not know); 65001 for
// an unterminated or empty declaration; 0xFFFFFFFF when no declaration gives an encoding.
ZU_API uint32_t ZuXml_GetCodePage(const char* text, int length);
