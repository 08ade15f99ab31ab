// The ready check and the forfeit confirmation share one dialog; the input handling tests
// clicks against the same button rectangles.
#include <client/arena/arenaclient.h>

#include <algorithm>

#include <client/arena/arenadraw.h>
#include <client/arena/arenalayout.h>
#include <framework/graphics/texture.h>
#include <framework/platform/platformwindow.h>

namespace {

Rect corners(int x1, int y1, int x2, int y2)
{
    return Rect(Point(x1, y1), Point(x2, y2));
}

// Empty, as the right and bottom edges are inclusive: the width is -1 - 0 + 1 = 0. It is passed
// where arenaDrawButton gives the part of the picture to use.
const Rect kWhole(Point(0, 0), Point(-1, -1));

} // namespace

// Hover and press are worked out from the current mouse position at each call, so a button keeps
// no state of its own. A missing picture drops the frame but not the label.
void arenaDrawButton(const Rect& rect, const std::string& label, const std::string& style, const Color& labelColor)
{
    // Puts the edges in order, so the hit test also works for a rectangle given with its corners
    // swapped; drawing still uses rect as passed.
    const Rect area(Point(std::min(rect.left(), rect.right()), std::min(rect.top(), rect.bottom())),
                    Point(std::max(rect.left(), rect.right()), std::max(rect.top(), rect.bottom())));
    const bool hovered = area.contains(ArenaClient::window().getMousePosition());
    // Needs the pointer over the button as well as the bit of value 2 in consumedButtons, so
    // dragging off it ends the pressed look.
    const bool pressed = hovered && g_arena && (g_arena->consumedButtons & 2) != 0;
    const TexturePtr picture = arenaTexture("button-" + style + ".png");
    if(picture) {
        // The picture stacks three bands of equal height, for normal, hovered and pressed: at 90
        // high, the pressed band is rows 60 to 89.
        const int bandHeight = picture->getHeight() / 3;
        const int band = pressed ? 2 : hovered ? 1 : 0;
        arenaDrawPanel(rect, picture, 6,
                       corners(0, band * bandHeight, picture->getWidth() - 1, band * bandHeight + bandHeight - 1),
                       true);
    }
    if(!label.empty())
        arenaDrawText(label, pressed ? rect.translated(Point(0, 1)) : rect, Fw::AlignCenter,
                      hovered ? arenaHighlight : labelColor, arenaFont("sans-bold-16px"), true);
}

// An open forfeit question takes precedence over the offer and returns before the offer is drawn.
// Button 0 forfeits or accepts, button 1 cancels or declines; clicks are tested against the same
// rectangles, so both sides must agree on this numbering.
void ArenaClient::drawDialog(uint64_t now)
{
    const Rect d = arenaDialogRect();
    const int x = d.left();
    const int y = d.top();
    const int r = d.right();
    const BitmapFontPtr rounded = arenaFont("verdana-11px-rounded");
    const BitmapFontPtr plain = arenaFont("verdana-11px-antialised");
    const BitmapFontPtr bold = arenaFont("sans-bold-16px");

    arenaDrawPanel(d, arenaTexture("panel.png"), 12, kWhole, true);
    arenaDrawTexture("icon-swords.png", corners(x + 20, y + 14, x + 51, y + 45), 1.0f);
    arenaDrawText("ZAZ ARENA", corners(x + 60, y + 16, x + 259, y + 43), Fw::AlignLeftCenter, arenaHighlight, bold,
                  true);
    const Rect heading = corners(r - 219, y + 16, r - 20, y + 43);
    if(forfeitDialogOpen)
        arenaDrawText("FORFEIT MATCH", heading, Fw::AlignRightCenter, arenaRed, rounded, true);
    else
        arenaDrawText("OPPONENT FOUND", heading, Fw::AlignRightCenter, arenaViolet, rounded, true);
    arenaDrawPanel(corners(x + 18, y + 50, r - 18, y + 63), arenaTexture("header-rule.png"), 24, kWhole, true);

    if(forfeitDialogOpen) {
        arenaDrawText("Forfeit and return to your previous location?", corners(x, y + 74, r, y + 95), Fw::AlignCenter,
                      arenaText, plain, true);
        arenaDrawText("Your normal character remains safe.", corners(x, y + 100, r, y + 121), Fw::AlignCenter,
                      arenaMuted, plain, true);
        arenaDrawButton(arenaDialogButtonRect(0), "FORFEIT", "danger", arenaText);
        arenaDrawButton(arenaDialogButtonRect(1), "CANCEL", "secondary", arenaText);
        return;
    }

    arenaDrawText("Opponent", corners(x, y + 68, r, y + 83), Fw::AlignCenter, arenaMuted, rounded, true);
    if(!opponentName.empty())
        arenaDrawText(opponentName, corners(x, y + 84, r, y + 107), Fw::AlignCenter, arenaText, bold, true);
    arenaDrawText("ARE YOU READY?", corners(x, y + 112, r, y + 133), Fw::AlignCenter, arenaHighlight, bold, true);
    arenaDrawPanel(corners(x + 56, y + 140, r - 112, y + 151), arenaTexture("bar-track.png"), 3, kWhole, true);
    // Full at 15 seconds or more, and 7500 ms left gives 0.5. Comparing first keeps the unsigned
    // subtraction from wrapping after the deadline.
    const float fraction =
        now >= offerDeadlineMs ? 0.0f : std::min(static_cast<float>(offerDeadlineMs - now) / 15000.0f, 1.0f);
    const int trackWidth = (r - 112) - (x + 56) + 1;
    // Two pixels stay free at each end of the track: a 204 wide track at one half gives 100, from
    // x + 58 to x + 157.
    const int fill = static_cast<int>((trackWidth - 4) * fraction);
    const uint64_t remaining = offerDeadlineMs > now ? offerDeadlineMs - now : 0;
    if(fill > 0)
        arenaDrawPanel(corners(x + 58, y + 143, x + 57 + fill, y + 148),
                       arenaTexture(remaining < 5000 ? "bar-fill-red.png" : "bar-fill-gold.png"), 2, kWhole, true);
    arenaDrawText(arenaSecondsText(remaining), corners(r - 104, y + 136, r - 57, y + 155), Fw::AlignLeftCenter,
                  remaining < 5000 ? arenaRed : arenaText, arenaFont("terminus-14px-bold"), true);
    arenaDrawButton(arenaDialogButtonRect(0), "ACCEPT", "primary", arenaHighlight);
    arenaDrawButton(arenaDialogButtonRect(1), "DECLINE", "secondary", arenaText);
}
