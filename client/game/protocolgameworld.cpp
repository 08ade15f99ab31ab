// Thing readers and world messages (opcodes 51, 100 to 109, 130 to 149).
#include <client/game/protocolgame.h>

void ProtocolGame::registerWorldHandlers(HandlerTable&) {}
