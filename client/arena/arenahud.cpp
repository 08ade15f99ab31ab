// The players' cards (name, role, heart pips, shield, effects, defeat mark) and the two side
// panels around the arena picture: passives and controls on the left, the legend on the right.
#include <client/arena/arenaclient.h>

#include <algorithm>
#include <cmath>

#include <client/arena/arenadraw.h>
#include <client/arena/arenalayout.h>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Both corners belong to the rectangle, so corners(0, 0, 9, 9) is 10 pixels wide. This is why
// right and bottom edges in this code so often end in - 1.
Rect corners(int x1, int y1, int x2, int y2)
{
    return Rect(Point(x1, y1), Point(x2, y2));
}

// An empty rectangle, its right and bottom edges one less than its left and top. The panels pass
// it where the key caps pass a 48 by 26 area.
const Rect kWhole(Point(0, 0), Point(-1, -1));

// Pixel measures of one card style. The tops count from the card's top edge, and inset applies to
// both sides.
struct CardMetrics
{
    const char* panel;
    int border;
    int inset;
    int nameTop;
    int pipTop;
    int pipSize;
    int pipStep;
    // The most hearts drawn one by one; above it the card shows a single heart and a number.
    int pipLimit;
    int gap;
    int iconSize;
    int effectTop;
    // Also the amount by which the card grows for each extra row of effects.
    int effectRowHeight;
    const char* labelFont;
};

const CardMetrics kFullCard{"panel.png", 12, 16, 12, 44, 32, 34, 4, 12, 28, 46, 34, "terminus-14px-bold"};
const CardMetrics kCompactCard{"panel-compact.png", 8, 10, 6, 32, 16, 18, 5, 8, 20, 28, 24, "verdana-11px-rounded"};

// The text beside an effect icon: the boost's seconds, a count, or none.
std::string effectLabel(const ArenaPassive& entry, const ArenaNet::MatchPlayer* player)
{
    if(entry.kind == ArenaKindSpeed)
        return player ? arenaSecondsText(player->speedBoostMs) : "";
    if(entry.kind == ArenaKindMulti || entry.kind == ArenaKindRicochet || entry.kind == ArenaKindSwift)
        return arenaCountText(static_cast<uint32_t>(entry.count));
    return "";
}

// Must give the same distance that arenaDrawEffectIcons moves on, since the card places its
// effects with this before anything is drawn. A 28-pixel icon with a 20-pixel label takes 56, one
// without a label 34.
int effectAdvance(const ArenaPassive& entry, const ArenaNet::MatchPlayer* player, int iconSize,
                  const BitmapFontPtr& font)
{
    const std::string label = effectLabel(entry, player);
    if(label.empty())
        return iconSize + 6;
    return iconSize + arenaTextWidth(font, label) + 8;
}

bool hasShield(const ArenaNet::MatchPlayer* player)
{
    return player && (player->effects & 1) != 0;
}

// False for an unknown player, a dead one or one with 0 HP; the card then shows one empty heart.
bool hasHearts(const ArenaNet::MatchPlayer* player)
{
    return player && player->alive && player->hp != 0;
}

} // namespace

// Returns the x at which a following icon can start: 6 pixels past a bare icon, or 8 past the icon
// and label widths together.
int arenaDrawEffectIcons(int x, int y, int size, const ArenaPassive& entry, const ArenaNet::MatchPlayer* player,
                         const BitmapFontPtr& font)
{
    arenaDrawTexture("icon-" + arenaKindWord(entry.kind) + ".png", corners(x, y, x + size - 1, y + size - 1), 1.0f);
    const std::string label = effectLabel(entry, player);
    if(label.empty())
        return x + size + 6;
    const int w = arenaTextWidth(font, label);
    // The text box is 16 pixels high around the icon's middle; for a 28-pixel icon it runs from y
    // + 7 to y + 22.
    arenaDrawOutlinedText(label, corners(x + size + 1, y + size / 2 - 7, x + size + w + 4, y + size / 2 + 8),
                          Fw::AlignLeftCenter, entry.kind == ArenaKindSpeed ? arenaHighlight : arenaText, font);
    return x + size + w + 8;
}

// Works in two passes: it first finds where the effects wrap, because the panel's height depends
// on the rows, and then draws the panel and its contents. The returned height includes the added
// rows, so the caller can stack the next panel under the card.
int ArenaClient::drawPlayerCard(const Rect& rect, uint32_t slot, bool isLocal, bool compact)
{
    const CardMetrics& m = compact ? kCompactCard : kFullCard;
    const ArenaNet::MatchPlayer* player = matchPlayer(slot);
    const BitmapFontPtr labelFont = arenaFont(m.labelFont);
    const BitmapFontPtr countFont = arenaFont("terminus-14px-bold");

    std::vector<ArenaPassive> effects;
    if(!(isLocal && compact)) {
        for(const ArenaPassive& entry : arenaPassiveList(player)) {
            // The shield is drawn beside the hearts, so listing it here would show it twice.
            if(entry.kind != ArenaKindShield)
                effects.push_back(entry);
        }
    }

    // The cap keeps the value well within int for the casts below. An unknown player counts as 0.
    const uint32_t n = player ? std::min<uint32_t>(player->hp, 1000000) : 0;
    const std::string countText = arenaCountText(n);
    // One step is the room for the empty heart. On the full card 3 HP take 3 * 34 = 102 pixels,
    // while 7 HP exceed the limit of 4 and take one step, the number's width and 6 more.
    int pipWidth = m.pipStep;
    if(hasHearts(player)) {
        pipWidth = static_cast<int>(n) <= m.pipLimit ? static_cast<int>(n) * m.pipStep
                                                     : m.pipStep + arenaTextWidth(countFont, countText) + 6;
    }
    if(hasShield(player))
        pipWidth += 6 + m.pipSize;

    std::vector<Point> places;
    int x = rect.left() + m.inset + pipWidth + m.gap;
    int row = 0;
    for(const ArenaPassive& entry : effects) {
        const int advance = effectAdvance(entry, player, m.iconSize, labelFont);
        // An advance ends in empty space, so it may reach 6 pixels past the inset. The second test
        // keeps an effect that is wider than the card on its row when it already stands at the
        // left edge, which avoids an empty row.
        if(x + advance > rect.right() - m.inset + 6 && x > rect.left() + m.inset) {
            x = rect.left() + m.inset;
            ++row;
        }
        places.emplace_back(x, rect.top() + m.effectTop + row * m.effectRowHeight);
        x += advance;
    }
    // The first row fits in the given rectangle and only wrapped rows add height: two of them make
    // the full card 68 pixels taller.
    const int bottom = rect.bottom() + row * m.effectRowHeight;

    arenaDrawPanel(corners(rect.left(), rect.top(), rect.right(), bottom), arenaTexture(m.panel), m.border, kWhole,
                   true);
    const Rect nameRow =
        corners(rect.left() + m.inset, rect.top() + m.nameTop, rect.right() - m.inset, rect.top() + m.nameTop + 21);
    if(!playerName(slot).empty())
        arenaDrawText(playerName(slot), nameRow, Fw::AlignLeftCenter, arenaText, arenaFont("sans-bold-16px"), true);
    arenaDrawText(isLocal ? "YOU" : "OPPONENT", nameRow, Fw::AlignRightCenter, isLocal ? arenaHighlight : arenaMuted,
                  arenaFont("verdana-11px-rounded"), true);

    const int pipTop = rect.top() + m.pipTop;
    int px = rect.left() + m.inset;
    const auto pip = [&](const char* name, int at) {
        arenaDrawTexture(name, Rect(at, pipTop, m.pipSize, m.pipSize), 1.0f);
    };
    // The three branches must leave px where the width reckoned above ended, or the shield and the
    // first effect would overlap or drift apart.
    if(!hasHearts(player)) {
        pip("pip-heart-empty.png", px);
        px += m.pipStep;
    } else if(static_cast<int>(n) <= m.pipLimit) {
        for(uint32_t i = 0; i < n; ++i, px += m.pipStep)
            pip("pip-heart.png", px);
    } else {
        pip("pip-heart.png", px);
        const int w = arenaTextWidth(countFont, countText);
        arenaDrawOutlinedText(countText,
                              corners(px + m.pipStep, pipTop, px + m.pipStep + w + 3, pipTop + m.pipSize - 1),
                              Fw::AlignLeftCenter, arenaText, countFont);
        px += m.pipStep + w + 6;
    }
    // The 4-pixel shift stays within the 6 extra pixels reserved for the shield in pipWidth.
    if(hasShield(player))
        pip("pip-heart-shield.png", px + 4);

    for(size_t i = 0; i < effects.size(); ++i)
        arenaDrawEffectIcons(places[i].x, places[i].y, m.iconSize, effects[i], player, labelFont);
    if(player && player->defeated)
        arenaDrawText("DEFEATED", corners(rect.left(), rect.top(), rect.right() - m.inset, bottom - 6),
                      Fw::AlignBottomRight, arenaRed, arenaFont("verdana-11px-rounded"), true);
    return bottom - rect.top() + 1;
}

// Both columns are stacked downwards from the top of the picture: b takes the height the card
// returned, and everything below is placed from it, so a card with wrapped effects pushes the
// other panels down. The key hints are the exception and hang from the picture's bottom edge.
void ArenaClient::drawHudPanel(uint64_t now)
{
    const ArenaLayout& layout = arenaLayout();
    const Rect& L = layout.leftPanel;
    const Rect& R = layout.rightPanel;
    const Rect& V = layout.view;
    const BitmapFontPtr rounded = arenaFont("verdana-11px-rounded");
    const BitmapFontPtr plain = arenaFont("verdana-11px-antialised");
    const BitmapFontPtr terminus = arenaFont("terminus-14px-bold");

    // Left: the local card, the passives and the controls.
    int b = V.top() + drawPlayerCard(corners(L.left(), V.top(), L.right(), V.top() + 103), localSlot, true, false);
    const ArenaNet::MatchPlayer* local = matchPlayer(localSlot);
    const std::vector<ArenaPassive> passives = arenaPassiveList(local);
    const int pw = L.right() - L.left();
    // A cell is 104 pixels: an 80-pixel slot and a gap of 24. At 231 the division gives 2, and
    // narrower panels get 1 outright, so the divisor below is never 0.
    const int columns = pw < 231 ? 1 : (pw - 23) / 104;
    const int count = static_cast<int>(passives.size());
    // Rounds up: 5 passives in 2 columns need 3 rows, which makes the section 3 * 108 + 60 = 384
    // pixels high.
    const int rows = (count + columns - 1) / columns;
    const int section = passives.empty() ? 96 : rows * 108 + 60;
    arenaDrawPanel(corners(L.left(), b + 11, L.right(), b + 10 + section), arenaTexture("panel.png"), 12, kWhole, true);
    const Rect header = corners(L.left() + 16, b + 23, L.right() - 16, b + 40);
    arenaDrawText("PASSIVES", header, Fw::AlignLeftCenter, arenaHighlight, rounded, true);
    arenaDrawText("THIS MATCH", header, Fw::AlignRightCenter, arenaMuted, rounded, true);
    arenaDrawPanel(corners(L.left() + 12, b + 41, L.right() - 12, b + 54), arenaTexture("header-rule.png"), 24, kWhole,
                   true);
    if(passives.empty()) {
        arenaDrawText("Collect power-ups on the arena floor.", corners(L.left() + 16, b + 61, L.right() - 16, b + 92),
                      Fw::AlignLeftCenter, arenaMuted, plain, true);
    }
    for(int i = 0; i < count; ++i) {
        const ArenaPassive& passive = passives[i];
        const std::string word = arenaKindWord(passive.kind);
        // Centres the grid. The 25 gives back the gap after the last column and the one pixel that
        // pw lacks of the full width: with pw 231 and 2 columns the margin is 24 on either side.
        const int x = L.left() + (pw - columns * 104 + 25) / 2 + (i % columns) * 104;
        const int y = b + 63 + (i / columns) * 104;
        arenaDrawPanel(Rect(x, y, 80, 80), arenaTexture("slot-" + word + ".png"), 8, kWhole, true);
        if(passive.kind == ArenaKindSpeed && local) {
            const uint32_t left = local->speedBoostMs;
            const bool urgent = left < 3000;
            // In the last 3 seconds the opacity swings between 0.45 and 1.0 three times a second,
            // driven by now, so it needs a fresh time on every draw.
            const float pulse =
                urgent ? static_cast<float>(0.45 + 0.275 * (1 + std::sin(now * 0.001 * 3 * 2 * kPi))) : 1.0f;
            arenaDrawTexture("icon-speed-2x.png", Rect(x + 18, y + 7, 44, 44), pulse);
            arenaFillRect(corners(x + 6, y + 69, x + 73, y + 73), Color(0, 0, 0, 180));
            // The full bar of 68 pixels stands for 20000 ms: 5000 ms left give 17. Longer times
            // are held at full width, and at 0 the rectangle below is empty.
            const int bar = static_cast<int>(std::min(left / 20000.0, 1.0) * 68);
            arenaFillRect(corners(x + 6, y + 69, x + 5 + bar, y + 73), urgent ? arenaRed : arenaOrange);
            arenaDrawOutlinedText(arenaSecondsText(left), corners(x, y + 51, x + 79, y + 66), Fw::AlignCenter,
                                  urgent ? arenaRed : arenaHighlight, terminus);
        } else {
            arenaDrawTexture("icon-" + word + "-2x.png", Rect(x + 8, y + 8, 64, 64), 1.0f);
        }
        if(passive.kind == ArenaKindMulti || passive.kind == ArenaKindRicochet || passive.kind == ArenaKindSwift) {
            const std::string t = arenaCountText(static_cast<uint32_t>(passive.count));
            // The badge's right edge is fixed at x + 75, so a longer count widens it to the left
            // and stays inside the slot's right border.
            const int w = arenaTextWidth(terminus, t) + 8;
            const Rect badge = corners(x + 76 - w, y + 59, x + 75, y + 75);
            arenaFillRect(badge, Color(10, 9, 13, 215));
            arenaFillRect(corners(badge.left(), badge.top(), badge.right(), badge.top()),
                          arenaAbilityColor(passive.kind));
            arenaDrawText(t, badge, Fw::AlignCenter, arenaHighlight, terminus, false);
        }
        // The name's box is 108 pixels wide, 14 more than the slot on both sides, which keeps it
        // centred under the slot.
        arenaDrawText(arenaKindName(passive.kind), corners(x - 14, y + 82, x + 93, y + 97), Fw::AlignCenter,
                      arenaAbilityColor(passive.kind), rounded, true);
    }
    static const std::pair<const char*, const char*> kControls[] = {
        {"WASD", "Move"}, {"LMB", "Fire ZAZ"}, {"ESC", "Forfeit"}};
    // Three rows of 26 pixels start here, and the last key cap ends 9 pixels above the picture's
    // bottom.
    int y = V.bottom() - 80;
    for(const auto& [key, action] : kControls) {
        // The cap follows the width of its key's text, and the action starts 8 pixels after it, so
        // the actions do not line up in a column.
        const int kw = arenaTextWidth(rounded, key) + 14;
        const Rect cap = corners(L.left() + 8, y, L.left() + 7 + kw, y + 19);
        arenaDrawPanel(cap, arenaTexture("button-secondary.png"), 6, corners(0, 0, 47, 25), true);
        arenaDrawText(key, cap, Fw::AlignCenter, arenaText, rounded, false);
        arenaDrawText(action, corners(L.left() + 15 + kw, y, L.right() - 9, y + 19), Fw::AlignLeftCenter, arenaMuted,
                      plain, true);
        y += 26;
    }

    // Right: the opponent's card and the legend under the map's title.
    b = V.top() + drawPlayerCard(corners(R.left(), V.top(), R.right(), V.top() + 103), opponentSlot(), false, false);
    // True from a picture height of 860 pixels. The 32 extra pixels of the panel are then shared
    // by the eight legend rows, 4 for each step.
    const bool tall = V.bottom() - V.top() > 858;
    const int height = tall ? 352 : 320;
    const int step = tall ? 34 : 30;
    arenaDrawPanel(corners(R.left(), b + 11, R.right(), b + 10 + height), arenaTexture("panel.png"), 12, kWhole, true);
    if(!mapTitle.empty())
        arenaDrawText(mapTitle, corners(R.left() + 16, b + 23, R.right() - 16, b + 42), Fw::AlignLeftCenter,
                      arenaHighlight, arenaFont("sans-bold-16px"), true);
    arenaDrawText("ZAZ ARENA  1 v 1", corners(R.left() + 16, b + 45, R.right() - 16, b + 60), Fw::AlignLeftCenter,
                  arenaViolet, rounded, true);
    arenaDrawPanel(corners(R.left() + 12, b + 63, R.right() - 12, b + 76), arenaTexture("header-rule.png"), 24, kWhole,
                   true);
    static const std::pair<const char*, const char*> kLegend[] = {
        {"icon-swords.png", "Each hit removes 1 HP; 0 HP loses."}, {"icon-mystery.png", "? Mystery: a random passive."},
        {"icon-ricochet.png", "Ricochet: +1 wall bounce."},        {"icon-swift.png", "Swift ZAZ: +35 px/s missiles."},
        {"icon-multi.png", "Multi Shot: +1 missile per shot."},    {"icon-hp.png", "+1 HP: survive one more hit."},
        {"icon-shield.png", "Shield blocks one hit (max 1)."},     {"icon-speed.png", "Speed Boost: 1.5x for 20 s."},
    };
    for(int k = 0; k < 8; ++k) {
        const int rowY = b + 65 + step / 2 + k * step;
        arenaDrawTexture(kLegend[k].first, Rect(R.left() + 16, rowY, 28, 28), 1.0f);
        // The text box is one step high around the icon's middle, so neighbouring rows touch
        // without overlapping. With a step of 30 it runs from rowY - 1 to rowY + 28.
        arenaDrawText(kLegend[k].second,
                      corners(R.left() + 52, rowY + 14 - step / 2, R.right() - 12, rowY + 13 + step - step / 2),
                      Fw::AlignLeftCenter, arenaText, plain, true);
    }
}
