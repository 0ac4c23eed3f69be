// Fuzz target of the script tokeniser: any bytes are read token by token until the end or a
// failure; every token must lie inside the text and move the position forward.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ScriptLib/compile/Zu_ExprOpList.h"
#include "ScriptLib/compile/Zu_ParseUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    // A private copy with no terminator after it, so a read past the end is caught.
    std::vector<char> text(data, data + size);
    const int length = int(size);
    const char* source = text.empty() ? nullptr : text.data();

    Zu_ExprOpList list;
    Zu_ParseUtil pu;
    pu.Attach(source, length, &list, 0);
    int lastLine = 0;
    for (;;) {
        int tokenLength = -1;
        const int code = pu.NextToken(&tokenLength);
        if (pu.m_nLine < lastLine || pu.m_nPos < 0 || pu.m_nPos > length)
            std::abort();
        lastLine = pu.m_nLine;
        if (code <= 0) {
            if (tokenLength != 0)
                std::abort();
            break;
        }
        if (tokenLength < 1 || tokenLength > length - pu.m_nPos || !ZuExprOpGetInfo(code))
            std::abort();
        if (code == ZUEXPR_OP_NUMBER && pu.m_nNumberKind != 1 && pu.m_nNumberKind != 2)
            std::abort();
        // The scanners the compiler applies at a slash or a quote.
        const char* at = source + pu.m_nPos;
        const int rest = length - pu.m_nPos;
        int n = Zu_ParseUtil::FindRegExpEnd(at, rest);
        if (n > rest)
            std::abort();
        n = Zu_ParseUtil::FindQuoteEnd(at, rest);
        if (n > rest)
            std::abort();
        pu.m_nPos += tokenLength;
    }
    return 0;
}
