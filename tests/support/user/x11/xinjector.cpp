/*
 * Plays the user as a client of the X server, with a display connection of its own that lives as
 * long as the object. Input goes out through XTest and each injecting call waits for the server,
 * so events take effect in the order of the calls. Questions about windows run under IgnoredErrors
 * and turn a failure into -1, false, 0 or an empty text. The other methods use the connection
 * without checking it, so callers ask isOpen() first.
 */
#include <tests/support/userinjector.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdio>

namespace {

Display* display(void* handle)
{
    return static_cast<Display*>(handle);
}

void sync(void* handle)
{
    // Returns once the server has handled every request sent so far; False keeps events that are
    // waiting in the queue.
    XSync(display(handle), False);
}

// Windows of other programs may vanish between a listing and a question about them. Xlib's own
// handler would end the test program then; these questions just fail.
class IgnoredErrors
{
public:
    // The handler belongs to the whole process, not to one display. Objects may nest, as when
    // findWindow() calls windowName(): the inner one puts back the handler that the outer one had
    // set.
    explicit IgnoredErrors(Display* display) : m_display(display), m_previous(XSetErrorHandler(ignore)) {}
    ~IgnoredErrors()
    {
        // Errors arrive later than the requests that cause them. Waiting here lets the late ones
        // still reach ignore() and not the handler restored next.
        XSync(m_display, False);
        XSetErrorHandler(m_previous);
    }
    IgnoredErrors(const IgnoredErrors&) = delete;
    IgnoredErrors& operator=(const IgnoredErrors&) = delete;

private:
    static int ignore(Display*, XErrorEvent*) { return 0; }
    Display* m_display;
    XErrorHandler m_previous;
};

} // namespace

UserInjector::UserInjector()
{
    // A null name means the display named by DISPLAY. On failure the pointer stays null, which is
    // what isOpen() reports.
    m_display = XOpenDisplay(nullptr);
}

UserInjector::~UserInjector()
{
    if(m_display)
        XCloseDisplay(display(m_display));
}

bool UserInjector::isOpen() const
{
    return m_display != nullptr;
}

void UserInjector::focus(std::uintptr_t window)
{
    XSetInputFocus(display(m_display), static_cast<Window>(window), RevertToParent, CurrentTime);
    // Input injected before the server has moved the focus would go elsewhere.
    sync(m_display);
}

void UserInjector::key(const std::string& keysym, bool press)
{
    const KeySym symbol = XStringToKeysym(keysym.c_str());
    // This finds only the key, not the modifiers it needs: on a usual layout "A" and "a" press the
    // same key, and Shift has to be pressed separately.
    const KeyCode code = XKeysymToKeycode(display(m_display), symbol);
    if(code == 0) {
        std::fprintf(stderr, "no key code for %s\n", keysym.c_str());
        return;
    }
    XTestFakeKeyEvent(display(m_display), code, press ? True : False, CurrentTime);
    sync(m_display);
}

void UserInjector::tap(const std::string& keysym)
{
    key(keysym, true);
    key(keysym, false);
}

void UserInjector::moveTo(std::uintptr_t window, int x, int y)
{
    Display* d = display(m_display);
    int rootX = 0, rootY = 0;
    Window child = 0;
    // XTest places the pointer on the screen, so the window's coordinates are translated to the
    // root window's. The child is not used, but the call needs a place for it.
    XTranslateCoordinates(d, static_cast<Window>(window), DefaultRootWindow(d), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(d, DefaultScreen(d), rootX, rootY, CurrentTime);
    sync(m_display);
}

void UserInjector::button(int button, bool press)
{
    // X itself reports the wheel as buttons 4 and 5, so the numbers pass unchanged and one click
    // is one notch.
    XTestFakeButtonEvent(display(m_display), static_cast<unsigned int>(button), press ? True : False, CurrentTime);
    sync(m_display);
}

void UserInjector::click(int button)
{
    this->button(button, true);
    this->button(button, false);
}

long UserInjector::pixel(std::uintptr_t window, int x, int y)
{
    const IgnoredErrors ignored(display(m_display));
    XImage* image = XGetImage(display(m_display), static_cast<Window>(window), x, y, 1, 1, AllPlanes, ZPixmap);
    // A point outside the window or a window that is not shown raises an X error, which is
    // ignored, and gives no image.
    if(!image)
        return -1;
    const unsigned long value = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    // The low 24 bits are taken as they are, which is 0xRRGGBB on a display whose red mask is
    // 0xFF0000.
    return static_cast<long>(value & 0xFFFFFF);
}

bool UserInjector::screenshot(std::uintptr_t window, const std::string& file)
{
    Display* d = display(m_display);
    const IgnoredErrors ignored(d);
    XWindowAttributes attributes{};
    if(!XGetWindowAttributes(d, static_cast<Window>(window), &attributes))
        return false;
    XImage* image =
        XGetImage(d, static_cast<Window>(window), 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if(!image)
        return false;
    FILE* out = std::fopen(file.c_str(), "wb");
    if(out) {
        std::fprintf(out, "P6\n%d %d\n255\n", attributes.width, attributes.height);
        for(int y = 0; y < attributes.height; ++y) {
            for(int x = 0; x < attributes.width; ++x) {
                const unsigned long value = XGetPixel(image, x, y);
                // The casts keep the low byte of each shift: 0x336699 is written as 33, 66, 99.
                const unsigned char rgb[3] = {static_cast<unsigned char>(value >> 16),
                                              static_cast<unsigned char>(value >> 8),
                                              static_cast<unsigned char>(value)};
                std::fwrite(rgb, 1, 3, out);
            }
        }
        std::fclose(out);
    }
    XDestroyImage(image);
    return out != nullptr;
}

std::string UserInjector::windowName(std::uintptr_t window)
{
    const IgnoredErrors ignored(display(m_display));
    char* name = nullptr;
    if(!XFetchName(display(m_display), static_cast<Window>(window), &name) || !name)
        return std::string();
    // The text belongs to Xlib, so it is copied before it is freed.
    std::string result = name;
    XFree(name);
    return result;
}

std::uintptr_t UserInjector::findWindow(const std::string& name)
{
    Display* d = display(m_display);
    const IgnoredErrors ignored(d);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // Only direct children of the root are listed. A window manager that wraps windows in frames
    // would put the titled ones a level deeper, out of reach of this search.
    if(!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count))
        return 0;
    std::uintptr_t found = 0;
    // The list runs from the bottom of the stack to the top, so of several shown windows with the
    // same title the lowest is found.
    for(unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes{};
        if(XGetWindowAttributes(d, children[i], &attributes) && attributes.map_state == IsViewable &&
           windowName(children[i]) == name)
            found = children[i];
    }
    if(children)
        XFree(children);
    return found;
}
