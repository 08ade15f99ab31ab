// Finding a top-level window of a window class, and ending its process.
#include <framework/platform/platform.h>

#include <framework/stdext/win32/widetext.h>

#include <windows.h>

namespace {

// The null title makes the class name the sole criterion, so with several windows of that class
// the first one Windows finds is taken.
HWND findWindowOfClass(const std::string& name)
{
    return FindWindowW(stdext::utf8_to_wide(name).c_str(), nullptr);
}

} // namespace

bool Platform::isProcessRunning(const std::string& name)
{
    return findWindowOfClass(name) != nullptr;
}

bool Platform::killProcess(const std::string& name)
{
    HWND window = findWindowOfClass(name);
    DWORD processId = 0;
    // A window can close between the search and this call, which then returns 0, so both the
    // thread id and the process id are tested before anything is opened.
    if(!window || !GetWindowThreadProcessId(window, &processId) || processId == 0)
        return false;
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, processId);
    if(!process)
        return false;
    // The ended process reports exit code 1. The result is kept in a variable so that the handle
    // is closed on success and on failure alike.
    const bool ended = TerminateProcess(process, 1);
    CloseHandle(process);
    return ended;
}
