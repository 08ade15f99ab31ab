// A stand-in client for the launcher's Windows tests: writes its working folder and its command
// line to "started.txt" there, shows a top-level window after a short delay, takes its messages
// and exits with code 7 after a while. ZX_WINDOW_CLIENT_MODE changes that: "busy" never takes a
// message (it only sleeps, for a minute), "exit" exits with code 3 at once, "success" with 0.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string utf8(const std::wstring& text)
{
    int length =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(length > 0 ? length : 0), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length, nullptr, nullptr);
    return out;
}

} // namespace

int main()
{
    std::wstring line = ::GetCommandLineW();
    wchar_t folder[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, folder);
    {
        std::ofstream out(std::filesystem::path(folder) / "started.txt", std::ios::binary);
        out << utf8(folder) << "\n" << utf8(line) << "\n";
    }
    wchar_t mode[16] = {};
    ::GetEnvironmentVariableW(L"ZX_WINDOW_CLIENT_MODE", mode, 16);
    if(std::wstring(mode) == L"exit")
        return 3;
    if(std::wstring(mode) == L"success")
        return 0;
    if(std::wstring(mode) == L"busy") {
        ::Sleep(60000);
        return 7;
    }
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ::DefWindowProcW;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"ZorvanexTestClient";
    ::RegisterClassW(&windowClass);
    ::Sleep(300);
    ::CreateWindowW(L"ZorvanexTestClient", L"client", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                    nullptr, windowClass.hInstance, nullptr);
    DWORD start = ::GetTickCount();
    MSG message;
    while(::GetTickCount() - start < 3000) {
        while(::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageW(&message);
        ::Sleep(10);
    }
    return 7;
}
