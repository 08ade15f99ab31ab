/*
 * Records which creature type belongs at which position of a spawn, and reads and writes that as
 * XML. load sets the centre and radius first, because addCreature tests each position against them
 * before it puts a creature on the map and records its type. save writes x and y as offsets from
 * the centre, which load adds back to it.
 */
#include <client/map/spawn.h>

#include <client/map/creaturemanager.h>
#include <client/map/xmlhelper.h>
#include <client/objects/creature.h>
#include <client/map/map.h>
#include <framework/core/logger.h>
#include <framework/stdext/cast.h>
#include <framework/stdext/exception.h>

#include <sstream>

namespace {

std::string positionText(const Position& pos)
{
    std::ostringstream out;
    out << pos;
    return out.str();
}

// The directions a spawns file keeps; anything else, a value beyond 16 bits included, faces
// north.
Qzc::Direction readDirection(const TiXmlElement* element)
{
    const int value = xml::decimalAttribute(element, "direction");
    return value >= Qzc::East && value <= Qzc::West ? static_cast<Qzc::Direction>(value) : Qzc::North;
}

} // namespace

// The square includes its edges: centre 100 with radius 3 covers 97 to 103 on each axis. The floor
// is not compared. A radius of -2 would need an offset of at least 2 and at most -2, so it covers
// nothing.
bool Spawn::covers(const Position& center, const Position& pos) const
{
    const int radius = getRadius();
    if(radius == -1)
        return true;
    // Widened first, because two 32-bit coordinates can lie further apart than 32 bits hold.
    const long long dx = static_cast<long long>(pos.x) - center.x;
    const long long dy = static_cast<long long>(pos.y) - center.y;
    return dx >= -radius && dx <= radius && dy >= -radius && dy <= radius;
}

void Spawn::addCreature(const Position& pos, const CreatureTypePtr& type)
{
    if(!type)
        return;
    const Position center = getCenterPos();
    if(!covers(center, pos)) {
        g_logger.warning("cannot place creature at " + positionText(pos) +
                         " (spawn's center position: " + positionText(center) +
                         ", spawn radius: " + std::to_string(getRadius()) + ") (increment radius)");
        return;
    }
    g_map.addThing(type->cast(), pos, 4);
    // emplace leaves an existing entry as it is: for a second type at the same position the map
    // call above still runs, but the first type stays the recorded one.
    m_creatures.emplace(pos, type);
}

// Gives one entry per recorded position, in the hash map's unspecified order, so a type recorded
// at several positions appears several times.
std::vector<CreatureTypePtr> Spawn::getCreatures() const
{
    std::vector<CreatureTypePtr> types;
    types.reserve(m_creatures.size());
    for(const auto& entry : m_creatures)
        types.push_back(entry.second);
    return types;
}

// Children are handled in document order. An unknown kind throws midway, and the creatures placed
// by the children before it are not taken back.
void Spawn::load(const TiXmlElement* element)
{
    // The spawn's own numbers read as far as they are digits; a creature's must be wholly one.
    const Position center(xml::intAttribute(element, "centerx"), xml::intAttribute(element, "centery"),
                          static_cast<int16>(xml::intAttribute(element, "centerz")));
    setCenterPos(center);
    setRadius(xml::intAttribute(element, "radius"));

    for(const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const std::string& kind = child->ValueStr();
        if(kind != "monster" && kind != "npc")
            stdext::throw_exception("invalid spawn-subnode " + kind);

        const CreatureTypePtr& type = g_creatures.getCreatureByName(xml::textAttribute(child, "name"));
        // A name that yields the null creature skips just this child; the rest of the spawn still
        // loads.
        if(g_creatures.isNullCreature(type))
            continue;
        // The type is filled in before addCreature calls cast on it, so the creature is made with
        // these values in place.
        type->setSpawnTime(xml::decimalAttribute(child, "spawntime"));
        type->setDirection(readDirection(child));
        type->setRace(kind == "monster" ? CreatureRaceMonster : CreatureRaceNpc);
        // The sum is formed in unsigned arithmetic, so an extreme offset wraps instead of
        // overflowing; centre 100 and offset -3 still give 97. The floor is taken as written, not
        // as an offset.
        const Position pos(static_cast<int32_t>(static_cast<uint32_t>(center.x) + xml::decimalAttribute(child, "x")),
                           static_cast<int32_t>(static_cast<uint32_t>(center.y) + xml::decimalAttribute(child, "y")),
                           static_cast<int16>(xml::decimalAttribute(child, "z")));
        addCreature(pos, type);
    }
}

void Spawn::save(TiXmlElement* element) const
{
    const Position center = getCenterPos();
    xml::writeIntAttribute(element, "centerx", center.x);
    xml::writeIntAttribute(element, "centery", center.y);
    xml::writeIntAttribute(element, "centerz", center.z);
    xml::writeIntAttribute(element, "radius", getRadius());

    for(const auto& [pos, type] : m_creatures) {
        // Any race other than monster is written as npc, so the output holds just the two kinds
        // load accepts.
        TiXmlElement child(type->getRace() == CreatureRaceMonster ? "monster" : "npc");
        child.SetAttribute("name", type->getName());
        xml::writeIntAttribute(&child, "spawntime", type->getSpawnTime());
        xml::writeIntAttribute(&child, "direction", type->getDirection());
        xml::writeIntAttribute(&child, "x", static_cast<long long>(pos.x) - center.x);
        xml::writeIntAttribute(&child, "y", static_cast<long long>(pos.y) - center.y);
        xml::writeIntAttribute(&child, "z", pos.z);
        element->InsertEndChild(child);
    }
}
