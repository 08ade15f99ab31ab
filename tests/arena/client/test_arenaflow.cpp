/*
 * Runs the arena client through queue, ready check, match and result by encoding server frames
 * with arenatwin and handing them to onEnvelope, then compares its fields, status lines and log
 * output. In a match the order is map (44), phase (42), stream reset (16), snapshots (17) and the
 * states (22), samples (20) and shield blocks (43) that build on them. Further tests cover the
 * floor build, the asset check and keyboard and mouse input. Table tests start a fresh client per
 * row, since one rejected frame switches the arena off. The map, item types, sprites and game are
 * globals, so the fixture puts them back afterwards.
 */
#include "arenadrawtest.h"

#include <client/arena/arenamaps.h>
#include <client/game/game.h>
#include <client/map/map.h>
#include <client/map/tile.h>
#include <client/objects/creatureluafunctions.h>
#include <client/objects/item.h>
#include <client/objects/thingluafunctions.h>
#include <client/objects/spritemanager.h>
#include <client/objects/thingtype.h>
#include <client/objects/thingtypemanager.h>
#include <tests/support/stdoutcapture.h>
#include <tools/arena/content/arenalooks.h>
#include <tools/arena/twincodec.h>
#include <tools/dat/datgenerator.h>
#include <tools/net/fakegameserver/arenarecords.h>
#include <tools/objects/sprgenerator.h>

namespace {

using arenatwin::Bytes;

// The match flow over frames handed to onEnvelope, with the game offline (so every send
// reports false) and the manual clock at 0.
class ArenaFlowTest : public ArenaDrawTest
{
protected:
    // These globals outlive a test. The map is emptied first, while the item types its things
    // refer to are still loaded, and the base class tears down last.
    void TearDown() override
    {
        g_map.clean();
        g_map.resetAwareRange();
        g_game.disableFeature(ArenaClient::kArenaFloorFeature);
        g_things.terminate();
        g_sprites.unload();
        g_game.setClientVersion(0);
        ArenaDrawTest::TearDown();
    }

    void frame(uint8_t type, const Bytes& body) { g_arena->onEnvelope(arenatwin::frame(type, body)); }
    void queue(bool queued, const std::string& text) { frame(40, arenatwin::queueBody(queued, queued ? 1 : 0, text)); }
    // The parameter in is the time left in milliseconds. The frame carries a server time of 1000
    // and a deadline of 1000 + in, and the client turns the difference into its own clock:
    // offer(3, 10000) at clock 0 gives a deadline of 10000, while offer(8, 1000) at clock 999
    // gives 1999.
    void offer(uint64_t id, uint64_t in, bool confirmed = false)
    {
        frame(41, arenatwin::offerBody(id, 1000, 1000 + in, confirmed, "Brom"));
    }
    std::vector<std::string> lines() const
    {
        std::vector<std::string> texts;
        for(const ArenaStatusLine& line : g_arena->statusHistory)
            texts.push_back(line.text);
        return texts;
    }
    // A running match of id 5 with the local player in slot 1, both players alive.
    void runMatch()
    {
        g_arena->inMatch = true;
        g_arena->localSlot = 1;
        g_arena->matchId = 5;
        g_arena->phase = 2;
        frame(16, arenatwin::streamResetBody(1, 7));
        arenatwin::Player one{1, 7, 1, 1, 100, 100};
        arenatwin::Player two{2, 8, 1, 1, 200, 200};
        frame(17, arenatwin::snapshotBody(m_seq, 1000 + m_seq, {one, two}));
    }
    // Refers to the newest snapshot through m_seq and leaves it unchanged, so several states in a
    // row may belong to one snapshot. A state for an older snapshot ends the arena.
    void state(const std::vector<arenatwin::Fighter>& fighters)
    {
        frame(22, arenatwin::matchStateBody(m_seq, 1000 + m_seq, fighters, {}));
    }

    // Item types up to count: 100 the ground and 101 the wall unless left out.
    void writeItems(uint16_t count, bool wall = true)
    {
        useVersion860();
        datgen::DatFile file;
        file.counts[0] = count;
        if(count >= 100)
            file.at(0, 100).u16(ThingAttrGround, 150);
        if(wall && count >= 101)
            file.at(0, 101).flag(ThingAttrOnBottom).flag(ThingAttrNotWalkable).flag(ThingAttrNotMoveable);
        write("things.dat", datgen::build(file, datLayout()));
        ASSERT_TRUE(g_things.loadDat("/things.dat"));
    }

    // The arena's looks in the appearance and sprite files; change may alter one sprite's box.
    void writeLooks(const arenaart::BoxChange& change = nullptr)
    {
        useVersion860();
        datgen::DatFile file;
        file.counts[0] = 100;
        tools::SprPlan plan;
        // One call fills both the item file and the sprite plan, so the sprite ids named in the
        // one exist in the other.
        arenaart::addLooks(file, plan, change);
        write("things.dat", datgen::build(file, datLayout()));
        write("sprites.spr", tools::makeSpr(plan));
        ASSERT_TRUE(g_things.loadDat("/things.dat"));
        ASSERT_TRUE(g_sprites.loadSpr("/sprites.spr"));
    }

    // Files of version 860 without the optional blocks; attribute codes 0, 2, 12 and 13 are
    // ground, on-bottom, not walkable and not moveable there, 24 the displacement.
    static void useVersion860()
    {
        g_things.init();
        g_game.setClientVersion(860);
        for(Qzc::GameFeature feature :
            {Qzc::WideSpriteIds, Qzc::SpriteAlpha, Qzc::AnimatorBlocks, Qzc::CreatureFrameGroups})
            g_game.disableFeature(feature);
    }
    static datgen::Layout datLayout() { return {860}; }

    // Sequence number of the last snapshot sent. Raise it before sending another one; runMatch
    // uses it as it stands.
    uint64_t m_seq = 1;
};

} // namespace

TEST_F(ArenaFlowTest, QueueStatusRows)
{
    struct Case
    {
        std::string text;
        bool queued;
        int offerIn; // -1: no offer open
        // As the rows show, 0 is no answer yet, 1 an accept and 2 a decline.
        uint8_t answer;
        std::string line;
    };
    // A cancelled match is explained by the answer and the time left on the offer. With 400 ms or
    // less left it counts as expired, with 401 ms as the opponent declining; the client's own
    // decline wins even with 5000 ms left. A deferral that gives no reason adds no line.
    const Case cases[] = {
        {"You joined the arena queue.", true, -1, 0, "Joined the ZAZ Arena queue. Searching for an opponent..."},
        {"The ready check will wait.", true, -1, 0, "Queued. The ready check waits until your combat ends."},
        {"You left the arena queue.", false, -1, 0, "You left the arena queue."},
        {"Match deferred. Both players busy.", true, -1, 0, "Match deferred: a player is busy. You remain queued."},
        {"Match deferred.", true, -1, 0, ""},
        {"Match cancelled.", false, 5000, 2, "You declined the match."},
        {"Match cancelled.", false, -1, 0, "Ready check ended."},
        {"Match cancelled.", false, 400, 1, "Ready check expired: your opponent did not respond."},
        {"Match cancelled.", false, 400, 0, "Ready check expired."},
        {"Match cancelled.", true, 401, 0, "Your opponent declined. You remain queued."},
        {"Match cancelled.", false, 401, 0, "Your opponent declined or left."},
        {"Arena transfer cancelled.", false, -1, 0, "Arena transfer cancelled. You may queue again."},
        {"Welcome.", false, -1, 0, "Welcome."},
        {"", false, -1, 0, ""},
    };
    ArenaClient& arena = startArena();
    uint64_t id = 1;
    for(const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.line);
        arena.statusHistory.clear();
        arena.queued = true;
        if(c.offerIn >= 0) {
            // The id rises from row to row because the client ignores an id it has already
            // cleared. The answer is set directly, as sending it while offline would close the
            // offer before the status arrives.
            offer(++id, c.offerIn);
            arena.offerAnswer = c.answer;
        }
        queue(c.queued, c.text);
        // A queue status closes the open offer whatever its text says, and the rows without an
        // offer stay at 0.
        EXPECT_EQ(arena.offerId, 0u);
        EXPECT_EQ(lines(), c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line});
        EXPECT_FALSE(arena.failedUntilLogout);
    }
}

TEST_F(ArenaFlowTest, TheFirstNotQueuedStatusAfterHelloAddsNoLine)
{
    ArenaClient& arena = startArena();
    // While this flag is set, a status of not queued is just the answer to the client's own
    // greeting. The same text does give a line in the table above, where the flag is clear.
    arena.awaitingQueueStatus = true;
    queue(false, "You left the arena queue.");
    EXPECT_FALSE(arena.awaitingQueueStatus);
    EXPECT_TRUE(lines().empty());
    queue(true, "You joined the arena queue.");
    EXPECT_TRUE(arena.queued);
}

TEST_F(ArenaFlowTest, OffersMoveOnlyEarlierAndClearedIdsStayIgnored)
{
    ArenaClient& arena = startArena();
    offer(3, 10000);
    EXPECT_EQ(arena.offerDeadlineMs, 10000u);
    offer(3, 20000);
    // A deadline may move to an earlier time but not to a later one: 20000 is ignored and 10000
    // stays, then 4000 is taken.
    EXPECT_EQ(arena.offerDeadlineMs, 10000u);
    offer(3, 4000, true);
    EXPECT_EQ(arena.offerDeadlineMs, 4000u);
    EXPECT_TRUE(arena.offerConfirmed);
    EXPECT_EQ(lines(), std::vector<std::string>{"Acceptance confirmed. Waiting for your opponent..."});
    offer(3, 4000, false);
    // Confirmation sticks: a repeat of the same offer without the flag does not take it back.
    EXPECT_TRUE(arena.offerConfirmed);
    offer(2, 4000);
    EXPECT_EQ(arena.offerId, 3u);
    // The status closes offer 3 and keeps its id as the highest one seen. Offer 3 is then ignored
    // when it comes again, while offer 4 opens, even with no time left.
    queue(true, "");
    EXPECT_EQ(arena.highestOfferId, 3u);
    offer(3, 4000);
    EXPECT_EQ(arena.offerId, 0u);
    offer(4, 0);
    EXPECT_EQ(arena.offerId, 4u);
    EXPECT_EQ(arena.offerDeadlineMs, 0u);
}

TEST_F(ArenaFlowTest, AnAcceptGoesOutBeforeTheDeadlineAndThePollClearsTheOfferAtIt)
{
    ArenaClient& arena = startArena();
    offer(7, 1000);
    // One millisecond before the deadline of 1000, so the accept is attempted.
    m_clock->setMillis(999);
    arena.sendReadyResponse(true);
    // The game is offline: the response counts as not sent and the offer closes.
    EXPECT_EQ(arena.offerId, 0u);
    EXPECT_EQ(arena.highestOfferId, 7u);

    offer(8, 1000);
    // The clock stood at 999 when offer 8 arrived, so its deadline is 1999 and this is exactly
    // that moment. The accept is too late and records no answer; closing the offer is left to
    // poll, which does so without adding a line.
    m_clock->setMillis(999 + 1000);
    arena.sendReadyResponse(true);
    EXPECT_EQ(arena.offerId, 8u);
    EXPECT_EQ(arena.offerAnswer, 0u);
    arena.poll();
    EXPECT_EQ(arena.offerId, 0u);
    EXPECT_TRUE(lines().empty());
}

TEST_F(ArenaFlowTest, StatusCodeNineClearsOnlyAnAnsweredUnconfirmedOffer)
{
    ArenaClient& arena = startArena();
    offer(2, 5000);
    // Code 9 leaves an unanswered offer open, and code 8 leaves an answered one open. Just the
    // pair of an answer and code 9 closes it.
    frame(18, arenatwin::statusBody(9));
    EXPECT_EQ(arena.offerId, 2u);
    arena.offerAnswer = 1;
    frame(18, arenatwin::statusBody(8));
    EXPECT_EQ(arena.offerId, 2u);
    frame(18, arenatwin::statusBody(9));
    EXPECT_EQ(arena.offerId, 0u);
}

TEST_F(ArenaFlowTest, StatusLinesMergeWithin1200MsAndKeepThree)
{
    ArenaClient& arena = startArena();
    arena.recordStatus("a", 0, 1000);
    m_clock->setMillis(1199);
    // Merging extends the line to 1199 + 1000 = 2199 but keeps its first display time of 0. The
    // window runs from that first time, which is why the same text at 1200 becomes a second line
    // although the merge was 1 ms ago.
    arena.recordStatus("a", 0, 1000);
    ASSERT_EQ(arena.statusHistory.size(), 1u);
    EXPECT_EQ(arena.statusHistory[0].untilMs, 2199u);
    m_clock->setMillis(1200);
    arena.recordStatus("a", 0, 1000);
    EXPECT_EQ(arena.statusHistory.size(), 2u);
    arena.recordStatusWithIcon("b", 1, "icon-hp.png", 1000);
    arena.recordStatus("c", 0, 1000);
    // Four lines were recorded and three are kept. The oldest went, as the shownAtMs of 1200 on
    // the remaining "a" shows.
    EXPECT_EQ(lines(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(arena.statusHistory[1].icon, "icon-hp.png");
    EXPECT_EQ(arena.statusHistory[0].shownAtMs, 1200u);
}

TEST_F(ArenaFlowTest, MapSelectionRules)
{
    const ArenaMap& crucible = arenaMaps()[0];
    std::string offByOne = crucible.digest;
    // Swaps a single character for another one that is valid in a digest, so the length and
    // alphabet still fit and just the comparison can fail.
    offByOne[10] = offByOne[10] == 'a' ? 'b' : 'a';
    struct Case
    {
        std::string name;
        std::function<void()> steps;
        bool rejected;
    };
    const Case cases[] = {
        {"a known pair", [&] { frame(44, arenatwin::mapBody(9, crucible.identifier, crucible.digest)); }, false},
        {"a digest one character off", [&] { frame(44, arenatwin::mapBody(9, crucible.identifier, offByOne)); }, true},
        {"the pending id again",
         [&] {
             frame(44, arenatwin::mapBody(9, crucible.identifier, crucible.digest));
             // The frame names another map for the same match id and is still accepted, with 9
             // staying the pending match. What gets rejected while a map is pending is a different
             // match id, as in the next row.
             frame(44, arenatwin::mapBody(9, arenaMaps()[1].identifier, arenaMaps()[1].digest));
         },
         false},
        {"another id while one is pending",
         [&] {
             frame(44, arenatwin::mapBody(9, crucible.identifier, crucible.digest));
             frame(44, arenatwin::mapBody(10, crucible.identifier, crucible.digest));
         },
         true},
        {"during a match",
         [&] {
             g_arena->inMatch = true;
             frame(44, arenatwin::mapBody(9, crucible.identifier, crucible.digest));
         },
         true},
        {"phase 1 of another match",
         [&] {
             frame(44, arenatwin::mapBody(9, crucible.identifier, crucible.digest));
             arenatwin::Phase phase;
             // Map 44 announced match 9, so a countdown for match 10 has no map that belongs to
             // it. Here the phase frame is the one rejected, hence type 42 in the log.
             phase.match = 10;
             phase.phase = 1;
             phase.countdownEnd = 4000;
             frame(42, arenatwin::phaseBody(phase));
         },
         true},
    };
    for(const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::StdoutCapture log;
        startArena();
        c.steps();
        EXPECT_EQ(g_arena->failedUntilLogout, c.rejected);
        if(c.rejected)
            EXPECT_TRUE(log.count("ZAZ Arena: rejected arena frame type=44; credential values omitted.") +
                            log.count("ZAZ Arena: rejected arena frame type=42; credential values omitted.") ==
                        1u);
        else
            EXPECT_EQ(g_arena->pendingMapMatchId, 9u);
        ArenaClient::shutdown();
    }
    startArena();
    frame(44, arenatwin::mapBody(9, arenaMaps()[2].identifier, arenaMaps()[2].digest));
    EXPECT_EQ(g_arena->mapTitle, "SUNSCAR COLOSSEUM");
}

TEST_F(ArenaFlowTest, MatchStateAnnouncements)
{
    ArenaClient& arena = startArena();
    runMatch();
    ASSERT_EQ(arena.acceptedSnapshots, 1u);
    arenatwin::Fighter me{1, 7, 1, 1, 0, 2, 100, 1, 0, 0, 3, {}};
    arenatwin::Fighter them{2, 8, 1, 1, 0, 2, 100, 1, 0, 0, 3, {}};
    // Passive 5 at level 2 is announced from the first state on, whereas the hit points in that
    // state give no line: there is no earlier value to compare them with.
    me.passives = {{5, 2}};
    state({me, them});
    EXPECT_EQ(lines(), std::vector<std::string>{"RICOCHET x2"});
    arena.statusHistory.clear();
    // Hit points rise from 2 to 3 for both players, which gives the +1 lines. The unchanged
    // passive is not announced a second time.
    me.hp = 3;
    them.hp = 3;
    m_clock->setMillis(2000);
    state({me, them});
    EXPECT_EQ(lines(), (std::vector<std::string>{"+1 HP  (3 HP)", "Opponent: +1 HP  (3 HP)"}));
    arena.statusHistory.clear();
    me.passives = {{5, 3}};
    // The boost begins here and the passive goes from level 2 to 3; the boost line comes before
    // the passive line.
    me.effects = 2;
    me.boostMs = 10000;
    state({me, them});
    EXPECT_EQ(lines(), (std::vector<std::string>{"Speed Boost! 1.5x movement speed for 20 s.", "RICOCHET x3"}));
    arena.statusHistory.clear();
    // A small rise in the remaining boost time is not taken for a new pickup: 10000 to 11000 is a
    // step of 1000 and stays silent, while 11000 to 12001 is a step of 1001 and counts as a
    // refresh.
    me.boostMs = 11000;
    state({me, them});
    EXPECT_TRUE(lines().empty());
    me.boostMs = 12001;
    state({me, them});
    EXPECT_EQ(lines(), std::vector<std::string>{"Speed Boost refreshed to 20 s."});
    EXPECT_FALSE(arena.failedUntilLogout);

    // A state of an older snapshot is rejected.
    test::StdoutCapture log;
    // The new snapshot becomes the current one, so the state sent for m_seq - 1 now refers to the
    // one before it.
    ++m_seq;
    frame(17,
          arenatwin::snapshotBody(m_seq, 1000 + m_seq, {arenatwin::Player{1, 7, 1, 1}, arenatwin::Player{2, 8, 1, 1}}));
    frame(22, arenatwin::matchStateBody(m_seq - 1, 1000, {me, them}, {}));
    EXPECT_TRUE(arena.failedUntilLogout);
    EXPECT_EQ(log.count("ZAZ Arena: rejected arena frame type=22; credential values omitted."), 1u);
}

TEST_F(ArenaFlowTest, FramesOutsideTheRulesEndTheArena)
{
    struct Case
    {
        std::string name;
        Bytes payload;
        int type;
    };
    Bytes trailing = arenatwin::frame(16, arenatwin::streamResetBody(1, 7));
    // The frame itself is valid. The extra byte shows that the decoder insists on using up the
    // whole payload.
    trailing.push_back(0);
    const Case cases[] = {
        {"a reset for the opponent", arenatwin::frame(16, arenatwin::streamResetBody(2, 7)), 16},
        {"a byte after the frame", trailing, 16},
        {"type 45", arenatwin::frame(45, {}), 45},
        {"a shield block of another match", arenatwin::frame(43, arenatwin::shieldBody(6, 0, 1, 1)), 43},
    };
    for(const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::StdoutCapture log;
        startArena();
        // With slot 1 and match 5 set, the reset for slot 2 and the shield block of match 6 both
        // contradict the running match.
        g_arena->inMatch = true;
        g_arena->localSlot = 1;
        g_arena->matchId = 5;
        g_arena->onEnvelope(c.payload);
        EXPECT_TRUE(g_arena->failedUntilLogout);
        EXPECT_EQ(log.count("ZAZ Arena: rejected arena frame type=" + std::to_string(c.type) +
                            "; credential values omitted."),
                  1u);
        // Nothing more is looked at until the offline transition.
        g_arena->onEnvelope(c.payload);
        EXPECT_EQ(log.count("rejected arena frame"), 1u);
        ArenaClient::shutdown();
    }
}

TEST_F(ArenaFlowTest, SnapshotsBeforeAStreamAreIgnoredAndHitsAreRecordedWhileDead)
{
    ArenaClient& arena = startArena();
    arena.inMatch = true;
    arena.localSlot = 1;
    arena.matchId = 5;
    // Ignoring it is not a failure, and it does not use up sequence number 1: the same number is
    // accepted once the reset has opened the stream.
    frame(17, arenatwin::snapshotBody(1, 1000, {arenatwin::Player{1, 7, 1, 1}}));
    EXPECT_EQ(arena.acceptedSnapshots, 0u);
    frame(16, arenatwin::streamResetBody(1, 7));
    frame(17, arenatwin::snapshotBody(1, 1000, {arenatwin::Player{1, 7, 1, 0}}));
    EXPECT_EQ(arena.acceptedSnapshots, 1u);
    m_clock->setMillis(1500);
    arenatwin::Shot shot;
    shot.event = 1;
    shot.target = 2;
    // The local player is dead, so the shot leaves no track to draw. Its hit time is still kept,
    // indexed by the target's slot and taken from the local clock, since the result text depends
    // on it.
    frame(20, arenatwin::sampleBody(shot));
    EXPECT_EQ(arena.lastHitAtMs[2], 1500u);
    EXPECT_TRUE(arena.tracks.tracks().empty());
    EXPECT_FALSE(arena.failedUntilLogout);
}

TEST_F(ArenaFlowTest, ResultReasons)
{
    struct Case
    {
        uint8_t result;
        uint64_t sinceHit;
        bool shield;
        std::string reason;
    };
    // For a win, a hit counts as the cause when it is less than 1200 ms old: 1199 credits the shot
    // and 1200 means the opponent left. Results 3 and 4 have fixed texts, even though a hit was
    // recorded just before.
    const Case cases[] = {
        {1, 1199, false, "Your ZAZ found its mark."},
        {1, 1200, false, "Your opponent forfeited or left the match."},
        {1, 100, true, "Their shield blocked one hit, then your next ZAZ landed."},
        {2, 0, true, "Your shield blocked one hit, then the next ZAZ landed."},
        {2, 0, false, "Your opponent struck first."},
        {3, 0, false, "You forfeited the match."},
        {4, 0, false, "The match ended without a result."},
    };
    for(const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        m_clock->setMillis(0);
        ArenaClient& arena = startArena();
        runMatch();
        // Far enough from 0 that an unset hit time of 0 lies well outside the 1200 ms window and
        // cannot pass for a recent hit.
        m_clock->setMillis(10000);
        arenatwin::Shot shot;
        shot.event = 1;
        // The shot and the shield block are aimed at the loser: slot 1 when the result is 2,
        // otherwise slot 2.
        shot.target = c.result == 2 ? 1 : 2;
        frame(20, arenatwin::sampleBody(shot));
        if(c.shield)
            frame(43, arenatwin::shieldBody(5, 0, c.result == 2 ? 1 : 2, 1));
        m_clock->setMillis(10000 + c.sinceHit);
        arenatwin::Phase end;
        end.match = 5;
        end.phase = 3;
        end.result = c.result;
        frame(42, arenatwin::phaseBody(end));
        EXPECT_FALSE(arena.failedUntilLogout);
        EXPECT_EQ(arena.resultCode, c.result);
        EXPECT_EQ(arena.resultReason, c.reason);
        EXPECT_FALSE(arena.inMatch);
        EXPECT_EQ(arena.matchId, 0u);
        ArenaClient::shutdown();
    }
}

TEST_F(ArenaFlowTest, TheFloorBuildLaysTheWholeMap)
{
    // The map places ids well above 101, such as 4560 on its first tile, so the item file must
    // reach that far.
    writeItems(4600);
    ArenaClient& arena = startArena();
    arena.selectedMap = &arenaMaps()[0];
    arena.buildArenaFloor();
    EXPECT_EQ(arena.floorRecordsPlaced, 2535u);
    EXPECT_EQ(arena.floorGroundsPlaced, 2021u);
    // Both ids are found by searching the loaded item types for a ground and a wall, which here
    // are the two that writeItems describes.
    EXPECT_EQ(arena.floorItemId, 100);
    EXPECT_EQ(arena.wallItemId, 101);
    EXPECT_TRUE(g_game.getFeature(ArenaClient::kArenaFloorFeature));
    EXPECT_EQ(g_map.getAwareRange(), (AwareRange{100, 100, 100, 100}));
    const TilePtr& first = g_map.getTile(Position(1597, 1597, 7));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->getThing(0)->getId(), 4560u);
}

TEST_F(ArenaFlowTest, FloorBuildFailures)
{
    // The first pair leaves no ground item at all. The second has the ground but no item with the
    // wall's flags.
    for(auto [count, wall] : {std::pair<uint16_t, bool>{99, true}, {4600, false}}) {
        writeItems(count, wall);
        ArenaClient& arena = startArena();
        arena.selectedMap = &arenaMaps()[0];
        // Caught by hand rather than with EXPECT_THROW so that the message can be compared too.
        try {
            arena.buildArenaFloor();
            ADD_FAILURE() << "built over " << count << " item types";
        } catch(const ArenaNet::NetworkError& e) {
            EXPECT_STREQ(e.what(), "ZAZ Arena client failure");
        }
        ArenaClient::shutdown();
        g_things.terminate();
    }

    // A record of item 0 fails at itself; the tiles before it stay.
    writeItems(4600);
    const uint8_t records[] = {10, 0, 20, 0, 7, 0, 0, 0, 100, 0, 1, 0, 11, 0, 20, 0, 7, 0, 0, 0, 0, 0, 1, 0};
    ArenaMap map{"m", "M", "", records, 2, 2};
    ArenaClient& arena = startArena();
    arena.selectedMap = &map;
    // A bad record raises a ProtocolError, unlike the missing item types above. The count of
    // placed records stops at 1, the last one that succeeded.
    EXPECT_THROW(arena.buildArenaFloor(), ArenaNet::ProtocolError);
    EXPECT_EQ(arena.floorRecordsPlaced, 1u);
    EXPECT_TRUE(g_map.getTile(Position(10, 20, 7)));
}

TEST_F(ArenaFlowTest, AssetCheck)
{
    struct Case
    {
        std::string name;
        // Called for the sprites of each look with the look, the sprite's index and its box.
        // Editing the box changes what is drawn there, so a row can spoil a single sprite and
        // leave the others intact.
        std::function<void(const arenaart::Look&, int, arenaart::Box&)> change;
        bool ok;
    };
    const Case cases[] = {
        {"the arena's own looks", nullptr, true},
        {"one extra opaque pixel",
         [](const arenaart::Look& look, int index, arenaart::Box& box) {
             if(look.id == 130 && index == 6)
                 box.w += 1;
         },
         false},
        {"an addon outside the silhouette",
         [](const arenaart::Look& look, int index, arenaart::Box& box) {
             if(look.id == 128 && index == 1)
                 box.x -= 3;
         },
         false},
        {"a drawn frame for the empty missile pattern",
         [](const arenaart::Look& look, int index, arenaart::Box& box) {
             if(look.category == arenaart::kMissile && index == 8)
                 box = {1, 1, 2, 2};
         },
         false},
    };
    for(const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeLooks(c.change);
        test::StdoutCapture log;
        ArenaClient& arena = startArena();
        // The check runs in poll rather than at start, so the sprites must be loaded before the
        // first poll.
        arena.poll();
        EXPECT_TRUE(arena.assetsChecked);
        EXPECT_EQ(arena.assetsOk, c.ok);
        EXPECT_EQ(log.count("ZAZ Arena: the game assets lack the arena outfits; the arena is unavailable in this "
                            "client."),
                  c.ok ? 0u : 1u);
        ArenaClient::shutdown();
        g_things.terminate();
        g_sprites.unload();
    }
}

TEST_F(ArenaFlowTest, MatchPhaseOneLaysTheSelectedMapAndTakesThePlayersOff)
{
    writeItems(4600);
    registerThingLuaFunctions();
    registerCreatureLuaFunctions();
    ArenaClient& arena = startArena();
    // Starts from the default range, which is the value the restore must bring back after the
    // match. The centre is placed next to the creatures' tiles so that they are within view.
    g_map.resetAwareRange();
    g_map.setCentralPosition(Position(1150, 1000, 7));
    for(uint32_t id : {100u, 200u}) {
        const CreaturePtr creature(new Creature);
        creature->setId(id);
        g_map.addCreature(creature);
        // Id 100 lands on x 1151 and id 200 on x 1152, two separate tiles.
        g_map.addThing(creature, Position(1150 + id / 100, 1000, 7), -1);
    }
    g_app.setDisplaySync(false);
    // The map has to be announced first: phase 1 builds the floor of the map pending for this
    // match id.
    frame(44, arenatwin::mapBody(9, arenaMaps()[0].identifier, arenaMaps()[0].digest));
    arenatwin::Phase start;
    start.match = 9;
    start.phase = 1;
    start.now = 1000;
    start.countdownEnd = 4000;
    frame(42, arenatwin::phaseBody(start));
    ASSERT_FALSE(arena.failedUntilLogout);
    EXPECT_TRUE(arena.inMatch);
    EXPECT_EQ(arena.phase, 1);
    // The countdown is converted from server to local time: 4000 - 1000 leaves 3000 ms, counted
    // from a local clock of 0.
    EXPECT_EQ(arena.phaseUntilMs, 3000u);
    EXPECT_EQ(arena.floorRecordsPlaced, 2535u);
    EXPECT_EQ(arena.floorGroundsPlaced, 2021u);
    EXPECT_TRUE(g_game.getFeature(ArenaClient::kArenaFloorFeature));
    EXPECT_EQ(g_map.getAwareRange(), (AwareRange{100, 100, 100, 100}));
    EXPECT_EQ(arena.savedThings.size(), 2u);
    const CreaturePtr first = g_map.getCreatureById(100);
    const auto onItsTile = [&] {
        // The tile may be gone altogether while the arena floor is laid, so its existence is
        // tested before the stack position is asked for.
        const TilePtr& tile = g_map.getTile(Position(1151, 1000, 7));
        return tile && tile->getThingStackPos(first) >= 0;
    };
    EXPECT_FALSE(onItsTile());
    EXPECT_TRUE(arena.displaySyncForced);
    EXPECT_TRUE(g_app.isDisplaySync());
    EXPECT_EQ(lines(), std::vector<std::string>{"OBSIDIAN CRUCIBLE"});
    EXPECT_EQ(test::evalLua("calls[#calls]"), "setArena true");

    // A forfeit ends it: the world and the presentation come back.
    arenatwin::Phase end;
    end.match = 9;
    end.phase = 3;
    end.result = 3;
    frame(42, arenatwin::phaseBody(end));
    EXPECT_FALSE(arena.inMatch);
    EXPECT_EQ(arena.resultReason, "You forfeited the match.");
    EXPECT_TRUE(onItsTile());
    EXPECT_FALSE(g_game.getFeature(ArenaClient::kArenaFloorFeature));
    EXPECT_EQ(g_map.getAwareRange(), Map::kDefaultAwareRange);
    EXPECT_FALSE(g_app.isDisplaySync());
    EXPECT_EQ(test::evalLua("calls[#calls]"), "restorePresentation");
}

TEST_F(ArenaFlowTest, MovesFollowThePhaseAndFacingTheKeysWhileDead)
{
    ArenaClient& arena = startArena();
    runMatch();
    arena.phase = 1;
    // The countdown reports no movement every 80 ms.
    arena.poll();
    // The sequence number counts reports as they are made; it goes up here although the game is
    // offline and the send reports false.
    EXPECT_EQ(arena.inputSequence, 1u);
    EXPECT_EQ(arena.nextMoveAtMs, 80u);
    m_clock->setMillis(79);
    arena.poll();
    EXPECT_EQ(arena.inputSequence, 1u);
    m_clock->setMillis(80);
    arena.poll();
    EXPECT_EQ(arena.inputSequence, 2u);

    // In the fight a change of keys goes out at once.
    arena.phase = 2;
    // Keys 87 and 68 are W and D. The next report was due at 160, but the changed keys bring it
    // forward to 100, and the 80 ms interval then starts over, giving 180.
    m_window.setKey(87, true);
    m_window.setKey(68, true);
    m_clock->setMillis(100);
    arena.poll();
    EXPECT_EQ(arena.heldDirections, 3);
    EXPECT_EQ(arena.inputSequence, 3u);
    EXPECT_EQ(arena.nextMoveAtMs, 180u);

    // Dead: Facing at most every 100 ms, never Move.
    ++m_seq;
    frame(17, arenatwin::snapshotBody(m_seq, 1000 + m_seq, {arenatwin::Player{1, 7, 1, 0}}));
    struct Keys
    {
        std::vector<int> down;
        uint64_t at;
        uint64_t sequence;
    };
    // Unchanged keys are repeated after 100 ms: not at 250, which is 50 ms after the report at
    // 200, but at 360, which is 100 ms after the one at 260. Changed keys do not wait, so 260
    // reports although 200 was just 60 ms before.
    const Keys steps[] = {{{87, 68}, 200, 4}, {{87, 68}, 250, 4}, {{83, 65}, 260, 5}, {{83, 65}, 360, 6}};
    for(const Keys& step : steps) {
        // Lets go of all four keys first, so that a key held in the previous step does not mix
        // with the new pair.
        for(int key : {87, 68, 83, 65})
            m_window.setKey(key, false);
        for(int key : step.down)
            m_window.setKey(key, true);
        m_clock->setMillis(step.at);
        arena.poll();
        EXPECT_EQ(arena.inputSequence, step.sequence) << step.at;
        EXPECT_EQ(arena.pendingFacing, -1);
    }
}

TEST_F(ArenaFlowTest, FacingIndexes)
{
    struct Case
    {
        std::vector<int> keys;
        bool sent;
    };
    // W+S holds nothing vertically, and with A+D too nothing at all.
    const Case cases[] = {
        {{87, 68}, true}, {{83, 65}, true}, {{87, 83}, false}, {{87, 83, 65, 68}, false}, {{87, 83, 65}, true}};
    for(const Case& c : cases) {
        ArenaClient& arena = startArena();
        runMatch();
        ++m_seq;
        // The dead player makes poll report a facing instead of a move, so inputSequence shows
        // directly whether the keys gave a direction.
        frame(17, arenatwin::snapshotBody(m_seq, 1000 + m_seq, {arenatwin::Player{1, 7, 1, 0}}));
        for(int key : c.keys)
            m_window.setKey(key, true);
        arena.poll();
        EXPECT_EQ(arena.inputSequence, c.sent ? 1u : 0u);
        // The window outlives the client, so keys left down would carry over into the next row.
        for(int key : c.keys)
            m_window.setKey(key, false);
        ArenaClient::shutdown();
    }
}

TEST_F(ArenaFlowTest, EscapeOpensTheForfeitDialogThatConsumesEverything)
{
    ArenaClient& arena = startArena();
    runMatch();
    InputEvent escape;
    escape.type = Fw::KeyPress;
    escape.keyCode = Fw::KeyEscape;
    EXPECT_TRUE(arena.onInputEvent(escape));
    EXPECT_TRUE(arena.forfeitDialogOpen);
    EXPECT_TRUE(arena.onInputEvent(escape));
    InputEvent cancel;
    cancel.type = Fw::MousePress;
    cancel.mouseButton = Fw::MouseLeftButton;
    cancel.mousePos = arenaDialogButtonRect(1).center();
    EXPECT_TRUE(arena.onInputEvent(cancel));
    EXPECT_FALSE(arena.forfeitDialogOpen);
    // The press has already closed the dialog, but its release must not reach the game either.
    // consumedButtons remembers which button was taken until that release arrives.
    InputEvent release = cancel;
    release.type = Fw::MouseRelease;
    EXPECT_TRUE(arena.onInputEvent(release));
    EXPECT_EQ(arena.consumedButtons, 0);

    // Outside a match a right click on the ready check is consumed with its release.
    ArenaClient::shutdown();
    ArenaClient& idle = startArena();
    offer(3, 5000);
    InputEvent right;
    right.type = Fw::MousePress;
    right.mouseButton = Fw::MouseRightButton;
    right.mousePos = arenaDialogRect().center();
    EXPECT_TRUE(idle.onInputEvent(right));
    // One bit per button, so several buttons held at once can be tracked independently.
    EXPECT_EQ(idle.consumedButtons, 1 << Fw::MouseRightButton) << "the right press only remembers its button";
    right.type = Fw::MouseRelease;
    right.mousePos = Point(0, 0);
    EXPECT_TRUE(idle.onInputEvent(right)) << "released outside the dialog, it is still the dialog's";
    EXPECT_EQ(idle.consumedButtons, 0);
    // A second release has no press belonging to it, as the bit is already cleared, and is passed
    // on.
    EXPECT_FALSE(idle.onInputEvent(right));
}

TEST_F(ArenaFlowTest, AWholeMatchFromTheServerAndOneViolationPerRule)
{
    writeItems(4600);
    // Violation 0 is the match played by the rules and has to be accepted in full; 1 to 4 each
    // produce a payload list that must be rejected once.
    for(int violation = 0; violation <= 4; ++violation) {
        SCOPED_TRACE(violation);
        test::StdoutCapture log;
        ArenaClient& arena = startArena();
        m_clock->advance(1000);
        const std::vector<std::vector<uint8_t>> payloads = fgs::arena::matchPayloads(violation);
        for(size_t i = 0; i < payloads.size(); ++i) {
            arena.onEnvelope(payloads[i]);
            // Checked after every payload in the valid run, so a failure names the payload that
            // caused it. With a violation the rest is still handed over, which also shows that
            // nothing further is logged.
            if(violation == 0) {
                ASSERT_FALSE(arena.failedUntilLogout) << "payload " << i << "\n" << log.text();
            }
        }
        EXPECT_EQ(arena.failedUntilLogout, violation != 0);
        EXPECT_EQ(log.count("rejected arena frame"), violation != 0 ? 1u : 0u);
        // Holds for both outcomes: the valid run leaves the match through its result, the others
        // through the failure.
        EXPECT_FALSE(arena.inMatch);
        if(violation == 0) {
            EXPECT_EQ(arena.resultCode, 1);
            EXPECT_EQ(arena.resultReason, "Their shield blocked one hit, then your next ZAZ landed.");
            EXPECT_EQ(arena.acceptedSnapshots, 2u);
        }
        ArenaClient::shutdown();
    }
}
