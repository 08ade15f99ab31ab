#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>

#include <client/map/direction.h>

// A map coordinate: x grows towards the east, y towards the south, z is the floor (0 the
// highest, 7 the surface, 8 to 15 below it). The default is the invalid position.
class Position
{
public:
    static constexpr int32_t kInvalidXY = 65535;
    static constexpr int16_t kInvalidZ = 255;
    static constexpr int16_t kLastFloor = 15;

    constexpr Position() = default;
    constexpr Position(int32_t x, int32_t y, int16_t z) : x(x), y(y), z(z) {}

    constexpr bool isValid() const { return !(x == kInvalidXY && y == kInvalidXY && z == kInvalidZ); }
    // Off-map positions mark places that are not tiles (containers, the inventory); a negative
    // floor is off the map because the floor compares as unsigned.
    constexpr bool isOnMap() const
    {
        return x >= 0 && x <= kInvalidXY - 1 && y >= 0 && y <= kInvalidXY - 1 &&
               static_cast<uint16_t>(z) <= static_cast<uint16_t>(kLastFloor);
    }

    // Moved by the offsets, unbounded; coordinates wrap as 32- and 16-bit values.
    constexpr Position translated(int32_t dx, int32_t dy, int16_t dz = 0) const
    {
        return Position(wrapAdd(x, dx), wrapAdd(y, dy), static_cast<int16_t>(z + dz));
    }
    // Moved one step; InvalidDirection leaves the position as it is.
    constexpr Position stepped(Qzc::Direction direction) const
    {
        const Qzc::DirectionStep step = Qzc::directionStep(direction);
        return translated(step.dx, step.dy);
    }

    // A floor higher is drawn one tile up and to the left, so the tile on floor z - 1 that
    // covers (x, y, z) is (x + 1, y + 1, z - 1). Both return false and keep the position when
    // the step would leave the map's range.
    constexpr bool oneFloorUp()
    {
        if(x >= kInvalidXY || y >= kInvalidXY || z <= 0)
            return false;
        ++x;
        ++y;
        --z;
        return true;
    }
    constexpr bool oneFloorDown()
    {
        if(x <= 0 || y <= 0 || z >= kLastFloor)
            return false;
        --x;
        --y;
        ++z;
        return true;
    }

    // ((x * 8192 + y) * 16 + z) in wrapping 32-bit arithmetic, widened with its sign.
    constexpr std::size_t hash() const
    {
        const uint32_t h = (static_cast<uint32_t>(x) * 8192u + static_cast<uint32_t>(y)) * 16u +
                           static_cast<uint32_t>(static_cast<int32_t>(z));
        return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(static_cast<int32_t>(h)));
    }

    constexpr bool operator==(const Position& other) const = default;
    // By x, then y, then z.
    constexpr bool operator<(const Position& other) const
    {
        if(x != other.x)
            return x < other.x;
        if(y != other.y)
            return y < other.y;
        return z < other.z;
    }

    int32_t x = kInvalidXY;
    int32_t y = kInvalidXY;
    int16_t z = kInvalidZ;

private:
    static constexpr int32_t wrapAdd(int32_t a, int32_t b)
    {
        return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
    }
};

// "x y z", the form the map files' messages print.
std::ostream& operator<<(std::ostream& out, const Position& position);

// The direction from one position to another in radians, in [0, 2pi), or -1 when both have the
// same x and y (floors are ignored).
double getAngleFromPos(const Position& from, const Position& to);
// The compass sector of that angle; equal x and y give East.
Qzc::Direction getDirectionFromPos(const Position& from, const Position& to);

template<>
struct std::hash<Position>
{
    std::size_t operator()(const Position& position) const noexcept { return position.hash(); }
};
