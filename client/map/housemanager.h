#pragma once

#include <string>
#include <vector>

#include <client/map/house.h>

/// The houses of the map, at most one per id, and the houses XML file.
class HouseManager
{
public:
    void addHouse(const HousePtr& house);
    void removeHouse(uint32 houseId);
    HousePtr getHouse(uint32 houseId) const;
    HousePtr getHouseByName(const std::string& name) const;
    std::vector<HousePtr> getHouseList() const { return m_houses; }
    std::vector<HousePtr> filterHouses(uint32 townId) const;
    void sort();
    void clear() { m_houses.clear(); }

    // Log their failures; a load keeps the houses read before one and sorts in every case.
    void load(const std::string& fileName);
    void save(const std::string& fileName);

private:
    void readFile(const std::string& fileName);

    std::vector<HousePtr> m_houses;
};

extern HouseManager g_houses;
