/*
 * Times an adler32 checksum over one mebibyte and stdext::format on a short message and on a
 * 5000-character string. Inputs are built before each timing loop, and DoNotOptimize keeps the
 * unused results from being discarded.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <framework/stdext/format.h>
#include <framework/stdext/math.h>

static void BM_Adler32PerMegabyte(benchmark::State& state)
{
    std::vector<uint8> data(1 << 20);
    // Only the low byte of i * 31 is kept: i = 9 gives 279, stored as 23.
    for(std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8>(i * 31);
    for(auto _ : state)
        benchmark::DoNotOptimize(stdext::adler32(data.data(), data.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_Adler32PerMegabyte);

static void BM_FormatShortMessage(benchmark::State& state)
{
    const std::string module = "game_interface";
    for(auto _ : state)
        benchmark::DoNotOptimize(stdext::format("Unable to load module '%s': %s (%d)", module, "not found", 42));
}
BENCHMARK(BM_FormatShortMessage);

static void BM_FormatLongText(benchmark::State& state)
{
    const std::string text(5000, 'x');
    for(auto _ : state)
        benchmark::DoNotOptimize(stdext::format("%s", text));
}
BENCHMARK(BM_FormatLongText);
