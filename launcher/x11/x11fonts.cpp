/*
 * Opens fonts, through Xft first and as a core font second, and owns each under the handle by
 * which it is found or removed.
 */
#include <launcher/x11/x11corefont.h>
#include <launcher/x11/x11fonts.h>
#include <launcher/x11/x11xftfont.h>

namespace launcher::x11 {

FontHandle X11Fonts::create(const std::string& face, int height, int weight)
{
    std::unique_ptr<X11Font> font = X11XftFont::open(m_display, face, height, weight);
    if(!font)
        font = X11CoreFont::open(m_display, face, height, weight);
    if(!font)
        return 0;
    // Counting up before storing makes the first handle 1, which leaves 0 for failure.
    m_fonts[++m_last] = std::move(font);
    return m_last;
}

void X11Fonts::remove(FontHandle font)
{
    m_fonts.erase(font);
}

const X11Font* X11Fonts::find(FontHandle font) const
{
    auto found = m_fonts.find(font);
    return found == m_fonts.end() ? nullptr : found->second.get();
}

} // namespace launcher::x11
