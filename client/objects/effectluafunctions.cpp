/*
 * Lets Lua scripts create effects; a new one has id 0 and draws nothing until setId.
 */
#include <client/objects/effectluafunctions.h>

#include <client/objects/effect.h>
#include <framework/lua/luainterface.h>

void registerEffectLuaFunctions()
{
    g_lua.registerClass<Effect, Thing>();
    g_lua.bindClassStaticFunction<Effect>("create", [] { return EffectPtr(new Effect); });
    g_lua.bindClassMemberFunction<Effect>("setId", &Effect::setId);
}
