/*
 * Plays the sample server's game against the client's handlers without a network. A line given to
 * send, or a time given to tick, drives SampleGame; deliver then parses the messages it left and
 * returns its log lines, so a test can check the server's account and the client's state side by
 * side. Time on the server side is the number passed in, while the client runs on m_clock. SetUp
 * has already delivered the login, so each test begins with the player standing in the world.
 */
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>

#include "protocolreaderfixture.h"
#include "worldmodelcheck.h"

#include <tests/support/dispatcherpump.h>
#include <tests/support/manualclock.h>

#include <client/objects/item.h>
#include <tools/net/fakegameserver/loginrecords.h>
#include <tools/sample/sampledirections.h>
#include <tools/sample/samplegame.h>
#include <tools/sample/sampleworld.h>

namespace {

using fgs::WorldPosition;

// The sample server's game as the client reads it: every message the game leaves goes through
// the client's handlers, over the sample's own appearances, and the client's map must stay as
// the server's world says.
class SampleGameTest : public gametest::ProtocolReaderTest
{
protected:
    void SetUp() override
    {
        ProtocolReaderTest::SetUp();
        // The appearances are written to the test's own directory first, as loadDat below reads
        // them from there.
        ASSERT_TRUE(sampleworld::write(m_dir.file("sample")));
        // The versions are set before the features, because a version change rebuilds the features
        // and would undo the loop below.
        g_game.setProtocolVersion(SampleGame::kVersion);
        g_game.setClientVersion(SampleGame::kVersion);
        ASSERT_TRUE(g_things.loadDat("sample/things.dat")) << m_out.text();
        // As the sample logs in: no feature but the pending game step.
        for(int feature = 0; feature < Qzc::kGameFeatureCount; ++feature)
            g_game.setFeature(static_cast<Qzc::GameFeature>(feature), false);
        g_game.setFeature(Qzc::PendingGameStep, true);
        // The login answer that carries this id is cut off below, so the player is given it by
        // hand before the map arrives.
        m_player->setId(SampleGame::kPlayerId);
        m_config.protocolVersion = m_config.clientVersion = SampleGame::kVersion;
        // The server's side of the one feature switched on above. The config is complete before
        // the game is made from it.
        m_config.features = {35};
        m_game = std::make_unique<SampleGame>(m_config);
        m_game->start(0);
        // The login stage's records come first; the fixture's protocol is already paired.
        std::vector<std::string> messages = m_game->takeMessages();
        ASSERT_FALSE(messages.empty());
        // Rebuilds the expected opening records, so that the first message can be checked against
        // them and cut exactly where they end. The rest of that message still goes to the client.
        const std::string loginStage =
            fgs::records::pairing() + fgs::records::loginAnswer(m_config, {SampleGame::kPlayerId});
        ASSERT_EQ(messages.front().substr(0, loginStage.size()), loginStage);
        messages.front().erase(0, loginStage.size());
        m_log = deliver(messages);
    }
    void TearDown() override
    {
        // The walks' own events end and let go of the player.
        advanceAndPump(m_clock, 5000, 50);
        // The game ends before the base fixture takes its state down, and after the walk events
        // have run out.
        g_game.processGameEnd();
        ProtocolReaderTest::TearDown();
    }

    // Hands what the game left to the client; answers the game's log lines.
    std::vector<std::string> deliver() { return deliver(m_game->takeMessages()); }
    // Parses each message separately and expects it to be read to its end; if bytes remain, the
    // failure prints the errors logged. The log is taken afterwards and holds the lines written
    // since it was last taken.
    std::vector<std::string> deliver(const std::vector<std::string>& messages)
    {
        for(const std::string& message : messages) {
            const InputMessagePtr msg(new InputMessage);
            msg->setBuffer(message);
            m_protocol->parseMessage(msg);
            EXPECT_EQ(unread(msg), 0) << testing::PrintToString(errors());
        }
        return m_game->takeLog();
    }
    // Acts as if the client had sent this line at nowMs. Tests where time does not matter leave it
    // at 0.
    std::vector<std::string> send(const std::string& line, uint64_t nowMs = 0)
    {
        m_game->onLine(line, nowMs);
        return deliver();
    }
    std::vector<std::string> tick(uint64_t nowMs)
    {
        m_game->tick(nowMs);
        return deliver();
    }

    const WorldPosition& player() const { return m_game->player().position(); }
    static std::string walkLine(int direction)
    {
        // Indexed by direction: 0 north, 1 east, 2 south, 3 west, the order that walkTo counts in.
        static const char* const kLines[] = {"101 walkNorth", "102 walkEast", "103 walkSouth", "104 walkWest"};
        return kLines[direction];
    }
    // Walks the player by the shortest way over free tiles of its floor, step by step; false
    // when no way leads there.
    bool walkTo(const WorldPosition& goal)
    {
        // A breadth-first search, so the first way found is a shortest one. cameBy marks the
        // visited tiles and holds the direction that led to each; -1 marks the start.
        std::map<WorldPosition, int> cameBy{{player(), -1}};
        std::deque<WorldPosition> open{player()};
        while(!open.empty() && !cameBy.count(goal)) {
            const WorldPosition at = open.front();
            open.pop_front();
            for(int direction = 0; direction < 4; ++direction) {
                const WorldPosition next = sampledirections::step(at, direction);
                // Stairs are left out because stepping on them changes the floor. A goal that is
                // itself blocked or a stair is therefore not found, and the answer is false.
                if(cameBy.count(next) || m_game->map().blocker(next) || m_game->map().stairs(next))
                    continue;
                cameBy[next] = direction;
                open.push_back(next);
            }
        }
        if(!cameBy.count(goal))
            return false;
        std::vector<int> way;
        // Goes back from the goal to the start's -1. Adding 2 modulo 4 reverses a direction: east
        // 1 becomes west 3. Inserting at the front puts the steps in walking order.
        for(WorldPosition at = goal; cameBy[at] >= 0;) {
            way.insert(way.begin(), cameBy[at]);
            at = sampledirections::step(at, (cameBy[at] + 2) % 4);
        }
        for(int direction : way)
            send(walkLine(direction));
        // The search only planned the way. This checks that the server really let the player take
        // it; a goal equal to the start needs no step and gives true.
        return player() == goal;
    }
    // The server's position for the player must be the client's map centre and its player's
    // position, and the map around it must match the server's world.
    void expectClientFollows()
    {
        const WorldPosition& p = player();
        const Position position(p.x, p.y, static_cast<int16>(p.z));
        EXPECT_EQ(g_map.getCentralPosition(), position);
        EXPECT_EQ(m_player->getPosition(), position);
        gametest::expectMapMatchesModel(m_game->map().world(), p);
    }

    ManualClock m_clock;
    fgs::SessionConfig m_config;
    std::unique_ptr<SampleGame> m_game;
    // The log of the login, which SetUp has already taken from the game.
    std::vector<std::string> m_log;
};

TEST_F(SampleGameTest, TheLoginShowsTheStartAndThePlayersStatisticsBackpackAndLight)
{
    EXPECT_EQ(m_log, std::vector<std::string>{"login Hero"});
    expectClientFollows();
    EXPECT_EQ(m_player->getHealth(), 185);
    EXPECT_EQ(m_player->getMaxHealth(), 200);
    EXPECT_EQ(m_player->getSkillLevel(static_cast<Qzc::Skill>(0)), 12);
    const ItemPtr backpack = m_player->getInventoryItem(static_cast<Qzc::InventorySlot>(3));
    ASSERT_TRUE(backpack);
    EXPECT_EQ(backpack->getId(), sampleworld::kBackpackId);
    // Time 0 is the time SetUp started the game with.
    EXPECT_EQ(g_map.getLight().intensity, SampleDaylight::intensity(0));
    EXPECT_EQ(g_map.getLight().color, SampleDaylight::kColor);
    EXPECT_TRUE(errors().empty());
}

TEST_F(SampleGameTest, StairsTakeThePlayerDownIntoTheCellarAndBackUp)
{
    const WorldPosition& down = {sampleworld::kStairsDown.at.x, sampleworld::kStairsDown.at.y, 7};
    // Stops one tile north of the stairs, since walkTo does not step on them. The step south then
    // triggers the floor change.
    ASSERT_TRUE(walkTo({down.x, down.y - 1, 7}));
    expectClientFollows();

    EXPECT_EQ(send("103 walkSouth"), std::vector<std::string>{"floor change down to 252 288 8"});
    EXPECT_EQ(player(), (WorldPosition{252, 288, 8}));
    expectClientFollows();
    // The player was set down beside the stairs and not on them, so one step north is enough to go
    // back up.
    EXPECT_EQ(send("101 walkNorth"), std::vector<std::string>{"floor change up to 252 286 7"});
    expectClientFollows();
    EXPECT_TRUE(errors().empty());
}

TEST_F(SampleGameTest, AStepIntoWaterIsCancelledAndThePlayerStaysFacingIt)
{
    // The first free tile east of the crossing's row with water north of it, then the step.
    WorldPosition shore;
    // x stays 0 until a tile is found, and both loops stop on that. y starts one past the origin
    // so that y - 1 stays inside the world.
    for(int x = sampleworld::kOrigin; x < sampleworld::kOrigin + sampleworld::kSide && shore.x == 0; ++x)
        for(int y = sampleworld::kOrigin + 1; y < sampleworld::kOrigin + sampleworld::kSide && shore.x == 0; ++y)
            if(sampleworld::inPond(x, y - 1) && !m_game->map().blocker({x, y, 7}))
                shore = {x, y, 7};
    ASSERT_NE(shore.x, 0);
    ASSERT_TRUE(walkTo(shore));
    // Turns the client's player away from the water, so that facing north afterwards must come
    // from the server's answer.
    m_player->setDirection(Qzc::South);

    const std::vector<std::string> log = send("101 walkNorth");
    EXPECT_EQ(log, std::vector<std::string>{"step refused north into water at " + std::to_string(shore.x) + " " +
                                            std::to_string(shore.y - 1) + " 7"});
    EXPECT_EQ(player(), shore);
    EXPECT_EQ(m_player->getDirection(), Qzc::North);
    expectClientFollows();
    EXPECT_TRUE(errors().empty());
}

TEST_F(SampleGameTest, TheVillagerWalksIntoViewTurnsToThePlayerAndGreetsOnceWithASparkle)
{
    std::vector<std::string> greetings;
    int sparkles = 0;
    // Two ticks for each step the villager could take, over 40 steps, which leaves time for a
    // second greeting to show up if there were one.
    for(uint64_t now = 0; now < 40 * SampleVillager::kStepMs; now += SampleVillager::kStepMs / 2) {
        for(const std::string& line : tick(now))
            if(line.starts_with("villager greets"))
                greetings.push_back(line);
        const WorldPosition& at = m_game->villager().position();
        // The tile may be missing while the villager is out of view. An effect that lasts over
        // several ticks is counted each time, so the test asks for more than 0 and not for an
        // exact number.
        if(const TilePtr tile = g_map.getTile(Position(at.x, at.y, static_cast<int16>(at.z))))
            sparkles += tile->getEffectCount();
    }
    EXPECT_GT(sparkles, 0);
    EXPECT_EQ(greetings,
              std::vector<std::string>{std::string("villager greets Hero: \"") + SampleVillager::kGreeting + "\""});
    const WorldPosition& at = m_game->villager().position();
    const CreaturePtr villager = g_map.getCreatureById(SampleVillager::kId);
    ASSERT_TRUE(villager);
    EXPECT_EQ(villager->getPosition(), Position(at.x, at.y, static_cast<int16>(at.z)));
    EXPECT_EQ(villager->getDirection(), static_cast<Qzc::Direction>(sampledirections::towards(at, player())));
    // The larger of the two axis distances counts, so a diagonal neighbour is at distance 1.
    EXPECT_LE(std::max(std::abs(at.x - player().x), std::abs(at.y - player().y)), SampleVillager::kGreetRange);
    expectClientFollows();
    EXPECT_TRUE(errors().empty());
}

TEST_F(SampleGameTest, AnAutoWalkTakesAStepAtATimeUntilStopped)
{
    // The line gives the number of steps, 3, and then one byte for each. The first step is taken
    // at once, from x 272 to 273.
    const WorldPosition start = player();
    // Path byte 1 is east; the road runs east from the crossing.
    EXPECT_EQ(send("100 autoWalk 3 1 1 1", 1000), std::vector<std::string>{"player at 273 272 7"});
    // One millisecond before the interval is over nothing moves; at the full interval the second
    // step comes.
    EXPECT_TRUE(tick(1000 + SamplePlayer::kAutoStepMs - 1).empty());
    EXPECT_EQ(tick(1000 + SamplePlayer::kAutoStepMs), std::vector<std::string>{"player at 274 272 7"});
    send("105 stop");
    // The third step would have been due at two intervals, so a tick at three shows that the stop
    // dropped it.
    EXPECT_TRUE(tick(1000 + 3 * SamplePlayer::kAutoStepMs).empty());
    EXPECT_EQ(player(), (WorldPosition{start.x + 2, start.y, 7}));
    expectClientFollows();
    EXPECT_TRUE(errors().empty());
}

} // namespace
