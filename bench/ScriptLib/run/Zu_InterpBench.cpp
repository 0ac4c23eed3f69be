// Benchmarks of the interpreter loop: integer sums, text joined in a loop, host property reads.
#include <benchmark/benchmark.h>

#include "ScriptLib/run/Zu_ScriptModule.h"
#include "ScriptLib/run/Zu_ScriptModuleContext.h"
#include "object/Zu_ObjectMap.h"
#include "value/Zu_Variant.h"

namespace {

class Probe : public Zu_Object {
    ZU_DECLARE_PROP_MAP()
public:
    int32_t get_size(Zu_Variant& out) const
    {
        // A constant keeps the host's work minimal, so the benchmark mostly shows the cost of
        // reaching the property.
        out.Set(int32_t(3));
        return 0;
    }
};

using Self = Probe;
static const _MAP_OBJPROP_INFO s_probeRows[] = {
    ZU_PROP_ROW("size", 1, ZU_PROP_READONLY, &Self::get_size, nullptr), ZU_MAP_END};

}  // namespace

ZU_IMPLEMENT_PROP_MAP(Probe, Zu_Object, s_probeRows)

namespace {

class BenchContext : public Zu_ScriptModuleContext {
public:
    BenchContext()
    {
        // The context lives on the stack. This extra reference keeps its count above zero when a
        // script run takes and drops references.
        AddRef();
        probe = new Probe();
        probe->AddRef();
        Zu_Variant v;
        v.SetObjectValue(probe, 0);
        AddVariable(Zu_XString("p"), v, 0);
        // Creates the variables the benchmark scripts assign to, before any script is loaded.
        for (const char* name : {"s", "i", "t"})
            AddVariable(Zu_XString(name), Zu_Variant(), 0);
    }
    ~BenchContext() override { probe->Release(); }  // the variable keeps its own reference
    Probe* probe;
};

void RunScript(benchmark::State& state, const char* source)
{
    BenchContext ctx;
    // Compiling happens once, outside the timed loop, so the figures show execution alone.
    if (ctx.LoadScript(Zu_XString("bench"), Zu_XString(source), 0) != 0) {
        state.SkipWithError("compile failed");
        return;
    }
    Zu_ScriptModule* module = ctx.GetScriptModule();
    for (auto _ : state) {
        Zu_Variant result;
        if (module->ExecuteScript(&ctx, &ctx, nullptr, nullptr, 0, result) != 0) {
            state.SkipWithError("run failed");
            // Google Benchmark expects the loop to be left after SkipWithError.
            return;
        }
        benchmark::DoNotOptimize(result);
    }
}

void BM_SumIntegers(benchmark::State& state)
{
    // The sum passes the INT32 maximum at i = 65536, where it becomes 2147516416, so most
    // additions work on larger values.
    RunScript(state, "s = 0; for (i = 1; i <= 1000000; i++) s += i; s");
}
BENCHMARK(BM_SumIntegers)->Unit(benchmark::kMillisecond);

void BM_ConcatInLoop(benchmark::State& state)
{
    // t is reset at the start of the script, so a run grows it from empty to 10000 characters.
    RunScript(state, "t = ''; for (i = 0; i < 10000; i++) t += 'x'; t");
}
BENCHMARK(BM_ConcatInLoop)->Unit(benchmark::kMillisecond);

void BM_HostPropertyReads(benchmark::State& state)
{
    // Reads size 100000 times at 3 each, so s ends at 300000.
    RunScript(state, "s = 0; for (i = 0; i < 100000; i++) s += p.size; s");
}
BENCHMARK(BM_HostPropertyReads)->Unit(benchmark::kMillisecond);

}  // namespace
