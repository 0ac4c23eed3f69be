// Zu_NamedStrArray: reading an attribute list into the name/value array.
#include <cctype>

#include "foundation/Zu_AttrText.h"
#include "object/Zu_HashArray.h"

int32_t Zu_NamedStrArrayBase::ParseStr(const char* text, int n)
{
    RemoveAll();
    n = ZuAttrTextLength(text, n);
    int32_t count = 0;
    int pos = 0;
    while (pos < n) {
        if (std::isspace(static_cast<unsigned char>(text[pos]))) {
            ++pos;
            continue;
        }
        const int nameStart = pos;
        while (pos < n && !ZuIsAttrBlank(text[pos]) && text[pos] != '=' && text[pos] != '"' &&
               text[pos] != '\'')
            ++pos;
        const int nameEnd = pos;
        while (pos < n && ZuIsAttrBlank(text[pos]))
            ++pos;
        const bool hasValue = pos < n && text[pos] == '=';
        if (nameEnd == nameStart && !hasValue) {
            // A quote outside a value: skipped as a whole, so the scan always moves on.
            pos = ZuSkipAttrValue(text, n, pos);
            continue;
        }
        Zu_XString value;
        if (hasValue) {
            ++pos;
            while (pos < n && ZuIsAttrBlank(text[pos]))
                ++pos;
            if (!ZuReadAttrValue(text, n, pos, value))
                return 0;
        }
        if (nameEnd == nameStart)
            continue;  // a stray "=": its value names nothing
        ++count;
        if (Zu_NamedStr* item = AddUniqueItem(Zu_XString(text + nameStart, nameEnd - nameStart)))
            item->m_value = value;
    }
    return count;
}
