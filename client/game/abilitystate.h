#pragma once

#include <map>
#include <string>
#include <vector>

#include <framework/stdext/types.h>

class InputMessage;

// Positions in this file are doubles in map pixels, 32 to a tile; times named `now` or
// `createdAt` are the frame clock in milliseconds; the others are the server's uint32 clock.

// A rank row always holds the same thirteen keys ("id", "rank", "cap", ...).
using RankRow = std::map<std::string, uint32>;

// How far server time `later` lies after `earlier`, wrapping as the 32-bit server clock does.
inline int32 serverDiff(uint32 later, uint32 earlier)
{
    return static_cast<int32>(later - earlier);
}

// An ability in flight as the server presents it (wire order).
struct AbilityPresentation
{
    uint32 presentationId = 0;
    uint16 abilityId = 0;
    uint32 auxA = 0;
    uint32 casterId = 0;
    uint32 casterStamp = 0;
    uint32 auxB = 0;     // server time; ring cells age from it
    uint32 endTime = 0;  // server time; 0 = none
    uint16 effectId = 0; // 0 = none
    uint8 style = 0;
};

struct CreatureIdentity
{
    bool targetable = false;
    uint32 stamp = 0;
    uint32 statusEndA = 0;
    uint32 statusEndB = 0;
    // The instance serial of the creature known under the id when the snapshot was read, 0 when
    // none was known: a creature re-created under the same id no longer matches.
    uint64 serial = 0;
};

struct GroundEffect
{
    AbilityPresentation presentation;
    double x = 0;
    double y = 0;
    double createdAt = 0;
    uint8 floor = 0;
};

struct EndedPresentation
{
    AbilityPresentation presentation;
    double createdAt = 0;
};

struct MeleeImpact
{
    uint32 sequence = 0;
    uint16 effectId = 0;
    uint8 floor = 0;
    double x = 0;
    double y = 0;
    double createdAt = 0;
    uint32 attackerId = 0;
    uint32 attackerStamp = 0;
    uint64 attackerSerial = 0;
    // Set by the map view the first time it draws the impact.
    bool drawn = false;
    double drawX = 0;
    double drawY = 0;
};

// The last step admitted for one chain id.
struct ChainGate
{
    uint32 chainId = 0;
    uint32 startTime = 0;
    uint32 endTime = 0;
    uint8 segment = 0; // the highest segment seen
    bool segmentClosed = false;
    bool cancelled = false;
};

// One timed sample of a projectile: ms from its start, position.
struct ChainPoint
{
    double time = 0;
    double x = 0;
    double y = 0;
};

// One projectile in flight, from either producer: the projectile message (keys below 2^32,
// `startFlag` false) or the ability chain events (chain id * 2^32 + segment + 1, `startFlag` true).
struct ChainEvent
{
    uint64 key = 0;
    double localStart = 0; // the projectile's start on the frame clock, ms
    double aimX = 0;       // the aim point; projectile messages only
    double aimY = 0;
    double x = 0; // current position
    double y = 0;
    uint8 floor = 0;
    uint16 missileType = 0;
    uint16 effectId = 0;
    bool finished = false;
    bool startFlag = false;
    bool cancelled = false;
    double lifetime = 0;          // ms after localStart that the view keeps it
    std::vector<ChainPoint> path; // at most kMaxPathPoints, times increasing
};

// One chain event of an ability message (kind 7) as it is on the wire.
struct ChainStep
{
    uint32 chainId = 0;
    uint8 segment = 0;
    uint8 endFlag = 0; // 0 running, 1 finished, 2 cancelled
    uint32 startTime = 0;
    uint32 endTime = 0;
    uint32 pointTime = 0;
    uint32 x = 0; // 1/256 map pixel
    uint32 y = 0;
    uint8 floor = 0;
    uint16 missileType = 0;
    uint16 effectId = 0;
};

namespace Qzc {
enum ProjectileState : uint8 {
    ProjectileStart = 1,
    ProjectileUpdate = 2,
    ProjectileEnd = 3,
    ProjectileClear = 4,
};
}

// What the client knows of the ability feature: grants, cooldowns, ranks, the identities of
// nearby creatures, presentations in flight, and the one store of projectiles that the map view
// draws. One object for the process (abilityState()); Game::resetGameStates resets it.
class AbilityState
{
public:
    static constexpr size_t kMaxPathPoints = 128;
    static constexpr size_t kMaxChainGates = 512;
    static constexpr size_t kMaxChainEntries = 512;
    static constexpr size_t kProjectilePurgeCount = 64;
    static constexpr size_t kMaxGroundEffects = 512;
    static constexpr size_t kMaxEndedPresentations = 128;
    static constexpr size_t kMaxMeleeImpacts = 128;
    static constexpr uint64 kChainKeyBase = 1ull << 32;
    static constexpr double kProjectileLifetime = 3000;

    void reset() { *this = AbilityState(); }

    // The frame clock in ms, and the server's clock derived from it (never below 0).
    static double clientNow();
    uint32 serverNow(double now) const;

    // Whether a chain step is new; records it in chainGates when it is.
    bool admitChainStep(uint32 chainId, uint8 segment, uint8 endFlag, uint32 startTime, uint32 endTime, double now);
    // Applies an admitted chain step to chainEvents.
    void applyChainStep(const ChainStep& step, double now);

    // Applies one projectile message record: position and aim in map pixels, time in ms from the
    // projectile's start.
    void applyProjectilePresentation(uint8 state, uint32 id, double x, double y, uint8 floor, double aimX, double aimY,
                                     double time, uint16 missileType, uint16 effectId, double now);

    // Adds a landed presentation unless one of that id is stored or the store is full.
    void addGroundEffect(const GroundEffect& effect);

    // Reads one presentation of the given ability protocol version; throws on a bad style.
    static AbilityPresentation readPresentation(InputMessage& message, int version);

    uint16 rankSchema = 0;
    uint32 rankValue = 0;
    uint32 rankPointsTotal = 0;
    uint32 rankPointsSpent = 0;
    uint32 rankRevision = 0;
    std::map<uint8, RankRow> rankRows;
    double identitiesTime = 0;
    uint32 session = 0;
    uint32 lastSequence = 0;
    uint32 requestSequence = 0;
    double clockOffset = 0;
    bool clockOffsetValid = false;
    std::string championKit;
    std::map<uint8, std::string> slotNames;
    std::map<uint8, int> slotMana;
    std::map<uint8, int> slotTargetModes;
    std::map<uint8, uint32> slotValues;
    std::map<uint8, uint16> slotAbilities;
    std::map<uint16, uint32> cooldownEnds;
    std::map<uint16, uint32> cooldownTotals;
    std::map<uint32, CreatureIdentity> identities;
    std::map<uint32, AbilityPresentation> presentations;
    std::map<uint32, GroundEffect> groundEffects;
    std::map<uint32, EndedPresentation> endedPresentations;
    std::map<uint32, MeleeImpact> meleeImpacts;
    std::map<uint32, ChainGate> chainGates;
    std::map<uint64, ChainEvent> chainEvents;

private:
    void appendProjectileSample(ChainEvent& entry, uint8 state, double time, double x, double y);
};

AbilityState& abilityState();
