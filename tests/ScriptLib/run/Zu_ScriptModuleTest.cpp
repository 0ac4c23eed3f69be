// Script modules: source intake (plain and "Script" documents), the parse driver's error
// records, script types, the include tree through a host, and malformed UTF-8.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ScriptLib/compile/Zu_CompileTestUtil.h"
#include "ScriptLib/run/Zu_ParseErrorObject.h"
#include "ScriptLib/run/Zu_ScriptModule.h"
#include "foundation/Zu_Status.h"
#include "object/Zu_LastError.h"
#include "object/Zu_XmlDoc.h"

using zu_test::Compile;
using zu_test::DumpOps;
using zu_test::LastParseError;
using zu_test::ModuleRef;

namespace {

// Drives script modules through SetScriptInfo, ParseScript and ParseSource, directly or through
// the Compile helper, and checks the returned status, the module's state and the error record that
// LastParseError reads back. The XML parser is set up once for the suite, while the last managed
// error is cleared before each test because it is state shared between modules. The include tests
// pass an IncludeHost as context, which answers a name with source text or an object, and then
// look at the resulting include tree or at the failure.
class ScriptModuleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Zu_XmlDoc::InitParser(); }
    void SetUp() override { ZuSetLastManagedError(0, Zu_Variant::_ZuNullVariant); }
};

TEST_F(ScriptModuleTest, ScriptDocumentGivesTypeAndSource)
{
    ModuleRef module;
    const Zu_XString text("<script type='NEMVO4.0'>var a=1;</script>");
    EXPECT_EQ(0, module->SetScriptInfo(Zu_XString("m"), text, 7));
    // The document's type attribute overrides the 7 passed in. GetTypeNo gives 0 for unknown names
    // too, so this does not prove that the name was recognised.
    EXPECT_EQ(0, module->GetScriptType());
    EXPECT_STREQ("var a=1;", module->GetSource());
    // without a type the argument is taken
    EXPECT_EQ(0, module->SetScriptInfo(Zu_XString("m"), Zu_XString("<Script>a</Script>"), 5));
    EXPECT_EQ(5, module->GetScriptType());
    EXPECT_STREQ("a", module->GetSource());
    EXPECT_EQ(0, module->ParseScript(nullptr));
    EXPECT_EQ(1, module->IsParsed());
    EXPECT_STREQ("", module->GetSource());  // released once compiled
}

TEST_F(ScriptModuleTest, AngleTextThatIsNoScriptDocumentFails)
{
    // Text that begins with '<' is taken as a document, so even the last entry fails at intake
    // instead of being compiled as plain script.
    for (const char* text : {"<b>a</b>", "<Script>a", "<", "< x = 1;"}) {
        ModuleRef module;
        EXPECT_EQ(ZU_E_SYNTAX, module->SetScriptInfo(Zu_XString("bad.js"), Zu_XString(text), 0)) << text;
        // A failed intake leaves nothing to compile, and parsing reports the same status again.
        // The record is read after both calls.
        EXPECT_EQ(ZU_E_SYNTAX, module->ParseScript(nullptr)) << text;
        EXPECT_EQ(0, module->IsParsed());
        zu_test::ParseErrorInfo error = LastParseError();
        ASSERT_TRUE(error.found) << text;
        EXPECT_EQ(ZU_E_SYNTAX, error.code);
        EXPECT_EQ(1, error.line);
        EXPECT_EQ("bad.js", error.name);
    }
}

TEST_F(ScriptModuleTest, ScriptTypes)
{
    EXPECT_EQ(0, Zu_ScriptModule::GetTypeNo("nemvo4.0"));
    // An unknown name also maps to 0, so a name does not always survive a round trip through its
    // number.
    EXPECT_EQ(0, Zu_ScriptModule::GetTypeNo("other"));
    EXPECT_STREQ("nemvo4.0", Zu_ScriptModule::GetTypeStr(0));
    EXPECT_STREQ("", Zu_ScriptModule::GetTypeStr(1));
}

TEST_F(ScriptModuleTest, ParseErrorRecordsBaseLinePlusLinePlusOne)
{
    ModuleRef module;
    ASSERT_EQ(ZU_E_EXPECTSEMICOLON, Compile(*module, "a;\nb;\nc d;", 10));
    zu_test::ParseErrorInfo error = LastParseError();
    ASSERT_TRUE(error.found);
    EXPECT_EQ(13, error.line);
    EXPECT_EQ("test.js", error.name);
    EXPECT_EQ("ParseError", error.kind);
    EXPECT_EQ("", error.text);  // only 0x85000024 and 0x85000124 carry the token
    EXPECT_EQ(ZU_E_EXPECTSEMICOLON, ZuLastManagedError());
    EXPECT_STREQ("a;\nb;\nc d;", module->GetSource());  // kept for another try
}

TEST_F(ScriptModuleTest, RedeclaredConstantCarriesItsName)
{
    ModuleRef module;
    ASSERT_EQ(ZU_E_REDECLARED, Compile(*module, "var count;\nconst count = 2;"));
    zu_test::ParseErrorInfo error = LastParseError();
    EXPECT_EQ(2, error.line);
    EXPECT_EQ("count", error.text);
}

TEST_F(ScriptModuleTest, StaleErrorOfTheSameCodeIsReplaced)
{
    ModuleRef first, second;
    ASSERT_EQ(ZU_E_SYNTAX, Compile(*first, "}"));
    // no clearing in between: the second failure must still record its own line
    second->SetScriptInfo(Zu_XString("second.js"), Zu_XString("a;\n\n}"), 0);
    ASSERT_EQ(ZU_E_SYNTAX, second->ParseScript(nullptr));
    zu_test::ParseErrorInfo error = LastParseError();
    EXPECT_EQ("second.js", error.name);
    EXPECT_EQ(3, error.line);
}

TEST_F(ScriptModuleTest, ParseSourceTwiceCompilesOnce)
{
    ModuleRef module;
    ASSERT_EQ(0, Compile(*module, "x;"));
    const int32_t count = module->GetOpList().GetCount();
    EXPECT_EQ(0, module->ParseSource(nullptr, -2, 1));
    // An equal count shows that the second call succeeded without appending operations.
    EXPECT_EQ(count, module->GetOpList().GetCount());
}

TEST_F(ScriptModuleTest, MalformedUtf8FailsAtTheBadByte)
{
    // The status depends on where the bad byte is met: a syntax error where a statement would
    // start, an invalid character within a string, an expression or a regular expression.
    struct Case {
        std::string text;
        int32_t status;
        int32_t line;
    } cases[] = {
        {"a;\nb = \"x\xff\";", ZU_E_INVALIDCHAR, 2},       // the string runs into the bad byte
        {"a;\n\n\xc3(", ZU_E_SYNTAX, 3},                    // at the start of a statement
        {"x = y +\n\xe2\x82;", ZU_E_INVALIDCHAR, 2},        // inside an expression
        {"x = /a\xfe/;", ZU_E_INVALIDCHAR, 1},               // inside a regular expression
        {"\xef\xbb\xbfx;", ZU_E_SYNTAX, 1},                  // a byte-order mark starts no token
    };
    for (const Case& c : cases) {
        ModuleRef module;
        EXPECT_EQ(c.status, Compile(*module, c.text)) << c.text;
        zu_test::ParseErrorInfo error = LastParseError();
        EXPECT_EQ(c.line, error.line) << c.text;
    }
}

// A host context that answers "includeScript" from a table of texts.
class IncludeHost : public Zu_Object {
public:
    std::map<std::string, std::string> texts;
    // Held without a reference, so the test's ModuleRef must keep the module alive while a compile
    // may ask for it.
    Zu_Object* module = nullptr;  // answered for "mod"
    // Counts includeScript requests, including those that then fail for an unlisted name.
    int calls = 0;

    int32_t CallMethod(const Zu_XString& name, const Zu_Variant* args, int count, Zu_Variant& result) override
    {
        if (zu_nullstrcmp(name, "includeScript") != 0 || count != 2)
            return Zu_Object::CallMethod(name, args, count, result);
        ++calls;
        std::string path = static_cast<const char*>(args[0].GetString());
        if (path == "mod" && module) {
            result.SetObjectValue(module, 0);
            return 0;
        }
        if (path == "obj") {
            // The host returns itself as an object that is not a script module.
            result.SetObjectValue(this, 0);
            return 0;
        }
        auto it = texts.find(path);
        if (it == texts.end())
            return ZU_E_FAIL;
        result.AssignString(Zu_XString(it->second.c_str()));
        return 0;
    }
};

TEST_F(ScriptModuleTest, IncludesCompileOnceAndAttachInOrder)
{
    IncludeHost host;
    // The host lives on the stack. The test takes a reference it does not give back, so one
    // dropped during a compile is not the last.
    host.AddRef();
    host.texts["b"] = "include \"c\";\nb();";
    host.texts["c"] = "c();";
    ModuleRef module;
    ASSERT_EQ(0, Compile(*module, "include \"b\";\ninclude \"c\"; include \"b\"\nmain();", 0, &host));
    ASSERT_EQ(1, module->GetIncludeCount());  // c already sits below b
    Zu_ScriptModule* b = module->GetInclude(0);
    EXPECT_STREQ("b", b->GetName());
    EXPECT_EQ(module.get(), b->GetIncludingModule());
    ASSERT_EQ(1, b->GetIncludeCount());
    EXPECT_STREQ("c", b->GetInclude(0)->GetName());
    // The search goes below the direct includes: c hangs under b, not under this module.
    EXPECT_EQ(1, module->IsIncluded(Zu_XString("c")));
    EXPECT_EQ(0, module->IsIncluded(Zu_XString("C")));  // names compare with case
    // One request for b and one for the c inside it; the later includes of c and b are met from
    // the tree without asking the host.
    EXPECT_EQ(2, host.calls);
    // the include adds no operation of its own
    EXPECT_EQ("LINEMARK (op_pos=2) | VAR (op_val=main), (op_idx=1) | FUNCCALL (op_idx=1), (op_pos=0)",
              DumpOps(module->GetOpList()));
}

TEST_F(ScriptModuleTest, IncludeFailures)
{
    IncludeHost host;
    host.AddRef();
    host.texts["bad"] = "x;\ny z;";
    host.texts["a"] = "include \"b2\";";
    host.texts["b2"] = "include \"a\";";  // a cycle through texts
    host.texts["self"] = "include \"top\";";

    ModuleRef failing;
    EXPECT_EQ(ZU_E_INCLUDEFAILED, Compile(*failing, "include \"bad\";", 0, &host));
    zu_test::ParseErrorInfo error = LastParseError();
    EXPECT_EQ("bad", error.name);  // the included module's own error stands
    EXPECT_EQ(ZU_E_EXPECTSEMICOLON, error.code);
    EXPECT_EQ(2, error.line);
    EXPECT_EQ(ZU_E_EXPECTSEMICOLON, ZuLastManagedError());

    ModuleRef missing;
    // A host is present here, but its failure status for an unlisted name is reported as a missing
    // context.
    EXPECT_EQ(ZU_E_INCLUDENOCONTEXT, Compile(*missing, "include \"nowhere\";", 0, &host));
    ModuleRef empty;
    EXPECT_EQ(ZU_E_INCLUDENOCONTEXT, Compile(*empty, "include \"\";", 0, &host));
    ModuleRef notModule;
    // The host did answer, so an object of the wrong kind gives a different status from an
    // unanswered name.
    EXPECT_EQ(ZU_E_INCLUDEFAILED, Compile(*notModule, "include \"obj\";", 0, &host));
    EXPECT_EQ(ZU_E_INCLUDEFAILED, LastParseError().code);
    ModuleRef trailing;
    host.texts["t"] = "t();";
    // Another token on the same line needs a semicolon first, whereas a line break is enough to
    // end an include.
    EXPECT_EQ(ZU_E_EXPECTSEMICOLON, Compile(*trailing, "include \"t\" x;", 0, &host));

    ModuleRef cycle;
    // a includes b2, and b2 asks for a, which is already above it. The failure in b2 then passes
    // up through a to this module.
    EXPECT_EQ(ZU_E_INCLUDEFAILED, Compile(*cycle, "include \"a\";", 0, &host));
    error = LastParseError();
    EXPECT_EQ("b2", error.name);  // refused where the cycle would close
    EXPECT_EQ(ZU_E_INCLUDEFAILED, error.code);

    // a module answered by the host that is the includer itself would make the tree a cycle
    ModuleRef holder;
    host.module = holder.get();
    EXPECT_EQ(ZU_E_INCLUDEFAILED, Compile(*holder, "include \"mod\";", 0, &host));
    // The refused module must not stay attached after the failure.
    EXPECT_EQ(0, holder->GetIncludeCount());
    // holder is destroyed before host, so the pointer is cleared rather than left dangling.
    host.module = nullptr;
}

TEST_F(ScriptModuleTest, HostModuleIsAttachedUnchanged)
{
    IncludeHost host;
    host.AddRef();
    ModuleRef lib;
    ASSERT_EQ(0, Compile(*lib, "lib();"));
    host.module = lib.get();
    ModuleRef module;
    ASSERT_EQ(0, Compile(*module, "include \"mod\";", 0, &host));
    ASSERT_EQ(1, module->GetIncludeCount());
    // The same object is attached, not a copy or a recompiled module.
    EXPECT_EQ(lib.get(), module->GetInclude(0));
}

TEST_F(ScriptModuleTest, IncludeInsideABodyHasNoContext)
{
    IncludeHost host;
    host.AddRef();
    host.texts["b"] = "b();";
    ModuleRef module;
    // The host could answer b, so the failure comes from the statement's place: even a plain block
    // is enough to refuse an include.
    EXPECT_EQ(ZU_E_INCLUDENOCONTEXT, Compile(*module, "{ include \"b\"; }", 0, &host));
}

}  // namespace
