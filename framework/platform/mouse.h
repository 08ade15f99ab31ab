#pragma once

#include <deque>
#include <map>
#include <string>

#include <framework/platform/inputevent.h>
#include <framework/stdext/point.h>

class PlatformWindow;

// The client's named mouse cursors and the stack of cursors pushed by whoever wants the pointer
// to look different for a while; the last pushed one is shown. Cursor ids come from the window.
class Mouse
{
public:
    void init() {}
    // Forgets the names; the window destroys the cursors themselves.
    void terminate() { m_cursors.clear(); }

    void loadCursors(std::string file);
    void addCursor(const std::string& name, const std::string& file, const Point& hotSpot);
    bool pushCursor(const std::string& name);
    void popCursor(const std::string& name);
    bool isCursorChanged() const { return !m_cursorStack.empty(); }
    bool isPressed(Fw::MouseButton button);

    // The window that makes and shows the cursors: g_window unless a test sets another.
    void setWindow(PlatformWindow* window) { m_window = window; }

private:
    PlatformWindow& window();

    std::map<std::string, int> m_cursors;
    std::deque<int> m_cursorStack;
    PlatformWindow* m_window = nullptr;
};

extern Mouse g_mouse;
