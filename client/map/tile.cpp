/*
 * Keeps one map position's stack of things, its effects and its walking creatures, and answers
 * questions about them. addThing places a thing by priority unless it is given an index, and the
 * colour, ground and top-thing queries depend on the resulting order, with the ground expected at
 * index 0. Adding or removing runs the thing's appear or disappear hook, and a translucent thing
 * then refreshes a light mark one floor below. getMinimapTile repeats several single queries in
 * one pass, so a change to one of those must be made in both places.
 */
#include <client/map/tile.h>

#include <utility>

#include <client/game/game.h>
#include <client/map/map.h>
#include <client/objects/creature.h>
#include <client/objects/item.h>

namespace {

bool isSplash(const ThingPtr& thing)
{
    return thing->rawGetThingType()->isSplash();
}

} // namespace

Tile::Tile(const Position& position) : m_position(position) {}

Tile::~Tile() = default;

// Creatures are not excluded here, so callers that want none test for them as well.
bool Tile::isPlain(const ThingPtr& thing)
{
    return !thing->isGround() && !thing->isGroundBorder() && !thing->isOnBottom() && !thing->isOnTop();
}

// Works on the stack alone; neither path takes away effects or walking creatures itself.
void Tile::clean()
{
    // Items do nothing as they disappear, so a stack of items only empties at once and is
    // not rebuilt once per thing; only the light mark below follows the stack.
    bool onlyItems = true;
    bool translucent = false;
    for(const ThingPtr& thing : m_things) {
        if(!thing->isItem()) {
            onlyItems = false;
            break;
        }
        translucent = translucent || thing->isTranslucent();
    }
    if(onlyItems) {
        // The stack is emptied before the hooks run, so a hook that looks at this tile finds none
        // of the old things, while the local array still holds them for the loop.
        const TileArray<ThingPtr> removed = std::exchange(m_things, {});
        for(const ThingPtr& thing : removed)
            thing->onDisappear();
        if(translucent)
            updateTranslucentLightMark();
        return;
    }
    // A copy: onDisappear reaches scripts, which may change the stack meanwhile.
    for(const ThingPtr& thing : m_things.toVector())
        removeThing(thing);
}

void Tile::addWalkingCreature(const CreaturePtr& creature)
{
    m_walkingCreatures.append(creature);
}

std::vector<CreaturePtr> Tile::getWalkingCreatures() const
{
    return m_walkingCreatures.toVector();
}

void Tile::removeWalkingCreature(const CreaturePtr& creature)
{
    const int index = m_walkingCreatures.find(creature);
    if(index != -1)
        m_walkingCreatures.erase(index);
}

// Finds the index for a thing that came without a fixed one, either behind the things of equal
// priority or in front of them. In a stack with priorities 0, 4, 4, 5 a new 4 goes to index 3 in
// the first case and to index 1 in the second.
int Tile::automaticStackPos(const ThingPtr& thing, int stackPos)
{
    const int priority = thing->getStackPriority();
    // A stackPos of -2 asks for the place behind equals whatever the priority. Otherwise
    // priorities up to 3 go behind, 4 does so just for client versions above 853, and higher ones
    // go in front.
    const bool afterEquals = stackPos == -2 || priority <= 3 || (priority == 4 && g_game.getClientVersion() > 853);
    for(int i = 0; i < m_things.size(); ++i) {
        const int other = m_things[i]->getStackPriority();
        if(afterEquals ? other > priority : other >= priority)
            return i;
    }
    return m_things.size();
}

void Tile::addThing(const ThingPtr& thing, int stackPos)
{
    if(!thing)
        return;

    if(thing->isEffect()) {
        // Top effects go to the front of the list and the others to its end.
        const EffectPtr effect = stdext::static_pointer_cast<Effect>(thing);
        // A full effect list refuses the effect: it is not placed and does not appear.
        if(!m_effects.insert(effect->isTopEffect() ? 0 : m_effects.size(), effect))
            return;
    } else {
        // 255 and negative values ask for automatic placing. An index past the end is cut to the
        // end: 9 on a stack of three things becomes 3.
        const int index =
            stackPos == 255 || stackPos < 0 ? automaticStackPos(thing, stackPos) : std::min(stackPos, m_things.size());
        m_things.insert(index, thing);
        // The insert comes first, so the limit pushes out whatever then lies at index kMaxThings,
        // which may be the new thing itself.
        if(m_things.size() > kMaxThings) {
            // A copy: the removal replaces the array the entry lives in.
            const ThingPtr dropped = m_things[kMaxThings];
            removeThing(dropped);
        }
    }

    // Set before the hook, so onAppear already finds the thing at this position.
    thing->setPosition(m_position);
    thing->onAppear();
    if(thing->isTranslucent())
        updateTranslucentLightMark();
}

// Tells whether the thing was in its list. The disappear hook runs even when it was not; just a
// null thing returns before that.
bool Tile::removeThing(const ThingPtr& thing)
{
    if(!thing)
        return false;

    bool removed = false;
    if(thing->isEffect()) {
        const int index = m_effects.find(thing);
        if(index != -1) {
            m_effects.erase(index);
            removed = true;
        }
    } else {
        const int index = m_things.find(thing);
        if(index != -1) {
            m_things.erase(index);
            removed = true;
        }
    }

    thing->onDisappear();
    // After the erase, because the mark is computed from what is left in the stack.
    if(thing->isTranslucent())
        updateTranslucentLightMark();
    return removed;
}

ThingPtr Tile::getThing(int stackPos)
{
    if(stackPos >= 0 && stackPos < m_things.size())
        return m_things[stackPos];
    return nullptr;
}

EffectPtr Tile::getEffect(uint16 id)
{
    for(const EffectPtr& effect : m_effects) {
        if(effect->getId() == id)
            return effect;
    }
    return nullptr;
}

std::vector<ItemPtr> Tile::getItems()
{
    std::vector<ItemPtr> items;
    for(const ThingPtr& thing : m_things) {
        if(thing->isItem())
            items.push_back(stdext::static_pointer_cast<Item>(thing));
    }
    return items;
}

std::vector<CreaturePtr> Tile::getCreatures()
{
    std::vector<CreaturePtr> creatures;
    for(const ThingPtr& thing : m_things) {
        if(thing->isCreature())
            creatures.push_back(stdext::static_pointer_cast<Creature>(thing));
    }
    return creatures;
}

// Looks at the bottom thing alone: a ground item higher in the stack does not count, and a bottom
// ground that is not an item gives null.
ItemPtr Tile::getGround()
{
    if(!m_things.empty() && m_things[0]->isGround() && m_things[0]->isItem())
        return stdext::static_pointer_cast<Item>(m_things[0]);
    return nullptr;
}

int Tile::getGroundSpeed()
{
    if(const ItemPtr ground = getGround())
        return ground->rawGetThingType()->getGroundSpeed();
    // The speed for a tile without ground; the minimap record stores it as 10.
    return 100;
}

// A colour set on the tile itself wins. Otherwise the last nonzero type colour below the first
// plain thing counts: colours 10, 0, 24 followed by a plain thing give 24. If there is none, the
// result is kNoColor.
uint8 Tile::getMinimapColor()
{
    if(m_minimapColor != 0)
        return m_minimapColor;
    uint8 color = MinimapTile::kNoColor;
    for(const ThingPtr& thing : m_things) {
        if(isPlain(thing))
            break;
        const auto value = static_cast<uint8>(thing->rawGetThingType()->getMinimapColor() & 0xff);
        if(value != 0)
            color = value;
    }
    return color;
}

MinimapTile Tile::getMinimapTile()
{
    // One pass over the stack with one type look-up per thing: the minimap takes a record
    // after every change of the tile, so this runs once per thing a map description adds.
    // The same answers as getMinimapColor, isPathable, isWalkable(true) and getGroundSpeed.
    MinimapTile record;
    record.flags = MinimapTile::Seen;
    uint8 color = MinimapTile::kNoColor;
    // A colour set on the tile settles the question, so the type colours are not searched.
    bool colorFound = m_minimapColor != 0;
    bool hasGround = false;
    int groundSpeed = 100;
    bool notPathable = false;
    bool notWalkable = false;
    for(int i = 0; i < m_things.size(); ++i) {
        const ThingPtr& thing = m_things[i];
        const ThingType* type = thing->rawGetThingType();
        if(i == 0 && type->isGround() && thing->isItem()) {
            hasGround = true;
            groundSpeed = type->getGroundSpeed();
        }
        if(!colorFound) {
            // The test of isPlain, made on the type already at hand. The first plain thing ends
            // the colour search but not the loop, since later things can still block paths or
            // walking.
            if(!type->isGround() && !type->isGroundBorder() && !type->isOnBottom() && !type->isOnTop()) {
                colorFound = true;
            } else if(const auto value = static_cast<uint8>(type->getMinimapColor() & 0xff); value != 0) {
                color = value;
            }
        }
        notPathable |= type->isNotPathable();
        notWalkable |= type->isNotWalkable();
    }
    record.color = m_minimapColor != 0 ? m_minimapColor : color;
    if(notPathable)
        record.flags |= MinimapTile::NotPathable;
    if(!hasGround || notWalkable)
        record.flags |= MinimapTile::NotWalkable;
    // Rounded up and held to one byte: 150 gives 15, 151 gives 16, and speeds above 2550 stay at
    // 255.
    record.speed = static_cast<uint8>(std::clamp((groundSpeed + 9) / 10, 0, 255));
    return record;
}

// The number of things that have an elevation, not the sum of their heights.
int Tile::getElevation()
{
    return static_cast<int>(std::count_if(m_things.begin(), m_things.end(), [](const ThingPtr& thing) {
        return thing->rawGetThingType()->getElevation() > 0;
    }));
}

// The first plain thing that is no creature. If there is none, the last thing of the stack is
// returned, whatever its kind.
ThingPtr Tile::getTopThing()
{
    if(m_things.empty())
        return nullptr;
    for(const ThingPtr& thing : m_things) {
        if(isPlain(thing) && !thing->isCreature())
            return thing;
    }
    return m_things[m_things.size() - 1];
}

// Creatures can be the answer here, unlike in the first search of getTopThing, and the fallback is
// the bottom thing instead of the last.
ThingPtr Tile::getTopLookThing()
{
    if(m_things.empty())
        return nullptr;
    for(const ThingPtr& thing : m_things) {
        if(isPlain(thing) && !thing->isIgnoreLook())
            return thing;
    }
    return m_things[0];
}

// Searches twice. The first pass takes whichever comes first, a force-use thing of any layer or a
// plain one that is neither creature nor splash; the second also accepts bottom and top things.
// The bottom thing is the last resort.
ThingPtr Tile::getTopUseThing()
{
    if(m_things.empty())
        return nullptr;
    for(const ThingPtr& thing : m_things) {
        if(thing->isForceUse() || (isPlain(thing) && !thing->isCreature() && !isSplash(thing)))
            return thing;
    }
    for(const ThingPtr& thing : m_things) {
        if(!thing->isGround() && !thing->isGroundBorder() && !thing->isCreature() && !isSplash(thing))
            return thing;
    }
    return m_things[0];
}

ThingPtr Tile::getTopMoveThing()
{
    if(m_things.empty())
        return nullptr;
    for(int i = 0; i < m_things.size(); ++i) {
        const ThingPtr& thing = m_things[i];
        // A plain thing that cannot be moved gives way to the one directly below it: with a ground
        // at 0 and a fixed item at 1 the ground is returned. At index 0 there is nothing below, so
        // the thing itself is the answer.
        if(isPlain(thing) && !thing->isCreature())
            return i > 0 && thing->isNotMoveable() ? m_things[i - 1] : thing;
    }
    for(const ThingPtr& thing : m_things) {
        if(thing->isCreature())
            return thing;
    }
    return m_things[0];
}

// A creature found by getTopCreature comes before anything in the stack, even one still walking
// here from a neighbouring tile; force-use things come next.
ThingPtr Tile::getTopMultiUseThing()
{
    if(m_things.empty())
        return nullptr;
    if(const CreaturePtr creature = getTopCreature())
        return creature;
    for(const ThingPtr& thing : m_things) {
        if(thing->isForceUse())
            return thing;
    }
    for(int i = 0; i < m_things.size(); ++i) {
        const ThingPtr& thing = m_things[i];
        // A splash hands over to the thing directly below it, unless it lies at the bottom itself.
        if(isPlain(thing))
            return i > 0 && isSplash(thing) ? m_things[i - 1] : thing;
    }
    for(const ThingPtr& thing : m_things) {
        // Reached when nothing in the stack is plain, so what passes this test is a ground border
        // or a bottom thing.
        if(!thing->isGround() && !thing->isOnTop())
            return thing;
    }
    return m_things[0];
}

// Searches in falling preference: the first creature in the stack that is not the local player,
// then the local player, then the walking creature added last, then one stepping here from a
// neighbouring tile.
CreaturePtr Tile::getTopCreature()
{
    CreaturePtr localPlayer;
    for(const ThingPtr& thing : m_things) {
        if(!thing->isCreature())
            continue;
        if(!thing->isLocalPlayer())
            return stdext::static_pointer_cast<Creature>(thing);
        localPlayer = stdext::static_pointer_cast<Creature>(thing);
    }
    if(localPlayer)
        return localPlayer;
    if(!m_walkingCreatures.empty())
        return m_walkingCreatures[m_walkingCreatures.size() - 1];

    // A creature stepping onto this tile from a neighbour counts for most of its step.
    CreaturePtr walker;
    // The loops do not stop at a match, so with several walkers the one found last is returned.
    for(int dx = -1; dx <= 1; ++dx) {
        for(int dy = -1; dy <= 1; ++dy) {
            if(dx == 0 && dy == 0)
                continue;
            const TilePtr& tile = g_map.getTile(m_position.translated(dx, dy));
            if(!tile)
                continue;
            for(const CreaturePtr& creature : tile->getCreatures()) {
                if(!creature->isWalking() || creature->getLastStepToPosition() != m_position)
                    continue;
                const double elapsed = static_cast<double>(creature->getWalkTicksElapsed());
                const double duration = creature->getStepDuration(false, Qzc::InvalidDirection);
                // For a step lasting 400 the creature counts while less than 300 has elapsed.
                if(elapsed / duration < 0.75)
                    walker = creature;
            }
        }
    }
    return walker;
}

// A tile without ground cannot be walked on. When creatures are considered, one blocks the tile
// just if it is both not passable and able to be seen.
bool Tile::isWalkable(bool ignoreCreatures)
{
    if(!getGround())
        return false;
    for(const ThingPtr& thing : m_things) {
        if(thing->rawGetThingType()->isNotWalkable())
            return false;
        if(!ignoreCreatures && thing->isCreature()) {
            const CreaturePtr creature = stdext::static_pointer_cast<Creature>(thing);
            if(!creature->isPassable() && creature->canBeSeen())
                return false;
        }
    }
    return true;
}

// An empty stack has nothing that objects, so such a tile is pathable although isWalkable refuses
// it.
bool Tile::isPathable()
{
    return std::none_of(m_things.begin(), m_things.end(),
                        [](const ThingPtr& thing) { return thing->rawGetThingType()->isNotPathable(); });
}

bool Tile::isFullGround()
{
    const ItemPtr ground = getGround();
    return ground && ground->isFullGround();
}

// Asks the bottom thing whatever its kind, while isFullGround first requires it to be a ground
// item.
bool Tile::isFullyOpaque()
{
    return !m_things.empty() && m_things[0]->isFullGround();
}

bool Tile::isLookPossible()
{
    return std::none_of(m_things.begin(), m_things.end(),
                        [](const ThingPtr& thing) { return thing->rawGetThingType()->blockProjectile(); });
}

bool Tile::isClickable()
{
    return std::any_of(m_things.begin(), m_things.end(),
                       [](const ThingPtr& thing) { return thing->isGround() || thing->isOnBottom(); });
}

// A tile may hold no things and still be needed: a set minimap colour or a flag, such as the light
// mark, is enough to keep it.
bool Tile::isErasable() const
{
    return m_things.empty() && m_effects.empty() && m_walkingCreatures.empty() && m_minimapColor == 0 && m_flags == 0;
}

bool Tile::hasCreature()
{
    return std::any_of(m_things.begin(), m_things.end(), [](const ThingPtr& thing) { return thing->isCreature(); });
}

// Any walking creature makes the answer false, whatever its size; a tile with no things and no
// walkers gives true.
bool Tile::hasOnlySingleTileThings()
{
    if(!m_walkingCreatures.empty())
        return false;
    return std::all_of(m_things.begin(), m_things.end(), [](const ThingPtr& thing) {
        const ThingType* type = thing->rawGetThingType();
        return type->getWidth() == 1 && type->getHeight() == 1;
    });
}

// The bottom thing alone decides, and a type marked as not hiding does not block. With a free view
// any ground or bottom type blocks; without it, a bottom type must also block projectiles.
bool Tile::blocksUpperFloorsView(bool freeView)
{
    if(m_things.empty())
        return false;
    const ThingPtr& bottom = m_things[0];
    const ThingType* type = bottom->rawGetThingType();
    if(type->isDontHide())
        return false;
    if(freeView)
        return type->isGround() || type->isOnBottom();
    return type->isGround() || (type->isOnBottom() && type->blockProjectile());
}

bool Tile::mustHookEast()
{
    return std::any_of(m_things.begin(), m_things.end(),
                       [](const ThingPtr& thing) { return thing->rawGetThingType()->isHookEast(); });
}

bool Tile::mustHookSouth()
{
    return std::any_of(m_things.begin(), m_things.end(),
                       [](const ThingPtr& thing) { return thing->rawGetThingType()->isHookSouth(); });
}

// Acts just for tiles on floor 7 and marks the tile with the same x and y on floor 8. The mark is
// worked out anew from the whole stack, because another translucent thing may remain after one is
// removed.
void Tile::updateTranslucentLightMark()
{
    if(m_position.z != 7)
        return;
    const TilePtr& below = g_map.getOrCreateTile(Position(m_position.x, m_position.y, 8));
    if(!below)
        return;
    const bool lights = std::any_of(m_things.begin(), m_things.end(), [](const ThingPtr& thing) {
        const ThingType* type = thing->rawGetThingType();
        return type->isTranslucent() || type->hasLensHelp();
    });
    if(lights)
        below->setFlag(TILESTATE_TRANSLUECENT_LIGHT);
    else
        below->remFlag(TILESTATE_TRANSLUECENT_LIGHT);
}
