// The client messages: one writer per action the player can take. Each lays its values out
// after the opcode and hands the message to send(); size, checksum and XTEA come from there.
#include <client/game/protocolgame.h>

#include <client/game/game.h>
#include <client/game/messagemodes.h>
#include <framework/core/logger.h>

namespace {

bool feature(Qzc::GameFeature feature)
{
    return g_game.getFeature(feature);
}

// The byte of one auto-walk step; a value that is no direction is sent as 0.
uint8 autoWalkStep(Qzc::Direction direction)
{
    // Indexed by the Direction value, so the order is tied to that enum: value 0 is sent as 3,
    // value 2 as 7 and value 7 as 4. Reordering the enum would send wrong steps without any error.
    static constexpr uint8 kSteps[] = {3, 1, 7, 5, 2, 8, 6, 4};
    const int index = static_cast<int>(direction);
    return index >= 0 && index < 8 ? kSteps[index] : 0;
}

// Compared with the string's size in bytes: 255 is still sent, 256 is not.
constexpr size_t kMaxTalkLength = 255;

// Client message modes whose talk carries a channel id or a receiver.
bool talksOnChannel(int mode)
{
    // These are client mode numbers, tested before translation to the server's. None of them is
    // also in talksToReceiver, so a talk carries a channel id or a receiver, not both.
    return mode == 6 || mode == 7 || mode == 8 || mode == 13;
}

bool talksToReceiver(int mode)
{
    return mode == 5 || mode == 15 || mode == 48;
}

} // namespace

// The writers below all begin here, directly or through sendOpcode, which makes the opcode the
// first byte added. Each call makes a fresh message, so the writers share no buffer.
OutputMessagePtr ProtocolGame::message(uint8 opcode)
{
    const OutputMessagePtr msg(new OutputMessage);
    msg->addU8(opcode);
    return msg;
}

// For actions that need no data: the opcode is the whole body handed to send().
void ProtocolGame::sendOpcode(uint8 opcode)
{
    send(message(opcode));
}

// Five bytes in the layout getPosition reads back: x and y in 16 bits each, then z in 8. The casts
// keep only the low bits, so coordinates must fit those widths.
void ProtocolGame::addPosition(const OutputMessagePtr& msg, const Position& position)
{
    msg->addU16(static_cast<uint16>(position.x));
    msg->addU16(static_cast<uint16>(position.y));
    msg->addU8(static_cast<uint8>(position.z));
}

void ProtocolGame::sendEnterGame()
{
    sendOpcode(15);
}

void ProtocolGame::sendLogout()
{
    sendOpcode(20);
}

// Without the feature the call does nothing and reports nothing. Each range is one byte, so 255 is
// the largest that arrives intact.
void ProtocolGame::sendChangeMapAwareRange(int xRange, int yRange)
{
    if(!feature(Qzc::AwareRangeRequest))
        return;
    const OutputMessagePtr msg = message(51);
    msg->addU8(static_cast<uint8>(xRange));
    msg->addU8(static_cast<uint8>(yRange));
    send(msg);
}

// The body is a step count and then one byte per step in walking order. Directions 0, 0, 1 go out
// after the opcode as 3, 3, 3, 1: the count, then the mapped steps. The count is a single byte, so
// a path may have at most 255 steps.
void ProtocolGame::sendAutoWalk(const std::vector<Qzc::Direction>& path)
{
    const OutputMessagePtr msg = message(100);
    msg->addU8(static_cast<uint8>(path.size()));
    for(const Qzc::Direction direction : path)
        msg->addU8(autoWalkStep(direction));
    send(msg);
}

// Single steps have an opcode per direction and no data. The straight ones run clockwise from
// north, 101 to 104, and the diagonals clockwise from north-east, 106 to 109, with stop at 105
// between them.
void ProtocolGame::sendWalkNorth()
{
    sendOpcode(101);
}

void ProtocolGame::sendWalkEast()
{
    sendOpcode(102);
}

void ProtocolGame::sendWalkSouth()
{
    sendOpcode(103);
}

void ProtocolGame::sendWalkWest()
{
    sendOpcode(104);
}

void ProtocolGame::sendStop()
{
    sendOpcode(105);
}

void ProtocolGame::sendWalkNorthEast()
{
    sendOpcode(106);
}

void ProtocolGame::sendWalkSouthEast()
{
    sendOpcode(107);
}

void ProtocolGame::sendWalkSouthWest()
{
    sendOpcode(108);
}

void ProtocolGame::sendWalkNorthWest()
{
    sendOpcode(109);
}

// Turns keep the clockwise order of the straight walks, 111 to 114, again with the direction in
// the opcode itself.
void ProtocolGame::sendTurnNorth()
{
    sendOpcode(111);
}

void ProtocolGame::sendTurnEast()
{
    sendOpcode(112);
}

void ProtocolGame::sendTurnSouth()
{
    sendOpcode(113);
}

void ProtocolGame::sendTurnWest()
{
    sendOpcode(114);
}

// No position goes with the item, just its id and one byte that serves as count or sub type.
void ProtocolGame::sendEquipItem(int itemId, int countOrSubType)
{
    const OutputMessagePtr msg = message(119);
    msg->addU16(static_cast<uint16>(itemId));
    msg->addU8(static_cast<uint8>(countOrSubType));
    send(msg);
}

// The item id and stack position belong to the source; the target is a bare position. The body is
// 15 bytes: 1 for the opcode, 5 for the source, 2 and 1 for the item, 5 for the target and 1 for
// the count.
void ProtocolGame::sendMove(const Position& from, int itemId, int stackPos, const Position& to, int count)
{
    const OutputMessagePtr msg = message(120);
    addPosition(msg, from);
    msg->addU16(static_cast<uint16>(itemId));
    msg->addU8(static_cast<uint8>(stackPos));
    addPosition(msg, to);
    msg->addU8(static_cast<uint8>(count));
    send(msg);
}

void ProtocolGame::sendInspectNpcTrade(int itemId, int count)
{
    const OutputMessagePtr msg = message(121);
    msg->addU16(static_cast<uint16>(itemId));
    msg->addU8(static_cast<uint8>(count));
    send(msg);
}

// The amount is one byte here whatever the features are, unlike in sendSellItem. The two flags go
// out as separate bytes, capacity before backpack.
void ProtocolGame::sendBuyItem(int itemId, int subType, int amount, bool ignoreCapacity, bool buyWithBackpack)
{
    const OutputMessagePtr msg = message(122);
    msg->addU16(static_cast<uint16>(itemId));
    msg->addU8(static_cast<uint8>(subType));
    msg->addU8(static_cast<uint8>(amount));
    msg->addU8(ignoreCapacity ? 1 : 0);
    msg->addU8(buyWithBackpack ? 1 : 0);
    send(msg);
}

void ProtocolGame::sendSellItem(int itemId, int subType, int amount, bool ignoreEquipped)
{
    const OutputMessagePtr msg = message(123);
    msg->addU16(static_cast<uint16>(itemId));
    msg->addU8(static_cast<uint8>(subType));
    // With WideAmounts an amount of 300 arrives whole; without it the amount has to fit in 0 to
    // 255. Both sides must agree on the width, or the flag after it would be read from the wrong
    // byte.
    if(feature(Qzc::WideAmounts))
        msg->addU16(static_cast<uint16>(amount));
    else
        msg->addU8(static_cast<uint8>(amount));
    msg->addU8(ignoreEquipped ? 1 : 0);
    send(msg);
}

void ProtocolGame::sendCloseNpcTrade()
{
    sendOpcode(124);
}

// The offered item is named by its place and id, the partner by a full 32-bit creature id.
void ProtocolGame::sendRequestTrade(const Position& position, int itemId, int stackPos, uint32 creatureId)
{
    const OutputMessagePtr msg = message(125);
    addPosition(msg, position);
    msg->addU16(static_cast<uint16>(itemId));
    msg->addU8(static_cast<uint8>(stackPos));
    msg->addU32(creatureId);
    send(msg);
}

// The flag picks which of the two offers is meant, and the index is an item's place within it.
void ProtocolGame::sendInspectTrade(bool counterOffer, int index)
{
    const OutputMessagePtr msg = message(126);
    msg->addU8(counterOffer ? 1 : 0);
    msg->addU8(static_cast<uint8>(index));
    send(msg);
}

void ProtocolGame::sendAcceptTrade()
{
    sendOpcode(127);
}

void ProtocolGame::sendRejectTrade()
{
    sendOpcode(128);
}

// Uses an item on its own. With a target, sendUseItemWith names it by place and sendUseOnCreature
// by creature id.
void ProtocolGame::sendUseItem(const Position& position, int itemId, int stackPos, int index)
{
    const OutputMessagePtr msg = message(130);
    addPosition(msg, position);
    msg->addU16(static_cast<uint16>(itemId));
    msg->addU8(static_cast<uint8>(stackPos));
    msg->addU8(static_cast<uint8>(index));
    send(msg);
}

// Source and target have the same eight-byte form, position, id and stack position, with the
// source first. Nothing in the message tells them apart but this order.
void ProtocolGame::sendUseItemWith(const Position& from, int itemId, int fromStackPos, const Position& to,
                                   int toThingId, int toStackPos)
{
    const OutputMessagePtr msg = message(131);
    addPosition(msg, from);
    msg->addU16(static_cast<uint16>(itemId));
    msg->addU8(static_cast<uint8>(fromStackPos));
    addPosition(msg, to);
    msg->addU16(static_cast<uint16>(toThingId));
    msg->addU8(static_cast<uint8>(toStackPos));
    send(msg);
}

// The target is given by id alone, so the message does not depend on which tile the creature
// stands on.
void ProtocolGame::sendUseOnCreature(const Position& position, int itemId, int stackPos, uint32 creatureId)
{
    const OutputMessagePtr msg = message(132);
    addPosition(msg, position);
    msg->addU16(static_cast<uint16>(itemId));
    msg->addU8(static_cast<uint8>(stackPos));
    msg->addU32(creatureId);
    send(msg);
}

void ProtocolGame::sendRotateItem(const Position& position, int itemId, int stackPos)
{
    const OutputMessagePtr msg = message(133);
    addPosition(msg, position);
    msg->addU16(static_cast<uint16>(itemId));
    msg->addU8(static_cast<uint8>(stackPos));
    send(msg);
}

// Container ids travel as one byte here and in the up, refresh and seek messages, so they must lie
// in 0 to 255.
void ProtocolGame::sendCloseContainer(int containerId)
{
    const OutputMessagePtr msg = message(135);
    msg->addU8(static_cast<uint8>(containerId));
    send(msg);
}

void ProtocolGame::sendUpContainer(int containerId)
{
    const OutputMessagePtr msg = message(136);
    msg->addU8(static_cast<uint8>(containerId));
    send(msg);
}

void ProtocolGame::sendEditText(uint32 id, const std::string& text)
{
    const OutputMessagePtr msg = message(137);
    msg->addU32(id);
    msg->addString(text);
    send(msg);
}

// The door byte goes ahead of the id, though the parameters come the other way round. Writing them
// in parameter order would make the reader take wrong bytes for both.
void ProtocolGame::sendEditList(uint32 id, int doorId, const std::string& text)
{
    const OutputMessagePtr msg = message(138);
    msg->addU8(static_cast<uint8>(doorId));
    msg->addU32(id);
    msg->addString(text);
    send(msg);
}

// Looks at a thing by its place; sendLookCreature does the same with nothing but a creature id.
void ProtocolGame::sendLook(const Position& position, int itemId, int stackPos)
{
    const OutputMessagePtr msg = message(140);
    addPosition(msg, position);
    msg->addU16(static_cast<uint16>(itemId));
    msg->addU8(static_cast<uint8>(stackPos));
    send(msg);
}

void ProtocolGame::sendLookCreature(uint32 creatureId)
{
    const OutputMessagePtr msg = message(141);
    msg->addU32(creatureId);
    send(msg);
}

// An empty text is dropped silently and one over 255 bytes with a logged error, in both cases
// before a message is made. After the mode byte comes a channel id, a receiver or neither,
// depending on the mode; a parameter the mode does not need is ignored. The text comes last.
void ProtocolGame::sendTalk(int mode, int channelId, const std::string& receiver, const std::string& message)
{
    if(message.empty())
        return;
    if(message.size() > kMaxTalkLength) {
        logTraceError("message too large");
        return;
    }
    // The class name is needed because the parameter called message hides the member function.
    const OutputMessagePtr msg = ProtocolGame::message(150);
    const int serverMode = translateMessageModeToServer(mode);
    // A negative result means the mode has no server number; it is sent as 255.
    msg->addU8(static_cast<uint8>(serverMode < 0 ? 255 : serverMode));
    // Tests the client's mode and not serverMode, since the lists in both helpers hold client
    // numbers.
    if(talksOnChannel(mode))
        msg->addU16(static_cast<uint16>(channelId));
    else if(talksToReceiver(mode))
        msg->addString(receiver);
    msg->addString(message);
    send(msg);
}

void ProtocolGame::sendRequestChannels()
{
    sendOpcode(151);
}

// Channel ids take 16 bits here, in sendLeaveChannel and in sendTalk, so one id fits all three.
void ProtocolGame::sendJoinChannel(int channelId)
{
    const OutputMessagePtr msg = message(152);
    msg->addU16(static_cast<uint16>(channelId));
    send(msg);
}

void ProtocolGame::sendLeaveChannel(int channelId)
{
    const OutputMessagePtr msg = message(153);
    msg->addU16(static_cast<uint16>(channelId));
    send(msg);
}

void ProtocolGame::sendOpenPrivateChannel(const std::string& receiver)
{
    const OutputMessagePtr msg = message(154);
    msg->addString(receiver);
    send(msg);
}

// Opening and closing name a report by its reporter, while cancelling carries no name at all.
void ProtocolGame::sendOpenRuleViolation(const std::string& reporter)
{
    const OutputMessagePtr msg = message(155);
    msg->addString(reporter);
    send(msg);
}

void ProtocolGame::sendCloseRuleViolation(const std::string& reporter)
{
    const OutputMessagePtr msg = message(156);
    msg->addString(reporter);
    send(msg);
}

void ProtocolGame::sendCancelRuleViolation()
{
    sendOpcode(157);
}

void ProtocolGame::sendCloseNpcChannel()
{
    sendOpcode(158);
}

// The modes go out together, so a caller changing one must pass the current values of the others
// too. Without PvpModeByte the last parameter is ignored and the message ends after the safe-fight
// flag.
void ProtocolGame::sendChangeFightModes(int fightMode, int chaseMode, bool safeFight, int pvpMode)
{
    const OutputMessagePtr msg = message(160);
    msg->addU8(static_cast<uint8>(fightMode));
    msg->addU8(static_cast<uint8>(chaseMode));
    msg->addU8(safeFight ? 1 : 0);
    if(feature(Qzc::PvpModeByte))
        msg->addU8(static_cast<uint8>(pvpMode));
    send(msg);
}

// The sequence is written only with ActionSequence; otherwise the parameter is ignored and the
// message ends with the creature id. sendFollow has the same layout under its own opcode.
void ProtocolGame::sendAttack(uint32 creatureId, uint32 sequence)
{
    const OutputMessagePtr msg = message(161);
    msg->addU32(creatureId);
    if(feature(Qzc::ActionSequence))
        msg->addU32(sequence);
    send(msg);
}

void ProtocolGame::sendFollow(uint32 creatureId, uint32 sequence)
{
    const OutputMessagePtr msg = message(162);
    msg->addU32(creatureId);
    if(feature(Qzc::ActionSequence))
        msg->addU32(sequence);
    send(msg);
}

// The party messages take the id as a signed int, but the cast keeps its 32 bits: an id of
// 0x80000000, negative as an int, still goes out as 0x80000000.
void ProtocolGame::sendInviteToParty(int creatureId)
{
    const OutputMessagePtr msg = message(163);
    msg->addU32(static_cast<uint32>(creatureId));
    send(msg);
}

void ProtocolGame::sendJoinParty(int creatureId)
{
    const OutputMessagePtr msg = message(164);
    msg->addU32(static_cast<uint32>(creatureId));
    send(msg);
}

void ProtocolGame::sendRevokeInvitation(int creatureId)
{
    const OutputMessagePtr msg = message(165);
    msg->addU32(static_cast<uint32>(creatureId));
    send(msg);
}

void ProtocolGame::sendPassLeadership(int creatureId)
{
    const OutputMessagePtr msg = message(166);
    msg->addU32(static_cast<uint32>(creatureId));
    send(msg);
}

void ProtocolGame::sendLeaveParty()
{
    sendOpcode(167);
}

void ProtocolGame::sendShareExperience(bool active)
{
    const OutputMessagePtr msg = message(168);
    msg->addU8(active ? 1 : 0);
    // Below version 910 a second byte, here a constant 0, ends the message; from 910 on the flag
    // is the last byte.
    if(g_game.getClientVersion() < 910)
        msg->addU8(0);
    send(msg);
}

void ProtocolGame::sendOpenOwnChannel()
{
    sendOpcode(170);
}

void ProtocolGame::sendInviteToOwnChannel(const std::string& name)
{
    const OutputMessagePtr msg = message(171);
    msg->addString(name);
    send(msg);
}

void ProtocolGame::sendExcludeFromOwnChannel(const std::string& name)
{
    const OutputMessagePtr msg = message(172);
    msg->addString(name);
    send(msg);
}

// One opcode ends both attack and follow, so no creature id or sequence is passed.
void ProtocolGame::sendCancelAttackAndFollow()
{
    sendOpcode(190);
}

void ProtocolGame::sendRefreshContainer(int containerId)
{
    const OutputMessagePtr msg = message(202);
    msg->addU8(static_cast<uint8>(containerId));
    send(msg);
}

// Without FieldBrowsing the request is dropped and nothing is logged, in contrast to
// sendMountStatus.
void ProtocolGame::sendBrowseField(const Position& position)
{
    if(!feature(Qzc::FieldBrowsing))
        return;
    const OutputMessagePtr msg = message(203);
    addPosition(msg, position);
    send(msg);
}

// Dropped silently without PagedContainers. The index has 16 bits against the container id's 8, so
// it can point past slot 255.
void ProtocolGame::sendSeekInContainer(int containerId, int index)
{
    if(!feature(Qzc::PagedContainers))
        return;
    const OutputMessagePtr msg = message(204);
    msg->addU8(static_cast<uint8>(containerId));
    msg->addU16(static_cast<uint16>(index));
    send(msg);
}

void ProtocolGame::sendRequestOutfit()
{
    sendOpcode(210);
}

// Mirrors the creature form that getOutfit reads, in the same order and under the same features,
// so a change to one layout needs the same change in the other. With WideLookType, OutfitAddons
// and Mounts the body is 1 + 2 + 4 + 1 + 2 = 10 bytes; with none of them it is 6. Item and effect
// outfits have no form here.
void ProtocolGame::sendChangeOutfit(const Outfit& outfit)
{
    const OutputMessagePtr msg = message(211);
    if(feature(Qzc::WideLookType))
        msg->addU16(static_cast<uint16>(outfit.getId()));
    else
        msg->addU8(static_cast<uint8>(outfit.getId()));
    msg->addU8(static_cast<uint8>(outfit.getHead()));
    msg->addU8(static_cast<uint8>(outfit.getBody()));
    msg->addU8(static_cast<uint8>(outfit.getLegs()));
    msg->addU8(static_cast<uint8>(outfit.getFeet()));
    if(feature(Qzc::OutfitAddons))
        msg->addU8(static_cast<uint8>(outfit.getAddons()));
    if(feature(Qzc::Mounts))
        msg->addU16(static_cast<uint16>(outfit.getMount()));
    send(msg);
}

// Without Mounts the call logs an error and sends nothing, so callers should test the feature
// first to keep the log quiet.
void ProtocolGame::sendMountStatus(bool mounted)
{
    if(!feature(Qzc::Mounts)) {
        g_logger.error("ProtocolGame::sendMountStatus does not support the current protocol.");
        return;
    }
    const OutputMessagePtr msg = message(212);
    msg->addU8(mounted ? 1 : 0);
    send(msg);
}

// An entry is added by name, but the two messages below remove and edit it by player id.
void ProtocolGame::sendAddVip(const std::string& name)
{
    const OutputMessagePtr msg = message(220);
    msg->addString(name);
    send(msg);
}

void ProtocolGame::sendRemoveVip(int playerId)
{
    const OutputMessagePtr msg = message(221);
    msg->addU32(static_cast<uint32>(playerId));
    send(msg);
}

// Description, icon and login flag are sent together, so changing one of them means passing the
// present values of the other two.
void ProtocolGame::sendEditVip(int playerId, const std::string& description, int iconId, bool notifyLogin)
{
    const OutputMessagePtr msg = message(222);
    msg->addU32(static_cast<uint32>(playerId));
    msg->addString(description);
    msg->addU32(static_cast<uint32>(iconId));
    msg->addU8(notifyLogin ? 1 : 0);
    send(msg);
}

void ProtocolGame::sendBugReport(const std::string& comment)
{
    const OutputMessagePtr msg = message(230);
    msg->addString(comment);
    send(msg);
}

// The fields follow the parameter order. The strings are written even when empty, because leaving
// one out would shift what comes after it.
void ProtocolGame::sendRuleViolation(const std::string& target, int reason, int action, const std::string& comment,
                                     const std::string& statement, int statementId, bool ipBanishment)
{
    const OutputMessagePtr msg = message(231);
    msg->addString(target);
    msg->addU8(static_cast<uint8>(reason));
    msg->addU8(static_cast<uint8>(action));
    msg->addString(comment);
    msg->addString(statement);
    msg->addU16(static_cast<uint16>(statementId));
    msg->addU8(ipBanishment ? 1 : 0);
    send(msg);
}

// The four texts go out in the caller's order and unexamined; their order is all that tells them
// apart.
void ProtocolGame::sendDebugReport(const std::string& a, const std::string& b, const std::string& c,
                                   const std::string& d)
{
    const OutputMessagePtr msg = message(232);
    msg->addString(a);
    msg->addString(b);
    msg->addString(c);
    msg->addString(d);
    send(msg);
}

// The amount has 16 bits, so one message can carry at most 65535.
void ProtocolGame::sendTransferCoins(const std::string& recipient, int amount)
{
    const OutputMessagePtr msg = message(239);
    msg->addString(recipient);
    msg->addU16(static_cast<uint16>(amount));
    send(msg);
}

void ProtocolGame::sendRequestQuestLog()
{
    sendOpcode(240);
}

void ProtocolGame::sendRequestQuestLine(int questId)
{
    const OutputMessagePtr msg = message(241);
    msg->addU16(static_cast<uint16>(questId));
    send(msg);
}

// The sub type goes ahead of the item id, the reverse of the parameters and of sendBuyItem.
void ProtocolGame::sendRequestItemInfo(int itemId, int subType, int index)
{
    const OutputMessagePtr msg = message(243);
    msg->addU8(static_cast<uint8>(subType));
    msg->addU16(static_cast<uint16>(itemId));
    msg->addU8(static_cast<uint8>(index));
    send(msg);
}

// The dialog id keeps its full 32 bits to tie the answer to its dialog; button and choice must
// each fit in one byte.
void ProtocolGame::sendAnswerModalDialog(uint32 dialogId, int button, int choice)
{
    const OutputMessagePtr msg = message(249);
    msg->addU32(dialogId);
    msg->addU8(static_cast<uint8>(button));
    msg->addU8(static_cast<uint8>(choice));
    send(msg);
}

// Without StoreServiceKind the body is the bare opcode, and both parameters are ignored.
void ProtocolGame::sendOpenStore(int serviceType, const std::string& category)
{
    const OutputMessagePtr msg = message(250);
    if(feature(Qzc::StoreServiceKind)) {
        msg->addU8(static_cast<uint8>(serviceType));
        msg->addString(category);
    }
    send(msg);
}

// Unlike in sendOpenStore, the category is sent with or without the feature; only the service byte
// ahead of it is optional.
void ProtocolGame::sendRequestStoreOffers(const std::string& categoryName, int serviceType)
{
    const OutputMessagePtr msg = message(251);
    if(feature(Qzc::StoreServiceKind))
        msg->addU8(static_cast<uint8>(serviceType));
    msg->addString(categoryName);
    send(msg);
}

void ProtocolGame::sendBuyStoreOffer(int offerId, int productType, const std::string& name)
{
    const OutputMessagePtr msg = message(252);
    msg->addU32(static_cast<uint32>(offerId));
    msg->addU8(static_cast<uint8>(productType));
    // Only product type 1 carries a name; for other types the message ends at the type byte and
    // the name is ignored.
    if(productType == 1)
        msg->addString(name);
    send(msg);
}

// The page size is one byte here; sendRequestTransactionHistory sends it in one or four, depending
// on the version.
void ProtocolGame::sendOpenTransactionHistory(int entriesPerPage)
{
    const OutputMessagePtr msg = message(253);
    msg->addU8(static_cast<uint8>(entriesPerPage));
    send(msg);
}

void ProtocolGame::sendRequestTransactionHistory(int page, int entriesPerPage)
{
    const OutputMessagePtr msg = message(254);
    // The forms differ in both widths: above 1096 the page takes 4 bytes and the entry count 1, up
    // to 1096 the page takes 2 and the count 4. After the opcode that makes 5 bytes against 6, so
    // the branches cannot share a write.
    if(g_game.getClientVersion() > 1096) {
        msg->addU32(static_cast<uint32>(page));
        msg->addU8(static_cast<uint8>(entriesPerPage));
    } else {
        msg->addU16(static_cast<uint16>(page));
        msg->addU32(static_cast<uint32>(entriesPerPage));
    }
    send(msg);
}
