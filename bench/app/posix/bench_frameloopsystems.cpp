// The frame loop's cost on Windows beside its cost on Linux, in one run on one machine: the
// frame loop benchmark of this program and of the same program built for Windows, run under
// Wine, in turns, each on a display of its own. The Windows program is ZX_WINDOWS_BENCH_APP, or
// the Windows build's bench_app.exe in build/windows of the source tree.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 5;

std::string quoted(const std::string& text)
{
    std::string result = "'";
    for(const char c : text)
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

fs::path windowsProgram()
{
    if(const char* path = std::getenv("ZX_WINDOWS_BENCH_APP"))
        return path;
    return fs::path(ZX_SOURCE_DIR) / "build/windows/bench/app/bench_app.exe";
}

// The arguments that run one benchmark of the frame loop into a JSON report.
std::string benchmarkArguments(const std::string& name, const fs::path& report)
{
    return quoted("--benchmark_filter=^" + name + "$") + " --benchmark_min_time=1 --benchmark_out_format=json " +
           quoted("--benchmark_out=" + report.string());
}

// A program's command on a display of its own; Wine's output and its services' hold on it stay
// out of the way, and the prefix's server ends with the program.
std::string onPrivateDisplay(const std::string& command)
{
    const std::string display = quoted(std::string(ZX_SOURCE_DIR) + "/tests/support/privatedisplay.sh");
    return "sh " + display + " sh -c " + quoted(command + "; status=$?; wineserver -k 2>/dev/null; exit $status") +
           " >/dev/null 2>&1 </dev/null";
}

std::string linuxCommand(const std::string& name, const fs::path& report)
{
    return onPrivateDisplay(quoted(fs::read_symlink("/proc/self/exe").string()) + " " +
                            benchmarkArguments(name, report));
}

// In a Wine prefix of the benchmark's own, made by the tree's one rule (scripts/lib/wine.sh).
std::string windowsCommand(const std::string& name, const fs::path& report)
{
    const std::string lib = quoted(std::string(ZX_SOURCE_DIR) + "/scripts/lib");
    const std::string wineDir = quoted(std::string(ZX_BENCH_BINARY_DIR) + "/wine");
    return "sh -c " + quoted("zx_lib=" + lib + " && . \"$zx_lib/wine.sh\" && zx_wine_prefix " + wineDir +
                             " >/dev/null && zx_wine_use " + wineDir + " && " +
                             onPrivateDisplay("wine " + quoted(windowsProgram().string()) + " " +
                                              benchmarkArguments(name, report)));
}

// The benchmark's real time per iteration in microseconds from its report; nothing when the run
// failed or skipped it.
std::optional<double> runAndRead(const std::string& command, const fs::path& report)
{
    fs::remove(report);
    if(std::system(command.c_str()) != 0)
        return std::nullopt;
    std::ifstream in(report);
    const nlohmann::json parsed = nlohmann::json::parse(in, nullptr, false);
    if(parsed.is_discarded() || !parsed.contains("benchmarks"))
        return std::nullopt;
    for(const nlohmann::json& entry : parsed["benchmarks"]) {
        if(entry.value("error_occurred", false) || !entry.contains("real_time"))
            return std::nullopt;
        const std::string unit = entry.value("time_unit", "ns");
        const double scale = unit == "ms" ? 1000.0 : unit == "us" ? 1.0 : unit == "s" ? 1e6 : 1e-3;
        return entry["real_time"].get<double>() * scale;
    }
    return std::nullopt;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Rounds of the Linux run and the Windows run in turns, so that a change of the machine's load
// falls on both; the counters are the medians and their ratio.
void measureBothSystems(benchmark::State& state, const std::string& name)
{
    if(!fs::exists(windowsProgram())) {
        state.SkipWithError("no Windows build of bench_app (build/windows, or ZX_WINDOWS_BENCH_APP)");
        return;
    }
    const fs::path folder = fs::temp_directory_path() / ("zx_frameloopsystems." + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path linuxReport = folder / "linux.json";
    const fs::path windowsReport = folder / "windows.json";
    std::vector<double> linuxTimes, windowsTimes;
    for(auto _ : state) {
        for(int round = 0; round < kRounds; ++round) {
            const std::optional<double> onLinux = runAndRead(linuxCommand(name, linuxReport), linuxReport);
            const std::optional<double> onWindows = runAndRead(windowsCommand(name, windowsReport), windowsReport);
            if(!onLinux || !onWindows) {
                fs::remove_all(folder);
                state.SkipWithError(onLinux ? "the Windows run failed" : "the Linux run failed");
                return;
            }
            linuxTimes.push_back(*onLinux);
            windowsTimes.push_back(*onWindows);
        }
    }
    fs::remove_all(folder);
    const double linuxTime = median(linuxTimes);
    const double windowsTime = median(windowsTimes);
    state.counters["linux_us"] = linuxTime;
    state.counters["windows_us"] = windowsTime;
    state.counters["windows_over_linux"] = windowsTime / linuxTime;
}

void BM_FrameLoopTurnWindowsOverLinux(benchmark::State& state)
{
    measureBothSystems(state, "BM_FrameLoopTurn");
}
BENCHMARK(BM_FrameLoopTurnWindowsOverLinux)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
