/*
 * Draws the arena's panels, pictures, text and spinner through g_painter, and maps ability kinds
 * to words, names and colours. Pictures and fonts are fetched by name through two caches that last
 * until arenaForgetAssets empties them, and a first request fixes how a picture is filtered, so
 * preloading has to come before drawing to decide it. Text passes through one helper, which also
 * tells the optional observer. Rectangles are built from inclusive corners, which is why sizes
 * turn into coordinates with a "- 1" throughout.
 */
#include <client/arena/arenadraw.h>

#include <algorithm>
#include <cmath>
#include <map>

#include <client/arena/arenaclientmapview.h>
#include <framework/graphics/bitmapfont.h>
#include <framework/graphics/fontmanager.h>
#include <framework/graphics/painter.h>
#include <framework/graphics/texture.h>
#include <framework/graphics/texturemanager.h>

const Color arenaInk(10, 9, 13, 255);
const Color arenaBackdrop(17, 16, 22, 255);
const Color arenaGold(206, 170, 98, 255);
const Color arenaHighlight(240, 214, 150, 255);
const Color arenaText(238, 232, 214, 255);
const Color arenaMuted(166, 160, 178, 255);
const Color arenaViolet(176, 148, 230, 255);
const Color arenaDeepViolet(124, 92, 182, 255);
const Color arenaGreen(128, 206, 136, 255);
const Color arenaRed(226, 104, 90, 255);
const Color arenaOrange(236, 184, 96, 255);
const Color arenaBlue(132, 178, 240, 255);
const Color arenaShadow(0, 0, 0, 170);
const Color arenaAmber(255, 186, 80, 255);

namespace {

constexpr double kPi = 3.14159265358979323846;

struct KindInfo
{
    const char* word;
    const char* name;
    const Color* color;
};

const KindInfo* kindInfo(uint8_t kind)
{
    // The rows must stay in the order of ArenaPowerUpKind, because the kind is the index. Colours
    // are held by address, so building the table does not read their values.
    static const KindInfo kinds[] = {
        {"shield", "SHIELD", &arenaBlue},          {"hp", "+1 HP", &arenaRed},
        {"multi", "MULTI SHOT", &arenaViolet},     {"speed", "SPEED BOOST", &arenaOrange},
        {"ricochet", "RICOCHET", &arenaHighlight}, {"swift", "SWIFT ZAZ", &arenaAmber},
        {"mystery", "MYSTERY", &arenaViolet},
    };
    // Kinds start at 1, so kind 1 reads row 0 and kind 7 reads row 6. Kind 0 and anything above 7
    // give null, which the callers turn into "" or arenaMuted.
    return kind >= 1 && kind <= 7 ? &kinds[kind - 1] : nullptr;
}

ArenaTextObserver& textObserver()
{
    static ArenaTextObserver observer;
    return observer;
}

// Rejects a null or zero-sized texture, so the callers can use width - 1 and height - 1 as the
// last source pixel.
bool drawable(const TexturePtr& texture)
{
    return texture && texture->getWidth() > 0 && texture->getHeight() > 0;
}

// Leaves the painter in the text colour; the callers set it back to white. The observer hears
// every pass with its shifted rect, so a shadowed text is reported twice and an outlined one nine
// times.
void drawFontText(const BitmapFontPtr& font, const std::string& text, const Rect& rect, Fw::AlignmentFlag align,
                  const Color& color)
{
    g_painter->setColor(color);
    font->drawText(text, rect, align);
    if(textObserver())
        textObserver()(text, rect, color);
}

// Takes the value of the first entry of that kind; further entries of the same kind are not added
// up.
uint32_t passiveCount(const ArenaNet::MatchPlayer& player, uint8_t kind)
{
    for(const ArenaNet::Passive& passive : player.passives) {
        if(passive.kind == kind)
            return passive.value;
    }
    return 0;
}

// Both corners belong to the rectangle: corners(0, 0, 9, 9) is 10 x 10 pixels.
Rect corners(int x1, int y1, int x2, int y2)
{
    return Rect(Point(x1, y1), Point(x2, y2));
}

} // namespace

std::string arenaKindWord(uint8_t kind)
{
    const KindInfo* info = kindInfo(kind);
    return info ? info->word : "";
}

std::string arenaKindName(uint8_t kind)
{
    const KindInfo* info = kindInfo(kind);
    return info ? info->name : "";
}

Color arenaAbilityColor(uint8_t kind)
{
    const KindInfo* info = kindInfo(kind);
    return info ? *info->color : arenaMuted;
}

std::vector<ArenaPassive> arenaPassiveList(const ArenaNet::MatchPlayer* player)
{
    std::vector<ArenaPassive> list;
    if(!player || !player->alive)
        return list;
    // Shield and speed are bits of effects and count as 1, while the other three take their
    // passive's value. The array order is the order of the result: effects 3 with a swift passive
    // of 2 gives shield 1, speed 1, swift 2.
    const std::pair<uint8_t, int> counts[] = {
        {ArenaKindShield, (player->effects & 1) ? 1 : 0},
        {ArenaKindSpeed, (player->effects & 2) ? 1 : 0},
        {ArenaKindRicochet, static_cast<int>(passiveCount(*player, ArenaKindRicochet))},
        {ArenaKindSwift, static_cast<int>(passiveCount(*player, ArenaKindSwift))},
        {ArenaKindMulti, static_cast<int>(passiveCount(*player, ArenaKindMulti))},
    };
    for(const auto& [kind, count] : counts) {
        if(count != 0)
            list.push_back({kind, count});
    }
    return list;
}

namespace {

std::map<std::string, TexturePtr>& textureCache()
{
    static std::map<std::string, TexturePtr> cache;
    return cache;
}

std::map<std::string, BitmapFontPtr>& fontCache()
{
    static std::map<std::string, BitmapFontPtr> cache;
    return cache;
}

} // namespace

TexturePtr arenaTexture(const std::string& name, bool smooth)
{
    std::map<std::string, TexturePtr>& cache = textureCache();
    if(auto it = cache.find(name); it != cache.end())
        return it->second;
    // The cache key is the name as given, not this path, so "panel.png" and "/arena-ui/panel.png"
    // would be two entries for one path.
    const std::string path = !name.empty() && name[0] == '/' ? name : "/arena-ui/" + name;
    TexturePtr texture = g_textures.getTexture(path);
    if(texture)
        texture->setSmooth(smooth);
    cache[name] = texture;
    return texture;
}

BitmapFontPtr arenaFont(const std::string& name)
{
    // Indexing creates a null entry for a new name. If the lookup gives null, the entry stays null
    // and is tried again on the next call; the default font is returned but not stored under this
    // name.
    BitmapFontPtr& entry = fontCache()[name];
    if(!entry)
        entry = g_fonts.getFont(name);
    return entry ? entry : g_fonts.getDefaultFont();
}

void arenaForgetAssets()
{
    // This also forgets null results and the chosen filtering, so the next request for a name
    // decides both anew.
    textureCache().clear();
    fontCache().clear();
}

// The smooth flags given here hold for later requests of the same names, whatever those ask for. A
// picture that is to be filtered differently must be changed here too.
void arenaPreloadTextures()
{
    for(const char* word : {"shield", "hp", "multi", "speed", "ricochet", "swift", "mystery", "double"}) {
        const std::string w = word;
        arenaTexture("icon-" + w + ".png", false);
        arenaTexture("icon-" + w + "-2x.png", false);
        arenaTexture("slot-" + w + ".png", false);
        arenaTexture("glow-" + w + ".png", true);
    }
    for(const char* name : {"panel.png",
                            "panel-compact.png",
                            "header-rule.png",
                            "pip-heart.png",
                            "pip-heart-empty.png",
                            "pip-heart-shield.png",
                            "icon-swords.png",
                            "icon-swords-2x.png",
                            "icon-crown.png",
                            "icon-crown-2x.png",
                            "icon-skull.png",
                            "icon-skull-2x.png",
                            "button-secondary.png",
                            "button-danger.png",
                            "button-primary.png",
                            "bar-track.png",
                            "bar-fill-gold.png",
                            "bar-fill-red.png",
                            "bar-fill-green.png",
                            "backdrop.png"})
        arenaTexture(name, false);
    for(const char* name :
        {"ring.png", "shadow.png", "vignette.png", "glow-white.png", "title-fight.png", "count-1.png", "count-2.png",
         "count-3.png", "title-victory.png", "title-defeat.png", "title-forfeit.png", "title-cancelled.png"})
        arenaTexture(name, true);
    for(const char* name :
        {"/images/game/states/haste", "overhead-haste.png", "overhead-shield.png", "/images/game/states/magic_shield",
         "/images/rune-original-art/cinderheart", "/arena-ui/icon-multi", "/arena-ui/icon-ricochet",
         "/arena-ui/icon-swift", "/arena-ui/icon-mystery"})
        arenaTexture(name, false);
}

void arenaFillRect(const Rect& rect, const Color& color)
{
    g_painter->setColor(color);
    g_painter->drawFilledRect(rect);
    g_painter->setColor(Color::white);
}

void arenaDrawSpinner(const Point& center, uint64_t nowMs, const Color& color)
{
    // The phase runs from 0 to 10 in 1200 ms, so the brightest dot moves on by one every 120 ms.
    const double phase = static_cast<double>(nowMs % 1200) / 1200.0 * 10.0;
    for(int i = 0; i < 10; ++i) {
        // Dot 0 sits at the top, and the dots follow clockwise because y grows downwards.
        const double angle = i * 2.0 * kPi / 10.0 - kPi / 2.0;
        // How many steps the dot lies behind the head. Adding 10 keeps the argument positive,
        // since fmod keeps the sign of its dividend. At 600 ms the phase is 5: dot 5 gives 0 and
        // alpha 1, dot 4 gives 1 and alpha 0.925, dot 6 gives 9 and alpha 0.325.
        const double c = std::fmod(phase - i + 10.0, 10.0);
        const int dx = static_cast<int>(std::lroundf(static_cast<float>(std::cos(angle) * 12.0)));
        const int dy = static_cast<int>(std::lroundf(static_cast<float>(std::sin(angle) * 12.0)));
        const float alpha = static_cast<float>((1.0 - c / 10.0) * 0.75 + 0.25);
        g_painter->setColor(Color(color.rF(), color.gF(), color.bF(), alpha));
        g_painter->drawFilledRect(corners(center.x + dx - 2, center.y + dy - 2, center.x + dx + 1, center.y + dy + 1));
    }
    g_painter->setColor(Color::white);
}

void arenaDrawText(const std::string& text, const Rect& rect, Fw::AlignmentFlag align, const Color& color,
                   const BitmapFontPtr& font, bool shadow)
{
    if(!font)
        return;
    // The shadow goes first, one pixel down and right, so that the text covers it.
    if(shadow)
        drawFontText(font, text, rect.translated(Point(1, 1)), align, arenaShadow);
    drawFontText(font, text, rect, align, color);
    g_painter->setColor(Color::white);
}

void arenaDrawOutlinedText(const std::string& text, const Rect& rect, Fw::AlignmentFlag align, const Color& color,
                           const BitmapFontPtr& font)
{
    if(!font)
        return;
    // One ink copy for each of the eight neighbouring pixels; the coloured text comes last and
    // lies on top of them.
    static const Point offsets[] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    for(const Point& offset : offsets)
        drawFontText(font, text, rect.translated(offset), align, arenaInk);
    drawFontText(font, text, rect, align, color);
    g_painter->setColor(Color::white);
}

void arenaDrawOutlinedTextAt(const std::string& text, const Rect& rect, const Color& color, const BitmapFontPtr& font,
                             float scale)
{
    // Scales of 1 or less are drawn at normal size; this function never shrinks text.
    if(scale <= 1.0f) {
        arenaDrawOutlinedText(text, rect, Fw::AlignCenter, color, font);
        return;
    }
    g_painter->pushTransformMatrix();
    g_painter->scale(scale, scale);
    g_painter->translate(static_cast<float>(rect.left()), static_cast<float>(rect.top()));
    // The box is laid out from 0,0 in unscaled units, so that it fills rect once scaled: 200 x 40
    // at scale 2 becomes 100 x 20. The outline grows with the scale, and the observer gets this
    // local box, not the screen rect.
    const int w = static_cast<int>(std::lroundf(rect.width() / scale));
    const int h = static_cast<int>(std::lroundf(rect.height() / scale));
    arenaDrawOutlinedText(text, corners(0, 0, w - 1, h - 1), Fw::AlignCenter, color, font);
    g_painter->popTransformMatrix();
}

void arenaDrawPanel(const Rect& dest, const TexturePtr& texture, int border, const Rect& source, bool fillCentre)
{
    if(!drawable(texture) || dest.right() < dest.left() || dest.bottom() < dest.top())
        return;
    g_painter->setColor(Color::white);
    const Rect src = source.right() < source.left() || source.bottom() < source.top()
                         ? corners(0, 0, texture->getWidth() - 1, texture->getHeight() - 1)
                         : source;
    // Four edges bound three slices, each edge being one past the slice before it. A 32 pixel
    // source with border 8 gives 0, 8, 24, 32; a 100 pixel dest starting at 10 gives 10, 18, 102,
    // 110, so the corners keep their size and the middle stretches from 16 to 84.
    const int sx[4] = {src.left(), src.left() + border, src.right() + 1 - border, src.right() + 1};
    const int sy[4] = {src.top(), src.top() + border, src.bottom() + 1 - border, src.bottom() + 1};
    // A dest narrower than two borders gets smaller ones that do not overlap: width 10 with border
    // 8 uses 5 and 5, with the source corners squeezed into them.
    const int bx = std::min(border, dest.width() / 2);
    const int by = std::min(border, dest.height() / 2);
    const int dx[4] = {dest.left(), dest.left() + bx, dest.right() + 1 - bx, dest.right() + 1};
    const int dy[4] = {dest.top(), dest.top() + by, dest.bottom() + 1 - by, dest.bottom() + 1};
    for(int r = 0; r < 3; ++r) {
        for(int c = 0; c < 3; ++c) {
            if(r == 1 && c == 1 && !fillCentre)
                continue;
            // Empty or inverted slices are skipped, such as the middle of a dest that the borders
            // fill completely.
            if(dx[c + 1] - dx[c] < 1 || dy[r + 1] - dy[r] < 1 || sx[c + 1] - sx[c] < 1 || sy[r + 1] - sy[r] < 1)
                continue;
            g_painter->drawTexturedRect(corners(dx[c], dy[r], dx[c + 1] - 1, dy[r + 1] - 1), texture,
                                        corners(sx[c], sy[r], sx[c + 1] - 1, sy[r + 1] - 1));
        }
    }
}

void arenaDrawPanel(const Rect& dest, const std::string& name, int border, bool fillCentre)
{
    arenaDrawPanel(dest, arenaTexture(name, false), border, corners(0, 0, -1, -1), fillCentre);
}

void arenaDrawTexture(const std::string& name, const Rect& dest, float opacity, bool smooth)
{
    const TexturePtr texture = arenaTexture(name, smooth);
    if(!drawable(texture))
        return;
    // A smooth picture is drawn with the nearest sampler unbound, and the sampler is bound again
    // afterwards only if it was bound before. The test follows the argument, not the flag the
    // picture was cached with.
    const bool rebind = smooth && arenaNearestSamplerBound();
    if(rebind)
        arenaBindNearestSampler(false);
    g_painter->setOpacity(opacity);
    g_painter->setColor(Color::white);
    g_painter->drawTexturedRect(dest, texture, corners(0, 0, texture->getWidth() - 1, texture->getHeight() - 1));
    g_painter->setOpacity(1.0f);
    if(rebind)
        arenaBindNearestSampler(true);
}

int arenaTextWidth(const BitmapFontPtr& font, const std::string& text)
{
    return font ? font->calculateTextRectSize(text).width() : 0;
}

void arenaSetTextObserver(ArenaTextObserver observer)
{
    // An empty function switches the observer off, because drawFontText tests it before each call.
    textObserver() = std::move(observer);
}
