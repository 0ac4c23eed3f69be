// Benchmarks of the UTF-8 <-> UTF-16 conversions on a 10 MB mostly-ASCII text with some accents
// and CJK, beside a memcpy of the same UTF-8 bytes. Bytes processed count the UTF-8 form.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/Zu_Utf8.h"
#include "foundation/Zu_WString.h"
#include "foundation/Zu_XString.h"

namespace {

const std::string& Text()
{
    static const std::string text = [] {
        static const char* const kWords[] = {"the ", "quick ", "brown ", "fox ", "jumps ", "over ",
                                             "a ", "lazy ", "dog, ", "and ", "then ", "rests. "};
        std::string s;
        s.reserve(10u << 20);
        for (unsigned i = 0; s.size() < (10u << 20) - 8; ++i) {
            s += kWords[i % 12];
            if (i % 7 == 3)
                s += "caf\xC3\xA9 ";  // an accent every few words
            if (i % 41 == 17)
                s += "\xE4\xB8\xAD\xE6\x96\x87 ";  // CJK now and then
        }
        return s;
    }();
    return text;
}

const std::vector<zu_wchar>& Units()
{
    static const std::vector<zu_wchar> units = [] {
        std::vector<zu_wchar> u(Text().size() + 1);
        u.resize(size_t(ZuToWChars(u.data(), Text().data(), int(Text().size()))));
        return u;
    }();
    return units;
}

void Done(benchmark::State& state)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Text().size()));
}

}  // namespace

static void BM_Memcpy(benchmark::State& state)
{
    const std::string& text = Text();
    std::vector<char> out(text.size());
    for (auto _ : state) {
        std::memcpy(out.data(), text.data(), text.size());
        benchmark::ClobberMemory();
    }
    Done(state);
}
BENCHMARK(BM_Memcpy);

static void BM_ToWChars(benchmark::State& state)
{
    const std::string& text = Text();
    std::vector<zu_wchar> out(text.size() + 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ZuToWChars(out.data(), text.data(), int(text.size())));
        benchmark::ClobberMemory();
    }
    Done(state);
}
BENCHMARK(BM_ToWChars);

static void BM_WStringSet(benchmark::State& state)
{
    const std::string& text = Text();
    for (auto _ : state) {
        Zu_WString w;
        w.Set(text.data(), int(text.size()));
        benchmark::DoNotOptimize(w.GetDataPtr());
    }
    Done(state);
}
BENCHMARK(BM_WStringSet);

static void BM_ToXChars(benchmark::State& state)
{
    const std::vector<zu_wchar>& units = Units();
    std::vector<char> out(units.size() * 3 + 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ZuToXChars(out.data(), units.data(), int(units.size())));
        benchmark::ClobberMemory();
    }
    Done(state);
}
BENCHMARK(BM_ToXChars);

static void BM_GetWCharLength(benchmark::State& state)
{
    const std::vector<zu_wchar>& units = Units();
    for (auto _ : state)
        benchmark::DoNotOptimize(ZuGetWCharLength(units.data(), int(units.size())));
    Done(state);
}
BENCHMARK(BM_GetWCharLength);

static void BM_XStringSetWide(benchmark::State& state)
{
    const std::vector<zu_wchar>& units = Units();
    for (auto _ : state) {
        Zu_XString x;
        x.Set(units.data(), int(units.size()));
        benchmark::DoNotOptimize(x.GetDataPtr());
    }
    Done(state);
}
BENCHMARK(BM_XStringSetWide);
