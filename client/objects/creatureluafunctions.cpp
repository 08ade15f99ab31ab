/*
 * Makes creatures available to Lua scripts. The base class is registered on top of Thing with a
 * create function, and its getters and setters are bound under the same names as the C++ methods.
 * The three kinds are registered with Creature as their base and get no functions of their own
 * here. The base class and the kinds can be registered by separate calls, or by one call that does
 * the base class first.
 */
#include <client/objects/creatureluafunctions.h>

#include <client/map/positionluacasts.h>
#include <client/objects/monster.h>
#include <client/objects/npc.h>
#include <client/objects/outfitluacasts.h>
#include <client/objects/player.h>
#include <framework/lua/luainterface.h>

namespace {

void registerGetters()
{
    using C = Creature;
    g_lua.bindClassMemberFunction<C>("getId", &C::getId);
    g_lua.bindClassMemberFunction<C>("getName", &C::getName);
    g_lua.bindClassMemberFunction<C>("getHealthPercent", &C::getHealthPercent);
    g_lua.bindClassMemberFunction<C>("getSpeed", &C::getSpeed);
    g_lua.bindClassMemberFunction<C>("getBaseSpeed", &C::getBaseSpeed);
    g_lua.bindClassMemberFunction<C>("getSkull", &C::getSkull);
    g_lua.bindClassMemberFunction<C>("getShield", &C::getShield);
    g_lua.bindClassMemberFunction<C>("getEmblem", &C::getEmblem);
    g_lua.bindClassMemberFunction<C>("getType", &C::getType);
    g_lua.bindClassMemberFunction<C>("getIcon", &C::getIcon);
    g_lua.bindClassMemberFunction<C>("getOutfit", &C::getOutfit);
    g_lua.bindClassMemberFunction<C>("getDirection", &C::getDirection);
    // A member pointer carries no default arguments, so the bound function has both parameters,
    // ignoreDiagonal and the direction.
    g_lua.bindClassMemberFunction<C>("getStepDuration", &C::getStepDuration);
    g_lua.bindClassMemberFunction<C>("getStepProgress", &C::getStepProgress);
    g_lua.bindClassMemberFunction<C>("getWalkTicksElapsed", &C::getWalkTicksElapsed);
    g_lua.bindClassMemberFunction<C>("getStepTicksLeft", &C::getStepTicksLeft);
    g_lua.bindClassMemberFunction<C>("isWalking", &C::isWalking);
    g_lua.bindClassMemberFunction<C>("isInvisible", &C::isInvisible);
    g_lua.bindClassMemberFunction<C>("isDead", &C::isDead);
    g_lua.bindClassMemberFunction<C>("isRemoved", &C::isRemoved);
    g_lua.bindClassMemberFunction<C>("canBeSeen", &C::canBeSeen);
}

void registerSetters()
{
    using C = Creature;
    g_lua.bindClassMemberFunction<C>("setOutfit", &C::setOutfit);
    // The second argument is the length of the fade in milliseconds; with 0 or less the colour
    // changes at once.
    g_lua.bindClassMemberFunction<C>("setOutfitColor", &C::setOutfitColor);
    g_lua.bindClassMemberFunction<C>("setDirection", &C::setDirection);
    g_lua.bindClassMemberFunction<C>("setSkullTexture", &C::setSkullTexture);
    g_lua.bindClassMemberFunction<C>("setShieldTexture", &C::setShieldTexture);
    g_lua.bindClassMemberFunction<C>("setEmblemTexture", &C::setEmblemTexture);
    g_lua.bindClassMemberFunction<C>("setTypeTexture", &C::setTypeTexture);
    g_lua.bindClassMemberFunction<C>("setIconTexture", &C::setIconTexture);
    // Unlike the timed square, this one starts no timer, so a script has to pair it with
    // hideStaticSquare.
    g_lua.bindClassMemberFunction<C>("showStaticSquare", &C::showStaticSquare);
    g_lua.bindClassMemberFunction<C>("hideStaticSquare", &C::hideStaticSquare);
    // The cast picks the overload with whole numbers; jump also exists with floats, so the bare
    // name would be ambiguous.
    g_lua.bindClassMemberFunction<C>("jump", static_cast<void (C::*)(int, int)>(&C::jump));
}

} // namespace

void registerCreatureClassLuaFunctions()
{
    g_lua.registerClass<Creature, Thing>();
    // Scripts may pass anything to create; a new creature takes nothing from it.
    g_lua.bindClassStaticFunction<Creature>("create", [] { return CreaturePtr(new Creature); });
    registerGetters();
    registerSetters();
}

// Each kind names Creature as its base, so call this after registerCreatureClassLuaFunctions.
void registerCreatureKindLuaFunctions()
{
    g_lua.registerClass<Player, Creature>();
    g_lua.registerClass<Npc, Creature>();
    g_lua.registerClass<Monster, Creature>();
}

void registerCreatureLuaFunctions()
{
    registerCreatureClassLuaFunctions();
    registerCreatureKindLuaFunctions();
}
