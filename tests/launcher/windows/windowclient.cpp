// A stand-in client for the launcher's Windows tests: shows a top-level window after the given
// delay, writes its working folder and its command line to "started.txt" there, and exits with
// code 7 after a while. With "never-shows" it only waits.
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
    bool shows = line.find(L"never-shows") == std::wstring::npos;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ::DefWindowProcW;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"ZorvanexTestClient";
    ::RegisterClassW(&windowClass);
    ::Sleep(300);
    if(shows)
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
