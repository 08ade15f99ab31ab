#pragma once

#include <cstdint>

#include <client/arena/arenawallgrid.h>

/// Direction bits of held keys.
namespace ArenaDirection {
constexpr uint8_t North = 1;
constexpr uint8_t East = 2;
constexpr uint8_t South = 4;
constexpr uint8_t West = 8;
} // namespace ArenaDirection

/// One actor's fixed-point movement state; the server runs the same rules, so identical inputs
/// give identical positions.
struct ArenaMotion
{
    /// Remainders count 1/32768000 of a world unit: speed per 1000 ticks times the 32768 scale.
    static constexpr int64_t kRemainderScale = 32768000;
    static constexpr int32_t kMinCoordinate = kArenaActorHalfSize;
    static constexpr int32_t kMaxCoordinate = 536861183;

    int32_t x = 0;
    int32_t y = 0;
    int32_t remX = 0;
    int32_t remY = 0;
    uint64_t tick = 0;
    uint64_t segmentStartTick = 0;
    uint64_t walkDistance = 0;
    int32_t speed = 0;
    uint8_t directions = 0;
    uint8_t facing = 2;
    uint8_t walkPhase = 0;
    bool moving = false;
    bool halted = false;
    bool walkContinues = false;

    /// Moves the actor by the held directions for the given ticks, one axis after the other so
    /// that it slides along walls.
    static void integrate(ArenaMotion& motion, uint8_t directions, int32_t speed, int32_t ticks,
                          const ArenaWallGrid& grid);
    /// The component of (vx, vy) along the direction the actor would actually move.
    static double projectedSpeed(const ArenaWallGrid& grid, double vx, double vy, const ArenaMotion& motion,
                                 uint8_t directions, int32_t speed);
    /// Whether the actor's box at the position lies on open tiles of the grid.
    static bool fits(int64_t x, int64_t y, const ArenaWallGrid& grid);

    void clearRemainders() { remX = remY = 0; }
};
