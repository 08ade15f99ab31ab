// WIN32Window: creation, state and the calls that reach the native services. Like the other
// WIN32Window files it is built on every system: the window's logic is written against the
// Windows-shaped messages of nativedefs.h, over whichever native services the build has.
#include <framework/platform/win32window.h>

#include <framework/core/logger.h>
#include <framework/stdext/string.h>

#include <algorithm>

using namespace native;

// Nothing here touches the native services, which arrive later through setNativeServices or init.
WIN32Window::WIN32Window()
{
    m_size = Size(600, 480);
    m_minimumSize = Size(600, 480);
    fillKeyMap();
}

// Takes ownership of the services. Call it before init, which creates the default ones only when
// none are set.
void WIN32Window::setNativeServices(std::unique_ptr<NativeServices> services)
{
    m_native = std::move(services);
}

// Indexes the table by virtual key code. Left, right and generic forms of Ctrl, Shift and Alt
// share one key each, so the map alone can't tell the sides apart.
void WIN32Window::fillKeyMap()
{
    m_keyMap[VK_ESCAPE] = Fw::KeyEscape;
    m_keyMap[VK_TAB] = Fw::KeyTab;
    m_keyMap[VK_BACK] = Fw::KeyBackspace;
    m_keyMap[VK_RETURN] = Fw::KeyEnter;
    m_keyMap[VK_INSERT] = Fw::KeyInsert;
    m_keyMap[VK_DELETE] = Fw::KeyDelete;
    m_keyMap[VK_PAUSE] = Fw::KeyPause;
    m_keyMap[VK_SNAPSHOT] = Fw::KeyPrintScreen;
    m_keyMap[VK_HOME] = Fw::KeyHome;
    m_keyMap[VK_END] = Fw::KeyEnd;
    m_keyMap[VK_PRIOR] = Fw::KeyPageUp;
    m_keyMap[VK_NEXT] = Fw::KeyPageDown;
    m_keyMap[VK_UP] = Fw::KeyArrowUp;
    m_keyMap[VK_DOWN] = Fw::KeyArrowDown;
    m_keyMap[VK_LEFT] = Fw::KeyArrowLeft;
    m_keyMap[VK_RIGHT] = Fw::KeyArrowRight;
    m_keyMap[VK_NUMLOCK] = Fw::KeyNumLock;
    m_keyMap[VK_SCROLL] = Fw::KeyScrollLock;
    m_keyMap[VK_CAPITAL] = Fw::KeyCapsLock;
    m_keyMap[VK_CONTROL] = Fw::KeyCtrl;
    m_keyMap[VK_LCONTROL] = Fw::KeyCtrl;
    m_keyMap[VK_RCONTROL] = Fw::KeyCtrl;
    m_keyMap[VK_SHIFT] = Fw::KeyShift;
    m_keyMap[VK_LSHIFT] = Fw::KeyShift;
    m_keyMap[VK_RSHIFT] = Fw::KeyShift;
    m_keyMap[VK_MENU] = Fw::KeyAlt;
    m_keyMap[VK_LMENU] = Fw::KeyAlt;
    m_keyMap[VK_RMENU] = Fw::KeyAlt;
    m_keyMap[VK_LWIN] = Fw::KeyMeta;
    m_keyMap[VK_RWIN] = Fw::KeyMeta;
    m_keyMap[VK_APPS] = Fw::KeyMenu;
    m_keyMap[VK_SPACE] = Fw::KeySpace;
    // Virtual key codes of digits and letters equal their ASCII characters, and the cast relies on
    // Fw::Key using the same values: 'A' is 65 in both.
    for(int digit = '0'; digit <= '9'; ++digit)
        m_keyMap[digit] = static_cast<Fw::Key>(digit);
    for(int letter = 'A'; letter <= 'Z'; ++letter)
        m_keyMap[letter] = static_cast<Fw::Key>(letter);
    m_keyMap[VK_OEM_1] = Fw::KeySemicolon;
    m_keyMap[VK_OEM_PLUS] = Fw::KeyEqual;
    m_keyMap[VK_OEM_COMMA] = Fw::KeyComma;
    m_keyMap[VK_OEM_MINUS] = Fw::KeyMinus;
    m_keyMap[VK_OEM_PERIOD] = Fw::KeyPeriod;
    m_keyMap[VK_OEM_2] = Fw::KeySlash;
    m_keyMap[VK_OEM_3] = Fw::KeyGrave;
    m_keyMap[VK_OEM_4] = Fw::KeyLeftBracket;
    m_keyMap[VK_OEM_5] = Fw::KeyBackslash;
    m_keyMap[VK_OEM_6] = Fw::KeyRightBracket;
    m_keyMap[VK_OEM_7] = Fw::KeyApostrophe;
    // The function keys are filled in two runs, F1 to F5 and F6 to F12; each needs consecutive
    // Fw::Key values only within itself.
    for(int i = 0; i < 5; ++i)
        m_keyMap[VK_F1 + i] = static_cast<Fw::Key>(Fw::KeyF1 + i);
    for(int i = 0; i < 7; ++i)
        m_keyMap[VK_F6 + i] = static_cast<Fw::Key>(Fw::KeyF6 + i);
}

// The order matters: the GL context needs the device context that createNativeWindow obtains, and
// it must exist before it can be made current.
void WIN32Window::init()
{
    if(!m_native)
        m_native = createDefaultNativeServices();
    m_instance = m_native->moduleHandle();
    createNativeWindow();
    createGLContext();
    makeGLContextCurrent();
}

void WIN32Window::createNativeWindow()
{
    m_defaultCursor = m_native->loadArrowCursor();

    // The procedure captures this, so the object must outlive the registered class; terminate
    // unregisters it.
    const auto procedure = [this](Handle window, uint32 message, WParam wParam, LParam lParam) {
        return windowProcedure(window, message, wParam, lParam);
    };
    if(!m_native->registerClass(m_className, procedure)) {
        g_logger.fatal("Failed to register the window class.");
        return;
    }

    // Centres the client area, not the frame: on a 1920x1080 display a 600x480 client starts at
    // (660, 300).
    const Size display = getDisplaySize();
    m_position = Point(static_cast<int>((display.width() - m_size.width()) * 0.5f),
                       static_cast<int>((display.height() - m_size.height()) * 0.5f));
    const Rect windowRect = adjustWindowRect(Rect(m_position, m_size));
    rememberUnmaximizedGeometry();

    // Rect's right and bottom name the last pixel inside, while a native rectangle ends one past
    // it, hence the added 1.
    m_window =
        m_native->createWindow(m_className, kCreationExStyle, kCreationStyle,
                               {windowRect.left(), windowRect.top(), windowRect.right() + 1, windowRect.bottom() + 1});
    if(!m_window) {
        g_logger.fatal("Unable to create window");
        return;
    }

    // The window stays hidden until show() is called.
    m_native->showWindow(m_window, SW_HIDE);
    m_deviceContext = m_native->getDC(m_window);
    if(!m_deviceContext)
        g_logger.fatal("GetDC failed");
}

// WGL needs the pixel format set on the device context before a context is created from it, and
// Windows lets a window's format be set only once.
void WIN32Window::createGLContext()
{
    const int format = m_native->choosePixelFormat(m_deviceContext);
    if(format == 0) {
        g_logger.fatal("Could not find a suitable pixel format");
        return;
    }
    if(!m_native->setPixelFormat(m_deviceContext, format)) {
        g_logger.fatal("Could not set the pixel format");
        return;
    }
    m_glContext = m_native->createContext(m_deviceContext);
    if(!m_glContext)
        g_logger.fatal("Unable to create GL context");
}

void WIN32Window::makeGLContextCurrent()
{
    if(!m_native->makeCurrent(m_deviceContext, m_glContext))
        g_logger.fatal("Unable to make current WGL context");
}

// Detaches the context before deleting it and clears the handle, so a second call does nothing.
void WIN32Window::destroyGLContext()
{
    if(!m_glContext)
        return;
    if(!m_native->makeCurrent(0, 0))
        g_logger.error("Release of dc and rc failed.");
    if(!m_native->deleteContext(m_glContext))
        g_logger.error("Release rendering context failed.");
    m_glContext = 0;
}

// Undoes init in reverse: the context goes before its device context, that before the window, and
// the window before its class, which can't be unregistered while a window uses it. Cleared handles
// make a repeated call skip those steps.
void WIN32Window::terminate()
{
    if(!m_native)
        return;

    releaseMouseCapture();
    // The cursor is taken off the screen first, since a cursor in use must not be destroyed.
    m_native->setCursor(0);

    // The arrow is the system's shared cursor, so it is only forgotten; the cursors in m_cursors
    // were created here and are destroyed.
    m_defaultCursor = 0;
    for(const Handle cursor : m_cursors)
        m_native->destroyCursor(cursor);
    m_cursors.clear();

    destroyGLContext();

    if(m_deviceContext) {
        if(!m_native->releaseDC(m_window, m_deviceContext))
            g_logger.error("Release device context failed.");
        m_deviceContext = 0;
    }
    if(m_window) {
        if(!m_native->destroyWindow(m_window))
            g_logger.error("ERROR: Destroy window failed.");
        m_window = 0;
    }
    if(m_instance) {
        if(!m_native->unregisterClass(m_className))
            g_logger.error("UnregisterClassA failed");
        m_instance = 0;
    }
}

void WIN32Window::show()
{
    m_hidden = false;
    // A maximized state is left aside while fullscreen, where the window is shown with
    // SW_SHOWNORMAL.
    m_native->showWindow(m_window, m_maximized && !m_fullscreen ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
}

void WIN32Window::hide()
{
    m_hidden = true;
    m_native->showWindow(m_window, SW_HIDE);
}

void WIN32Window::maximize()
{
    rememberUnmaximizedGeometry();
    // SW_SHOWMAXIMIZED would make a hidden window visible, so only the flag is set and show()
    // applies it later.
    if(m_hidden)
        m_maximized = true;
    else
        m_native->showWindow(m_window, SW_SHOWMAXIMIZED);
}

// Takes and dispatches messages until the queue is empty; dispatching leads back into
// windowProcedure. The geometry is remembered afterwards, once those messages have taken effect.
void WIN32Window::poll()
{
    repeatHeldKeys();
    NativeMessage message;
    while(m_native->peekMessage(message))
        m_native->dispatchMessage(message);
    rememberUnmaximizedGeometry();
}

void WIN32Window::swapBuffers()
{
    m_native->swapBuffers(m_deviceContext);
}

void WIN32Window::showMouse()
{
    m_cursorShown = true;
    refreshCursor();
}

void WIN32Window::hideMouse()
{
    m_cursorShown = false;
    refreshCursor();
}

// Gives 0 while the pointer is hidden, which makes setCursor remove it; otherwise the chosen
// cursor, or the arrow when none is chosen.
Handle WIN32Window::shownCursor() const
{
    if(!m_cursorShown)
        return 0;
    return m_cursor ? m_cursor : m_defaultCursor;
}

// Applies the cursor at once only if this window is in the foreground and the pointer is over its
// client area; elsewhere the pointer's look belongs to the frame or another window.
void WIN32Window::refreshCursor()
{
    if(!m_window || m_native->getForegroundWindow() != m_window)
        return;
    Point pointer;
    if(!m_native->getCursorPos(m_window, pointer))
        return;
    NativeRect client;
    if(!m_native->getClientRect(m_window, client))
        return;
    // Right and bottom lie outside: in a client 600 wide, x = 599 passes and x = 600 doesn't.
    if(pointer.x < client.left || pointer.x >= client.right || pointer.y < client.top || pointer.y >= client.bottom)
        return;
    m_native->setCursor(shownCursor());
}

void WIN32Window::releaseMouseCapture()
{
    // Capture held by another window is left alone, but the button states are cleared in either
    // case.
    if(m_window && m_native->getCapture() == m_window)
        m_native->releaseCapture();
    m_mouseButtonStates.fill(false);
}

void WIN32Window::displayFatalError(const std::string& message)
{
    if(!m_native) {
        // Nothing to own the box yet: the logger has already written the message out.
        return;
    }
    m_native->messageBox(m_window, stdext::latin1_to_utf8(message), "FATAL ERROR", MB_ICONERROR);
}

// The id is the index returned by createCursorFromImage. Its failure value of -1 is ignored here,
// like other ids out of range, and the present cursor stays.
void WIN32Window::setMouseCursor(int cursorId)
{
    if(cursorId < 0 || cursorId >= static_cast<int>(m_cursors.size()))
        return;
    m_cursor = m_cursors[cursorId];
    refreshCursor();
}

void WIN32Window::restoreMouseCursor()
{
    if(!m_cursor)
        return;
    m_cursor = 0;
    refreshCursor();
}

void WIN32Window::setTitle(const std::string& title)
{
    m_native->setWindowText(m_window, stdext::latin1_to_utf8(title));
}

void WIN32Window::setMinimumSize(const Size& minimumSize)
{
    m_minimumSize = minimumSize;
}

// An interval of 1 makes a swap wait for a vertical blank, and 0 lets it go at once. The GL
// context must be current, because the native service looks up the WGL extension through it.
void WIN32Window::setVerticalSync(bool enable)
{
    // Without swap control nothing happens.
    m_native->setSwapInterval(enable ? 1 : 0);
}

// Returns 0 when the rate is unknown, so callers must not divide by the result unchecked.
int WIN32Window::queryRefreshRate()
{
    const Handle monitor = m_native->monitorFromWindow(m_window);
    MonitorInfo info;
    if(!monitor || !m_native->getMonitorInfo(monitor, info))
        return 0;
    int hertz = 0;
    if(!m_native->getDisplayFrequency(monitor, hertz))
        return 0;
    // 0 and 1 stand for the hardware's default rate.
    return hertz > 1 ? hertz : 0;
}

bool WIN32Window::waitDisplayFlush()
{
    return m_native->flushCompositor();
}

void WIN32Window::setIcon(const std::string& file)
{
    const std::optional<WindowImage> image = loadImage(file);
    if(!image) {
        g_logger.logWithCaller(Fw::LogError, "unable to load icon file " + file,
                               "virtual void WIN32Window::setIcon(const std::string&)");
        return;
    }
    if(image->bpp != 4) {
        g_logger.error("the app icon must have 4 channels");
        return;
    }

    // Icons are handed over as BGRA, so red and blue change places: the bytes 10, 20, 30, 255
    // become 30, 20, 10, 255. The work is done on a copy because the image is const.
    std::vector<uint8> bgra = image->pixels;
    for(size_t i = 0; i + 3 < bgra.size(); i += 4)
        std::swap(bgra[i], bgra[i + 2]);
    m_native->setWindowIcon(m_window, image->size, bgra);
}

void WIN32Window::setClipboardText(const std::string& text)
{
    // One unit a Latin-1 character, without a size limit: a long copy must not empty the clipboard.
    std::u16string unicode(text.size(), u'\0');
    // Read as unsigned bytes, since a signed char would be sign-extended: 0xE9 must become 0x00E9,
    // not 0xFFE9.
    const auto* bytes = reinterpret_cast<const uint8*>(text.data());
    char16_t* units = unicode.data();
    for(size_t i = 0; i < text.size(); ++i)
        units[i] = bytes[i];

    if(!m_native->openClipboard(m_window))
        return;
    // On Windows this only marks the emptying as pending. If setClipboardText then refuses the
    // text, the mark is already cleared and closing leaves the old content in place.
    m_native->emptyClipboard();
    m_native->setClipboardText(unicode);
    m_native->closeClipboard();
}

std::string WIN32Window::getClipboardText()
{
    if(!m_native || !m_native->openClipboard(m_window))
        return std::string();
    std::string text;
    std::u16string unicode;
    if(m_native->getClipboardText(unicode)) {
        // Anything from the first zero on is dropped, whichever services supplied the text.
        const size_t end = unicode.find(u'\0');
        if(end != std::u16string::npos)
            unicode.resize(end);
        text = clipboardToLatin1(unicode);
    }
    // Reached whether or not text was found; an open clipboard would keep other programs out of
    // it.
    m_native->closeClipboard();
    return text;
}

// The converter works within a room of 4,096 UTF-8 bytes and maps every character on its own, so
// a long text goes through it in pieces that always fit: a unit takes at most three bytes, and a
// pair of units is never split.
std::string WIN32Window::clipboardToLatin1(const std::u16string& unicode)
{
    // 1365 units of at most three bytes make 4095, just within the room.
    constexpr size_t piece = 1365;
    std::string text;
    for(size_t at = 0; at < unicode.size();) {
        size_t length = std::min(piece, unicode.size() - at);
        const char16_t last = unicode[at + length - 1];
        // A piece ending in a high surrogate gives it back to the next piece. This happens only
        // when more units follow, so the piece is then full length and never shrinks to zero; a
        // lone high surrogate at the very end is passed on as it is.
        if(last >= 0xD800 && last <= 0xDBFF && at + length < unicode.size())
            --length;
        text += stdext::utf16_to_latin1(unicode.substr(at, length));
        at += length;
    }
    return text;
}

Size WIN32Window::getDisplaySize()
{
    if(!m_native)
        return Size();
    return m_native->getScreenSize();
}

std::string WIN32Window::getPlatformType()
{
    return "WIN32-WGL";
}

// Reduces a four-byte-per-pixel image to the two one-bit planes of a monochrome cursor and returns
// its index in m_cursors, or -1 on failure. AND 0 with XOR 1 shows white, AND 1 with XOR 0 leaves
// the screen visible, and both 0 show black.
int WIN32Window::createCursorFromImage(const WindowImage& image, const Point& hotSpot)
{
    const size_t pixels = static_cast<size_t>(image.size.width()) * image.size.height();
    // Rows are packed without padding, highest bit first, as createCursor reads them. A 10x3 image
    // has 30 pixels and takes 4 bytes; pixel 9 is bit 0x40 of byte 1.
    const size_t planeBytes = (pixels + 7) / 8;
    std::vector<uint8> andPlane(planeBytes, 0);
    std::vector<uint8> xorPlane(planeBytes, 0);

    // Pixels beyond the end of short image data keep both bits 0 and so show black.
    for(size_t i = 0; i < pixels && i * 4 + 3 < image.pixels.size(); ++i) {
        const uint8* p = &image.pixels[i * 4];
        const uint8 bit = static_cast<uint8>(0x80 >> (i % 8));
        if(p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF && p[3] == 0xFF)
            xorPlane[i / 8] |= bit; // opaque white shows white
        else if(p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 0)
            andPlane[i / 8] |= bit; // all clear is transparent
        // anything else shows black
    }

    const Handle cursor = m_native->createCursor(hotSpot, image.size, andPlane, xorPlane);
    if(!cursor) {
        g_logger.error("unable to create a mouse cursor");
        return -1;
    }
    // m_cursors owns the handle from here until terminate destroys it.
    m_cursors.push_back(cursor);
    return static_cast<int>(m_cursors.size()) - 1;
}
