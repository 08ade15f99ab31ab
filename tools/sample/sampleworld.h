#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The generated world of the sample work directory: a village of kSide x kSide tiles on floor 7
// with roofs on floor 6 and a cellar on floor 8, as an appearance file, a sprite file, an
// item-type file and a QZBM map. The sample's game server builds its own picture of the world
// from this same description (stackAt, walkable, the stairs and creatures below), so what the
// map file shows and what the server allows never part.
//
// The sample's fonts come from make_sample_fonts (samplefonts.h) into the work directory's
// "fonts" folder: "verdana-11px-rounded" (names over the map, outlined), "sans-bold-16px"
// (titles) and "terminus-14px-bold" (monospace, for a console), each a .qzfont description
// beside its glyph sheet .png. The sample's init imports every .qzfont found there.
namespace sampleworld {

constexpr int kClientVersion = 860;

// A map position.
struct Position
{
    int x = 0;
    int y = 0;
    int z = 7;

    bool operator==(const Position& other) const = default;
};

// The village covers kSide x kSide positions from (kOrigin, kOrigin) on floor 7. kCenter is
// both coordinates of the crossing of the two main roads, where the player starts.
constexpr uint16_t kOrigin = 240;
constexpr int kSide = 64;
constexpr uint16_t kCenter = 272;
constexpr Position kStart{kCenter, kCenter, 7};
// The floors the map file holds: roofs, the surface and the cellar.
constexpr int kRoofFloor = 6;
constexpr int kSurfaceFloor = 7;
constexpr int kCellarFloor = 8;

// Client ids. The item-type file and the map use server ids, kServerOffset more.
constexpr uint16_t kServerOffset = 1000;
// Grounds.
constexpr uint16_t kGrassId = 100;
constexpr uint16_t kWaterId = 101; // animated, not walkable
constexpr uint16_t kDirtId = 102;
constexpr uint16_t kSandId = 103;
constexpr uint16_t kWoodFloorId = 104;  // inside the houses
constexpr uint16_t kStoneFloorId = 105; // the cellar
constexpr uint16_t kSoilId = 106;       // the field
constexpr uint16_t kRoofId = 107;       // floor 6 over each house
// Borders lying on a ground where another kind meets it, one per side the other kind is on:
// grass edging onto a dirt tile, sand edging onto a water tile.
constexpr uint16_t kGrassEdgeNorthId = 110, kGrassEdgeEastId = 111, kGrassEdgeSouthId = 112, kGrassEdgeWestId = 113;
constexpr uint16_t kShoreNorthId = 114, kShoreEastId = 115, kShoreSouthId = 116, kShoreWestId = 117;
// Nature.
constexpr uint16_t kTreeId = 120; // two tiles wide and high, drawn up and left of its tile
constexpr uint16_t kBushId = 121;
constexpr uint16_t kRockId = 122;
constexpr uint16_t kFlowersId = 123; // walkable
constexpr uint16_t kWheatId = 124;   // walkable, on the field
// Buildings.
constexpr uint16_t kWallHorizontalId = 130;
constexpr uint16_t kWallVerticalId = 131;
constexpr uint16_t kWallCornerId = 132;
constexpr uint16_t kDoorId = 133; // an open door: walkable
constexpr uint16_t kStairsDownId = 134;
constexpr uint16_t kStairsUpId = 135;
// Things.
constexpr uint16_t kBackpackId = 140; // a container
constexpr uint16_t kCoinId = 141;     // stackable, 1 to 100
constexpr uint16_t kTorchId = 142;    // gives light, animated; stands on the ground, blocking
constexpr uint16_t kSignId = 143;     // blocking
constexpr uint16_t kLastItemId = kSignId;
// The arena's built-in maps lay these: four variants of its ground from kArenaGroundId, its
// wall, and three decorations from kArenaDecorationId.
constexpr uint16_t kArenaGroundId = 4560;
constexpr uint16_t kArenaWallId = 4570;
constexpr uint16_t kArenaDecorationId = 4580;

// Creature looks (outfits), effects and missiles. The arena's own looks (outfits 128, 130 and
// 250, missile 4) are in the files too, and the arena opponent's look, shaped as the arena's
// fighter (250) in armour of another colour.
constexpr uint16_t kHeroLookType = 1;
constexpr uint16_t kVillagerLookType = 2;
constexpr uint16_t kMonsterLookType = 3;
constexpr uint16_t kOpponentLookType = 251;
constexpr uint16_t kPlayerLookType = kHeroLookType;
constexpr uint16_t kSparkleEffectId = 1;
constexpr uint16_t kArrowMissileId = 1;

// Outfit colours (indices of the outfit palette) for head, body, legs and feet.
struct OutfitColors
{
    uint8_t head = 0;
    uint8_t body = 0;
    uint8_t legs = 0;
    uint8_t feet = 0;
};
constexpr OutfitColors kHeroColors{78, 88, 58, 95};
constexpr OutfitColors kVillagerColors{115, 82, 39, 76};
// The monster's look has no template layer: colours leave it as drawn.
constexpr OutfitColors kMonsterColors{};

// Light a torch gives (intensity, colour of the 8-bit palette).
constexpr uint8_t kTorchLightIntensity = 5;
constexpr uint8_t kTorchLightColor = 206;

// Stairs: stepping onto `at` moves the player to `leadsTo` on the other floor.
struct Stairs
{
    Position at;
    Position leadsTo;
};
// Down into the cellar, in the south-west house, and back up.
constexpr Stairs kStairsDown{{252, 287, 7}, {252, 288, 8}};
constexpr Stairs kStairsUp{{252, 287, 8}, {252, 286, 7}};
const std::vector<Stairs>& stairs();

// The villager walks this route step by step, each position next to the one before, and from
// the last back to the first: along the main east-west road past the start and back.
const std::vector<Position>& villagerRoute();
constexpr Position kVillagerStart{262, 273, 7};
// The monster wanders the meadow east of the crossing, inside this rectangle (inclusive).
constexpr Position kMonsterStart{292, 263, 7};
constexpr Position kMonsterAreaMin{282, 259, 7};
constexpr Position kMonsterAreaMax{300, 268, 7};

// The player's backpack: what lies in it, slot 0 first.
struct BackpackItem
{
    int slot = 0;
    uint16_t id = 0;
    int count = 1; // for stackable kinds
};
const std::vector<BackpackItem>& backpackContents();

// The client ids of the items at a position, ground first, bottom up, as the map file holds
// them; empty where the map has no tile.
std::vector<uint16_t> stackAt(const Position& position);
// Whether a kind stops a creature from stepping onto its tile (water, walls, trees, ...).
bool isBlocking(uint16_t id);
// Whether a creature may step onto the position: it has a ground and nothing blocking.
bool walkable(const Position& position);
// Whether the position of floor 7 lies in the pond.
bool inPond(int x, int y);

// The minimap colour indices of the grounds.
constexpr uint8_t kGrassMinimapColor = 24;
constexpr uint8_t kWaterMinimapColor = 5;
constexpr uint8_t kDirtMinimapColor = 121;

// Writes things.dat, things.spr, items.qzb and world.qzbm into the directory; false when a
// file cannot be written.
bool write(const std::string& directory);

} // namespace sampleworld
