/*
 * Runs ability traffic in both directions between a logged-in client and the fake server. Server
 * messages get their header from next and go out through deliver, which waits until the client's
 * ability state has reached that sequence number. Client messages are read back from the server's
 * log, and Lua handlers record the events in between. SetUp stops after the login, so the first
 * ability message is also what starts the game.
 */
#include <client/game/abilitystate.h>
#include <client/objects/creature.h>
#include <framework/core/clock.h>
#include <tests/game/protocolgamefixture.h>
#include <tools/net/fakegameserver/abilitywire.h>

namespace {

namespace rec = fgs::records;
using namespace fgs;

constexpr uint32_t kSession = 9;

// A session in the game, with the ability events recorded beside the others.
class ProtocolGameAbilityTest : public ProtocolGameTest
{
protected:
    void SetUp() override
    {
        ProtocolGameTest::SetUp();
        test::runLua(R"(
            g_game.onAbilityState = function() events[#events + 1] = 'onAbilityState()' end
            g_game.onAbilityResult = function(accepted, reason, sequence)
                events[#events + 1] = 'onAbilityResult(' .. tostring(accepted) .. ',' .. reason .. ',' .. sequence .. ')'
            end)");
        const SessionConfig config = session(1000, {});
        loginTo(config);
        m_server->push(rec::pairing() + rec::loginAnswer(config));
        // events() empties the list as it reads, so the login event does not show up in the tests.
        ASSERT_TRUE(nettest::pumpUntil([] { return events() == "onLogin()"; }));
    }

    // Pushes server messages, the last an ability message of the latest sequence, and waits until
    // the client has applied it.
    void deliver(const std::string& messages)
    {
        m_server->push(messages);
        ASSERT_TRUE(nettest::pumpUntil([this] { return abilityState().lastSequence == m_sequence; }));
    }

    // Raises m_sequence while the arguments of deliver are evaluated, so the wait in its body
    // already looks for the number just sent.
    AbilityHeader next(uint8_t kind) { return {17, kind, kSession, ++m_sequence, 50000}; }
    static uint32_t clientTime() { return static_cast<uint32_t>(g_clock.micros() / 1000); }
    // The log lines of client ability messages, with the client time left out of syncs.
    std::vector<std::string> abilityLines()
    {
        std::vector<std::string> lines;
        for(const std::string& line : m_server->log()) {
            if(line.rfind("55 ", 0) != 0)
                continue;
            // Kinds 1 and 3 are syncs and end in the client time, which differs between runs: "55
            // ability 17 3 9 1234" is kept as "55 ability 17 3 9". A cast, kind 2, is kept whole.
            const bool sync = line.rfind("55 ability 17 1 ", 0) == 0 || line.rfind("55 ability 17 3 ", 0) == 0;
            lines.push_back(sync ? line.substr(0, line.rfind(' ')) : line);
        }
        return lines;
    }

    uint32_t m_sequence = 0;
};

TEST_F(ProtocolGameAbilityTest, StateSyncCastAndResultRoundTrip)
{
    protocol()->sendAbilitySync(); // no session yet: kind 1
    ASSERT_TRUE(waitForLine("55 ability 17 1 "));

    deliver(abilityStateMessage(next(1), clientTime(), "kit", {{0, 20, 0, 1, 30, "Bolt", 0, 900}}));
    EXPECT_EQ(events(), "onGameStart() onAbilityState()");
    EXPECT_TRUE(abilityState().clockOffsetValid);
    EXPECT_EQ(test::evalLua("g_game.getAbilityName(0)"), "Bolt");

    // The state message has given the client a session, so this sync goes out as kind 3 and
    // carries session 9.
    g_game.syncAbilities();
    abilityState().slotTargetModes[0] = 3; // a self cast, so no target is needed
    EXPECT_TRUE(g_game.castAbility(0, nullptr));
    ASSERT_TRUE(waitForLine("55 ability 17 2 "));
    EXPECT_EQ(abilityLines(),
              (std::vector<std::string>{"55 ability 17 1", "55 ability 17 3 9", "55 ability 17 2 9 1 0 20 0 0"}));

    deliver(castResultMessage(next(2), 1, 0, {20, 51000, 900}, {}));
    EXPECT_EQ(events(), "onAbilityResult(true,0,1)");
    EXPECT_EQ(abilityState().cooldownEnds.at(20), 51000u);
    EXPECT_TRUE(m_server->faults().empty());
}

TEST_F(ProtocolGameAbilityTest, ARefusedScriptCallStillSyncsButDoesNotCast)
{
    deliver(abilityStateMessage(next(1), clientTime(), "", {{0, 20, 0, 1, 30, "Bolt", 0, 900}}));
    abilityState().slotTargetModes[0] = 3;
    events();
    StdoutCapture log;
    EXPECT_EQ(test::evalLua("(function() g_game.syncAbilities() return g_game.castAbility(0, nil) end)()"), "false");
    ASSERT_TRUE(waitForLine("55 ability 17 3 9 "));
    // Gives a cast that was sent by mistake time to reach the server's log before the lines are
    // compared.
    nettest::pumpFor(100);
    EXPECT_EQ(abilityLines(), (std::vector<std::string>{"55 ability 17 3 9"}));
    // The refusal comes before a request number is used up.
    EXPECT_EQ(abilityState().requestSequence, 0u);
    EXPECT_EQ(log.count("caught a lua call to a bot protected game function"), 1u);
}

TEST_F(ProtocolGameAbilityTest, ProjectilesAndChainsFillTheStoreUntilTheGameEnds)
{
    deliver(abilityStateMessage(next(1), clientTime(), "", {}));
    ProjectileWire projectile{2, 1, 7, 256, 512, 7, 0, 0, 0};
    ChainEventWire chain{3, 0, 0, 49900, 50900, 49900, 256 * 32, 256 * 64, 7, 4, 6};
    // The projectile record has no ability header and so no sequence to wait for. It goes first,
    // and the chain event behind it shows that both were applied.
    deliver(projectileMessage(projectile) + chainEventMessage(next(7), chain));
    EXPECT_EQ(abilityState().chainEvents.size(), 2u);
    EXPECT_EQ(abilityState().chainGates.size(), 1u);
    EXPECT_EQ(abilityState().chainEvents.at(7).missileType, 4);

    // Called directly, so the store is emptied by the end of the game and not by a lost
    // connection.
    g_game.processGameEnd();
    EXPECT_TRUE(abilityState().chainEvents.empty());
    EXPECT_TRUE(abilityState().chainGates.empty());
    EXPECT_EQ(abilityState().session, 0u);
}

TEST_F(ProtocolGameAbilityTest, AMalformedAbilityMessageDisconnectsWithItsText)
{
    StdoutCapture log;
    // Pushed without deliver, since the outcome to wait for is the close.
    m_server->push(rankStateMessage(next(9), {0, 0, 65535, 0, 1, {}}));
    EXPECT_TRUE(waitForClose());
    EXPECT_EQ(log.count("ProtocolGame parse message exception"), 1u);
    // The previous opcode is -1 although login records came earlier: they were in another message,
    // and the count starts anew with each one.
    EXPECT_EQ(log.count("last opcode is 55, prev opcode is -1): Rank state"), 1u);
}

} // namespace
