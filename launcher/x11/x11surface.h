#pragma once

#include <launcher/x11/xlib.h>

namespace launcher::x11 {

// Where one paint draws: its back buffer and what drawing into it needs.
class X11Surface
{
public:
    X11Surface(Display* display, Drawable drawable, GC gc, Visual* visual);
    ~X11Surface();
    X11Surface(const X11Surface&) = delete;
    X11Surface& operator=(const X11Surface&) = delete;

    Display* display() const { return m_display; }
    Drawable drawable() const { return m_drawable; }
    GC gc() const { return m_gc; }
    Visual* visual() const { return m_visual; }
    Colormap colormap() const { return m_colormap; }
    // The pixel value of a colour in the true-colour visual.
    unsigned long pixel(Color color) const;
    // The anti-aliased text target, made on first use; none when it cannot be made.
    XftDraw* xftDraw();

private:
    Display* m_display;
    Drawable m_drawable;
    GC m_gc;
    Visual* m_visual;
    Colormap m_colormap;
    XftDraw* m_xft = nullptr;
};

} // namespace launcher::x11
