// Zu_HexDigit: hexadecimal digits for the byte and text codecs.
#pragma once

// Upper-case digits by value.
inline constexpr char kZuHexDigits[] = "0123456789ABCDEF";

// Value of a hex digit of either case; -1 for any other byte.
inline int ZuHexValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}
