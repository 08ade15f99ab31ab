// The arena's one outgoing message: its envelope around a frame payload.
#include <client/game/protocolgame.h>

#include <client/arena/arenanet.h>

void ProtocolGame::sendArenaEnvelope(const std::vector<uint8>& payload)
{
    if(const OutputMessagePtr message = ArenaNet::buildEnvelope(payload))
        send(message);
}
