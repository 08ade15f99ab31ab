#pragma once

#include <map>
#include <string>
#include <variant>
#include <vector>

#include <client/game/abilitystate.h>
#include <framework/stdext/types.h>

class InputMessage;

// One server message of the ability feature (game opcode 55), read and validated whole before
// anything of it is applied to the ability state.
class AbilityMessage
{
public:
    static constexpr int kMaxVersion = 17;

    enum Kind : uint8 {
        State = 1,
        CastAccepted = 2,
        CastRejected = 3,
        IdentitySnapshot = 4,
        PresentationLanded = 5,
        PresentationEnded = 6,
        ChainEventKind = 7,
        MeleeImpactKind = 8,
        RankState = 9,
    };

    struct Cooldown
    {
        uint16 abilityId = 0;
        uint32 end = 0;
        bool hasTotal = false;
        uint32 total = 0;
    };
    struct StateBody
    {
        uint32 echoTime = 0;
        std::string championKit;
        std::map<uint8, std::string> slotNames;
        std::map<uint8, int> slotMana;
        std::map<uint8, int> slotTargetModes;
        std::map<uint8, uint32> slotValues;
        std::map<uint8, uint16> slotAbilities;
        std::map<uint16, uint32> cooldownEnds;
        std::map<uint16, uint32> cooldownTotals;
    };
    struct CastResultBody
    {
        uint32 requestSequence = 0;
        uint8 reason = 0;
        std::vector<Cooldown> cooldowns;
    };
    struct IdentityBody
    {
        std::map<uint32, CreatureIdentity> identities;
        std::map<uint32, AbilityPresentation> presentations;
    };
    struct PresentationOutcomeBody
    {
        AbilityPresentation presentation;
        uint8 outcome = 0;
        uint32 x = 0; // 1/256 map pixel
        uint32 y = 0;
        uint8 floor = 0;
    };
    struct MeleeImpactBody
    {
        uint32 attackerId = 0;
        uint32 attackerStamp = 0;
        uint32 eventTime = 0;
        uint32 x = 0; // 1/256 map pixel
        uint32 y = 0;
        uint8 floor = 0;
        uint16 effectId = 0;
    };
    struct RankBody
    {
        uint16 rankSchema = 0;
        uint32 rankValue = 0;
        uint32 rankPointsTotal = 0;
        uint32 rankPointsSpent = 0;
        uint32 rankRevision = 0;
        std::map<uint8, RankRow> rankRows;
    };
    using Body = std::variant<std::monostate, StateBody, CastResultBody, IdentityBody, PresentationOutcomeBody,
                              ChainStep, MeleeImpactBody, RankBody>;

    // The script event an applied message raises on g_game.
    struct Event
    {
        enum Type { None, StateChanged, CastResult } type = None;
        bool accepted = false;
        int reason = 0;
        uint32 requestSequence = 0;
    };

    // Reads one message positioned after the opcode; throws stdext::exception with the failure
    // text on malformed input.
    static AbilityMessage read(InputMessage& message);

    // Applies the message when it belongs to the state's session and is newer than the last one.
    Event apply(AbilityState& state, double now) const;

    int version = 0;
    uint8 kind = 0;
    uint32 session = 0;
    uint32 sequence = 0;
    uint32 serverTime = 0;
    Body body;

private:
    void readBody(InputMessage& message);
    void applyState(AbilityState& state, double now) const;
    void applyCastResult(AbilityState& state) const;
    void applyIdentities(AbilityState& state, double now) const;
    void applyPresentationOutcome(AbilityState& state, double now) const;
    void applyMeleeImpact(AbilityState& state, double now) const;
    void applyRankState(AbilityState& state) const;
};
