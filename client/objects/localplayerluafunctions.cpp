/*
 * Makes the local player scriptable under the class name LocalPlayer, as a subclass of Player. One
 * public function registers the class and then runs three helpers that bind the walking calls, the
 * setters and the getters. The bound setters are the same methods C++ code calls, so a script that
 * sets a value also raises the change event.
 */
#include <client/objects/localplayerluafunctions.h>

#include <client/map/positionluacasts.h>
#include <client/objects/localplayer.h>
#include <framework/lua/luainterface.h>

namespace {

// Binds the controls and questions of walking. The prediction steps preWalk and cancelWalk are not
// bound here.
void registerWalking()
{
    using L = LocalPlayer;
    g_lua.bindClassMemberFunction<L>("unlockWalk", &L::unlockWalk);
    // A member pointer carries no default arguments, so the header's 250 milliseconds are not
    // supplied by this binding.
    g_lua.bindClassMemberFunction<L>("lockWalk", &L::lockWalk);
    // Calling it from a script can end a finished step, as it does from C++.
    g_lua.bindClassMemberFunction<L>("canWalk", &L::canWalk);
    g_lua.bindClassMemberFunction<L>("isPreWalking", &L::isPreWalking);
    g_lua.bindClassMemberFunction<L>("hasSight", &L::hasSight);
    g_lua.bindClassMemberFunction<L>("isAutoWalking", &L::isAutoWalking);
    g_lua.bindClassMemberFunction<L>("isServerWalking", &L::isServerWalking);
    g_lua.bindClassMemberFunction<L>("stopAutoWalk", &L::stopAutoWalk);
    // The destination is a Position, which is why the Lua casts for positions are included above.
    g_lua.bindClassMemberFunction<L>("autoWalk", &L::autoWalk);
}

// Binds a selection of the setters. Those for the vocation, blessings, premium state, spells,
// regeneration, offline training and the base values are left out.
void registerSetters()
{
    using L = LocalPlayer;
    g_lua.bindClassMemberFunction<L>("setStates", &L::setStates);
    // The range check is in the method, so a skill number outside the table coming from a script
    // is logged and ignored.
    g_lua.bindClassMemberFunction<L>("setSkill", &L::setSkill);
    g_lua.bindClassMemberFunction<L>("setHealth", &L::setHealth);
    g_lua.bindClassMemberFunction<L>("setTotalCapacity", &L::setTotalCapacity);
    g_lua.bindClassMemberFunction<L>("setFreeCapacity", &L::setFreeCapacity);
    g_lua.bindClassMemberFunction<L>("setExperience", &L::setExperience);
    g_lua.bindClassMemberFunction<L>("setLevel", &L::setLevel);
    g_lua.bindClassMemberFunction<L>("setMana", &L::setMana);
    g_lua.bindClassMemberFunction<L>("setMagicLevel", &L::setMagicLevel);
    g_lua.bindClassMemberFunction<L>("setSoul", &L::setSoul);
    g_lua.bindClassMemberFunction<L>("setStamina", &L::setStamina);
    g_lua.bindClassMemberFunction<L>("setKnown", &L::setKnown);
    // The event passes the old and new item on, and a null item clears the slot.
    g_lua.bindClassMemberFunction<L>("setInventoryItem", &L::setInventoryItem);
}

// Binds the reading side, which changes nothing. Values that were never reported come back as
// their starting value, for most statistics -1.
void registerGetters()
{
    using L = LocalPlayer;
    g_lua.bindClassMemberFunction<L>("getStates", &L::getStates);
    g_lua.bindClassMemberFunction<L>("getSkillLevel", &L::getSkillLevel);
    g_lua.bindClassMemberFunction<L>("getSkillBaseLevel", &L::getSkillBaseLevel);
    g_lua.bindClassMemberFunction<L>("getSkillLevelPercent", &L::getSkillLevelPercent);
    g_lua.bindClassMemberFunction<L>("getHealth", &L::getHealth);
    g_lua.bindClassMemberFunction<L>("getMaxHealth", &L::getMaxHealth);
    g_lua.bindClassMemberFunction<L>("getFreeCapacity", &L::getFreeCapacity);
    g_lua.bindClassMemberFunction<L>("getExperience", &L::getExperience);
    g_lua.bindClassMemberFunction<L>("getLevel", &L::getLevel);
    g_lua.bindClassMemberFunction<L>("getLevelPercent", &L::getLevelPercent);
    g_lua.bindClassMemberFunction<L>("getMana", &L::getMana);
    g_lua.bindClassMemberFunction<L>("getMaxMana", &L::getMaxMana);
    g_lua.bindClassMemberFunction<L>("getMagicLevel", &L::getMagicLevel);
    g_lua.bindClassMemberFunction<L>("getMagicLevelPercent", &L::getMagicLevelPercent);
    g_lua.bindClassMemberFunction<L>("getSoul", &L::getSoul);
    g_lua.bindClassMemberFunction<L>("getStamina", &L::getStamina);
    g_lua.bindClassMemberFunction<L>("getOfflineTrainingTime", &L::getOfflineTrainingTime);
    g_lua.bindClassMemberFunction<L>("getRegenerationTime", &L::getRegenerationTime);
    g_lua.bindClassMemberFunction<L>("getBaseMagicLevel", &L::getBaseMagicLevel);
    g_lua.bindClassMemberFunction<L>("getTotalCapacity", &L::getTotalCapacity);
    // Gives null both for an empty slot and for a slot number outside the table.
    g_lua.bindClassMemberFunction<L>("getInventoryItem", &L::getInventoryItem);
    g_lua.bindClassMemberFunction<L>("getVocation", &L::getVocation);
    g_lua.bindClassMemberFunction<L>("getBlessings", &L::getBlessings);
    g_lua.bindClassMemberFunction<L>("isPremium", &L::isPremium);
    g_lua.bindClassMemberFunction<L>("isKnown", &L::isKnown);
}

} // namespace

void registerLocalPlayerLuaFunctions()
{
    // Naming Player as the base lets scripts use its bound functions on this object too. It comes
    // before the helpers, which bind to the class.
    g_lua.registerClass<LocalPlayer, Player>();
    registerWalking();
    registerSetters();
    registerGetters();
}
