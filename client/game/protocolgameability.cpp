// Ability messages (opcodes 53 and 55).
#include <client/game/protocolgame.h>

void ProtocolGame::registerAbilityHandlers(HandlerTable&) {}
