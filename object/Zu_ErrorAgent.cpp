// Zu_ErrorAgent: catalogue and redefinition reading, code lookup with its text cache, filters,
// and the categories, messages and their lists.
#include "object/Zu_ErrorAgent.h"

#include <libxml/tree.h>

#include <cstdio>
#include <cstring>

#include "foundation/Zu_File.h"
#include "foundation/Zu_StrUtil.h"
#include "object/Zu_MsgFormat.h"
#include "object/Zu_XmlDoc.h"
#include "value/Zu_VariantArray.h"

// Turns numeric codes into message texts. Init parses an XML catalogue, keeps it in memory with
// m_dataNode pointing into it, and builds the categories whose ranges and filters decide which
// codes are answered. GetMsg looks in a text list first, then scans the catalogue and stores what
// it finds; redefinition loaders fill the same lists, so their texts win over the catalogue when
// loaded before the code is first looked up. The FormatMsg overloads insert arguments into the
// text found. Lookups answer nothing until Init has succeeded, and Clear returns the agent to that
// state.
static const char s_typeNameErrorCategory[] = "ErrorCategory";
static const char s_typeNameErrMsg[] = "ErrMsg";
static const char s_typeNameErrorCategoryArray[] = "ErrorCategoryArray";
static const char s_typeNameErrMsgArray[] = "ErrMsgArray";

namespace {

// ASCII letters folded by hand: the runtime's case rules follow the locale.
bool EqualNoCase(const char* a, const char* b)
{
    // Null and "" compare equal, so callers may pass a missing name or attribute unchecked.
    a = a ? a : "";
    b = b ? b : "";
    for (;; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'A' && x <= 'Z')
            x = char(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = char(y + 32);
        // Also ends the loop when one string is shorter: its terminator differs from the other's
        // letter, so neither string is read past its end.
        if (x != y)
            return false;
        if (!x)
            return true;
    }
}

const char* NameOf(const xmlNode* node)
{
    return node ? reinterpret_cast<const char*>(node->name) : nullptr;
}

xmlNode* FirstElement(xmlNode* node)
{
    // The parser keeps whitespace and comments between tags as sibling nodes; these are skipped.
    // The search starts at node itself, and null gives null, so the walks below need no checks of
    // their own.
    while (node && node->type != XML_ELEMENT_NODE)
        node = node->next;
    return node;
}

xmlNode* NextElement(xmlNode* node)
{
    return node ? FirstElement(node->next) : nullptr;
}

xmlNode* FirstChildElement(xmlNode* node)
{
    return node ? FirstElement(node->children) : nullptr;
}

// The first element child of node named name (case ignored).
xmlNode* ChildNamed(xmlNode* node, const char* name)
{
    for (xmlNode* child = FirstChildElement(node); child; child = NextElement(child)) {
        if (EqualNoCase(NameOf(child), name))
            return child;
    }
    return nullptr;
}

// The first element child of node whose "id" equals id (case ignored; null id equals "").
xmlNode* ChildWithId(xmlNode* node, const char* id)
{
    for (xmlNode* child = FirstChildElement(node); child; child = NextElement(child)) {
        if (EqualNoCase(Zu_XmlNode(child).GetAttrStr("id"), id))
            return child;
    }
    return nullptr;
}

// Message keys are stored in the lower-case hex that ZuErrorMsgKey writes, so an id such as
// 0x8000FFFF has to become 0x8000ffff before it can be found by code.
Zu_XString LowerAscii(const char* text)
{
    Zu_XString s(text);
    for (int i = 0; i < s.GetLength(); ++i) {
        char c = s.GetAt(i);
        if (c >= 'A' && c <= 'Z')
            s.SetAt(i, char(c + 32));
    }
    return s;
}

}  // namespace

// ---- Zu_ErrorCategory ----

ZU_IMPLEMENT_TYPE_IDENTITY(Zu_ErrorCategory, Zu_Object, s_typeNameErrorCategory)

const char* Zu_ErrorCategory::GetName() const { return m_id; }

// The id read here becomes the category's key in the list. A null node is accepted and handled as
// if each attribute were missing.
int Zu_ErrorCategory::BuildCategoryInfo(Zu_XmlNode* node)
{
    auto number = [node](const char* name) {
        return Zu_XString(node ? node->GetAttrStr(name) : nullptr).ToInt32(0);
    };
    m_id.Set(node ? node->GetAttrStr("id") : nullptr);
    m_errorStart = number("errorstart");
    m_errorEnd = number("errorend");
    m_warningStart = number("warningstart");
    m_warningEnd = number("warningend");
    return 1;
}

int Zu_ErrorCategory::Contains(int32_t code) const
{
    // Error ranges run downwards: the start is the bound nearest zero. With errorstart -1 and
    // errorend -100, code -50 passes because -100 <= -50 and -50 <= -1. Code 0 is tested as an
    // error; warnings use an ordinary ascending range. Both ends are included.
    if (code <= 0)
        return m_errorEnd <= code && code <= m_errorStart ? 1 : 0;
    return m_warningStart <= code && code <= m_warningEnd ? 1 : 0;
}

// ---- Zu_ErrMsg and the lists ----

ZU_IMPLEMENT_TYPE_IDENTITY(Zu_ErrMsg, Zu_Object, s_typeNameErrMsg)

ZU_IMPLEMENT_TYPE_IDENTITY(Zu_ErrorCategoryArrayObject, Zu_ObjectHashArrayObject, s_typeNameErrorCategoryArray)

ZU_IMPLEMENT_TYPE_IDENTITY(Zu_ErrMsgArrayObject, Zu_ObjectHashArrayObject, s_typeNameErrMsgArray)

Zu_XString ZuErrorMsgKey(int32_t code)
{
    Zu_XString key;
    // Both forms come out ten characters long: 26 gives 0x0000001a through padding, and -2 gives
    // 0xfffffffe because a negative code has its top bit set and fills eight digits. Code 0 keeps
    // an empty key, which GetMsg rejects.
    if (code != 0)
        key.Format(code > 0 ? "0x%08x" : "0x%x", unsigned(code));
    return key;
}

// ---- Zu_ErrorAgent ----

Zu_ErrorCategoryArrayObject* Zu_ErrorAgent::Categories() const
{
    return static_cast<Zu_ErrorCategoryArrayObject*>(m_categories.GetPtr());
}

Zu_ErrMsgArrayObject* Zu_ErrorAgent::TextList(int32_t code, bool make)
{
    // Only the sign of code matters, so AddEntries can pass 0 or 1 in place of a real code.
    // Without make the result is null until a first text has been stored.
    Zu_ObjectPtr& slot = code > 0 ? m_warnings : m_errors;
    return make ? ZuMakeOnFirstUse<Zu_ErrMsgArrayObject>(slot) : static_cast<Zu_ErrMsgArrayObject*>(slot.GetPtr());
}

int Zu_ErrorAgent::Init(const Zu_XString& path, const Zu_Buffer& xml)
{
    m_path = path;
    Zu_XmlDoc* doc = ZuMakeOnFirstUse<Zu_XmlDoc>(m_catalogue);
    if (!doc)
        return 0;
    m_dataNode = nullptr;  // it lies in the document about to be replaced
    // Cleared before parsing, so a failure below leaves lookups switched off instead of running
    // against a half-replaced catalogue.
    m_loaded = 0;
    if (!doc->LoadXML(reinterpret_cast<const char*>(xml.GetBytes()), xml.GetLength())) {
        Zu_XString ignored;
        Zu_XmlDoc::GetLastErrorMsg(ignored);
        return 0;
    }
    xmlNode* root = doc->GetRootNode();
    if (!root || !EqualNoCase(NameOf(root), "ErrorDefine"))
        return 0;
    // The walk ends at the first Data element, so Info sections count only when they stand before
    // it.
    for (xmlNode* part = FirstChildElement(root); part; part = NextElement(part)) {
        if (EqualNoCase(NameOf(part), "Data")) {
            m_dataNode = part;
            break;
        }
        if (!EqualNoCase(NameOf(part), "Info"))
            continue;
        for (xmlNode* entry = FirstChildElement(part); entry; entry = NextElement(entry)) {
            if (!EqualNoCase(NameOf(entry), "Category"))
                continue;
            Zu_ErrorCategoryArrayObject* list = ZuMakeOnFirstUse<Zu_ErrorCategoryArrayObject>(m_categories);
            Zu_ErrorCategory* category = list ? new Zu_ErrorCategory() : nullptr;
            if (!category)
                continue;
            // Holds a reference while the list decides; a category refused for a duplicate id is
            // not left without an owner.
            Zu_ObjectPtr hold(category);
            Zu_XmlNode cursor(entry);
            category->BuildCategoryInfo(&cursor);
            list->GetBody().SetItem(category->GetName(), category);  // the first of an id stays
        }
    }
    // A catalogue without Data still counts as loaded: m_dataNode stays null, the element walks
    // then find nothing, and only texts already in the lists can be returned.
    m_loaded = 1;
    return 1;
}

// Stores the texts of node's children in the list that kind selects: 0 for errors, 1 for warnings.
// A null entryName takes child elements of whatever name; a null node adds nothing.
void Zu_ErrorAgent::AddEntries(xmlNode* node, const char* entryName, int32_t kind)
{
    for (xmlNode* entry = FirstChildElement(node); entry; entry = NextElement(entry)) {
        if (entryName && !EqualNoCase(NameOf(entry), entryName))
            continue;
        Zu_XmlNode cursor(entry);
        Zu_XString key = LowerAscii(cursor.GetAttrStr("id"));
        if (key.IsEmpty())
            continue;
        Zu_ErrMsgArrayObject* list = TextList(kind, true);
        // The first text for a key wins, both among duplicates in one group and against a
        // catalogue text that an earlier GetMsg stored. Redefinitions therefore have to be loaded
        // before their codes are looked up.
        if (!list || list->GetBody().FindIndex(key) >= 0)
            continue;  // a text already kept or redefined stays
        Zu_ErrMsg* msg = new Zu_ErrMsg(key, Zu_XString(cursor.GetAttrStr("msg")));
        if (!msg)
            continue;
        Zu_ObjectPtr hold(msg);
        list->GetBody().SetItem(key, msg);
    }
}

int Zu_ErrorAgent::InitRedefineErrors(const Zu_XString& path, const Zu_XString& group)
{
    if (path.IsEmpty())
        return 0;
    Zu_Buffer data;
    // An empty file ends here too, before m_path is changed.
    if (Zu_File::ReadFile(path, data) <= 0)
        return 0;
    m_path = path;
    Zu_XmlDoc* doc = new Zu_XmlDoc();
    if (!doc)
        return 0;
    // Unlike the catalogue, this document is needed only during the call: the lists keep message
    // objects, not pointers to its nodes.
    Zu_ObjectPtr hold(doc);
    if (!doc->LoadXML(reinterpret_cast<const char*>(data.GetBytes()), data.GetLength()))
        return 0;
    Zu_XmlNode root(doc->GetRootNode());
    return LoadRedefinedErrors(group, &root);
}

int Zu_ErrorAgent::LoadRedefinedErrors(const Zu_XString& group, Zu_XmlNode* root)
{
    // This layout has the groups directly under ErrorReDefine, with Error and Warning entries
    // mixed inside each group. It is refused until Init has succeeded; the result 1 means the
    // group was found, even if it added no text.
    if (!m_loaded || !root || root->IsEmpty() || !EqualNoCase(NameOf(root->GetNode()), "ErrorReDefine"))
        return 0;
    xmlNode* chosen = ChildWithId(root->GetNode(), group);
    if (!chosen)
        return 0;
    AddEntries(chosen, "Error", 0);
    AddEntries(chosen, "Warning", 1);
    return 1;
}

// Reads the catalogue's own layout: Data, then a group, then its Errors and Warnings sections. It
// does not need Init first, since Init leaves the text lists alone, though the texts stay
// unreachable through GetMsg until Init succeeds.
int Zu_ErrorAgent::LoadRedefinedErrors(const Zu_XString& path, const Zu_XString& group, const Zu_Buffer& xml)
{
    m_path = path;
    Zu_XmlDoc* doc = new Zu_XmlDoc();
    if (!doc)
        return 0;
    Zu_ObjectPtr hold(doc);
    if (!doc->LoadXML(reinterpret_cast<const char*>(xml.GetBytes()), xml.GetLength()))
        return 0;
    xmlNode* data = ChildNamed(doc->GetRootNode(), "Data");
    // An empty group name selects the first group. A group that is not found still returns 1; 0 is
    // kept for a document that could not be made or parsed.
    xmlNode* chosen = group.IsEmpty() ? FirstChildElement(data) : ChildWithId(data, group);
    if (chosen) {
        AddEntries(ChildNamed(chosen, "Errors"), nullptr, 0);
        AddEntries(ChildNamed(chosen, "Warnings"), nullptr, 1);
    }
    return 1;
}

int Zu_ErrorAgent::GetMsg(int32_t code, Zu_XString& out)
{
    return GetMsg(Zu_XString(), code, out);
}

int Zu_ErrorAgent::GetMsg(const Zu_XString& category, int32_t code, Zu_XString& out)
{
    // The filter is tested before the lists, so filtering a category also silences texts already
    // stored, and lifting the filter brings them back.
    if (!m_loaded || IsFilteredCode(code))
        return 0;
    Zu_XString key = ZuErrorMsgKey(code);
    // Rejects code 0, whose key is empty; otherwise it could match entries by an empty id.
    if (key.GetLength() != 10)
        return 0;
    Zu_ErrMsgArrayObject* list = TextList(code, false);
    // The lists are keyed by code alone; category only chooses where the catalogue is searched
    // after a miss.
    if (list) {
        int32_t at = list->GetBody().FindIndex(key);
        if (at >= 0) {
            out = static_cast<Zu_ErrMsg*>(list->GetBody().GetObjectAt(at))->GetText();
            return 1;
        }
    }
    // With no category given, just the first group under Data is searched, not all of them.
    xmlNode* group = category.IsEmpty() ? FirstChildElement(m_dataNode) : ChildWithId(m_dataNode, category);
    xmlNode* texts = ChildNamed(group, code > 0 ? "Warnings" : "Errors");
    for (xmlNode* entry = FirstChildElement(texts); entry; entry = NextElement(entry)) {
        Zu_XmlNode cursor(entry);
        const char* id = cursor.GetAttrStr("id");
        // Case is ignored but the digits must be complete: for code 26, 0x0000001A matches and
        // 0x1A does not.
        if (!id || !*id || !EqualNoCase(id, key))
            continue;
        Zu_XString text(cursor.GetAttrStr("msg"));
        list = TextList(code, true);
        // Storing the text only saves the next scan. If the list or message cannot be made, the
        // text is still returned.
        Zu_ErrMsg* msg = list ? new Zu_ErrMsg(key, text) : nullptr;
        if (msg) {
            Zu_ObjectPtr hold(msg);
            list->GetBody().SetItem(key, msg);
        }
        out = text;
        return 1;
    }
    return 0;
}

int Zu_ErrorAgent::FormatMsg(const Zu_XString& category, int32_t code, const char* file, int line,
                             const int* thread, const Zu_Variant* args, int count, Zu_XString& out)
{
    Zu_XString message;
    // An unknown or filtered code returns 0 with out untouched; the fallback below is for a text
    // that was found but formatted to nothing.
    if (!GetMsg(category, code, message))
        return 0;
    Zu_XString text;
    ZuFormatMessage(message, args, count, text);
    if (!text.IsEmpty()) {
        out = text;
        return 1;
    }
    if (thread)
        out.Format("[%s][line:%d][thread:%d ErrorMsg is not found", file ? file : "", line, *thread);
    else
        out.Format("[%s][line:%d] ErrorMsg is not found", file ? file : "", line);
    return 1;
}

int Zu_ErrorAgent::GetMsg(const Zu_XString& category, int32_t code, const char* file, int line,
                          const Zu_Variant* args, int count, Zu_XString& out)
{
    return FormatMsg(category, code, file, line, nullptr, args, count, out);
}

int Zu_ErrorAgent::GetMsg(const Zu_XString& category, int32_t code, int thread, const char* file,
                          int line, const Zu_Variant* args, int count, Zu_XString& out)
{
    return FormatMsg(category, code, file, line, &thread, args, count, out);
}

int Zu_ErrorAgent::GetMsg(const Zu_XString& category, int32_t code, const char* file, int line,
                          const Zu_VariantArray& params, Zu_XString& out)
{
    int count = params.GetCount();
    // An empty array passes null instead of asking for element 0. Otherwise the values from the
    // first element on are handed over as a plain array of count items.
    return FormatMsg(category, code, file, line, nullptr, count > 0 ? params.GetAt(0) : nullptr,
                     count, out);
}

int Zu_ErrorAgent::GetCategoryCount() const
{
    const Zu_ErrorCategoryArrayObject* list = Categories();
    return list ? list->GetBody().GetCount() : 0;
}

const Zu_ErrorCategory* Zu_ErrorAgent::GetCategory(int index) const
{
    const Zu_ErrorCategoryArrayObject* list = Categories();
    return list ? static_cast<const Zu_ErrorCategory*>(list->GetBody().GetObjectAt(index)) : nullptr;
}

const Zu_ErrorCategory* Zu_ErrorAgent::GetCategory(const Zu_XString& id) const
{
    const Zu_ErrorCategoryArrayObject* list = Categories();
    // An id that is not found gives a negative index, so the null result depends on GetObjectAt
    // refusing such an index.
    return list ? GetCategory(list->GetBody().FindIndex(id)) : nullptr;
}

int Zu_ErrorAgent::GetFilter(int index, Zu_XString& id, int& filter) const
{
    const Zu_ErrorCategory* category = GetCategory(index);
    if (!category)
        return 0;
    id.Set(category->GetName());
    filter = category->GetFilter();
    return 1;
}

int Zu_ErrorAgent::SetFilter(int index, int filter)
{
    // GetCategory is const for its readers; the categories themselves are created non-const in
    // Init, so removing the const to change a filter is valid.
    Zu_ErrorCategory* category = const_cast<Zu_ErrorCategory*>(GetCategory(index));
    if (!category)
        return 0;
    category->SetFilter(filter);
    return 1;
}

int Zu_ErrorAgent::GetFilter(const Zu_XString& id, int& filter) const
{
    const Zu_ErrorCategory* category = GetCategory(id);
    if (!category)
        return 0;
    filter = category->GetFilter();
    return 1;
}

int Zu_ErrorAgent::SetFilter(const Zu_XString& id, int filter)
{
    Zu_ErrorCategory* category = const_cast<Zu_ErrorCategory*>(GetCategory(id));
    if (!category)
        return 0;
    category->SetFilter(filter);
    return 1;
}

int Zu_ErrorAgent::IsFilteredCode(int32_t code) const
{
    for (int i = 0; i < GetCategoryCount(); ++i) {
        const Zu_ErrorCategory* category = GetCategory(i);
        // The first category containing the code decides, even when its filter is 0; a later
        // overlapping category is not asked. A code in no category is not filtered.
        if (category && category->Contains(code))
            return category->GetFilter();
    }
    return 0;
}

void Zu_ErrorAgent::Clear()
{
    // The node belongs to the catalogue released below, so the pointer is dropped first. Filters
    // set on categories go with them, and a later Init starts from the catalogue's own data.
    m_dataNode = nullptr;
    m_categories.Release();
    m_errors.Release();
    m_warnings.Release();
    m_catalogue.Release();
    m_path.Empty();
    m_loaded = 0;
}
