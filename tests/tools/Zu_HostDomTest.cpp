// Scripts that parse, walk and edit XML through the sample host's "DOMParser".
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tools/Zu_ScriptHost.h"

namespace {

// One row of the tables below: a script fragment and the outcome it must have. The test reads
// exitCode first, because that decides whether printed is held against standard output or against
// the failure line.
struct DomCase {
    const char* source;   // run after "var p = new DOMParser();"
    int exitCode;         // 0 result, 1 uncaught failure
    const char* printed;  // standard output for a result, the failure line otherwise
};

// The fixture holds no state and only names the parameter type, so each table below can feed the
// same test. GoogleTest numbers rows by position, so a row put in the middle shifts the test names
// of those after it.
class DomScripts : public ::testing::TestWithParam<DomCase> {};

// Runs one row as a three-part script: a fresh parser in p, the fragment, then the line that
// replaces the handler. A fragment may therefore use p without declaring it, but must leave p a
// parser for the last line to work on.
TEST_P(DomScripts, PrintWhatMkscriptPrints)
{
    const DomCase& c = GetParam();
    // The last line lets the parser go: a handler that ran keeps its arguments, the parser among
    // them, so a parser held by its own handler is freed only when the handler is replaced.
    Zu_HostRun run = ZuHostRunScript("t.js", std::string("var p = new DOMParser();\n") + c.source +
                                                 "\nvar p = p.onParseError = function () {};");
    // A mismatch here does not end the test, so the text is still compared. Both streams go into
    // the message because a row that ends the wrong way has its explanation in the stream it did
    // not expect.
    EXPECT_EQ(c.exitCode, run.exitCode) << c.source << "\n" << run.out << run.err;
    EXPECT_EQ(c.printed, c.exitCode == 0 ? run.out : run.err) << c.source;
}

// Without a type the text is parsed as XML, and whitespace between elements gives no nodes, hence
// one child in the third-last row. The type is compared without regard to case, and an unsupported
// one gives null, as does empty text, while a missing or null text raises a failure. In the last
// row a stands for 10 characters and each of the seven entities b to h repeats the one before ten
// times, so h would be 100 million characters and the four references 400 million.
INSTANTIATE_TEST_SUITE_P(Parsing, DomScripts, ::testing::Values(
    DomCase{"var d = p.parseFromString(\"<a><b id='x'>t</b></a>\", \"text/xml\"); d.documentElement.nodeName",
            0, "a\n"},
    DomCase{"p.parseFromString('')", 0, "null\n"},
    DomCase{"p.parseFromString()", 1, "t.js(2): NativeError 0x85000111 2\n"},
    DomCase{"p.parseFromString(null)", 1, "t.js(2): NativeError 0x85000111 2\n"},
    DomCase{"(p.parseFromString('<r/>', 'TEXT/XML') != null) + '|' + p.parseFromString('<r/>', 'text/plain')",
            0, "true|null\n"},
    DomCase{"var d = p.parseFromString('<p>a&nbsp;b</p>', 'text/html'); d.documentElement.textContent + '|' + d.nodeType",
            0, "a b|9\n"},
    DomCase{"var d = p.parseFromString('<r>\\n <a/>\\n</r>'); d.documentElement.childNodes.length", 0, "1\n"},
    // An external entity is not loaded, an entity bomb is refused.
    DomCase{"var d = p.parseFromString('<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>'); "
            "'[' + d.documentElement.textContent + ']'", 0, "[]\n"},
    DomCase{"var e = '<!ENTITY a \"aaaaaaaaaa\">', prev = 'a';\n"
            "for (var c = 98; c < 105; c++) { var n = String.fromCharCode(c), v = '';"
            " for (var i = 0; i < 10; i++) v += '&' + prev + ';'; e += '<!ENTITY ' + n + ' \"' + v + '\">'; prev = n; }\n"
            "p.parseFromString('<!DOCTYPE r [' + e + ']><r>&h;&h;&h;&h;</r>')", 0, "null\n"}));

INSTANTIATE_TEST_SUITE_P(ParseMessages, DomScripts, ::testing::Values(
    DomCase{"var n = 0, lv = '', at = '';\n"
            "p.onParseError = function (s, e) { n++; lv = e.level; at = e.line + ':' + e.column + ':' + (s === p) };\n"
            "var d = p.parseFromString('<r>\\n<a></r>'); (n > 0) + '|' + lv + '|' + at + '|' + d",
            0, "true|fatal|2:8:true|null\n"},
    DomCase{"var m = '';\np.onParseError = function (s, e) { m = e.message };\n"
            "p.parseFromString('<r>&bad;</r>'); m.indexOf('bad') >= 0", 0, "true\n"},
    // Anything but a function leaves the handler in place; each parse has its own messages.
    DomCase{"var n = 0;\np.onParseError = function (s, e) { n++ };\np.onParseError = 5; p.onParseError = {};\n"
            "p.parseFromString('<r><a></r>'); var k = n; p.parseFromString('<r/>'); (k > 0) + '|' + (n == k)",
            0, "true|true\n"},
    DomCase{"var n = 0, q = new DOMParser();\np.onParseError = function (s, e) { n++ };\n"
            "q.parseFromString('<r><a></r>'); n", 0, "0\n"},
    // A handler that replaces the handler during its own parse: the rest of that parse still
    // reaches the event it began with, the next parse the new one.
    DomCase{"var n = 0;\np.onParseError = function (s, e) { n++; p.onParseError = function () { n += 100 } };\n"
            "p.parseFromString('<r><a><b></r>'); var k = n; p.parseFromString('<r><a></r>'); (k > 1 && k < 100) + '|' + (n > 100)",
            0, "true|true\n"},
    DomCase{"p.onParseError = function () {}; p.onParseError.name", 0, "onParseException\n"}));

// Two reads of one node give the same script object, so === works on nodes. An element does not
// keep its document alive: after d = null it answers with an empty name, null relatives and an
// empty child list. Appending y next to the text x makes libxml2 merge the two and free the added
// node, so r keeps one child, xy, the call returns null and y is a shell. Assigning textContent
// frees the former children in the same way and takes its text literally, so a<b makes no element.
INSTANTIATE_TEST_SUITE_P(Wrappers, DomScripts, ::testing::Values(
    DomCase{"var d = p.parseFromString('<r><a/></r>'); d.documentElement.firstChild === d.documentElement.firstChild",
            0, "true\n"},
    DomCase{"var d = p.parseFromString('<r><?pi x?><!--c--></r>'), r = d.documentElement;\n"
            "r.firstChild.nodeType + '|' + r.lastChild.nodeName + '|' + d.ownerDocument.nodeName + '|' + (r.ownerDocument === d)",
            0, "7|#Comment|#document|true\n"},
    // The document gone, a held element is an empty shell.
    DomCase{"var d = p.parseFromString('<r><a/></r>'), a = d.documentElement.firstChild; d = null;\n"
            "'[' + a.nodeName + ']' + a.parentNode + '|' + a.appendChild(a) + '|' + a.childNodes.length",
            0, "[]null|null|0\n"},
    // Nodes libxml2 frees during an edit leave empty shells behind.
    DomCase{"var d = p.parseFromString('<r>x</r>'), r = d.documentElement, t = r.firstChild, y = d.createTextNode('y');\n"
            "var z = r.appendChild(y); z + '|' + r.textContent + '|' + r.childNodes.length + '|[' + y.nodeName + ']'",
            0, "null|xy|1|[]\n"},
    DomCase{"var d = p.parseFromString('<r>x<a/></r>'), r = d.documentElement, t = r.firstChild;\n"
            "r.textContent = 'a<b'; '[' + t.nodeValue + ']' + r.childNodes.length + '|' + r.textContent",
            0, "[]1|a<b\n"}));

// An edit that the tree rules forbid returns null, while a surplus argument or a string in place
// of a node raises a failure. The 11 that ends the cycle row is two child counts of 1 joined as
// text. In the removal row, b is taken out and put before a, then c replaces a: insertBefore
// returns the node put in, replaceChild the node taken out. A shallow clone keeps attributes but
// no children, a clone has no parent, and a document is not cloned.
INSTANTIATE_TEST_SUITE_P(Edits, DomScripts, ::testing::Values(
    // Moving a node unlinks it from its old parent.
    DomCase{"var d = p.parseFromString('<r><a/><b/></r>'), r = d.documentElement;\n"
            "r.firstChild.appendChild(r.lastChild).nodeName + '|' + r.childNodes.length + '|' + r.firstChild.firstChild.nodeName",
            0, "b|1|b\n"},
    // Cycles and nodes of another document are refused; the tree stays as it was.
    DomCase{"var d = p.parseFromString('<r><a><b/></a></r>'), r = d.documentElement, a = r.firstChild, b = a.firstChild;\n"
            "a.appendChild(r) + '|' + a.appendChild(a) + '|' + b.insertBefore(r, b) + '|' + a.replaceChild(r, b) + '|' + r.childNodes.length + a.childNodes.length",
            0, "null|null|null|null|11\n"},
    DomCase{"var d = p.parseFromString('<r/>'), e = p.parseFromString('<s><t/></s>');\n"
            "d.documentElement.appendChild(e.documentElement.firstChild) + '|' + e.documentElement.childNodes.length",
            0, "null|1\n"},
    DomCase{"var d = p.parseFromString('<r/>'); d.documentElement.appendChild(d) + '|' + d.appendChild(d.createAttribute('k'))",
            0, "null|null\n"},
    DomCase{"var d = p.parseFromString('<r><a/><b/></r>'), r = d.documentElement, x = r.removeChild(r.lastChild);\n"
            "x.nodeName + '|' + x.parentNode + '|' + r.insertBefore(x, r.firstChild).nodeName + '|' +"
            " r.replaceChild(d.createElement('c'), r.lastChild).nodeName + '|' + r.lastChild.nodeName",
            0, "b|null|b|a|c\n"},
    DomCase{"var d = p.parseFromString('<r><a k=\"1\"><b/></a></r>'), a = d.documentElement.firstChild;\n"
            "var c = a.cloneNode(false), e = a.cloneNode(true);\n"
            "c.hasAttributes() + '|' + c.hasChildNodes() + '|' + e.firstChild.nodeName + '|' + e.parentNode + '|' + (e === a) + '|' + d.cloneNode(true)",
            0, "true|false|b|null|false|null\n"},
    DomCase{"var r = p.parseFromString('<r/>').documentElement; r.hasAttributes(1)", 1,
            "t.js(2): NativeError 0x85000030 2\n"},
    DomCase{"var d = p.parseFromString('<r/>'); d.documentElement.appendChild('x')", 1,
            "t.js(2): NativeError 0x85000001 2\n"}));

// In source, %20 comes out as a space while %00 stays as written. nodeName is the name without its
// prefix, and looking up the empty prefix gives an empty string even though urn:d is declared as
// the default namespace. That default namespace is also why nodePath writes the root as * instead
// of r. Writing nodeValue on an element changes nothing: its text child still holds t.
INSTANTIATE_TEST_SUITE_P(NamesAndSource, DomScripts, ::testing::Values(
    DomCase{"var d = p.parseFromString('<r a=\"x%20y%00\"/>'); d.documentElement.source", 0, "<r a=\"x y%00\"/>\n"},
    DomCase{"var d = p.parseFromString('<r><a>1</a><b>2</b></r>'); d.documentElement.sourceContent", 0,
            "<a>1</a><b>2</b>\n"},
    DomCase{"var d = p.parseFromString('<r xmlns:q=\"urn:q\" xmlns=\"urn:d\"><q:a/></r>'), a = d.documentElement.firstChild;\n"
            "[a.nodeName, a.prefix, a.namespaceURI, a.lookupNamespaceURI('q'), a.lookupPrefix('urn:q'),"
            " '(' + a.lookupNamespaceURI('') + ')', a.nodePath, d.namespaceURI + '.'].join('|')",
            0, "a|q|urn:q|urn:q|q|()|/*/q:a|.\n"},
    DomCase{"var d = p.parseFromString('<r>t</r>'), r = d.documentElement;\n"
            "r.nodeValue = 'z'; '[' + r.nodeValue + ']' + r.firstChild.nodeValue + '|' + r.firstChild.nodeName", 0,
            "[]t|#text\n"}));

// getElementById takes a glob pattern and returns the first match in document order, ignoring the
// case of the attribute name: a* finds ab, and c is found through ID on the second element. An
// empty name makes createElement return null, whereas an empty string is valid content for a text
// node and null is a failure.
INSTANTIATE_TEST_SUITE_P(Documents, DomScripts, ::testing::Values(
    DomCase{"var d = p.parseFromString('<r><a id=\"ab\"/><b ID=\"c\"/><c id=\"x\" Id=\"c\"/></r>');\n"
            "d.getElementById('a*').nodeName + '|' + d.getElementById('c').nodeName + '|' + d.getElementById('zz')",
            0, "a|b|null\n"},
    DomCase{"var d = p.parseFromString('<r/>'), a = d.createAttribute('k');\n"
            "d.createElement('') + '|' + a.nodeName + '|' + a.parentNode + '|[' + d.createTextNode('').nodeValue + ']|' +"
            " d.createComment('c').nodeName + '|' + d.createCDATASection('x').nodeName + '|' + d.createDocumentFragment().nodeName",
            0, "null|k|null|[]|#Comment|#cdata-section|#document fragment\n"},
    DomCase{"var d = p.parseFromString('<!DOCTYPE r [<!ENTITY e \"x\">]><r/>'); d.doctype.nodeName + '|' + p.parseFromString('<r/>').doctype",
            0, "r|null\n"},
    DomCase{"p.parseFromString('<r/>').createDocumentFragment(1)", 1, "t.js(2): NativeError 0x85000030 2\n"},
    DomCase{"p.parseFromString('<r/>').createTextNode(null)", 1, "t.js(2): NativeError 0x85000111 2\n"}));

// Since the map is a snapshot, removeNamedItem shortens m to 1 while the element keeps both
// attributes. getAttribute gives an empty string for a missing name, so only hasAttribute tells
// missing from empty. Several rows join arrays, where null prints as nothing: the bars in
// []|||true enclose two refused nodes. removeAttributeNode also takes out a child that is no
// attribute, here the text t. A null namespace is accepted, a null name is not, and setAttribute
// with a null value returns null.
INSTANTIATE_TEST_SUITE_P(ElementsAndAttributes, DomScripts, ::testing::Values(
    // The attributes map is in name order, a snapshot of its own on every read.
    DomCase{"var d = p.parseFromString('<r b=\"1\" a=\"2\"/>'), r = d.documentElement, m = r.attributes;\n"
            "m.get_item(0).name + '|' + m.length + '|' + m.get_item(2) + '|' + m.get_item(-1) + '|' + m.getNamedItem('A') + '|' +"
            " m.removeNamedItem('a').name + '|' + m.length + '|' + r.attributes.length + '|' + (r.attributes === r.attributes) + '|' + r.tagName",
            0, "a|2|null|null|null|a|1|2|false|r\n"},
    DomCase{"var d = p.parseFromString('<r k=\"v\"/>'), r = d.documentElement;\n"
            "[typeof r.getAttribute('zz'), '(' + r.getAttribute('zz') + ')', r.hasAttribute('k'), r.hasAttribute('zz'),"
            " r.getAttributeNode('zz'), r.getAttributeNode('k').ownerElement === r].join('|')",
            0, "string|()|true|false||true\n"},
    // A removed attribute stays alive without owner.
    DomCase{"var d = p.parseFromString('<r a=\"1\" b=\"2\"/>'), r = d.documentElement, a = r.getAttributeNode('b');\n"
            "r.removeAttribute('b'); r.removeAttribute('zz'); a.name + '|' + a.value + '|' + a.ownerElement + '|' + r.hasAttribute('b') + '|' + r.attributes.length",
            0, "b|2|null|false|1\n"},
    DomCase{"var d = p.parseFromString('<r a=\"1\"/>'), r = d.documentElement;\n"
            "r.setAttribute('a', 'x<y'); r.setAttribute('n', ''); r.setAttribute('', 'v'); r.getAttributeNode('a').value = 'z&';\n"
            "r.getAttribute('a') + '|' + r.hasAttribute('n') + '|' + r.attributes.length + '|' + r.source",
            0, "z&|true|2|<r a=\"z&\" n=\"\"/>\n"},
    // A created attribute has an empty value without text node; writing its value gives it one.
    DomCase{"var d = p.parseFromString('<r/>'), r = d.documentElement, a = d.createAttribute('k'), b = d.createAttribute('m');\n"
            "a.value = 'v&'; b.nodeValue = 'w'; r.setAttributeNode(a); r.setAttributeNode(b);\n"
            "r.getAttribute('k') + '|' + r.getAttribute('m') + '|' + a.value + '|' + a.childNodes.length + '|' + r.source",
            0, "v&|w|v&|1|<r k=\"v&\" m=\"w\"/>\n"},
    // Namespaces: declared in scope, else a plain attribute; an empty namespace is no namespace.
    DomCase{"var d = p.parseFromString('<r xmlns:q=\"urn:q\" q:k=\"1\" k=\"2\"/>'), r = d.documentElement;\n"
            "r.setAttributeNS('urn:q', 'm', '3'); r.setAttributeNS('urn:none', 'n', '4');\n"
            "[r.getAttributeNS('urn:q', 'k'), r.getAttributeNS('', 'k'), r.getAttributeNS('urn:q', 'm'), r.getAttributeNodeNS('urn:q', 'm').prefix,"
            " r.getAttribute('n'), r.hasAttributeNS('urn:q', 'n'), r.hasAttributeNS('', 'n'), r.getAttributeNodeNS('urn:x', 'k')].join('|')",
            0, "1|2|3|q|4|false|true|\n"},
    DomCase{"var d = p.parseFromString('<r xmlns:q=\"urn:q\" q:k=\"1\" k=\"2\"/>'), r = d.documentElement;\n"
            "r.removeAttributeNS('urn:q', 'k'); r.getAttribute('k') + '|' + r.attributes.length + '|' + r.hasAttributeNS('urn:q', 'k')",
            0, "2|1|false\n"},
    // setAttributeNode moves an attribute in and frees the one of the same name it replaces;
    // nodes that are no attributes, or belong to another document, are refused.
    DomCase{"var d = p.parseFromString('<r a=\"1\" b=\"2\"><s c=\"3\"/></r>'), r = d.documentElement, s = r.firstChild;\n"
            "var old = r.getAttributeNode('b'), c = s.getAttributeNode('c'), e = p.parseFromString('<x y=\"1\"/>');\n"
            "var nb = d.createAttribute('b'); r.setAttributeNode(nb);\n"
            "[r.setAttributeNode(c).name, s.hasAttributes(), c.ownerElement === r, r.attributes.length, '[' + old.name + ']',"
            " r.setAttributeNode(d.createTextNode('t')), r.setAttributeNode(e.documentElement.getAttributeNode('y')),"
            " r.setAttributeNode(c) === c, r.childNodes.length].join('|')",
            0, "c|false|true|3|[]|||true|1\n"},
    DomCase{"var d = p.parseFromString('<r a=\"1\">t</r>'), r = d.documentElement, t = r.firstChild;\n"
            "r.removeAttributeNode(t) === t && r.childNodes.length == 0 && r.removeAttributeNode(r.getAttributeNode('a')).ownerElement == null",
            0, "true\n"},
    // HTML documents: names are compared in lower case, values as they are.
    DomCase{"var d = p.parseFromString('<html><body><p class=\"X\">t</p></body></html>', 'text/html'), e = d.getElementsByTagName('P').get_item(0);\n"
            "e.setAttribute('DATA-K', 'V'); [e.getAttribute('CLASS'), e.hasAttribute('Class'), e.getAttribute('data-k'), e.attributes.get_item(0).name].join('|')",
            0, "X|true|V|class\n"},
    DomCase{"var r = p.parseFromString('<r/>').documentElement; r.getAttribute()", 1, "t.js(2): NativeError 0x85000111 2\n"},
    DomCase{"var d = p.parseFromString('<r/>'); d.documentElement.getAttributeNS('ns', null)", 1, "t.js(2): NativeError 0x85000111 2\n"},
    DomCase{"var d = p.parseFromString('<r/>'); d.documentElement.getAttributeNS(null, 'k') + '|' + d.documentElement.setAttribute('k', null)",
            0, "|null\n"},
    DomCase{"var d = p.parseFromString('<r/>'); d.documentElement.setAttribute('a', 'b', 'c')", 1, "t.js(2): NativeError 0x85000030 2\n"},
    DomCase{"var d = p.parseFromString('<r/>'); d.documentElement.setAttributeNode('a')", 1, "t.js(2): NativeError 0x85000001 2\n"}));

// In a glob * also matches nothing, so *c finds ac, while ? needs one character and finds only
// abc. A tag search on an element includes the element itself. The value search ignores comment
// text, and an invalid expression finds nothing. A plain path on the document matches at any
// depth, on an element only its children; with no match the document gives an empty list, the
// element null. findChildElement counts from 0: index 2 is n=3 when descending (1, 2, 3), but n=4
// among the children (1, 3, 4). A start that is no node means the root.
INSTANTIATE_TEST_SUITE_P(Search, DomScripts, ::testing::Values(
    DomCase{"var d = p.parseFromString('<r><abc/><ac/><xc/></r>');\n"
            "d.getElementsByTagName('*c').length + '|' + d.getElementsByTagName('a?c').length + '|' + d.getElementsByTagName('*').get_item(0).nodeName"
            " + '|' + d.getElementsByTagName('AC').length + '|' + d.documentElement.getElementsByTagName('*').get_item(0).nodeName",
            0, "3|1|r|0|r\n"},
    // An element search stays below the element; by id the element itself is not tested.
    DomCase{"var d = p.parseFromString('<r id=\"x\"><a id=\"y\"><b id=\"x\"/></a><c id=\"y\"/></r>'), a = d.documentElement.firstChild;\n"
            "a.getElementsByTagName('*').length + '|' + a.getElementById('y') + '|' + a.getElementById('x').nodeName + '|' + d.documentElement.getElementById('x').nodeName",
            0, "2|null|b|b\n"},
    // The namespace pattern matches the prefix, not the URI.
    DomCase{"var d = p.parseFromString('<r xmlns:q=\"urn:q\"><q:a/><a/><q:b/></r>');\n"
            "d.getElementsByTagNameNS('', 'a').length + '|' + d.getElementsByTagNameNS('q', '*').length + '|' + d.getElementsByTagNameNS('urn:q', 'a').length"
            " + '|' + d.getElementsByTagNameNS('*', 'a').length",
            0, "1|2|0|2\n"},
    // Attribute values are trimmed before the glob compare.
    DomCase{"var d = p.parseFromString('<r xmlns:q=\"urn:q\"><i k=\" v1 \"/><i k=\"w\"/><q:i k=\"v2\"/><i/></r>');\n"
            "d.getElementsByTagAttribute('*i', 'k', 'v*').length + '|' + d.getElementsByTagAttributeNS('q', 'i', 'k', '*').length + '|'"
            " + d.getElementsByTagAttribute('i', 'zz', '*').length + '|' + d.documentElement.getElementsByTagAttribute('i', 'k', 'w').length",
            0, "2|1|0|1\n"},
    DomCase{"var d = p.parseFromString('<r><v> Hello </v><v>bye</v><v><![CDATA[HELLO]]></v><v><!--hello--></v><w>hello</w></r>');\n"
            "[d.getElementsByMatchedTagValue('v', '^hello$', 'i').length, d.getElementsByMatchedTagValue('v', '^hello$').length,"
            " d.getElementsByMatchedTagValue('v', '(').length, d.getElementsByMatchedTagValue('*', 'b.e').get_item(0).textContent,"
            " d.documentElement.getElementsByMatchedTagValue('v', 'ELL', undefined).length, d.getElementsByMatchedTagValue('v', 'ELL', null).length].join('|')",
            0, "2|0|0|bye|2|1\n"},
    DomCase{"var d = p.parseFromString('<r><v>a\\nb</v></r>');\n"
            "d.getElementsByMatchedTagValue('v', '^b$').length + '|' + d.getElementsByMatchedTagValue('v', '^b$', 'm').length",
            0, "0|1\n"},
    DomCase{"var d = p.parseFromString('<r><a/><b><a/></b></r>'), b = d.documentElement.lastChild;\n"
            "[d.getElementsByPath('a').length, b.getElementsByPath('a').length, b.getElementsByPath('zz'), d.getElementsByPath('/r/b/a').length,"
            " d.getElementsByPath('zz').length, d.getElementsByPath('[[').length, d.getElementsByPath('//@*').length].join('|')",
            0, "2|1||1|0|0|0\n"},
    DomCase{"var d = p.parseFromString('<r k=\"1\">t<!--c--></r>'), f = d.getElementsByPath('/r/@k | /r/text() | /r/comment()');\n"
            "f.length + '|' + f.get_item(0).nodeName + '|' + f.get_item(1).nodeName + '|' + f.get_item(2).nodeName + '|' + d.getElementsByPath('/').get_item(0).nodeName",
            0, "3|k|#text|#Comment|#document\n"},
    // HTML paths are lower-cased outside quotes.
    DomCase{"var d = p.parseFromString('<html><body><div class=\"Big\">t</div><div class=\"big\">u</div></body></html>', 'text/html');\n"
            "d.getElementsByPath('//DIV[@CLASS=\"Big\"]').length + '|' + d.getElementsByPath(\"BODY/DIV[@Class='big']\").get_item(0).textContent",
            0, "1|u\n"},
    DomCase{"var d = p.parseFromString('<r><i n=\"1\"><i n=\"2\"/></i><i n=\"3\"/><i n=\"4\"/></r>'), r = d.documentElement;\n"
            "[d.findChildElement(null, 'i', 2, true).getAttribute('n'), d.findChildElement(null, 'i', 2).getAttribute('n'),"
            " d.findChildElement(r.firstChild, 'i').getAttribute('n'), d.findChildElement(r, 'x'), d.findChildElement('no node', 'i', null, null).getAttribute('n')].join('|')",
            0, "3|4|2||1\n"},
    DomCase{"var d = p.parseFromString('<r><a><b><c/></b></a><x/><y/></r>'), c = d.getElementsByTagName('c').get_item(0), r = d.documentElement;\n"
            "[d.findParentElement(c, '*').nodeName, d.findParentElement(c, '*', 1).nodeName, d.findParentElement(c, '*', 3),"
            " d.findNextElement(r.firstChild, 'y').nodeName, d.findPrevElement(r.lastChild, '*', 1).nodeName, d.findParentElement(5, '*')].join('|')",
            0, "b|a||y|a|\n"},
    DomCase{"p.parseFromString('<r/>').findParentElement(null)", 1, "t.js(2): NativeError 0x85000111 2\n"},
    DomCase{"p.parseFromString('<r/>').findChildElement(null, 'a', 0, true, 1)", 1, "t.js(2): NativeError 0x85000030 2\n"},
    DomCase{"p.parseFromString('<r/>').getElementsByTagAttributeNS('', null, 'k', 'v')", 1, "t.js(2): NativeError 0x85000111 2\n"}));

// A count past the end is cut to the end, and a start at or past it changes nothing: insertData(3,
// 'z') on abc is ignored, as is inserting into empty text, so appendData is the way to add there.
// In the accented row a is byte 0, the accented letter bytes 1 and 2, and b byte 3, so offset 2 is
// refused. splitText accepts 0 up to length - 1; the first part stays in place, and the returned
// node has the same kind but no parent, so a script must insert it itself. Comments have no
// splitText.
INSTANTIATE_TEST_SUITE_P(CharacterData, DomScripts, ::testing::Values(
    DomCase{"var d = p.parseFromString('<r/>'), t = d.createTextNode('abc'); t.deleteData(1, 100); var u = d.createTextNode('abc'); u.deleteData(0, 0);\n"
            "t.data + '|' + u.data + '|' + d.createTextNode('\\u00e9').length",
            0, "a|abc|2\n"},
    DomCase{"var d = p.parseFromString('<r/>'), t = d.createTextNode('abc'), e = d.createTextNode('');\n"
            "t.insertData(3, 'z'); e.insertData(0, 'z'); t.insertData(0, '>'); t.appendData(''); t.appendData('<');\n"
            "[t.data, '(' + e.data + ')', t.substringData(1, 0), t.substringData(-1, 2), t.substringData(1, 2), t.substringData(3, 9)].join('|')",
            0, ">abc<|()|||ab|c<\n"},
    DomCase{"var d = p.parseFromString('<r/>'), t = d.createTextNode('abcd'); t.replaceData(1, 2, 'XYZ'); var r = t.data;\n"
            "t.replaceData(4, 100, ''); t.replaceData(9, 1, 'n'); r + '|' + t.data + '|' + t.length",
            0, "aXYZd|aXYZ|4\n"},
    // Offsets are bytes; a start or end inside a character is refused.
    DomCase{"var d = p.parseFromString('<r/>'), t = d.createTextNode('a\\u00e9b');\n"
            "t.deleteData(2, 1); t.insertData(2, 'x'); t.replaceData(1, 1, 'y');\n"
            "[t.data, t.substringData(1, 2), '(' + t.substringData(1, 1) + ')', t.splitText(2), t.data].join('|')",
            0, "a\u00e9b|\u00e9|()||a\u00e9b\n"},
    DomCase{"var d = p.parseFromString('<r>ab<![CDATA[cd]]></r>'), r = d.documentElement, t = r.firstChild;\n"
            "var n = t.splitText(1), c = r.lastChild.splitText(1);\n"
            "[t.data, n.data, n.parentNode, t.nextSibling === r.lastChild, c.nodeName, c.data, r.lastChild.data, t.splitText(1)].join('|')",
            0, "a|b||true|#cdata-section|d|c|\n"},
    DomCase{"var d = p.parseFromString('<r/>'), t = d.createTextNode('abc'), n = t.splitText(0);\n"
            "'(' + t.data + ')' + n.data + '|' + n.parentNode + '|' + t.splitText(3) + '|' + t.splitText(-1)",
            0, "()abc|null|null|null\n"},
    DomCase{"var d = p.parseFromString('<r><!--ab--></r>'), c = d.documentElement.firstChild; c.appendData('c'); c.data = c.data + 'd';\n"
            "c.replaceData(0, 1, 'X'); c.data + '|' + c.length + '|' + d.documentElement.sourceContent",
            0, "Xbcd|4|<!--Xbcd-->\n"},
    DomCase{"var d = p.parseFromString('<r/>'); d.createComment('ab').splitText(1)", 1,
            "t.js(2): TypeError 0x85000102 2\n"},
    DomCase{"var d = p.parseFromString('<r/>'); d.createTextNode('ab').deleteData(1)", 1,
            "t.js(2): NativeError 0x85000111 2\n"},
    DomCase{"var d = p.parseFromString('<r/>'); d.createTextNode('ab').replaceData(0, 1, null) + '|' + d.createTextNode('ab').splitText(1, 2)", 1,
            "t.js(2): NativeError 0x85000030 2\n"}));

// The nodeType is libxml2's own number for a DTD node, 14, not the 10 of the DOM standard.
// entities is null even when the document declares one, and systemId is an empty string when there
// is none. In the last row the element count is 3, for r, b and c; the a inside the entity is left
// out.
INSTANTIATE_TEST_SUITE_P(DocumentTypes, DomScripts, ::testing::Values(
    DomCase{"var d = p.parseFromString('<!DOCTYPE r [<!ENTITY e \"x\">]><r/>'), t = d.doctype;\n"
            "t.name + '|' + t.entities + '|(' + t.systemId + ')|' + t.nodeType",
            0, "r|null|()|14\n"},
    DomCase{"var d = p.parseFromString('<!DOCTYPE r SYSTEM \"urn:none\"><r/>'); d.doctype.name + '|' + d.doctype.systemId",
            0, "r|urn:none\n"},
    // Entity content belongs to its declaration: no search walks into it.
    DomCase{"var d = p.parseFromString('<!DOCTYPE r [<!ENTITY e \"<a id=\\'q\\'>x</a>\">]><r><b/>&e;<c/></r>');\n"
            "d.getElementById('q') + '|' + d.getElementsByTagName('*').length + '|' + d.findChildElement(null, 'a', 0, true)",
            0, "null|3|null\n"}));

}  // namespace

namespace {

// Parses on several threads at once: each handler sees exactly the messages of its own parses.
TEST(DomScriptThreads, EachParseReceivesItsOwnMessages)
{
    // The same faulty text gives the same number of messages each time, say k, so 30 parses leave
    // 30 * k in one and the single parse after the reset leaves k in n. A message lost to another
    // thread, or received from one, would upset that ratio, and n > 0 rules out a match of zeros.
    // The test bypasses the fixture, so the script carries the closing handler line itself.
    const std::string script =
        "var p = new DOMParser(), n = 0;\n"
        "p.onParseError = function (s, e) { if (s === p) n++ };\n"
        "for (var i = 0; i < 30; i++) p.parseFromString('<r><a></r>');\n"
        "var one = n; n = 0; p.parseFromString('<r><a></r>'); one == 30 * n && n > 0;\n"
        "var p = p.onParseError = function () {};";
    std::vector<std::thread> threads;
    // Sized before the threads start, since each thread writes through a reference to its own
    // element and growing the vector meanwhile would move the elements away.
    std::vector<Zu_HostRun> runs(4);
    // The index is captured by value because the loop changes it while the threads run; script and
    // runs are captured by reference and must outlive the threads.
    for (size_t i = 0; i < runs.size(); ++i)
        threads.emplace_back([&, i] { runs[i] = ZuHostRunScript("t.js", script); });
    // Joining makes the results complete before they are read. A std::thread destroyed while still
    // joinable would end the whole program.
    for (std::thread& t : threads)
        t.join();
    // Checked on the main thread after the joins, with the error text shown for a run that failed
    // instead of printing true.
    for (const Zu_HostRun& run : runs)
        EXPECT_EQ("true\n", run.out) << run.err;
}

}  // namespace
