// Zu_Locale (platform): per-thread locale switching over newlocale/uselocale, and conventions
// read with nl_langinfo_l (thread-safe, unlike localeconv's shared record).
#include "platform/Zu_Locale.h"

#include <langinfo.h>
#include <locale.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// The locale this library made for the calling thread; released when the thread ends.
struct ThreadLocale {
    // Owned by this thread and distinct from the locale in use, which may be the global one or one
    // set by other code. Zero when nothing is owned.
    locale_t loc = locale_t(0);
    ~ThreadLocale()
    {
        if (loc) {
            // A locale must not be freed while it is current, so the thread goes back to the
            // global one first. If other code has installed its own locale, that one is left
            // alone.
            if (uselocale(locale_t(0)) == loc)
                uselocale(LC_GLOBAL_LOCALE);
            freelocale(loc);
        }
    }
};
thread_local ThreadLocale t_locale;

// Returns 0 for an unknown category, which ZuOsSetThreadLocale treats as a refusal.
int CategoryMask(int category)
{
    switch (category) {
    case ZU_LC_ALL: return LC_ALL_MASK;
    case ZU_LC_COLLATE: return LC_COLLATE_MASK;
    case ZU_LC_CTYPE: return LC_CTYPE_MASK;
    case ZU_LC_MONETARY: return LC_MONETARY_MASK;
    case ZU_LC_NUMERIC: return LC_NUMERIC_MASK;
    case ZU_LC_TIME: return LC_TIME_MASK;
    default: return 0;
    }
}

// Null for ZU_LC_ALL as well as for unknown categories; ZuOsUserLocaleName skips the null entry.
const char* CategoryVariable(int category)
{
    switch (category) {
    case ZU_LC_COLLATE: return "LC_COLLATE";
    case ZU_LC_CTYPE: return "LC_CTYPE";
    case ZU_LC_MONETARY: return "LC_MONETARY";
    case ZU_LC_NUMERIC: return "LC_NUMERIC";
    case ZU_LC_TIME: return "LC_TIME";
    default: return nullptr;
    }
}

// A name with a '.' already states its code set, and "C" and "POSIX" are fixed names, so none of
// these gets a suffix.
bool IsPlainName(const char* name)
{
    return name[0] && !std::strchr(name, '.') && std::strcmp(name, "C") != 0 &&
           std::strcmp(name, "POSIX") != 0;
}

// "name.UTF-8" for a plain name, else false (the name is tried as it is).
bool Utf8Name(const char* name, char* out, size_t size)
{
    if (!IsPlainName(name))
        return false;
    const char* at = std::strchr(name, '@');  // "sr_RS@latin" -> "sr_RS.UTF-8@latin"
    size_t base = at ? size_t(at - name) : std::strlen(name);
    size_t tail = at ? std::strlen(at) : 0;
    // 6 is the length of ".UTF-8" and 1 the closing zero. "sr_RS@latin" has base 5 and tail 6, so
    // it needs 18 bytes.
    if (base + 6 + tail + 1 > size)
        return false;
    std::memcpy(out, name, base);
    std::memcpy(out + base, ".UTF-8", 6);
    std::memcpy(out + base + 6, at ? at : "", tail);
    out[base + 6 + tail] = 0;
    return true;
}

// Copies a langinfo string into a field; false when it does not fit.
bool CopyField(char* field, size_t size, const char* value)
{
    size_t len = value ? std::strlen(value) : 0;
    // Equal length is refused too, since the closing zero needs a byte.
    if (len >= size)
        return false;
    std::memcpy(field, value ? value : "", len);
    std::memset(field + len, 0, size - len);
    return true;
}

// These items are a single byte holding the number itself, not digits. A negative byte means the
// locale gives no value and becomes CHAR_MAX, the mark localeconv uses for that.
signed char NumberField(locale_t loc, nl_item item)
{
    const char* p = nl_langinfo_l(item, loc);
    signed char v = p ? static_cast<signed char>(p[0]) : -1;
    return v < 0 ? static_cast<signed char>(CHAR_MAX) : v;
}

}  // namespace

// Changes only the given category and keeps the others from the locale in use. The UTF-8 form of
// the name is tried first, then the name as given. On failure the thread's locale stays as it was.
extern "C" int ZuOsSetThreadLocale(int category, const char* name)
{
    int mask = CategoryMask(category);
    if (!mask || !name)
        return 0;

    // newlocale may rewrite its base in place: give it a copy, never the locale in use.
    locale_t base = duplocale(uselocale(locale_t(0)));
    if (!base)
        return 0;
    char utf8[128];
    locale_t made = locale_t(0);
    if (Utf8Name(name, utf8, sizeof utf8))
        made = newlocale(mask, utf8, base);
    if (!made)
        made = newlocale(mask, name, base);
    // A successful newlocale takes over base, so base is freed only here. A failed one leaves it
    // intact, which is what lets the second attempt use it again.
    if (!made) {
        freelocale(base);
        return 0;
    }
    // The new locale is installed before the old one is freed, because the old one may be current
    // until this call.
    uselocale(made);
    if (t_locale.loc)
        freelocale(t_locale.loc);
    t_locale.loc = made;
    return 1;
}

extern "C" int ZuOsUserLocaleName(int category, char* out, int size)
{
    if (!out || size < 1)
        return 0;
    // Searched in the POSIX order: LC_ALL overrides the category's variable, and LANG is the
    // fallback. Variables set to an empty string are passed over.
    const char* names[3] = {"LC_ALL", CategoryVariable(category), "LANG"};
    const char* value = nullptr;
    for (const char* var : names) {
        if (!var)
            continue;
        const char* v = std::getenv(var);
        if (v && v[0]) {
            value = v;
            break;
        }
    }
    if (!value)
        value = "C";
    // A long name is cut, not refused, and the cut length is returned: with size 4, "de_DE"
    // becomes "de_" and gives 3.
    size_t len = std::strlen(value);
    if (len > size_t(size - 1))
        len = size_t(size - 1);
    std::memcpy(out, value, len);
    out[len] = 0;
    return int(len);
}

// Builds a separate locale object, so the calling thread's locale is neither used nor changed.
extern "C" int ZuOsReadLocaleFormat(const char* name, _ZU_LOCALE_FORMAT* out)
{
    if (!name || !out)
        return 0;
    // LC_CTYPE is included because the code set checked below belongs to that category.
    const int mask = LC_CTYPE_MASK | LC_NUMERIC_MASK | LC_MONETARY_MASK;
    char utf8[128];
    locale_t loc = locale_t(0);
    if (Utf8Name(name, utf8, sizeof utf8))
        loc = newlocale(mask, utf8, locale_t(0));
    if (!loc) {
        loc = newlocale(mask, name, locale_t(0));
        // Other code sets would put single bytes into UTF-8 text.
        if (loc && std::strcmp(nl_langinfo_l(CODESET, loc), "UTF-8") != 0) {
            freelocale(loc);
            loc = locale_t(0);
        }
    }
    if (!loc)
        return 0;

    // Filled locally and copied out only when every string fits, so a failure leaves *out
    // untouched.
    _ZU_LOCALE_FORMAT f;
    bool fits = CopyField(f.decimal_point, sizeof f.decimal_point, nl_langinfo_l(__DECIMAL_POINT, loc)) &&
                CopyField(f.thousands_sep, sizeof f.thousands_sep, nl_langinfo_l(__THOUSANDS_SEP, loc)) &&
                CopyField(f.grouping, sizeof f.grouping, nl_langinfo_l(__GROUPING, loc)) &&
                CopyField(f.int_curr_symbol, sizeof f.int_curr_symbol, nl_langinfo_l(__INT_CURR_SYMBOL, loc)) &&
                CopyField(f.currency_symbol, sizeof f.currency_symbol, nl_langinfo_l(__CURRENCY_SYMBOL, loc)) &&
                CopyField(f.mon_decimal_point, sizeof f.mon_decimal_point, nl_langinfo_l(__MON_DECIMAL_POINT, loc)) &&
                CopyField(f.mon_thousands_sep, sizeof f.mon_thousands_sep, nl_langinfo_l(__MON_THOUSANDS_SEP, loc)) &&
                CopyField(f.mon_grouping, sizeof f.mon_grouping, nl_langinfo_l(__MON_GROUPING, loc)) &&
                CopyField(f.positive_sign, sizeof f.positive_sign, nl_langinfo_l(__POSITIVE_SIGN, loc)) &&
                CopyField(f.negative_sign, sizeof f.negative_sign, nl_langinfo_l(__NEGATIVE_SIGN, loc));
    if (fits) {
        f.int_frac_digits = NumberField(loc, __INT_FRAC_DIGITS);
        f.frac_digits = NumberField(loc, __FRAC_DIGITS);
        f.p_cs_precedes = NumberField(loc, __P_CS_PRECEDES);
        f.p_sep_by_space = NumberField(loc, __P_SEP_BY_SPACE);
        f.n_cs_precedes = NumberField(loc, __N_CS_PRECEDES);
        f.n_sep_by_space = NumberField(loc, __N_SEP_BY_SPACE);
        f.p_sign_posn = NumberField(loc, __P_SIGN_POSN);
        f.n_sign_posn = NumberField(loc, __N_SIGN_POSN);
        *out = f;
    }
    // Freed only after the copying, as the langinfo strings belong to loc.
    freelocale(loc);
    return fits ? 1 : 0;
}

// Pair each save with one restore on the same thread: t_locale is per thread, and after a save
// only the state holds the detached locale.
extern "C" void ZuOsSaveThreadLocale(ZuOsThreadLocaleState* state)
{
    if (!state)
        return;
    state->inUse = static_cast<void*>(uselocale(locale_t(0)));
    // Detached, so that switching meanwhile does not free the locale still to be put back.
    state->owned = static_cast<void*>(t_locale.loc);
    t_locale.loc = locale_t(0);
}

extern "C" void ZuOsRestoreThreadLocale(ZuOsThreadLocaleState* state)
{
    if (!state)
        return;
    // Switching back comes first, so that a locale made since the save is no longer current when
    // it is freed below.
    uselocale(static_cast<locale_t>(state->inUse));
    locale_t owned = static_cast<locale_t>(state->owned);
    if (t_locale.loc && t_locale.loc != owned)
        freelocale(t_locale.loc);
    t_locale.loc = owned;
    state->inUse = state->owned = nullptr;
}

// Reads '.' as the decimal point whatever locale the thread uses. Should the "C" locale fail to be
// made, plain strtod is used and follows the current locale.
double ZuOsStrtodC(const char* text, char** end)
{
    // Made once and never freed: it outlives every thread that may still read numbers.
    static locale_t s_cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    if (!s_cLocale)
        return std::strtod(text, end);
    return strtod_l(text, end, s_cLocale);
}
