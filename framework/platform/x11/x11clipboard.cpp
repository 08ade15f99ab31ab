#include <framework/platform/x11/x11clipboard.h>

#include <X11/Xatom.h>
#include <poll.h>

#include <chrono>

#include <framework/stdext/string.h>

namespace {

// How long a read waits for the owner's answer.
constexpr auto kReadTimeout = std::chrono::milliseconds(1000);
// Larger texts would need the incremental transfer, which is not offered.
constexpr size_t kLargestServedText = 256 * 1024;

} // namespace

void X11Clipboard::attach(Display* display, Window window)
{
    m_display = display;
    m_window = window;
    m_clipboard = XInternAtom(display, "CLIPBOARD", False);
    m_utf8String = XInternAtom(display, "UTF8_STRING", False);
    m_targets = XInternAtom(display, "TARGETS", False);
    m_text = XInternAtom(display, "TEXT", False);
    m_incr = XInternAtom(display, "INCR", False);
    m_property = XInternAtom(display, "ZX_CLIPBOARD", False);
}

void X11Clipboard::detach()
{
    m_display = nullptr;
    m_window = 0;
    m_owned = false;
    m_ownedText.clear();
}

bool X11Clipboard::own(const std::string& text, Time time)
{
    if(!m_display || !m_window)
        return false;
    XSetSelectionOwner(m_display, m_clipboard, m_window, time);
    m_owned = XGetSelectionOwner(m_display, m_clipboard) == m_window;
    m_ownedText = m_owned ? text : std::string();
    return m_owned;
}

bool X11Clipboard::read(std::string& text)
{
    if(!m_display || !m_window)
        return false;
    const Window owner = XGetSelectionOwner(m_display, m_clipboard);
    if(owner == None)
        return false;
    if(owner == m_window && m_owned) {
        text = m_ownedText;
        return true;
    }
    if(convert(m_utf8String, text))
        return true;
    // Owners that only know Latin-1 text.
    std::string latin1;
    if(!convert(XA_STRING, latin1))
        return false;
    text = stdext::latin1_to_utf8(latin1);
    return true;
}

bool X11Clipboard::convert(Atom target, std::string& text)
{
    XDeleteProperty(m_display, m_window, m_property);
    XConvertSelection(m_display, m_clipboard, target, m_property, m_window, CurrentTime);
    XFlush(m_display);

    const auto deadline = std::chrono::steady_clock::now() + kReadTimeout;
    XEvent event;
    while(!XCheckTypedWindowEvent(m_display, m_window, SelectionNotify, &event)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if(left.count() <= 0)
            return false;
        pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left.count()));
    }
    if(event.xselection.property == None)
        return false;

    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(m_display, m_window, m_property, 0, 0x7FFFFFFF, True, AnyPropertyType,
                                          &type, &format, &items, &remaining, &data);
    if(status != Success || !data) {
        if(data)
            XFree(data);
        return false;
    }
    const bool usable = type != m_incr && format == 8;
    if(usable)
        text.assign(reinterpret_cast<const char*>(data), items);
    XFree(data);
    return usable;
}

bool X11Clipboard::handleEvent(const XEvent& event)
{
    if(!m_display)
        return false;
    if(event.type == SelectionClear && event.xselectionclear.selection == m_clipboard) {
        m_owned = false;
        m_ownedText.clear();
        return true;
    }
    if(event.type == SelectionRequest) {
        answer(event.xselectionrequest);
        return true;
    }
    return false;
}

void X11Clipboard::answer(const XSelectionRequestEvent& request)
{
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = request.display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    // Old clients name no property: the target's name serves as one.
    const Atom property = request.property == None ? request.target : request.property;
    reply.property = None;

    if(m_owned && request.selection == m_clipboard && m_ownedText.size() <= kLargestServedText) {
        if(request.target == m_targets) {
            const Atom targets[] = {m_targets, m_utf8String, m_text, XA_STRING};
            XChangeProperty(m_display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(targets), 4);
            reply.property = property;
        } else if(request.target == m_utf8String || request.target == m_text) {
            XChangeProperty(m_display, request.requestor, property, m_utf8String, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(m_ownedText.data()), static_cast<int>(m_ownedText.size()));
            reply.property = property;
        } else if(request.target == XA_STRING) {
            const std::string latin1 = stdext::utf8_to_latin1(m_ownedText);
            XChangeProperty(m_display, request.requestor, property, XA_STRING, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(latin1.data()), static_cast<int>(latin1.size()));
            reply.property = property;
        }
    }
    XSendEvent(m_display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(m_display);
}
