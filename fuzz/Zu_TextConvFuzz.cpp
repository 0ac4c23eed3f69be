// Zu_TextConvFuzz: the UTF-8 <-> UTF-16 conversions against their plain reference forms. The
// bytes are decoded as UTF-8 (ZuToWChars, Zu_WString::Set) and, read as little-endian units,
// encoded (ZuToXChars, ZuGetWCharLength, Zu_XString::Set); every result must match the
// reference exactly, the bytes behind it included. Exact-size copies catch reads past the end.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/Zu_Utf8.h"
#include "foundation/Zu_Utf8Encode.h"
#include "foundation/Zu_WString.h"
#include "foundation/Zu_XString.h"
#include "tests/foundation/Zu_TextConvReference.h"

static void Check(bool ok)
{
    if (!ok)
        std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    const int n = int(size);
    const std::vector<char> bytes(data, data + size);
    const char* text = n ? bytes.data() : "";

    std::vector<zu_wchar> fast(size_t(n) + 1, zu_wchar(0xAAAA));
    std::vector<zu_wchar> ref(fast);
    Check(ZuToWChars(fast.data(), text, n) == ZuTextConvRef::ToWChars(ref.data(), text, n));
    Check(fast == ref);

    Zu_WString w;
    w.Set(text, n);
    const std::u16string want = n > 0 ? ZuTextConvRef::WStringSet(text, n) : std::u16string();
    Check(w.GetLength() == int(want.size()) * 2);
    Check(want.empty() || std::memcmp(static_cast<const zu_wchar*>(w), want.data(), want.size() * 2) == 0);

    const int count = n / 2;
    std::vector<zu_wchar> units(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        units[size_t(i)] = zu_wchar(data[2 * i] | (data[2 * i + 1] << 8));
    const zu_wchar* unitText = count ? units.data() : u"";
    std::vector<char> fastOut(size_t(count) * 3 + 1, char(0x55));
    std::vector<char> refOut(fastOut);
    const int written = ZuToXChars(fastOut.data(), unitText, count);
    Check(written == ZuTextConvRef::ToXChars(refOut.data(), unitText, count));
    Check(fastOut == refOut);
    Check(ZuGetWCharLength(unitText, count) == written);
    std::vector<char> plainOut(fastOut.size(), char(0x55));  // the loop without SSSE3
    const int plainWritten = ZuUtf8Encode::Encode<ZuUtf8Encode::AsciiBlocks>(plainOut.data(), unitText, count);
    plainOut[size_t(plainWritten)] = 0;
    Check(plainWritten == written && plainOut == refOut);
    std::vector<char> exact(size_t(written) + 1);  // the exact size is room enough
    Check(ZuToXChars(exact.data(), unitText, count) == written);
    Check(std::memcmp(exact.data(), refOut.data(), exact.size()) == 0);

    Zu_XString x;
    x.Set(unitText, count);
    Check(x.GetLength() == written);
    Check(written == 0 || std::memcmp(static_cast<const char*>(x), refOut.data(), size_t(written)) == 0);
    return 0;
}
