#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The appearances of the sample world: every item kind, the creature looks, an effect and a
// missile, with the arena's looks and the tiles of its maps, as a version 860 appearance file
// and its sprite file.
namespace sampleworld {

struct ItemKind
{
    uint16_t id = 0;
    const char* name = "";
    bool blocking = false;
};

const std::vector<ItemKind>& itemKinds();
// Null for an id that is no item kind of the sample.
const ItemKind* itemKind(uint16_t id);

struct AppearanceFiles
{
    std::string dat;
    std::string spr;
};

AppearanceFiles buildAppearances();

} // namespace sampleworld
