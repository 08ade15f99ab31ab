#pragma once

#include <string>
#include <vector>

#include <client/map/position.h>
#include <framework/stdext/shared_object.h>
#include <framework/stdext/types.h>

class Creature;
class Item;
using CreaturePtr = stdext::shared_object_ptr<Creature>;
using ItemPtr = stdext::shared_object_ptr<Item>;

/// Stands in for what the map widget asks of g_game until the game session has it: the
/// projectile use and the ability casts. Each call is written down for tests to read
/// ("useProjectile 3198 1024 -256 7", "castAbility 1 <creature id or 0>",
/// "castGroundAbility 2 100,200,7") and answers what a test set (true at first); the ability
/// modes are what a test set per slot (0 at first).
namespace PlaceholderMapGame {

bool useProjectile(const ItemPtr& item, int64 aimX, int64 aimY, int floor);
int getAbilityMode(int slot);
bool castAbility(int slot, const CreaturePtr& creature);
bool castGroundAbility(int slot, const Position& pos);

void setAbilityMode(int slot, int mode);
void setAnswer(bool answer);
// The calls so far, and clears them.
std::vector<std::string> takeCalls();
// Back to the first state.
void reset();

} // namespace PlaceholderMapGame
