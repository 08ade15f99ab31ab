#pragma once

#include <launcher/x11/x11fonts.h>
#include <launcher/x11/x11surface.h>

namespace launcher::x11 {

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
    void line(const Rect& rect, int top, const std::string& text, const X11Font& font, Color color, TextAlign align);
    void upload(const Picture& backdrop);

    X11Surface m_surface;
    int m_depth;
    const X11Fonts& m_fonts;
    BackdropCache& m_backdrop;
};

} // namespace launcher::x11
