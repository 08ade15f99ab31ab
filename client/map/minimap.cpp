/*
 * Keeps what is known of the world in blocks of map records, fills them from live tiles or a
 * picture, and draws those around a centre. Both ways of filling go through getOrCreateBlock,
 * which maintains the order of use and drops the oldest block at the limit; lookups and drawing
 * leave that order alone. Drawing and the conversions between screen points and positions share
 * calcMapRect and overhang, so they agree on where a tile lies. Screen and map sums are made in 64
 * bits and clamped before they become int.
 */
#include <client/map/minimap.h>

#include <client/map/tile.h>
#include <framework/core/singletonmark.h>
#include <framework/core/singletonorder.h>
#include <framework/graphics/image.h>
#include <framework/graphics/painter.h>
#include <framework/graphics/texture.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

Minimap g_minimap ZX_SINGLETON_ORDER(Minimap);
static SingletonMark s_minimapMark ZX_SINGLETON_ORDER(Minimap)("g_minimap");

namespace {

constexpr int kSide = MinimapBlock::kSide;
constexpr int kLastCoordinate = 65535;
// The 8-bit colour of "#3300cc": pictures use it for water, which stays unpainted.
constexpr uint8 kWaterColor = 40;
// getTile returns a reference, so its answer for a missing block has to outlive the call.
const MinimapTile kDefaultTile;

// The scale is 2^zoom and scripts set the zoom's limits: results far outside int are clamped
// instead of being converted as they are.
int truncated(double value)
{
    // NaN fails both comparisons below and would reach the cast, whose result would then be
    // undefined.
    if(std::isnan(value))
        return 0;
    if(value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if(value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

int clamped(int64 value)
{
    return static_cast<int>(std::clamp<int64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Half of what the scaled map rectangle overhangs the screen, truncated.
Point overhang(const Rect& mapRect, const Rect& screenRect, float scale)
{
    // With a screen of 200 x 100 and scale 3 the map rectangle is 66 x 34: 198 - 200 gives -1
    // across and 102 - 100 gives 1 down.
    const int64 dx = static_cast<int64>(truncated(static_cast<float>(mapRect.width()) * scale)) - screenRect.width();
    const int64 dy = static_cast<int64>(truncated(static_cast<float>(mapRect.height()) * scale)) - screenRect.height();
    return Point(truncated(static_cast<double>(dx) * 0.5), truncated(static_cast<double>(dy) * 0.5));
}

// The next row or column of blocks; always at least one pixel further, so that coordinates
// too large for a float step still end the walk.
int64 nextScreenCoordinate(int64 current, float blockSize)
{
    return std::max<int64>(current + 1, truncated(static_cast<float>(current) + blockSize));
}

bool isFloor(int z)
{
    // Guards the index into m_blocks, which has one entry per floor.
    return z >= 0 && z < Minimap::kFloorCount;
}

uint8 scaledChannel(uint8 channel, float factor)
{
    // Only the low eight bits are kept: 255 with factor 1.5 gives 382, stored as 126.
    return static_cast<uint8>(truncated(static_cast<float>(channel) / 255.0f * factor * 255.0f) & 0xFF);
}

uint8 eightBitColor(uint8 red, uint8 green, uint8 blue)
{
    // Each channel falls to a level from 0 to 5, so results run from 0 to 215. Red 51, green 0 and
    // blue 204 give 36 + 0 + 4 = 40, the water colour.
    return static_cast<uint8>((red / 51) * 36 + (green / 51) * 6 + blue / 51);
}

} // namespace

// A limit of 0 still keeps one block, as the new one is added after the drop.
Minimap::Minimap(std::size_t maxBlocks) : m_maxBlocks(maxBlocks) {}

Minimap::~Minimap() = default;

void Minimap::clean()
{
    // This raw pointer must not outlive the blocks cleared below.
    m_lastBlock = {};
    for(Blocks& blocks : m_blocks)
        blocks.clear();
    m_useOrder.clear();
}

void Minimap::updateTile(const Position& pos, const TilePtr& tile)
{
    // getOrCreateBlock indexes the floor unchecked, so the position has to be tested here.
    if(!tile || !pos.isOnMap())
        return;
    const MinimapTile record = tile->getMinimapTile();

    MinimapBlock& block = getOrCreateBlock(pos);
    MinimapTile& stored = block.getTile(pos.x, pos.y);
    // Only a colour change shows in the picture.
    if(stored.color != record.color)
        block.setNeedsUpdate();
    // The whole record is replaced even when the colour is equal, since flags and speed may
    // differ. This also overwrites what loadImage painted.
    stored = record;
    block.setWasSeen();
}

const MinimapBlock* Minimap::findBlock(const Position& pos) const
{
    // Without these bounds blockKey would name a wrong block: x = -5 divides to column 0, and x =
    // 65536 gives column 1024, which is column 0 of the next row.
    if(!isFloor(pos.z) || pos.x < 0 || pos.x > kLastCoordinate || pos.y < 0 || pos.y > kLastCoordinate)
        return nullptr;
    const Blocks& blocks = m_blocks[pos.z];
    const auto it = blocks.find(blockKey(pos.x, pos.y));
    return it == blocks.end() ? nullptr : it->second.block.get();
}

const MinimapTile& Minimap::getTile(const Position& pos) const
{
    const MinimapBlock* block = findBlock(pos);
    return block ? block->getTile(pos.x, pos.y) : kDefaultTile;
}

MinimapBlock& Minimap::getOrCreateBlock(const Position& pos)
{
    // Position (130, 70) lies in column 2 of row 1 and gets key 1026.
    const uint32 key = blockKey(pos.x, pos.y);
    // The order needs no change here, because the call that stored this block already put it last.
    if(m_lastBlock.block && m_lastBlock.z == pos.z && m_lastBlock.key == key)
        return *m_lastBlock.block;
    Blocks& blocks = m_blocks[pos.z];
    auto it = blocks.find(key);
    if(it == blocks.end()) {
        // Room is made before the insertion, so the count stays within a limit of at least 1. The
        // list counts the blocks of all floors together.
        if(m_useOrder.size() >= m_maxBlocks)
            dropLeastRecentBlock();
        m_useOrder.push_back({pos.z, key});
        it = blocks.emplace(key, Entry{std::make_unique<MinimapBlock>(), std::prev(m_useOrder.end())}).first;
    } else {
        // Splicing moves the node without copying it, so the iterator stored in the entry stays
        // valid.
        m_useOrder.splice(m_useOrder.end(), m_useOrder, it->second.use);
    }
    m_lastBlock = {pos.z, key, it->second.block.get()};
    return *m_lastBlock.block;
}

void Minimap::dropLeastRecentBlock()
{
    if(m_useOrder.empty())
        return;
    // A copy, because pop_front destroys the element.
    const BlockId oldest = m_useOrder.front();
    m_blocks[oldest.z].erase(oldest.key);
    m_useOrder.pop_front();
    // The remembered block may be the one just erased.
    m_lastBlock = {};
}

Rect Minimap::calcMapRect(const Rect& screenRect, const Position& mapCenter, float scale)
{
    // The width is cut and the height rounded up. For 200 x 100 at scale 3 around (1000, 1000)
    // this gives 66 x 34 positions, x from 968 to 1033 and y from 984 to 1017; an even size has
    // its extra position right of or below the centre.
    const int64 width = truncated(static_cast<float>(screenRect.width()) / scale);
    const int64 height = truncated(std::ceil(static_cast<float>(screenRect.height()) / scale));
    const int64 left = mapCenter.x - (width - 1) / 2;
    const int64 top = mapCenter.y - (height - 1) / 2;
    return Rect(Point(clamped(left), clamped(top)), Point(clamped(left + width - 1), clamped(top + height - 1)));
}

void Minimap::draw(const Rect& screenRect, const Position& mapCenter, float scale, const Color& color)
{
    // Leaves before saveState, so that saves and restores stay paired.
    if(!screenRect.isValid())
        return;
    g_painter->saveState();
    g_painter->setColor(color);
    g_painter->drawFilledRect(screenRect);
    g_painter->setColor(Color::white);
    g_painter->setClipRect(screenRect);
    // Blocks of a pixel or less are not drawn, leaving just the background. isOnMap also protects
    // the floor index in drawBlocks.
    if(kSide * scale > 1.0f && mapCenter.isOnMap())
        drawBlocks(screenRect, mapCenter, scale);
    g_painter->restoreSavedState();
}

void Minimap::drawBlocks(const Rect& screenRect, const Position& mapCenter, float scale)
{
    const float blockSize = kSide * scale;
    const int64 drawnSize = truncated(blockSize);
    const Rect mapRect = calcMapRect(screenRect, mapCenter, scale);
    const Point off = overhang(mapRect, screenRect, scale);
    // The remainder keeps its sign. A left edge of 100 starts at block 64, moved 36 scaled
    // positions left of the edge; one of -10 starts at block 0, moved 10 to the right.
    const int64 firstBlockX = mapRect.left() - mapRect.left() % kSide;
    const int64 firstBlockY = mapRect.top() - mapRect.top() % kSide;
    const int64 firstScreenX =
        int64(screenRect.left()) - truncated(static_cast<float>(mapRect.left() % kSide) * scale) - off.x;
    const int64 firstScreenY =
        int64(screenRect.top()) - truncated(static_cast<float>(mapRect.top() % kSide) * scale) - off.y;
    const Blocks& blocks = m_blocks[mapCenter.z];

    int64 blockY = firstBlockY;
    for(int64 screenY = firstScreenY; screenY < screenRect.bottom();
        screenY = nextScreenCoordinate(screenY, blockSize), blockY += kSide) {
        // Continue still runs the loop's step, so screen and map coordinates advance together past
        // the world's edge.
        if(blockY < 0 || blockY > kLastCoordinate)
            continue;
        int64 blockX = firstBlockX;
        for(int64 screenX = firstScreenX; screenX < screenRect.right();
            screenX = nextScreenCoordinate(screenX, blockSize), blockX += kSide) {
            if(blockX < 0 || blockX > kLastCoordinate)
                continue;
            const auto it = blocks.find(blockKey(static_cast<int>(blockX), static_cast<int>(blockY)));
            if(it == blocks.end())
                continue;
            MinimapBlock& block = *it->second.block;
            // Pictures are brought up to date here, just before use, so changed blocks out of view
            // cost nothing until they are shown.
            block.update();
            const TexturePtr& texture = block.getTexture();
            if(!texture)
                continue;
            texture->setSmooth(scale < 1.0f);
            // Both corners are inclusive, hence the -1.
            const Rect dest(Point(clamped(screenX), clamped(screenY)),
                            Point(clamped(screenX + drawnSize - 1), clamped(screenY + drawnSize - 1)));
            g_painter->drawTexturedRect(dest, texture, Rect(0, 0, kSide, kSide));
        }
    }
}

Point Minimap::getTilePoint(const Position& pos, const Rect& screenRect, const Position& mapCenter, float scale)
{
    if(!screenRect.isValid() || pos.z != mapCenter.z)
        return Point(-1, -1);
    const Rect mapRect = calcMapRect(screenRect, mapCenter, scale);
    const Point off = overhang(mapRect, screenRect, scale);
    // Moves from the tile's corner to its middle. In the example of calcMapRect, with the screen
    // at (0, 0), position (1000, 1000) lands on x = 96 + 1 + 1 = 98 and y = 48 - 1 + 1 = 48.
    const int64 half = truncated(truncated(scale) * 0.5);
    const int64 x =
        int64(screenRect.left()) + truncated(static_cast<float>(int64(pos.x) - mapRect.left()) * scale) - off.x + half;
    const int64 y =
        int64(screenRect.top()) + truncated(static_cast<float>(int64(pos.y) - mapRect.top()) * scale) - off.y + half;
    return Point(clamped(x), clamped(y));
}

Rect Minimap::getTileRect(const Position& pos, const Rect& screenRect, const Position& mapCenter, float scale)
{
    // Tested again here, or the (-1, -1) of getTilePoint would become a square around that point.
    if(!screenRect.isValid() || pos.z != mapCenter.z)
        return Rect(0, 0, 0, 0);
    const int64 side = truncated(32.0f * scale);
    const Point point = getTilePoint(pos, screenRect, mapCenter, scale);
    const int64 left = point.x - (side - 1) / 2;
    const int64 top = point.y - (side - 1) / 2;
    return Rect(Point(clamped(left), clamped(top)), Point(clamped(left + side - 1), clamped(top + side - 1)));
}

Position Minimap::getTilePosition(const Point& point, const Rect& screenRect, const Position& mapCenter, float scale)
{
    if(!screenRect.isValid())
        return Position();
    const Rect mapRect = calcMapRect(screenRect, mapCenter, scale);
    const Point off = overhang(mapRect, screenRect, scale);
    // Undoes getTilePoint: x = 98 gives 968 + (98 - 1) / 3, cut to 968 + 32 = 1000.
    const int64 x =
        mapRect.left() + int64(truncated(static_cast<float>(int64(point.x) - screenRect.left() + off.x) / scale));
    const int64 y =
        mapRect.top() + int64(truncated(static_cast<float>(int64(point.y) - screenRect.top() + off.y) / scale));
    // Coordinates wrap to 16 bits, so a point one position left of the world gives x = 65535.
    return Position(static_cast<int32_t>(x & 0xFFFF), static_cast<int32_t>(y & 0xFFFF), mapCenter.z);
}

bool Minimap::loadImage(const std::string& fileName, const Position& topLeft, float colorFactor)
{
    if(!std::isfinite(colorFactor) || colorFactor <= 0.01f)
        colorFactor = 1.0f;
    const ImagePtr image = Image::load(fileName);
    if(!image || !isFloor(topLeft.z))
        return false;

    const int width = image->getWidth();
    const int height = image->getHeight();
    const int bpp = image->getBpp();
    const uint8* pixels = image->getPixelData();
    for(int y = 0; y < height; ++y) {
        for(int x = 0; x < width; ++x) {
            const uint8* pixel = pixels + (static_cast<std::size_t>(y) * width + x) * bpp;
            const uint8 color =
                eightBitColor(scaledChannel(pixel[0], colorFactor), scaledChannel(pixel[1], colorFactor),
                              scaledChannel(pixel[2], colorFactor));
            // Tested after scaling, so the factor affects what counts as water. Skipping before
            // the block is asked for keeps empty areas from creating blocks.
            if(color == kWaterColor || (bpp == 4 && pixel[3] == 0))
                continue;
            // Unsigned sums wrap at the world's edge: 65530 + 10 becomes 4.
            const Position pos(static_cast<int32_t>((static_cast<uint32>(topLeft.x) + x) & 0xFFFF),
                               static_cast<int32_t>((static_cast<uint32>(topLeft.y) + y) & 0xFFFF), topLeft.z);
            // Each painted pixel counts as a use, so a large picture can push out older blocks,
            // seen ones included.
            MinimapBlock& block = getOrCreateBlock(pos);
            MinimapTile& tile = block.getTile(pos.x, pos.y);
            if(tile.hasFlag(MinimapTile::Seen))
                continue;
            tile.color = color;
            // The tile stays unseen, so a later picture may paint over it.
            tile.flags = 0;
            block.setNeedsUpdate();
        }
    }
    return true;
}
