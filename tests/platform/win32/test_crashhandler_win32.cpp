#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>
#include <string>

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
    // Later than the bound of the watchdog that guards the log.
    const test::ScopedEnv answer(kCrashBoxAnswerVariable, "7000");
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
