#pragma once

#include <client/objects/creature.h>

class Npc;
using NpcPtr = stdext::shared_object_ptr<Npc>;

// A creature run by the server that players talk to; it differs from others only in its kind test.
class Npc : public Creature
{
public:
    bool isNpc() override { return true; }
};
