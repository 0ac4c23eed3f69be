// Zu_TextConvFuzz: the UTF-8 <-> UTF-16 conversions against their plain reference forms. The
// bytes are decoded as UTF-8 (ZuToWChars, Zu_WString::Set) and, read as little-endian units,
// encoded (ZuToXChars, ZuGetWCharLength, Zu_XString::Set), by the entry points and by every
// build of their loops; every result must match the reference exactly, and nothing may be
// written past a conversion's room (the encoder's: past its terminator). Exact-size copies of
// the input catch reads past the end.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/Zu_Utf8.h"
#include "foundation/Zu_WString.h"
#include "foundation/Zu_XString.h"
#include "tests/foundation/Zu_TextConvLoops.h"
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

    // Decoders may write anywhere in their room (n + 1 units for the entry point, n for the
    // loops), nothing behind it.
    const size_t room = size_t(n) + 1, guard = 64;
    std::vector<zu_wchar> ref(room);
    const int refCount = ZuTextConvRef::ToWChars(ref.data(), text, n);
    auto decoded = [&](auto decode, size_t units) {
        std::vector<zu_wchar> out(units + guard, zu_wchar(0xAAAA));
        const int count = decode(out.data());
        Check(count >= 0 && size_t(count) <= units);
        for (size_t k = units; k < out.size(); ++k)
            Check(out[k] == 0xAAAA);
        return std::u16string(out.data(), size_t(count));
    };
    const std::u16string lenient(ref.data(), size_t(refCount));
    Check(decoded([&](zu_wchar* dst) { return ZuToWChars(dst, text, n) + 1; }, room) == lenient + u'\0');
    const unsigned char* bytesIn = reinterpret_cast<const unsigned char*>(text);
    for (const auto& loop : ZuTextConvLoops::Lenient())  // every build, the plain one first
        Check(decoded([&](zu_wchar* dst) { return loop.run(dst, bytesIn, n); }, size_t(n)) == lenient);

    Zu_WString w;
    w.Set(text, n);
    const std::u16string want = n > 0 ? ZuTextConvRef::WStringSet(text, n) : std::u16string();
    Check(w.GetLength() == int(want.size()) * 2);
    Check(want.empty() || std::memcmp(static_cast<const zu_wchar*>(w), want.data(), want.size() * 2) == 0);
    for (const auto& loop : ZuTextConvLoops::Strict())
        Check(decoded([&](zu_wchar* dst) { return loop.run(dst, bytesIn, n); }, size_t(n)) == want);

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
    for (const auto& size : ZuTextConvLoops::Sizers())
        Check(size.run(unitText, count) == written);
    for (const auto& loop : ZuTextConvLoops::Encoders()) {
        std::vector<char> loopOut(fastOut.size(), char(0x55));
        const int loopWritten = loop.run(loopOut.data(), unitText, count);
        loopOut[size_t(loopWritten)] = 0;
        Check(loopWritten == written && loopOut == refOut);
    }
    std::vector<char> exact(size_t(written) + 1);  // the exact size is room enough
    Check(ZuToXChars(exact.data(), unitText, count) == written);
    Check(std::memcmp(exact.data(), refOut.data(), exact.size()) == 0);

    Zu_XString x;
    x.Set(unitText, count);
    Check(x.GetLength() == written);
    Check(written == 0 || std::memcmp(static_cast<const char*>(x), refOut.data(), size_t(written)) == 0);
    return 0;
}
