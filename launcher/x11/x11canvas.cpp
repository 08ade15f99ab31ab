/*
 * Draws one paint with Xlib calls on the drawable it was given. The backdrop is converted once
 * into a pixmap on the X server, and later paints only copy it while the cache still matches. Text
 * is split into lines here, and each line is measured and drawn by an X11Font. Fills and frames
 * set the foreground of the shared graphics context before they draw, so none relies on an earlier
 * colour.
 */
#include <launcher/x11/x11canvas.h>

#include <cstdlib>

namespace launcher::x11 {

X11Canvas::X11Canvas(Display* display, Drawable drawable, GC gc, Visual* visual, int depth, const X11Fonts& fonts,
                     BackdropCache& backdrop)
    : m_surface(display, drawable, gc, visual), m_depth(depth), m_fonts(fonts), m_backdrop(backdrop)
{}

void X11Canvas::picture(const Picture& backdrop)
{
    if(backdrop.width <= 0 || backdrop.height <= 0)
        return;
    // The cache recognises a backdrop by the address of its pixels and its size, not by its
    // contents.
    if(m_backdrop.source != backdrop.pixels.data() || m_backdrop.width != backdrop.width ||
       m_backdrop.height != backdrop.height)
        upload(backdrop);
    // Null after an upload that failed early; the backdrop is then left out of this paint.
    if(m_backdrop.pixmap)
        XCopyArea(m_surface.display(), m_backdrop.pixmap, m_surface.drawable(), m_surface.gc(), 0, 0,
                  static_cast<unsigned>(backdrop.width), static_cast<unsigned>(backdrop.height), 0, 0);
}

void X11Canvas::upload(const Picture& backdrop)
{
    Display* display = m_surface.display();
    if(m_backdrop.pixmap)
        XFreePixmap(display, m_backdrop.pixmap);
    // Reset before anything below can fail, so no freed pixmap stays in the cache and the next
    // paint tries again.
    m_backdrop = BackdropCache{};
    // Created without data, because Xlib works out bytes_per_line here and the buffer's size
    // depends on it.
    XImage* image = XCreateImage(display, m_surface.visual(), static_cast<unsigned>(m_depth), ZPixmap, 0, nullptr,
                                 static_cast<unsigned>(backdrop.width), static_cast<unsigned>(backdrop.height), 32, 0);
    if(!image)
        return;
    // Has to come from malloc: XDestroyImage releases the data with free.
    image->data = static_cast<char*>(std::malloc(static_cast<size_t>(image->bytes_per_line) * backdrop.height));
    if(!image->data) {
        XDestroyImage(image);
        return;
    }
    for(int y = 0; y < backdrop.height; ++y)
        for(int x = 0; x < backdrop.width; ++x) {
            // Four bytes per pixel, blue first, so p[2] is red. At a width of 900, pixel 2, 1
            // starts at byte (900 + 2) * 4 = 3608.
            const uint8_t* p = &backdrop.pixels[(static_cast<size_t>(y) * backdrop.width + x) * 4];
            XPutPixel(image, x, y, m_surface.pixel(Color{p[2], p[1], p[0]}));
        }
    // The depth must equal the image's for XPutImage and the target's for XCopyArea.
    m_backdrop.pixmap = XCreatePixmap(display, m_surface.drawable(), static_cast<unsigned>(backdrop.width),
                                      static_cast<unsigned>(backdrop.height), static_cast<unsigned>(m_depth));
    XPutImage(display, m_backdrop.pixmap, m_surface.gc(), image, 0, 0, 0, 0, static_cast<unsigned>(backdrop.width),
              static_cast<unsigned>(backdrop.height));
    // Frees the image and its data; the server's pixmap has its own copy.
    XDestroyImage(image);
    m_backdrop.source = backdrop.pixels.data();
    m_backdrop.width = backdrop.width;
    m_backdrop.height = backdrop.height;
}

void X11Canvas::fill(const Rect& rect, Color color)
{
    if(rect.width() <= 0 || rect.height() <= 0)
        return;
    XSetForeground(m_surface.display(), m_surface.gc(), m_surface.pixel(color));
    XFillRectangle(m_surface.display(), m_surface.drawable(), m_surface.gc(), rect.L, rect.T,
                   static_cast<unsigned>(rect.width()), static_cast<unsigned>(rect.height()));
}

void X11Canvas::outline(const Rect& rect, Color color)
{
    if(rect.width() <= 0 || rect.height() <= 0)
        return;
    // XDrawRectangle covers one pixel more than the width and height it gets. For a box from 10 to
    // 110 it is given 99 and draws columns 10 to 109, just inside.
    XSetForeground(m_surface.display(), m_surface.gc(), m_surface.pixel(color));
    XDrawRectangle(m_surface.display(), m_surface.drawable(), m_surface.gc(), rect.L, rect.T,
                   static_cast<unsigned>(rect.width() - 1), static_cast<unsigned>(rect.height() - 1));
}

void X11Canvas::line(const Rect& rect, int top, const std::string& text, const X11Font& font, Color color,
                     TextAlign align)
{
    // Text wider than its box gets a start outside it: centred, 140 pixels in a box of 100 begin
    // 20 to the left. The box passed to draw limits what shows.
    int width = font.width(text);
    int x = align == TextAlign::Left     ? rect.L
            : align == TextAlign::Center ? rect.L + (rect.width() - width) / 2
                                         : rect.R - width;
    // Text stays inside its box, as on a clipped device context.
    font.draw(m_surface, x, top + font.ascent(), text, color, rect);
}

void X11Canvas::text(const Rect& rect, const std::string& text, Color color, FontHandle handle, TextAlign align,
                     TextLines lines)
{
    // An unknown handle, such as the 0 of a failed createFont, draws nothing.
    const X11Font* font = m_fonts.find(handle);
    if(!font || text.empty() || rect.width() <= 0 || rect.height() <= 0)
        return;
    const int lineHeight = font->ascent() + font->descent();
    if(lines == TextLines::Single) {
        line(rect, rect.T + (rect.height() - lineHeight) / 2, text, *font, color, align);
        return;
    }
    // Greedy word wrap.
    int top = rect.T;
    std::string current;
    size_t at = 0;
    // Equality is allowed for a text that ends in a space: the last word is then empty, and the
    // missing next space ends the loop.
    while(at <= text.size()) {
        size_t space = text.find(' ', at);
        std::string word = text.substr(at, space == std::string::npos ? std::string::npos : space - at);
        std::string candidate = current.empty() ? word : current + " " + word;
        // A word wider than the box is not split; it gets a line of its own.
        if(!current.empty() && font->width(candidate) > rect.width()) {
            line(rect, top, current, *font, color, align);
            top += lineHeight;
            current = word;
        } else {
            current = candidate;
        }
        if(space == std::string::npos)
            break;
        at = space + 1;
    }
    // The loop draws a line only when the next word does not fit, so the last one is still waiting
    // here.
    if(!current.empty())
        line(rect, top, current, *font, color, align);
}

} // namespace launcher::x11
