// Zu_XString: search, trimming, replacement, insertion, deletion and the Mid/Left/Right pieces.
#include <cstring>

#include "foundation/Zu_StrUtil.h"
#include "foundation/Zu_Utf8.h"
#include "foundation/Zu_XString.h"

namespace {

// Searches and edits the text by byte offset. The W forms take character indexes, turn them into
// byte offsets with ZuGetXCharPos, call the byte form, and the W searches count characters to turn
// a hit back into an index. Edits take one of three paths: rewriting in a buffer obtained first
// and then setting the shorter length, splicing through SpliceBytes, or building a new string and
// assigning it. The piece methods leave the string alone and return a new one, or a copy of the
// string itself when the piece is the whole text.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// First occurrence of m bytes of part in the first n bytes of s, at or after from; -1 when none.
int FindBytes(const char* s, int n, int from, const char* part, int m)
{
    // Settles the empty part before part[0] is looked at.
    if (m <= 0)
        return from <= n ? from : -1;
    // The last start tried is n - m: with n = 5 and m = 2, memchr sees bytes 0 to 3, so the memcmp
    // below stays inside the text.
    for (int at = from; at <= n - m; ++at) {
        const void* hit = std::memchr(s + at, part[0], size_t(n - m - at + 1));
        if (!hit)
            return -1;
        at = int(static_cast<const char*>(hit) - s);
        if (std::memcmp(s + at, part, size_t(m)) == 0)
            return at;
    }
    return -1;
}

// Bytes of count characters from pos; the rest of the text when count is negative or the
// characters reach (or a last lead byte passes) the end.
int BytesOfChars(const char* s, int len, int pos, int count)
{
    // Callers that must treat a negative count as "do nothing" have to test it before calling.
    if (count < 0)
        return len - pos;
    int at = pos;
    for (int k = 0; k < count && at < len; ++k)
        at += ZuGetXCharLen(s + at);
    return at >= len ? len - pos : at - pos;
}

// Null counts as an empty text. A length that does not fit an int gives -1, so callers check the
// sign before using the result as a size.
int TextLength(const char* text)
{
    if (!text)
        return 0;
    size_t n = std::strlen(text);
    return n > size_t(INT32_MAX) ? -1 : int(n);
}

}  // namespace

// ---- search ----

int Zu_XString::Find(const char* part, int start) const
{
    if (start < 0)
        start = 0;  // the text before the data is never read
    // A start equal to the length is refused too, so even an empty part is not found at the end.
    if (!part || start >= GetLength())
        return -1;
    // strstr stops at a zero byte, so text behind an embedded zero is not searched.
    const char* hit = std::strstr(m_pData + start, part);
    return hit ? int(hit - m_pData) : -1;
}

int Zu_XString::Find(zu_wchar ch, int start) const
{
    // As a text, the zero character would be empty and would match right at start.
    if (ch == 0)
        return -1;
    char form[4];
    ZuWChar2XChar(ch, form);
    return Find(form, start);
}

int Zu_XString::FindW(const char* part, int start) const
{
    if (!part || !m_pData)
        return -1;
    // From here on pos is in bytes while start stays in characters.
    int pos = ZuGetXCharPos(m_pData, GetLength(), start);
    if (pos < 0)
        return -1;
    int hit = Find(part, pos);
    // Only the characters between pos and the hit are counted. In UTF-8 "éab" with start 1, pos is
    // 2, "b" is hit at byte 3, one character further on, so the result is 2.
    return hit < 0 ? -1 : start + ZuGetWCharCount(m_pData + pos, hit - pos);
}

int Zu_XString::Findi(const char* part, int start) const
{
    if (start < 0)
        start = 0;
    if (!part || start >= GetLength())
        return -1;
    // Same limits and result as the byte Find, with zu_stristr doing the matching.
    const char* hit = zu_stristr(m_pData + start, part);
    return hit ? int(hit - m_pData) : -1;
}

int Zu_XString::FindiW(const char* part, int start) const
{
    if (!part || !m_pData)
        return -1;
    int pos = ZuGetXCharPos(m_pData, GetLength(), start);
    if (pos < 0)
        return -1;
    int hit = Findi(part, pos);
    return hit < 0 ? -1 : start + ZuGetWCharCount(m_pData + pos, hit - pos);
}

int Zu_XString::ReverseFind(zu_wchar ch) const
{
    int len = GetLength();
    if (len == 0 || ch == 0)
        return -1;
    char form[4];
    int size = ZuWChar2XChar(ch, form);
    // Starting at len - size keeps the comparison inside the text, and a character longer than the
    // text skips the loop. Bytes are compared by length, so an embedded zero does not stop the
    // search.
    for (int at = len - size; at >= 0; --at) {
        if (std::memcmp(m_pData + at, form, size_t(size)) == 0)
            return at;
    }
    return -1;
}

int Zu_XString::ReverseFind(const char* part, int end) const
{
    int len = GetLength();
    int m = TextLength(part);
    if (m <= 0 || len == 0)
        return -1;
    // A negative or too large end means the whole text; 0 leaves no start to try and gives -1.
    if (end < 0 || end > len)
        end = len;
    // The occurrence may run past end, never past the text.
    int at = end - 1;
    // end limits where an occurrence starts. In "abab" with "ab", end 3 tries offset 2 and returns
    // it, while end 2 tries offset 1 first and returns 0.
    if (at > len - m)
        at = len - m;
    for (; at >= 0; --at) {
        if (std::memcmp(m_pData + at, part, size_t(m)) == 0)
            return at;
    }
    return -1;
}

int Zu_XString::ReverseFindW(const char* part, int end) const
{
    int len = GetLength();
    if (len == 0)
        return -1;
    int from = len;
    if (end >= 0 && end < GetLengthW()) {
        from = ZuGetXCharPos(m_pData, len, end);
        if (from <= 0)
            return -1;  // nothing lies before the first character
    }
    int hit = ReverseFind(part, from);
    return hit < 0 ? -1 : ZuGetWCharCount(m_pData, hit);
}

// ---- trimming ----

namespace {

// Cuts the leading bytes for which drop(byte) holds, moving the rest down in a private block.
template <class Drop>
void TrimFront(Zu_XString& s, Drop drop)
{
    int len = s.GetLength();
    if (len == 0)
        return;
    const char* text = s.GetDataPtr();
    int k = 0;
    // Scans through the read-only pointer first, so a text with nothing to cut never asks for a
    // buffer.
    while (k < len && drop(text[k]))
        ++k;
    if (k == 0)
        return;
    // The buffer may be another block, so everything after this goes through data and not through
    // text.
    char* data = s.GetBuffer(len, -1);
    if (!data)
        return;
    // Source and target overlap, hence memmove.
    std::memmove(data, data + k, size_t(len - k));
    s.GetBuffer(len - k, -1);  // sole owner now: only the length and terminator change
}

// Ends the text before its trailing run of bytes for which drop(byte) holds, scanning the text
// up to its first zero byte.
template <class Drop>
void TrimBack(Zu_XString& s, Drop drop)
{
    int len = s.GetLength();
    if (len == 0)
        return;
    const char* text = s.GetDataPtr();
    const void* zero = std::memchr(text, 0, size_t(len));
    int end = zero ? int(static_cast<const char*>(zero) - text) : len;
    int at = end;
    while (at > 0 && drop(text[at - 1]))
        --at;
    // Cutting also drops whatever followed the zero byte: "ab ", a zero and "cd" becomes "ab".
    // With no trailing run to cut, those bytes stay.
    if (at < end)
        s.GetBuffer(at, -1);
}

struct InSet {
    const char* set;
    // strchr also finds the terminator of set, so without the test for 0 a zero byte would count
    // as a member.
    bool operator()(char b) const { return b != 0 && std::strchr(set, b) != nullptr; }
};

}  // namespace

void Zu_XString::TrimLeft()
{
    TrimFront(*this, IsBlank);
}

void Zu_XString::TrimRight()
{
    TrimBack(*this, IsBlank);
}

void Zu_XString::Trim()
{
    TrimLeft();
    TrimRight();
}

void Zu_XString::TrimLeft(char c)
{
    TrimFront(*this, [c](char b) { return b == c; });
}

void Zu_XString::TrimRight(char c)
{
    TrimBack(*this, [c](char b) { return b == c; });
}

void Zu_XString::Trim(char c)
{
    TrimLeft(c);
    TrimRight(c);
}

void Zu_XString::TrimLeft(const char* set)
{
    if (set && set[0])
        TrimFront(*this, InSet{set});
}

void Zu_XString::TrimRight(const char* set)
{
    if (set)
        TrimBack(*this, InSet{set});
}

void Zu_XString::Trim(const char* set)
{
    if (!set || !set[0])
        return;
    TrimLeft(set);
    TrimRight(set);
}

void Zu_XString::TrimBrace(int unescape)
{
    if (IsEmpty())
        return;
    Trim();
    // Taken after Trim, which may have changed both the block and the length.
    char* data = GetSafeDataBuffer(GetLength(), -1);
    if (!data)
        return;
    zu_trimbrace(data, unescape);  // only shortens, keeping the terminator
    // zu_trimbrace sees only the bytes, so the stored length has to be brought in line afterwards.
    UpdateLength();
}

// ---- replacing, inserting, deleting ----

int Zu_XString::Replace(const char* from, const char* to)
{
    int len = GetLength();
    int fromLen = TextLength(from);
    int toLen = TextLength(to);
    // A null to has length 0, so the occurrences are simply removed.
    if (len == 0 || IsEmpty() || fromLen <= 0 || toLen < 0)
        return 0;
    int count = 0;
    // Each search resumes behind the previous match, so matches do not overlap: "aa" counts once
    // in "aaa". The copying loop below must step the same way, or newLen would be wrong.
    for (int at = FindBytes(m_pData, len, 0, from, fromLen); at >= 0;
         at = FindBytes(m_pData, len, at + fromLen, from, fromLen))
        ++count;
    if (count == 0)
        return 0;
    // Worked out in 64 bits because the growth times count can exceed an int. Turning "," into ",
    // " in "a,b,,c" gives 6 + 1 * 3 = 9.
    int64_t newLen = int64_t(len) + int64_t(toLen - fromLen) * count;
    if (newLen > Zu_SharedBuffer::kMaxCapacity)
        return 0;
    if (newLen == 0) {
        GetSafeDataBuffer(0, -1);  // an allocated empty text, as trimming leaves
        return count;
    }
    // Built in a fresh block: to may lie inside the old text, which stays alive until the end.
    Zu_XString result;
    char* out = result.AllocDataBuffer(int(newLen));
    if (!out)
        return 0;
    // read is the first old byte not yet copied; each round copies the stretch up to the match,
    // then to.
    int read = 0;
    for (int at = FindBytes(m_pData, len, 0, from, fromLen); at >= 0;
         at = FindBytes(m_pData, len, read, from, fromLen)) {
        std::memcpy(out, m_pData + read, size_t(at - read));
        out += at - read;
        std::memcpy(out, to, size_t(toLen));
        out += toLen;
        read = at + fromLen;
    }
    // The tail behind the last match.
    std::memcpy(out, m_pData + read, size_t(len - read));
    *this = result;
    return count;
}

int Zu_XString::Replace(zu_wchar from, zu_wchar to)
{
    int len = GetLength();
    if (len == 0 || IsEmpty() || from == 0 || from == to)
        return 0;
    char fromForm[4], toForm[4];
    int size = ZuWChar2XChar(from, fromForm);
    int toSize = ZuWChar2XChar(to, toForm);
    // Forms of different sizes would shift the rest of the text, so the text version rebuilds it;
    // equal sizes are overwritten in place.
    if (size != toSize)
        return Replace(fromForm, toForm);
    char* data = GetSafeDataBuffer(len, -1);
    if (!data)
        return 0;
    int count = 0;
    for (int at = 0; at <= len - size;) {
        if (std::memcmp(data + at, fromForm, size_t(size)) == 0) {
            std::memcpy(data + at, toForm, size_t(size));
            at += size;
            ++count;
        } else {
            ++at;
        }
    }
    return count;
}

// The result is the number of bytes taken out, not a count of occurrences. A count of 0 inserts
// text at start and returns 0.
int Zu_XString::Replace(int start, int count, const char* text)
{
    int len = GetLength();
    if (IsEmpty() || start < 0 || start >= len)
        return 0;
    if (count > len - start)
        count = len - start;
    if (count < 0)
        return count;
    int textLen = TextLength(text);
    if (textLen < 0 || !SpliceBytes(start, count, text, textLen))
        return 0;
    return count;
}

int Zu_XString::ReplaceW(int start, int count, const char* text)
{
    int len = GetLength();
    if (IsEmpty())
        return 0;
    int pos = ZuGetXCharPos(m_pData, len, start);
    if (pos < 0 || pos >= len)
        return 0;
    // Tested here because BytesOfChars would read a negative count as the rest of the text.
    if (count < 0)
        return count;  // as the byte form: nothing changes
    // Hands on the byte form's result, so the return value is in bytes although count is in
    // characters.
    return Replace(pos, BytesOfChars(m_pData, len, pos, count), text);
}

int Zu_XString::Remove(zu_wchar ch)
{
    int len = GetLength();
    if (IsEmpty())
        return 0;
    char form[4];
    int size = ZuWChar2XChar(ch, form);
    char* data = GetSafeDataBuffer(len, -1);
    if (!data)
        return 0;
    int write = 0;
    int removed = 0;
    for (int read = 0; read < len;) {
        if (read <= len - size && std::memcmp(data + read, form, size_t(size)) == 0) {
            read += size;
            removed += size;
        } else {
            // write never passes read, so the kept bytes can move down within the same buffer.
            data[write++] = data[read++];
        }
    }
    if (removed > 0)
        GetSafeDataBuffer(write, -1);
    // removed is in bytes: taking both "é" out of UTF-8 "aébé" removes 4 bytes and returns 2.
    return removed / size;
}

// Returns the resulting length in every case, so an insertion that did not happen shows only as an
// unchanged length.
int Zu_XString::Insert(int pos, const char* text, int n)
{
    // A negative n means up to the terminator; a text too long for an int stays negative and is
    // dropped by the next test.
    if (n < 0)
        n = TextLength(text);
    if (n <= 0 || !text)
        return GetLength();
    int len = GetLength();
    if (pos < 0)
        pos = 0;
    if (pos > len)
        pos = len;
    SpliceBytes(pos, 0, text, n);
    return GetLength();
}

int Zu_XString::Insert(int pos, zu_wchar ch)
{
    if (ch == 0)
        return GetLength();
    char form[4];
    int size = ZuWChar2XChar(ch, form);
    return Insert(pos, form, size);
}

int Zu_XString::Insert(int pos, const Zu_XString& s)
{
    if (s.IsNull() || s.GetLength() == 0)
        return GetLength();
    Zu_XString hold(s);  // s may be this string: keep its bytes alive through the edit
    return Insert(pos, hold.m_pData, hold.GetLength());
}

int Zu_XString::InsertW(int index, const char* text)
{
    int len = GetLength();
    int pos = m_pData ? ZuGetXCharPos(m_pData, len, index) : -1;
    // An index that cannot be located appends at the end.
    if (pos < 0 || pos > len)
        pos = len;
    return Insert(pos, text, -1);
}

int Zu_XString::InsertW(int index, zu_wchar ch)
{
    if (ch == 0)
        return GetLength();
    char form[4];
    ZuWChar2XChar(ch, form);
    return InsertW(index, form);
}

int Zu_XString::InsertW(int index, const Zu_XString& s)
{
    Zu_XString hold(s);
    // Passed on as a plain text, so only the bytes before its first zero are inserted, while the
    // byte form passes the full length.
    return InsertW(index, static_cast<const char*>(hold));
}

// Returns the length left, not the number of bytes deleted.
int Zu_XString::Delete(int pos, int count)
{
    int len = GetLength();
    if (IsEmpty())
        return 0;
    if (pos < 0)
        pos = 0;
    if (pos >= len || count < 1)
        return len;
    // Compared with the remaining length because pos + count could overflow.
    if (count > len - pos)
        count = len - pos;
    if (pos == 0 && count == len) {
        Empty();
        return 0;
    }
    SpliceBytes(pos, count, nullptr, 0);
    return GetLength();
}

int Zu_XString::DeleteW(int index, int count)
{
    int len = GetLength();
    if (IsEmpty())
        return 0;
    int pos = index <= 0 ? 0 : ZuGetXCharPos(m_pData, len, index);
    if (pos < 0)
        return len;
    // A negative count deletes to the end here, whereas Delete itself ignores one.
    return Delete(pos, BytesOfChars(m_pData, len, pos, count));
}

// ---- pieces ----

Zu_XString Zu_XString::Mid(int start, int count) const
{
    int len = GetLength();
    if (IsEmpty() || count == 0 || start >= len)
        return Zu_XString();
    int64_t from = start;
    // A negative start does not shorten a given count: start -2 with count 3 yields the first
    // three bytes. 64 bits keep len - from from overflowing for a very low start.
    int64_t n = count < 0 ? int64_t(len) - from : int64_t(count);
    if (from < 0)
        from = 0;
    if (n > len - from)
        n = len - from;
    if (n <= 0)
        return Zu_XString();
    if (from == 0 && n == len)
        return *this;
    return Zu_XString(m_pData + from, int(n));
}

Zu_XString Zu_XString::MidW(int start, int count) const
{
    int len = GetLength();
    // A text never has more characters than bytes, so this byte length is a valid early limit for
    // a character index.
    if (IsEmpty() || count == 0 || start >= len)
        return Zu_XString();
    if (start < 0)
        start = 0;
    int pos = ZuGetXCharPos(m_pData, len, start);
    if (pos < 0 || pos >= len)
        return Zu_XString();
    int n = BytesOfChars(m_pData, len, pos, count);
    if (pos == 0 && n == len)
        return *this;
    return Zu_XString(m_pData + pos, n);
}

Zu_XString Zu_XString::Left(int n) const
{
    if (IsEmpty() || n < 1)
        return Zu_XString();
    return n < GetLength() ? Zu_XString(m_pData, n) : *this;
}

Zu_XString Zu_XString::LeftW(int n) const
{
    if (IsEmpty() || n < 1)
        return Zu_XString();
    int pos = ZuGetXCharPos(m_pData, GetLength(), n);
    // Anything but a cut strictly inside the text returns the whole string.
    return pos > 0 && pos < GetLength() ? Zu_XString(m_pData, pos) : *this;
}

Zu_XString Zu_XString::Right(int n) const
{
    if (IsEmpty() || n < 1)
        return Zu_XString();
    int len = GetLength();
    // n counts bytes, so the piece can begin in the middle of a multi-byte character; RightW cuts
    // at character starts.
    return n < len ? Zu_XString(m_pData + len - n, n) : *this;
}

Zu_XString Zu_XString::RightW(int n) const
{
    if (IsEmpty() || n < 1)
        return Zu_XString();
    int len = GetLength();
    int chars = GetLengthW();
    if (n >= chars)
        return *this;
    // Skips the leading characters: UTF-8 "éab" with n = 2 has 3 characters, skips 1, and pos 2
    // leaves the 2 bytes of "ab".
    int pos = ZuGetXCharPos(m_pData, len, chars - n);
    return pos > 0 ? Zu_XString(m_pData + pos, len - pos) : *this;
}
