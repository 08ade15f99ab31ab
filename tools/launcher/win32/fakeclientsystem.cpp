#include <tools/launcher/fakeclientsystem.h>

#include <windows.h>

#include <vector>

namespace tools::fakeclient {
namespace {

std::string utf8(const wchar_t* text, int length)
{
    int size = ::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring wide(const std::string& text)
{
    int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(size > 0 ? size : 0), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

} // namespace

// Windows lists no process's inherited handles to itself: the report holds the folder alone.
std::string processReport()
{
    std::vector<wchar_t> here(32768);
    DWORD length = ::GetCurrentDirectoryW(static_cast<DWORD>(here.size()), here.data());
    return "cwd " + utf8(here.data(), static_cast<int>(length)) + "\n";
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
