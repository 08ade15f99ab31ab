/*
 * Keeps an id, a name and a position as plain values, given together or set one by one, with no
 * check on them.
 */
#pragma once

#include <string>

#include <client/map/position.h>
#include <framework/lua/luaobject.h>
#include <framework/stdext/types.h>

class Town;
using TownPtr = stdext::shared_object_ptr<Town>;

/// A named place of the map with its temple position.
class Town : public LuaObject
{
public:
    Town() = default;
    Town(uint32 id, const std::string& name, const Position& templePos) : m_id(id), m_name(name), m_templePos(templePos)
    {}

    void setId(uint32 id) { m_id = id; }
    void setName(const std::string& name) { m_name = name; }
    void setPos(const Position& pos) { m_templePos = pos; }

    uint32 getId() const { return m_id; }
    // Refers into this town, so it must not outlive it and follows a later setName.
    const std::string& getName() const { return m_name; }
    const Position& getPos() const { return m_templePos; }

private:
    uint32 m_id = 0;
    std::string m_name;
    Position m_templePos;
};
