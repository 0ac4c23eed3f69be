// Zu_DomSearch: walks, the glob compare, attribute and text-value tests, XPath and the find
// members shared by documents and elements.
#include "dom/Zu_DomSearch.h"

#include <cstring>
#include <vector>

#include <libxml/xpath.h>

#include "ScriptLib/builtins/Zu_JRegExpObject.h"
#include "dom/Zu_DomNode.h"
#include "foundation/Zu_Regex.h"
#include "object/Zu_Object.h"
#include "value/Zu_Variant.h"

// ---- glob compare ----

bool ZuDomGlob(const char* pattern, const char* text, size_t n)
{
    // The match covers exactly n bytes of text, so the text needs no terminator. A null text is
    // valid only with n 0. Bytes are compared as they are: case counts, and "?" takes one byte,
    // not one multi-byte character.
    const char* p = pattern ? pattern : "";
    const char* t = text ? text : "";
    const char* end = t + n;
    // The last star seen and the text position it was tried from: on a mismatch the star eats
    // one more byte, which gives the results of the plain recursive compare in linear space.
    const char* star = nullptr;
    const char* starText = nullptr;
    while (t < end) {
        if (*p == '*') {
            star = p++;
            starText = t;
        } else if (*p == '?' || (*p && *p == *t)) {
            ++p;
            ++t;
        } else if (star) {
            // Only the latest star is retried. For "a*bc" on "abbc", the star is first tried empty
            // at offset 1, "b" fits and "c" fails at offset 2. The retry at offset 2 then matches
            // "bc" to the end.
            p = star + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    // Stars left at the end match nothing, so "ab*" accepts "ab". Anything else left means the
    // text was too short, and an empty pattern accepts only an empty text.
    while (*p == '*')
        ++p;
    return *p == 0;
}

// Returns 0 for a match, like strcmp, but 1 for every mismatch, so the result gives no sort order.
extern "C" int zu_strpatcmp(const char* pattern, const char* text)
{
    return ZuDomGlob(pattern, text, text ? std::strlen(text) : 0) ? 0 : 1;
}

namespace {

const char* C(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : ""; }
const xmlChar* X(const Zu_XString& s)
{
    return reinterpret_cast<const xmlChar*>(s.GetDataPtr() ? s.GetDataPtr() : "");
}

bool GlobName(const char* pattern, const xmlChar* name)
{
    const char* n = C(name);
    return ZuDomGlob(pattern, n, std::strlen(n));
}

bool IsTrimByte(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The text without white space at both ends, as a start and a length.
void TrimSpan(const char*& text, size_t& n)
{
    while (n && IsTrimByte(text[0])) {
        ++text;
        --n;
    }
    while (n && IsTrimByte(text[n - 1]))
        --n;
}

// The prefix of the element's namespace, "" when it has none.
const xmlChar* PrefixOf(const xmlNode* node)
{
    return node->ns && node->ns->prefix ? node->ns->prefix : reinterpret_cast<const xmlChar*>("");
}

// The nodes of the scope in walk order.
template <class Visit>
void Walk(const Zu_DomScope& scope, Visit visit)
{
    // The next node is looked up only after visit returns, so visit must leave the current node
    // linked in its tree.
    for (xmlNode* node = scope.start; node; node = ZuDomWalkNext(node, scope.bound))
        visit(node);
}

Zu_DomNodeArrayObject* NewArray() { return new Zu_DomNodeArrayObject(); }

void AddElement(Zu_DomNodeArrayObject* out, xmlNode* node)
{
    if (Zu_DomNode* wrapper = Zu_DomElement::FromXmlElement(node))
        out->Add(wrapper);
}

// An attribute's value: its one text child read in place, else a copy in hold.
const char* AttributeValue(xmlAttr* attr, Zu_XString& hold, size_t& n)
{
    xmlNode* child = attr->children;
    // The result points into the tree here and into hold on the other path. The caller must keep
    // both unchanged while it uses the value. An attribute with no child or with several, such as
    // text mixed with entity references, takes the copying path.
    if (child && !child->next && child->type == XML_TEXT_NODE) {
        const char* v = C(child->content);
        n = std::strlen(v);
        return v;
    }
    xmlChar* v = xmlNodeGetContent(reinterpret_cast<xmlNode*>(attr));
    hold.Set(C(v), -1);
    xmlFree(v);
    n = size_t(hold.GetLength());
    return hold.GetDataPtr() ? hold.GetDataPtr() : "";
}

}  // namespace

bool ZuDomIsHtml(const xmlNode* node)
{
    // The document's type decides, so XHTML read by the XML parser counts as XML and keeps its
    // case.
    return node && node->doc && node->doc->type == XML_HTML_DOCUMENT_NODE;
}

Zu_XString ZuDomHtmlName(const xmlNode* node, const Zu_XString& name)
{
    // libxml2's HTML parser stores tag and attribute names in lower case, so "DIV" must become
    // "div" to match. XML names are case-sensitive and pass unchanged.
    if (!ZuDomIsHtml(node) || name.IsEmpty())
        return name;
    Zu_XString lower(name);
    for (int i = 0, n = lower.GetLength(); i < n; ++i) {
        const char c = lower.GetAt(i);
        if (c >= 'A' && c <= 'Z')
            lower.SetAt(i, char(c - 'A' + 'a'));
    }
    return lower;
}

xmlNode* ZuDomFindById(const Zu_DomScope& scope, const char* id)
{
    xmlNode* found = nullptr;
    // The step to the next node runs before found is tested again, so the result is kept in its
    // own variable. The first match in walk order wins.
    for (xmlNode* node = scope.start; node && !found; node = ZuDomWalkNext(node, scope.bound)) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        for (xmlAttr* attr = node->properties; attr; attr = attr->next) {
            const xmlChar* name = attr->name;
            // Setting bit 0x20 folds ASCII case, so "id", "ID" and "Id" all pass. The tests run
            // left to right and stop at the terminator, so a one-letter name is not read past its
            // end.
            if (!name || (name[0] | 0x20) != 'i' || (name[1] | 0x20) != 'd' || name[2])
                continue;
            Zu_XString hold;
            size_t n = 0;
            const char* value = AttributeValue(attr, hold, n);
            // The id is a glob pattern too: "row*" finds the first element whose id starts with
            // "row". Unlike the attribute search, the value is not trimmed.
            if (ZuDomGlob(id, value, n))
                found = node;
            break;  // only the first id attribute counts
        }
    }
    return found;
}

Zu_DomNodeArrayObject* ZuDomByTagName(const Zu_DomScope& scope, const Zu_XString* nsPattern,
                                      const Zu_XString& pattern)
{
    // Unusable input gives an empty array rather than null.
    Zu_DomNodeArrayObject* out = NewArray();
    if (!out || pattern.IsEmpty() || !scope.start)
        return out;
    const Zu_XString name = ZuDomHtmlName(scope.start, pattern);
    const Zu_XString ns = nsPattern ? *nsPattern : Zu_XString();  // prefixes keep their case
    Walk(scope, [&](xmlNode* node) {
        // A null nsPattern accepts any prefix, while an empty one accepts only elements without a
        // prefix. The prefix is compared, not the namespace URI.
        if (node->type == XML_ELEMENT_NODE && GlobName(name, node->name) &&
            (!nsPattern || GlobName(ns, PrefixOf(node))))
            AddElement(out, node);
    });
    return out;
}

Zu_DomNodeArrayObject* ZuDomByTagAttribute(const Zu_DomScope& scope, const Zu_XString* nsPattern,
                                           const Zu_XString& pattern, const Zu_XString& attrName,
                                           const Zu_XString& valuePattern)
{
    Zu_DomNodeArrayObject* out = NewArray();
    if (!out || pattern.IsEmpty() || !scope.start)
        return out;
    const Zu_XString name = ZuDomHtmlName(scope.start, pattern);
    const Zu_XString ns = nsPattern ? *nsPattern : Zu_XString();  // prefixes keep their case
    const Zu_XString attr = ZuDomHtmlName(scope.start, attrName);
    // DTD defaults count as values, as libxml2's property lookup gives them.
    const bool dtd = scope.start->doc && (scope.start->doc->intSubset || scope.start->doc->extSubset);
    Walk(scope, [&](xmlNode* node) {
        if (node->type != XML_ELEMENT_NODE || !GlobName(name, node->name) ||
            (nsPattern && !GlobName(ns, PrefixOf(node))))
            return;
        // Declared outside the attribute loop because value may point into it until the final
        // compare.
        Zu_XString hold;
        const char* value = nullptr;
        size_t n = 0;
        // The attribute name is compared exactly, not as a pattern. AttributeValue never returns
        // null, so a non-null value also means "found", even when it is empty.
        for (xmlAttr* a = node->properties; a && !value; a = a->next)
            if (a->name && std::strcmp(C(a->name), attr) == 0)
                value = AttributeValue(a, hold, n);
        if (!value && dtd) {
            // xmlGetProp returns an allocated string, which is copied into hold so that it can be
            // freed at once.
            if (xmlChar* v = xmlGetProp(node, X(attr))) {
                hold.Set(C(v), -1);
                xmlFree(v);
                value = hold.GetDataPtr() ? hold.GetDataPtr() : "";
                n = size_t(hold.GetLength());
            }
        }
        // An element without the attribute never matches, not even with the value pattern "*".
        if (!value)
            return;
        // Trimming only moves the pointer and length, so " 12 " matches "12" without touching the
        // tree.
        TrimSpan(value, n);
        if (ZuDomGlob(valuePattern, value, n))
            AddElement(out, node);
    });
    return out;
}

Zu_DomNodeArrayObject* ZuDomByMatchedTagValue(const Zu_DomScope& scope, const Zu_Object* runBase,
                                              const Zu_XString& pattern,
                                              const Zu_XString& valuePattern,
                                              const Zu_XString& flags)
{
    Zu_DomNodeArrayObject* out = NewArray();
    if (!out || !runBase || !runBase->GetGlobalObject() || !scope.start || pattern.IsEmpty() ||
        valuePattern.IsEmpty())
        return out;
    const Zu_XString name = ZuDomHtmlName(scope.start, pattern);
    Zu_XString f(flags);
    f.Trim();
    int options = ZU_JREGEXP_COMPILE_OPTIONS;
    // Only the presence of "i" and "m" matters; other letters, such as "g", are ignored.
    if (f.Find("i") >= 0)
        options |= ZU_REGEX_CASELESS;
    if (f.Find("m") >= 0)
        options |= ZU_REGEX_MULTILINE;
    // Compiled once before the walk and reused for each node.
    Zu_Regex regex;
    if (regex.Compile(valuePattern, options) != 0)
        return out;  // the compile status is dropped: nothing is found
    Walk(scope, [&](xmlNode* node) {
        if (node->type != XML_ELEMENT_NODE || !GlobName(name, node->name))
            return;
        // Each direct text or CDATA child is tested alone. For <p>ab<b>c</b>d</p> the p element is
        // tried with "ab" and "d", never with "abcd".
        for (xmlNode* child = node->children; child; child = child->next) {
            if (child->type != XML_TEXT_NODE && child->type != XML_CDATA_SECTION_NODE)
                continue;
            const char* text = C(child->content);
            size_t n = std::strlen(text);
            TrimSpan(text, n);
            // A malformed text or a matcher that gave up is no match.
            if (regex.Exec(text, int(n), 0, ZU_JREGEXP_EXEC_OPTIONS, nullptr, 0) == 1) {
                AddElement(out, node);
                // Stopping at the first matching child keeps the element from being added twice.
                break;
            }
        }
    });
    return out;
}

namespace {

// The path lower-cased outside quotes; a backslash escapes the next byte.
Zu_XString LowerPathOutsideQuotes(const Zu_XString& path)
{
    Zu_XString out(path);
    bool quoted = false;
    bool escaped = false;
    for (int i = 0, n = out.GetLength(); i < n; ++i) {
        const char c = out.GetAt(i);
        if (escaped) {
            escaped = false;
        } else if (c == '\\') {
            escaped = true;
        } else if (c == '"' || c == '\'') {
            // Quoted values keep their case: //DIV[@ID='Main'] becomes //div[@id='Main'].
            quoted = !quoted;
        } else if (!quoted && c >= 'A' && c <= 'Z') {
            out.SetAt(i, char(c - 'A' + 'a'));
        }
    }
    return out;
}

}  // namespace

void ZuDomByPath(xmlNode* context, const Zu_XString& path, Zu_DomNodeList& out)
{
    if (!context || !context->doc || path.IsEmpty())
        return;
    xmlDoc* doc = context->doc;
    // Lower-casing comes before the context's own path is put in front, so the names in that path
    // stay as libxml2 reports them.
    Zu_XString expr = ZuDomIsHtml(context) ? LowerPathOutsideQuotes(path) : path;
    // A relative path is made absolute: "c" below /a/b[2] becomes "/a/b[2]/c". With the document
    // as context it becomes "//c", which finds c at any depth.
    if (expr.GetAt(0) != '/') {
        Zu_XString base;
        if (context == reinterpret_cast<xmlNode*>(doc)) {
            base = "/";
        } else if (xmlChar* nodePath = xmlGetNodePath(context)) {
            base.Set(C(nodePath), -1);
            xmlFree(nodePath);
        } else {
            return;
        }
        base += "/";
        base += expr;
        expr = base;
    }
    xmlXPathContext* ctx = xmlXPathNewContext(doc);
    if (!ctx)
        return;
    xmlXPathObject* result = xmlXPathEvalExpression(X(expr), ctx);
    // The result does not depend on the context, so the context can go first. The node set holds
    // pointers into the document, not copies.
    xmlXPathFreeContext(ctx);
    // An invalid expression gives no result, and one yielding a number, string or boolean has no
    // node set. Either way out is left as it was; matches are appended to what it already holds.
    if (result && result->nodesetval) {
        xmlNodeSet* set = result->nodesetval;
        for (int i = 0; i < set->nodeNr; ++i) {
            xmlNode* node = set->nodeTab[i];
            if (!node || node->type == XML_NAMESPACE_DECL)
                continue;  // namespace records are no tree nodes
            if (Zu_DomNode* wrapper = Zu_DomNode::FromXmlNode(node))
                out.push_back(wrapper);
        }
    }
    // Frees the set but not the tree nodes it points to, and accepts null.
    xmlXPathFreeObject(result);
}

xmlNode* ZuDomFindOnAxis(xmlNode* node, Zu_DomAxis axis, const Zu_XString& tag, int32_t skip)
{
    // A namespace record has a different layout from xmlNode, so its links must not be followed.
    if (!node || tag.IsEmpty() || node->type == XML_NAMESPACE_DECL)
        return nullptr;
    const Zu_XString name = ZuDomHtmlName(node, tag);
    int32_t seen = 0;
    for (xmlNode* n = node;;) {
        n = axis == Zu_DomAxis::Parent ? n->parent : axis == Zu_DomAxis::Prev ? n->prev : n->next;
        if (!n)
            return nullptr;
        // Only matching elements raise seen, and the start node is not counted. With skip 1 the
        // first match gives 0 >= 1 and is passed over; the second gives 1 >= 1 and is returned.
        if (n->type == XML_ELEMENT_NODE && GlobName(name, n->name) && seen++ >= skip)
            return n;
    }
}

xmlNode* ZuDomFindChild(xmlNode* node, const Zu_XString& tag, int32_t& skip, bool recursive)
{
    // An entity reference's children lead to the entity's declaration, outside this subtree, so
    // the climb below would not come back to node.
    if (!node || tag.IsEmpty() || node->type == XML_ENTITY_REF_NODE ||
        node->type == XML_NAMESPACE_DECL || node->type == XML_ATTRIBUTE_NODE)
        return nullptr;
    const Zu_XString name = ZuDomHtmlName(node, tag);
    for (xmlNode* child = node->children; child;) {
        if (child->type == XML_ELEMENT_NODE) {
            // The caller's skip drops with each match, so a count can carry on over several calls.
            // With skip 2 the first two matches lower it to 0 and the third is returned, leaving
            // -1.
            if (GlobName(name, child->name) && skip-- < 1)
                return child;
            if (recursive && child->children) {
                child = child->children;
                continue;
            }
        }
        // Climbs until an ancestor has a next sibling. Stopping at node keeps the search from
        // running on into node's own siblings.
        while (!child->next) {
            child = child->parent;
            if (!child || child == node)
                return nullptr;
        }
        child = child->next;
    }
    return nullptr;
}

bool ZuDomArgGiven(const Zu_Variant* args, int count, int index)
{
    if (index >= count)
        return false;
    // The index is checked before args is read. A reference is followed first, so one to an empty
    // or null value also counts as not given.
    const uint8_t type = args[index].Deref().GetType();
    return type != ZU_VT_EMPTY && type != ZU_VT_NULL;
}
