#pragma once

#include <tools/sample/pixelcanvas.h>

// The arena's ground, wall and decorations: dark volcanic stone lit by embers, unlike anything
// of the village, so a player sees at once that the match has taken them elsewhere. Also the
// burst the arena shows where a shot lands.
namespace sampleart {

// Flagstones; each variant lays its slabs and cracks differently so neighbours differ.
PixelCanvas arenaGround(int variant);
constexpr int kArenaGroundVariants = 4;
// A raised block of basalt, its top lit and a violet rim along its upper edge.
PixelCanvas arenaWall();
// 0 a glowing ember crack, 1 a heap of rubble, 2 a rune ring.
PixelCanvas arenaDecoration(int kind);
constexpr int kArenaDecorations = 3;
// A ring of sparks that widens and fades phase by phase.
PixelCanvas arenaImpact(int phase);
constexpr int kArenaImpactPhases = 4;

} // namespace sampleart
