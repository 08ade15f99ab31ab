/*
 * Matches a face through fontconfig, then measures and draws UTF-8 text with it through Xft. open
 * turns the request into a pattern, has it matched and gives the opened font to an object whose
 * destructor closes it. width and draw use that font on the display passed to open, so the display
 * must stay open for as long as the object lives.
 */
#include <launcher/fontfaces.h>
#include <launcher/x11/x11xftfont.h>

namespace launcher::x11 {
namespace {

const FcChar8* bytes(const std::string& text)
{
    return reinterpret_cast<const FcChar8*>(text.data());
}

} // namespace

std::unique_ptr<X11XftFont> X11XftFont::open(Display* display, const std::string& face, int height, int weight)
{
    FcPattern* pattern = FcPatternCreate();
    if(!pattern)
        return nullptr;
    // Families in order of preference: the match takes the first the system has.
    for(const std::string& family : fontFaces(face))
        FcPatternAddString(pattern, FC_FAMILY, bytes(family));
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, height);
    // Converts from the OpenType scale to fontconfig's own: 400 becomes 80, 700 becomes 200.
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_ANTIALIAS, FcTrue);
    FcResult result = FcResultNoMatch;
    // The match fills in what the pattern leaves open from the user's configuration.
    FcPattern* match = XftFontMatch(display, DefaultScreen(display), pattern, &result);
    FcPatternDestroy(pattern);
    if(!match)
        return nullptr;
    XftFont* font = XftFontOpenPattern(display, match);
    if(!font) {
        // An opened font takes over the matched pattern, so it is freed here only when opening
        // fails.
        FcPatternDestroy(match);
        return nullptr;
    }
    return std::unique_ptr<X11XftFont>(new X11XftFont(display, font));
}

X11XftFont::~X11XftFont()
{
    XftFontClose(m_display, m_font);
}

int X11XftFont::width(const std::string& text) const
{
    XGlyphInfo extents{};
    XftTextExtentsUtf8(m_display, m_font, bytes(text), static_cast<int>(text.size()), &extents);
    // The advance, not the inked width, so trailing spaces count.
    return extents.xOff;
}

void X11XftFont::draw(X11Surface& surface, int x, int y, const std::string& text, Color color, const Rect& clip) const
{
    XftDraw* target = surface.xftDraw();
    if(!target)
        return;
    // Xft takes 16-bit channels; 257 spreads 8 bits over them, so 255 becomes 65535.
    XRenderColor value{static_cast<unsigned short>(color.red * 257), static_cast<unsigned short>(color.green * 257),
                       static_cast<unsigned short>(color.blue * 257), 0xFFFF};
    XftColor ink{};
    if(!XftColorAllocValue(m_display, surface.visual(), surface.colormap(), &value, &ink))
        return;
    XRectangle box{static_cast<short>(clip.L), static_cast<short>(clip.T), static_cast<unsigned short>(clip.width()),
                   static_cast<unsigned short>(clip.height())};
    XftDrawSetClipRectangles(target, 0, 0, &box, 1);
    XftDrawStringUtf8(target, &ink, m_font, x, y, bytes(text), static_cast<int>(text.size()));
    // The clip would otherwise stay on the surface's XftDraw and cut later drawing.
    XftDrawSetClip(target, nullptr);
    XftColorFree(m_display, surface.visual(), surface.colormap(), &ink);
}

} // namespace launcher::x11
