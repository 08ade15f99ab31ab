#pragma once

#include <bench/map/appearancebenchfixture.h>
#include <client/game/game.h>
#include <client/game/protocolgame.h>
#include <client/game/protocolgameluafunctions.h>
#include <client/objects/localplayer.h>
#include <framework/net/netluafunctions.h>
#include <tools/net/fakegameserver/loginrecords.h>

// The appearance fixture plus the local player and a protocol paired by the fake server's first
// record, into which a benchmark feeds the server's records as one message.
class ProtocolBenchFixture : public AppearanceBenchFixture
{
public:
    explicit ProtocolBenchFixture(int clientVersion) : AppearanceBenchFixture(clientVersion)
    {
        // The protocol offers each record to its Lua hook, so its class must be known.
        registerNetLuaFunctions();
        registerProtocolGameLuaFunctions();
    }

    void parse(const std::string& records)
    {
        const InputMessagePtr msg(new InputMessage);
        msg->setBuffer(records);
        m_protocol->parseMessage(msg);
    }

    fgs::SessionConfig config;

protected:
    // Once the appearances are loaded and g_map is up.
    void openProtocol()
    {
        g_game.setLocalPlayer(LocalPlayerPtr(new LocalPlayer));
        m_protocol = ProtocolGamePtr(new ProtocolGame);
        parse(fgs::records::pairing());
    }
    void closeProtocol()
    {
        m_protocol = nullptr;
        g_game.setLocalPlayer(nullptr);
    }

private:
    ProtocolGamePtr m_protocol;
};
