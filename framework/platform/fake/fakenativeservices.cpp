/*
 * Simulates the system's window calls by changing member fields and calling the registered
 * procedure directly. Most window calls first compare the handle with m_window, so createWindow
 * has to succeed before they take effect, and it in turn needs registerClass. Calls that move,
 * resize or restore the window update m_rect and m_state first and then go through notifyGeometry,
 * which derives the client area from the style's frame and reports it by send. Posted messages
 * take the other path: they wait in m_queue until peekMessage removes them and dispatchMessage
 * passes them on.
 */
#include <framework/platform/fake/fakenativeservices.h>

#include <algorithm>
#include <limits>

using namespace native;

namespace {

NativeRect translated(const NativeRect& rect, const Point& offset)
{
    return {rect.left + offset.x, rect.top + offset.y, rect.right + offset.x, rect.bottom + offset.y};
}

// The shared area, 0 for rectangles that are apart or only touch. Both extents are tested because
// two negative ones would multiply to a positive area: {0,0,100,100} and {200,200,300,300} give
// -100 and -100.
long long overlap(const NativeRect& a, const NativeRect& b)
{
    const long long width = std::min(a.right, b.right) - std::max(a.left, b.left);
    const long long height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return width > 0 && height > 0 ? width * height : 0;
}

} // namespace

FakeNativeServices::FakeNativeServices()
{
    m_monitors.push_back({{0, 0, 1920, 1080}, {0, 0, 1920, 1040}});
}

// The handle is taken now, not on delivery, so a message posted before createWindow carries 0.
void FakeNativeServices::post(uint32 message, WParam wParam, LParam lParam)
{
    m_queue.push_back({m_window, message, wParam, lParam});
}

// Runs the procedure inside the caller, past the queue. The procedure may call these services
// again, so callers update their fields before they send.
LResult FakeNativeServices::send(uint32 message, WParam wParam, LParam lParam)
{
    if(!m_procedure)
        return 0;
    return m_procedure(m_window, message, wParam, lParam);
}

void FakeNativeServices::setKeyState(int virtualKey, bool held, bool toggled)
{
    m_keyStates[virtualKey] = static_cast<int16>((held ? KEY_HELD : 0) | (toggled ? KEY_TOGGLED : 0));
}

void FakeNativeServices::placeWindow(const NativeRect& windowRect)
{
    // Must come before applyRect, which copies the rectangle to m_normalRect only in the normal
    // state.
    m_state = State::Normal;
    applyRect(windowRect);
    notifyGeometry();
}

// Holds one class at a time; a second registration fails until the first is unregistered.
bool FakeNativeServices::registerClass(const std::string& className, const WindowProc& procedure)
{
    if(m_classRegistered)
        return false;
    m_classRegistered = true;
    m_procedure = procedure;
    return true;
}

bool FakeNativeServices::unregisterClass(const std::string& className)
{
    if(!m_classRegistered)
        return false;
    m_classRegistered = false;
    // From here on send and dispatchMessage return 0 without calling anything.
    m_procedure = nullptr;
    return true;
}

Handle FakeNativeServices::createWindow(const std::string& className, uint32 exStyle, uint32 style,
                                        const NativeRect& windowRect)
{
    if(!m_classRegistered || m_window)
        return 0;
    m_window = 0x1;
    m_style = style;
    m_exStyle = exStyle;
    // Both start equal, so a restore before any move returns to the creation rectangle.
    m_rect = m_normalRect = windowRect;
    m_foreground = m_window;
    return m_window;
}

bool FakeNativeServices::destroyWindow(Handle window)
{
    // The zero test matters: without a window m_window is 0 too, and a zero handle would match it.
    if(!window || window != m_window)
        return false;
    m_window = 0;
    return true;
}

void FakeNativeServices::showWindow(Handle window, int showCommand)
{
    if(window != m_window || !m_window)
        return;
    m_lastShowCommand = showCommand;
    switch(showCommand) {
    case SW_HIDE: m_shown = false; break;
    case SW_SHOW: m_shown = true; break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        m_shown = true;
        // Only a minimised or maximised window goes back to its normal place; a normal one stays.
        if(m_state != State::Normal)
            m_rect = m_normalRect;
        // Set before notifyGeometry, which stays silent for a minimised window and picks
        // SIZE_MAXIMIZED or SIZE_RESTORED by the state.
        m_state = State::Normal;
        notifyGeometry();
        break;
    case SW_SHOWMAXIMIZED: {
        m_shown = true;
        // Saved only from the normal state; maximising twice would otherwise store the maximised
        // rectangle as the place to restore.
        if(m_state == State::Normal)
            m_normalRect = m_rect;
        m_state = State::Maximized;
        const NativeRect& work = m_monitors[monitorIndexFor(m_rect)].work;
        const NativeRect frame = frameOf(m_style);
        // The frame hangs over the edges so that the client area fills the work area exactly. With
        // a caption and the work area {0,0,1920,1040} the window becomes {-8,-31,1928,1048}.
        m_rect = {work.left - frame.left, work.top - frame.top, work.right + frame.right, work.bottom + frame.bottom};
        notifyGeometry();
        break;
    }
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        if(m_state == State::Normal)
            m_normalRect = m_rect;
        m_state = State::Minimized;
        // Sent here because notifyGeometry skips minimised windows. m_rect keeps the last place,
        // which getWindowRect still returns.
        send(WM_SIZE, SIZE_MINIMIZED, 0);
        break;
    default: break;
    }
}

uint32 FakeNativeServices::getWindowLong(Handle window, int index)
{
    if(window != m_window)
        return 0;
    return index == GWL_STYLE ? m_style : m_exStyle;
}

// Sends nothing and leaves m_rect alone, but the client area follows from m_style, so a new style
// shows in the next getClientRect or WM_SIZE.
void FakeNativeServices::setWindowLong(Handle window, int index, uint32 value)
{
    if(window != m_window)
        return;
    if(index == GWL_STYLE)
        m_style = value;
    else
        m_exStyle = value;
}

NativeRect FakeNativeServices::frameOf(uint32 style) const
{
    // Tested first, so a popup has no frame even when caption or sizing bits are set too.
    if(style & WS_POPUP)
        return {};
    // WS_CAPTION spans more than one bit, so the whole mask is compared; a plain & would also
    // accept a style with only part of it.
    if((style & WS_CAPTION) == WS_CAPTION)
        return {kFrameSide, kFrameTop, kFrameSide, kFrameSide};
    if(style & WS_THICKFRAME)
        return {kFrameSide, kFrameSide, kFrameSide, kFrameSide};
    return {};
}

// Turns a client rectangle into the window rectangle around it, the reverse of clientRectOnScreen.
// With a caption {0,0,800,600} becomes {-8,-31,808,608}.
bool FakeNativeServices::adjustWindowRect(NativeRect& rect, uint32 style, uint32 exStyle)
{
    const NativeRect frame = frameOf(style);
    rect = {rect.left - frame.left, rect.top - frame.top, rect.right + frame.right, rect.bottom + frame.bottom};
    return true;
}

// Takes the current style's frame off m_rect: a captioned window at {100,100,916,739} has the
// client area {108,131,908,731}, which is 800 by 600.
NativeRect FakeNativeServices::clientRectOnScreen() const
{
    const NativeRect frame = frameOf(m_style);
    return {m_rect.left + frame.left, m_rect.top + frame.top, m_rect.right - frame.right, m_rect.bottom - frame.bottom};
}

bool FakeNativeServices::getClientRect(Handle window, NativeRect& rect)
{
    if(window != m_window || !m_window)
        return false;
    const NativeRect client = clientRectOnScreen();
    rect = {0, 0, client.width(), client.height()};
    return true;
}

bool FakeNativeServices::getWindowRect(Handle window, NativeRect& rect)
{
    if(window != m_window || !m_window)
        return false;
    rect = m_rect;
    return true;
}

// Changes the fields only; callers follow it with notifyGeometry. Outside the normal state
// m_normalRect keeps the place to restore.
void FakeNativeServices::applyRect(const NativeRect& rect)
{
    m_rect = rect;
    if(m_state == State::Normal)
        m_normalRect = rect;
}

void FakeNativeServices::notifyGeometry()
{
    if(!m_window || m_state == State::Minimized)
        return;
    // Taken once before sending, so WM_SIZE matches WM_MOVE even if the procedure moves the window
    // while it handles the first message.
    const NativeRect client = clientRectOnScreen();
    send(WM_MOVE, 0, makeLParam(client.left, client.top));
    send(WM_SIZE, m_state == State::Maximized ? SIZE_MAXIMIZED : SIZE_RESTORED,
         makeLParam(client.width(), client.height()));
}

bool FakeNativeServices::moveWindow(Handle window, int x, int y, int width, int height, bool repaint)
{
    if(window != m_window || !m_window)
        return false;
    // Recorded before the messages go out, so the procedure's own nested calls are listed after
    // this one.
    m_windowPosCalls.push_back({0, {x, y, x + width, y + height}, 0});
    applyRect({x, y, x + width, y + height});
    notifyGeometry();
    return true;
}

bool FakeNativeServices::setWindowPos(Handle window, Handle insertAfter, int x, int y, int width, int height,
                                      uint32 flags)
{
    if(window != m_window || !m_window)
        return false;
    m_windowPosCalls.push_back({insertAfter, {x, y, x + width, y + height}, flags});
    if(insertAfter == HWND_TOPMOST)
        m_topmost = true;
    else if(insertAfter == HWND_NOTOPMOST)
        m_topmost = false;

    NativeRect rect = m_rect;
    // The move shifts all four edges and keeps the size; the resize then measures from the new
    // corner. {10,10,110,60} with position 50,20 and size 200 by 100 becomes {50,20,150,70}, then
    // {50,20,250,120}.
    if(!(flags & SWP_NOMOVE))
        rect = translated(rect, Point(x - rect.left, y - rect.top));
    if(!(flags & SWP_NOSIZE)) {
        rect.right = rect.left + width;
        rect.bottom = rect.top + height;
    }
    applyRect(rect);
    notifyGeometry();
    return true;
}

// How far the work area starts from its monitor's corner, for the monitor that monitorIndexFor
// picks. A work area starting 40 below the top gives (0, 40); one that shares the corner gives (0,
// 0).
Point FakeNativeServices::workAreaOffset(const NativeRect& rect) const
{
    const MonitorInfo& monitor = m_monitors[monitorIndexFor(rect)];
    return Point(monitor.work.left - monitor.monitor.left, monitor.work.top - monitor.monitor.top);
}

bool FakeNativeServices::getWindowPlacement(Handle window, WindowPlacement& placement)
{
    // The caller must have set length to 44 before the call.
    if(window != m_window || !m_window || placement.length != 44)
        return false;
    const NativeRect normal = m_state == State::Normal ? m_rect : m_normalRect;
    // Placements count from the work area, not the screen: with an offset of (0, 40) a window at y
    // 100 is reported at y 60. setWindowPlacement adds the offset back.
    placement.normalPosition = translated(normal, -workAreaOffset(normal));
    placement.showCmd = m_state == State::Maximized   ? SW_SHOWMAXIMIZED
                        : m_state == State::Minimized ? SW_SHOWMINIMIZED
                                                      : SW_SHOWNORMAL;
    return true;
}

bool FakeNativeServices::setWindowPlacement(Handle window, const WindowPlacement& placement)
{
    if(window != m_window || !m_window || placement.length != 44)
        return false;
    m_normalRect = translated(placement.normalPosition, workAreaOffset(placement.normalPosition));
    // Normal state and rectangle come first, so that a maximising or minimising showWindow saves
    // this rectangle as the one to restore.
    m_state = State::Normal;
    m_rect = m_normalRect;
    showWindow(window, static_cast<int>(placement.showCmd));
    return true;
}

bool FakeNativeServices::setWindowIcon(Handle window, const Size& size, const std::vector<uint8>& bgraPixels)
{
    if(window != m_window || !m_window)
        return false;
    m_iconSize = size;
    m_iconPixels = bgraPixels;
    return true;
}

// Picks the monitor sharing the most area with rect, or the one with the nearest centre when none
// shares any. It also returns 0 for an empty list, so monitorFromWindow and monitorFromRect test
// for that beforehand.
int FakeNativeServices::monitorIndexFor(const NativeRect& rect) const
{
    int best = 0;
    long long bestOverlap = 0;
    long long bestDistance = std::numeric_limits<long long>::max();
    for(size_t i = 0; i < m_monitors.size(); ++i) {
        const NativeRect& screen = m_monitors[i].monitor;
        const long long shared = overlap(rect, screen);
        const long long dx = (rect.left + rect.right) / 2 - (screen.left + screen.right) / 2;
        const long long dy = (rect.top + rect.bottom) / 2 - (screen.top + screen.bottom) / 2;
        const long long distance = dx * dx + dy * dy;
        // Distance counts only until an overlap is found, and ties keep the earlier monitor. For
        // {1800,0,2200,100} on two 1920-wide screens side by side the areas are 12000 and 28000,
        // so the second wins.
        if(shared > bestOverlap || (bestOverlap == 0 && shared == 0 && distance < bestDistance)) {
            best = static_cast<int>(i);
            bestOverlap = shared;
            bestDistance = distance;
        }
    }
    return best;
}

Handle FakeNativeServices::monitorFromWindow(Handle window)
{
    if(window != m_window || !m_window || m_monitors.empty())
        return 0;
    // Handles are the index plus one, which leaves 0 to mean no monitor; getMonitorInfo subtracts
    // it again.
    return static_cast<Handle>(monitorIndexFor(m_rect) + 1);
}

Handle FakeNativeServices::monitorFromRect(const NativeRect& rect)
{
    if(m_monitors.empty())
        return 0;
    return static_cast<Handle>(monitorIndexFor(rect) + 1);
}

bool FakeNativeServices::getMonitorInfo(Handle monitor, MonitorInfo& info)
{
    if(monitor == 0 || monitor > m_monitors.size())
        return false;
    info = m_monitors[monitor - 1];
    return true;
}

// One rate serves whatever monitor is asked for; with none set, hertz stays untouched.
bool FakeNativeServices::getDisplayFrequency(Handle monitor, int& hertz)
{
    if(!m_frequency)
        return false;
    hertz = *m_frequency;
    return true;
}

Size FakeNativeServices::getScreenSize()
{
    if(m_monitors.empty())
        return Size(0, 0);
    return Size(m_monitors.front().monitor.width(), m_monitors.front().monitor.height());
}

// Takes the oldest message off the queue; on an empty queue message is left as it was.
bool FakeNativeServices::peekMessage(NativeMessage& message)
{
    if(m_queue.empty())
        return false;
    message = m_queue.front();
    m_queue.pop_front();
    return true;
}

LResult FakeNativeServices::dispatchMessage(const NativeMessage& message)
{
    if(!m_procedure)
        return 0;
    // Passes the handle stored in the message, where send uses the current window.
    return m_procedure(message.window, message.message, message.wParam, message.lParam);
}

// Other messages have no effect, WM_CLOSE included, so the window lives until destroyWindow is
// called.
LResult FakeNativeServices::defWindowProc(Handle window, uint32 message, WParam wParam, LParam lParam)
{
    // Alt+F4 asks the window to close, as the system's default handling does.
    if(message == WM_SYSKEYDOWN && static_cast<int>(wParam) == VK_F4 && (getKeyState(VK_MENU) & KEY_HELD))
        return send(WM_CLOSE);
    return 0;
}

int16 FakeNativeServices::getKeyState(int virtualKey)
{
    const auto it = m_keyStates.find(virtualKey);
    return it == m_keyStates.end() ? 0 : it->second;
}

Handle FakeNativeServices::setCapture(Handle window)
{
    const Handle previous = m_capture;
    // Stored before the message goes out, so a procedure that calls getCapture while handling it
    // sees the new holder. Capturing the same window again sends nothing.
    m_capture = window;
    if(previous && previous != window)
        send(WM_CAPTURECHANGED, 0, static_cast<LParam>(window));
    return previous;
}

bool FakeNativeServices::releaseCapture()
{
    const Handle previous = m_capture;
    m_capture = 0;
    if(previous)
        send(WM_CAPTURECHANGED, 0, 0);
    return true;
}

bool FakeNativeServices::getCursorPos(Handle window, Point& clientPos)
{
    // The stored point is already relative to the client area, so moving the window does not
    // change it.
    clientPos = m_pointer;
    return true;
}

Handle FakeNativeServices::createCursor(const Point& hotSpot, const Size& size, const std::vector<uint8>& andPlane,
                                        const std::vector<uint8>& xorPlane)
{
    const Handle handle = m_nextCursor++;
    m_createdCursors.push_back({handle, hotSpot, size, andPlane, xorPlane});
    return handle;
}

bool FakeNativeServices::destroyCursor(Handle cursor)
{
    // Only notes the handle; the cursor's entry in m_createdCursors stays for inspection.
    m_destroyedCursors.push_back(cursor);
    return true;
}

bool FakeNativeServices::openClipboard(Handle window)
{
    // The clipboard opens for one holder at a time: a second open fails until closeClipboard.
    if(m_clipboardOpenFails || m_clipboardOpen)
        return false;
    m_clipboardOpen = true;
    return true;
}

bool FakeNativeServices::emptyClipboard()
{
    if(!m_clipboardOpen)
        return false;
    m_clipboard.reset();
    return true;
}

bool FakeNativeServices::setClipboardText(const std::u16string& text)
{
    if(!m_clipboardOpen)
        return false;
    m_clipboard = text;
    return true;
}

bool FakeNativeServices::getClipboardText(std::u16string& text)
{
    // Fails when there is no text, but an empty string that was set counts as text.
    if(!m_clipboardOpen || !m_clipboard)
        return false;
    text = *m_clipboard;
    return true;
}

bool FakeNativeServices::closeClipboard()
{
    const bool wasOpen = m_clipboardOpen;
    m_clipboardOpen = false;
    return wasOpen;
}

bool FakeNativeServices::releaseDC(Handle window, Handle deviceContext)
{
    return window == m_window && deviceContext == kDeviceContext;
}

Handle FakeNativeServices::createContext(Handle deviceContext)
{
    if(deviceContext != kDeviceContext)
        return 0;
    m_contextAlive = true;
    return kContext;
}

bool FakeNativeServices::makeCurrent(Handle deviceContext, Handle context)
{
    // A zero context detaches the current one, whatever the device context.
    if(context == 0) {
        m_currentContext = 0;
        return true;
    }
    if(context != kContext || !m_contextAlive || deviceContext != kDeviceContext)
        return false;
    m_currentContext = context;
    return true;
}

bool FakeNativeServices::deleteContext(Handle context)
{
    if(context != kContext || !m_contextAlive)
        return false;
    // makeCurrent refuses kContext from now on, until createContext revives it.
    m_contextAlive = false;
    return true;
}

bool FakeNativeServices::swapBuffers(Handle deviceContext)
{
    if(deviceContext != kDeviceContext)
        return false;
    ++m_swapCount;
    return true;
}

bool FakeNativeServices::setSwapInterval(int interval)
{
    if(!m_swapControl)
        return false;
    m_swapInterval = interval;
    return true;
}

void FakeNativeServices::messageBox(Handle owner, const std::string& utf8Text, const std::string& utf8Caption,
                                    uint32 flags)
{
    // Returns at once instead of waiting for an answer; caption "Error" and text "Failed" are kept
    // as "Error: Failed".
    m_messageBoxes.push_back(utf8Caption + ": " + utf8Text);
}
