#include <gtest/gtest.h>

#include "protocolgamefixture.h"
#include "worldmodelcheck.h"

#include <client/objects/localplayer.h>
#include <framework/core/clock.h>
#include <framework/core/eventdispatcher.h>
#include <tools/net/fakegameserver/loginrecords.h>
#include <tools/net/fakegameserver/worldrecords.h>

namespace {

namespace rec = fgs::records;

constexpr uint32_t kPlayerId = 0x10000001;

// A logged-in session over TLS whose server describes its world model: the player "Hero"
// stands at (1000, 1000, 7) among the scattered world's things.
class ProtocolGameWorldSessionTest : public ProtocolGameTest
{
protected:
    void SetUp() override
    {
        ProtocolGameTest::SetUp();
        ASSERT_TRUE(g_resources.addSearchPath(m_dir.dir()));
        ASSERT_TRUE(gametest::WorldAppearances::load(m_dir));
        m_world = gametest::scatteredWorld();
        fgs::WorldCreature hero;
        hero.id = kPlayerId;
        hero.kind = 0;
        hero.name = "Hero";
        m_world.addCreature(m_centre, hero);
    }
    void TearDown() override
    {
        // A step still under way holds the player through its pending walk event, and the
        // things taken off the map run their events while Lua is still there.
        if(const CreaturePtr& player = g_game.getLocalPlayer())
            player->stopWalk();
        g_map.clean();
        runFrames(1000);
        g_resources.removeSearchPath(m_dir.dir());
        ProtocolGameTest::TearDown();
        g_map.setCentralPosition(Position());
    }

    // The frame loop's part for a while: the clock moves on and the dispatcher runs.
    static void runFrames(int millis)
    {
        nettest::pumpUntil(
            [] {
                g_clock.update();
                g_dispatcher.poll();
                return false;
            },
            millis);
    }

    bool mapIsKnown() const { return protocol() && protocol()->isMapKnown(); }

    // The player steps; the server reads the step, moves the player in its model and answers
    // with the move and the strip that comes into view.
    void step(Qzc::Direction direction, uint8_t walkOpcode, const std::string& walkLine)
    {
        // The walk timer runs from the player's arrival or last step: the clock moves on, as the
        // frame loop would move it, until a step may go, however fast the test got here.
        ASSERT_TRUE(nettest::pumpUntil([&] {
            g_clock.update();
            g_dispatcher.poll();
            return static_cast<LocalPlayer*>(g_game.getLocalPlayer().get())->canWalk(direction);
        }));
        ASSERT_TRUE(g_game.walk(direction));
        ASSERT_TRUE(waitForLine(walkLine));
        const fgs::WorldPosition from = m_centre;
        m_centre.x += direction == Qzc::East ? 1 : 0;
        m_centre.y += direction == Qzc::North ? -1 : 0;
        m_world.moveCreature(kPlayerId, m_centre);
        m_server->push(rec::creatureMove(rec::reference(kPlayerId), m_centre) +
                       rec::mapMove(m_config, m_world, walkOpcode, from, {}, m_known));
        // The frame loop's part: the clock moves on and the dispatcher runs the walk's steps.
        ASSERT_TRUE(nettest::pumpUntil([&] {
            g_clock.update();
            g_dispatcher.poll();
            return g_map.getCentralPosition() == Position(m_centre.x, m_centre.y, 7) &&
                   !g_game.getLocalPlayer()->isWalking();
        }));
    }

    test::TempDir m_dir;
    fgs::SessionConfig m_config;
    fgs::WorldModel m_world;
    fgs::KnownCreatures m_known;
    fgs::WorldPosition m_centre{1000, 1000, 7};
};

TEST_F(ProtocolGameWorldSessionTest, TheServersDescriptionAndStepsLeaveTheMapAsItsModelSays)
{
    m_config = session(1000, {});
    loginTo(m_config);
    m_server->push(rec::pairing() + rec::loginAnswer(m_config, {kPlayerId}) +
                   rec::mapDescription(m_config, m_world, m_centre, {}, m_known));
    ASSERT_TRUE(nettest::pumpUntil([&] { return mapIsKnown(); }));
    EXPECT_EQ(gametest::expectMapMatchesModel(m_world, m_centre), 18 * 14 * 8);
    EXPECT_EQ(g_game.getLocalPlayer()->getPosition(), Position(1000, 1000, 7));
    EXPECT_EQ(g_map.getCreatureById(kPlayerId), g_game.getLocalPlayer());

    step(Qzc::North, 101, "101 walkNorth");
    step(Qzc::East, 102, "102 walkEast");
    gametest::expectMapMatchesModel(m_world, m_centre);
    EXPECT_EQ(g_game.getLocalPlayer()->getPosition(), Position(1001, 999, 7));
    EXPECT_TRUE(m_server->faults().empty());
    EXPECT_TRUE(protocol()->isConnected());
}

} // namespace
