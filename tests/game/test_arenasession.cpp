/*
 * Plays arena matches between the global client g_arena and a local fake server, from login to the
 * restored world. The earlier tests push hand-made frames and check single answers; the later ones
 * let ArenaMatchServer run the match from the server's log of received lines. Everything begins
 * with goOnline, and in all tests but the one with the bad envelope g_arena->poll() then makes the
 * client say hello. Network traffic advances only while a wait helper pumps, so each push is
 * followed by a wait for its effect. The map and the arena are globals, which is why matches end
 * with g_map.clean().
 */
#include <chrono>

#include <tests/game/arenaprotocolfixture.h>
#include <tests/support/stdoutcapture.h>
#include <tools/arena/twincodec.h>
#include <tools/net/fakegameserver/arenamatchserver.h>
#include <tools/net/fakegameserver/arenarecords.h>
#include <tools/net/fakegameserver/loginrecords.h>
#include <tools/net/fakegameserver/worldrecords.h>

namespace rec = fgs::records;

namespace {

// Login and world description must use the same id, or the client would not find its own player
// among the creatures.
constexpr uint32_t kPlayerId = 0x10000001;

// The arena's queue and ready check against the fake game server over TLS 1.3: what the
// client sends arrives as the server's decoded lines, what the server sends reaches the arena
// through opcode 58. The appearance check is taken as passed.
class ArenaSessionTest : public ArenaProtocolTest
{
protected:
    // Goes through the login in the order the protocol needs and leaves the client in the game. It
    // returns void because the ASSERT macros leave the function with a plain return.
    void goOnline()
    {
        m_config = session(1000, {35});
        // A fresh login knows no creatures yet. Tests that log in twice would otherwise describe
        // the hero against the list of the earlier session.
        m_known.clear();
        loginTo(m_config);
        m_server->push(rec::pairing() + rec::loginAnswer(m_config, {kPlayerId}) + rec::pendingGame());
        // The server's enterGame is an answer, so it may go out only after the client has asked.
        ASSERT_TRUE(waitForLine("15 enterGame"));
        m_server->push(rec::pvpSituations(1) + rec::enterGame());
        ASSERT_TRUE(nettest::pumpUntil([] { return g_game.isOnline(); }));
        // Takes the login's lines away, so later looks at sent() see what the arena sent.
        sent();
    }
    // Online with the item types the first map lays (ground 100, wall 101, up to 4600), in the
    // world around the local player.
    void goOnlineWithItems()
    {
        goOnline();
        // The item types must be loaded before the world arrives, because the map description
        // refers to item 100.
        ASSERT_TRUE(loadArenaAppearances(1000));
        describeWorld();
        g_arena->poll();
        // Waiting here gets the hello out of the way before a test starts its match.
        ASSERT_TRUE(waitForLine("58 arena 1 6 020001200100 hello"));
    }
    // The world around the local player: grounds under the whole view, the player in the middle.
    void describeWorld()
    {
        fgs::WorldModel world;
        const rec::ViewRange range;
        // Both bounds are included, so the ground reaches the last column and row of the view.
        for(int x = kCentre.x - range.left; x <= kCentre.x + range.right; ++x)
            for(int y = kCentre.y - range.top; y <= kCentre.y + range.bottom; ++y)
                world.addItem({x, y, 7}, fgs::WorldItem(100));
        fgs::WorldCreature hero;
        hero.id = kPlayerId;
        hero.kind = 0;
        hero.name = "Hero";
        world.addCreature(kCentre, hero);
        m_server->push(rec::mapDescription(m_config, world, kCentre, range, m_known));
        // The push returns before the client has parsed the map. The creature's appearance shows
        // that the description has been read.
        ASSERT_TRUE(nettest::pumpUntil([] { return g_map.getCreatureById(kPlayerId) != nullptr; }));
    }
    // Pumps the scripted arena server and the client until done.
    bool playUntil(fgs::arena::ArenaMatchServer& match, const std::function<bool()>& done)
    {
        // In one round the script reads the server's log and answers with records, the client is
        // polled, and then done is asked. The result is false if pumping gives up first.
        return nettest::pumpUntil([&] {
            for(const std::string& record : match.step(m_server->log(), serverClock(match)))
                m_server->push(record);
            g_arena->poll();
            return done();
        });
    }
    // The scripted server's clock in milliseconds: real time, standing still in the countdown
    // until the client's first move has arrived, so a slow machine cannot let it pass unseen.
    uint64_t serverClock(const fgs::arena::ArenaMatchServer& match)
    {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        const uint64_t real = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
        // While the countdown waits for a move, all time since the last call goes into m_heldMs.
        // Readings of 5000, 5020 and 5050 give a held time of 0, 20 and 50, so the result stays at
        // 5000. After the first input it runs on from there without a jump. The zero check keeps
        // the very first reading from being counted as held time.
        if(m_lastRealMs != 0 && match.stage() == fgs::arena::ArenaMatchServer::Stage::Countdown &&
           match.lastInput() == 0)
            m_heldMs += real - m_lastRealMs;
        m_lastRealMs = real;
        return real - m_heldMs;
    }
    bool pollUntil(const std::function<bool()>& done)
    {
        return nettest::pumpUntil([&] {
            g_arena->poll();
            return done();
        });
    }
    static InputEvent escapeKey()
    {
        InputEvent event;
        event.type = Fw::KeyPress;
        event.keyCode = Fw::KeyEscape;
        return event;
    }
    // The arena reports joining and leaving with the same frame type, 40; the flag tells them
    // apart.
    static std::string queueFrame(bool queued, const std::string& text)
    {
        return fgs::arena::frame(40, arenatwin::queueBody(queued, queued ? 1 : 0, text));
    }

    // Set by goOnline and used again for the map description and the scripted server, so those
    // have to come after the login.
    fgs::SessionConfig m_config;
    fgs::KnownCreatures m_known;
    // Zero means that no reading was taken yet. Both clock fields live as long as the test, so the
    // clock does not run backwards when a test plays several matches.
    uint64_t m_lastRealMs = 0;
    uint64_t m_heldMs = 0;
    static constexpr fgs::WorldPosition kCentre{1000, 1000, 7};
};

} // namespace

TEST_F(ArenaSessionTest, HelloQueueReadyCheckAndLeavingTheQueue)
{
    goOnline();
    g_arena->poll();
    ASSERT_TRUE(waitForLine("58 arena 1 6 020001200100 hello"));
    EXPECT_TRUE(g_arena->helloSent);
    // A second poll must not repeat the hello; the count of one in the next line would show it.
    g_arena->poll();
    EXPECT_TRUE(sent().size() == 1);

    m_server->push(queueFrame(true, "You joined the arena queue."));
    ASSERT_TRUE(pollUntil([&] { return hasLine("Joined the ZAZ Arena queue. Searching for an opponent..."); }));

    m_server->push(fgs::arena::frame(41, arenatwin::offerBody(7, 1000, 11000, 0, "Brom")));
    ASSERT_TRUE(pollUntil([] { return g_arena->offerId == 7; }));
    // Button 0 accepts: the line ends with the offer's id 7 and the answer 1.
    EXPECT_TRUE(g_arena->onInputEvent(pressAt(arenaDialogButtonRect(0))));
    ASSERT_TRUE(waitForLine("58 arena 1 13 09000121070000000000000001 readyResponse 7 1"));
    EXPECT_EQ(g_arena->offerAnswer, 1);

    // A queue frame that arrives during an offer also withdraws the offer, so offerId returns to 0
    // and the leave button can be used.
    m_server->push(queueFrame(true, "Back in the queue."));
    ASSERT_TRUE(pollUntil([] { return g_arena->queued && g_arena->offerId == 0; }));
    EXPECT_TRUE(g_arena->onInputEvent(pressAt(arenaLeaveQueueButtonRect())));
    ASSERT_TRUE(waitForLine("58 arena 1 12 080001220000000000000000 leave 0"));
    // The click merely sends the request. The message to the player appears once the server has
    // confirmed it.
    m_server->push(queueFrame(false, "You left the arena queue."));
    ASSERT_TRUE(pollUntil([&] { return hasLine("You left the arena queue."); }));
}

TEST_F(ArenaSessionTest, AViolationLogsOutAndTheNextLoginSaysHelloAgain)
{
    goOnline();
    g_arena->poll();
    ASSERT_TRUE(waitForLine("58 arena 1 6 020001200100 hello"));
    // The capture has to be running before the bad frame is pushed, or the rejection line could be
    // missed.
    test::StdoutCapture log;
    m_server->push(fgs::arena::frame(45, {}));
    ASSERT_TRUE(waitForLine("20 logout"));
    EXPECT_TRUE(g_arena->failedUntilLogout);
    EXPECT_EQ(log.count("ZAZ Arena: rejected arena frame type=45; credential values omitted."), 1u);
    // The client reacts to a bad frame by asking for a logout; it does not cut the connection
    // itself.
    EXPECT_TRUE(protocol()->isConnected());

    endSession();
    // This poll runs with the session ended. Both flags are down after it, which is what allows
    // the next login to say hello.
    g_arena->poll();
    EXPECT_FALSE(g_arena->failedUntilLogout);
    EXPECT_FALSE(g_arena->helloSent);
    goOnline();
    g_arena->poll();
    EXPECT_TRUE(waitForLine("58 arena 1 6 020001200100 hello"));
}

TEST_F(ArenaSessionTest, ABadEnvelopeHeaderDropsTheConnection)
{
    goOnline();
    test::StdoutCapture log;
    // Here the envelope around the frames is wrong, so no arena frame is ever judged. The
    // connection closes instead of a logout being requested, and neither the flag nor the
    // rejection line appears.
    m_server->push(rec::arenaEnvelope("abcd", 2));
    EXPECT_TRUE(waitForClose());
    EXPECT_FALSE(g_arena->failedUntilLogout);
    EXPECT_EQ(log.count("rejected arena frame"), 0u);
}

TEST_F(ArenaSessionTest, AMatchOnTheFirstMapCountdownFightAndForfeit)
{
    ASSERT_NO_FATAL_FAILURE(goOnlineWithItems());

    arenatwin::Phase countdown;
    countdown.match = 9;
    countdown.phase = 1;
    countdown.now = 1000;
    countdown.countdownEnd = 4000;
    // The order counts: the map and match 9 come first, then the phase, then a stream reset and
    // the snapshot that belongs to the new stream. The match number has to agree in the selection
    // and the phase.
    m_server->push(fgs::arena::mapSelection(9, 0) + fgs::arena::frame(42, arenatwin::phaseBody(countdown)) +
                   fgs::arena::frame(16, arenatwin::streamResetBody(1, 7)) +
                   fgs::arena::frame(17, arenatwin::snapshotBody(1, 1000, {arenatwin::Player{1, 7, 3, 1}})));
    // Waiting for failure as well ends the wait at once when a frame is rejected; the assertion
    // after it then tells the two outcomes apart.
    ASSERT_TRUE(pollUntil([] { return g_arena->acceptedSnapshots == 1 || g_arena->failedUntilLogout; }));
    ASSERT_FALSE(g_arena->failedUntilLogout);
    EXPECT_TRUE(g_arena->inMatch);
    // The exact counts pin the whole first map, so a record that is skipped or placed twice shows
    // here.
    EXPECT_EQ(g_arena->floorRecordsPlaced, 2535u);
    EXPECT_EQ(g_arena->floorGroundsPlaced, 2021u);
    EXPECT_TRUE(g_game.getFeature(ArenaClient::kArenaFloorFeature));
    EXPECT_EQ(g_map.getAwareRange(), (AwareRange{100, 100, 100, 100}));
    // The countdown reports no movement, with the newest server time.
    g_arena->poll();
    ASSERT_TRUE(waitForLine("58 arena 1 29 "));
    // Revision 3, sequence 1, no directions, server time 1000, which is the time given by the
    // snapshot.
    EXPECT_NE(sent().back().find(" move 3 1 0 1000"), std::string::npos);

    // Copied from the countdown, so match number and server time stay the same and the move below
    // still ends with 1000.
    arenatwin::Phase fight = countdown;
    fight.phase = 2;
    fight.countdownEnd = 0;
    m_server->push(fgs::arena::frame(42, arenatwin::phaseBody(fight)));
    ASSERT_TRUE(pollUntil([] { return g_arena->phase == 2; }));
    // W+D go out at once as directions 3.
    sent();
    // The earlier lines were taken just before this, since a countdown move also begins with "58
    // arena 1 29" and would satisfy the wait.
    m_window.setKey(87, true);
    m_window.setKey(68, true);
    g_arena->poll();
    ASSERT_TRUE(waitForLine("58 arena 1 29 "));
    const std::string move = sent().back();
    EXPECT_NE(move.find(" move 3 "), std::string::npos) << move;
    // The last seven characters hold the directions and the server time. The sequence before them
    // is left out, because it depends on how many countdown moves were sent.
    EXPECT_EQ(move.substr(move.size() - 7), " 3 1000") << move;
    m_window.setKey(87, false);
    m_window.setKey(68, false);

    // Escape opens the forfeit dialog and button 0 confirms it. Inside a match the leave request
    // names the match, 9, where leaving the queue sent 0.
    EXPECT_TRUE(g_arena->onInputEvent(escapeKey()));
    EXPECT_TRUE(g_arena->onInputEvent(pressAt(arenaDialogButtonRect(0))));
    EXPECT_FALSE(g_arena->forfeitDialogOpen);
    ASSERT_TRUE(waitForLine("58 arena 1 12 080001220900000000000000 leave 9"));

    arenatwin::Phase end = fight;
    end.phase = 3;
    end.result = 3;
    m_server->push(fgs::arena::frame(42, arenatwin::phaseBody(end)));
    // Confirming does not end the match for the client; the server's phase 3 does, and its result
    // 3 selects the text.
    ASSERT_TRUE(pollUntil([] { return !g_arena->inMatch; }));
    EXPECT_EQ(g_arena->resultReason, "You forfeited the match.");
    EXPECT_FALSE(g_game.getFeature(ArenaClient::kArenaFloorFeature));
    EXPECT_FALSE(g_arena->failedUntilLogout);
    // The map outlives the test, and its tiles would still be there for the next one.
    g_map.clean();
}

// The fight on the first map: W+D go out, the server's snapshot acknowledging them puts the
// local actor where the server has it, a click in the view fires, and the hit then the result
// end the match as won, with the world as it was before.
TEST_F(ArenaSessionTest, AWalkAckedAtTheServersPositionAFireAndAWin)
{
    ASSERT_NO_FATAL_FAILURE(goOnlineWithItems());
    // Kept from before the match, since entering it widens the range and the end has to bring this
    // one back.
    const AwareRange range = g_map.getAwareRange();
    openMatchView();

    arenatwin::Phase fight;
    fight.match = 9;
    fight.phase = 2;
    fight.now = 1000;
    // Both players stand at the same y, and their x differs by 5 * 8192. The position is changed
    // below to play the server's part.
    arenatwin::Player me{1, 7, 3, 1, 1620 * 8192, 1618 * 8192};
    const arenatwin::Player them{2, 8, 1, 1, 1625 * 8192, 1618 * 8192};
    arenatwin::Phase countdown = fight;
    countdown.phase = 1;
    countdown.countdownEnd = 1000;
    // All frames go out in one push, so the client passes through the countdown and the first
    // snapshot before the fight starts.
    m_server->push(fgs::arena::mapSelection(9, 0) + fgs::arena::frame(42, arenatwin::phaseBody(countdown)) +
                   fgs::arena::frame(16, arenatwin::streamResetBody(1, 7)) +
                   fgs::arena::frame(17, arenatwin::snapshotBody(1, 1000, {me, them})) +
                   fgs::arena::frame(42, arenatwin::phaseBody(fight)));
    ASSERT_TRUE(pollUntil([] { return g_arena->phase == 2 || g_arena->failedUntilLogout; }));
    ASSERT_FALSE(g_arena->failedUntilLogout);

    sent();
    m_window.setKey(87, true);
    m_window.setKey(68, true);
    g_arena->poll();
    ASSERT_TRUE(waitForLine("58 arena 1 29 "));
    const std::string move = sent().back();
    ASSERT_NE(move.find(" move 3 "), std::string::npos) << move;
    // "move <revision> <sequence> <directions> <server time>"
    const uint64_t sequence = std::stoull(move.substr(move.find(" move 3 ") + 8));
    // The server's answer to W+D: x grows and y shrinks by 4096, half of 8192. Setting lastInput
    // to the sequence just read tells the predictor that this move is already contained in the
    // position, so it is not applied a second time.
    me.x += 4096;
    me.y -= 4096;
    me.lastInput = sequence;
    m_server->push(fgs::arena::frame(17, arenatwin::snapshotBody(2, 1050, {me, them})));
    ASSERT_TRUE(pollUntil([] { return g_arena->acceptedSnapshots == 2; }));
    // An exact match is required: acknowledged movement must not leave even a small rest between
    // client and server.
    EXPECT_EQ(g_arena->predictor.motion().x, static_cast<int32_t>(me.x));
    EXPECT_EQ(g_arena->predictor.motion().y, static_cast<int32_t>(me.y));
    m_window.setKey(87, false);
    m_window.setKey(68, false);

    InputEvent press = pressAt(arenaLayout().view);
    g_arena->onMouseEvent(press);
    bool fired = false;
    // sent() hands over lines just once, so fired has to remember a hit from an earlier round. The
    // loop does not call g_arena->poll(); the shot has to come from the mouse event itself.
    EXPECT_TRUE(nettest::pumpUntil([&] {
        for(const std::string& line : sent())
            fired = fired || line.find(" fire 3 ") != std::string::npos;
        return fired;
    }));

    arenatwin::Shot hit;
    hit.event = 1;
    hit.target = 2;
    arenatwin::Phase end = fight;
    end.phase = 3;
    end.result = 1;
    // The hit on player 2 travels before the phase that ends the match, so the client can still
    // treat it as part of the fight.
    m_server->push(fgs::arena::frame(20, arenatwin::sampleBody(hit)) +
                   fgs::arena::frame(42, arenatwin::phaseBody(end)));
    ASSERT_TRUE(pollUntil([] { return !g_arena->inMatch || g_arena->failedUntilLogout; }));
    EXPECT_FALSE(g_arena->failedUntilLogout);
    EXPECT_EQ(g_arena->resultReason, "Your ZAZ found its mark.");
    EXPECT_FALSE(g_game.getFeature(ArenaClient::kArenaFloorFeature));
    EXPECT_EQ(g_map.getAwareRange(), range);
    g_map.clean();
}

// A whole match driven by the scripted arena server: the queue and ready check, the countdown's
// still moves, W+D walking the actor by the server's rule until the client's pose is where the
// server has it, a fire and the win, the world back.
TEST_F(ArenaSessionTest, AScriptedMatchFromTheQueueToAWonFight)
{
    ASSERT_NO_FATAL_FAILURE(goOnlineWithItems());
    const AwareRange range = g_map.getAwareRange();
    openMatchView();
    // A short countdown keeps the test quick. serverClock still holds it until the client's first
    // move is in.
    fgs::arena::ArenaMatchServer match(fgs::arena::MatchScript::parse("rate 60\njitter 4\ncountdown 400\n"));

    // The scripted server makes the offer with id 3 by itself, after it has seen the client's
    // hello in the log.
    ASSERT_TRUE(playUntil(match, [&] { return g_arena->offerId == 3; }));
    EXPECT_TRUE(hasLine("Joined the ZAZ Arena queue. Searching for an opponent..."));
    EXPECT_TRUE(g_arena->onInputEvent(pressAt(arenaDialogButtonRect(0))));
    ASSERT_TRUE(playUntil(match, [] { return g_arena->phase == 2 || g_arena->failedUntilLogout; }));
    ASSERT_FALSE(g_arena->failedUntilLogout);
    EXPECT_EQ(g_arena->floorRecordsPlaced, 2535u);
    EXPECT_GT(match.lastInput(), 0u) << "no countdown move";

    // A copy of the server's starting pose. The walk is measured on the server's side, so it
    // proves that the moves arrived and were applied there.
    const arenatwin::Body start = match.body();
    m_window.setKey(87, true);
    m_window.setKey(68, true);
    ASSERT_TRUE(playUntil(match, [&] { return match.body().x > start.x + 4096 && match.body().y < start.y - 4096; }));
    m_window.setKey(87, false);
    m_window.setKey(68, false);
    // After the keys are released, moves may still be on their way. The poses have to become equal
    // with at most one input unacknowledged, which shows that the prediction settles on the
    // server's result.
    ASSERT_TRUE(playUntil(match,
                          [&] {
                              return g_arena->predictor.motion().x == match.body().x &&
                                     g_arena->predictor.motion().y == match.body().y &&
                                     g_arena->predictor.inputs().size() <= 1;
                          }))
        << g_arena->predictor.motion().x << " " << match.body().x;

    // No hit is pushed by hand here: the script judges the shot and sends the result.
    g_arena->onMouseEvent(pressAt(arenaLayout().view));
    ASSERT_TRUE(playUntil(match, [] { return !g_arena->inMatch || g_arena->failedUntilLogout; }));
    EXPECT_FALSE(g_arena->failedUntilLogout);
    EXPECT_EQ(g_arena->resultReason, "Your ZAZ found its mark.");
    EXPECT_EQ(g_map.getAwareRange(), range);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(match.rejected().empty()) << match.rejected().front();
    g_map.clean();
}

// Each rule the scripted server breaks in the fight: the rejected-frame line with its type, and
// the logout at the server.
TEST_F(ArenaSessionTest, EachScriptedViolationIsRejectedAndLogsOut)
{
    // Indexed by violation - 1: violation 1 must be rejected as type 16 and violation 4 as type
    // 45.
    const uint8_t types[] = {16, 22, 43, 45};
    for(int violation = 1; violation <= 4; ++violation) {
        SCOPED_TRACE(violation);
        // Each round logs in anew, because the round before ended with a logout.
        ASSERT_NO_FATAL_FAILURE(goOnlineWithItems());
        fgs::arena::MatchScript script;
        script.violation = violation;
        script.countdownMs = 100;
        fgs::arena::ArenaMatchServer match(script);
        ASSERT_TRUE(playUntil(match, [&] { return g_arena->offerId == 3; }));
        test::StdoutCapture log;
        EXPECT_TRUE(g_arena->onInputEvent(pressAt(arenaDialogButtonRect(0))));
        // Stops at the first rejection, so that no further frame can add a second line to the
        // count below.
        ASSERT_TRUE(playUntil(match, [] { return g_arena->failedUntilLogout; }));
        ASSERT_TRUE(waitForLine("20 logout"));
        EXPECT_EQ(log.count("ZAZ Arena: rejected arena frame type=" + std::to_string(types[violation - 1]) +
                            "; credential values omitted."),
                  1u);
        EXPECT_TRUE(match.rejected().empty()) << match.rejected().front();
        // The poll after the session's end clears failedUntilLogout. Left set, it would end the
        // next round's wait at once.
        endSession();
        g_arena->poll();
        g_map.clean();
    }
}

// The two players' creatures the scripted server described in the world leave every tile when
// the match is entered, and come back to the tiles the world had them on once it is over.
TEST_F(ArenaSessionTest, TheMatchTakesBothCreaturesOffTheMapAndTheResultPutsThemBack)
{
    ASSERT_NO_FATAL_FAILURE(goOnlineWithItems());
    // The configuration is passed after goOnline has filled it, as the server needs it to describe
    // the two creatures. The countdown of 10 seconds leaves time to inspect the tiles during phase
    // 1.
    fgs::arena::ArenaMatchServer match(fgs::arena::MatchScript::parse("countdown 10000\n"), m_config);
    // Searches the whole map and collects all tiles, so a creature left behind on a second tile is
    // found as well.
    const auto tilesHolding = [](const CreaturePtr& creature) {
        std::vector<Position> positions;
        for(const TilePtr& tile : g_map.getTiles())
            if(tile->getThingStackPos(creature) >= 0)
                positions.push_back(tile->getPosition());
        return positions;
    };
    ASSERT_TRUE(playUntil(
        match, [] { return g_arena->offerId == 3 && g_map.getCreatureById(100) && g_map.getCreatureById(200); }));
    // These pointers keep the creatures alive while no tile holds them, and allow the identity
    // check at the end.
    const CreaturePtr creatures[] = {g_map.getCreatureById(100), g_map.getCreatureById(200)};
    std::vector<Position> homes;
    for(size_t i = 0; i < 2; ++i) {
        const fgs::WorldPosition& at = match.script().creatureAt[i];
        homes.emplace_back(at.x, at.y, at.z);
        EXPECT_EQ(tilesHolding(creatures[i]), std::vector<Position>{homes[i]});
        // The server's own world is checked too, so that both sides start from the same tile with
        // the creature as its last thing.
        EXPECT_EQ(match.world().tile(at).back().creatureId, creatures[i]->getId());
    }

    EXPECT_TRUE(g_arena->onInputEvent(pressAt(arenaDialogButtonRect(0))));
    ASSERT_TRUE(playUntil(match, [] { return g_arena->phase == 1 || g_arena->failedUntilLogout; }));
    ASSERT_FALSE(g_arena->failedUntilLogout);
    EXPECT_EQ(g_arena->floorRecordsPlaced, 2535u);
    for(const CreaturePtr& creature : creatures)
        EXPECT_TRUE(tilesHolding(creature).empty()) << creature->getId();
    // The local player is not one of the two arena creatures and stays where the world put it.
    EXPECT_EQ(tilesHolding(g_game.getLocalPlayer()), std::vector<Position>{Position(1000, 1000, 7)});

    // A match can be forfeited during the countdown too, so the test need not wait for the fight.
    EXPECT_TRUE(g_arena->onInputEvent(escapeKey()));
    EXPECT_TRUE(g_arena->onInputEvent(pressAt(arenaDialogButtonRect(0))));
    ASSERT_TRUE(playUntil(match, [] { return !g_arena->inMatch || g_arena->failedUntilLogout; }));
    EXPECT_FALSE(g_arena->failedUntilLogout);
    EXPECT_EQ(g_arena->resultReason, "You forfeited the match.");
    for(size_t i = 0; i < 2; ++i)
        EXPECT_EQ(tilesHolding(creatures[i]), std::vector<Position>{homes[i]}) << creatures[i]->getId();
    // The same object has to return to the map; a new creature with the same id would not pass.
    EXPECT_EQ(g_map.getCreatureById(100), creatures[0]);
    EXPECT_TRUE(match.rejected().empty()) << match.rejected().front();
    g_map.clean();
}
