// Zu_SAXIteratorFuzz: bytes -> the sniffing functions and the tokenizer, whole and resumed over
// two pieces. Every range a handler receives is read through, every result lies within the
// text, and no scan reads past the exact-size input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "foundation/Zu_SAXIterator.h"
#include "foundation/Zu_XmlSniff.h"

static void Check(bool ok)
{
    if (!ok)
        std::abort();
}

namespace {

// Reads through every range it is given and steers the tokenizer by its return values, which
// depend only on the starting choice and the start elements seen so far.
class Toucher : public Zu_SAXCtxHandler {
public:
    explicit Toucher(unsigned choice) : m_choice(choice) {}
    unsigned sum = 0;

    int OnEmptyElement(Zu_XString& name, const char* bytes, int length) override
    {
        Touch(name, name.GetLength());
        Touch(bytes, length);
        return (m_choice & 1) ? -1 : 0;
    }
    int OnStartElement(Zu_XString& name, const char* bytes, int length) override
    {
        Touch(name, name.GetLength());
        Touch(bytes, length);
        // Stepping the state varies the answers between elements yet keeps them repeatable: from
        // choice 1 it becomes 6, giving -1, then 31, giving 2. Unsigned overflow just wraps.
        m_choice = m_choice * 5 + 1;
        return int((m_choice >> 3) % 4) - 1;  // -1, 0, 1 or 2
    }
    int OnEndElement(Zu_XString& name, int* stop) override
    {
        Touch(name, name.GetLength());
        *stop = (m_choice & 0x40) != 0;
        return 0;
    }
    void OnWhitespace(const char* bytes, int length) override { Touch(bytes, length); }
    void OnText(const char* bytes, int length) override { Touch(bytes, length); }
    void OnCData(const char* bytes, int length) override { Touch(bytes, length); }
    void OnComment(const char* bytes, int length) override { Touch(bytes, length); }

private:
    void Touch(const char* bytes, int length)
    {
        // A null pointer is accepted only for an empty range.
        Check(length >= 0 && (bytes || length == 0));
        for (int i = 0; i < length; i++)
            sum += (unsigned char)bytes[i];
    }
    unsigned m_choice;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 16))
        return 0;
    const unsigned choice = data[0];
    std::vector<char> text(data + 1, data + size);  // no terminator
    const int n = int(text.size());
    // Besides skipping an empty text, this keeps the remainder by n below from dividing by zero.
    if (n == 0)
        return 0;

    Check(ZuXml_IsXML(text.data(), n) >= 0);
    Zu_XString charset;
    ZuXml_GetCharSet(text.data(), n, charset);
    ZuXml_GetCodePage(text.data(), n);

    Toucher whole(choice);
    Zu_SAXIterator parser(&whole);
    int r = parser.Parse(text.data(), n);
    Check(r >= -1 && r <= n);

    // Resumed: the first piece, then its unconsumed tail with the rest appended.
    Toucher pieces(choice);
    Zu_SAXIterator resumed(&pieces);
    // The cut lies in 1..n: with n = 10, choice 25 cuts after 6 bytes, while choice 9 gives 10 and
    // leaves no second piece.
    const int cut = int(choice % unsigned(n)) + 1;
    int incomplete = 0;
    // A separate copy ends exactly at the cut, so a read beyond it cannot land unnoticed in the
    // rest of the text.
    std::vector<char> first(text.begin(), text.begin() + cut);
    int at = resumed.Parse2(first.data(), cut, incomplete);
    Check(at >= -1 && at <= cut && (incomplete == 0 || incomplete == 1));
    if (at >= 0 && cut < n) {
        // Bytes from the returned position on are presented again: with n = 10, a cut of 6 and a
        // return of 4, the second call gets the 6 bytes from index 4.
        std::vector<char> next(text.begin() + at, text.end());
        int r2 = resumed.Parse2(next.data(), int(next.size()), incomplete);
        Check(r2 >= -1 && r2 <= int(next.size()));
    }
    return 0;
}
