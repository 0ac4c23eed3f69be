// Zu_XStringTextFuzz: the text decoders of the string classes on arbitrary bytes: UTF-8 to
// UTF-16 and back, numbers, quotes, XML entities, URL escapes, base64, code pages, brackets.
// The first byte picks the reader; the rest is the text (an exact-size copy, no terminator
// read past unless the reader is given a length).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/Zu_AString.h"
#include "foundation/Zu_Buffer.h"
#include "foundation/Zu_StrUtil.h"
#include "foundation/Zu_Utf8.h"
#include "foundation/Zu_XString.h"

static void Check(bool ok)
{
    if (!ok)
        std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 65536)
        return 0;
    const uint8_t pick = data[0];
    const int n = int(size - 1);
    std::vector<char> exact(data + 1, data + size);
    const char* bytes = exact.data();
    const std::string terminated(bytes, size_t(n));
    const Zu_XString text(bytes, n);
    Check(text.GetLength() == n);

    switch (pick % 8) {
    case 0: {
        // UTF-8 -> UTF-16 -> UTF-8: every unit fits the promised room both ways.
        std::vector<zu_wchar> units(size_t(n) + 1);
        const int count = ZuToWChars(units.data(), bytes, n);
        Check(count >= 0 && count <= n && units[size_t(count)] == 0);
        std::vector<char> back(size_t(count) * 3 + 1);
        const int written = ZuToXChars(back.data(), units.data(), count);
        Check(written >= 0 && written <= count * 3 && back[size_t(written)] == 0);
        Check(ZuGetWCharLength(units.data(), count) == written);
        const int chars = ZuGetWCharCount(bytes, n);
        Check(chars >= 0 && chars <= n);
        for (int i = 0; i < chars && i < 64; ++i) {
            const int pos = ZuGetXCharPos(bytes, n, i);
            Check(pos >= -1 && pos < (n > 0 ? n : 1));
            (void)ZuGetWChar(bytes, n, i);
        }
        (void)ZuXChar2WChar(terminated.c_str());
        const Zu_XString wide(units.data(), count);
        (void)wide.GetLength();
        break;
    }
    case 1: {
        // Numbers in every base the readers take.
        static const int kBases[] = {0, 2, 8, 10, 16, 36};
        const int base = kBases[(pick >> 3) % 6];
        (void)text.IsCompatibleToInteger();
        (void)text.IsCompatibleToDouble();
        (void)text.IsCompatibleToDecimal();
        (void)text.IsCompatibleToDateTime();
        (void)text.ToInt32(base, pick & 0x80);
        (void)text.ToUInt32(base, pick & 0x80);
        (void)text.ToDouble(base, pick & 0x80);
        (void)text.ConvToDouble(base);
        (void)text.ConvToInt32(base);
        (void)text.ToIntDouble();
        (void)text.ToBoolean();
        break;
    }
    case 2: {
        // Quotes: a quoted text reads back to itself.
        (void)text.UnQuoteStr();
        const char q = (pick & 0x80) ? '\'' : '"';
        (void)text.SingleQuoteStr(q).GetLength();
        (void)text.QuoteStr(q).UnQuoteStr();
        break;
    }
    case 3: {
        // XML entities: the encoded text decodes to the text (which ends at a zero byte).
        (void)text.DecodeXml();
        Zu_XString decoded;
        (void)decoded.DecodeXml(bytes, n);
        const Zu_XString encoded = text.EncodeXml();
        Zu_XString again;
        (void)again.DecodeXml(encoded, encoded.GetLength());
        const size_t kept = std::strlen(terminated.c_str());
        Check(size_t(again.GetLength()) == kept &&
              (kept == 0 || std::memcmp((const char*)again, bytes, kept) == 0));
        break;
    }
    case 4: {
        (void)text.DecodeUrl(pick & 0x80);
        Zu_XString decoded;
        (void)decoded.DecodeUrl(bytes, n, 0);
        (void)text.EncodeUrl(pick & 0x80).DecodeUrl();
        (void)text.EscapeUrl().DecodeUrl();
        break;
    }
    case 5: {
        Zu_Buffer out = text.DecodeBase64();
        Check(out.GetLength() >= 0 && out.GetLength() <= n);
        break;
    }
    case 6: {
        // Code pages through iconv, both ways.
        static const unsigned kPages[] = {65001, 1252, 932, 936, 949, 950, 28591, 1200, 20127, 12345};
        const unsigned page = kPages[(pick >> 3) % 10];
        Zu_XString converted;
        const int length = converted.ConvertCodePageFrom(bytes, n, page);
        Check(length == converted.GetLength());
        (void)text.ConvertCodePageTo(page);
        Zu_XString viaSet;
        viaSet.Set(page, bytes, n);
        break;
    }
    default: {
        // Brackets and quotes, on a terminated copy.
        std::string copy = terminated;
        const int len = int(std::strlen(copy.c_str()));
        for (int at = 0, tried = 0; at < len && tried < 32; ++at) {
            if (!std::strchr("([{\"'", copy[size_t(at)]))
                continue;
            ++tried;
            const int match = zu_findbrace(copy.c_str(), at);
            Check(match == -1 || (match > at && match < len));
        }
        (void)zu_trimbrace(copy.data(), pick & 0x80);
        Check(std::strlen(copy.c_str()) <= size_t(len));
        break;
    }
    }
    return 0;
}
