#pragma once

#include <launcher/platform/win32/systemfunction.h>

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <winternl.h>

// The system functions that the launcher calls by name at run time, each looked up on its first
// use (GetModuleHandleW and the plain file, process and handle calls are linked as usual).
namespace launcher::platform::winapi {

inline constexpr const wchar_t* s_user32 = L"user32.dll";
inline constexpr const wchar_t* s_gdi32 = L"gdi32.dll";
inline constexpr const wchar_t* s_kernel32 = L"kernel32.dll";
inline constexpr const wchar_t* s_ole32 = L"ole32.dll";
inline constexpr const wchar_t* s_shell32 = L"shell32.dll";
inline constexpr const wchar_t* s_ntdll = L"ntdll.dll";

// A call of a missing function returns the value given after its name, else zero: what the function
// itself returns when it fails.
#define ZX_WINAPI(module, function, ...)                                                                               \
    inline constinit const SystemFunction<decltype(::function)> function(module, #function __VA_OPT__(, ) __VA_ARGS__)

inline constexpr HRESULT s_missingResult = HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
// STATUS_PROCEDURE_NOT_FOUND.
inline constexpr NTSTATUS s_missingStatus = static_cast<NTSTATUS>(0xC000007A);

// The window.
ZX_WINAPI(s_user32, MessageBoxW);
ZX_WINAPI(s_user32, SetProcessDpiAwarenessContext);
ZX_WINAPI(s_user32, LoadCursorW);
ZX_WINAPI(s_user32, LoadIconW);
ZX_WINAPI(s_user32, RegisterClassExW);
ZX_WINAPI(s_user32, UnregisterClassW);
ZX_WINAPI(s_user32, CreateWindowExW);
ZX_WINAPI(s_user32, ShowWindow);
ZX_WINAPI(s_user32, UpdateWindow);
ZX_WINAPI(s_user32, DestroyWindow);
ZX_WINAPI(s_user32, GetDpiForWindow);
ZX_WINAPI(s_user32, GetMessageW, -1);
ZX_WINAPI(s_user32, IsDialogMessageW);
ZX_WINAPI(s_user32, TranslateMessage);
ZX_WINAPI(s_user32, DispatchMessageW);
ZX_WINAPI(s_user32, PostQuitMessage);
ZX_WINAPI(s_user32, DefWindowProcW);
ZX_WINAPI(s_user32, PostMessageW);
ZX_WINAPI(s_user32, SendMessageW);
ZX_WINAPI(s_user32, BeginPaint);
ZX_WINAPI(s_user32, EndPaint);
ZX_WINAPI(s_user32, InvalidateRect);
ZX_WINAPI(s_user32, ScreenToClient);
ZX_WINAPI(s_user32, SystemParametersInfoW);
ZX_WINAPI(s_user32, MonitorFromWindow);
ZX_WINAPI(s_user32, GetMonitorInfoW);
ZX_WINAPI(s_user32, SetWindowPos);
ZX_WINAPI(s_user32, MoveWindow);
ZX_WINAPI(s_user32, SetWindowTextW);
ZX_WINAPI(s_user32, EnableWindow);
ZX_WINAPI(s_user32, FillRect);
ZX_WINAPI(s_user32, FrameRect);
ZX_WINAPI(s_user32, DrawTextW);
ZX_WINAPI(s_user32, GetClientRect);
ZX_WINAPI(s_user32, GetParent);
ZX_WINAPI(s_user32, GetWindowLongPtrW);
ZX_WINAPI(s_user32, SetWindowLongPtrW);
ZX_WINAPI(s_gdi32, CreateSolidBrush);
ZX_WINAPI(s_gdi32, DeleteObject);
ZX_WINAPI(s_gdi32, CreateFontW);
ZX_WINAPI(s_gdi32, SelectObject);
ZX_WINAPI(s_gdi32, SetBkMode);
ZX_WINAPI(s_gdi32, SetTextColor, CLR_INVALID);
ZX_WINAPI(s_gdi32, CreateCompatibleDC);
ZX_WINAPI(s_gdi32, CreateCompatibleBitmap);
ZX_WINAPI(s_gdi32, StretchDIBits);
ZX_WINAPI(s_gdi32, BitBlt);
ZX_WINAPI(s_gdi32, DeleteDC);
ZX_WINAPI(s_gdi32, EnumFontFamiliesExW);
ZX_WINAPI(s_user32, GetDC);
ZX_WINAPI(s_user32, ReleaseDC);
ZX_WINAPI(s_shell32, ShellExecuteW);

// The client's start and its window.
ZX_WINAPI(s_user32, WaitForInputIdle, WAIT_FAILED);
ZX_WINAPI(s_user32, EnumWindows);
ZX_WINAPI(s_user32, GetClassNameW);
ZX_WINAPI(s_user32, GetWindow);
ZX_WINAPI(s_user32, GetWindowThreadProcessId);
ZX_WINAPI(s_user32, IsWindowVisible);
ZX_WINAPI(s_kernel32, OpenMutexW);

// Files, folders and shell links.
ZX_WINAPI(s_kernel32, GetDiskFreeSpaceExW);
ZX_WINAPI(s_kernel32, ReplaceFileW);
ZX_WINAPI(s_kernel32, MoveFileExW);
// Opens and renames relative to a folder's handle, which the Win32 calls cannot.
ZX_WINAPI(s_ntdll, NtCreateFile, s_missingStatus);
ZX_WINAPI(s_ntdll, NtSetInformationFile, s_missingStatus);
ZX_WINAPI(s_ntdll, RtlNtStatusToDosError, ERROR_PROC_NOT_FOUND);
ZX_WINAPI(s_ole32, CoInitializeEx, s_missingResult);
ZX_WINAPI(s_ole32, CoUninitialize);
ZX_WINAPI(s_ole32, CoCreateInstance, s_missingResult);
ZX_WINAPI(s_ole32, CoTaskMemFree);
ZX_WINAPI(s_shell32, SHGetKnownFolderPath, s_missingResult);
ZX_WINAPI(s_shell32, CommandLineToArgvW);

#undef ZX_WINAPI

} // namespace launcher::platform::winapi
