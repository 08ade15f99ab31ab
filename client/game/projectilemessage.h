#pragma once

#include <framework/stdext/types.h>

class AbilityState;
class InputMessage;

// One projectile presentation record (server opcode 53) as read from the wire, positions still
// in 1/256 tile and the time in microseconds since the projectile's start.
class ProjectileMessage
{
public:
    // Reads a record positioned after the opcode; throws stdext::exception on bad input.
    static ProjectileMessage read(InputMessage& message);

    // Applies the record to the projectile store, in map pixels and milliseconds.
    void apply(AbilityState& state, double now) const;

    uint8 version = 0;
    uint8 state = 0;
    uint32 projectileId = 0;
    uint32 x = 0;
    uint32 y = 0;
    uint8 floor = 0;
    uint32 aimX = 0;
    uint32 aimY = 0;
    uint32 time = 0;
    uint16 missileType = 0;
    uint16 effectId = 0;
};
