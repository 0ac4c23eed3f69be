// Zu_VariableArrayFuzz: bytes -> named-variable array -> bytes, with and without the header.
// Every read stays inside the input; what an array writes reads back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/Zu_Buffer.h"
#include "object/Zu_VariableArray.h"

static void Check(bool ok)
{
    if (!ok)
        std::abort();
}

static std::vector<unsigned char> Saved(const Zu_VariableArrayBase& array, int header)
{
    Zu_Buffer out;
    const int length = array.Save(out, header, 0x1234);
    Check(length == out.GetLength());
    return std::vector<unsigned char>(out.GetBytes(), out.GetBytes() + out.GetLength());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    // The first byte picks the form; the rest is an exact-size copy, so that a read past its end
    // is caught by the address checker.
    const int header = data[0] & 1;
    std::vector<unsigned char> input(data + 1, data + size);
    const int total = int(input.size());
    Zu_VariableArrayBase array;
    const int used = array.Load(input.empty() ? nullptr : input.data(), total, header);
    Check(used <= total);
    if (used <= 0)
        return 0;
    Check(used >= (header ? 8 : 2));

    std::vector<unsigned char> first = Saved(array, header);
    Zu_VariableArrayBase again;
    Check(again.Load(first.data(), int(first.size()), header) == int(first.size()));
    Check(again.GetCount() == array.GetCount());
    for (int32_t i = 0; i < array.GetCount(); ++i)
        Check(std::strcmp(again.GetNameAt(i), array.GetNameAt(i)) == 0);
    Check(Saved(again, header) == first);
    return 0;
}
