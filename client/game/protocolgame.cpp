// The session side of the game protocol: login, connection events, the login message, pings and
// the one send path.
#include <client/game/protocolgame.h>

#include <iostream>

#include <client/game/game.h>
#include <client/objects/creature.h>
#include <client/objects/missile.h>
#include <client/objects/thingtypemanager.h>
#include <framework/core/crypt.h>
#include <framework/core/logger.h>
#include <framework/lua/luainterface.h>
#include <framework/stdext/cast.h>
#include <framework/stdext/exception.h>
#include <framework/stdext/format.h>

namespace {

constexpr uint8 kLoginOpcode = 10;
constexpr uint8 kPingOpcode = 29;
constexpr uint8 kPingBackOpcode = 30;
constexpr uint8 kPingExtendedOpcode = 2;

bool feature(Qzc::GameFeature feature)
{
    return g_game.getFeature(feature);
}

} // namespace

ProtocolGame::ProtocolGame() = default;
ProtocolGame::~ProtocolGame() = default;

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

void ProtocolGame::onConnect()
{
    m_firstMessage = true;
    Protocol::onConnect();
    m_localPlayer = g_game.getLocalPlayer();
    if(feature(Qzc::MessageChecksum))
        enableChecksum();
    if(!feature(Qzc::LoginChallenge))
        sendLoginPacket(0, 0);
    recv();
}

void ProtocolGame::onRecv(const InputMessagePtr& inputMessage)
{
    if(m_firstMessage) {
        m_firstMessage = false;
        if(feature(Qzc::FirstMessageSize)) {
            // A size that disagrees with the frame means the stream is not ours: read nothing more.
            const int size = inputMessage->canRead(2) ? inputMessage->getU16() : -1;
            if(size != inputMessage->getUnreadSize()) {
                logTraceError("invalid message size");
                endSession();
                return;
            }
        }
    }
    parseMessage(inputMessage);
    recv();
}

void ProtocolGame::onError(const boost::system::error_code& error)
{
    g_game.processConnectionError(error);
    disconnect();
}

void ProtocolGame::onFramingFault()
{
    endSession();
}

void ProtocolGame::endSession()
{
    // Whoever else lets go of this protocol while the session ends, it lives to the return.
    const ProtocolGamePtr self(this);
    disconnect();
    if(g_game.getProtocolGame() == self)
        g_game.processDisconnect();
}

void ProtocolGame::send(const OutputMessagePtr& outputMessage)
{
    if(g_game.checkBotProtection())
        Protocol::send(outputMessage);
}

void ProtocolGame::sendPing()
{
    if(feature(Qzc::PingByExtendedOpcode)) {
        sendExtendedOpcode(kPingExtendedOpcode, "");
        return;
    }
    // The keep-alive bypasses the bot check: a refused script call must not end the session.
    const OutputMessagePtr msg(new OutputMessage);
    msg->addU8(kPingOpcode);
    Protocol::send(msg);
}

void ProtocolGame::sendPingBack()
{
    // One message serves every answer: a frame full of pings makes no buffer per ping.
    if(!m_pingBackMessage)
        m_pingBackMessage = OutputMessagePtr(new OutputMessage);
    m_pingBackMessage->reset();
    m_pingBackMessage->addU8(kPingBackOpcode);
    send(m_pingBackMessage);
}

void ProtocolGame::sendLoginPacket(uint32 challengeTimestamp, uint8 challengeRandom)
{
    const OutputMessagePtr msg(new OutputMessage);
    try {
        msg->addU8(kLoginOpcode);
        msg->addU16(static_cast<uint16>(g_game.getOs()));
        msg->addU16(static_cast<uint16>(g_game.getProtocolVersion()));
        if(feature(Qzc::ClientVersionInLogin))
            msg->addU32(static_cast<uint32>(g_game.getClientVersion()));
        if(feature(Qzc::AppearanceRevisionInLogin))
            msg->addU16(g_things.getContentRevision());
        if(feature(Qzc::LoginZeroByte))
            msg->addU8(0);

        const int blockStart = msg->getMessageSize();
        msg->addU8(0);
        if(feature(Qzc::EncryptedLogin)) {
            generateXteaKey();
            for(const uint32 word : getXteaKey())
                msg->addU32(word);
            msg->addU8(0);
        }
        addLoginCredentials(msg);
        if(feature(Qzc::LoginChallenge)) {
            msg->addU32(challengeTimestamp);
            msg->addU8(challengeRandom);
        }
        addLoginExtendedData(msg);

        const int rsaSize = g_crypt.rsaGetSize();
        const int blockSize = msg->getMessageSize() - blockStart;
        if(blockSize < rsaSize)
            msg->addPaddingBytes(rsaSize - blockSize);
        if(feature(Qzc::EncryptedLogin)) {
            // A longer block would leave its start outside the encrypted part: refuse it whole.
            if(blockSize > rsaSize)
                stdext::throw_exception(
                    stdext::format("login block of %d bytes exceeds the %d bytes of the key", blockSize, rsaSize));
            msg->encryptRsa();
        }
    } catch(const std::exception& e) {
        refuseLogin(e.what());
        return;
    }

    if(feature(Qzc::MessageChecksum))
        enableChecksum();
    send(msg);
    if(feature(Qzc::EncryptedLogin))
        enableXteaEncryption();
}

void ProtocolGame::addLoginCredentials(const OutputMessagePtr& msg)
{
    if(feature(Qzc::SessionKeyLogin)) {
        msg->addString(m_sessionKey);
        msg->addString(m_characterName);
        return;
    }
    if(feature(Qzc::AccountNameAsText)) {
        msg->addString(m_accountName);
    } else {
        uint32 account = 0;
        try {
            // A sign would wrap in the stream extraction: only digits make an account number.
            if(m_accountName.find_first_not_of("0123456789") != std::string::npos)
                throw stdext::cast_exception::make<std::string, uint32>();
            account = stdext::string_cast<uint32>(m_accountName);
        } catch(const stdext::cast_exception& e) {
            std::cerr << "CAST ERROR: " << e.what() << std::endl;
        }
        msg->addU32(account);
    }
    msg->addString(m_characterName);
    msg->addString(m_accountPassword);
    if(feature(Qzc::AuthenticatorToken))
        msg->addString(m_authenticatorToken);
}

// The hook's topmost result, when it is text, is one more field; a failing hook or a result that
// is not text adds nothing.
void ProtocolGame::addLoginExtendedData(const OutputMessagePtr& msg)
{
    const int results = callLuaFieldResults("getLoginExtendedData");
    if(results <= 0)
        return;
    std::string data;
    if(g_lua.isString(-1))
        data = g_lua.toString(-1);
    else
        g_logger.error("getLoginExtendedData did not return text; the login is sent without extended data");
    g_lua.pop(results);
    if(!data.empty())
        msg->addString(data);
}

void ProtocolGame::refuseLogin(const std::string& reason)
{
    g_logger.error(stdext::format("Unable to send login: %s", reason));
    g_game.processLoginError("Unable to prepare the login message.");
    disconnect();
}
