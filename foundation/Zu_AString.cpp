// Zu_AString: construction, byte access, and conversion from UTF-8 or another code page.
#include "foundation/Zu_AString.h"

#include <cstring>

#include "foundation/Zu_XString.h"

Zu_AString Zu_AString::_ZuNullString;

// True when p lies inside the block behind data (text, slack or terminator).
static bool PointsInto(const char* data, const void* p)
{
    if (!data || !p)
        return false;
    const char* q = static_cast<const char*>(p);
    return q >= data && q < data + Zu_SharedBuffer::FromData(data)->m_nCapacity + 2;
}

Zu_AString::Zu_AString(char c, int n)
{
    if (c == 0 || n < 1)
        return;
    char* data = AllocDataBuffer(n);
    if (data)
        std::memset(data, c, size_t(n));
}

char Zu_AString::GetAt(int i) const
{
    return (i >= 0 && i < GetLength()) ? m_pData[i] : 0;
}

void Zu_AString::SetAt(int i, char c)
{
    int len = GetLength();
    if (i < 0 || i >= len)
        return;
    char* data = GetSafeDataBuffer(len, -1);
    if (data)
        data[i] = c;
}

Zu_AString& Zu_AString::Set(const char* text, int n)
{
    if (n < 0) {
        if (!text) {
            Empty();
            return *this;
        }
        size_t len = std::strlen(text);
        if (len > size_t(Zu_SharedBuffer::kMaxCapacity))
            return *this;
        n = int(len);
    }
    if (n == 0) {
        Empty();
        return *this;
    }
    // A source inside the own block stays alive through the unshare (the hold forces a copy).
    Zu_AString hold;
    if (PointsInto(m_pData, text))
        hold = *this;
    char* data = GetSafeDataBuffer(n, n);
    if (!data)
        return *this;
    if (text)
        std::memmove(data, text, size_t(n));
    else
        std::memset(data, 0, size_t(n));  // sized but nothing to copy: no stale bytes
    return *this;
}

void Zu_AString::ConcatInPlace(const char* bytes, int n)
{
    if (n == 0 || !bytes || bytes[0] == 0)
        return;
    if (n < 0) {
        size_t len = std::strlen(bytes);
        if (len > size_t(Zu_SharedBuffer::kMaxCapacity))
            return;
        n = int(len);
    }
    AppendBytes(bytes, n);
}

Zu_AString::Zu_AString(unsigned int codePage, const char* text, int n)
{
    Set(codePage, text, n);
}

Zu_AString& Zu_AString::Set(unsigned int codePage, const char* text, int n)
{
    if (n < 0) {
        if (!text) {
            Empty();
            return *this;
        }
        size_t len = std::strlen(text);
        if (len > size_t(Zu_SharedBuffer::kMaxCapacity))
            return *this;
        n = int(len);
    }
    if (n == 0 || !text) {
        Empty();
        return *this;
    }
    ConvertCodePageFrom(codePage, text, n, 65001);
    // The length ends at the first zero byte.
    if (m_pData) {
        int end = int(std::strlen(m_pData));
        if (end == 0)
            Empty();
        else
            GetSafeDataBuffer(end, -1);
    }
    return *this;
}

int Zu_AString::ConvertCodePageFrom(unsigned int toCodePage, const char* text, int n, unsigned int fromCodePage)
{
    if (!text) {
        Empty();
        return 0;
    }
    if (toCodePage == fromCodePage) {
        Set(text, n);
        return GetLength();
    }
    Zu_XString utf8;
    utf8.Set(fromCodePage, text, n);
    *this = utf8.ConvertCodePageTo(toCodePage);
    return GetLength();
}
