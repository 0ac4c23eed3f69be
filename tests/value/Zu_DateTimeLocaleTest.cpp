// Zu_DateTimeLocaleTest: date-time text in a named locale, weekday names, and that the switch
// stays on the calling thread and is undone there.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <string>
#include <thread>

#include "foundation/Zu_Locale.h"
#include "value/Zu_DateTime.h"

namespace {

bool HasLocale(const char* code)
{
    _ZU_LOCALE_FORMAT f;
    return ZuOsReadLocaleFormat(code, &f) != 0;
}

#define REQUIRE_LOCALES(...)                                                          \
    for (const char* code_ : {__VA_ARGS__})                                           \
        if (!HasLocale(code_))                                                        \
    GTEST_SKIP() << "system locale " << code_ << " is not installed (locales-all)"

std::string Text(const Zu_XString& s)
{
    return std::string(static_cast<const char*>(s));
}

// Runs fn on a thread of its own, whose locale starts as the process's.
template <class Fn>
void OnFreshThread(Fn fn)
{
    std::thread t(fn);
    t.join();
}

// Tuesday 2010-05-04 13:07:09.045.
Zu_DateTime Tuesday()
{
    return Zu_DateTime(2010, 4, 4, 13, 7, 9, 45);
}

struct WeekCase {
    const char* locale;
    int weekday;
    int longName;
    const char* want;
};

class DateTimeWeekString : public ::testing::TestWithParam<WeekCase> {};

TEST_P(DateTimeWeekString, NamesTheWeekdayInTheLocale)
{
    const WeekCase& c = GetParam();
    REQUIRE_LOCALES(c.locale);
    EXPECT_EQ(c.want, Text(Zu_DateTime::GetWeekString(c.weekday, c.longName, c.locale)))
        << c.locale << " " << c.weekday << " " << c.longName;
}

INSTANTIATE_TEST_SUITE_P(Locales, DateTimeWeekString, ::testing::Values(
    WeekCase{"ko_KR", 0, 1, "\xEC\x9D\xBC\xEC\x9A\x94\xEC\x9D\xBC"},  // 일요일
    WeekCase{"ko_KR", 3, 0, "\xEC\x88\x98"},                          // 수
    WeekCase{"ko_KR", 6, 1, "\xED\x86\xA0\xEC\x9A\x94\xEC\x9D\xBC"},  // 토요일
    WeekCase{"en_US", 1, 0, "Mon"},
    WeekCase{"en_US", 6, 1, "Saturday"},
    WeekCase{"de_DE", 0, 0, "So"},
    WeekCase{"de_DE", 2, 1, "Dienstag"},
    WeekCase{"fr_FR", 3, 0, "mer."},
    WeekCase{"fr_FR", 5, 1, "vendredi"},
    // Numbers outside 0..6 count on modulo 7, the extremes without overflow.
    WeekCase{"en_US", 7, 1, "Sunday"},
    WeekCase{"en_US", -1, 0, "Sat"},
    WeekCase{"en_US", INT_MAX, 1, "Monday"},
    WeekCase{"en_US", INT_MIN, 1, "Friday"}));

TEST(DateTimeLocaleText, FormatsWithTheLocalesNames)
{
    REQUIRE_LOCALES("ko_KR", "en_US", "de_DE", "fr_FR");
    struct Case {
        const char* locale;
        const char* format;
        const char* want;
    };
    const Case cases[] = {
        {"de_DE", "%A, %d. %B %Y", "Dienstag, 04. Mai 2010"},
        {"fr_FR", "%a %d %b %Y", "mar. 04 mai 2010"},
        {"en_US", "%A %B %d %Y %I %p", "Tuesday May 04 2010 01 PM"},
        // 2010년 5월 04일 화요일 오후
        {"ko_KR", "%Y\xEB\x85\x84 %B %d\xEC\x9D\xBC %A %p",
         "2010\xEB\x85\x84 5\xEC\x9B\x94 04\xEC\x9D\xBC \xED\x99\x94\xEC\x9A\x94\xEC\x9D\xBC "
         "\xEC\x98\xA4\xED\x9B\x84"},
        {"de_DE", "%x", "04.05.2010"},
        // A null or empty format is the canonical digits in every locale.
        {"fr_FR", nullptr, "20100504130709045"},
        {"ko_KR", "", "20100504130709045"},
    };
    Zu_DateTime dt = Tuesday();
    for (const Case& c : cases)
        EXPECT_EQ(c.want, Text(dt.ToLocaleString(c.format, c.locale))) << c.locale << " " << c.format;

    // Year 0 keeps its four digits in a locale too.
    Zu_DateTime year0(0, 0, 1);
    EXPECT_EQ("01. Januar 0000", Text(year0.ToLocaleString("%d. %B %Y", "de_DE")));
}

TEST(DateTimeLocaleText, NullLocaleFormatsInTheCurrentOne)
{
    REQUIRE_LOCALES("de_DE");
    OnFreshThread([] {
        zu_setlocale(ZU_LC_TIME, "de_DE");
        Zu_DateTime dt = Tuesday();
        EXPECT_EQ("Dienstag", Text(dt.ToLocaleString("%A", nullptr)));
        EXPECT_EQ(Text(dt.ToString("%A %B")), Text(dt.ToLocaleString("%A %B", nullptr)));
        EXPECT_EQ("So", Text(Zu_DateTime::GetWeekString(0, 0, nullptr)));
    });
}

TEST(DateTimeLocaleText, UnknownCodeUsesTheUsersDefault)
{
    REQUIRE_LOCALES("de_DE");
    std::string want, wantSunday;
    OnFreshThread([&] {
        zu_setlocale(ZU_LC_ALL, nullptr);
        want = Text(Tuesday().ToString("%A %B"));
        wantSunday = Text(Zu_DateTime(2010, 4, 2).ToString("%A"));  // a Sunday
    });
    ASSERT_FALSE(want.empty());
    OnFreshThread([&] {
        // The thread's own locale is not what the unknown code falls back to.
        zu_setlocale(ZU_LC_ALL, "de_DE");
        EXPECT_EQ(want, Text(Tuesday().ToLocaleString("%A %B", "xx_XX")));
        EXPECT_EQ(want, Text(Tuesday().ToLocaleString("%A %B", "")));
        EXPECT_EQ(wantSunday, Text(Zu_DateTime::GetWeekString(0, 1, "xx_XX")));
        EXPECT_EQ("Dienstag Mai", Text(Tuesday().ToString("%A %B")));
    });
}

TEST(DateTimeLocaleText, ThreadGetsBackTheLocaleItHad)
{
    REQUIRE_LOCALES("de_DE", "fr_FR", "ko_KR");
    // A thread on a locale of its own keeps it, not the user's default.
    OnFreshThread([] {
        zu_setlocale(ZU_LC_CTYPE, "de_DE");
        zu_setlocale(ZU_LC_TIME, "de_DE");
        Zu_DateTime dt = Tuesday();
        for (int i = 0; i < 20; i++) {
            EXPECT_EQ("mardi", Text(dt.ToLocaleString("%A", "fr_FR")));
            EXPECT_EQ("Dienstag", Text(dt.ToString("%A")));
        }
        // Switching afterwards still works and frees what it replaces.
        zu_setlocale(ZU_LC_TIME, "ko_KR");
        EXPECT_EQ("\xED\x99\x94", Text(dt.ToString("%a")));  // 화
        EXPECT_EQ("Di", Text(dt.ToLocaleString("%a", "de_DE")));
        EXPECT_EQ("\xED\x99\x94", Text(dt.ToString("%a")));
    });
    // A thread still on the process's locale returns to it.
    OnFreshThread([] {
        Zu_DateTime dt = Tuesday();
        std::string before = Text(dt.ToString("%A %B %x"));
        EXPECT_EQ("Dienstag", Text(dt.ToLocaleString("%A", "de_DE")));
        EXPECT_EQ(before, Text(dt.ToString("%A %B %x")));
        zu_setlocale(ZU_LC_TIME, "fr_FR");
        EXPECT_EQ("mardi", Text(dt.ToString("%A")));
    });
}

TEST(DateTimeLocaleText, OtherThreadsNeverSeeTheSwitch)
{
    REQUIRE_LOCALES("de_DE", "fr_FR", "ko_KR");
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    auto formatter = [&](const char* locale, const char* want) {
        ready++;
        while (!go.load())
            std::this_thread::yield();
        Zu_DateTime dt = Tuesday();
        for (int i = 0; i < 200; i++)
            EXPECT_EQ(want, Text(dt.ToLocaleString("%A", locale)));
    };
    auto watcher = [&] {
        zu_setlocale(ZU_LC_TIME, "ko_KR");
        ready++;
        while (!go.load())
            std::this_thread::yield();
        Zu_DateTime dt = Tuesday();
        for (int i = 0; i < 200; i++)
            EXPECT_EQ("\xED\x99\x94\xEC\x9A\x94\xEC\x9D\xBC", Text(dt.ToString("%A")));  // 화요일
    };
    std::thread a(formatter, "de_DE", "Dienstag");
    std::thread b(formatter, "fr_FR", "mardi");
    std::thread w(watcher);
    while (ready.load() < 3)
        std::this_thread::yield();
    go = true;
    a.join();
    b.join();
    w.join();
}

}  // namespace
