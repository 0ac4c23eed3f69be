// Zu_XmlDocTest: text load and save, node and attribute cursors and parser safety.
#include "object/Zu_XmlDoc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlmemory.h>

#include "foundation/Zu_Buffer.h"
#include "foundation/Zu_XString.h"
#include "object/Zu_HashArray.h"
#include "object/Zu_XmlTestUtil.h"

namespace {

// A null node gives the text "(null)", so a lookup that finds nothing shows up as a readable
// mismatch instead of a crash. The cast is needed because libxml2 keeps names as unsigned xmlChar.
std::string Name(const xmlNode* node) { return node ? Str(reinterpret_cast<const char*>(node->name)) : "(null)"; }

// The save is checked with EXPECT, since ASSERT can't be used in a function that returns a value.
// A failed save is therefore reported here and the caller still gets the text of an untouched
// string.
std::string SaveText(const Zu_XmlDoc& doc, const char* encoding = "", int format = 0)
{
    Zu_XString out;
    EXPECT_EQ(1, doc.SaveXML(out, Zu_XString(encoding), format));
    return Str(out);
}

// Saves one node rather than the whole document. The text ends right after the closing tag, while
// the document-level saves end with a newline, so expected strings of the two kinds are not
// interchangeable.
std::string SaveNoDecl(const Zu_XmlNode& node, int format = 0)
{
    Zu_XString out;
    EXPECT_EQ(1, node.SaveXML_NODECL(out, Zu_XString(""), format));
    return Str(out);
}

// A document loaded from text, with a cursor on its root element.
class XmlTree : public ::testing::Test {
protected:
    // Returns a cursor into the tree that m_doc holds. A second load frees that tree, so cursors
    // taken before it must not be used afterwards.
    Zu_XmlNode Load(const char* text)
    {
        EXPECT_EQ(1, m_doc.LoadXML(text, -1)) << text;
        return Zu_XmlNode(m_doc.GetRootNode());
    }
    // Google Test builds a new fixture object for each test, so no tree is carried from one test
    // to the next.
    Zu_XmlDoc m_doc;
};

// ---------------------------------------------------------------------------------------------
// Start-up

TEST(XmlParserSetUp, PointsLibxml2AtThePool)
{
    // The functions are read back from libxml2 itself, which shows what it will really call. The
    // whole set has to match: a block from one allocator that is handed to another one's free
    // would corrupt the heap. The strdup function is fetched because the call has five outputs,
    // but it is not compared.
    xmlFreeFunc freeFunc = nullptr;
    xmlMallocFunc mallocFunc = nullptr;
    xmlMallocFunc atomicFunc = nullptr;
    xmlReallocFunc reallocFunc = nullptr;
    xmlStrdupFunc strdupFunc = nullptr;
    ASSERT_EQ(0, xmlGcMemGet(&freeFunc, &mallocFunc, &atomicFunc, &reallocFunc, &strdupFunc));
    EXPECT_EQ(&ZuMemAlloc, mallocFunc);
    EXPECT_EQ(&ZuMemAlloc, atomicFunc);
    EXPECT_EQ(&ZuMemFree, freeFunc);
    EXPECT_EQ(&ZuMemRealloc, reallocFunc);
    // Further calls are harmless.
    Zu_XmlDoc::InitParser();
    // Clearing the thread's parser state must not end its use: the load below has to succeed on
    // the same thread afterwards.
    Zu_XmlDoc::CleanupThreadState();
    Zu_XmlDoc doc;
    EXPECT_EQ(1, doc.LoadXML("<a/>", 4));
}

// ---------------------------------------------------------------------------------------------
// Load and save

struct RoundTripCase {
    const char* name;
    const char* input;
    // An empty string stands for no encoding argument, so the encoding in the document's own
    // declaration, if it has one, decides the output.
    const char* encoding;
    int format;
    // Compared byte for byte, including the declaration and the newline at the end.
    const char* saved;
};

class XmlRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(XmlRoundTrip, SavesExactBytes)
{
    // The explicit strlen length goes through the sized form of the load, where other tests pass
    // -1 for a zero-terminated text.
    const RoundTripCase& c = GetParam();
    Zu_XmlDoc doc;
    ASSERT_EQ(1, doc.LoadXML(c.input, int(std::strlen(c.input))));
    EXPECT_EQ(1, doc.HasContent());
    EXPECT_EQ(std::string(c.saved), SaveText(doc, c.encoding, c.format));
}

// The Korean cases hold one character in two encodings. UTF-8 ED 95 9C carries the bits 1101,
// 010101 and 011100, which make U+D55C, and EUC-KR writes the same character as C7 D1. A case that
// converts must change both these bytes and the encoding named in the declaration.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlRoundTrip,
    ::testing::Values(
        RoundTripCase{"Plain", "<?xml version=\"1.0\"?>\n<a x=\"1\"><b>t</b></a>\n", "", 0,
                      "<?xml version=\"1.0\"?>\n<a x=\"1\"><b>t</b></a>\n"},
        RoundTripCase{"NoDeclGetsOne", "<a x=\"1\"/>", "", 0, "<?xml version=\"1.0\"?>\n<a x=\"1\"/>\n"},
        RoundTripCase{"Utf8Declared", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>caf\xc3\xa9</a>\n", "",
                      0, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>caf\xc3\xa9</a>\n"},
        // Blank-only text between elements is dropped at load.
        RoundTripCase{"BlanksDropped", "<a>  <b/>\n  <c/>\n</a>", "", 0,
                      "<?xml version=\"1.0\"?>\n<a><b/><c/></a>\n"},
        RoundTripCase{"Formatted", "<a><b><c/></b></a>", "", 1,
                      "<?xml version=\"1.0\"?>\n<a>\n  <b>\n    <c/>\n  </b>\n</a>\n"},
        // A byte-order mark in front is not saved: output starts at the first "<".
        RoundTripCase{"BomSkipped", "\xef\xbb\xbf<a/>", "", 0, "<?xml version=\"1.0\"?>\n<a/>\n"},
        // Without an encoding argument libxml2 keeps the document's own.
        RoundTripCase{"Latin1Kept", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a>caf\xe9</a>\n", "",
                      0, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a>caf\xe9</a>\n"},
        RoundTripCase{"Latin1ToUtf8", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a>caf\xe9</a>\n",
                      "UTF-8", 0, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>caf\xc3\xa9</a>\n"},
        RoundTripCase{"EucKrKept", "<?xml version=\"1.0\" encoding=\"EUC-KR\"?>\n<a>\xc7\xd1</a>\n", "", 0,
                      "<?xml version=\"1.0\" encoding=\"EUC-KR\"?>\n<a>\xc7\xd1</a>\n"},
        RoundTripCase{"EucKrToUtf8", "<?xml version=\"1.0\" encoding=\"EUC-KR\"?>\n<a>\xc7\xd1</a>\n",
                      "UTF-8", 0, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>\xed\x95\x9c</a>\n"},
        RoundTripCase{"Utf8ToEucKr", "<a>\xed\x95\x9c</a>", "EUC-KR", 0,
                      "<?xml version=\"1.0\" encoding=\"EUC-KR\"?>\n<a>\xc7\xd1</a>\n"}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

TEST(XmlDocLoad, DecodesDeclaredEncodingsIntoUtf8Tree)
{
    Zu_XmlDoc doc;
    // A hex escape in a C++ literal runs on for as long as hex digits follow. Here a quote or "<"
    // ends each one; a letter from a to f in that place would be swallowed into the escape.
    ASSERT_EQ(1, doc.LoadXML("<?xml version=\"1.0\" encoding=\"EUC-KR\"?><a k=\"\xc7\xd1\">\xb1\xdb</a>", -1));
    Zu_XmlNode root(doc.GetRootNode());
    // The tree holds UTF-8 whatever the input was: EA B8 80 carries the bits 1010, 111000 and
    // 000000, which make 0xAE00.
    EXPECT_EQ("\xea\xb8\x80", Str(root.GetValue()));  // U+AE00
    EXPECT_EQ("\xed\x95\x9c", Str(root.GetAttrStr("k")));  // U+D55C
    // The save without declaration, given no encoding, writes characters outside ASCII as
    // references.
    Zu_XString out;
    ASSERT_EQ(1, doc.SaveXML_NODECL(out, Zu_XString(""), 0));
    // The search covers the end of the start tag, the text and the closing tag. How the attribute
    // k is written is left open here.
    EXPECT_NE(std::string::npos, Str(out).find(">&#xAE00;</a>\n")) << Str(out);
}

TEST(XmlDocSave, WithoutDeclaration)
{
    Zu_XmlDoc doc;
    ASSERT_EQ(1, doc.LoadXML("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a x=\"1\"><b>t</b></a>", -1));
    Zu_XString out;
    ASSERT_EQ(1, doc.SaveXML_NODECL(out, Zu_XString(""), 0));
    // The input's declaration is gone, but the newline after the root element remains. The string
    // is reused for the next saves, and the exact comparisons also prove that each save replaces
    // the old text rather than appending to it.
    EXPECT_EQ("<a x=\"1\"><b>t</b></a>\n", Str(out));
    ASSERT_EQ(1, doc.SaveXML_NODECL(out, Zu_XString(""), 1));
    EXPECT_EQ("<a x=\"1\">\n  <b>t</b>\n</a>\n", Str(out));
    ASSERT_EQ(1, doc.SaveXML_NODECL(out, Zu_XString("ISO-8859-1"), 0));
    EXPECT_EQ("<a x=\"1\"><b>t</b></a>\n", Str(out));
}

TEST(XmlDocSave, FailuresLeaveOutUnchanged)
{
    Zu_XmlDoc doc;
    // The word "keep" marks the string. The first two saves fail because there is no document, the
    // other three have a tree and fail on the unknown encoding, so both failure points are covered
    // for the document and the node routes.
    Zu_XString out("keep");
    EXPECT_EQ(0, doc.SaveXML(out, Zu_XString(""), 0));
    EXPECT_EQ(0, doc.SaveXML_NODECL(out, Zu_XString(""), 0));
    ASSERT_EQ(1, doc.LoadXML("<a/>", -1));
    EXPECT_EQ(0, doc.SaveXML(out, Zu_XString("no-such-charset"), 0));
    EXPECT_EQ(0, doc.SaveXML_NODECL(out, Zu_XString("no-such-charset"), 0));
    EXPECT_EQ(0, Zu_XmlNode(doc.GetRootNode()).SaveXML_NODECL(out, Zu_XString("no-such-charset"), 0));
    EXPECT_EQ("keep", Str(out));
}

TEST(XmlDocSave, Utf16StartsAtFirstAngle)
{
    Zu_XmlDoc doc;
    ASSERT_EQ(1, doc.LoadXML("<a/>", -1));
    Zu_XString out;
    ASSERT_EQ(1, doc.SaveXML(out, Zu_XString("UTF-16"), 0));
    // ASCII characters in UTF-16 contain zero bytes, so this text has to be measured with
    // GetLength; strlen would stop after one byte. The bytes 3C 00 also show little-endian order
    // with no byte-order mark in front.
    ASSERT_GE(out.GetLength(), 2);
    EXPECT_EQ('<', out.GetAt(0));
    EXPECT_EQ(0, out.GetAt(1));
}

struct BadXmlCase {
    const char* name;
    const char* text;
    int size;  // -1: the whole text
};

class XmlBadInput : public ::testing::TestWithParam<BadXmlCase> {};

TEST_P(XmlBadInput, FailsAndFreesThePreviousDocument)
{
    const BadXmlCase& c = GetParam();
    Zu_XmlDoc doc;
    // A good document is loaded first so that the checks can tell a load that drops the old tree
    // from one that fails and leaves it in place.
    ASSERT_EQ(1, doc.LoadXML("<old/>", -1));
    EXPECT_EQ(0, doc.LoadXML(c.text, c.size));
    EXPECT_EQ(0, doc.HasContent());
    EXPECT_EQ(nullptr, doc.GetRootNode());
    Zu_XString out("keep");
    EXPECT_EQ(0, doc.SaveXML(out, Zu_XString(""), 0));
    EXPECT_EQ("keep", Str(out));
}

// ZeroSize and CutShort use well-formed text and fail by the size alone: a size of 2 leaves just
// "<a". Null claims five bytes without a pointer to them, and TwoRoots breaks the XML rule of a
// single root element.
INSTANTIATE_TEST_SUITE_P(Cases, XmlBadInput,
                         ::testing::Values(BadXmlCase{"Unclosed", "<a><b></a>", -1},
                                           BadXmlCase{"Mismatch", "<a></b>", -1},
                                           BadXmlCase{"NotXml", "not xml", -1},
                                           BadXmlCase{"Empty", "", -1},
                                           BadXmlCase{"ZeroSize", "<a/>", 0},
                                           BadXmlCase{"CutShort", "<a/>", 2},
                                           BadXmlCase{"Null", nullptr, 5},
                                           BadXmlCase{"TwoRoots", "<a/><b/>", -1}),
                         [](const ::testing::TestParamInfo<BadXmlCase>& info) {
                             // These names become part of the test names, where Google Test
                             // accepts letters, digits and underscores and requires each to be
                             // unique.
                             return std::string(info.param.name);
                         });

TEST(XmlDocLoad, LastErrorNamesTheLine)
{
    Zu_XmlDoc doc;
    EXPECT_EQ(0, doc.LoadXML("<a>\n<b>\n</a>", -1));
    Zu_XString msg;
    ASSERT_EQ(1, Zu_XmlDoc::GetLastErrorMsg(msg));
    std::string text = Str(msg);
    // The text must be longer than the suffix, so there is a real message in front of it. The
    // check also keeps the unsigned subtraction below from wrapping around on a short text.
    ASSERT_GT(text.size(), std::strlen(" [on line 3]"));
    EXPECT_EQ(" [on line 3]", text.substr(text.size() - std::strlen(" [on line 3]"))) << text;
    // With no error recorded: 0, out unchanged.
    xmlResetLastError();
    Zu_XString keep("keep");
    EXPECT_EQ(0, Zu_XmlDoc::GetLastErrorMsg(keep));
    EXPECT_EQ("keep", Str(keep));
}

// A load that parses nothing reports its own failure, not the message of the parse before it.
TEST(XmlDocLoad, EmptyLoadReportsItsOwnFailure)
{
    // Four ways to pass no bytes: an empty string measured by its terminator, a valid text with
    // size 0, and a null pointer with and without a claimed size.
    const struct {
        const char* text;
        int size;
    } empties[] = {{"", -1}, {"<a/>", 0}, {nullptr, 5}, {nullptr, -1}};
    for (const auto& e : empties) {
        Zu_XmlDoc doc;
        EXPECT_EQ(0, doc.LoadXML("<a>\n<b>\n</a>", -1));
        EXPECT_EQ(0, doc.LoadXML(e.text, e.size)) << Str(e.text);
        EXPECT_EQ(nullptr, doc.GetRootNode());
        Zu_XString msg;
        ASSERT_EQ(1, Zu_XmlDoc::GetLastErrorMsg(msg)) << Str(e.text);
        // The whole message is compared, so this failure carries no line suffix, unlike the
        // mismatch error of a real parse.
        EXPECT_EQ("Document is empty\n", Str(msg)) << Str(e.text);
    }
    // A clean parse leaves no error of an earlier one behind.
    Zu_XmlDoc doc;
    // The unclosed element leaves an error recorded; after the good load that follows,
    // GetLastErrorMsg must answer 0 and leave its argument alone.
    EXPECT_EQ(0, doc.LoadXML("<a>", -1));
    ASSERT_EQ(1, doc.LoadXML("<a/>", -1));
    Zu_XString keep("keep");
    EXPECT_EQ(0, Zu_XmlDoc::GetLastErrorMsg(keep));
}

TEST(XmlDocLoad, BufferTextOrBinary)
{
    struct Case {
        std::vector<unsigned char> bytes;
        int isBinary;
    };
    // Two matching bytes are not enough, a third must follow. The bytes after the first two are
    // not judged here: FE 21 00 counts as binary although the version that LoadBin expects is
    // missing.
    const Case cases[] = {{{}, 0}, {{0xFE, 0x21}, 0}, {{0xFE, 0x21, 0x00}, 1},
                          {{0xFE, 0x21, 0x0F, 0xA0, 0, 0}, 1}, {{0xFE, 0x22, 0x00}, 0},
                          {{'<', 'a', '/', '>'}, 0}};
    for (const Case& c : cases) {
        Zu_Buffer data(c.bytes.data(), int(c.bytes.size()));
        EXPECT_EQ(c.isBinary, Zu_XmlDoc::IsBinary(data)) << c.bytes.size();
    }
    Zu_XmlDoc doc;
    const unsigned char text[] = "<a><b/></a>";
    // The array ends with the literal's zero byte, which is no part of the XML, so 11 of its 12
    // bytes are passed.
    EXPECT_EQ(1, doc.Load(Zu_Buffer(text, int(sizeof text - 1))));
    EXPECT_EQ("a", Name(doc.GetRootNode()));
    // An empty buffer fails with 0, as an empty text does, and the document loaded just before is
    // dropped.
    EXPECT_EQ(0, doc.Load(Zu_Buffer()));
    EXPECT_EQ(0, doc.HasContent());
}

TEST(XmlDocCreate, MakesAnEmptyRoot)
{
    Zu_XmlDoc doc;
    // Starts from a document with a child, so that the exact save below proves the new tree
    // replaced it completely.
    ASSERT_EQ(1, doc.LoadXML("<old><x/></old>", -1));
    ASSERT_EQ(1, doc.CreateLibXml2());
    EXPECT_EQ("root", Name(doc.GetRootNode()));
    EXPECT_EQ("<?xml version=\"1.0\"?>\n<root/>\n", SaveText(doc));
    doc.FreeDoc();
    EXPECT_EQ(0, doc.HasContent());
    EXPECT_EQ(nullptr, doc.GetRootNode());
}

// ---------------------------------------------------------------------------------------------
// Parser safety

class XmlParserSafety : public ::testing::Test {
protected:
    void SetUp() override
    {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's name in the path keeps tests of this fixture from writing or deleting each
        // other's file. The file must really exist, otherwise finding no trace of it in the result
        // would prove nothing.
        m_path = ::testing::TempDir() + "zu_xmldoc_" + test->name() + ".ent";
        FILE* f = std::fopen(m_path.c_str(), "w");
        ASSERT_NE(nullptr, f);
        // The content serves both ways of pulling the file in. Read as DTD text, it would declare
        // the entity "inner", which some patterns refer to; read as entity content, it would put
        // the marker word into the tree.
        std::fputs("<!ENTITY inner \"SECRET\">SECRET", f);
        std::fclose(f);
    }
    void TearDown() override { std::remove(m_path.c_str()); }

    // Loads text (with @ replaced by the file's URL); the saved form must not hold the file's text.
    void ExpectNotLoaded(const std::string& pattern)
    {
        std::string text = pattern;
        // Replaces the first @ and needs one to be there: without it find returns npos and replace
        // throws out_of_range.
        text.replace(text.find('@'), 1, "file://" + m_path);
        Zu_XmlDoc doc;
        // Both outcomes are accepted. A refused parse passes, and a successful one must show the
        // marker neither in the saved text nor as the root's value.
        if (doc.LoadXML(text.c_str(), int(text.size())) == 1) {
            EXPECT_EQ(std::string::npos, SaveText(doc).find("SECRET")) << text;
            EXPECT_EQ(nullptr, Zu_XmlNode(doc.GetRootNode()).GetValue()) << text;
        }
    }
    std::string m_path;
};

TEST_F(XmlParserSafety, ExternalEntitiesAreNotLoaded)
{
    // The patterns cover a general entity, a parameter entity, an external DTD subset and a
    // network URL. The second and third never name the file in the content; they would show it
    // through "inner" if its declaration had been read.
    ExpectNotLoaded("<!DOCTYPE a [<!ENTITY e SYSTEM \"@\">]><a>&e;</a>");
    ExpectNotLoaded("<!DOCTYPE a [<!ENTITY % p SYSTEM \"@\"> %p;]><a>&inner;</a>");
    ExpectNotLoaded("<!DOCTYPE a SYSTEM \"@\"><a>&inner;</a>");
    ExpectNotLoaded("<!DOCTYPE a [<!ENTITY e SYSTEM \"http://127.0.0.1:1/@\">]><a>&e;</a>");
    // The reference stays in the tree, unexpanded.
    std::string text = "<!DOCTYPE a [<!ENTITY e SYSTEM \"file://" + m_path + "\">]><a>&e;</a>";
    Zu_XmlDoc doc;
    // Here the load has to succeed, unlike in the helper: an unread external entity is no error,
    // and its reference survives a save.
    ASSERT_EQ(1, doc.LoadXML(text.c_str(), -1));
    EXPECT_NE(std::string::npos, SaveText(doc).find("<a>&e;</a>"));
}

TEST(XmlParserLimits, RefusesEntityAmplification)
{
    // Each level refers ten times to the one below, so lol9 would expand to 10^9 copies of "lol",
    // about 3 GB, from a very short input. The load must fail instead of expanding it, and leave
    // no partial tree.
    std::string text = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol0 \"lol\">";
    for (int level = 1; level <= 9; ++level) {
        text += "<!ENTITY lol" + std::to_string(level) + " \"";
        for (int i = 0; i < 10; ++i)
            text += "&lol" + std::to_string(level - 1) + ";";
        text += "\">";
    }
    text += "]><lolz>&lol9;</lolz>";
    Zu_XmlDoc doc;
    EXPECT_EQ(0, doc.LoadXML(text.c_str(), int(text.size())));
    EXPECT_EQ(0, doc.HasContent());
}

// ---------------------------------------------------------------------------------------------
// Node cursor: navigation

TEST_F(XmlTree, WalksElementChildrenOnly)
{
    // The root has eight child nodes, of which the text, comment and processing instruction nodes
    // are skipped. Indexes count the elements alone: a is 0, B is 1, c is 2 and b is 3.
    Zu_XmlNode root = Load("<r>lead<a/><!--c--><B i=\"1\"/><?pi x?>tail<c/><b/></r>");
    EXPECT_EQ(1, root.IsHaveChild());
    EXPECT_EQ(4, root.GetChildCount());
    const char* names[] = {"a", "B", "c", "b"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(names[i], Name(root.GetChild(i))) << i;
    EXPECT_EQ(nullptr, root.GetChild(4));
    EXPECT_EQ(nullptr, root.GetChild(-1));
    // By name, ASCII case ignored.
    EXPECT_EQ(root.GetChild(1), root.GetChild("b", 0));
    // The index counts matches of the name, not positions among the children: B at 1 is match 0
    // and b at 3 is match 1, so match 2 does not exist.
    EXPECT_EQ(root.GetChild(3), root.GetChild("B", 1));
    EXPECT_EQ(nullptr, root.GetChild("b", 2));
    EXPECT_EQ(nullptr, root.GetChild("", 0));
    EXPECT_EQ(nullptr, root.GetChild(nullptr, 0));
    EXPECT_EQ(nullptr, root.GetChild("b", -1));

    Zu_XmlNode a(root.GetFirstChild());
    // The comment between the two elements is stepped over.
    EXPECT_EQ("B", Name(a.GetNext()));
    EXPECT_EQ(root.GetNode(), a.GetParent());
    // GetRoot answers with the root element, not with the document node above it.
    EXPECT_EQ(root.GetNode(), a.GetRoot());
}

TEST_F(XmlTree, FailedMovesEmptyTheCursor)
{
    Zu_XmlNode root = Load("<r><a/><b><c/></b></r>");
    // The cursor is a separate copy: moving it leaves root in place, which is how the test can
    // start over after each failed move.
    Zu_XmlNode cur = root;
    ASSERT_EQ(1, cur.MoveToChild());
    EXPECT_EQ("a", Name(cur.GetNode()));
    // There is no element before the first one. The cursor is emptied rather than left on "a", so
    // code that still needs the position must keep a copy before it moves.
    EXPECT_EQ(0, cur.MoveToPrev());
    EXPECT_TRUE(cur.IsEmpty());

    cur = root;
    ASSERT_EQ(1, cur.MoveToChild());
    ASSERT_EQ(1, cur.MoveToNext());
    EXPECT_EQ("b", Name(cur.GetNode()));
    ASSERT_EQ(1, cur.MoveToPrev());
    EXPECT_EQ("a", Name(cur.GetNode()));
    EXPECT_EQ(0, cur.MoveToChild());  // a has no element child
    EXPECT_TRUE(cur.IsEmpty());
    EXPECT_EQ(0, cur.MoveToNext());   // from an empty cursor
    EXPECT_EQ(0, cur.MoveToParent());

    // From the root element up to the document node and back; once more empties.
    cur = root;
    // The parent of the root element is the document node. It is a valid position, from which
    // MoveToChild leads back to the root element.
    ASSERT_EQ(1, cur.MoveToParent());
    EXPECT_EQ(XML_DOCUMENT_NODE, cur.GetNode()->type);
    Zu_XmlNode down = cur;
    ASSERT_EQ(1, down.MoveToChild());
    EXPECT_EQ(root.GetNode(), down.GetNode());
    EXPECT_EQ(0, cur.MoveToParent());
    EXPECT_TRUE(cur.IsEmpty());
}

TEST_F(XmlTree, NamespaceChildren)
{
    Zu_XmlNode root = Load("<r xmlns:p=\"urn:p\" xmlns:q=\"urn:q\"><x/><p:x/><q:x/><p:y/><p:X/></r>");
    EXPECT_EQ(root.GetChild(1), root.GetNSChild("x", "urn:p", 0));
    // Both the second x and the URI differ in case from the document. The match at index 1 is p:X,
    // child 4, since q:x has another URI and p:y another name.
    EXPECT_EQ(root.GetChild(4), root.GetNSChild("x", "URN:P", 1));  // names and URIs ignore case
    EXPECT_EQ(nullptr, root.GetNSChild("x", "urn:p", 2));
    EXPECT_EQ(root.GetChild(2), root.GetFirstNSChild("x", "urn:q"));
    // A child without a namespace never counts, even for an empty URI.
    EXPECT_EQ(nullptr, root.GetNSChild("x", "", 0));
    EXPECT_EQ(nullptr, root.GetNSChild("x", nullptr, 0));
    Zu_XmlNode first(root.GetChild(1));
    // The search starts after the cursor's own node, so from child 1 it passes q:x and p:y and
    // stops at child 4. From child 4 nothing is left.
    EXPECT_EQ(root.GetChild(4), first.GetNextNS("x", "urn:p"));
    EXPECT_EQ(nullptr, Zu_XmlNode(root.GetChild(4)).GetNextNS("x", "urn:p"));
}

TEST(XmlNodeEmpty, AnswersNothingAndChangesNothing)
{
    // The calls go to a copy of the shared null node, and the loads of answers below are all 0 or
    // null. Callers can thus chain lookups and test the last result alone.
    Zu_XmlNode node = Zu_XmlNode::_NullNode;
    Zu_XmlNode other;
    Zu_XString out("keep");
    EXPECT_EQ(0, node.IsHaveChild());
    EXPECT_EQ(0, node.GetChildCount());
    EXPECT_EQ(nullptr, node.GetChild(0));
    EXPECT_EQ(nullptr, node.GetChild("a", 0));
    EXPECT_EQ(nullptr, node.GetRoot());
    EXPECT_EQ(nullptr, node.GetNSChild("a", "u", 0));
    EXPECT_EQ(nullptr, node.GetNextNS("a", "u"));
    EXPECT_EQ(0, node.IsHaveAttr("a"));
    EXPECT_EQ(0, node.GetAttrCount());
    EXPECT_EQ(nullptr, node.GetAttrStr("a"));
    EXPECT_EQ(nullptr, node.AddAttrStr("a", "1"));
    EXPECT_EQ(nullptr, node.SetAttrStr("a", "1"));
    EXPECT_EQ(0, node.RemoveAttribute("a"));
    EXPECT_EQ(0, node.RemoveAllAttribute(nullptr));
    EXPECT_EQ(nullptr, node.AppendChild("a"));
    EXPECT_EQ(0, node.AddAndMoveToChild("a"));
    EXPECT_EQ(nullptr, node.InsertChild(0, "a"));
    EXPECT_EQ(0, node.RemoveChild(0));
    EXPECT_EQ(0, node.RemoveAllChild(nullptr));
    // These three calls return nothing, so what they prove is that an empty cursor is not
    // dereferenced.
    node.Clear(nullptr);
    node.SetValue("v", 1);
    node.SetName(Zu_XString("n"));
    EXPECT_EQ(0, node.GetValueMode());
    EXPECT_EQ(nullptr, node.GetValue());
    EXPECT_EQ(0, node.SaveXML_NODECL(out, 0));
    EXPECT_EQ(0, node.CopyTo(&other));
    EXPECT_EQ(0, node.CopyAllTo(&other));
    EXPECT_EQ("keep", Str(out));
    Zu_XmlAttr attr;
    EXPECT_EQ(0, attr.MoveToNext());
    EXPECT_EQ(0, attr.MoveToPrev());
}

// ---------------------------------------------------------------------------------------------
// Node cursor: attributes

TEST_F(XmlTree, AttributesByIndexNameAndCursor)
{
    Zu_XmlNode root = Load("<r xmlns:p=\"urn:p\" a=\"1\" p:b=\"2\" c=\"\"/>");
    // The element is written with four entries, but libxml2 keeps the namespace declaration apart
    // from the attributes, so a, b and c remain.
    EXPECT_EQ(3, root.GetAttrCount());
    EXPECT_EQ("a", Str(root.GetAttrID(0)));
    EXPECT_EQ("1", Str(root.GetAttrStr(0)));
    EXPECT_EQ(nullptr, root.GetAttrNS(0));
    EXPECT_EQ(nullptr, root.GetAttrPrefix(0));
    // The name comes without its prefix; the prefix and the URI have their own getters, which
    // answer null for an attribute that has no namespace.
    EXPECT_EQ("b", Str(root.GetAttrID(1)));
    EXPECT_EQ("urn:p", Str(root.GetAttrNS(1)));
    EXPECT_EQ("p", Str(root.GetAttrPrefix(1)));
    EXPECT_EQ("", Str(root.GetAttrStr(2)));
    ASSERT_NE(nullptr, root.AddAttrStr("bare", nullptr));  // made without a value node
    EXPECT_EQ(nullptr, root.GetAttrStr(3));
    EXPECT_EQ(nullptr, root.GetAttrStr("bare"));
    // A null value does not mean that the attribute is absent: "bare" exists at index 3 without a
    // value, while c has an empty one and gives "". IsHaveAttr tells the two apart.
    EXPECT_EQ(1, root.IsHaveAttr("bare"));
    EXPECT_EQ(nullptr, root.GetAttrID(4));
    EXPECT_EQ(nullptr, root.GetAttrID(-1));

    EXPECT_EQ(1, root.IsHaveAttr("a"));
    EXPECT_EQ(0, root.IsHaveAttr("z"));
    EXPECT_EQ("1", Str(root.GetAttrStr("a")));
    EXPECT_EQ(nullptr, root.GetAttrStr("z"));
    EXPECT_EQ("2", Str(root.GetNSAttrStr("b", "urn:p")));
    EXPECT_EQ(nullptr, root.GetNSAttrStr("b", "urn:other"));

    // The attribute cursor stays on the last (or first) attribute when it cannot move.
    Zu_XmlAttr attr(root.GetFirstAttr());
    EXPECT_EQ(0, attr.MoveToPrev());
    // Three moves lead from a over b and c to bare. The fourth returns 0 and, unlike a node
    // cursor, keeps its attribute, so loops must go by the result and not wait for an empty
    // cursor.
    EXPECT_EQ(1, attr.MoveToNext());
    EXPECT_EQ(1, attr.MoveToNext());
    EXPECT_EQ(1, attr.MoveToNext());
    xmlAttr* last = attr.GetAttr();
    EXPECT_EQ(0, attr.MoveToNext());
    EXPECT_EQ(last, attr.GetAttr());
    EXPECT_EQ(1, attr.MoveToPrev());
}

TEST_F(XmlTree, AddSetAndRemoveAttributes)
{
    Zu_XmlNode root = Load("<r/>");
    ASSERT_NE(nullptr, root.AddAttrStr("x", "1"));
    ASSERT_NE(nullptr, root.AddAttrStr("x", "2"));
    EXPECT_EQ(2, root.GetAttrCount());  // AddAttrStr never replaces
    ASSERT_NE(nullptr, root.SetAttrStr("y", "3"));
    ASSERT_NE(nullptr, root.SetAttrStr("y", "4"));
    // Two x from AddAttrStr and one y: the second SetAttrStr changed the value in place of adding
    // another.
    EXPECT_EQ(3, root.GetAttrCount());
    EXPECT_EQ("4", Str(root.GetAttrStr("y")));
    Zu_NamedStr item;
    item.m_name.Set("z");
    ASSERT_NE(nullptr, root.AddAttrItem(item));  // an empty value stands as ""
    EXPECT_EQ(1, root.IsHaveAttr("z"));
    EXPECT_EQ(nullptr, root.AddAttrStr(nullptr, "v"));
    // An element with two attributes of one name is not well-formed, so this text could not be
    // loaded again. Callers that may meet an existing name need SetAttrStr.
    EXPECT_EQ("<r x=\"1\" x=\"2\" y=\"4\" z=\"\"/>", SaveNoDecl(root));

    EXPECT_EQ(1, root.RemoveAttribute("y"));
    EXPECT_EQ(0, root.RemoveAttribute("y"));
    EXPECT_EQ(1, root.RemoveAllAttribute(nullptr));
    EXPECT_EQ(0, root.RemoveAllAttribute(nullptr));
    // The list head must be null once the attributes are freed; otherwise the next add would link
    // its attribute to freed memory.
    EXPECT_EQ(nullptr, root.GetFirstAttr());
    // The list starts anew after it was freed.
    ASSERT_NE(nullptr, root.AddAttrStr("n", "1"));
    root.ClearAttrList();
    EXPECT_EQ(0, root.GetAttrCount());
    EXPECT_EQ("<r/>", SaveNoDecl(root));
}

TEST_F(XmlTree, DtdDefaultAttributeIsNoPartOfTheNode)
{
    // libxml2's property lookup also answers with the DTD's declaration of a defaulted
    // attribute; only the node's own attributes are read, removed or replaced.
    Zu_XmlNode root = Load("<!DOCTYPE r [<!ATTLIST r d CDATA \"def\">]><r/>");
    EXPECT_EQ(nullptr, root.GetAttrStr("d"));
    // What the lookup finds is a declaration cast to the attribute type and owned by the DTD.
    // Freeing it as an attribute of the node would damage the DTD, so removal has to answer 0.
    EXPECT_EQ(0, root.RemoveAttribute("d"));
    ASSERT_NE(nullptr, root.SetAttrStr("d", "own"));
    EXPECT_EQ("own", Str(root.GetAttrStr("d")));
    EXPECT_EQ(1, root.RemoveAttribute("d"));
    EXPECT_EQ(0, root.GetAttrCount());
}

TEST_F(XmlTree, DocumentNodeHasNoAttributesOrValue)
{
    Zu_XmlNode root = Load("<!DOCTYPE r [<!ENTITY e \"x\">]><r a=\"1\">t</r>");
    Zu_XmlNode top = root;
    ASSERT_EQ(1, top.MoveToParent());
    // libxml2's document structure shares just its first fields with an element's. The attribute
    // field does not exist there, so the node type has to be checked before attributes are read or
    // changed.
    EXPECT_EQ(0, top.GetAttrCount());
    EXPECT_EQ(nullptr, top.GetFirstAttr());
    EXPECT_EQ(nullptr, top.AddAttrStr("a", "1"));
    EXPECT_EQ(0, top.RemoveAllAttribute(nullptr));
    EXPECT_EQ(0, top.RemoveAttribute("a"));
    top.SetValue("v", 1);
    // The refused SetValue left the children alone. The DTD is also a child of the document node,
    // but it is no element and is passed over.
    EXPECT_EQ(root.GetNode(), top.GetFirstChild());
    EXPECT_EQ(0, top.CopyTo(&root));
    // Freeing a document node's children takes its DTD along cleanly.
    EXPECT_EQ(1, top.RemoveAllChild(nullptr));
    // The root element has been freed along with the rest, so the cursor named root is dangling
    // from here on and must not be used.
    EXPECT_EQ(nullptr, m_doc.GetRootNode());
    EXPECT_EQ(0, top.RemoveAllChild(nullptr));
}

// ---------------------------------------------------------------------------------------------
// Node cursor: editing and values

TEST_F(XmlTree, AppendInsertAndRemoveChildren)
{
    Zu_XmlNode root = Load("<r><a/><b/></r>");
    // With two children the valid indexes are 0 and 1. Adding at the end is the job of AppendChild
    // and AddChild.
    EXPECT_EQ(nullptr, root.InsertChild(2, "z"));  // index == count inserts nothing
    EXPECT_EQ(nullptr, root.InsertChild(-1, "z"));
    ASSERT_NE(nullptr, root.InsertChild(0, "first"));
    ASSERT_NE(nullptr, root.AppendChild("last"));
    EXPECT_EQ(1, root.AddChild("end"));
    EXPECT_EQ("<r><first/><a/><b/><last/><end/></r>", SaveNoDecl(root));

    Zu_XmlNode cur = root;
    // The new element goes in front of the child at index 1, between first and a, and the cursor
    // moves to it.
    ASSERT_EQ(1, cur.InsertAndMoveToChild(1, "mid"));
    EXPECT_EQ("mid", Name(cur.GetNode()));
    ASSERT_EQ(1, cur.AddAndMoveToChild("deep"));
    EXPECT_EQ("deep", Name(cur.GetNode()));
    // A failed add keeps the cursor where it was, whereas a failed move empties it.
    EXPECT_EQ(0, cur.AddAndMoveToChild(nullptr));
    EXPECT_EQ("deep", Name(cur.GetNode()));

    EXPECT_EQ(0, root.RemoveChild(cur.GetNode()));  // not a direct child
    EXPECT_EQ(0, root.RemoveChild(nullptr));
    // A literal 0 selects the index overload because int matches exactly, while nullptr in the
    // call above selects the one that takes a node.
    EXPECT_EQ(1, root.RemoveChild(0));
    EXPECT_EQ(0, root.RemoveChild(9));
    EXPECT_EQ("<r><mid><deep/></mid><a/><b/><last/><end/></r>", SaveNoDecl(root));

    // Frees the whole subtree, including the node that cur still points to, so cur is not used
    // after this.
    EXPECT_EQ(1, root.RemoveAllChild(nullptr));
    EXPECT_EQ(0, root.RemoveAllChild(nullptr));
    EXPECT_EQ(nullptr, root.GetNode()->children);
    // Both ends of the child list have to be reset: libxml2 appends through last, and a stale
    // pointer there would break the AddChild below.
    EXPECT_EQ(nullptr, root.GetNode()->last);
    EXPECT_EQ(1, root.AddChild("again"));
    EXPECT_EQ("<r><again/></r>", SaveNoDecl(root));

    root.SetName(Zu_XString("renamed"));
    root.AddAttrStr("k", "v");
    // Clear removes the attributes and the children; the name stays.
    root.Clear(nullptr);
    EXPECT_EQ("<renamed/>", SaveNoDecl(root));
}

struct ValueCase {
    const char* xml;
    // 1 stands for text and 2 for CDATA, the same numbers SetValue takes; 0 means there is
    // neither, and then the value is null.
    int mode;
    const char* value;
};

class XmlNodeValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(XmlNodeValue, FirstTextOrCdataChild)
{
    const ValueCase& c = GetParam();
    Zu_XmlDoc doc;
    ASSERT_EQ(1, doc.LoadXML(c.xml, -1));
    Zu_XmlNode root(doc.GetRootNode());
    EXPECT_EQ(c.mode, root.GetValueMode()) << c.xml;
    EXPECT_EQ(Str(c.value), Str(root.GetValue())) << c.xml;
}

// The first usable text or CDATA child decides both mode and value, and later ones are ignored: t3
// wins over the CDATA after it. It need not be the first child, and text inside a child element,
// such as "in", does not count.
INSTANTIATE_TEST_SUITE_P(Cases, XmlNodeValue,
                         ::testing::Values(ValueCase{"<a> t1 </a>", 1, " t1 "},
                                           ValueCase{"<a><e>in</e>t2</a>", 1, "t2"},
                                           ValueCase{"<a><!--c-->t3<![CDATA[x]]></a>", 1, "t3"},
                                           ValueCase{"<a><![CDATA[ c ]]>t4</a>", 2, " c "},
                                           ValueCase{"<a><!--c--><e/></a>", 0, nullptr},
                                           ValueCase{"<a/>", 0, nullptr}));

TEST_F(XmlTree, BlankTextIsPassedOver)
{
    Zu_XmlNode root = Load("<a/>");
    // The blank node is added by hand because a load drops blank-only text between elements. The
    // element put in between matters too: xmlAddChild merges a text node into a text node directly
    // before it, which would leave a single non-blank value.
    xmlAddChild(root.GetNode(), xmlNewText(reinterpret_cast<const xmlChar*>(" \t\r\n")));
    root.AddChild("e");
    xmlAddChild(root.GetNode(), xmlNewText(reinterpret_cast<const xmlChar*>("t2")));
    EXPECT_EQ(1, root.GetValueMode());
    EXPECT_EQ("t2", Str(root.GetValue()));
}

TEST_F(XmlTree, SetValueReplacesAllChildren)
{
    Zu_XmlNode root = Load("<a><b/>old<c/></a>");
    // The value is taken as plain characters, not as markup. Mode 1 escapes "<" when saved, mode 2
    // wraps the same characters in a CDATA section.
    root.SetValue("x < y", 1);
    EXPECT_EQ("<a>x &lt; y</a>", SaveNoDecl(root));
    root.SetValue("x < y", 2);
    EXPECT_EQ("<a><![CDATA[x < y]]></a>", SaveNoDecl(root));
    EXPECT_EQ(2, root.GetValueMode());
    // An unknown mode must be turned down before the old children are freed, so the CDATA value
    // survives.
    root.SetValue("ignored", 3);
    EXPECT_EQ("<a><![CDATA[x < y]]></a>", SaveNoDecl(root));
    // The text may come from the child being replaced.
    root.SetValue(root.GetValue(), 1);
    EXPECT_EQ("<a>x &lt; y</a>", SaveNoDecl(root));
    // A null text still removes the children and puts nothing in their place, which leaves the
    // node without a value.
    root.SetValue(nullptr, 1);
    EXPECT_EQ(0, root.GetValueMode());
}

TEST_F(XmlTree, SubtreeSavedWithoutDeclaration)
{
    Zu_XmlNode root = Load("<?xml version=\"1.0\" encoding=\"UTF-8\"?><r><b x=\"1\">caf\xc3\xa9<c/></b></r>");
    Zu_XmlNode b(root.GetFirstChild());
    Zu_XString out;
    ASSERT_EQ(1, b.SaveXML_NODECL(out, 0));
    EXPECT_EQ("<b x=\"1\">caf\xc3\xa9<c/></b>", Str(out));
    ASSERT_EQ(1, b.SaveXML_NODECL(out, Zu_XString("ISO-8859-1"), 0));
    // The accented letter is stored as C3 A9, whose bits 00011 and 101001 make 0xE9, the single
    // byte it has in ISO-8859-1.
    EXPECT_EQ("<b x=\"1\">caf\xe9<c/></b>", Str(out));
}

TEST_F(XmlTree, CopyToPrefixesNamesAndSkipsDefaultNamespace)
{
    Zu_XmlNode source = Load("<p:e xmlns:p=\"urn:p\" xmlns=\"urn:d\" p:k=\"1\" j=\"2\">v<x/></p:e>");
    ASSERT_NE(nullptr, source.AddAttrStr("bare", nullptr));
    Zu_XmlDoc other;
    ASSERT_EQ(1, other.LoadXML("<t keep=\"0\"><old/></t>", -1));
    Zu_XmlNode target(other.GetRootNode());
    // The target takes over the source's name, prefix and text, keeps its own attribute and loses
    // its old child. The default namespace is left out, since on the target it would also take in
    // unprefixed names.
    ASSERT_EQ(1, source.CopyTo(&target));
    // Elements are not copied by CopyTo; an attribute without value node is not copied.
    EXPECT_EQ("<p:e xmlns:p=\"urn:p\" keep=\"0\" p:k=\"1\" j=\"2\">v</p:e>", SaveNoDecl(target));

    EXPECT_EQ(0, source.CopyTo(&source));
    EXPECT_EQ(0, source.CopyTo(nullptr));
    Zu_XmlNode empty;
    EXPECT_EQ(0, source.CopyTo(&empty));
}

TEST_F(XmlTree, CopyAllToCopiesElementsAndComments)
{
    Zu_XmlNode source = Load("<r a=\"1\"><x b=\"2\">t<!--c1--><y><![CDATA[cd]]></y></x><!--c2--><?pi z?><z/></r>");
    Zu_XmlDoc other;
    ASSERT_EQ(1, other.CreateLibXml2());
    Zu_XmlNode target(other.GetRootNode());
    // The copy is recursive: attributes, text, CDATA and comments come along at each level, while
    // the processing instruction is dropped. The target's own name "root" is replaced by "r".
    ASSERT_EQ(1, source.CopyAllTo(&target));
    EXPECT_EQ("<r a=\"1\"><x b=\"2\">t<!--c1--><y><![CDATA[cd]]></y></x><!--c2--><z/></r>",
              SaveNoDecl(target));

    // Into its own subtree or onto an ancestor: refused, nothing changed.
    Zu_XmlNode inner(source.GetFirstChild());
    Zu_XmlNode y(inner.GetFirstChild());
    std::string before = SaveNoDecl(source);
    // Copying into its own subtree would change the source while it is being walked; copying onto
    // an ancestor would replace the children among which the source itself lives. Both must be
    // refused before anything is altered.
    EXPECT_EQ(0, source.CopyAllTo(&y));
    EXPECT_EQ(0, y.CopyAllTo(&source));
    EXPECT_EQ(0, source.CopyAllTo(&source));
    EXPECT_EQ(before, SaveNoDecl(source));
    // Between siblings of one tree.
    Zu_XmlNode z(inner.GetNext());
    // Siblings share a tree but neither contains the other, so the copy is allowed. The target is
    // renamed from z to x by it.
    ASSERT_EQ(1, inner.CopyAllTo(&z));
    EXPECT_EQ("<x b=\"2\">t<!--c1--><y><![CDATA[cd]]></y></x>", SaveNoDecl(z));
}

}  // namespace
