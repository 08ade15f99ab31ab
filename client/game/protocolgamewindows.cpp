// The server messages of the VIP list, tutorial hints and automap flags, quests, the outfit
// window, modal dialogs, item information, the in-game store, and two lists read only to stay in
// step with the server.
#include <client/game/protocolgame.h>

#include <client/game/game.h>
#include <client/game/gameevent.h>
#include <client/objects/item.h>
#include <client/objects/thingtypemanager.h>
#include <framework/core/logger.h>
#include <framework/net/inputmessage.h>
#include <framework/stdext/format.h>

namespace {

bool has(Qzc::GameFeature feature)
{
    return g_game.getFeature(feature);
}

// (id, text) pairs as dialogs send their buttons and choices: the text first on the wire.
std::vector<std::tuple<int, std::string>> readLabelledIds(const InputMessagePtr& msg)
{
    const int count = msg->getU8();
    std::vector<std::tuple<int, std::string>> entries;
    for(int i = 0; i < count; ++i) {
        // The text is read in its own statement, as the order of evaluation inside the
        // emplace_back call would not be guaranteed.
        const std::string text = msg->getString();
        entries.emplace_back(msg->getU8(), text);
    }
    return entries;
}

// The outfit window's list without names: a range of look types, held to the creature
// appearances there are, so that a four-byte range cannot name more outfits than exist.
std::vector<std::tuple<int, std::string, int>> readOutfitRange(const InputMessagePtr& msg)
{
    // One feature test sets the width of both ends, so the range takes either two or four bytes.
    const bool wide = has(Qzc::WideLookType);
    const int first = wide ? msg->getU16() : msg->getU8();
    const int last = wide ? msg->getU16() : msg->getU8();
    const int creatureCount = static_cast<int>(g_things.getThingTypes(ThingCategoryCreature).size());
    std::vector<std::tuple<int, std::string, int>> outfits;
    // With first 128, last 134 and 132 creature appearances, the loop yields 128 to 131. A range
    // whose first is above its last yields an empty list. The empty name and the 0 fill the places
    // that readOutfitList reads from the message.
    for(int lookType = first; lookType <= last && lookType < creatureCount; ++lookType)
        outfits.emplace_back(lookType, std::string(), 0);
    return outfits;
}

std::vector<std::tuple<int, std::string, int>> readOutfitList(const InputMessagePtr& msg)
{
    const int count = msg->getU8();
    std::vector<std::tuple<int, std::string, int>> outfits;
    for(int i = 0; i < count; ++i) {
        const int lookType = msg->getU16();
        const std::string name = msg->getString();
        outfits.emplace_back(lookType, name, msg->getU8());
    }
    return outfits;
}

} // namespace

// Skips a counted run of bytes, plus one trailing byte up to version 1096.
void ProtocolGame::parseIgnoredByteList(const InputMessagePtr& msg)
{
    const int count = msg->getU8();
    for(int i = 0; i < count; ++i)
        msg->getU8();
    if(g_game.getClientVersion() <= 1096)
        msg->getU8();
}

// The current outfit comes first, then the outfit list in one of two layouts, then the mounts.
// Both list readers return the same tuple type, so g_game does not see which layout was sent.
// Without the Mounts feature the mount list is passed on empty.
void ProtocolGame::parseOpenOutfitWindow(const InputMessagePtr& msg)
{
    const Outfit currentOutfit = getOutfit(msg);
    const auto outfits = has(Qzc::NewOutfitList) ? readOutfitList(msg) : readOutfitRange(msg);
    std::vector<std::tuple<int, std::string>> mounts;
    if(has(Qzc::Mounts)) {
        const int count = msg->getU8();
        for(int i = 0; i < count; ++i) {
            const int id = msg->getU16();
            mounts.emplace_back(id, msg->getString());
        }
    }
    g_game.processOpenOutfitWindow(currentOutfit, outfits, mounts);
}

// The details are optional and sit between the name and the status byte. Without the VipDetails
// feature the description is empty, the icon is 0 and notifyLogin is false.
void ProtocolGame::parseVipAdd(const InputMessagePtr& msg)
{
    const uint32 id = msg->getU32();
    const std::string name = getCreatureName(msg);
    std::string description;
    int iconId = 0;
    bool notifyLogin = false;
    if(has(Qzc::VipDetails)) {
        description = msg->getString();
        iconId = static_cast<int>(msg->getU32());
        notifyLogin = msg->getU8() != 0;
    }
    // This byte closes the record, so it may be read only after the optional details.
    const uint32 status = msg->getU8();
    g_game.processVipAdd(id, name, status, description, iconId, notifyLogin);
}

void ProtocolGame::parseVipState(const InputMessagePtr& msg)
{
    const uint32 id = msg->getU32();
    // Without the PendingGameStep feature the message carries no status byte, and its arrival
    // alone means status 1. The counterpart is parseVipLogout, which reports status 0 through the
    // same call.
    const uint32 status = has(Qzc::PendingGameStep) ? msg->getU8() : 1;
    g_game.processVipStateChange(id, status);
}

void ProtocolGame::parseVipLogout(const InputMessagePtr& msg)
{
    g_game.processVipStateChange(msg->getU32(), 0);
}

void ProtocolGame::parseTutorialHint(const InputMessagePtr& msg)
{
    g_game.processTutorialHint(msg->getU8());
}

void ProtocolGame::parseAutomapFlag(const InputMessagePtr& msg)
{
    const Position position = getPosition(msg);
    const int icon = msg->getU8();
    const std::string description = msg->getString();
    // The feature test must stay on the left: && then skips the read when the server sends no such
    // byte. In that case the flag is always added.
    const bool remove = has(Qzc::AutomapFlagRemove) && msg->getU8() != 0;
    if(remove)
        g_game.processRemoveAutomapFlag(position, icon, description);
    else
        g_game.processAddAutomapFlag(position, icon, description);
}

// The error goes to the log alone; g_game is not told.
void ProtocolGame::parseStoreError(const InputMessagePtr& msg)
{
    const int errorType = msg->getU8();
    const std::string message = msg->getString();
    g_logger.error(stdext::format("Store Error: %s [%i]", message, errorType));
}

// The whole list is gathered before one call to processQuestLog, so a log without quests still
// arrives, as an empty list.
void ProtocolGame::parseQuestLog(const InputMessagePtr& msg)
{
    const int count = msg->getU16();
    std::vector<std::tuple<int, std::string, bool>> quests;
    for(int i = 0; i < count; ++i) {
        const int id = msg->getU16();
        const std::string name = msg->getString();
        quests.emplace_back(id, name, msg->getU8() != 0);
    }
    g_game.processQuestLog(quests);
}

void ProtocolGame::parseQuestLine(const InputMessagePtr& msg)
{
    const int questId = msg->getU16();
    // The mission count is a single byte, while the quest count in parseQuestLog takes two.
    const int count = msg->getU8();
    std::vector<std::tuple<std::string, std::string>> missions;
    for(int i = 0; i < count; ++i) {
        const std::string name = msg->getString();
        missions.emplace_back(name, msg->getString());
    }
    g_game.processQuestLine(questId, missions);
}

// Builds a fresh item for each entry and raises the event once, after the last entry. A count of 0
// raises it with an empty list.
void ProtocolGame::parseItemInfo(const InputMessagePtr& msg)
{
    const int count = msg->getU8();
    std::vector<std::tuple<ItemPtr, std::string>> entries;
    for(int i = 0; i < count; ++i) {
        const ItemPtr item = Item::create(msg->getU16());
        item->setCount(msg->getU8());
        entries.emplace_back(item, msg->getString());
    }
    raiseGameEvent("onItemInfo", entries);
}

// Steps over five bytes per entry and keeps nothing.
void ProtocolGame::parseIgnoredEntryList(const InputMessagePtr& msg)
{
    const int count = msg->getU16();
    for(int i = 0; i < count; ++i) {
        msg->getU16();
        msg->getU8();
        msg->getU16();
    }
}

// Buttons and choices share one wire layout and are read by the same helper, buttons first. In the
// call to processModalDialog the choices come after the two button ids, so the order of arguments
// there differs from the order of reading.
void ProtocolGame::parseModalDialog(const InputMessagePtr& msg)
{
    const uint32 id = msg->getU32();
    const std::string title = msg->getString();
    const std::string message = msg->getString();
    const auto buttons = readLabelledIds(msg);
    const auto choices = readLabelledIds(msg);
    int firstButton;
    int secondButton;
    // The two bytes change places after version 970. With the bytes 1 and 2, version 971 gives
    // secondButton 1 and firstButton 2, while version 970 gives firstButton 1 and secondButton 2.
    if(g_game.getClientVersion() > 970) {
        secondButton = msg->getU8();
        firstButton = msg->getU8();
    } else {
        firstButton = msg->getU8();
        secondButton = msg->getU8();
    }
    // Only the value 1 sets the priority; other non-zero values do not.
    const bool priority = msg->getU8() == 1;
    g_game.processModalDialog(id, title, message, buttons, firstButton, secondButton, choices, priority);
}

// Walks through the store categories without keeping them. The nested icon count and the optional
// StoreExtras byte still have to be honoured, since each category starts where the last one ends.
void ProtocolGame::parseStore(const InputMessagePtr& msg)
{
    // The two four-byte values are present only when the leading byte is 1.
    if(msg->getU8() == 1) {
        msg->getU32();
        msg->getU32();
    }
    const int categoryCount = msg->getU16();
    for(int i = 0; i < categoryCount; ++i) {
        msg->getString();
        msg->getString();
        if(has(Qzc::StoreExtras))
            msg->getU8();
        const int iconCount = msg->getU8();
        for(int icon = 0; icon < iconCount; ++icon)
            msg->getString();
        msg->getString();
    }
}

void ProtocolGame::parseStoreTransactionHistory(const InputMessagePtr& msg)
{
    // The leading fields take eight bytes above version 1096 and three up to it. The count that
    // follows is found only after skipping the right number.
    if(g_game.getClientVersion() > 1096) {
        msg->getU32();
        msg->getU32();
    } else {
        msg->getU16();
        msg->getU8();
    }
    const int count = msg->getU8();
    for(int i = 0; i < count; ++i) {
        const int time = msg->getU16();
        const int type = msg->getU8();
        // The cast lets a change be negative: the wire value 4294967295 becomes -1.
        const int change = static_cast<int>(msg->getU32());
        const std::string productName = msg->getString();
        g_logger.error(stdext::format("Time %i, type %i, change %i, product name %s", time, type, change, productName));
    }
}

// Only the message is used, for the log. The byte before it and the two values after it are
// skipped.
void ProtocolGame::parseStorePurchase(const InputMessagePtr& msg)
{
    msg->getU8();
    const std::string message = msg->getString();
    msg->getU32();
    msg->getU32();
    g_logger.info(stdext::format("Purchase Complete: %s", message));
}
