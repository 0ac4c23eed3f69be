// Benchmarks of member-map lookups by name: the path of every script member access.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "object/Zu_ObjectMap.h"
#include "value/Zu_Variant.h"

namespace {

class BenchBase : public Zu_Object {
    ZU_DECLARE_PROP_MAP()
public:
    // Gives the rows a member to point at; the benchmarks look rows up and do not call it.
    int32_t get_value(Zu_Variant& out)
    {
        out.Set(int32_t(1));
        return 0;
    }
};

class BenchDerived : public BenchBase {
    ZU_DECLARE_PROP_MAP()
};

}  // namespace

// The rows differ only in name, so the lookups differ only in the name sought and the table that
// holds it.
#define BENCH_ROW(n) ZU_PROP_ROW(n, 100, 0, &BenchBase::get_value, nullptr)
static const _MAP_OBJPROP_INFO s_baseRows[] = {
    BENCH_ROW("left"),   BENCH_ROW("top"),    BENCH_ROW("width"), BENCH_ROW("height"),
    BENCH_ROW("visible"), BENCH_ROW("enabled"), BENCH_ROW("text"), BENCH_ROW("color"),
    ZU_MAP_END};
static const _MAP_OBJPROP_INFO s_derivedRows[] = {
    BENCH_ROW("value"), BENCH_ROW("format"), BENCH_ROW("maxLength"), BENCH_ROW("readOnly"),
    ZU_MAP_END};
// The two maps chain BenchDerived to BenchBase to Zu_Object, and the row tables must be defined
// before these lines use them.
ZU_IMPLEMENT_PROP_MAP(BenchBase, Zu_Object, s_baseRows)
ZU_IMPLEMENT_PROP_MAP(BenchDerived, BenchBase, s_derivedRows)

static void BM_FindPropInfo(benchmark::State& state)
{
    BenchDerived object;
    const Zu_Object& target = object;
    // One name from the derived rows, two from the base rows and one in neither table, so the
    // average mixes near hits, inherited hits and a miss.
    const char* names[] = {"value", "color", "left", "missing"};
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(target.FindObjPropInfo(names[i & 3]));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
// Runs with 1, 2, 4 and 8 threads; each has its own object but they share the static tables.
BENCHMARK(BM_FindPropInfo)->ThreadRange(1, 8);

static void BM_FindPropFuncIdx(benchmark::State& state)
{
    std::vector<std::string> names;
    for (int i = 0; i < 64; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "prop%02d", i);
        names.push_back(name);
    }
    std::vector<_MAP_OBJPROP_INFO> rows(names.size());
    // The rows hold pointers into the strings of names, so names must be complete before this loop
    // and must not change while rows is in use.
    for (size_t i = 0; i < names.size(); ++i)
        rows[i].name = names[i].c_str();
    SortObjPropMap(rows.data(), int(rows.size()));
    size_t i = 0;
    for (auto _ : state) {
        // With 64 names, i & 63 walks through them and wraps: 63 is followed by 0.
        benchmark::DoNotOptimize(FindObjPropFuncIdx(rows.data(), int(rows.size()), names[i & 63].c_str()));
        ++i;
    }
}
BENCHMARK(BM_FindPropFuncIdx);
