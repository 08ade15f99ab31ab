#pragma once

#include <memory>
#include <string>
#include <vector>

#include <framework/platform/nativedefs.h>
#include <framework/platform/nativeservices.h>
#include <framework/platform/platformwindow.h>
#include <framework/stdext/rect.h>

// The client window over the native services: creates the top-level window and its GL context,
// pumps the window's messages from poll and turns them into the base's state, events and
// callbacks, and offers display, clipboard, cursor, icon, title, full-screen and vertical-sync
// services.
class WIN32Window : public PlatformWindow
{
public:
    WIN32Window();

    // The services the window runs on; installed before init. Without one, init takes the
    // display server's.
    void setNativeServices(std::unique_ptr<NativeServices> services);
    NativeServices* nativeServices() const { return m_native.get(); }
    // The system window, 0 before init.
    native::Handle windowHandle() const { return m_window; }
    // The window class name: the application's compact name. Set before init.
    void setClassName(const std::string& className) { m_className = className; }

    void init() override;
    void terminate() override;
    void move(const Point& pos) override;
    void resize(const Size& size) override;
    void show() override;
    void hide() override;
    void maximize() override;
    void poll() override;
    void swapBuffers() override;
    void showMouse() override;
    void hideMouse() override;
    void displayFatalError(const std::string& message) override;
    void setMouseCursor(int cursorId) override;
    void restoreMouseCursor() override;
    void setTitle(const std::string& title) override;
    void setMinimumSize(const Size& minimumSize) override;
    void setFullscreen(bool fullscreen) override;
    void setVerticalSync(bool enable) override;
    int queryRefreshRate() override;
    bool waitDisplayFlush() override;
    void setIcon(const std::string& file) override;
    void setClipboardText(const std::string& text) override;
    Size getDisplaySize() override;
    std::string getClipboardText() override;
    std::string getPlatformType() override;
    int createCursorFromImage(const WindowImage& image, const Point& hotSpot) override;

    native::LResult windowProcedure(native::Handle window, uint32 message, native::WParam wParam,
                                    native::LParam lParam);
    Fw::Key translateVirtualKey(native::WParam virtualKey, native::LParam lParam);

    static constexpr uint32 kCreationStyle = native::WS_OVERLAPPEDWINDOW;
    static constexpr uint32 kCreationExStyle = native::WS_EX_APPWINDOW | native::WS_EX_WINDOWEDGE;
    // Bounds of the client size that size messages report.
    static constexpr Size kSmallestClientSize{32, 32};
    static constexpr Size kLargestClientSize{7680, 4320};

private:
    void fillKeyMap();
    void createNativeWindow();
    void createGLContext();
    void destroyGLContext();
    void makeGLContextCurrent();

    Rect adjustWindowRect(const Rect& clientRect);
    Rect getClientRect();
    Rect getWindowRect();
    Rect fitRectToWorkArea(const Rect& rect);
    void moveWindowTo(const Rect& windowRect);
    void enterFullscreen();
    void leaveFullscreen();

    void releaseMouseCapture();
    void refreshCursor();
    native::Handle shownCursor() const;
    void updateKeyboardModifiers();
    static std::string clipboardToLatin1(const std::u16string& unicode);

    native::LResult handleSize(native::WParam kind, native::LParam lParam);
    native::LResult handleActivate(native::WParam wParam);
    native::LResult handleSetCursor(native::Handle window, uint32 message, native::WParam wParam,
                                    native::LParam lParam);
    native::LResult handleGetMinMaxInfo(native::LParam lParam);
    native::LResult handleKey(uint32 message, native::WParam wParam, native::LParam lParam);
    native::LResult handleMouseMove(native::LParam lParam);
    native::LResult handleMouseButton(Fw::MouseButton button, bool pressed);
    native::LResult handleMouseWheel(native::WParam wParam);

    std::unique_ptr<NativeServices> m_native;
    std::string m_className = "qzclient";

    std::vector<native::Handle> m_cursors;
    native::Handle m_window = 0;
    native::Handle m_instance = 0;
    native::Handle m_deviceContext = 0;
    native::Handle m_cursor = 0;
    native::Handle m_defaultCursor = 0;
    bool m_hidden = true;
    bool m_cursorShown = true;
    native::WindowPlacement m_savedPlacement;
    uint32 m_savedStyle = 0;
    uint32 m_savedExStyle = 0;
    Point m_savedWorkAreaOffset;
    native::Handle m_glContext = 0;
};

extern WIN32Window g_window;
