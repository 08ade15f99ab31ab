#pragma once

#include <string>
#include <vector>

#include <X11/Xlib.h>

// A small modal dialog of our own on the display, over a connection of its own: the text, the
// caption as its title and an OK button. Enter, Escape, the button or the window manager's
// close dismiss it. It needs Xlib alone, so that the client and the launcher both show it; X
// errors outside its own requests go to the handler the program has installed.
class X11MessageDialog
{
public:
    X11MessageDialog(const std::string& utf8Caption, const std::string& utf8Text);
    ~X11MessageDialog();
    X11MessageDialog(const X11MessageDialog&) = delete;
    X11MessageDialog& operator=(const X11MessageDialog&) = delete;

    // Shows the dialog above the owner window (none: 0) and returns once it is dismissed;
    // false at once when no display can be opened.
    bool run(Window owner);

private:
    bool open();
    void layout();
    void createWindow(Window owner);
    void draw();
    // True when the event dismisses the dialog.
    bool handle(const XEvent& event);
    bool inButton(int x, int y) const;

    std::string m_caption;
    std::string m_text;
    std::vector<std::string> m_lines; // Latin-1, as the font draws them

    Display* m_display = nullptr;
    XFontStruct* m_font = nullptr;
    GC m_gc = nullptr;
    Window m_window = 0;
    Atom m_deleteWindow = 0;
    int m_width = 0;
    int m_height = 0;
    XRectangle m_button{};
    bool m_buttonHeld = false;
};
