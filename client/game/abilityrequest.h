#pragma once

#include <client/map/position.h>
#include <framework/net/declarations.h>
#include <framework/stdext/types.h>

class AbilityState;

// The client's ability messages (game opcode 55, always written as version 17). The cast, ground
// cast and upgrade builders take the next request sequence from the state and store it; they
// answer null, leaving the state as it was, when the message may not be sent.
class AbilityRequest
{
public:
    static constexpr uint8 kOpcode = 55;
    static constexpr uint8 kVersion = 17;

    static OutputMessagePtr sync(const AbilityState& state, uint32 clientTime);
    static OutputMessagePtr cast(AbilityState& state, uint8 slot, uint16 abilityId, uint32 targetId,
                                 uint32 targetStamp);
    static OutputMessagePtr groundCast(AbilityState& state, uint8 slot, uint16 abilityId, const Position& position);
    static OutputMessagePtr upgrade(AbilityState& state, uint8 slot);

    // The frame clock as the sync message carries it: microseconds / 1000.
    static uint32 clientTime();

private:
    static OutputMessagePtr begin(AbilityState& state, uint8 kind);
};
