#pragma once

#include <tests/support/stubwindow.h>

// The window the arena reads, with its size, mouse, buttons and focus set by the test as its
// message handling would.
class ArenaTestWindow : public StubWindow
{
public:
    ArenaTestWindow()
    {
        m_size = Size(1920, 1080);
        m_focused = true;
    }
    void setSize(const Size& size) { m_size = size; }
    void setMouse(const Point& pos) { m_inputEvent.mousePos = pos; }
    void setButton(Fw::MouseButton button, bool down) { m_mouseButtonStates[button] = down; }
    void setFocused(bool focused) { m_focused = focused; }
    void setKey(int key, bool down) { m_keysState[static_cast<Fw::Key>(key)] = down; }
};
