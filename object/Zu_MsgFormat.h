// Zu_MsgFormat: a printf-style message text filled with typed values. The text comes from
// outside (a catalogue file), so it is read as a pattern only: each conversion converts its own
// value by its letter, and nothing the text says can make it read memory it was not given.
#pragma once

#include "foundation/Zu_XString.h"
#include "platform/Zu_Platform.h"
#include "value/Zu_Variant.h"

// Conversions are '%' [flags -+ #0'] [width or *] [.precision or .*] [length hh h l ll L q j z t
// I I32 I64, ignored] and a letter: d i take the value's ToInt32, u o x X its ToUInt32, c its
// ToInt32 as one byte, e E f F g G a A its ToDouble, s S its text; "%%" gives '%'. Each
// conversion (and each '*') takes the next value; one beyond count reads as 0 or "". Widths and
// precisions are cut to 512. "%n" and any other letter are copied as they stand.
// out := the text; returns its length.
ZU_API int ZuFormatMessage(const char* format, const Zu_Variant* args, int count, Zu_XString& out);
