// Zu_WString: UTF-16LE text: construction, unit access, appending and UTF-8 input.
#include "foundation/Zu_WString.h"

#include <cstring>

#include "foundation/Zu_AsciiRun.h"

Zu_WString Zu_WString::_ZuNullString;

static const zu_wchar s_emptyText[1] = {0};

extern "C" int zu_wcslen_safe(const zu_wchar* s)
{
    if (!s)
        return 0;
    int n = 0;
    while (s[n] != 0 && n < INT32_MAX)
        ++n;
    return n;
}

// UTF-8 to UTF-16 on the code-page road: a four-byte sequence becomes a surrogate pair, and a
// surrogate stored as its own three-byte sequence (the form Zu_XString keeps) comes back as that
// unit, so a pair survives the trip through UTF-8. A malformed sequence gives one U+FFFD for its
// longest valid beginning (or for the one bad byte). Stops at a zero byte, the only source of a
// zero unit. dst holds n units; returns the units written.
static int DecodeUtf8(zu_wchar* dst, const unsigned char* s, int n)
{
    int out = 0;
    int i = 0;
    while (i < n) {
        if (n - i >= ZuAsciiRun::kBlock && ZuAsciiRun::WidenStep(dst, s, i, out, true))
            continue;
        unsigned b = s[i];
        if (b < 0x80) {
            if (b == 0)
                break;
            dst[out++] = zu_wchar(b);
            ++i;
            continue;
        }
        // Whole two- and three-byte sequences, the accents and CJK of most text, go straight.
        if (b >= 0xC2 && b <= 0xDF && i + 1 < n && (s[i + 1] & 0xC0) == 0x80) {
            dst[out++] = zu_wchar(((b & 0x1F) << 6) | (s[i + 1] & 0x3F));
            i += 2;
            continue;
        }
        if (b >= 0xE1 && b <= 0xEF && i + 2 < n && (s[i + 1] & 0xC0) == 0x80 && (s[i + 2] & 0xC0) == 0x80) {
            dst[out++] = zu_wchar(((b & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F));
            i += 3;
            continue;
        }
        int more = 0;
        unsigned low = 0x80, high = 0xBF;  // allowed range of the second byte
        uint32_t cp = 0;
        if (b >= 0xC2 && b <= 0xDF) {
            more = 1, cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            more = 2, cp = b & 0x0F;
            if (b == 0xE0)
                low = 0xA0;  // no overlong forms
        } else if (b >= 0xF0 && b <= 0xF4) {
            more = 3, cp = b & 0x07;
            if (b == 0xF0)
                low = 0x90;
            if (b == 0xF4)
                high = 0x8F;  // nothing above U+10FFFF
        }
        int used = 1;
        bool ok = more > 0;
        for (int k = 1; ok && k <= more; ++k) {
            unsigned c = i + k < n ? s[i + k] : 0;
            unsigned lo = k == 1 ? low : 0x80, hi = k == 1 ? high : 0xBF;
            if (c < lo || c > hi) {
                ok = false;
            } else {
                cp = (cp << 6) | (c & 0x3F);
                ++used;
            }
        }
        i += used;
        if (!ok) {
            dst[out++] = 0xFFFD;
        } else if (cp >= 0x10000) {
            cp -= 0x10000;
            dst[out++] = zu_wchar(0xD800 | (cp >> 10));
            dst[out++] = zu_wchar(0xDC00 | (cp & 0x3FF));
        } else {
            dst[out++] = zu_wchar(cp);
        }
    }
    return out;
}

Zu_WString::Zu_WString(zu_wchar c, int n)
{
    if (c == 0 || n < 1 || int64_t(n) * 2 > Zu_SharedBuffer::kMaxCapacity)
        return;
    zu_wchar* units = reinterpret_cast<zu_wchar*>(AllocDataBuffer(n * 2));
    if (!units)
        return;
    for (int i = 0; i < n; ++i)
        units[i] = c;
}

Zu_WString::Zu_WString(const char* text, int n)
{
    Set(text, n);
}

Zu_WString::operator const zu_wchar*() const
{
    return m_pData ? reinterpret_cast<const zu_wchar*>(m_pData) : s_emptyText;
}

zu_wchar Zu_WString::GetAt(int i) const
{
    if (i < 0 || i >= GetLength() / 2)
        return 0;
    return reinterpret_cast<const zu_wchar*>(m_pData)[i];
}

void Zu_WString::SetAt(int i, zu_wchar c)
{
    int len = GetLength();
    if (i < 0 || i >= len / 2)
        return;
    char* data = GetSafeDataBuffer(len, -1);
    if (data)
        reinterpret_cast<zu_wchar*>(data)[i] = c;
}

Zu_WString& Zu_WString::Set(const zu_wchar* text, int n)
{
    if (n < 0) {
        if (!text) {
            Empty();
            return *this;
        }
        n = zu_wcslen_safe(text);
    }
    if (n <= 0) {
        Empty();
        return *this;
    }
    // The zero unit behind the text is the block's terminator.
    if (int64_t(n) * 2 <= Zu_SharedBuffer::kMaxCapacity)
        SetBytes(text, n * 2);
    return *this;
}

void Zu_WString::ConcatInPlace(const zu_wchar* units, int n)
{
    if (n == 0 || !units || units[0] == 0)
        return;
    if (n < 0)
        n = zu_wcslen_safe(units);
    if (int64_t(n) * 2 > Zu_SharedBuffer::kMaxCapacity)
        return;
    AppendBytes(units, n * 2);
}

int Zu_WString::UpdateLength()
{
    if (!m_pData)
        return 0;
    // The zero unit is searched within the block only; a text filling it ends at the capacity.
    const zu_wchar* units = reinterpret_cast<const zu_wchar*>(m_pData);
    int limit = GetDataCapacity() / 2;
    int n = 0;
    while (n < limit && units[n] != 0)
        ++n;
    if (n == 0) {
        Empty();
        return 0;
    }
    GetSafeDataBuffer(n * 2, -1);
    return GetLength();
}

Zu_WString& Zu_WString::Set(const char* text, int n)
{
    n = ByteLength(text, n);
    if (n < 0)
        return *this;
    if (n == 0 || !text || int64_t(n) * 2 > Zu_SharedBuffer::kMaxCapacity) {
        Empty();
        return *this;
    }
    // Never more units than bytes: a four-byte sequence gives two units.
    Zu_WString decoded;
    zu_wchar* units = reinterpret_cast<zu_wchar*>(decoded.GetSafeDataBuffer(n * 2, n * 2));
    if (!units) {
        Empty();
        return *this;
    }
    const int end = DecodeUtf8(units, reinterpret_cast<const unsigned char*>(text), n);
    if (end == 0) {
        Empty();
        return *this;
    }
    decoded.GetSafeDataBuffer(end * 2, -1);
    *this = decoded;
    return *this;
}
