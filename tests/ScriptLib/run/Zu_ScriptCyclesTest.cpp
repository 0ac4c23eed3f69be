// Releasing what scripts build: deep chains of objects, arrays and closures free on small
// stacks; reference cycles are freed while the context lives (memory stays bounded) and when it
// goes; objects a host holds, and what they reach, survive every collection.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstddef>
#include <string>

#include "ScriptLib/run/Zu_ScriptHostTestUtil.h"
#include "Zu_SmallStackTestUtil.h"
#include "object/Zu_CycleCollector.h"
#include "object/Zu_ObjectPtr.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// Bytes of heap in use.
size_t HeapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// A host object scripts can store things in; counts its instances.
class HostBox : public Zu_Object {
public:
    static int s_live;
    HostBox() { ++s_live; }
    ~HostBox() override { --s_live; }
    using Zu_Object::AddVariable;
    int32_t AddVariable(const Zu_XString&, const Zu_Variant& value, int) override
    {
        m_item.SetValue(value.Deref());
        return 0;
    }
    int32_t GetVariable(const Zu_XString&, Zu_Variant& out, int) const override
    {
        out.SetValue(m_item);
        return 0;
    }
    // Drops the item (which may hold the last reference to this box).
    void Empty()
    {
        Zu_Variant item(m_item);
        m_item.Reset();
    }
    Zu_Variant m_item;
};
int HostBox::s_live = 0;

// A host with a box named "probe" among its context variables; the test's own reference to
// the box goes before the host.
struct ProbedHost {
    HostBox* probe = new HostBox();
    ScriptHost host{Hooks::Base};
    ProbedHost()
    {
        probe->AddRef();
        host.ctx.AddVariable(Zu_XString("probe"), Zu_Variant(probe), 0);
    }
    ~ProbedHost() { probe->Release(); }
};

// A chain of the given depth: init, then step repeated by a loop.
struct ChainCase {
    const char* init;
    const char* step;
};

std::string Chain(const ChainCase& c, int links)
{
    return std::string(c.init) + " for (var i = 0; i < " + std::to_string(links) + "; i++) " +
           c.step + " 'built'";
}

const ChainCase kChains[] = {
    {"var o = {};", "o = {p: o};"},
    {"var a = [];", "a = [a, 1];"},
    {"var o = {};", "o = {p: [o]};"},
    // Each closure's run table holds the one before it.
    {"function mk(g) { return function () { return g; }; } var f = function () {};", "f = mk(f);"},
    {"function mk(g) { var h = function () { return g; }; return {h: h}; } var f = {};",
     "f = mk(f);"},
};

}  // namespace

TEST(ScriptRelease, DeepChainsFreeOnSmallThreadStacks)
{
    for (const ChainCase& c : kChains) {
        const std::string source = Chain(c, 100000);
        RunOnStack(256 * 1024, [&source] {
            ExpectScriptCase(ScriptRunCase{source.c_str(), 0, "built"}, Hooks::Base);
        });
    }
}

TEST(ScriptRelease, AMillionLinkChainFrees)
{
    ExpectScriptCase(ScriptRunCase{Chain(kChains[0], 1000000).c_str(), 0, "built"}, Hooks::Base);
}

// Closures made in one run share its table: many of them make no chain, and each still sees
// the table's current values.
TEST(ScriptRelease, ClosuresMadeInOneRunShareItsTable)
{
    ExpectScriptCase(ScriptRunCase{"function build(n) { var f = function () { return 0; };\n"
                                   "for (var i = 0; i < n; i++) { var g = f; f = function () { return g; }; }\n"
                                   "return f; } build(100000)() === build(100000)() ? 0 : 'own'",
                                   0, "own"},
                     Hooks::Base);
}

// Every script leaves a cycle holding the probe; it must be gone with the context.
class ScriptCycleCases : public ::testing::TestWithParam<const char*> {};

TEST_P(ScriptCycleCases, FreedWhenTheContextGoes)
{
    ASSERT_EQ(0, HostBox::s_live);
    {
        ProbedHost probed;
        Zu_Variant result;
        ASSERT_EQ(0, probed.host.Run(GetParam(), result)) << GetParam();
        EXPECT_EQ(1, HostBox::s_live);
    }
    EXPECT_EQ(0, HostBox::s_live) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Cycles, ScriptCycleCases, ::testing::Values(
    "var o = {}; o.self = o; o.p = probe; o = null; 1",
    "var a = []; a.push(a); a.push(probe); a = null; 1",
    "var a = {}, b = {a: a}; a.b = b; b.p = probe; 1",
    "function D() {} D.prototype.constructor = D; D.p = probe; var d = new D(); 1",
    "function D() {} D.prototype.p = probe; 1",
    "function D() {} function E() {} E.prototype = new D(); E.prototype.constructor = E;\n"
    "E.p = probe; var e = new E(); 1",
    "var D = function () {}; D.prototype.x = 1; D.p = probe; D = null; 1",
    "function P() {} var x = new P(); x.me = x; x.p = probe; x = null; 1",
    "var e = new Error('x'); e.self = e; e.p = probe; e = null; 1",
    "eval('var e = {}; e.self = e; e.p = probe'); 1",
    // Closures and the tables of the runs that made them.
    "function outer() { var keep = probe; var g = function () { return keep; }; return 1; } outer()",
    "function outer() { var self; self = function () { return self; }; self.p = probe; return self; }\n"
    "var f = outer(); f = null; 1",
    "function mk(n) { var k = probe; function a() { return b; } function b() { return a; } return n; }\n"
    "for (var i = 0; i < 5; i++) mk(i); 1",
    "function rec(n) { var k = probe; var f = function () { return n; }; return n ? rec(n - 1) : f; }\n"
    "rec(5)(); 1"));

// A call's values do not outlive it in its function's table: only the host and the context
// variable hold the probe once each script has run.
class ReturnedCallCases : public ::testing::TestWithParam<const char*> {};

TEST_P(ReturnedCallCases, LeaveNoReferenceInTheFunctionsTable)
{
    ProbedHost probed;
    Zu_Variant result;
    const int32_t before = probed.probe->GetRefCount();
    ASSERT_EQ(0, probed.host.Run(GetParam(), result)) << GetParam();
    result.Reset();
    EXPECT_EQ(before, probed.probe->GetRefCount()) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Locals, ReturnedCallCases, ::testing::Values(
    "function f(x) { return 1; } f(probe)",
    "function f() { var k = probe; return 1; } f()",
    "function T(v) { this.v = v; } var t = new T(probe); t = null; 1",
    "function f(x) { var k = {p: x}; return k.p === x; } f(probe)",
    "function r(n, x) { return n ? r(n - 1, x) : 1; } r(3, probe)",
    "var o = {m: function (x) { var k = x; return 1; }}; o.m(probe)",
    "function f(x) { eval('var e = x'); return 1; } f(probe)"));

// The same with script classes: instances and class objects are traced.
class ClassCycleCases : public ::testing::TestWithParam<const char*> {};

TEST_P(ClassCycleCases, FreedWhenTheContextGoes)
{
    ASSERT_EQ(0, HostBox::s_live);
    {
        ProbedHost probed;
        Zu_Variant result;
        ASSERT_EQ(0, probed.host.Run(GetParam(), result, true)) << GetParam();
        EXPECT_EQ(1, HostBox::s_live);
    }
    EXPECT_EQ(0, HostBox::s_live) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Classes, ClassCycleCases, ::testing::Values(
    "class A { var me; var p; } var a = new A(); a.me = a; a.p = probe; a = null; 1",
    "class A { var me; var p; function A(x) { this.me = this; this.p = x; } } new A(probe); 1",
    "class A { var p; } class B extends A { var me; } var b = new B(); b.me = b; b.p = probe; 1",
    "class A { var f; var p; function A() { var self = this; this.f = function () { return self; }; } }\n"
    "var a = new A(); a.p = probe; a = null; 1",
    "class A { static var keep; var p; } A.keep = new A(); A.keep.p = probe; 1",
    "class A { var p; function m() { return 1; } } var a = new A(); a.p = probe; var m = a.m;\n"
    "m.owner = a; a.m2 = m; a = null; m = null; 1"));

TEST(ScriptCycles, ASelfHoldingInstanceInALoopIsCollected)
{
    ScriptHost host(Hooks::Base);
    Zu_Variant result;
    ASSERT_EQ(0, host.Run("class A { var me; function A() { this.me = this; } }\n"
                          "for (var i = 0; i < 30000; i++) new A(); 'done'",
                          result, true));
    EXPECT_EQ("done", TextOf(result));
    host.ctx.GetCycleCollector().Collect();
    EXPECT_GE(host.ctx.GetCycleCollector().GetFreedCount(), 30000);
}

// A member function or base part that outlives the instance sees no freed object.
class ClassPartCases : public ::testing::TestWithParam<ScriptRunCase> {};

TEST_P(ClassPartCases, OutliveTheirInstance)
{
    ExpectScriptCase(GetParam(), Hooks::Base, true);
}

INSTANTIATE_TEST_SUITE_P(Links, ClassPartCases, ::testing::Values(
    ScriptRunCase{"class A { var x = 1; function m() { return 5; } } var f = new A().m;\n"
                  "for (var i = 0; i < 30000; i++) { var t = {}; t.t = t; } f()", 0, "5"},
    ScriptRunCase{"class A { var x = 1; function m() { return typeof this; } } var f = new A().m;\n"
                  "for (var i = 0; i < 30000; i++) { var t = {}; t.t = t; } f()", ZU_E_NOTHIS, nullptr},
    ScriptRunCase{"class A { var x = 1; function get() { return this.x; } }\n"
                  "class B extends A { function up() { return super; } } var s = new B().up();\n"
                  "for (var i = 0; i < 30000; i++) { var t = {}; t.t = t; } s.get()", 0, "1"}));

// A literal's method names the literal as its parent (bare names inside it see the literal's
// members) without holding it: once the literal is freed, by its last release or as a cycle,
// the method sees no parent instead of a freed object.
class LiteralMethodCases : public ::testing::TestWithParam<ScriptRunCase> {};

TEST_P(LiteralMethodCases, OutliveTheirLiteral)
{
    ExpectScriptCase(GetParam(), Hooks::Base);
}

INSTANTIATE_TEST_SUITE_P(Parents, LiteralMethodCases, ::testing::Values(
    ScriptRunCase{"var o = {x: 1, m: function () { return typeof x; }}; var f = o.m; f()", 0,
                  "number"},
    ScriptRunCase{"var f = ({x: 1, m: function () { return typeof x; }}).m; f()", 0, "undefined"},
    ScriptRunCase{"var o = {x: 1, m: function () { return typeof x; }}; o.self = o; var f = o.m;\n"
                  "o = null; for (var i = 0; i < 30000; i++) { var t = {}; t.t = t; } f()",
                  0, "undefined"}));

TEST(ScriptCycles, ALoopOfAMillionSelfReferencingObjectsRunsInBoundedMemory)
{
    ScriptHost host(Hooks::Base);
    const size_t before = HeapInUse();
    Zu_Variant result;
    ASSERT_EQ(0, host.Run("for (var i = 0; i < 1000000; i++) { var o = {}; o.self = o; } 'done'",
                          result));
    EXPECT_EQ("done", TextOf(result));
    // Without collection the million objects would still be held here (about 288 MB).
    const size_t after = HeapInUse();
    EXPECT_LT(after, before + (32u << 20)) << (after - before);
    EXPECT_GE(host.ctx.GetCycleCollector().GetFreedCount(), 990000);
}

TEST(ScriptCycles, HostHeldObjectsAndWhatTheyReachSurviveCollections)
{
    const char* garbage = "for (var i = 0; i < 50000; i++) { var t = {}; t.t = t; } t = null; 1";
    ProbedHost probed;
    ScriptHost& host = probed.host;
    Zu_Variant kept;
    // A cycle the host holds through a result, and one that only the host's box reaches (the
    // collector cannot see the box's reference).
    ASSERT_EQ(0, host.Run("(function () { var o = {v: 42}; o.self = o; var q = {w: 7, back: probe};\n"
                          "q.me = q; probe.item = q; return o; })()",
                          kept));
    Zu_Variant ignored;
    ASSERT_EQ(0, host.Run(garbage, ignored));
    host.ctx.GetCycleCollector().Collect();
    EXPECT_GE(host.ctx.GetCycleCollector().GetFreedCount(), 50000);

    Zu_Object* o = kept.Deref().ToObject();
    ASSERT_NE(nullptr, o);
    Zu_Variant v;
    ASSERT_EQ(0, o->GetVariable(Zu_XString("v"), v, 0));
    EXPECT_EQ("42", TextOf(v));
    Zu_Variant q;
    probed.probe->GetVariable(Zu_XString("item"), q, 0);
    ASSERT_NE(nullptr, q.Deref().ToObject());
    Zu_Variant w;
    ASSERT_EQ(0, q.Deref().ToObject()->GetVariable(Zu_XString("w"), w, 0));
    EXPECT_EQ("7", TextOf(w));
    // A host that lets go of script objects outside a run does so with the context's collector
    // current, so that the cycles they end in are still found.
    Zu_CycleCollector::Current collecting(&host.ctx.GetCycleCollector());
    q.Reset();
    probed.probe->Empty();  // the host's own cycle through its box
    kept.Reset();
}

// Cycles a loop makes are freed while the run goes on, whatever else the candidates hold: a
// long-lived tree that every collection finds live, or a first phase that drives the threshold
// up before the garbage comes. What the run leaves is found by one more collection.
struct LoopCycleCase {
    const char* source;  // gives "done"
    int64_t cycles;      // objects in the cycles it cuts loose (a global holds the last one made)
};

class ScriptLoopCycles : public ::testing::TestWithParam<LoopCycleCase> {};

TEST_P(ScriptLoopCycles, AreFreedAsTheyGo)
{
    const LoopCycleCase& c = GetParam();
    ScriptHost host(Hooks::Base);
    Zu_Variant result;
    ASSERT_EQ(0, host.Run(c.source, result)) << c.source;
    EXPECT_EQ("done", TextOf(result)) << c.source;
    Zu_CycleCollector& collector = host.ctx.GetCycleCollector();
    EXPECT_GE(collector.GetFreedCount(), c.cycles * 3 / 4) << c.source;
    collector.Collect();
    EXPECT_GE(collector.GetFreedCount(), c.cycles) << c.source;
}

#define ZU_TREE                                                                          \
    "function T(l, r) { this.l = l; this.r = r; }\n"                                     \
    "function mk(d) { return d ? new T(mk(d - 1), mk(d - 1)) : new T(null, null); }\n" \
    "function ck(n) { return n.l ? 1 + ck(n.l) + ck(n.r) : 1; }\n"

INSTANTIATE_TEST_SUITE_P(Loops, ScriptLoopCycles, ::testing::Values(
    LoopCycleCase{"function mk() { var self = function () { return self; }; return 1; }\n"
                  "for (var i = 0; i < 40000; i++) mk(); 'done'", 40000},
    LoopCycleCase{"for (var i = 0; i < 40000; i++) { var a = [i]; a.push(a); } 'done'", 39999},
    LoopCycleCase{"for (var i = 0; i < 40000; i++) { var F = function () {}; var f = new F();\n"
                  "F.prototype.last = f; } 'done'", 40000},
    // The tree's nodes are candidates of every collection; so is a cycle that hangs off it and
    // is cut loose later.
    LoopCycleCase{ZU_TREE "var keep = mk(12); var s = 0;\n"
                  "for (var i = 0; i < 20000; i++) { var t = {n: i}; t.t = t; s += ck(keep.l.l.l.l.l.l); }\n"
                  "keep.l.up = {}; keep.l.up.down = keep.l.up; keep.l.up = null;\n"
                  "ck(keep) === 8191 && s === 20000 * 127 ? 'done' : s", 20000},
    // Held candidates grow the threshold; once they go, it falls back as the garbage comes.
    LoopCycleCase{"var keep = []; for (var i = 0; i < 200000; i++) keep.push({v: i}); keep = null;\n"
                  "for (var i = 0; i < 400000; i++) { var t = {}; t.t = t; } 'done'", 399999}));
