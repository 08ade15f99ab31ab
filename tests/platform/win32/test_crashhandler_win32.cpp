#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>
#include <string>
#include <thread>

#include <framework/core/logger.h>

#include <framework/platform/crashhandler.h>
#include <tests/platform/crashchild.h>
#include <tests/platform/win32/crashchildwin32.h>
#include <tests/support/runprogram.h>
#include <tests/support/scopedenv.h>
#include <tests/support/tempdir.h>

#include <windows.h>

// The module's file name, in UTF-8 here and as the report gives it.
#define ZX_LATE_MODULE "crashmodul\xC3\xA9.dll"

namespace crashtest {

// In test_crashhandler.cpp.
void zxCrashByInvalidAccess();
void zxCrashByStackOverflow();

// Loads the module from the current folder, where the test put it, and crashes inside it.
[[gnu::noinline]] void zxCrashByLateModule()
{
    wchar_t path[MAX_PATH + 32] = {};
    const DWORD length = GetCurrentDirectoryW(MAX_PATH, path);
    std::wcscat(path + length, L"\\crashmodul\u00e9.dll");
    HMODULE module = LoadLibraryW(path);
    auto crash = module ? reinterpret_cast<void (*)()>(GetProcAddress(module, "zxCrashInModule")) : nullptr;
    if(crash)
        crash();
}

// Another thread holds the logger's lock and the heap's while this one crashes: the report must
// do without them.
[[gnu::noinline]] void zxCrashWhileLocksAreHeld()
{
    static HANDLE held = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The logger asks for the script traceback under its lock.
    g_logger.setScriptTracebackHook([]() -> std::string {
        HeapLock(GetProcessHeap());
        SetEvent(held);
        for(;;)
            Sleep(INFINITE);
    });
    std::thread([] { g_logger.logWithCaller(Fw::LogInfo, "held", "void zxHolder()"); }).detach();
    WaitForSingleObject(held, INFINITE);
    zxCrashByInvalidAccess();
}

// The thread that overflows its stack holds the heap's lock, which the thread that reports the
// overflow needs.
[[gnu::noinline]] void zxOverflowWhileHoldingTheHeap()
{
    HeapLock(GetProcessHeap());
    zxCrashByStackOverflow();
}

} // namespace crashtest

namespace {

// The line of a frame that names a function, from the report's backtrace.
std::string frameLine(const std::string& report, const std::string& function)
{
    const size_t at = report.find("(" + function);
    if(at == std::string::npos)
        return {};
    const size_t start = report.rfind('\n', at) + 1;
    return report.substr(start, report.find('\n', at) - start);
}

} // namespace

TEST(CrashHandlerWin32, BoxAnsweredLateStillLeavesTheLogAndTheReport)
{
    test::TempDir dir;
    // Later than the bound of the watchdog that guards the report.
    const test::ScopedEnv answer(kCrashBoxAnswerVariable, "12000");
    const CrashRun run = crashInChild(dir, crashtest::zxCrashByInvalidAccess);

    // The box was in front, without an owner, and waited for the answer; then the system's
    // default handling ended the process with the exception's code.
    EXPECT_EQ(dir.read(kBoxNotes), "shown: topmost 1, owner 0, text 1\nanswered\n");
    EXPECT_NE(dir.read(kDefaultHandlingMarker), "");
    EXPECT_TRUE(endedByFault(run, 0, 0xC0000005)) << run.status;

    EXPECT_NE(dir.read("crashreport.log").find("\nexception: Access violation (0xc0000005)\n"), std::string::npos);
    EXPECT_NE(run.out.find("== application crashed\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Crash report saved to file "), std::string::npos) << run.out;
}

TEST(CrashHandlerWin32, ModuleLoadedAfterTheInstallHasItsSymbols)
{
    test::TempDir dir;
    const std::filesystem::path built = std::filesystem::path(test::selfPath()).parent_path() / "crashmodule.dll";
    std::filesystem::copy_file(built, dir.path() / std::filesystem::path(u8"crashmodul\u00e9.dll"));
    const CrashRun run = crashInChild(dir, crashtest::zxCrashByLateModule);
    EXPECT_TRUE(endedByFault(run, 0, 0xC0000005)) << run.status;

    // The faulting frame names the module's file in UTF-8 and its function, and the walk goes
    // on to the caller in the test program.
    const std::string report = dir.read("crashreport.log");
    const std::string frame = frameLine(report, "zxCrashInModule");
    EXPECT_EQ(frame.rfind("    0: ", 0), 0u) << report;
    EXPECT_NE(frame.find("\\" ZX_LATE_MODULE "(zxCrashInModule+"), std::string::npos) << report;
    EXPECT_NE(frameLine(report, "crashtest::zxCrashByLateModule"), "") << report;
}

TEST(CrashHandlerWin32, HeldLocksStillLeaveTheRawReport)
{
    const struct
    {
        void (*crash)();
        DWORD code;
        const char* exception;
    } cases[] = {
        {crashtest::zxCrashWhileLocksAreHeld, 0xC0000005, "\nexception: Access violation (0xc0000005)\n"},
        {crashtest::zxOverflowWhileHoldingTheHeap, 0xC00000FD, "\nexception: Stack overflow (0xc00000fd)\n"},
    };
    for(const auto& held : cases) {
        test::TempDir dir;
        const CrashRun run = crashInChild(dir, held.crash);

        // The watchdog ended the process with the exception's code, before the system's default
        // handling.
        EXPECT_TRUE(endedByFault(run, 0, held.code)) << run.status;
        EXPECT_EQ(dir.read(kDefaultHandlingMarker), "");
        // What needs none of the locks is on disk: the exception, its registers and the modules.
        const std::string report = dir.read("crashreport.log");
        EXPECT_EQ(report.rfind("== application crashed\n", 0), 0u) << report;
        EXPECT_NE(report.find(held.exception), std::string::npos) << report;
        EXPECT_NE(report.find("\n  registers:\n    rax 0x"), std::string::npos) << report;
        EXPECT_NE(report.find("\n  modules:\n"), std::string::npos) << report;
        EXPECT_NE(report.find("\\test_platform.exe\n"), std::string::npos) << report;
    }
}

// Programs that the client starts inherit it.
TEST(CrashHandlerWin32, ErrorModeIsLeftAlone)
{
    // The test framework sets flags of its own: none while the handler installs.
    const UINT previous = SetErrorMode(0);
    installCrashHandler();
    const UINT installed = GetErrorMode();
    uninstallCrashHandler();
    SetErrorMode(previous);
    EXPECT_EQ(installed, 0u);
}
