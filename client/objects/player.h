#pragma once

#include <client/objects/creature.h>

class Player;
using PlayerPtr = stdext::shared_object_ptr<Player>;

// A creature controlled by a person; it differs from others only in its kind test.
class Player : public Creature
{
public:
    bool isPlayer() override { return true; }
};
