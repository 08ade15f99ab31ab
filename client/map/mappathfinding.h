#pragma once

#include <cstdint>

// The answers and options of the map's path finder; scripts pass and receive these numbers.
namespace Qzc {

enum PathFindResult : uint8_t {
    PathFound = 0,
    PathAtGoal = 1,
    PathOtherFloor = 2,
    PathTooComplex = 3,
    PathBlocked = 4,
};

// Bits of the flags argument; 0 is the strict search.
enum PathFindFlags : uint8_t {
    // Squares outside the aware area that the minimap never saw may be entered.
    PathAcceptUnseen = 1,
    PathAcceptCreatures = 2,
    PathAcceptNotPathable = 4,
    PathAcceptNotWalkable = 8,
};

} // namespace Qzc
