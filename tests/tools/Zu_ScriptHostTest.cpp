// Scripts through the sample host's own run: exactly what mkscript prints and its exit status.
#include <gtest/gtest.h>

#include <string>

#include "tools/Zu_ScriptHost.h"

namespace {

// One script: what the host prints on standard output (the result and a newline) or, when the
// run fails, on standard error, and the exit status.
struct HostCase {
    const char* source;
    int exitCode;
    const char* printed;
};

void ExpectHostCase(const HostCase& c)
{
    Zu_HostRun run = ZuHostRunScript("t.js", c.source);
    EXPECT_EQ(c.exitCode, run.exitCode) << c.source << "\n" << run.out << run.err;
    EXPECT_EQ(c.printed, c.exitCode == 0 ? run.out : run.err) << c.source;
}

class HostRuns : public ::testing::TestWithParam<HostCase> {};

TEST_P(HostRuns, PrintWhatMkscriptPrints)
{
    ExpectHostCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Outcomes, HostRuns, ::testing::Values(
    HostCase{"var s = 0; for (var i = 1; i <= 10; i++) s += i; s", 0, "55\n"},
    HostCase{"var u;", 0, "undefined\n"},
    HostCase{"var a = 1;\nvar b = (;", 2, "t.js(2): ParseError 0x85000006 \n"},
    HostCase{"1;\nthrow \"boom\";", 1, "t.js(2): ThrownError 0x85000116 boom\n"},
    HostCase{"var r; try { nosuch(); } catch (e) { r = e.name + ':' + (e instanceof Error) } r", 0,
             "TypeError:true\n"}));

// The library's inner classes, made by scripts through the names the host gives them.
INSTANTIATE_TEST_SUITE_P(InnerClasses, HostRuns, ::testing::Values(
    HostCase{"var b = new Buffer(); b.appendText(\"hi\"); b.length", 0, "2\n"},
    HostCase{"var b = new Buffer(\"abc\"); b.appendInteger(258); b.getInteger(3) + ':' + b.getUTF8(0, 3)", 0,
             "258:abc\n"},
    HostCase{"var b = new Buffer(); b.appendByte(65); b.getSubBuffer(0).getText(0, 1, 65001) + b.isEmpty()", 0,
             "Afalse\n"},
    HostCase{"new Buffer().getInteger(0)", 1, "t.js(1): NativeError 0x85000002 1\n"},
    HostCase{"var e = new UserEvent(); e.name = 'onThing'; var seen = ''; var source = new Buffer();\n"
             "e.addHandler(function (from, info) { seen += '1:' + info.eventid; });\n"
             "e.addHandler(function (from, info) { seen += ',2:' + (from == source); return true; });\n"
             "var r = e.fireEvent(source, new EventInfo());\n"
             "seen + ' ' + r + ' ' + e.length",
             0, "1:onThing,2:true 1 2\n"},
    HostCase{"var e = new UserEvent(); var n = 0; function f() { n++; return false; }\n"
             "e.addHandler(f); e.addHandler(function () { n += 10; });\n"
             "var r = e.fireEvent(e, new EventInfo(), true); e.removeHandler(f);\n"
             "n + ' ' + r + ' ' + e.length + ' ' + e.fireEvent(e, 5)",
             0, "1 0 1 -1\n"}));

// Scripts made of several files (tests/tools/include/), read as mkscript reads its file.
struct IncludeCase {
    const char* file;
    int exitCode;
    const char* printed;
};

class HostIncludes : public ::testing::TestWithParam<IncludeCase> {};

TEST_P(HostIncludes, ResolveAgainstTheIncludingFile)
{
    const IncludeCase& c = GetParam();
    std::string source;
    ASSERT_TRUE(ZuHostReadScript(c.file, source)) << c.file;
    Zu_HostRun run = ZuHostRunScript(c.file, source);
    EXPECT_EQ(c.exitCode, run.exitCode) << c.file << "\n" << run.out << run.err;
    EXPECT_EQ(c.printed, c.exitCode == 0 ? run.out : run.err) << c.file;
}

#define INC "tools/include/"
INSTANTIATE_TEST_SUITE_P(Files, HostIncludes, ::testing::Values(
    IncludeCase{INC "main.js", 0, "42\n"},
    // sub/a.js includes b.js beside it, which includes ../lib.js; lib.js is attached once
    IncludeCase{INC "nested.js", 0, "a2\n"},
    IncludeCase{INC "bom.js", 0, "10\xc3\xa9\n"},
    // refused where the cycle would close, never compiled again and again
    IncludeCase{INC "cycle/x.js", 2, INC "cycle/y.js(1): ParseError 0x85000128 \n"},
    IncludeCase{INC "self.js", 2, INC "self.js(1): ParseError 0x85000128 \n"},
    IncludeCase{INC "missing.js", 2, INC "missing.js(3): ParseError 0x85000127 nowhere.js\n"},
    // the included file's own error, with its name and line
    IncludeCase{INC "usesyntax.js", 2, INC "syntax.js(2): ParseError 0x85000006 \n"}));
#undef INC

TEST(HostIncludesFromStandardInput, ResolveAgainstTheCurrentDirectory)
{
    Zu_HostRun run = ZuHostRunScript("-", "include \"tools/include/lib.js\";\nlibf(4)");
    EXPECT_EQ("8\n", run.out) << run.err;
}

TEST(HostDump, PrintsTheOperationListInsteadOfRunning)
{
    Zu_HostRun run = ZuHostRunScript("t.js", "throw 1", true);
    EXPECT_EQ(0, run.exitCode);
    EXPECT_NE(std::string::npos, run.out.find("THROW")) << run.out;
    EXPECT_TRUE(run.err.empty());
}

}  // namespace
