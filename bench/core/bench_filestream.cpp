/*
 * Times how fast a FileStream over bytes in memory hands out integers of one, two and four bytes.
 * The three benchmarks share one stream, built on first use, and differ only in the type and
 * getter they give readAll.
 */
#include <benchmark/benchmark.h>

#include <framework/core/filestream.h>

#include <string>

namespace {

// Parsers of large files read their whole file into memory first and then take values one by one.
constexpr std::size_t kBytes = 50u << 20;

const FileStreamPtr& fiftyMegabytes()
{
    static const FileStreamPtr stream = [] {
        std::string bytes(kBytes, '\0');
        // The cast keeps the low byte, and as 131 is odd, 256 different bytes pass before a
        // repeat: 0, 131, 6 (262 - 256).
        for(std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i * 131);
        return FileStreamPtr(new FileStream("bench", bytes));
    }();
    return stream;
}

template<typename T, T (FileStream::*Read)()>
void readAll(benchmark::State& state)
{
    const FileStreamPtr& stream = fiftyMegabytes();
    // For uint32 this is 52,428,800 / 4 = 13,107,200 reads.
    const uint32 count = static_cast<uint32>(kBytes / sizeof(T));
    for(auto _ : state) {
        // The last pass left the shared stream at its end.
        stream->seek(0);
        T sum = 0;
        for(uint32 i = 0; i < count; ++i)
            sum = static_cast<T>(sum + (stream.get()->*Read)());
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
}

void BM_FileStreamMemoryGetU8(benchmark::State& state)
{
    readAll<uint8, &FileStream::getU8>(state);
}
void BM_FileStreamMemoryGetU16(benchmark::State& state)
{
    readAll<uint16, &FileStream::getU16>(state);
}
void BM_FileStreamMemoryGetU32(benchmark::State& state)
{
    readAll<uint32, &FileStream::getU32>(state);
}

BENCHMARK(BM_FileStreamMemoryGetU8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileStreamMemoryGetU16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileStreamMemoryGetU32)->Unit(benchmark::kMillisecond);

} // namespace
