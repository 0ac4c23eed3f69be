// Tests of the XML sniffing functions: finding the declaration and reading its encoding,
// within the length given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Zu_XmlSniff.h"

namespace {

// An exact-size copy without a terminator, so that a read past the length is caught.
struct Exact {
    std::vector<char> bytes;
    explicit Exact(const std::string& s) : bytes(s.begin(), s.end()) {}
    const char* data() const { return bytes.data(); }
    int size() const { return int(bytes.size()); }
};

TEST(XmlSniff, FindTag)
{
    struct TagCase { const char* tag; const char* text; int limit; int result; };
    const TagCase cases[] = {
        {"?xml", "<?xml version", 20, 0},
        {"?xml", "a ?xml b <?xml", 20, 9},  // an occurrence without '<' is passed over
        {"?xml", "abcdefghijklmnopqrstuvwxyz <?xml", 5, 27},  // the occurrence may lie past limit
        {"?xml", "x ?xml ?xml", 20, -1},
        {"?xml", "?xml", 20, -1},
        {"?xml", "", 20, -1},
        {nullptr, "<?xml", 20, -2},
        {"?xml", nullptr, 20, -2},
        {"?xml", "<?xml", 0, -2},
    };
    for (const TagCase& c : cases)
        EXPECT_EQ(c.result, ZuXml_FindTag(c.tag, c.text, c.limit)) << (c.text ? c.text : "null");
}

TEST(XmlSniff, IsXmlReadsOnlyTheLength)
{
    struct IsCase { std::string text; int result; };
    const IsCase cases[] = {
        {"<?xml version=\"1.0\"?>", 1},
        {"  <?xml", 1},
        {"<root>" + std::string(40, ' ') + "<?xml", 1},  // the first ?xml anywhere has '<' before it
        {"<root>no declaration</root>", 0},
        {"?xml", 0},
        {"<?xm", 0},
        {"", 0},
    };
    for (const IsCase& c : cases) {
        Exact text(c.text);
        EXPECT_EQ(c.result, ZuXml_IsXML(text.data(), text.size())) << c.text;
    }
    EXPECT_EQ(0, ZuXml_IsXML("<?xml", 3));  // the declaration lies past the length
    EXPECT_EQ(0, ZuXml_IsXML(nullptr, 10));
}

TEST(XmlSniff, CharsetAndCodePage)
{
    struct EncodingCase { std::string text; int found; const char* charset; uint32_t codePage; };
    const EncodingCase cases[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>", 1, "UTF-8", 65001},
        {"<?xml version='1.0' encoding = 'euc-kr' ?>", 1, "euc-kr", 949},
        {"<?xml encoding=\"no-such-set\"?>", 1, "no-such-set", 0},
        {"<?xml encoding=\"\"?>", 1, "", 0},
        {"<?xml version=\"1.0\"", 0, nullptr, 65001},    // no "?>"
        {"<?xml?>", 0, nullptr, 65001},                  // nothing between
        {"<root/>", 0, nullptr, 0xFFFFFFFFu},
        {"<?xml version=\"1.0\"?>", 0, nullptr, 0xFFFFFFFFu},  // no encoding anywhere
        {"<?xml version=\"1.0\"?><?xml encoding=\"euc-kr\"?>", 1, "euc-kr", 949},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"", 0, nullptr, 65001},  // cut before "?>"
    };
    for (const EncodingCase& c : cases) {
        Exact text(c.text);
        Zu_XString charset("untouched", -1);
        EXPECT_EQ(c.found, ZuXml_GetCharSet(text.data(), text.size(), charset)) << c.text;
        EXPECT_STREQ(c.found ? c.charset : "untouched", charset) << c.text;
        EXPECT_EQ(c.codePage, ZuXml_GetCodePage(text.data(), text.size())) << c.text;
    }
    // A terminator inside the length ends the text.
    const char cut[] = "<?xml \0encoding=\"UTF-8\"?>";
    EXPECT_EQ(65001u, ZuXml_GetCodePage(cut, int(sizeof(cut) - 1)));
}

}  // namespace
