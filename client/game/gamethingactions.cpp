// The actions on things: look, move, rotate, use, open and close containers, and the item
// requests of trade and information.
#include <client/game/game.h>

#include <client/objects/container.h>
#include <client/objects/creature.h>
#include <client/objects/item.h>
#include <client/objects/thingtypemanager.h>

namespace {

constexpr int kLookCreatureVersion = 960;
// Sent by move in place of a creature's own id, so a moved creature is identified by its position
// and stack position.
constexpr int kCreatureItemId = 99;
constexpr uint8 kParentContainerFloor = 254;
constexpr uint16 kProjectileItemId = 3198;

// Sent when an item has no valid position of its own, and for uses that name an item by id alone.
const Position kInventoryPosition(65535, 0, 0);

Position usePosition(const ThingPtr& thing)
{
    return thing->getPosition().isValid() ? thing->getPosition() : kInventoryPosition;
}

// Only move goes through this helper; look, rotate and use send the thing's own id even for a
// creature.
int itemIdOf(const ThingPtr& thing)
{
    return thing->isCreature() ? kCreatureItemId : static_cast<int>(thing->getId());
}

} // namespace

// The lowest id whose entry is missing or empty; the lookup leaves an entry under it.
int Game::findEmptyContainerId()
{
    // With containers 0, 1 and 3 open the scan stops at 2. Nothing reserves that id, so a second
    // call before m_containers changes returns 2 again. Code that walks m_containers must expect
    // empty entries.
    int id = 0;
    while(m_containers[id])
        ++id;
    return id;
}

void Game::look(const ThingPtr& thing, bool isBattleList)
{
    if(!canPerformGameAction() || !thing)
        return;
    // The comparison is strict: version 960 still takes the positional look and 961 is the first
    // to send the creature id. A creature looked at outside the battle list is sent by position in
    // every version.
    if(thing->isCreature() && isBattleList && m_protocolVersion > kLookCreatureVersion)
        m_protocolGame->sendLookCreature(thing->getId());
    else
        m_protocolGame->sendLook(thing->getPosition(), static_cast<int>(thing->getId()), thing->getStackPos());
}

void Game::move(const ThingPtr& thing, const Position& toPos, int count)
{
    // A move onto the thing's present position is dropped here, so no request goes out for it.
    if(!canPerformGameAction() || !thing || thing->getPosition() == toPos)
        return;
    // A count of zero or less becomes 1, so a caller without a stack count still moves one.
    m_protocolGame->sendMove(thing->getPosition(), itemIdOf(thing), thing->getStackPos(), toPos,
                             count <= 0 ? 1 : count);
}

void Game::moveToParentContainer(const ThingPtr& thing, int count)
{
    // Stricter than move: a count of zero or less sends nothing here instead of being raised to 1.
    if(!canPerformGameAction() || !thing || count <= 0)
        return;
    const Position& position = thing->getPosition();
    // Only the floor is replaced; x and y stay as they are, so they still tell where the thing
    // lies while the floor value marks the parent as the target.
    move(thing, Position(static_cast<uint16>(position.x), static_cast<uint16>(position.y), kParentContainerFloor),
         count);
}

void Game::rotate(const ThingPtr& thing)
{
    if(!canPerformGameAction() || !thing)
        return;
    m_protocolGame->sendRotateItem(thing->getPosition(), static_cast<int>(thing->getId()), thing->getStackPos());
}

void Game::use(const ThingPtr& thing)
{
    if(!canPerformGameAction() || !thing)
        return;
    // A free container id goes with every use, whether or not the thing is a container.
    m_protocolGame->sendUseItem(usePosition(thing), static_cast<int>(thing->getId()), thing->getStackPos(),
                                findEmptyContainerId());
}

// Does no checks of its own: callers must have tested canPerformGameAction and that toThing is not
// null.
void Game::useWithFrom(const Position& position, int itemId, int stackPos, const ThingPtr& toThing)
{
    // A creature target is named by its id alone, while any other target needs position, item id
    // and stack position.
    if(toThing->isCreature())
        m_protocolGame->sendUseOnCreature(position, itemId, stackPos, toThing->getId());
    else
        m_protocolGame->sendUseItemWith(position, itemId, stackPos, toThing->getPosition(),
                                        static_cast<int>(toThing->getId()), toThing->getStackPos());
}

void Game::useWith(const ItemPtr& item, const ThingPtr& toThing)
{
    if(!canPerformGameAction() || !item || !toThing)
        return;
    useWithFrom(usePosition(item), static_cast<int>(item->getId()), item->getStackPos(), toThing);
}

void Game::useInventoryItem(int itemId)
{
    // Valid ids run from 1 to one below the size of the item type table. Negative ids are ruled
    // out before the cast, which would otherwise turn them into huge unsigned values.
    if(!canPerformGameAction() || itemId == 0 || itemId < 0 ||
       static_cast<size_t>(itemId) >= g_things.getThingTypes(ThingCategoryItem).size())
        return;
    // No particular item is picked out: the fixed inventory position and stack position 0 leave
    // the id as the only description. The last 0 is the container id, so no free one is looked up.
    m_protocolGame->sendUseItem(kInventoryPosition, itemId, 0, 0);
}

void Game::useInventoryItemWith(int itemId, const ThingPtr& toThing)
{
    if(!canPerformGameAction() || !toThing)
        return;
    useWithFrom(kInventoryPosition, itemId, 0, toThing);
}

bool Game::useProjectile(const ItemPtr& item, int64 aimX, int64 aimY, int floor)
{
    // False means that the item is not this projectile item or that there is no local player.
    if(!item || item->getId() != kProjectileItemId || !m_localPlayer)
        return false;
    // The result does not depend on this check: true is returned even when the action is not
    // allowed and nothing is sent.
    if(canPerformGameAction())
        m_protocolGame->sendUseProjectile(usePosition(item), static_cast<int>(item->getId()), item->getStackPos(),
                                          static_cast<uint32>(aimX), static_cast<uint32>(aimY), floor);
    return true;
}

int Game::open(const ItemPtr& item, const ContainerPtr& previousContainer)
{
    // Container ids start at 0, so -1 cannot be confused with a real one.
    if(!canPerformGameAction() || !item)
        return -1;
    // Passing a previous container reuses its id, so the new one is requested in its place;
    // without one the lowest free id is taken.
    const int id = previousContainer ? previousContainer->getId() : findEmptyContainerId();
    m_protocolGame->sendUseItem(item->getPosition(), static_cast<int>(item->getId()), item->getStackPos(), id);
    return id;
}

void Game::openParent(const ContainerPtr& container)
{
    if(canPerformGameAction() && container)
        m_protocolGame->sendUpContainer(container->getId());
}

// Only sends the request; m_containers is left untouched here, so the id still counts as taken in
// findEmptyContainerId.
void Game::close(const ContainerPtr& container)
{
    if(canPerformGameAction() && container)
        m_protocolGame->sendCloseContainer(container->getId());
}

void Game::refreshContainer(const ContainerPtr& container)
{
    if(canPerformGameAction() && container)
        m_protocolGame->sendRefreshContainer(container->getId());
}

void Game::inspectNpcTrade(const ItemPtr& item)
{
    if(canPerformGameAction() && item)
        m_protocolGame->sendInspectNpcTrade(static_cast<int>(item->getId()), item->getCount());
}

void Game::equipItem(const ItemPtr& item)
{
    if(canPerformGameAction() && item)
        m_protocolGame->sendEquipItem(static_cast<int>(item->getId()), item->getCountOrSubType());
}

void Game::buyItem(const ItemPtr& item, int amount, bool ignoreCapacity, bool buyWithBackpack)
{
    if(canPerformGameAction() && item)
        m_protocolGame->sendBuyItem(static_cast<int>(item->getId()), item->getCountOrSubType(), amount, ignoreCapacity,
                                    buyWithBackpack);
}

void Game::sellItem(const ItemPtr& item, int amount, bool ignoreEquipped)
{
    // Selling sends the subtype, where buying and equipping send getCountOrSubType.
    if(canPerformGameAction() && item)
        m_protocolGame->sendSellItem(static_cast<int>(item->getId()), item->getSubType(), amount, ignoreEquipped);
}

void Game::requestTrade(const ItemPtr& item, const CreaturePtr& creature)
{
    if(canPerformGameAction() && item && creature)
        m_protocolGame->sendRequestTrade(item->getPosition(), static_cast<int>(item->getId()), item->getStackPos(),
                                         creature->getId());
}

void Game::requestItemInfo(const ItemPtr& item, int index)
{
    if(canPerformGameAction() && item)
        m_protocolGame->sendRequestItemInfo(static_cast<int>(item->getId()), item->getSubType(), index);
}
