/*
 * Answers direction questions from one table indexed by the client's direction number, so the
 * order of its rows must follow that numbering.
 */
#include <tools/sample/sampledirections.h>

#include <cstdlib>

namespace sampledirections {

namespace {

struct Direction
{
    int dx;
    int dy;
    const char* name;
    uint8_t facing;
};
constexpr Direction kDirections[kCount] = {
    {0, -1, "north", 0},     {1, 0, "east", 1},      {0, 1, "south", 2},      {-1, 0, "west", 3},
    {1, -1, "northeast", 1}, {1, 1, "southeast", 1}, {-1, 1, "southwest", 3}, {-1, -1, "northwest", 3},
};

const Direction& at(int direction)
{
    // A number outside 0 to 7 is taken as north instead of reading past the table.
    return kDirections[direction >= 0 && direction < kCount ? direction : 0];
}

} // namespace

fgs::WorldPosition step(const fgs::WorldPosition& from, int direction)
{
    return {from.x + at(direction).dx, from.y + at(direction).dy, from.z};
}

const char* name(int direction)
{
    return at(direction).name;
}

uint8_t facing(int direction)
{
    return at(direction).facing;
}

uint8_t towards(const fgs::WorldPosition& from, const fgs::WorldPosition& to)
{
    const int dx = to.x - from.x;
    const int dy = to.y - from.y;
    // On a tie the vertical way wins: dx 3, dy -3 gives north. Equal positions give north too.
    if(std::abs(dx) > std::abs(dy))
        return dx > 0 ? 1 : 3;
    return dy > 0 ? 2 : 0;
}

} // namespace sampledirections
