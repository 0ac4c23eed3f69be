// Script recursion on small thread stacks (a host's worker threads): every way a script nests
// runs (calls, .call and .apply, construction, eval, Function bodies, sort comparators,
// replacement functions, try, with, for-in) ends with ZU_E_STACKFULL, which a catch part sees,
// before the thread's stack runs out.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ScriptLib/run/Zu_ScriptHostTestUtil.h"
#include "Zu_SmallStackTestUtil.h"
#include "foundation/Zu_Status.h"

namespace {

// A recursion whose failure the script catches: the row's text is what the catch part makes of
// the error's number ("full" for ZU_E_STACKFULL) or, when nothing fails, what the try part
// stored in r.
struct NestingCase {
    const char* name;
    const char* body;  // the try part: defines and starts the recursion
    const char* text;
};

std::string Caught(const char* body)
{
    return std::string("var r = 'none';\ntry { ") + body +
           " } catch (e) { r = e.number == -2063597281 ? 'full' : 'other ' + e.number; }\nr";
}

class SmallStack : public ::testing::TestWithParam<std::tuple<size_t, NestingCase>> {};

TEST_P(SmallStack, NestedRunsFailWithAStatus)
{
    const size_t bytes = std::get<0>(GetParam());
    const NestingCase& c = std::get<1>(GetParam());
    const std::string source = Caught(c.body);
    RunOnStack(bytes, [&] {
        ExpectScriptCase(ScriptRunCase{source.c_str(), 0, c.text}, Hooks::ErrorObjects);
    });
}

const NestingCase kNestingCases[] = {
    {"Direct", "function f(n) { return f(n + 1); } r = f(0);", "full"},
    {"Mutual", "function a(n) { return b(n + 1); } function b(n) { return a(n + 1); } r = a(0);",
     "full"},
    {"Call", "function f(n) { return f.call(null, n + 1); } r = f(0);", "full"},
    {"Apply", "function f(n) { return f.apply(null, [n + 1]); } r = f(0);", "full"},
    {"NewFunction", "var f = new Function('n', 'return f(n + 1)'); r = f(0);", "full"},
    {"FunctionMadeAtEachLevel",
     "function f(n) { return new Function('f', 'n', 'return f(f, n + 1)')(f, n); } r = f(0);", "full"},
    {"Construct", "function F(n) { this.next = new F(n + 1); } r = new F(0);", "full"},
    {"Eval", "function f(n) { return eval('f(n + 1)'); } r = f(0);", "full"},
    {"TryFinally", "function f(n) { try { return f(n + 1); } finally { n++; } } r = f(0);", "full"},
    {"TryCatchRethrow", "function f(n) { try { return f(n + 1); } catch (e) { throw e; } } r = f(0);",
     "full"},
    {"With", "function f(n) { with ({}) { return f(n + 1); } } r = f(0);", "full"},
    {"ForIn", "function f(n) { for (var k in {a: 1}) return f(n + 1); } r = f(0);", "full"},
    {"Closure", "function f(n) { var g = function () { return f(n + 1); }; return g(); } r = f(0);",
     "full"},
    {"SortComparator", "function s() { return [2, 1, 3].sort(function (a, b) { return s(); }); } r = s();",
     "full"},
    {"ReplaceFunction",
     "function f() { return 'abc'.replace(new RegExp('b', 'g'), function () { return f(); }); } r = f();",
     "full"},
    // The deepest level catches the failure and goes on working in the stack left to it.
    {"WorkAfterTheFailure",
     "function f(n) { try { return f(n + 1); } catch (e) {"
     " var u = String(n).toUpperCase(); var a = [u, 'x']; return a.join('-').length > 2 ? 'deep' : ''; } }"
     " r = f(0);",
     "deep"},
    {"CallsAfterTheFailure",
     "function g() { return 'g'; } function f(n) { try { return f(n + 1); } catch (e) { return g(); } }"
     " r = f(0);",
     "g"},
};

INSTANTIATE_TEST_SUITE_P(Recursion, SmallStack,
                         ::testing::Combine(::testing::Values(size_t(256 * 1024), size_t(512 * 1024)),
                                            ::testing::ValuesIn(kNestingCases)),
                         [](const ::testing::TestParamInfo<SmallStack::ParamType>& info) {
                             return std::string(std::get<1>(info.param).name) + "_" +
                                    std::to_string(std::get<0>(info.param) / 1024) + "K";
                         });

// Uncaught, the failure is the run's status and is reported once, at the function that could
// not start; the thread can run scripts again afterwards.
TEST(SmallStackRuns, UncaughtFailureIsTheRunsStatus)
{
    RunOnStack(256 * 1024, [] {
        ScriptHost host(Hooks::Recording);
        Zu_Variant result;
        EXPECT_EQ(ZU_E_STACKFULL, host.Run("function r(n) { return r(n + 1); }\nr(0)", result));
        ASSERT_EQ(1u, host.ctx.reports.size());
        EXPECT_EQ(int(ZU_E_STACKFULL), host.ctx.reports[0].code);
        EXPECT_EQ("r", host.ctx.reports[0].value);
        EXPECT_EQ(0, host.Run("function d(n) { return n ? d(n - 1) + 1 : 0; }\nd(10)", result));
        EXPECT_EQ("10", TextOf(result));
    });
}

// Depth a recursion reaches on a thread with a stack of the given size before it fails.
int DepthReached(size_t bytes)
{
    int depth = -1;
    RunOnStack(bytes, [&depth] {
        ScriptHost host(Hooks::ErrorObjects);
        Zu_Variant result;
        ASSERT_EQ(0, host.Run("var d = 0; function f(n) { d = n; return f(n + 1); }\n"
                              "try { f(0); } catch (e) { if (e.number != -2063597281) d = -1; } d",
                              result));
        depth = result.Deref().ToInt32();
    });
    return depth;
}

// However large the stack, runs use at most 16 MB of it: a runaway recursion on a thread with a
// huge (or unlimited) stack ends before its frames and their heap take all memory.
TEST(LargeStackRuns, RecursionIsCappedAtSixteenMegabytes)
{
    const int onEight = DepthReached(size_t(8) << 20);
    const int onSixtyFour = DepthReached(size_t(64) << 20);
    ASSERT_GT(onEight, 100);
    EXPECT_GT(onSixtyFour, onEight);
    EXPECT_LT(onSixtyFour, 3 * onEight);
}

}  // namespace
