// Decoders of the session's own client messages: enter game, logout, pings, extended opcodes.
#include <tools/net/fakegameserver/clientdecoders.h>

namespace fgs {

void registerSessionDecoders(ClientDecoderTable& table)
{
    table[15] = {"enterGame", "", nullptr};
    table[20] = {"logout", "", nullptr};
    table[29] = {"ping", "", nullptr};
    table[30] = {"pingBack", "", nullptr};
    table[50] = {"extendedOpcode", "u8 str", nullptr};
}

} // namespace fgs
