// Zu_CodePage: locale code page and identifier, the name tables and the code-page conversions.
// The tables are constant data in their fixed order; lookups fold ASCII case only (no locale).
#include "foundation/Zu_CodePage.h"

#include <atomic>
#include <cstring>

#include "foundation/Zu_Utf8.h"
#include "platform/Zu_Iconv.h"

namespace {

constexpr uint32_t kCodePageUtf8 = 65001;
// Stands for "no specific locale": ZuCPtoLCID gives it for a code page outside its switch and
// ZuLangToLCID for a tag that matches no row. It has no row in s_localeTags itself, so
// ZuLCIDToLang turns it into "en".
constexpr uint32_t kNeutralLcid = 1024;

// Plain process-wide words; atomics only keep concurrent first reads well defined.
std::atomic<uint32_t> s_localeCodePage{0};
// In both words 0 means "not determined yet", and the getters fill them on first read. The
// identifier is derived from the code page once and then kept, so a later ZuSetLocaleCP leaves an
// identifier already stored as it is; ZuSetLCID(0) makes the next ZuGetLCID derive it again.
std::atomic<uint32_t> s_localeId{0};

// The tag is held inline and zero-filled behind its text, so index n may be read for each n below
// 16. ZuLangToLCID depends on this when it looks at the character behind a matched prefix.
struct LocaleTag {
    uint32_t lcid;
    char tag[16];
};

// Windows locale identifiers and their tags, in lookup order; ended by identifier 0.
const LocaleTag s_localeTags[] = {
    {1078, "af-ZA"},
    {1052, "sq-AL"},
    {1156, "gsw-FR"},
    {1118, "am-ET"},
    {1025, "ar-SA"},
    {2049, "ar-IQ"},
    {3073, "ar-EG"},
    {4097, "ar-LY"},
    {5121, "ar-DZ"},
    {6145, "ar-MA"},
    {7169, "ar-TN"},
    {8193, "ar-OM"},
    {9217, "ar-YE"},
    {10241, "ar-SY"},
    {11265, "ar-JO"},
    {12289, "ar-LB"},
    {13313, "ar-KW"},
    {14337, "ar-AE"},
    {15361, "ar-BH"},
    {16385, "ar-QA"},
    {1067, "hy-AM"},
    {1101, "as-IN"},
    {1068, "az-Latn-AZ"},
    {2092, "az-Cyrl-AZ"},
    {1133, "ba-RU"},
    {1069, "eu-ES"},
    {1059, "be-BY"},
    {1093, "bn-IN"},
    {8218, "bs-Cyrl-BA"},
    {5146, "bs-Latn-BA"},
    {1150, "br-FR"},
    {1026, "bg-BG"},
    {1109, ""},
    {1027, "ca-ES"},
    {4, "zh-Hans"},
    {1028, "zh-TW"},
    {2052, "zh-CN"},
    {3076, "zh-HK"},
    {4100, "zh-SG"},
    {5124, "zh-MO"},
    {31748, "zh-Hant"},
    {1155, "co-FR"},
    {1050, "hr-HR"},
    {4122, "hr-BA"},
    {1029, "cs-CZ"},
    {1030, "da-DK"},
    {1164, "gbz-AF"},
    {1125, "div-MV"},
    {1043, "nl-NL"},
    {2067, "nl-BE"},
    {1033, "en-US"},
    {2057, "en-GB"},
    {3081, "en-AU"},
    {4105, "en-CA"},
    {5129, "en-NZ"},
    {6153, "en-IE"},
    {7177, "en-ZA"},
    {8201, "en-JA"},
    {9225, "en-029"},
    {10249, "en-BZ"},
    {11273, "en-TT"},
    {12297, "en-ZW"},
    {13321, "en-PH"},
    {16393, "en-IN"},
    {17417, "en-MY"},
    {18441, "en-SG"},
    {1061, "et-EE"},
    {1080, "fo-FO"},
    {1124, "fil-PH"},
    {1035, "fi-FI"},
    {1036, "fr-FR"},
    {2060, "fr-BE"},
    {3084, "fr-CA"},
    {4108, "fr-CH"},
    {5132, "fr-LU"},
    {6156, "fr-MC"},
    {1122, "fy-NL"},
    {1110, "gl-ES"},
    {1079, "ka-GE"},
    {1031, "de-DE"},
    {2055, "de-CH"},
    {3079, "de-AT"},
    {4103, "de-LU"},
    {5127, "de-LI"},
    {1032, "el-GR"},
    {1135, "kl-GL"},
    {1095, "gu-IN"},
    {1128, "ha-Latn-NG"},
    {1037, "he-IL"},
    {1081, "hi-IN"},
    {1038, "hu-HU"},
    {1039, "is-IS"},
    {1057, "id-ID"},
    {1117, "iu-Cans-CA"},
    {2141, "iu-Latn-CA"},
    {2108, "ga-IE"},
    {1076, "xh-ZA"},
    {1077, "zu-ZA"},
    {1040, "it-IT"},
    {2064, "it-CH"},
    {1041, "ja-JP"},
    {1099, "kn-IN"},
    {1087, "kk-KZ"},
    {1107, "kh-KH"},
    {1158, "qut-GT"},
    {1159, "rw-RW"},
    {1111, "kok-IN"},
    {1042, "ko-KR"},
    {2066, ""},
    {1088, "ky-KG"},
    {1108, "lo-LA"},
    {1062, "lv-LV"},
    {1063, "lt-LT"},
    {2087, ""},
    {2094, "wee-DE"},
    {1134, "lb-LU"},
    {1071, "mk-MK"},
    {1086, "ms-MY"},
    {2110, "ms-BN"},
    {1100, "ml-IN"},
    {1082, "mt-MT"},
    {1153, "mi-NZ"},
    {1146, "arn-CL"},
    {1102, "mr-IN"},
    {1148, "moh-CA"},
    {1104, "mn-MN"},
    {2128, "mn-CN"},
    {1121, "ne-NP"},
    {1044, "nb-NO"},
    {2068, "nn-NO"},
    {1154, "oc-FR"},
    {1096, "or-IN"},
    {1123, "ps-AF"},
    {1065, "fa-IR"},
    {1045, "pl-PL"},
    {1046, "pt-BR"},
    {2070, "pt-PT"},
    {1094, "pa-IN"},
    {1131, "quz-BO"},
    {2155, "quz-EC"},
    {3179, "quz-PE"},
    {1048, "ro-RO"},
    {1047, "rm-CH"},
    {1049, "ru-RU"},
    {9275, "smn-FI"},
    {4155, "smj-NO"},
    {5179, "smj-SE"},
    {1083, "se-NO"},
    {2107, "se-SE"},
    {3131, "se-FI"},
    {8251, "sms-FI"},
    {6203, "sma-NO"},
    {7227, "sma-SE"},
    {1103, "sa-IN"},
    {3098, "sr-Cyrl-SP"},
    {7194, "sr-Cyrl-BA"},
    {2074, "sr-Latn-SP"},
    {6170, "sr-Latn-BA"},
    {1132, "ns-ZA"},
    {1074, "tn-ZA"},
    {1115, "si-LK"},
    {1051, "sk-SK"},
    {1060, "sl-SI"},
    {1034, "es-ES_tradnl"},
    {2058, "es-MX"},
    {3082, "es-ES_tradnl"},
    {4106, "es-GT"},
    {5130, "es-CR"},
    {6154, "es-PA"},
    {7178, "es-DO"},
    {8202, "es-VE"},
    {9226, "es-CO"},
    {10250, "es-PE"},
    {11274, "es-AR"},
    {12298, "es-EC"},
    {13322, "es-CL"},
    {14346, "es-UR"},
    {15370, "es-PY"},
    {16394, "es-BO"},
    {17418, "es-SV"},
    {18442, "es-HN"},
    {19466, "es-NI"},
    {20490, "es-PR"},
    {21514, "es-US"},
    {1072, ""},
    {1089, "sw-KE"},
    {1053, "sv-SE"},
    {2077, "sv-FI"},
    {1114, "syr-SY"},
    {1064, "tg-Cyrl-TJ"},
    {2143, "tmz-DZ"},
    {1097, "ta-IN"},
    {1092, "tt-RU"},
    {1098, "te-IN"},
    {1054, "th-TH"},
    {1105, "bo-CN"},
    {2129, "bo-BT"},
    {1055, "tr-TR"},
    {1090, "tk-TM"},
    {1152, "ug-CN"},
    {1058, "uk-UA"},
    {1070, "wen-DE"},
    {1056, "ur-PK"},
    {2080, "tr-IN"},
    {1091, "uz-Latn-UZ"},
    {2115, "uz-Cyrl-UZ"},
    {1066, "vi-VN"},
    {1106, "cy-GB"},
    {1160, "wo-SN"},
    {1157, "sah-RU"},
    {1144, "ii-CN"},
    {1130, "yo-NG"},
    {0, ""},
};

// Serves two tables read in opposite directions: s_codePageNames maps many names to one code page,
// s_charsets maps a code page to one name. The first table has no end row and is walked by its
// array size, the second stops at the null name.
struct NamedCodePage {
    const char* name;
    uint32_t codePage;
};

// Encoding names (lower case) as found in declarations and charset labels.
const NamedCodePage s_codePageNames[] = {
    {"cp720", 720},
    {"dos-720", 720},
    {"cp850", 850},
    {"ibm850", 850},
    {"cp852", 852},
    {"ibm852", 852},
    {"cp862", 862},
    {"dos-862", 862},
    {"cp866", 866},
    {"ibm866", 866},
    {"cp874", 874},
    {"dos-874", 874},
    {"euctw", 874},
    {"iso-8859-11", 874},
    {"tis-620", 874},
    {"tis620", 874},
    {"windows-874", 874},
    {"cp932", 932},
    {"cp943c", 932},
    {"iso-ir-159", 932},
    {"iso2022jp", 932},
    {"ms932", 932},
    {"ms_kanji", 932},
    {"shift-jis", 932},
    {"shift_jis", 932},
    {"sjis", 932},
    {"windows-31j", 932},
    {"x0201", 932},
    {"x0208", 932},
    {"x0212", 932},
    {"chiness", 936},
    {"cn-gb", 936},
    {"gb2312", 936},
    {"gb_2312-80", 936},
    {"gbk", 936},
    {"iso-2022-cn", 936},
    {"iso-ir-58", 936},
    {"cp949", 949},
    {"euc-kr", 949},
    {"euc_kr", 949},
    {"euckr", 949},
    {"iso-ir-149", 949},
    {"iso2022kr", 949},
    {"korean", 949},
    {"ks_c_5601", 949},
    {"ks_c_5601-1987", 949},
    {"ks_c_5601-1989", 949},
    {"ksc5601", 949},
    {"ksc_5601", 949},
    {"big5", 950},
    {"unicode", 1200},
    {"utf-16", 1200},
    {"utf_16", 1200},
    {"utf16", 1200},
    {"cp1250", 1250},
    {"windows-1250", 1250},
    {"cp1251", 1251},
    {"windows-1251", 1251},
    {"ansi_x3.4-1986", 1252},
    {"ascii", 1252},
    {"cp1252", 1252},
    {"cp367", 1252},
    {"cp819", 1252},
    {"ibm367", 1252},
    {"ibm819", 1252},
    {"iso-8859-1", 1252},
    {"iso-ir-100", 1252},
    {"iso-ir-6", 1252},
    {"iso_646.irv:1991", 1252},
    {"iso_8859-1", 1252},
    {"iso646-us", 1252},
    {"iso8859-1", 1252},
    {"iso8859_1", 1252},
    {"l1", 1252},
    {"latin1", 1252},
    {"us", 1252},
    {"us-ascii", 1252},
    {"windows-1252", 1252},
    {"cp1253", 1253},
    {"windows-1253", 1253},
    {"cp1254", 1254},
    {"iso-8859-9", 1254},
    {"iso-ir-148", 1254},
    {"iso_8859-9", 1254},
    {"iso8859-9", 1254},
    {"iso8859_9", 1254},
    {"l5", 1254},
    {"latin5", 1254},
    {"windows-1254", 1254},
    {"cp1255", 1255},
    {"logical", 1255},
    {"windows-1255", 1255},
    {"cp1256", 1256},
    {"windows-1256", 1256},
    {"cp1257", 1257},
    {"windows-1257", 1257},
    {"cp1258", 1258},
    {"windows-1258", 1258},
    {"koi", 20866},
    {"koi8-r", 20866},
    {"koi8r", 20866},
    {"euc-jp", 20932},
    {"euc_jp", 20932},
    {"eucjp", 20932},
    {"koi8-ru", 21866},
    {"koi8-u", 21866},
    {"koi8u", 21866},
    {"iso-8859-2", 28592},
    {"iso-ir-101", 28592},
    {"iso_8859-2", 28592},
    {"iso8859-2", 28592},
    {"iso8859_2", 28592},
    {"l2", 28592},
    {"latin2", 28592},
    {"iso-8859-3", 28593},
    {"iso-ir-109", 28593},
    {"iso_8859-3", 28593},
    {"iso8859-3", 28593},
    {"iso8859_3", 28593},
    {"l3", 28593},
    {"latin3", 28593},
    {"iso-8859-4", 28594},
    {"iso-ir-110", 28594},
    {"iso-ir-111", 28594},
    {"iso_8859-4", 28594},
    {"iso8859-4", 28594},
    {"iso8859_4", 28594},
    {"l4", 28594},
    {"latin4", 28594},
    {"cyrillic", 28595},
    {"iso-8859-5", 28595},
    {"iso-ir-144", 28595},
    {"iso_8859-5", 28595},
    {"iso8859-5", 28595},
    {"iso8859_5", 28595},
    {"arabic", 28596},
    {"asmo-708", 28596},
    {"ecma-114", 28596},
    {"iso-8859-6", 28596},
    {"iso-ir-127", 28596},
    {"iso_8859-6", 28596},
    {"iso8859-6", 28596},
    {"iso8859_6", 28596},
    {"ecma-118", 28597},
    {"elot_928", 28597},
    {"greek", 28597},
    {"greek8", 28597},
    {"iso-8859-7", 28597},
    {"iso-ir-126", 28597},
    {"iso_8859-7", 28597},
    {"iso8859-7", 28597},
    {"iso8859_7", 28597},
    {"hebrew", 28598},
    {"iso-8859-8", 28598},
    {"iso-ir-138", 28598},
    {"iso_8859-8", 28598},
    {"iso8859-8", 28598},
    {"iso8859_8", 28598},
    {"visual", 28598},
    {"iso-8859-8-i", 38598},
    {"iso-2022-jp", 50220},
    {"iso-5022-kr", 50225},
    {"hz-gb-2312", 52936},
    {"utf-8", 65001},
    {"utf_8", 65001},
    {"utf8", 65001},
};

// Preferred charset name of each code page: the first row of a code page wins; ended by null.
const NamedCodePage s_charsets[] = {
    {"dos-720", 720},
    {"ibm850", 850},
    {"ibm852", 852},
    {"dos-862", 862},
    {"cp866", 866},
    {"windows-874", 874},
    {"shift-jis", 932},
    {"gb2312", 936},
    {"euc-kr", 949},
    {"big5", 950},
    {"utf-16", 1200},
    {"windows-1250", 1250},
    {"windows-1251", 1251},
    {"iso-8859-1", 1252},
    {"windows-1253", 1253},
    {"iso-8859-9", 1254},
    {"windows-1255", 1255},
    {"windows-1256", 1256},
    {"windows-1257", 1257},
    {"windows-1258", 1258},
    {"koi8-r", 20866},
    {"koi8-ru", 21866},
    {"iso-8859-2", 28592},
    {"iso-8859-3", 28593},
    {"iso-8859-4", 28594},
    {"iso-8859-5", 28595},
    {"iso-8859-6", 28596},
    {"iso-8859-7", 28597},
    {"iso-8859-8", 28598},
    {"iso-8859-8-i", 38598},
    {"iso-2022-jp", 50220},
    {"iso-2022-kr", 50225},
    {"euc-jp", 51932},
    {"euc-jp", 20932},
    {"hz-gb-2312", 52936},
    {"utf-8", 65001},
    {nullptr, 0},
};

// Bytes outside A to Z, including those of 0x80 and above, come back unchanged, so the result does
// not depend on the locale or on whether char is signed.
char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// The loop ends at the zero of a or at the first difference. A shorter b is covered by the second
// case, because its zero differs from the character in a, so neither string is read past its end.
bool EqualNoCase(const char* a, const char* b)
{
    for (; *a && FoldAscii(*a) == FoldAscii(*b); ++a, ++b) {
    }
    // True only when both strings ended together: for "utf-8" against "UTF-8x" the loop stops at
    // the zero of a, and 0 against 'x' gives false.
    return FoldAscii(*a) == FoldAscii(*b);
}

// Compares at most n characters; n of 0 is a match. ZuLangToLCID uses it to test whether a row's
// tag begins with the wanted tag.
bool EqualNoCaseN(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
        // The folded characters are equal here, so a zero in a is also a zero in b; both strings
        // have ended and nothing behind them may be read.
        if (a[i] == 0)
            return true;
    }
    return true;
}

// Counts UTF-16 units, not characters: a surrogate pair counts as two. The count stops at
// INT32_MAX so that it fits the int lengths of the conversions.
int UnitsUpToZero(const zu_wchar* s)
{
    int n = 0;
    while (n < INT32_MAX && s[n] != 0)
        ++n;
    return n;
}

// The clamp keeps a length above the int32 range from turning negative, which the callers would
// take as "up to the zero".
int BytesUpToZero(const char* s)
{
    size_t n = strlen(s);
    return n > size_t(INT32_MAX) ? INT32_MAX : int(n);
}

// UTF-16 -> UTF-8 by the library's codec. The encoder writes no byte past the exact size and its
// terminator, so dst never needs 3n + 1 bytes; the caller's room holds the terminator.
int EncodeUtf8(char* dst, int dstSize, const zu_wchar* src, int srcLen)
{
    // A first pass that only measures. It answers a size query and lets a text that does not fit
    // be refused before any byte is written.
    int need = ZuGetWCharLength(src, srcLen);
    // Two cases leave here: nothing to write (a negative length becomes 0), and a null dst, where
    // the caller gets the number of bytes needed.
    if (need < 1 || !dst)
        return need < 0 ? 0 : need;
    // All or nothing: a text is not cut at dstSize, which could split a multi-byte sequence. need
    // equal to dstSize is accepted, and the terminator then lies at dst[dstSize].
    if (need > dstSize)
        return 0;
    return ZuToXChars(dst, src, srcLen);
}

// UTF-8 -> UTF-16 by the library's codec; it writes up to srcLen + 1 units, so a smaller
// destination goes through a scratch block.
int DecodeUtf8(zu_wchar* dst, int dstLen, const char* src, int srcLen)
{
    // UTF-8 never gives more units than it has bytes, so srcLen is a safe upper bound without
    // measuring. With srcLen equal to dstLen the codec may write unit dstLen too, so dst must have
    // room for dstLen + 1 units.
    if (dst && srcLen <= dstLen)
        return ZuToWChars(dst, src, srcLen);
    // Reached for a size query (null dst) or when the byte count exceeds dstLen although the units
    // may still fit. The three bytes E2 82 AC with dstLen 1 come here, decode to the single unit
    // 20AC and are copied.
    zu_wchar* scratch = static_cast<zu_wchar*>(ZuMemAlloc((size_t(srcLen) + 1) * sizeof(zu_wchar)));
    if (!scratch)
        return 0;
    int units = ZuToWChars(scratch, src, srcLen);
    if (dst) {
        // As in EncodeUtf8, a result that does not fit counts as 0 instead of being cut: "abc"
        // with dstLen 2 gives 0. The terminator is not copied; ZuToUnicode writes it.
        if (units > dstLen)
            units = 0;
        else
            memcpy(dst, scratch, size_t(units) * sizeof(zu_wchar));
    }
    ZuMemFree(scratch);
    return units;
}

}  // namespace

// Returns the raw previous word, which is 0 when the code page was neither set nor read before.
// Handing that 0 back later restores the platform default, since the next ZuGetLocaleCP asks the
// platform again.
uint32_t ZuSetLocaleCP(uint32_t codePage)
{
    return s_localeCodePage.exchange(codePage, std::memory_order_relaxed);
}

// Asks the platform only while the word is 0. Relaxed order is enough because the word stands
// alone and guards no other data; concurrent first reads may each ask and store.
uint32_t ZuGetLocaleCP(void)
{
    uint32_t cp = s_localeCodePage.load(std::memory_order_relaxed);
    if (cp == 0) {
        cp = ZuPlatformACP();
        s_localeCodePage.store(cp, std::memory_order_relaxed);
    }
    return cp;
}

// Returns the raw previous word like ZuSetLocaleCP; 0 means that no identifier was set or derived
// so far.
uint32_t ZuSetLCID(uint32_t lcid)
{
    return s_localeId.exchange(lcid, std::memory_order_relaxed);
}

// The first read can settle both words, since it goes through ZuGetLocaleCP. With code page 932 it
// stores 1041; with 65001, which the switch does not list, it stores 1024, and that is kept as
// well because it is not 0.
uint32_t ZuGetLCID(void)
{
    uint32_t lcid = s_localeId.load(std::memory_order_relaxed);
    if (lcid == 0) {
        lcid = ZuCPtoLCID(ZuGetLocaleCP());
        s_localeId.store(lcid, std::memory_order_relaxed);
    }
    return lcid;
}

// Picks one representative identifier per code page, though many locales share one: 1252 gives
// 1033 whatever the language. A codePage of 0 is not replaced by the locale code page here and
// gives the neutral identifier.
uint32_t ZuCPtoLCID(uint32_t codePage)
{
    switch (codePage) {
    case 874: return 1054;
    case 932: return 1041;
    case 936: return 2052;
    case 949: return 1042;
    case 950: return 3076;
    case 1250: return 1091;
    case 1251: return 1058;
    case 1252: return 1033;
    case 1253: return 1032;
    case 1254: return 1055;
    case 1255: return 1037;
    case 1256: return 5121;
    case 1257: return 2087;
    case 1258: return 1066;
    default: return kNeutralLcid;
    }
}

// Returns a pointer into constant data, never null and not to be freed. An identifier without a
// row gives "en"; so does 0, because the end row is not compared.
const char* ZuLCIDToLang(uint32_t lcid)
{
    for (const LocaleTag* row = s_localeTags; row->lcid != 0; ++row) {
        if (row->lcid == lcid)
            return row->tag;
    }
    return "en";
}

// Accepts a full tag or a leading part of one that ends at a hyphen, and the first fitting row
// wins, so the order of s_localeTags decides: "en" gives 1033 (en-US) and "zh" gives 4 (zh-Hans).
// A null tag is treated as an empty one.
uint32_t ZuLangToLCID(const char* tag)
{
    if (!tag)
        tag = "";
    size_t n = strlen(tag);
    for (const LocaleTag* row = s_localeTags; row->lcid != 0; ++row) {
        // The length test must come first: it keeps row->tag[n] below inside the 16 characters. A
        // longer tag could not match anyway, as a row holds at most 15 and the zero.
        if (n >= sizeof row->tag || !EqualNoCaseN(row->tag, tag, n))
            continue;
        // The prefix must end at a whole subtag. "fi" also begins "fil-PH", which stands earlier
        // in the table, but the 'l' behind it rejects that row and the search goes on to "fi-FI",
        // 1035.
        if (row->tag[n] == 0 || row->tag[n] == '-')
            return row->lcid;
    }
    return kNeutralLcid;
}

// 0 means unknown, empty or null. ZuToAscii and ZuToUnicode read 0 as the locale code page, so a
// caller that passes the result straight on falls back to the locale for an unknown name. The name
// must match entirely; blanks are not trimmed.
uint32_t zu_findcodepage(const char* name)
{
    if (!name || !*name)
        return 0;
    for (const NamedCodePage& row : s_codePageNames) {
        if (EqualNoCase(row.name, name))
            return row.codePage;
    }
    return 0;
}

// Never null; the name is constant data. Going back through zu_findcodepage need not give the same
// number: 51932 gives "euc-jp", which is found as 20932, and the fallback "ASCII" is found as
// 1252.
const char* zu_findcharset(uint32_t codePage)
{
    for (const NamedCodePage* row = s_charsets; row->name; ++row) {
        if (row->codePage == codePage)
            return row->name;
    }
    return "ASCII";
}

// Reduces a code page to UTF-8 or to one of a small set of code pages, several inputs sharing one
// result: 20932, 50220 and 51932 all become 932. Each result maps to itself, so a second call
// changes nothing. 0 and unlisted numbers give 1252, not the locale code page.
uint32_t zu_activecodepage(uint32_t codePage)
{
    switch (codePage) {
    case 1200: case 1201: case 65000: case 65001:
        return kCodePageUtf8;
    case 708: case 720: case 862:
        return 1256;
    case 852: case 866: case 874: case 932: case 936: case 949: case 950:
    case 1250: case 1251: case 1252: case 1253: case 1254: case 1255: case 1256: case 1257: case 1258:
        return codePage;
    case 20866: case 21866:
        return 1251;
    case 20932:
        return 932;
    case 28592: return 1250;
    case 28593: return 1254;
    case 28594: return 1257;
    case 28595: return 1251;
    case 28596: return 1256;
    case 28597: return 1253;
    case 28598: case 38598:
        return 1255;
    case 50220: case 50221: case 50222: case 50932: case 51932:
        return 932;
    case 50225: case 50949: case 51949:
        return 949;
    case 52936:
        return 936;
    default:
        return 1252;
    }
}

// dstSize does not count the terminator, so dst needs dstSize + 1 bytes. For UTF-8 a null dst asks
// for the size: take the result, provide one byte more and call again with the result as dstSize.
// A return of 0 may mean empty input or a failure.
int ZuToAscii(char* dst, int dstSize, const zu_wchar* src, int srcLen, uint32_t codePage)
{
    // Leaves before anything is written, so in this case dst does not even receive a terminator.
    if (dst && dstSize <= 0)
        return 0;
    int result = 0;
    if (src) {
        if (srcLen < 0)
            srcLen = UnitsUpToZero(src);
        if (codePage == 0)
            codePage = ZuGetLocaleCP();
        // An empty source skips the converters and still gets its terminator below, so dst becomes
        // the empty string.
        if (srcLen > 0) {
            result = codePage == kCodePageUtf8 ? EncodeUtf8(dst, dstSize, src, srcLen)
                                               : ZuIconvFromUtf16(codePage, src, srcLen, dst, dstSize);
        }
    }
    // Ends the text on success and leaves an empty string on failure. A negative result is taken
    // as index 0 here but is returned unchanged.
    if (dst)
        dst[result > 0 ? result : 0] = 0;
    return result;
}

// The mirror of ZuToAscii, with dstLen and the result in UTF-16 units and dst holding dstLen + 1
// of them. For UTF-8 a size query costs a full decoding into a scratch block, not just a count.
int ZuToUnicode(zu_wchar* dst, int dstLen, const char* src, int srcLen, uint32_t codePage)
{
    if (dst && dstLen <= 0)
        return 0;
    int result = 0;
    if (src) {
        if (srcLen < 0)
            srcLen = BytesUpToZero(src);
        if (codePage == 0)
            codePage = ZuGetLocaleCP();
        if (srcLen > 0) {
            result = codePage == kCodePageUtf8 ? DecodeUtf8(dst, dstLen, src, srcLen)
                                               : ZuIconvToUtf16(codePage, src, srcLen, dst, dstLen);
        }
    }
    if (dst)
        dst[result > 0 ? result : 0] = 0;
    return result;
}

// Converts through UTF-16 even when both code pages are equal. The caller passes no size for dst:
// it must hold len + len / 2 + 1 bytes and one more for the terminator, with len measured first
// when it is negative.
int32_t Zu_ConvCodePage(char* dst, const char* src, int len, uint32_t srcCp, uint32_t dstCp)
{
    if (!dst || !src)
        return 0;
    if (len < 0)
        len = BytesUpToZero(src);
    // Half as much again covers two-byte characters that become three bytes in UTF-8: len 10 gives
    // 16, and five such characters need 15. Text that grows more does not fit; two bytes 0x80 of
    // 1252 need six UTF-8 bytes against 4 and give 0 with an empty dst. The sum is 64-bit so that
    // the range test sees the true value; the largest len accepted is 1431655764.
    int64_t dstSize = int64_t(len) / 2 + len + 1;
    if (len == 0 || dstSize > INT32_MAX) {
        dst[0] = 0;
        return 0;
    }
    // Each byte gives at most one unit; one more for the terminator ZuToUnicode writes.
    zu_wchar* wide = static_cast<zu_wchar*>(ZuMemAlloc((size_t(len) + 1) * sizeof(zu_wchar)));
    if (!wide) {
        dst[0] = 0;
        return 0;
    }
    int32_t result = 0;
    int units = ZuToUnicode(wide, len, src, len, srcCp);
    // Without units ZuToAscii is not called, so dst has to be ended here; otherwise ZuToAscii
    // writes the terminator, also when it fails, as dstSize is at least 2.
    if (units > 0)
        result = ZuToAscii(dst, int(dstSize), wide, units, dstCp);
    else
        dst[0] = 0;
    ZuMemFree(wide);
    return result;
}
