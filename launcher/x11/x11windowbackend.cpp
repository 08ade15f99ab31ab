/*
 * Runs the launcher's window on one X connection: it creates the main window and its buttons,
 * turns X events into calls on the WindowEvents object and has that object paint them.
 * createWindow comes first, since it opens the connection, the wake pipe and the font table the
 * rest relies on; run then loops until the window is destroyed. Expose events, state changes and
 * invalidate mark ids in m_dirty, and each pass of the loop paints the marked windows before it
 * waits. Press, focus and drag state is kept here and decides both how buttons look and which
 * commands are sent.
 */
#include <launcher/x11/x11windowbackend.h>

#include <framework/platform/messagedialog/x11/x11messagedialog.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace launcher::x11 {
namespace {

constexpr unsigned long s_background = 0x0D0A15;
// Motion and key events are not selected for buttons, so the server passes them up to the main
// window, which handles them.
constexpr long s_buttonEvents = ExposureMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask | LeaveWindowMask;

// A failing request (a window gone meanwhile) must not end the launcher.
int ignoreErrors(Display*, XErrorEvent*)
{
    // Xlib ignores the value; returning at all is what matters, as its default handler prints the
    // error and exits.
    return 0;
}

// "Xft.dpi" of the resource database, the DPI desktops set for scaling; 0 when absent.
int resourceDpi(Display* display)
{
    const char* resources = XResourceManagerString(display);
    if(!resources)
        return 0;
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    if(!database)
        return 0;
    char* type = nullptr;
    XrmValue value{};
    int dpi = 0;
    // The value lies in the database's memory, so it is converted before the database is
    // destroyed. Adding 0.5 rounds to the nearest whole number: "95.7" gives 96.
    if(XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr)
        dpi = static_cast<int>(std::strtod(value.addr, nullptr) + 0.5);
    XrmDestroyDatabase(database);
    return dpi > 0 && dpi < 10000 ? dpi : 0;
}

void removeDecorations(Display* display, Window window)
{
    // Motif hints: flags (decorations), functions, decorations (none), input mode, status.
    const long hints[5] = {2, 0, 0, 0, 0};
    Atom atom = XInternAtom(display, "_MOTIF_WM_HINTS", 0);
    // Xlib takes data of format 32 as an array of long, even where long has 64 bits, hence the
    // type of hints.
    XChangeProperty(display, window, atom, atom, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(hints), 5);
}

void setTitle(Display* display, Window window, const std::string& title)
{
    // WM_NAME serves window managers that know only the old property; _NET_WM_NAME carries the
    // same title marked as UTF-8.
    XStoreName(display, window, title.c_str());
    Atom name = XInternAtom(display, "_NET_WM_NAME", 0);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", 0);
    XChangeProperty(display, window, name, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
}

} // namespace

X11WindowBackend::X11WindowBackend() = default;

X11WindowBackend::~X11WindowBackend()
{
    // Fonts go before the connection they live on.
    m_fonts.reset();
    if(m_display) {
        if(m_backdrop.pixmap)
            XFreePixmap(m_display, m_backdrop.pixmap);
        if(m_gc)
            XFreeGC(m_display, m_gc);
        // The button windows are children and go with it. After destroy() the window is already
        // gone and m_alive is false.
        if(m_alive)
            XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
        // Xft let go of its faces with the display; fontconfig's own state goes with the window.
        FcFini();
    }
    for(int fd : m_wake)
        if(fd >= 0)
            ::close(fd);
}

launcher::Status X11WindowBackend::createWindow(const std::string& title, int width, int height, WindowEvents& events)
{
    m_display = XOpenDisplay(nullptr);
    if(!m_display)
        return fail("the X display could not be opened");
    // Non-blocking, so that post() cannot hang on a full pipe and run() can read until it is
    // empty; close-on-exec keeps both ends out of the browser process started by openURL().
    if(::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        return fail(std::string("wake pipe: ") + std::strerror(errno));
    XSetErrorHandler(ignoreErrors);
    m_screen = DefaultScreen(m_display);
    XVisualInfo wanted{};
    wanted.screen = m_screen;
    wanted.c_class = TrueColor;
    int count = 0;
    XVisualInfo* found = XGetVisualInfo(m_display, VisualScreenMask | VisualClassMask, &wanted, &count);
    // The windows copy the root's visual and X11Surface computes pixels from the colour masks, so
    // the default visual itself must be TrueColor; another one on the screen is not enough.
    if(!found || count == 0 || DefaultVisual(m_display, m_screen)->c_class != TrueColor) {
        if(found)
            XFree(found);
        return fail("the X display offers no true-colour visual");
    }
    XFree(found);
    m_visual = DefaultVisual(m_display, m_screen);
    m_depth = DefaultDepth(m_display, m_screen);
    m_events = &events;
    m_fonts = std::make_unique<X11Fonts>(m_display);

    XSetWindowAttributes attributes{};
    attributes.background_pixel = s_background;
    attributes.event_mask =
        ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask | StructureNotifyMask;
    m_window = XCreateWindow(m_display, RootWindow(m_display, m_screen), 0, 0, static_cast<unsigned>(width),
                             static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                             CWBackPixel | CWEventMask, &attributes);
    if(!m_window)
        return fail("the launcher window could not be created");
    // From here on the destructor has a window to destroy; after an earlier return it releases
    // only what was opened up to then.
    m_alive = true;
    m_rect = Rect{0, 0, width, height};
    setTitle(m_display, m_window, title);
    removeDecorations(m_display, m_window);
    XClassHint hint{const_cast<char*>("ZorvanexLauncher"), const_cast<char*>("MordunZorvaneLauncherWindow")};
    XSetClassHint(m_display, m_window, &hint);
    m_deleteWindow = XInternAtom(m_display, "WM_DELETE_WINDOW", 0);
    // With this protocol registered, a close request from the window manager arrives as a
    // ClientMessage instead of ending the connection.
    XSetWMProtocols(m_display, m_window, &m_deleteWindow, 1);
    m_gc = XCreateGC(m_display, m_window, 0, nullptr);
    return std::nullopt;
}

launcher::Status X11WindowBackend::createButton(int id, const std::string& text)
{
    if(!m_alive)
        return fail("the launcher window does not exist");
    XSetWindowAttributes attributes{};
    attributes.background_pixel = s_background;
    attributes.event_mask = s_buttonEvents;
    Button button;
    // The button has the size of the main window until moveButton() places it, and stays unmapped
    // until show().
    button.window = XCreateWindow(m_display, m_window, 0, 0, static_cast<unsigned>(m_rect.width()),
                                  static_cast<unsigned>(m_rect.height()), 0, CopyFromParent, InputOutput,
                                  CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    if(!button.window)
        return fail("a launcher button could not be created");
    button.text = text;
    button.width = m_rect.width();
    button.height = m_rect.height();
    m_buttons[id] = button;
    m_order.push_back(id);
    return std::nullopt;
}

int X11WindowBackend::windowDpi()
{
    return m_display ? resourceDpi(m_display) : 0;
}

Rect X11WindowBackend::workArea()
{
    Rect area = desktopWorkArea();
    auto monitor = nearestMonitor();
    if(!monitor)
        return area;
    // The desktop's work area spans every monitor; the part on the nearest one is used.
    Rect part{std::max(area.L, monitor->L), std::max(area.T, monitor->T), std::min(area.R, monitor->R),
              std::min(area.B, monitor->B)};
    // A desktop area from 0,40 to 3840,1080 and a monitor from 1920,0 to 3840,1080 give 1920,40 to
    // 3840,1080. If the two do not overlap, the whole monitor is used.
    return part.width() > 0 && part.height() > 0 ? part : *monitor;
}

Rect X11WindowBackend::desktopWorkArea()
{
    Rect screen{0, 0, DisplayWidth(m_display, m_screen), DisplayHeight(m_display, m_screen)};
    // The 1 asks for an existing atom only: 0 means that no client has named the property, so
    // there is no work area to read.
    Atom atom = XInternAtom(m_display, "_NET_WORKAREA", 1);
    if(atom == 0)
        return screen;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    Rect area = screen;
    if(XGetWindowProperty(m_display, RootWindow(m_display, m_screen), atom, 0, 4, 0, XA_CARDINAL, &type, &format,
                          &items, &after, &data) == Success &&
       format == 32 && items >= 4 && data) {
        // Items of format 32 arrive as longs: x, y, width and height of the first desktop. The
        // values 0, 40, 1920, 1040 become a rectangle that ends at 1920, 1080.
        const long* values = reinterpret_cast<const long*>(data);
        if(values[2] > 0 && values[3] > 0)
            area = Rect{static_cast<int>(values[0]), static_cast<int>(values[1]),
                        static_cast<int>(values[0] + values[2]), static_cast<int>(values[1] + values[3])};
    }
    // Freed apart from the checks above, since data can be handed out even when its format or
    // length is not the wanted one.
    if(data)
        XFree(data);
    return area;
}

std::optional<Rect> X11WindowBackend::nearestMonitor()
{
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(m_display, RootWindow(m_display, m_screen), 1, &count);
    if(!monitors)
        return std::nullopt;
    // The monitor whose centre is nearest to the window's centre.
    const long x = (m_rect.L + m_rect.R) / 2, y = (m_rect.T + m_rect.B) / 2;
    std::optional<Rect> nearest;
    long best = 0;
    for(int i = 0; i < count; ++i) {
        const XRRMonitorInfo& m = monitors[i];
        long dx = m.x + m.width / 2 - x, dy = m.y + m.height / 2 - y;
        // Squared distances sort like real ones, so no root is needed. The strict comparison keeps
        // the first of two equally near monitors.
        if(!nearest || dx * dx + dy * dy < best) {
            best = dx * dx + dy * dy;
            nearest = Rect{m.x, m.y, m.x + m.width, m.y + m.height};
        }
    }
    XRRFreeMonitors(monitors);
    return nearest;
}

void X11WindowBackend::setWindowPos(const Rect& rect)
{
    // Taken over at once, so that painting and the choice of the monitor use the new rectangle
    // before a ConfigureNotify confirms it.
    m_rect = rect;
    XSizeHints hints{};
    hints.flags = USPosition | USSize | PMinSize | PMaxSize;
    hints.x = rect.L;
    hints.y = rect.T;
    // Equal minimum and maximum sizes tell the window manager that the user may not resize the
    // window. They are sent before the resize, as the limits of an earlier size could otherwise
    // still be applied to it.
    hints.width = hints.min_width = hints.max_width = rect.width();
    hints.height = hints.min_height = hints.max_height = rect.height();
    XSetWMNormalHints(m_display, m_window, &hints);
    XMoveResizeWindow(m_display, m_window, rect.L, rect.T, static_cast<unsigned>(rect.width()),
                      static_cast<unsigned>(rect.height()));
}

void X11WindowBackend::moveButton(int id, const Rect& rect)
{
    Button* button = m_buttons.count(id) ? &m_buttons[id] : nullptr;
    // The server refuses a window without width or height; such a call leaves the button as it
    // was.
    if(!button || rect.width() <= 0 || rect.height() <= 0)
        return;
    button->width = rect.width();
    button->height = rect.height();
    XMoveResizeWindow(m_display, button->window, rect.L, rect.T, static_cast<unsigned>(rect.width()),
                      static_cast<unsigned>(rect.height()));
    m_dirty[id] = true;
}

void X11WindowBackend::setText(int id, const std::string& text)
{
    if(auto found = m_buttons.find(id); found != m_buttons.end())
        found->second.text = text;
}

void X11WindowBackend::enable(int id, bool enabled)
{
    // Setting the state a button already has causes no repaint.
    if(auto found = m_buttons.find(id); found != m_buttons.end() && found->second.enabled != enabled) {
        found->second.enabled = enabled;
        m_dirty[id] = true;
    }
}

void X11WindowBackend::hide(int id)
{
    if(auto found = m_buttons.find(id); found != m_buttons.end()) {
        // The flag outlasts the unmapping: show(), painting and keyboard focus skip the button
        // from now on.
        found->second.hidden = true;
        XUnmapWindow(m_display, found->second.window);
    }
}

void X11WindowBackend::show()
{
    // Buttons are mapped before their parent, so they appear together with it. Nothing is painted
    // here; the Expose events that follow lead to that in run().
    for(const auto& [id, button] : m_buttons)
        if(!button.hidden)
            XMapWindow(m_display, button.window);
    XMapRaised(m_display, m_window);
    XFlush(m_display);
}

void X11WindowBackend::invalidate(int id)
{
    // This only marks the window. run() paints it on its next pass, so several calls before that
    // cost one paint.
    m_dirty[id] = true;
}

FontHandle X11WindowBackend::createFont(const std::string& face, int height, int weight)
{
    return m_fonts ? m_fonts->create(face, height, weight) : 0;
}

void X11WindowBackend::deleteFont(FontHandle font)
{
    if(m_fonts)
        m_fonts->remove(font);
}

void X11WindowBackend::minimize()
{
    XIconifyWindow(m_display, m_window, m_screen);
}

void X11WindowBackend::destroy()
{
    if(!m_alive)
        return;
    // Ends the loop in run() and keeps the destructor from destroying the window a second time.
    // The connection stays open until the destructor.
    m_alive = false;
    XDestroyWindow(m_display, m_window);
    XFlush(m_display);
}

void X11WindowBackend::openURL(const std::string& address)
{
    // The browser is started with the address as its one argument, never through a shell.
    std::string program = "xdg-open";
    char* arguments[] = {program.data(), const_cast<char*>(address.c_str()), nullptr};
    pid_t child = -1;
    if(posix_spawnp(&child, program.c_str(), nullptr, nullptr, arguments, environ) != 0)
        return;
    // A child nobody waits for would stay a zombie after it ends; the detached thread collects it
    // without holding up the window.
    std::thread([child] { ::waitpid(child, nullptr, 0); }).detach();
}

void X11WindowBackend::messageBox(const std::string& text)
{
    // Standard error first: whoever has no display, or started us from a terminal, reads it there.
    std::cerr << "Zorvanex Launcher: " << text << std::endl;
    // Nor may an X error of the dialog's own connection end the launcher.
    XSetErrorHandler(ignoreErrors);
    X11MessageDialog("Zorvanex Launcher", text).run(m_alive ? m_window : 0);
}

void X11WindowBackend::post()
{
    // A full pipe already holds a wake-up.
    char byte = 1;
    [[maybe_unused]] ssize_t written = ::write(m_wake[1], &byte, 1);
}

void X11WindowBackend::run()
{
    while(m_alive) {
        paintDirty();
        XFlush(m_display);
        pollfd fds[2] = {{ConnectionNumber(m_display), POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        // Xlib may already have read events into its own queue, where poll() cannot see them, so
        // the loop sleeps only when that queue is empty. A signal (EINTR) is no reason to stop.
        if(XPending(m_display) == 0 && ::poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        // A handler may destroy the window, so m_alive is asked again before each event.
        while(m_alive && XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            handle(event);
        }
        char drain[64];
        bool woken = false;
        // The pipe is emptied before posted() is called: a post made during that call leaves a new
        // byte, and the next poll() returns at once. Several posts may merge into one call of
        // posted(), which therefore has to take up everything that is waiting.
        while(::read(m_wake[0], drain, sizeof drain) > 0)
            woken = true;
        if(woken && m_alive)
            m_events->posted();
    }
}

// Without a match *id keeps its value. The Expose case relies on this: it starts with mainWindow
// and changes it only for a button.
X11WindowBackend::Button* X11WindowBackend::buttonOf(Window window, int* id)
{
    for(auto& [buttonId, button] : m_buttons)
        if(button.window == window) {
            if(id)
                *id = buttonId;
            return &button;
        }
    return nullptr;
}

void X11WindowBackend::handle(XEvent& event)
{
    switch(event.type) {
    case Expose:
        // count is the number of Expose events of the same series still to come. Windows are
        // repainted whole, so marking on the last one is enough.
        if(event.xexpose.count == 0) {
            int id = mainWindow;
            buttonOf(event.xexpose.window, &id);
            m_dirty[id] = true;
        }
        break;
    case ButtonPress: pointerPressed(event.xbutton); break;
    case ButtonRelease: pointerReleased(event.xbutton); break;
    case MotionNotify:
        // The window's origin is the pointer minus the offset at which it was grabbed: grabbed at
        // 40,10 with the pointer now at 500,300 on the screen, it moves to 460,290.
        if(m_dragging)
            XMoveWindow(m_display, m_window, event.xmotion.x_root - m_dragX, event.xmotion.y_root - m_dragY);
        break;
    case EnterNotify:
    case LeaveNotify: {
        int id = 0;
        // Only the button held down follows the pointer: it is drawn released while the pointer is
        // outside and pressed again when it returns.
        if(buttonOf(event.xcrossing.window, &id) && id == m_pressed) {
            m_pressedInside = event.type == EnterNotify;
            m_dirty[id] = true;
        }
        break;
    }
    case ConfigureNotify:
        // Later paints of the main window take their size from here.
        if(event.xconfigure.window == m_window)
            m_rect = Rect{event.xconfigure.x, event.xconfigure.y, event.xconfigure.x + event.xconfigure.width,
                          event.xconfigure.y + event.xconfigure.height};
        break;
    case KeyPress: keyPressed(event.xkey); break;
    case ClientMessage:
        // The request is only passed on; the window stays until destroy() is called.
        if(static_cast<Atom>(event.xclient.data.l[0]) == m_deleteWindow)
            m_events->closeRequested();
        break;
    default: break;
    }
}

void X11WindowBackend::pointerPressed(const XButtonEvent& event)
{
    if(event.button != Button1)
        return;
    int id = 0;
    if(Button* button = buttonOf(event.window, &id)) {
        // A disabled button swallows the press, so it neither becomes pressed nor starts a drag.
        if(!button->enabled)
            return;
        m_pressed = id;
        m_pressedInside = true;
        m_dirty[id] = true;
        return;
    }
    // The press offset within the window is kept for as long as the drag lasts, so the window
    // stays under the same point of the pointer.
    if(event.window == m_window && m_events->hitTest(event.x, event.y) == HitArea::Caption) {
        m_dragging = true;
        m_dragX = event.x;
        m_dragY = event.y;
    }
}

void X11WindowBackend::pointerReleased(const XButtonEvent& event)
{
    if(event.button != Button1)
        return;
    m_dragging = false;
    // The state is copied and cleared first, so command() finds no button held, whatever it does.
    // The server delivers the release to the window that took the press, even when the pointer has
    // left it, so a button cannot stay pressed.
    int id = m_pressed;
    bool inside = m_pressedInside;
    m_pressed = 0;
    m_pressedInside = false;
    if(id == 0)
        return;
    m_dirty[id] = true;
    auto found = m_buttons.find(id);
    if(inside && found != m_buttons.end() && found->second.enabled)
        m_events->command(id);
}

void X11WindowBackend::keyPressed(XKeyEvent& event)
{
    // Index 0 is the symbol without modifiers, so Shift+Tab can show up as XK_Tab with ShiftMask
    // set. For the activating keys m_focused is tested before m_buttons is indexed, as indexing
    // with 0 would insert an empty button.
    KeySym key = XLookupKeysym(&event, 0);
    if(key == XK_Tab)
        moveFocus(event.state & ShiftMask ? -1 : 1);
    else if(key == XK_ISO_Left_Tab)
        moveFocus(-1);
    else if((key == XK_Return || key == XK_KP_Enter || key == XK_space) && m_focused != 0 &&
            m_buttons[m_focused].enabled && !m_buttons[m_focused].hidden)
        m_events->command(m_focused);
}

void X11WindowBackend::moveFocus(int step)
{
    const int count = static_cast<int>(m_order.size());
    int at = 0;
    while(at < count && m_order[at] != m_focused)
        ++at;
    // With nothing focused, at equals count, and the search begins at the first button going
    // forwards or the last going backwards. Otherwise it wraps: with six buttons, one step back
    // from 0 is (0 - 1 + 6) % 6 = 5. After count tries without a usable button the focus stays
    // where it was.
    for(int tries = 0; tries < count; ++tries) {
        at = at >= count ? (step > 0 ? 0 : count - 1) : (at + step + count) % count;
        const Button& button = m_buttons[m_order[at]];
        if(button.enabled && !button.hidden) {
            if(m_focused)
                m_dirty[m_focused] = true;
            m_focused = m_order[at];
            m_dirty[m_focused] = true;
            return;
        }
    }
}

void X11WindowBackend::paintDirty()
{
    std::map<int, bool> dirty;
    // Swapped out before painting, so that a mark set while painting is kept for the next pass
    // instead of being lost.
    dirty.swap(m_dirty);
    // Buttons lie over the main window: a main paint repaints them too.
    bool all = dirty.count(mainWindow) > 0;
    if(all)
        paintWindow(m_window, m_rect.width(), m_rect.height(), mainWindow);
    for(const auto& [id, button] : m_buttons)
        if((all || dirty.count(id)) && !button.hidden)
            paintWindow(button.window, button.width, button.height, id);
}

void X11WindowBackend::paintWindow(Window window, int width, int height, int id)
{
    // A pixmap without width or height would be refused by the server.
    if(width <= 0 || height <= 0)
        return;
    Pixmap buffer = XCreatePixmap(m_display, window, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                  static_cast<unsigned>(m_depth));
    // The buffer has the window's depth, which XCopyArea requires. The canvas borrows m_backdrop,
    // so the cached picture survives this paint.
    X11Canvas canvas(m_display, buffer, m_gc, m_visual, m_depth, *m_fonts, m_backdrop);
    if(id == mainWindow) {
        m_events->paint(canvas);
    } else {
        const Button& button = m_buttons[id];
        // A held button is drawn pressed only while the pointer is over it, the same condition
        // under which a release sends its command.
        ButtonState state{m_pressed == id && m_pressedInside, !button.enabled, m_focused == id};
        m_events->drawButton(id, state, Rect{0, 0, width, height}, canvas);
    }
    XCopyArea(m_display, buffer, window, m_gc, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), 0, 0);
    XFreePixmap(m_display, buffer);
}

} // namespace launcher::x11

namespace launcher {

// The object holds no connection yet; createWindow() opens it and has to succeed before the window
// is used.
std::unique_ptr<WindowBackend> makeWindowBackend()
{
    return std::make_unique<x11::X11WindowBackend>();
}

} // namespace launcher
