#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include <framework/platform/crashhandler.h>
#include <tests/platform/crashchild.h>
#include <tests/support/tempdir.h>

namespace {

// The report's file as the child names it: in its working directory, in the form the system
// gives the current directory (links resolved on POSIX systems, as set on Windows).
std::string reportPath(const test::TempDir& dir)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const std::filesystem::path current = std::filesystem::current_path();
    std::filesystem::current_path(previous);
    return (current / "crashreport.log").string();
}

} // namespace

// The crashing functions have external names so that the report can name their frames. The
// sanitizers are kept out of them, or they would report the fault themselves.
namespace crashtest {

[[gnu::noinline]] __attribute__((no_sanitize("address", "undefined"))) void zxCrashByInvalidAccess()
{
    volatile uintptr_t address = 16;
    *reinterpret_cast<volatile int*>(address) = 1;
}

[[gnu::noinline]] __attribute__((no_sanitize("address", "undefined"))) int zxCrashByDivision(int divisor)
{
    volatile int dividend = 7;
    volatile int by = divisor;
    return dividend / by;
}

[[gnu::noinline]] void zxCrashByDivisionByZero()
{
    // The result is used, so that the call stays a call with a frame of this function.
    volatile int result = zxCrashByDivision(0);
    (void)result;
}

[[gnu::noinline]] __attribute__((no_sanitize("address", "undefined"))) int zxCrashByRecursion(int depth)
{
    volatile char frame[256];
    frame[0] = static_cast<char>(depth);
    // Never false: the recursion ends only in the stack overflow.
    if(frame[0] != static_cast<char>(depth + 1))
        return zxCrashByRecursion(depth + 1) + frame[0];
    return 0;
}

[[gnu::noinline]] void zxCrashByStackOverflow()
{
    zxCrashByRecursion(0);
}

[[gnu::noinline]] void zxCrashOnAThread()
{
    std::thread(zxCrashByInvalidAccess).join();
}

// Both threads fault as close together as they can.
[[gnu::noinline]] void zxCrashOnTwoThreads()
{
    std::atomic<int> ready{0};
    const auto crash = [&ready] {
        ++ready;
        while(ready < 2) {}
        zxCrashByInvalidAccess();
    };
    std::thread first(crash);
    std::thread second(crash);
    first.join();
    second.join();
}

} // namespace crashtest

void setTestCrashFacts()
{
    setCrashReportFacts({"Zorvanex Test", "0.6.6", "clang 14", "Dec 15 2026", "Debug", "0", "devel"});
}

namespace {

size_t count(const std::string& text, const std::string& what)
{
    size_t found = 0;
    for(size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1))
        ++found;
    return found;
}

} // namespace

TEST(CrashHandler, TwoCrashesAppendTwoReports)
{
    test::TempDir dir;
    const CrashRun first = crashInChild(dir, crashtest::zxCrashByInvalidAccess);
    const CrashRun second = crashInChild(dir, crashtest::zxCrashByDivisionByZero);

    // Each died of its own signal, as without the handler.
    EXPECT_TRUE(endedByFault(first, SIGSEGV, 0xC0000005)) << first.status;
    EXPECT_TRUE(endedByFault(second, SIGFPE, 0xC0000094)) << second.status;

    const std::string log = dir.read("crashreport.log");
    ASSERT_EQ(count(log, "== application crashed\n"), 2u) << log;
    const size_t secondStart = log.find("== application crashed\n", 1);
    const std::string report1 = log.substr(0, secondStart);
    const std::string report2 = log.substr(secondStart);

    EXPECT_EQ(report1.rfind("== application crashed\n"
                            "app name: Zorvanex Test\n"
                            "app version: 0.6.6\n"
                            "build compiler: clang 14\n"
                            "build date: Dec 15 2026\n"
                            "build type: Debug\n"
                            "build revision: 0 (devel)\n"
                            "crash date: ",
                            0),
              0u)
        << report1;
    EXPECT_NE(report1.find("\nexception: Access violation (0xc0000005)\n"), std::string::npos) << report1;
    EXPECT_NE(report2.find("\nexception: Integer divide by zero (0xc0000094)\n"), std::string::npos) << report2;
    EXPECT_EQ(report1.substr(report1.size() - 3), "]\n\n");
    // The registers and the modules come before the backtrace, which needs the most of the
    // crashed process.
    const size_t registers = report1.find("\n  registers:\n    rax 0x");
    const size_t modules = report1.find("\n  modules:\n    0x");
    EXPECT_LT(registers, modules) << report1;
    EXPECT_LT(modules, report1.find("\n  backtrace:\n")) << report1;

    // The walk starts at the faulting function and names it and its caller.
    const std::string frame0 = report1.substr(report1.find("  backtrace:\n    0: "));
    EXPECT_NE(frame0.substr(0, frame0.find('\n', 14)).find("zxCrashByInvalidAccess"), std::string::npos) << report1;
    const std::string frames2 = report2.substr(report2.find("  backtrace:\n    0: "));
    EXPECT_NE(frames2.substr(0, frames2.find('\n', 14)).find("zxCrashByDivision"), std::string::npos) << report2;
    EXPECT_NE(frames2.find("zxCrashByDivisionByZero"), std::string::npos) << report2;
    EXPECT_NE(report2.find(kModuleAndSymbol), std::string::npos) << report2;

    // The user is told where the report went, and the logger has it too.
    const std::string file = reportPath(dir);
    EXPECT_EQ(first.err, "Application crashed: The application has crashed.\n\nA crash report has been written to:\n" +
                             file + "\n");
    EXPECT_NE(first.out.find("== application crashed\n"), std::string::npos);
    EXPECT_NE(first.out.find("Crash report saved to file " + file + "\n"), std::string::npos) << first.out;
}

TEST(CrashHandler, StackOverflowIsReported)
{
    test::TempDir dir;
    const CrashRun run = crashInChild(dir, crashtest::zxCrashByStackOverflow);
    EXPECT_TRUE(endedByFault(run, SIGSEGV, 0xC00000FD)) << run.status;
    const std::string log = dir.read("crashreport.log");
    EXPECT_NE(log.find("\nexception: Stack overflow (0xc00000fd)\n"), std::string::npos) << log.substr(0, 2000);
    EXPECT_NE(log.find("zxCrashByRecursion"), std::string::npos);
    // Its backtrace is longer than a log line: the log has the whole report all the same.
    EXPECT_GT(log.size(), 8192u);
    EXPECT_NE(run.out.find(log), std::string::npos) << run.out.substr(0, 2000);
}

TEST(CrashHandler, UnsavedReportIsStillLoggedAndShown)
{
    test::TempDir dir;
    // A folder where the file should be: opening it for appending fails, also for root.
    dir.makeDir("crashreport.log");
    const CrashRun run = crashInChild(dir, crashtest::zxCrashByInvalidAccess);
    EXPECT_TRUE(endedByFault(run, SIGSEGV, 0xC0000005)) << run.status;
    EXPECT_NE(run.out.find("== application crashed\n"), std::string::npos);
    EXPECT_NE(run.out.find("ERROR: Failed to save crash report!\n"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("A crash report has been written to:\n" + reportPath(dir)), std::string::npos) << run.err;
}

TEST(CrashHandler, CrashesOnOtherThreadsGiveOneReport)
{
    for(void (*crash)() : {crashtest::zxCrashOnAThread, crashtest::zxCrashOnTwoThreads}) {
        test::TempDir dir;
        const CrashRun run = crashInChild(dir, crash);
        EXPECT_TRUE(endedByFault(run, SIGSEGV, 0xC0000005)) << run.status;
        const std::string log = dir.read("crashreport.log");
        EXPECT_EQ(count(log, "== application crashed\n"), 1u) << log;
        // The walk is the crashed thread's: it starts at the faulting function.
        const size_t backtrace = log.find("  backtrace:\n    0: ");
        ASSERT_NE(backtrace, std::string::npos) << log;
        const std::string frame0 = log.substr(backtrace, log.find('\n', backtrace + 14) - backtrace);
        EXPECT_NE(frame0.find("zxCrashByInvalidAccess"), std::string::npos) << log;
    }
}
