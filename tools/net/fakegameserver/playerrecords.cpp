/*
 * Turns the state of the player's character into wire records. Each builder starts a writer with
 * its opcode, appends the fields in a fixed order and returns the bytes. The session's feature
 * numbers decide whether some fields are there and how wide they are, and in a few places the
 * client version decides. A field left out or given another width shifts what follows it, so
 * builder and reader must agree on the configuration.
 */
#include <tools/net/fakegameserver/playerrecords.h>

#include <tools/net/fakegameserver/bytes.h>

namespace fgs::records {

namespace {

// The feature numbers these records depend on.
constexpr int kDeathPenalty = 4;
constexpr int kWideFreeCapacity = 6;
constexpr int kWideExperience = 7;
constexpr int kTotalCapacity = 8;
constexpr int kBaseSkills = 9;
constexpr int kRegeneration = 10;
constexpr int kOfflineTraining = 20;
constexpr int kWideHealth = 28;
constexpr int kWideSkills = 29;
constexpr int kAttackSequence = 32;
constexpr int kStamina = 43;
constexpr int kWideStates = 48;
constexpr int kPvpMode = 50;
constexpr int kWideBaseSkills = 53;
constexpr int kPremiumEnd = 57;
constexpr int kExperienceBonus = 66;
constexpr int kDeathType = 70;
constexpr int kThirteenSkills = 76;

ByteWriter record(uint8_t opcode)
{
    ByteWriter out;
    out.u8(opcode);
    return out;
}

// uint32 with the feature, else uint16: the width of health and mana.
void wide(ByteWriter& out, const SessionConfig& config, int feature, uint32_t value)
{
    if(config.has(feature))
        out.u32(value);
    else
        out.u16(value);
}

// uint16 with the feature, else uint8: the width of skill levels.
void narrowOrWord(ByteWriter& out, const SessionConfig& config, int feature, uint16_t value)
{
    if(config.has(feature))
        out.u16(value);
    else
        out.u8(value & 0xFF);
}

} // namespace

std::string gmActions(const SessionConfig& config, const std::vector<uint8_t>& flags)
{
    // Versions from 850 on carry 20 flags, 840 to 849 carry 23 and older ones 32. With three flags
    // given at version 860, 17 zeros follow them.
    const size_t count = config.clientVersion >= 850 ? 20 : config.clientVersion < 840 ? 32 : 23;
    ByteWriter out = record(11);
    for(size_t i = 0; i < count; ++i)
        out.u8(i < flags.size() ? flags[i] : 0);
    return out.bytes();
}

std::string death(const SessionConfig& config, uint8_t deathType, uint8_t penalty)
{
    ByteWriter out = record(40);
    if(config.has(kDeathType))
        out.u8(deathType);
    // The test looks at the argument, so a type other than 0 drops the penalty even where the type
    // itself is not sent.
    if(config.has(kDeathPenalty) && deathType == 0)
        out.u8(penalty);
    return out.bytes();
}

std::string playerInfo(const SessionConfig& config, bool premium, uint8_t vocation, const std::vector<uint8_t>& spells,
                       uint32_t premiumEnd)
{
    ByteWriter out = record(159);
    out.u8(premium ? 1 : 0);
    if(config.has(kPremiumEnd))
        out.u32(premiumEnd);
    out.u8(vocation).u16(static_cast<uint32_t>(spells.size()));
    for(uint8_t spell : spells)
        out.u8(spell);
    return out.bytes();
}

std::string playerStats(const SessionConfig& config, const PlayerStats& s)
{
    ByteWriter out = record(160);
    wide(out, config, kWideHealth, s.health);
    wide(out, config, kWideHealth, s.maxHealth);
    // Version 760 sends the capacity whole, the others in hundredths.
    const uint32_t narrowCapacity = config.clientVersion == 760 ? s.freeCapacity / 100 : s.freeCapacity;
    // At 760 the default 150000 goes out as 1500 in the narrow form. Other versions without the
    // feature keep hundredths in 16 bits, which reach no further than 655.35.
    if(config.has(kWideFreeCapacity))
        out.u32(s.freeCapacity);
    else
        out.u16(narrowCapacity);
    if(config.has(kTotalCapacity))
        out.u32(s.totalCapacity);
    // Without the feature only the low 32 bits of the experience go out.
    if(config.has(kWideExperience))
        out.u64(s.experience);
    else
        out.u32(static_cast<uint32_t>(s.experience));
    out.u16(s.level).u8(s.levelPercent);
    // Versions from 1097 on send five uint16 values here, ten bytes; earlier ones send a single
    // real number. So 1094 and 1098 differ even when both have the feature.
    if(config.has(kExperienceBonus)) {
        if(config.clientVersion > 1096)
            out.u16(100).u16(0).u16(0).u16(0).u16(0);
        else
            out.real(1.0, 2);
    }
    wide(out, config, kWideHealth, s.mana);
    wide(out, config, kWideHealth, s.maxMana);
    out.u8(s.magicLevel);
    if(config.has(kBaseSkills))
        out.u8(s.baseMagicLevel);
    out.u8(s.magicLevelPercent).u8(s.soul);
    if(config.has(kStamina))
        out.u16(s.stamina);
    // The feature for base skills governs the base speed as well as the base magic level.
    if(config.has(kBaseSkills))
        out.u16(s.baseSpeed);
    if(config.has(kRegeneration))
        out.u16(s.regenerationTime);
    if(config.has(kOfflineTraining)) {
        out.u16(s.offlineTrainingTime);
        if(config.clientVersion > 1096)
            out.u16(0).u8(0);
    }
    return out.bytes();
}

std::string playerSkills(const SessionConfig& config, const std::vector<Skill>& skills)
{
    const size_t count = config.has(kThirteenSkills) ? 13 : 7;
    ByteWriter out = record(161);
    // Level and base level have separate width features. With base skills but neither width
    // feature, a skill among the first seven takes three bytes. With both widths and thirteen
    // skills, the first seven take five bytes each and the other six take four, 59 in all.
    for(size_t i = 0; i < count; ++i) {
        const Skill skill = i < skills.size() ? skills[i] : Skill();
        narrowOrWord(out, config, kWideSkills, skill.level);
        if(config.has(kBaseSkills))
            narrowOrWord(out, config, kWideBaseSkills, skill.baseLevel);
        // Percent belongs to the first seven skills; entries 7 to 12 consist of levels alone.
        if(i <= 6)
            out.u8(skill.percent);
    }
    return out.bytes();
}

std::string playerState(const SessionConfig& config, uint16_t states)
{
    ByteWriter out = record(162);
    // The narrow form loses the upper eight bits: 0x101 goes out as 0x01.
    if(config.has(kWideStates))
        out.u16(states);
    else
        out.u8(states & 0xFF);
    return out.bytes();
}

std::string cancelAttack(const SessionConfig& config, uint32_t sequence)
{
    ByteWriter out = record(163);
    // Without the feature the opcode stands alone and the sequence is dropped.
    if(config.has(kAttackSequence))
        out.u32(sequence);
    return out.bytes();
}

std::string spellCooldown(uint8_t spellId, uint32_t millis)
{
    return record(164).u8(spellId).u32(millis).bytes();
}

std::string spellGroupCooldown(uint8_t groupId, uint32_t millis)
{
    return record(165).u8(groupId).u32(millis).bytes();
}

std::string multiUseCooldown(uint32_t millis)
{
    return record(166).u32(millis).bytes();
}

std::string playerModes(const SessionConfig& config, uint8_t fight, uint8_t chase, bool safeFight, uint8_t pvp)
{
    ByteWriter out = record(167);
    out.u8(fight).u8(chase).u8(safeFight ? 1 : 0);
    if(config.has(kPvpMode))
        out.u8(pvp);
    return out.bytes();
}

std::string cancelWalk(uint8_t direction)
{
    return record(181).u8(direction).bytes();
}

std::string walkWait(uint16_t millis)
{
    return record(182).u16(millis).bytes();
}

} // namespace fgs::records
