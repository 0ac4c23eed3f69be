// Zu_XString: shared UTF-8 text. Copies share one block; a write unshares it first.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "foundation/Zu_SharedBuffer.h"
#include "platform/Zu_Platform.h"

struct lconv;
class Zu_AString;
class Zu_Buffer;
class Zu_IntArray;
class Zu_XStringReplace;

// Members without a suffix count and index bytes; members ending in W count and index UTF-16
// units, one per character as stepped by its lead byte (see foundation/Zu_Utf8.h).
// A null handle is the empty text; so is a block of length 0.
class ZU_API Zu_XString : public Zu_SharedBufferObj {
public:
    // The null string, returned by reference where no string exists. Never written.
    static Zu_XString _ZuNullString;

    constexpr Zu_XString() noexcept {}
    Zu_XString(const Zu_XString& other) noexcept : Zu_SharedBufferObj(other) {}
    Zu_XString(Zu_XString&& other) noexcept : Zu_SharedBufferObj(static_cast<Zu_SharedBufferObj&&>(other)) {}
    Zu_XString(const char* text, int len = -1);
    Zu_XString(const zu_wchar* text, int len = -1);
    // count copies of the UTF-8 form of ch; null when ch is 0 or count is below 1.
    Zu_XString(zu_wchar ch, int count);
    ~Zu_XString() {}

    Zu_XString& operator=(const Zu_XString& other) noexcept
    {
        Zu_SharedBufferObj::operator=(other);
        return *this;
    }
    Zu_XString& operator=(Zu_XString&& other) noexcept
    {
        Zu_SharedBufferObj::operator=(static_cast<Zu_SharedBufferObj&&>(other));
        return *this;
    }

    // len below 0: up to the first zero (a null text empties). A length of 0 empties.
    Zu_XString& Set(const char* text, int len = -1);
    // UTF-16 units, converted unit by unit (surrogates become two 3-byte sequences).
    Zu_XString& Set(const zu_wchar* text, int len = -1);
    // The 1 to 3 UTF-8 bytes of ch; ch 0 gives one zero byte of length 1.
    Zu_XString& Set(zu_wchar ch);
    Zu_XString& Set(bool b);
    // Decimal text; a null locale gives plain text.
    Zu_XString& Set(int32_t value, const char* locale = nullptr);
    // Shortest round-trip text; a null locale gives plain text with "." and no grouping.
    Zu_XString& Set(double value, const char* locale = nullptr);
    // Text in a code page (defined with the code-page members).
    Zu_XString& Set(unsigned int codePage, const char* text, int len);
    // Text in codePage (n below 0: up to the zero); 65001 takes the bytes as they are. Returns
    // the new byte length; a null text empties the string and gives 0.
    int ConvertCodePageFrom(const char* text, int n, unsigned int codePage);
    // The text in codePage (65001: the bytes as they are); null for an empty string or a failed
    // conversion.
    Zu_AString ConvertCodePageTo(unsigned int codePage) const;

    Zu_XString& operator+=(const char* text);
    Zu_XString& operator+=(char c);
    Zu_XString& operator+=(const Zu_XString& other);
    Zu_XString& operator+=(zu_wchar unit);
    Zu_XString& operator+=(const zu_wchar* text);
    Zu_XString& operator+=(int32_t value);
    Zu_XString& operator+=(double value);

    // ---- number text (Zu_XStringNumber.cpp) ----
    // Sets the text from a printf-style format; returns the data, null when the result is empty.
    // The old text stays when no buffer can be had; a null format empties.
    const char* Formatv(const char* format, va_list args);
    // The "%u" text.
    Zu_XString& Set(uint32_t value);
    // Fixed-point text with fraction digits 0 to 20 (else empty), rounded half up on the decimal
    // digits; |v| from 1e22 up takes the text of Set(v).
    Zu_XString& SetMaskFixed(double value, int fractionDigits);
    // The same with the locale's decimal point, grouping and negative sign (null, "C", "POSIX":
    // the user's default conventions).
    Zu_XString& SetMaskFixedLocale(double value, int fractionDigits, const char* locale);

    // ---- masked text (Zu_XStringMask.cpp) ----
    // Each member sets this string to the result (text may be this string itself). text is the
    // plain decimal form of value ("-", digits, "." and digits, as Set(double) writes it); value
    // gives the sign and the zero tests. Digits are cut, never rounded. The integer part is
    // written when intFlag is above 0 or -1, with minInt digits at least (leading zeros take no
    // separator), and left out when minInt is 0 and |value| is below 1; the fraction gets at
    // most maxFrac and at least minFrac digits, and only when maxFrac is above 0. minInt and
    // minFrac 0 with a value of 0 give "". Padding counts are cut to 1024.
    // "," and "." with a separator before every groupSize-th digit from the right; a text with
    // an 'e' is kept as it is; '-' in front when value is negative and the result has a digit
    // other than 0.
    Zu_XString& SetMaskNumber(const Zu_XString& text, double value, int groupSize, int intFlag,
                              int maxFrac, int minInt, int minFrac);
    // The user's default monetary conventions for null marks (the category is switched to it);
    // '-' and then the symbol go in front of a non-empty result.
    Zu_XString& SetMaskCurrency(const Zu_XString& text, double value, int groupSize, int intFlag,
                                int maxFrac, int minInt, int minFrac, const char* thousandsSep,
                                const char* decimalPoint, const char* currencySymbol);
    // With a conventions record (null: the thread's): grouping, separator and decimal point from
    // it (groupFlag 0: no grouping), the sign placed by n_sign_posn. Marks are taken as their
    // first character. A text with an 'e' is kept as it is.
    Zu_XString& SetMaskNumberLoc(const lconv* conv, const Zu_XString& text, double value, int groupFlag,
                                 int intFlag, int maxFrac, int minInt, int minFrac);
    // Money by the record's monetary members (int_curr_symbol when international), the fraction
    // with frac_digits digits when maxFrac is above minFrac; symbol and sign placed by the
    // record (a sign position of 127: the number alone). The last three arguments are not used.
    Zu_XString& SetMaskCurrencyLoc(const lconv* conv, int international, const Zu_XString& text,
                                   double value, int groupFlag, int intFlag, int maxFrac, int minInt,
                                   int minFrac, const char* thousandsSep, const char* decimalPoint,
                                   const char* currencySymbol);
    // value as "%.<digits>e" (digits below 0: 7; at most 340); the first argument is not used.
    Zu_XString& SetMaskExponent(const Zu_XString& ignored, double value, int digits);
    // value (milliseconds since 1970) through a mask: runs of y M d H h m s become the year,
    // month, day (ddd and longer: the weekday's name), hour (h too is 0 to 23), minute and
    // second; every other character is copied.
    Zu_XString& SetMaskDate(const Zu_XString& mask, double value);
    Zu_XString& SetMaskDateLoc(const lconv* conv, const Zu_XString& mask, double value);

    // The text, or "" when null; never null.
    operator const char*() const { return m_pData ? m_pData : ""; }

    int GetLength() const { return GetDataLength(); }
    // Characters by the W stepping rule over the length bytes.
    int GetLengthW() const;
    // Byte i; 0 out of range.
    char GetAt(int i) const;
    // Value of character i; 0 out of range.
    zu_wchar GetAtW(int i) const;
    // Byte i becomes c (a zero byte is stored as is); nothing out of range.
    void SetAt(int i, char c);
    // Character i becomes the UTF-8 form of c, resizing the text as needed; nothing out of range.
    void SetAtW(int i, zu_wchar c);

    // True when null or the first byte is zero.
    bool IsEmpty() const { return !m_pData || m_pData[0] == 0; }
    // -1, 0 or 1 by unsigned bytes; null equal to empty.
    int Compare(const char* text) const;
    // After outside code wrote into the data: length := bytes up to the first zero; a text that
    // now starts with a zero byte is released to null. Returns the new length.
    int UpdateLength();
    // Lower-cases the text in place by the runtime's tolower (A to Z in the "C" locale).
    Zu_XString& MakeLower();

    // ---- search (Zu_XStringEdit.cpp) ----
    // Byte positions; the W forms take and give UTF-16 unit indexes. -1 when nothing is found.
    // A negative start counts as 0 (W forms: a negative start has no position and gives -1).
    int Find(const char* part, int start = 0) const;
    int Find(zu_wchar ch, int start = 0) const;
    int FindW(const char* part, int start = 0) const;
    int Findi(const char* part, int start = 0) const;  // case ignored
    int FindiW(const char* part, int start = 0) const;
    // Last position whose bytes begin with the UTF-8 form of ch.
    int ReverseFind(zu_wchar ch) const;
    // Last position below end (negative or past the length: the length) where part begins.
    int ReverseFind(const char* part, int end = -1) const;
    int ReverseFindW(const char* part, int end = -1) const;

    // ---- trimming (Zu_XStringEdit.cpp) ----
    // Blanks are space, tab, carriage return and line feed. A text trimmed to nothing keeps an
    // allocated block of length 0 (empty, not null).
    void TrimLeft();
    void TrimRight();
    void Trim();
    void TrimLeft(char c);
    void TrimRight(char c);
    void Trim(char c);
    // Bytes that occur in set; nothing for a null (or empty) set.
    void TrimLeft(const char* set);
    void TrimRight(const char* set);
    void Trim(const char* set);
    // Trim(), then the enclosing bracket or quote pair removed (zu_trimbrace); a text left empty
    // is released to null.
    void TrimBrace(int unescape);

    // ---- replacing, inserting, deleting (Zu_XStringEdit.cpp) ----
    // Every non-overlapping occurrence, left to right (null to: removed); the number replaced.
    int Replace(const char* from, const char* to);
    int Replace(zu_wchar from, zu_wchar to);
    // count bytes at start (count cut to the end) replaced by text; the count replaced, or a
    // negative count as given (nothing changed); 0 for a start outside the text.
    int Replace(int start, int count, const char* text);
    // The same in characters (a count reaching the end covers the rest); returns bytes replaced.
    int ReplaceW(int start, int count, const char* text);
    // Every occurrence of the UTF-8 form of ch removed; the number removed.
    int Remove(zu_wchar ch);
    // Inserts at pos (cut into 0..length); n below 0: up to the zero. All return the new length.
    int Insert(int pos, const char* text, int n = -1);
    int Insert(int pos, zu_wchar ch);
    int Insert(int pos, const Zu_XString& s);
    // At the position of unit index; appended when the index has no position.
    int InsertW(int index, const char* text);
    int InsertW(int index, zu_wchar ch);
    int InsertW(int index, const Zu_XString& s);
    // count bytes at pos (negative pos: 0; count cut to the end); deleting everything releases
    // the string to null. Returns the new length.
    int Delete(int pos, int count = 1);
    // The same in characters; a negative count or one reaching the end deletes to the end.
    int DeleteW(int index, int count = 1);

    // ---- pieces (Zu_XStringEdit.cpp) ----
    // New strings: the whole text shares the block, nothing selected gives the null string.
    // A negative count means to the end.
    Zu_XString Mid(int start, int count = -1) const;
    Zu_XString MidW(int start, int count = -1) const;
    Zu_XString Left(int n) const;
    Zu_XString LeftW(int n) const;
    Zu_XString Right(int n) const;
    Zu_XString RightW(int n) const;

    // ---- numbers and truth values (Zu_XStringConv.cpp) ----
    // Read with strtol/strtoul/strtod in the current C locale (decimal forms only: no hex floats,
    // "inf" or "nan"); an empty string gives 0, 0.0 or false. Trailing blanks are allowed.
    // Base 0 reads "0x.." as hexadecimal and every other text as decimal (leading zeros too).
    // 1 when the text starts as a number: spaces, at most one sign, spaces, then a digit.
    int IsCompatibleToInteger() const;
    int IsCompatibleToDouble() const;
    int IsCompatibleToDecimal() const;
    // 1 when the first byte is a digit.
    int IsCompatibleToDateTime() const;
    // prefix not 0: a leading number is read and the rest ignored. A text that is no number
    // reads through the double (truncated, low 32 bits; 0 when out of the 64-bit range), then
    // "true" gives 1 and anything else 0.
    int32_t ToInt32(int base = 10, int prefix = 0) const;
    uint32_t ToUInt32(int base = 10, int prefix = 0) const;
    // base 0 reads "0x.." as an integer; a non-number gives NaN or a word form
    // ("true" 1, "false" 0, "Infinity", "-Infinity").
    double ToDouble(int base = 0, int prefix = 0) const;
    // Whole text a number, or NaN (0 for an empty string); no word forms.
    double ConvToDouble(int base = 0) const;
    // Whole text an integer, or 0.
    int32_t ConvToInt32(int base = 10) const;
    // The number truncated to an int32 (low 32 bits), as a double; word forms otherwise.
    double ToIntDouble() const;
    // 0 for "false", "Infinity", "-Infinity" and a ToIntDouble() of 0; else 1 (NaN too).
    int ToBoolean() const;
    static Zu_XString FromBoolean(int b);
    static Zu_XString FromInteger(int32_t v);
    static Zu_XString FromDouble(double v);
    // Sets the text from a printf-style format (Formatv); returns the text, never null.
    const char* Format(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // ---- quoting (Zu_XStringConv.cpp) ----
    // q "'" selects the single quote, any other value the double quote.
    // q, the text with every q doubled, q.
    Zu_XString SingleQuoteStr(char q = '\'') const;
    // q, the text with a backslash before every q and every backslash, q.
    Zu_XString QuoteStr(char q = '"') const;
    // Text inside a leading quote and the same quote as its last byte, C escapes read; the null
    // string when the closing quote is missing; unquoted text is returned as it is. With
    // unicodeEscapes, backslash-u and four hexadecimal digits give that UTF-16 unit in UTF-8: a
    // high and a low surrogate escaped one after the other give their one character (4 bytes),
    // a surrogate without its partner gives U+FFFD; a backslash-u without four digits is an
    // unknown escape (the backslash is dropped).
    Zu_XString UnQuoteStr(bool unicodeEscapes = false) const;

    // ---- XML, URL and base64 (Zu_XStringConv.cpp) ----
    // Tab, line feed, carriage return, space, ", &, ', <, > as entities; shared when none.
    Zu_XString EncodeXml() const;
    Zu_XString DecodeXml() const;
    // This string := the decoding of n bytes of text (which may be this string's own). 1 when
    // every "&" began one of the five named entities, 0 when a numeric or another "&" was met.
    int DecodeXml(const char* text, int n);
    // %XX escapes; component 0 keeps the reserved bytes and "#".
    Zu_XString EncodeUrl(int component = 0) const;
    // %XX for ASCII, %uXXXX for a character from lead byte 0x80 up.
    Zu_XString EscapeUrl() const;
    Zu_XString DecodeUrl(int flag = 0) const;
    // This string := the decoding of n bytes of text (%XX, %uXXXX). 0 on a "%" without valid
    // digits: the string then holds what was decoded before it. flag has no effect.
    int DecodeUrl(const char* text, int n, int flag);
    // RFC 4648 base64 text decoded; an empty buffer for an empty string.
    Zu_Buffer DecodeBase64() const;

    // ---- regular expressions (Zu_XStringConv.cpp, through Zu_Regex) ----
    // options: 1 caseless, 2 multi-line, 4 dot matches all, 8 extended, 0x1000 no automatic
    // capture; UTF-8 mode, any newline, and an empty match never counts.
    // Byte offset of the first match at or after start; -1 when the pattern does not compile,
    // nothing matches or the match fails (malformed UTF-8, limit reached: the error values then
    // hold the Zu_Regex status, below 0). length gets the match's byte length; groups gets the
    // (start, end) pairs of groups 0 to the capture count appended (-1 for a group not taking part).
    int Match(const char* pattern, int options = 0, int start = 0, int* length = nullptr,
              Zu_IntArray* groups = nullptr) const;
    // The text from start with matches (at most maxCount when it is 1 or more) replaced by the
    // template: \d and \{n} give group n, \\ a backslash. Unchanged (shared) when the pattern
    // does not compile or nothing matches from 0.
    Zu_XString Replace(const char* pattern, const char* replacement, int options, int start = 0,
                       int maxCount = 0) const;
    Zu_XString Replace(const char* pattern, const Zu_XStringReplace& replacer, int options,
                       int start = 0, int maxCount = 0) const;
    // The last compile's error on this thread (reset by every Match and pattern Replace): PCRE's
    // error number, offset in the pattern, message (null when none).
    static int GetRegExpErrorCode();
    static int GetRegExpErrorOffset();
    static const char* GetRegExpErrorMsg();

protected:
    // Appends n bytes (n below 0: up to the first zero); nothing for n 0, null bytes or a
    // zero first byte. The bytes may lie inside the own text.
    void ConcatInPlace(const char* bytes, int n);
    // Replaces removeCount bytes at pos by insertCount bytes (which may lie inside the own text).
    // pos and counts must lie within the text; false (nothing changed) when the result would
    // leave the int32 range.
    bool SpliceBytes(int pos, int removeCount, const char* bytes, int insertCount);
};
static_assert(sizeof(Zu_XString) == sizeof(void*), "a string is exactly one pointer");

// Gives the replacement of one regular-expression match; the base gives the match itself.
class ZU_API Zu_XStringReplace {
public:
    ZU_POOL_NEW_DELETE

    virtual ~Zu_XStringReplace() {}
    virtual Zu_XString operator()(const Zu_XString& match) const;
};

ZU_API Zu_XString operator+(const Zu_XString& a, const Zu_XString& b);
ZU_API Zu_XString operator+(const Zu_XString& a, const char* b);
ZU_API Zu_XString operator+(const char* a, const Zu_XString& b);

extern "C" {
// Plain number text into out (at least 32 bytes), terminated; returns the length.
// Integers in decimal; doubles as the shortest round-trip digits, fixed notation for magnitudes
// from 1e-5 up to below 1e21, exponential otherwise ("1e+21", "1.5e-7"), "NaN", "Infinity",
// "-Infinity", and "0" for either zero.
ZU_API int ZuPlainIntText(int32_t value, char* out);
ZU_API int ZuPlainDoubleText(double value, char* out);
}

extern "C" {
// 16 or 17 significant digits of v, the 17th dropped when the shorter form still names v; no
// trailing zeros. v = 0.digits x 10^*decpt. size must be at least 18; 0 (nothing written) for
// null pointers, a smaller size or a non-finite v. Zero clears buf and gives 1 with *decpt 1.
ZU_API int DoubleToShortDigits(char* buf, int size, double v, int* decpt, int* sign);
// Adds one at digits[pos], carrying leftwards over '9's and passing over non-digits; 1 when the
// carry runs off the front (or pos is below 0), else 0.
ZU_API int RoundUpDigits(char* digits, int pos);
}
