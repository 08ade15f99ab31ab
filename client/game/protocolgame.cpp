#include <client/game/protocolgame.h>

#include <client/game/game.h>

void ProtocolGame::login(const std::string& accountName, const std::string& accountPassword, const std::string& host,
                         uint16 port, const std::string& characterName, const std::string& authenticatorToken,
                         const std::string& sessionKey)
{
    m_accountName = accountName;
    m_accountPassword = accountPassword;
    m_authenticatorToken = authenticatorToken;
    m_sessionKey = sessionKey;
    m_characterName = characterName;
    connect(host, port);
}

void ProtocolGame::sendAutoWalk(const std::vector<Qzc::Direction>& path)
{
    std::string directions;
    for(Qzc::Direction direction : path)
        directions += std::to_string(static_cast<int>(direction));
    record("sendAutoWalk", directions);
}

std::vector<ProtocolGame::SentMessage> ProtocolGame::takeSentMessages()
{
    return std::exchange(m_sent, {});
}

// The server's messages are not read yet: every frame is taken and dropped.
void ProtocolGame::onConnect()
{
    recv();
}

void ProtocolGame::onRecv(const InputMessagePtr&)
{
    if(isConnected())
        recv();
}

void ProtocolGame::onError(const boost::system::error_code& error)
{
    g_game.processConnectionError(error);
    disconnect();
}

std::string ProtocolGame::describe(const Position& position)
{
    return std::to_string(position.x) + " " + std::to_string(position.y) + " " + std::to_string(position.z);
}

bool ProtocolGame::allowedToSend()
{
    return g_game.checkBotProtection();
}
