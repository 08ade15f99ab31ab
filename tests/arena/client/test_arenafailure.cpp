/*
 * Makes the arena client fail in different states and checks what it leaves behind: its own flags,
 * the map, the game features, display sync, the logout message and the calls made to the Lua
 * scripts. The fixture's enterMatch sets the client's public state by hand as if a match view were
 * up; the tests then call fail, restorePresentation, onWindowClose or render and compare the
 * globals. The failure state latches in failedUntilLogout, so a second failure in one test needs
 * that flag cleared first. Reading sentNames or scriptCalls also empties it, so a later read shows
 * what came after.
 */
#include "arenaworldtest.h"

#include <algorithm>

#include <client/objects/localplayer.h>
#include <tests/support/stdoutcapture.h>

namespace {

// The short text is expected when the client was merely queued, the long one when a match view was
// up or being built, because just then does the character have a place to return to.
constexpr const char* kShortText = "showError The arena failed and you were logged out safely. Please log in again.";
constexpr const char* kLongText = "showError The arena view failed and you were logged out safely. Your character "
                                  "returns to where the match started. Please log in again.";
const Position kHome(100, 100, 7);
const AwareRange kNormalRange{6, 9, 7, 8};
const AwareRange kArenaRange{30, 30, 30, 30};

class ArenaFailureTest : public ArenaWorldTest
{
protected:
    // The match view as frame handling builds it: the local player and an item taken off the
    // map and saved, the arena's range, feature 72 and display sync on, both actors placed.
    void enterMatch(bool inMatch = true)
    {
        // Order matters here: the normal range and the stack position are saved while the world is
        // still untouched, and the player leaves the tile and the range widens after that. Saving
        // later would record the arena's own values as the ones to restore.
        ArenaClient& arena = *g_arena;
        const CreaturePtr& player = g_game.getLocalPlayer();
        g_map.setAwareRange(kNormalRange);
        g_map.setCentralPosition(kHome);
        g_map.addThing(ItemPtr(Item::create(kItem)), kHome);
        g_map.addThing(player, kHome);
        // The item went onto the tile before the player, and the reference kept in m_item lets the
        // test take it off again at the end of a round.
        m_item = g_map.getTile(kHome)->getThings().front();
        const int playerStack = g_map.getTile(kHome)->getThingStackPos(player);
        arena.savedThings = {{m_item, kHome, 0}, {player, kHome, playerStack}};
        arena.savedAwareRange = g_map.getAwareRange();
        arena.savedArenaFeature = false;
        // The item stays; the player leaves its tile.
        g_map.removeThing(player);
        g_map.setAwareRange(kArenaRange);
        g_game.enableFeature(ArenaClient::kArenaFloorFeature);
        arena.presentationSaved = true;
        arena.displaySyncForced = true;
        g_app.setDisplaySync(true);
        // Exactly one of the two flags is set, so the parameter picks between a running match and
        // one whose view is still being built.
        arena.inMatch = inMatch;
        arena.enteringMatch = !inMatch;
        arena.queued = true;
        arena.statusHistory.push_back({"status", 0, 0, 99999, ""});
        arena.resultAtMs = 5;
        arena.updateActorPoses(
            {sample(1, tileCentre(1000), tileCentre(1000)), sample(2, tileCentre(1003), tileCentre(1000))}, 0);
        g_map.setCentralPosition(Position(1000, 1000, 7));
        // Proves that the actors are on the map, so a later check that they are gone cannot pass
        // just because they were not created.
        ASSERT_TRUE(g_map.getCreatureById(ArenaClient::kCreatureIdBase + 1));
    }

    // The state that a failure leaves whatever the client was doing before. pendingFacing is -1
    // when no facing is waiting, and a resultAtMs of 0 means no result is shown.
    static void expectArenaOff()
    {
        const ArenaClient& arena = *g_arena;
        EXPECT_TRUE(arena.failedUntilLogout);
        EXPECT_FALSE(arena.inMatch);
        EXPECT_FALSE(arena.enteringMatch);
        EXPECT_FALSE(arena.queued);
        EXPECT_TRUE(arena.statusHistory.empty());
        EXPECT_EQ(arena.resultAtMs, 0u);
        EXPECT_EQ(arena.pendingFacing, -1);
        EXPECT_TRUE(arena.actors.empty());
    }

    ThingPtr m_item;
};

} // namespace

TEST_F(ArenaFailureTest, AFailureWhileQueuedLogsOutOnceAndShowsTheShortText)
{
    g_map.setAwareRange(kNormalRange);
    g_arena->queued = true;
    // Clearing an open offer moves its id into highestOfferId, which is why 9 turns up there below
    // while offerId drops to 0.
    g_arena->offerId = 9;
    {
        test::StdoutCapture log;
        g_arena->fail();
        EXPECT_EQ(log.count("ZAZ Arena: client-side arena failure; the arena is off until the next login."), 1u);
    }
    expectArenaOff();
    EXPECT_EQ(g_arena->offerId, 0u);
    EXPECT_EQ(g_arena->highestOfferId, 9u);
    EXPECT_EQ(sentNames(), std::vector<std::string>{"20 logout"});
    EXPECT_EQ(scriptCalls(), kShortText);
    EXPECT_EQ(g_map.getAwareRange(), kNormalRange);

    // Once per online period: a second failure is silent.
    {
        test::StdoutCapture log;
        g_arena->fail();
        // With the latch set, the payload is dropped before it is parsed; otherwise these four
        // bytes would produce a log line about a rejected frame.
        g_arena->onEnvelope({1, 2, 3, 17});
        EXPECT_EQ(log.text(), "");
    }
    EXPECT_TRUE(sentNames().empty());
    EXPECT_EQ(scriptCalls(), "");
    EXPECT_FALSE(g_arena->onInputEvent(InputEvent()));
}

TEST_F(ArenaFailureTest, AFailureInTheMatchPutsTheWorldBackAsBeforeTheMatch)
{
    for(const bool inMatch : {true, false}) {
        SCOPED_TRACE(inMatch ? "in the match" : "while the match view is built");
        // Without this reset the second round's fail would be silent, since the first round has
        // already latched the failure.
        g_arena->failedUntilLogout = false;
        enterMatch(inMatch);
        // Counted after enterMatch took the player off, so the expected itemsOnTile + 1 is the
        // player alone. Putting the saved item back although it still lies there would give
        // itemsOnTile + 2.
        const size_t itemsOnTile = g_map.getTile(kHome)->getThingCount();
        g_arena->fail();
        expectArenaOff();
        EXPECT_FALSE(g_map.getCreatureById(ArenaClient::kCreatureIdBase + 1));
        EXPECT_FALSE(g_map.getCreatureById(ArenaClient::kCreatureIdBase + 2));
        // The player is back where the match started, once; the item was still there.
        const TilePtr& home = g_map.getTile(kHome);
        EXPECT_GE(home->getThingStackPos(g_game.getLocalPlayer()), 0);
        EXPECT_EQ(home->getThingCount(), itemsOnTile + 1);
        EXPECT_EQ(g_map.getCentralPosition(), kHome);
        EXPECT_EQ(g_map.getAwareRange(), kNormalRange);
        EXPECT_FALSE(g_game.getFeature(ArenaClient::kArenaFloorFeature));
        EXPECT_FALSE(g_app.isDisplaySync());
        EXPECT_FALSE(g_arena->displaySyncForced);
        EXPECT_TRUE(g_arena->savedThings.empty());
        EXPECT_FALSE(g_arena->overlay->isExplicitlyVisible());
        EXPECT_EQ(scriptCalls(), std::string("setArena false|restorePresentation|") + kLongText);
        if(inMatch) {
            EXPECT_EQ(sentNames(), std::vector<std::string>{"20 logout"});
        }
        // Empties the tile of what enterMatch put there, so the next round's count and stack
        // position start from the same place.
        g_map.removeThing(g_game.getLocalPlayer());
        g_map.removeThing(m_item);
    }
}

TEST_F(ArenaFailureTest, WithoutTheScriptTableEveryOtherStepStillHappens)
{
    test::runLua("ArenaUi = nil");
    enterMatch();
    // Both lines must follow enterMatch, which sets savedArenaFeature to false. With true saved,
    // the restore has to leave the feature on.
    g_game.enableFeature(ArenaClient::kArenaFloorFeature);
    g_arena->savedArenaFeature = true;
    g_arena->fail();
    expectArenaOff();
    EXPECT_EQ(g_map.getCentralPosition(), kHome);
    // The feature was on before the match, so it stays.
    EXPECT_TRUE(g_game.getFeature(ArenaClient::kArenaFloorFeature));
    EXPECT_FALSE(g_app.isDisplaySync());
    EXPECT_EQ(sentNames(), std::vector<std::string>{"20 logout"});
    EXPECT_EQ(scriptCalls(), "");
}

TEST_F(ArenaFailureTest, RestoringOutsideAMatchLeavesTheWorldAlone)
{
    g_map.setAwareRange(kArenaRange);
    // The saved range differs from the current one on purpose: presentationSaved is still false,
    // so applying it would show up as kNormalRange below.
    g_arena->savedAwareRange = kNormalRange;
    g_game.enableFeature(ArenaClient::kArenaFloorFeature);
    // The overlay, the shield times and the phase belong to the arena itself and are reset even
    // when no world state was saved.
    g_arena->overlay->setVisible(true);
    g_arena->shieldBlockUntilMs = {0, 5, 6};
    g_arena->phase = 2;
    g_arena->restorePresentation();
    EXPECT_EQ(g_map.getAwareRange(), kArenaRange);
    EXPECT_TRUE(g_game.getFeature(ArenaClient::kArenaFloorFeature));
    EXPECT_FALSE(g_arena->overlay->isExplicitlyVisible());
    EXPECT_EQ(g_arena->shieldBlockUntilMs[2], 0u);
    EXPECT_EQ(g_arena->phase, 0);
    EXPECT_EQ(scriptCalls(), "setArena false");
    // The scripts' restore is asked only when the match view forced display sync.
    g_arena->presentationSaved = true;
    g_arena->restorePresentation();
    EXPECT_FALSE(g_arena->presentationSaved);
    EXPECT_EQ(scriptCalls(), "setArena false");
}

TEST_F(ArenaFailureTest, AClosedWindowInAMatchLogsOutOnceAndStillCloses)
{
    // Each of the three onWindowClose calls returns false, meaning the close is not held back:
    // outside a match, in a match, and again after the session has ended. In a match an ordinary
    // game action is refused, yet the forced logout still goes out.
    g_app.setFrameHooks(g_arena);
    EXPECT_FALSE(g_arena->onWindowClose());
    EXPECT_TRUE(sentNames().empty()) << "outside a match the close is untouched";
    g_arena->inMatch = true;
    EXPECT_FALSE(g_game.canPerformGameAction());
    EXPECT_FALSE(g_arena->onWindowClose());
    // The forced logout sent its message and ended the session at once.
    EXPECT_FALSE(g_game.isOnline());
    EXPECT_FALSE(g_game.getProtocolGame());
    EXPECT_FALSE(g_arena->onWindowClose());
    g_arena->inMatch = false;
}

TEST_F(ArenaFailureTest, AFailedDrawReportsItsStageAndSwitchesTheArenaOff)
{
    ArenaClient& arena = *g_arena;
    ASSERT_TRUE(loadAppearances(249));
    arena.inMatch = true;
    // The buffer must be reset for a stream before it takes a snapshot; the snapshot then gives
    // render a player to place once the clock has moved on by 200 ms.
    arena.snapshots.reset(1, 10);
    ArenaNet::Snapshot snapshot;
    snapshot.seq = 1;
    snapshot.serverTimeMs = 1000;
    snapshot.players = {sample(1, tileCentre(1000), tileCentre(1000)).state};
    snapshot.players[0].x = static_cast<uint32_t>(tileCentre(1000));
    snapshot.players[0].y = static_cast<uint32_t>(tileCentre(1000));
    ASSERT_TRUE(arena.snapshots.push(snapshot, 0));
    m_clock->advance(200);
    test::StdoutCapture log;
    arena.render();
    EXPECT_EQ(log.count("Arena native rendering failed at stage=native-actor-poses; credential details omitted."), 1u)
        << log.text();
    EXPECT_TRUE(arena.failedUntilLogout);
    // No restorePresentation appears between the two calls, because this match was set by a bare
    // flag and display sync was not forced. The long text still applies, as inMatch was true.
    EXPECT_EQ(scriptCalls(), std::string("setArena false|") + kLongText);
    // A draw that breaks off midway must still undo its painter transforms, or whatever is drawn
    // next would be shifted.
    EXPECT_EQ(m_painter.transformDepth(), 0);
}
