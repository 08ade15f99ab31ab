// Random envelope payloads through the arena frame reader and the decoder of their type. Every
// payload must decode or be refused with the protocol error; nothing may read outside it.
#include <cstddef>
#include <cstdint>

#include <client/arena/arenanet.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        const ArenaNet::Message message = ArenaNet::decodePayload(data, size);
        const ArenaNet::ServerFrame frame = ArenaNet::decodeServerFrame(message);
        (void)frame;
    } catch(const ArenaNet::ProtocolError&) {}
    // The same bytes as a receive stream: frames are taken off the front until one is short.
    ArenaNet::Bytes buffer(data, data + size);
    ArenaNet::Message message;
    try {
        while(ArenaNet::extractFrame(buffer, message))
            if(message.body.size() > ArenaNet::kMaxBodyLength)
                __builtin_trap();
    } catch(const ArenaNet::ProtocolError&) {}
    return 0;
}
