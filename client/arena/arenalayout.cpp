/*
 * Works out, in window pixels, where the arena picture, its side panels, the dialog and the
 * buttons go. During a match the dialog is placed from the shared record behind arenaLayout(), and
 * otherwise from the game map panel. arenaComputeLayout only returns a layout and does not store
 * it, so the record has to be filled before a match dialog is placed. Buttons are derived from the
 * dialog's rectangle and move with it.
 */
#include <client/arena/arenalayout.h>

#include <algorithm>
#include <cmath>

#include <client/arena/arenaclient.h>
#include <framework/platform/platformwindow.h>
#include <framework/ui/uimanager.h>
#include <framework/ui/uiwidget.h>

const Size arenaFrameSize(608, 480);
const Size arenaDialogSize(432, 224);

namespace {

Rect corners(int x1, int y1, int x2, int y2)
{
    return Rect(Point(x1, y1), Point(x2, y2));
}

bool shownAndFound(const UIWidgetPtr& widget)
{
    return widget && !widget->hasState(Fw::HiddenState);
}

Rect windowRect()
{
    const Size size = ArenaClient::window().getSize();
    return corners(0, 0, size.width() - 1, size.height() - 1);
}

} // namespace

ArenaLayout& arenaLayout()
{
    static ArenaLayout layout;
    return layout;
}

ArenaLayout arenaComputeLayout(const Size& window)
{
    const int winW = window.width();
    const int winH = window.height();
    // Fits 608 by 480 with 8 pixels free on every side and rounds down to a whole number from 2
    // on. A 1920 by 1080 window gives 2.21, so 2, and a picture of 1216 by 960 at (352, 60).
    float s = std::min(static_cast<float>(winW - 16) / 608.0f, static_cast<float>(winH - 16) / 480.0f);
    if(s >= 2.0f)
        s = std::floor(s);
    ArenaLayout layout;
    // Keeps the picture's size positive in a tiny window, even if it then no longer fits.
    layout.scale = std::max(s, 0.25f);
    const int wd = static_cast<int>(std::lroundf(608.0f * layout.scale));
    const int hd = static_cast<int>(std::lroundf(480.0f * layout.scale));
    const int x1 = (winW - wd) / 2;
    const int y1 = (winH - hd) / 2;
    layout.view = corners(x1, y1, x1 + wd - 1, y1 + hd - 1);
    layout.renderSize = Size(wd, hd);
    if(std::fabs(layout.scale - std::roundf(layout.scale)) < 0.001f) {
        layout.integralScale = true;
        layout.pixelScale = static_cast<int>(std::lroundf(layout.scale));
    } else if(layout.scale < 1.0f) {
        layout.integralScale = true;
        layout.pixelScale = 1;
    } else {
        layout.integralScale = false;
        // Rounds up, so a scale of 1.84 gives 2.
        layout.pixelScale = static_cast<int>(std::ceil(layout.scale));
    }
    // The panel rectangles are filled in either way and can be too narrow or inverted, so this
    // flag has to be checked before they are used. At x1 = 352 each panel is 336 pixels wide.
    layout.sidePanels = x1 - 16 > 235;
    layout.leftPanel = corners(8, 12, x1 - 9, winH - 13);
    layout.rightPanel = corners(x1 + wd + 8, 12, x1 + wd + 8 + (x1 - 16) - 1, winH - 13);
    return layout;
}

Rect arenaGameMapRect()
{
    const UIWidgetPtr& root = g_ui.getRootWidget();
    const UIWidgetPtr game = root ? root->recursiveGetChildById("gameRootPanel") : nullptr;
    if(shownAndFound(game)) {
        const UIWidgetPtr map = game->recursiveGetChildById("gameMapPanel");
        if(shownAndFound(map) && map->getRect().right() - map->getRect().left() > 99)
            return map->getRect();
    }
    return windowRect();
}

Rect arenaLeaveQueueButtonRect()
{
    const Rect g = arenaGameMapRect();
    const int x = std::max(g.left(), 0);
    const int y = g.top();
    return corners(x + 229, y + 70, x + 336, y + 97);
}

Rect arenaDialogRect()
{
    const bool match = g_arena && g_arena->inMatch;
    const Rect base = match ? arenaLayout().view : arenaGameMapRect();
    const int bw = base.width();
    const int bh = base.height();
    const int x = base.left() + (bw - 432) / 2;
    int y;
    if(match) {
        y = base.top() + (bh - 224) / 2;
    } else {
        // Takes the map as 15 by 11 tiles, with at least 16 pixels to a tile. On a 960 by 704
        // panel at the origin, tile is 64 and the dialog goes above the middle at y = 52. At 480
        // by 352 that would be -92, so it goes below, held at 123 to stay inside the panel.
        const int tile = std::max(16, std::min(bw / 15, bh / 11));
        const int cy = base.top() + bh / 2;
        const int above = cy - tile - 224 - 12;
        if(base.top() + 7 < above)
            y = above;
        else
            y = std::min(cy + (2 * tile) / 3 + 8, base.bottom() - 228);
    }
    return corners(x, y, x + 431, y + 223);
}

Rect arenaDialogButtonRect(int which)
{
    const Rect d = arenaDialogRect();
    // Two buttons of 150 pixels with 20 between them leave 56 on either side of the 432-pixel
    // dialog.
    const int x = d.left() + (which == 0 ? 56 : 226);
    return corners(x, d.bottom() - 55, x + 149, d.bottom() - 20);
}

Rect arenaIconRect(float cx, float cy, float scale)
{
    const int side = std::max(1, static_cast<int>(std::lroundf(scale * 14)));
    const int x = static_cast<int>(std::lroundf(cx - side * 0.5f));
    const int y = static_cast<int>(std::lroundf(cy - side * 0.5f));
    return Rect(x, y, side, side);
}
