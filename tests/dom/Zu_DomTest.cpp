// Zu_DomTest: wrapper identity and the wrapper cache, documents loaded from bytes, the named
// node map and the glob compare.
#include <gtest/gtest.h>

#include <libxml/tree.h>

#include "dom/Zu_DomDocument.h"
#include "dom/Zu_DomParser.h"
#include "foundation/Zu_Buffer.h"
#include "object/Zu_XmlDoc.h"

namespace {

// A parsed document held by one counted reference.
struct Parsed {
    explicit Parsed(const char* xml, const char* mime = "text/xml")
    {
        // This reference is not given back: the parser is a member and goes with the struct, not
        // through its count.
        parser.AddRef();
        doc = parser.ParseFromString(Zu_XString(xml), Zu_XString(mime));
        if (doc)
            doc->AddRef();
    }
    // Ends the test's hold on the document while the parser, a member, still exists. The tests on
    // empty shells place a Parsed in an inner block for this effect.
    ~Parsed()
    {
        Zu_Object::Release(doc);
    }
    Zu_DomParser parser;
    Zu_DomDocument* doc = nullptr;
};

std::string Str(const Zu_XString& s) { return std::string(static_cast<const char*>(s)); }

// n is needed for data holding a zero byte, where strlen would stop early: "\0<r/>" has strlen 0
// but is passed with 5.
Zu_Buffer Bytes(const char* text, int n = -1)
{
    Zu_Buffer b;
    b.Set(reinterpret_cast<const unsigned char*>(text), n < 0 ? int(strlen(text)) : n);
    return b;
}

TEST(DomWrapper, OneWrapperPerNodeMadeOnceIntoTheCache)
{
    Parsed p("<r><a/>t</r>");
    ASSERT_NE(nullptr, p.doc);
    xmlNode* root = xmlDocGetRootElement(p.doc->GetXmlDoc());
    // Parsing and reading the raw tree make no wrapper; the first FromXmlNode call does.
    EXPECT_EQ(0, p.doc->GetCachedCount());
    Zu_DomNode* first = Zu_DomNode::FromXmlNode(root);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(1, p.doc->GetCachedCount());
    // The same pointer must come back from the general and the typed lookup, and the cached count
    // stays at 1, so neither call makes a second wrapper.
    EXPECT_EQ(first, Zu_DomNode::FromXmlNode(root));
    EXPECT_EQ(first, Zu_DomElement::FromXmlElement(root));
    EXPECT_EQ(1, p.doc->GetCachedCount());
    EXPECT_EQ(1, first->GetRefCount());  // the cache's reference only
    EXPECT_EQ(p.doc, first->GetOwnerDocumentObject());
    // The document node is found through its own field and never made again.
    xmlNode* docNode = reinterpret_cast<xmlNode*>(p.doc->GetXmlDoc());
    EXPECT_EQ(p.doc, Zu_DomNode::FromXmlNode(docNode));
    // A second wrapper for the document node would break the rule of one per node, so the factory
    // refuses it.
    EXPECT_EQ(nullptr, p.doc->CreateDomNodeObject(docNode));
    // A typed lookup of a node whose wrapper is of another kind.
    xmlNode* text = root->last;
    // This call makes the text wrapper for the node, so the element lookup after it meets a
    // wrapper of the wrong kind and must give null instead of a bad cast.
    ASSERT_NE(nullptr, Zu_DomTextNode::FromXmlTextNode(text));
    EXPECT_EQ(nullptr, Zu_DomElement::FromXmlElement(text));
    EXPECT_EQ(nullptr, Zu_DomNode::FromXmlNode(nullptr));
}

TEST(DomWrapper, ClassByNodeType)
{
    Parsed p("<!DOCTYPE r><r a='1'><![CDATA[c]]><!--m--><?pi x?></r>");
    ASSERT_NE(nullptr, p.doc);
    Zu_DomElement* root = p.doc->GetDocumentElement();
    ASSERT_NE(nullptr, root);
    xmlNode* r = root->GetXmlNode();
    // The attribute hangs on properties and not among the children, which is why the child count
    // further down is 3: the CDATA section, the comment and the processing instruction.
    EXPECT_STREQ("DomAttribut", Zu_DomAttribute::FromXmlAttribute(r->properties)->GetTypeName());
    EXPECT_STREQ("DomCDATASection", Zu_DomNode::FromXmlNode(r->children)->GetTypeName());
    EXPECT_STREQ("DomCommentNode", Zu_DomNode::FromXmlNode(r->children->next)->GetTypeName());
    Zu_DomNode* pi = Zu_DomNode::FromXmlNode(r->last);
    // A processing instruction has no class of its own and gets the plain node wrapper.
    EXPECT_STREQ("DomNode", pi->GetTypeName());
    EXPECT_EQ(1, pi->IsInstanceOf("DomNode"));
    EXPECT_STREQ("DomDocumentType", p.doc->GetDocType()->GetTypeName());
    EXPECT_EQ(1, p.doc->GetDocType()->IsInstanceOf(Zu_DomNode::_TypeCode()));
    Zu_DomNodeArrayObject* children = root->GetChilds();
    // The array is held by a reference while it is read, and the Release below gives it up.
    children->AddRef();
    EXPECT_EQ(3, children->GetCount());
    EXPECT_EQ(1, children->IsInstanceOf("ObjectArray"));
    EXPECT_STREQ("DomNode", children->GetItemTypeName());
    children->Release();
}

TEST(DomWrapper, TreesWithoutDocumentWrapperHaveNoWrappers)
{
    Zu_XmlDoc xml;
    ASSERT_EQ(1, xml.LoadXML("<r><a/></r>", -1));
    xmlNode* root = xmlDocGetRootElement(xml.GetDocument());
    // Wrappers live in the cache of a Zu_DomDocument. This tree was loaded without one, so the
    // lookup gives null and also leaves the node's _private field untouched.
    EXPECT_EQ(nullptr, Zu_DomNode::FromXmlNode(root));
    EXPECT_EQ(nullptr, root->_private);
}

TEST(DomWrapper, WrappersOutliveTheirDocumentAsEmptyShells)
{
    Zu_DomNode* held = nullptr;
    {
        Parsed p("<r><a/></r>");
        held = p.doc->GetDocumentElement()->GetFirstChild();
        // The cache's reference goes with the document, so the wrapper needs one of its own to be
        // read after the block.
        held->AddRef();
    }
    EXPECT_EQ(nullptr, held->GetXmlNode());
    EXPECT_EQ("", Str(held->GetNodeName()));
    EXPECT_EQ(nullptr, held->GetParent());
    // A shell refuses an edit before the argument matters, even when it is given itself.
    EXPECT_EQ(nullptr, held->AppendChild(held));
    EXPECT_EQ(0, held->GetNodeType());
    held->Release();
}

TEST(DomDocumentLoad, BuffersReplaceTheTree)
{
    Zu_DomDocument* doc = new Zu_DomDocument();
    doc->AddRef();
    // Null means the buffer was refused, here for being empty and below for starting with a zero
    // byte. An accepted buffer returns the document itself.
    EXPECT_EQ(nullptr, doc->FromXmlBuffer(Bytes(""), 0));
    EXPECT_EQ(nullptr, doc->FromXmlBuffer(Bytes("\0<r/>", 5), 0));
    EXPECT_EQ(nullptr, doc->GetXmlDoc());
    ASSERT_EQ(doc, doc->FromXmlBuffer(Bytes("<r><a/></r>"), 0));
    Zu_DomNode* old = doc->GetDocumentElement();
    // Keeps the wrapper alive when its tree is replaced, so that it can be seen to lose its node.
    old->AddRef();
    EXPECT_EQ(nullptr, doc->FromXmlBuffer(Bytes("\0", 1), 0));
    EXPECT_EQ(old, doc->GetDocumentElement());  // a refused buffer changes nothing
    ASSERT_EQ(doc, doc->FromHtmlBuffer(Bytes("<p>x</p>"), 0));
    EXPECT_EQ(nullptr, old->GetXmlNode());
    // The HTML parser of libxml2 puts the missing html element around the lone p.
    EXPECT_EQ("html", Str(doc->GetDocumentElement()->GetNodeName()));
    // A text libxml2 cannot parse leaves the document without a tree.
    EXPECT_EQ(doc, doc->FromXmlBuffer(Bytes("<r>"), 0));
    EXPECT_EQ(nullptr, doc->GetDocumentElement());
    old->Release();
    doc->Release();
}

TEST(DomDocumentLoad, NodesOutsideTheTreeGoWithTheDocument)
{
    // Run under the leak checker: created, removed and copied nodes are freed with the tree.
    Parsed p("<r><a><b/></a><c/></r>");
    Zu_DomElement* root = p.doc->GetDocumentElement();
    // These four nodes are not attached to anything and the test keeps no pointer to them, so only
    // the document can free them.
    p.doc->CreateElement(Zu_XString("x"));
    p.doc->CreateAttribute(Zu_XString("k"));
    p.doc->CreateTextNode(Zu_XString("t"));
    p.doc->CreateDocumentFragment();
    Zu_DomNode* a = root->GetFirstChild();
    // The removed subtree stays usable: a keeps its child b, and b still names a as its parent.
    // The deep copy made next is outside the tree as well.
    ASSERT_EQ(a, root->RemoveChild(a));
    ASSERT_NE(nullptr, a->CloneNode(1));
    Zu_DomNode* b = a->GetFirstChild();
    EXPECT_EQ(a, b->GetParent());
    // The document itself cannot be copied through the node interface.
    EXPECT_EQ(nullptr, p.doc->CloneNode(1));
}

// The document type's declarations belong to its tables: an edit that would move, unlink,
// replace or rewrite one, or move, replace or rewrite the document type or an entity
// reference, is refused. Each row runs on a fresh document that is then freed, under the
// sanitizers: the refused edits used to free a declaration twice, read a freed document type,
// or leak a DTD or an entity's text.
TEST(DomEdits, DocumentTypeAndDeclarationsStayInPlace)
{
    constexpr const char* kXml = "<!DOCTYPE r [<!ELEMENT r ANY><!ATTLIST r a CDATA #IMPLIED>"
                                 "<!ENTITY e \"value\">]><r>&e;<c/></r>";
    // The document type, its element, attribute and entity declarations, the entity itself
    // as the reference's child.
    enum Part { kDoctype, kElementDecl, kAttributeDecl, kEntityDecl, kReferenced };
    // kReplaceWith offers the part as the new child in place of <c/>, while kReplaceIt names the
    // part as the child to be replaced.
    enum Edit { kAppend, kInsertBefore, kReplaceWith, kReplaceIt, kRemove, kRemoveAttr, kSetText };
    const struct {
        Part part;
        Edit edit;
    } kCases[] = {
        {kDoctype, kAppend},       {kDoctype, kInsertBefore},     {kDoctype, kReplaceWith},
        {kDoctype, kReplaceIt},    {kElementDecl, kAppend},       {kElementDecl, kReplaceIt},
        {kElementDecl, kRemove},   {kAttributeDecl, kInsertBefore}, {kAttributeDecl, kRemove},
        {kEntityDecl, kAppend},    {kEntityDecl, kReplaceWith},   {kEntityDecl, kReplaceIt},
        {kEntityDecl, kRemove},    {kReferenced, kAppend},        {kReferenced, kRemove},
        {kElementDecl, kRemoveAttr}, {kEntityDecl, kRemoveAttr},
        {kDoctype, kSetText},      {kElementDecl, kSetText},      {kEntityDecl, kSetText},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "part " << c.part << ", edit " << c.edit);
        // A new document for each row, so that damage done by one edit cannot show up in another
        // row.
        Parsed p(kXml);
        ASSERT_NE(nullptr, p.doc);
        Zu_DomElement* root = p.doc->GetDocumentElement();
        Zu_DomNode* doctype = p.doc->GetFirstChild();
        ASSERT_EQ(XML_DTD_NODE, doctype->GetNodeType());
        Zu_DomNode* part = doctype;
        if (c.part == kReferenced) {
            part = root->GetFirstChild()->GetFirstChild();
        } else {
            // Relies on the first four Part values following the order of the declarations in
            // kXml. For kAttributeDecl, which is 2, the first step goes from the document type to
            // the element declaration and the second to its next sibling. kDoctype takes no step.
            for (int k = kDoctype; k < c.part; ++k)
                part = k == kDoctype ? part->GetFirstChild() : part->GetNextSibling();
        }
        ASSERT_NE(nullptr, part);
        const int type = part->GetNodeType();
        EXPECT_TRUE(type == XML_DTD_NODE || type == XML_ELEMENT_DECL ||
                    type == XML_ATTRIBUTE_DECL || type == XML_ENTITY_DECL);
        Zu_DomNode* other = root->GetLastChild();  // <c/>
        Zu_DomNode* done = nullptr;
        switch (c.edit) {
        case kAppend: done = root->AppendChild(part); break;
        case kInsertBefore: done = root->InsertBefore(part, other); break;
        case kReplaceWith: done = root->ReplaceChild(part, other); break;
        // The replacement is a copy, so <c/> stays in place whatever happens to the edit.
        case kReplaceIt: done = root->ReplaceChild(other->CloneNode(0), part); break;
        case kRemove: done = doctype->RemoveChild(part); break;
        case kRemoveAttr: done = root->RemoveAttributeNode(part); break;
        case kSetText:
            // SetTextContent gives no result to test, so done stays null here and the refusal
            // shows only in the checks after the switch.
            part->SetTextContent(Zu_XString("x"));
            root->GetFirstChild()->SetTextContent(Zu_XString("y"));  // the reference
            break;
        }
        // The two removing edits hand back the part even though they are refused, and the others
        // give null. The result alone therefore does not prove a refusal; the parent and text
        // checks do.
        EXPECT_EQ(c.edit == kRemove || c.edit == kRemoveAttr ? part : nullptr, done);
        // The entity reached through the reference also reports the document type as its parent,
        // because it belongs there and not to the reference.
        EXPECT_EQ(type == XML_DTD_NODE ? p.doc : doctype, part->GetParent());
        // The text comes only from the entity behind &e;, as <c/> is empty, so a rewritten
        // declaration or reference would show here.
        EXPECT_EQ("value", Str(root->GetTextContent()));
    }
}

TEST(DomNamedNodeMap, NameOrderCountedEntries)
{
    Zu_DomNamedNodeMap* map = new Zu_DomNamedNodeMap();
    map->AddRef();
    {
        Parsed p("<r><b/><a/><ab/></r>");
        Zu_DomElement* root = p.doc->GetDocumentElement();
        Zu_DomNode* b = root->GetFirstChild();
        Zu_DomNode* a = b->GetNextSibling();
        Zu_DomNode* ab = root->GetLastChild();
        // An empty name or a null node is refused and adds no entry, as the size of 3 below
        // confirms.
        EXPECT_EQ(nullptr, map->SetNamedItem(Zu_XString(), a));
        EXPECT_EQ(nullptr, map->SetNamedItem(Zu_XString("a"), nullptr));
        EXPECT_EQ(b, map->SetNamedItem(Zu_XString("b"), b));
        EXPECT_EQ(ab, map->SetNamedItem(Zu_XString("ab"), ab));
        EXPECT_EQ(a, map->SetNamedItem(Zu_XString("a"), a));
        EXPECT_EQ(3, map->GetSize());
        // The entries went in as b, ab, a and are read back by name: a, ab, b. An index outside 0
        // to 2 gives null.
        EXPECT_EQ(a, map->GetItem(0));
        EXPECT_EQ(ab, map->GetItem(1));
        EXPECT_EQ(b, map->GetItem(2));
        EXPECT_EQ(nullptr, map->GetItem(3));
        EXPECT_EQ(nullptr, map->GetItem(-1));
        // Names are compared with regard to case.
        EXPECT_EQ(nullptr, map->GetNamedItem(Zu_XString("A")));
        // The key is the given name and not the node's own, so b now stands under both "a" and
        // "b".
        EXPECT_EQ(b, map->SetNamedItem(Zu_XString("a"), b));  // replaced, one entry
        EXPECT_EQ(3, map->GetSize());
        EXPECT_EQ(b, map->RemoveNamedItem(Zu_XString("a")));
        EXPECT_EQ(nullptr, map->RemoveNamedItem(Zu_XString("a")));
        // What remains is ab under "ab" and b under "b". The map's own references keep both
        // wrappers alive after the block.
        EXPECT_EQ(2, map->GetSize());
    }
    // The document is gone: the entries still point at live wrappers, now empty shells.
    ASSERT_NE(nullptr, map->GetItem(0));
    EXPECT_EQ(nullptr, map->GetItem(0)->GetXmlNode());
    // The entry is still found by its key, although the shell itself answers with an empty name.
    EXPECT_EQ("", Str(map->GetNamedItem(Zu_XString("b"))->GetNodeName()));
    map->Release();
}

struct GlobCase {
    const char* pattern;
    const char* text;
    int result;
};

// zu_strpatcmp returns 0 for a match and 1 for none, in the manner of strcmp, so it must not be
// read as a boolean.
TEST(DomGlob, StarQuestionMarkAndBytes)
{
    // A star may stand for nothing, as "*" fits the empty text, but a question mark needs one
    // character, so "a?c" does not fit "ac". In the row with six stars the text has no b: a
    // matcher that tried every split for every star would take very long to answer 1.
    const GlobCase cases[] = {
        {"*c", "abc", 0}, {"*c", "abd", 1}, {"a?c", "ac", 1}, {"a?c", "abc", 0}, {"", "", 0},
        {"", "a", 1},     {"*", "", 0},     {"A", "a", 1},    {"a*b*c", "axxbyyc", 0},
        {"a*b*c", "axxbyy", 1}, {"*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 1},
        {"**", "x", 0}, {"?", "", 1},
    };
    for (const GlobCase& c : cases)
        EXPECT_EQ(c.result, zu_strpatcmp(c.pattern, c.text)) << c.pattern << " / " << c.text;
    EXPECT_EQ(0, zu_strpatcmp(nullptr, nullptr));
}

}  // namespace
