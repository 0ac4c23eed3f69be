// Zu_ParseUtil: the tokeniser over UTF-8 script text: blanks, comments, punctuators, keywords,
// names, strings and numbers, each returned as the operation code it stands for.
#include "ScriptLib/compile/Zu_ParseUtil.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "ScriptLib/compile/Zu_CompileInternal.h"
#include "foundation/Zu_Status.h"

namespace {

// The name table of the thread's innermost record (records live on the stack and nest).
thread_local Zu_XStrHashArrayBase* t_shareNames = nullptr;

// ---- keywords: the rows of the opcode table that carry a word, sorted by (length, text) ----

struct KeywordRow {
    const char* text;
    int length;
    int16_t code;
};

constexpr int ConstLength(const char* text)
{
    int n = 0;
    while (text[n])
        ++n;
    return n;
}

// Byte order of two words of equal length.
constexpr int ConstCompare(const char* a, const char* b, int n)
{
    for (int i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return (unsigned char)a[i] < (unsigned char)b[i] ? -1 : 1;
    }
    return 0;
}

constexpr bool KeywordLess(const KeywordRow& a, const KeywordRow& b)
{
    if (a.length != b.length)
        return a.length < b.length;
    return ConstCompare(a.text, b.text, a.length) < 0;
}

constexpr int kKeywordCount = 0
#define ZU_EXPR_OP(kind, name, value, level, dump, keyword) +((keyword) != nullptr ? 1 : 0)
#include "ScriptLib/compile/Zu_ExprOpcodes.def"
    ;

constexpr std::array<KeywordRow, kKeywordCount> BuildKeywords()
{
    struct Source {
        const char* text;
        int16_t code;
    };
    const Source all[] = {
#define ZU_EXPR_OP(kind, name, value, level, dump, keyword) {keyword, ZUEXPR_##kind##_##name},
#include "ScriptLib/compile/Zu_ExprOpcodes.def"
    };
    std::array<KeywordRow, kKeywordCount> rows{};
    int n = 0;
    for (const Source& row : all) {
        if (row.text)
            rows[n++] = KeywordRow{row.text, ConstLength(row.text), row.code};
    }
    for (int i = 1; i < n; ++i) {  // insertion sort: constexpr and small
        KeywordRow key = rows[i];
        int j = i - 1;
        while (j >= 0 && KeywordLess(key, rows[j])) {
            rows[j + 1] = rows[j];
            --j;
        }
        rows[j + 1] = key;
    }
    return rows;
}

constexpr std::array<KeywordRow, kKeywordCount> s_keywords = BuildKeywords();

constexpr bool KeywordsAreSound()
{
    for (int i = 0; i < kKeywordCount; ++i) {
        if (s_keywords[i].length < 2 || s_keywords[i].length > 12)
            return false;
        if (i > 0 && !KeywordLess(s_keywords[i - 1], s_keywords[i]))
            return false;  // a word given to two codes
    }
    return true;
}
static_assert(kKeywordCount == 63, "the tokeniser knows 63 keywords");
static_assert(KeywordsAreSound(), "keywords are 2 to 12 bytes and each names one code");

// The code of the keyword spelt by the n bytes at word, or 0.
int FindKeyword(const char* word, int n)
{
    int low = 0;
    int high = kKeywordCount;
    while (low < high) {
        const int mid = (low + high) / 2;
        const KeywordRow& row = s_keywords[mid];
        int order = row.length != n ? (row.length < n ? -1 : 1) : std::memcmp(row.text, word, size_t(n));
        if (order == 0)
            return row.code;
        if (order < 0)
            low = mid + 1;
        else
            high = mid;
    }
    return 0;
}

// ---- punctuators, longest first ----

struct Punctuator {
    char text[5];
    int length;
    int16_t code;
};

const Punctuator s_punctuators[] = {
    {">>>=", 4, ZUEXPR_OP_ZRSHSET},
    {"!==", 3, ZUEXPR_OP_EXNTEQ},  {"===", 3, ZUEXPR_OP_EXEQ},    {"<<=", 3, ZUEXPR_OP_LSHSET},
    {">>=", 3, ZUEXPR_OP_RSHSET},  {">>>", 3, ZUEXPR_OP_ZRSHIFT}, {"&&=", 3, ZUEXPR_OP_LANDSET},
    {"||=", 3, ZUEXPR_OP_LORSET},  {"^^=", 3, ZUEXPR_OP_LXORSET},
    {"!=", 2, ZUEXPR_OP_NTEQ},     {"%=", 2, ZUEXPR_OP_MODSET},   {"&=", 2, ZUEXPR_OP_ANDSET},
    {"&&", 2, ZUEXPR_OP_AND},      {"*=", 2, ZUEXPR_OP_MULSET},   {"+=", 2, ZUEXPR_OP_ADDSET},
    {"++", 2, ZUEXPR_OP_SININC},   {"-=", 2, ZUEXPR_OP_MINSET},   {"--", 2, ZUEXPR_OP_SINDEC},
    {"/=", 2, ZUEXPR_OP_DIVSET},   {"<=", 2, ZUEXPR_OP_LTEQ},     {"<<", 2, ZUEXPR_OP_LSHIFT},
    {"<>", 2, ZUEXPR_OP_NTEQ},     {"==", 2, ZUEXPR_OP_EQ},       {">=", 2, ZUEXPR_OP_GTEQ},
    {">>", 2, ZUEXPR_OP_RSHIFT},   {"^=", 2, ZUEXPR_OP_XORSET},   {"^^", 2, ZUEXPR_OP_XOR},
    {"|=", 2, ZUEXPR_OP_ORSET},    {"||", 2, ZUEXPR_OP_OR},
    {"!", 1, ZUEXPR_OP_NOT},       {"%", 1, ZUEXPR_OP_MOD},       {"&", 1, ZUEXPR_OP_BAND},
    {"(", 1, ZUEXPR_OP_PAREN},     {")", 1, ZUEXPR_MASK_SS_POP},  {"*", 1, ZUEXPR_OP_MUL},
    {"+", 1, ZUEXPR_OP_ADD},       {",", 1, ZUEXPR_RV_COMMA},     {"-", 1, ZUEXPR_OP_MIN},
    {".", 1, ZUEXPR_OP_DOT},       {"/", 1, ZUEXPR_OP_DIV},       {":", 1, ZUEXPR_OP_COLON},
    {";", 1, ZUEXPR_RV_SEMICOL},   {"<", 1, ZUEXPR_OP_LT},        {"=", 1, ZUEXPR_OP_SET},
    {">", 1, ZUEXPR_OP_GT},        {"?", 1, ZUEXPR_OP_QUESTION},  {"[", 1, ZUEXPR_OP_BRACKET},
    {"]", 1, ZUEXPR_OP_POPBRACKET}, {"^", 1, ZUEXPR_OP_BXOR},     {"{", 1, ZUEXPR_OP_BRACE},
    {"}", 1, ZUEXPR_OP_POPBRACE},  {"~", 1, ZUEXPR_OP_BNOT},      {"|", 1, ZUEXPR_OP_BOR},
};

// The punctuator at p (n bytes available): its code and length, or 0.
int MatchPunctuator(const unsigned char* p, int n, int* length)
{
    for (const Punctuator& punct : s_punctuators) {
        if (punct.text[0] == char(p[0]) && punct.length <= n &&
            std::memcmp(punct.text, p, size_t(punct.length)) == 0) {
            *length = punct.length;
            return punct.code;
        }
    }
    return 0;
}

// ---- character classes ----

inline bool IsBlank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

inline bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

inline int HexDigitValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

inline bool IsWordByte(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_';
}

// FindQuoteEnd with the reason of a failure: *ranOut is true when the range ended first (rather
// than a line end or a zero byte).
int ScanQuote(const unsigned char* p, int n, bool* ranOut)
{
    *ranOut = false;
    if (n < 2 || (p[0] != '\'' && p[0] != '"'))
        return -1;
    const unsigned char quote = p[0];
    for (int i = 1; i < n; ++i) {
        const unsigned char c = p[i];
        if (c == 0 || c == '\r' || c == '\n')
            return -1;
        if (c == quote)
            return i + 1;
        if (c == '\\' && i + 1 < n && p[i + 1] != 0) {
            ++i;  // the escaped byte
            if (p[i] == '\r' && i + 1 < n && p[i + 1] == '\n')
                ++i;  // CR LF counts as one byte here
        }
    }
    *ranOut = true;
    return -1;
}

// Length of the decimal floating-point text at p: digits, an optional fraction, an optional
// exponent (taken only with a digit after it).
int ScanDecimal(const unsigned char* p, int n)
{
    int i = 0;
    while (i < n && IsDigit(p[i]))
        ++i;
    if (i < n && p[i] == '.') {
        ++i;
        while (i < n && IsDigit(p[i]))
            ++i;
    }
    if (i < n && (p[i] == 'e' || p[i] == 'E')) {
        int j = i + 1;
        if (j < n && (p[j] == '+' || p[j] == '-'))
            ++j;
        if (j < n && IsDigit(p[j])) {
            while (j < n && IsDigit(p[j]))
                ++j;
            i = j;
        }
    }
    return i;
}

// The double that the n bytes of decimal text at p spell, in any locale. A magnitude beyond
// the double range gives infinity or zero.
double DecimalValue(const unsigned char* p, int n)
{
    const char* text = reinterpret_cast<const char*>(p);
    double value = 0;
    std::from_chars_result r = std::from_chars(text, text + n, value, std::chars_format::general);
    if (r.ec == std::errc())
        return value;
    // Out of range: the decimal exponent of the leading digit tells overflow from underflow.
    int i = 0;
    int integerDigits = 0;
    int firstNonzero = -1;  // index in the text, point included
    bool seenPoint = false;
    for (; i < n && (IsDigit(p[i]) || p[i] == '.'); ++i) {
        if (p[i] == '.') {
            seenPoint = true;
            continue;
        }
        if (!seenPoint)
            ++integerDigits;
        if (firstNonzero < 0 && p[i] != '0')
            firstNonzero = i;
    }
    if (firstNonzero < 0)
        return 0;
    // Scientific exponent of the leading digit: in the integer part it stands
    // integerDigits - index - 1 places left of the point, in the fraction index - integerDigits
    // places right of it.
    const int64_t leading = firstNonzero < integerDigits ? integerDigits - firstNonzero - 1
                                                         : -(firstNonzero - integerDigits);
    int64_t exponent = 0;
    if (i < n && (p[i] == 'e' || p[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < n && (p[i] == '+' || p[i] == '-'))
            negative = p[i++] == '-';
        for (; i < n && IsDigit(p[i]); ++i) {
            if (exponent < 100000000)
                exponent = exponent * 10 + (p[i] - '0');
        }
        if (negative)
            exponent = -exponent;
    }
    return leading + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

// A double that an INT32 holds exactly (numbers here are never negative).
inline bool IsSmallInteger(double d)
{
    return std::isfinite(d) && d == std::trunc(d) && d <= 2147483647.0;
}

// The value of n digits of a power-of-two radix (bits per digit 3 or 4), rounded to the nearest
// double (ties to even); beyond the double range, infinity. Every digit is valid.
double RadixDigitsValue(const unsigned char* p, int n, int bits)
{
    int i = 0;
    while (i < n && p[i] == '0')
        ++i;
    // The leading 61 to 64 bits exactly; the digits after them only as a sticky bit, which is
    // far below the rounding position of a double and so breaks ties the right way.
    uint64_t mantissa = 0;
    for (; i < n && mantissa <= (UINT64_MAX >> bits); ++i)
        mantissa = (mantissa << bits) | uint64_t(HexDigitValue(p[i]));
    int64_t shift = 0;
    bool sticky = false;
    for (; i < n; ++i) {
        sticky = sticky || p[i] != '0';
        if (shift < 4096)
            shift += bits;  // far past the double range already
    }
    if (sticky)
        mantissa |= 1;
    return std::ldexp(double(mantissa), int(shift));
}

// PCRE_ANCHORED: the match must start at the offset given. The pattern itself has no "^",
// which would only match at offset 0 of the subject.
constexpr int kExecAnchored = 0x00000010;

const char kIdentifierPattern[] =
    "([\\p{L}\\p{Nl}$_]|\\\\u[0-9a-fA-F]{4})"
    "([\\p{L}\\p{Nl}\\p{Mn}\\p{Mc}\\p{Nd}\\p{Pc}$_]|\\\\u[0-9a-fA-F]{4})*+";

}  // namespace

// ---- construction ----

Zu_ParseUtil::Zu_ParseUtil()
    : m_pSource(nullptr), m_nLength(0), m_nPos(-1), m_nLine(-1), m_nLastToken(0),
      m_nNumberKind(0), m_pList(nullptr), m_nEvalFlag(0), m_nUsesEval(0), m_nUsesArguments(0),
      m_nSuperState(-2), m_nPendingLabelPos(-1), m_nMarkedLine(-1), m_subject("", 0),
      m_nValidLength(0), m_pNames(t_shareNames ? t_shareNames : &m_names),
      m_pOuterNames(t_shareNames)
{
    t_shareNames = m_pNames;
    m_numberValue.dblVal = 0;
    m_identifier.Compile(kIdentifierPattern, ZU_REGEX_NO_AUTO_CAPTURE);
}

Zu_ParseUtil::~Zu_ParseUtil()
{
    while (GetContextCount() > 0)
        PopContext();
    t_shareNames = m_pOuterNames;
}

void Zu_ParseUtil::Attach(const char* source, int length, Zu_ExprOpList* list, int keep)
{
    m_pSource = source;
    m_nLength = source && length > 0 ? length : 0;
    m_nPos = 0;
    m_nLine = 0;
    m_pList = list;
    if (list && !keep)
        list->SetCount(0);
    m_subject = Zu_RegexSubject(source ? source : "", m_nLength);
    m_nValidLength = m_nLength;
    if (m_subject.GetStatus() == ZU_REGEX_E_BADUTF8) {
        m_nValidLength = m_subject.GetBadOffset();
        m_subject = Zu_RegexSubject(source, m_nValidLength);
    }
}

// ---- statement contexts ----

Zu_ParseUtil::StatementContext* Zu_ParseUtil::PushContext(int32_t kind)
{
    StatementContext* context = new StatementContext;
    if (!context)
        return nullptr;
    context->kind = kind;
    if (m_contexts.Add(context) < 0) {
        delete context;
        return nullptr;
    }
    return context;
}

void Zu_ParseUtil::PopContext()
{
    const int32_t count = m_contexts.GetCount();
    if (count == 0)
        return;
    StatementContext* context = static_cast<StatementContext*>(m_contexts.GetAt(count - 1));
    m_contexts.RemoveAt(count - 1);
    delete context;
}

void Zu_ParseUtil::GetNumberValue(Zu_Variant& out) const
{
    if (m_nNumberKind == 1)
        out.AssignInt32(m_numberValue.intVal);
    else if (m_nNumberKind == 2)
        out.AssignDouble(m_numberValue.dblVal);
    else
        out.Reset();
}

// ---- static scanners ----

int Zu_ParseUtil::FindWordEnd(const char* text, int length)
{
    if (length < 1 || !text)
        return length < 1 ? length : 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    for (int i = 0; i < length; ++i) {
        if (p[i] == 0)
            return length;
        if (!IsWordByte(p[i]))
            return i;
    }
    return length;
}

int Zu_ParseUtil::FindQuoteEnd(const char* text, int length)
{
    if (!text)
        return -1;
    bool ranOut;
    return ScanQuote(reinterpret_cast<const unsigned char*>(text), length, &ranOut);
}

int Zu_ParseUtil::FindRegExpEnd(const char* text, int length)
{
    if (!text || length < 1 || text[0] != '/')
        return -1;
    int i = 1;
    while (i < length && text[i] != 0) {
        const char c = text[i];
        if (c == '\n')
            return -1;
        if (c == '/') {
            ++i;
            break;
        }
        if (c == '\\' && i + 1 < length)
            ++i;
        ++i;
    }
    if (i > length)
        i = length;
    return i + FindWordEnd(text + i, length - i);
}

// ---- the tokeniser ----

int Zu_ParseUtil::IdentifierAt(int32_t pos) const
{
    if (!m_identifier.IsCompiled() || pos < 0 || pos >= m_nValidLength)
        return 0;
    int offsets[2];
    const int32_t found = m_identifier.Exec(m_subject, pos, kExecAnchored, offsets, 1);
    if (found == ZU_REGEX_E_LIMIT)
        Zu_CompileDepth::s_stackShort = true;  // the match's depth is bounded by the free stack
    if (found != 1)
        return 0;
    return offsets[1] > pos ? offsets[1] - pos : 0;
}

Zu_XString Zu_ParseUtil::ShareName(const Zu_XString& name)
{
    const int32_t pos = m_pNames->AddName(name);
    const Zu_XString& kept = m_pNames->GetNameAt(pos);
    return pos >= 0 && kept.GetLength() == name.GetLength() ? kept : name;
}

Zu_XString Zu_ParseUtil::DecodeName(const char* text, int length)
{
    if (!text || length <= 0)
        return Zu_XString();
    if (!std::memchr(text, '\\', size_t(length)))
        return Zu_XString(text, length);
    // A name holds no quote and no other backslash: its escapes read as those of a string.
    Zu_XString quoted("\"");
    quoted += Zu_XString(text, length);
    quoted += '"';
    return quoted.UnQuoteStr(true);
}

bool Zu_ParseUtil::EscapedNameIsValid(int32_t pos, int length) const
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(m_pSource) + pos;
    for (int i = 0; i < length; ++i) {
        if (p[i] != '\\' || i + 5 >= length)
            continue;
        int unit = 0;
        for (int k = i + 2; k < i + 6; ++k)
            unit = unit * 16 + HexDigitValue(p[k]);  // the pattern took four digits
        if (unit == 0)
            return false;
        i += 5;
    }
    const Zu_XString name = DecodeName(m_pSource + pos, length);
    const int n = name.GetLength();
    if (n == 0 || std::memchr(static_cast<const char*>(name), '\\', size_t(n)))
        return false;
    int offsets[2];
    return m_identifier.Exec(name, n, 0, kExecAnchored, offsets, 1) == 1 && offsets[1] == n;
}

int Zu_ParseUtil::EndOfValidText()
{
    m_nPos = m_nValidLength;
    return m_nValidLength < m_nLength ? ZU_E_INVALIDCHAR : 0;
}

int Zu_ParseUtil::NextToken(int* tokenLength)
{
    int unused;
    if (!tokenLength)
        tokenLength = &unused;
    *tokenLength = 0;
    if (!m_pSource || m_nPos < 0 || m_nPos >= m_nLength)
        return 0;
    if (m_nLine < 0)
        m_nLine = 0;

    const unsigned char* s = reinterpret_cast<const unsigned char*>(m_pSource);
    const int32_t end = m_nValidLength;
    int32_t pos = m_nPos;

    // Blanks and comments.
    for (;;) {
        while (pos < end && IsBlank(s[pos])) {
            if (s[pos] == '\n')
                ++m_nLine;
            ++pos;
        }
        if (pos >= end)
            return EndOfValidText();
        if (s[pos] != '/' || pos + 1 >= end)
            break;
        if (s[pos + 1] == '/') {
            const void* lf = std::memchr(s + pos + 2, '\n', size_t(end - pos - 2));
            if (!lf)
                return EndOfValidText();
            ++m_nLine;
            pos = int32_t(static_cast<const unsigned char*>(lf) - s) + 1;
            continue;
        }
        if (s[pos + 1] == '*') {
            int32_t lines = 0;
            int32_t i = pos + 2;
            while (i + 1 < end && !(s[i] == '*' && s[i + 1] == '/')) {
                if (s[i] == '\n')
                    ++lines;
                ++i;
            }
            if (i + 1 >= end) {
                if (end < m_nLength) {  // the comment runs into a malformed byte
                    for (; i < end; ++i)
                        lines += s[i] == '\n';
                    m_nLine += lines;
                    return EndOfValidText();
                }
                m_nPos = pos;  // the line stays that of the comment's start
                return ZU_E_UNTERMCOMMENT;
            }
            m_nLine += lines;
            pos = i + 2;
            continue;
        }
        break;
    }

    m_nPos = pos;
    const unsigned char c = s[pos];
    const int32_t rest = end - pos;

    if (c == '\'' || c == '"') {
        bool ranOut;
        const int n = ScanQuote(s + pos, rest, &ranOut);
        if (n > 0) {
            *tokenLength = n;
            return ZUEXPR_OP_STRING;
        }
        if (ranOut && end < m_nLength)
            return EndOfValidText();
        return ZU_E_UNTERMSTRING;
    }

    if (IsDigit(c) || (c == '.' && rest > 1 && IsDigit(s[pos + 1])))
        return ReadNumber(tokenLength);

    int length = 0;
    int code = MatchPunctuator(s + pos, rest, &length);
    if (code) {
        *tokenLength = length;
        return code;
    }

    // A word: a keyword unless it follows a member dot, else a name.
    if (c != 0x00 && c != 0x80 && !(pos > 0 && s[pos - 1] == '.')) {
        const int wordLength = FindWordEnd(m_pSource + pos, rest);
        if (wordLength >= 2 && wordLength <= 12) {
            code = FindKeyword(m_pSource + pos, wordLength);
            if (code) {
                *tokenLength = wordLength;
                return code;
            }
        }
    }
    length = IdentifierAt(pos);
    if (length == 0)
        return ZU_E_INVALIDCHAR;
    if (std::memchr(s + pos, '\\', size_t(length)) && !EscapedNameIsValid(pos, length))
        return ZU_E_INVALIDCHAR;  // an escape that spells no name character
    *tokenLength = length;
    return ZUEXPR_OP_VAR;
}

int Zu_ParseUtil::ReadNumber(int* tokenLength)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(m_pSource) + m_nPos;
    const int32_t n = m_nValidLength - m_nPos;
    // A value that an INT32 holds is kind 1, any other kind 2.
    auto integer = [this](double value) {
        if (IsSmallInteger(value)) {
            m_nNumberKind = 1;
            m_numberValue.intVal = int32_t(value);
        } else {
            m_nNumberKind = 2;
            m_numberValue.dblVal = value;
        }
    };

    // Hexadecimal: an INT32 when it fits, else the exact value (rounded) as a double.
    if (p[0] == '0' && n >= 2 && (p[1] == 'x' || p[1] == 'X')) {
        int32_t i = 2;
        while (i < n && HexDigitValue(p[i]) >= 0)
            ++i;
        if (i == 2)
            i = 1;  // "0x" alone: the number 0, then a name that begins with the x
        if (IdentifierAt(m_nPos + i) > 0)
            return ZU_E_BADNUMBER;
        integer(RadixDigitsValue(p + 2, i - 2, 4));
        *tokenLength = i;
        return ZUEXPR_OP_NUMBER;
    }

    // The decimal forms: the longest decimal text, by its length and value. A kind 2 value is
    // taken without the name check when its text is longer than the limit for its form
    // (integral or with a fraction).
    auto decimal = [&](int32_t integralLimit, int32_t fractionLimit) -> int {
        const int32_t length = ScanDecimal(p, n);
        const double value = DecimalValue(p, length);
        *tokenLength = length;
        integer(value);
        if (m_nNumberKind == 2) {
            const bool integral = std::isfinite(value) && value == std::trunc(value);
            if (length > (integral ? integralLimit : fractionLimit))
                return ZUEXPR_OP_NUMBER;
        }
        if (IdentifierAt(m_nPos + length) > 0) {
            *tokenLength = 0;
            return ZU_E_EXPECTSEMICOLON;
        }
        return ZUEXPR_OP_NUMBER;
    };

    if (p[0] == '0') {
        // Octal: digits 0 to 7, valued as hexadecimal digits are.
        int32_t i = 1;
        while (i < n && p[i] >= '0' && p[i] <= '7')
            ++i;
        if (i < n && p[i] == '.') {
            if (i > 1)
                return ZU_E_BADNUMBER;  // "012.5"
            // "0." and what follows: a decimal; a long text is kind 2 whatever its value.
            const int32_t length = ScanDecimal(p, n);
            if (length > 18) {
                m_nNumberKind = 2;
                m_numberValue.dblVal = DecimalValue(p, length);
                *tokenLength = length;
                return ZUEXPR_OP_NUMBER;
            }
            return decimal(INT32_MAX, INT32_MAX);
        }
        if (IdentifierAt(m_nPos + i) > 0)
            return ZU_E_EXPECTSEMICOLON;
        integer(RadixDigitsValue(p + 1, i - 1, 3));
        *tokenLength = i;
        return ZUEXPR_OP_NUMBER;
    }

    if (p[0] == '.') {
        const int32_t length = ScanDecimal(p, n);
        if (length > 17) {
            m_nNumberKind = 2;
            m_numberValue.dblVal = DecimalValue(p, length);
            *tokenLength = length;
            return ZUEXPR_OP_NUMBER;
        }
        return decimal(INT32_MAX, INT32_MAX);
    }

    // 1 to 9: an integral value above the int32 range is checked only up to 16 bytes, a
    // fraction up to 17.
    return decimal(16, 17);
}
