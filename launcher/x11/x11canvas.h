#pragma once

#include <launcher/x11/xlib.h>

#include <map>
#include <string>

namespace launcher::x11 {

// Fonts of the X server by the launcher's face, height and weight; the nearest core font,
// else "fixed".
class X11Fonts
{
public:
    explicit X11Fonts(Display* display) : m_display(display) {}
    ~X11Fonts();
    X11Fonts(const X11Fonts&) = delete;
    X11Fonts& operator=(const X11Fonts&) = delete;

    FontHandle create(const std::string& face, int height, int weight);
    void remove(FontHandle font);
    // None for an unknown handle.
    XFontStruct* find(FontHandle font) const;

private:
    Display* m_display;
    std::map<FontHandle, XFontStruct*> m_fonts;
    FontHandle m_last = 0;
};

// The backdrop as a pixmap of the server, made again only when the picture changes.
struct BackdropCache
{
    Pixmap pixmap = 0;
    const void* source = nullptr;
    int width = 0;
    int height = 0;
};

// Draws into a drawable (the back buffer of one paint).
class X11Canvas final : public Canvas
{
public:
    X11Canvas(Display* display, Drawable drawable, GC gc, Visual* visual, int depth, const X11Fonts& fonts,
              BackdropCache& backdrop);

    void picture(const Picture& backdrop) override;
    void fill(const Rect& rect, Color color) override;
    void outline(const Rect& rect, Color color) override;
    void text(const Rect& rect, const std::string& text, Color color, FontHandle font, TextAlign align,
              TextLines lines) override;

private:
    unsigned long pixel(Color color) const;
    void line(const Rect& rect, int top, const std::string& text, XFontStruct* font, TextAlign align);
    void upload(const Picture& backdrop);

    Display* m_display;
    Drawable m_drawable;
    GC m_gc;
    Visual* m_visual;
    int m_depth;
    const X11Fonts& m_fonts;
    BackdropCache& m_backdrop;
};

} // namespace launcher::x11
