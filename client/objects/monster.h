#pragma once

#include <client/objects/creature.h>

class Monster;
using MonsterPtr = stdext::shared_object_ptr<Monster>;

// A creature run by the server that players fight; it differs from others only in its kind test.
class Monster : public Creature
{
public:
    bool isMonster() override { return true; }
};
