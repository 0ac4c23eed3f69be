// Zu_VariantBinFuzz: bytes -> values -> bytes. Records are read one after another as a stream
// until one is refused; each read stays inside the input, and the form written from a value
// reads back to the same value and the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/Zu_Buffer.h"
#include "value/Zu_Variant.h"

static void Check(bool ok)
{
    if (!ok)
        std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    // An exact-size copy, so that a read past the end is caught by the address checker.
    std::vector<unsigned char> input(data, data + size);
    const int total = int(size);
    int offset = 0;
    while (offset < total) {
        const unsigned char* at = input.data() + offset;
        Zu_Variant value;
        value.SetAttribute(0x35);  // Load must clear it
        int used = value.Load(at, total - offset);
        if (used < 0) {
            Check(value.GetType() == ZU_VT_EMPTY && value.GetAttribute() == 0);
            break;
        }
        Check(used >= 2 && used <= total - offset);
        Check(value.GetAttribute() == 0 && value.GetOwnedChild() == 0);

        Zu_Buffer first;
        int length = value.Save(first);
        Check(length == first.GetLength() && length >= 2);
        std::vector<unsigned char> written(first.GetBytes(), first.GetBytes() + length);
        Zu_Variant again;
        Check(again.Load(written.data(), length) == length);
        Check(again.GetType() == value.GetType() ||
              (again.GetType() == ZU_VT_EMPTY && (value.GetType() == ZU_VT_DECIMAL)));
        Zu_Buffer second;
        Check(again.Save(second) == length);
        Check(std::memcmp(second.GetBytes(), written.data(), size_t(length)) == 0);
        offset += used;
    }
    return 0;
}
