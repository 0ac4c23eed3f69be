// Zu_AString: shared text in an ANSI code page (bytes as the code page gives them).
#pragma once

#include <cstdint>

#include "foundation/Zu_SharedBuffer.h"
#include "platform/Zu_Platform.h"

// Indexes and lengths count bytes; the text ends in a zero byte. A null handle and a block of
// length 0 are both the empty text. Code page 0 means the locale code page.
class ZU_API Zu_AString : public Zu_SharedBufferObj {
public:
    // The null string, returned by reference where no string exists. Never written.
    static Zu_AString _ZuNullString;

    constexpr Zu_AString() noexcept {}
    Zu_AString(const Zu_AString& other) noexcept : Zu_SharedBufferObj(other) {}
    // n copies of c; null when c is 0 or n is below 1.
    Zu_AString(char c, int n);
    // UTF-8 text converted to codePage, as Set(codePage, text, n).
    Zu_AString(unsigned int codePage, const char* text, int n);
    ~Zu_AString() {}

    Zu_AString& operator=(const Zu_AString& other) noexcept
    {
        Zu_SharedBufferObj::operator=(other);
        return *this;
    }

    // The text, or "" when null; never null.
    operator const char*() const { return m_pData ? m_pData : ""; }

    int GetLength() const { return GetDataLength(); }
    bool IsEmpty() const { return !m_pData || m_pData[0] == 0; }

    // Byte i; 0 out of range.
    char GetAt(int i) const;
    // Byte i becomes c; nothing out of range.
    void SetAt(int i, char c);

    // The bytes as they are. n below 0: up to the first zero (a null text empties); n of 0 empties.
    Zu_AString& Set(const char* text, int n = -1);
    // UTF-8 text converted to codePage; the length then ends at the first zero byte.
    Zu_AString& Set(unsigned int codePage, const char* text, int n);
    // text (n bytes in fromCodePage) converted to toCodePage through UTF-16; equal code pages copy
    // the bytes. Returns the new byte length; a null text empties the string and gives 0.
    int ConvertCodePageFrom(unsigned int toCodePage, const char* text, int n, unsigned int fromCodePage);

protected:
    // Appends n bytes (n below 0: up to the first zero); nothing for n 0, null bytes or a zero
    // first byte. The bytes may lie inside the own text.
    void ConcatInPlace(const char* bytes, int n);
};
static_assert(sizeof(Zu_AString) == sizeof(void*), "a string is exactly one pointer");
