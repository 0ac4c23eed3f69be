// Zu_SAXIterator: the tokenizer's scan. Every search is bounded by the length of the text in
// hand, so a piece of a larger text is never read past its end.
#include "foundation/Zu_SAXIterator.h"

#include <cstring>

#include "foundation/Zu_StrUtil.h"

namespace {

// Folds only A to Z, as 'C' (67) to 'c' (99). Bytes from 0x80 up pass unchanged, so non-ASCII
// characters must match byte for byte.
inline char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}

// n bytes of text equal lower-case word, ASCII case ignored; false when fewer than n remain.
bool StartsNoCase(const char* text, int length, const char* word, int n)
{
    if (length < n)
        return false;
    for (int i = 0; i < n; i++) {
        if (Lower(text[i]) != word[i])
            return false;
    }
    return true;
}

bool EqualNoCase(const char* a, const char* b, int n)
{
    for (int i = 0; i < n; i++) {
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    }
    return true;
}

bool Starts(const char* text, int length, const char* word, int n)
{
    return length >= n && std::memcmp(text, word, size_t(n)) == 0;
}

// Offset of the first n bytes of part within text[0, length); -1 when none.
int FindIn(const char* text, int length, const char* part, int n)
{
    if (length < n)
        return -1;
    const void* hit = memmem(text, size_t(length), part, size_t(n));
    return hit ? int(static_cast<const char*>(hit) - text) : -1;
}

// Every byte from 0x80 up counts, so a non-ASCII name passes whole without decoding its UTF-8.
inline bool IsNameByte(unsigned char c)
{
    return c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '.' || c == '_' || c == ':';
}

}  // namespace

// The handler is kept as a bare pointer and never deleted here, so it must outlive the parsing. A
// null one is accepted; Run then answers -1 for a non-empty text.
Zu_SAXIterator::Zu_SAXIterator(Zu_SAXCtxHandler* handler)
    : m_pHandler(handler), m_nDepth(0), m_nMode(0), m_nModeDepth(0)
{
}

// The result is the index of the byte that ends the name: "br/>" gives 2. When the bytes run out
// before such a byte the result is 0, and Run leaves the '<' as text.
int Zu_SAXIterator::GetTagName(const char* at, int length)
{
    if (length < 1 || (at[0] >= '0' && at[0] <= '9'))
        return 0;
    if (at[0] == '!') {
        if (Starts(at, length, "!--", 3))
            return 3;
        if (StartsNoCase(at, length, "![cdata[", 8))
            return 8;
    }
    for (int i = 0; i < length; i++) {
        unsigned char c = (unsigned char)at[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\\' || c == '>' ||
            (c == '/' && i + 1 < length && at[i + 1] == '>'))
            return i;
        if (IsNameByte(c))
            continue;
        if (i > 0)
            return i;
        if (c != '?' && c != '!')
            return 0;
    }
    return 0;
}

// For a tag, the offset returned is where the attributes end, while endLength also covers the
// terminator: " b/>" gives 2 and 4. One scan thus tells Run both what to hand over and where to go
// on.
int Zu_SAXIterator::FindBeginTagPos(const char*, const char* at, int length, int& kind, int& endLength)
{
    if (length < 1)
        return -1;
    if (kind == kComment || kind == kCData) {
        int r = FindIn(at, length, kind == kComment ? "-->" : "]]>", 3);
        if (r < 0)
            return -1;
        endLength = r + 3;
        return r;
    }
    for (int i = 0; i < length; i++) {
        char c = at[i];
        // A comment inside the markup is stepped over whole, so a '>' or ']' in it ends nothing.
        // If the comment does not close, neither does the markup.
        if (c == '<' && Starts(at + i, length - i, "<!--", 4)) {
            int r = FindIn(at + i + 4, length - i - 4, "-->", 3);
            if (r < 0)
                return -1;
            // For "<!--x-->" at i = 0, r is 1 and i becomes 7, the '>'.
            i += 4 + r + 2;  // the loop steps past the '>'
            continue;
        }
        if (c == '/' && i + 1 < length && at[i + 1] == '>') {
            kind = kEmptyTag;
            endLength = i + 2;
            return i;
        }
        if (kind == kProcessing && c == '?' && i + 1 < length && at[i + 1] == '>') {
            endLength = i + 2;
            return i;
        }
        if (kind == kDoctype) {
            if (c == ']') {
                // The first '>' after the ']' ends the DOCTYPE: in " a[]>" g is 4 and endLength 5.
                const void* gt = std::memchr(at + i + 1, '>', size_t(length - i - 1));
                if (!gt)
                    return -1;
                int g = int(static_cast<const char*>(gt) - at);
                endLength = g + 1;
                return g - 1;
            }
            continue;  // a '>' before any ']' does not end a DOCTYPE
        }
        if (c == '>') {
            endLength = i + 1;
            return i;
        }
    }
    return -1;
}

int Zu_SAXIterator::CheckClosedTag(const char* at, int length)
{
    if (!at || length < 1)
        return -1;
    const void* gt = std::memchr(at, '>', size_t(length));
    return gt ? int(static_cast<const char*>(gt) - at) : -1;
}

// Splits a run into at most three calls, in text order: "  hi " has lead 2 and trail 1, so the
// text is 5 - 2 - 1 = 2 bytes.
void Zu_SAXIterator::DeliverText(const char* bytes, int length)
{
    if (length < 1)
        return;
    int lead = zu_findskip(bytes, length);
    // Whitespace alone must leave here, or its bytes would count as both leading and trailing.
    if (lead == length) {
        m_pHandler->OnWhitespace(bytes, length);
        return;
    }
    int trail = zu_findrskip(bytes, length);
    if (lead)
        m_pHandler->OnWhitespace(bytes, lead);
    m_pHandler->OnText(bytes + lead, length - lead - trail);
    if (trail)
        m_pHandler->OnWhitespace(bytes + length - trail, trail);
}

void Zu_SAXIterator::DeliverPending(const char* bytes, int length)
{
    if (m_nMode == 2 || length < 1)
        return;
    if (m_nMode == 1) {
        // Each run is trimmed on its own, so whitespace beside a tag is not collected: "<b> x
        // </b>" inside a raw element becomes "<b>x</b>".
        Zu_XString piece(bytes, length);
        piece.Trim();
        m_raw += piece;
        return;
    }
    DeliverText(bytes, length);
}

int Zu_SAXIterator::Parse(const char* text, int length)
{
    int incomplete = 0;
    return Run(text, length, false, incomplete);
}

int Zu_SAXIterator::Parse2(const char* text, int length, int& incomplete)
{
    incomplete = 0;
    return Run(text, length, true, incomplete);
}

// Walks from '<' to '<', with pending marking the start of the text not yet handed over. Markup
// first flushes the text in front of it, is then handled by kind and mode, and moves pending past
// itself. The open elements, the mode and m_raw are members, so the next call carries on from
// them.
int Zu_SAXIterator::Run(const char* text, int length, bool resumable, int& incomplete)
{
    if (!text || length < 1)
        return 0;
    if (!m_pHandler)
        return -1;
    Zu_SAXCtxHandler& handler = *m_pHandler;
    int pending = 0;     // where the text after the last complete markup begins
    int nextClose = -1;  // resumable: offset of the next '>' at or after the scan (cached)
    int i = 0;
    // A stop at unterminated markup: the text in front of it has been delivered; the offset
    // returned is that text's start, past its leading whitespace.
    auto stopAt = [&](int at) { return pending + zu_findskip(text + pending, at - pending); };

    while (i < length && text[i] != 0) {
        if (text[i] != '<') {
            i++;
            continue;
        }
        if (resumable) {
            // Searched again only once the scan has passed the cached '>', so many '<' in front of
            // one '>' cost one search. The value length stands for none left.
            if (nextClose <= i) {
                int r = CheckClosedTag(text + i + 1, length - i - 1);
                nextClose = r < 0 ? length : i + 1 + r;
            }
            if (nextClose >= length) {
                // Nothing since pending has been delivered yet, so the caller can present that
                // text again with the next piece without it being reported twice.
                incomplete = 1;
                return pending;
            }
        }

        if (i + 1 < length && text[i + 1] == '/') {
            // ---- end tag ----
            const char* at = text + i + 2;
            int n = GetTagName(at, length - i - 2);
            if (n == 0) {
                i++;
                continue;
            }
            const void* gt = std::memchr(at + n, '>', size_t(length - i - 2 - n));
            if (!gt) {
                DeliverPending(text + pending, i - pending);
                return stopAt(i);
            }
            const int close = int(static_cast<const char*>(gt) - text);
            if (m_nDepth == 0)
                return -1;
            // The whole name must match the innermost open element (ASCII case ignored).
            Zu_XString name = m_stack.GetAt(m_nDepth - 1);
            // Handlers get the name kept on the stack, not the end tag's spelling: "<B></b>"
            // closes B.
            if (name.GetLength() != n || !EqualNoCase(at, name, n))
                return -1;
            // With nothing between the previous markup and this end tag, as in "<a></a>", Parse
            // reports an empty text in any mode; Parse2 reports none.
            if (i == pending) {
                if (!resumable)
                    handler.OnText(nullptr, 0);
            } else {
                DeliverPending(text + pending, i - pending);
            }
            int stop = 0;
            int result = 0;
            // Only the element that set the mode ends it. Opened at depth 2, it has m_nModeDepth
            // 3, and m_nDepth is 3 again at its own end tag but greater at those of inner
            // elements.
            if ((m_nMode == 1 || m_nMode == 2) && m_nModeDepth == m_nDepth) {
                if (m_nMode == 1) {
                    // Cleared before the callbacks, so GetMode gives 0 there, and the test further
                    // down does not add this closing tag to m_raw.
                    m_nMode = 0;
                    handler.OnText(m_raw.GetDataPtr(), m_raw.GetLength());
                    result = handler.OnEndElement(name, &stop);
                    m_raw.Empty();
                } else {
                    m_nMode = 0;
                    result = handler.OnEndElement(name, &stop);
                }
            } else if (m_nMode != 1 && m_nMode != 2) {
                result = handler.OnEndElement(name, &stop);
            }
            if (!resumable && result == -1)
                return 0;
            m_stack.RemoveAt(m_nDepth - 1);
            m_nDepth = m_stack.GetCount();
            if (m_nMode == 1)
                m_raw += Zu_XString(text + i, close - i + 1);
            // Tested after the stack is updated, so a later call can go on from the returned
            // offset at the right depth.
            if (stop)
                return close + 1;
            pending = i = close + 1;
            continue;
        }

        // ---- other markup ----
        const char* at = text + i + 1;
        const int rest = length - i - 1;
        int n = GetTagName(at, rest);
        // A '<' that begins no tag, as in "a < b", stays in the pending text.
        if (n == 0) {
            i++;
            continue;
        }
        int kind;
        if (Starts(at, rest, "!--", 3))
            kind = kComment;
        else if (StartsNoCase(at, rest, "!doctype", 8))
            kind = kDoctype;
        else if (StartsNoCase(at, rest, "![cdata[", 8)) {
            kind = kCData;
            n = 8;
        } else if (at[0] == '!')
            kind = kDeclaration;
        else if (at[0] == '?')
            kind = kProcessing;
        else
            kind = kStartTag;
        Zu_XString name;
        if (kind == kStartTag)
            name.Set(at, n);
        else if (kind == kDoctype || kind == kDeclaration || kind == kProcessing)
            name.Set(at + 1, n - 1);

        // Sent before the markup's end is searched for, because stopAt relies on this text having
        // been delivered.
        DeliverPending(text + pending, i - pending);
        int endLength = 0;
        const char* after = at + n;
        int found = kind;
        int r = FindBeginTagPos(name, after, rest - n, found, endLength);
        if (kind == kStartTag)
            kind = found;  // "/>" makes an empty-element tag; other markup keeps its kind
        if (r < 0) {
            // Other unterminated markup, such as a comment or CDATA section, also ends the call
            // but leaves incomplete at 0.
            if (resumable && (kind == kStartTag || kind == kProcessing))
                incomplete = 1;
            return stopAt(i);
        }
        // For "<a/>" after is at offset 2 and endLength is 2, so last is 3.
        const int last = int(after - text) + endLength - 1;  // the markup's last byte
        // Comments are left out of the raw text too. Processing instructions, declarations and
        // DOCTYPEs reach no handler in any mode.
        if (kind == kComment) {
            if (m_nMode != 1 && m_nMode != 2)
                handler.OnComment(after, r);
        } else if (kind == kCData) {
            if (m_nMode == 1)
                m_raw += Zu_XString(text + i, last - i + 1);
            else if (m_nMode != 2)
                handler.OnCData(after, r);
        } else if (kind == kStartTag || kind == kEmptyTag) {
            // Drops the one separator byte after the name: for <a b="1"> r is 6 and the handler
            // gets the 5 bytes b="1".
            const char* attributes = r > 1 ? after + 1 : nullptr;
            const int attrLength = r > 1 ? r - 1 : 0;
            if (m_nMode == 1) {
                m_raw += Zu_XString(text + i, last - i + 1);
            } else if (m_nMode != 2) {
                int result = kind == kEmptyTag ? handler.OnEmptyElement(name, attributes, attrLength)
                                               : handler.OnStartElement(name, attributes, attrLength);
                if (!resumable && result == -1)
                    return 0;
                if (kind == kStartTag) {
                    m_nMode = result;
                    // The element is pushed further down, so m_nDepth + 1 is the depth its end tag
                    // will be compared with.
                    if (result == 1 || result == 2)
                        m_nModeDepth = m_nDepth + 1;
                }
            }
            if (kind == kStartTag) {
                // Pushed in every mode, so nesting is checked in raw and skipped content as well.
                // The handler had name by reference, so a change it made is what the end tag must
                // match.
                m_stack.Add(name);
                m_nDepth = m_stack.GetCount();
            }
        }
        pending = i = last + 1;
    }

    // The trailing text goes out as in normal mode, whatever the mode.
    const int count = i - pending;
    if (count < 1)
        return pending;
    DeliverText(text + pending, count);
    int lead = zu_findskip(text + pending, count);
    // The offset tells where the trailing text starts, although it has been delivered: "<a>  hi"
    // has pending 3 and lead 2, so the result is 5. Whitespace alone counts as consumed.
    return lead == count ? i : pending + lead;
}
