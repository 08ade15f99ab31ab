#pragma once

#include <string>
#include <vector>

#include <client/map/town.h>

/// The towns of the map, at most one per id. Look-ups that find nothing answer the null town
/// (id 0, no name), which is never listed.
class TownManager
{
public:
    TownManager();

    void addTown(const TownPtr& town);
    void removeTown(uint32 townId);
    const TownPtr& getTown(uint32 townId) const;
    const TownPtr& getTownByName(const std::string& name) const;
    std::vector<TownPtr> getTowns() const { return m_towns; }
    void sort();
    // Forgets every town; the null town stays.
    void clear() { m_towns.clear(); }

private:
    std::vector<TownPtr> m_towns;
    TownPtr m_nullTown;
};

extern TownManager g_towns;
