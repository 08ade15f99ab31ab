#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The server's side of the ability feature for the fake game server and the tests: builders of
// the ability messages (game opcode 55) and projectile records (opcode 53), each with its opcode
// byte first, and a decoder of the client's ability messages. Fields are written as the given
// ability version lays them out, whatever their values, so tests can also build bad input.
namespace fgs {

struct AbilityHeader
{
    uint8_t version = 17;
    uint8_t kind = 1;
    uint32_t session = 0;
    uint32_t sequence = 0;
    uint32_t serverTime = 0;
};

struct AbilityGrant
{
    uint8_t slot = 0;
    uint16_t abilityId = 0;
    uint32_t cooldownEnd = 0;
    uint8_t mode = 1;
    uint16_t mana = 0;
    std::string name{};
    uint32_t slotValue = 0;
    uint32_t cooldownTotal = 0;
};

struct AbilityCooldown
{
    uint16_t abilityId = 0;
    uint32_t end = 0;
    uint32_t total = 0;
};

struct AbilityIdentity
{
    uint32_t creatureId = 0;
    uint32_t stamp = 0;
    uint32_t statusEndA = 0;
    uint32_t statusEndB = 0;
    bool targetable = false;
};

struct AbilityPresentationWire
{
    uint32_t presentationId = 0;
    uint16_t abilityId = 0;
    uint32_t auxA = 0;
    uint32_t casterId = 0;
    uint32_t casterStamp = 0;
    uint32_t auxB = 0;
    uint32_t endTime = 0;
    uint16_t effectId = 0;
    uint8_t style = 0;
};

struct ChainEventWire
{
    uint32_t chainId = 1;
    uint8_t segment = 0;
    uint8_t endFlag = 0;
    uint32_t startTime = 0;
    uint32_t endTime = 0;
    uint32_t pointTime = 0;
    uint32_t x = 0;
    uint32_t y = 0;
    uint8_t floor = 7;
    uint16_t missileType = 1;
    uint16_t effectId = 1;
};

struct MeleeImpactWire
{
    uint32_t attackerId = 1;
    uint32_t attackerStamp = 1;
    uint32_t eventTime = 0;
    uint32_t x = 0;
    uint32_t y = 0;
    uint8_t floor = 7;
    uint16_t effectId = 1;
};

struct RankRowWire
{
    uint8_t slot = 0;
    uint16_t id = 0;
    // rank, cap, damage, nextDamage, cc, nextCc, cooldown, nextCooldown
    uint32_t values[8] = {1, 1, 0, 0, 0, 0, 0, 0};
    // bonus, nextBonus, revive, nextRevive
    uint16_t extras[4] = {0, 0, 0, 0};
};

struct RankStateWire
{
    uint16_t schema = 0;
    uint32_t value = 0;
    uint32_t pointsTotal = 0;
    uint32_t pointsSpent = 0;
    uint32_t revision = 0;
    std::vector<RankRowWire> rows;
};

std::string abilityStateMessage(const AbilityHeader& header, uint32_t echoTime, const std::string& championKit,
                                const std::vector<AbilityGrant>& grants);
// Kind 2 (accepted) or 3 (rejected, with its reason) by the header's kind.
std::string castResultMessage(const AbilityHeader& header, uint32_t requestSequence, uint8_t reason,
                              const AbilityCooldown& cooldown, const std::vector<AbilityCooldown>& further);
std::string identitySnapshotMessage(const AbilityHeader& header, const std::vector<AbilityIdentity>& identities,
                                    const std::vector<AbilityPresentationWire>& presentations);
// Kind 5 (landed) or 6 (ended) by the header's kind.
std::string presentationOutcomeMessage(const AbilityHeader& header, const AbilityPresentationWire& presentation,
                                       uint8_t outcome, uint32_t x, uint32_t y, uint8_t floor);
std::string chainEventMessage(const AbilityHeader& header, const ChainEventWire& event);
std::string meleeImpactMessage(const AbilityHeader& header, const MeleeImpactWire& impact);
std::string rankStateMessage(const AbilityHeader& header, const RankStateWire& rank);

struct ProjectileWire
{
    uint8_t version = 3;
    uint8_t state = 1;
    uint32_t projectileId = 0;
    uint32_t x = 0; // 1/256 tile
    uint32_t y = 0;
    uint8_t floor = 7;
    uint32_t aimX = 0;
    uint32_t aimY = 0;
    uint32_t time = 0; // microseconds since the projectile's start
    uint16_t missileId = 1;
    uint16_t effectId = 1;
};
std::string projectileMessage(const ProjectileWire& record);

// One client ability message, opcode 55 first. Kinds: 1 and 3 sync, 2 cast, 5 ground cast,
// 6 upgrade.
struct ClientAbilityMessage
{
    uint8_t kind = 0;
    uint32_t session = 0;
    uint32_t clientTime = 0;
    uint32_t sequence = 0;
    uint8_t slot = 0;
    uint16_t abilityId = 0;
    uint32_t targetId = 0;
    uint32_t targetStamp = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    uint8_t floor = 0;
    uint16_t rankSchema = 0;
    uint32_t rank = 0;
    uint32_t rankRevision = 0;
};
// Nothing when the bytes are not exactly one well-formed client ability message of version 17.
std::optional<ClientAbilityMessage> decodeClientAbility(const std::string& bytes);

} // namespace fgs
