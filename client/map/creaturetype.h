#pragma once

#include <string>

#include <client/map/direction.h>
#include <client/objects/outfit.h>
#include <framework/lua/luaobject.h>
#include <framework/stdext/any_vector.h>

class Creature;
class CreatureType;
using CreaturePtr = stdext::shared_object_ptr<Creature>;
using CreatureTypePtr = stdext::shared_object_ptr<CreatureType>;

enum CreatureRace : uint8 { CreatureRaceNpc = 0, CreatureRaceMonster = 1 };

/// A named template of a monster or an NPC: its outfit from the creature files, and its spawn
/// time, facing direction and race from the spawns file.
class CreatureType : public LuaObject
{
public:
    void setName(const std::string& name) { m_attributes.set(AttrName, name); }
    void setOutfit(const Outfit& outfit) { m_attributes.set(AttrOutfit, outfit); }
    void setSpawnTime(int time) { m_attributes.set(AttrSpawnTime, time); }
    void setDirection(Qzc::Direction direction) { m_attributes.set(AttrDirection, direction); }
    void setRace(CreatureRace race) { m_attributes.set(AttrRace, race); }

    std::string getName() const { return m_attributes.get<std::string>(AttrName); }
    Outfit getOutfit() const { return m_attributes.get<Outfit>(AttrOutfit); }
    int getSpawnTime() const { return m_attributes.get<int>(AttrSpawnTime); }
    Qzc::Direction getDirection() const { return m_attributes.get<Qzc::Direction>(AttrDirection); }
    CreatureRace getRace() const { return m_attributes.get<CreatureRace>(AttrRace); }

    /// A new creature of this type, not placed on the map.
    CreaturePtr cast() const;

    /// Lower case, trimmed, then every word's first letter upper case.
    static std::string normalizeName(std::string name);

private:
    // Keys of the attribute store; 0 is not used.
    enum : uint8 { AttrName = 1, AttrOutfit, AttrSpawnTime, AttrDirection, AttrRace };

    stdext::any_vector m_attributes;
};
