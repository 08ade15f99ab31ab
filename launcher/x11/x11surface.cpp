/*
 * Turns colours into pixel values by the visual's channel masks and creates the Xft drawing target
 * only when it is first asked for.
 */
#include <launcher/x11/x11surface.h>

namespace launcher::x11 {
namespace {

// The shift that moves an 8-bit channel under a visual's mask.
int shiftOf(unsigned long mask)
{
    int shift = 0;
    while(mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    // Negative means a shift to the right: mask 0xF800 gives 11 - 8 + 5 = 8, mask 0x1F gives 0 - 8
    // + 5 = -3.
    return shift - 8 + __builtin_popcountl(mask);
}

unsigned long place(uint8_t channel, unsigned long mask)
{
    int shift = shiftOf(mask);
    unsigned long value = shift >= 0 ? static_cast<unsigned long>(channel) << shift : channel >> -shift;
    // With mask 0xF800, 0xFF << 8 is 0xFF00; the mask cuts it to 0xF800 and keeps it out of the
    // next channel.
    return value & mask;
}

} // namespace

X11Surface::X11Surface(Display* display, Drawable drawable, GC gc, Visual* visual)
    : m_display(display), m_drawable(drawable), m_gc(gc), m_visual(visual),
      m_colormap(DefaultColormap(display, DefaultScreen(display)))
{}

X11Surface::~X11Surface()
{
    if(m_xft)
        XftDrawDestroy(m_xft);
}

unsigned long X11Surface::pixel(Color color) const
{
    return place(color.red, m_visual->red_mask) | place(color.green, m_visual->green_mask) |
           place(color.blue, m_visual->blue_mask);
}

XftDraw* X11Surface::xftDraw()
{
    if(!m_xft)
        m_xft = XftDrawCreate(m_display, m_drawable, m_visual, m_colormap);
    return m_xft;
}

} // namespace launcher::x11
