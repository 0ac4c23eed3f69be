// Scripts through the sample host's own run: exactly what mkscript prints and its exit status.
#include <gtest/gtest.h>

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

TEST(HostDump, PrintsTheOperationListInsteadOfRunning)
{
    Zu_HostRun run = ZuHostRunScript("t.js", "throw 1", true);
    EXPECT_EQ(0, run.exitCode);
    EXPECT_NE(std::string::npos, run.out.find("THROW")) << run.out;
    EXPECT_TRUE(run.err.empty());
}

}  // namespace
