// The local player's statistics, skills and inventory; each setter raises its event only when a
// value changes. The walking half is in localplayerwalk.cpp.
#include <client/objects/localplayer.h>

#include <client/game/messagefaults.h>
#include <framework/core/logger.h>

namespace {

// Guards every index into the three skill tables. The enum has int as its underlying type, so a
// cast number outside the table can arrive: 0 to 12 pass, while -1 and 13 are refused.
bool validSkill(Qzc::Skill skill)
{
    return skill >= 0 && skill < Qzc::kSkillCount;
}

// The same guard for the inventory array: slots 0 to 15 pass and 16 is refused.
bool validSlot(Qzc::InventorySlot slot)
{
    return slot >= 0 && slot < Qzc::kInventorySlotCount;
}

} // namespace

LocalPlayer::LocalPlayer()
{
    // The three arrays have no initializer in the class and would otherwise start with
    // indeterminate values. With -1 as the start, a first report of level 0 still differs and
    // raises its event.
    m_skillsLevel.fill(-1);
    m_skillsBaseLevel.fill(-1);
    m_skillsLevelPercent.fill(-1);
}

LocalPlayer::~LocalPlayer() = default;

void LocalPlayer::setHealth(double health, double maxHealth)
{
    // Both halves must match for the call to be ignored: going from 100 of 150 to 100 of 200 still
    // raises the event.
    if(m_health == health && m_maxHealth == maxHealth)
        return;
    // The old values are copied before the fields are overwritten, and the event comes last, so a
    // handler that calls getHealth already reads the new value.
    const double oldHealth = m_health;
    const double oldMaxHealth = m_maxHealth;
    m_health = health;
    m_maxHealth = maxHealth;
    callLuaField("onHealthChange", health, maxHealth, oldHealth, oldMaxHealth);
}

void LocalPlayer::setMana(double mana, double maxMana)
{
    if(m_mana == mana && m_maxMana == maxMana)
        return;
    const double oldMana = m_mana;
    const double oldMaxMana = m_maxMana;
    m_mana = mana;
    m_maxMana = maxMana;
    callLuaField("onManaChange", mana, maxMana, oldMana, oldMaxMana);
}

void LocalPlayer::setLevel(double level, double levelPercent)
{
    // The percentage alone is enough to raise the event, so progress within one level is reported
    // too.
    if(m_level == level && m_levelPercent == levelPercent)
        return;
    const double oldLevel = m_level;
    const double oldLevelPercent = m_levelPercent;
    m_level = level;
    m_levelPercent = levelPercent;
    callLuaField("onLevelChange", level, levelPercent, oldLevel, oldLevelPercent);
}

void LocalPlayer::setMagicLevel(double magicLevel, double magicLevelPercent)
{
    if(m_magicLevel == magicLevel && m_magicLevelPercent == magicLevelPercent)
        return;
    const double oldMagicLevel = m_magicLevel;
    const double oldMagicLevelPercent = m_magicLevelPercent;
    m_magicLevel = magicLevel;
    m_magicLevelPercent = magicLevelPercent;
    callLuaField("onMagicLevelChange", magicLevel, magicLevelPercent, oldMagicLevel, oldMagicLevelPercent);
}

namespace {

// Stores a single value and raises its event with the new and the old value when it changed.
template<typename T>
void changeValue(LuaObject& object, T& field, T value, const char* event)
{
    if(field == value)
        return;
    // A copy is needed because field refers to the member that the next line overwrites.
    const T old = field;
    field = value;
    object.callLuaField(event, value, old);
}

} // namespace

void LocalPlayer::setFreeCapacity(double freeCapacity)
{
    changeValue(*this, m_freeCapacity, freeCapacity, "onFreeCapacityChange");
}

void LocalPlayer::setTotalCapacity(double totalCapacity)
{
    changeValue(*this, m_totalCapacity, totalCapacity, "onTotalCapacityChange");
}

void LocalPlayer::setExperience(double experience)
{
    changeValue(*this, m_experience, experience, "onExperienceChange");
}

void LocalPlayer::setBaseMagicLevel(double baseMagicLevel)
{
    changeValue(*this, m_baseMagicLevel, baseMagicLevel, "onBaseMagicLevelChange");
}

void LocalPlayer::setSoul(double soul)
{
    changeValue(*this, m_soul, soul, "onSoulChange");
}

void LocalPlayer::setStamina(double stamina)
{
    changeValue(*this, m_stamina, stamina, "onStaminaChange");
}

void LocalPlayer::setRegenerationTime(double regenerationTime)
{
    changeValue(*this, m_regenerationTime, regenerationTime, "onRegenerationChange");
}

void LocalPlayer::setOfflineTrainingTime(double offlineTrainingTime)
{
    changeValue(*this, m_offlineTrainingTime, offlineTrainingTime, "onOfflineTrainingChange");
}

void LocalPlayer::setStates(int states)
{
    // Unlike the statistics that start at -1, m_states starts at 0, so a first report of 0 raises
    // no event. The same holds for the vocation and the blessings.
    changeValue(*this, m_states, states, "onStatesChange");
}

void LocalPlayer::setVocation(int vocation)
{
    changeValue(*this, m_vocation, vocation, "onVocationChange");
}

void LocalPlayer::setBlessings(int blessings)
{
    changeValue(*this, m_blessings, blessings, "onBlessingsChange");
}

void LocalPlayer::setSpells(const std::vector<int>& spells)
{
    // Vectors compare element by element and in order, so the same spells in another order count
    // as a change.
    changeValue(*this, m_spells, spells, "onSpellsChange");
}

void LocalPlayer::setPremium(bool premium)
{
    if(m_premium == premium)
        return;
    m_premium = premium;
    // Only the new value is passed, since the old one can only be its opposite.
    callLuaField("onPremiumChange", premium);
}

void LocalPlayer::setSkill(Qzc::Skill skill, int level, int levelPercent)
{
    // Refused before any table is read; the values stored so far stay as they are and no event is
    // raised.
    if(!validSkill(skill)) {
        logTraceError("invalid skill");
        return;
    }
    const int oldLevel = m_skillsLevel[skill];
    const int oldLevelPercent = m_skillsLevelPercent[skill];
    if(level == oldLevel && levelPercent == oldLevelPercent)
        return;
    // Both tables are written before the event, so a handler never sees a new level beside an old
    // percentage.
    m_skillsLevel[skill] = level;
    m_skillsLevelPercent[skill] = levelPercent;
    callLuaField("onSkillChange", static_cast<int>(skill), level, levelPercent, oldLevel, oldLevelPercent);
}

void LocalPlayer::setBaseSkill(Qzc::Skill skill, int baseLevel)
{
    if(!validSkill(skill)) {
        logTraceError("invalid skill");
        return;
    }
    // The base level has its own table and event; setSkill does not touch it.
    const int oldBaseLevel = m_skillsBaseLevel[skill];
    if(baseLevel == oldBaseLevel)
        return;
    m_skillsBaseLevel[skill] = baseLevel;
    callLuaField("onBaseSkillChange", static_cast<int>(skill), baseLevel, oldBaseLevel);
}

void LocalPlayer::setInventoryItem(Qzc::InventorySlot slot, const ItemPtr& item)
{
    if(!validSlot(slot)) {
        logParsedFault("invalid slot");
        return;
    }
    // The pointers are compared, so another object in the slot counts as a change even if it
    // describes the same item. A null item empties the slot.
    if(item == m_inventoryItems[slot])
        return;
    // A counted copy, not a reference: it keeps the replaced item alive until the event has been
    // handled.
    const ItemPtr oldItem = m_inventoryItems[slot];
    m_inventoryItems[slot] = item;
    callLuaField("onInventoryChange", static_cast<int>(slot), item, oldItem);
}

int LocalPlayer::getSkillLevel(Qzc::Skill skill) const
{
    // The answer -1 means either an invalid skill or one that was never reported.
    return validSkill(skill) ? m_skillsLevel[skill] : -1;
}

int LocalPlayer::getSkillBaseLevel(Qzc::Skill skill) const
{
    return validSkill(skill) ? m_skillsBaseLevel[skill] : -1;
}

int LocalPlayer::getSkillLevelPercent(Qzc::Skill skill) const
{
    return validSkill(skill) ? m_skillsLevelPercent[skill] : -1;
}

ItemPtr LocalPlayer::getInventoryItem(Qzc::InventorySlot slot) const
{
    return validSlot(slot) ? m_inventoryItems[slot] : nullptr;
}
