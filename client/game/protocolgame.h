#pragma once

#include <array>
#include <string>
#include <vector>

#include <client/map/direction.h>
#include <client/map/position.h>
#include <client/objects/outfit.h>
#include <framework/net/outputmessage.h>
#include <framework/net/protocol.h>

class ProtocolGame;
using ProtocolGamePtr = stdext::shared_object_ptr<ProtocolGame>;
class Creature;
using CreaturePtr = stdext::shared_object_ptr<Creature>;
class Missile;
using MissilePtr = stdext::shared_object_ptr<Missile>;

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

    const std::string& getAccountName() const { return m_accountName; }
    const std::string& getCharacterName() const { return m_characterName; }

    bool isPaired() const { return m_paired; }
    bool extendedOpcodesEnabled() const { return m_extendedOpcodes; }
    bool isGameInitialized() const { return m_gameInitialized; }
    bool isMapKnown() const { return m_mapKnown; }

    // Runs one received message through the opcode table (protocolgamedispatch.cpp). Public so
    // that benchmarks and the fuzz target can feed messages without a connection.
    void parseMessage(const InputMessagePtr& msg);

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

    // Player state, container, trade, talk, VIP, quest, dialog and store messages
    // (protocolgameplayer.cpp).
    static void registerPlayerHandlers(HandlerTable& table);

    // Ability messages: opcodes 53 and 55 (protocolgameability.cpp).
    static void registerAbilityHandlers(HandlerTable& table);

    // ---- End of the handler groups.

    // A fresh message that starts with the opcode (protocolgamesend.cpp).
    static OutputMessagePtr message(uint8 opcode);
    void sendOpcode(uint8 opcode);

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
};
