// Zu_DateTimeFuzz: the canonical text setters and the formatter on arbitrary bytes.
// The first byte picks the setter; the rest is the text (cut at its first zero byte).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "value/Zu_DateTime.h"

static void Check(bool ok)
{
    if (!ok)
        std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const char* s = text.c_str();

    Zu_DateTime dt;
    switch (data[0] % 4) {
    case 0:
        dt.SetDateTime(s);
        break;
    case 1:
        dt.SetDate(s);
        break;
    case 2:
        dt.SetTime(s);
        break;
    default:
        // Any bytes as a format: the result stays within the 127-unit cap (at most 3 bytes each).
        dt.SetDateTime(int64_t(data[0]) * 86400 * 365 * 37);
        Check(dt.ToString(s).GetLength() <= 127 * 3);
        return 0;
    }

    // Whatever the text, the fields are in range and the value is a whole number.
    double v = dt.ToDouble();
    Check(v == v && v == double(int64_t(v)));
    Check(dt.GetMonth() >= 0 && dt.GetMonth() <= 11);
    Check(dt.GetDay() >= 1 && dt.GetDay() <= Zu_DateTime::GetMonthDay(dt.GetYear(), dt.GetMonth()));
    Check(dt.GetHour() >= 0 && dt.GetHour() <= 23);
    Check(dt.GetMilliSeconds() >= 0 && dt.GetMilliSeconds() <= 999);

    // Values up to 9999-12-31 read back from their canonical text.
    if (dt.GetYear() >= 0 && dt.GetYear() <= 9999) {
        Zu_XString canonical = dt.ToString(nullptr);
        Check(canonical.GetLength() == 17);
        Zu_DateTime back;
        back.SetDateTime(canonical);
        Check(back.ToDouble() == v);
    }
    return 0;
}
