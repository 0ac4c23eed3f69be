// Zu_Lunar: conversion between the Korean lunisolar calendar and the Gregorian calendar for the
// years 1921 to 2049. Dates are eight-digit texts: year, month, day.
#pragma once

#include "platform/Zu_Platform.h"

extern "C" {

// The Gregorian date of a lunar date (the month an ordinary month, never the leap month) into
// solar (9 bytes with the terminator). 0, or -1 for a year outside 1921 to 2049, a month or day
// the year does not have, or a text that is not eight digits.
ZU_API int zu_lunar2solar(const char* lunar, char* solar);
// The lunar date of a Gregorian date into lunar (9 bytes); a day of a leap month carries that
// month's number. 1 for an ordinary month, 0 for the leap month, -1 for a year outside 1921 to
// 2049 (or a day before lunar 1921-01-01, or a text that is not eight digits), -2 for a day the
// Gregorian month does not have.
ZU_API int zu_solar2lunar(const char* solar, char* lunar);
}
