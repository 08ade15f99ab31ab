/*
 * Loads creature types from XML and finds them by name or by look. The monster list, the NPC
 * folder and the single file all end in readCreatureBuffer, which appends to m_creatures. Both
 * lookups scan that list in load order, so the earliest match wins, and on a miss they log a
 * warning and return m_nullCreature.
 */
#include <client/map/creaturemanager.h>

#include <client/map/spawn.h>
#include <client/map/xmlhelper.h>
#include <framework/core/logger.h>
#include <framework/core/resourcemanager.h>
#include <framework/core/singletonmark.h>
#include <framework/core/singletonorder.h>
#include <framework/stdext/exception.h>
#include <framework/stdext/string.h>

#include <algorithm>

CreatureManager g_creatures ZX_SINGLETON_ORDER(Creatures);
static SingletonMark s_creaturesMark ZX_SINGLETON_ORDER(Creatures)("g_creatures");

namespace {

// A positive "type" gives a creature outfit. Otherwise the outfit shows an item, whose id comes
// from "typeex": type 0 with typeex 500 gives an item outfit with auxiliary id 500.
Outfit readLook(const TiXmlElement* look)
{
    Outfit outfit;
    const int type = xml::intAttribute(look, "type");
    if(type > 0) {
        outfit.setCategory(ThingCategoryCreature);
        outfit.setId(type);
    } else {
        outfit.setCategory(ThingCategoryItem);
        outfit.setAuxId(xml::intAttribute(look, "typeex"));
    }
    outfit.setHead(xml::intAttribute(look, "head"));
    outfit.setBody(xml::intAttribute(look, "body"));
    outfit.setLegs(xml::intAttribute(look, "legs"));
    outfit.setFeet(xml::intAttribute(look, "feet"));
    outfit.setAddons(xml::intAttribute(look, "addons"));
    outfit.setMount(xml::intAttribute(look, "mount"));
    return outfit;
}

} // namespace

CreatureManager::CreatureManager() : m_nullCreature(new CreatureType) {}

// Call it only when no more lookups will follow: the m_nullCreature they return on a miss is null
// afterwards.
void CreatureManager::terminate()
{
    clearSpawns();
    clear();
    m_nullCreature = nullptr;
}

// Adds at most one creature. Bad XML or a root other than "monster" or "npc" throws.
void CreatureManager::readCreatureBuffer(const std::string& text)
{
    TiXmlDocument document;
    std::string error;
    if(!xml::parse(document, text, error))
        stdext::throw_exception("cannot load creature buffer: " + error);
    const TiXmlElement* root = document.FirstChildElement();
    if(!root || (root->ValueStr() != "monster" && root->ValueStr() != "npc"))
        stdext::throw_exception("invalid root tag name");

    // A creature without a look is skipped silently and cannot be found later.
    const TiXmlElement* look = root->FirstChildElement("look");
    if(!look)
        return;
    CreatureTypePtr type(new CreatureType);
    // getCreatureByName normalizes its argument the same way, so the two names compare equal.
    type->setName(CreatureType::normalizeName(xml::textAttribute(root, "name")));
    type->setOutfit(readLook(look));
    m_creatures.push_back(type);
}

void CreatureManager::loadMonsters(const std::string& file)
{
    TiXmlDocument document;
    std::string error;
    if(!xml::parse(document, g_resources.readFileContents(file), error))
        stdext::throw_exception("cannot open monsters file '" + file + "': '" + error + "'");
    const TiXmlElement* root = document.FirstChildElement();
    if(!root || root->ValueStr() != "monsters")
        stdext::throw_exception("malformed monsters xml file");

    // A list named without a directory names its creature files by their "file" alone.
    const size_t slash = file.rfind('/');
    // The + 1 keeps the slash: "data/monsters.xml" gives "data/", and a child file "rat" then
    // becomes "data/rat.xml".
    const std::string directory = slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
    for(const TiXmlElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
        std::string path = directory + xml::textAttribute(child, "file");
        if(!stdext::ends_with(path, ".xml"))
            path += ".xml";
        readCreatureBuffer(g_resources.readFileContents(path));
    }
    // Reached only when every listed file was read. If one throws, the creatures before it stay in
    // the list, but the flag is not set.
    m_loaded = true;
}

void CreatureManager::loadNpcs(const std::string& folder)
{
    std::string directory = folder;
    if(!stdext::ends_with(directory, "/"))
        directory += "/";
    if(!g_resources.directoryExists(directory))
        stdext::throw_exception("NPCs folder '" + folder + "' was not found.");
    // Each file listed is parsed, so one that is not a creature file throws and ends the loading.
    for(const std::string& name : g_resources.listDirectoryFiles(directory))
        readCreatureBuffer(g_resources.readFileContents(directory + name));
}

void CreatureManager::loadSingleCreature(const std::string& file)
{
    readCreatureBuffer(g_resources.readFileContents(file));
}

// The result is a reference to the manager's own pointer, so copy it to keep it beyond a change of
// the list.
const CreatureTypePtr& CreatureManager::getCreatureByName(const std::string& name) const
{
    const std::string normalized = CreatureType::normalizeName(name);
    for(const CreatureTypePtr& type : m_creatures) {
        if(type->getName() == normalized)
            return type;
    }
    g_logger.warning("could not find creature with name: " + normalized);
    return m_nullCreature;
}

const CreatureTypePtr& CreatureManager::getCreatureByLook(int look) const
{
    for(const CreatureTypePtr& type : m_creatures) {
        const Outfit outfit = type->getOutfit();
        // Either id may match, as readLook stores a creature look in one and an item look in the
        // other.
        if(outfit.getId() == look || outfit.getAuxId() == look)
            return type;
    }
    g_logger.warning("could not find creature with looktype: " + std::to_string(look));
    return m_nullCreature;
}
