#pragma once

#include <cstdint>

#include <tools/net/fakegameserver/worldmodel.h>

// The eight directions as the client numbers them: 0 north, 1 east, 2 south, 3 west, 4
// northeast, 5 southeast, 6 southwest, 7 northwest.
namespace sampledirections {

constexpr int kCount = 8;

// The position one tile away in the direction.
fgs::WorldPosition step(const fgs::WorldPosition& from, int direction);
const char* name(int direction);
// The way a creature faces after a step in the direction: diagonals face east or west.
uint8_t facing(int direction);
// The way from one position to another that is seen the most (north, east, south or west).
uint8_t towards(const fgs::WorldPosition& from, const fgs::WorldPosition& to);

} // namespace sampledirections
