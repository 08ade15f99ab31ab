/*
 * Declares the X11 form of WindowBackend. Its state falls into the connection with what hangs on
 * it, the buttons by id, and the press, focus and drag state that the event handlers change. The X
 * resources are raw handles released by the destructor, so a copy would release them twice. No
 * lock guards the members: apart from post(), calls that use them belong on the thread of the
 * loop.
 */
#pragma once

#include <launcher/x11/x11canvas.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace launcher::x11 {

// The launcher window on X11: a borderless top-level window and six child windows as its
// owner-drawn buttons, each painted through a back buffer. Posts wake the loop through a pipe,
// so any thread may post without touching Xlib.
class X11WindowBackend final : public WindowBackend
{
public:
    X11WindowBackend();
    ~X11WindowBackend() override;
    X11WindowBackend(const X11WindowBackend&) = delete;
    X11WindowBackend& operator=(const X11WindowBackend&) = delete;

    launcher::Status createWindow(const std::string& title, int width, int height, WindowEvents& events) override;
    launcher::Status createButton(int id, const std::string& text) override;
    int windowDpi() override;
    Rect workArea() override;
    void setWindowPos(const Rect& rect) override;
    void moveButton(int id, const Rect& rect) override;
    void setText(int id, const std::string& text) override;
    void enable(int id, bool enabled) override;
    void hide(int id) override;
    void show() override;
    void invalidate(int id) override;
    FontHandle createFont(const std::string& face, int height, int weight) override;
    void deleteFont(FontHandle font) override;
    void minimize() override;
    void destroy() override;
    void openURL(const std::string& address) override;
    void messageBox(const std::string& text) override;
    void post() override;
    void run() override;

private:
    struct Button
    {
        Window window = 0;
        std::string text;
        bool enabled = true;
        bool hidden = false;
        int width = 1;
        int height = 1;
    };

    Rect desktopWorkArea();
    std::optional<Rect> nearestMonitor();
    void handle(XEvent& event);
    void pointerPressed(const XButtonEvent& event);
    void pointerReleased(const XButtonEvent& event);
    void keyPressed(XKeyEvent& event);
    void moveFocus(int step);
    void paintDirty();
    void paintWindow(Window window, int width, int height, int id);
    Button* buttonOf(Window window, int* id = nullptr);

    Display* m_display = nullptr;
    int m_screen = 0;
    Visual* m_visual = nullptr;
    int m_depth = 0;
    Window m_window = 0;
    GC m_gc = nullptr;
    Atom m_deleteWindow = 0;
    // Not owned; it must live for as long as run() may call it.
    WindowEvents* m_events = nullptr;
    std::unique_ptr<X11Fonts> m_fonts;
    // Lent to the canvas of each paint and freed by the destructor, so the pixmap outlives the
    // single paint.
    BackdropCache m_backdrop;
    std::map<int, Button> m_buttons;
    // Creation order, the order of keyboard focus.
    std::vector<int> m_order;
    // Being listed is what counts; the value is not read. The main window is listed under
    // mainWindow.
    std::map<int, bool> m_dirty;
    Rect m_rect;
    // Id of the button held down, 0 for none, so 0 cannot serve as a button id. m_focused follows
    // the same rule.
    int m_pressed = 0;
    bool m_pressedInside = false;
    int m_focused = 0;
    bool m_dragging = false;
    int m_dragX = 0;
    int m_dragY = 0;
    // True from the creation of the window to its destruction; run() loops on it.
    bool m_alive = false;
    // Read end, then write end; -1 means not opened.
    int m_wake[2] = {-1, -1};
};

} // namespace launcher::x11
