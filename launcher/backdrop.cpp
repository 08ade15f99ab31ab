/*
 * Crops, scales and darkens an RGB picture into an opaque four-byte backdrop of the requested
 * size. makeBackdrop maps each target pixel back to its nearest source pixel and blends it toward
 * a tint by the weight from darkening.
 */
#include <launcher/backdrop.h>

#include <algorithm>
#include <cmath>

namespace launcher {
namespace {

constexpr double s_tint[3] = {17, 10, 25};

// How far pixel (column, row) is pulled toward the tint.
double darkening(int column, int row, int width, int height)
{
    double v = static_cast<double>(row) / height;
    // The weight is 0.46 in the middle column and 0.65 at the sides.
    double w = std::fabs(static_cast<double>(column) / width - 0.5) * 0.38 + 0.46;
    if(v > 0.55)
        w += std::min(0.5, (v - 0.55) * 1.6);
    if(v < 0.11)
        w += 0.18;
    // The cap leaves at least 4 percent of the picture visible.
    return std::min(0.96, w);
}

} // namespace

Picture makeBackdrop(const Picture& artwork, int width, int height)
{
    Picture backdrop;
    // Sizes without pixels give an empty picture.
    if(width <= 0 || height <= 0 || artwork.width <= 0 || artwork.height <= 0)
        return backdrop;
    backdrop.width = width;
    backdrop.height = height;
    backdrop.pixels.resize(static_cast<size_t>(width) * height * 4);

    // The left quarter is not used: a 1536 wide picture starts at column 384.
    const int left = static_cast<int>(0.25 * artwork.width);
    const int usedWidth = artwork.width - left;
    // The larger ratio fills both sides. For 900 x 600 from 1536 x 1024 it is 0.78125; the height
    // scales to 800 and loses 100 at top and bottom.
    const double s = std::max(static_cast<double>(width) / usedWidth, static_cast<double>(height) / artwork.height);
    const double scaledWidth = usedWidth * s, scaledHeight = artwork.height * s;
    for(int i = 0; i < height; ++i) {
        int row = static_cast<int>(((scaledHeight - height) * 0.5 + i) / s);
        row = std::clamp(row, 0, artwork.height - 1);
        for(int j = 0; j < width; ++j) {
            int column = left + static_cast<int>((j + (scaledWidth - width) * 0.5) / s);
            column = std::clamp(column, 0, artwork.width - 1);
            const uint8_t* from = &artwork.pixels[(static_cast<size_t>(row) * artwork.width + column) * 3];
            uint8_t* to = &backdrop.pixels[(static_cast<size_t>(i) * width + j) * 4];
            double w = darkening(j, i, width, height);
            // Reverses the channels from RGB to BGR.
            for(int c = 0; c < 3; ++c)
                to[2 - c] = static_cast<uint8_t>(s_tint[c] * w + from[c] * (1 - w));
            to[3] = 255;
        }
    }
    return backdrop;
}

} // namespace launcher
