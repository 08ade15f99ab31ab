#include <framework/core/logger.h>
#include <framework/stdext/format.h>
#include <framework/stdext/string.h>
#include <framework/platform/x11/x11keymap.h>
#include <framework/platform/x11/x11text.h>

#include <framework/platform/x11/x11nativeservices.h>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace native;

namespace {

// X errors are asynchronous: a trap syncs before and after a request to tell whether that
// request failed. Outside a trap an error is logged and otherwise ignored.
bool s_trapping = false;
int s_trappedError = 0;

int onXError(Display* display, XErrorEvent* event)
{
    if(s_trapping) {
        s_trappedError = event->error_code;
        return 0;
    }
    char text[256] = {};
    XGetErrorText(display, event->error_code, text, sizeof(text));
    g_logger.warning(stdext::format("X error: %s (request %d.%d)", text, static_cast<int>(event->request_code),
                                    static_cast<int>(event->minor_code)));
    return 0;
}

class ErrorTrap
{
public:
    explicit ErrorTrap(Display* display) : m_display(display)
    {
        XSync(m_display, False);
        s_trappedError = 0;
        s_trapping = true;
    }
    ~ErrorTrap() { s_trapping = false; }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    bool failed()
    {
        XSync(m_display, False);
        return s_trappedError != 0;
    }

private:
    Display* m_display;
};

Window toWindow(Handle handle)
{
    return static_cast<Window>(handle);
}

int genericModifier(int virtualKey)
{
    switch(virtualKey) {
        case VK_LCONTROL:
        case VK_RCONTROL: return VK_CONTROL;
        case VK_LSHIFT:
        case VK_RSHIFT: return VK_SHIFT;
        case VK_LMENU:
        case VK_RMENU: return VK_MENU;
        default: return 0;
    }
}

} // namespace

std::unique_ptr<NativeServices> createDefaultNativeServices()
{
    return std::make_unique<X11NativeServices>();
}

X11NativeServices::X11NativeServices()
{
    XSetErrorHandler(onXError);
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

void X11NativeServices::findModifierMasks()
{
    m_numLockMask = 0;
    const KeyCode numLock = XKeysymToKeycode(m_display, XK_Num_Lock);
    XModifierKeymap* map = XGetModifierMapping(m_display);
    if(!map)
        return;
    for(int modifier = 0; modifier < 8; ++modifier) {
        for(int k = 0; k < map->max_keypermod; ++k) {
            if(numLock && map->modifiermap[modifier * map->max_keypermod + k] == numLock)
                m_numLockMask = 1u << modifier;
        }
    }
    XFreeModifiermap(map);
}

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

void X11NativeServices::chooseFramebufferConfig()
{
    // The closest match to double-buffered RGBA with 8 bits a channel and no depth or stencil;
    // like the system's pixel-format choice, settle for no alpha when nothing has it.
    for(const int alpha : {8, 0}) {
        const int attributes[] = {GLX_X_RENDERABLE, True, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT,
                                  GLX_DOUBLEBUFFER, True, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8,
                                  GLX_ALPHA_SIZE, alpha, GLX_DEPTH_SIZE, 0, GLX_STENCIL_SIZE, 0, None};
        int count = 0;
        GLXFBConfig* configs = glXChooseFBConfig(m_display, m_screen, attributes, &count);
        for(int i = 0; configs && i < count && !m_fbConfig; ++i) {
            XVisualInfo* visual = glXGetVisualFromFBConfig(m_display, configs[i]);
            if(visual) {
                m_fbConfig = configs[i];
                m_visual = visual;
            }
        }
        if(configs)
            XFree(configs);
        if(m_fbConfig)
            return;
    }
}

Handle X11NativeServices::createWindow(const std::string& className, uint32 exStyle, uint32 style, const NativeRect& windowRect)
{
    if(!m_display || !m_procedure || className != m_className || m_window)
        return 0;

    chooseFramebufferConfig();
    Visual* visual = m_visual ? m_visual->visual : DefaultVisual(m_display, m_screen);
    const int depth = m_visual ? m_visual->depth : DefaultDepth(m_display, m_screen);
    m_colormap = XCreateColormap(m_display, m_root, visual, AllocNone);

    XSetWindowAttributes attributes{};
    attributes.colormap = m_colormap;
    attributes.border_pixel = 0;
    attributes.background_pixel = 0xFFFFFFFF; // white, as the window class's brush
    attributes.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            EnterWindowMask | FocusChangeMask | StructureNotifyMask;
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
    std::string name = className;
    classHint.res_name = name.data();
    classHint.res_class = name.data();
    XSetClassHint(m_display, m_window, &classHint);
    XSetWMProtocols(m_display, m_window, &m_wmDeleteWindow, 1);
    const unsigned long pid = static_cast<unsigned long>(getpid());
    XChangeProperty(m_display, m_window, XInternAtom(m_display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);

    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    if(XQueryPointer(m_display, m_window, &root, &child, &rootX, &rootY, &x, &y, &mask))
        noteModifierState(mask);

    m_clipboard.attach(m_display, m_window);
    XFlush(m_display);
    return m_window;
}

bool X11NativeServices::destroyWindow(Handle window)
{
    if(!m_display || !m_window || toWindow(window) != m_window)
        return false;
    m_clipboard.detach();
    XDestroyWindow(m_display, m_window);
    XFreeColormap(m_display, m_colormap);
    m_window = 0;
    m_colormap = 0;
    m_mapped = false;
    m_focused = false;
    m_capture = 0;
    m_pending.clear();
    XSync(m_display, False);
    return true;
}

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
        if(m_state == State::Maximized)
            XMoveResizeWindow(m_display, m_window, m_normalRect.left, m_normalRect.top, m_normalRect.width(),
                              m_normalRect.height());
        m_state = State::Normal;
    } else if(showCommand == SW_SHOWMAXIMIZED) {
        if(m_state == State::Normal)
            m_normalRect = currentRect();
        m_state = State::Maximized;
        const NativeRect work = workArea();
        XMoveResizeWindow(m_display, m_window, work.left, work.top, work.width(), work.height());
    } else if(showCommand == SW_MINIMIZE || showCommand == SW_SHOWMINIMIZED) {
        if(m_state == State::Normal)
            m_normalRect = currentRect();
        m_state = State::Minimized;
        XIconifyWindow(m_display, m_window, m_screen);
        XFlush(m_display);
        return;
    }

    if(!m_mapped) {
        // The smallest size the window asks for, for the window manager.
        MinMaxInfo info{};
        send(WM_GETMINMAXINFO, 0, reinterpret_cast<LParam>(&info));
        if(XSizeHints* hints = XAllocSizeHints()) {
            hints->flags = PPosition;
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
    return index == GWL_STYLE ? m_style : m_exStyle;
}

void X11NativeServices::setWindowLong(Handle window, int index, uint32 value)
{
    if(!m_window || toWindow(window) != m_window)
        return;
    if(index == GWL_STYLE)
        m_style = value;
    else
        m_exStyle = value;
}

bool X11NativeServices::adjustWindowRect(NativeRect& rect, uint32 style, uint32 exStyle)
{
    // The server draws no frame; a window manager's frame lies outside the window.
    return true;
}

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

NativeRect X11NativeServices::workArea()
{
    NativeRect area{0, 0, DisplayWidth(m_display, m_screen), DisplayHeight(m_display, m_screen)};
    Atom type = None;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* data = nullptr;
    const Atom workArea = XInternAtom(m_display, "_NET_WORKAREA", True);
    if(workArea != None && XGetWindowProperty(m_display, m_root, workArea, 0, 4, False, XA_CARDINAL, &type, &format, &items,
                                              &remaining, &data) == Success &&
       data && format == 32 && items >= 4) {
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

bool X11NativeServices::setWindowPos(Handle window, Handle insertAfter, int x, int y, int width, int height, uint32 flags)
{
    if(!m_window || toWindow(window) != m_window)
        return false;
    if(insertAfter == HWND_TOPMOST)
        XRaiseWindow(m_display, m_window);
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

bool X11NativeServices::getWindowPlacement(Handle window, WindowPlacement& placement)
{
    if(!m_window || toWindow(window) != m_window || placement.length != 44)
        return false;
    const NativeRect normal = m_state == State::Normal ? currentRect() : m_normalRect;
    const NativeRect work = workArea();
    placement.normalPosition = {normal.left - work.left, normal.top - work.top, normal.right - work.left,
                                normal.bottom - work.top};
    placement.showCmd = m_state == State::Maximized ? SW_SHOWMAXIMIZED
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
    if(m_normalRect.width() > 0 && m_normalRect.height() > 0)
        XMoveResizeWindow(m_display, m_window, m_normalRect.left, m_normalRect.top, m_normalRect.width(),
                          m_normalRect.height());
    showWindow(window, static_cast<int>(placement.showCmd));
    return true;
}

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
        data.push_back(static_cast<unsigned long>(p[3]) << 24 | static_cast<unsigned long>(p[2]) << 16 |
                       static_cast<unsigned long>(p[1]) << 8 | p[0]);
    }
    XChangeProperty(m_display, m_window, XInternAtom(m_display, "_NET_WM_ICON", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
    XFlush(m_display);
    return true;
}

Handle X11NativeServices::monitorFromWindow(Handle window)
{
    return m_display && m_window && toWindow(window) == m_window ? 1 : 0;
}

Handle X11NativeServices::monitorFromRect(const NativeRect& rect)
{
    return m_display ? 1 : 0;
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

void X11NativeServices::post(uint32 message, WParam wParam, LParam lParam)
{
    m_pending.push_back({m_window, message, wParam, lParam});
}

LResult X11NativeServices::send(uint32 message, WParam wParam, LParam lParam)
{
    return m_procedure ? m_procedure(m_window, message, wParam, lParam) : 0;
}

bool X11NativeServices::peekMessage(NativeMessage& message)
{
    // One X event at a time, so that the key state read while a message is handled is the state
    // of the event that made it.
    while(m_pending.empty()) {
        if(!m_display || !m_window || XPending(m_display) == 0)
            return false;
        XEvent event;
        XNextEvent(m_display, &event);
        translate(event);
    }
    message = m_pending.front();
    m_pending.pop_front();
    return true;
}

LResult X11NativeServices::dispatchMessage(const NativeMessage& message)
{
    return m_procedure ? m_procedure(message.window, message.message, message.wParam, message.lParam) : 0;
}

LResult X11NativeServices::defWindowProc(Handle window, uint32 message, WParam wParam, LParam lParam)
{
    // Alt+F4 asks the window to close, as the system's default handling does.
    if(message == WM_SYSKEYDOWN && static_cast<int>(wParam) == VK_F4 && m_heldVirtualKeys.count(VK_MENU))
        return send(WM_CLOSE, 0, 0);
    return 0;
}

void X11NativeServices::noteModifierState(unsigned int state)
{
    m_numLockOn = m_numLockMask && (state & m_numLockMask);
    m_capsLockOn = (state & LockMask) != 0;
}

void X11NativeServices::translate(XEvent& event)
{
    if(m_clipboard.handleEvent(event))
        return;
    if(event.xany.window != m_window && event.type != MappingNotify)
        return;

    switch(event.type) {
        case KeyPress:
        case KeyRelease:
            m_lastEventTime = event.xkey.time;
            translateKey(event.xkey, event.type == KeyPress);
            break;
        case ButtonPress:
        case ButtonRelease:
            m_lastEventTime = event.xbutton.time;
            translateButton(event.xbutton, event.type == ButtonPress);
            break;
        case MotionNotify:
            noteModifierState(event.xmotion.state);
            post(WM_MOUSEMOVE, 0, makeLParam(event.xmotion.x, event.xmotion.y));
            break;
        case EnterNotify:
            post(WM_SETCURSOR, m_window, makeLParam(HTCLIENT, static_cast<int>(WM_MOUSEMOVE)));
            break;
        case FocusIn:
            if(event.xfocus.mode == NotifyGrab || event.xfocus.mode == NotifyUngrab ||
               event.xfocus.detail == NotifyPointer || event.xfocus.detail == NotifyInferior || m_focused)
                break;
            m_focused = true;
            post(WM_ACTIVATE, WA_ACTIVE, 0);
            post(WM_SETFOCUS, 0, 0);
            break;
        case FocusOut:
            if(event.xfocus.mode == NotifyGrab || event.xfocus.mode == NotifyUngrab ||
               event.xfocus.detail == NotifyPointer || event.xfocus.detail == NotifyInferior || !m_focused)
                break;
            m_focused = false;
            m_heldVirtualKeys.clear();
            m_heldKeycodes.clear();
            post(WM_ACTIVATE, WA_INACTIVE, 0);
            post(WM_KILLFOCUS, 0, 0);
            break;
        case ConfigureNotify:
            translateConfigure();
            break;
        case MapNotify:
            m_reportedRect = {};
            translateConfigure();
            break;
        case UnmapNotify:
            post(WM_SIZE, SIZE_MINIMIZED, 0);
            break;
        case ClientMessage:
            if(event.xclient.message_type == m_wmProtocols &&
               static_cast<Atom>(event.xclient.data.l[0]) == m_wmDeleteWindow)
                post(WM_CLOSE, 0, 0);
            break;
        case MappingNotify:
            if(event.xmapping.request != MappingPointer)
                XRefreshKeyboardMapping(&event.xmapping);
            findModifierMasks();
            break;
        default:
            break;
    }
}

void X11NativeServices::translateConfigure()
{
    const NativeRect rect = currentRect();
    if(rect.left != m_reportedRect.left || rect.top != m_reportedRect.top)
        post(WM_MOVE, 0, makeLParam(rect.left, rect.top));
    if(rect.width() != m_reportedRect.width() || rect.height() != m_reportedRect.height())
        post(WM_SIZE, m_state == State::Maximized ? SIZE_MAXIMIZED : SIZE_RESTORED, makeLParam(rect.width(), rect.height()));
    m_reportedRect = rect;
}

void X11NativeServices::translateKey(XKeyEvent& event, bool pressed)
{
    noteModifierState(event.state);
    const KeySym level0 = XLookupKeysym(&event, 0);
    const KeySym level1 = XLookupKeysym(&event, 1);
    const X11VirtualKey key = translateKeysym(level0, level1, m_numLockOn);

    // The event's state is the state before the event: a lock key toggles with its press.
    if(pressed && level0 == XK_Num_Lock)
        m_numLockOn = !m_numLockOn;
    if(pressed && level0 == XK_Caps_Lock)
        m_capsLockOn = !m_capsLockOn;

    const bool wasDown = m_heldKeycodes.count(event.keycode) != 0;
    const int generic = genericModifier(key.virtualKey);
    if(pressed) {
        m_heldKeycodes.insert(event.keycode);
        if(key.virtualKey) {
            m_heldVirtualKeys.insert(key.virtualKey);
            if(generic)
                m_heldVirtualKeys.insert(generic);
        }
    } else {
        m_heldKeycodes.erase(event.keycode);
        m_heldVirtualKeys.erase(key.virtualKey);
        if(generic) {
            const bool otherHeld = (generic == VK_CONTROL && (m_heldVirtualKeys.count(VK_LCONTROL) || m_heldVirtualKeys.count(VK_RCONTROL))) ||
                                   (generic == VK_SHIFT && (m_heldVirtualKeys.count(VK_LSHIFT) || m_heldVirtualKeys.count(VK_RSHIFT))) ||
                                   (generic == VK_MENU && (m_heldVirtualKeys.count(VK_LMENU) || m_heldVirtualKeys.count(VK_RMENU)));
            if(!otherHeld)
                m_heldVirtualKeys.erase(generic);
        }
    }

    const bool altHeld = m_heldVirtualKeys.count(VK_MENU) != 0;
    const bool ctrlHeld = m_heldVirtualKeys.count(VK_CONTROL) != 0;
    if(key.virtualKey) {
        LParam lParam = 1 | (static_cast<LParam>((event.keycode - 8) & 0xFF) << 16);
        if(key.extended)
            lParam |= KF_EXTENDED;
        if(altHeld)
            lParam |= LParam(1) << 29;
        if(wasDown || !pressed)
            lParam |= KF_PREVIOUS_DOWN;
        if(!pressed)
            lParam |= KF_RELEASED;
        const bool system = altHeld || generic == VK_MENU;
        const uint32 message = pressed ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
        post(message, static_cast<WParam>(generic ? generic : key.virtualKey), lParam);
    }

    // The character of the key, as the system's message translation makes it: Latin-1, none for
    // Ctrl or Alt combinations.
    if(pressed && !altHeld && !ctrlHeld) {
        char text[8] = {};
        KeySym keysym = 0;
        const int length = XLookupString(&event, text, sizeof(text), &keysym, nullptr);
        const auto c = static_cast<unsigned char>(text[0]);
        if(length == 1 && c >= 32 && c != 127)
            post(WM_CHAR, c, 1);
    }
}

void X11NativeServices::translateButton(const XButtonEvent& event, bool pressed)
{
    noteModifierState(event.state);
    const LParam position = makeLParam(event.x, event.y);
    switch(event.button) {
        case Button1: post(pressed ? WM_LBUTTONDOWN : WM_LBUTTONUP, 0, position); break;
        case Button2: post(pressed ? WM_MBUTTONDOWN : WM_MBUTTONUP, 0, position); break;
        case Button3: post(pressed ? WM_RBUTTONDOWN : WM_RBUTTONUP, 0, position); break;
        case Button4:
        case Button5:
            if(pressed) {
                const int delta = event.button == Button4 ? WHEEL_DELTA : -WHEEL_DELTA;
                post(WM_MOUSEWHEEL, static_cast<WParam>(static_cast<uint16>(delta)) << 16, position);
            }
            break;
        default:
            break;
    }
}

int16 X11NativeServices::getKeyState(int virtualKey)
{
    int16 state = m_heldVirtualKeys.count(virtualKey) ? KEY_HELD : 0;
    if((virtualKey == VK_NUMLOCK && m_numLockOn) || (virtualKey == VK_CAPITAL && m_capsLockOn))
        state |= KEY_TOGGLED;
    return state;
}

Handle X11NativeServices::setCapture(Handle window)
{
    const Handle previous = m_capture;
    if(!m_window || toWindow(window) != m_window)
        return previous;
    // The capture holds for the window even when another client holds the pointer.
    XGrabPointer(m_display, m_window, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                 GrabModeAsync, None, None, CurrentTime);
    m_capture = window;
    return previous;
}

bool X11NativeServices::releaseCapture()
{
    if(!m_display)
        return false;
    XUngrabPointer(m_display, CurrentTime);
    XFlush(m_display);
    const Handle previous = m_capture;
    m_capture = 0;
    if(previous)
        send(WM_CAPTURECHANGED, 0, 0);
    return true;
}

bool X11NativeServices::getCursorPos(Handle window, Point& clientPos)
{
    if(!m_window || toWindow(window) != m_window)
        return false;
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    if(!XQueryPointer(m_display, m_window, &root, &child, &rootX, &rootY, &x, &y, &mask))
        return false;
    clientPos = Point(x, y);
    return true;
}

Handle X11NativeServices::loadArrowCursor()
{
    return m_display ? XCreateFontCursor(m_display, XC_left_ptr) : 0;
}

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
    const Cursor cursor = XCreatePixmapCursor(m_display, sourcePixmap, maskPixmap, &white, &black,
                                              static_cast<unsigned int>(std::clamp(hotSpot.x, 0, width - 1)),
                                              static_cast<unsigned int>(std::clamp(hotSpot.y, 0, height - 1)));
    XFreePixmap(m_display, sourcePixmap);
    XFreePixmap(m_display, maskPixmap);
    return cursor;
}

void X11NativeServices::setCursor(Handle cursor)
{
    if(!m_window)
        return;
    if(!cursor && !m_blankCursor) {
        const char empty = 0;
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
    return m_clipboardOpen && m_clipboard.own(x11Utf16ToUtf8(text), m_lastEventTime);
}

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

int X11NativeServices::choosePixelFormat(Handle deviceContext)
{
    return m_fbConfig && toWindow(deviceContext) == m_window ? 1 : 0;
}

bool X11NativeServices::setPixelFormat(Handle deviceContext, int format)
{
    // The visual was fixed when the window was made.
    return format == 1 && m_fbConfig && toWindow(deviceContext) == m_window;
}

Handle X11NativeServices::createContext(Handle deviceContext)
{
    if(!m_fbConfig || toWindow(deviceContext) != m_window)
        return 0;
    ErrorTrap trap(m_display);
    // A legacy context: every profile the driver offers, as the system's own context creation.
    const GLXContext context = glXCreateNewContext(m_display, m_fbConfig, GLX_RGBA_TYPE, nullptr, True);
    if(trap.failed() || !context) {
        if(context)
            glXDestroyContext(m_display, context);
        return 0;
    }
    return reinterpret_cast<Handle>(context);
}

bool X11NativeServices::makeCurrent(Handle deviceContext, Handle context)
{
    if(!m_display)
        return false;
    if(!context)
        return glXMakeCurrent(m_display, None, nullptr);
    return glXMakeCurrent(m_display, toWindow(deviceContext), reinterpret_cast<GLXContext>(context));
}

bool X11NativeServices::deleteContext(Handle context)
{
    if(!m_display || !context)
        return false;
    glXDestroyContext(m_display, reinterpret_cast<GLXContext>(context));
    return true;
}

bool X11NativeServices::swapBuffers(Handle deviceContext)
{
    if(!m_display || toWindow(deviceContext) != m_window || !m_window)
        return false;
    glXSwapBuffers(m_display, toWindow(deviceContext));
    return true;
}

bool X11NativeServices::setSwapInterval(int interval)
{
    if(!m_display || !m_window)
        return false;
    const char* extensions = glXQueryExtensionsString(m_display, m_screen);
    const std::string available = extensions ? extensions : "";

    // Some servers advertise swap control and then refuse it: a failing call means none.
    if(available.find("GLX_EXT_swap_control") != std::string::npos) {
        using SwapIntervalExt = void (*)(Display*, GLXDrawable, int);
        const auto swapInterval =
            reinterpret_cast<SwapIntervalExt>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalEXT")));
        if(swapInterval) {
            ErrorTrap trap(m_display);
            swapInterval(m_display, m_window, interval);
            return !trap.failed();
        }
    }
    if(available.find("GLX_MESA_swap_control") != std::string::npos) {
        using SwapIntervalMesa = int (*)(unsigned int);
        const auto swapInterval =
            reinterpret_cast<SwapIntervalMesa>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalMESA")));
        if(swapInterval) {
            ErrorTrap trap(m_display);
            const int result = swapInterval(static_cast<unsigned int>(interval));
            return !trap.failed() && result == 0;
        }
    }
    return false;
}

void X11NativeServices::messageBox(Handle owner, const std::string& utf8Text, const std::string& utf8Caption, uint32 flags)
{
    // No dialog toolkit here: the box is written to standard error, which nobody has to dismiss.
    std::fprintf(stderr, "%s: %s\n", utf8Caption.c_str(), utf8Text.c_str());
    std::fflush(stderr);
}
