#pragma once

#include <array>

#include <client/map/position.h>
#include <client/map/tile.h>

/// 32 x 32 tile slots of one floor; a slot without a tile holds null.
class TileBlock
{
public:
    static constexpr int kSize = 32;
    // Blocks side by side across the map's 65536 columns.
    static constexpr uint32 kColumns = 2048;

    static uint32 keyOf(const Position& pos)
    {
        return static_cast<uint32>(pos.y / kSize) * kColumns + static_cast<uint32>(pos.x / kSize);
    }
    // The block column of a key, the same as that of its tiles' x.
    static uint32 columnOf(uint32 key) { return key % kColumns; }
    static uint32 columnOfX(int x) { return static_cast<uint32>(x / kSize); }
    static int slotOf(const Position& pos) { return (pos.y % kSize) * kSize + (pos.x % kSize); }

    TilePtr& at(const Position& pos) { return m_tiles[slotOf(pos)]; }
    const std::array<TilePtr, kSize * kSize>& getTiles() const { return m_tiles; }
    std::array<TilePtr, kSize * kSize>& getTiles() { return m_tiles; }

private:
    std::array<TilePtr, kSize * kSize> m_tiles;
};
