// Zu_JGlobalFunctions: the native handlers of the global functions that need no script object
// (URI and escape coding, number reading and tests, character tests, quoting, the primitive
// conversions Boolean, Number and String). The global object binds each under its script name.
#pragma once

#include <cstdint>

#include "platform/Zu_Platform.h"

class Zu_Variant;

// Every handler takes (arguments, count, result) and returns a status; arguments may be null
// when count is below 1. Results are written into result with the write-through setters.
class ZU_API Zu_JGlobalFunctions {
public:
    // URI coding. Decoding fails with ZU_E_BADURI (result untouched) on a "%" without its
    // digits and on escapes that do not spell a UTF-8 character; encoding fails the same way on
    // an unpaired surrogate.
    static int32_t method_decodeURI(const Zu_Variant* args, int count, Zu_Variant& result);
    static int32_t method_decodeURIComponent(const Zu_Variant* args, int count, Zu_Variant& result);
    static int32_t method_encodeURI(const Zu_Variant* args, int count, Zu_Variant& result);
    static int32_t method_encodeURIComponent(const Zu_Variant* args, int count, Zu_Variant& result);
    static int32_t method_escape(const Zu_Variant* args, int count, Zu_Variant& result);
    // A malformed escape gives the argument's text unchanged; never fails.
    static int32_t method_unescape(const Zu_Variant* args, int count, Zu_Variant& result);

    // eval reached as a function value: does nothing, result untouched.
    static int32_t method_eval(const Zu_Variant* args, int count, Zu_Variant& result);

    static int32_t method_isFinite(const Zu_Variant* args, int count, Zu_Variant& result);
    static int32_t method_isInt(const Zu_Variant* args, int count, Zu_Variant& result);
    static int32_t method_isNaN(const Zu_Variant* args, int count, Zu_Variant& result);
    static int32_t method_parseFloat(const Zu_Variant* args, int count, Zu_Variant& result);
    static int32_t method_parseInt(const Zu_Variant* args, int count, Zu_Variant& result);

    // The constructors called as functions that give primitive values.
    static int32_t method_Boolean(const Zu_Variant* args, int count, Zu_Variant& result);
    static int32_t method_Number(const Zu_Variant* args, int count, Zu_Variant& result);
    static int32_t method_String(const Zu_Variant* args, int count, Zu_Variant& result);

    // Character tests: every byte of the tested text in the class (ASCII only).
    static int32_t method_isAlpha(const Zu_Variant* args, int count, Zu_Variant& result);
    static int32_t method_isNumeric(const Zu_Variant* args, int count, Zu_Variant& result);
    static int32_t method_isAlphaNumeric(const Zu_Variant* args, int count, Zu_Variant& result);
    static int32_t method_isLower(const Zu_Variant* args, int count, Zu_Variant& result);
    static int32_t method_isUpper(const Zu_Variant* args, int count, Zu_Variant& result);
    static int32_t method_isSpace(const Zu_Variant* args, int count, Zu_Variant& result);

    static int32_t method_wrapQuote(const Zu_Variant* args, int count, Zu_Variant& result);
    static int32_t method_stripQuote(const Zu_Variant* args, int count, Zu_Variant& result);
};
