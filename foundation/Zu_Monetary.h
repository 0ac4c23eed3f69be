// Zu_Monetary: the strfmon conversion for doubles and decimals under the library's conventions
// record or a locale code, and the formatting of one amount with a parsed conversion.
#pragma once

#include <clocale>
#include <cstdarg>
#include <cstdint>

#include "platform/Zu_Platform.h"
#include "value/Zu_Decimal.h"

// One parsed conversion.
struct _ZU_MON_CONV_INFO {
    int32_t flags;      // ZU_MON_* bits; a conversion starts from 0x0D
    int32_t fill;       // the low byte pads the left precision
    int32_t width;      // -1 none
    int32_t leftPrec;   // -1 none
    int32_t rightPrec;  // -1 none: the locale's fraction digits
};

constexpr int32_t ZU_MON_GROUP = 0x01;         // group digits ('^' clears it)
constexpr int32_t ZU_MON_PARENS = 0x02;        // negative amounts in parentheses ('(')
constexpr int32_t ZU_MON_LOCALESIGN = 0x04;    // the locale's sign ('+')
constexpr int32_t ZU_MON_SYMBOL = 0x08;        // the currency symbol ('!' clears it)
constexpr int32_t ZU_MON_LEFT = 0x10;          // left-justify in the field ('-')
constexpr int32_t ZU_MON_INTERNATIONAL = 0x20; // the international symbol (conversion 'i')

// Conversions: '%' [flags =f ^ + ( ! -] [width] [#left] [.right] and 'i' or 'n'; "%%" gives
// '%'. Widths and precisions above 4096 are refused. Digits are the shortest round-trip digits
// of a double (or a decimal's own), rounded half up to the right precision.
// Every function writes at most size bytes and returns the length written without the
// terminating zero, or -1: a bad conversion, an amount or text that does not fit (terminator
// included), a non-finite amount. Nothing is written beyond size in any case.
extern "C" {
// One double per conversion, under the calling thread's conventions record.
ZU_API int zu_strfmon(char* buf, unsigned size, const char* format, ...);
ZU_API int zu_vstrfmon(char* buf, unsigned size, const char* format, va_list args);
// Under the conventions of a locale code (null: the thread's record); the thread's locale is
// left as it was.
ZU_API int zu_strfmon_l(char* buf, unsigned size, const char* locale, const char* format, ...);
// The same decimal for every conversion.
ZU_API int zu_decfmon(char* buf, unsigned size, const char* format, _ZUDECIMAL value);
ZU_API int zu_decfmon_l(char* buf, unsigned size, const char* locale, const char* format, _ZUDECIMAL value);
// One amount, not terminated: the bytes written, or -1. A null conv stands for flags 0xFF, a
// blank fill and no width or precisions; a null lc for the thread's record.
ZU_API int zu_dbltomon(char* buf, unsigned size, double value, const _ZU_MON_CONV_INFO* conv, const lconv* lc);
ZU_API int zu_dectomon(char* buf, unsigned size, _ZUDECIMAL value, const _ZU_MON_CONV_INFO* conv, const lconv* lc);
// x to the power n by repeated squaring; a negative n gives 1 / x^|n|.
ZU_API double zu_pow10i(double x, int n);
}
