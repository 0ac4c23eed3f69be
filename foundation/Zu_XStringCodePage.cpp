// Zu_XString: the code-page members; every road between UTF-8 and a code page passes UTF-16.
#include "foundation/Zu_XString.h"

#include <cstring>

#include "foundation/Zu_AString.h"
#include "foundation/Zu_CodePage.h"
#include "foundation/Zu_WString.h"

Zu_XString& Zu_XString::Set(unsigned int codePage, const char* text, int len)
{
    len = ByteLength(text, len);
    if (len < 0)
        return *this;
    if (len == 0 || !text) {
        Empty();
        return *this;
    }
    // UTF-8 goes through the string decoder, which turns a four-byte sequence into a surrogate pair.
    if ((codePage ? codePage : ZuGetLocaleCP()) == 65001) {
        Zu_WString wide(text, len);
        return Set(static_cast<const zu_wchar*>(wide), wide.GetLength() / 2);
    }
    // No code page gives more units than bytes; one more unit holds the converter's zero.
    zu_wchar* units = static_cast<zu_wchar*>(ZuMemAlloc((size_t(len) + 1) * sizeof(zu_wchar)));
    if (!units) {
        Empty();
        return *this;
    }
    int count = ZuToUnicode(units, len, text, len, codePage);
    if (count > 0)
        Set(units, count);
    else
        Empty();
    ZuMemFree(units);
    return *this;
}

int Zu_XString::ConvertCodePageFrom(const char* text, int n, unsigned int codePage)
{
    if (!text) {
        Empty();
        return 0;
    }
    n = ByteLength(text, n);
    if (n < 0)
        return GetLength();
    if (codePage == 65001) {
        Set(text, n);
        return GetLength();
    }
    Set(codePage, text, n);
    return GetLength();
}

Zu_AString Zu_XString::ConvertCodePageTo(unsigned int codePage) const
{
    Zu_AString result;
    int len = GetLength();
    if (len == 0)
        return result;
    if (codePage == 65001) {
        result.Set(m_pData, len);
        return result;
    }
    Zu_WString wide(m_pData, len);
    int units = wide.GetLength() / 2;
    if (units == 0 || int64_t(units) * 3 > Zu_SharedBuffer::kMaxCapacity)
        return result;
    // Room for 3 bytes a unit; the converter's zero lands in the block's terminator.
    char* out = result.GetBuffer(units * 3, units * 3);
    if (!out)
        return result;
    int bytes = ZuToAscii(out, units * 3, wide, units, codePage);
    if (bytes < 1) {
        result.Empty();
        return result;
    }
    out[bytes] = 0;
    int end = int(std::strlen(out));
    if (end == 0)
        result.Empty();
    else
        result.GetBuffer(end, -1);
    return result;
}
