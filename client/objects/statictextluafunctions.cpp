/*
 * Lets scripts create a bubble, add lines to it and set its text, font and colour.
 */
#include <client/objects/statictextluafunctions.h>

#include <client/objects/statictext.h>
#include <framework/lua/luainterface.h>

void registerStaticTextLuaFunctions()
{
    using T = StaticText;
    // With Thing named as the base class, a bubble also answers Thing's functions, such as
    // setPosition.
    g_lua.registerClass<T, Thing>();
    g_lua.bindClassStaticFunction<T>("create", [] { return StaticTextPtr(new StaticText); });
    g_lua.bindClassMemberFunction<T>("addMessage", &T::addMessage);
    g_lua.bindClassMemberFunction<T>("setText", &T::setText);
    g_lua.bindClassMemberFunction<T>("setFont", &T::setFont);
    g_lua.bindClassMemberFunction<T>("setColor", &T::setColor);
    g_lua.bindClassMemberFunction<T>("getColor", &T::getColor);
}
