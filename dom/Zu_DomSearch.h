// Zu_DomSearch: the element searches documents and elements share: walks over the libxml2 tree,
// the glob and attribute tests, the text-value search and XPath. Internal to dom/.
#pragma once

#include <cstdint>
#include <vector>

#include <libxml/tree.h>

#include "foundation/Zu_XString.h"
#include "platform/Zu_Platform.h"

class Zu_DomNode;
class Zu_DomNodeArray;
class Zu_DomNodeArrayObject;
class Zu_Object;
class Zu_Variant;

// Where a search walks: from start in document order; with a bound, never leaving the bound's
// subtree (the bound is start itself). Only elements and fragments are entered: the children of
// entity references and DTDs belong to declarations, not to the tree.
struct Zu_DomScope {
    xmlNode* start = nullptr;
    const xmlNode* bound = nullptr;
};

// The node after node in the walk, or null.
inline xmlNode* ZuDomWalkNext(const xmlNode* node, const xmlNode* bound)
{
    if (node->children &&
        (node->type == XML_ELEMENT_NODE || node->type == XML_DOCUMENT_FRAG_NODE))
        return node->children;
    for (; node && node != bound; node = node->parent)
        if (node->next)
            return node->next;
    return nullptr;
}

// The glob compare of zu_strpatcmp over a text of n bytes: true when it matches.
bool ZuDomGlob(const char* pattern, const char* text, size_t n);

// Whether the tree of node is an HTML document.
bool ZuDomIsHtml(const xmlNode* node);
// name, lower-cased (ASCII only) when node is in an HTML document.
Zu_XString ZuDomHtmlName(const xmlNode* node, const Zu_XString& name);

// The first element of scope whose first attribute named "id" (any ASCII case) matches the glob.
xmlNode* ZuDomFindById(const Zu_DomScope& scope, const char* id);

// The getElementsBy searches: each appends the elements found, in walk order, to out (a new
// array, count 0). Patterns are lower-cased here for HTML documents; empty name patterns find
// nothing. nsPattern null: no namespace test.
Zu_DomNodeArrayObject* ZuDomByTagName(const Zu_DomScope& scope, const Zu_XString* nsPattern,
                                      const Zu_XString& pattern);
Zu_DomNodeArrayObject* ZuDomByTagAttribute(const Zu_DomScope& scope, const Zu_XString* nsPattern,
                                           const Zu_XString& pattern, const Zu_XString& attrName,
                                           const Zu_XString& valuePattern);
// Needs a run-base object with a global object on the wrapper searched.
Zu_DomNodeArrayObject* ZuDomByMatchedTagValue(const Zu_DomScope& scope, const Zu_Object* runBase,
                                              const Zu_XString& pattern,
                                              const Zu_XString& valuePattern,
                                              const Zu_XString& flags);
// XPath from context (the document node or an element): the wrappers of the nodes found, in
// the node set's order. A path not starting with "/" is relative to context.
typedef std::vector<Zu_DomNode*, Zu_PoolAllocator<Zu_DomNode*>> Zu_DomNodeList;
void ZuDomByPath(xmlNode* context, const Zu_XString& path, Zu_DomNodeList& out);

// The find members: the skip-th (from 0) matching element among the ancestors, previous or next
// siblings of node, or null. A null node or an empty tag finds nothing.
enum class Zu_DomAxis { Parent, Prev, Next };
xmlNode* ZuDomFindOnAxis(xmlNode* node, Zu_DomAxis axis, const Zu_XString& tag, int32_t skip);
// The matching element child of node at skip, counting down skip; with recursive, every element
// child's subtree is counted in document order before the next sibling.
xmlNode* ZuDomFindChild(xmlNode* node, const Zu_XString& tag, int32_t& skip, bool recursive);

// Argument helpers of the search methods: an optional argument given EMPTY or NULL is absent.
bool ZuDomArgGiven(const Zu_Variant* args, int count, int index);
