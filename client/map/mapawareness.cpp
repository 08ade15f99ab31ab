// The centre of the map, the aware area around it and what is seen from above.
#include <algorithm>
#include <utility>
#include <vector>

#include <client/game/game.h>
#include <client/map/map.h>
#include <client/objects/creature.h>
#include <framework/core/eventdispatcher.h>
#include <framework/core/logger.h>

namespace {

// Static texts with this message mode are dropped once they leave the aware area; texts in other
// modes stay.
constexpr int kSpeechMode = 0;

} // namespace

// The new centre is stored before the sweep because isAwareOfPosition measures from it; with the
// old centre the wrong things would go.
void Map::setCentralPosition(const Position& pos)
{
    if(pos == m_centralPosition)
        return;
    m_centralPosition = pos;
    removeUnawareThings();
    // Queued, so the rest of the current event can still place the player itself. The lambda takes
    // no position: it uses whatever centre is set when it runs.
    g_dispatcher.addEvent([this] { forcePlayerPosition(); });
    // The loop runs over a copy, so a view that changes m_mapViews from its handler does not break
    // the iteration.
    for(const MapViewPtr& view : std::vector<MapViewPtr>(m_mapViews))
        view->onMapCenterChange(m_centralPosition);
}

void Map::forcePlayerPosition()
{
    // The server may move the centre without placing the player; it is put there.
    const CreaturePtr player = g_game.getLocalPlayer();
    if(!player || player->getPosition() == m_centralPosition)
        return;
    // A player that still stands on a tile of the map is left there, even away from the centre.
    // Only one that no tile holds is moved.
    const TilePtr& tile = getTile(player->getPosition());
    if(tile && tile->hasThing(player))
        return;
    // Disappearing comes before the position changes, so handlers still see the old square. A
    // player already removed is not made to disappear twice.
    if(!player->isRemoved())
        player->onDisappear();
    player->setPosition(m_centralPosition);
    player->onAppear();
    g_logger.debug("forced player position update");
}

// A narrower range takes effect at once: what falls outside it is removed here, not at the next
// move.
void Map::setAwareRange(const AwareRange& range)
{
    m_awareRange = range;
    removeUnawareThings();
}

int Map::getFirstAwareFloor() const
{
    // With the centre at z 0 to 7, floors 0 to 7 are aware. Deeper down it is two floors either
    // way: z 10 gives 8 to 12.
    return m_centralPosition.z > 7 ? m_centralPosition.z - 2 : 0;
}

int Map::getLastAwareFloor() const
{
    return m_centralPosition.z > 7 ? std::min(m_centralPosition.z + 2, static_cast<int>(Position::kLastFloor)) : 7;
}

// Brings the position to the centre's floor one step at a time, then tests it against the four
// sides of the range. A position that cannot take a step, at the edge of the map for instance, is
// not aware.
bool Map::isAwareOfPosition(const Position& pos) const
{
    if(pos.z < getFirstAwareFloor() || pos.z > getLastAwareFloor())
        return false;
    Position projected = pos;
    while(projected.z != m_centralPosition.z) {
        const bool stepped = projected.z < m_centralPosition.z ? projected.oneFloorDown() : projected.oneFloorUp();
        if(!stepped)
            return false;
    }
    const Position& centre = m_centralPosition;
    return centre.x - m_awareRange.left <= projected.x && projected.x <= centre.x + m_awareRange.right &&
           centre.y - m_awareRange.top <= projected.y && projected.y <= centre.y + m_awareRange.bottom;
}

// A cheap check against limits, so that full scans run only after enough has piled up.
void Map::sweepWhenGrown()
{
    if(m_knownCreatures.size() > m_knownCreaturesToSweep)
        forgetCreaturesOffTiles();
    if(m_tilesMadeUnswept <= kMaxTilesMadeUnswept && m_blocksMadeUnswept <= kMaxBlocksMadeUnswept)
        return;
    // The full sweep resets both counters itself.
    if(!g_game.getFeature(Qzc::KeepOutOfRangeTiles)) {
        removeUnawareThings();
        return;
    }
    // A session that keeps tiles out of range keeps what it made meanwhile.
    m_tilesMadeUnswept = 0;
    m_blocksMadeUnswept = 0;
}

// Known creatures that stand on no tile are kept up to a limit, and the ones with the lowest
// serials go first. With a limit of 100 and 130 such creatures, 30 are forgotten. The local player
// is never counted.
void Map::forgetCreaturesOffTiles()
{
    const Creature* player = g_game.getLocalPlayer().get();
    std::vector<std::pair<uint64, uint32>> offTiles; // (instance serial, id): the oldest first
    for(const auto& [id, creature] : m_knownCreatures) {
        if(creature.get() == player)
            continue;
        const TilePtr& tile = getTile(creature->getPosition());
        if(!tile || !tile->hasThing(creature))
            offTiles.emplace_back(creature->getInstanceSerial(), id);
    }
    if(offTiles.size() > kMaxKnownCreaturesOffTiles) {
        const auto surplusEnd =
            offTiles.begin() + static_cast<std::ptrdiff_t>(offTiles.size() - kMaxKnownCreaturesOffTiles);
        // Only the split between surplus and rest matters, so a partial ordering does instead of a
        // full sort.
        std::nth_element(offTiles.begin(), surplusEnd, offTiles.end());
        for(auto it = offTiles.begin(); it != surplusEnd; ++it)
            m_knownCreatures.erase(it->second);
    }
    // The next scan waits for some growth, or each new creature could start one. With a limit of
    // 1600 and 3000 creatures left, it runs once more than 3100 are known.
    m_knownCreaturesToSweep =
        std::max(kMaxKnownCreaturesOffTiles, m_knownCreatures.size() + kMaxKnownCreaturesOffTiles / 16);
}

void Map::removeUnawareThings()
{
    m_tilesMadeUnswept = 0;
    m_blocksMadeUnswept = 0;
    // A copy: onDisappear reaches scripts, which may change the map meanwhile.
    std::vector<CreaturePtr> creatures;
    for(const auto& [id, creature] : m_knownCreatures) {
        if(!isAwareOfPosition(creature->getPosition()))
            creatures.push_back(creature);
    }
    for(const CreaturePtr& creature : creatures)
        removeThing(creature);

    dropStaticTextsIf([this](const StaticText& text) {
        return text.getMessageMode() == kSpeechMode && !isAwareOfPosition(text.getPosition());
    });

    if(g_game.getFeature(Qzc::KeepOutOfRangeTiles))
        return;
    // Done before blocks are erased, so the remembered block cannot be one that is gone.
    forgetLastBlock();
    for(TileFloor& floor : m_floors) {
        // Tiles go one by one, but a block goes only when none of its tiles is aware.
        floor.eraseIf([this](TileBlock& block) {
            bool keep = false;
            for(TilePtr& tile : block.getTiles()) {
                if(!tile)
                    continue;
                if(isAwareOfPosition(tile->getPosition()))
                    keep = true;
                else
                    tile = nullptr;
            }
            return !keep;
        });
    }
}

// Looks from the floor above pos up to firstFloor inclusive: z 7 with firstFloor 5 tests floors 6
// and 5. The tile at pos itself does not count.
bool Map::isCovered(const Position& pos, int firstFloor)
{
    Position above = pos;
    while(above.oneFloorUp() && above.z >= firstFloor) {
        const TilePtr& tile = getTile(above);
        if(tile && tile->isFullGround())
            return true;
    }
    return false;
}

bool Map::isCompletelyCovered(const Position& pos, int firstFloor)
{
    const TilePtr& tile = getTile(pos);
    Position above = pos;
    while(above.oneFloorUp() && above.z >= firstFloor) {
        const TilePtr& top = getTile(above);
        if(!top || !top->isFullyOpaque())
            continue;
        if(!tile || tile->hasOnlySingleTileThings())
            return true;
        // A thing larger than one tile also needs the squares up and to the left covered.
        bool covered = true;
        // One missing or see-through neighbour rules out this floor only; the next floor up may
        // still cover the thing.
        for(const Position& near : {above.translated(0, -1), above.translated(-1, 0), above.translated(-1, -1)}) {
            const TilePtr& other = getTile(near);
            if(!other || !other->isFullyOpaque()) {
                covered = false;
                break;
            }
        }
        if(covered)
            return true;
    }
    return false;
}
