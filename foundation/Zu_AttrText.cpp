// Zu_AttrText: attribute-list scanning, value decoding and ZuGetNamedValue.
#include "foundation/Zu_AttrText.h"

#include <cctype>
#include <cstring>

#include "foundation/Zu_StrUtil.h"

namespace {

bool IsQuote(char c) { return c == '"' || c == '\''; }

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

int OctalDigit(char c) { return c >= '0' && c <= '7' ? c - '0' : -1; }

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The escape whose letter is at pos (behind the backslash): stores its byte, moves pos behind it.
// False for a malformed octal or hexadecimal escape.
bool DecodeEscape(const char* text, int n, int& pos, char& out)
{
    const char c = text[pos];
    switch (c) {
    case 'a': out = 7; break;
    case 'b': out = 8; break;
    case 'f': out = 12; break;
    case 'n': out = 10; break;
    case 'r': out = 13; break;
    case 't': out = 9; break;
    case 'v': out = 11; break;
    case 'x': {
        const int hi = pos + 1 < n ? HexDigit(text[pos + 1]) : -1;
        const int lo = pos + 2 < n ? HexDigit(text[pos + 2]) : -1;
        if (hi < 0 || lo < 0)
            return false;
        out = char(hi * 16 + lo);
        pos += 3;
        return true;
    }
    default:
        if (OctalDigit(c) >= 0) {
            const int d1 = OctalDigit(c);
            const int d2 = pos + 1 < n ? OctalDigit(text[pos + 1]) : -1;
            const int d3 = pos + 2 < n ? OctalDigit(text[pos + 2]) : -1;
            if (d1 > 3 || d2 < 0 || d3 < 0)
                return false;
            out = char(d1 * 64 + d2 * 8 + d3);
            pos += 3;
            return true;
        }
        out = c;  // the quotes, the backslash and any other byte give themselves
        break;
    }
    ++pos;
    return true;
}

struct Entity {
    const char* name;  // behind the "&", with its semicolon
    int length;
    char byte;
};
const Entity kEntities[] = {
    {"lt;", 3, '<'}, {"gt;", 3, '>'}, {"amp;", 4, '&'}, {"quot;", 5, '"'}, {"apos;", 5, '\''},
};

// The "&" at pos: the entity's byte and pos behind its semicolon, or "&" itself and pos + 1.
char DecodeEntity(const char* text, int n, int& pos)
{
    for (const Entity& e : kEntities) {
        if (n - pos - 1 >= e.length && zu_nullstrnicmp(text + pos + 1, e.name, unsigned(e.length)) == 0) {
            pos += 1 + e.length;
            return e.byte;
        }
    }
    ++pos;
    return '&';
}

}  // namespace

int ZuAttrTextLength(const char* text, int n)
{
    if (!text)
        return 0;
    if (n < 0) {
        const size_t len = std::strlen(text);
        return len > size_t(INT32_MAX) ? INT32_MAX : int(len);
    }
    const void* zero = std::memchr(text, 0, size_t(n));
    return zero ? int(static_cast<const char*>(zero) - text) : n;
}

int ZuSkipAttrValue(const char* text, int n, int pos)
{
    while (pos < n && ZuIsAttrBlank(text[pos]))
        ++pos;
    if (pos < n && IsQuote(text[pos])) {
        const char quote = text[pos++];
        while (pos < n && text[pos] != quote)
            pos += text[pos] == '\\' ? 2 : 1;
        return pos < n ? pos + 1 : n;
    }
    while (pos < n && !IsSpace(text[pos]))
        ++pos;
    return pos;
}

int32_t ZuReadAttrValue(const char* text, int n, int& pos, Zu_XString& value)
{
    value.Empty();
    if (pos >= n)
        return 1;
    const char quote = IsQuote(text[pos]) ? text[pos] : 0;
    // The decoded value is never longer than its raw bytes, which end no later than n.
    const int first = quote ? pos + 1 : pos;
    const int room = n - first;
    char local[256];
    char* out = room <= int(sizeof local) ? local : static_cast<char*>(ZuMemAlloc(size_t(room)));
    if (!out)
        return 0;
    int used = 0;
    bool valid = true;
    pos = first;
    while (pos < n) {
        const char c = text[pos];
        if (quote ? c == quote : (ZuIsAttrBlank(c) || IsQuote(c)))
            break;
        if (c == '&') {
            out[used++] = DecodeEntity(text, n, pos);
        } else if (quote && c == '\\') {
            if (++pos >= n)
                break;  // a backslash ending the text is dropped
            if (!DecodeEscape(text, n, pos, out[used])) {
                valid = false;
                break;
            }
            ++used;
        } else {
            out[used++] = c;
            ++pos;
        }
    }
    if (quote && valid && pos < n)
        ++pos;  // the closing quote
    if (valid) {
        const void* zero = std::memchr(out, 0, size_t(used));
        value.Set(out, zero ? int(static_cast<const char*>(zero) - out) : used);
    }
    if (out != local)
        ZuMemFree(out);
    return valid ? 1 : 0;
}

int32_t ZuGetNamedValue(const char* text, const char* name, Zu_XString& value, int n)
{
    value.Empty();
    n = ZuAttrTextLength(text, n);
    const size_t nameSize = name ? std::strlen(name) : 0;
    if (n == 0 || nameSize == 0 || nameSize > size_t(n))
        return 0;
    const int nameLen = int(nameSize);
    int pos = 0;
    while (pos < n) {
        const char c = text[pos];
        if (IsSpace(c)) {
            ++pos;
            continue;
        }
        if (c == '=') {
            pos = ZuSkipAttrValue(text, n, pos + 1);  // the value of another name
            continue;
        }
        if (IsQuote(c)) {
            // A quote outside a value: skipped as a whole, so the scan always moves on.
            pos = ZuSkipAttrValue(text, n, pos);
            continue;
        }
        // The name may also end the text (the list's last attribute, without a value).
        if (c == name[0] && nameLen <= n - pos &&
            (nameLen == n - pos || text[pos + nameLen] == '=' || ZuIsAttrBlank(text[pos + nameLen])) &&
            zu_nullstrnicmp(text + pos, name, unsigned(nameLen)) == 0) {
            pos += nameLen;
            while (pos < n && ZuIsAttrBlank(text[pos]))
                ++pos;
            if (pos >= n || text[pos] != '=')
                return 1;  // a name without a value
            ++pos;
            while (pos < n && ZuIsAttrBlank(text[pos]))
                ++pos;
            return ZuReadAttrValue(text, n, pos, value);
        }
        while (pos < n && !ZuIsAttrBlank(text[pos]) && text[pos] != '=' && !IsQuote(text[pos]))
            ++pos;
    }
    return 0;
}
