/*
 * Exposes ProtocolGame to Lua as a class derived from Protocol: scripts get a new connection
 * object from create and call login, sendExtendedOpcode and addPosition on it as member functions.
 */
#include <client/game/protocolgameluafunctions.h>

#include <client/game/protocolgame.h>
#include <client/map/positionluacasts.h>
#include <framework/lua/luainterface.h>

void registerProtocolGameLuaFunctions()
{
    g_lua.registerClass<ProtocolGame, Protocol>();
    g_lua.bindClassStaticFunction<ProtocolGame>("create", [] { return ProtocolGamePtr(new ProtocolGame); });
    g_lua.bindClassMemberFunction<ProtocolGame>("login", &ProtocolGame::login);
    g_lua.bindClassMemberFunction<ProtocolGame>("sendExtendedOpcode", &ProtocolGame::sendExtendedOpcode);
    g_lua.bindClassMemberFunction<ProtocolGame>("addPosition", &ProtocolGame::addPosition);
}
