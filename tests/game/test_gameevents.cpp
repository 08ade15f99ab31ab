/*
 * Drives the process functions of the global g_game directly, as if messages had come from a
 * server, and checks which Lua events and which stored state result. The first test runs a table
 * of calls in order on one shared game, comparing the text from events() after each call and the
 * state left behind once the table is done. The tests for the outfit window and for containers
 * install Lua handlers of their own, which write down what they were given. The name formatting
 * test works on a separate Game object.
 */
#include <functional>

#include <client/objects/container.h>
#include <client/objects/item.h>
#include <client/objects/localplayer.h>
#include <client/objects/outfit.h>
#include <tests/game/gamefixture.h>

namespace {

using gametest::GameLuaTest;

// One row of the table. An empty events string is an expectation too: the call must raise no Lua
// event.
struct EventCase
{
    // Printed when a row fails, since all rows share the same EXPECT_EQ. Like events, it is a bare
    // pointer, so it must point at text that outlives the table, as the string literals do.
    const char* name;
    // std::function gives lambdas with and without captures one common type. Rows with [&] refer
    // to locals of the test body and must therefore be run before it returns.
    std::function<void()> call;
    // Several events are joined by a space in the order they were raised. Tables appear in braces,
    // a missing value as nil, and objects by their class name, such as Item or Creature.
    const char* events;
};

TEST_F(GameLuaTest, EveryServerEventRaisesItsLuaEventWithItsArguments)
{
    const ItemPtr item = Item::create(100);
    const Position here(100, 200, 7);
    Outfit outfit;
    outfit.setId(128);
    // Mounts is not enabled in this test, so the outfitWindow row expects nil in the place of the
    // mount creature although the outfit carries mount 300.
    outfit.setMount(300);
    const std::vector<EventCase> cases = {
        {"loginError", [] { g_game.processLoginError("bad"); }, "onLoginError(bad)"},
        {"loginAdvice", [] { g_game.processLoginAdvice("hint"); }, "onLoginAdvice(hint)"},
        {"loginWait", [] { g_game.processLoginWait("wait", 5); }, "onLoginWait(wait,5)"},
        {"updateNeeded", [] { g_game.processUpdateNeeded("sig"); }, "onUpdateNeeded(sig)"},
        {"loginToken", [] { g_game.processLoginToken(true); }, "onLoginToken(true)"},
        {"login", [] { g_game.processLogin(); }, "onLogin()"},
        {"pendingGame", [] { g_game.processPendingGame(); }, "onPendingGame()"},
        {"enterGame", [] { g_game.processEnterGame(); }, "onEnterGame()"},
        {"death", [] { g_game.processDeath(1, 10); }, "onDeath(1,10)"},
        {"gmActions",
         [] {
             g_game.processGMActions({3, 7});
         },
         "onGMActions({3,7})"},
        {"ping", [] { g_game.processPing(); }, "onPing()"},
        {"textMessage", [] { g_game.processTextMessage(17, "hello"); }, "onTextMessage(17,hello)"},
        {"talk", [&] { g_game.processTalk("Ann", 8, 1, "hi", 4, here); }, "onTalk(Ann,8,1,hi,4,{x=100,y=200,z=7})"},
        {"talkNowhere", [] { g_game.processTalk("Ann", 8, 1, "hi", 4, Position()); }, "onTalk(Ann,8,1,hi,4,nil)"},
        {"openChannel", [] { g_game.processOpenChannel(3, "Trade"); }, "onOpenChannel(3,Trade)"},
        {"openPrivate", [] { g_game.processOpenPrivateChannel("Bob"); }, "onOpenPrivateChannel(Bob)"},
        {"openOwn", [] { g_game.processOpenOwnPrivateChannel(9, "Mine"); }, "onOpenOwnPrivateChannel(9,Mine)"},
        {"closeChannel", [] { g_game.processCloseChannel(3); }, "onCloseChannel(3)"},
        {"channelList",
         [] {
             g_game.processChannelList({{1, "A"}, {2, "B"}});
         },
         "onChannelList({{1,A},{2,B}})"},
        {"ruleChannel", [] { g_game.processRuleViolationChannel(5); }, "onRuleViolationChannel(5)"},
        {"ruleRemove", [] { g_game.processRuleViolationRemove("X"); }, "onRuleViolationRemove(X)"},
        {"ruleCancel", [] { g_game.processRuleViolationCancel("Y"); }, "onRuleViolationCancel(Y)"},
        {"ruleLock", [] { g_game.processRuleViolationLock(); }, "onRuleViolationLock()"},
        {"vipAdd", [] { g_game.processVipAdd(7, "Vee", 1, "pal", 2, true); }, "onAddVip(7,Vee,1,pal,2,true)"},
        {"vipState", [] { g_game.processVipStateChange(8, 2); }, "onVipStateChange(8,2)"},
        {"tutorial", [] { g_game.processTutorialHint(4); }, "onTutorialHint(4)"},
        {"addFlag", [&] { g_game.processAddAutomapFlag(here, 2, "d"); }, "onAddAutomapFlag({x=100,y=200,z=7},2,d)"},
        {"removeFlag", [&] { g_game.processRemoveAutomapFlag(here, 2, "d"); },
         "onRemoveAutomapFlag({x=100,y=200,z=7},2,d)"},
        {"npcTrade",
         [&] {
             g_game.processOpenNpcTrade({{item, "axe", 50, 10, 5}});
         },
         "onOpenNpcTrade({{Item,axe,50,10,5}})"},
        {"goods",
         [&] {
             g_game.processPlayerGoods(1000, {{item, 3}});
         },
         "onPlayerGoods(1000,{{Item,3}})"},
        {"closeNpcTrade", [] { g_game.processCloseNpcTrade(); }, "onCloseNpcTrade()"},
        {"ownTrade",
         [&] {
             // The same item stands in the list twice and must reach Lua twice; duplicates are not
             // merged.
             g_game.processOwnTrade("Ann", {item, item});
         },
         "onOwnTrade(Ann,{Item,Item})"},
        {"counterTrade", [&] { g_game.processCounterTrade("Bob", {item}); }, "onCounterTrade(Bob,{Item})"},
        {"closeTrade", [] { g_game.processCloseTrade(); }, "onCloseTrade()"},
        {"editText", [] { g_game.processEditText(1, 2, 3, "t", "w", "d"); }, "onEditText(1,2,3,t,w,d)"},
        {"editList", [] { g_game.processEditList(1, 2, "t"); }, "onEditList(1,2,t)"},
        {"questLog",
         [] {
             g_game.processQuestLog({{1, "Q", true}});
         },
         "onQuestLog({{1,Q,true}})"},
        {"questLine",
         [] {
             g_game.processQuestLine(1, {{"M", "D"}});
         },
         "onQuestLine(1,{{M,D}})"},
        {"modalDialog",
         [] {
             // The two lists keep their places around the numbers 1 and 2, so swapping them on the
             // way to Lua would show up in the expected text.
             g_game.processModalDialog(9, "T", "M", {{1, "ok"}}, 1, 2, {{3, "c"}}, true);
         },
         "onModalDialog(9,T,M,{{1,ok}},1,2,{{3,c}},true)"},
        {"outfitWindow",
         [&] {
             // Three arguments become four in Lua: the outfit arrives as a creature followed by
             // the outfit list, then the mount creature followed by the mount list.
             g_game.processOpenOutfitWindow(outfit, {{128, "Citizen", 3}}, {{300, "Horse"}});
         },
         "onOpenOutfitWindow(Creature,{{128,Citizen,3}},nil,{{300,Horse}})"},
        {"modes", [] { g_game.processPlayerModes(2, 0, true, 0); },
         "onFightModeChange(2) onChaseModeChange(0) onSafeFightChange(true) onPVPModeChange(0)"},
        {"helpers", [] { g_game.processPlayerHelpers(6); }, "onPlayerHelpersUpdate(6)"},
        // Without a game to act in these two change nothing.
        {"unjustified",
         [] {
             g_game.processUnjustifiedPointsChange({1, 2, 3, 4, 5, 6, 7});
         },
         ""},
        {"pvpSituations", [] { g_game.processOpenPvpSituations(3); }, ""},
        {"attackCancel", [] { g_game.processAttackCancel(0); }, ""},
        {"walkCancel", [] { g_game.processWalkCancel(Qzc::North); }, ""},
        {"inventory", [&] { g_game.processInventoryChange(3, item); }, ""},
        {"containerAdd", [&] { g_game.processContainerAddItem(40, item, 0); }, ""},
        {"containerUpdate", [&] { g_game.processContainerUpdateItem(41, 0, item); }, ""},
        {"containerRemove", [&] { g_game.processContainerRemoveItem(42, 0, nullptr); }, ""},
    };
    // The rows share one g_game, so what a row stores stays for the later ones and for the checks
    // after the loop. EXPECT_EQ lets the remaining rows run after a failure.
    for(const EventCase& c : cases) {
        c.call();
        // Each row expects only its own events, which works because events() hands over what was
        // gathered since its previous call. It has to be called once per row, even where nothing
        // is expected.
        EXPECT_EQ(events(), c.events) << c.name;
    }
    // The inventory row gave the item this position: x is 65535 and y is the slot, 3. The
    // container rows that follow use the same item but leave its position alone.
    EXPECT_EQ(item->getPosition(), Position(65535, 3, 0));
    // The text is made of three parts: "Vee" is the name stored for 7, "2" the state stored for 8,
    // and "0" the length of the name of 8. A state change for an id that was never added thus
    // creates an entry with an empty name.
    EXPECT_EQ(test::evalLua("g_game.getVips()[7][1] .. g_game.getVips()[8][2] .. #g_game.getVips()[8][1]"), "Vee20");
    // Set by the death row; no later row takes it back. The login rows stand before it in the
    // table.
    EXPECT_EQ(test::evalLua("g_game.isDead()"), "true");
    EXPECT_EQ(test::evalLua("g_game.isGM()"), "true");
    // The item operations on containers never opened leave null entries under their ids.
    EXPECT_EQ(g_game.getContainers().size(), 3u);
}

TEST_F(GameLuaTest, TheOutfitWindowShowsTheMountOnlyWithMounts)
{
    // Must be on before the window is opened, otherwise the handler would get nil for m and fail
    // on m:getOutfit().
    g_game.enableFeature(Qzc::Mounts);
    // Replaces the handler on g_game and keeps its findings in the global shown, which is read
    // back after the call.
    test::runLua("g_game.onOpenOutfitWindow = function(o, os, m, ms) shown = o:getOutfit().type .. ' ' .. "
                 "tostring(o:getOutfit().mount) .. ' ' .. m:getOutfit().type .. ' ' .. o:getDirection() end");
    Outfit outfit;
    outfit.setId(128);
    // A negative mount must not reach Lua as it is; both places where the mount could show up are
    // expected to read 0.
    outfit.setMount(-5);
    g_game.processOpenOutfitWindow(outfit, {}, {});
    // In order: outfit type 128, the mount within that outfit 0, the type of the separate mount
    // creature 0 instead of -5, and direction 2.
    EXPECT_EQ(test::evalLua("shown"), "128 0 0 2");
}

TEST_F(GameLuaTest, AContainerOpenedUnderAnOpenIdReplacesItAndClosesTheOld)
{
    // Defined on the Container class, so both containers write to the same log and the order of
    // their events can be compared.
    test::runLua("log = ''\n"
                 "function Container:onOpen(previous) log = log .. 'open ' .. self:getName() .. ' ' .. "
                 "(previous and previous:getName() or 'none') .. '; ' end\n"
                 "function Container:onClose() log = log .. 'close ' .. self:getName() .. '; ' end");
    g_game.processOpenContainer(1, nullptr, "bag", 8, false, {}, true, false, 0, 0);
    // Id 1 is still taken by the bag. The box is announced first, with the bag as previous, and
    // only then is the bag closed.
    g_game.processOpenContainer(1, nullptr, "box", 8, false, {}, true, false, 0, 0);
    g_game.processCloseContainer(1);
    // Nothing is open under id 1 any more, so this call must add no second "close box" to the log.
    g_game.processCloseContainer(1);
    EXPECT_EQ(test::evalLua("log"), "open bag none; open box bag; close bag; close box; ");
    EXPECT_EQ(g_game.getContainer(1), nullptr);
}

TEST(GameNames, CapitalisedNamesUpperCaseEveryWordOnlyWithTheFeature)
{
    // A Game of its own keeps the feature switched on below out of the shared g_game.
    Game game;
    EXPECT_EQ(game.formatCreatureName("old hermit"), "old hermit");
    game.enableFeature(Qzc::CapitalisedNames);
    EXPECT_EQ(game.formatCreatureName("old hermit"), "Old Hermit");
    // A leading space is kept, and the letter after it still counts as the start of a word.
    EXPECT_EQ(game.formatCreatureName(" old"), " Old");
    // Names are single-byte text: 0xe9 at the start becomes 0xc9, while the same byte at the end
    // of the word stays lower case.
    EXPECT_EQ(game.formatCreatureName("\xe9t\xe9"), "\xc9t\xe9");
    EXPECT_EQ(game.formatCreatureName(""), "");
}

} // namespace
