// Benchmarks of compressed buffers next to bare zlib at the same level (50 MB of text-like
// bytes), and SEED throughput over whole buffers.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>
#include <zlib.h>

#include "foundation/Zu_Buffer.h"
#include "foundation/Zu_Compress.h"
#include "foundation/Zu_Seed.h"

namespace {

// 50 << 20 is 52,428,800 bytes, which still fits the int that buffer lengths are cast to below.
constexpr size_t kSize = 50u << 20;

// Builds the sample on the first call and returns the same string from then on, so the compressed
// buffers and bare zlib work on identical bytes.
const std::string& Sample()
{
    static const std::string sample = [] {
        static const char* words[] = {"alpha ", "beta ", "gamma ", "delta\n", "x", "0123 ", "zz ", "omega "};
        std::string s;
        // The loop can pass kSize by at most six bytes: from kSize - 1 it adds a word of up to six
        // characters and perhaps one raw byte. The 16 spare bytes therefore rule out a
        // reallocation.
        s.reserve(kSize + 16);
        // A fixed seed gives the same bytes in every run, so sizes and times can be compared
        // between runs. The unsigned arithmetic wraps at 32 bits by definition.
        uint32_t seed = 12345;
        while (s.size() < kSize) {
            seed = seed * 1103515245u + 12345u;
            // The low bits of such a generator repeat after short periods, so bits 16 to 18 pick
            // one of the eight words.
            s += words[(seed >> 16) & 7];
            // About one word in eleven is followed by a raw byte taken from the top eight bits,
            // which breaks up the repetition. That byte may be zero, so the sample must be passed
            // with its length and not as a C string.
            if ((seed >> 8) % 11 == 0)
                s += char(seed >> 24);
        }
        // Cuts the overshoot, because the byte counts and the length check in BM_Decode expect
        // exactly kSize.
        s.resize(kSize);
        return s;
    }();
    return sample;
}

const Zu_Buffer& SampleBuffer()
{
    // Sample() finishes its own static before this one is built, so the characters outlive the
    // buffer whether or not it refers to them.
    static const Zu_Buffer buffer(reinterpret_cast<const unsigned char*>(Sample().data()), int(kSize));
    return buffer;
}

void BM_Encode(benchmark::State& state)
{
    const int level = int(state.range(0));
    for (auto _ : state) {
        // Both objects are made inside the loop, so their setup and release are part of the
        // measured time.
        Zu_Compress z;
        Zu_Buffer packed;
        z.Encode(SampleBuffer(), packed, level);
        benchmark::DoNotOptimize(packed.GetBytes());
    }
    // Counts the unpacked bytes, so rates at levels 1 and 6 share one base however small the
    // output is.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

void BM_ZlibCompress2(benchmark::State& state)
{
    const int level = int(state.range(0));
    // compressBound gives the worst-case packed size, so one allocation outside the loop holds the
    // result at either level.
    std::vector<unsigned char> out(compressBound(uLong(kSize)));
    for (auto _ : state) {
        // compress2 takes the capacity in n and overwrites it with the packed length, so n is set
        // again before each call.
        uLongf n = uLongf(out.size());
        compress2(out.data(), &n, reinterpret_cast<const Bytef*>(Sample().data()), uLong(kSize), level);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

void BM_Decode(benchmark::State& state)
{
    Zu_Compress z;
    Zu_Buffer packed;
    // Packed once before the loop, so the timing covers Decode alone.
    z.Encode(SampleBuffer(), packed, int(state.range(0)));
    for (auto _ : state) {
        Zu_Buffer back;
        // The length is checked as well as the status, so a short result is not reported as full
        // throughput.
        if (z.Decode(packed, back) != 0 || back.GetLength() != int(kSize))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(back.GetBytes());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

void BM_ZlibUncompress(benchmark::State& state)
{
    std::vector<unsigned char> packed(compressBound(uLong(kSize)));
    uLongf packedLength = uLongf(packed.size());
    compress2(packed.data(), &packedLength, reinterpret_cast<const Bytef*>(Sample().data()), uLong(kSize),
              int(state.range(0)));
    // One output block serves all passes: after the first pass its memory is already in place.
    // BM_ZlibUncompressFresh shows the cost without this reuse.
    std::vector<unsigned char> out(kSize);
    for (auto _ : state) {
        uLongf n = uLongf(kSize);
        if (uncompress(out.data(), &n, packed.data(), packedLength) != Z_OK)
            state.SkipWithError("uncompress failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

// As above, into fresh memory each time, as a decoder that makes its output must.
void BM_ZlibUncompressFresh(benchmark::State& state)
{
    std::vector<unsigned char> packed(compressBound(uLong(kSize)));
    uLongf packedLength = uLongf(packed.size());
    compress2(packed.data(), &packedLength, reinterpret_cast<const Bytef*>(Sample().data()), uLong(kSize),
              int(state.range(0)));
    for (auto _ : state) {
        // Plain new leaves the bytes uninitialised; a std::vector here would add the zeroing of 50
        // MB to every pass.
        std::unique_ptr<unsigned char[]> out(new unsigned char[kSize]);
        uLongf n = uLongf(kSize);
        if (uncompress(out.get(), &n, packed.data(), packedLength) != Z_OK)
            state.SkipWithError("uncompress failed");
        benchmark::DoNotOptimize(out.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

void BM_SeedEncrypt(benchmark::State& state)
{
    unsigned char key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // SEED has 16 rounds with two 32-bit key words each, hence 32. They are derived once, outside
    // the timed loop.
    uint32_t roundKeys[32];
    SeedRoundKey(roundKeys, key);
    // 8 << 20 is 8,388,608 bytes, or 524,288 whole SEED blocks of 16 bytes, taken from the front
    // of the sample.
    const Zu_Buffer source(reinterpret_cast<const unsigned char*>(Sample().data()), 8 << 20);
    Zu_Compress z;
    for (auto _ : state) {
        Zu_Buffer cipher;
        z.Encrypt(roundKeys, source, cipher);
        benchmark::DoNotOptimize(cipher.GetBytes());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * (8 << 20));
}

void BM_SeedDecrypt(benchmark::State& state)
{
    unsigned char key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    uint32_t roundKeys[32];
    SeedRoundKey(roundKeys, key);
    const Zu_Buffer source(reinterpret_cast<const unsigned char*>(Sample().data()), 8 << 20);
    Zu_Compress z;
    Zu_Buffer cipher;
    z.Encrypt(roundKeys, source, cipher);
    for (auto _ : state) {
        Zu_Buffer plain;
        // Takes the same round keys as Encrypt, and the plain length is passed in explicitly.
        z.Decrypt(roundKeys, cipher, plain, 8 << 20);
        benchmark::DoNotOptimize(plain.GetBytes());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * (8 << 20));
}

}  // namespace

// Arg is the compression level read through state.range(0). The iteration count is fixed because
// one pass already handles 50 MB.
BENCHMARK(BM_Encode)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ZlibCompress2)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Decode)->Arg(6)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ZlibUncompress)->Arg(6)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ZlibUncompressFresh)->Arg(6)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SeedEncrypt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeedDecrypt)->Unit(benchmark::kMillisecond);
