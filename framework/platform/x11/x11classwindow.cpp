#include <framework/platform/x11/x11classwindow.h>

#include <framework/platform/x11/x11errortrap.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/types.h>
#include <unistd.h>

#include <climits>
#include <vector>

namespace {

// A window manager puts each top-level window into frames of its own; the class is searched
// this many levels below a top-level window that has none.
constexpr int kMaxFrameDepth = 3;

// A connection of its own for one query: the probe works with or without the client window.
class DisplayConnection
{
public:
    DisplayConnection() : m_display(XOpenDisplay(nullptr)) {}
    ~DisplayConnection()
    {
        if(m_display)
            XCloseDisplay(m_display);
    }
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    Display* display() const { return m_display; }

private:
    Display* m_display;
};

// Children of a window, bottom of the stacking order first.
std::vector<Window> childrenOf(Display* display, Window window)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if(!XQueryTree(display, window, &root, &parent, &children, &count))
        return {};
    std::vector<Window> list(children, children + count);
    if(children)
        XFree(children);
    return list;
}

// The window's class name, or nothing when it has none.
std::optional<std::string> classOf(Display* display, Window window)
{
    XClassHint hint{};
    if(!XGetClassHint(display, window, &hint))
        return std::nullopt;
    std::optional<std::string> name;
    if(hint.res_class)
        name = hint.res_class;
    if(hint.res_name)
        XFree(hint.res_name);
    if(hint.res_class)
        XFree(hint.res_class);
    return name;
}

std::optional<Window> findInFrame(Display* display, Window window, const std::string& name, int depth)
{
    if(std::optional<std::string> windowClass = classOf(display, window))
        return *windowClass == name ? std::optional<Window>(window) : std::nullopt;
    if(depth >= kMaxFrameDepth)
        return std::nullopt;
    for(Window child : childrenOf(display, window))
        if(std::optional<Window> found = findInFrame(display, child, name, depth + 1))
            return found;
    return std::nullopt;
}

// The first top-level window of that class, topmost first.
std::optional<Window> findWindowOfClass(Display* display, const std::string& name)
{
    const std::vector<Window> topLevel = childrenOf(display, DefaultRootWindow(display));
    for(auto it = topLevel.rbegin(); it != topLevel.rend(); ++it)
        if(std::optional<Window> found = findInFrame(display, *it, name, 0))
            return found;
    return std::nullopt;
}

std::optional<std::string> textProperty(Display* display, Window window, Atom property)
{
    XTextProperty text{};
    if(!XGetTextProperty(display, window, &text, property) || !text.value)
        return std::nullopt;
    std::string value(reinterpret_cast<const char*>(text.value), text.nitems);
    XFree(text.value);
    return value;
}

// The owner's process id from _NET_WM_PID, or nothing when the window does not tell or tells
// of a process on another machine.
std::optional<pid_t> ownerOf(Display* display, Window window)
{
    if(std::optional<std::string> machine = textProperty(display, window, XA_WM_CLIENT_MACHINE)) {
        char host[HOST_NAME_MAX + 1] = {};
        if(gethostname(host, sizeof(host) - 1) != 0 || *machine != host)
            return std::nullopt;
    }
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    if(XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &remaining,
                          &data) != Success)
        return std::nullopt;
    std::optional<pid_t> pid;
    // 32-bit properties arrive as longs.
    if(type == XA_CARDINAL && format == 32 && count == 1) {
        const unsigned long value = *reinterpret_cast<const unsigned long*>(data);
        // 0 and values beyond a pid would signal a whole process group or every process.
        if(value > 0 && value <= static_cast<unsigned long>(INT_MAX))
            pid = static_cast<pid_t>(value);
    }
    if(data)
        XFree(data);
    return pid;
}

} // namespace

std::optional<X11ClassWindow> findX11ClassWindow(const std::string& name)
{
    DisplayConnection connection;
    if(!connection.display())
        return std::nullopt;
    installX11ErrorHandler();
    // Windows may go away while they are looked at; their errors only end that branch.
    X11ErrorTrap trap(connection.display());
    const std::optional<Window> window = findWindowOfClass(connection.display(), name);
    if(!window)
        return std::nullopt;
    return X11ClassWindow{ownerOf(connection.display(), *window)};
}
