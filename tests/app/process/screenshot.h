#pragma once

#include <functional>
#include <string>
#include <vector>

// A binary PPM screenshot read back: 0xRRGGBB per pixel.
class Screenshot
{
public:
    explicit Screenshot(const std::string& file);

    bool isValid() const { return !m_bytes.empty(); }
    int width() const { return m_width; }
    int height() const { return m_height; }
    long at(int x, int y) const;
    size_t distinctColors() const;
    // The share of pixels that differ from the other picture of the same size.
    double changedShare(const Screenshot& other) const;
    // How many pixels inside the box (half its size each way around x, y) have the colour.
    int countNear(int x, int y, int half, const std::function<bool(long)>& matches) const;
    // How many pixels inside the box from (left, top) to (right, bottom) have the colour.
    int countIn(int left, int top, int right, int bottom, const std::function<bool(long)>& matches) const;
    bool hasColorNear(int x, int y, int half, const std::function<bool(long)>& matches) const;
    // The sizes of the regions of touching pixels (side by side or corner to corner) that have
    // the colour, inside the box from (left, top) to (right, bottom), largest first.
    std::vector<int> regionSizes(int left, int top, int right, int bottom,
                                 const std::function<bool(long)>& matches) const;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<unsigned char> m_bytes;
};
