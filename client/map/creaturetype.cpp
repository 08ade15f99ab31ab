/*
 * Makes creatures from their type, handing on name, direction and outfit but not spawn time or
 * race.
 */
#include <client/map/creaturetype.h>

#include <client/objects/creature.h>
#include <framework/stdext/string.h>

CreaturePtr CreatureType::cast() const
{
    CreaturePtr creature(new Creature);
    creature->setName(normalizeName(getName()));
    creature->setDirection(getDirection());
    creature->setOutfit(getOutfit());
    return creature;
}

std::string CreatureType::normalizeName(std::string name)
{
    // Lowering must precede ucwords, or it would undo the capitals: " DEMON lord " becomes "Demon
    // Lord".
    stdext::tolower(name);
    stdext::trim(name);
    stdext::ucwords(name);
    return name;
}
