/*
 * Turns a block's tile colours into an RGBA picture and keeps a texture of it. An update does work
 * only while the block is marked as needing one: it builds a new image from the tiles, then drops,
 * refills or creates the texture.
 */
#include <client/map/minimapblock.h>

#include <framework/graphics/image.h>
#include <framework/graphics/texture.h>

namespace {

constexpr int kLastCubeColor = 215;

// A colour of the 6 x 6 x 6 cube; 0 and the values past the cube are black.
void writePixel(uint8* pixel, uint8 color)
{
    if(color == MinimapTile::kNoColor) {
        pixel[0] = pixel[1] = pixel[2] = pixel[3] = 0;
        return;
    }
    const bool inCube = color >= 1 && color <= kLastCubeColor;
    // Red is the base-6 digit worth 36, green the one worth 6 and blue the last, each scaled from
    // 0..5 to 0..255: colour 86 has the digits 2, 2, 2 and gives 102, 102, 102.
    pixel[0] = inCube ? static_cast<uint8>((color / 36) * 51) : 0;
    pixel[1] = inCube ? static_cast<uint8>(((color / 6) % 6) * 51) : 0;
    pixel[2] = inCube ? static_cast<uint8>((color % 6) * 51) : 0;
    pixel[3] = 255;
}

} // namespace

ImagePtr MinimapBlock::makeImage() const
{
    bool colored = false;
    for(const MinimapTile& tile : m_tiles)
        colored = colored || tile.color != MinimapTile::kNoColor;
    if(!colored)
        return nullptr;
    ImagePtr image(new Image(Size(kSide, kSide)));
    uint8* pixels = image->getPixelData();
    for(int i = 0; i < kTileCount; ++i)
        writePixel(pixels + i * 4, m_tiles[i].color);
    return image;
}

void MinimapBlock::update()
{
    if(!m_needsUpdate)
        return;
    const ImagePtr image = makeImage();
    if(!image)
        m_texture = nullptr;
    else if(m_texture)
        m_texture->uploadPixels(image, true);
    else
        m_texture = TexturePtr(new Texture(image, true, false));
    // Cleared last, so an exception while the picture is built leaves the block marked for another
    // try.
    m_needsUpdate = false;
}
