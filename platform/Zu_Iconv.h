// Zu_Iconv: conversion between UTF-16 and Windows code pages over the system's iconv.
// One table maps code-page numbers to iconv names; what a code page cannot hold becomes '?'.
#pragma once

#include "platform/Zu_Platform.h"

// The ANSI code page of the platform. Linux has none: the library assumes Windows-1252.
uint32_t ZuPlatformACP();

// The iconv name serving code page cp, or null when the system converter has none for it.
// UTF-8 (65001) and UTF-16 (1200, 1201) are not served here.
const char* ZuIconvName(uint32_t cp);

// UTF-16 units src[0..srcLen) to code page cp. With a null dst nothing is written and the byte
// count is returned; otherwise at most dstSize bytes are written (no terminator). Returns 0
// when cp is not served, on bad arguments, when the output passes dstSize or the int32 range.
int ZuIconvFromUtf16(uint32_t cp, const zu_wchar* src, int srcLen, char* dst, int dstSize);

// Bytes src[0..srcLen) of code page cp to UTF-16, same shape as ZuIconvFromUtf16 (in units).
int ZuIconvToUtf16(uint32_t cp, const char* src, int srcLen, zu_wchar* dst, int dstLen);
