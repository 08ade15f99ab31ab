#include <client/objects/containerluafunctions.h>

#include <client/objects/container.h>
#include <framework/lua/luainterface.h>

void registerContainerLuaFunctions()
{
    using C = Container;
    g_lua.registerClass<C>();
    g_lua.bindClassMemberFunction<C>("getId", &C::getId);
}
