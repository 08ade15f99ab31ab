#pragma once

#include <launcher/x11/x11surface.h>

#include <string>

namespace launcher::x11 {

// One opened font of the window: an anti-aliased face through Xft, or a core font of the server
// where Xft has none. Texts are UTF-8.
class X11Font
{
public:
    virtual ~X11Font() = default;
    virtual int ascent() const = 0;
    virtual int descent() const = 0;
    // The advance of a single line.
    virtual int width(const std::string& text) const = 0;
    // One line with its baseline at y, clipped to clip.
    virtual void draw(X11Surface& surface, int x, int y, const std::string& text, Color color,
                      const Rect& clip) const = 0;
};

} // namespace launcher::x11
