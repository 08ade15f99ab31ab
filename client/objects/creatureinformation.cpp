// What the map view shows above a creature: its name, health bar, the local player's mana bar,
// a highlight mark and the mark icons.
#include <client/objects/creature.h>

#include <algorithm>

#include <client/game/game.h>
#include <client/objects/localplayer.h>
#include <framework/graphics/painter.h>
#include <framework/graphics/texture.h>

namespace {

// Bits of drawFlags. Names are tested on their own, but the mana bar bit has an effect only
// together with the bars bit.
constexpr int kDrawBars = 0x1000;
constexpr int kDrawNames = 0x2000;
constexpr int kDrawManaBar = 0x8000;

const Color kGrey(96, 96, 96);
const Color kNpcNameColor(102, 204, 255);
const Color kManaColor(0, 0, 255);
const Color kMarkOutline(16, 24, 24);

// A highlight mark: cells of 0 are left out, 1 is the outline and 2 the fill. The cells spread
// over the mark's pixels; the cell c of n over p pixels starts at (p * c + bias) / n.
struct MarkAxis
{
    int cells;
    int pixels;
    int bias;

    // With 7 cells over 9 pixels and bias 3 the starts are 0, 1, 3, 4, 5, 6, 8, so the second and
    // sixth cells are two pixels wide. start(cells) gives 9, the end of the last cell; this needs
    // a bias from 0 to below cells.
    int start(int cell) const { return (pixels * cell + bias) / cells; }
};

struct HighlightPattern
{
    MarkAxis columns;
    MarkAxis rows;
    // Must hold columns.cells * rows.cells characters, as drawHighlightMark indexes it without
    // looking at its length.
    const char* cells; // row after row
    Color fill;
};

// Takes 1 to 3 only, as the number less one indexes the table; drawInformation checks this range
// before it calls.
const HighlightPattern& highlightPattern(int highlight)
{
    static const HighlightPattern patterns[] = {
        {{7, 9, 3},
         {5, 6, 2},
         "0112110"
         "0122210"
         "1222221"
         "0122210"
         "0112110",
         Color(224, 199, 112)},
        {{7, 9, 3},
         {5, 6, 2},
         "0112110"
         "1122211"
         "1212121"
         "1112111"
         "0012100",
         Color(159, 216, 198)},
        {{9, 9, 0},
         {5, 5, 0},
         "001202100"
         "012100210"
         "120000021"
         "120000021"
         "012001210",
         Color(50, 155, 255)},
    };
    return patterns[highlight - 1];
}

// Both corners of a rectangle belong to it, hence the next start less one. In the row "0112110"
// the first run of 1 covers columns 1 and 2, which makes pixels 1 to 3 of the 9.
void drawHighlightMark(const HighlightPattern& pattern, const Point& topLeft)
{
    const int columns = pattern.columns.cells;
    for(int row = 0; row < pattern.rows.cells; ++row) {
        const int top = pattern.rows.start(row);
        const int bottom = pattern.rows.start(row + 1) - 1;
        // One rectangle per run of equal cells along the row.
        for(int column = 0; column < columns;) {
            const char cell = pattern.cells[row * columns + column];
            int end = column + 1;
            while(end < columns && pattern.cells[row * columns + end] == cell)
                ++end;
            if(cell != '0') {
                const int left = pattern.columns.start(column);
                const int right = pattern.columns.start(end) - 1;
                g_painter->setColor(cell == '1' ? kMarkOutline : pattern.fill);
                g_painter->drawFilledRect(Rect(topLeft + Point(left, top), topLeft + Point(right, bottom)));
            }
            column = end;
        }
    }
}

// Moves the rectangle, keeping its size, to lie inside the bounds: right and bottom first.
void keepInside(Rect& rect, const Rect& bounds)
{
    if(rect.right() > bounds.right())
        rect.translate(Point(bounds.right() - rect.right(), 0));
    if(rect.bottom() > bounds.bottom())
        rect.translate(Point(0, bounds.bottom() - rect.bottom()));
    // Left and top come last so that they win for a rectangle larger than the bounds: its start
    // stays visible and its end runs over.
    if(rect.left() < bounds.left())
        rect.translate(Point(bounds.left() - rect.left(), 0));
    if(rect.top() < bounds.top())
        rect.translate(Point(0, bounds.top() - rect.top()));
}

void moveTopTo(Rect& rect, int top)
{
    rect.translate(Point(0, top - rect.top()));
}

// A black bar with its inside filled from the left to the percent (kept within 0..100).
void drawBar(const Rect& bar, const Color& fill, double percent)
{
    // For a bar 27 pixels wide from x = 0, the inside is 1 to 25. At 50 percent the fill ends at
    // 12, at 100 percent at 25, and below 4 percent its right end stays at 0, so the rectangle is
    // empty.
    percent = std::clamp(percent, 0.0, 100.0);
    g_painter->setColor(Color::black);
    g_painter->drawFilledRect(bar);
    g_painter->setColor(fill);
    const int right = bar.left() + static_cast<int>((bar.right() - bar.left() - 1) * percent / 100);
    g_painter->drawFilledRect(Rect(Point(bar.left() + 1, bar.top() + 1), Point(right, bar.bottom() - 1)));
}

double manaPercent(const LocalPlayer& player)
{
    // A player without any mana counts as full, which also avoids dividing by zero.
    return player.getMaxMana() == 0 ? 100 : player.getMana() * 100 / player.getMaxMana();
}

void drawIcon(const TexturePtr& texture, const Point& topLeft)
{
    // White shows the texture in its own colours; the bars, the name or the mark may have left
    // another colour set. The texture must not be null, which the callers check.
    g_painter->setColor(Color::white);
    g_painter->drawTexturedRect(Rect(topLeft, texture->getSize()), texture, Rect(Point(0, 0), texture->getSize()));
}

} // namespace

// Places the bar and the name first, then makes room for a mark, and only then draws. Highlight 2
// is the one case in which a creature with no health left is still drawn.
void Creature::drawInformation(const Point& point, bool useGray, const Rect& parentRect, int drawFlags, int highlight)
{
    if(m_healthPercent == 0 && highlight != 2)
        return;

    Color fillColor = kGrey;
    if(!useGray) {
        fillColor = m_informationColor;
        if(g_game.getFeature(Qzc::NpcNameColour) && isNpc() && m_healthPercent == 100)
            fillColor = kNpcNameColor;
    }

    const int nameGap = isLocalPlayer() ? 24 : 12;
    // Centres the bar on point.x: for 100 it covers 86 to 112. The name starts 12 pixels higher.
    Rect bar(static_cast<int>(point.x - 13.5), point.y, 27, 4);
    const Size nameSize = m_nameCache.getTextSize();
    Rect nameRect(Point(static_cast<int>(point.x - nameSize.width() / 2.0), point.y - 12), nameSize);
    keepInside(bar, parentRect);
    keepInside(nameRect, parentRect);
    // The two were moved separately and may now overlap. With the parent's top at 0 and point.y at
    // 5, the name moves from -7 to 0 and the bar goes to 12, or to 24 for the local player.
    if(nameRect.top() == parentRect.top())
        moveTopTo(bar, nameRect.top() + nameGap);
    if(bar.bottom() == parentRect.bottom())
        moveTopTo(nameRect, bar.top() - nameGap);

    const bool marked = highlight >= 1 && highlight <= 3;
    Point markTopLeft;
    if(marked) {
        // The bar shrinks to 19 pixels, so a mark 9 pixels wide fits beside it from left + 20 to
        // left + 28. Where the parent ends sooner, the mark moves back over the bar instead of
        // leaving the parent.
        bar.setRight(bar.left() + 18);
        int left = parentRect.right() < bar.left() + 28 ? parentRect.right() - 8 : bar.left() + 20;
        int top = parentRect.bottom() < bar.top() + 5 ? parentRect.bottom() - 5 : bar.top();
        markTopLeft = Point(std::max(left, parentRect.left()), std::max(top, parentRect.top()));
    }

    if((drawFlags & kDrawBars) && !(g_game.getFeature(Qzc::NpcHealthBarOff) && isNpc())) {
        drawBar(bar, fillColor, m_healthPercent);
        // The mana bar begins on the last row of the health bar, so the two share one black line.
        // The cast is valid only because isLocalPlayer() is checked first.
        if((drawFlags & kDrawManaBar) && isLocalPlayer())
            drawBar(bar.translated(Point(0, bar.height() - 1)), kManaColor,
                    manaPercent(static_cast<LocalPlayer&>(*this)));
    }

    if(drawFlags & kDrawNames) {
        g_painter->setColor(fillColor);
        m_nameCache.draw(nameRect);
    }

    if(marked)
        drawHighlightMark(highlightPattern(highlight), markTopLeft);

    const Point barCorner = bar.topLeft();
    // With a highlight the skull, shield and icon move down one pixel; the emblem and the type
    // stay where they are.
    const int lowered = highlight != 0 ? 1 : 0;
    if(m_skull != 0 && m_skullTexture)
        drawIcon(m_skullTexture, barCorner + Point(25, 5 + lowered));
    if(m_shield != 0 && m_shieldTexture && m_showShieldTexture)
        drawIcon(m_shieldTexture, barCorner + Point(13, 5 + lowered));
    if(m_emblem != 0 && m_emblemTexture)
        drawIcon(m_emblemTexture, barCorner + Point(25, 16));
    // Here 255 means none, where the other icons use 0.
    if(m_type != 255 && m_typeTexture)
        drawIcon(m_typeTexture, barCorner + Point(37, 16));
    // Has the same place as the skull and is drawn later, so it lies over the skull when both are
    // set.
    if(m_icon != 0 && m_iconTexture)
        drawIcon(m_iconTexture, barCorner + Point(25, 5 + lowered));
    g_painter->setColor(Color::white);
}
