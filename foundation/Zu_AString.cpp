// Zu_AString: construction, byte access, and conversion from UTF-8 or another code page.
#include "foundation/Zu_AString.h"

#include <cstring>

#include "foundation/Zu_XString.h"

// Fills and converts byte strings whose storage is managed by Zu_SharedBufferObj. The code page
// form of Set is ConvertCodePageFrom with UTF-8 (65001) as the source, followed by a cut at the
// first zero byte.
Zu_AString Zu_AString::_ZuNullString;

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
    return GetByteAt(i);
}

void Zu_AString::SetAt(int i, char c)
{
    SetByteAt(i, c);
}

Zu_AString& Zu_AString::Set(const char* text, int n)
{
    n = ByteLength(text, n);
    if (n >= 0)
        SetBytes(text, n);
    return *this;
}

void Zu_AString::ConcatInPlace(const char* bytes, int n)
{
    AppendText(bytes, n);
}

Zu_AString::Zu_AString(unsigned int codePage, const char* text, int n)
{
    Set(codePage, text, n);
}

Zu_AString& Zu_AString::Set(unsigned int codePage, const char* text, int n)
{
    n = ByteLength(text, n);
    if (n < 0)
        return *this;
    if (n == 0 || !text) {
        Empty();
        return *this;
    }
    ConvertCodePageFrom(codePage, text, n, 65001);
    // The length ends at the first zero byte.
    if (m_pData) {
        // If the converted bytes are a, b, 0, c, strlen gives 2 and the length is cut from 4 to 2;
        // a leading zero gives 0 and empties the string.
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
    // The numbers are compared as given: 0 and the locale code page's actual number count as
    // different and take the converting path.
    if (toCodePage == fromCodePage) {
        Set(text, n);
        return GetLength();
    }
    Zu_XString utf8;
    utf8.Set(fromCodePage, text, n);
    *this = utf8.ConvertCodePageTo(toCodePage);
    return GetLength();
}
