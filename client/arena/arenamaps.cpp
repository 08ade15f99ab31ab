/*
 * Turns the built-in content tables into lists of maps, wall layouts and expected appearance
 * frames, and looks maps up by identifier and digest. The lists are built on first use and then
 * kept, so the pointers the find functions return stay valid while the program runs. Tile records
 * are not unpacked in advance: a map keeps a pointer to its raw bytes, and tile() decodes one
 * record per call.
 */
#include <client/arena/arenamaps.h>

#include <client/arena/arenanet.h>

namespace {

// The low byte comes first: 0x34, 0x12 reads as 0x1234.
uint16_t le16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Copies the pixels of each row into its own vector, so the table does not depend on the source
// rows afterwards.
std::vector<ArenaOutfitRequirement> requirements(const ArenaContentRequirement* rows, size_t count)
{
    std::vector<ArenaOutfitRequirement> table;
    for(size_t i = 0; i < count; ++i) {
        const ArenaContentRequirement& row = rows[i];
        table.push_back({row.category, row.thingId, row.pattern, row.phase, {row.pixels, row.pixels + row.pixelCount}});
    }
    return table;
}

} // namespace

// The index is not checked and must be below recordCount. Byte 5 of a record is not read.
ArenaMapTile ArenaMap::tile(size_t index) const
{
    const uint8_t* p = records + index * kArenaContentRecordSize;
    return {le16(p), le16(p + 2), p[4], le16(p + 6), le16(p + 8), p[10], p[11]};
}

const std::vector<ArenaMap>& arenaMaps()
{
    static const std::vector<ArenaMap> maps = [] {
        std::vector<ArenaMap> list;
        for(const ArenaContentMap& m : kArenaContentMaps)
            list.push_back({m.identifier, m.displayName, m.digest, m.records, m.recordCount, m.groundCount});
        return list;
    }();
    return maps;
}

const std::vector<ArenaMapLayout>& arenaMapLayouts()
{
    static const std::vector<ArenaMapLayout> layouts = [] {
        std::vector<ArenaMapLayout> list;
        for(const ArenaContentMap& m : kArenaContentMaps)
            list.push_back({m.identifier,
                            m.digest,
                            {m.gridOriginX, m.gridOriginY, m.gridWidth, m.gridHeight, m.gridCells},
                            7,
                            m.centreX,
                            m.centreY});
        return list;
    }();
    return layouts;
}

// Both strings must match, so a known map with another digest gives null, just like an unknown
// one.
const ArenaMap* findArenaMap(const std::string& identifier, const std::string& digest)
{
    for(const ArenaMap& map : arenaMaps()) {
        if(map.identifier == identifier && map.digest == digest)
            return &map;
    }
    return nullptr;
}

const ArenaMapLayout* findArenaMapLayout(const std::string& identifier, const std::string& digest)
{
    for(const ArenaMapLayout& layout : arenaMapLayouts()) {
        if(layout.identifier == identifier && layout.digest == digest)
            return &layout;
    }
    return nullptr;
}

const std::vector<ArenaOutfitRequirement>& arenaFirstRequirements()
{
    static const std::vector<ArenaOutfitRequirement> table =
        requirements(kArenaFirstRequirements, kArenaFirstRequirementRows);
    return table;
}

const std::vector<ArenaOutfitRequirement>& arenaSecondRequirements()
{
    static const std::vector<ArenaOutfitRequirement> table =
        requirements(kArenaSecondRequirements, kArenaSecondRequirementRows);
    return table;
}

// Any exception counts as a mismatch, including one thrown while the tables are first built, so
// the caller gets false and never a throw.
bool arenaAssetsMatch()
{
    try {
        for(const auto* table : {&arenaFirstRequirements(), &arenaSecondRequirements()})
            for(const ArenaOutfitRequirement& requirement : *table)
                ArenaOutfitRequirement::check(requirement);
        return true;
    } catch(...) {
        return false;
    }
}
