// Zu_ScriptOperatorsTest: operators and statements run from source: arithmetic and comparison
// through the variant operators, assignments and ++/-- on variables and host properties, typeof,
// loops with labelled break and continue, switch, throw and try/catch/finally.
#include "ScriptLib/run/Zu_ScriptModuleContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptLib/run/Zu_ScriptModule.h"
#include "foundation/Zu_Status.h"
#include "object/Zu_LastError.h"
#include "object/Zu_ObjectMap.h"
#include "value/Zu_Variant.h"

namespace {

// Converts through the engine's own ToString, so numbers, booleans and undefined can all be
// compared with a plain literal in the tables. The returned string copies the characters before
// the local text is destroyed; the copy ends at the first zero byte.
std::string TextOf(const Zu_Variant& v)
{
    Zu_XString text;
    v.ToString(text);
    return std::string(static_cast<const char*>(text));
}

// A host object with a writable native property.
class Counter : public Zu_Object {
    // Ties the class to the property table below, through which scripts reach value as c.n.
    ZU_DECLARE_PROP_MAP()
public:
    int32_t get_n(Zu_Variant& out) const
    {
        out.Set(value);
        return 0;
    }
    int32_t put_n(const Zu_Variant& in)
    {
        // Whatever the script stores is reduced to a 32-bit integer here, so the native field
        // never holds a text or a fraction.
        value = in.ToInt32();
        return 0;
    }
    // Has no matching setter: its row below is marked read-only and passes a null put function,
    // and a script's `c.fixed = 5;` ends with ZU_E_READONLY.
    int32_t get_fixed(Zu_Variant& out) const
    {
        out.Set(int32_t(1));
        return 0;
    }
    // Cases on c.n count from this start value: `y = c.n--` leaves 10 in y and 9 here, which gives
    // the text "109".
    int32_t value = 10;
};

using Self = Counter;
static const _MAP_OBJPROP_INFO s_counterProps[] = {
    ZU_PROP_ROW("n", 201, 0, &Self::get_n, &Self::put_n),
    ZU_PROP_ROW("fixed", 202, ZU_PROP_READONLY, &Self::get_fixed, nullptr),
    ZU_MAP_END};

}  // namespace

// The unnamed namespace is closed before this line and reopened after it, so the macro expands at
// global scope.
ZU_IMPLEMENT_PROP_MAP(Counter, Zu_Object, s_counterProps)

namespace {

// Records every report; when record is set it also keeps (code, value) as the thread's last
// error, as a host does that lets catch parts receive thrown values.
class HostContext : public Zu_ScriptModuleContext {
public:
    // The context lives as a fixture member, not on the heap. This extra reference keeps balanced
    // AddRef and Release pairs made during a run from bringing its count down to zero.
    HostContext() { AddRef(); }
    void OnScriptErrorV(int code, const char* name, int line, const Zu_XString& kind,
                        const Zu_Variant& value) override
    {
        // The base hook must run first: it clears the last error, so a record made before this
        // call would be lost and catch parts would not run.
        Zu_ScriptModuleContext::OnScriptErrorV(code, name, line, kind, value);
        codes.push_back(code);
        // This form records the code with a null value, not the value it was given. A report with
        // code 0 is still listed in codes but leaves the last error alone.
        if (record && code != 0)
            ZuSetLastManagedError(code, Zu_Variant::_ZuNullVariant);
    }
    void OnScriptErrorVV(int code, const char* name, int line, const Zu_XString& kind,
                         const Zu_Variant& value1, const Zu_Variant& value2) override
    {
        Zu_ScriptModuleContext::OnScriptErrorVV(code, name, line, kind, value1, value2);
        codes.push_back(code);
        // value1 is what a catch part then receives, so `throw 'v'` caught as err reads back as
        // "v".
        if (record)
            ZuSetLastManagedError(code, value1);
    }

    // Set it to false before Run to get the base behaviour, where the last error stays cleared.
    bool record = true;
    std::vector<int> codes;
};

// GoogleTest builds a new fixture for each test and each table row, so variables, the counter and
// the list of codes never carry over from one case to the next.
class ScriptRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        counter = new Counter();
        // The fixture's own reference, given back in TearDown; it keeps counter valid for tests
        // that read counter->value after the script has ended.
        counter->AddRef();
        Zu_Variant v;
        v.SetObjectValue(counter, 0);
        ctx.AddVariable(Zu_XString("c"), v, 0);
        // Only these names are registered up front. Some cases depend on others being absent:
        // `fresh` must be created by its store, `undeclared` must fail, and `v` must stay
        // unresolved, so adding one of those here would break or empty its case.
        for (const char* name : {"x", "y", "s", "i", "j", "k", "r", "e", "out"})
            ctx.AddVariable(Zu_XString(name), Zu_Variant(), 0);
        ctx.AddVariable(Zu_XString("ro"), Zu_Variant(int32_t(3)), ZU_ATTR_READONLY);
    }
    void TearDown() override
    {
        counter->Release();
        // The last error belongs to the thread, not to the fixture, so without this reset one
        // test's error would still be set when the next begins.
        ZuSetLastManagedError(0, Zu_Variant::_ZuNullVariant);
    }
    // Loads the source, then executes it. A load failure and a run failure come back through the
    // same status, so a table row doesn't tell which stage failed; after a failed load, result is
    // left untouched.
    int32_t Run(const char* source, Zu_Variant& result)
    {
        int32_t st = ctx.LoadScript(Zu_XString("test"), Zu_XString(source), 0);
        if (st != 0)
            return st;
        return ctx.GetScriptModule()->ExecuteScript(&ctx, &ctx, nullptr, nullptr, 0, result);
    }

    HostContext ctx;
    Counter* counter = nullptr;
};

struct RunCase {
    const char* source;
    int32_t status;
    // Null in rows that expect a failure; then only the status is checked.
    const char* text;  // result text when the run succeeds
};

// Adds the parameter on top of ScriptRun, so the TEST_F tests below can use the same fixture
// without one.
class ScriptRunTable : public ScriptRun, public ::testing::WithParamInterface<RunCase> {};

TEST_P(ScriptRunTable, GivesResultOrStatus)
{
    const RunCase& c = GetParam();
    Zu_Variant result;
    // Stops the case on a wrong status, so the text of a meaningless result is not compared as
    // well.
    ASSERT_EQ(c.status, Run(c.source, result)) << c.source;
    if (c.text) {
        EXPECT_EQ(c.text, TextOf(result)) << c.source;
    }
}

// Precedence and conversion show in the numbers. `6 & 3 ^ 1` takes & first: 2, then 2 ^ 1 = 3. `-1
// >>> 28` shifts 32 one-bits right and keeps four of them, 15. `1 in 2` gives false here instead
// of an error.
INSTANTIATE_TEST_SUITE_P(Operators, ScriptRunTable, ::testing::Values(
    RunCase{"1 + '2'", 0, "12"},
    RunCase{"'3' * '4'", 0, "12"},
    RunCase{"'5' - 1", 0, "4"},
    RunCase{"'true' - 1", 0, "NaN"},
    RunCase{"-1 >>> 28", 0, "15"},
    RunCase{"1 << 4 | 1", 0, "17"},
    RunCase{"~5", 0, "-6"},
    RunCase{"6 & 3 ^ 1", 0, "3"},
    RunCase{"1 / 0", 0, "Infinity"},
    RunCase{"7 % 3", 0, "1"},
    RunCase{"2147483647 + 1", 0, "2147483648"},    // beyond 32 bits: the exact double
    RunCase{"1 == 2 / 2", 0, "true"},              // INT32 against DOUBLE
    RunCase{"1 === 2 / 2", 0, "true"},             // numbers by value, whatever their kind
    RunCase{"1 === 0.5 * 2", 0, "true"},
    RunCase{"'1' === 1", 0, "false"},
    RunCase{"'1' !== 1", 0, "true"},
    RunCase{"2 < 10", 0, "true"},
    RunCase{"'2' < '10'", 0, "false"},             // texts compare as texts
    RunCase{"!''", 0, "true"},
    RunCase{"!'0'", 0, "false"},                   // a non-empty text is true
    RunCase{"0 || 'b'", 0, "b"},
    RunCase{"1 && 0", 0, "0"},
    RunCase{"typeof 1", 0, "number"},
    RunCase{"typeof 'a'", 0, "string"},
    RunCase{"typeof null", 0, "object"},
    RunCase{"typeof c", 0, "object"},
    RunCase{"typeof nothing", 0, "undefined"},     // an undeclared name is no error here
    RunCase{"typeof x", 0, "undefined"},
    RunCase{"void 1", 0, "undefined"},
    RunCase{"+'3'", 0, "3"},
    RunCase{"-'3'", 0, "-3"},
    RunCase{"'n' in c", 0, "true"},
    RunCase{"'zz' in c", 0, "false"},
    RunCase{"1 in 2", 0, "false"},
    RunCase{"new 5", ZU_E_NOCONSTRUCTOR, nullptr},
    RunCase{"new c", ZU_E_NOTCLASSORPROP, nullptr}));

// The long chains check every step through the final value: 7 % 4 = 3, << 2 = 12, | 1 = 13, ^ 3 =
// 14, & 14 = 14. The text rows guard appending in place: `r = s; s += 'b'` must leave r as "a",
// and `s += s` must read its right side whole while s grows.
INSTANTIATE_TEST_SUITE_P(Assignments, ScriptRunTable, ::testing::Values(
    RunCase{"x = 5; x", 0, "5"},
    RunCase{"x = y = 5; '' + x + y", 0, "55"},
    RunCase{"x = 1; x += 2; x *= 4; x -= 2; x /= 5; x", 0, "2"},
    RunCase{"s = 'a'; s += 1; s += 'b'; s", 0, "a1b"},
    RunCase{"s = 'x'; s += 1.5; s += null; s += true; s += void 0; s += ''; s", 0, "x1.5nulltrueundefined"},
    RunCase{"s = 'a'; r = s; s += 'b'; r + ',' + s", 0, "a,ab"},
    RunCase{"s = 'ab'; s += s; s += s; s", 0, "abababab"},
    RunCase{"s = ''; s += 'q'; s", 0, "q"},
    RunCase{"s = 'a'; x = (s += 'b'); x + s", 0, "abab"},
    RunCase{"x = 7; x %= 4; x <<= 2; x |= 1; x ^= 3; x &= 14; x", 0, "14"},
    RunCase{"x = -16; x >>= 2; y = -16; y >>>= 28; '' + x + ',' + y", 0, "-4,15"},
    RunCase{"x = 0; x &&= 5; y = 2; y &&= 5; '' + x + y", 0, "05"},
    RunCase{"x = 0; x ||= 5; y = 2; y ||= 5; '' + x + y", 0, "52"},
    RunCase{"x = 1; x ^^= 1; x", 0, "false"},
    RunCase{"x = 1; y = x++; '' + x + y", 0, "21"},
    RunCase{"x = 1; y = ++x; '' + x + y", 0, "22"},
    RunCase{"x = 1; y = x--; y = --x; '' + x + y", 0, "-1-1"},
    RunCase{"x = 'a'; x++; x", 0, "NaN"},
    RunCase{"x = 2.5; x++; x", 0, "3.5"},
    RunCase{"c.n += 5; c.n", 0, "15"},
    RunCase{"c.n++; ++c.n; c.n", 0, "12"},
    RunCase{"y = c.n--; '' + y + c.n", 0, "109"},
    RunCase{"c.n = 3; c['n'] * 2", 0, "6"},
    RunCase{"c.fixed = 5;", ZU_E_READONLY, nullptr},
    RunCase{"ro = 5; ro", 0, "3"},                  // a read-only variable ignores stores
    RunCase{"fresh = 4; fresh", 0, "4"},           // an undeclared name is created on this
    RunCase{"5++;", ZU_E_BADSTORE, nullptr}));

// In the labelled loops, i = 0 and i = 1 each add one pair before j reaches 1, and i = 2 leaves
// the outer loop, hence "0010". The switch on 2.7 selects case 2, so the fraction is dropped, not
// rounded. In "i2" the inner finally part runs before the outer catch.
INSTANTIATE_TEST_SUITE_P(Statements, ScriptRunTable, ::testing::Values(
    RunCase{"s = 0; for (i = 1; i <= 100; i++) s += i; s", 0, "5050"},
    RunCase{"s = 0; i = 0; while (i < 10) { i++; if (i % 2) continue; s += i; } s", 0, "30"},
    RunCase{"s = 0; i = 0; do { s += i; i++; } while (i < 5); s", 0, "10"},
    RunCase{"if ('false') x = 1; else x = 2; x", 0, "1"},
    RunCase{"if ('') x = 1; else x = 2; x", 0, "2"},
    RunCase{"s = ''; outer: for (i = 0; i < 3; i++) { for (j = 0; j < 3; j++) {"
            " if (j == 1) continue outer; if (i == 2) break outer; s += '' + i + j; } } s",
            0, "0010"},
    RunCase{"s = ''; a: { s += 'a'; break a; s += 'b'; } s", 0, "a"},
    RunCase{"s = ''; x = 1; switch (x) { case 1: s += 'one'; case 2: s += 'two'; break;"
            " default: s += 'other'; } s", 0, "onetwo"},
    RunCase{"s = ''; x = 9; switch (x) { case 1: s += 'one'; break; default: s += 'other'; } s",
            0, "other"},
    RunCase{"s = ''; x = 2.7; switch (x) { case 2: s = 'int'; break; default: s = 'no'; } s",
            0, "int"},
    RunCase{"s = ''; x = 'b'; y = 'b'; switch (x) { case 'a': s = 'A'; break; case y: s = 'Y'; } s",
            0, "Y"},
    RunCase{"x = 3; switch (x) { case 1: y = 1; } x", 0, "3"},  // no match leaves nothing behind
    RunCase{"var v = 2; v * 3", ZU_E_UNRESOLVED, nullptr},      // v is not registered on the context
    RunCase{"let t = 4; t + 1", 0, "5"},
    RunCase{"throw 1;", ZU_E_THROWN, nullptr},
    RunCase{"return 1;", ZU_E_BADRETURN, nullptr},
    RunCase{"s = ''; try { s += 'a'; throw 'x'; s += 'b'; } catch (err) { s += err; }"
            " finally { s += 'f'; } s", 0, "axf"},
    RunCase{"s = ''; try { s += 'a'; } catch (err) { s += 'c'; } finally { s += 'f'; } s",
            0, "af"},
    RunCase{"s = ''; try { try { throw 2; } finally { s += 'i'; } } catch (err) { s += err; } s",
            0, "i2"},
    RunCase{"s = ''; try { try { s += 't'; } finally { s += 'f'; } undeclared; } catch (err) {"
            " s += 'c'; } s", ZU_E_NOTAVAILABLE, nullptr},  // not bindable: no Error object
    RunCase{"s = ''; try { throw 3; } finally { s += 'f'; }", ZU_E_THROWN, nullptr},
    RunCase{"s = ''; try { throw 1; } catch (err) { throw 2; } finally { s += 'f'; }",
            ZU_E_THROWN, nullptr}));

TEST_F(ScriptRun, UncaughtThrowIsReportedOnce)
{
    Zu_Variant result;
    ctx.record = false;
    ASSERT_EQ(ZU_E_THROWN, Run("x = 1;\nthrow x;", result));
    // A second entry would mean the error was reported again on its way out of the script.
    ASSERT_EQ(1u, ctx.codes.size());
    EXPECT_EQ(int(ZU_E_THROWN), ctx.codes[0]);
}

TEST_F(ScriptRun, BaseHooksKeepCatchPartsFromRunning)
{
    // The base hooks clear the last error: the catch part sees no error, reports
    // 0x85000002 and passes to the finally part, after which the run goes on.
    ctx.record = false;
    Zu_Variant result;
    // The finally part lets the run continue after the skipped catch, so the status is 0 although
    // two errors were reported.
    ASSERT_EQ(0, Run("s = ''; try { throw 1; } catch (err) { s += 'c'; } finally { s += 'f'; } s",
                     result));
    EXPECT_EQ("f", TextOf(result));
    ASSERT_EQ(2u, ctx.codes.size());
    EXPECT_EQ(int(ZU_E_THROWN), ctx.codes[0]);
    EXPECT_EQ(int(ZU_E_NOTAVAILABLE), ctx.codes[1]);
    // With no finally part to pass to, the catch part's own error becomes the status of the run,
    // in place of ZU_E_THROWN.
    EXPECT_EQ(ZU_E_NOTAVAILABLE, Run("try { throw 1; } catch (err) { }", result));
}

TEST_F(ScriptRun, CaughtErrorClearsTheLastError)
{
    Zu_Variant result;
    ASSERT_EQ(0, Run("try { throw 'v'; } catch (err) { s = err; } s", result));
    EXPECT_EQ("v", TextOf(result));
    // The hook recorded the throw's code during the run; zero here shows that entering the catch
    // part consumed it.
    EXPECT_EQ(0, ZuLastManagedError());
}

TEST_F(ScriptRun, AssignmentsStoreThroughHostProperties)
{
    Zu_Variant result;
    ASSERT_EQ(0, Run("c.n = 4; c.n *= 3; c.n--;", result));
    // Reads the native field directly, so the stores must have gone through put_n: 4, then 4 * 3 =
    // 12, then 11.
    EXPECT_EQ(11, counter->value);
}

}  // namespace
