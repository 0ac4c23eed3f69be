// Zu_Regex: the library's one gate to PCRE. Patterns and subjects are checked as UTF-8 here, and
// every match runs under a step limit and a recursion limit sized to the caller's free stack, so a
// hostile pattern or text ends with a status instead of a hang or a stack overflow.
#pragma once

#include <cstdint>

#include "foundation/Zu_RegexStart.h"
#include "platform/Zu_Platform.h"

// Compile and exec options carry PCRE's bit values; UTF-8 mode is always on and the UTF-8 check
// is the helper's own, so PCRE_NO_UTF8_CHECK (0x2000) is ignored when a caller passes it.
constexpr int ZU_REGEX_CASELESS = 0x00000001;
constexpr int ZU_REGEX_MULTILINE = 0x00000002;
constexpr int ZU_REGEX_DOTALL = 0x00000004;
constexpr int ZU_REGEX_EXTENDED = 0x00000008;
constexpr int ZU_REGEX_NOTEMPTY = 0x00000400;        // exec: an empty match does not count
constexpr int ZU_REGEX_NO_AUTO_CAPTURE = 0x00001000;  // compile: plain (...) does not capture
constexpr int ZU_REGEX_NEWLINE_ANY = 0x00400000;

// Statuses (0 success). A pattern error also leaves PCRE's error number, offset and message.
constexpr int32_t ZU_REGEX_E_PATTERN = -101;  // the pattern does not compile
constexpr int32_t ZU_REGEX_E_BADUTF8 = -102;  // pattern or subject is not well-formed UTF-8
constexpr int32_t ZU_REGEX_E_LIMIT = -103;    // step or recursion limit reached: no answer
constexpr int32_t ZU_REGEX_E_ARG = -104;      // no pattern compiled, null text, bad offset or size
constexpr int32_t ZU_REGEX_E_MEMORY = -105;   // PCRE could not allocate
constexpr int32_t ZU_REGEX_E_INTERNAL = -106; // any other failure reported by PCRE

// A subject checked once for UTF-8 form, so a loop of matches over one text checks it once.
// It only points at the text, which must stay unchanged while the subject is used.
// Accepted: 1 to 4 byte sequences in shortest form up to U+10FFFF, and the 3-byte forms of
// surrogate units (ED A0..BF xx), which the library stores for characters beyond the BMP.
class ZU_API Zu_RegexSubject {
public:
    // length below 0: up to the first zero byte. A null text is refused.
    Zu_RegexSubject(const char* text, int length);

    const char* GetText() const { return m_text; }
    int GetLength() const { return m_length; }
    // 0, ZU_REGEX_E_BADUTF8 or ZU_REGEX_E_ARG.
    int32_t GetStatus() const { return m_status; }
    // Byte offset of the first malformed sequence; -1 when the text is well formed.
    int GetBadOffset() const { return m_badOffset; }

private:
    const char* m_text;
    int m_length;
    int32_t m_status;
    int m_badOffset;
};

class ZU_API Zu_Regex {
public:
    ZU_POOL_NEW_DELETE

    Zu_Regex() noexcept {}
    ~Zu_Regex() { Free(); }
    Zu_Regex(const Zu_Regex&) = delete;
    Zu_Regex& operator=(const Zu_Regex&) = delete;

    // Compiles a zero-terminated pattern (replacing any earlier one). 0, ZU_REGEX_E_PATTERN
    // (GetErrorCode/Offset/Msg tell why), ZU_REGEX_E_BADUTF8 (reported as PCRE's error 44 at the
    // offset of the bad byte) or ZU_REGEX_E_ARG for a null pattern.
    int32_t Compile(const char* pattern, int options);
    // Makes this a copy of other's compiled pattern (replacing any earlier one), as a compile of
    // other's pattern would: a compiled pattern is one block that points nowhere but into PCRE's
    // default tables. 0, ZU_REGEX_E_ARG when other has none, ZU_REGEX_E_MEMORY, or
    // ZU_REGEX_E_INTERNAL when PCRE does not tell the pattern's size.
    int32_t CopyFrom(const Zu_Regex& other);
    bool IsCompiled() const { return m_code != nullptr; }
    // Capturing groups of the compiled pattern; -1 when none is compiled.
    int GetCaptureCount() const;

    // Searches subject from byte offset start (0..length, not inside a character). On a match
    // returns 1 and fills offsets with pairCount (start, end) pairs: the whole match, then groups
    // 1, 2, ...; a group that took no part, or that the pattern lacks, gets -1, -1. offsets may be
    // null when pairCount is 0. No match: 0. Otherwise a negative status.
    int32_t Exec(const Zu_RegexSubject& subject, int start, int options, int* offsets,
                 int pairCount) const;
    // The same over text of length bytes (below 0: up to the zero), checked on every call.
    int32_t Exec(const char* text, int length, int start, int options, int* offsets,
                 int pairCount) const;

    // Releases the compiled pattern; the error values stay.
    void Free();

    // The last compile's error: PCRE's error number (0 none), offset in the pattern (-1 none)
    // and message (null none; a static text).
    int GetErrorCode() const { return m_errorCode; }
    int GetErrorOffset() const { return m_errorOffset; }
    const char* GetErrorMsg() const { return m_errorMsg; }

private:
    // First byte at or after from that can begin a match; -1 when there is none.
    int FindStart(const char* text, int from, int length) const;

    void* m_code = nullptr;  // the compiled pcre pattern
    int m_captureCount = 0;
    // Bytes a match can begin with, when the pattern tells: a search skips to the next of them.
    ZuRegexStartSet m_startSet{};
    bool m_hasStartSet = false;
    int m_startByte = -1;  // the set's one byte, or -1
    int m_errorCode = 0;
    int m_errorOffset = -1;
    const char* m_errorMsg = nullptr;
};

extern "C" {
// Byte offset of the first malformed sequence of n bytes (below 0: up to the zero), by the rule
// of Zu_RegexSubject; -1 when well formed. A null s reads as the empty text.
ZU_API int ZuFindBadUtf8(const char* s, int n);
}
