/*
 * Computes the light disc pixel by pixel in memory and wraps it in a smooth texture.
 */
#include <client/map/lighttexture.h>

#include <algorithm>
#include <cmath>

#include <framework/graphics/image.h>
#include <framework/graphics/texture.h>

namespace LightTexture {

namespace {

constexpr float kBlackEdge = 0.1f;

} // namespace

ImagePtr generateImage()
{
    const ImagePtr image(new Image(Size(kSize, kSize)));
    const int centre = kSize / 2;
    // With a centre of 256 the fade is 256 - 25 = 231 pixels wide.
    const int fadeWidth = centre - static_cast<int>(kBlackEdge * centre);
    uint8* pixel = image->getPixelData();
    for(int y = 0; y < kSize; ++y) {
        for(int x = 0; x < kSize; ++x, pixel += 4) {
            const float distance =
                std::sqrt(static_cast<float>((centre - x) * (centre - x) + (centre - y) * (centre - y)));
            // Both bounds matter. At the centre 256 / 231 exceeds 1 and would overflow the byte;
            // in the corners the quotient is negative, and squaring it would light them up.
            const float v = std::clamp((centre - distance) / fadeWidth, 0.0f, 1.0f);
            // Squaring makes the light fall off faster: a v of 0.5 gives 63, not 127.
            const uint8 grey = static_cast<uint8>(v * v * 255);
            pixel[0] = pixel[1] = pixel[2] = grey;
            pixel[3] = 255;
        }
    }
    return image;
}

TexturePtr generate()
{
    const TexturePtr texture(new Texture(generateImage(), true));
    texture->setSmooth(true);
    return texture;
}

} // namespace LightTexture
