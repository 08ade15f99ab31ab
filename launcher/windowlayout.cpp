/*
 * Works out the window's size, place and report by arithmetic alone, with no window calls.
 * fitLayout chooses the scale for a logical 900 x 580 window, box maps logical boxes with that
 * scale, and placeWindow keeps the result in a work area, which previewWorkArea may have replaced.
 */
#include <launcher/windowlayout.h>
#include <launcher/strictjson.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace launcher {
namespace {

constexpr double s_logicalWidth = 900;
constexpr double s_logicalHeight = 580;

// A decimal number of at most six digits, the whole text.
std::optional<int> decimal(const std::string& text)
{
    // Six digits fit an int, so atoi cannot overflow; signs and spaces are refused below.
    if(text.empty() || text.size() > 6)
        return std::nullopt;
    for(char c : text)
        if(c < '0' || c > '9')
            return std::nullopt;
    return std::atoi(text.c_str());
}

} // namespace

int roundScaled(double value)
{
    return static_cast<int>(std::lround(value));
}

WindowLayout fitLayout(int dpi, int workWidth, int workHeight)
{
    // Leaves 32 pixels free on each axis. With 1366 x 728 at 144 DPI, fit is min(1.48, 1.2) = 1.2,
    // below the 1.5 of the DPI, and the window becomes 1080 x 696.
    double fit = std::min((workWidth - 32) / s_logicalWidth, (workHeight - 32) / s_logicalHeight);
    WindowLayout layout;
    layout.dpi = std::max(dpi, 96);
    // The lower bound wins over fit, so the window never gets smaller than 585 x 377.
    layout.scale = std::max(0.65, std::min(layout.dpi / 96.0, fit));
    layout.width = roundScaled(s_logicalWidth * layout.scale);
    layout.height = roundScaled(s_logicalHeight * layout.scale);
    return layout;
}

Rect box(double scale, double x, double y, double w, double h)
{
    // Edges are rounded, not sizes, so boxes that touch logically still touch on the device.
    return Rect{roundScaled(x * scale), roundScaled(y * scale), roundScaled((x + w) * scale),
                roundScaled((y + h) * scale)};
}

Rect previewWorkArea(const Rect& area, const std::string& preview)
{
    size_t x = preview.find('x');
    if(x == std::string::npos)
        return area;
    auto width = decimal(preview.substr(0, x));
    auto height = decimal(preview.substr(x + 1));
    if(!width || !height || *width < 800 || *height < 600)
        return area;
    return Rect{area.L, area.T, area.L + *width, area.T + *height};
}

Rect placeWindow(const Rect& area, int width, int height, const std::optional<std::pair<int, int>>& position)
{
    int left = position ? position->first : area.L + (area.width() - width) / 2;
    int top = position ? position->second : area.T + (area.height() - height) / 2;
    // The max comes last so that the left edge wins: a width of 900 in an area from 0 to 800 gives
    // -100, then 0.
    left = std::max(std::min(left, area.R - width), area.L);
    top = std::max(std::min(top, area.B - height), area.T);
    return Rect{left, top, left + width, top + height};
}

std::string encodeLayoutReport(int dpi, const WindowLayout& layout, const Rect& area, bool preview)
{
    // nlohmann::json keeps its keys in alphabetical order.
    nlohmann::json report = {{"dpi", dpi},
                             {"height", layout.height},
                             {"preview", preview},
                             {"scale", layout.scale},
                             {"width", layout.width},
                             {"workHeight", area.height()},
                             {"workWidth", area.width()}};
    return json::encode(report, true);
}

} // namespace launcher
