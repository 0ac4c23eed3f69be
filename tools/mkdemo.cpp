// mkdemo: a small host that exercises the library's shared strings, byte buffers and values.
#include <cstdio>

#include "foundation/Zu_XString.h"
#include "value/Zu_Variant.h"

namespace {

const char* TypeName(const Zu_Variant& v)
{
    switch (v.Deref().GetType()) {
    case ZU_VT_EMPTY: return "EMPTY";
    case ZU_VT_INT32: return "INT32";
    case ZU_VT_DOUBLE: return "DOUBLE";
    case ZU_VT_STRING: return "STRING";
    case ZU_VT_BOOLEAN: return "BOOLEAN";
    default: return "other";
    }
}

}  // namespace

int main()
{
    // Copies share one block until one of them is written.
    Zu_XString greeting("caf\xC3\xA9", -1);
    Zu_XString copy = greeting;
    std::printf("\"%s\": %d bytes, %d UTF-16 units, block shared by %d\n",
                (const char*)greeting, greeting.GetLength(), greeting.GetLengthW(),
                greeting.GetRefCount());
    copy += " au lait";
    std::printf("after writing the copy: \"%s\" and \"%s\", counts %d and %d\n",
                (const char*)greeting, (const char*)copy, greeting.GetRefCount(),
                copy.GetRefCount());

    Zu_XString number;
    number.Set(0.1 + 0.2);
    std::printf("0.1 + 0.2 as text: %s\n", (const char*)number);

    // A variant owns one reference to the text it holds; a BYREF writes through to its target.
    Zu_Variant slot(copy);
    Zu_Variant ref;
    ref.SetReference(&slot);
    ref.Set(int32_t(42));
    std::printf("slot after writing through a reference: %s %d\n", TypeName(slot),
                slot.m_val.intVal);
    std::printf("text block count after the slot let go: %d\n", copy.GetRefCount());
    return 0;
}
