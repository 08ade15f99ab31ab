/*
 * Times Engine::verifyTree over a generated release folder and sets it beside sha256sum run on the
 * same files. Release::add writes a file and enters its path, size and hash in the manifest, so
 * disk and manifest agree by construction. The benchmark opens the temporary folder as the
 * engine's Root, makes one untimed sha256sum pass, then runs verifyTree and sha256sum once each.
 * The library is given the verifyTree time alone; the sha256sum time appears in the counters.
 */
#include <launcher/core.h>
#include <launcher/digest.h>

#include <bench/launcher/benchfolder.h>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int s_files = 2000;
constexpr int64_t s_totalBytes = 300LL * 1024 * 1024;

// A release folder of 2,000 files and 300 MB in a fresh temporary folder, with its manifest.
struct Release
{
    fs::path root;
    std::string folder = "releases/bench";
    launcher::Manifest manifest;

    Release()
    {
        root = launcher::bench::freshFolder("zx-verifytree");
        manifest.version = "1.3.0";
        manifest.protocol = 760;
        manifest.build = "bench";
        manifest.releaseDate = "2026-03-01";
        manifest.minimumLauncherVersion = "1.2.0";
        manifest.sequence = 20;
        nlohmann::json version = {{"version", "1.3.0"},
                                  {"protocol", 760},
                                  {"build", "bench"},
                                  {"releaseDate", "2026-03-01"},
                                  {"minimumLauncherVersion", "1.2.0"},
                                  {"sequence", 20}};
        add("version.json", version.dump());
        // version.json is one of the 2,000 files, so 1,999 share the bytes: 314,572,800 / 1,999
        // rounds down to 157,365 bytes each, 165 short of the total.
        const size_t size = static_cast<size_t>(s_totalBytes / (s_files - 1));
        std::string bytes(size, '\0');
        for(int i = 1; i < s_files; ++i) {
            // Changing one byte in every 4,096 lets a single buffer serve all the data files. The
            // offset is a multiple of 4,096, so the byte stored is i * 31 modulo 256: 31 for file
            // 1, 62 for file 2.
            for(size_t at = 0; at < bytes.size(); at += 4096)
                bytes[at] = static_cast<char>(i * 31 + at);
            add("data/part" + std::to_string(i / 100) + "/file" + std::to_string(i) + ".dat", bytes);
        }
        // Neither this file nor the next is entered in manifest.files, so sha256sum does not read
        // them.
        std::ofstream(root / folder / "manifest.json") << "{}";
        std::ofstream(root / folder / "manifest.sig") << "sig";
    }
    ~Release()
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    void add(const std::string& path, const std::string& bytes)
    {
        fs::path file = root / folder / path;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        manifest.files.push_back({path, static_cast<int64_t>(bytes.size()), launcher::hash(bytes)});
    }

    // sha256sum over the same files, from a list so that no command line grows too long.
    double sha256sumSeconds() const
    {
        fs::path list = root / "files.txt";
        {
            // The inner scope closes the list, and so flushes it, before xargs opens it.
            std::ofstream out(list);
            for(const launcher::File& file : manifest.files)
                out << (root / folder / file.path).string() << "\n";
        }
        std::string command = "xargs -d '\\n' -a '" + list.string() + "' sha256sum >/dev/null";
        auto start = std::chrono::steady_clock::now();
        int status = std::system(command.c_str());
        auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // A negative result marks a failed command, which no measured time can be.
        return status == 0 ? seconds : -1;
    }
};

// Both read the files from the page cache: a first sha256sum pass warms it.
void verifyTreeAgainstSha256sum(benchmark::State& state)
{
    // Declared before the engine so that it is destroyed after it: the engine gives up its Root
    // before the folder is removed.
    Release release;
    launcher::Engine engine;
    auto root = launcher::platform::RootDir::open(release.root.string());
    if(!root || release.sha256sumSeconds() < 0) {
        state.SkipWithError("benchmark release could not be prepared");
        return;
    }
    engine.Root = std::move(*root);
    double verifySeconds = 0, toolSeconds = 0;
    for(auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        launcher::Status error = engine.verifyTree(release.folder, release.manifest);
        verifySeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(verifySeconds);
        if(error) {
            state.SkipWithError(error->text.c_str());
            return;
        }
        toolSeconds = release.sha256sumSeconds();
    }
    state.counters["verifyTree_s"] = verifySeconds;
    state.counters["sha256sum_s"] = toolSeconds;
    // A failed sha256sum run leaves toolSeconds at -1, and the ratio is then reported as 0.
    state.counters["ratio"] = toolSeconds > 0 ? verifySeconds / toolSeconds : 0;
    state.SetBytesProcessed(s_totalBytes);
}
BENCHMARK(verifyTreeAgainstSha256sum)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
