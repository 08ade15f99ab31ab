/*
 * Checks the route search of the map: which result it gives, which steps it returns and which
 * squares the flags open. Near the centre, tests lay real tiles and things; far from it they load
 * remembered blocks into the minimap, because the search takes its knowledge from the one or the
 * other depending on the aware area. Routes go through find(), which bundles directions and
 * result, and are compared step by step or followed with walk() where several routes are equally
 * good.
 */
#include <gtest/gtest.h>

#include "mapminimapfixture.h"

#include <client/map/mapluafunctions.h>
#include <client/map/mappathfindingluafunctions.h>
#include <tests/support/luarunner.h>

using namespace test;

namespace {

using Dirs = std::vector<Qzc::Direction>;

const Position kCentre(100, 100, 7);

struct Answer
{
    Dirs dirs;
    Qzc::PathFindResult result;
};

// The order of the last two arguments is the reverse of findPath(): flags come first here, as most
// tests change them. The default limit is far above the number of squares these tests can reach,
// so it does not decide the result unless a test lowers it.
Answer find(const Position& start, const Position& goal, int flags = 0, int complexity = 50000)
{
    auto [dirs, result] = g_map.findPath(start, goal, complexity, flags);
    return {dirs, result};
}

// Each call makes a new creature, so no case gets one that already stands on a tile from an
// earlier case.
TestCreaturePtr ghost()
{
    const TestCreaturePtr passable = creature("ghost");
    passable->setPassable(true);
    return passable;
}

// Where a route leads, step by step; every position it passes, the start excluded.
std::vector<Position> walk(Position from, const Dirs& dirs)
{
    std::vector<Position> passed;
    for(const Qzc::Direction dir : dirs) {
        // Each step starts from the square the last one reached, so the final entry is where the
        // route ends. An empty route gives an empty list, on which back() must not be called.
        from = from.stepped(dir);
        passed.push_back(from);
    }
    return passed;
}

// The aware area around the centre reaches x 92..109 and y 94..107 on floor 7; everything here
// happens inside it unless a test moves away.
class PathTest : public MapMinimapTest
{
protected:
    void SetUp() override
    {
        MapMinimapTest::SetUp();
        // Has to follow the base setup. The centre decides which squares are judged by live tiles,
        // so the coordinates in the tests below depend on it.
        g_map.setCentralPosition(kCentre);
    }
};

} // namespace

TEST_F(PathTest, PreliminaryAnswers)
{
    EXPECT_EQ(find(kCentre, kCentre).result, Qzc::PathAtGoal);
    EXPECT_EQ(find(kCentre, Position(100, 100, 6)).result, Qzc::PathOtherFloor);
    EXPECT_EQ(find(kCentre, Position(105, 100, 6)).result, Qzc::PathOtherFloor);
    // The floor ends at x 105, but the aware area reaches 109, so the goal at x 107 is judged by
    // the live map, which has no tile there. The value 15 sets the flags 1, 2, 4 and 8 together.
    floor(95, 95, 105, 105);
    // A goal without a tile, or with a creature that makes it not walkable, whatever the flags.
    EXPECT_EQ(find(kCentre, Position(107, 100, 7), 15).result, Qzc::PathBlocked);
    g_map.addThing(creature("guard"), Position(103, 100, 7));
    EXPECT_EQ(find(kCentre, Position(103, 100, 7), 15).result, Qzc::PathBlocked);
    // With maxComplexity 0 the start already passes the limit.
    const Answer tooComplex = find(kCentre, Position(101, 100, 7), 0, 0);
    EXPECT_EQ(tooComplex.result, Qzc::PathTooComplex);
    EXPECT_TRUE(tooComplex.dirs.empty());
}

TEST_F(PathTest, StraightStepsAreCheaperThanDiagonals)
{
    floor(95, 95, 105, 105);
    EXPECT_EQ(find(kCentre, Position(103, 100, 7)).dirs, (Dirs{Qzc::East, Qzc::East, Qzc::East}));
    // One square north-east is two straight steps, not one diagonal.
    const Answer northEast = find(kCentre, Position(101, 99, 7));
    EXPECT_EQ(northEast.result, Qzc::PathFound);
    ASSERT_EQ(northEast.dirs.size(), 2u);
    EXPECT_EQ(walk(kCentre, northEast.dirs).back(), Position(101, 99, 7));
    for(const Qzc::Direction dir : northEast.dirs)
        EXPECT_TRUE(dir == Qzc::North || dir == Qzc::East) << int(dir);
    // A diagonal appears where the straight detour is blocked.
    put(Barrier, Position(101, 100, 7));
    put(Barrier, Position(100, 99, 7));
    // With both two-step routes shut, going round by straight steps would take six. One diagonal
    // therefore has to cost more than two straight steps but less than six.
    EXPECT_EQ(find(kCentre, Position(101, 99, 7)).dirs, (Dirs{Qzc::NorthEast}));
}

TEST_F(PathTest, LiveTilesDecideInsideTheAwareArea)
{
    // A corridor along y = 100 from x 96 to 104; nothing else has a tile.
    floor(96, 100, 104, 100);
    // Three squares lie between start and goal, and the cases change the middle one, x 102, or the
    // goal. The corridor is one square wide, so there is no way round.
    const Position goal(104, 100, 7);
    const Dirs fourEast(4, Qzc::East);
    struct Case
    {
        const char* what;
        std::function<void()> change;
        int flags;
        Qzc::PathFindResult result;
    };
    // A square opens when the flags cover each reason that closes it: a field needs 4, a boulder
    // 8, a barrier or a missing tile both 4 and 8, and a creature that is not passable 2 and 8.
    // The goal is exempt from this except for being walkable.
    const Case cases[] = {
        {"open corridor", [] {}, 0, Qzc::PathFound},
        {"a creature on the way", [] { g_map.addThing(creature("rat"), Position(102, 100, 7)); }, 0, Qzc::PathBlocked},
        // A creature that is not passable also makes its square not walkable.
        {"a creature on the way, flag 2", [] { g_map.addThing(creature("rat"), Position(102, 100, 7)); }, 2,
         Qzc::PathBlocked},
        {"a creature on the way, flags 2 and 8", [] { g_map.addThing(creature("rat"), Position(102, 100, 7)); }, 2 | 8,
         Qzc::PathFound},
        {"a passable creature on the way", [] { g_map.addThing(ghost(), Position(102, 100, 7)); }, 0, Qzc::PathBlocked},
        {"a passable creature on the way, flag 2", [] { g_map.addThing(ghost(), Position(102, 100, 7)); }, 2,
         Qzc::PathFound},
        {"a passable creature on the goal", [goal] { g_map.addThing(ghost(), goal); }, 0, Qzc::PathFound},
        {"a square without tile", [] { g_map.cleanTile(Position(102, 100, 7)); }, 0, Qzc::PathBlocked},
        {"a square without tile, flags 4 and 8", [] { g_map.cleanTile(Position(102, 100, 7)); }, 4 | 8, Qzc::PathFound},
        {"a square without tile, flag 8 alone", [] { g_map.cleanTile(Position(102, 100, 7)); }, 8, Qzc::PathBlocked},
        {"a field on the way", [] { put(Field, Position(102, 100, 7)); }, 0, Qzc::PathBlocked},
        {"a field on the way, flag 4", [] { put(Field, Position(102, 100, 7)); }, 4, Qzc::PathFound},
        {"a boulder on the way, flag 8", [] { put(Boulder, Position(102, 100, 7)); }, 8, Qzc::PathFound},
        {"a barrier on the way, flag 8", [] { put(Barrier, Position(102, 100, 7)); }, 8, Qzc::PathBlocked},
        {"a barrier on the way, flags 4 and 8", [] { put(Barrier, Position(102, 100, 7)); }, 4 | 8, Qzc::PathFound},
        // Only walkability counts on the goal.
        {"a field on the goal", [goal] { put(Field, goal); }, 0, Qzc::PathFound},
    };
    for(const Case& c : cases) {
        // Removes the creature or item of the case before. The centre survives clean(), so the
        // aware area need not be set again.
        g_map.clean();
        floor(96, 100, 104, 100);
        c.change();
        const Answer answer = find(Position(100, 100, 7), goal, c.flags);
        EXPECT_EQ(answer.result, c.result) << c.what;
        EXPECT_EQ(answer.dirs, c.result == Qzc::PathFound ? fourEast : Dirs()) << c.what;
    }
}

TEST_F(PathTest, AWalledGoalEndsWithAnEmptyHeap)
{
    // Fills the whole aware area, 18 by 14 = 252 squares. Less the goal and the eight barriers,
    // 243 can be reached, so the search runs dry long before the default limit, while a limit of
    // 50 is hit first.
    floor(92, 94, 109, 107);
    const Position goal(105, 100, 7);
    // Closes all eight neighbours, corners included, since a diagonal step could slip through an
    // open corner. The goal itself stays free, so it is the ring that blocks.
    for(int dx = -1; dx <= 1; ++dx)
        for(int dy = -1; dy <= 1; ++dy)
            if(dx || dy)
                put(Barrier, goal.translated(dx, dy));
    const Answer answer = find(kCentre, goal);
    EXPECT_EQ(answer.result, Qzc::PathBlocked);
    EXPECT_TRUE(answer.dirs.empty());
    // Searching stops at the limit first when it is lower than the reachable squares.
    EXPECT_EQ(find(kCentre, goal, 0, 50).result, Qzc::PathTooComplex);
}

TEST_F(PathTest, TheMinimapDecidesOutsideTheAwareArea)
{
    const Position start(10, 10, 7);
    const Position goal(13, 10, 7);
    const Dirs threeEast(3, Qzc::East);
    struct Case
    {
        const char* what;
        std::vector<tools::QzmmRecord> memory;
        int flags;
        Qzc::PathFindResult result;
        // Read for found routes only: true asks for exactly three steps east, false for a detour
        // of more than 100 steps.
        bool straight;
    };
    tools::QzmmTiles walled(1, 24, 15);
    // The wall fills column 12 of the block from y 0 to 63. Above it is the edge of the map, so
    // the way round leads through y 64: 54 rows down and 54 back, at least 108 steps even with
    // diagonals.
    for(int y = 0; y < 64; ++y)
        walled.set(12, y, 1 | 4, 24, 15);
    tools::QzmmTiles fenced(1, 24, 15);
    for(int y = 0; y < 64; ++y)
        fenced.set(12, y, 1 | 2, 24, 15);
    tools::QzmmTiles blockedGoal(1, 24, 15);
    blockedGoal.set(13, 10, 1 | 4, 24, 15);
    const auto block = [](const tools::QzmmTiles& tiles) { return tools::blockRecord(0, 0, 7, tiles); };
    const Case cases[] = {
        {"seen and walkable", {block(tools::QzmmTiles(1, 24, 15))}, 0, Qzc::PathFound, true},
        {"never seen", {}, 0, Qzc::PathBlocked, false},
        {"never seen, flag 1", {}, 1, Qzc::PathFound, true},
        {"a remembered wall", {block(walled)}, 0, Qzc::PathBlocked, false},
        // Around the wall's end through never-seen squares.
        {"a remembered wall, flag 1", {block(walled)}, 1, Qzc::PathFound, false},
        {"a remembered wall, flags 1 and 8", {block(walled)}, 1 | 8, Qzc::PathFound, true},
        {"a remembered fence, flag 4", {block(fenced)}, 4, Qzc::PathFound, true},
        {"a goal remembered not walkable", {block(blockedGoal)}, 1 | 2 | 4, Qzc::PathBlocked, false},
    };
    for(const Case& c : cases) {
        // Forgets the block of the case before; otherwise the "never seen" cases would find
        // remembered squares.
        g_minimap.clean();
        if(!c.memory.empty())
            remember(c.memory);
        const Answer answer = find(start, goal, c.flags);
        EXPECT_EQ(answer.result, c.result) << c.what;
        if(c.result != Qzc::PathFound) {
            EXPECT_TRUE(answer.dirs.empty()) << c.what;
            continue;
        }
        EXPECT_EQ(walk(start, answer.dirs).back(), goal) << c.what;
        if(c.straight)
            EXPECT_EQ(answer.dirs, threeEast) << c.what;
        else
            EXPECT_GT(answer.dirs.size(), 100u) << c.what;
    }
    // Live tiles outside the aware area do not count; only what the minimap remembers does.
    g_minimap.clean();
    floor(10, 10, 13, 10);
    // Laying the floor has marked the squares in the minimap as well. Cleaning it again leaves the
    // tiles on the map alone, which is the state this check needs.
    g_minimap.clean();
    EXPECT_EQ(find(start, goal).result, Qzc::PathBlocked);
}

TEST_F(PathTest, TheSearchNeverLeavesTheMap)
{
    // A remembered wall along y = 1 from x 0 to 63: the short way round would pass x = -1.
    tools::QzmmTiles walled(1, 24, 15);
    // Past x = -1 the way would take a few steps. The other end lies at x 64, 62 columns from the
    // start, so a route that stays on the map needs at least 124 steps.
    for(int x = 0; x < 64; ++x)
        walled.set(x, 1, 1 | 4, 24, 15);
    remember({tools::blockRecord(0, 0, 7, walled)});
    const Position start(2, 0, 7);
    const Position goal(2, 2, 7);
    const Answer answer = find(start, goal, Qzc::PathAcceptUnseen);
    ASSERT_EQ(answer.result, Qzc::PathFound);
    const std::vector<Position> route = walk(start, answer.dirs);
    EXPECT_EQ(route.back(), goal);
    for(const Position& pos : route)
        ASSERT_TRUE(pos.isOnMap()) << pos;
    EXPECT_GT(answer.dirs.size(), 100u);
    // Goals past the edge cannot be entered.
    EXPECT_EQ(find(Position(0, 5, 7), Position(-1, 5, 7), 15).result, Qzc::PathBlocked);
    // The last column is 65534. The start is on the map and the goal one past it, and even with
    // the four flags set it cannot be entered.
    EXPECT_EQ(find(Position(65534, 5, 7), Position(65535, 5, 7), 15).result, Qzc::PathBlocked);
}

TEST_F(PathTest, LuaReceivesTheDirectionsAndTheResult)
{
    registerMapLuaFunctions();
    registerMapPathFindingLuaFunctions();
    floor(95, 95, 105, 105);
    runLua("dirs, result = g_map.findPath({x = 100, y = 100, z = 7}, {x = 102, y = 100, z = 7}, 100, 0)");
    // Two directions, both east with the value 1, and then the result 0 for a found path.
    EXPECT_EQ(evalLua("#dirs .. ' ' .. dirs[1] .. ' ' .. dirs[2] .. ' ' .. result"), "2 1 1 0");
    // Counts the returned values: Lua gets two even when start and goal are the same and there is
    // no step to take.
    EXPECT_EQ(evalLua("select('#', g_map.findPath({x = 100, y = 100, z = 7}, {x = 100, y = 100, z = 7}, 100, 0))"),
              "2");
    runLua("dirs, result = g_map.findPath({x = 100, y = 100, z = 7}, {x = 100, y = 100, z = 6}, 100, 0)");
    EXPECT_EQ(evalLua("#dirs .. ' ' .. result"), "0 2");
}
