#pragma once

#include <client/map/minimaptile.h>
#include <framework/graphics/declarations.h>

#include <array>

// 64 x 64 minimap tiles, row-major, and the picture drawn from their colours.
class MinimapBlock
{
public:
    static constexpr int kSide = 64;
    static constexpr int kTileCount = kSide * kSide;
    static constexpr int kByteCount = kTileCount * static_cast<int>(sizeof(MinimapTile));

    using Tiles = std::array<MinimapTile, kTileCount>;

    // The tile at x and y taken modulo 64.
    MinimapTile& getTile(int x, int y) { return m_tiles[index(x, y)]; }
    const MinimapTile& getTile(int x, int y) const { return m_tiles[index(x, y)]; }
    Tiles& getTiles() { return m_tiles; }
    const Tiles& getTiles() const { return m_tiles; }

    // Rebuilds the picture when a colour changed since the last one; a block without any
    // colour has none.
    void update();
    const TexturePtr& getTexture() const { return m_texture; }

    bool needsUpdate() const { return m_needsUpdate; }
    void setNeedsUpdate() { m_needsUpdate = true; }
    // Only blocks holding tiles the map reported are saved.
    bool wasSeen() const { return m_wasSeen; }
    void setWasSeen() { m_wasSeen = true; }

private:
    static int index(int x, int y) { return (y & (kSide - 1)) * kSide + (x & (kSide - 1)); }
    ImagePtr makeImage() const;

    TexturePtr m_texture;
    Tiles m_tiles{};
    bool m_needsUpdate = true;
    bool m_wasSeen = false;
};
