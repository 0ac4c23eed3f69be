// Benchmarks of the shortest-digit conversion.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "foundation/Zu_Dtoa.h"

namespace {

std::vector<double> RandomBitPatterns()
{
    std::vector<double> values;
    // The standard fixes this generator's output for a given seed, so each run converts the same
    // 4,096 values.
    std::mt19937_64 gen(42);
    while (values.size() < 4096) {
        uint64_t bits = gen();
        double d;
        std::memcpy(&d, &bits, sizeof(d));
        // Patterns with all exponent bits set are infinities or NaNs, about one in 2,048. They are
        // dropped and the loop draws again.
        if (std::isfinite(d))
            values.push_back(d);
    }
    return values;
}

// Values a script typically prints: small integers and short decimals.
std::vector<double> EverydayValues()
{
    std::vector<double> values;
    // Even i gives a whole number, odd i a decimal: 4 gives 28, 5 gives about 0.05.
    for (int i = 0; i < 4096; ++i)
        values.push_back(i % 2 ? i * 0.01 : double(i * 7));
    return values;
}

void Convert(benchmark::State& state, const std::vector<double>& values)
{
    size_t i = 0;
    for (auto _ : state) {
        int decpt, sign;
        char* s = zu_dtoa(values[i], 0, &decpt, &sign);
        benchmark::DoNotOptimize(s);
        // The digits are released in each pass, so the time covers the conversion and its release.
        zu_freedtoa(s);
        i = (i + 1) % values.size();
    }
}

void BM_DtoaRandomBits(benchmark::State& state)
{
    static const std::vector<double> values = RandomBitPatterns();
    Convert(state, values);
}
BENCHMARK(BM_DtoaRandomBits);

void BM_DtoaEveryday(benchmark::State& state)
{
    static const std::vector<double> values = EverydayValues();
    Convert(state, values);
}
BENCHMARK(BM_DtoaEveryday);

void BM_DtoaParallel(benchmark::State& state)
{
    // Initialisation of a local static is thread-safe: the four threads share one read-only list,
    // while each keeps its own index and state.
    static const std::vector<double> values = RandomBitPatterns();
    Convert(state, values);
}
BENCHMARK(BM_DtoaParallel)->Threads(4);

}  // namespace
