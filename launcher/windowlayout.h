#pragma once

#include <launcher/windowbackend.h>

#include <optional>
#include <string>

namespace launcher {

// The window's size in device pixels for a DPI and a work area.
struct WindowLayout
{
    int width = 900;
    int height = 580;
    int dpi = 96;
    double scale = 1.0;
};

// The operator's layout preview flags.
struct WindowPreview
{
    int dpi = 0;
    std::string workArea;

    bool active() const { return dpi != 0 || !workArea.empty(); }
};

WindowLayout fitLayout(int dpi, int workWidth, int workHeight);
// A logical box to the device rectangle at scale.
Rect box(double scale, double x, double y, double w, double h);
// Rounds halves away from zero.
int roundScaled(double value);
// The work area with the preview's size ("1366x728"), or unchanged when the preview is absent,
// unreadable or below 800 x 600.
Rect previewWorkArea(const Rect& area, const std::string& preview);
// Centred in the work area, or at the given place; kept inside the area, its left and top
// edges winning.
Rect placeWindow(const Rect& area, int width, int height, const std::optional<std::pair<int, int>>& position);
// "launcher-layout.json".
std::string encodeLayoutReport(int dpi, const WindowLayout& layout, const Rect& area, bool preview);

} // namespace launcher
