// Zu_XmlBinFuzz: bytes -> binary XML reader -> writer -> reader. Every read stays inside the
// input and fails with a status rather than recursing without bound; a document read from the
// form writes a form that reads back, and after one round the bytes no longer change.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "foundation/Zu_Buffer.h"
#include "object/Zu_XmlDoc.h"

static void Check(bool ok)
{
    if (!ok)
        std::abort();
}

// Reads bytes into doc from an exact-size copy, so that a read past their end is caught by
// the address checker.
static int Read(Zu_XmlDoc& doc, const unsigned char* data, size_t size)
{
    std::vector<unsigned char> copy(data, data + size);
    return doc.LoadBin(copy.empty() ? nullptr : copy.data(), int(copy.size()));
}

static std::vector<unsigned char> Written(Zu_XmlDoc& doc)
{
    Zu_Buffer out;
    const int length = doc.SaveBin(out);
    Check(length > 0 && length == out.GetLength());
    return std::vector<unsigned char>(out.GetBytes(), out.GetBytes() + length);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    Zu_XmlDoc doc;
    const int used = Read(doc, data, size);
    Check(doc.GetRootNode() != nullptr);
    if (used < 0) {
        Check(used == ZU_XMLBIN_E_MAGIC || used == ZU_XMLBIN_E_VERSION || used == ZU_XMLBIN_E_DATA);
        return 0;
    }
    Check(used >= 6 && size_t(used) <= size);

    const std::vector<unsigned char> first = Written(doc);
    Zu_XmlDoc again;
    Check(Read(again, first.data(), first.size()) == int(first.size()));
    const std::vector<unsigned char> second = Written(again);
    Zu_XmlDoc third;
    Check(Read(third, second.data(), second.size()) == int(second.size()));
    Check(Written(third) == second);
    return 0;
}
