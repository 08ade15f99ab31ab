#include <tools/net/fakegameserver/playercorpus.h>

#include <tools/net/fakegameserver/containerrecords.h>
#include <tools/net/fakegameserver/loginrecords.h>
#include <tools/net/fakegameserver/playerrecords.h>
#include <tools/net/fakegameserver/talkrecords.h>
#include <tools/net/fakegameserver/windowrecords.h>

namespace fgs {

namespace {

using namespace records;

// Item ids of the fuzz target's appearance data: plain items from 100 (101 left out, which
// the handler tests' data makes stackable).
WorldItem item(uint16_t id)
{
    WorldItem described;
    described.id = id;
    return described;
}

std::string stateSeed(const SessionConfig& c)
{
    PlayerStats stats;
    std::vector<Skill> skills(13);
    return gmActions(c, {1, 2, 3}) + death(c, 0, 50) + playerInfo(c, true, 3, {1, 2, 3}, 100) + playerStats(c, stats) +
           playerSkills(c, skills) + playerState(c, 0x101) + cancelAttack(c, 7) + spellCooldown(4, 2000) +
           spellGroupCooldown(1, 1000) + multiUseCooldown(500) + playerModes(c, 1, 0, true, 2) + cancelWalk(2) +
           walkWait(300);
}

std::string containerSeed(const SessionConfig& c)
{
    OpenContainer bag;
    bag.id = 1;
    bag.item = item(110);
    bag.size = 3;
    bag.items = {item(100), item(107), item(102)};
    return openContainer(c, bag) + containerAddItem(c, 1, 0, item(103)) + containerUpdateItem(c, 1, 1, item(104)) +
           containerRemoveItem(c, 1, 0, item(105)) + containerRemoveItem(c, 1, 0) + closeContainer(1) +
           inventoryItem(c, 3, item(106)) + removeInventoryItem(3) +
           openNpcTrade(c, "Seller", {{100, 1, "stone", 100, 5, 2}, {107, 3, "stick", 20, 1, 0}}) +
           playerGoods(c, 0x1FFFFFFFFull, {{100, 2}, {107, 300}}) + closeNpcTrade() +
           ownTrade(c, "ann", {item(100), item(107)}) + counterTrade(c, "bob", {item(102)}) + closeTrade();
}

std::string talkSeed(const SessionConfig& c)
{
    Talk say;
    say.name = "ann";
    say.position = {100, 100, 7};
    say.text = "hello";
    // The damage mode's wire byte by version; before 900 a plain status text.
    TextMessage damage;
    damage.mode = c.protocolVersion < 900 ? 19 : c.protocolVersion < 1036 ? 21 : c.protocolVersion < 1055 ? 22 : 23;
    damage.fields = c.protocolVersion < 900 ? TextMessage::None : TextMessage::TwoValues;
    damage.position = {100, 100, 7};
    damage.values[0] = 0;
    damage.values[1] = 120;
    damage.colors[1] = 2;
    damage.text = "hit";
    return editText(c, 1, item(100), 200, "text", "ann", "today") + editList(2, 3, "ann\nbob") + talk(c, say) +
           channelList({{1, "Trade"}, {7, "Help"}}) + openChannel(c, 3, "Guild", {"ann"}, {"bob"}) +
           openPrivateChannel("bob") + ruleViolationChannel(4) + ruleViolationRemove("x") + ruleViolationCancel("y") +
           ruleViolationLock() + openOwnPrivateChannel(9, "Mine") + closeChannel(3) + textMessage(damage) +
           channelEvent(3, "ann", 1);
}

std::string windowSeed(const SessionConfig& c)
{
    OutfitWindow outfits;
    outfits.outfits = {{128, "Citizen", 3}};
    outfits.first = 1;
    outfits.last = 5;
    outfits.mounts = {{12, "Horse"}};
    ModalDialog dialog;
    dialog.id = 5;
    dialog.title = "Title";
    dialog.buttons = {{"Ok", 2}, {"Cancel", 5}};
    dialog.choices = {{"Red", 1}};
    dialog.firstButton = 2;
    dialog.secondButton = 5;
    return ignoredByteList(c, {1, 2}) + outfitWindow(c, outfits) + vipAdd(c, {10, "bob", "friend", 3, true, 1}) +
           vipState(c, 10, 0) + vipLogout(10) + tutorialHint(6) + automapFlag(c, {100, 200, 7}, 3, "cave", true) +
           storeError(1, "no coins") + questLog({{5, "Rats", true}}) + questLine(5, {{"First", "Kill rats"}}) +
           itemInfo({{100, 1, "a stone"}}) + ignoredEntryList({{1, 2, 3}}) + modalDialog(c, dialog) +
           store(c, true, {{"Mounts", "Ride", 1, {"icon"}, ""}}) +
           storeTransactionHistory(c, 0, 2, {{10, 1, 250, "Horse"}}) + storePurchase("bought");
}

} // namespace

std::map<std::string, CorpusSeed> playerCorpusSeeds()
{
    // Each version with the features its records are shaped by.
    const std::map<int, std::vector<int>> versions = {
        {760, {}},
        {860, {4, 9, 11, 12, 32, 38, 40, 44, 45, 46}},
        {984, {4, 6, 7, 8, 9, 12, 28, 29, 35, 40, 42, 43, 48, 49, 50, 51, 52}},
        {1036, {4, 5, 6, 7, 8, 9, 12, 20, 28, 29, 35, 39, 40, 42, 43, 48, 49, 50, 51, 52, 53, 57}},
        {1094, {5, 6, 7, 8, 9, 10, 12, 15, 20, 28, 29, 35, 39, 40, 41, 42, 43, 48, 49, 50, 52, 53, 54, 66, 70, 74}},
        {1098, {5, 6, 7, 8, 9, 10, 12, 20, 28, 29, 35, 39, 40, 42, 43, 48, 49, 50, 52, 53, 66, 70, 74, 76}},
    };
    const std::vector<std::pair<std::string, std::string (*)(const SessionConfig&)>> groups = {
        {"player_state", stateSeed},
        {"containers", containerSeed},
        {"talk", talkSeed},
        {"windows", windowSeed},
    };
    std::map<std::string, CorpusSeed> seeds;
    for(const auto& [version, features] : versions) {
        SessionConfig config;
        config.protocolVersion = config.clientVersion = version;
        config.features = {features.begin(), features.end()};
        for(const auto& [name, build] : groups)
            seeds[name + "_" + std::to_string(version)] = {version, features, pairing() + build(config)};
    }
    return seeds;
}

} // namespace fgs
