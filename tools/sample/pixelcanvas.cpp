/*
 * Holds a picture as rows of opaque or clear pixels and turns it into run-length sprites. The
 * shapes all write through set(), which drops points outside the canvas, so they can be placed
 * partly off the edge without checks of their own. An alpha of 0 is the one mark of an unpainted
 * pixel: tint(), outline() and the cutting into sprites all go by it.
 */
#include <tools/sample/pixelcanvas.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace sampleart {

namespace {

// Rounds before limiting, so a bright colour saturates instead of wrapping: 206 * 1.2 gives 247,
// while 250 * 1.2 gives 255.
uint8_t channel(double value)
{
    return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

// Reads one tile as a single stream of 1024 pixels, so a run may continue from one row into the
// next. Each run holds the clear pixels before it and then its colours: 5 clear, 3 painted, 2
// clear and 1 painted give the runs (5, 3) and (2, 1). Clear pixels after the last painted one are
// not recorded.
tools::SprSprite cut(const PixelCanvas& canvas, int left, int top)
{
    tools::SprSprite sprite;
    uint16_t clear = 0;
    tools::SprRun run;
    bool any = false;
    for(int y = 0; y < 32; ++y) {
        for(int x = 0; x < 32; ++x) {
            const Rgba p = canvas.at(left + x, top + y);
            if(p.a == 0) {
                if(!run.colored.empty()) {
                    sprite.runs.push_back(run);
                    run = {};
                    clear = 0;
                }
                ++clear;
                continue;
            }
            if(run.colored.empty())
                run.transparent = clear;
            run.colored.push_back({p.r, p.g, p.b, 255});
            any = true;
        }
    }
    if(!run.colored.empty())
        sprite.runs.push_back(run);
    sprite.empty = !any;
    return sprite;
}

} // namespace

Rgba shade(const Rgba& color, double factor)
{
    return {channel(color.r * factor), channel(color.g * factor), channel(color.b * factor), color.a};
}

Rgba mix(const Rgba& a, const Rgba& b, double t)
{
    return {channel(a.r + (b.r - a.r) * t), channel(a.g + (b.g - a.g) * t), channel(a.b + (b.b - a.b) * t),
            t < 0.5 ? a.a : b.a};
}

int noise(int x, int y, int salt)
{
    // Unsigned arithmetic wraps by definition, so negative coordinates are fine here too.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(salt) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<int>(h % 100);
}

PixelCanvas::PixelCanvas(int width, int height)
    : m_width(width), m_height(height), m_pixels(static_cast<size_t>(width) * height, Rgba{0, 0, 0, 0})
{}

Rgba PixelCanvas::at(int x, int y) const
{
    if(x < 0 || y < 0 || x >= m_width || y >= m_height)
        return {0, 0, 0, 0};
    return m_pixels[static_cast<size_t>(y) * m_width + x];
}

void PixelCanvas::set(int x, int y, const Rgba& color)
{
    if(x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    m_pixels[static_cast<size_t>(y) * m_width + x] = color;
}

void PixelCanvas::tint(int x, int y, double factor)
{
    const Rgba p = at(x, y);
    if(p.a != 0)
        set(x, y, shade(p, factor));
}

void PixelCanvas::fillRect(int x, int y, int w, int h, const Rgba& color)
{
    for(int j = y; j < y + h; ++j)
        for(int i = x; i < x + w; ++i)
            set(i, j, color);
}

void PixelCanvas::fillBall(double cx, double cy, double rx, double ry, const Rgba& color, double contrast)
{
    for(int y = static_cast<int>(cy - ry - 1); y <= static_cast<int>(cy + ry + 1); ++y) {
        for(int x = static_cast<int>(cx - rx - 1); x <= static_cast<int>(cx + rx + 1); ++x) {
            // Measured from the pixel's centre and scaled by the radii, so the ellipse becomes a
            // unit circle. With a contrast of 0.45 the upper left edge gets a factor of about 1.36
            // and the lower right about 0.73.
            const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            if(dx * dx + dy * dy > 1.0)
                continue;
            // Light comes from the upper left.
            const double light = std::clamp(-(dx + dy) * 0.5 + 0.1, -1.0, 1.0);
            set(x, y, shade(color, 1.0 + light * contrast));
        }
    }
}

void PixelCanvas::line(int x0, int y0, int x1, int y1, const Rgba& color)
{
    // One step per pixel of the longer axis leaves no gaps. Equal ends give 0 steps and paint a
    // single point.
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for(int i = 0; i <= steps; ++i) {
        const double t = steps == 0 ? 0.0 : static_cast<double>(i) / steps;
        set(static_cast<int>(std::lround(x0 + (x1 - x0) * t)), static_cast<int>(std::lround(y0 + (y1 - y0) * t)),
            color);
    }
}

void PixelCanvas::outline(const Rgba& color)
{
    // Tested against a copy, because rim pixels set in this pass would otherwise count as painted
    // and the rim would spread right and down. Diagonal neighbours do not count.
    const std::vector<Rgba> before = m_pixels;
    auto painted = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < m_width && y < m_height && before[static_cast<size_t>(y) * m_width + x].a != 0;
    };
    for(int y = 0; y < m_height; ++y)
        for(int x = 0; x < m_width; ++x)
            if(!painted(x, y) && (painted(x - 1, y) || painted(x + 1, y) || painted(x, y - 1) || painted(x, y + 1)))
                set(x, y, color);
}

std::vector<tools::SprSprite> PixelCanvas::sprites() const
{
    std::vector<tools::SprSprite> out;
    // A 64 x 64 canvas is cut at (32, 32), (0, 32), (32, 0) and (0, 0). Tiles are counted from the
    // lower right, so a size that is no multiple of 32 loses its leftmost columns and topmost
    // rows.
    for(int h = 0; h < m_height / 32; ++h)
        for(int w = 0; w < m_width / 32; ++w)
            out.push_back(cut(*this, m_width - 32 * (w + 1), m_height - 32 * (h + 1)));
    return out;
}

} // namespace sampleart
