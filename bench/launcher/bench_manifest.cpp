/*
 * Times two operations on one generated JSON manifest of 10000 files: decoding it together with
 * validating it, and hashing its bytes. The text is built before each timing loop, and throughput
 * is given in bytes of that text.
 */
#include <launcher/digest.h>
#include <launcher/trust.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

// A manifest at the file-count limit, as the release tooling would write it.
std::string largeManifest()
{
    const std::string digest(64, 'a');
    std::string files;
    auto add = [&](const std::string& path) {
        if(!files.empty())
            files += ',';
        // Paths are inserted without JSON escaping, so they must contain no quotes or backslashes.
        // The digest has 64 hex digits, the length of a SHA-256.
        files += R"({"path":")" + path + R"(","size":1024,"sha256":")" + digest + "\"}";
    };
    for(const char* path : {"Zorvanex.exe", "init.lua", "libwinpthread-1.dll", "data/things/760/Mordun.dat",
                            "data/things/760/Mordun.spr", "version.json", "kolory.txt", "lootlist.txt"})
        add(path);
    // With the 8 names above this makes 10000 entries. File 9991 falls in module99.
    for(int i = 0; i < 9992; ++i)
        add("modules/module" + std::to_string(i / 100) + "/part" + std::to_string(i) + ".lua");
    return R"({"schema":1,"version":"1.3.0","protocol":760,"build":"b42","releaseDate":"2026-03-01",)"
           R"("minimumLauncherVersion":"1.2.0","sequence":20,"files":[)" +
           files + "]}";
}

void decodeAndValidate(benchmark::State& state)
{
    const std::string bytes = largeManifest();
    for(auto _ : state) {
        launcher::Manifest manifest;
        // Both calls yield a false value on success, and validation runs only if decoding
        // succeeded.
        bool ok = !launcher::decode(bytes, manifest) && !launcher::validateManifest(manifest);
        benchmark::DoNotOptimize(ok);
        if(!ok)
            state.SkipWithError("manifest rejected");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(decodeAndValidate)->Unit(benchmark::kMillisecond);

void hashManifest(benchmark::State& state)
{
    const std::string bytes = largeManifest();
    for(auto _ : state)
        benchmark::DoNotOptimize(launcher::hash(bytes));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(hashManifest)->Unit(benchmark::kMillisecond);

} // namespace
