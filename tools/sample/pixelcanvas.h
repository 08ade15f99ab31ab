#pragma once

#include <cstdint>
#include <vector>

#include <tools/objects/sprgenerator.h>

namespace sampleart {

struct Rgba
{
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 255;
};

// The colour made lighter (factor above 1) or darker (below 1).
Rgba shade(const Rgba& color, double factor);
// From a (t = 0) to b (t = 1).
Rgba mix(const Rgba& a, const Rgba& b, double t);
// A fixed pseudo-random number from 0 to 99 for the point and purpose, for texture.
int noise(int x, int y, int salt);

// A picture of whole tiles painted pixel by pixel, cut into the 32 x 32 sprites of an
// appearance. Pixels are either opaque or clear: the sprite file keeps no alpha.
class PixelCanvas
{
public:
    explicit PixelCanvas(int width = 32, int height = 32);

    int width() const { return m_width; }
    int height() const { return m_height; }
    Rgba at(int x, int y) const;
    // Points outside the canvas are ignored.
    void set(int x, int y, const Rgba& color);
    // Sets the point only where something is painted already.
    void tint(int x, int y, double factor);
    void fillRect(int x, int y, int w, int h, const Rgba& color);
    // A filled ellipse, shaded from light at the upper left to dark at the lower right.
    void fillBall(double cx, double cy, double rx, double ry, const Rgba& color, double contrast = 0.35);
    void line(int x0, int y0, int x1, int y1, const Rgba& color);
    // A dark one-pixel rim around everything painted, as pixel art outlines its shapes.
    void outline(const Rgba& color);

    // The sprites in the order an appearance lists them: the tile the thing stands on (the
    // lower right one) first, then leftwards, then the row above.
    std::vector<tools::SprSprite> sprites() const;

private:
    int m_width;
    int m_height;
    std::vector<Rgba> m_pixels;
};

} // namespace sampleart
