#include <framework/core/logger.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// Lines go to standard output too; send it to /dev/null while the benchmark runs.
class QuietStdout
{
public:
    QuietStdout() : m_saved(dup(STDOUT_FILENO))
    {
        std::fflush(stdout);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~QuietStdout()
    {
        std::fflush(stdout);
        dup2(m_saved, STDOUT_FILENO);
        close(m_saved);
    }

private:
    int m_saved;
};

Logger* s_logger = nullptr;
QuietStdout* s_quiet = nullptr;
std::filesystem::path s_file;

} // namespace

// Two threads logging to one log file (each line is flushed, as the logger does).
static void BM_LoggerToFile(benchmark::State& state)
{
    if(state.thread_index() == 0) {
        s_quiet = new QuietStdout;
        s_file = std::filesystem::temp_directory_path() / ("zx-bench-logger-" + std::to_string(getpid()) + ".log");
        s_logger = new Logger;
        s_logger->setLogFile(s_file.string());
    }
    const std::string line = "a message of a typical length, written by thread " + std::to_string(state.thread_index());
    for(auto _ : state)
        s_logger->info(line);
    state.SetItemsProcessed(state.iterations());
    if(state.thread_index() == 0) {
        delete s_logger;
        s_logger = nullptr;
        std::filesystem::remove(s_file);
        delete s_quiet;
        s_quiet = nullptr;
    }
}
BENCHMARK(BM_LoggerToFile)->Threads(2)->UseRealTime();
