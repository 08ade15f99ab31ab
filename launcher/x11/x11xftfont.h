#pragma once

#include <launcher/x11/x11font.h>

#include <memory>

namespace launcher::x11 {

// A face that fontconfig chooses for the window's face name, pixel height and weight: the
// closest installed one, drawn anti-aliased.
class X11XftFont final : public X11Font
{
public:
    // None when fontconfig offers no face at all.
    static std::unique_ptr<X11XftFont> open(Display* display, const std::string& face, int height, int weight);
    ~X11XftFont() override;
    X11XftFont(const X11XftFont&) = delete;
    X11XftFont& operator=(const X11XftFont&) = delete;

    int ascent() const override { return m_font->ascent; }
    int descent() const override { return m_font->descent; }
    int width(const std::string& text) const override;
    void draw(X11Surface& surface, int x, int y, const std::string& text, Color color, const Rect& clip) const override;

private:
    X11XftFont(Display* display, XftFont* font) : m_display(display), m_font(font) {}

    Display* m_display;
    XftFont* m_font;
};

} // namespace launcher::x11
