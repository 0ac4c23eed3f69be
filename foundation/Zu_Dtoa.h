// Zu_Dtoa: shortest round-trip decimal digits of a double, and its 8-byte big-endian form.
#pragma once

#include "platform/Zu_Platform.h"

extern "C" {

// The shortest digit string that reads back to |d| (ties to even), without trailing zeros,
// with d = 0.digits x 10^*decpt; *sign is 1 when the sign bit of d is set (-0.0 and negative
// NaNs included). Zero gives "0" with *decpt 1; an infinity gives "Infinity" and NaN "NaN",
// both with *decpt 9999. `mode` is not used: every call gives the shortest digits.
// A null decpt or sign is not written. Returns null only when no block can be allocated.
// The string must be released with zu_freedtoa.
ZU_API char* zu_dtoa(double d, int mode, int* decpt, int* sign);

// Returns a string of zu_dtoa to the free list for reuse; null, and a second release of the
// same string while it is free, are ignored.
ZU_API void zu_freedtoa(char* s);

// Writes the IEEE 754 bits of d to out[0..7], most significant byte (sign, exponent) first.
// A null out writes nothing.
ZU_API void zu_dtobyte(double d, char* out);

// The double whose big-endian IEEE 754 bytes are in[0..7]; a null in gives 0.0.
ZU_API double zu_bytetod(const char* in);
}
