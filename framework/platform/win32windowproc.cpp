// WIN32Window: the window procedure, turning window messages into state, events and callbacks.
// Built on every system: the messages are Windows-shaped on each, as the native services make
// them.
#include <framework/platform/win32window.h>

#include <algorithm>

using namespace native;

namespace {

bool isHeld(int16 keyState)
{
    return (keyState & KEY_HELD) != 0;
}

} // namespace

// Builds the modifier bits afresh from the key states, so that a modifier let go while another
// window had the keyboard does not stay set.
void WIN32Window::updateKeyboardModifiers()
{
    int32 modifiers = Fw::KeyboardNoModifier;
    if(isHeld(m_native->getKeyState(VK_CONTROL)))
        modifiers |= Fw::KeyboardCtrlModifier;
    if(isHeld(m_native->getKeyState(VK_SHIFT)))
        modifiers |= Fw::KeyboardShiftModifier;
    if(isHeld(m_native->getKeyState(VK_MENU)))
        modifiers |= Fw::KeyboardAltModifier;
    m_inputEvent.keyboardModifiers = modifiers;
}

Fw::Key WIN32Window::translateVirtualKey(WParam virtualKey, LParam lParam)
{
    // Without the extended flag the navigation keys are the keypad's: digits while Num Lock is
    // off, nothing while it is on (the digit then arrives as a character).
    if(!(lParam & KF_EXTENDED)) {
        // The separate navigation keys carry the extended flag and skip this table; keys that are
        // not in it go on to the key map.
        Fw::Key keypad = Fw::KeyUnknown;
        switch(static_cast<int>(virtualKey)) {
        case VK_INSERT: keypad = Fw::KeyNumpad0; break;
        case VK_END: keypad = Fw::KeyNumpad1; break;
        case VK_DOWN: keypad = Fw::KeyNumpad2; break;
        case VK_NEXT: keypad = Fw::KeyNumpad3; break;
        case VK_LEFT: keypad = Fw::KeyNumpad4; break;
        case VK_CLEAR: keypad = Fw::KeyNumpad5; break;
        case VK_RIGHT: keypad = Fw::KeyNumpad6; break;
        case VK_HOME: keypad = Fw::KeyNumpad7; break;
        case VK_UP: keypad = Fw::KeyNumpad8; break;
        case VK_PRIOR: keypad = Fw::KeyNumpad9; break;
        default: break;
        }
        if(keypad != Fw::KeyUnknown)
            return m_native->getKeyState(VK_NUMLOCK) == 0 ? keypad : Fw::KeyUnknown;
    }

    const auto it = m_keyMap.find(static_cast<int>(virtualKey));
    if(it == m_keyMap.end())
        return Fw::KeyUnknown;
    // Modifiers travel only in the event's modifier bits.
    if(it->second == Fw::KeyCtrl || it->second == Fw::KeyShift || it->second == Fw::KeyAlt)
        return Fw::KeyUnknown;
    return it->second;
}

LResult WIN32Window::windowProcedure(Handle window, uint32 message, WParam wParam, LParam lParam)
{
    // Comes before the dispatch because the Alt+F4 test and the input events fired below rely on
    // current modifiers.
    updateKeyboardModifiers();

    switch(message) {
    case WM_MOVE:
        // The words are signed: 65436 means -100, as on a monitor to the left of the primary one.
        m_position = Point(static_cast<int16>(loWord(static_cast<uint64>(lParam))),
                           static_cast<int16>(hiWord(static_cast<uint64>(lParam))));
        return 0;
    case WM_SIZE: return handleSize(wParam, lParam);
    case WM_ACTIVATE: return handleActivate(wParam);
    case WM_SETFOCUS:
        // Keys are released on gaining and on losing the focus, since a key let go in another
        // window sends no key-up here.
        releaseKeys();
        if(m_native->getForegroundWindow() == m_window)
            refreshCursor();
        return 0;
    case WM_KILLFOCUS:
        releaseKeys();
        releaseMouseCapture();
        return 0;
    case WM_CLOSE:
        // The default procedure, which would destroy the window, is not called: closing is left to
        // the callback.
        if(m_onClose)
            m_onClose();
        return 0;
    case WM_CANCELMODE: releaseMouseCapture(); return m_native->defWindowProc(window, message, wParam, lParam);
    case WM_SETCURSOR: return handleSetCursor(window, message, wParam, lParam);
    case WM_GETMINMAXINFO: return handleGetMinMaxInfo(lParam);
    case WM_SYSKEYDOWN:
        // The default procedure turns Alt+F4 into a close request, which comes back as WM_CLOSE.
        // Other system keys are treated as plain key presses and do not reach it.
        if(static_cast<int>(wParam) == VK_F4 && (m_inputEvent.keyboardModifiers & Fw::KeyboardAltModifier)) {
            m_native->defWindowProc(window, message, wParam, lParam);
            return 0;
        }
        return handleKey(WM_KEYDOWN, wParam, lParam);
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: return handleKey(message, wParam, lParam);
    case WM_CHAR:
        // Control characters, such as 8 for Backspace, give no text event; the upper bound keeps
        // the character within one byte.
        if(wParam >= 32 && wParam <= 255) {
            m_inputEvent.reset(Fw::KeyText);
            m_inputEvent.keyText = std::string(1, static_cast<char>(wParam));
            fireInputEvent();
        }
        return 0;
    case WM_MOUSEMOVE: return handleMouseMove(lParam);
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
        const bool pressed = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
        Fw::MouseButton button = Fw::MouseMidButton;
        if(message == WM_LBUTTONDOWN || message == WM_LBUTTONUP)
            button = Fw::MouseLeftButton;
        else if(message == WM_RBUTTONDOWN || message == WM_RBUTTONUP)
            button = Fw::MouseRightButton;
        return handleMouseButton(button, pressed);
    }
    case WM_MOUSEWHEEL: return handleMouseWheel(wParam);
    case WM_CAPTURECHANGED:
        // lParam is the window that gains the capture. When it is another one or none, the
        // button-ups may not arrive here, so no button counts as held any longer. A second button
        // press that captures for this window again must not clear the first.
        if(static_cast<Handle>(lParam) != m_window)
            m_mouseButtonStates.fill(false);
        return 0;
    default: return m_native->defWindowProc(window, message, wParam, lParam);
    }
}

LResult WIN32Window::handleSize(WParam kind, LParam lParam)
{
    // Set for maximizing and restoring, so that the resize callback runs even when the size is the
    // same as before, as after coming back from minimized.
    bool forced = false;
    switch(static_cast<int>(kind)) {
    case SIZE_MINIMIZED: m_visible = false; break;
    case SIZE_MAXIMIZED:
    case SIZE_RESTORED:
        if(!m_fullscreen)
            m_maximized = kind == SIZE_MAXIMIZED;
        m_visible = true;
        forced = true;
        break;
    default:
        if(!m_visible)
            return 0;
        break;
    }

    // Done before the resize callback, so that the callback runs with the window's GL context
    // current.
    if(m_deviceContext)
        makeGLContextCurrent();
    // Nothing is resized while minimized.
    if(!m_visible)
        return 0;

    const uint64 packed = static_cast<uint64>(lParam);
    // A client area of 0 by 0 is taken as 32 by 32, and a width of 10000 as 7680.
    const Size size(std::clamp<int>(loWord(packed), kSmallestClientSize.width(), kLargestClientSize.width()),
                    std::clamp<int>(hiWord(packed), kSmallestClientSize.height(), kLargestClientSize.height()));
    if(forced || size != m_size) {
        m_size = size;
        if(m_onResize)
            m_onResize(m_size);
    }
    return 0;
}

LResult WIN32Window::handleActivate(WParam wParam)
{
    // Only the low word tells the activation; the high word says whether the window is minimized.
    m_focused = loWord(wParam) != WA_INACTIVE;
    releaseKeys();
    if(!m_focused)
        releaseMouseCapture();
    else if(m_native->getForegroundWindow() == m_window)
        refreshCursor();
    // Told last, when the focus flag, keys and capture are already settled.
    if(m_onFocusChange)
        m_onFocusChange(m_focused);
    return 0;
}

LResult WIN32Window::handleSetCursor(Handle window, uint32 message, WParam wParam, LParam lParam)
{
    // Over the frame the default procedure picks the cursor, such as the sizing arrows.
    if(loWord(static_cast<uint64>(lParam)) != HTCLIENT)
        return m_native->defWindowProc(window, message, wParam, lParam);
    // Returning 1 ends the processing, so that the class cursor does not replace this one.
    m_native->setCursor(shownCursor());
    return 1;
}

LResult WIN32Window::handleGetMinMaxInfo(LParam lParam)
{
    // lParam points to the sender's structure, which is filled in place.
    auto* info = reinterpret_cast<MinMaxInfo*>(lParam);
    if(!info)
        return 0;
    // The system limits the outer size, so the minimum client size is widened by the frame first.
    const Rect frame = adjustWindowRect(Rect(Point(0, 0), m_minimumSize));
    info->minTrackSize = Point(frame.width(), frame.height());
    return 0;
}

LResult WIN32Window::handleKey(uint32 message, WParam wParam, LParam lParam)
{
    // Keypad digits with Num Lock on give no key event; their characters arrive as WM_CHAR.
    const int virtualKey = static_cast<int>(wParam);
    Fw::Key key = Fw::KeyUnknown;
    if(!((virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9) || virtualKey == VK_SEPARATOR))
        key = translateVirtualKey(wParam, lParam);

    // The previous-down flag marks a repeat of a key being held. WM_SYSKEYDOWN has been turned
    // into WM_KEYDOWN by now, and WM_SYSKEYUP falls to the other branch. An unknown key is passed
    // on as well.
    if(message == WM_KEYDOWN)
        handleKeyDown(key, (lParam & KF_PREVIOUS_DOWN) != 0);
    else
        handleKeyUp(key);
    return 0;
}

LResult WIN32Window::handleMouseMove(LParam lParam)
{
    m_inputEvent.reset(Fw::MouseMove);
    // Coordinates arrive as unsigned 16-bit words: a pointer dragged off the left or top edge
    // wraps above 32766 and reads 0; off the right or bottom it stops at the client size.
    const auto place = [](int value, int limit) { return value > 32766 ? 0 : std::min(value, limit); };
    const uint64 packed = static_cast<uint64>(lParam);
    // In a client area 800 wide, 65531 (-5) reads 0 and 900 reads 800.
    const Point pos(place(loWord(packed), m_size.width()), place(hiWord(packed), m_size.height()));
    // Must come before the old position is overwritten. Both positions are limited ones, so moving
    // further outside the window counts as no movement.
    m_inputEvent.mouseMoved = pos - m_inputEvent.mousePos;
    m_inputEvent.mousePos = pos;
    fireInputEvent();
    return 0;
}

LResult WIN32Window::handleMouseButton(Fw::MouseButton button, bool pressed)
{
    if(pressed) {
        // With the capture, the release arrives even when the pointer has left the window by then.
        m_native->setCapture(m_window);
        m_inputEvent.reset(Fw::MousePress);
        m_mouseButtonStates[button] = true;
    } else {
        // The capture is kept until the last button is up: with left and right held, letting go of
        // left leaves it in place for right. The scan relies on the button values running without
        // a gap from left to middle, which also index the states.
        m_mouseButtonStates[button] = false;
        bool otherHeld = false;
        for(int other = Fw::MouseLeftButton; other <= Fw::MouseMidButton; ++other)
            otherHeld |= other != button && m_mouseButtonStates[other];
        if(!otherHeld && m_native->getCapture() == m_window)
            m_native->releaseCapture();
        m_inputEvent.reset(Fw::MouseRelease);
    }
    m_inputEvent.mouseButton = button;
    fireInputEvent();
    return 0;
}

LResult WIN32Window::handleMouseWheel(WParam wParam)
{
    m_inputEvent.reset(Fw::MouseWheel);
    m_inputEvent.mouseButton = Fw::MouseMidButton;
    // The word is signed: 120 is up, 65416 is -120 and down. The amount is dropped, so each
    // message gives one step.
    const auto delta = static_cast<int16>(hiWord(wParam));
    m_inputEvent.wheelDirection = delta > 0 ? Fw::MouseWheelUp : Fw::MouseWheelDown;
    fireInputEvent();
    return 0;
}
