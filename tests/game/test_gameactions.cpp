/*
 * Tests the player's actions on g_game: walking, attacking, trading, using things and the rules
 * that hold them back. A test calls an action and then compares two records, the messages the
 * server decoded and the script events, both of which are emptied by being read. A manual clock
 * drives step times, walk locks and retries, and scheduled work runs when the test pumps it. The
 * later walk tests build on the same fixture with small maps of ground, elevated and blocking
 * things, to tell apart steps that are predicted, sent or refused.
 */
#include <functional>

#include <client/arena/arenaclient.h>
#include <client/map/map.h>
#include <client/map/tile.h>
#include <client/objects/container.h>
#include <client/objects/item.h>
#include <client/objects/localplayer.h>
#include <framework/core/framehooks.h>
#include <framework/core/graphicalapplication.h>
#include <framework/platform/win32window.h>
#include <tests/game/sessionfixture.h>
#include <tests/support/dispatcherpump.h>
#include <tests/support/manualclock.h>
#include <tools/dat/datgenerator.h>

namespace {

// Runs a piece of Lua as the handler of a window input event.
class LuaKeyHandler : public FrameHooks
{
public:
    explicit LuaKeyHandler(std::string code) : m_code(std::move(code)) {}
    void onFocusChange(bool) override {}
    // Script run from here counts as input handling, which is what the protected game functions
    // ask for. Returning true reports the event as handled.
    bool onInputEvent(const InputEvent&) override
    {
        test::runLua(m_code);
        return true;
    }
    bool onWindowClose() override { return false; }
    bool ownsFrame() override { return false; }
    void poll() override {}
    void render() override {}

private:
    std::string m_code;
};

// Sets what g_window answers about its focus, pressed keys and modifiers, as its message
// handling would.
class WindowState : public PlatformWindow
{
public:
    static void set(bool focused, bool arrowUpPressed, int modifiers)
    {
        // The members are protected, but naming them through the derived class yields pointers to
        // members of PlatformWindow. These can be applied to g_window itself without a cast.
        g_window.*(&WindowState::m_focused) = focused;
        (g_window.*(&WindowState::m_keysState))[Fw::KeyArrowUp] = arrowUpPressed;
        (g_window.*(&WindowState::m_inputEvent)).keyboardModifiers = modifiers;
    }
};

class GameActionsTest : public GameSessionTest
{
protected:
    // The order matters: the features are on before the login, and the clock is advanced before
    // any walk. The last two calls empty the records, so each test starts with no messages or
    // events from the set-up.
    void SetUp() override
    {
        GameSessionTest::SetUp();
        // Sequence numbers and field browsing show on the wire only with their features.
        g_game.enableFeature(Qzc::ActionSequence);
        g_game.enableFeature(Qzc::FieldBrowsing);
        login(false, 962);
        m_clock = std::make_unique<ManualClock>(stdext::millis());
        // The player's walk timer runs from its creation: it may step once a step's time passed.
        m_clock->advance(3000);
        g_game.processGameStart();
        g_game.getLocalPlayer()->setPosition(Position(100, 100, 7));
        g_game.getLocalPlayer()->setSpeed(220);
        sent();
        events();
    }
    void TearDown() override
    {
        // There may be no local player left if a test ended the session. Otherwise its pending
        // walk events are stopped first, while the session still exists.
        if(g_game.getLocalPlayer())
            stopPlayer(*stdext::static_pointer_cast<LocalPlayer>(g_game.getLocalPlayer()));
        g_map.clean();
        // The global is cleared before the object is deleted, so nothing can reach the arena
        // through it during destruction. Deleting null is harmless for the tests that made none.
        delete std::exchange(g_arena, nullptr);
        WindowState::set(false, false, 0);
        // A handler is a local variable of its test and is gone by now, so the application must
        // not keep the pointer.
        g_app.setFrameHooks(nullptr);
        GameSessionTest::TearDown();
        m_clock = nullptr;
    }

    // A prediction never answered keeps the player's step and auto-walk events, and the player
    // with them, beyond the test.
    static void stopPlayer(LocalPlayer& player)
    {
        player.stopWalk();
        player.stopAutoWalk();
    }

    // Ground (appearance 100, in a file of the session's client version 0) under the player's tile and the tiles up to dx east of it.
    void groundEast(int dx)
    {
        datgen::DatFile file;
        file.counts[0] = 100;
        // The session's local player wears outfit 128.
        file.counts[1] = 128;
        file.at(0, 100).u16(ThingAttrGround, 150);
        m_workDir.write("things.dat", datgen::build(file, datgen::Layout{0}));
        ASSERT_TRUE(g_things.loadDat("things.dat"));
        for(int x = 0; x <= dx; ++x)
            g_map.getOrCreateTile(Position(100 + x, 100, 7))->addThing(Item::create(100), 0);
    }

    std::unique_ptr<ManualClock> m_clock;
};

TEST_F(GameActionsTest, ScriptsOutsideInputHandlingAreRefusedAfterTheGameStart)
{
    StdoutCapture log;
    // This Lua runs outside any input event, so the call is cancelled: the script gets false, the
    // log gets one warning with a traceback, and nothing is sent.
    EXPECT_EQ(test::evalLua("g_game.walk(0)"), "false");
    EXPECT_EQ(log.count("caught a lua call to a bot protected game function, the call was cancelled"), 1u);
    EXPECT_EQ(log.count("stack traceback"), 1u);
    EXPECT_TRUE(sent().empty());

    // The result goes into a Lua global because the handler gives nothing back; the test reads it
    // after the event.
    LuaKeyHandler handler("walked = g_game.walk(0)");
    g_app.setFrameHooks(&handler);
    g_app.handleInputEvent(InputEvent());
    EXPECT_EQ(test::evalLua("walked"), "true");
    EXPECT_EQ(sent(), (std::vector<std::string>{"101 walkNorth"}));
    EXPECT_EQ(events(), "onWalk(0,false) onForceWalk(0)");
    // The engine's own calls always pass.
    EXPECT_TRUE(g_game.checkBotProtection());
}

TEST_F(GameActionsTest, AnArenaMatchOrNoHealthRefusesEveryAction)
{
    const std::vector<std::function<void()>> actions = {
        [] { g_game.walk(Qzc::East); },
        [] { g_game.turn(Qzc::East); },
        [] { g_game.stop(); },
        [] { g_game.autoWalk({Qzc::East}); },
        [] { g_game.attack(nullptr); },
        [] { g_game.follow(nullptr); },
        [] { g_game.talk("hi"); },
        [] { g_game.setFightMode(static_cast<Qzc::FightModes>(1)); },
        [] { g_game.cancelAttackAndFollow(); },
        [] { g_game.forceWalk(Qzc::East); },
    };
    // The two passes isolate the two reasons. The first has a match running and full health, the
    // second no match and health 0. The arena object from the first pass is used again, so it is
    // its inMatch flag that counts and not its existence.
    for(int refusal = 0; refusal < 2; ++refusal) {
        if(!g_arena)
            g_arena = new ArenaClient;
        g_arena->inMatch = refusal == 0;
        g_game.getLocalPlayer()->setHealthPercent(refusal == 0 ? 100 : 0);
        EXPECT_FALSE(g_game.canPerformGameAction());
        for(const auto& action : actions)
            action();
        EXPECT_TRUE(sent().empty()) << refusal;
        EXPECT_EQ(events(), "") << refusal;
    }
}

TEST_F(GameActionsTest, ARefusedStepIsRetriedOnlyInAnotherDirection)
{
    ManualClock& clock = *m_clock;
    // No tile is laid here, so the step cannot be predicted: it is sent and the walk is locked for
    // a while.
    EXPECT_TRUE(g_game.walk(Qzc::North));
    EXPECT_EQ(sent(), (std::vector<std::string>{"101 walkNorth"}));
    // The step onto an unknown tile locks the walk: the same direction again is dropped.
    EXPECT_FALSE(g_game.walk(Qzc::North));
    // 300 ms outlasts the lock, yet nothing is sent: a repeat of the direction already requested
    // is dropped, not kept for later.
    advanceAndPump(clock, 300, 10);
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(g_game.walk(Qzc::North));
    sent();
    // Another direction is tried again once the lock is over; a second refusal replaces it.
    EXPECT_FALSE(g_game.walk(Qzc::East));
    // South takes the place of East as the step to retry. When the lock ends a single walkSouth
    // goes out, so refused steps do not queue up.
    EXPECT_FALSE(g_game.walk(Qzc::South));
    advanceAndPump(clock, 300, 10);
    EXPECT_EQ(sent(), (std::vector<std::string>{"103 walkSouth"}));
}

TEST_F(GameActionsTest, AutoWalkSendsAtMost127Directions)
{
    StdoutCapture log;
    g_game.autoWalk(std::vector<Qzc::Direction>(128, Qzc::East));
    EXPECT_EQ(log.count("Auto walk path too great, the maximum number of directions is 127"), 1u);
    EXPECT_TRUE(sent().empty());
    // The limit itself is allowed. A path one longer is not cut short but dropped whole.
    g_game.autoWalk(std::vector<Qzc::Direction>(127, Qzc::East));
    ASSERT_EQ(sent().size(), 1u);
    events();
}

TEST_F(GameActionsTest, WithFeature37AnAutoWalkSendsItsPredictedFirstStepAlone)
{
    groundEast(2);
    for(const bool lead : {false, true}) {
        // A new player, standing still, for each row.
        const LocalPlayerPtr player(new LocalPlayer);
        player->setPosition(Position(100, 100, 7));
        player->setSpeed(220);
        // Replacing the player clears the walk state of the previous row. The clock then moves on
        // so that the new player's first step is allowed at once.
        g_game.setLocalPlayer(player);
        m_clock->advance(3000);
        g_game.setFeature(Qzc::AutoWalkLeadStep, lead);
        g_game.autoWalk({Qzc::East, Qzc::East});
        EXPECT_TRUE(player->isPreWalking()) << lead;
        if(lead) {
            // In an autoWalk line the first number is the count and the rest are directions, East
            // being 1. With the feature the first of two steps goes out as walkEast and one
            // remains, "1 1"; without it both stay in the path, "2 1 1".
            EXPECT_EQ(sent(), (std::vector<std::string>{"102 walkEast", "100 autoWalk 1 1"}));
            EXPECT_EQ(events(), "onForceWalk(1) onAutoWalk({1})");
        } else {
            EXPECT_EQ(sent(), (std::vector<std::string>{"100 autoWalk 2 1 1"}));
            EXPECT_EQ(events(), "onAutoWalk({1,1})");
        }
        stopPlayer(*player);
    }
}

TEST_F(GameActionsTest, TheLocalPlayersWalkingRunsTheSessionsActionsAndChecks)
{
    // Four tiles of ground, x 100 to 103, give the path finder a straight way of three steps.
    groundEast(3);
    const LocalPlayerPtr player = stdext::static_pointer_cast<LocalPlayer>(g_game.getLocalPlayer());
    // A script outside input handling is refused by the session's bot check.
    {
        StdoutCapture log;
        EXPECT_EQ(test::evalLua("g_game.getLocalPlayer():autoWalk({x = 103, y = 100, z = 7})"), "false");
        EXPECT_EQ(log.count("caught a lua call to a bot protected game function, the call was cancelled"), 1u);
        EXPECT_TRUE(sent().empty());
    }
    // The same walk called from C++ is not subject to the script check. Its three steps east
    // appear as a count of 3 and three ones.
    EXPECT_TRUE(player->autoWalk(Position(103, 100, 7)));
    EXPECT_EQ(sent(), (std::vector<std::string>{"100 autoWalk 3 1 1 1"}));
    EXPECT_EQ(events(), "onAutoWalk({1,1,1})");
    // The server refuses the step: the session stops the walk.
    g_game.processWalkCancel(Qzc::East);
    EXPECT_EQ(sent(), (std::vector<std::string>{"105 stop"}));
    // With no action allowed the player does not even try.
    g_game.getLocalPlayer()->setHealthPercent(0);
    EXPECT_FALSE(player->autoWalk(Position(103, 100, 7)));
    EXPECT_TRUE(sent().empty());
    events();
}

TEST_F(GameActionsTest, ScriptsReadTheSessionAndItsLocalPlayerThroughGGame)
{
    // Puts something in slot 3, so that the script below can tell a filled slot from one that
    // answers nil.
    g_game.processInventoryChange(3, Item::create(0));
    EXPECT_EQ(test::evalLua("g_game.getCharacterName() .. ' ' .. g_game.getWorldName() .. ' ' .. "
                            "tostring(g_game.isOnline()) .. ' ' .. tostring(g_game.isLogging()) .. ' ' .. "
                            "g_game.getServerBeat()"),
              "Hero World true false 50");
    EXPECT_EQ(test::evalLua("g_game.getLocalPlayer():getClassName() .. ' ' .. "
                            "tostring(g_game.getLocalPlayer():isLocalPlayer()) .. ' ' .. "
                            "g_game.getLocalPlayer():getSkillLevel(13) .. ' ' .. "
                            "tostring(g_game.getLocalPlayer():getInventoryItem(16)) .. ' ' .. "
                            "g_game.getLocalPlayer():getInventoryItem(3):getClassName() .. ' ' .. "
                            "tostring(g_game.getLocalPlayer():isAutoWalking())"),
              "LocalPlayer true -1 nil Item false");
    // The attacked creature counts only while it is on the map.
    const CreaturePtr target(new Creature);
    target->setId(5);
    target->onAppear();
    g_game.attack(target);
    EXPECT_EQ(test::evalLua("tostring(g_game.isAttacking()) .. ' ' .. g_game.getAttackingCreature():getId()"),
              "true 5");
    target->onDisappear();
    // The disappearance takes effect in scheduled work, so the clock has to move and the events
    // run before the attack is seen to be over.
    advanceAndPump(*m_clock, 1, 10);
    EXPECT_EQ(test::evalLua("tostring(g_game.isAttacking())"), "false");
    sent();
    events();
}

TEST_F(GameActionsTest, TheMapFileNamesTheWorldOfTheSession)
{
    ASSERT_TRUE(g_resources.setWriteDir(m_workDir.path().string()));
    g_map.saveQzcm("world.qzcm");
    // The name is stored as a 16-bit length, low byte first, followed by its letters. The explicit
    // 7 keeps the zero byte from ending the search string early.
    EXPECT_NE(m_workDir.read("world.qzcm").find(std::string("\x05\x00World", 7)), std::string::npos);
}

TEST_F(GameActionsTest, AttackAndFollowSequencesRiseUpTo962AndCarryTheIdFrom963)
{
    CreaturePtr target(new Creature);
    target->setId(77);
    g_game.attack(target);
    // Attacking the creature already under attack cancels the attack, which is sent as id 0.
    // Attacks and follows share one counter, so the follow carries 3.
    g_game.attack(target);
    g_game.follow(target);
    EXPECT_EQ(sent(), (std::vector<std::string>{"161 attack 77 1", "161 attack 0 2", "162 follow 77 3"}));
    EXPECT_EQ(events(), "onAttackingCreatureChange(Creature,nil) onAttackingCreatureChange(nil,Creature) "
                        "onFollowingCreatureChange(Creature,nil)");
    g_game.forceLogout();
    login(false, 963);
    g_game.processGameStart();
    sent();
    g_game.attack(target);
    g_game.attack(nullptr);
    // From 963 the last field is the creature's id instead of a counter. The cancel still carries
    // 77, the id of the attack it ends.
    EXPECT_EQ(sent(), (std::vector<std::string>{"161 attack 77 77", "161 attack 0 77"}));
}

TEST_F(GameActionsTest, AHeldWalkEndsOnFocusLossAModifierOrTheKeysRelease)
{
    struct Ending
    {
        const char* name;
        bool focused;
        bool pressed;
        int modifiers;
    };
    // Each row changes one thing from the held state of focused, pressed and no modifier, so each
    // condition is shown to end the walk by itself.
    const Ending endings[] = {{"focus loss", false, true, 0}, {"modifier", true, true, 1}, {"release", true, false, 0}};
    for(const Ending& ending : endings) {
        WindowState::set(true, true, 0);
        g_game.walkHeld(Qzc::North, Fw::KeyArrowUp);
        advanceAndPump(*m_clock, 2000, 10);
        const size_t steps = sent().size();
        EXPECT_GE(steps, 2u) << ending.name;
        WindowState::set(ending.focused, ending.pressed, ending.modifiers);
        advanceAndPump(*m_clock, 2000, 10);
        // The held state is put back to show that an ended walk does not resume on its own. The
        // check below covers both waits.
        WindowState::set(true, true, 0);
        advanceAndPump(*m_clock, 2000, 10);
        EXPECT_TRUE(sent().empty()) << ending.name;
    }
    events();
}

TEST_F(GameActionsTest, RequestsPassTheirValuesAndTheVipListStaysInStep)
{
    g_game.partyInvite(5);
    // An empty name opens no channel and sends nothing.
    g_game.openPrivateChannel("");
    g_game.openPrivateChannel("Bob");
    g_game.transferCoins("Ann", 30);
    g_game.browseField(Position(1, 2, 7));
    // Nobody with id 9 is on the list yet, so this sends nothing. The one removeVip line expected
    // below comes from the later call, which also takes the entry off the list without waiting for
    // an answer.
    g_game.removeVip(9);
    g_game.processVipAdd(9, "Vee", 1, "", 0, false);
    g_game.editVip(9, "pal", 2, true);
    g_game.removeVip(9);
    EXPECT_EQ(sent(),
              (std::vector<std::string>{"163 inviteToParty 5", "154 openPrivateChannel \"Bob\"",
                                        "239 transferCoins \"Ann\" 30", "203 browseField 1,2,7", "221 removeVip 9"}));
    EXPECT_TRUE(g_game.getVips().empty());
    events();
}

TEST_F(GameActionsTest, OnlyTheThrowableItemIsThrownAndARefusedThrowStillAnswersTrue)
{
    datgen::DatFile file;
    file.counts[0] = 3200;
    file.counts[1] = 128;
    m_workDir.write("things.dat", datgen::build(file, datgen::Layout{0}));
    ASSERT_TRUE(g_things.loadDat("things.dat"));
    // Of the ids tried, 3198 is the one that can be thrown; its neighbour 3197 and a null item
    // answer false.
    const ItemPtr item = Item::create(3198);
    g_map.getOrCreateTile(Position(100, 101, 7))->addThing(item, 0);
    EXPECT_FALSE(g_game.useProjectile(nullptr, 0, 0, 7));
    EXPECT_FALSE(g_game.useProjectile(Item::create(3197), 0, 0, 7));

    g_game.getLocalPlayer()->setHealthPercent(0);
    // With no health nothing is sent, but the answer is still true. The result tells whether the
    // item is throwable, not whether the throw went out.
    EXPECT_TRUE(g_game.useProjectile(item, 103 * 8192, 98 * 8192, 7));
    EXPECT_TRUE(sent().empty());
    g_game.getLocalPlayer()->setHealthPercent(100);
    EXPECT_TRUE(g_game.useProjectile(item, 103 * 8192, 98 * 8192, 7));
    // The target is in units of 1/8192 of a tile: 103 * 8192 is 843776 and 98 * 8192 is 802816.
    // The item's own tile comes before it.
    EXPECT_EQ(sent(), (std::vector<std::string>{"53 useProjectile 1 100,101,7 3198 0 843776 802816 7"}));
}

TEST_F(GameActionsTest, ThingActionsSendPositionsItemIdsAndStackPositions)
{
    CreaturePtr creature(new Creature);
    creature->setPosition(Position(100, 101, 7));
    const ItemPtr item = Item::create(0);
    g_game.move(creature, Position(100, 101, 7), 1);
    // Moving a count of 0 sends nothing, and neither does looking at null below. A creature is
    // named by the thing id 99 in the move that is sent.
    g_game.move(creature, Position(100, 102, 7), 0);
    g_game.use(item);
    g_game.useInventoryItem(0);
    g_game.look(nullptr);
    // Ids whose entries hold nothing count as free.
    EXPECT_EQ(g_game.open(item, nullptr), 0);
    EXPECT_EQ(sent(),
              (std::vector<std::string>{"120 move 100,101,7 99 255 100,102,7 1", "130 useItem 65535,0,0 0 255 0",
                                        "130 useItem 65535,65535,255 0 255 0"}));
}

// The actions that reach the wire only through g_game, each with its arguments in the record's
// order (the buy flags: ignore capacity, then buy with backpack).
TEST_F(GameActionsTest, ItemAndContainerActionsSendWhatTheServerDecodes)
{
    datgen::DatFile file;
    file.counts[0] = 3200;
    file.counts[1] = 128;
    // The coins must be stackable for their count of 7 to stand in the trade and equip messages.
    // The lamp has no such flag and sends 1 there.
    file.at(0, 3031).flag(ThingAttrStackable);
    m_workDir.write("things.dat", datgen::build(file, datgen::Layout{0}));
    ASSERT_TRUE(g_things.loadDat("things.dat"));
    g_game.processOpenContainer(2, nullptr, "bag", 20, false, {}, true, false, 0, 0);
    const ContainerPtr bag = g_game.getContainer(2);
    ASSERT_TRUE(bag);
    // Seven coins in slot 3 of the open bag; a lamp on the ground in front of the player, whose
    // subtype is 1 at this client version.
    const ItemPtr coins = Item::create(3031);
    coins->setCount(7);
    // An item in a container has x 65535, the container id with bit 0x40 set as y, and its slot as
    // z: 2 | 0x40 is 66, slot 3. The messages below show it as 65535,66,3.
    coins->setPosition(Position(65535, 2 | 0x40, 3));
    const ItemPtr lamp = Item::create(3100);
    g_map.getOrCreateTile(Position(100, 101, 7))->addThing(lamp, 0);
    CreaturePtr trader(new Creature);
    // An id beyond 16 bits shows that creature ids travel whole: 0x10000002 is 268435458.
    trader->setId(0x10000002);

    const std::pair<std::function<void()>, std::string> cases[] = {
        {[&] { g_game.buyItem(coins, 10, true, false); }, "122 buyItem 3031 7 10 1 0"},
        {[&] { g_game.buyItem(coins, 10, false, true); }, "122 buyItem 3031 7 10 0 1"},
        {[&] { g_game.sellItem(lamp, 3, true); }, "123 sellItem 3100 1 3 1"},
        {[&] { g_game.equipItem(coins); }, "119 equipItem 3031 7"},
        {[&] { g_game.inspectNpcTrade(coins); }, "121 inspectNpcTrade 3031 7"},
        {[&] { g_game.requestTrade(lamp, trader); }, "125 requestTrade 100,101,7 3100 0 268435458"},
        {[&] { g_game.requestItemInfo(lamp, 4); }, "243 requestItemInfo 1 3100 4"},
        {[&] { g_game.rotate(lamp); }, "133 rotateItem 100,101,7 3100 0"},
        {[&] { g_game.useWith(coins, lamp); }, "131 useItemWith 65535,66,3 3031 3 100,101,7 3100 0"},
        {[&] { g_game.useWith(coins, trader); }, "132 useOnCreature 65535,66,3 3031 3 268435458"},
        {[&] { g_game.useInventoryItemWith(3031, lamp); }, "131 useItemWith 65535,0,0 3031 0 100,101,7 3100 0"},
        {[&] { g_game.openParent(bag); }, "136 upContainer 2"},
        {[&] { g_game.refreshContainer(bag); }, "202 refreshContainer 2"},
        {[&] { g_game.moveToParentContainer(coins, 5); }, "120 move 65535,66,3 3031 3 65535,66,254 5"},
    };
    // Reading the messages after each action empties the record, so each case must send exactly
    // its one line.
    for(const auto& [action, line] : cases) {
        action();
        EXPECT_EQ(sent(), std::vector<std::string>{line});
    }

    // Nothing to act on sends nothing.
    g_game.buyItem(nullptr, 1, false, false);
    g_game.requestTrade(lamp, nullptr);
    g_game.useWith(coins, nullptr);
    g_game.openParent(nullptr);
    // A count of 0 moves nothing, although the coins do lie in an open container.
    g_game.moveToParentContainer(coins, 0);
    EXPECT_TRUE(sent().empty());
}

} // namespace

namespace {

// Lowers and raises g_game's online state around a version change, which an online session refuses.
class OnlineState : public Game
{
public:
    // Meant for use inside a session, since it leaves g_game online whatever it was before. The
    // flag has to be down during the change, or the new version would be refused.
    static void setClientVersion(int version)
    {
        g_game.*(&OnlineState::m_online) = false;
        g_game.setClientVersion(version);
        g_game.*(&OnlineState::m_online) = true;
    }
};

// Appearances of the walk tests, in a file of client version 0: ground, a thing with
// elevation, and a thing nothing walks on.
constexpr int kGround = 100;
constexpr int kElevated = 101;
// The highest of the three ids also serves as the item count of the appearance file, so an
// appearance added above it needs that count raised too.
constexpr int kBlocking = 102;

} // namespace

// Extends the action fixture with its own appearances and a handle on the local player, so that
// walk tests can lay out the tiles around position 100, 100, 7 and question the player directly.
class GameWalkTest : public GameActionsTest
{
protected:
    void SetUp() override
    {
        GameActionsTest::SetUp();
        datgen::DatFile file;
        file.counts[0] = kBlocking;
        file.counts[1] = 128;
        file.at(0, kGround).u16(ThingAttrGround, 150);
        file.at(0, kElevated).u16(ThingAttrElevation, 8);
        file.at(0, kBlocking).flag(ThingAttrNotWalkable);
        m_workDir.write("things.dat", datgen::build(file, datgen::Layout{0}));
        ASSERT_TRUE(g_things.loadDat("things.dat"));
        m_player = stdext::static_pointer_cast<LocalPlayer>(g_game.getLocalPlayer());
        // Well past any dash of an earlier test, whose timer g_game keeps: each test starts
        // further on than the one before went.
        s_offset += 100000;
        // The offset is static and grows by 100000 ms per test, as the clock of a new test starts
        // near the real time again. Without the growth, a dash time kept from the previous test
        // could lie in the future.
        m_clock->advance(s_offset);
    }
    void TearDown() override
    {
        // Lets go of the player before the base fixture ends the session, so that this handle does
        // not keep it alive.
        m_player = nullptr;
        GameActionsTest::TearDown();
    }

    static void put(const Position& position, std::initializer_list<int> things)
    {
        const TilePtr tile = g_map.getOrCreateTile(position);
        for(const int id : things)
            tile->addThing(Item::create(id), -1);
    }
    // The player standing still at (100, 100, 7) on an empty map, its last step long over.
    void standAgain()
    {
        // The walk is stopped before the map is emptied, and the position is set afterwards. The
        // 3000 ms let the last step's time run out, and the two reads drop anything the clean-up
        // sent.
        stopPlayer(*m_player);
        g_map.clean();
        m_player->setPosition(Position(100, 100, 7));
        m_clock->advance(3000);
        sent();
        events();
    }

    static inline stdext::ticks_t s_offset = 0;
    LocalPlayerPtr m_player;
};

TEST_F(GameWalkTest, ADashStepWaitsForTheStepTimeLessThePing)
{
    put(Position(100, 100, 7), {kGround});
    put(Position(101, 100, 7), {kGround});
    put(Position(102, 100, 7), {kGround});
    // A dash may follow before the step is finished, earlier by the ping, so that the request
    // arrives in time. With a step of 500 ms and a ping of 40 ms, for example, it could follow
    // after 460 ms.
    const int least = static_cast<int>(m_player->getStepDuration(false, Qzc::East) - g_game.getPing());
    // Makes sure the wait is long enough for the check one millisecond before it to mean
    // something.
    ASSERT_GT(least, 30);
    EXPECT_TRUE(g_game.walk(Qzc::East, true));
    EXPECT_EQ(sent(), (std::vector<std::string>{"102 walkEast"}));
    ASSERT_TRUE(m_player->isWalking());
    m_clock->advance(least - 1);
    EXPECT_FALSE(g_game.walk(Qzc::East, true));
    EXPECT_TRUE(sent().empty());
    m_clock->advance(1);
    // The first step is still under way at this moment, so the second is accepted because it is a
    // dash and not because the player has come to rest.
    ASSERT_TRUE(m_player->isWalking());
    EXPECT_TRUE(g_game.walk(Qzc::East, true));
    EXPECT_EQ(sent(), (std::vector<std::string>{"102 walkEast"}));
    EXPECT_EQ(events(), "onWalk(1,true) onForceWalk(1) onWalk(1,true) onForceWalk(1)");
}

TEST_F(GameWalkTest, AStepDuringAnAutoWalkStopsItFirst)
{
    for(int x = 100; x <= 103; ++x)
        put(Position(x, 100, 7), {kGround});
    put(Position(100, 101, 7), {kGround});
    put(Position(101, 101, 7), {kGround});
    ASSERT_TRUE(m_player->autoWalk(Position(103, 100, 7)));
    ASSERT_TRUE(m_player->isAutoWalking());
    EXPECT_EQ(sent(), (std::vector<std::string>{"100 autoWalk 3 1 1 1"}));
    events();
    // A dash, which the step under way does not hold back.
    EXPECT_TRUE(g_game.walk(Qzc::South, true));
    EXPECT_FALSE(m_player->isAutoWalking());
    // The order is part of the check: the stop goes out before the new step, so the server ends
    // the old path first.
    EXPECT_EQ(sent(), (std::vector<std::string>{"105 stop", "103 walkSouth"}));
    EXPECT_EQ(events(), "onWalk(2,true) onForceWalk(2)");
}

TEST_F(GameWalkTest, AStepThatCannotBePredictedIsSentOnlyWhereTheServerMayTakeIt)
{
    struct Case
    {
        const char* what;
        std::function<void()> lay;
        bool sent;
    };
    const Position own(100, 100, 7);
    const Position east(101, 100, 7);
    const Case cases[] = {
        {"a stack of three below",
         [&] {
             // A larger z is lower, so z + 1 is the floor below. Three elevated things there make
             // the step down possible, while two are not enough and the request is held back.
             put(east.translated(0, 0, 1), {kGround, kElevated, kElevated, kElevated});
         },
         true},
        {"a stack of two below",
         [&] {
             put(east.translated(0, 0, 1), {kGround, kElevated, kElevated});
         },
         false},
        {"a stack of three here and ground above",
         [&] {
             put(own, {kGround, kElevated, kElevated, kElevated});
             // Floor 6 is above floor 7. Climbing needs the stack of three under the player as
             // well as a walkable tile up there; the last stack case spoils it with a blocking
             // thing.
             put(east.translated(0, 0, -1), {kGround});
         },
         true},
        {"a stack of three here and nothing walkable above",
         [&] {
             put(own, {kGround, kElevated, kElevated, kElevated});
             put(east.translated(0, 0, -1), {kGround, kBlocking});
         },
         false},
        {"no tile", [] {}, true},
        {"an empty tile", [&] { g_map.getOrCreateTile(east); }, true},
    };
    for(const Case& c : cases) {
        standAgain();
        // The destination holds a thing nothing walks on, unless the case lays it otherwise.
        if(std::string(c.what) != "no tile" && std::string(c.what) != "an empty tile")
            put(east, {kBlocking});
        c.lay();
        EXPECT_EQ(g_game.walk(Qzc::East, false), c.sent) << c.what;
        // None of the cases is predicted, not even those that are sent: the client leaves the
        // outcome to the server.
        EXPECT_FALSE(m_player->isPreWalking()) << c.what;
        EXPECT_EQ(sent(), c.sent ? std::vector<std::string>{"102 walkEast"} : std::vector<std::string>{}) << c.what;
        // The request is remembered and the walk locked for 250 ms.
        if(c.sent) {
            EXPECT_FALSE(m_player->canWalk(Qzc::East)) << c.what;
            // The lock is over at exactly 250 ms. Before that even the direction just asked for is
            // refused.
            m_clock->advance(250);
            EXPECT_TRUE(m_player->canWalk(Qzc::East)) << c.what;
        }
    }
    events();
}

TEST_F(GameWalkTest, UpTo740AStepOntoAHigherStackIsPredictedButNotSent)
{
    struct Case
    {
        int clientVersion;
        int elevation;
        bool sent;
    };
    // Two elevated things on the target hold the request back at 740 and also at version 0, which
    // counts as an early version. One thing at 740 passes, and so do two at 760.
    const Case cases[] = {{0, 2, false}, {740, 2, false}, {740, 1, true}, {760, 2, true}};
    for(const Case& c : cases) {
        // Changed before standAgain(), which then discards any event or message the new version
        // caused.
        OnlineState::setClientVersion(c.clientVersion);
        standAgain();
        put(Position(100, 100, 7), {kGround});
        put(Position(101, 100, 7), {kGround});
        for(int i = 0; i < c.elevation; ++i)
            put(Position(101, 100, 7), {kElevated});
        EXPECT_EQ(g_game.walk(Qzc::East, false), c.sent) << c.clientVersion << " " << c.elevation;
        // The prediction happens in all four rows, so in the unsent ones the player already moves
        // on screen while walk() answers false.
        EXPECT_TRUE(m_player->isPreWalking()) << c.clientVersion << " " << c.elevation;
        EXPECT_EQ(sent(), c.sent ? std::vector<std::string>{"102 walkEast"} : std::vector<std::string>{})
            << c.clientVersion << " " << c.elevation;
    }
    // Goes back to the version that the fixture's appearance file was written for.
    OnlineState::setClientVersion(0);
    events();
}
