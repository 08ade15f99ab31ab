#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include <client/map/position.h>
#include <client/objects/thing.h>
#include <framework/lua/luaobject.h>
#include <framework/stdext/packed_attributes.h>

class House;
class Item;
class TiXmlElement;
using HousePtr = stdext::shared_object_ptr<House>;
using ItemPtr = stdext::shared_object_ptr<Item>;

/// A named group of tiles of the map with its entry, town, rent, size and doors.
class House : public LuaObject
{
public:
    House() = default;
    // The entry is kept only when it is a valid position.
    House(uint32 id, const std::string& name, const Position& entry);

    void setId(uint32 id) { m_attributes.set(AttrId, id); }
    void setName(const std::string& name) { m_attributes.set(AttrName, name); }
    void setTownId(uint32 id) { m_attributes.set(AttrTown, id); }
    void setEntry(const Position& pos) { m_attributes.set(AttrEntry, pos); }
    void setSize(uint32 size) { m_attributes.set(AttrSize, size); }
    void setRent(uint32 rent) { m_attributes.set(AttrRent, rent); }

    uint32 getId() const { return m_attributes.get<uint32>(AttrId); }
    std::string getName() const { return m_attributes.get<std::string>(AttrName); }
    uint32 getTownId() const { return m_attributes.get<uint32>(AttrTown); }
    Position getEntry() const { return m_attributes.get<Position>(AttrEntry); }
    uint32 getSize() const { return m_attributes.get<uint32>(AttrSize); }
    uint32 getRent() const { return m_attributes.get<uint32>(AttrRent); }
    bool isGuildHall() const { return m_isGuildHall; }

    /// Marks the tile as this house's and keeps it, unless a tile of its position is kept.
    void setTile(const TilePtr& tile);
    TilePtr getTile(const Position& pos) const;

    /// Gives the door the next door id and keeps it under that id.
    void addDoor(const ItemPtr& door);
    /// Throws for an id that was never given.
    void removeDoorById(uint32 doorId);
    void removeDoor(const ItemPtr& door);
    const std::vector<ItemPtr>& getDoors() const { return m_doors; }

    void load(const TiXmlElement* element);
    void save(TiXmlElement* element) const;

private:
    enum : uint8 { AttrId = 0, AttrName, AttrTown, AttrEntry, AttrSize, AttrRent };

    stdext::packed_attributes m_attributes;
    std::unordered_map<Position, TilePtr> m_tiles;
    std::vector<ItemPtr> m_doors;
    uint32 m_nextDoorId = 0;
    bool m_isGuildHall = false;
};
