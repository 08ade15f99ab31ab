// The descriptions of the aware area: whole areas, the strips of a step, floor changes, single
// tiles, and the aware range itself.
#include <client/game/protocolgame.h>

#include <algorithm>

#include <client/game/game.h>
#include <client/game/gameevent.h>
#include <client/game/messagefieldrun.h>
#include <client/map/map.h>
#include <client/objects/creature.h>
#include <client/objects/item.h>
#include <framework/core/eventdispatcher.h>
#include <framework/core/logger.h>
#include <framework/stdext/exception.h>
#include <framework/stdext/format.h>

namespace {

constexpr int kMaxTileEntries = 256;
constexpr int kWarnedStackPos = 10;
constexpr int kAutomaticStackPos = 255;
constexpr uint16 kTileEndMarker = 0xFF00;
constexpr int kSurfaceFloor = 7;
constexpr int kUndergroundRange = 2;

// Floors outside 0..15 would index past the map's floors; such a message is refused before
// the map changes.
void checkFloor(int z)
{
    if(z < 0 || z > Position::kLastFloor)
        stdext::throw_exception(stdext::format("invalid floor %d", z));
}

// The aware area around a centre: its top-left tile and its size.
struct AwareArea
{
    int x;
    int y;
    int width;
    int height;
};

AwareArea awareArea(const Position& centre)
{
    const AwareRange range = g_map.getAwareRange();
    return {centre.x - range.left, centre.y - range.top, range.left + range.right + 1, range.top + range.bottom + 1};
}

// A tile being described: emptied first, its updates held so that its views and the minimap
// hear of it once, when its things are all in place (or its description failed part way).
class DescribedTile
{
public:
    explicit DescribedTile(const Position& position) : m_position(position)
    {
        g_map.holdTileUpdates(position);
        m_tile = g_map.cleanAndGetTile(position);
    }
    ~DescribedTile() { g_map.releaseTileUpdates(m_tile); }
    DescribedTile(const DescribedTile&) = delete;
    DescribedTile& operator=(const DescribedTile&) = delete;

    // A creature or text (or nothing) is placed by the map, as Map::addThing, which looks the
    // tile up again: its scripts may change the map meanwhile.
    void add(const ThingPtr& thing, int stackPos)
    {
        m_tile = nullptr;
        g_map.addThing(thing, m_position, stackPos);
    }
    // As Map::addThing. An item that leaves no thing to drop reaches no script as it lands, so
    // the tile found for one serves the next.
    void addItem(const ThingPtr& item, int stackPos)
    {
        if(!m_tile) {
            m_tile = g_map.getOrCreateTile(m_position);
            m_announced = false;
        }
        const bool full = m_tile && m_tile->getThingCount() >= Tile::kMaxThings;
        // On a full tile an item placed past the last place is the one the tile drops again:
        // it costs nothing more. At 255 the tile finds the item's place itself.
        if(full && stackPos >= Tile::kMaxThings && stackPos != kAutomaticStackPos)
            return;
        if(!m_tile || full) {
            add(item, stackPos);
            return;
        }
        m_tile->addThing(item, stackPos);
        // Held updates: one marks the tile for the release. A script run by the map's own
        // placement may have released them, so the tile found again is announced again.
        if(!m_announced) {
            m_announced = true;
            g_map.notifyTileUpdate(m_position);
        }
    }

private:
    const Position m_position;
    TilePtr m_tile;
    bool m_announced = false;
};

} // namespace

int ProtocolGame::setTileDescription(const InputMessagePtr& msg, Position position)
{
    DescribedTile tile(position);
    // With the feature, the first entry that does not end the tile is its environment effect.
    bool environmentPending = g_game.getFeature(Qzc::TileLeadingValue);
    for(int stackPos = 0; stackPos < kMaxTileEntries; ++stackPos) {
        // Each entry opens with this value, so it is read once: an end marker, the
        // environment effect, or the id of a thing.
        const uint16 value = MessageFieldRun(*msg, 2).getU16();
        if(value >= kTileEndMarker)
            return value & 0xFF;
        if(environmentPending) {
            environmentPending = false;
            continue;
        }
        if(stackPos > kWarnedStackPos)
            logRecordFault(m_messageFaults, "too many things",
                           stdext::format(", pos=%s, stackpos=%d", positionText(position), stackPos));
        if(isItemId(value))
            tile.addItem(getItem(msg, value), stackPos);
        else
            tile.add(getThingOfId(msg, value), stackPos);
    }
    return 0;
}

int ProtocolGame::setFloorDescription(const InputMessagePtr& msg, int x, int y, int z, int width, int height,
                                      int offset, int skip)
{
    for(int nx = 0; nx < width; ++nx) {
        for(int ny = 0; ny < height;) {
            const Position position(x + nx + offset, y + ny + offset, static_cast<int16>(z));
            if(skip > 0) {
                // A skipped stretch of this column is cleaned at once.
                const int run = std::min(skip, height - ny);
                g_map.cleanTiles(position, run);
                skip -= run;
                ny += run;
            } else {
                skip = setTileDescription(msg, position);
                ++ny;
            }
        }
    }
    return skip;
}

void ProtocolGame::setMapDescription(const InputMessagePtr& msg, int x, int y, int z, int width, int height)
{
    checkFloor(z);
    int startZ = kSurfaceFloor;
    int endZ = 0;
    int step = -1;
    if(z > kSurfaceFloor) {
        startZ = z - kUndergroundRange;
        endZ = std::min(z + kUndergroundRange, static_cast<int>(Position::kLastFloor));
        step = 1;
    }
    int skip = 0;
    for(int nz = startZ; nz != endZ + step; nz += step)
        skip = setFloorDescription(msg, x, y, nz, width, height, z - nz, skip);
}

void ProtocolGame::parseMapDescription(const InputMessagePtr& msg)
{
    const Position position = getPosition(msg);
    checkFloor(position.z);
    const bool firstDescription = !m_mapKnown;
    if(firstDescription) {
        if(const CreaturePtr& localPlayer = g_game.getLocalPlayer())
            localPlayer->setPosition(position);
    }
    g_map.setCentralPosition(position);
    const AwareArea area = awareArea(position);
    setMapDescription(msg, area.x, area.y, position.z, area.width, area.height);
    // Scripts see the whole area: both events run after the rest of the message.
    if(firstDescription) {
        g_dispatcher.addEvent([] { raiseGameEvent("onMapKnown"); });
        m_mapKnown = true;
    }
    g_dispatcher.addEvent([] { raiseGameEvent("onMapDescription"); });
}

Position ProtocolGame::moveStartPosition(const InputMessagePtr& msg)
{
    if(!g_game.getFeature(Qzc::ExplicitMovePosition))
        return g_map.getCentralPosition();
    return getPosition(msg);
}

void ProtocolGame::parseMapMove(const InputMessagePtr& msg, int dx, int dy)
{
    Position position = moveStartPosition(msg);
    checkFloor(position.z);
    position.x += dx;
    position.y += dy;
    const AwareRange range = g_map.getAwareRange();
    const int width = range.left + range.right + 1;
    const int height = range.top + range.bottom + 1;
    // The strip that enters the area on the side of the step.
    const int x = dx > 0 ? position.x + range.right : position.x - range.left;
    const int y = dy > 0 ? position.y + range.bottom : position.y - range.top;
    setMapDescription(msg, x, y, position.z, dx != 0 ? 1 : width, dy != 0 ? 1 : height);
    g_map.setCentralPosition(position);
}

void ProtocolGame::parseMapMoveNorth(const InputMessagePtr& msg)
{
    parseMapMove(msg, 0, -1);
}

void ProtocolGame::parseMapMoveEast(const InputMessagePtr& msg)
{
    parseMapMove(msg, 1, 0);
}

void ProtocolGame::parseMapMoveSouth(const InputMessagePtr& msg)
{
    parseMapMove(msg, 0, 1);
}

void ProtocolGame::parseMapMoveWest(const InputMessagePtr& msg)
{
    parseMapMove(msg, -1, 0);
}

void ProtocolGame::parseUpdateTile(const InputMessagePtr& msg)
{
    const Position position = getPosition(msg);
    setTileDescription(msg, position);
}

void ProtocolGame::parseFloorChangeUp(const InputMessagePtr& msg)
{
    Position position = moveStartPosition(msg);
    position.z = static_cast<int16>(position.z - 1);
    checkFloor(position.z);
    const AwareArea area = awareArea(position);
    int skip = 0;
    if(position.z == kSurfaceFloor) {
        for(int nz = kSurfaceFloor - kUndergroundRange; nz >= 0; --nz)
            skip = setFloorDescription(msg, area.x, area.y, nz, area.width, area.height, 8 - nz, skip);
    } else if(position.z > kSurfaceFloor) {
        setFloorDescription(msg, area.x, area.y, position.z - kUndergroundRange, area.width, area.height, 3, skip);
    }
    ++position.x;
    ++position.y;
    g_map.setCentralPosition(position);
}

void ProtocolGame::parseFloorChangeDown(const InputMessagePtr& msg)
{
    Position position = moveStartPosition(msg);
    position.z = static_cast<int16>(position.z + 1);
    checkFloor(position.z);
    const AwareArea area = awareArea(position);
    int skip = 0;
    if(position.z == kSurfaceFloor + 1) {
        for(int nz = position.z, offset = -1; nz <= position.z + kUndergroundRange; ++nz, --offset)
            skip = setFloorDescription(msg, area.x, area.y, nz, area.width, area.height, offset, skip);
    } else if(position.z > kSurfaceFloor + 1 && position.z < Position::kLastFloor - 1) {
        setFloorDescription(msg, area.x, area.y, position.z + kUndergroundRange, area.width, area.height, -3, skip);
    }
    --position.x;
    --position.y;
    g_map.setCentralPosition(position);
}

void ProtocolGame::parseChangeMapAwareRange(const InputMessagePtr& msg)
{
    const int xRange = msg->getU8();
    const int yRange = msg->getU8();
    AwareRange range;
    range.left = xRange % 2 == 0 ? xRange / 2 - 1 : xRange / 2;
    range.right = xRange / 2;
    range.top = yRange % 2 == 0 ? yRange / 2 - 1 : yRange / 2;
    range.bottom = yRange / 2;
    g_map.setAwareRange(range);
    raiseGameEvent("onMapChangeAwareRange", xRange, yRange);
}
