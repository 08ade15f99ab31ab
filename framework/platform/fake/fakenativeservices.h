#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <framework/platform/nativeservices.h>

// In-memory native services for tests: one window with a frame, monitors with work areas, a
// message queue the test fills, a programmable key-state table, capture, foreground and pointer,
// a clipboard store, and records of what the window asked for. Geometry changes send WM_MOVE and
// WM_SIZE to the window procedure at once, as the system does.
class FakeNativeServices : public NativeServices
{
public:
    // Frame of an overlapped window around its client area.
    static constexpr int kFrameSide = 8;
    // Taller than the sides because it includes the caption; frameOf uses it only for styles with
    // a full caption.
    static constexpr int kFrameTop = 31;

    // What one createCursor call was given, with the handle it returned. Entries stay after
    // destroyCursor, so a test can match the handles against destroyedCursors().
    struct CreatedCursor
    {
        native::Handle handle = 0;
        Point hotSpot;
        Size size;
        std::vector<uint8> andPlane;
        std::vector<uint8> xorPlane;
    };

    // A move or resize as it was requested, not as it was applied: rect holds x, y, x + width and
    // y + height even where flags leave the position or size unchanged. moveWindow adds entries
    // too, with insertAfter and flags 0.
    struct WindowPosCall
    {
        native::Handle insertAfter = 0;
        native::NativeRect rect;
        uint32 flags = 0;
    };

    FakeNativeServices();

    // Test controls
    void post(uint32 message, native::WParam wParam = 0, native::LParam lParam = 0);
    // Returns the procedure's own result, or 0 while no class is registered.
    native::LResult send(uint32 message, native::WParam wParam = 0, native::LParam lParam = 0);
    // Sets the table that getKeyState reads and sends no key message. Each call replaces both
    // flags of the key, so leaving out toggled clears it.
    void setKeyState(int virtualKey, bool held, bool toggled = false);
    // Changes only what getForegroundWindow answers; a test that needs an activation message has
    // to send it as well.
    void setForeground(native::Handle window) { m_foreground = window; }
    void setPointer(const Point& clientPos) { m_pointer = clientPos; }
    // Replaces the list without moving the window or notifying it. Monitor handles are positions
    // in this list, so one obtained earlier may then name another monitor. The first entry also
    // gives getScreenSize.
    void setMonitors(const std::vector<native::MonitorInfo>& monitors) { m_monitors = monitors; }
    // An empty value makes getDisplayFrequency fail.
    void setDisplayFrequency(std::optional<int> hertz) { m_frequency = hertz; }
    void setSwapControlAvailable(bool available) { m_swapControl = available; }
    // Affects later openClipboard calls only; a clipboard that is already open stays usable.
    void setClipboardOpenFails(bool fails) { m_clipboardOpenFails = fails; }
    // Puts Unicode text on the clipboard as another program would; none leaves non-text data.
    void setClipboardContents(std::optional<std::u16string> text) { m_clipboard = std::move(text); }
    // Moves the window behind the window's back, as the user would.
    void placeWindow(const native::NativeRect& windowRect);

    // Records
    native::Handle window() const { return m_window; }
    // The outer rectangle with the frame, in screen coordinates.
    const native::NativeRect& windowRect() const { return m_rect; }
    // The last command given to showWindow, also by way of setWindowPlacement; -1 before the
    // first.
    int showCommand() const { return m_lastShowCommand; }
    bool isShown() const { return m_shown; }
    bool isMaximizedState() const { return m_state == State::Maximized; }
    uint32 style() const { return m_style; }
    uint32 exStyle() const { return m_exStyle; }
    bool isTopmost() const { return m_topmost; }
    // In call order; placeWindow adds nothing here, so the list holds only what was asked for
    // through the services.
    const std::vector<WindowPosCall>& windowPosCalls() const { return m_windowPosCalls; }
    const std::vector<CreatedCursor>& createdCursors() const { return m_createdCursors; }
    // Every setCursor call in order, repeats included.
    const std::vector<native::Handle>& cursorsSet() const { return m_cursorsSet; }
    const std::vector<native::Handle>& destroyedCursors() const { return m_destroyedCursors; }
    native::Handle capture() const { return m_capture; }
    // Reads the store directly, without the open clipboard that getClipboardText needs.
    const std::optional<std::u16string>& clipboardContents() const { return m_clipboard; }
    bool isClipboardOpen() const { return m_clipboardOpen; }
    const std::string& windowText() const { return m_windowText; }
    const std::vector<uint8>& iconPixels() const { return m_iconPixels; }
    Size iconSize() const { return m_iconSize; }
    // Empty until setSwapInterval has succeeded once, which tells "never set" from an interval of
    // 0.
    std::optional<int> swapInterval() const { return m_swapInterval; }
    int swapCount() const { return m_swapCount; }
    native::Handle currentContext() const { return m_currentContext; }
    const std::vector<std::string>& messageBoxes() const { return m_messageBoxes; }
    bool isClassRegistered() const { return m_classRegistered; }

    // The handles below are fixed so that tests can compare against them, and not 0, which stands
    // for failure or none.
    static constexpr native::Handle kArrowCursor = 0xA0;
    static constexpr native::Handle kDeviceContext = 0xDC;
    static constexpr native::Handle kContext = 0xC0;

    // NativeServices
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
    void setWindowText(native::Handle window, const std::string& utf8Text) override { m_windowText = utf8Text; }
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
    native::Handle getForegroundWindow() override { return m_foreground; }
    bool getCursorPos(native::Handle window, Point& clientPos) override;
    native::Handle loadArrowCursor() override { return kArrowCursor; }
    native::Handle createCursor(const Point& hotSpot, const Size& size, const std::vector<uint8>& andPlane,
                                const std::vector<uint8>& xorPlane) override;
    void setCursor(native::Handle cursor) override { m_cursorsSet.push_back(cursor); }
    bool destroyCursor(native::Handle cursor) override;
    bool openClipboard(native::Handle window) override;
    bool emptyClipboard() override;
    bool setClipboardText(const std::u16string& text) override;
    bool getClipboardText(std::u16string& text) override;
    bool closeClipboard() override;
    // Hands out the same device context on each call and counts nothing, so releaseDC only checks
    // its arguments.
    native::Handle getDC(native::Handle window) override { return window == m_window ? kDeviceContext : 0; }
    bool releaseDC(native::Handle window, native::Handle deviceContext) override;
    // Format 1 is the only one offered, and 0 reports failure; setPixelFormat accepts just that
    // number.
    int choosePixelFormat(native::Handle deviceContext) override { return deviceContext == kDeviceContext ? 1 : 0; }
    bool setPixelFormat(native::Handle deviceContext, int format) override { return format == 1; }
    native::Handle createContext(native::Handle deviceContext) override;
    bool makeCurrent(native::Handle deviceContext, native::Handle context) override;
    bool deleteContext(native::Handle context) override;
    bool swapBuffers(native::Handle deviceContext) override;
    bool setSwapInterval(int interval) override;
    bool flushCompositor() override { return false; }
    void messageBox(native::Handle owner, const std::string& utf8Text, const std::string& utf8Caption,
                    uint32 flags) override;

private:
    // Being hidden is not a state here: m_shown holds it separately, so hiding a maximised window
    // and showing it with SW_SHOW keeps it maximised.
    enum class State { Normal, Maximized, Minimized };

    native::NativeRect frameOf(uint32 style) const;
    native::NativeRect clientRectOnScreen() const;
    // Sends WM_MOVE and WM_SIZE for the current rectangle and state.
    void notifyGeometry();
    void applyRect(const native::NativeRect& rect);
    int monitorIndexFor(const native::NativeRect& rect) const;
    Point workAreaOffset(const native::NativeRect& rect) const;

    // Set only between registerClass and unregisterClass.
    WindowProc m_procedure;
    bool m_classRegistered = false;
    // 0 while no window exists, which is why the checks on handles also test it for zero.
    native::Handle m_window = 0;
    native::NativeRect m_rect;
    // Where a restore puts the window. It follows m_rect in the normal state and stands still
    // while maximised or minimised.
    native::NativeRect m_normalRect;
    uint32 m_style = 0;
    uint32 m_exStyle = 0;
    bool m_topmost = false;
    bool m_shown = false;
    State m_state = State::Normal;
    int m_lastShowCommand = -1;
    std::vector<WindowPosCall> m_windowPosCalls;

    std::vector<native::MonitorInfo> m_monitors;
    std::optional<int> m_frequency = 60;

    // Filled by post alone; messages from send never pass through it.
    std::deque<native::NativeMessage> m_queue;
    // Keys without an entry read as neither held nor toggled.
    std::map<int, int16> m_keyStates;
    native::Handle m_capture = 0;
    native::Handle m_foreground = 0;
    Point m_pointer{10, 10};

    std::vector<CreatedCursor> m_createdCursors;
    std::vector<native::Handle> m_cursorsSet;
    std::vector<native::Handle> m_destroyedCursors;
    // Counts up with each createCursor, so no handle is given twice.
    native::Handle m_nextCursor = 0x100;

    bool m_clipboardOpen = false;
    bool m_clipboardOpenFails = false;
    // Empty stands both for a cleared clipboard and for one with data other than text, since
    // getClipboardText fails alike for the two.
    std::optional<std::u16string> m_clipboard;

    std::string m_windowText;
    Size m_iconSize;
    std::vector<uint8> m_iconPixels;

    native::Handle m_currentContext = 0;
    // Whether kContext may be made current; which context is current is kept apart in
    // m_currentContext.
    bool m_contextAlive = false;
    bool m_swapControl = true;
    std::optional<int> m_swapInterval;
    int m_swapCount = 0;
    std::vector<std::string> m_messageBoxes;
};
