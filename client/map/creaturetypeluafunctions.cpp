/*
 * Makes the creature manager and the creature types reachable from Lua. Functions of the
 * g_creatures table act on the one global manager, while those of the class act on the type object
 * a script holds. The table is filled in two halves, types and spawns, and must exist before
 * either half is bound.
 */
#include <client/map/creaturetypeluafunctions.h>

#include <client/map/creaturemanager.h>
#include <client/map/positionluacasts.h>
#include <client/map/spawn.h>
#include <client/objects/creature.h>
#include <client/objects/outfitluacasts.h>
#include <framework/lua/luainterface.h>

namespace {

// The three loaders bound here throw when they fail, whereas loadSpawns and saveSpawns in the
// other half log and return.
void registerTypes()
{
    using M = CreatureManager;
    const std::string g = "g_creatures";
    g_lua.bindSingletonFunction(g, "getCreatures", &M::getCreatures, &g_creatures);
    g_lua.bindSingletonFunction(g, "getCreatureByName", &M::getCreatureByName, &g_creatures);
    g_lua.bindSingletonFunction(g, "getCreatureByLook", &M::getCreatureByLook, &g_creatures);
    g_lua.bindSingletonFunction(g, "loadMonsters", &M::loadMonsters, &g_creatures);
    g_lua.bindSingletonFunction(g, "loadNpcs", &M::loadNpcs, &g_creatures);
    g_lua.bindSingletonFunction(g, "loadSingleCreature", &M::loadSingleCreature, &g_creatures);
    g_lua.bindSingletonFunction(g, "isLoaded", &M::isLoaded, &g_creatures);
    g_lua.bindSingletonFunction(g, "clear", &M::clear, &g_creatures);
}

// A script has to get isLoaded to true before it calls loadSpawns, which otherwise only logs a
// warning. Both getSpawn and getSpawnForPlacePos may answer null.
void registerSpawns()
{
    using M = CreatureManager;
    const std::string g = "g_creatures";
    g_lua.bindSingletonFunction(g, "getSpawn", &M::getSpawn, &g_creatures);
    g_lua.bindSingletonFunction(g, "getSpawnForPlacePos", &M::getSpawnForPlacePos, &g_creatures);
    g_lua.bindSingletonFunction(g, "addSpawn", &M::addSpawn, &g_creatures);
    g_lua.bindSingletonFunction(g, "loadSpawns", &M::loadSpawns, &g_creatures);
    g_lua.bindSingletonFunction(g, "saveSpawns", &M::saveSpawns, &g_creatures);
    g_lua.bindSingletonFunction(g, "isSpawnLoaded", &M::isSpawnLoaded, &g_creatures);
    g_lua.bindSingletonFunction(g, "clearSpawns", &M::clearSpawns, &g_creatures);
    g_lua.bindSingletonFunction(g, "getSpawns", &M::getSpawns, &g_creatures);
    g_lua.bindSingletonFunction(g, "deleteSpawn", &M::deleteSpawn, &g_creatures);
}

} // namespace

void registerCreaturesLuaFunctions()
{
    g_lua.registerSingletonClass("g_creatures");
    registerTypes();
    registerSpawns();
}

// Direction and race have no binding here, although cast also copies the direction to the creature
// it makes.
void registerCreatureTypeClassLuaFunctions()
{
    using T = CreatureType;
    g_lua.registerClass<T>();
    // A constructor has no address that could be bound, so a lambda makes the object and hands it
    // over in a shared pointer.
    g_lua.bindClassStaticFunction<T>("create", [] { return CreatureTypePtr(new CreatureType); });
    g_lua.bindClassMemberFunction<T>("setName", &T::setName);
    g_lua.bindClassMemberFunction<T>("setOutfit", &T::setOutfit);
    g_lua.bindClassMemberFunction<T>("setSpawnTime", &T::setSpawnTime);
    g_lua.bindClassMemberFunction<T>("getName", &T::getName);
    g_lua.bindClassMemberFunction<T>("getOutfit", &T::getOutfit);
    g_lua.bindClassMemberFunction<T>("getSpawnTime", &T::getSpawnTime);
    g_lua.bindClassMemberFunction<T>("cast", &T::cast);
}

void registerCreatureTypeLuaFunctions()
{
    registerCreaturesLuaFunctions();
    registerCreatureTypeClassLuaFunctions();
}
