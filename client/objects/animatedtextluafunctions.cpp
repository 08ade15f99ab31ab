/*
 * Registers AnimatedText with Lua as deriving from Thing, binding no methods.
 */
#include <client/objects/animatedtextluafunctions.h>

#include <client/objects/animatedtext.h>
#include <framework/lua/luainterface.h>

void registerAnimatedTextLuaFunctions()
{
    g_lua.registerClass<AnimatedText, Thing>();
}
