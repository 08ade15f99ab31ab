/*
 * Keeps the tiles and doors of one house and moves its attributes to and from an XML element. The
 * id comes first: setTile stamps it on the tile and load builds a fallback name from it, but load
 * doesn't read it. A door's id is its index in the door list, and ids aren't given twice.
 */
#include <client/map/house.h>

#include <client/map/tile.h>
#include <client/map/xmlhelper.h>
#include <client/objects/item.h>
#include <framework/stdext/exception.h>

House::House(uint32 id, const std::string& name, const Position& entry)
{
    setId(id);
    setName(name);
    if(entry.isValid())
        setEntry(entry);
}

void House::setTile(const TilePtr& tile)
{
    if(!tile)
        return;
    // The id is copied to the tile at this moment; a later setId doesn't reach tiles already
    // marked.
    tile->setFlag(TILESTATE_HOUSE);
    tile->setHouseId(getId());
    m_tiles.emplace(tile->getPosition(), tile);
}

TilePtr House::getTile(const Position& pos) const
{
    const auto it = m_tiles.find(pos);
    return it == m_tiles.end() ? nullptr : it->second;
}

void House::addDoor(const ItemPtr& door)
{
    if(!door)
        return;
    door->setHouseDoorId(static_cast<uint8>(m_nextDoorId));
    // The first door finds size 0 and next id 0, so the list grows to 1, the door lands in slot 0
    // and the next id becomes 1.
    if(m_doors.size() <= m_nextDoorId)
        m_doors.resize(m_nextDoorId + 1);
    m_doors[m_nextDoorId++] = door;
}

void House::removeDoorById(uint32 doorId)
{
    if(doorId >= m_nextDoorId)
        stdext::throw_exception("Failed to remove door of id " + std::to_string(doorId) +
                                " (would overflow), max id: " + std::to_string(m_nextDoorId));
    // The slot is emptied, not erased, so that the other doors keep index and id equal. Removing
    // id 1 of three leaves door, null, door, and users of getDoors must expect the null.
    m_doors[doorId] = nullptr;
}

void House::removeDoor(const ItemPtr& door)
{
    removeDoorById(door ? door->getHouseDoorId() : 0);
}

void House::load(const TiXmlElement* element)
{
    std::string name = xml::textAttribute(element, "name");
    // A house with id 7 and no name becomes "Unnamed house #7".
    if(name.empty())
        name = "Unnamed house #" + std::to_string(getId());
    setName(name);
    setRent(xml::unsignedAttribute(element, "rent"));
    setSize(xml::unsignedAttribute(element, "size"));
    setTownId(xml::unsignedAttribute(element, "townid"));
    m_isGuildHall = xml::intAttribute(element, "guildhall") != 0;
    setEntry(Position(xml::intAttribute(element, "entryx"), xml::intAttribute(element, "entryy"),
                      static_cast<int16>(xml::intAttribute(element, "entryz"))));
}

void House::save(TiXmlElement* element) const
{
    const Position entry = getEntry();
    element->SetAttribute("name", getName());
    xml::writeIntAttribute(element, "houseid", getId());
    xml::writeIntAttribute(element, "entryx", static_cast<uint32>(entry.x));
    xml::writeIntAttribute(element, "entryy", static_cast<uint32>(entry.y));
    // The cast turns a z of -1 into 65535, and the int16 cast in load turns that back into -1.
    xml::writeIntAttribute(element, "entryz", static_cast<uint16>(entry.z));
    xml::writeIntAttribute(element, "rent", getRent());
    xml::writeIntAttribute(element, "townid", getTownId());
    xml::writeIntAttribute(element, "size", getSize());
    xml::writeIntAttribute(element, "guildhall", m_isGuildHall ? 1 : 0);
}
