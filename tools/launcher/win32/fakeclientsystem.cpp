#include <tools/launcher/fakeclientsystem.h>

#include <framework/text/win32/widetext.h>

#include <windows.h>

#include <vector>

namespace tools::fakeclient {
namespace {

// The fake client takes every text as the launcher's tests give it: what is not well formed
// becomes U+FFFD both ways, as the system's own conversions make it.
std::string utf8(const wchar_t* text, size_t length)
{
    return *zxtext::wideToUtf8(std::wstring_view(text, length), zxtext::Malformed::Replace);
}

std::wstring wide(const std::string& text)
{
    return *zxtext::utf8ToWide(text, zxtext::Malformed::Replace);
}

} // namespace

// Windows lists no process's inherited handles to itself: the report holds the folder alone.
std::string processReport()
{
    std::vector<wchar_t> here(32768);
    DWORD length = ::GetCurrentDirectoryW(static_cast<DWORD>(here.size()), here.data());
    return "cwd " + utf8(here.data(), length) + "\n";
}

bool takeInstanceLock(const std::string& name)
{
    HANDLE mutex = ::CreateMutexW(nullptr, TRUE, wide(name).c_str());
    if(!mutex)
        return false;
    if(::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(mutex);
        return false;
    }
    return true;
}

void stayReady(std::chrono::milliseconds time)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ::DefWindowProcW;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"ZorvanexFakeClient";
    ::RegisterClassW(&windowClass);
    ::CreateWindowW(L"ZorvanexFakeClient", L"Zorvanex", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                    nullptr, windowClass.hInstance, nullptr);
    const ULONGLONG end = ::GetTickCount64() + static_cast<ULONGLONG>(time.count());
    MSG message;
    while(::GetTickCount64() < end) {
        while(::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageW(&message);
        ::Sleep(10);
    }
}

} // namespace tools::fakeclient
