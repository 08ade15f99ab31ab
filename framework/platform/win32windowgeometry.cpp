// WIN32Window: window geometry, the work area and full screen. Built on every system, over the
// native services.
#include <framework/platform/win32window.h>

#include <algorithm>

#include <framework/core/logger.h>

using namespace native;

namespace {

// Engine rectangles are inclusive, system rectangles exclusive at the right and bottom.
NativeRect toNative(const Rect& rect)
{
    // An 800 by 600 rectangle at 0,0 ends at 799,599 for the engine and becomes 0,0,800,600 here;
    // fromNative takes the one off again.
    return {rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
}

Rect fromNative(const NativeRect& rect)
{
    return Rect(Point(rect.left, rect.top), Point(rect.right - 1, rect.bottom - 1));
}

} // namespace

Rect WIN32Window::adjustWindowRect(const Rect& clientRect)
{
    // The live styles are read, so the frame is right in full screen too, where the title bar and
    // borders are off. Before the window exists the creation styles stand in for them.
    const uint32 style = m_window ? m_native->getWindowLong(m_window, GWL_STYLE) : kCreationStyle;
    const uint32 exStyle = m_window ? m_native->getWindowLong(m_window, GWL_EXSTYLE) : kCreationExStyle;
    NativeRect rect = toNative(clientRect);
    if(!m_native->adjustWindowRect(rect, style, exStyle)) {
        g_logger.logWithCaller(Fw::LogError, "AdjustWindowRectEx failed",
                               "Rect WIN32Window::adjustWindowRect(const Rect&)");
        // A failure gives the minimum size at the origin, so the caller's position is lost as
        // well.
        return Rect(Point(0, 0), m_minimumSize);
    }
    return fromNative(rect);
}

Rect WIN32Window::getClientRect()
{
    // Before the window exists, the stored position and size serve as its client area.
    if(!m_window)
        return Rect(m_position, m_size);
    NativeRect rect;
    m_native->getClientRect(m_window, rect);
    return fromNative(rect);
}

Rect WIN32Window::getWindowRect()
{
    if(!m_window)
        return adjustWindowRect(getClientRect());
    NativeRect rect;
    m_native->getWindowRect(m_window, rect);
    return fromNative(rect);
}

Rect WIN32Window::fitRectToWorkArea(const Rect& rect)
{
    const Handle monitor = m_native->monitorFromRect(toNative(rect));
    MonitorInfo info;
    if(!monitor || !m_native->getMonitorInfo(monitor, info))
        return rect;
    const NativeRect& work = info.work;
    // The size is cut to the work area first, so that the clamps below cannot contradict each
    // other. With a work area from 0 to 1920, a window 800 wide at left 1500 moves to 1120.
    const int width = std::min(rect.width(), work.width());
    const int height = std::min(rect.height(), work.height());
    const int left = std::max(work.left, std::min(rect.left(), work.right - width));
    const int top = std::max(work.top, std::min(rect.top(), work.bottom - height));
    return Rect(left, top, width, height);
}

void WIN32Window::moveWindowTo(const Rect& windowRect)
{
    // In full screen the window covers the whole monitor, and fitting it to the work area would
    // shrink it.
    const Rect rect = m_fullscreen ? windowRect : fitRectToWorkArea(windowRect);
    m_native->moveWindow(m_window, rect.left(), rect.top(), rect.width(), rect.height(), true);
    // A hidden window stays hidden whatever the move did.
    if(m_hidden)
        m_native->showWindow(m_window, SW_HIDE);
}

void WIN32Window::move(const Point& pos)
{
    // The position is that of the client area; the frame is laid around it, so the outer corner
    // lies further up and left.
    moveWindowTo(adjustWindowRect(Rect(pos, getClientRect().size())));
}

void WIN32Window::resize(const Size& size)
{
    // A size below the minimum in either direction is ignored, not raised to the minimum.
    if(size.width() < m_minimumSize.width() || size.height() < m_minimumSize.height())
        return;
    // The window keeps its top-left corner and gets the outer size that holds the client size.
    const Rect frame = adjustWindowRect(Rect(Point(0, 0), size));
    // With a frame from -8,-31 to 807,607 around an 800 by 600 client, a window at 100,50 gets the
    // right edge 915 and the bottom edge 688: 816 by 639 outside.
    const Rect current = getWindowRect();
    moveWindowTo(Rect(current.topLeft(), Point(current.left() - frame.left() + frame.right(),
                                               current.top() - frame.top() + frame.bottom())));
}

void WIN32Window::setFullscreen(bool fullscreen)
{
    // Entering twice would save the full-screen style and placement over the ones to go back to.
    if(fullscreen == m_fullscreen)
        return;
    releaseMouseCapture();
    if(fullscreen)
        enterFullscreen();
    else
        leaveFullscreen();
}

void WIN32Window::enterFullscreen()
{
    const Handle monitor = m_native->monitorFromWindow(m_window);
    MonitorInfo info;
    m_savedPlacement = WindowPlacement();
    if(!monitor || !m_native->getMonitorInfo(monitor, info) ||
       !m_native->getWindowPlacement(m_window, m_savedPlacement)) {
        // Nothing has been changed yet, so the window stays as it was and the flag stays false.
        g_logger.error("unable to save window placement for fullscreen");
        return;
    }

    m_savedStyle = m_native->getWindowLong(m_window, GWL_STYLE);
    m_savedExStyle = m_native->getWindowLong(m_window, GWL_EXSTYLE);
    // A bar 40 pixels high along the monitor's top edge gives 0,40.
    m_savedWorkAreaOffset = Point(info.work.left - info.monitor.left, info.work.top - info.monitor.top);
    if(m_hidden)
        m_savedPlacement.showCmd = m_maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;

    // Set before the window takes the monitor's size, so that its size messages leave the
    // maximized flag alone.
    m_fullscreen = true;

    constexpr uint32 framing = WS_POPUP | WS_MINIMIZE | WS_MAXIMIZE | WS_CAPTION | WS_BORDER | WS_DLGFRAME |
                               WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    // Only the framing bits go; others, such as the visible bit, are carried over from the saved
    // style.
    m_native->setWindowLong(m_window, GWL_STYLE, (m_savedStyle & ~framing) | WS_POPUP);
    const NativeRect& screen = info.monitor;
    // The monitor's full rectangle is used, not its work area. The frame-changed flag makes the
    // new style take effect.
    m_native->setWindowPos(m_window, HWND_TOPMOST, screen.left, screen.top, screen.width(), screen.height(),
                           SWP_FRAMECHANGED);
    refreshCursor();
}

void WIN32Window::leaveFullscreen()
{
    // The placement's normal rectangle is in work-area coordinates of the monitor it was saved on.
    const Rect restored =
        fitRectToWorkArea(fromNative(m_savedPlacement.normalPosition).translated(m_savedWorkAreaOffset));

    // Fitting may have put the rectangle on another monitor, so the offset is taken anew from the
    // one it is on now before going back to work-area coordinates.
    const Handle monitor = m_native->monitorFromRect(toNative(restored));
    MonitorInfo info;
    Point workAreaOffset;
    if(monitor && m_native->getMonitorInfo(monitor, info))
        workAreaOffset = Point(info.work.left - info.monitor.left, info.work.top - info.monitor.top);

    // Cleared before the placement is applied, so that its size messages set the maximized flag.
    m_fullscreen = false;

    m_savedPlacement.normalPosition = toNative(restored.translated(-workAreaOffset));
    // The minimized and maximized bits are left to the placement's show command.
    m_native->setWindowLong(m_window, GWL_STYLE, m_savedStyle & ~(WS_MINIMIZE | WS_MAXIMIZE));
    m_native->setWindowPlacement(m_window, m_savedPlacement);
    // Only the stacking order and the frame change here; the zeros are ignored. A window that was
    // not topmost before loses the topmost place that full screen gave it.
    m_native->setWindowPos(m_window, (m_savedExStyle & WS_EX_TOPMOST) ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED);
    refreshCursor();
}
