// Tests of the SAX-style tokenizer: the handler calls for each kind of markup and mode, nesting
// errors, stops, resumption over pieces, and scans that stay within the text.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/Zu_SAXIterator.h"

namespace {

// Records every call as a short text; start results and stop requests by element name.
class Recorder : public Zu_SAXCtxHandler {
public:
    std::string log;
    std::map<std::string, int> startResult;
    std::string stopAfter;
    int emptyResult = 0, endResult = 0;

    int OnEmptyElement(Zu_XString& name, const char* attributes, int length) override
    {
        Add("empty(" + Str(name) + "," + Bytes(attributes, length) + ")");
        return emptyResult;
    }
    int OnStartElement(Zu_XString& name, const char* attributes, int length) override
    {
        Add("start(" + Str(name) + "," + Bytes(attributes, length) + ")");
        auto it = startResult.find(Str(name));
        return it == startResult.end() ? 0 : it->second;
    }
    int OnEndElement(Zu_XString& name, int* stop) override
    {
        EXPECT_EQ(0, *stop);
        Add("end(" + Str(name) + ")");
        if (Str(name) == stopAfter)
            *stop = 1;
        return endResult;
    }
    void OnWhitespace(const char* bytes, int length) override { Add("ws(" + Bytes(bytes, length) + ")"); }
    void OnText(const char* bytes, int length) override { Add("text(" + Bytes(bytes, length) + ")"); }
    void OnCData(const char* bytes, int length) override { Add("cdata(" + Bytes(bytes, length) + ")"); }
    void OnComment(const char* bytes, int length) override { Add("comment(" + Bytes(bytes, length) + ")"); }

private:
    static std::string Str(const Zu_XString& s) { return std::string(s, size_t(s.GetLength())); }
    static std::string Bytes(const char* p, int n)
    {
        if (!p)
            return n == 0 ? "null" : "null!";
        return std::string(p, size_t(n));
    }
    void Add(const std::string& s) { log += (log.empty() ? "" : " ") + s; }
};

// The text as an exact-size copy without a terminator, so that a read past it is caught.
struct Exact {
    std::vector<char> bytes;
    explicit Exact(const std::string& s) : bytes(s.begin(), s.end()) {}
    const char* data() const { return bytes.data(); }
    int size() const { return int(bytes.size()); }
};

struct ParseCase {
    const char* text;
    int result;
    const char* log;
    const char* rawElement;   // start handler returns 1 for it
    const char* skipElement;  // start handler returns 2 for it
};

const ParseCase kParseCases[] = {
    {"<a x=\"1\">hi <b/></a>", 20, "start(a,x=\"1\") text(hi) ws( ) empty(b,null) text(null) end(a)", "", ""},
    {"<a></A>", 7, "start(a,null) text(null) end(a)", "", ""},
    {"<a></b>", -1, "start(a,null)", "", ""},
    {"</a>", -1, "", "", ""},
    {"<abc></a>", -1, "start(abc,null)", "", ""},  // a leading part of the name closes nothing
    {"<a  k='v' ></a>", 15, "start(a, k='v' ) text(null) end(a)", "", ""},
    {"<r> x <i>y</i> <!--c--> z <![CDATA[q]]></r>", 43,
     "start(r,null) text(null) text(x<i>y</i>z<![CDATA[q]]>) end(r)", "r", ""},
    {"<s>a<b>c<e/></b></s>", 20, "start(s,null) text(null) text(null) end(s)", "", "s"},
    {"<!-- x -->", 10, "comment( x )", "", ""},
    {"<![CDATA[a<b]]>", 15, "cdata(a<b)", "", ""},
    {"<?pi data?><!DOCTYPE d [ ]><!ENTITY e>", 38, "", "", ""},
    {"ab <!DOCTYPE d>", 0, "text(ab) ws( )", "", ""},  // a DOCTYPE ends only after ']'
    {"<a><!-- open", 3, "start(a,null)", "", ""},
    {"1 < 2", 0, "text(1 < 2)", "", ""},
    {"<a>  hi  ", 5, "start(a,null) ws(  ) text(hi) ws(  )", "", ""},
    {"<a>   ", 6, "start(a,null) ws(   )", "", ""},
    {"<1a> <a", 0, "text(<1a> <a)", "", ""},  // no tag: a digit, a name without its end
};

TEST(SAXIteratorParse, CallsAndResults)
{
    for (const ParseCase& c : kParseCases) {
        Recorder r;
        if (*c.rawElement)
            r.startResult[c.rawElement] = 1;
        if (*c.skipElement)
            r.startResult[c.skipElement] = 2;
        Zu_SAXIterator it(&r);
        Exact text(c.text);
        EXPECT_EQ(c.result, it.Parse(text.data(), text.size())) << c.text;
        EXPECT_EQ(c.log, r.log) << c.text;
    }
}

TEST(SAXIteratorParse, HandlerStopsAndBadArguments)
{
    Recorder r;
    r.stopAfter = "a";
    Zu_SAXIterator it(&r);
    EXPECT_EQ(7, it.Parse("<a></a><b/>", 11));
    EXPECT_EQ("start(a,null) text(null) end(a)", r.log);

    struct StopCase { int emptyResult, endResult, startResult; const char* text; const char* log; };
    const StopCase cases[] = {
        {-1, 0, 0, "<e/><f/>", "empty(e,null)"},
        {0, -1, 0, "<a></a><f/>", "start(a,null) text(null) end(a)"},
        {0, 0, -1, "<a><f/>", "start(a,null)"},
    };
    for (const StopCase& c : cases) {
        Recorder h;
        h.emptyResult = c.emptyResult;
        h.endResult = c.endResult;
        h.startResult["a"] = c.startResult;
        Zu_SAXIterator p(&h);
        EXPECT_EQ(0, p.Parse(c.text, int(strlen(c.text)))) << c.text;
        EXPECT_EQ(c.log, h.log) << c.text;
        // Parse2 is not stopped by results.
        Recorder h2;
        h2.emptyResult = c.emptyResult;
        h2.endResult = c.endResult;
        h2.startResult["a"] = c.startResult;
        Zu_SAXIterator p2(&h2);
        int incomplete = 7;
        EXPECT_EQ(int(strlen(c.text)), p2.Parse2(c.text, int(strlen(c.text)), incomplete)) << c.text;
        EXPECT_EQ(0, incomplete);
    }

    Zu_SAXIterator none(nullptr);
    EXPECT_EQ(-1, none.Parse("<a/>", 4));
    EXPECT_EQ(0, none.Parse(nullptr, 4));
    EXPECT_EQ(0, it.Parse("<a/>", 0));
    // The scan stops at a zero byte.
    Recorder z;
    Zu_SAXIterator zit(&z);
    EXPECT_EQ(0, zit.Parse("ab\0<c/>", 7));
    EXPECT_EQ("text(ab)", z.log);
}

struct ResumeCase { const char* text; int result; int incomplete; const char* log; };

const ResumeCase kResumeCases[] = {
    {"<a>text<b", 3, 1, "start(a,null)"},
    {"1 < 2", 0, 1, ""},
    {"<a x='1' ", 0, 1, ""},
    {"<a><b x='1' y", 3, 1, "start(a,null)"},
    {"<a><!-- x > y", 3, 0, "start(a,null)"},  // an open comment is not incomplete
    {"<a></a>", 7, 0, "start(a,null) end(a)"},  // no text(null) for an end tag right after markup
};

TEST(SAXIteratorParse2, IncompleteTextAndResumption)
{
    for (const ResumeCase& c : kResumeCases) {
        Recorder r;
        Zu_SAXIterator it(&r);
        Exact text(c.text);
        int incomplete = -5;
        EXPECT_EQ(c.result, it.Parse2(text.data(), text.size(), incomplete)) << c.text;
        EXPECT_EQ(c.incomplete, incomplete) << c.text;
        EXPECT_EQ(c.log, r.log) << c.text;
    }

    // The caller keeps the tail and appends; the open elements carry over.
    Recorder r;
    Zu_SAXIterator it(&r);
    std::string first = "<a><b";
    int incomplete = 0;
    int at = it.Parse2(first.data(), int(first.size()), incomplete);
    ASSERT_EQ(1, incomplete);
    ASSERT_EQ(1, it.GetDepth());
    std::string next = first.substr(size_t(at)) + " k='v'>x</b></a>";
    EXPECT_EQ(int(next.size()), it.Parse2(next.data(), int(next.size()), incomplete));
    EXPECT_EQ(0, incomplete);
    EXPECT_EQ("start(a,null) start(b,k='v') text(x) end(b) end(a)", r.log);
    EXPECT_EQ(0, it.GetDepth());
}

// The protected scanners, reached through a subclass.
class Scanner : public Zu_SAXIterator {
public:
    Scanner() : Zu_SAXIterator(nullptr) {}
    using Zu_SAXIterator::CheckClosedTag;
    using Zu_SAXIterator::FindBeginTagPos;
    using Zu_SAXIterator::GetTagName;
};

TEST(SAXIteratorScan, TagNamesAndMarkupEnds)
{
    struct NameCase { const char* at; int length; };
    const NameCase names[] = {
        {"abc>", 3}, {"a/>", 1}, {"a b", 1}, {"a\\", 1}, {"a=b ", 1}, {"?xml v", 4}, {"!DOCTYPE d", 8},
        {"!--x", 3}, {"![cdata[x", 8}, {"1a>", 0}, {" a>", 0}, {"=a>", 0}, {"abc", 0}, {"", 0},
        {"\xC3\xA9t\xC3\xA9>", 5}, {"a:b-c.d_e>", 9},
    };
    Scanner s;
    for (const NameCase& c : names) {
        Exact at(c.at);
        EXPECT_EQ(c.length, s.GetTagName(at.data(), at.size())) << c.at;
    }

    struct EndCase { const char* at; int kind; int result; int endLength; int kindAfter; };
    const EndCase ends[] = {
        {" x='1'>", Zu_SAXIterator::kStartTag, 6, 7, Zu_SAXIterator::kStartTag},
        {" x/>", Zu_SAXIterator::kStartTag, 2, 4, Zu_SAXIterator::kEmptyTag},
        {" <!-- > -->x>", Zu_SAXIterator::kStartTag, 12, 13, Zu_SAXIterator::kStartTag},
        {" <!-- > ", Zu_SAXIterator::kStartTag, -1, 0, Zu_SAXIterator::kStartTag},
        {" d?>", Zu_SAXIterator::kProcessing, 2, 4, Zu_SAXIterator::kProcessing},
        {" d>", Zu_SAXIterator::kProcessing, 2, 3, Zu_SAXIterator::kProcessing},
        {" d > [x] >", Zu_SAXIterator::kDoctype, 8, 10, Zu_SAXIterator::kDoctype},
        {" d >", Zu_SAXIterator::kDoctype, -1, 0, Zu_SAXIterator::kDoctype},
        {" c -->", Zu_SAXIterator::kComment, 3, 6, Zu_SAXIterator::kComment},
        {" c --", Zu_SAXIterator::kComment, -1, 0, Zu_SAXIterator::kComment},
        {"a]]>", Zu_SAXIterator::kCData, 1, 4, Zu_SAXIterator::kCData},
        {" x", Zu_SAXIterator::kStartTag, -1, 0, Zu_SAXIterator::kStartTag},
    };
    for (const EndCase& c : ends) {
        Exact at(c.at);
        int kind = c.kind, endLength = 0;
        EXPECT_EQ(c.result, s.FindBeginTagPos("", at.data(), at.size(), kind, endLength)) << c.at;
        if (c.result >= 0) {
            EXPECT_EQ(c.endLength, endLength) << c.at;
        }
        EXPECT_EQ(c.kindAfter, kind) << c.at;
    }
    EXPECT_EQ(2, s.CheckClosedTag("ab>c>", 5));
    EXPECT_EQ(-1, s.CheckClosedTag("ab>", 2));
}

}  // namespace
