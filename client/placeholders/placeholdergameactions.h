#pragma once

#include <string>
#include <vector>

#include <client/map/direction.h>

/// Stands in for what the local player asks of g_game until the game's actions exist: whether
/// a game action may be performed, and the walking actions, written down for tests to read.
namespace PlaceholderGameActions {

bool canPerformGameAction();
void setCanPerformGameAction(bool can);

// The walking actions of g_game; each writes one line ("walk 1", "autoWalk 0 1 1", "stop",
// "rescheduleHeldWalk"). walk answers what a test set (true at first).
bool walk(Qzc::Direction direction);
void setWalkAnswer(bool answer);
void autoWalk(const std::vector<Qzc::Direction>& directions);
void stop();
void rescheduleHeldWalk();

// The calls so far, and clears them.
std::vector<std::string> takeCalls();

// Back to the first state: actions allowed, walk answering true, nothing written down.
void reset();

} // namespace PlaceholderGameActions
