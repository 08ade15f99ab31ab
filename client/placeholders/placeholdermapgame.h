#pragma once

#include <string>
#include <vector>

#include <framework/stdext/shared_object.h>
#include <framework/stdext/types.h>

class Item;
using ItemPtr = stdext::shared_object_ptr<Item>;

/// Stands in for what the map widget asks of g_game until the game session has it: the
/// projectile use. Each call is written down for tests to read ("useProjectile 3198 1024 -256
/// 7") and answers what a test set (true at first).
namespace PlaceholderMapGame {

bool useProjectile(const ItemPtr& item, int64 aimX, int64 aimY, int floor);
void setAnswer(bool answer);
// The calls so far, and clears them.
std::vector<std::string> takeCalls();
// Back to the first state.
void reset();

} // namespace PlaceholderMapGame
