/*
 * Keeps the keyboard and mouse-button state of the window and turns key changes into input events.
 * A key going down is recorded and reported as KeyDown and then KeyPress, repeatHeldKeys adds
 * further KeyPress events while it stays down, and handleKeyUp or releaseKeys ends it. These steps
 * share the key maps and one event record, which is reset before each key event is filled in.
 * Cursor pictures are loaded and checked here before the implementation makes the cursor.
 */
#include <framework/platform/platformwindow.h>

#include <framework/core/clock.h>
#include <framework/core/logger.h>
#include <framework/stdext/exception.h>

PlatformWindow::PlatformWindow()
{
    m_keyPressTimer.restart();
}

bool PlatformWindow::isMouseButtonPressed(Fw::MouseButton button) const
{
    // The button indexes the state array directly, so values outside the range are answered before
    // the access.
    if(button < Fw::MouseNoButton || button > Fw::MouseMidButton)
        return false;
    return m_mouseButtonStates[button];
}

void PlatformWindow::fireInputEvent()
{
    if(m_onInputEvent)
        m_onInputEvent(m_inputEvent);
}

void PlatformWindow::handleKeyDown(Fw::Key key, bool isAutoRepeat)
{
    if(key == Fw::KeyUnknown)
        return;
    // The system's own repeated key-downs are swallowed: the engine repeats keys itself.
    if(m_keysState[key])
        return;

    m_keysState[key] = true;
    // Only a real press takes a new serial. A repeated key-down can get this far after
    // releaseKeys, when the key is still held; it then counts as pressed but keeps its serial of
    // 0.
    if(!isAutoRepeat)
        m_keyPressSerials[key] = ++m_pressSerialCounter;
    m_lastKeysPress[key] = -1;

    m_inputEvent.reset(Fw::KeyDown);
    m_inputEvent.keyCode = key;
    if(!m_onInputEvent)
        return;
    fireInputEvent();

    m_inputEvent.reset(Fw::KeyPress);
    m_inputEvent.keyCode = key;
    // The time is taken after the KeyDown callback has returned, so the first repeat is measured
    // from the KeyPress.
    const stdext::ticks_t now = g_clock.millis();
    m_lastKeysPress[key] = now;
    m_firstKeysPress[key] = now;
    fireInputEvent();
}

void PlatformWindow::handleKeyUp(Fw::Key key)
{
    if(key == Fw::KeyUnknown)
        return;

    // Keypad digits are only keypad digits while Num Lock is off; they go up before it does.
    if(key == Fw::KeyNumLock) {
        for(int keypad = Fw::KeyNumpad0; keypad <= Fw::KeyNumpad9; ++keypad) {
            // find is used instead of [] so that keypad keys never seen are not added to the map.
            const auto it = m_keysState.find(static_cast<Fw::Key>(keypad));
            if(it != m_keysState.end() && it->second)
                handleKeyUp(static_cast<Fw::Key>(keypad));
        }
    }

    if(!m_keysState[key])
        return;
    // Cleared before the event is fired, so a callback that asks isKeyPressed already sees the key
    // as released.
    m_keysState[key] = false;

    if(m_onInputEvent) {
        m_inputEvent.reset(Fw::KeyUp);
        m_inputEvent.keyCode = key;
        fireInputEvent();
    }
}

void PlatformWindow::releaseKeys()
{
    // handleKeyUp may release other keys of the map (keypad keys with Num Lock), so the walk
    // re-reads every state as it goes.
    for(auto& [key, pressed] : m_keysState) {
        if(!pressed)
            continue;
        // Zeroed before the release, so the KeyUp callback reads a serial of 0.
        m_keyPressSerials[key] = 0;
        handleKeyUp(key);
    }

    m_inputEvent.keyboardModifiers = Fw::KeyboardNoModifier;
    // Mouse buttons are only marked as released; no event is fired for them.
    m_mouseButtonStates.fill(false);
}

void PlatformWindow::repeatHeldKeys()
{
    if(m_keyPressTimer.elapsedMillis() < kKeyRepeatScanInterval)
        return;
    m_keyPressTimer.restart();

    const stdext::ticks_t now = g_clock.millis();
    for(auto& [key, pressed] : m_keysState) {
        if(!pressed)
            continue;
        stdext::ticks_t& last = m_lastKeysPress[key];
        // A late scan is not made up for: 100 ms after the last KeyPress a key gets one event, not
        // three.
        if(now - last < kKeyRepeatInterval)
            continue;
        if(m_onInputEvent) {
            m_inputEvent.reset(Fw::KeyPress);
            m_inputEvent.keyCode = key;
            // The time held since the first KeyPress: pressed at 1000 and scanned at 1040 gives
            // 40.
            m_inputEvent.autoRepeatTicks = static_cast<int32>(now - m_firstKeysPress[key]);
            fireInputEvent();
        }
        last = now;
    }
}

void PlatformWindow::rememberUnmaximizedGeometry()
{
    // While maximized or fullscreen the last ordinary geometry is kept, so both flags must be
    // current before this is called.
    if(m_maximized || m_fullscreen)
        return;
    m_unmaximizedSize = m_size;
    m_unmaximizedPos = m_position;
}

std::optional<WindowImage> PlatformWindow::loadImage(const std::string& file)
{
    if(!m_imageLoader)
        return std::nullopt;
    // Only the engine's own exception becomes an empty result; others pass through to the caller.
    try {
        return m_imageLoader(file);
    } catch(const stdext::exception&) {
        return std::nullopt;
    }
}

int PlatformWindow::loadMouseCursor(const std::string& file, const Point& hotSpot)
{
    const std::optional<WindowImage> image = loadImage(file);
    if(!image) {
        g_logger.logWithCaller(Fw::LogError, "unable to load cursor image file " + file,
                               "int PlatformWindow::loadMouseCursor(const std::string&, const Point&)");
        return -1;
    }
    if(image->bpp != 4) {
        g_logger.error("the cursor image must have 4 channels");
        return -1;
    }
    if(image->size != Size(32, 32)) {
        g_logger.error("the cursor image must have 32x32 dimension");
        return -1;
    }
    // The implementation receives only 32 x 32 pictures with 4 channels, and its result is
    // returned unchanged.
    return createCursorFromImage(*image, hotSpot);
}
