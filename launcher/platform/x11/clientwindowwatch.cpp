#include <launcher/platform/clientwindowwatch.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

// The window system is the display of $DISPLAY; the client names its process on its windows with
// the standard _NET_WM_PID property.
namespace launcher::platform {
namespace {

// A window may vanish between the listing and a question about it; that is no failure.
int ignoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

bool ownedBy(Display* display, Window window, Atom pidAtom, unsigned long pid)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool owned = XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                                    &data) == Success &&
                 type == XA_CARDINAL && format == 32 && count == 1 && *reinterpret_cast<unsigned long*>(data) == pid;
    if(data)
        XFree(data);
    return owned;
}

bool viewable(Display* display, Window window)
{
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// The children of the root and, below a window manager's frames, their children.
bool findMapped(Display* display, Window parent, Atom pidAtom, unsigned long pid, int depth)
{
    Window root = 0, ignored = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if(!XQueryTree(display, parent, &root, &ignored, &children, &count))
        return false;
    bool found = false;
    for(unsigned int i = 0; i < count && !found; ++i) {
        if(ownedBy(display, children[i], pidAtom, pid))
            found = viewable(display, children[i]);
        else if(depth > 0)
            found = findMapped(display, children[i], pidAtom, pid, depth - 1);
    }
    if(children)
        XFree(children);
    return found;
}

} // namespace

struct ClientWindowWatch::Connection
{
    explicit Connection(Display* opened) : display(opened) {}
    ~Connection() { XCloseDisplay(display); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Display* display;
};

ClientWindowWatch::ClientWindowWatch()
{
    if(Display* display = XOpenDisplay(nullptr))
        m_connection = std::make_unique<Connection>(display);
}

ClientWindowWatch::~ClientWindowWatch() = default;

bool ClientWindowWatch::available() const
{
    return m_connection != nullptr;
}

bool ClientWindowWatch::windowMapped(int pid)
{
    if(!m_connection || pid <= 0)
        return false;
    Display* display = m_connection->display;
    auto previous = XSetErrorHandler(ignoreErrors);
    Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    bool found = findMapped(display, DefaultRootWindow(display), pidAtom, static_cast<unsigned long>(pid), 1);
    XSync(display, False);
    XSetErrorHandler(previous);
    return found;
}

} // namespace launcher::platform
