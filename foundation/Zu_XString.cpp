// Zu_XString: construction, assignment, appending, character access and plain number text.
#include "foundation/Zu_XString.h"

#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/Zu_StrUtil.h"
#include "foundation/Zu_Utf8.h"
#include "foundation/Zu_WString.h"

// The constexpr constructor initializes this object before any dynamic initialization, so
// constructors of other static objects can already refer to it.
Zu_XString Zu_XString::_ZuNullString;

// The handle is null before Set runs, so a Set that changes nothing leaves the null string.
Zu_XString::Zu_XString(const char* text, int len)
{
    Set(text, len);
}

Zu_XString::Zu_XString(const zu_wchar* text, int len)
{
    Set(text, len);
}

// The size is computed in 64 bits because up to 3 bytes times a large count can leave the int
// range. U+20AC with count 3 gives 3 x 3 = 9 bytes.
Zu_XString::Zu_XString(zu_wchar ch, int count)
{
    if (ch == 0 || count < 1)
        return;
    char form[4];
    int size = ZuWChar2XChar(ch, form);
    int64_t total = int64_t(size) * count;
    if (total > Zu_SharedBuffer::kMaxCapacity)
        return;
    char* data = AllocDataBuffer(int(total));
    if (!data)
        return;
    if (size == 1) {
        std::memset(data, form[0], size_t(total));
    } else {
        for (int64_t at = 0; at < total; at += size)
            std::memcpy(data + at, form, size_t(size));
    }
}

// A negative result from ByteLength leaves the old text in place.
Zu_XString& Zu_XString::Set(const char* text, int len)
{
    len = ByteLength(text, len);
    if (len >= 0)
        SetBytes(text, len);
    return *this;
}

Zu_XString& Zu_XString::Set(const zu_wchar* text, int len)
{
    if (len < 0) {
        if (!text) {
            Empty();
            return *this;
        }
        len = zu_wcslen_safe(text);
    }
    if (len <= 0 || !text) {
        Empty();
        return *this;
    }
    // The UTF-8 size is measured before the buffer is requested, then the units are converted into
    // it: 'A' and U+00E9 need 1 + 2 = 3 bytes. A negative size returns before the old text is
    // touched.
    int size = ZuGetWCharLength(text, len);
    if (size < 0)
        return *this;
    char* data = GetSafeDataBuffer(size, size);
    if (data)
        ZuToXChars(data, text, len);
    return *this;
}

Zu_XString& Zu_XString::Set(zu_wchar ch)
{
    char form[4];
    int size = ZuWChar2XChar(ch, form);
    // The explicit size matters for ch 0: looking for the terminator would give length 0 instead
    // of one stored zero byte.
    return Set(form, size);
}

Zu_XString& Zu_XString::Set(bool b)
{
    return Set(b ? "true" : "false", -1);
}

// Set(int32_t, locale) and Set(double, locale) are the number text of Zu_XStringNumber.cpp.

void Zu_XString::ConcatInPlace(const char* bytes, int n)
{
    AppendText(bytes, n);
}

Zu_XString& Zu_XString::operator+=(const char* text)
{
    ConcatInPlace(text, -1);
    return *this;
}

Zu_XString& Zu_XString::operator+=(char c)
{
    // c has no terminator behind it, so the length must be given.
    ConcatInPlace(&c, 1);
    return *this;
}

Zu_XString& Zu_XString::operator+=(const Zu_XString& other)
{
    // Appending a string to itself works, because ConcatInPlace accepts bytes from the own text.
    if (other.m_pData)
        ConcatInPlace(other.m_pData, other.GetLength());
    return *this;
}

Zu_XString& Zu_XString::operator+=(zu_wchar unit)
{
    if (unit == 0)
        return *this;
    char form[4];
    int size = ZuWChar2XChar(unit, form);
    ConcatInPlace(form, size);
    return *this;
}

Zu_XString& Zu_XString::operator+=(const zu_wchar* text)
{
    if (!text || text[0] == 0)
        return *this;
    // If the conversion fails, converted stays null and the append below adds nothing.
    Zu_XString converted(text, -1);
    return *this += converted;
}

Zu_XString& Zu_XString::operator+=(int32_t value)
{
    Zu_XString text;
    text.Set(value, nullptr);
    return *this += text;
}

Zu_XString& Zu_XString::operator+=(double value)
{
    Zu_XString text;
    text.Set(value, nullptr);
    return *this += text;
}

Zu_XString operator+(const Zu_XString& a, const Zu_XString& b)
{
    // The copy shares a's block until the append unshares it, so a keeps its text.
    Zu_XString result(a);
    result += b;
    return result;
}

Zu_XString operator+(const Zu_XString& a, const char* b)
{
    Zu_XString result(a);
    result += b;
    return result;
}

Zu_XString operator+(const char* a, const Zu_XString& b)
{
    Zu_XString result(a, -1);
    result += b;
    return result;
}

int Zu_XString::GetLengthW() const
{
    int len = GetLength();
    return len > 0 ? ZuGetWCharCount(m_pData, len) : 0;
}

char Zu_XString::GetAt(int i) const
{
    return GetByteAt(i);
}

zu_wchar Zu_XString::GetAtW(int i) const
{
    int len = GetLength();
    return len > 0 ? ZuGetWChar(m_pData, len, i) : 0;
}

void Zu_XString::SetAt(int i, char c)
{
    SetByteAt(i, c);
}

// The old and new forms may differ in size, so the exchange goes through SpliceBytes: U+20AC in
// place of the 'e' of "hey" removes 1 byte and inserts 3, taking the length from 3 to 5.
void Zu_XString::SetAtW(int i, zu_wchar c)
{
    int len = GetLength();
    if (len < 1)
        return;
    int pos = ZuGetXCharPos(m_pData, len, i);
    if (pos < 0 || pos >= len)
        return;
    // A last character whose lead claims more bytes than remain covers only what remains.
    int oldSize = ZuGetXCharLen(m_pData + pos);
    if (oldSize > len - pos)
        oldSize = len - pos;
    char form[4];
    int newSize = ZuWChar2XChar(c, form);
    SpliceBytes(pos, oldSize, form, newSize);
}

bool Zu_XString::SpliceBytes(int pos, int removeCount, const char* bytes, int insertCount)
{
    int len = GetLength();
    // pos is tested before len - pos is used, and comparing removeCount with that difference
    // avoids a sum that could overflow.
    if (pos < 0 || removeCount < 0 || insertCount < 0 || pos > len || removeCount > len - pos)
        return false;
    int64_t newLen = int64_t(len) - removeCount + insertCount;
    if (newLen > Zu_SharedBuffer::kMaxCapacity)
        return false;
    if (newLen == 0) {
        Empty();
        return true;
    }
    // Inserted bytes from the own text are copied out first: the text moves under them.
    Zu_XString copied;
    if (insertCount > 0 && PointsInto(bytes)) {
        copied.Set(bytes, insertCount);
        bytes = copied.m_pData;
    }
    int tail = len - pos - removeCount;
    char* data;
    // Growing needs the room before the tail moves right. Replacing the 'c' of "abcdef" by "XYZ"
    // takes the length from 6 to 8 and moves the 3 tail bytes from 3 to 5, giving "abXYZdef".
    if (newLen > len) {
        data = GetSafeDataBuffer(int(newLen), int(newLen));
        if (!data)
            return false;
        std::memmove(data + pos + insertCount, data + pos + removeCount, size_t(tail));
    } else {
        // When not growing, the block is unshared at its old length and shortened only after the
        // move, so the tail still lies within the text while it is read.
        data = GetSafeDataBuffer(len, -1);
        if (!data)
            return false;
        std::memmove(data + pos + insertCount, data + pos + removeCount, size_t(tail));
        GetSafeDataBuffer(int(newLen), -1);  // sole owner now: sets the length in place
    }
    // The insertion comes after the move, since it may overwrite the place where the tail stood.
    if (insertCount > 0)
        std::memcpy(data + pos, bytes, size_t(insertCount));
    return true;
}

int Zu_XString::Compare(const char* text) const
{
    return zu_nullstrcmp(m_pData, text);
}

// Outside writes leave the stored length as it was, so members that go by the length see the old
// one until this runs.
int Zu_XString::UpdateLength()
{
    if (!m_pData)
        return 0;
    // The zero is searched within the block only; a text filling it ends at the capacity.
    const int32_t capacity = GetDataCapacity();
    const void* zero = std::memchr(m_pData, 0, size_t(capacity));
    int len = zero ? int(static_cast<const char*>(zero) - m_pData) : capacity;
    if (len == 0) {
        Empty();
        return 0;
    }
    GetSafeDataBuffer(len, -1);
    return GetLength();
}

Zu_XString& Zu_XString::MakeLower()
{
    if (IsEmpty())
        return *this;
    char* data = GetSafeDataBuffer(GetLength(), -1);
    if (!data)
        return *this;
    // The loop ends at the first zero byte, so anything behind an embedded zero keeps its case.
    // The unsigned cast is required because tolower is undefined for negative char values other
    // than EOF.
    for (char* p = data; *p; ++p)
        *p = char(std::tolower(static_cast<unsigned char>(*p)));
    return *this;
}

// ---- plain number text ----

extern "C" int ZuPlainIntText(int32_t value, char* out)
{
    if (!out)
        return 0;
    // to_chars writes no terminator; the bound of 31 keeps the last of the 32 bytes for it. The
    // longest value, -2147483648, takes 11 characters.
    std::to_chars_result r = std::to_chars(out, out + 31, value);
    *r.ptr = 0;
    return int(r.ptr - out);
}

extern "C" int ZuPlainDoubleText(double value, char* out)
{
    if (!out)
        return 0;
    // These values have no usable digits and exponent for the layout below. Negative zero compares
    // equal to 0 and so loses its sign.
    const char* fixed = nullptr;
    if (std::isnan(value))
        fixed = "NaN";
    else if (std::isinf(value))
        fixed = value > 0 ? "Infinity" : "-Infinity";
    else if (value == 0)
        fixed = "0";
    if (fixed) {
        std::strcpy(out, fixed);
        return int(std::strlen(fixed));
    }

    // Shortest round-trip digits in scientific form "d.ddde+XX": digits d1..dn, value =
    // 0.d1..dn x 10^k with k = exponent + 1.
    char sci[40];
    // The sign is taken off here and written separately later. 1234.5 becomes "1.2345e+03", so the
    // digits are 12345 with n = 5 and k = 4.
    std::to_chars_result r = std::to_chars(sci, sci + sizeof sci - 1, std::fabs(value),
                                           std::chars_format::scientific);
    *r.ptr = 0;
    char digits[24];
    int n = 0;
    const char* p = sci;
    for (; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            digits[n++] = *p;
    }
    int k = (*p == 'e' ? std::atoi(p + 1) : 0) + 1;
    // At least one digit is kept, since every layout below writes one.
    while (n > 1 && digits[n - 1] == '0')
        --n;

    char* w = out;
    if (value < 0)
        *w++ = '-';
    // k is one above the exponent, so the fixed range ends are 1e-5 (k = -4) and 1e20 (k = 21);
    // 1e-6 and 1e21 take the exponent form.
    if (k < -4 || k > 21) {
        *w++ = digits[0];
        if (n > 1) {
            *w++ = '.';
            std::memcpy(w, digits + 1, size_t(n - 1));
            w += n - 1;
        }
        w += std::snprintf(w, 8, "e%+d", k - 1);
    } else if (k > n) {
        // All digits stand before the point and zeros fill the rest: 1200 has digits 12 and k = 4,
        // so two zeros follow.
        std::memcpy(w, digits, size_t(n));
        w += n;
        std::memset(w, '0', size_t(k - n));
        w += k - n;
    } else if (k > 0) {
        std::memcpy(w, digits, size_t(k));
        w += k;
        // When k equals n the value is whole and gets no point, as with 123; 1234.5 leaves one
        // digit for the fraction.
        if (n > k) {
            *w++ = '.';
            std::memcpy(w, digits + k, size_t(n - k));
            w += n - k;
        }
    } else {
        *w++ = '0';
        *w++ = '.';
        // -k zeros stand between the point and the first digit: 0.05 has digit 5 and k = -1,
        // giving "0.05".
        std::memset(w, '0', size_t(-k));
        w += -k;
        std::memcpy(w, digits, size_t(n));
        w += n;
    }
    *w = 0;
    return int(w - out);
}
