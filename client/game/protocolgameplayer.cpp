// Player state, container, trade, talk, VIP, quest, dialog and store messages.
#include <client/game/protocolgame.h>

void ProtocolGame::registerPlayerHandlers(HandlerTable&) {}
