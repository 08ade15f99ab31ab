#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <client/arena/arenacontent.h>
#include <client/arena/arenawallgrid.h>

/// One tile record of a built-in map.
struct ArenaMapTile
{
    uint16_t x = 0;
    uint16_t y = 0;
    uint8_t z = 0;
    uint16_t serverItemId = 0;
    uint16_t clientItemId = 0;
    uint8_t count = 0;
    uint8_t stackPos = 0;
};

/// A built-in map: what the server names and the records the floor build lays.
struct ArenaMap
{
    std::string identifier;
    std::string displayName;
    std::string digest;
    const uint8_t* records = nullptr;
    size_t recordCount = 0;
    size_t groundCount = 0;

    ArenaMapTile tile(size_t index) const;
};

/// The wall grid and floor of a built-in map, found by the same identifier and digest.
struct ArenaMapLayout
{
    std::string identifier;
    std::string digest;
    ArenaWallGrid grid;
    uint8_t floorZ = 7;
    float centreX = 0;
    float centreY = 0;
};

/// One frame the arena expects in the appearance data.
struct ArenaOutfitRequirement
{
    uint32_t category = 0;
    uint32_t thingId = 0;
    uint32_t pattern = 0;
    uint32_t phase = 0;
    std::vector<uint32_t> pixels;

    /// Throws ArenaNet::ProtocolError when the loaded appearances differ from the frame.
    static void check(const ArenaOutfitRequirement& requirement);
};

const std::vector<ArenaMap>& arenaMaps();
const std::vector<ArenaMapLayout>& arenaMapLayouts();
const ArenaMap* findArenaMap(const std::string& identifier, const std::string& digest);
const ArenaMapLayout* findArenaMapLayout(const std::string& identifier, const std::string& digest);

const std::vector<ArenaOutfitRequirement>& arenaFirstRequirements();
const std::vector<ArenaOutfitRequirement>& arenaSecondRequirements();
/// Both tables in order, stopping at the first frame that differs; false then.
bool arenaAssetsMatch();
