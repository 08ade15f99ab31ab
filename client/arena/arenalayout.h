#pragma once

#include <framework/stdext/rect.h>
#include <framework/stdext/size.h>

/// Where the arena picture and its side panels sit on the window during a match.
struct ArenaLayout
{
    Rect view{Point(0, 0), Point(-1, -1)};
    Size renderSize{-1, -1};
    float scale = 1.0f;
    bool integralScale = true;
    bool sidePanels = false;
    int pixelScale = 1;
    Rect leftPanel{Point(0, 0), Point(-1, -1)};
    Rect rightPanel{Point(0, 0), Point(-1, -1)};
};

/// The design frame of the arena picture and the fixed dialog size.
extern const Size arenaFrameSize;
extern const Size arenaDialogSize;

/// The one layout record, rewritten by the render driver every match frame.
ArenaLayout& arenaLayout();
/// The layout of a window of that client size.
ArenaLayout arenaComputeLayout(const Size& window);

/// The game map panel of the normal interface when it is shown and wide enough, else the window.
Rect arenaGameMapRect();
Rect arenaLeaveQueueButtonRect();
/// The ready-check and forfeit dialog: centred in the picture during a match, else above or
/// below the player.
Rect arenaDialogRect();
/// 0 the primary button, any other value the secondary.
Rect arenaDialogButtonRect(int which);
/// The square of a 14-pixel icon scaled by scale around (cx, cy).
Rect arenaIconRect(float cx, float cy, float scale);
