#pragma once

// The server's movement rule, ported for tests and the fake game server: fixed-point motion of
// one actor against a wall grid. It shares no code with the client.

#include <cstdint>
#include <string>
#include <vector>

namespace arenatwin {

struct Grid
{
    int originX = 0;
    int originY = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> walls; // row-major, 1 = wall

    bool wall(long long tileX, long long tileY) const;
};

/// The default arena floor drawn as rows of '#' (wall) and '.' (floor).
Grid defaultGrid();
/// A grid from rows of '#' and '.'.
Grid gridFromRows(int originX, int originY, const std::vector<std::string>& rows);

struct Body
{
    int32_t x = 0;
    int32_t y = 0;
    int64_t fracX = 0; // 1/32768000 of a world unit
    int64_t fracY = 0;
};

/// Moves the body by the held direction bits (1 N, 2 E, 4 S, 8 W) for the given ticks at
/// `speed` world units per second.
void integrate(Body& body, uint8_t keys, int32_t speed, int ticks, const Grid& grid);

} // namespace arenatwin
