// Benchmarks of Zu_XString: appending short texts and sharing copies.
#include <benchmark/benchmark.h>

#include "foundation/Zu_XString.h"

static void BM_AppendShortTexts(benchmark::State& state)
{
    const int pieces = int(state.range(0));
    for (auto _ : state) {
        Zu_XString s;
        for (int i = 0; i < pieces; ++i)
            s += "word ";
        benchmark::DoNotOptimize(s.GetDataPtr());
    }
    // Counts appends, so the rates for 16 and 1,024 pieces compare the cost per append as the text
    // grows.
    state.SetItemsProcessed(state.iterations() * pieces);
}
BENCHMARK(BM_AppendShortTexts)->Arg(16)->Arg(1024);

static void BM_AppendWideUnits(benchmark::State& state)
{
    for (auto _ : state) {
        Zu_XString s;
        for (int i = 0; i < 256; ++i)
            s += zu_wchar(0x20AC);
        benchmark::DoNotOptimize(s.GetDataPtr());
    }
}
BENCHMARK(BM_AppendWideUnits);

static void BM_CopyShared(benchmark::State& state)
{
    Zu_XString source("a text shared by many handles", -1);
    for (auto _ : state) {
        // The copy dies at the end of each pass, so taking and dropping a share are both timed.
        Zu_XString copy(source);
        benchmark::DoNotOptimize(copy.GetDataPtr());
    }
}
BENCHMARK(BM_CopyShared);

static void BM_CopyThenWrite(benchmark::State& state)
{
    // The source outlives every copy, so the text still has a second holder when SetAt writes, and
    // each pass has to unshare again.
    Zu_XString source("a text shared by many handles", -1);
    for (auto _ : state) {
        Zu_XString copy(source);
        copy.SetAt(0, 'A');  // unshares: one block and one copy of the bytes
        benchmark::DoNotOptimize(copy.GetDataPtr());
    }
}
BENCHMARK(BM_CopyThenWrite);
