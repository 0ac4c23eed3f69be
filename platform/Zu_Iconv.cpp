// Zu_Iconv: UTF-16 <-> code-page conversion over glibc iconv, one descriptor per call.
// Unconvertible input becomes one '?' per character, as the Windows converters do by default.
#include "platform/Zu_Iconv.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace {

struct CodePageName {
    uint32_t codePage;
    const char* iconvName;  // null: the system has no converter for it
};

// Windows code page -> iconv name. UTF-8 and UTF-16 are the library's own codec.
const CodePageName s_codePages[] = {
    {37, "IBM037"},          {437, "CP437"},         {500, "IBM500"},       {708, "ASMO-708"},
    {720, nullptr},          {737, "CP737"},         {775, "CP775"},        {850, "CP850"},
    {852, "CP852"},          {855, "CP855"},         {857, "CP857"},        {860, "CP860"},
    {861, "CP861"},          {862, "CP862"},         {863, "CP863"},        {864, "CP864"},
    {865, "CP865"},          {866, "CP866"},         {869, "CP869"},        {874, "CP874"},
    {932, "CP932"},          {936, "CP936"},         {949, "CP949"},        {950, "CP950"},
    {1250, "CP1250"},        {1251, "CP1251"},       {1252, "CP1252"},      {1253, "CP1253"},
    {1254, "CP1254"},        {1255, "CP1255"},       {1256, "CP1256"},      {1257, "CP1257"},
    {1258, "CP1258"},        {1361, "JOHAB"},        {10000, "MACINTOSH"},  {20127, "ANSI_X3.4-1968"},
    {20866, "KOI8-R"},       {20932, "EUC-JP"},      {21866, "KOI8-U"},     {28591, "ISO-8859-1"},
    {28592, "ISO-8859-2"},   {28593, "ISO-8859-3"},  {28594, "ISO-8859-4"}, {28595, "ISO-8859-5"},
    {28596, "ISO-8859-6"},   {28597, "ISO-8859-7"},  {28598, "ISO-8859-8"}, {28599, "ISO-8859-9"},
    {28603, "ISO-8859-13"},  {28605, "ISO-8859-15"}, {38598, "ISO-8859-8"}, {50220, "ISO-2022-JP"},
    {50221, "ISO-2022-JP"},  {50222, "ISO-2022-JP"}, {50225, "ISO-2022-KR"}, {50227, "ISO-2022-CN"},
    {51932, "EUC-JP"},       {51936, "EUC-CN"},      {51949, "EUC-KR"},     {52936, nullptr},
    {54936, "GB18030"},      {65000, "UTF-7"},
};

const char* const kUtf16Name = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
const zu_wchar kQuestion[1] = {u'?'};

// Bytes Windows-1252 leaves undefined; its converters pass them through as U+0081 and so on.
bool Is1252Hole(uint32_t cp, uint32_t value)
{
    return cp == 1252 &&
           (value == 0x81 || value == 0x8D || value == 0x8F || value == 0x90 || value == 0x9D);
}

// Output of a conversion: the caller's buffer, or a scratch block that only counts.
class OutSink {
public:
    OutSink(char* dst, size_t size)
        : m_start(dst ? dst : m_scratch), m_out(m_start), m_left(dst ? size : sizeof m_scratch),
          m_counting(dst == nullptr) {}

    char** Out() { return &m_out; }
    size_t* Left() { return &m_left; }

    // Makes room again when only counting; a real destination that is full stays full.
    bool Drain()
    {
        if (!m_counting)
            return false;
        m_drained += size_t(m_out - m_start);
        m_out = m_start;
        m_left = sizeof m_scratch;
        return true;
    }

    bool Put(const void* bytes, size_t n)
    {
        if (m_left < n && !Drain())
            return false;
        memcpy(m_out, bytes, n);
        m_out += n;
        m_left -= n;
        return true;
    }

    size_t Total() const { return m_drained + size_t(m_out - m_start); }

private:
    char m_scratch[256];
    char* m_start;
    char* m_out;
    size_t m_left;
    bool m_counting;
    size_t m_drained = 0;
};

// Runs iconv until the input is consumed (or the shift state flushed, for a null in); returns 0
// or the errno that stopped it. E2BIG only comes back when a real destination is full.
int Pump(iconv_t cd, char** in, size_t* inLeft, OutSink& sink)
{
    for (;;) {
        if (iconv(cd, in, inLeft, sink.Out(), sink.Left()) != size_t(-1))
            return 0;
        int err = errno;
        if (err != E2BIG || !sink.Drain())
            return err;
    }
}

int CountOrFail(bool ok, size_t total)
{
    return ok && total <= size_t(INT32_MAX) ? int(total) : 0;
}

bool IsHighSurrogate(zu_wchar u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(zu_wchar u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

uint32_t ZuPlatformACP()
{
    return 1252;
}

const char* ZuIconvName(uint32_t cp)
{
    for (const CodePageName& row : s_codePages) {
        if (row.codePage == cp)
            return row.iconvName;
    }
    return nullptr;
}

int ZuIconvFromUtf16(uint32_t cp, const zu_wchar* src, int srcLen, char* dst, int dstSize)
{
    if (!src || srcLen < 0 || (dst && dstSize < 0))
        return 0;
    const char* name = ZuIconvName(cp);
    if (!name)
        return 0;
    iconv_t cd = iconv_open(name, kUtf16Name);
    if (cd == iconv_t(-1))
        return 0;

    OutSink sink(dst, dst ? size_t(dstSize) : 0);
    char* in = const_cast<char*>(reinterpret_cast<const char*>(src));
    size_t inLeft = size_t(srcLen) * sizeof(zu_wchar);
    bool ok = true;
    while (ok && inLeft > 0) {
        int err = Pump(cd, &in, &inLeft, sink);
        if (err == 0)
            break;
        if (err != EILSEQ && err != EINVAL) {
            ok = false;
            break;
        }
        // `in` stands at the character that has no form in cp (or a broken surrogate).
        zu_wchar unit;
        memcpy(&unit, in, sizeof unit);
        size_t skip = sizeof(zu_wchar);
        if (IsHighSurrogate(unit) && inLeft >= 2 * sizeof(zu_wchar)) {
            zu_wchar next;
            memcpy(&next, in + sizeof(zu_wchar), sizeof next);
            if (IsLowSurrogate(next))
                skip = 2 * sizeof(zu_wchar);
        }
        in += skip;
        inLeft -= skip;
        if (skip == sizeof(zu_wchar) && Is1252Hole(cp, unit)) {
            char byte = char(unit);
            ok = sink.Put(&byte, 1);
        } else {
            // Through the converter, so that stateful encodings shift back as needed.
            char* q = const_cast<char*>(reinterpret_cast<const char*>(kQuestion));
            size_t qLeft = sizeof kQuestion;
            ok = Pump(cd, &q, &qLeft, sink) == 0;
        }
    }
    if (ok)
        ok = Pump(cd, nullptr, nullptr, sink) == 0;
    iconv_close(cd);
    return CountOrFail(ok, sink.Total());
}

int ZuIconvToUtf16(uint32_t cp, const char* src, int srcLen, zu_wchar* dst, int dstLen)
{
    if (!src || srcLen < 0 || (dst && dstLen < 0))
        return 0;
    const char* name = ZuIconvName(cp);
    if (!name)
        return 0;
    iconv_t cd = iconv_open(kUtf16Name, name);
    if (cd == iconv_t(-1))
        return 0;

    OutSink sink(reinterpret_cast<char*>(dst), dst ? size_t(dstLen) * sizeof(zu_wchar) : 0);
    char* in = const_cast<char*>(src);
    size_t inLeft = size_t(srcLen);
    bool ok = true;
    while (ok && inLeft > 0) {
        int err = Pump(cd, &in, &inLeft, sink);
        if (err == 0)
            break;
        if (err == EILSEQ) {
            // One '?' per byte that starts no character; the next byte is tried afresh.
            uint8_t byte = uint8_t(*in);
            zu_wchar unit = Is1252Hole(cp, byte) ? zu_wchar(byte) : u'?';
            ++in;
            --inLeft;
            ok = sink.Put(&unit, sizeof unit);
        } else if (err == EINVAL) {
            // A character cut off by the end of the input.
            inLeft = 0;
            ok = sink.Put(kQuestion, sizeof kQuestion);
        } else {
            ok = false;
        }
    }
    if (ok)
        ok = Pump(cd, nullptr, nullptr, sink) == 0;
    iconv_close(cd);
    return CountOrFail(ok, sink.Total() / sizeof(zu_wchar));
}
