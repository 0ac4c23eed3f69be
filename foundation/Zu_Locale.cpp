// Zu_Locale: the locale table (code, Windows name), zu_setlocale over the per-thread system
// locale, the per-thread conventions record, and g_Enum_LocaleCode.
#include "foundation/Zu_Locale.h"

#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>

namespace {

// Maps locale codes to Windows names and system locales, and keeps for each thread the name every
// category reports and one lconv record. zu_setlocale finds a row, sets the thread's system
// locale, records the name and, for the monetary and numeric categories, refills the lconv from
// the row's conventions. Those are read from the system on first use into a process-wide cache,
// written under a lock once per row. zu_localeconv hands out the thread's record, building it from
// the user's default locale if nothing has filled it yet. The record's pointers lead into that
// cache or the static default.
struct LocaleRow {
    const char* code;
    const char* windowsName;  // the name the category reports while the row is in force
    const char* copyFrom;     // row whose conventions stand in when the system lacks this one
    const char* systemName;   // system locale when it is not the code itself
};

// In code order (byte-wise), so that a code is found by binary search and, among rows sharing a
// Windows name, the first in code order names it ("Hebrew_Israel" -> he_IL).
const LocaleRow s_rows[] = {
    {"aa_DJ", "Afar_Djibouti", nullptr, nullptr},
    {"aa_ER", "Afar_Eritrea", nullptr, nullptr},
    {"aa_ET", "Afar_Ethiopia", nullptr, nullptr},
    {"af_ZA", "Afrikaans_South Africa", nullptr, nullptr},
    {"ar_AE", "Arabic_United Arab Emirates", nullptr, nullptr},
    {"ar_BH", "Arabic_Bahrain", nullptr, nullptr},
    {"ar_DZ", "Arabic_Algeria", nullptr, nullptr},
    {"ar_EG", "Arabic_Egypt", nullptr, nullptr},
    {"ar_IN", "Arabic_India", nullptr, nullptr},
    {"ar_IQ", "Arabic_Iraq", nullptr, nullptr},
    {"ar_JO", "Arabic_Jordan", nullptr, nullptr},
    {"ar_KW", "Arabic_Kuwait", nullptr, nullptr},
    {"ar_LB", "Arabic_Lebanon", nullptr, nullptr},
    {"ar_LY", "Arabic_Latvia", nullptr, nullptr},
    {"ar_MA", "Arabic_Morocco", nullptr, nullptr},
    {"ar_OM", "Arabic_Oman", nullptr, nullptr},
    {"ar_QA", "Arabic_Qatar", nullptr, nullptr},
    {"ar_SA", "Arabic_Saudi Arabia", nullptr, nullptr},
    {"ar_SD", "Arabic_Sudan", nullptr, nullptr},
    {"ar_SY", "Arabic_Syria", nullptr, nullptr},
    {"ar_TN", "Arabic_Tunisia", nullptr, nullptr},
    {"ar_YE", "Arabic_Yemen", nullptr, nullptr},
    {"as_IN", "Assamese_India", nullptr, nullptr},
    {"az_AZ", "Azeri_Azerbaijan", nullptr, nullptr},
    {"be_BY", "Belarusian_Belarus", nullptr, nullptr},
    {"bg_BG", "Bulgarian_Bulgaria", nullptr, nullptr},
    {"bn_BD", "Bengali_Bangladesh", nullptr, nullptr},
    {"bn_IN", "Bengali_India", nullptr, nullptr},
    {"br_FR", "Breton_France", nullptr, nullptr},
    {"bs_BA", "Bosnian_Bosnia and Herzegovina", nullptr, nullptr},
    {"ca_AD", "Catalan_Andorra", nullptr, nullptr},
    {"ca_ES", "Catalan_Spain", "ca_AD", nullptr},
    {"ca_FR", "Catalan_France", "ca_ES", nullptr},
    {"ca_IT", "Catalan_Italy", "ca_ES", nullptr},
    {"cs_CZ", "Czech_Czech", nullptr, nullptr},
    {"cy_GB", "Welsh_United Kingdom", nullptr, nullptr},
    {"da_DK", "Danish_Denmark", nullptr, nullptr},
    {"de_AT", "German_Austria", nullptr, nullptr},
    {"de_BE", "German_Belgium", nullptr, nullptr},
    {"de_CH", "German_Switzerland", nullptr, nullptr},
    {"de_DE", "German_Germany", nullptr, nullptr},
    {"de_LU", "German_Luxembourg", nullptr, nullptr},
    {"dz_BT", "Dzongkha_Bhutan", nullptr, nullptr},
    {"el_CY", "Greek_Cyprus", nullptr, nullptr},
    {"el_GR", "Greek_Greece", nullptr, nullptr},
    {"en_AU", "English_Australia", nullptr, nullptr},
    {"en_BW", "English_Botswana", nullptr, nullptr},
    {"en_CA", "English_Canada", nullptr, nullptr},
    {"en_DK", "English_Denmark", nullptr, nullptr},
    {"en_GB", "English_United Kingdom", "cy_GB", nullptr},
    {"en_HK", "English_Hong Kong", nullptr, nullptr},
    {"en_IE", "English_Ireland", nullptr, nullptr},
    {"en_IN", "English_India", nullptr, nullptr},
    {"en_NZ", "English_New Zealand", nullptr, nullptr},
    {"en_PH", "English_Philippines", nullptr, nullptr},
    {"en_SG", "English_Singapore", nullptr, nullptr},
    {"en_US", "English_United States", nullptr, nullptr},
    {"en_ZA", "English_South Africa", "af_ZA", nullptr},
    {"en_ZW", "English_Zimbabwe", nullptr, nullptr},
    {"es_AR", "Spanish_Argentina", nullptr, nullptr},
    {"es_BO", "Spanish_Bolivia", nullptr, nullptr},
    {"es_CL", "Spanish_Chile", nullptr, nullptr},
    {"es_CO", "Spanish_Colombia", nullptr, nullptr},
    {"es_CR", "Spanish_Costa Rica", nullptr, nullptr},
    {"es_DO", "Spanish_Dominican Republic", nullptr, nullptr},
    {"es_EC", "Spanish_Ecuador", nullptr, nullptr},
    {"es_ES", "Spanish_Spain", nullptr, nullptr},
    {"es_GT", "Spanish_Guatemala", nullptr, nullptr},
    {"es_HN", "Spanish_Honduras", nullptr, nullptr},
    {"es_MX", "Spanish_Mexico", nullptr, nullptr},
    {"es_NI", "Spanish_Nicaragua", nullptr, nullptr},
    {"es_PA", "Spanish_Panama", nullptr, nullptr},
    {"es_PE", "Spanish_Peru", nullptr, nullptr},
    {"es_PR", "Spanish_Puerto Rico", nullptr, nullptr},
    {"es_PY", "Spanish_Paraguay", nullptr, nullptr},
    {"es_SV", "Spanish_El Salvador", nullptr, nullptr},
    {"es_US", "Spanish_United States", nullptr, nullptr},
    {"es_UY", "Spanish_Uruguay", nullptr, nullptr},
    {"es_VE", "Spanish_Venezuela", nullptr, nullptr},
    {"et_EE", "Estonian_Estonia", nullptr, nullptr},
    {"eu_ES", "Basque_Spain", nullptr, nullptr},
    {"fa_IR", "Farsi_Iran", nullptr, nullptr},
    {"fi_FI", "Finnish_Finland", nullptr, nullptr},
    {"fo_FO", "Faroese_Faroe Islands", "da_DK", nullptr},
    {"fr_BE", "French_Belgium", nullptr, nullptr},
    {"fr_CA", "French_Canada", nullptr, nullptr},
    {"fr_CH", "French_Switzerland", nullptr, nullptr},
    {"fr_FR", "French_France", "br_FR", nullptr},
    {"fr_LU", "French_Luxembourg", nullptr, nullptr},
    {"fy_NL", "Western Frisian_Netherlands", nullptr, nullptr},
    {"ga_IE", "Irish_Ireland", nullptr, nullptr},
    {"gd_GB", "Gaelic_United Kingdom", "en_GB", nullptr},
    {"gl_ES", "Galician_Spain", nullptr, nullptr},
    {"gu_IN", "Gujarati_India", nullptr, nullptr},
    {"gv_GB", "Manx_United Kingdom", nullptr, nullptr},
    {"he_IL", "Hebrew_Israel", nullptr, nullptr},
    {"hi_IN", "Hindi_India", nullptr, nullptr},
    {"hr_HR", "Croatian_Croatia", nullptr, nullptr},
    {"hu_HU", "Hungarian_Hungary", nullptr, nullptr},
    {"hy_AM", "Armenian_Armenia", nullptr, nullptr},
    {"id_ID", "Indonesian_Indonesia", nullptr, nullptr},
    {"is_IS", "Icelandic_Iceland", nullptr, nullptr},
    {"it_CH", "Italian_Switzerland", nullptr, nullptr},
    {"it_IT", "Italian_Italy", nullptr, nullptr},
    {"iw_IL", "Hebrew_Israel", nullptr, "he_IL"},
    {"ja_JP", "Japanese_Japan", nullptr, nullptr},
    {"ka_GE", "Georgian_Georgia", nullptr, nullptr},
    {"kk_KZ", "Kazak_Kazakhstan", nullptr, nullptr},
    {"kl_GL", "Kalaallisut_Greenland", "da_DK", nullptr},
    {"km_KH", "Central Khmer_Cambodia", nullptr, nullptr},
    {"kn_IN", "Kannada_India", nullptr, nullptr},
    {"ko_KR", "Korean_Korea", nullptr, nullptr},
    {"ku_TR", "Kurdish_Turkey", nullptr, nullptr},
    {"kw_GB", "Cornish_United Kingdom", nullptr, nullptr},
    {"ky_KG", "Kyrgyz_Kyrgyzstan", nullptr, nullptr},
    {"lg_UG", "Ganda_Uganda", nullptr, nullptr},
    {"lo_LA", "Lao_Laos", nullptr, nullptr},
    {"lt_LT", "Lithuanian_Lithuania", nullptr, nullptr},
    {"lv_LV", "Latvian_Latvia", nullptr, nullptr},
    {"mg_MG", "Malagasy_Madagascar", nullptr, nullptr},
    {"mi_NZ", "Maori_New Zealand", "en_NZ", nullptr},
    {"mk_MK", "Macedonian_Macedonia", nullptr, nullptr},
    {"ml_IN", "Malayalam_India", nullptr, nullptr},
    {"mn_MN", "Mongolian_Mongolia", nullptr, nullptr},
    {"mr_IN", "Marathi_India", nullptr, nullptr},
    {"ms_MY", "Malay_Malaysia", nullptr, nullptr},
    {"mt_MT", "Maltese_Malta", nullptr, nullptr},
    {"nb_NO", "Norwegian_Norway", nullptr, nullptr},
    {"ne_NP", "Nepali_Nepal", nullptr, nullptr},
    {"nl_BE", "Dutch_Belgium", "fr_BE", nullptr},
    {"nl_NL", "Dutch_Netherlands", "fy_NL", nullptr},
    {"nn_NO", "Norwegian, Nynorsk_Norway", nullptr, nullptr},
    {"no_NO", "Norwegian_Norway", "nb_NO", "nb_NO"},
    {"nr_ZA", "South Ndebele_South Africa", "af_ZA", nullptr},
    {"oc_FR", "Occitan_France", "br_FR", nullptr},
    {"om_ET", "Oromo_Ethiopia", "aa_ET", nullptr},
    {"om_KE", "Oromo_Kenya", nullptr, nullptr},
    {"or_IN", "Oriya_India", nullptr, nullptr},
    {"pa_IN", "Punjabi_India", nullptr, nullptr},
    {"pa_PK", "Punjabi_Pakistan", nullptr, nullptr},
    {"pl_PL", "Polish_Poland", nullptr, nullptr},
    {"pt_BR", "Portuguese_Brazil", nullptr, nullptr},
    {"pt_PT", "Portuguese_Portugal", nullptr, nullptr},
    {"ro_RO", "Romanian_Romania", nullptr, nullptr},
    {"ru_RU", "Russian_Russia", nullptr, nullptr},
    {"ru_UA", "Russian_Ukraine", nullptr, nullptr},
    {"rw_RW", "Kinyarwanda_Rwanda", nullptr, nullptr},
    {"se_NO", "Northern Sami_Norway", nullptr, nullptr},
    {"si_LK", "Sinhala_Sri Lanka", nullptr, nullptr},
    {"sk_SK", "Slovak_Slovak", nullptr, nullptr},
    {"sl_SI", "Slovenian_Slovenia", nullptr, nullptr},
    {"so_DJ", "Somali_Djibouti", "aa_DJ", nullptr},
    {"so_ET", "Somali_Ethiopia", "aa_ET", nullptr},
    {"so_KE", "Somali_Kenya", "om_ET", nullptr},
    {"so_SO", "Somali_Somalia", nullptr, nullptr},
    {"sq_AL", "Albanian_Albania", nullptr, nullptr},
    {"sr_ME", "Serbian_Montenegro", nullptr, nullptr},
    {"sr_RS", "Serbian_Serbia", nullptr, nullptr},
    {"ss_ZA", "Swati_South Africa", "af_ZA", nullptr},
    {"st_ZA", "Southern Sotho_South Africa", "af_ZA", nullptr},
    {"sv_FI", "Swedish_Finland", "fi_FI", nullptr},
    {"sv_SE", "Swedish_Sweden", nullptr, nullptr},
    {"ta_IN", "Tamil_India", nullptr, nullptr},
    {"te_IN", "Telugu_India", nullptr, nullptr},
    {"tg_TJ", "Tajik_Tajikistan", nullptr, nullptr},
    {"th_TH", "Thai_Thailand", nullptr, nullptr},
    {"ti_ER", "Tigrinya_Eritrea", "aa_ER", nullptr},
    {"ti_ET", "Tigrinya_Ethiopia", "aa_ET", nullptr},
    {"tl_PH", "Tagalog_Philippines", nullptr, nullptr},
    {"tn_ZA", "Tswana_South Africa", "af_ZA", nullptr},
    {"tr_CY", "Turkish_Cyprus", "ku_TR", nullptr},
    {"tr_TR", "Turkish_Turkey", "ku_TR", nullptr},
    {"ts_ZA", "Tsonga_South Africa", "af_ZA", nullptr},
    {"tt_RU", "Tatar_Russia", nullptr, nullptr},
    {"uk_UA", "Ukrainian_Ukraine", nullptr, nullptr},
    {"ur_PK", "Urdu_Pakistan", nullptr, nullptr},
    {"uz_UZ", "Uzbek_Uzbekistan", nullptr, nullptr},
    {"ve_ZA", "Venda_South Africa", "af_ZA", nullptr},
    {"vi_VN", "Vietnamese_Viet Nam", nullptr, nullptr},
    {"wa_BE", "Walloon_Belgium", "fr_BE", nullptr},
    {"xh_ZA", "Xhosa_South Africa", "af_ZA", nullptr},
    {"yi_US", "Yiddish_United States", nullptr, nullptr},
    {"zh_CN", "Chinese_China", nullptr, nullptr},
    {"zh_HK", "Chinese_Hong Kong", nullptr, nullptr},
    {"zh_SG", "Chinese_Singapore", nullptr, nullptr},
    {"zh_TW", "Chinese_Taiwan", nullptr, nullptr},
    {"zu_ZA", "Zulu_South Africa", "af_ZA", nullptr},
};
constexpr int kRowCount = int(sizeof s_rows / sizeof s_rows[0]);
// Catches a changed number of rows, not a wrong order: a new row must go to its place in strcmp
// order, or FindRow may miss it or its neighbours.
static_assert(kRowCount == 187, "one row per locale code");

// Binary search by strcmp, at most 8 comparisons for 187 rows. The match is exact and
// case-sensitive, so "de_de" or "de_DE.UTF-8" finds nothing and a suffix must be cut off first.
// Null, empty text and a first byte that is no ASCII letter give null without a search.
const LocaleRow* FindRow(const char* code)
{
    if (!code || !((code[0] >= 'a' && code[0] <= 'z') || (code[0] >= 'A' && code[0] <= 'Z')))
        return nullptr;
    int lo = 0, hi = kRowCount - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = std::strcmp(code, s_rows[mid].code);
        if (c == 0)
            return &s_rows[mid];
        if (c < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return nullptr;
}

// ---- conventions of the rows, read from the system's locale data on first use ----

const _ZU_LOCALE_FORMAT s_defaultFormat = {
    ".", "", "", "", "", "", "", "", "", "",
    CHAR_MAX, CHAR_MAX, CHAR_MAX, CHAR_MAX, CHAR_MAX, CHAR_MAX, CHAR_MAX, CHAR_MAX};

// An entry is written once, under s_formatLock, before its state becomes 1, and is not changed
// afterwards. Readers therefore need no lock, and lconv records may keep pointers taken from it
// for the life of the process.
_ZU_LOCALE_FORMAT s_formats[kRowCount];
// 0 not read yet; 1 s_formats holds the row's conventions; 2 the system has none.
std::atomic<uint8_t> s_formatState[kRowCount];
std::mutex s_formatLock;

// Gives the row's own conventions or those of the first row along copyFrom that the system has:
// ca_FR falls to ca_ES, and that to ca_AD. Null means that none was found, and FillConvInto then
// uses the default. The table's longest chain has three rows, depth 0 to 2; the limit ends the
// recursion if an edit makes a loop.
const _ZU_LOCALE_FORMAT* RowFormat(const LocaleRow* row, int depth = 0)
{
    if (!row || depth > 4)
        return nullptr;
    int i = int(row - s_rows);
    // Acquire pairs with the release store below: a thread that sees 1 also sees the finished
    // s_formats entry.
    uint8_t state = s_formatState[i].load(std::memory_order_acquire);
    if (state == 0) {
        std::lock_guard<std::mutex> hold(s_formatLock);
        // Read again under the lock, because another thread may have filled the entry while this
        // one waited; the mutex gives the ordering, so relaxed is enough.
        state = s_formatState[i].load(std::memory_order_relaxed);
        if (state == 0) {
            const char* name = row->systemName ? row->systemName : row->code;
            // A missing locale is remembered as 2, so the system is asked only once for each row.
            state = ZuOsReadLocaleFormat(name, &s_formats[i]) ? 1 : 2;
            s_formatState[i].store(state, std::memory_order_release);
        }
    }
    if (state == 1)
        return &s_formats[i];
    // The lock's scope has ended before this recursion; otherwise the next level could lock a
    // std::mutex that this thread already owns.
    return row->copyFrom ? RowFormat(FindRow(row->copyFrom), depth + 1) : nullptr;
}

// ---- the calling thread's locale state ----

constexpr int kNameSize = 72;

// Each thread starts with its categories at "C" and no lconv made. names is indexed by category;
// slot 0, for all categories together, stays empty because CategoryName derives that answer from
// the others.
struct ThreadState {
    // Name each category (1 to 5) reports: a row's Windows name or the system's own name.
    char names[ZU_LC_MAX + 1][kNameSize] = {"", "C", "C", "C", "C", "C"};
    bool convMade = false;
    // Holds borrowed pointers only, so nothing in it needs freeing when the thread ends.
    lconv conv = {};
};
thread_local ThreadState t_state;

void CopyName(char* dst, const char* src)
{
    size_t len = std::strlen(src);
    if (len >= size_t(kNameSize))
        len = kNameSize - 1;
    std::memcpy(dst, src, len);
    dst[len] = 0;
}

void SetName(int category, const char* name)
{
    int first = category == ZU_LC_ALL ? 1 : category;
    int last = category == ZU_LC_ALL ? ZU_LC_MAX : category;
    for (int c = first; c <= last; ++c)
        CopyName(t_state.names[c], name);
}

// The name is recorded only after the system has taken the locale, so a refusal leaves the
// reported names as they were. row must not be null. For iw_IL the system is asked for he_IL, the
// row's systemName.
bool ApplyRow(int category, const LocaleRow* row)
{
    if (!ZuOsSetThreadLocale(category, row->systemName ? row->systemName : row->code))
        return false;
    SetName(category, row->windowsName);
    return true;
}

// The user's default, as the environment names it per category; "C" when the system lacks it.
void ApplyUserDefault(int category)
{
    // An empty name makes the system take the locale from the environment. If even "C" is refused
    // afterwards, the recorded names stay unchanged.
    if (!ZuOsSetThreadLocale(category, "")) {
        if (ZuOsSetThreadLocale(category, "C"))
            SetName(category, "C");
        return;
    }
    int first = category == ZU_LC_ALL ? 1 : category;
    int last = category == ZU_LC_ALL ? ZU_LC_MAX : category;
    // Asked per category even for ZU_LC_ALL, because the environment can name different locales,
    // for example LC_NUMERIC apart from LC_TIME.
    for (int c = first; c <= last; ++c) {
        char name[kNameSize];
        ZuOsUserLocaleName(c, name, kNameSize);
        // "de_DE.UTF-8" and "de_DE@euro" report as the row of de_DE.
        char code[kNameSize];
        // "de_DE.UTF-8" gives len 5 and code "de_DE", whose row reports "German_Germany". A name
        // without '.' or '@' is copied whole; code is as large as name, so the terminator still
        // fits.
        size_t len = std::strcspn(name, ".@");
        std::memcpy(code, name, len);
        code[len] = 0;
        const LocaleRow* row = FindRow(code);
        // A name without a row, such as "C.UTF-8", is reported as the system spells it, suffix
        // included.
        CopyName(t_state.names[c], row ? row->windowsName : name);
    }
}

// The pointers are shared, not copied. lconv declares them as plain char*, hence the const_cast,
// but writing through them would alter the cache for all threads or hit the constant default. A
// null f gives "." as decimal point, empty texts and CHAR_MAX, which in an lconv means
// unspecified.
void FillConvInto(lconv& c, const _ZU_LOCALE_FORMAT* f)
{
    if (!f)
        f = &s_defaultFormat;
    c.decimal_point = const_cast<char*>(f->decimal_point);
    c.thousands_sep = const_cast<char*>(f->thousands_sep);
    c.grouping = const_cast<char*>(f->grouping);
    c.int_curr_symbol = const_cast<char*>(f->int_curr_symbol);
    c.currency_symbol = const_cast<char*>(f->currency_symbol);
    c.mon_decimal_point = const_cast<char*>(f->mon_decimal_point);
    c.mon_thousands_sep = const_cast<char*>(f->mon_thousands_sep);
    c.mon_grouping = const_cast<char*>(f->mon_grouping);
    c.positive_sign = const_cast<char*>(f->positive_sign);
    c.negative_sign = const_cast<char*>(f->negative_sign);
    c.int_frac_digits = char(f->int_frac_digits);
    c.frac_digits = char(f->frac_digits);
    c.p_cs_precedes = char(f->p_cs_precedes);
    c.p_sep_by_space = char(f->p_sep_by_space);
    c.n_cs_precedes = char(f->n_cs_precedes);
    c.n_sep_by_space = char(f->n_sep_by_space);
    c.p_sign_posn = char(f->p_sign_posn);
    c.n_sign_posn = char(f->n_sign_posn);
#ifdef __GLIBC__
    c.int_p_cs_precedes = c.int_p_sep_by_space = c.int_n_cs_precedes = CHAR_MAX;
    c.int_n_sep_by_space = c.int_p_sign_posn = c.int_n_sign_posn = CHAR_MAX;
#endif
}

// Replaces the thread's whole record in place, so a pointer handed out earlier by zu_localeconv
// shows the new values.
void FillConv(const _ZU_LOCALE_FORMAT* f)
{
    FillConvInto(t_state.conv, f);
    t_state.convMade = true;
}

// The name category reports; category 0 has one only while all categories agree.
const char* CategoryName(int category)
{
    if (category != ZU_LC_ALL)
        return t_state.names[category];
    // Equality with slot 1 is enough to show that all agree. One difference gives "", which
    // ZuLocaleCodeOfName turns into an empty code.
    for (int c = 2; c <= ZU_LC_MAX; ++c) {
        if (std::strcmp(t_state.names[c], t_state.names[1]) != 0)
            return "";
    }
    return t_state.names[1];
}

// ASCII letters folded by hand: the runtime's tolower follows the thread's own locale.
bool AsciiNoCaseEqual(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        // Taken as unsigned bytes, so values from 128 up compare unfolded; only A to Z move, 'A'
        // 65 becoming 'a' 97.
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

}  // namespace

// Unlike the C function, a null or empty code is not a query: it applies the user's default locale
// to the thread. The result is the code of the name now reported, which can differ from the one
// asked for: "no_NO" reports "Norwegian_Norway", and the first row of that name is nb_NO. It is
// empty when the name has no row, as with "C", when the categories disagree for ZU_LC_ALL, or when
// category is out of range, which changes nothing.
Zu_XString zu_setlocale(int category, const char* code)
{
    if (category < ZU_LC_ALL || category > ZU_LC_MAX)
        return Zu_XString();
    if (!code || !code[0]) {
        ApplyUserDefault(category);
    } else {
        const LocaleRow* row = FindRow(code);
        // Two different failures meet here. An unknown code falls to the user's default; a known
        // one that the system lacks falls to en_US and then "C". en_US is in the table, so
        // ApplyRow gets no null row.
        if (!row || !ApplyRow(category, row)) {
            if (row) {
                // The system lacks it: English, else the portable locale.
                if (!ApplyRow(category, FindRow("en_US")) && ZuOsSetThreadLocale(category, "C"))
                    SetName(category, "C");
            } else
                ApplyUserDefault(category);
        }
        // row is the requested one even if en_US was set in its place, so the record can still
        // carry its conventions or those of its copyFrom row. An unknown code has no row and gives
        // the default format. Either category refills the whole record, numeric and monetary
        // fields alike; other categories, ZU_LC_ALL included, leave it alone.
        if (category == ZU_LC_MONETARY || category == ZU_LC_NUMERIC)
            FillConv(RowFormat(row));
    }
    return Zu_XString(ZuLocaleCodeOfName(CategoryName(category)));
}

// While the thread's record is unfilled, this call also changes state: it sets all categories to
// the user's default, replacing what an earlier zu_setlocale chose for a category other than these
// two, monetary and numeric. The returned record belongs to the calling thread and is overwritten
// by the next fill.
lconv* zu_localeconv()
{
    if (!t_state.convMade) {
        Zu_XString code = zu_setlocale(ZU_LC_ALL, nullptr);
        FillConv(RowFormat(FindRow(code)));
    }
    return &t_state.conv;
}

// Fills the caller's record without touching the thread's locale or the thread's own record. A
// null or unknown code gives the default format. The caller must not free the strings.
void ZuLocaleConvOf(const char* code, lconv* out)
{
    if (out)
        FillConvInto(*out, RowFormat(FindRow(code)));
}

lconv* Zu_GetLocaleConv()
{
    return zu_localeconv();
}

// The first call puts the user's default in force and yields its code; only then is the requested
// code applied. The result is therefore the user's default, not the locale active before, so
// passing it back later does not restore an earlier choice.
Zu_XString Zu_SetLocaleConv(int category, const char* code)
{
    Zu_XString userCode = zu_setlocale(category, nullptr);
    zu_setlocale(category, code);
    return userCode;
}

int ZuLocaleRowCount()
{
    return kRowCount;
}

// i runs from 0 to 186 in code order, and the same i gives the matching name in ZuLocaleRowName;
// outside that range the result is null.
const char* ZuLocaleRowCode(int i)
{
    return i >= 0 && i < kRowCount ? s_rows[i].code : nullptr;
}

const char* ZuLocaleRowName(int i)
{
    return i >= 0 && i < kRowCount ? s_rows[i].windowsName : nullptr;
}

// The part from the first '.' on is ignored: "German_Germany.1252" compares its first 14 bytes and
// gives de_DE. The scan is linear because rows are sorted by code, not by name, and its first
// match settles shared names. The result points to static text and is never null.
const char* ZuLocaleCodeOfName(const char* name)
{
    if (!name || !name[0])
        return "";
    size_t len = std::strcspn(name, ".");
    for (const LocaleRow& row : s_rows) {
        // Equal lengths are required first, so a mere prefix does not match and the comparison
        // stays inside both texts.
        if (std::strlen(row.windowsName) == len && AsciiNoCaseEqual(row.windowsName, name, len))
            return row.code;
    }
    return "";
}

// clang-format off
Zu_EnumInfo g_Enum_LocaleCode(102,
    "af_ZA", 1078, 0, "ar_BH", 15361, 0, "ar_DZ", 5121, 0, "ar_EG", 3073, 0, "ar_IQ", 2049, 0,
    "ar_JO", 11265, 0, "ar_KW", 13313, 0, "ar_LB", 12289, 0, "ar_LY", 4097, 0, "ar_MA", 6145, 0,
    "ar_OM", 8193, 0, "ar_QA", 16385, 0, "ar_SA", 1025, 0, "ar_SY", 10241, 0, "ar_TN", 7169, 0,
    "ar_YE", 9217, 0, "be_BY", 1059, 0, "bg_BG", 1026, 0, "ca_ES", 1027, 0, "cs_CZ", 1029, 0,
    "da_DK", 1030, 0, "de_AT", 3079, 0, "de_CH", 2055, 0, "de_DE", 1031, 0, "de_LI", 5127, 0,
    "de_LU", 4103, 0, "el_GR", 1032, 0, "en_AU", 3081, 0, "en_BZ", 10249, 0, "en_CA", 4105, 0,
    "en_GB", 2057, 0, "en_IE", 6153, 0, "en_JM", 8201, 0, "en_NZ", 5129, 0, "en_PH", 13321, 0,
    "en_TT", 11273, 0, "en_US", 1033, 0, "en_ZA", 7177, 0, "en_ZW", 12297, 0, "es_AR", 11274, 0,
    "es_BO", 16394, 0, "es_CL", 13322, 0, "es_CO", 9226, 0, "es_CR", 5130, 0, "es_DO", 7178, 0,
    "es_EC", 12298, 0, "es_ES", 3082, 0, "es_GT", 4106, 0, "es_HN", 18442, 0, "es_MX", 2058, 0,
    "es_NI", 19466, 0, "es_PA", 6154, 0, "es_PE", 10250, 0, "es_PR", 20490, 0, "es_PY", 15370, 0,
    "es_SV", 17418, 0, "es_UY", 14346, 0, "et_EE", 1061, 0, "eu_ES", 1069, 0, "fi_FI", 1035, 0,
    "fo_FO", 1080, 0, "fr_BE", 2060, 0, "fr_CA", 3084, 0, "fr_CH", 4108, 0, "fr_FR", 1036, 0,
    "fr_LU", 5132, 0, "gl_ES", 1110, 0, "he_IL", 1037, 0, "hr_BA", 4122, 0, "hu_HU", 1038, 0,
    "id_ID", 1057, 0, "is_IS", 1039, 0, "it_IT", 1040, 0, "it_CH", 2064, 0, "ja_JP", 1041, 0,
    "ko_KR", 1042, 0, "ky_KG", 1088, 0, "lt_LT", 1063, 0, "lv_LV", 1062, 0, "ms_BN", 1086, 0,
    "nb_NO", 1044, 0, "nl_BE", 2067, 0, "nl_NL", 1043, 0, "nn_NO", 1044, 0, "pl_PL", 1045, 0,
    "pt_BR", 1046, 0, "pt_PT", 2070, 0, "rm_CH", 1047, 0, "ro_RO", 1048, 0, "ru_RU", 1049, 0,
    "sk_SK", 1051, 0, "sl_SI", 1060, 0, "sv_FI", 2077, 0, "sv_SE", 1053, 0, "sw_KE", 1089, 0,
    "th_TH", 1054, 0, "tt_RU", 1092, 0, "uk_UA", 1058, 0, "zh_CN", 2052, 0, "zh_HK", 3076, 0,
    "zh_SG", 4100, 0, "zh_TW ", 1028, 0
);
// clang-format on
