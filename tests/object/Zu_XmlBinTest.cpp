// Tests of the binary XML form: the exact bytes, what comes back of each kind of node, long
// values and many children or names, and cut, corrupt or too deeply nested streams, which fail
// with a status without reading beyond the data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <libxml/tree.h>

#include "foundation/Zu_Buffer.h"
#include "object/Zu_HashArray.h"
#include "object/Zu_XmlDoc.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Of(const Zu_Buffer& b) { return Bytes(b.GetBytes(), b.GetBytes() + b.GetLength()); }

std::string Text(const Zu_XmlDoc& doc)
{
    Zu_XString out;
    Zu_XmlNode(doc.GetRootNode()).SaveXML_NODECL(out, 0);
    const char* p = static_cast<const char*>(out);
    return p ? std::string(p) : std::string();
}

Bytes SaveBin(const char* xml)
{
    Zu_XmlDoc doc;
    EXPECT_EQ(1, doc.LoadXML(xml, -1)) << xml;
    Zu_Buffer out;
    const int length = doc.SaveBin(out);
    EXPECT_EQ(out.GetLength(), length) << xml;
    return Of(out);
}

// Reads bytes from an exact-size copy, so that a read beyond them is caught by the address
// checker; the result of LoadBin, the document's text in text.
int LoadBin(const Bytes& bytes, std::string& text)
{
    Bytes copy(bytes);
    Zu_XmlDoc doc;
    const int used = doc.LoadBin(copy.empty() ? nullptr : copy.data(), int(copy.size()));
    text = Text(doc);
    return used;
}

TEST(XmlBin, WritesTheDocumentedBytesAndReadsThemBack)
{
    const Bytes expected = {0xFE, 0x21, 0x0F, 0xA0, 0x00, 0x04, 0x00, 0x01, 0x61, 0x00, 0x01, 0x78,
                            0x00, 0x01, 0x62, 0x00, 0x04, 0x74, 0x65, 0x78, 0x74,
                            // a: first child an element, name 0, no value, x = "1", one child
                            0x00, 0x30, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01,
                            0x31, 0x00, 0x01,
                            // b: first child text, name 2, value "t", no attribute, no children
                            0x00, 0x33, 0x00, 0x02, 0x00, 0x01, 0x74, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(expected, SaveBin("<a x=\"1\"><b>t</b></a>"));
    std::string text;
    EXPECT_EQ(47, LoadBin(expected, text));
    EXPECT_EQ("<a x=\"1\"><b>t</b></a>", text);

    // Zu_XmlDoc::Load takes the binary form too.
    Zu_XmlDoc doc;
    EXPECT_EQ(47, doc.Load(Zu_Buffer(expected.data(), int(expected.size()))));
    EXPECT_EQ("<a x=\"1\"><b>t</b></a>", Text(doc));
}

struct KindCase {
    const char* name;
    const char* xml;
    const char* loaded;
};

void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class XmlBinKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(XmlBinKinds, ReadsBackWhatTheFormKeeps)
{
    const KindCase& c = GetParam();
    const Bytes bytes = SaveBin(c.xml);
    std::string text;
    EXPECT_EQ(int(bytes.size()), LoadBin(bytes, text));
    EXPECT_EQ(c.loaded, text);
    // What was read goes through the form again unchanged.
    Zu_XmlDoc doc;
    ASSERT_EQ(int(bytes.size()), doc.LoadBin(bytes.data(), int(bytes.size())));
    Zu_Buffer again;
    ASSERT_GT(doc.SaveBin(again), 0);
    EXPECT_EQ(again.GetLength(), LoadBin(Of(again), text));
    EXPECT_EQ(c.loaded, text);
}

INSTANTIATE_TEST_SUITE_P(
    Nodes, XmlBinKinds,
    ::testing::Values(
        KindCase{"Empty", "<a/>", "<a/>"},
        KindCase{"Attributes", "<a x=\"1\" y=\"\" z=\"&amp;&lt;\"/>", "<a x=\"1\" y=\"\" z=\"&amp;&lt;\"/>"},
        // A first child that is text makes the text the value; later children are not kept.
        KindCase{"TextFirst", "<a>t<b/></a>", "<a>t</a>"},
        // Among element children a text child is a record named "text" and reads back empty.
        KindCase{"TextAfterElement", "<a><b/>t</a>", "<a><b/><text/></a>"},
        KindCase{"CDataFirst", "<a><![CDATA[x<y]]></a>", "<a><![CDATA[x<y]]></a>"},
        KindCase{"CDataAfterElement", "<a><b/><![CDATA[c]]></a>", "<a><b/><noname/></a>"},
        KindCase{"CommentsVanish", "<a><!--c--><b/><!--d--></a>", "<a><b/></a>"},
        KindCase{"NamespacesDropped", "<p:a xmlns:p=\"urn:p\" p:x=\"1\"><p:b/></p:a>", "<a x=\"1\"><b/></a>"},
        KindCase{"EntityReferenceChildless", "<!DOCTYPE a [<!ENTITY e \"x\">]><a><b/>&e;</a>",
                 "<a><b/><e/></a>"},
        KindCase{"EntityReferenceFirst", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;<b k=\"&e;\"/></a>",
                 "<a><e/><b k=\"x\"/></a>"},
        KindCase{"ProcessingInstruction", "<a><b/><?pi data?></a>", "<a><b/><pi/></a>"},
        KindCase{"Nested", "<r><s a=\"1\"><t>v</t><u/></s><s/></r>", "<r><s a=\"1\"><t>v</t><u/></s><s/></r>"}));

TEST(XmlBin, LongValuesManyChildrenAndManyNames)
{
    // A value beyond 32767 bytes and more than 32767 children take the four-byte form.
    Zu_XmlDoc doc;
    ASSERT_EQ(1, doc.CreateLibXml2());
    xmlNode* root = doc.GetRootNode();
    const std::string longText(40000, 'v');
    xmlNewProp(root, reinterpret_cast<const xmlChar*>("long"), reinterpret_cast<const xmlChar*>(longText.c_str()));
    for (int i = 0; i < 33000; ++i)
        xmlNewChild(root, nullptr, reinterpret_cast<const xmlChar*>("c"), nullptr);
    Zu_Buffer out;
    const int length = doc.SaveBin(out);
    ASSERT_GT(length, 0);
    // Names: root, long, c; then the root record: kind, name, empty value, one attribute.
    const unsigned char* b = out.GetBytes();
    const int record = 6 + 6 + 6 + 3;
    EXPECT_EQ((Bytes{0x00, 0x30, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x80, 0x00, 0x9C, 0x40}),
              Bytes(b + record, b + record + 14));
    EXPECT_EQ((Bytes{0x80, 0x00, 0x80, 0xE8}), Bytes(b + record + 14 + 40000, b + record + 14 + 40004));
    Zu_XmlDoc loaded;
    EXPECT_EQ(length, loaded.LoadBin(b, length));
    xmlNode* r = loaded.GetRootNode();
    EXPECT_EQ(33000, Zu_XmlNode(r).GetChildCount());
    EXPECT_EQ(longText, Zu_XmlNode(r).GetAttrStr("long"));

    // A table of more than 32767 names is read whole; beyond 65535 names the form cannot go.
    Zu_XmlDoc names;
    ASSERT_EQ(1, names.CreateLibXml2());
    for (int i = 0; i < 40000; ++i)
        xmlNewChild(names.GetRootNode(), nullptr,
                    reinterpret_cast<const xmlChar*>(("n" + std::to_string(i)).c_str()), nullptr);
    Zu_Buffer many;
    ASSERT_GT(names.SaveBin(many), 0);
    EXPECT_EQ((Bytes{0x9C, 0x41}), Bytes(many.GetBytes() + 4, many.GetBytes() + 6));  // 40001 names
    Zu_XmlDoc back;
    EXPECT_EQ(many.GetLength(), back.LoadBin(many.GetBytes(), many.GetLength()));
    Zu_XmlNode last(xmlGetLastChild(back.GetRootNode()));
    EXPECT_STREQ("n39999", reinterpret_cast<const char*>(last.GetNode()->name));
    for (int i = 40000; i < 66000; ++i)
        xmlNewChild(names.GetRootNode(), nullptr,
                    reinterpret_cast<const xmlChar*>(("n" + std::to_string(i)).c_str()), nullptr);
    EXPECT_EQ(-1, names.SaveBin(many));
    EXPECT_EQ(0, many.GetLength());
}

TEST(XmlBin, DepthIsBoundedBothWays)
{
    // A chain of 1024 levels below the root is written and read back; one more is refused.
    Zu_XmlDoc doc;
    ASSERT_EQ(1, doc.CreateLibXml2());
    xmlNode* node = doc.GetRootNode();
    for (int i = 0; i < 1024; ++i)
        node = xmlNewChild(node, nullptr, reinterpret_cast<const xmlChar*>("d"), nullptr);
    Zu_Buffer out;
    const int length = doc.SaveBin(out);
    ASSERT_GT(length, 0);
    Zu_XmlDoc back;
    EXPECT_EQ(length, back.LoadBin(out.GetBytes(), length));
    xmlNewChild(node, nullptr, reinterpret_cast<const xmlChar*>("d"), nullptr);
    EXPECT_EQ(-1, doc.SaveBin(out));

    // A crafted stream nested far deeper fails without recursing.
    Bytes deep = {0xFE, 0x21, 0x0F, 0xA0, 0x00, 0x01, 0x00, 0x01, 0x64};
    for (int i = 0; i < 100000; ++i)
        deep.insert(deep.end(), {0x00, 0x30, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01});
    std::string text;
    EXPECT_EQ(ZU_XMLBIN_E_DATA, LoadBin(deep, text));
}

struct BadCase {
    const char* name;
    Bytes bytes;
    int result;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class XmlBinBadStreams : public ::testing::TestWithParam<BadCase> {};

TEST_P(XmlBinBadStreams, FailWithAStatus)
{
    const BadCase& c = GetParam();
    std::string text;
    EXPECT_EQ(c.result, LoadBin(c.bytes, text));
    EXPECT_FALSE(text.empty());  // at least the empty "root" the load starts from
}

INSTANTIATE_TEST_SUITE_P(
    Streams, XmlBinBadStreams,
    ::testing::Values(
        BadCase{"NoData", {}, ZU_XMLBIN_E_MAGIC},
        BadCase{"WrongMagic", {0x00, 0x00, 0x0F, 0xA0, 0x00, 0x00}, ZU_XMLBIN_E_MAGIC},
        BadCase{"WrongVersion", {0xFE, 0x21, 0x0F, 0xA1, 0x00, 0x00}, ZU_XMLBIN_E_VERSION},
        BadCase{"OnlyTheHeader", {0xFE, 0x21, 0x0F, 0xA0}, ZU_XMLBIN_E_DATA},
        BadCase{"NoRecord", {0xFE, 0x21, 0x0F, 0xA0, 0x00, 0x00}, ZU_XMLBIN_E_DATA},
        BadCase{"CutName", {0xFE, 0x21, 0x0F, 0xA0, 0x00, 0x01, 0x00, 0x03, 0x61}, ZU_XMLBIN_E_DATA},
        BadCase{"CutNameLength", {0xFE, 0x21, 0x0F, 0xA0, 0x00, 0x01, 0x00}, ZU_XMLBIN_E_DATA},
        BadCase{"DuplicateName",
                {0xFE, 0x21, 0x0F, 0xA0, 0x00, 0x02, 0x00, 0x01, 0x61, 0x00, 0x01, 0x61, 0x00, 0x31,
                 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
                ZU_XMLBIN_E_DATA},
        BadCase{"ZeroInAName",
                {0xFE, 0x21, 0x0F, 0xA0, 0x00, 0x01, 0x00, 0x02, 0x61, 0x00, 0x00, 0x31, 0x00, 0x00,
                 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
                ZU_XMLBIN_E_DATA},
        BadCase{"NameIndexBeyondTable",
                {0xFE, 0x21, 0x0F, 0xA0, 0x00, 0x01, 0x00, 0x01, 0x61, 0x00, 0x31, 0x00, 0x01, 0x00,
                 0x00, 0x00, 0x00, 0x00, 0x00},
                ZU_XMLBIN_E_DATA},
        BadCase{"AttributeWithoutName",
                {0xFE, 0x21, 0x0F, 0xA0, 0x00, 0x01, 0x00, 0x01, 0x61, 0x00, 0x31, 0x00, 0x00, 0x00,
                 0x00, 0x00, 0x01, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00},
                ZU_XMLBIN_E_DATA},
        BadCase{"CutFourByteValueLength",
                {0xFE, 0x21, 0x0F, 0xA0, 0x00, 0x00, 0x00, 0x33, 0xFF, 0xFF, 0x80, 0x00},
                ZU_XMLBIN_E_DATA},
        BadCase{"HugeValueLength",
                {0xFE, 0x21, 0x0F, 0xA0, 0x00, 0x00, 0x00, 0x33, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00},
                ZU_XMLBIN_E_DATA},
        BadCase{"ChildrenMissing",
                {0xFE, 0x21, 0x0F, 0xA0, 0x00, 0x00, 0x00, 0x30, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00,
                 0x00, 0x02, 0x00, 0x31, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
                ZU_XMLBIN_E_DATA}));

TEST(XmlBin, EveryCutOfAStreamFails)
{
    const Bytes bytes = SaveBin("<r a=\"1\"><s b=\"22\"><t>v</t></s><u/></r>");
    std::string text;
    ASSERT_EQ(int(bytes.size()), LoadBin(bytes, text));
    for (size_t n = 0; n < bytes.size(); ++n) {
        const int used = LoadBin(Bytes(bytes.begin(), bytes.begin() + long(n)), text);
        EXPECT_LT(used, 0) << n;
    }
}

TEST(XmlBin, NodeMembersWorkOnSubtrees)
{
    Zu_XmlDoc doc;
    ASSERT_EQ(1, doc.LoadXML("<a><b x=\"1\"><c/></b></a>", -1));
    Zu_XmlNode b(Zu_XmlNode(doc.GetRootNode()).GetFirstChild());
    Zu_XStrHashArrayBase names;
    EXPECT_EQ(3, b.MakeBinHeader(names, nullptr));  // b, x, c
    Zu_Buffer out;
    out.Append(reinterpret_cast<const unsigned char*>("ab"), 2);
    const int length = b.SaveBin(out, names, nullptr);
    EXPECT_EQ(out.GetLength(), length);
    Zu_XmlDoc other;
    ASSERT_EQ(1, other.CreateLibXml2());
    Zu_XmlNode root(other.GetRootNode());
    root.AddAttrStr("old", "1");
    EXPECT_EQ(length - 2, root.LoadBin(out.GetBytes() + 2, length - 2, names, nullptr));
    EXPECT_EQ("<b x=\"1\"><c/></b>", Text(other));
    EXPECT_EQ(ZU_XMLBIN_E_DATA, root.LoadBin(nullptr, 0, names, nullptr));
    Zu_XmlDoc empty;
    EXPECT_EQ(0, empty.SaveBin(out));
    EXPECT_EQ(0, out.GetLength());
}

}  // namespace
