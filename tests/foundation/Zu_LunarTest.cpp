// Tests of the lunisolar calendar: known dates both ways, leap months, refused input, and a
// round trip over every day of the range.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "foundation/Zu_Lunar.h"

namespace {

struct DateCase { const char* from; int result; const char* to; };

TEST(Lunar, KnownDates)
{
    const DateCase toSolar[] = {
        {"19210101", 0, "19210208"}, {"19991124", 0, "19991231"}, {"20100101", 0, "20100214"},
        {"19220501", 0, "19220527"}, {"20491229", 0, "20500122"}, {"20491230", -1, nullptr},
        {"19250430", 0, "19250522"},  // the ordinary fourth month has 30 days, its leap month 29
        {"20500101", -1, nullptr}, {"19201230", -1, nullptr},
        {"19211301", -1, nullptr}, {"19210100", -1, nullptr}, {"19210131", -1, nullptr},  // no such month or day
        {"1921010", -1, nullptr}, {"1921a101", -1, nullptr}, {nullptr, -1, nullptr},
    };
    for (const DateCase& c : toSolar) {
        char out[16] = "untouched";
        EXPECT_EQ(c.result, zu_lunar2solar(c.from, out)) << (c.from ? c.from : "null");
        if (c.to) {
            EXPECT_STREQ(c.to, out) << c.from;
        }
    }
    const DateCase toLunar[] = {
        {"19210208", 1, "19210101"}, {"20100214", 1, "20100101"}, {"19991231", 1, "19991124"},
        {"19220625", 0, "19220501"},  // the first day of 1922's leap fifth month
        {"19220624", 1, "19220529"},
        {"20100230", -2, nullptr}, {"19210231", -2, nullptr}, {"20491301", -2, nullptr},
        {"20500101", -1, nullptr}, {"19210207", -1, nullptr}, {"1921020", -1, nullptr},
    };
    for (const DateCase& c : toLunar) {
        char out[16] = "untouched";
        EXPECT_EQ(c.result, zu_solar2lunar(c.from, out)) << c.from;
        if (c.to) {
            EXPECT_STREQ(c.to, out) << c.from;
        }
    }
}

// Every Gregorian day of the range reads as a lunar date that, in an ordinary month, leads
// back to the same day; lunar days run on without gaps.
TEST(Lunar, RoundTripOverTheRange)
{
    static const int monthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int leapDays = 0, days = 0;
    std::string previous;
    for (int y = 1921; y <= 2049; y++) {
        for (int m = 1; m <= 12; m++) {
            int n = monthDays[m - 1] + (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0));
            for (int d = (y == 1921 && m < 2) ? 32 : 1; d <= n; d++) {
                if (y == 1921 && m == 2 && d < 8)
                    continue;
                char solar[32], lunar[16], back[16];
                std::snprintf(solar, sizeof(solar), "%04d%02d%02d", y, m, d);
                int kind = zu_solar2lunar(solar, lunar);
                ASSERT_TRUE(kind == 0 || kind == 1) << solar;
                days++;
                if (kind == 0) {
                    leapDays++;
                    continue;
                }
                ASSERT_EQ(0, zu_lunar2solar(lunar, back)) << solar;
                ASSERT_STREQ(solar, back);
                ASSERT_NE(previous, std::string(lunar)) << solar;
                previous = lunar;
            }
        }
    }
    EXPECT_GT(days, 47000);
    EXPECT_GT(leapDays, 1000);  // about 48 leap months of 29 or 30 days
}

}  // namespace
