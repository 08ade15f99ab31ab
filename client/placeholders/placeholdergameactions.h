#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include <client/map/direction.h>
#include <client/map/position.h>
#include <client/objects/thing.h>

/// Stands in for what the local player asks of g_game and g_map until the game's actions and
/// path finding exist: whether a game action may be performed, the walking actions (written
/// down for tests to read), and path searches answered from a script of results.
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

// The calls so far ("findPath" searches too, as "findPath <flags>"), and clears them.
std::vector<std::string> takeCalls();

// Path finding results; 0 is a path found.
enum PathFindResult : int { PathFound = 0, PathAtGoal, PathOtherFloor, PathTooComplex, PathBlocked };
using PathResult = std::pair<std::vector<Qzc::Direction>, PathFindResult>;
// Searches answer the queued results in order, then a blocked path.
void queuePath(const PathResult& result);
PathResult findPath(const Position& start, const Position& goal, int maxComplexity, int flags);

// Back to the first state: actions allowed, walk answering true, nothing queued.
void reset();

} // namespace PlaceholderGameActions
