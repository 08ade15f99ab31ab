#pragma once

#include <array>
#include <string>
#include <vector>

#include <client/game/messagefaults.h>
#include <client/map/direction.h>
#include <client/map/position.h>
#include <client/objects/outfit.h>
#include <framework/lua/lualookupmiss.h>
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
    // One arena envelope around the payload (protocolgamearena.cpp); a payload outside 4..2052
    // bytes is dropped.
    void sendArenaEnvelope(const std::vector<uint8>& payload);

    // Client messages (protocolgamesend.cpp), each one message through send().
    void sendLogout();
    void sendEnterGame();
    void sendChangeFightModes(int fightMode, int chaseMode, bool safeFight, int pvpMode);
    void sendWalkNorth();
    void sendWalkEast();
    void sendWalkSouth();
    void sendWalkWest();
    void sendWalkNorthEast();
    void sendWalkSouthEast();
    void sendWalkSouthWest();
    void sendWalkNorthWest();
    void sendTurnNorth();
    void sendTurnEast();
    void sendTurnSouth();
    void sendTurnWest();
    void sendStop();
    void sendAutoWalk(const std::vector<Qzc::Direction>& path);
    void sendAttack(uint32 creatureId, uint32 sequence);
    void sendFollow(uint32 creatureId, uint32 sequence);
    void sendCancelAttackAndFollow();
    // Nothing for an empty text; a text of 256 bytes or more is refused with an error.
    void sendTalk(int mode, int channelId, const std::string& receiver, const std::string& message);
    void sendLook(const Position& position, int itemId, int stackPos);
    void sendLookCreature(uint32 creatureId);
    void sendMove(const Position& from, int itemId, int stackPos, const Position& to, int count);
    void sendRotateItem(const Position& position, int itemId, int stackPos);
    void sendUseItem(const Position& position, int itemId, int stackPos, int index);
    void sendUseItemWith(const Position& from, int itemId, int fromStackPos, const Position& to, int toThingId,
                         int toStackPos);
    void sendUseOnCreature(const Position& position, int itemId, int stackPos, uint32 creatureId);
    // The aim goes out as the map widget computed it.
    void sendUseProjectile(const Position& position, int itemId, int stackPos, uint32 aimX, uint32 aimY, int aimFloor);
    void sendUpContainer(int containerId);
    void sendCloseContainer(int containerId);
    void sendRefreshContainer(int containerId);
    void sendInspectNpcTrade(int itemId, int count);
    void sendBuyItem(int itemId, int subType, int amount, bool ignoreCapacity, bool buyWithBackpack);
    void sendSellItem(int itemId, int subType, int amount, bool ignoreEquipped);
    void sendRequestTrade(const Position& position, int itemId, int stackPos, uint32 creatureId);
    void sendEquipItem(int itemId, int countOrSubType);
    // Sends the sub type before the item id.
    void sendRequestItemInfo(int itemId, int subType, int index);
    void sendRequestChannels();
    void sendCloseNpcChannel();
    void sendOpenOwnChannel();
    void sendLeaveParty();
    void sendRequestOutfit();
    void sendCloseNpcTrade();
    void sendAcceptTrade();
    void sendRejectTrade();
    void sendCancelRuleViolation();
    void sendRequestQuestLog();
    void sendJoinChannel(int channelId);
    void sendLeaveChannel(int channelId);
    void sendInviteToParty(int creatureId);
    void sendJoinParty(int creatureId);
    void sendRevokeInvitation(int creatureId);
    void sendPassLeadership(int creatureId);
    void sendRemoveVip(int playerId);
    void sendRequestQuestLine(int questId);
    void sendOpenTransactionHistory(int entriesPerPage);
    void sendOpenPrivateChannel(const std::string& receiver);
    void sendInviteToOwnChannel(const std::string& name);
    void sendExcludeFromOwnChannel(const std::string& name);
    void sendAddVip(const std::string& name);
    void sendOpenRuleViolation(const std::string& reporter);
    void sendCloseRuleViolation(const std::string& reporter);
    void sendBugReport(const std::string& comment);
    void sendShareExperience(bool active);
    void sendMountStatus(bool mounted);
    void sendChangeOutfit(const Outfit& outfit);
    void sendEditVip(int playerId, const std::string& description, int iconId, bool notifyLogin);
    void sendInspectTrade(bool counterOffer, int index);
    void sendRuleViolation(const std::string& target, int reason, int action, const std::string& comment,
                           const std::string& statement, int statementId, bool ipBanishment);
    void sendDebugReport(const std::string& a, const std::string& b, const std::string& c, const std::string& d);
    void sendEditText(uint32 id, const std::string& text);
    // Sends the kind before the id.
    void sendEditList(uint32 id, int doorId, const std::string& text);
    void sendChangeMapAwareRange(int xRange, int yRange);
    void sendSeekInContainer(int containerId, int index);
    void sendRequestTransactionHistory(int page, int entriesPerPage);
    void sendAnswerModalDialog(uint32 dialogId, int button, int choice);
    void sendBrowseField(const Position& position);
    void sendBuyStoreOffer(int offerId, int productType, const std::string& name);
    void sendRequestStoreOffers(const std::string& categoryName, int serviceType);
    void sendTransferCoins(const std::string& recipient, int amount);
    void sendOpenStore(int serviceType, const std::string& category);

    // Ability requests (protocolgameabilitysend.cpp). The sync skips the bot check.
    void sendAbilitySync();
    void sendAbilityCast(uint8 slot, uint16 abilityId, uint32 targetId, uint32 targetStamp);
    void sendGroundAbilityCast(uint8 slot, uint16 abilityId, const Position& position);
    void sendAbilityUpgrade(uint8 slot);

    const std::string& getAccountName() const { return m_accountName; }
    const std::string& getCharacterName() const { return m_characterName; }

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
    // A creature's name as Game::formatCreatureName gives it, of at most 255 bytes: names are
    // kept with their creatures, speech bubbles and VIP entries and drawn in every frame.
    std::string getCreatureName(const InputMessagePtr& msg);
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
    void onFramingFault() override;

private:
    // A stream the session can no longer read (a record that fails to parse, a framing fault,
    // a first message that makes no sense) ends the session as a lost connection does.
    void endSession();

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
    // A position as the world group's log lines write it: its three numbers, space-separated.
    static std::string positionText(const Position& position);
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
    // Its floor is checked by the caller against the floor the message reaches.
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
    void parseAbilityMessage(const InputMessagePtr& msg);
    void parseProjectilePresentation(const InputMessagePtr& msg);

    // ---- End of the handler groups.

    // A fresh message that starts with the opcode (protocolgamesend.cpp).
    static OutputMessagePtr message(uint8 opcode);
    void sendOpcode(uint8 opcode);
    // Items read one after the other, as trades and containers list them.
    std::vector<ItemPtr> getItemList(const InputMessagePtr& msg, int count);
    // getThing once its opening value is read.
    ThingPtr getThingOfId(const InputMessagePtr& msg, uint16 id);
    // Whether that opening value is an item's id rather than a creature's or text's marker.
    static bool isItemId(uint16 id);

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
    OutputMessagePtr m_pingBackMessage;
    // "onOpcode" found nil (see scriptHandled).
    LuaLookupMiss m_opcodeHookMissing;
    MessageFaults m_messageFaults;
};
