// Benchmarks of the script Array's hot paths: push, element reads by index and join.
#include <benchmark/benchmark.h>

#include "ScriptLib/builtins/Zu_JArrayObject.h"
#include "foundation/Zu_XString.h"
#include "object/Zu_ObjectPtr.h"
#include "value/Zu_Variant.h"

namespace {

// An array of n INT32 elements, filled through push.
Zu_ObjectPtr Filled(int32_t n)
{
    auto* array = new Zu_JArrayObject();
    // Holds the array from the start, so it has an owner during the pushes and is handed to the
    // caller with its reference.
    Zu_ObjectPtr keep(array);
    Zu_Variant result;
    for (int32_t k = 0; k < n; ++k) {
        Zu_Variant v(k);
        array->method_push(&v, 1, result);
    }
    return keep;
}

void BM_Push(benchmark::State& state)
{
    const int32_t n = int32_t(state.range(0));
    for (auto _ : state) {
        // The array is built and freed inside the timed loop, so the figure covers allocation,
        // growth and release as well as the pushes.
        Zu_ObjectPtr array = Filled(n);
        benchmark::DoNotOptimize(array.GetPtr());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Push)->Arg(1000)->Arg(100000);

void BM_ElementRead(benchmark::State& state)
{
    const int32_t n = int32_t(state.range(0));
    Zu_ObjectPtr keep = Filled(n);
    const auto* array = static_cast<const Zu_JArrayObject*>(keep.GetPtr());
    int32_t k = 0;
    for (auto _ : state) {
        // Consuming the result stops the compiler from dropping the read.
        benchmark::DoNotOptimize(array->GetElement(k));
        // Wraps by comparison, avoiding a division in the timed loop: for n = 1000, k goes from
        // 999 back to 0.
        if (++k == n)
            k = 0;
    }
}
BENCHMARK(BM_ElementRead)->Arg(1000)->Arg(100000);

void BM_Join(benchmark::State& state)
{
    const int32_t n = int32_t(state.range(0));
    Zu_ObjectPtr keep = Filled(n);
    const auto* array = static_cast<const Zu_JArrayObject*>(keep.GetPtr());
    const Zu_XString separator(",");
    for (auto _ : state) {
        // A fresh string per pass makes the measurement include building the result from nothing.
        Zu_XString text;
        array->Join(separator, text);
        benchmark::DoNotOptimize(text.GetLength());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Join)->Arg(1000)->Arg(100000);

}  // namespace
