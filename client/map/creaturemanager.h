#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include <client/map/creaturetype.h>
#include <client/map/position.h>
#include <client/map/spawn.h>

/// The known creature types, read from the creature files, and the spawns that place them on
/// the map, kept by their centres.
class CreatureManager
{
public:
    CreatureManager();

    void terminate();
    // Releases every type; the loaded flag and the spawns stay.
    void clear() { m_creatures.clear(); }

    // The loaders throw their failures; the types read before one stay.
    void loadMonsters(const std::string& file);
    void loadNpcs(const std::string& folder);
    void loadSingleCreature(const std::string& file);

    // Log their failures.
    void loadSpawns(const std::string& file);
    void saveSpawns(const std::string& file);

    const CreatureTypePtr& getCreatureByName(const std::string& name) const;
    const CreatureTypePtr& getCreatureByLook(int look) const;
    // What the look-ups answer when nothing matches.
    bool isNullCreature(const CreatureTypePtr& type) const { return type == m_nullCreature; }

    SpawnPtr getSpawn(const Position& center) const;
    SpawnPtr getSpawnForPlacePos(const Position& pos) const;
    SpawnPtr addSpawn(const Position& center, int radius);
    void deleteSpawn(const SpawnPtr& spawn);
    void clearSpawns();
    std::vector<SpawnPtr> getSpawns() const;

    bool isLoaded() const { return m_loaded; }
    bool isSpawnLoaded() const { return m_spawnLoaded; }
    const std::vector<CreatureTypePtr>& getCreatures() const { return m_creatures; }

private:
    void readCreatureBuffer(const std::string& text);
    void readSpawnsFile(const std::string& file);

    std::vector<CreatureTypePtr> m_creatures;
    std::unordered_map<Position, SpawnPtr> m_spawns;
    bool m_loaded = false;
    bool m_spawnLoaded = false;
    CreatureTypePtr m_nullCreature;
};

extern CreatureManager g_creatures;
