#pragma once

#include <vector>

#include <client/objects/thing.h>
#include <framework/lua/luaobject.h>

class Creature;
using CreaturePtr = stdext::shared_object_ptr<Creature>;

/// Stands in for the map's tile until the tiles and the map exist: holds the stack a test
/// puts on it, in stack order, the two hook answers, the ground speed and draw elevation a
/// test sets, and the creatures walking over it.
class Tile : public LuaObject
{
public:
    Tile();
    ~Tile() override;

    void setThings(std::vector<ThingPtr> things) { m_things = std::move(things); }
    void setHooks(bool south, bool east)
    {
        m_hookSouth = south;
        m_hookEast = east;
    }
    void setGroundSpeed(int speed) { m_groundSpeed = speed; }
    void setDrawElevation(int elevation) { m_drawElevation = elevation; }

    // The index of the thing in the stack, -1 when the tile does not hold it.
    int getThingStackPos(const ThingPtr& thing) const;
    bool mustHookSouth() const { return m_hookSouth; }
    bool mustHookEast() const { return m_hookEast; }
    int getGroundSpeed() const { return m_groundSpeed; }
    int getDrawElevation() const { return m_drawElevation; }
    // No things of its own; creatures walking over it do not count.
    bool isEmpty() const { return m_things.empty(); }

    void addWalkingCreature(const CreaturePtr& creature);
    void removeWalkingCreature(const CreaturePtr& creature);
    const std::vector<CreaturePtr>& getWalkingCreatures() const { return m_walkingCreatures; }

private:
    std::vector<ThingPtr> m_things;
    bool m_hookSouth = false;
    bool m_hookEast = false;
    int m_groundSpeed = 0;
    int m_drawElevation = 0;
    std::vector<CreaturePtr> m_walkingCreatures;
};
