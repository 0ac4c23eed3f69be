// Zu_Regex: PCRE compile and match behind an own UTF-8 check and limits sized to the free stack.
#include "foundation/Zu_Regex.h"

#include <pcre.h>

#include <cstring>
#include <mutex>

#include "foundation/Zu_AsciiRun.h"
#include "platform/Zu_StackSpace.h"

namespace {

// Steps of one match attempt (per start position, as PCRE counts them). Enough for backtracking
// over megabytes of text by a simple pattern; an exponential pattern reaches it in well under a
// second.
constexpr unsigned long kMatchLimit = 5000000;
// Stack kept free below the deepest match frame, for PCRE's own callees and the caller's.
constexpr size_t kStackReserve = 128 * 1024;
// Budget used when the thread's stack bounds are unknown.
constexpr size_t kUnknownStackBudget = 256 * 1024;
constexpr unsigned long kMaxRecursion = 10000000;
// Compile refuses deeper nesting when less than this much stack is left.
constexpr size_t kCompileStackFloor = 64 * 1024;
constexpr int kPcreBadUtf8Error = 44;  // PCRE's compile error number for malformed UTF-8
constexpr int kStackPairs = 32;        // match vectors up to this many pairs live on the stack
// Exec options under which a search may skip to the pattern's start bytes: none of them lets a
// match begin elsewhere, and none depends on where the search began (an anchored search is
// checked at its one offset).
constexpr int kSkippingExecOptions = PCRE_ANCHORED | PCRE_NOTBOL | PCRE_NOTEOL | PCRE_NOTEMPTY |
                                     PCRE_NO_UTF8_CHECK | PCRE_NEWLINE_CR | PCRE_NEWLINE_LF |
                                     PCRE_NEWLINE_ANY | PCRE_BSR_ANYCRLF | PCRE_BSR_UNICODE;

// Bytes of one frame of PCRE's recursive matcher (PCRE reports it for a null call).
size_t MatchFrameSize()
{
    static const size_t size = [] {
        int rc = pcre_exec(nullptr, nullptr, nullptr, -999, -999, 0, nullptr, 0);
        return rc < 0 && rc > -100000 ? size_t(-rc) : size_t(1024);
    }();
    return size;
}

// Recursion depth the calling thread can afford from here.
unsigned long RecursionLimit()
{
    size_t space = ZuStackSpaceLeft();
    if (space == 0)
        space = kUnknownStackBudget;
    if (space <= kStackReserve)
        return 1;
    unsigned long depth = (unsigned long)((space - kStackReserve) / 4 * 3 / MatchFrameSize());
    if (depth < 1)
        depth = 1;
    return depth > kMaxRecursion ? kMaxRecursion : depth;
}

// Called by PCRE at each nesting level of a pattern it compiles: nonzero stops the compile.
int CompileStackGuard()
{
    size_t space = ZuStackSpaceLeft();
    return space != 0 && space < kCompileStackFloor ? 1 : 0;
}

// PCRE outlives this library when a host unloads it: take the guard back at unload.
struct StackGuardRelease {
    ~StackGuardRelease()
    {
        if (pcre_stack_guard == CompileStackGuard)
            pcre_stack_guard = nullptr;
    }
} s_stackGuardRelease;

void InstallStackGuard()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (!pcre_stack_guard)  // a guard someone else installed stays
            pcre_stack_guard = CompileStackGuard;
    });
}

int32_t StatusOfExec(int rc)
{
    switch (rc) {
    case PCRE_ERROR_MATCHLIMIT:
    case PCRE_ERROR_RECURSIONLIMIT:
        return ZU_REGEX_E_LIMIT;
    case PCRE_ERROR_NOMEMORY:
        return ZU_REGEX_E_MEMORY;
    case PCRE_ERROR_BADUTF8:
    case PCRE_ERROR_BADUTF8_OFFSET:
        return ZU_REGEX_E_BADUTF8;
    case PCRE_ERROR_BADOFFSET:
    case PCRE_ERROR_BADOPTION:
    case PCRE_ERROR_NULL:
        return ZU_REGEX_E_ARG;
    default:
        return ZU_REGEX_E_INTERNAL;
    }
}

}  // namespace

extern "C" int ZuFindBadUtf8(const char* s, int n)
{
    if (!s)
        return -1;
    if (n < 0) {
        size_t len = std::strlen(s);
        n = len > size_t(INT32_MAX) ? INT32_MAX : int(len);
    }
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
    int i = 0;
    while (i < n) {
        unsigned b = p[i];
        if (b < 0x80) {
            i += ZuAsciiRun::Prefix(p + i, n - i);
            continue;
        }
        int follow;
        unsigned low = 0x80, high = 0xBF;  // allowed range of the second byte
        if (b < 0xC2) {
            return i;  // continuation byte as lead, or an overlong 2-byte form
        } else if (b < 0xE0) {
            follow = 1;
        } else if (b < 0xF0) {
            follow = 2;
            if (b == 0xE0)
                low = 0xA0;  // shortest form only; ED A0..BF (surrogates) is allowed on purpose
        } else if (b < 0xF5) {
            follow = 3;
            if (b == 0xF0)
                low = 0x90;
            else if (b == 0xF4)
                high = 0x8F;  // nothing beyond U+10FFFF
        } else {
            return i;
        }
        if (follow > n - i - 1)
            return i;
        if (p[i + 1] < low || p[i + 1] > high)
            return i;
        for (int k = 2; k <= follow; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return i;
        }
        i += follow + 1;
    }
    return -1;
}

Zu_RegexSubject::Zu_RegexSubject(const char* text, int length)
    : m_text(text), m_length(0), m_status(0), m_badOffset(-1)
{
    if (!text) {
        m_status = ZU_REGEX_E_ARG;
        return;
    }
    if (length < 0) {
        size_t len = std::strlen(text);
        if (len > size_t(INT32_MAX)) {
            m_status = ZU_REGEX_E_ARG;
            return;
        }
        length = int(len);
    }
    m_length = length;
    m_badOffset = ZuFindBadUtf8(text, length);
    if (m_badOffset >= 0)
        m_status = ZU_REGEX_E_BADUTF8;
}

int32_t Zu_Regex::Compile(const char* pattern, int options)
{
    Free();
    m_errorCode = 0;
    m_errorOffset = -1;
    m_errorMsg = nullptr;
    if (!pattern)
        return ZU_REGEX_E_ARG;
    int bad = ZuFindBadUtf8(pattern, -1);
    if (bad >= 0) {
        m_errorCode = kPcreBadUtf8Error;
        m_errorOffset = bad;
        m_errorMsg = "invalid UTF-8 string";
        return ZU_REGEX_E_BADUTF8;
    }
    InstallStackGuard();
    // Checked above, so PCRE's own check (which refuses the stored surrogate forms) is skipped.
    int flags = (options & ~PCRE_NO_UTF8_CHECK) | PCRE_UTF8 | PCRE_NO_UTF8_CHECK;
    int errorCode = 0;
    const char* errorMsg = nullptr;
    int errorOffset = -1;
    pcre* code = pcre_compile2(pattern, flags, &errorCode, &errorMsg, &errorOffset, nullptr);
    if (!code) {
        m_errorCode = errorCode;
        m_errorOffset = errorOffset;
        m_errorMsg = errorMsg;
        return ZU_REGEX_E_PATTERN;
    }
    int captures = 0;
    if (pcre_fullinfo(code, nullptr, PCRE_INFO_CAPTURECOUNT, &captures) != 0 || captures < 0) {
        pcre_free(code);
        return ZU_REGEX_E_INTERNAL;
    }
    m_code = code;
    m_captureCount = captures;
    m_hasStartSet = ZuRegexFindStartSet(pattern, flags, &m_startSet);
    m_startByte = m_hasStartSet ? m_startSet.Single() : -1;
    return 0;
}

int32_t Zu_Regex::CopyFrom(const Zu_Regex& other)
{
    if (this == &other)
        return m_code ? 0 : ZU_REGEX_E_ARG;
    Free();
    m_errorCode = 0;
    m_errorOffset = -1;
    m_errorMsg = nullptr;
    if (!other.m_code)
        return ZU_REGEX_E_ARG;
    size_t size = 0;
    if (pcre_fullinfo(static_cast<const pcre*>(other.m_code), nullptr, PCRE_INFO_SIZE, &size) != 0 ||
        size == 0)
        return ZU_REGEX_E_INTERNAL;
    void* code = pcre_malloc(size);  // pcre_free releases it
    if (!code)
        return ZU_REGEX_E_MEMORY;
    std::memcpy(code, other.m_code, size);
    m_code = code;
    m_captureCount = other.m_captureCount;
    m_startSet = other.m_startSet;
    m_hasStartSet = other.m_hasStartSet;
    m_startByte = other.m_startByte;
    return 0;
}

int Zu_Regex::GetCaptureCount() const
{
    return m_code ? m_captureCount : -1;
}

int Zu_Regex::FindStart(const char* text, int from, int length) const
{
    if (m_startByte >= 0) {
        const void* hit = std::memchr(text + from, m_startByte, size_t(length - from));
        return hit ? int(static_cast<const char*>(hit) - text) : -1;
    }
    for (int i = from; i < length; ++i) {
        if (m_startSet.Has(static_cast<unsigned char>(text[i])))
            return i;
    }
    return -1;
}

int32_t Zu_Regex::Exec(const Zu_RegexSubject& subject, int start, int options, int* offsets,
                       int pairCount) const
{
    if (!m_code || pairCount < 0 || (pairCount > 0 && !offsets))
        return ZU_REGEX_E_ARG;
    if (subject.GetStatus() != 0)
        return subject.GetStatus();
    const char* text = subject.GetText();
    const int length = subject.GetLength();
    if (start < 0 || start > length)
        return ZU_REGEX_E_ARG;
    // Unchecked matching needs a start on a character boundary.
    if (start < length && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
        return ZU_REGEX_E_ARG;
    // Attempts before the next start byte cannot succeed. Start bytes are ASCII or lead bytes,
    // so the new start is on a character boundary too.
    if (m_hasStartSet && (options & ~kSkippingExecOptions) == 0) {
        int at;
        if (options & PCRE_ANCHORED)
            at = start < length && m_startSet.Has(static_cast<unsigned char>(text[start])) ? start
                                                                                         : -1;
        else
            at = FindStart(text, start, length);
        if (at < 0)
            return 0;
        start = at;
    }

    const int vectorPairs = m_captureCount + 1;
    int stackVector[kStackPairs * 3];
    int* vector = stackVector;
    if (vectorPairs > kStackPairs) {
        vector = static_cast<int*>(ZuMemAlloc(sizeof(int) * 3 * size_t(vectorPairs)));
        if (!vector)
            return ZU_REGEX_E_MEMORY;
    }

    pcre_extra extra;
    std::memset(&extra, 0, sizeof extra);
    extra.flags = PCRE_EXTRA_MATCH_LIMIT | PCRE_EXTRA_MATCH_LIMIT_RECURSION;
    extra.match_limit = kMatchLimit;
    extra.match_limit_recursion = RecursionLimit();
    int flags = (options & ~PCRE_NO_UTF8_CHECK) | PCRE_NO_UTF8_CHECK;  // checked by the subject
    int rc = pcre_exec(static_cast<const pcre*>(m_code), &extra, text, length, start, flags, vector,
                       vectorPairs * 3);

    int32_t status;
    if (rc >= 0) {
        // rc pairs were set (0: all of them); pairs PCRE did not reach read as unset.
        int set = rc == 0 ? vectorPairs : rc;
        for (int k = 0; k < pairCount; ++k) {
            bool has = k < set && k < vectorPairs;
            offsets[2 * k] = has ? vector[2 * k] : -1;
            offsets[2 * k + 1] = has ? vector[2 * k + 1] : -1;
        }
        status = 1;
    } else if (rc == PCRE_ERROR_NOMATCH) {
        status = 0;
    } else {
        status = StatusOfExec(rc);
    }
    if (vector != stackVector)
        ZuMemFree(vector);
    return status;
}

int32_t Zu_Regex::Exec(const char* text, int length, int start, int options, int* offsets,
                       int pairCount) const
{
    Zu_RegexSubject subject(text, length);
    return Exec(subject, start, options, offsets, pairCount);
}

void Zu_Regex::Free()
{
    if (m_code) {
        pcre_free(m_code);
        m_code = nullptr;
    }
    m_captureCount = 0;
    m_hasStartSet = false;
    m_startByte = -1;
}
