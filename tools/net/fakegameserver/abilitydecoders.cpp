// Decoders of the ability messages the client sends.
#include <tools/net/fakegameserver/clientdecoders.h>

namespace fgs {

void registerAbilityDecoders(ClientDecoderTable&) {}

} // namespace fgs
