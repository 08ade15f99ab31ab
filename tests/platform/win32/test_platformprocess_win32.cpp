// Program starts through the shell and the Windows forms of the current and temporary folders.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <framework/platform/platform.h>
#include <framework/stdext/win32/widetext.h>
#include <tests/support/runprogram.h>
#include <tests/support/scopedenv.h>
#include <tests/support/tempdir.h>

namespace {

const wchar_t* const kArgvFileVariable = L"ZX_TEST_ARGV_FILE";

// Started as the argument printer (the variable names a file), the test program writes its own
// file name and then its arguments there, each ending with a zero byte, and ends before any test
// runs. The file appears whole, by a rename.
[[maybe_unused]] const bool s_printedArguments = [] {
    wchar_t target[MAX_PATH];
    if(!GetEnvironmentVariableW(kArgvFileVariable, target, MAX_PATH))
        return false;
    wchar_t module[MAX_PATH];
    const DWORD moduleLength = GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::string text = stdext::wide_to_utf8(module, moduleLength) + '\0';
    int count = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
    for(int i = 1; args && i < count; ++i)
        text += stdext::wide_to_utf8(args[i], wcslen(args[i])) + '\0';
    const std::wstring partial = std::wstring(target) + L".part";
    std::ofstream(partial.c_str(), std::ios::binary) << text;
    MoveFileExW(partial.c_str(), target, MOVEFILE_REPLACE_EXISTING);
    ExitProcess(0);
}();

struct SpawnResult
{
    bool started = false;
    std::string module;
    std::vector<std::string> args;
};

// Starts the program with the printer's file named in the environment and reads back what it
// received. The wait has no time limit of its own: the test's limit ends a printer that never
// writes.
SpawnResult spawnPrinter(const test::TempDir& dir, const std::string& program, const std::vector<std::string>& args)
{
    const std::filesystem::path file = dir.path() / "argv.bin";
    std::filesystem::remove(file);
    SetEnvironmentVariableW(kArgvFileVariable, file.wstring().c_str());
    SpawnResult result;
    result.started = g_platform.spawnProcess(program, args);
    SetEnvironmentVariableW(kArgvFileVariable, nullptr);
    if(!result.started)
        return result;
    while(!std::filesystem::exists(file))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(file, std::ios::binary);
    const std::string received((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> fields;
    for(size_t start = 0; start < received.size();) {
        const size_t end = received.find('\0', start);
        fields.push_back(received.substr(start, end - start));
        start = end + 1;
    }
    if(!fields.empty()) {
        result.module = fields.front();
        result.args.assign(fields.begin() + 1, fields.end());
    }
    return result;
}

} // namespace

TEST(PlatformProcessWindows, ShellStartsTheExeWithItsArgumentsIntact)
{
    const std::vector<std::string> args = {
        "plain", "with space", R"(quote"inside)", R"(back\slash)", R"(trailing\)", R"(\"both\\")", "", "é ü", "a & b",
    };
    test::TempDir dir;
    std::filesystem::copy_file(test::selfPath(), dir.path() / "printer.exe");
    std::filesystem::copy_file(test::selfPath(), dir.path() / "run.EXE.exe");
    const std::string folder = dir.path().generic_string();

    // Slashes become backslashes, and ".exe" is appended unless the name ends with exactly that.
    const std::pair<std::string, std::string> cases[] = {
        {folder + "/printer", "printer.exe"},
        {folder + "/printer.exe", "printer.exe"},
        {folder + "/run.EXE", "run.EXE.exe"},
    };
    for(const auto& [program, started] : cases) {
        const SpawnResult result = spawnPrinter(dir, program, args);
        ASSERT_TRUE(result.started) << program;
        EXPECT_EQ(std::filesystem::path(stdext::utf8_to_wide(result.module)), dir.path() / started) << program;
        EXPECT_EQ(result.args, args) << program;
    }
    // A program of this name alone is not started: the ".exe" form is the only one tried.
    std::filesystem::copy_file(test::selfPath(), dir.path() / "bare");
    EXPECT_FALSE(g_platform.spawnProcess(folder + "/bare", {}));
    EXPECT_FALSE(g_platform.spawnProcess(folder + "/missing", {}));
}

TEST(PlatformProcessWindows, ProgramStartsInTheCurrentDirectory)
{
    test::TempDir dir;
    std::filesystem::copy_file(test::selfPath(), dir.path() / "printer.exe");
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    // A relative name is found from the current directory, with the engine's separators.
    const SpawnResult result = spawnPrinter(dir, "./printer", {"x"});
    std::filesystem::current_path(previous);
    ASSERT_TRUE(result.started);
    EXPECT_EQ(std::filesystem::path(stdext::utf8_to_wide(result.module)), dir.path() / "printer.exe");
    EXPECT_EQ(result.args, std::vector<std::string>{"x"});
}

TEST(PlatformWindows, CurrentDirectoryHasEngineSeparatorsAndAnAppendedSlash)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    ASSERT_TRUE(SetCurrentDirectoryW(L"C:\\"));
    // The drive's root already ends with a separator: the appended one makes two.
    EXPECT_EQ(g_platform.getCurrentDir(), "C://");
    test::TempDir dir;
    std::filesystem::current_path(dir.path());
    const std::string current = g_platform.getCurrentDir();
    EXPECT_EQ(current.find('\\'), std::string::npos) << current;
    EXPECT_EQ(current, dir.path().generic_string() + "/");
    std::filesystem::current_path(previous);
}

TEST(PlatformWindows, TemporaryFolderHasEngineSeparatorsOrIsEmptyWhenTheSystemFails)
{
    {
        test::ScopedEnv tmp("TMP", "C:\\users\\x\\temp");
        EXPECT_EQ(g_platform.getTempPath(), "C:/users/x/temp/");
    }
    // Longer than the system's path limit: the system's call fails.
    const std::string tooLong = "C:\\" + std::string(300, 'x');
    test::ScopedEnv tmp("TMP", tooLong.c_str());
    EXPECT_EQ(g_platform.getTempPath(), "");
}
