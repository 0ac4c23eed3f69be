// Zu_StrUtil: null-tolerant byte-string helpers, trimming, padding, search, replace, brackets.
#include "foundation/Zu_StrUtil.h"

#include <cctype>
#include <cstdint>
#include <cstring>

// Handles zero-terminated byte strings in place or in buffers the caller supplies, testing for
// null pointers before a library call sees them. Comparisons settle null and empty operands in one
// shared ordering step and look at bytes only when both sides hold text. Replacement builds its
// result in a scratch block, then copies it back or grows the caller's block. Bracket stripping
// trims first and relies on the bracket search to find the closing partner.
static inline bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

static inline bool IsEmptyText(const char* s) { return !s || !*s; }

// The cast keeps bytes of 0x80 and above non-negative, since tolower is undefined for negative
// arguments other than EOF.
static inline int Lower(char c) { return std::tolower(static_cast<unsigned char>(c)); }

static inline int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// The runtime's _strnicmp: bytes compared after tolower, at most n of them.
static int CaselessCompare(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        int ca = Lower(a[i]);
        int cb = Lower(b[i]);
        // Equal bytes continue the loop unless both are zero; that stop keeps the scan inside both
        // texts even when n is SIZE_MAX.
        if (ca != cb || ca == 0)
            return ca - cb;
    }
    return 0;
}

// Null-as-empty order: 0 when both empty, -1/1 when one is; 2 when both hold text.
static int EmptyOrder(const char* a, const char* b)
{
    bool ea = IsEmptyText(a);
    bool eb = IsEmptyText(b);
    if (ea && eb)
        return 0;
    if (ea)
        return -1;
    if (eb)
        return 1;
    return 2;
}

extern "C" {

int zu_strlen_safe(const char* s)
{
    return s ? int(std::strlen(s)) : 0;
}

int zu_nullstrcmp(const char* a, const char* b)
{
    int order = EmptyOrder(a, b);
    return order != 2 ? order : Sign(std::strcmp(a, b));
}

int zu_nullstricmp(const char* a, const char* b)
{
    int order = EmptyOrder(a, b);
    return order != 2 ? order : CaselessCompare(a, b, SIZE_MAX);
}

int zu_nullstrnicmp(const char* a, const char* b, unsigned n)
{
    int order = EmptyOrder(a, b);
    return order != 2 ? order : CaselessCompare(a, b, n);
}

int zu_safestrncmp(const char* a, const char* b, unsigned n)
{
    int order = EmptyOrder(a, b);
    return order != 2 ? order : std::strncmp(a, b, n);
}

char* zu_strcpy_safe(char* dst, const char* src)
{
    if (!dst)
        return nullptr;
    if (!src)
        dst[0] = 0;
    else
        std::memmove(dst, src, std::strlen(src) + 1);
    return dst;
}

char* zu_strncpy_safe(char* dst, const char* src, unsigned n)
{
    if (!dst)
        return nullptr;
    if (!src)
        dst[0] = 0;
    else
        std::strncpy(dst, src, n);
    return dst;
}

char* zu_strcat_safe(char* dst, const char* src)
{
    if (dst && src)
        std::strcat(dst, src);
    return dst;
}

void zu_memcpy_safe(void* dst, const void* src, int n)
{
    if (dst && src && n > 0)
        std::memcpy(dst, src, size_t(n));
}

void zu_memmove_safe(void* dst, const void* src, int n)
{
    if (dst && src && dst != src && n > 0)
        std::memmove(dst, src, size_t(n));
}

char* zu_strstr_safe(char* s, const char* part)
{
    if (!s || !part)
        return s;
    return std::strstr(s, part);
}

int zu_strpos(const char* s, const char* part)
{
    if (!s || !part)
        return 0;
    const char* at = std::strstr(s, part);
    return at ? int(at - s) : -1;
}

int zu_strchr_index(const char* s, char c)
{
    if (!s)
        return -1;
    // A search for the zero byte finds the terminator, so c == 0 gives the text's length.
    const char* at = std::strchr(s, c);
    return at ? int(at - s) : -1;
}

char* zu_skipspace(const char* s, int n)
{
    if (!s || n <= 0)
        return const_cast<char*>(s);
    return const_cast<char*>(s) + zu_findskip(s, n);
}

int zu_findskip(const char* s, int n)
{
    if (!s || n <= 0)
        return 0;
    int i = 0;
    while (i < n && IsBlank(s[i]))
        ++i;
    return i;
}

// Counts backwards from s[n - 1], so n has to be the text's length: "ab  " with n = 4 gives 2.
int zu_findrskip(const char* s, int n)
{
    if (!s || n < 1)
        return 0;
    int count = 0;
    while (count < n && IsBlank(s[n - 1 - count]))
        ++count;
    return count;
}

int zu_ltrim(char* s)
{
    if (!s)
        return 0;
    size_t skip = 0;
    while (IsBlank(s[skip]))
        ++skip;
    // The moved length includes the terminator: "  ab" has skip 2, moves 3 bytes and returns -2.
    if (skip > 0)
        std::memmove(s, s + skip, std::strlen(s + skip) + 1);
    return -int(skip);
}

int zu_rtrim(char* s)
{
    if (!s)
        return 0;
    size_t len = std::strlen(s);
    while (len > 0 && IsBlank(s[len - 1]))
        s[--len] = 0;
    return int(len);
}

int zu_trim(char* s)
{
    if (!s)
        return 0;
    // The left trim returns an offset, so it runs first and the right trim supplies the final
    // length.
    zu_ltrim(s);
    return zu_rtrim(s);
}

int zu_lpad(char* s, char c, int width)
{
    if (!s)
        return 0;
    int len = int(std::strlen(s));
    if (len >= width)
        return len;
    // The text moves before the front is filled, or the fill would overwrite it. "7" padded with
    // '0' to width 3 moves 2 bytes to offset 2 and becomes "007". The buffer needs width + 1
    // bytes.
    std::memmove(s + (width - len), s, size_t(len) + 1);
    std::memset(s, c, size_t(width - len));
    return width;
}

int zu_rpad(char* s, char c, int width)
{
    if (!s)
        return 0;
    int len = int(std::strlen(s));
    if (len >= width)
        return len;
    std::memset(s + len, c, size_t(width - len));
    s[width] = 0;
    return width;
}

// Drops blanks throughout the text as well as the bytes listed in remove: "a b,c" with "," becomes
// "abc" and returns 3. The write index never passes the read pointer, so one buffer is enough.
int zu_packstr(char* s, const char* remove)
{
    if (IsEmptyText(s))
        return 0;
    int kept = 0;
    for (const char* p = s; *p; ++p) {
        if (IsBlank(*p) || (remove && std::strchr(remove, *p)))
            continue;
        s[kept++] = *p;
    }
    s[kept] = 0;
    return kept;
}

char* zu_right(const char* s, int n, char* dst)
{
    if (!dst)
        return nullptr;
    if (n < 0)
        n = 0;
    int len = zu_strlen_safe(s);
    // For "hello" and n = 2 this moves 3 bytes from offset 3, "lo" and its terminator. memmove
    // lets dst be s itself.
    if (len > n)
        std::memmove(dst, s + (len - n), size_t(n) + 1);
    else if (s)
        std::memmove(dst, s, size_t(len) + 1);
    else
        dst[0] = 0;
    return dst;
}

char* zu_substr(const char* s, int start, int count, char* dst)
{
    if (!dst)
        return nullptr;
    if (start < 0)
        start = 0;
    int len = zu_strlen_safe(s);
    if (len <= start || count < 1) {
        dst[0] = 0;
        return dst;
    }
    // Comparing count with the bytes left avoids the sum start + count, which could overflow.
    // "hello" from 1 for 3 has rest 4, so 3 bytes are copied and a terminator is added.
    int rest = len - start;
    if (rest > count) {
        std::memmove(dst, s + start, size_t(count));
        dst[count] = 0;
    } else {
        std::memmove(dst, s + start, size_t(rest) + 1);
    }
    return dst;
}

char* zu_stristr(const char* s, const char* part)
{
    if (!s || IsEmptyText(part))
        return const_cast<char*>(s);
    size_t n = std::strlen(s);
    size_t m = std::strlen(part);
    if (n < m)
        return nullptr;
    // The first (up to three) bytes decide cheaply; the rest is compared only on a match.
    size_t head = m < 3 ? m : 3;
    for (size_t at = 0; at + m <= n; ++at) {
        size_t k = 0;
        while (k < head && Lower(s[at + k]) == Lower(part[k]))
            ++k;
        if (k < head)
            continue;
        // With m above 3 both remainders hold at least one byte, so the empty-text ordering cannot
        // decide this comparison.
        if (m <= 3 || zu_nullstrnicmp(s + at + 3, part + 3, unsigned(m - 3)) == 0)
            return const_cast<char*>(s + at);
    }
    return nullptr;
}

void zu_strrev(char* s)
{
    if (!s)
        return;
    for (; *s; ++s) {
        if (*s >= 'a' && *s <= 'z')
            *s = char(*s - 'a' + 'A');
        else if (*s >= 'A' && *s <= 'Z')
            *s = char(*s - 'A' + 'a');
    }
}

int zu_countstr(const char* s, const char* part)
{
    if (!s || IsEmptyText(part))
        return 0;
    size_t m = std::strlen(part);
    int count = 0;
    // The search resumes behind the whole match, so overlaps are not counted: "aaaa" holds "aa"
    // twice.
    for (const char* at = std::strstr(s, part); at; at = std::strstr(at + m, part))
        ++count;
    return count;
}

char* zu_replace(char* s, const char* from, const char* to)
{
    if (!s)
        return nullptr;
    if (!from && !to)
        return s;
    // An empty text has nothing to replace: it is given back, never dropped.
    size_t len = std::strlen(s);
    if (len < 1 || IsEmptyText(from))
        return s;
    size_t fromLen = std::strlen(from);
    size_t toLen = to ? std::strlen(to) : 0;

    // Scratch: (len / fromLen + 1) x (toLen + 1) + len + 1 bytes; when that passes the int32
    // range, (toLen + 1) x len (still room for every replacement); beyond that, nothing is done.
    size_t scratchSize = 0;
    size_t product = 0;
    // "aXbXc" with "X" replaced by "--" needs 6 x 3 + 6 = 24 bytes. The multiplication and
    // addition are checked for overflow first, since a wrapped size could pass the INT32_MAX test.
    bool fits = !__builtin_mul_overflow(len / fromLen + 1, toLen + 1, &product) &&
                !__builtin_add_overflow(product, len + 1, &scratchSize) && scratchSize <= size_t(INT32_MAX);
    if (!fits) {
        fits = !__builtin_mul_overflow(toLen + 1, len, &scratchSize) && scratchSize <= size_t(INT32_MAX);
        if (!fits)
            return s;
    }
    char* scratch = static_cast<char*>(ZuMemAlloc(scratchSize));
    if (!scratch)
        return s;
    std::memset(scratch, 0, scratchSize);

    size_t used = 0;
    bool found = false;
    const char* rest = s;
    for (const char* at = std::strstr(rest, from); at; at = std::strstr(rest, from)) {
        found = true;
        size_t before = size_t(at - rest);
        std::memcpy(scratch + used, rest, before);
        used += before;
        if (toLen) {
            std::memcpy(scratch + used, to, toLen);
            used += toLen;
        }
        // The search continues in the source text and not in the scratch copy, so a replacement
        // that itself contains from is not replaced again.
        rest = at + fromLen;
    }
    if (!found) {
        ZuMemFree(scratch);
        return s;
    }
    size_t tail = std::strlen(rest);
    std::memcpy(scratch + used, rest, tail);
    used += tail;
    scratch[used] = 0;

    char* result = s;
    // A shorter result fits the existing block. An equal or longer one is reallocated to used + 1
    // bytes: the "aXbXc" case ends with used 7 and asks for 8. If no block comes back, s is
    // returned without being written.
    if (used < len) {
        std::memcpy(s, scratch, used + 1);
    } else {
        char* grown = static_cast<char*>(ZuMemRealloc(s, used + 1));
        if (grown) {
            std::memcpy(grown, scratch, used + 1);
            result = grown;
        }
    }
    ZuMemFree(scratch);
    return result;
}

static char ClosingOf(char open)
{
    switch (open) {
    case '(': return ')';
    case '{': return '}';
    case '[': return ']';
    case '"': return '"';
    case '\'': return '\'';
    default: return 0;
    }
}

// Tracks only the bracket kind found at pos; a byte there that opens nothing gives -1. In
// "(a(b)c)" from 0 the inner pair takes depth to 1 and back to 0, so the result is 6. Other kinds
// are passed over, so "(])" gives 2.
int zu_findbrace(const char* s, int pos)
{
    if (!s || pos < 0 || size_t(pos) >= std::strlen(s))
        return -1;
    char open = s[pos];
    char close = ClosingOf(open);
    if (!close)
        return -1;
    int i = pos + 1;
    if (open == '"' || open == '\'') {
        while (s[i]) {
            if (s[i] == '\\') {
                // A backslash right before the terminator escapes nothing, and skipping two bytes
                // would step past the end of the text.
                if (!s[i + 1])
                    return -1;
                i += 2;
                continue;
            }
            if (s[i] == close)
                return i;
            ++i;
        }
        return -1;
    }
    int depth = 0;
    char quote = 0;
    while (s[i]) {
        char c = s[i];
        // Brackets inside a quoted piece do not count: in "(')')" the one at 2 is skipped and 4 is
        // returned.
        if (quote) {
            if (c == '\\') {
                if (!s[i + 1])
                    return -1;
                i += 2;
                continue;
            }
            if (c == quote)
                quote = 0;
        } else if (c == open) {
            ++depth;
        } else if (c == close) {
            if (depth == 0)
                return i;
            --depth;
        } else if (c == '"' || c == '\'') {
            quote = c;
        }
        ++i;
    }
    return -1;
}

int zu_trimbrace(char* s, int unescape)
{
    if (!s)
        return 0;
    int len = zu_trim(s);
    if (len == 0)
        return 0;
    char first = s[0];
    if (first == '(' || first == '{' || first == '[') {
        int close = zu_findbrace(s, 0);
        if (close > 0) {
            // Only the text between the pair stays, and whatever follows the closing bracket is
            // cut off: "(ab)cd" has close 3, so 2 bytes move and "ab" remains.
            std::memmove(s, s + 1, size_t(close - 1));
            s[close - 1] = 0;
            return close - 1;
        }
        std::memmove(s, s + 1, size_t(len));  // moves the zero too
        return len - 1;
    }
    if (first == '"' || first == '\'') {
        int r = 1;
        int w = 0;
        // r starts one ahead of w and stays ahead, so the text can be rewritten in place. Without
        // unescape a backslash is an ordinary byte and the next matching quote ends the text.
        while (s[r] && s[r] != first) {
            char c = s[r];
            if (c == '\\' && unescape) {
                char next = s[r + 1];
                if (!next)
                    break;
                // Bytes other than n, r and t stand for themselves, which lets an escaped quote
                // stay in the text.
                s[w++] = next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next;
                r += 2;
                continue;
            }
            s[w++] = c;
            ++r;
        }
        s[w] = 0;
        return w;
    }
    return len;
}
}
