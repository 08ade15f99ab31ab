/*
 * Gives Lua scripts access to the appearances: the g_things singleton loads, saves and looks them
 * up, and the ThingType class reads a single one. A script normally calls loadDat first, then
 * loadQzml to adjust what was loaded, then fetches appearances and queries them through the bound
 * members. Light and market data have no class of their own here and reach Lua as plain tables
 * built by the push_luavalue overloads.
 */
#include <client/objects/thingtypeluafunctions.h>

#include <client/objects/thingtypemanager.h>
#include <framework/lua/luainterface.h>

// Leaves one new table on the Lua stack and returns 1, the number of values pushed. Each setField
// stores the value pushed just before it, so the two calls must stay paired and in that order.
int push_luavalue(const Light& light)
{
    g_lua.createTable(0, 2);
    g_lua.pushInteger(light.intensity);
    g_lua.setField("intensity");
    g_lua.pushInteger(light.color);
    g_lua.setField("color");
    return 1;
}

int push_luavalue(const MarketData& market)
{
    // The second argument is the number of named fields to make room for; keep it in step with the
    // fields set below.
    g_lua.createTable(0, 6);
    g_lua.pushString(market.name);
    g_lua.setField("name");
    g_lua.pushInteger(market.category);
    g_lua.setField("category");
    g_lua.pushInteger(market.requiredLevel);
    g_lua.setField("requiredLevel");
    g_lua.pushInteger(market.restrictVocation);
    g_lua.setField("restrictVocation");
    g_lua.pushInteger(market.showAs);
    g_lua.setField("showAs");
    g_lua.pushInteger(market.tradeAs);
    g_lua.setField("tradeAs");
    return 1;
}

namespace {} // namespace

// Binds manager methods to the one g_things object, so scripts call them without an instance. The
// Lua name must stay g_things, because loadDat calls the script's onLoadDat through that name.
void registerThingsLuaFunctions()
{
    using M = ThingTypeManager;
    g_lua.registerSingletonClass("g_things");
    // Returns false after logging when reading fails, whereas saveDat throws if no dat is loaded.
    g_lua.bindSingletonFunction("g_things", "loadDat", &M::loadDat, &g_things);
    // Needs a loaded dat: entries whose id has no appearance are skipped with a warning. After an
    // error it returns false, but entries already applied stay applied.
    g_lua.bindSingletonFunction("g_things", "loadQzml", &M::loadQzml, &g_things);
    g_lua.bindSingletonFunction("g_things", "saveDat", &M::saveDat, &g_things);
    // This is the test for a complete load: the signature is read before the records, so it can be
    // nonzero after a load that failed.
    g_lua.bindSingletonFunction("g_things", "isDatLoaded", &M::isDatLoaded, &g_things);
    g_lua.bindSingletonFunction("g_things", "getDatSignature", &M::getDatSignature, &g_things);
    // The low 16 bits of the signature: 0x00012345 gives 0x2345.
    g_lua.bindSingletonFunction("g_things", "getContentRevision", &M::getContentRevision, &g_things);
    // An id out of range logs an error and yields the shared null appearance. An appearance still
    // held by a script when loadDat runs again keeps its old data while the list gets a new
    // object, so it should be looked up again.
    g_lua.bindSingletonFunction("g_things", "getThingType", &M::getThingType, &g_things);
    g_lua.bindSingletonFunction("g_things", "getThingTypes", &M::getThingTypes, &g_things);
    // A category out of range gives an empty list, without an error.
    g_lua.bindSingletonFunction("g_things", "findThingTypeByAttr", &M::findThingTypeByAttr, &g_things);
}

namespace {

void registerGetters()
{
    using T = ThingType;
    g_lua.bindClassMemberFunction<T>("getId", &T::getId);
    g_lua.bindClassMemberFunction<T>("getClothSlot", &T::getClothSlot);
    g_lua.bindClassMemberFunction<T>("getWidth", &T::getWidth);
    g_lua.bindClassMemberFunction<T>("getHeight", &T::getHeight);
    // Files before version 755 store no point, so an appearance with the displacement flag gets 8
    // for both x and y.
    g_lua.bindClassMemberFunction<T>("getDisplacementX", &T::getDisplacementX);
    g_lua.bindClassMemberFunction<T>("getDisplacementY", &T::getDisplacementY);
    g_lua.bindClassMemberFunction<T>("getRealSize", &T::getRealSize);
    g_lua.bindClassMemberFunction<T>("getLayers", &T::getLayers);
    g_lua.bindClassMemberFunction<T>("getNumPatternX", &T::getNumPatternX);
    g_lua.bindClassMemberFunction<T>("getNumPatternY", &T::getNumPatternY);
    g_lua.bindClassMemberFunction<T>("getNumPatternZ", &T::getNumPatternZ);
    // For a creature with several frame groups the phases are summed, while size, layers and
    // patterns are those of the last group: groups of 1 and 8 phases give 9.
    g_lua.bindClassMemberFunction<T>("getAnimationPhases", &T::getAnimationPhases);
    g_lua.bindClassMemberFunction<T>("getGroundSpeed", &T::getGroundSpeed);
    g_lua.bindClassMemberFunction<T>("getMaxTextLength", &T::getMaxTextLength);
    g_lua.bindClassMemberFunction<T>("getMinimapColor", &T::getMinimapColor);
    g_lua.bindClassMemberFunction<T>("getLensHelp", &T::getLensHelp);
    g_lua.bindClassMemberFunction<T>("getElevation", &T::getElevation);
    g_lua.bindClassMemberFunction<T>("getCategory", &T::getCategory);
    g_lua.bindClassMemberFunction<T>("getSize", &T::getSize);
    g_lua.bindClassMemberFunction<T>("getDisplacement", &T::getDisplacement);
    g_lua.bindClassMemberFunction<T>("getExactSize", &T::getExactSize);
    g_lua.bindClassMemberFunction<T>("getLight", &T::getLight);
    g_lua.bindClassMemberFunction<T>("getMarketData", &T::getMarketData);
    g_lua.bindClassMemberFunction<T>("getSprites", &T::getSprites);
    // Takes the code held in memory, not the file's: from version 1000 on, file code 17 is asked
    // for as 16. The same holds for findThingTypeByAttr.
    g_lua.bindClassMemberFunction<T>("hasAttribute", &T::hasAttribute);
    g_lua.bindClassMemberFunction<T>("setPathable", &T::setPathable);
    g_lua.bindClassMemberFunction<T>("exportImage", &T::exportImage);
}

void registerTests()
{
    using T = ThingType;
    g_lua.bindClassMemberFunction<T>("isGround", &T::isGround);
    g_lua.bindClassMemberFunction<T>("isGroundBorder", &T::isGroundBorder);
    g_lua.bindClassMemberFunction<T>("isOnBottom", &T::isOnBottom);
    g_lua.bindClassMemberFunction<T>("isOnTop", &T::isOnTop);
    g_lua.bindClassMemberFunction<T>("isContainer", &T::isContainer);
    g_lua.bindClassMemberFunction<T>("isStackable", &T::isStackable);
    g_lua.bindClassMemberFunction<T>("isForceUse", &T::isForceUse);
    g_lua.bindClassMemberFunction<T>("isMultiUse", &T::isMultiUse);
    g_lua.bindClassMemberFunction<T>("isWritable", &T::isWritable);
    g_lua.bindClassMemberFunction<T>("isChargeable", &T::isChargeable);
    g_lua.bindClassMemberFunction<T>("isWritableOnce", &T::isWritableOnce);
    g_lua.bindClassMemberFunction<T>("isFluidContainer", &T::isFluidContainer);
    g_lua.bindClassMemberFunction<T>("isSplash", &T::isSplash);
    g_lua.bindClassMemberFunction<T>("isNotWalkable", &T::isNotWalkable);
    g_lua.bindClassMemberFunction<T>("isNotMoveable", &T::isNotMoveable);
    g_lua.bindClassMemberFunction<T>("blockProjectile", &T::blockProjectile);
    g_lua.bindClassMemberFunction<T>("isNotPathable", &T::isNotPathable);
    g_lua.bindClassMemberFunction<T>("isPickupable", &T::isPickupable);
    g_lua.bindClassMemberFunction<T>("isHangable", &T::isHangable);
    g_lua.bindClassMemberFunction<T>("isHookSouth", &T::isHookSouth);
    g_lua.bindClassMemberFunction<T>("isHookEast", &T::isHookEast);
    g_lua.bindClassMemberFunction<T>("isRotateable", &T::isRotateable);
    g_lua.bindClassMemberFunction<T>("hasLight", &T::hasLight);
    g_lua.bindClassMemberFunction<T>("isDontHide", &T::isDontHide);
    g_lua.bindClassMemberFunction<T>("isTranslucent", &T::isTranslucent);
    g_lua.bindClassMemberFunction<T>("hasDisplacement", &T::hasDisplacement);
    g_lua.bindClassMemberFunction<T>("hasElevation", &T::hasElevation);
    g_lua.bindClassMemberFunction<T>("isLyingCorpse", &T::isLyingCorpse);
    g_lua.bindClassMemberFunction<T>("isAnimateAlways", &T::isAnimateAlways);
    g_lua.bindClassMemberFunction<T>("hasMiniMapColor", &T::hasMiniMapColor);
    g_lua.bindClassMemberFunction<T>("hasLensHelp", &T::hasLensHelp);
    g_lua.bindClassMemberFunction<T>("isFullGround", &T::isFullGround);
    g_lua.bindClassMemberFunction<T>("isIgnoreLook", &T::isIgnoreLook);
    g_lua.bindClassMemberFunction<T>("isCloth", &T::isCloth);
    g_lua.bindClassMemberFunction<T>("isMarketable", &T::isMarketable);
    g_lua.bindClassMemberFunction<T>("isUsable", &T::isUsable);
    g_lua.bindClassMemberFunction<T>("isWrapable", &T::isWrapable);
    g_lua.bindClassMemberFunction<T>("isUnwrapable", &T::isUnwrapable);
    g_lua.bindClassMemberFunction<T>("isTopEffect", &T::isTopEffect);
}

} // namespace

void registerThingTypeLuaFunctions()
{
    // The class is registered before the getters and tests are bound, since those bindings add to
    // it.
    g_lua.registerClass<ThingType>();
    // Scripts may pass anything to create; a new appearance takes nothing from it.
    g_lua.bindClassStaticFunction<ThingType>("create", [] { return ThingTypePtr(new ThingType); });
    registerGetters();
    registerTests();
}
