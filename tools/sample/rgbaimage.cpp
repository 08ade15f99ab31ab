/*
 * Paints soft-edged shapes into a picture with alpha and hands it out as PNG bytes. Most shapes
 * visit every pixel of the image, measure the signed distance from its centre to their edge, turn
 * that into a coverage with cover(), and leave the mixing to blend(). Since blend() also ignores
 * points outside the image, shapes and drawn pictures may hang over the border. Order matters, as
 * each shape lies over the earlier ones.
 */
#include <tools/sample/rgbaimage.h>

#include <algorithm>
#include <cmath>

#include <tools/sample/pngwriter.h>

namespace sampleart {

namespace {

// How much of a pixel lies inside a shape whose edge is `distance` away (negative inside).
double cover(double distance)
{
    // An edge right through the pixel's centre covers half of it; 0.25 outside leaves a quarter,
    // and half a pixel or more leaves nothing.
    return std::clamp(0.5 - distance, 0.0, 1.0);
}

// The radius is taken off the half sizes first and off the distance last, which rounds the
// corners. For a 20 x 10 rectangle with radius 3 the centre gives -2 - 3 = -5, its distance to the
// nearest edge, and the middle of the right side gives 0.
double roundRectDistance(double px, double py, double x, double y, double w, double h, double radius)
{
    const double cx = x + w / 2, cy = y + h / 2;
    const double qx = std::abs(px - cx) - (w / 2 - radius), qy = std::abs(py - cy) - (h / 2 - radius);
    const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

double segmentDistance(double px, double py, double x0, double y0, double x1, double y1)
{
    const double dx = x1 - x0, dy = y1 - y0;
    // This is the squared length, which the projection needs without a root. Limiting t to 0 to 1
    // makes points beyond an end measure to that end, hence the round caps; equal ends give a dot.
    const double length = dx * dx + dy * dy;
    const double t = length > 0 ? std::clamp(((px - x0) * dx + (py - y0) * dy) / length, 0.0, 1.0) : 0.0;
    return std::hypot(px - (x0 + t * dx), py - (y0 + t * dy));
}

} // namespace

RgbaImage::RgbaImage(int width, int height)
    : m_width(width), m_height(height), m_pixels(static_cast<size_t>(width) * height, Rgba{0, 0, 0, 0})
{}

Rgba RgbaImage::at(int x, int y) const
{
    if(x < 0 || y < 0 || x >= m_width || y >= m_height)
        return Rgba{0, 0, 0, 0};
    return m_pixels[static_cast<size_t>(y) * m_width + x];
}

void RgbaImage::blend(int x, int y, const Rgba& color, double coverage)
{
    if(x < 0 || y < 0 || x >= m_width || y >= m_height || coverage <= 0)
        return;
    Rgba& p = m_pixels[static_cast<size_t>(y) * m_width + x];
    const double a = color.a / 255.0 * std::min(coverage, 1.0);
    const double under = p.a / 255.0 * (1 - a);
    // Colours are stored without alpha multiplied in, so the sum is divided by the resulting
    // alpha. Half-covering white over opaque black gives grey 128, while over a clear pixel it
    // stays white with an alpha of 128.
    const double out = a + under;
    if(out <= 0)
        return;
    auto channel = [&](uint8_t top, uint8_t bottom) {
        return static_cast<uint8_t>(std::lround((top * a + bottom * under) / out));
    };
    p = Rgba{channel(color.r, p.r), channel(color.g, p.g), channel(color.b, p.b),
             static_cast<uint8_t>(std::lround(out * 255))};
}

void RgbaImage::fillRoundRect(double x, double y, double w, double h, double radius, const Rgba& color)
{
    for(int py = 0; py < m_height; ++py)
        for(int px = 0; px < m_width; ++px)
            blend(px, py, color, cover(roundRectDistance(px + 0.5, py + 0.5, x, y, w, h, radius)));
}

void RgbaImage::fillDisc(double cx, double cy, double radius, const Rgba& color)
{
    for(int py = 0; py < m_height; ++py)
        for(int px = 0; px < m_width; ++px)
            blend(px, py, color, cover(std::hypot(px + 0.5 - cx, py + 0.5 - cy) - radius));
}

void RgbaImage::line(double x0, double y0, double x1, double y1, double thickness, const Rgba& color)
{
    for(int py = 0; py < m_height; ++py)
        for(int px = 0; px < m_width; ++px)
            blend(px, py, color, cover(segmentDistance(px + 0.5, py + 0.5, x0, y0, x1, y1) - thickness / 2));
}

void RgbaImage::fillPolygon(const std::vector<std::pair<double, double>>& points, const Rgba& color)
{
    const auto inside = [&](double px, double py) {
        bool in = false;
        // Even-odd rule: each side crossed to the right of the point flips the result. A side
        // counts only if its ends lie on different sides of the row, so the division never meets
        // equal heights. With no points the loop does not run and nothing is inside.
        for(size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const auto [xi, yi] = points[i];
            const auto [xj, yj] = points[j];
            if((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi)
                in = !in;
        }
        return in;
    };
    for(int py = 0; py < m_height; ++py)
        for(int px = 0; px < m_width; ++px) {
            int hits = 0;
            for(int sy = 0; sy < 4; ++sy)
                for(int sx = 0; sx < 4; ++sx)
                    hits += inside(px + (sx + 0.5) / 4, py + (sy + 0.5) / 4);
            blend(px, py, color, hits / 16.0);
        }
}

void RgbaImage::ring(double cx, double cy, double radius, double thickness, const Rgba& color)
{
    // The distance to the circle itself is used, so a radius of 10 and a thickness of 2 fill the
    // band from 9 to 11.
    for(int py = 0; py < m_height; ++py)
        for(int px = 0; px < m_width; ++px)
            blend(px, py, color, cover(std::abs(std::hypot(px + 0.5 - cx, py + 0.5 - cy) - radius) - thickness / 2));
}

void RgbaImage::glow(double cx, double cy, double radius, const Rgba& color)
{
    for(int py = 0; py < m_height; ++py)
        for(int px = 0; px < m_width; ++px) {
            // Squaring makes the glow fall off quickly: halfway to the radius the coverage is
            // 0.25.
            const double t = 1 - std::hypot(px + 0.5 - cx, py + 0.5 - cy) / radius;
            if(t > 0)
                blend(px, py, color, t * t);
        }
}

void RgbaImage::draw(const RgbaImage& other, int x, int y)
{
    for(int py = 0; py < other.m_height; ++py)
        for(int px = 0; px < other.m_width; ++px)
            blend(x + px, y + py, other.at(px, py));
}

std::string RgbaImage::png() const
{
    std::vector<uint8_t> bytes;
    bytes.reserve(m_pixels.size() * 4);
    for(const Rgba& p : m_pixels)
        bytes.insert(bytes.end(), {p.r, p.g, p.b, p.a});
    return pngBytes(m_width, m_height, bytes);
}

} // namespace sampleart
