// The child is this test program again, running only the test below, which finds the crash to
// make by its distance from crashInChild (the program may load at another address each time).
#include <tests/platform/crashchild.h>
#include <tests/platform/win32/crashchildwin32.h>

#include <framework/core/messagebox.h>
#include <framework/platform/crashhandler.h>
#include <framework/stdext/win32/widetext.h>
#include <tests/support/runprogram.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>
#undef MessageBox

namespace {

const char* const kCrashVariable = "ZX_TEST_CRASH_AT";
const wchar_t* const kSystemDebuggerKey = L"Software\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug";

// While it lives, the system's default handling of a crash starts, in place of the system's
// debugger (a dialog under Wine), a command that leaves kDefaultHandlingMarker in the crashed
// program's folder and ends; then the crashed program ends with the exception's code.
class DefaultHandlingMarker
{
public:
    DefaultHandlingMarker()
    {
        if(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSystemDebuggerKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                           nullptr, &m_key, nullptr) != ERROR_SUCCESS) {
            m_key = nullptr;
            return;
        }
        for(size_t i = 0; i < kValueCount; ++i) {
            Value& value = m_previous[i];
            DWORD size = 0;
            if(RegQueryValueExW(m_key, kNames[i], nullptr, &value.type, nullptr, &size) != ERROR_SUCCESS)
                continue;
            value.data.resize(size);
            value.present =
                RegQueryValueExW(m_key, kNames[i], nullptr, &value.type, value.data.data(), &size) == ERROR_SUCCESS;
        }
        set(kNames[0], L"cmd /c echo %ld %ld>" + stdext::utf8_to_wide(kDefaultHandlingMarker));
        set(kNames[1], L"1");
    }

    ~DefaultHandlingMarker()
    {
        if(!m_key)
            return;
        for(size_t i = 0; i < kValueCount; ++i) {
            const Value& value = m_previous[i];
            if(value.present)
                RegSetValueExW(m_key, kNames[i], 0, value.type, value.data.data(),
                               static_cast<DWORD>(value.data.size()));
            else
                RegDeleteValueW(m_key, kNames[i]);
        }
        RegCloseKey(m_key);
    }

    DefaultHandlingMarker(const DefaultHandlingMarker&) = delete;
    DefaultHandlingMarker& operator=(const DefaultHandlingMarker&) = delete;

private:
    // The command, and whether it starts without asking.
    static constexpr size_t kValueCount = 2;
    static constexpr const wchar_t* kNames[kValueCount] = {L"Debugger", L"Auto"};

    struct Value
    {
        bool present = false;
        DWORD type = 0;
        std::vector<BYTE> data;
    };

    void set(const wchar_t* name, const std::wstring& text)
    {
        RegSetValueExW(m_key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }

    HKEY m_key = nullptr;
    Value m_previous[kValueCount];
};

// Plays the player who reads the crash box: notes how it shows in kBoxNotes, answers it after
// the delay and notes that too. Nothing is noted when no box shows within a minute.
void answerCrashBox(DWORD delayMillis)
{
    HWND box = nullptr;
    // A box shows once it has been set up.
    for(int tries = 0; !box && tries < 3000; ++tries) {
        Sleep(20);
        box = FindWindowW(L"#32770", L"Application crashed");
        if(box && !IsWindowVisible(box))
            box = nullptr;
    }
    std::FILE* notes = box ? std::fopen(kBoxNotes, "wb") : nullptr;
    if(!notes)
        return;
    wchar_t text[512] = {};
    GetDlgItemTextW(box, 0xFFFF, text, 512);
    const bool topmost = (GetWindowLongW(box, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    std::fprintf(notes, "shown: topmost %d, owner %d, text %d\n", topmost ? 1 : 0, GetWindow(box, GW_OWNER) ? 1 : 0,
                 std::wcsstr(text, L"A crash report has been written to:") ? 1 : 0);
    std::fflush(notes);
    Sleep(delayMillis);
    std::fprintf(notes, "answered\n");
    std::fclose(notes);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
}

// A program that shows boxes on the desktop: the crash box goes there too, and a thread of the
// child's answers it.
void giveCrashBoxAnswer()
{
    const char* after = std::getenv(kCrashBoxAnswerVariable);
    if(!after)
        return;
    MessageBox::setDialog([](const std::string&, const std::string&, bool) { return true; });
    std::thread(answerCrashBox, static_cast<DWORD>(std::atol(after))).detach();
}

} // namespace

const char* const kCrashBoxAnswerVariable = "ZX_TEST_CRASH_BOX_ANSWER_AFTER";
const char* const kBoxNotes = "box.txt";
const char* const kDefaultHandlingMarker = "debugger.txt";

const char* const kModuleAndSymbol = "test_platform.exe(crashtest::";

CrashRun crashInChild(const test::TempDir& dir, void (*crash)())
{
    const auto offset = reinterpret_cast<std::intptr_t>(crash) - reinterpret_cast<std::intptr_t>(&crashInChild);
    SetEnvironmentVariableA(kCrashVariable, std::to_string(offset).c_str());
    const DefaultHandlingMarker marker;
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
    giveCrashBoxAnswer();
    installCrashHandler();
    crash();
}
