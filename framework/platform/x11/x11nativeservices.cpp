/*
 * Runs one application window on X11 behind a Win32-style interface of styles, show commands,
 * placements and a window procedure. An object holds one window class and one window at a time,
 * and registerClass must come before createWindow. m_state, m_normalRect and m_mapped are shared
 * by the show, move and placement calls, which use them to know what to restore. Maximized and
 * full-screen changes are sent to the window manager as messages. Requests wait in Xlib's buffer,
 * so calls that change the window flush it before they return. Clipboard text passes through
 * m_clipboard, between openClipboard and closeClipboard.
 */
#include <framework/core/logger.h>
#include <framework/stdext/string.h>

#include <framework/platform/x11/x11errortrap.h>
#include <framework/platform/messagedialog/x11/x11messagedialog.h>
#include <framework/platform/x11/x11nativeservices.h>
#include <framework/platform/x11/x11refreshrate.h>
#include <framework/platform/x11/x11text.h>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

using namespace native;

std::unique_ptr<NativeServices> createDefaultNativeServices()
{
    return std::make_unique<X11NativeServices>();
}

// When the server cannot be reached, m_display stays null and the object still exists;
// registerClass and createWindow then fail instead of touching the connection.
X11NativeServices::X11NativeServices()
{
    // Set before the connection is opened, because Xlib's default handler ends the process on a
    // protocol error.
    installX11ErrorHandler();
    m_display = XOpenDisplay(nullptr);
    if(!m_display) {
        g_logger.error("unable to open the X display");
        return;
    }
    m_screen = DefaultScreen(m_display);
    m_root = RootWindow(m_display, m_screen);
    m_wmProtocols = XInternAtom(m_display, "WM_PROTOCOLS", False);
    m_wmDeleteWindow = XInternAtom(m_display, "WM_DELETE_WINDOW", False);
    // Held keys repeat as presses without releases, so that a repeat can be told from a new press.
    XkbSetDetectableAutoRepeat(m_display, True, nullptr);
    findModifierMasks();
}

// Server objects are released before XCloseDisplay, since releasing them needs the connection.
// m_visual is client memory handed out by GLX and takes XFree.
X11NativeServices::~X11NativeServices()
{
    if(!m_display)
        return;
    if(m_window)
        destroyWindow(m_window);
    if(m_blankCursor)
        XFreeCursor(m_display, m_blankCursor);
    if(m_visual)
        XFree(m_visual);
    XCloseDisplay(m_display);
}

// Accepts a single class: a second registration fails until unregisterClass clears m_procedure,
// which is also what createWindow tests.
bool X11NativeServices::registerClass(const std::string& className, const WindowProc& procedure)
{
    if(!m_display || m_procedure)
        return false;
    m_className = className;
    m_procedure = procedure;
    return true;
}

bool X11NativeServices::unregisterClass(const std::string& className)
{
    if(!m_procedure || className != m_className)
        return false;
    m_procedure = nullptr;
    m_className.clear();
    return true;
}

// Sets m_fbConfig and m_visual together or leaves both null, in which case createWindow uses the
// default visual. A config found for an earlier window is kept, as the search loop does not run
// once m_fbConfig is set.
void X11NativeServices::chooseFramebufferConfig()
{
    // The closest match to double-buffered RGBA with 8 bits a channel and no depth or stencil;
    // like the system's pixel-format choice, settle for no alpha when nothing has it.
    for(const int alpha : {8, 0}) {
        // To GLX the 8s are minimums, while a depth or stencil size of 0 is a preference for
        // configs without that buffer and excludes nothing.
        const int attributes[] = {GLX_X_RENDERABLE,
                                  True,
                                  GLX_DRAWABLE_TYPE,
                                  GLX_WINDOW_BIT,
                                  GLX_RENDER_TYPE,
                                  GLX_RGBA_BIT,
                                  GLX_DOUBLEBUFFER,
                                  True,
                                  GLX_RED_SIZE,
                                  8,
                                  GLX_GREEN_SIZE,
                                  8,
                                  GLX_BLUE_SIZE,
                                  8,
                                  GLX_ALPHA_SIZE,
                                  alpha,
                                  GLX_DEPTH_SIZE,
                                  0,
                                  GLX_STENCIL_SIZE,
                                  0,
                                  None};
        int count = 0;
        GLXFBConfig* configs = glXChooseFBConfig(m_display, m_screen, attributes, &count);
        // GLX sorts the configs best first, so the first one that has an X visual wins; without a
        // visual a config cannot be used to create the window.
        for(int i = 0; configs && i < count && !m_fbConfig; ++i) {
            XVisualInfo* visual = glXGetVisualFromFBConfig(m_display, configs[i]);
            if(visual) {
                m_fbConfig = configs[i];
                m_visual = visual;
            }
        }
        // Only the array is freed; the config handle copied out of it stays valid.
        if(configs)
            XFree(configs);
        if(m_fbConfig)
            return;
    }
}

// Creates the window without mapping it, which is left to showWindow. Returns 0 when a window
// already exists or the class name is not the registered one.
Handle X11NativeServices::createWindow(const std::string& className, uint32 exStyle, uint32 style,
                                       const NativeRect& windowRect)
{
    if(!m_display || !m_procedure || className != m_className || m_window)
        return 0;

    chooseFramebufferConfig();
    Visual* visual = m_visual ? m_visual->visual : DefaultVisual(m_display, m_screen);
    const int depth = m_visual ? m_visual->depth : DefaultDepth(m_display, m_screen);
    // A window whose visual or depth differs from its parent's cannot inherit the parent's
    // colormap and border: without this colormap and the border pixel below, creation could fail
    // with BadMatch.
    m_colormap = XCreateColormap(m_display, m_root, visual, AllocNone);

    XSetWindowAttributes attributes{};
    attributes.colormap = m_colormap;
    attributes.border_pixel = 0;
    attributes.background_pixel = 0xFFFFFFFF; // white, as the window class's brush
    attributes.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            EnterWindowMask | FocusChangeMask | StructureNotifyMask;
    // X rejects a width or height of 0, so an empty rectangle becomes 1 by 1. m_normalRect below
    // uses the raised size too: left 10 with width 0 gives right 11.
    const int width = std::max(1, windowRect.width());
    const int height = std::max(1, windowRect.height());
    m_window = XCreateWindow(m_display, m_root, windowRect.left, windowRect.top, width, height, 0, depth, InputOutput,
                             visual, CWColormap | CWBorderPixel | CWBackPixel | CWEventMask, &attributes);
    if(!m_window)
        return 0;

    m_style = style;
    m_exStyle = exStyle;
    m_state = State::Normal;
    m_normalRect = {windowRect.left, windowRect.top, windowRect.left + width, windowRect.top + height};

    XClassHint classHint{};
    // XClassHint holds non-const pointers, so a copy is passed; it only has to live until
    // XSetClassHint returns.
    std::string name = className;
    classHint.res_name = name.data();
    classHint.res_class = name.data();
    XSetClassHint(m_display, m_window, &classHint);
    // With WM_DELETE_WINDOW announced, the window manager's close button sends a message instead
    // of cutting the connection.
    XSetWMProtocols(m_display, m_window, &m_wmDeleteWindow, 1);
    // Xlib reads format 32 data as an array of long, 8 bytes each on 64-bit Linux, so a 32-bit
    // variable here would be read past its end.
    const unsigned long pid = static_cast<unsigned long>(getpid());
    XChangeProperty(m_display, m_window, XInternAtom(m_display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);

    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    // Modifiers already held down sent this window no key press, so their state is taken from the
    // server's current mask.
    if(XQueryPointer(m_display, m_window, &root, &child, &rootX, &rootY, &x, &y, &mask))
        noteModifierState(mask);

    m_clipboard.attach(m_display, m_window);
    XFlush(m_display);
    return m_window;
}

// Resets the per-window state so that createWindow can be called again. The framebuffer config,
// visual and blank cursor are not tied to the window and are kept.
bool X11NativeServices::destroyWindow(Handle window)
{
    if(!m_display || !m_window || toWindow(window) != m_window)
        return false;
    // Detached first, while the window it was attached to still exists.
    m_clipboard.detach();
    XDestroyWindow(m_display, m_window);
    XFreeColormap(m_display, m_colormap);
    m_window = 0;
    m_colormap = 0;
    m_mapped = false;
    m_focused = false;
    m_capture = 0;
    m_pending.clear();
    // Waits until the server has handled the destruction, so that an error from it is reported
    // before this returns.
    XSync(m_display, False);
    return true;
}

// Sets m_state from the command itself, not from an answer of the window manager. Hiding leaves
// m_state alone and, like minimizing, returns early; the other commands reach the mapping step at
// the end. A command not named here changes no state but still maps an unmapped window.
void X11NativeServices::showWindow(Handle window, int showCommand)
{
    if(!m_window || toWindow(window) != m_window)
        return;

    if(showCommand == SW_HIDE) {
        if(m_mapped)
            XUnmapWindow(m_display, m_window);
        m_mapped = false;
        XFlush(m_display);
        return;
    }

    if(showCommand == SW_SHOWNORMAL || showCommand == SW_RESTORE) {
        if(m_state == State::Maximized) {
            // The maximized state is taken back before the resize, since a window manager may
            // ignore a new size for a window it holds maximized.
            requestWindowState("_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ", false);
            XMoveResizeWindow(m_display, m_window, m_normalRect.left, m_normalRect.top, m_normalRect.width(),
                              m_normalRect.height());
        }
        m_state = State::Normal;
    } else if(showCommand == SW_SHOWMAXIMIZED) {
        // Saved only when leaving the normal state; maximizing twice would otherwise store the
        // maximized rectangle as the one to restore.
        if(m_state == State::Normal)
            m_normalRect = currentRect();
        m_state = State::Maximized;
        const NativeRect work = workArea();
        // Without a window manager requestWindowState sends nothing, and this resize alone makes
        // the window fill the work area.
        XMoveResizeWindow(m_display, m_window, work.left, work.top, work.width(), work.height());
        requestWindowState("_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ", true);
    } else if(showCommand == SW_MINIMIZE || showCommand == SW_SHOWMINIMIZED) {
        if(m_state == State::Normal)
            m_normalRect = currentRect();
        m_state = State::Minimized;
        XIconifyWindow(m_display, m_window, m_screen);
        XFlush(m_display);
        return;
    }

    // The hints are set before mapping because that is when a window manager reads them. m_mapped
    // skips the whole step until the window has been hidden or destroyed.
    if(!m_mapped) {
        // The smallest size the window asks for, for the window manager.
        MinMaxInfo info{};
        send(WM_GETMINMAXINFO, 0, reinterpret_cast<LParam>(&info));
        if(XSizeHints* hints = XAllocSizeHints()) {
            hints->flags = PPosition;
            // Both sides must be positive: an answer of 300 by 0, or the zeros info starts with,
            // sets no minimum at all.
            if(info.minTrackSize.x > 0 && info.minTrackSize.y > 0) {
                hints->flags |= PMinSize;
                hints->min_width = info.minTrackSize.x;
                hints->min_height = info.minTrackSize.y;
            }
            XSetWMNormalHints(m_display, m_window, hints);
            XFree(hints);
        }
        XMapWindow(m_display, m_window);
        m_mapped = true;
    }
    XFlush(m_display);
}

uint32 X11NativeServices::getWindowLong(Handle window, int index)
{
    if(!m_window || toWindow(window) != m_window)
        return 0;
    // Every index other than GWL_STYLE reads the extended style. The stored value is returned
    // without asking the server.
    return index == GWL_STYLE ? m_style : m_exStyle;
}

// Stores the bits; of these only a change of WS_POPUP on a mapped window has a visible effect. The
// exclusive or leaves just the changed bits, so setting WS_POPUP again sends nothing. m_style is
// assigned last because the comparison needs the old value.
void X11NativeServices::setWindowLong(Handle window, int index, uint32 value)
{
    if(!m_window || toWindow(window) != m_window)
        return;
    if(index == GWL_STYLE) {
        // A popup window is the full-screen one; a window manager must be told so, or its frame
        // and panels stay in the way.
        if(((m_style ^ value) & WS_POPUP) && m_mapped)
            requestWindowState("_NET_WM_STATE_FULLSCREEN", nullptr, (value & WS_POPUP) != 0);
        m_style = value;
    } else {
        m_exStyle = value;
    }
}

// Looks on the root window for the property that a window manager following the EWMH convention
// sets. Passing True keeps XInternAtom from creating the name: None means that no client has ever
// used it, and no property needs reading.
bool X11NativeServices::hasWindowManager()
{
    const Atom check = XInternAtom(m_display, "_NET_SUPPORTING_WM_CHECK", True);
    if(check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(m_display, m_root, check, 0, 1, False, XA_WINDOW, &type, &format, &items,
                                          &remaining, &data) == Success &&
                       data && items == 1;
    // Xlib can hand back a buffer even when it holds no items, so it is freed whatever the result.
    if(data)
        XFree(data);
    return found;
}

// Asks the window manager to add or remove one or two states. The second name lets both maximize
// directions change in one message; null leaves its slot 0. Does nothing when hasWindowManager
// finds none.
void X11NativeServices::requestWindowState(const char* state, const char* secondState, bool on)
{
    if(!hasWindowManager())
        return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = m_window;
    event.xclient.message_type = XInternAtom(m_display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = on ? 1 : 0; // add or remove
    event.xclient.data.l[1] = static_cast<long>(XInternAtom(m_display, state, False));
    event.xclient.data.l[2] = secondState ? static_cast<long>(XInternAtom(m_display, secondState, False)) : 0;
    event.xclient.data.l[3] = 1; // a normal application
    // Sent to the root with these masks because the window manager selects them there; an event
    // sent to the window itself would not reach it.
    XSendEvent(m_display, m_root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(m_display);
}

bool X11NativeServices::adjustWindowRect(NativeRect& rect, uint32 style, uint32 exStyle)
{
    // The server draws no frame; a window manager's frame lies outside the window.
    return true;
}

// The window's own origin is translated to root coordinates, because the position in the
// attributes is relative to the parent, which may be a window manager's frame. An origin at 100,
// 80 with a size of 640 by 480 gives {100, 80, 740, 560}. If the attributes cannot be read, the
// result is a default rectangle.
NativeRect X11NativeServices::currentRect()
{
    XWindowAttributes attributes{};
    if(!XGetWindowAttributes(m_display, m_window, &attributes))
        return {};
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(m_display, m_window, m_root, 0, 0, &x, &y, &child);
    return {x, y, x + attributes.width, y + attributes.height};
}

// Starts from the whole screen, which remains the answer when no usable _NET_WORKAREA is
// published. The property has four values for each desktop, and only the first desktop's are read.
NativeRect X11NativeServices::workArea()
{
    NativeRect area{0, 0, DisplayWidth(m_display, m_screen), DisplayHeight(m_display, m_screen)};
    Atom type = None;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* data = nullptr;
    const Atom workArea = XInternAtom(m_display, "_NET_WORKAREA", True);
    if(workArea != None &&
       XGetWindowProperty(m_display, m_root, workArea, 0, 4, False, XA_CARDINAL, &type, &format, &items, &remaining,
                          &data) == Success &&
       data && format == 32 && items >= 4) {
        // The values are x, y, width and height, while NativeRect takes edges: 0, 30, 1920, 1050
        // becomes {0, 30, 1920, 1080}.
        const auto* values = reinterpret_cast<const long*>(data);
        area = {static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[0] + values[2]),
                static_cast<int>(values[1] + values[3])};
    }
    if(data)
        XFree(data);
    return area;
}

bool X11NativeServices::getClientRect(Handle window, NativeRect& rect)
{
    // The size is asked of the server, since a window manager may not have granted the one
    // requested.
    XWindowAttributes attributes{};
    if(!m_window || toWindow(window) != m_window || !XGetWindowAttributes(m_display, m_window, &attributes))
        return false;
    rect = {0, 0, attributes.width, attributes.height};
    return true;
}

bool X11NativeServices::getWindowRect(Handle window, NativeRect& rect)
{
    if(!m_window || toWindow(window) != m_window)
        return false;
    rect = currentRect();
    return true;
}

// Refuses sizes the server would reject. While maximized or minimized the window is still asked to
// move, but m_normalRect keeps the rectangle to restore.
bool X11NativeServices::moveWindow(Handle window, int x, int y, int width, int height, bool repaint)
{
    if(!m_window || toWindow(window) != m_window || width <= 0 || height <= 0)
        return false;
    XMoveResizeWindow(m_display, m_window, x, y, width, height);
    if(m_state == State::Normal)
        m_normalRect = {x, y, x + width, y + height};
    XFlush(m_display);
    return true;
}

bool X11NativeServices::setWindowPos(Handle window, Handle insertAfter, int x, int y, int width, int height,
                                     uint32 flags)
{
    if(!m_window || toWindow(window) != m_window)
        return false;
    // HWND_TOPMOST raises the window once and sets no lasting state; other values of insertAfter
    // have no effect.
    if(insertAfter == HWND_TOPMOST)
        XRaiseWindow(m_display, m_window);
    // A size of zero or less drops the resize but not the move, so the two parts are decided
    // separately.
    const bool moves = !(flags & SWP_NOMOVE);
    const bool sizes = !(flags & SWP_NOSIZE) && width > 0 && height > 0;
    if(moves && sizes)
        XMoveResizeWindow(m_display, m_window, x, y, width, height);
    else if(moves)
        XMoveWindow(m_display, m_window, x, y);
    else if(sizes)
        XResizeWindow(m_display, m_window, width, height);
    XFlush(m_display);
    return true;
}

// Placement rectangles are relative to the work area, and setWindowPlacement adds the same offset
// back. With a work area starting at y = 30, a window top of 100 is reported as 70 and restored as
// 70 + 30.
bool X11NativeServices::getWindowPlacement(Handle window, WindowPlacement& placement)
{
    if(!m_window || toWindow(window) != m_window || placement.length != 44)
        return false;
    // A maximized or minimized window's current rectangle is not the one to restore, so the saved
    // one is reported.
    const NativeRect normal = m_state == State::Normal ? currentRect() : m_normalRect;
    const NativeRect work = workArea();
    placement.normalPosition = {normal.left - work.left, normal.top - work.top, normal.right - work.left,
                                normal.bottom - work.top};
    placement.showCmd = m_state == State::Maximized   ? SW_SHOWMAXIMIZED
                        : m_state == State::Minimized ? SW_SHOWMINIMIZED
                                                      : SW_SHOWNORMAL;
    return true;
}

bool X11NativeServices::setWindowPlacement(Handle window, const WindowPlacement& placement)
{
    if(!m_window || toWindow(window) != m_window || placement.length != 44)
        return false;
    const NativeRect work = workArea();
    const NativeRect& normal = placement.normalPosition;
    m_normalRect = {normal.left + work.left, normal.top + work.top, normal.right + work.left, normal.bottom + work.top};
    m_state = State::Normal;
    // An empty rectangle is not sent, as the server would reject it; the show command below is
    // applied all the same.
    if(m_normalRect.width() > 0 && m_normalRect.height() > 0)
        XMoveResizeWindow(m_display, m_window, m_normalRect.left, m_normalRect.top, m_normalRect.width(),
                          m_normalRect.height());
    showWindow(window, static_cast<int>(placement.showCmd));
    return true;
}

// The title is written twice: a WM_NAME of type STRING has to be Latin-1, while _NET_WM_NAME
// carries the full UTF-8 text for window managers that read it.
void X11NativeServices::setWindowText(Handle window, const std::string& utf8Text)
{
    if(!m_window || toWindow(window) != m_window)
        return;
    const std::string latin1 = stdext::utf8_to_latin1(utf8Text);
    XChangeProperty(m_display, m_window, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(latin1.data()), static_cast<int>(latin1.size()));
    XChangeProperty(m_display, m_window, XInternAtom(m_display, "_NET_WM_NAME", False),
                    XInternAtom(m_display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8Text.data()), static_cast<int>(utf8Text.size()));
    XFlush(m_display);
}

bool X11NativeServices::setWindowIcon(Handle window, const Size& size, const std::vector<uint8>& bgraPixels)
{
    // Negative sides count as 0, so they give no pixels and are refused below instead of wrapping
    // to a huge count.
    const size_t pixels = static_cast<size_t>(std::max(0, size.width())) * std::max(0, size.height());
    if(!m_window || toWindow(window) != m_window || pixels == 0 || bgraPixels.size() < pixels * 4)
        return false;
    // Width, height, then one ARGB value a pixel; format 32 properties travel as longs.
    std::vector<unsigned long> data;
    data.reserve(pixels + 2);
    data.push_back(static_cast<unsigned long>(size.width()));
    data.push_back(static_cast<unsigned long>(size.height()));
    for(size_t i = 0; i < pixels; ++i) {
        const uint8* p = &bgraPixels[i * 4];
        // The bytes 0x10, 0x20, 0x30, 0xFF (blue, green, red, alpha) become 0xFF302010. Each is
        // widened before the shift so that a high alpha does not overflow an int.
        data.push_back(static_cast<unsigned long>(p[3]) << 24 | static_cast<unsigned long>(p[2]) << 16 |
                       static_cast<unsigned long>(p[1]) << 8 | p[0]);
    }
    XChangeProperty(m_display, m_window, XInternAtom(m_display, "_NET_WM_ICON", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(data.data()),
                    static_cast<int>(data.size()));
    XFlush(m_display);
    return true;
}

// The whole X screen counts as one monitor with the handle 1; 0 means none.
Handle X11NativeServices::monitorFromWindow(Handle window)
{
    return m_display && m_window && toWindow(window) == m_window ? 1 : 0;
}

Handle X11NativeServices::monitorFromRect(const NativeRect& rect)
{
    return m_display ? 1 : 0;
}

bool X11NativeServices::getDisplayFrequency(Handle monitor, int& hertz)
{
    if(!m_display || !m_window || monitor != 1)
        return false;
    // The handle is the same wherever the window is, so the window's rectangle is passed to tell
    // which output's rate is wanted.
    return x11RefreshRate(m_display, m_root, currentRect(), hertz);
}

bool X11NativeServices::getMonitorInfo(Handle monitor, MonitorInfo& info)
{
    if(!m_display || monitor != 1)
        return false;
    info.monitor = {0, 0, DisplayWidth(m_display, m_screen), DisplayHeight(m_display, m_screen)};
    info.work = workArea();
    return true;
}

Size X11NativeServices::getScreenSize()
{
    if(!m_display)
        return Size(0, 0);
    return Size(DisplayWidth(m_display, m_screen), DisplayHeight(m_display, m_screen));
}

// Makes a new cursor on the server, which the caller can release with destroyCursor.
Handle X11NativeServices::loadArrowCursor()
{
    return m_display ? XCreateFontCursor(m_display, XC_left_ptr) : 0;
}

// Turns a Win32 AND/XOR cursor into an X source and mask. AND 1 with XOR 0 is transparent, 0 with
// 0 is black, and XOR 1 is white whatever the AND bit, since an X cursor cannot invert the screen.
// Returns 0 when a plane has fewer bits than the cursor has pixels.
Handle X11NativeServices::createCursor(const Point& hotSpot, const Size& size, const std::vector<uint8>& andPlane,
                                       const std::vector<uint8>& xorPlane)
{
    const int width = size.width();
    const int height = size.height();
    const size_t bits = static_cast<size_t>(std::max(0, width)) * std::max(0, height);
    if(!m_display || bits == 0 || andPlane.size() * 8 < bits || xorPlane.size() * 8 < bits)
        return 0;

    // X bitmaps: rows padded to whole bytes, least significant bit first. The source picks white
    // over black where the mask shows the pixel.
    const int stride = (width + 7) / 8;
    std::vector<char> source(static_cast<size_t>(stride) * height, 0);
    std::vector<char> mask(source.size(), 0);
    for(int y = 0; y < height; ++y) {
        for(int x = 0; x < width; ++x) {
            // The input has no row padding and starts at the highest bit. In a cursor 12 wide, x =
            // 9, y = 1 is input bit 21: byte 2, 0x80 >> 5 = 0x04. In the output, with a stride of
            // 2, it is byte 3, 1 << 1 = 0x02.
            const size_t i = static_cast<size_t>(y) * width + x;
            const bool andBit = andPlane[i / 8] & (0x80 >> (i % 8));
            const bool xorBit = xorPlane[i / 8] & (0x80 >> (i % 8));
            const size_t at = static_cast<size_t>(y) * stride + x / 8;
            const char bit = static_cast<char>(1 << (x % 8));
            if(!andBit || xorBit)
                mask[at] |= bit;
            if(xorBit)
                source[at] |= bit;
        }
    }

    const Pixmap sourcePixmap = XCreateBitmapFromData(m_display, m_root, source.data(), width, height);
    const Pixmap maskPixmap = XCreateBitmapFromData(m_display, m_root, mask.data(), width, height);
    XColor white{}, black{};
    white.red = white.green = white.blue = 0xFFFF;
    white.flags = black.flags = DoRed | DoGreen | DoBlue;
    // X demands a hot spot inside the source bitmap, hence the clamping: in a cursor 32 wide, x =
    // 40 becomes 31.
    const Cursor cursor = XCreatePixmapCursor(m_display, sourcePixmap, maskPixmap, &white, &black,
                                              static_cast<unsigned int>(std::clamp(hotSpot.x, 0, width - 1)),
                                              static_cast<unsigned int>(std::clamp(hotSpot.y, 0, height - 1)));
    // The pixmaps may be freed at once; the cursor no longer depends on them.
    XFreePixmap(m_display, sourcePixmap);
    XFreePixmap(m_display, maskPixmap);
    return cursor;
}

// A cursor of 0 hides the pointer. Defining None would show the parent's cursor instead, so an
// invisible one is made on first use and kept until the destructor.
void X11NativeServices::setCursor(Handle cursor)
{
    if(!m_window)
        return;
    if(!cursor && !m_blankCursor) {
        const char empty = 0;
        // A single zero bit serves as source and mask; a mask without set bits draws nothing.
        const Pixmap pixmap = XCreateBitmapFromData(m_display, m_root, &empty, 1, 1);
        XColor black{};
        m_blankCursor = XCreatePixmapCursor(m_display, pixmap, pixmap, &black, &black, 0, 0);
        XFreePixmap(m_display, pixmap);
    }
    XDefineCursor(m_display, m_window, cursor ? static_cast<Cursor>(cursor) : m_blankCursor);
    XFlush(m_display);
}

bool X11NativeServices::destroyCursor(Handle cursor)
{
    if(!m_display || !cursor)
        return false;
    XFreeCursor(m_display, static_cast<Cursor>(cursor));
    return true;
}

// The flag only pairs open and close within this object. It takes no lock on the X selection,
// which other programs can change meanwhile. A second open fails until closeClipboard.
bool X11NativeServices::openClipboard(Handle window)
{
    if(!m_window || m_clipboardOpen)
        return false;
    m_clipboardOpen = true;
    return true;
}

bool X11NativeServices::emptyClipboard()
{
    // The selection changes hands when the new text is set.
    return m_clipboardOpen;
}

bool X11NativeServices::setClipboardText(const std::u16string& text)
{
    // Every unit takes a byte or more in UTF-8: a text refused for its length is not converted.
    if(!m_clipboardOpen || text.size() > X11Clipboard::kLargestText)
        return false;
    // X ignores a claim on a selection whose time is earlier than the last change of owner, hence
    // the event time.
    return m_clipboard.own(x11Utf16ToUtf8(text), m_lastEventTime);
}

// The caller's text is written only on success and keeps its value when the clipboard is not open
// or the read fails.
bool X11NativeServices::getClipboardText(std::u16string& text)
{
    std::string utf8;
    if(!m_clipboardOpen || !m_clipboard.read(utf8))
        return false;
    text = x11Utf8ToUtf16(utf8);
    return true;
}

bool X11NativeServices::closeClipboard()
{
    const bool wasOpen = m_clipboardOpen;
    m_clipboardOpen = false;
    return wasOpen;
}

void X11NativeServices::messageBox(Handle owner, const std::string& utf8Text, const std::string& utf8Caption,
                                   uint32 flags)
{
    // Standard error first: whoever has no display, or looks at the terminal, reads it there.
    std::fprintf(stderr, "%s: %s\n", utf8Caption.c_str(), utf8Text.c_str());
    std::fflush(stderr);
    if(!m_display)
        return;
    // A captured pointer would keep the button from the box.
    XUngrabPointer(m_display, CurrentTime);
    // The dialog is not given m_display, so the ungrab has to leave this connection's buffer
    // before the box runs.
    XFlush(m_display);
    X11MessageDialog(utf8Caption, utf8Text).run(m_window);
}

// Needs no X11NativeServices object, so it also works before one is created or after its display
// failed to open; with no window to belong to, the dialog gets 0.
bool showDefaultMessageBox(const std::string& utf8Caption, const std::string& utf8Text, bool /*error*/)
{
    // Errors are logged, never fatal, also before the client window's connection exists.
    installX11ErrorHandler();
    return X11MessageDialog(utf8Caption, utf8Text).run(0);
}
