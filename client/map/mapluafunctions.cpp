#include <client/map/mapluafunctions.h>

#include <client/map/positionluacasts.h>

void registerMapLuaFunctions()
{
    g_lua.bindGlobalFunction("getAngleFromPos", getAngleFromPos);
    g_lua.bindGlobalFunction("getDirectionFromPos", getDirectionFromPos);
}
