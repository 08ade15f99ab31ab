/*
 * Shows a message box with nothing but Xlib: run() opens a display connection, wraps the text,
 * creates the window and then blocks in its own event loop until an event dismisses the box. The
 * order is fixed, because wrapping measures the text with the loaded font and the window takes its
 * size from the wrapped lines. Drawing and mouse hit tests share the button rectangle that the
 * layout stored.
 */
#include <framework/platform/messagedialog/x11/x11messagedialog.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>

namespace {

constexpr int kMargin = 16;
constexpr int kLargestTextWidth = 560;
constexpr size_t kMostLines = 30;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;

int textWidth(XFontStruct* font, const std::string& text)
{
    // One byte is measured as one glyph, so the text has to be Latin-1 already, not UTF-8.
    return XTextWidth(font, text.data(), static_cast<int>(text.size()));
}

// The lines of a paragraph that fit the width, broken after spaces where there are any.
void wrap(XFontStruct* font, const std::string& paragraph, std::vector<std::string>& lines)
{
    std::string rest = paragraph;
    // The bound lets the list grow past kMostLines before splitting stops; the excess is how
    // layout() learns that the text is too long.
    while(lines.size() <= kMostLines && textWidth(font, rest) > kLargestTextWidth) {
        // One character goes on a line even if it is too wide, so every pass shortens the rest and
        // the loop ends.
        size_t fits = 1;
        while(fits < rest.size() && textWidth(font, rest.substr(0, fits + 1)) <= kLargestTextWidth)
            ++fits;
        // The search starts at the first character that does not fit, so a word ending exactly at
        // the limit stays whole. With room for 5 characters, "hello world" has its space at 5 and
        // becomes "hello" and "world". A space at index 0 is passed over, as it would give an
        // empty line.
        const size_t space = rest.rfind(' ', fits);
        const size_t cut = space != std::string::npos && space > 0 ? space : fits;
        lines.push_back(rest.substr(0, cut));
        rest.erase(0, rest[cut] == ' ' ? cut + 1 : cut);
    }
    lines.push_back(rest);
}

// The text as the "fixed" font draws it: characters beyond Latin-1 and malformed bytes are left
// out, tabs and other control characters become spaces, line breaks stay.
std::string latin1(const std::string& utf8)
{
    std::string out;
    for(size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const size_t length = lead < 0x80         ? 1
                              : (lead >> 5) == 6  ? 2
                              : (lead >> 4) == 14 ? 3
                              : (lead >> 3) == 30 ? 4
                                                  : 1;
        // 0x100 marks a character to drop. Only two-byte sequences reach the upper half of
        // Latin-1: C3 A9 gives (3 << 6) | 0x29 = 0xE9.
        unsigned code = lead < 0x80 ? lead : 0x100;
        if(length == 2 && i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80)
            code = ((lead & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F);
        i += std::min(length, utf8.size() - i);
        if(code == '\n')
            out += '\n';
        else if(code < 0x20 || (code >= 0x7F && code < 0xA0))
            out += ' ';
        else if(code < 0x100)
            out += static_cast<char>(code);
    }
    return out;
}

// A refused focus request (the window not viewable yet) is no fault of the program's.
int ignoreError(Display*, XErrorEvent*)
{
    // Xlib ignores the value. What matters is that the handler returns, as the default one would
    // end the program.
    return 0;
}

} // namespace

X11MessageDialog::X11MessageDialog(const std::string& utf8Caption, const std::string& utf8Text)
    : m_caption(utf8Caption), m_text(utf8Text)
{}

X11MessageDialog::~X11MessageDialog()
{
    // A failed open() can leave a display without a font, so each resource is tested by itself.
    // The connection closes last because the other calls go through it.
    if(!m_display)
        return;
    if(m_window)
        XDestroyWindow(m_display, m_window);
    if(m_gc)
        XFreeGC(m_display, m_gc);
    if(m_font)
        XFreeFont(m_display, m_font);
    XCloseDisplay(m_display);
}

bool X11MessageDialog::run(Window owner)
{
    if(!open())
        return false;
    layout();
    createWindow(owner);
    XEvent event;
    do {
        XNextEvent(m_display, &event);
    } while(!handle(event));
    return true;
}

bool X11MessageDialog::open()
{
    m_display = XOpenDisplay(nullptr);
    if(!m_display)
        return false;
    m_font = XLoadQueryFont(m_display, "fixed");
    return m_font != nullptr;
}

void X11MessageDialog::layout()
{
    const std::string text = latin1(m_text);
    // The <= keeps an empty last paragraph: an empty text gives one blank line, and a text ending
    // in a line break gets a blank line at its end.
    for(size_t begin = 0; begin <= text.size() && m_lines.size() <= kMostLines;) {
        const size_t end = std::min(text.find('\n', begin), text.size());
        wrap(m_font, text.substr(begin, end - begin), m_lines);
        begin = end + 1;
    }
    if(m_lines.size() > kMostLines) {
        m_lines.resize(kMostLines);
        m_lines.back() = "...";
    }

    int widest = kButtonWidth;
    for(const std::string& line : m_lines)
        widest = std::max(widest, textWidth(m_font, line));
    const int lineHeight = m_font->ascent + m_font->descent;
    m_width = widest + 2 * kMargin;
    // With two lines of 13 pixels the height is 16 + 26 + 16 + 26 + 16 = 100, which puts the top
    // of the button at 100 - 16 - 26 = 58.
    m_height = kMargin + static_cast<int>(m_lines.size()) * lineHeight + kMargin + kButtonHeight + kMargin;
    m_button = {static_cast<short>((m_width - kButtonWidth) / 2),
                static_cast<short>(m_height - kMargin - kButtonHeight), kButtonWidth, kButtonHeight};
}

void X11MessageDialog::createWindow(Window owner)
{
    const int screen = DefaultScreen(m_display);
    const int x = std::max(0, (DisplayWidth(m_display, screen) - m_width) / 2);
    const int y = std::max(0, (DisplayHeight(m_display, screen) - m_height) / 2);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = WhitePixel(m_display, screen);
    // StructureNotifyMask brings the MapNotify on which handle() takes the focus. ClientMessage
    // arrives without a mask.
    attributes.event_mask = ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
    m_window = XCreateWindow(m_display, RootWindow(m_display, screen), x, y, static_cast<unsigned>(m_width),
                             static_cast<unsigned>(m_height), 0, CopyFromParent, InputOutput, CopyFromParent,
                             CWBackPixel | CWEventMask, &attributes);

    std::string title = latin1(m_caption);
    XStoreName(m_display, m_window, title.c_str());
    XChangeProperty(m_display, m_window, XInternAtom(m_display, "_NET_WM_NAME", False),
                    XInternAtom(m_display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(m_caption.data()), static_cast<int>(m_caption.size()));
    const Atom dialogType = XInternAtom(m_display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    // Xlib reads format 32 data as an array of long, even where long has 64 bits; an Atom has that
    // size, so its address can be passed as it is.
    XChangeProperty(m_display, m_window, XInternAtom(m_display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&dialogType), 1);
    if(owner)
        XSetTransientForHint(m_display, m_window, owner);
    XSizeHints* hints = XAllocSizeHints();
    hints->flags = PPosition | PMinSize | PMaxSize;
    hints->x = x;
    hints->y = y;
    hints->min_width = hints->max_width = m_width;
    hints->min_height = hints->max_height = m_height;
    XSetWMNormalHints(m_display, m_window, hints);
    XFree(hints);
    m_deleteWindow = XInternAtom(m_display, "WM_DELETE_WINDOW", False);
    // Makes the window manager send a ClientMessage on close, which handle() turns into a
    // dismissal; otherwise it may cut the connection instead.
    XSetWMProtocols(m_display, m_window, &m_deleteWindow, 1);

    XGCValues values{};
    values.foreground = BlackPixel(m_display, screen);
    values.background = WhitePixel(m_display, screen);
    values.font = m_font->fid;
    m_gc = XCreateGC(m_display, m_window, GCForeground | GCBackground | GCFont, &values);
    XMapRaised(m_display, m_window);
    XFlush(m_display);
}

void X11MessageDialog::draw()
{
    const int lineHeight = m_font->ascent + m_font->descent;
    int baseline = kMargin + m_font->ascent;
    for(const std::string& line : m_lines) {
        XDrawString(m_display, m_window, m_gc, kMargin, baseline, line.data(), static_cast<int>(line.size()));
        baseline += lineHeight;
    }
    XSetLineAttributes(m_display, m_gc, 2, LineSolid, CapButt, JoinMiter);
    XDrawRectangle(m_display, m_window, m_gc, m_button.x, m_button.y, m_button.width, m_button.height);
    const std::string label = "OK";
    const int labelX = m_button.x + (m_button.width - textWidth(m_font, label)) / 2;
    const int labelY = m_button.y + (m_button.height + m_font->ascent - m_font->descent) / 2;
    XDrawString(m_display, m_window, m_gc, labelX, labelY, label.data(), static_cast<int>(label.size()));
    XFlush(m_display);
}

bool X11MessageDialog::inButton(int x, int y) const
{
    return x >= m_button.x && x < m_button.x + m_button.width && y >= m_button.y && y < m_button.y + m_button.height;
}

bool X11MessageDialog::handle(const XEvent& event)
{
    switch(event.type) {
    case MapNotify: {
        // A modal box takes the keyboard, so that Enter and Escape reach it.
        XSync(m_display, False);
        // The error handler is process-wide. The sync before this line delivers earlier errors to
        // the program's own handler, and the sync after the request brings in a refusal while
        // ignoreError is still installed.
        const auto previous = XSetErrorHandler(ignoreError);
        XSetInputFocus(m_display, m_window, RevertToParent, CurrentTime);
        XSync(m_display, False);
        XSetErrorHandler(previous);
        return false;
    }
    case Expose:
        // Several exposed areas come as a series of events; count 0 marks the last, so one full
        // drawing covers them all.
        if(event.xexpose.count == 0)
            draw();
        return false;
    case KeyPress: {
        XKeyEvent key = event.xkey;
        const KeySym keysym = XLookupKeysym(&key, 0);
        return keysym == XK_Return || keysym == XK_KP_Enter || keysym == XK_Escape;
    }
    case ButtonPress:
        m_buttonHeld = event.xbutton.button == Button1 && inButton(event.xbutton.x, event.xbutton.y);
        return false;
    case ButtonRelease:
        // Both the press and the release have to fall inside the button, so dragging off it before
        // letting go cancels the click.
        return event.xbutton.button == Button1 && m_buttonHeld && inButton(event.xbutton.x, event.xbutton.y);
    case ClientMessage:
        return event.xclient.format == 32 && static_cast<Atom>(event.xclient.data.l[0]) == m_deleteWindow;
    default: return false;
    }
}
