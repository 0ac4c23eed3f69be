// Fuzz target of the PCRE gate: input is flags byte, pattern, a zero byte, then the subject.
// Every search of a well-formed subject must give PCRE's own answer from the same start (the
// gate skips to a pattern's start bytes).
#include <pcre.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/Zu_Regex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 65536)
        return 0;
    static const int kOptionBits[] = {ZU_REGEX_CASELESS, ZU_REGEX_MULTILINE, ZU_REGEX_DOTALL,
                                      ZU_REGEX_EXTENDED, ZU_REGEX_NO_AUTO_CAPTURE,
                                      ZU_REGEX_NEWLINE_ANY};
    int options = 0;
    for (int i = 0; i < 6; ++i) {
        if (data[0] & (1u << i))
            options |= kOptionBits[i];
    }
    const char* rest = reinterpret_cast<const char*>(data + 1);
    size_t restSize = size - 1;
    const void* zero = std::memchr(rest, 0, restSize);
    size_t patternSize = zero ? size_t(static_cast<const char*>(zero) - rest) : restSize;
    std::string pattern(rest, patternSize);
    std::string subject = zero ? std::string(rest + patternSize + 1, restSize - patternSize - 1)
                               : std::string();

    Zu_Regex re;
    if (re.Compile(pattern.c_str(), options) != 0)
        return 0;
    const char* error = nullptr;
    int errorOffset = 0;
    pcre* raw = pcre_compile(pattern.c_str(), options | PCRE_UTF8 | PCRE_NO_UTF8_CHECK, &error,
                             &errorOffset, nullptr);
    if (!raw)
        __builtin_trap();  // the gate compiled it
    int pairs = re.GetCaptureCount() + 1;
    if (pairs > 64)
        pairs = 64;
    int offsets[128];
    Zu_RegexSubject text(subject.data(), int(subject.size()));
    int execOptions = (data[0] & 0x80) ? ZU_REGEX_NOTEMPTY : 0;
    // Walk every match as a global search does, stepping over empty matches by one character.
    // The raw search's recursion stays shallow: it runs on this stack without the gate's guard.
    pcre_extra limits;
    std::memset(&limits, 0, sizeof limits);
    limits.flags = PCRE_EXTRA_MATCH_LIMIT | PCRE_EXTRA_MATCH_LIMIT_RECURSION;
    limits.match_limit = 5000000;
    limits.match_limit_recursion = 1000;
    int start = 0;
    for (int round = 0; round < 64 && start <= int(subject.size()); ++round) {
        const int rc = re.Exec(text, start, execOptions, offsets, pairs);
        if (text.GetStatus() == 0 && rc >= 0) {
            int vector[3 * 64];
            const int rawRc = pcre_exec(raw, &limits, subject.data(), int(subject.size()), start,
                                        execOptions | PCRE_NO_UTF8_CHECK, vector, 3 * pairs);
            if (rawRc >= 0 && (rc != 1 || vector[0] != offsets[0] || vector[1] != offsets[1]))
                __builtin_trap();
            if (rawRc == PCRE_ERROR_NOMATCH && rc != 0)
                __builtin_trap();
        }
        if (rc != 1)
            break;
        for (int k = 0; k < pairs; ++k) {
            if (offsets[2 * k] < -1 || offsets[2 * k + 1] > int(subject.size()))
                __builtin_trap();
        }
        int next = offsets[1];
        if (next == offsets[0]) {
            if (next >= int(subject.size()))
                break;
            ++next;
            while (next < int(subject.size()) &&
                   (static_cast<unsigned char>(subject[size_t(next)]) & 0xC0) == 0x80)
                ++next;
        }
        start = next;
    }
    pcre_free(raw);
    return 0;
}
