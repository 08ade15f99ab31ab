#pragma once

#include <vector>

#include <framework/lua/luaobject.h>

class Creature;
using CreaturePtr = stdext::shared_object_ptr<Creature>;

// Stands in for the map's tile until it lands: what walking creatures ask of the tiles they
// cross. Tests set the ground speed, the elevation and whether the tile holds things.
class Tile : public LuaObject
{
public:
    Tile();
    ~Tile() override;

    int getGroundSpeed() const { return m_groundSpeed; }
    void setGroundSpeed(int speed) { m_groundSpeed = speed; }
    bool hasGround() const { return m_hasGround; }
    void setHasGround(bool ground) { m_hasGround = ground; }
    int getDrawElevation() const { return m_drawElevation; }
    void setDrawElevation(int elevation) { m_drawElevation = elevation; }
    bool isEmpty() const { return m_thingCount == 0; }
    void setThingCount(int count) { m_thingCount = count; }

    void addWalkingCreature(const CreaturePtr& creature);
    void removeWalkingCreature(const CreaturePtr& creature);
    const std::vector<CreaturePtr>& getWalkingCreatures() const { return m_walkingCreatures; }

private:
    int m_groundSpeed = 0;
    bool m_hasGround = false;
    int m_drawElevation = 0;
    int m_thingCount = 0;
    std::vector<CreaturePtr> m_walkingCreatures;
};

using TilePtr = stdext::shared_object_ptr<Tile>;
