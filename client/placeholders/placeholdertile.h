#pragma once

#include <vector>

#include <client/objects/thing.h>
#include <framework/lua/luaobject.h>

/// Stands in for the map's tile until the tiles and the map exist: holds the stack a test
/// puts on it, in stack order, and the two hook answers a test sets.
class Tile : public LuaObject
{
public:
    void setThings(std::vector<ThingPtr> things) { m_things = std::move(things); }
    void setHooks(bool south, bool east)
    {
        m_hookSouth = south;
        m_hookEast = east;
    }

    // The index of the thing in the stack, -1 when the tile does not hold it.
    int getThingStackPos(const ThingPtr& thing) const;
    bool mustHookSouth() const { return m_hookSouth; }
    bool mustHookEast() const { return m_hookEast; }

private:
    std::vector<ThingPtr> m_things;
    bool m_hookSouth = false;
    bool m_hookEast = false;
};
