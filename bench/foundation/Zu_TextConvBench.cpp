// Benchmarks of the UTF-8 <-> UTF-16 conversions on a mostly-ASCII text with some accents and
// CJK, beside a memcpy of the same UTF-8 bytes and beside the conversions' floors, which move as
// many bytes and units and decode nothing: 10 MB, and 256 KB, which stays in the cache and so
// shows the conversion's own cost. Bytes processed count the UTF-8 form.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/Zu_Utf8.h"
#include "foundation/Zu_WString.h"
#include "foundation/Zu_XString.h"

namespace {

constexpr int64_t kBig = 10 << 20, kSmall = 256 << 10;

// The text, about `size` bytes of it.
std::string Make(int64_t size)
{
    static const char* const kWords[] = {"the ", "quick ", "brown ", "fox ", "jumps ", "over ",
                                         "a ", "lazy ", "dog, ", "and ", "then ", "rests. "};
    std::string s;
    s.reserve(size_t(size));
    for (unsigned i = 0; int64_t(s.size()) < size - 8; ++i) {
        s += kWords[i % 12];
        if (i % 7 == 3)
            s += "caf\xC3\xA9 ";  // an accent every few words
        if (i % 41 == 17)
            s += "\xE4\xB8\xAD\xE6\x96\x87 ";  // CJK now and then
    }
    return s;
}

const std::string& Text(const benchmark::State& state)
{
    static const std::string big = Make(kBig), small = Make(kSmall);
    return state.range(0) == kBig ? big : small;
}

const std::vector<zu_wchar>& Units(const benchmark::State& state)
{
    static std::vector<zu_wchar> big, small;
    std::vector<zu_wchar>& units = state.range(0) == kBig ? big : small;
    if (units.empty()) {
        const std::string& text = Text(state);
        units.resize(text.size() + 1);
        units.resize(size_t(ZuToWChars(units.data(), text.data(), int(text.size()))));
    }
    return units;
}

void Done(benchmark::State& state)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Text(state).size()));
}

}  // namespace

static void BM_Memcpy(benchmark::State& state)
{
    const std::string& text = Text(state);
    std::vector<char> out(text.size());
    for (auto _ : state) {
        std::memcpy(out.data(), text.data(), text.size());
        benchmark::ClobberMemory();
    }
    Done(state);
}
BENCHMARK(BM_Memcpy)->Arg(kBig)->Arg(kSmall);

// The floors: each byte widened to a unit, each unit narrowed to its low byte.
static void BM_Widen(benchmark::State& state)
{
    const std::string& text = Text(state);
    std::vector<zu_wchar> out(text.size());
    for (auto _ : state) {
        const unsigned char* __restrict from = reinterpret_cast<const unsigned char*>(text.data());
        zu_wchar* __restrict to = out.data();
        for (size_t i = 0, n = text.size(); i < n; ++i)
            to[i] = from[i];
        benchmark::ClobberMemory();
    }
    Done(state);
}
BENCHMARK(BM_Widen)->Arg(kBig)->Arg(kSmall);

static void BM_Narrow(benchmark::State& state)
{
    const std::vector<zu_wchar>& units = Units(state);
    std::vector<char> out(units.size());
    for (auto _ : state) {
        const zu_wchar* __restrict from = units.data();
        char* __restrict to = out.data();
        for (size_t i = 0, n = units.size(); i < n; ++i)
            to[i] = char(from[i]);
        benchmark::ClobberMemory();
    }
    Done(state);
}
BENCHMARK(BM_Narrow)->Arg(kBig)->Arg(kSmall);

static void BM_ToWChars(benchmark::State& state)
{
    const std::string& text = Text(state);
    std::vector<zu_wchar> out(text.size() + 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ZuToWChars(out.data(), text.data(), int(text.size())));
        benchmark::ClobberMemory();
    }
    Done(state);
}
BENCHMARK(BM_ToWChars)->Arg(kBig)->Arg(kSmall);

static void BM_WStringSet(benchmark::State& state)
{
    const std::string& text = Text(state);
    for (auto _ : state) {
        Zu_WString w;
        w.Set(text.data(), int(text.size()));
        benchmark::DoNotOptimize(w.GetDataPtr());
    }
    Done(state);
}
BENCHMARK(BM_WStringSet)->Arg(kBig)->Arg(kSmall);

static void BM_ToXChars(benchmark::State& state)
{
    const std::vector<zu_wchar>& units = Units(state);
    std::vector<char> out(units.size() * 3 + 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ZuToXChars(out.data(), units.data(), int(units.size())));
        benchmark::ClobberMemory();
    }
    Done(state);
}
BENCHMARK(BM_ToXChars)->Arg(kBig)->Arg(kSmall);

static void BM_GetWCharLength(benchmark::State& state)
{
    const std::vector<zu_wchar>& units = Units(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(ZuGetWCharLength(units.data(), int(units.size())));
    Done(state);
}
BENCHMARK(BM_GetWCharLength)->Arg(kBig)->Arg(kSmall);

static void BM_XStringSetWide(benchmark::State& state)
{
    const std::vector<zu_wchar>& units = Units(state);
    for (auto _ : state) {
        Zu_XString x;
        x.Set(units.data(), int(units.size()));
        benchmark::DoNotOptimize(x.GetDataPtr());
    }
    Done(state);
}
BENCHMARK(BM_XStringSetWide)->Arg(kBig)->Arg(kSmall);
