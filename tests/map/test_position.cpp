/*
 * Checks the arithmetic of map positions, mostly by running tables of inputs and expected results.
 * y grows towards the south, so north is y - 1, and angles run counterclockwise from east, in
 * radians. A direction is the 45 degree sector, centred on a compass point, that the angle falls
 * into. Coordinates at the ends of the 32-bit range show where differences need a wider type and
 * where sums and hashes wrap.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <unordered_set>

#include <client/map/position.h>

using namespace Qzc;

namespace {

struct DirectionCase
{
    Position to;
    Direction direction;
    // The table is in degrees, rounded to two decimals, while getAngleFromPos gives radians; the
    // test converts.
    double degrees; // -1 for no angle
};

} // namespace

TEST(PositionDirections, AngleAndSectorFromOnePosition)
{
    const Position from(100, 100, 7);
    // Two cases lie close to the 22.5 degree bound: (102, 99) is 2 east and 1 north, atan(1/2) =
    // 26.57 and so NorthEast, while (105, 98) gives atan(2/5) = 21.80 and stays East.
    const DirectionCase cases[] = {
        {{100, 99, 7}, North, 90.0},        {{101, 99, 7}, NorthEast, 45.0},  {{101, 101, 7}, SouthEast, 315.0},
        {{99, 101, 7}, SouthWest, 225.0},   {{102, 99, 7}, NorthEast, 26.57}, {{105, 98, 7}, East, 21.80},
        {{101, 102, 7}, SouthEast, 296.57}, {{99, 100, 7}, West, 180.0},      {{99, 99, 7}, NorthWest, 135.0},
        {{100, 101, 7}, South, 270.0},      {{101, 100, 7}, East, 0.0},       {{100, 100, 3}, East, -1},
    };
    for(const DirectionCase& c : cases) {
        const double angle = getAngleFromPos(from, c.to);
        // Positions that differ just in floor have no angle. Their direction is still East: -1
        // radian is about -57.3 degrees, which directionFromDegrees also turns into East.
        if(c.degrees < 0)
            EXPECT_EQ(angle, -1) << c.to;
        else
            EXPECT_NEAR(angle * 180 / M_PI, c.degrees, 0.01) << c.to;
        EXPECT_EQ(getDirectionFromPos(from, c.to), c.direction) << c.to;
    }
}

TEST(PositionDirections, AngleIsNeverNegativeAndKeepsSinglePrecision)
{
    // The south: atan2 gives -pi/2, and the turn is added in single precision.
    const double south = getAngleFromPos({0, 0, 7}, {0, 1, 7});
    // The comparison is exact. The same sum done in double precision would differ in the last
    // digits and fail.
    EXPECT_EQ(south, static_cast<double>(static_cast<float>(-M_PI / 2) + 6.2831855f));
    EXPECT_NEAR(south, 3 * M_PI / 2, 1e-6);
    // Just below the east axis stays below 2pi.
    const double belowEast = getAngleFromPos({0, 0, 7}, {1000000, 1, 7});
    // The angle is a millionth of a radian short of a full turn, so East has to cover both ends of
    // the circle.
    EXPECT_GT(belowEast, 6.28);
    EXPECT_LT(belowEast, 6.2831856);
    EXPECT_EQ(getDirectionFromPos({0, 0, 7}, {1000000, 1, 7}), East);
}

TEST(PositionDirections, FarApartPositionsDoNotOverflow)
{
    const int32_t lo = std::numeric_limits<int32_t>::min();
    const int32_t hi = std::numeric_limits<int32_t>::max();
    // hi - lo is 4294967295; in 32 bits it would wrap to -1 and point west.
    EXPECT_NEAR(getAngleFromPos({lo, 0, 7}, {hi, 0, 7}), 0.0, 1e-9);
    EXPECT_EQ(getDirectionFromPos({hi, lo, 7}, {lo, hi, 7}), SouthWest);
    EXPECT_EQ(getDirectionFromPos({0, hi, 7}, {0, lo, 7}), North);
}

TEST(PositionDirections, SectorBoundsBelongToTheirSector)
{
    // A sector owns its lower bound and not its upper one: 22.5 is NorthEast, 22.499 is East. East
    // runs across zero, from 337.5 to just below 22.5. NaN compares false with any number and ends
    // as InvalidDirection.
    const std::pair<float, Direction> cases[] = {
        {22.5f, NorthEast}, {22.499f, East},      {67.5f, North},  {112.5f, NorthWest},
        {157.5f, West},     {202.5f, SouthWest},  {247.5f, South}, {292.5f, SouthEast},
        {337.5f, East},     {337.49f, SouthEast}, {-57.3f, East},  {std::nanf(""), InvalidDirection},
    };
    for(const auto& [degrees, direction] : cases)
        EXPECT_EQ(directionFromDegrees(degrees), direction) << degrees;
}

TEST(PositionDirections, StepsFollowTheCompass)
{
    const Position p(10, 10, 7);
    const std::pair<Direction, Position> cases[] = {
        {North, {10, 9, 7}},     {East, {11, 10, 7}},
        {South, {10, 11, 7}},    {West, {9, 10, 7}},
        {NorthEast, {11, 9, 7}}, {SouthEast, {11, 11, 7}},
        {SouthWest, {9, 11, 7}}, {NorthWest, {9, 9, 7}},
        {InvalidDirection, p},   {static_cast<Direction>(200), p},
    };
    // InvalidDirection and 200 name no compass point and leave the position where it is, so there
    // is no step to point back along.
    for(const auto& [direction, expected] : cases) {
        EXPECT_EQ(p.stepped(direction), expected) << int(direction);
        // The step's own direction points back to it.
        if(direction < InvalidDirection) {
            EXPECT_EQ(getDirectionFromPos(p, expected), direction);
        }
    }
}

TEST(Position, HashWrapsIn32Bits)
{
    // x weighs 131072, y 16 and z 1: 131072 + 32 + 7 = 131111.
    EXPECT_EQ(Position(1, 2, 7).hash(), 131111u);
    // 32768 * 131072 is 2^32, which wraps to 0. Different positions can share a hash, so a hash
    // set still needs the equality test.
    EXPECT_EQ(Position(32768, 0, 0).hash(), Position(0, 0, 0).hash());
    // Sign-widened: a negative 32-bit result fills the upper bits.
    EXPECT_EQ(Position(-1, 0, 0).hash(), static_cast<std::size_t>(-131072));
    EXPECT_EQ(std::hash<Position>()(Position(1, 2, 7)), 131111u);
    std::unordered_set<Position> set{{1, 2, 7}, {1, 2, 7}, {2, 1, 7}};
    EXPECT_EQ(set.size(), 2u);
}

TEST(Position, ValidityAndMapBounds)
{
    struct Case
    {
        Position p;
        bool valid;
        bool onMap;
    };
    // isValid refuses just the exact triple of the default position; one changed coordinate is
    // enough to pass. isOnMap is narrower: x and y from 0 to 65534 and floors 0 to 15.
    const Case cases[] = {
        {Position(), false, false},   {{65535, 65535, 0}, true, false}, {{0, 0, 15}, true, true},
        {{0, 0, 16}, true, false},    {{0, 0, -1}, true, false},        {{65534, 65534, 7}, true, true},
        {{65535, 0, 7}, true, false}, {{0, -1, 7}, true, false},        {{65535, 65535, 256}, true, false},
    };
    for(const Case& c : cases) {
        EXPECT_EQ(c.p.isValid(), c.valid) << c.p;
        EXPECT_EQ(c.p.isOnMap(), c.onMap) << c.p;
    }
    EXPECT_EQ(Position(), Position(65535, 65535, 255));
}

TEST(Position, FloorStepsAndTheirRefusals)
{
    struct Case
    {
        Position p;
        bool up;
        Position result;
    };
    // Going up adds 1 to x and y and takes 1 from the floor; going down does the reverse. A step
    // that would leave 0 to 65535 or floors 0 to 15 changes nothing at all, not even the
    // coordinates that had room.
    const Case cases[] = {
        {{100, 100, 7}, true, {101, 101, 6}},
        {{100, 100, 0}, true, {100, 100, 0}},
        {{65535, 100, 7}, true, {65535, 100, 7}},
        {{100, 65535, 7}, true, {100, 65535, 7}},
        {{65534, 65534, 1}, true, {65535, 65535, 0}},
        {{100, 100, 7}, false, {99, 99, 8}},
        {{0, 5, 7}, false, {0, 5, 7}},
        {{5, 0, 7}, false, {5, 0, 7}},
        {{5, 5, 15}, false, {5, 5, 15}},
        {{1, 1, 14}, false, {0, 0, 15}},
    };
    for(const Case& c : cases) {
        Position p = c.p;
        const bool done = c.up ? p.oneFloorUp() : p.oneFloorDown();
        // A case whose result equals its start expects a refusal, so the return value needs no
        // column of its own.
        EXPECT_EQ(done, c.p != c.result) << c.p << (c.up ? " up" : " down");
        EXPECT_EQ(p, c.result) << c.p << (c.up ? " up" : " down");
    }
}

TEST(Position, OrderTranslationAndText)
{
    // x decides first, then y, then the floor.
    EXPECT_LT(Position(1, 9, 9), Position(2, 0, 0));
    EXPECT_LT(Position(1, 1, 9), Position(1, 2, 0));
    EXPECT_LT(Position(1, 1, 1), Position(1, 1, 2));
    EXPECT_FALSE(Position(1, 1, 1) < Position(1, 1, 1));
    EXPECT_EQ(Position(5, 5, 7).translated(-6, 2, 1), Position(-1, 7, 8));
    // The sum wraps to the smallest value; a plain signed overflow would be undefined behaviour.
    EXPECT_EQ(Position(std::numeric_limits<int32_t>::max(), 0, 0).translated(1, 0),
              Position(std::numeric_limits<int32_t>::min(), 0, 0));
    std::ostringstream text;
    text << Position(100, 200, 7) << '|' << Position();
    EXPECT_EQ(text.str(), "100 200 7|65535 65535 255");
}
