#pragma once

#include <cstdint>
#include <string>

// The generated world of the sample work directory's map module: a grass field with a pond on
// floor 7, as an appearance file, a sprite file, an item-type file and a QZBM map.
namespace sampleworld {

constexpr int kClientVersion = 860;
// The field covers kSide x kSide positions from (kOrigin, kOrigin, 7); the pond is a square
// of kPondSide from kPondOrigin on both axes.
constexpr uint16_t kOrigin = 256;
constexpr int kSide = 48;
constexpr uint16_t kPondOrigin = 290;
constexpr int kPondSide = 8;
constexpr uint16_t kCenter = 272;
// Client ids of the two grounds.
constexpr uint16_t kGrassId = 100;
constexpr uint16_t kWaterId = 101;

// The look type of the sample's player.
constexpr uint16_t kPlayerLookType = 1;

// Whether the position of floor 7 lies in the pond.
bool inPond(int x, int y);

// The sprites' colours (red, green, blue) and the minimap colour indices.
constexpr uint8_t kGrass[3] = {60, 140, 60};
constexpr uint8_t kWater[3] = {40, 80, 200};
constexpr uint8_t kGrassMinimapColor = 24;
constexpr uint8_t kWaterMinimapColor = 5;

// Writes things.dat, things.spr, items.qzb and world.qzbm into the directory; false when a
// file cannot be written.
bool write(const std::string& directory);

} // namespace sampleworld
