// Scripts that parse, walk and edit XML through the sample host's "DOMParser".
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tools/Zu_ScriptHost.h"

namespace {

struct DomCase {
    const char* source;   // run after "var p = new DOMParser();"
    int exitCode;         // 0 result, 1 uncaught failure
    const char* printed;  // standard output for a result, the failure line otherwise
};

class DomScripts : public ::testing::TestWithParam<DomCase> {};

TEST_P(DomScripts, PrintWhatMkscriptPrints)
{
    const DomCase& c = GetParam();
    // The last line lets the parser go: a handler that ran keeps its arguments, the parser among
    // them, so a parser held by its own handler is freed only when the handler is replaced.
    Zu_HostRun run = ZuHostRunScript("t.js", std::string("var p = new DOMParser();\n") + c.source +
                                                 "\nvar p = p.onParseError = function () {};");
    EXPECT_EQ(c.exitCode, run.exitCode) << c.source << "\n" << run.out << run.err;
    EXPECT_EQ(c.printed, c.exitCode == 0 ? run.out : run.err) << c.source;
}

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

}  // namespace

namespace {

// Parses on several threads at once: each handler sees exactly the messages of its own parses.
TEST(DomScriptThreads, EachParseReceivesItsOwnMessages)
{
    const std::string script =
        "var p = new DOMParser(), n = 0;\n"
        "p.onParseError = function (s, e) { if (s === p) n++ };\n"
        "for (var i = 0; i < 30; i++) p.parseFromString('<r><a></r>');\n"
        "var one = n; n = 0; p.parseFromString('<r><a></r>'); one == 30 * n && n > 0;\n"
        "var p = p.onParseError = function () {};";
    std::vector<std::thread> threads;
    std::vector<Zu_HostRun> runs(4);
    for (size_t i = 0; i < runs.size(); ++i)
        threads.emplace_back([&, i] { runs[i] = ZuHostRunScript("t.js", script); });
    for (std::thread& t : threads)
        t.join();
    for (const Zu_HostRun& run : runs)
        EXPECT_EQ("true\n", run.out) << run.err;
}

}  // namespace
