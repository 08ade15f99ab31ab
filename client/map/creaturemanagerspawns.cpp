// The spawn half of g_creatures: the spawns XML file and the spawns kept by their centres.
#include <client/map/creaturemanager.h>

#include <client/map/spawn.h>
#include <client/map/xmlhelper.h>
#include <framework/core/logger.h>
#include <framework/core/resourcemanager.h>
#include <framework/stdext/exception.h>

#include <sstream>

// Spawns are read only after the creature types and only until one read succeeds; outside those
// conditions the call logs a warning and changes nothing.
void CreatureManager::loadSpawns(const std::string& file)
{
    if(!m_loaded) {
        g_logger.warning("creatures aren't loaded yet to load spawns.");
        return;
    }
    if(m_spawnLoaded) {
        g_logger.warning("attempt to reload spawns.");
        return;
    }
    try {
        readSpawnsFile(file);
        // Reached only when the whole file was read. A throw leaves the flag false, so a later
        // call may try again, with the spawns read before the failure still in the map.
        m_spawnLoaded = true;
    } catch(const std::exception& e) {
        g_logger.error("Failed to load '" + file + "': " + e.what());
    }
}

void CreatureManager::readSpawnsFile(const std::string& file)
{
    TiXmlDocument document;
    std::string error;
    if(!xml::parse(document, g_resources.readFileContents(file), error))
        stdext::throw_exception("cannot load spawns xml file '" + file + ": '" + error + "'");
    const TiXmlElement* root = document.FirstChildElement();
    if(!root || root->ValueStr() != "spawns")
        stdext::throw_exception("malformed spawns file");

    for(const TiXmlElement* node = root->FirstChildElement(); node; node = node->NextSiblingElement()) {
        if(node->ValueStr() != "spawn")
            stdext::throw_exception("invalid spawn node");
        SpawnPtr spawn(new Spawn);
        // The map key comes from the spawn's own centre, so the spawn has to be loaded before it
        // is stored.
        spawn->load(node);
        // A second spawn of one centre is dropped; the creatures it placed stay on the map.
        m_spawns.emplace(spawn->getCenterPos(), spawn);
    }
}

// The whole document is built in memory before anything is written. Spawns follow the order of the
// hash map, which is unspecified, so their order in the file carries no meaning.
void CreatureManager::saveSpawns(const std::string& file)
{
    try {
        TiXmlDocument document;
        document.InsertEndChild(TiXmlDeclaration("1.0", "UTF-8", ""));
        TiXmlElement root("spawns");
        for(const auto& entry : m_spawns) {
            TiXmlElement element("spawn");
            entry.second->save(&element);
            // TinyXML inserts a copy, so the element must be complete by now; the same holds for
            // the root, which goes into the document last.
            root.InsertEndChild(element);
        }
        document.InsertEndChild(root);

        const std::string path = xml::dataPath(file);
        // This text is reported when the path is empty, since xml::save is then not called and
        // can't set its own.
        std::string error = "invalid file name";
        if(path.empty() || !xml::save(document, path, error))
            stdext::throw_exception("failed to save spawns XML " + file + ": " + error);
    } catch(const std::exception& e) {
        g_logger.error("Failed to save '" + file + "': " + e.what());
    }
}

SpawnPtr CreatureManager::getSpawn(const Position& center) const
{
    const auto it = m_spawns.find(center);
    if(it != m_spawns.end())
        return it->second;
    std::ostringstream text;
    text << "failed to find spawn at center " << center;
    g_logger.debug(text.str());
    return nullptr;
}

// Walks the spawns one by one. Where several cover the position, the first in the map's
// unspecified order is the answer.
SpawnPtr CreatureManager::getSpawnForPlacePos(const Position& pos) const
{
    for(const auto& [center, spawn] : m_spawns) {
        if(spawn->covers(center, pos))
            return spawn;
    }
    return nullptr;
}

// Keeps one spawn per centre: adding radius 3 and then radius 5 at the same centre returns the
// same object twice, now with radius 5, and earlier holders see the change.
SpawnPtr CreatureManager::addSpawn(const Position& center, int radius)
{
    const auto it = m_spawns.find(center);
    if(it != m_spawns.end()) {
        if(it->second->getRadius() != radius)
            it->second->setRadius(radius);
        return it->second;
    }
    SpawnPtr spawn(new Spawn);
    spawn->setRadius(radius);
    spawn->setCenterPos(center);
    m_spawns.emplace(center, spawn);
    return spawn;
}

// The lookup goes by centre, not by object, so the spawn kept under that centre is the one
// released. Null is ignored.
void CreatureManager::deleteSpawn(const SpawnPtr& spawn)
{
    if(spawn)
        m_spawns.erase(spawn->getCenterPos());
}

void CreatureManager::clearSpawns()
{
    // Has to run before the map is emptied, as the spawns can't be reached from here afterwards.
    for(const auto& entry : m_spawns)
        entry.second->clearCreatures();
    m_spawns.clear();
}

// The vector is a snapshot of shared pointers, so a caller may add or delete spawns while walking
// it.
std::vector<SpawnPtr> CreatureManager::getSpawns() const
{
    std::vector<SpawnPtr> spawns;
    spawns.reserve(m_spawns.size());
    for(const auto& entry : m_spawns)
        spawns.push_back(entry.second);
    return spawns;
}
