/*
 * Checks the picture and the place of a missile in flight. setPath() fixes the direction, which
 * selects one of 3 x 3 patterns, and the time on the manual clock since then moves the picture
 * away from the destination point. Each draw is recorded and compared with the calls for the
 * expected frame, always in phase 0.
 */
#include "mapobjectsgltest.h"

#include <set>

#include <client/objects/missile.h>
#include <tests/support/dispatcherpump.h>

namespace {

class MissileDraw : public test::MapObjectsGlTest
{
protected:
    std::vector<std::string> drawn(const MissilePtr& missile, float scale = 1.0f, bool animate = true)
    {
        test::TextRecordingPainter painter;
        missile->draw(m_dest, scale, animate);
        return painter.take();
    }
    std::vector<std::string> frame(ThingType* type, const Point& dest, const Point& pattern)
    {
        return frameDraw(type, dest, pattern.x, pattern.y, 0);
    }

    ManualClock m_clock{1000};
    const Point m_dest{200, 200};
    const Position m_from{100, 100, 7};
};

} // namespace

TEST_F(MissileDraw, TheDirectionChoosesThePattern)
{
    MissilePtr missile(new Missile);
    missile->setId(2);
    ThingType* type = missile->rawGetThingType();
    EXPECT_EQ(drawn(missile), frame(type, m_dest, {1, 1})) << "no path yet";

    // The x pattern is 0, 1 or 2 for west, neither or east, and y likewise for north to south. A
    // path much longer on one axis counts as straight: (5, 1) is east, while (3, 4) is still
    // diagonal. A path to its own start counts as east.
    const struct
    {
        Position to;
        Point pattern;
    } cases[] = {
        {{100, 99, 7}, {1, 0}},  {{101, 100, 7}, {2, 1}}, {{100, 101, 7}, {1, 2}}, {{99, 100, 7}, {0, 1}},
        {{101, 99, 7}, {2, 0}},  {{103, 104, 7}, {2, 2}}, {{99, 101, 7}, {0, 2}},  {{99, 99, 7}, {0, 0}},
        {{100, 100, 7}, {2, 1}}, {{105, 101, 7}, {2, 1}}, {{101, 105, 7}, {1, 2}},
    };
    std::set<std::vector<std::string>> frames;
    for(const auto& c : cases) {
        frames.insert(frame(type, m_dest, c.pattern));
        missile->setPath(m_from, c.to);
        // At the start of the flight there is no offset.
        EXPECT_EQ(drawn(missile), frame(type, m_dest, c.pattern)) << c.to;
    }
    // Eleven cases cover eight directions, as three of them repeat east or south. Fewer distinct
    // recordings would mean that a wrong direction could go unnoticed.
    EXPECT_EQ(frames.size(), 8u) << "each direction has a picture of its own";
    advanceAndPump(m_clock, 1000, 100);
}

TEST_F(MissileDraw, TheOffsetFollowsTheFlight)
{
    MissilePtr missile(new Missile);
    missile->setId(2);
    ThingType* type = missile->rawGetThingType();
    missile->setPath(m_from, Position(103, 104, 7));
    // The path is 3 by 4 tiles, 96 by 128 pixels and 5 tiles long. It takes 750 ms, so 375 ms is
    // half way: (48, 64).
    m_clock.advance(375);
    EXPECT_EQ(drawn(missile), frame(type, m_dest + Point(48, 64), {2, 2}));
    EXPECT_EQ(drawn(missile, 2.0f).size(), 1u);
    // Not clamped past the end of the flight.
    m_clock.advance(375 + 750);
    EXPECT_EQ(drawn(missile), frame(type, m_dest + Point(192, 256), {2, 2}));

    // A flight of no distance is drawn where it is.
    missile->setPath(m_from, m_from);
    m_clock.advance(100);
    EXPECT_EQ(drawn(missile), frame(type, m_dest, {2, 1}));
    pumpDispatcher();
}

TEST_F(MissileDraw, IdZeroOrAnimationOffDrawsNothing)
{
    MissilePtr none(new Missile);
    none->setPath(m_from, Position(103, 104, 7));
    EXPECT_TRUE(drawn(none).empty());
    MissilePtr missile(new Missile);
    missile->setId(2);
    EXPECT_TRUE(drawn(missile, 1.0f, false).empty());
    advanceAndPump(m_clock, 750, 750);
}
