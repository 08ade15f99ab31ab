/*
 * Registers the base class with Lua and binds its position accessors and four of its kind queries.
 */
#include <client/placeholders/placeholderthingluafunctions.h>

#include <client/map/positionluacasts.h>
#include <client/placeholders/placeholderthing.h>
#include <framework/lua/luainterface.h>

void registerPlaceholderThingLuaFunctions()
{
    g_lua.registerClass<Thing>();
    g_lua.bindClassMemberFunction<Thing>("setPosition", &Thing::setPosition);
    g_lua.bindClassMemberFunction<Thing>("getPosition", &Thing::getPosition);
    // A pointer to a virtual member dispatches on the object, so a subclass's override answers
    // here without a binding of its own.
    g_lua.bindClassMemberFunction<Thing>("isCreature", &Thing::isCreature);
    g_lua.bindClassMemberFunction<Thing>("isPlayer", &Thing::isPlayer);
    g_lua.bindClassMemberFunction<Thing>("isNpc", &Thing::isNpc);
    g_lua.bindClassMemberFunction<Thing>("isMonster", &Thing::isMonster);
}
