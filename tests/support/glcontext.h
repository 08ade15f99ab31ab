#pragma once

#include <array>
#include <string>

#include <framework/stdext/types.h>

namespace test {

// A GL context, current for its lifetime, with a double-buffered default frame buffer of the
// given size (8 bits per channel, alpha included): a pbuffer on Mesa's headless EGL platform on
// Linux, a hidden window's back buffer on Windows. Nothing is shown, so test processes run in
// parallel.
class GlContext
{
public:
    explicit GlContext(int width = 800, int height = 600);
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    // False when the context could not be made (the reason is in error()).
    bool isValid() const { return m_context != nullptr; }
    const std::string& error() const { return m_error; }
    int width() const { return m_width; }
    int height() const { return m_height; }

    // The RGBA bytes of the pixel at (x, y), y counted from the top as the painters count it,
    // read from the current read buffer of a target of the given height.
    static std::array<uint8, 4> pixel(int x, int y, int targetHeight);
    std::array<uint8, 4> pixel(int x, int y) const { return pixel(x, y, m_height); }

private:
    // A new surface may hold what an earlier context of the process drew, alpha included: it
    // starts cleared, the same whatever ran before.
    static void clearSurface();

    // EGL's display and surface; on Windows the hidden window and its device context.
    void* m_display = nullptr;
    void* m_surface = nullptr;
    void* m_context = nullptr;
    int m_width;
    int m_height;
    std::string m_error;
};

} // namespace test
