// Finding another program by its window class, and ending it.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <framework/platform/platform.h>
#include <framework/stdext/win32/widetext.h>
#include <tests/support/eventually.h>
#include <tests/support/runprogram.h>
#include <tests/support/tempdir.h>
#include <tests/support/win32/outputpipe.h>

namespace {

const wchar_t* const kClassVariable = L"ZX_TEST_WINDOW_CLASS";
const wchar_t* const kReadyVariable = L"ZX_TEST_READY_FILE";
// Not ASCII, so that a class name passed through the system's narrow calls is not found.
const char* const kClassName = "ZxProbe\xC3\xA9t\xC3\xA9";

// Started as the window holder (the variable names a class), the test program makes a hidden
// top-level window of that class, writes the ready file and waits for its end, before any test
// runs.
[[maybe_unused]] const bool s_heldWindow = [] {
    wchar_t className[256];
    wchar_t ready[MAX_PATH];
    if(!GetEnvironmentVariableW(kClassVariable, className, 256) ||
       !GetEnvironmentVariableW(kReadyVariable, ready, MAX_PATH))
        return false;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className;
    if(!RegisterClassW(&windowClass) || !CreateWindowExW(0, className, L"", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr,
                                                         nullptr, windowClass.hInstance, nullptr))
        ExitProcess(2);
    std::ofstream(ready).put('1');
    MSG message;
    while(GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
    ExitProcess(0);
}();

// A copy of the test program holding a window of the class.
class WindowHolder
{
public:
    explicit WindowHolder(const test::TempDir& dir)
    {
        const std::filesystem::path ready = dir.path() / "ready";
        SetEnvironmentVariableW(kClassVariable, stdext::utf8_to_wide(kClassName).c_str());
        SetEnvironmentVariableW(kReadyVariable, ready.wstring().c_str());
        test::startWithOutputPipe(test::selfPath(), {}, "", nullptr, m_process, m_output);
        SetEnvironmentVariableW(kClassVariable, nullptr);
        SetEnvironmentVariableW(kReadyVariable, nullptr);
        m_ready = m_process.hProcess && eventually([&] { return std::filesystem::exists(ready) || hasEnded(); }) &&
                  !hasEnded();
    }
    ~WindowHolder()
    {
        if(m_process.hProcess) {
            TerminateProcess(m_process.hProcess, 0);
            WaitForSingleObject(m_process.hProcess, INFINITE);
            CloseHandle(m_process.hThread);
            CloseHandle(m_process.hProcess);
        }
        if(m_output)
            CloseHandle(m_output);
    }
    WindowHolder(const WindowHolder&) = delete;
    WindowHolder& operator=(const WindowHolder&) = delete;

    bool isReady() const { return m_ready; }
    bool hasEnded() const { return WaitForSingleObject(m_process.hProcess, 0) == WAIT_OBJECT_0; }
    DWORD exitCode() const
    {
        DWORD code = 0;
        GetExitCodeProcess(m_process.hProcess, &code);
        return code;
    }

private:
    PROCESS_INFORMATION m_process{};
    HANDLE m_output = nullptr;
    bool m_ready = false;
};

} // namespace

TEST(PlatformProbeWindows, AnotherProgramIsFoundByItsWindowClassAndEnded)
{
    test::TempDir dir;
    EXPECT_FALSE(g_platform.isProcessRunning(kClassName));
    EXPECT_FALSE(g_platform.killProcess(kClassName));

    WindowHolder holder(dir);
    ASSERT_TRUE(holder.isReady());
    EXPECT_TRUE(g_platform.isProcessRunning(kClassName));
    EXPECT_FALSE(g_platform.isProcessRunning("ZxProbe")) << "a class name matches whole";

    ASSERT_TRUE(g_platform.killProcess(kClassName));
    ASSERT_TRUE(eventually([&] { return holder.hasEnded(); }));
    EXPECT_EQ(holder.exitCode(), 1u);
    EXPECT_TRUE(eventually([] { return !g_platform.isProcessRunning(kClassName); }));
    EXPECT_FALSE(g_platform.killProcess(kClassName));
}
