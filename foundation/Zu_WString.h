// Zu_WString: shared UTF-16LE text, the form of every wide call into the operating system.
#pragma once

#include <cstdint>

#include "foundation/Zu_SharedBuffer.h"
#include "platform/Zu_Platform.h"

extern "C" {
// Units before the first zero unit; 0 for null.
ZU_API int zu_wcslen_safe(const zu_wchar* s);
}

// The block's length counts bytes, two per unit; the two zero bytes behind the data are the zero
// unit that ends the text. Indexes and counts of the members are in units. A null handle and a
// block of length 0 are both the empty text.
class ZU_API Zu_WString : public Zu_SharedBufferObj {
public:
    // The null string, returned by reference where no string exists. Never written.
    static Zu_WString _ZuNullString;

    constexpr Zu_WString() noexcept {}
    Zu_WString(const Zu_WString& other) noexcept : Zu_SharedBufferObj(other) {}
    // n units c; null when c is 0 or n is below 1.
    Zu_WString(zu_wchar c, int n);
    // UTF-8 text, as Set(const char*, n).
    Zu_WString(const char* text, int n = -1);
    ~Zu_WString() {}

    Zu_WString& operator=(const Zu_WString& other) noexcept
    {
        Zu_SharedBufferObj::operator=(other);
        return *this;
    }

    // The units, or an empty text when null; never null.
    operator const zu_wchar*() const;

    // Bytes of text (two per unit).
    int GetLength() const { return GetDataLength(); }
    bool IsEmpty() const { return GetDataLength() < 2 || GetAt(0) == 0; }

    // Unit i; 0 out of range.
    zu_wchar GetAt(int i) const;
    // Unit i becomes c; nothing out of range.
    void SetAt(int i, zu_wchar c);

    // n below 0: up to the first zero unit (a null text empties); n not above 0 empties.
    Zu_WString& Set(const zu_wchar* text, int n = -1);
    // UTF-8 text (n below 0: up to the first zero byte). A four-byte sequence becomes a surrogate
    // pair; the text ends at the first zero unit. A failed conversion empties the string.
    Zu_WString& Set(const char* text, int n = -1);

    // After outside code wrote into the data: length := the units up to the first zero unit; a text
    // that now starts with a zero unit is released to null. Returns the new length in bytes.
    int UpdateLength();

protected:
    // Appends n units (n below 0: up to the first zero unit); nothing for n 0, null units or a
    // zero first unit. The units may lie inside the own text.
    void ConcatInPlace(const zu_wchar* units, int n);
};
static_assert(sizeof(Zu_WString) == sizeof(void*), "a string is exactly one pointer");
