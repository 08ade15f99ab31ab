/*
 * Goes through the top-level windows and posts a close message to those of one process, without
 * waiting for them to react.
 */
#include <tests/support/win32/closewindows.h>

namespace test {
namespace {

BOOL CALLBACK closeIfOwned(HWND window, LPARAM processId)
{
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if(owner == static_cast<DWORD>(processId) && IsWindowVisible(window))
        PostMessageW(window, WM_CLOSE, 0, 0);
    // TRUE keeps the enumeration going, as a process may own several windows.
    return TRUE;
}

} // namespace

void closeWindowsOf(DWORD processId)
{
    EnumWindows(closeIfOwned, static_cast<LPARAM>(processId));
}

} // namespace test
