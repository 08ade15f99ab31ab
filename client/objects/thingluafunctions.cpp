/*
 * Publishes Thing to Lua in three groups: identity and place, tests of kind, and tests of
 * appearance. The functions are bound on the base class, so a script can ask the same questions of
 * any thing it holds. No create function is bound, as Thing's constructor is protected and only
 * its kinds can be made.
 */
#include <client/objects/thingluafunctions.h>

#include <client/map/positionluacasts.h>
#include <client/objects/container.h>
#include <client/objects/thing.h>
#include <client/objects/thingtypeluafunctions.h>
#include <client/map/tile.h>
#include <framework/lua/luainterface.h>

namespace {

void registerPlace()
{
    using T = Thing;
    g_lua.bindClassMemberFunction<T>("setId", &T::setId);
    // Scripts take the same path as C++: the hook runs, but only when the position differs from
    // the current one.
    g_lua.bindClassMemberFunction<T>("setPosition", &T::setPosition);
    g_lua.bindClassMemberFunction<T>("getId", &T::getId);
    g_lua.bindClassMemberFunction<T>("getPosition", &T::getPosition);
    g_lua.bindClassMemberFunction<T>("getStackPriority", &T::getStackPriority);
    // A script gets the slot for an item at x 65535, otherwise the tile's answer, or -1 when there
    // is no tile.
    g_lua.bindClassMemberFunction<T>("getStackPos", &T::getStackPos);
    g_lua.bindClassMemberFunction<T>("getAnimationPhases", &T::getAnimationPhases);
    g_lua.bindClassMemberFunction<T>("getTile", &T::getTile);
    // Null for a thing on the map or in an inventory slot.
    g_lua.bindClassMemberFunction<T>("getParentContainer", &T::getParentContainer);
}

// These are virtual members, so a call lands in the object's override: isStaticText bound here
// answers true for a StaticText.
void registerKinds()
{
    using T = Thing;
    g_lua.bindClassMemberFunction<T>("isItem", &T::isItem);
    g_lua.bindClassMemberFunction<T>("isMonster", &T::isMonster);
    g_lua.bindClassMemberFunction<T>("isNpc", &T::isNpc);
    g_lua.bindClassMemberFunction<T>("isCreature", &T::isCreature);
    g_lua.bindClassMemberFunction<T>("isEffect", &T::isEffect);
    g_lua.bindClassMemberFunction<T>("isMissile", &T::isMissile);
    g_lua.bindClassMemberFunction<T>("isPlayer", &T::isPlayer);
    g_lua.bindClassMemberFunction<T>("isLocalPlayer", &T::isLocalPlayer);
    g_lua.bindClassMemberFunction<T>("isAnimatedText", &T::isAnimatedText);
    g_lua.bindClassMemberFunction<T>("isStaticText", &T::isStaticText);
}

// These members are not virtual; their answers vary by object through rawGetThingType. A test
// added to Thing needs its own line here to be bound with them.
void registerAppearanceTests()
{
    using T = Thing;
    g_lua.bindClassMemberFunction<T>("isGround", &T::isGround);
    g_lua.bindClassMemberFunction<T>("isGroundBorder", &T::isGroundBorder);
    g_lua.bindClassMemberFunction<T>("isOnBottom", &T::isOnBottom);
    g_lua.bindClassMemberFunction<T>("isOnTop", &T::isOnTop);
    g_lua.bindClassMemberFunction<T>("isContainer", &T::isContainer);
    g_lua.bindClassMemberFunction<T>("isForceUse", &T::isForceUse);
    g_lua.bindClassMemberFunction<T>("isMultiUse", &T::isMultiUse);
    g_lua.bindClassMemberFunction<T>("isRotateable", &T::isRotateable);
    g_lua.bindClassMemberFunction<T>("isNotMoveable", &T::isNotMoveable);
    g_lua.bindClassMemberFunction<T>("isPickupable", &T::isPickupable);
    g_lua.bindClassMemberFunction<T>("isIgnoreLook", &T::isIgnoreLook);
    g_lua.bindClassMemberFunction<T>("isStackable", &T::isStackable);
    g_lua.bindClassMemberFunction<T>("isHookSouth", &T::isHookSouth);
    g_lua.bindClassMemberFunction<T>("isTranslucent", &T::isTranslucent);
    g_lua.bindClassMemberFunction<T>("isFullGround", &T::isFullGround);
    g_lua.bindClassMemberFunction<T>("isMarketable", &T::isMarketable);
    g_lua.bindClassMemberFunction<T>("getMarketData", &T::getMarketData);
    g_lua.bindClassMemberFunction<T>("isUsable", &T::isUsable);
    g_lua.bindClassMemberFunction<T>("isWrapable", &T::isWrapable);
    g_lua.bindClassMemberFunction<T>("isUnwrapable", &T::isUnwrapable);
    g_lua.bindClassMemberFunction<T>("isTopEffect", &T::isTopEffect);
    g_lua.bindClassMemberFunction<T>("isLyingCorpse", &T::isLyingCorpse);
}

} // namespace

void registerThingLuaFunctions()
{
    // The class is registered before the three groups bind functions to it; the groups do not
    // depend on each other's order.
    g_lua.registerClass<Thing>();
    registerPlace();
    registerKinds();
    registerAppearanceTests();
}
