/*
 * Draws and measures text with the X server's core fonts. A font is found by trying name patterns
 * from the wanted face down to a last resort, and the loaded one is kept until the object goes.
 * Measuring and drawing turn UTF-8 into 16-bit characters through the same function, so a measured
 * width belongs to the characters really drawn. Drawing sets colour, font and clip on the
 * surface's shared graphics context and takes back only the clip.
 */
#include <launcher/x11/x11corefont.h>

#include <vector>

namespace launcher::x11 {
namespace {

// UTF-8 to the 16-bit characters of XDrawString16; malformed bytes and characters beyond the
// basic plane become "?".
std::vector<XChar2b> wide(const std::string& text)
{
    std::vector<XChar2b> out;
    for(size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        unsigned code = '?';
        // The leading bits of the first byte give the length: 0xC3 >> 5 is 6, so two bytes. A
        // stray continuation byte ends up with 1 and becomes "?".
        size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        if(length > 1 && i + length <= text.size()) {
            // For the bytes C3 A9 the mask is 0x7F >> 2 = 0x1F, which leaves 3; then 3 << 6 | 0x29
            // gives 0xE9.
            code = c & (0x7F >> length);
            for(size_t k = 1; k < length; ++k)
                code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
            if(code > 0xFFFF)
                code = '?';
        } else if(length == 1) {
            code = c < 0x80 ? c : '?';
        }
        // A sequence cut off by the end of the text gives "?" and advances by one byte only, so
        // its remaining bytes are looked at one by one.
        i += length > 1 && i + length <= text.size() ? length : 1;
        out.push_back(XChar2b{static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code & 0xFF)});
    }
    return out;
}

// Core font names to try for a face, nearest first.
std::vector<std::string> candidates(const std::string& face, int height, int weight)
{
    // Outline serif fonts scale cleanly to the title sizes; bitmap families come next.
    const bool serif = face == "Georgia";
    const std::string bold = weight >= 600 ? "bold" : "medium";
    const std::string size = std::to_string(height);
    std::vector<std::string> names;
    for(const char* family :
        serif ? std::vector<const char*>{"charter", "times"} : std::vector<const char*>{"helvetica"})
        for(const char* encoding : {"iso10646-1", "iso8859-1"})
            names.push_back(std::string("-*-") + family + "-" + bold + "-r-normal--" + size + "-*-*-*-*-*-" + encoding);
    names.push_back("-*-*-" + bold + "-r-normal--" + size + "-*-*-*-*-*-iso10646-1");
    names.push_back("fixed");
    return names;
}

} // namespace

std::unique_ptr<X11CoreFont> X11CoreFont::open(Display* display, const std::string& face, int height, int weight)
{
    for(const std::string& name : candidates(face, height, weight))
        if(XFontStruct* font = XLoadQueryFont(display, name.c_str()))
            return std::unique_ptr<X11CoreFont>(new X11CoreFont(display, font));
    return nullptr;
}

X11CoreFont::~X11CoreFont()
{
    XFreeFont(m_display, m_font);
}

int X11CoreFont::width(const std::string& text) const
{
    std::vector<XChar2b> chars = wide(text);
    return XTextWidth16(m_font, chars.data(), static_cast<int>(chars.size()));
}

void X11CoreFont::draw(X11Surface& surface, int x, int y, const std::string& text, Color color, const Rect& clip) const
{
    std::vector<XChar2b> chars = wide(text);
    XSetForeground(m_display, surface.gc(), surface.pixel(color));
    XSetFont(m_display, surface.gc(), m_font->fid);
    XRectangle box{static_cast<short>(clip.L), static_cast<short>(clip.T), static_cast<unsigned short>(clip.width()),
                   static_cast<unsigned short>(clip.height())};
    XSetClipRectangles(m_display, surface.gc(), 0, 0, &box, 1, Unsorted);
    XDrawString16(m_display, surface.drawable(), surface.gc(), x, y, chars.data(), static_cast<int>(chars.size()));
    // The context outlives this call; a clip left on it would also cut later drawing and the copy
    // of the back buffer to the window.
    XSetClipMask(m_display, surface.gc(), 0L);
}

} // namespace launcher::x11
