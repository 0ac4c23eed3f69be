// Zu_RegexStart: the bytes a match of a pattern can begin with, read from the pattern's first
// item, so a search can skip the positions where no attempt can succeed.
#pragma once

#include <cstdint>

#include "platform/Zu_Platform.h"

// A set bit per byte value. Found only where the pattern text makes it certain: the first item
// is a literal character, a class of ASCII characters and non-ASCII literals, or \d or \w, it
// is not optional, no '|' stands anywhere outside a class, and the compile options change
// nothing about what that item matches. A match at offset p then begins with byte text[p] in
// the set, for any offset the search starts from.
struct ZuRegexStartSet {
    uint32_t bits[8];

    bool Has(unsigned char b) const { return (bits[b >> 5] >> (b & 31)) & 1u; }
    void Add(unsigned char b) { bits[b >> 5] |= 1u << (b & 31); }
    // The one byte of a set of one; -1 otherwise.
    int Single() const;
};

extern "C" {
// True and the set filled when the pattern (well-formed UTF-8, zero-terminated, compiled with
// options) tells its start bytes as above; false when it does not (out is then undefined).
ZU_API bool ZuRegexFindStartSet(const char* pattern, int options, ZuRegexStartSet* out);
}
