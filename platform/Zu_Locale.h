// Zu_Locale (platform): the calling thread's locale by category, and conventions read from the
// system's locale data. Nothing here switches the locale of the whole process.
#pragma once

#include <clocale>

#include "platform/Zu_Platform.h"

// Locale categories by the library's numbers.
enum {
    ZU_LC_ALL = 0,
    ZU_LC_COLLATE = 1,
    ZU_LC_CTYPE = 2,
    ZU_LC_MONETARY = 3,
    ZU_LC_NUMERIC = 4,
    ZU_LC_TIME = 5,
    ZU_LC_MAX = 5
};

// Numeric and monetary conventions of one locale, in lconv order. Strings are UTF-8, each
// zero-terminated inside its field; grouping bytes follow lconv (a byte CHAR_MAX or below 0
// ends grouping, the end of the string repeats the last size); the eight numbers are CHAR_MAX
// when unspecified.
struct _ZU_LOCALE_FORMAT {
    char decimal_point[8];
    char thousands_sep[8];
    char grouping[8];
    char int_curr_symbol[8];
    char currency_symbol[32];
    char mon_decimal_point[8];
    char mon_thousands_sep[8];
    char mon_grouping[8];
    char positive_sign[8];
    char negative_sign[8];
    signed char int_frac_digits;
    signed char frac_digits;
    signed char p_cs_precedes;
    signed char p_sep_by_space;
    signed char n_cs_precedes;
    signed char n_sep_by_space;
    signed char p_sign_posn;
    signed char n_sign_posn;
};

extern "C" {

// Switches one category (0 to 5) of the calling thread's locale to the system locale `name`
// ("" picks the user's default, from LC_ALL, the category's variable, or LANG). Returns 1, or 0
// (nothing changed) for a bad category, a null name or a locale the system lacks.
ZU_API int ZuOsSetThreadLocale(int category, const char* name);

// The user's default locale name for a category (1 to 5) as the environment gives it, "C" when
// unset; writes at most size - 1 bytes and a zero; returns the length written.
ZU_API int ZuOsUserLocaleName(int category, char* out, int size);

// Reads the conventions of the system locale `name` into out (UTF-8 locales only: a name
// without a code set is tried with ".UTF-8" first). Returns 1, or 0 (out untouched) when the
// system lacks it or a value does not fit its field.
ZU_API int ZuOsReadLocaleFormat(const char* name, _ZU_LOCALE_FORMAT* out);

// The calling thread's locale as it stands (the process's, or one of its own), kept aside by
// ZuOsSaveThreadLocale while ZuOsSetThreadLocale switches categories, and put back, exactly, by
// ZuOsRestoreThreadLocale on the same thread, which also frees what was made in between.
struct ZuOsThreadLocaleState {
    void* inUse;
    void* owned;
};
ZU_API void ZuOsSaveThreadLocale(ZuOsThreadLocaleState* state);
ZU_API void ZuOsRestoreThreadLocale(ZuOsThreadLocaleState* state);
}

// strtod in the "C" locale, whatever the calling thread's locale: the library's number reading
// must not follow the numeric category that the locale formatters switch.
ZU_API double ZuOsStrtodC(const char* text, char** end);
