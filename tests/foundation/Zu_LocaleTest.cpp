// Tests of locale switching by code, the conventions record and the locale-code name table.
#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "foundation/Zu_Locale.h"

namespace {

// A locale counts as installed when its format record can be read; the record itself is thrown
// away.
bool HasLocale(const char* code)
{
    _ZU_LOCALE_FORMAT f;
    return ZuOsReadLocaleFormat(code, &f) != 0;
}

// GTEST_SKIP returns from the function it stands in, so this has to be used in the test body
// itself. In a helper it would leave only the helper.
#define REQUIRE_LOCALE(code)                                                          \
    if (!HasLocale(code))                                                             \
    GTEST_SKIP() << "system locale " << (code) << " is not installed (locales-all)"

std::string Text(const Zu_XString& s)
{
    return std::string(static_cast<const char*>(s));
}

// Sets one environment variable for the life of the fixture and puts the old value back.
class ScopedEnv {
public:
    // The old value is copied because setenv may invalidate the pointer from getenv. The name is
    // kept as a pointer only, so it must outlive the object, as a string literal does.
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        const char* old = std::getenv(name);
        // This tells a variable that was unset from one that was set but empty, so the destructor
        // can remove the first and restore the second.
        m_had = old != nullptr;
        if (old)
            m_old = old;
        setenv(name, value, 1);
    }
    // Objects are destroyed in reverse order, so two of them on the same variable in one scope
    // unwind correctly: the later one restores the earlier one's value, then the earlier one the
    // original.
    ~ScopedEnv()
    {
        if (m_had)
            setenv(m_name, m_old.c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had = false;
    std::string m_old;
};

// After every test of the process (the number-text tests switch locales too), the test thread
// goes back to the portable locale and the default conventions, so later tests print and parse
// numbers with '.'.
class PortableLocaleAfterEachTest : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        // A null code below selects the user default, which comes from the environment, so LC_ALL
        // has to be "C" while that call runs.
        ScopedEnv portable("LC_ALL", "C");
        zu_setlocale(ZU_LC_ALL, nullptr);
        // Choosing the default by null does not refill the conventions record. Passing "C", which
        // is no code of the table, puts the default conventions back.
        zu_setlocale(ZU_LC_NUMERIC, "C");
    }
};
// The initializer runs before main, so the listener is in place when the tests start. The comma
// expression exists only to give the constant a value, and the listener list takes ownership of
// the object.
const bool s_listenerAdded =
    (::testing::UnitTest::GetInstance()->listeners().Append(new PortableLocaleAfterEachTest), true);

TEST(LocaleSwitch, NumericCodeFillsConventions)
{
    REQUIRE_LOCALE("de_DE");
    EXPECT_EQ("de_DE", Text(zu_setlocale(ZU_LC_NUMERIC, "de_DE")));
    const lconv* lc = zu_localeconv();
    EXPECT_STREQ(",", lc->decimal_point);
    EXPECT_STREQ(".", lc->thousands_sep);
    // Each byte of the grouping is the size of one digit group, counted from the decimal point to
    // the left.
    EXPECT_STREQ("\3\3", lc->grouping);
    EXPECT_STREQ("EUR ", lc->int_curr_symbol);
    EXPECT_STREQ("\xE2\x82\xAC", lc->currency_symbol);
    EXPECT_STREQ("-", lc->negative_sign);
    EXPECT_EQ(2, lc->frac_digits);
    // A 0 means that the currency symbol follows the amount.
    EXPECT_EQ(0, lc->p_cs_precedes);
    EXPECT_EQ(lc, Zu_GetLocaleConv());
    // The thread's own runtime formatting follows the numeric category.
    char text[16];
    // This checks the C runtime itself and not just the record: printf in this thread must use the
    // comma too.
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    EXPECT_STREQ("1,5", text);
}

TEST(LocaleSwitch, CodesCompareWithCase)
{
    REQUIRE_LOCALE("de_DE");
    zu_setlocale(ZU_LC_NUMERIC, "de_DE");
    // A null code switches to the user default and returns its code, which depends on the machine.
    // It is therefore fetched here and not written out.
    Zu_XString userCode = zu_setlocale(ZU_LC_NUMERIC, nullptr);
    // "DE_de" differs from a known code in case only, yet it is treated as unknown: the user
    // default is chosen and the conventions go back to the defaults.
    EXPECT_EQ(Text(userCode), Text(zu_setlocale(ZU_LC_NUMERIC, "DE_de")));
    const lconv* lc = zu_localeconv();
    EXPECT_STREQ(".", lc->decimal_point);  // the default conventions
    EXPECT_STREQ("", lc->thousands_sep);
    EXPECT_STREQ("", lc->negative_sign);
    // CHAR_MAX is how the C standard marks a numeric convention as not available.
    EXPECT_EQ(CHAR_MAX, lc->frac_digits);
    // Neither is "9x_XX" a code, nor an empty text.
    EXPECT_EQ(Text(userCode), Text(zu_setlocale(ZU_LC_NUMERIC, "9x_XX")));
}

TEST(LocaleSwitch, OtherCategoriesAndDefaultsKeepConventions)
{
    REQUIRE_LOCALE("de_DE");
    REQUIRE_LOCALE("ko_KR");
    zu_setlocale(ZU_LC_NUMERIC, "de_DE");
    // The time category really changes, as the returned code shows, but the German comma in the
    // record stays.
    EXPECT_EQ("ko_KR", Text(zu_setlocale(ZU_LC_TIME, "ko_KR")));
    EXPECT_STREQ(",", zu_localeconv()->decimal_point);
    // Null and empty codes switch the monetary category to the user default without touching the
    // record; only a code passed by name refills it.
    zu_setlocale(ZU_LC_MONETARY, nullptr);
    zu_setlocale(ZU_LC_MONETARY, "");
    EXPECT_STREQ(",", zu_localeconv()->decimal_point);
    // The monetary category refills the record too.
    EXPECT_EQ("ko_KR", Text(zu_setlocale(ZU_LC_MONETARY, "ko_KR")));
    EXPECT_STREQ("KRW ", zu_localeconv()->int_curr_symbol);
    // The won is written without decimals, so 0 here cannot be left over from the German record,
    // which has 2.
    EXPECT_EQ(0, zu_localeconv()->frac_digits);
}

TEST(LocaleSwitch, BadCategoryChangesNothing)
{
    REQUIRE_LOCALE("de_DE");
    zu_setlocale(ZU_LC_NUMERIC, "de_DE");
    // Categories 6 and -1 lie outside the valid range. The empty result reports that, and the
    // German conventions remain.
    EXPECT_EQ("", Text(zu_setlocale(6, "en_US")));
    EXPECT_EQ("", Text(zu_setlocale(-1, "en_US")));
    EXPECT_STREQ(",", zu_localeconv()->decimal_point);
}

TEST(LocaleSwitch, SharedWindowsNamesReportTheFirstCode)
{
    REQUIRE_LOCALE("he_IL");
    REQUIRE_LOCALE("nb_NO");
    // The result is found by mapping the Windows locale name back to a code. Two codes share that
    // name, so the first row in code order wins: "he_IL" comes before "iw_IL", and "nb_NO" before
    // "no_NO".
    EXPECT_EQ("he_IL", Text(zu_setlocale(ZU_LC_NUMERIC, "iw_IL")));
    EXPECT_EQ("nb_NO", Text(zu_setlocale(ZU_LC_NUMERIC, "no_NO")));
    EXPECT_STREQ(",", zu_localeconv()->decimal_point);  // no_NO's own conventions
}

TEST(LocaleSwitch, AllCategoriesAgreeOrReportNothing)
{
    REQUIRE_LOCALE("de_DE");
    REQUIRE_LOCALE("ko_KR");
    EXPECT_EQ("ko_KR", Text(zu_setlocale(ZU_LC_ALL, "ko_KR")));
    EXPECT_EQ("de_DE", Text(zu_setlocale(ZU_LC_COLLATE, "de_DE")));
    // Mixed categories have no single code.
    ScopedEnv lang("LC_ALL", "");
    // An empty LC_ALL counts as unset, so LC_COLLATE decides the collation and LANG the categories
    // that have no variable of their own.
    ScopedEnv collate("LC_COLLATE", "de_DE.UTF-8");
    ScopedEnv other("LANG", "ko_KR.UTF-8");
    // The collation is German and the time Korean, so the query for all categories returns an
    // empty text, while each single category still reports its own code.
    EXPECT_EQ("", Text(zu_setlocale(ZU_LC_ALL, nullptr)));
    EXPECT_EQ("de_DE", Text(zu_setlocale(ZU_LC_COLLATE, nullptr)));
    EXPECT_EQ("ko_KR", Text(zu_setlocale(ZU_LC_TIME, nullptr)));
}

TEST(LocaleSwitch, UserDefaultComesFromTheEnvironment)
{
    REQUIRE_LOCALE("de_DE");
    REQUIRE_LOCALE("fr_FR");
    ScopedEnv all("LC_ALL", "de_DE.UTF-8");
    EXPECT_EQ("de_DE", Text(zu_setlocale(ZU_LC_NUMERIC, nullptr)));
    // The user default's code, with the category left in the new locale.
    EXPECT_EQ("de_DE", Text(Zu_SetLocaleConv(ZU_LC_NUMERIC, "fr_FR")));
    EXPECT_STREQ(",", zu_localeconv()->decimal_point);
    // These bytes are the UTF-8 form of U+202F, the narrow no-break space.
    EXPECT_STREQ("\xE2\x80\xAF", zu_localeconv()->thousands_sep);
    // A default the system lacks falls back to the portable locale, which has no row.
    ScopedEnv missing("LC_ALL", "xx_YY.UTF-8");
    EXPECT_EQ("", Text(zu_setlocale(ZU_LC_NUMERIC, nullptr)));
}

TEST(LocaleSwitch, FirstConventionsComeFromTheUserDefault)
{
    REQUIRE_LOCALE("de_DE");
    ScopedEnv all("LC_ALL", "de_DE.UTF-8");
    // A new thread has no record yet: it is built from the user default's row.
    std::string decimalPoint;
    // The text is copied inside the thread because the record belongs to that thread. Joining at
    // once keeps the captured reference valid and makes the result ready to read.
    std::thread([&decimalPoint] { decimalPoint = zu_localeconv()->decimal_point; }).join();
    EXPECT_EQ(",", decimalPoint);
}

TEST(LocaleSwitch, ThreadsDoNotShareTheLocale)
{
    REQUIRE_LOCALE("de_DE");
    REQUIRE_LOCALE("en_US");
    zu_setlocale(ZU_LC_NUMERIC, "de_DE");
    std::string other;
    // The other thread switches to English while this one stays German. A shared locale or record
    // would make one of the two checks below fail.
    std::thread([&other] {
        zu_setlocale(ZU_LC_NUMERIC, "en_US");
        other = zu_localeconv()->decimal_point;
    }).join();
    EXPECT_EQ(".", other);
    EXPECT_STREQ(",", zu_localeconv()->decimal_point);
}

struct NameCase {
    const char* name;
    const char* code;
};

TEST(LocaleNames, MapBackToCodes)
{
    // The code page suffix is optional and case is ignored. A combined text that lists several
    // categories has no single code, and neither do "C", empty or null.
    const NameCase cases[] = {
        {"Zulu_South Africa", "zu_ZA"},
        {"English_United States.1252", "en_US"},
        {"english_united states", "en_US"},
        {"Hebrew_Israel.1255", "he_IL"},
        {"Norwegian_Norway.1252", "nb_NO"},
        {"Welsh_United Kingdom", "cy_GB"},
        {"Turkish_Cyprus", "tr_CY"},
        {"LC_COLLATE=German_Germany.1252;LC_CTYPE=C", ""},
        {"C", ""},
        {"", ""},
        {nullptr, ""},
    };
    for (const NameCase& c : cases)
        EXPECT_STREQ(c.code, ZuLocaleCodeOfName(c.name)) << (c.name ? c.name : "(null)");
}

TEST(LocaleNames, EveryRowNamesItself)
{
    // The exact count makes an added or lost row show up here. It also fixes 187 as the first
    // index past the end, used below.
    ASSERT_EQ(187, ZuLocaleRowCount());
    for (int i = 0; i < ZuLocaleRowCount(); ++i) {
        const char* code = ZuLocaleRowCode(i);
        if (i > 0) {
            // Strictly ascending order also rules out duplicate codes.
            EXPECT_LT(std::strcmp(ZuLocaleRowCode(i - 1), code), 0) << code;  // code order
        }
        // Only the second of two rows sharing a Windows name reports the first's code.
        const char* back = ZuLocaleCodeOfName(ZuLocaleRowName(i));
        // These two rows share their Windows name with an earlier row, so the way back leads to
        // that row's code instead.
        if (std::strcmp(code, "iw_IL") == 0 || std::strcmp(code, "no_NO") == 0)
            EXPECT_STRNE(code, back);
        else
            EXPECT_STREQ(code, back);
    }
    // Indexes beyond either end give null and do not reach into the table.
    EXPECT_EQ(nullptr, ZuLocaleRowCode(187));
    EXPECT_EQ(nullptr, ZuLocaleRowName(-1));
}

// Every row whose system locale is installed switches to itself.
TEST(LocaleNames, InstalledRowsSwitchToThemselves)
{
    // Without this check a system with no installed locales would skip every row in the loop and
    // pass with nothing tested.
    REQUIRE_LOCALE("en_US");
    for (int i = 0; i < ZuLocaleRowCount(); ++i) {
        const char* code = ZuLocaleRowCode(i);
        // The two rows with a shared name report another row's code, so the comparison below could
        // not hold for them.
        if (std::strcmp(code, "iw_IL") == 0 || std::strcmp(code, "no_NO") == 0 || !HasLocale(code))
            continue;
        EXPECT_EQ(code, Text(zu_setlocale(ZU_LC_NUMERIC, code)));
        EXPECT_NE(nullptr, zu_localeconv()->decimal_point);
    }
}

struct LocaleCode {
    const char* name;
    int value;
};

// The host's table, in the order of construction.
const LocaleCode kLocaleCodes[] = {
    {"af_ZA", 1078}, {"ar_BH", 15361}, {"ar_DZ", 5121}, {"ar_EG", 3073}, {"ar_IQ", 2049},
    {"ar_JO", 11265}, {"ar_KW", 13313}, {"ar_LB", 12289}, {"ar_LY", 4097}, {"ar_MA", 6145},
    {"ar_OM", 8193}, {"ar_QA", 16385}, {"ar_SA", 1025}, {"ar_SY", 10241}, {"ar_TN", 7169},
    {"ar_YE", 9217}, {"be_BY", 1059}, {"bg_BG", 1026}, {"ca_ES", 1027}, {"cs_CZ", 1029},
    {"da_DK", 1030}, {"de_AT", 3079}, {"de_CH", 2055}, {"de_DE", 1031}, {"de_LI", 5127},
    {"de_LU", 4103}, {"el_GR", 1032}, {"en_AU", 3081}, {"en_BZ", 10249}, {"en_CA", 4105},
    {"en_GB", 2057}, {"en_IE", 6153}, {"en_JM", 8201}, {"en_NZ", 5129}, {"en_PH", 13321},
    {"en_TT", 11273}, {"en_US", 1033}, {"en_ZA", 7177}, {"en_ZW", 12297}, {"es_AR", 11274},
    {"es_BO", 16394}, {"es_CL", 13322}, {"es_CO", 9226}, {"es_CR", 5130}, {"es_DO", 7178},
    {"es_EC", 12298}, {"es_ES", 3082}, {"es_GT", 4106}, {"es_HN", 18442}, {"es_MX", 2058},
    {"es_NI", 19466}, {"es_PA", 6154}, {"es_PE", 10250}, {"es_PR", 20490}, {"es_PY", 15370},
    {"es_SV", 17418}, {"es_UY", 14346}, {"et_EE", 1061}, {"eu_ES", 1069}, {"fi_FI", 1035},
    {"fo_FO", 1080}, {"fr_BE", 2060}, {"fr_CA", 3084}, {"fr_CH", 4108}, {"fr_FR", 1036},
    {"fr_LU", 5132}, {"gl_ES", 1110}, {"he_IL", 1037}, {"hr_BA", 4122}, {"hu_HU", 1038},
    {"id_ID", 1057}, {"is_IS", 1039}, {"it_IT", 1040}, {"it_CH", 2064}, {"ja_JP", 1041},
    {"ko_KR", 1042}, {"ky_KG", 1088}, {"lt_LT", 1063}, {"lv_LV", 1062}, {"ms_BN", 1086},
    {"nb_NO", 1044}, {"nl_BE", 2067}, {"nl_NL", 1043}, {"nn_NO", 1044}, {"pl_PL", 1045},
    {"pt_BR", 1046}, {"pt_PT", 2070}, {"rm_CH", 1047}, {"ro_RO", 1048}, {"ru_RU", 1049},
    {"sk_SK", 1051}, {"sl_SI", 1060}, {"sv_FI", 2077}, {"sv_SE", 1053}, {"sw_KE", 1089},
    {"th_TH", 1054}, {"tt_RU", 1092}, {"uk_UA", 1058}, {"zh_CN", 2052}, {"zh_HK", 3076},
    {"zh_SG", 4100}, {"zh_TW ", 1028},
};
// Adding or dropping a row stops the build. The order matters as well: nb_NO and nn_NO share 1044,
// and the reverse lookup returns the one listed first.
static_assert(sizeof kLocaleCodes / sizeof kLocaleCodes[0] == 102, "102 names");

TEST(LocaleCodeTable, MapsEveryNameWithCaseIgnored)
{
    for (const LocaleCode& c : kLocaleCodes) {
        // No entry has the value -1, so a missing name cannot pass for a match.
        EXPECT_EQ(c.value, g_Enum_LocaleCode.ConvToValue(c.name, -1)) << c.name;
        std::string upper = c.name;
        // The cast to unsigned char is required, since toupper is undefined for negative values
        // other than EOF.
        for (char& ch : upper)
            ch = char(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(c.value, g_Enum_LocaleCode.ConvToValue(upper.c_str(), -1)) << upper;
    }
}

TEST(LocaleCodeTable, NamesAsListed)
{
    // Case is ignored but the blank is not, so the name is found only when the blank is given, as
    // in the next line.
    EXPECT_EQ(-1, g_Enum_LocaleCode.ConvToValue("ZH_TW", -1));  // the entry ends with a blank
    EXPECT_EQ(1028, g_Enum_LocaleCode.ConvToValue("zh_tw ", -1));
    EXPECT_EQ(-1, g_Enum_LocaleCode.ConvToValue("cy_GB", -1));
    EXPECT_STREQ("nb_NO", g_Enum_LocaleCode.ConvToName(1044));  // listed before nn_NO
    EXPECT_STREQ("ms_BN", g_Enum_LocaleCode.ConvToName(1086));
    EXPECT_STREQ("it_CH", g_Enum_LocaleCode.ConvToName(2064));
    EXPECT_STREQ("zh_TW ", g_Enum_LocaleCode.ConvToName(1028));
    // No entry has the value 0, so the shared null string itself is returned, as the address
    // comparison shows.
    EXPECT_EQ(&Zu_XString::_ZuNullString, &g_Enum_LocaleCode.ConvToName(0));
}

}  // namespace
