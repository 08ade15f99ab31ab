#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <framework/platform/nativedefs.h>
#include <framework/stdext/point.h>
#include <framework/stdext/size.h>
#include <framework/stdext/types.h>

// The system services under the client window, in the shape the window's logic expects of them:
// one top-level window with a message queue, its GL context, key state, pointer capture,
// cursors, icon, clipboard, monitors and a message box. Each system has an implementation of its
// own (the Windows API on Windows, the X11 display server elsewhere), and a fake records the calls
// for tests.
//
// The window procedure is called synchronously for every dispatched message and for the
// messages a call causes (moving the window sends WM_MOVE and WM_SIZE, default handling of
// Alt+F4 sends WM_CLOSE), on the thread that polls.
class NativeServices
{
public:
    using WindowProc = std::function<native::LResult(native::Handle, uint32, native::WParam, native::LParam)>;

    virtual ~NativeServices() = default;

    // Module and window class
    virtual native::Handle moduleHandle() = 0;
    virtual bool registerClass(const std::string& className, const WindowProc& procedure) = 0;
    virtual bool unregisterClass(const std::string& className) = 0;

    // The window
    virtual native::Handle createWindow(const std::string& className, uint32 exStyle, uint32 style,
                                        const native::NativeRect& windowRect) = 0;
    virtual bool destroyWindow(native::Handle window) = 0;
    virtual void showWindow(native::Handle window, int showCommand) = 0;
    virtual uint32 getWindowLong(native::Handle window, int index) = 0;
    virtual void setWindowLong(native::Handle window, int index, uint32 value) = 0;
    // Grows a client rectangle into the window rectangle of the given styles.
    virtual bool adjustWindowRect(native::NativeRect& rect, uint32 style, uint32 exStyle) = 0;
    // Client rectangle in client coordinates: (0, 0) to the client size.
    virtual bool getClientRect(native::Handle window, native::NativeRect& rect) = 0;
    // Outer rectangle in screen coordinates.
    virtual bool getWindowRect(native::Handle window, native::NativeRect& rect) = 0;
    virtual bool moveWindow(native::Handle window, int x, int y, int width, int height, bool repaint) = 0;
    virtual bool setWindowPos(native::Handle window, native::Handle insertAfter, int x, int y, int width, int height,
                              uint32 flags) = 0;
    virtual bool getWindowPlacement(native::Handle window, native::WindowPlacement& placement) = 0;
    virtual bool setWindowPlacement(native::Handle window, const native::WindowPlacement& placement) = 0;
    virtual void setWindowText(native::Handle window, const std::string& utf8Text) = 0;
    // Small and big icon from 32-bit BGRA pixels, rows top to bottom.
    virtual bool setWindowIcon(native::Handle window, const Size& size, const std::vector<uint8>& bgraPixels) = 0;

    // Monitors and display
    virtual native::Handle monitorFromWindow(native::Handle window) = 0;
    virtual native::Handle monitorFromRect(const native::NativeRect& rect) = 0;
    virtual bool getMonitorInfo(native::Handle monitor, native::MonitorInfo& info) = 0;
    // The current display mode's refresh rate; false when it cannot be read.
    virtual bool getDisplayFrequency(native::Handle monitor, int& hertz) = 0;
    virtual Size getScreenSize() = 0;

    // Messages
    virtual bool peekMessage(native::NativeMessage& message) = 0;
    virtual native::LResult dispatchMessage(const native::NativeMessage& message) = 0;
    virtual native::LResult defWindowProc(native::Handle window, uint32 message, native::WParam wParam,
                                          native::LParam lParam) = 0;

    // Input state
    virtual int16 getKeyState(int virtualKey) = 0;
    virtual native::Handle setCapture(native::Handle window) = 0;
    virtual bool releaseCapture() = 0;
    virtual native::Handle getCapture() = 0;
    virtual native::Handle getForegroundWindow() = 0;
    // The pointer in the window's client coordinates.
    virtual bool getCursorPos(native::Handle window, Point& clientPos) = 0;

    // Cursors. The planes hold width x height bits each, in row order, most significant bit
    // first: AND set and XOR clear is transparent, both clear black, XOR set white.
    virtual native::Handle loadArrowCursor() = 0;
    virtual native::Handle createCursor(const Point& hotSpot, const Size& size, const std::vector<uint8>& andPlane,
                                        const std::vector<uint8>& xorPlane) = 0;
    // 0 hides the pointer over the window.
    virtual void setCursor(native::Handle cursor) = 0;
    virtual bool destroyCursor(native::Handle cursor) = 0;

    // Clipboard, Unicode text. A larger text is refused both ways and leaves the clipboard alone.
    static constexpr size_t kLargestClipboardText = 16 * 1024 * 1024;
    virtual bool openClipboard(native::Handle window) = 0;
    virtual bool emptyClipboard() = 0;
    virtual bool setClipboardText(const std::u16string& text) = 0;
    // False when the clipboard holds no text.
    virtual bool getClipboardText(std::u16string& text) = 0;
    virtual bool closeClipboard() = 0;

    // GL context on the window's device context
    virtual native::Handle getDC(native::Handle window) = 0;
    virtual bool releaseDC(native::Handle window, native::Handle deviceContext) = 0;
    // 0 when no pixel format fits: double-buffered RGBA, 8 bits a channel, no depth or stencil.
    virtual int choosePixelFormat(native::Handle deviceContext) = 0;
    virtual bool setPixelFormat(native::Handle deviceContext, int format) = 0;
    virtual native::Handle createContext(native::Handle deviceContext) = 0;
    // A null context releases the current one.
    virtual bool makeCurrent(native::Handle deviceContext, native::Handle context) = 0;
    virtual bool deleteContext(native::Handle context) = 0;
    virtual bool swapBuffers(native::Handle deviceContext) = 0;
    // False when swap control is unavailable.
    virtual bool setSwapInterval(int interval) = 0;
    // Waits for the compositor to present; false when there is none.
    virtual bool flushCompositor() = 0;

    // A modal box; returns when it is dismissed.
    virtual void messageBox(native::Handle owner, const std::string& utf8Text, const std::string& utf8Caption,
                            uint32 flags) = 0;
};

// The services of the display server this build runs on.
std::unique_ptr<NativeServices> createDefaultNativeServices();

// A modal box without an owner window on the display server this build runs on, with the error
// sign or the information sign where the system has them; returns when it is dismissed, false at
// once when there is no display.
bool showDefaultMessageBox(const std::string& utf8Caption, const std::string& utf8Text, bool error);
