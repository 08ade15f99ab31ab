// The client's boxes are the system's message boxes: found by their title, closed with a key.
#include <tests/app/process/clienttest.h>

#include <chrono>
#include <thread>

#include <windows.h>

void closeFatalBox(const std::string& key)
{
    HWND box = nullptr;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while(!(box = FindWindowW(nullptr, L"FATAL ERROR")) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_NE(box, nullptr) << "no fatal box was shown";
    const WPARAM virtualKey = key == "Escape" ? VK_ESCAPE : VK_RETURN;
    // The box's own loop reads the key as a dialog does: Return presses the default button.
    PostMessageW(box, WM_KEYDOWN, virtualKey, 1);
    PostMessageW(box, WM_KEYUP, virtualKey, 0xC0000001);
}
