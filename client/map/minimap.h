#pragma once

#include <client/map/minimapblock.h>
#include <client/map/position.h>
#include <framework/stdext/color.h>
#include <framework/stdext/point.h>
#include <framework/stdext/rect.h>

#include <array>
#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

class FileStream;
class Tile;
using TilePtr = stdext::shared_object_ptr<Tile>;

// The memory of the explored world: one record per map position, kept in blocks of 64 x 64
// positions per floor, drawn by the minimap widget, read by path finding outside the map's
// aware area and kept between runs in the QZMM file.
class Minimap
{
public:
    static constexpr int kFloorCount = 16;
    // The blocks kept at once, as many as a world of 4096 x 4096 positions holds on every floor
    // (some 800 MB of records): a server can describe tiles anywhere in the world, one block for
    // a few of them. Past it a new block takes the place of the one least recently updated.
    static constexpr std::size_t kMaxBlocks = 65536;

    explicit Minimap(std::size_t maxBlocks = kMaxBlocks);
    ~Minimap();

    // Nothing to prepare; blocks are made on demand.
    void init() {}
    // Releases every block of every floor with its picture.
    void clean();

    // Records what the map's tile at a map position shows: its colour, whether it can be walked
    // and found by path finding, and its ground speed. Nothing happens without a tile.
    void updateTile(const Position& pos, const TilePtr& tile);
    // The record of the position; the default tile off the floors or where no block exists.
    const MinimapTile& getTile(const Position& pos) const;
    // The block holding the position, or null.
    const MinimapBlock* findBlock(const Position& pos) const;

    void draw(const Rect& screenRect, const Position& mapCenter, float scale, const Color& color);
    // The positions a screen rectangle shows at that scale, centred on the map centre.
    static Rect calcMapRect(const Rect& screenRect, const Position& mapCenter, float scale);
    // The screen point of a position's tile centre; (-1, -1) off the centre's floor.
    static Point getTilePoint(const Position& pos, const Rect& screenRect, const Position& mapCenter, float scale);
    // The square of 32 scaled pixels around the tile point; empty off the centre's floor.
    static Rect getTileRect(const Position& pos, const Rect& screenRect, const Position& mapCenter, float scale);
    // The position shown at a screen point, on the centre's floor.
    static Position getTilePosition(const Point& point, const Rect& screenRect, const Position& mapCenter, float scale);

    // Paints the colours of a picture onto unseen positions from the top-left position on.
    bool loadImage(const std::string& fileName, const Position& topLeft, float colorFactor);
    // Kept for scripts; writes nothing.
    void saveImage(const std::string& fileName, const Rect& mapRect) {}
    bool loadQzmm(const std::string& fileName);
    void saveQzmm(const std::string& fileName);

private:
    struct BlockId
    {
        int z;
        uint32 key;
    };
    using UseOrder = std::list<BlockId>;
    struct Entry
    {
        std::unique_ptr<MinimapBlock> block;
        UseOrder::iterator use;
    };
    using Blocks = std::unordered_map<uint32, Entry>;

    static uint32 blockKey(int x, int y)
    {
        return static_cast<uint32>((y / MinimapBlock::kSide) * 1024 + x / MinimapBlock::kSide);
    }
    MinimapBlock& getOrCreateBlock(const Position& pos);
    void dropLeastRecentBlock();
    void drawBlocks(const Rect& screenRect, const Position& mapCenter, float scale);
    void readBlocks(FileStream& fin);
    void writeBlocks(FileStream& fout) const;

    std::size_t m_maxBlocks;
    std::array<Blocks, kFloorCount> m_blocks;
    // Every block, the least recently asked for first.
    UseOrder m_useOrder;
    // The last block asked for: a described area updates its tiles one after another, mostly
    // within one block. Blocks stay where they are until clean drops them all or a new one
    // takes the place of the least recent.
    struct LastBlock
    {
        int z = -1;
        uint32 key = 0;
        MinimapBlock* block = nullptr;
    };
    LastBlock m_lastBlock;
};

extern Minimap g_minimap;
