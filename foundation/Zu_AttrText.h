// Zu_AttrText: reading attribute-style lists such as name="value" name2='value' name3=value.
#pragma once

#include <cstdint>

#include "foundation/Zu_XString.h"
#include "platform/Zu_Platform.h"

// Values decode the entities &lt; &gt; &amp; &quot; &apos; (names in any case; any other "&"
// stays); quoted values also decode backslash escapes: \" \' \\, \a \b \f \n \r \t \v, exactly three
// octal digits (the first 0 to 3), \x and exactly two hexadecimal digits; any other byte after a
// backslash gives itself. A malformed octal or hexadecimal escape makes the value invalid.
// The text ends at n bytes (n below 0: at the zero) or at its first zero byte, whichever comes
// first; a value ends at its first decoded zero byte.

// Finds the attribute name in the list: its first byte must match exactly, the rest in any case.
// 1 when found (value set; null when the name has no "=" or an empty value); 0 when not found,
// for an invalid escape in its value, or for a null or empty text or name (value emptied).
ZU_API int32_t ZuGetNamedValue(const char* text, const char* name, Zu_XString& value, int n);

// ---- shared with the name/value array's ParseStr ----

// The blank bytes of attribute lists: space, tab, carriage return, line feed.
constexpr bool ZuIsAttrBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
// Length of the list: n bytes (below 0: up to the zero) cut at the first zero byte; 0 for null.
int ZuAttrTextLength(const char* text, int n);
// Position behind the value at pos (blanks in front skipped): a quoted one up to and including
// its closing quote, a backslash hiding the byte after it; an unquoted one up to white space.
int ZuSkipAttrValue(const char* text, int n, int pos);
// Reads the value at pos (after "=" and its blanks): quoted (the closing quote consumed) up to
// the matching quote or the end, or unquoted up to a blank, a quote or the end. pos is left
// behind it. 1, or 0 (value emptied) for an invalid escape.
int32_t ZuReadAttrValue(const char* text, int n, int& pos, Zu_XString& value);
