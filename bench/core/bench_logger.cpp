#include <framework/core/logger.h>
#include <framework/core/oscalls.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <iostream>
#include <streambuf>
#include <string>

namespace {

// Takes whatever is written and keeps none of it.
class DiscardingBuffer : public std::streambuf
{
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

// The logger writes every line to standard output too; it is discarded while the benchmark runs.
class QuietStdout
{
public:
    QuietStdout() : m_previous(std::cout.rdbuf(&m_discard)) {}
    ~QuietStdout() { std::cout.rdbuf(m_previous); }
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;

private:
    DiscardingBuffer m_discard;
    std::streambuf* m_previous;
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
        s_file = std::filesystem::temp_directory_path() /
                 ("zx-bench-logger-" + std::to_string(oscalls::processId()) + ".log");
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
