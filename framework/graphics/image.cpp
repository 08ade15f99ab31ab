/*
 * Decodes, encodes and edits pictures kept in one byte vector. The vector's length, the size and
 * the bytes per pixel belong together: the constructor sets all three, nextMipmap replaces pixels
 * and size as a pair, and the index arithmetic of the other methods relies on the match. The
 * editing methods work in place and leave the image alone when a format does not suit them.
 */
#include <framework/graphics/image.h>

#include <framework/core/filestream.h>
#include <framework/core/logger.h>
#include <framework/core/resourcemanager.h>
#include <framework/graphics/apngloader.h>
#include <framework/graphics/pngencoder.h>
#include <framework/stdext/exception.h>
#include <framework/stdext/format.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <sstream>

namespace {

constexpr int kRgba = 4;

std::array<uint8, 4> colorBytes(const Color& color)
{
    return {color.r(), color.g(), color.b(), color.a()};
}

size_t byteCount(const Size& size, int bpp)
{
    // Negative sides count as 0. Widening before multiplying matters: 30000 x 30000 x 4 is
    // 3,600,000,000, too much for an int.
    return size_t(std::max(size.width(), 0)) * size_t(std::max(size.height(), 0)) * size_t(std::max(bpp, 0));
}

} // namespace

Image::Image(const Size& size, int bpp, const uint8* pixelData)
    : m_pixels(byteCount(size, bpp), 0), m_size(size), m_bpp(bpp)
{
    // The caller's block must hold at least as many bytes as the size and bpp call for.
    if(pixelData)
        std::memcpy(m_pixels.data(), pixelData, m_pixels.size());
}

ImagePtr Image::loadPNG(const std::string& file)
{
    std::stringstream fin;
    g_resources.readFileStream(file, fin);
    DecodedPng apng;
    if(load_apng(fin, apng) != 0)
        return nullptr;
    // The constructor copies the slot's bytes, so the decoded data may end with this function.
    return ImagePtr(new Image(Size(int(apng.width), int(apng.height)), apng.bpp, apng.slot(apng.defaultSlot)));
}

ImagePtr Image::load(const std::string& file)
{
    // Starts as the given name so that the log has one to show when guessFilePath itself throws.
    std::string path = file;
    try {
        path = g_resources.guessFilePath(file, "png");
        return loadPNG(path);
    } catch(const stdext::exception& e) {
        g_logger.error(stdext::format("unable to load image '%s': %s", path, e.what()));
        return nullptr;
    }
}

void Image::savePNG(const std::string& fileName)
{
    FileStreamPtr fout = g_resources.createFile(fileName);
    if(!fout)
        throw stdext::exception(stdext::format("failed to open file '%s' for write", fileName));

    fout->readAllToMemory();
    std::stringstream data;
    save_png(data, uint32(std::max(getWidth(), 0)), uint32(std::max(getHeight(), 0)), m_bpp, m_pixels.data());
    const std::string bytes = data.str();
    fout->write(bytes.data(), uint32(bytes.size()));
    fout->flush();
    fout->close();
}

void Image::overwriteMask(const Color& maskedColor, const Color& insideColor, const Color& outsideColor)
{
    if(m_bpp != kRgba)
        return;
    const auto masked = colorBytes(maskedColor);
    const auto inside = colorBytes(insideColor);
    const auto outside = colorBytes(outsideColor);
    for(size_t i = 0; i + kRgba <= m_pixels.size(); i += kRgba) {
        uint8* pixel = &m_pixels[i];
        // Alpha takes part in the comparison: a pixel with the masked red, green and blue but
        // another alpha counts as outside.
        const auto& with = std::memcmp(pixel, masked.data(), kRgba) == 0 ? inside : outside;
        std::memcpy(pixel, with.data(), kRgba);
    }
}

void Image::blit(const Point& dest, const ImagePtr& other)
{
    if(!other || m_bpp != kRgba || other->m_bpp != kRgba)
        return;
    // The part of other that lands inside this image.
    const int x0 = std::max(0, -dest.x), y0 = std::max(0, -dest.y);
    // For example, an 8 wide picture at dest.x = -3 in a 10 wide image gives x0 = 3 and x1 =
    // min(8, 13) = 8, so columns 3 to 7 land at 0 to 4. Without overlap x1 is not above x0 and
    // nothing is copied.
    const int x1 = std::min(other->getWidth(), getWidth() - dest.x);
    const int y1 = std::min(other->getHeight(), getHeight() - dest.y);
    for(int y = y0; y < y1; ++y)
        for(int x = x0; x < x1; ++x) {
            const uint8* src = &other->m_pixels[(size_t(y) * other->getWidth() + x) * kRgba];
            if(src[3] != 0)
                std::memcpy(&m_pixels[(size_t(dest.y + y) * getWidth() + dest.x + x) * kRgba], src, kRgba);
        }
}

void Image::paste(const ImagePtr& other)
{
    if(!other || other->m_bpp != m_bpp)
        return;
    const int columns = std::min(other->getWidth(), getWidth());
    const int rows = std::min(other->getHeight(), getHeight());
    // A negative count would become a huge size_t in memcpy; a negative row count merely skips the
    // loop.
    if(columns <= 0)
        return;
    for(int y = 0; y < rows; ++y)
        std::memcpy(&m_pixels[size_t(y) * getWidth() * m_bpp], &other->m_pixels[size_t(y) * other->getWidth() * m_bpp],
                    size_t(columns) * m_bpp);
}

bool Image::nextMipmap()
{
    const int width = getWidth(), height = getHeight();
    // Empty images and unsuitable pixel sizes also give false; the upper bound keeps the channel
    // index within sum.
    if((width == 1 && height == 1) || width < 1 || height < 1 || m_bpp < 1 || m_bpp > kRgba)
        return false;
    // An odd side loses its last column or row: width 5 becomes 2, made from columns 0 to 3.
    const int newWidth = width == 1 ? 1 : width / 2;
    const int newHeight = height == 1 ? 1 : height / 2;
    // A side of 1 is averaged along the other side only: two old pixels per new one.
    const int spanX = width == 1 ? 1 : 2;
    const int spanY = height == 1 ? 1 : 2;
    // Luminance-alpha and RGBA carry alpha last; luminance and RGB pixels are all opaque.
    const bool hasAlpha = m_bpp == 2 || m_bpp == kRgba;
    const int colours = hasAlpha ? m_bpp - 1 : m_bpp;
    std::vector<uint8> pixels(size_t(newWidth) * newHeight * m_bpp, 255);

    for(int j = 0; j < newHeight; ++j)
        for(int i = 0; i < newWidth; ++i) {
            unsigned sum[kRgba] = {};
            unsigned counted = 0;
            for(int dy = 0; dy < spanY; ++dy)
                for(int dx = 0; dx < spanX; ++dx) {
                    const uint8* p = &m_pixels[(size_t(j * spanY + dy) * width + i * spanX + dx) * m_bpp];
                    // Nearly transparent pixels would darken the colour of the level.
                    if(hasAlpha && p[colours] <= 15)
                        continue;
                    for(int c = 0; c < m_bpp; ++c)
                        sum[c] += p[c];
                    ++counted;
                }
            uint8* out = &pixels[(size_t(j) * newWidth + i) * m_bpp];
            // Colour is averaged over the counted pixels, alpha over the whole block. One opaque
            // pixel of value 200 beside three with alpha 0 gives colour 200 and alpha 255 / 4 =
            // 63. A block with none counted becomes 0 throughout.
            for(int c = 0; c < colours; ++c)
                out[c] = uint8(counted ? sum[c] / counted : 0);
            if(hasAlpha)
                out[colours] = uint8(sum[colours] / unsigned(spanX * spanY));
        }

    m_pixels = std::move(pixels);
    m_size = Size(newWidth, newHeight);
    return true;
}
