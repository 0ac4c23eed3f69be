// Zu_DomParserFuzz: parses arbitrary bytes as XML and as HTML through the DOM parser, walks the
// document through its wrappers, edits it (attributes, character data), searches it, and lets it
// go while wrappers and an attribute map are still held.
#include <cstddef>
#include <cstdint>

#include "dom/Zu_DomParser.h"
#include "foundation/Zu_XString.h"

namespace {

// A fresh array or map, released after the call that made it.
void Drop(Zu_Object* made)
{
    if (made) {
        made->AddRef();
        made->Release();
    }
}

// Attribute and character-data members on whatever kind of node the walk meets.
void EditNode(Zu_DomNode* node, int visited, Zu_DomNamedNodeMap*& keptMap)
{
    if (node->IsInstanceOf(Zu_DomElement::_TypeCode())) {
        auto* element = static_cast<Zu_DomElement*>(node);
        Zu_DomNamedNodeMap* map = element->GetAttributes();
        map->AddRef();
        if (Zu_DomNode* first = map->GetItem(0))
            (void)element->GetAttribute(first->GetNodeName());
        if (!keptMap && map->GetSize() > 0) {
            keptMap = map;
            keptMap->AddRef();
        }
        map->Release();
        if (visited % 3 == 0)
            element->SetAttribute(Zu_XString("k"), Zu_XString("v&"));
        if (visited % 4 == 1)
            element->RemoveAttribute(Zu_XString("k"));
        if (visited % 6 == 2)
            element->SetAttributeNode(element->GetAttributeNode(Zu_XString("k")));
        Drop(element->GetElementsByTagName(Zu_XString("*")));
    } else if (node->IsInstanceOf(Zu_DomContentNode::_TypeCode())) {
        auto* content = static_cast<Zu_DomContentNode*>(node);
        const int32_t length = content->GetContentLength();
        (void)content->SubStringData(visited % (length + 1), 3);
        if (visited % 3 == 0)
            content->InsertData(length / 2, Zu_XString("\xC3\xA9"));
        if (visited % 5 == 1)
            content->DeleteData(visited % (length + 1), 2);
        if (visited % 4 == 2)
            (void)content->SplitText(length / 3);
    }
}

// The document searches over the fuzzed tree.
void Search(Zu_DomDocument* doc)
{
    const Zu_XString any("*");
    Drop(doc->GetElementsByTagName(Zu_XString("*a*?")));
    Drop(doc->GetElementsByTagNameNS(any, any));
    Drop(doc->GetElementsByTagAttribute(any, Zu_XString("id"), Zu_XString("?*")));
    Drop(doc->GetElementsByTagPath(Zu_XString("*[@*]/text()")));
    int32_t skip = 3;
    Zu_DomElement* found = doc->FindChildElement(nullptr, any, skip, true);
    (void)doc->FindParentElement(found, any, 1);
    (void)doc->FindNextElement(found, any, 0);
}

// Reads every node in document order through the wrappers, without recursion; every few nodes
// moves one under the root, clones one and rewrites a text, so that edits meet odd trees.
void WalkAndEdit(Zu_DomDocument* doc, Zu_DomNode*& kept, Zu_DomNamedNodeMap*& keptMap)
{
    Zu_DomElement* root = doc->GetDocumentElement();
    int visited = 0;
    for (Zu_DomNode* node = root; node && visited < 4096; ++visited) {
        (void)node->GetNodeName();
        (void)node->GetNodeValue();
        (void)node->GetNamespaceURI();
        (void)node->GetNodePath();
        if (visited % 7 == 3)
            (void)node->GetNodeSource();
        if (!kept) {
            kept = node;
            kept->AddRef();
        }
        Zu_DomNode* next = node->GetFirstChild();
        for (Zu_DomNode* up = node; !next && up; up = up->GetParent())
            next = up->GetNextSibling();
        if (visited % 5 == 4 && root)
            root->AppendChild(node);  // refused for the root and its ancestors
        if (visited % 11 == 5)
            (void)node->CloneNode(visited & 1);
        if (visited % 13 == 6)
            node->SetTextContent(Zu_XString("x&y"));
        EditNode(node, visited, keptMap);
        node = next;
    }
    Search(doc);
    (void)doc->GetElementById(Zu_XString("*"));
    (void)doc->GetSourceContent();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    Zu_XString text(reinterpret_cast<const char*>(data), int(size));
    Zu_DomParser* parser = new Zu_DomParser();
    parser->AddRef();
    for (const char* mime : {"text/xml", "text/html"}) {
        Zu_DomNode* kept = nullptr;
        Zu_DomNamedNodeMap* keptMap = nullptr;
        Zu_DomDocument* doc = parser->ParseFromString(text, Zu_XString(mime));
        if (doc) {
            doc->AddRef();
            WalkAndEdit(doc, kept, keptMap);
            doc->Release();
        }
        if (keptMap) {
            if (Zu_DomNode* item = keptMap->GetItem(0))
                (void)item->GetNodeName();  // an empty shell by now
            keptMap->Release();
        }
        if (kept) {
            (void)kept->GetNodeName();  // an empty shell by now
            kept->Release();
        }
    }
    parser->Release();
    return 0;
}
