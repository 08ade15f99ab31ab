// What the arena draws over the normal game screen (queue panel, result banner) and over its
// own picture (status lines), and which dialog is up.
#include <client/arena/arenaclient.h>

#include <algorithm>
#include <cstdio>

#include <client/arena/arenadraw.h>
#include <client/arena/arenalayout.h>
#include <framework/graphics/painter.h>
#include <framework/graphics/texture.h>
#include <framework/platform/platformwindow.h>

namespace {

// Both corners belong to the rectangle, so x1 14 and x2 45 make it 32 wide. That explains the -1
// in callers that start from a width.
Rect corners(int x1, int y1, int x2, int y2)
{
    return Rect(Point(x1, y1), Point(x2, y2));
}

// An empty rectangle, its far corner lying one before the near one. It goes to arenaDrawPanel
// where no band of the texture is picked.
const Rect kWhole(Point(0, 0), Point(-1, -1));

const Color& toneAccent(uint8_t tone)
{
    switch(tone) {
    case 1: return arenaGreen;
    case 2: return arenaOrange;
    case 3: return arenaRed;
    case 4: return arenaHighlight;
    default: return arenaViolet;
    }
}

// Used only when a status line brings no icon of its own; tones 2 and 4 share the swords.
const char* toneIcon(uint8_t tone)
{
    switch(tone) {
    case 1: return "icon-crown.png";
    case 3: return "icon-skull.png";
    default: return "icon-swords.png";
    }
}

struct ResultLook
{
    // Points at one of the shared palette colours, so a ResultLook owns nothing.
    const Color* accent;
    const char* title;
    const char* icon;
};

ResultLook resultLook(uint8_t code)
{
    switch(code) {
    case 1: return {&arenaGold, "title-victory.png", "icon-crown-2x.png"};
    case 2: return {&arenaRed, "title-defeat.png", "icon-skull-2x.png"};
    case 3: return {&arenaDeepViolet, "title-forfeit.png", "icon-swords-2x.png"};
    // Any code besides 1 to 3 is presented as a cancelled match.
    default: return {&arenaDeepViolet, "title-cancelled.png", "icon-swords-2x.png"};
    }
}

// Share of span elapsed between two times, capped at 1: 90 ms of 180 is 0.5. The subtraction is
// unsigned, so callers must make sure that to is not before from.
float fade(uint64_t from, uint64_t to, float span)
{
    return std::min(static_cast<float>(to - from) / span, 1.0f);
}

// Minutes are not wrapped into hours, and seconds are padded: 125000 ms reads 2:05.
std::string queueTimeText(uint64_t waitedMs)
{
    char seconds[8];
    std::snprintf(seconds, sizeof(seconds), "%02u", static_cast<unsigned>((waitedMs / 1000) % 60));
    return "In queue  " + std::to_string(waitedMs / 60000) + ":" + seconds;
}

} // namespace

// Paints back to front: queue panel and result banner outside a match, then the status lines, then
// at most one dialog.
void ArenaClient::drawOverlay()
{
    const uint64_t now = elapsedMs();
    if(!inMatch) {
        if(hasQueueState())
            drawQueuePanel(now);
        drawResultBanner(now);
    }
    // Has to run before the fade-out below, which subtracts now from untilMs and would wrap for an
    // expired line.
    statusHistory.erase(std::remove_if(statusHistory.begin(), statusHistory.end(),
                                       [now](const ArenaStatusLine& line) { return line.untilMs <= now; }),
                        statusHistory.end());
    if(!statusHistory.empty()) {
        const Rect gameMap = inMatch ? Rect() : arenaGameMapRect();
        const Rect base = inMatch ? arenaLayout().view : gameMap;
        // Without side panels the lines start 58 pixels lower in the match view.
        int top = inMatch ? base.top() + 14 + (arenaLayout().sidePanels ? 0 : 58) : base.top() + 12;
        const bool pushed = !inMatch && hasQueueState();
        const BitmapFontPtr font = arenaFont("verdana-11px-antialised");
        for(const ArenaStatusLine& line : statusHistory) {
            // The 88 extra pixels leave room for the accent bar, icon and margins around the text;
            // a text 300 wide gives a panel of 388.
            const int w = font ? std::clamp(arenaTextWidth(font, line.text) + 88, 260, 460) : 260;
            int x = base.left() + (base.width() - w) / 2;
            // The queue panel ends 351 pixels from the same left origin, so starting at 363 or
            // later keeps the two apart.
            if(pushed)
                x = std::max(x, std::max(gameMap.left(), 0) + 363);
            // The smaller of the fade-in and fade-out wins. A line shown 90 ms ago with 3 seconds
            // left has alpha 0.5, and one whose start is still ahead stays invisible.
            const float alpha = std::min(now >= line.shownAtMs ? fade(line.shownAtMs, now, 180.0f) : 0.0f,
                                         fade(now, line.untilMs, 450.0f));
            g_painter->setOpacity(alpha);
            arenaDrawPanel(corners(x, top, x + w - 1, top + 37), arenaTexture("panel-compact.png"), 8, kWhole, true);
            arenaFillRect(corners(x + 5, top + 6, x + 7, top + 31), toneAccent(line.tone));
            arenaDrawTexture(line.icon.empty() ? toneIcon(line.tone) : line.icon,
                             corners(x + 14, top + 3, x + 45, top + 34), alpha);
            g_painter->setOpacity(alpha);
            if(!line.text.empty())
                arenaDrawText(line.text, corners(x + 52, top, x + w - 9, top + 37), Fw::AlignLeftCenter, arenaText,
                              font, true);
            g_painter->setOpacity(1.0f);
            // The panel is 38 pixels high, which leaves a gap of 6.
            top += 44;
        }
    }
    // An unanswered offer takes precedence over the forfeit dialog, and the return keeps
    // drawDialog from running twice in a frame. Once answered, confirmed or past its deadline, the
    // offer no longer holds the screen.
    if(offerId != 0 && !offerConfirmed && offerAnswer == 0 && now < offerDeadlineMs) {
        drawDialog(now);
        return;
    }
    if(forfeitDialogOpen)
        drawDialog(now);
}

// The spinner and status text follow the offer: searching, acceptance being sent, or accepted. The
// bottom row holds either the waiting time with the leave button or the countdown.
void ArenaClient::drawQueuePanel(uint64_t now)
{
    const Rect g = arenaGameMapRect();
    const int x = std::max(g.left(), 0);
    const int y = g.top();
    arenaDrawPanel(corners(x + 12, y + 12, x + 351, y + 109), arenaTexture("panel.png"), 12, kWhole, true);
    const bool confirmed = offerId != 0 && offerConfirmed;
    if(confirmed) {
        arenaDrawTexture("icon-swords.png", corners(x + 32, y + 45, x + 63, y + 76), 1.0f);
        arenaDrawSpinner(Point(x + 48, y + 61), now, arenaGreen);
    } else {
        arenaDrawSpinner(Point(x + 48, y + 61), now, arenaGold);
    }
    arenaDrawText("ZAZ ARENA", corners(x + 76, y + 24, x + 275, y + 45), Fw::AlignLeftCenter, arenaHighlight,
                  arenaFont("sans-bold-16px"), true);
    const BitmapFontPtr font = arenaFont("verdana-11px-antialised");
    const Rect statusRect = corners(x + 76, y + 48, x + 339, y + 65);
    if(confirmed)
        arenaDrawText("Accepted. Waiting for your opponent...", statusRect, Fw::AlignLeftCenter, arenaGreen, font,
                      true);
    else if(offerId != 0 && offerAnswer == 1)
        arenaDrawText("Sending your acceptance...", statusRect, Fw::AlignLeftCenter, arenaText, font, true);
    else
        arenaDrawText("Searching for an opponent...", statusRect, Fw::AlignLeftCenter, arenaText, font, true);

    const BitmapFontPtr rounded = arenaFont("verdana-11px-rounded");
    if(queued) {
        const Rect b = arenaLeaveQueueButtonRect();
        // The guard avoids an unsigned wrap when the join time is not yet past.
        const uint64_t waited = now > queueJoinedAtMs ? now - queueJoinedAtMs : 0;
        arenaDrawText(queueTimeText(waited), corners(x + 76, b.top(), x + 215, b.bottom()), Fw::AlignLeftCenter,
                      arenaMuted, rounded, true);
        const bool hovered = b.contains(window().getMousePosition());
        const TexturePtr button = arenaTexture("button-danger.png");
        if(button) {
            // The button texture stacks three states of equal height, of which the first two are
            // used here. At 66 pixels high, hovering picks rows 22 to 43.
            const int band = button->getHeight() / 3;
            const int top = hovered ? band : 0;
            arenaDrawPanel(b, button, 6, corners(0, top, button->getWidth() - 1, top + band - 1), true);
        }
        arenaDrawText("LEAVE QUEUE", b, Fw::AlignCenter, hovered ? arenaHighlight : arenaText, font, true);
        // While queued, the bottom row is taken, so the countdown appears only for a confirmed
        // player no longer in the queue.
        return;
    }
    if(confirmed) {
        const uint64_t remaining = offerDeadlineMs > now ? offerDeadlineMs - now : 0;
        arenaDrawPanel(corners(x + 76, y + 78, x + 285, y + 87), arenaTexture("bar-track.png"), 3, kWhole, true);
        // 15 seconds or more fill all 206 pixels, two short of the track at either end; 7500 ms
        // gives 103.
        const int fill = static_cast<int>(std::min(static_cast<double>(remaining) / 15000.0, 1.0) * 206);
        // A fill of 0 would put the right corner left of the left one.
        if(fill > 0)
            arenaDrawPanel(corners(x + 78, y + 80, x + 77 + fill, y + 85), arenaTexture("bar-fill-green.png"), 2,
                           kWhole, true);
        arenaDrawText(arenaSecondsText(remaining), corners(x + 291, y + 73, x + 340, y + 92), Fw::AlignLeftCenter,
                      arenaMuted, rounded, true);
    }
}

// Shows the result for 5200 ms from resultAtMs, where 0 means there is none. The guard also keeps
// the fade-out's unsigned subtraction from wrapping.
void ArenaClient::drawResultBanner(uint64_t now)
{
    if(resultAtMs == 0 || now >= resultAtMs + 5200)
        return;
    const Rect base = inMatch ? arenaLayout().view : arenaGameMapRect();
    const int h = base.height();
    // 14 percent down the view but at least 20 pixels: a height of 600 gives 84, a height of 100
    // gives 20.
    const int top = base.top() + std::max(20, 14 * h / 100);
    const float alpha =
        std::min(now >= resultAtMs ? fade(resultAtMs, now, 220.0f) : 0.0f, fade(now, resultAtMs + 5200, 600.0f));
    const ResultLook look = resultLook(resultCode);

    g_painter->setOpacity(alpha * 0.92f);
    arenaFillRect(corners(base.left(), top, base.right(), top + 195), Color(12, 11, 16, 220));
    g_painter->setOpacity(alpha);
    arenaFillRect(corners(base.left(), top, base.right(), top + 1), *look.accent);
    g_painter->setOpacity(alpha);
    arenaFillRect(corners(base.left(), top + 194, base.right(), top + 195), *look.accent);

    const TexturePtr title = arenaTexture(look.title, true);
    // If the title texture is not available its size counts as 0, so the icons and text below
    // still get a position.
    const int tw = title ? title->getWidth() : 0;
    const int th = title ? title->getHeight() : 0;
    const double age = now >= resultAtMs ? static_cast<double>(now - resultAtMs) : 0.0;
    // The title starts at 118 percent and settles to full size within 260 ms; at 130 ms the scale
    // is 1.09.
    const double k = 1.0 + 0.18 * std::max(0.0, 1.0 - age / 260.0);
    const int w = static_cast<int>(tw * k);
    const int hh = static_cast<int>(th * k);
    const int tx = base.left() + (base.width() - w) / 2;
    // Centres the scaled title on its final height, so it shrinks in place while the text below,
    // placed from th, stays still.
    const int ty = top + 18 + (th - hh) / 2;
    arenaDrawTexture(look.title, Rect(tx, ty, w, hh), alpha, true);
    const int iconTop = top + 18 + (th - 64) / 2;
    // Placed from the scaled title's edges, so both icons move inward as it shrinks.
    arenaDrawTexture(look.icon, corners(tx - 80, iconTop, tx - 17, iconTop + 63), alpha);
    arenaDrawTexture(look.icon, corners(tx + w + 15, iconTop, tx + w + 78, iconTop + 63), alpha);

    g_painter->setOpacity(alpha);
    if(!resultReason.empty())
        arenaDrawText(resultReason, corners(base.left(), top + th + 24, base.right(), top + th + 45), Fw::AlignCenter,
                      arenaText, arenaFont("sans-bold-16px"), true);
    g_painter->setOpacity(alpha);
    const char* line = now < resultAtMs + 1600 ? "Returning to the normal world..."
                                               : "Back in the normal world. Your character is safe.";
    arenaDrawText(line, corners(base.left(), top + th + 52, base.right(), top + th + 69), Fw::AlignCenter, arenaMuted,
                  arenaFont("verdana-11px-antialised"), true);
    // Leaves the painter opaque for whatever is drawn next, such as the status lines.
    g_painter->setOpacity(1.0f);
}
