// Zu_XmlSniff: the XML declaration and its encoding, found by plain byte search.
#include "foundation/Zu_XmlSniff.h"

#include <cstring>

#include "foundation/Zu_CodePage.h"

namespace {

// First occurrence of n bytes of part in text[from, end); -1 when none.
int FindBytes(const char* text, int from, int end, const char* part, int n)
{
    // Also covers a from at or past end, so the size_t cast below cannot wrap a negative length.
    if (n < 1 || end - from < n)
        return -1;
    const void* hit = memmem(text + from, size_t(end - from), part, size_t(n));
    return hit ? int(static_cast<const char*>(hit) - text) : -1;
}

int BoundedLength(const char* text, int length)
{
    const void* zero = std::memchr(text, 0, size_t(length));
    return zero ? int(static_cast<const char*>(zero) - text) : length;
}

// ZuXml_FindTag over text[0, end).
int FindTagIn(const char* tag, const char* text, int end, int limit)
{
    const int n = int(std::strlen(tag));
    int pos = 0;
    while (pos < limit) {
        int f = FindBytes(text, pos, end, tag, n);
        if (f < 0)
            return -1;
        // A hit at offset 0 has no byte in front of it and is passed over: for "?xml <?xml" the
        // hit at 0 fails, the search resumes at 4, the hit at 6 passes and 5 is returned.
        if (f > 0 && text[f - 1] == '<')
            return f - 1;
        pos = f + n;
    }
    return -1;
}

// kNoEncoding is kept for an unterminated or empty declaration; a complete one without "encoding"
// sends the scan on and ends as kNoDecl if no later one follows.
enum DeclResult { kNoDecl, kNoEncoding, kEncoding };

// The scan shared by GetCharSet and GetCodePage: declarations are tried in turn until one
// carries "encoding".
DeclResult ScanDeclarations(const char* text, int length, Zu_XString& name)
{
    if (!text || length < 1)
        return kNoDecl;
    const int end = BoundedLength(text, length);
    int pos = 0;
    for (;;) {
        // The offset found is relative to pos, so pos is added back below.
        int lt = FindTagIn("?xml", text + pos, end - pos, length - pos);
        if (lt < 0)
            return kNoDecl;
        const int declStart = pos + lt + 5;  // just after "<?xml"
        int close = FindBytes(text, declStart, end, "?>", 2);
        // Takes in both a missing "?>" (-1) and "<?xml?>", where close equals declStart; either
        // ends the scan.
        if (close <= declStart)
            return kNoEncoding;
        // The declaration's text stops short of the byte in front of "?>".
        const int declEnd = close - 1;
        pos = declEnd;
        int enc = FindBytes(text, declStart, declEnd, "encoding", 8);
        if (enc >= 0) {
            name.Empty();
            int quotes = 0;
            // In encoding="UTF-8"?> the closing quote lies at declEnd, so the bound ends the name;
            // with more text after the name, the second quote does. Quotes of either kind count
            // alike, and blanks are dropped even between them.
            for (int i = enc + 8; i < declEnd && quotes < 2; i++) {
                char c = text[i];
                if (c == '=' || c == ' ' || c == '\t' || c == '\r' || c == '\n')
                    continue;
                if (c == '"' || c == '\'') {
                    quotes++;
                    continue;
                }
                name += c;
            }
            return kEncoding;
        }
        if (pos >= length)
            return kNoEncoding;
    }
}

}  // namespace

int ZuXml_FindTag(const char* tag, const char* text, int limit)
{
    if (!tag || !text || limit < 1)
        return -2;
    // Measures the whole text whatever the limit, so text must be zero-terminated here.
    return FindTagIn(tag, text, int(std::strlen(text)), limit);
}

int ZuXml_IsXML(const char* text, int length)
{
    if (!text || length < 1)
        return 0;
    return FindTagIn("?xml", text, BoundedLength(text, length), length < 20 ? length : 20) >= 0 ? 1 : 0;
}

int ZuXml_GetCharSet(const char* text, int length, Zu_XString& charset)
{
    // A local receives the name, so a failed scan leaves the caller's charset as it was.
    Zu_XString name;
    if (ScanDeclarations(text, length, name) != kEncoding)
        return 0;
    charset = name;
    return 1;
}

uint32_t ZuXml_GetCodePage(const char* text, int length)
{
    Zu_XString name;
    switch (ScanDeclarations(text, length, name)) {
    case kEncoding:
        return zu_findcodepage(name);
    case kNoEncoding:
        return 65001;
    default:
        return 0xFFFFFFFFu;
    }
}
