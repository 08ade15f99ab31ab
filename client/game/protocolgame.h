#pragma once

#include <string>
#include <vector>

#include <client/map/direction.h>
#include <client/map/position.h>
#include <client/objects/outfit.h>
#include <framework/net/protocol.h>

class ProtocolGame;
using ProtocolGamePtr = stdext::shared_object_ptr<ProtocolGame>;

// The game connection as far as the session drives it: it logs in over TLS, reads and drops
// what the server sends, and reports connection errors to g_game. The client messages are not
// written yet: each send operation writes down its name and arguments, after the same call guard
// check a real send makes, so the session's actions can be read back.
class ProtocolGame : public Protocol
{
public:
    struct SentMessage
    {
        std::string name;
        std::vector<std::string> arguments;
        bool operator==(const SentMessage& other) const = default;
    };

    void login(const std::string& accountName, const std::string& accountPassword, const std::string& host, uint16 port,
               const std::string& characterName, const std::string& authenticatorToken, const std::string& sessionKey);

    void sendLogout() { record("sendLogout"); }
    void sendEnterGame() { record("sendEnterGame"); }
    void sendPing() { record("sendPing"); }
    void sendPingBack() { record("sendPingBack"); }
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
    // One arena envelope around the payload; a payload outside 4..2052 bytes is dropped.
    void sendArenaEnvelope(const std::vector<uint8>& payload);

    const std::string& getAccountName() const { return m_accountName; }
    const std::string& getCharacterName() const { return m_characterName; }

    // What was sent so far, and forgets it.
    std::vector<SentMessage> takeSentMessages();

protected:
    void onConnect() override;
    void onRecv(const InputMessagePtr& inputMessage) override;
    void onError(const boost::system::error_code& error) override;

private:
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

    std::string m_accountName;
    std::string m_accountPassword;
    std::string m_authenticatorToken;
    std::string m_sessionKey;
    std::string m_characterName;
    std::vector<SentMessage> m_sent;
};
