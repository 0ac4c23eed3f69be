// Zu_DomElementTest: attribute maps that outlive their document, the searches as hosts call them
// (run-base rule, deep trees, the wrappers a search leaves), the attribute-conditions test, and the
// character-data edits that must not cut a UTF-8 character.
#include <gtest/gtest.h>

#include <string>

#include <libxml/tree.h>

#include "dom/Zu_DomDocument.h"
#include "dom/Zu_DomParser.h"

namespace {

// Owns one reference to the document, so leaving a block that holds a Parsed gives it up. The
// attribute map test uses this to end the document at a chosen point.
struct Parsed {
    explicit Parsed(const char* xml, const char* mime = "text/xml")
    {
        // The parser is a member and not made with new. The reference taken here is not given
        // back, so paired AddRef and Release calls on it cannot bring its count to zero.
        parser.AddRef();
        doc = parser.ParseFromString(Zu_XString(xml), Zu_XString(mime));
        if (doc)
            doc->AddRef();
    }
    // The body runs before the members are destroyed, so the parser still exists while the
    // document goes. doc may be null here, hence the static Release that takes the pointer as an
    // argument.
    ~Parsed() { Zu_Object::Release(doc); }
    Zu_DomParser parser;
    Zu_DomDocument* doc = nullptr;
};

std::string Str(const Zu_XString& s) { return std::string(static_cast<const char*>(s)); }

// Holds a fresh (count 0) array while a test reads it.
struct Held {
    explicit Held(Zu_Object* o) : object(o)
    {
        if (object)
            object->AddRef();
    }
    ~Held() { Zu_Object::Release(object); }
    Zu_Object* object;
};

int Count(Zu_DomNodeArrayObject* array)
{
    // The count is read before hold is destroyed and gives up its reference. -1 marks a null
    // array, so a test can tell it from an empty one.
    Held hold(array);
    return array ? array->GetCount() : -1;
}

TEST(DomAttributeMap, KeptPastItsDocumentHandsOutEmptyShells)
{
    Zu_DomNamedNodeMap* map = nullptr;
    {
        Parsed p("<r b='1' a='2'/>");
        map = p.doc->GetDocumentElement()->GetAttributes();
        // This reference carries the map past the end of the block, where the document goes.
        map->AddRef();
        ASSERT_EQ(2, map->GetSize());
        // The entries are in name order: b comes first in the source, yet a is item 0.
        EXPECT_EQ("a", Str(map->GetItem(0)->GetNodeName()));
    }
    // Under ASan: every entry is still a live wrapper, now without node.
    ASSERT_EQ(2, map->GetSize());
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(nullptr, map->GetItem(i));
        EXPECT_EQ(nullptr, map->GetItem(i)->GetXmlNode());
        EXPECT_EQ("", Str(map->GetItem(i)->GetTextContent()));
    }
    // The lookup works by the name kept in the map, since the wrapper no longer has a node to give
    // one.
    EXPECT_NE(nullptr, map->RemoveNamedItem(Zu_XString("b")));
    map->Release();
}

// A run-base object whose global object is itself.
class Global : public Zu_Object {
public:
    Zu_Object* GetGlobalObject() const override { return const_cast<Global*>(this); }
};

TEST(DomSearch, TextValueSearchNeedsARunBaseWithAGlobalObject)
{
    Parsed p("<r><v>Hello</v><v>bye</v></r>");
    Zu_DomElement* root = p.doc->GetDocumentElement();
    const Zu_XString v("v"), hello("^hel"), flags("i");
    // Without a run base the search finds nothing, although "^hel" with the flag i fits Hello.
    EXPECT_EQ(0, Count(p.doc->GetElementsByMatchedTagValue(v, hello, flags)));
    EXPECT_EQ(0, Count(root->GetElementsByMatchedTagValue(v, hello, flags)));
    Zu_Object plain;  // no global object
    p.doc->SetRunBaseObject(&plain);
    EXPECT_EQ(0, Count(p.doc->GetElementsByMatchedTagValue(v, hello, flags)));
    Global global;
    p.doc->SetRunBaseObject(&global);
    root->SetRunBaseObject(&global);
    EXPECT_EQ(1, Count(p.doc->GetElementsByMatchedTagValue(v, hello, flags)));
    EXPECT_EQ(1, Count(root->GetElementsByMatchedTagValue(v, hello, flags)));
    // Without i the case counts, so "^hel" no longer fits Hello.
    EXPECT_EQ(0, Count(p.doc->GetElementsByMatchedTagValue(v, hello, Zu_XString("g"))));
    // A pattern that does not compile, or one that is no well-formed UTF-8, finds nothing.
    EXPECT_EQ(0, Count(p.doc->GetElementsByMatchedTagValue(v, Zu_XString("(("), flags)));
    EXPECT_EQ(0, Count(p.doc->GetElementsByMatchedTagValue(v, Zu_XString("\xC3"), flags)));
    // plain and global are declared after p and so destroyed before it. The document and the root
    // must drop the pointer while its target still exists.
    p.doc->SetRunBaseObject(nullptr);
    root->SetRunBaseObject(nullptr);
}

TEST(DomSearch, WithoutTreeOrNodeFindsNothing)
{
    Zu_DomDocument* doc = new Zu_DomDocument();
    doc->AddRef();
    const Zu_XString any("*");
    EXPECT_EQ(0, Count(doc->GetElementsByTagName(any)));
    EXPECT_EQ(0, Count(doc->GetElementsByTagPath(Zu_XString("//*"))));
    int32_t skip = 0;
    EXPECT_EQ(nullptr, doc->FindChildElement(nullptr, any, skip, true));
    doc->Release();
    // An element that was not tied to a node. Its tag name search still hands out an empty array,
    // while the path and id searches give null, so callers have to check those two.
    Zu_DomElement shell;
    EXPECT_EQ(0, Count(shell.GetElementsByTagName(any)));
    EXPECT_EQ(nullptr, shell.GetElementsByTagPath(Zu_XString("a")));
    EXPECT_EQ(nullptr, shell.GetElementById(any));
}

TEST(DomSearch, DeepTreesNeitherRecurseNorOverflow)
{
    Parsed p("<r/>");
    // The nodes are added through libxml2 directly, because its parser limits how deep elements
    // may nest in a text.
    xmlNode* node = xmlDocGetRootElement(p.doc->GetXmlDoc());
    const int depth = 200000;
    // Odd steps add an a and even ones a b. The last step is 199999, so the deepest element is an
    // a, and there are 100000 of them.
    for (int i = 0; i < depth; ++i)
        node = xmlNewChild(node, nullptr, reinterpret_cast<const xmlChar*>(i % 2 ? "a" : "b"), nullptr);
    xmlNewProp(node, reinterpret_cast<const xmlChar*>("id"), reinterpret_cast<const xmlChar*>("deep"));
    const Zu_XString a("a");
    EXPECT_EQ(depth / 2, Count(p.doc->GetElementsByTagName(a)));
    Zu_DomElement* deepest = p.doc->GetElementById(Zu_XString("d*p"));
    ASSERT_NE(nullptr, deepest);
    // Passes over 99999 matches and returns the next, the deepest. skip drops by one for each
    // match, the returned one included, and so ends at -1.
    int32_t skip = depth / 2 - 1;
    EXPECT_EQ(deepest, p.doc->FindChildElement(nullptr, a, skip, true));
    EXPECT_EQ(-1, skip);
    EXPECT_EQ(p.doc->GetDocumentElement(), p.doc->FindParentElement(deepest, Zu_XString("r"), 0));
}

TEST(DomSearch, OnlyTheElementsFoundGetWrappers)
{
    std::string xml = "<r>";
    // Every hundredth element, from 0 to 900, is a hit: 10 among 1000.
    for (int i = 0; i < 1000; ++i)
        xml += i % 100 ? "<i>t</i>" : "<hit k='v'>t</hit>";
    xml += "</r>";
    Parsed p(xml.c_str());
    EXPECT_EQ(10, Count(p.doc->GetElementsByTagName(Zu_XString("h*"))));
    EXPECT_EQ(10, Count(p.doc->GetElementsByTagAttribute(Zu_XString("*"), Zu_XString("k"), Zu_XString("v"))));
    // Both searches find the same 10 elements and share their wrappers. Neither the root nor the
    // 990 other elements got one on the way.
    EXPECT_EQ(10, p.doc->GetCachedCount());
}

// The protected attribute tests, reached through a member pointer taken in a subclass.
struct ElementTests : Zu_DomElement {
    using Zu_DomElement::HasMatchedAttribute;
    using Zu_DomElement::HasMatchedAttributeName;
    using Zu_DomElement::HasMatchedAttributeValue;
    using Zu_DomElement::GetMatchedAttribute;
};

TEST(DomElement, AttributeTestsByGlobAndSpec)
{
    Parsed p("<r kind='big' size='10' data-x=''/>");
    Zu_DomElement* e = p.doc->GetDocumentElement();
    // The using declarations only open the access. The pointer still has the type of a
    // Zu_DomElement member, so it can be called on a plain element.
    auto hasName = &ElementTests::HasMatchedAttributeName;
    auto hasValue = &ElementTests::HasMatchedAttributeValue;
    auto get = &ElementTests::GetMatchedAttribute;
    auto matchAll = &ElementTests::HasMatchedAttribute;
    EXPECT_EQ(1, (e->*hasName)(Zu_XString("si*")));
    EXPECT_EQ(0, (e->*hasName)(Zu_XString("")));
    EXPECT_EQ(1, (e->*hasValue)(Zu_XString("*"), Zu_XString("1?")));
    EXPECT_EQ(0, (e->*hasValue)(Zu_XString("kind"), Zu_XString("1?")));
    EXPECT_EQ("size", Str((e->*get)(Zu_XString("s*"))->GetNodeName()));
    EXPECT_EQ(nullptr, (e->*get)(Zu_XString("zz")));
    struct ConditionsCase {
        const char* conditions;
        int result;
    };
    // The first word is not taken for an attribute, as the element has none named r. Each later
    // word must hold: 'b*' fits big and "1?" fits 10. A name without a value asks for presence
    // alone, so the empty data-x counts. Blank conditions match nothing.
    const ConditionsCase cases[] = {
        {"", 0},
        {"   ", 0},
        {"r", 1},
        {"r kind", 1},
        {"r kind=big", 1},
        {"r kind='b*' size=\"1?\"", 1},
        {"r kind=small", 0},
        {"r zz", 0},
        {"r data-x", 1},
        {"r kind=\"''\"", 1},  // a value of quotes alone tests the name only
    };
    for (const ConditionsCase& c : cases)
        EXPECT_EQ(c.result, (e->*matchAll)(Zu_XString(c.conditions))) << c.conditions;
}

TEST(DomContentNode, EditsNeverCutACharacter)
{
    Parsed p("<r/>");
    // a (1 byte), é (2), € (3), b (1): characters start at 0, 1, 3 and 6; the length is 7.
    const char* text = "a\xC3\xA9\xE2\x82\xAC" "b";
    struct SplitCase {
        int32_t offset;
        bool splits;
    };
    const SplitCase cases[] = {{-1, false}, {0, true},  {1, true},  {2, false}, {3, true},
                               {4, false},  {5, false}, {6, true},  {7, false}};
    for (const SplitCase& c : cases) {
        Zu_DomTextNode* t = p.doc->CreateTextNode(Zu_XString(text));
        Zu_DomContentNode* tail = t->SplitText(c.offset);
        EXPECT_EQ(c.splits, tail != nullptr) << c.offset;
        // A refused split must leave the text whole, and a successful one must lose no byte.
        // Offset 0 is allowed and leaves an empty head.
        const std::string whole = tail ? Str(t->GetContentData()) + Str(tail->GetContentData())
                                       : Str(t->GetContentData());
        EXPECT_EQ(text, whole) << c.offset;
    }
    // One node takes all the edits below. A refusal leaves it as it was, so the later offsets
    // still refer to the same seven bytes.
    Zu_DomTextNode* t = p.doc->CreateTextNode(Zu_XString(text));
    EXPECT_EQ(-1, t->DeleteData(1, 1));   // ends inside é
    EXPECT_EQ(-1, t->ReplaceData(2, 1, Zu_XString("x")));  // starts inside é
    EXPECT_EQ(-1, t->InsertData(4, Zu_XString("x")));
    // Two bytes from 3 would leave out the last byte of €, so the result is empty; three bytes
    // give the character whole.
    EXPECT_EQ("", Str(t->SubStringData(3, 2)));
    EXPECT_EQ("\xE2\x82\xAC", Str(t->SubStringData(3, 3)));
    // Removes bytes 1 to 5, é and € together, which leaves a and b.
    EXPECT_EQ(0, t->DeleteData(1, 5));
    EXPECT_EQ("ab", Str(t->GetContentData()));
    // The CDATA split makes a CDATA section; a comment never splits.
    Zu_DomCDATASection* c = p.doc->CreateCDATASection(Zu_XString("xy"));
    Zu_DomContentNode* tail = c->SplitText(1);
    ASSERT_NE(nullptr, tail);
    EXPECT_STREQ("DomCDATASection", tail->GetTypeName());
    EXPECT_EQ(nullptr, p.doc->CreateComment(Zu_XString("xy"))->SplitText(1));
    // Without a node every edit refuses.
    Zu_DomTextNode shell;
    EXPECT_EQ(-1, shell.AppendData(Zu_XString("x")));
    EXPECT_EQ(-1, shell.DeleteData(0, 1));
    EXPECT_EQ(-1, shell.SetContentData(Zu_XString("x")));
    EXPECT_EQ(nullptr, shell.SplitText(0));
}

}  // namespace
