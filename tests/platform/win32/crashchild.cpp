// The child is this test program again, running only the test below, which finds the crash to
// make by its distance from crashInChild (the program may load at another address each time).
#include <tests/platform/crashchild.h>

#include <framework/platform/crashhandler.h>
#include <tests/support/runprogram.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <windows.h>

namespace {

const char* const kCrashVariable = "ZX_TEST_CRASH_AT";

} // namespace

const char* const kModuleAndSymbol = "test_platform.exe(crashtest::";

CrashRun crashInChild(const test::TempDir& dir, void (*crash)())
{
    const auto offset = reinterpret_cast<std::intptr_t>(crash) - reinterpret_cast<std::intptr_t>(&crashInChild);
    SetEnvironmentVariableA(kCrashVariable, std::to_string(offset).c_str());
    const test::ProgramResult result =
        test::runProgram(test::selfPath(), {"--gtest_filter=CrashChild.Crashes"}, dir.path().string());
    SetEnvironmentVariableA(kCrashVariable, nullptr);
    CrashRun run;
    run.status = result.exitCode;
    run.out = dir.read("out.txt");
    run.err = dir.read("err.txt");
    return run;
}

bool endedByFault(const CrashRun& run, int, std::uint32_t exceptionCode)
{
    return static_cast<std::uint32_t>(run.status) == exceptionCode;
}

// Run by crashInChild in a process of its own.
TEST(CrashChild, Crashes)
{
    const char* at = std::getenv(kCrashVariable);
    if(!at)
        GTEST_SKIP() << "started only as a crash test's child process";
    std::fflush(nullptr);
    // Binary: the files hold the lines as written, without the text mode's carriage returns.
    if(!std::freopen("out.txt", "wb", stdout) || !std::freopen("err.txt", "wb", stderr))
        std::abort();
    auto crash = reinterpret_cast<void (*)()>(reinterpret_cast<std::intptr_t>(&crashInChild) + std::atoll(at));
    setTestCrashFacts();
    installCrashHandler();
    crash();
}
