#pragma once

#include <array>
#include <string>
#include <vector>

#include <client/map/direction.h>
#include <client/map/position.h>
#include <client/objects/outfit.h>
#include <framework/net/inputmessage.h>
#include <framework/net/outputmessage.h>
#include <framework/net/protocol.h>

class ProtocolGame;
using ProtocolGamePtr = stdext::shared_object_ptr<ProtocolGame>;
class Creature;
using CreaturePtr = stdext::shared_object_ptr<Creature>;
class Missile;
using MissilePtr = stdext::shared_object_ptr<Missile>;
class Thing;
using ThingPtr = stdext::shared_object_ptr<Thing>;
class Item;
using ItemPtr = stdext::shared_object_ptr<Item>;
class StaticText;
using StaticTextPtr = stdext::shared_object_ptr<StaticText>;

// The client's end of one game connection: it logs in over TLS, dispatches every server message
// to its handler and is the one path through which client messages leave.
//
// The class is spread over several sources, one per responsibility:
//   protocolgame.cpp                 session, login message, pings, send
//   protocolgamedispatch.cpp         parseMessage, the opcode table, pairing, arena envelope
//   protocolgameloginstage.cpp       login-stage and keep-alive server messages
//   protocolgameextendedopcodes.cpp  extended opcodes (opcode 50 both ways)
//   protocolgamesend.cpp             the client messages
//   protocolgameworld.cpp, protocolgameplayer.cpp, protocolgameability.cpp
//                                    further server-message groups (see the handler groups below)
class ProtocolGame : public Protocol
{
public:
    // A server-message handler: reads its record from the message's read position and leaves the
    // position after it. It fails with an exception; the dispatcher logs and disconnects.
    using Handler = void (ProtocolGame::*)(const InputMessagePtr&);
    using HandlerTable = std::array<Handler, 256>;

    ProtocolGame();
    ~ProtocolGame() override;

    struct SentMessage
    {
        std::string name;
        std::vector<std::string> arguments;
        bool operator==(const SentMessage& other) const = default;
    };

    // Session and login message (protocolgame.cpp).
    void login(const std::string& accountName, const std::string& accountPassword, const std::string& host, uint16 port,
               const std::string& characterName, const std::string& authenticatorToken, const std::string& sessionKey);
    // Every client message leaves here; a message the bot check refuses is dropped.
    void send(const OutputMessagePtr& outputMessage) override;
    void sendLoginPacket(uint32 challengeTimestamp, uint8 challengeRandom);
    void sendPing();
    void sendPingBack();

    // Appends a position (uint16 x, uint16 y, uint8 z, low bits) for messages scripts build.
    void addPosition(const OutputMessagePtr& msg, const Position& position);

    // Extended opcodes (protocolgameextendedopcodes.cpp).
    void sendExtendedOpcode(uint8 opcode, const std::string& buffer);

    void sendLogout() { record("sendLogout"); }
    void sendEnterGame() { record("sendEnterGame"); }
    void sendChangeFightModes(int fightMode, int chaseMode, bool safeFight, int pvpMode)
    {
        record("sendChangeFightModes", fightMode, chaseMode, safeFight, pvpMode);
    }
    void sendWalkNorth() { record("sendWalkNorth"); }
    void sendWalkEast() { record("sendWalkEast"); }
    void sendWalkSouth() { record("sendWalkSouth"); }
    void sendWalkWest() { record("sendWalkWest"); }
    void sendWalkNorthEast() { record("sendWalkNorthEast"); }
    void sendWalkSouthEast() { record("sendWalkSouthEast"); }
    void sendWalkSouthWest() { record("sendWalkSouthWest"); }
    void sendWalkNorthWest() { record("sendWalkNorthWest"); }
    void sendTurnNorth() { record("sendTurnNorth"); }
    void sendTurnEast() { record("sendTurnEast"); }
    void sendTurnSouth() { record("sendTurnSouth"); }
    void sendTurnWest() { record("sendTurnWest"); }
    void sendStop() { record("sendStop"); }
    void sendAutoWalk(const std::vector<Qzc::Direction>& path);
    void sendAttack(uint32 creatureId, uint32 sequence) { record("sendAttack", creatureId, sequence); }
    void sendFollow(uint32 creatureId, uint32 sequence) { record("sendFollow", creatureId, sequence); }
    void sendCancelAttackAndFollow() { record("sendCancelAttackAndFollow"); }
    void sendTalk(int mode, int channelId, const std::string& receiver, const std::string& message)
    {
        record("sendTalk", mode, channelId, receiver, message);
    }

    // Requests about things: positions, item ids and stack positions as the actions pass them.
    void sendLook(const Position& position, int itemId, int stackPos)
    {
        record("sendLook", position, itemId, stackPos);
    }
    void sendLookCreature(uint32 creatureId) { record("sendLookCreature", creatureId); }
    void sendMove(const Position& from, int itemId, int stackPos, const Position& to, int count)
    {
        record("sendMove", from, itemId, stackPos, to, count);
    }
    void sendRotateItem(const Position& position, int itemId, int stackPos)
    {
        record("sendRotateItem", position, itemId, stackPos);
    }
    void sendUseItem(const Position& position, int itemId, int stackPos, int index)
    {
        record("sendUseItem", position, itemId, stackPos, index);
    }
    void sendUseItemWith(const Position& from, int itemId, int fromStackPos, const Position& to, int toThingId,
                         int toStackPos)
    {
        record("sendUseItemWith", from, itemId, fromStackPos, to, toThingId, toStackPos);
    }
    void sendUseOnCreature(const Position& position, int itemId, int stackPos, uint32 creatureId)
    {
        record("sendUseOnCreature", position, itemId, stackPos, creatureId);
    }
    void sendUpContainer(int containerId) { record("sendUpContainer", containerId); }
    void sendCloseContainer(int containerId) { record("sendCloseContainer", containerId); }
    void sendRefreshContainer(int containerId) { record("sendRefreshContainer", containerId); }
    void sendInspectNpcTrade(int itemId, int count) { record("sendInspectNpcTrade", itemId, count); }
    void sendBuyItem(int itemId, int subType, int amount, bool ignoreCapacity, bool buyWithBackpack)
    {
        record("sendBuyItem", itemId, subType, amount, ignoreCapacity, buyWithBackpack);
    }
    void sendSellItem(int itemId, int subType, int amount, bool ignoreEquipped)
    {
        record("sendSellItem", itemId, subType, amount, ignoreEquipped);
    }
    void sendRequestTrade(const Position& position, int itemId, int stackPos, uint32 creatureId)
    {
        record("sendRequestTrade", position, itemId, stackPos, creatureId);
    }
    void sendEquipItem(int itemId, int countOrSubType) { record("sendEquipItem", itemId, countOrSubType); }
    void sendRequestItemInfo(int itemId, int subType, int index)
    {
        record("sendRequestItemInfo", itemId, subType, index);
    }

    // The requests that only pass their values on.
    void sendRequestChannels() { record("sendRequestChannels"); }
    void sendCloseNpcChannel() { record("sendCloseNpcChannel"); }
    void sendOpenOwnChannel() { record("sendOpenOwnChannel"); }
    void sendLeaveParty() { record("sendLeaveParty"); }
    void sendRequestOutfit() { record("sendRequestOutfit"); }
    void sendCloseNpcTrade() { record("sendCloseNpcTrade"); }
    void sendAcceptTrade() { record("sendAcceptTrade"); }
    void sendRejectTrade() { record("sendRejectTrade"); }
    void sendCancelRuleViolation() { record("sendCancelRuleViolation"); }
    void sendRequestQuestLog() { record("sendRequestQuestLog"); }
    void sendJoinChannel(int a0) { record("sendJoinChannel", a0); }
    void sendLeaveChannel(int a0) { record("sendLeaveChannel", a0); }
    void sendInviteToParty(int a0) { record("sendInviteToParty", a0); }
    void sendJoinParty(int a0) { record("sendJoinParty", a0); }
    void sendRevokeInvitation(int a0) { record("sendRevokeInvitation", a0); }
    void sendPassLeadership(int a0) { record("sendPassLeadership", a0); }
    void sendRemoveVip(int a0) { record("sendRemoveVip", a0); }
    void sendRequestQuestLine(int a0) { record("sendRequestQuestLine", a0); }
    void sendOpenTransactionHistory(int a0) { record("sendOpenTransactionHistory", a0); }
    void sendOpenPrivateChannel(const std::string& a0) { record("sendOpenPrivateChannel", a0); }
    void sendInviteToOwnChannel(const std::string& a0) { record("sendInviteToOwnChannel", a0); }
    void sendExcludeFromOwnChannel(const std::string& a0) { record("sendExcludeFromOwnChannel", a0); }
    void sendAddVip(const std::string& a0) { record("sendAddVip", a0); }
    void sendOpenRuleViolation(const std::string& a0) { record("sendOpenRuleViolation", a0); }
    void sendCloseRuleViolation(const std::string& a0) { record("sendCloseRuleViolation", a0); }
    void sendBugReport(const std::string& a0) { record("sendBugReport", a0); }
    void sendShareExperience(bool a0) { record("sendShareExperience", a0); }
    void sendMountStatus(bool a0) { record("sendMountStatus", a0); }
    void sendChangeOutfit(const Outfit& a0) { record("sendChangeOutfit", a0); }
    void sendEditVip(int a0, const std::string& a1, int a2, bool a3) { record("sendEditVip", a0, a1, a2, a3); }
    void sendInspectTrade(bool a0, int a1) { record("sendInspectTrade", a0, a1); }
    void sendRuleViolation(const std::string& a0, int a1, int a2, const std::string& a3, const std::string& a4, int a5,
                           bool a6)
    {
        record("sendRuleViolation", a0, a1, a2, a3, a4, a5, a6);
    }
    void sendDebugReport(const std::string& a0, const std::string& a1, const std::string& a2, const std::string& a3)
    {
        record("sendDebugReport", a0, a1, a2, a3);
    }
    void sendEditText(uint32 a0, const std::string& a1) { record("sendEditText", a0, a1); }
    void sendEditList(uint32 a0, int a1, const std::string& a2) { record("sendEditList", a0, a1, a2); }
    void sendChangeMapAwareRange(int a0, int a1) { record("sendChangeMapAwareRange", a0, a1); }
    void sendSeekInContainer(int a0, int a1) { record("sendSeekInContainer", a0, a1); }
    void sendRequestTransactionHistory(int a0, int a1) { record("sendRequestTransactionHistory", a0, a1); }
    void sendAnswerModalDialog(uint32 a0, int a1, int a2) { record("sendAnswerModalDialog", a0, a1, a2); }
    void sendBrowseField(const Position& a0) { record("sendBrowseField", a0); }
    void sendBuyStoreOffer(int a0, int a1, const std::string& a2) { record("sendBuyStoreOffer", a0, a1, a2); }
    void sendRequestStoreOffers(const std::string& a0, int a1) { record("sendRequestStoreOffers", a0, a1); }
    void sendTransferCoins(const std::string& a0, int a1) { record("sendTransferCoins", a0, a1); }
    void sendOpenStore(int a0, const std::string& a1) { record("sendOpenStore", a0, a1); }

    const std::string& getAccountName() const { return m_accountName; }
    const std::string& getCharacterName() const { return m_characterName; }

    // What was sent so far, and forgets it.
    std::vector<SentMessage> takeSentMessages();

    // The player's own character (protocolgameplayer.cpp), by opcode.
    void parseGMActions(const InputMessagePtr& msg);
    void parseDeath(const InputMessagePtr& msg);
    void parsePlayerInfo(const InputMessagePtr& msg);
    void parsePlayerStats(const InputMessagePtr& msg);
    void parsePlayerSkills(const InputMessagePtr& msg);
    void parsePlayerState(const InputMessagePtr& msg);
    void parsePlayerCancelAttack(const InputMessagePtr& msg);
    void parseSpellCooldown(const InputMessagePtr& msg);
    void parseSpellGroupCooldown(const InputMessagePtr& msg);
    void parseMultiUseCooldown(const InputMessagePtr& msg);
    void parsePlayerModes(const InputMessagePtr& msg);
    void parseCancelWalk(const InputMessagePtr& msg);
    void parseWalkWait(const InputMessagePtr& msg);
    // Containers, inventory and trades (protocolgamecontainers.cpp).
    void parseOpenContainer(const InputMessagePtr& msg);
    void parseCloseContainer(const InputMessagePtr& msg);
    void parseContainerAddItem(const InputMessagePtr& msg);
    void parseContainerUpdateItem(const InputMessagePtr& msg);
    void parseContainerRemoveItem(const InputMessagePtr& msg);
    void parseAddInventoryItem(const InputMessagePtr& msg);
    void parseRemoveInventoryItem(const InputMessagePtr& msg);
    void parseOpenNpcTrade(const InputMessagePtr& msg);
    void parsePlayerGoods(const InputMessagePtr& msg);
    void parseCloseNpcTrade(const InputMessagePtr& msg);
    void parseOwnTrade(const InputMessagePtr& msg);
    void parseCounterTrade(const InputMessagePtr& msg);
    void parseCloseTrade(const InputMessagePtr& msg);
    // Speech, texts and channels (protocolgametalk.cpp).
    void parseEditText(const InputMessagePtr& msg);
    void parseEditList(const InputMessagePtr& msg);
    void parseTalk(const InputMessagePtr& msg);
    void parseChannelList(const InputMessagePtr& msg);
    void parseOpenChannel(const InputMessagePtr& msg);
    void parseOpenPrivateChannel(const InputMessagePtr& msg);
    void parseRuleViolationChannel(const InputMessagePtr& msg);
    void parseRuleViolationRemove(const InputMessagePtr& msg);
    void parseRuleViolationCancel(const InputMessagePtr& msg);
    void parseRuleViolationLock(const InputMessagePtr& msg);
    void parseOpenOwnPrivateChannel(const InputMessagePtr& msg);
    void parseCloseChannel(const InputMessagePtr& msg);
    void parseTextMessage(const InputMessagePtr& msg);
    void parseChannelEvent(const InputMessagePtr& msg);
    // VIPs, quests, windows, dialogs and the store (protocolgamewindows.cpp).
    void parseIgnoredByteList(const InputMessagePtr& msg);
    void parseOpenOutfitWindow(const InputMessagePtr& msg);
    void parseVipAdd(const InputMessagePtr& msg);
    void parseVipState(const InputMessagePtr& msg);
    void parseVipLogout(const InputMessagePtr& msg);
    void parseTutorialHint(const InputMessagePtr& msg);
    void parseAutomapFlag(const InputMessagePtr& msg);
    void parseStoreError(const InputMessagePtr& msg);
    void parseQuestLog(const InputMessagePtr& msg);
    void parseQuestLine(const InputMessagePtr& msg);
    void parseItemInfo(const InputMessagePtr& msg);
    void parseIgnoredEntryList(const InputMessagePtr& msg);
    void parseModalDialog(const InputMessagePtr& msg);
    void parseStore(const InputMessagePtr& msg);
    void parseStoreTransactionHistory(const InputMessagePtr& msg);
    void parseStorePurchase(const InputMessagePtr& msg);

    bool isPaired() const { return m_paired; }
    bool extendedOpcodesEnabled() const { return m_extendedOpcodes; }
    bool isGameInitialized() const { return m_gameInitialized; }
    bool isMapKnown() const { return m_mapKnown; }

    // Runs one received message through the opcode table (protocolgamedispatch.cpp). Public so
    // that benchmarks and the fuzz target can feed messages without a connection.
    void parseMessage(const InputMessagePtr& msg);

    // The shared wire forms of positions, things and looks (protocolgamereaders.cpp), also for
    // scripts that parse messages of their own. Errors that leave the message unreadable
    // throw; the rest are logged and reading goes on.
    Position getPosition(const InputMessagePtr& msg);
    ThingPtr getThing(const InputMessagePtr& msg);
    // A marker of 0 reads the marker from the message first.
    CreaturePtr getCreature(const InputMessagePtr& msg, int marker = 0);
    Outfit getOutfit(const InputMessagePtr& msg);
    // An id of 0 reads the id from the message first.
    ItemPtr getItem(const InputMessagePtr& msg, int id = 0);
    StaticTextPtr getStaticText(const InputMessagePtr& msg);
    // A thing already on the map, by position and stack position or by creature id.
    ThingPtr getMappedThing(const InputMessagePtr& msg);

    // The area descriptions (protocolgamemap.cpp); each returns the skip count it leaves over.
    int setTileDescription(const InputMessagePtr& msg, Position position);
    int setFloorDescription(const InputMessagePtr& msg, int x, int y, int z, int width, int height, int offset,
                            int skip);
    void setMapDescription(const InputMessagePtr& msg, int x, int y, int z, int width, int height);

protected:
    void onConnect() override;
    void onRecv(const InputMessagePtr& inputMessage) override;
    void onError(const boost::system::error_code& error) override;

private:
    // Dispatch (protocolgamedispatch.cpp).
    static const HandlerTable& handlers();
    void parsePairing(const InputMessagePtr& msg);
    bool scriptHandled(int opcode, const InputMessagePtr& msg);
    void parseArenaEnvelope(const InputMessagePtr& msg);
    static void registerDispatchHandlers(HandlerTable& table);

    // ---- Handler groups. Each group lives in its own source, declares its handlers in its own
    // block below and fills its opcodes in from its register function; handlers() calls every
    // register function once. A group not built yet registers nothing, and its opcodes fail as
    // unhandled.

    // Login-stage and keep-alive messages (protocolgameloginstage.cpp).
    static void registerLoginStageHandlers(HandlerTable& table);
    void parseLoginOrPendingGame(const InputMessagePtr& msg);
    void parseLogin(const InputMessagePtr& msg);
    void parsePendingGame(const InputMessagePtr& msg);
    void parseEnterGame(const InputMessagePtr& msg);
    void parseUpdateNeeded(const InputMessagePtr& msg);
    void parseLoginError(const InputMessagePtr& msg);
    void parseLoginAdvice(const InputMessagePtr& msg);
    void parseLoginWait(const InputMessagePtr& msg);
    void parseLoginToken(const InputMessagePtr& msg);
    void parsePingOpcode29(const InputMessagePtr& msg);
    void parsePingOpcode30(const InputMessagePtr& msg);
    void parsePing(const InputMessagePtr& msg);
    void parsePingBack(const InputMessagePtr& msg);
    void parseChallenge(const InputMessagePtr& msg);
    void parsePlayerBlessings(const InputMessagePtr& msg);
    void parseUnjustifiedStats(const InputMessagePtr& msg);
    void parsePvpSituations(const InputMessagePtr& msg);
    void parseStoreOffers(const InputMessagePtr& msg);
    void parseDroppedByte(const InputMessagePtr& msg);
    void parseDroppedTwoBytes(const InputMessagePtr& msg);
    void parseDroppedU32(const InputMessagePtr& msg);
    void parseDroppedU32AndByte(const InputMessagePtr& msg);
    void parseDroppedFlaggedPair(const InputMessagePtr& msg);

    // Extended opcodes (protocolgameextendedopcodes.cpp).
    static void registerExtendedOpcodeHandlers(HandlerTable& table);
    void parseExtendedOpcode(const InputMessagePtr& msg);

    // Thing readers and world messages: opcodes 51, 100 to 109, 130 to 149 (protocolgameworld.cpp).
    static void registerWorldHandlers(HandlerTable& table);
    // The map (protocolgamemap.cpp).
    void parseChangeMapAwareRange(const InputMessagePtr& msg);
    void parseMapDescription(const InputMessagePtr& msg);
    void parseMapMoveNorth(const InputMessagePtr& msg);
    void parseMapMoveEast(const InputMessagePtr& msg);
    void parseMapMoveSouth(const InputMessagePtr& msg);
    void parseMapMoveWest(const InputMessagePtr& msg);
    void parseUpdateTile(const InputMessagePtr& msg);
    void parseFloorChangeUp(const InputMessagePtr& msg);
    void parseFloorChangeDown(const InputMessagePtr& msg);
    // The strip entering the aware area after a step by (dx, dy).
    void parseMapMove(const InputMessagePtr& msg, int dx, int dy);
    // The position a move or floor change starts from: read with feature 31, else the centre.
    Position moveStartPosition(const InputMessagePtr& msg);
    // Single things on tiles (protocolgametiles.cpp).
    void parseTileAddThing(const InputMessagePtr& msg);
    void parseTileTransformThing(const InputMessagePtr& msg);
    void parseTileRemoveThing(const InputMessagePtr& msg);
    void parseCreatureMove(const InputMessagePtr& msg);
    // Creature updates, effects and the world light (protocolgameworld.cpp).
    void parseWorldLight(const InputMessagePtr& msg);
    void parseMagicEffect(const InputMessagePtr& msg);
    void parseAnimatedText(const InputMessagePtr& msg);
    void parseDistanceMissile(const InputMessagePtr& msg);
    void parseCreatureMark(const InputMessagePtr& msg);
    void parseTrappers(const InputMessagePtr& msg);
    void parseCreatureHealth(const InputMessagePtr& msg);
    void parseCreatureLight(const InputMessagePtr& msg);
    void parseCreatureOutfit(const InputMessagePtr& msg);
    void parseCreatureSpeed(const InputMessagePtr& msg);
    void parseCreatureSkulls(const InputMessagePtr& msg);
    void parseCreatureShields(const InputMessagePtr& msg);
    void parseCreatureUnpass(const InputMessagePtr& msg);
    void parseCreaturesMark(const InputMessagePtr& msg);
    void parsePlayerHelpers(const InputMessagePtr& msg);
    void parseCreatureType(const InputMessagePtr& msg);

    // Player state, container, trade, talk, VIP, quest, dialog and store messages
    // (protocolgameplayer.cpp).
    static void registerPlayerHandlers(HandlerTable& table);

    // Ability messages: opcodes 53 and 55 (protocolgameability.cpp).
    static void registerAbilityHandlers(HandlerTable& table);

    // ---- End of the handler groups.

    static std::string describe(const std::string& value) { return value; }
    static std::string describe(const char* value) { return value; }
    static std::string describe(bool value) { return value ? "true" : "false"; }
    static std::string describe(int64 value) { return std::to_string(value); }
    static std::string describe(const Position& position);
    static std::string describe(const Outfit& outfit) { return std::to_string(outfit.getId()); }

    template<typename... Args>
    void record(const char* name, const Args&... args)
    {
        if(allowedToSend())
            m_sent.push_back({name, {describe(argument(args))...}});
    }
    template<typename T>
    static auto argument(const T& value)
    {
        if constexpr(std::is_integral_v<T> && !std::is_same_v<T, bool>)
            return static_cast<int64>(value);
        else
            return value;
    }
    static bool allowedToSend();
    // Items read one after the other, as trades and containers list them.
    std::vector<ItemPtr> getItemList(const InputMessagePtr& msg, int count);

    // Login message pieces (protocolgame.cpp).
    void addLoginCredentials(const OutputMessagePtr& msg);
    void addLoginExtendedData(const OutputMessagePtr& msg);
    void refuseLogin(const std::string& reason);

    bool m_paired = false;
    bool m_extendedOpcodes = false;
    bool m_gameInitialized = false;
    bool m_mapKnown = false;
    bool m_firstMessage = true;
    std::string m_accountName;
    std::string m_accountPassword;
    std::string m_authenticatorToken;
    std::string m_sessionKey;
    std::string m_characterName;
    MissilePtr m_pendingMissile;
    CreaturePtr m_localPlayer;
    std::vector<SentMessage> m_sent;
};
