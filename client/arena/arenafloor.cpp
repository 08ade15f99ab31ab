// The floor build: the selected map's tile records laid into the game map at match start.
#include <client/arena/arenaclient.h>

#include <client/game/game.h>
#include <client/map/tile.h>
#include <client/objects/item.h>
#include <client/objects/thingtypemanager.h>

namespace {

void require(bool condition)
{
    if(!condition)
        throw ArenaNet::ProtocolError();
}

// The first 1 x 1 walkable ground and the first 1 x 1 blocking wall from id 100 up; they are
// only required to exist.
void findFloorAndWall(uint16_t& floorItemId, uint16_t& wallItemId)
{
    const ThingTypeList& items = g_things.getThingTypes(ThingCategoryItem);
    if(items.size() <= 100)
        return;
    // An id of 0 means "not found yet". The search stops once both are set, and an id still 0 at
    // the end makes buildArenaFloor throw.
    for(size_t id = 100; id < items.size() && (floorItemId == 0 || wallItemId == 0); ++id) {
        const ThingTypePtr& type = items[id];
        if(!type || type->isNull() || type->getWidth() != 1 || type->getHeight() != 1)
            continue;
        if(floorItemId == 0 && type->isGround() && !type->isNotWalkable())
            floorItemId = static_cast<uint16_t>(id);
        if(wallItemId == 0 && !type->isGround() && type->isOnBottom() && type->isNotWalkable() && type->isNotMoveable())
            wallItemId = static_cast<uint16_t>(id);
    }
}

} // namespace

// Relies on enterMatch having zeroed the two counters and on applyMapSelection having chosen the
// map. A failed check throws, so a normal return means that the whole map was laid.
void ArenaClient::buildArenaFloor()
{
    if(floorItemId == 0 || wallItemId == 0)
        findFloorAndWall(floorItemId, wallItemId);
    if(floorItemId == 0 || wallItemId == 0)
        throw ArenaNet::NetworkError();
    g_map.setAwareRange({100, 100, 100, 100});
    g_game.enableFeature(kArenaFloorFeature);
    require(selectedMap != nullptr);

    const size_t itemTypes = g_things.getThingTypes(ThingCategoryItem).size();
    for(size_t i = 0; i < selectedMap->recordCount; ++i) {
        const ArenaMapTile record = selectedMap->tile(i);
        require(record.clientItemId != 0 && record.clientItemId < itemTypes);
        const Position position(record.x, record.y, record.z);
        // Stack position 0 opens a tile and clears what was there. It must therefore be the first
        // record of its tile, or the items laid before it would be lost.
        if(record.stackPos == 0)
            g_map.cleanTile(position);
        const ItemPtr item = Item::create(record.clientItemId);
        item->setCount(record.count);
        g_map.addThing(item, position, record.stackPos);
        const TilePtr& tile = g_map.getTile(position);
        // Reads the item back, because later records of the tile count on each one lying at
        // exactly its recorded stack position.
        require(tile && tile->getThing(record.stackPos) == item);
        ++floorRecordsPlaced;
        if(record.stackPos == 0)
            ++floorGroundsPlaced;
    }
    // The second count catches a map whose records are complete in number but hold more or fewer
    // position 0 entries than it declares.
    require(floorRecordsPlaced == selectedMap->recordCount && floorGroundsPlaced == selectedMap->groundCount);
}
