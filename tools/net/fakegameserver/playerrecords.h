#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <tools/net/fakegameserver/sessionconfig.h>

// Builders of the records about the player's own character: statistics, skills, states,
// premium and vocation, fight modes, cooldowns, death, walk corrections and the game-master
// action flags (opcodes 11, 40, 159 to 167, 181, 182). Each returns one record, opcode first,
// shaped by the session's version and features.
namespace fgs::records {

// As many flags as the session's version carries; missing ones are 0, extra ones dropped.
std::string gmActions(const SessionConfig& config, const std::vector<uint8_t>& flags);
// The death type goes on the wire with its feature, the penalty when the death type is 0.
std::string death(const SessionConfig& config, uint8_t deathType, uint8_t penalty);
std::string playerInfo(const SessionConfig& config, bool premium, uint8_t vocation, const std::vector<uint8_t>& spells,
                       uint32_t premiumEnd = 0);

struct PlayerStats
{
    uint32_t health = 150, maxHealth = 200;
    // In hundredths, as the wire carries it.
    uint32_t freeCapacity = 150000, totalCapacity = 200000;
    uint64_t experience = 4200;
    uint16_t level = 8;
    uint8_t levelPercent = 40;
    uint32_t mana = 30, maxMana = 60;
    uint8_t magicLevel = 3, baseMagicLevel = 2, magicLevelPercent = 20;
    uint8_t soul = 100;
    uint16_t stamina = 2400;
    uint16_t baseSpeed = 220;
    uint16_t regenerationTime = 60;
    uint16_t offlineTrainingTime = 90;
};
std::string playerStats(const SessionConfig& config, const PlayerStats& stats);

struct Skill
{
    uint16_t level = 10;
    uint16_t baseLevel = 10;
    uint8_t percent = 0;
};
// Seven skills, or thirteen with their feature; missing ones are the default.
std::string playerSkills(const SessionConfig& config, const std::vector<Skill>& skills);
std::string playerState(const SessionConfig& config, uint16_t states);
std::string cancelAttack(const SessionConfig& config, uint32_t sequence);
std::string spellCooldown(uint8_t spellId, uint32_t millis);
std::string spellGroupCooldown(uint8_t groupId, uint32_t millis);
std::string multiUseCooldown(uint32_t millis);
std::string playerModes(const SessionConfig& config, uint8_t fight, uint8_t chase, bool safeFight, uint8_t pvp);
std::string cancelWalk(uint8_t direction);
std::string walkWait(uint16_t millis);

} // namespace fgs::records
