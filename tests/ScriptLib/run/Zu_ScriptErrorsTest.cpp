// Zu_ScriptErrorsTest: run-time error reports (code, script name, line, kind, values), the catch
// binding under the three kinds of hooks, and the status of uncaught errors.
#include <gtest/gtest.h>

#include <vector>

#include "ScriptLib/run/Zu_ScriptHostTestUtil.h"
#include "foundation/Zu_Status.h"
#include "object/Zu_ErrorInfo.h"
#include "object/Zu_ObjectMap.h"

namespace {

// A host object whose methods end with the status they are given.
class Failing : public Zu_Object {
    ZU_DECLARE_METHOD_MAP()
public:
    // fail(status): returns status with the text "partial" as result.
    int32_t fail(const Zu_Variant* args, int count, Zu_Variant& result)
    {
        result.AssignString(Zu_XString("partial"));
        return count > 0 ? args[0].Deref().ToInt32() : 0;
    }
    // warn(status): returns status with an error value holding "kept" and one parameter.
    int32_t warn(const Zu_Variant* args, int count, Zu_Variant& result)
    {
        auto* info = new Zu_ErrorInfo();
        info->SetValue(Zu_Variant(Zu_XString("kept")));
        info->AddParam(Zu_Variant(Zu_XString("p1")));
        result.SetObjectValue(info, 0);
        return count > 0 ? args[0].Deref().ToInt32() : 0;
    }
};

using Self = Failing;
const _MAP_OBJMETHOD_INFO s_failingMethods[] = {
    ZU_METHOD_ROW("fail", 301, 1, &Self::fail, "fail(status)"),
    ZU_METHOD_ROW("warn", 302, 1, &Self::warn, "warn(status)"),
    ZU_MAP_END};

}  // namespace

ZU_IMPLEMENT_METHOD_MAP(Failing, Zu_Object, s_failingMethods)

namespace {

struct Expected {
    int code;
    int line;
    const char* kind;
    const char* value;  // the first value's text; null for the V form (the line only)
};

struct ErrorCase {
    Hooks hooks;
    const char* source;
    int32_t status;
    const char* text;  // result text when the run succeeds
    std::vector<Expected> reports;
};

class ScriptErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ScriptErrors, ReportsAndEnds)
{
    const ErrorCase& c = GetParam();
    ScriptHost host(c.hooks);
    auto* failing = new Failing();
    Zu_Variant h;
    h.SetObjectValue(failing, 0);
    host.ctx.AddVariable(Zu_XString("h"), h, 0);
    h.Reset();
    Zu_Variant result;
    ASSERT_EQ(c.status, host.Run(c.source, result)) << c.source;
    if (c.status == 0 && c.text) {
        EXPECT_EQ(c.text, TextOf(result)) << c.source;
    }
    const std::vector<ReportRecord>& got = host.ctx.reports;
    ASSERT_EQ(c.reports.size(), got.size()) << c.source;
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(c.source);
        const Expected& e = c.reports[i];
        EXPECT_EQ(e.code, got[i].code) << i;
        EXPECT_EQ("test", got[i].script) << i;
        EXPECT_EQ(e.line, got[i].line) << i;
        EXPECT_EQ(e.kind, got[i].kind) << i;
        if (e.code == 0) {
            EXPECT_EQ(0, got[i].lineValue);  // the typeof report passes INT32 0
            continue;
        }
        if (got[i].values < 0) {  // the VA form: an error value's parameters
            ASSERT_TRUE(e.value);
            EXPECT_EQ(e.value, got[i].value) << i;
            continue;
        }
        EXPECT_EQ(e.value ? 2 : 1, got[i].values) << i;
        if (e.value) {
            EXPECT_EQ(e.value, got[i].value) << i;
        }
        EXPECT_EQ(e.line, got[i].lineValue) << i;  // the last value is the line
    }
}

constexpr int kThrown = int(0x85000116u);
constexpr int kNative = int(0x85000002u);
constexpr int kUnresolved = int(0x85000108u);

INSTANTIATE_TEST_SUITE_P(Reports, ScriptErrors, ::testing::Values(
    ErrorCase{Hooks::Recording, "x = 1;\nthrow x;", ZU_E_THROWN, nullptr,
              {{kThrown, 2, "ThrownError", "1"}}},
    // The line of a statement that a plain statement (an if, a loop) runs on to.
    ErrorCase{Hooks::Recording, "function f(n) {\nif (n < 2)\nreturn n;\nthrow n;\n}\nf(5);",
              ZU_E_THROWN, nullptr, {{kThrown, 4, "ThrownError", "5"}}},
    ErrorCase{Hooks::Recording, "var n = 0;\nfor (var i = 0; i < 3; i++) n = n + 1;\nthrow n;",
              ZU_E_THROWN, nullptr, {{kThrown, 3, "ThrownError", "3"}}},
    ErrorCase{Hooks::Recording, "function f(n) {\nvar m = n * 2;\nthrow m;\n}\nf(5);",
              ZU_E_THROWN, nullptr, {{kThrown, 3, "ThrownError", "10"}}},
    ErrorCase{Hooks::Recording, "x = 1;\ny;", ZU_E_UNRESOLVED, nullptr,
              {{kUnresolved, 2, "TypeError", "y"}}},
    ErrorCase{Hooks::Recording, "a = null;\n\na.b", ZU_E_NOTOBJECT, nullptr,
              {{int(0x85000106u), 3, "TypeError", "b"}}},
    ErrorCase{Hooks::Recording, "x = 1;\nnew this", int32_t(0x8500010Eu), nullptr,
              {{int(0x8500010Eu), 2, "TypeError", nullptr}}},
    ErrorCase{Hooks::Recording, "\ntypeof zz", 0, "undefined",
              {{kUnresolved, 2, "TypeError", "zz"}, {0, 2, "", nullptr}}},
    ErrorCase{Hooks::Recording, "var i : int = 1;\ni = 1 / 0;", ZU_E_NOTFINITE, nullptr,
              {{int(0x85000046u), 2, "NativeError", nullptr}}},
    ErrorCase{Hooks::Recording, "\nvar q : 5;", ZU_E_TYPEMISMATCH, nullptr,
              {{int(0x85000001u), 2, "TypeError", nullptr}}},
    ErrorCase{Hooks::Recording, "var v : parseInt;", ZU_E_TYPEMISMATCH, nullptr,
              {{int(0x85000001u), 1, "TypeError", nullptr}}},
    // A for condition reports its own line, entered from the init or from the update; the
    // body reports its line whichever way it was reached.
    ErrorCase{Hooks::Recording, "var o = null;\nfor (var i = 0;\n     i < o.n; i++) ;", ZU_E_NOTOBJECT,
              nullptr, {{int(0x85000106u), 3, "TypeError", "n"}}},
    ErrorCase{Hooks::Recording, "var o = {n: 2};\nfor (var i = 0;\n  i < o.n;\n  i++) {\n  o = null;\n}",
              ZU_E_NOTOBJECT, nullptr, {{int(0x85000106u), 3, "TypeError", "n"}}},
    ErrorCase{Hooks::Recording, "var o = null;\nfor (var i = 0; i < 1;\n     i++) o.x;", ZU_E_NOTOBJECT,
              nullptr, {{int(0x85000106u), 3, "TypeError", "x"}}},
    // An argument that does not resolve fails before the function value after it is made.
    ErrorCase{Hooks::Recording, "function f(a, b) { return typeof a; }\nf(NoSuchName, function () {})",
              ZU_E_UNRESOLVED, nullptr, {{kUnresolved, 2, "TypeError", "NoSuchName"}}},
    // A store of a new name into a host object that takes none reports the name.
    ErrorCase{Hooks::Recording, "var t = 1;\nh.added = t;", ZU_E_UNRESOLVED, nullptr,
              {{kUnresolved, 2, "TypeError", "added"}}},
    // The hook is called only while the thread has no last error: a root hook records the
    // code, so the second failure passes without a report.
    ErrorCase{Hooks::Root, "try { y; } finally { z; }", ZU_E_UNRESOLVED, nullptr,
              {{kUnresolved, 1, "TypeError", "y"}}}));

// Failed calls: the kind follows from the code; name failures name the callee.
INSTANTIATE_TEST_SUITE_P(Calls, ScriptErrors, ::testing::Values(
    ErrorCase{Hooks::Recording, "h.fail(-1);", ZU_E_NOTAVAILABLE, nullptr,
              {{kNative, 1, "NativeError", nullptr}}},
    ErrorCase{Hooks::Recording, "\nh.fail(-2063597563);", ZU_E_NOTUSABLEOBJECT, nullptr,
              {{int(0x85000005u), 2, "NativeError", nullptr}}},
    ErrorCase{Hooks::Recording, "h.fail(-2063597304);", ZU_E_UNRESOLVED, nullptr,
              {{kUnresolved, 1, "TypeError", "fail"}}},
    ErrorCase{Hooks::Recording, "h.fail(-2063597302);", int32_t(0x8500010Au), nullptr,
              {{int(0x8500010Au), 1, "RangeError", nullptr}}},
    ErrorCase{Hooks::Recording, "h.fail(-5);", -5, nullptr, {}},  // unreported
    ErrorCase{Hooks::Recording, "x = h.fail(83886081); x", 0, "partial",
              {{0x05000001, 1, "Warning", nullptr}}},
    ErrorCase{Hooks::Recording, "x = h.warn(7); x", 0, "kept", {{7, 1, "Warning", "p1"}}},
    ErrorCase{Hooks::Recording, "x = h.warn(-7);", -7, nullptr, {{-7, 1, "NativeError", "p1"}}},
    ErrorCase{Hooks::Recording, "x = 5;\nx();", ZU_E_NOTFUNCTION, nullptr,
              {{int(0x85000102u), 2, "TypeError", nullptr}}},
    // A name a function read as a function before, now a number; and a function that rebinds
    // its own name before calling it again.
    ErrorCase{Hooks::Recording, "var f = function () { return 1; };\nfunction t() {\n return f(); }\n"
              "t(); f = 5;\nt();", ZU_E_NOTFUNCTION, nullptr,
              {{int(0x85000102u), 3, "TypeError", nullptr}}},
    ErrorCase{Hooks::Recording, "function f(n) {\n f = null;\n return n ? f(n - 1) : 0; }\nf(2);",
              ZU_E_NOTFUNCTION, nullptr, {{int(0x85000102u), 3, "TypeError", nullptr}}}));

// Host methods called from script methods through this, and on the results of chained calls.
INSTANTIATE_TEST_SUITE_P(HostMethods, ScriptErrors, ::testing::Values(
    ErrorCase{Hooks::Recording, "var o = {h: h, m: function () { return this.h.fail(0); }};"
              " o.m() + o.m()", 0, "partialpartial", {}},
    ErrorCase{Hooks::Recording, "function P() { this.h = h; } P.prototype.self = function () {"
              " return this; }; new P().self().h.fail(0) + h.fail(0).length", 0, "partial7", {}},
    ErrorCase{Hooks::Recording, "var o = {h: h, m: function () {\nreturn this.h.fail(-2063597304); }};"
              "\no.m();", ZU_E_UNRESOLVED, nullptr, {{kUnresolved, 2, "TypeError", "fail"}}}));

INSTANTIATE_TEST_SUITE_P(Catch, ScriptErrors, ::testing::Values(
    // A recording host: the catch variable receives the thrown value.
    ErrorCase{Hooks::Recording, "try { throw 'boom'; } catch (e) { r = e; } r", 0, "boom",
              {{kThrown, 1, "ThrownError", "boom"}}},
    // Only thrown values and Error objects are bindable: an interpreter error skips the catch
    // part, with no second report, and ends the run (no finally part).
    ErrorCase{Hooks::Recording, "s = '';\ntry { y; } catch (e) { s = 'c'; }", ZU_E_NOTAVAILABLE,
              nullptr, {{kUnresolved, 2, "TypeError", "y"}}},
    // The base hooks clear the last error: the catch part finds none and reports that.
    ErrorCase{Hooks::Base, "try { throw 1; } catch (e) { x = 1; }", ZU_E_NOTAVAILABLE, nullptr,
              {{kThrown, 1, "ThrownError", "1"}, {kNative, 1, "NativeError", nullptr}}},
    ErrorCase{Hooks::Base, "s = 'a';\ntry { throw 1; } catch (e) { s = 'c'; }\nfinally { s += 'f'; } s",
              0, "af", {{kThrown, 2, "ThrownError", "1"}, {kNative, 2, "NativeError", nullptr}}},
    // The root hooks record the code without a value: the catch part runs with e EMPTY.
    ErrorCase{Hooks::Root, "try { throw 1; } catch (e) { s = typeof e; } s", 0, "undefined",
              {{kThrown, 1, "ThrownError", "1"}}},
    // With the root hooks an interpreter error runs the finally part, then TRYEND passes the
    // code on.
    ErrorCase{Hooks::Root, "s = '';\ntry { y; } catch (e) { s = 'c'; } finally { s = 'f'; }",
              ZU_E_UNRESOLVED, nullptr, {{kUnresolved, 2, "TypeError", "y"}}},
    ErrorCase{Hooks::Recording, "try { throw 1; } finally { }", ZU_E_THROWN, nullptr,
              {{kThrown, 1, "ThrownError", "1"}}},
    // An error in a finally part goes to the enclosing try statement.
    ErrorCase{Hooks::Recording,
              "s = '';\ntry { try { s = 't'; } finally { throw 2; } } catch (e) { s += e; } s", 0,
              "t2", {{kThrown, 2, "ThrownError", "2"}}},
    // An error after an inner try statement is still caught by the outer catch part.
    ErrorCase{Hooks::Recording,
              "s = '';\ntry { try { } finally { }\nthrow 3; } catch (e) { s = e; } s", 0, "3",
              {{kThrown, 3, "ThrownError", "3"}}},
    // A throw in the catch part goes to the finally part, then on.
    ErrorCase{Hooks::Recording,
              "s = '';\ntry { try { throw 1; } catch (e) { throw 2; } finally { s = 'f'; } }"
              " catch (e) { s += e; } s",
              0, "f2", {{kThrown, 2, "ThrownError", "1"}, {kThrown, 2, "ThrownError", "2"}}},
    // Without a finally part, an error in the catch part goes to the enclosing try statement,
    // in functions too; a catch part that throws and has no enclosing one ends the run.
    ErrorCase{Hooks::Recording,
              "var r; try { try { throw 'a'; } catch (e) { throw 'b'; } } catch (e2) { r = e2; } r",
              0, "b", {{kThrown, 1, "ThrownError", "a"}, {kThrown, 1, "ThrownError", "b"}}},
    ErrorCase{Hooks::Recording,
              "function f() { try { throw 1; } catch (e) { throw e + 1; } }\n"
              "var r; try { f(); } catch (e) { r = e; } r",
              0, "2", {{kThrown, 1, "ThrownError", "1"}, {kThrown, 1, "ThrownError", "2"}}},
    ErrorCase{Hooks::Recording,
              "var s = '';\ntry { try { throw 1; } catch (e) { try { throw 2; } catch (x) { s += x; }"
              " throw 3; } } catch (y) { s += y; } s",
              0, "23", {{kThrown, 2, "ThrownError", "1"}, {kThrown, 2, "ThrownError", "2"},
                        {kThrown, 2, "ThrownError", "3"}}},
    ErrorCase{Hooks::ErrorObjects,
              "var r; try { try { throw 1; } catch (e) { nothing; } } catch (e2) {"
              " r = e2.name + ':' + e2.message; } r",
              0, "TypeError:nothing", {{kThrown, 1, "ThrownError", "1"},
                                       {kUnresolved, 1, "TypeError", "nothing"}}},
    ErrorCase{Hooks::Recording, "try { throw 1; } catch (e) { throw 2; }", ZU_E_THROWN, nullptr,
              {{kThrown, 1, "ThrownError", "1"}, {kThrown, 1, "ThrownError", "2"}}}));

TEST(ScriptErrorsLastError, CatchClearsAndUncaughtKeeps)
{
    ScriptHost host(Hooks::Recording);
    Zu_Variant result;
    ASSERT_EQ(0, host.Run("try { throw 'v'; } catch (e) { s = e; } s", result));
    EXPECT_EQ(0, ZuLastManagedError());
    ASSERT_EQ(ZU_E_THROWN, host.Run("throw 'w';", result));
    EXPECT_EQ(ZU_E_THROWN, ZuLastManagedError());
    EXPECT_EQ("w", TextOf(ZuLastManagedErrorValue()));
    // A run starts with no last error.
    ASSERT_EQ(0, host.Run("1", result));
    EXPECT_EQ(0, ZuLastManagedError());
}

}  // namespace
