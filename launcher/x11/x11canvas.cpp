#include <launcher/x11/x11canvas.h>

#include <cstdlib>
#include <cstring>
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
        size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        if(length > 1 && i + length <= text.size()) {
            code = c & (0x7F >> length);
            for(size_t k = 1; k < length; ++k)
                code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
            if(code > 0xFFFF)
                code = '?';
        } else if(length == 1) {
            code = c < 0x80 ? c : '?';
        }
        i += length > 1 && i + length <= text.size() ? length : 1;
        out.push_back(XChar2b{static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code & 0xFF)});
    }
    return out;
}

int textWidth(XFontStruct* font, const std::string& text)
{
    std::vector<XChar2b> chars = wide(text);
    return XTextWidth16(font, chars.data(), static_cast<int>(chars.size()));
}

// The shift that moves an 8-bit channel under a visual's mask.
int shiftOf(unsigned long mask)
{
    int shift = 0;
    while(mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift - 8 + __builtin_popcountl(mask);
}

unsigned long place(uint8_t channel, unsigned long mask)
{
    int shift = shiftOf(mask);
    unsigned long value = shift >= 0 ? static_cast<unsigned long>(channel) << shift : channel >> -shift;
    return value & mask;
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

X11Fonts::~X11Fonts()
{
    for(const auto& [handle, font] : m_fonts)
        XFreeFont(m_display, font);
}

FontHandle X11Fonts::create(const std::string& face, int height, int weight)
{
    for(const std::string& name : candidates(face, height, weight)) {
        if(XFontStruct* font = XLoadQueryFont(m_display, name.c_str())) {
            m_fonts[++m_last] = font;
            return m_last;
        }
    }
    return 0;
}

void X11Fonts::remove(FontHandle handle)
{
    auto found = m_fonts.find(handle);
    if(found == m_fonts.end())
        return;
    XFreeFont(m_display, found->second);
    m_fonts.erase(found);
}

XFontStruct* X11Fonts::find(FontHandle handle) const
{
    auto found = m_fonts.find(handle);
    return found == m_fonts.end() ? nullptr : found->second;
}

X11Canvas::X11Canvas(Display* display, Drawable drawable, GC gc, Visual* visual, int depth, const X11Fonts& fonts,
                     BackdropCache& backdrop)
    : m_display(display), m_drawable(drawable), m_gc(gc), m_visual(visual), m_depth(depth), m_fonts(fonts),
      m_backdrop(backdrop)
{}

unsigned long X11Canvas::pixel(Color color) const
{
    return place(color.red, m_visual->red_mask) | place(color.green, m_visual->green_mask) |
           place(color.blue, m_visual->blue_mask);
}

void X11Canvas::picture(const Picture& backdrop)
{
    if(backdrop.width <= 0 || backdrop.height <= 0)
        return;
    if(m_backdrop.source != backdrop.pixels.data() || m_backdrop.width != backdrop.width ||
       m_backdrop.height != backdrop.height)
        upload(backdrop);
    if(m_backdrop.pixmap)
        XCopyArea(m_display, m_backdrop.pixmap, m_drawable, m_gc, 0, 0, static_cast<unsigned>(backdrop.width),
                  static_cast<unsigned>(backdrop.height), 0, 0);
}

void X11Canvas::upload(const Picture& backdrop)
{
    if(m_backdrop.pixmap)
        XFreePixmap(m_display, m_backdrop.pixmap);
    m_backdrop = BackdropCache{};
    XImage* image = XCreateImage(m_display, m_visual, static_cast<unsigned>(m_depth), ZPixmap, 0, nullptr,
                                 static_cast<unsigned>(backdrop.width), static_cast<unsigned>(backdrop.height), 32, 0);
    if(!image)
        return;
    image->data = static_cast<char*>(std::malloc(static_cast<size_t>(image->bytes_per_line) * backdrop.height));
    if(!image->data) {
        XDestroyImage(image);
        return;
    }
    for(int y = 0; y < backdrop.height; ++y)
        for(int x = 0; x < backdrop.width; ++x) {
            const uint8_t* p = &backdrop.pixels[(static_cast<size_t>(y) * backdrop.width + x) * 4];
            XPutPixel(image, x, y, pixel(Color{p[2], p[1], p[0]}));
        }
    m_backdrop.pixmap = XCreatePixmap(m_display, m_drawable, static_cast<unsigned>(backdrop.width),
                                      static_cast<unsigned>(backdrop.height), static_cast<unsigned>(m_depth));
    XPutImage(m_display, m_backdrop.pixmap, m_gc, image, 0, 0, 0, 0, static_cast<unsigned>(backdrop.width),
              static_cast<unsigned>(backdrop.height));
    XDestroyImage(image);
    m_backdrop.source = backdrop.pixels.data();
    m_backdrop.width = backdrop.width;
    m_backdrop.height = backdrop.height;
}

void X11Canvas::fill(const Rect& rect, Color color)
{
    if(rect.width() <= 0 || rect.height() <= 0)
        return;
    XSetForeground(m_display, m_gc, pixel(color));
    XFillRectangle(m_display, m_drawable, m_gc, rect.L, rect.T, static_cast<unsigned>(rect.width()),
                   static_cast<unsigned>(rect.height()));
}

void X11Canvas::outline(const Rect& rect, Color color)
{
    if(rect.width() <= 0 || rect.height() <= 0)
        return;
    XSetForeground(m_display, m_gc, pixel(color));
    XDrawRectangle(m_display, m_drawable, m_gc, rect.L, rect.T, static_cast<unsigned>(rect.width() - 1),
                   static_cast<unsigned>(rect.height() - 1));
}

void X11Canvas::line(const Rect& rect, int top, const std::string& text, XFontStruct* font, TextAlign align)
{
    std::vector<XChar2b> chars = wide(text);
    int width = XTextWidth16(font, chars.data(), static_cast<int>(chars.size()));
    int x = align == TextAlign::Left     ? rect.L
            : align == TextAlign::Center ? rect.L + (rect.width() - width) / 2
                                         : rect.R - width;
    XDrawString16(m_display, m_drawable, m_gc, x, top + font->ascent, chars.data(), static_cast<int>(chars.size()));
}

void X11Canvas::text(const Rect& rect, const std::string& text, Color color, FontHandle handle, TextAlign align,
                     TextLines lines)
{
    XFontStruct* font = m_fonts.find(handle);
    if(!font || text.empty())
        return;
    XSetForeground(m_display, m_gc, pixel(color));
    XSetFont(m_display, m_gc, font->fid);
    // Text stays inside its box, as on a clipped device context.
    XRectangle clip{static_cast<short>(rect.L), static_cast<short>(rect.T), static_cast<unsigned short>(rect.width()),
                    static_cast<unsigned short>(rect.height())};
    XSetClipRectangles(m_display, m_gc, 0, 0, &clip, 1, Unsorted);
    const int lineHeight = font->ascent + font->descent;
    if(lines == TextLines::Single) {
        line(rect, rect.T + (rect.height() - lineHeight) / 2, text, font, align);
    } else {
        // Greedy word wrap.
        int top = rect.T;
        std::string current;
        size_t at = 0;
        while(at <= text.size()) {
            size_t space = text.find(' ', at);
            std::string word = text.substr(at, space == std::string::npos ? std::string::npos : space - at);
            std::string candidate = current.empty() ? word : current + " " + word;
            if(!current.empty() && textWidth(font, candidate) > rect.width()) {
                line(rect, top, current, font, align);
                top += lineHeight;
                current = word;
            } else {
                current = candidate;
            }
            if(space == std::string::npos)
                break;
            at = space + 1;
        }
        if(!current.empty())
            line(rect, top, current, font, align);
    }
    XSetClipMask(m_display, m_gc, 0L);
}

} // namespace launcher::x11
