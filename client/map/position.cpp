/*
 * Prints positions and finds the compass direction between two of them. getDirectionFromPos takes
 * the angle from getAngleFromPos, turns radians into degrees and lets directionFromDegrees pick
 * one of eight 45-degree sectors.
 */
#include <client/map/position.h>

#include <cmath>

namespace Qzc {

Direction directionFromDegrees(float degrees)
{
    // NaN compares false with everything and would otherwise fall through to SouthEast.
    if(std::isnan(degrees))
        return InvalidDirection;
    // East spans the wrap at 360, so it is tested from both ends. The -1 radian result for equal
    // positions is about -57.3 degrees and lands here as well.
    if(degrees >= 337.5f || degrees < 22.5f)
        return East;
    if(degrees < 67.5f)
        return NorthEast;
    if(degrees < 112.5f)
        return North;
    if(degrees < 157.5f)
        return NorthWest;
    if(degrees < 202.5f)
        return West;
    if(degrees < 247.5f)
        return SouthWest;
    if(degrees < 292.5f)
        return South;
    return SouthEast;
}

} // namespace Qzc

std::ostream& operator<<(std::ostream& out, const Position& position)
{
    return out << position.x << ' ' << position.y << ' ' << position.z;
}

double getAngleFromPos(const Position& from, const Position& to)
{
    // In 64 bits: script positions may be any 32-bit values, whose difference can overflow.
    const int64_t dx = static_cast<int64_t>(to.x) - from.x;
    // Map y grows southwards, so the difference is reversed to make north positive: from (10, 10)
    // to (10, 9) dyUp is 1 and the angle pi / 2, which is North.
    const int64_t dyUp = static_cast<int64_t>(from.y) - to.y;
    if(dx == 0 && dyUp == 0)
        return -1;
    float angle = static_cast<float>(std::atan2(static_cast<double>(dyUp), static_cast<double>(dx)));
    if(angle < 0)
        angle += 6.2831855f;
    return angle;
}

Qzc::Direction getDirectionFromPos(const Position& from, const Position& to)
{
    return Qzc::directionFromDegrees(static_cast<float>(getAngleFromPos(from, to) * 57.29577951308232));
}
