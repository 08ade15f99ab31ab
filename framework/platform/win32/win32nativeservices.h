#pragma once

#include <string>

#include <framework/platform/nativeservices.h>

// Native services on Windows: the user-interface services, GDI and WGL themselves. The window
// class's procedure hands every message of the window, with its own wParam and lParam, to the
// procedure registered with the class, except that WM_CHAR carries the character's byte in the
// system's ANSI code page, as an ANSI window's does. Handles are the system's handles. The
// header stays free of the system's headers, whose macros clash with the message names of
// nativedefs.h.
class Win32NativeServices : public NativeServices
{
public:
    Win32NativeServices() = default;
    ~Win32NativeServices() override;
    Win32NativeServices(const Win32NativeServices&) = delete;
    Win32NativeServices& operator=(const Win32NativeServices&) = delete;

    native::Handle moduleHandle() override;
    bool registerClass(const std::string& className, const WindowProc& procedure) override;
    bool unregisterClass(const std::string& className) override;
    native::Handle createWindow(const std::string& className, uint32 exStyle, uint32 style,
                                const native::NativeRect& windowRect) override;
    bool destroyWindow(native::Handle window) override;
    void showWindow(native::Handle window, int showCommand) override;
    uint32 getWindowLong(native::Handle window, int index) override;
    void setWindowLong(native::Handle window, int index, uint32 value) override;
    bool adjustWindowRect(native::NativeRect& rect, uint32 style, uint32 exStyle) override;
    bool getClientRect(native::Handle window, native::NativeRect& rect) override;
    bool getWindowRect(native::Handle window, native::NativeRect& rect) override;
    bool moveWindow(native::Handle window, int x, int y, int width, int height, bool repaint) override;
    bool setWindowPos(native::Handle window, native::Handle insertAfter, int x, int y, int width, int height,
                      uint32 flags) override;
    bool getWindowPlacement(native::Handle window, native::WindowPlacement& placement) override;
    bool setWindowPlacement(native::Handle window, const native::WindowPlacement& placement) override;
    void setWindowText(native::Handle window, const std::string& utf8Text) override;
    bool setWindowIcon(native::Handle window, const Size& size, const std::vector<uint8>& bgraPixels) override;
    native::Handle monitorFromWindow(native::Handle window) override;
    native::Handle monitorFromRect(const native::NativeRect& rect) override;
    bool getMonitorInfo(native::Handle monitor, native::MonitorInfo& info) override;
    bool getDisplayFrequency(native::Handle monitor, int& hertz) override;
    Size getScreenSize() override;
    bool peekMessage(native::NativeMessage& message) override;
    native::LResult dispatchMessage(const native::NativeMessage& message) override;
    native::LResult defWindowProc(native::Handle window, uint32 message, native::WParam wParam,
                                  native::LParam lParam) override;
    int16 getKeyState(int virtualKey) override;
    native::Handle setCapture(native::Handle window) override;
    bool releaseCapture() override;
    native::Handle getCapture() override;
    native::Handle getForegroundWindow() override;
    bool getCursorPos(native::Handle window, Point& clientPos) override;
    native::Handle loadArrowCursor() override;
    native::Handle createCursor(const Point& hotSpot, const Size& size, const std::vector<uint8>& andPlane,
                                const std::vector<uint8>& xorPlane) override;
    void setCursor(native::Handle cursor) override;
    bool destroyCursor(native::Handle cursor) override;
    bool openClipboard(native::Handle window) override;
    bool emptyClipboard() override;
    bool setClipboardText(const std::u16string& text) override;
    bool getClipboardText(std::u16string& text) override;
    bool closeClipboard() override;
    native::Handle getDC(native::Handle window) override;
    bool releaseDC(native::Handle window, native::Handle deviceContext) override;
    int choosePixelFormat(native::Handle deviceContext) override;
    bool setPixelFormat(native::Handle deviceContext, int format) override;
    native::Handle createContext(native::Handle deviceContext) override;
    bool makeCurrent(native::Handle deviceContext, native::Handle context) override;
    bool deleteContext(native::Handle context) override;
    bool swapBuffers(native::Handle deviceContext) override;
    bool setSwapInterval(int interval) override;
    bool flushCompositor() override;
    void messageBox(native::Handle owner, const std::string& utf8Text, const std::string& utf8Caption,
                    uint32 flags) override;

    // The window class's procedure, for every message of the class's windows.
    native::LResult receive(native::Handle window, uint32 message, native::WParam wParam, native::LParam lParam);

private:
    native::LResult receiveCharacter(native::Handle window, native::WParam character, native::LParam lParam);
    // Characters outside the basic plane arrive as two WM_CHAR units; they are joined into one
    // code point. A unit of a broken pair is dropped.
    bool joinSurrogates(native::WParam& character);
    // The character in the system's ANSI code page; empty when the code page cannot hold it.
    static std::string ansiBytes(char32_t character);

    std::wstring m_className;
    WindowProc m_procedure;
    native::Handle m_icon = 0;
    char16_t m_highSurrogate = 0;
    // The last message taken, dispatched with its time and pointer position.
    native::NativeMessage m_taken;
    uint32 m_takenTime = 0;
    Point m_takenPoint;
    // Emptying waits for the new text, so that a refused copy leaves another program's text alone.
    bool m_clipboardOpen = false;
    bool m_emptyPending = false;
    // The display frequency of the monitor last asked about; no device when none is kept.
    std::wstring m_frequencyDevice;
    int m_displayFrequency = 0;
};
