/*
 * Holds the tiles around the player by floor and block, with what stands on or flies over them,
 * and tells the views and the minimap when a square changes. Things enter through addThing, which
 * sends items, creatures and effects to a tile and missiles and texts to capped lists; removeThing
 * finds them again by their own position. Tile access goes through findBlock, whose remembered
 * block must be forgotten when blocks are dropped. Between holdTileUpdates and releaseTileUpdates
 * the updates of one position become a single announcement, and a tile emptied meanwhile may stay
 * in its slot.
 */
#include <client/map/map.h>

#include <algorithm>
#include <utility>

#include <client/map/creaturemanager.h>
#include <client/map/housemanager.h>
#include <client/map/townmanager.h>
#include <client/objects/creature.h>
#include <client/objects/item.h>

#include <client/map/minimap.h>
#include <framework/core/singletonmark.h>
#include <framework/core/singletonorder.h>
#include <framework/graphics/painter.h>
#include <framework/stdext/string.h>

Map g_map ZX_SINGLETON_ORDER(Map);
static SingletonMark s_mapMark ZX_SINGLETON_ORDER(Map)("g_map");

namespace {

// The functions that return a tile by reference need something to refer to when there is none.
const TilePtr s_nullTile;

// Static texts of this mode are speech the map drops with their square.
constexpr int kSpeechMode = 0;

// Takes the first (oldest) entry off a list that holds `max` or more, to make room for one more;
// null when there was room.
template<typename Ptr>
Ptr dropOldestWhenFull(std::vector<Ptr>& list, size_t max)
{
    // With max 256, a list of 256 shrinks to 255 here, so the caller's push brings it back to 256.
    // This relies on lists being kept in order of arrival.
    if(list.size() < max)
        return nullptr;
    Ptr oldest = list.front();
    list.erase(list.begin());
    return oldest;
}

} // namespace

Map::Map() = default;

void Map::init()
{
    // The range starts out as all zeros, so it needs its default before any area search.
    resetAwareRange();
    m_showAnimations = true;
}

void Map::terminate()
{
    clean();
}

void Map::clean()
{
    // Creatures go first, while their tiles still exist for removeThing to find. Those look-ups
    // also set the remembered block again, so it is forgotten only after them and before the
    // floors are cleared.
    cleanDynamicThings();
    forgetLastBlock();
    for(TileFloor& floor : m_floors)
        floor.clear();
    m_waypoints.clear();
    // The map's data goes with it; the null town stays.
    g_creatures.clearSpawns();
    g_houses.clear();
    g_towns.clear();
}

void Map::cleanDynamicThings()
{
    // A copy: onDisappear reaches scripts, which may change the map meanwhile.
    std::vector<CreaturePtr> creatures;
    creatures.reserve(m_knownCreatures.size());
    for(const auto& [id, creature] : m_knownCreatures)
        creatures.push_back(creature);
    for(const CreaturePtr& creature : creatures)
        removeThing(creature);
    // Removing a creature from its tile leaves it in this table, so the table is emptied
    // separately. The sweep's threshold goes back to its start with it.
    m_knownCreatures.clear();
    m_knownCreaturesToSweep = kMaxKnownCreaturesOffTiles;
    for(std::vector<ThingPtr>& missiles : m_floorMissiles)
        missiles.clear();
    cleanTexts();
}

void Map::cleanTexts()
{
    m_animatedTexts.clear();
    dropStaticTextsIf([](const StaticText&) { return true; });
}

void Map::dropStaticTextsIf(const std::function<bool(const StaticText&)>& drop)
{
    std::erase_if(m_staticTexts, [&](const StaticTextPtr& text) {
        if(!drop(*text))
            return false;
        // Its lines may take hours to expire; their pending expiry would hold it that long.
        text->cancelExpiry();
        return true;
    });
}

void Map::removeMapView(const MapViewPtr& view)
{
    const auto it = std::find(m_mapViews.begin(), m_mapViews.end(), view);
    if(it != m_mapViews.end())
        m_mapViews.erase(it);
}

void Map::notifyTileUpdate(const Position& pos)
{
    if(!pos.isOnMap())
        return;
    // With no hold the optional is empty and equals no position. Under a hold, ten updates of the
    // square only set the same flag, which the release turns into one announcement.
    if(m_heldUpdatesPos == pos) {
        m_updateHeld = true;
        return;
    }
    announceTileUpdate(pos, getTile(pos));
}

void Map::announceTileUpdate(const Position& pos, const TilePtr& tile)
{
    // A copy, as a view may go while it hears of the tile; none to copy for most updates.
    if(!m_mapViews.empty()) {
        for(const MapViewPtr& view : std::vector<MapViewPtr>(m_mapViews))
            view->onTileUpdate(pos);
    }
    g_minimap.updateTile(pos, tile);
}

void Map::holdTileUpdates(const Position& pos)
{
    // Only one position can be held at a time, so an earlier hold ends here and its pending update
    // is told first.
    releaseTileUpdates();
    m_heldUpdatesPos = pos;
}

void Map::releaseTileUpdates(const TilePtr& heldTile)
{
    if(!m_heldUpdatesPos)
        return;
    // The hold's state is copied out and reset before anything is announced. Otherwise
    // notifyTileUpdate below would find the position still held and swallow the update it is meant
    // to tell.
    const Position pos = *m_heldUpdatesPos;
    const bool held = std::exchange(m_updateHeld, false);
    const bool emptied = std::exchange(m_heldTileEmptied, false);
    m_heldUpdatesPos.reset();
    // A tile that got things again stays: only one left empty is looked up to go.
    const bool known = heldTile && !(emptied && heldTile->isErasable());
    // Example: a tile emptied under the hold and then given an item is not erasable, so if handed
    // over it is announced directly. If nothing came, its slot is cleared here and the look-up
    // below announces a null tile.
    if(emptied && !known)
        eraseEmptiedTile(pos);
    if(!held)
        return;
    // Only an update of a position on the map is held, so this one needs no check.
    if(known)
        announceTileUpdate(pos, heldTile);
    else
        notifyTileUpdate(pos);
}

void Map::eraseEmptiedTile(const Position& pos)
{
    TileBlock* block = findBlock(pos);
    if(!block)
        return;
    TilePtr& tile = block->at(pos);
    // Checked again, because without a handed-over tile the caller cannot tell whether things came
    // back since it was emptied.
    if(tile && tile->isErasable())
        tile = nullptr;
}

TileBlock* Map::findBlock(const Position& pos)
{
    // The position must be on the map, since its floor indexes the array unchecked. The floor is
    // compared along with the key because each floor has its own table of blocks.
    const uint32 key = TileBlock::keyOf(pos);
    if(m_lastBlock.block && m_lastBlock.z == pos.z && m_lastBlock.key == key)
        return m_lastBlock.block;
    TileBlock* block = m_floors[pos.z].find(key);
    // A failed look-up is not remembered; the block found before it stays the remembered one.
    if(block)
        m_lastBlock = {pos.z, key, block};
    return block;
}

TileBlock& Map::getOrCreateBlock(const Position& pos)
{
    if(TileBlock* block = findBlock(pos))
        return *block;
    const uint32 key = TileBlock::keyOf(pos);
    TileBlock& block = m_floors[pos.z].getOrCreate(key);
    // The new block is remembered at once, so filling its next tiles needs no search of the floor.
    m_lastBlock = {pos.z, key, &block};
    ++m_blocksMadeUnswept;
    return block;
}

// The reference is to the block's own slot: it shows a later change of that slot and must not be
// kept past the block's removal. Copy the pointer to hold the tile itself.
const TilePtr& Map::getTile(const Position& pos)
{
    if(!pos.isOnMap())
        return s_nullTile;
    TileBlock* block = findBlock(pos);
    return block ? block->at(pos) : s_nullTile;
}

const TilePtr& Map::getOrCreateTile(const Position& pos)
{
    if(!pos.isOnMap())
        return s_nullTile;
    TilePtr& tile = getOrCreateBlock(pos).at(pos);
    if(!tile) {
        // Only a tile made new counts towards the sweep; one found in its slot does not.
        tile = TilePtr(new Tile(pos));
        ++m_tilesMadeUnswept;
    }
    return tile;
}

const TilePtr& Map::createTile(const Position& pos)
{
    if(!pos.isOnMap())
        return s_nullTile;
    TilePtr& tile = getOrCreateBlock(pos).at(pos);
    // Unlike getOrCreateTile this replaces a tile already there. It neither cleans the old one nor
    // announces the change, which is left to the caller.
    tile = TilePtr(new Tile(pos));
    ++m_tilesMadeUnswept;
    return tile;
}

void Map::cleanTile(const Position& pos)
{
    cleanAndGetTile(pos);
}

const TilePtr& Map::cleanAndGetTile(const Position& pos)
{
    if(!pos.isOnMap())
        return s_nullTile;
    TileBlock* block = findBlock(pos);
    if(block)
        cleanTileThings(*block, pos);
    // Speech goes even when the square has no tile or block. The slot is read again afterwards, so
    // a tile dropped by the cleaning comes back as null.
    if(!m_staticTexts.empty())
        dropSpeechAt(pos);
    // Cleaning runs no script (a creature hears of it later), so the block is still there.
    return block ? block->at(pos) : s_nullTile;
}

void Map::dropSpeechAt(const Position& pos)
{
    // Texts of other modes at the same square stay.
    dropStaticTextsIf(
        [&](const StaticText& text) { return text.getPosition() == pos && text.getMessageMode() == kSpeechMode; });
}

void Map::cleanTileThings(TileBlock& block, const Position& pos)
{
    // A copy, so the tile outlives its slot while it is cleaned.
    const TilePtr tile = block.at(pos);
    if(!tile)
        return;
    // A tile that neither loses things nor goes stays as it is, unannounced.
    const bool hadThings = !tile->isEmpty();
    tile->clean();
    // The use count of two stands for the block's slot and the copy above. Any further holder
    // makes the map let go of this tile, so that holder does not see the things of the next
    // description.
    if(tile->isErasable()) {
        // The tile of a description is kept for the things that follow, rather than dropped
        // and made again, when no one else holds it and it is like a new one.
        if(m_heldUpdatesPos == pos && tile->getUseCount() == 2 && tile->isLikeNew())
            m_heldTileEmptied = true;
        else
            block.at(pos) = nullptr;
        // Told once the slot is settled, so a view that looks the tile up sees the outcome. For a
        // held position this only marks the update as pending.
        notifyTileUpdate(pos);
    } else if(hadThings) {
        notifyTileUpdate(pos);
    }
}

void Map::cleanTiles(const Position& first, int count)
{
    for(int i = 0; i < count;) {
        const Position pos(first.x, first.y + i, first.z);
        // Skipped one at a time, since a later position of the stretch may be on the map.
        if(!pos.isOnMap()) {
            ++i;
            continue;
        }
        // Column and floor are the same for the whole stretch, so no later position can have a
        // block either. It breaks rather than returns because the speech below must still go.
        if(!m_floors[pos.z].hasBlocksInColumn(pos.x))
            break;
        // Tiles left in this block, capped by those left to clean. With blocks of 32, y 100 and
        // count 40: 100 % 32 is 4, so the first step takes 28 tiles to y 127 and the next takes
        // the remaining 12.
        const int inBlock = std::min(count - i, TileBlock::kSize - pos.y % TileBlock::kSize);
        if(TileBlock* block = findBlock(pos)) {
            for(int j = 0; j < inBlock; ++j) {
                const Position at(pos.x, pos.y + j, pos.z);
                if(block->at(at))
                    cleanTileThings(*block, at);
            }
        }
        i += inBlock;
    }
    if(m_staticTexts.empty())
        return;
    // One pass over the texts covers the whole stretch: from y 100 with count 40 it takes y 100 to
    // 139. Positions off the map are left out, as cleanAndGetTile leaves them.
    dropStaticTextsIf([&](const StaticText& text) {
        const Position& at = text.getPosition();
        return at.x == first.x && at.z == first.z && at.y >= first.y && at.y < first.y + count && at.isOnMap() &&
               text.getMessageMode() == kSpeechMode;
    });
}

std::vector<TilePtr> Map::getTiles(int floor)
{
    std::vector<TilePtr> tiles;
    // A negative floor asks for all floors; one past the last gives an empty list.
    if(floor >= kFloors)
        return tiles;
    const int first = floor < 0 ? 0 : floor;
    const int last = floor < 0 ? kFloors - 1 : floor;
    for(int z = first; z <= last; ++z) {
        for(const auto& [key, block] : m_floors[z].getBlocks()) {
            for(const TilePtr& tile : block.getTiles()) {
                if(tile)
                    tiles.push_back(tile);
            }
        }
    }
    return tiles;
}

bool Map::isLookPossible(const Position& pos)
{
    const TilePtr& tile = getTile(pos);
    return tile && tile->isLookPossible();
}

void Map::addThing(const ThingPtr& thing, const Position& pos, int stackPos)
{
    if(!thing)
        return;

    if(thing->isItem() || thing->isCreature() || thing->isEffect()) {
        // Off the map there is no tile: the thing is not placed, and the update below does nothing
        // either.
        if(const TilePtr& tile = getOrCreateTile(pos))
            tile->addThing(thing, stackPos);
        notifyTileUpdate(pos);
        return;
    }

    if(thing->isMissile()) {
        if(pos.z >= 0 && pos.z < kFloors)
            addMissile(thing, pos.z);
    } else if(thing->isAnimatedText()) {
        addAnimatedText(stdext::static_pointer_cast<AnimatedText>(thing), pos);
    } else if(thing->isStaticText()) {
        // When an earlier text took the message, the new text object is not needed: it gets no
        // position, no onAppear and no update.
        if(!mergeStaticText(stdext::static_pointer_cast<StaticText>(thing), pos))
            return;
    }
    // The position must be set before onAppear and before the update, so that whoever reacts finds
    // the thing where it belongs.
    thing->setPosition(pos);
    thing->onAppear();
    notifyTileUpdate(pos);
}

void Map::addMissile(const ThingPtr& missile, int z)
{
    // The dropped one's flight finds it gone at its next step and lets it go.
    if(const ThingPtr oldest = dropOldestWhenFull(m_floorMissiles[z], kMaxMissilesPerFloor))
        notifyTileUpdate(oldest->getPosition());
    m_floorMissiles[z].push_back(missile);
}

void Map::addAnimatedText(const AnimatedTextPtr& text, const Position& pos)
{
    // A text arriving where another still rises starts above it.
    AnimatedTextPtr previous;
    // The loop runs to the end on purpose: of several texts at the square the one added last is
    // the one to stack on.
    for(const AnimatedTextPtr& other : m_animatedTexts) {
        if(other->getPosition() == pos)
            previous = other;
    }
    if(previous) {
        Point offset = previous->getOffset();
        const float elapsed = static_cast<float>(previous->getTimer().elapsedMillis());
        // The added offset shrinks from 12 to 0 over 250 ms: after 125 ms it is 12 - 6 = 6, so a
        // previous offset of 3 gives 9. The cap keeps a burst from climbing: 12 + 12 becomes 12
        // again. After 250 ms the previous offset is taken as it is.
        if(elapsed < 250)
            offset.y += static_cast<int>(12 - elapsed * 48 / 1000);
        offset.y = std::min(offset.y, 12);
        text->setOffset(offset);
    }
    if(const AnimatedTextPtr oldest = dropOldestWhenFull(m_animatedTexts, kMaxAnimatedTexts)) {
        oldest->cancelRemoval();
        // The update is for the dropped text's square; addThing announces the new one's.
        notifyTileUpdate(oldest->getPosition());
    }
    m_animatedTexts.push_back(text);
}

bool Map::mergeStaticText(const StaticTextPtr& text, const Position& pos)
{
    // A copy, so a change of the list during addMessage cannot upset the loop. The first text here
    // that accepts the message ends the search.
    for(const StaticTextPtr& other : std::vector<StaticTextPtr>(m_staticTexts)) {
        if(other->getPosition() == pos &&
           other->addMessage(text->getName(), text->getMessageMode(), text->getFirstMessage()))
            return false;
    }
    // Room is made only once no text took the message, so a merge never costs an older text.
    if(const StaticTextPtr oldest = dropOldestWhenFull(m_staticTexts, kMaxStaticTexts)) {
        oldest->cancelExpiry();
        notifyTileUpdate(oldest->getPosition());
    }
    m_staticTexts.push_back(text);
    return true;
}

bool Map::removeThing(const ThingPtr& thing)
{
    if(!thing)
        return false;

    bool removed = false;
    // Copied before the removal, so the update names the square the thing stood on even if
    // removing it changes its position. The update is sent even when nothing was found to remove.
    const Position pos = thing->getPosition();
    if(thing->isMissile()) {
        if(pos.z >= 0 && pos.z < kFloors) {
            // Erasing in place keeps the others in order of arrival, which decides who goes first
            // when the list is full.
            std::vector<ThingPtr>& missiles = m_floorMissiles[pos.z];
            const auto it = std::find(missiles.begin(), missiles.end(), thing);
            removed = it != missiles.end();
            if(removed)
                missiles.erase(it);
        }
    } else if(thing->isAnimatedText()) {
        const auto it = std::find(m_animatedTexts.begin(), m_animatedTexts.end(), thing);
        removed = it != m_animatedTexts.end();
        if(removed)
            m_animatedTexts.erase(it);
    } else if(thing->isStaticText()) {
        const auto it = std::find(m_staticTexts.begin(), m_staticTexts.end(), thing);
        removed = it != m_staticTexts.end();
        if(removed)
            m_staticTexts.erase(it);
    } else if(const TilePtr tile = getTile(pos)) {
        removed = tile->removeThing(thing);
    }
    notifyTileUpdate(pos);
    return removed;
}

ThingPtr Map::getThing(const Position& pos, int stackPos)
{
    if(const TilePtr& tile = getTile(pos))
        return tile->getThing(stackPos);
    return nullptr;
}

bool Map::removeThingByPos(const Position& pos, int stackPos)
{
    // An empty stack position gives a null thing, for which removeThing returns false.
    if(const TilePtr& tile = getTile(pos))
        return removeThing(tile->getThing(stackPos));
    return false;
}

void Map::colorizeThing(const ThingPtr& thing, const Color& color)
{
    if(!thing)
        return;
    if(thing->isItem()) {
        stdext::static_pointer_cast<Item>(thing)->setColor(color);
        return;
    }
    if(!thing->isCreature())
        return;
    const TilePtr& tile = getTile(thing->getPosition());
    if(!tile)
        return;
    // For a creature the colour goes to the top thing of its tile, and only if that is an item.
    const ThingPtr top = tile->getTopThing();
    if(top && top->isItem())
        stdext::static_pointer_cast<Item>(top)->setColor(color);
}

std::map<Position, ItemPtr> Map::findItemsById(uint16 id, uint32 max)
{
    std::map<Position, ItemPtr> found;
    uint32 count = 0;
    for(const TileFloor& floor : m_floors) {
        for(const auto& [key, block] : floor.getBlocks()) {
            for(const TilePtr& tile : block.getTiles()) {
                if(!tile || tile->isEmpty())
                    continue;
                for(const ItemPtr& item : tile->getItems()) {
                    if(static_cast<uint16>(item->getId()) != id)
                        continue;
                    // The map keeps the first match of each square, while max counts every match:
                    // two such items on one tile use up two of it but give one entry.
                    found.emplace(tile->getPosition(), item);
                    if(++count >= max)
                        return found;
                }
            }
        }
    }
    return found;
}

StaticTextPtr Map::getStaticText(const Position& pos)
{
    // The oldest text at the square is the one returned.
    for(const StaticTextPtr& text : m_staticTexts) {
        if(text->getPosition() == pos)
            return text;
    }
    return nullptr;
}

void Map::addCreature(const CreaturePtr& creature)
{
    // A creature with an id already known takes the place of the earlier entry. It is not put on a
    // tile here; addThing does that.
    m_knownCreatures[creature->getId()] = creature;
}

CreaturePtr Map::getCreatureById(uint32 id)
{
    const auto it = m_knownCreatures.find(id);
    return it == m_knownCreatures.end() ? nullptr : it->second;
}

void Map::removeCreatureById(uint32 id)
{
    // Id 0 is ignored. The creature only stops being known; it is not taken off its tile.
    if(id != 0)
        m_knownCreatures.erase(id);
}

std::vector<CreaturePtr> Map::getSpectators(const Position& pos, bool multiFloor)
{
    return getCreaturesInArea(pos, multiFloor, m_awareRange.left, m_awareRange.right, m_awareRange.top,
                              m_awareRange.bottom);
}

std::vector<CreaturePtr> Map::getCreaturesInSight(const Position& pos, bool multiFloor)
{
    // Trims the aware range: the default of 8 left, 9 right, 6 up and 7 down becomes 7, 7, 5 and
    // 5, an area of 15 x 11 tiles.
    return getCreaturesInArea(pos, multiFloor, m_awareRange.left - 1, m_awareRange.right - 2, m_awareRange.top - 1,
                              m_awareRange.bottom - 2);
}

std::vector<CreaturePtr> Map::getCreaturesInRange(const Position& pos, bool multiFloor, int xRange, int yRange)
{
    return getCreaturesInArea(pos, multiFloor, xRange, xRange, yRange, yRange);
}

std::vector<CreaturePtr> Map::getCreaturesInArea(const Position& pos, bool multiFloor, int minX, int maxX, int minY,
                                                 int maxY)
{
    std::vector<CreaturePtr> creatures;
    // Several floors means from pos.z on to higher floor numbers; floors with a lower number than
    // pos.z are not searched.
    const int floors = multiFloor ? kFloors : 1;
    for(int i = 0; i < floors; ++i) {
        const int z = pos.z + i;
        if(z > Position::kLastFloor)
            break;
        // The bounds are distances from pos, so minX and minY are given as positive numbers.
        // Squares off the map come back as null tiles and need no check of their own.
        for(int dy = -minY; dy <= maxY; ++dy) {
            for(int dx = -minX; dx <= maxX; ++dx) {
                const TilePtr& tile = getTile(Position(pos.x + dx, pos.y + dy, static_cast<int16>(z)));
                if(!tile)
                    continue;
                const std::vector<CreaturePtr> here = tile->getCreatures();
                creatures.insert(creatures.end(), here.begin(), here.end());
            }
        }
    }
    return creatures;
}

void Map::setShowZone(tileflags_t zone, bool show)
{
    if(show)
        m_shownZones |= zone;
    else
        m_shownZones &= ~static_cast<uint32>(zone);
}

void Map::setShowZones(bool show)
{
    // Switching on keeps a selection already made and falls back to these two zones only when none
    // is shown.
    if(!show)
        m_shownZones = 0;
    else if(m_shownZones == 0)
        m_shownZones = TILESTATE_PROTECTIONZONE | TILESTATE_HOUSE;
}

void Map::setZoneColor(tileflags_t zone, const Color& color)
{
    // The colour of a zone that is not shown is ignored, so show the zone first. Hiding it later
    // keeps its colour.
    if(showZone(zone))
        m_zoneColors[zone] = color;
}

Color Map::getZoneColor(tileflags_t zone) const
{
    const auto it = m_zoneColors.find(zone);
    // A zone without a colour gets a fully transparent one. The look-up is by exact value, so a
    // combination of flags does not find the colours of its parts.
    return it == m_zoneColors.end() ? Color(0, 0, 0, 0) : it->second;
}

void Map::beginGhostMode(float opacity)
{
    g_painter->setOpacity(opacity);
}

void Map::endGhostMode()
{
    // Sets full opacity rather than what was there before beginGhostMode, so the pair does not
    // nest.
    g_painter->setOpacity(1.0f);
}

std::vector<std::string> Map::getDescriptions() const
{
    return stdext::split(textAttribute(MapAttrDescription), "\n");
}

Size Map::getSize() const
{
    // A dimension that was never set counts as 0.
    return Size(numberAttribute(MapAttrWidth), numberAttribute(MapAttrHeight));
}

std::string Map::textAttribute(MapAttr attr) const
{
    const auto it = m_attributes.find(attr);
    if(it == m_attributes.end())
        return {};
    // A value stored as a number reads as empty text here rather than throwing; numberAttribute
    // likewise gives 0 for text.
    const std::string* text = std::get_if<std::string>(&it->second);
    return text ? *text : std::string();
}

uint16 Map::numberAttribute(MapAttr attr) const
{
    const auto it = m_attributes.find(attr);
    if(it == m_attributes.end())
        return 0;
    const uint16* number = std::get_if<uint16>(&it->second);
    return number ? *number : 0;
}
