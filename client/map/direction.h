#pragma once

#include <cstdint>

namespace Qzc {

// The compass: the four straight directions, then the diagonals clockwise from north-east.
// Scripts and the wire pass these numbers.
enum Direction : uint8_t { North = 0, East, South, West, NorthEast, SouthEast, SouthWest, NorthWest, InvalidDirection };

// One step in a direction; x grows towards the east, y towards the south.
struct DirectionStep
{
    int dx;
    int dy;
};

// The step of a direction; InvalidDirection and any value outside the enumeration step nowhere.
constexpr DirectionStep directionStep(Direction direction)
{
    constexpr DirectionStep steps[] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
    if(direction >= InvalidDirection)
        return {0, 0};
    return steps[direction];
}

// The compass sector of an angle in degrees (east at 0, counter-clockwise); each lower bound
// belongs to its sector, and not a number gives InvalidDirection.
Direction directionFromDegrees(float degrees);

} // namespace Qzc
