// Zu_XStrArrayText: the string array's text members: Parse, Split, Match, MergeAll, RemoveDupList.
#include <cstring>

#include "foundation/Zu_Regex.h"
#include "foundation/Zu_StrUtil.h"
#include "foundation/Zu_XStrArrayBase.h"

namespace {

// An empty separators string matches no byte, so Parse then splits nothing.
bool IsSeparator(const char* separators, char c)
{
    // strchr finds the terminator for a zero byte; a zero byte is never a separator.
    return c != 0 && std::strchr(separators, c) != nullptr;
}

// The 0 result doubles as the answer "not an opening bracket", which is how Parse tests for one.
char ClosingBracket(char c)
{
    return c == '(' ? ')' : c == '[' ? ']' : c == '{' ? '}' : 0;
}

// A byte without a special meaning stands for itself, so an escaped quote enters the item without
// closing the quoted part.
char QuotedEscape(char c)
{
    return c == 'r' ? '\r' : c == 'n' ? '\n' : c == 't' ? '\t' : c;
}

// memcmp covers the full length, so zero bytes inside a text count too. A length of 0 settles the
// answer before memcmp, because a null string has no data to compare.
bool SameBytes(const Zu_XString& a, const Zu_XString& b)
{
    const int len = a.GetLength();
    return len == b.GetLength() && (len == 0 || std::memcmp(a.GetDataPtr(), b.GetDataPtr(), size_t(len)) == 0);
}

// FNV-1a over the bytes, the unsigned product wrapping at 32 bits. A null and an empty string both
// give the start value, which RemoveDupList needs because SameBytes calls them equal.
uint32_t HashBytes(const Zu_XString& s)
{
    uint32_t h = 2166136261u;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s.GetDataPtr());
    for (int i = 0, len = s.GetLength(); i < len; ++i)
        h = (h ^ p[i]) * 16777619u;
    return h;
}

}  // namespace

// One pass with three states, tested in this order: inside brackets, inside quotes, plain. Quotes
// and separators inside brackets are therefore ordinary bytes, and so are brackets inside quotes.
// text must not point into a string that only this array holds, because the old items are released
// before it is read.
int32_t Zu_XStrArrayBase::Parse(const char* text, int n, const char* separators, char escape,
                                int mergeSeparators, int quotes, int stripQuotes, int dropSeparators,
                                int brackets)
{
    RemoveAll();
    if (!text)
        return 0;
    if (n < 0) {
        const size_t len = std::strlen(text);
        if (len > size_t(INT32_MAX))
            return 0;
        n = int(len);
    }
    if (n == 0)
        return 0;
    if (!separators)
        separators = "";
    // Every byte looked at appends at most one byte, so n bytes hold any item.
    char* item = static_cast<char*>(ZuMemAlloc(size_t(n)));
    if (!item)
        return 0;
    const bool lineFeedSeparates = std::strchr(separators, '\n') != nullptr;
    int used = 0;
    char quote = 0;         // the open quote, 0 outside quoted parts
    char closeBracket = 0;  // the awaited closing bracket, 0 outside brackets
    bool begun = false;     // a byte was looked at since the last separator
    // used restarts at 0 even when the item was cut, so bytes behind a zero are lost and not
    // carried into the next item.
    auto flush = [&]() {
        const void* zero = std::memchr(item, 0, size_t(used));
        const int len = zero ? int(static_cast<const char*>(zero) - item) : used;
        Add(Zu_XString(item, len));
        used = 0;
    };
    for (int i = 0; i < n; ++i) {
        const char c = text[i];
        begun = true;
        // The first matching closer ends the part: with a comma as separator, (a(b),c) splits at
        // the comma, since the bracket after b has already closed it.
        if (closeBracket) {
            item[used++] = c;
            if (c == closeBracket)
                closeBracket = 0;
            continue;
        }
        if (quote) {
            // This branch may append two bytes, but it then consumes two as well, so the buffer
            // bound holds. An escape that is the last byte has no partner to translate.
            if (escape != 0 && c == escape) {
                if (!stripQuotes)
                    item[used++] = c;
                if (i + 1 < n)
                    item[used++] = QuotedEscape(text[++i]);
            } else if (c == quote) {
                if (!stripQuotes)
                    item[used++] = c;
                quote = 0;
            } else {
                item[used++] = c;
            }
            continue;
        }
        // Only the escape byte goes; the next byte is read as usual, so an escaped separator still
        // splits and an escaped quote still opens a quoted part.
        if (escape != 0 && c == escape)
            continue;
        if (quotes && (c == '"' || c == '\'')) {
            quote = c;
            if (!stripQuotes)
                item[used++] = c;
            continue;
        }
        if (brackets && ClosingBracket(c)) {
            item[used++] = c;
            closeBracket = ClosingBracket(c);
            continue;
        }
        // With a comma as separator, "a,,b" gives "a" and "b" when mergeSeparators is 1; otherwise
        // "a", "" and "b" when separators are dropped, and "a", "," and ",b" when they are kept.
        if (IsSeparator(separators, c)) {
            flush();
            begun = false;
            if (mergeSeparators == 1) {
                while (i + 1 < n && IsSeparator(separators, text[i + 1]))
                    ++i;
            } else if (!dropSeparators) {
                item[used++] = c;
            }
            continue;
        }
        // This stands behind the separator test, so a CR that is itself listed as a separator
        // still splits.
        if (mergeSeparators == 0 && c == '\r' && lineFeedSeparates)
            continue;
        item[used++] = c;
    }
    // used alone cannot tell a text ending at a separator from a last item that came out empty.
    // With separators dropped and quotes stripped, a, gives one item, while a,"" gives two.
    if (used > 0)
        flush();
    else if (begun)
        Add(Zu_XString());
    ZuMemFree(item);
    return m_nCount;
}

int32_t Zu_XStrArrayBase::Split(const char* text, int n, const char* pattern, int options, int start,
                                int maxCount)
{
    return RegexFill(text, n, pattern, options, start, maxCount, false);
}

int32_t Zu_XStrArrayBase::Match(const char* text, int n, const char* pattern, int options, int start,
                                int maxCount)
{
    return RegexFill(text, n, pattern, options, start, maxCount, true);
}

// Split and Match share this walk from match to match; they differ in what becomes the item: the
// bytes between the previous match and this one, or the matched bytes.
int32_t Zu_XStrArrayBase::RegexFill(const char* text, int n, const char* pattern, int options,
                                    int start, int maxCount, bool matchOnly)
{
    Zu_Regex re;
    // Other bits in options are masked off, while any-newline and no-automatic-capture are set for
    // every pattern.
    const int compileOptions = (options & (ZU_REGEX_CASELESS | ZU_REGEX_MULTILINE | ZU_REGEX_DOTALL |
                                           ZU_REGEX_EXTENDED)) |
                               ZU_REGEX_NEWLINE_ANY | ZU_REGEX_NO_AUTO_CAPTURE;
    if (re.Compile(pattern, compileOptions) != 0)
        return 0;
    // The subject is checked once for UTF-8 form; a null text reads as the empty one.
    Zu_RegexSubject subject(text ? text : "", text ? n : 0);
    if (subject.GetStatus() != 0)
        return 0;
    const int len = subject.GetLength();
    const char* bytes = subject.GetText();
    // A UTF-8 continuation byte has the form 10xxxxxx, which the mask detects. start equal to len
    // is allowed, and no byte is read for it.
    if (start < 0 || start > len ||
        (start < len && (static_cast<unsigned char>(bytes[start]) & 0xC0) == 0x80))
        return 0;

    RemoveAll();
    int pos = start;      // where the next search begins
    int pieceStart = start;  // Split: where the current piece begins
    int offsets[2];
    while (pos <= len && (maxCount < 1 || m_nCount < maxCount)) {
        // An empty match would leave pos in place and repeat the same search forever, hence the
        // not-empty flag. One offset pair is enough, as no group is used.
        const int32_t st = re.Exec(subject, pos, ZU_REGEX_NOTEMPTY, offsets, 1);
        if (st == 0)
            break;
        if (st < 0) {
            // No answer for the rest of the text: a partial list would pass for a complete one.
            RemoveAll();
            return 0;
        }
        if (offsets[0] < pos || offsets[1] <= offsets[0] || offsets[1] > len)
            break;  // the gate promises a non-empty match at or after pos
        if (matchOnly)
            Add(Zu_XString(bytes + offsets[0], offsets[1] - offsets[0]));
        else
            Add(Zu_XString(bytes + pieceStart, offsets[0] - pieceStart));
        // Splitting "a,b,c" at commas with maxCount 1 adds "a", moves both positions to 2 and ends
        // the loop; the tail then becomes "b,c".
        pos = pieceStart = offsets[1];
    }
    // Added even when nothing remains, so "a," split at commas ends with an empty item.
    if (!matchOnly)
        Add(Zu_XString(bytes + pieceStart, len - pieceStart));
    return m_nCount;
}

// The first pass sums the exact size in 64 bits, the second fills one block of that size. Items
// "a" and "b" with separator ", " need 1 + 2 + 1 + 2 = 6 bytes.
Zu_XString Zu_XStrArrayBase::MergeAll(int reverse, const char* separator) const
{
    const int sepLen = zu_strlen_safe(separator);
    int64_t total = 0;
    for (int32_t i = 0; i < m_nCount; ++i)
        total += int64_t(m_pItems[i].GetLength()) + sepLen;
    Zu_XString merged;
    if (total == 0 || total > Zu_SharedBuffer::kMaxCapacity)
        return merged;
    char* out = merged.AllocDataBuffer(int(total));
    if (!out)
        return merged;
    for (int32_t k = 0; k < m_nCount; ++k) {
        const Zu_XString& s = m_pItems[reverse ? m_nCount - 1 - k : k];
        const int len = s.GetLength();
        if (len > 0) {
            std::memcpy(out, s.GetDataPtr(), size_t(len));
            out += len;
        }
        if (sepLen > 0) {
            std::memcpy(out, separator, size_t(sepLen));
            out += sepLen;
        }
    }
    return merged;
}

int32_t Zu_XStrArrayBase::RemoveDupList()
{
    if (m_nCount < 2)
        return m_nCount;
    // Open-addressed table of kept positions; without it the kept items are searched in turn.
    uint32_t tableSize = 4;
    // A power of two lets the mask stand in for a modulo. Below the cap, at least half the entries
    // stay free, so every probe run meets an empty one: 5 items take 16 entries.
    while (tableSize < uint32_t(m_nCount) * 2u && tableSize < (1u << 30))
        tableSize <<= 1;
    int32_t* table = static_cast<int32_t*>(ZuMemAlloc(size_t(tableSize) * sizeof(int32_t)));
    if (table) {
        for (uint32_t k = 0; k < tableSize; ++k)
            table[k] = -1;
    }
    const uint32_t mask = tableSize - 1;
    int32_t kept = 0;
    for (int32_t i = 0; i < m_nCount; ++i) {
        const Zu_XString& s = m_pItems[i];
        bool duplicate = false;
        uint32_t slot = 0;
        if (table) {
            // Linear probing: the run ends at an equal kept item, or at the empty entry that then
            // receives the new position.
            for (slot = HashBytes(s) & mask; table[slot] >= 0; slot = (slot + 1) & mask) {
                if (SameBytes(m_pItems[table[slot]], s)) {
                    duplicate = true;
                    break;
                }
            }
        } else {
            for (int32_t k = 0; k < kept && !duplicate; ++k)
                duplicate = SameBytes(m_pItems[k], s);
        }
        if (duplicate)
            continue;
        // kept never passes i, so only slots already examined are overwritten, and first
        // occurrences keep their order.
        if (kept != i)
            m_pItems[kept] = m_pItems[i];
        if (table)
            table[slot] = kept;
        ++kept;
    }
    ZuMemFree(table);
    // Slots from kept on hold released duplicates or strings now shared with a kept slot.
    const int32_t oldCount = m_nCount;
    m_nCount = kept;
    // These slots must end up null, because SetSize can later expose them as empty strings without
    // clearing them.
    XStringArrayDestruct(m_pItems + kept, oldCount - kept);
    return m_nCount;
}
