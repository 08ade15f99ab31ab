#pragma once

#include <framework/stdext/color.h>
#include <framework/stdext/point.h>
#include <framework/stdext/shared_object.h>
#include <framework/stdext/size.h>
#include <framework/stdext/types.h>

#include <string>
#include <vector>

class Image;
using ImagePtr = stdext::shared_object_ptr<Image>;

// A picture in main memory: rows from top to bottom, pixels from left to right, bpp bytes per
// pixel (every image the engine makes is RGBA, 4 bytes). Callers may read and write the pixel
// bytes directly; the pixel at (x, y) starts at byte (y * width + x) * bpp.
class Image : public stdext::shared_object
{
public:
    // width x height x bpp zero bytes, or that many bytes copied from pixelData when it is given.
    explicit Image(const Size& size, int bpp = 4, const uint8* pixelData = nullptr);

    // Reads the file through the resource manager and decodes it as PNG or APNG (the default
    // image of an animation). Null when the data is not a PNG; a file that cannot be read throws.
    static ImagePtr loadPNG(const std::string& file);
    // loadPNG of the name with ".png" added when it lacks it; failures are logged and give null.
    static ImagePtr load(const std::string& file);
    // Writes the picture as an RGBA PNG file in the write directory; throws when that fails.
    void savePNG(const std::string& fileName);

    // Every pixel equal to maskedColor becomes insideColor, every other one outsideColor.
    void overwriteMask(const Color& maskedColor, const Color& insideColor, const Color& outsideColor);
    // Copies the other image's pixels whose alpha is not 0 with its top-left corner at dest.
    // There is no blending; pixels that would fall outside this image are skipped.
    void blit(const Point& dest, const ImagePtr& other);
    // Copies every pixel of the other image, transparent ones too, to the same coordinates;
    // pixels that would fall outside this image are skipped.
    void paste(const ImagePtr& other);
    // Replaces the image by its next smaller mipmap level, at any bytes per pixel from 1 to 4;
    // false when it is already 1 x 1.
    bool nextMipmap();

    std::vector<uint8>& getPixels() { return m_pixels; }
    const std::vector<uint8>& getPixels() const { return m_pixels; }
    uint8* getPixelData() { return m_pixels.data(); }
    const Size& getSize() const { return m_size; }
    int getWidth() const { return m_size.width(); }
    int getHeight() const { return m_size.height(); }
    int getBpp() const { return m_bpp; }

private:
    std::vector<uint8> m_pixels;
    Size m_size;
    int m_bpp;
};
