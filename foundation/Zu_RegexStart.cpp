// Zu_RegexStart: a pattern's start bytes, read from its text. Every doubt is an answer of "not
// known", which only costs the search its shortcut.
#include "foundation/Zu_RegexStart.h"

#include <pcre.h>

namespace {

// Compile options that change nothing about what a first item of the kinds read here matches.
// Caseless is allowed for sets without letters or non-ASCII bytes (checked at the end).
constexpr int kNeutralOptions = PCRE_CASELESS | PCRE_MULTILINE | PCRE_DOTALL |
                                PCRE_DOLLAR_ENDONLY | PCRE_UNGREEDY | PCRE_NO_AUTO_CAPTURE |
                                PCRE_UTF8 | PCRE_NO_UTF8_CHECK | PCRE_NEWLINE_CR |
                                PCRE_NEWLINE_LF | PCRE_NEWLINE_ANY | PCRE_BSR_ANYCRLF |
                                PCRE_BSR_UNICODE;

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsLetter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

// True when no '|' stands outside a class, and nothing is there that would make this plain
// reading of escapes and classes go wrong: \Q quoting, \E (which PCRE drops, so "a\E*" is
// "a*"), \c (which takes any next character), comments, option settings, verbs, or a '[' inside
// a class.
bool HasOneBranch(const char* p)
{
    bool inClass = false;
    for (; *p; ++p) {
        const char c = *p;
        if (c == '\\') {
            if (p[1] == 'Q' || p[1] == 'E' || p[1] == 'c' || p[1] == '\0')
                return false;
            ++p;
            continue;
        }
        if (inClass) {
            if (c == '[')
                return false;
            if (c == ']')
                inClass = false;
            continue;
        }
        if (c == '|') {
            return false;
        } else if (c == '[') {
            inClass = true;
            if (p[1] == '^')
                ++p;
            if (p[1] == ']')  // a ']' first is a literal
                ++p;
        } else if (c == '(' && (p[1] == '*' || p[1] == '?')) {
            const char k = p[2];
            const bool plain = p[1] == '?' && (k == ':' || k == '=' || k == '!' ||
                                               (k == '<' && (p[3] == '=' || p[3] == '!')));
            if (!plain)
                return false;
        }
    }
    return true;
}

// The first byte of the literal character at p and its length in the pattern: a plain character
// (the lead byte of a non-ASCII one), \n \r \t \f, or an escaped ASCII punctuation character.
// -1 for anything else.
int LiteralAt(const char* p, int& length)
{
    const unsigned char c = static_cast<unsigned char>(p[0]);
    if (c != '\\') {
        length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        return c;
    }
    const unsigned char e = static_cast<unsigned char>(p[1]);
    length = 2;
    switch (e) {
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    case 'f':
        return '\f';
    default:
        return e > ' ' && e < 0x7F && !IsDigit(e) && !IsLetter(e) ? e : -1;
    }
}

// \d or \w at p (ASCII only: patterns are compiled without Unicode properties).
bool AddClassEscape(const char* p, ZuRegexStartSet& set)
{
    if (p[0] != '\\' || (p[1] != 'd' && p[1] != 'w'))
        return false;
    for (int b = '0'; b <= '9'; ++b)
        set.Add(static_cast<unsigned char>(b));
    if (p[1] == 'w') {
        for (int b = 'a'; b <= 'z'; ++b) {
            set.Add(static_cast<unsigned char>(b));
            set.Add(static_cast<unsigned char>(b - 0x20));
        }
        set.Add('_');
    }
    return true;
}

// A class from just past its '[' to just past its ']'. Not negated; ranges only between plain
// ASCII characters.
bool ReadClass(const char*& p, ZuRegexStartSet& set)
{
    if (*p == '^')
        return false;
    for (bool first = true; *p && (*p != ']' || first); first = false) {
        if (*p == '[')
            return false;
        if (AddClassEscape(p, set)) {
            p += 2;
            if (p[0] == '-' && p[1] != ']')
                return false;
            continue;
        }
        int length = 0;
        const int low = LiteralAt(p, length);
        if (low < 0)
            return false;
        const bool escaped = *p == '\\';
        p += length;
        if (p[0] == '-' && p[1] != ']' && p[1] != '\0') {
            if (escaped || low >= 0x80 || p[1] == '\\' || static_cast<unsigned char>(p[1]) >= 0x80 ||
                static_cast<unsigned char>(p[1]) < low)
                return false;
            for (int b = low; b <= static_cast<unsigned char>(p[1]); ++b)
                set.Add(static_cast<unsigned char>(b));
            p += 2;
            continue;
        }
        set.Add(static_cast<unsigned char>(low));
    }
    if (*p != ']')
        return false;
    ++p;
    return true;
}

// The first item, at the start of the pattern: a class, \d or \w, or one literal character.
bool ReadFirstItem(const char*& p, ZuRegexStartSet& set)
{
    if (*p == '[') {
        ++p;
        return ReadClass(p, set);
    }
    if (AddClassEscape(p, set)) {
        p += 2;
        return true;
    }
    switch (*p) {
    case '\0': case '^': case '$': case '.': case '|': case '(': case ')':
    case '?': case '*': case '+': case '{':
        return false;
    }
    int length = 0;
    const int first = LiteralAt(p, length);
    if (first < 0)
        return false;
    set.Add(static_cast<unsigned char>(first));
    p += length;
    return true;
}

// True when the quantifier at p (if any) asks for the item at least once.
bool IsRequired(const char* p)
{
    if (*p == '*' || *p == '?')
        return false;
    if (*p != '{')
        return true;
    ++p;
    if (!IsDigit(static_cast<unsigned char>(*p)))
        return false;
    bool zero = true;
    for (; IsDigit(static_cast<unsigned char>(*p)); ++p)
        zero = zero && *p == '0';
    return !zero;
}

}  // namespace

int ZuRegexStartSet::Single() const
{
    int found = -1;
    for (int w = 0; w < 8; ++w) {
        if (!bits[w])
            continue;
        if (found >= 0 || (bits[w] & (bits[w] - 1)) != 0)
            return -1;
        found = w * 32 + __builtin_ctz(bits[w]);
    }
    return found;
}

extern "C" bool ZuRegexFindStartSet(const char* pattern, int options, ZuRegexStartSet* out)
{
    if (!pattern || !out || (options & ~kNeutralOptions) != 0 || !HasOneBranch(pattern))
        return false;
    ZuRegexStartSet set{};
    const char* p = pattern;
    if (!ReadFirstItem(p, set) || !IsRequired(p))
        return false;
    if (options & PCRE_CASELESS) {
        // Other cases of a letter need not be ASCII (k and the Kelvin sign): no set.
        for (int b = 'A'; b <= 'z'; ++b) {
            if (IsLetter(static_cast<unsigned char>(b)) && set.Has(static_cast<unsigned char>(b)))
                return false;
        }
        for (int w = 4; w < 8; ++w) {
            if (set.bits[w])
                return false;
        }
    }
    *out = set;
    return true;
}
