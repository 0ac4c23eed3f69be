// Zu_HashArrayBench: name lookup and append in the name-keyed container at several sizes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "object/Zu_HashArray.h"

namespace {

std::vector<std::string> MakeNames(int count, const char* prefix)
{
    std::vector<std::string> names;
    names.reserve(size_t(count));
    char text[32];
    for (int i = 0; i < count; ++i) {
        std::snprintf(text, sizeof text, "%s%d", prefix, i);
        names.emplace_back(text);
    }
    return names;
}

// Hits: every lookup finds its name; the names are visited in a stride to defeat the order.
void BM_FindIndexHit(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::vector<std::string> names = MakeNames(count, "member_");
    Zu_XStrHashArrayBase array;
    for (const std::string& name : names)
        array.AddUnique(name.c_str());
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(array.FindIndex(names[i].c_str()));
        i += 7919;
        if (i >= names.size())
            i %= names.size();
    }
    state.counters["buckets"] = array.GetBucketCount();
}
BENCHMARK(BM_FindIndexHit)->Arg(10)->Arg(1000)->Arg(100000);

void BM_FindIndexMiss(benchmark::State& state)
{
    const int count = int(state.range(0));
    Zu_XStrHashArrayBase array;
    for (const std::string& name : MakeNames(count, "member_"))
        array.AddUnique(name.c_str());
    const std::vector<std::string> misses = MakeNames(1024, "absent_");
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(array.FindIndex(misses[i].c_str()));
        i = (i + 1) & 1023;
    }
}
BENCHMARK(BM_FindIndexMiss)->Arg(10)->Arg(1000)->Arg(100000);

// Building a container of n names: amortised constant time per append.
void BM_AddUnique(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::vector<std::string> names = MakeNames(count, "member_");
    for (auto _ : state) {
        Zu_XStrHashArrayBase array;
        for (const std::string& name : names)
            array.AddUnique(name.c_str());
        benchmark::DoNotOptimize(array.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AddUnique)->Arg(10)->Arg(1000)->Arg(100000);

}  // namespace
