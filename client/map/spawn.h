#pragma once

#include <unordered_map>
#include <vector>

#include <client/map/creaturetype.h>
#include <client/map/position.h>
#include <framework/lua/luaobject.h>
#include <framework/stdext/any_vector.h>

class Spawn;
class TiXmlElement;
using SpawnPtr = stdext::shared_object_ptr<Spawn>;

/// A square of the map around a centre that places creatures of given types at given
/// positions; a radius of -1 has no limit.
class Spawn : public LuaObject
{
public:
    void setRadius(int radius) { m_attributes.set(AttrRadius, radius); }
    int getRadius() const { return m_attributes.get<int>(AttrRadius); }
    // The spawn stays stored in g_creatures under its old centre.
    void setCenterPos(const Position& pos) { m_attributes.set(AttrCenter, pos); }
    Position getCenterPos() const { return m_attributes.get<Position>(AttrCenter); }

    /// Places a creature of the type on the map and records the type there; a position
    /// outside the square is refused with a warning.
    void addCreature(const Position& pos, const CreatureTypePtr& type);
    // The creature on the map stays.
    void removeCreature(const Position& pos) { m_creatures.erase(pos); }
    void clearCreatures() { m_creatures.clear(); }
    std::vector<CreatureTypePtr> getCreatures() const;

    /// Whether the position's x and y lie in the square around the given centre.
    bool covers(const Position& center, const Position& pos) const;

    /// Reads one "spawn" element, placing its creatures; throws on a child of another kind.
    void load(const TiXmlElement* element);
    void save(TiXmlElement* element) const;

private:
    enum : uint8 { AttrRadius = 0, AttrCenter = 1 };

    stdext::any_vector m_attributes;
    std::unordered_map<Position, CreatureTypePtr> m_creatures;
};
