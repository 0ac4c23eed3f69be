// Zu_Locale: locales named by codes of the form language_COUNTRY ("en_US", "ko_KR"), switched
// per category, and the conventions record that the number, mask and money formatters read.
#pragma once

#include "foundation/Zu_EnumInfo.h"
#include "foundation/Zu_XString.h"
#include "platform/Zu_Locale.h"
#include "platform/Zu_Platform.h"

// The locale state is the calling thread's: switching a category and the conventions record
// affect only that thread, so threads that format with different locales do not race.

// Switches one category (0 all, 1 collate, 2 character type, 3 monetary, 4 numeric, 5 time)
// to the locale of code and returns the code of the locale then in force ("" when it has none,
// as for a category 0 whose categories differ). A null or empty code selects the user's
// default locale and leaves the conventions record alone. Any other code with no row (codes
// compare case-sensitively) also selects the user's default; a locale the system lacks falls
// back to English. Categories 3 and 4 with a code refill the conventions record from the code's
// row, or with the default conventions (".", the rest empty or CHAR_MAX) when it has none.
// A category outside 0 to 5 changes nothing and gives "".
ZU_API Zu_XString zu_setlocale(int category, const char* code);

// The calling thread's conventions record; the first call switches every category to the
// user's default locale and fills it from that locale's row. Its strings stay valid for the
// thread's life; they must not be written.
ZU_API lconv* zu_localeconv();
ZU_API lconv* Zu_GetLocaleConv();
// The conventions of the locale of code (the default conventions for a code without a row)
// into out, switching nothing; its strings stay valid for the process's life.
ZU_API void ZuLocaleConvOf(const char* code, lconv* out);

// Sets category to the user's default and then to code; returns the user default's code.
ZU_API Zu_XString Zu_SetLocaleConv(int category, const char* code);

// Windows locale identifiers by code for the host (102 names, case ignored).
ZU_API extern Zu_EnumInfo g_Enum_LocaleCode;

// Number of rows of the locale table, and row i's code and Windows locale name (null outside
// [0, count)).
ZU_API int ZuLocaleRowCount();
ZU_API const char* ZuLocaleRowCode(int i);
ZU_API const char* ZuLocaleRowName(int i);
// The code of the first row (in code order) whose Windows name equals name up to its first '.',
// case ignored; "" when none (null, empty and composite names included).
ZU_API const char* ZuLocaleCodeOfName(const char* name);
