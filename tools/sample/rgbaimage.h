#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <tools/sample/pixelcanvas.h>

namespace sampleart {

// A picture with real alpha for the interface, painted with soft edges: each shape covers a
// pixel by how much of it lies inside, and paints over what is there.
class RgbaImage
{
public:
    RgbaImage(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    Rgba at(int x, int y) const;
    // Paints the colour over the pixel with its alpha times the coverage (0 to 1).
    void blend(int x, int y, const Rgba& color, double coverage = 1.0);
    // A rectangle with corners rounded by the radius, at (x, y) of w by h.
    void fillRoundRect(double x, double y, double w, double h, double radius, const Rgba& color);
    void fillDisc(double cx, double cy, double radius, const Rgba& color);
    // A line of the thickness with round ends.
    void line(double x0, double y0, double x1, double y1, double thickness, const Rgba& color);
    // A filled polygon of the corner points, its edges smoothed by sampling each pixel 4 x 4.
    void fillPolygon(const std::vector<std::pair<double, double>>& points, const Rgba& color);
    // A circle's outline of the thickness.
    void ring(double cx, double cy, double radius, double thickness, const Rgba& color);
    // A glow: the colour at the centre fading to nothing at the radius.
    void glow(double cx, double cy, double radius, const Rgba& color);
    // Another picture painted over this one with its top left at (x, y).
    void draw(const RgbaImage& other, int x, int y);

    std::string png() const;

private:
    int m_width;
    int m_height;
    std::vector<Rgba> m_pixels;
};

} // namespace sampleart
