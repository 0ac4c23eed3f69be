// Tests of the symbol tree: the declaration scanner, pruning, and the names accessible at a place,
// from the tree's scopes and resolved against a host object.
#include <gtest/gtest.h>

#include <string>

#include "ScriptLib/run/Zu_ScriptModule.h"
#include "ScriptLib/run/Zu_ScriptVariableNode.h"
#include "tests/ScriptLib/run/Zu_ScriptHostTestUtil.h"

namespace {

// "name(kind,type)[children]" for each child, separated by blanks.
std::string Dump(const Zu_ScriptVariableNode* node)
{
    // Walks the tree depth first. The kind is printed as its number, the type follows only when it
    // is set, and a node without children gets no brackets. A row such as "f(3,Date)[x(6,Number)
    // y(2)]" thus pins names, kinds, types, order and nesting in one comparison.
    std::string out;
    for (int32_t i = 0, n = node->m_children.GetCount(); i < n; ++i) {
        const Zu_ScriptVariableNode* child = node->m_children.GetAt(i);
        if (i > 0)
            out += ' ';
        out += static_cast<const char*>(child->m_strName);
        out += '(' + std::to_string(child->m_nKind);
        if (!child->m_strTypeName.IsEmpty())
            out += std::string(",") + static_cast<const char*>(child->m_strTypeName);
        out += ')';
        if (child->m_children.GetCount() > 0)
            out += '[' + Dump(child) + ']';
    }
    return out;
}

// Keeps the order of the list, so the expected strings also check which scope comes first and how
// names are ordered within it.
std::string Names(const Zu_ScriptVariableNodeArray& list)
{
    std::string out;
    for (int32_t i = 0, n = list.GetCount(); i < n; ++i) {
        if (i > 0)
            out += ' ';
        out += static_cast<const char*>(list.GetAt(i)->m_strName);
    }
    return out;
}

// A root owned by the test (count 1).
struct Root {
    Root() : node(new Zu_ScriptVariableNode()) { node->AddRef(); }
    ~Root() { node->Release(); }
    Zu_ScriptVariableNode* node;
};

// Adds the declarations of one script to the tree under root. Calls on the same root accumulate,
// which the tests with s.js and t.js rely on. The module is released on return, while the tests go
// on reading the tree.
int32_t Scan(Zu_ScriptVariableNode* root, const char* url, const std::string& source)
{
    Zu_ScriptModule* module = new Zu_ScriptModule();
    module->AddRef();
    module->SetScriptInfo(Zu_XString(url), Zu_XString(source.c_str()), 0);
    const int32_t st = module->ParseScriptVariables(root);
    const int32_t ops = module->GetOpList().GetCount();
    module->Release();
    // A scan that reports success but leaves operations behind becomes -2, which differs from the
    // -1 given for a null root. A failing status passes through unchanged.
    return st == 0 && ops != 0 ? -2 : st;  // the scan compiles nothing
}

const char kObjectRows[] =
    "isPrototypeOf hasOwnProperty propertyIsEnumerable toLocaleString toString valueOf";
// Several tests work with offsets in this text: a stands at 4, the name f at 35 and y at 58.
const char kSample[] = "var a:String, b = foo(1); function f(x:Number):Date { let y; }";

}  // namespace

TEST(ScriptVariableNode, TheScannerRecordsDeclarations)
{
    struct Case {
        const char* source;
        const char* tree;
    };
    // The type comes from the annotation or else from the leading name of the initialiser: foo(1)
    // gives foo and a.b gives a, while a number or new Date() gives none. Unnamed blocks show up
    // as "(5)". The implements name, the const and the variable in the for header add no node, and
    // these rows pin that.
    const Case cases[] = {
        {kSample, "a(1,String) b(1,foo) f(3,Date)[x(6,Number) y(2)]"},
        {"function get v() {}", "v(9)"},
        {"function set v(x) {}", "v(10)[x(6)]"},
        {"class C extends B implements I { var m; }", "C(4)[B(7) m(1)]"},
        // Initialisers of other forms do not hide the declarators after them.
        {"var n:int = 3, m = new Date(), o = a.b;", "n(1,int) m(1) o(1,a)"},
        {"var p = 1\nfunction h() {}", "p(1) h(3)"},
        {"{ var q; } const k = 1; let r = [1, 2]", "(5)[q(1)] r(2)"},
        {"for (var i = 0; i < 3; i++) { i; }", "(5)"},
        // A regular expression holding a ")" inside the skipped group, and one after an operator.
        {"f(/\\)/, 1 + /[)]/.x); var z;", "z(1)"},
        {"g(a / b); var w;", "w(1)"},
        {"function (x) {} var after;", "(5) after(1)"},  // no name: the body is a plain block
        {"var s; 'unterminated", "s(1)"},
        {"var t; } var u;", "t(1)"},  // a stray "}" ends the scan as it ends a level
        {"", ""},
    };
    // A fresh root for each row, since a scan appends to what the root already holds.
    for (const Case& c : cases) {
        Root root;
        ASSERT_EQ(0, Scan(root.node, "s.js", c.source)) << c.source;
        EXPECT_EQ(c.tree, Dump(root.node)) << c.source;
        // The URL is set on the root even when the text declares nothing, as in the last row.
        EXPECT_STREQ("s.js", root.node->m_strURL) << c.source;
    }
    EXPECT_EQ(-1, Zu_ScriptModule().ParseScriptVariables(nullptr));
}

TEST(ScriptVariableNode, NodesKnowTheirPlaceParentAndScript)
{
    Root root;
    ASSERT_EQ(0, Scan(root.node, "s.js", kSample));
    const Zu_ScriptVariableNode* a = root.node->m_children.GetAt(0);
    const Zu_ScriptVariableNode* f = root.node->m_children.GetAt(2);
    const Zu_ScriptVariableNode* y = f->m_children.GetAt(1);
    EXPECT_EQ(4, a->m_nPosition);
    // The position is that of the name, 35, and not that of the keyword function at 26.
    EXPECT_EQ(std::string(kSample).find("f("), size_t(f->m_nPosition));
    EXPECT_EQ(std::string(kSample).find("y;"), size_t(y->m_nPosition));
    EXPECT_EQ(root.node, a->m_pParent);
    EXPECT_EQ(f, y->m_pParent);
    // Asked from f, which is not a root itself, so the parent link has to be followed.
    EXPECT_EQ(root.node, y->m_pParent->GetRootNode());
    EXPECT_STREQ("s.js", y->m_strURL);

    Root block;
    ASSERT_EQ(0, Scan(block.node, "b.js", "x; { var q; }"));
    EXPECT_EQ(4, block.node->m_children.GetAt(0)->m_nPosition);  // just after the "{"
}

TEST(ScriptVariableNode, DeeplyNestedTextIsScannedWithoutExhaustingTheStack)
{
    Root root;
    // The scan and the release of the tree by Root both have to cope with this nesting. top is
    // declared after 200000 closing braces, so it ends up as the root's last child only if every
    // level was left again.
    const std::string source = std::string(200000, '{') + "var deep;" + std::string(200000, '}') + "var top;";
    ASSERT_EQ(0, Scan(root.node, "d.js", source));
    EXPECT_EQ("top", std::string(root.node->m_children.GetAt(root.node->m_children.GetCount() - 1)->m_strName));
}

TEST(ScriptVariableNode, TheScopesAtTheCursorListInnermostFirst)
{
    Root root;
    ASSERT_EQ(0, Scan(root.node, "s.js", kSample));
    // The second script goes into the same root, so other follows f among the root's children.
    ASSERT_EQ(0, Scan(root.node, "t.js", "var other;"));
    const int afterY = int(std::string(kSample).find("y;")) + 1;
    struct Case {
        const char* url;
        int position;
        const char* names;
    };
    // Within a scope the latest declaration comes first: f's scope gives y, then x, and the root's
    // scope gives other, f, b, a. A script with no node in the tree gives an empty list and not
    // the root's names.
    const Case cases[] = {
        {"s.js", afterY, "y x other f b a"},  // the root holds every script's names
        {"s.js", 0, "other f b a"},           // before the first node: the root's scope
        {"s.js", 1000, "y x other f b a"},    // past the end: still inside f's last child
        {"t.js", 0, "other f b a"},
        {"none.js", afterY, ""},
    };
    for (const Case& c : cases) {
        // A null object with an empty text asks for the scopes and not for members.
        EXPECT_EQ(c.names, Names(root.node->GetAccessibleList(nullptr, Zu_XString(""), Zu_XString(c.url),
                                                              c.position)))
            << c.url << " " << c.position;
    }
    // Only the root answers; a dotted text needs an object.
    Zu_ScriptVariableNode* f = root.node->m_children.GetAt(2);
    EXPECT_TRUE(f->GetAccessibleList(nullptr, Zu_XString(""), Zu_XString("s.js"), afterY).IsNull());
    EXPECT_TRUE(root.node->GetAccessibleList(nullptr, Zu_XString("a"), Zu_XString("s.js"), afterY).IsNull());
}

TEST(ScriptVariableNode, PruningByScriptAndByName)
{
    Root root;
    ASSERT_EQ(0, Scan(root.node, "s.js", "var a; var b;"));
    ASSERT_EQ(0, Scan(root.node, "t.js", "var a; var c;"));
    // s.js is scanned again without its old nodes being dropped, so the root now holds a, b, a, c,
    // d.
    ASSERT_EQ(0, Scan(root.node, "s.js", "var d;"));
    // Only the first match goes: the a of s.js is removed and the a of t.js stays.
    root.node->DeleteByName(Zu_XString("a"));
    EXPECT_EQ("b(1) a(1) c(1) d(1)", Dump(root.node));
    // b and d are not neighbours, so the removal has to go on past the nodes of t.js.
    root.node->DeleteByURL(Zu_XString("s.js"));
    EXPECT_EQ("a(1) c(1)", Dump(root.node));
    root.node->DeleteByName(Zu_XString("missing"));
    EXPECT_EQ("a(1) c(1)", Dump(root.node));
    root.node->Clear();
    EXPECT_EQ("", Dump(root.node));
    EXPECT_TRUE(root.node->m_strURL.IsEmpty());
}

TEST(ScriptVariableNode, DottedTextsListTheMembersOfWhatTheyNameOnTheObject)
{
    ScriptHost host(Hooks::Recording);
    Zu_Variant result;
    ASSERT_EQ(0, host.ctx.LoadScript(Zu_XString("host.js"),
                                     Zu_XString("class P { var q; protected var r; function m() {} }\n"
                                                "var p = new P();\n"
                                                "var o = {k: 1, inner: {deep: 2}};\n"),
                                     0));
    Zu_ScriptModule* module = host.ctx.GetScriptModule();
    // The order matters: the class has to exist before the main script runs new P(), and that run
    // has to finish before p and o have values to resolve.
    ASSERT_EQ(0, module->RegisterLocalVariables(&host.ctx));
    ASSERT_EQ(0, module->ExecuteClassScript(&host.ctx));
    ASSERT_EQ(0, module->ExecuteScript(&host.ctx, &host.ctx, nullptr, nullptr, 0, result));
    Root root;
    // This text is scanned but not run. Its t is known only by the declared type P, while p and o
    // are found only on the host.
    const char editing[] = "var t:P; var u; function g(v:String) { v; }";
    ASSERT_EQ(0, Scan(root.node, "e.js", editing));
    // Offset 39, the v in the body of g. The parameter is in scope there, unlike at position 0,
    // which lies before the first node.
    const int inG = int(std::string(editing).find("v;"));
    struct Case {
        const char* text;
        int position;
        const char* names;
    };
    const Case cases[] = {
        {"t", 0, "q r m"},             // declared type: the class's members
        {"p", 0, "q r m"},             // no type: the value on the object
        {"o", 0, kObjectRows},         // a plain object: its member rows
        {"o.inner", 0, kObjectRows},
        {"this.o", 0, kObjectRows},
        {"o.missing", 0, ""},
        {"nothing.at.all", 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.names, Names(root.node->GetAccessibleList(&host.ctx, Zu_XString(c.text),
                                                              Zu_XString("e.js"), c.position)))
            << c.text;
    }
    const Zu_ScriptVariableNodeArray members =
        root.node->GetAccessibleList(&host.ctx, Zu_XString("t"), Zu_XString("e.js"), 0);
    ASSERT_EQ(3, members.GetCount());
    EXPECT_EQ(1, members.GetAt(0)->m_nKind);
    EXPECT_EQ(0, members.GetAt(0)->m_nAccess);
    EXPECT_EQ(0x10000, members.GetAt(1)->m_nAccess);
    EXPECT_EQ(3, members.GetAt(2)->m_nKind);
    // The listed members hang in no scanned tree, so there is no parent to climb to.
    EXPECT_EQ(nullptr, members.GetAt(2)->m_pParent);
    // A parameter typed with a built-in constructor lists the rows of a sample object.
    const std::string strings =
        Names(root.node->GetAccessibleList(&host.ctx, Zu_XString("v"), Zu_XString("e.js"), inG));
    // Blanks on both sides make this a match of the whole name, also when it is the first or last
    // in the list.
    EXPECT_NE(std::string::npos, (" " + strings + " ").find(" charAt ")) << strings;
}
