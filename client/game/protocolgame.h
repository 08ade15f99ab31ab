#pragma once

#include <string>
#include <vector>

#include <client/map/direction.h>
#include <client/map/position.h>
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
