// Zu_DomElement: tag name, attributes and the searches below an element; Zu_DomAttribute: name,
// value and owner element; Zu_DomDocumentType: name and system id.
#include <libxml/tree.h>

#include "dom/Zu_DomDocument.h"
#include "dom/Zu_DomNode.h"
#include "dom/Zu_DomSearch.h"
#include "foundation/Zu_Status.h"
#include "object/Zu_HashArray.h"
#include "value/Zu_Variant.h"

namespace {

// A string without a buffer gives a null pointer, which libxml2 reads as "no text", so "" goes in
// its place. The pointer belongs to s. A temporary passed in, such as a converted name, lives
// until the end of the full expression, long enough for the libxml2 call around it.
const xmlChar* X(const Zu_XString& s)
{
    return reinterpret_cast<const xmlChar*>(s.GetDataPtr() ? s.GetDataPtr() : "");
}
// An empty namespace is no namespace.
const xmlChar* NsOrNull(const Zu_XString& ns) { return ns.IsEmpty() ? nullptr : X(ns); }

// For texts that libxml2 allocated for the caller, as xmlGetProp does: the content is copied out,
// then freed with libxml2's own xmlFree. Null becomes an empty string, so a missing attribute and
// an empty one look alike to the caller; HasAttribute tells them apart.
Zu_XString Take(xmlChar* text)
{
    Zu_XString out;
    if (text) {
        out.Set(reinterpret_cast<const char*>(text), -1);
        xmlFree(text);
    }
    return out;
}

// For texts the tree still owns, such as node->name or SystemID. Freeing one of these as Take does
// would damage the tree.
Zu_XString Copy(const xmlChar* text)
{
    Zu_XString out;
    if (text)
        out.Set(reinterpret_cast<const char*>(text), -1);
    return out;
}

// The gate for the element methods. It gives null both for a wrapper that has lost its node and
// for a node of another type. The type test matters because fields such as properties exist in the
// element layout; in a document or DTD struct the same bytes hold something else.
xmlNode* ElementNode(const Zu_DomNode* node)
{
    xmlNode* x = node->GetXmlNode();
    return x && x->type == XML_ELEMENT_NODE ? x : nullptr;
}

// A real attribute of the element: the lookups also give DTD declarations, which are no
// attributes of the tree.
xmlAttr* RealAttribute(xmlAttr* attr)
{
    // When just the DTD gives an attribute, libxml2 returns the declaration cast to xmlAttr*. Both
    // structs keep their type in the same place, so it can be read before it is known which one
    // this is.
    return attr && attr->type == XML_ATTRIBUTE_NODE ? attr : nullptr;
}

}  // namespace

// ---- element: attributes ----

Zu_XString Zu_DomElement::GetTagName() const
{
    xmlNode* node = ElementNode(this);
    // libxml2 keeps the local part here: with a resolved prefix, svg:rect gives "rect". The prefix
    // is read through GetNamespacePrefix.
    return node ? Copy(node->name) : Zu_XString();
}

// Builds a new map on each call. It is a snapshot: attributes set or removed later do not show in
// it, and changes to the map do not reach the element. A wrapper without an element gives an empty
// map, not null.
Zu_DomNamedNodeMap* Zu_DomElement::GetAttributes() const
{
    Zu_DomNamedNodeMap* map = new Zu_DomNamedNodeMap();
    xmlNode* node = ElementNode(this);
    // The map is keyed by local name and SetNamedItem replaces an equal key. With a:id and b:id on
    // one element, the map ends up with one entry "id", the later of the two.
    for (xmlAttr* attr = node ? node->properties : nullptr; attr; attr = attr->next)
        if (Zu_DomAttribute* wrapper = Zu_DomAttribute::FromXmlAttribute(attr))
            map->SetNamedItem(Copy(attr->name), wrapper);
    return map;
}

// Matches by name whatever the attribute's namespace. xmlGetProp also answers with a default from
// the DTD, so this can give a value where GetAttributeNode gives null.
Zu_XString Zu_DomElement::GetAttribute(const Zu_XString& name) const
{
    xmlNode* node = ElementNode(this);
    if (!node || name.IsEmpty())
        return Zu_XString();
    return Take(xmlGetProp(node, X(ZuDomHtmlName(node, name))));
}

// Here the namespace counts. An empty ns is passed as null, and libxml2 then accepts an attribute
// without a namespace, whereas GetAttribute would take one from any namespace.
Zu_XString Zu_DomElement::GetAttributeNS(const Zu_XString& ns, const Zu_XString& name) const
{
    xmlNode* node = ElementNode(this);
    if (!node || name.IsEmpty())
        return Zu_XString();
    return Take(xmlGetNsProp(node, X(ZuDomHtmlName(node, name)), NsOrNull(ns)));
}

// Gives the wrapper of the attribute in the tree, made on demand. Null means that the attribute is
// absent or that it comes from a DTD default, which has no node to edit or unlink.
Zu_DomAttribute* Zu_DomElement::GetAttributeNode(const Zu_XString& name) const
{
    xmlNode* node = ElementNode(this);
    if (!node || name.IsEmpty())
        return nullptr;
    return Zu_DomAttribute::FromXmlAttribute(
        RealAttribute(xmlHasProp(node, X(ZuDomHtmlName(node, name)))));
}

Zu_DomAttribute* Zu_DomElement::GetAttributeNodeNS(const Zu_XString& ns,
                                                   const Zu_XString& name) const
{
    xmlNode* node = ElementNode(this);
    if (!node || name.IsEmpty())
        return nullptr;
    return Zu_DomAttribute::FromXmlAttribute(
        RealAttribute(xmlHasNsProp(node, X(ZuDomHtmlName(node, name)), NsOrNull(ns))));
}

// Leaves out the RealAttribute filter on purpose of agreement with GetAttribute: a DTD default
// counts as present here, because its value can be read.
int Zu_DomElement::HasAttribute(const Zu_XString& name) const
{
    xmlNode* node = ElementNode(this);
    return node && !name.IsEmpty() && xmlHasProp(node, X(ZuDomHtmlName(node, name))) ? 1 : 0;
}

int Zu_DomElement::HasAttributeNS(const Zu_XString& ns, const Zu_XString& name) const
{
    xmlNode* node = ElementNode(this);
    return node && !name.IsEmpty() &&
                   xmlHasNsProp(node, X(ZuDomHtmlName(node, name)), NsOrNull(ns))
               ? 1
               : 0;
}

// Replaces the value of an existing attribute or adds a new one. The release hook has to be
// installed before xmlSetProp runs: a script may hold a wrapper of the old text node, and the hook
// is what clears that wrapper's pointer when the node is freed.
void Zu_DomElement::SetAttribute(const Zu_XString& name, const Zu_XString& value)
{
    xmlNode* node = ElementNode(this);
    if (!node || name.IsEmpty())
        return;
    ZuDomInstallNodeRelease();  // the old value's text nodes are freed
    xmlSetProp(node, X(ZuDomHtmlName(node, name)), X(value));
}

void Zu_DomElement::SetAttributeNS(const Zu_XString& ns, const Zu_XString& name,
                                   const Zu_XString& value)
{
    xmlNode* node = ElementNode(this);
    if (!node || name.IsEmpty())
        return;
    // Looks for a declaration of this URI on the node or its ancestors. No new declaration is made
    // here.
    xmlNs* found = ns.IsEmpty() ? nullptr : xmlSearchNsByHref(node->doc, node, X(ns));
    // With an empty or undeclared URI the attribute is set by name alone, through SetAttribute.
    // For example, "urn:x" and "id", with no xmlns for urn:x in scope, give a plain id attribute.
    if (!found) {
        SetAttribute(name, value);
        return;
    }
    ZuDomInstallNodeRelease();
    xmlSetNsProp(node, found, X(ZuDomHtmlName(node, name)), X(value));
}

// Unlinks the attribute but does not free it, so a wrapper held by a script keeps its node and can
// be put back with SetAttributeNode. Since GetAttributeNode leaves out DTD defaults, GetAttribute
// may still give the declared default afterwards.
void Zu_DomElement::RemoveAttribute(const Zu_XString& name)
{
    if (Zu_DomAttribute* attr = GetAttributeNode(name))
        xmlUnlinkNode(attr->GetXmlNode());
}

void Zu_DomElement::RemoveAttributeNS(const Zu_XString& ns, const Zu_XString& name)
{
    if (Zu_DomAttribute* attr = GetAttributeNodeNS(ns, name))
        xmlUnlinkNode(attr->GetXmlNode());
}

// Adds an existing attribute node and gives the wrapper of what is now in the tree. Null is the
// refusal for a wrapper that is no element, for a node that is no attribute and for one of another
// document.
Zu_DomAttribute* Zu_DomElement::SetAttributeNode(Zu_DomAttribute* attribute)
{
    xmlNode* node = ElementNode(this);
    xmlNode* attr = attribute ? attribute->GetXmlNode() : nullptr;
    // The document must be the same because a wrapper keeps the owner it found when it was bound
    // to its node, and a move between documents would leave that owner behind.
    if (!node || !attr || attr->type != XML_ATTRIBUTE_NODE || attr->doc != node->doc)
        return nullptr;
    // Without this test, setting the element's first attribute again would ask libxml2 to place a
    // node beside itself, which it refuses with null.
    if (attr->parent == node)
        return attribute;  // already this element's
    ZuDomInstallNodeRelease();  // an attribute of the same name is freed
    // The attribute goes right after the first one, not to the end: a, b with c added becomes a,
    // c, b. An element without attributes has no such neighbour, so xmlAddChild starts its list.
    xmlNode* added = node->properties
                         ? xmlAddNextSibling(reinterpret_cast<xmlNode*>(node->properties), attr)
                         : xmlAddChild(node, attr);
    // A failed insertion leaves added null, and the lookup passes that on as null.
    return Zu_DomAttribute::FromXmlAttribute(reinterpret_cast<xmlAttr*>(added));
}

Zu_DomNode* Zu_DomElement::RemoveAttributeNode(Zu_DomNode* attribute)
{
    // Unlinks whatever node it is given, as removeChild does, with its refusals.
    return RemoveChild(attribute);
}

// ---- element: attribute tests ----

namespace {

// The first attribute whose name matches the glob (and whose value matches valuePattern).
xmlAttr* MatchAttribute(xmlNode* node, const char* namePattern, const char* valuePattern)
{
    // A null node skips the loop, so callers can pass the result of ElementNode untested.
    for (xmlAttr* attr = node ? node->properties : nullptr; attr; attr = attr->next) {
        // zu_strpatcmp gives 0 for a match. The glob is compared with the local name, without a
        // prefix.
        if (zu_strpatcmp(namePattern, reinterpret_cast<const char*>(attr->name)) != 0)
            continue;
        // A null valuePattern asks for the name alone, and the first name that fits ends the
        // search.
        if (!valuePattern)
            return attr;
        // The content comes as a new string made from the attribute's child nodes, so it must be
        // freed on both outcomes, before the result is used. A value that misses does not end the
        // search: for data-* and 5, with data-a="1" and data-b="5", the loop passes data-a and
        // returns data-b.
        xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNode*>(attr));
        const int miss = zu_strpatcmp(valuePattern, reinterpret_cast<const char*>(value));
        xmlFree(value);
        if (miss == 0)
            return attr;
    }
    return nullptr;
}

}  // namespace

// An empty pattern is answered with 0 before any attribute is looked at.
int Zu_DomElement::HasMatchedAttributeName(const Zu_XString& namePattern) const
{
    return !namePattern.IsEmpty() && MatchAttribute(ElementNode(this), namePattern, nullptr) ? 1 : 0;
}

// One attribute must satisfy both patterns at once. A name match on one attribute and a value
// match on another give 0.
int Zu_DomElement::HasMatchedAttributeValue(const Zu_XString& namePattern,
                                            const Zu_XString& valuePattern) const
{
    return !namePattern.IsEmpty() && MatchAttribute(ElementNode(this), namePattern, valuePattern)
               ? 1
               : 0;
}

// Several attributes may fit the glob; the first in the element's attribute list is given.
Zu_DomAttribute* Zu_DomElement::GetMatchedAttribute(const Zu_XString& namePattern) const
{
    return Zu_DomAttribute::FromXmlAttribute(MatchAttribute(ElementNode(this), namePattern, nullptr));
}

// Splits the text into name and value items and joins them with "and": the first condition that
// fails ends the test with 0. Names and values are globs, and different conditions may be met by
// different attributes.
int Zu_DomElement::HasMatchedAttribute(const Zu_XString& conditions) const
{
    if (!ElementNode(this) || conditions.IsEmpty())
        return 0;
    Zu_XString text(conditions);
    text.Trim();
    Zu_NamedStrArrayBase items;
    const int32_t n = items.ParseStr(text, text.GetLength());
    if (n < 1)
        return 0;
    // Item 0 is not tested as a condition; the conditions are read from index 1 on.
    for (int32_t i = 1; i < items.GetCount(); ++i) {
        const Zu_NamedStr* item = items.GetAt(i);
        // A condition without a name makes the whole test fail; it is not skipped.
        if (!item || item->m_name.IsEmpty())
            return 0;
        Zu_XString value(item->m_value);
        // Quotes around the value belong to the notation, not to the glob, so 'b*' is matched as
        // b*.
        value.Trim("\"'");
        // No value left after the quotes are gone means that the attribute just has to exist, with
        // whatever value.
        const int holds = value.IsEmpty() ? HasMatchedAttributeName(item->m_name)
                                          : HasMatchedAttributeValue(item->m_name, value);
        if (!holds)
            return 0;
    }
    return 1;
}

// ---- element: searches ----

namespace {

// The element walk: the element and its subtree.
Zu_DomScope ElementScope(const Zu_DomNode* element)
{
    Zu_DomScope scope;
    // Start and bound are the same node, so the element itself can be among the results. For a
    // wrapper without an element both are null.
    scope.start = ElementNode(element);
    scope.bound = scope.start;
    return scope;
}

}  // namespace

// Searches strictly below the element: the walk starts at the first child, so the element's own id
// is not found, unlike in the tag searches, which start at the element itself.
Zu_DomElement* Zu_DomElement::GetElementById(const Zu_XString& id) const
{
    xmlNode* node = ElementNode(this);
    if (!node || id.IsEmpty() || !node->children)
        return nullptr;
    Zu_DomScope below;
    below.start = node->children;
    // The element bounds the walk, which keeps it from going on to the element's siblings.
    below.bound = node;
    return FromXmlElement(ZuDomFindById(below, id));
}

// Passes null where the NS form passes the address of its pattern, which keeps "no namespace
// condition" distinct from an empty namespace pattern.
Zu_DomNodeArrayObject* Zu_DomElement::GetElementsByTagName(const Zu_XString& pattern) const
{
    return ZuDomByTagName(ElementScope(this), nullptr, pattern);
}

Zu_DomNodeArrayObject* Zu_DomElement::GetElementsByTagNameNS(const Zu_XString& nsPattern,
                                                             const Zu_XString& pattern) const
{
    return ZuDomByTagName(ElementScope(this), &nsPattern, pattern);
}

Zu_DomNodeArrayObject* Zu_DomElement::GetElementsByTagAttribute(
    const Zu_XString& pattern, const Zu_XString& attrName, const Zu_XString& valuePattern) const
{
    return ZuDomByTagAttribute(ElementScope(this), nullptr, pattern, attrName, valuePattern);
}

Zu_DomNodeArrayObject* Zu_DomElement::GetElementsByTagAttributeNS(
    const Zu_XString& nsPattern, const Zu_XString& pattern, const Zu_XString& attrName,
    const Zu_XString& valuePattern) const
{
    return ZuDomByTagAttribute(ElementScope(this), &nsPattern, pattern, attrName, valuePattern);
}

// Also hands over the run object, which the other searches here do not need.
Zu_DomNodeArrayObject* Zu_DomElement::GetElementsByMatchedTagValue(
    const Zu_XString& pattern, const Zu_XString& valuePattern, const Zu_XString& flags) const
{
    return ZuDomByMatchedTagValue(ElementScope(this), GetRunBaseObject(), pattern, valuePattern,
                                  flags);
}

// Appends to out without clearing it and returns how many nodes were added by this call, not the
// size of out. Nodes whose Add gives a negative result are not counted.
int32_t Zu_DomElement::GetElementsByPath(const Zu_XString& path, Zu_DomNodeArray& out) const
{
    Zu_DomNodeList found;
    ZuDomByPath(ElementNode(this), path, found);
    int32_t added = 0;
    for (Zu_DomNode* node : found)
        if (out.Add(node) >= 0)
            ++added;
    return added;
}

// Null means that there is no element or no path. A path that matches nothing gives an empty
// array, whereas the script method getElementsByPath gives NULL in that case.
Zu_DomNodeArrayObject* Zu_DomElement::GetElementsByTagPath(const Zu_XString& path) const
{
    if (!ElementNode(this) || path.IsEmpty())
        return nullptr;
    Zu_DomNodeArrayObject* array = new Zu_DomNodeArrayObject();
    Zu_DomNodeList found;
    ZuDomByPath(ElementNode(this), path, found);
    for (Zu_DomNode* node : found)
        array->Add(node);
    return array;
}

// ---- element: script members ----

int32_t Zu_DomElement::get_attributes(Zu_Variant& out)
{
    // Each read of the property builds a fresh map, so a script that changes a map and reads
    // attributes again does not see its change.
    ZuDomPutNode(out, GetAttributes());
    return 0;
}

int32_t Zu_DomElement::get_tagName(Zu_Variant& out)
{
    out.Set(GetTagName());
    return 0;
}

namespace {

// Texts of args 0..n-1 after the argument rule.
struct TextArgs {
    // Four is the largest count a method here asks for, in getElementsByTagAttributeNS. Texts does
    // not test n against it, so a method with more texts needs a larger array.
    Zu_XString t[4];
};

// n is both the least and the greatest count, so exactly n arguments are accepted. Bit i of
// nonEmpty forbids NULL for argument i: 6 is binary 110 and covers arguments 1 and 2. The texts
// are read after the check, so args is not read past count.
int32_t Texts(const Zu_Variant* args, int count, int n, unsigned nonEmpty, TextArgs& out)
{
    if (int32_t st = ZuDomCheckArgs(args, count, n, n, nonEmpty))
        return st;
    for (int i = 0; i < n; ++i)
        out.t[i] = args[i].GetString();
    return 0;
}

}  // namespace

// The pattern of the script methods: a nonzero status goes straight back and leaves result
// untouched; otherwise the native method does the work and the status is 0. A missing attribute is
// no error and gives an empty string.
int32_t Zu_DomElement::method_getAttribute(const Zu_Variant* args, int count, Zu_Variant& result)
{
    TextArgs a;
    if (int32_t st = Texts(args, count, 1, 1, a))
        return st;
    result.Set(GetAttribute(a.t[0]));
    return 0;
}

// Mask 2 covers the name alone, so a script may pass NULL as the namespace.
int32_t Zu_DomElement::method_getAttributeNS(const Zu_Variant* args, int count, Zu_Variant& result)
{
    TextArgs a;
    if (int32_t st = Texts(args, count, 2, 2, a))
        return st;
    result.Set(GetAttributeNS(a.t[0], a.t[1]));
    return 0;
}

// A missing attribute gives NULL here, where getAttribute gives an empty string.
int32_t Zu_DomElement::method_getAttributeNode(const Zu_Variant* args, int count,
                                               Zu_Variant& result)
{
    TextArgs a;
    if (int32_t st = Texts(args, count, 1, 1, a))
        return st;
    ZuDomPutNode(result, GetAttributeNode(a.t[0]));
    return 0;
}

int32_t Zu_DomElement::method_getAttributeNodeNS(const Zu_Variant* args, int count,
                                                 Zu_Variant& result)
{
    TextArgs a;
    if (int32_t st = Texts(args, count, 2, 2, a))
        return st;
    ZuDomPutNode(result, GetAttributeNodeNS(a.t[0], a.t[1]));
    return 0;
}

int32_t Zu_DomElement::method_getElementById(const Zu_Variant* args, int count, Zu_Variant& result)
{
    TextArgs a;
    if (int32_t st = Texts(args, count, 1, 1, a))
        return st;
    ZuDomPutNode(result, GetElementById(a.t[0]));
    return 0;
}

int32_t Zu_DomElement::method_getElementsByTagName(const Zu_Variant* args, int count,
                                                   Zu_Variant& result)
{
    TextArgs a;
    if (int32_t st = Texts(args, count, 1, 1, a))
        return st;
    ZuDomPutNode(result, GetElementsByTagName(a.t[0]));
    return 0;
}

int32_t Zu_DomElement::method_getElementsByTagNameNS(const Zu_Variant* args, int count,
                                                     Zu_Variant& result)
{
    TextArgs a;
    if (int32_t st = Texts(args, count, 2, 2, a))
        return st;
    ZuDomPutNode(result, GetElementsByTagNameNS(a.t[0], a.t[1]));
    return 0;
}

// Checks its arguments itself because Texts knows no optional ones: two or three are allowed, and
// mask 3 forbids NULL for the first two. The flags default to "g" when the third argument is left
// out.
int32_t Zu_DomElement::method_getElementsByMatchedTagValue(const Zu_Variant* args, int count,
                                                           Zu_Variant& result)
{
    if (int32_t st = ZuDomCheckArgs(args, count, 2, 3, 3))
        return st;
    const Zu_XString flags = count > 2 ? args[2].GetString() : Zu_XString("g");
    ZuDomPutNode(result, GetElementsByMatchedTagValue(args[0].GetString(), args[1].GetString(), flags));
    return 0;
}

// Mask 3 covers the tag pattern and the attribute name; the value pattern may be NULL.
int32_t Zu_DomElement::method_getElementsByTagAttribute(const Zu_Variant* args, int count,
                                                        Zu_Variant& result)
{
    TextArgs a;
    if (int32_t st = Texts(args, count, 3, 3, a))
        return st;
    ZuDomPutNode(result, GetElementsByTagAttribute(a.t[0], a.t[1], a.t[2]));
    return 0;
}

// Mask 6 covers arguments 1 and 2, the tag pattern and the attribute name. The namespace before
// them and the value pattern after them may be NULL.
int32_t Zu_DomElement::method_getElementsByTagAttributeNS(const Zu_Variant* args, int count,
                                                          Zu_Variant& result)
{
    TextArgs a;
    if (int32_t st = Texts(args, count, 4, 6, a))
        return st;
    ZuDomPutNode(result, GetElementsByTagAttributeNS(a.t[0], a.t[1], a.t[2], a.t[3]));
    return 0;
}

int32_t Zu_DomElement::method_getElementsByPath(const Zu_Variant* args, int count,
                                                Zu_Variant& result)
{
    TextArgs a;
    if (int32_t st = Texts(args, count, 1, 1, a))
        return st;
    Zu_DomNodeArray found;
    // The returned count is not needed: found makes its array object with the first node added, so
    // its pointer already tells whether there was a result.
    GetElementsByPath(a.t[0], found);
    ZuDomPutNode(result, found.GetPtr());  // NULL when nothing was found
    return 0;
}

int32_t Zu_DomElement::method_hasAttribute(const Zu_Variant* args, int count, Zu_Variant& result)
{
    TextArgs a;
    if (int32_t st = Texts(args, count, 1, 1, a))
        return st;
    result.SetBoolean(HasAttribute(a.t[0]));
    return 0;
}

int32_t Zu_DomElement::method_hasAttributeNS(const Zu_Variant* args, int count, Zu_Variant& result)
{
    TextArgs a;
    if (int32_t st = Texts(args, count, 2, 2, a))
        return st;
    result.SetBoolean(HasAttributeNS(a.t[0], a.t[1]));
    return 0;
}

// The result is NULL whether or not the attribute existed; a script that needs to know asks
// hasAttribute first.
int32_t Zu_DomElement::method_removeAttribute(const Zu_Variant* args, int count,
                                              Zu_Variant& result)
{
    TextArgs a;
    if (int32_t st = Texts(args, count, 1, 1, a))
        return st;
    RemoveAttribute(a.t[0]);
    result.SetNULL();
    return 0;
}

int32_t Zu_DomElement::method_removeAttributeNS(const Zu_Variant* args, int count,
                                                Zu_Variant& result)
{
    TextArgs a;
    if (int32_t st = Texts(args, count, 2, 2, a))
        return st;
    RemoveAttributeNS(a.t[0], a.t[1]);
    result.SetNULL();
    return 0;
}

// Accepts a wrapper of any node type and gives back the same node, now unlinked unless RemoveChild
// refuses its type.
int32_t Zu_DomElement::method_removeAttributeNode(const Zu_Variant* args, int count,
                                                  Zu_Variant& result)
{
    Zu_DomNode* node = nullptr;
    int32_t st = ZuDomCheckArgs(args, count, 1, 1, 1);
    // The argument is read after the count check has passed; with no arguments, args[0] would not
    // exist.
    if (st == 0)
        st = ZuDomNodeArg(args[0], node);
    if (st)
        return st;
    ZuDomPutNode(result, RemoveAttributeNode(node));
    return 0;
}

// Mask 1 covers the name alone, so NULL is allowed as the value and is written as its text.
int32_t Zu_DomElement::method_setAttribute(const Zu_Variant* args, int count, Zu_Variant& result)
{
    TextArgs a;
    if (int32_t st = Texts(args, count, 2, 1, a))
        return st;
    SetAttribute(a.t[0], a.t[1]);
    result.SetNULL();
    return 0;
}

// Mask 2 covers the name, the middle argument; namespace and value may be NULL.
int32_t Zu_DomElement::method_setAttributeNS(const Zu_Variant* args, int count, Zu_Variant& result)
{
    TextArgs a;
    if (int32_t st = Texts(args, count, 3, 2, a))
        return st;
    SetAttributeNS(a.t[0], a.t[1], a.t[2]);
    result.SetNULL();
    return 0;
}

int32_t Zu_DomElement::method_setAttributeNode(const Zu_Variant* args, int count,
                                               Zu_Variant& result)
{
    Zu_DomNode* node = nullptr;
    int32_t st = ZuDomCheckArgs(args, count, 1, 1, 1);
    if (st == 0)
        st = ZuDomNodeArg(args[0], node);
    if (st)
        return st;
    // Any node passes the argument test; only an attribute is set.
    Zu_DomAttribute* attr = node->IsInstanceOf(Zu_DomAttribute::_TypeCode())
                                ? static_cast<Zu_DomAttribute*>(node)
                                : nullptr;
    // For a node that is no attribute, attr is null, SetAttributeNode refuses it and the script
    // gets NULL, not an error status.
    ZuDomPutNode(result, SetAttributeNode(attr));
    return 0;
}

namespace {

using Elem = Zu_DomElement;

// Binds script names to the getters. Both rows are read-only and so have no setter. ZU_MAP_END
// closes the table and must stay last.
const _MAP_OBJPROP_INFO s_elementProps[] = {
    //              name          id   flags             getter                setter   type            kind default
    ZU_PROP_ROW_EX("attributes", 551, ZU_PROP_READONLY, &Elem::get_attributes, nullptr, "NamedNodeMap", 0, nullptr),
    ZU_PROP_ROW_EX("tagName",    552, ZU_PROP_READONLY, &Elem::get_tagName,    nullptr, "String",       0, nullptr),
    ZU_MAP_END};

// The argc column is the required count and must agree with the check in the handler.
// getElementsByMatchedTagValue shows the difference from a maximum: 2 here, while its handler
// takes a third argument.
const _MAP_OBJMETHOD_INFO s_elementMethods[] = {
    //             name                            id    argc handler                                     usage
    ZU_METHOD_ROW("getAttribute",                 5511, 1,   &Elem::method_getAttribute,                 "getAttribute(name)"),
    ZU_METHOD_ROW("getAttributeNS",               5512, 2,   &Elem::method_getAttributeNS,               "getAttributeNS(ns, name)"),
    ZU_METHOD_ROW("getAttributeNode",             5513, 1,   &Elem::method_getAttributeNode,             "getAttributeNode(name)"),
    ZU_METHOD_ROW("getAttributeNodeNS",           5514, 2,   &Elem::method_getAttributeNodeNS,           "getAttributeNodeNS(ns, name)"),
    ZU_METHOD_ROW("getElementById",               5520, 1,   &Elem::method_getElementById,               "getElementById(idval)"),
    ZU_METHOD_ROW("getElementsByTagName",         5521, 1,   &Elem::method_getElementsByTagName,         "getElementsByTagName(name)"),
    ZU_METHOD_ROW("getElementsByTagNameNS",       5522, 2,   &Elem::method_getElementsByTagNameNS,       "getElementsByTagNameNS(ns, name)"),
    ZU_METHOD_ROW("getElementsByMatchedTagValue", 5523, 2,   &Elem::method_getElementsByMatchedTagValue, "getElementsByMatchedTagValue(name, valuePattern[, patternFlags])"),
    ZU_METHOD_ROW("getElementsByTagAttribute",    5524, 3,   &Elem::method_getElementsByTagAttribute,    "getElementsByTagAttribute(name, attrid, attrvalue)"),
    ZU_METHOD_ROW("getElementsByTagAttributeNS",  5525, 4,   &Elem::method_getElementsByTagAttributeNS,  "getElementsByTagAttributeNS(ns, name, attrid, attrvalue)"),
    ZU_METHOD_ROW("getElementsByPath",            5526, 1,   &Elem::method_getElementsByPath,            "getElementsByPath(path)"),
    ZU_METHOD_ROW("hasAttribute",                 5531, 1,   &Elem::method_hasAttribute,                 "hasAttribute(name)"),
    ZU_METHOD_ROW("hasAttributeNS",               5532, 2,   &Elem::method_hasAttributeNS,               "hasAttributeNS(ns, name)"),
    ZU_METHOD_ROW("removeAttribute",              5541, 1,   &Elem::method_removeAttribute,              "removeAttribute(name)"),
    ZU_METHOD_ROW("removeAttributeNS",            5542, 2,   &Elem::method_removeAttributeNS,            "removeAttributeNS(ns, name)"),
    ZU_METHOD_ROW("removeAttributeNode",          5543, 1,   &Elem::method_removeAttributeNode,          "removeAttributeNode(node)"),
    ZU_METHOD_ROW("setAttribute",                 5551, 2,   &Elem::method_setAttribute,                 "setAttribute(name, value)"),
    ZU_METHOD_ROW("setAttributeNS",               5552, 3,   &Elem::method_setAttributeNS,               "setAttributeNS(ns, name, value)"),
    ZU_METHOD_ROW("setAttributeNode",             5553, 1,   &Elem::method_setAttributeNode,             "setAttributeNode(node)"),
    ZU_MAP_END};

}  // namespace

// The maps name Zu_DomNode as their base class, as its own tables hold the members that elements
// share with other nodes.
ZU_IMPLEMENT_PROP_MAP(Zu_DomElement, Zu_DomNode, s_elementProps)
ZU_IMPLEMENT_METHOD_MAP(Zu_DomElement, Zu_DomNode, s_elementMethods)

// ---- attribute ----

Zu_XString Zu_DomAttribute::GetAttributeName() const
{
    xmlNode* node = GetXmlNode();
    return node ? Copy(node->name) : Zu_XString();
}

// Climbs from the attribute to the nearest element, which for a linked attribute is its direct
// parent. After RemoveAttribute the parent is null and so is the result.
Zu_DomElement* Zu_DomAttribute::GetOwnerElement() const
{
    xmlNode* node = GetXmlNode();
    for (xmlNode* up = node ? node->parent : nullptr; up; up = up->parent)
        if (up->type == XML_ELEMENT_NODE)
            return Zu_DomElement::FromXmlElement(up);
    return nullptr;
}

int32_t Zu_DomAttribute::get_name(Zu_Variant& out)
{
    out.Set(GetAttributeName());
    return 0;
}

int32_t Zu_DomAttribute::get_ownerElement(Zu_Variant& out)
{
    ZuDomPutNode(out, GetOwnerElement());
    return 0;
}

int32_t Zu_DomAttribute::get_value(Zu_Variant& out)
{
    out.Set(GetAttributeValue());
    return 0;
}

// Reports 0 in every case; the status does not tell a script whether a value was written.
int32_t Zu_DomAttribute::set_value(const Zu_Variant& value)
{
    SetAttributeValue(value.GetString());
    return 0;
}

namespace {

using Attr = Zu_DomAttribute;

// Just value has flags 0 and a setter. An attribute cannot be renamed or moved through its
// properties.
const _MAP_OBJPROP_INFO s_attributeProps[] = {
    //              name            id   flags             getter                  setter           type       kind default
    ZU_PROP_ROW_EX("name",         542, ZU_PROP_READONLY, &Attr::get_name,         nullptr,         "String",  0, nullptr),
    ZU_PROP_ROW_EX("ownerElement", 543, ZU_PROP_READONLY, &Attr::get_ownerElement, nullptr,         "Element", 0, nullptr),
    ZU_PROP_ROW_EX("value",        544, 0,                &Attr::get_value,        &Attr::set_value, "String",  0, nullptr),
    ZU_MAP_END};

}  // namespace

ZU_IMPLEMENT_PROP_MAP(Zu_DomAttribute, Zu_DomNode, s_attributeProps)

// ---- document type ----

Zu_XString Zu_DomDocumentType::GetDocTypeName() const
{
    // This is the name after DOCTYPE, so <!DOCTYPE html> gives "html".
    xmlNode* node = GetXmlNode();
    return node ? Copy(node->name) : Zu_XString();
}

// SystemID lies beyond the fields that a DTD shares with other nodes, hence the cast. It relies on
// this wrapper being bound to a DTD, as Set(xmlDtd*) does. A DOCTYPE without a system id has null
// here and gives an empty string.
Zu_XString Zu_DomDocumentType::GetSystemId() const
{
    const xmlDtd* dtd = reinterpret_cast<const xmlDtd*>(GetXmlNode());
    return dtd ? Copy(dtd->SystemID) : Zu_XString();
}

int32_t Zu_DomDocumentType::get_entities(Zu_Variant& out)
{
    out.SetNULL();
    return 0;
}

int32_t Zu_DomDocumentType::get_name(Zu_Variant& out)
{
    out.Set(GetDocTypeName());
    return 0;
}

int32_t Zu_DomDocumentType::get_systemId(Zu_Variant& out)
{
    out.Set(GetSystemId());
    return 0;
}

namespace {

using DocType = Zu_DomDocumentType;

const _MAP_OBJPROP_INFO s_docTypeProps[] = {
    //              name        id   flags             getter                  setter   type            kind default
    ZU_PROP_ROW_EX("entities", 591, ZU_PROP_READONLY, &DocType::get_entities, nullptr, "NamedNodeMap", 0, nullptr),
    ZU_PROP_ROW_EX("name",     592, ZU_PROP_READONLY, &DocType::get_name,     nullptr, "String",       0, nullptr),
    ZU_PROP_ROW_EX("systemId", 591, ZU_PROP_READONLY, &DocType::get_systemId, nullptr, "String",       0, nullptr),
    ZU_MAP_END};

}  // namespace

ZU_IMPLEMENT_PROP_MAP(Zu_DomDocumentType, Zu_DomNode, s_docTypeProps)
