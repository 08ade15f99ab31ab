#pragma once

#include <launcher/x11/x11font.h>

#include <map>
#include <memory>
#include <string>

namespace launcher::x11 {

// The window's fonts by handle: Xft's closest face to the face name, height and weight, or a
// core font where Xft has none.
class X11Fonts
{
public:
    explicit X11Fonts(Display* display) : m_display(display) {}

    // 0 when no font at all could be opened.
    FontHandle create(const std::string& face, int height, int weight);
    void remove(FontHandle font);
    // None for an unknown handle.
    const X11Font* find(FontHandle font) const;

private:
    Display* m_display;
    std::map<FontHandle, std::unique_ptr<X11Font>> m_fonts;
    FontHandle m_last = 0;
};

} // namespace launcher::x11
