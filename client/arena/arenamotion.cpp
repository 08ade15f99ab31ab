/*
 * Moves an actor in whole world units with integer arithmetic, carrying the fraction of a unit
 * left after each tick in a remainder per axis. Held direction bits become a sign per axis, and
 * integrate advances x and then y tick by tick, asking fits before each step is accepted.
 * projectedSpeed runs the same steps on a copy, so its direction takes walls into account.
 */
#include <client/arena/arenamotion.h>

#include <cmath>

namespace {

constexpr int64_t kStraightFactor = 32768;
// Cut down from 23170.47, so a diagonal step uses the same integer on both axes.
constexpr int64_t kDiagonalFactor = 23170; // 32768 / sqrt(2)

/// -1, 0 or 1 from two opposite direction bits; both or none held cancel out.
int axisSign(uint8_t directions, uint8_t positive, uint8_t negative)
{
    const bool pos = directions & positive;
    const bool neg = directions & negative;
    return pos == neg ? 0 : (pos ? 1 : -1);
}

bool inBounds(int64_t v)
{
    return v >= ArenaMotion::kMinCoordinate && v <= ArenaMotion::kMaxCoordinate;
}

/// One axis of one tick: returns the moved coordinate, or the old one when the move is refused.
void moveAxis(int32_t& coordinate, int32_t& remainder, int sign, int64_t speed, int64_t factor, int64_t otherCoordinate,
              bool xAxis, const ArenaWallGrid& grid)
{
    // A released axis drops its fraction, so the next press starts from zero.
    if(sign == 0) {
        remainder = 0;
        return;
    }
    // 64-bit: 256000 * 32768 does not fit 32 bits.
    int64_t d = speed * sign * factor + remainder;
    // Both % and / truncate toward zero, so the remainder keeps the sign of d and opposite
    // directions behave alike. At speed 220 a straight tick adds 7208960; the fifth reaches
    // 36044800, which moves one unit and leaves 3276800.
    remainder = static_cast<int32_t>(d % ArenaMotion::kRemainderScale);
    d /= ArenaMotion::kRemainderScale;
    if(d == 0)
        return;
    const int64_t moved = coordinate + d;
    const bool ok =
        xAxis ? ArenaMotion::fits(moved, otherCoordinate, grid) : ArenaMotion::fits(otherCoordinate, moved, grid);
    if(ok) {
        coordinate = static_cast<int32_t>(moved);
    } else {
        // A refused step is dropped whole, not shortened to touch the wall, and its fraction goes
        // too.
        remainder = 0;
    }
}

} // namespace

bool ArenaMotion::fits(int64_t x, int64_t y, const ArenaWallGrid& grid)
{
    if(!inBounds(x) || !inBounds(y) || !grid.hasCells())
        return false;
    // A tile is 8192 units, hence the shift by 13. The box excludes its far edge, so the -1 lets
    // an actor touch the next tile without needing it open. The bounds check above keeps the
    // shifted values from going negative.
    for(int64_t ty = (y - kArenaActorHalfSize) >> 13; ty <= (y + kArenaActorHalfSize - 1) >> 13; ++ty)
        for(int64_t tx = (x - kArenaActorHalfSize) >> 13; tx <= (x + kArenaActorHalfSize - 1) >> 13; ++tx)
            if(!grid.isOpen(tx, ty))
                return false;
    return true;
}

void ArenaMotion::integrate(ArenaMotion& motion, uint8_t directions, int32_t speed, int32_t ticks,
                            const ArenaWallGrid& grid)
{
    const int h = axisSign(directions, ArenaDirection::East, ArenaDirection::West);
    const int v = axisSign(directions, ArenaDirection::South, ArenaDirection::North);
    // Chosen from the keys, not from the movement, so an actor sliding along a wall with two keys
    // held keeps the slower diagonal rate.
    const int64_t factor = (h != 0 && v != 0) ? kDiagonalFactor : kStraightFactor;
    for(int32_t i = 0; i < ticks; ++i) {
        moveAxis(motion.x, motion.remX, h, speed, factor, motion.y, true, grid);
        // The y step is tested against the x just updated; swapping the two calls would change the
        // outcome at corners.
        moveAxis(motion.y, motion.remY, v, speed, factor, motion.x, false, grid);
    }
}

double ArenaMotion::projectedSpeed(const ArenaWallGrid& grid, double vx, double vy, const ArenaMotion& motion,
                                   uint8_t directions, int32_t speed)
{
    const int h = axisSign(directions, ArenaDirection::East, ArenaDirection::West);
    const int v = axisSign(directions, ArenaDirection::South, ArenaDirection::North);
    if(h == 0 && v == 0)
        return 0.0;
    // Fallback when the probe does not move, because it is blocked or too slow: below speed 125,
    // eight straight ticks make less than one unit. It also keeps the hypot below from being zero.
    double dx = h;
    double dy = v;
    if(speed > 0) {
        ArenaMotion probe = motion;
        // Without the carried fractions the answer does not depend on how far the actor is into
        // its current unit.
        probe.clearRemainders();
        integrate(probe, directions, speed, 8, grid);
        if(probe.x != motion.x || probe.y != motion.y) {
            dx = double(probe.x) - motion.x;
            dy = double(probe.y) - motion.y;
        }
    }
    return (dx * vx + dy * vy) / std::hypot(dx, dy);
}
