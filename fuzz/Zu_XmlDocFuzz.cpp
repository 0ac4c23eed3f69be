// Zu_XmlDocFuzz: loads arbitrary bytes as XML text, saves them back, walks and copies the tree.
#include <climits>
#include <cstddef>
#include <cstdint>

#include "foundation/Zu_Buffer.h"
#include "foundation/Zu_XString.h"
#include "object/Zu_XmlDoc.h"

namespace {

// Reads every element and attribute below node, without recursion.
void Walk(Zu_XmlNode node)
{
    Zu_XmlNode top = node;
    while (!node.IsEmpty()) {
        (void)node.GetValueMode();
        (void)node.GetValue();
        for (int i = 0, n = node.GetAttrCount(); i < n; ++i) {
            (void)node.GetAttrID(i);
            (void)node.GetAttrStr(i);
            (void)node.GetAttrNS(i);
        }
        Zu_XmlNode next = node;
        if (next.MoveToChild()) {
            node = next;
            continue;
        }
        // Climb until a next sibling is found, stopping at the top.
        while (node.GetNode() != top.GetNode()) {
            next = node;
            if (next.MoveToNext()) {
                break;
            }
            node.MoveToParent();
        }
        if (node.GetNode() == top.GetNode())
            break;
        node = next;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool prepared = [] {
        Zu_XmlDoc::InitParser();
        return true;
    }();
    (void)prepared;
    if (size > size_t(INT_MAX))
        return 0;

    Zu_XmlDoc doc;
    Zu_Buffer bytes(data, int(size));
    Zu_XString out;
    if (!doc.Load(bytes)) {
        Zu_XmlDoc::GetLastErrorMsg(out);
        return 0;
    }
    doc.SaveXML(out, Zu_XString(""), 0);
    doc.SaveXML(out, Zu_XString("UTF-8"), 1);
    doc.SaveXML_NODECL(out, Zu_XString(""), 0);

    Zu_XmlNode root(doc.GetRootNode());
    Walk(root);

    // The copy must save and reload.
    Zu_XmlDoc copy;
    if (copy.CreateLibXml2()) {
        Zu_XmlNode target(copy.GetRootNode());
        root.CopyAllTo(&target);
        if (copy.SaveXML(out, Zu_XString(""), 0))
            copy.LoadXML(out, out.GetLength());
    }
    return 0;
}
