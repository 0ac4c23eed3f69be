// Zu_VarOperatorsBench: the interpreter's hottest operator pairs: integer and double addition
// (no allocation), text joins, and comparisons of numbers and texts.
#include <benchmark/benchmark.h>

#include <string>

#include "value/Zu_VarOperators.h"

namespace {

// An accumulator loop as a script's `sum = sum + i` runs it: the result is the left operand.
void BM_AddInt32(benchmark::State& state)
{
    Zu_Variant sum(0);
    const Zu_Variant step(3);
    for (auto _ : state) {
        Var_Add(sum, step, sum);
        benchmark::DoNotOptimize(sum.m_val.intVal);
    }
}
BENCHMARK(BM_AddInt32);

void BM_AddDouble(benchmark::State& state)
{
    Zu_Variant sum;
    sum.AssignDouble(0.5);
    Zu_Variant step;
    step.AssignDouble(0.25);
    for (auto _ : state) {
        Var_Add(sum, step, sum);
        benchmark::DoNotOptimize(sum.m_val.dblVal);
    }
}
BENCHMARK(BM_AddDouble);

// Mixed INT32 and DOUBLE goes through the pair table.
void BM_AddInt32Double(benchmark::State& state)
{
    const Zu_Variant a(7);
    Zu_Variant b, result;
    b.AssignDouble(0.25);
    for (auto _ : state) {
        Var_Add(a, b, result);
        benchmark::DoNotOptimize(result.m_val.dblVal);
    }
}
BENCHMARK(BM_AddInt32Double);

void BM_SubMulInt32(benchmark::State& state)
{
    const Zu_Variant a(123456), b(789);
    Zu_Variant result;
    for (auto _ : state) {
        Var_Sub(a, b, result);
        Var_Mul(result, b, result);
        benchmark::DoNotOptimize(result.m_val.dblVal);
    }
}
BENCHMARK(BM_SubMulInt32);

// One new block per join: the length of the texts is the range.
void BM_ConcatStrings(benchmark::State& state)
{
    const std::string text(size_t(state.range(0)), 'x');
    const Zu_Variant a(text.c_str(), int(text.size())), b(text.c_str(), int(text.size()));
    Zu_Variant result;
    for (auto _ : state) {
        Var_Add(a, b, result);
        benchmark::DoNotOptimize(result.m_val.strVal.GetDataPtr());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_ConcatStrings)->Arg(8)->Arg(64)->Arg(4096);

// A number joined to a text: the integer's digits need no block of their own.
void BM_ConcatStringInt32(benchmark::State& state)
{
    const Zu_Variant a("item #", -1), b(123456);
    Zu_Variant result;
    for (auto _ : state) {
        Var_Add(a, b, result);
        benchmark::DoNotOptimize(result.m_val.strVal.GetDataPtr());
    }
}
BENCHMARK(BM_ConcatStringInt32);

void BM_CompareInt32(benchmark::State& state)
{
    const Zu_Variant a(5), b(7);
    for (auto _ : state) {
        bool less = a < b;
        bool equal = a == b;
        benchmark::DoNotOptimize(less);
        benchmark::DoNotOptimize(equal);
    }
}
BENCHMARK(BM_CompareInt32);

void BM_CompareIntString(benchmark::State& state)
{
    const Zu_Variant a(5), b("7", 1);
    for (auto _ : state) {
        bool less = a < b;
        benchmark::DoNotOptimize(less);
    }
}
BENCHMARK(BM_CompareIntString);

void BM_CompareStrings(benchmark::State& state)
{
    const Zu_Variant a("alphabet soup", -1), b("alphabet stew", -1);
    for (auto _ : state) {
        bool less = a < b;
        bool equal = a == b;
        benchmark::DoNotOptimize(less);
        benchmark::DoNotOptimize(equal);
    }
}
BENCHMARK(BM_CompareStrings);

void BM_VarCmpInt32(benchmark::State& state)
{
    const Zu_Variant a(5), b(7);
    for (auto _ : state)
        benchmark::DoNotOptimize(Var_Cmp(a, b, ZU_CMP_LT));
}
BENCHMARK(BM_VarCmpInt32);

}  // namespace
