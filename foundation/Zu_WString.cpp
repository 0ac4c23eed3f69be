// Zu_WString: UTF-16LE text: construction, unit access, appending and UTF-8 input.
#include "foundation/Zu_WString.h"

#include <cstring>

#include "foundation/Zu_Utf8Decode.h"

Zu_WString Zu_WString::_ZuNullString;

static const zu_wchar s_emptyText[1] = {0};

// Length in units up to the first zero unit; null counts as empty. The callers below use it when
// their count is negative.
extern "C" int zu_wcslen_safe(const zu_wchar* s)
{
    if (!s)
        return 0;
    int n = 0;
    while (s[n] != 0 && n < INT32_MAX)
        ++n;
    return n;
}

// Strict UTF-8 to UTF-16 (see ZuUtf8Decode::Strict); dst holds n units.
static int DecodeUtf8(zu_wchar* dst, const unsigned char* s, int n)
{
#if ZU_UTF8_X86
    // The widest step is tried first. Each variant may run only after its own processor check, and
    // all give the same units, so the choice affects speed alone.
    if (ZuUtf8Encode::HasAvx512())
        return ZuUtf8Decode::StrictAvx512(dst, s, n);
    if (ZuUtf8Encode::HasAvx2())
        return ZuUtf8Decode::StrictAvx2(dst, s, n);
#endif
    return ZuUtf8Decode::Strict<ZuUtf8Decode::AsciiBlocks<true>>(dst, s, n);
}

Zu_WString::Zu_WString(zu_wchar c, int n)
{
    // The product is taken in 64 bits because n * 2 overflows an int from n = 2^30 on. A refused
    // count or a zero unit leaves the string empty.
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
    // GetLength() counts bytes, so 6 bytes hold units 0 to 2 and index 3 already gives 0.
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

// A negative n means zero-terminated text. Text over the capacity limit leaves the current value
// in place.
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
    // A leading zero unit appends nothing, even when n is positive.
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
    // Room for all n units is needed even if fewer result, since the block steps may store scratch
    // units up to that end. Decoding into a separate string also keeps text readable if it points
    // into this one.
    zu_wchar* units = reinterpret_cast<zu_wchar*>(decoded.GetSafeDataBuffer(n * 2, n * 2));
    if (!units) {
        Empty();
        return *this;
    }
    const int end = DecodeUtf8(units, reinterpret_cast<const unsigned char*>(text), n);
    // Malformed bytes still give U+FFFD, so no units means the text began with a zero byte.
    if (end == 0) {
        Empty();
        return *this;
    }
    // Cuts the length to the decoded units: the two bytes C3 A9 get 4 bytes of room, give one unit
    // and leave 2.
    decoded.GetSafeDataBuffer(end * 2, -1);
    *this = decoded;
    return *this;
}
