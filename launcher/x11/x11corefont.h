#pragma once

#include <launcher/x11/x11font.h>

#include <memory>

namespace launcher::x11 {

// A bitmap font of the X server, for a system without Xft's faces: the nearest core font to
// the face, height and weight, else "fixed". Characters beyond the basic plane draw as "?".
class X11CoreFont final : public X11Font
{
public:
    // None when the server has not even "fixed".
    static std::unique_ptr<X11CoreFont> open(Display* display, const std::string& face, int height, int weight);
    ~X11CoreFont() override;
    X11CoreFont(const X11CoreFont&) = delete;
    X11CoreFont& operator=(const X11CoreFont&) = delete;

    int ascent() const override { return m_font->ascent; }
    int descent() const override { return m_font->descent; }
    int width(const std::string& text) const override;
    void draw(X11Surface& surface, int x, int y, const std::string& text, Color color, const Rect& clip) const override;

private:
    X11CoreFont(Display* display, XFontStruct* font) : m_display(display), m_font(font) {}

    Display* m_display;
    XFontStruct* m_font;
};

} // namespace launcher::x11
