// Zu_VariantArrayBench: appending to a variant array (integers and shared texts), against a
// pre-sized array, to show that growth keeps append amortised constant.
#include <benchmark/benchmark.h>

#include "value/Zu_VariantArray.h"

namespace {

void BM_AppendInt32(benchmark::State& state)
{
    const int32_t n = int32_t(state.range(0));
    const Zu_Variant value(int32_t(7));
    for (auto _ : state) {
        Zu_VariantArrayBase block;
        for (int32_t i = 0; i < n; ++i)
            block.Add(value);
        benchmark::DoNotOptimize(block.GetAt(n - 1));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AppendInt32)->RangeMultiplier(16)->Range(16, 1 << 20);

// Each append shares the text block: one atomic increment, no copy of the text.
void BM_AppendSharedText(benchmark::State& state)
{
    const int32_t n = int32_t(state.range(0));
    const Zu_Variant value("a shared element text", -1);
    for (auto _ : state) {
        Zu_VariantArrayBase block;
        for (int32_t i = 0; i < n; ++i)
            block.Add(value);
        benchmark::DoNotOptimize(block.GetAt(n - 1));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AppendSharedText)->RangeMultiplier(16)->Range(16, 1 << 20);

// The same appends into a block sized beforehand: the cost of growth is the difference.
void BM_AppendPresized(benchmark::State& state)
{
    const int32_t n = int32_t(state.range(0));
    const Zu_Variant value(int32_t(7));
    for (auto _ : state) {
        Zu_VariantArrayBase block;
        block.SetSize(n);
        block.Truncate(0);  // keeps the block
        for (int32_t i = 0; i < n; ++i)
            block.Add(value);
        benchmark::DoNotOptimize(block.GetAt(n - 1));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AppendPresized)->RangeMultiplier(16)->Range(16, 1 << 20);

// Through the handle, as the interpreter and the error values use it.
void BM_HandleAdd(benchmark::State& state)
{
    const int32_t n = int32_t(state.range(0));
    const Zu_Variant value(int32_t(7));
    for (auto _ : state) {
        Zu_VariantArray handle;
        for (int32_t i = 0; i < n; ++i)
            handle.Add(value);
        benchmark::DoNotOptimize(handle.GetAt(n - 1));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_HandleAdd)->RangeMultiplier(16)->Range(16, 1 << 20);

}  // namespace
