// X11NativeServices: X events turned into the window's messages, key state and pointer capture.
#include <framework/platform/x11/x11keymap.h>
#include <framework/platform/x11/x11nativeservices.h>

#include <X11/XKBlib.h>
#include <X11/keysym.h>

using namespace native;

namespace {

// Maps a left or right modifier to its common code, such as VK_RMENU to VK_MENU. The 0 for other
// keys is used by translateKey as "not a sided modifier".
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

void X11NativeServices::findModifierMasks()
{
    // Cleared first, so that a missing mapping or an unassigned Num Lock leaves no stale mask
    // behind.
    m_numLockMask = 0;
    const KeyCode numLock = XKeysymToKeycode(m_display, XK_Num_Lock);
    XModifierKeymap* map = XGetModifierMapping(m_display);
    if(!map)
        return;
    // The map is one flat array with max_keypermod slots for each of the eight modifiers. With 4
    // slots, modifier 4 owns entries 16 to 19, and a match there gives the mask 1 << 4 = 16.
    for(int modifier = 0; modifier < 8; ++modifier) {
        for(int k = 0; k < map->max_keypermod; ++k) {
            // Unused slots hold 0, which is also the keycode returned for an absent Num Lock key;
            // without the first test the two would match.
            if(numLock && map->modifiermap[modifier * map->max_keypermod + k] == numLock)
                m_numLockMask = 1u << modifier;
        }
    }
    XFreeModifiermap(map);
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
        // XPending counts events without waiting, and a nonzero count guarantees that XNextEvent
        // below does not block the caller.
        if(!m_display || !m_window || XPending(m_display) == 0)
            return false;
        XEvent event;
        XNextEvent(m_display, &event);
        // An event may produce no message, for example a wheel button's release, so the loop goes
        // on until something is queued or the server has nothing more.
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

// Runs for each key, button and motion event, so a lock toggled while another window had the focus
// is picked up with the next input.
void X11NativeServices::noteModifierState(unsigned int state)
{
    m_numLockOn = m_numLockMask && (state & m_numLockMask);
    m_capsLockOn = (state & LockMask) != 0;
}

void X11NativeServices::translate(XEvent& event)
{
    // The clipboard looks at each event first, before the window filter, and what it claims goes
    // no further.
    if(m_clipboard.handleEvent(event))
        return;
    // MappingNotify concerns the keyboard rather than a window, so it must pass the filter.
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
    case EnterNotify: post(WM_SETCURSOR, m_window, makeLParam(HTCLIENT, static_cast<int>(WM_MOUSEMOVE))); break;
    case FocusIn:
        // Grabs and moves of the focus between the window and its children also raise focus events
        // though the window's activation is unchanged. The m_focused test drops repeats, so
        // activation and deactivation messages alternate.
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
        // Keys released after this point are reported to another window. Without clearing, they
        // would read as held when the focus returns.
        m_heldVirtualKeys.clear();
        m_heldKeycodes.clear();
        post(WM_ACTIVATE, WA_INACTIVE, 0);
        post(WM_KILLFOCUS, 0, 0);
        break;
    case ConfigureNotify: translateConfigure(); break;
    case MapNotify:
        // Forgetting the last rectangle makes a window that returns at its old size post WM_SIZE
        // again, which the SIZE_MINIMIZED sent on unmapping calls for.
        m_reportedRect = {};
        translateConfigure();
        break;
    case UnmapNotify: post(WM_SIZE, SIZE_MINIMIZED, 0); break;
    case ClientMessage:
        if(event.xclient.message_type == m_wmProtocols &&
           static_cast<Atom>(event.xclient.data.l[0]) == m_wmDeleteWindow)
            post(WM_CLOSE, 0, 0);
        break;
    case MappingNotify:
        // Xlib caches the keyboard mapping, so the refresh has to precede findModifierMasks, which
        // looks up the Num Lock keycode through it.
        if(event.xmapping.request != MappingPointer)
            XRefreshKeyboardMapping(&event.xmapping);
        findModifierMasks();
        break;
    default: break;
    }
}

// Takes the rectangle from currentRect rather than from the event and posts only the differences:
// going from (10, 10) to (30, 10) at the same size gives WM_MOVE alone, and an unchanged rectangle
// gives nothing.
void X11NativeServices::translateConfigure()
{
    const NativeRect rect = currentRect();
    if(rect.left != m_reportedRect.left || rect.top != m_reportedRect.top)
        post(WM_MOVE, 0, makeLParam(rect.left, rect.top));
    if(rect.width() != m_reportedRect.width() || rect.height() != m_reportedRect.height())
        post(WM_SIZE, m_state == State::Maximized ? SIZE_MAXIMIZED : SIZE_RESTORED,
             makeLParam(rect.width(), rect.height()));
    m_reportedRect = rect;
}

void X11NativeServices::translateKey(XKeyEvent& event, bool pressed)
{
    noteModifierState(event.state);
    // Both the unshifted and the shifted symbol are needed because keypad keys carry a digit and a
    // navigation key, and Num Lock decides between them.
    const KeySym level0 = XLookupKeysym(&event, 0);
    const KeySym level1 = XLookupKeysym(&event, 1);
    const X11VirtualKey key = translateKeysym(level0, level1, m_numLockOn);

    // The event's state is the state before the event: a lock key toggles with its press.
    if(pressed && level0 == XK_Num_Lock)
        m_numLockOn = !m_numLockOn;
    if(pressed && level0 == XK_Caps_Lock)
        m_capsLockOn = !m_capsLockOn;

    // Must be read before the set changes: a second press of a keycode with no release in between
    // is a repeat and gets KF_PREVIOUS_DOWN.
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
            // The sided key is already erased here. With both Shift keys down, releasing the left
            // one finds VK_RSHIFT still held and keeps VK_SHIFT; releasing the right one then
            // removes it.
            const bool otherHeld =
                (generic == VK_CONTROL &&
                 (m_heldVirtualKeys.count(VK_LCONTROL) || m_heldVirtualKeys.count(VK_RCONTROL))) ||
                (generic == VK_SHIFT && (m_heldVirtualKeys.count(VK_LSHIFT) || m_heldVirtualKeys.count(VK_RSHIFT))) ||
                (generic == VK_MENU && (m_heldVirtualKeys.count(VK_LMENU) || m_heldVirtualKeys.count(VK_RMENU)));
            if(!otherHeld)
                m_heldVirtualKeys.erase(generic);
        }
    }

    // Taken after the sets are updated, so the press of Alt counts as held and its release does
    // not.
    const bool altHeld = m_heldVirtualKeys.count(VK_MENU) != 0;
    const bool ctrlHeld = m_heldVirtualKeys.count(VK_CONTROL) != 0;
    if(key.virtualKey) {
        // The low bits hold a repeat count of 1 and bits 16 to 23 the scan code, which is the X
        // keycode less 8: keycode 38 gives 30, hence 0x1E0001 before the flags.
        LParam lParam = 1 | (static_cast<LParam>((event.keycode - 8) & 0xFF) << 16);
        if(key.extended)
            lParam |= KF_EXTENDED;
        if(altHeld)
            lParam |= LParam(1) << 29;
        if(wasDown || !pressed)
            lParam |= KF_PREVIOUS_DOWN;
        if(!pressed)
            lParam |= KF_RELEASED;
        // Alt's own release no longer finds Alt held, so the second test is what keeps it a
        // WM_SYSKEYUP.
        const bool system = altHeld || generic == VK_MENU;
        const uint32 message = pressed ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
        // Sided modifiers are sent under their generic code; which side is down can still be asked
        // through getKeyState.
        post(message, static_cast<WParam>(generic ? generic : key.virtualKey), lParam);
    }

    // The character of the key, as the system's message translation makes it: Latin-1, none for
    // Ctrl or Alt combinations.
    if(pressed && !altHeld && !ctrlHeld) {
        char text[8] = {};
        KeySym keysym = 0;
        const int length = XLookupString(&event, text, sizeof(text), &keysym, nullptr);
        const auto c = static_cast<unsigned char>(text[0]);
        // Enter, Backspace, Tab and Delete also yield one byte, but as control codes or 127, so
        // they produce key messages without a WM_CHAR.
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
            // X reports a wheel step as a press and release of button 4 or 5, so just the press is
            // used. The signed step goes in the upper 16 bits, and the cast to uint16 stops a
            // negative sign from spreading: -120 becomes 0xFF88 and then 0xFF880000.
            const int delta = event.button == Button4 ? WHEEL_DELTA : -WHEEL_DELTA;
            post(WM_MOUSEWHEEL, static_cast<WParam>(static_cast<uint16>(delta)) << 16, position);
        }
        break;
    default: break;
    }
}

// Reflects events translated so far, not the keyboard at this instant. Held and toggled are
// independent bits, so a pressed Caps Lock can carry both.
int16 X11NativeServices::getKeyState(int virtualKey)
{
    int16 state = m_heldVirtualKeys.count(virtualKey) ? KEY_HELD : 0;
    if((virtualKey == VK_NUMLOCK && m_numLockOn) || (virtualKey == VK_CAPITAL && m_capsLockOn))
        state |= KEY_TOGGLED;
    return state;
}

// Returns the previous holder, also when the window is not this one and nothing changes. With
// owner events off, moves and releases outside the window still arrive relative to it, so
// coordinates can be negative or exceed its size.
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
    // The ungrab would otherwise wait in Xlib's output buffer and the pointer would stay grabbed
    // until something else flushed it.
    XFlush(m_display);
    const Handle previous = m_capture;
    // Cleared before the notification, so a procedure that calls getCapture sees none and a nested
    // releaseCapture sends no second message.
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
    // Fails when the pointer is on another screen; clientPos is then left untouched.
    if(!XQueryPointer(m_display, m_window, &root, &child, &rootX, &rootY, &x, &y, &mask))
        return false;
    clientPos = Point(x, y);
    return true;
}
