// Zu_DomContentNode: the data of text, CDATA and comment nodes and their edits in byte offsets;
// splitText of text and CDATA nodes.
#include <cstdint>
#include <type_traits>

#include <libxml/tree.h>

#include "dom/Zu_DomNode.h"
#include "foundation/Zu_Status.h"
#include "value/Zu_Variant.h"

namespace {

// Gate for the edits and reads below: a null node answers false, so callers can pass GetXmlNode()
// unchecked. Processing instructions count as holding data too.
bool HoldsData(const xmlNode* node)
{
    return node && (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE ||
                    node->type == XML_COMMENT_NODE || node->type == XML_PI_NODE);
}

// Whether byte position pos of text starts a character (or is its end).
bool OnCharStart(const Zu_XString& text, int32_t pos)
{
    // UTF-8 continuation bytes have the form 10xxxxxx, so masking with 0xC0 leaves 0x80 for them
    // alone. In the two bytes C3 A9 of one character, position 0 gives 0xC0 (a start) and position
    // 1 gives 0x80 (inside). The end is tested first, so GetAt is not reached there. A negative
    // pos is not tested: callers must refuse it beforehand.
    return pos >= text.GetLength() || (static_cast<unsigned char>(text.GetAt(pos)) & 0xC0) != 0x80;
}

// The range [offset, offset + count) of the content, count cut at the end: false unless
// 0 <= offset < length, count > 0 and both ends start characters.
bool DataRange(const Zu_XString& data, int32_t offset, int32_t count, int32_t& end)
{
    const int32_t length = data.GetLength();
    if (offset < 0 || offset >= length || count <= 0)
        return false;
    // Compared with the bytes left instead of adding first, because offset + count could overflow.
    // With length 5, offset 2 and count 2147483647, the count exceeds the 3 bytes left and end
    // becomes 5.
    end = count > length - offset ? length : offset + count;
    // end is already written when this check fails, so callers may use it only after true. A range
    // that would cut a multi-byte character in half is refused, not widened.
    return OnCharStart(data, offset) && OnCharStart(data, end);
}

// The splice behind delete, insert and replace: the bytes before cut, then middle, then the bytes
// from resume on. "abcdef" with cut 2, middle "XY" and resume 4 gives "abXYef". Deleting passes an
// empty middle, inserting passes resume equal to cut. No bounds are checked here, and resume is
// used in pointer arithmetic, so it must lie within 0 and the length; at the length nothing more
// is added.
Zu_XString Cat3(const Zu_XString& data, int32_t cut, const Zu_XString& middle, int32_t resume)
{
    Zu_XString out = data.Left(cut);
    out += middle;
    out += static_cast<const char*>(data) + resume;
    return out;
}

}  // namespace

// Asks only for a bound node, not for its kind, and takes an empty text, which clears the content.
int32_t Zu_DomContentNode::SetContentData(const Zu_XString& text)
{
    if (!GetXmlNode())
        return -1;
    SetNodeValue(text);
    return 0;
}

// Needs no offset check, so unlike InsertData it also works on a node whose content is empty. An
// empty text is answered with -1 and leaves the node untouched.
int32_t Zu_DomContentNode::AppendData(const Zu_XString& text)
{
    if (!HoldsData(GetXmlNode()) || text.IsEmpty())
        return -1;
    Zu_XString data = GetContentData();
    data += text;
    SetNodeValue(data);
    return 0;
}

// A missing node and a bad range answer -1, while a bound node of a kind without data answers 0
// and stays unchanged.
int32_t Zu_DomContentNode::DeleteData(int32_t offset, int32_t count)
{
    xmlNode* node = GetXmlNode();
    if (!node)
        return -1;
    if (!HoldsData(node))
        return 0;
    const Zu_XString data = GetContentData();
    int32_t end = 0;
    if (!DataRange(data, offset, count, end))
        return -1;
    // DataRange has cut the count at the end: "hello" with offset 3 and count 10 gets end 5 and
    // becomes "hel".
    SetNodeValue(Cat3(data, offset, Zu_XString(), end));
    return 0;
}

int32_t Zu_DomContentNode::InsertData(int32_t offset, const Zu_XString& text)
{
    if (!HoldsData(GetXmlNode()))
        return -1;
    const Zu_XString data = GetContentData();
    // The same offset rule as in DataRange: 0 up to length - 1, on a character start. The end
    // itself is outside it, so text for the end, or for an empty node, goes through AppendData.
    if (offset < 0 || offset >= data.GetLength() || !OnCharStart(data, offset))
        return -1;
    SetNodeValue(Cat3(data, offset, text, offset));
    return 0;
}

int32_t Zu_DomContentNode::ReplaceData(int32_t offset, int32_t count, const Zu_XString& text)
{
    if (!HoldsData(GetXmlNode()))
        return -1;
    const Zu_XString data = GetContentData();
    int32_t end = 0;
    if (!DataRange(data, offset, count, end))
        return -1;
    // "hello" with offset 1, count 3 and text "ipp" has end 4 and becomes "hippo". The new text
    // may be shorter or longer than the range; an empty one makes this a deletion.
    SetNodeValue(Cat3(data, offset, text, end));
    return 0;
}

// A valid range holds at least one byte, so an empty result means the node or the range was
// refused.
Zu_XString Zu_DomContentNode::SubStringData(int32_t offset, int32_t count) const
{
    if (!HoldsData(GetXmlNode()))
        return Zu_XString();
    const Zu_XString data = GetContentData();
    int32_t end = 0;
    return DataRange(data, offset, count, end) ? data.Mid(offset, end - offset) : Zu_XString();
}

// The answer for node kinds that cannot be split; text and CDATA nodes supply their own.
Zu_DomContentNode* Zu_DomContentNode::SplitText(int32_t) { return nullptr; }

// The read-only half of a split: it validates the offset and copies out the tail before anything
// is changed. tail is written only on true.
bool Zu_DomContentNode::TakeTail(int32_t offset, Zu_XString& tail) const
{
    if (!HoldsData(GetXmlNode()))
        return false;
    const Zu_XString data = GetContentData();
    int32_t end = 0;
    // The count is exactly the rest, so end is the length: "hello" at offset 2 asks for 3 bytes
    // and yields "llo". An offset equal to the length makes the count 0 and is refused; offset 0
    // takes everything.
    if (!DataRange(data, offset, data.GetLength() - offset, end))
        return false;
    tail = data.Mid(offset, end - offset);
    return true;
}

namespace {

// The new node holding the tail, wrapped; this node keeps the head. Null when refused.
template <class T>
Zu_DomContentNode* Split(Zu_DomContentNode* self, int32_t offset, xmlElementType type)
{
    xmlNode* node = self->GetXmlNode();
    Zu_XString tail;
    if (!node || node->type != type || !node->doc || !self->TakeTail(offset, tail))
        return nullptr;
    const xmlChar* bytes = reinterpret_cast<const xmlChar*>(static_cast<const char*>(tail));
    // xmlNewDocText reads up to the terminating zero, while xmlNewCDataBlock needs the byte
    // length.
    xmlNode* made = type == XML_TEXT_NODE ? xmlNewDocText(node->doc, bytes)
                                          : xmlNewCDataBlock(node->doc, bytes, tail.GetLength());
    if (!made)
        return nullptr;
    Zu_DomContentNode* wrapper = nullptr;
    // Chosen at compile time from T, while the libxml2 node was made from type: callers must pass
    // a matching pair.
    if constexpr (std::is_same_v<T, Zu_DomTextNode>)
        wrapper = Zu_DomTextNode::FromXmlTextNode(made);
    else
        wrapper = Zu_DomCDATASection::FromXmlCDATANode(made);
    // The new node hangs in no tree yet, so without a wrapper it has to be freed here.
    if (!wrapper) {
        xmlFreeNode(made);
        return nullptr;
    }
    // Shortened last, so every earlier refusal leaves this node's content whole. "hello" at offset
    // 2 loses 3 bytes and keeps "he". The new node is not linked in beside this one; placing it is
    // left to the caller.
    self->DeleteData(offset, self->GetContentLength() - offset);
    return wrapper;
}

}  // namespace

Zu_DomContentNode* Zu_DomTextNode::SplitText(int32_t offset)
{
    return Split<Zu_DomTextNode>(this, offset, XML_TEXT_NODE);
}

Zu_DomContentNode* Zu_DomCDATASection::SplitText(int32_t offset)
{
    return Split<Zu_DomCDATASection>(this, offset, XML_CDATA_SECTION_NODE);
}

// ---- script members ----

int32_t Zu_DomContentNode::method_splitText(const Zu_Variant* args, int count, Zu_Variant& result)
{
    // Has to come before args[0] is read, since it checks the count. A split refused later is no
    // error: the null node goes into the result and the status stays 0.
    if (int32_t st = ZuDomCheckArgs(args, count, 1, 1, 1))
        return st;
    ZuDomPutNode(result, SplitText(args[0].Deref().ToInt32()));
    return 0;
}

int32_t Zu_DomContentNode::get_data(Zu_Variant& out)
{
    out.Set(GetContentData());
    return 0;
}

int32_t Zu_DomContentNode::set_data(const Zu_Variant& value)
{
    // Without a bound node the assignment is dropped and still reports success.
    if (GetXmlNode())
        SetNodeValue(value.GetString());
    return 0;
}

int32_t Zu_DomContentNode::get_length(Zu_Variant& out)
{
    out.Set(GetContentLength());
    return 0;
}

// The data edits answer NULL whether or not they applied.
int32_t Zu_DomContentNode::method_appendData(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (int32_t st = ZuDomCheckArgs(args, count, 1, 1, 1))
        return st;
    AppendData(args[0].GetString());
    result.SetNULL();
    return 0;
}

int32_t Zu_DomContentNode::method_deleteData(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (int32_t st = ZuDomCheckArgs(args, count, 2, 2, 3))
        return st;
    DeleteData(args[0].Deref().ToInt32(), args[1].Deref().ToInt32());
    result.SetNULL();
    return 0;
}

int32_t Zu_DomContentNode::method_insertData(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (int32_t st = ZuDomCheckArgs(args, count, 2, 2, 3))
        return st;
    InsertData(args[0].Deref().ToInt32(), args[1].GetString());
    result.SetNULL();
    return 0;
}

int32_t Zu_DomContentNode::method_replaceData(const Zu_Variant* args, int count,
                                              Zu_Variant& result)
{
    if (int32_t st = ZuDomCheckArgs(args, count, 3, 3, 3))
        return st;
    ReplaceData(args[0].Deref().ToInt32(), args[1].Deref().ToInt32(), args[2].GetString());
    result.SetNULL();
    return 0;
}

int32_t Zu_DomContentNode::method_substringData(const Zu_Variant* args, int count,
                                                Zu_Variant& result)
{
    if (int32_t st = ZuDomCheckArgs(args, count, 2, 2, 3))
        return st;
    // A refused range gives the script an empty string and status 0.
    result.Set(SubStringData(args[0].Deref().ToInt32(), args[1].Deref().ToInt32()));
    return 0;
}

namespace {

using Content = Zu_DomContentNode;

const _MAP_OBJPROP_INFO s_contentProps[] = {
    //              name      id   flags             getter               setter              type      kind default
    ZU_PROP_ROW_EX("data",   561, 0,                &Content::get_data,   &Content::set_data, "String", 0, nullptr),
    ZU_PROP_ROW_EX("length", 562, ZU_PROP_READONLY, &Content::get_length, nullptr,            "Number", 0, nullptr),
    ZU_MAP_END};

// Comment nodes get the shared handlers but no splitText row.
const _MAP_OBJMETHOD_INFO s_commentMethods[] = {
    //             name             id    argc handler                         usage
    ZU_METHOD_ROW("appendData",    5801, 1,   &Content::method_appendData,    "appendData(string)"),
    ZU_METHOD_ROW("deleteData",    5802, 2,   &Content::method_deleteData,    "deleteData(start, length)"),
    ZU_METHOD_ROW("insertData",    5803, 2,   &Content::method_insertData,    "insertData(start, string)"),
    ZU_METHOD_ROW("replaceData",   5804, 3,   &Content::method_replaceData,   "replaceData(start, length, string)"),
    ZU_METHOD_ROW("substringData", 5806, 2,   &Content::method_substringData, "substringData(start, length)"),
    ZU_MAP_END};

// The handlers are the same functions as in the comment table, under ids of their own. A handler
// added for several kinds needs a row in each table.
const _MAP_OBJMETHOD_INFO s_textMethods[] = {
    ZU_METHOD_ROW("appendData",    5601, 1,   &Content::method_appendData,    "appendData(string)"),
    ZU_METHOD_ROW("deleteData",    5602, 2,   &Content::method_deleteData,    "deleteData(start, length)"),
    ZU_METHOD_ROW("insertData",    5603, 2,   &Content::method_insertData,    "insertData(start, string)"),
    ZU_METHOD_ROW("replaceData",   5604, 3,   &Content::method_replaceData,   "replaceData(start, length, string)"),
    ZU_METHOD_ROW("splitText",     5605, 1,   &Content::method_splitText,     "splitText(offset)"),
    ZU_METHOD_ROW("substringData", 5606, 2,   &Content::method_substringData, "substringData(start, length)"),
    ZU_MAP_END};

const _MAP_OBJMETHOD_INFO s_cdataMethods[] = {
    ZU_METHOD_ROW("appendData",    5701, 1,   &Content::method_appendData,    "appendData(string)"),
    ZU_METHOD_ROW("deleteData",    5702, 2,   &Content::method_deleteData,    "deleteData(start, length)"),
    ZU_METHOD_ROW("insertData",    5703, 2,   &Content::method_insertData,    "insertData(start, string)"),
    ZU_METHOD_ROW("replaceData",   5704, 3,   &Content::method_replaceData,   "replaceData(start, length, string)"),
    ZU_METHOD_ROW("splitText",     5705, 1,   &Content::method_splitText,     "splitText(offset)"),
    ZU_METHOD_ROW("substringData", 5706, 2,   &Content::method_substringData, "substringData(start, length)"),
    ZU_MAP_END};

}  // namespace

// The properties are mapped once on the shared base, the methods per node kind, because the kinds
// differ in splitText and in their ids.
ZU_IMPLEMENT_PROP_MAP(Zu_DomContentNode, Zu_DomNode, s_contentProps)
ZU_IMPLEMENT_METHOD_MAP(Zu_DomCommentNode, Zu_DomContentNode, s_commentMethods)
ZU_IMPLEMENT_METHOD_MAP(Zu_DomTextNode, Zu_DomContentNode, s_textMethods)
ZU_IMPLEMENT_METHOD_MAP(Zu_DomCDATASection, Zu_DomContentNode, s_cdataMethods)
