/*
 * Presents a single X window through a handle-based window interface. peekMessage reads X events
 * one at a time, translate turns them into entries in m_pending, and dispatchMessage passes each
 * entry to the registered procedure. Held keys, lock states and focus are updated during that
 * translation, so getKeyState and getForegroundWindow answer from members instead of asking the
 * server. The GL calls share m_fbConfig and accept only the handle of the current window as device
 * context.
 */
#pragma once

#include <deque>
#include <set>
#include <string>

#include <framework/platform/nativeservices.h>
#include <framework/platform/x11/x11clipboard.h>

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Native services on an X display with a GLX context. X events become the window's messages;
// there is one monitor (the screen) whose work area is the desktop's when a window manager
// publishes one.
class X11NativeServices : public NativeServices
{
public:
    X11NativeServices();
    ~X11NativeServices() override;
    X11NativeServices(const X11NativeServices&) = delete;
    X11NativeServices& operator=(const X11NativeServices&) = delete;

    // The display pointer doubles as the open flag; peekMessage, makeCurrent and releaseCapture
    // test it themselves and return false when it is null.
    bool isOpen() const { return m_display != nullptr; }

    native::Handle moduleHandle() override { return 1; }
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
    native::Handle getCapture() override { return m_capture; }
    // Focus is known from FocusIn and FocusOut as they are read, so this answer changes before the
    // queued WM_ACTIVATE is dispatched.
    native::Handle getForegroundWindow() override { return m_focused ? m_window : 0; }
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
    // The window handle serves as its own device context, so nothing is allocated here. The GL
    // methods turn it back with toWindow and compare it with m_window.
    native::Handle getDC(native::Handle window) override { return window; }
    // Nothing is released; the result tells just whether the two handles form a pair that getDC
    // could have produced.
    bool releaseDC(native::Handle window, native::Handle deviceContext) override { return window == deviceContext; }
    int choosePixelFormat(native::Handle deviceContext) override;
    bool setPixelFormat(native::Handle deviceContext, int format) override;
    native::Handle createContext(native::Handle deviceContext) override;
    bool makeCurrent(native::Handle deviceContext, native::Handle context) override;
    bool deleteContext(native::Handle context) override;
    bool swapBuffers(native::Handle deviceContext) override;
    bool setSwapInterval(int interval) override;
    bool flushCompositor() override { return false; }
    void messageBox(native::Handle owner, const std::string& utf8Text, const std::string& utf8Caption,
                    uint32 flags) override;

private:
    // Decides how a size change is reported: translateConfigure posts SIZE_MAXIMIZED while
    // Maximized and SIZE_RESTORED in the other two states.
    enum class State { Normal, Maximized, Minimized };

    // A handle carries the X window id by value, so the conversion is a plain cast and 0 keeps
    // meaning no window.
    static Window toWindow(native::Handle handle) { return static_cast<Window>(handle); }

    void chooseFramebufferConfig();
    // Window-manager states (_NET_WM_STATE_*), asked for only when a window manager runs: without
    // one the window's own geometry is all there is.
    bool hasWindowManager();
    void requestWindowState(const char* state, const char* secondState, bool on);
    void findModifierMasks();
    native::NativeRect currentRect();
    native::NativeRect workArea();
    // Queues a message for a later peekMessage, whereas send calls the procedure at once, ahead of
    // anything queued, and returns its result.
    void post(uint32 message, native::WParam wParam, native::LParam lParam);
    native::LResult send(uint32 message, native::WParam wParam, native::LParam lParam);

    // X events to messages
    void translate(XEvent& event);
    void translateKey(XKeyEvent& event, bool pressed);
    void translateButton(const XButtonEvent& event, bool pressed);
    void translateConfigure();
    void noteModifierState(unsigned int state);

    Display* m_display = nullptr;
    int m_screen = 0;
    Window m_root = 0;
    // While this is null, no pixel format is offered and createContext returns 0.
    GLXFBConfig m_fbConfig = nullptr;
    XVisualInfo* m_visual = nullptr;
    Colormap m_colormap = 0;
    Atom m_wmProtocols = 0;
    Atom m_wmDeleteWindow = 0;

    std::string m_className;
    // May be empty; send and dispatchMessage then return 0.
    WindowProc m_procedure;
    // 0 when there is no window, in which case peekMessage reads no X events but still hands out
    // messages already queued.
    Window m_window = 0;
    uint32 m_style = 0;
    uint32 m_exStyle = 0;
    State m_state = State::Normal;
    bool m_mapped = false;
    native::NativeRect m_normalRect;
    native::NativeRect m_reportedRect; // client rectangle last reported by WM_MOVE/WM_SIZE
    bool m_focused = false;
    // Server time of the last key or button event; pointer motion leaves it alone.
    Time m_lastEventTime = CurrentTime;

    // First in, first out. One X event may add nothing or several messages: a letter key press
    // adds WM_KEYDOWN and then WM_CHAR.
    std::deque<native::NativeMessage> m_pending;
    // A sided modifier is stored together with its generic code, so holding left Shift puts both
    // VK_LSHIFT and VK_SHIFT in the set.
    std::set<int> m_heldVirtualKeys;
    // Physical keys, kept apart from the virtual ones because the same keycode can translate
    // differently once Num Lock changes.
    std::set<unsigned int> m_heldKeycodes;
    // 0 when no modifier carries Num Lock; noteModifierState then reports the lock as off.
    unsigned int m_numLockMask = 0;
    bool m_numLockOn = false;
    bool m_capsLockOn = false;
    native::Handle m_capture = 0;

    Cursor m_blankCursor = 0;
    X11Clipboard m_clipboard;
    bool m_clipboardOpen = false;
};
