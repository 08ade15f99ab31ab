// The arena's one outgoing message: its envelope around a frame payload.
#include <client/game/protocolgame.h>

#include <cstdio>

void ProtocolGame::sendArenaEnvelope(const std::vector<uint8>& payload)
{
    if(payload.size() < 4 || payload.size() > 2052)
        return;
    std::string hex;
    char pair[3];
    for(uint8 byte : payload) {
        std::snprintf(pair, sizeof pair, "%02X", byte);
        hex += pair;
    }
    record("sendArenaEnvelope", hex);
}
