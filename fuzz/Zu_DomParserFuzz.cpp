// Zu_DomParserFuzz: parses arbitrary bytes as XML and as HTML through the DOM parser, walks the
// document through its wrappers, edits it, and lets it go while wrappers are still held.
#include <cstddef>
#include <cstdint>

#include "dom/Zu_DomParser.h"
#include "foundation/Zu_XString.h"

namespace {

// Reads every node in document order through the wrappers, without recursion; every few nodes
// moves one under the root, clones one and rewrites a text, so that edits meet odd trees.
void WalkAndEdit(Zu_DomDocument* doc, Zu_DomNode*& kept)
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
        node = next;
    }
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
        Zu_DomDocument* doc = parser->ParseFromString(text, Zu_XString(mime));
        if (doc) {
            doc->AddRef();
            WalkAndEdit(doc, kept);
            doc->Release();
        }
        if (kept) {
            (void)kept->GetNodeName();  // an empty shell by now
            kept->Release();
        }
    }
    parser->Release();
    return 0;
}
