#pragma once

#include <functional>
#include <vector>

#include <client/map/direction.h>

// The game session's actions that the local player's walking runs: whether an action may be
// performed now, a step, an auto-walk path, a stop and the held walk's next step. The session
// installs its own actions when it starts and takes them back when it ends; until then each
// action is refused. Tests of the local player alone install their own.
struct LocalPlayerActions
{
    std::function<bool()> canPerformGameAction = [] { return false; };
    std::function<bool(Qzc::Direction)> walk = [](Qzc::Direction) { return false; };
    std::function<void(const std::vector<Qzc::Direction>&)> autoWalk = [](const std::vector<Qzc::Direction>&) {};
    std::function<void()> stop = [] {};
    std::function<void()> rescheduleHeldWalk = [] {};

    static const LocalPlayerActions& installed();
    // A default-made set puts the refusing actions back.
    static void install(LocalPlayerActions actions);
};
