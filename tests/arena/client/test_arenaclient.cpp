/*
 * Checks the life cycle of the arena client, its reaction to focus changes and the contents of its
 * ability bar. ClientFrameMode::start builds the overlay, the bar and the map view and publishes
 * the client as g_arena; shutdown, or a failed start, has to take all of them away again. The
 * later tests begin with startArena, set the client's fields directly and call one method at a
 * time, so no match or server is needed. Widgets are looked up in the tree by id, which ties the
 * tests to the ids in the bar's layout file.
 */
#include "arenadrawtest.h"

#include <client/map/map.h>
#include <framework/core/framehooks.h>
#include <tests/support/stdoutcapture.h>

namespace {

class ArenaClientTest : public ArenaDrawTest
{
protected:
    static UIWidgetPtr overlayInTree() { return g_ui.getRootWidget()->getChildById("arenaNativeOverlay"); }
    // Follows a dotted path down from one slot, one getChildById per part. For "button.icon" the
    // first dot is at 6, which gives "button"; then from is 7, no dot is left and the rest,
    // "icon", ends the loop. A part that is not found gives null, which the callers do not check.
    static UIWidgetPtr barChild(int slot, const std::string& path)
    {
        UIWidgetPtr widget = g_arena->abilityBar->getChildById("slot" + std::to_string(slot));
        size_t from = 0;
        while(widget && from <= path.size()) {
            const size_t dot = path.find('.', from);
            widget = widget->getChildById(path.substr(from, dot - from));
            if(dot == std::string::npos)
                break;
            from = dot + 1;
        }
        return widget;
    }
};

} // namespace

TEST_F(ArenaClientTest, StartBuildsTheHiddenOverlayTheBarAndTheNineteenByFifteenView)
{
    test::StdoutCapture log;
    ClientFrameMode::start();
    ASSERT_NE(g_arena, nullptr);
    EXPECT_EQ(ClientFrameMode::instance(), g_arena);
    EXPECT_EQ(log.count("ZAZ Arena client ready; arena mode requires server admission (Arena Master)."), 1u);

    const UIWidgetPtr overlay = overlayInTree();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay, g_arena->overlay);
    EXPECT_EQ(overlay->getRect(), Rect(0, 0, 640, 720));
    EXPECT_FALSE(overlay->isVisible());
    // 608 by 480 is 19 by 15 tiles of 32 pixels, the dimension of the map view below, centred in
    // the 640 wide overlay with 16 pixels on each side.
    EXPECT_EQ(overlay->getChildById("gameMapPanel")->getRect(), Rect(16, 48, 608, 480));
    EXPECT_EQ(overlay->getChildById("gameBottomPanel")->getRect(), Rect(0, 700, 640, 20));
    ASSERT_TRUE(g_arena->abilityBar);
    EXPECT_FALSE(g_arena->abilityBar->isVisible());
    ASSERT_TRUE(g_arena->mapView);
    EXPECT_EQ(g_arena->mapView->getVisibleDimension(), Size(19, 15));
    EXPECT_FALSE(g_arena->mapView->isMultifloor());
    EXPECT_EQ(g_arena->renderStage, "not-started");
    EXPECT_EQ(g_arena->pendingFacing, -1);
    // Outside a match the arena owns no frame and refuses no game action.
    EXPECT_FALSE(g_arena->ownsFrame());
    EXPECT_FALSE(ArenaClient::isInMatch());
    g_arena->inMatch = true;
    EXPECT_TRUE(g_arena->ownsFrame());
    EXPECT_TRUE(ArenaClient::isInMatch());

    // inMatch is still true here, so isInMatch below has to cope with the arena being gone instead
    // of reading its flag.
    ClientFrameMode::shutdown();
    EXPECT_EQ(g_arena, nullptr);
    EXPECT_FALSE(overlayInTree());
    EXPECT_FALSE(ArenaClient::isInMatch());
}

TEST_F(ArenaClientTest, AWrongAbilityBarLeavesNoArenaNoOverlayAndNoView)
{
    // A valid bar has four slots, each with an upgrade widget. The cases break one rule at a time:
    // a slot too many, no upgrade widget, a slot too few.
    struct Case
    {
        int slots;
        bool upgrade;
    };
    for(const Case& c : {Case{5, true}, Case{4, false}, Case{3, true}}) {
        writeAbilityBar(c.slots, c.upgrade);
        // Counted before the start, so that a widget left behind under any id shows up, not just
        // the overlay.
        const size_t children = g_ui.getRootWidget()->getChildCount();
        try {
            ClientFrameMode::start();
            ADD_FAILURE() << "start went through with " << c.slots << " slots";
        } catch(const std::exception& e) {
            EXPECT_STREQ(e.what(), "Invalid development protocol frame");
        }
        EXPECT_EQ(g_arena, nullptr) << c.slots;
        EXPECT_EQ(ClientFrameMode::instance(), nullptr);
        EXPECT_FALSE(overlayInTree()) << c.slots;
        EXPECT_EQ(g_ui.getRootWidget()->getChildCount(), children);
        EXPECT_EQ(g_map.getMapViewCount(), 0u) << c.slots;
    }
    // A missing file or panel style fails the same way.
    write("arena-hud/abilitybar.qzui", "");
    EXPECT_ANY_THROW(ClientFrameMode::start());
    EXPECT_EQ(g_arena, nullptr);
    // Puts a valid bar back, so that the missing style is the only reason for the next failure.
    writeAbilityBar(4, true);
    g_ui.clearStyles();
    {
        test::StdoutCapture log;
        EXPECT_ANY_THROW(ClientFrameMode::start());
        EXPECT_EQ(log.count("failed to create widget from style 'Panel'"), 1u);
    }
    EXPECT_EQ(g_arena, nullptr);
    EXPECT_EQ(g_map.getMapViewCount(), 0u);
}

TEST_F(ArenaClientTest, FocusLossStopsFiringAndARegainWithTheButtonDownKeepsItSuppressed)
{
    ArenaClient& arena = startArena();
    m_clock->advance(1234);
    // Sets every input field to a value that differs from the one expected after the focus loss,
    // so each check proves a real change.
    arena.fireHeld = true;
    arena.consumedButtons = 2;
    arena.heldDirections = arena.lastHeldDirections = 5;
    arena.onFocusChange(false);
    EXPECT_FALSE(arena.fireHeld);
    EXPECT_TRUE(arena.fireSuppressed);
    EXPECT_EQ(arena.consumedButtons, 0);
    EXPECT_EQ(arena.heldDirections, 0);
    EXPECT_EQ(arena.lastHeldDirections, 0);
    // The next move is due at the current time, 1234, so no delay from before the focus loss
    // remains.
    EXPECT_EQ(arena.nextMoveAtMs, 1234u);

    // The release may have happened while the window had no focus, so the regain asks the window
    // for the real button state. A button still down must not start firing by itself.
    m_window.setButton(Fw::MouseLeftButton, true);
    arena.onFocusChange(true);
    EXPECT_TRUE(arena.fireSuppressed);
    m_window.setButton(Fw::MouseLeftButton, false);
    arena.onFocusChange(true);
    EXPECT_FALSE(arena.fireSuppressed);
    EXPECT_FALSE(arena.fireHeld);
}

TEST_F(ArenaClientTest, TheIdleBarShowsTheLoadoutAndALiveOneAtMostFourEffects)
{
    ArenaClient& arena = startArena();
    // The idle loadout depends on the local slot: slot 1 shows Rank 1 and slot 2 shows Rank 5.
    for(uint32_t localSlot : {1u, 2u}) {
        arena.localSlot = localSlot;
        arena.updateAbilityBar(nullptr);
        for(int n = 1; n <= 4; ++n) {
            const UIWidgetPtr icon = barChild(n, "button.icon");
            // Asks for the widget's own flag, because isVisible also depends on its parents and
            // the bar starts hidden.
            EXPECT_TRUE(icon->isExplicitlyVisible());
            EXPECT_EQ(icon->getSize(), Size(48, 48));
            EXPECT_EQ(icon->getMarginTop(), 1);
            EXPECT_TRUE(barChild(n, "button")->isEnabled());
            EXPECT_FALSE(barChild(n, "button.sweep")->isExplicitlyVisible());
            EXPECT_EQ(barChild(n, "button.number")->getText(), std::to_string(n));
            EXPECT_EQ(barChild(n, "button.state")->getText(), "Ready");
            EXPECT_EQ(barChild(n, "button.state")->getColor(), Color(230, 230, 230, 255));
            EXPECT_TRUE(barChild(n, "rank")->isExplicitlyVisible());
            EXPECT_TRUE(barChild(n, "upgrade")->isExplicitlyVisible());
            EXPECT_EQ(barChild(n, "rank")->getText(), localSlot == 1 ? "Rank 1" : "Rank 5");
        }
    }

    // Shield, speed, ricochet, swift and multi shot: the fifth does not fit.
    ArenaNet::MatchPlayer player;
    player.slot = 2;
    player.alive = true;
    player.effects = 3;
    // Each pair is a type and its count. Ricochet is type 5 and yet comes first among the passives
    // below, so the bar follows an order of its own and not that of this list.
    player.passives = {{3, 2}, {5, 1}, {6, 4}};
    arena.updateAbilityBar(&player);
    const std::vector<std::pair<std::string, int>> expected = {
        {"Shield", 24}, {"Speed Boost", 32}, {"Ricochet", 32}, {"Swift ZAZ", 32}};
    for(int n = 1; n <= 4; ++n) {
        EXPECT_EQ(barChild(n, "button.state")->getText(), expected[n - 1].first);
        EXPECT_EQ(barChild(n, "button.icon")->getSize(), Size(expected[n - 1].second, expected[n - 1].second));
        EXPECT_EQ(barChild(n, "button.icon")->getMarginTop(), 9);
        EXPECT_EQ(barChild(n, "button.number")->getText(), "");
        // A live slot only displays an effect, so its button is disabled and its number, rank and
        // upgrade are cleared away.
        EXPECT_FALSE(barChild(n, "button")->isEnabled());
        EXPECT_FALSE(barChild(n, "rank")->isExplicitlyVisible());
        EXPECT_FALSE(barChild(n, "upgrade")->isExplicitlyVisible());
    }
    // A live player with fewer effects hides the icons of the empty slots.
    player.effects = 0;
    player.passives = {{5, 1}};
    arena.updateAbilityBar(&player);
    EXPECT_TRUE(barChild(1, "button.icon")->isExplicitlyVisible());
    // The update before this one filled slot 2, so its icon has to be hidden actively or the old
    // effect would stay on the bar.
    EXPECT_FALSE(barChild(2, "button.icon")->isExplicitlyVisible());
    EXPECT_EQ(barChild(2, "button.state")->getText(), "");
}
