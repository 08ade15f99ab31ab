#pragma once

#include <string>
#include <vector>

#include <client/game/protocolgame.h>
#include <tests/net/nettestsupport.h>
#include <tools/net/fakegameserver/fakegameserver.h>

namespace gametest {

// The client messages the server decoded since `seen`, which moves past them. A marker that no
// writer sends, written past the bot check, tells when everything before it has arrived.
inline std::vector<std::string> takeSent(const ProtocolGamePtr& protocol, const fgs::FakeGameServer& server,
                                         size_t& seen)
{
    if(!protocol || !protocol->isConnected())
        return {};
    const OutputMessagePtr marker(new OutputMessage);
    marker->addU8(255);
    protocol->Protocol::send(marker);
    std::vector<std::string> lines;
    nettest::pumpUntil([&] {
        const std::vector<std::string> log = server.logFrom(seen);
        for(size_t i = 0; i < log.size(); ++i) {
            if(log[i].rfind("255 unknown", 0) == 0) {
                lines.assign(log.begin(), log.begin() + static_cast<long>(i));
                seen += i + 1;
                return true;
            }
        }
        return false;
    });
    return lines;
}

} // namespace gametest
