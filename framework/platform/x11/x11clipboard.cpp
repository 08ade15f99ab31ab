/*
 * Shares text with other programs through the X CLIPBOARD selection. Everything needs attach
 * first, which names the window that owns the selection and receives what is read. Owned text is
 * kept here and handed out on request: handleEvent must be fed the window's events, and passes
 * requests to answer. Text too large for one request goes out piece by piece, each piece sent when
 * the requestor deletes the one before. Reading blocks while the other owner answers, and takes
 * large texts in pieces the same way.
 */
#include <framework/platform/x11/x11clipboard.h>

#include <X11/Xatom.h>
#include <poll.h>

#include <algorithm>

#include <framework/platform/x11/x11errortrap.h>
#include <framework/stdext/string.h>

namespace {

// How long a read waits for each answer of the owner.
constexpr auto kReadTimeout = std::chrono::milliseconds(1000);
// A requestor that asks for no further piece for this long has gone away.
constexpr auto kTransferTimeout = std::chrono::seconds(10);

// What waitForEvent looks for, handed to the predicate through Xlib's untyped argument.
struct WantedEvent
{
    Window window;
    int type;
    // Compared for property notices only; None when waiting for a selection notice.
    Atom property;
};

// Runs inside XCheckIfEvent, so it must not call Xlib. Only new values count: taking a property
// off the window raises a deletion notice for the same atom, which would otherwise pass for the
// next piece.
Bool isWantedEvent(Display*, XEvent* event, XPointer argument)
{
    const auto* wanted = reinterpret_cast<const WantedEvent*>(argument);
    if(event->type != wanted->type || event->xany.window != wanted->window)
        return False;
    if(event->type == PropertyNotify)
        return event->xproperty.atom == wanted->property && event->xproperty.state == PropertyNewValue;
    return True;
}

// One property of the window, taken off it: its type, format and bytes.
struct Property
{
    // None after a successful read means that the window has no such property.
    Atom type = None;
    int format = 0;
    std::string bytes;
};

// Reads the whole property and deletes it in the same request; during an incremental read that
// deletion is what asks for the next piece. Bytes are kept for format 8 only, so an INCR
// announcement, of format 32, comes back with its type and no bytes.
bool takeProperty(Display* display, Window window, Atom atom, Property& property)
{
    unsigned long items = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, window, atom, 0, 0x7FFFFFFF, True, AnyPropertyType, &property.type,
                                          &property.format, &items, &remaining, &data);
    if(status != Success) {
        if(data)
            XFree(data);
        return false;
    }
    property.bytes.clear();
    if(data && property.format == 8)
        property.bytes.assign(reinterpret_cast<const char*>(data), items);
    if(data)
        XFree(data);
    return true;
}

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
    // The request's header and the property's name and type take a few bytes of it.
    m_pieceSize = static_cast<size_t>(XMaxRequestSize(display)) * 4 - 1024;

    // Incremental reads follow the pieces the owner writes onto the window.
    XWindowAttributes attributes{};
    // XSelectInput replaces this client's mask, so the events already selected are added back in.
    if(XGetWindowAttributes(display, window, &attributes))
        XSelectInput(display, window, attributes.your_event_mask | PropertyChangeMask);
}

// Makes no X calls. Unfinished transfers are simply forgotten.
void X11Clipboard::detach()
{
    m_display = nullptr;
    m_window = 0;
    m_owned = false;
    m_ownedText.clear();
    m_transfers.clear();
}

bool X11Clipboard::own(const std::string& text, Time time)
{
    // Refused before the selection is touched, so a text that is too large leaves an earlier
    // ownership as it was.
    if(!m_display || !m_window || text.size() > kLargestText)
        return false;
    XSetSelectionOwner(m_display, m_clipboard, m_window, time);
    // XSetSelectionOwner reports nothing, and the server ignores a time older than the last change
    // of owner, so the owner is asked for.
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
    // A request to the own window could not be answered here: the wait leaves it in the queue
    // until the time runs out.
    if(owner == m_window && m_owned) {
        text = m_ownedText;
        return true;
    }
    // An owner that never answers costs both waits, about two seconds in all. The caller's text
    // changes only on success.
    if(convert(m_utf8String, text))
        return true;
    // Owners that only know Latin-1 text.
    std::string latin1;
    if(!convert(XA_STRING, latin1))
        return false;
    text = stdext::latin1_to_utf8(latin1);
    return true;
}

// Takes only the wanted event; others stay queued for the normal event loop.
bool X11Clipboard::waitForEvent(int type, Atom property, XEvent& event)
{
    WantedEvent wanted{m_window, type, property};
    // Fixed once, so that unrelated events cannot prolong the wait.
    const auto deadline = std::chrono::steady_clock::now() + kReadTimeout;
    while(!XCheckIfEvent(m_display, &event, isWantedEvent, reinterpret_cast<XPointer>(&wanted))) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if(left.count() <= 0)
            return false;
        // The result does not matter: after data, a signal or the timeout, the loop looks at the
        // queue and the clock again.
        pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left.count()));
    }
    return true;
}

bool X11Clipboard::convert(Atom target, std::string& text)
{
    // A value left from an earlier read must not be taken for the answer.
    XDeleteProperty(m_display, m_window, m_property);
    XConvertSelection(m_display, m_clipboard, target, m_property, m_window, CurrentTime);
    XFlush(m_display);

    XEvent event;
    // A notice without a property is the owner's refusal.
    if(!waitForEvent(SelectionNotify, None, event) || event.xselection.property == None)
        return false;
    Property property;
    if(!takeProperty(m_display, m_window, m_property, property))
        return false;
    // Must come before the format test, which would turn the INCR announcement down.
    if(property.type == m_incr)
        return readIncrementally(text);
    if(property.type == None || property.format != 8 || property.bytes.size() > kLargestText)
        return false;
    text = std::move(property.bytes);
    return true;
}

bool X11Clipboard::readIncrementally(std::string& text)
{
    // Taking the INCR property off the window asked for the first piece; every piece taken
    // asks for the next, and an empty one ends the text.
    std::string collected;
    for(;;) {
        XEvent event;
        Property piece;
        // Each piece has its own time limit, so a long text may take longer than one limit in all.
        if(!waitForEvent(PropertyNotify, m_property, event) || !takeProperty(m_display, m_window, m_property, piece))
            return false;
        // A notice of a value already taken.
        if(piece.type == None)
            continue;
        // Checked before appending, so the collected text never grows past the limit.
        if(piece.format != 8 || collected.size() + piece.bytes.size() > kLargestText)
            return false;
        if(piece.bytes.empty())
            break;
        collected += piece.bytes;
    }
    text = std::move(collected);
    return true;
}

bool X11Clipboard::handleEvent(const XEvent& event)
{
    if(!m_display)
        return false;
    // Another client has taken the selection; from now on answer refuses requests.
    if(event.type == SelectionClear && event.xselectionclear.selection == m_clipboard) {
        m_owned = false;
        m_ownedText.clear();
        return true;
    }
    if(event.type == SelectionRequest) {
        answer(event.xselectionrequest);
        return true;
    }
    // Notices about the own window belong to reads and are left alone.
    if(event.type == PropertyNotify && event.xproperty.window != m_window)
        return continueTransfer(event.xproperty);
    return false;
}

// Replies in every case, with None as the property for a refusal, so that the requestor need not
// wait for its own timeout.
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

    bool served = false;
    if(m_owned && request.selection == m_clipboard) {
        if(request.target == m_targets) {
            // Xlib takes format 32 data as an array of longs, which atoms are. The count passed
            // below must match this list.
            const Atom targets[] = {m_targets, m_utf8String, m_text, XA_STRING};
            XChangeProperty(m_display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(targets), 4);
            served = true;
        } else if(request.target == m_utf8String || request.target == m_text) {
            // A request for TEXT leaves the encoding to the owner, and the property's type tells
            // the requestor that it is UTF-8.
            served = serve(request.requestor, property, m_utf8String, m_ownedText);
        } else if(request.target == XA_STRING) {
            served = serve(request.requestor, property, XA_STRING, stdext::utf8_to_latin1(m_ownedText));
        }
    }
    reply.property = served ? property : None;
    // Sent after the property is written, since the requestor reads it on this notice.
    XSendEvent(m_display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(m_display);
}

bool X11Clipboard::serve(Window requestor, Atom property, Atom type, std::string data)
{
    // With a largest request of 65535 four-byte units, a piece is 261116 bytes; anything longer
    // goes out incrementally.
    if(data.size() <= m_pieceSize) {
        XChangeProperty(m_display, requestor, property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
        return true;
    }

    dropStaleTransfers();
    // The requestor's deletions of the property ask for the pieces.
    X11ErrorTrap trap(m_display);
    // Selected before INCR is written, so that the first deletion cannot be missed.
    XSelectInput(m_display, requestor, PropertyChangeMask);
    const long size = static_cast<long>(data.size());
    XChangeProperty(m_display, requestor, property, m_incr, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&size), 1);
    if(trap.failed())
        return false;

    // A new request for the same window and property replaces an unfinished one, which
    // continueTransfer would otherwise find first.
    std::erase_if(m_transfers, [&](const Transfer& t) { return t.requestor == requestor && t.property == property; });
    // The transfer holds its own copy of the text, so it can finish after the clipboard has
    // changed or been lost.
    m_transfers.push_back({requestor, property, type, std::move(data), 0, std::chrono::steady_clock::now()});
    return true;
}

bool X11Clipboard::continueTransfer(const XPropertyEvent& event)
{
    if(event.state != PropertyDelete)
        return false;
    const auto transfer = std::find_if(m_transfers.begin(), m_transfers.end(), [&](const Transfer& t) {
        return t.requestor == event.window && t.property == event.atom;
    });
    if(transfer == m_transfers.end())
        return false;

    // 600000 bytes in pieces of 261116 go as 261116, 261116 and 77768, then as an empty piece that
    // marks the end.
    const size_t piece = std::min(m_pieceSize, transfer->data.size() - transfer->sent);
    XChangeProperty(m_display, transfer->requestor, transfer->property, transfer->type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(transfer->data.data() + transfer->sent),
                    static_cast<int>(piece));
    transfer->sent += piece;
    transfer->lastActivity = std::chrono::steady_clock::now();
    if(piece == 0) {
        // Copied out because erasing the transfer invalidates the iterator.
        const Window requestor = transfer->requestor;
        m_transfers.erase(transfer);
        stopWatching(requestor);
    }
    XFlush(m_display);
    return true;
}

// Runs only when a new incremental transfer starts, so an abandoned one keeps its text until then.
void X11Clipboard::dropStaleTransfers()
{
    const auto now = std::chrono::steady_clock::now();
    for(auto transfer = m_transfers.begin(); transfer != m_transfers.end();) {
        if(now - transfer->lastActivity < kTransferTimeout) {
            ++transfer;
            continue;
        }
        const Window requestor = transfer->requestor;
        transfer = m_transfers.erase(transfer);
        stopWatching(requestor);
    }
}

void X11Clipboard::stopWatching(Window requestor)
{
    // Another transfer to the same window still needs its notices. Callers erase the finished
    // transfer first, or it would be found here itself.
    if(std::any_of(m_transfers.begin(), m_transfers.end(), [&](const Transfer& t) { return t.requestor == requestor; }))
        return;
    // The requestor may be gone by now.
    X11ErrorTrap trap(m_display);
    XSelectInput(m_display, requestor, NoEventMask);
    trap.failed();
}
