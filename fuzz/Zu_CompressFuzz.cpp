// Zu_CompressFuzz: bytes -> whole and streamed decoding, and encode -> decode round trips.
// Every decode stays inside its input and under the decode limit; the streamed decoder, fed
// the input in pieces of a size taken from the first byte, gives the whole decoder's bytes
// for the marked form; what the encoders make decodes back to the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/Zu_Buffer.h"
#include "foundation/Zu_Compress.h"

static void Check(bool ok)
{
    if (!ok)
        std::abort();
}

static std::string Str(const Zu_Buffer& b)
{
    return std::string(reinterpret_cast<const char*>(b.GetBytes()), size_t(b.GetLength()));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 16))
        return 0;
    const int limit = 1 << 22;
    const size_t piece = size_t(data[0] % 64) + 1;
    // Exact-size copies, so that a read past the end is caught by the address checker.
    std::vector<unsigned char> input(data + 1, data + size);
    const int total = int(input.size());
    Zu_Buffer source(input.data(), total);

    Zu_Compress whole;
    whole.SetDecodeLimit(limit);
    Zu_Buffer decoded;
    int32_t wholeRc = whole.Decode(source, decoded);
    Check(wholeRc == 0 || wholeRc == -1);
    Check(decoded.GetLength() <= limit + 1);

    Zu_Compress streamed;
    streamed.SetDecodeLimit(limit);
    streamed.DecodeInit();
    std::string joined;
    int32_t rc = 1;
    for (int pos = 0; pos < total && rc == 1; pos += int(piece)) {
        int n = total - pos < int(piece) ? total - pos : int(piece);
        std::vector<unsigned char> part(input.begin() + pos, input.begin() + pos + n);
        Zu_Buffer out;
        rc = streamed.DecodeData(part.data(), n, out);
        Check(rc >= -1 && rc <= 1);
        joined += Str(out);
        Check(joined.size() <= size_t(limit) + 1);
    }
    const bool marked = total >= 2 && input[0] == 0xFF && input[1] == 0xAD;
    if (marked && rc == 0)
        Check(wholeRc == 0 && joined == Str(decoded));

    Zu_Compress coder;
    Zu_Buffer packed, back;
    Check(coder.EncodeCache(source, packed, data[0] % 10) == 0);
    if (!marked) {
        Check(coder.Decode(packed, back) == 0 && Str(back) == Str(source));
    }
    Check(coder.EncodeGzip(source, packed, -1) == 0);
    if (!(total >= 2 && input[0] == 0x1F && input[1] == 0x8B)) {
        Check(coder.Decode(packed, back) == 0 && Str(back) == Str(source));
    }
    return 0;
}
