// Fuzz target of attribute-list reading: the input is the list itself. Every name ParseStr keeps
// is looked up again with ZuGetNamedValue; results must stay within the text's bytes.
#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/Zu_AttrText.h"
#include "object/Zu_HashArray.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    if (size == 0) {
        Zu_NamedStrArrayBase empty;
        Zu_XString value;
        if (empty.ParseStr(nullptr, 0) != 0 || ZuGetNamedValue(nullptr, "a", value, 0) != 0)
            __builtin_trap();
        return 0;
    }
    const char* text = reinterpret_cast<const char*>(data);
    const int n = int(size);
    const int listLength = ZuAttrTextLength(text, n);

    Zu_NamedStrArrayBase array;
    const int32_t count = array.ParseStr(text, n);
    if (count < 0 || (count > 0 && count < array.GetCount()))
        __builtin_trap();
    for (int32_t i = 0; i < array.GetCount() && i < 64; ++i) {
        const Zu_NamedStr* item = array.GetAt(i);
        if (!item || item->m_name.IsEmpty() || item->m_name.GetLength() > listLength ||
            item->m_value.GetLength() > listLength)
            __builtin_trap();
        Zu_XString value;
        const int32_t found = ZuGetNamedValue(text, item->m_name, value, n);
        if (found < 0 || found > 1 || value.GetLength() > listLength || (found == 0 && !value.IsNull()))
            __builtin_trap();
    }
    // A name made of the input's first bytes, found or not.
    char name[9] = {};
    std::memcpy(name, text, size < 8 ? size : 8);
    Zu_XString value;
    ZuGetNamedValue(text, name, value, n);
    // The same list read up to its zero byte.
    const std::string terminated(text, size);
    ZuGetNamedValue(terminated.c_str(), name, value, -1);
    array.ParseStr(terminated.c_str(), -1);
    return 0;
}
