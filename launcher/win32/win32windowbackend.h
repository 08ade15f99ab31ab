#pragma once

#include <launcher/windowbackend.h>

#include <atomic>
#include <map>

#include <windows.h>

namespace launcher::win32 {

// The launcher window on Windows: a borderless popup window of its own class with six
// owner-drawn "BUTTON" children, painted with GDI through a back buffer.
class Win32WindowBackend final : public WindowBackend
{
public:
    Win32WindowBackend();
    ~Win32WindowBackend() override;
    Win32WindowBackend(const Win32WindowBackend&) = delete;
    Win32WindowBackend& operator=(const Win32WindowBackend&) = delete;

    launcher::Status createWindow(const std::string& title, int width, int height, WindowEvents& events) override;
    launcher::Status createButton(int id, const std::string& text) override;
    int windowDpi() override;
    Rect workArea() override;
    void setWindowPos(const Rect& rect) override;
    void moveButton(int id, const Rect& rect) override;
    void setText(int id, const std::string& text) override;
    void enable(int id, bool enabled) override;
    void hide(int id) override;
    void show() override;
    void invalidate(int id) override;
    FontHandle createFont(const std::string& face, int height, int weight) override;
    void deleteFont(FontHandle font) override;
    void minimize() override;
    void destroy() override;
    void openURL(const std::string& address) override;
    void messageBox(const std::string& text) override;
    void post() override;
    void run() override;

private:
    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void paintWindow();
    void drawItem(const DRAWITEMSTRUCT& item);
    HWND handleOf(int id) const;

    HINSTANCE m_instance = nullptr;
    // Read by post() on the worker's thread; cleared when the window is destroyed.
    std::atomic<HWND> m_window{nullptr};
    HBRUSH m_background = nullptr;
    bool m_registered = false;
    WindowEvents* m_events = nullptr;
    std::map<int, HWND> m_buttons;
    std::map<FontHandle, HFONT> m_fonts;
    FontHandle m_nextFont = 1;
};

} // namespace launcher::win32
