/*
 * Measures what the window's "check" operation costs on an up-to-date installation, as a multiple
 * of simply hashing the same files. InstalledRelease goes through a whole release cycle first: it
 * generates the files, publishes them on a local server, and lets an engine update from there into
 * a temporary root. The benchmark then uses that engine for the check and reads the installed
 * folder directly for the baseline. A failed installation is kept as text in the error member,
 * which has to be looked at before the engine is used.
 */
#include <launcher/core.h>
#include <launcher/digest.h>
#include <launcher/windowworker.h>
#include <tools/launcher/fakereleaseserver.h>
#include <tools/launcher/releasegenerator.h>

#include <bench/launcher/benchfolder.h>
#include <tests/launcher/environmentfixture.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int s_files = 400;
constexpr int64_t s_totalBytes = 200LL * 1024 * 1024;

using launcher::bench::freshFolder;

// A release of 400 files and 200 MB served by the fake release server and installed by the
// engine, so that the window's check finds it current and intact.
struct InstalledRelease
{
    // The three folders are declared ahead of the server and the generator because members are
    // initialised in declaration order and those two are built from the folder paths.
    fs::path serverDir = freshFolder("zx-windowcheck-server");
    fs::path keyDir = freshFolder("zx-windowcheck-keys");
    fs::path root = freshFolder("zx-windowcheck-root");
    tools::FakeReleaseServer server{serverDir.string()};
    tools::ReleaseGenerator generator{keyDir.string()};
    std::vector<std::string> paths;
    std::unique_ptr<launcher::Engine> engine;
    // Stays empty when the installation succeeded.
    std::string error;

    InstalledRelease()
    {
        // The environment is set before the engine exists, so that its HTTPS requests can accept
        // the server's own certificate authority and go to the local address without a proxy.
        test::setEnv("SSL_CERT_FILE", server.authorityFile().c_str());
        test::setEnv("NO_PROXY", "127.0.0.1,localhost");
        // The process id in the suffix gives two benchmark processes running at once different
        // mutex names.
        launcher::platform::setNamedMutexSuffix(".windowcheck." + std::to_string(launcher::test::processId()));
        std::map<std::string, std::string> extra;
        // 209,715,200 / 400 is exactly 524,288 bytes for each file.
        std::string bytes(static_cast<size_t>(s_totalBytes / s_files), '\0');
        for(int i = 0; i < s_files; ++i) {
            for(size_t at = 0; at < bytes.size(); at += 4096)
                bytes[at] = static_cast<char>(i * 31 + at);
            extra["data/part" + std::to_string(i / 50) + "/file" + std::to_string(i) + ".dat"] = bytes;
        }
        tools::GeneratedRelease release = generator.make("1.3.0", 20, "client", extra);
        tools::ReleaseGenerator::publish(server, release);
        for(const auto& [path, ignored] : release.files)
            paths.push_back(path);

        launcher::BuildSettings settings = launcher::BuildSettings::builtIn();
        // The engine gets the generator's public key and the local server's address, so the update
        // below works on the release published above.
        settings.trustKey = generator.publicKeyHex();
        settings.updateBase = server.origin() + "/updates/";
        settings.development = "true";
        auto made = launcher::newEngine(root.string(), settings);
        if(!made) {
            error = made.error().text;
            return;
        }
        engine = std::make_unique<launcher::Engine>(std::move(*made));
        launcher::Result result;
        if(launcher::Status failed = engine->update(result))
            error = failed->text;
    }
    ~InstalledRelease()
    {
        // The engine goes first, while the root folder it works in still exists.
        engine.reset();
        std::error_code ignored;
        for(const fs::path& folder : {serverDir, keyDir, root})
            fs::remove_all(folder, ignored);
    }

    // Returns the first folder under releases that is not a ".pending-" one, or an empty string
    // when there is none or releases cannot be opened. One release is installed, so the order of
    // the directory entries does not matter.
    std::string installedFolder() const
    {
        std::error_code ignored;
        for(const auto& entry : fs::directory_iterator(root / "releases", ignored)) {
            if(entry.is_directory() && entry.path().filename().string().rfind(".pending-", 0) != 0)
                return entry.path().string();
        }
        return {};
    }
};

// One SHA-256 pass over the installed files, the baseline of the check.
bool hashTree(const std::string& folder, const std::vector<std::string>& paths)
{
    std::vector<char> buffer(1 << 16);
    for(const std::string& path : paths) {
        std::ifstream in(folder + "/" + path, std::ios::binary);
        if(!in)
            return false;
        launcher::Sha256 digest;
        // A short last read sets the stream's fail state but still delivers bytes, which is why
        // gcount is tested too. A file of 524,288 bytes takes eight full reads of 65,536; the
        // ninth delivers nothing and ends the loop.
        while(in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
            digest.update(buffer.data(), static_cast<size_t>(in.gcount()));
        benchmark::DoNotOptimize(digest.finish());
    }
    return true;
}

// The window's "check" (the check, then the verify of the installed release) and the baseline
// take turns, so that both see the same load of a shared machine; both read the files from
// the page cache, which the install has filled.
void BM_WindowCheck(benchmark::State& state)
{
    using clock = std::chrono::steady_clock;
    // Installed once for every run of the benchmark.
    static InstalledRelease release;
    const std::string folder = release.error.empty() ? release.installedFolder() : std::string();
    if(folder.empty()) {
        state.SkipWithError(("benchmark release could not be installed: " + release.error).c_str());
        return;
    }
    clock::duration check{}, hashing{};
    for(auto _ : state) {
        // Made anew for each iteration, so that an earlier success cannot hide a check that
        // reports nothing. Every update overwrites it, which leaves the last one to be judged.
        launcher::guiUpdate final;
        const auto t0 = clock::now();
        launcher::runOperation("check", *release.engine, [&](const launcher::guiUpdate& update) { final = update; });
        const auto t1 = clock::now();
        const bool hashed = hashTree(folder, release.paths);
        check += t1 - t0;
        hashing += clock::now() - t1;
        if(final.Err || !final.Ready || !hashed) {
            state.SkipWithError(final.Err ? final.Err->text.c_str() : "the installed release did not verify");
            return;
        }
    }
    // The library's own time covers the check and the hashing together; this counter separates
    // them. A check of 300 ms against 200 ms of hashing gives 1.5. The lower bound of 1 avoids a
    // division by zero.
    state.counters["vs_sha256"] = double(check.count()) / double(std::max<clock::rep>(1, hashing.count()));
    state.SetBytesProcessed(state.iterations() * s_totalBytes);
}
BENCHMARK(BM_WindowCheck)->Unit(benchmark::kMillisecond);

} // namespace
