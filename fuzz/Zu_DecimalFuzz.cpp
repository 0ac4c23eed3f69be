// Zu_DecimalFuzz: text -> decimal -> text never crashes, and reading the text back gives the same
// record. The input also drives one operation against a second value read from its tail.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "value/Zu_Decimal.h"

static void Check(bool ok)
{
    if (!ok)
        std::abort();
}

// A finite value or NaN reads back from its own text as the same record; an infinity writes a
// word that the parser does not take (the variant reads those words).
static void CheckRoundTrip(const Zu_Decimal& d)
{
    const _ZUDECIMAL& v = d.GetValue();
    Check(v.total >= 0 && v.total <= ZU_DECIMAL_GROUPS);
    Check(v.intg <= ZU_DECIMAL_MAX_INTG && v.intg >= ZU_DECIMAL_MIN_INTG);
    Zu_XString text = d.ToString();
    if (v.status == ZU_DECIMAL_INFINITY)
        return;
    Zu_Decimal back((const char*)text);
    Check(std::memcmp(&v, &back.GetValue(), sizeof v) == 0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t split = input.find('|');
    std::string left = input.substr(0, split);
    Zu_Decimal a(left.c_str());
    CheckRoundTrip(a);
    if (split == std::string::npos || split + 1 >= input.size())
        return 0;
    Zu_Decimal b(input.c_str() + split + 1);
    CheckRoundTrip(b);
    Zu_Decimal r(a);
    switch (uint8_t(input[split + 1]) % 5) {
    case 0: r.AddDecimal(&b); break;
    case 1: r.SubDecimal(&b); break;
    case 2: r.MulDecimal(&b); break;
    case 3: r.DivDecimal(&b); break;
    default: r.ModDecimal(&b); break;
    }
    CheckRoundTrip(r);
    (void)r.CompDecimal(&a);
    (void)r.ToDouble();
    (void)r.ToInt32();
    return 0;
}
