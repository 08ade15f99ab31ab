/*
 * Builds whole server messages for several client versions by chaining record builders, one
 * message per theme. Each seed function takes a session configuration and hands it to the
 * builders, so the same calls can give other bytes for another version. playerCorpusSeeds makes
 * the configuration, runs the seed functions over it, puts the pairing record in front and stores
 * the result by name. Order matters within a message, as later records refer to ids that earlier
 * ones introduce.
 */
#include <tools/net/fakegameserver/playercorpus.h>

#include <tools/net/fakegameserver/containerrecords.h>
#include <tools/net/fakegameserver/loginrecords.h>
#include <tools/net/fakegameserver/playerrecords.h>
#include <tools/net/fakegameserver/talkrecords.h>
#include <tools/net/fakegameserver/windowrecords.h>
#include <tools/net/fakegameserver/worldrecords.h>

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
    // Thirteen entries cover the longest form; a version without that feature sends the first
    // seven.
    std::vector<Skill> skills(13);
    // Death type 0 lets the penalty of 50 through where its feature is on. The state 0x101 has a
    // bit above the low byte, so the two-byte form differs from the one-byte form, which keeps
    // just 0x01.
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
    // Removal appears with and without an item argument. The money 0x1FFFFFFFF needs 33 bits and
    // the count 300 more than one byte, so both go past the narrower widths.
    return openContainer(c, bag) + containerAddItem(c, 1, 0, item(103)) + containerUpdateItem(c, 1, 1, item(104)) +
           containerRemoveItem(c, 1, 0, item(105)) + containerRemoveItem(c, 1, 0) + closeContainer(1) +
           inventoryItem(c, 3, item(106)) + removeInventoryItem(3) +
           openNpcTrade(c, "Seller", {{100, 1, "stone", 100, 5, 2}, {107, 3, "stick", 20, 1, 0}}) +
           playerGoods(c, 0x1FFFFFFFFull, {{100, 2}, {107, 300}}) + closeNpcTrade() +
           ownTrade(c, "ann", {item(100), item(107)}) + counterTrade(c, "bob", {item(102)}) + closeTrade();
}

// What a server can send without end, past what the client keeps of each: missiles across the
// whole map, rising texts, creatures announced and taken off again, items put into one bag.
std::string floodSeed(const SessionConfig& c)
{
    constexpr uint32_t kCount = 300;
    const WorldPosition centre{1000, 1000, 7};
    // Shared by the whole loop, so creatureDescription gets the same object for each rat.
    KnownCreatures known;
    OpenContainer bag;
    bag.item = item(110);
    std::string message = openContainer(c, bag);
    for(uint32_t i = 0; i < kCount; ++i) {
        WorldCreature creature;
        // A new id each time, 0x40000100 up to 0x4000022B, makes each rat a different creature.
        creature.id = 0x40000100 + i;
        creature.name = "Rat";
        creature.lookType = 5;
        // Within a round the rat is added before it is removed by id, so the removal names a
        // creature the client has been told of. The missile spans the full uint16 range of both
        // axes.
        message += distanceMissile({0, 0, 7}, {65535, 65535, 7}, 2) + animatedText(centre, 180, "flood") +
                   tileAddThing(c, centre, 1, creatureDescription(c, creature, known)) +
                   tileRemoveThing(reference(creature.id)) + containerAddItem(c, 0, 0, item(100));
    }
    // The value 4000000000 fits in a uint32 but not in a signed 32-bit integer, which ends at
    // 2147483647.
    return message + openNpcTrade(c, "Seller", {{100, 1, "anvil", 4000000000u, 5, 2}});
}

std::string talkSeed(const SessionConfig& c)
{
    Talk say;
    say.name = "ann";
    say.position = {100, 100, 7};
    say.text = "hello";
    // The damage mode's wire byte by version; before 900 a plain status text.
    TextMessage damage;
    // Of the versions built here, 760 and 860 take 19, 984 takes 21, 1036 takes 22, and 1094 and
    // 1098 take 23.
    damage.mode = c.protocolVersion < 900 ? 19 : c.protocolVersion < 1036 ? 21 : c.protocolVersion < 1055 ? 22 : 23;
    // The fields have to suit the mode, as textMessage writes what this says without looking at
    // the mode. With None, the position, values and colors set below stay off the wire.
    damage.fields = c.protocolVersion < 900 ? TextMessage::None : TextMessage::TwoValues;
    damage.position = {100, 100, 7};
    damage.values[0] = 0;
    damage.values[1] = 120;
    damage.colors[1] = 2;
    damage.text = "hit";
    // Channel 3 is closed before the last record reports an event in it, so the client also meets
    // an event for a channel that was just closed.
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
    // Entry 10 is added before its state changes and it logs out, and quest 5 is listed before its
    // lines are sent.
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
    // Each version with the features the client's version table gives it, which shape its
    // records; the seeds' headers toggle none.
    const std::map<int, std::vector<int>> versions = {
        {760, {22}},
        {860, {1, 2, 3, 6, 14, 22, 32, 42, 43, 44, 45, 46, 47, 48, 49, 51, 61, 63}},
        {984, {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 17, 18, 20, 21, 22, 23,
               24, 32, 35, 36, 40, 42, 43, 44, 45, 46, 47, 48, 49, 51, 52, 58, 61, 62, 63, 64}},
        {1036, {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 17, 18, 20, 21, 22, 23, 24, 29, 32,
                35, 36, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 58, 61, 62, 63, 64}},
        {1094, {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 17, 18, 20, 21, 22, 23,
                24, 29, 32, 35, 36, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55,
                57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 73, 74, 75, 76}},
        {1098, {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 17, 18, 20, 21, 22, 23,
                24, 29, 32, 35, 36, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55,
                57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 73, 74, 75, 76}},
    };
    // The functions share one signature, so a further group needs just a seed function and a row
    // here.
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
        // The builders get the same numbers that are stored in the seed, so the message and the
        // features handed out with it agree.
        config.features = {features.begin(), features.end()};
        // The key joins group and version, as in talk_860, so no two seeds share one. Four groups
        // for six versions and two floods make 26 seeds.
        for(const auto& [name, build] : groups)
            seeds[name + "_" + std::to_string(version)] = {version, features, pairing() + build(config)};
        if(version == 860 || version == 1098)
            seeds["floods_" + std::to_string(version)] = {version, features, pairing() + floodSeed(config)};
    }
    return seeds;
}

} // namespace fgs
