// Zu_MsgFormat: the typed message formatter. Every number goes through snprintf with a
// conversion rebuilt here from checked parts, into a buffer sized for the largest one allowed.
#include "object/Zu_MsgFormat.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Turns a printf-style pattern and an array of variants into text. ZuFormatMessage scans the
// pattern once: plain runs are copied, and each conversion has its flags, width, precision and
// length read before its value is taken. One ArgReader serves the whole call, so star fields and
// values draw on the same sequence in pattern order. Strings are cut and padded by hand, while
// numbers go to snprintf with an argument type chosen by the letter alone. The result is gathered
// locally and reaches out once, at the end.
constexpr int kMaxField = 512;

using PoolString = std::basic_string<char, std::char_traits<char>, Zu_PoolAllocator<char>>;

struct ArgReader {
    const Zu_Variant* args;
    int count;
    int next = 0;

    const Zu_Variant* Next()
    {
        if (!args || next >= count)
            return nullptr;
        // The cursor moves only when a value is handed out, so reads past the end keep giving
        // null.
        return &args[next++].Deref();
    }
    int32_t NextInt()
    {
        const Zu_Variant* v = Next();
        return v ? v->ToInt32() : 0;
    }
};

// A width or precision from digits or '*'; -1 when absent.
int ReadField(const char*& p, ArgReader& reader, bool& negativeStar)
{
    negativeStar = false;
    if (*p == '*') {
        ++p;
        int32_t v = reader.NextInt();
        if (v < 0) {
            negativeStar = true;
            // Negating INT32_MIN would overflow, so it becomes INT32_MAX, which the cut below
            // brings to 512.
            v = v == INT32_MIN ? INT32_MAX : -v;
        }
        return v > kMaxField ? kMaxField : int(v);
    }
    if (*p < '0' || *p > '9')
        return -1;
    int v = 0;
    while (*p >= '0' && *p <= '9') {
        // Growth stops once v passes 512, so a long digit run cannot overflow: "99999" goes 9, 99,
        // 999, the remaining digits are only skipped, and 512 is returned.
        if (v <= kMaxField)
            v = v * 10 + (*p - '0');
        ++p;
    }
    return v > kMaxField ? kMaxField : v;
}

void SkipLength(const char*& p)
{
    if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
        p += 3;
        return;
    }
    if (p[0] == 'I' && p[1] == '3' && p[2] == '2') {
        p += 3;
        return;
    }
    while (*p == 'h' || *p == 'l' || *p == 'L' || *p == 'q' || *p == 'j' || *p == 'z' ||
           *p == 't' || *p == 'I')
        ++p;
}

// Cuts text to at most n bytes without splitting a UTF-8 sequence.
size_t CutUtf8(const char* text, size_t len, size_t n)
{
    if (len <= n)
        return len;
    // text[n] is the first byte dropped; while it is a continuation byte the cut lies inside a
    // sequence. For the bytes C3 A9 and n = 1 the cut moves back to 0.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

}  // namespace

int ZuFormatMessage(const char* format, const Zu_Variant* args, int count, Zu_XString& out)
{
    PoolString text;
    ArgReader reader{args, count};
    const char* p = format ? format : "";
    while (*p) {
        if (*p != '%') {
            const char* run = p;
            while (*p && *p != '%')
                ++p;
            text.append(run, size_t(p - run));
            continue;
        }
        const char* start = p++;
        if (*p == '%') {
            text += '%';
            ++p;
            continue;
        }
        // At most five distinct flags get in, as addFlag drops repeats and the apostrophe is
        // discarded, so a terminating zero always remains for strchr and "%s".
        char flags[8] = {};
        size_t flagCount = 0;
        auto addFlag = [&](char f) {
            if (!std::strchr(flags, f))
                flags[flagCount++] = f;
        };
        while (*p && std::strchr("-+ #0'", *p)) {
            if (*p != '\'')
                addFlag(*p);
            ++p;
        }
        bool negativeStar = false;
        int width = ReadField(p, reader, negativeStar);
        if (negativeStar)
            addFlag('-');
        bool left = std::strchr(flags, '-') != nullptr;
        int precision = -1;
        if (*p == '.') {
            ++p;
            bool ignored;
            precision = ReadField(p, reader, ignored);
            if (precision < 0)
                precision = 0;
        }
        SkipLength(p);
        char conv = *p;
        if (!conv || !std::strchr("diuoxXceEfFgGaAsS", conv)) {
            if (conv)
                ++p;
            text.append(start, size_t(p - start));  // "%n" and unknown letters stay text
            continue;
        }
        ++p;
        // Taken after the star fields: "%*.*f" with 8, 2 and 3.14159 uses three values and gives
        // "3.14" behind four spaces.
        const Zu_Variant* value = reader.Next();
        if (conv == 's' || conv == 'S') {
            Zu_XString s;
            if (value)
                value->ToString(s);
            const char* bytes = s.GetDataPtr() ? s.GetDataPtr() : "";
            size_t len = size_t(s.GetLength());
            if (precision >= 0)
                len = CutUtf8(bytes, len, size_t(precision));
            // Width counts bytes, not characters. The width > 0 test keeps an absent width (-1)
            // from turning into a huge size_t.
            size_t pad = width > 0 && size_t(width) > len ? size_t(width) - len : 0;
            if (!left)
                text.append(pad, ' ');
            text.append(bytes, len);
            if (left)
                text.append(pad, ' ');
            continue;
        }
        // The conversion rebuilt from its checked parts: flags, width, precision, letter.
        char format[32];
        // The longest rebuilt conversion has five flags, "512", ".512" and a letter: 15 bytes with
        // its zero, well within the array.
        int formatLen = std::snprintf(format, sizeof format, "%%%s", flags);
        if (width >= 0)
            formatLen += std::snprintf(format + formatLen, sizeof format - size_t(formatLen), "%d", width);
        if (precision >= 0)
            formatLen += std::snprintf(format + formatLen, sizeof format - size_t(formatLen), ".%d", precision);
        format[formatLen++] = conv;
        format[formatLen] = 0;
        char buf[kMaxField * 2 + 400];  // a 512-digit precision after the 309 digits of DBL_MAX
        int n;
        // Length modifiers were dropped, so the argument passed must match the bare letter: "%lld"
        // runs as "%d" with an int.
        switch (conv) {
        case 'd': case 'i':
            n = std::snprintf(buf, sizeof buf, format, int(value ? value->ToInt32() : 0));
            break;
        case 'c': {
            // Only the low byte counts: 321 (0x141) prints "A", while 256 gives byte 0 and adds
            // nothing, not even padding.
            unsigned char byte = static_cast<unsigned char>(value ? value->ToInt32() : 0);
            n = byte ? std::snprintf(buf, sizeof buf, format, int(byte)) : 0;  // no zero inside the text
            break;
        }
        case 'u': case 'o': case 'x': case 'X':
            n = std::snprintf(buf, sizeof buf, format, unsigned(value ? value->ToUInt32() : 0u));
            break;
        default:
            n = std::snprintf(buf, sizeof buf, format, value ? value->ToDouble() : 0.0);
            break;
        }
        if (n > 0)
            text.append(buf, size_t(n) < sizeof buf ? size_t(n) : sizeof buf - 1);
    }
    out.Set(text.data(), int(text.size()));
    return out.GetLength();
}
