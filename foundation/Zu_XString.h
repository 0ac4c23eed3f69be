// Zu_XString: shared UTF-8 text. Copies share one block; a write unshares it first.
#pragma once

#include <cstdint>

#include "foundation/Zu_SharedBuffer.h"
#include "platform/Zu_Platform.h"

class Zu_AString;

// Members without a suffix count and index bytes; members ending in W count and index UTF-16
// units, one per character as stepped by its lead byte (see foundation/Zu_Utf8.h).
// A null handle is the empty text; so is a block of length 0.
class ZU_API Zu_XString : public Zu_SharedBufferObj {
public:
    // The null string, returned by reference where no string exists. Never written.
    static Zu_XString _ZuNullString;

    constexpr Zu_XString() noexcept {}
    Zu_XString(const Zu_XString& other) noexcept : Zu_SharedBufferObj(other) {}
    Zu_XString(const char* text, int len = -1);
    Zu_XString(const zu_wchar* text, int len = -1);
    // count copies of the UTF-8 form of ch; null when ch is 0 or count is below 1.
    Zu_XString(zu_wchar ch, int count);
    ~Zu_XString() {}

    Zu_XString& operator=(const Zu_XString& other) noexcept
    {
        Zu_SharedBufferObj::operator=(other);
        return *this;
    }

    // len below 0: up to the first zero (a null text empties). A length of 0 empties.
    Zu_XString& Set(const char* text, int len = -1);
    // UTF-16 units, converted unit by unit (surrogates become two 3-byte sequences).
    Zu_XString& Set(const zu_wchar* text, int len = -1);
    // The 1 to 3 UTF-8 bytes of ch; ch 0 gives one zero byte of length 1.
    Zu_XString& Set(zu_wchar ch);
    Zu_XString& Set(bool b);
    // Decimal text; a null locale gives plain text.
    Zu_XString& Set(int32_t value, const char* locale = nullptr);
    // Shortest round-trip text; a null locale gives plain text with "." and no grouping.
    Zu_XString& Set(double value, const char* locale = nullptr);
    // Text in a code page (defined with the code-page members).
    Zu_XString& Set(unsigned int codePage, const char* text, int len);
    // Text in codePage (n below 0: up to the zero); 65001 takes the bytes as they are. Returns
    // the new byte length; a null text empties the string and gives 0.
    int ConvertCodePageFrom(const char* text, int n, unsigned int codePage);
    // The text in codePage (65001: the bytes as they are); null for an empty string or a failed
    // conversion.
    Zu_AString ConvertCodePageTo(unsigned int codePage) const;

    Zu_XString& operator+=(const char* text);
    Zu_XString& operator+=(char c);
    Zu_XString& operator+=(const Zu_XString& other);
    Zu_XString& operator+=(zu_wchar unit);
    Zu_XString& operator+=(const zu_wchar* text);
    Zu_XString& operator+=(int32_t value);
    Zu_XString& operator+=(double value);

    // The text, or "" when null; never null.
    operator const char*() const { return m_pData ? m_pData : ""; }

    int GetLength() const { return GetDataLength(); }
    // Characters by the W stepping rule over the length bytes.
    int GetLengthW() const;
    // Byte i; 0 out of range.
    char GetAt(int i) const;
    // Value of character i; 0 out of range.
    zu_wchar GetAtW(int i) const;
    // Byte i becomes c (a zero byte is stored as is); nothing out of range.
    void SetAt(int i, char c);
    // Character i becomes the UTF-8 form of c, resizing the text as needed; nothing out of range.
    void SetAtW(int i, zu_wchar c);

    // True when null or the first byte is zero.
    bool IsEmpty() const { return !m_pData || m_pData[0] == 0; }
    // -1, 0 or 1 by unsigned bytes; null equal to empty.
    int Compare(const char* text) const;
    // After outside code wrote into the data: length := bytes up to the first zero; a text that
    // now starts with a zero byte is released to null. Returns the new length.
    int UpdateLength();
    // Lower-cases the text in place by the runtime's tolower (A to Z in the "C" locale).
    Zu_XString& MakeLower();

protected:
    // Appends n bytes (n below 0: up to the first zero); nothing for n 0, null bytes or a
    // zero first byte. The bytes may lie inside the own text.
    void ConcatInPlace(const char* bytes, int n);
    // Replaces removeCount bytes at pos by insertCount bytes (which may lie inside the own text).
    // pos and counts must lie within the text; false (nothing changed) when the result would
    // leave the int32 range.
    bool SpliceBytes(int pos, int removeCount, const char* bytes, int insertCount);
};
static_assert(sizeof(Zu_XString) == sizeof(void*), "a string is exactly one pointer");

ZU_API Zu_XString operator+(const Zu_XString& a, const Zu_XString& b);
ZU_API Zu_XString operator+(const Zu_XString& a, const char* b);
ZU_API Zu_XString operator+(const char* a, const Zu_XString& b);

extern "C" {
// Plain number text into out (at least 32 bytes), terminated; returns the length.
// Integers in decimal; doubles as the shortest round-trip digits, fixed notation for magnitudes
// from 1e-5 up to below 1e21, exponential otherwise ("1e+21", "1.5e-7"), "NaN", "Infinity",
// "-Infinity", and "0" for either zero.
ZU_API int ZuPlainIntText(int32_t value, char* out);
ZU_API int ZuPlainDoubleText(double value, char* out);
}
